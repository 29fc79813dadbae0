// The variable registry: each variable's commands and their answers, the
// prefix search, the column listing, configuration lines and defaults.
#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "tests/engine/console/ConsoleTestSupport.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A variable of this file, built during static initialisation like every
// engine variable, whatever the order in which the files are linked.
CVar VStaticVariable(String("tv_static"), String("3"), 0, CVar::CVarInformation("Static", CVar::eTypeInt));

// Building a CVar registers it, and its destruction takes it out again. As members of the fixture,
// these three are made anew for each test, so changes to a value or default do not carry over.
class CVarsTest : public CGlobalStateTest
{
protected:
    // The constructor's value also becomes the default, so both start at 65 and can then be
    // changed separately.
    CVar m_fov{String("tv_fov"), String("65"), 0,
               CVar::CVarInformation("Vertical field of view - real", CVar::eTypeInt, 50, 90)};
    // Read-only applies to the console commands; code can still change the value through
    // GSetVarInt or ForceSet.
    CVar m_locked{String("tv_locked"), String("data_scripts.bin"), CVar::eFlagReadOnly,
                  CVar::CVarInformation("Compiled scripts file", CVar::eTypeText)};
    CVar m_unsaved{String("tv_unsaved"), String0, CVar::eFlagNotStored,
                   CVar::CVarInformation("Not stored", CVar::eTypeBool)};
};
} // namespace

// Each case checks value and default together, so a command that changes the wrong one of the two
// is caught.
struct SVarCommandCase
{
    const char* line;
    CCommands::ECommandCall mode;
    SCommandAnswer answer;
    const char* value;    // tv_fov afterwards
    const char* fallback; // its default afterwards
};

void PrintTo(const SVarCommandCase& c, std::ostream* out) { *out << c.line << " (mode " << c.mode << ")"; }

// Each case gets its own tv_fov at 65, which makes the cases independent of their order.
class CVarsCommand : public CVarsTest, public ::testing::WithParamInterface<SVarCommandCase>
{
};

TEST_P(CVarsCommand, AnswersAndChanges)
{
    const SVarCommandCase& c = GetParam();
    EXPECT_EQ(RunLine(c.line, c.mode), c.answer);
    EXPECT_STREQ(m_fov.GetValue().c_str(), c.value);
    EXPECT_STREQ(m_fov.GetDefault().c_str(), c.fallback);
    // Checked in every case, so a refused write that changed the value anyway would show.
    EXPECT_STREQ(m_locked.GetValue().c_str(), "data_scripts.bin");
}

// The four lines of a report are description, value, type and default. The plain and the default:
// command give the same report when called without a value.
const char* const FovReport = "Vertical field of view - real\ntv_fov = \"65\"\nint\ndefault = \"65\"";
constexpr auto Execute = CCommands::eCommandCallExecute;
constexpr auto Help = CCommands::eCommandCallHelp;

// A value is stored as typed, so 0.5e2 stays "0.5e2" and is not rewritten as 50. The default: form
// changes the default and leaves the value alone. Help answers with the usage text before words
// are counted, so "tv_fov 1 2" is an error only when executed.
INSTANTIATE_TEST_SUITE_P(
    Cases, CVarsCommand,
    ::testing::Values(
        SVarCommandCase{"tv_fov 70", Execute, {true, "tv_fov=\"70\""}, "70", "65"},
        SVarCommandCase{"tv_fov \"0.5e2\"", Execute, {true, "tv_fov=\"0.5e2\""}, "0.5e2", "65"},
        SVarCommandCase{"default:tv_fov 70", Execute, {true, "default tv_fov=\"70\""}, "65", "70"},
        SVarCommandCase{"tv_fov", Execute, {true, FovReport}, "65", "65"},
        SVarCommandCase{"default:tv_fov", Execute, {true, FovReport}, "65", "65"},
        SVarCommandCase{"tv_fov 1 2", Execute, {false, "Too many parameters"}, "65", "65"},
        SVarCommandCase{"default:tv_fov", Help, {true, "Usage: default:tv_fov <value>"}, "65", "65"},
        SVarCommandCase{"tv_fov 1 2", Help, {true, "Usage: tv_fov <value>"}, "65", "65"},
        SVarCommandCase{"tv_locked x", Execute, {false, "tv_locked is readonly"}, "65", "65"},
        SVarCommandCase{"default:tv_locked x", Execute, {false, "tv_locked is readonly"}, "65", "65"},
        SVarCommandCase{"tv_locked",
                        Execute,
                        {true, "Compiled scripts file\ntv_locked = \"data_scripts.bin\"\ntext\n"
                               "default = \"data_scripts.bin\""},
                        "65",
                        "65"},
        SVarCommandCase{
            "tv_fov 80", CCommands::eCommandCallRelease, {false, "Unsupported call mode: Help"}, "65", "65"}));

// The value stays at 65 although it equalled the default before the change: a variable does not
// follow its default.
TEST_F(CVarsTest, ReportShowsAChangedDefaultBesideTheValue)
{
    RunLine("default:tv_fov 70");
    EXPECT_EQ(RunLine("tv_fov"),
              (SCommandAnswer{true, "Vertical field of view - real\ntv_fov = \"65\"\nint\ndefault = \"70\""}));
}

// Uses no fixture, since the variable lives as long as the process. The value 4 therefore remains
// after this test, while the default keeps the constructor's 3.
TEST(CVarsStatic, VariableBuiltBeforeMainIsRegisteredWithItsCommands)
{
    EXPECT_EQ(GVars.FindVar(String("tv_static")), &VStaticVariable);
    EXPECT_EQ(RunLine("tv_static 4"), (SCommandAnswer{true, "tv_static=\"4\""}));
    EXPECT_EQ(RunLine("default:tv_static"), (SCommandAnswer{true, "Static\ntv_static = \"4\"\nint\ndefault = \"3\""}));
}

TEST_F(CVarsTest, LookupsByName)
{
    EXPECT_EQ(GVars.FindVar(String("tv_fov")), &m_fov);
    EXPECT_EQ(GVars.GetVar(String("tv_none")), nullptr);
    EXPECT_EQ(GGetVarInt("tv_fov"), 65);
    // An unknown name reads as 0, which the caller cannot tell from a variable holding 0; FindVar
    // or GetVar can settle that.
    EXPECT_EQ(GGetVarInt("tv_none"), 0);
    // Succeeds on a read-only variable, and on one of text type, which then reads back as the
    // number 3.
    EXPECT_TRUE(GSetVarInt("tv_locked", 3));
    EXPECT_EQ(m_locked.GetInt(), 3);
    EXPECT_FALSE(GSetVarInt("tv_none", 3));
}

// A second variable under a taken name replaces the first, and only the
// registered one is held; a variable gone is held no longer.
TEST_F(CVarsTest, HoldsOnlyTheVariableRegisteredUnderItsName)
{
    EXPECT_TRUE(GVars.Holds(&m_fov));
    const CVar* gone = nullptr;
    {
        CVar second{String("tv_fov"), String("70"), 0, CVar::CVarInformation("Second", CVar::eTypeInt)};
        EXPECT_TRUE(GVars.Holds(&second));
        EXPECT_FALSE(GVars.Holds(&m_fov));
        gone = &second;
    }
    // The variable no longer exists, so Holds may only compare the address and must not read
    // through it.
    EXPECT_FALSE(GVars.Holds(gone));
    // Removing the second variable does not bring the first one back: the name stays free although
    // m_fov still exists.
    EXPECT_FALSE(GVars.Holds(&m_fov));
    EXPECT_EQ(GVars.FindVar(String("tv_fov")), nullptr);
    EXPECT_FALSE(GVars.Holds(nullptr));
}

// Names are sorted without regard to case: tv_show_Box_b comes after tv_show_box_a, where plain
// character order would put the capital B first. The common prefix does respect case and stops at
// "tv_show_", before the B and b that differ.
TEST_F(CVarsTest, PrefixSearchReturnsSortedWritableNamesAndTheirCommonPrefix)
{
    CVar b(String("tv_show_Box_b"), String0, 0, CVar::CVarInformation());
    CVar a(String("tv_show_box_a"), String0, 0, CVar::CVarInformation());
    CVar plain(String("tv_show_box"), String0, 0, CVar::CVarInformation());
    // Matches the prefix but is read-only, so the search below finds three names and not four.
    CVar hidden(String("tv_show_box_hidden"), String0, CVar::eFlagReadOnly, CVar::CVarInformation());

    unsigned count = 0;
    String common;
    const String* names = GVars.FindVarsByPrefix(String("tv_show_"), count, common);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(names[0], String("tv_show_box"));
    EXPECT_EQ(names[1], String("tv_show_box_a"));
    EXPECT_EQ(names[2], String("tv_show_Box_b"));
    EXPECT_EQ(common, String("tv_show_"));

    // The prefix itself is matched with case, which leaves out tv_show_Box_b. With a single match
    // the common prefix is the full name.
    GVars.FindVarsByPrefix(String("tv_show_box_"), count, common);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(common, String("tv_show_box_a"));

    GVars.FindVarsByPrefix(String("tv_nothing"), count, common);
    EXPECT_EQ(count, 0u);
    // With no match the common prefix is reset, so a caller does not keep the one from an earlier
    // search.
    EXPECT_EQ(common, StringEmpty);
}

// Each name is followed by at least one space. So 19 characters fill 20 columns, but 20 characters
// need 40, and 25 also take 40 with 15 spaces.
TEST(CVarsColumns, NamesTakeWholeMultiplesOfTwentyColumns)
{
    const String names[] = {String(std::string(19, 'a').c_str()), String(std::string(20, 'b').c_str()),
                            String(std::string(25, 'c').c_str())};
    TDynArray<char> out;
    // Content already in the array; it must not appear in front of the first name.
    out.PushBack('x');
    GVars.PrintVars(out, names, 3);
    const std::string expected = std::string(19, 'a') + " " + std::string(20, 'b') + std::string(20, ' ') +
                                 std::string(25, 'c') + std::string(15, ' ');
    // The count includes the closing zero, 101 for 100 columns of text.
    ASSERT_EQ(out.Count(), expected.size() + 1);
    EXPECT_EQ(std::string(out.Data()), expected);

    GVars.PrintVars(out, names, 0);
    EXPECT_EQ(out.Count(), expected.size() + 2); // only a terminator appended
}

// The widths follow the same rule as for variables, 20 plus 40 columns here, but the output is a
// string, so printing no names leaves its length at 60.
TEST(CCommandsColumns, NamesTakeWholeMultiplesOfTwentyColumns)
{
    const String names[] = {String("ab"), String(std::string(20, 'n').c_str())};
    CDynString out;
    GCommands.PrintCommands(out, names, 2);
    EXPECT_EQ(std::string(out.c_str()), "ab" + std::string(18, ' ') + std::string(20, 'n') + std::string(20, ' '));
    GCommands.PrintCommands(out, names, 0);
    EXPECT_EQ(out.Length(), 60u);

    // Both start with values a search would not produce, which shows that the count is written
    // while the common prefix is left untouched, unlike in FindVarsByPrefix.
    unsigned count = 7;
    String common("kept");
    EXPECT_EQ(GCommands.FindCommandsByPrefix(String("tv_"), count, common), GStringsBuffer);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(common, String("kept"));
}

// Saving covers the whole registry, not just the fixture: ui_font_always_upper is not defined in
// this test. Read-only variables and those flagged as not stored are left out.
TEST_F(CVarsTest, SaveWritesStoredWritableVariablesAsConfigurationLines)
{
    const String path("memory:tv_config.cfg");
    GFileSystem.SetVirtualFile(path, nullptr, 4096);
    m_fov.Set(70);
    GVars.SaveToFile(GFileSystem.OpenFileForWrite(path));
    // Copied into a standard string before the virtual file is removed, so the checks work on text
    // of their own.
    const std::string text = GFileSystem.ReadFileToString(path).c_str();
    GFileSystem.RemoveVirtualFile(path);

    EXPECT_NE(text.find("tv_fov \"70\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ui_font_always_upper \"1\"\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("tv_locked"), std::string::npos);
    EXPECT_EQ(text.find("tv_unsaved"), std::string::npos);
    // The last line is ended like the others, so text appended later would start on a new line.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(CVarsTest, RestoreDefaultsSkipsReadOnlyVariables)
{
    m_fov.Set(70);
    // Puts a value different from the default into the read-only variable; otherwise skipping it
    // and restoring it would look the same.
    m_locked.ForceSet("changed");
    m_unsaved.Set(1);
    GVars.RestoreDefaults();
    EXPECT_EQ(m_fov.GetInt(), 65);
    EXPECT_STREQ(m_locked.GetValue().c_str(), "changed");
    // Being left out of the saved file does not exempt a variable from being reset.
    EXPECT_EQ(m_unsaved.GetInt(), 0);
}
