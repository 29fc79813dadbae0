#pragma once
// Stand-in for the game menu manager until it is built: what start-up, the
// frame, quitting and shutdown call, under the real names. Its menu stack is
// a list of ids (Push appends, Clear empties); nothing is drawn and no level
// ever loads (load state 0). Its script object is the root table's
// "q_menuManager", taken by Init; the start-up stages ask it InitReady and
// call its StartInitAnimation. SendEvents, the world tick's second call,
// records its name in GStandInCalls. The menu manager replaces this file.
//
// Threads: the load state is read and written under m_lock.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/localisation/LocStringTable.h"
#include "core/log/StandInCalls.h"
#include "core/messaging/EventListener.h"
#include "core/system/Mutex.h"
#include "core/system/Thread.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"

class CVuriviruObject;

class CGameMenuManager : public IEventListener
{
public:
    // The localised name of a difficulty level 0 to 4; empty for others.
    static UniString DifficultyName(int level)
    {
        if (level < 0 || level > 4)
            return UniString();
        return GLocStringTable.GetString(String::PrintfToString("UI_difficulty_%d", level));
    }
    // "eventViewportResized" would refresh the menus; there are none to draw.
    bool ProcessEvent(String, void*, int, float) override { return true; }

    void Init() { m_scriptObject = GSquirrel.m_rootTable.GetSubElement("q_menuManager"); }
    void Tick() {}
    // Delivers the menus' queued events; there are none.
    static void SendEvents() { GStandInCalls.Record("CGameMenuManager::SendEvents"); }
    void Render() {}
    void Shutdown()
    {
        m_scriptObject = CScriptObject();
        m_menus.Clear();
    }
    void Push(String menuId, int parameter)
    {
        m_menus.PushBack(menuId);
        m_lastParameter = parameter;
    }
    String Top() const { return m_menus.Count() ? m_menus[m_menus.Count() - 1] : String(); }
    int Size() const { return static_cast<int>(m_menus.Count()); }
    bool IsSurvival() const { return m_survival; }
    int GetCurrentDifficulty() const { return m_currentDifficulty; }
    // Counts the requests; there is no map to restart.
    void RequestRestartMap() { ++m_restartRequests; }
    void Clear(bool) { m_menus.Clear(); }
    void LoadingFinalize() { ++m_finalizeCount; }
    void VideoSkipKey(bool) { ++m_videoSkipKeys; }
    int GetLoadingState()
    {
        CMutex::CScopedLock lock(&m_lock);
        return m_loadState;
    }
    // Moves the shown value towards the target; there is no bar to draw.
    void SetProgressBarPosition(Ptr<CVuriviruObject>, float target, float& shown, bool) { shown = target; }

    CMutex m_lock;
    int m_loadState = 0; // 0 none, 1 requested, 2 running; under m_lock
    int m_loadKind = 0;
    int m_frameMode = 0;
    int m_drawLevel = 0;
    CThread* m_loadingThread = nullptr;
    bool m_loadAbandoned = false;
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
    int m_finalizeCount = 0; // LoadingFinalize calls, for the input tests
    int m_videoSkipKeys = 0; // VideoSkipKey calls, for the input tests

private:
    TDynArray<String> m_menus;
};

inline CGameMenuManager GGameMenuManager;
