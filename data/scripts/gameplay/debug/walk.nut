// "sqrun walk": walks the player of the loaded level by timed console
// commands (the camera, and with it the listener, rides at its eyes, so
// the walk is heard where the player goes: the level's audio volume at the
// end of the way), and logs where it is and the world's
// game time: standing still for a second, after two seconds of walking
// forward (the events come due at the first frame past their time), and
// after two more (against a wall by then, in the grass of the level's
// foliage, whose mesh the sound scripts hear underfoot), then quits.

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("walk: no player\n");
    return;
}

function LogPosition(id, what)
{
    local position = { X = 0.0, Y = 0.0, Z = 0.0 };
    ::CAgent.GetPositionFast(id, position);
    print(format("walk: %s at %.3f %.3f %.3f time %.3f\n", what, position.X, position.Y, position.Z,
                 ::q_World.m_time));
}

LogPosition(id, "start");
::q_World.AddGlobalEvent(1.0, function() : (id) {
    LogPosition(id, "standing");
    ::Console.Execute("+move_forward");
});
::q_World.AddGlobalEvent(3.0, function() : (id) {
    LogPosition(id, "walked");
});
::q_World.AddGlobalEvent(5.0, function() : (id) {
    LogPosition(id, "stopped");
    print(format("walk: foliage under the player: %s\n", ::CSoundEngine.GetFoliageMaterial()));
    ::Console.Execute("-move_forward");
    ::Console.Execute("quit");
});
