// Loads: the requests, the "Loading" thread that runs the script phases of
// a load (or the world's two halves of a map-state switch), and the loading
// step that the main thread runs every frame until the load is complete:
// the phase moves that wait for the resource streaming, the warm-up, the
// start of the level and the completion.
//
// The phase protocol: m_loadingPhase goes 0 to 12; the thread owns phases
// 0, 3, 6 and 9, the main thread 1, 2, 4, 5, 7, 8, 10 and 11 (one move a
// frame), and both stop at 12. With s_disable_loading_thread the thread's
// body runs inside RequestLoad with the main thread's moves inline, and the
// loading step then completes the load as after a thread.
//
// Threads: the thread takes m_loadingMutex for single reads and writes of
// the phase, the state, the done flag and the request kind; it calls the
// scripts without it. The main thread holds it for its whole loading step
// and makes its script calls only once the thread has been joined.
#include "core/log/Log.h"
#include "core/messaging/EventManager.h"
#include "core/system/Thread.h"
#include "core/system/ThreadAttr.h"
#include "core/system/Timer.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/LoadingScreen.h"
#include "engine/shell/PlayGo.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/video/VideoPlayer.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <algorithm>

namespace
{
constexpr const char* LoadingScreenFile = "vuriviru\\vx\\hud\\loading.aix";
constexpr float LoadingRedrawSeconds = 0.03f;

// The script methods of kinds 1, 2, 3 and 5: the first, Cont, Cont2, Cont3.
const char* const* PhaseMethods(int kind)
{
    static const char* const map[] = {"LoadMapInternal", "LoadMapInternalCont", "LoadMapInternalCont2",
                                      "LoadMapInternalCont3"};
    static const char* const world[] = {"LoadSaveGameInternal", "LoadSaveGameInternalCont", "LoadSaveGameInternalCont2",
                                        "LoadSaveGameInternalCont3"};
    static const char* const restart[] = {"RestartGame", "RestartGameCont", "RestartGameCont2", "RestartGameCont3"};
    switch (kind)
    {
        case CGameMenuManager::LoadMap: return map;
        case CGameMenuManager::LoadWorld:
        case CGameMenuManager::LoadWorldNormalSave: return world;
        case CGameMenuManager::LoadRestart: return restart;
        default: return nullptr;
    }
}

bool IsScriptKind(int kind) { return PhaseMethods(kind) != nullptr; }

// Kind 1 runs on the root script object, kinds 2, 3 and 5 on the world's.
CScriptObject PhaseObject(int kind)
{
    return kind == CGameMenuManager::LoadMap ? GSquirrel.m_rootTable : GSquirrel.m_world;
}

CScriptObject ScriptWorld()
{
    return GSquirrel.m_rootTable.IsNull() ? CScriptObject() : GSquirrel.m_rootTable.GetSubElement("q_World");
}

CScriptObject ScriptArea()
{
    const CScriptObject world = ScriptWorld();
    if (world.IsNull())
        return CScriptObject();
    return CScriptCallObject(world).CallMethod("GetArea").ReturnValue();
}

// An area method that the level script may leave out.
void CallArea(const CScriptObject& area, const char* method)
{
    if (!area.IsNull())
        CScriptCallObject(area).CallMethod(method);
}

// A script result read as a condition: a true boolean or a non-zero number.
bool IsTrue(const CScriptObject& value)
{
    switch (value.GetType())
    {
        case CScriptObject::TYPE_BOOL: return value.GetBool();
        case CScriptObject::TYPE_INTEGER:
        case CScriptObject::TYPE_FLOAT: return value.GetInt() != 0;
        default: return false;
    }
}

String CurrentMapState() { return GWorld ? GWorld->m_currentMapState : String(); }

void ShowItem(const CVuriviruObjectPtr& screen, const char* item, bool visible)
{
    SetLoadingScreenItemVisible(screen, item, visible);
}

// Adds dt's creep to the shown progress, towards the target.
void Creep(float& shown, float confirmed, float target, float dt)
{
    if (target <= shown)
        return;
    const float factor = confirmed + 0.5f * target >= shown ? 1.0f : 0.5f;
    shown = std::clamp(shown + 0.015f * dt * factor, 0.0f, target);
}
} // namespace

class CGameMenuManager::CLoadingThread : public CThread
{
public:
    explicit CLoadingThread(CGameMenuManager& manager)
        : m_manager(manager)
    {
    }

    // The body: the wait for the loading frames (a thread only), then the
    // phases. Inline (no thread) it also makes the main thread's moves.
    static void RunBody(CGameMenuManager& manager, CThread* thread);

protected:
    void ThreadFunction() override
    {
        RunBody(m_manager, this);
        {
            CMutex::CScopedLock lock(&m_manager.m_loadingMutex);
            m_manager.m_loadingThreadDone = true;
        }
        GPlayGo.SetSpeedTrickle();
    }

private:
    // One thread phase; true when the phase loop ends.
    static bool ThreadPhase(CGameMenuManager& manager, int kind, int phase);
    static void SetPhase(CGameMenuManager& manager, int phase)
    {
        CMutex::CScopedLock lock(&manager.m_loadingMutex);
        manager.m_loadingPhase = phase;
    }
    // A continuation that gave nothing: the load is undone as a cancel.
    static void Fail(CGameMenuManager& manager, const char* method)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "LOADING FAILED: %s returned nothing\n", method);
        CMutex::CScopedLock lock(&manager.m_loadingMutex);
        manager.m_loadingFailedCall = String(method);
        manager.m_loadRequest = LoadCancelled;
        manager.m_loadingPhase = 0;
    }

    CGameMenuManager& m_manager;
};

bool CGameMenuManager::CLoadingThread::ThreadPhase(CGameMenuManager& manager, int kind, int phase)
{
    const char* const* methods = PhaseMethods(kind);
    switch (phase)
    {
        case 0:
            if (methods)
            {
                if (GWorld)
                    GWorld->UncacheObjectsForState(CurrentMapState());
                CScriptCall call = CScriptCallObject(PhaseObject(kind)).CallMethod(methods[0]);
                if (kind == LoadRestart)
                    call.Argument(true);
            }
            SetPhase(manager, 1);
            return false;
        case 3:
        {
            if (!methods)
            {
                SetPhase(manager, GWorld && GWorld->ChangeMapState_UnloadOld() ? 10 : 4);
                return false;
            }
            const CScriptObject result = CScriptCallObject(PhaseObject(kind)).CallMethod(methods[1]).ReturnValue();
            if (result.IsNull() && kind != LoadMap)
            {
                Fail(manager, methods[1]);
                return true;
            }
            const int next = result.IsNull() ? 0 : result.GetInt();
            if (next == 2)
                SetPhase(manager, 4);
            else if (next == 1)
                SetPhase(manager, 10);
            else if (next == 0 && kind == LoadMap)
                SetPhase(manager, 12);
            // Any other result: called again on the next pass.
            return false;
        }
        case 6:
            if (!methods)
            {
                SetPhase(manager, GWorld && GWorld->ChangeMapState_LoadNew() ? 7 : 9);
                return false;
            }
            CScriptInterface::CompactMemory();
            SetPhase(manager,
                     IsTrue(CScriptCallObject(PhaseObject(kind)).CallMethod(methods[2]).ReturnValue()) ? 7 : 9);
            return false;
        case 9:
            SetPhase(manager, 12);
            if (methods)
            {
                CScriptCallObject(PhaseObject(kind)).CallMethod(methods[3]);
                if (GWorld)
                    GWorld->CacheObjectsForState(CurrentMapState());
            }
            return true;
        case 12: return true;
        default: return false;
    }
}

void CGameMenuManager::CLoadingThread::RunBody(CGameMenuManager& manager, CThread* thread)
{
    const auto stopped = [thread] { return thread && thread->IsStopRequested(); };
    GPlayGo.SetSpeedSuspended();
    // The phases run only once the frame loop draws loading frames.
    while (thread && !stopped())
    {
        {
            CMutex::CScopedLock lock(&manager.m_loadingMutex);
            if (manager.m_loadingState > LoadingRequested)
                break;
        }
        Sleep(1);
    }
    int kind = 0;
    {
        CMutex::CScopedLock lock(&manager.m_loadingMutex);
        kind = manager.m_loadRequest;
    }
    if (kind == LoadScriptScreen)
    {
        if (!stopped())
            GSaveSystem.CountSaves(false);
        return;
    }
    if (!IsScriptKind(kind) && kind != LoadMapState)
        return;
    while (!stopped())
    {
        int phase = 0;
        {
            CMutex::CScopedLock lock(&manager.m_loadingMutex);
            phase = manager.m_loadingPhase;
        }
        const bool sound = kind != LoadMapState;
        if (sound)
            CSoundEngine::MarkForWrite();
        const bool end = ThreadPhase(manager, kind, phase);
        if (thread)
            Sleep(1);
        else if (!end)
            manager.MainPhaseMove(true);
        if (sound)
            CSoundEngine::UnmarkForWrite();
        GPlayGo.SetSpeedSuspended();
        if (end)
            break;
    }
}

bool CGameMenuManager::MainPhaseMove(bool inlineLoad)
{
    CMutex::CScopedLock lock(&m_loadingMutex);
    const int phase = m_loadingPhase;
    int next = phase;
    switch (phase)
    {
        case 1:
            if ((GSystem.ResourcesLeftToLoadOrStream() | GSystem.ResourcesLeftToRelease()) == 0)
                next = 2;
            break;
        case 2: next = 3; break;
        case 4: next = 5; break;
        case 5: next = 6; break;
        case 7: next = 8; break;
        case 8:
            if (GSystem.ResourcesLeftToLoadOrStream() <= 0)
                next = 9;
            break;
        case 10: next = 11; break;
        case 11:
            if (GSystem.ResourcesLeftToRelease() <= 0)
                next = 6;
            break;
        default: return false;
    }
    m_loadingPhase = next;
    // Inline, a wait for the streaming keeps the screen drawn.
    if (inlineLoad && next == phase)
    {
        LoadingTick(m_loadingProgress, m_loadingProgressTarget);
        CThread::Sleep(1);
    }
    return true;
}

bool CGameMenuManager::LoadPending()
{
    // The thread writes the kind of a cancelled load.
    CMutex::CScopedLock lock(&m_loadingMutex);
    return m_loadRequest != LoadNone;
}

bool CGameMenuManager::RequestLoadMap()
{
    if (LoadPending())
        return false;
    m_loadRequest = LoadMap;
    m_loadingPhase = 0;
    return RequestLoad(true);
}

bool CGameMenuManager::RequestLoadWorld(bool fullSave)
{
    if (LoadPending())
        return false;
    m_loadRequest = fullSave ? LoadWorld : LoadWorldNormalSave;
    m_loadingPhase = 0;
    return RequestLoad(true);
}

bool CGameMenuManager::LoadingStart(bool pause)
{
    if (LoadPending())
        return false;
    GLogSystem.PrintF(nullptr, LOG_INFO, "CGameMenuManager::LoadingStart (pause=%i)\n", pause ? 1 : 0);
    m_loadRequest = LoadScriptScreen;
    m_loadingStopRequested = false;
    return RequestLoad(pause);
}

float CGameMenuManager::LoadingStop(bool)
{
    if (m_loadRequest == LoadScriptScreen)
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "CGameMenuManager::LoadingStop\n");
        m_loadingStopRequested = true;
    }
    return 0.0f;
}

void CGameMenuManager::RequestRestartMap()
{
    ++m_restartRequests;
    GVideoPlayer.Stop(m_menuVideoId, 0.0f);
    if (LoadPending())
        return;
    m_loadRequest = LoadRestart;
    m_loadingPhase = 0;
    m_loadingVideo = String();
    RequestLoad(true);
}

void CGameMenuManager::RequestMapStateChange(bool gatherOnce, int value)
{
    if (LoadPending())
        return;
    m_mapStateValue = value;
    m_loadRequest = LoadMapState;
    m_loadingPhase = 0;
    m_mapStateChangeMode = gatherOnce ? 1 : 2;
    WorldHost().SetFullPause();
    WorldHost().Pause(LoadingPauseReason);
    if (GSoundEngine)
        GSoundEngine->SetLoadingState(4);
    GSystem.BlockEvents(true);
    m_loadingPeakCount = 0;
    m_loadingFinalized = false;
    m_loadingFrames = 0;
    m_longestLoadingFrame = 0.0f;
    CMutex::CScopedLock lock(&m_loadingMutex);
    m_loadingState = LoadingRequested;
    m_loadingThreadDone = false;
    m_loadingThread = new CLoadingThread(*this);
    m_loadingThread->Run("Loading", EngineThreadAttr::Loading);
}

bool CGameMenuManager::RequestLoad(bool pause)
{
    m_loadRequestStamp = QZSys::GetTSCValue();
    m_loadingTickStamp = m_loadRequestStamp;
    GLogSystem.PrintF(nullptr, LOG_INFO, "RequestLoad (%i)\n", m_loadRequest);
    ClearMessages(true);
    GSystem.BlockEvents(true);

    m_loadingAnimTime = 0.0f;
    DropLoadingScreen();
    const CVuriviruObjectPtr file = GVuriviruManager.Load(String(LoadingScreenFile));
    m_loadingVuriviru = file ? file->Copy() : CVuriviruObjectPtr();
    if (!m_loadingVuriviru)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "LOADING: no loading screen\n");
    else
        m_loadingVuriviru->Reset(true);
    m_progressBarPosition = 0.0f;
    SetProgressBarPosition(m_loadingVuriviru, 0.01f, m_progressBarPosition, false);
    m_loadingFrames = 0;
    m_longestLoadingFrame = 0.0f;
    m_loadingFailedCall = String();

    if (GSoundEngine)
        GSoundEngine->SetLoadingState(1);
    {
        CMutex::CScopedLock lock(&m_loadingMutex);
        m_loadingProgress = 0.0f;
        m_loadingProgressConfirmed = 0.0f;
        m_loadingProgressTarget = 0.01f;
    }
    m_videoMode = 0;
    // The prompt comes only once the level has started.
    ShowItem(m_loadingVuriviru, "press_any_key_to_continue", false);
    const bool images = m_loadRequest != LoadScriptScreen;
    ShowItem(m_loadingVuriviru, "bg_images", images);
    ShowItem(m_loadingVuriviru, "hints", images);

    if (pause)
    {
        WorldHost().SetFullPause();
        WorldHost().Pause(LoadingPauseReason);
    }
    m_loadingPeakCount = 0;
    m_loadingFinalized = false;

    if (VDisableLoadingThread.GetInt() != 0)
    {
        // The phases here, on the main thread; the loading step then warms
        // the world up and completes the load as after a thread.
        {
            CMutex::CScopedLock lock(&m_loadingMutex);
            m_loadingState = LoadingRunning;
            m_loadingThreadDone = false;
        }
        m_loadingThread = nullptr;
        CLoadingThread::RunBody(*this, nullptr);
        CMutex::CScopedLock lock(&m_loadingMutex);
        m_loadingThreadDone = true;
        return false;
    }
    CMutex::CScopedLock lock(&m_loadingMutex);
    m_loadingState = LoadingRequested;
    m_loadingThreadDone = false;
    m_loadingThread = new CLoadingThread(*this);
    m_loadingThread->Run("Loading", EngineThreadAttr::Loading);
    return true;
}

void CGameMenuManager::LoadingTick(float progress, float target)
{
    CMutex::CScopedLock lock(&m_loadingMutex);
    if (m_loadingThread)
    {
        if (progress >= m_loadingProgress)
            m_loadingProgress = std::clamp(progress, 0.0f, 1.0f);
        m_loadingProgressConfirmed = m_loadingProgress;
        m_loadingProgressTarget = target;
        return;
    }
    if (!m_loadingVuriviru)
        return;
    const uint64_t now = QZSys::GetTSCValue();
    const float elapsed = static_cast<float>(now - m_loadingTickStamp) / static_cast<float>(QZSys::GetTSCFrequency());
    if (elapsed < LoadingRedrawSeconds)
        return;
    m_loadingTickStamp = now;
    m_loadingAnimTime += elapsed;
    SetProgressBarPosition(m_loadingVuriviru, std::max(0.01f, progress), m_progressBarPosition, false);
    m_loadingVuriviru->Render(1.0f);
    GRender.DrawScene(false);
}

void CGameMenuManager::SetProgressBarPosition(const Ptr<CVuriviruObject>&, float position, float& shown, bool)
{
    if (position > shown)
        shown = position;
}

void CGameMenuManager::Tick()
{
    if (m_loadingFinalized)
    {
        // No load runs: the menu script's frame, unless a save is being
        // written, whose thread runs the scripts while the game pauses.
        if (!m_scriptMenuManager.IsNull() && !GSaveSystem.IsSaving())
            CScriptCallObject(m_scriptMenuManager).CallMethod("Tick");
        return;
    }
    LoadingStep();
}

void CGameMenuManager::LoadingStep()
{
    CMutex::CScopedLock lock(&m_loadingMutex);
    const float dt = GSystem.GetEngineDelta();
    if (m_loadingState <= LoadingRunning)
    {
        ++m_loadingFrames;
        m_longestLoadingFrame = std::max(m_longestLoadingFrame, dt * 1000.0f);
    }

    // A: the screen and its bar.
    if (m_loadingVuriviru)
    {
        m_loadingAnimTime += dt;
        Creep(m_loadingProgress, m_loadingProgressConfirmed, m_loadingProgressTarget, dt);
        if (m_levelDownloadDone)
        {
            m_progressBarPosition = 0.0f;
            m_levelDownloadDone = false;
            ShowItem(m_loadingVuriviru, "playgo_downloading", false);
            ShowItem(m_loadingVuriviru, "playgo_skip_hint", false);
            if (!GVideoPlayer.IsVideoPlaying(m_menuVideoId))
                ShowItem(m_loadingVuriviru, "hints", true);
        }
        SetProgressBarPosition(m_loadingVuriviru, 0.01f + 0.74f * m_loadingProgress, m_progressBarPosition, false);
        m_loadingVuriviru->Render(1.0f);
    }

    // B: the main thread's phase moves, or the undo of a cancelled load.
    if (IsScriptKind(m_loadRequest) || m_loadRequest == LoadMapState)
    {
        if (m_loadingPhase != 12)
        {
            MainPhaseMove(false);
            return;
        }
    }
    else if (m_loadRequest == LoadCancelled)
    {
        // Joined only once the thread's last locked write is done.
        if (m_loadingThread && !m_loadingThreadDone)
            return;
        UndoCancelledLoad();
    }

    // C: the thread done and the streaming finished?
    const int left = GSystem.ResourcesLeftToLoad();
    if (m_loadingThreadDone && left == 0)
    {
        WorldHost().ClearFullPause();
        JoinLoadingThread();
        if (m_loadRequest == LoadScriptScreen)
        {
            m_loadingState = LoadingWaitKey;
            if (m_loadingStopRequested)
            {
                m_loadingWarmupTime = 0.0f;
                SetProgressBarPosition(m_loadingVuriviru, 1.0f, m_progressBarPosition, false);
                LoadingFinalize();
            }
            return;
        }
        if (m_loadRequest == LoadMapState)
        {
            MapStateChangeFinalize();
            return;
        }
        WarmupStep(dt);
        return;
    }
    if (m_loadingThreadDone && left > 0)
    {
        WorldHost().ClearFullPause();
        m_loadingPeakCount = std::max(m_loadingPeakCount, left);
        const float p =
            0.75f + 0.2f * static_cast<float>(m_loadingPeakCount - left) / static_cast<float>(m_loadingPeakCount);
        if (p > m_loadingProgress)
        {
            m_loadingProgress = m_loadingProgressConfirmed = p;
            m_loadingProgressTarget = p + 0.2f / static_cast<float>(m_loadingPeakCount);
        }
        else
            Creep(m_loadingProgress, m_loadingProgressConfirmed, m_loadingProgressTarget, dt);
        SetProgressBarPosition(m_loadingVuriviru, m_loadingProgress, m_progressBarPosition, false);
    }
}

void CGameMenuManager::JoinLoadingThread()
{
    if (!m_loadingThread)
        return;
    m_loadingThread->Join();
    delete m_loadingThread;
    m_loadingThread = nullptr;
}

void CGameMenuManager::UndoCancelledLoad()
{
    WorldHost().ClearFullPause();
    JoinLoadingThread();
    if (GSoundEngine)
        GSoundEngine->SetLoadingState(0);
    GSystem.BlockEvents(false);
    m_loadingPeakCount = 0;
    m_loadingFinalized = true;
    m_loadingState = LoadingNone;
    m_loadingThreadDone = false;
    Clear(true);
    const CScriptObject world = ScriptWorld();
    if (!world.IsNull() && !world.IsNull("qm_Area"))
    {
        CScriptCallObject(world).CallMethod("StopGame");
        CScriptCallObject(world).CallMethod("Release");
        CScriptCallObject(world).CallMethod("Initialize");
    }
    Push(String("main"), 0);
    m_levelDownloadDone = false;
    DropLoadingScreen();
    GSaveSystem.CancelLoading();
    m_loadRequest = LoadNone;
}

void CGameMenuManager::WarmupStep(float dt)
{
    const int kind = m_loadRequest;
    if (m_loadingState <= LoadingRunning)
    {
        m_loadingProgress = 0.0f;
        m_loadingWarmupTime = kind == LoadWorldNormalSave ? 0.01f : 2.0f;
        GLogSystem.PrintF(nullptr, LOG_INFO, "LOADING: warmup started: %.1fs\n", m_loadingWarmupTime);
        WorldHost().Unpause(LoadingPauseReason);
        if (GSoundEngine)
            GSoundEngine->SetLoadingState(2);
        m_loadingState = LoadingWarmup;
        Clear(false);
        if (!IsScriptKind(kind))
            return;
        if (ScriptArea().IsNull())
        {
            LevelNotFound();
            return;
        }
        GLogSystem.PrintF(nullptr, LOG_INFO, "LOADING: warmup Squirrel --begin\n");
        if (GWorld)
        {
            GWorld->BeginWarmup();
            GWorld->SetLoadGameWarmup(true);
        }
        else
            CallArea(ScriptArea(), "LoadingWarmup");
        GLogSystem.PrintF(nullptr, LOG_INFO, "LOADING: warmup Squirrel --end\n");
        return;
    }

    const float old = m_loadingWarmupTime;
    m_loadingWarmupTime -= dt;
    const float left = std::clamp(m_loadingWarmupTime, 0.0f, 2.0f);
    const float p = 0.75f + (2.0f - left) * 0.125f;
    if (m_loadingProgress > p)
        m_loadingProgress += 0.01f * dt;
    else
        m_loadingProgress = p;
    SetProgressBarPosition(m_loadingVuriviru, m_loadingProgress, m_progressBarPosition, false);
    if (m_loadingWarmupTime > 0.0f)
        return;

    if (old > 0.0f && m_loadingState == LoadingWarmup)
    {
        SetProgressBarPosition(m_loadingVuriviru, 1.0f, m_progressBarPosition, false);
        m_loadingState = LoadingWarmupDone;
        const bool playing = GVideoPlayer.IsVideoPlaying(m_menuVideoId);
        if ((m_videoMode == 2 && playing) || (m_videoMode == 1 && !playing))
        {
            GVideoPlayer.Stop(m_menuVideoId, 0.2f);
            m_videoMode = 3;
        }
        ShowItem(m_loadingVuriviru, "progress_all", false);
        ShowItem(m_loadingVuriviru, "hints", false);
        if (GWorld)
            GWorld->EndWarmup();
        else
        {
            CallArea(ScriptArea(), "LoadingWarmupEnded");
            WorldHost().Unpause(LoadingPauseReason);
        }
        if (kind != LoadWorldNormalSave)
            return;
    }

    if (m_loadingState == LoadingWarmupDone)
    {
        const CScriptObject area = ScriptArea();
        if (area.IsNull())
        {
            LevelNotFound();
            return;
        }
        m_loadingCompletion = kind == LoadWorldNormalSave ? 1 : 0;
        CallArea(area, "InitTime");
        m_loadingState = LoadingStarted;
        m_loadRequest = LoadNone;
        if (kind != LoadWorldNormalSave)
            return;
    }

    if (m_loadingState != LoadingStarted)
        return;
    if (GSystem.m_benchmarkMode)
    {
        LoadingFinalize();
        return;
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, ">> LOADING: game started Squirrel --begin, script area warmup\n");
    CallArea(ScriptArea(), m_loadingCompletion == 1 ? "LoadingIsCompletedNormalSave" : "LoadingIsCompleted");
    GLogSystem.PrintF(nullptr, LOG_INFO, ">> LOADING: game started Squirrel --end\n");
    WorldHost().Pause(LoadingPauseReason);
    GSystem.BlockEvents(false);
    const float seconds =
        static_cast<float>(QZSys::GetTSCValue() - m_loadRequestStamp) / static_cast<float>(QZSys::GetTSCFrequency());
    GLogSystem.PrintF(nullptr, LOG_INFO, "LOADING: %u loading frames, longest %.1f ms\n", m_loadingFrames,
                      m_longestLoadingFrame);
    const CVuriviruObjectPtr prompt = m_loadingVuriviru
                                          ? m_loadingVuriviru->FindItem(String("press_any_key_to_continue"), false)
                                          : CVuriviruObjectPtr();
    if (!m_loadingVuriviru)
    {
        // No screen to show a prompt on: the load ends here.
        m_loadingState = LoadingWaitKey;
        GLogSystem.PrintF(nullptr, LOG_INFO, ">> LOADING: level loaded in %f seconds.\n", seconds);
        LoadingFinalize();
        return;
    }
    if (!prompt || !prompt->visible)
    {
        ShowItem(m_loadingVuriviru, "loading_left", false);
        if (prompt)
            prompt->ForceStart(0.0f, 1.0f, false);
        ShowItem(m_loadingVuriviru, "hints", false);
        m_loadingState = LoadingWaitKey;
        if (VAutoStartLevel.GetInt() > 0)
            LoadingFinalize();
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, ">> LOADING: level loaded in %f seconds.\n", seconds);
}

void CGameMenuManager::LevelNotFound()
{
    GLogSystem.PrintF(nullptr, LOG_ERROR, "LOADING FAILED: level not found!\n");
    m_loadRequest = LoadNone;
    LoadingFinalize();
}

void CGameMenuManager::LoadingFinalize()
{
    if (m_loadingFinalized)
        return;
    ++m_finalizeCount;
    GSystem.m_userActionTime = GSystem.GetEngineTime();
    GSystem.m_inputSeen = true;
    GLogSystem.PrintF(nullptr, LOG_INFO, "LOADING: LoadingFinalize %d, m_levelStartsWithChapter=%i\n", m_loadingState,
                      m_levelStartsWithChapter ? 1 : 0);
    WorldHost().Unpause(LoadingPauseReason);
    ShowItem(m_loadingVuriviru, "press_any_key_to_continue", false);
    ShowItem(m_loadingVuriviru, "loading_left", false);
    ShowItem(m_loadingVuriviru, "bg_images_container", false);
    if (m_loadingVuriviru)
    {
        if (m_levelStartsWithChapter)
            GVuriviruManager.BleandOutAndDestroy(m_loadingVuriviru, 0.0f, 1.0f, 200001.0f);
        else
            GVuriviruManager.BleandOutAndDestroy(m_loadingVuriviru, 0.2f, 0.0f, 200001.0f);
    }
    m_levelStartsWithChapter = false;
    m_loadingVuriviru = CVuriviruObjectPtr();
    GSystem.BlockEvents(false);
    m_levelCompletedShown = false;
    m_focusReturnMenu = String();
    GVideoPlayer.Stop(m_menuVideoId, 0.2f);
    m_videoMode = 0;
    if (GSoundEngine)
        GSoundEngine->SetLoadingState(0);
    if (GWorld)
        GWorld->EndScriptWarmup();
    m_loadingFinalized = true;
    {
        CMutex::CScopedLock lock(&m_loadingMutex);
        m_loadingState = LoadingNone;
    }
    m_loadingPeakCount = 0;
    m_keyNavigation = m_padNavigation = false;
    if (m_loadRequest == LoadScriptScreen)
    {
        m_loadRequest = LoadNone;
        if (VDebugMainMenuDisabled.GetInt() == 0 && !GSystem.m_benchmarkMode)
        {
            if (!m_scriptMenuManager.IsNull())
                CScriptCallObject(m_scriptMenuManager).CallMethod("StartInitAnimation");
            GEventManager.DelayEventByTime(0.0f, GEventPushMainMenu, nullptr, &GSystem);
        }
    }
}

void CGameMenuManager::MapStateChangeFinalize()
{
    if (m_loadingFinalized)
        return;
    m_loadingFinalized = true;
    {
        CMutex::CScopedLock lock(&m_loadingMutex);
        m_loadingState = LoadingNone;
    }
    m_loadingPeakCount = 0;
    m_loadRequest = LoadNone;
    m_keyNavigation = m_padNavigation = false;
    if (GSoundEngine)
        GSoundEngine->SetLoadingState(0);
    bool keep = false;
    if (!GSquirrel.m_world.IsNull())
        keep = IsTrue(CScriptCallObject(GSquirrel.m_world)
                          .CallMethod("TrySaveGameFromMapstateChange")
                          .Argument(m_mapStateValue)
                          .ReturnValue());
    m_mapStateValue = -1;
    if (!keep)
    {
        WorldHost().Unpause(LoadingPauseReason);
        GSystem.BlockEvents(false);
    }
}

void CGameMenuManager::ForceStopLoading()
{
    if (m_loadingThread)
    {
        m_loadingThread->RequestStop();
        JoinLoadingThread();
    }
    if (m_loadingFinalized && m_loadRequest == LoadNone)
    {
        DropLoadingScreen();
        return;
    }
    {
        CMutex::CScopedLock lock(&m_loadingMutex);
        m_loadingState = LoadingNone;
        m_loadingThreadDone = true;
        m_loadingPhase = 0;
    }
    m_loadingFinalized = true;
    m_loadRequest = LoadNone;
    DropLoadingScreen();
}

void CGameMenuManager::DropLoadingScreen()
{
    // The tree's nodes hold their parents: only Destroy frees them.
    if (m_loadingVuriviru)
        m_loadingVuriviru->Destroy();
    m_loadingVuriviru = CVuriviruObjectPtr();
}
