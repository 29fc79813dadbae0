// The skinned mesh's drawing: which chunks show, and the fragments of the
// visible chunks for the views, local shadows, the X-ray and cloak overlays.
// Every fragment names the skinning constant buffer instead of carrying a
// world matrix; while r_merge_dips is on, a chunk whose range continues the
// last fragment's joins its draw when both draw alike (one batch of the
// resource, equal constants, one base vertex).
#include "engine/effects/DecalManager.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderVars.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/MaterialRes.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/resource/TextureRes.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"

#include <cstring>

namespace
{
constexpr uint32_t PassForwardLit = SGeometryChunkRenderData::FlagForwardLit;
constexpr uint32_t PassSceneEnvMap = SGeometryChunkRenderData::FlagMirrorTexture;
// The pixel texture slot where a fragment takes the environment map chosen for its surroundings.
constexpr unsigned EnvMapSlot = 9;
constexpr unsigned ForwardLightVectors = 15;

// Index 0 stands for no resource.
uint16_t RenderIndexOf(const CRenderingRes* resource) { return resource ? resource->GetRenderObjectIndex() : 0; }

// The forward lights of a box, gathered once for all fragments of a call.
struct SForwardLights
{
    Vec4 m_params[ForwardLightVectors];
    unsigned m_flags = 0; // bit 1: lights were found
    // The low two bits select one of four shader variants; with no flags gathered this is variant
    // 0.
    unsigned Variant() const { return m_flags & 3; }
    // The forward-lit constants of a fragment's open block.
    void SetConstants(CFragmentListMT& list, const float& directionalStrength) const
    {
        list.SetConst(SP_FWDirectionalStrength, &directionalStrength, sizeof(directionalStrength));
        // Without lights the parameters are not written and read as zero, because BeginZeroedBlock
        // cleared the block.
        if (m_flags & 2)
            list.SetConst(SP_FWLocalLightParams, m_params, sizeof(m_params));
    }
};

// Extends the fragment created last in this call instead of creating one
// when the merge is on and the new range continues it in the same draw.
bool MergeWithPrevious(CFragmentListMT& list, int previous, uint32_t start, uint32_t count, uint32_t baseVertex,
                       uint16_t shader)
{
    // -1 means that this call has made no fragment yet, so a chunk cannot join a draw that another
    // call left in the list. Textures and constants are not compared here; that is up to the
    // caller.
    if (previous < 0 || VMergeDips.GetInt() == 0)
        return false;
    SFragmentObject& fragment = list.m_fragments[static_cast<uint32_t>(previous)];
    // Indices are relative to the base vertex, so only ranges of one base
    // draw as one.
    if (fragment.m_startIndex + fragment.m_count != start || fragment.m_shader != shader ||
        fragment.m_baseVertex != baseVertex)
        return false;
    // A fragment at 300 with 150 indices takes a chunk that starts at 450 with 60, and then draws
    // 210 indices from 300.
    fragment.m_count += count;
    return true;
}

// Whether two chunks' constant copies hold the same values.
bool SameConstants(const CEntityMesh::SChunkShaderData* a, const CEntityMesh::SChunkShaderData* b)
{
    // Two chunks without constants are alike; one with and one without are not.
    if (!a || !b)
        return a == b;
    if (a->m_params.Count() != b->m_params.Count())
        return false;
    // Compared position by position, so equal values stored in another order count as different.
    // That costs an extra draw, not a wrong one.
    for (uint32_t i = 0; i < a->m_params.Count(); ++i)
        if (a->m_params[i].m_param != b->m_params[i].m_param || !(a->m_params[i].m_value == b->m_params[i].m_value))
            return false;
    return true;
}

void SetConstVec4(CFragmentListMT& list, EShaderParam param, const Vec4& value)
{
    const float v[4] = {value.x, value.y, value.z, value.w};
    list.SetConst(param, v, sizeof(v));
}

// Opens the shader's block with every byte zero, so that what the fragment
// does not set reads as zero.
uint32_t BeginZeroedBlock(CFragmentListMT& list, uint16_t shader)
{
    // BeginConstBlock comes first: the offset and the current shader used for clearing are read
    // after it. The caller fills the block and closes it with EndConstBlock.
    const uint32_t block = list.BeginConstBlock(shader);
    if (list.m_currentShader && list.m_currentShader->m_constantBufferSize > 0)
        std::memset(list.m_constMemory + block, 0, list.m_currentShader->m_constantBufferSize);
    return block;
}
} // namespace

// --- Chunk visibility ---

void CEntitySkinnedMesh::SetChunkVisibleByIndex(bool visible, unsigned index)
{
    // An index the resource does not have is ignored, for showing and for hiding.
    if (!m_resource || index >= m_resource->GetChunks().Count())
        return;
    const uint16_t chunk = static_cast<uint16_t>(index);
    if (visible)
    {
        // m_visibleChunks has to stay sorted: IsChunkVisible searches it by lower bound, and
        // walking it in order lets neighbouring ranges merge.
        m_visibleChunks.Insert(chunk);
        BindChunkShaders(index);
    }
    else
        m_visibleChunks.Erase(chunk);
}

void CEntitySkinnedMesh::SetChunkVisible(bool visible, const String& name)
{
    if (!m_resource)
        return;
    const ChunkArray& chunks = m_resource->GetChunks();
    // No early exit, so every chunk with this name is switched.
    for (uint32_t chunk = 0; chunk < chunks.Count(); ++chunk)
        if (chunks[chunk].m_name == name)
            SetChunkVisibleByIndex(visible, chunk);
}

void CEntitySkinnedMesh::ShowAllChunks()
{
    if (!m_resource)
        return;
    for (uint32_t chunk = 0; chunk < m_resource->GetChunks().Count(); ++chunk)
        SetChunkVisibleByIndex(true, chunk);
}

void CEntitySkinnedMesh::HideAllChunks(bool recursive)
{
    // Clears the set directly, so this works without a resource too.
    m_visibleChunks.Clear();
    if (!recursive)
        return;
    for (CPart& part : m_parts)
        if (part.m_entity)
            part.m_entity->HideAllChunks(true);
}

bool CEntitySkinnedMesh::IsChunkVisible(uint16_t chunk) const
{
    // The lower bound is the first entry not below the chunk. It may be the end or a larger chunk,
    // so both tests are needed.
    const uint32_t position = m_visibleChunks.LowerBound(chunk);
    return position < m_visibleChunks.Count() && m_visibleChunks[position] == chunk;
}

// The mesh counts as one chunk when something is visible; GatherShadowLocalChunkMT accordingly
// ignores its chunk index and gathers all visible chunks.
unsigned CEntitySkinnedMesh::GetChunkCount() const { return m_visibleChunks.Count() != 0 ? 1u : 0u; }

bool CEntitySkinnedMesh::GetCastsLocalShadow() const
{
    if (m_shadowMode == 2)
        return true;
    // Mode 0 leaves the choice to the resource and mode 2 forces the shadow. Mode 1 casts none,
    // here and in the sun shadow pass.
    if (m_shadowMode == 0)
        return m_resource && m_resource->HasLocalShadowChunks();
    return false;
}

// --- Gathering ---

void CEntitySkinnedMesh::GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short, unsigned short flags,
                                                    const Box& box) const
{
    if (!m_visible || !m_resource)
        return;
    // Bit 1 asks for the camera's passes, bit 2 for the sun shadow and bit 4 for the mirror. They
    // can be combined in one call.
    if (flags & 1)
    {
        // Drawn before the distance fade is worked out, so the fade does not hold decals back.
        if (VDrawDecalsSkinned.GetInt() != 0)
            GDecalManager.DrawDecalsMT(list, this, m_constantBufferId);
        const float fade = GetChunkDistanceVisibility(nullptr, box, EVM_Camera);
        if (fade > 0.0f)
        {
            // Both passes are tried for every visible chunk; GatherChunkListMT drops a chunk that
            // has no sort group in the pass.
            GatherChunkListMT(list, SHADER_PASS_SCENE, box, fade, 1);
            GatherChunkListMT(list, SHADER_PASS_MAIN, box, fade, 1);
            if (m_outlineGroup != 0)
                GatherChunkListMT(list, SHADER_PASS_OUTLINE, box, fade, 1);
            if (m_xrayWeight > 0.0f)
                PushChunksXRay(list, SHADER_PASS_SCENE, box);
            if (m_cloakWeight > 0.0f && m_resource->GetCloakMaterial())
            {
                TDynArray<uint16_t> chunks;
                for (uint16_t chunk : m_visibleChunks)
                    chunks.PushBack(chunk);
                // The cloak is drawn at full alpha, and its weight scales the refraction instead.
                PushChunksCustomMaterial(list, SHADER_PASS_SCENE, box, *m_resource->GetCloakMaterial(), chunks, 1.0f,
                                         m_cloakWeight);
            }
        }
    }
    if ((flags & 2) && VShadows.GetInt() != 0 && VShadowsDirectional.GetInt() != 0 && m_shadowMode != 1)
    {
        // Shadows have a visibility of their own, so a mesh faded out for the camera can still
        // cast one.
        const float fade = GetChunkDistanceVisibility(nullptr, box, EVM_Shadows);
        if (fade > 0.0f)
            GatherChunkListMT(list, SHADER_PASS_SUN_SHADOW, box, fade, 1);
    }
    // The mirror pass uses fade 1, so distance does not dissolve the mesh there.
    if (flags & 4)
        GatherChunkListMT(list, SHADER_PASS_MIRROR, box, 1.0f, 1);
}

bool CEntitySkinnedMesh::GatherShadowLocalChunkMT(CFragmentListMT& list, unsigned, unsigned mask, float fade) const
{
    // The fade and the cull mask come from the caller, and the bounds are the stored box. True
    // when at least one fragment was made.
    return GatherChunkListMT(list, SHADER_PASS_LOCAL_SHADOW, m_boundingBox, fade, mask) != 0;
}

// Walks the visible chunks twice: first to learn which passes need the environment map or forward
// lights, then to make fragments. Returns the number of fragments, which is lower than the number
// of chunks drawn when some merged.
unsigned CEntitySkinnedMesh::GatherChunkListMT(CFragmentListMT& list, EShaderPass pass, const Box& box, float fade,
                                               unsigned mask) const
{
    if (!m_resource)
        return 0;
    const SGeometryRenderData& data = m_resource->GetRenderData();
    const uint32_t chunkCount = m_resource->GetChunks().Count();
    const auto recordOf = [&](uint16_t chunk) -> const SGeometryChunkRenderData*
    {
        // Records lie set after set, as the chunk materials do. Sort group 0 means that the chunk
        // is not drawn in this pass.
        const uint32_t index = chunk + chunkCount * m_materialSet;
        if (chunk >= chunkCount || index >= data.m_chunks.Count() ||
            data.m_chunks[index].m_passes[pass].m_sortGroup == 0)
            return nullptr;
        return &data.m_chunks[index];
    };
    const EAlwaysVisibleLevel level = static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel);

    // The union of all flags lets the map and the lights be fetched once per call, and only if
    // some chunk uses them.
    uint32_t passFlags = 0;
    for (uint16_t chunk : m_visibleChunks)
        if (const SGeometryChunkRenderData* record = recordOf(chunk))
            passFlags |= record->m_passes[pass].m_flags;
    const CTextureRes* envMap =
        (passFlags & PassSceneEnvMap) ? OverrideEnvMapTexture(list.m_index, EMS_World, box, level) : nullptr;
    SForwardLights lights;
    if (passFlags & PassForwardLit)
        GWorld->GatherForwardLights(list.m_index, lights.m_flags, lights.m_params, box, level);

    list.ReserveAdditionalFragments(m_visibleChunks.Count());
    unsigned created = 0;
    // The last fragment is remembered by index, which stays right even if the list's storage moves
    // as it grows.
    int previous = -1;
    const SGeometryChunkRenderData* previousRecord = nullptr;
    const SChunkShaderData* previousConstants = nullptr;
    for (uint16_t chunk : m_visibleChunks)
    {
        const SGeometryChunkRenderData* record = recordOf(chunk);
        if (!record || (pass == SHADER_PASS_OUTLINE && !IsChunkOutlined(chunk)))
            continue;
        const SGeometryChunkRenderData::SPass& state = record->m_passes[pass];
        const bool forwardLit = (state.m_flags & PassForwardLit) != 0;
        // Below full visibility the chunk needs the dissolve shaders. If it has none for this
        // pass, it falls back to the normal ones.
        EShaderBind bind = fade >= 1.0f ? m_shaderBind : SB_Dissolve;
        if (record->m_shaders[bind][pass][0] == 0)
            bind = SB_Normal;
        const uint16_t shader = record->m_shaders[bind][pass][forwardLit ? lights.Variant() : 0];
        const SChunkShaderData* constants = GetChunkShaderData(chunk);
        const bool ownConstants = constants && constants->m_ownConstants[pass] != 0;
        // One draw keeps the first chunk's textures and constants, so only a
        // chunk of the same batch (shaders, textures, base vertex) with the
        // same constants joins it.
        const bool sameMaterial = previousRecord && previousRecord->m_batchIds[pass] == record->m_batchIds[pass] &&
                                  SameConstants(constants, previousConstants);
        // A chunk with its own constants always starts a new draw. A later chunk without them may
        // still join it if the values are equal.
        if (!ownConstants && sameMaterial &&
            MergeWithPrevious(list, previous, record->m_startIndex, record->m_indexCount, record->m_baseIndex, shader))
            continue;
        // Updated only when a new fragment starts, so the next comparison is with the chunk whose
        // textures and constants the draw really uses.
        previousRecord = record;
        previousConstants = constants;

        // A fading chunk leaves SG_GBuffer2 for SG_GBuffer3 in the scene pass; other sort groups
        // stay as they are.
        uint32_t sortGroup = state.m_sortGroup;
        if (pass == SHADER_PASS_SCENE && fade < 1.0f && sortGroup == SG_GBuffer2)
            sortGroup = SG_GBuffer3;
        // The count before CreateFragment is the index of the fragment about to be added.
        previous = static_cast<int>(list.m_fragments.Count());
        SFragmentObject& fragment = *list.CreateFragment();
        fragment.m_flags = state.m_flags | FragmentSkinnedMesh;
        fragment.m_cullMask = mask;
        fragment.m_geometry = data.m_renderObjectIndex;
        fragment.m_bounds = box;
        fragment.m_startIndex = record->m_startIndex;
        fragment.m_count = record->m_indexCount;
        fragment.m_baseVertex = record->m_baseIndex;
        fragment.m_sortBias = record->m_sortOffset;
        fragment.m_blendState = pass == SHADER_PASS_OUTLINE ? m_outlineBlendState : state.m_blendState;
        // While the X-ray is on, the ordinary fragments also switch to the alternative
        // depth-stencil state.
        fragment.m_depthStencilState = m_xrayWeight > 0.0f ? state.m_altDepthStencilState : state.m_depthStencilState;
        fragment.m_rasterizerState = state.m_rasterizerState;
        fragment.m_sortGroup = sortGroup;
        fragment.m_shader = shader;
        fragment.m_constantBuffer = m_constantBufferId;
        fragment.m_vertexTexture = record->m_vsTexture;
        std::memcpy(fragment.m_textures, record->m_psTextures, sizeof(fragment.m_textures));
        // Has to follow the copy above, which would overwrite the slot. With no map found, the
        // slot becomes 0.
        if (state.m_flags & PassSceneEnvMap)
            fragment.m_textures[EnvMapSlot] = RenderIndexOf(envMap);

        fragment.m_constBlock = BeginZeroedBlock(list, shader);
        // The chunk's constants go in before the fade and light values, so where both set the same
        // parameter the later one stands.
        if (constants)
            for (const CBParam& constant : constants->m_params)
                list.SetConst(constant);
        // A fade of 0.75 writes 0.25, and full visibility writes 0.
        SetConstVec4(list, SP_vDissolveBorderParams, Vec4(0.0f, 0.0f, 1.0f - fade, 0.0f));
        if (forwardLit)
            lights.SetConstants(list, m_directionalStrength);
        list.EndConstBlock();
        ++created;
    }
    return created;
}

unsigned CEntitySkinnedMesh::PushChunksXRay(CFragmentListMT& list, EShaderPass pass, const Box& box) const
{
    if (!m_resource || !m_resource->GetXRayMaterial())
        return 0;
    TDynArray<uint16_t> chunks;
    // Each pair ties a chunk drawn for the X-ray (first) to the ordinary chunk that must be
    // visible for it (second).
    for (const CAnimSkinnedMeshRes::XRayPair& pair : m_resource->GetXRayPairs())
        if (IsChunkVisible(pair.second))
            chunks.PushBack(pair.first);
    return PushChunksCustomMaterial(list, pass, box, *m_resource->GetXRayMaterial(), chunks, m_xrayWeight, 1.0f);
}

// Draws the given chunks with one material in place of their own; the X-ray and the cloak both
// come through here. Returns the number of fragments made.
unsigned CEntitySkinnedMesh::PushChunksCustomMaterial(CFragmentListMT& list, EShaderPass pass, const Box& box,
                                                      const CChunkMaterial& material, const TDynArray<uint16_t>& chunks,
                                                      float alpha, float refractionFactor) const
{
    if (!m_resource || chunks.Count() == 0)
        return 0;
    const EAlwaysVisibleLevel level = static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel);
    const int32_t envSource = material.m_material ? material.m_material->m_mirrorMode : 0;
    const CTextureRes* envMap =
        envSource == EMS_World || envSource == EMS_MirrorOrWorld
            ? OverrideEnvMapTexture(list.m_index, static_cast<EEnvMapSource>(envSource), box, level)
            : nullptr;
    const bool forwardLit = (material.m_passFlags[pass] & PASS_FLAG_FORWARD_LIT) != 0;
    SForwardLights lights;
    if (forwardLit)
        GWorld->GatherForwardLights(list.m_index, lights.m_flags, lights.m_params, box, level);
    // Always the material's first set of shaders, whatever shaders the mesh has bound.
    const uint16_t shader = RenderIndexOf(material.m_shaders[0][pass][forwardLit ? lights.Variant() : 0]);
    const ChunkArray& meshChunks = m_resource->GetChunks();

    list.ReserveAdditionalFragments(chunks.Count());
    unsigned created = 0;
    int previous = -1;
    for (uint16_t chunk : chunks)
    {
        // The list need not come from m_visibleChunks: the X-ray passes chunks from the resource's
        // pairs, so each index is checked.
        if (chunk >= meshChunks.Count())
            continue;
        const CChunk& range = meshChunks[chunk];
        // Three indices per primitive: 50 primitives make 150.
        const uint32_t count = 3 * range.m_primCount;
        // All chunks here share material and constants, so only range and base vertex can keep two
        // of them apart.
        if (MergeWithPrevious(list, previous, range.m_startIndex, count, range.m_baseIndex, shader))
            continue;
        previous = static_cast<int>(list.m_fragments.Count());
        SFragmentObject& fragment = *list.CreateFragment();
        fragment.m_flags = (material.m_passFlags[pass] & PASS_FLAG_REFRACTION) | FragmentSkinnedMesh | 1;
        fragment.m_cullMask = 1;
        fragment.m_geometry = m_resource->GetRenderData().m_renderObjectIndex;
        fragment.m_bounds = box;
        fragment.m_startIndex = range.m_startIndex;
        fragment.m_count = count;
        fragment.m_baseVertex = range.m_baseIndex;
        fragment.m_blendState = material.m_blendStates[pass];
        fragment.m_depthStencilState = material.m_depthStencilStates[pass];
        fragment.m_rasterizerState = material.m_rasterizerStates[pass];
        fragment.m_sortGroup = material.m_sortGroups[pass];
        fragment.m_shader = shader;
        fragment.m_constantBuffer = m_constantBufferId;
        fragment.m_vertexTexture = RenderIndexOf(material.m_shaderBind.m_vsTexture);
        for (unsigned t = 0; t < CShaderBind::PixelSlotCount; ++t)
            fragment.m_textures[t] = RenderIndexOf(material.m_shaderBind.m_psTextures[t]);
        // Replaced only when a map was found; otherwise the slot keeps the material's own texture.
        if (envMap)
            fragment.m_textures[EnvMapSlot] = RenderIndexOf(envMap);

        fragment.m_constBlock = BeginZeroedBlock(list, shader);
        for (const CBParam& constant : material.m_shaderBind.m_constants)
        {
            // A refraction scale of 0.5 at a factor of 0.4 is sent as 0.2. The alpha multiplier is
            // replaced by the given alpha, not scaled. Both are written only if the material has
            // the constant; the others go through unchanged.
            if (constant.m_param == SP_fRefractionScale)
                list.SetConst(
                    CBParam{Vec4(constant.m_value.x * refractionFactor, 0.0f, 0.0f, 0.0f), SP_fRefractionScale});
            else if (constant.m_param == SP_fAlphaMultiplier)
                list.SetConst(CBParam{Vec4(alpha, 0.0f, 0.0f, 0.0f), SP_fAlphaMultiplier});
            else
                list.SetConst(constant);
        }
        if (forwardLit)
            lights.SetConstants(list, m_directionalStrength);
        list.EndConstBlock();
        ++created;
    }
    return created;
}
