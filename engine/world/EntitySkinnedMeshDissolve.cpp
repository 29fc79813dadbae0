// The skinned mesh's dissolve: whole-entity and per-chunk fades through the
// dissolve shaders and each chunk's fAlphaMultiplier, timed by the
// post-physics tick or set by hand, passed on to the parts split off it.
#include "core/log/Log.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <algorithm>

namespace
{
// fAlphaMultiplier at an alpha: the border threshold (1 - a) x 256/255 -
// 1/255 rises as the alpha falls.
Vec4 AlphaMultiplier(float alpha) { return Vec4(alpha, (1.0f - alpha) * 1.0039216f - 0.003921569f, 1.0f, 1.0f); }

// Alpha lost per second over a duration; a duration of 1e-4 s or less
// vanishes within a tick.
float DissolveSpeed(float duration) { return duration <= 1e-4f ? 10000.0f : 1.0f / duration; }
} // namespace

// Makes one entry per chunk, and only while the array is empty, so a repeated call keeps the fades
// already under way. Without a resource the array stays empty and the loops over it do nothing.
void CEntitySkinnedMesh::CreateDissolveParams()
{
    if (m_dissolveParams.Count() != 0 || !m_resource)
        return;
    m_dissolveParams.Resize(m_resource->GetChunks().Count());
    for (SDissolveParams& params : m_dissolveParams)
        params = SDissolveParams();
}

void CEntitySkinnedMesh::BindDissolveShadersOnce()
{
    if (m_shaderBind != SB_Dissolve)
        BindShaders(SB_Dissolve);
}

void CEntitySkinnedMesh::WriteChunkAlpha(unsigned chunk)
{
    SetMaterialParamChunk(SP_fAlphaMultiplier, AlphaMultiplier(m_dissolveParams[chunk].m_alpha), chunk, false);
}

void CEntitySkinnedMesh::WriteAllChunkAlphas()
{
    for (unsigned chunk = 0; chunk < m_dissolveParams.Count(); ++chunk)
        WriteChunkAlpha(chunk);
}

// Works once per entity: m_autoDissolveStarted makes later calls return, and also turns off
// SetAutoDelete and ManualDissolve. The delay is only handed on to the parts.
void CEntitySkinnedMesh::StartDissolving(float delay, float duration)
{
    if (m_autoDissolveStarted)
        return;
    BindDissolveShadersOnce();
    CreateDissolveParams();
    m_autoDissolveStarted = true;
    // A negative duration asks for the default from VDissolveTime; zero is a real duration and
    // vanishes within a tick.
    const float used = duration < 0.0f ? VDissolveTime.GetFloat() : duration;
    const float speed = DissolveSpeed(used);
    // Chunks already at zero get no speed, so the tick does not handle them again. A chunk in the
    // middle of its own fade goes on from its alpha at the new speed.
    for (SDissolveParams& params : m_dissolveParams)
        if (params.m_alpha > 0.0f)
            params.m_speed = speed;
    WriteAllChunkAlphas();
    // The parts get the duration as it came in, so a negative one is resolved by each of them.
    for (const CPart& part : m_parts)
        if (part.m_entity)
            part.m_entity->StartDissolving(delay, duration);
    if (GSquirrel.m_impl && !GSquirrel.m_rootTable.IsNull())
        CScriptCallObject(GSquirrel.m_rootTable)
            .CallMethod("CEntitySkinnedMesh_StartDissolve")
            .Argument(m_agent)
            .Argument(used);
    // PostPhysicsTick returns at once unless this flag is set.
    m_chunkDissolveRunning = true;
    PostTickListUpdate();
}

// Unlike StartDissolving, a negative duration does not mean the default here: it counts as 1e-4 s
// or less.
void CEntitySkinnedMesh::StartDissolvingChunkByIndex(unsigned chunk, float duration)
{
    BindDissolveShadersOnce();
    CreateDissolveParams();
    // A chunk the mesh does not have fades nothing, but the parts may have it.
    if (chunk < m_dissolveParams.Count())
        m_dissolveParams[chunk].m_speed = DissolveSpeed(duration);
    WriteAllChunkAlphas();
    for (const CPart& part : m_parts)
        if (part.m_entity)
            part.m_entity->StartDissolvingChunkByIndex(chunk, duration);
    m_chunkDissolveRunning = true;
    PostTickListUpdate();
}

void CEntitySkinnedMesh::SetAutoDelete(float time)
{
    if (m_autoDissolveStarted)
        return;
    // A negative time takes back the stored request and dissolves now; otherwise the world keeps
    // the id and the time.
    if (time < 0.0f)
    {
        GWorld->RemoveStoreToDissolveLater(this);
        StartDissolving(-1.0f, -1.0f);
    }
    else
        GWorld->StoreSkinnedToDissolveLater(static_cast<uint32_t>(GetId()), time);
}

// The amount is the part faded away: 0.25 leaves alpha 0.75. Zero or less restores full alpha and
// the normal shaders.
void CEntitySkinnedMesh::ManualDissolve(float amount)
{
    if (m_autoDissolveStarted)
        return;
    CreateDissolveParams();
    if (amount > 0.0f)
    {
        amount = std::min(amount, 1.0f);
        BindDissolveShadersOnce();
        // Speed 0 also stops a timed chunk fade, so the tick does not move the alpha set by hand.
        for (SDissolveParams& params : m_dissolveParams)
            params = {0.0f, 1.0f - amount};
        SetMaterialParamAll(SP_fAlphaMultiplier, AlphaMultiplier(1.0f - amount), false);
        return;
    }
    for (SDissolveParams& params : m_dissolveParams)
        params = SDissolveParams();
    SetMaterialParamAll(SP_fAlphaMultiplier, Vec4(1.0f, 0.0f, 0.0f, 0.0f), false);
    if (m_shaderBind != SB_Normal)
        BindShaders(SB_Normal);
}

void CEntitySkinnedMesh::ManualDissolveChunk(unsigned chunk, float amount)
{
    if (m_autoDissolveStarted)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "ManualDissolveChunk used after auto dissolving stared!\n");
    CreateDissolveParams();
    if (chunk >= m_dissolveParams.Count())
        return;
    amount = std::clamp(amount, 0.0f, 1.0f);
    BindDissolveShadersOnce();
    m_dissolveParams[chunk] = {0.0f, 1.0f - amount};
    WriteChunkAlpha(chunk);
}

float CEntitySkinnedMesh::GetChunkDissolveAlpha(unsigned chunk) const
{
    // A mesh that never dissolved has no entries and counts as opaque.
    return chunk < m_dissolveParams.Count() ? m_dissolveParams[chunk].m_alpha : 1.0f;
}

void CEntitySkinnedMesh::PostPhysicsTick()
{
    if (!m_chunkDissolveRunning)
        return;
    // Cleared first, then set again by each chunk that still has alpha left, so it ends false when
    // the last fade is done.
    m_chunkDissolveRunning = false;
    const float dt = GetTimeDelta();
    for (unsigned chunk = 0; chunk < m_dissolveParams.Count(); ++chunk)
    {
        SDissolveParams& params = m_dissolveParams[chunk];
        if (!(params.m_speed > 0.0f))
            continue;
        // A fade over 2 s has speed 0.5, so a tick of 0.1 s takes 0.05 off the alpha.
        params.m_alpha -= params.m_speed * dt;
        if (params.m_alpha <= 0.0f)
        {
            // Speed 0 keeps later ticks off this chunk. Hiding it changes m_visibleChunks, not the
            // array walked here.
            params = {0.0f, 0.0f};
            SetChunkVisibleByIndex(false, chunk);
        }
        else
            m_chunkDissolveRunning = true;
        WriteChunkAlpha(chunk);
    }
    if (!m_chunkDissolveRunning)
        GWorld->AttachToTickListUpdate(this, CWorld::TICK_LIST_POST_TICK);
}
