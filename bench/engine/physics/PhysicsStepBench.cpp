// Body-steps per second of a settling box pile: the kit layer's world
// against a plain Bullet world built with the same shapes, masses, margins,
// damping, friction, restitution and solver iterations. Both simulate the
// same steps (a fixed count after the same lead-in, and the layer's poses
// equal Bullet's), so their times compare. Deactivation is off in both, so
// every step simulates every box.
//
// The engine's physics world runs the same pile frame by frame (PreTick,
// Tick, PostTick with one step each) with every box reporting its impacts on
// every other to a host that counts the events: what the world and its
// listeners add per body-step. Its kit world keeps deactivation on, as the
// game does, so every box is woken before each frame.

#include "bench/engine/physics/PhysicsBenchHost.h"
#include "bench/engine/physics/PhysicsBenchKit.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float kBenchStep = 1.0f / 60.0f;
// Steps before timing starts: the pile has landed and is in contact.
constexpr int kBenchLeadIn = 60;
constexpr int kBenchSteps = 300;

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
    hkpWorld* world = BenchNewKitWorld();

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

void BenchWorldPile(benchmark::State& state)
{
    BenchStartKit();
    const int count = int(state.range(0));
    CBenchPhysicsHost host;
    CPhysicsWorld* physics = BeginBenchPhysicsWorld(host);

    hkpBoxShape* groundShape = new hkpBoxShape(hkVector4f(50.0f, 50.0f, 0.5f));
    hkpBoxShape* boxShape = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
    std::vector<CPhysicsEntityInfo> infos(size_t(count) + 1);
    std::vector<hkpRigidBody*> bodies;
    for (int i = 0; i <= count; ++i)
    {
        hkpRigidBodyCinfo info;
        if (i == 0)
        {
            info.m_shape = groundShape;
            info.m_position.set(0.0f, 0.0f, -0.5f);
            info.m_motionType = hkpMotion::MOTION_FIXED;
        }
        else
        {
            info.m_shape = boxShape;
            const btVector3 p = BenchBoxPosition(i - 1);
            info.m_position.set(p.x(), p.y(), p.z());
        }
        info.m_collisionFilterInfo = 1; // ragdolls: they meet each other and the ground's layer 0
        CPhysicsEntityInfo& entity = infos[size_t(i)];
        entity.m_owner = host.GetEntity(unsigned(i) + 1);
        entity.m_collisionCategories = 1;
        entity.m_collisionReportMask = 1;
        hkpRigidBody* body = new hkpRigidBody(info);
        body->setUserData(reinterpret_cast<hkUlong>(&entity));
        physics->AddEntity(body);
        bodies.push_back(body);
    }
    groundShape->removeReference();
    boxShape->removeReference();
    physics->PostTransformTick();

    const auto frame = [&]
    {
        for (size_t i = 1; i < bodies.size(); ++i)
            bodies[i]->activate();
        host.m_time += kBenchStep;
        physics->PreTick(kBenchStep);
        physics->Tick();
        physics->PostTick();
    };
    for (int i = 0; i < kBenchLeadIn; ++i)
        frame();
    host.m_events = 0;
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["events per step"] = double(host.m_events) / double(state.iterations());

    EndBenchPhysicsWorld(physics, bodies);
}

void BenchBulletPile(benchmark::State& state)
{
    BenchStartKit();
    const int count = int(state.range(0));
    btBoxShape groundShape(btVector3(50.0f, 50.0f, 0.5f));
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    groundShape.setMargin(hkConvexShapeDefaultRadius);
    boxShape.setMargin(hkConvexShapeDefaultRadius);
    // After the shapes, so that the bodies go first.
    CBenchBulletWorld world;
    world.Add(&groundShape, 0.0f, btVector3(0, 0, -0.5f));
    for (int i = 0; i < count; ++i)
        world.Add(&boxShape, 1.0f, BenchBoxPosition(i));

    for (int i = 0; i < kBenchLeadIn; ++i)
        world.Step(kBenchStep);
    for (auto _ : state)
        world.Step(kBenchStep);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
} // namespace

BENCHMARK(BenchKitPile)->Arg(100)->Arg(400)->Iterations(kBenchSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchWorldPile)->Arg(100)->Arg(400)->Iterations(kBenchSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchBulletPile)->Arg(100)->Arg(400)->Iterations(kBenchSteps)->Unit(benchmark::kMicrosecond);
