#pragma once
// Stand-in for the physics integration until it is built: the engine's and the
// physics world's start and stop calls and the debug collision mode's object,
// under the real names. The physics integration replaces this file.

class CPhysicsEngine
{
public:
    static void Init() {}
    static void Shutdown() {}
};

class CPhysicsWorld
{
public:
    virtual ~CPhysicsWorld() = default;
    void Init() {}
    void Shutdown() {}
};

// The world object seen as the physics world; null while no world exists.
inline CPhysicsWorld* GPhysicsWorld = nullptr;

class CDebugPhysicsCollisions
{
public:
    void Restore() {}
};
