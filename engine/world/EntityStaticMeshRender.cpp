// The static mesh's fragments: for the camera, the chunk's pre-pass and main
// pass; for the sun's cascades, its sun-shadow pass.
#include "engine/world/EntityStaticMesh.h"

#include "engine/render/RenderList.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ShaderRes.h"
#include "engine/world/World.h"

#include <cstring>

void CEntityStaticMesh::GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short chunk, unsigned short flags,
                                                   const Box& box) const
{
    if (!m_visible || !m_geometry)
        return;
    Matrix world;
    GetRenderLocalToWorld(&world);
    if (flags & 1)
        for (EShaderPass pass : {SHADER_PASS_SCENE, SHADER_PASS_MAIN})
            GatherChunkMT(list, pass, chunk, world, box, 1.0f, 1);
    if (flags & 2)
        GatherChunkMT(list, SHADER_PASS_SUN_SHADOW, chunk, world, box, 1.0f, 1);
}

bool CEntityStaticMesh::GatherChunkMT(CFragmentListMT& list, EShaderPass pass, unsigned chunk, const Matrix& world,
                                      const Box&, float, unsigned) const
{
    if (!m_geometry)
        return false;
    const SGeometryRenderData& data = m_geometry->GetRenderData();
    if (data.m_renderObjectIndex == 0 || chunk >= m_chunkShaderData.Count() || chunk >= data.m_chunks.Count())
        return false;
    const SGeometryChunkRenderData& record = data.m_chunks[chunk];
    const SGeometryChunkRenderData::SPass& state = record.m_passes[pass];
    const uint16_t shader = record.m_shaders[0][pass][0];
    if (state.m_sortGroup == 0 || shader == 0)
        return false;
    const float* m = world.m;
    const float objectToWorld[12] = {m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14]};
    const uint32_t block = list.BeginConstBlock(shader);
    // Constants the shader has but the chunk does not set read as zero.
    if (list.m_currentShader)
        std::memset(list.m_constMemory + block, 0, list.m_currentShader->m_constantBufferSize);
    list.SetConst(SP_ObjectToWorld, objectToWorld, sizeof(objectToWorld));
    for (const CBParam& constant : m_chunkShaderData[chunk].m_params)
        list.SetConst(constant);
    list.EndConstBlock();
    SFragmentObject& fragment = *list.CreateFragment();
    fragment.m_bounds = GetChunkWorldBox(chunk);
    fragment.m_primType = 3;
    fragment.m_baseVertex = record.m_baseIndex;
    fragment.m_startIndex = record.m_startIndex;
    fragment.m_count = record.m_indexCount;
    fragment.m_flags = 0;
    fragment.m_geometry = data.m_renderObjectIndex;
    fragment.m_shader = shader;
    fragment.m_sortBias = record.m_sortOffset;
    fragment.m_sortGroup = state.m_sortGroup;
    fragment.m_vertexTexture = record.m_vsTexture;
    for (uint32_t slot = 0; slot < 10; ++slot)
        fragment.m_textures[slot] = record.m_psTextures[slot];
    fragment.m_blendState = state.m_blendState;
    fragment.m_depthStencilState = state.m_depthStencilState;
    fragment.m_rasterizerState = state.m_rasterizerState;
    fragment.m_constBlock = block;
    return true;
}

bool CEntityStaticMesh::GatherChunkInstancedMT(CFragmentListMT&, EShaderPass, unsigned, int, unsigned, EShaderBind,
                                               const Box&) const
{
    return false;
}

bool CEntityStaticMesh::GatherShadowLocalChunkMT(CFragmentListMT&, unsigned, unsigned, float) const { return false; }

bool CEntityStaticMesh::GetCastsLocalShadow() const { return m_shadowMode == 2; }

bool CEntityStaticMesh::IsInRenderView() const { return true; }
