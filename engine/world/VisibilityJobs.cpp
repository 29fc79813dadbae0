// The work of the render scene's occluder, visibility and gather jobs.
#include "engine/visibility/VisibilityJobs.h"

#include "core/math/Frustum.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/visibility/VisBeamTree.h"
#include "engine/world/WorldStandIn.h"

extern CVar VVisGridCheckSector;
extern CVar VVisGridCheckBoxes;
extern CVar VVisGridCheckBoxesAsConvex;
extern CVar VVisBSPInsertIntoBeamTree;

namespace
{
// The per-object test switches of a query whose thresholds are above level.
struct SQueryChecks
{
    explicit SQueryChecks(int level)
        : m_checkSector(VVisGridCheckSector.GetInt() > 0)
        , m_checkBoxes(VVisGridCheckBoxes.GetInt() > level)
        , m_boxesAsConvex(VVisGridCheckBoxesAsConvex.GetInt() > level)
    {
    }
    bool m_checkSector;
    bool m_checkBoxes;
    bool m_boxesAsConvex;
};
} // namespace

bool CCameraOccludersJob::Process()
{
    m_beamTree->Clear();
    m_beamTree->InsertFrustum(m_invViewProj, m_eye);
    if (VVisBSPInsertIntoBeamTree.GetInt() > 0)
        m_bsp->InsertIntoBeamTree<false>(*m_beamTree);
    // The far quad only outlines the tree for the debug drawing.
    Vec3 corners[8];
    Frustum::GetFrustumVertsCustomNearFar(corners, m_invViewProj, 1.0f, 500.0f);
    m_farQuad->Clear();
    for (unsigned i = 4; i < 8; ++i)
        m_farQuad->Add(corners[i], 0);
    return true;
}

bool CCascadeOccludersJob::Process()
{
    m_beamTree->Clear();
    m_beamTree->InsertFrustum(m_cameraInvViewProj, m_cameraViewProj, m_shadowMatrix, m_sunDirection, m_nearDistance,
                              m_farDistance);
    if (VVisBSPInsertIntoBeamTree.GetInt() > 1)
        m_bsp->InsertIntoBeamTree<true>(*m_beamTree);
    return true;
}

bool CMirrorOccludersJob::Process()
{
    if (!m_mirrorEnabled)
        return true;
    m_beamTree->Clear();
    m_beamTree->InsertMirrorFrustum(m_invViewProj, m_cameraMatrix.GetTranslation(), m_mirrorPlane);
    if (VVisBSPInsertIntoBeamTree.GetInt() > 0)
        m_bsp->InsertIntoBeamTree<false>(*m_beamTree);
    return true;
}

bool CCameraVisibilityJob::Process()
{
    m_objectNodesStraddling = m_objectNodesCulled = 0;
    m_lightNodesStraddling = m_lightNodesCulled = 0;
    m_visibleObjects->Clear();
    m_visibleLights->Clear();
    const SQueryChecks objects(0);
    m_entityGrid->RunUpdateVisibleObjectsJobs(*m_beamTree, m_objectQuery, *m_visibleObjects, objects.m_checkSector,
                                              objects.m_checkBoxes, objects.m_boxesAsConvex, m_objectNodesStraddling,
                                              m_objectNodesCulled, m_objectDistanceMultiplier);
    const SQueryChecks lights(1);
    m_lightGrid->RunUpdateVisibleObjectsJobs(*m_beamTree, m_lightQuery, *m_visibleLights, lights.m_checkSector,
                                             lights.m_checkBoxes, lights.m_boxesAsConvex, m_lightNodesStraddling,
                                             m_lightNodesCulled, m_lightDistanceMultiplier);
    return true;
}

bool CCascadeVisibilityJob::Process()
{
    m_nodesStraddling = m_nodesCulled = 0;
    m_visibleObjects->Clear();
    const SQueryChecks checks(2);
    m_grid->RunUpdateVisibleObjectsJobs(*m_beamTree, m_query, *m_visibleObjects, checks.m_checkSector,
                                        checks.m_checkBoxes, checks.m_boxesAsConvex, m_nodesStraddling, m_nodesCulled,
                                        m_distanceMultiplier);
    return true;
}

bool CMirrorVisibilityJob::Process()
{
    m_nodesStraddling = m_nodesCulled = 0;
    m_visibleObjects->Clear();
    if (!m_mirrorEnabled)
        return true;
    const SQueryChecks checks(0);
    m_grid->RunUpdateVisibleObjectsJobs(*m_beamTree, m_query, *m_visibleObjects, checks.m_checkSector,
                                        checks.m_checkBoxes, checks.m_boxesAsConvex, m_nodesStraddling, m_nodesCulled,
                                        m_distanceMultiplier);
    return true;
}

bool CGatherRenderListJob::Process()
{
    CRenderList& renderList = GRender.GetCurrentRenderList();
    CFragmentListMT* fragments = renderList.LockFragmentList();
    for (uint32_t i = m_first; i < m_end; ++i)
    {
        const uint16_t index = (*m_indices)[i];
        const CVisGrid::SObject& record = m_grid->m_objects[index];
        if (!record.m_object)
            continue;
        const CEntity* entity = static_cast<const CEntity*>(record.m_object);
        entity->GatherRenderListPerChunkMT(*fragments, record.m_id, m_viewMask, m_grid->GetObjectBox(index));
    }
    renderList.UnlockFragmentList(*fragments);
    return true;
}
