// The line edit on the line renderer without a device and the test font
// (20 high, glyphs 10 wide; the box's margin 4): the range and the decimals
// applied when an edit ends, the characters a number refuses, the Shift
// selection and home, the box scrolled to the caret, the length limit, the
// display-only and percentage looks, select all, Enter's notice, the
// caret's blink, the visible part found by halving against the character
// by character search, and copy and paste through SDL's clipboard under
// its dummy video driver.
#include "engine/shell/Clipboard.h"
#include "engine/shell/System.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UITextFitting.h"
#include "tests/engine/ui/UIValueControlFixture.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>

namespace
{
// The edits built here are already laid out and report to m_counter, which lives as long as the
// fixture object. GoogleTest makes a new fixture for each test, so a count runs on from case to
// case inside one test and has to be zeroed there.
class UIControlLineEdit : public UIValueControlFixture
{
protected:
    // W less a margin of 4 on both sides leaves 92 pixels for text; H is one line of 20 and the
    // same two margins.
    static constexpr float X = 100, Y = 100, W = 100, H = 28;

    // With min and max both left at 0 no range applies: the decimals test enters 3.14 in such an
    // edit and keeps it.
    Ptr<CUIControlLineEdit> Edit(CUIControl::EValueType type, float min = 0, float max = 0, int decimals = -1)
    {
        Ptr<CUIControlLineEdit> edit(new CUIControlLineEdit(type, 8, decimals));
        edit->m_min = min;
        edit->m_max = max;
        edit->SetObserver(&m_counter);
        edit->PrecalculateSize();
        return edit;
    }
    // Tests that type or paste into text already there set m_cursor themselves instead of relying
    // on where the caret starts.
    Ptr<CUIControlLineEdit> TextEdit(const wchar_t* text)
    {
        Ptr<CUIControlLineEdit> edit(new CUIControlLineEdit(UniString(text), -1));
        edit->SetObserver(&m_counter);
        edit->PrecalculateSize();
        return edit;
    }
    // Each character typed; whether every one was taken.
    static bool Type(CUIControlLineEdit& edit, const wchar_t* text)
    {
        bool taken = true;
        // OnCharEvent stands on the left of && so that a refused character doesn't keep the later
        // ones from being sent; the other way round, the first refusal would end the typing.
        for (const wchar_t* c = text; *c; ++c)
            taken = edit.OnCharEvent(static_cast<int>(*c)) && taken;
        return taken;
    }
    // The characters are copied into the wstring, so the result stays as it was when the edit
    // changes afterwards.
    static std::wstring TextOf(CUIControlLineEdit& edit) { return edit.GetAsString().c_str(); }
    // Drawing also moves the edit on: the caret's blink advances and the visible part is found
    // anew. Printed() after this call tells what this frame showed.
    std::vector<std::string> Frame(CUIControlLineEdit& edit, Vec2 size = Vec2(W, H))
    {
        StartFrame();
        edit.Render(Vec2(X, Y), size, nullptr);
        return Drawings();
    }
    // A match at position 0 compares just the kind and the colour; where the quad lies and how
    // large it is don't count.
    static bool HasQuad(const std::vector<std::string>& drawn, unsigned colour)
    {
        const std::string start = "quad " + Hex(colour);
        return std::any_of(drawn.begin(), drawn.end(), [&](const std::string& d) { return d.rfind(start, 0) == 0; });
    }
};

// The range is applied when the focus goes, not while typing: 250 in 0 to 100 stands as typed
// until SetFocus(false) turns it into 100, with a single notice. 42 lies inside and is told once
// too, since the text changed.
TEST_F(UIControlLineEdit, AnEditEndingOutsideTheRangeIsClampedAndToldOnce)
{
    struct SCase
    {
        CUIControl::EValueType type;
        float min, max;
        const wchar_t* typed;
        const wchar_t* result;
    };
    const auto Int = CUIControl::VALUE_TYPE_INT;
    const SCase cases[] = {
        {Int, 0, 100, L"250", L"100"},
        {Int, 0, 100, L"-5", L"0"},
        {Int, 0, 100, L"42", L"42"},
        {CUIControl::VALUE_TYPE_UINT, 2, 9, L"12", L"9"},
        {CUIControl::VALUE_TYPE_FLOAT, 0, 10, L"12.5", L"10"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "typed " << std::string(c.typed, c.typed + std::wcslen(c.typed)));
        // The counter outlives the edit of the case before, so each case starts it from zero.
        m_counter.m_changes = 0;
        Ptr<CUIControlLineEdit> edit = Edit(c.type, c.min, c.max);
        ASSERT_TRUE(edit->SetFocus(true, false));
        EXPECT_TRUE(Type(*edit, c.typed));
        EXPECT_EQ(m_counter.m_changes, 0) << "typing is quiet";
        edit->SetFocus(false, false);
        EXPECT_EQ(TextOf(*edit), c.result);
        // After "12.5" the caret stands at 4, while the clamped "10" has two characters; a caret
        // left behind would point past the end.
        EXPECT_LE(edit->m_cursor, static_cast<int>(std::wcslen(c.result))) << "the caret follows a shorter text";
        EXPECT_EQ(m_counter.m_changes, 1);
    }
    // Cleared, then the focus goes: the lower end, all selected.
    m_counter.m_changes = 0;
    // An empty text has no number to clamp, so the lower end 5 is put in. The selection from 0 to
    // 1 covers that one digit.
    Ptr<CUIControlLineEdit> edit = Edit(Int, 5, 9);
    edit->RawSetString(UniString(L"7"));
    edit->SetFocus(true, false);
    // Backspace removes the character before the caret, so the caret has to stand after the "7".
    edit->m_cursor = 1;
    EXPECT_TRUE(edit->OnCharEvent(Backspace));
    edit->SetFocus(false, false);
    EXPECT_EQ(TextOf(*edit), L"5");
    EXPECT_EQ(edit->m_selStart, 0);
    EXPECT_EQ(edit->m_selEnd, 1);
    EXPECT_EQ(m_counter.m_changes, 1);
    // The focus back and gone again with nothing changed: quiet.
    edit->SetFocus(true, false);
    edit->SetFocus(false, false);
    EXPECT_EQ(m_counter.m_changes, 1);
}

// The stored text and the drawn text differ on purpose. Entering 2.50 stores "2.5", without the
// trailing zero; once the focus is gone the edit draws "2.50", filled up to two decimals, while
// its text stays "2.5".
TEST_F(UIControlLineEdit, DecimalsTrimOnEnterAndShowInFullUnfocused)
{
    struct SCase
    {
        const wchar_t* typed;
        const wchar_t* entered;
        const char* shown;
    };
    const SCase cases[] = {
        {L"3.14159", L"3.14", "3.14"},
        {L"2.50", L"2.5", "2.50"},
        {L"2.00", L"2", "2.00"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.shown);
        Ptr<CUIControlLineEdit> edit = Edit(CUIControl::VALUE_TYPE_FLOAT, 0, 0, 2);
        Frame(*edit); // drawn before it is used: the box knows its width
        edit->SetFocus(true, false);
        Type(*edit, c.typed);
        Frame(*edit);
        EXPECT_EQ(Printed(), std::vector<std::string>{std::string(c.typed, c.typed + std::wcslen(c.typed))})
            << "focused: as typed";
        // Enter applies the decimals while the edit still has the focus, so the stored text is
        // checked before the focus goes.
        EXPECT_TRUE(edit->OnCharEvent(Enter));
        EXPECT_EQ(TextOf(*edit), c.entered);
        edit->SetFocus(false, false);
        Frame(*edit);
        EXPECT_EQ(Printed(), std::vector<std::string>{c.shown});
    }
    // In a range the point just typed stays.
    Ptr<CUIControlLineEdit> edit = Edit(CUIControl::VALUE_TYPE_FLOAT, 0, 10, 2);
    edit->SetFocus(true, false);
    Type(*edit, L"1.");
    edit->OnCharEvent(Enter);
    EXPECT_EQ(TextOf(*edit), L"1.");
}

// Whether a character is taken depends on the type, the caret and the text already there. A minus
// at caret 0 turns "15" into "-15", but at caret 1 it would make "1-5" and is refused; before
// "-15" it would be a second one.
TEST_F(UIControlLineEdit, NumbersRefuseWhatCannotBelongToThem)
{
    struct SCase
    {
        const char* what;
        CUIControl::EValueType type;
        const wchar_t* text;
        int caret;
        wchar_t typed;
        bool taken;
    };
    const auto Float = CUIControl::VALUE_TYPE_FLOAT;
    const SCase cases[] = {
        {"a second point", Float, L"1.5", 3, L'.', false},
        {"a first point", Float, L"15", 1, L'.', true},
        {"a point in an int", CUIControl::VALUE_TYPE_INT, L"15", 2, L'.', false},
        {"a minus first", Float, L"15", 0, L'-', true},
        {"a minus inside", Float, L"15", 1, L'-', false},
        {"a second minus", Float, L"-15", 0, L'-', false},
        {"a minus in an unsigned", CUIControl::VALUE_TYPE_UINT, L"15", 0, L'-', false},
        {"a letter", CUIControl::VALUE_TYPE_INT, L"15", 2, L'a', false},
        {"a letter in text", CUIControl::VALUE_TYPE_STRING, L"15", 2, L'a', true},
        {"beyond the typed range", CUIControl::VALUE_TYPE_STRING, L"15", 2, L'~', false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CUIControlLineEdit> edit = Edit(c.type);
        edit->RawSetString(UniString(c.text));
        edit->m_cursor = c.caret;
        EXPECT_EQ(edit->OnCharEvent(c.typed), c.taken);
        // The length is checked besides the return value, so a character reported as refused but
        // still inserted would be noticed.
        EXPECT_EQ(TextOf(*edit).size(), std::wcslen(c.text) + (c.taken ? 1 : 0));
    }
    Ptr<CUIControlLineEdit> edit = TextEdit(L"");
    // The list of allowed characters narrows a text edit, which would otherwise take the 'c'.
    edit->m_allowedChars = UniString(L"ab");
    EXPECT_TRUE(Type(*edit, L"ba"));
    EXPECT_FALSE(edit->OnCharEvent('c'));
    EXPECT_EQ(TextOf(*edit), L"ba");
    // Read-only refuses deleting as well as typing, and both return false.
    edit->SetReadOnly(true);
    EXPECT_FALSE(edit->OnCharEvent('a'));
    EXPECT_FALSE(edit->OnCharEvent(Backspace));
    EXPECT_EQ(TextOf(*edit), L"ba");
}

// m_selStart stays the lower end whichever way the selection grows, and the caret sits on the end
// that moves. Left twice from 3 gives 1 to 3 with the caret at 1; Right then shrinks it to 2 to 3.
TEST_F(UIControlLineEdit, ShiftExtendsTheSelectionAndHomeAndEndReachTheEnds)
{
    struct SStep
    {
        int key;
        int selStart, selEnd, caret;
    };
    // Equal selection ends mean nothing is selected, so 0 and 0 go with a caret anywhere in the
    // text.
    struct SCase
    {
        const char* what;
        int caret, selStart, selEnd;
        std::vector<SStep> steps;
    };
    // With a selection, the end away from the caret stays fixed. Home on 2 to 5 with the caret at
    // 5 keeps 2 and gives 0 to 2; End on 1 to 3 with the caret at 1 keeps 3 and gives 3 to 6.
    const SCase cases[] = {
        {"right, right, left", 3, 0, 0, {{KeyRight, 3, 4, 4}, {KeyRight, 3, 5, 5}, {KeyLeft, 3, 4, 4}}},
        {"left, left, right", 3, 0, 0, {{KeyLeft, 2, 3, 2}, {KeyLeft, 1, 3, 1}, {KeyRight, 2, 3, 2}}},
        {"home on a selection", 5, 2, 5, {{KeyHome, 0, 2, 0}}},
        {"home", 3, 0, 0, {{KeyHome, 0, 3, 0}}},
        {"end on a selection", 1, 1, 3, {{KeyEnd, 3, 6, 6}}},
        {"end", 2, 0, 0, {{KeyEnd, 2, 6, 6}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CUIControlLineEdit> edit = TextEdit(L"abcdef");
        edit->m_cursor = c.caret;
        edit->m_selStart = c.selStart;
        edit->m_selEnd = c.selEnd;
        Hold(KeyShift);
        for (const SStep& step : c.steps)
        {
            EXPECT_TRUE(edit->OnKeyEvent(step.key, true));
            EXPECT_EQ(edit->m_selStart, step.selStart);
            EXPECT_EQ(edit->m_selEnd, step.selEnd);
            EXPECT_EQ(edit->m_cursor, step.caret);
        }
        // Shift is released before the plain arrow, which would otherwise extend the selection,
        // and before the next case sets up its own.
        Hold(KeyShift, false);
        // The arrow is chosen so that the caret has room to move: at 0 it goes right, elsewhere
        // left.
        edit->OnKeyEvent(edit->m_cursor == 0 ? KeyRight : KeyLeft, true);
        EXPECT_EQ(edit->m_selStart, edit->m_selEnd) << "an arrow without Shift clears it";
    }
    Ptr<CUIControlLineEdit> edit = TextEdit(L"abcdef");
    EXPECT_TRUE(edit->OnKeyEvent(KeyDoubleClick, true));
    EXPECT_EQ(edit->m_selEnd - edit->m_selStart, 6) << "a double click selects all";
    EXPECT_TRUE(edit->OnKeyEvent('q', true)) << "every key is taken";
    EXPECT_TRUE(edit->OnKeyEvent(KeyLeft, false));
}

// The box scrolls only as far as the caret needs. Nine characters take 90 pixels plus 2, which
// just fits in 92; the tenth moves the first visible character on by one.
TEST_F(UIControlLineEdit, TypingPastTheBoxScrollsToTheCaretAndHomeScrollsBack)
{
    // 92 pixels inside the margins hold 9 characters of 10 with 2 to spare.
    Ptr<CUIControlLineEdit> edit = TextEdit(L"");
    edit->SetFocus(true, false);
    Frame(*edit);
    const std::wstring typed = L"abcdefghijklmno";
    for (wchar_t c : typed)
    {
        ASSERT_TRUE(edit->OnCharEvent(c));
        Frame(*edit);
        ASSERT_LE(edit->m_firstVisible, edit->m_cursor);
        ASSERT_LE(edit->m_cursor - edit->m_firstVisible, 9) << "the caret in the box";
    }
    // Fifteen characters with the caret after the last: 15 - 9 = 6, so the box starts at 'g'.
    EXPECT_EQ(edit->m_firstVisible, 6);
    EXPECT_EQ(Printed(), std::vector<std::string>{"ghijklmno"}) << "the caret after the last";
    EXPECT_TRUE(edit->OnKeyEvent(KeyHome, true));
    // The key event itself scrolls back; no frame has been drawn since.
    EXPECT_EQ(edit->m_firstVisible, 0);
    Frame(*edit);
    EXPECT_EQ(Printed(), std::vector<std::string>{"abcdefghi"});
    EXPECT_EQ(edit->m_visibleChars, 9);
}

// The fifth character finds the text full at 4 and is dropped, and the caret stays after the 'd'
// instead of moving on.
TEST_F(UIControlLineEdit, AMaximumLengthDropsWhatComesAfterIt)
{
    Ptr<CUIControlLineEdit> edit = TextEdit(L"");
    edit->m_maxChars = 4;
    Type(*edit, L"abcde");
    EXPECT_EQ(TextOf(*edit), L"abcd");
    EXPECT_EQ(edit->m_cursor, 4);
}

TEST_F(UIControlLineEdit, DisplayOnlyAndPercentLooks)
{
    Ptr<CUIControlLineEdit> edit = Edit(CUIControl::VALUE_TYPE_FLOAT);
    edit->m_displayOnly = true;
    edit->m_showPercent = true;
    EXPECT_FALSE(edit->AllowFocus());
    EXPECT_FALSE(edit->SetFocus(true, false));
    edit->m_hasFocus = true; // even so: no caret, no focus fill
    // In binary, 0.29 times 100 in double precision comes out just below 29, so cutting off the
    // fraction would show 28%.
    edit->RawSetString(UniString(L"0.29"));
    std::vector<std::string> drawn = Frame(*edit);
    EXPECT_FALSE(HasQuad(drawn, Cursor));
    EXPECT_FALSE(HasQuad(drawn, Focus));
    EXPECT_EQ(Printed(), std::vector<std::string>{"29%"});
    edit->m_hasFocus = false;
    // Settings from files may hold any number: past the int range the
    // percentage saturates, and NaN shows 0.
    for (const auto& [value, shown] :
         {std::pair{L"0.57", "57%"}, std::pair{L"0.5", "50%"}, std::pair{L"1", "100%"},
          std::pair{L"99999999", "2147483647%"}, std::pair{L"-1e30", "-2147483648%"}, std::pair{L"nan", "0%"}})
    {
        edit->RawSetString(UniString(value));
        // "-2147483648%" is 120 pixels wide and would be cut in the usual 92; this box leaves 392.
        Frame(*edit, Vec2(4.0f * W, H)); // wide enough for the longest
        EXPECT_EQ(Printed(), std::vector<std::string>{shown});
    }
}

// Enter gives notice whether or not the text changed, and what it entered becomes the text the
// focus loss compares with. The count therefore goes to 1 for the unchanged "same", to 2 for
// "samer", and stays there.
TEST_F(UIControlLineEdit, EnterAlwaysTellsAndTheFocusLossOnlyAChange)
{
    Ptr<CUIControlLineEdit> edit = TextEdit(L"same");
    edit->SetFocus(true, false);
    EXPECT_TRUE(edit->OnCharEvent(Enter));
    EXPECT_EQ(m_counter.m_changes, 1) << "unchanged, still told";
    edit->SetFocus(false, false);
    EXPECT_EQ(m_counter.m_changes, 1);
    edit->SetFocus(true, false);
    edit->m_cursor = 4;
    Type(*edit, L"r");
    EXPECT_TRUE(edit->OnCharEvent(Enter));
    edit->SetFocus(false, false);
    EXPECT_EQ(m_counter.m_changes, 2) << "the focus loss right after Enter is quiet";
}

TEST_F(UIControlLineEdit, TheCaretShowsAtOnceAndBlinksFourTenthsOfEverySixTenths)
{
    Ptr<CUIControlLineEdit> edit = TextEdit(L"ab");
    // Twelve frames of a tenth of a second cover two whole periods of the blink.
    GSystem.m_engineDelta = 0.1f;
    edit->SetFocus(true, false);
    std::string shown;
    for (int frame = 0; frame < 12; ++frame)
        shown += HasQuad(Frame(*edit), Cursor) ? '#' : '.';
    // Frames end at 0.1 ... 0.4 (shown), 0.5 (hidden), 0.6 (a new period).
    EXPECT_EQ(shown, "####..####..");
    edit->SetFocus(false, false);
    edit->SetFocus(true, false);
    EXPECT_TRUE(HasQuad(Frame(*edit), Cursor)) << "the focus back: at once";
}

// The visible part by the character by character search: the first
// character whose prefix overflows ends it.
int VisibleByEveryPrefix(const UniString& text, int first, float width, const String& font)
{
    for (int i = first; i < text.Length(); ++i)
    {
        const std::wstring prefix(text.c_str() + first, text.c_str() + i + 1);
        // The 2 pixels are kept free beside the text, and a prefix that fills the width exactly
        // still fits. With 8 for an 'a', a width of 10 shows it; a width of 2 shows nothing.
        if (GUITextMeasure.Get()(prefix.c_str(), font) + 2.0f > width)
            return i - first;
    }
    // Also the answer when there is nothing from first on, as for an empty text.
    return CUIControlLineEdit::AllVisible;
}

// Narrow i and l, wide m and w: prefixes of one length differ in width.
float UnevenMeasure(const wchar_t* text, const String&)
{
    // Each character adds a positive width, so a longer prefix is never narrower, which halving
    // depends on. "ill" is 9 wide: in a width of 10 two characters show, since 9 + 2 is too much.
    float width = 0.0f;
    for (const wchar_t* c = text; *c; ++c)
        width += *c == L'i' || *c == L'l' ? 3.0f : *c == L'm' || *c == L'w' ? 14.0f : 8.0f;
    return width;
}

TEST_F(UIControlLineEdit, HalvingFindsTheVisiblePartTheSearchOfEveryPrefixFinds)
{
    // The measure is global and serves both searches, so they are compared on the same widths. It
    // has to be reset at the end; an ASSERT in between would return early and leave it in place
    // for later tests.
    GUITextMeasure.Install(UnevenMeasure);
    const UniString texts[] = {UniString(L""), UniString(L"a"), UniString(L"illwmmiaalwimlm"),
                               UniString(L"mmmmmmmmmmmmmmmmmmmmmmm"),
                               UniString(L"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii")};
    const String font("generic");
    for (const UniString& text : texts)
        for (int first : {0, 1, 4, 30})
            for (float width : {0.0f, 2.0f, 10.0f, 11.0f, 40.0f, 92.0f, 500.0f})
            {
                SCOPED_TRACE(testing::Message() << text.ToString().c_str() << " from " << first << " in " << width);
                // VisibleChars gets first as it is, even past the end of a short text, and must
                // then answer as it does from the end itself.
                EXPECT_EQ(CUIControlLineEdit::VisibleChars(text, first, width, font),
                          VisibleByEveryPrefix(text, std::min(first, text.Length()), width, font));
            }
    GUITextMeasure.Reset();
}

// Glyphs 10 wide, 20 in the font "wide".
float WidthByFont(const wchar_t* text, const String& font)
{
    return static_cast<float>(std::wcslen(text)) * (font == String("wide") ? 20.0f : 10.0f);
}

// An unchanged edit keeps what it found in the last frame; every step
// changes one thing that shows and draws a frame, so a kept part that
// missed the change shows.
TEST_F(UIControlLineEdit, WhatIsShownFollowsEachChangeBetweenFrames)
{
    GUITextMeasure.Install(WidthByFont);
    CUIWindowSkin& skin = DefaultSkin();
    // A copy, because a step below overwrites the skin's font and a later one puts it back.
    const String font = skin.m_font;
    Ptr<CUIControlLineEdit> edit = TextEdit(L"abcdefghijklmno");
    float bound = 1.5f;
    Vec2 size(W, H);
    struct SStep
    {
        const char* what;
        std::function<void()> change;
        const char* shown;
    };
    // The steps build on each other and run in this order on one edit, so moving one changes what
    // the later ones show. In the font "wide" four characters take 80 + 2 of the 92 pixels and a
    // fifth would need 102, hence "abcd". End leaves the box starting at 'h', eight characters
    // before the end.
    const SStep steps[] = {
        {"cut to the box", [] {}, "abcdefghi"},
        {"unchanged", [] {}, "abcdefghi"},
        {"the text set", [&] { edit->RawSetString(UniString(L"xyz")); }, "xyz"},
        {"a longer text set", [&] { edit->RawSetString(UniString(L"abcdefghijklmno")); }, "abcdefghi"},
        {"the skin's font", [&] { skin.m_font = String("wide"); }, "abcd"},
        {"a wider box", [&] { size.x = 4.0f * W; }, "abcdefghijklmno"},
        {"the box and font back",
         [&]
         {
             size.x = W;
             skin.m_font = font;
         },
         "abcdefghi"},
        {"the caret at the end", [&] { EXPECT_TRUE(edit->OnKeyEvent(KeyEnd, true)); }, "hijklmno"},
        {"upper case", [&] { edit->m_caseMode = 2; }, "HIJKLMNO"},
        {"bound to a number with decimals",
         [&]
         {
             // The upper case is taken back and Home scrolls to the start, so the number is drawn
             // from its first character.
             edit->m_caseMode = 0;
             EXPECT_TRUE(edit->OnKeyEvent(KeyHome, true));
             // TextEdit made a text edit, so the number type and the decimals are set by hand
             // before the number is bound.
             edit->m_numberType = CUIControl::VALUE_TYPE_FLOAT;
             edit->m_decimals = 2;
             edit->Bind(&bound);
         },
         "1.50"},
        {"the bound number changed", [&] { bound = 2.5f; }, "2.50"},
        {"focused: the text as it stands", [&] { edit->SetFocus(true, false); }, "2.5"},
        {"unfocused again", [&] { edit->SetFocus(false, false); }, "2.50"},
        {"other decimals", [&] { edit->m_decimals = 3; }, "2.500"},
        {"as a percentage", [&] { edit->m_showPercent = true; }, "250%"},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        Frame(*edit, size);
        EXPECT_EQ(Printed(), std::vector<std::string>{step.shown});
    }
    // Skin font and measure go back to what they were, since both are reached through globals that
    // this test changed.
    skin.m_font = font;
    GUITextMeasure.Reset();
}

// SDL's clipboard needs its video part: the dummy driver has one.
class UIControlLineEditClipboard : public UIControlLineEdit
{
protected:
    static void SetUpTestSuite()
    {
        // This must come before SDL_Init, which picks the video driver; the last argument replaces
        // a value already set.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
};

// Characters are counted, not bytes: the text has 7 wide characters but takes 10 bytes in UTF-8,
// the encoding of SDL's clipboard. A copy with nothing selected is still taken as a key.
TEST_F(UIControlLineEditClipboard, CopyAndPasteRoundTripWideText)
{
    const UniString text(L"naïve €");
    Ptr<CUIControlLineEdit> from = TextEdit(text.c_str());
    Hold(KeyCtrl);
    EXPECT_TRUE(from->OnKeyEvent('c', true));
    from->OnKeyEvent('a', true);
    EXPECT_EQ(from->m_selEnd, 7);
    EXPECT_TRUE(from->OnKeyEvent('c', true));
    Ptr<CUIControlLineEdit> to = TextEdit(L"<>");
    to->m_cursor = 1;
    EXPECT_TRUE(to->OnKeyEvent('v', true));
    EXPECT_EQ(TextOf(*to), L"<naïve €>");
    // The 7 characters go in at caret 1, so the caret ends at 8, before the ">".
    EXPECT_EQ(to->m_cursor, 8);
    Clipboard::CopyText(UniString(), false);
    // Ctrl is still held, so the character event 'v' pastes; without it a "v" would be typed into
    // the text.
    EXPECT_TRUE(to->OnCharEvent('v')) << "an empty paste is taken";
    EXPECT_EQ(TextOf(*to), L"<naïve €>");
}

// A paste is judged by the whole text it would leave and is taken or dropped as one. "12a" doesn't
// leave its "12" behind, and ".2" after "1.5" would give a second point. A lone "-" passes, as the
// start of a number.
TEST_F(UIControlLineEditClipboard, APasteThatSpoilsTheNumberChangesNothing)
{
    struct SCase
    {
        CUIControl::EValueType type;
        const wchar_t* before;
        const wchar_t* pasted;
        const wchar_t* after;
    };
    const auto Int = CUIControl::VALUE_TYPE_INT;
    const SCase cases[] = {
        {Int, L"", L"12a", L""},
        {Int, L"", L"-", L"-"},
        {Int, L"7", L"12", L"712"},
        {CUIControl::VALUE_TYPE_UINT, L"", L"-1", L""},
        {CUIControl::VALUE_TYPE_FLOAT, L"1.5", L".2", L"1.5"},
        {CUIControl::VALUE_TYPE_STRING, L"a", L"b c", L"ab c"},
    };
    Hold(KeyCtrl);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.pasted, c.pasted + std::wcslen(c.pasted)));
        Ptr<CUIControlLineEdit> edit = Edit(c.type);
        edit->RawSetString(UniString(c.before));
        // The caret goes to the end so that the paste is appended: "7" and "12" make "712".
        edit->m_cursor = static_cast<int>(std::wcslen(c.before));
        Clipboard::CopyText(UniString(c.pasted), false);
        // Unlike a refused typed character, which returns false, a dropped paste still returns
        // true, so only the text tells the two outcomes apart.
        EXPECT_TRUE(edit->OnCharEvent('v')) << "handled either way";
        EXPECT_EQ(TextOf(*edit), c.after);
    }
}
} // namespace
