#pragma once
// Stand-in for the physics integration until it is built: the physics world's
// start and stop calls, the physics world's per-frame stages
// with the timing fields other code reads after PreTick, the physics
// debugger's hooks and the debug collision mode's object, under the real
// names. Nothing is simulated: every frame runs no step, so the timing fields
// keep their start values. The stages record their names in GStandInCalls.
// The physics integration replaces this file.
//
// Threads: main thread only.

#include "core/log/StandInCalls.h"
#include "core/math/Vector.h"

#include <cstdint>

// The world's first member (no base class, no virtual operation).
class CPhysicsWorld
{
public:
    bool Init() { return true; }
    bool Shutdown() { return true; }
    // At map unload.
    void Reset() {}

    // The frame's stages, in the world tick's order.
    void PreTick(float) { GStandInCalls.Record("CPhysicsWorld::PreTick"); }
    void Tick() { GStandInCalls.Record("CPhysicsWorld::Tick"); }
    void PostTick() { GStandInCalls.Record("CPhysicsWorld::PostTick"); }
    // Where bodies and constraints added during the frame would enter the
    // simulation.
    void PostTransformTick() { GStandInCalls.Record("CPhysicsWorld::PostTransformTick"); }

    // This frame's steps, as PreTick leaves them.
    float m_stepLength = 0.0f;       // seconds per step
    uint32_t m_steps = 0;            // steps to run
    float m_simulatedTime = 0.0f;    // seconds the steps simulate
    float m_invSimulatedTime = 0.0f; // 1 / simulated time; 0 when nothing is simulated
    float m_frameTime = 0.0f;        // the last PreTick's argument
    uint32_t m_totalSteps = 0;       // steps run since Init
    float m_slowdownRatio = 1.0f;    // wanted steps / allowed steps when the frame wanted too many
    bool m_steppedThisFrame = false; // Tick ran at least one step
};

// The world object's physics world; null while no world exists.
inline CPhysicsWorld* GPhysicsWorld = nullptr;

// The hook for an external physics debugger; there is none.
class CPhysicsDebugger
{
public:
    static void AttachToWorld(CPhysicsWorld*) {}
    static void DetachFromWorld() {}
    static void Tick() { GStandInCalls.Record("CPhysicsDebugger::Tick"); }
};

// The debug collision mode: impacts are shown instead of sent to scripts.
class CDebugPhysicsCollisions
{
public:
    void Restore() {}
    // An impact of the source agent's body on the target agent's.
    void Collision(int, int, const Vec3&) { GStandInCalls.Record("CDebugPhysicsCollisions::Collision"); }
};
