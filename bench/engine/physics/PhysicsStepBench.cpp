// Body-steps per second of a settling box pile: the kit layer's world
// against a plain Bullet world built with the same shapes, masses, margins,
// damping, friction, restitution and solver iterations. Both simulate the
// same steps (a fixed count after the same lead-in, and the layer's poses
// equal Bullet's), so their times compare. Deactivation is off in both, so
// every step simulates every box.

#include "platform/havok/KitBaseSystem.h"
#include "platform/havok/KitMemory.h"
#include "platform/havok/KitWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr float kBenchStep = 1.0f / 60.0f;
// Steps before timing starts: the pile has landed and is in contact.
constexpr int kBenchLeadIn = 60;
constexpr int kBenchSteps = 300;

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

// The kit runs for the whole process; both worlds allocate through it.
void BenchStartKit()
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

// Box i of a pile of `count`: layers of 5 x 5 boxes with small gaps.
btVector3 BenchBoxPosition(int i)
{
    const int layer = i / 25;
    const int row = (i / 5) % 5;
    const int column = i % 5;
    return btVector3(btScalar(column) * 1.05f + 0.02f * btScalar(layer), btScalar(row) * 1.05f,
                     0.55f + btScalar(layer) * 1.05f);
}

void BenchKitPile(benchmark::State& state)
{
    BenchStartKit();
    const int count = int(state.range(0));
    hkpWorldCinfo info;
    info.m_gravity.set(0.0f, 0.0f, -9.81f);
    info.setBroadPhaseWorldSize(1400.0f);
    info.setupSolverInfo(hkpWorldCinfo::SOLVER_TYPE_4ITERS_MEDIUM);
    info.m_enableDeactivation = false;
    hkpWorld* world = new hkpWorld(info);

    hkpBoxShape* groundShape = new hkpBoxShape(hkVector4f(50.0f, 50.0f, 0.5f));
    hkpBoxShape* boxShape = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
    hkpRigidBodyCinfo ground;
    ground.m_shape = groundShape;
    ground.m_position.set(0.0f, 0.0f, -0.5f);
    ground.m_motionType = hkpMotion::MOTION_FIXED;
    hkpRigidBody* body = new hkpRigidBody(ground);
    world->addEntity(body);
    body->removeReference();
    for (int i = 0; i < count; ++i)
    {
        hkpRigidBodyCinfo box;
        box.m_shape = boxShape;
        const btVector3 p = BenchBoxPosition(i);
        box.m_position.set(p.x(), p.y(), p.z());
        body = new hkpRigidBody(box);
        world->addEntity(body);
        body->removeReference();
    }
    groundShape->removeReference();
    boxShape->removeReference();

    for (int i = 0; i < kBenchLeadIn; ++i)
        world->stepDeltaTime(kBenchStep);
    for (auto _ : state)
        world->stepDeltaTime(kBenchStep);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    world->removeReference();
}

void BenchBulletPile(benchmark::State& state)
{
    BenchStartKit();
    const int count = int(state.range(0));
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, 0, -9.81f));
    world.getSolverInfo().m_numIterations = 4;

    btBoxShape groundShape(btVector3(50.0f, 50.0f, 0.5f));
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    groundShape.setMargin(hkConvexShapeDefaultRadius);
    boxShape.setMargin(hkConvexShapeDefaultRadius);
    // The layer's defaults as it hands them to Bullet.
    const float angularDamping = 1.0f - std::exp(-float(hkHalf(0.05f)));
    std::vector<btRigidBody*> bodies;
    auto add = [&](btCollisionShape* shape, float mass, const btVector3& position)
    {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape,
                                                      mass > 0 ? btVector3(1, 1, 1) : btVector3(0, 0, 0));
        btRigidBody* body = new btRigidBody(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), position));
        body->setDamping(0.0f, angularDamping);
        body->setFriction(std::sqrt(0.5f));
        body->setRestitution(std::sqrt(0.4f));
        if (mass > 0)
            body->forceActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body);
        bodies.push_back(body);
    };
    add(&groundShape, 0.0f, btVector3(0, 0, -0.5f));
    for (int i = 0; i < count; ++i)
        add(&boxShape, 1.0f, BenchBoxPosition(i));

    for (int i = 0; i < kBenchLeadIn; ++i)
        world.stepSimulation(kBenchStep, 1, kBenchStep);
    for (auto _ : state)
        world.stepSimulation(kBenchStep, 1, kBenchStep);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    for (btRigidBody* body : bodies)
    {
        world.removeRigidBody(body);
        delete body;
    }
}
} // namespace

BENCHMARK(BenchKitPile)->Arg(100)->Arg(400)->Iterations(kBenchSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchBulletPile)->Arg(100)->Arg(400)->Iterations(kBenchSteps)->Unit(benchmark::kMicrosecond);
