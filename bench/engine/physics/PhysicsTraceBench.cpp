// Closest-hit traces per second on the large level mesh: through the
// engine's CPhysicsWorld::Trace (the kit layer's ray walk over a tree over a
// list of the mesh's tree, as level shapes are built, then the hit's owner
// and its triangle, sub-part and chunk read from the keys) against plain
// Bullet's rayTest with a closest-hit callback over its indexed mesh under
// its quantized tree, on the same triangles, timed against each other in
// alternating blocks (PeerPair). The rays are the same seeded set of steep
// downward segments in both.

#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/engine/physics/PhysicsBenchMesh.h"
#include "bench/engine/physics/TraceBenchRays.h"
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

// Rays from 10 units above the mesh to 10 below it, leaning up to 2 units,
// over the whole mesh.
const std::vector<SBenchRay>& BenchRays()
{
    static const std::vector<SBenchRay> rays =
        MakeBenchRays(kTraceRays,
                      [](auto& next)
                      {
                          const float side = float(kChunksPerSide * kQuadsPerChunk) * kQuadSize;
                          const float x = 2.0f + next() * (side - 4.0f);
                          const float y = 2.0f + next() * (side - 4.0f);
                          return SBenchRay{{x, y, 10.0f}, {x + 4.0f * next() - 2.0f, y + 4.0f * next() - 2.0f, -10.0f}};
                      });
    return rays;
}

void BenchEngineTraceVsBullet(benchmark::State& state)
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

    btTriangleIndexVertexArray triangles;
    BenchBulletMeshTriangles(BenchMesh(), triangles);
    btBvhTriangleMeshShape meshShape(&triangles, true);
    meshShape.setMargin(kMeshSimulatedMargin);
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld bullet(&dispatcher, &broadphase, &configuration);
    btCollisionObject plainLevel;
    plainLevel.setCollisionShape(&meshShape);
    bullet.addCollisionObject(&plainLevel);
    bullet.updateAabbs();

    RunTracePair(state, world, All_HardGeometry, bullet, BenchRays());
    bullet.removeCollisionObject(&plainLevel);
    world.RemoveEntity(level);
    world.Shutdown();
}
} // namespace

BENCHMARK(BenchEngineTraceVsBullet)->Unit(benchmark::kMicrosecond);
