// The world's frame: Tick and PausedTick in their fixed order with the points
// at which the main thread waits for the jobs it fanned out, the warm-up that
// follows a level load, and the bodies of the tick's jobs.
//
// Every walk of a tick list reads the list's count again after each call: a
// tick that destroys an entity takes it out of the lists at once (its object
// stays alive until DeletePendingEntities, the tick's last step), and a list
// that grows must not be walked through a stale pointer.
#include "core/log/Assert.h"
#include "engine/animation/AnimPathManager.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/jobs/JobSystem.h"
#include "engine/physics/AgentEvents.h"
#include "engine/physics/PhysicsDebugger.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflection/CurvesManager.h"
#include "engine/resource/MaterialParamUpdater.h"
#include "engine/sound/SoundEngine.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/AgentsDeferredDestroys.h"
#include "engine/world/Entity.h"
#include "engine/world/EntityMesh.h"
#include "engine/world/EntityMirror.h"
#include "engine/world/World.h"
#include "engine/world/WorldAgents.h"
#include "engine/world/WorldEffects.h"
#include "engine/world/WorldWater.h"
#include "engine/world/WorldHost.h"
#include "engine/world/WorldManagers.h"
#include "engine/world/WorldTickJobs.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

#include <new>

namespace
{
constexpr EJobPriority TickJobPriority = JOB_PRIORITY_HIGHEST;
constexpr uint32_t PreTickJobEntities = 5;       // at most, per pre-tick job
constexpr uint32_t PostTransformSliceRatio = 10; // E / 10 + 1 slices
constexpr uint16_t WarmupPinReason = 2;
constexpr uint32_t WarmupPauseReason = 1;

// The script host's per-frame calls need its VM; programs and tests that run
// the world without scripts have none.
bool ScriptHostOpen() { return GSquirrel.m_impl != nullptr; }

// Calls a method of the world script object's qm_Area member.
void CallAreaMethod(const CScriptString& method)
{
    if (!ScriptHostOpen())
        return;
    CScriptCallObject area(GSquirrel.m_world);
    area.SubElement(GSQStr_qm_Area).CallMethod(method);
}

// The sound engine's update: the real frame delta and the camera's world
// rotation and position (the origin without a camera).
void TickSoundEngine(const CWorld* world)
{
    Quaternion rotation = Quaternion::Identity();
    Vec3 position(0.0f, 0.0f, 0.0f);
    if (world && world->m_camera)
    {
        const CEntity& camera = *world->m_camera;
        rotation = camera.GetWorldRotation();
        position = camera.GetWorldPosition();
    }
    GSoundEngine->Tick(WorldHost().GetClocks().m_realDelta, rotation, position);
}

// The entity tick of every entity of a list, in list order.
template <class TTick>
void TickList(const CWorld::TEntityArray& list, TTick tick)
{
    for (uint32_t i = 0; i < list.Count(); ++i)
        (list[i]->*tick)();
}

// The same for the entities of the paused tick list that are also in the
// list whose slot is given.
template <class TTick>
void TickPausedIn(const CWorld::TEntityArray& paused, int CEntity::*slot, TTick tick)
{
    for (uint32_t i = 0; i < paused.Count(); ++i)
        if (paused[i]->*slot != -1)
            (paused[i]->*tick)();
}

// Empties a tick-list update queue through the entity's re-evaluation.
void DrainTickListUpdates(CWorld::TEntityArray& queue, void (CEntity::*update)())
{
    for (uint32_t i = 0; i < queue.Count(); ++i)
        (queue[i]->*update)();
    queue.Clear();
}

void PinAgent(CMoveAgent& agent, bool pin) { WorldAgents().Pin(agent, pin, WarmupPinReason); }

// The camera's and the effective mirror's transform updates, the sun's
// cascades fitted to the camera, the camera's mirror, the occluder jobs and
// the transform hierarchy: the same in Tick and PausedTick.
void UpdateViewsAndTransforms(CWorld& world)
{
    if (world.m_camera)
        world.m_camera->TransformUpdateCamera();
    if (CEntityMirror* mirror = world.GetEffectiveMirror())
        mirror->TransformUpdateCamera();
    world.UpdateCSMMatrices();
    if (world.m_camera)
        world.m_camera->UpdateMirror();
    world.m_renderScene.RunUpdateOccludersJobs();
    world.m_transformManager.Update();
}

// Pre-physics ticks of the parallel list in jobs of at most five entities
// (one job, maybe empty, for up to five), pushed as one batch and waited for.
// The job array keeps its storage from frame to frame.
void RunPreTickJobs(CWorld& world)
{
    const uint32_t count = world.m_preTickParallel.Count();
    const uint32_t jobCount = count <= PreTickJobEntities ? 1 : (count + PreTickJobEntities - 1) / PreTickJobEntities;
    world.m_preTickJobs.Resize(jobCount);
    CEntity* const* entities = world.m_preTickParallel.Data();
    for (uint32_t i = 0; i < jobCount; ++i)
    {
        CPreTickJob& job = world.m_preTickJobs[i];
        job.m_entities = entities;
        job.m_first = PreTickJobEntities * i;
        job.m_end = job.m_first + PreTickJobEntities < count ? job.m_first + PreTickJobEntities : count;
    }
    SJobBatch batch = GJobSystem.BeginBatchPush(jobCount, TickJobPriority, JOB_GROUP_PRE_TICK);
    for (uint32_t i = 0; i < jobCount; ++i)
        GJobSystem.BatchPush(batch, &world.m_preTickJobs[i]);
    GJobSystem.EndBatchPush(batch);
    GJobSystem.WaitActive(JOB_GROUP_PRE_TICK);
}

// The post-transform jobs of one tick: E / 10 + 1 equal slices of the
// parallel list (one, maybe empty, for an empty list), in an array of world
// memory made for the tick. Push hands them to the workers; the tick waits for
// their group before Destroy.
class CPostTransformJobs
{
public:
    explicit CPostTransformJobs(const CWorld::TEntityArray& list)
        : m_count(list.Count() / PostTransformSliceRatio + 1)
    {
        m_jobs =
            static_cast<PostTransformTickJob*>(GMallocTagged(sizeof(PostTransformTickJob) * m_count, MEMTAG_DYNARRAY));
        const uint64_t entities = list.Count();
        for (uint32_t i = 0; i < m_count; ++i)
        {
            const uint32_t first = static_cast<uint32_t>(entities * i / m_count);
            const uint32_t end = static_cast<uint32_t>(entities * (i + 1) / m_count);
            ::new (static_cast<void*>(m_jobs + i)) PostTransformTickJob(&list, first, end);
        }
    }
    ~CPostTransformJobs() { Destroy(); }
    CPostTransformJobs(const CPostTransformJobs&) = delete;
    CPostTransformJobs& operator=(const CPostTransformJobs&) = delete;

    void Push()
    {
        SJobBatch batch = GJobSystem.BeginBatchPush(m_count, TickJobPriority, JOB_GROUP_POST_TRANSFORM_TICK);
        for (uint32_t i = 0; i < m_count; ++i)
            GJobSystem.BatchPush(batch, m_jobs + i);
        GJobSystem.EndBatchPush(batch);
    }

    // Once the group has been waited for.
    void Destroy()
    {
        for (uint32_t i = 0; i < m_count; ++i)
            m_jobs[i].~PostTransformTickJob();
        GFree(m_jobs);
        m_jobs = nullptr;
        m_count = 0;
    }

private:
    PostTransformTickJob* m_jobs = nullptr;
    uint32_t m_count = 0;
};
} // namespace

template <class TVisit>
void CWorld::AgentPass(TVisit visit)
{
    // Handlers that delete agents meanwhile have them destroyed after it.
    CAgentsDeferredDestroys::CDeliveryScope deletions(WorldAgentsManager().DeferredDestroys());
    ++m_agentPasses;
    const uint32_t count = m_updateableAgents.Count();
    for (uint32_t i = 0; i < count; ++i)
        if (CMoveAgent* agent = m_updateableAgents[i])
            visit(*agent);
    if (--m_agentPasses == 0)
    {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < m_updateableAgents.Count(); ++i)
            if (m_updateableAgents[i])
                m_updateableAgents[kept++] = m_updateableAgents[i];
        m_updateableAgents.Resize(kept);
    }
}

bool CPreTickJob::Process()
{
    for (uint32_t i = m_first; i < m_end; ++i)
        m_entities[i]->PrePhysicsTickMT();
    return true;
}

bool PostTransformTickJob::Process()
{
    for (uint32_t i = m_first; i < m_end; ++i)
        (*m_list)[i]->PostTransformTickMT();
    return true;
}

bool CJobSoundEngineUpdate::Process()
{
    CSoundEngine::MarkForWrite();
    TickSoundEngine(GWorld);
    CSoundEngine::UnmarkForWrite();
    return true;
}

bool CWorld::IsPublished() const
{
    return GWorld == this && GPhysicsWorld == &m_physicsWorld && GTransformManager == &m_transformManager;
}

void CWorld::Tick(float delta)
{
    IRONVALE_ASSERT(m_frameThread.IsOwner());
    IRONVALE_ASSERT(IsPublished());
    GVuriviruManager.SendEvents();
    WorldMenuManager().SendEvents();

    // Scripts, physics and agents before the entities; the warm-up after a
    // level load pins the agents instead of ticking them.
    if (m_warmup)
    {
        if (ScriptHostOpen())
            GSquirrel.PrePhysicWarmupTick(delta);
        m_physicsWorld.PreTick(delta);
        AgentPass([](CMoveAgent& agent) { PinAgent(agent, true); });
    }
    else
    {
        if (ScriptHostOpen())
            GSquirrel.PrePhysicTick(delta);
        m_physicsWorld.PreTick(delta);
        CAnimPathManager::Update(delta);
        WorldAgents().SetFrameTimeStep(delta); // the agents' vertical-offset filter
        AgentPass([](CMoveAgent& agent) { WorldAgents().PrePhysicsTick(agent); });
    }

    TickList(m_preTickPrepare, &CEntity::PrePhysicsTickPreMT);
    RunPreTickJobs(*this);
    TickList(m_preTickMain, &CEntity::PrePhysicsTick);

    WorldEffects().FireParticleEvents();
    CAnimationEventsHandler::ProcessEvents();
    WorldWater().Update();
    WorldAgentsManager().PrePhysicsTick();

    m_physicsWorld.Tick();
    m_physicsWorld.PostTick();
    CPhysicsDebugger::Tick();

    EntityDissolveManager();
    CMaterialParamUpdater::UpdateAll(delta);
    CEntityMesh::UpdateOutlineAlpha(delta);
    TickList(m_postTick, &CEntity::PostPhysicsTick);
    if (!m_warmup)
        AgentPass([](CMoveAgent& agent) { WorldAgents().PostPhysicsTick(agent); });
    WorldAgentsManager().PostPhysicsTick();
    if (ScriptHostOpen())
        GSquirrel.PostPhysicsTick();
    WorldEffects().RainPreTransformTick();

    // The mirror, the views, the occluders and the transform hierarchy.
    m_renderScene.MarkForWrite();
    UpdateMirror(WorldHost().GetClocks().m_realDelta);
    UpdateViewsAndTransforms(*this);
    m_renderScene.UnmarkForWrite();
    WorldEffects().FlamethrowerUpdate();
    if (ScriptHostOpen())
        GSquirrel.CameraDependentTick();
    m_transformManager.TransformTick();

    DrainTickListUpdates(m_tickListUpdates[TICK_LIST_PRE_TICK], &CEntity::PreTickListUpdate);
    DrainTickListUpdates(m_tickListUpdates[TICK_LIST_POST_TICK], &CEntity::PostTickListUpdate);
    DrainTickListUpdates(m_tickListUpdates[TICK_LIST_POST_TRANSFORM], &CEntity::PostTransformTickListUpdate);

    // The sound job runs beside the visibility jobs and the post-transform
    // ticks; the post-transform jobs beside the main list's ticks.
    CJobSoundEngineUpdate soundJob;
    CSoundEngine::UnmarkForWrite();
    GJobSystem.PushJob(&soundJob, TickJobPriority, JOB_GROUP_SOUND_UPDATE);
    m_renderScene.Merge();
    m_renderScene.RunUpdateVisibilityJobs();
    WorldEffects().ParticleDeadEvents().Clear();
    GCurvesManager.UpdateDirtyCurves();
    TickList(m_postTransformPrepare, &CEntity::PostTransformTick);
    CPostTransformJobs postTransformJobs(m_postTransformParallel);
    postTransformJobs.Push();
    GJobSystem.WaitActive(JOB_GROUP_SOUND_UPDATE);
    CSoundEngine::MarkForWrite();
    TickList(m_postTransformMain, &CEntity::PostTransformTick);
    GJobSystem.WaitActive(JOB_GROUP_POST_TRANSFORM_TICK);
    CSoundEngine::MarkForWrite();
    GSoundEngine->PostTransformTick();
    CSoundEngine::UnmarkForWrite();
    const TDynArray<int>& deadEmitters = WorldEffects().ParticleDeadEvents();
    for (uint32_t i = 0; i < deadEmitters.Count() && CanSendAgentScriptEvents(); ++i)
        AgentScriptEvent(deadEmitters[i], PARTICLES_DEAD);
    postTransformJobs.Destroy();

    m_physicsWorld.PostTransformTick();
    DeletePendingEntities();
}

void CWorld::PausedTick()
{
    IRONVALE_ASSERT(m_frameThread.IsOwner());
    IRONVALE_ASSERT(IsPublished());
    GVuriviruManager.SendEvents();
    WorldMenuManager().SendEvents();
    const float realDelta = WorldHost().GetClocks().m_realDelta;
    CSoundEngine::MarkForWrite();
    TickSoundEngine(this);
    CSoundEngine::UnmarkForWrite();
    if (ScriptHostOpen())
        GSquirrel.PausedTick();

    if (m_camera)
        m_camera->PrePhysicsTick();
    TickPausedIn(m_paused, &CEntity::m_preTickMainSlot, &CEntity::PrePhysicsTick);
    CEntityMesh::UpdateOutlineAlpha(realDelta);
    if (m_camera)
        m_camera->PostPhysicsTick();
    TickPausedIn(m_paused, &CEntity::m_postTickSlot, &CEntity::PostPhysicsTick);

    m_renderScene.MarkForWrite();
    UpdateViewsAndTransforms(*this);
    m_transformManager.PausedTransformTick();
    m_renderScene.UnmarkForWrite();
    m_renderScene.RunUpdateVisibilityJobs();

    CSoundEngine::MarkForWrite();
    GSoundEngine->PostTransformTick();
    CSoundEngine::UnmarkForWrite();
    if (m_camera)
        m_camera->PostTransformTick();
    TickPausedIn(m_paused, &CEntity::m_postTransformMainSlot, &CEntity::PostTransformTick);
}

void CWorld::SetLoadGameWarmup(bool warmup) { m_loadGameWarmup = warmup; }

void CWorld::BeginWarmup()
{
    m_warmup = true;
    CallAreaMethod(GSQStr_LoadingWarmup);
}

void CWorld::EndWarmup()
{
    CallAreaMethod(GSQStr_LoadingWarmupEnded);
    WorldHost().Unpause(WarmupPauseReason);
}

void CWorld::EndScriptWarmup()
{
    m_warmup = false;
    m_loadGameWarmup = false;
    AgentPass([](CMoveAgent& agent) { PinAgent(agent, false); });
}
