// SKELETON: the frame cycle is being written.
#include "engine/render/Render.h"

CRender GRender;

CRender::CRender()
{
    InitObjectTables();
    InstallResourceRender(this);
}
CRender::~CRender() { UninstallResourceRender(this); }

void CRender::Init() {}
void CRender::DrawScene(bool) {}
void CRender::RenderThreadSync(bool) {}
void CRender::Shutdown() {}
bool CRender::IsShuttingDown() const { return GetReadList().m_lastFrame != 0; }
void CRender::ToggleRenderFrame() {}
uint32_t CRender::DrawFrame() { return 0; }
uint32_t CRender::SetupFrameState() { return 1; }
bool CRender::GCommandDumpBuffers(int, const TDynArray<String>&, CCommandCallReturn&) { return true; }
void CRender::PrepareFragments() {}
void CRender::RenderScreenshot() {}
void CRender::RenderMirrorView() {}
void CRender::RenderCameraView(uint32_t) {}

bool CRenderJob::Process()
{
    GRender.DrawFrame();
    return true;
}
