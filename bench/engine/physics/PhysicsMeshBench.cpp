// Body-steps per second of boxes resting on a large level mesh: the kit
// layer's extended mesh shape under its tree (as the shape resources build
// them: one subpart per chunk, 16-bit indices, 16 bits of subpart in the
// keys) against plain Bullet's indexed mesh under its quantized tree, over
// the same triangles, with the same margins, friction, restitution, damping
// and solver iterations. Deactivation is off in both, so every step
// simulates every box against the triangles under it.

#include "bench/engine/physics/PhysicsBenchKit.h"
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
// 8 x 8 chunks of 32 x 32 quads half a unit wide: 131,072 triangles over
// 128 x 128 units, gently rolling so that boxes meet several triangles.
constexpr int kChunksPerSide = 8;
constexpr int kQuadsPerChunk = 32;
constexpr float kQuadSize = 0.5f;
constexpr float kMeshRadius = 0.01f;

struct SBenchMesh
{
    // Per chunk: (kQuadsPerChunk + 1)^2 vertices, then two triangles a quad.
    std::vector<std::vector<float>> m_vertices;
    std::vector<std::vector<uint16_t>> m_indices;

    SBenchMesh()
    {
        const int side = kQuadsPerChunk + 1;
        for (int cy = 0; cy < kChunksPerSide; ++cy)
            for (int cx = 0; cx < kChunksPerSide; ++cx)
            {
                std::vector<float>& vertices = m_vertices.emplace_back();
                std::vector<uint16_t>& indices = m_indices.emplace_back();
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x)
                    {
                        const float px = float(cx * kQuadsPerChunk + x) * kQuadSize;
                        const float py = float(cy * kQuadsPerChunk + y) * kQuadSize;
                        vertices.insert(vertices.end(), {px, py, 0.05f * std::sin(px * 0.3f) * std::cos(py * 0.3f)});
                    }
                for (int y = 0; y < kQuadsPerChunk; ++y)
                    for (int x = 0; x < kQuadsPerChunk; ++x)
                    {
                        const uint16_t a = uint16_t(y * side + x);
                        const uint16_t b = uint16_t(a + 1);
                        const uint16_t c = uint16_t(a + side);
                        const uint16_t d = uint16_t(c + 1);
                        indices.insert(indices.end(), {a, b, d, a, d, c});
                    }
            }
    }
    int Triangles(size_t chunk) const { return int(m_indices[chunk].size() / 3); }
    int Vertices(size_t chunk) const { return int(m_vertices[chunk].size() / 3); }
};

const SBenchMesh& BenchMesh()
{
    static const SBenchMesh mesh;
    return mesh;
}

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
    hkpExtendedMeshShape* mesh = new hkpExtendedMeshShape(hkConvexShapeDefaultRadius, 12);
    mesh->setNumBitsForSubpartIndex(16);
    mesh->setRadius(kMeshRadius);
    for (size_t chunk = 0; chunk < source.m_vertices.size(); ++chunk)
    {
        hkpExtendedMeshShape::TrianglesSubpart part;
        part.m_vertexBase = source.m_vertices[chunk].data();
        part.m_numVertices = source.Vertices(chunk);
        part.m_indexBase = source.m_indices[chunk].data();
        part.m_numTriangles = source.Triangles(chunk);
        part.m_userData = chunk;
        mesh->addTrianglesSubpart(part);
    }
    hkpMoppCode* code = hkpMoppUtility::buildCode(mesh, hkpMoppCompilerInput());
    hkpMoppBvTreeShape* tree = new hkpMoppBvTreeShape(mesh, code);
    code->removeReference();
    mesh->removeReference();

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
    for (size_t chunk = 0; chunk < source.m_vertices.size(); ++chunk)
    {
        btIndexedMesh part;
        part.m_numTriangles = source.Triangles(chunk);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(source.m_indices[chunk].data());
        part.m_triangleIndexStride = 6;
        part.m_numVertices = source.Vertices(chunk);
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(source.m_vertices[chunk].data());
        part.m_vertexStride = 12;
        part.m_vertexType = PHY_FLOAT;
        triangles.addIndexedMesh(part, PHY_SHORT);
    }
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
