// The work of the render scene's occluder, visibility and gather jobs.
#include "engine/visibility/VisibilityJobs.h"

#include "core/math/Frustum.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/visibility/VisBeamTree.h"
#include "engine/world/World.h"

// Builds beam trees for the camera, the shadow cascades and the mirror, tests the object and light
// grids against them, and turns the visible indices into render list fragments. Results pass from
// step to step through the pointers the jobs hold: an occluder job has to finish before the
// visibility job that reads its tree, and that one before the gather jobs that read its index
// array. The visibility jobs share RunQuery and differ in grid, output and level.
extern CVar VVisGridCheckSector;
extern CVar VVisGridCheckBoxes;
extern CVar VVisGridCheckBoxesAsConvex;
extern CVar VVisBSPInsertIntoBeamTree;

namespace
{
// One grid against a beam tree, with the per-object tests whose thresholds
// are above level; the output and counters start empty.
void RunQuery(const CVisGrid& grid, const CVisBeamTree& tree, SVisQueryContext& query, TDynArray<uint16_t>& output,
              int level, uint32_t& straddling, uint32_t& culled, float distanceMultiplier)
{
    straddling = culled = 0;
    output.Clear();
    // The level makes one variable switch the box tests on in steps. With VVisGridCheckBoxes at 1
    // only the queries of level 0 (camera and mirror objects) test boxes; 2 adds the camera's
    // lights and 3 the cascades.
    grid.RunUpdateVisibleObjectsJobs(tree, query, output, VVisGridCheckSector.GetInt() > 0,
                                     VVisGridCheckBoxes.GetInt() > level, VVisGridCheckBoxesAsConvex.GetInt() > level,
                                     straddling, culled, distanceMultiplier);
}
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
    // The cascades need a higher value than the camera and the mirror: at 1 only those two insert
    // the BSP, from 2 the cascades do too.
    if (VVisBSPInsertIntoBeamTree.GetInt() > 1)
        m_bsp->InsertIntoBeamTree<true>(*m_beamTree);
    return true;
}

bool CMirrorOccludersJob::Process()
{
    // Returns before the clear, so the tree keeps what the last enabled run put there.
    // CMirrorVisibilityJob does not read the tree while its own flag is off, so the two flags have
    // to agree.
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
    RunQuery(*m_entityGrid, *m_beamTree, m_objectQuery, *m_visibleObjects, 0, m_objectNodesStraddling,
             m_objectNodesCulled, m_objectDistanceMultiplier);
    RunQuery(*m_lightGrid, *m_beamTree, m_lightQuery, *m_visibleLights, 1, m_lightNodesStraddling, m_lightNodesCulled,
             m_lightDistanceMultiplier);
    return true;
}

bool CCascadeVisibilityJob::Process()
{
    RunQuery(*m_grid, *m_beamTree, m_query, *m_visibleObjects, 2, m_nodesStraddling, m_nodesCulled,
             m_distanceMultiplier);
    return true;
}

bool CMirrorVisibilityJob::Process()
{
    if (m_mirrorEnabled)
        RunQuery(*m_grid, *m_beamTree, m_query, *m_visibleObjects, 0, m_nodesStraddling, m_nodesCulled,
                 m_distanceMultiplier);
    else
    {
        // The output is emptied even without a mirror; otherwise the indices of an earlier run
        // would still stand there for whoever reads the array.
        m_nodesStraddling = m_nodesCulled = 0;
        m_visibleObjects->Clear();
    }
    return true;
}

bool CGatherRenderListJob::Process()
{
    CRenderList& renderList = GRender.GetCurrentRenderList();
    // One fragment list serves the whole range and is handed back after the loop, so a new early
    // exit must unlock it too. The range is half open: first 64 and end 128 gather entries 64 to
    // 127.
    CFragmentListMT* fragments = renderList.LockFragmentList();
    for (uint32_t i = m_first; i < m_end; ++i)
    {
        const uint16_t index = (*m_indices)[i];
        const CVisGrid::SObject& record = m_grid->m_objects[index];
        if (!record.m_object)
            continue;
        // The cast is unchecked: the grid given to this job must hold entities only.
        const CEntity* entity = static_cast<const CEntity*>(record.m_object);
        entity->GatherRenderListPerChunkMT(*fragments, record.m_id, m_viewMask, m_grid->GetObjectBox(index));
    }
    renderList.UnlockFragmentList(*fragments);
    return true;
}
