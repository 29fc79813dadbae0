#pragma once
// CPhysicalBehavior: the behaviour of an agent whose entity physics moves
// (a crate, a body): it files the entity in the agents manager's entities map
// while attached and, twice a second at a phase drawn when it is attached
// (so that agents attached together spread their work), re-files it and
// moves the agent to where the entity now is. CRagdollMoveBehavior: the same
// for a ragdoll, whose box is its root bone's.
//
// Failure: none; without an entity the behaviour files nothing and the agent
// follows nothing.
// Threads: main thread only.

#include "core/math/Box.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/EntitiesMap.h"

class CPhysicalBehavior : public CMovementBehavior, public CEntityMapObject
{
public:
    using CMovementBehavior::CMovementBehavior;

    // Only with an entity: the next update within half a second, filed in
    // the entities map, the agent placed at the filed position.
    void OnAttach(CWorld* world) override;
    void OnDetach(CWorld* world) override;
    // A new entity is filed as on attaching.
    void OnEntitySet(CEntity*) override { OnAttach(nullptr); }
    // The periodic re-filing, every half second.
    void PostPhysicsTick() override;
    float GetNextUpdateTime() const { return m_nextUpdateTime; }

    // --- The map object ---
    // The entity's centre of mass.
    Vec3 InternalGetEntityPosition() const override;
    CEntity* InternalGetEntity() const override;

private:
    float m_nextUpdateTime = 0.0f; // game time
};

class CRagdollMoveBehavior : public CPhysicalBehavior
{
public:
    using CPhysicalBehavior::CPhysicalBehavior;
    // The box of the ragdoll's root bone; the empty box without a ragdoll.
    Box InternalGetBBox() const override;
};
