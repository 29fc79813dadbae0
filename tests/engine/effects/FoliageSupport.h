#pragma once
// The foliage tests' fixtures: a byte serializer holding what a grid writes
// (and reading it back with its bytes left), instances placed by hand, a
// camera looking along +y, a square of ground written by the mesh writer,
// and a spawn geometry made of triangles in memory.

#include "core/base/ByteStream.h"
#include "core/math/Matrix.h"
#include "engine/effects/foliage/QuadTree.h"
#include "engine/reflection/ObjectSerializer.h"
#include "engine/resource/GeometryRes.h"
#include "engine/world/LevelCamera.h"
#include "tests/engine/world/EntityMeshTestSupport.h"
#include "tools/meshwriter/MeshWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace FoliageTest
{
// Plain values and raw bytes only, as a grid stores itself.
class CByteSerializer final : public IObjectSerializer
{
public:
    void Serialize(CObject*, const CProperty&) override {}
    void Deserialize(CObject*, const CProperty&) override {}
    void WriteClassName(const String&) override {}
    String ReadClassName() override { return String(); }
    void WriteUInt32(unsigned int value) override { WriteBinaryData(&value, 4); }
    void ReadUInt32(unsigned int& value) override { ReadBinaryData(&value, 4); }
    void WriteInt32(int value) override { WriteBinaryData(&value, 4); }
    void ReadInt32(int& value) override { ReadBinaryData(&value, 4); }
    void WriteBinaryData(const void* data, unsigned int size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    // Nothing is read past the end.
    void ReadBinaryData(void* data, unsigned int size) override
    {
        if (size > GetReadBytesLeft())
            return;
        std::memcpy(data, m_bytes.data() + m_read, size);
        m_read += size;
    }
    uint32_t GetReadBytesLeft() const override { return static_cast<uint32_t>(m_bytes.size() - m_read); }
    void WriteArrayBegin(const String&, int) override {}
    void WriteArrayEnd() override {}
    void WriteTableBegin(const String&) override {}
    void WriteTableBegin(int) override {}
    void WriteTableEnd() override {}
    int ReadArrayBegin(const String&) override { return 0; }
    void ReadArrayEnd() override {}
    void ReadTableBegin(const String&) override {}
    void ReadTableBegin(int) override {}
    void ReadTableEnd() override {}

    std::vector<uint8_t> m_bytes;
    size_t m_read = 0;
};

// An upright instance of unit scale at p.
inline CQuadTree::SObject Instance(const Vec3& p, bool lod1 = false)
{
    CQuadTree::SObject object{};
    const float rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    object.SetRows(rows);
    object.m_lod1 = lod1 ? 1 : 0;
    CQuadTree::PackPosition(p, object.m_position);
    return object;
}

// A query from eye looking along +y, 60 degrees wide, with range for both
// levels, a 5 m fade band each way and 15 m without vertical fading.
inline CQuadTree::STraverseParams LookAlongY(const Vec3& eye, float range, EFoliageScaling mode)
{
    SLevelCamera level;
    level.m_position = eye;
    level.m_target = eye + Vec3(0.0f, 1.0f, 0.0f);
    level.m_fov = 60.0f;
    const SWorldSceneCamera scene = CLevelCamera::MakeCamera(level, 1.0f);
    const Matrix viewProj = scene.m_view * scene.m_projection;
    CQuadTree::STraverseParams params;
    params.m_frustum.SetFromMatrixDXClip(viewProj);
    Math::MatInverseFull(&params.m_cornerMatrix, viewProj);
    params.m_cameraPosition = eye;
    params.m_range[0] = params.m_range[1] = range;
    params.m_scalingMode = static_cast<int32_t>(mode);
    params.m_playerPosition = Vec3(-1000, -1000, -1000);
    params.m_nearBatches.Reserve(1);
    return params;
}

// A square of ground of 2·half metres centred on (x, y), facing up, at full density.
inline MeshWriter::SMeshData GroundMesh(const char* name, float half, float x, float y)
{
    MeshWriter::SMeshData mesh = MeshWriter::MakePlane(name, half, "ground");
    auto toGround = [](float* p) { std::swap(p[1], p[2]); };
    for (MeshVertex& vertex : mesh.vertices)
        toGround(vertex.m_position);
    for (MeshWriter::SChunk& chunk : mesh.chunks)
        toGround(chunk.bounds.min), toGround(chunk.bounds.max);
    for (MeshWriter::SMesh& part : mesh.meshes)
        toGround(part.bounds.min), toGround(part.bounds.max);
    MeshWriter::Translate(mesh, x, y, 0.0f);
    return mesh;
}

inline SIMDBox EmptyBounds() { return SIMDBox(Box::Empty()); }

// A spawn geometry in memory: each mesh a name and its triangles (three
// corners with their density colour byte), one chunk per mesh.
class CSpawnGeometry : public CGeometryRes
{
public:
    struct SCorner
    {
        Vec3 m_position;
        uint8_t m_density;
    };
    struct STriangle
    {
        SCorner m_corners[3];
    };

    CSpawnGeometry()
        : CGeometryRes(MeshTestPath("levels\\test\\spawn"))
    {
        m_metaLoaded = true;
    }

    void AddMesh(const char* name, const std::vector<STriangle>& triangles)
    {
        CChunk chunk;
        chunk.m_startIndex = static_cast<uint32_t>(m_indices.size());
        chunk.m_baseIndex = 0;
        chunk.m_primCount = static_cast<uint32_t>(triangles.size());
        for (const STriangle& triangle : triangles)
        {
            for (const SCorner& corner : triangle.m_corners)
            {
                MeshVertex vertex{};
                vertex.m_position[0] = corner.m_position.x;
                vertex.m_position[1] = corner.m_position.y;
                vertex.m_position[2] = corner.m_position.z;
                vertex.m_color = 0xFF0000FFu | (uint32_t(corner.m_density) << 8);
                m_indices.push_back(static_cast<uint16_t>(m_vertices.size()));
                m_vertices.push_back(vertex);
                chunk.m_bounds.min = Vec3(std::min(chunk.m_bounds.min.x, corner.m_position.x),
                                          std::min(chunk.m_bounds.min.y, corner.m_position.y),
                                          std::min(chunk.m_bounds.min.z, corner.m_position.z));
                chunk.m_bounds.max = Vec3(std::max(chunk.m_bounds.max.x, corner.m_position.x),
                                          std::max(chunk.m_bounds.max.y, corner.m_position.y),
                                          std::max(chunk.m_bounds.max.z, corner.m_position.z));
            }
        }
        CMesh mesh;
        mesh.m_name = name;
        mesh.m_chunkStart = m_chunks.Count();
        mesh.m_chunkCount = 1;
        mesh.m_bounds = chunk.m_bounds;
        m_chunks.PushBack(chunk);
        m_meshes.PushBack(mesh);
        Finish();
    }
    CChunk& Chunk(uint32_t index) { return m_chunks[index]; }

private:
    void Finish()
    {
        m_numVertices = static_cast<uint32_t>(m_vertices.size());
        m_numIndices = static_cast<uint32_t>(m_indices.size());
        m_file.assign(QZM_HEADER_SIZE, 0);
        const auto* v = reinterpret_cast<const uint8_t*>(m_vertices.data());
        m_file.insert(m_file.end(), v, v + m_vertices.size() * sizeof(MeshVertex));
        const auto* i = reinterpret_cast<const uint8_t*>(m_indices.data());
        m_file.insert(m_file.end(), i, i + m_indices.size() * sizeof(uint16_t));
        CBufferByteSource source(m_file.data(), static_cast<uint32_t>(m_file.size()));
        ReadRawData(source);
    }

    std::vector<MeshVertex> m_vertices;
    std::vector<uint16_t> m_indices;
    std::vector<uint8_t> m_file;
};
} // namespace FoliageTest
