// "sqrun spot": makes an NPC that watches the player of the loaded level and
// logs what it perceives: AGENT_SPOTTED (6) and AGENT_VANISHED (7) with the
// other agent's id and the world's game time. The NPC stands at (-9, 9, 0),
// 15 m from the player at its start, with a visibility range of 20 and a
// hearing range of 3; a second later it is moved to (9, 9, 0), 23 m away,
// and two seconds after that the game quits.

local playerId = ::q_World.qm_User.GetPlayerId();
if (playerId == null)
{
    print("spot: no player\n");
    return;
}

local npcId = 500;
::AgentEvent <- function(agent, event, ...) : (npcId) {
    if (agent == npcId && (event == 6 || event == 7))
        print(format("spot: %s %d time %.3f\n", event == 6 ? "AGENT_SPOTTED" : "AGENT_VANISHED", vargv[0],
                     ::q_World.m_time));
};

local npc = ::CAgent.Create(npcId, 5);
::CAgent.Add2World(npc, -9.0, 9.0, 0.0);
local senses = npc.GetCreatureBehavior();
senses.SetVisibilityRange(20.0, 3.0);
senses.SetVisibilityMask(1);
senses.SetVisibilityObserveMask(1);
::CAgent.GetById(playerId).GetCreatureBehavior().SetVisibilityMask(1);
print(format("spot: npc %d at -9 9 watching %d time %.3f\n", npcId, playerId, ::q_World.m_time));

::q_World.AddGlobalEvent(1.0, function() : (npcId) {
    ::CAgent.SetPositionAndOrientationFast(npcId, { X = 9.0, Y = 9.0, Z = 0.0 }, { W = 1.0, X = 0.0, Y = 0.0, Z = 0.0 });
    print(format("spot: npc moved to 9 9 time %.3f\n", ::q_World.m_time));
});
::q_World.AddGlobalEvent(3.0, function() {
    ::Console.Execute("quit");
});
