#pragma once
// Stand-in for the game menu manager until it is built: what start-up, the
// frame, quitting, shutdown and the world's map-state switches call, under
// the real names. Its menu stack is a list of ids (Push appends, Clear
// empties); nothing is drawn and no level ever loads through it. Pushing
// "main" with no active profile makes one from the user's name (or
// activates the profile of that name), as the main menu does at first start. Its script
// object is the root table's "q_menuManager", taken by Init; the start-up
// stages ask it InitReady and call its StartInitAnimation. SendEvents, the
// world tick's second call, records its name in GStandInCalls.
//
// A map-state switch (RequestMapStateChange) puts the system in full pause
// with pause reason 1 and starts the loading thread, which waits for the
// frame loop's loading frames (load state 2), then runs GWorld's
// ChangeMapState_UnloadOld and ChangeMapState_LoadNew; the first Tick after
// the thread has ended joins it, lifts the full pause and pause reason 1 and
// returns to state 0. The resource-streaming waits between the halves, the
// sound engine's loading state, the input block and the world script's save
// after the switch come with the menu manager, which replaces this file and
// GameMenuManagerStandIn.cpp. The world reaches it through IWorldMenuManager
// (engine/world/WorldManagers.h), which the manager installs when it is made.
//
// Threads: the load state and the thread's done flag are read and written
// under m_lock; the loading thread calls the world while the main thread only
// runs loading frames.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/log/StandInCalls.h"
#include "core/messaging/EventListener.h"
#include "core/system/Mutex.h"
#include "squirrel/host/ScriptObject.h"

class CThread;
class CVuriviruObject;

class CGameMenuManager : public IEventListener
{
public:
    static constexpr int LoadKindMapState = 6;
    static constexpr uint32_t LoadingPauseReason = 1;

    // The loading thread of a map-state switch.
    class CLoadingThread;

    // Installs the world's view of the manager; the destructor takes it out.
    CGameMenuManager();
    ~CGameMenuManager() override;
    CGameMenuManager(const CGameMenuManager&) = delete;
    CGameMenuManager& operator=(const CGameMenuManager&) = delete;

    // The localised name of a difficulty level 0 to 4; empty for others.
    static UniString DifficultyName(int level);
    // "eventViewportResized" would refresh the menus; there are none to draw.
    bool ProcessEvent(String, void*, int, float) override { return true; }

    void Init();
    // Ends a map-state switch whose loading thread is done.
    void Tick();
    // Called by the world when its sections must change: refused while any
    // load is pending or running. gatherOnce: the first loading frame also
    // gathers the world once (frame mode 1, else 2); value is kept for the
    // end of the switch.
    void RequestMapStateChange(bool gatherOnce, int value);
    void MapStateChangeFinalize();
    // Delivers the menus' queued events; there are none.
    static void SendEvents() { GStandInCalls.Record("CGameMenuManager::SendEvents"); }
    void Render() {}
    void Shutdown();
    void Push(String menuId, int parameter);
    String Top() const { return m_menus.Count() ? m_menus[m_menus.Count() - 1] : String(); }
    int Size() const { return static_cast<int>(m_menus.Count()); }
    bool IsSurvival() const { return m_survival; }
    int GetCurrentDifficulty() const { return m_currentDifficulty; }
    // Counts the requests; there is no map to restart.
    void RequestRestartMap() { ++m_restartRequests; }
    void Clear(bool) { m_menus.Clear(); }
    // A finished load ends both navigation modes.
    void LoadingFinalize()
    {
        ++m_finalizeCount;
        m_keyNavigation = m_padNavigation = false;
    }
    void VideoSkipKey(bool) { ++m_videoSkipKeys; }
    // A video the player was asked to play and mark as seen: recorded.
    void VideoPlayed(const String& name) { m_playedVideos.PushBack(name); }
    int GetLoadingState();
    // Moves the shown value towards the target; there is no bar to draw.
    void SetProgressBarPosition(Ptr<CVuriviruObject>, float target, float& shown, bool) { shown = target; }

    CMutex m_lock;
    int m_loadState = 0; // 0 none, 1 requested, 2 running; under m_lock
    int m_loadKind = 0;  // the pending request; 0 none, LoadKindMapState
    int m_frameMode = 0;
    int m_drawLevel = 0;
    CThread* m_loadingThread = nullptr;
    bool m_loadAbandoned = false;
    bool m_loadingThreadDone = true; // under m_lock; false from a request to the thread's end
    bool m_loadingFinalized = true;  // false from a request to its end
    int m_mapStateValue = -1;        // of the running map-state switch
    CScriptObject m_scriptObject;
    bool m_benchmark = false; // set for a benchmark run
    bool m_survival = false;
    int m_currentDifficulty = 0; // of the playthrough, 0 to 4
    int m_restartRequests = 0;
    int m_lastParameter = 0;        // of the last Push
    int m_video = 0;                // non-zero while a full-screen video plays
    float m_videoSkipTimer = -1.0f; // not negative while the video can be skipped
    bool m_waitingForAnyKeyDown = false;
    bool m_gamepadConnected = false;
    // The menus are driven without the mouse: by navigation keys (set by the
    // windows) or by the gamepad (the frame copies the input's pad state
    // before each Tick). Both are cleared when a load finalises.
    bool m_keyNavigation = false;
    bool m_padNavigation = false;
    int m_finalizeCount = 0;          // LoadingFinalize calls, for the input tests
    int m_videoSkipKeys = 0;          // VideoSkipKey calls, for the input tests
    TDynArray<String> m_playedVideos; // VideoPlayed names, in order

private:
    TDynArray<String> m_menus;
};

// A name from outside the game made usable as a profile name: the
// characters whose lower-case form the localised "UI_profile_allowed_chars"
// lists (compared in lower case), their case kept, at most MaxProfileNameLength of them. Only the
// profile mode (false) is built.
constexpr size_t MaxProfileNameLength = 16;
UniString MakeAcceptableProfileName(const UniString& name, bool displayMode);

extern CGameMenuManager GGameMenuManager;
