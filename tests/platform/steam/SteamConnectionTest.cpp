// The connection: start and stop, the per-frame step while signed in and
// logged off, the events and the warning hook, the game id, avatar textures.

#include "tests/platform/steam/SteamServiceFixture.h"

#include <gtest/gtest.h>

namespace
{
using SteamConnection = CSteamServiceTest;

TEST_F(SteamConnection, NotStartedItDoesNothing)
{
    // Both ways of not running must behave alike: Init not called yet, and Init called but failed.
    for (const bool failedStart : {false, true})
    {
        SCOPED_TRACE(failedStart ? "start failed" : "never started");
        UserServiceControl::Reset();
        UserServiceControl::FailStart(failedStart);
        if (failedStart)
        {
            EXPECT_FALSE(GSteam.Init());
        }
        // Gives the manager a statistic, so that an Update or Shutdown that ignored the missing
        // start would have something to request or store and would show up in the calls.
        GSteam.GetStatistics().AddStatistic(String("kills"), SteamStatistic::TypeInt, false);
        GSteam.Update();
        GSteam.Shutdown(true);
        EXPECT_EQ(UserServiceControl::PumpCount(), 0);
        EXPECT_TRUE(UserServiceControl::Calls().empty());
        EXPECT_FALSE(GSteam.IsApiRunning());
        EXPECT_EQ(GSteam.LoadImage(5), nullptr);
        // The lookup still returns a board rather than null, so callers can use the result, but
        // its find is already in state 4, the state that a board the service can't find also ends
        // in.
        EXPECT_EQ(GSteam.GetLeaderboards().GetLeaderboard(String("Arena"))->m_find.GetState(), 4);
    }
}

TEST_F(SteamConnection, LoggedOffItPumpsButLeavesStatisticsAndBoardsAlone)
{
    // With its answer dropped, the find stays pending in state 8 and becomes due for a restart,
    // which is the work that logging off has to hold back.
    UserServiceControl::DropAnswers(LeaderboardFindResult_t::CallbackId, -1);
    Start();
    CSteamLeaderboard* board = GSteam.GetLeaderboards().GetLeaderboard(String("Arena"));
    ASSERT_EQ(board->m_find.GetState(), 8);
    // The user logs off: the service says so, then reports the disconnection.
    UserServiceControl::SetLoggedOn(false);
    UserServiceControl::RaiseEvent(SteamServersDisconnected_t::CallbackId, 3);
    GSteam.GetStatistics().AddStatistic(String("kills"), SteamStatistic::TypeInt, false);
    // Cleared after the log-off, so whatever is recorded from here on was sent while logged off.
    // The pump count is compared with a snapshot instead.
    UserServiceControl::ClearCalls();
    const int pumps = UserServiceControl::PumpCount();
    Advance(3.0); // the find has timed out
    GSteam.Update();
    GSteam.Update();
    EXPECT_FALSE(GSteam.IsSignedIn());
    // One pump for each Update even when logged off: without it the event that reports a new
    // connection could not arrive.
    EXPECT_EQ(UserServiceControl::PumpCount(), pumps + 2);
    EXPECT_TRUE(UserServiceControl::Calls().empty());
    EXPECT_EQ(board->m_find.m_attempts, 1);
    EXPECT_EQ(m_log->Count("Restarting"), 0);
}

TEST_F(SteamConnection, EventsSetTheFlagsAndLogTheirCodes)
{
    Start();
    EXPECT_TRUE(GSteam.IsSignedIn());
    struct SCase
    {
        int m_event;
        int m_code;
        bool m_signedIn;
        bool m_overlay;
        std::string m_logged; // at error priority, empty: nothing
    };
    // The rows run in order on one connection and the flags carry over. The connect failure in the
    // third row logs its code but leaves m_signedIn true, as the second row set it.
    const SCase cases[] = {
        {SteamServersDisconnected_t::CallbackId, 7, false, false, "Disconnected. Error code: 7\n"},
        {SteamServersConnected_t::CallbackId, 0, true, false, ""},
        {SteamServerConnectFailure_t::CallbackId, 9, true, false, "SteamServerConnectFailure_t: 9\n"},
        {GameOverlayActivated_t::CallbackId, 1, true, true, ""},
        {GameOverlayActivated_t::CallbackId, 0, true, false, ""},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_event);
        // Rows that expect no message check for an empty log, so messages from the row before must
        // be gone.
        m_log->m_logged.clear();
        UserServiceControl::RaiseEvent(test.m_event, test.m_code);
        GSteam.Update();
        EXPECT_EQ(GSteam.IsSignedIn(), test.m_signedIn);
        EXPECT_EQ(GSteam.IsOverlayActive(), test.m_overlay);
        if (!test.m_logged.empty())
            EXPECT_EQ(Logged(LOG_ERROR, test.m_logged), 1);
        else
            EXPECT_EQ(m_log->m_logged.size(), 0u);
    }
}

TEST_F(SteamConnection, WarningHookLogsBySeverity)
{
    // Positive severities go to the info priority, zero and negative ones to the error priority.
    const std::pair<int, eLogSystemPriority> cases[] = {{1, LOG_INFO}, {2, LOG_INFO}, {0, LOG_ERROR}, {-1, LOG_ERROR}};
    for (const auto& [severity, priority] : cases)
    {
        SCOPED_TRACE(severity);
        m_log->m_logged.clear();
        // The percent sign checks that the text is logged as it stands. Used as a printf format,
        // "%" followed by a newline would not be a valid conversion.
        SteamAPIDebugTextHook(severity, "service says 100%\n");
        EXPECT_EQ(Logged(priority, "service says 100%\n"), 1);
    }
    // The layer's reports reach the log through the hook that Init gives it.
    WriteServiceFile("user.cfg", std::string("\0\1\2", 3));
    m_log->m_logged.clear();
    ASSERT_TRUE(GSteam.Init());
    EXPECT_EQ(m_log->m_logged.size(), 1u);
    EXPECT_EQ(m_log->Count("\"user.cfg\" could not be read"), 1);
}

TEST_F(SteamConnection, StartSetsTheMaskedGameIdAndTheOverlayPosition)
{
    UserServiceControl::SetAppId(0x12345678);
    ASSERT_TRUE(GSteam.Init());
    // The low 24 bits of the app id are kept: 0x12345678 loses its top byte 0x12 and becomes
    // 0x345678.
    EXPECT_EQ(GSteamGameID, 0x345678u);
    EXPECT_EQ(UserServiceControl::OverlayPosition(), 1);
    EXPECT_TRUE(GSteam.IsSignedIn());
    EXPECT_EQ(GSteam.GetUserName(), String("Player"));
    EXPECT_EQ(GSteam.GetLanguage(), String(SteamApps()->GetCurrentGameLanguage()));
}

// RecordLookup is a plain function and can't capture anything, so the names it receives are
// gathered here. The test clears the list before it starts.
std::vector<std::string> GLookedUp;

CTextureRes* RecordLookup(const String& name)
{
    GLookedUp.push_back(name.c_str());
    return nullptr;
}

// The handle becomes the name by its decimal value, so 77 asks for "77.profile", and negative
// handles count as valid. The final comparison also proves that neither the call before Init nor
// handle 0 reached the lookup.
TEST_F(SteamConnection, LoadImageAsksForTheProfileTextureOfNonZeroHandles)
{
    GLookedUp.clear();
    GSteamTextureLookup.Install(RecordLookup);
    EXPECT_EQ(GSteam.LoadImage(5), nullptr);
    ASSERT_TRUE(GSteam.Init());
    EXPECT_EQ(GSteam.LoadImage(0), nullptr);
    GSteam.LoadImage(77);
    GSteam.LoadImage(-3);
    GSteamTextureLookup.Reset();
    EXPECT_EQ(GLookedUp, (std::vector<std::string>{"77.profile", "-3.profile"}));
}

TEST_F(SteamConnection, ShutdownStoresOnceAndWaitsOnlyWhenAsked)
{
    for (const bool wait : {false, true})
    {
        SCOPED_TRACE(wait ? "wait" : "no wait");
        UserServiceControl::Reset();
        // Without a confirmation the waiting shutdown runs to its full limit, which makes its
        // number of pumps exact.
        UserServiceControl::DropAnswers(UserStatsStored_t::CallbackId, -1); // never confirmed
        CSteamStatisticsMgr& statistics = GSteam.GetStatistics();
        statistics.AddStatistic(String("kills"), SteamStatistic::TypeInt, true);
        Start();         // connects and requests
        GSteam.Update(); // receives
        // The statistics must have been received before the new value is set, so that the shutdown
        // finds a changed value to store.
        ASSERT_EQ(statistics.m_request.GetState(), 16);
        // The same GSteam serves both passes, so setting 4 twice could look like no change and
        // leave nothing to store.
        statistics.SetStatistic(String("kills"), int32_t(wait ? 5 : 4)); // a new value each time
        UserServiceControl::ClearCalls();
        const int pumps = UserServiceControl::PumpCount();
        GSteam.Shutdown(wait);
        EXPECT_EQ(UserServiceControl::CountCalls("StoreStats"), 1);
        // Either way Shutdown pumps once. With wait set it adds ShutdownWaits further pumps and
        // then gives up, so a silent service can't hold the game at exit.
        EXPECT_EQ(UserServiceControl::PumpCount(), pumps + 1 + (wait ? CSteam::ShutdownWaits : 0));
        EXPECT_FALSE(GSteam.IsApiRunning());
        EXPECT_FALSE(SteamUser()->BLoggedOn());
    }
}
} // namespace
