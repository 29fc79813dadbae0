// Flyer ticks per second: 200 flyers idling in a chain of ten overlapping
// flyer zones high above nothing, each frame their pre-physics ticks (zone
// handling, the idle algorithm's wishes with its zone line tests, movement
// and rotation control, the velocity to the physics character, the location
// check), the physics world's step and their post-physics ticks; timed in
// alternating blocks (PeerPair) against plain Bullet capsule bodies of the
// flyer character's default size, never rotating and never asleep, without
// gravity, given the velocities the flyers handed on before every step.
// Both must move alike: over the lead-in every flyer moves as its body does.
// Counters: ticks per second of each side (a tick moves all of them) and
// their ratio.

#include "bench/engine/physics/PhysicsBenchHost.h"
#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/support/PeerPair.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/PhysicsCharacter.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/movement/FlyerZones.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kFlyerStep = 1.0f / 60.0f;
constexpr int kFlyerLeadIn = 60;
constexpr int kFlyerSettle = 10; // frames before the moves are compared
constexpr int kFlyerPairs = 50;
constexpr int kFlyerRepeats = 5;
constexpr int kFlyerZones = 10;
constexpr float kZoneLength = 20.0f, kZoneOverlap = 2.0f, kZoneWidth = 20.0f, kZoneFloor = 100.0f, kZoneHeight = 10.0f;
// The flyer character's default capsule: radius 0.5 from the feet 2 up.
constexpr float kFlyerRadius = 0.5f, kFlyerHeight = 2.0f, kFlyerMass = 1.0f;

// Spread over the chain 4 m apart, in the middle of the zones' height.
Vec3 FlyerStart(int index, int count)
{
    const int perZone = (count + kFlyerZones - 1) / kFlyerZones;
    const int zone = index / perZone, place = index % perZone;
    const float x0 = float(zone) * (kZoneLength - kZoneOverlap);
    return Vec3(x0 + 3.0f + 4.0f * float(place % 4), -8.0f + 4.0f * float(place / 4),
                kZoneFloor + 0.5f * kZoneHeight - 0.5f * kFlyerHeight);
}

// The zones, the flyers on agents of their own and their characters.
class CBenchFlyers
{
public:
    CBenchFlyers(CBenchPhysicsHost& host, CFlyerClockHost& clock, CPhysicsWorld& physics, int count)
        : m_host(host)
        , m_clock(clock)
        , m_physics(physics)
    {
        for (int z = 0; z < kFlyerZones; ++z)
        {
            const float x0 = float(z) * (kZoneLength - kZoneOverlap), y = 0.5f * kZoneWidth;
            MakeFlyerZone(m_zones, x0, -y, x0 + kZoneLength, y, "bench", true, kZoneFloor, kZoneHeight);
        }
        GFlyerZonesManager.StartLevel();
        for (int i = 0; i < count; ++i)
        {
            auto& agent = m_agents.emplace_back(std::make_unique<CMoveAgent>(1000 + i, CMovementBehavior::FLYER));
            const Vec3 start = FlyerStart(i, count);
            agent->m_position = start;
            auto* flyer = static_cast<CFlyerMovementBehavior*>(agent->GetBehavior());
            flyer->SetZoneId("bench");
            flyer->SetPhysicsCharacter(flyer->SpawnPhysicsCharacter());
            flyer->GetPhysicsCharacter()->SetWorldPosition(start);
            flyer->GetPhysicsCharacter()->AttachToPhysicsWorld(&physics);
            flyer->AssignTask_Idle(1.0f, start.z);
            m_flyers.push_back(flyer);
        }
    }
    ~CBenchFlyers()
    {
        for (CFlyerMovementBehavior* flyer : m_flyers)
            flyer->GetPhysicsCharacter()->DetachFromPhysicsWorld(&m_physics);
        m_flyers.clear();
        m_agents.clear();
        DestroyFlyerZones(m_zones);
    }
    CBenchFlyers(const CBenchFlyers&) = delete;
    CBenchFlyers& operator=(const CBenchFlyers&) = delete;

    void Frame()
    {
        m_clock.m_gameTime += kFlyerStep;
        m_clock.m_gameDelta = kFlyerStep;
        m_host.m_time = m_clock.m_gameTime;
        m_host.m_delta = kFlyerStep;
        m_physics.PostTransformTick();
        m_physics.PreTick(kFlyerStep);
        for (CFlyerMovementBehavior* flyer : m_flyers)
            flyer->PrePhysicsTick();
        m_physics.Tick();
        m_physics.PostTick();
        for (CFlyerMovementBehavior* flyer : m_flyers)
            flyer->PostPhysicsTick();
    }
    Vec3 Position(size_t i) const { return m_flyers[i]->GetPosition(); }
    Vec3 Velocity(size_t i) const { return m_flyers[i]->GetPhysicsVelocity(); }
    size_t Count() const { return m_flyers.size(); }

private:
    CBenchPhysicsHost& m_host;
    CFlyerClockHost& m_clock;
    CPhysicsWorld& m_physics;
    std::vector<unsigned> m_zones;
    std::vector<std::unique_ptr<CMoveAgent>> m_agents;
    std::vector<CFlyerMovementBehavior*> m_flyers;
};

// Plain Bullet capsules, each given its flyer's last velocity every step.
class CBenchPlainFlyerBodies
{
public:
    CBenchPlainFlyerBodies(const CBenchFlyers& flyers)
        : m_flyers(flyers)
        , m_dispatcher(&m_configuration)
        , m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration)
        , m_shape(kFlyerRadius, kFlyerHeight - 2.0f * kFlyerRadius)
    {
        m_world.setGravity(btVector3(0, 0, 0));
        for (size_t i = 0; i < flyers.Count(); ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(10.0f * kFlyerMass, nullptr, &m_shape, btVector3(1, 1, 1));
            info.m_friction = 0.0f;
            auto& body = m_bodies.emplace_back(std::make_unique<btRigidBody>(info));
            const Vec3 start = flyers.Position(i);
            body->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(start.x, start.y, start.z + 0.5f * kFlyerHeight)));
            body->setAngularFactor(0.0f);
            body->forceActivationState(DISABLE_DEACTIVATION);
            m_world.addRigidBody(body.get());
        }
    }
    ~CBenchPlainFlyerBodies()
    {
        for (const auto& body : m_bodies)
            m_world.removeRigidBody(body.get());
    }
    CBenchPlainFlyerBodies(const CBenchPlainFlyerBodies&) = delete;
    CBenchPlainFlyerBodies& operator=(const CBenchPlainFlyerBodies&) = delete;

    void Frame()
    {
        for (size_t i = 0; i < m_bodies.size(); ++i)
        {
            const Vec3 v = m_flyers.Velocity(i);
            m_bodies[i]->setLinearVelocity(btVector3(v.x, v.y, v.z));
        }
        m_world.stepSimulation(kFlyerStep, 1, kFlyerStep);
    }
    Vec3 Position(size_t i) const
    {
        const btVector3& p = m_bodies[i]->getWorldTransform().getOrigin();
        return Vec3(p.x(), p.y(), p.z() - 0.5f * kFlyerHeight);
    }

private:
    const CBenchFlyers& m_flyers;
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world;
    btCapsuleShapeZ m_shape;
    std::vector<std::unique_ptr<btRigidBody>> m_bodies;
};

bool SameMoves(const CBenchFlyers& flyers, const std::vector<Vec3>& flyersFrom, const CBenchPlainFlyerBodies& bodies,
               const std::vector<Vec3>& bodiesFrom, std::string& where)
{
    for (size_t i = 0; i < flyers.Count(); ++i)
    {
        const Vec3 a = flyers.Position(i) - flyersFrom[i];
        const Vec3 b = bodies.Position(i) - bodiesFrom[i];
        if (!(std::fabs(a.x - b.x) <= 0.02f && std::fabs(a.y - b.y) <= 0.02f && std::fabs(a.z - b.z) <= 0.02f))
        {
            where = "flyer " + std::to_string(i) + " moved (" + std::to_string(a.x) + ", " + std::to_string(a.y) +
                    ", " + std::to_string(a.z) + ") and its body (" + std::to_string(b.x) + ", " + std::to_string(b.y) +
                    ", " + std::to_string(b.z) + ")";
            return false;
        }
    }
    return true;
}

void BenchIdlingFlyersVsPlainBodies(benchmark::State& state)
{
    BenchStartKit();
    const int count = int(state.range(0));
    CBenchPhysicsHost host;
    CFlyerClockHost clock;
    clock.m_gameDelta = 0.0f;
    GWorldHost.Install(clock);
    CPhysicsWorld* physics = BeginBenchPhysicsWorld(host);
    {
        CBenchFlyers flyers(host, clock, *physics, count);
        CBenchPlainFlyerBodies bodies(flyers);
        std::vector<Vec3> flyersFrom, bodiesFrom;
        for (int i = 0; i < kFlyerLeadIn; ++i)
        {
            if (i == kFlyerSettle)
                for (size_t f = 0; f < flyers.Count(); ++f)
                {
                    flyersFrom.push_back(flyers.Position(f));
                    bodiesFrom.push_back(bodies.Position(f));
                }
            flyers.Frame();
            bodies.Frame();
        }
        std::string where;
        if (PeerPair::SameResult(state, SameMoves(flyers, flyersFrom, bodies, bodiesFrom, where), where))
        {
            PeerPair::Run(
                state, [&] { flyers.Frame(); }, [&] { bodies.Frame(); }, kFlyerRepeats);
            state.SetItemsProcessed(int64_t(state.iterations()) * kFlyerRepeats * count);
            const double subjectUs = state.counters["subject_us"], peerUs = state.counters["peer_us"];
            state.counters["subject_ticks_per_s"] = subjectUs > 0.0 ? 1e6 / subjectUs : 0.0;
            state.counters["peer_ticks_per_s"] = peerUs > 0.0 ? 1e6 / peerUs : 0.0;
        }
    }
    EndBenchPhysicsWorld(physics, {});
    GWorldHost.Reset();
}
} // namespace

BENCHMARK(BenchIdlingFlyersVsPlainBodies)->Arg(200)->Iterations(kFlyerPairs)->Unit(benchmark::kMicrosecond);
