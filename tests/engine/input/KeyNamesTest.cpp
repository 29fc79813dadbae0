// Key codes and key names, and the modifier prefixes.
#include "tests/engine/console/ConsoleTestSupport.h"
#include "tests/engine/input/ClientTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

// Checks the table between key names and key codes in both directions, then the modifier prefixes
// and the help of "bind", which are built on the same names. The name tests read the GClient table
// that Init fills, so a key added to or dropped from it also shifts the count of 107 used in two
// tests. The prefix functions are static and are called without the client fixture.
TEST_F(CClientTest, KeyNamesMapToTheirCodes)
{
    const std::pair<const char*, int> cases[] = {
        {"a", 97},           {"z", 122},
        {"0", 48},           {"9", 57},
        {"numpad0", 172},    {"numpad5", 177},
        {"num_5", 148},      {"f1", 149},
        {"f15", 163},        {"mouse_wheel_up", 171},
        {"mouse_left", 164}, {"mouse_double_click", 165},
        {"-", 45},           {"minus", 146},
        {"=", 61},           {"plus", 147},
        {"\\", 92},          {"'", 39},
        {"semicolon", 59},   {"`", 96},
        {"space", 32},       {"shift_left", 138},
        {"ctrl", 137},       {"alt", 136},
        {"backspace", 8},
    };
    for (const auto& [name, code] : cases)
    {
        EXPECT_EQ(Code(name), code) << name;
        EXPECT_STREQ(GClient.m_keyStates[code].m_name.c_str(), name);
    }
    // Lookup matches case and takes the exact name: "A" is not folded to "a", and ";" has to be
    // written "semicolon". The empty string gives -1 too, although slots without a key, such as
    // 200, have an empty name.
    for (const char* unknown : {"A", "F1", "Space", "num5", ";", ""})
        EXPECT_EQ(Code(unknown), -1) << unknown;
    EXPECT_EQ(GClient.m_keyCodes.Count(), 107u);
    EXPECT_TRUE(GClient.m_keyStates[200].m_name.IsEmpty());
}

TEST_F(CClientTest, SecondInitChangesNothing)
{
    const String name = GClient.m_keyStates[97].m_name;
    GClient.Init();
    // A count still at 107 shows that the second Init added no names.
    EXPECT_EQ(GClient.m_keyCodes.Count(), 107u);
    EXPECT_EQ(GClient.m_keyStates[97].m_name, name);
    // The name "bind" is already taken, so registering it again is refused.
    EXPECT_FALSE(GCommands.RegisterFunction(String("bind"), CClient::ClientCommandsFunction, 3));
}

TEST(KeyModifiers, PrefixesForDisplayAndForBindingKeys)
{
    // The set is a bit mask: 1 shift, 2 alt, 4 ctrl. Set 5 is 4 + 1, shown as "Ctrl+Shift+" but
    // written "shift+ctrl+" in a binding, because the two prefixes list the modifiers in different
    // orders. Bit 8 is no modifier and adds nothing.
    const struct
    {
        int set;
        const char* display;
        const char* binding;
    } cases[] = {
        {0, "", ""},
        {1, "Shift+", "shift+"},
        {2, "Alt+", "alt+"},
        {4, "Ctrl+", "ctrl+"},
        {5, "Ctrl+Shift+", "shift+ctrl+"},
        {6, "Alt+Ctrl+", "ctrl+alt+"},
        {7, "Alt+Ctrl+Shift+", "shift+ctrl+alt+"},
        {8, "", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(CClient::KeyModifiersPrefix(c.set).c_str(), c.display) << c.set;
        EXPECT_STREQ(CClient::BindModifiersPrefix(c.set).c_str(), c.binding) << c.set;
    }
    // The prefix is rebuilt in display order, while the key name behind it stays as the binding
    // spells it.
    EXPECT_STREQ(CClient::BindingKeyDisplayName(String("shift+ctrl+space")).c_str(), "Ctrl+Shift+space");
    EXPECT_STREQ(CClient::BindingKeyDisplayName(String("mouse_left")).c_str(), "mouse_left");
}

TEST_F(CClientTest, BindHelpListsTheSyntaxAndEveryKeyNameInColumns)
{
    const SCommandAnswer answer = RunLine("bind", CCommands::eCommandCallHelp);
    EXPECT_TRUE(answer.ok);
    const std::string head = "usage: bind [+|-][shift+][ctrl+][alt+]<key> <command>\nkey codes:\n";
    ASSERT_EQ(answer.text.compare(0, head.size(), head), 0) << answer.text;
    // Each name is followed by 10 - ((length - 1) mod 10) blanks: one after
    // "mouse_left" (10 characters), ten after "arrow_right" (11).
    EXPECT_NE(answer.text.find("mouse_left "), std::string::npos);
    EXPECT_EQ(answer.text.find("mouse_left  "), std::string::npos);
    EXPECT_NE(answer.text.find("arrow_right" + std::string(10, ' ')), std::string::npos);
    // Help asked for on a line that already has a key and a command succeeds with no text.
    EXPECT_EQ(RunLine("bind k +jump", CCommands::eCommandCallHelp), (SCommandAnswer{true, ""}));
}
