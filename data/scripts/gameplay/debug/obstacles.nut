// "sqrun obstacles": walks the player of the loaded level into things a
// script puts on its way and logs where it stops: a crate with physics at
// (-3, -6), then, once the crate is deleted, an invisible blocker on the
// player's blocker layer at (0, -6); once that is deleted too the walk goes
// on up the ramp. Quits at the end.

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("obstacles: no player\n");
    return;
}

function LogPosition(id, what)
{
    local position = { X = 0.0, Y = 0.0, Z = 0.0 };
    ::CAgent.GetPositionFast(id, position);
    print(format("obstacles: %s at %.3f %.3f %.3f time %.3f\n", what, position.X, position.Y, position.Z,
                 ::q_World.m_time));
}

// A box of half size 0.5, standing on the floor.
local crate = ::CEntity.CreateMesh("data\\meshes\\crate", true, 0, "", null);
crate.SetPosition(-3.0, -6.0, 0.5);
// Tinted red, so it stands out in the screenshot taken when the player
// stands at it.
::CEntity.SetColoring(crate, 1.0, 0.25, 0.25, 1.0);

::q_World.AddGlobalEvent(1.0, function() : (id) {
    LogPosition(id, "start");
    ::Console.Execute("+move_forward");
});
::q_World.AddGlobalEvent(2.5, function() : (crate) {
    local rect = ::CEntity.GetBoundingBox2D(crate);
    print(format("obstacles: crate on screen %.0f %.0f %.0f %.0f\n", rect.MinX, rect.MinY, rect.MaxX, rect.MaxY));
    ::Console.Execute("screenshot");
});
::q_World.AddGlobalEvent(3.0, function() : (id, crate) {
    LogPosition(id, "crate");
    ::CEntity.Delete(crate);
    local blocker = ::CEntity.CreateBlocker(1.0, 4.0, 2.0, EPhysicsLayer.EPL_LevelBlockerPlayer, -1);
    blocker.SetPosition(0.0, -6.0, 1.0);
    ::q_World.AddGlobalEvent(2.0, function() : (id, blocker) {
        LogPosition(id, "blocker");
        ::CEntity.Delete(blocker);
        ::q_World.AddGlobalEvent(1.0, function() : (id) {
            LogPosition(id, "ramp");
            ::Console.Execute("-move_forward");
            ::Console.Execute("quit");
        });
    });
});
