// Chunk materials of a geometry: the material of each chunk found up the
// folders and per material set, its shaders selected and bound, the chunk
// bounds grown by the material's vertex displacement, the batch numbers, and
// the render records the renderer draws from.
#include "core/log/Log.h"
#include "engine/resource/GeometryBaseRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceRender.h"
#include "engine/resource/ShaderReflection.h"
#include "engine/resource/ShaderSelection.h"

#include <cstring>

namespace
{
// Bit of the material's m_flags that lets CreateChunkMaterials take a chunk's visibility distance
// from the material's m_chunkOverride.
constexpr uint32_t OptionOverridesVisibility = 1u << 26;

// Returns a pointer into the map, so the result lasts only while the map keeps that entry. Null
// means the key is absent, which callers tell apart from an empty text.
template <class TMapType>
const String* FindText(const TMapType& map, const char* key)
{
    const auto* entry = map.Find(String(key));
    return entry ? &entry->second : nullptr;
}

// What the shader selection reads of a chunk material and its material.
SShaderSelectInput SelectInput(const CChunkMaterial& chunk, const CMaterialRes& material)
{
    SShaderSelectInput in;
    // A material without a "Name" string is selected as the "opaque" family.
    const String* family = FindText(material.m_strings, "Name");
    in.m_family = family ? *family : String("opaque");
    // Each comma-separated part becomes one define, so "A,B" gives two. SetShaderResAndSortGroups
    // also passes these defines to DisplacementBound.
    if (const String* custom = FindText(material.m_strings, "CustomParams"))
        custom->Split(String(","), in.m_defines);
    in.m_flags = material.m_flags;
    in.m_alphaMode = static_cast<uint32_t>(material.m_alphaMode);
    in.m_blendMode = static_cast<uint32_t>(material.m_blendMode);
    in.m_cullTest = static_cast<uint32_t>(material.m_cullTest);
    in.m_mirrorMode = static_cast<uint32_t>(material.m_mirrorMode);
    in.m_diffuseFiltering = static_cast<uint32_t>(material.m_diffuseFiltering);
    in.m_detailBlend = static_cast<uint32_t>(material.m_detailBlend);
    // The chunk's own pass flags go into the selection, and SetShaderResAndSortGroups writes the
    // selected ones back over them. A second run therefore starts from the flags the first one
    // left. The size is the destination's, so both arrays must have the same layout.
    std::memcpy(in.m_passFlags, chunk.m_passFlags, sizeof(in.m_passFlags));
    return in;
}

CShaderRes* LoadShader(const CPath& path) { return GShaderRes.GetRes(path, 0); }

// Null both for a null shader and for one whose reflection the renderer does not find; callers
// that must treat the two differently test the shader first.
const CShaderReflection* ShaderReflectionOf(const CShaderRes* shader)
{
    return shader ? ResourceRender().FindShaderReflection(shader->GetRenderObjectIndex()) : nullptr;
}

// Index 0 stands for "no resource" in the render records, which is also what UpdateRenderData's
// memset leaves in skipped shader slots.
uint16_t IndexOf(const CRenderingRes* resource) { return resource ? resource->GetRenderObjectIndex() : 0; }

// The material of a name in the nearest "materials" folder up the path's
// folders; the manager's default when none has it (null without one).
CMaterialRes* FindMaterial(const CPath& path, const String& name)
{
    // The last component is the file itself. A path "a/b/c" has three components and so two
    // folders: "a/b/materials/" is tried first, then "a/materials/".
    const uint32_t folders = path.GetComponentCount() > 0 ? path.GetComponentCount() - 1 : 0;
    // A path without folders looks in the top "materials" folder.
    if (folders == 0)
        return GMaterialRes.GetRes(String("materials/") + name, 0);
    for (uint32_t depth = folders; depth >= 1; --depth)
    {
        // Rebuilds the folder prefix from the first depth components, each followed by a slash;
        // one component fewer is taken on each turn.
        String candidate;
        for (uint32_t i = 0; i < depth; ++i)
            candidate = candidate + path.GetComponent(i) + String("/");
        CMaterialRes* material = GMaterialRes.GetRes(candidate + String("materials/") + name, 0);
        // A default material only means that this folder has none, so the search goes on. At depth
        // 1 there is no folder left to try and the result is returned as it is, default or null
        // included.
        if (depth == 1 || (material && !GMaterialRes.IsDefaultRes(material)))
            return material;
        // The default that is passed over gives its reference back here, because only the returned
        // material reaches a dependency list that will release it later.
        if (material)
            material->RemoveRef(0);
    }
    return nullptr;
}

// The depth-stencil state skinned entities may use in place of a pass's.
uint8_t AlternateDepthStencilState(uint8_t state)
{
    // The mapping is applied once and not chained. A state that is not listed has no alternate and
    // stands for itself, so the result can be used without a further test.
    switch (state)
    {
        case 0: return 1;
        case 9: return 11;
        case 10: return 12;
        case 24: return 25;
        default: return state;
    }
}

// Turns the selected pass flags into the record's flags. FlagDrawn is set for each pass, even one
// without a shader, so it does not tell whether the pass has something to draw.
uint32_t PassRenderFlags(const CChunkMaterial& material, unsigned pass, int32_t mirrorMode)
{
    const uint8_t passFlags = material.m_passFlags[pass];
    uint32_t flags = SGeometryChunkRenderData::FlagDrawn;
    if (passFlags & PASS_FLAG_REFRACTION)
        flags |= SGeometryChunkRenderData::FlagRefraction;
    if (passFlags & PASS_FLAG_FORWARD_LIT)
        flags |= SGeometryChunkRenderData::FlagForwardLit;
    // The mode alone is not enough: the flag is set only if the pass's first shader really uses
    // pixel texture slot 9. A pass without a shader or reflection goes without the flag.
    if (mirrorMode == 1 || mirrorMode == 3)
    {
        const CShaderReflection* object = ShaderReflectionOf(material.m_shaders[0][pass][0]);
        if (object && object->m_pixelTextures[9].m_used)
            flags |= SGeometryChunkRenderData::FlagMirrorTexture;
    }
    return flags;
}

// Compares the shader pointers of the whole table, not just those of one pass. A difference in any
// variant, pass or light variant therefore splits the batch in every pass.
bool SameTables(const CChunkMaterial& a, const CChunkMaterial& b)
{
    return std::memcmp(a.m_shaders, b.m_shaders, sizeof(a.m_shaders)) == 0;
}

// Whether the chunk material binds the same textures as the previous one in
// every slot its shader object uses.
bool SameUsedTextures(const CShaderReflection& object, const CShaderBind& a, const CShaderBind& b)
{
    if (object.m_vertexTexture.m_used && a.m_vsTexture != b.m_vsTexture)
        return false;
    for (unsigned i = 0; i < CShaderReflection::PixelTextureCount; ++i)
    {
        if (object.m_pixelTextures[i].m_used && a.m_psTextures[i] != b.m_psTextures[i])
            return false;
    }
    return true;
}
} // namespace

// Fills the chunk material's shader table and its per-pass states from its material. Without a
// material nothing is touched and the earlier values stay. It must run before BindShaders, which
// reads the shader table, and before the record update, which copies the states.
void CChunkMaterial::SetShaderResAndSortGroups()
{
    if (!m_material)
        return;
    const SShaderSelectInput in = SelectInput(*this, *m_material);
    // Only stored here; CreateChunkMaterials later grows the chunk's bounds by it on all sides.
    m_displacementBound = DisplacementBound(in.m_defines, m_material->m_params);
    SShaderSelection selection;
    SelectShaders(in, selection);
    LoadShaderTable(in, selection, m_shaders, LoadShader);
    std::memcpy(m_passFlags, selection.m_passFlags, sizeof(m_passFlags));
    std::memcpy(m_blendStates, selection.m_blendStates, sizeof(m_blendStates));
    std::memcpy(m_rasterizerStates, selection.m_rasterizerStates, sizeof(m_rasterizerStates));
    std::memcpy(m_depthStencilStates, selection.m_depthStencilStates, sizeof(m_depthStencilStates));
    std::memcpy(m_sortGroups, selection.m_sortGroups, sizeof(m_sortGroups));
    m_decalsAllowed = selection.m_decalsAllowed;
}

// Works in two stages. The first finds each entry's material and creates its shaders and bindings;
// the second compares neighbouring entries by these to number the batches. Entries lie set after
// set: with 3 chunks, chunk 2 of set 1 is entry 1 * 3 + 2 = 5.
void CGeometryBaseRes::CreateChunkMaterials()
{
    const bool skinned = IsSkinned();
    m_hasLocalShadowChunks = false;
    const uint32_t chunkCount = m_chunks.Count();
    const uint32_t setCount = GetMaterialSetCount();
    // A description-only load still finds the materials and lists them as dependencies, but it
    // creates no shaders and leaves bounds, visibility distances and batch numbers alone.
    const bool descriptionOnly = (m_loadFlags & LOAD_FLAG_DESC) != 0;
    Dependencies& dependencies = GetDependencyList();

    for (uint32_t set = 0; set < setCount; ++set)
    {
        for (uint32_t c = 0; c < chunkCount && set * chunkCount + c < m_chunkMaterials.Count(); ++c)
        {
            CChunkMaterial& material = m_chunkMaterials[set * chunkCount + c];
            // Set 0 is handled first, so this entry already has its final material when a later
            // set falls back to it.
            const CChunkMaterial& first = m_chunkMaterials[c];
            if (set > 0)
                material.SetFlags(skinned ? 1 : 0);
            material.m_material = FindMaterial(GetPath(), GetChunkMaterialName(set, c));

            // A set without its own material reuses the first set's material
            // and parameters.
            if (set > 0 && (!material.m_material || GMaterialRes.IsDefaultRes(material.m_material)))
            {
                // The default material found for this set is given back before the pointer is
                // replaced; otherwise its reference would have no dependency entry to release it.
                if (material.m_material)
                    material.m_material->RemoveRef(0);
                material.m_vectorParams = first.m_vectorParams;
                material.m_stringParams = first.m_stringParams;
                material.m_material = first.m_material;
                // The shared material gets its own entry in the dependency list below, and
                // RemoveDependencies drops one reference per entry, so each sharing set needs a
                // reference of its own.
                if (material.m_material)
                    material.m_material->AddRef(true, 0);
            }
            if (!material.m_material)
                continue;
            dependencies.PushBack(material.m_material);
            if (!descriptionOnly)
                CreateChunkMaterial(material);
        }
    }
    if (descriptionOnly)
        return;

    // Bounds, visibility distances and batch numbers.
    for (uint16_t& counter : m_batchCounters)
        counter = 0;
    // These carry over from pass to pass and set to set. A pass's first chunk is compared with the
    // last chunk handled before it, so its numbers may begin at 0 or 1; what counts is that
    // neighbouring runs differ. The counters go on across sets too.
    const CChunkMaterial* previous = nullptr;
    const CChunk* previousChunk = nullptr;
    const CShaderReflection* previousObject = nullptr;
    for (uint32_t set = 0; set < setCount; ++set)
    {
        for (uint32_t pass = 0; pass < ShaderPassCount; ++pass)
        {
            for (uint32_t c = 0; c < chunkCount && set * chunkCount + c < m_chunkMaterials.Count(); ++c)
            {
                CChunkMaterial& material = m_chunkMaterials[set * chunkCount + c];
                CChunk& chunk = m_chunks[c];
                // Bounds and visibility distance belong to the chunk, which all sets share, so
                // they are set on one turn only and by the first set's material. Without this test
                // the bounds would grow again for every pass and set.
                if (set == 0 && pass == 0)
                {
                    // With a bound of 0.5, a box from -1 to 1 on an axis becomes one from -1.5 to
                    // 1.5, so displaced vertices stay inside.
                    const float grow = material.m_displacementBound;
                    chunk.m_bounds.min = chunk.m_bounds.min - Vec3(grow, grow, grow);
                    chunk.m_bounds.max = chunk.m_bounds.max + Vec3(grow, grow, grow);
                    const bool overrides =
                        material.m_material && (material.m_material->m_flags & OptionOverridesVisibility);
                    chunk.m_visibilityDistance = overrides ? material.m_material->m_chunkOverride : -2.0f;
                }

                // A run of chunks sharing shaders, used textures, constants
                // and base vertex shares a batch number in the pass.
                // A shader without an object of its own counts as one that
                // uses no texture and no constant, as the table's empty slot.
                static const CShaderReflection NoObject;
                const CShaderReflection* object = nullptr;
                if (previous)
                {
                    // Without a shader in this pass the object stays null, "same" becomes false,
                    // and the chunk starts a new batch number.
                    const CShaderRes* shader = material.m_shaders[0][pass][0];
                    if (shader)
                    {
                        object = ShaderReflectionOf(shader);
                        if (!object)
                            object = &NoObject;
                    }
                    bool same = object && SameUsedTextures(*object, material.m_shaderBind, previous->m_shaderBind);
                    if (same && previousObject)
                    {
                        same = object->m_constants.Count() == previousObject->m_constants.Count() &&
                               material.m_shaderBind.m_constants.Count() == previous->m_shaderBind.m_constants.Count();
                    }
                    same = same && SameTables(material, *previous) && chunk.m_baseIndex == previousChunk->m_baseIndex;
                    if (!same)
                        ++m_batchCounters[pass];
                }
                // If the first two of three chunks match and the third differs, the first pass of
                // set 0 gives them 0, 0 and 1.
                material.m_batchIds[pass] = m_batchCounters[pass];
                previous = &material;
                previousChunk = &chunk;
                previousObject = object;
            }
        }
    }
}

// Selection has to come first, because BindShaders learns from the selected shaders which
// constants and textures to bind. The shadow flag is only raised here; CreateChunkMaterials lowers
// it before its first chunk.
void CGeometryBaseRes::CreateChunkMaterial(CChunkMaterial& material)
{
    material.SetShaderResAndSortGroups();
    BindShaders(material, GetDependencyList());
    if (material.m_sortGroups[SHADER_PASS_LOCAL_SHADOW] != 0)
        m_hasLocalShadowChunks = true;
}

// Binds the values and textures that the selected shaders declare, and appends each shader and
// texture in use to the list. A shader in two slots gets two entries; UnbindShaders walks the same
// slots and takes out one entry for each.
void CGeometryBaseRes::BindShaders(CChunkMaterial& material, Dependencies& list)
{
    if (!material.m_material)
        return;
    // The chunk's values, overridden by the material's.
    const TMap<String, Vec4> vectors = TMap<String, Vec4>() + material.m_vectorParams + material.m_material->m_params;
    const TMap<String, String> texts =
        TMap<String, String>() + material.m_stringParams + material.m_material->m_strings;

    // The constants and texture slots every shader of the table declares.
    TDynArray<EShaderParam> declared;
    CShaderReflection::STextureDesc vertexDesc;
    CShaderReflection::STextureDesc pixelDescs[CShaderReflection::PixelTextureCount];
    for (auto& variant : material.m_shaders)
    {
        for (auto& pass : variant)
        {
            // The first light variant decides for the whole pass: without it the others are
            // ignored. UnbindShaders and UpdateRenderData use the same test, and the three must
            // agree or list and records would no longer match the table.
            if (!pass[0])
                continue;
            // Only the first light variant's reflection is read, so it speaks for all light
            // variants of the pass.
            if (const CShaderReflection* object = ShaderReflectionOf(pass[0]))
            {
                for (const CShaderReflection::CConstantDesc& constant : object->m_constants)
                {
                    if (!declared.Contains(constant.m_param))
                        declared.PushBack(constant.m_param);
                }
                // The first shader that uses a slot fixes its description; later shaders using the
                // same slot do not change it.
                if (object->m_vertexTexture.m_used && !vertexDesc.m_used)
                    vertexDesc = object->m_vertexTexture;
                for (unsigned i = 0; i < CShaderReflection::PixelTextureCount; ++i)
                {
                    if (object->m_pixelTextures[i].m_used && !pixelDescs[i].m_used)
                        pixelDescs[i] = object->m_pixelTextures[i];
                }
            }
            for (CShaderRes* shader : pass)
            {
                if (shader)
                    list.PushBack(shader);
            }
        }
    }

    CShaderBind& bind = material.m_shaderBind;
    bind.Reset();
    // Read from the merged texts, so a chunk's own string counts when the material has none. The
    // shader selection, in contrast, looks at the material's strings alone.
    const String* custom = FindText(texts, "CustomParams");
    bind.BindConstants(vectors, declared, custom ? *custom : String());
    bind.BindVSTextures(texts, vertexDesc);
    bind.BindPSTextures(texts, pixelDescs);
    if (bind.m_vsTexture)
        list.PushBack(bind.m_vsTexture);
    for (CTextureRes* texture : bind.m_psTextures)
    {
        if (texture)
            list.PushBack(texture);
    }
}

// Takes out of the list what BindShaders put in, found through the material's shader table and
// bindings. It must therefore run while these are still in place, before CleanChunkMaterial resets
// the bindings. It releases no reference and leaves the material as it is.
void CGeometryBaseRes::UnbindShaders(CChunkMaterial& material, Dependencies& list)
{
    for (auto& variant : material.m_shaders)
    {
        for (auto& pass : variant)
        {
            if (!pass[0])
                continue;
            for (CShaderRes* shader : pass)
            {
                if (shader)
                    RemoveDependency(list, shader);
            }
        }
    }
    const CShaderBind& bind = material.m_shaderBind;
    if (bind.m_vsTexture)
        RemoveDependency(list, bind.m_vsTexture);
    for (CTextureRes* texture : bind.m_psTextures)
    {
        if (texture)
            RemoveDependency(list, texture);
    }
}

// Forgets the material without releasing it: the reference belongs to the dependency list's entry,
// and a RemoveRef here would count it twice. The shader table stays.
void CGeometryBaseRes::CleanChunkMaterial(CChunkMaterial& material)
{
    material.m_material = nullptr;
    material.m_shaderBind.Reset();
}

// Hands the whole dependency list to the caller and empties the geometry's own. No reference is
// dropped here, so the resources stay referenced until the caller releases the list, as
// RemoveDependencies does.
void CGeometryBaseRes::CleanChunks(Dependencies& out)
{
    Dependencies& dependencies = GetDependencyList();
    out = dependencies;
    dependencies.Clear();
    const uint32_t chunkCount = m_chunks.Count();
    for (uint32_t i = 0; i < m_chunkMaterials.Count(); ++i)
    {
        CChunkMaterial& material = m_chunkMaterials[i];
        // Entries past the first set lose their parameters, which may be copies of the first
        // set's. The first set keeps its own, as CreateChunkMaterials copies from them again. With
        // 2 chunks, entries 0 and 1 keep theirs.
        if (i >= chunkCount)
        {
            material.m_vectorParams.Clear();
            material.m_stringParams.Clear();
        }
        CleanChunkMaterial(material);
    }
}

// Takes out one entry at most, even if the resource is listed several times, and does not release
// its reference. A resource that is not listed changes nothing.
void CGeometryBaseRes::RemoveDependency(Dependencies& list, const CEngineRes* resource)
{
    // The index Count() - 1 below would wrap around on an empty list.
    if (list.Empty())
        return;
    if (list[list.Count() - 1] == resource)
    {
        list.PopBack();
        return;
    }
    for (uint32_t i = 0; i < list.Count(); ++i)
    {
        if (list[i] == resource)
        {
            list.RemoveAt(i);
            return;
        }
    }
}

// Releases one reference for each entry, so a resource listed twice must have been referenced
// twice.
void CGeometryBaseRes::RemoveDependencies(Dependencies& list)
{
    for (CEngineRes* resource : list)
        resource->RemoveRef(0);
    list.Clear();
}

// Copies chunks and chunk materials into flat records, one per chunk material. It has to run after
// CreateChunkMaterials, whose grown bounds, states and batch numbers it copies, and again after
// any change to them.
void CGeometryBaseRes::UpdateRenderData()
{
    const uint32_t chunkCount = m_chunks.Count();
    m_renderData.m_chunkCount = chunkCount;
    m_renderData.m_renderObjectIndex = GetRenderObjectIndex();
    m_renderData.m_instanceRenderObjectIndex = SGeometryRenderData::s_instanceStream;
    m_renderData.m_chunks.Resize(m_chunkMaterials.Count());

    // The count test protects the modulo below. With 3 chunks, entry 5 takes its geometry from
    // chunk 5 % 3 = 2.
    for (uint32_t i = 0; i < m_chunkMaterials.Count() && chunkCount > 0; ++i)
    {
        const CChunkMaterial& material = m_chunkMaterials[i];
        const CChunk& chunk = m_chunks[i % chunkCount];
        SGeometryChunkRenderData& record = m_renderData.m_chunks[i];
        record.m_bounds = chunk.m_bounds;
        record.m_baseIndex = chunk.m_baseIndex;
        record.m_startIndex = chunk.m_startIndex;
        // Three indices per primitive: 100 primitives give 300.
        record.m_indexCount = 3 * chunk.m_primCount;
        record.m_sortOffset = material.m_material ? material.m_material->m_sortOffset : 0.0f;
        record.m_mirrorMode = material.m_material ? material.m_material->m_mirrorMode : 0;

        const CShaderBind& bind = material.m_shaderBind;
        record.m_vsTexture = IndexOf(bind.m_vsTexture);
        for (unsigned t = 0; t < CShaderBind::PixelSlotCount; ++t)
            record.m_psTextures[t] = IndexOf(bind.m_psTextures[t]);
        // Passes without a first shader are skipped below, so their slots have to be cleared here
        // or they could keep indices from an earlier update.
        std::memset(record.m_shaders, 0, sizeof(record.m_shaders));
        for (unsigned v = 0; v < CChunkMaterial::ShaderVariantCount; ++v)
        {
            for (unsigned p = 0; p < ShaderPassCount; ++p)
            {
                if (!material.m_shaders[v][p][0])
                    continue;
                for (unsigned l = 0; l < CChunkMaterial::LightVariantCount; ++l)
                    record.m_shaders[v][p][l] = IndexOf(material.m_shaders[v][p][l]);
            }
        }

        for (unsigned p = 0; p < ShaderPassCount; ++p)
        {
            SGeometryChunkRenderData::SPass& pass = record.m_passes[p];
            pass.m_sortGroup = material.m_sortGroups[p];
            pass.m_blendState = material.m_blendStates[p];
            pass.m_depthStencilState = material.m_depthStencilStates[p];
            pass.m_altDepthStencilState = AlternateDepthStencilState(material.m_depthStencilStates[p]);
            pass.m_rasterizerState = material.m_rasterizerStates[p];
            // Reads the record's mirror mode, which must already be set above.
            pass.m_flags = PassRenderFlags(material, p, record.m_mirrorMode);
        }
        std::memcpy(record.m_batchIds, material.m_batchIds, sizeof(record.m_batchIds));
    }
}

// Changes the render record only. The material keeps its selected sort groups, so a call with
// fading false restores them, and UpdateRenderData also undoes the fading.
void CGeometryBaseRes::SetChunkMaterialFading(uint32_t chunkMaterial, bool fading)
{
    // Sort group 8 is the G-buffer's second list, 9 the one drawn after it.
    constexpr uint32_t Opaque = 8;
    constexpr uint32_t Fading = 9;
    // Both counts are tested because the records are sized only by UpdateRenderData and may be
    // fewer than the chunk materials.
    if (chunkMaterial >= m_chunkMaterials.Count() || chunkMaterial >= m_renderData.m_chunks.Count())
        return;
    const CChunkMaterial& material = m_chunkMaterials[chunkMaterial];
    SGeometryChunkRenderData& record = m_renderData.m_chunks[chunkMaterial];
    for (unsigned p = 0; p < ShaderPassCount; ++p)
    {
        const uint32_t selected = material.m_sortGroups[p];
        // With fading on, a pass in group 8 moves to 9; passes in other groups keep theirs.
        record.m_passes[p].m_sortGroup = fading && selected == Opaque ? Fading : selected;
    }
}
