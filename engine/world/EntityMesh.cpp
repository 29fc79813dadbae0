/*
 * Holds two kinds of state: a private copy of the material constants for each chunk of a mesh, and
 * a static registry of the meshes with an outline. Chunk records are first sized to the geometry,
 * then filled from its chunk materials, mostly on first access, so parameter calls made before
 * sizing find no chunks. Parameter reads and writes by chunk index, by name or over the whole mesh
 * meet in FindParam, which binds the record before searching it. Outlines run separately:
 * SetOutlineGroup creates or redirects a registry entry, and the per-tick UpdateOutlineAlpha moves
 * its alpha and removes it once faded.
 */
#include "engine/world/EntityMesh.h"

#include "core/base/Path.h"
#include "core/log/Log.h"
#include "engine/resource/GeometryBaseRes.h"
#include "engine/resource/MaterialRes.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptObject.h"

#include <algorithm>
#include <cmath>

// Keyed by raw mesh pointers that UpdateOutlineAlpha dereferences, so a mesh has to leave the
// registry before it is destroyed.
TArrayMap<CEntityMesh*, CEntityMesh::SOutlineEntry> CEntityMesh::s_outlined;
float CEntityMesh::s_outlineAlpha[CEntityMesh::OutlineGroupCount] = {};

namespace
{
constexpr uint8_t ChunkOutlined = 0xFF;
// The system texture "black_cube", the blank environment map.
constexpr unsigned BlankEnvMapIndex = 12;

// The format must hold exactly one %s; messages with other arguments call PrintF directly.
void LogError(const char* format, const char* text) { GLogSystem.PrintF(nullptr, LOG_ERROR, format, text); }

Vec4 Splat(float value) { return Vec4(value, value, value, value); }
} // namespace

CEntityMesh::~CEntityMesh()
{
    // The animators and the outline registry refer to the mesh by address, so both references must
    // go while it still exists.
    CMaterialParamUpdater::DropUpdatersOf(this);
    UnregisterOutline(this);
}

// Gives an empty string without a resource, so the error paths can call it even when the missing
// resource is the error.
String CEntityMesh::GetResourcePath() const
{
    const CGeometryBaseRes* resource = GetResource();
    return resource ? resource->GetPath().AsString() : String("");
}

// --- Shader binding ---

void CEntityMesh::ResizeChunkShaderData(const CGeometryBaseRes& resource)
{
    m_chunkShaderData.Resize(resource.GetChunks().Count());
}

void CEntityMesh::BindShaders(EShaderBind bind)
{
    const CGeometryBaseRes* resource = GetResource();
    if (!resource)
        return;
    // No constants are copied here: new records stay unbound until FindParam or BindChunkShaders
    // first needs them. Without a resource the variant is not stored either.
    m_shaderBind = bind;
    ResizeChunkShaderData(*resource);
}

void CEntityMesh::RebindShaders()
{
    const CGeometryBaseRes* resource = GetResource();
    if (!resource)
        return;
    ResizeChunkShaderData(*resource);
    // Unbound records are skipped because their first use copies from the current set anyway.
    // Bound ones are copied afresh, which discards values set through the parameter calls.
    for (uint32_t chunk = 0; chunk < m_chunkShaderData.Count(); ++chunk)
        if (m_chunkShaderData[chunk].m_bound)
            BindChunkShadersInternal(resource, chunk);
}

void CEntityMesh::BindChunkShaders(unsigned chunk)
{
    const CGeometryBaseRes* resource = GetResource();
    // A bound record is left alone; copying again would overwrite values changed since it was
    // bound.
    if (resource && chunk < m_chunkShaderData.Count() && !m_chunkShaderData[chunk].m_bound)
        BindChunkShadersInternal(resource, chunk);
}

void CEntityMesh::BindChunkShadersInternal(const CGeometryBaseRes* resource, unsigned chunk)
{
    // Materials lie set after set. With 4 chunks, chunk 1 of set 2 uses entry 1 + 4 * 2 = 9.
    const uint32_t material = chunk + resource->GetChunks().Count() * m_materialSet;
    // Out of range, the record keeps what it had; one that was never bound stays unbound with an
    // empty list, so parameter lookups on it find nothing.
    if (chunk >= m_chunkShaderData.Count() || material >= resource->GetChunkMaterials().Count())
        return;
    const CShaderBind& bind = resource->GetChunkMaterials()[material].m_shaderBind;
    SChunkShaderData& record = m_chunkShaderData[chunk];
    // Without the clear, a second bind would append behind the old constants, and FindParam, which
    // returns the first match, would keep finding the stale ones.
    record.m_params.Clear();
    for (const CBParam& param : bind.m_constants)
        record.m_params.PushBack(param);
    record.m_bufferState = bind.m_bufferState;
    record.m_bound = true;
}

const CTextureRes* CEntityMesh::OverrideEnvMapTexture(unsigned thread, EEnvMapSource source, const Box& box,
                                                      EAlwaysVisibleLevel level)
{
    // Both mirror sources are treated by their fallback alone, since no mirror is looked up here:
    // EMS_MirrorOrWorld takes the world's map and EMS_MirrorOrOwn ends at the blank cube.
    if (source == EMS_World || source == EMS_MirrorOrWorld)
        return GWorld->GatherEnvMap(thread, box, level);
    return GResourceSystem.m_systemTextures[BlankEnvMapIndex];
}

// --- Chunks ---

int CEntityMesh::GetChunkByName(const char* name) const
{
    const CGeometryBaseRes* resource = GetResource();
    if (!resource || !name)
        return -1;
    // The records may not match the resource yet. Before they are sized the count is 0 and every
    // name gives -1; a hit is therefore a valid index into both arrays.
    const uint32_t count = std::min(m_chunkShaderData.Count(), resource->GetChunks().Count());
    for (uint32_t chunk = 0; chunk < count; ++chunk)
        if (resource->GetChunks()[chunk].m_name == String(name))
            return static_cast<int>(chunk);
    return -1;
}

Box CEntityMesh::GetChunkBoundingBox(const char* name) const
{
    const int chunk = GetChunkByName(name);
    // An index of 0 or more is only returned when there is a resource, so it needs no second null
    // check here.
    return chunk < 0 ? Box::Empty() : GetResource()->GetChunks()[static_cast<uint32_t>(chunk)].m_bounds;
}

String CEntityMesh::GetChunkName(unsigned chunk) const
{
    const CGeometryBaseRes* resource = GetResource();
    // Checked against the resource rather than the records, so names can be read before the
    // records are sized, unlike GetChunkByName.
    return resource && chunk < resource->GetChunks().Count() ? resource->GetChunks()[chunk].m_name : String("");
}

const CEntityMesh::SChunkShaderData* CEntityMesh::GetChunkShaderData(unsigned chunk) const
{
    // The record may still be unbound, as this const accessor does not bind it. The pointer leads
    // into the array, so do not keep it across calls that resize the records.
    return chunk < m_chunkShaderData.Count() ? &m_chunkShaderData[chunk] : nullptr;
}

// --- Material parameters ---

CBParam* CEntityMesh::FindParam(unsigned chunk, EShaderParam param)
{
    // Callers must have checked that chunk is below the record count: BindChunkShaders ignores a
    // bad index, but the loop below indexes without a test.
    BindChunkShaders(chunk);
    for (CBParam& constant : m_chunkShaderData[chunk].m_params)
        if (constant.m_param == param)
            return &constant;
    return nullptr;
}

bool CEntityMesh::GetDefaultMaterialParam(const String& name, unsigned chunk, unsigned set, Vec4& out) const
{
    const CGeometryBaseRes* resource = GetResource();
    if (!resource)
        return false;
    // Uses the set passed in, not m_materialSet, so defaults of a set that is not in use can be
    // read too.
    const uint32_t material = chunk + resource->GetChunks().Count() * set;
    if (material >= resource->GetChunkMaterials().Count())
        return false;
    const CMaterialRes* res = resource->GetChunkMaterials()[material].m_material;
    return res && res->GetShaderDefaultParam(name, out);
}

// Not const, because reading a chunk for the first time binds its record.
bool CEntityMesh::GetMaterialParamChunk(EShaderParam param, Vec4& out, unsigned chunk)
{
    if (chunk >= m_chunkShaderData.Count())
    {
        LogError("GetMaterialParamChunk error: %s\n", GetResourcePath().c_str());
        return false;
    }
    const CBParam* constant = FindParam(chunk, param);
    if (!constant)
        return false;
    out = constant->m_value;
    return true;
}

void CEntityMesh::SetMaterialParamChunk(EShaderParam param, const Vec4& value, unsigned chunk, bool multiplyByDefault)
{
    if (chunk >= m_chunkShaderData.Count())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "SetMaterialParamChunk error: invalid chunk index %u, '%s'\n", chunk,
                          GetResourcePath().c_str());
        return;
    }
    // Binding happens inside this lookup, before the write. Were the value written to an unbound
    // record, the later bind would replace it.
    CBParam* constant = FindParam(chunk, param);
    if (!constant)
        return;
    constant->m_value = value;
    if (multiplyByDefault)
    {
        const SShaderParamDesc& desc = ShaderParam::GetDesc(param);
        // The parameter table's default is the starting value, which the material's own default
        // replaces if it has one; the call's result can therefore be ignored. A value of 0.5 with
        // a default of 2 stores 1.
        Vec4 base = desc.m_default;
        GetDefaultMaterialParam(desc.m_name, chunk, m_materialSet, base);
        constant->m_value = Vec4(value.x * base.x, value.y * base.y, value.z * base.z, value.w * base.w);
    }
    // Every pass is flagged, whichever of them uses the parameter. This is reached only when a
    // constant was written, so a chunk that lacks the parameter can still be merged.
    std::fill(std::begin(m_chunkShaderData[chunk].m_ownConstants), std::end(m_chunkShaderData[chunk].m_ownConstants),
              uint8_t(1));
}

void CEntityMesh::SetMaterialParamChunkName(EShaderParam param, const Vec4& value, const String& chunkName,
                                            bool multiplyByDefault)
{
    // An unknown name is ignored without a log entry, whereas a bad index passed to
    // SetMaterialParamChunk is logged.
    const int chunk = GetChunkByName(chunkName.c_str());
    if (chunk >= 0)
        SetMaterialParamChunk(param, value, static_cast<unsigned>(chunk), multiplyByDefault);
}

void CEntityMesh::SetMaterialParamAll(EShaderParam param, const Vec4& value, bool multiplyByDefault)
{
    // Goes by the record count, so before the records are sized this does nothing and logs
    // nothing.
    for (uint32_t chunk = 0; chunk < m_chunkShaderData.Count(); ++chunk)
        SetMaterialParamChunk(param, value, chunk, multiplyByDefault);
}

void CEntityMesh::SetMaterialParamChunkf(EShaderParam param, float value, unsigned chunk, bool multiplyByDefault)
{
    SetMaterialParamChunk(param, Splat(value), chunk, multiplyByDefault);
}

void CEntityMesh::SetMaterialParamChunkNamef(EShaderParam param, float value, const String& chunkName,
                                             bool multiplyByDefault)
{
    SetMaterialParamChunkName(param, Splat(value), chunkName, multiplyByDefault);
}

void CEntityMesh::SetMaterialParamAllf(EShaderParam param, float value, bool multiplyByDefault)
{
    SetMaterialParamAll(param, Splat(value), multiplyByDefault);
}

void CEntityMesh::UpdateMaterialParam(const String& materialPath, const String& paramName, const Vec4& value)
{
    const CGeometryBaseRes* resource = GetResource();
    const EShaderParam param = ShaderParam::GetByName(paramName);
    if (!resource || param == SP_MAX)
        return;
    // Resources are registered under their lower-cased paths.
    CPath path;
    path.Set(materialPath.GetBuffer().ToLower().c_str());
    const uint32_t chunkCount = resource->GetChunks().Count();
    for (uint32_t chunk = 0; chunk < m_chunkShaderData.Count(); ++chunk)
    {
        const uint32_t material = chunk + chunkCount * m_materialSet;
        // The material index grows with the chunk, so once one is past the end all later ones are
        // too.
        if (material >= resource->GetChunkMaterials().Count())
            break;
        const CMaterialRes* res = resource->GetChunkMaterials()[material].m_material;
        if (!res || !(res->GetPath() == path))
            continue;
        CBParam* constant = FindParam(chunk, param);
        if (!constant)
            continue;
        // Stored as given, with no multiplication by the default.
        constant->m_value = value;
        std::fill(std::begin(m_chunkShaderData[chunk].m_ownConstants),
                  std::end(m_chunkShaderData[chunk].m_ownConstants), uint8_t(1));
    }
}

// The comparison converts to 1.0 or 0.0, so 2 gives 1 and -3 gives 0.
void CEntityMesh::SetBlinking(int blinking) { SetMaterialParamAll(SP_BlinkingEnabled, Splat(blinking >= 1), false); }

void CEntityMesh::SetChunkBlinking(int blinking, unsigned chunk)
{
    SetMaterialParamChunk(SP_BlinkingEnabled, Splat(blinking >= 1), chunk, false);
}

// --- Material sets ---

bool CEntityMesh::FindMaterialSet(const char* name, const char* message, unsigned& index) const
{
    // Dereferences the resource and its set list unchecked; callers must have tested both.
    const MaterialSetNames& sets = *GetResource()->GetMaterialSets();
    // A null or empty name selects set 0 without looking at the list.
    if (!name || !*name)
    {
        index = 0;
        return true;
    }
    for (uint32_t set = 0; set < sets.Count(); ++set)
        if (sets[set] == String(name))
        {
            index = set;
            return true;
        }
    GLogSystem.PrintF(nullptr, LOG_ERROR, message, name, GetResourcePath().c_str());
    return false;
}

void CEntityMesh::SetMaterialSet(unsigned index)
{
    const CGeometryBaseRes* resource = GetResource();
    if (!resource || !resource->GetMaterialSets())
    {
        LogError("CEntityMesh::SetMaterialSet no material sets, %s\n", GetResourcePath().c_str());
        return;
    }
    // An index equal to the count would read one set past the chunk materials.
    if (index >= resource->GetMaterialSets()->Count())
    {
        LogError("CEntityMesh::SetMaterialSet setIndex out of range, %s\n", GetResourcePath().c_str());
        return;
    }
    // Must be stored before the loop, because BindChunkShadersInternal reads m_materialSet to pick
    // the material. All chunks are bound here, used or not, so values changed earlier are lost,
    // even when the same index is set again.
    m_materialSet = index;
    ResizeChunkShaderData(*resource);
    for (uint32_t chunk = 0; chunk < m_chunkShaderData.Count(); ++chunk)
        BindChunkShadersInternal(resource, chunk);
}

void CEntityMesh::SetMaterialSetByName(const char* name)
{
    const CGeometryBaseRes* resource = GetResource();
    if (!resource || !resource->GetMaterialSets())
    {
        LogError("CEntityMesh::SetMaterialSetByName no material sets, %s\n", GetResourcePath().c_str());
        return;
    }
    unsigned index = 0;
    if (FindMaterialSet(name, "CEntityMesh::SetMaterialSetByName set '%s' not defined, %s\n", index))
        SetMaterialSet(index);
}

void CEntityMesh::SetMaterialSetByNameNoRebind(const char* name)
{
    const CGeometryBaseRes* resource = GetResource();
    // A mesh without sets is passed over silently here, while SetMaterialSetByName logs it.
    if (!resource || !resource->GetMaterialSets())
        return;
    unsigned index = 0;
    // Records that are already bound keep the previous set's constants until something binds them
    // again.
    if (FindMaterialSet(name, "CEntityMesh::SetMaterialSetByNameNoRebind set '%s' not defined, %s\n", index))
        m_materialSet = index;
}

// --- Outlines ---

void CEntityMesh::UpdateOutlineBlendState()
{
    // Groups 1, 2 and 3 give 11, 12 and 13; group 2, for instance, is 11 + 2 - 1.
    m_outlineBlendState = m_outlineGroup >= 1 && m_outlineGroup <= OutlineGroupCount
                              ? static_cast<uint8_t>(OutlineBlendGroup1 + m_outlineGroup - 1)
                              : OutlineBlendNone;
}

void CEntityMesh::SetOutlineGroup(unsigned group, float time)
{
    if (group == m_outlineGroup || group > OutlineGroupCount)
        return;
    // A time of 0.5 gives speed 2, a full fade in half a second. The threshold keeps the division
    // away from zero; its speed of about 1000 completes the fade within one ordinary tick.
    const float speed = std::fabs(time) <= 0.001f ? 999.99994f : 1.0f / std::fabs(time);
    auto* found = s_outlined.Find(this);
    if (group == 0)
    {
        // Only the direction changes. m_outlineGroup and the blend state stay, so the mesh still
        // counts towards its group's alpha until UpdateOutlineAlpha clears them.
        if (found != s_outlined.end())
            found->second.m_speed = -speed;
        return;
    }
    // A mesh moving from one group to another keeps its entry, so its alpha carries on from where
    // it is instead of restarting at 0.
    if (found == s_outlined.end())
    {
        SOutlineEntry entry;
        entry.m_chunkFlags.Resize(m_chunkShaderData.Count());
        found = s_outlined.Insert(this, entry);
    }
    SOutlineEntry& entry = found->second;
    // Switches every chunk on again, including those turned off by SetChunkOutlined under the
    // previous group.
    std::fill(entry.m_chunkFlags.begin(), entry.m_chunkFlags.end(), ChunkOutlined);
    entry.m_speed = speed;
    m_outlineGroup = group;
    UpdateOutlineBlendState();
}

void CEntityMesh::SetChunkOutlined(int chunk, bool outlined)
{
    auto* found = s_outlined.Find(this);
    if (found == s_outlined.end())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "SetChunkOutlined mesh not outlined, call not effective\n");
        return;
    }
    TDynArray<uint8_t>& flags = found->second.m_chunkFlags;
    // The flags were sized to the records when the outline began.
    if (chunk < 0 || static_cast<uint32_t>(chunk) >= m_chunkShaderData.Count() ||
        static_cast<uint32_t>(chunk) >= flags.Count())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "SetChunkOutlined invalid chunk index\n");
        return;
    }
    // Changes the flag alone; the mesh's alpha and fade go on as before.
    flags[static_cast<uint32_t>(chunk)] = outlined ? ChunkOutlined : 0;
}

void CEntityMesh::SetAllChunksOutlined(bool outlined)
{
    auto* found = s_outlined.Find(this);
    if (found == s_outlined.end())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "SetChunkOutlined mesh not outlined, call not effective\n");
        return;
    }
    TDynArray<uint8_t>& flags = found->second.m_chunkFlags;
    std::fill(flags.begin(), flags.end(), outlined ? ChunkOutlined : uint8_t(0));
}

bool CEntityMesh::IsChunkOutlined(unsigned chunk) const
{
    // The map's key type is a non-const pointer, so the cast only serves the lookup; the mesh is
    // not modified.
    const auto* found = s_outlined.Find(const_cast<CEntityMesh*>(this));
    return found != s_outlined.end() && chunk < found->second.m_chunkFlags.Count() &&
           found->second.m_chunkFlags[chunk] != 0;
}

void CEntityMesh::UnregisterOutline(CEntityMesh* mesh)
{
    // The group is nonzero for as long as an entry exists, fade-out included, because
    // UpdateOutlineAlpha resets it together with removing the entry.
    if (mesh->m_outlineGroup != 0)
        s_outlined.Erase(mesh);
}

void CEntityMesh::UpdateOutlineAlpha(float dt)
{
    // The loop takes maxima, so without this reset a group would never drop below an earlier
    // tick's alpha.
    std::fill(std::begin(s_outlineAlpha), std::end(s_outlineAlpha), 0.0f);
    TDynArray<CEntityMesh*> collected;
    for (auto& [mesh, entry] : s_outlined)
    {
        // With alpha 0.9, speed -2 and dt 0.1 the result is 0.7.
        entry.m_alpha = std::clamp(entry.m_alpha + entry.m_speed * dt, 0.0f, 1.0f);
        if (mesh->m_outlineGroup >= 1 && mesh->m_outlineGroup <= OutlineGroupCount)
        {
            float& groupAlpha = s_outlineAlpha[mesh->m_outlineGroup - 1];
            // The brightest mesh decides: members at 0.3 and 0.8 give the group 0.8.
            groupAlpha = std::max(groupAlpha, entry.m_alpha);
        }
        // The exact comparison works because the clamp returns exactly 0 for anything below it.
        if (entry.m_alpha == 0.0f)
        {
            mesh->m_outlineGroup = 0;
            mesh->m_outlineBlendState = OutlineBlendNone;
            entry.m_chunkFlags.Clear();
            // Erasing is put off until after the loop, since removing entries would disturb the
            // map being iterated.
            collected.PushBack(mesh);
        }
    }
    for (uint32_t i = collected.Count(); i-- > 0;)
        s_outlined.Erase(collected[i]);
}

// --- Script-visible state ---

void CEntityMesh::Serialize(CScriptObject& table)
{
    // The record check also protects FindParam, which indexes chunk 0 without testing it.
    if (!GetResource() || m_chunkShaderData.Empty())
        return;
    if (const CBParam* alphaTest = FindParam(0, SP_fAlphaTest))
        table.Set("EntityMesh_AlphaTest", alphaTest->m_value.x);
    // A multiplier of 1 is left out of the table; Deserialize reads the missing field as 1. Only
    // the x component is saved, and loading spreads it over all four.
    if (const CBParam* multiplier = FindParam(0, SP_fAlphaMultiplier); multiplier && multiplier->m_value.x != 1.0f)
        table.Set("EntityMesh_AlphaMultiplier", multiplier->m_value.x);
}

void CEntityMesh::Deserialize(CScriptObject& table)
{
    // The records must be sized before loading, otherwise nothing is restored.
    if (m_chunkShaderData.Empty())
        return;
    // Written without the default multiplication, because the saved number is already the final
    // value.
    if (table.Exist("EntityMesh_AlphaTest"))
        SetMaterialParamChunkf(SP_fAlphaTest, table.GetFloat("EntityMesh_AlphaTest"), 0, false);
    // When the field is missing, 1 is written only if the current value differs, which avoids
    // flagging the chunk as changed for nothing.
    if (table.Exist("EntityMesh_AlphaMultiplier"))
        SetMaterialParamChunkf(SP_fAlphaMultiplier, table.GetFloat("EntityMesh_AlphaMultiplier"), 0, false);
    else if (const CBParam* multiplier = FindParam(0, SP_fAlphaMultiplier);
             multiplier && !(multiplier->m_value == Splat(1.0f)))
        SetMaterialParamChunkf(SP_fAlphaMultiplier, 1.0f, 0, false);
}
