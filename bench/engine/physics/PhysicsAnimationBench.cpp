// Driven bodies per second (items per second) of the sample animated system
// (a door on a hinge and a swinging platform, two keyframed bodies per
// system): through CPhysicsAnimationData, which ticks each system's
// skeleton, samples its pose and carries every mapped body toward its bone
// by velocities, with the part entities following in the transform manager;
// against plain Bullet kinematic bodies of the same boxes whose transforms
// are set directly from the same two joint angles. Both run one frame per
// call at 60 Hz without stepping, timed in alternating blocks (PeerPair)
// after a check that both drive the same bodies.

#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/engine/physics/PhysicsSystemBenchFiles.h"
#include "bench/engine/physics/SampleLevelBench.h"
#include "bench/squirrel/host/BenchScriptHost.h"
#include "bench/support/PeerPair.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeFactory.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/systems/PhysicsAnimationData.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "engine/resource/HavokRes.h"
#include "engine/shell/run/ShellPhysicsWorldHost.h"
#include "platform/havok/KitAnimation.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/memory/SquirrelAllocator.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/engine/physics/AnimatedSystemTree.h"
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

// The plain peer: kinematic boxes of the door and the platform whose
// transforms are set directly from the same turns, one frame per call.
class CBenchPlainKinematic
{
public:
    explicit CBenchPlainKinematic(int count)
        : m_count(count)
        , m_pieces(MeshWriter::MakeSystemPieces("animated"))
        , m_doorShape(btVector3(m_pieces[1].halfExtents[0], m_pieces[1].halfExtents[1], m_pieces[1].halfExtents[2]))
        , m_platformShape(btVector3(m_pieces[2].halfExtents[0], m_pieces[2].halfExtents[1], m_pieces[2].halfExtents[2]))
        , m_world(std::make_unique<CBenchBulletWorld>())
    {
        for (int i = 0; i < count; ++i)
            for (btBoxShape* shape : {&m_doorShape, &m_platformShape})
            {
                m_world->Add(shape, 0.0f, btVector3(0, 0, 0));
                btRigidBody* body = m_world->Bodies().back();
                body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
                body->forceActivationState(DISABLE_DEACTIVATION);
            }
    }
    void Frame()
    {
        // The joints of the sample's skeleton: the hinge at the post's edge
        // with the leaf's centre 0.45 m out, the pivot 3 m up with the
        // platform 2 m below it.
        const btVector3 hinge(0.15f, 0, 1.05f), leaf(0.45f, 0, 0), pivot(3.0f, 0, 3.0f), hang(0, 0, -2.0f);
        m_time += kBenchStep;
        const btQuaternion turn(btVector3(0, 0, 1), DoorAngle(m_time));
        const btQuaternion swing(btVector3(1, 0, 0), PlatformAngle(m_time));
        for (int i = 0; i < m_count; ++i)
        {
            const Vec3 where = BenchSystemPosition(i);
            const btVector3 root(where.x, where.y, where.z);
            const btTransform doorPose(turn, root + hinge + quatRotate(turn, leaf));
            const btTransform platformPose(swing, root + pivot + quatRotate(swing, hang));
            btRigidBody* doorBody = m_world->Bodies()[size_t(2 * i)];
            btRigidBody* platformBody = m_world->Bodies()[size_t(2 * i + 1)];
            doorBody->setWorldTransform(doorPose);
            doorBody->setInterpolationWorldTransform(doorPose);
            platformBody->setWorldTransform(platformPose);
            platformBody->setInterpolationWorldTransform(platformPose);
        }
        benchmark::DoNotOptimize(m_world->Bodies().back()->getWorldTransform());
    }
    int Driven() const { return int(m_world->Bodies().size()); }

private:
    int m_count;
    std::vector<MeshWriter::SSystemPiece> m_pieces;
    btBoxShape m_doorShape;
    btBoxShape m_platformShape;
    std::unique_ptr<CBenchBulletWorld> m_world; // after the shapes, so that the bodies go first
    float m_time = 0.0f;
};

void BenchAnimationDataVsKinematic(benchmark::State& state)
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
        const CScriptObject definition = AnimatedSystemTree();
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
            CBenchPlainKinematic plain(count);
            // Both drive two bodies per system.
            if (PeerPair::SameResult(state, plain.Driven() == driven,
                                     "driven bodies " + std::to_string(driven) + " and " +
                                         std::to_string(plain.Driven())))
            {
                PeerPair::Run(
                    state,
                    [&]
                    {
                        for (const auto& controller : controllers)
                            controller->UpdateAnimation();
                    },
                    [&] { plain.Frame(); });
                state.SetItemsProcessed(int64_t(state.iterations()) * driven);
            }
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

} // namespace

BENCHMARK(BenchAnimationDataVsKinematic)
    ->Arg(50)
    ->Arg(200)
    ->ArgName("systems")
    ->Iterations(kBenchFrames)
    ->Unit(benchmark::kMicrosecond);
