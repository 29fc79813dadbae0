// Leaderboards over the scripted layer: operations before the board is found,
// one download at a time, boards not found, the manager's lookups, restarts
// of unanswered finds and downloads, a logged-off user, unreadable rows and
// late answers to replaced calls.

#include "tests/platform/steam/SteamServiceFixture.h"

#include <gtest/gtest.h>

namespace
{
// Adds a three-row board file to the common fixture, along with helpers that fetch a board before
// or after its find is answered.
class SteamLeaderboards : public CSteamServiceTest
{
protected:
    void SetUp() override
    {
        CSteamServiceTest::SetUp();
        // After the first line each row holds a user id, the points and a name. The rows are
        // deliberately not in score order, so the tests can tell a ranked download from the file's
        // order: Cy 900, Player 500, Bo 300.
        WriteServiceFile("board_Arena.txt", "3\n7 300 Bo\n1 500 Player\n9 900 Cy\n");
    }
    CSteamLeaderboard* Board(const char* name = "Arena")
    {
        return GSteam.GetLeaderboards().GetLeaderboard(String(name));
    }
    // A board whose find has been answered.
    CSteamLeaderboard* FoundBoard()
    {
        // Needs a started connection. The lookup sends the find and the Update brings its answer.
        // The calls are then cleared, so a test's counts begin after the find. EXPECT is used
        // because ASSERT can't return from a function with a result.
        CSteamLeaderboard* board = Board();
        GSteam.Update();
        EXPECT_EQ(board->m_find.GetState(), 16);
        UserServiceControl::ClearCalls();
        return board;
    }
};

TEST_F(SteamLeaderboards, BeforeTheBoardIsFoundNothingIsSent)
{
    // The find stays unanswered, so the board has no handle yet. Both operations must then report
    // false and send nothing, rather than queue up for later.
    UserServiceControl::DropAnswers(LeaderboardFindResult_t::CallbackId, -1);
    Start();
    CSteamLeaderboard* board = Board();
    GSteam.Update();
    UserServiceControl::ClearCalls();
    EXPECT_FALSE(board->UploadScore(10, false));
    EXPECT_FALSE(board->DownloadScores(1, 3, LeaderboardRequestGlobal));
    EXPECT_TRUE(UserServiceControl::Calls().empty());
}

TEST_F(SteamLeaderboards, UploadChoosesItsMethodAndIsNeverRetried)
{
    Start();
    CSteamLeaderboard* board = FoundBoard();
    // Passing false sends method 1 and true sends method 2, as the recorded calls below show.
    // Unlike downloads, a new upload is accepted while another is pending and takes its place.
    EXPECT_TRUE(board->UploadScore(10, false));
    EXPECT_TRUE(board->UploadScore(20, true));
    UserServiceControl::SetResultCode(LeaderboardScoreUploaded_t::CallbackId, 0);
    EXPECT_TRUE(board->UploadScore(30, false));
    GSteam.Update();
    // Ten seconds is well past the time after which finds and downloads restart, so a retried
    // upload would appear as a fourth call.
    Advance(10.0);
    GSteam.Update();
    EXPECT_EQ(UserServiceControl::Calls(),
              (std::vector<std::string>{"UploadLeaderboardScore Arena 1 10", "UploadLeaderboardScore Arena 2 20",
                                        "UploadLeaderboardScore Arena 1 30"}));
    // The replaced uploads' answers are not delivered: one failure logged.
    EXPECT_EQ(Logged(LOG_ERROR, "Score could not be uploaded to Steam\n"), 1);
}

TEST_F(SteamLeaderboards, OneDownloadAtATimeAndAFailedOneStartsAgainAtOnce)
{
    Start();
    CSteamLeaderboard* board = FoundBoard();
    EXPECT_TRUE(board->DownloadScores(1, 3, LeaderboardRequestGlobal));
    // Refused because the first request is still pending. The count below confirms that the
    // refusal happens before anything is sent.
    EXPECT_FALSE(board->DownloadScores(1, 3, LeaderboardRequestGlobal));
    EXPECT_EQ(UserServiceControl::CountCalls("DownloadLeaderboardEntries"), 1);
    GSteam.Update();
    EXPECT_EQ(board->m_download.GetState(), 16);
    ASSERT_EQ(board->m_rows.size(), 3u);
    // The rows arrive ranked by points, so Cy's 900 comes first although it is last in the file.
    EXPECT_EQ(board->m_rows[0].m_personaName, String("Cy"));
    EXPECT_EQ(board->m_rows[0].m_points, 900);
    EXPECT_EQ(board->m_rows[1].m_globalRank, 2);

    UserServiceControl::SetIOFailure(LeaderboardScoresDownloaded_t::CallbackId, true);
    EXPECT_TRUE(board->DownloadScores(1, 3, LeaderboardRequestGlobal));
    GSteam.Update();
    EXPECT_EQ(board->m_download.GetState(), 1);
    EXPECT_EQ(Logged(LOG_ERROR, "Score could not be downloaded from Steam\n"), 1);
    // No time passes between the failure and this call: a failed download leaves the board in
    // state 1, from which a new one may start at once.
    EXPECT_TRUE(board->DownloadScores(1, 3, LeaderboardRequestGlobal));
}

TEST_F(SteamLeaderboards, BoardNotFoundIsLoggedOnceAndNotSearchedAgain)
{
    UserServiceControl::SetResultCode(LeaderboardFindResult_t::CallbackId, 0);
    Start();
    CSteamLeaderboard* board = Board();
    GSteam.Update();
    EXPECT_EQ(board->m_find.GetState(), 4);
    // Long enough for a pending find to restart. An answered "not found" must count as final, so
    // neither the time nor the repeated lookups below may send another find.
    Advance(10.0);
    for (int i = 0; i < 3; ++i)
    {
        Board();
        GSteam.Update();
    }
    EXPECT_EQ(UserServiceControl::CountCalls("FindLeaderboard"), 1);
    EXPECT_EQ(Logged(LOG_ERROR, "Leaderboard could not be found\n"), 1);
    EXPECT_EQ(board->m_boardHandle, 0u);
}

TEST_F(SteamLeaderboards, NewNamesAddOneBoardAndKnownOnesNone)
{
    Start();
    struct SCase
    {
        const char* m_name;
        size_t m_boards;
        int m_finds;
    };
    // The counts are running totals. No Update runs between the rows, so the finds are still
    // pending, and a repeated lookup must neither add a board nor send a second find.
    const SCase cases[] = {{"Arena", 1, 1}, {"Arena", 1, 1}, {"Time", 2, 2}, {"Arena", 2, 2}, {"Time", 2, 2}};
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_name);
        Board(test.m_name);
        EXPECT_EQ(GSteam.GetLeaderboards().Count(), test.m_boards);
        EXPECT_EQ(UserServiceControl::CountCalls("FindLeaderboard"), test.m_finds);
    }
}

TEST_F(SteamLeaderboards, UnansweredFindAndDownloadRestartFourAttemptsInAll)
{
    struct SCase
    {
        bool m_download;
        const char* m_call;
        const char* m_logged;
    };
    const SCase cases[] = {
        {false, "FindLeaderboard", "Failed find leaderboard attempt! Restarting!\n"},
        {true, "DownloadLeaderboardEntries", "Failed download scores attempt! Restarting!\n"},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_call);
        UserServiceControl::Reset();
        // Rebuilds the global in place, so the second case starts without the first one's boards
        // and attempt counts. The object keeps its address, and code that refers to GSteam goes on
        // working.
        GSteam.~CSteam();
        new (&GSteam) CSteam();
        m_log->m_logged.clear();
        const int callbackId =
            test.m_download ? LeaderboardScoresDownloaded_t::CallbackId : LeaderboardFindResult_t::CallbackId;
        UserServiceControl::DropAnswers(callbackId, -1);
        Start();
        // In the download case the dropped answers are those to downloads, so the find can still
        // succeed and FoundBoard can be used.
        CSteamLeaderboard* board = test.m_download ? FoundBoard() : Board();
        const CSteamTransmissionStateGuard& guard = test.m_download ? board->m_download : board->m_find;
        if (test.m_download)
        {
            ASSERT_TRUE(board->DownloadScores(-1, 1, LeaderboardRequestAroundUser));
        }
        // At 2.4 seconds nothing restarts yet, while each later step of 2.6 seconds causes one
        // restart. Together they place the timeout between the two values, measured anew from each
        // attempt.
        Advance(2.4);
        GSteam.Update();
        EXPECT_EQ(guard.m_attempts, 1);
        for (int attempt = 2; attempt <= 4; ++attempt)
        {
            Advance(2.6);
            GSteam.Update();
            EXPECT_EQ(guard.m_attempts, attempt);
        }
        // After the fourth attempt the guard gives up and goes to state 1. Four calls therefore go
        // with three restart messages, as the first attempt logs none.
        Advance(10.0);
        GSteam.Update();
        EXPECT_EQ(guard.GetState(), 1);
        EXPECT_EQ(UserServiceControl::CountCalls(test.m_call), 4);
        EXPECT_EQ(Logged(LOG_INFO, test.m_logged), 3);
        if (test.m_download)
        {
            // The restarts must repeat the original request type and range, so all four calls
            // carry the same arguments.
            EXPECT_EQ(UserServiceControl::CountCalls("DownloadLeaderboardEntries Arena 1 -1 1"), 4);
        }
    }
}

TEST_F(SteamLeaderboards, LoggedOffTheFindWaitsWithAnEmptyName)
{
    UserServiceControl::SetLoggedOn(false);
    ASSERT_TRUE(GSteam.Init());
    for (int i = 0; i < 2; ++i)
    {
        CSteamLeaderboard* board = Board();
        // Logged off, the find is put in state 32 instead of failing, and a repeated lookup leaves
        // it there. The name stays empty until a find can be sent.
        EXPECT_EQ(board->m_find.GetState(), 32);
        EXPECT_TRUE(board->m_boardName.IsEmpty());
    }
    EXPECT_EQ(UserServiceControl::CountCalls("FindLeaderboard"), 0);
    UserServiceControl::SetLoggedOn(true);
    // The lookup itself sends the find once the user is logged on. No Update is needed in between.
    EXPECT_EQ(Board()->m_find.GetState(), 8);
    EXPECT_EQ(UserServiceControl::CountCalls("FindLeaderboard"), 1);
}

TEST_F(SteamLeaderboards, UnreadableRowsAreLeftOut)
{
    Start();
    CSteamLeaderboard* board = FoundBoard();
    // The index counts from 0 in ranked order, so row 1 is Player with id 1. The remaining rows,
    // ids 9 and 7, close up without a gap, and the download still counts as complete.
    UserServiceControl::SetUnreadableRow(1);
    ASSERT_TRUE(board->DownloadScores(1, 3, LeaderboardRequestGlobal));
    GSteam.Update();
    EXPECT_EQ(board->m_download.GetState(), 16);
    ASSERT_EQ(board->m_rows.size(), 2u);
    EXPECT_EQ(board->m_rows[0].m_steamId, 9u);
    EXPECT_EQ(board->m_rows[1].m_steamId, 7u);
}

TEST_F(SteamLeaderboards, LateAnswerToAReplacedCallIsNotDelivered)
{
    Start();
    CSteamLeaderboard* board = FoundBoard();
    // The delay applies to the request sent next. Setting it back to 0 afterwards lets the
    // restarted request be answered promptly while the first answer is still on its way.
    UserServiceControl::DelayAnswers(LeaderboardScoresDownloaded_t::CallbackId, 3);
    ASSERT_TRUE(board->DownloadScores(1, 3, LeaderboardRequestGlobal));
    UserServiceControl::DelayAnswers(LeaderboardScoresDownloaded_t::CallbackId, 0);
    Advance(3.0);
    GSteam.Update(); // the restart replaces the call
    EXPECT_EQ(board->m_download.m_attempts, 2);
    GSteam.Update(); // its answer
    EXPECT_EQ(board->m_download.GetState(), 16);
    EXPECT_EQ(board->m_rows.size(), 3u);
    // With the two Updates above, these go past the delay of 3, so the first answer has come due
    // by the end. Had its rows been appended, there would be 6 instead of 3.
    for (int i = 0; i < 4; ++i)
        GSteam.Update(); // the late answer to the first call comes and goes
    EXPECT_EQ(board->m_rows.size(), 3u);
    EXPECT_EQ(board->m_download.GetState(), 16);
}
} // namespace
