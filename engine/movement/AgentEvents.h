#pragma once
// The agent events that scripts receive through the root table's AgentEvent,
// by their script numbers. A plain enumeration so that every area that sends
// agent events names the same numbers without reaching the agents themselves.

enum EAgentEvents
{
    PHYSICS_COLLISION = 12,
    PARTICLES_DEAD = 20,
    EVENT_PHYSICS_CONSTRAINT = 23,
    EVENT_PHYSICS_CONSTRAINT_STOPPED = 24,
    EVENT_PHYSICS_ROTATION = 25,
};
