// The render scene's per-frame visibility work: the jobs it owns, the steps
// the world calls in its frame order, the gathers and the visibility events.
// It calls the world's camera, mirror and entities, so it is compiled with
// the world.
#include "engine/visibility/RenderScene.h"

#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/SceneParams.h"
#include "engine/world/World.h"
#include "engine/world/WorldEffects.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

// v_vis style switches read afresh by the steps below: VVis decides through CullingOn whether the
// occluder and visibility jobs run, and a non-zero VVisLock freezes the view they work from.
extern CVar VVis;
extern CVar VVisLock;

namespace
{
// Gather jobs take this many indices each; lights go in one job.
constexpr uint32_t GatherIndicesPerJob = 50;
// No list of 16-bit grid indices comes near this count, so AddGatherJobs ends up with a single
// job.
constexpr uint32_t AllInOneJob = 0xFFFFFFFFu;

// Below 2 neither the occluder nor the visibility jobs are pushed, and WaitForVisibilityJobs marks
// every object as visible.
bool CullingOn() { return VVis.GetInt() >= 2; }

CEntityCamera* WorldCamera() { return GWorld->GetCamera(); }

bool MirrorEnabled() { return GWorld->IsMirrorEnabled(); }

// A view's three jobs as one batch, in the order camera, cascade, mirror.
void PushViews(EJobPriority priority, EJobGroup group, IJob& camera, IJob& cascade, IJob& mirror)
{
    // The count announced here has to match the three pushes that follow.
    SJobBatch batch = GJobSystem.BeginBatchPush(3, priority, group);
    GJobSystem.BatchPush(batch, &camera);
    GJobSystem.BatchPush(batch, &cascade);
    GJobSystem.BatchPush(batch, &mirror);
    GJobSystem.EndBatchPush(batch);
}
} // namespace

// The six jobs are allocated once and reused each frame; the Run methods only refill their inputs.
// The scene owns them and deletes them in its destructor.
CRenderScene::CRenderScene()
    : m_entityGrid(1024.0f, 12, 8, 12)
    , m_lightGrid(1024.0f, 8, 8, 12)
    , m_envMapGrid(1024.0f, 8, 8, 12)
    , m_cameraOccludersJob(new CCameraOccludersJob)
    , m_cascadeOccludersJob(new CCascadeOccludersJob)
    , m_mirrorOccludersJob(new CMirrorOccludersJob)
    , m_cameraVisibilityJob(new CCameraVisibilityJob)
    , m_cascadeVisibilityJob(new CCascadeVisibilityJob)
    , m_mirrorVisibilityJob(new CMirrorVisibilityJob)
{
}

// Jobs of the last frame may still be queued or running.
CRenderScene::~CRenderScene()
{
    GJobSystem.WaitActive(JOB_GROUP_OCCLUDERS);
    GJobSystem.WaitActive(JOB_GROUP_VISIBILITY);
    GJobSystem.WaitActive(JOB_GROUP_GATHER_RENDER_LIST);
    delete m_cameraOccludersJob;
    delete m_cascadeOccludersJob;
    delete m_mirrorOccludersJob;
    delete m_cameraVisibilityJob;
    delete m_cascadeVisibilityJob;
    delete m_mirrorVisibilityJob;
}

void CRenderScene::RunUpdateOccludersJobs()
{
    // Under v_lock the copies stay frozen and the trees are rebuilt from them.
    if (!VVisLock.GetInt())
    {
        // Without a camera the last camera's matrices and eye stay in use, while the shadow matrix
        // and mirror plane below are still refreshed.
        if (const CEntityCamera* camera = GWorld->GetCamera())
        {
            m_cameraInvViewProj = camera->GetInvViewProj();
            m_cameraViewProj = camera->GetViewProj();
            m_cameraEye = camera->GetWorldPosition();
            m_mirrorInvViewProj = camera->m_mirrorInvViewProj;
            m_mirrorCameraMatrix = camera->GetMirrorWorld();
        }
        m_shadowMatrix = GWorld->GetShadowMatrix();
        m_mirrorPlane = GWorld->m_mirrorPlane;
    }

    // All inputs are set before the push, since a worker may start on a job at once. The jobs hold
    // pointers to the scene's trees and BSP, so these must stay in place until the group has been
    // waited for.
    CCameraOccludersJob& camera = *m_cameraOccludersJob;
    camera.m_invViewProj = m_cameraInvViewProj;
    camera.m_eye = m_cameraEye;
    camera.m_beamTree = &m_cameraBeamTree;
    camera.m_bsp = &m_bsp;
    camera.m_farQuad = &m_cameraFarQuad;

    CCascadeOccludersJob& cascade = *m_cascadeOccludersJob;
    cascade.m_cameraViewProj = m_cameraViewProj;
    cascade.m_cameraInvViewProj = m_cameraInvViewProj;
    cascade.m_shadowMatrix = m_shadowMatrix;
    cascade.m_beamTree = &m_cascadeBeamTree;
    cascade.m_bsp = &m_bsp;
    // The sun, the widest cascade and the near distance as they stand now
    // (without a camera the near distance stays at the last one's).
    cascade.m_sunDirection = GSceneParams.m_sunDirection.Xyz();
    cascade.m_farDistance = GWorld->m_cascadeRadii[2];
    if (const CEntityCamera* worldCamera = GWorld->GetCamera())
        cascade.m_nearDistance = worldCamera->m_nearZ;

    CMirrorOccludersJob& mirror = *m_mirrorOccludersJob;
    mirror.m_mirrorPlane = m_mirrorPlane;
    mirror.m_invViewProj = m_mirrorInvViewProj;
    mirror.m_cameraMatrix = m_mirrorCameraMatrix;
    mirror.m_beamTree = &m_mirrorBeamTree;
    mirror.m_bsp = &m_bsp;
    // The mirror job is pushed even when the mirror is off and learns of it through this flag,
    // which keeps the batch at three jobs.
    mirror.m_mirrorEnabled = MirrorEnabled();

    if (CullingOn())
        PushViews(JOB_PRIORITY_HIGHEST, JOB_GROUP_OCCLUDERS, camera, cascade, mirror);
}

void CRenderScene::RunUpdateVisibilityJobs()
{
    // The visibility jobs use the beam trees that were handed to the occluder jobs, so those must
    // have finished. It also makes it possible to refill the inputs without touching a running
    // job's data.
    GJobSystem.WaitActive(JOB_GROUP_OCCLUDERS);

    CEntityCamera* worldCamera = WorldCamera();
    // Under v_lock the distance multipliers stay frozen together with the matrices.
    if (worldCamera && !VVisLock.GetInt())
        worldCamera->UpdateDistanceVisMult();

    CCameraVisibilityJob& camera = *m_cameraVisibilityJob;
    // Each view has its own tree and result list, so the three jobs share the entity grid but not
    // their output. Only the camera's job looks for lights as well.
    camera.m_beamTree = &m_cameraBeamTree;
    camera.m_entityGrid = &m_entityGrid;
    camera.m_lightGrid = &m_lightGrid;
    camera.m_visibleObjects = &m_visibleObjects;
    camera.m_visibleLights = &m_visibleLights;

    CCascadeVisibilityJob& cascade = *m_cascadeVisibilityJob;
    cascade.m_beamTree = &m_cascadeBeamTree;
    cascade.m_grid = &m_entityGrid;
    cascade.m_visibleObjects = &m_cascadeVisibleObjects;

    CMirrorVisibilityJob& mirror = *m_mirrorVisibilityJob;
    mirror.m_beamTree = &m_mirrorBeamTree;
    mirror.m_grid = &m_entityGrid;
    mirror.m_visibleObjects = &m_mirrorVisibleObjects;
    mirror.m_mirrorEnabled = MirrorEnabled();

    // Without a camera the jobs keep the last multipliers.
    if (worldCamera)
    {
        camera.m_objectDistanceMultiplier = worldCamera->GetDistanceVisMult(EVM_Camera);
        camera.m_lightDistanceMultiplier = worldCamera->GetDistanceVisMult(EVM_Lights);
        cascade.m_distanceMultiplier = worldCamera->GetDistanceVisMult(EVM_FixedAngle);
        mirror.m_distanceMultiplier = worldCamera->GetDistanceVisMult(EVM_Mirror);
    }

    if (CullingOn())
        PushViews(JOB_PRIORITY_HIGH, JOB_GROUP_VISIBILITY, camera, cascade, mirror);
}

// Must run before the visible lists are read. It ends the visibility jobs, releases the jobs of
// their queries and records which entity grid slots the camera saw.
void CRenderScene::WaitForVisibilityJobs()
{
    GJobSystem.WaitActive(JOB_GROUP_VISIBILITY);
    // The queries' jobs may go only after the wait above, when no visibility job can still be
    // using them.
    m_cameraVisibilityJob->m_objectQuery.DestroyJobs();
    m_cameraVisibilityJob->m_lightQuery.DestroyJobs();
    m_cascadeVisibilityJob->m_query.DestroyJobs();
    m_mirrorVisibilityJob->m_query.DestroyJobs();

    m_visibleLastFrame.Reserve(m_entityGrid.m_objects.Count());
    // With culling off no job has filled the lists this frame, so every slot counts as seen.
    if (!CullingOn())
    {
        m_visibleLastFrame.SetAll();
        return;
    }
    m_visibleLastFrame.ClearAll();
    // Only the camera's list counts; an object seen by just a cascade or the mirror stays
    // unmarked.
    for (uint16_t index : m_visibleObjects)
        m_visibleLastFrame.SetIndex(index);
}

// Queues the gathers as jobs and then does the main thread's share. The view masks follow from the
// lists: 1 goes with the camera's, 2 with the cascade's, 3 with objects meant for both, 4 with the
// mirror's and 0 with lights. A menu frame uses the menu lists alone and ignores
// alwaysVisibleOnly. The lists must not change until WaitForGatherRenderListJobs returns.
void CRenderScene::RunGatherRenderListJobs(bool menuFrame, bool alwaysVisibleOnly)
{
    if (menuFrame)
    {
        AddGatherJobs(m_lightGrid, m_lightGrid.m_menuVisible, 0, AllInOneJob);
        AddGatherJobs(m_entityGrid, m_entityGrid.m_menuVisible, 3, GatherIndicesPerJob);
    }
    else
    {
        AddGatherJobs(m_lightGrid, m_visibleLights, 0, AllInOneJob);
        AddGatherJobs(m_entityGrid, m_entityGrid.m_alwaysVisible, 3, GatherIndicesPerJob);
        if (!alwaysVisibleOnly)
        {
            AddGatherJobs(m_entityGrid, m_visibleObjects, 1, GatherIndicesPerJob);
            AddGatherJobs(m_entityGrid, m_cascadeVisibleObjects, 2, GatherIndicesPerJob);
            if (MirrorEnabled())
            {
                AddGatherJobs(m_entityGrid, m_mirrorVisibleObjects, 4, GatherIndicesPerJob);
                // Always visible objects were queued above with mask 3, which leaves the mirror
                // out, so they go in a second time for it.
                AddGatherJobs(m_entityGrid, m_entityGrid.m_alwaysVisible, 4, GatherIndicesPerJob);
            }
        }
    }
    // Submitting waits until the last job is added: the batch takes addresses inside m_gatherJobs,
    // and a later AddGatherJobs could move the array.
    SubmitGatherJobs(m_gatherJobs);

    // The main thread's own share while the jobs run.
    GatherRenderListForIndexArray(menuFrame ? m_entityGrid.m_menuVisible : m_entityGrid.m_alwaysVisible, 3);
    if (!menuFrame && !alwaysVisibleOnly)
    {
        GatherRenderListForIndexArray(m_visibleObjects, 1);
        GatherRenderListForIndexArray(m_cascadeVisibleObjects, 2);
    }
}

void CRenderScene::AddGatherJobs(const CVisGrid& grid, const TDynArray<uint16_t>& indices, uint16_t viewMask,
                                 uint32_t perJob)
{
    const uint32_t count = indices.Count();
    // The comparison comes first because count + perJob - 1 would wrap around with AllInOneJob.
    const uint32_t jobs = count <= perJob ? 1 : (count + perJob - 1) / perJob;
    const uint32_t needed = m_gatherJobs.Count() + jobs;
    // Growing to twice the need saves repeated moves: a full array of 10 that takes 3 more jobs
    // reserves 26.
    if (needed > m_gatherJobs.Capacity())
        m_gatherJobs.Reserve(2 * (m_gatherJobs.Capacity() + jobs));
    for (uint32_t k = 0; k < jobs; ++k)
    {
        CGatherRenderListJob job;
        job.m_grid = &grid;
        job.m_indices = &indices;
        job.m_viewMask = viewMask;
        job.m_first = k * perJob;
        // Comparing what is left with perJob avoids an end past the list; with 120 indices the
        // third job has 20 left and ends at 120.
        job.m_end = jobs == 1 ? count : (count - job.m_first < perJob ? count : job.m_first + perJob);
        m_gatherJobs.PushBack(job);
    }
}

// The queue gets pointers to the array's own elements, so the array must neither grow nor be
// cleared until the group has been waited for.
void CRenderScene::SubmitGatherJobs(TDynArray<CGatherRenderListJob>& gatherJobs)
{
    SJobBatch batch = GJobSystem.BeginBatchPush(gatherJobs.Count(), JOB_PRIORITY_HIGHEST, JOB_GROUP_GATHER_RENDER_LIST);
    for (CGatherRenderListJob& job : gatherJobs)
        GJobSystem.BatchPush(batch, &job);
    GJobSystem.EndBatchPush(batch);
}

// The indices must come from m_entityGrid, whose records are taken to be CEntity objects. A slot
// without an object is logged and skipped, so one stale index does not stop the rest.
void CRenderScene::GatherRenderListForIndexArray(const TDynArray<uint16_t>& indices, uint16_t viewMask)
{
    for (uint16_t index : indices)
    {
        const CVisGrid::SObject& record = m_entityGrid.m_objects[index];
        if (!record.m_object)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "CRenderScene::GatherRenderListForIndexArray\n");
            continue;
        }
        static_cast<const CEntity*>(record.m_object)
            ->GatherRenderListPerChunk(record.m_id, viewMask, m_entityGrid.GetObjectBox(index));
    }
}

// The done array lets several lists of one grid share a pass: the entity-wide call happens once
// per index, the per-chunk call for each listing. An index beyond doneSize gets the per-chunk call
// only.
void CRenderScene::DebugGatherRenderListForIndexArray(const CVisGrid& grid, bool* done, uint32_t doneSize,
                                                      const TDynArray<uint16_t>& indices, uint16_t viewMask)
{
    for (uint16_t index : indices)
    {
        const CVisGrid::SObject& record = grid.m_objects[index];
        if (!record.m_object)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "CRenderScene::DebugGatherRenderListForIndexArray\n");
            continue;
        }
        const CEntity* entity = static_cast<const CEntity*>(record.m_object);
        if (index < doneSize && !done[index])
        {
            done[index] = true;
            entity->DebugGatherRenderList();
        }
        entity->DebugGatherRenderListPerChunk(record.m_id, viewMask, grid.GetObjectBox(index));
    }
}

void CRenderScene::WaitForGatherRenderListJobs()
{
    // The jobs live inside m_gatherJobs, so clearing it before the wait would destroy jobs still
    // running.
    GJobSystem.WaitActive(JOB_GROUP_GATHER_RENDER_LIST);
    m_gatherJobs.Clear();
}

// Turns visibility events for one entity on or off and answers whether it is visible now, as of
// the last FireVisiblityEvents. The answer matters because an entity already in view gets no event
// until it leaves. With culling off the filter is left alone and the answer is true.
bool CRenderScene::FilterVisibilityEventsByEntity(CEntity* entity, bool enable)
{
    if (!CullingOn())
        return true;
    const uint32_t tableSize = GWorld->GetEntityTableSize();
    const uint32_t id = static_cast<uint32_t>(entity->GetId());
    m_eventEntities.Reserve(tableSize);
    m_visibleEntities.Reserve(tableSize);
    // The cast makes a negative id huge, -1 becoming 4294967295, so this check refuses it as well.
    if (id >= tableSize)
        return false;
    if (enable)
        m_eventEntities.SetIndex(id);
    else
        m_eventEntities.ClearIndex(id);
    const bool visible = m_visibleEntities.GetIndex(id);
    if (entity->m_type & CEntity::TYPE_LIGHTNING)
        GLightningUpdateable.Get()(*entity, visible);
    return visible;
}

// Rebuilds the set of visible entities from the camera's objects and lights, compares it with the
// last call's and raises events for the differences that the filter lets through. It needs
// finished visibility lists, so it belongs after WaitForVisibilityJobs.
void CRenderScene::FireVisiblityEvents()
{
    const uint32_t tableSize = GWorld->GetEntityTableSize();
    m_eventEntities.Reserve(tableSize);
    m_visibleEntities.Reserve(tableSize);
    m_visibleEntitiesLastFrame.Reserve(tableSize);
    m_visibleEntities.ClearAll();

    // Maps grid slots to entity ids. An entity listed through several slots sets the same bit, so
    // it counts once.
    const auto markVisible = [this, tableSize](const CVisGrid& grid, const TDynArray<uint16_t>& indices)
    {
        for (uint16_t index : indices)
        {
            const CEntity* entity = static_cast<const CEntity*>(grid.m_objects[index].m_object);
            const uint32_t id = entity ? static_cast<uint32_t>(entity->GetId()) : 0;
            if (entity && id < tableSize)
                m_visibleEntities.SetIndex(id);
        }
    };
    markVisible(m_entityGrid, m_visibleObjects);
    markVisible(m_lightGrid, m_visibleLights);

    const auto raise = [tableSize](const CBitSet& changed, bool visible)
    {
        // Starts at 1, so id 0 gets no event, and stops at whichever of the table and the bit set
        // is shorter.
        for (uint32_t id = 1; id < tableSize && id < changed.GetBitCount(); ++id)
        {
            if (!changed.GetIndex(id))
                continue;
            CEntity* entity = GWorld->GetEntity(static_cast<int>(id));
            // An id that was visible last time may no longer have an entity.
            if (!entity)
                continue;
            const int agent = entity->GetAgent();
            if (agent == -1)
                GLogSystem.PrintF(nullptr, LOG_WARNING, "EntityVisibleEvent, no agent\n");
            else if (entity->m_type & CEntity::TYPE_LIGHTNING)
                GLightningUpdateable.Get()(*entity, true);
            else if (!GSquirrel.m_world.IsNull())
                CScriptCallObject(GSquirrel.m_world)
                    .CallMethod(GSQStr_EntityVisibleEvent)
                    .Argument(agent)
                    .Argument(visible);
        }
    };
    // With 3 and 5 visible before, 5 and 8 now and a filter of 3 and 8, entity 8 became visible
    // and 3 invisible; swapping the first two arguments gives the other direction.
    m_becameVisible.FlipToOneWithFilter(m_visibleEntitiesLastFrame, m_visibleEntities, m_eventEntities);
    raise(m_becameVisible, true);
    // Worked out after the first events, so a filter change made by a script during them already
    // counts here.
    m_becameInvisible.FlipToOneWithFilter(m_visibleEntities, m_visibleEntitiesLastFrame, m_eventEntities);
    raise(m_becameInvisible, false);

    // Copied without the filter and only after both comparisons, which need the old set.
    m_visibleEntitiesLastFrame = m_visibleEntities;
}
