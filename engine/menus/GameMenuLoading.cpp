// The map-state switch the world asks for: full pause with the loading pause
// reason, then the "Loading" thread, which waits for the frame loop's loading
// frames (state 2) and runs the world's two halves; the first Tick after the
// thread has ended joins it and lifts the pauses. The other loads, their
// resource-streaming waits and the loading screen come with the loading
// requests.
//
// Threads: m_loadingState and m_loadingThreadDone are read and written under
// m_loadingMutex; the loading thread calls the world while the main thread
// only runs loading frames.
#include "core/system/Thread.h"
#include "core/system/ThreadAttr.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/save/SaveSystem.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "squirrel/host/ScriptCall.h"

class CGameMenuManager::CLoadingThread : public CThread
{
public:
    explicit CLoadingThread(CGameMenuManager& manager)
        : m_manager(manager)
    {
    }

protected:
    void ThreadFunction() override
    {
        // The halves run only once the frame loop draws loading frames.
        while (!IsStopRequested())
        {
            {
                CMutex::CScopedLock lock(&m_manager.m_loadingMutex);
                if (m_manager.m_loadingState > 1)
                    break;
            }
            Sleep(1);
        }
        if (!IsStopRequested() && GWorld)
        {
            GWorld->ChangeMapState_UnloadOld();
            GWorld->ChangeMapState_LoadNew();
        }
        CMutex::CScopedLock lock(&m_manager.m_loadingMutex);
        m_manager.m_loadingThreadDone = true;
    }

private:
    CGameMenuManager& m_manager;
};

void CGameMenuManager::Tick()
{
    if (m_loadRequest != LoadKindMapState || m_loadingFinalized)
    {
        // No load runs: the menu script's frame, unless a save is being
        // written, whose thread runs the scripts while the game pauses.
        if (m_loadingFinalized && !m_scriptMenuManager.IsNull() && !GSaveSystem.IsSaving())
            CScriptCallObject(m_scriptMenuManager).CallMethod("Tick");
        return;
    }
    CMutex::CScopedLock lock(&m_loadingMutex);
    if (!m_loadingThreadDone)
        return;
    WorldHost().ClearFullPause();
    if (m_loadingThread)
    {
        m_loadingThread->Join();
        delete m_loadingThread;
        m_loadingThread = nullptr;
    }
    MapStateChangeFinalize();
}

void CGameMenuManager::RequestMapStateChange(bool gatherOnce, int value)
{
    if (m_loadRequest != 0)
        return;
    m_mapStateValue = value;
    m_loadRequest = LoadKindMapState;
    m_mapStateChangeMode = gatherOnce ? 1 : 2;
    WorldHost().SetFullPause();
    WorldHost().Pause(LoadingPauseReason);
    m_loadingFinalized = false;
    CMutex::CScopedLock lock(&m_loadingMutex);
    m_loadingState = 1;
    m_loadingThreadDone = false;
    m_loadingThread = new CLoadingThread(*this);
    m_loadingThread->Run("Loading", EngineThreadAttr::Loading);
}

void CGameMenuManager::MapStateChangeFinalize()
{
    if (m_loadingFinalized)
        return;
    m_loadingFinalized = true;
    m_keyNavigation = m_padNavigation = false;
    m_loadingState = 0;
    m_loadRequest = 0;
    m_mapStateValue = -1;
    WorldHost().Unpause(LoadingPauseReason);
}
