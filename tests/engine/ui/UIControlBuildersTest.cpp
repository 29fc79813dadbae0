// The builders' share of the controls: the text setter by value type, the
// simple text, the label's and the button's constructor defaults and the
// list box's descriptions.
#include "engine/render/SortGroups.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIItemObserver.h"
#include "tests/engine/ui/UITestItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using UIControlBuilders = TUIFixture<>;

class CTypedControl : public CUIControl
{
public:
    explicit CTypedControl(EValueType type)
        : CUIControl(type)
    {
    }
    String GetControlType() override { return String(); }
};

// A control of the given type whose value changes are counted.
struct SControl
{
    explicit SControl(CUIControl::EValueType type)
        : control(new CTypedControl(type))
    {
        control->SetObserver(&counter);
    }
    Ptr<CUIControl> control;
    CValueCounter counter;
};

TEST_F(UIControlBuilders, SetValueParsesByTheValueType)
{
    struct SCase
    {
        const char* what;
        CUIControl::EValueType type;
        const wchar_t* start;
        const wchar_t* text;
        bool changed;
        const char* stored; // GetAsSimpleString afterwards
    };
    const SCase cases[] = {
        {"blanks, sign, digits then letters", CUIControl::VALUE_TYPE_INT, L"0", L"  -42abc", true, "-42"},
        {"no digits on 5", CUIControl::VALUE_TYPE_INT, L"5", L"abc", true, "0"},
        {"no digits on 0", CUIControl::VALUE_TYPE_INT, L"0", L"abc", false, "0"},
        {"unsigned", CUIControl::VALUE_TYPE_UINT, L"0", L"17", true, "17"},
        {"the word false", CUIControl::VALUE_TYPE_BOOL, L"", L"false", true, "1"},
        {"zero", CUIControl::VALUE_TYPE_BOOL, L"1", L"0", true, "0"},
        {"empty", CUIControl::VALUE_TYPE_BOOL, L"1", L"", true, "0"},
        {"float", CUIControl::VALUE_TYPE_FLOAT, L"0", L"2.5", true, "2.5"},
        {"same float", CUIControl::VALUE_TYPE_FLOAT, L"2.5", L"2.5", false, "2.5"},
        {"text", CUIControl::VALUE_TYPE_STRING, L"", L"hello", true, "hello"},
        {"same text", CUIControl::VALUE_TYPE_STRING, L"hello", L"hello", false, "hello"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SControl s(c.type);
        s.control->SetValue(UniString(c.start));
        s.counter.m_changes = 0;
        EXPECT_EQ(s.control->SetValue(UniString(c.text)), c.changed);
        EXPECT_EQ(s.counter.m_changes, c.changed ? 1 : 0);
        EXPECT_EQ(s.control->GetAsSimpleString(), String(c.stored));
    }
}

TEST_F(UIControlBuilders, AFloatHoldingNotANumberChangesEveryTime)
{
    SControl s(CUIControl::VALUE_TYPE_FLOAT);
    s.control->m_ownFloat = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(s.control->SetValue(UniString(L"nan")));
    EXPECT_TRUE(std::isnan(s.control->m_ownFloat));
    EXPECT_TRUE(s.control->SetValue(UniString(L"nan")));
    EXPECT_TRUE(s.control->SetValue(UniString(L"1")));
    EXPECT_EQ(s.counter.m_changes, 3);
}

TEST_F(UIControlBuilders, SimpleStringsOfEachType)
{
    SControl integer(CUIControl::VALUE_TYPE_INT);
    integer.control->m_ownInt = -7;
    EXPECT_EQ(integer.control->GetAsSimpleString(), String("-7"));
    SControl flag(CUIControl::VALUE_TYPE_BOOL);
    EXPECT_EQ(flag.control->GetAsSimpleString(), String("0"));
    flag.control->m_ownBool = true;
    EXPECT_EQ(flag.control->GetAsSimpleString(), String("1"));
    SControl unbound(CUIControl::VALUE_TYPE_INT);
    unbound.control->Bind(static_cast<int32_t*>(nullptr));
    EXPECT_EQ(unbound.control->GetAsSimpleString(), String());
    EXPECT_FALSE(unbound.control->SetValue(UniString(L"3")));
    int32_t bound = 0;
    unbound.control->Bind(&bound);
    EXPECT_TRUE(unbound.control->SetValue(UniString(L"3")));
    EXPECT_EQ(bound, 3);
}

TEST_F(UIControlBuilders, LabelConstructorDefaults)
{
    Ptr<CUIControlLabel> label(
        new CUIControlLabel(UniString(L"Name"), String("icon"), Vec2(32, 16), 0x80FFFFFFu, String("atlas")));
    struct SCase
    {
        const char* field;
        bool ok;
    };
    const SCase cases[] = {
        {"value type text", label->m_valueType == CUIControl::VALUE_TYPE_STRING},
        {"no own text colour", !label->m_customTextColor},
        {"left aligned", label->m_align == 1},
        {"no width in characters", label->m_widthInChars == -1},
        {"image colour", label->m_imageColor == 0x80FFFFFFu},
        {"image box", label->m_imageBox == Vec2(32, 16)},
        {"skin font", label->m_font.IsEmpty()},
        {"image sort group", label->m_imageSortGroup == SG_HUD3},
        {"no own margin", !label->m_customMargin && label->m_margin == 0.0f},
        {"no background", !label->m_drawBackground},
        {"not focusable", !label->m_allowFocus && !label->AllowFocus()},
        {"text", label->GetAsString() == UniString(L"Name")},
        // Neither an atlas of that name nor a texture file: both slots stay empty.
        {"image names", label->m_imageNames[0] == String("icon") && label->m_imageNames[1].IsEmpty()},
        {"no pictures found", !label->m_images[0].m_texture && !label->m_images[1].m_texture},
        {"a label", label->GetControlType() == String("controlLabel")},
    };
    for (const SCase& c : cases)
        EXPECT_TRUE(c.ok) << c.field;

    Ptr<CUIControlLabel> plain(new CUIControlLabel(UniString(), String(), Vec2(99999, 99999), 0xFFFFFFFFu, String()));
    // An empty atlas and an unchanged image load nothing.
    EXPECT_FALSE(plain->m_atlas);
    EXPECT_FALSE(plain->m_imagesDirty);
}

TEST_F(UIControlBuilders, ButtonConstructorDefaults)
{
    for (bool toggle : {false, true})
    {
        Ptr<CUIControlButton> button(new CUIControlButton(UniString(L"OK"), toggle));
        struct SCase
        {
            const char* field;
            bool ok;
        };
        const SCase cases[] = {
            {"margin 4, not own", button->m_margin == 4.0f && !button->m_customMargin},
            {"caption widths", button->m_maxWidth == 9999 && button->m_minWidth == 0},
            {"not pressed", !button->m_pressed && !button->m_pressedByMouse},
            {"toggle", button->m_toggle == toggle},
            {"no images",
             !button->m_images[0] && !button->m_images[1] && !button->m_images[2] && button->m_imageNames[0].IsEmpty()},
            {"shrinks, not fixed", button->m_shrinkFontToFit && !button->m_fixedSize},
            {"at rest", button->m_scale == 1.0f && button->m_pressedLook == -1.0f},
            {"caption", button->GetAsString() == UniString(L"OK")},
        };
        for (const SCase& c : cases)
            EXPECT_TRUE(c.ok) << c.field << " toggle " << toggle;
    }
}

TEST_F(UIControlBuilders, LabelFontAndColourSetters)
{
    Ptr<CUIControlLabel> label(new CUIControlLabel(UniString(), String(), Vec2(99999, 99999), 0xFFFFFFFFu, String()));
    const int32_t version = label->m_version;
    label->SetFont(String());
    EXPECT_EQ(label->m_version, version);
    label->SetFont(String("ui_font_12"));
    EXPECT_GT(label->m_version, version);
    const int32_t afterFont = label->m_version;
    label->SetValueAndColor(UniString(L"warm"), 0xFFFF8000u);
    EXPECT_EQ(label->GetAsString(), UniString(L"warm"));
    EXPECT_TRUE(label->m_customTextColor);
    EXPECT_EQ(label->m_textColor, 0xFFFF8000u);
    EXPECT_GT(label->m_version, afterFont) << "a new text requests a layout";
    const int32_t afterText = label->m_version;
    label->SetValueAndColor(UniString(L"warm"), 0xFFFF0000u);
    EXPECT_EQ(label->m_version, afterText) << "the same text requests none";
}

TEST_F(UIControlBuilders, ListBoxDescriptionsNeedNoEntry)
{
    Ptr<CUIControlListBox> list(new CUIControlListBox(UniString()));
    list->SetValueDesc(UniString(L"v1"), UniString(L"first"));
    ASSERT_TRUE(list->m_descriptions.Find(UniString(L"v1")));
    EXPECT_EQ(list->m_descriptions.Find(UniString(L"v1"))->second, UniString(L"first"));
    list->SetValueDesc(UniString(L"v1"), UniString(L"again"));
    EXPECT_EQ(list->m_descriptions.Find(UniString(L"v1"))->second, UniString(L"again"));
}

} // namespace
