// The death page (its rows with and without saves, the keys that do
// nothing, the rows that stay, the load row's focus on return), the new
// game hub (its rows, the hero mode question and its start, a refused push)
// and the cheats page (its rows with and without an area, the keys that run
// a row, the level names left out).
#include "engine/console/Commands.h"
#include "engine/console/Globals.h"
#include "engine/menus/GameMenuCheats.h"
#include "engine/menus/GameMenuDeath.h"
#include "engine/menus/GameMenuNewGame.h"
#include "engine/ui/UIControlLabel.h"
#include "tests/engine/menus/GameMenuGamePagesFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using GameMenuDeathPage = GameMenuGamePagesTest;
using GameMenuNewGamePage = GameMenuGamePagesTest;
using GameMenuCheatsPage = GameMenuGamePagesTest;

// Shown puts "-" before a read-only button, so without a save exactly Resume and Load are
// disabled. The rows' order and targets are the same in both cases.
TEST_F(GameMenuDeathPage, RowsNeedingASaveAreDisabledWithoutOne)
{
    struct Case
    {
        int saves;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {0, {"-  Resume  ", "  Restart  ", "-  Load  ", "  Main menu  ", "spacer", "  Quit  "}},
        {1, {"  Resume  ", "  Restart  ", "  Load  ", "  Main menu  ", "spacer", "  Quit  "}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.saves);
        // Set before the page is made, because the rows take their state while it is built.
        GSaveSystem.m_saveCount = c.saves;
        Ptr<CGameMenuDeath> page(new CGameMenuDeath);
        EXPECT_EQ(page->m_caption, Text("UI_menu_death"));
        EXPECT_EQ(Shown(*page), c.rows);
        // The spacer is in the column but not among the items: six rows are shown, five targets
        // listed. Row numbers given to Press count items, so Quit is 4 and not 5.
        std::vector<std::string> targets;
        for (const auto& item : page->m_items)
            targets.push_back(item.second.m_menuId.c_str());
        EXPECT_EQ(targets,
                  (std::vector<std::string>{"resume_game", "restart_level", "load_game", "return_to_main", "exit"}));
        Close(*page);
    }
}

TEST_F(GameMenuDeathPage, EscapeAndPadBackDoNothingButAreHandled)
{
    ASSERT_TRUE(Run("::stack <- [\"death\"];"));
    Ptr<CGameMenuDeath> page(new CGameMenuDeath);
    // Drops whatever building the page logged, so an empty log below means the key itself made no
    // call.
    TakeLog();
    for (const int key : {CGameMenu::KeyEscape, CGameMenu::KeyPadBack})
    {
        SCOPED_TRACE(key);
        // True means the key was taken, so it goes no further although the page does nothing with
        // it. The new game page's Escape, by contrast, pops the stack.
        EXPECT_TRUE(page->OnKeyEvent(key, true));
        EXPECT_EQ(TakeLog(), "");
        EXPECT_FALSE(page->m_readOnly);
        EXPECT_FALSE(page->IsDestroyLater());
    }
}

TEST_F(GameMenuDeathPage, RestartReturnAndExitStayOpenWhileAskedLoadReplacesThePage)
{
    GSaveSystem.m_saveCount = 1;
    ASSERT_TRUE(Run("::stack <- [\"death\"];"));
    Ptr<CGameMenuDeath> page(new CGameMenuDeath);
    // The page is made the manager's current window under its own id, the state in which a player
    // would press its rows.
    GGameMenuManager.SetCurrentMenu(String("death"), Ptr<CUIWindow>(page));
    struct Case
    {
        int row;
        const char* push;
    };
    // Rows 1, 3 and 4 lead to questions rather than windows, so the page must still be there if
    // the player cancels. It is neither locked nor marked for destruction after the push.
    for (const Case& c : {Case{1, "Push restart_level 0"}, Case{3, "Push return_to_main 0"}, Case{4, "Push exit 0"}})
    {
        SCOPED_TRACE(c.push);
        TakeLog();
        Press(*page, c.row);
        EXPECT_EQ(TakeLog(), c.push);
        EXPECT_FALSE(page->m_readOnly);
        EXPECT_FALSE(page->IsDestroyLater());
        // Each press starts again from a stack holding only the death page.
        ASSERT_TRUE(Run("::stack <- [\"death\"];"));
    }
    // The restart question opens over the page, which stays as it was.
    GGameMenuManager.Start(String("restart_level"), 0);
    // Start names the request and ShowAnimReady carries it out; the question is open after this
    // call.
    GGameMenuManager.ShowAnimReady();
    ASSERT_EQ(Open<CUIDialogQuestion>().size(), 1u);
    EXPECT_EQ(Open<CUIDialogQuestion>()[0]->m_message, Text("UI_question_restart_level"));
    EXPECT_EQ(Open<CGameMenuDeath>().size(), 1u);
    // The question is still open, and a row's push is refused while a dialog counts as active, so
    // the count is cleared before the load row is pressed.
    CUIDialogs::m_dialogsActive = 0;

    TakeLog();
    Press(*page, 2);
    EXPECT_EQ(TakeLog(), "Push load_game 0");
    // An accepted push to a real window locks the page at once, so a second press can't push again
    // before it is destroyed.
    EXPECT_TRUE(page->m_readOnly);
    EXPECT_TRUE(page->IsDestroyLater());
    // A page that closes leaves its own id, by which the page beneath can find the row to focus.
    EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, String("death"));
}

TEST_F(GameMenuDeathPage, BackFromTheSavedGamesTheLoadRowHasTheFocus)
{
    GSaveSystem.m_saveCount = 1;
    // Set before the page exists: it is matched against the rows' targets, and "load_game" is the
    // target of row 2.
    GGameMenuManager.m_focusReturnMenu = String("load_game");
    Ptr<CGameMenuDeath> page(new CGameMenuDeath);
    Tick();
    Tick();
    EXPECT_TRUE(Button(*page, 2)->m_hasFocus);
    EXPECT_FALSE(Button(*page, 0)->m_hasFocus);
    // Used up by the focusing, so the next page to open isn't steered by it.
    EXPECT_TRUE(GGameMenuManager.m_focusReturnMenu.IsEmpty());
}

TEST_F(GameMenuNewGamePage, RowsAndTheHeroButtonFollowTheFinalSavesAndTheForcingSwitch)
{
    struct Case
    {
        const char* name;
        int finalSaves;
        int forced;
        bool continueDisabled;
        bool heroReadOnly;
    };
    // The two conditions are separate. The switch alone unlocks the hero button but leaves
    // Continue disabled, as there is still no final save to load; one final save unlocks both.
    const Case cases[] = {
        {"no final save", 0, 0, true, true},
        {"forced", 0, 1, true, false},
        {"a final save", 1, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GSaveSystem.m_saveCountPlus = c.finalSaves;
        VDebugForceEnableHeroic.ForceSet(c.forced);
        Ptr<CGameMenuNewGame> page(new CGameMenuNewGame);
        EXPECT_EQ(page->m_caption, Text("UI_menu_new_game"));
        const std::string continueRow = c.continueDisabled ? "-  Continue  " : "  Continue  ";
        const std::string hero = c.heroReadOnly ? "-Hero mode" : "Hero mode";
        // The hero caption has no padding spaces, unlike the menu rows, because this button is a
        // control of the page's own placed among them.
        EXPECT_EQ(Shown(*page), (std::vector<std::string>{"  New campaign  ", continueRow, hero, "  Survival  ",
                                                          "spacer", "  Back  "}));
        // The hero button takes item 2 with an empty target, so it pushes nothing by itself; the
        // page answers it in OnControlValueChanged.
        EXPECT_EQ(page->m_items.Find(2)->second.m_control.Get(), page->m_heroButton.Get());
        EXPECT_EQ(page->m_heroButton->m_minWidth, 0);
        EXPECT_EQ(page->m_heroButton->m_style, String("button_menu"));
        std::vector<std::string> targets;
        for (const auto& item : page->m_items)
            targets.push_back(item.second.m_menuId.c_str());
        EXPECT_EQ(targets, (std::vector<std::string>{"new_campaign", "load_game_plus", "", "new_survival", "__back"}));
        Close(*page);
    }
}

TEST_F(GameMenuNewGamePage, TheHeroQuestionsOkStartsTheHeroGameOnceAndClosesThePage)
{
    VDebugForceEnableHeroic.ForceSet(1);
    Ptr<CGameMenuNewGame> page(new CGameMenuNewGame);
    // Hands the page the button's change directly, which opens the question. Until it is answered
    // the page stays unlocked and nothing is logged.
    page->OnControlValueChanged(Ptr<CUIControl>(page->m_heroButton));
    const std::vector<CUIDialogQuestion*> open = Open<CUIDialogQuestion>();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->m_message, Text("UI_question_hero_mode"));
    EXPECT_EQ(open[0]->m_dialogId, CGameMenuNewGame::HeroQuestionId);
    EXPECT_FALSE(page->m_readOnly);
    EXPECT_EQ(TakeLog(), "");

    open[0]->ClickButton(0);
    // The order matters: the difficulty and the arrow setting are in place before new_game is
    // pushed, so the game that starts already finds them.
    EXPECT_EQ(TakeLog(), "SetDifficulty 4;g_difficulty 4;g_enable_arrow 0;Push new_game 2");
    EXPECT_EQ(VGameDifficulty.GetInt(), 4);
    EXPECT_EQ(VEnableArrow.GetInt(), 0);
    EXPECT_TRUE(page->m_readOnly);
    EXPECT_TRUE(page->IsDestroyLater());
    EXPECT_TRUE(GGameMenuManager.m_focusReturnMenu.IsEmpty()) << "the last closed menu is left alone";
}

TEST_F(GameMenuNewGamePage, CancelOrEscapeInTheQuestionLeaveThePageUsable)
{
    VDebugForceEnableHeroic.ForceSet(1);
    Ptr<CGameMenuNewGame> page(new CGameMenuNewGame);
    // Both ways out are tried on the same page, so the second pass also proves that the question
    // can be asked again after a cancel.
    for (const bool escape : {false, true})
    {
        SCOPED_TRACE(escape);
        page->OnControlValueChanged(Ptr<CUIControl>(page->m_heroButton));
        const std::vector<CUIDialogQuestion*> open = Open<CUIDialogQuestion>();
        ASSERT_EQ(open.size(), 1u);
        if (escape)
            open[0]->OnKeyEvent(CGameMenu::KeyEscape, true);
        else
            open[0]->ClickButton(1);
        // Removes the answered question now; otherwise the next pass would find two.
        CUIItem::PerformDestroy();
        EXPECT_EQ(TakeLog(), "");
        EXPECT_FALSE(page->m_readOnly);
        EXPECT_FALSE(page->IsDestroyLater());
        // The difficulty is still the 9 from before; a hero start would have made it 4.
        EXPECT_EQ(VGameDifficulty.GetInt(), 9);
    }
    // Another dialog's answer starts nothing either.
    page->OnDialogAnswer(3, 0);
    EXPECT_EQ(TakeLog(), "");
}

// In a forked child, whose commands lose "start_level": the page is
// still open and usable after the failed start.
TEST_F(GameMenuNewGamePage, AFailedHeroStartLeavesThePageOpenAndUsable)
{
    // The "fast" style forks and runs the statement right there, with this test's fixture already
    // set up, while "threadsafe" would run the test program anew. The former style is put back at
    // the end for the other tests.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    VDebugForceEnableHeroic.ForceSet(1);
    const auto failedStart = []
    {
        // Changes the process-wide command table. It needs no undoing, since the change ends with
        // the child.
        GCommands.UnRegisterFunction(GCommandStartLevel);
        Ptr<CGameMenuNewGame> page(new CGameMenuNewGame);
        page->OnDialogAnswer(CGameMenuNewGame::HeroQuestionId, 0);
        // Taken before the question is asked again, so it describes the page just after the failed
        // start.
        const bool open = !page->m_readOnly && !page->IsDestroyLater();
        page->OnControlValueChanged(Ptr<CUIControl>(page->m_heroButton));
        const bool askedAgain = Open<CUIDialogQuestion>().size() == 1;
        // A failed check in the child wouldn't reach the parent, so the result travels as the exit
        // code, 0 only if the page is open, asked again and logged nothing. _Exit leaves without
        // running static destructors or exit handlers.
        std::_Exit(open && askedAgain && TakeLog().empty() ? 0 : 1);
    };
    EXPECT_EXIT(failedStart(), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(GameMenuNewGamePage, ARefusedPushLeavesThePageUsableAnAcceptedOneClosesIt)
{
    ASSERT_TRUE(Run("::stack <- [\"main\", \"new_game\"];"));
    Ptr<CGameMenuNewGame> page(new CGameMenuNewGame);
    GGameMenuManager.SetCurrentMenu(String("new_game"), Ptr<CUIWindow>(page));
    // An active dialog makes the manager refuse the push. The page may only close once a push was
    // accepted, or the player would be left without a menu.
    CUIDialogs::m_dialogsActive = 1;
    Press(*page, 0);
    CUIDialogs::m_dialogsActive = 0;
    EXPECT_EQ(TakeLog(), "");
    EXPECT_FALSE(page->m_readOnly);
    EXPECT_FALSE(page->IsDestroyLater());

    // The same row with no dialog active: now the push goes through and the page closes.
    Press(*page, 0);
    EXPECT_EQ(TakeLog(), "Push new_campaign 0");
    EXPECT_TRUE(page->m_readOnly);
    EXPECT_TRUE(page->IsDestroyLater());
}

TEST_F(GameMenuNewGamePage, EscapeAndBackPopTheStack)
{
    for (const bool escape : {true, false})
    {
        SCOPED_TRACE(escape);
        ASSERT_TRUE(Run("::stack <- [\"main\", \"new_game\"];"));
        Ptr<CGameMenuNewGame> page(new CGameMenuNewGame);
        TakeLog();
        if (escape)
            EXPECT_TRUE(page->OnKeyEvent(CGameMenu::KeyEscape, true));
        else
            Press(*page, 4);
        EXPECT_EQ(TakeLog(), "Pop");
        Close(*page);
    }
}

// Each entry is the row's value, "=" and its caption, where the value is the console line the row
// runs. l01 and l02 come from the fixture's ::q_levels, and the test map follows the levels.
const std::vector<std::string> PlainRows = {"r_safe_region 1=SAFE REGION ON", "r_safe_region 0=SAFE REGION OFF",
                                            "map l01=MAP L01", "map l02=MAP L02", "map test=MAP TEST"};

TEST_F(GameMenuCheatsPage, WithoutAnAreaOnlyTheSafeRegionTheLevelsAndTheTestMap)
{
    Ptr<CGameMenuCheats> page(new CGameMenuCheats);
    EXPECT_EQ(page->m_caption, UniString(L"CHEATS"));
    EXPECT_EQ(ValueCaptions(page->m_list->m_entries), PlainRows);
    // Nothing is chosen on opening, so a run key pressed at once has no line to run.
    EXPECT_TRUE(page->m_list->GetAsString().IsEmpty()) << "no row chosen";
    const std::vector<CUIItem*> column = Column(*page);
    ASSERT_EQ(column.size(), 2u) << "no spacer";
    EXPECT_EQ(column[0], page->m_list.Get());
    EXPECT_EQ(Shown(*page)[1], "  Back  ");
    // The list is item 0 and grows, taking up the room that a spacer fills on the other pages.
    EXPECT_TRUE(page->m_items.Find(0)->second.m_grow);
}

TEST_F(GameMenuCheatsPage, WithAnAreaThirteenCheatsComeFirst)
{
    ASSERT_TRUE(Run("::area <- ::loadedArea;"));
    const std::vector<std::string> rows = ValueCaptions(CGameMenuCheats::Rows());
    // 13 cheats and 5 plain rows make 18. The cheats hold indexes 0 to 12, so the plain rows start
    // at 13, unchanged by the area.
    ASSERT_EQ(rows.size(), 13u + PlainRows.size());
    EXPECT_EQ(rows.front(), "sqrun imbad=IMMORTALITY");
    EXPECT_EQ(rows[7], "sqrun add_slash=KATANA UPGRADE 3");
    EXPECT_EQ(rows[12], "sqrun killall=KILL ALL");
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 13, rows.end()), PlainRows);
}

TEST_F(GameMenuCheatsPage, TheRunKeysOnAChosenRowRunItsLineAndThePageStays)
{
    ASSERT_TRUE(Run("::area <- ::loadedArea;"));
    Ptr<CGameMenuCheats> page(new CGameMenuCheats);
    struct Case
    {
        const char* row;
        int key;
        bool pressed;
        const char* log;
        int safeRegion;
    };
    // Keys 13, 32, 165 and 182 run the chosen row; 164 and 1027 don't, nor does the release of 13,
    // nor 13 with no row chosen. The last column carries over from case to case: the second sets
    // the region to 1, the third sets it back to 0, and the rest must leave it there.
    const Case cases[] = {
        {"map l01", 13, true, "LoadMap l01", 0}, {"r_safe_region 1", 32, true, "", 1},
        {"r_safe_region 0", 165, true, "", 0},   {"sqrun imbad", 182, true, "sqrun", 0},
        {"map l02", 13, false, "", 0},           {"map l02", 164, true, "", 0},
        {"map l02", 27 + 1000, true, "", 0},     {"", 13, true, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.row) + " key " + std::to_string(c.key));
        // Chooses the row by its value; the empty string chooses none.
        page->m_list->SetValue(UniString::FromString(String(c.row)));
        page->m_list->OnKeyEvent(c.key, c.pressed);
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_EQ(VSafeRegion.GetInt(), c.safeRegion);
        EXPECT_FALSE(page->m_readOnly);
        EXPECT_FALSE(page->IsDestroyLater());
    }
    // Keys from another control run nothing.
    page->m_list->SetValue(UniString(L"map l01"));
    // Here 13 would run "map l01" if it came from the list, but the sender is the Back button, so
    // the page must compare the control first.
    page->OnControlKeyEvent(Ptr<CUIControl>(Button(*page, 1)), 13, true);
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(GameMenuCheatsPage, ALevelNameThatIsNotOneWordIsLeftOutWithALogLine)
{
    // Four of the six entries are refused: one with a semicolon, one with a space, one with a
    // quote and the number 5, which is no string. Each value ends up in a console line, where "map
    // x;quit" would be two commands. l01 and l02 remain, giving PlainRows again.
    ASSERT_TRUE(Run(R"(::q_levels <- ["l01", "x;quit", "a b", "q\"t", 5, "l02"];)"));
    CWarningLog log;
    EXPECT_EQ(ValueCaptions(CGameMenuCheats::Rows()), PlainRows);
    EXPECT_EQ(log.Count("left out of the map rows"), 4);
    EXPECT_TRUE(log.Has("'x;quit'"));

    // Without the level table the rows are still built: the two region rows and the test map are
    // left.
    ASSERT_TRUE(Run("delete ::q_levels;"));
    EXPECT_EQ(ValueCaptions(CGameMenuCheats::Rows()),
              (std::vector<std::string>{PlainRows[0], PlainRows[1], PlainRows.back()}));
}
} // namespace
