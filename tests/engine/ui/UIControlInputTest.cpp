// The input every control inherits: focus moves by Tab outside game menus
// and by the arrows inside them, what reaches the observers, read-only
// controls, the hint on hover and beside a control focused by keyboard
// navigation, and the line printed with its marks as small lines.
#include "engine/input/Client.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIMenus.h"
#include "tests/engine/ui/UIFrameTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class CInputControl : public CUIControl
{
public:
    CInputControl()
        : CUIControl(VALUE_TYPE_STRING)
    {
    }
    String GetControlType() override { return String(); }
};

// Every key, character and click that reaches it, as one line each.
class CInputRecorder : public CUIItemObserver
{
public:
    void OnControlCharEvent(Ptr<CUIControl>, int character) override
    {
        m_record.push_back("char " + std::to_string(character));
    }
    void OnControlKeyEvent(Ptr<CUIControl>, int key, bool down) override
    {
        m_record.push_back("key " + std::to_string(key) + (down ? " down" : " up"));
    }
    void OnControlMouseClicked(Ptr<CUIControl>, Vec2, bool down) override
    {
        m_record.push_back(down ? "press" : "release");
    }
    std::vector<std::string> m_record;
};

// A container that scrolls on one key.
class CScrollingContainer : public CRecordingContainer
{
public:
    bool OnKeyScroll(int key, bool) override { return key == m_scrollKey; }
    int m_scrollKey = -1;
};

class UIControlInput : public UIFrameFixture
{
protected:
    void SetUp() override
    {
        UIFrameFixture::SetUp();
        // A button another suite's test left held would stop the hints that
        // keyboard focus shows.
        GUIFormsManager.m_leftButtonDown = false;
        GUIMenus.Install(m_menus);
        m_parent = Ptr<CScrollingContainer>(new CScrollingContainer);
        m_control = Ptr<CInputControl>(new CInputControl);
        m_control->SetParent(Ptr<CUIItem>(m_parent));
        m_control->SetObserver(&m_recorder);
    }
    void TearDown() override
    {
        for (int key : {KeyLeftShift, KeyRightShift})
            GClient.m_keyStates[key].m_down = false;
        m_control->Destroy();
        m_parent->Destroy();
        GUIMenus.Uninstall(m_menus);
        UIFrameFixture::TearDown();
    }

    static constexpr int KeyTab = 9, KeyUp = 132, KeyDown = 133, KeyLeft = 134, KeyRight = 135;
    static constexpr int KeyLeftShift = 138, KeyRightShift = 139;

    std::string Moves() const
    {
        std::string out;
        for (const CRecordingContainer::SMove& move : m_parent->m_focusMoves)
            out += std::string(move.m_forward ? "forward " : "back ") + std::to_string(int(move.m_type)) + ";";
        return out;
    }

    CTestMenus m_menus;
    Ptr<CScrollingContainer> m_parent;
    Ptr<CInputControl> m_control;
    CInputRecorder m_recorder;
};

TEST_F(UIControlInput, TabOutsideMenusAndArrowsInsideMoveTheFocus)
{
    struct SCase
    {
        const char* what;
        int menus;
        bool character; // a character, else a key
        int code;
        bool down;
        bool shift;
        bool arrowsVertical;
        bool handled;
        const char* moves;
        std::vector<std::string> heard;
    };
    const SCase cases[] = {
        {"Tab in an editor window", 0, true, KeyTab, true, false, true, true, "forward 0;", {"char 9"}},
        {"Shift+Tab", 0, true, KeyTab, true, true, true, true, "back 0;", {"char 9"}},
        {"Tab in a menu", 1, true, KeyTab, true, false, true, false, "", {"char 9"}},
        {"arrow down in a menu", 1, false, KeyDown, true, false, true, true, "forward 1;", {}},
        {"arrow up in a menu", 1, false, KeyUp, true, false, true, true, "back 1;", {}},
        {"arrow right in a menu", 1, false, KeyRight, true, false, true, true, "forward 2;", {}},
        {"arrow left in a menu", 1, false, KeyLeft, true, false, true, true, "back 2;", {}},
        {"a release never moves", 1, false, KeyDown, false, false, true, false, "", {"key 133 up"}},
        {"vertical arrows off", 1, false, KeyUp, true, false, false, false, "", {"key 132 down"}},
        {"arrows outside menus", 0, false, KeyDown, true, false, true, false, "", {"key 133 down"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_menus.m_size = c.menus;
        GClient.m_keyStates[KeyLeftShift].m_down = c.shift;
        m_control->m_arrowFocusVertical = c.arrowsVertical;
        m_parent->m_focusMoves.clear();
        m_recorder.m_record.clear();
        const bool handled = c.character ? m_control->OnCharEvent(c.code) : m_control->OnKeyEvent(c.code, c.down);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(Moves(), c.moves);
        EXPECT_EQ(m_recorder.m_record, c.heard);
    }
}

TEST_F(UIControlInput, AReadOnlyControlSwallowsInputButAScrollKeyIsStillHandled)
{
    m_control->SetReadOnly(true);
    EXPECT_FALSE(m_control->OnMouseClicked(Vec2(1, 1), true));
    EXPECT_FALSE(m_control->OnCharEvent('a'));
    EXPECT_FALSE(m_control->OnKeyEvent(KeyDown, true));
    m_parent->m_scrollKey = 142;
    EXPECT_TRUE(m_control->OnKeyEvent(142, true));
    EXPECT_TRUE(m_recorder.m_record.empty());

    m_control->SetReadOnly(false);
    EXPECT_TRUE(m_control->OnMouseClicked(Vec2(1, 1), false));
    EXPECT_EQ(m_recorder.m_record, std::vector<std::string>{"release"});
    Ptr<CInputControl> unobserved(new CInputControl);
    EXPECT_FALSE(unobserved->OnMouseClicked(Vec2(1, 1), true)) << "nobody to tell";
}

TEST_F(UIControlInput, AFocusedControlMadeReadOnlyPassesTheFocusOn)
{
    Ptr<CInputControl> other(new CInputControl);
    other->SetParent(Ptr<CUIItem>(m_parent));
    other->SetReadOnly(true);
    EXPECT_TRUE(m_parent->m_focusMoves.empty()) << "not focused: nothing moves";
    ASSERT_TRUE(m_control->SetFocus(true, false));
    m_control->SetReadOnly(true);
    EXPECT_FALSE(m_control->m_hasFocus);
    EXPECT_EQ(Moves(), "forward 0;");
    m_control->SetReadOnly(false);
    EXPECT_EQ(Moves(), "forward 0;") << "editable again: nothing";
    other->Destroy();
}

TEST_F(UIControlInput, TheHintFollowsThePointerOrStandsBesideAControlFocusedByKeys)
{
    GUIFormsManager.SetHint(UniString(L"left by another"), 0.0f, Vec2(5, 5));
    m_control->OnMouseEnter(Vec2(1, 1));
    EXPECT_TRUE(GUIFormsManager.m_hintText.IsEmpty()) << "an empty hint clears one";

    m_control->m_hint = UniString(L"Logs a click");
    m_control->OnMouseEnter(Vec2(1, 1));
    EXPECT_EQ(GUIFormsManager.m_hintText, UniString(L"Logs a click"));
    EXPECT_EQ(GUIFormsManager.m_hintDelay, 1.0f);
    EXPECT_TRUE(GUIFormsManager.m_hintAtPointer);
    EXPECT_FALSE(m_control->OnMouseMove(Vec2(2, 2), Vec2(0, 0)));
    m_control->OnMouseLeave();
    EXPECT_TRUE(GUIFormsManager.m_hintText.IsEmpty());

    // Keyboard navigation: beside the control as last drawn, at once.
    m_control->Render(Vec2(100, 40), Vec2(80, 20), nullptr);
    m_menus.m_key = true;
    m_control->SetFocus(true, false);
    EXPECT_EQ(GUIFormsManager.m_hintText, UniString(L"Logs a click"));
    EXPECT_EQ(GUIFormsManager.m_hintDelay, 0.0f);
    EXPECT_FALSE(GUIFormsManager.m_hintAtPointer);
    EXPECT_EQ(GUIFormsManager.m_hintPosition, Vec2(180 + DefaultSkin().m_spacing, 40));
    m_control->SetFocus(false, false);
    EXPECT_TRUE(GUIFormsManager.m_hintText.IsEmpty());

    m_menus.m_key = false;
    m_control->SetFocus(true, false);
    EXPECT_TRUE(GUIFormsManager.m_hintText.IsEmpty()) << "with the mouse, no hint on focus";
}

TEST_F(UIControlInput, MarksBecomeLinesAndBlanksInThePrintedText)
{
    StartFrame();
    // The test font: 20 high, every glyph 10 wide.
    m_control->RenderTextWithMarks(Vec2(100, 50), 0xFF00FF00u,
                                   UniString(L"A\x01"
                                             L"B"),
                                   String(), 1.0f, 0.0f, false);
    const std::vector<std::string> drawn = Drawings();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], "print 'A B' FF00FF00 100,50");
    // The stroke from y + 2 to y + H - 2 at x + 10, its wings 4 wide.
    EXPECT_EQ(drawn[1], "lines 6 FF00FF00 106,52 114,68");

    StartFrame();
    std::wstring dots(2000, L'x');
    dots[1500] = L'\x03';
    m_control->RenderTextWithMarks(Vec2(0, 0), 0xFFFFFFFFu, UniString(dots.c_str()), String(), 1.0f, 0.0f, false);
    const std::vector<std::string> printed = Printed();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].size(), 2000u) << "a long text prints whole";
    EXPECT_EQ(printed[0][1500], ' ');
}

TEST_F(UIControlInput, TheLineShiftMovesAPlainTextByItsShareOfTheFontHeight)
{
    // The test font is 20 high: a shift of s moves the line 20 x s down,
    // with and without marks.
    const struct
    {
        const wchar_t* text;
        float shift;
        const char* printed;
    } cases[] = {
        {L"AB", 0.0f, "print 'AB' FFFFFFFF 100,50"},
        {L"AB", 0.5f, "print 'AB' FFFFFFFF 100,60"},
        {L"AB", -0.25f, "print 'AB' FFFFFFFF 100,45"},
        {L"A\x03", 0.5f, "print 'A ' FFFFFFFF 100,60"},
    };
    for (const auto& c : cases)
    {
        StartFrame();
        m_control->RenderTextWithMarks(Vec2(100, 50), 0xFFFFFFFFu, UniString(c.text), String(), 1.0f, c.shift, false);
        const std::vector<std::string> drawn = Drawings();
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn[0], c.printed) << "shift " << c.shift;
    }
}
} // namespace
