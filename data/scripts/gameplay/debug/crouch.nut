// "sqrun crouch": crouches the player of the loaded level by timed console
// commands and logs its gameplay events (CrouchPressed, CrouchReleased) and
// where it is, with the world's game time: crouched from the first event on,
// walking forward crouched for a second, then letting go of the walk and of
// the crouch, then quits.

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("crouch: no player\n");
    return;
}

function LogCrouchPosition(id, what)
{
    local position = { X = 0.0, Y = 0.0, Z = 0.0 };
    ::CAgent.GetPositionFast(id, position);
    print(format("crouch: %s at %.3f %.3f %.3f time %.3f\n", what, position.X, position.Y, position.Z,
                 ::q_World.m_time));
}

::AgentEvent <- function(agent, event, ...) : (id) {
    if (agent == id && event == 19)
        print(format("crouch: %s time %.3f\n", vargv[0], ::q_World.m_time));
};

::q_World.AddGlobalEvent(0.5, function() : (id) {
    LogCrouchPosition(id, "start");
    ::Console.Execute("+crouch");
});
::q_World.AddGlobalEvent(1.0, function() : (id) {
    LogCrouchPosition(id, "crouched");
    ::Console.Execute("+move_forward");
});
::q_World.AddGlobalEvent(2.0, function() : (id) {
    LogCrouchPosition(id, "walked");
    ::Console.Execute("-move_forward");
    ::Console.Execute("-crouch");
});
::q_World.AddGlobalEvent(3.0, function() : (id) {
    LogCrouchPosition(id, "stood");
    ::Console.Execute("quit");
});
