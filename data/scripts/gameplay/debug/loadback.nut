// "sqrun loadback": the console's "quickload" half a second after start-up
// has finished (the console loads only then), then, a second later, the
// level and where the player stands, a screenshot, and quit.

::q_World.AddGlobalEvent(0.5, function() {
    print("loadback: quickload\n");
    ::Console.Execute("quickload");
    ::q_World.AddGlobalEvent(1.0, function() {
        local id = ::q_World.qm_User.GetPlayerId();
        local position = { X = 0.0, Y = 0.0, Z = 0.0 };
        if (id != null)
            ::CAgent.GetPositionFast(id, position);
        print(format("loadback: level '%s' player at %.3f %.3f %.3f\n", ::q_World.m_levelName, position.X, position.Y,
                     position.Z));
        ::Console.Execute("screenshot");
        ::Console.Execute("quit");
    });
});
