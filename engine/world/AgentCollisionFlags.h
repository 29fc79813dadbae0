#pragma once
// The bits of a move agent's flags word (CMoveAgent, engine/movement): the
// world's trigger zones test them too, so they are the world's. The exported
// ones are the script enumeration EAgentCollisionFlags.

enum ECollisionFlags : unsigned
{
    COLLISION_IS_CREATURE = 1,
    COLLISION_IS_PLAYER = 2, // the player's agent
    COLLISION_IS_NPC = 4,
    COLLISION_IS_LISTED = 8, // in the agents manager's list; the agent alone sets it
    COLLISION_IS_VISIBLE = 16,
    COLLISION_USE_VISIBILITY = 32,
    COLLISION_IS_USABLE = 64,
    COLLISION_IS_PICKABLE = 128,
    COLLISIONS_EFFECTED_BY_EXPLOSIONS = 256,
    COLLISION_IS_PARENTED = 0x200,
    COLLISION_IS_GHOST = 0x400, // the creature's ghost mode
    COLLISION_IS_WALKER = 0x1000,
    COLLISION_IS_UNLINKED = 0x2000, // the agent no longer places its entity
    COLLISION_IS_ANIMATED_OBSTACLE = 0x4000,
    COLLISION_NO_CONTINUOUS_MOVEMENT = 0x8000, // zone tests use a move's end point only
    // Any of these keeps the agent listed.
    COLLISION_LISTABLE_MASK = 0x50C7,
    // The bits a behaviour owns, replaced when the behaviour changes.
    COLLISION_BEHAVIOR_MASK = 0x1135,
};
