#pragma once
// The game's copy of the user's achievements and statistics on the user
// service, and its transfers: the current values are requested once the user
// is logged on, changed statistics are sent and stored in batches,
// achievements are set or cleared with a store at once, and a store the
// service does not confirm in time is started again. CSteamTransmissionStateGuard
// tracks one kind of transfer (state, time-out, attempts); the statistics
// manager has one for requests and one for stores, each leaderboard one for
// its find and one for its download.
//
// Time: a guard keeps the counter value at its start and measures a time-out
// as the difference of two counter values turned into seconds, so the
// precision does not fall with the machine's uptime.
//
// Failure: failed requests and stores are logged on channel "STEAM" at error
// priority with the service's result code and leave the guard in state 1; a
// failed request is asked again on the next call, a failed store only when a
// statistic changes again. Values the service cannot give are logged per name
// at warning priority.
//
// Threads: main thread only; the answers arrive inside SteamAPI_RunCallbacks.

#include "platform/userservice/UserServiceCallbacks.h"

#include "core/base/String.h"

#include <cstdint>
#include <map>

// The log channel of the user service's messages.
inline constexpr const char* SteamLogChannel = "STEAM";

// The game id of the running service (its application id masked with
// 0xFFFFFF); set by CSteam::Init. Answers of another game are ignored.
extern uint64_t GSteamGameID;

class CSteamTransmissionStateGuard
{
public:
    enum EState : int32_t
    {
        StateFailed = 1,
        StateIdle = 4, // not started; for a leaderboard find also: not found
        StateUnderWay = 8,
        StateDone = 16,
        StateNotLoggedOn = 32
    };

    CSteamTransmissionStateGuard() = default;
    CSteamTransmissionStateGuard(float timeout, int32_t maxAttempts);

    // Attempts + 1, state 8, the start is now.
    void StartTransmission();
    // 1 when the attempts exceed the maximum, else the stored state.
    int32_t GetState() const;
    // More than the time-out has passed since the start.
    bool HasTimedOut() const;
    // Under way, timed out and attempts left: the transfer is to be restarted.
    bool NeedsRestart() const;

    int32_t m_transmissionState = StateIdle;
    float m_timeout = 2.5f;
    uint64_t m_startCounter = 0; // counter value at the start
    int32_t m_maxAttempts = 3;
    int32_t m_attempts = 0;
};

// The counter the guards read: the engine's high-resolution counter unless a
// test puts another in its place (null puts the engine's back).
using TSteamCounter = uint64_t (*)();
void SetSteamCounter(TSteamCounter counter, uint64_t frequency);

struct SteamStatistic
{
    enum eSteamStatType : int32_t
    {
        TypeInt = 0,
        TypeFloat = 1,
        TypeAverageRate = 2
    };

    eSteamStatType m_statType = TypeInt;
    // The value differs from the one last received from the service (so a
    // value set and set back is not sent, and one set twice still is).
    bool m_valueChanged = false;
    int32_t m_intValue = 0;      // type 0
    float m_floatValue = 0.0f;   // types 1 and 2
    float m_rateCount = 0.0f;    // type 2: the count of this run
    float m_rateDuration = 0.0f; // type 2: the play time of the count, seconds
    int32_t m_receivedInt = 0;   // the values last received
    float m_receivedFloat = 0.0f;
};

class CSteamStatisticsMgr
{
public:
    CSteamStatisticsMgr();
    ~CSteamStatisticsMgr();
    CSteamStatisticsMgr(const CSteamStatisticsMgr&) = delete;
    CSteamStatisticsMgr& operator=(const CSteamStatisticsMgr&) = delete;

    // Registration: a registered name changes only when forced (then it is
    // reset). Either way a new registration causes a new request.
    void AddAchievement(const String& name, bool force);
    void AddStatistic(const String& name, SteamStatistic::eSteamStatType type, bool force);
    void AddStatistic(const String& name, float count, float duration, bool force);

    // Sets or clears the achievement on the service and stores at once;
    // false before the values arrived or for a name not registered.
    bool SetAchievement(const String& name, bool unlocked, bool force);
    // Unregistered names change nothing. The changed flag tells whether the
    // value differs from the one received (a NaN always does); the rate
    // inputs count as changed when they differ from the held ones.
    void SetStatistic(const String& name, float value);
    void SetStatistic(const String& name, int32_t value);
    void SetStatistic(const String& name, float count, float duration);
    void SetStatistic(const String& name, float value, float count, float duration);

    bool RequestStatistics();
    bool StoreStatistics();
    // Under way, timed out and attempts left: logs the restart and marks the
    // statistics changed, so that the next StoreStatistics stores again.
    void RestartTimedOutStore();
    bool Update();

    void OnUserStatsReceived(UserStatsReceived_t* result);
    void OnUserStatsStored(UserStatsStored_t* result);

    bool m_statsChanged = false;
    bool m_registryChanged = false;
    std::map<String, bool> m_achievements;
    std::map<String, SteamStatistic> m_stats;
    CSteamTransmissionStateGuard m_request;
    CSteamTransmissionStateGuard m_store;

private:
    bool ValuesReceived() const;
    void MarkChanged(SteamStatistic& statistic, bool changed);

    CCallback<CSteamStatisticsMgr, UserStatsReceived_t> m_receivedCallback;
    CCallback<CSteamStatisticsMgr, UserStatsStored_t> m_storedCallback;
};
