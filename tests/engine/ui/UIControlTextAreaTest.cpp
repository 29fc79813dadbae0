// The text area without scrolling on the line renderer without a device
// and the test font (20 high, glyphs 10 wide; margin 4, lines 2 apart):
// lines and their starts, line breaks typed and joined, the caret across
// lines and pages, select all, the Shift selection, clicks, the owner's
// rectangle following the caret, the focus loss's notice, a bound text
// shortened under a selection, and copies through SDL's clipboard under its
// dummy video driver.
#include "engine/shell/Clipboard.h"
#include "engine/editor/UIControlTextArea.h"
#include "engine/ui/UIControlTextArea.h"
#include "tests/engine/ui/UIValueControlFixture.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct SPosition
{
    int column, line;
    bool operator==(const SPosition&) const = default;
};
std::ostream& operator<<(std::ostream& out, const SPosition& p)
{
    return out << "(" << p.column << ", " << p.line << ")";
}

class UIControlTextArea : public UIValueControlFixture
{
protected:
    Ptr<CUIControlNoScrollTextArea> Area(const wchar_t* text)
    {
        Ptr<CUIControlNoScrollTextArea> area(new CUIControlNoScrollTextArea(false, Ptr<CUIItem>()));
        area->RawSetString(UniString(text));
        area->TextValueChanged();
        area->SetObserver(&m_counter);
        return area;
    }
    static SPosition Caret(const CUIControlNoScrollTextArea& area) { return {area.m_caretColumn, area.m_caretLine}; }
    static std::wstring TextOf(CUIControlNoScrollTextArea& area) { return area.GetAsString().c_str(); }
    static std::vector<std::wstring> Lines(const CUIControlNoScrollTextArea& area)
    {
        std::vector<std::wstring> lines;
        for (const UniString& line : area.m_lines)
            lines.push_back(line.c_str());
        return lines;
    }
    static std::vector<int> Starts(const CUIControlNoScrollTextArea& area)
    {
        return std::vector<int>(area.m_lineStarts.begin(), area.m_lineStarts.end());
    }
    static void Place(CUIControlNoScrollTextArea& area, int column, int line)
    {
        area.m_caretColumn = column;
        area.m_caretLine = line;
    }
    std::vector<std::string> Frame(CUIControlNoScrollTextArea& area)
    {
        StartFrame();
        area.Render(Vec2(100, 100), Vec2(200, 100), nullptr);
        return Drawings();
    }
};

TEST_F(UIControlTextArea, LinesSplitAtEveryBreakAndSizeTheArea)
{
    Ptr<CUIControlNoScrollTextArea> area = Area(L"");
    EXPECT_EQ(Lines(*area), std::vector<std::wstring>{L""});
    ASSERT_TRUE(area->PrecalculateSize());
    EXPECT_EQ(area->m_preferredSize, Vec2(8, 28)) << "one empty line";

    area = Area(L"ab\n\ncd");
    EXPECT_EQ(Lines(*area), (std::vector<std::wstring>{L"ab", L"", L"cd"}));
    EXPECT_EQ(Starts(*area), (std::vector<int>{0, 3, 4}));
    area->SetCursor(4);
    EXPECT_EQ(Caret(*area), (SPosition{0, 2}));
    area->SetCursor(2);
    EXPECT_EQ(Caret(*area), (SPosition{2, 0}));
    area->PrecalculateSize();
    EXPECT_EQ(area->m_preferredSize, Vec2(20 + 8, 3 * 20 + 2 * 2 + 8));
    const int version = area->m_version;
    area->TextValueChanged();
    EXPECT_EQ(area->m_version, version) << "the same text: not split again";
}

TEST_F(UIControlTextArea, EnterBreaksTheLineAndBackspaceAndDelJoinLines)
{
    struct SCase
    {
        const char* what;
        const wchar_t* text;
        SPosition from;
        int character, key; // one of them
        const wchar_t* result;
        SPosition caret;
    };
    const SCase cases[] = {
        {"Enter", L"ab", {1, 0}, Enter, 0, L"a\nb", {0, 1}},
        {"Backspace at column 0", L"ab\ncd", {0, 1}, Backspace, 0, L"abcd", {2, 0}},
        {"Backspace at the start", L"ab", {0, 0}, Backspace, 0, L"ab", {0, 0}},
        {"del at a line's end", L"ab\ncd", {2, 0}, 0, KeyDel, L"abcd", {2, 0}},
        {"del at the end", L"ab\ncd", {2, 1}, 0, KeyDel, L"ab\ncd", {2, 1}},
        {"a character", L"ab\ncd", {1, 1}, 'x', 0, L"ab\ncxd", {2, 1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CUIControlNoScrollTextArea> area = Area(c.text);
        Place(*area, c.from.column, c.from.line);
        EXPECT_TRUE(c.key ? area->OnKeyEvent(c.key, true) : area->OnCharEvent(c.character));
        EXPECT_EQ(TextOf(*area), c.result);
        EXPECT_EQ(Caret(*area), c.caret);
        EXPECT_EQ(area->m_splitText, area->GetAsString()) << "the lines follow the text";
    }
    Ptr<CUIControlNoScrollTextArea> area = Area(L"ab");
    EXPECT_FALSE(area->OnCharEvent(126)) << "beyond the typed range";
    area->SetReadOnly(true);
    EXPECT_FALSE(area->OnCharEvent('x'));
    area->OnKeyEvent(KeyDel, true);
    EXPECT_EQ(TextOf(*area), L"ab");
}

TEST_F(UIControlTextArea, TheCaretCrossesLineEndsAndStopsAtTheEnds)
{
    struct SCase
    {
        const char* what;
        SPosition from;
        std::vector<int> keys;
        SPosition to;
    };
    // "abcdefghijkl", "xyz", "0123456789"
    const SCase cases[] = {
        {"right at a line's end", {12, 0}, {KeyRight}, {0, 1}},
        {"and back", {12, 0}, {KeyRight, KeyLeft}, {12, 0}},
        {"left at the start", {0, 0}, {KeyLeft}, {0, 0}},
        {"right at the end", {10, 2}, {KeyRight}, {10, 2}},
        {"down onto a short line", {10, 0}, {KeyDown}, {3, 1}},
        {"the shortened column kept", {10, 0}, {KeyDown, KeyDown}, {3, 2}},
        {"up on the first line", {4, 0}, {KeyUp}, {4, 0}},
        {"page down from line 1", {1, 1}, {KeyPageDown}, {1, 2}},
        {"page up", {5, 2}, {KeyPageUp}, {5, 0}},
        {"end and home", {1, 1}, {KeyEnd}, {3, 1}},
        {"home", {2, 2}, {KeyHome}, {0, 2}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CUIControlNoScrollTextArea> area = Area(L"abcdefghijkl\nxyz\n0123456789");
        Place(*area, c.from.column, c.from.line);
        for (int key : c.keys)
            EXPECT_TRUE(area->OnKeyEvent(key, true));
        EXPECT_EQ(Caret(*area), c.to);
        EXPECT_FALSE(area->HasSelection());
    }
}

TEST_F(UIControlTextArea, SelectAllAndShiftSelectionsReplaceAndClear)
{
    Ptr<CUIControlNoScrollTextArea> area = Area(L"ab\ncd");
    Place(*area, 1, 1);
    Hold(KeyCtrl);
    EXPECT_TRUE(area->OnKeyEvent('a', true));
    EXPECT_EQ(Caret(*area), (SPosition{1, 1})) << "the caret stays";
    EXPECT_EQ((SPosition{area->m_selEndColumn, area->m_selEndLine}), (SPosition{2, 1}));
    Hold(KeyCtrl, false);
    EXPECT_TRUE(area->OnCharEvent('z'));
    EXPECT_EQ(TextOf(*area), L"z");
    EXPECT_EQ(Caret(*area), (SPosition{1, 0}));

    area = Area(L"abcdefgh");
    Place(*area, 2, 0);
    Hold(KeyShift);
    area->OnKeyEvent(KeyShift, true);
    for (int i = 0; i < 3; ++i)
        area->OnKeyEvent(KeyRight, true);
    EXPECT_EQ((SPosition{area->m_selStartColumn, area->m_selEndColumn}), (SPosition{2, 5}));
    Hold(KeyShift, false);
    area->OnKeyEvent(KeyShift, false);
    area->OnKeyEvent(KeyLeft, true);
    EXPECT_FALSE(area->HasSelection());

    // Shift already held when the area first hears a key: from the caret.
    area = Area(L"abcdefgh");
    Place(*area, 4, 0);
    Hold(KeyShift);
    area->OnKeyEvent(KeyLeft, true);
    EXPECT_EQ((SPosition{area->m_selStartColumn, area->m_selEndColumn}), (SPosition{3, 4}));
    // Backspace with the caret at the very start removes the selection.
    Place(*area, 0, 0);
    area->OnCharEvent(Backspace);
    EXPECT_EQ(TextOf(*area), L"abcefgh");
}

TEST_F(UIControlTextArea, AClickGoesToTheNearerBoundaryAndBelowTheLinesNowhere)
{
    struct SCase
    {
        Vec2 at;
        SPosition caret;
    };
    // Column c at 4 + 10 c, line l from 4 + 22 l; "abc" then "defgh".
    const SCase cases[] = {
        {Vec2(17, 10), {1, 0}}, {Vec2(20, 10), {2, 0}}, {Vec2(500, 30), {5, 1}},
        {Vec2(6, 27), {0, 1}},  {Vec2(20, 47), {0, 1}}, // below the last line: where it was
        {Vec2(2, 10), {0, 1}},                          // left of the margin
    };
    Ptr<CUIControlNoScrollTextArea> area = Area(L"abc\ndefgh");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        EXPECT_FALSE(area->OnMouseClicked(c.at, true)) << "false in every case";
        EXPECT_EQ(Caret(*area), c.caret);
    }
    // A drag from (1, 0) to (4, 1) selects between them.
    Hold(KeyMouseLeft);
    area->OnMouseClicked(Vec2(17, 10), true);
    EXPECT_TRUE(area->OnMouseMove(Vec2(47, 30), Vec2(30, 20)));
    EXPECT_EQ((SPosition{area->m_selStartColumn, area->m_selStartLine}), (SPosition{1, 0}));
    EXPECT_EQ((SPosition{area->m_selEndColumn, area->m_selEndLine}), (SPosition{4, 1}));
}

// The owner that keeps the last rectangle its inner area asked to show.
class CShownRecorder : public CUIControlTextArea
{
public:
    CShownRecorder()
        : CUIControlTextArea(3, 16)
    {
    }
    void EnsureChildVisible(const Vec2& position, const Vec2& size, bool, bool) override
    {
        m_shownPosition = position;
        m_shownSize = size;
    }
    Vec2 m_shownPosition{0.0f, 0.0f};
    Vec2 m_shownSize{0.0f, 0.0f};
};

TEST_F(UIControlTextArea, TheOwnersRectangleFollowsTheCaret)
{
    Ptr<CShownRecorder> owner(new CShownRecorder);
    const Ptr<CUIControlNoScrollTextArea> area = owner->m_textArea; // held past the owner's end
    area->RawSetString(UniString(L"abc\ndefgh"));
    area->TextValueChanged();
    area->m_layoutPosition = Vec2(5, 7);
    Place(*area, 1, 0);
    area->OnKeyEvent(KeyDown, true);
    EXPECT_EQ(owner->m_shownPosition, Vec2(5 + 10, 7 + 22));
    EXPECT_EQ(owner->m_shownSize, Vec2(10, 28));
    area->OnKeyEvent(KeyEnd, true);
    EXPECT_EQ(owner->m_shownPosition, Vec2(5 + 50, 7 + 22));
    area->OnCharEvent(Enter);
    EXPECT_EQ(owner->m_shownPosition, Vec2(5, 7 + 44));
    owner->Destroy();
    EXPECT_FALSE(area->m_owner) << "the owner let go";
}

TEST_F(UIControlTextArea, TheFocusLossTellsOnceAndOnlyOfAChange)
{
    Ptr<CUIControlNoScrollTextArea> area = Area(L"ab");
    area->SetFocus(true, false);
    area->SetFocus(false, false);
    EXPECT_EQ(m_counter.m_changes, 0);
    area->SetFocus(true, false);
    area->OnCharEvent('x');
    area->OnCharEvent(Enter);
    EXPECT_EQ(m_counter.m_changes, 0) << "Enter is a line break";
    area->SetFocus(false, false);
    EXPECT_EQ(m_counter.m_changes, 1);
}

TEST_F(UIControlTextArea, ATextShortenedUnderASelectionIsDrawnAndEditedSafely)
{
    struct SCase
    {
        const wchar_t* shortened;
        SPosition selectionEnd;
        const wchar_t* typed;
    };
    // The selection over three lines, the drag anchor on the third.
    const SCase cases[] = {{L"", {0, 0}, L"y"}, {L"x", {1, 0}, L"y"}, {L"ab\nc", {1, 1}, L"y"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.selectionEnd);
        Ptr<CUIControlNoScrollTextArea> area = Area(L"");
        String bound("first\nsecond\nthird");
        area->Bind(&bound);
        area->SetFocus(true, false);
        Frame(*area);
        ASSERT_EQ(area->m_lines.Count(), 3u);
        Hold(KeyCtrl);
        area->OnKeyEvent('a', true);
        Hold(KeyCtrl, false);
        area->m_dragAnchorColumn = 5;
        area->m_dragAnchorLine = 2;
        area->SetValue(UniString(c.shortened)); // code sets the value
        EXPECT_EQ(bound, String::FromLocString(UniString(c.shortened)));
        Frame(*area);
        EXPECT_EQ(area->m_splitText, area->GetAsString());
        EXPECT_EQ((SPosition{area->m_selEndColumn, area->m_selEndLine}), c.selectionEnd) << "clamped into the text";
        EXPECT_EQ((SPosition{area->m_dragAnchorColumn, area->m_dragAnchorLine}), c.selectionEnd);
        EXPECT_TRUE(area->OnCharEvent('y'));
        EXPECT_EQ(TextOf(*area), c.typed) << "the selection replaced";
        EXPECT_EQ(bound, String("y"));
        Frame(*area);
    }
}

class UIControlTextAreaClipboard : public UIControlTextArea
{
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
};

TEST_F(UIControlTextAreaClipboard, ASelectionOverLinesCopiesItsBreaksAndPastesUnfiltered)
{
    Ptr<CUIControlNoScrollTextArea> area = Area(L"ab\ncd\nef");
    Place(*area, 1, 0);
    Hold(KeyShift);
    area->OnKeyEvent(KeyShift, true);
    area->OnKeyEvent(KeyDown, true);
    area->OnKeyEvent(KeyDown, true);
    Hold(KeyShift, false);
    Hold(KeyCtrl);
    Clipboard::CopyText(UniString(L"before"), false);
    EXPECT_TRUE(area->OnKeyEvent('c', true));
    EXPECT_EQ(std::wstring(Clipboard::GetText().c_str()), L"b\ncd\ne");
    Clipboard::CopyText(UniString(L"~é\n"), false);
    Place(*area, 0, 0);
    area->OnKeyEvent(KeyLeft, true); // clears the selection
    EXPECT_TRUE(area->OnKeyEvent('v', true));
    EXPECT_EQ(TextOf(*area), L"~é\nab\ncd\nef");
    EXPECT_EQ(Caret(*area), (SPosition{0, 1}));
}
} // namespace
