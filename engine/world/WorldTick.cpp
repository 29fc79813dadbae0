// The world's frame: the tick, the paused tick, the warm-up after a level
// load and the jobs the tick fans out.
#include "core/log/Log.h"
#include "engine/resource/MaterialParamUpdater.h"
#include "engine/world/Entity.h"
#include "engine/world/World.h"
#include "engine/world/WorldTickJobs.h"

namespace
{
// The camera's update, then the sun's cascades fitted to it.
void UpdateViews(CWorld& world)
{
    if (CEntityCamera* camera = world.GetCamera())
        camera->TransformUpdateCamera();
    world.UpdateCSMMatrices();
}
} // namespace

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

bool CJobSoundEngineUpdate::Process() { return true; }

void CWorld::Tick(float delta)
{
    m_renderScene.MarkForWrite();
    CMaterialParamUpdater::UpdateAll(delta);
    UpdateViews(*this);
    m_renderScene.RunUpdateOccludersJobs();
    m_renderScene.UnmarkForWrite();
    m_transformManager.Update();
    m_transformManager.TransformTick();
    m_renderScene.FlushVisGridUpdates();
    m_renderScene.Merge();
    m_renderScene.RunUpdateVisibilityJobs();
    DeletePendingEntities();
}

void CWorld::PausedTick()
{
    UpdateViews(*this);
    m_renderScene.RunUpdateOccludersJobs();
    m_transformManager.Update();
    m_transformManager.PausedTransformTick();
    m_renderScene.FlushVisGridUpdates();
    m_renderScene.RunUpdateVisibilityJobs();
}

void CWorld::SetLoadGameWarmup(bool warmup) { m_loadGameWarmup = warmup; }

void CWorld::BeginWarmup() { m_warmup = true; }

void CWorld::EndWarmup() {}

void CWorld::EndScriptWarmup()
{
    m_warmup = false;
    m_loadGameWarmup = false;
}
