#pragma once
// CPublishedPhysicsWorld: a physics world of its own for the duration of a
// test, started and published as GPhysicsWorld, as the shell publishes the
// world's while the game runs. The kit must be running. Make it before the
// bodies and phantoms that use it; whatever was published before is put back
// when it goes.

#include "engine/physics/PhysicsWorld.h"

class CPublishedPhysicsWorld
{
public:
    CPublishedPhysicsWorld()
        : m_previous(GPhysicsWorld)
    {
        m_world.Init();
        GPhysicsWorld = &m_world;
    }
    ~CPublishedPhysicsWorld()
    {
        m_world.Shutdown();
        GPhysicsWorld = m_previous;
    }
    CPublishedPhysicsWorld(const CPublishedPhysicsWorld&) = delete;
    CPublishedPhysicsWorld& operator=(const CPublishedPhysicsWorld&) = delete;

private:
    CPhysicsWorld* m_previous;
    CPhysicsWorld m_world;
};
