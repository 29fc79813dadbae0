// The language refresh over small in-memory localisation databases and
// language configuration files: the localised choice records, the fallback to
// English, and when an unforced refresh does nothing.
#include "core/localisation/LocStringTable.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/input/InputVars.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceVars.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"
#include "tests/core/localisation/LocFiles.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Labels are in mixed case so that upper-casing shows in the results: "Easy" turns into "EASY".
// There is no UI_language_pl, which lets the PL entry show what a missing label gives.
const wchar_t* const English = LR"(AddStringTable(
    UI_letters_lowercase = "abcdefghijklmnopqrstuvwxyz",
    UI_letters_uppercase = "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    UI_language_en = "English",
    UI_language_de = "German",
    UI_difficulty_0 = "Easy",
    UI_difficulty_1 = "Normal",
    UI_difficulty_2 = "Hard",
    UI_difficulty_3 = "Brutal",
    UI_option_video_textures_low = "Low",
    UI_option_sword_default = "Standard blade",
    UI_option_sword_iceaxe = "Ice axe",
))";

// Holds fewer labels than the English table; the tests that apply German read just the ones
// present here.
const wchar_t* const German = LR"(AddStringTable(
    UI_letters_lowercase = "abcdefghijklmnopqrstuvwxyz",
    UI_letters_uppercase = "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    UI_language_en = "Englisch",
    UI_language_de = "Deutsch",
    UI_difficulty_0 = "Leicht",
))";

// The variables that the language and its configuration files set are put
// back after each test.
class Language : public TGlobalStateTest<CLocFilesTest>
{
protected:
    // The base fixture is set up first, then the databases and configuration files, so that they
    // exist before a test's first refresh. PL is listed but has neither a database nor a
    // configuration file here.
    void SetUp() override
    {
        TGlobalStateTest<CLocFilesTest>::SetUp();
        SetFile("Database_EN", English);
        SetFile("Database_DE", German);
        // The configuration files mark that they ran through r_fov.
        SetConfig("EN", "ui_font_always_upper \"1\"\nr_fov \"71\"\n");
        SetConfig("DE", "ui_font_always_upper \"0\"\nr_fov \"72\"\n");
        GSystem.m_languages.Clear();
        GSystem.m_languages.PushBack(String("EN"));
        GSystem.m_languages.PushBack(String("DE"));
        GSystem.m_languages.PushBack(String("PL"));
        GSystem.m_appliedLanguage = String();
        GLogSystem.TraceLog(&m_log);
    }
    // Undoes SetUp in reverse: the log recorder is detached first, and the base fixture, which
    // puts the variables back, comes last.
    void TearDown() override
    {
        GLogSystem.UnTraceLog(&m_log);
        for (const String& path : m_configs)
            GFileSystem.RemoveVirtualFile(path);
        GSystem.m_appliedLanguage = String();
        GSystem.m_languages.Clear();
        TGlobalStateTest<CLocFilesTest>::TearDown();
    }

    // Registers an in-memory configuration file under the name built from the language code, for
    // example config_EN.cfg. The path is remembered because TearDown removes the files by path.
    void SetConfig(const char* code, const std::string& text)
    {
        const String path = String::PrintfToString("%sconfig_%s.cfg", StringUniFilesDirectory.c_str(), code);
        GFileSystem.SetVirtualFile(path, text.data(), static_cast<uint32_t>(text.size()));
        m_configs.push_back(path);
    }

    // Chooses a language as a setting would and refreshes. The result is RefreshLanguage's own:
    // true when a language was applied, false when an unforced call found nothing to change.
    static bool Apply(const char* language, bool force)
    {
        VLanguage.ForceSet(language);
        return GSystem.RefreshLanguage(force);
    }

    // value=label pairs of the variable's choices, narrowed.
    static std::vector<std::string> Choices(const CVar& variable)
    {
        // In a pair, first is the value stored in the variable and second the label shown. Both
        // are wide strings and are narrowed so that they can be compared with literals and printed
        // on failure.
        std::vector<std::string> out;
        for (const TPair<UniString, UniString>& choice : variable.GetInformation().m_choices)
            out.push_back(std::string(String::FromLocString(choice.first).c_str()) + "=" +
                          String::FromLocString(choice.second).c_str());
        return out;
    }

    std::vector<String> m_configs;
    CLogRecorder m_log;
};

using Strings = std::vector<std::string>;

// The English configuration turns upper-casing on, hence EASY and LOW. The fixed label "2x" keeps
// its small x, which shows that such labels skip the upper-casing as well as the lookup.
TEST_F(Language, ForcedRefreshBuildsLocalisedChoiceLists)
{
    ASSERT_TRUE(Apply("EN", true));
    EXPECT_EQ(VFov.GetInt(), 71) << "the language's configuration file ran";
    EXPECT_STREQ(GSystem.m_appliedLanguage.c_str(), "EN");

    EXPECT_EQ(Choices(VGameDifficulty), (Strings{"0=EASY", "1=NORMAL", "2=HARD", "3=BRUTAL"}));
    // The order of a list is not the order of its values: texture quality starts with 3, its low
    // setting. This matters because the first entry is also the fallback for an invalid value.
    EXPECT_EQ(Choices(VTexQuality)[0], "3=LOW");
    EXPECT_EQ(Choices(VAnisotropy)[1], "1=2x") << "fixed labels are not localised";
    EXPECT_EQ(Choices(VKatanaUseMouseDirection).size(), 3u);
    EXPECT_EQ(VGameDifficulty.GetInformation().m_type, CVar::eTypeChoice);

    // The expected Polish label is asked from the table itself, so the test does not fix how a
    // missing string looks. The lookup has to follow Apply, which loads the English database.
    const std::string missingPolish =
        String::FromLocString(GLocStringTable.GetString(String("UI_language_pl"))).c_str();
    EXPECT_EQ(Choices(VLanguage), (Strings{"EN=ENGLISH", "DE=GERMAN", "PL=" + missingPolish}))
        << "EN once and first, then the other codes with lower-case label keys";

    const Strings swords = Choices(VPlayerSword);
    // An ASSERT, since the lines below index up to entry 7.
    ASSERT_EQ(swords.size(), 8u);
    EXPECT_EQ(swords[0], "w1_sword=STANDARD BLADE");
    EXPECT_EQ(swords[6], "w1_sword_iceaxe=ICE AXE");
    // Most swords have no label in the small database, so for the order just the part before '='
    // is compared.
    const char* const order[] = {"w1_sword",
                                 "w1_sword_energetic",
                                 "w1_sword_vx_classic",
                                 "w1_sword_neon_harbor",
                                 "w1_sword_dv9_sledgehammer",
                                 "w1_sword_brass_parade",
                                 "w1_sword_iceaxe",
                                 "w1_sword_excalibat"};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(swords[i].substr(0, swords[i].find('=')), order[i]);
}

// The katana variable keeps its description through a refresh, while the other two get fixed
// English texts that are not in the database above.
TEST_F(Language, DescriptionsAreFixedOrKept)
{
    // A copy taken before the refresh, because the refresh may replace the variable's information.
    const UniString katana = VKatanaUseMouseDirection.GetInformation().m_description;
    ASSERT_TRUE(Apply("EN", true));
    EXPECT_TRUE(VKatanaUseMouseDirection.GetInformation().m_description == katana);
    EXPECT_STREQ(String::FromLocString(VPadLayoutTriggers.GetInformation().m_description).c_str(),
                 "Pad buttons layout");
    EXPECT_STREQ(String::FromLocString(VHudExpBonusMessages.GetInformation().m_description).c_str(), "Bonus exp info");
}

// A value missing from the rebuilt list is replaced by the list's first value: texture quality 7
// becomes 3. The last row is the counterpart: 11 is among the katana choices and stays.
TEST_F(Language, ValuesOutsideTheNewChoicesTakeTheFirst)
{
    struct SCase
    {
        CVar* variable;
        const char* value;
        const char* expected;
    };
    const SCase cases[] = {
        {&VPlayerSword, "w1_sword_unknown", "w1_sword"},
        {&VTexQuality, "7", "3"},
        {&VHudExpBonusMessages, "5", "2"},
        {&VKatanaUseMouseDirection, "3", "7"},
        {&VKatanaUseMouseDirection, "11", "11"},
    };
    for (const SCase& test : cases)
    {
        // The value is set before the refresh, which is what checks it. The refresh must be
        // forced: from the second row on English is already applied, and an unforced call would
        // return false and leave the value alone.
        test.variable->ForceSet(test.value);
        ASSERT_TRUE(Apply("EN", true));
        EXPECT_STREQ(test.variable->GetValue().c_str(), test.expected) << test.variable->GetName().c_str();
        // Back to the default, so that no row leaves its value behind; two rows use the same
        // variable.
        test.variable->ForceSet(test.variable->GetDefault());
    }
}

// Two marks are set that a refresh would overwrite: a field of view of 60 and a difficulty
// description of "kept". Both survive the unforced call. The forced one runs the configuration
// again and brings back 71.
TEST_F(Language, UnforcedRefreshAppliesOnlyAChange)
{
    ASSERT_TRUE(Apply("EN", true));
    VFov.ForceSet(60);
    VGameDifficulty.SetInformation(CVar::CVarInformation("kept", CVar::eTypeText));
    EXPECT_FALSE(Apply("EN", false));
    EXPECT_EQ(VFov.GetInt(), 60) << "no configuration file for an unchanged language";
    EXPECT_STREQ(String::FromLocString(VGameDifficulty.GetInformation().m_description).c_str(), "kept");
    EXPECT_TRUE(Apply("EN", true)) << "forced, everything is applied again";
    EXPECT_EQ(VFov.GetInt(), 71);

    // No force is needed here, as DE differs from the applied EN; 72 proves that the German
    // configuration ran.
    ASSERT_TRUE(Apply("DE", false));
    EXPECT_EQ(VFov.GetInt(), 72);
    EXPECT_STREQ(GSystem.m_appliedLanguage.c_str(), "DE");
    // The German file turns upper-casing off before the labels are built.
    EXPECT_EQ(Choices(VGameDifficulty)[0], "0=Leicht");
    EXPECT_EQ(Choices(VLanguage)[1], "DE=Deutsch");
}

// XX has no database. The refresh logs this once, switches the variable itself to EN and carries
// on with the English database and configuration, so it still returns true.
TEST_F(Language, MissingDatabaseFallsBackToEnglish)
{
    ASSERT_TRUE(Apply("XX", true));
    EXPECT_EQ(m_log.Count("Cannot read loc database: Database_XX\n"), 1);
    EXPECT_STREQ(VLanguage.GetValue().c_str(), "EN");
    EXPECT_STREQ(GSystem.m_appliedLanguage.c_str(), "EN");
    EXPECT_EQ(VFov.GetInt(), 71) << "English configuration";
    EXPECT_EQ(Choices(VGameDifficulty)[0], "0=EASY");
}

// With an empty list, EN is the one choice offered. DE is applied first, so that choice carries
// the German label "Englisch"; then DE fails the check against the list and the variable falls
// back to EN. Applied language and variable now differ, and the unforced call resolves this by
// applying English.
TEST_F(Language, ListedLanguagesOnlyStayChosen)
{
    GSystem.m_languages.Clear();
    ASSERT_TRUE(Apply("DE", true));
    EXPECT_STREQ(GSystem.m_appliedLanguage.c_str(), "DE") << "its database and configuration were applied";
    EXPECT_EQ(Choices(VLanguage), (Strings{"EN=Englisch"}));
    EXPECT_STREQ(VLanguage.GetValue().c_str(), "EN") << "an unlisted code falls back to the first choice";
    EXPECT_TRUE(GSystem.RefreshLanguage(false)) << "so the next unforced call applies English";
    EXPECT_STREQ(GSystem.m_appliedLanguage.c_str(), "EN");
}
} // namespace
