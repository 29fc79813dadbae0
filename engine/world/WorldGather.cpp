// The world's part of each render frame: the frame header with the camera's
// fog-volume values and the mirror's visible count, the gather through the
// render scene (or of every attached entity on the main thread below r_vis
// 2), the visible fog volumes, and the environment-map,
// forward-light and particle-light queries of the gather jobs.
//
// The queries run on gather jobs at once. Each uses only the render scene's
// scratch array of its own thread index and reads the scene's grids, which
// nothing changes while the gather jobs run.
#include "engine/world/World.h"

#include "engine/world/WorldEffects.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityEnvMap.h"
#include "engine/world/EntityLight.h"
#include "engine/world/EntityMesh.h"
#include "engine/world/EntityMirror.h"
#include "engine/world/WorldWater.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr unsigned ForwardLightSlots = 4;
constexpr unsigned ParticleLights = 8;

// The lights or environment maps a query weighs, in the thread's scratch
// array: the grid's menu objects in menu frames, else what touches the box.
TDynArray<uint16_t>& Candidates(const CRenderScene& scene, unsigned thread, const Box& box, EAlwaysVisibleLevel level,
                                bool lights)
{
    // The scratch array is the thread's own, so handing it out changes
    // nothing another query reads.
    TDynArray<uint16_t>& ids = const_cast<CRenderScene&>(scene).GetTempGatherIndices(thread);
    const CVisGrid& grid = lights ? scene.m_lightGrid : scene.m_envMapGrid;
    if (level == EAVL_Menu)
    {
        for (uint16_t id : grid.m_menuVisible)
            ids.PushBack(id);
    }
    else if (lights)
        scene.GetLightsTouchingBox(box, ids);
    else
        scene.GetEnvMapsTouchingBox(box, ids);
    return ids;
}

// The lights that reach the box, by descending forward priority.
TDynArray<uint16_t>& SortedLights(const CRenderScene& scene, unsigned thread, const Box& box, EAlwaysVisibleLevel level)
{
    TDynArray<uint16_t>& ids = Candidates(scene, thread, box, level, true);
    uint32_t i = 0;
    while (i < ids.Count())
    {
        CEntityLight* light = nullptr;
        scene.GetLight(ids[i], light);
        if (!light || !light->IntersectBoxWS(box))
        {
            ids.RemoveAtSwap(i);
            continue;
        }
        light->UpdateForwardLightPriority(box);
        ++i;
    }
    if (ids.Count() > 1)
        std::qsort(ids.Data(), ids.Count(), sizeof(uint16_t), &CEntityLight::Cmp);
    return ids;
}
} // namespace

void CWorld::RunGatherRenderListJobs(int mode, bool)
{
    m_renderScene.WaitForVisibilityJobs();
    CRenderList& list = GRender.GetCurrentRenderList();
    list.m_menuFrame = mode == 2 ? 1 : 0;
    for (uint32_t cascade = 0; cascade < 3; ++cascade)
    {
        list.m_cascadeMatrices[cascade] = m_cascadeMatrices[cascade];
        list.m_cascadeDrawMatrices[cascade] = m_cascadeDrawMatrices[cascade];
    }
    for (uint32_t i = 0; i < 4; ++i)
        list.m_cascadeRadii[i] = m_cascadeRadii[i];

    // No fog volume holds the camera's own fog: the camera's values say none.
    list.m_cameraFogVolume = Vec4::ZERO;
    list.m_cameraFogVolumeScalar = 0.0f;
    list.m_fogVolumeFactor = 1.0f;
    list.m_mirrorVisibleCount = 0;
    if (mode == 2)
    {
        m_visibleFogVolumes.Clear();
        list.m_mirrorMode = 0;
    }
    else
    {
        UpdateVisibleFogVolumes();
        WorldEffects().RainGatherRenderList();
        WorldWater().GatherRenderList();
        const CEntityMirror* mirror = GetEffectiveMirror();
        list.m_mirrorColorMultiplier = mirror ? mirror->GetColorMultiplier() : 1.0f;
        list.m_mirrorMode = static_cast<uint32_t>(m_mirrorMode);
        list.m_mirrorBlend = m_mirrorBlend;
        list.m_mirrorPlane = m_mirrorPlane;
        // What the mirror view draws: the scene's mirror-visible objects, or
        // below r_vis 2 every attached entity (gathered with the mirror bit).
        if (IsMirrorEnabled())
            list.m_mirrorVisibleCount =
                VVis.GetInt() >= 2 ? m_renderScene.m_mirrorVisibleObjects.Count() : m_attached.Count();
    }
    for (uint32_t group = 0; group < 3; ++group)
        list.m_outlineAlpha[group] = CEntityMesh::s_outlineAlpha[group];

    if (VVis.GetInt() >= 2)
    {
        if (m_camera)
            m_camera->GatherRenderListPerChunk(0, 3, Box::Empty());
        m_renderScene.RunGatherRenderListJobs(mode == 2, false);
        return;
    }
    CFragmentListMT& fragments = list.m_fragmentLists[0];
    for (uint32_t slot = 0; slot < m_attached.Count(); ++slot)
    {
        const CEntity* entity = m_attached[slot];
        for (unsigned i = 0; i < entity->GetChunkCount(); ++i)
        {
            const unsigned short chunk = entity->GetChunkIndex(i);
            const Box box = entity->GetBoundingBox();
            entity->GatherRenderListPerChunk(chunk, 7, box);
            entity->GatherRenderListPerChunkMT(fragments, chunk, 7, box);
        }
    }
}

void CWorld::WaitForGatherRenderListJobs(int mode, bool fireEvents)
{
    m_renderScene.WaitForGatherRenderListJobs();
    if (mode != 2 && VVis.GetInt() >= 2 && fireEvents)
        m_renderScene.FireVisiblityEvents();
}

void CWorld::UpdateVisibleFogVolumes()
{
    m_visibleFogVolumes.Clear();
    for (CEntity* fog : m_fogVolumes)
    {
        const bool culled = fog->m_alwaysVisibleLevel == EAVL_None && fog->m_renderSceneId != CVisGrid::None &&
                            !m_renderScene.WasEntityVisibleLastFrame(fog->m_renderSceneId);
        if (!culled)
            m_visibleFogVolumes.PushBack(fog);
    }
}

const CTextureRes* CWorld::GatherEnvMap(unsigned thread, const Box& box, EAlwaysVisibleLevel level) const
{
    const CTextureRes* const blackCube = GResourceSystem.m_systemTextures[CResourceSystem::SystemTextureBlackCube];
    const TDynArray<uint16_t>& ids = Candidates(m_renderScene, thread, box, level, false);
    int bestPriority = INT_MIN;
    const CTextureRes* best = nullptr;
    for (uint16_t id : ids)
    {
        CEntityEnvMap* envMap = nullptr;
        m_renderScene.GetEnvMap(id, envMap);
        if (!envMap || (envMap->m_clipBoxEnabled && !envMap->IntersectBoxWS(box)))
            continue;
        const int priority = envMap->GetGatherPriority(box);
        if (priority > bestPriority)
        {
            bestPriority = priority;
            best = envMap->GetTexture();
        }
    }
    return best ? best : blackCube;
}

void CWorld::GatherForwardLights(unsigned thread, unsigned& flags, Vec4 params[15], const Box& box,
                                 EAlwaysVisibleLevel level) const
{
    const TDynArray<uint16_t>& ids = SortedLights(m_renderScene, thread, box, level);
    std::memset(static_cast<void*>(params), 0, 15 * sizeof(Vec4));
    const unsigned count = ids.Count() < ForwardLightSlots ? ids.Count() : ForwardLightSlots;
    for (unsigned slot = 0; slot < count; ++slot)
    {
        CEntityLight* light = nullptr;
        m_renderScene.GetLight(ids[slot], light);
        light->FillLightParams(params, slot);
    }
    const CRenderList& list = GRender.GetCurrentRenderList();
    flags = (list.m_sceneParams.m_ambientCubeEnabled ? 1u : 0u) | (count > 0 ? 2u : 0u);
}

void CWorld::GatherParticleLighting(unsigned thread, const Box& box, EAlwaysVisibleLevel level, Vec4& additive,
                                    Vec4& multiplicative) const
{
    const TDynArray<uint16_t>& ids = SortedLights(m_renderScene, thread, box, level);
    additive = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    multiplicative = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    const unsigned count = ids.Count() < ParticleLights ? ids.Count() : ParticleLights;
    for (unsigned i = 0; i < count; ++i)
    {
        CEntityLight* light = nullptr;
        m_renderScene.GetLight(ids[i], light);
        Vec4 v;
        if (light->CalcParticleLighting(box, v))
            multiplicative =
                Vec4(multiplicative.x * v.x, multiplicative.y * v.y, multiplicative.z * v.z, multiplicative.w * v.w);
        else
            additive = additive + v;
    }
}
