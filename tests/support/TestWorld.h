#pragma once
// CTestWorld: a world for the duration of a test, published as GWorld with
// its transform manager and physics world (GTransformManager, GPhysicsWorld),
// as the shell publishes its own. Entities register with GWorld when they are
// constructed, so a test makes this before any entity (declare it before the
// entities it holds). Whatever was published before is put back when the
// test world goes, after the world has deleted what it still holds.

#include "engine/physics/PhysicsWorld.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"

#include <memory>

class CTestWorld
{
public:
    CTestWorld()
        : m_previousWorld(GWorld)
        , m_previousTransforms(GTransformManager)
        , m_previousPhysics(GPhysicsWorld)
        , m_world(std::make_unique<CWorld>())
    {
        GWorld = m_world.get();
        GTransformManager = &m_world->m_transformManager;
        GPhysicsWorld = &m_world->m_physicsWorld;
    }
    ~CTestWorld()
    {
        m_world.reset();
        GWorld = m_previousWorld;
        GTransformManager = m_previousTransforms;
        GPhysicsWorld = m_previousPhysics;
    }
    CTestWorld(const CTestWorld&) = delete;
    CTestWorld& operator=(const CTestWorld&) = delete;

    CWorld& operator*() const { return *m_world; }
    CWorld* operator->() const { return m_world.get(); }
    CWorld* Get() const { return m_world.get(); }

private:
    CWorld* m_previousWorld;
    CTransformManager* m_previousTransforms;
    CPhysicsWorld* m_previousPhysics;
    std::unique_ptr<CWorld> m_world;
};
