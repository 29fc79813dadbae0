/*
 * Keeps local copies of achievements and statistics in step with Steam through two guarded
 * transfers, a request and a store. Update drives both: RequestStatistics asks for the values,
 * OnUserStatsReceived fills the maps and sets the baseline, the SetStatistic overloads mark
 * differences from it, and StoreStatistics sends them. Stores and achievement changes are refused
 * until the request guard reads done, so a newly registered name holds them back from its request
 * until the fresh answer arrives.
 */
#include "platform/steam/SteamStatistics.h"

#include "core/log/Log.h"
#include "core/system/Timer.h"

#include <cmath>

uint64_t GSteamGameID = 0;

namespace
{

TSteamCounter GCounter = nullptr;
uint64_t GCounterFrequency = 0;

// GCounter selects both the counter and its frequency, so ticks are divided by the rate of the
// counter in use; GCounterFrequency is ignored while GCounter is null.
uint64_t CounterValue() { return GCounter ? GCounter() : QZSys::GetTSCValue(); }

uint64_t CounterFrequency() { return GCounter ? GCounterFrequency : QZSys::GetTSCFrequency(); }

// A NaN differs from everything, itself included.
bool Differs(float a, float b) { return !(a == b); }
} // namespace

// Belongs before the first StartTransmission: a guard started on one counter and checked on
// another subtracts unrelated values.
void SetSteamCounter(TSteamCounter counter, uint64_t frequency)
{
    GCounter = counter;
    GCounterFrequency = frequency;
}

// --- CSteamTransmissionStateGuard ---

CSteamTransmissionStateGuard::CSteamTransmissionStateGuard(float timeout, int32_t maxAttempts)
    : m_timeout(timeout)
    , m_maxAttempts(maxAttempts)
{
}

// With the default maximum of 3, the first start makes the count 1 and three restarts bring it to
// 4, where GetState reports failure although the stored state is still under way. Nothing in the
// guard lowers the count; its owner resets it, as the answer callbacks below do.
void CSteamTransmissionStateGuard::StartTransmission()
{
    ++m_attempts;
    m_transmissionState = StateUnderWay;
    m_startCounter = CounterValue();
}

int32_t CSteamTransmissionStateGuard::GetState() const
{
    return m_attempts > m_maxAttempts ? int32_t(StateFailed) : m_transmissionState;
}

// The unsigned difference stays right across one wrap of the counter. At 10,000,000 ticks a second
// and the default 2.5 seconds, 25,000,000 ticks are not yet a time-out but 26,000,000 are. With a
// frequency of 0 no time can be measured, so nothing times out.
bool CSteamTransmissionStateGuard::HasTimedOut() const
{
    const uint64_t frequency = CounterFrequency();
    const uint64_t elapsed = CounterValue() - m_startCounter;
    return frequency != 0 && double(elapsed) / double(frequency) > double(m_timeout);
}

// The state is tested as well because an idle guard has a start of 0 and could look long overdue.
// A count equal to the maximum still allows one more start.
bool CSteamTransmissionStateGuard::NeedsRestart() const
{
    return m_transmissionState == StateUnderWay && HasTimedOut() && m_attempts <= m_maxAttempts;
}

// --- CSteamStatisticsMgr ---

CSteamStatisticsMgr::CSteamStatisticsMgr()
    : m_receivedCallback(this, &CSteamStatisticsMgr::OnUserStatsReceived)
    , m_storedCallback(this, &CSteamStatisticsMgr::OnUserStatsStored)
{
}

CSteamStatisticsMgr::~CSteamStatisticsMgr()
{
    m_achievements.clear();
    m_stats.clear();
}

// Gates SetAchievement and StoreStatistics: before the first answer the received fields hold only
// defaults, so a changed flag says nothing about the user's real values.
bool CSteamStatisticsMgr::ValuesReceived() const
{
    return m_request.m_attempts <= m_request.m_maxAttempts && m_request.m_transmissionState == m_request.StateDone;
}

void CSteamStatisticsMgr::AddAchievement(const String& name, bool force)
{
    // Returning here leaves m_registryChanged alone, so registering a name again costs no new
    // request.
    if (!force && m_achievements.count(name) != 0)
        return;
    // Resets the local copy only; the request that follows reads the service's value back into it.
    m_achievements[name] = false;
    m_registryChanged = true;
}

void CSteamStatisticsMgr::AddStatistic(const String& name, SteamStatistic::eSteamStatType type, bool force)
{
    if (!force && m_stats.count(name) != 0)
        return;
    SteamStatistic statistic;
    statistic.m_statType = type;
    m_stats[name] = statistic;
    m_registryChanged = true;
}

void CSteamStatisticsMgr::AddStatistic(const String& name, float count, float duration, bool force)
{
    if (!force && m_stats.count(name) != 0)
        return;
    SteamStatistic statistic;
    statistic.m_statType = SteamStatistic::TypeAverageRate;
    statistic.m_rateCount = count;
    statistic.m_rateDuration = duration;
    m_stats[name] = statistic;
    m_registryChanged = true;
}

// True means that the name is registered and the values have arrived, not that the service stored
// the change.
bool CSteamStatisticsMgr::SetAchievement(const String& name, bool unlocked, bool force)
{
    const auto found = m_achievements.find(name);
    if (!ValuesReceived() || found == m_achievements.end())
        return false;
    if (found->second == unlocked && !force)
        return true;
    if (unlocked)
        SteamUserStats()->SetAchievement(name.c_str());
    else
        SteamUserStats()->ClearAchievement(name.c_str());
    // After a refused store the copy keeps its old value, so repeating the call gets past the
    // equality test above and sends again.
    if (SteamUserStats()->StoreStats())
        found->second = unlocked;
    return true;
}

// Leaves m_statsChanged set when this statistic is back at its baseline, since another one may
// still wait to be sent.
void CSteamStatisticsMgr::MarkChanged(SteamStatistic& statistic, bool changed)
{
    statistic.m_valueChanged = changed;
    if (changed)
        m_statsChanged = true;
}

void CSteamStatisticsMgr::SetStatistic(const String& name, float value)
{
    const auto found = m_stats.find(name);
    if (found == m_stats.end())
        return;
    const bool changed = Differs(value, found->second.m_receivedFloat);
    found->second.m_floatValue = value;
    MarkChanged(found->second, changed);
}

// The overload has to suit the registered type, which is not checked here: StoreStatistics picks
// the field by m_statType, so an integer set on a float statistic would not be sent.
void CSteamStatisticsMgr::SetStatistic(const String& name, int32_t value)
{
    const auto found = m_stats.find(name);
    if (found == m_stats.end())
        return;
    const bool changed = value != found->second.m_receivedInt;
    found->second.m_intValue = value;
    MarkChanged(found->second, changed);
}

void CSteamStatisticsMgr::SetStatistic(const String& name, float count, float duration)
{
    const auto found = m_stats.find(name);
    if (found == m_stats.end())
        return;
    SteamStatistic& statistic = found->second;
    // Compared before the assignments below; after them the held inputs would equal the new ones.
    const bool changed = Differs(count, statistic.m_rateCount) || Differs(duration, statistic.m_rateDuration);
    statistic.m_rateCount = count;
    statistic.m_rateDuration = duration;
    MarkChanged(statistic, changed);
}

void CSteamStatisticsMgr::SetStatistic(const String& name, float value, float count, float duration)
{
    const auto found = m_stats.find(name);
    if (found == m_stats.end())
        return;
    SteamStatistic& statistic = found->second;
    const bool changed = Differs(value, statistic.m_receivedFloat) || Differs(count, statistic.m_rateCount) ||
                         Differs(duration, statistic.m_rateDuration);
    statistic.m_floatValue = value;
    statistic.m_rateCount = count;
    statistic.m_rateDuration = duration;
    MarkChanged(statistic, changed);
}

// True means that a request is under way or done, not that the values are there.
bool CSteamStatisticsMgr::RequestStatistics()
{
    const int32_t state = m_request.m_transmissionState;
    // A new registration gets past this test even in the done state, because the earlier answer
    // did not fill the new name.
    if (!m_registryChanged && m_request.m_attempts <= m_request.m_maxAttempts &&
        (state == m_request.StateUnderWay || state == m_request.StateDone))
        return true;
    if (!SteamUser()->BLoggedOn())
    {
        m_request.m_attempts = 0;
        m_request.m_transmissionState = m_request.StateNotLoggedOn;
        return false;
    }
    if (!SteamUserStats()->RequestCurrentStats())
    {
        m_request.m_attempts = 0;
        m_request.m_transmissionState = m_request.StateFailed;
        return false;
    }
    m_request.StartTransmission();
    // Cleared only once the request was accepted; the failing returns above leave it set, so the
    // new names are still asked for.
    m_registryChanged = false;
    return true;
}

bool CSteamStatisticsMgr::StoreStatistics()
{
    if (!ValuesReceived())
        return false;
    if (!m_statsChanged)
        return true;
    ISteamUserStats* stats = SteamUserStats();
    for (const auto& [name, statistic] : m_stats)
    {
        // The flag is not cleared after sending, so a restarted store sends the same values again;
        // OnUserStatsReceived clears it.
        if (!statistic.m_valueChanged)
            continue;
        switch (statistic.m_statType)
        {
            case SteamStatistic::TypeAverageRate:
                stats->UpdateAvgRateStat(name.c_str(), statistic.m_rateCount, double(statistic.m_rateDuration));
                stats->SetStat(name.c_str(), statistic.m_floatValue);
                break;
            case SteamStatistic::TypeFloat: stats->SetStat(name.c_str(), statistic.m_floatValue); break;
            case SteamStatistic::TypeInt: stats->SetStat(name.c_str(), statistic.m_intValue); break;
        }
    }
    const bool stored = stats->StoreStats();
    // A refused store leaves the flag set and the next call tries again. An accepted one still
    // awaits its result in OnUserStatsStored.
    m_statsChanged = !stored;
    m_store.StartTransmission();
    return stored;
}

void CSteamStatisticsMgr::RestartTimedOutStore()
{
    if (!m_store.NeedsRestart())
        return;
    GLogSystem.PrintF(SteamLogChannel, LOG_INFO, "Failed store stats attempt! Restarting!");
    m_statsChanged = true;
}

// The order matters: a new request closes the gate before StoreStatistics tests it, and a
// timed-out store is marked in time to go out again in the same call.
bool CSteamStatisticsMgr::Update()
{
    RequestStatistics();
    RestartTimedOutStore();
    return StoreStatistics();
}

void CSteamStatisticsMgr::OnUserStatsReceived(UserStatsReceived_t* result)
{
    if (result->m_gameId != GSteamGameID)
        return;
    if (result->m_result != 1)
    {
        GLogSystem.PrintF(SteamLogChannel, LOG_ERROR, "RequestStats - failed, %d\n", result->m_result);
        m_request.m_attempts = 0;
        m_request.m_transmissionState = m_request.StateFailed;
        return;
    }
    ISteamUserStats* stats = SteamUserStats();
    for (auto& [name, unlocked] : m_achievements)
    {
        if (!stats->GetAchievement(name.c_str(), &unlocked))
            GLogSystem.PrintF(SteamLogChannel, LOG_WARNING, "Failed to get achievement: %s\n", name.c_str());
    }
    // Replaces values set locally since the last store and drops their changed flags. The
    // argument's type selects Steam's integer or float overload, and average rates are read as
    // floats.
    for (auto& [name, statistic] : m_stats)
    {
        const bool read = statistic.m_statType == SteamStatistic::TypeInt
                              ? stats->GetStat(name.c_str(), &statistic.m_intValue)
                              : stats->GetStat(name.c_str(), &statistic.m_floatValue);
        if (!read)
            GLogSystem.PrintF(SteamLogChannel, LOG_WARNING, "Failed to get stat: %s\n", name.c_str());
        // The new baseline for SetStatistic. When the read failed, it is whatever the fields hold.
        statistic.m_receivedInt = statistic.m_intValue;
        statistic.m_receivedFloat = statistic.m_floatValue;
        statistic.m_valueChanged = false;
        m_statsChanged = false;
    }
    m_request.m_attempts = 0;
    m_request.m_transmissionState = m_request.StateDone;
}

void CSteamStatisticsMgr::OnUserStatsStored(UserStatsStored_t* result)
{
    if (result->m_gameId != GSteamGameID)
        return;
    if (result->m_result != 1)
    {
        GLogSystem.PrintF(SteamLogChannel, LOG_ERROR, "StatsStored - failed, %d\n", result->m_result);
        m_store.m_transmissionState = m_store.StateFailed;
    }
    else
        m_store.m_transmissionState = m_store.StateDone;
    // Either result ends the count, so the next store starts with its full number of restarts.
    m_store.m_attempts = 0;
}
