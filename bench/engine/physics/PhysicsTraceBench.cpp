// Closest-hit traces per second on the large level mesh: through the
// engine's CPhysicsWorld::Trace (the kit layer's ray walk over a tree over a
// list of the mesh's tree, as level shapes are built, then the hit's owner
// and its triangle, sub-part and chunk read from the keys) against plain
// Bullet's rayTest with a closest-hit callback over its indexed mesh under
// its quantized tree, on the same triangles. The rays are the same seeded
// set of steep downward segments in both.

#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/engine/physics/PhysicsBenchMesh.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr int kTraceRays = 1024;
constexpr hkUint32 kLevelStaticWord = 3;

struct SBenchRay
{
    float m_from[3];
    float m_to[3];
};

// Rays from 10 units above the mesh to 10 below it, leaning up to 2 units,
// over the whole mesh; a fixed seed.
const std::vector<SBenchRay>& BenchRays()
{
    static const std::vector<SBenchRay> rays = []
    {
        std::vector<SBenchRay> made;
        uint32_t seed = 12345u;
        const auto next = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        const float side = float(kChunksPerSide * kQuadsPerChunk) * kQuadSize;
        for (int i = 0; i < kTraceRays; ++i)
        {
            const float x = 2.0f + next() * (side - 4.0f);
            const float y = 2.0f + next() * (side - 4.0f);
            made.push_back({{x, y, 10.0f}, {x + 4.0f * next() - 2.0f, y + 4.0f * next() - 2.0f, -10.0f}});
        }
        return made;
    }();
    return rays;
}

void BenchEngineTrace(benchmark::State& state)
{
    BenchStartKit();
    CPhysicsWorld world;
    world.Init();
    const hkpShape* meshTree = BenchKitMeshTree(BenchMesh());
    hkpListShape* list = new hkpListShape(&meshTree, 1);
    meshTree->removeReference();
    hkpMoppCode* code = hkpMoppUtility::buildCode(list->getContainer(), hkpMoppCompilerInput());
    hkpMoppBvTreeShape* root = new hkpMoppBvTreeShape(list, code);
    code->removeReference();
    list->removeReference();

    int owner = 0;
    CPhysicsEntityInfo info;
    info.m_owner = reinterpret_cast<CEntity*>(&owner);
    info.m_ownerKind = CPhysicsEntityInfo::OWNER_STATIC_MESH;
    hkpRigidBodyCinfo cinfo;
    cinfo.m_shape = root;
    cinfo.m_motionType = hkpMotion::MOTION_FIXED;
    cinfo.m_collisionFilterInfo = kLevelStaticWord;
    hkpRigidBody* level = new hkpRigidBody(cinfo);
    level->setUserData(reinterpret_cast<hkUlong>(&info));
    world.m_world->addEntity(level);
    level->removeReference();
    root->removeReference();

    const std::vector<SBenchRay>& rays = BenchRays();
    CPhysicsContactInfo result;
    int64_t hits = 0;
    for (auto _ : state)
        for (const SBenchRay& ray : rays)
        {
            const Vec4 from(ray.m_from[0], ray.m_from[1], ray.m_from[2], 0.0f);
            const Vec4 to(ray.m_to[0], ray.m_to[1], ray.m_to[2], 0.0f);
            hits += world.Trace(from, to, All_HardGeometry, result, true) ? 1 : 0;
            benchmark::DoNotOptimize(result.m_chunk);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTraceRays);
    state.counters["hit share"] = double(hits) / double(int64_t(state.iterations()) * kTraceRays);
    world.RemoveEntity(level);
    world.Shutdown();
}

void BenchBulletTrace(benchmark::State& state)
{
    BenchStartKit();
    btTriangleIndexVertexArray triangles;
    BenchBulletMeshTriangles(BenchMesh(), triangles);
    btBvhTriangleMeshShape meshShape(&triangles, true);
    meshShape.setMargin(kMeshRadius);
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btCollisionObject level;
    level.setCollisionShape(&meshShape);
    world.addCollisionObject(&level);
    world.updateAabbs();

    const std::vector<SBenchRay>& rays = BenchRays();
    int64_t hits = 0;
    for (auto _ : state)
        for (const SBenchRay& ray : rays)
        {
            const btVector3 from(ray.m_from[0], ray.m_from[1], ray.m_from[2]);
            const btVector3 to(ray.m_to[0], ray.m_to[1], ray.m_to[2]);
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            world.rayTest(from, to, closest);
            hits += closest.hasHit() ? 1 : 0;
            benchmark::DoNotOptimize(closest.m_closestHitFraction);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTraceRays);
    state.counters["hit share"] = double(hits) / double(int64_t(state.iterations()) * kTraceRays);
    world.removeCollisionObject(&level);
}
} // namespace

BENCHMARK(BenchEngineTrace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchBulletTrace)->Unit(benchmark::kMicrosecond);
