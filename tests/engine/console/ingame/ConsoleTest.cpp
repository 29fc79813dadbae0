/*
 * Drives the global console object through its key, character, print and render entry points and
 * then reads its members to check the result. Input travels from Type, Press and Enter into the
 * input line, from there through Execute or CallHelp to the command registry, and the answers come
 * back as coloured lines in a ring. Drawing is checked from the recorded text prints and line
 * batches, so a Render call has to precede those checks. Console, renderer, client and variables
 * are shared globals; table-driven tests therefore call SetUp and TearDown around each case, and
 * probe commands are unregistered when their test ends.
 */
#include "engine/console/Commands.h"
#include "tests/support/RenderInternals.h"
#include "engine/resource/TextureRes.h"
#include "tests/engine/console/ingame/ConsoleFixture.h"

#include <gtest/gtest.h>

namespace
{
// Character codes and key codes share one int range here. Backspace is sent as a character event
// in these tests, while arrows, Home, End and Del are sent as key presses, so a case has to pick
// the matching event kind.
constexpr int KeyBackspace = 8;
constexpr int KeyEnter = 13;
constexpr int KeyEscape = 27;
constexpr int KeyTab = 9;
constexpr int KeyArrowUp = 132;
constexpr int KeyArrowDown = 133;
constexpr int KeyArrowLeft = 134;
constexpr int KeyArrowRight = 135;
constexpr int KeyDel = 141;
constexpr int KeyPageDown = 142;
constexpr int KeyPageUp = 143;
constexpr int KeyHome = 144;
constexpr int KeyEnd = 145;
constexpr int KeyMouseLeft = 164;
constexpr int KeyF1 = 146;
constexpr int KeyWheelUp = 171;

// Outlives a single test, so a test that reads it sets it to zero first.
int s_secondRuns = 0;

// "probe ok|fail|silent|line": answers, fails with or without a text, or
// hands back a new input line; "probe_count" counts its runs.
bool ProbeCommand(CCommands::ECommandCall, const TDynArray<String>& args, CCommands::CCommandCallReturn& result)
{
    // args[0] is the command's own name, so the first parameter is args[1]. Without a parameter
    // the word is empty, which counts as a success without text.
    const std::string what = args.Count() > 1 ? args[1].c_str() : "";
    if (what == "fail")
        result.m_text = String("probe failed");
    else if (what == "line")
        result.m_newInputLine = String("next line");
    else if (what == "ok")
        result.m_text = String("probe answered");
    // Unlisted words succeed silently. The history tests rely on this: "probe a" or "probe 31"
    // runs, prints no answer and leaves just its echo.
    return what != "fail" && what != "silent";
}

bool CountCommand(CCommands::ECommandCall, const TDynArray<String>&, CCommands::CCommandCallReturn&)
{
    ++s_secondRuns;
    return true;
}

// The probe commands, registered for one test.
struct SProbes
{
    // Ties the registration to a local object's lifetime, so the commands are removed from the
    // global registry even when a failed ASSERT leaves the test early. They are registered for
    // execution, not for help calls.
    SProbes()
    {
        GCommands.RegisterFunction(String("probe"), &ProbeCommand, CCommands::eCommandCallExecute);
        GCommands.RegisterFunction(String("probe_count"), &CountCommand, CCommands::eCommandCallExecute);
    }
    ~SProbes()
    {
        GCommands.UnRegisterFunction(String("probe"));
        GCommands.UnRegisterFunction(String("probe_count"));
    }
};
} // namespace

// The fixture's Open acts as a toggle: the first call opens the panel and the second closes it.
// While closed, the console refuses keys and characters so that they reach the game.
TEST_F(ConsoleTest, CtrlGraveOpensAndClosesAndOnlyThenInputIsTaken)
{
    EXPECT_FALSE(GConsole.KeyUsable(KeyGrave));
    EXPECT_FALSE(GConsole.KeyUsable('a'));
    EXPECT_FALSE(GConsole.KeyEvent('a', true));
    EXPECT_FALSE(GConsole.CharEvent('a'));

    Open();
    EXPECT_TRUE(GConsole.Frame());
    // The sign gives the direction: negative speed moves the slide offset down to 0, where the
    // panel is fully open, and positive speed moves it back out of view.
    EXPECT_EQ(GConsole.m_slideSpeed, -1.0f);
    EXPECT_TRUE(GConsole.KeyUsable('a'));
    EXPECT_TRUE(GConsole.KeyEvent('a', false)); // releases are taken without effect
    // These two keys stay with the rest of the program even while the panel is open.
    for (int key : {KeyEscape, KeyF1})
        EXPECT_FALSE(GConsole.KeyUsable(key)) << key;
    EXPECT_TRUE(GConsole.KeyUsable(KeyTab)) << "kept from the game under the panel";
    EXPECT_TRUE(GConsole.KeyEvent(KeyTab, true));
    EXPECT_FALSE(GConsole.CharEvent(KeyGrave)) << "the grave accent is never typed";
    EXPECT_EQ(Input(), "");

    // Set directly so that the mark has a recognisable value. Closing copies the current line's
    // index into m_closeMark, from which the closed console later works out which lines are new.
    GConsole.m_currentLine = 7; // the closing marks the newest line
    Open();
    EXPECT_FALSE(GConsole.Frame());
    EXPECT_EQ(GConsole.m_slideSpeed, 1.0f);
    EXPECT_EQ(GConsole.m_closeMark, 7);
}

TEST_F(ConsoleTest, EditingKeysMoveTheCaretAndChangeTheLine)
{
    // Keeps both event kinds in one sequence, because a case may mix them and their order decides
    // the result.
    struct SStep
    {
        bool character; // a character event, else a key press
        int code;
    };
    auto key = [](int code) { return SStep{false, code}; };
    auto ch = [](int code) { return SStep{true, code}; };
    struct SCase
    {
        const char* name;
        std::vector<SStep> steps; // after typing "abcd"
        const char* line;
        int cursor;
    };
    // Each case starts from "abcd" with the caret at 4. In "left then type" two presses move it to
    // 2, X goes in there and the caret ends at 3, giving "abXcd". The untyped codes include a
    // negative one, as a signed char can deliver, which must be dropped without harming the line.
    const SCase cases[] = {
        {"typing", {}, "abcd", 4},
        {"left then type", {key(KeyArrowLeft), key(KeyArrowLeft), ch('X')}, "abXcd", 3},
        {"home then del", {key(KeyHome), key(KeyDel)}, "bcd", 0},
        {"del at end", {key(KeyDel)}, "abcd", 4},
        {"backspace", {ch(KeyBackspace)}, "abc", 3},
        {"backspace at start", {key(KeyHome), ch(KeyBackspace)}, "abcd", 0},
        {"right stops at end", {key(KeyHome), key(KeyArrowRight), key(KeyEnd), key(KeyArrowRight)}, "abcd", 4},
        {"left stops at start", {key(KeyHome), key(KeyArrowLeft)}, "abcd", 0},
        {"untyped codes", {ch(126), ch(-61), ch(1), ch(KeyEscape)}, "abcd", 4},
        {"other keys", {key(KeyEnter), key('q')}, "abcd", 4},
        {"paste of an empty clipboard", {key(KeyArrowLeft), ch(22)}, "abcd", 3},
    };
    for (const SCase& test : cases)
    {
        // Every case gets a fresh console, since line and caret would otherwise carry over from
        // the case before.
        SetUp();
        Open();
        Type("abcd");
        for (const SStep& step : test.steps)
        {
            // Both kinds are expected to be taken even if they change nothing, as with Del at the
            // end of the line. An open console swallows them instead of passing them on.
            if (step.character)
                EXPECT_TRUE(GConsole.CharEvent(step.code)) << test.name;
            else
                EXPECT_TRUE(GConsole.KeyEvent(step.code, true)) << test.name;
        }
        EXPECT_EQ(Input(), test.line) << test.name;
        EXPECT_EQ(GConsole.m_cursor, test.cursor) << test.name;
        TearDown();
    }
    // The loop ends with the fixture taken down, and gtest runs TearDown once more after the body,
    // so it is set up again here.
    SetUp();
}

TEST_F(ConsoleTest, EnterEchoesRunsAndPrintsAnswersAndErrors)
{
    const SProbes probes;
    // One row describes the result of a whole Execute call: its return value and the complete
    // output.
    struct SCase
    {
        const char* line;
        bool ok;
        std::vector<std::string> lines; // output, current empty line last
    };
    // A failure without text falls back to "Unknown error". The echo shows the line with its outer
    // blanks trimmed, and a line of blanks succeeds without an echo or even a first output line.
    // The line handed back by "probe line" is not put into the input when the command comes from a
    // script.
    const SCase cases[] = {
        {"probe ok", true, {"> probe ok", "probe answered", ""}},
        {"probe fail", false, {"> probe fail", "probe failed", ""}},
        {"probe silent", false, {"> probe silent", "Unknown error", ""}},
        {"probe line", true, {"> probe line", ""}},
        {"no_such_command", false, {"> no_such_command", "Unknown function: no_such_command", ""}},
        {"  probe ok  ", true, {"> probe ok", "probe answered", ""}},
        {"   ", true, {}},
    };
    for (const SCase& test : cases)
    {
        // A script's line runs in the frame the player is typing a line of
        // their own: the typed half line, its caret and the history browsed
        // stay as they were.
        SetUp();
        // Gives the later arrow press something to find. If the script's line were stored too,
        // that press would show it instead of "older".
        GConsole.SaveCommandToHistory(String("older"));
        Open();
        Type("scr");
        // Puts the caret at 2, inside "scr", so that a caret reset to either end would be noticed.
        Press(KeyArrowLeft);
        EXPECT_EQ(GConsole.Execute(String(test.line), false), test.ok) << test.line;
        EXPECT_EQ(Lines(), test.lines) << test.line;
        EXPECT_EQ(Input(), "scr") << test.line;
        EXPECT_EQ(GConsole.m_cursor, 2) << test.line;
        // Typing goes on at the kept caret, between c and r. The arrow press then starts browsing
        // at the newest stored line.
        Type("een");
        Press(KeyArrowUp);
        EXPECT_EQ(Input(), "older") << test.line;
        TearDown();
    }

    // The same command entered by the player does replace the input line, unlike the script calls
    // in the loop.
    SetUp();
    Open();
    Enter("probe line");
    EXPECT_EQ(Input(), "next line");
    EXPECT_EQ(GConsole.m_cursor, 9) << "the caret stands after a handed-back line";
    // "probe line" prints no answer, so the line before the current empty one is its echo.
    EXPECT_EQ(GConsole.m_lines[GConsole.m_currentLine - 1].m_colour, CConsole::eConsoleColorCommand);
}

// Commands on one line are separated by semicolons and run from left to right until one fails. The
// line is echoed once as a whole, not per command.
TEST_F(ConsoleTest, AFailingCommandStopsTheRestOfItsLine)
{
    const SProbes probes;
    s_secondRuns = 0;
    EXPECT_FALSE(GConsole.Execute(String("probe fail; probe_count"), false));
    EXPECT_EQ(s_secondRuns, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"> probe fail; probe_count", "probe failed", ""}));
    // The current line is the empty one after the last line feed, so the error text sits one slot
    // before it.
    EXPECT_EQ(GConsole.m_lines[GConsole.m_currentLine - 1].m_colour, CConsole::eConsoleColorError);

    EXPECT_TRUE(GConsole.Execute(String("probe ok; probe_count"), false));
    EXPECT_EQ(s_secondRuns, 1);
    EXPECT_EQ(GConsole.m_historyNewest, -1) << "script lines are not stored";
}

// Stored lines are wrapped in braces, newest first. An opening brace inside a line gets a
// backslash in front, while closing braces and backslashes already there are written as they are:
// "probe {b}" becomes {probe \{b}}. The repeated "probe a" takes one entry.
TEST_F(ConsoleTest, HistoryStoresRepeatsOnceAndPersistsEscapedNewestFirst)
{
    const SProbes probes;
    Open();
    for (const char* line : {"probe a", "probe a", "probe {b}", "probe \\{c"})
        Enter(line);
    const char* persisted = "{probe \\\\{c}{probe \\{b}}{probe a}";
    EXPECT_STREQ(VConsoleCommandsHistory.GetValue().c_str(), persisted);

    // A reload gives back the lines unchanged.
    SetUp();
    // Setting the variable is what fills the history again, so no separate load call is needed
    // before browsing.
    VConsoleCommandsHistory.ForceSet(persisted);
    Open();
    std::vector<std::string> browsed;
    // One press more than there are entries: the fourth stays on the oldest line, "probe a",
    // instead of wrapping round to the newest.
    for (int i = 0; i < 4; ++i)
    {
        Press(KeyArrowUp);
        browsed.push_back(Input());
    }
    EXPECT_EQ(browsed, (std::vector<std::string>{"probe \\{c", "probe {b}", "probe a", "probe a"}));
    EXPECT_EQ(GConsole.m_cursor, 7);
}

// Entering 31 lines drops "probe 1". The ring itself has room for more than that, so the limit of
// thirty is a separate one.
TEST_F(ConsoleTest, OnlyTheNewestThirtyLinesPersist)
{
    const SProbes probes;
    Open();
    for (int i = 1; i <= 31; ++i)
        Enter("probe " + std::to_string(i));
    Type("typed");
    std::vector<std::string> browsed;
    // Presses more often than lines were entered, so the oldest entry is certain to be reached.
    for (int i = 0; i < 32; ++i)
    {
        Press(KeyArrowUp);
        // Past the oldest entry the input stops changing. Skipping equal neighbours keeps those
        // extra presses out of the count.
        if (browsed.empty() || browsed.back() != Input())
            browsed.push_back(Input());
    }
    ASSERT_EQ(browsed.size(), 30u);
    EXPECT_EQ(browsed.front(), "probe 31");
    EXPECT_EQ(browsed.back(), "probe 2");
}

// Starting to browse puts the typed line and its caret aside, and going down past the newest entry
// brings both back. An index of -1 means that no browsing is under way.
TEST_F(ConsoleTest, BrowsingRestoresTheTypedLineAndTypingEndsIt)
{
    Open();
    Type("abc");
    Press(KeyArrowLeft);
    Press(KeyArrowUp); // empty history: nothing changes
    EXPECT_EQ(Input(), "abc");
    EXPECT_EQ(GConsole.m_cursor, 2);
    EXPECT_EQ(GConsole.m_historyBrowse, -1);

    GConsole.SaveCommandToHistory(String("older"));
    GConsole.SaveCommandToHistory(String("newer"));
    Press(KeyArrowUp);
    Press(KeyArrowUp);
    EXPECT_EQ(Input(), "older");
    Press(KeyArrowDown);
    EXPECT_EQ(Input(), "newer");
    Press(KeyArrowDown);
    EXPECT_EQ(Input(), "abc");
    EXPECT_EQ(GConsole.m_cursor, 2);

    // Typing turns the shown entry into an ordinary input line: the character is added to "newer"
    // and the line put aside no longer matters.
    Press(KeyArrowUp);
    Type("!");
    EXPECT_EQ(GConsole.m_historyBrowse, -1);
    EXPECT_EQ(Input(), "newer!");
}

TEST_F(ConsoleTest, AStoredHistoryLongerThanTheRingKeepsItsNewestEntries)
{
    std::string text;
    for (int i = 150; i >= 1; --i) // newest first
        text += "{line " + std::to_string(i) + "}";
    VConsoleCommandsHistory.ForceSet(text.c_str());
    EXPECT_EQ(GConsole.m_historyNewest, CConsole::HistorySize - 1);
    EXPECT_STREQ(GConsole.m_history[CConsole::HistorySize - 1].c_str(), "line 150");
    EXPECT_STREQ(GConsole.m_history[0].c_str(), "line 51");
}

// A line feed closes the current line and opens an empty one; text without it leaves the line
// open. So "b" stays current, "c" is appended to it, and the final line feed adds the empty third
// line.
TEST_F(ConsoleTest, PrintFSplitsAtLineFeedsAndContinuesTheCurrentLine)
{
    GConsole.PrintF(nullptr, CConsole::eConsoleColorNormal, "a\nb");
    GConsole.PrintF(nullptr, CConsole::eConsoleColorError, "c\n");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "bc", ""}));
    EXPECT_EQ(GConsole.m_lines[1].m_colour, CConsole::eConsoleColorError) << "the last piece colours the line";
}

// With four columns, "ab" has room for two more characters, so "cdefghijk" fills it to "abcd" and
// goes on as "efgh" and "ijk". A line filled exactly does not open the next one; that waits for
// another character, as "abcd" followed by "e" shows.
TEST_F(ConsoleTest, LongPiecesWrapAtTheColumnWidth)
{
    struct SCase
    {
        const char* start;
        const char* piece;
        std::vector<std::string> lines;
    };
    const SCase cases[] = {
        {"", "abcd", {"abcd"}},
        {"ab", "cdefghijk", {"abcd", "efgh", "ijk"}},
        {"", "abcdefgh", {"abcd", "efgh"}},
        {"abcd", "e", {"abcd", "e"}},
    };
    for (const SCase& test : cases)
    {
        SetUp();
        GConsole.m_columns = 4;
        // Passed through "%s" so that the text is printed as it stands and not read as a format.
        GConsole.PrintF(nullptr, CConsole::eConsoleColorNormal, "%s", test.start);
        GConsole.PrintF(nullptr, CConsole::eConsoleColorNormal, "%s", test.piece);
        EXPECT_EQ(Lines(), test.lines) << test.start << "+" << test.piece;
        TearDown();
    }
    SetUp();
}

// A channel is compared with the single names in the list. "ai,physics" equals the whole variable
// but is no entry of it, so it stays hidden, which a plain substring search would get wrong.
// Messages with a null channel need no listing.
TEST_F(ConsoleTest, ChannelsAreShownOnlyWhenListed)
{
    VConsoleShowCustomLogs.ForceSet("ai,physics");
    GConsole.PrintF("physics", CConsole::eConsoleColorNormal, "shown\n");
    GConsole.PrintF("sound", CConsole::eConsoleColorNormal, "hidden\n");
    GConsole.PrintF("ai,physics", CConsole::eConsoleColorNormal, "hidden too\n");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"shown", ""}));
}

// Every print ends its line, so the last one needs a slot beyond the end and takes slot 0 as the
// new current line. The text "0" is lost, the count stays at the maximum, and slot 1 becomes the
// oldest.
TEST_F(ConsoleTest, TheRingReusesItsOldestSlotAfterAThousandLines)
{
    for (int i = 0; i < CConsole::LineCount; ++i)
        GConsole.PrintF(nullptr, CConsole::eConsoleColorNormal, "%d\n", i);
    EXPECT_EQ(GConsole.m_lineCount, CConsole::LineCount);
    EXPECT_EQ(GConsole.m_currentLine, 0);
    EXPECT_STREQ(GConsole.m_lines[1].m_text, "1");
}

TEST_F(ConsoleTest, LayoutFollowsTheScreenAndStaysUsableWhenTiny)
{
    EXPECT_EQ(GConsole.m_columns, 130);
    EXPECT_EQ(GConsole.m_visibleLines, 22);

    // Narrower than twenty glyphs and no room for output rows.
    GRender.m_outputWidth = 100;
    VConsoleHeightRatio.ForceSet(0.0f);
    GConsole.UpdateLayout();
    // Zero columns would leave wrapping without progress, so the layout keeps at least one. The
    // print below shows it: "abc" takes three lines.
    EXPECT_GE(GConsole.m_columns, 1);
    EXPECT_EQ(GConsole.m_visibleLines, 1);
    GConsole.PrintF(nullptr, CConsole::eConsoleColorNormal, "abc");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "b", "c"}));

    Open();
    GConsole.Render(); // no output rows and a thumb of no size: nothing to fail on
    EXPECT_EQ(Printed(), (std::vector<std::string>{"> "}));
}

// The offset counts lines back from the newest and cannot exceed the stored lines minus the
// visible rows. Thirty prints plus the empty current line make 31, so 31 - 22 = 9 is the limit.
TEST_F(ConsoleTest, ScrollingIsBoundedByTheStoredLines)
{
    Open();
    Press(KeyPageUp);
    Press(KeyWheelUp);
    EXPECT_EQ(GConsole.m_scrollOffset, 0) << "fewer lines than rows";

    for (int i = 0; i < 30; ++i)
        GConsole.PrintF(nullptr, CConsole::eConsoleColorNormal, "%d\n", i);
    Press(KeyWheelUp);
    Press(KeyWheelUp);
    Press(KeyWheelUp);
    EXPECT_EQ(GConsole.m_scrollOffset, 9) << "31 lines, 22 rows";
    // Page Down moves by a single line, from 9 to 8. Typing jumps straight back to the newest
    // line.
    Press(KeyPageDown);
    EXPECT_EQ(GConsole.m_scrollOffset, 8);
    Type("x");
    EXPECT_EQ(GConsole.m_scrollOffset, 0);
}

TEST_F(ConsoleTest, MouseTakesOnlyPressesOnTheScrollBar)
{
    Open();
    // Skips the slide, since the bar's position depends on how far the panel is open.
    GConsole.m_slideOffset = 0.0f; // fully open
    GConsole.Render();             // stores the scroll-bar geometry
    GClient.m_mousePos = Vec2(640.0f, 100.0f);
    EXPECT_FALSE(GConsole.KeyEvent(KeyMouseLeft, true)) << "the UI under the panel gets it";

    GClient.m_mousePos = Vec2(1270.0f, 100.0f);
    EXPECT_TRUE(GConsole.KeyEvent(KeyMouseLeft, true));
    EXPECT_EQ(GConsole.m_scrollOffset, 0) << "no stored lines";

    for (int i = 0; i < 100; ++i)
        GConsole.PrintF(nullptr, CConsole::eConsoleColorNormal, "%d\n", i);
    // Rendered again because the geometry used for mouse hits is refreshed by drawing, and the 100
    // new lines change the thumb.
    GConsole.Render();
    // Mouse y runs against the drawing's y: 4 corresponds to 716 on a 720 high screen, just inside
    // the upper end of the track.
    GClient.m_mousePos = Vec2(1270.0f, 4.0f); // top of the track
    EXPECT_TRUE(GConsole.KeyEvent(KeyMouseLeft, true));
    EXPECT_EQ(GConsole.m_scrollOffset, 80) << "dragged fully back: 101 lines, 22 rows";

    // MouseMove looks at the held button, so the state is set by hand. Moving far past the lower
    // end is clamped to offset 0. Once the button is up, the next move ends the drag and is left
    // to others.
    GClient.m_keyStates[KeyMouseLeft].m_down = true;
    EXPECT_TRUE(GConsole.MouseMove(Vec2(1270.0f, 719.0f)));
    EXPECT_EQ(GConsole.m_scrollOffset, 0);
    GClient.m_keyStates[KeyMouseLeft].m_down = false;
    EXPECT_FALSE(GConsole.MouseMove(Vec2(1270.0f, 4.0f)));
    EXPECT_FALSE(GConsole.m_dragging);
}

TEST_F(ConsoleTest, TheOpenPanelDrawsInputRowsAndScrollBar)
{
    GConsole.PrintF(nullptr, CConsole::eConsoleColorNormal, "one\ntwo");
    Open();
    Type("ab");
    GConsole.m_slideOffset = 0.0f;
    // The caret depends on the blink state, so it is switched on to make the batch count
    // predictable.
    GConsole.m_cursorVisible = true;
    GConsole.Render();
    // Fewer lines than rows: the rows end at the first empty slot, no scroll bar.
    EXPECT_EQ(Printed(), (std::vector<std::string>{"> ab", "two", "one"}));
    // The input row's y: 720 - 336 - 2 = 382. Output rows follow at higher y, the newest first at
    // 400, and older ones after it.
    const float c = 720.0f - 21 * 16.0f - 2.0f;
    EXPECT_EQ(GFontRender.m_printed[0].m_position, Vec2(2.0f, c));
    EXPECT_EQ(GFontRender.m_printed[0].m_colour, CConsole::eConsoleColorCommand);
    EXPECT_EQ(GFontRender.m_printed[1].m_position, Vec2(2.0f, c + 18.0f));
    EXPECT_EQ(GFontRender.m_printed[0].m_group, 42);
    const std::vector<SLineBatch> caret = LineBatches();
    ASSERT_EQ(caret.size(), 1u) << "the caret only";
    EXPECT_EQ(caret[0].m_group, 42u);
    // "> ab" is four glyphs of width 9 after a margin of 2, so the caret covers x from 38 to 47,
    // right behind the text.
    EXPECT_EQ(caret[0].Lo(), Vec2(4 * 9.0f + 2.0f, c - 19.0f));
    EXPECT_EQ(caret[0].Hi(), Vec2(5 * 9.0f + 2.0f, c + 2.0f));

    // Now there are more lines than rows, which brings in the scroll bar. The earlier batches are
    // dropped so that the first caret is not counted again.
    for (int i = 0; i < 40; ++i)
        GConsole.PrintF(nullptr, CConsole::eConsoleColorNormal, "%d\n", i);
    DropLineBatches();
    GConsole.Render();
    const std::vector<SLineBatch> batches = LineBatches();
    ASSERT_EQ(batches.size(), 3u) << "caret, scroll-bar track and thumb";
    // Four sides with two line vertices each.
    EXPECT_EQ(batches[1].m_vertices.size(), 8u) << "a frame";
    EXPECT_EQ(batches[1].Lo(), Vec2(1280.0f - 16.0f, c + 2.0f));
    EXPECT_EQ(batches[1].Hi(), Vec2(1278.0f, 718.0f));
    EXPECT_EQ(batches[2].m_group, 42u);
}

// The line that was current at closing serves as the mark and is not drawn itself. "before" fills
// slot 0, so the mark is 1; "first" goes into slot 1, and just the empty line in slot 2 shows. Two
// prints later the limit of three gives the empty line, "third" and "second".
TEST_F(ConsoleTest, TheClosedConsoleShowsTheLinesPrintedSinceClosing)
{
    VConsoleLinesAlwaysVisible.ForceSet(3);
    GConsole.PrintF(nullptr, CConsole::eConsoleColorNormal, "before\n");
    Open();
    GConsole.SetActive(false, true);
    GConsole.Render();
    EXPECT_TRUE(Printed().empty());

    GConsole.PrintF(nullptr, CConsole::eConsoleColorNormal, "first\n");
    GConsole.Render();
    EXPECT_EQ(Printed(), (std::vector<std::string>{""}));

    GFontRender.m_printed.Clear();
    GConsole.PrintF(nullptr, CConsole::eConsoleColorNormal, "second\nthird\n");
    GConsole.Render();
    EXPECT_EQ(Printed(), (std::vector<std::string>{"", "third", "second"}));
    // Three rows hang from the upper screen edge, so the newest starts two rows of 16 and a margin
    // of 2 below it, at 686.
    EXPECT_EQ(GFontRender.m_printed[0].m_position.y, 720.0f - 2 * 16.0f - 2.0f);
    EXPECT_EQ(GFontRender.m_printed[0].m_group, 39);

    // Beyond the declared range, which assignments do not enforce.
    VConsoleLinesAlwaysVisible.ForceSet(5000);
    // More lines than the hard limit of 100 rows, which holds even though the variable asks for
    // 5000.
    for (int i = 0; i < 150; ++i)
        GConsole.PrintF(nullptr, CConsole::eConsoleColorNormal, "%d\n", i);
    GFontRender.m_printed.Clear();
    GConsole.Render();
    EXPECT_EQ(Printed().size(), 100u);
}

// The offset runs from 352, which is 22 rows of 16 and hides the panel, to 0. On arrival the speed
// has eased to a small remainder and the offset is held at 0.
TEST_F(ConsoleTest, OpeningEasesInAndClosingSlidesOutOfViewThenRests)
{
    Open();
    EXPECT_EQ(GConsole.m_slideOffset, 16.0f * 22) << "starts fully hidden";
    GConsole.m_slideOffset = 0.0f; // arrived
    GConsole.Render();
    EXPECT_NEAR(GConsole.m_slideSpeed, -0.0785f, 0.0005f);
    EXPECT_EQ(GConsole.m_slideOffset, 0.0f);

    GFontRender.m_printed.Clear();
    GConsole.SetActive(false, false);
    // One unit past the hidden position, so the next Render finds the closing finished, stops the
    // movement and draws no text.
    GConsole.m_slideOffset = 16.0f * 22 + 1.0f;
    GConsole.Render();
    EXPECT_EQ(GConsole.m_slideSpeed, 0.0f);
    EXPECT_TRUE(Printed().empty());
}

// Completion works on the text after the last semicolon and keeps what stands before it. A single
// match is completed with a trailing space; several matches leave the already complete common part
// and print the candidates below an echo.
TEST_F(ConsoleTest, HelpCompletesTheLastCommandOfTheLine)
{
    const SProbes probes;
    GConsole.m_inputLine = String("probe ok; toggle s_console_c");
    EXPECT_TRUE(GConsole.CallHelp());
    EXPECT_EQ(Input(), "probe ok; toggle s_console_commands_history ");
    EXPECT_TRUE(Lines().empty()) << "a completion without text prints nothing";

    GConsole.m_inputLine = String("toggle s_console_");
    EXPECT_TRUE(GConsole.CallHelp());
    EXPECT_EQ(Input(), "toggle s_console_");
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "> toggle s_console_");
    EXPECT_NE(lines[1].find("s_console_height_ratio"), std::string::npos) << lines[1];

    GConsole.m_inputLine = String("no_such_command");
    EXPECT_FALSE(GConsole.CallHelp());
    EXPECT_EQ(Lines().back(), "");
    // The last line is the empty current one, so the message is the one before it.
    EXPECT_EQ(Lines()[Lines().size() - 2], "Unknown function: no_such_command");
}

// Each blink event flips the caret while the panel is open. When it is closed the caret stays
// hidden.
TEST_F(ConsoleTest, EventsBlinkTheCaretWhileOpenAndRedoTheLayout)
{
    GConsole.ProcessEvent(GEventIdConsoleCursorBlink, nullptr, 0, 0.0f);
    EXPECT_FALSE(GConsole.m_cursorVisible) << "closed: the blink chain ends";
    Open();
    GConsole.ProcessEvent(GEventIdConsoleCursorBlink, nullptr, 0, 0.0f);
    EXPECT_TRUE(GConsole.m_cursorVisible);

    // The layout is redone by the event itself; no UpdateLayout call is made here.
    GRender.m_outputWidth = 640;
    GRender.m_outputHeight = 480;
    EXPECT_TRUE(GConsole.ProcessEvent(String("eventViewportResized"), nullptr, 0, 0.0f));
    EXPECT_EQ(GConsole.m_columns, 60);
    EXPECT_EQ(GConsole.m_visibleLines, 15);
}

TEST_F(ConsoleTest, ThePanelTextureCoversTheScreenWidth)
{
    CTextureRes texture{CPath()};
    CTextureObject* object = GRender.GetNewTextureObject(texture);
    ASSERT_NE(object, nullptr);
    // No image is loaded. The size alone is enough, because the panel takes its proportions from
    // it.
    object->m_textureInfo.width = 512;
    object->m_textureInfo.height = 256;
    GConsole.m_background = &texture;
    Open();
    GConsole.m_slideOffset = 0.0f;
    GConsole.Render();
    // The console holds a plain pointer to a local object, so it is cleared before that object
    // goes out of scope.
    GConsole.m_background = nullptr;
    GRender.CmdReleaseTexture(texture.GetRenderObjectIndex());
    const std::vector<SLineBatch> batches = LineBatches();
    ASSERT_GE(batches.size(), 1u);
    const float c = 720.0f - 21 * 16.0f - 2.0f;
    EXPECT_EQ(batches[0].m_texture, texture.GetRenderObjectIndex());
    EXPECT_EQ(batches[0].Lo(), Vec2(0.0f, c));
    // The width is stretched from 512 to 1280, a factor of 2.5, and the height takes the same
    // factor: 256 becomes 640. The picture starts at the panel's lower edge and runs past the
    // screen's upper edge.
    EXPECT_EQ(batches[0].Hi(), Vec2(1280.0f, c + 256.0f * 2.5f));
    EXPECT_EQ(batches[0].m_group, 42u);
}
