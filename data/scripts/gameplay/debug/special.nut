// "sqrun special": makes a cable, a mirror, a fog volume and an occluder
// through their script classes, logs each one's id and what the GetById of
// each of the four classes answers for that id, casts a ray down from the
// player and logs where it meets the floor, takes a screenshot with the
// mirror as the world's mirror, deletes what it made and ends the run.

local made = [
    { name = "cable", kind = ::CEntityCable, entity = ::CEntityCable.CreateCable() },
    { name = "mirror", kind = ::CEntityMirror, entity = ::CEntityMirror.CreateMirror() },
    { name = "fog volume", kind = ::CEntityFogVolume, entity = ::CEntityFogVolume.CreateFogVolume() },
    { name = "occluder", kind = ::CEntityOccluder, entity = ::CEntityOccluder.CreateOccluder() }
];

// Set up as a level script would: placed, the mirror dimmed and the world's
// mirror, the fog thin, the occluder given one (unbuilt) square.
made[0].entity.SetPosition(2.0, 0.0, 1.0);
made[1].entity.SetPosition(0.0, 3.0, 1.0);
made[1].entity.SetColorMultiplier(0.5);
made[1].entity.SetGlobal(true, false);
made[2].entity.SetScale(2.0, 2.0, 1.0);
made[2].entity.SetDensity(0.05);
local convex = made[3].entity.AddConvex();
foreach (corner in [[0, 0, 0], [1, 0, 0], [1, 0, 1], [0, 0, 1]])
    made[3].entity.AddVertex(convex, corner[0], corner[1], corner[2]);

foreach (entry in made)
{
    local id = entry.entity.GetId();
    local answers = "";
    foreach (other in made)
        answers += format(", %s %s", other.name, other.kind.IsNull(other.kind.GetById(id)) ? "null" : "found");
    print(format("special: %s id %d%s\n", entry.name, id, answers));
}

// Half a second on, once the level's bodies have been stepped.
::q_World.AddGlobalEvent(0.5, function() : (made) {
    local p = { X = 0.0, Y = 0.0, Z = 0.0 };
    local player = ::q_World.qm_User.GetPlayerId();
    if (player != null)
        ::CAgent.GetPositionFast(player, p);
    local hit = ::QPhysic.Trace(p.X, p.Y, p.Z + 1.0, p.X, p.Y, p.Z - 2.0, EPhysicsLayer.All_LevelGeometry, true);
    if (hit.Hit)
    {
        local at = ::CPhysicsContactInfo.HitPos(hit);
        print(format("special: floor below the player at %.3f %.3f %.3f\n", at.X, at.Y, at.Z));
    }
    else
        print("special: no floor below the player\n");

    // The shot is of a frame drawn after this one: the entities stay until
    // it is taken.
    ::Console.Execute("screenshot");
    ::q_World.AddGlobalEvent(0.25, function() : (made) {
        local cableId = made[0].entity.GetId();
        foreach (entry in made)
            entry.kind.Delete(entry.entity);
        print(format("special: deleted, cable lookup %s\n",
                     ::CEntityCable.IsNull(::CEntityCable.GetById(cableId)) ? "null" : "found"));
        ::q_World.AddGlobalEvent(0.5, function() {
            print("special: quitting\n");
            ::Console.Execute("quit");
        });
    });
});
