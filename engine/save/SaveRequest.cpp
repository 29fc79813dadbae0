// Save requests, the "Saving" thread and the save state machine.
//
// A game save runs in three hands: the request (main thread, frame n) asks
// for the full pause, the saving icon and the level shot, closes the start
// gate (m_savingMutex) and starts the thread, which blocks on the gate; the
// first Tick that finds the full pause in effect (frame n + 1) opens it, so
// that the scripts write the save only while the world and its scripts stand
// still (a request made before Tick in its frame waits a frame longer); the thread writes the data sets,
// waits for the level shot and finalises the archives. The state word
// (m_savingThreadState, under m_threadStateMutex) tells Tick how far it got:
//   -1 started, gate closed  -> 0 at the next Tick, which opens the gate
//    0 scripts running       -> 1 scripts done: Tick lifts the full pause
//    1 finalising            -> 2 done: Tick joins the thread, clears
//                               m_isSaving and logs the total time
// The request fields and both data sets belong to the thread while
// m_isSaving is set; immediate and final saves, which use the same sets,
// are refused then.
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/system/SystemThread.h"
#include "core/system/ThreadAttr.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "engine/save/SaveSystem.h"
#include "engine/save/SaveSystemHost.h"
#include "platform/steam/UsersSteamStandIn.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <cstdint>

namespace
{
const char* TypeWord(ESaveDataType type)
{
    switch (type)
    {
        case eSaveDataGame: return "game";
        case eSaveDataProfile: return "profile";
        default: return "profile and game";
    }
}

bool UseSteam()
{
    const CVar* useSteam = GVars.FindVar(String("s_use_steam"));
    return useSteam && useSteam->GetInt() != 0;
}

CScriptObject ScriptWorld() { return GetScriptHostRootTable().GetSubElement("q_World"); }
} // namespace

bool CSaveSystem::CanSaveGame() const { return SaveSystemHost().GetLoadingState() == 0; }

bool CSaveSystem::SquirrelSaveGame(bool areaInitial, bool finalSave)
{
    CScriptObject world = ScriptWorld();
    if (world.IsNull() || !world.Exist("SaveWorld"))
        return false;
    return CScriptCallObject(world)
        .CallMethod("SaveWorld")
        .Argument(areaInitial)
        .Argument(m_requestLevel.c_str())
        .Argument(finalSave)
        .Argument(m_requestCheckpoint.c_str())
        .ReturnValue()
        .GetBool();
}

bool CSaveSystem::SquirrelSaveProfile()
{
    CScriptObject profile = ScriptWorld().GetSubElement("qm_User").GetSubElement("qm_Profile");
    if (profile.IsNull() || !profile.Exist("Save"))
        return false;
    return CScriptCallObject(profile).CallMethod("Save").ReturnValue().GetBool();
}

void CSaveSystem::SetThreadState(int state)
{
    m_threadStateMutex.Lock();
    m_savingThreadState = state;
    m_threadStateMutex.Unlock();
}

int CSaveSystem::GetThreadState()
{
    m_threadStateMutex.Lock();
    const int state = m_savingThreadState;
    m_threadStateMutex.Unlock();
    return state;
}

bool CSaveSystem::SaveRequest(ESaveDataType type, bool immediate, bool areaInitial, String level, bool finalSave,
                              String checkpoint, String saveName, Vec3 position)
{
    ISaveSystemHost& host = SaveSystemHost();
    if (host.IsBenchmark() || host.GetLoadingState() != 0)
        return false;
    GLogSystem.PrintF(nullptr, LOG_INFO, "SaveRequest: %s\n", TypeWord(type));
    m_requestType = type;
    m_requestImmediate = immediate;
    m_requestPosition = position;
    ++m_requestCount;

    if (immediate || finalSave)
    {
        // These run on the caller with the data sets a running save holds.
        if (m_isSaving)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "SaveRequest: refused while a save is being written\n");
            return false;
        }
    }
    if (immediate)
    {
        if (type != eSaveDataProfile)
            return false;
        if (m_activeProfileIsExternal && UseSteam())
            GUsers.SaveToExternalProfile(SIGNED_IN_USER);
        SquirrelSaveProfile();
        return DataFinalize();
    }

    if (UseSteam() && (type == eSaveDataProfile || type == eSaveDataProfileAndGame) && m_activeProfileIsExternal)
        GUsers.SaveToExternalProfile(SIGNED_IN_USER);
    m_saveCountPlus = -1;
    m_saveCount = -1;
    if (m_isSaving)
        return false;
    m_requestAreaInitial = areaInitial;
    m_requestFinalSave = finalSave;
    m_requestLevel = level;
    m_requestCheckpoint = checkpoint;
    m_requestSaveName = saveName;
    if (finalSave)
    {
        m_requestLevelShot = false;
        SquirrelSaveProfile();
        if (!DataFinalize())
        {
            AbandonData(m_data);
            return false;
        }
        const bool saved = SquirrelSaveGame(true, true) && DataFinalize();
        AbandonData(m_data);
        return saved;
    }

    m_threadStateMutex.Lock();
    m_savingIconStartTime = host.GetEngineTime();
    if (m_savingIconId != -1)
        host.StopSavingIcon(m_savingIconId);
    m_savingIconId = areaInitial ? -1 : host.StartSavingIcon();
    m_requestLevelShot = true;
    m_levelShotPosition = position;
    const String initialShot = areaInitial ? InitialShotPath(m_requestLevel) : StringEmpty;
    if (!initialShot.IsEmpty() && GFileSystem.IsFileExisting(initialShot))
        m_requestLevelShot = false;
    m_savingMutex.Lock();
    m_savingThreadState = -1;
    QZSys::ThreadHandle thread = QZSys::NullThreadHandle;
    QZSys::ThreadID threadId = 0;
    m_isSaving =
        QZSys::CreateThread(thread, &threadId, &SavingThread, reinterpret_cast<void*>(static_cast<intptr_t>(type)),
                            "Saving", EngineThreadAttr::Save);
    if (!m_isSaving)
    {
        m_savingMutex.Unlock();
        m_threadStateMutex.Unlock();
        return false;
    }
    m_savingThread = thread;
    m_savingThreadId = static_cast<uint32_t>(threadId);
    if ((type == eSaveDataGame || type == eSaveDataProfileAndGame) && m_requestLevelShot)
    {
        host.LevelShotStoreRenderState();
        host.LevelShotTake(LEVEL_SHOT_WIDTH, LEVEL_SHOT_HEIGHT, m_levelShotPosition);
    }
    host.SetFullPause();
    m_threadStateMutex.Unlock();
    return true;
}

int CSaveSystem::SavingThread(void* data)
{
    const ESaveDataType type = static_cast<ESaveDataType>(reinterpret_cast<intptr_t>(data));
    GSaveSystem.m_savingMutex.Lock();
    // A save that Cleanup cancelled before the gate opened writes nothing.
    if (GSaveSystem.GetThreadState() != 2)
        GSaveSystem.RunSave(type);
    GSaveSystem.SetThreadState(2);
    GSaveSystem.m_savingMutex.Unlock();
    return 0;
}

void CSaveSystem::RunSave(ESaveDataType type)
{
    switch (type)
    {
        case eSaveDataGame:
            if (!SquirrelSaveGame(m_requestAreaInitial, m_requestFinalSave))
                break;
            WaitForLevelShot();
            SetThreadState(1);
            DataFinalize();
            break;
        case eSaveDataProfile:
            SquirrelSaveProfile();
            SetThreadState(1);
            DataFinalize();
            break;
        case eSaveDataProfileAndGame:
        {
            SquirrelSaveProfile();
            SwapSaveBuffers();
            if (!SquirrelSaveGame(m_requestAreaInitial, m_requestFinalSave))
                break;
            if (m_requestLevelShot)
                WaitForLevelShot();
            SwapSaveBuffers();
            SetThreadState(1);
            const bool profileSaved = DataFinalize();
            SwapSaveBuffers();
            if (profileSaved)
                DataFinalize();
            break;
        }
        default:
            SetThreadState(1);
            DataFinalize();
            break;
    }
    // What a failed or skipped step left open would refuse the next save's
    // sets.
    AbandonData(m_data);
    AbandonData(m_dataSpare);
    if (m_requestLevelShot && SaveSystemHost().LevelShotIsReady())
        SaveSystemHost().LevelShotReleaseData();
}

void CSaveSystem::WaitForLevelShot()
{
    ISaveSystemHost& host = SaveSystemHost();
    for (int sleeps = 0; !host.LevelShotIsReady();)
    {
        host.Sleep(LEVEL_SHOT_WAIT_STEP_MS);
        if (++sleeps >= LEVEL_SHOT_WAIT_STEPS)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR,
                              "Cannot take screenshot, waited 2s and still !GRender.LevelShotIsReady()\n");
            return;
        }
    }
}

void CSaveSystem::ReleaseSavingThread()
{
    if (m_savingThread == QZSys::NullThreadHandle)
        return;
    QZSys::JoinThread(m_savingThread, 0);
    QZSys::ForceTerminate(m_savingThread);
    m_savingThread = QZSys::NullThreadHandle;
}

void CSaveSystem::Tick()
{
    ISaveSystemHost& host = SaveSystemHost();
    if (m_isSaving)
    {
        m_threadStateMutex.Lock();
        if (m_savingThreadState < 0)
        {
            // A request made earlier in this frame, before the pause took
            // effect, waits: the scripts still run on this thread.
            if (host.IsFullPauseInEffect() && ++m_savingThreadState == 0)
                m_savingMutex.Unlock();
        }
        else if (m_savingThreadState == 2)
        {
            m_threadStateMutex.Unlock();
            // The thread's last step after its state: the gate's release.
            ReleaseSavingThread();
            m_threadStateMutex.Lock();
            m_isSaving = false;
            m_savingThreadState = 0;
            if (host.GetPauseWord() != 0)
                host.ClearFullPause();
            GLogSystem.PrintF(nullptr, LOG_INFO, "saving total: %.2f ms\n",
                              (host.GetEngineTime() - m_savingIconStartTime) * 1000.0f);
        }
        else if (m_savingThreadState == 1)
        {
            if (host.GetPauseWord() != 0)
                host.ClearFullPause();
        }
        m_threadStateMutex.Unlock();
    }
    if (!m_isSaving && m_savingIconId != -1)
    {
        m_threadStateMutex.Lock();
        if (host.GetEngineTime() - m_savingIconStartTime > SAVING_ICON_TIME)
        {
            host.StopSavingIcon(m_savingIconId);
            m_savingIconId = -1;
        }
        m_threadStateMutex.Unlock();
    }
}

void CSaveSystem::Cleanup()
{
    if (m_isSaving)
    {
        // A thread still behind its gate is let through to end at once.
        m_threadStateMutex.Lock();
        const bool gateClosed = m_savingThreadState < 0;
        if (gateClosed)
            m_savingThreadState = 2;
        m_threadStateMutex.Unlock();
        if (gateClosed)
            m_savingMutex.Unlock();
        ReleaseSavingThread();
        m_isSaving = false;
        m_savingThreadState = 0;
    }
    FreeWorkBuffers();
}
