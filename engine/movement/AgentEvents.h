#pragma once
// The agent events that scripts receive through the root table's AgentEvent,
// by their script numbers, and the physics events among them that the script
// constants export as the enumeration EAgentEvents. A plain header so that
// every area that sends agent events names the same numbers without reaching
// the agents themselves.

enum EAgentEvents
{
    SUBENTITY_BEING_DESTROYED = 11,
    PHYSICS_COLLISION = 12,
    FIREPOSE = 18, // a creature's fire pose begins (true) or ends (false)
    GAMEPLAY = 19,
    PARTICLES_DEAD = 20,
    EVENT_PHYSICS_CONSTRAINT = 23,
    EVENT_PHYSICS_CONSTRAINT_STOPPED = 24,
    EVENT_PHYSICS_ROTATION = 25,
    EVENT_PHYSICS_TRIGGER_ENTER = 28,
};

namespace AgentEvents
{
struct SScriptConstant
{
    const char* m_name;
    EAgentEvents m_value;
};

// In the order the export writes them.
inline constexpr SScriptConstant ScriptConstants[] = {
    {"PHYSICS_COLLISION", PHYSICS_COLLISION},
    {"EVENT_PHYSICS_CONSTRAINT", EVENT_PHYSICS_CONSTRAINT},
    {"EVENT_PHYSICS_CONSTRAINT_STOPPED", EVENT_PHYSICS_CONSTRAINT_STOPPED},
    {"EVENT_PHYSICS_ROTATION", EVENT_PHYSICS_ROTATION},
    {"EVENT_PHYSICS_TRIGGER_ENTER", EVENT_PHYSICS_TRIGGER_ENTER},
};
} // namespace AgentEvents
