// The console variables' edit controls: the control each type, range and
// style makes, the value read back as the variable's text, the value shown
// in a read-only control, and a choice box's refresh.
#include "engine/console/CVar.h"
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlColor.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlSlider.h"
#include "tests/engine/ui/UITestItems.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using CVarControls = TUIFixture<>;

// The default of -1 for both bounds stands for no range; a bound of 0 counts as set.
CVar::CVarInformation Info(int type, float minimum = -1.0f, float maximum = -1.0f)
{
    return CVar::CVarInformation("A test setting", type, minimum, maximum);
}

TEST_F(CVarControls, TheTypeRangeAndStyleChooseTheControl)
{
    struct SCase
    {
        const char* name;
        int type;
        float minimum, maximum;
        const char* value;
        bool withHint;
        int style;
        const char* className;
        const char* shown; // GetAsSimpleString of the new control
    };
    // A number gets the edit with slider only if both bounds are set: 0 to 10 does, while 0 to -1
    // and -1 to 10 fall back to a plain line edit. Style 4 reduces it to the slider alone, but
    // only without the hint. A type that is not known is edited as text.
    const SCase cases[] = {
        {"ranged int, stacked", CVar::eTypeInt, 0, 10, "4", true, 0, "CUIControlLineEditWithSlider", "4"},
        {"ranged int, side by side", CVar::eTypeInt, 0, 10, "4", false, 0, "CUIControlLineEditWithSlider", "4"},
        {"int without maximum", CVar::eTypeInt, 0, -1, "4", false, 0, "CUIControlLineEdit", "4"},
        {"int without minimum", CVar::eTypeInt, -1, 10, "4", false, 0, "CUIControlLineEdit", "4"},
        {"float, slider alone", CVar::eTypeFloat, 0, 1, "0.5", false, 4, "CUIControlSlider", "0.5"},
        {"float, slider style ignored with hint", CVar::eTypeFloat, 0, 1, "0.5", true, 4,
         "CUIControlLineEditWithSlider", "0.5"},
        {"float, percentage", CVar::eTypeFloat, 0, 1, "0.25", false, 1, "CUIControlLineEditWithSlider", "0.25"},
        {"float without range", CVar::eTypeFloat, -1, -1, "2.5", false, 0, "CUIControlLineEdit", "2.5"},
        {"bool on", CVar::eTypeBool, -1, -1, "1", false, 0, "CUIControlCheckBox", "1"},
        {"bool off", CVar::eTypeBool, -1, -1, "0", false, 0, "CUIControlCheckBox", "0"},
        {"colour", CVar::eTypeColor, -1, -1, "0xFF102030", false, 0, "CUIControlColor", nullptr},
        {"colour with alpha", CVar::eTypeColorAlpha, -1, -1, "0x80102030", false, 0, "CUIControlColor", nullptr},
        {"text", CVar::eTypeText, -1, -1, "hello", false, 0, "CUIControlLineEdit", "hello"},
        {"unknown type", 128, -1, -1, "hello", false, 0, "CUIControlLineEdit", "hello"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVar var(String("tv_control_choice"), String(c.value), 0, Info(c.type, c.minimum, c.maximum));
        Ptr<CUIControl> control = var.CreateControl(c.withHint, c.style);
        ASSERT_TRUE(control);
        EXPECT_STREQ(control->GetClassName(), c.className);
        // The colour cases give no text here; the test of the hex form below covers what they read
        // back as.
        if (c.shown)
        {
            EXPECT_EQ(std::string(control->GetAsSimpleString().c_str()), c.shown);
        }
        // Comparing the equality with the flag checks both ways: the hint is present when asked
        // for and absent otherwise.
        EXPECT_EQ(control->m_hint == UniString(L"A test setting"), c.withHint);
        control->Destroy(); // composite controls hold their parts until then
    }
}

TEST_F(CVarControls, TheSideBySideEditIsCentredAndTheStyleSetsItsNumbers)
{
    CVar percent(String("tv_control_percent"), String("0.25"), 0, Info(CVar::eTypeFloat, 0, 1));
    Ptr<CUIControlLineEditWithSlider> shown(percent.CreateControl(false, 1));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->m_lineEdit->m_align, 2);
    EXPECT_EQ(shown->m_lineEdit->m_focusFrame, 0);
    EXPECT_TRUE(shown->m_lineEdit->m_showPercent);
    // Style 1 shows a percentage and leaves the decimals at -1, while style 0 below sets them to
    // 2.
    EXPECT_EQ(shown->m_lineEdit->m_decimals, -1);
    EXPECT_FLOAT_EQ(shown->m_slider->m_step, 0.05f);

    // This control comes from the same variable as the first, so the differences in its numbers
    // are due to the style alone.
    Ptr<CUIControlLineEditWithSlider> decimals(percent.CreateControl(false, 0));
    ASSERT_TRUE(decimals);
    EXPECT_FALSE(decimals->m_lineEdit->m_showPercent);
    EXPECT_EQ(decimals->m_lineEdit->m_decimals, 2);
    shown->Destroy();
    decimals->Destroy();
}

TEST_F(CVarControls, AChoiceBoxIsWideAndItsRefreshTakesTheNewChoices)
{
    // The first string of each pair is the value and the second is the text shown for it, hence
    // the box reads back as "b" and not "B".
    CVar var(String("tv_control_choices"), String("b"), 0,
             CVar::CVarInformation("Choices", TPair<String, String>{String("a"), String("A")},
                                   TPair<String, String>{String("b"), String("B")}));
    Ptr<CUIControlComboBox> combo(var.CreateControl(false, 0));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->GetAsString(), UniString(L"b"));
    EXPECT_EQ(combo->m_maxChars, 999);
    // Two choices still give eight rows; the refresh below sets the rows to 5 along with its five
    // entries.
    EXPECT_EQ(combo->m_visibleRows, 8);

    CVar::ChoiceList five;
    // The new list leaves out "b", the value the box holds. A refresh that selected an entry, or
    // cleared a value missing from the list, would show in the last read.
    for (const wchar_t* value : {L"a", L"c", L"d", L"e", L"f"})
        five.PushBack(TPair<UniString, UniString>{UniString(value), UniString(value)});
    var.SetInformation(CVar::CVarInformation(UniString(L"Choices"), five));
    var.RefreshControl(Ptr<CUIControl>(combo));
    EXPECT_EQ(combo->m_entries.Count(), 5u);
    EXPECT_EQ(combo->m_visibleRows, 5);
    // The refresh selects nothing: the value the box held stays.
    EXPECT_EQ(combo->GetAsString(), UniString(L"b"));

    // Another type leaves a box alone.
    CVar text(String("tv_control_text"), String("x"), 0, Info(CVar::eTypeText));
    // This variable has no choices of its own, so a refresh that ignored the type would empty the
    // box.
    text.RefreshControl(Ptr<CUIControl>(combo));
    EXPECT_EQ(combo->m_entries.Count(), 5u);
    combo->Destroy();
}

TEST_F(CVarControls, ColoursReadBackAsHexWithTheAlphaRule)
{
    struct SCase
    {
        int type;
        unsigned stored;
        const char* text;
    };
    // A plain colour is given full alpha when read, so 0x00FF0000 becomes 0xFFFF0000. The type
    // with alpha keeps what is stored, and an alpha of 0 is still written out as two digits.
    const SCase cases[] = {
        {CVar::eTypeColor, 0x00FF0000u, "0xFFFF0000"},
        {CVar::eTypeColorAlpha, 0x00FF0000u, "0x00FF0000"},
        {CVar::eTypeColorAlpha, 0x80102030u, "0x80102030"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        CVar var(String("tv_control_colour"), String("0"), 0, Info(c.type));
        Ptr<CUIControl> control = var.CreateControl(false, 0);
        ASSERT_TRUE(control);
        // The colour is set on the control and not on the variable, whose own value stays "0", so
        // the text read next must come from the control.
        control->SetValue(uint32_t(c.stored));
        EXPECT_EQ(std::string(var.GetValueFromControl(control).c_str()), c.text);
        control->Destroy();
    }
    // A colour combo box in swatch mode gives its text as it stands.
    CVar swatch(String("tv_control_swatch"), String("0"), 0, Info(CVar::eTypeColor));
    Ptr<CUIControlComboBox> combo(new CUIControlComboBox(UniString(L"0x11223344")));
    combo->m_colorValues = true;
    // The variable is a plain colour, yet the 11 in the alpha place is not turned into FF: the
    // alpha rule is not applied to a combo box's text.
    EXPECT_EQ(std::string(swatch.GetValueFromControl(Ptr<CUIControl>(combo)).c_str()), "0x11223344");
    combo->Destroy();
}

TEST_F(CVarControls, AValueShownInAReadOnlyControlLeavesItReadOnly)
{
    CVar var(String("tv_control_shown"), String("1"), 0, Info(CVar::eTypeBool));
    Ptr<CUIControl> control(new CUIControlCheckBox(false));
    CValueCounter counter;
    control->SetObserver(&counter);
    // The control starts unchecked and is locked before the value is shown, so reading "1"
    // afterwards means that the lock was got past, and the flag must be set again by the end.
    control->SetReadOnly(true);
    var.SetValueToControl(control);
    EXPECT_EQ(std::string(control->GetAsSimpleString().c_str()), "1");
    EXPECT_TRUE(control->m_readOnly);
    // Showing the value notifies the observer exactly once, even though the control is read-only.
    EXPECT_EQ(counter.m_changes, 1);

    CVar colour(String("tv_control_shown_colour"), String("0xFF00FF00"), 0, Info(CVar::eTypeColorAlpha));
    Ptr<CUIControl> swatch = colour.CreateControl(false, 0);
    // The colour is first cleared to 0, so the value read below can only have come from
    // SetValueToControl and not from the control's creation.
    swatch->SetValue(uint32_t(0));
    colour.SetValueToControl(swatch);
    EXPECT_EQ(std::string(colour.GetValueFromControl(swatch).c_str()), "0xFF00FF00");
    // The control is destroyed by hand while its observer still exists; counter is declared after
    // control, so at the end of the scope it would be the first to go.
    control->Destroy();
    swatch->Destroy();
}
} // namespace
