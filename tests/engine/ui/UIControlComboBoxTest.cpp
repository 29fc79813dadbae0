// The combo box in a window drawn by the forms manager on the line renderer
// without a device and the test font (20 high, glyphs 10 wide; the default
// skin's padding 4 makes the box 28 high): stepping by the arrows, the
// drop-down window's place and width, closing by presses, keys and choices,
// colour values, the arrow-only box, the unskinned drawing and destruction
// while open.
#include "engine/input/Client.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/UIFrameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// "value <text>" and "closed" in order.
class CComboRecorder : public CUIItemObserver
{
public:
    void OnControlValueChanged(Ptr<CUIControl> control) override
    {
        m_record.push_back("value " + std::string(control->GetAsSimpleString().c_str()));
    }
    void OnComboListClosed(Ptr<CUIControl>) override { m_record.push_back("closed"); }
    std::vector<std::string> m_record;
};

class UIControlComboBox : public UIFrameFixture
{
protected:
    static constexpr int KeyMouseLeft = 164;
    static constexpr float Box = 28; // 2 x 4 + 20

    void SetUp() override
    {
        UIFrameFixture::SetUp();
        DefaultSkin().m_transparency = 1.0f;
    }
    void TearDown() override
    {
        GClient.m_keyStates[KeyMouseLeft].m_down = false;
        if (m_window)
            m_window->Destroy();
        UIFrameFixture::TearDown();
    }

    // A combo box in a focused window of its own, laid out and drawn once.
    Ptr<CUIControlComboBox> Combo(std::vector<const wchar_t*> values, const wchar_t* value,
                                  int align = CUIWindow::DefaultAlign)
    {
        m_window = MakeWindow("combo", -1, align);
        Ptr<CUIControlComboBox> combo(new CUIControlComboBox(UniStrings(values), UniString(value)));
        combo->SetObserver(&m_recorder);
        static_cast<CUIContainerOrder&>(*m_window->m_container).Add(Ptr<CUIItem>(combo), UniString(), -1, true);
        m_window->SetVisible(true);
        m_window->SetFocus(true, true);
        combo->SetFocus(true, true);
        Frame();
        return combo;
    }
    void Frame()
    {
        NewFrame();
        GFontRender.m_printed.Clear();
        GUIFormsManager.Render();
    }
    // A press and its release through the forms manager, then a frame.
    void Click(const Vec2& at)
    {
        SetPointer(at.x, at.y);
        GClient.m_keyStates[KeyMouseLeft].m_down = true;
        GUIFormsManager.KeyEvent(KeyMouseLeft, true);
        GClient.m_keyStates[KeyMouseLeft].m_down = false;
        GUIFormsManager.KeyEvent(KeyMouseLeft, false);
        CUIItem::PerformDestroy();
        Frame();
    }
    static Vec2 Middle(const CUIItem& item) { return item.m_renderPosition + item.m_renderSize * 0.5f; }
    // The middle of row i of the open list, in global pixels.
    static Vec2 Row(const CUIControlComboBox& combo, int i)
    {
        const CUIItem& list = *combo.m_dropDownList;
        return list.m_renderPosition + Vec2(20.0f, 4.0f + 24.0f * static_cast<float>(i) + 10.0f);
    }
    // Opens the list by Enter on the box and draws it.
    void Open(CUIControlComboBox& combo)
    {
        combo.OnCharEvent(13);
        Frame();
    }

    Ptr<CTestWindow> m_window;
    CComboRecorder m_recorder;
};

TEST_F(UIControlComboBox, AValueNoEntryHasShowsRawAndStepsToTheEndsOfTheEntries)
{
    Ptr<CUIControlComboBox> combo = Combo({L"A", L"B", L"C"}, L"free");
    const auto shown = [](const char* text)
    {
        const std::vector<std::string> printed = Printed();
        return std::find(printed.begin(), printed.end(), text) != printed.end();
    };
    EXPECT_TRUE(shown("free"));
    combo->Next(true);
    EXPECT_EQ(combo->GetAsString(), UniString(L"A"));
    combo->SetValue(UniString(L"free"));
    combo->Next(false);
    EXPECT_EQ(combo->GetAsString(), UniString(L"C"));
    Frame();
    EXPECT_TRUE(shown("C"));
}

TEST_F(UIControlComboBox, ArrowsSkipDisabledEntriesAndEndWhenNoneIsChoosable)
{
    struct SCase
    {
        const char* what;
        std::vector<const wchar_t*> values;
        std::vector<const wchar_t*> disabled;
        const wchar_t* from;
        int key;
        const wchar_t* to;
    };
    const SCase cases[] = {
        {"down from A over B", {L"A", L"B", L"C"}, {L"B"}, L"A", 133, L"C"},
        {"down from C wraps", {L"A", L"B", L"C"}, {L"B"}, L"C", 133, L"A"},
        {"left from A wraps", {L"A", L"B", L"C"}, {L"B"}, L"A", 134, L"C"},
        // Every entry disabled while the counts differ: one cycle, no change.
        {"a disabled value entries share", {L"A", L"A", L"B"}, {L"A", L"B"}, L"B", 133, L"B"},
        {"a disabled value no entry has", {L"A", L"B"}, {L"A", L"B", L"Z"}, L"A", 132, L"A"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TDynArray<UniString> values = UniStrings(c.values);
        Ptr<CUIControlComboBox> combo(new CUIControlComboBox(values, UniString(c.from)));
        for (const wchar_t* v : c.disabled)
            combo->m_disabledValues.Insert(UniString(v));
        EXPECT_TRUE(combo->OnKeyEvent(c.key, true));
        EXPECT_EQ(combo->GetAsString(), UniString(c.to));
        combo->Destroy();
    }
}

TEST_F(UIControlComboBox, TheListOpensBelowTheBoxAtLeastAsWideAndMovesUpAtTheBottom)
{
    for (int align : {CUIWindow::DefaultAlign, CUIForms::AlignBottom})
    {
        SCOPED_TRACE(align == CUIForms::AlignBottom ? "at the bottom" : "centred");
        Ptr<CUIControlComboBox> combo = Combo({L"A", L"B", L"C", L"D", L"E", L"F"}, L"A", align);
        const Vec2 box = combo->m_boxPosition;
        Open(*combo);
        ASSERT_TRUE(combo->IsOpen());
        const CUIWindow& list = *combo->m_dropDownWindow;
        EXPECT_TRUE(list.m_modal);
        EXPECT_EQ(GUIFormsManager.m_focusWindow.Get(), &list);
        EXPECT_EQ(list.m_position.x, box.x);
        EXPECT_GE(list.m_size.x, combo->m_boxWidth);
        EXPECT_FALSE(list.m_container->m_horizontalBarShown) << "as wide as the list with its spacing";
        const float bottom = SafeY + SafeH - CUIWindow::m_viewPortMarginBottom;
        const float below = box.y + Box + 4;
        if (below + list.m_size.y <= bottom)
        {
            EXPECT_NE(align, CUIForms::AlignBottom) << "the bottom window's list must pass the region";
            EXPECT_EQ(list.m_position.y, below);
        }
        else
        {
            EXPECT_EQ(align, CUIForms::AlignBottom) << "only the bottom window's list passes the region";
            EXPECT_LT(list.m_position.y, below) << "moved up";
            EXPECT_EQ(list.m_position.y, bottom - list.m_size.y);
        }
        combo->Destroy();
        m_window->Destroy();
    }
}

// The open list's window is filled in the combo background, with or without
// a drop-down style of the skin, so the rows under it do not show at its
// edges.
TEST_F(UIControlComboBox, TheOpenListsWindowIsFilledAlsoAroundTheSkinsDropDownStyle)
{
    for (bool styled : {false, true})
    {
        SCOPED_TRACE(styled ? "with the drop-down style" : "without it");
        if (styled)
            DefaultSkin().CreateStyle(GUISkinStyleComboBoxDropDown, CUIWindowSkin::SKIN_STYLE_NONE);
        Ptr<CUIControlComboBox> combo = Combo({L"A", L"B"}, L"A");
        Open(*combo);
        ASSERT_TRUE(combo->IsOpen());
        EXPECT_TRUE(combo->m_dropDownWindow->m_comboBackground);
        combo->Destroy();
        m_window->Destroy();
        DefaultSkin().m_styles.Erase(GUISkinStyleComboBoxDropDown);
    }
}

TEST_F(UIControlComboBox, APressOutsideTheListClosesItAndDoesNotReopenIt)
{
    struct SCase
    {
        const char* what;
        bool onTheBox;
    };
    for (const SCase c : {SCase{"on the box", true}, SCase{"far away", false}})
    {
        SCOPED_TRACE(c.what);
        m_recorder.m_record.clear();
        Ptr<CUIControlComboBox> combo = Combo({L"A", L"B"}, L"A");
        const Vec2 box = Middle(*combo);
        Click(box);
        ASSERT_TRUE(combo->IsOpen()) << "a click on the box opens";
        Click(c.onTheBox ? box : Vec2(5, 5));
        EXPECT_FALSE(combo->IsOpen());
        EXPECT_EQ(m_recorder.m_record, std::vector<std::string>{"closed"});
        EXPECT_EQ(combo->GetAsString(), UniString(L"A"));
        combo->Destroy();
        m_window->Destroy();
    }
}

TEST_F(UIControlComboBox, KeysInTheOpenListChooseOnlyByEnterSpaceOrAfterAPress)
{
    struct SCase
    {
        const char* what;
        int character; // typed after the arrow; 0 none
        bool pressDisabledFirst;
        std::vector<std::string> record;
        const wchar_t* value;
    };
    const SCase cases[] = {
        {"an arrow alone", 0, false, {}, L"A"},
        {"then Enter", 13, false, {"value C", "closed"}, L"C"},
        {"then Space", 32, false, {"value C", "closed"}, L"C"},
        {"then Escape", 27, false, {"closed"}, L"A"},
        {"after a press on the disabled row", 0, true, {"value C", "closed"}, L"C"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_recorder.m_record.clear();
        Ptr<CUIControlComboBox> combo = Combo({L"A", L"B", L"C"}, L"A");
        combo->m_disabledValues.Insert(UniString(L"B"));
        Open(*combo);
        ASSERT_TRUE(combo->IsOpen());
        if (c.pressDisabledFirst)
            Click(Row(*combo, 1));
        ASSERT_TRUE(combo->IsOpen());
        GUIFormsManager.KeyEvent(133, true);
        GUIFormsManager.KeyEvent(133, false);
        if (c.character)
            GUIFormsManager.CharEvent(c.character);
        EXPECT_EQ(m_recorder.m_record, c.record);
        EXPECT_EQ(combo->GetAsString(), UniString(c.value));
        EXPECT_EQ(combo->IsOpen(), c.record.empty());
        combo->Destroy();
        m_window->Destroy();
    }
}

// The press of Escape or the pad's back key must stay with the open list:
// passed on, it would reach the key bindings and close the page behind it.
TEST_F(UIControlComboBox, TheOpenListTakesTheBackKeysAndTheirCharacterClosesIt)
{
    for (int key : {27, 183})
    {
        SCOPED_TRACE(key);
        m_recorder.m_record.clear();
        Ptr<CUIControlComboBox> combo = Combo({L"A", L"B"}, L"A");
        EXPECT_FALSE(GUIFormsManager.KeyUsable(key)) << "a plain window passes the key on";
        Open(*combo);
        ASSERT_TRUE(combo->IsOpen());
        EXPECT_TRUE(GUIFormsManager.KeyUsable(key));
        EXPECT_TRUE(GUIFormsManager.KeyEvent(key, true));
        EXPECT_TRUE(GUIFormsManager.KeyEvent(key, false));
        EXPECT_TRUE(combo->IsOpen());
        EXPECT_TRUE(GUIFormsManager.CharEvent(key));
        EXPECT_FALSE(combo->IsOpen());
        EXPECT_EQ(m_recorder.m_record, std::vector<std::string>{"closed"});
        combo->Destroy();
        m_window->Destroy();
    }
}

TEST_F(UIControlComboBox, AClickOnTheChosenEntryClosesWithoutAValueNotification)
{
    Ptr<CUIControlComboBox> combo = Combo({L"A", L"B", L"C"}, L"B");
    Open(*combo);
    Click(Row(*combo, 1));
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(m_recorder.m_record, std::vector<std::string>{"closed"});
    Open(*combo);
    ASSERT_TRUE(combo->IsOpen());
    Click(Row(*combo, 2));
    EXPECT_EQ(m_recorder.m_record, (std::vector<std::string>{"closed", "value C", "closed"}));
    EXPECT_EQ(combo->GetAsString(), UniString(L"C"));
}

TEST_F(UIControlComboBox, ColourValuesMatchWhateverTheCaseAndAreFourGlyphsWide)
{
    TUIValueCaptions entries;
    entries.PushBack(TPair<UniString, UniString>{UniString(L"0xFF00AA"), UniString(L"0xFF00AA")});
    Ptr<CUIControlComboBox> combo(new CUIControlComboBox(entries, UniString(L"0xff00aa")));
    combo->m_colorValues = true;
    combo->SetMaxChars(4);
    ASSERT_TRUE(combo->PrecalculateSize());
    // 4 glyphs of 10, five spacings of 4 and the font height for the arrow.
    EXPECT_EQ(combo->m_preferredSize, Vec2(4 * 10 + 5 * 4 + 20, Box));
    StartFrame();
    combo->Render(Vec2(100, 100), Vec2(200, Box), nullptr);
    bool swatch = false;
    for (const std::string& drawn : Drawings())
        swatch = swatch || drawn == "quad FFFF00AA 106,106 266,122";
    EXPECT_TRUE(swatch) << "the entry's colour, opaque";
    EXPECT_TRUE(Printed().empty());
    combo->Destroy();
}

TEST_F(UIControlComboBox, WithoutTextTheBoxIsTheArrowSquare)
{
    Ptr<CUIControlComboBox> combo(new CUIControlComboBox(UniString(L"A")));
    combo->SetShowText(false);
    ASSERT_TRUE(combo->PrecalculateSize());
    EXPECT_EQ(combo->m_preferredSize, Vec2(Box, Box));
    EXPECT_EQ(combo->m_minSize, Vec2(Box, Box));
    StartFrame();
    combo->Render(Vec2(100, 100), Vec2(Box, Box), nullptr);
    EXPECT_TRUE(Printed().empty());
    combo->Destroy();
}

TEST_F(UIControlComboBox, UnskinnedItDrawsTheFocusFillOutlinesAndALineTriangleWithTheWindowsAlpha)
{
    DefaultSkin().m_colors[GUIWindowColorPrimaryFocus] = 0x80FFFFFFu;
    DefaultSkin().m_colors[GUIWindowColorFocus] = 0xFF700000u;
    TDynArray<UniString> values;
    values.PushBack(UniString(L"A"));
    Ptr<CUIControlComboBox> combo(new CUIControlComboBox(values, UniString(L"A")));
    combo->PrecalculateSize();
    combo->m_hasFocus = true;
    StartFrame();
    GLineRender.m_alphaScale = 0.5f;
    combo->Render(Vec2(100, 100), Vec2(120, Box), nullptr);
    GLineRender.m_alphaScale = 1.0f;
    // The arrow square from 192; the triangle from (198, 106) to (214, 122).
    EXPECT_EQ(Drawings(), (std::vector<std::string>{
                              "quad 80700000 100,100 220,128",
                              "rect 40FFFFFF 100,100 192,128",
                              "print 'A' 80FFFFFF 104,104",
                              "rect 40FFFFFF 192,100 220,128",
                              "lines 6 40FFFFFF 198,106 214,122",
                          }));
    combo->Destroy();
}

TEST_F(UIControlComboBox, DestroyedWhileOpenItsWindowGoesAtOnceAndGivesTheFocusToNobody)
{
    Ptr<CUIControlComboBox> combo = Combo({L"A", L"B"}, L"A");
    Open(*combo);
    const Ptr<CUIWindow> list = combo->m_dropDownWindow;
    ASSERT_TRUE(list);
    combo->Destroy();
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_TRUE(list->m_destroyed) << "not left to the queue";
    EXPECT_FALSE(list->m_itemToLostFocus);
    EXPECT_FALSE(combo->m_hasFocus);
    EXPECT_TRUE(m_recorder.m_record.empty()) << "no closing told";
}
} // namespace
