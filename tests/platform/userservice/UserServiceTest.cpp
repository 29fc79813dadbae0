// Our user service layer over its files: the user file made at the first
// start, statistics and achievements kept across restarts, board uploads and
// downloads, avatars, damaged files and names that must stay in the folder.

#include "platform/userservice/UserServiceFiles.h"
#include "tests/platform/userservice/UserServiceFixture.h"

#include <lodepng.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
std::vector<std::string> GHookTexts;

void RecordHook(int severity, const char* text) { GHookTexts.push_back(std::to_string(severity) + " " + text); }

class UserServiceLayer : public CUserServiceTest
{
protected:
    void SetUp() override
    {
        CUserServiceTest::SetUp();
        GHookTexts.clear();
    }

    // Starts the service with the hook and receives the values.
    void StartAndRequest()
    {
        ASSERT_TRUE(SteamAPI_Init());
        SteamClient()->SetWarningMessageHook(RecordHook);
        ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
        SteamAPI_RunCallbacks();
    }

    // Finds the board (the find's answer delivered) and answers its handle.
    SteamLeaderboard_t FindBoard(const char* name)
    {
        TAnswerRecorder<LeaderboardFindResult_t> find;
        find.Await(SteamUserStats()->FindLeaderboard(name));
        SteamAPI_RunCallbacks();
        EXPECT_EQ(find.m_answers.size(), 1u);
        return find.m_answers.empty() ? 0 : find.m_answers[0].m_data.m_board;
    }

    std::vector<LeaderboardEntry_t> Download(SteamLeaderboard_t board, ELeaderboardDataRequest request, int first,
                                             int last)
    {
        TAnswerRecorder<LeaderboardScoresDownloaded_t> download;
        download.Await(SteamUserStats()->DownloadLeaderboardEntries(board, request, first, last));
        SteamAPI_RunCallbacks();
        std::vector<LeaderboardEntry_t> rows;
        if (download.m_answers.size() != 1)
            return rows;
        const LeaderboardScoresDownloaded_t& result = download.m_answers[0].m_data;
        for (int i = 0; i < result.m_rowCount; ++i)
        {
            LeaderboardEntry_t row;
            if (SteamUserStats()->GetDownloadedLeaderboardEntry(result.m_rows, i, &row, nullptr, 0))
                rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(UserServiceLayer, FirstStartWritesTheUserFileWithLoginAndLanguage)
{
    struct SCase
    {
        const char* m_login; // null: unset
        const char* m_lang;
        std::string m_name;
        std::string m_language;
    };
    const SCase cases[] = {
        {"tester", "de_DE.UTF-8", "tester", "german"},
        {nullptr, "pt_BR.UTF-8", "Player", "brazilian"},
        {"ana", "pt_PT", "ana", "portuguese"},
        {"x", "xx_YY.UTF-8", "x", "english"},
        {"y", "C", "y", "english"},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_lang);
        UserServiceControl::Reset();
        std::filesystem::remove(Path(ServiceFile("user.cfg")));
        if (test.m_login)
            setenv("USER", test.m_login, 1);
        else
            unsetenv("USER");
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", test.m_lang, 1);

        TAnswerRecorder<SteamServersConnected_t> connected;
        connected.Listen();
        ASSERT_TRUE(SteamAPI_Init());
        EXPECT_EQ(ReadServiceFile("user.cfg"),
                  "name = " + test.m_name + "\nlanguage = " + test.m_language + "\nid = 1\nlogged_on = 1\n");
        EXPECT_EQ(SteamFriends()->GetPersonaName(), test.m_name);
        EXPECT_EQ(SteamApps()->GetCurrentGameLanguage(), test.m_language);
        EXPECT_TRUE(SteamUser()->BLoggedOn());
        EXPECT_EQ(SteamUtils()->GetAppID(), 1u);
        EXPECT_TRUE(connected.m_answers.empty()) << "the connected event comes with the first pump";
        SteamAPI_RunCallbacks();
        EXPECT_EQ(connected.m_answers.size(), 1u);
    }
}

TEST_F(UserServiceLayer, UserFileDecidesNameLanguageAndLogOn)
{
    WriteServiceFile("user.cfg", "name = Mira Voss\nlanguage = french\nid = 42\nlogged_on = 0\n");
    TAnswerRecorder<SteamServersConnected_t> connected;
    connected.Listen();
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_STREQ(SteamFriends()->GetPersonaName(), "Mira Voss");
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(42), "Mira Voss");
    EXPECT_STREQ(SteamApps()->GetCurrentGameLanguage(), "french");
    EXPECT_FALSE(SteamUser()->BLoggedOn());
    EXPECT_FALSE(SteamUserStats()->RequestCurrentStats());
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(connected.m_answers.empty());
}

TEST_F(UserServiceLayer, StartFailsUnderControlAndAnswersNothing)
{
    UserServiceControl::FailStart(true);
    EXPECT_FALSE(SteamAPI_Init());
    EXPECT_FALSE(SteamUser()->BLoggedOn());
    EXPECT_STREQ(SteamFriends()->GetPersonaName(), "");
    EXPECT_EQ(SteamUserStats()->FindLeaderboard("Arena"), 0u);
    EXPECT_FALSE(ServiceFileExists("user.cfg"));
}

TEST_F(UserServiceLayer, StoredStatisticsAndAchievementsComeBackAfterARestart)
{
    StartAndRequest();
    EXPECT_TRUE(SteamUserStats()->SetStat("kills", int32_t(17)));
    EXPECT_TRUE(SteamUserStats()->SetStat("distance walked", 1234.5f));
    EXPECT_TRUE(SteamUserStats()->SetAchievement("ACH_FIRST_BLOOD"));
    EXPECT_TRUE(SteamUserStats()->SetAchievement("ACH_CLEARED"));
    EXPECT_TRUE(SteamUserStats()->ClearAchievement("ACH_CLEARED"));
    TAnswerRecorder<UserStatsStored_t> stored;
    stored.Listen();
    ASSERT_TRUE(SteamUserStats()->StoreStats());
    SteamAPI_RunCallbacks();
    ASSERT_EQ(stored.m_answers.size(), 1u);
    EXPECT_EQ(stored.m_answers[0].m_data.m_result, 1);
    EXPECT_EQ(stored.m_answers[0].m_data.m_gameId, 1u);
    // Set after the store: not kept.
    EXPECT_TRUE(SteamUserStats()->SetStat("kills", int32_t(99)));
    SteamAPI_Shutdown();

    StartAndRequest();
    int32_t kills = 0;
    float distance = 0.0f;
    bool first = false, cleared = true, never = true;
    EXPECT_TRUE(SteamUserStats()->GetStat("kills", &kills));
    EXPECT_TRUE(SteamUserStats()->GetStat("distance walked", &distance));
    EXPECT_TRUE(SteamUserStats()->GetAchievement("ACH_FIRST_BLOOD", &first));
    EXPECT_TRUE(SteamUserStats()->GetAchievement("ACH_CLEARED", &cleared));
    EXPECT_TRUE(SteamUserStats()->GetAchievement("ACH_NEVER", &never));
    EXPECT_EQ(kills, 17);
    EXPECT_EQ(distance, 1234.5f);
    EXPECT_TRUE(first);
    EXPECT_FALSE(cleared);
    EXPECT_FALSE(never);
    float wrongType = 0.0f;
    EXPECT_FALSE(SteamUserStats()->GetStat("kills", &wrongType));
}

TEST_F(UserServiceLayer, UploadKeepsTheBetterScoreOrReplacesIt)
{
    struct SCase
    {
        ELeaderboardUploadScoreMethod m_method;
        int32_t m_second;
        int32_t m_kept;
    };
    const SCase cases[] = {
        {LeaderboardUploadKeepBest, 50, 100},
        {LeaderboardUploadKeepBest, 150, 150},
        {LeaderboardUploadReplace, 50, 50},
        {LeaderboardUploadReplace, 150, 150},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_method * 1000 + test.m_second);
        UserServiceControl::Reset();
        std::filesystem::remove(Path(ServiceFile(UserServiceFiles::BoardFileName("Arena"))));
        StartAndRequest();
        const SteamLeaderboard_t board = FindBoard("Arena");
        ASSERT_NE(board, 0u);
        TAnswerRecorder<LeaderboardScoreUploaded_t> upload;
        upload.Await(SteamUserStats()->UploadLeaderboardScore(board, LeaderboardUploadKeepBest, 100, nullptr, 0));
        SteamAPI_RunCallbacks();
        upload.Await(SteamUserStats()->UploadLeaderboardScore(board, test.m_method, test.m_second, nullptr, 0));
        SteamAPI_RunCallbacks();
        ASSERT_EQ(upload.m_answers.size(), 2u);
        EXPECT_EQ(upload.m_answers[1].m_data.m_success, 1);
        EXPECT_EQ(ReadServiceFile("board_Arena.txt"), "1\n1 " + std::to_string(test.m_kept) + " Player\n");
        EXPECT_EQ(SteamUserStats()->GetLeaderboardEntryCount(board), 1);
        EXPECT_STREQ(SteamUserStats()->GetLeaderboardName(board), "Arena");
    }
}

TEST_F(UserServiceLayer, DownloadsSelectRowsByRankAroundTheUserAndFriends)
{
    // The user (id 1) holds the third best score.
    WriteServiceFile("board_Time_Trial.txt", "5\n7 300 Bo\n1 500 Player\n9 900 Cy\n4 100 Di\n8 700 Ed\n");
    StartAndRequest();
    const SteamLeaderboard_t board = FindBoard("Time Trial");
    ASSERT_NE(board, 0u);
    struct SCase
    {
        ELeaderboardDataRequest m_request;
        int m_first, m_last;
        std::vector<std::pair<uint64_t, int32_t>> m_rows; // user id, rank
    };
    const SCase cases[] = {
        {LeaderboardRequestGlobal, 1, 3, {{9, 1}, {8, 2}, {1, 3}}},
        {LeaderboardRequestGlobal, 4, 10, {{7, 4}, {4, 5}}},
        {LeaderboardRequestAroundUser, -1, 1, {{8, 2}, {1, 3}, {7, 4}}},
        {LeaderboardRequestAroundUser, 0, 0, {{1, 3}}},
        {LeaderboardRequestFriends, 0, 0, {{1, 3}}},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.m_request) + ": " + std::to_string(test.m_first));
        std::vector<std::pair<uint64_t, int32_t>> rows;
        for (const LeaderboardEntry_t& row : Download(board, test.m_request, test.m_first, test.m_last))
            rows.emplace_back(row.m_steamId, row.m_globalRank);
        EXPECT_EQ(rows, test.m_rows);
    }
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(9), "Cy");
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(12345), "");
}

TEST_F(UserServiceLayer, AvatarFileGivesItsSizeAndPixels)
{
    WriteServiceFile("user.cfg", "name = A\nid = 77\n");
    std::vector<unsigned char> pixels(64 * 64 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7 + 3);
    ASSERT_EQ(lodepng::encode(Path(ServiceFile("avatars/77.png")), pixels, 64, 64), 0u);
    ASSERT_TRUE(SteamAPI_Init());
    const int image = SteamFriends()->GetFriendAvatar(77);
    ASSERT_EQ(image, 77);
    EXPECT_EQ(SteamFriends()->GetFriendAvatar(78), 0);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(SteamUtils()->GetImageSize(image, &width, &height));
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 64u);
    std::vector<uint8_t> read(pixels.size());
    ASSERT_TRUE(SteamUtils()->GetImageRGBA(image, read.data(), int(read.size())));
    EXPECT_EQ(std::memcmp(read.data(), pixels.data(), pixels.size()), 0);
    EXPECT_FALSE(SteamUtils()->GetImageRGBA(image, read.data(), int(read.size()) - 1));
    EXPECT_FALSE(SteamUtils()->GetImageSize(0, &width, &height));
    // Wider than the layer takes: refused from its header, nothing decoded.
    std::vector<unsigned char> wide(2000 * 1 * 4, 200);
    ASSERT_EQ(lodepng::encode(Path(ServiceFile("avatars/78.png")), wide, 2000, 1), 0u);
    EXPECT_FALSE(SteamUtils()->GetImageSize(SteamFriends()->GetFriendAvatar(78), &width, &height));
    EXPECT_FALSE(SteamUtils()->GetImageSize(78, &width, &height));
    // Not a PNG.
    WriteServiceFile("avatars/79.png", "not a png");
    EXPECT_FALSE(SteamUtils()->GetImageSize(79, &width, &height));
}

TEST_F(UserServiceLayer, BoardNamesNeverLeaveTheFolder)
{
    StartAndRequest();
    const SteamLeaderboard_t board = FindBoard("../../x/..\\evil");
    ASSERT_NE(board, 0u);
    ASSERT_NE(SteamUserStats()->UploadLeaderboardScore(board, LeaderboardUploadReplace, 5, nullptr, 0), 0u);
    EXPECT_TRUE(ServiceFileExists("board_______x____evil.txt"));
    EXPECT_FALSE(Exists("Quillmark/x"));
    EXPECT_FALSE(Exists("Quillmark/evil"));
    // Names the files cannot hold are refused.
    EXPECT_EQ(SteamUserStats()->FindLeaderboard(std::string(64, 'a').c_str()), 0u);
    EXPECT_EQ(SteamUserStats()->FindLeaderboard("a\nb"), 0u);
    EXPECT_FALSE(SteamUserStats()->SetStat("line\nbreak", int32_t(1)));
}

TEST_F(UserServiceLayer, DamagedFilesAreMovedAsideReportedAndReadAsEmpty)
{
    unsetenv("USER"); // a new user file then names "Player"
    const std::string longLine = "1\n1 " + std::string(100000, 'a') + "\n";
    std::string randomBytes;
    uint32_t seed = 12345;
    for (int i = 0; i < 600; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        randomBytes += static_cast<char>(seed >> 24);
    }
    randomBytes[17] = '\0';
    struct SCase
    {
        std::string m_file;
        std::string m_damage;
        std::string m_text;
    };
    const SCase cases[] = {
        {"user.cfg", "random bytes", randomBytes},
        {"user.cfg", "cut", "name = Ren\nlanguage = english\nid = 7\nlogged_on ="},
        {"user.cfg", "long line", "name = " + std::string(100000, 'n') + "\n"},
        {"stats.txt", "random bytes", randomBytes},
        {"stats.txt", "cut", "3\ni 5 kills\nf 2.5 dist"},
        {"stats.txt", "long line", "1\ni 1 " + std::string(100000, 's') + "\n"},
        {"stats.txt", "count of 2^31", "2147483648\ni 5 kills\n"},
        {"achievements.txt", "random bytes", randomBytes},
        {"achievements.txt", "cut", "2\n1 ACH_A\n"},
        {"achievements.txt", "long line", longLine},
        {"achievements.txt", "count of 2^31", "2147483648\n1 ACH_A\n"},
        {"board_Arena.txt", "random bytes", randomBytes},
        {"board_Arena.txt", "cut", "2\n5 100 Al\n6 9"},
        {"board_Arena.txt", "long line", "1\n5 100 " + std::string(100000, 'b') + "\n"},
        {"board_Arena.txt", "count of 2^31", "2147483648\n5 100 Al\n"},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_file + ", " + test.m_damage);
        UserServiceControl::Reset();
        GHookTexts.clear();
        for (const char* name : {"user.cfg", "stats.txt", "achievements.txt", "board_Arena.txt"})
        {
            std::filesystem::remove(Path(ServiceFile(name)));
            std::filesystem::remove(Path(ServiceFile(std::string(name) + ".damaged")));
        }
        WriteServiceFile(test.m_file, test.m_text);
        StartAndRequest();
        const SteamLeaderboard_t board = FindBoard("Arena");

        EXPECT_EQ(ReadServiceFile(test.m_file + ".damaged"), test.m_text);
        ASSERT_EQ(GHookTexts.size(), 1u);
        EXPECT_EQ(GHookTexts[0], "0 User service: the file \"" + test.m_file +
                                     "\" could not be read; it was moved to \"" + test.m_file +
                                     ".damaged\" and starts empty\n");
        // Read as empty.
        EXPECT_STREQ(SteamFriends()->GetPersonaName(), "Player");
        int32_t kills = -1;
        bool unlocked = true;
        EXPECT_TRUE(SteamUserStats()->GetStat("kills", &kills));
        EXPECT_EQ(kills, 0);
        EXPECT_TRUE(SteamUserStats()->GetAchievement("ACH_A", &unlocked));
        EXPECT_FALSE(unlocked);
        EXPECT_EQ(SteamUserStats()->GetLeaderboardEntryCount(board), 0);
    }
}
} // namespace
