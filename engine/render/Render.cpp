// The renderer object and its frame cycle: start-up, the hand-off of the
// write list to the render job (DrawScene), the drawn frame (DrawFrame), the
// synchronous last frame and shutdown.
//
// The two lists change sides only in ToggleRenderFrame, under both command
// mutexes and after the previous render job has finished, so the render job
// always reads a list no other thread writes, and no command message is
// half written when its list changes sides.
#include "engine/render/RenderLocal.h"

#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "engine/console/CVar.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/RenderHost.h"
#include "engine/render/RenderVars.h"
#include "engine/render/VideoPlayerRender.h"

#include <SDL.h>

#include <utility>

// Built after the globals unit's menu names and folders, and so destroyed
// after every unprioritised static (game/Globals.cpp holds the ladder).
__attribute__((init_priority(150))) CRender GRender;

namespace
{
// Samplers 0 to 9 keep their fixed slots for the whole frame.
constexpr unsigned FixedSamplerSlots = 10;
// Pixel-shader texture slots 0 to 16.
constexpr unsigned PixelTextureSlots = 17;
// Camera-view flags: bit 0 draws the first-person weapon.
constexpr uint32_t CameraViewAll = 0xFFFF;
constexpr uint32_t CameraViewNoWeapon = 0xFFFE;

// Fragment lists place their constants by the renderer's shader objects.
const CShaderReflection* LookupShaderReflection(unsigned short shaderId)
{
    return GRender.FindShaderReflection(shaderId);
}
} // namespace

CRender::CRender()
    : m_local(std::make_unique<SRenderLocal>())
    , m_screenshotRequest(m_local->m_screenshotRequest)
    , m_fileScreenshotRequest(m_local->m_fileScreenshotRequest)
    , m_storedLevelShotState(m_local->m_storedLevelShotState)
    , m_shaders(m_local->m_shaders)
    , m_textures(m_local->m_textures)
    , m_constantBuffers(m_local->m_constantBuffers)
    , m_streamingOps(m_local->m_streamingOps)
    , m_animatedTextureRemap(m_local->m_animatedTextureRemap)
    , m_defaultTexture(m_local->m_defaultTexture)
    , m_defaultCubeTexture(m_local->m_defaultCubeTexture)
    , m_fullScreenQuad(m_local->m_fullScreenQuad)
    , m_fullScreenTriangle(m_local->m_fullScreenTriangle)
    , m_renderJob(m_local->m_renderJob)
    , m_frameState(m_local->m_frameState)
    , m_lightFragments(m_local->m_lightFragments)
    , m_modulatorLightFragments(m_local->m_modulatorLightFragments)
    , m_lightMeshes(m_local->m_lightMeshes)
    , m_boxMesh(m_local->m_boxMesh)
    , m_lensFlareFragmentsGlowSource(m_local->m_lensFlareFragmentsGlowSource)
    , m_lensFlareFragmentsGlowMask(m_local->m_lensFlareFragmentsGlowMask)
    , m_lensFlareFragmentsOverlay(m_local->m_lensFlareFragmentsOverlay)
{
    InitObjectTables();
    m_pendingReleases.Reserve(1024);
    GResourceRender.Install(*this);
    if (this == &GRender)
        CFragmentListMT::SetShaderLookup(&LookupShaderReflection);
}

CRender::~CRender()
{
    GFree(m_levelShotPng);
    if (this == &GRender)
        CFragmentListMT::SetShaderLookup(nullptr);
    GResourceRender.Uninstall(*this);
}

void CRender::Init()
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "Render initialize...\n");
    m_writeListIndex = 0;
    m_readListIndex = 1;
    GAsyncIO.Init();
    UpdateAdapter();
    EnumModes();
    InitD3D();
    InitVideo();
}

void CRender::DrawScene(bool realTime)
{
    CRenderList& list = GetCurrentRenderList();
    const SRenderClocks clocks = RenderHost().GetClocks();
    list.m_frameTime = realTime ? clocks.m_realTime : clocks.m_gameTime;
    list.m_frameDelta = realTime ? clocks.m_realDelta : clocks.m_gameDelta;
    list.m_realTime = clocks.m_realTime;
    list.m_realDelta = clocks.m_realDelta;

    // The previous render job must be done with the read list.
    GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
    // The request stays in the list until the list is next reset.
    if (list.m_videoRestart != 0)
        VideoModeRestart(false);
    for (uint32_t i = 0; i < m_frameGeometries.Count(); ++i)
        m_geometries[m_frameGeometries[i]].PreRender();
    const bool last = list.m_lastFrame != 0;
    ToggleRenderFrame();
    GJobSystem.PushJob(&m_renderJob, JOB_PRIORITY_RENDER, JOB_GROUP_RENDER);
    // After the last frame nothing is drawn any more (what the host would
    // add may already be shut down).
    if (!last)
        RenderHost().OnRenderListStarted();
}

void CRender::ToggleRenderFrame()
{
    m_preDrawMutex.Lock();
    m_postDrawMutex.Lock();
    std::swap(m_writeListIndex, m_readListIndex);
    GetCurrentRenderList().Reset();
    GetVideoPlayerRender().OnThreadSynch();
    m_postDrawMutex.Unlock();
    m_preDrawMutex.Unlock();
}

void CRender::RenderThreadSync(bool last)
{
    GetCurrentRenderList().m_lastFrame = last ? 1 : 0;
    DrawScene(false);
    GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
    if (last)
        GAsyncIO.Shutdown();
}

void CRender::Shutdown()
{
    for (uint32_t i = 0; i < m_geometries.Count(); ++i)
        if (m_geometries[i].m_flags.IsInUse())
            m_geometries[i].DiscardCPUData();
    DestroyWindow();
    GLogSystem.PrintF(nullptr, LOG_INFO, "Render shutdown: %llu frames presented\n",
                      static_cast<unsigned long long>(GGFXDriver.GetPresentedFrameCount()));
    ShutdownD3D(true);
}

bool CRender::IsShuttingDown() const { return GetReadList().m_lastFrame != 0; }

uint32_t CRender::DrawFrame()
{
    GAsyncIO.TickCompletedOps();
    // Without a device (start-up failed, or no window at all) the frame can
    // only run the command pipes, as a last frame does.
    GLContext* context = GGFXDriver.GetContext();
    if (context)
        context->GrabContext();
    ProcessPreDrawCmdBuf();
    if (GetReadList().m_lastFrame != 0 || !context)
    {
        ProcessPostDrawCmdBuf();
        if (context)
            context->ReleaseContext(false);
        return static_cast<uint32_t>(m_frameCounter);
    }

    GGFXDriver.BeginFrame(m_renderTargets[RT_BackBuffer]);
    GGFXDriver.SetHiStencilState(HSS_1, HSS_2);
    for (unsigned slot = 0; slot < FixedSamplerSlots; ++slot)
    {
        GGFXDriver.SetVSSamplerState(slot, static_cast<ESamplerState>(slot));
        GGFXDriver.SetPSSamplerState(slot, static_cast<ESamplerState>(slot));
    }
    m_inFrame = 1;
    m_halfComposeCount = 0;
    SetupFrameState();
    for (uint32_t i = 0; i < m_frameGeometries.Count(); ++i)
        m_geometries[m_frameGeometries[i]].UploadGPUData();
    PrepareFragments();
    const auto screenshot = [this](const SScreenshotRequest& request, uint8_t& requested)
    {
        RenderScreenshot(request);
        for (unsigned slot = 0; slot < PixelTextureSlots; ++slot)
            GGFXDriver.UnbindPSTexture(slot);
        requested = 0;
    };
    if (m_screenshotRequested && !LevelShotWaitsForCreations())
        screenshot(m_screenshotRequest, m_screenshotRequested);
    if (m_fileScreenshotRequested)
        screenshot(m_fileScreenshotRequest, m_fileScreenshotRequested);
    RenderMirrorView();
    RenderCameraView(VDrawWeapon.GetInt() != 0 ? CameraViewAll : CameraViewNoWeapon);
    GGFXDriver.EndFrame();
    ProcessPostDrawCmdBuf();

    context->ReleaseContext(false);
    m_inFrame = 0;
    // The render job is the only writer; other threads read it atomically.
    QZSys::AtomicStoreRelease(&m_frameCounter, m_frameCounter + 1);
    return static_cast<uint32_t>(m_frameCounter);
}

uint32_t CRender::SetupFrameState()
{
    const CRenderList& list = GetReadList();
    m_frameState.m_outputWidth = m_outputWidth;
    m_frameState.m_outputHeight = m_outputHeight;
    m_frameState.m_renderWidth = m_renderWidth;
    m_frameState.m_renderHeight = m_renderHeight;
    m_frameState.m_safeX = m_safeX;
    m_frameState.m_safeY = m_safeY;
    m_frameState.m_safeWidth = m_safeWidth;
    m_frameState.m_safeHeight = m_safeHeight;
    m_frameState.m_weaponInFront = list.m_weaponInFront;
    m_frameState.m_mipLodBias = VMipLOD.GetFloat();
    m_frameState.m_vuriviruMarker = 0;
    m_frameState.UpdateRenderView(list);
    m_frameState.UpdateCameraSphereRadius(list.m_nearZ);
    m_frameState.UpdateCSMMatrices(list);
    m_frameState.m_firstEye = 0;
    m_frameState.m_endEye = list.m_stereo != 0 ? 2 : 1;
    return m_frameState.m_endEye;
}

bool CRender::GCommandDumpBuffers(CCommands::ECommandCall mode, const TDynArray<String>&,
                                  CCommands::CCommandCallReturn& result)
{
    if (mode != CCommands::eCommandCallExecute)
        result.m_text = String("r_dump_buffers");
    return true;
}

bool CRenderJob::Process()
{
    GRender.DrawFrame();
    return true;
}
