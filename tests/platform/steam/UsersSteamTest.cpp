// The user-service interface without the platform: display names cut and
// filtered by the menu font, the short name, the language adopted from the
// platform, the tables, the boards' availability and the copy of the script
// profile to the platform (benchmark mode, the reset switch). A test service
// supplies the user's name and language and records what reaches the
// platform; a test host supplies the font, the language list and the script
// profile.
#include "platform/steam/UsersSteam.h"

#include "engine/console/CVar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Checks the rules CUsersSteam applies by itself, with both of its neighbours replaced. The test
// service feeds in a name and a language through its fields and overrides the calls that would
// reach the platform, so they end as lines of text in m_calls. The test host answers for font,
// languages and script profile, and is reached through the global GUsersHost, which each test
// installs and resets. Because the profile copy is recorded in sequence, its order can be checked
// as well as its values.
class CTestHost : public IUsersHost
{
public:
    bool IsLanguageAvailable(const String& code) const override { return code == String("EN") || code == String("DE"); }
    bool IsBenchmarkMode() const override { return m_benchmark; }
    bool MenuFontHasChar(unsigned code) const override { return code < 0x100; }
    void ResetScriptProfile() override
    {
        m_calls.push_back("reset");
        m_profile = SUsersScriptProfile();
    }
    bool ReadScriptProfile(SUsersScriptProfile& profile) override
    {
        profile = m_profile;
        return true;
    }

    bool m_benchmark = false;
    SUsersScriptProfile m_profile;
    std::vector<std::string> m_calls;
};

class CTestUsers : public CUsersSteam
{
public:
    using CUsersSteam::SetProfileValue;
    using CUsersSteam::UploadScore;

    UniString GetUserName(int) const override { return m_name; }
    UniString GetDisplayUserName(int user) const override
    {
        // A set m_display replaces the real rule. The real one cuts at 16 characters, so the short
        // name's limit of 24 could not be reached through it.
        return m_display.IsEmpty() ? CUsersSteam::GetDisplayUserName(user) : m_display;
    }
    String GetLanguage() const override { return m_language; }
    bool SetProfileValue(int id, float* value, int) override
    {
        // to_string writes 1.5 as 1.500000; the first three characters keep the record short.
        m_calls.push_back("set " + std::to_string(id) + " " + std::to_string(*value).substr(0, 3));
        return true;
    }
    bool SetProfileValue(int id, int32_t* value, int) override
    {
        m_calls.push_back("set " + std::to_string(id) + " " + std::to_string(*value));
        return true;
    }
    bool UploadScore(int board, int32_t score, int) override
    {
        m_calls.push_back("upload " + std::to_string(board) + " " + std::to_string(score));
        return true;
    }
    void Update() override { m_calls.push_back("update"); }
    // Calls the interface's version directly and passes over the one in CUsersSteam, so only the
    // shared copying is tested.
    void SaveToExternalProfile(int user) override { IUsers::SaveToExternalProfile(user); }

    UniString m_name;
    UniString m_display;
    String m_language;
    std::vector<std::string> m_calls;
};

class UsersInterface : public ::testing::Test
{
protected:
    void SetUp() override { GUsersHost.Install(m_host); }
    void TearDown() override { GUsersHost.Reset(); }

    CVar m_language{String("s_language"), String("EN"), 0, CVar::CVarInformation("", CVar::eTypeText)};
    // Read-only for ordinary sets, which is why the tests change it through ForceSet.
    CVar m_external{String("s_language_external"), String(""), CVar::eFlagReadOnly,
                    CVar::CVarInformation("", CVar::eTypeText)};
    CVar m_reset{String("d_reset_steam"), String("0"), 0, CVar::CVarInformation("", CVar::eTypeBool)};
    CTestHost m_host;
    CTestUsers m_users;
};

TEST_F(UsersInterface, DisplayNamesShowOnlyDrawableCharactersAndAreCut)
{
    // The limit is 16 characters. An undrawable one becomes a question mark and still counts: a?b?
    // and the twelve letters c to n make 16.
    const struct
    {
        const wchar_t* name;
        const wchar_t* display;
    } cases[] = {
        {L"abcdefghijklmnopqrst", L"abcdefghijklmnop"},
        {L"abcdefghijklmnop", L"abcdefghijklmnop"},
        {L"a\u4e00b\u4e01cdefghijklmnopq", L"a?b?cdefghijklmn"},
        {L"", L""},
    };
    for (const auto& c : cases)
    {
        m_users.m_name = UniString(c.name);
        EXPECT_EQ(std::wstring(m_users.GetDisplayUserName(-1).c_str()), std::wstring(c.display));
    }
    // The short name's own rule, reached through a longer display name.
    const struct
    {
        const wchar_t* display;
        const wchar_t* shortName;
    } shortCases[] = {
        {L"abcdefghijklmnopqrstuvwx", L"abcdefghijklmnopqrstuvwx"},
        {L"abcdefghijklmnopqrstuvwxy", L"abcdefghijklmnopqrstuvwx..."},
    };
    for (const auto& c : shortCases)
    {
        m_users.m_display = UniString(c.display);
        EXPECT_EQ(std::wstring(m_users.GetShortDisplayUserName(-1).c_str()), std::wstring(c.shortName));
    }
}

TEST_F(UsersInterface, ThePlatformLanguageIsAdoptedOnlyWhenItChangedAndTheGameHasIt)
{
    // JP is remembered although the game lacks it, so it counts as seen, while s_language stays.
    // FR stays too, though the host does not offer it: only the platform's code is checked.
    const struct
    {
        const char* name;
        const char* platform;
        const char* remembered;
        const char* language; // s_language afterwards, from "EN"... or "FR"
        const char* before;
    } cases[] = {
        {"nothing from the platform", "", "", "FR", "FR"},
        {"a code without localisation", "JP", "JP", "FR", "FR"},
        {"a code the game has", "DE", "DE", "DE", "FR"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_external.ForceSet("");
        m_language.ForceSet(c.before);
        m_users.m_language = String(c.platform);
        m_users.ChooseLanguage();
        EXPECT_EQ(m_external.GetValue(), String(c.remembered));
        EXPECT_EQ(m_language.GetValue(), String(c.language));
    }
    // A language the player picked stays while the platform's is unchanged.
    m_language.ForceSet("EN");
    m_users.ChooseLanguage();
    EXPECT_EQ(m_language.GetValue(), String("EN"));
}

TEST_F(UsersInterface, TablesAndLookups)
{
    EXPECT_EQ(IUsers::GetProfileValuesCount(), 31);
    EXPECT_STREQ(IUsers::GetProfileValueName(0), "Time");
    EXPECT_STREQ(IUsers::GetProfileValueName(30), "LevelPoints16");
    EXPECT_EQ(IUsers::GetProfileValueType(8), 1);
    // Value 10 is an integer; the profile copy sends it through the int32_t overload.
    EXPECT_EQ(IUsers::GetProfileValueType(10), 0);
    EXPECT_EQ(IUsers::GetProfileValueId("SurvivalPoints2"), 13);
    // The lookup is case-sensitive: Time exists, time does not.
    EXPECT_EQ(IUsers::GetProfileValueId("time"), -1);
    EXPECT_EQ(IUsers::GetBoardCount(), 5);
    EXPECT_EQ(IUsers::GetBoardId("Survival: Fortress"), 4);
    EXPECT_EQ(IUsers::GetBoardId("Arena"), -1);
    EXPECT_EQ(m_users.GetScores("Arena"), nullptr);
    EXPECT_EQ(m_users.GetBoardState("Arena"), IUsers::BoardFailed);
    EXPECT_EQ(m_users.GetScores(0)->m_state, 2);
    EXPECT_EQ(m_users.GetScores(0)->m_count, 0);

    std::strcpy(m_users.m_achievementNames[0], "ACH_A");
    EXPECT_EQ(m_users.GetAchievementId("ACH_A"), 0);
    EXPECT_EQ(m_users.GetAchievementId("ACH_B"), -1);
    // An empty name matches the first free slot, which is 1 because slot 0 was just filled.
    EXPECT_EQ(m_users.GetAchievementId(""), 1);
    EXPECT_EQ(m_users.IsLeaderboardAvailable(-1), 4);
}

TEST_F(UsersInterface, TheScriptProfileIsCopiedToThePlatformUnlessBenchmarking)
{
    m_host.m_profile.m_time = 1.5f;
    m_host.m_profile.m_deaths = 2;
    m_host.m_profile.m_totalPoints = 99;
    m_host.m_profile.m_achievementsPoints = 40;
    m_host.m_profile.m_survivalPoints[2] = 7;
    // One more level than the table holds: the 18th is not offered.
    m_host.m_profile.m_levelPoints.assign(18, 5);

    m_host.m_benchmark = true;
    m_users.SaveToExternalProfile(-1);
    // Benchmark mode stops before anything is sent, the closing update included.
    EXPECT_TRUE(m_users.m_calls.empty());

    m_host.m_benchmark = false;
    m_users.SaveToExternalProfile(-1);
    const std::vector<std::string>& calls = m_users.m_calls;
    // 14 fixed values and 17 levels fill ids 0 to 30, then come five board uploads and one update.
    // An 18th level would need id 31, which the table does not have.
    ASSERT_EQ(calls.size(), 14u + 17u + 5u + 1u);
    EXPECT_EQ(calls[0], "set 0 1.5");
    EXPECT_EQ(calls[1], "set 1 2");
    EXPECT_EQ(calls[10], "set 10 99");
    // The third survival entry goes out twice: as value 11 + 2 = 13 and as the score of board 2 +
    // 2 = 4.
    EXPECT_EQ(calls[13], "set 13 7");
    EXPECT_EQ(calls[14 + 16], "set 30 5");
    // Uploads run in board order: total points, achievement points, then the three survival
    // scores. The update comes last, after everything has been handed over.
    EXPECT_EQ(
        std::vector<std::string>(calls.end() - 6, calls.end()),
        (std::vector<std::string>{"upload 0 99", "upload 1 40", "upload 2 0", "upload 3 0", "upload 4 7", "update"}));
    EXPECT_TRUE(m_host.m_calls.empty());

    // The reset switch: the script profile is reset first, its values
    // copied, and the switch put back.
    m_users.m_calls.clear();
    m_reset.ForceSet(1);
    m_users.SaveToExternalProfile(-1);
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"reset"}));
    // With the switch back at 0, the next save does not wipe the profile again.
    EXPECT_EQ(m_reset.GetInt(), 0);
    ASSERT_FALSE(m_users.m_calls.empty());
    // The deaths were 2 before. A 0 here shows that the profile was read after the reset, not
    // before it.
    EXPECT_EQ(m_users.m_calls[1], "set 1 0");
    EXPECT_EQ(m_users.m_calls[m_users.m_calls.size() - 6], "upload 0 0");
}
} // namespace
