// Body-steps per second of boxes on a box floor, each side timed against its
// plain Bullet peer in alternating blocks (PeerPair), after a check that
// both stand every box at the same height.
//
// The kit layer's world against a plain Bullet world built with the same
// shapes, masses, margins, damping, friction, restitution and solver
// iterations, over a settling pile: the layer's poses equal Bullet's.
// Deactivation is off in both, so every step simulates every box.
//
// The engine's physics world (PhysicsBenchPile.h) against the same plain
// peer, over boxes falling onto the floor: what the world, its filter and
// its listeners add per body-step.

#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/engine/physics/PhysicsBenchPile.h"
#include "bench/support/PeerPair.h"
#include "platform/havok/KitWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr float kBenchStep = 1.0f / 60.0f;
// Steps before timing starts: the pile has landed and is in contact.
constexpr int kBenchLeadIn = 60;
constexpr int kBenchPairs = 60;
constexpr int kBenchRepeats = 5;

// Box i of a pile of `count`: layers of 5 x 5 boxes with small gaps.
btVector3 BenchBoxPosition(int i)
{
    const int layer = i / 25;
    const int row = (i / 5) % 5;
    const int column = i % 5;
    return btVector3(btScalar(column) * 1.05f + 0.02f * btScalar(layer), btScalar(row) * 1.05f,
                     0.55f + btScalar(layer) * 1.05f);
}

// Box i of `count`: a square grid three units apart, two units up.
btVector3 BenchFallingBoxPosition(int i, int count)
{
    const int perRow = int(std::ceil(std::sqrt(float(count))));
    const float start = -1.5f * float(perRow);
    return btVector3(start + 3.0f * float(i % perRow), start + 3.0f * float(i / perRow), 2.0f);
}

void BenchKitPileVsBullet(benchmark::State& state)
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
    std::vector<hkpRigidBody*> boxes;
    for (int i = 0; i < count; ++i)
    {
        hkpRigidBodyCinfo box;
        box.m_shape = boxShape;
        const btVector3 p = BenchBoxPosition(i);
        box.m_position.set(p.x(), p.y(), p.z());
        body = new hkpRigidBody(box);
        world->addEntity(body);
        boxes.push_back(body);
        body->removeReference();
    }
    groundShape->removeReference();
    boxShape->removeReference();

    btBoxShape bulletGround(btVector3(50.0f, 50.0f, 0.5f));
    btBoxShape bulletBox(btVector3(0.5f, 0.5f, 0.5f));
    bulletGround.setMargin(hkConvexShapeDefaultRadius);
    bulletBox.setMargin(hkConvexShapeDefaultRadius);
    {
        // After the shapes, so that the bodies go first.
        CBenchBulletWorld peer;
        peer.Add(&bulletGround, 0.0f, btVector3(0, 0, -0.5f));
        for (int i = 0; i < count; ++i)
            peer.Add(&bulletBox, 1.0f, BenchBoxPosition(i));

        for (int i = 0; i < kBenchLeadIn; ++i)
        {
            world->stepDeltaTime(kBenchStep);
            peer.Step(kBenchStep);
        }
        BenchStepKitAgainstBullet(state, world, peer, boxes, kBenchStep, kBenchRepeats);
    }
    world->removeReference();
}

// Boxes falling onto a box floor through the engine's physics world against
// plain Bullet.
void BenchWorldBoxFloorVsBullet(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<btVector3> boxes;
    for (int i = 0; i < count; ++i)
        boxes.push_back(BenchFallingBoxPosition(i, count));
    BenchStartKit();
    hkpBoxShape* floorShape = new hkpBoxShape(hkVector4f(50.0f, 50.0f, 0.5f));
    CBenchWorldPile world(floorShape, hkVector4f(0.0f, 0.0f, -0.5f), boxes);
    floorShape->removeReference();
    btBoxShape bulletFloor(btVector3(50.0f, 50.0f, 0.5f));
    bulletFloor.setMargin(hkConvexShapeDefaultRadius);
    CBenchBulletPile peer(&bulletFloor, btVector3(0, 0, -0.5f), boxes);

    for (int i = 0; i < kBenchLeadIn; ++i)
    {
        world.Frame();
        peer.Step();
    }
    std::string where;
    if (!PeerPair::SameResult(state, BenchSameHeights(world, peer, boxes.size(), where), where))
        return;
    const int64_t events = world.Events();
    PeerPair::Run(
        state, [&] { world.Frame(); }, [&] { peer.Step(); }, kBenchRepeats);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBenchRepeats * count);
    state.counters["events per step"] =
        double(world.Events() - events) / double(std::max<int64_t>(1, state.iterations() * kBenchRepeats));
}
} // namespace

BENCHMARK(BenchKitPileVsBullet)->Arg(100)->Arg(400)->Iterations(kBenchPairs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchWorldBoxFloorVsBullet)->Arg(200)->Iterations(kBenchPairs)->Unit(benchmark::kMicrosecond);
