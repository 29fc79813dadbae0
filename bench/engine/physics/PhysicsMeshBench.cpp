// Body-steps per second of boxes on a large level mesh, each side timed
// against its plain Bullet peer in alternating blocks (PeerPair), after a
// check that both stand every box at the same height.
//
// The kit layer's extended mesh shape under its tree (as the shape
// resources build them: one subpart per chunk, 16-bit indices, 16 bits of
// subpart in the keys) against plain Bullet's indexed mesh under its
// quantized tree, over the same triangles, with the same margins, friction,
// restitution, damping and solver iterations; deactivation is off in both.
//
// The engine's physics world (PhysicsBenchPile.h) over the mesh welded as
// the shape resources weld it, with boxes falling onto it, against plain
// Bullet over the same mesh with its internal-edge information and the
// contact-added correction.

#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/engine/physics/PhysicsBenchMesh.h"
#include "bench/engine/physics/PhysicsBenchPile.h"
#include "bench/support/PeerPair.h"
#include "platform/havok/KitMeshWelding.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr float kMeshStep = 1.0f / 60.0f;
constexpr int kMeshLeadIn = 60;
constexpr int kMeshPairs = 60;
constexpr int kMeshRepeats = 5;

// Box i of `count`: a square grid three units apart over the mesh's middle.
btVector3 BenchMeshBoxPosition(int i, int count, float height)
{
    const int perRow = int(std::ceil(std::sqrt(float(count))));
    const float start = 64.0f - 1.5f * float(perRow);
    return btVector3(start + 3.0f * float(i % perRow), start + 3.0f * float(i / perRow), height);
}

void BenchKitMeshVsBullet(benchmark::State& state)
{
    BenchStartKit();
    const int count = int(state.range(0));
    const SBenchMesh& source = BenchMesh();
    hkpMoppBvTreeShape* tree = BenchKitMeshTree(source);

    hkpWorld* world = BenchNewKitWorld();
    hkpRigidBodyCinfo ground;
    ground.m_shape = tree;
    ground.m_motionType = hkpMotion::MOTION_FIXED;
    hkpRigidBody* body = new hkpRigidBody(ground);
    world->addEntity(body);
    body->removeReference();
    tree->removeReference();

    hkpBoxShape* boxShape = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
    std::vector<hkpRigidBody*> boxes;
    for (int i = 0; i < count; ++i)
    {
        const btVector3 p = BenchMeshBoxPosition(i, count, 0.6f);
        hkpRigidBodyCinfo box;
        box.m_shape = boxShape;
        box.m_position.set(p.x(), p.y(), p.z());
        body = new hkpRigidBody(box);
        world->addEntity(body);
        boxes.push_back(body);
        body->removeReference();
    }
    boxShape->removeReference();

    btTriangleIndexVertexArray triangles;
    BenchBulletMeshTriangles(source, triangles);
    btBvhTriangleMeshShape meshShape(&triangles, true);
    meshShape.setMargin(kMeshSimulatedMargin);
    btBoxShape bulletBox(btVector3(0.5f, 0.5f, 0.5f));
    bulletBox.setMargin(hkConvexShapeDefaultRadius);
    {
        CBenchBulletWorld peer;
        peer.Add(&meshShape, 0.0f, btVector3(0, 0, 0));
        for (int i = 0; i < count; ++i)
            peer.Add(&bulletBox, 1.0f, BenchMeshBoxPosition(i, count, 0.6f));

        for (int i = 0; i < kMeshLeadIn; ++i)
        {
            world->stepDeltaTime(kMeshStep);
            peer.Step(kMeshStep);
        }
        BenchStepKitAgainstBullet(state, world, peer, boxes, kMeshStep, kMeshRepeats);
    }
    world->removeReference();
}

// Boxes falling onto the welded mesh through the engine's physics world
// against plain Bullet with the same correction.
void BenchWorldMeshFloorVsBullet(benchmark::State& state)
{
    BenchStartKit();
    const int count = int(state.range(0));
    std::vector<btVector3> boxes;
    for (int i = 0; i < count; ++i)
        boxes.push_back(BenchMeshBoxPosition(i, count, 2.0f));
    const SBenchMesh& source = BenchMesh();
    hkpMoppBvTreeShape* tree = BenchKitMeshTree(source);
    hkpMeshWeldingUtility::computeWeldingInfo(static_cast<const hkpExtendedMeshShape*>(tree->getShapeCollection()),
                                              tree, hkpWeldingUtility::WELDING_TYPE_TWO_SIDED, true, false);
    CBenchWorldPile world(tree, hkVector4f(0.0f, 0.0f, 0.0f), boxes);
    tree->removeReference();

    btTriangleIndexVertexArray triangles;
    BenchBulletMeshTriangles(source, triangles);
    btBvhTriangleMeshShape meshShape(&triangles, true);
    meshShape.setMargin(kMeshSimulatedMargin);
    btTriangleInfoMap welding;
    btGenerateInternalEdgeInfo(&meshShape, &welding);
    CBenchBulletPile peer(&meshShape, btVector3(0, 0, 0), boxes);

    for (int i = 0; i < kMeshLeadIn; ++i)
    {
        world.Frame();
        peer.Step();
    }
    std::string where;
    if (!PeerPair::SameResult(state, BenchSameHeights(world, peer, boxes.size(), where), where))
        return;
    PeerPair::Run(
        state, [&] { world.Frame(); }, [&] { peer.Step(); }, kMeshRepeats);
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshRepeats * count);
}
} // namespace

BENCHMARK(BenchKitMeshVsBullet)->Arg(100)->Arg(400)->Iterations(kMeshPairs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchWorldMeshFloorVsBullet)->Arg(200)->Iterations(kMeshPairs)->Unit(benchmark::kMicrosecond);
