#pragma once
// Flat grid meshes for the skinned decal's spawn job (its tests and its
// bench): chunks of columns x rows cells of size cell in the plane z = 0
// from the origin, all on bone 0, one after the other in the index list,
// loaded from skin files written in memory with their triangle adjacency
// and bone-to-face mapping, each chunk with its own decal permission; and a
// job for a decal on such a mesh with identity bones.

#include "core/base/ByteStream.h"
#include "core/math/HalfFloat.h"
#include "engine/effects/DecalManager.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "tests/engine/resource/SkinnedMeshFiles.h"

#include <cstring>
#include <vector>

namespace DecalGrid
{
// The packed normal +Z.
constexpr uint32_t NormalUp = 511u | 511u << 10 | 1023u << 20;

inline SkinnedVertex Vertex(float x, float y)
{
    SkinnedVertex vertex{};
    const float position[3] = {x, y, 0.0f};
    Half4 packed;
    packed.Set3(position);
    std::memcpy(vertex.m_position, &packed, sizeof(packed));
    vertex.m_normal = NormalUp;
    vertex.m_color = 0xFFFFFFFFu;
    vertex.m_weights[0] = 255;
    return vertex;
}

// The resource with chunk materials of its own.
class CGridRes : public CAnimSkinnedMeshRes
{
public:
    using CAnimSkinnedMeshRes::CAnimSkinnedMeshRes;
    void AllowDecals(const std::vector<bool>& allowed)
    {
        m_chunkMaterials.Resize(uint32_t(allowed.size()));
        for (uint32_t i = 0; i < allowed.size(); ++i)
            m_chunkMaterials[i].m_decalsAllowed = allowed[i];
    }
};

// Loads the grid into the mesh; false when its files do not load.
inline bool Make(CGridRes& mesh, uint32_t columns, uint32_t rows, float cell, const std::vector<bool>& allowed)
{
    std::vector<SkinnedVertex> vertices;
    std::vector<uint16_t> indices;
    SkinnedMeshFiles::SMeta meta;
    meta.bones.assign(1, Matrix::Identity());
    for (size_t c = 0; c < allowed.size(); ++c)
    {
        SkinnedMeshFiles::SChunk chunk;
        chunk.startIndex = uint32_t(indices.size());
        chunk.baseIndex = uint32_t(vertices.size());
        for (uint32_t y = 0; y <= rows; ++y)
            for (uint32_t x = 0; x <= columns; ++x)
                vertices.push_back(Vertex(float(x) * cell, float(y) * cell));
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < columns; ++x)
            {
                const uint16_t a = uint16_t(y * (columns + 1) + x), b = uint16_t(a + 1), d = uint16_t(a + columns + 1),
                               e = uint16_t(d + 1);
                for (uint16_t i : {a, b, e, a, e, d})
                    indices.push_back(i);
            }
        chunk.primCount = 2 * columns * rows;
        chunk.numVertices = (columns + 1) * (rows + 1);
        meta.chunks.push_back(chunk);
    }
    meta.numVertices = uint32_t(vertices.size());
    meta.numIndices = uint32_t(indices.size());
    const SkinnedMeshFiles::Bytes metaBytes = SkinnedMeshFiles::WriteMeta(meta);
    CBufferByteSource metaSource(metaBytes.data(), uint32_t(metaBytes.size()));
    if (!mesh.LoadMeta(metaSource))
        return false;
    const SkinnedMeshFiles::Bytes skinBytes = SkinnedMeshFiles::WriteSkin(vertices, indices);
    CBufferByteSource skinSource(skinBytes.data(), uint32_t(skinBytes.size()));
    if (!mesh.LoadSkin(skinSource))
        return false;
    mesh.ComputeAdjency();
    mesh.CreateBoneToFaceMapping();
    mesh.AllowDecals(allowed);
    return true;
}

// Fills the job for a square decal of the size at the hit, facing +Z, on
// the mesh (one reference taken), every one of its chunks shown.
inline void SetUpJob(CJobSpawnSkinnedDecal& job, CSkinnedDecal* decal, CGridRes& mesh, const Vec3& hit, float size,
                     uint32_t chunks)
{
    job.m_decal = decal;
    job.m_sizeX = job.m_sizeY = size;
    job.m_centerX = job.m_centerY = 0.5f;
    job.m_position = hit;
    job.m_direction = Vec3(0, 0, 1);
    job.m_up = Vec3(0, 1, 0);
    job.m_useAngleFadeOut = true;
    job.m_bones.PushBack(0);
    job.m_visibleChunks.Reserve(chunks);
    for (uint32_t i = 0; i < chunks; ++i)
        job.m_visibleChunks.SetIndex(i);
    mesh.AddRef(false, 0);
    job.m_resource = &mesh;
    job.m_boneCount = 1;
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    job.m_skinningMatrices.Resize(sizeof(identity));
    std::memcpy(job.m_skinningMatrices.Data(), identity, sizeof(identity));
}
} // namespace DecalGrid
