// "sqrun npcwalk": makes an NPC of the sample humanoid south of the
// characters' blocker (its footprint x -8.5..-5.5, y 4.75..5.25) and sends it
// to the far side with CAgent.TaskMove; when it logs MOVE_COMPLETED an
// explosion of radius 2 goes off beside it, with a second NPC at (-9, 9) and
// the level's crate systems farther off, and every ApplyDamage that reaches
// a creature is logged with its falloff damage. A screenshot is taken at the
// arrival. Quits after the explosion,
// or after 12 s without an arrival.

dofile(SCRIPT_PATH + "blendtrees/npc.nut");

if (!("QDamageInfo" in ::getroottable()))
{
    ::QDamageInfo <- function(amount, type, code, extra) {
        return { Amount = amount, Type = type, Code = code, Extra = extra };
    };
}

::q_NPCWalkTemplate <- {
    DamageReceivedRadius = 0.3
    DamageReceivedHeight = 1.8
    function OnExplosionDamage(centre, radius, damage, object, code) {}
};

class CNPCWalkCreature
{
    m_id = 0;
    qm_Template = null;
    constructor(id)
    {
        m_id = id;
        qm_Template = ::q_NPCWalkTemplate;
    }
    function ApplyDamage(damage, force, ...)
    {
        print(format("npcwalk: damage %d %.1f push %.2f time %.3f\n", m_id, damage.Amount, force.GetForceValue(),
                     ::q_World.m_time));
    }
}

function NPCWalkLog(id, what)
{
    local p = { X = 0.0, Y = 0.0, Z = 0.0 };
    ::CAgent.GetPositionFast(id, p);
    print(format("npcwalk: %s at %.3f %.3f %.3f time %.3f\n", what, p.X, p.Y, p.Z, ::q_World.m_time));
}

// An NPC of the humanoid's size with the humanoid as its body and the sample
// NPC tree, standing at (x, y) on the floor.
function NPCWalkMake(id, x, y)
{
    local body = ::CEntitySkinnedMesh.CreateMesh("data\\meshes\\humanoid", "data\\meshes\\humanoid",
                                                 "data\\meshes\\humanoid", "");
    local agent = ::CAgent.Create(id, 5);
    agent.SetRadius(0.3);
    agent.SetHeight(1.8);
    agent.CreateCapsule(EPhysicsLayer.EPL_Character, 0.3, 1.8, 0.0, 0);
    if (body != null && !::CEntity.IsNull(body))
        agent.ControlEntity(body);
    ::CAgent.Add2World(agent, x, y, 0.0);
    local tree = agent.GetCreatureBehavior().SpawnBlendTreeController(::q_NPCBlendTree);
    ::q_World.m_agents[id] <- CNPCWalkCreature(id);
    print(format("npcwalk: npc %d made, tree %s time %.3f\n", id, tree ? "spawned" : "missing", ::q_World.m_time));
    return agent;
}

local walkerId = 700;
local bystanderId = 701;
local state = { arrived = false };
NPCWalkMake(walkerId, -7.0, 3.5);
NPCWalkMake(bystanderId, -9.0, 9.0);
NPCWalkLog(walkerId, "start");

::AgentEvent <- function(agent, event, ...) : (walkerId, state) {
    if (agent != walkerId || event != EAgentEvents.MOVE_COMPLETED || state.arrived)
        return;
    state.arrived = true;
    NPCWalkLog(walkerId, "MOVE_COMPLETED");
    ::Console.Execute("screenshot");
    // Set off from the world's next update, outside the agent's own move.
    ::q_World.AddGlobalEvent(0.0, function() : (walkerId) {
        local p = { X = 0.0, Y = 0.0, Z = 0.0 };
        ::CAgent.GetPositionFast(walkerId, p);
        print(format("npcwalk: explosion at %.3f %.3f 0.500 radius 2 time %.3f\n", p.X + 0.5, p.Y, ::q_World.m_time));
        ::QPhysic.DoExplosion(p.X + 0.5, p.Y, 0.5, 100.0, 2.0, 10.0, 1, null, null, 0, [], null, 0.0);
        print(format("npcwalk: explosion done time %.3f\n", ::q_World.m_time));
        ::Console.Execute("quit");
    });
};

::q_World.AddGlobalEvent(0.5, function() : (walkerId) {
    local answer = ::CAgent.TaskMove(::CAgent.GetById(walkerId), -7.0, 6.5, 0.0, 0.5, 0.0, 0, -1);
    print(format("npcwalk: move ordered %.3f time %.3f\n", answer, ::q_World.m_time));
});
::q_World.AddGlobalEvent(12.0, function() : (walkerId) {
    NPCWalkLog(walkerId, "no arrival");
    ::Console.Execute("quit");
});
