// The save tick's exchange with the platform profile: once per run, for a
// platform user's profile whose platform profile has loaded, the service's
// values, level points and achievements go into the script profile (the
// service wins) or the profile's go to the service with refused values taken
// back and the scores uploaded (the profile wins). A recording service
// answers and notes every call; the script profile notes its own.
#include "core/base/Map.h"
#include "engine/console/CVar.h"
#include "engine/save/SaveSystem.h"
#include "platform/steam/Steam.h"
#include "platform/steam/UsersSteam.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestUserService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// The numbers double as labels. GetSurvivalPoints returns 100 + k and LevelPoints returns 200 + i,
// so a recorded "SurvivalPoints2 102" shows both the getter and the index it came from. The plain
// fields all differ from one another, so two fields swapped in the exchange would show up. Fields
// are assigned directly and leave no entry in ::calls; tests read them back through Profile(). The
// setters only note their arguments and store nothing, so a getter answers the same before and
// after a set.
const char* const PROFILE_SCRIPT = R"(
::calls <- [];
::q_levels <- ["levels/sample", "levels/town"];
class CTestProfile {
    qm_ProfileTime = 1.5; qm_ProfileDeaths = 2; qm_ProfileSecretsCnt = 3; qm_ProfileKills = 5;
    qm_ProfileViolenceActions = 6; qm_ProfileDestructions = 7; qm_ProfileDamageApplied = 8.5;
    qm_ProfileDamageReceived = 9.5;
    function SetSurvivalPoints(k, v) { ::calls.append("SetSurvivalPoints " + k + " " + v); }
    function GetSurvivalPoints(k) { return 100 + k; }
    function ClearLevelPoints() { ::calls.append("ClearLevelPoints"); }
    function SetLevelPoints(i, v) { ::calls.append("SetLevelPoints " + i + " " + v); }
    function LevelPoints(i) { return 200 + i; }
    function AchievementsUnlocked() { return 4; }
    function AchievementsPoints() { return 40; }
    function TotalPoints() { return 999; }
}
::q_World <- {
    qm_User = {
        qm_Profile = CTestProfile()
        function ClearAchievements(all) { ::calls.append("ClearAchievements " + all); }
        function AddAchievement(name, stars) { ::calls.append("AddAchievement " + name + " " + stars); }
        function CheckAchievements() { ::calls.append("CheckAchievements"); }
    }
};
)";

// The platform's side: its values by name (a missing one is unknown), the
// values it refuses and the value it keeps for them, its unlocked
// achievements; every call noted in order.
class CRecordingUsers : public CUsersSteam
{
public:
    using CUsersSteam::GetProfileValue;
    using CUsersSteam::IsAchievementUnlocked;
    using CUsersSteam::SetProfileValue;
    using CUsersSteam::UploadScore;

    // Counts the polls, which lets a test tell an exchange that is finished for this run from one
    // that asks again on the next tick.
    int GetLoadExternalProfileStatus(int) override
    {
        ++m_statusAsks;
        return m_status;
    }
    // The answer picks the direction of the exchange: with 1 the service's values win in these
    // tests, with 0 the profile's do.
    int GetOverridingMethod() const override { return m_method; }
    // Reads leave no entry in m_calls. A run in which the service wins therefore expects an almost
    // empty call list, although many values were read.
    bool GetProfileValue(const char* name, float* value, int) const override { return Read(name, *value); }
    bool GetProfileValue(const char* name, int32_t* value, int) const override { return Read(name, *value); }
    // The value pointer works both ways: a refused write puts the platform's own value in its
    // place and returns false, and the caller has to carry that value back into the profile.
    bool SetProfileValue(const char* name, float* value, int) override { return Write(name, *value); }
    bool SetProfileValue(const char* name, int32_t* value, int) override { return Write(name, *value); }
    // Compares whole platform names, tier suffix included: "collector_tier3" in m_unlocked does
    // not unlock "collector".
    bool IsAchievementUnlocked(const char* name, int) override
    {
        for (const std::string& unlocked : m_unlocked)
            if (unlocked == name)
                return true;
        return false;
    }
    // Accepts the score whatever it is, so the tests see the order and the numbers of the uploads
    // but no failed one.
    bool UploadScore(const char* board, int32_t score, int) override
    {
        m_calls.push_back(std::string("upload ") + board + " " + std::to_string(score));
        return true;
    }
    void UpdateViolenceBonuses() override { m_calls.push_back("violence bonuses"); }

    void NameAchievement(int id, const char* name) { std::strcpy(m_achievementNames[id], name); }

    // 2 stands for a loaded platform profile, so a test that doesn't touch this field gets its
    // exchange on the first free tick.
    int m_status = 2;
    int m_method = 1;
    int m_statusAsks = 0;
    // A double holds any int32_t and any float exactly, so one map serves both overloads and
    // Read() converts to the type asked for.
    std::map<std::string, double> m_values;
    std::map<std::string, double> m_refused; // name -> the value the platform keeps
    std::vector<std::string> m_unlocked;
    std::vector<std::string> m_calls;

private:
    template <class T>
    bool Read(const char* name, T& value) const
    {
        // An unknown name leaves the caller's value untouched and returns false; that is how a
        // level without points on the platform is told from one with 0 points.
        const auto found = m_values.find(name);
        if (found == m_values.end())
            return false;
        value = static_cast<T>(found->second);
        return true;
    }
    template <class T>
    bool Write(const char* name, T& value)
    {
        // Noted before the refusal is looked up, so the list shows what the profile offered: "set
        // Deaths 2" appears even when the platform keeps 20.
        m_calls.push_back(std::string("set ") + name + " " + Text(value));
        const auto refused = m_refused.find(name);
        if (refused == m_refused.end())
            return true;
        value = static_cast<T>(refused->second);
        return false;
    }
    // std::to_string prints six decimals, so 8.5 becomes "8.500000" and its first three characters
    // are "8.5". This works for values from 0 to below 10; 12.5 would come out as "12.".
    static std::string Text(float value) { return std::to_string(value).substr(0, 3); }
    static std::string Text(int32_t value) { return std::to_string(value); }
};

class ProfileExchange : public TGlobalStateTest<>
{
protected:
    // The script host has to be open before PROFILE_SCRIPT can run. The allocator is stored before
    // the first assertion of this function, because TearDown runs even when SetUp fails and hands
    // it back.
    void SetUp() override
    {
        TGlobalStateTest<>::SetUp();
        m_previousAllocator = OpenScriptHostWithRootTable();
        ASSERT_TRUE(GSquirrel.RunCode(PROFILE_SCRIPT));
        GUsersService.Install(m_users);
        // Set by hand in place of a real profile activation: an external profile is active and its
        // exchange is still due.
        GSaveSystem.m_activeProfileIsExternal = true;
        GSaveSystem.m_externalProfileLoadHandled = false;
    }
    void TearDown() override
    {
        // GSaveSystem is a global that outlives the fixture, so both flags go back to false. The
        // service is uninstalled while m_users still exists, and the script host closes after
        // that.
        GSaveSystem.m_activeProfileIsExternal = false;
        GSaveSystem.m_externalProfileLoadHandled = false;
        GUsersService.Uninstall(m_users);
        CloseScriptHostWithRootTable(m_previousAllocator);
        TGlobalStateTest<>::TearDown();
    }

    std::vector<std::string> ScriptCalls() const { return ScriptTexts("calls"); }
    // Walks down from the root table on each call, so a test reads the script's present state and
    // keeps no handle across a tick.
    CScriptObject Profile() const
    {
        return GSquirrel.m_rootTable.GetSubElement("q_World").GetSubElement("qm_User").GetSubElement("qm_Profile");
    }

    // Starts as "1", the service in use; the "service off" case forces it to 0 and expects the
    // tick to leave the profile alone.
    CVar m_useSteam{String("s_use_steam"), String("1"), 0, CVar::CVarInformation("", CVar::eTypeInt)};
    CRecordingUsers m_users;
    CSquirrelAllocator* m_previousAllocator = nullptr;
};
} // namespace

// Each case ticks twice. A failed load is asked about once and then counts as handled; the other
// three stay open and are asked about on both ticks. The count of 2 also holds for the local
// profile and for the switched-off service, so the status is asked for there too although nothing
// is exchanged.
TEST_F(ProfileExchange, AFailedOrUnfinishedLoadOrALocalProfileTouchesNothing)
{
    struct SCase
    {
        const char* name;
        int status;
        bool external;
        int useSteam;
        bool handled; // marked done, never asked again
    };
    const SCase cases[] = {
        {"failed load", 3, true, 1, true},
        {"still loading", 1, true, 1, false},
        {"a local profile", 2, false, 1, false},
        {"service off", 2, true, 0, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_users.m_status = c.status;
        m_users.m_statusAsks = 0;
        GSaveSystem.m_activeProfileIsExternal = c.external;
        // The cases share one fixture. Without this reset the first case would leave the flag
        // true, and "still loading" would see no poll at all.
        GSaveSystem.m_externalProfileLoadHandled = false;
        m_useSteam.ForceSet(c.useSteam);
        GSaveSystem.Tick();
        GSaveSystem.Tick();
        EXPECT_EQ(GSaveSystem.m_externalProfileLoadHandled, c.handled);
        EXPECT_EQ(m_users.m_statusAsks, c.handled ? 1 : 2);
        EXPECT_TRUE(m_users.m_calls.empty());
        EXPECT_TRUE(ScriptCalls().empty());
        // 2 is the number PROFILE_SCRIPT starts with, while a direct field write would not appear
        // in ::calls.
        EXPECT_EQ(Profile().GetInt("qm_ProfileDeaths"), 2);
    }
}

TEST_F(ProfileExchange, TheServicesValuesWinAndALevelItLacksIsSkipped)
{
    // ::q_levels holds two levels but only LevelPoints0 has a value, so the read of the second
    // level fails and exactly one SetLevelPoints call is expected.
    m_users.m_values = {{"Time", 11.0},          {"Deaths", 12},          {"Secrets", 13},
                        {"Kills", 15},           {"ViolenceActions", 16}, {"Destructions", 17},
                        {"DmgApplied", 18.0},    {"DmgReceived", 19.0},   {"SurvivalPoints0", 30},
                        {"SurvivalPoints1", 31}, {"SurvivalPoints2", 32}, {"LevelPoints0", 50}};
    // Three achievements are known by name and two of them are unlocked; the third must not reach
    // the script.
    m_users.NameAchievement(0, "first_blood");
    m_users.NameAchievement(1, "collector_tier3");
    m_users.NameAchievement(2, "never_unlocked");
    m_users.m_unlocked = {"first_blood", "collector_tier3"};

    GSaveSystem.Tick();
    // The second tick must add nothing. The exact call lists below would hold duplicates if the
    // exchange ran again.
    GSaveSystem.Tick();
    EXPECT_FLOAT_EQ(Profile().GetFloat("qm_ProfileTime"), 11.0f);
    EXPECT_EQ(Profile().GetInt("qm_ProfileDeaths"), 12);
    EXPECT_EQ(Profile().GetInt("qm_ProfileSecretsCnt"), 13);
    EXPECT_EQ(Profile().GetInt("qm_ProfileKills"), 15);
    EXPECT_EQ(Profile().GetInt("qm_ProfileViolenceActions"), 16);
    EXPECT_EQ(Profile().GetInt("qm_ProfileDestructions"), 17);
    EXPECT_FLOAT_EQ(Profile().GetFloat("qm_ProfileDamageApplied"), 18.0f);
    EXPECT_FLOAT_EQ(Profile().GetFloat("qm_ProfileDamageReceived"), 19.0f);
    // The order matters: the old level points and achievements are cleared before the new ones go
    // in. The tier suffix is split off the name, so "collector_tier3" arrives as "collector" with
    // 3 stars, and a name without a suffix arrives with 0.
    EXPECT_EQ(ScriptCalls(), (std::vector<std::string>{
                                 "SetSurvivalPoints 0 30", "SetSurvivalPoints 1 31", "SetSurvivalPoints 2 32",
                                 "ClearLevelPoints", "SetLevelPoints 0 50", "ClearAchievements true",
                                 "AddAchievement first_blood 0", "AddAchievement collector 3", "CheckAchievements"}));
    // No "set" and no "upload": when the service wins, nothing is written back to it.
    EXPECT_EQ(m_users.m_calls, (std::vector<std::string>{"violence bonuses"}));
    EXPECT_TRUE(GSaveSystem.m_externalProfileLoadHandled);
}

TEST_F(ProfileExchange, TheProfilesValuesGoToTheServiceWhichMayKeepItsOwn)
{
    m_users.m_method = 0;
    // One refusal for each way back into the profile: an integer field, a float field,
    // SetSurvivalPoints and SetLevelPoints.
    m_users.m_refused = {{"Deaths", 20}, {"DmgApplied", 1.0}, {"SurvivalPoints1", 7}, {"LevelPoints0", 9}};
    m_users.NameAchievement(0, "first_blood");
    m_users.m_unlocked = {"first_blood"};
    // Only the first 17 levels have a place on the platform.
    ASSERT_TRUE(GSquirrel.RunCode("::q_levels.clear(); for (local i = 0; i < 18; i++) ::q_levels.append(\"l\" + i);"));

    GSaveSystem.Tick();
    std::vector<std::string> expected = {"set Time 1.5",
                                         "set Deaths 2",
                                         "set Secrets 3",
                                         "set Achievements 4",
                                         "set AchievementsPoints 40",
                                         "set Kills 5",
                                         "set ViolenceActions 6",
                                         "set Destructions 7",
                                         "set DmgApplied 8.5",
                                         "set DmgReceived 9.5",
                                         "set SurvivalPoints0 100",
                                         "set SurvivalPoints1 101",
                                         "set SurvivalPoints2 102"};
    // ::q_levels now holds 18 entries, but the last line sent is "set LevelPoints16 216"; index 17
    // is left out.
    for (int level = 0; level < 17; ++level)
        expected.push_back("set LevelPoints" + std::to_string(level) + " " + std::to_string(200 + level));
    // The uploads follow after all values are set. "Old Town" gets 101 although the service kept 7
    // for SurvivalPoints1, because the script's GetSurvivalPoints ignores what was set and still
    // answers 100 + 1.
    for (const char* line : {"set TotalPoints 999", "upload Total Score 999", "upload Achievements Score 40",
                             "upload Survival: Cemetery 100", "upload Survival: Old Town 101",
                             "upload Survival: Fortress 102", "violence bonuses"})
        expected.push_back(line);
    EXPECT_EQ(m_users.m_calls, expected);
    EXPECT_EQ(Profile().GetInt("qm_ProfileDeaths"), 20);
    EXPECT_FLOAT_EQ(Profile().GetFloat("qm_ProfileDamageApplied"), 1.0f);
    // No ClearAchievements in this direction: the platform's unlocked achievements are added to
    // those the profile has. The refused values come back after that, each through its setter.
    EXPECT_EQ(ScriptCalls(), (std::vector<std::string>{"AddAchievement first_blood 0", "CheckAchievements",
                                                       "SetSurvivalPoints 1 7", "SetLevelPoints 0 9"}));
}

TEST_F(ProfileExchange, WaitsWhileASaveRunsTheScripts)
{
    // Stands in for a save in progress. The tick must return before it even asks for the status
    // and must leave the exchange due, so that the first tick after the save still does it.
    GSaveSystem.m_isSaving = true;
    GSaveSystem.Tick();
    EXPECT_EQ(m_users.m_statusAsks, 0);
    EXPECT_FALSE(GSaveSystem.m_externalProfileLoadHandled);
    GSaveSystem.m_isSaving = false;
    GSaveSystem.Tick();
    EXPECT_TRUE(GSaveSystem.m_externalProfileLoadHandled);
}

// The user service itself over our layer, whose files hold the platform's
// side: its statistics go into the script profile and its unlocked
// achievements are rebuilt with their tiers; a service that lets the
// profile win takes the profile's values into its statistics file and the
// five scores into its board files.
class CAchievementTableHost : public IUsersHost
{
public:
    bool ReadAchievementTable(std::vector<SUsersAchievement>& table) override
    {
        // The first entry goes by its plain name in achievements.txt, the second by one name per
        // tier, "collector_tier0" and "collector_tier1".
        table = {{String("first_blood"), false, true}, {String("collector"), true, true}};
        return true;
    }
};

class CProfileWinsUsers : public CUsersSteam
{
public:
    int GetOverridingMethod() const override { return 0; }
};

class ProfileExchangeOverTheLayer : public ProfileExchange
{
protected:
    // The base fixture installs the recorder; it has to go again, since here the real service
    // should answer from files.
    void SetUp() override
    {
        ProfileExchange::SetUp();
        GUsersService.Uninstall(m_users);
        GUsersHost.Install(m_host);
        // A connection and a service of this test's own.
        GSteam.~CSteam();
        // Destroying and rebuilding a global in place gives it a fresh state at the same address,
        // so references to it stay valid and no connection of an earlier test carries over.
        new (&GSteam) CSteam();
        GUsers.~CUsersSteam();
        new (&GUsers) CUsersSteam();
        // The first line is the number of entries; each further line holds the type, the value and
        // the name, so "i 4 Deaths" is the integer 4. In achievements.txt a leading 1 marks an
        // unlocked one.
        m_service.WriteFile("stats.txt", "3\ni 4 Deaths\nf 3.5 Time\ni 11 SurvivalPoints0\n");
        m_service.WriteFile("achievements.txt", "3\n1 first_blood\n1 collector_tier0\n1 collector_tier1\n");
    }
    // GUsers shuts down while its host is still installed, and the base fixture closes the script
    // host last.
    void TearDown() override
    {
        GUsersService.Reset();
        GUsers.Shutdown();
        GUsersHost.Reset();
        ProfileExchange::TearDown();
    }
    // The service started as the shell starts it, pumped until the platform
    // profile has loaded.
    void Start()
    {
        GUsers.InitSteam();
        GUsers.PostSquirrelInit();
        // The limit of ten updates makes a profile that never loads fail the assertion below
        // instead of hanging the test.
        for (int frame = 0; frame < 10 && GUsers.GetLoadExternalProfileStatus(-1) != 2; ++frame)
            GUsers.Update();
        ASSERT_EQ(GUsers.GetLoadExternalProfileStatus(-1), 2);
    }

    // A member, so it exists before SetUp writes its files and until after TearDown has shut
    // GUsers down.
    CTestUserService m_service{false};
    CAchievementTableHost m_host;
};

TEST_F(ProfileExchangeOverTheLayer, TheServicesValuesAndAchievementsGoIntoTheScriptProfile)
{
    Start();
    GSaveSystem.Tick();
    EXPECT_EQ(Profile().GetInt("qm_ProfileDeaths"), 4);
    EXPECT_FLOAT_EQ(Profile().GetFloat("qm_ProfileTime"), 3.5f);
    const std::vector<std::string> calls = ScriptCalls();
    // Searches for single calls rather than comparing the whole list, since the order is covered
    // by the recorder's tests. Each unlocked tier gives a call of its own, 0 and 1 here; tier 2 is
    // not in the file and must not appear.
    for (const char* call : {"SetSurvivalPoints 0 11", "ClearAchievements true", "AddAchievement first_blood 0",
                             "AddAchievement collector 0", "AddAchievement collector 1", "CheckAchievements"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), std::string(call)), calls.end()) << call;
    EXPECT_EQ(std::find(calls.begin(), calls.end(), std::string("AddAchievement collector 2")), calls.end());
}

TEST_F(ProfileExchangeOverTheLayer, AServiceThatLetsTheProfileWinTakesItsValuesAndScores)
{
    CProfileWinsUsers profileWins;
    // Installed before the service starts, so the tick already finds the profile winning. It is a
    // local object and has to be uninstalled before the test returns.
    GUsersService.Install(profileWins);
    Start();
    GSaveSystem.Tick();
    // The changed statistics are stored, the uploads answered.
    GUsers.Update();
    GUsers.Update();
    const std::string stats = m_service.ReadFile("stats.txt");
    // The file started with 4 deaths; 2 is the script profile's number.
    EXPECT_NE(stats.find("i 2 Deaths"), std::string::npos) << stats;
    EXPECT_NE(stats.find("i 999 TotalPoints"), std::string::npos) << stats;
    const struct
    {
        const char* file;
        const char* score;
    } boards[] = {{"board_Total_Score.txt", " 999 "},
                  {"board_Achievements_Score.txt", " 40 "},
                  {"board_Survival__Cemetery.txt", " 100 "},
                  {"board_Survival__Old_Town.txt", " 101 "},
                  {"board_Survival__Fortress.txt", " 102 "}};
    for (const auto& board : boards)
        EXPECT_NE(m_service.ReadFile(board.file).find(board.score), std::string::npos) << board.file;
    GUsersService.Uninstall(profileWins);
}
