// Body-steps per second of boxes resting on a large level mesh: the kit
// layer's extended mesh shape under its tree (as the shape resources build
// them: one subpart per chunk, 16-bit indices, 16 bits of subpart in the
// keys) against plain Bullet's indexed mesh under its quantized tree, over
// the same triangles, with the same margins, friction, restitution, damping
// and solver iterations. Deactivation is off in both, so every step
// simulates every box against the triangles under it.

#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/engine/physics/PhysicsBenchMesh.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr float kMeshStep = 1.0f / 60.0f;
constexpr int kMeshLeadIn = 60;
constexpr int kMeshSteps = 300;
// Box i of `count`: a square grid three units apart over the mesh's middle.
void BenchMeshBoxPosition(int i, int count, float out[3])
{
    const int perRow = int(std::ceil(std::sqrt(float(count))));
    const float start = 64.0f - 1.5f * float(perRow);
    out[0] = start + 3.0f * float(i % perRow);
    out[1] = start + 3.0f * float(i / perRow);
    out[2] = 0.6f;
}

void BenchKitMesh(benchmark::State& state)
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
    for (int i = 0; i < count; ++i)
    {
        float p[3];
        BenchMeshBoxPosition(i, count, p);
        hkpRigidBodyCinfo box;
        box.m_shape = boxShape;
        box.m_position.set(p[0], p[1], p[2]);
        body = new hkpRigidBody(box);
        world->addEntity(body);
        body->removeReference();
    }
    boxShape->removeReference();

    for (int i = 0; i < kMeshLeadIn; ++i)
        world->stepDeltaTime(kMeshStep);
    for (auto _ : state)
        world->stepDeltaTime(kMeshStep);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    world->removeReference();
}

void BenchBulletMesh(benchmark::State& state)
{
    BenchStartKit();
    const int count = int(state.range(0));
    const SBenchMesh& source = BenchMesh();
    btTriangleIndexVertexArray triangles;
    BenchBulletMeshTriangles(source, triangles);
    btBvhTriangleMeshShape meshShape(&triangles, true);
    meshShape.setMargin(kMeshRadius);

    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    boxShape.setMargin(hkConvexShapeDefaultRadius);
    CBenchBulletWorld world;
    world.Add(&meshShape, 0.0f, btVector3(0, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        float p[3];
        BenchMeshBoxPosition(i, count, p);
        world.Add(&boxShape, 1.0f, btVector3(p[0], p[1], p[2]));
    }

    for (int i = 0; i < kMeshLeadIn; ++i)
        world.Step(kMeshStep);
    for (auto _ : state)
        world.Step(kMeshStep);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
} // namespace

BENCHMARK(BenchKitMesh)->Arg(100)->Arg(400)->Iterations(kMeshSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchBulletMesh)->Arg(100)->Arg(400)->Iterations(kMeshSteps)->Unit(benchmark::kMicrosecond);
