// The windows that start a game: new campaign (its rows, the campaign it
// starts, one press only, back), new survival (the arenas, the order of a
// start's effects, one start only, the arena choice, back) and level select
// (the level table, the start, the choices, an empty table).
#include "engine/menus/GameMenuLevelSelect.h"
#include "engine/menus/GameMenuNewCampaign.h"
#include "engine/menus/GameMenuNewSurvival.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlListBox.h"
#include "tests/engine/menus/GameMenuNewGameFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using GameMenuNewCampaignWindow = GameMenuNewGameTest;
using GameMenuNewSurvivalWindow = GameMenuNewGameTest;
using GameMenuLevelSelectWindow = GameMenuNewGameTest;

// "value=caption" of each entry, in order.
std::vector<std::string> Entries(const TUIValueCaptions& entries)
{
    // The entries keep the container's order, so comparing the result with a whole expected vector
    // checks keys, captions, order and count at once. An entry with key arena_3 and caption
    // Fortress gives "arena_3=Fortress".
    std::vector<std::string> texts;
    for (const auto& entry : entries)
        texts.push_back(std::string(entry.first.ToString().c_str()) + "=" + entry.second.ToString().c_str());
    return texts;
}

// A press or a new choice, as the control reports it.
void Click(CUIControl* control) { control->ValueChanged(); }

// Return on the row's button as the player gives it, through the window:
// whether the button took it (it then reports the press when next drawn).
bool ReturnOnRow(CGameMenu& window, int row)
{
    // The row must be a key of m_items whose control is a button: neither the lookup nor the cast
    // is checked before use.
    auto* button = dynamic_cast<CUIControlButton*>(window.m_items.Find(row)->second.m_control.Get());
    // The key events go to the window and not to the button, so the button has to hold the focus
    // before they are sent.
    button->SetGlobalFocus();
    window.OnKeyEvent(13, true);
    window.OnKeyEvent(13, false);
    // The flag is read and then cleared, so the press is never reported and starts nothing. A test
    // can therefore probe a row without adding to the script log, and the next probe begins from
    // an unpressed button.
    const bool taken = button->m_pressed;
    button->m_pressed = false;
    return taken;
}

TEST_F(GameMenuNewCampaignWindow, FourDifficultiesASpacerAndBackTheFirstFocused)
{
    ASSERT_TRUE(Run("::stack <- [\"main\", \"new_game\", \"new_campaign\"];"));
    // Set before the window exists, so the request is already pending when the first ticks run. It
    // names a menu that none of the rows leads to.
    GGameMenuManager.m_focusReturnMenu = String("new_game");
    Ptr<CGameMenuNewCampaign> window(new CGameMenuNewCampaign);
    EXPECT_EQ(window->m_caption, Text("UI_menu_new_campaign"));
    const char* const keys[] = {"UI_difficulty_0", "UI_difficulty_1", "UI_difficulty_2", "UI_difficulty_3",
                                "UI_menu_back"};
    ASSERT_EQ(window->m_items.Count(), 5u);
    for (int row = 0; row < 5; ++row)
    {
        SCOPED_TRACE(row);
        const CGameMenu::CItem& item = window->m_items.Find(row)->second;
        ASSERT_NE(Button(*window, row), nullptr);
        EXPECT_EQ(Button(*window, row)->GetAsString(), RowCaption(keys[row]));
        // A difficulty row carries a command and no menu id, the back row a menu id and no
        // command. Row 2 expects "start_level 1 2", where the last number is the row itself.
        EXPECT_EQ(item.m_command, row < 4 ? String::PrintfToString("start_level 1 %d", row) : String());
        EXPECT_EQ(item.m_menuId, row < 4 ? String() : String("__back"));
    }
    // Five items give six controls in the column, because the spacer takes a place there without
    // being an item. Back is thus row 4 but column place 5.
    const std::vector<CUIItem*> column = Column(*window);
    ASSERT_EQ(column.size(), 6u);
    EXPECT_NE(dynamic_cast<CUIControlLabel*>(column[4]), nullptr) << "the spacer before back";
    EXPECT_EQ(column[5], Button(*window, 4));
    EXPECT_TRUE(Button(*window, 0)->m_hasFocus);
    // The focus return finds no row leading to "new_game": the focus stays.
    Tick();
    // After the ticks the request must be empty even though no row matched, so it cannot move the
    // focus later on.
    Tick();
    EXPECT_TRUE(Button(*window, 0)->m_hasFocus);
    EXPECT_TRUE(GGameMenuManager.m_focusReturnMenu.IsEmpty());
}

TEST_F(GameMenuNewCampaignWindow, ADifficultyStartsTheCampaignOnceAndBackPopsOnce)
{
    // For rows 0 to 3 the row number is also the difficulty expected in the log and in the
    // variable. Row 4 is back and leaves both variables alone.
    struct SCase
    {
        int row;
        const char* log;
    };
    // The level number in the log is one above the one in the command: "start_level 1 2" on row 2
    // ends in "Push new_game 2".
    const SCase cases[] = {
        {0, "SetDifficulty 0;g_difficulty 0;g_enable_arrow 0;Push new_game 2"},
        {2, "SetDifficulty 2;g_difficulty 2;g_enable_arrow 0;Push new_game 2"},
        {3, "SetDifficulty 3;g_difficulty 3;g_enable_arrow 0;Push new_game 2"},
        {4, "Pop"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(Run("::stack <- [\"main\", \"new_game\", \"new_campaign\"];"));
        ResetStartVars();
        Ptr<CGameMenuNewCampaign> window(new CGameMenuNewCampaign);
        // Drops whatever the variable resets and the window's construction recorded, since the
        // observers see the resets too. What follows is the work of the press alone.
        TakeLog();
        // This probe gives the later refusals their meaning: the same row 1 takes Return before
        // the press and refuses it afterwards, so the change comes from the press.
        EXPECT_TRUE(ReturnOnRow(*window, 1)) << "the rows take Return";
        Press(*window, c.row);
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_TRUE(window->m_readOnly);
        if (c.row < 4)
        {
            EXPECT_EQ(VGameDifficulty.GetInt(), c.row);
            EXPECT_EQ(VEnableArrow.GetInt(), 0);
        }
        // Then the window takes Return from no row.
        EXPECT_FALSE(ReturnOnRow(*window, c.row));
        // No case presses row 1, so this shows that the whole window stops taking Return, not just
        // the row that was used.
        EXPECT_FALSE(ReturnOnRow(*window, 1));
        EXPECT_EQ(TakeLog(), "");
        // Back must leave the 9 that ResetStartVars put there, while a start keeps its own
        // difficulty, for example 3 for row 3.
        EXPECT_EQ(VGameDifficulty.GetInt(), c.row < 4 ? c.row : 9);
        CloseAllWindows();
    }
}

TEST_F(GameMenuNewCampaignWindow, TheWindowAnimationTakesTheSuffix)
{
    for (const char* suffix : {"", "_x"})
    {
        SCOPED_TRACE(suffix);
        GGameMenuManager.SetCurrentMenuWindowVuriviruSuffix(String(suffix));
        // The log has to be listening before the window is built, because the constructor starts
        // the animation. The error line carries the full animation name, which is how the suffix
        // becomes visible here.
        CWarningLog log(LOG_ERROR);
        Ptr<CGameMenuNewCampaign> window(new CGameMenuNewCampaign);
        EXPECT_TRUE(log.HasLine(std::string("Cannot start window vuriviru: vx\\menu\\window_1x1") + suffix + "\n"));
        CloseAllWindows();
    }
}

TEST_F(GameMenuNewSurvivalWindow, ThreeArenasFourDifficultiesAndBack)
{
    CWarningLog log(LOG_ERROR);
    Ptr<CGameMenuNewSurvival> window(new CGameMenuNewSurvival);
    EXPECT_TRUE(log.HasLine("Cannot start window vuriviru: vx\\menu\\window_1x1\n"));
    EXPECT_EQ(window->m_caption, Text("UI_menu_new_survival"));
    const std::string fortress = Text("survival_map_name_3").ToString().c_str();
    const std::string town = Text("survival_map_name_2").ToString().c_str();
    const std::string cemetery = Text("survival_map_name_1").ToString().c_str();
    // The arenas are listed from the third down to the first. The first entry is also the initial
    // choice, which is why an untouched window loads arena_3.
    const std::vector<std::string> arenas = {"arena_3=" + fortress, "arena_2=" + town, "arena_1=" + cemetery};
    EXPECT_EQ(Entries(window->m_arenaEntries), arenas);
    ASSERT_TRUE(window->m_arenaCombo);
    EXPECT_EQ(Entries(window->m_arenaCombo->m_entries), arenas);
    EXPECT_EQ(window->m_arenaCombo->GetAsSimpleString(), String("arena_3"));
    const std::vector<CUIItem*> column = Column(*window);
    ASSERT_EQ(column.size(), 7u);
    EXPECT_EQ(column[0], window->m_arenaCombo.Get());
    for (int difficulty = 0; difficulty < 4; ++difficulty)
    {
        SCOPED_TRACE(difficulty);
        CUIControlButton* button = window->m_difficultyButtons[difficulty].Get();
        // The arena combo holds place 0, so difficulty 0 sits at place 1 and difficulty 3 at place
        // 4, followed by the spacer and back.
        EXPECT_EQ(column[size_t(difficulty) + 1], button);
        EXPECT_EQ(button->GetAsString(), CGameMenuManager::DifficultyName(difficulty)) << "no margins";
        EXPECT_EQ(button->m_style, GUISkinStyleButtonMenu);
    }
    EXPECT_NE(dynamic_cast<CUIControlLabel*>(column[5]), nullptr) << "the spacer before back";
    EXPECT_EQ(column[6], Button(*window, 5));
    EXPECT_EQ(Button(*window, 5)->GetAsString(), RowCaption("UI_menu_back"));
    EXPECT_EQ(window->m_controlItems.Count(), 1u) << "only back is the base's";
    EXPECT_TRUE(window->m_arenaCombo->m_hasFocus);
}

TEST_F(GameMenuNewSurvivalWindow, ADifficultyStartsTheArenaOnceWithoutTurningReadOnly)
{
    struct SCase
    {
        int difficulty;
        const char* arena; // null: the choice untouched
        const char* log;
    };
    // The log is one string, so the order is checked as well: the world's difficulty, then the two
    // variables, and the map load last, when the settings are already in place.
    const SCase cases[] = {
        {2, nullptr, "SetDifficulty 2;g_difficulty 2;g_enable_arrow 0;LoadMap arena_3"},
        {0, nullptr, "SetDifficulty 0;g_difficulty 0;g_enable_arrow 0;LoadMap arena_3"},
        {3, "arena_1", "SetDifficulty 3;g_difficulty 3;g_enable_arrow 0;LoadMap arena_1"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        ASSERT_TRUE(Run("::stack <- [\"main\", \"new_game\", \"new_survival\"];"));
        ResetStartVars();
        Ptr<CGameMenuNewSurvival> window(new CGameMenuNewSurvival);
        if (c.arena)
        {
            // Choosing an arena changes the choice and nothing else.
            EXPECT_TRUE(window->m_arenaCombo->SetValue(UniString::FromString(c.arena)));
            Click(window->m_arenaCombo.Get());
            EXPECT_FALSE(window->m_readOnly);
            EXPECT_FALSE(window->IsDestroyLater());
        }
        TakeLog();
        Click(window->m_difficultyButtons[c.difficulty].Get());
        EXPECT_EQ(TakeLog(), c.log);
        // A start here marks the window for destruction but leaves it writable, unlike the
        // campaign window, which turns read-only. The presses below therefore check that a repeat
        // is refused without the read-only state.
        EXPECT_TRUE(window->IsDestroyLater());
        EXPECT_FALSE(window->m_readOnly);
        // A second press before the window is gone asks for no second load.
        Click(window->m_difficultyButtons[1].Get());
        // Both another difficulty and the one already started are tried. After a start with 2, a
        // press on 1 that got through would show in the log and in the variable.
        Click(window->m_difficultyButtons[c.difficulty].Get());
        EXPECT_EQ(TakeLog(), "");
        EXPECT_EQ(VGameDifficulty.GetInt(), c.difficulty);
        CloseAllWindows();
    }
}

TEST_F(GameMenuNewSurvivalWindow, BackPopsAndTurnsTheWindowReadOnlyOnce)
{
    // Counts the notifications, because m_readOnly being true at the end would not reveal that the
    // change was reported twice. The override replaces the inherited handling and only counts.
    struct CCountingSurvival : CGameMenuNewSurvival
    {
        void OnReadOnlyChanged() override { ++m_changes; }
        int m_changes = 0;
    };
    ASSERT_TRUE(Run("::stack <- [\"main\", \"new_game\", \"new_survival\"];"));
    // The window is built directly, so the current menu's name is set by hand. Going back hands
    // that name on as the focus return checked at the end.
    GGameMenuManager.m_currentMenu = String("new_survival");
    Ptr<CCountingSurvival> window(new CCountingSurvival);
    TakeLog();
    Press(*window, 5);
    EXPECT_EQ(TakeLog(), "Pop");
    EXPECT_TRUE(window->m_readOnly);
    EXPECT_EQ(window->m_changes, 1);
    EXPECT_TRUE(window->IsDestroyLater());
    EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, String("new_survival"));
}

TEST_F(GameMenuLevelSelectWindow, TheLevelTableIsListedByPlaceWithFixedTexts)
{
    Ptr<CGameMenuLevelSelect> window(new CGameMenuLevelSelect);
    EXPECT_EQ(window->m_caption, UniString(L"Select level"));
    const std::string a = Text("levelname_a").ToString().c_str();
    const std::string b = Text("levelname_b").ToString().c_str();
    const std::string c = Text("levelname_c").ToString().c_str();
    // The key is the level's place in the table and not its name: "a" comes first and is listed as
    // "0=Level A".
    EXPECT_EQ(Entries(window->m_levelList->m_entries), (std::vector<std::string>{"0=" + a, "1=" + b, "2=" + c}));
    EXPECT_EQ(window->m_levelList->GetAsSimpleString(), String("0"));
    std::vector<std::string> difficulties;
    for (int difficulty = 0; difficulty < 4; ++difficulty)
        difficulties.push_back(std::to_string(difficulty) + "=" +
                               CGameMenuManager::DifficultyName(difficulty).ToString().c_str());
    // The fixture also supplies a text for UI_difficulty_4, so a fifth entry would have a caption
    // to show and would break this comparison.
    EXPECT_EQ(Entries(window->m_difficultyCombo->m_entries), difficulties) << "no difficulty 4";
    EXPECT_EQ(window->m_difficultyCombo->GetAsSimpleString(), String("1"));
    EXPECT_EQ(window->m_startButton->GetAsString(), UniString(L"Start game"));
    ASSERT_EQ(window->m_items.Count(), 4u);
    EXPECT_EQ(window->m_items.Find(0)->second.m_control.Get(), window->m_levelList.Get());
    EXPECT_TRUE(window->m_items.Find(0)->second.m_grow);
    EXPECT_EQ(window->m_items.Find(1)->second.m_label, UniString(L"Difficulty"));
    EXPECT_FALSE(window->m_items.Find(1)->second.m_grow);
    EXPECT_EQ(window->m_items.Find(2)->second.m_control.Get(), window->m_startButton.Get());
    EXPECT_EQ(Button(*window, 3)->GetAsString(), UniString(L"  Back  "));
    EXPECT_EQ(window->m_items.Find(3)->second.m_menuId, String("__back"));
    EXPECT_EQ(Column(*window).size(), 4u) << "no spacer";
}

TEST_F(GameMenuLevelSelectWindow, StartGameRunsTheChosenLevelThenGoesBack)
{
    struct SCase
    {
        const char* level;      // null: untouched
        const char* difficulty; // null: untouched
        const char* log;
    };
    // The untouched choices are place 0 and difficulty 1. The pushed number is the place plus one,
    // so level "2" gives "Push new_game 3". Pop comes last in each case: the start runs before the
    // window goes back.
    const SCase cases[] = {
        {nullptr, nullptr, "SetDifficulty 1;g_difficulty 1;g_enable_arrow 0;Push new_game 1;Pop"},
        {"2", "2", "SetDifficulty 2;g_difficulty 2;g_enable_arrow 0;Push new_game 3;Pop"},
        {"1", nullptr, "SetDifficulty 1;g_difficulty 1;g_enable_arrow 0;Push new_game 2;Pop"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.level ? c.level : "-") << " " << (c.difficulty ? c.difficulty : "-"));
        ASSERT_TRUE(Run("::stack <- [\"main\", \"level_select\"];"));
        ResetStartVars();
        Ptr<CGameMenuLevelSelect> window(new CGameMenuLevelSelect);
        TakeLog();
        // A changed choice runs nothing and keeps the window.
        if (c.level)
        {
            EXPECT_TRUE(window->m_levelList->SetValue(UniString::FromString(c.level)));
            Click(window->m_levelList.Get());
        }
        if (c.difficulty)
        {
            EXPECT_TRUE(window->m_difficultyCombo->SetValue(UniString::FromString(c.difficulty)));
            Click(window->m_difficultyCombo.Get());
        }
        // Also empties the log, so the next check sees only what the start button did.
        EXPECT_EQ(TakeLog(), "");
        EXPECT_FALSE(window->IsDestroyLater());
        Click(window->m_startButton.Get());
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_TRUE(window->m_readOnly);
        EXPECT_TRUE(window->IsDestroyLater());
        CloseAllWindows();
    }
    // Back pops and runs nothing.
    ASSERT_TRUE(Run("::stack <- [\"main\", \"level_select\"];"));
    Ptr<CGameMenuLevelSelect> window(new CGameMenuLevelSelect);
    TakeLog();
    Press(*window, 3);
    EXPECT_EQ(TakeLog(), "Pop");
    EXPECT_TRUE(window->IsDestroyLater());
}

TEST_F(GameMenuLevelSelectWindow, WithoutLevelsStartGameOnlyGoesBack)
{
    // An empty table and a missing one must behave alike. The delete needs the slot to exist, and
    // it does: the fixture creates it and the first pass only replaces its value.
    for (const char* table : {"::q_levels <- [];", "delete ::q_levels;"})
    {
        SCOPED_TRACE(table);
        ASSERT_TRUE(Run(std::string("::stack <- [\"main\", \"level_select\"];") + table));
        Ptr<CGameMenuLevelSelect> window(new CGameMenuLevelSelect);
        EXPECT_EQ(window->m_levelList->m_entries.Count(), 0u);
        EXPECT_EQ(window->m_levelList->GetAsSimpleString(), String());
        TakeLog();
        Click(window->m_startButton.Get());
        EXPECT_EQ(TakeLog(), "Pop");
        // The 9 comes from the fixture's SetUp, as this test does no reset of its own. A start
        // would have replaced it with a difficulty from 0 to 3.
        EXPECT_EQ(VGameDifficulty.GetInt(), 9) << "nothing started";
        EXPECT_TRUE(window->IsDestroyLater());
        CloseAllWindows();
    }
}
} // namespace
