// "sqrun loadback": the console's "quickload" half a second after start-up
// has finished (the console loads only then), then, a second after the
// loaded level has started (or after a refused load), the level and where
// the player stands, a screenshot, and quit.

function LoadbackReport()
{
    local id = ::q_World.qm_User.GetPlayerId();
    local position = { X = 0.0, Y = 0.0, Z = 0.0 };
    if (id != null)
        ::CAgent.GetPositionFast(id, position);
    local facing = ::q_World.PlayerFacing();
    print(format("loadback: level '%s' player at %.3f %.3f %.3f facing yaw %.1f pitch %.1f\n", ::q_World.m_levelName,
                 position.X, position.Y, position.Z, facing.yaw, facing.pitch));
    ::Console.Execute("screenshot");
    ::Console.Execute("quit");
}

::q_World.AddGlobalEvent(0.5, function() {
    print("loadback: quickload\n");
    // A load through the loading screen empties the world's events.
    ::q_Common.m_loadObserver = function(stage) {
        if (stage == "LoadingIsCompletedNormalSave")
            ::q_World.AddGlobalEvent(1.0, ::LoadbackReport);
    };
    ::Console.Execute("quickload");
    ::q_World.AddGlobalEvent(1.0, ::LoadbackReport);
});
