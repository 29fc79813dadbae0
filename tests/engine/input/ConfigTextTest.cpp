// A profile's configuration text run headless: assignments, "default:"
// lines, bind lines and command lines with quotes and separators, then the
// answers of the console and the default action keys.
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "tests/engine/console/ConsoleTestSupport.h"
#include "tests/engine/input/ClientTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One entry for each tx_echo call, in the order they ran; SetUp empties it before the text runs.
std::vector<std::string> GEchoes;

bool Echo(CCommands::ECommandCall, const TDynArray<String>& args, CCommands::CCommandCallReturn&)
{
    std::string words;
    // Argument 0 is the command's own name, so the words start at 1. The "|" between them shows
    // where the parser split: 'a;b' "c d" gives "a;b|c d", two arguments with their quotes gone.
    for (uint32_t i = 1; i < args.Count(); ++i)
        words += (i > 1 ? "|" : "") + std::string(args[i].c_str());
    GEchoes.push_back(words);
    return true;
}

// The last line fails on purpose before its tx_echo. The bind line with the unknown key also
// fails, but lines after it still run, so one failing line does not end the text.
const char* const ProfileText = "# profile configuration\r\n"
                                "tx_fov \"70\"\r\n"
                                "default:tx_fov \"75\"\r\n"
                                "tx_volume \"0.567\"\r\n"
                                "tx_name \"say \\\"hi\\\"; \\\\ok\\nnext\"\r\n"
                                "ui_font_always_upper \"0\"\r\n"
                                "tx_unsaved \"5\"\r\n"
                                "tx_locked \"x\"\r\n"
                                "bind +mouse_left \"+attack\"\r\n"
                                "bind -mouse_left \"-attack\"\r\n"
                                "bind \"+shift+w\" \"+sprint\" \"0\"\r\n"
                                "bind ctrl+f5 \"quicksave; tx_echo saved\"\r\n"
                                "bind nokey \"x\"\r\n"
                                "  tx_echo 'a;b' \"c d\";tx_echo e \r\n"
                                "tx_fov 1 2; tx_echo never\r\n";

class ConfigText : public CClientTest
{
protected:
    // The variables below are members, so they are already registered when the text names them.
    // The command tx_echo has to be registered here before the text runs.
    void SetUp() override
    {
        CClientTest::SetUp();
        GCommands.RegisterFunction(String("tx_echo"), Echo, 3);
        GEchoes.clear();
        ASSERT_TRUE(GCommands.ExecuteFileAsString(String(ProfileText)));
    }
    void TearDown() override
    {
        // This variable is global and outlives the fixture, unlike the tx_ members, so the "0"
        // from the text would leak into later tests.
        VUIFontAlwaysUpper.ForceSet(VUIFontAlwaysUpper.GetDefault());
        GCommands.UnRegisterFunction(String("tx_echo"));
        CClientTest::TearDown();
    }

    CVar m_fov{String("tx_fov"), String("65"), 0,
               CVar::CVarInformation("Vertical field of view - real", CVar::eTypeInt, 50, 90)};
    // The last number is the step: values are cut to multiples of 0.01.
    CVar m_volume{String("tx_volume"), String("0.25"), 0,
                  CVar::CVarInformation("Set global sound volume", CVar::eTypeFloat, 0, 1, 0.01f)};
    CVar m_name{String("tx_name"), StringEmpty, 0, CVar::CVarInformation("", CVar::eTypeText)};
    // A value for a variable with this flag is ignored when it comes from the text, so the "5" has
    // no effect.
    CVar m_unsaved{String("tx_unsaved"), String0, CVar::eFlagNotStored, CVar::CVarInformation("", CVar::eTypeInt)};
    CVar m_locked{String("tx_locked"), String("ro"), CVar::eFlagReadOnly, CVar::CVarInformation()};
};
} // namespace

TEST_F(ConfigText, VariablesTakeTheirForms)
{
    EXPECT_STREQ(m_fov.GetValue().c_str(), "70");
    EXPECT_EQ(m_fov.GetInt(), 70);
    EXPECT_FLOAT_EQ(m_fov.GetFloat(), 70.0f);
    // The "default:" line replaces only the default; the 70 assigned before it stays the current
    // value.
    EXPECT_STREQ(m_fov.GetDefault().c_str(), "75");
    // 0.567 is cut down to the step, not rounded, which would give 0.57.
    EXPECT_STREQ(m_volume.GetValue().c_str(), "0.56");
    EXPECT_FLOAT_EQ(m_volume.GetFloat(), 0.56f);
    EXPECT_EQ(m_volume.GetInt(), 0);
    // Inside quotes only the escaped quote is resolved. The double backslash and the backslash
    // before "n" stay as written, and the semicolon does not end the command.
    EXPECT_STREQ(m_name.GetValue().c_str(), "say \"hi\"; \\\\ok\\nnext");
    EXPECT_EQ(VUIFontAlwaysUpper.GetInt(), 0);
    EXPECT_STREQ(VUIFontAlwaysUpper.GetValue().c_str(), "0");
    EXPECT_EQ(m_unsaved.GetInt(), 0);
    EXPECT_STREQ(m_locked.GetValue().c_str(), "ro");
}

TEST_F(ConfigText, CommandLinesRunInOrderUntilAFailure)
{
    // The last line stops at "tx_fov 1 2", so "never" is missing. "saved" is missing too, because
    // binding a command line stores it without running it.
    EXPECT_EQ(GEchoes, (std::vector<std::string>{"a;b|c d", "e"}));
}

TEST_F(ConfigText, BindLinesFillTheirSlots)
{
    EXPECT_EQ(Press("mouse_left"), "+attack");
    EXPECT_EQ(Release("mouse_left"), "-attack");
    // The second argument picks the modifier slot: 1 finds what "+shift+w" stored, 4 what
    // "ctrl+f5" stored.
    EXPECT_EQ(Press("w", 1), "+sprint");
    // The trailing "0" of the bind line clears the primary mark, which belongs to the whole key
    // and not to one modifier slot.
    EXPECT_FALSE(GClient.m_binds[int('w')].m_primary);
    EXPECT_EQ(Plain("f5", 4), "quicksave; tx_echo saved");
    TMap<String, CCommandBind> bound;
    GClient.GetAllBindings(bound, nullptr);
    // Five bind lines were given, but the one with the unknown key stores nothing.
    EXPECT_EQ(bound.Count(), 4u);
}

TEST_F(ConfigText, ConsoleAnswersAndErrors)
{
    // The rows run in order on the same variables: "tx_volume" alone reports the 0.5 that the row
    // before it assigned. Its default is still 0.25, since the text has no "default:" line for it.
    // An on/off variable turns 7 into 1.
    const struct
    {
        const char* line;
        SCommandAnswer answer;
    } cases[] = {
        {"tx_fov", {true, "Vertical field of view - real\ntx_fov = \"70\"\nint\ndefault = \"75\""}},
        {"tx_volume 0.5", {true, "tx_volume=\"0.5\""}},
        {"tx_volume", {true, "Set global sound volume\ntx_volume = \"0.5\"\nfloat [0,1]\ndefault = \"0.25\""}},
        {"ui_font_always_upper 7", {true, "ui_font_always_upper=\"1\""}},
        {"d_loc_force_condition pad", {true, "d_loc_force_condition=\"pad\""}},
        {"d_loc_force_condition \"\"", {true, "d_loc_force_condition=\"\""}},
        {"tx_fov 1 2", {false, "Too many parameters"}},
        {"tx_locked 1", {false, "tx_locked is readonly"}},
        {"bind nokey x", {false, "Unknown key code: nokey"}},
        {"tx_nothing", {false, "Unknown function: tx_nothing"}},
        {"tx_echo;;", {false, "Parse error"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunLine(c.line), c.answer) << c.line;
}

TEST_F(ConfigText, ActionsGetDefaultKeysOnlyWhereTheKeyIsFree)
{
    // Runs after the text, so the defaults see the keys that the bind lines already took.
    GClient.RefreshBindings();
    // A key counts as taken when one of its modifier slots is filled: "+shift+w" keeps plain "w"
    // from "+move_forward", and "ctrl+f5" keeps plain "f5" from "quicksave".
    const struct
    {
        int row;
        const char* primary;
        const char* secondary;
    } cases[] = {
        {1, "mouse_left", ""},  // bound by the file
        {2, "mouse_right", ""}, // default
        {19, "", ""},           // "+move_forward": "w" holds a binding
        {26, "shift+w", ""},    // "+sprint", a secondary key alone
        {25, "space", ""},      // "+jump"
        {36, "", ""},           // "quicksave": "f5" holds another command line
        {37, "f9", ""},         // "load"
    };
    for (const auto& c : cases)
    {
        const CClient::CKeyInfo& row = GClient.m_actions[c.row];
        // The first column is filled first: "shift+w" was bound as secondary, but stands here
        // because the action has no primary key.
        EXPECT_STREQ(row.m_keys[0].c_str(), c.primary) << row.m_commands[0].c_str();
        EXPECT_STREQ(row.m_keys[1].c_str(), c.secondary) << row.m_commands[0].c_str();
    }
}
