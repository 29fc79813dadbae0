// The level results window: the value texts of each kind, the reveal on a
// stepped engine clock with its sounds, delayed save and unlock, the wait
// for messages, the four views with their rows and buttons, the survival
// restart, the video options round trip of the benchmark, and continue.
#include "engine/menus/GameMenuLevelCompleted.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "engine/ui/UIControlLabel.h"
#include "tests/engine/menus/GameMenuNewGameFixture.h"
#include "tests/engine/sound/SoundEngineFixture.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
// The game the windows read: a level with a next level for agent 7, the
// statistics and totals of the area, the profile's deaths and time, and a
// survival controller while ::survival holds one. Calls that matter are
// logged.
const char* const ResultsScript = R"(
    ::survival <- null;
    ::pointsMax <- 500;
    ::nextLevel <- "l02";
    ::world.qm_User <- {
        qm_Profile = {
            function GetPlaythroughtDeaths() { return 2; }
            function GetPlaythroughtLevelTotalTime() { return 3725.9; }
        }
        function GetSurvivalController() { return ::survival; }
        function GetLevelTotalPoints() { ::log.push("GetLevelTotalPoints"); return 250; }
        function GetLevelTotalPointsMax() { return ::pointsMax; }
        function RecalculateLevelStats(flag) { ::log.push("RecalculateLevelStats " + flag); }
    };
    ::world.qm_Area <- {
        function GetPlayerStatistics()
        {
            return { Money = 120.0, PowerPoints = 3.0, XP = 50.0, XPBonus = 10.0, XPBonusActions = 4.0,
                     DamageApplied = 812.5, Kills = 3, Secrets = 1, DamageReceived = 45,
                     AchievementsUnlocked = ["a", "b"] };
        }
        function GetSecretsTotal() { return 4; }
        function GetMoneyTotal() { return 400.0; }
        function GetExpTotal() { return 200.0; }
        function GetExpBonusTotal() { return 40.0; }
        function GetPowerPointsTotal() { return 5.0; }
    };
    ::world.GetById <- function(id) { return id == 7 ? { qm_Template = { NextLevel = ::nextLevel } } : null; };
    ::AgentEvent <- function(agent, event, text) { ::log.push("AgentEvent " + agent + " " + event + " " + text); };
)";

class GameMenuLevelCompletedTest : public GameMenuNewGameTest
{
protected:
    CTestWorld m_world; // a restart answered loads in the game's world
    void SetUp() override
    {
        GameMenuNewGameTest::SetUp();
        ASSERT_TRUE(Run(ResultsScript));
        Ptr<CUIWindowSkin> skin = GGameMenuManager.m_skin;
        const std::string family = GVars.FindVar(String("ui_font"))->GetValue().c_str();
        skin->m_font = String((family + "_20").c_str());
        skin->m_font2 = String((family + "_24").c_str());
        GUIFormsManager.SetActive(true);
        // The reveal is timed on the engine clock. It starts at 0 here, so the times named in the
        // tests are seconds since the window's start, provided the first Tick comes at once.
        // TearDown puts the old value back.
        m_engineTime = GSystem.m_engineTime.load();
        GSystem.m_engineTime.store(0.0f);
        m_delayed = GDelayedSave;
        GDelayedSave = SDelayedSaveRequest();
        // Static, so it would outlive a test: a window built with 0 takes over the view stored
        // here.
        CGameMenuLevelCompleted::m_lastSquirrelId = 0;
        GGameMenuManager.m_benchmarkFpsAvg = 60.0f;
        GGameMenuManager.m_benchmarkFpsMin = 30.0f;
        GGameMenuManager.m_benchmarkFpsMax = 90.0f;
        GGameMenuManager.m_levelCompletedShown = false;
        SetTexts({{"UI_menu_level_completed", L"Level completed"},
                  {"UI_menu_benchmark_completed", L"Benchmark"},
                  {"UI_menu_ingame_stats", L"Statistics"},
                  {"UI_menu_survival_death", L"You fell"},
                  {"UI_label_continue", L"Continue"},
                  {"UI_label_restart_level", L"Restart"},
                  {"UI_label_restart_benchmark", L"Again"},
                  {"UI_label_return_to_main", L"Main menu"},
                  {"UI_menu_label_options_video", L"Video"},
                  {"UI_time_format", L"%i:%02i:%02i"},
                  {"UI_difficulty_0", L"Easy"},
                  {"UI_difficulty_1", L"Normal"},
                  {"UI_difficulty_2", L"Hard"},
                  {"UI_difficulty_3", L"Brutal"}});
        TakeLog();
    }
    void TearDown() override
    {
        while (GSaveSystem.IsSaving())
            GSaveSystem.Tick();
        GDelayedSave = m_delayed;
        CGameMenuLevelCompleted::m_lastSquirrelId = 0;
        GGameMenuManager.m_benchmarkMode = false;
        GGameMenuManager.m_levelCompletedShown = false;
        // A slot with text on screen holds back the start of a results window, so one left over
        // would stall the next test.
        for (CGameMenuManager::CMessageSlot& slot : GGameMenuManager.m_messageSlots)
            slot.m_text = UniString();
        GSystem.m_engineTime.store(m_engineTime);
        GameMenuNewGameTest::TearDown();
    }

    static std::string Shown(const CGameMenuLevelCompleted::CItemToShow& row)
    {
        // Reads the label's value, so it also gives the text of a row that is still hidden.
        return String::FromLocString(row.m_label->GetAsString()).c_str();
    }
    static std::vector<std::string> Texts(const CGameMenuLevelCompleted& w)
    {
        std::vector<std::string> texts;
        for (const auto& row : w.m_items)
            texts.push_back(Shown(row));
        return texts;
    }
    static std::string Caption(const CUIWindow& w) { return String::FromLocString(w.m_caption).c_str(); }
    // The button row: a button's caption ("-" before a read-only one's),
    // "combo" for the difficulty choice.
    static std::vector<std::string> Buttons(CGameMenuLevelCompleted& w)
    {
        std::vector<std::string> shown;
        // The last row of the column is taken for the button row. A last row of another kind means
        // a view without buttons and gives an empty list. The map below then puts the cells into
        // column order, whatever order the container lists them in.
        w.Create();
        CUIItem* row = Column(w).back();
        auto* order = dynamic_cast<CUIContainerOrder*>(row);
        if (!order)
            return shown;
        std::map<int, CUIItem*> byColumn;
        for (const auto& cell : order->m_childExtraInfo)
            byColumn[cell.second.m_column] = cell.first.Get();
        for (const auto& entry : byColumn)
        {
            CUIItem* item = entry.second;
            const std::string mark = item->m_readOnly ? "-" : "";
            if (dynamic_cast<CUIControlComboBox*>(item))
                shown.push_back(mark + "combo");
            else
                shown.push_back(mark + String::FromLocString(dynamic_cast<CUIControl*>(item)->GetAsString()).c_str());
        }
        return shown;
    }
    // The window gone at once, as the end of a frame takes it.
    static void Close(CUIWindow& window)
    {
        // With the animation off Destroy does not wait for a closing effect, and PerformDestroy
        // then carries out the deferred destruction, so nothing of this window runs during the
        // next case.
        window.m_animateClose = false;
        window.Destroy();
        CUIItem::PerformDestroy();
    }
    static void Press(CGameMenuLevelCompleted& w, const Ptr<CUIControlButton>& button)
    {
        ASSERT_TRUE(button);
        // Calls the window's observer method directly, past the button's own input handling. Tests
        // therefore check m_readOnly themselves where the lock matters.
        w.OnControlValueChanged(Ptr<CUIControl>(button));
    }
    // The save the window asked for written to its end, as the frames that
    // follow its request see it.
    static void FinishSave()
    {
        while (GSaveSystem.IsSaving())
            GSaveSystem.Tick();
    }
    // Ticks of step seconds until the engine clock reaches t.
    static void RunUntil(float t, float step = 0.05f)
    {
        // Summing steps of 0.05 as floats can end just below t; the tolerance keeps that from
        // costing one extra step. Tick has to move the engine clock, or the loop has no end.
        while (GSystem.m_engineTime.load() + 1e-4f < t)
            Tick(step);
    }

    SDelayedSaveRequest m_delayed;
    float m_engineTime = 0.0f;
};

TEST_F(GameMenuLevelCompletedTest, ValueTextsOfEachKind)
{
    using W = CGameMenuLevelCompleted;
    struct Case
    {
        W::EItemToShow type;
        float value;
        float maxValue;
        const char* text;
    };
    // NUMBER cuts the fraction (7.9 gives 7) and shortens from 10000 on, while INTEGER writes all
    // digits. PERCENT rounds up, so 1 of 3, or 33.3, gives 34%; it stops at 100% and gives 0% for
    // a maximum of 0. FRACTION holds the value between 0 and the maximum, so 7 of 5 reads 5 / 5.
    // TIME cuts 3725.9 to 3725 s, which is 3600 + 120 + 5, or 1:02:05.
    const Case cases[] = {
        {W::ITEM_NUMBER, 9999.0f, 0.0f, "9999"},        {W::ITEM_NUMBER, 10000.0f, 0.0f, "10.00K"},
        {W::ITEM_NUMBER, 1234567.0f, 0.0f, "1.23M"},    {W::ITEM_NUMBER, 7.9f, 0.0f, "7"},
        {W::ITEM_INTEGER, 1234567.0f, 0.0f, "1234567"}, {W::ITEM_DECIMAL, 2.5f, 0.0f, "2.5"},
        {W::ITEM_DECIMAL, 3.0f, 0.0f, "3.0"},           {W::ITEM_DECIMAL, 15000.0f, 0.0f, "15.00K"},
        {W::ITEM_PERCENT, 1.0f, 3.0f, "34%"},           {W::ITEM_PERCENT, 5.0f, 0.0f, "0%"},
        {W::ITEM_PERCENT, 7.0f, 5.0f, "100%"},          {W::ITEM_PERCENT, 0.0f, 3.0f, "0%"},
        {W::ITEM_FRACTION, 7.0f, 5.0f, "5 / 5"},        {W::ITEM_FRACTION, 0.0f, 5.0f, "0 / 5"},
        {W::ITEM_FRACTION, -2.0f, 5.0f, "0 / 5"},       {W::ITEM_TIME, 3725.9f, 0.0f, "1:02:05"},
        {W::ITEM_TIME, 0.0f, 0.0f, "0:00:00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        UniString text;
        ASSERT_TRUE(W::ValueText(c.type, c.value, c.maxValue, text));
        EXPECT_EQ(String::FromLocString(text), String(c.text));
    }
    UniString text(L"kept");
    // 6 is none of the known kinds: the call returns false and must leave the caller's text as it
    // was.
    EXPECT_FALSE(W::ValueText(static_cast<W::EItemToShow>(6), 1.0f, 0.0f, text));
    EXPECT_EQ(text, UniString(L"kept"));

    // A row of a kind above the known ones leaves its label's text, and
    // still shows and hides.
    Ptr<CGameMenuLevelCompleted> w(new CGameMenuLevelCompleted(7));
    CGameMenuLevelCompleted::CItemToShow& row = w->m_items[0];
    row.m_label->SetValue(UniString(L"as it was"));
    row.m_type = static_cast<W::EItemToShow>(6);
    row.Refresh(0.5f, true);
    EXPECT_EQ(Shown(row), "as it was");
    EXPECT_TRUE(row.m_label->m_visible);
    row.Refresh(0.5f, false);
    EXPECT_FALSE(row.m_label->m_visible);
}

TEST_F(GameMenuLevelCompletedTest, TimeFormatThatDoesNotFitItsThreeIntegersShowsTheRawText)
{
    // A translation is outside input: a text conversion must not read an
    // integer as a pointer, nor a missing argument be read at all.
    for (const wchar_t* format : {L"%s h", L"%i:%i", L"%i:%i:%i:%i", L"%f"})
    {
        // In turn the formats hold a text conversion, too few integers, too many integers and a
        // conversion of another type. Each of them must be shown as it is, without being filled
        // in.
        SetTexts({{"UI_time_format", format}});
        const std::string raw = String::FromLocString(Text("UI_time_format")).c_str();
        SCOPED_TRACE(raw);
        // Created before the call, because it has to be there when the warning is given, and anew
        // for each format, so that each has to warn for itself.
        CWarningLog warnings;
        UniString text;
        ASSERT_TRUE(CGameMenuLevelCompleted::ValueText(CGameMenuLevelCompleted::ITEM_TIME, 3725.9f, 0.0f, text));
        EXPECT_EQ(String::FromLocString(text).c_str(), raw);
        EXPECT_TRUE(warnings.Has("UI_time_format"));
    }
}

// The sound engine over the sample projects (no device), the gui bank
// loaded: each sound a row plays stays among the instances.
class GameMenuLevelCompletedSound : public GameMenuLevelCompletedTest
{
protected:
    void SetUp() override
    {
        GameMenuLevelCompletedTest::SetUp();
        // The facts are set before the engine exists and taken back after it is deleted, so they
        // hold for its whole life. The sample files likewise have to be in place before Init and
        // LoadBank.
        SoundEventsTesting::SetDriverFacts(&m_facts);
        GSoundEngine = new CSoundEngine;
        m_files.InstallSampleSounds();
        ASSERT_TRUE(GSoundEngine->Init());
        ASSERT_TRUE(GSoundEngine->LoadBank(String("data/sound/gui.fev"), true));
    }
    void TearDown() override
    {
        // The grid of FiveRows is not part of a window, so the test has to destroy it itself,
        // before the sound engine goes. Tests that keep the window's own rows leave it null.
        if (m_rows)
            m_rows->Destroy();
        m_rows = Ptr<CUIContainerGrid>();
        DeleteSoundEngine();
        SoundEventsTesting::SetDriverFacts(nullptr);
        m_files.Remove();
        GameMenuLevelCompletedTest::TearDown();
    }
    static int Played(const char* name)
    {
        // Counts the instances started so far, not the sounds audible now, which works because
        // played ones stay in the list.
        int count = 0;
        for (const CSoundInstance* instance : GSoundEngine->GetInstances())
            count += instance->GetEventName() == String(name) ? 1 : 0;
        return count;
    }

    // The window's rows replaced by five of kinds that count up visibly, in
    // a grid of the test's (destroyed with the test).
    void FiveRows(CGameMenuLevelCompleted& w)
    {
        // The window reveals what m_items lists, so replacing the list is enough. The new labels
        // sit in a grid outside the window, kept alive by m_rows.
        w.m_items.Clear();
        m_rows = Ptr<CUIContainerGrid>(new CUIContainerGrid(0.0f, -1));
        const Ptr<CUIContainerGrid>& grid = m_rows;
        using W = CGameMenuLevelCompleted;
        w.AddItemToShow(grid, 0, UniString(L"a"), String("hud_a_icon_01"), W::ITEM_NUMBER, 40.0f, 0.0f, false, false);
        w.AddItemToShow(grid, 1, UniString(L"b"), String(), W::ITEM_FRACTION, 4.0f, 4.0f, false, false);
        w.AddItemToShow(grid, 2, UniString(L"c"), String("x"), W::ITEM_DECIMAL, 120.0f, 0.0f, true, false);
        w.AddItemToShow(grid, 3, UniString(L"d"), String(), W::ITEM_PERCENT, 3.0f, 4.0f, false, true);
        w.AddItemToShow(grid, 4, UniString(L"e"), String(), W::ITEM_INTEGER, 1000.0f, 0.0f, false, false);
    }

    SoundEventsTesting::SDriverFacts m_facts;
    CSoundTestFiles m_files;
    Ptr<CUIContainerGrid> m_rows;
};

TEST_F(GameMenuLevelCompletedSound, RowsRevealPairByPairWithTheirSoundsTheSaveAndTheUnlock)
{
    // The level and checkpoint named here have to come back in the save request about 1.5 s after
    // the start.
    GDelayedSave = {true, String("sample"), String("exit"), false};
    Ptr<CGameMenuLevelCompleted> w(new CGameMenuLevelCompleted(7));
    FiveRows(*w);
    for (const auto& row : w->m_items)
    {
        EXPECT_FALSE(row.m_label->m_visible);
        EXPECT_TRUE(!row.m_icon || !row.m_icon->m_visible);
    }
    EXPECT_EQ(Texts(*w), (std::vector<std::string>{"40", "4 / 4", "120.0", "75%", "1000"})) << "built final";
    EXPECT_FALSE(w->m_visible);

    Tick(); // "start" at t0 = 0
    EXPECT_TRUE(w->m_visible);
    const int requests = GSaveSystem.m_requestCount;
    // -1 marks a row not seen yet, which separates the first sight of a row from a later change of
    // its text.
    std::vector<float> appeared(5, -1.0f);
    std::vector<std::string> last(5);
    std::vector<float> widths(5, 0.0f);
    int changes = 0;
    bool saved = false;
    float unlockedAt = -1.0f;
    while (GSystem.m_engineTime.load() < 4.5f)
    {
        Tick(0.05f);
        const float t = GSystem.m_engineTime.load();
        for (size_t i = 0; i < 5; ++i)
        {
            const auto& row = w->m_items[i];
            // Hidden rows are skipped because they already hold their final text; noting it would
            // count a false change when the count-up begins.
            if (!row.m_label->m_visible)
                continue;
            const std::string text = Shown(row);
            // The first text of a row is not a change. Each later one must come with one
            // "gui/gui/select" sound, which the totals after the loop compare.
            if (appeared[i] < 0.0f)
                appeared[i] = t;
            else if (text != last[i])
                ++changes;
            last[i] = text;
            const float width = dynamic_cast<CUIControlLabel*>(row.m_label.Get())->m_fixedWidth;
            // The label may grow during the count-up but must not shrink, so the row does not jump
            // as the digits change.
            EXPECT_GE(width, widths[i]) << "row " << i << " at " << t;
            widths[i] = width;
        }
        if (!saved && GSaveSystem.m_requestCount != requests)
        {
            saved = true;
            EXPECT_NEAR(t, 1.5f, 0.06f);
            EXPECT_EQ(GSaveSystem.m_requestType, eSaveDataProfileAndGame);
            EXPECT_FALSE(GSaveSystem.m_requestImmediate);
            EXPECT_TRUE(GSaveSystem.m_requestAreaInitial);
            EXPECT_FALSE(GSaveSystem.m_requestFinalSave);
            EXPECT_EQ(GSaveSystem.m_requestLevel, String("sample"));
            EXPECT_EQ(GSaveSystem.m_requestCheckpoint, String("exit"));
            EXPECT_EQ(GSaveSystem.m_requestSaveName, String(""));
            // Written to its end right here, because the buttons stay locked while a save is being
            // written; otherwise the unlock would not be seen at 2.5 s.
            FinishSave();
        }
        if (unlockedAt < 0.0f && !w->m_buttonContinue->m_readOnly)
            unlockedAt = t;
        // Before the unlock every button waits.
        EXPECT_TRUE(t >= 2.45f || w->m_buttonRestart->m_readOnly) << t;
    }
    // Rows come in pairs, one pair a second from 1 s on. The tolerance grows by a step of 0.05 s
    // from pair to pair, as each pair may start one tick later than the one before.
    EXPECT_NEAR(appeared[0], 1.0f, 0.06f);
    EXPECT_NEAR(appeared[1], 1.0f, 0.06f);
    EXPECT_NEAR(appeared[2], 2.0f, 0.11f);
    EXPECT_NEAR(appeared[3], 2.0f, 0.11f);
    EXPECT_NEAR(appeared[4], 3.0f, 0.16f);
    EXPECT_EQ(last, (std::vector<std::string>{"40", "4 / 4", "120.0", "75%", "1000"}));
    EXPECT_TRUE(saved);
    EXPECT_FALSE(GDelayedSave.m_requested) << "the request is spent by its save";
    EXPECT_NEAR(unlockedAt, 2.5f, 0.06f);
    EXPECT_FALSE(w->m_buttonRestart->m_readOnly);
    EXPECT_FALSE(w->m_buttonReturnToMain->m_readOnly);
    EXPECT_TRUE(w->m_buttonContinue->m_hasFocus);
    EXPECT_EQ(Played("gui/gui/item-stats"), 5);
    EXPECT_GT(changes, 5);
    EXPECT_EQ(Played("gui/gui/select"), changes);
    EXPECT_GE(w->m_revealIndex, 5);
}

TEST_F(GameMenuLevelCompletedSound, MessagesOnScreenHoldTheStart)
{
    GGameMenuManager.m_messageSlots[0].m_text = UniString(L"hello");
    GGameMenuManager.m_messageSlots[0].m_age = 0.5f;
    Ptr<CGameMenuLevelCompleted> w(new CGameMenuLevelCompleted(7));
    // A text of age 0.5 holds everything back: after 3 s, past the usual unlock at 2.5 s, the
    // window is still hidden and locked.
    RunUntil(3.0f);
    EXPECT_FALSE(w->m_visible);
    for (const auto& row : w->m_items)
        EXPECT_FALSE(row.m_label->m_visible);
    EXPECT_TRUE(w->m_buttonRestart->m_readOnly);
    EXPECT_EQ(Played("gui/gui/item-stats"), 0);

    GGameMenuManager.m_messageSlots[0].m_age = 2.5f; // old enough, and alone
    Tick();
    EXPECT_TRUE(w->m_visible);
    // The reveal counts from its start at about 3 s, not from the window's construction, so the
    // unlock falls at about 5.5 s.
    RunUntil(5.6f);
    EXPECT_FALSE(w->m_buttonRestart->m_readOnly);
    EXPECT_TRUE(w->m_items[0].m_label->m_visible);
}

TEST_F(GameMenuLevelCompletedSound, WithoutRowsTheSaveAndTheUnlockStillCome)
{
    GDelayedSave = {true, String("sample"), String("exit"), false};
    Ptr<CGameMenuLevelCompleted> w(new CGameMenuLevelCompleted(3));
    w->m_items.Clear();
    const int requests = GSaveSystem.m_requestCount;
    Tick();
    // The save is asked for at 1.5 s although there is no row to reveal. RunUntil does not finish
    // it, so the unlock due at 2.5 s is still held back at 3 s.
    RunUntil(3.0f);
    EXPECT_EQ(GSaveSystem.m_requestCount, requests + 1);
    // The forms take no clicks while the save is written: the buttons wait
    // for its end, however long it takes, and unlock at the next frame.
    EXPECT_TRUE(GSaveSystem.IsSaving());
    EXPECT_TRUE(w->m_buttonRestart->m_readOnly) << "usable while a click would be dropped";
    FinishSave();
    Tick();
    Tick();
    EXPECT_FALSE(w->m_buttonRestart->m_readOnly);
    EXPECT_TRUE(w->m_buttonRestart->m_hasFocus) << "no next level for agent 3: no continue";
    // GetById in the script returns null for agent 3, so there is no template to name a next level
    // and the button is not made.
    EXPECT_FALSE(w->m_buttonContinue);

    // A later results window (the benchmark view, one rebuilt after a video
    // restart) writes no second save of the old level.
    Close(*w);
    Ptr<CGameMenuLevelCompleted> again(new CGameMenuLevelCompleted(3));
    again->m_items.Clear();
    Tick();
    // This window starts at about 3 s, so its save time at 4.5 s and its unlock at 5.5 s are both
    // past by now. The first window has spent the request, so the count stays.
    RunUntil(6.5f);
    EXPECT_FALSE(again->m_buttonRestart->m_readOnly) << "the second window ran its course";
    EXPECT_EQ(GSaveSystem.m_requestCount, requests + 1);
}

TEST_F(GameMenuLevelCompletedSound, TheInGameStatisticsShowEverythingAtOnceSilently)
{
    // A request is pending to show that this view leaves it alone: m_requestCount is unchanged
    // after 3 s, well past the usual save time.
    GDelayedSave = {true, String("sample"), String("exit"), false};
    const int requests = GSaveSystem.m_requestCount;
    Ptr<CGameMenuLevelCompleted> w(new CGameMenuLevelCompleted(CGameMenuLevelCompleted::InGameView));
    EXPECT_EQ(TakeLog(), "RecalculateLevelStats true") << "first, and no points asked for";
    // No tick has run yet: this view skips the start and the count-up, and its rows are complete
    // when the constructor returns.
    EXPECT_TRUE(w->m_visible);
    EXPECT_EQ(Caption(*w), "Statistics");
    for (const auto& row : w->m_items)
    {
        EXPECT_TRUE(row.m_label->m_visible);
        EXPECT_TRUE(!row.m_icon || row.m_icon->m_visible);
    }
    // The script would log GetLevelTotalPoints and return 250. The call is not made here, so the
    // row reads 0.
    EXPECT_EQ(Texts(*w).back(), "0 / 500");
    EXPECT_TRUE(Buttons(*w).empty());
    EXPECT_FALSE(w->m_buttonRestart || w->m_buttonReturnToMain || w->m_buttonContinue);
    EXPECT_EQ(w->m_menuParameter, 0) << "no separator";
    RunUntil(3.0f);
    EXPECT_EQ(Played("gui/gui/item-stats"), 0);
    EXPECT_EQ(Played("gui/gui/select"), 0);
    EXPECT_EQ(GSaveSystem.m_requestCount, requests);
    EXPECT_TRUE(GGameMenuManager.m_levelCompletedShown);
}

TEST_F(GameMenuLevelCompletedTest, LevelResultsRowsAndButtons)
{
    struct Case
    {
        const char* name;
        int agent;
        int pointsMax;
        std::vector<std::string> buttons;
        size_t rows;
    };
    // A maximum of 0 points drops the points row, which leaves 12 rows; a missing next level drops
    // the continue button. The dash marks buttons still locked, as they are until 2.5 s.
    const Case cases[] = {
        {"next level", 7, 500, {"-  Restart  ", "-  Main menu  ", "-  Continue  "}, 13},
        {"no next level", 3, 500, {"-  Restart  ", "-  Main menu  "}, 13},
        {"no points to reach", 7, 0, {"-  Restart  ", "-  Main menu  ", "-  Continue  "}, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run("::pointsMax <- " + std::to_string(c.pointsMax) + ";"));
        Ptr<CGameMenuLevelCompleted> w(new CGameMenuLevelCompleted(c.agent));
        Tick();
        EXPECT_EQ(Caption(*w), "Level completed");
        EXPECT_EQ(Buttons(*w), c.buttons);
        ASSERT_EQ(w->m_items.Count(), c.rows);
        const std::vector<std::string> texts = Texts(*w);
        // From the script's figures: 120 of 400 money gives 30%, 50 of 200 and 10 of 40 experience
        // give 25% each, and the two names in AchievementsUnlocked count as 2. The thirteenth row
        // is compared on its own because one case lacks it.
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 12),
                  (std::vector<std::string>{"30%", "1:02:05", "3 / 5", "2", "25%", "3", "2", "4", "1 / 4", "25%",
                                            "45.0", "812.5"}));
        // The size test comes first so that texts[12] is not read when there are just 12 rows.
        EXPECT_TRUE(c.rows == 12 || texts[12] == "250 / 500") << texts.back();
        // The base's separator row sits between the statistics and the buttons.
        EXPECT_EQ(Column(*w).size(), 3u);
        Close(*w);
    }
}

TEST_F(GameMenuLevelCompletedTest, SurvivalResultsOfferTheDifficultyAndSaveTheProfile)
{
    ASSERT_TRUE(Run("::survival <- { qm_Template = { CurrentWave = 6.0, SurvivalPoints = 12345.0 } };"));
    VGameDifficulty.ForceSet(2);
    TakeLog();
    const int requests = GSaveSystem.m_requestCount;
    Ptr<CGameMenuLevelCompleted> w(new CGameMenuLevelCompleted(7));
    // The profile is saved from the constructor and as an immediate request, so it does not depend
    // on the reveal running its course.
    EXPECT_EQ(GSaveSystem.m_requestCount, requests + 1);
    EXPECT_EQ(GSaveSystem.m_requestType, eSaveDataProfile);
    EXPECT_TRUE(GSaveSystem.m_requestImmediate);
    EXPECT_EQ(Caption(*w), "You fell");
    EXPECT_EQ(Buttons(*w), (std::vector<std::string>{"-  Restart  ", "-combo", "-  Main menu  "}));
    EXPECT_FALSE(w->m_buttonContinue) << "even with a next level";
    // 12345 is written in full, as the integer kind does; the number kind would shorten it, since
    // it does so from 10000 on.
    EXPECT_EQ(Texts(*w), (std::vector<std::string>{"6", "1:02:05", "3", "4", "45.0", "812.5", "12345"}));
    EXPECT_EQ(String::FromLocString(w->m_difficulty->GetAsString()), String("2"));
    EXPECT_EQ(w->m_difficulty->m_entries.Count(), 4u);

    // No delayed save in survival; the unlock comes.
    GDelayedSave = {true, String("sample"), String("exit"), false};
    Tick();
    RunUntil(3.0f);
    EXPECT_EQ(GSaveSystem.m_requestCount, requests + 1);
    EXPECT_FALSE(w->m_difficulty->m_readOnly);

    // The choice differs from the current difficulty 2, so the restart has to set the new one
    // first and clear the menus after that, as the order in the log shows.
    ASSERT_TRUE(w->m_difficulty->SetValue(UniString(L"1")));
    TakeLog();
    const int restarts = GGameMenuManager.m_restartRequests;
    Press(*w, w->m_buttonRestart);
    EXPECT_EQ(TakeLog(), "SetDifficulty 1;g_difficulty 1;Clear");
    EXPECT_EQ(GGameMenuManager.m_restartRequests, restarts + 1);
    EXPECT_TRUE(w->m_readOnly);
    EXPECT_TRUE(w->IsDestroyLater());
}

TEST_F(GameMenuLevelCompletedTest, SurvivalDifficultyBeyondTheListPreselectsTheNearest)
{
    ASSERT_TRUE(Run("::survival <- { qm_Template = { CurrentWave = 1, SurvivalPoints = 10 } };"));
    const struct
    {
        int difficulty;
        const char* shown;
    } cases[] = {{4, "3"}, {-3, "0"}, {1, "1"}};
    // The list holds 0 to 3, so 4 is taken down to 3 and -3 up to 0, while 1 stays. Otherwise the
    // combo would be given a value it does not list.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        VGameDifficulty.ForceSet(c.difficulty);
        Ptr<CGameMenuLevelCompleted> w(new CGameMenuLevelCompleted(7));
        EXPECT_EQ(String::FromLocString(w->m_difficulty->GetAsString()), String(c.shown));
        Close(*w);
    }
}

TEST_F(GameMenuLevelCompletedTest, BenchmarkResultsAndTheVideoOptionsRoundTrip)
{
    GSystem.m_inputBlocked = true;
    GGameMenuManager.m_benchmarkMode = true;
    Ptr<CGameMenuLevelCompleted> w(new CGameMenuLevelCompleted(CGameMenuLevelCompleted::BenchmarkView));
    EXPECT_FALSE(GSystem.m_inputBlocked);
    EXPECT_FALSE(GGameMenuManager.m_benchmarkMode);
    EXPECT_EQ(Caption(*w), "Benchmark");
    EXPECT_EQ(Texts(*w), (std::vector<std::string>{"30.0", "90.0", "60.0"}));
    auto* avg = dynamic_cast<CUIControlLabel*>(w->m_items[2].m_label.Get());
    EXPECT_EQ(avg->m_font, GGameMenuManager.m_skin->m_font2) << "the average is big";
    // No dash: these buttons are usable at once, before the first tick and without waiting for the
    // reveal.
    EXPECT_EQ(Buttons(*w), (std::vector<std::string>{"  Again  ", "  Video  ", "  Main menu  "}));
    EXPECT_FALSE(w->m_buttonContinue);
    Tick();
    EXPECT_EQ(Column(*w).size(), 2u) << "no separator";

    TakeLog();
    Press(*w, w->m_buttonVideoOptions);
    EXPECT_EQ(TakeLog(), "Push options/video 0");
    EXPECT_TRUE(w->IsDestroyLater());
    // The view is kept in a static member, because the window itself is destroyed on the way to
    // the options.
    EXPECT_EQ(CGameMenuLevelCompleted::m_lastSquirrelId, CGameMenuLevelCompleted::BenchmarkView);
    Close(*w);

    // Built again when the options close: the benchmark view, revealed anew;
    // the caption follows the parameter.
    Ptr<CGameMenuLevelCompleted> again(new CGameMenuLevelCompleted(0));
    // The parameter 0 gives way to the stored view, which is then reset. Without the reset a later
    // window built with 0 would become a benchmark view too.
    EXPECT_EQ(again->m_squirrelId, CGameMenuLevelCompleted::BenchmarkView);
    EXPECT_EQ(CGameMenuLevelCompleted::m_lastSquirrelId, 0);
    EXPECT_EQ(Caption(*again), "Level completed");
    EXPECT_EQ(Texts(*again), (std::vector<std::string>{"30.0", "90.0", "60.0"}));
    Tick();
    EXPECT_FALSE(again->m_items[0].m_label->m_visible);
    RunUntil(1.1f);
    EXPECT_TRUE(again->m_items[0].m_label->m_visible);

    const int restarts = GGameMenuManager.m_restartRequests;
    TakeLog();
    Press(*again, again->m_buttonRestart);
    // The constructor switched the mode off, so the restart has to switch it on again for the next
    // run.
    EXPECT_TRUE(GGameMenuManager.m_benchmarkMode);
    EXPECT_EQ(GGameMenuManager.m_restartRequests, restarts + 1);
    EXPECT_EQ(TakeLog(), "Clear");
}

TEST_F(GameMenuLevelCompletedTest, ContinueFirstShowsEveryFigureThenTellsTheAgent)
{
    ASSERT_TRUE(Run("::stack <- [\"level_completed\"];"));
    Ptr<CGameMenuLevelCompleted> w(new CGameMenuLevelCompleted(7));
    // Makes the window the current menu under this name, which the manager must hold in
    // m_focusReturnMenu after the second press of continue.
    GGameMenuManager.SetCurrentMenu(String("level_completed"), Ptr<CUIWindow>(w));
    Tick();
    // Thirteen rows make seven pairs, shown from 1 s to 7 s, so at 2.6 s the button is unlocked
    // while row 12 is still more than four seconds away.
    RunUntil(2.6f); // unlocked, rows still revealing
    ASSERT_FALSE(w->m_buttonContinue->m_readOnly);
    ASSERT_FALSE(w->m_items[12].m_label->m_visible);
    // The window takes both keys, as the true result says, but does not close on them.
    for (const int key : {CGameMenu::KeyEscape, CGameMenu::KeyPadBack})
    {
        SCOPED_TRACE(key);
        EXPECT_TRUE(w->OnKeyEvent(key, true));
        EXPECT_FALSE(w->IsDestroyLater());
    }
    TakeLog();
    // The first press just ends the reveal: the rows all show their final texts and nothing is
    // told to the script. The second one, with the rows complete, sends the event to agent 7 and
    // closes the window.
    Press(*w, w->m_buttonContinue);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_FALSE(w->IsDestroyLater());
    for (const auto& row : w->m_items)
        EXPECT_TRUE(row.m_label->m_visible);
    EXPECT_EQ(Texts(*w).back(), "250 / 500");

    Press(*w, w->m_buttonContinue);
    EXPECT_EQ(TakeLog(), "AgentEvent 7 19 OnLevelStatisticsClosed");
    EXPECT_TRUE(w->m_readOnly);
    EXPECT_TRUE(w->IsDestroyLater());
    EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, String("level_completed"));
}

// The items whose destructors ran while a test watched.
std::vector<CUIItem*> GDeleted;

TEST_F(GameMenuLevelCompletedTest, AWindowClosedBeforeItsStartLetsGoOfItsRows)
{
    std::vector<CUIItem*> labels;
    {
        Ptr<CGameMenuLevelCompleted> w(new CGameMenuLevelCompleted(7));
        for (const auto& row : w->m_items)
        {
            // The raw addresses are only compared later, not dereferenced, since the items are
            // expected to be gone by then.
            labels.push_back(row.m_label.Get());
            if (row.m_icon)
                labels.push_back(row.m_icon.Get());
        }
        GDeleted.clear();
        CUIItem::m_deletingHook = [](CUIItem* item) { GDeleted.push_back(item); };
        // No tick has run, so the start is still pending. The test's own reference, w, goes at the
        // end of this block while the hook is in place; a label missing from the list would mean
        // that something still held it.
        Close(*w);
    }
    // The hook is static and would go on recording in later tests.
    CUIItem::m_deletingHook = nullptr;
    for (CUIItem* label : labels)
        EXPECT_NE(std::find(GDeleted.begin(), GDeleted.end(), label), GDeleted.end());
}

TEST_F(GameMenuLevelCompletedTest, ReturnToMainAsksNothing)
{
    Ptr<CGameMenuLevelCompleted> w(new CGameMenuLevelCompleted(7));
    Tick();
    RunUntil(2.6f);
    TakeLog();
    Press(*w, w->m_buttonReturnToMain);
    // The push follows straight from the press, with no question box before it.
    EXPECT_EQ(TakeLog(), "Push return_to_main 1");
    EXPECT_TRUE(w->IsDestroyLater());
}
} // namespace
