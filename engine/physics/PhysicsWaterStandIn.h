#pragma once
// Stand-in for the water simulation until it is built: the physics world
// owns one, updates it after the steps of a frame (only when a step ran) and
// resets it when the world is reset or shut down. There are no volumes, so
// neither call changes anything; both record their names in GStandInCalls,
// and no body is ever in water.
// Water replaces this file.
//
// Threads: main thread only.

#include "core/log/StandInCalls.h"

class hkpRigidBody;

class CPhysicsWater
{
public:
    void Update() { GStandInCalls.Record("CPhysicsWater::Update"); }
    void Reset() { GStandInCalls.Record("CPhysicsWater::Reset"); }
    bool IsInWater(const hkpRigidBody* body) const
    {
        (void)body;
        return false;
    }
};
