// Message lines: their queue, show times, the typing's sub-steps, the stack's
// move, where they print, what pauses them and the agent's "MessageShown";
// hints, level-up notices, clearing and HasMessages; floating-message ids;
// achievements by tier; the difficulty and result hooks.
#include "engine/input/Client.h"
#include "engine/input/Input.h"
#include "engine/input/InputVars.h"
#include "engine/menus/GameMenuLevelCompleted.h"
#include "platform/steam/UsersSteam.h"
#include "tests/engine/menus/GameMenuMessagesFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace
{
using GameMenuLines = GameMenuMessagesTest;

// Returns n copies of c. The count is cast to size_t, so a negative n would ask for an enormous
// string. The text passes through c_str(), so a zero c would give an empty one.
UniString Repeat(wchar_t c, int n) { return UniString(std::wstring(static_cast<size_t>(n), c).c_str()); }

// The same ten-character line is shown for 4 seconds behind a line of fifty characters and for 3
// seconds alone, so a line's show time depends on its neighbour as well as on its own length.
TEST_F(GameMenuLines, ShowTimeFollowsTheLineAndTheOneBeforeIt)
{
    CGameMenuManager& m = GGameMenuManager;
    const UniString fifty = Repeat(L'a', 50);
    const UniString ten = Repeat(L'b', 10);
    m.PushMessage(fifty, CGameMenuManager::EMT_Message, -1, String());
    m.PushMessage(ten, CGameMenuManager::EMT_Message, -1, String());
    // Slot 0 holds the line being typed and older lines move to higher slots. The wait therefore
    // ends when the second line has begun and the first has gone to slot 1.
    ASSERT_TRUE(FramesUntil(0.02f, 2000, [&] { return Slot(0).m_text == ten; }));
    EXPECT_FLOAT_EQ(Slot(0).m_showTime, 4.0f);
    EXPECT_EQ(Slot(1).m_text, fifty);
    EXPECT_FLOAT_EQ(Slot(1).m_showTime, 4.0f);

    // A lone short line: the least show time.
    ResetMessages();
    m.PushMessage(ten, CGameMenuManager::EMT_Message, -1, String());
    ASSERT_TRUE(FramesUntil(0.02f, 10, [&] { return Slot(0).m_text == ten; }));
    EXPECT_FLOAT_EQ(Slot(0).m_showTime, 3.0f);
}

TEST_F(GameMenuLines, AFrameRunsInSubStepsOfAtMostThreeHundredths)
{
    // A blink period below one sub-step: every 0.03 step resets the phase,
    // the last step of 0.01 is what remains.
    CGameMenuManager& m = GGameMenuManager;
    // A frame of 0.1 is cut into 0.03 + 0.03 + 0.03 + 0.01. The first three steps each pass the
    // period of 0.025 and put the phase back to 0, while the last stays below it. A single step of
    // 0.1 would have left 0 instead of 0.01.
    m.m_msgBlinkPeriod = 0.025f;
    m.m_msgBlinkTime = 0.0f;
    Frame(0.1f);
    EXPECT_NEAR(m.m_msgBlinkTime, 0.01f, 1e-5f);
    // The phase time has no such period here, so it shows that the sub-steps add up to the whole
    // frame and no time is lost in the cutting.
    EXPECT_NEAR(m.m_msgPhaseTime, 0.1f, 1e-5f);
}

// A move lasts 0.25 x spacing x 0.6 seconds. The time cannot be read directly, so each case
// brackets it: the state must still be 2 shortly before the end and must have left 2 shortly
// after.
TEST_F(GameMenuLines, TheStackMovesInAQuarterOfTheSpacingTimesPointSixSeconds)
{
    struct SCase
    {
        float spacing;
        float moving; // seconds after which it still moves
        float done;   // and after which it has moved
    };
    // A spacing of 1.5 gives 0.225 s, between 0.2 and 0.25. A spacing of 1.1 gives 0.165 s,
    // between 0.15 and 0.175.
    for (const SCase& c : {SCase{1.5f, 0.2f, 0.25f}, SCase{1.1f, 0.15f, 0.175f}})
    {
        SCOPED_TRACE(c.spacing);
        ResetMessages();
        CGameMenuManager& m = GGameMenuManager;
        m.m_messageSlots[0].m_text = UniString(L"older");
        m.m_messageSlots[0].m_spacing = c.spacing;
        // A long show time keeps the older line from running out during the move, so it can still
        // be found in slot 1 at the end.
        m.m_messageSlots[0].m_showTime = 100.0f;
        m.m_messages[1000].m_text = UniString(L"next");
        // The waiting line has a spacing of 1.5 in both cases. If its spacing set the duration,
        // the second case would still be moving at 0.175 s, so the test also shows that the
        // spacing of the line already on screen counts.
        m.m_messages[1000].m_spacing = 1.5f;
        Frame(0.001f); // idle with a line waiting: the move starts
        ASSERT_EQ(m.m_msgState, 2);
        float elapsed = 0.0f;
        // The loop stops before a step that would reach c.moving, so the check below is made at a
        // time strictly less than it. Frames of 0.0125 are shorter than one sub-step of 0.03 and
        // are not cut further.
        while (elapsed + 0.0125f < c.moving)
        {
            Frame(0.0125f);
            elapsed += 0.0125f;
        }
        EXPECT_EQ(m.m_msgState, 2) << elapsed;
        // This loop goes on from the same elapsed time and ends at c.done or at most one frame
        // beyond it.
        while (elapsed < c.done)
        {
            Frame(0.0125f);
            elapsed += 0.0125f;
        }
        // Only leaving state 2 is required, because the waiting line may already have gone on to
        // its next state by the time of the check.
        EXPECT_NE(m.m_msgState, 2) << elapsed;
        EXPECT_EQ(Slot(1).m_text, UniString(L"older"));
    }
}

TEST_F(GameMenuLines, LinesPrintAtTheBaseLineSnappedInTheHudGroup)
{
    GFontRender.m_recording = true;
    GGameMenuManager.PushMessage(UniString(L"hello"), CGameMenuManager::EMT_Message, -1, String());
    ASSERT_TRUE(FramesUntil(0.05f, 200, AllTyped));
    // Prints recorded while the line was being typed are dropped, so the single frame that follows
    // must account for exactly one print.
    GFontRender.m_printed.Clear();
    Frame(0.05f);
    ASSERT_EQ(GFontRender.m_printed.Count(), 1u);
    const CFontRender::SPrinted& line = GFontRender.m_printed[0];
    EXPECT_EQ(line.m_text, String("hello"));
    EXPECT_EQ(line.m_flags, 1);
    EXPECT_EQ(line.m_group, 39);
    EXPECT_FLOAT_EQ(line.m_scale, 1.0f);
    // The base line is rounded down before it is taken from the height: 0.82 x 720 = 590.4, which
    // becomes 590, so y is 720 - 590 = 130. Rounding the difference instead would give 129.
    EXPECT_FLOAT_EQ(line.m_position.y, 720.0f - std::floor(0.82f * 720.0f));
    EXPECT_FLOAT_EQ(line.m_position.x, 640.0f); // centred: the text measures 0
}

// A message is split into one queue entry per line when it is pushed. What belongs to the message
// as a whole, its agent and the wider spacing after it, goes with the last entry only.
TEST_F(GameMenuLines, ALongMessageQueuesEveryLineAndTenShowTheNewest)
{
    CGameMenuManager& m = GGameMenuManager;
    std::wstring text;
    for (int i = 1; i <= 25; ++i)
        text += (i > 1 ? L"\n" : L"") + std::to_wstring(i);
    m.PushMessage(UniString(text.c_str()), CGameMenuManager::EMT_Message, 4, String());
    ASSERT_EQ(m.m_messages.Count(), 25u);
    // Counts the entries with the spacing of 1.5. Exactly one of the 25 may have it, or gaps would
    // open inside the message.
    int lastSpacing = 0;
    for (const auto& entry : m.m_messages)
        lastSpacing += entry.second.m_spacing == 1.5f ? 1 : 0;
    EXPECT_EQ(lastSpacing, 1);
    // The queue is walked in key order, so begin() is the line "1". It carries -1 and not agent 4,
    // which keeps the agent from being told before the message is complete.
    EXPECT_EQ(m.m_messages.begin()->second.m_agentId, -1);

    // The lines are held on screen so that only the stack drops them.
    int most = 0;
    // The condition runs after every frame and does two more jobs: it renews the show time of all
    // slots and keeps the largest number of slots seen filled at once.
    ASSERT_TRUE(FramesUntil(0.05f, 5000,
                            [&]
                            {
                                int shown = 0;
                                for (CGameMenuManager::CMessageSlot& slot : m.m_messageSlots)
                                {
                                    slot.m_showTime = 1000.0f;
                                    shown += slot.m_text.IsEmpty() ? 0 : 1;
                                }
                                most = std::max(most, shown);
                                return AllTyped();
                            }));
    // With no line running out, the count rises until the slots are full. Each further line then
    // pushes the oldest one out, so 25 lines never show more than ten.
    EXPECT_EQ(most, 10);
    // Slot 0 has the newest line and each higher slot an older one: slot 0 shows "25", slot 9
    // shows "16", and "1" to "15" have been pushed out.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(Text(Slot(k).m_text), std::to_string(25 - k)) << k;
    // Typing 25 lines yields one event, from the entry that carries the agent. The text reads as
    // the agent id, the event number and the event's name.
    EXPECT_EQ(Events(), "4 19 MessageShown");
}

TEST_F(GameMenuLines, PausedNothingTypesOrAgesButOverTheResultsWindowEngineTimeDrives)
{
    CGameMenuManager& m = GGameMenuManager;
    m.PushMessage(UniString(L"first"), CGameMenuManager::EMT_Message, -1, String());
    m.PushMessage(UniString(L"second"), CGameMenuManager::EMT_Message, -1, String());
    // The pause must come in the middle of typing: state 1 with at least one character out.
    // Otherwise an unchanged character index would prove nothing.
    ASSERT_TRUE(FramesUntil(0.02f, 500, [&] { return m.m_msgState == 1 && m.m_msgCharIndex > 0; }));
    const int typed = m.m_msgCharIndex;
    const float age = Slot(0).m_age;
    // From here on the game counts as paused. Recording starts only now, so the print count below
    // covers the paused frames alone.
    GSystem.m_pauseWord = 1;
    GFontRender.m_recording = true;
    // Twenty frames of 0.05 make a full second, in which an unpaused line would have typed on and
    // aged.
    for (int i = 0; i < 20; ++i)
        Frame(0.05f);
    EXPECT_EQ(m.m_msgCharIndex, typed);
    EXPECT_FLOAT_EQ(Slot(0).m_age, age);
    EXPECT_EQ(GFontRender.m_printed.Count(), 0u);

    // The pause word stays set. The flag of the results window alone brings typing and printing
    // back, and the queue moves on as well, since the second line reaches slot 0.
    m.m_levelCompletedShown = true;
    ASSERT_TRUE(FramesUntil(0.05f, 500, AllTyped));
    EXPECT_EQ(Slot(0).m_text, UniString(L"second"));
    EXPECT_NE(GFontRender.m_printed.Count(), 0u);
}

TEST_F(GameMenuLines, TheLastLinesAgentHearsMessageShownButNotWhileASaveIsWritten)
{
    CGameMenuManager& m = GGameMenuManager;
    // Two lines from one push give one event, after the second line. Reading Events() also empties
    // it, so the next check sees only what came later.
    m.PushMessage(UniString(L"one\ntwo"), CGameMenuManager::EMT_Message, 12, String());
    ASSERT_TRUE(FramesUntil(0.05f, 500, AllTyped));
    EXPECT_EQ(Events(), "12 19 MessageShown");

    // While a save is being written the line is still typed to its end, as the wait below
    // requires, but its agent gets no event.
    GSaveSystem.m_isSaving = true;
    m.PushMessage(UniString(L"three"), CGameMenuManager::EMT_Message, 12, String());
    ASSERT_TRUE(FramesUntil(0.05f, 500, AllTyped));
    EXPECT_EQ(Events(), "");
}

TEST_F(GameMenuLines, HintsLevelUpAndClearing)
{
    SetTexts({{"UI_prefix_hint", L"Hint: "}, {"UI_msg_level_up", L"Level up!"}});
    CGameMenuManager& m = GGameMenuManager;
    // With hints switched off AddHint queues nothing at all. The hint is dropped, not kept for
    // later: switching them on again leaves exactly one entry, the one added afterwards.
    VEnableHints.ForceSet(0);
    m.AddHint(UniString(L"jump"), 3);
    EXPECT_TRUE(m.m_messages.Empty());
    VEnableHints.ForceSet(1);
    m.AddHint(UniString(L"jump"), 3);
    ASSERT_EQ(m.m_messages.Count(), 1u);
    EXPECT_EQ(m.m_messages.begin()->second.m_text, UniString(L"Hint: jump"));
    EXPECT_EQ(m.m_messages.begin()->second.m_type, CGameMenuManager::EMT_Hint);
    EXPECT_EQ(m.m_messages.begin()->second.m_agentId, 3);

    m.ClearMessages(true);
    // The number given changes neither the text nor the agent, and 0 is announced like any other
    // value. Equal notices are not merged, so two calls make two entries.
    m.LevelUp(7);
    m.LevelUp(0);
    ASSERT_EQ(m.m_messages.Count(), 2u);
    for (const auto& entry : m.m_messages)
    {
        EXPECT_EQ(entry.second.m_text, UniString(L"Level up!"));
        EXPECT_EQ(entry.second.m_type, CGameMenuManager::EMT_LevelUp);
        EXPECT_EQ(entry.second.m_agentId, -1);
    }

    // Without all the lines stay; floating messages and briefings go.
    m.m_messageSlots[3].m_text = UniString(L"shown");
    m.CreateFloatingMessage(String("key"), UniString(L"text"), -1);
    m.PushBriefing(String("key"), UniString(L"text"), String(), false, -1);
    // Clearing also puts this variable back to 0, even when the lines themselves are kept.
    VShowGrid.ForceSet(2);
    m.ClearMessages(false);
    EXPECT_EQ(m.m_messages.Count(), 2u);
    EXPECT_EQ(Slot(3).m_text, UniString(L"shown"));
    EXPECT_TRUE(m.m_floatingMessages.Empty());
    EXPECT_TRUE(m.m_briefings.Empty());
    EXPECT_EQ(VShowGrid.GetInt(), 0);
    m.ClearMessages(true);
    EXPECT_TRUE(m.m_messages.Empty());
    EXPECT_TRUE(Slot(3).m_text.IsEmpty());
}

// HasMessages is true when a line is waiting in the queue, when a shown line is younger than
// minAge, or when more than maxCount lines are shown.
TEST_F(GameMenuLines, HasMessagesCountsOldLinesAndAnyYoungOne)
{
    struct SCase
    {
        int lines;
        float age;
        bool queued;
        float minAge;
        int maxCount;
        bool has;
    };
    // Four lines of age 2.5 exceed the limit of 3, while three do not, so the limit itself is
    // still allowed. One line of age 1.0 is younger than 2.0 and is enough alone. One old line
    // exceeds a limit of 0. A queued line counts with nothing on screen.
    for (const SCase& c : {SCase{4, 2.5f, false, 2.0f, 3, true}, SCase{3, 2.5f, false, 2.0f, 3, false},
                           SCase{1, 1.0f, false, 2.0f, 3, true}, SCase{1, 9.0f, false, 0.5f, 0, true},
                           SCase{0, 0.0f, true, 0.5f, 0, true}, SCase{0, 0.0f, false, 0.5f, 0, false}})
    {
        SCOPED_TRACE(::testing::Message() << c.lines << " lines of age " << c.age << (c.queued ? " queued" : ""));
        ResetMessages();
        CGameMenuManager& m = GGameMenuManager;
        for (int k = 0; k < c.lines; ++k)
        {
            // Every second slot is used, for example 0, 2, 4 and 6 for four lines, so a count that
            // stopped at the first empty slot would come out too low.
            m.m_messageSlots[k * 2].m_text = UniString(L"line");
            m.m_messageSlots[k * 2].m_age = c.age;
        }
        if (c.queued)
            m.m_messages[0].m_text = UniString(L"waiting");
        EXPECT_EQ(m.HasMessages(c.minAge, c.maxCount), c.has);
    }
}

// Ids come from a counter that clearing does not reset. A caller that still holds the id of a
// cleared message therefore cannot reach a newer message with it.
TEST_F(GameMenuLines, FloatingMessageIdsGoOnAcrossClearing)
{
    CGameMenuManager& m = GGameMenuManager;
    const int first = m.CreateFloatingMessage(String("a"), UniString(L"x"), -1);
    m.ClearMessages(true);
    const int second = m.CreateFloatingMessage(String("b"), UniString(L"y"), -1);
    const int third = m.CreateFloatingMessage(String("c"), UniString(L"z"), -1);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    // A message just made has 10 seconds. An id that is gone answers 0, so callers need not check
    // first whether their message still exists.
    EXPECT_FLOAT_EQ(m.FloatingMessageTime(third), 10.0f);
    EXPECT_FLOAT_EQ(m.FloatingMessageTime(first), 0.0f);
    m.PauseFloatingMessage(second, true);
    m.PauseFloatingMessage(first, true); // gone: ignored
    EXPECT_TRUE(m.m_floatingMessages.Find(second)->second.m_paused);
    m.DeleteFloatingMessage(second);
    // Deleting does not take the entry out of the map at once. Code that walks the map must expect
    // entries that have already been deleted.
    EXPECT_NE(m.m_floatingMessages.Find(second), nullptr);
}

// Records the achievements set, in order.
class CAchievementUsers : public CUsersSteam
{
public:
    // Writes one entry per call, "+a_tier0" for an unlock and "-a_tier0" for a lock, so one
    // comparison checks names, directions and order. The last argument is not recorded.
    void SetAchievementUnlocked(const char* name, bool unlocked, int) override
    {
        m_calls.push_back(std::string(unlocked ? "+" : "-") + name);
    }
    std::vector<std::string> m_calls;
};

// A tier stands for itself and all those below it: tier 2 sets a_tier0, a_tier1 and a_tier2. A
// tier of -1 uses the bare name, and 9 is held to the highest tier, 3.
TEST_F(GameMenuLines, AchievementsByTier)
{
    struct SCase
    {
        int tier;
        std::vector<std::string> names;
    };
    for (const SCase& c : {SCase{-1, {"a"}}, SCase{0, {"a_tier0"}}, SCase{2, {"a_tier0", "a_tier1", "a_tier2"}},
                           SCase{9, {"a_tier0", "a_tier1", "a_tier2", "a_tier3"}}})
    {
        SCOPED_TRACE(c.tier);
        CAchievementUsers users;
        // The recorder is a local of this loop pass, so it has to be uninstalled before the pass
        // ends, or the service would be left with an object that is gone.
        GUsersService.Install(users);
        GGameMenuManager.AchievementUnlocked(String("a"), String("text"), c.tier, true);
        GGameMenuManager.AchievementLocked(String("a"), c.tier);
        GUsersService.Uninstall(users);
        // Unlocking and locking both go through the tiers upwards, so the expected list is the
        // same names twice, first with "+" and then with "-".
        std::vector<std::string> expected;
        for (const std::string& name : c.names)
            expected.push_back("+" + name);
        for (const std::string& name : c.names)
            expected.push_back("-" + name);
        EXPECT_EQ(users.m_calls, expected);
        // The text handed over with the achievement does not end up in the queue of message lines.
        EXPECT_TRUE(GGameMenuManager.m_messages.Empty());
    }
}

using GameMenuResults = GameMenuMessagesTest;

TEST_F(GameMenuResults, DifficultyNamesAndTheUsersAnswers)
{
    SetTexts({{"UI_difficulty_0", L"Easy"},
              {"UI_difficulty_1", L"Normal"},
              {"UI_difficulty_2", L"Hard"},
              {"UI_difficulty_3", L"Brutal"},
              {"UI_difficulty_4", L"Insane"}});
    const wchar_t* const names[] = {L"Easy", L"Normal", L"Hard", L"Brutal", L"Insane"};
    for (int level = 0; level < 5; ++level)
        EXPECT_EQ(CGameMenuManager::DifficultyName(level), UniString(names[level])) << level;
    // Levels outside 0 to 4 give an empty name instead of an error, at both ends of the range.
    EXPECT_TRUE(CGameMenuManager::DifficultyName(-1).IsEmpty());
    EXPECT_TRUE(CGameMenuManager::DifficultyName(5).IsEmpty());

    EXPECT_EQ(GGameMenuManager.GetCurrentDifficulty(), 3);
    EXPECT_FALSE(GGameMenuManager.IsSurvival());
    // Both answers are read from the script's root table at each call, so they change as soon as
    // the script does. An empty table in ::survival is enough for IsSurvival to be true.
    ASSERT_TRUE(Run("::difficulty <- 1; ::survival <- {};"));
    EXPECT_EQ(GGameMenuManager.GetCurrentDifficulty(), 1);
    EXPECT_TRUE(GGameMenuManager.IsSurvival());
}

TEST_F(GameMenuResults, LevelAndBenchmarkResultsOpenTheResultsWindow)
{
    CGameMenuManager& m = GGameMenuManager;
    ASSERT_TRUE(Run("::stack.push(\"ingame\");"));
    // One item of each kind is set up: a shown line, a queued line, a floating message and a
    // briefing. The two ways into the results window treat them differently.
    m.m_messageSlots[0].m_text = UniString(L"kept");
    m.m_messages[0].m_text = UniString(L"queued");
    m.CreateFloatingMessage(String("a"), UniString(L"x"), -1);
    m.PushBriefing(String("a"), UniString(L"x"), String(), false, -1);
    // Drops what the set-up wrote to the log, so the next read holds only the calls made by
    // LevelCompleted.
    TakeLog();
    // The open menus are cleared before the window is pushed with the level's number. Message
    // lines stay, while floating messages and briefings go, as with ClearMessages(false).
    m.LevelCompleted(7);
    EXPECT_EQ(TakeLog(), "Clear;Push level_completed 7");
    EXPECT_EQ(Slot(0).m_text, UniString(L"kept"));
    EXPECT_EQ(m.m_messages.Count(), 1u);
    EXPECT_TRUE(m.m_floatingMessages.Empty());
    EXPECT_TRUE(m.m_briefings.Empty());

    // A benchmark opens the same window with -1 in place of a level and removes the message lines
    // too. The arguments are average, least and greatest, in that order.
    m.BenchmarkCompleted(59.5f, 30.0f, 144.25f);
    EXPECT_EQ(TakeLog(), "Push level_completed -1");
    EXPECT_TRUE(Slot(0).m_text.IsEmpty());
    EXPECT_TRUE(m.m_messages.Empty());
    EXPECT_FLOAT_EQ(m.m_benchmarkFpsAvg, 59.5f);
    EXPECT_FLOAT_EQ(m.m_benchmarkFpsMin, 30.0f);
    EXPECT_FLOAT_EQ(m.m_benchmarkFpsMax, 144.25f);
}

TEST_F(GameMenuResults, TheStatisticsToggleOpensOverARunningLevelAndClosesOnlyItsOwnWindow)
{
    struct SCase
    {
        const char* name;
        const char* top;
        int windowMode; // 0: no window
        bool area;
        bool hostUp;
        const char* log;
    };
    // Opening needs an empty stack, a loaded area and a running script host; if one is missing the
    // call does nothing. Closing needs the window on top to be the one opened with -2. The same
    // page opened for a level (7) or a benchmark (-1) stays open.
    const SCase cases[] = {
        {"in play", "", 0, true, true, "Push level_completed -2"},
        {"no level", "", 0, false, true, ""},
        {"a menu open", "ingame", 0, true, true, ""},
        {"before the script host", "", 0, true, false, ""},
        {"its own page", "level_completed", -2, true, true, "Clear"},
        {"a completed level", "level_completed", 7, true, true, ""},
        {"benchmark results", "level_completed", -1, true, true, ""},
    };
    // One case switches this flag off, so its value is kept here and put back after the loop for
    // the tests that follow.
    const bool initialized = GSquirrel.m_initialized;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (*c.top)
        {
            ASSERT_TRUE(Run(std::string("::stack.push(\"") + c.top + "\");"));
        }
        ASSERT_TRUE(Run(c.area ? "::world.qm_Area <- ::loadedArea;" : "::world.qm_Area <- null;"));
        GSquirrel.m_initialized = c.hostUp;
        if (c.windowMode != 0)
            GGameMenuManager.m_currentWindow = Ptr<CUIWindow>(new CGameMenuLevelCompleted(c.windowMode));
        TakeLog();
        GGameMenuManager.ToggleInGameStats();
        EXPECT_EQ(TakeLog(), c.log);
        ASSERT_TRUE(Run("::stack.clear();"));
        // The window is destroyed, the pending destruction is carried out, and only then is the
        // pointer dropped, so the next case starts without a window.
        if (GGameMenuManager.m_currentWindow)
            GGameMenuManager.m_currentWindow->Destroy();
        CUIItem::PerformDestroy();
        GGameMenuManager.m_currentWindow = Ptr<CUIWindow>();
    }
    GSquirrel.m_initialized = initialized;
}

TEST_F(GameMenuResults, ScriptEventsAreDroppedWhileASaveIsWritten)
{
    // The first event shows that the path works and empties the log. The second, sent while
    // saving, must then leave it empty.
    CGameMenuManager::ScriptEvent(5, 19, String("Hello"));
    EXPECT_EQ(Events(), "5 19 Hello");
    GSaveSystem.m_isSaving = true;
    CGameMenuManager::ScriptEvent(5, 19, String("Hello"));
    EXPECT_EQ(Events(), "");
}

// A line is queued without blanks at its ends, whether the word wrap
// trimmed it or the languages written without blanks cut it as it stands.
TEST_F(GameMenuLines, QueuedLinesHaveNoBlanksAtTheirEnds)
{
    CGameMenuManager& m = GGameMenuManager;
    const int anywhere = VLanguageSentenceSplitAnywhere.GetInt();
    // Both ways of splitting must give the same lines. Blanks go only at the ends of a line: the
    // two between "one" and "two" stay.
    const struct
    {
        int splitAnywhere;
        std::vector<std::string> lines;
    } cases[] = {{0, {"one  two", "three"}}, {1, {"one  two", "three"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.splitAnywhere);
        VLanguageSentenceSplitAnywhere.ForceSet(c.splitAnywhere);
        m.m_messages.Clear();
        m.PushMessage(UniString(L"  one  two  \n three "), CGameMenuManager::EMT_Message, -1, String());
        std::vector<std::string> queued;
        for (const auto& entry : m.m_messages)
            queued.push_back(Text(entry.second.m_text));
        EXPECT_EQ(queued, c.lines);
    }
    // The variable is global, so the value found at the start is put back for later tests.
    VLanguageSentenceSplitAnywhere.ForceSet(anywhere);
    m.m_messages.Clear();
}

// A shown line prints at its place rounded down on every frame, however the
// place or the window changed since the last one.
TEST_F(GameMenuLines, AShownLinePrintsAtItsPlaceRoundedDownEvenAfterItChanged)
{
    struct SCase
    {
        const char* what;
        float x;
        float y; // below the base line of 0.82 x 720 = 590.4
        uint32_t windowHeight;
    };
    // The sum is rounded down, not the offset alone: -0.3 + 590.4 = 590.1 gives 590 and y = 130,
    // -1.6 gives 588 and y = 132, -1.1 gives 589 and y = 131. Left of the window -3.5 becomes -4,
    // where cutting off the fraction would give -3.
    const SCase cases[] = {
        {"first", 100.7f, -0.3f, 720},
        {"the same place again", 100.7f, -0.3f, 720},
        {"across a pixel both ways", 101.2f, -1.6f, 720},
        {"within the pixel across, down across", 101.9f, -1.1f, 720},
        {"left of the window", -3.5f, -1.1f, 720},
        {"only lower", -3.5f, -2.2f, 720},
        {"another window height", -3.5f, -2.2f, 600},
        {"back where it was", 100.7f, -0.3f, 720},
    };
    CGameMenuManager& m = GGameMenuManager;
    CGameMenuManager::CMessageSlot& slot = m.m_messageSlots[3];
    slot.m_text = UniString(L"shown");
    slot.m_showTime = 100.0f;
    GFontRender.m_recording = true;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        slot.m_x = c.x;
        slot.m_y = c.y;
        GRender.m_outputHeight = c.windowHeight;
        GFontRender.m_printed.Clear();
        Frame(0.001f);
        ASSERT_EQ(GFontRender.m_printed.Count(), 1u);
        const Vec2 at = GFontRender.m_printed[0].m_position;
        EXPECT_EQ(at.x, std::floor(c.x));
        // Only the height subtracted from follows the window. The base line stays at 0.82 x 720,
        // so at a height of 600 an offset of -2.2 prints at 600 - 588 = 12.
        EXPECT_EQ(at.y, static_cast<float>(c.windowHeight) - std::floor(c.y + 0.82f * 720.0f));
    }
}
// Lines naming a key print it as the player reads it: no tags, blanks for
// the no-break markers, the key's characters carrying the value that draws
// them as button 0 (in black), while typing and once typed.
class GameMenuKeyLines : public GameMenuMessagesTest
{
protected:
    static void SetUpTestSuite() { GClient.Init(); }
    void SetUp() override
    {
        GameMenuMessagesTest::SetUp();
        SetTexts({{"UI_prefix_hint", L"Hint: "}, {"UI_msg_level_up", L"Level up: $KEY_UPGRADES$"}});
        GInput.m_padActive = false;
        // Old bindings are removed first, so each command has exactly one key and the printed
        // names are known: SPACE for +jump and U for menu_upgrades.
        GClient.UnbindAll();
        ASSERT_TRUE(GClient.Bind(String("space"), String("+jump"), true));
        ASSERT_TRUE(GClient.Bind(String("u"), String("menu_upgrades"), true));
        GFontRender.m_recording = true;
    }
    void TearDown() override
    {
        GClient.UnbindAll();
        GameMenuMessagesTest::TearDown();
    }
    // The last printed line of each text, by its text.
    static std::map<std::string, std::vector<unsigned>> PrintedLines()
    {
        std::map<std::string, std::vector<unsigned>> lines;
        for (const CFontRender::SPrinted& printed : GFontRender.m_printed)
            lines[printed.m_text.c_str()] = std::vector<unsigned>(printed.m_values.begin(), printed.m_values.end());
        return lines;
    }
    // The values a line of that text prints with: the button value from
    // first for count characters, plain elsewhere.
    static std::vector<unsigned> Button(const std::string& text, size_t first, size_t count)
    {
        // Zero means plain. A button is stored as its number plus one in the top byte, so button 0
        // differs from plain text. first + count must not exceed the text's length, as the loop
        // does not check it.
        std::vector<unsigned> values(text.size(), 0u);
        for (size_t i = first; i < first + count; ++i)
            values[i] = 1u << 24;
        return values;
    }
};

TEST_F(GameMenuKeyLines, EveryKindOfLinePrintsItsKeyAsAButtonRun)
{
    struct SCase
    {
        const char* name;
        std::function<void()> push;
        // Every line once typed: its text and values (empty: printed plain).
        std::map<std::string, std::vector<unsigned>> lines;
    };
    CGameMenuManager& m = GGameMenuManager;
    const std::string hint = "Hint: Press  SPACE  to jump";
    // The blank on each side of a key's name belongs to its run: " SPACE " covers 0 to 6 and " U "
    // covers 11 to 13. The blanks at 7 and 10 are ordinary ones and stay plain.
    const std::string second = " SPACE  or  U ";
    std::vector<unsigned> both = Button(second, 0, 7);
    for (size_t i = 11; i < 14; ++i)
        both[i] = 1u << 24;
    // Button 11 (1 + 11 in the top byte) over ui_pad_icon_spaces blanks.
    ASSERT_EQ(VUIPadIconSpaces.GetInt(), 3);
    // "Hint: Press" has 11 characters and an ordinary blank follows at 11, so the icon's three
    // blanks are 12 to 14. Button 11 is stored as 12.
    std::vector<unsigned> pad(15, 0u);
    for (size_t i = 12; i < 15; ++i)
        pad[i] = 12u << 24;
    // Positions count from the start of the printed line, including a prefix such as "Hint: ", and
    // start again at 0 on each line of a message. A run at the end of a line keeps its closing
    // blank, although plain blanks there are trimmed.
    const SCase cases[] = {
        {"a hint", [&] { m.AddHint(UniString(L"Press $KEY_JUMP$ to jump"), -1); }, {{hint, Button(hint, 12, 7)}}},
        {"a message over two lines, each with its own values",
         [&] {
             m.PushMessage(UniString(L"Keys:\n$KEY_JUMP$ or $KEY_UPGRADES$"), CGameMenuManager::EMT_Message, -1,
                           String());
         },
         {{"Keys:", {}}, {second, both}}},
        {"the level-up notice", [&] { m.LevelUp(2); }, {{"Level up:  U ", Button("Level up:  U ", 10, 3)}}},
        {"the pad in use: its jump button's icon over the blanks",
         [&]
         {
             // The pad is active only during the push and off again before the first frame. The
             // icon still appears, so the key is chosen when the line is queued, not when it is
             // printed.
             GInput.m_padActive = true;
             m.AddHint(UniString(L"Press $KEY_JUMP$"), -1);
             GInput.m_padActive = false;
         },
         {{"Hint: Press    ", pad}}},
        {"no key: printed plain",
         [&] { m.PushMessage(UniString(L"a <b> c"), CGameMenuManager::EMT_Message, -1, String()); },
         {{"a <b> c", {}}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetMessages();
        c.push();
        ASSERT_TRUE(FramesUntil(0.05f, 400, AllTyped));
        // Only the one frame after typing has ended is compared, because the frames before it
        // printed partial lines with a cursor.
        GFontRender.m_printed.Clear();
        Frame(0.01f);
        EXPECT_EQ(PrintedLines(), c.lines);
    }
}

TEST_F(GameMenuKeyLines, ALinePartlyTypedPrintsItsPartOfTheButtonRunAndAPlainCursor)
{
    CGameMenuManager& m = GGameMenuManager;
    m.AddHint(UniString(L"Press $KEY_JUMP$ to jump"), -1);
    const std::string hint = "Hint: Press  SPACE  to jump";
    const std::vector<unsigned> whole = Button(hint, 12, 7);
    // Once it shows "Hint: Press  S": the button run's first characters.
    ASSERT_TRUE(FramesUntil(0.005f, 4000, [&] { return m.m_msgState == 1 && m.m_msgCharIndex == 14; }));
    m.m_msgBlinkTime = 0.0f; // the cursor shows
    GFontRender.m_printed.Clear();
    // A frame of no length prints the line again without typing another character.
    Frame(0.0f);
    ASSERT_EQ(GFontRender.m_printed.Count(), 1u);
    const CFontRender::SPrinted& printed = GFontRender.m_printed[0];
    EXPECT_EQ(std::string(printed.m_text.c_str()), hint.substr(0, 14) + "_");
    // The values are cut together with the text. Of the first 14 only those at 12 and 13 belong to
    // the button run, and the cursor adds a plain one.
    std::vector<unsigned> expected(whole.begin(), whole.begin() + 14);
    expected.push_back(0u); // the cursor
    EXPECT_EQ(std::vector<unsigned>(printed.m_values.begin(), printed.m_values.end()), expected);
}
} // namespace
