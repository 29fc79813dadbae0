#pragma once
// CPhysicsDebugger: the hooks through which the physics world would feed an
// external physics visual debugger. There is no such debugger: the hooks do
// nothing and Init and Shutdown report success.
//
// Threads: main thread only.

class CPhysicsWorld;

class CPhysicsDebugger
{
public:
    static bool Init() { return true; }
    static bool Shutdown() { return true; }
    // When the world is built and destroyed, and once per world tick.
    static void AttachToWorld(CPhysicsWorld*) {}
    static void DetachFromWorld() {}
    static void Tick() {}
};
