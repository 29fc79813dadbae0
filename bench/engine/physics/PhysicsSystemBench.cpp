// Body-steps per second of sample crates resting on a floor (items per
// second): each crate a breakable physics system made by CPhysicsSystem::Init
// from the sample crate's kit file and mesh (the writers' files, materials
// from the systems' material list), whose one body collides with its list
// shape of ten keys, five of them enabled, each child with its own filter
// word that the engine's collision filter decides, stepped through the kit
// layer of the engine's physics world; against plain Bullet compound
// bodies of the same five boxes (core and panels) in one plain Bullet
// world, timed in alternating blocks (PeerPair) after a check that both rest
// the crates at the same mean height. The crates' enabled keys are the
// core's and the panels' boxes, the plain compound's shapes (Init leaves the
// panels' triangle meshes on instead). Both step the same crates on a fixed
// box floor after the same lead-in; every crate is woken before each
// step (the engine's world keeps deactivation on, the plain one has it off),
// so every step simulates every crate. The plain peer's bodies carry the
// peer's defaults (unit inertia, the layer's values for the kit's default
// damping, friction and restitution); the crates carry the kit file's.

#include "bench/engine/physics/PhysicsBenchHost.h"
#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/engine/physics/PhysicsSystemBenchFiles.h"
#include "bench/engine/physics/SampleLevelBench.h"
#include "bench/support/PeerPair.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/objects/PhysicsShapeRes.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitShapes.h"
#include "tools/kitwriter/KitWriter.h"
#include "tools/meshwriter/SystemMeshes.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kBenchStep = 1.0f / 60.0f;
// Steps before timing starts: the crates have landed and rest.
constexpr int kBenchLeadIn = 60;
constexpr int kBenchPairs = 60;
constexpr int kBenchRepeats = 5;
constexpr const char* kCratePath = "data\\meshes\\systems\\crate";

// The sample crate's files, written once per process.
const CBenchSystemFiles& BenchCrateFiles()
{
    static CBenchSystemFiles files("crate", "ironvale-systembench");
    return files;
}

// Where crate i stands: rows of ten on the floor, 0.5 m apart, a second
// layer on the first from the 100th on.
btVector3 BenchCratePosition(int i)
{
    const int layer = i / 100, row = (i / 10) % 10, column = i % 10;
    return btVector3(btScalar(column) * 1.5f - 7.0f + 0.1f * btScalar(layer), btScalar(row) * 1.5f - 7.0f,
                     btScalar(layer) * 1.05f);
}

// A fixed floor box of 40 x 40 m with its top at z = 0.
constexpr float kFloorHalf = 20.0f;

// The plain peer: compound bodies of the crate's boxes on the floor.
class CBenchPlainCrates
{
public:
    explicit CBenchPlainCrates(int count)
        : m_floorShape(btVector3(kFloorHalf, kFloorHalf, 0.5f))
        , m_pieces(MeshWriter::MakeSystemPieces("crate"))
        , m_crateShape(true, int(m_pieces.size()))
    {
        m_floorShape.setMargin(hkConvexShapeDefaultRadius);
        // The crate's pieces as boxes placed around the core's centre.
        const float* core = m_pieces[0].centre;
        for (const MeshWriter::SSystemPiece& piece : m_pieces)
        {
            const float* half = piece.halfExtents;
            auto& box = m_boxes.emplace_back(std::make_unique<btBoxShape>(btVector3(half[0], half[1], half[2])));
            box->setMargin(hkConvexShapeDefaultRadius);
            const btVector3 offset(piece.centre[0] - core[0], piece.centre[1] - core[1], piece.centre[2] - core[2]);
            m_crateShape.addChildShape(btTransform(btQuaternion::getIdentity(), offset), box.get());
        }
        m_world = std::make_unique<CBenchBulletWorld>();
        m_world->Add(&m_floorShape, 0.0f, btVector3(0, 0, -0.5f));
        for (int i = 0; i < count; ++i)
            m_world->Add(&m_crateShape, m_pieces[0].mass, BenchCratePosition(i) + btVector3(core[0], core[1], core[2]));
    }
    void Step() { m_world->Step(kBenchStep); }
    // The mean height of the crates' bodies (at their cores' centres, as
    // the systems' bodies stand).
    double MeanHeight() const
    {
        double height = 0;
        const std::vector<btRigidBody*>& bodies = m_world->Bodies();
        for (size_t i = 1; i < bodies.size(); ++i)
            height += bodies[i]->getWorldTransform().getOrigin().z();
        return bodies.size() > 1 ? height / double(bodies.size() - 1) : 0.0;
    }

private:
    btBoxShape m_floorShape;
    std::vector<MeshWriter::SSystemPiece> m_pieces;
    std::vector<std::unique_ptr<btBoxShape>> m_boxes;
    btCompoundShape m_crateShape;
    std::unique_ptr<CBenchBulletWorld> m_world; // after the shapes, so that the bodies go first
};
void BenchSystemCratesVsBullet(benchmark::State& state)
{
    BenchStartKit();
    if (!BenchCrateFiles().IsReady())
    {
        state.SkipWithError("the sample crate cannot be written");
        return;
    }
    const int count = int(state.range(0));
    CBenchPhysicsHost host;
    CPhysicsWorld* physics = BeginBenchPhysicsWorld(host);

    hkpRigidBodyCinfo floorInfo;
    floorInfo.m_shape = new hkpBoxShape(hkVector4f(kFloorHalf, kFloorHalf, 0.5f));
    floorInfo.m_position.set(0.0f, 0.0f, -0.5f);
    floorInfo.m_motionType = hkpMotion::MOTION_FIXED;
    floorInfo.m_collisionFilterInfo = CPhysicsObject::CreateFilterInfo(EPL_LevelStatic);
    hkpRigidBody* floor = new hkpRigidBody(floorInfo);
    floorInfo.m_shape->removeReference();
    physics->AddEntity(floor);

    std::vector<std::unique_ptr<CPhysicsSystem>> crates;
    std::vector<hkpRigidBody*> bodies;
    int enabledKeys = 0, keys = 0;
    for (int i = 0; i < count; ++i)
    {
        auto crate = std::make_unique<CPhysicsSystem>(nullptr);
        TDynArray<uint32_t> roots;
        const btVector3 p = BenchCratePosition(i);
        if (!crate->Init(String(kCratePath), String(kCratePath), Vec3(p.x(), p.y(), p.z()),
                         Quaternion(1.0f, 0.0f, 0.0f, 0.0f), roots, 1.0f, HK_COLLIDABLE_QUALITY_MOVING) ||
            roots.Count() != 1)
        {
            state.SkipWithError("the sample crate does not load as one root");
            break;
        }
        {
            // The simplified boxes of the core and the panels (the first half
            // of the keys) on, the mesh shapes off: the plain compound's boxes.
            const int listKeys = crate->GetObject(roots[0]).m_listShape->getNumChildShapes();
            for (int key = 0; key < listKeys; ++key)
                crate->EnableShapeFromListShape(roots[0], key, key < listKeys / 2);
        }
        crate->AttachToPhysicsWorld(*physics, roots[0]);
        bodies.push_back(crate->GetRigidBody(roots[0]));
        const hkpListShape* list = crate->GetObject(roots[0]).m_listShape;
        keys = list->getNumChildShapes();
        enabledKeys = 0;
        for (int key = 0; key < keys; ++key)
            enabledKeys += list->isChildEnabled(hkpShapeKey(key)) ? 1 : 0;
        crates.push_back(std::move(crate));
    }
    physics->PostTransformTick();

    if (int(crates.size()) == count)
    {
        hkpWorld* world = physics->m_world;
        const auto step = [&]
        {
            for (hkpRigidBody* body : bodies)
                body->activate();
            world->stepDeltaTime(kBenchStep);
        };
        CBenchPlainCrates peer(count);
        for (int i = 0; i < kBenchLeadIn; ++i)
        {
            step();
            peer.Step();
        }
        // Resting crates: 0.5 m on the floor, 1.5 m on another crate.
        double height = 0;
        for (hkpRigidBody* body : bodies)
            height += body->getPosition()(2);
        height /= double(count);
        if (PeerPair::SameResult(state, std::fabs(height - peer.MeanHeight()) <= 0.01,
                                 "mean heights " + std::to_string(height) + " and " +
                                     std::to_string(peer.MeanHeight())))
        {
            PeerPair::Run(
                state, step, [&] { peer.Step(); }, kBenchRepeats);
            state.SetItemsProcessed(int64_t(state.iterations()) * kBenchRepeats * count);
            state.counters["list keys"] = keys;
            state.counters["enabled keys"] = enabledKeys;
            state.counters["mean height"] = height;
        }
    }

    for (const std::unique_ptr<CPhysicsSystem>& crate : crates)
    {
        crate->DetachFromPhysicsWorld(*physics, 0);
        delete crate->GetObject(0).m_object; // the root's object, which an entity would own
    }
    crates.clear();
    GPhysicsShapeRes.Shutdown();
    GHavokRes.Shutdown();
    GGeomRes.Shutdown();
    GMaterialRes.Shutdown();
    EndBenchPhysicsWorld(physics, {floor});
}

} // namespace

BENCHMARK(BenchSystemCratesVsBullet)
    ->Arg(50)
    ->Arg(200)
    ->ArgName("crates")
    ->Iterations(kBenchPairs)
    ->Unit(benchmark::kMicrosecond);
