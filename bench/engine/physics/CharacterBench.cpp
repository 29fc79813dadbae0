// NPC ticks per second on the sample level (items per second): many NPC
// physics characters, one capsule each, walking the open floor in circles,
// stepped frame by frame through the physics world (each one's pre-physics
// tick with its support check and traces, the step, its post-physics tick),
// against plain Bullet capsules of the same size and weight on the same
// triangles, never rotating and never asleep, given the same horizontal
// velocities before every step. Their ratio is what the character costs
// over a bare body. The share of either still standing on the floor at the
// end shows that both walked the level rather than fell through it.

#include "bench/engine/physics/PhysicsBenchHost.h"
#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/engine/physics/SampleLevelBench.h"
#include "engine/physics/NPCPhysicsCharacter.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float kBenchStep = 1.0f / 60.0f;
constexpr int kBenchLeadIn = 30;
constexpr float kRadius = 0.4f, kHeight = 1.8f, kMass = 70.0f;
constexpr float kSpeed = 1.5f;
constexpr float kTurnRate = 1.0f; // radians per second
constexpr int kMostCharacters = 36;

// The characters stand on a six by six grid 1.05 m apart in the open middle
// of the floor, clear of the conveyor, the ramp, the steps and the blocker.
Vec3 StartOf(int index) { return Vec3(-0.5f + 1.05f * float(index % 6), -3.5f + 1.05f * float(index / 6), 0.02f); }

// Each one circles, its heading turning with time from a phase of its own.
Vec3 WantedOf(int index, float time)
{
    const float heading = 0.7f * float(index) + kTurnRate * time;
    return Vec3(kSpeed * std::cos(heading), kSpeed * std::sin(heading), 0.0f);
}

void BenchNPCCharactersOnSampleLevel(benchmark::State& state)
{
    BenchStartKit();
    const CBenchSampleLevel& level = BenchSampleLevel();
    if (!level.IsReady())
    {
        state.SkipWithError("the sample level cannot be written");
        return;
    }
    const int count = std::min(int(state.range(0)), kMostCharacters);
    CBenchPhysicsHost host;
    CPhysicsWorld* physics = BeginBenchPhysicsWorld(host);
    {
        const CBenchEngineSampleLevel sections(level, *physics);
        std::vector<std::unique_ptr<CNPCPhysicsCharacter>> npcs;
        TDynArray<CCharacterCollisionShapes> shapes;
        // One capsule from the feet to the head.
        shapes.PushBack(CCharacterCollisionShapes{0, EPL_Character, kRadius, kHeight, 0.0f, 0});
        for (int i = 0; i < count; ++i)
        {
            auto& npc = npcs.emplace_back(std::make_unique<CNPCPhysicsCharacter>(nullptr, kRadius, kHeight, kMass));
            npc->CreateCharacterController(shapes, 1000.0f, 0.0f);
            npc->SetWorldPosition(StartOf(i));
            npc->AttachToPhysicsWorld(physics);
        }
        const auto frame = [&]
        {
            host.m_time += kBenchStep;
            host.m_delta = kBenchStep;
            physics->PostTransformTick();
            physics->PreTick(kBenchStep);
            for (int i = 0; i < count; ++i)
                npcs[size_t(i)]->PrePhysicsTick(WantedOf(i, host.m_time));
            physics->Tick();
            physics->PostTick();
            for (const auto& npc : npcs)
                npc->PostPhysicsTick();
        };
        if (!sections.IsReady())
            state.SkipWithError("a section has no physics shape");
        else
        {
            for (int i = 0; i < kBenchLeadIn; ++i)
                frame();
            for (auto _ : state)
                frame();
            state.SetItemsProcessed(int64_t(state.iterations()) * count);
            int standing = 0;
            for (const auto& npc : npcs)
                standing += std::fabs(npc->GetWorldPosition().z) < 0.1f ? 1 : 0;
            state.counters["standing share"] = double(standing) / double(count);
        }
        for (const auto& npc : npcs)
            npc->DetachFromPhysicsWorld(physics);
    }
    EndBenchPhysicsWorld(physics, {});
}

void BenchBulletCapsulesOnSampleLevel(benchmark::State& state)
{
    BenchStartKit();
    const CBenchSampleLevel& level = BenchSampleLevel();
    const int count = std::min(int(state.range(0)), kMostCharacters);
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, 0, -9.81f));
    world.getSolverInfo().m_numIterations = 4;
    {
        const CBenchBulletSampleLevel sections(level, world);
        // The capsule spans the feet to the head: its centre half the height up.
        btCapsuleShapeZ shape(kRadius, kHeight - 2.0f * kRadius);
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        for (int i = 0; i < count; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(10.0f * kMass, nullptr, &shape, btVector3(1, 1, 1));
            info.m_friction = 0.0f;
            info.m_restitution = 0.0f;
            auto& body = bodies.emplace_back(std::make_unique<btRigidBody>(info));
            const Vec3 start = StartOf(i);
            body->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(start.x, start.y, start.z + 0.5f * kHeight)));
            body->setAngularFactor(0.0f);
            body->forceActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get());
        }
        float time = 0.0f;
        const auto frame = [&]
        {
            time += kBenchStep;
            for (int i = 0; i < count; ++i)
            {
                btRigidBody& body = *bodies[size_t(i)];
                const Vec3 wanted = WantedOf(i, time);
                body.setLinearVelocity(btVector3(wanted.x, wanted.y, body.getLinearVelocity().z()));
            }
            world.stepSimulation(kBenchStep, 1, kBenchStep);
        };
        for (int i = 0; i < kBenchLeadIn; ++i)
            frame();
        for (auto _ : state)
            frame();
        state.SetItemsProcessed(int64_t(state.iterations()) * count);
        int standing = 0;
        for (const auto& body : bodies)
            standing += std::fabs(body->getWorldTransform().getOrigin().z() - 0.5f * kHeight) < 0.1f ? 1 : 0;
        state.counters["standing share"] = double(standing) / double(count);
        for (const auto& body : bodies)
            world.removeRigidBody(body.get());
    }
}
} // namespace

BENCHMARK(BenchNPCCharactersOnSampleLevel)->Arg(9)->Arg(36)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchBulletCapsulesOnSampleLevel)->Arg(9)->Arg(36)->Unit(benchmark::kMicrosecond);
