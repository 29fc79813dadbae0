// The static mesh's dissolve: waiting, then fading out through the dissolve
// shader variant and fAlphaMultiplier, on its own after a delay or by hand.
#include "core/math/Random.h"
#include "engine/resource/GeometryRes.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldManagers.h"
#include "engine/world/WorldVars.h"

namespace
{
// A draw of the engine generator in [0, 1).
float UnitRandom() { return static_cast<float>(static_cast<double>(GRand.BRandom() >> 1) * (1.0 / 2147483648.0)); }

// fAlphaMultiplier at a dissolve progress: the alpha falls as the border
// threshold rises.
Vec4 DissolveAlpha(float progress) { return Vec4(1.0f - progress, (256.0f * progress - 1.0f) / 255.0f, 1.0f, 1.0f); }

// Switches the draw order of the visible chunks' own chunk materials in the
// current set. The chunk materials are the shared resource's, so every mesh
// drawing it sees the switch.
void SetVisibleChunksFading(const CEntityStaticMesh& mesh, bool fading)
{
    CGeometryRes* geometry = mesh.GetGeometry();
    if (!geometry)
        return;
    const uint32_t chunkCount = geometry->GetChunks().Count();
    for (uint32_t entry : mesh.GetVisibleChunks())
        geometry->SetChunkMaterialFading(CEntityStaticMesh::EntryChunk(entry) + chunkCount * mesh.m_materialSet,
                                         fading);
}
} // namespace

void CEntityStaticMesh::ScheduleForDeletion(bool soon)
{
    if (soon)
        StartDissolving(2.0f + 3.0f * UnitRandom(), -1.0f);
    else
        GWorld->StoreToDissolveLater(this);
}

void CEntityStaticMesh::StartDissolving(float delay, float duration)
{
    if (IsDissolving())
        return;
    m_dissolveFlags |= DissolveActive;
    m_dissolveDuration = duration > 0.0f ? duration : VDissolveTime.GetFloat();
    if (delay <= 0.0f)
        delay = (0.9f + 0.2f * UnitRandom()) * VAutodeletePartsTime.GetFloat();
    m_dissolveTimeLeft = m_dissolveDuration + delay;
    PostTickListUpdate();
}

void CEntityStaticMesh::Dissolve()
{
    if (m_dissolveTimeLeft > 0.0f)
    {
        m_dissolveTimeLeft -= GetTimeDelta();
        // Finished: the physics system controller that owns the part
        // removes it at its next check.
        if (m_dissolveTimeLeft <= 0.0f)
        {
            m_dissolveTimeLeft = 0.0f;
            WorldAgentsManager().OnPhysicsSystemPartDissolved(m_agent);
        }
    }
    if (m_dissolveDuration > 0.0f && m_dissolveDuration >= m_dissolveTimeLeft)
    {
        if (!(m_dissolveFlags & DissolveShadersBound))
            BindDissolveShader();
        const float progress = (m_dissolveDuration - m_dissolveTimeLeft) / m_dissolveDuration;
        SetMaterialParamAll(SP_fAlphaMultiplier, DissolveAlpha(progress), false);
    }
}

void CEntityStaticMesh::ManualDissolve(float amount)
{
    const bool fading = IsDissolving() && m_dissolveDuration > 0.0f && m_dissolveDuration >= m_dissolveTimeLeft;
    if (fading)
        return;
    if (amount > 0.0f)
    {
        if (!(m_dissolveFlags & DissolveShadersBound))
            BindDissolveShader();
        SetMaterialParamAll(SP_fAlphaMultiplier, DissolveAlpha(amount), false);
        return;
    }
    SetMaterialParamAll(SP_fAlphaMultiplier, Vec4(1.0f, 1.0f, 1.0f, 1.0f), false);
    if (m_dissolveFlags & DissolveShadersBound)
        UnBindDissolveShader();
}

void CEntityStaticMesh::BindDissolveShader()
{
    m_dissolveFlags |= DissolveShadersBound;
    BindShaders(SB_Dissolve);
    SetVisibleChunksFading(*this, true);
}

void CEntityStaticMesh::UnBindDissolveShader()
{
    m_dissolveFlags &= static_cast<uint8_t>(~DissolveShadersBound);
    BindShaders(SB_Normal);
    SetVisibleChunksFading(*this, false);
    SetMaterialParamAll(SP_fAlphaMultiplier, Vec4(1.0f, 0.0f, 1.0f, 1.0f), false);
}
