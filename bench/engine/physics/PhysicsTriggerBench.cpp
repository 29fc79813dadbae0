// Trigger overlaps delivered per second: a grid of boxes moved into a box
// trigger and out again, one step each way, with every new overlap turned
// into an event and delivered after the step. Through the engine: a
// CPhysicsTrigger in the physics world, its overlaps found by the layer's
// phantom hook, queued under the queue's lock and sent by Update to a host
// that counts them. The plain peer: a Bullet ghost object whose pair hook
// appends the same record (agent, entity, part from the body's user
// pointer) to a vector that is walked after the step. The two are timed in
// alternating blocks (PeerPair) after a check that a visit raises one event
// per box in both. Gravity is off and the boxes stand apart, so the steps do
// no contact work in either.

#include "bench/engine/physics/PhysicsBenchHost.h"
#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/support/PeerPair.h"
#include "engine/physics/PhysicsTrigger.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitShapes.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <cmath>
#include <string>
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

// The engine's side: a trigger in the physics world over the boxes.
class CBenchEngineTrigger
{
public:
    explicit CBenchEngineTrigger(int count)
        : m_count(count)
    {
        BenchStartKit();
        m_physics = BeginBenchPhysicsWorld(m_host);
        m_physics->SetGravity(0.0f);

        const float size = TriggerBenchSize(count);
        const float centre = size * 0.5f - 1.0f;
        m_trigger =
            new CPhysicsTrigger(1, 1, Vec3(centre, centre, 0.0f), Quaternion::Identity(), Vec3(size, size, 2.0f));

        hkpBoxShape* shape = new hkpBoxShape(hkVector4f(0.2f, 0.2f, 0.2f));
        m_infos.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            hkpRigidBodyCinfo info;
            info.m_shape = shape;
            const btVector3 p = TriggerBenchPosition(i, count, kOutside);
            info.m_position.set(p.x(), p.y(), p.z());
            info.m_collisionFilterInfo = 5; // level dynamic low-res: meets the phantom layer
            m_infos[size_t(i)].m_owner = m_host.GetEntity(unsigned(i) + 1);
            m_infos[size_t(i)].m_partId = int16_t(i % 7);
            hkpRigidBody* body = new hkpRigidBody(info);
            body->setUserData(reinterpret_cast<hkUlong>(&m_infos[size_t(i)]));
            m_physics->AddEntity(body);
            m_bodies.push_back(body);
        }
        shape->removeReference();
        m_physics->PostTransformTick();
    }
    ~CBenchEngineTrigger()
    {
        delete m_trigger;
        EndBenchPhysicsWorld(m_physics, m_bodies);
    }
    CBenchEngineTrigger(const CBenchEngineTrigger&) = delete;
    CBenchEngineTrigger& operator=(const CBenchEngineTrigger&) = delete;

    // One visit: in, the events sent, out.
    void Visit()
    {
        Move(0.0f);
        m_trigger->Update();
        Move(kOutside);
    }
    int64_t Events() const { return m_host.m_events; }
    uint64_t Checksum() const { return m_host.m_checksum; }

private:
    void Move(float z)
    {
        for (int i = 0; i < m_count; ++i)
        {
            const btVector3 p = TriggerBenchPosition(i, m_count, z);
            m_bodies[size_t(i)]->setPositionAndRotation(hkVector4f(p.x(), p.y(), p.z()), hkQuaternionf::getIdentity());
        }
        m_physics->PreTick(kTriggerBenchStep);
        m_physics->Tick();
        m_physics->PostTick();
    }

    int m_count;
    CBenchPhysicsHost m_host;
    CPhysicsWorld* m_physics = nullptr;
    CPhysicsTrigger* m_trigger = nullptr;
    std::vector<CPhysicsEntityInfo> m_infos;
    std::vector<hkpRigidBody*> m_bodies;
};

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

// The plain peer: a ghost object over the same boxes.
class CBenchPlainTrigger
{
public:
    explicit CBenchPlainTrigger(int count)
        : m_count(count)
        , m_dispatcher(&m_configuration)
        , m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration)
        , m_triggerShape(btVector3(TriggerBenchSize(count) * 0.5f, TriggerBenchSize(count) * 0.5f, 1.0f))
        , m_shape(btVector3(0.2f, 0.2f, 0.2f))
    {
        m_broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&m_ghostPairs);
        // Ended pairs go within the step they end in, as the layer sets it up.
        m_broadphase.m_cupdates = 100;
        m_world.setGravity(btVector3(0, 0, 0));

        const float centre = TriggerBenchSize(count) * 0.5f - 1.0f;
        m_ghost.setCollisionShape(&m_triggerShape);
        m_ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(centre, centre, 0.0f)));
        m_ghost.setCollisionFlags(m_ghost.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        m_world.addCollisionObject(&m_ghost, btBroadphaseProxy::SensorTrigger,
                                   btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger);

        m_data.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            m_data[size_t(i)] = {1, unsigned(i) + 1, i % 7};
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &m_shape, btVector3(1, 1, 1));
            btRigidBody* body = new btRigidBody(info);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), TriggerBenchPosition(i, count, kOutside)));
            body->setUserPointer(&m_data[size_t(i)]);
            body->forceActivationState(DISABLE_DEACTIVATION);
            m_world.addRigidBody(body);
            m_bodies.push_back(body);
        }
    }
    ~CBenchPlainTrigger()
    {
        for (btRigidBody* body : m_bodies)
        {
            m_world.removeRigidBody(body);
            delete body;
        }
        m_world.removeCollisionObject(&m_ghost);
    }
    CBenchPlainTrigger(const CBenchPlainTrigger&) = delete;
    CBenchPlainTrigger& operator=(const CBenchPlainTrigger&) = delete;

    void Visit()
    {
        Move(0.0f);
        for (const SBenchOverlap& overlap : m_ghost.m_queued)
        {
            ++m_events;
            m_checksum += overlap.m_entityId;
        }
        m_ghost.m_queued.clear();
        Move(kOutside);
    }
    int64_t Events() const { return m_events; }
    uint64_t Checksum() const { return m_checksum; }

private:
    void Move(float z)
    {
        for (int i = 0; i < m_count; ++i)
            m_bodies[size_t(i)]->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), TriggerBenchPosition(i, m_count, z)));
        m_world.stepSimulation(kTriggerBenchStep, 1, kTriggerBenchStep);
    }

    int m_count;
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    btGhostPairCallback m_ghostPairs;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world;
    btBoxShape m_triggerShape;
    CBenchGhost m_ghost;
    btBoxShape m_shape;
    std::vector<SBenchOverlap> m_data;
    std::vector<btRigidBody*> m_bodies;
    int64_t m_events = 0;
    uint64_t m_checksum = 0;
};

void BenchTriggerPhantomHookVsGhost(benchmark::State& state)
{
    const int count = int(state.range(0));
    CBenchEngineTrigger engine(count);
    CBenchPlainTrigger plain(count);
    engine.Visit();
    plain.Visit();
    // One event per box and visit on both sides.
    if (!PeerPair::SameResult(state, engine.Events() == count && plain.Events() == count,
                              "events " + std::to_string(engine.Events()) + " and " + std::to_string(plain.Events()) +
                                  " of " + std::to_string(count)))
        return;
    PeerPair::Run(
        state, [&] { engine.Visit(); }, [&] { plain.Visit(); });
    state.SetItemsProcessed(engine.Events() - count);
    benchmark::DoNotOptimize(engine.Checksum());
    benchmark::DoNotOptimize(plain.Checksum());
    if (engine.Events() != plain.Events())
        state.SkipWithError("not every visit raised one event on both sides");
}
} // namespace

BENCHMARK(BenchTriggerPhantomHookVsGhost)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
