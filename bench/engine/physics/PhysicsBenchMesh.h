#pragma once
// The large level mesh the physics benchmarks share, and its two forms over
// the same triangles: the kit layer's extended mesh shape under its tree (as
// the shape resources build them: one subpart per chunk, 16-bit indices, 16
// bits of subpart in the keys, each chunk's number as its subpart's user
// data) and plain Bullet's indexed mesh.
//
// Threads: the mesh is built once, on first use, and only read after.

#include "platform/havok/KitShapes.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <vector>

// 8 x 8 chunks of 32 x 32 quads half a unit wide: 131,072 triangles over
// 128 x 128 units, gently rolling so that boxes meet several triangles.
constexpr int kChunksPerSide = 8;
constexpr int kQuadsPerChunk = 32;
constexpr float kQuadSize = 0.5f;
constexpr float kMeshRadius = 0.01f;
// The layer keeps a mesh's radius but simulates its tree with no margin.
constexpr float kMeshSimulatedMargin = 0.0f;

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

inline const SBenchMesh& BenchMesh()
{
    static const SBenchMesh mesh;
    return mesh;
}

// A new tree (one reference) over a new kit mesh shape of the mesh's chunks.
inline hkpMoppBvTreeShape* BenchKitMeshTree(const SBenchMesh& source)
{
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
    return tree;
}

// The mesh's chunks as indexed meshes of Bullet's triangle array.
inline void BenchBulletMeshTriangles(const SBenchMesh& source, btTriangleIndexVertexArray& triangles)
{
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
}
