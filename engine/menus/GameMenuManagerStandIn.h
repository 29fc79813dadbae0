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

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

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

    // --- What the scripts ask of the menus: messages, loading screens,
    // windows and videos. Nothing is shown yet: each call is recorded as
    // one line in m_scriptCalls (its name and arguments), and the answers
    // come from the fields below. ---
    void PushMessage(const UniString& text, int type, int time, const String& extra)
    {
        RecordCall("PushMessage(%s, %d, %d, %s)", String::FromLocString(text).c_str(), type, time, extra.c_str());
    }
    void AddHint(const UniString& text, int time)
    {
        RecordCall("AddHint(%s, %d)", String::FromLocString(text).c_str(), time);
    }
    void PushBriefing(const String& key, const UniString& text, const String& name, bool flag, int value)
    {
        RecordCall("PushBriefing(%s, %s, %s, %d, %d)", key.c_str(), String::FromLocString(text).c_str(), name.c_str(),
                   flag, value);
    }
    void ClearMessages(bool all) { RecordCall("ClearMessages(%d)", all); }
    int CreateFloatingMessage(const String& key, const UniString& text, int time)
    {
        RecordCall("CreateFloatingMessage(%s, %s, %d)", key.c_str(), String::FromLocString(text).c_str(), time);
        return ++m_lastFloatingMessage;
    }
    float FloatingMessageTime(int id)
    {
        RecordCall("FloatingMessageTime(%d)", id);
        return 0.0f;
    }
    void PauseFloatingMessage(int id, bool paused) { RecordCall("PauseFloatingMessage(%d, %d)", id, paused); }
    void DeleteFloatingMessage(int id) { RecordCall("DeleteFloatingMessage(%d)", id); }
    void ObjectiveAdded(const UniString& text, const String& name) { RecordObjective("ObjectiveAdded", text, name); }
    void ObjectiveChanged(const UniString& text, const String& name)
    {
        RecordObjective("ObjectiveChanged", text, name);
    }
    void ObjectiveRemoved(const UniString& text, const String& name)
    {
        RecordObjective("ObjectiveRemoved", text, name);
    }
    // The achievement (tier below 0) or its tiers 0 to min(tier, 3) unlocked
    // or locked with the user service; recorded as well.
    void AchievementUnlocked(const String& name, const String& second, int tier, bool flag)
    {
        RecordCall("AchievementUnlocked(%s, %s, %d, %d)", name.c_str(), second.c_str(), tier, flag);
        SetAchievement(name, tier, true);
    }
    void AchievementLocked(const String& name, int tier)
    {
        RecordCall("AchievementLocked(%s, %d)", name.c_str(), tier);
        SetAchievement(name, tier, false);
    }
    // The body font of the menus' window skin: the sample interface font.
    const String& GetSkinFont() const { return m_skinFont; }
    void LevelCompleted(int value) { RecordCall("LevelCompleted(%d)", value); }
    void LevelUp(int value) { RecordCall("LevelUp(%d)", value); }
    void SecretFound() { RecordCall("SecretFound()"); }
    // Keeps the rates for the level-completed menu, which it pushes.
    void BenchmarkCompleted(float average, float minimum, float maximum)
    {
        m_benchmarkResults[0] = average;
        m_benchmarkResults[1] = minimum;
        m_benchmarkResults[2] = maximum;
        RecordCall("BenchmarkCompleted(%.2f, %.2f, %.2f)", average, minimum, maximum);
    }
    void LoadingStart(bool flag) { RecordCall("LoadingStart(%d)", flag); }
    void LoadingTick(float first, float second) { RecordCall("LoadingTick(%.2f, %.2f)", first, second); }
    float LoadingStop(bool flag)
    {
        RecordCall("LoadingStop(%d)", flag);
        return 0.0f;
    }
    void SetLoadingLevelName(const String& name) { RecordCall("SetLoadingLevelName(%s)", name.c_str()); }
    void RequestLoadWorld(bool flag) { RecordCall("RequestLoadWorld(%d)", flag); }
    void RequestLoadMap() { RecordCall("RequestLoadMap()"); }
    bool Start(const String& menuId, int value)
    {
        RecordCall("Start(%s, %d)", menuId.c_str(), value);
        return m_initialized;
    }
    void Reset(bool flag, bool second) { RecordCall("Reset(%d, %d)", flag, second); }
    bool ShowAnimReady() { return true; }
    bool HideAnimReady() { return true; }
    void SetCurrentMenuWindowFadeTimes(float in, float out)
    {
        RecordCall("SetCurrentMenuWindowFadeTimes(%.2f, %.2f)", in, out);
    }
    void SetCurrentMenuWindowVuriviruReverseOnDestroy(bool flag)
    {
        RecordCall("SetCurrentMenuWindowVuriviruReverseOnDestroy(%d)", flag);
    }
    void SetCurrentMenuWindowVuriviruSuffix(const String& suffix)
    {
        RecordCall("SetCurrentMenuWindowVuriviruSuffix(%s)", suffix.c_str());
    }
    void SetCurrentMenuWindowPosition(float x, float y)
    {
        RecordCall("SetCurrentMenuWindowPosition(%.2f, %.2f)", x, y);
    }
    void SetDrawMenuLevel(int level) { m_drawLevel = level; }
    bool AnyKeyDown() { return false; }
    bool PlayVideo(const String& name, float start, bool a, bool b, bool c, bool d, int value, bool e, int scaling,
                   float volume)
    {
        RecordCall("PlayVideo(%s, %.2f, %d, %d, %d, %d, %d, %d, %d, %.2f)", name.c_str(), start, a, b, c, d, value, e,
                   scaling, volume);
        return false;
    }
    void StopVideo() { RecordCall("StopVideo()"); }

    bool m_initialized = false;
    String m_loadingVideo;
    bool m_levelStartsWithChapter = false;
    String m_videoToPlay; // queued to play; empty for none
    float m_benchmarkResults[3] = {};
    int m_lastFloatingMessage = 0;
    std::vector<std::string> m_scriptCalls;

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
    void RecordCall(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char line[512];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(line, sizeof(line), format, arguments);
        va_end(arguments);
        m_scriptCalls.emplace_back(line);
    }
    void RecordObjective(const char* name, const UniString& text, const String& objective)
    {
        RecordCall("%s(%s, %s)", name, String::FromLocString(text).c_str(), objective.c_str());
    }
    void SetAchievement(const String& name, int tier, bool unlocked);

    TDynArray<String> m_menus;
    String m_skinFont{"vx_20"};
};

// The level-completed menu's delayed initial save, which the menu requests
// later; the menus' main menu's queued message. The menu manager keeps them.
class CGameMenuLevelCompleted
{
public:
    static inline String m_delayedSaveLevelName;
    static inline String m_delayedSaveCheckpoint;
    static inline bool m_delayedSaveIsUberfinalSafe = false;
    static inline bool m_delayedSave = false;
};

class CGameMenuMain
{
public:
    static inline int m_queuedMainMenuMessage = 0;
};

// A name from outside the game made usable as a profile name: the
// characters whose lower-case form the localised "UI_profile_allowed_chars"
// lists (compared in lower case), their case kept, at most MaxProfileNameLength of them. Only the
// profile mode (false) is built.
constexpr size_t MaxProfileNameLength = 16;
UniString MakeAcceptableProfileName(const UniString& name, bool displayMode);

extern CGameMenuManager GGameMenuManager;
