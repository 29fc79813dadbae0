// Trigger overlaps delivered per second: a grid of boxes moved into a box
// trigger and out again, one step each way, with every new overlap turned
// into an event and delivered after the step. Through the engine: a
// CPhysicsTrigger in the physics world, its overlaps found by the layer's
// phantom hook, queued under the queue's lock and sent by Update to a host
// that counts them. The plain peer: a Bullet ghost object whose pair hook
// appends the same record (agent, entity, part from the body's user
// pointer) to a vector that is walked after the step. Gravity is off and the
// boxes stand apart, so the steps do no contact work in either.

#include "bench/engine/physics/PhysicsBenchHost.h"
#include "bench/engine/physics/PhysicsBenchKit.h"
#include "engine/physics/PhysicsTrigger.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitShapes.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float kTriggerBenchStep = 1.0f / 60.0f;
constexpr float kOutside = 20.0f; // height of the boxes between visits

// Box i of a square grid of `count`, one unit apart, at height z.
btVector3 TriggerBenchPosition(int i, int count, float z)
{
    const int side = int(std::ceil(std::sqrt(float(count))));
    return btVector3(btScalar(i % side), btScalar(i / side), z);
}
float TriggerBenchSize(int count) { return std::ceil(std::sqrt(float(count))) + 2.0f; }

void BenchTriggerPhantomHook(benchmark::State& state)
{
    BenchStartKit();
    const int count = int(state.range(0));
    CBenchPhysicsHost host;
    CPhysicsWorld* physics = BeginBenchPhysicsWorld(host);
    physics->SetGravity(0.0f);

    const float size = TriggerBenchSize(count);
    const float centre = size * 0.5f - 1.0f;
    CPhysicsTrigger* trigger =
        new CPhysicsTrigger(1, 1, Vec3(centre, centre, 0.0f), Quaternion::Identity(), Vec3(size, size, 2.0f));

    hkpBoxShape* shape = new hkpBoxShape(hkVector4f(0.2f, 0.2f, 0.2f));
    std::vector<CPhysicsEntityInfo> infos(static_cast<size_t>(count));
    std::vector<hkpRigidBody*> bodies;
    for (int i = 0; i < count; ++i)
    {
        hkpRigidBodyCinfo info;
        info.m_shape = shape;
        const btVector3 p = TriggerBenchPosition(i, count, kOutside);
        info.m_position.set(p.x(), p.y(), p.z());
        info.m_collisionFilterInfo = 5; // level dynamic low-res: meets the phantom layer
        infos[size_t(i)].m_owner = host.GetEntity(unsigned(i) + 1);
        infos[size_t(i)].m_partId = int16_t(i % 7);
        hkpRigidBody* body = new hkpRigidBody(info);
        body->setUserData(reinterpret_cast<hkUlong>(&infos[size_t(i)]));
        physics->AddEntity(body);
        bodies.push_back(body);
    }
    shape->removeReference();
    physics->PostTransformTick();

    const auto move = [&](float z)
    {
        for (int i = 0; i < count; ++i)
        {
            const btVector3 p = TriggerBenchPosition(i, count, z);
            bodies[size_t(i)]->setPositionAndRotation(hkVector4f(p.x(), p.y(), p.z()), hkQuaternionf::getIdentity());
        }
        physics->PreTick(kTriggerBenchStep);
        physics->Tick();
        physics->PostTick();
    };
    for (auto _ : state)
    {
        move(0.0f);
        trigger->Update();
        move(kOutside);
    }
    state.SetItemsProcessed(host.m_events);
    benchmark::DoNotOptimize(host.m_checksum);
    if (host.m_events != int64_t(state.iterations()) * count)
        state.SkipWithError("not every visit raised one event");

    delete trigger;
    EndBenchPhysicsWorld(physics, bodies);
}

// What the plain peer's bodies carry and what it keeps per new overlap.
struct SBenchOverlap
{
    int m_agentId;
    unsigned m_entityId;
    int m_partId;
};

// Bullet's ghost object with a pair hook that records each new overlap.
class CBenchGhost final : public btGhostObject
{
public:
    void addOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btBroadphaseProxy* thisProxy) override
    {
        btGhostObject::addOverlappingObjectInternal(otherProxy, thisProxy);
        const auto* other = static_cast<const btCollisionObject*>(otherProxy->m_clientObject);
        if (other->isStaticOrKinematicObject())
            return;
        if (const auto* data = static_cast<const SBenchOverlap*>(other->getUserPointer()))
            m_queued.push_back(*data);
    }
    std::vector<SBenchOverlap> m_queued;
};

void BenchTriggerBulletGhost(benchmark::State& state)
{
    BenchStartKit();
    const int count = int(state.range(0));
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    // Ended pairs go within the step they end in, as the layer sets it up.
    broadphase.m_cupdates = 100;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, 0, 0));

    const float size = TriggerBenchSize(count);
    btBoxShape triggerShape(btVector3(size * 0.5f, size * 0.5f, 1.0f));
    CBenchGhost ghost;
    ghost.setCollisionShape(&triggerShape);
    const float centre = size * 0.5f - 1.0f;
    ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(centre, centre, 0.0f)));
    ghost.setCollisionFlags(ghost.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addCollisionObject(&ghost, btBroadphaseProxy::SensorTrigger,
                             btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger);

    btBoxShape shape(btVector3(0.2f, 0.2f, 0.2f));
    std::vector<SBenchOverlap> data(static_cast<size_t>(count));
    std::vector<btRigidBody*> bodies;
    for (int i = 0; i < count; ++i)
    {
        data[size_t(i)] = {1, unsigned(i) + 1, i % 7};
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &shape, btVector3(1, 1, 1));
        btRigidBody* body = new btRigidBody(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), TriggerBenchPosition(i, count, kOutside)));
        body->setUserPointer(&data[size_t(i)]);
        body->forceActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body);
        bodies.push_back(body);
    }

    int64_t events = 0;
    uint64_t checksum = 0;
    const auto move = [&](float z)
    {
        for (int i = 0; i < count; ++i)
            bodies[size_t(i)]->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), TriggerBenchPosition(i, count, z)));
        world.stepSimulation(kTriggerBenchStep, 1, kTriggerBenchStep);
    };
    for (auto _ : state)
    {
        move(0.0f);
        for (const SBenchOverlap& overlap : ghost.m_queued)
        {
            ++events;
            checksum += overlap.m_entityId;
        }
        ghost.m_queued.clear();
        move(kOutside);
    }
    state.SetItemsProcessed(events);
    benchmark::DoNotOptimize(checksum);
    if (events != int64_t(state.iterations()) * count)
        state.SkipWithError("not every visit raised one event");

    for (btRigidBody* body : bodies)
    {
        world.removeRigidBody(body);
        delete body;
    }
    world.removeCollisionObject(&ghost);
}
} // namespace

BENCHMARK(BenchTriggerPhantomHook)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchTriggerBulletGhost)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
