// The controls page (its rows, the pad-following read-only state, the
// sub-page buttons), PrintText over fixed-width test fonts, the gamepad
// layout picture (its texts, colour, size and anchors) and the key
// bindings page (key names, catching, the overwrite question, defaults and
// the bindings OK makes).
#include "engine/input/GamepadInput.h"
#include "engine/menus/GameMenuOptionsControls.h"
#include "engine/menus/GameMenuOptionsControlsKeys.h"
#include "engine/menus/GameMenuOptionsControlsPad.h"
#include "engine/render/Render.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalVars.h"
#include "tests/engine/menus/GameMenuOptionsFixture.h"
#include "tests/support/TestFont.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cwchar>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

namespace
{
// Key codes in these tests are plain character values, so 27, 'j' and ' ' can go to
// OnCatchKeyPressed, KeyEvent and the dialogs' OnKeyEvent alike.
constexpr int Escape = 27;

// The options fixture with the pad's connected flag, the output height
// and the font renderer's recording put back afterwards.
class GameMenuOptionsControlsTest : public GameMenuOptionsTest
{
protected:
    // Saves the two globals after the base set-up, then starts each test with the pad
    // disconnected, whatever is plugged into the machine that runs it. A test that needs a pad
    // sets the flag itself.
    void SetUp() override
    {
        GameMenuOptionsTest::SetUp();
        m_connected = GGamepadInput.m_state.connected;
        m_outputHeight = GRender.m_outputHeight;
        GGamepadInput.m_state.connected = false;
    }
    void TearDown() override
    {
        // The windows go first, while the test's pad flag, output height and skin are still in
        // place. The base tear-down comes last, the reverse of SetUp.
        CloseAllWindows();
        // Some tests switch the recording on and leave it on, so it is stopped and emptied here.
        // Otherwise the next test would count lines it did not print.
        GFontRender.m_recording = false;
        GFontRender.m_printed.Clear();
        GGamepadInput.m_state.connected = m_connected;
        GRender.m_outputHeight = m_outputHeight;
        GameMenuOptionsTest::TearDown();
    }

    // The values found before the test, written back in TearDown.
    bool m_connected = false;
    uint32_t m_outputHeight = 0;
};

using GameMenuOptionsControlsPage = GameMenuOptionsControlsTest;

// True only if the row's info and its control both say read-only, so a page that updates just one
// of them fails the checks that expect true. A false result is weaker: it also comes back when the
// variable has no row or the row has no control.
bool ReadOnly(CGameMenuOptionsBase& page, CVar& var)
{
    const CGameMenuOptionsBase::CVarInfo* info = page.FindVar(&var);
    return info && info->readOnly && info->control && info->control->m_readOnly;
}

TEST_F(GameMenuOptionsControlsPage, TwelveRowsInOrder)
{
    // The texts are set before the page is built, because the captions are checked straight after
    // its construction with nothing drawn in between.
    SetOptionTexts({{"UI_menu_label_options_controls", L"Controls"},
                    {"UI_option_controls_mouse_settings", L"Mouse"},
                    {"UI_option_controls_pad_layout", L"Layout"},
                    {"UI_option_controls_pad_layout2", L"Pad"}});
    Ptr<CGameMenuOptionsControls> page(new CGameMenuOptionsControls);
    EXPECT_EQ(page->m_caption, UniString(L"Controls"));
    // The expected variable of each row, in order from the top. A nullptr stands for a row that
    // has none: row 1 is the mouse caption and row 6 holds the layout button, and both are checked
    // further down.
    const CVar* vars[] = {&VAllowAttackAsUse,
                          nullptr,
                          &VMouseSensitivity,
                          &VMouseInvert,
                          &VMouseSmooth,
                          nullptr,
                          nullptr,
                          &VPadAutoAim,
                          &VPadLookSensitivityX,
                          &VPadLookSensitivityY,
                          &VPadLookInvert,
                          &VPadVibration};
    // A fatal check, since the loop and the lines after it index the rows up to 11.
    ASSERT_EQ(page->m_rows.Count(), 12u);
    for (uint32_t row = 0; row < 12; ++row)
    {
        SCOPED_TRACE(row);
        EXPECT_EQ(page->m_rows[row].var, vars[row]);
        if (vars[row])
        {
            EXPECT_EQ(page->FindVar(vars[row])->type, CGameMenuOptionsBase::EVT_Instant);
        }
    }
    EXPECT_EQ(page->m_rows[1].caption, UniString(L"Mouse"));
    EXPECT_EQ(page->m_rows[6].item.Get(), page->m_padLayoutButton.Get());
    EXPECT_EQ(page->m_rows[6].caption, UniString(L"Layout"));
    // The button pads its text with two spaces on each side, so "Pad" reads back as "  Pad  ".
    EXPECT_EQ(page->m_padLayoutButton->GetAsString(), UniString(L"  Pad  "));
    EXPECT_EQ(page->m_keysButton->m_style, GUISkinStyleButtonHeavy);
    EXPECT_TRUE(page->m_keysButton->m_fixedSize);
    // The keys button stands first in the bar.
    const auto* first = page->m_buttonBar->m_childExtraInfo.Find(Ptr<CUIItem>(page->m_keysButton));
    // The bar keeps the layout of its children in a map keyed by the item. The column found there
    // decides the place, not the order in which the buttons were added.
    const auto* ok = page->m_buttonBar->m_childExtraInfo.Find(Ptr<CUIItem>(page->m_okButton));
    ASSERT_TRUE(first && ok);
    EXPECT_LT(first->second.m_column, ok->second.m_column);
    // No cell may have a lower column than the keys button. The comparison allows equality because
    // the loop also meets the button's own cell.
    for (const auto& cell : page->m_buttonBar->m_childExtraInfo)
        EXPECT_LE(first->second.m_column, cell.second.m_column);
}

TEST_F(GameMenuOptionsControlsPage, ThePadRowsFollowTheConnectedFlag)
{
    // The page is built once and kept for all three rounds, so the test sees the rows change on a
    // living page and not only at construction.
    Ptr<CGameMenuOptionsControls> page(new CGameMenuOptionsControls);
    CVar* padVars[] = {&VPadAutoAim, &VPadLookSensitivityX, &VPadLookSensitivityY, &VPadLookInvert, &VPadVibration};
    CVar* otherVars[] = {&VAllowAttackAsUse, &VMouseSensitivity, &VMouseInvert, &VMouseSmooth};
    // The second false shows that the rows lock again after a pad has been there. With only false
    // and true, a page that unlocks once and stays unlocked would pass.
    for (const bool connected : {false, true, false})
    {
        SCOPED_TRACE(connected);
        GGamepadInput.m_state.connected = connected;
        // Called by hand after the flag changes, so the test needs no drawing or ticking for the
        // page to take up the new state.
        page->FollowGamepad();
        for (CVar* var : padVars)
            EXPECT_EQ(ReadOnly(*page, *var), !connected) << var->GetName().c_str();
        // The mouse and attack rows have to stay usable in every round, with or without a pad.
        for (CVar* var : otherVars)
            EXPECT_FALSE(page->FindVar(var)->control->m_readOnly) << var->GetName().c_str();
        // The layout button belongs to a row without a variable, so ReadOnly can't look it up and
        // its own flag is checked. The keys button is for the keyboard too and stays usable.
        EXPECT_EQ(page->m_padLayoutButton->m_readOnly, !connected);
        EXPECT_FALSE(page->m_keysButton->m_readOnly);
    }
}

// Goes through both halves of a visit to a sub-page: the click that leaves this page, and the new
// page that is built on the way back and has to focus the button the player left by.
TEST_F(GameMenuOptionsControlsPage, EachButtonClosesThePageOpensItsSubPageAndTakesTheFocusBack)
{
    const struct
    {
        const char* target;
        bool pad;
    } cases[] = {{"options/controls/keys", false}, {"options/controls/pad", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        // The pad is connected for both cases, because the layout button is read-only without one.
        GGamepadInput.m_state.connected = true;
        // The script's menu stack and the manager's current menu have to name the same page before
        // the click. The sub-page is then expected on top of that stack.
        ASSERT_TRUE(Run("::stack <- [\"main\", \"options\", \"options/controls\"];"));
        GGameMenuManager.m_currentMenu = String("options/controls");
        Ptr<CGameMenuOptionsControls> page(new CGameMenuOptionsControls);
        page->FollowGamepad();
        GGameMenuManager.m_currentWindow = Ptr<CUIWindow>(page);
        const Ptr<CUIControlButton> button = c.pad ? page->m_padLayoutButton : page->m_keysButton;
        // Stands for a click: the page is told that the button's value changed, without any mouse
        // event.
        page->OnControlValueChanged(Ptr<CUIControl>(button));
        // The page locks itself and is only marked for destruction. It is not deleted inside its
        // own handler, which is still running when the click is dealt with.
        EXPECT_TRUE(page->m_readOnly);
        EXPECT_TRUE(page->IsDestroyLater());
        // The manager has to let go of the page at once, although the object itself is still there
        // until it is destroyed.
        EXPECT_FALSE(GGameMenuManager.m_currentWindow);
        EXPECT_EQ(GGameMenuManager.Top(), String(c.target));
        CloseAllWindows();

        // Back from the sub-page.
        GGameMenuManager.m_focusReturnMenu = String(c.target);
        // The name of the sub-page just left, set above, picks the button to focus. The keys page
        // leads back to the keys button and the pad page to the layout button.
        Ptr<CGameMenuOptionsControls> again(new CGameMenuOptionsControls);
        again->FollowGamepad();
        // The focus is looked at after two ticks, not right after the construction.
        Tick();
        Tick();
        const Ptr<CUIControlButton> focused = c.pad ? again->m_padLayoutButton : again->m_keysButton;
        EXPECT_TRUE(focused->m_hasFocus);
        CloseAllWindows();
    }
}

// PrintText over fixed-width fonts vx_20 down to vx_18 (advance 10, 9, 8)
// in a 400-pixel viewport: a line fits in 100 pixels.
class PrintTextTest : public GameMenuOptionsControlsTest
{
protected:
    // A height of 400 gives the narrow 100-pixel limit the cases are built around, and vx_20 is
    // the font from which the fitting starts. The recording keeps the printed lines so that the
    // tests can read them back.
    void SetUp() override
    {
        GameMenuOptionsControlsTest::SetUp();
        GRender.m_outputHeight = 400;
        GGameMenuManager.m_skin->m_font = String("vx_20");
        GFontRender.m_recording = true;
        GFontRender.m_printed.Clear();
    }
    void TearDown() override
    {
        // Only one test changes the minimum size, but it is reset to its default after every test,
        // so a failed check in the middle of the cases leaves nothing behind.
        VUIFontSizeMin.ForceSet(VUIFontSizeMin.GetDefault());
        GameMenuOptionsControlsTest::TearDown();
    }
    // Being members, the three fonts exist before SetUp runs and last until after TearDown, so no
    // text is ever fitted without them.
    CTestFont m_font20{"vx_20", 20, 10};
    CTestFont m_font19{"vx_19", 19, 9};
    CTestFont m_font18{"vx_18", 18, 8};
};

TEST_F(PrintTextTest, UpperCaseAtThePointInTheFittedFont)
{
    // The last argument chooses the side: false makes the text end at the point, true makes it
    // start there.
    PrintText(UniString(L"abc"), 0xFF102030u, Vec2(100.0f, 50.0f), false);
    ASSERT_EQ(GFontRender.m_printed.Count(), 1u);
    const CFontRender::SPrinted& line = GFontRender.m_printed[0];
    EXPECT_EQ(line.m_text, String("ABC"));
    // Three characters of 10 pixels make 30, and 100 - 30 = 70.
    EXPECT_FLOAT_EQ(line.m_position.x, 70.0f) << "ends at x 100";
    // The y position grows upwards here: 50 plus half of the 20-pixel font is 60.
    EXPECT_FLOAT_EQ(line.m_position.y, 60.0f) << "half the font height above";
    EXPECT_EQ(line.m_font, String("vx_20"));
    EXPECT_EQ(line.m_flags, 1);
    EXPECT_EQ(line.m_group, 39);
    EXPECT_EQ(line.m_colour, 0xFF102030u);

    GFontRender.m_printed.Clear();
    PrintText(UniString(L"abc"), 0xFF102030u, Vec2(100.0f, 50.0f), true);
    ASSERT_EQ(GFontRender.m_printed.Count(), 1u);
    EXPECT_FLOAT_EQ(GFontRender.m_printed[0].m_position.x, 100.0f) << "starts at x 100";
}

TEST_F(PrintTextTest, AWideTextTakesTheNextSmallerFontThatFitsOrTheSmallest)
{
    // Each case gives the text, the value for ui_font_size_min, the font expected and that font's
    // advance, from which the start of the line is worked out.
    const struct
    {
        const wchar_t* text;
        int sizeMin;
        const char* font;
        float advance;
    } cases[] = {
        {L"abcdefghij", 15, "vx_20", 10.0f},   // 100 pixels: fits with the pixel to spare
        {L"abcdefghijk", 15, "vx_19", 9.0f},   // 110, then 99
        {L"abcdefghijklm", 18, "vx_18", 8.0f}, // 130, 117, then 104: the smallest size
        {L"abcdefghijk", 19, "vx_19", 9.0f},   // stops at ui_font_size_min
        {L"abcdefghijklm", 19, "vx_19", 9.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sizeMin << " " << std::string(c.font));
        VUIFontSizeMin.ForceSet(c.sizeMin);
        // Emptied for each case, so that the line at index 0 is the one this case printed.
        GFontRender.m_printed.Clear();
        PrintText(UniString(c.text), 0xFFFFFFFFu, Vec2(100.0f, 50.0f), false);
        ASSERT_EQ(GFontRender.m_printed.Count(), 1u);
        EXPECT_EQ(GFontRender.m_printed[0].m_font, String(c.font));
        // The width is counted in the font that was chosen. Eleven characters in vx_19 take 99
        // pixels and start at x 1. Thirteen in vx_18 take 104 and start at -4: at the smallest
        // size the text runs over the limit and is not cut.
        EXPECT_FLOAT_EQ(GFontRender.m_printed[0].m_position.x, 100.0f - float(std::wcslen(c.text)) * c.advance);
        EXPECT_FLOAT_EQ(GFontRender.m_printed[0].m_position.y, 60.0f) << "the unfitted font's half height";
    }
    GFontRender.m_printed.Clear();
    PrintText(UniString(), 0xFFFFFFFFu, Vec2(100.0f, 50.0f), false);
    EXPECT_EQ(GFontRender.m_printed.Count(), 0u) << "an empty text draws nothing";
}

// The picture's texts by their short names: "UI_option_controls_key_X"
// reads "X", the push format "push(%s)".
class PadLayoutTest : public GameMenuOptionsControlsTest
{
protected:
    // Gives every label a text equal to its short name, so that the expected columns can be
    // written as plain names, and puts the three layout variables on "0".
    void SetUp() override
    {
        GameMenuOptionsControlsTest::SetUp();
        static const char* const names[] = {
            "attack1",     "attack2",  "sprint",     "weapons",          "pad_menu",  "weapon_last",
            "fast_attack", "jump",     "reload_use", "pad_look",         "pad_move",  "weapon_zoom_toggle",
            "crouch",      "upgrades", "status",     "switch_to_katana", "flashlight"};
        for (const char* name : names)
        {
            // All the strings are stored before the first pointer to one is taken. Adding to a
            // vector can move its strings, and short ones carry their characters with them, so
            // pointers taken in this loop could dangle.
            m_keys.push_back(std::string("UI_option_controls_key_") + name);
            // Widens the name character by character, which is enough because the names are plain
            // ASCII.
            m_names.push_back(std::wstring(name, name + std::char_traits<char>::length(name)));
        }
        std::vector<std::pair<const char*, const wchar_t*>> texts;
        for (size_t i = 0; i < m_keys.size(); ++i)
            texts.push_back({m_keys[i].c_str(), m_names[i].c_str()});
        texts.push_back({"UI_option_controls_key_pad_push_to", L"push(%s)"});
        SetOptionTexts(texts);
        for (CVar* var : {&VPadLayoutButtons, &VPadLayoutTriggers, &VPadLayoutSticks})
            var->ForceSet(String("0"));
    }
    void TearDown() override
    {
        // The variables go back to their defaults, which need not be the "0" that SetUp gave them.
        for (CVar* var : {&VPadLayoutButtons, &VPadLayoutTriggers, &VPadLayoutSticks})
            var->ForceSet(var->GetDefault());
        GameMenuOptionsControlsTest::TearDown();
    }
    // Asks the layout for its labels afresh on every call, so it shows the variables as they are
    // at that moment. The labels of one side are kept in the order the layout lists them, which is
    // the order the expected columns use.
    static std::vector<std::string> Column(bool right)
    {
        CPadLayout::SLabel labels[18];
        CPadLayout::Labels(labels);
        std::vector<std::string> column;
        for (const CPadLayout::SLabel& label : labels)
        {
            if (label.m_right == right)
                column.push_back(String::FromLocString(label.m_text).c_str());
        }
        return column;
    }
    // Members and not locals of SetUp, because the text table is built from pointers into these
    // strings.
    std::vector<std::string> m_keys;
    std::vector<std::wstring> m_names;
};

// Each variable is set to "1" alone and both whole columns are compared, so a text that moves
// without being asked to fails as well. The triggers swap attack1 with attack2, the buttons swap
// sprint with weapons, and the sticks swap look with move together with their push texts.
TEST_F(PadLayoutTest, EachVariableAtOneSwapsExactlyItsTexts)
{
    using V = std::vector<std::string>;
    // The columns from top to bottom, nine texts each. An entry such as "push(crouch)" is the push
    // format with the name filled in, and "upgrades" stands twice on the left.
    const V rightDefault = {"attack1",     "sprint",      "pad_menu",
                            "weapon_last", "fast_attack", "jump",
                            "reload_use",  "pad_look",    "push(weapon_zoom_toggle)"};
    const V leftDefault = {"attack2", "weapons",          "upgrades", "pad_move",  "push(crouch)",
                           "status",  "switch_to_katana", "upgrades", "flashlight"};
    // The first three fields follow the order buttons, triggers, sticks. The last case sets all
    // three to "2" and expects the default columns: only "1" swaps, and another value counts as
    // not swapped.
    const struct
    {
        const char* buttons;
        const char* triggers;
        const char* sticks;
        V right;
        V left;
    } cases[] = {
        {"0", "0", "0", rightDefault, leftDefault},
        {"0",
         "1",
         "0",
         {"attack2", "sprint", "pad_menu", "weapon_last", "fast_attack", "jump", "reload_use", "pad_look",
          "push(weapon_zoom_toggle)"},
         {"attack1", "weapons", "upgrades", "pad_move", "push(crouch)", "status", "switch_to_katana", "upgrades",
          "flashlight"}},
        {"1",
         "0",
         "0",
         {"attack1", "weapons", "pad_menu", "weapon_last", "fast_attack", "jump", "reload_use", "pad_look",
          "push(weapon_zoom_toggle)"},
         {"attack2", "sprint", "upgrades", "pad_move", "push(crouch)", "status", "switch_to_katana", "upgrades",
          "flashlight"}},
        {"0",
         "0",
         "1",
         {"attack1", "sprint", "pad_menu", "weapon_last", "fast_attack", "jump", "reload_use", "pad_move",
          "push(crouch)"},
         {"attack2", "weapons", "upgrades", "pad_look", "push(weapon_zoom_toggle)", "status", "switch_to_katana",
          "upgrades", "flashlight"}},
        {"2", "2", "2", rightDefault, leftDefault},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.buttons << c.triggers << c.sticks);
        VPadLayoutButtons.ForceSet(String(c.buttons));
        VPadLayoutTriggers.ForceSet(String(c.triggers));
        VPadLayoutSticks.ForceSet(String(c.sticks));
        EXPECT_EQ(Column(true), c.right);
        EXPECT_EQ(Column(false), c.left);
    }
}

TEST_F(PadLayoutTest, ThePictureIsAtMost35PercentOfTheWindowHighInThePrimaryColour)
{
    GRender.m_outputHeight = 1080;
    GGameMenuManager.m_skin->m_colors[GUIWindowColorPrimary] = 0xC0102030u;
    CPadLayout pad;
    // 35 percent of 1080 is 378.
    EXPECT_FLOAT_EQ(pad.m_imageBox.y, 378.0f);
    EXPECT_EQ(pad.m_imageNames[0], String("pad_layout"));
    // The colour is taken over whole, with its alpha byte of C0.
    EXPECT_EQ(pad.m_imageColor, 0xC0102030u);
    GGameMenuManager.m_skin->m_colors.Erase(GUIWindowColorPrimary);
    // A second picture is built after the colour is erased, since the first one has already taken
    // it.
    CPadLayout noPrimary;
    EXPECT_EQ(noPrimary.m_imageColor, 0u) << "a skin without the colour gives 0";
}

// Draws the picture into a rectangle of 400 pixels width at two heights and checks single labels
// against positions worked out by hand. The horizontal anchors are fractions of the width and the
// vertical ones of the height, both counted from the centre.
TEST_F(PadLayoutTest, TheLabelsFollowTheRectangleInTheFadedPrimaryColour)
{
    CTestFont font("vx_20", 20, 10);
    GRender.m_outputHeight = 1080;
    GGameMenuManager.m_skin->m_font = String("vx_20");
    GGameMenuManager.m_skin->m_colors[GUIWindowColorPrimary] = 0xFF336699u;
    Ptr<CGameMenuOptionsControlsPad> page(new CGameMenuOptionsControlsPad);
    // The alpha is set on the page and not on the picture, so the labels fade only if the picture
    // takes it over from its page.
    page->m_alpha = 0.5f;
    GFontRender.m_recording = true;
    for (const float height : {300.0f, 600.0f})
    {
        SCOPED_TRACE(height);
        GFontRender.m_printed.Clear();
        page->m_padLayout->Render(Vec2(100.0f, 200.0f), Vec2(400.0f, height), nullptr);
        // Nine labels on each side. The right ones are printed first, so index 0 opens the right
        // column, 9 the left one, and 17 is the last on the left.
        ASSERT_EQ(GFontRender.m_printed.Count(), 18u);
        // The centre of the rectangle. The rectangle counts y from the top and the printed text
        // from the bottom, hence the subtraction. At height 300 the centre is 1080 - floor(200 +
        // 150) = 730, and at 600 it is 580.
        const float cx = 300.0f, cy = 1080.0f - std::floor(200.0f + 0.5f * height);
        // The first right label starts at its anchor; the first left one ends at its own.
        const CFontRender::SPrinted& right = GFontRender.m_printed[0];
        EXPECT_EQ(right.m_text, String("ATTACK1"));
        // 300 + 132 = 432. A right label starts at its anchor, so the length of its text plays no
        // part.
        EXPECT_FLOAT_EQ(right.m_position.x, cx + 0.33f * 400.0f);
        // At height 300 this is 730 + 118.5 + 10 = 858.5, where the 10 is half the font height.
        EXPECT_FLOAT_EQ(right.m_position.y, cy + 0.395f * height + 10.0f);
        const CFontRender::SPrinted& left = GFontRender.m_printed[9];
        EXPECT_EQ(left.m_text, String("ATTACK2"));
        // The label ends at 300 - 130 = 170. "ATTACK2" has seven characters of 10 pixels, so it
        // starts at 100.
        EXPECT_FLOAT_EQ(left.m_position.x, cx - 0.325f * 400.0f - 70.0f);
        // The last label lies below the centre: at height 300 it is 730 - 133.5 + 10 = 606.5.
        EXPECT_FLOAT_EQ(GFontRender.m_printed[17].m_position.y, cy - 0.445f * height + 10.0f);
        // Only the alpha byte fades: half of FF is 127.5, which ends up as 80, while 336699 stays
        // as it is.
        for (const CFontRender::SPrinted& line : GFontRender.m_printed)
            EXPECT_EQ(line.m_colour, 0x80336699u) << line.m_text.c_str();
    }
}

TEST_F(PadLayoutTest, TheThreeRowsAreReadOnlyWithoutAPad)
{
    Ptr<CGameMenuOptionsControlsPad> page(new CGameMenuOptionsControlsPad);
    ASSERT_EQ(page->m_rows.Count(), 5u);
    EXPECT_EQ(page->m_rows[0].item.Get(), page->m_padLayout.Get());
    EXPECT_EQ(page->m_rows[0].align, 8194);
    EXPECT_EQ(page->m_rows[1].align, 8192);
    for (const bool connected : {false, true, false})
    {
        SCOPED_TRACE(connected);
        GGamepadInput.m_state.connected = connected;
        // This page follows the pad when it is rendered, so an empty rectangle is drawn to make it
        // read the flag again.
        page->Render(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), nullptr);
        for (CVar* var : {&VPadLayoutButtons, &VPadLayoutTriggers, &VPadLayoutSticks})
            EXPECT_EQ(ReadOnly(*page, *var), !connected) << var->GetName().c_str();
    }
}

// The key bindings page over the default bindings the table gives an
// empty client, with "<fmt %s|%s|%s>" style questions.
class KeyBindingsTest : public GameMenuOptionsControlsTest
{
protected:
    // Runs once before the first test of the suite. What the tests change in the client afterwards
    // is put back by SetUp and TearDown of each test.
    static void SetUpTestSuite() { GClient.Init(); }
    void SetUp() override
    {
        GameMenuOptionsControlsTest::SetUp();
        SetOptionTexts({{"UI_question_bind_key", L"<press %s>"},
                        {"UI_question_bind_key_overwrite", L"<%s|%s|%s>"},
                        {"UI_option_controls_key_jump", L"Jump"},
                        {"UI_option_controls_key_move_forward", L"Forward"}});
        // The bindings and the catching page belong to the one global client, so both are emptied
        // before each test. With nothing bound, a new page begins with the default keys.
        GClient.UnbindAll();
        GClient.m_catchKey = nullptr;
        // If the script fails, this fatal check in SetUp keeps the test body from running.
        ASSERT_TRUE(Run("::stack <- [\"main\", \"options\", \"options/controls/keys\"];"));
        GGameMenuManager.m_currentMenu = String("options/controls/keys");
    }
    void TearDown() override
    {
        // Windows are closed before the catch is cleared, so that a page which still waits for a
        // key withdraws by itself first.
        CloseAllWindows();
        GClient.m_catchKey = nullptr;
        GClient.UnbindAll();
        GameMenuOptionsControlsTest::TearDown();
    }
    // Finds an action by its press command, such as "+jump", and gives -1 if there is none.
    // Callers use the result as an index straight away, so the command has to be one from the
    // table.
    static int Row(const char* command)
    {
        for (uint32_t i = 0; i < GClient.m_actions.Count(); ++i)
        {
            if (GClient.m_actions[i].m_commands[0] == String(command))
                return int(i);
        }
        return -1;
    }
    // The key the page shows in a column, which is kept in the client's action table. It can
    // differ from what is bound until the page saves; the bound keys are in m_boundKeys.
    static String Key(int row, int slot) { return GClient.m_actions[uint32_t(row)].m_keys[slot]; }
    // Presses one bind button, slot 0 being the first column and 1 the second. A heading has no
    // buttons, so its row fails the check here. The check leaves only this helper, and the test
    // goes on.
    static void Click(CGameMenuOptionsControlsKeys& page, int row, int slot)
    {
        const auto* buttons = page.m_bindButtons.Find(row);
        ASSERT_NE(buttons, nullptr);
        page.OnControlValueChanged(Ptr<CUIControl>(buttons->second.m_buttons[slot]));
    }
    static UniString Caption(CGameMenuOptionsControlsKeys& page, int row, int slot)
    {
        return page.m_bindButtons.Find(row)->second.m_buttons[slot]->GetAsString();
    }
    // The open question with this id, or nullptr. One that is already closed can still be in the
    // list of windows and does not count, which lets the tests check right after an answer.
    static CUIDialogQuestion* Question(int id)
    {
        for (CUIDialogQuestion* question : Open<CUIDialogQuestion>())
        {
            if (question->m_dialogId == id && !question->m_closed)
                return question;
        }
        return nullptr;
    }
    // The first key code without a name, for the case of a key the page can't show. It is searched
    // for rather than fixed, so the test does not depend on which codes have names.
    static int UnnamedCode()
    {
        for (int code = 0; code < CClient::KeyCount; ++code)
        {
            if (GClient.m_keyStates[code].m_name.IsEmpty())
                return code;
        }
        return -1;
    }
};

TEST_F(KeyBindingsTest, ButtonNamesAreTheLocalisedKeyNameOrTheKeyUpperCased)
{
    // Without a text for the key, its own name is used. A modifier in front of it is kept and
    // upper-cased too.
    EXPECT_EQ(CGameMenuOptionsControlsKeys::ButtonName(String("mouse_left")), UniString(L"MOUSE_LEFT"));
    EXPECT_EQ(CGameMenuOptionsControlsKeys::ButtonName(String("shift+a")), UniString(L"SHIFT+A"));
    // A localised name is upper-cased like the fallback.
    SetOptionTexts({{"UI_keyname_space", L"Leertaste"}});
    EXPECT_EQ(CGameMenuOptionsControlsKeys::ButtonName(String("space")), UniString(L"LEERTASTE"));
}

// Of the 38 actions three are headings without buttons. That leaves 35 rows with two buttons each,
// so 70 buttons lead back to a slot.
TEST_F(KeyBindingsTest, TheGridShowsEveryRowsBoundKeys)
{
    Ptr<CGameMenuOptionsControlsKeys> page(new CGameMenuOptionsControlsKeys);
    ASSERT_EQ(GClient.m_actions.Count(), 38u);
    EXPECT_EQ(page->m_bindButtons.Count(), 35u) << "three headings";
    EXPECT_EQ(page->m_buttonSlots.Count(), 70u);
    const int jump = Row("+jump");
    // Nothing was bound when the page was built, so the space key shown here comes from the
    // defaults. The second column is free and its button is blank.
    EXPECT_EQ(Caption(*page, jump, 0), UniString(L"SPACE"));
    EXPECT_EQ(Caption(*page, jump, 1), UniString());
    EXPECT_FALSE(page->m_applyButton);
    // OK is locked while there is nothing to save.
    EXPECT_TRUE(page->m_okButton->m_readOnly);
}

// Each case clicks one button of the jump row, sends a single key and compares the keys of the
// jump and forward rows afterwards. A key of another row brings up a question, while a key from
// the other column of the same row just moves.
TEST_F(KeyBindingsTest, ACatchEndsAsItsKeySays)
{
    // How the overwrite question is answered. None is for the cases in which no question comes up.
    enum EAnswer
    {
        None,
        Ok,
        Cancel,
        EscapeKey
    };
    const struct
    {
        const char* name;
        int slot;
        int key; // -1: an unnamed code
        bool taken;
        bool asks;
        EAnswer answer;
        const char* jump0;
        const char* jump1;
        const char* forward0;
    } cases[] = {
        {"escape ends it", 0, Escape, true, false, None, "space", "", "w"},
        {"an unnamed key goes on", 0, -1, false, false, None, "space", "", "w"},
        {"a free key", 1, 'j', true, false, None, "space", "j", "w"},
        {"the other slot's key moves", 1, ' ', true, false, None, "", "space", "w"},
        {"the same slot's key", 0, ' ', true, false, None, "space", "", "w"},
        {"another row's key, OK", 0, 'w', true, true, Ok, "w", "", ""},
        {"another row's key, Cancel", 0, 'w', true, true, Cancel, "space", "", "w"},
        {"another row's key, Escape", 0, 'w', true, true, EscapeKey, "space", "", "w"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case starts from the default keys: space for jump and w for forward.
        GClient.UnbindAll();
        Ptr<CGameMenuOptionsControlsKeys> page(new CGameMenuOptionsControlsKeys);
        const int jump = Row("+jump");
        const int forward = Row("+move_forward");
        Click(*page, jump, c.slot);
        // The click makes the page the client's key catcher and opens a question without answer
        // buttons, so it is a key that has to end it.
        EXPECT_EQ(GClient.m_catchKey, page.Get());
        CUIDialogQuestion* press = Question(CGameMenuOptionsControlsKeys::DialogPressKey);
        ASSERT_NE(press, nullptr);
        EXPECT_EQ(press->m_message, UniString(L"<press Jump>"));
        EXPECT_EQ(press->m_answerCount, 0);

        const int key = c.key == -1 ? UnnamedCode() : c.key;
        // The return value, the client's catcher and the open question have to agree. A key that
        // is taken ends all three, and one without a name leaves the page waiting.
        EXPECT_EQ(page->OnCatchKeyPressed(key, 0), c.taken);
        EXPECT_EQ(GClient.m_catchKey == page.Get(), !c.taken);
        EXPECT_EQ(Question(CGameMenuOptionsControlsKeys::DialogPressKey) != nullptr, !c.taken);
        CUIDialogQuestion* overwrite = Question(CGameMenuOptionsControlsKeys::DialogOverwrite);
        ASSERT_EQ(overwrite != nullptr, c.asks);
        if (overwrite)
        {
            // The order is the key, the row that has it now, and the row that wants it.
            EXPECT_EQ(overwrite->m_message, UniString(L"<W|Forward|Jump>"));
            // Button 0 is OK, button 1 is Cancel, and Escape sent to the question has to act like
            // Cancel. After OK, jump has w in place of space and forward has nothing.
            if (c.answer == Ok)
                overwrite->ClickButton(0);
            else if (c.answer == Cancel)
                overwrite->ClickButton(1);
            else
                overwrite->OnKeyEvent(Escape, true);
        }
        EXPECT_EQ(Key(jump, 0), String(c.jump0));
        EXPECT_EQ(Key(jump, 1), String(c.jump1));
        EXPECT_EQ(Key(forward, 0), String(c.forward0));
        // The buttons have to show the changed keys at once. A key moved away from the forward row
        // leaves a blank button there.
        EXPECT_EQ(Caption(*page, jump, 0), CGameMenuOptionsControlsKeys::ButtonName(String(c.jump0)));
        EXPECT_EQ(Caption(*page, forward, 0), CGameMenuOptionsControlsKeys::ButtonName(String(c.forward0)));
        EXPECT_FALSE(page->IsDestroyLater()) << "the page stays open";
        // In the case of the unnamed key the page is still catching here, so the check below also
        // covers a page closed in the middle of a catch.
        CloseAllWindows();
        EXPECT_EQ(GClient.m_catchKey, nullptr);
    }
}

// Sends the keys through the client, with -1 as the device, instead of handing them to the page.
// That way the filter in front of the catch is tested too.
TEST_F(KeyBindingsTest, ThePadReachesTheCatchOnlyWithEscape)
{
    // Past start-up, nothing blocking the input.
    const int stage = GSystem.GetInitStage();
    const bool blocked = GSystem.m_inputBlocked;
    GSystem.SetInitStage(5);
    GSystem.m_inputBlocked = false;
    Ptr<CGameMenuOptionsControlsKeys> page(new CGameMenuOptionsControlsKeys);
    Click(*page, Row("+jump"), 0);
    // The other tests show that 'j' from the keyboard ends the catch. Here the page must still be
    // waiting and jump must still have its key.
    GClient.KeyEvent('j', true, -1);
    EXPECT_EQ(GClient.m_catchKey, page.Get()) << "swallowed before the page";
    EXPECT_EQ(Key(Row("+jump"), 0), String("space"));
    // Escape gets through and ends the catch without binding anything.
    GClient.KeyEvent(Escape, true, -1);
    EXPECT_EQ(GClient.m_catchKey, nullptr);
    EXPECT_EQ(Key(Row("+jump"), 0), String("space"));
    // Both keys are released again, because the key states are in the global client and would
    // otherwise stay down for later tests.
    GClient.KeyEvent(Escape, false, -1);
    GClient.KeyEvent('j', false, -1);
    GSystem.SetInitStage(stage);
    GSystem.m_inputBlocked = blocked;
}

TEST_F(KeyBindingsTest, APageDestroyedWhileItCatchesWithdrawsAndClosesItsQuestion)
{
    Ptr<CGameMenuOptionsControlsKeys> page(new CGameMenuOptionsControlsKeys);
    Click(*page, Row("+jump"), 0);
    ASSERT_EQ(GClient.m_catchKey, page.Get());
    // Closes the page while it waits for a key. It must stop being the catcher, or the client
    // would offer the next key to a destroyed page, and its question must go too, together with
    // its count among the active dialogs.
    CloseAllWindows();
    EXPECT_EQ(GClient.m_catchKey, nullptr);
    EXPECT_EQ(CUIDialogs::m_dialogsActive, 0);
    EXPECT_EQ(Question(CGameMenuOptionsControlsKeys::DialogPressKey), nullptr);
}

TEST_F(KeyBindingsTest, DefaultAndOkLeaveExactlyTheShownKeysBound)
{
    // Jump: space primary, k secondary, a third key, a modifier binding
    // and a plain binding; crouch on z alone.
    for (const auto& [key, command, primary] :
         std::vector<std::tuple<const char*, const char*, bool>>{{"+space", "+jump", true},
                                                                 {"-space", "-jump", true},
                                                                 {"+k", "+jump", false},
                                                                 {"-k", "-jump", false},
                                                                 {"+l", "+jump", false},
                                                                 {"+shift+m", "+jump", false},
                                                                 {"n", "+jump", false},
                                                                 {"+z", "+crouch", true},
                                                                 {"-z", "-crouch", true}})
        ASSERT_TRUE(GClient.Bind(String(key), String(command), primary));
    // Built after the bindings, so it shows them in place of the defaults. Jump has more keys than
    // there are columns: space and k are shown, the others are not.
    Ptr<CGameMenuOptionsControlsKeys> page(new CGameMenuOptionsControlsKeys);
    EXPECT_EQ(Key(Row("+jump"), 1), String("k"));
    EXPECT_EQ(Key(Row("+crouch"), 0), String("z"));
    EXPECT_FALSE(page->IsDefault());
    // Default changes the keys on show. The crouch button reads C from here on, and the button
    // locks itself because there is nothing left to reset.
    page->OnControlValueChanged(Ptr<CUIControl>(page->m_defaultButton));
    EXPECT_TRUE(page->IsDefault());
    EXPECT_TRUE(page->m_defaultButton->m_readOnly);
    EXPECT_EQ(Caption(*page, Row("+crouch"), 0), UniString(L"C"));
    // OK writes the shown keys to the client and closes the page. The loop below then looks at the
    // bindings themselves.
    page->OnControlValueChanged(Ptr<CUIControl>(page->m_okButton));
    EXPECT_TRUE(page->IsDestroyLater());

    for (const CClient::CKeyInfo& row : GClient.m_actions)
    {
        // A heading has no command and therefore no binding to check.
        if (row.m_commands[0].IsEmpty())
            continue;
        SCOPED_TRACE(row.m_commands[0].c_str());
        TDynArray<CKeyBind> found;
        GClient.FindBind(row.m_commands[0], found);
        // Exactly one key for each command, so the keys bound in addition above are gone even
        // though the page did not show all of them. The check is fatal because found[0] is read
        // next.
        ASSERT_EQ(found.Count(), 1u);
        EXPECT_EQ(found[0].m_name, row.m_defaultKeys[0]);
        EXPECT_EQ(found[0].m_modifiers, 0);
        const CClient::CBindInfo& bind = GClient.m_binds[found[0].m_key];
        // The two halves of an action are in separate slots of the same key: the press command and
        // the release command, both in set 0, which has no modifiers.
        EXPECT_EQ(bind.m_press[0], row.m_commands[0]);
        EXPECT_EQ(bind.m_release[0], row.m_commands[1]);
        EXPECT_EQ(bind.m_plain[0], String());
        EXPECT_TRUE(bind.m_primary);
    }
    // Looked up by key code, since n and z are no longer on show and the loop above does not reach
    // them.
    const int n = GClient.FindKeyCode(String("n"));
    EXPECT_EQ(GClient.m_binds[n].m_plain[0], String()) << "the plain binding is gone";
    EXPECT_EQ(GClient.m_binds[GClient.FindKeyCode(String("z"))].m_press[0], String());
}

TEST_F(KeyBindingsTest, ASecondKeyComesBackInItsColumnAndMovingAKeyBackIsNoChange)
{
    // The row numbers are looked up before there is a page, so the action table is refreshed
    // first. The bindings are emptied again afterwards, so that the page starts from the defaults.
    GClient.RefreshBindings();
    const int jump = Row("+jump");
    const int forward = Row("+move_forward");
    GClient.UnbindAll();
    {
        Ptr<CGameMenuOptionsControlsKeys> page(new CGameMenuOptionsControlsKeys);
        // The block closes the first page before a second one reads the bindings back from the
        // client.
        Click(*page, jump, 1);
        page->OnCatchKeyPressed('j', 0);
        EXPECT_TRUE(page->IsChanged());
        EXPECT_FALSE(page->m_okButton->m_readOnly);
        page->OnControlValueChanged(Ptr<CUIControl>(page->m_okButton));
        CloseAllWindows();
    }
    const CClient::CBindInfo& j = GClient.m_binds[GClient.FindKeyCode(String("j"))];
    EXPECT_EQ(j.m_press[0], String("+jump"));
    EXPECT_EQ(j.m_release[0], String("-jump"));
    // The key came from the second column, so it is bound as not primary. That flag is what brings
    // it back in the second column when the next page is built.
    EXPECT_FALSE(j.m_primary);

    Ptr<CGameMenuOptionsControlsKeys> page(new CGameMenuOptionsControlsKeys);
    EXPECT_EQ(GClient.m_actions[uint32_t(jump)].m_boundKeys[0], String("space"));
    EXPECT_EQ(GClient.m_actions[uint32_t(jump)].m_boundKeys[1], String("j"));
    // w to jump and back, space back to jump.
    Click(*page, jump, 0);
    page->OnCatchKeyPressed('w', 0);
    // OK gives w to jump, which drops its space, and leaves forward without a key.
    Question(CGameMenuOptionsControlsKeys::DialogOverwrite)->ClickButton(0);
    EXPECT_TRUE(page->IsChanged());
    Click(*page, forward, 0);
    page->OnCatchKeyPressed('w', 0);
    // w belongs to jump now, so taking it back asks again and leaves the first column of jump
    // empty.
    Question(CGameMenuOptionsControlsKeys::DialogOverwrite)->ClickButton(0);
    Click(*page, jump, 0);
    page->OnCatchKeyPressed(' ', 0);
    // No row has the space key at this point, so it is taken without a question.
    EXPECT_EQ(Question(CGameMenuOptionsControlsKeys::DialogOverwrite), nullptr);
    // Whether the page counts as changed depends on the keys compared with the bound ones, not on
    // the edits made. After this round trip they are equal again and OK locks.
    EXPECT_FALSE(page->IsChanged());
    EXPECT_TRUE(page->m_okButton->m_readOnly);
}

TEST_F(KeyBindingsTest, EachSaveOfOnePageBindsTheKeysShownThen)
{
    // One page saved again after each edit: every save leaves the row's
    // commands on exactly the keys shown then, both halves of the action.
    GClient.RefreshBindings();
    Ptr<CGameMenuOptionsControlsKeys> page(new CGameMenuOptionsControlsKeys);
    // A reference into the client's table, so setting its keys below has the effect of editing the
    // page without clicks or questions.
    CClient::CKeyInfo& jump = GClient.m_actions[uint32_t(Row("+jump"))];
    // Between two saves the bindings may have changed behind the page: its
    // command taken from its last key, or everything unbound.
    const struct
    {
        const char* primary;
        const char* secondary;
        std::function<void()> before;
    } saves[] = {{"space", "", [] {}},
                 {"j", "", [] {}},
                 {"j", "shift+k", [] {}},
                 {"space", "j", [] { GClient.Bind(String("+j"), String("+use"), true); }},
                 {"", "j", [] { GClient.UnbindAll(); }},
                 {"j", "space", [] { GClient.Bind(String("-j"), String("+use"), true); }}};
    for (const auto& save : saves)
    {
        SCOPED_TRACE(std::string(save.primary) + " / " + save.secondary);
        save.before();
        jump.m_keys[0] = String(save.primary);
        jump.m_keys[1] = String(save.secondary);
        page->SaveChanges();
        // Press and release commands are checked one after the other, since one half can be lost
        // while the other is still in place.
        for (const String& command : jump.m_commands)
        {
            TDynArray<CKeyBind> found;
            GClient.FindBind(command, found);
            std::vector<std::string> keys;
            // Rebuilds the text of the binding from its modifiers and key name, for example
            // "shift+k", so that it can be compared with the text on the page.
            for (const CKeyBind& bind : found)
                keys.push_back(CClient::BindModifiersPrefix(bind.m_modifiers).c_str() +
                               std::string(GClient.m_keyStates[bind.m_key].m_name.c_str()));
            std::vector<std::string> shown;
            for (const char* key : {save.primary, save.secondary})
            {
                if (*key)
                    shown.push_back(key);
            }
            // Both lists are sorted, because only the set of keys matters and not the order in
            // which FindBind returns them.
            std::sort(keys.begin(), keys.end());
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(keys, shown) << command.c_str();
        }
    }
}

// Every slot and primary flag of the client, as text.
std::vector<std::string> AllBindings()
{
    std::vector<std::string> out;
    for (const CClient::CBindInfo& bind : GClient.m_binds)
    {
        for (int set = 0; set < CClient::ModifierSetCount; ++set)
        {
            out.push_back(bind.m_press[set].c_str());
            out.push_back(bind.m_release[set].c_str());
            out.push_back(bind.m_plain[set].c_str());
        }
        out.push_back(bind.m_primary ? "primary" : "secondary");
    }
    return out;
}

// Clearing every action's commands, then binding every action's keys, by
// their texts.
void SaveEveryRow()
{
    for (const CClient::CKeyInfo& row : GClient.m_actions)
    {
        GClient.UnbindCommand(row.m_commands[0]);
        GClient.UnbindCommand(row.m_commands[1]);
    }
    for (const CClient::CKeyInfo& row : GClient.m_actions)
    {
        if (row.m_commands[0].IsEmpty())
            continue;
        for (int slot = 0; slot < 2; ++slot)
        {
            if (row.m_keys[slot].IsEmpty())
                continue;
            // The sign in front of the key selects the half: "+shift+k" binds the press and
            // "-shift+k" the release. The first column binds as primary.
            GClient.Bind(String("+") + row.m_keys[slot], row.m_commands[0], slot == 0);
            if (!row.m_commands[1].IsEmpty())
                GClient.Bind(String("-") + row.m_keys[slot], row.m_commands[1], slot == 0);
        }
    }
    GClient.RefreshCommandToKey();
}

TEST_F(KeyBindingsTest, ASaveLeavesWhatClearingAndBindingEveryRowLeaves)
{
    // A page saved once, then changed behind it or on it, then saved again:
    // the bindings end as a save of every row would leave them, though rows
    // already in place are not written.
    const auto keys = [](const char* command, const char* primary, const char* secondary)
    {
        CClient::CKeyInfo& row = GClient.m_actions[uint32_t(Row(command))];
        row.m_keys[0] = String(primary);
        row.m_keys[1] = String(secondary);
    };
    // The change is made between two saves. The flag settles says whether the page then reaches a
    // state in which one more save has nothing to write.
    const struct
    {
        const char* name;
        std::function<void()> change;
        bool settles = true;
    } cases[] = {
        {"nothing", [] {}},
        {"a primary flag cleared", [] { GClient.Bind(String("+space"), String("+jump"), false); }},
        {"a third key bound", [] { GClient.Bind(String("+l"), String("+jump"), false); }},
        {"a plain binding", [] { GClient.Bind(String("n"), String("+jump"), false); }},
        {"a release binding of another command", [] { GClient.Bind(String("-space"), String("+use"), true); }},
        {"the command on the release slot", [] { GClient.Bind(String("-w"), String("+move_forward"), true); }},
        {"a key moved between rows", [&] { keys("+jump", "space", "w"), keys("+move_forward", "", ""); }},
        {"two rows swapping keys", [&] { keys("+jump", "w", ""), keys("+move_forward", "space", ""); }},
        {"a modifier key on another row's key code", [&] { keys("+jump", "space", "shift+w"); }, false},
        {"one key code in both columns", [&] { keys("+jump", "k", "shift+k"); }},
        {"an earlier row's flag on a later row's key code", [&] { keys("+attack", "mouse_left", "shift+e"); }, false},
        {"everything unbound", [] { GClient.UnbindAll(); }},
        {"two rows on one key", [&] { keys("+jump", "w", ""); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected;
        // Declared outside the loop over the two ways of saving, because both values are compared
        // after it.
        uint32_t revision = 0;
        // The first pass saves every row and records the result, and the second lets the page
        // save. Both start from an empty client, the default keys and one save, so only the way of
        // the last save differs.
        for (const bool page : {false, true})
        {
            GClient.UnbindAll();
            Ptr<CGameMenuOptionsControlsKeys> keysPage(new CGameMenuOptionsControlsKeys);
            keysPage->SaveChanges();
            c.change();
            // Taken after the change, so that the writes of the change itself are not counted as
            // writes of the save.
            revision = GClient.BindingsRevision();
            if (page)
            {
                keysPage->SaveChanges();
                if (std::string(c.name) == "nothing")
                    EXPECT_EQ(GClient.BindingsRevision(), revision) << "nothing written";
                revision = GClient.BindingsRevision();
                // A second save with nothing changed in between. The bindings compared below are
                // those after it, so it must not spoil the first one's result either.
                keysPage->SaveChanges();
            }
            else
                SaveEveryRow();
            if (!page)
                expected = AllBindings();
            CloseAllWindows();
        }
        EXPECT_EQ(AllBindings(), expected);
        // Where one row's binds take another's key code or its flag, that
        // row is never in place and each save writes again.
        if (c.settles)
            EXPECT_EQ(GClient.BindingsRevision(), revision) << "a save again writes nothing";
    }
}

TEST_F(KeyBindingsTest, OnePageSavedAfterEachOfManyEditsLeavesWhatSavingEveryRowLeaves)
{
    // The page keeps, save after save, which rows are on which key codes:
    // each save of one page through a run of edits ends as saving every row
    // after each edit would.
    const auto keys = [](const char* command, const char* primary, const char* secondary)
    {
        CClient::CKeyInfo& row = GClient.m_actions[uint32_t(Row(command))];
        row.m_keys[0] = String(primary);
        row.m_keys[1] = String(secondary);
    };
    // Each edit starts from the keys the earlier ones left, so their order is part of the test.
    // The first leaves space free, the second gives it to forward, and the next two swap the rows
    // back and forth. One edit binds w to "+use" without touching the shown keys.
    const std::function<void()> edits[] = {
        [&] { keys("+jump", "w", ""), keys("+move_forward", "", ""); },
        [&] { keys("+move_forward", "space", ""); },
        [&] { keys("+jump", "space", ""), keys("+move_forward", "w", ""); },
        [&] { keys("+jump", "w", ""), keys("+move_forward", "space", ""); },
        [&] { keys("+jump", "k", "shift+k"); },
        [&] { keys("+use", "k", ""); },
        [&] { keys("+jump", "space", ""); },
        [&] { keys("+use", "e", ""), keys("+sprint", "w", "space"); },
        [&] { keys("+sprint", "shift", ""), keys("+move_forward", "w", ""); },
        [] { GClient.Bind(String("+w"), String("+use"), true); },
        [&] { keys("+attack", "space", "mouse_left"); },
        [&] { keys("+attack", "mouse_left", ""), keys("+jump", "space", "j"); },
    };
    // The bindings after each step, filled by the first pass and read by the second, so the pass
    // with false has to run first.
    std::vector<std::vector<std::string>> expected;
    for (const bool page : {false, true})
    {
        GClient.UnbindAll();
        Ptr<CGameMenuOptionsControlsKeys> keysPage(new CGameMenuOptionsControlsKeys);
        // The page saves once in both passes, so each run of edits starts from the same bound
        // defaults.
        keysPage->SaveChanges();
        for (size_t step = 0; step < std::size(edits); ++step)
        {
            edits[step]();
            if (page)
            {
                keysPage->SaveChanges();
                SCOPED_TRACE("edit " + std::to_string(step));
                // Compared after every edit and not only at the end, since a later save could
                // cover up a wrong one.
                EXPECT_EQ(AllBindings(), expected[step]);
            }
            else
            {
                SaveEveryRow();
                expected.push_back(AllBindings());
            }
        }
        CloseAllWindows();
    }
}
} // namespace
