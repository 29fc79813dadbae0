// One frame of the main loop, in a fixed order: background-load frames only
// pump, tick the clock and the menus and draw; other frames advance the
// start-up stages, the event bus, input, the clock, the world, the 2D layers
// and the menus, then hand the frame to the renderer.
#include "core/log/Assert.h"
#include "core/log/Log.h"
#include "core/memory/groups/MemoryGroups.h"
#include "core/messaging/EventManager.h"
#include "core/system/Process.h"
#include "core/system/SystemThread.h"
#include "engine/console/CVar.h"
#include "engine/console/ingame/Console.h"
#include "engine/effects/DecalManager.h"
#include "engine/effects/foliage/InstanceRenderer.h"
#include "engine/input/Client.h"
#include "engine/input/Input.h"
#include "engine/menus/GameMenuManager.h"
#include "src/pathlib/PathfindManager.h"
#include "engine/physics/PhysicsDebugCollisions.h"
#include "engine/render/Render.h"
#include "engine/render/SceneParams.h"
#include "engine/render/ShaderCache.h"
#include "engine/resource/TexInfoCache.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/save/SaveSystem.h"
#include "platform/steam/UsersSteam.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/video/VideoPlayer.h"
#include "engine/ui/UIItem.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/visibility/SectorManager.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/World.h"

#include <cstdio>
#include <cstring>

namespace
{
// Map-state changes, the one load kind whose frames gather the world.
constexpr int LoadKindMapState = 6;
constexpr unsigned ColourFPS = 0xFFFFFF00;
constexpr unsigned ColourStats = 0xFF00FF00;
constexpr ESortGroup SortGroupStats = SG_HUD4;
} // namespace

bool CSystem::IsMainThread() const { return QZSys::GetCurrentThreadId() == m_mainThreadId; }

void CSystem::SetSafeRegionRatio(float ratio)
{
    // The ratio is stored first because UpdateSafeRegion takes no argument; listeners hear of the
    // resize only after the renderer has been updated.
    m_safeRegionRatio = ratio;
    GRender.UpdateSafeRegion();
    GEventManager.AsyncEvent(GEventViewportResized, nullptr, nullptr);
}

// Two sources can set the ratio, the console variable and the platform. Each is compared with the
// value last seen from it, so the latest change wins; if both change in one frame, the platform's
// is applied second and stays.
void CSystem::ApplySafeRegion()
{
    const float variable = VSafeRegionRatio.GetFloat();
    if (variable != m_lastSafeRegionVariable)
    {
        // Zero stands for the platform's ratio. With a platform ratio of 0.9 and the variable at
        // 0, 0.9 is applied and written back to the variable; remembering 0.9 instead of 0 keeps
        // the next frame from taking that write as a new change.
        const float applied = variable == 0.0f ? GetSystemSafeRegionRatio() : variable;
        SetSafeRegionRatio(applied);
        VSafeRegionRatio.ForceSet(applied);
        m_lastSafeRegionVariable = applied;
    }
    const float platform = GetSystemSafeRegionRatio();
    if (platform != m_lastPlatformSafeRegion)
    {
        SetSafeRegionRatio(platform);
        m_lastPlatformSafeRegion = platform;
    }
}

void CSystem::DrawStatistics()
{
    static const String fontGeneric("generic");
    if (VShowFPS.GetInt() != 0)
    {
        char text[64];
        if (GRender.m_gpuCount >= 2)
            std::snprintf(text, sizeof(text),
                          GRender.m_multiGpuVendorFlag ? "CROSSFIRE x%d, fps: %6.2f" : "SLI x%d, fps: %6.2f",
                          static_cast<int>(GRender.m_gpuCount), m_fps);
        else
            std::snprintf(text, sizeof(text), "fps: %6.2f", m_fps);
        // Text doubles in size only above 1920 rows: a height of 1440 keeps scale 1, 2160 gets 2.
        const float scale = GRender.m_outputHeight > 1920 ? 2.0f : 1.0f;
        // Right-aligns by an upper estimate, one widest glyph per character plus one spare. "fps:
        // 60.00" has 11 characters, so with a 10-pixel glyph at scale 1 and a width of 1920 it
        // starts at 1920 - 120 = 1800.
        const float x = static_cast<float>(GRender.m_outputWidth) -
                        static_cast<float>(std::strlen(text) + 1) * GFontRender.GetFontMaxWidth(fontGeneric) * scale;
        const float y = static_cast<float>(GRender.m_outputHeight) - GFontRender.GetFontHeight(fontGeneric) * scale;
        GFontRender.Print(Vec2(x, y), ColourFPS, text, fontGeneric, CFontRender::FONT_FLAG_PIXEL_SNAP, SortGroupStats,
                          scale, 0.0f, nullptr, 0);
    }
    if (VShowSystemStats.GetInt() == 0)
        return;
    char stats[512];
    QZSys::GetMemoryStats(stats, sizeof(stats), VShowSystemStats.GetInt() == 2);
    const float width = static_cast<float>(GRender.m_outputWidth);
    const float height = static_cast<float>(GRender.m_outputHeight);
    const float widest = GFontRender.GetFontMaxWidth(fontGeneric);
    const float line = GFontRender.GetFontHeight(fontGeneric);
    GFontRender.Print(Vec2(width * 0.5f - static_cast<float>(std::strlen(stats) + 1) * widest * 0.5f, height - line),
                      ColourStats, stats, fontGeneric, CFontRender::FONT_FLAG_PIXEL_SNAP, SortGroupStats, 1.0f, 0.0f,
                      nullptr, 0);
    std::snprintf(stats, sizeof(stats), "Textures to stream: %d", GRender.GetTexturesToStream());
    // Sits above the memory line: with a height of 1080 and 16-pixel lines this one starts at
    // 1030, the other at 1064.
    GFontRender.Print(
        Vec2(width * 0.5f - static_cast<float>(std::strlen(stats) + 1) * widest * 0.5f, height - (3.0f * line + 2.0f)),
        ColourStats, stats, fontGeneric, CFontRender::FONT_FLAG_PIXEL_SNAP, SortGroupStats, 1.0f, 0.0f, nullptr, 0);
}

// True means the whole frame was served here, and Frame returns at once without ticking the world,
// the saves or the event bus. False means no load is in state 1 or 2 and the normal frame goes on.
bool CSystem::BackgroundLoadFrame()
{
    {
        // The lock covers both the test and the step from 1 to 2, so no other holder of the mutex
        // can change the state between them. It is released before the slow part of the frame.
        CMutex::CScopedLock lock(&GGameMenuManager.m_loadingMutex);
        if (GGameMenuManager.m_loadingState != 1 && GGameMenuManager.m_loadingState != 2)
            return false;
        if (GGameMenuManager.m_loadingState == 1)
            GGameMenuManager.m_loadingState = 2;
    }
    EventLoop();
    TickTimer();
    CRenderList& list = GRender.GetCurrentRenderList();
    if (GGameMenuManager.m_loadRequest == LoadKindMapState)
    {
        // Mode 1 lasts for one frame: the world is gathered and waited for, the list gets load
        // frame 1, and the mode becomes 2. Later frames skip the world's jobs and pass the mode
        // on, so they write 2 for as long as it stays.
        if (GGameMenuManager.m_mapStateChangeMode == 1)
        {
            GSceneParams.GatherRenderList(false);
            GWorld->RunGatherRenderListJobs(0, false);
            GWorld->WaitForGatherRenderListJobs(0, false);
            list.m_loadFrame = 1;
            GGameMenuManager.m_mapStateChangeMode = 2;
        }
        else
        {
            GSceneParams.GatherRenderList(true);
            list.m_loadFrame = GGameMenuManager.m_mapStateChangeMode;
        }
    }
    else
        GSceneParams.GatherRenderList(true);
    GGameMenuManager.m_padNavigation = GInput.m_padActive;
    GGameMenuManager.Tick();
    GRender.DrawScene(false);
    // Leaves processor time to the loading work and holds this loop below about 100 frames a
    // second.
    QZSys::Sleep(10);
    return true;
}

// Frame calls this on the one frame that enters a full pause. From then on TickWorldAndGather runs
// neither Tick nor PausedTick, so the camera, the CSM matrices and the visibility must be brought
// up to date here.
void CSystem::RefreshViewOnce()
{
    if (CEntityCamera* camera = GWorld->GetCamera())
    {
        // The camera's transform is updated first, so that the matrices and the mirror that follow
        // work from its current place.
        camera->TransformUpdateCamera();
        GWorld->UpdateCSMMatrices();
        camera->UpdateMirror();
    }
    else
        GWorld->UpdateCSMMatrices();
    if (CRenderScene* scene = GWorld->GetRenderScene())
    {
        scene->RunUpdateOccludersJobs();
        scene->RunUpdateVisibilityJobs();
        scene->WaitForVisibilityJobs();
    }
}

void CSystem::TickWorldAndGather()
{
    GPathfindManager.Tick(m_gameTime);
    GSceneParams.Tick();
    // Three cases: a zero word ticks the world, a word of pause reasons alone gets the lighter
    // PausedTick, and a word above PauseReasonsMask, as in a full pause, gets neither.
    if (m_pauseWord == 0)
    {
        CSoundEngine::MarkForWrite();
        GWorld->Tick(m_gameDelta);
        CSoundEngine::UnmarkForWrite();
    }
    else if (m_pauseWord <= PauseReasonsMask)
        GWorld->PausedTick();
    if (m_physicsCollisionDebugger)
        m_physicsCollisionDebugger->Tick();

    // Read once and used for the whole frame, so the gather jobs started below and the wait in
    // RenderScene agree on the view even if the menus change level in between.
    const int view = GGameMenuManager.GetDrawMenuLevel();
    if (view != 2)
        GInstanceRenderer.GatherRenderListBegin();
    GVuriviruManager.Tick();
    for (CTextureRes* texture : GTexRes.GetAutoTickList())
        texture->Tick(m_gameTime);
    CUIItem::PerformDestroy();
    if (GetInitStage() >= 4)
        m_recorder.Update();
    GDecalManager.Update(m_gameDelta);
    GSceneParams.GatherRenderList(view > 0);
    // Only starts the jobs; RenderScene draws the 2D layers meanwhile and then waits, so DrawScene
    // must stay after it.
    GWorld->RunGatherRenderListJobs(view, true);
    RenderScene(view);
    GRender.DrawScene(view == 2);
}

// Averages the newest frames until their times add up to more than a second or the ring is used
// up. At 30 ms a frame, 33 frames give 0.99, a 34th brings 1.02, and the result is 34 / 1.02 =
// 33.3, given a ring of at least 34 slots.
void CSystem::UpdateFrameRate()
{
    m_frameHistory[m_frameNumber % FrameHistorySize] = m_engineDelta;
    float sum = 0.0f;
    int frames = 0;
    while (sum <= 1.0f && frames < FrameHistorySize)
    {
        // Steps back from the newest slot; adding the ring's size first keeps the index from going
        // below zero. In a ring of 8 at frame 2, the fourth step reads (2 + 8 - 3) % 8 = 7.
        sum += m_frameHistory[(m_frameNumber + FrameHistorySize - frames) % FrameHistorySize];
        ++frames;
    }
    // A sum of zero, when the history holds only zero times, gives 0 instead of a division by
    // zero.
    m_fps = sum > 0.0f ? static_cast<float>(frames) / sum : 0.0f;
}

void CSystem::Frame()
{
    // Frames run only between start-up and shutdown, with the world published.
    IRONVALE_ASSERT(GWorld && GWorld->IsPublished());
    ++m_frameNumber;
    GLogSystem.SetFrameNumber(m_frameNumber);
    if (VDebugFrameDelay.GetInt() > 0)
        QZSys::Sleep(static_cast<uint32_t>(VDebugFrameDelay.GetInt()));
    GetMemoryGroups()->FrameStartsHere();
    if (VDebugVideoPlayer.GetInt() == 1)
        GVideoPlayer.GatherRenderListDebug();
    // Comes before the background-load test, so a changed ratio takes effect during a load too.
    ApplySafeRegion();
    if (BackgroundLoadFrame())
        return;

    GUsers.Update();
    InitStageStep();
    if (m_pauseWord & FullPauseRequested)
    {
        // The request bit is exchanged for FullPause while the pause reasons are kept. Doing it
        // here, ahead of events, input and the world, makes those steps of this same frame see the
        // full pause.
        m_pauseWord = (m_pauseWord & PauseReasonsMask) | FullPause;
        RefreshViewOnce();
    }
    if (!(m_pauseWord & FullPause))
        GEventManager.Tick();
    GSaveSystem.Tick();
    if (!(m_pauseWord & FullPause))
    {
        CSoundEngine::MarkForWrite();
        EventLoop();
        GClient.Frame();
        CSoundEngine::UnmarkForWrite();
    }
    // The clock still runs in a full pause. It must advance before the world, which ticks by
    // m_gameDelta.
    TickTimer();
    TickWorldAndGather();
    // With the streaming lock set, both caches are saved only once no texture is left to load;
    // without it they are offered a save in every normal frame.
    if (VLoadStreamingLock.GetInt() == 0 || GRender.GetTexturesToLoad() == 0)
    {
        GShaderCache.Save();
        GTexInfoCache.Save();
    }
    UpdateFrameRate();
}

void CSystem::RenderScene(int view)
{
    // The statistics row was added when this frame's list began.
    // The 2D layers draw while the world's render-list jobs run.
    if (GetInitStage() >= 4)
    {
        GVuriviruManager.Render();
        GUIFormsManager.Render();
        GConsole.Render();
    }
    GWorld->WaitForGatherRenderListJobs(view, !(m_pauseWord & FullPause)); // no events in a full pause
    GInstanceRenderer.GatherRenderListEnd();
    // The menus tick after the wait above, when the world's gather jobs no longer run beside
    // whatever they change.
    CSoundEngine::MarkForWrite();
    GGameMenuManager.m_padNavigation = GInput.m_padActive;
    GGameMenuManager.Tick();
    CSoundEngine::UnmarkForWrite();
    GGameMenuManager.Render();
    // The fade is submitted after the menus have rendered; without a camera there is none.
    if (GWorld->GetCamera())
        GWorld->GetCamera()->RenderFade();
}
