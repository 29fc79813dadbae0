#pragma once
// What the physics benchmarks share: the kit started once for the whole
// process over a plain aligned allocator, so that the layer's worlds and
// the plain Bullet peers allocate through the same blocks; a kit world set
// up for stepping, and its plain Bullet peer.
//
// Threads: BenchStartKit is called from the benchmark's thread.

#include "platform/havok/KitBaseSystem.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitMemory.h"
#include "platform/havok/KitWorld.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdlib>
#include <vector>

class CBenchAllocator final : public hkMemoryAllocator
{
public:
    void* blockAlloc(int numBytes) override
    {
        return std::aligned_alloc(16, (size_t(numBytes > 0 ? numBytes : 1) + 15) & ~size_t(15));
    }
    void blockFree(void* block, int) override { std::free(block); }
    void getMemoryStatistics(MemoryStatistics&) override {}
    int getAllocatedSize(const void*, int numBytes) override { return numBytes; }
};

// The kit runs for the whole process; every world allocates through it.
inline void BenchStartKit()
{
    static CBenchAllocator allocator;
    static const bool started = []
    {
        hkMemoryRouter* router =
            hkMemoryInitUtil::initFreeListLargeBlock(&allocator, hkMemorySystem::FrameInfo(0x800000), nullptr, 5);
        return router && hkBaseSystem::init(router, nullptr, nullptr) == HK_SUCCESS;
    }();
    (void)started;
}

// A kit world as the benchmarks step it: Z up, the engine's broadphase
// size, four solver iterations, no deactivation (every step simulates every
// body). One reference for the caller.
inline hkpWorld* BenchNewKitWorld()
{
    hkpWorldCinfo info;
    info.m_gravity.set(0.0f, 0.0f, -9.81f);
    info.setBroadPhaseWorldSize(1400.0f);
    info.setupSolverInfo(hkpWorldCinfo::SOLVER_TYPE_4ITERS_MEDIUM);
    info.m_enableDeactivation = false;
    return new hkpWorld(info);
}

// The plain Bullet peer of a kit world: the same gravity and iterations,
// bodies with the values the layer hands Bullet for the kit's defaults.
class CBenchBulletWorld
{
public:
    CBenchBulletWorld()
        : m_dispatcher(&m_configuration)
        , m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration)
    {
        m_world.setGravity(btVector3(0, 0, -9.81f));
        m_world.getSolverInfo().m_numIterations = 4;
    }
    ~CBenchBulletWorld()
    {
        for (btRigidBody* body : m_bodies)
        {
            m_world.removeRigidBody(body);
            delete body;
        }
    }
    CBenchBulletWorld(const CBenchBulletWorld&) = delete;
    CBenchBulletWorld& operator=(const CBenchBulletWorld&) = delete;

    // A body of unit inertia (fixed for mass 0) that never sleeps.
    void Add(btCollisionShape* shape, float mass, const btVector3& position)
    {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape,
                                                      mass > 0 ? btVector3(1, 1, 1) : btVector3(0, 0, 0));
        btRigidBody* body = new btRigidBody(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), position));
        body->setDamping(0.0f, 1.0f - std::exp(-float(hkHalf(0.05f))));
        body->setFriction(std::sqrt(0.5f));
        body->setRestitution(std::sqrt(0.4f));
        if (mass > 0)
            body->forceActivationState(DISABLE_DEACTIVATION);
        m_world.addRigidBody(body);
        m_bodies.push_back(body);
    }
    void Step(float step) { m_world.stepSimulation(step, 1, step); }
    // The bodies in the order added, and the world for joints between them
    // (the caller removes its joints before the world ends).
    const std::vector<btRigidBody*>& Bodies() const { return m_bodies; }
    btDiscreteDynamicsWorld& World() { return m_world; }

private:
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world;
    std::vector<btRigidBody*> m_bodies;
};
