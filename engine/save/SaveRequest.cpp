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
#include "core/log/Assert.h"
#include "core/log/Log.h"
#include "core/system/SystemThread.h"
#include "core/system/ThreadAttr.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "engine/save/SaveSystem.h"
#include "engine/save/SaveSystemHost.h"
#include "platform/steam/UsersSteam.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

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

// The profile values the exchange moves, by id (IUsers::GetProfileValueName)
// and the script profile's member.
struct SExchangedValue
{
    int id;
    const char* member;
    bool isFloat;
};
const SExchangedValue SERVICE_READ_VALUES[] = {
    {0, "qm_ProfileTime", true},          {1, "qm_ProfileDeaths", false},          {2, "qm_ProfileSecretsCnt", false},
    {5, "qm_ProfileKills", false},        {6, "qm_ProfileViolenceActions", false}, {7, "qm_ProfileDestructions", false},
    {8, "qm_ProfileDamageApplied", true}, {9, "qm_ProfileDamageReceived", true},
};
const int PROFILE_VALUE_SURVIVAL = 11;
const int PROFILE_VALUE_LEVEL_POINTS = 14;
const int PROFILE_VALUE_ACHIEVEMENTS = 3;
const int PROFILE_VALUE_ACHIEVEMENT_POINTS = 4;
const int PROFILE_VALUE_TOTAL_POINTS = 10;
const int SURVIVAL_ARENAS = 3;
// The levels whose points the platform keeps.
const int LEVEL_POINTS_SLOTS = 17;
const char* const TIER_MARK = "_tier";
} // namespace

CScriptObject CSaveSystem::ScriptWorld() { return GetScriptHostRootTable().GetSubElement("q_World"); }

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
    // The thread moves its state one step on, or straight to done from any
    // step (a failed step, a cancelled save): never back.
    IRONVALE_ASSERT(state == 2 || state == m_savingThreadState + 1);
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
    if (m_requestLevelShot && (SaveSystemHost().LevelShotIsReady() || m_levelShotAbandoned))
        SaveSystemHost().LevelShotReleaseData();
}

void CSaveSystem::WaitForLevelShot()
{
    ISaveSystemHost& host = SaveSystemHost();
    m_levelShotAbandoned = false;
    // While the renderer holds the shot back for a level still being
    // created, the wait limit does not run down.
    for (int sleeps = 0, held = 0; !host.LevelShotIsReady();)
    {
        host.Sleep(LEVEL_SHOT_WAIT_STEP_MS);
        if (held < LEVEL_SHOT_CREATION_WAIT_STEPS && host.LevelShotAwaitsCreations())
        {
            ++held;
            continue;
        }
        if (++sleeps >= LEVEL_SHOT_WAIT_STEPS)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR,
                              "Cannot take screenshot, waited 2s and still !GRender.LevelShotIsReady()\n");
            m_levelShotAbandoned = true;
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

void CSaveSystem::ExchangeExternalProfile()
{
    // The scripts of a save being written are running on its thread.
    if (m_externalProfileLoadHandled || m_isSaving)
        return;
    IUsers& users = UsersService();
    const int status = users.GetLoadExternalProfileStatus(0);
    if (!UseSteam() || !m_activeProfileIsExternal || status < 2)
        return;
    m_externalProfileLoadHandled = true;
    if (status != 2)
        return;
    if (users.GetOverridingMethod() != 0)
        TakeServiceProfile(users);
    else
        OfferLocalProfile(users);
    users.UpdateViolenceBonuses();
}

void CSaveSystem::RebuildAchievements(IUsers& users, bool clearFirst)
{
    CScriptCallObject user(ScriptWorld().GetSubElement("qm_User"));
    if (clearFirst)
        user.CallMethod("ClearAchievements").Argument(true).ReturnValue();
    for (int id = 0; id < IUsers::ACHIEVEMENT_SLOTS; ++id)
    {
        const char* name = users.GetAchievementName(id);
        if (!name[0] || !users.IsAchievementUnlocked(name, SIGNED_IN_USER))
            continue;
        const char* tier = std::strstr(name, TIER_MARK);
        if (!tier)
        {
            user.CallMethod("AddAchievement").Argument(name).Argument(0).ReturnValue();
            continue;
        }
        const std::string base(name, static_cast<size_t>(tier - name));
        const int stars = static_cast<int>(std::strtol(tier + std::strlen(TIER_MARK), nullptr, 10));
        user.CallMethod("AddAchievement").Argument(base.c_str()).Argument(stars).ReturnValue();
    }
}

void CSaveSystem::TakeServiceProfile(IUsers& users)
{
    CScriptCallObject profile(ScriptWorld().GetSubElement("qm_User").GetSubElement("qm_Profile"));
    // A statistic the platform lacks leaves the profile's value as it is.
    for (const SExchangedValue& value : SERVICE_READ_VALUES)
    {
        const char* name = IUsers::GetProfileValueName(value.id);
        float number = 0.0f;
        int32_t count = 0;
        if (value.isFloat && users.GetProfileValue(name, &number, SIGNED_IN_USER))
            profile.Set(value.member, number);
        else if (!value.isFloat && users.GetProfileValue(name, &count, SIGNED_IN_USER))
            profile.Set(value.member, static_cast<int>(count));
    }
    for (int arena = 0; arena < SURVIVAL_ARENAS; ++arena)
    {
        int32_t points = 0;
        if (users.GetProfileValue(IUsers::GetProfileValueName(PROFILE_VALUE_SURVIVAL + arena), &points, SIGNED_IN_USER))
            profile.CallMethod("SetSurvivalPoints").Argument(arena).Argument(static_cast<int>(points)).ReturnValue();
    }
    profile.CallMethod("ClearLevelPoints").ReturnValue();
    const int levels = GetScriptHostRootTable().GetSubElement("q_levels").GetSize();
    for (int level = 0; level < levels; ++level)
    {
        int32_t points = 0;
        const String name = String::PrintfToString("LevelPoints%d", level);
        if (users.GetProfileValue(name.c_str(), &points, SIGNED_IN_USER))
            profile.CallMethod("SetLevelPoints").Argument(level).Argument(static_cast<int>(points)).ReturnValue();
    }
    RebuildAchievements(users, true);
    CScriptCallObject(ScriptWorld().GetSubElement("qm_User")).CallMethod("CheckAchievements").ReturnValue();
}

void CSaveSystem::OfferLocalProfile(IUsers& users)
{
    CScriptCallObject profile(ScriptWorld().GetSubElement("qm_User").GetSubElement("qm_Profile"));
    // An offer the platform refuses leaves its own value, which the profile
    // then takes.
    const auto offerMember = [&](const SExchangedValue& value)
    {
        const char* name = IUsers::GetProfileValueName(value.id);
        if (value.isFloat)
        {
            float number = profile.GetFloat(value.member);
            if (!users.SetProfileValue(name, &number, SIGNED_IN_USER))
                profile.Set(value.member, number);
            return;
        }
        int32_t count = profile.GetInt(value.member);
        if (!users.SetProfileValue(name, &count, SIGNED_IN_USER))
            profile.Set(value.member, static_cast<int>(count));
    };
    const auto methodValue = [&](const char* method)
    { return static_cast<int32_t>(profile.CallMethod(method).ReturnValue().GetInt()); };
    const auto setValue = [&](int id, int32_t value)
    { users.SetProfileValue(IUsers::GetProfileValueName(id), &value, SIGNED_IN_USER); };

    for (int at = 0; at < 3; ++at)
        offerMember(SERVICE_READ_VALUES[at]);
    RebuildAchievements(users, false);
    CScriptCallObject(ScriptWorld().GetSubElement("qm_User")).CallMethod("CheckAchievements").ReturnValue();
    setValue(PROFILE_VALUE_ACHIEVEMENTS, methodValue("AchievementsUnlocked"));
    setValue(PROFILE_VALUE_ACHIEVEMENT_POINTS, methodValue("AchievementsPoints"));
    for (size_t at = 3; at < std::size(SERVICE_READ_VALUES); ++at)
        offerMember(SERVICE_READ_VALUES[at]);
    int32_t survival[SURVIVAL_ARENAS] = {};
    for (int arena = 0; arena < SURVIVAL_ARENAS; ++arena)
    {
        survival[arena] = profile.CallMethod("GetSurvivalPoints").Argument(arena).ReturnValue().GetInt();
        int32_t points = survival[arena];
        if (!users.SetProfileValue(IUsers::GetProfileValueName(PROFILE_VALUE_SURVIVAL + arena), &points,
                                   SIGNED_IN_USER))
            profile.CallMethod("SetSurvivalPoints").Argument(arena).Argument(static_cast<int>(points)).ReturnValue();
    }
    const int levels = GetScriptHostRootTable().GetSubElement("q_levels").GetSize();
    for (int level = 0; level < levels && level < LEVEL_POINTS_SLOTS; ++level)
    {
        int32_t points = profile.CallMethod("LevelPoints").Argument(level).ReturnValue().GetInt();
        if (!users.SetProfileValue(IUsers::GetProfileValueName(PROFILE_VALUE_LEVEL_POINTS + level), &points,
                                   SIGNED_IN_USER))
            profile.CallMethod("SetLevelPoints").Argument(level).Argument(static_cast<int>(points)).ReturnValue();
    }
    const int32_t total = methodValue("TotalPoints");
    setValue(PROFILE_VALUE_TOTAL_POINTS, total);
    users.UploadScore(IUsers::GetBoardName(0), total, SIGNED_IN_USER);
    users.UploadScore(IUsers::GetBoardName(1), methodValue("AchievementsPoints"), SIGNED_IN_USER);
    for (int arena = 0; arena < SURVIVAL_ARENAS; ++arena)
        users.UploadScore(IUsers::GetBoardName(2 + arena), survival[arena], SIGNED_IN_USER);
}

void CSaveSystem::Tick()
{
    ExchangeExternalProfile();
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
