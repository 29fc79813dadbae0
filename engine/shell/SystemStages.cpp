// The last stretch of start-up, advanced once per frame: wait for the loading
// screen's textures, the level resources and the menu scripts (stage 2), for
// the finalize event (3), for a key at the start prompt (4), then run (5).
// CSystem's own delayed events arrive through ProcessEvent.
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/console/Commands.h"
#include "engine/menus/state/GameMenuManagerState.h"
#include "engine/render/Render.h"
#include "engine/resource/TextureRes.h"
#include "engine/shell/LoadingScreen.h"
#include "engine/shell/PlayGo.h"
#include "engine/shell/ScriptCalls.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/video/VideoPlayer.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/LevelCamera.h"
#include "squirrel/host/ScriptInterface.h"

namespace
{
constexpr float FinalizeDelay = 0.5f;
constexpr float BenchmarkDelay = 0.1f;
constexpr float FadeTime = 0.2f;
// The frame counter is raised before it is compared, so with 3 the third frame that finds the
// prompt is the earliest one photographed. Later frames qualify too, as long as textures are still
// pending.
constexpr int StartPromptFramesBeforeShot = 3;
// Runs at most once per process.
bool GAutoexecHandled = false;

// Makes the world's camera the level script's start-up camera (the Camera
// of its table, when it has one), which stays until a behaviour drives
// one. The level itself loads through its script ("map").
void PlaceStartupCamera()
{
    // A camera already in GStartupCamera ends the call here, so a repeated call neither replaces
    // nor leaks it. A missing level table or Camera entry is skipped silently; only a Camera that
    // cannot be read is logged.
    if (!GWorld || GStartupCamera)
        return;
    const CScriptObject level = GSquirrel.m_rootTable.GetSubElement(StartupLevelTable);
    if (!level.IsTable() || level.IsNull("Camera"))
        return;
    SLevelCamera camera;
    String error;
    if (!ReadLevelCamera(level.GetSubElement("Camera"), camera, error))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Start-up camera %s.Camera: %s\n", StartupLevelTable, error.c_str());
        return;
    }
    // A render height of 0 would divide by zero, so 16:9 stands in for it. The casts keep the
    // fraction: 1920 by 1080 gives about 1.78, where integer division would give 1.
    const float aspect = GRender.m_renderHeight
                             ? static_cast<float>(GRender.m_renderWidth) / static_cast<float>(GRender.m_renderHeight)
                             : 16.0f / 9.0f;
    GStartupCamera = new CLevelCamera();
    GStartupCamera->PlaceInto(*GWorld, camera, aspect);
}
} // namespace

void RefreshSystemInitProgress(Ptr<CVuriviruObject> screen)
{
    GameMenuState().SetProgressBarPosition(screen, GSystem.GetProgressTarget(), GSystem.m_progressShown, false);
}

// Success has a side effect: the texture references are released and the list is emptied, so later
// calls loop over nothing and return true at once. While one texture is still missing, all
// references stay held.
bool CSystem::InitTexturesReady()
{
    for (uint32_t i = 0; i < m_initTextures.Count(); ++i)
        if (!GRender.IsTextureLoaded(m_initTextures[i]))
            return false;
    InitTexturesClear();
    return true;
}

// Drops one reference for each entry. The list must be emptied afterwards, or a second call would
// release the same references again.
void CSystem::InitTexturesClear()
{
    for (uint32_t i = 0; i < m_initTextures.Count(); ++i)
        m_initTextures[i]->RemoveRef(false);
    m_initTextures.Clear();
}

// Blocks until the thread function has returned, then frees the object. The null pointer left
// behind makes repeated calls harmless, which the stage code relies on by calling this from
// several places.
void CSystem::JoinInitThread()
{
    if (!m_initThread)
        return;
    m_initThread->Join();
    delete m_initThread;
    m_initThread = nullptr;
}

void CSystem::DrawLoadingScreen(bool onlyWhenShown)
{
    Ptr<CVuriviruObject> screen = GVuriviruManager.GetById(m_loadingScreenId);
    if (screen && (!onlyWhenShown || m_loadingScreenShown))
        screen->Render(1.0f);
}

// The stage is read once, so a change made during this call takes effect on the next one. Stages
// other than 1 to 4 do nothing here.
void CSystem::InitStageStep()
{
    const int stage = GetInitStage();
    Ptr<CVuriviruObject> screen = GVuriviruManager.GetById(m_loadingScreenId);
    const bool introPlaying = GVideoPlayer.IsVideoPlaying(m_introVideo);
    if (stage == 1 || stage == 2)
    {
        SetInitStage(2);
        JoinInitThread();
        // -1 means not yet measured. The baseline is taken once and kept, because the progress
        // below is the share of it that has been loaded.
        if (m_resourcesLeftAtStart == -1)
        {
            m_resourcesLeftAtStart = ResourcesLeftToLoadOrStream();
            GLogSystem.PrintF(nullptr, LOG_INFO, "System::Init: resurces left=%i\n", m_resourcesLeftAtStart);
        }
        const int left = ResourcesLeftToLoadOrStream();
        // Resource loading fills the last fifth of the bar. With 40 resources at the start and 10
        // left, the target is 0.8 + 0.2 * 30 / 40 = 0.95. A baseline of 0 goes straight to 1 and
        // avoids the division.
        SetProgressTarget(m_resourcesLeftAtStart > 0 ? 0.8f + 0.2f * static_cast<float>(m_resourcesLeftAtStart - left) /
                                                                  static_cast<float>(m_resourcesLeftAtStart)
                                                     : 1.0f);
        RefreshSystemInitProgress(screen);
        if (!introPlaying)
            SetLoadingScreenItemVisible(screen, "progress_all", true);
        const bool texturesReady = InitTexturesReady();
        if (texturesReady && m_loadingScreenShown)
            DrawLoadingScreen(true);
        // With VLoadStreamingLock at 0 the remaining resources do not hold up the start. The menu
        // script is asked last, only once the other conditions hold.
        if (texturesReady && (VLoadStreamingLock.GetInt() == 0 || left == 0) &&
            ShellScripts::CallBool(GameMenuState().m_scriptMenuManager, "InitReady"))
        {
            // Leaving stage 2 before posting the event keeps the next frame from posting it again.
            // Stage 3 then only draws until InitFinalize moves on to stage 4.
            SetInitStage(3);
            JoinInitThread();
            GEventManager.DelayEventByTime(FinalizeDelay, GEventSystemInitFinalize, nullptr, this);
        }
        else if (!introPlaying && texturesReady)
            DrawLoadingScreen(false);
        return;
    }
    if (stage == 3)
    {
        if (!introPlaying && screen)
        {
            GVuriviruManager.SetUseSafeViewport(screen, true);
            SetLoadingScreenItemVisible(screen, "progress_all", true);
        }
        DrawLoadingScreen(true);
        return;
    }
    if (stage != 4)
        return;
    // This mark is paired with UnmarkForWrite at the end of the function. Both branches between
    // them fall through to it, so a return added there would leave the mark set.
    CSoundEngine::MarkForWrite();
    if (m_startKeyPressed && !m_startHandled)
    {
        // The stage stays 4 until the main menu event arrives, so this flag is what keeps the
        // start from being handled twice.
        m_startHandled = true;
        GSoundEngine->SetLoadingState(0);
        if (m_loadingScreenId != -1)
        {
            GVuriviruManager.Stop(m_loadingScreenId, FadeTime);
            m_loadingScreenId = -1;
        }
        ShellScripts::Call(GameMenuState().m_scriptMenuManager, "StartInitAnimation");
        // The tick counts set the order: the menu event comes first and raises the stage to 5, and
        // the autoexec file follows a tick later.
        GEventManager.DelayEventByTicks(1, GEventPushMainMenu, nullptr, this);
        GEventManager.DelayEventByTicks(2, GEventExecAutoexec, nullptr, this);
    }
    else if (!m_startKeyPressed && !m_startHandled)
    {
        // The target can still be below 1 here, when stage 2 ended with resources left; the bar
        // then stays visible beside the prompt.
        if (!introPlaying)
            SetLoadingScreenItemVisible(screen, "progress_all", GetProgressTarget() < 1.0f);
        DrawLoadingScreen(true);
        PhotographStartPrompt(screen);
    }
    CSoundEngine::UnmarkForWrite();
}

void CSystem::PhotographStartPrompt(const Ptr<CVuriviruObject>& screen)
{
    if (VDebugScreenshotStartPrompt.GetInt() == 0 || m_startPromptShot || !screen ||
        !screen->FindItem(String("press_any_key_to_start"), true))
        return;
    // The frame that first draws the prompt asks for its glyphs' pages.
    if (++m_startPromptFrames < StartPromptFramesBeforeShot || GRender.GetTexturesToLoad() > 0)
        return;
    m_startPromptShot = true;
    GRender.RequestFileScreenshot(true);
    GLogSystem.PrintF(nullptr, LOG_INFO, "CSystem: start prompt photographed\n");
    // The key is only marked as pressed; the next InitStageStep call acts on it.
    if (VAutoStartMenu.GetInt() > 0)
        m_startKeyPressed = true;
}

void CSystem::InitFinalize()
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "CSystem::InitFinalize\n");
    PlaceStartupCamera();
    SetInitStage(4);
    // With the prompt to photograph, the automatic start waits for the photograph.
    if (VAutoStartMenu.GetInt() > 0 && VDebugScreenshotStartPrompt.GetInt() == 0)
        m_startKeyPressed = true;
    if (m_benchmarkMode)
    {
        GEventManager.DelayEventByTime(BenchmarkDelay, GEventRunBenchmark, nullptr, this);
        // A benchmark run skips the prompt. Stage 5 also selects the block below, which stops the
        // video and loading screen that the start key would otherwise have dealt with.
        SetInitStage(5);
    }
    else if (Ptr<CVuriviruObject> screen = GVuriviruManager.GetById(m_loadingScreenId))
    {
        GVuriviruManager.SetUseSafeViewport(screen, true);
        if (const CVuriviruObjectPtr prompt = screen->FindItem(String("press_any_key_to_start"), true))
            prompt->ForceStart(0.0f, 1.0f, false);
        SetLoadingScreenItemVisible(screen, "progress_all", false);
    }
    JoinInitThread();
    if (GetInitStage() == 5)
    {
        GVideoPlayer.Stop(m_introVideo, FadeTime);
        GSoundEngine->SetLoadingState(0);
        if (m_loadingScreenId != -1)
        {
            GVuriviruManager.Stop(m_loadingScreenId, FadeTime);
            m_loadingScreenId = -1;
        }
    }
    GPlayGo.SetSpeedTrickle();
}

// Returns true for the events handled here and false for any other name.
bool CSystem::ProcessEvent(String name, void*, int, float)
{
    if (name.IsEmpty())
    {
        // Each delivery posts the next one, so the heartbeat would end if this call were left out.
        GEventManager.DelayEventByTime(HeartbeatSeconds, name, nullptr, this);
        return true;
    }
    if (name == GEventPushMainMenu)
    {
        SetInitStage(5);
        GVideoPlayer.Stop(m_introVideo, FadeTime);
        if (m_benchmarkMode && !GAutoexecHandled)
        {
            // Setting the flag here also makes a pending autoexec event return without running its
            // file.
            GAutoexecHandled = true;
            GEventManager.DelayEventByTime(BenchmarkDelay, GEventRunBenchmark, nullptr, this);
            return true;
        }
        GVideoPlayer.Stop(m_introVideo, 0.0f);
        // The main menu is not pushed over an area that is already loaded.
        if (!ShellScripts::IsAreaLoaded() && VDebugMainMenuDisabled.GetInt() == 0)
            GameMenuState().Push(GMenuGameIdMain, 0);
        return true;
    }
    if (name == GEventExecAutoexec)
    {
        if (GAutoexecHandled)
            return true;
        // Set before the file runs, so a file that fails to execute is logged and not tried again.
        GAutoexecHandled = true;
        if (!GCommands.ExecuteFile(m_autoexecFile))
            GLogSystem.PrintF(nullptr, LOG_INFO, "Cannot execute autoexec file: %s\n", m_autoexecFile.c_str());
        return true;
    }
    if (name == GEventRunBenchmark)
    {
        GCommands.Execute(String("benchmark"), CCommands::eCommandCallExecute);
        return true;
    }
    if (name == GEventSystemInitFinalize)
    {
        InitFinalize();
        return true;
    }
    return false;
}
