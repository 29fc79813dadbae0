// The static mesh's fragments: per visible chunk for the main view, the
// sun's cascades, the outline and the mirror; instanced for foliage; and for
// local-light shadows.
#include "engine/console/CVar.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderVars.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/TextureRes.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"

#include <cstring>

namespace
{
// Fragment flags telling the renderer what kind of mesh drew the fragment.
constexpr uint32_t FragmentLevelMesh = 16;
constexpr uint32_t FragmentStaticMesh = 32;
// Forward-lit passes get the lights of their box; an environment-mapped pass
// samples the map in the last pixel slot.
constexpr uint32_t PassForwardLit = SGeometryChunkRenderData::FlagForwardLit;
constexpr uint32_t PassSceneEnvMap = SGeometryChunkRenderData::FlagMirrorTexture;
constexpr unsigned EnvMapSlot = 9;
constexpr unsigned ForwardLightVectors = 15;

// What the chunk's fragments are made of, fetched once per fragment.
struct SChunkSource
{
    const SGeometryRenderData* data = nullptr;
    const SGeometryChunkRenderData* record = nullptr;
};

// The chunk's record in the material set when the pass draws it (a sort
// group other than 0); an empty source otherwise.
SChunkSource FindDrawnChunk(const CGeometryRes* geometry, unsigned chunk, unsigned materialSet, EShaderPass pass)
{
    SChunkSource source;
    if (!geometry)
        return source;
    const uint32_t chunkCount = geometry->GetChunks().Count();
    const uint32_t index = chunk + chunkCount * materialSet;
    const SGeometryRenderData& data = geometry->GetRenderData();
    if (chunk >= chunkCount || index >= data.m_chunks.Count() ||
        data.m_chunks[index].m_passes[pass].m_sortGroup == SG_None)
        return source;
    source.data = &data;
    source.record = &data.m_chunks[index];
    return source;
}

// Opens the shader's block with every byte zero, so that what the chunk does
// not set reads as zero rather than as last frame's data.
uint32_t BeginZeroedBlock(CFragmentListMT& list, uint16_t shader)
{
    const uint32_t block = list.BeginConstBlock(shader);
    if (list.m_currentShader)
        std::memset(list.m_constMemory + block, 0, list.m_currentShader->m_constantBufferSize);
    return block;
}

void SetConstVec4(CFragmentListMT& list, EShaderParam param, const Vec4& value)
{
    const float v[4] = {value.x, value.y, value.z, value.w};
    list.SetConst(param, v, sizeof(v));
}

// What one fragment of a chunk takes beyond its render record.
struct SChunkDraw
{
    EShaderPass pass;
    EShaderBind bind;
    uint32_t sortGroup;
    unsigned mask;
    const Box* box;
    const Matrix* world; // null: the instance data carry it
    float border;        // vDissolveBorderParams.z
};

// Creates and fills the chunk's fragment and its constant block: forward
// lights of the box when the pass is forward lit, the scene's environment
// map when the pass samples one.
SFragmentObject& WriteChunkFragment(const CEntityStaticMesh& mesh, CFragmentListMT& list, const SChunkSource& source,
                                    unsigned chunk, const SChunkDraw& draw)
{
    const SGeometryChunkRenderData& record = *source.record;
    const SGeometryChunkRenderData::SPass& state = record.m_passes[draw.pass];
    const EAlwaysVisibleLevel level = static_cast<EAlwaysVisibleLevel>(mesh.m_alwaysVisibleLevel);
    Vec4 lights[ForwardLightVectors];
    unsigned lightFlags = 0;
    const bool forwardLit = (state.m_flags & PassForwardLit) != 0;
    if (forwardLit)
        GWorld->GatherForwardLights(list.m_index, lightFlags, lights, *draw.box, level);
    const unsigned variant = forwardLit ? (lightFlags & 3) : 0;
    const uint16_t shader = record.m_shaders[draw.bind][draw.pass][variant];

    SFragmentObject& fragment = *list.CreateFragment();
    fragment.m_flags = (mesh.IsLevelMesh() ? FragmentLevelMesh : FragmentStaticMesh) | state.m_flags;
    fragment.m_cullMask = draw.mask;
    fragment.m_geometry = source.data->m_renderObjectIndex;
    fragment.m_bounds = *draw.box;
    fragment.m_startIndex = record.m_startIndex;
    fragment.m_count = record.m_indexCount;
    fragment.m_baseVertex = record.m_baseIndex;
    fragment.m_sortBias = record.m_sortOffset;
    fragment.m_blendState = draw.pass == SHADER_PASS_OUTLINE ? mesh.m_outlineBlendState : state.m_blendState;
    fragment.m_depthStencilState = state.m_depthStencilState;
    fragment.m_rasterizerState = state.m_rasterizerState;
    fragment.m_sortGroup = draw.sortGroup;
    fragment.m_shader = shader;
    fragment.m_vertexTexture = record.m_vsTexture;
    std::memcpy(fragment.m_textures, record.m_psTextures, sizeof(fragment.m_textures));
    if (state.m_flags & PassSceneEnvMap)
    {
        const CTextureRes* envMap = CEntityMesh::OverrideEnvMapTexture(
            list.m_index, static_cast<EEnvMapSource>(record.m_mirrorMode), *draw.box, level);
        fragment.m_textures[EnvMapSlot] = envMap ? envMap->GetRenderObjectIndex() : 0;
    }

    fragment.m_constBlock = BeginZeroedBlock(list, shader);
    if (draw.world)
    {
        const float* m = draw.world->m;
        const float objectToWorld[12] = {m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14]};
        list.SetConst(SP_ObjectToWorld, objectToWorld, sizeof(objectToWorld));
    }
    if (const CEntityMesh::SChunkShaderData* constants = mesh.GetChunkShaderData(chunk))
    {
        for (const CBParam& constant : constants->m_params)
            list.SetConst(constant);
    }
    SetConstVec4(list, SP_vDissolveBorderParams, Vec4(0.0f, 0.0f, draw.border, 0.0f));
    if (forwardLit)
        list.SetConst(SP_FWDirectionalStrength, &mesh.m_directionalStrength, sizeof(mesh.m_directionalStrength));
    if (lightFlags & 2)
        list.SetConst(SP_FWLocalLightParams, lights, sizeof(lights));
    list.EndConstBlock();
    return fragment;
}

} // namespace

void CEntityStaticMesh::GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short chunk, unsigned short flags,
                                                   const Box& box) const
{
    if (!m_visible)
        return;
    const CChunk* record = GetChunk(chunk);
    Matrix world;
    GetRenderLocalToWorld(&world);
    if (flags & 1)
    {
        const float fade = GetChunkDistanceVisibility(record, box, EVM_Camera);
        if (fade > 0.0f)
        {
            GatherChunkMT(list, SHADER_PASS_SCENE, chunk, world, box, fade, 1);
            GatherChunkMT(list, SHADER_PASS_MAIN, chunk, world, box, fade, 1);
            if (m_outlineGroup != 0 && IsChunkOutlined(chunk))
                GatherChunkMT(list, SHADER_PASS_OUTLINE, chunk, world, box, fade, 1);
        }
    }
    if ((flags & 2) && VShadows.GetInt() != 0 && VShadowsDirectional.GetInt() != 0 && m_shadowMode != 1)
    {
        const float fade = GetChunkDistanceVisibility(record, box, EVM_Shadows);
        if (fade > 0.0f)
            GatherChunkMT(list, SHADER_PASS_SUN_SHADOW, chunk, world, box, fade, 1);
    }
    if (flags & 4)
        GatherChunkMT(list, SHADER_PASS_MIRROR, chunk, world, box, 1.0f, 1);
}

bool CEntityStaticMesh::GatherChunkMT(CFragmentListMT& list, EShaderPass pass, unsigned chunk, const Matrix& world,
                                      const Box& box, float fade, unsigned mask) const
{
    const SChunkSource source = FindDrawnChunk(m_geometry, chunk, m_materialSet, pass);
    if (!source.record)
        return false;
    const SGeometryChunkRenderData& record = *source.record;
    const SGeometryChunkRenderData::SPass& state = record.m_passes[pass];

    // Faded by distance the chunk dissolves when it can; otherwise the
    // mesh's own variant, where the chunk has that shader.
    EShaderBind bind = SB_Normal;
    if (fade >= 1.0f)
    {
        if (m_shaderBind != SB_Normal && record.m_shaders[m_shaderBind][pass][0] != 0)
            bind = m_shaderBind;
    }
    else if (record.m_shaders[SB_Dissolve][pass][0] != 0)
        bind = SB_Dissolve;
    uint32_t sortGroup = state.m_sortGroup;
    if (pass == SHADER_PASS_SCENE && sortGroup == SG_GBuffer2 && fade < 1.0f)
        sortGroup = SG_GBuffer3;

    WriteChunkFragment(*this, list, source, chunk, {pass, bind, sortGroup, mask, &box, &world, 1.0f - fade});
    return true;
}

bool CEntityStaticMesh::GatherChunkInstancedMT(CFragmentListMT& list, EShaderPass pass, unsigned instanceOffset,
                                               int instanceCount, unsigned chunk, EShaderBind bind,
                                               const Box& box) const
{
    const SChunkSource source = FindDrawnChunk(m_geometry, chunk, m_materialSet, pass);
    if (!source.record)
        return false;
    const SGeometryChunkRenderData& record = *source.record;
    const SGeometryChunkRenderData::SPass& state = record.m_passes[pass];
    const EShaderBind chosen = bind != SB_Instanced && record.m_shaders[bind][pass][0] != 0 ? bind : SB_Instanced;

    SFragmentObject& fragment =
        WriteChunkFragment(*this, list, source, chunk, {pass, chosen, state.m_sortGroup, 1, &box, nullptr, 0.0f});
    // The render data carry the instance renderer's stream.
    fragment.m_instanceGeometry = source.data->m_instanceRenderObjectIndex;
    fragment.m_startInstance = instanceOffset;
    fragment.m_instanceCount = instanceCount > 0 ? static_cast<uint32_t>(instanceCount) : 0;
    return true;
}

bool CEntityStaticMesh::GatherShadowLocalChunkMT(CFragmentListMT& list, unsigned chunk, unsigned mask, float fade) const
{
    const SChunkSource source = FindDrawnChunk(m_geometry, chunk, m_materialSet, SHADER_PASS_LOCAL_SHADOW);
    if (!source.record)
        return false;
    Matrix world;
    GetRenderLocalToWorld(&world);
    const Box box = TransformBox(source.record->m_bounds, world);
    return GatherChunkMT(list, SHADER_PASS_LOCAL_SHADOW, chunk, world, box, fade, mask);
}

bool CEntityStaticMesh::GetCastsLocalShadow() const
{
    if (m_shadowMode == 2)
        return true;
    if (m_shadowMode == 1)
        return false;
    return m_geometry && m_geometry->HasLocalShadowChunks();
}

bool CEntityStaticMesh::IsInRenderView() const
{
    if (m_alwaysVisibleLevel != 0)
        return true;
    const CRenderScene* scene = GWorld->GetRenderScene();
    for (uint32_t entry : m_visibleChunks)
    {
        const uint16_t id = EntryVisId(entry);
        if (id == NoVisId || (scene && scene->WasEntityVisibleLastFrame(id)))
            return true;
    }
    return false;
}
