// The render scene's per-frame visibility work: the jobs it owns, the steps
// the world calls in its frame order, the gathers and the visibility events.
// It calls the world's camera, mirror and entities, so it is compiled with
// the world.
#include "engine/visibility/RenderScene.h"

#include "engine/world/WorldStandIn.h"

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

CRenderScene::~CRenderScene()
{
    delete m_cameraOccludersJob;
    delete m_cascadeOccludersJob;
    delete m_mirrorOccludersJob;
    delete m_cameraVisibilityJob;
    delete m_cascadeVisibilityJob;
    delete m_mirrorVisibilityJob;
}

void CRenderScene::RunUpdateOccludersJobs() {}

void CRenderScene::RunUpdateVisibilityJobs() {}

void CRenderScene::WaitForVisibilityJobs() {}

void CRenderScene::RunGatherRenderListJobs(bool, bool) {}

void CRenderScene::WaitForGatherRenderListJobs() {}

void CRenderScene::FireVisiblityEvents() {}

bool CRenderScene::FilterVisibilityEventsByEntity(CEntity*, bool) { return true; }

void CRenderScene::AddGatherJobs(const CVisGrid&, const TDynArray<uint16_t>&, uint16_t, uint32_t) {}

void CRenderScene::SubmitGatherJobs(TDynArray<CGatherRenderListJob>&) {}

void CRenderScene::GatherRenderListForIndexArray(const TDynArray<uint16_t>&, uint16_t) {}

void CRenderScene::DebugGatherRenderListForIndexArray(const CVisGrid&, bool*, uint32_t, const TDynArray<uint16_t>&,
                                                      uint16_t)
{
}
