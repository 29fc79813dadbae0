// "sqrun breakcrate": on the sample level, spawns a crate mesh by the
// steps, moves an NPC agent and reads its position back through its live
// view, and breaks the level's shootable crate system with a push at its
// face, logging the break and the system's part count before and after.
// Quits a second later.

// A crate beside the audio volume's floor, clear of the walk's way.
local crate = ::CEntity.CreateMesh("data\\meshes\\crate", false, 0, "", null);
if (::CEntity.IsNull(crate))
    print("breakcrate: no crate mesh\n");
else
{
    crate.SetPosition(8.0, -1.0, 0.5);
    print("breakcrate: crate mesh made\n");
}

// An NPC agent away from the player: moved, then read through its view,
// which follows the agent.
local npc = ::CAgent.Create(720, 5);
::CAgent.Add2World(npc, 8.0, 4.0, 0.0);
local position = npc.GetPosition();
npc.SetPosition(8.5, 4.5, 0.0);
print(format("breakcrate: npc %d moved to %.3f %.3f %.3f\n", npc.GetId(), position.X, position.Y, position.Z));

// The level's first system is the shootable crate; the push comes from the
// south-west at the centre of its box, on its part.
local controller = ::q_SampleLevel.m_systems[0];
local before = controller.GetEntitiesCount();
local part = controller.GetEntity(0);
local centre = controller.GetCenterOfBoundingBox(null);
local force = ::CForceInfo(EForceType.EXPLOSION, 400.0, 400.0, 0.0, centre.X, centre.Y, centre.Z, part);
local result = controller.Break(force, false, false);
print(format("breakcrate: break success %s changed %s first new %d, parts %d -> %d\n",
             result.IsSuccess() ? "true" : "false", result.ChangedSomething() ? "true" : "false",
             result.NewEntitiesIndex(), before, controller.GetEntitiesCount()));

::q_World.AddGlobalEvent(1.0, function() {
    ::Console.Execute("screenshot");
    ::Console.Execute("quit");
});
