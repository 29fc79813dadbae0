// "sqrun custom": makes a script-driven agent (behaviour type 8) at
// (6, 0, 1) of the loaded level whose tick function moves it east at 2 m/s
// by MoveTo. Its first COLLIDE report is logged with the hit point, the hit
// agent (-1 for the level's own geometry) and the normal, and it moves no
// more (a move always arrives: its last step ends just past the hit); four
// seconds after the start its position is logged and the game quits.

local agentId = 600;
local state = { moving = true };

::AgentEvent <- function(agent, event, ...) : (agentId, state) {
    if (agent != agentId || event != 1 || !state.moving)
        return;
    state.moving = false;
    print(format("custom: COLLIDE at %.3f %.3f %.3f time %.3f agent %d normal %.2f %.2f %.2f\n", vargv[1], vargv[2],
                 vargv[3], ::q_World.m_time, vargv[0], vargv[7], vargv[8], vargv[9]));
};

function CustomTick(id, dt) : (state) {
    if (!state.moving)
        return;
    local position = { X = 0.0, Y = 0.0, Z = 0.0 };
    ::CAgent.GetPositionFast(id, position);
    ::CAgent.GetById(id).GetCustomBehavior().MoveTo(position.X + 2.0 * dt, position.Y, position.Z);
}

local agent = ::CAgent.Create(agentId, 8);
::CAgent.Add2World(agent, 6.0, 0.0, 1.0);
agent.GetCustomBehavior().SetCustomFunction(CustomTick, false);
print(format("custom: agent %d at 6 0 1 time %.3f\n", agentId, ::q_World.m_time));

::q_World.AddGlobalEvent(4.0, function() : (agentId) {
    local position = { X = 0.0, Y = 0.0, Z = 0.0 };
    ::CAgent.GetPositionFast(agentId, position);
    print(format("custom: stopped at %.3f %.3f %.3f time %.3f\n", position.X, position.Y, position.Z,
                 ::q_World.m_time));
    ::Console.Execute("quit");
});
