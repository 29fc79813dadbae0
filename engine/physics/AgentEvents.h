#pragma once
// The agent events that scripts receive through the root table's AgentEvent,
// by their script numbers, and the physics events among them that the script
// constants export as the enumeration EAgentEvents. A plain header so that
// every area that sends agent events names the same numbers without reaching
// the agents themselves.

enum EAgentEvents
{
    COLLIDE = 1,
    MOVE_COMPLETED = 2,
    MOVE_BLOCKED = 3,
    PATH_SUCCESS = 4,
    PATH_FAILED = 5,
    AGENT_SPOTTED = 6,
    AGENT_VANISHED = 7,
    VELOCITY_HIGH = 8,
    EVENT_FALLING = 9,
    FALLEN_FROM_HEIGHT = 10,
    SUBENTITY_BEING_DESTROYED = 11,
    PHYSICS_COLLISION = 12,
    CREATURE_BLOCK_MOVEMENT = 13,
    PHYSICS_BLOCK_MOVEMENT = 14,
    STEERING_OUT_OF_NAVMESH = 15,
    STEERING_OUT_OF_NAVGRAPH = 16,
    LIGHTNING_VISIBILITY_CHANGED = 17,
    FIREPOSE = 18, // a creature's fire pose begins (true) or ends (false)
    GAMEPLAY = 19,
    PARTICLES_DEAD = 20,
    EVENT_SINGLE_PARTICLE_DEAD = 21,
    RUN_CUSTOM_AI = 22,
    EVENT_PHYSICS_CONSTRAINT = 23,
    EVENT_PHYSICS_CONSTRAINT_STOPPED = 24,
    EVENT_PHYSICS_ROTATION = 25,
    FLIGHT_COMPLETED = 26,
    FLIGHT_BLOCKED = 27,
    EVENT_PHYSICS_TRIGGER_ENTER = 28,
    COLLIDEWATER = 29,
    PARENT_BEING_DESTROYED = 30,
};
