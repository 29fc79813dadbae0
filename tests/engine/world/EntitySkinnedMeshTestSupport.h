#pragma once
// The skinned mesh tests' resource and probe. The resource is three chunks
// made by hand in one material set: "body" (indices 0..5), "head" (6..11),
// both from base vertex 0, and "cape" (12..14) from base vertex 8, so body
// and head adjoin in one draw (one batch, fColoring (1, 0, 0, 1) both) and
// the cape (batch 2, fColoring (3, 0, 0, 1)) adjoins by index only. Every
// pass of every chunk is drawn in the opaque family's groups (8, 17, 43, 44,
// 24, 3) with normal shaders 10 + pass and dissolving ones 20 + pass for
// passes 0 and 1; the depth-stencil state of pass p is 50 + p, its X-ray
// alternative 70 + p. Two bones have inverse bind matrices (a turn and a
// shift). The resource counts the references given back instead of
// unloading and counts those taken.
//
// The probe opens the entity's fields to the tests.

#include "core/base/Path.h"
#include "core/math/Matrix.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/world/EntitySkinnedMesh.h"

#include <cstdint>
#include <cstring>

namespace SkinnedMeshTest
{
constexpr uint16_t NormalShader = 10;   // + pass
constexpr uint16_t DissolveShader = 20; // + pass, passes 0 and 1
constexpr uint16_t GeometryStream = 9;
constexpr uint32_t PassGroups[6] = {8, 17, 43, 44, 24, 3};
constexpr uint32_t ChunkCount = 3;

// A turn of a quarter about z, then a shift: a matrix whose rows and
// columns differ, so a transposed packing shows.
inline CPath FigurePath()
{
    CPath path;
    path.Set("meshes\\figure");
    return path;
}

inline Matrix TurnAndShift(float x, float y, float z)
{
    Matrix m = Matrix::Identity();
    m(0, 0) = 0.0f;
    m(0, 1) = 1.0f;
    m(1, 0) = -1.0f;
    m(1, 1) = 0.0f;
    m.SetTranslation(Vec3(x, y, z));
    return m;
}

class CSkinnedResource : public CAnimSkinnedMeshRes
{
public:
    CSkinnedResource()
        : CAnimSkinnedMeshRes(FigurePath())
    {
        const char* const names[ChunkCount] = {"body", "head", "cape"};
        const uint32_t starts[ChunkCount] = {0, 6, 12};
        const uint32_t counts[ChunkCount] = {6, 6, 3};
        const uint32_t bases[ChunkCount] = {0, 0, 8};
        for (uint32_t chunk = 0; chunk < ChunkCount; ++chunk)
        {
            CChunk part;
            part.m_name = names[chunk];
            part.m_bounds = Box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
            part.m_startIndex = starts[chunk];
            part.m_primCount = counts[chunk] / 3;
            part.m_baseIndex = bases[chunk];
            part.m_visibilityDistance = 30.0f + float(chunk);
            m_chunks.PushBack(part);

            m_chunkMaterials.PushBack(CChunkMaterial());
            CChunkMaterial& material = m_chunkMaterials[chunk];
            std::memcpy(material.m_sortGroups, PassGroups, sizeof(PassGroups));
            material.m_shaderBind.m_constants.PushBack(CBParam{Vec4(chunk == 2 ? 3.0f : 1.0f, 0, 0, 1), SP_fColoring});

            m_renderData.m_chunks.PushBack(SGeometryChunkRenderData());
            SGeometryChunkRenderData& record = m_renderData.m_chunks[chunk];
            for (uint32_t pass = 0; pass < 6; ++pass)
            {
                SGeometryChunkRenderData::SPass& state = record.m_passes[pass];
                state.m_sortGroup = PassGroups[pass];
                state.m_flags = SGeometryChunkRenderData::FlagDrawn;
                state.m_blendState = static_cast<uint8_t>(40 + pass);
                state.m_depthStencilState = static_cast<uint8_t>(50 + pass);
                state.m_altDepthStencilState = static_cast<uint8_t>(70 + pass);
                state.m_rasterizerState = static_cast<uint8_t>(60 + pass);
                record.m_shaders[0][pass][0] = static_cast<uint16_t>(NormalShader + pass);
                record.m_batchIds[pass] = chunk == 2 ? 2 : 1;
            }
            record.m_shaders[1][0][0] = DissolveShader;
            record.m_shaders[1][1][0] = DissolveShader + 1;
            record.m_startIndex = starts[chunk];
            record.m_indexCount = counts[chunk];
            record.m_baseIndex = bases[chunk];
            record.m_psTextures[2] = static_cast<uint16_t>(11 + chunk);
        }
        m_renderData.m_chunkCount = ChunkCount;
        m_renderData.m_renderObjectIndex = GeometryStream;

        m_boneCount = 2;
        m_boneMatrices = static_cast<Matrix*>(GMallocTagged(2 * sizeof(Matrix), MEMTAG_SKINNED));
        m_boneMatrices[0] = TurnAndShift(0.0f, 0.0f, -1.0f);
        m_boneMatrices[1] = Matrix::Translation(Vec3(0.0f, -2.0f, 0.0f));
    }
    int AddRef(bool, unsigned int) override { return ++m_references; }
    int RemoveRef(unsigned int) override { return --m_references; }
    void SetLoadFlags(uint32_t flags) { m_loadFlags = flags; }

    SGeometryChunkRenderData& Record(uint32_t chunk) { return m_renderData.m_chunks[chunk]; }
    CChunkMaterial& Material(uint32_t chunk) { return m_chunkMaterials[chunk]; }
    void SetBoundingPoints(const Vec3* points, uint32_t count)
    {
        m_boundingPoints = static_cast<Vec3*>(GMallocTagged(count * sizeof(Vec3), MEMTAG_SKINNED));
        std::memcpy(m_boundingPoints, points, count * sizeof(Vec3));
        m_boundingPointCount = count;
    }

    int m_references = 1;
};

// The entity with its fields open to the tests.
class CSkinnedProbe : public CEntitySkinnedMesh
{
public:
    using CEntitySkinnedMesh::m_blendOutDuration;
    using CEntitySkinnedMesh::m_blendOutWeight;
    using CEntitySkinnedMesh::m_boneCount;
    using CEntitySkinnedMesh::m_boundingBox;
    using CEntitySkinnedMesh::m_chunkDissolveRunning;
    using CEntitySkinnedMesh::m_parts;
    using CEntitySkinnedMesh::m_preTickRequested;
    using CEntitySkinnedMesh::m_ragdollEnabled;
    using CEntitySkinnedMesh::m_ragdollMotorEnabled;
    using CEntitySkinnedMesh::m_resource;
    using CEntitySkinnedMesh::m_skinningMatrices;

    // Draws the resource (taking over one reference) and shows every chunk.
    void Show(CSkinnedResource* resource)
    {
        m_resource = resource;
        BindShaders(SB_Normal);
        ShowAllChunks();
    }
    // Lets go of the resource before the entity ends, so the fixture can
    // count the reference it gave back.
    void Forget()
    {
        if (m_resource)
            m_resource->RemoveRef(0);
        m_resource = nullptr;
    }
};
} // namespace SkinnedMeshTest
