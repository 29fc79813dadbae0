// The pad icon markup and the placeholder map, which follow the layout settings.
#include "engine/console/Commands.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/InputNames.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Builds the expected markup: the icon number, then one U+00AC character for each configured
// space. The default of 3 matches the value TearDown restores.
std::wstring Icon(int n, int spaces = 3)
{
    return L"<BTN" + std::to_wstring(n) + L">" + std::wstring(spaces, L'\u00AC') + L"</BTN>";
}

// The result is dropped, so a rejected line shows up only in the expectations that follow.
void SetVar(const char* line) { GCommands.Execute(String(line), CCommands::eCommandCallExecute); }

class GamepadKeyNames : public ::testing::Test
{
protected:
    // The settings are global console variables and would carry over into the next test. The
    // layout test also calls this between its rows.
    void TearDown() override
    {
        for (const char* line :
             {"s_pad_layout_sticks 0", "s_pad_layout_buttons 0", "s_pad_layout_triggers 0", "ui_pad_icon_spaces 3"})
            SetVar(line);
    }
    static std::wstring Value(const TMap<UniString, UniString>& map, const UniString& key)
    {
        const auto* entry = map.Find(key);
        // A missing key yields readable text that fails the comparison, instead of a null access.
        return entry ? entry->second.c_str() : L"(missing)";
    }
};

TEST_F(GamepadKeyNames, IconMarkupHasTheConfiguredSpaces)
{
    EXPECT_EQ(std::wstring(CreatePadKey(11).c_str()), Icon(11));
    SetVar("ui_pad_icon_spaces 0");
    EXPECT_EQ(std::wstring(CreatePadKey(11).c_str()), L"<BTN11></BTN>");
    // A negative count acts like 0.
    SetVar("ui_pad_icon_spaces -2");
    EXPECT_EQ(std::wstring(CreatePadKey(7).c_str()), L"<BTN7></BTN>");
}

TEST_F(GamepadKeyNames, LayoutSettingsExchangeIcons)
{
    struct SCase
    {
        const char* setting;
        int move, crouch, zoom, sprint, weapon, primary, secondary;
    };
    // The first row is the base layout, and each later row changes one setting. Sticks 1 moves the
    // move icon from 25 to 26 and exchanges crouch and zoom (1 and 6), buttons 1 exchanges sprint
    // and weapon (24 and 23), triggers 1 exchanges the two attacks (22 and 21).
    const SCase cases[] = {
        {"s_pad_layout_sticks 0", 25, 1, 6, 24, 23, 22, 21},
        {"s_pad_layout_sticks 1", 26, 6, 1, 24, 23, 22, 21},
        {"s_pad_layout_buttons 1", 25, 1, 6, 23, 24, 22, 21},
        {"s_pad_layout_triggers 1", 25, 1, 6, 24, 23, 21, 22},
    };
    for (const SCase& c : cases)
    {
        // Returns to the base layout, so that a row does not add to the setting of the row before.
        TearDown();
        SetVar(c.setting);
        TMap<UniString, UniString> map;
        GGamepadInput.GetKeysNames(map);
        EXPECT_EQ(Value(map, GMenuGameKeysMove), Icon(c.move)) << c.setting;
        EXPECT_EQ(Value(map, GMenuGameKeyCodeCrouch), Icon(c.crouch)) << c.setting;
        EXPECT_EQ(Value(map, GMenuGameKeyCodeZoom), Icon(c.zoom)) << c.setting;
        EXPECT_EQ(Value(map, GMenuGameKeyCodeSprint), Icon(c.sprint)) << c.setting;
        EXPECT_EQ(Value(map, GMenuGameKeyCodeWeapon1), Icon(c.weapon)) << c.setting;
        EXPECT_EQ(Value(map, GMenuGameKeyCodeWeapon9), Icon(c.weapon)) << c.setting;
        EXPECT_EQ(Value(map, GMenuGameKeyCodeAttackPrimary), Icon(c.primary)) << c.setting;
        EXPECT_EQ(Value(map, GMenuGameKeyCodeAttackSecondary), Icon(c.secondary)) << c.setting;
        // A layout changes which icon a placeholder gets, not how many placeholders there are.
        EXPECT_EQ(map.Count(), 26u);
    }
}

TEST_F(GamepadKeyNames, ExistingEntriesAreOverwrittenOthersKept)
{
    TMap<UniString, UniString> map;
    // Jump is among the placeholders the call fills and "$OTHER$" is not. The call merges into the
    // caller's map without clearing it.
    map.Insert(GMenuGameKeyCodeJump, UniString(L"space"));
    map.Insert(UniString(L"$OTHER$"), UniString(L"kept"));
    GGamepadInput.GetKeysNames(map);
    EXPECT_EQ(Value(map, GMenuGameKeyCodeJump), Icon(11));
    EXPECT_EQ(Value(map, UniString(L"$OTHER$")), L"kept");
    EXPECT_EQ(Value(map, GMenuGameKeyCodeUse), Icon(13));
    EXPECT_EQ(Value(map, GMenuGameKeyCodeFlashlight), Icon(18));
}
} // namespace
