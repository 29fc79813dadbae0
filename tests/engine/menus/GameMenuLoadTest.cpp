// The load game window: both modes' filter lines, the refresh cycle and its
// timing, the save rows' layout, the selection the saves settle, the load
// and delete actions, the final saves' new game plus, the teardown, and the
// mended cases (a difficulty outside the tables, the final mode's level, a
// refused new game plus).
#include "engine/menus/GameMenuLoad.h"
#include "engine/menus/GameMenuNewGamePlus.h"
#include "engine/render/Render.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlLabel.h"
#include "tests/engine/menus/GameMenuNewGameFixture.h"
#include "tests/engine/save/SaveArchiveTestSupport.h"
#include "tests/engine/ui/UIWindowTestSupport.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Stands in for the world's user object. Its UpdateProfile writes to the same log that TakeLog
// reads, so a test can see both that the profile update ran and where it came among the other
// calls.
const char* const LoadScript = R"(
    ::world.qm_User <- { function UpdateProfile() { ::log.push("UpdateProfile"); } };
)";

// Builds a save entry in memory with no file behind it, so loading or deleting one fails unless
// the test puts an archive of that name on disk. The default timestamp of 86400 is one day after
// the epoch, 2 January 1970 in UTC. Saves made with the default all have the same time, so where a
// test speaks of the newest save, it is the first in the list.
CSaveSystem::CSave Save(const char* name, const char* level, int difficulty, bool final = false,
                        int32_t timestamp = 86400)
{
    CSaveSystem::CSave save;
    save.m_name = String(name);
    save.m_level = String(level);
    save.m_difficulty = difficulty;
    save.m_final = final;
    save.m_timestamp = timestamp;
    return save;
}

// Fixture of all the load window tests. It adds to the new game fixture the texts, the render
// height and the menu stack that the expected captions, sizes and log lines rest on.
class GameMenuLoadWindow : public GameMenuNewGameTest
{
protected:
    void SetUp() override
    {
        GameMenuNewGameTest::SetUp();
        ASSERT_TRUE(Run(LoadScript));
        // The render height is global and row sizes follow from it, so the old value is kept for
        // TearDown. At 1080 the row picture is 216 high, a fifth of the height, and 432 wide.
        m_height = GRender.m_renderHeight;
        GRender.m_renderHeight = 1080;
        // Five difficulty texts and three level names: the filter tests expect exactly these as
        // combo entries, "0" to "4" and a, b, c. Adding a level name here changes the entry count
        // they check.
        SetTexts({{"UI_menu_load_game", L"Load game"},
                  {"UI_menu_continue_game", L"Continue"},
                  {"UI_menu_back", L"Back"},
                  {"UI_prefix_difficulty", L"Difficulty"},
                  {"UI_prefix_level", L"Level"},
                  {"UI_label_load", L"Load"},
                  {"UI_label_continue_game", L"Continue game"},
                  {"UI_label_delete", L"Delete"},
                  {"UI_difficulty_0", L"Easy"},
                  {"UI_difficulty_1", L"Normal"},
                  {"UI_difficulty_2", L"Hard"},
                  {"UI_difficulty_3", L"Brutal"},
                  {"UI_difficulty_4", L"Nightmare"},
                  {"levelname_a", L"Level A"},
                  {"levelname_b", L"Level B"},
                  {"levelname_c", L"Level C"}});
        // The script array stands for the open menus, the topmost last. The entry below
        // "load_game" matters: it decides whether a load asks first.
        ASSERT_TRUE(Run("::stack <- [\"main\", \"load_game\"];"));
        // Throws away what the set-up logged, since the tests compare the whole log text and not
        // just a part of it.
        TakeLog();
    }
    void TearDown() override
    {
        GRender.m_renderHeight = m_height;
        // The save id is static and would otherwise carry over from a test that pushed new game
        // plus into the next one.
        CGameMenuNewGamePlus::m_saveId = String();
        GameMenuNewGameTest::TearDown();
    }

    // The window with these saves read, as "refresh_do" leaves it, then
    // shown as "refresh_do2" does.
    static void ShowSaves(CGameMenuLoad& window, const std::vector<CSaveSystem::CSave>& saves)
    {
        // Starts from an empty list, so a test can call this again on the same window with a
        // changed selection and see the rows rebuilt from just these saves.
        window.m_saves.Clear();
        for (const CSaveSystem::CSave& save : saves)
            window.m_saves.PushBack(save);
        // The order matters: ApplySaves drops unlisted saves and settles the selected difficulty
        // and level, and RefreshShow then builds the rows for that selection.
        window.ApplySaves();
        window.RefreshShow();
        // The constructor's refresh and the cycle's next step are the test's own.
        GEventManager.ClearListenerEvents(&window);
    }

    // Finds an item's cell by a linear search. The pointer leads into the grid's own map, so it
    // must not be kept across a change of the grid's children. It is null when the item is no
    // direct child, which the zigzag test uses as a membership check.
    static const CUIContainerGrid::CChildExtraInfo* Cell(CUIContainerGrid& grid, CUIItem* item)
    {
        for (const auto& cell : grid.m_childExtraInfo)
        {
            if (cell.first.Get() == item)
                return &cell.second;
        }
        return nullptr;
    }
    // The grid's items, in no order.
    static std::vector<CUIItem*> Items(CUIContainerGrid& grid)
    {
        // The map is keyed by pointer, so positions in this list mean nothing; callers tell items
        // apart by type, style or cell.
        std::vector<CUIItem*> items;
        for (const auto& cell : grid.m_childExtraInfo)
            items.push_back(cell.first.Get());
        return items;
    }

    // The render height as it was before SetUp, put back by TearDown.
    uint32_t m_height = 0;
};

TEST_F(GameMenuLoadWindow, BothModesCaptionTheirFilterLineAndRefreshOnceHalfASecondLater)
{
    for (const bool final : {false, true})
    {
        SCOPED_TRACE(final);
        Ptr<CGameMenuLoad> window(new CGameMenuLoad(final));
        EXPECT_EQ(window->m_caption, Text(final ? "UI_menu_continue_game" : "UI_menu_load_game"));
        auto* filter = dynamic_cast<CUIContainerOrder*>(window->m_items.Find(0)->second.m_control.Get());
        ASSERT_NE(filter, nullptr);
        // The final mode has no level combo, so its line has one child less.
        EXPECT_EQ(filter->m_childExtraInfo.Count(), final ? 2u : 3u);
        EXPECT_EQ(Cell(*filter, window->m_difficultyCombo.Get())->m_column, 0);
        std::vector<std::string> difficulties;
        for (const auto& entry : window->m_difficultyCombo->m_entries)
            difficulties.push_back(entry.first.ToString().c_str());
        EXPECT_EQ(difficulties, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
        EXPECT_EQ(window->m_difficultyCombo->m_visibleRows, 8);
        // The combos stay locked until saves are shown; after ShowSaves another test expects them
        // unlocked.
        EXPECT_TRUE(window->m_difficultyCombo->m_readOnly);
        if (final)
        {
            EXPECT_FALSE(window->m_levelCombo);
            EXPECT_EQ(window->m_levelNames.Count(), 0u);
        }
        else
        {
            ASSERT_TRUE(window->m_levelCombo);
            EXPECT_EQ(Cell(*filter, window->m_levelCombo.Get())->m_column, 2) << "at the right edge";
            EXPECT_TRUE(window->m_levelCombo->m_readOnly);
            ASSERT_EQ(window->m_levelCombo->m_entries.Count(), 3u);
            EXPECT_EQ(window->m_levelCombo->m_entries[1].first, UniString(L"b"));
            EXPECT_EQ(window->m_levelCombo->m_entries[1].second, UniString(L"Level B"));
        }
        // -1 stands for no difficulty chosen yet; the first saves applied settle it.
        EXPECT_EQ(window->m_selectedDifficulty, -1);
        EXPECT_EQ(window->m_grid->m_childExtraInfo.Count(), 1u) << "the spacer";
        EXPECT_EQ(window->m_items.Find(2)->second.m_style, String("button_heavy"));

        // The refresh: the wait box 0.5 s later, the saves 0.3 s after it.
        Tick(0.45f);
        // 0.45 s is still short of the 0.5 s delay. The next tick brings the total to 0.55 s and
        // starts the refresh.
        EXPECT_FALSE(window->m_refreshing);
        Tick(0.1f);
        EXPECT_TRUE(window->m_refreshing);
        ASSERT_TRUE(window->m_waitDialog);
        EXPECT_TRUE(window->m_readOnly);
        // A second refresh meanwhile opens no second box.
        const CUIDialogQuestion* box = window->m_waitDialog.Get();
        window->ProcessEvent(String("refresh"), nullptr, 0, 0.0f);
        EXPECT_EQ(window->m_waitDialog.Get(), box);
        EXPECT_EQ(Open<CUIDialogQuestion>().size(), 1u);
        window->Refresh(0.0f);
        // Counted from the tick that opened the box, 0.25 s is short of the 0.3 s wait, so the log
        // must still be empty. The 0.1 s tick below makes it 0.35 s and the empty save list is
        // handled.
        Tick(0.25f);
        EXPECT_EQ(TakeLog(), "");
        // No save of the kind: the window goes back, the menu below focusing its first row.
        Tick(0.1f);
        EXPECT_EQ(TakeLog(), "Pop");
        EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, String("#1"));
        EXPECT_TRUE(window->IsDestroyLater());
        CloseAllWindows();
        // The window has gone back from its menu, so the stack is rebuilt before the other mode
        // takes its turn.
        ASSERT_TRUE(Run("::stack <- [\"main\", \"load_game\"];"));
    }
}

TEST_F(GameMenuLoadWindow, ThreeSavesZigZagDownTwoColumnsWithSeparatorsAndOuterDates)
{
    const char* zone = std::getenv("TZ");
    // Copied into a string because the pointer from getenv may no longer be valid after setenv.
    // Later on, zone is used just to tell an unset variable from an empty one.
    const std::string oldZone = zone ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // The expected date texts are in the form of the C locale, month first with a two-digit year.
    std::setlocale(LC_TIME, "C");
    Ptr<CGameMenuLoad> window(new CGameMenuLoad(false));
    // The first save selects difficulty 1 and level a, so "other" on level b is filtered out and
    // three rows remain of four saves.
    ShowSaves(*window, {Save("s3", "a", 1), Save("other", "b", 1), Save("s2", "a", 1), Save("s1", "a", 1)});
    ASSERT_EQ(window->m_loadButtons.Count(), 3u);
    EXPECT_FLOAT_EQ(window->m_rowImageHeight, 216.0f);
    // Grid row and column for each save: save i starts in grid row i and column i % 2. As each
    // block spans two grid rows, neighbours in the two columns overlap by half, which makes the
    // zigzag.
    const int expected[3][2] = {{0, 0}, {1, 1}, {2, 0}};
    int separatorsInGrid = 0;
    for (CUIItem* item : Items(*window->m_grid))
    {
        // Labels lying directly in the grid are separators here. The pictures are labels too, but
        // they sit one level deeper, inside the row columns.
        auto* label = dynamic_cast<CUIControlLabel*>(item);
        if (!label)
            continue;
        ++separatorsInGrid;
        EXPECT_EQ(label->m_style, GUISkinStyleWindowSeparator);
        const auto* cell = Cell(*window->m_grid, item);
        EXPECT_EQ(cell->m_row, 0);
        EXPECT_EQ(cell->m_column, 1);
        EXPECT_EQ(cell->m_align, CUIContainerGrid::NormaliseAlign(0x1000));
    }
    EXPECT_EQ(separatorsInGrid, 1);
    // 86400 s in UTC, with a space on the side the text is aligned to: in front for rows 0 and 2,
    // behind for row 1.
    const char* const dates[3] = {" 01/02/70 00:00:00", "01/02/70 00:00:00 ", " 01/02/70 00:00:00"};
    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE(row);
        // The row column holding this row's load button.
        CUIItem* load = window->m_loadButtons[size_t(row)].Get();
        CUIContainerOrder* column = nullptr;
        // The button is two containers down: the grid holds a column for each save, the column
        // holds a line, and the line holds the buttons. The column whose line has a cell for this
        // button is the one wanted.
        for (CUIItem* item : Items(*window->m_grid))
        {
            auto* order = dynamic_cast<CUIContainerOrder*>(item);
            if (!order)
                continue;
            for (CUIItem* inner : Items(*order))
            {
                auto* line = dynamic_cast<CUIContainerOrder*>(inner);
                if (line && Cell(*line, load))
                    column = order;
            }
        }
        ASSERT_NE(column, nullptr);
        const auto* cell = Cell(*window->m_grid, column);
        EXPECT_EQ(cell->m_row, expected[row][0]);
        EXPECT_EQ(cell->m_column, expected[row][1]);
        EXPECT_EQ(cell->m_rowSpan, 2);
        EXPECT_EQ(cell->m_align, CUIContainerGrid::NormaliseAlign(0x400));
        CUIControlLabel* picture = nullptr;
        CUIContainerOrder* line = nullptr;
        int separators = 0;
        for (CUIItem* inner : Items(*column))
        {
            // Sorts the column's children by type: a label with the separator style is counted,
            // another label is the picture, and what is no label must be the button line. The void
            // casts give both branches the same type, as the conditional operator needs.
            if (auto* label = dynamic_cast<CUIControlLabel*>(inner))
                (label->m_style == GUISkinStyleWindowSeparator ? (void)++separators : (void)(picture = label));
            else
                line = dynamic_cast<CUIContainerOrder*>(inner);
        }
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(line, nullptr);
        // The last row has no separator; the first two have one each.
        EXPECT_EQ(separators, row < 2 ? 1 : 0);
        EXPECT_EQ(std::string(picture->GetAsString().ToString().c_str()), dates[row]);
        EXPECT_EQ(picture->m_align, row % 2 ? 0x1004 : 0x1001);
        // The picture's image goes by the name of the save itself, which is why the shots' virtual
        // files in the closing test have save names.
        EXPECT_EQ(picture->m_imageNames[0],
                  window->m_loadButtonSaves.Find(window->m_loadButtons[size_t(row)])->second.m_name);
        EXPECT_EQ(picture->m_imageBox, Vec2(432.0f, 216.0f));
        EXPECT_TRUE(picture->m_outline);
        // The delete button on the inner side.
        EXPECT_EQ(Cell(*line, load)->m_column, row % 2 ? 1 : 0);
    }
    EXPECT_EQ(window->m_loadButtonSaves.Find(window->m_loadButtons[0])->second.m_name, String("s3"));
    EXPECT_EQ(window->m_deleteButtonSaves.Count(), 3u);
    // Puts the zone back in two steps, as setenv cannot restore an unset variable: that case needs
    // unsetenv. The tzset after it makes the C library take up the restored value.
    setenv("TZ", oldZone.c_str(), 1);
    if (!zone)
        unsetenv("TZ");
    tzset();
}

TEST_F(GameMenuLoadWindow, OneSaveGetsAFillerAndNoSeparatorAFinalSaveReadsContinue)
{
    for (const bool final : {false, true})
    {
        SCOPED_TRACE(final);
        Ptr<CGameMenuLoad> window(new CGameMenuLoad(final));
        // The save's final flag follows the window's mode, so the same single save is shown in
        // both.
        ShowSaves(*window, {Save("only", "a", 2, final)});
        ASSERT_EQ(window->m_loadButtons.Count(), 1u);
        EXPECT_EQ(dynamic_cast<CUIControlButton*>(window->m_loadButtons[0].Get())->GetAsString(),
                  Text(final ? "UI_label_continue_game" : "UI_label_load"));
        int fillers = 0;
        for (CUIItem* item : Items(*window->m_grid))
        {
            auto* label = dynamic_cast<CUIControlLabel*>(item);
            if (!label)
                continue;
            ++fillers;
            EXPECT_TRUE(label->m_style.IsEmpty()) << "no separator";
            // The filler takes the cell where a second save would begin, row 1 and column 1, and
            // is as wide as a row picture, 432 at this render height. One save thus still has a
            // second column beside it.
            EXPECT_FLOAT_EQ(label->m_fixedWidth, 432.0f);
            EXPECT_EQ(Cell(*window->m_grid, item)->m_row, 1);
            EXPECT_EQ(Cell(*window->m_grid, item)->m_column, 1);
        }
        EXPECT_EQ(fillers, 1);
        CloseAllWindows();
    }
}

TEST_F(GameMenuLoadWindow, TheNewestSaveChoosesTheSelectionEmptyChoicesAreDisabled)
{
    Ptr<CGameMenuLoad> window(new CGameMenuLoad(false));
    // The first save settles both choices, difficulty 1 and level b. The other two make difficulty
    // 3 and, within difficulty 1, level a selectable.
    ShowSaves(*window, {Save("n1", "b", 1), Save("n2", "a", 3), Save("n3", "a", 1)});
    EXPECT_EQ(window->m_selectedDifficulty, 1);
    EXPECT_EQ(window->m_selectedLevel, String("b"));
    // The combo's value is the number as text, not the shown name "Normal".
    EXPECT_EQ(window->m_difficultyCombo->GetAsString(), UniString(L"1"));
    EXPECT_EQ(window->m_levelCombo->GetAsString(), UniString(L"b"));
    for (int difficulty = 0; difficulty <= 4; ++difficulty)
    {
        SCOPED_TRACE(difficulty);
        // Only difficulties 1 and 3 occur among the saves, so 0, 2 and 4 must be disabled.
        EXPECT_EQ(
            window->m_difficultyCombo->m_disabledValues.Contains(UniString(CUniStringBuffer::FromInt(difficulty))),
            difficulty != 1 && difficulty != 3);
    }
    EXPECT_FALSE(window->m_levelCombo->m_disabledValues.Contains(UniString(L"a")));
    EXPECT_FALSE(window->m_levelCombo->m_disabledValues.Contains(UniString(L"b")));
    EXPECT_TRUE(window->m_levelCombo->m_disabledValues.Contains(UniString(L"c")));
    EXPECT_FALSE(window->m_readOnly);
    EXPECT_FALSE(window->m_difficultyCombo->m_readOnly);
    // Three saves, but just n1 has both difficulty 1 and level b.
    ASSERT_EQ(window->m_loadButtons.Count(), 1u);

    // Difficulty 3 has only level a: the level follows.
    window->m_selectedDifficulty = 3;
    // The selection is kept from one call to the next, so this acts like a player's choice of
    // difficulty 3. Level b has no save there, so it gives way to a and becomes disabled.
    ShowSaves(*window, {Save("n1", "b", 1), Save("n2", "a", 3), Save("n3", "a", 1)});
    EXPECT_EQ(window->m_selectedLevel, String("a"));
    EXPECT_TRUE(window->m_levelCombo->m_disabledValues.Contains(UniString(L"b")));
}

TEST_F(GameMenuLoadWindow, MendedSavesOutsideTheTablesAndTheFinalModesLevel)
{
    {
        SCOPED_TRACE("difficulty 7");
        Ptr<CGameMenuLoad> window(new CGameMenuLoad(false));
        CWarningLog log;
        // The tables list difficulties 0 to 4. The save with 7 is logged once and dropped from the
        // list, so the selection comes from the next save, difficulty 2 on level b.
        ShowSaves(*window, {Save("odd", "a", 7), Save("fine", "b", 2)});
        EXPECT_EQ(log.Count("Load game menu: save odd has difficulty 7, not listed\n"), 1);
        EXPECT_EQ(window->m_saves.Count(), 1u);
        EXPECT_EQ(window->m_selectedDifficulty, 2);
        EXPECT_EQ(window->m_loadButtons.Count(), 1u);
        CloseAllWindows();
    }
    {
        SCOPED_TRACE("the final mode's level follows the difficulty");
        Ptr<CGameMenuLoad> window(new CGameMenuLoad(true));
        const std::vector<CSaveSystem::CSave> saves = {Save("f1", "b", 1, true), Save("f2", "a", 2, true)};
        // The final mode has no level combo to change the level by hand. If the level stayed at b
        // after the change to difficulty 2, no save would match and f2 could not be reached.
        ShowSaves(*window, saves);
        EXPECT_EQ(window->m_selectedLevel, String("b"));
        window->m_selectedDifficulty = 2;
        ShowSaves(*window, saves);
        EXPECT_EQ(window->m_selectedLevel, String("a"));
        ASSERT_EQ(window->m_loadButtons.Count(), 1u) << "the save of difficulty 2 can be reached";
        EXPECT_EQ(window->m_loadButtonSaves.Find(window->m_loadButtons[0])->second.m_name, String("f2"));
    }
}

TEST_F(GameMenuLoadWindow, LoadAsksOnlyDuringAGameAndAFailedLoadKeepsTheWindow)
{
    // A menu stack and whether loading from it must ask first. Of these stacks, just the one with
    // "ingame" below the window counts as a running game; the main menu, the death menu and an
    // empty stack load at once.
    struct Case
    {
        const char* stack;
        bool asks;
    };
    const Case cases[] = {{"[\"main\", \"load_game\"]", false},
                          {"[\"death\", \"load_game\"]", false},
                          {"[]", false},
                          {"[\"ingame\", \"load_game\"]", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stack);
        ASSERT_TRUE(Run(std::string("::stack <- ") + c.stack + ";"));
        Ptr<CGameMenuLoad> window(new CGameMenuLoad(false));
        // No archive of this name exists, so the load gets as far as setting the difficulty and
        // then fails.
        ShowSaves(*window, {Save("missing_save", "a", 2)});
        ResetStartVars();
        // Comes after the window is built and the start variables are reset, so that the
        // comparison below sees just the load's own calls.
        TakeLog();
        CWarningLog log(LOG_ERROR);
        window->OnControlValueChanged(window->m_loadButtons[0]);
        EXPECT_EQ(Open<CUIDialogQuestion>().size(), c.asks ? 1u : 0u);
        if (c.asks)
        {
            EXPECT_EQ(TakeLog(), "");
            // Answers are numbered by button: 1 cancels, 0 goes ahead.
            window->OnDialogAnswer(CGameMenuLoad::LoadQuestionId, 1);
            EXPECT_EQ(TakeLog(), "") << "cancel changes nothing";
            window->OnDialogAnswer(CGameMenuLoad::LoadQuestionId, 0);
        }
        // The difficulty is set before the load is tried, so it shows in the log even though the
        // load fails. UpdateProfile comes first, and just when a running game is being left.
        EXPECT_EQ(TakeLog(), std::string(c.asks ? "UpdateProfile;" : "") + "SetDifficulty 2;g_difficulty 2");
        EXPECT_EQ(GSaveSystem.m_lastLoad, String("missing_save"));
        EXPECT_EQ(log.Count("Cannot load savegame!\n"), 1);
        // After the failure the window must stay open and unlocked, so the player can choose
        // another save.
        EXPECT_FALSE(window->IsDestroyLater());
        EXPECT_FALSE(window->m_readOnly);
        CloseAllWindows();
    }
}

// A click on any row's picture, the second and third too, loads that row's
// save as its load button does, and gives that button the focus.
TEST_F(GameMenuLoadWindow, AClickOnAnyRowsPictureLoadsThatSave)
{
    const char* const names[3] = {"s3", "s2", "s1"};
    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE(row);
        ASSERT_TRUE(Run("::stack <- [\"main\", \"load_game\"];"));
        Ptr<CGameMenuLoad> window(new CGameMenuLoad(false));
        ShowSaves(*window, {Save("s3", "a", 1), Save("s2", "a", 1), Save("s1", "a", 1)});
        ASSERT_EQ(window->m_loadButtons.Count(), 3u);
        ASSERT_EQ(window->m_pictureLoadButtons.Count(), 3u);
        Ptr<CUIControl> picture;
        // The map leads from picture to load button, so the picture of a given row is found by
        // searching its values.
        for (const auto& entry : window->m_pictureLoadButtons)
            if (entry.second == window->m_loadButtons[row])
                picture = entry.first;
        ASSERT_TRUE(picture);
        CWarningLog log(LOG_ERROR);
        // Cleared so that a name left by an earlier load cannot satisfy the check after the click.
        GSaveSystem.m_lastLoad = String();
        picture->OnMouseClicked(Vec2(1.0f, 1.0f), true);
        EXPECT_EQ(GSaveSystem.m_lastLoad, String(names[row]));
        EXPECT_TRUE(window->m_loadButtons[row]->m_hasFocus);
        CloseAllWindows();
    }
}

TEST_F(GameMenuLoadWindow, AFinalSavePushesNewGamePlusAndLeavesOnlyWhenThePushIsAccepted)
{
    for (const bool accepted : {true, false})
    {
        SCOPED_TRACE(accepted);
        // The script's answer to the menu push: false makes the manager refuse the new menu.
        ASSERT_TRUE(Run(std::string("::accept <- ") + (accepted ? "true" : "false") + ";"));
        Ptr<CGameMenuLoad> window(new CGameMenuLoad(true));
        ShowSaves(*window, {Save("final_one", "a", 1, true)});
        ResetStartVars();
        TakeLog();
        window->OnControlValueChanged(window->m_loadButtons[0]);
        EXPECT_EQ(TakeLog(), "Push new_game_plus 0") << "nothing loaded, no difficulty set";
        // The id is handed over through the static member in both cases, whether or not the push
        // is accepted.
        EXPECT_EQ(CGameMenuNewGamePlus::m_saveId, String("final_one"));
        // On a refused push the window must stay, or the player would be left without a menu.
        EXPECT_EQ(window->IsDestroyLater(), accepted);
        CloseAllWindows();
        // Sets the script back to an accepted push and a filled stack, for the next turn and for
        // what runs after it.
        ASSERT_TRUE(Run("::stack <- [\"main\", \"load_game\"]; ::accept <- true;"));
    }
}

TEST_F(GameMenuLoadWindow, AFailedDeleteLogsAndRefreshesNothing)
{
    Ptr<CGameMenuLoad> window(new CGameMenuLoad(false));
    ShowSaves(*window, {Save("not_on_disk", "a", 1)});
    CWarningLog log(LOG_ERROR);
    // With one save the map has one entry, so the first one is its delete button. The pointer is
    // copied, so it holds whatever happens to the map.
    const Ptr<CUIControl> button = window->m_deleteButtonSaves.begin()->first;
    window->OnControlValueChanged(button);
    EXPECT_EQ(window->m_deleteSaveName, String("not_on_disk"));
    ASSERT_TRUE(window->m_deleteQuestion);
    EXPECT_EQ(window->m_deleteQuestion->m_dialogId, CGameMenuLoad::DeleteQuestionId);
    window->OnDialogAnswer(CGameMenuLoad::DeleteQuestionId, 1);
    EXPECT_EQ(window->m_deleteSaveName, String("not_on_disk")) << "cancel keeps the name";
    window->OnDialogAnswer(CGameMenuLoad::DeleteQuestionId, 0);
    EXPECT_EQ(log.Count("Cannot delete savegame: not_on_disk!\n"), 1);
    // Going ahead uses up the name even when the delete fails, while the cancel above left it in
    // place.
    EXPECT_TRUE(window->m_deleteSaveName.IsEmpty());
    EXPECT_TRUE(window->m_focusAfterRefresh);
    // A full second is twice the 0.5 s delay of a refresh, and ShowSaves had cleared the window's
    // pending events, so a refresh seen here could come just from the delete.
    Tick(1.0f);
    EXPECT_FALSE(window->m_refreshing) << "no refresh";
}

TEST_F(GameMenuLoadWindow, DestroyEmptiesTheButtonsAndQueuesTheWaitBox)
{
    Ptr<CGameMenuLoad> window(new CGameMenuLoad(false));
    ShowSaves(*window, {Save("x1", "a", 1), Save("x2", "a", 1)});
    // Called directly, this opens the wait box at once, without the usual delay.
    window->RefreshStart();
    // An own reference keeps the box alive after the window lets go of it, so its state can still
    // be read at the end.
    Ptr<CUIDialogQuestion> box = window->m_waitDialog;
    ASSERT_TRUE(box);
    // Without the closing animation a single Destroy call goes through to the end; with it, the
    // first call would merely begin the closing.
    window->m_animateClose = false;
    window->Destroy();
    EXPECT_EQ(window->m_loadButtons.Count(), 0u);
    EXPECT_EQ(window->m_loadButtonSaves.Count(), 0u);
    EXPECT_EQ(window->m_deleteButtonSaves.Count(), 0u);
    EXPECT_FALSE(window->m_waitDialog);
    EXPECT_TRUE(box->IsDestroyLater());
}

// While the window plays its closing animation its rows still show the
// shots, so their files stay; they go with the window at the animation's end.
TEST_F(GameMenuLoadWindow, TheShotsStayWhileTheWindowClosesAndGoWhenItIsDestroyed)
{
    CTestAnimations animations;
    animations.AddFile("vx\\window", {"window", "window_border", "bg"});
    // Installed in a global, while the object is local to this test; the matching Uninstall must
    // run before the test returns.
    GUIWindowAnimations.Install(animations);
    Ptr<CGameMenuLoad> window(new CGameMenuLoad(false));
    ShowSaves(*window, {Save("x1", "a", 1)});
    // Sets up what reading a save's shot leaves behind: a virtual file under the save's name, here
    // the four bytes of "shot", and its name in the save system's list. Destroying the window must
    // remove both.
    GFileSystem.SetVirtualFile(String("x1"), "shot", 4);
    GSaveSystem.m_saveVirtualFiles.PushBack(String("x1"));
    window->m_vuriviruId = animations.StartFile(String("vx\\window"), 0.0f, 0.0f, false, false);
    window->m_animateClose = true;

    // With a closing animation to play, this call sets the closing state and leaves the shots
    // alone.
    window->Destroy();
    EXPECT_TRUE(window->m_closing);
    EXPECT_TRUE(GFileSystem.IsFileExisting(String("x1")));
    // Switching the animation off lets the second Destroy finish, standing in for the animation's
    // end.
    window->m_animateClose = false;
    window->Destroy();
    EXPECT_TRUE(window->m_destroyed);
    EXPECT_FALSE(GFileSystem.IsFileExisting(String("x1")));
    EXPECT_EQ(GSaveSystem.m_saveVirtualFiles.Count(), 0u);
    GUIWindowAnimations.Uninstall(animations);
    // Removes the file in case the expectations above failed, so that it does not stay for later
    // tests.
    GFileSystem.RemoveVirtualFile(String("x1"));
}
} // namespace

// A real save archive in the test profile: the load window's Load and new
// game plus's difficulty load it (the world's LoadWorld gets its data), the
// stack is cleared and the window goes; nothing is logged as failed.
TEST_F(GameMenuLoadWindow, ASaveInTheProfileLoadsFromTheWindowAndFromNewGamePlus)
{
    // Logs a value from the loaded data instead of building a world. The archive's "bin" part
    // returns a table with x = 7, so "LoadWorld 7" in the log proves the data came all the way
    // from the file.
    ASSERT_TRUE(
        Run(R"(::world.LoadWorld <- function(value, initial) { ::log.push("LoadWorld " + value.x); return true; };)"));
    std::filesystem::create_directories("profiles/tester");
    // The stream is a temporary, closed at the end of this statement, so the archive is complete
    // on disk before anything reads it.
    std::ofstream("profiles/tester/good_save.bin", std::ios::binary) << BuildArchive(
        {{"meta", "<meta difficulty=\"2\" level=\"a\" version=\"2.0\"/>"}, {"bin", "return { x = 7 }"}});
    // The save system gets an absolute path with backslashes, the separator its file names use.
    // The old directory is global state and is put back at the end.
    std::string folder = (std::filesystem::current_path() / "profiles").string();
    std::replace(folder.begin(), folder.end(), '/', '\\');
    const String profiles = GSaveSystem.m_profilesDirectory;
    GSaveSystem.m_profilesDirectory = String(folder.c_str());
    for (const bool plus : {false, true})
    {
        SCOPED_TRACE(plus ? "new game plus" : "load window");
        ASSERT_TRUE(Run("::stack <- [\"main\", \"load_game\"];"));
        ResetStartVars();
        CWarningLog log(LOG_ERROR);
        // Both pointers are declared outside the branches so that the window of either turn lives
        // until CloseAllWindows.
        Ptr<CGameMenuLoad> load;
        Ptr<CGameMenuNewGamePlus> newGamePlus;
        TakeLog();
        if (plus)
        {
            // New game plus takes its save from the static id, so this must be set before the
            // window is used.
            CGameMenuNewGamePlus::m_saveId = String("good_save");
            newGamePlus = new CGameMenuNewGamePlus;
            TakeLog();
            newGamePlus->OnControlValueChanged(Ptr<CUIControl>(newGamePlus->m_difficultyButtons[3]));
            // The chosen button, index 3, decides the difficulty and not the 2 stored in the
            // archive. The load window's turn below logs 2, the save's own.
            EXPECT_EQ(TakeLog(), "SetDifficulty 3;g_difficulty 3;g_enable_arrow 0;LoadWorld 7;Clear");
            EXPECT_TRUE(newGamePlus->IsDestroyLater());
        }
        else
        {
            load = new CGameMenuLoad(false);
            ShowSaves(*load, {Save("good_save", "a", 2)});
            TakeLog();
            load->OnControlValueChanged(load->m_loadButtons[0]);
            EXPECT_EQ(TakeLog(), "SetDifficulty 2;g_difficulty 2;LoadWorld 7;Clear");
            EXPECT_TRUE(load->IsDestroyLater());
        }
        EXPECT_EQ(log.Count("Cannot load savegame!\n"), 0);
        // The Clear in the log must really have emptied the stack, so no menu is left over the
        // loaded game.
        EXPECT_EQ(ScriptValue("::stack.len()").GetInt(), 0);
        CloseAllWindows();
    }
    GSaveSystem.DeleteTempSQBINfiles();
    GSaveSystem.m_profilesDirectory = profiles;
}
