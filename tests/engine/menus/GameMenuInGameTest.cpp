// The in-game menu (its rows, when the save row takes presses, the load row,
// the first focus, the save and back rows) and the new game plus window
// (its rows, the focus, a difficulty's load and its failure).
#include "engine/menus/GameMenuInGame.h"
#include "engine/menus/GameMenuMain.h"
#include "engine/menus/GameMenuNewGamePlus.h"
#include "engine/save/SaveSystem.h"
#include "tests/engine/menus/GameMenuNewGameFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The world's answers the window asks for, and the user's save request.
const char* const InGameScript = R"(
    ::quickSave <- true;
    ::difficulty <- 1;
    ::survival <- null;
    ::world.IsQuickSavePossible <- function() { ::log.push("IsQuickSavePossible"); return ::quickSave; };
    ::world.qm_User <- {
        function SaveGameFromMenu() { ::log.push("SaveGameFromMenu"); }
        function GetPlaythroughDifficulty() { return ::difficulty; }
        function GetSurvivalController() { return ::survival; }
    };
)";

// Fixture for both windows. SetUp gives the script world, the save counts and the menu stack known
// values. The tests then build a window directly, press its rows, and compare the script log
// drained by TakeLog with the exact calls expected. The managers and counts are globals that
// outlive a test, so whatever SetUp overwrites is kept in the members and put back in TearDown.
class GameMenuInGameWindow : public GameMenuNewGameTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: InGameScript adds slots to ::world and its functions
        // push to ::log, so both must exist by then.
        GameMenuNewGameTest::SetUp();
        ASSERT_TRUE(Run(InGameScript));
        // Both counts are read before the lines below overwrite them; taken any later, TearDown
        // would restore the test's own numbers.
        m_saveCount = GSaveSystem.m_saveCount;
        m_saveCountPlus = GSaveSystem.m_saveCountPlus;
        GSaveSystem.m_saveCountPlus = 0;
        m_cheats = VDebugEnableCheatsMenu.GetInt();
        // Two saves make the load row usable by default. Tests that need an empty profile set the
        // count to 0 themselves before building the window.
        GSaveSystem.m_saveCount = 2;
        GGameMenuManager.m_benchmarkMode = false;
        SetTexts({{"UI_menu_in_game", L"Paused"},
                  {"UI_menu_save_game", L"Save"},
                  {"UI_menu_load_game", L"Load"},
                  {"UI_menu_restart_level", L"Restart"},
                  {"UI_menu_options", L"Options"},
                  {"UI_menu_profile", L"Profile"},
                  {"UI_menu_return_to_menu", L"Main menu"},
                  {"UI_menu_back_to_game", L"Resume"},
                  {"UI_menu_continue_game", L"Continue"},
                  {"UI_menu_back", L"Back"},
                  {"UI_difficulty_0", L"Easy"},
                  {"UI_difficulty_1", L"Normal"},
                  {"UI_difficulty_2", L"Hard"},
                  {"UI_difficulty_3", L"Brutal"}});
        // The script stack and the manager's current menu are set to the same single entry. The
        // failed load test relies on this length of 1 to show that the stack was left alone.
        ASSERT_TRUE(Run("::stack <- [\"ingame\"];"));
        GGameMenuManager.m_currentMenu = String("ingame");
        // Drops what the set-up itself logged, so the first TakeLog of a test starts from an empty
        // log.
        TakeLog();
    }
    void TearDown() override
    {
        VDebugEnableCheatsMenu.ForceSet(m_cheats);
        GSaveSystem.m_saveCount = m_saveCount;
        GSaveSystem.m_saveCountPlus = m_saveCountPlus;
        GGameMenuManager.m_benchmarkMode = false;
        GGameMenuManager.SetLoadingState(0);
        GameMenuNewGameTest::TearDown();
    }

    int32_t m_saveCount = 0;
    int32_t m_saveCountPlus = 0;
    int m_cheats = 0;
};

TEST_F(GameMenuInGameWindow, SevenRowsOrEightWithCheatsTheSpacerAboveBackToGame)
{
    for (const bool cheats : {false, true})
    {
        SCOPED_TRACE(cheats);
        VDebugEnableCheatsMenu.ForceSet(cheats ? 1 : 0);
        Ptr<CGameMenuInGame> window(new CGameMenuInGame);
        EXPECT_EQ(window->m_caption, Text("UI_menu_in_game"));
        std::vector<std::string> targets;
        // The ids are gathered in the order m_items yields them, so the comparison below pins the
        // order of the rows as well as their presence.
        for (const auto& item : window->m_items)
            targets.push_back(item.second.m_menuId.c_str());
        // The save row comes first with an empty id, as it opens no menu. Index 5 is the cheats
        // row; erasing it leaves seven ids, with return_to_main moving to 5 and back_to_game to 6.
        std::vector<std::string> expected = {"",        "load_game", "restart_level",  "options",
                                             "profile", "cheats",    "return_to_main", "back_to_game"};
        if (!cheats)
            expected.erase(expected.begin() + 5);
        EXPECT_EQ(targets, expected);
        EXPECT_EQ(window->m_items.Find(0)->second.m_control.Get(), window->m_saveButton.Get());
        EXPECT_EQ(window->m_saveButton->GetAsString(), Text("UI_menu_save_game")) << "no margins on the custom row";
        if (cheats)
        {
            EXPECT_EQ(Button(*window, 5)->GetAsString(), UniString(L"  CHEATS  "));
        }
        const std::vector<CUIItem*> column = Column(*window);
        // The column holds one control more than there are rows, the spacer. Without cheats that
        // is 7 rows and 8 controls: the spacer at index 6 and the button of row 6 at index 7.
        ASSERT_EQ(column.size(), expected.size() + 1);
        EXPECT_NE(dynamic_cast<CUIControlLabel*>(column[column.size() - 2]), nullptr) << "the spacer";
        EXPECT_EQ(column.back(), Button(*window, int(expected.size()) - 1));
        // The window is closed without its animation and PerformDestroy is run inside the pass, so
        // that the next pass builds its window with this one out of the way.
        window->m_animateClose = false;
        window->Destroy();
        CUIItem::PerformDestroy();
    }
}

TEST_F(GameMenuInGameWindow, TheSaveRowTakesPressesOnlyWhenEveryConditionHolds)
{
    struct Case
    {
        const char* name;
        std::function<void()> set;
        // False means that an earlier condition already refused, so the script function must not
        // be called at all.
        bool asked; // the world's IsQuickSavePossible
        bool possible;
    };
    // Each case after the first breaks one condition and leaves the others as they were. Only the
    // world's own refusal still shows the script call, which makes that question the last one
    // asked.
    const Case cases[] = {
        {"all hold", [] {}, true, true},
        {"the world says no", [] { Run("::quickSave <- false;"); }, true, false},
        {"difficulty 4", [] { Run("::difficulty <- 4;"); }, false, false},
        {"loading", [] { GGameMenuManager.SetLoadingState(1); }, false, false},
        {"survival", [] { Run("::survival <- {};"); }, false, false},
        {"benchmark", [] { GGameMenuManager.m_benchmarkMode = true; }, false, false},
        {"before start-up stage 5", [] { GSystem.SetInitStage(4); }, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.set();
        // Emptied after the case's change and before the window is built, so the log holds only
        // what the constructor calls.
        TakeLog();
        Ptr<CGameMenuInGame> window(new CGameMenuInGame);
        // The whole log is compared: a second call would give
        // "IsQuickSavePossible;IsQuickSavePossible" and fail.
        EXPECT_EQ(TakeLog(), c.asked ? "IsQuickSavePossible" : "");
        EXPECT_EQ(window->m_saveButton->m_readOnly, !c.possible);
        EXPECT_EQ(window->m_saveButton->m_hasFocus, c.possible);
        window->m_animateClose = false;
        window->Destroy();
        CUIItem::PerformDestroy();
        // Everything a case may have changed is undone here, whichever case ran, so changes do not
        // add up. The start-up stage must go back to 5 here too, since this fixture's TearDown
        // does not set it.
        ASSERT_TRUE(Run("::quickSave <- true; ::difficulty <- 1; ::survival <- null;"));
        GGameMenuManager.SetLoadingState(0);
        GGameMenuManager.m_benchmarkMode = false;
        GSystem.SetInitStage(5);
    }
}

TEST_F(GameMenuInGameWindow, WithoutSavesTheLoadRowIsDisabledAndTheFocusFallsThrough)
{
    // With the save row refused, the first focus has to look further down: row 1 when there are 2
    // saves, row 2 when there are none.
    ASSERT_TRUE(Run("::quickSave <- false;"));
    for (const int saves : {2, 0})
    {
        SCOPED_TRACE(saves);
        GSaveSystem.m_saveCount = saves;
        Ptr<CGameMenuInGame> window(new CGameMenuInGame);
        EXPECT_EQ(window->m_loadRow, 1);
        EXPECT_EQ(Button(*window, 1)->m_readOnly, saves == 0);
        EXPECT_EQ(Button(*window, 1)->m_hasFocus, saves != 0) << "load";
        EXPECT_EQ(Button(*window, 2)->m_hasFocus, saves == 0) << "restart";
        window->m_animateClose = false;
        window->Destroy();
        CUIItem::PerformDestroy();
    }
}

// The first save of a profile, asked for from this menu: the load row stays
// disabled while the save is written (the count is not read then) and is
// usable as soon as it has ended; a refused save leaves it disabled.
TEST_F(GameMenuInGameWindow, AfterASaveFromTheMenuTheLoadRowFollowsTheSaveCount)
{
    struct Case
    {
        const char* name;
        bool accepted;
        int savesAfter;
    };
    const Case cases[] = {{"the save is written", true, 1}, {"the save is refused", false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GSaveSystem.m_saveCount = 0;
        Ptr<CGameMenuInGame> window(new CGameMenuInGame);
        ASSERT_TRUE(Button(*window, 1)->m_readOnly);
        // Hands the save button to the window's handler as a press would. The script's
        // SaveGameFromMenu only logs, so no real save starts and the test plays the save system's
        // part through m_isSaving and m_saveCount.
        window->OnControlValueChanged(Ptr<CUIControl>(window->m_saveButton));
        GSaveSystem.m_isSaving = c.accepted;
        // Listed meanwhile by someone else: not taken before the save ends.
        GSaveSystem.m_saveCount = c.savesAfter;
        // The refused case skips this loop, as no save is ever under way there.
        for (int tick = 0; c.accepted && tick < 3; ++tick)
        {
            Tick();
            EXPECT_TRUE(Button(*window, 1)->m_readOnly) << "while saving";
        }
        // The save ends here, and the next tick is the one that must read the count: 1 enables the
        // row, 0 leaves it disabled.
        GSaveSystem.m_isSaving = false;
        Tick();
        EXPECT_EQ(Button(*window, 1)->m_readOnly, c.savesAfter == 0);
        // The row's flag and the button's are separate fields and have to change together.
        EXPECT_EQ(window->m_items.Find(1)->second.m_disabled, c.savesAfter == 0);
        EXPECT_FALSE(window->IsDestroyLater()) << "the menu stays";
        if (c.savesAfter > 0)
        {
            TakeLog();
            // Shows that the enabled row really works: it pushes its menu and the window starts to
            // leave.
            Press(*window, 1);
            EXPECT_EQ(TakeLog(), "Push load_game 0");
            EXPECT_TRUE(window->IsDestroyLater());
        }
        window->m_animateClose = false;
        window->Destroy();
        CUIItem::PerformDestroy();
    }
    // Closed while the save is written: the watch goes with the window.
    {
        GSaveSystem.m_saveCount = 0;
        Ptr<CGameMenuInGame> window(new CGameMenuInGame);
        window->OnControlValueChanged(Ptr<CUIControl>(window->m_saveButton));
        GSaveSystem.m_isSaving = true;
        // One tick with the save under way, so that the watch has seen it before the window goes.
        Tick();
        window->m_animateClose = false;
        window->Destroy();
        CUIItem::PerformDestroy();
        // Gives up the test's own reference before the save ends. The two ticks after that would
        // run into a watch that still used the window; getting through them is the whole check.
        window = Ptr<CGameMenuInGame>();
        GSaveSystem.m_isSaving = false;
        Tick();
        Tick();
    }
}

TEST_F(GameMenuInGameWindow, SaveAsksTheUserOnceAndStaysBackToGameLeaves)
{
    Ptr<CGameMenuInGame> window(new CGameMenuInGame);
    // Drops the constructor's IsQuickSavePossible, so that the next comparison sees the press
    // alone.
    TakeLog();
    window->OnControlValueChanged(Ptr<CUIControl>(window->m_saveButton));
    EXPECT_EQ(TakeLog(), "SaveGameFromMenu");
    EXPECT_FALSE(window->m_readOnly);
    EXPECT_FALSE(window->IsDestroyLater());
    EXPECT_TRUE(window->ProcessEvent(String("some_event"), nullptr, 0, 0.0f));

    // The last row is found by count because the cheats row shifts it: index 6 without cheats, 7
    // with them.
    Press(*window, int(window->m_items.Count()) - 1);
    EXPECT_EQ(TakeLog(), "Push back_to_game 0");
    EXPECT_TRUE(window->m_readOnly);
    EXPECT_TRUE(window->IsDestroyLater());
}

using GameMenuNewGamePlusWindow = GameMenuInGameWindow;

TEST_F(GameMenuNewGamePlusWindow, FourDifficultiesASpacerAndBackDifficultyZeroFocused)
{
    Ptr<CGameMenuNewGamePlus> window(new CGameMenuNewGamePlus);
    EXPECT_EQ(window->m_caption, Text("UI_menu_continue_game"));
    ASSERT_EQ(window->m_items.Count(), 5u);
    // The row number is also the difficulty number, for the button as for its name.
    for (int row = 0; row < 4; ++row)
    {
        SCOPED_TRACE(row);
        EXPECT_EQ(window->m_items.Find(row)->second.m_control.Get(), window->m_difficultyButtons[row].Get());
        EXPECT_EQ(window->m_difficultyButtons[row]->GetAsString(), CGameMenuManager::DifficultyName(row));
    }
    EXPECT_EQ(window->m_items.Find(4)->second.m_menuId, String("__back"));
    const std::vector<CUIItem*> column = Column(*window);
    // Four difficulties, the spacer and back make 6 controls. Back is therefore row 4 in m_items
    // but index 5 in the column.
    ASSERT_EQ(column.size(), 6u);
    EXPECT_NE(dynamic_cast<CUIControlLabel*>(column[4]), nullptr) << "the spacer before back";
    // Whatever the focus restore does first, the tick after ends on difficulty 0.
    window->m_difficultyButtons[2]->SetGlobalFocus();
    // The focus was moved to difficulty 2 first, so the check cannot pass merely because the
    // constructor had left it on 0.
    Tick();
    Tick();
    EXPECT_TRUE(window->m_difficultyButtons[0]->m_hasFocus);
}

TEST_F(GameMenuNewGamePlusWindow, AFailedLoadSetsTheDifficultyLogsOnceAndStaysUsable)
{
    // m_saveId is static and is set before the window exists; the load takes its name from it.
    CGameMenuNewGamePlus::m_saveId = String("no_such_save");
    Ptr<CGameMenuNewGamePlus> window(new CGameMenuNewGamePlus);
    // A video is set beforehand so that the empty name checked below proves the failed load
    // cleared it.
    GGameMenuManager.SetLoadingVideo(String("intro"));
    CWarningLog log(LOG_ERROR);
    TakeLog();
    window->OnControlValueChanged(Ptr<CUIControl>(window->m_difficultyButtons[3]));
    // One string holds all three calls, so their order is checked too. They are made even though
    // the load then fails.
    EXPECT_EQ(TakeLog(), "SetDifficulty 3;g_difficulty 3;g_enable_arrow 0");
    EXPECT_EQ(GSaveSystem.m_lastLoad, String("no_such_save"));
    EXPECT_EQ(log.Count("Cannot load savegame!\n"), 1);
    EXPECT_EQ(GGameMenuManager.m_loadingVideo, String());
    EXPECT_FALSE(window->m_readOnly);
    EXPECT_FALSE(window->IsDestroyLater());
    EXPECT_EQ(ScriptValue("::stack.len()").GetInt(), 1) << "the stack is not cleared";
    // Another difficulty may be tried.
    ResetStartVars();
    // Emptied after ResetStartVars, so that nothing the reset logs is taken for the second
    // attempt.
    TakeLog();
    window->OnControlValueChanged(Ptr<CUIControl>(window->m_difficultyButtons[1]));
    EXPECT_EQ(TakeLog(), "SetDifficulty 1;g_difficulty 1;g_enable_arrow 0");
    // The static outlives this window and would otherwise carry the name into later tests.
    CGameMenuNewGamePlus::m_saveId = String();
}

TEST_F(GameMenuNewGamePlusWindow, BackPopsTheStack)
{
    Ptr<CGameMenuNewGamePlus> window(new CGameMenuNewGamePlus);
    TakeLog();
    // Row 4 carries the id "__back", which pops the stack where an ordinary id would be pushed.
    Press(*window, 4);
    EXPECT_EQ(TakeLog(), "Pop");
    EXPECT_TRUE(window->IsDestroyLater());
}
} // namespace
