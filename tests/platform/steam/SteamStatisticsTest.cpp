// Statistics and achievements over the scripted layer: changed flags,
// achievements before and after the values arrive, registration, failed and
// unconfirmed transfers, foreign answers, values the service cannot give,
// average rates, and the guards' time-outs far from the counter's start.

#include "tests/platform/steam/SteamServiceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Drives the statistics manager inside the global GSteam frame by frame against a scripted
// service, then reads its fields, the recorded service calls and the log. Names are registered
// before the start, because the first frame sends the request and a later frame brings the values.
// Both transfers, m_request and m_store, carry a guard whose state the tests read as a number: 8
// while an answer is awaited, 16 once values have arrived, 1 after a failure and 32 when the user
// is logged off. Time moves only through GFakeTicks, so a time-out happens exactly where a test
// advances it.
class SteamStatistics : public CSteamServiceTest
{
protected:
    CSteamStatisticsMgr& Stats() { return GSteam.GetStatistics(); }
    // Starts, requests and receives the values.
    void StartAndReceive()
    {
        Start(); // the first frame requests
        GSteam.Update();
        ASSERT_EQ(Stats().m_request.GetState(), 16);
        // Drops the start-up calls, so that the counts in a test begin with its own actions.
        UserServiceControl::ClearCalls();
    }
};

TEST_F(SteamStatistics, ChangedFlagFollowsTheLastSet)
{
    Stats().AddStatistic(String("kills"), SteamStatistic::TypeInt, false);
    Stats().AddStatistic(String("dist"), SteamStatistic::TypeFloat, false);
    StartAndReceive();
    struct SCase
    {
        const char* m_name;
        std::function<void(float)> m_set;
    };
    // The cast to int32_t selects the integer overload. The values used are whole numbers, so both
    // types leave the same text in the call record.
    const SCase cases[] = {
        {"kills", [this](float value) { Stats().SetStatistic(String("kills"), int32_t(value)); }},
        {"dist", [this](float value) { Stats().SetStatistic(String("dist"), value); }},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_name);
        const SteamStatistic& statistic = Stats().m_stats[String(test.m_name)];
        // The service holds 0.
        test.m_set(9.0f);
        EXPECT_TRUE(statistic.m_valueChanged);
        // The flag comes from comparing with the value the service holds, not with the previous
        // set: 9 differs from 0 and raises it, 0 equals 0 and lowers it again.
        test.m_set(0.0f); // back to the held value within the frame
        EXPECT_FALSE(statistic.m_valueChanged);
        UserServiceControl::ClearCalls();
        GSteam.Update();
        EXPECT_EQ(UserServiceControl::CountCalls(std::string("SetStat ") + test.m_name), 0);
        // The same new value set twice is still sent.
        test.m_set(7.0f);
        // A comparison with the previous set would find 7 equal to 7 here and lose the change
        // before it was sent.
        test.m_set(7.0f);
        EXPECT_TRUE(statistic.m_valueChanged);
        GSteam.Update();
        EXPECT_EQ(UserServiceControl::CountCalls(std::string("SetStat ") + test.m_name + " 7"), 1);
    }
    // A NaN always counts as a change.
    Stats().SetStatistic(String("dist"), std::nanf(""));
    // NaN is unequal to every number and to itself, so no comparison with a held value can find it
    // unchanged.
    EXPECT_TRUE(Stats().m_stats[String("dist")].m_valueChanged);
    // Unregistered names change nothing.
    Stats().SetStatistic(String("nothing"), 3.0f);
    // Looks with count, because operator[] would insert the very name whose absence is checked.
    EXPECT_EQ(Stats().m_stats.count(String("nothing")), 0u);
}

TEST_F(SteamStatistics, SetAchievementWaitsForTheValuesAndSendsOnlyChanges)
{
    WriteServiceFile("achievements.txt", "1\n1 ACH_WON\n");
    Stats().AddAchievement(String("ACH_WON"), false);
    Stats().AddAchievement(String("ACH_NEW"), false);
    // Calls Init directly, since Start would also run a frame and this test needs the time before
    // the values arrive.
    ASSERT_TRUE(GSteam.Init());
    // Until the values are in, a set is refused with false and nothing reaches the service.
    EXPECT_FALSE(Stats().SetAchievement(String("ACH_NEW"), true, false));
    EXPECT_TRUE(UserServiceControl::Calls().empty());
    GSteam.Update(); // connects, requests
    GSteam.Update(); // receives
    UserServiceControl::ClearCalls();

    EXPECT_TRUE(Stats().m_achievements[String("ACH_WON")]);
    // Setting a flag that is already set reports success without a call. The third argument, true
    // in the next set, sends it regardless.
    EXPECT_TRUE(Stats().SetAchievement(String("ACH_WON"), true, false));
    EXPECT_TRUE(UserServiceControl::Calls().empty());
    EXPECT_TRUE(Stats().SetAchievement(String("ACH_WON"), true, true));
    EXPECT_EQ(UserServiceControl::Calls(), (std::vector<std::string>{"SetAchievement ACH_WON", "StoreStats"}));
    UserServiceControl::ClearCalls();
    EXPECT_TRUE(Stats().SetAchievement(String("ACH_NEW"), true, false));
    EXPECT_TRUE(Stats().m_achievements[String("ACH_NEW")]);
    EXPECT_FALSE(Stats().SetAchievement(String("ACH_UNKNOWN"), true, false));
    // A store the service refuses leaves the held flag.
    UserServiceControl::FailCalls("StoreStats", 1);
    // The result is true even though the store is refused, so the outcome shows only in the held
    // flag.
    EXPECT_TRUE(Stats().SetAchievement(String("ACH_NEW"), false, false));
    EXPECT_TRUE(Stats().m_achievements[String("ACH_NEW")]);
}

TEST_F(SteamStatistics, RegistrationChangesOnlyWhenForced)
{
    Stats().AddAchievement(String("ACH_A"), false);
    StartAndReceive();
    // Written by hand, so that a second registration that overwrote the flag with false would be
    // noticed.
    Stats().m_achievements[String("ACH_A")] = true;
    Stats().AddAchievement(String("ACH_A"), false);
    EXPECT_TRUE(Stats().m_achievements[String("ACH_A")]);
    EXPECT_FALSE(Stats().m_registryChanged);
    GSteam.Update();
    EXPECT_EQ(UserServiceControl::CountCalls("RequestCurrentStats"), 0);

    Stats().AddAchievement(String("ACH_A"), true);
    EXPECT_FALSE(Stats().m_achievements[String("ACH_A")]);
    EXPECT_TRUE(Stats().m_registryChanged);
    GSteam.Update();
    EXPECT_EQ(UserServiceControl::CountCalls("RequestCurrentStats"), 1);
    // The new request counts its attempts from the beginning; a count carried over from the first
    // request would give 2.
    EXPECT_EQ(Stats().m_request.m_attempts, 1);
}

TEST_F(SteamStatistics, FailedRequestIsLoggedAndAskedAgain)
{
    UserServiceControl::SetResultCode(UserStatsReceived_t::CallbackId, 2);
    Start(); // requested
    // Pumps the callbacks alone instead of a whole update, so that state 1 is read before a later
    // frame can ask again.
    SteamAPI_RunCallbacks();
    EXPECT_EQ(Logged(LOG_ERROR, "RequestStats - failed, 2\n"), 1);
    EXPECT_EQ(Stats().m_request.GetState(), 1);
    // The same request refused by the service: state 1, asked on the next call.
    UserServiceControl::FailCalls("RequestCurrentStats", 1);
    EXPECT_FALSE(Stats().RequestStatistics());
    EXPECT_EQ(Stats().m_request.GetState(), 1);
    EXPECT_TRUE(Stats().RequestStatistics());
    EXPECT_EQ(Stats().m_request.GetState(), 8);
    // Logged off: state 32.
    UserServiceControl::SetLoggedOn(false);
    // Marks the registry as a forced registration does, which gives the call a reason to ask
    // again.
    Stats().m_registryChanged = true;
    EXPECT_FALSE(Stats().RequestStatistics());
    EXPECT_EQ(Stats().m_request.GetState(), 32);
}

TEST_F(SteamStatistics, UnconfirmedStoreRestartsThreeTimesThenFails)
{
    Stats().AddStatistic(String("kills"), SteamStatistic::TypeInt, false);
    StartAndReceive();
    UserServiceControl::DropAnswers(UserStatsStored_t::CallbackId, -1);
    Stats().SetStatistic(String("kills"), int32_t(3));
    GSteam.Update(); // attempt 1
    EXPECT_EQ(Stats().m_store.m_attempts, 1);
    // The time-out is 2.5 seconds: 2.4 stays below it, and each later step of 2.6 seconds passes
    // it, counted from the latest attempt.
    Advance(2.4);
    GSteam.Update();
    EXPECT_EQ(Stats().m_store.m_attempts, 1) << "restarted before its time-out";
    for (int attempt = 2; attempt <= 4; ++attempt)
    {
        Advance(2.6);
        GSteam.Update();
        EXPECT_EQ(Stats().m_store.m_attempts, attempt);
    }
    // State 1 comes with the fourth attempt already, so the ten seconds that follow restart
    // nothing. One first send and three restarts make four stores but three log lines.
    EXPECT_EQ(Stats().m_store.GetState(), 1);
    Advance(10.0);
    GSteam.Update();
    EXPECT_EQ(Logged(LOG_INFO, "Failed store stats attempt! Restarting!"), 3);
    EXPECT_EQ(UserServiceControl::CountCalls("StoreStats"), 4);
    EXPECT_EQ(UserServiceControl::CountCalls("SetStat kills 3"), 4);
    EXPECT_EQ(Stats().m_store.GetState(), 1);
}

TEST_F(SteamStatistics, FailedStoreWaitsForTheNextChange)
{
    Stats().AddStatistic(String("kills"), SteamStatistic::TypeInt, false);
    StartAndReceive();
    UserServiceControl::SetResultCode(UserStatsStored_t::CallbackId, 5);
    Stats().SetStatistic(String("kills"), int32_t(3));
    GSteam.Update(); // stores
    GSteam.Update(); // the failure arrives
    EXPECT_EQ(Logged(LOG_ERROR, "StatsStored - failed, 5\n"), 1);
    EXPECT_EQ(Stats().m_store.GetState(), 1);
    GSteam.Update();
    // A failure alone does not bring a resend: the changed flag is still up, yet the store waits
    // for another set.
    EXPECT_EQ(UserServiceControl::CountCalls("StoreStats"), 1);
    Stats().SetStatistic(String("kills"), int32_t(4));
    GSteam.Update();
    // The changed flags stay until values arrive: both are sent.
    EXPECT_EQ(UserServiceControl::CountCalls("StoreStats"), 2);
    EXPECT_EQ(UserServiceControl::CountCalls("SetStat kills 4"), 1);
}

TEST_F(SteamStatistics, AnswersOfAnotherGameChangeNothing)
{
    WriteServiceFile("stats.txt", "1\ni 12 kills\n");
    Stats().AddStatistic(String("kills"), SteamStatistic::TypeInt, false);
    UserServiceControl::SetAnswerGameId(999);
    Start();
    GSteam.Update();
    // The request stays at 8 as if no answer had come, the 12 from the file is not taken over, and
    // not even a debug line is written.
    EXPECT_EQ(Stats().m_request.GetState(), 8);
    EXPECT_EQ(Stats().m_stats[String("kills")].m_intValue, 0);
    EXPECT_TRUE(m_log->m_logged.empty());
}

TEST_F(SteamStatistics, ValuesTheServiceCannotGiveAreLoggedByName)
{
    WriteServiceFile("stats.txt", "2\ni 12 kills\nf 2.5 dist\n");
    Stats().AddStatistic(String("kills"), SteamStatistic::TypeInt, false);
    Stats().AddStatistic(String("dist"), SteamStatistic::TypeFloat, false);
    Stats().AddAchievement(String("ACH_A"), false);
    UserServiceControl::SetUnreadable("kills");
    UserServiceControl::SetUnreadable("ACH_A");
    Start();
    GSteam.Update();
    EXPECT_EQ(Logged(LOG_WARNING, "Failed to get stat: kills\n"), 1);
    EXPECT_EQ(Logged(LOG_WARNING, "Failed to get achievement: ACH_A\n"), 1);
    EXPECT_EQ(Stats().m_stats[String("dist")].m_floatValue, 2.5f);
    // A value that cannot be read does not fail the transfer: the other statistic still gets its
    // 2.5 and the request counts as complete.
    EXPECT_EQ(Stats().m_request.GetState(), 16);
}

TEST_F(SteamStatistics, AverageRateSendsCountDurationAndValue)
{
    Stats().AddStatistic(String("rate"), 0.0f, 0.0f, false);
    StartAndReceive();
    // The arguments are value, count and duration, here 3 / 2 = 1.5. The count and duration go out
    // first, then the value, then the store.
    Stats().SetStatistic(String("rate"), 1.5f, 3.0f, 2.0f);
    GSteam.Update();
    EXPECT_EQ(UserServiceControl::Calls(),
              (std::vector<std::string>{"UpdateAvgRateStat rate 3 2", "SetStat rate 1.5", "StoreStats"}));
}

TEST_F(SteamStatistics, TimeOutFallsAfterItsTimeFarFromTheCounterStart)
{
    // 2^40 ticks at 100,000 a second: about 2^23.4 seconds since the start.
    SetSteamCounter([] { return GFakeTicks; }, 100000);
    GFakeTicks = (uint64_t(1) << 40) + 12345;
    CSteamTransmissionStateGuard guard;
    guard.StartTransmission();
    const uint64_t start = GFakeTicks;
    // At 100,000 ticks a second, 250,000 ticks are the 2.5 seconds of the time-out and 100 ticks
    // are one millisecond.
    GFakeTicks = start + 250000 - 100; // 1 ms before
    EXPECT_FALSE(guard.HasTimedOut());
    EXPECT_FALSE(guard.NeedsRestart());
    GFakeTicks = start + 250000 + 100; // 1 ms after
    EXPECT_TRUE(guard.HasTimedOut());
    EXPECT_TRUE(guard.NeedsRestart());
}
} // namespace
