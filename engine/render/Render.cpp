// SKELETON: the frame cycle is being written.
#include "engine/render/Render.h"

#include "core/log/Log.h"
#include "engine/render/RenderHost.h"

#include <SDL.h>

CRender GRender;

CRender::CRender()
{
    InitObjectTables();
    InstallResourceRender(this);
}
CRender::~CRender() { UninstallResourceRender(this); }

void CRender::Init()
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "Render initialize...\n");
    m_writeListIndex = 0;
    m_readListIndex = 1;
    UpdateAdapter();
    EnumModes();
    InitD3D();
    InitVideo();
}
void CRender::DrawScene(bool) {}
void CRender::RenderThreadSync(bool) {}
void CRender::Shutdown()
{
    if (m_window)
        SDL_HideWindow(m_window);
    RenderHost().SetWindow(nullptr);
    ShutdownD3D(true);
}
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
