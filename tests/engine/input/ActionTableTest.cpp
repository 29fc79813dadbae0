// The controls-menu action table: default keys for unbound actions, the
// keys found for bound ones, and keys with modifiers kept in binding form.
#include "core/localisation/LocStringTable.h"
#include "tests/engine/input/ClientTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Checks what RefreshBindings makes of the rows in GClient.m_actions and of the key slots behind
// them. A test binds its keys first, refreshes, then picks a row by its press command with Row and
// flattens its keys with Keys, while Press, Release and Plain read the slots directly. The refresh
// has to come after the bindings, because the rows are compared with what was bound at that
// moment. The fixture clears all bindings around each test, so a default key is free unless the
// test itself took it.
struct SDefaultAction
{
    const char* press;
    const char* release;
    const char* key;
};

// The 35 actions in table order with their default keys.
const SDefaultAction DefaultActions[] = {
    {"+attack", "-attack", "mouse_left"},
    {"+attack2", "-attack2", "mouse_right"},
    {"fast_attack", "", "q"},
    {"+weapon_reload", "-weapon_reload", "r"},
    {"select_weapon 1", "", "1"},
    {"select_weapon 2", "", "2"},
    {"select_weapon 3", "", "3"},
    {"select_weapon 4", "", "4"},
    {"select_weapon 5", "", "5"},
    {"select_weapon 6", "", "6"},
    {"select_weapon 7", "", "7"},
    {"select_weapon 8", "", "8"},
    {"select_weapon 9", "", "9"},
    {"weapon_last", "", "t"},
    {"weapon_next", "", "mouse_wheel_up"},
    {"weapon_prev", "", "mouse_wheel_down"},
    {"+zoom", "-zoom", "x"},
    {"+move_forward", "-move_forward", "w"},
    {"+move_back", "-move_back", "s"},
    {"+move_left", "-move_left", "a"},
    {"+move_right", "-move_right", "d"},
    {"+rotate_left", "-rotate_left", "arrow_left"},
    {"+rotate_right", "-rotate_right", "arrow_right"},
    {"+jump", "-jump", "space"},
    {"+sprint", "-sprint", "shift_left"},
    {"+look_up", "-look_up", "arrow_up"},
    {"+look_down", "-look_down", "arrow_down"},
    {"+crouch", "-crouch", "c"},
    {"+use", "-use", "e"},
    {"flashlight_toggle", "", "f"},
    {"menu_upgrades", "", "u"},
    {"ingame_status", "", "tab"},
    {"menu_achievements", "", "i"},
    {"quicksave", "", "f5"},
    {"load", "", "f9"},
};

const char* const Headings[] = {"UI_option_controls_combat", "UI_option_controls_movement", "UI_option_controls_misc"};

// Returns the first row with this press command. A missing row fails the test without stopping it,
// and the caller gets an empty static row that it can still read.
const CClient::CKeyInfo& Row(const char* press)
{
    for (const CClient::CKeyInfo& row : GClient.m_actions)
    {
        if (row.m_commands[0] == String(press))
            return row;
    }
    static const CClient::CKeyInfo none(UniStringEmpty, StringEmpty, StringEmpty, StringEmpty, StringEmpty);
    ADD_FAILURE() << "no row for " << press;
    return none;
}

// The two shown keys come first, then the two bound ones; an unused place is an empty string. One
// key on jump gives {"space", "", "space", ""}.
std::vector<std::string> Keys(const CClient::CKeyInfo& row)
{
    return {row.m_keys[0].c_str(), row.m_keys[1].c_str(), row.m_boundKeys[0].c_str(), row.m_boundKeys[1].c_str()};
}
} // namespace

TEST_F(CClientTest, RefreshWithoutBindingsBindsEveryDefaultKey)
{
    GClient.RefreshBindings();
    ASSERT_EQ(GClient.m_actions.Count(), 38u);
    uint32_t action = 0;
    int heading = 0;
    for (const CClient::CKeyInfo& row : GClient.m_actions)
    {
        // Heading rows have no press command. They advance a counter of their own, so the action
        // index stays in step with its table: 35 actions and 3 headings make the 38 rows.
        if (row.m_commands[0].IsEmpty())
        {
            EXPECT_EQ(row.m_label, GLocStringTable.GetString(String(Headings[heading++])));
            EXPECT_TRUE(row.m_keys[0].IsEmpty());
            continue;
        }
        const SDefaultAction& expected = DefaultActions[action++];
        EXPECT_STREQ(row.m_commands[0].c_str(), expected.press);
        EXPECT_STREQ(row.m_commands[1].c_str(), expected.release);
        EXPECT_STREQ(row.m_defaultKeys[0].c_str(), expected.key);
        EXPECT_TRUE(row.m_defaultKeys[1].IsEmpty());
        EXPECT_EQ(Keys(row), (std::vector<std::string>{expected.key, "", expected.key, ""})) << expected.press;
        EXPECT_EQ(Press(expected.key), expected.press);
        EXPECT_EQ(Release(expected.key), expected.release);
    }
    EXPECT_EQ(heading, 3);
    EXPECT_EQ(action, 35u);
    // 164 is the code of mouse_left. The lookup is already current here, without a separate call
    // to RefreshCommandToKey.
    EXPECT_EQ(GClient.m_commandKeys.Find(String("+attack"))->second[0], 164);
}

TEST_F(CClientTest, SecondRefreshChangesNothing)
{
    GClient.RefreshBindings();
    TMap<String, CCommandBind> first;
    GClient.GetAllBindings(first, nullptr);
    GClient.RefreshBindings();
    TMap<String, CCommandBind> second;
    GClient.GetAllBindings(second, nullptr);
    EXPECT_EQ(first.Count(), second.Count());
    EXPECT_EQ(Keys(Row("+jump")), (std::vector<std::string>{"space", "", "space", ""}));
}

TEST_F(CClientTest, TakenDefaultKeyLeavesTheActionWithoutKeys)
{
    GClient.Bind(String("w"), String("say taken"), true);
    // A release slot under alt is enough to make s count as taken, although the default would have
    // gone into a different slot of that key.
    GClient.Bind(String("-alt+s"), String("say taken"), true);
    GClient.RefreshBindings();
    EXPECT_EQ(Keys(Row("+move_forward")), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(Keys(Row("+move_back")), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(Plain("w"), "say taken");
    EXPECT_EQ(Press("w"), "");
}

TEST_F(CClientTest, PrimaryKeyIsShownFirst)
{
    // k has the lower code (107 against 164) and is bound first, so neither order would put
    // mouse_left in front. Its primary flag does.
    GClient.Bind(String("+k"), String("+attack"), false);
    GClient.Bind(String("+mouse_left"), String("+attack"), true);
    GClient.RefreshBindings();
    EXPECT_EQ(Keys(Row("+attack")), (std::vector<std::string>{"mouse_left", "k", "mouse_left", "k"}));
}

TEST_F(CClientTest, OnlyTwoKeysAreShownAndReleaseBindingsDoNotCount)
{
    for (const char* key : {"+e", "+g", "+h"})
        GClient.Bind(String(key), String("+use"), true);
    GClient.Bind(String("-z"), String("-crouch"), true);
    GClient.RefreshBindings();
    EXPECT_EQ(Keys(Row("+use")), (std::vector<std::string>{"e", "g", "e", "g"}));
    // The third key is left out of the row but stays bound.
    EXPECT_EQ(Press("h"), "+use");
    // Actions are found by their press command: "c" becomes the crouch key.
    EXPECT_EQ(Keys(Row("+crouch")), (std::vector<std::string>{"c", "", "c", ""}));
    EXPECT_EQ(Release("z"), "-crouch");
}

TEST_F(CClientTest, ModifiedKeysStayInBindingFormSoSavingKeepsTheModifier)
{
    GClient.Bind(String("+space"), String("+jump"), true);
    GClient.Bind(String("+shift+space"), String("+jump"), true);
    GClient.RefreshBindings();
    const CClient::CKeyInfo& row = Row("+jump");
    EXPECT_EQ(Keys(row), (std::vector<std::string>{"space", "shift+space", "space", "shift+space"}));
    // The display name cannot be used for binding: "Shift+" with a capital is not read as a
    // modifier, so the key would land in set 0.
    EXPECT_STREQ(CClient::BindingKeyDisplayName(row.m_keys[1]).c_str(), "Shift+space");

    // What the key-bindings page does on saving.
    const String keys[] = {row.m_keys[0], row.m_keys[1]};
    // Both commands are cleared first, or a key dropped from the row would keep its old slot.
    GClient.UnbindCommand(row.m_commands[0]);
    GClient.UnbindCommand(row.m_commands[1]);
    for (int i = 0; i < 2; ++i)
    {
        // With i = 1 this binds +shift+space and -shift+space. The primary flag belongs to the
        // whole key, so this second pass leaves space secondary for set 0 too.
        GClient.Bind(StringPlus + keys[i], row.m_commands[0], i == 0);
        GClient.Bind(StringMinus + keys[i], row.m_commands[1], i == 0);
    }
    EXPECT_EQ(Press("space", 1), "+jump");
    EXPECT_EQ(Release("space", 1), "-jump");
    EXPECT_EQ(Press("space", 0), "+jump");
}
