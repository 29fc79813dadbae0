#pragma once
// The part of the game menu manager that the layers below it reach: the
// shell's state, the input client, the console and the video player stand
// below the menus, which build on the UI toolkit above them. Header only, so
// they link nothing of the menus: the loading state under its lock, the
// video and navigation flags, the wait for any key, the benchmark mode, the
// script menu stack object, and the few operations they ask for, with
// do-nothing defaults. The manager (engine/menus/GameMenuManager.h) derives
// from it and installs itself in GGameMenuState when it is made; until then
// (a test or tool without the menus) the default answers: no menus, no load.
//
// Threads: m_loadingState is read and written under m_loadingMutex, which
// the loading thread takes for single reads and writes; everything else is
// the main thread's. Installing is atomic (TInstalledService).

#include "core/base/InstalledService.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/system/Mutex.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CThread;
class CVuriviruObject;

class CGameMenuManagerState
{
public:
    // The request kind of a map-state switch, and the pause reason of a load.
    static constexpr int LoadKindMapState = 6;
    static constexpr uint32_t LoadingPauseReason = 1;

    CGameMenuManagerState() = default;
    virtual ~CGameMenuManagerState() = default;
    CGameMenuManagerState(const CGameMenuManagerState&) = delete;
    CGameMenuManagerState& operator=(const CGameMenuManagerState&) = delete;

    // --- The menu stack ---
    // False: the push was refused.
    virtual bool Push(String, int) { return false; }
    virtual String Top() const { return String(); }
    virtual int Size() const { return 0; }
    virtual void Clear(bool) {}

    // --- Loading, videos and results ---
    // A finished load ends both navigation modes.
    virtual void LoadingFinalize() { m_keyNavigation = m_padNavigation = false; }
    virtual void VideoSkipKey(bool) {}
    virtual void VideoPlayed(const String&) {}
    virtual void RequestRestartMap() {}
    virtual bool IsSurvival() const { return false; }
    virtual int GetCurrentDifficulty() const { return 0; }
    // Moves the shown value towards the target.
    virtual void SetProgressBarPosition(const Ptr<CVuriviruObject>&, float target, float& shown, bool)
    {
        shown = target;
    }

    int GetLoadingState()
    {
        CMutex::CScopedLock lock(&m_loadingMutex);
        return m_loadingState;
    }

    CMutex m_loadingMutex;
    int m_loadingState = 0;             // 0 none, 1 requested, 2 running, 7 waiting for a key; under m_loadingMutex
    int m_loadRequest = 0;              // kind of the running load request, 0 none
    int m_mapStateChangeMode = 0;       // of a map-state switch: 1 gathers the world once, then 2
    CThread* m_loadingThread = nullptr; // the running loading thread, null when none
    bool m_loadAbandoned = false;       // shutdown stopped a running load
    int m_videoMode = 0;                // 0 no menu video, else what the menu video instance shows
    float m_videoSkipLock = -1.0f;      // not negative while the menu video may be skipped
    bool m_waitingForAnyKey = false;    // the script waits for any key; the input clears it
    bool m_benchmarkMode = false;       // a benchmark run is in progress
    bool m_gamepadConnected = false;    // written by the gamepad update
    // The menus are driven without the mouse: by navigation keys (set by the
    // windows) or by the gamepad (the frame copies the input's pad state).
    bool m_keyNavigation = false;
    bool m_padNavigation = false;
    int m_drawMenuLevel = 0;           // set by the script
    CScriptObject m_scriptMenuManager; // "q_menuManager", set by Init
};

// What answers without the manager.
inline CGameMenuManagerState GNoGameMenuManager;
inline constinit TInstalledService<CGameMenuManagerState> GGameMenuState{GNoGameMenuManager};
inline CGameMenuManagerState& GameMenuState() { return GGameMenuState.Get(); }
