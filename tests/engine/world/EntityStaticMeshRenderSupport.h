#pragma once
// The static mesh drawing tests' geometry and shader layout. The geometry is
// two chunks ("near" and "far") of one sub-mesh "body" in one material set,
// with render data made by hand: every pass of both chunks is drawn (the
// opaque family's groups 8, 17, 43, 44, 24 and 3; chunk 1 not in the mirror),
// with normal shaders 10 + pass, dissolving ones 20 + pass for passes 0 and
// 1 and an instanced one (30) for pass 0. Chunk 1 is drawn like an
// alpha-tested chunk, in pass-0 group 9 instead of the opaque 8. Every chunk
// material binds fColoring (chunk + 1, 0, 0, 1) and fAlphaMultiplier
// (1, 1, 1, 1). The geometry counts the references given back instead of
// unloading.
//
// Every shader id of the tests has one constant layout (SetUp installs it):
// ObjectToWorld at 0, fColoring at 48, fAlphaMultiplier at 64,
// vDissolveBorderParams at 80, FWDirectionalStrength at 96, fRefractionScale
// at 112 (the skinned mesh's overlays scale it).

#include "engine/render/RenderList.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ShaderReflection.h"
#include "engine/world/EntityStaticMesh.h"
#include "tests/engine/world/EntityMeshTestSupport.h"

#include <cstdint>
#include <cstring>

namespace StaticMeshRenderTest
{
constexpr uint16_t NormalShader = 10;    // + pass
constexpr uint16_t DissolveShader = 20;  // + pass, passes 0 and 1
constexpr uint16_t InstancedShader = 30; // pass 0
constexpr uint16_t GeometryStream = 9;
constexpr uint16_t InstanceStream = 5;
constexpr uint32_t PassGroups[6] = {8, 17, 43, 44, 24, 3};

class CGeometry : public CGeometryRes
{
public:
    CGeometry()
        : CGeometryRes(MeshTestPath("meshes\\props"))
    {
        const char* const names[2] = {"near", "far"};
        for (uint32_t chunk = 0; chunk < 2; ++chunk)
        {
            CChunk part;
            part.m_name = names[chunk];
            part.m_bounds = Box(Vec3(-1.0f + 4.0f * chunk, -1, -1), Vec3(1.0f + 4.0f * chunk, 1, 1));
            part.m_visibilityDistance = -2.0f;
            m_chunks.PushBack(part);

            m_chunkMaterials.PushBack(CChunkMaterial());
            CChunkMaterial& material = m_chunkMaterials[chunk];
            std::memcpy(material.m_sortGroups, PassGroups, sizeof(PassGroups));
            material.m_sortGroups[0] = chunk == 0 ? 8 : 9;
            material.m_shaderBind.m_constants.PushBack(CBParam{Vec4(float(chunk + 1), 0, 0, 1), SP_fColoring});
            material.m_shaderBind.m_constants.PushBack(CBParam{Vec4(1, 1, 1, 1), SP_fAlphaMultiplier});

            m_renderData.m_chunks.PushBack(SGeometryChunkRenderData());
            SGeometryChunkRenderData& record = m_renderData.m_chunks[chunk];
            for (uint32_t pass = 0; pass < 6; ++pass)
            {
                SGeometryChunkRenderData::SPass& state = record.m_passes[pass];
                state.m_sortGroup = material.m_sortGroups[pass];
                state.m_flags = SGeometryChunkRenderData::FlagDrawn;
                state.m_blendState = static_cast<uint8_t>(40 + pass);
                state.m_depthStencilState = static_cast<uint8_t>(50 + pass);
                state.m_rasterizerState = static_cast<uint8_t>(60 + pass);
                record.m_shaders[0][pass][0] = static_cast<uint16_t>(NormalShader + pass);
            }
            if (chunk == 1)
                record.m_passes[5].m_sortGroup = 0;
            record.m_shaders[1][0][0] = DissolveShader;
            record.m_shaders[1][1][0] = DissolveShader + 1;
            record.m_shaders[2][0][0] = InstancedShader;
            record.m_bounds = part.m_bounds;
            record.m_baseIndex = 4 * chunk;
            record.m_startIndex = 6 * chunk;
            record.m_indexCount = 6;
            record.m_sortOffset = 0.25f;
            record.m_vsTexture = 3;
            record.m_psTextures[2] = 11;
        }
        CMesh body;
        body.m_name = "body";
        body.m_bounds = Box(Vec3(-1, -1, -1), Vec3(5, 1, 1));
        body.m_chunkCount = 2;
        m_meshes.PushBack(body);
        m_metaLoaded = true;
        m_renderData.m_chunkCount = 2;
        m_renderData.m_renderObjectIndex = GeometryStream;
        m_renderData.m_instanceRenderObjectIndex = InstanceStream;
    }
    int RemoveRef(unsigned int) override { return --m_references; }

    SGeometryChunkRenderData& Record(uint32_t chunk) { return m_renderData.m_chunks[chunk]; }
    void SetCastsLocalShadow(bool casts) { m_hasLocalShadowChunks = casts; }

    int m_references = 1;
};

// The shader layout of every test shader id, installed for the fragment
// lists while the fixture lives.
class CShaderLayout
{
public:
    CShaderLayout()
    {
        m_shader.m_constantBufferSize = 128;
        m_shader.m_constants.PushBack({SP_ObjectToWorld, 0});
        m_shader.m_constants.PushBack({SP_fColoring, 48});
        m_shader.m_constants.PushBack({SP_fAlphaMultiplier, 64});
        m_shader.m_constants.PushBack({SP_vDissolveBorderParams, 80});
        m_shader.m_constants.PushBack({SP_FWDirectionalStrength, 96});
        m_shader.m_constants.PushBack({SP_fRefractionScale, 112});
        s_shader = &m_shader;
        CFragmentListMT::SetShaderLookup(&Find);
    }
    ~CShaderLayout()
    {
        CFragmentListMT::SetShaderLookup(nullptr);
        s_shader = nullptr;
    }
    CShaderLayout(const CShaderLayout&) = delete;
    CShaderLayout& operator=(const CShaderLayout&) = delete;

    // The four floats at the byte offset of the fragment's block.
    static Vec4 Read(const CFragmentListMT& list, const SFragmentObject& fragment, uint32_t offset)
    {
        float v[4];
        std::memcpy(v, list.m_constMemory + fragment.m_constBlock + offset, sizeof(v));
        return Vec4(v[0], v[1], v[2], v[3]);
    }

private:
    static const CShaderReflection* Find(unsigned short id) { return id != 0 ? s_shader : nullptr; }

    CShaderReflection m_shader;
    static inline CShaderReflection* s_shader = nullptr;
};
} // namespace StaticMeshRenderTest
