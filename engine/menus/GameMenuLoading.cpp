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
//
// The world: a load runs only while the game runs, and the shell publishes
// GWorld before the first frame and keeps it until shutdown, so nothing here
// tests it for null; a load's start checks it.
#include "core/log/Assert.h"
#include "core/log/Log.h"
#include "core/messaging/EventManager.h"
#include "core/system/Thread.h"
#include "core/system/ThreadAttr.h"
#include "core/system/Timer.h"
#include "engine/input/GamepadInput.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuScript.h"
#include "engine/render/Render.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/LoadingScreen.h"
#include "engine/shell/PlayGo.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/render/VideoPlayerRender.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/video/VideoPlayer.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace
{
constexpr const char* LoadingScreenFile = "vuriviru\\vx\\hud\\loading.aix";
// The least time between two drawings made by LoadingTick, about 33 a second at most.
constexpr float LoadingRedrawSeconds = 0.03f;

// The script methods of kinds 1, 2, 3 and 5: the first, Cont, Cont2, Cont3.
const char* const* PhaseMethods(int kind)
{
    // The index follows the thread's phases: 0 runs in phase 0, 1 in phase 3, 2 in phase 6 and 3
    // in phase 9. A null table also marks the kinds that have no script phases, which IsScriptKind
    // and ThreadPhase rely on.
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
    // Meant for script kinds only: each kind other than LoadMap gets the world object, without a
    // check.
    return kind == CGameMenuManager::LoadMap ? GSquirrel.m_rootTable : GSquirrel.m_world;
}

// An area method that the level script may leave out.
void CallArea(const CScriptObject& area, const char* method)
{
    if (!area.IsNull())
        CScriptCallObject(area).CallMethod(method);
}

void ShowItem(const CVuriviruObjectPtr& screen, const char* item, bool visible)
{
    SetLoadingScreenItemVisible(screen, item, visible);
}

// The item's alpha test reference becomes these keys.
void SetAlphaTestKeys(CVuriviruObject& item, std::initializer_list<Vec2> keys)
{
    // The curve must be checked before it is dereferenced. The old keys are then removed, so that
    // only the given ones shape the cut.
    item.CheckCurve(item.alpha_test_ref);
    item.alpha_test_ref->Clear();
    for (const Vec2& key : keys)
        item.alpha_test_ref->AddNode(key, false, -1.0f);
}

// The generic loading video n.
String GenericLoadingVideo(int n) { return String::PrintfToString("data\\cs\\loading_%d.bik", n); }

// Adds dt's creep to the shown progress, towards the target.
void Creep(float& shown, float confirmed, float target, float dt)
{
    // The shown progress never moves back: a target at or below it leaves it alone.
    if (target <= shown)
        return;
    // The creep runs at 0.015 a second until it has passed the confirmed progress by half the
    // target, then at half that. With confirmed 0 and target 0.01, a shown 0.004 creeps at full
    // speed and 0.006 at half speed. The clamp stops it at the target.
    const float factor = confirmed + 0.5f * target >= shown ? 1.0f : 0.5f;
    shown = std::clamp(shown + 0.015f * dt * factor, 0.0f, target);
}
} // namespace

// Runs RunBody on a thread of its own and reports the end through m_loadingThreadDone. The manager
// creates it under m_loadingMutex and deletes it in JoinLoadingThread. It keeps a reference to the
// manager, which therefore has to outlive it.
class CGameMenuManager::CLoadingThread : public CThread
{
public:
    explicit CLoadingThread(CGameMenuManager& manager)
        : m_manager(manager)
    {
    }

    // A load's start, of every kind: the world it runs in is published, and
    // the counts of the last load are cleared.
    static void Begin(CGameMenuManager& manager)
    {
        IRONVALE_ASSERT(GWorld != nullptr);
        manager.m_loadingPeakCount = 0;
        // Lowering this flag is what lets LoadingFinalize or MapStateChangeFinalize run once for
        // the new load.
        manager.m_loadingFinalized = false;
        manager.m_loadingFrames = 0;
        manager.m_longestLoadingFrame = 0.0f;
    }
    // The body: the wait for the loading frames (a thread only), then the
    // phases. Inline (no thread) it also makes the main thread's moves.
    static void RunBody(CGameMenuManager& manager, CThread* thread);

protected:
    void ThreadFunction() override
    {
        RunBody(m_manager, this);
        {
            // Set after RunBody has returned, whichever way it ended. Phase 12 alone is not enough
            // for the main thread, because the last script call still runs after that phase is
            // set.
            CMutex::CScopedLock lock(&m_manager.m_loadingMutex);
            m_manager.m_loadingThreadDone = true;
        }
        GPlayGo.SetSpeedTrickle();
    }

private:
    // Waits while the level installs; false when the player cancelled with
    // the pad's B (the load becomes a cancel) or a stop was asked.
    static bool WaitForInstall(CGameMenuManager& manager, CThread* thread);
    // One thread phase; true when the phase loop ends.
    static bool ThreadPhase(CGameMenuManager& manager, int kind, int phase);
    static void SetPhase(CGameMenuManager& manager, int phase)
    {
        // The lock covers the single write and is released before the thread goes on to its next
        // script call.
        CMutex::CScopedLock lock(&manager.m_loadingMutex);
        manager.m_loadingPhase = phase;
    }
    // A continuation that gave nothing: the load is undone as a cancel.
    static void Fail(CGameMenuManager& manager, const char* method)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "LOADING FAILED: %s returned nothing\n", method);
        CMutex::CScopedLock lock(&manager.m_loadingMutex);
        manager.m_loadingFailedCall = String(method);
        // LoadingStep sees the changed kind on a later frame and calls UndoCancelledLoad. RunBody
        // keeps its own copy of the old kind, so its loop ends by the true that ThreadPhase
        // returns after this call.
        manager.m_loadRequest = LoadCancelled;
        manager.m_loadingPhase = 0;
    }

    CGameMenuManager& m_manager;
};

// Does the work of one thread phase and sets the next. For the main thread's phases it returns
// false without doing anything, so the thread polls until the phase is its own again. The long
// route is 0 to 9 and then 12; phase 3 may branch to 10, 11 and back to 6, and phase 6 may skip to
// 9.
bool CGameMenuManager::CLoadingThread::ThreadPhase(CGameMenuManager& manager, int kind, int phase)
{
    const char* const* methods = PhaseMethods(kind);
    switch (phase)
    {
        case 0:
            if (methods)
            {
                // The cached objects of the current map state go before the script starts the
                // load; phase 9 caches them again for the state that is current by then.
                GWorld->UncacheObjectsForState(GWorld->m_currentMapState);
                CScriptCall call = CScriptCallObject(PhaseObject(kind)).CallMethod(methods[0]);
                // Only RestartGame takes an argument; the other first methods are called without
                // one.
                if (kind == LoadRestart)
                    call.Argument(true);
            }
            SetPhase(manager, 1);
            return false;
        case 3:
        {
            if (!methods)
            {
                // Without script methods this is a map-state switch. True from the unloading leads
                // to phase 10, where the main thread waits for the releases; false goes on through
                // 4 and 5.
                SetPhase(manager, GWorld->ChangeMapState_UnloadOld() ? 10 : 4);
                return false;
            }
            const CScriptObject result = CScriptCallObject(PhaseObject(kind)).CallMethod(methods[1]).ReturnValue();
            // An empty result ends a world load or a restart as failed. For LoadMap it counts as
            // 0, which means there is nothing more to do.
            if (result.IsNull() && kind != LoadMap)
            {
                Fail(manager, methods[1]);
                return true;
            }
            // The script picks the route: 2 goes on through 4 and 5, 1 goes to 10 and waits for
            // releases, and 0 ends a LoadMap at 12 without the two later methods.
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
                // True from the loading leads to 7 and 8, where the main thread waits for the
                // streaming; false goes straight to 9.
                SetPhase(manager, GWorld->ChangeMapState_LoadNew() ? 7 : 9);
                return false;
            }
            // Script memory is compacted after the old content was handled and before the method
            // that carries on the load.
            CScriptInterface::CompactMemory();
            SetPhase(manager,
                     MenuScript::IsTrue(CScriptCallObject(PhaseObject(kind)).CallMethod(methods[2]).ReturnValue()) ? 7
                                                                                                                   : 9);
            return false;
        case 9:
            // Phase 12 is set before the last method runs, so LoadingStep may already be past its
            // phase moves while the script is still busy. It then waits for m_loadingThreadDone.
            SetPhase(manager, 12);
            if (methods)
            {
                CScriptCallObject(PhaseObject(kind)).CallMethod(methods[3]);
                GWorld->CacheObjectsForState(GWorld->m_currentMapState);
            }
            return true;
        case 12: return true;
        default: return false;
    }
}

bool CGameMenuManager::CLoadingThread::WaitForInstall(CGameMenuManager& manager, CThread* thread)
{
    {
        // Without the items to show an installation, or with no download pending, there is nothing
        // to wait for and the load starts at once.
        CMutex::CScopedLock lock(&manager.m_loadingMutex);
        if (!manager.m_installScreen || !manager.m_levelDownloadPending)
            return true;
        // A press left from an earlier wait must not cancel this one.
        manager.m_installCancelPressed = false;
    }
    while (!thread->IsStopRequested())
    {
        // The sleep is outside the lock, so LoadingStep can draw the download's progress and read
        // the pad between two checks.
        Sleep(50);
        CMutex::CScopedLock lock(&manager.m_loadingMutex);
        manager.m_levelDownloadPending = !LevelInstall().IsLevelAvailable(manager.m_loadingLevelName);
        // Tested before the availability, so a cancel wins if the level becomes available in the
        // same pass.
        if (manager.m_installCancelPressed)
        {
            manager.m_loadingThreadDone = true;
            manager.m_loadRequest = LoadCancelled;
            manager.m_loadingPhase = 0;
            return false;
        }
        if (!manager.m_levelDownloadPending)
        {
            // Tells LoadingStep to start the bar again from zero and to hide the installation
            // items.
            manager.m_levelDownloadDone = true;
            return true;
        }
    }
    return false;
}

// A null thread means the inline case: both waits are skipped, a stop is never seen, and
// MainPhaseMove is called from the loop, since no frame runs in between to call it.
void CGameMenuManager::CLoadingThread::RunBody(CGameMenuManager& manager, CThread* thread)
{
    const auto stopped = [thread] { return thread && thread->IsStopRequested(); };
    if (thread && !WaitForInstall(manager, thread))
        return;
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
        // The kind is read once, after the waits. Later changes to m_loadRequest do not alter
        // which phases this body runs.
        CMutex::CScopedLock lock(&manager.m_loadingMutex);
        kind = manager.m_loadRequest;
    }
    if (kind == LoadScriptScreen)
    {
        // The script's own loading screen has no phases; the thread only counts the saves and
        // ends.
        if (!stopped())
            GSaveSystem.CountSaves(false);
        return;
    }
    // A kind with neither script methods nor a map-state switch has no phases, so the body ends
    // here.
    if (!IsScriptKind(kind) && kind != LoadMapState)
        return;
    while (!stopped())
    {
        int phase = 0;
        {
            CMutex::CScopedLock lock(&manager.m_loadingMutex);
            phase = manager.m_loadingPhase;
        }
        // For script kinds the sound engine is marked around the whole pass, the inline
        // main-thread move included. The mark is taken back before the loop can break, so the
        // pairs stay balanced on the last pass too.
        const bool sound = kind != LoadMapState;
        if (sound)
            CSoundEngine::MarkForWrite();
        const bool end = ThreadPhase(manager, kind, phase);
        // The pause gives the main thread time to take its moves; without it the loop would spin
        // on a phase it does not own.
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

// Makes at most one move. LoadingStep calls it with m_loadingMutex already held and the inline
// loop without it, so the mutex must allow the same thread to lock it twice. False means that the
// phase belongs to the thread or that the load has reached 12.
bool CGameMenuManager::MainPhaseMove(bool inlineLoad)
{
    CMutex::CScopedLock lock(&m_loadingMutex);
    const int phase = m_loadingPhase;
    int next = phase;
    switch (phase)
    {
        case 1:
            // The combined bits are zero only when both counts are zero: 3 left to load and 0 to
            // release give 3, and the phase stays at 1.
            if ((GSystem.ResourcesLeftToLoadOrStream() | GSystem.ResourcesLeftToRelease()) == 0)
                next = 2;
            break;
        // Moves without a condition just let a frame pass before the next phase.
        case 2: next = 3; break;
        case 4: next = 5; break;
        case 5: next = 6; break;
        case 7: next = 8; break;
        case 8:
            // Waits for loading and streaming only; releases are not looked at here, while phase
            // 11 looks at nothing else.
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
        // No frame loop runs during an inline load, so the screen has to be drawn from here.
        // LoadingTick limits how often.
        LoadingTick(m_loadingProgress, m_loadingProgressTarget);
        CThread::Sleep(1);
    }
    return true;
}

IMenuLevelInstall GDefaultMenuLevelInstall;
// The menus ask for the installation through this service, whose default forwards to GPlayGo and
// the pad. Being constinit, it is ready before any dynamic initialiser runs.
constinit TInstalledService<IMenuLevelInstall> GMenuLevelInstall{GDefaultMenuLevelInstall};

bool IMenuLevelInstall::IsLevelAvailable(const String& name) const { return GPlayGo.IsLevelAvailable(name); }

void IMenuLevelInstall::FetchLevelProgress(const String& name, uint64_t& done, uint64_t& total) const
{
    GPlayGo.FetchLevelProgress(name, done, total);
}

bool IMenuLevelInstall::CancelPressed()
{
    GGamepadInput.Update(false);
    // B counts only if it is down in state 0 and not in state 1, so a key that is down in both is
    // not a new press.
    return GGamepadInput.IsKeyDown(eGamepadB, 0) && !GGamepadInput.IsKeyDown(eGamepadB, 1);
}

// Has to be called before the load is requested: the thread's installation wait and the choice of
// the background images both use this name.
void CGameMenuManager::SetLoadingLevelName(const String& name)
{
    m_loadingLevelName = name;
    if (!name.IsEmpty() && !LevelInstall().IsLevelAvailable(name))
    {
        CMutex::CScopedLock lock(&m_loadingMutex);
        // The flag is only raised here; WaitForInstall lowers it once the level is available.
        m_levelDownloadPending = true;
    }
}

bool CGameMenuManager::LoadPending()
{
    // The thread writes the kind of a cancelled load.
    CMutex::CScopedLock lock(&m_loadingMutex);
    return m_loadRequest != LoadNone;
}

// True means that a thread was started. False comes back both when another load is pending and
// when the phases have already run inline.
bool CGameMenuManager::RequestLoadMap()
{
    if (LoadPending())
        return false;
    // Kind and phase are set before RequestLoad, because the thread it starts takes its route from
    // them.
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
    // A stop request belongs to one loading screen; one left from before would close the new
    // screen at once.
    m_loadingStopRequested = false;
    return RequestLoad(pause);
}

// Only records the wish, and only for the script's own loading screen. LoadingStep ends that
// screen once the thread is done and no resource is left to load. The argument is not used and the
// result is 0.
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
    // The request is counted and the menu video stopped even when a pending load makes the restart
    // itself impossible.
    ++m_restartRequests;
    GVideoPlayer.Stop(m_menuVideoId, 0.0f);
    if (LoadPending())
        return;
    m_loadRequest = LoadRestart;
    m_loadingPhase = 0;
    // The video name of an earlier load is dropped before RequestLoad chooses the background.
    m_loadingVideo = String();
    RequestLoad(true);
}

// Starts its thread itself instead of through RequestLoad: it makes no loading screen, chooses no
// background and does not look at VDisableLoadingThread.
void CGameMenuManager::RequestMapStateChange(bool gatherOnce, int value)
{
    if (LoadPending())
        return;
    // Kept for MapStateChangeFinalize, which hands it to the script once the switch is over.
    m_mapStateValue = value;
    m_loadRequest = LoadMapState;
    m_loadingPhase = 0;
    m_mapStateChangeMode = gatherOnce ? 1 : 2;
    CLoadingThread::Begin(*this);
    WorldHost().SetFullPause();
    WorldHost().Pause(LoadingPauseReason);
    GSoundEngine->SetLoadingState(4);
    GSystem.BlockEvents(true);
    // Held until the thread has been started, so the thread's first locked read finds the state
    // and the done flag already set.
    CMutex::CScopedLock lock(&m_loadingMutex);
    m_loadingState = LoadingRequested;
    m_loadingThreadDone = false;
    m_loadingThread = new CLoadingThread(*this);
    m_loadingThread->Run("Loading", EngineThreadAttr::Loading);
}

// Prepares screen, sound, progress and pause for all kinds but the map-state switch, then starts
// the thread or runs the phases inline. The caller must have set m_loadRequest.
bool CGameMenuManager::RequestLoad(bool pause)
{
    CLoadingThread::Begin(*this);
    // The stamp from which WarmupStep measures the whole load time for the log; the tick stamp
    // starts at the same moment so that the first redraw interval is counted from here.
    m_loadRequestStamp = QZSys::GetTSCValue();
    m_loadingTickStamp = m_loadRequestStamp;
    GLogSystem.PrintF(nullptr, LOG_INFO, "RequestLoad (%i)\n", m_loadRequest);
    ClearMessages(true);
    GSystem.BlockEvents(true);

    m_loadingAnimTime = 0.0f;
    DropLoadingScreen();
    const CVuriviruObjectPtr file = GVuriviruManager.Load(String(LoadingScreenFile));
    // The load works on its own copy, because it hides items, swaps sprites and rewrites curves in
    // the tree.
    m_loadingVuriviru = file ? file->Copy() : CVuriviruObjectPtr();
    // A missing screen does not stop the load. WarmupStep then finishes without waiting at a
    // prompt.
    if (!m_loadingVuriviru)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "LOADING: no loading screen\n");
    else
    {
        // Placed over the whole viewport, at its start.
        m_loadingVuriviru->clip_children = false;
        m_loadingVuriviruInfo.m_started = true;
        m_loadingVuriviruInfo.m_scale = Vec2(1.0f, 1.0f);
        CVuriviruManager::SetViewportState(m_loadingVuriviruInfo);
        m_loadingVuriviru->Reset(true);
        m_loadingVuriviru->SetDelta(false, 0.0f, m_loadingVuriviruInfo, CVuriviruAtlasPtr());
    }
    // The bar accepts only positions beyond the one last shown, so it has to be put back to zero
    // before the first 0.01 can appear.
    m_progressBarPosition = 0.0f;
    SetProgressBarPosition(m_loadingVuriviru, 0.01f, m_progressBarPosition, false);
    m_loadingFailedCall = String();

    GSoundEngine->SetLoadingState(1);
    {
        CMutex::CScopedLock lock(&m_loadingMutex);
        m_loadingProgress = 0.0f;
        m_loadingProgressConfirmed = 0.0f;
        m_loadingProgressTarget = 0.01f;
    }
    // The prompt comes only once the level has started.
    ShowItem(m_loadingVuriviru, "press_any_key_to_continue", false);
    ChooseLoadingBackground();

    if (pause)
    {
        // Two separate holds: LoadingStep clears the full pause when the thread is done, while the
        // pause under LoadingPauseReason is lifted at the warm-up's start.
        WorldHost().SetFullPause();
        WorldHost().Pause(LoadingPauseReason);
    }

    if (VDisableLoadingThread.GetInt() != 0)
    {
        // The phases here, on the main thread; the loading step then warms
        // the world up and completes the load as after a thread.
        {
            CMutex::CScopedLock lock(&m_loadingMutex);
            // The state goes straight to running, as there is no thread that would wait for the
            // frame loop to change it.
            m_loadingState = LoadingRunning;
            m_loadingThreadDone = false;
        }
        m_loadingThread = nullptr;
        // Comes back only when the phases are over. With the done flag set afterwards, the next
        // LoadingStep goes directly to the streaming wait and the warm-up.
        CLoadingThread::RunBody(*this, nullptr);
        CMutex::CScopedLock lock(&m_loadingMutex);
        m_loadingThreadDone = true;
        return false;
    }
    CMutex::CScopedLock lock(&m_loadingMutex);
    // The thread never walks the screen's tree (its handles count
    // unguarded): whether it can show the installation is known here.
    m_installScreen = m_loadingVuriviru && m_loadingVuriviru->FindItem(String("playgo_downloading"), false) &&
                      m_loadingVuriviru->FindItem(String("hints"), false);
    // Both values are written under the same lock that covers the start, so the thread cannot meet
    // those of the previous load.
    m_loadingState = LoadingRequested;
    m_loadingThreadDone = false;
    m_loadingThread = new CLoadingThread(*this);
    m_loadingThread->Run("Loading", EngineThreadAttr::Loading);
    return true;
}

// Has two uses. While a thread exists it only stores the progress, which LoadingStep draws on the
// frame's thread; without one it draws the screen itself.
void CGameMenuManager::LoadingTick(float progress, float target)
{
    CMutex::CScopedLock lock(&m_loadingMutex);
    if (m_loadingThread)
    {
        // A lower value than the present one is ignored, so reported progress never goes back. The
        // confirmed value is the base from which Creep measures its speed.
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
    // The stamp is renewed only when something is drawn, so calls that come too early add up:
    // after two calls 0.02 seconds apart, the second draws with 0.04 seconds elapsed.
    if (elapsed < LoadingRedrawSeconds)
        return;
    m_loadingTickStamp = now;
    m_loadingAnimTime += elapsed;
    m_loadingVuriviru->SetDelta(false, m_loadingAnimTime, m_loadingVuriviruInfo, CVuriviruAtlasPtr());
    SetProgressBarPosition(m_loadingVuriviru, std::max(0.01f, progress), m_progressBarPosition, false);
    m_loadingVuriviru->Render(1.0f);
    GRender.DrawScene(false);
}

void CGameMenuManager::SetProgressBarPosition(const Ptr<CVuriviruObject>& screen, float position, float& shown, bool)
{
    if (position <= shown)
        return;
    // Remembered even without a screen. A caller that wants the bar to start again has to set the
    // variable to zero itself.
    shown = position;
    if (!screen)
        return;
    // The fill and the indicator are cut by their alpha test.
    if (const CVuriviruObjectPtr fill = screen->FindItem(String("progress"), false))
        SetAlphaTestKeys(*fill, {Vec2(0.0f, 1.0f - position)});
    // At position 0.25 the fill has one key of 0.75, while the indicator's keys run from 1 to
    // 0.75.
    if (const CVuriviruObjectPtr indicator = screen->FindItem(String("progress_indicator"), false))
        SetAlphaTestKeys(*indicator, {Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f - position)});
}

// False sends ChooseLoadingBackground on to its next choice. A level's video is played without
// looping and marked as played; a generic one loops for as long as the load lasts.
bool CGameMenuManager::PlayLoadingVideo(const String& file, bool levelVideo)
{
    if (file.IsEmpty())
        return false;
    SVideoOptionsPlay options;
    options.SetFileName(file.c_str());
    options.m_loopVideo = !levelVideo;
    options.m_loopOnLastFrame = levelVideo;
    options.m_doFirstFrame = false;
    options.m_alphaPlane = true;
    options.m_resetAlpha = true;
    options.m_markAsPlayed = levelVideo;
    return GVideoPlayer.Play(m_menuVideoId, options);
}

// Tries the level's video, then generic video 0, then still images, and records the result in
// m_videoMode as 1, 2 or 0. Later steps use the mode to decide whether a video may be replaced or
// stopped.
void CGameMenuManager::ChooseLoadingBackground()
{
    if (PlayLoadingVideo(m_loadingVideo, true))
    {
        ShowItem(m_loadingVuriviru, "bg_images", false);
        ShowItem(m_loadingVuriviru, "hints", false);
        ShowItem(m_loadingVuriviru, "progress_all", false);
        m_videoMode = 1;
        return;
    }
    if (PlayLoadingVideo(GenericLoadingVideo(0), false))
    {
        ShowItem(m_loadingVuriviru, "bg_images", false);
        ShowItem(m_loadingVuriviru, "hints", false);
        m_videoMode = 2;
        return;
    }
    m_videoMode = 0;
    // The script's own loading screen gets neither images nor hints.
    const bool images = m_loadRequest != LoadScriptScreen;
    ShowItem(m_loadingVuriviru, "bg_images", images);
    ShowItem(m_loadingVuriviru, "hints", images);
    if (!images || !m_loadingVuriviru)
        return;
    const CVuriviruObjectPtr group = m_loadingVuriviru->FindItem(String("bg_images"), false);
    for (int i = 0; i < 3 && group; ++i)
    {
        // For a level named abc the three names end in abc_0, abc_1 and abc_2, and each goes to
        // the item bg_image with the same number.
        const String name = String::PrintfToString("a_hud_loading_image_%s_%d", m_loadingLevelName.c_str(), i);
        CTextureRes* texture = GTexRes.GetRes(name, 0);
        if (!texture)
            continue;
        // The default resource stands for a texture that was not found; the item then keeps the
        // sprite it has.
        if (!GTexRes.IsDefaultRes(texture))
            if (const CVuriviruObjectPtr image = group->FindItem(String::PrintfToString("bg_image_%i", i), false))
                image->sprite = name;
        // Gives back the reference taken by GetRes. The image keeps only the name, not this
        // pointer.
        texture->RemoveRef(0);
    }
}

// One frame of a load, in three parts: draw the screen, move the phase or undo a cancelled load,
// then stream, warm up and complete. The lock is held throughout, so the thread can write its
// phase only between two frames.
void CGameMenuManager::LoadingStep()
{
    CMutex::CScopedLock lock(&m_loadingMutex);
    const float dt = GSystem.GetEngineDelta();
    // Only frames before the warm-up enter the statistics that WarmupStep logs.
    if (m_loadingState <= LoadingRunning)
    {
        ++m_loadingFrames;
        m_longestLoadingFrame = std::max(m_longestLoadingFrame, dt * 1000.0f);
    }

    // A: the screen and its bar.
    if (m_loadingVuriviru)
    {
        m_loadingAnimTime += dt;
        m_loadingVuriviru->SetDelta(false, m_loadingAnimTime, m_loadingVuriviruInfo, CVuriviruAtlasPtr());
        // The thread's progress from 0 to 1 fills the bar from 0.01 to 0.75; the streaming and the
        // warm-up take the rest. Once these have moved the bar further, the lower value drawn from
        // this part has no effect.
        Creep(m_loadingProgress, m_loadingProgressConfirmed, m_loadingProgressTarget, dt);
        const CVuriviruObjectPtr hints = m_loadingVuriviru->FindItem(String("hints"), false);
        if (m_levelDownloadDone)
        {
            // The bar showed the download until now and would otherwise ignore the lower values of
            // the load that follows.
            m_progressBarPosition = 0.0f;
            m_levelDownloadDone = false;
            ShowItem(m_loadingVuriviru, "playgo_downloading", false);
            ShowItem(m_loadingVuriviru, "playgo_skip_hint", false);
            // The hints were hidden during the download. They return only if no video is playing,
            // since a video is shown without them.
            if (hints && !GVideoPlayer.IsVideoPlaying(m_menuVideoId))
            {
                hints->ForceStop();
                hints->ForceStart(0.0f, 1.0f, false);
                hints->visible = true;
            }
        }
        if (m_levelDownloadPending)
        {
            // The pad is read here, on the frame's thread; the wait takes B.
            if (LevelInstall().CancelPressed())
                m_installCancelPressed = true;
            uint64_t done = 0;
            uint64_t total = 0;
            LevelInstall().FetchLevelProgress(m_loadingLevelName, done, total);
            // An unknown total counts as no progress. The division is made in double, as two whole
            // numbers would give 0 until the very end.
            SetProgressBarPosition(m_loadingVuriviru,
                                   total == 0 ? 0.0f : static_cast<float>(static_cast<double>(done) / total),
                                   m_progressBarPosition, false);
            ShowItem(m_loadingVuriviru, "playgo_downloading", true);
            ShowItem(m_loadingVuriviru, "playgo_skip_hint", true);
            ShowItem(m_loadingVuriviru, "hints", false);
        }
        else
            SetProgressBarPosition(m_loadingVuriviru, 0.01f + 0.74f * m_loadingProgress, m_progressBarPosition, false);
        m_loadingVuriviru->Render(1.0f);
    }

    // B: the main thread's phase moves, or the undo of a cancelled load.
    if (IsScriptKind(m_loadRequest) || m_loadRequest == LoadMapState)
    {
        // Before phase 12 a frame makes one move and leaves, so neither the streaming share nor
        // the warm-up can start early.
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
        // Afterwards the done flag is down and the screen is gone, so the remaining parts of this
        // step find nothing to do.
        UndoCancelledLoad();
    }

    // C: the thread done and the streaming finished?
    const int left = GSystem.ResourcesLeftToLoad();
    // Holds again on each frame until the load is completed; the join does nothing after the first
    // time, and WarmupStep advances by its own state.
    if (m_loadingThreadDone && left == 0)
    {
        WorldHost().ClearFullPause();
        JoinLoadingThread();
        if (m_loadRequest == LoadScriptScreen)
        {
            m_loadingState = LoadingWaitKey;
            // Without a stop request the screen simply stays, and this test is repeated on the
            // next frames.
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
            // A map-state switch has no warm-up and ends as soon as the thread and the resources
            // are done.
            MapStateChangeFinalize();
            return;
        }
        WarmupStep(dt);
        return;
    }
    if (m_videoMode == 1 && m_loadingVuriviru && !GVideoPlayer.IsVideoPlaying(m_menuVideoId))
    {
        // The level's own video ended before the load: the generic one.
        if (PlayLoadingVideo(GenericLoadingVideo(std::rand() % 5), false))
            m_videoMode = 2;
        else
        {
            ShowItem(m_loadingVuriviru, "bg_images", true);
            ShowItem(m_loadingVuriviru, "press_any_key_to_continue", false);
            m_videoMode = 0;
        }
        ShowItem(m_loadingVuriviru, "hints", true);
    }
    if (m_loadingThreadDone && left > 0)
    {
        WorldHost().ClearFullPause();
        // The peak grows if more resources turn up, and it is at least the count left, so the
        // division below is never by zero. With a peak of 40 and 30 left the share is 0.75 + 0.2 *
        // 10 / 40 = 0.80.
        m_loadingPeakCount = std::max(m_loadingPeakCount, left);
        const float p =
            0.75f + 0.2f * static_cast<float>(m_loadingPeakCount - left) / static_cast<float>(m_loadingPeakCount);
        // Only a share or a creep moves the bar: the thread's own progress
        // (0 to 1) does not fill it while resources still load.
        if (p > m_loadingProgress)
        {
            m_loadingProgress = m_loadingProgressConfirmed = p;
            // The target lies one resource further, 0.805 in that example, so the bar can creep on
            // while a single large resource loads.
            m_loadingProgressTarget = p + 0.2f / static_cast<float>(m_loadingPeakCount);
        }
        else if (m_loadingProgressTarget > m_loadingProgress)
            Creep(m_loadingProgress, m_loadingProgressConfirmed, m_loadingProgressTarget, dt);
        else
            return;
        SetProgressBarPosition(m_loadingVuriviru, m_loadingProgress, m_progressBarPosition, false);
    }
}

// Blocks until the thread has ended. The emptied pointer makes further calls harmless and switches
// LoadingTick to drawing by itself.
void CGameMenuManager::JoinLoadingThread()
{
    if (!m_loadingThread)
        return;
    m_loadingThread->Join();
    delete m_loadingThread;
    m_loadingThread = nullptr;
}

// Takes back what the request set up, resets a world that had an area, and returns to the main
// menu. It serves both the player's cancel and a script continuation that gave nothing.
void CGameMenuManager::UndoCancelledLoad()
{
    WorldHost().ClearFullPause();
    JoinLoadingThread();
    GSoundEngine->SetLoadingState(0);
    GSystem.BlockEvents(false);
    m_loadingPeakCount = 0;
    // Marks the load as completed, so a later LoadingFinalize returns at once.
    m_loadingFinalized = true;
    m_loadingState = LoadingNone;
    m_loadingThreadDone = false;
    Clear(true);
    const CScriptObject world = MenuScript::World();
    if (!world.IsNull() && !world.IsNull("qm_Area"))
    {
        // The order matters: the game is stopped and released, then the tick lists are emptied so
        // that they keep no entity of the old game, and only then is the world initialised again.
        CScriptCallObject(world).CallMethod("StopGame");
        CScriptCallObject(world).CallMethod("Release");
        for (CWorld::TEntityArray& list : GWorld->m_tickListUpdates)
            list.Clear();
        CScriptCallObject(world).CallMethod("Initialize");
    }
    Push(String("main"), 0);
    m_levelDownloadDone = false;
    DropLoadingScreen();
    GSaveSystem.CancelLoading();
    // Cleared last, so that LoadPending refuses new loads for as long as the undo is at work.
    m_loadRequest = LoadNone;
}

// Moves a load through its last states, one step a frame: the warm-up starts, counts down, ends,
// the level starts, and the prompt appears. LoadWorldNormalSave goes through everything after the
// countdown in a single call.
void CGameMenuManager::WarmupStep(float dt)
{
    // A copy, since m_loadRequest is cleared further down and the kind is still tested after that.
    const int kind = m_loadRequest;
    if (m_loadingState <= LoadingRunning)
    {
        m_loadingProgress = 0.0f;
        m_loadingWarmupTime = kind == LoadWorldNormalSave ? 0.01f : 2.0f;
        GLogSystem.PrintF(nullptr, LOG_INFO, "LOADING: warmup started: %.1fs\n", m_loadingWarmupTime);
        // The world has to run during the warm-up; it is paused again under the same reason when
        // the level has started.
        WorldHost().Unpause(LoadingPauseReason);
        GSoundEngine->SetLoadingState(2);
        m_loadingState = LoadingWarmup;
        Clear(false);
        if (!IsScriptKind(kind))
            return;
        if (MenuScript::Area().IsNull())
        {
            // The script has produced no area, so there is nothing to warm up and the load ends as
            // failed.
            LevelNotFound();
            return;
        }
        GLogSystem.PrintF(nullptr, LOG_INFO, "LOADING: warmup Squirrel --begin\n");
        GWorld->BeginWarmup();
        GWorld->SetLoadGameWarmup(true);
        GLogSystem.PrintF(nullptr, LOG_INFO, "LOADING: warmup Squirrel --end\n");
        return;
    }

    // The time before this frame shows whether the countdown runs out just now; the end of the
    // warm-up may happen only once.
    const float old = m_loadingWarmupTime;
    m_loadingWarmupTime -= dt;
    const float left = std::clamp(m_loadingWarmupTime, 0.0f, 2.0f);
    // Maps the time left to the last quarter of the bar: 2 seconds give 0.75, 1 second 0.875 and
    // none 1.0. The short warm-up of 0.01 seconds starts almost at the end.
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
        // A looping generic video would never end and is stopped; a level video that is still
        // playing is left to finish. Mode 3 keeps this test from matching again.
        if ((m_videoMode == 2 && playing) || (m_videoMode == 1 && !playing))
        {
            GVideoPlayer.Stop(m_menuVideoId, 0.2f);
            m_videoMode = 3;
        }
        ShowItem(m_loadingVuriviru, "progress_all", false);
        ShowItem(m_loadingVuriviru, "hints", false);
        GWorld->EndWarmup();
        if (kind != LoadWorldNormalSave)
            return;
    }

    if (m_loadingState == LoadingWarmupDone)
    {
        const CScriptObject area = MenuScript::Area();
        // The area is asked for again, because the world has been running since the first check.
        if (area.IsNull())
        {
            LevelNotFound();
            return;
        }
        // Remembers which completion method to call, as the kind is gone by the next frame.
        m_loadingCompletion = kind == LoadWorldNormalSave ? 1 : 0;
        CallArea(area, "InitTime");
        m_loadingState = LoadingStarted;
        // From here LoadPending answers false, although the prompt is still to come.
        m_loadRequest = LoadNone;
        if (kind != LoadWorldNormalSave)
            return;
    }

    // While the prompt waits the state is past LoadingStarted, so the frames that follow leave
    // here.
    if (m_loadingState != LoadingStarted)
        return;
    if (GSystem.m_benchmarkMode)
    {
        // A benchmark run neither calls the completion method nor waits for a key.
        LoadingFinalize();
        return;
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, ">> LOADING: game started Squirrel --begin, script area warmup\n");
    CallArea(MenuScript::Area(), m_loadingCompletion == 1 ? "LoadingIsCompletedNormalSave" : "LoadingIsCompleted");
    GLogSystem.PrintF(nullptr, LOG_INFO, ">> LOADING: game started Squirrel --end\n");
    // The started level stands still behind the prompt until LoadingFinalize lifts the pause,
    // while events are let through again.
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
        // With this variable above zero the level begins without waiting at the prompt.
        if (VAutoStartLevel.GetInt() > 0)
            LoadingFinalize();
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, ">> LOADING: level loaded in %f seconds.\n", seconds);
}

// Still goes through LoadingFinalize, so that the pause, the blocked events and the loading screen
// do not outlast the failed load.
void CGameMenuManager::LevelNotFound()
{
    GLogSystem.PrintF(nullptr, LOG_ERROR, "LOADING FAILED: level not found!\n");
    m_loadRequest = LoadNone;
    LoadingFinalize();
}

// The common end of all loads but the map-state switch and the cancelled load. It runs once per
// load: m_loadingFinalized stops a second call until Begin lowers it again.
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
    // Only the handle is dropped, without Destroy, because GVuriviruManager has just been given
    // the screen to blend out and destroy.
    m_loadingVuriviru = CVuriviruObjectPtr();
    GSystem.BlockEvents(false);
    m_levelCompletedShown = false;
    m_focusReturnMenu = String();
    GVideoPlayer.Stop(m_menuVideoId, 0.2f);
    m_videoMode = 0;
    GSoundEngine->SetLoadingState(0);
    // Uses GWorld without a test; Begin has asserted it at the start of the load.
    GWorld->EndScriptWarmup();
    m_loadingFinalized = true;
    {
        CMutex::CScopedLock lock(&m_loadingMutex);
        m_loadingState = LoadingNone;
    }
    m_loadingPeakCount = 0;
    m_keyNavigation = m_padNavigation = false;
    // Only the script's own loading screen leads on to the main menu. The menu is pushed by an
    // event with no delay, not by a direct call from within this step.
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

// The counterpart of LoadingFinalize for a switch that has no loading screen, with the same guard
// against a second run.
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
    // Cleared before the script is called, so a load that the script asks for is not refused as a
    // second one.
    m_loadRequest = LoadNone;
    m_keyNavigation = m_padNavigation = false;
    GSoundEngine->SetLoadingState(0);
    bool keep = false;
    if (!GSquirrel.m_world.IsNull())
        keep = MenuScript::IsTrue(CScriptCallObject(GSquirrel.m_world)
                                      .CallMethod("TrySaveGameFromMapstateChange")
                                      .Argument(m_mapStateValue)
                                      .ReturnValue());
    m_mapStateValue = -1;
    // If the script answers true, the pause and the event block stay in place; otherwise both are
    // lifted here.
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
        // The stop is requested before the join. The lock is not held at this point, so the thread
        // can still take it for its last writes.
        m_loadingThread->RequestStop();
        JoinLoadingThread();
    }
    // No load is open, so only a screen that may be left over has to go.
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
    // Closes the load without LoadingFinalize: no script is called, and a later call of that
    // method returns at once.
    m_loadingFinalized = true;
    m_loadRequest = LoadNone;
    DropLoadingScreen();
}

void CGameMenuManager::DropLoadingScreen()
{
    // The tree's nodes hold their parents: only Destroy frees them.
    if (m_loadingVuriviru)
        m_loadingVuriviru->Destroy();
    // The handle ends up empty whether or not there was a screen, so this can be called ahead of
    // each load.
    m_loadingVuriviru = CVuriviruObjectPtr();
}
