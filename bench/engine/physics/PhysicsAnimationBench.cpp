// Driven bodies per second (items per second) of the sample animated system
// (a door on a hinge and a swinging platform, two keyframed bodies per
// system): through CPhysicsAnimationData, which ticks each system's
// skeleton, samples its pose and carries every mapped body toward its bone
// by velocities, with the part entities following in the transform manager;
// against plain Bullet kinematic bodies of the same boxes whose transforms
// are set directly from the same two joint angles. Both run one frame per
// iteration at 60 Hz without stepping, in one process.

#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/engine/physics/PhysicsSystemBenchFiles.h"
#include "bench/engine/physics/SampleLevelBench.h"
#include "bench/squirrel/host/BenchScriptHost.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeFactory.h"
#include "engine/movement/MoveAgentStandIn.h"
#include "engine/physics/PhysicsAnimationData.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsSystemController.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "engine/resource/HavokRes.h"
#include "engine/shell/ShellPhysicsWorldHost.h"
#include "platform/havok/KitAnimation.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/memory/SquirrelAllocator.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/support/TestWorld.h"
#include "tools/kitwriter/KitWriter.h"
#include "tools/meshwriter/SystemMeshes.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kBenchStep = 1.0f / 60.0f;
constexpr int kBenchFrames = 300;
constexpr int kAgent = 3;
constexpr const char* kAnimatedPath = "data\\meshes\\systems\\animated";

// The door opens at half a radian a second; the platform swings about x.
float DoorAngle(float time) { return 0.5f * time; }
float PlatformAngle(float time) { return 0.4f * std::sin(2.0f * time); }

// Both as a clip on the skeleton, keyed every 0.05 s over the frames run;
// the skeleton holds the control.
void PlaySwing(CAnimAnimatedSkeleton& skeleton)
{
    const int keys = int(float(kBenchFrames) * kBenchStep / 0.05f) + 1;
    hkaDefaultAnimationControl* control = AnimationTest::PlayTurns(
        *skeleton.GetHavokAnimatedSkeleton(),
        {{1, hkVector4f(0, 0, 1), DoorAngle}, {3, hkVector4f(1, 0, 0), PlatformAngle}}, float(keys - 1) * 0.05f, keys);
    control->removeReference();
}

// Where system i stands: rows of ten, 6 m apart.
Vec3 BenchSystemPosition(int i) { return Vec3(float(i % 10) * 6.0f - 30.0f, float(i / 10) * 6.0f - 30.0f, 0.0f); }

// The animated sample's files, written once per process.
const CBenchSystemFiles& BenchAnimatedFiles()
{
    static CBenchSystemFiles files("animated", "ironvale-animationbench");
    return files;
}

void BenchAnimationData(benchmark::State& state)
{
    BenchStartKit();
    if (!BenchAnimatedFiles().IsReady())
    {
        state.SkipWithError("the animated sample cannot be written");
        return;
    }
    BenchOpenScriptHost();
    const int count = int(state.range(0));
    CTestWorld world;
    GPhysicsWorldHost.Install(ShellPhysicsWorldHost());
    world->m_physicsWorld.Init();
    CMoveAgent agent(kAgent, 0);
    world->AttachAgent(&agent);
    {
        CScriptObject definition = CScriptObject::CreateTable();
        definition.Set("Class", 48);
        std::vector<std::unique_ptr<CPhysicsSystemController>> controllers;
        int driven = 0;
        for (int i = 0; i < count; ++i)
        {
            auto controller = std::make_unique<CPhysicsSystemController>(kAgent);
            const Vec3 where = BenchSystemPosition(i);
            controller->InitializePhysicSystem(kAnimatedPath, kAnimatedPath, where, Quaternion::Identity(),
                                               EPL_LevelDynamic, EPL_LevelDynamicLowRes, 1.0f, 2, 0, "", false, true);
            controller->OnAttach(world.Get());
            if (!controller->CreateSkeleton(definition, kAnimatedPath, where, Quaternion::Identity(), false, false))
                break;
            PlaySwing(*controller->GetSkeleton());
            controller->EnableAnimation(true);
            for (uint16_t bone : controller->GetAnimationData()->GetMapping())
                driven += bone != CPhysicsAnimationData::NO_BONE ? 1 : 0;
            controllers.push_back(std::move(controller));
        }
        world->m_physicsWorld.PostTransformTick();
        if (int(controllers.size()) != count || driven != 2 * count)
            state.SkipWithError("the animated sample does not drive two bodies per system");
        else
        {
            // A frame with one step's time, as the world's pre-physics tick
            // sees it.
            world->m_physicsWorld.m_simulatedTime = kBenchStep;
            world->m_physicsWorld.m_invSimulatedTime = 1.0f / kBenchStep;
            for (auto _ : state)
                for (const auto& controller : controllers)
                    controller->UpdateAnimation();
            state.SetItemsProcessed(int64_t(state.iterations()) * driven);
        }
        for (const auto& controller : controllers)
            controller->OnDetach(world.Get());
    }
    world->DetachAgent(&agent);
    world->DeletePendingEntities();
    CBlendTreeFactory::Shutdown();
    GHavokRes.Shutdown();
    world->m_physicsWorld.Shutdown();
    GPhysicsWorldHost.Reset();
}

void BenchBulletKinematic(benchmark::State& state)
{
    BenchStartKit();
    const int count = int(state.range(0));
    const std::vector<MeshWriter::SSystemPiece> pieces = MeshWriter::MakeSystemPieces("animated");
    const MeshWriter::SSystemPiece& door = pieces[1];
    const MeshWriter::SSystemPiece& platform = pieces[2];
    btBoxShape doorShape(btVector3(door.halfExtents[0], door.halfExtents[1], door.halfExtents[2]));
    btBoxShape platformShape(btVector3(platform.halfExtents[0], platform.halfExtents[1], platform.halfExtents[2]));
    CBenchBulletWorld world;
    for (int i = 0; i < count; ++i)
        for (btBoxShape* shape : {&doorShape, &platformShape})
        {
            world.Add(shape, 0.0f, btVector3(0, 0, 0));
            btRigidBody* body = world.Bodies().back();
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->forceActivationState(DISABLE_DEACTIVATION);
        }
    // The joints of the sample's skeleton: the hinge at the post's edge with
    // the leaf's centre 0.45 m out, the pivot 3 m up with the platform 2 m
    // below it.
    const btVector3 hinge(0.15f, 0, 1.05f), leaf(0.45f, 0, 0), pivot(3.0f, 0, 3.0f), hang(0, 0, -2.0f);
    float time = 0.0f;
    for (auto _ : state)
    {
        time += kBenchStep;
        const btQuaternion turn(btVector3(0, 0, 1), DoorAngle(time));
        const btQuaternion swing(btVector3(1, 0, 0), PlatformAngle(time));
        for (int i = 0; i < count; ++i)
        {
            const Vec3 where = BenchSystemPosition(i);
            const btVector3 root(where.x, where.y, where.z);
            const btTransform doorPose(turn, root + hinge + quatRotate(turn, leaf));
            const btTransform platformPose(swing, root + pivot + quatRotate(swing, hang));
            btRigidBody* doorBody = world.Bodies()[size_t(2 * i)];
            btRigidBody* platformBody = world.Bodies()[size_t(2 * i + 1)];
            doorBody->setWorldTransform(doorPose);
            doorBody->setInterpolationWorldTransform(doorPose);
            platformBody->setWorldTransform(platformPose);
            platformBody->setInterpolationWorldTransform(platformPose);
        }
        benchmark::DoNotOptimize(world.Bodies().back()->getWorldTransform());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * count);
}
} // namespace

BENCHMARK(BenchAnimationData)
    ->Arg(50)
    ->Arg(200)
    ->ArgName("systems")
    ->Iterations(kBenchFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchBulletKinematic)
    ->Arg(50)
    ->Arg(200)
    ->ArgName("systems")
    ->Iterations(kBenchFrames)
    ->Unit(benchmark::kMicrosecond);
