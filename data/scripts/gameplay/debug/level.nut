// "sqrun level": dresses and questions the loaded sample level as a level
// script does: sets the sun and the fog, casts a ray down from the player
// and logs the floor's height and material, and logs a safe spot for a
// creature from the middle of the player's blocker at (6, 0); then takes a
// screenshot and ends the run.

::QAreaLoader.SetSunProperties(50, 160, 1.0, 1.0, 0.95, 0.85, "", 1.0);
::QAreaLoader.SetFogProperties(0.6, 0.65, 0.7, 20.0, 0.01, 0.5);
print("level: sun and fog set\n");

// Half a second on, once the level's bodies have been stepped.
::q_World.AddGlobalEvent(0.5, function() {
    local id = ::q_World.qm_User.GetPlayerId();
    local p = { X = 0.0, Y = 0.0, Z = 0.0 };
    if (id != null)
        ::CAgent.GetPositionFast(id, p);
    local hit = ::QPhysic.Trace(p.X, p.Y, p.Z + 1.0, p.X, p.Y, p.Z - 2.0, EPhysicsLayer.All_LevelGeometry, true);
    if (hit.Hit)
        print(format("level: floor below the player (%.2f %.2f) at %.3f, material %s\n", p.X, p.Y, ::CPhysicsContactInfo.HitPos(hit).Z,
                     ::CPhysicsContactInfo.TraceHitMaterial(hit)));
    else
        print("level: no floor below the player\n");

    local safe = ::QPhysic.GetSafePosition(6.0, 0.0, 0.0, 0.4);
    print(format("level: safe position from the blocker %.3f %.3f %.3f%s\n", safe.X, safe.Y, safe.Z,
                 ::QPhysic.GetSafePositionFailed(safe) ? " (failed)" : ""));
    ::Console.Execute("screenshot");
    ::q_World.AddGlobalEvent(0.5, function() { ::Console.Execute("quit"); });
});
