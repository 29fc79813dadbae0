// The user service over the scripted layer: the switch off, the language
// table, the achievement table with and without stars, profile values read
// across types, the download range and the board states with the rows
// copied, the load status, and the avatar pixels held by counted holders.
#include "platform/steam/UsersSteam.h"
#include "tests/platform/steam/SteamServiceFixture.h"

#include "core/localisation/LocStringTable.h"
#include "engine/console/CVar.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Runs the global GUsers over the global GSteam and the scripted service, from the start of the
// connection to the values, boards and avatars a caller reads back. The host hands over an
// achievement table, GUsers turns it into names and registers them with GSteam, and answers come
// in through its updates. Both globals are rebuilt in place for each test. Files and switches that
// script the service are set before the step that uses them, and the start-up calls are cleared
// before a test looks at its own.
class CTableHost : public IUsersHost
{
public:
    bool ReadAchievementTable(std::vector<SUsersAchievement>& table) override
    {
        table = m_table;
        return true;
    }
    std::vector<SUsersAchievement> m_table;
};

class UsersSteamService : public CSteamServiceTest
{
protected:
    void SetUp() override
    {
        CSteamServiceTest::SetUp();
        GUsersHost.Install(m_host);
        FreshService();
    }
    // A fresh GUsers over a fresh GSteam.
    void FreshService()
    {
        // Rebuilding at the same address keeps the m_users reference good. GUsers goes first,
        // while the GSteam it works through still exists.
        m_users.~CUsersSteam();
        new (&m_users) CUsersSteam();
        GSteam.~CSteam();
        new (&GSteam) CSteam();
    }
    void TearDown() override
    {
        // GUsers shuts down while its host is still installed. The host is then taken out, because
        // m_host is a member and dies with this fixture.
        m_users.Shutdown();
        GUsersHost.Reset();
        CSteamServiceTest::TearDown();
    }
    // The service started as the shell starts it, its first answers pumped.
    void StartService()
    {
        m_users.InitSteam();
        // The first update connects and requests, the second takes in the answers.
        m_users.Update();
        m_users.Update();
        UserServiceControl::ClearCalls();
    }

    CVar m_useSteam{String("s_use_steam"), String("1"), 0, CVar::CVarInformation("", CVar::eTypeInt)};
    CTableHost m_host;
    // A reference to the global and not an object of its own, so that CHandle and the tests work
    // on the same holder counts.
    CUsersSteam& m_users = GUsers;
};

TEST_F(UsersSteamService, WithTheSwitchOffThePlatformIsNeverReached)
{
    // Switched off before InitSteam, so the connection is never started in this test.
    m_useSteam.ForceSet(0);
    m_users.InitSteam();
    m_users.Update();
    EXPECT_EQ(m_users.GetUserName(-1), GLocStringTable.GetString(String("UI_profile_default_name")));
    EXPECT_EQ(m_users.GetLanguage(), String());
    EXPECT_FALSE(m_users.IsSignedIn(-1));
    EXPECT_FALSE(m_users.IsExternalInterfaceUp());
    EXPECT_FALSE(m_users.IsUsingExternalProfile(-1));
    // No pump at all shows that Update leaves before the callbacks, not merely that it had nothing
    // to send.
    EXPECT_EQ(UserServiceControl::PumpCount(), 0);
    EXPECT_TRUE(UserServiceControl::Calls().empty());
}

TEST_F(UsersSteamService, ThePlatformLanguageNameGivesTheGamesCode)
{
    const struct
    {
        // A platform name outside the table, such as the third, gives an empty code and no
        // failure.
        const char* platform;
        const char* code;
    } cases[] = {{"bulgarian", "BG"}, {"english", "EN"}, {"klingon", ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.platform);
        UserServiceControl::Reset();
        WriteServiceFile("user.cfg", std::string("name = alice\nlanguage = ") + c.platform + "\n");
        StartService();
        EXPECT_EQ(m_users.GetLanguage(), String(c.code));
        EXPECT_EQ(m_users.GetUserName(-1), UniString(L"alice"));
        // Ends the connection, so that the next round's InitSteam starts again with the rewritten
        // user.cfg.
        GSteam.Shutdown(false);
    }
}

TEST_F(UsersSteamService, TheAchievementTableFillsSlotsWithTiersAndSkipsWhatDoesNotFit)
{
    const std::string tooLong(60, 'L'); // fits alone, not with "_tier3"
    // A starred entry takes four slots and a plain one takes one. The empty name and the
    // 66-character tier names take none, so C follows B directly at id 5 and slot 6 stays empty.
    m_host.m_table = {{String("A"), true, true},
                      {String("B"), false, true},
                      {String(), false, false},
                      {String(tooLong.c_str()), true, true},
                      {String("C"), false, true}};
    StartService();
    m_users.PostSquirrelInit();
    const char* const expected[] = {"A_tier0", "A_tier1", "A_tier2", "A_tier3", "B", "C", ""};
    for (int id = 0; id < 7; ++id)
        EXPECT_STREQ(m_users.GetAchievementName(id), expected[id]) << id;
    // The names are registered on the main thread's next update, which asks
    // for the values again; once they arrive the achievements can be set.
    EXPECT_TRUE(GSteam.GetStatistics().m_achievements.empty());
    m_users.Update();
    EXPECT_EQ(GSteam.GetStatistics().m_achievements.size(), 6u);
    m_users.Update();
    // Sets by id and reads by name, then the other way round: id 4 is B and A_tier1 is id 1, so
    // both lookups must agree.
    m_users.SetAchievementUnlocked(4, true, -1);
    m_users.SetAchievementUnlocked("A_tier1", true, -1);
    EXPECT_TRUE(m_users.IsAchievementUnlocked("B", -1));
    EXPECT_TRUE(m_users.IsAchievementUnlocked(1, -1));
    EXPECT_FALSE(m_users.IsAchievementUnlocked("A_tier2", -1));
    EXPECT_FALSE(m_users.IsAchievementUnlocked("ZZ", -1));

    // A table of more than 128 names keeps the entries that fit whole.
    m_host.m_table.assign(40, {String("S"), true, true});
    m_users.PostSquirrelInit();
    EXPECT_STREQ(m_users.GetAchievementName(127), "S_tier3");
}

TEST_F(UsersSteamService, ProfileValuesAreReadAsTheirTypeAndUnknownNamesAreRefused)
{
    WriteServiceFile("stats.txt", "2\ni 7 Deaths\nf 2.5 Time\n");
    StartService();
    float number = -1.0f;
    int32_t count = -1;
    EXPECT_TRUE(m_users.GetProfileValue("Deaths", &number, -1));
    // Reading the integer Deaths through a float pointer succeeds but yields 0, not a converted 7.
    // The -1 set before shows that the output was written.
    EXPECT_EQ(number, 0.0f);
    EXPECT_TRUE(m_users.GetProfileValue(1, &count, -1));
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(m_users.GetProfileValue(0, &number, -1));
    EXPECT_EQ(number, 2.5f);
    number = -1.0f;
    EXPECT_FALSE(m_users.GetProfileValue("Nothing", &number, -1));
    // An unknown name leaves the caller's variable as it was.
    EXPECT_EQ(number, -1.0f);
    count = 3;
    EXPECT_TRUE(m_users.SetProfileValue("Deaths", &count, -1));
}

TEST_F(UsersSteamService, DownloadsAskForAboutFiftyRowsAndTheStateFollowsTheBoard)
{
    std::string rows = "60\n";
    // Row 1 reads 101 999 P1, with the score before the name. Scores fall as i grows, so the rank
    // equals i.
    for (int i = 1; i <= 60; ++i)
        rows += std::to_string(100 + i) + " " + std::to_string(1000 - i) + " P" + std::to_string(i) + "\n";
    WriteServiceFile("board_Total_Score.txt", rows);
    StartService();
    EXPECT_EQ(m_users.GetLoadExternalProfileStatus(-1), 2);

    struct SCase
    {
        EBoardRequestType type;
        int first;
        int last;
        const char* call;
    };
    // The global range 1 to 100 is cut to 0 to 51, while the ten places around the user pass
    // unchanged.
    const SCase cases[] = {
        {BoardRequestGlobal, 1, 100, "DownloadLeaderboardEntries Total Score 0 0 51"},
        {BoardRequestAroundUser, -2, 7, "DownloadLeaderboardEntries Total Score 1 -2 7"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.call);
        UserServiceControl::ClearCalls();
        // Starts from a failed board to show that a new request clears BoardFailed, keeps
        // BoardAskable and adds BoardRequested.
        m_users.m_boards[0].m_state = IUsers::BoardFailed | IUsers::BoardAskable;
        ASSERT_TRUE(m_users.DownloadScores("Total Score", c.first, c.last, c.type, -1));
        EXPECT_EQ(UserServiceControl::Calls(), (std::vector<std::string>{c.call}));
        EXPECT_EQ(m_users.GetScores(0)->m_state, IUsers::BoardAskable | IUsers::BoardRequested);
        // Lets the answer arrive, so that the next case does not meet a download still under way.
        GSteam.Update();
    }
    // The global download: 52 rows arrive, the record keeps 50.
    m_users.DownloadScores(0, 1, 100, BoardRequestGlobal, -1);
    GSteam.Update();
    EXPECT_EQ(m_users.GetBoardState(0), IUsers::BoardAskable | IUsers::BoardCopied);
    const SBoardScores& scores = *m_users.GetScores(0);
    ASSERT_EQ(scores.m_count, 50);
    // Ranks count from 1, so the range 0 to 51 holds the 51 ranks 1 to 51. The board keeps them
    // all, the record copied for callers takes the first 50.
    EXPECT_EQ(GSteam.GetLeaderboards().GetLeaderboard(String("Total Score"))->m_rows.size(), 51u);
    EXPECT_EQ(std::wstring(scores.m_entries[0].m_name.c_str()), L"P1");
    EXPECT_EQ(scores.m_entries[0].m_score, 999);
    EXPECT_EQ(scores.m_entries[0].m_rank, 1);
    EXPECT_EQ(Logged(LOG_WARNING, "Board Total Score: 51 rows, 50 kept\n"), 1);
    // Polled again while the download stays done: copied again, logged once.
    EXPECT_EQ(m_users.GetBoardState(0), IUsers::BoardAskable | IUsers::BoardCopied);
    EXPECT_EQ(Logged(LOG_WARNING, "Board Total Score: 51 rows, 50 kept\n"), 1);

    // A failed download: bit 1, and bit 8 of the earlier copy stays.
    UserServiceControl::SetIOFailure(LeaderboardScoresDownloaded_t::CallbackId, true);
    ASSERT_TRUE(m_users.DownloadScores(0, 1, 3, BoardRequestGlobal, -1));
    for (int attempt = 0; attempt < 4; ++attempt)
        GSteam.Update();
    EXPECT_EQ(m_users.GetBoardState(0), IUsers::BoardFailed | IUsers::BoardCopied);
}

TEST_F(UsersSteamService, TheLoadStatusFollowsTheValuesAndTheBoardsFinds)
{
    const struct
    {
        const char* name;
        bool loggedOn;
        int loaded;
        int reported; // the arrival line
    } cases[] = {{"values received", true, 2, 1}, {"a user logged off", false, 3, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UserServiceControl::Reset();
        // The status and the once-only report live in the two globals, so each round needs new
        // ones.
        FreshService();
        m_log->m_logged.clear();
        // Holds back the boards' find answers, so that the status can be seen at 1, still loading,
        // before it reaches 2.
        UserServiceControl::DelayAnswers(LeaderboardFindResult_t::CallbackId, 3);
        m_users.PostSquirrelInit();
        m_users.InitSteam();
        // Logs off after InitSteam but before the first update, so the requests are what meets the
        // logged-off user and the status ends at 3.
        UserServiceControl::SetLoggedOn(c.loggedOn);
        m_users.Update();
        if (c.loggedOn)
        {
            EXPECT_EQ(m_users.GetLoadExternalProfileStatus(-1), 1);
        }
        for (int frame = 0; frame < 4; ++frame)
            m_users.Update();
        EXPECT_EQ(m_users.GetLoadExternalProfileStatus(-1), c.loaded);
        // Counts by text alone, whatever the priority, and over all frames: the arrival is
        // reported once, not on each update.
        int reported = 0;
        for (const CWarningLog::SLine& line : m_log->m_logged)
            reported += line.m_text == std::string("User service: 0 achievements registered, 0 unlocked\n");
        EXPECT_EQ(reported, c.reported);
        m_users.Shutdown();
    }
}

TEST_F(UsersSteamService, AvatarPixelsStayWhileAnyHolderKeepsThem)
{
    std::vector<unsigned char> pixels(64 * 64 * 4, 0x40);
    // The file name is the handle value. The image is 64 by 64 with four bytes a pixel, and encode
    // returns 0 on success.
    ASSERT_EQ(lodepng::encode(Path(ServiceFile("avatars/77.png")), pixels, 64, 64), 0u);
    StartService();
    {
        CHandle first(77);
        CHandle second(first);
        EXPECT_EQ(m_users.CountHolders(77), 2);
        // Assigning an equal handle must leave the count at 2; a lost or doubled hold would show
        // here.
        second = first; // the same value: nothing changes
        EXPECT_EQ(m_users.CountHolders(77), 2);
        void* data = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(m_users.GetHandleData(77, data, size));
        EXPECT_EQ(size, 64u * 64u * 4u);
        EXPECT_EQ(static_cast<const uint8_t*>(data)[5], 0x40);
        // Assigning an empty handle gives up one hold. The pixels stay because first still has its
        // own.
        second = CHandle();
        EXPECT_EQ(m_users.CountHolders(77), 1);
        EXPECT_TRUE(m_users.HasHandleData(77));
    }
    // The end of the block destroyed first, and with the last hold the pixels go too.
    EXPECT_EQ(m_users.CountHolders(77), 0);
    EXPECT_FALSE(m_users.HasHandleData(77));
    // An image the platform does not have is never held.
    m_users.AcquireHandle(78);
    EXPECT_EQ(m_users.CountHolders(78), 0);
}
} // namespace
