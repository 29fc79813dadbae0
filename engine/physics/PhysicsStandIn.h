#pragma once
// Stand-in for the parts of the physics integration not built yet: the
// external physics debugger's hooks (there is no debugger; its tick records
// its name in GStandInCalls) and the debug collision mode's object, under
// the real names. The physics debug views replace this file.
//
// Threads: main thread only.

#include "core/log/StandInCalls.h"
#include "core/math/Vector.h"

class CPhysicsWorld;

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
