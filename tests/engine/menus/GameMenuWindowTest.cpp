// The game menu window base: rows and separators, the row buttons, the back
// keys, the focus return and the no-pad notice.
#include "engine/console/Commands.h"
#include "engine/menus/GameMenu.h"
#include "engine/menus/GameMenuOptions.h"
#include "engine/ui/UIControlLabel.h"
#include "tests/engine/menus/GameMenuWindowsFixture.h"

#include <gtest/gtest.h>

namespace
{
using GameMenuWindow = GameMenuWindowsTest;

// A menu of rows named by their captions, built and shown.
Ptr<CGameMenu> MakeMenu(int parameter, std::initializer_list<const char*> captions, const char* menuId = "")
{
    // Only fills in the rows: callers go on to call Create or Show themselves, so they can still
    // change the skin or the row entries before anything is built.
    Ptr<CGameMenu> menu(new CGameMenu(UniString(L"Menu"), parameter));
    for (const char* caption : captions)
        menu->AddItemSubMenu(UniString::FromString(caption), String(menuId), -1, false, -1, String());
    // All rows share the one menu id, which suits menus whose rows differ only by caption. The -1
    // and the empty style ask for the defaults, which
    // CreateBuildsOnceAndGivesButtonsTheirWidthStyleAndState pins down.
    return menu;
}

// Turns a column item into a word, so that a whole column can be compared as a list of strings. A
// button gives its caption and a label its style name; a label without a style is the plain gap
// and reads "spacer".
std::string Describe(CUIItem* item)
{
    if (auto* button = dynamic_cast<CUIControlButton*>(item))
        return String::FromLocString(button->GetAsString()).c_str();
    if (auto* label = dynamic_cast<CUIControlLabel*>(item))
        return label->m_style.IsEmpty() ? "spacer" : label->m_style.c_str();
    return item ? "item" : "none";
}

// Parameter 1 puts an unstyled gap before the last row. Parameter 2 puts the styled separator
// there and falls back to the gap when the skin lacks the style. Parameter 3 puts the styled
// separator after the last row, or nothing without the style. A single row gets no separator under
// 1 or 2, and 0 and 7 add none.
TEST_F(GameMenuWindow, TheMenuParameterPlacesTheSeparator)
{
    struct SCase
    {
        int parameter;
        std::initializer_list<const char*> rows;
        bool separatorStyle;
        std::vector<std::string> column;
    };
    // The button pads its caption with two spaces on each side, so row "A" is expected as "  A  ".
    const SCase cases[] = {
        {1, {"A", "B", "C"}, true, {"  A  ", "  B  ", "spacer", "  C  "}},
        {1, {"A", "B"}, true, {"  A  ", "spacer", "  B  "}},
        {2, {"A", "B", "C"}, true, {"  A  ", "  B  ", "window_separator", "  C  "}},
        {2, {"A", "B"}, false, {"  A  ", "spacer", "  B  "}},
        {3, {"A", "B", "C"}, true, {"  A  ", "  B  ", "  C  ", "window_separator"}},
        {3, {"A", "B"}, false, {"  A  ", "  B  "}},
        {2, {"A"}, true, {"  A  "}},
        {1, {"A"}, true, {"  A  "}},
        {0, {"A", "B"}, true, {"  A  ", "  B  "}},
        {7, {"A", "B"}, true, {"  A  ", "  B  "}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << c.parameter << ", rows " << c.rows.size());
        Ptr<CUIWindowSkin> skin(new CUIWindowSkin);
        // The fixture's skin already has the separator style, so each case starts from an empty
        // skin and adds the style only when it wants it.
        if (c.separatorStyle)
            skin->CreateStyle(GUISkinStyleWindowSeparator, CUIWindowSkin::SKIN_STYLE_SINGLE);
        // Has to be in place before Create, since the column is built according to the styles the
        // skin has at that time.
        GGameMenuManager.m_skin = skin;
        Ptr<CGameMenu> menu = MakeMenu(c.parameter, c.rows);
        menu->Create();
        std::vector<std::string> column;
        for (CUIItem* item : Column(*menu))
            column.push_back(Describe(item));
        EXPECT_EQ(column, c.column);
        // Only styled separators carry the alignment to check. Parameter 7 gets in here too, but
        // finds no such cell and checks nothing.
        if (c.parameter >= 2 && c.separatorStyle && c.rows.size() > 1)
        {
            // The cells are keyed by item and not sorted by row, hence the search by description.
            // That the separator exists at all is settled by the column comparison above.
            auto* grid = dynamic_cast<CUIContainerGrid*>(menu->m_container.Get());
            for (const auto& cell : grid->m_childExtraInfo)
            {
                if (Describe(cell.first.Get()) == "window_separator")
                {
                    EXPECT_TRUE(cell.second.m_align & CGameMenu::SeparatorAlign);
                }
            }
        }
        CloseAllWindows();
    }
}

// Four rows cover the ways a row can be made: default width and style, both given, a custom item,
// and a command row. The second Create must not add them again.
TEST_F(GameMenuWindow, CreateBuildsOnceAndGivesButtonsTheirWidthStyleAndState)
{
    Ptr<CGameMenu> menu(new CGameMenu(UniString(), 0));
    menu->AddItemSubMenu(UniString(L"Wide"), String("options"), -1, false, -1, String());
    menu->AddItemSubMenu(UniString(L"Plain"), String("extras"), -1, false, 0, String("button_light"));
    Ptr<CUIItem> custom(new CCountingItem);
    // Set beforehand, so that a Create which reset the state of custom rows would show.
    custom->SetReadOnly(true);
    menu->AddItemCustom(custom, -1, false, UniString(L"Volume"));
    menu->AddItemCommand(UniString(L"Off"), String("quit"), -1, false, 3);
    // Set before Create, which is where the button takes its read-only state from the row entry.
    menu->m_items.Find(1)->second.m_disabled = true;
    menu->Create();
    menu->Create();
    EXPECT_EQ(Column(*menu).size(), 4u) << "built once";
    EXPECT_FALSE(menu->m_flags & CUIWindow::WINDOW_CAPTION) << "no caption, no caption bar";
    EXPECT_TRUE(menu->m_flags & CUIWindow::WINDOW_KEEP_FOCUS);
    // A width of -1 becomes 6, while 0 and 3 are taken as given.
    EXPECT_EQ(Button(*menu, 0)->m_minWidth, 6);
    EXPECT_EQ(Button(*menu, 0)->m_style, GUISkinStyleButtonMenu);
    EXPECT_FALSE(Button(*menu, 0)->m_readOnly);
    EXPECT_EQ(Button(*menu, 1)->m_minWidth, 0);
    EXPECT_EQ(Button(*menu, 1)->m_style, String("button_light"));
    EXPECT_TRUE(Button(*menu, 1)->m_readOnly) << "a disabled row";
    EXPECT_TRUE(custom->m_readOnly) << "a custom row keeps its state";
    EXPECT_EQ(Button(*menu, 3)->m_minWidth, 3);
    // Three for four rows: the custom item is not among the control items.
    EXPECT_EQ(menu->m_controlItems.Count(), 3u);
    // A command row keeps its string as the command and leaves the menu id empty, so pressing it
    // has no menu to push.
    EXPECT_EQ(menu->m_items.Find(3)->second.m_command, String("quit"));
    EXPECT_TRUE(menu->m_items.Find(3)->second.m_menuId.IsEmpty());
}

// The name in m_focusReturnMenu can pick a row in three ways: "options" matches a row's menu id,
// "#1" is a row number, and "profile_x" is a key of m_focusReturnItems. A name that matches
// nothing leaves the focus alone but is still used up.
TEST_F(GameMenuWindow, TheFocusReturnsOneTickAfterCreate)
{
    struct SCase
    {
        const char* returnId;
        int focusedRow; // -1: the focus stays; 9: the custom item
    };
    const SCase cases[] = {
        {"options", 2}, {"#1", 1}, {"profile_x", 9}, {"nothing", -1}, {"", -1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.returnId);
        Ptr<CGameMenu> menu(new CGameMenu(UniString(L"Menu"), 0));
        menu->AddItemSubMenu(UniString(L"New"), String("new_game"), -1, false, -1, String());
        menu->AddItemSubMenu(UniString(L"Load"), String("load_game"), -1, false, -1, String());
        menu->AddItemSubMenu(UniString(L"Options"), String("options"), -1, false, -1, String());
        menu->m_items.Find(0)->second.m_disabled = true;
        Ptr<CUIItem> custom(new CCountingItem);
        menu->AddItemCustom(custom, -1, false, UniString());
        menu->m_focusReturnItems.Insert(String("profile_x"), custom);
        menu->Show();
        // Set only after Show, which works because the name is read when the posted event is
        // handled and not while the menu is built.
        GGameMenuManager.m_focusReturnMenu = String(c.returnId);
        // Showing the menu may already focus something, so the cases with -1 compare with this
        // snapshot instead of assuming that nothing has the focus.
        std::vector<bool> before;
        for (int row = 0; row < 3; ++row)
            before.push_back(Button(*menu, row)->m_hasFocus);
        before.push_back(custom->m_hasFocus);
        Tick();
        Tick();
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(Button(*menu, row)->m_hasFocus,
                      c.focusedRow == -1 ? bool(before[size_t(row)]) : row == c.focusedRow)
                << row;
        EXPECT_EQ(custom->m_hasFocus, c.focusedRow == -1 ? bool(before[3]) : c.focusedRow == 9);
        EXPECT_TRUE(GGameMenuManager.m_focusReturnMenu.IsEmpty());
        CloseAllWindows();
    }
    // Without rows the event is posted all the same.
    Ptr<CGameMenu> empty(new CGameMenu(UniString(L"Empty"), 1));
    empty->Create();
    GGameMenuManager.m_focusReturnMenu = String("options");
    Tick();
    Tick();
    EXPECT_TRUE(GGameMenuManager.m_focusReturnMenu.IsEmpty());
}

// Both the depth and the top of the script stack count: "main" alone stays while "main" over
// "main" pops, and "death" stays although it lies two deep.
TEST_F(GameMenuWindow, EscapeAndPadBackPopUnlessTheMenuKeepsThePlayer)
{
    struct SCase
    {
        std::vector<const char*> stack;
        int key;
        bool down;
        bool pops;
    };
    const SCase cases[] = {
        {{"main"}, 27, true, false},
        {{"main", "options"}, 27, true, true},
        {{"main", "main"}, 27, true, true},
        {{"ingame", "death"}, 27, true, false},
        {{"level_completed"}, 183, true, false},
        {{"credits_final"}, 27, true, false},
        {{"main", "extras"}, 183, true, true},
        {{"main", "extras"}, 27, false, false},
    };
    // One window serves all cases, because the answer depends on the script stack and not on the
    // window receiving the key.
    Ptr<CGameMenu> menu = MakeMenu(0, {"A"});
    menu->Show();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stack.back() << " key " << c.key << (c.down ? " down" : " up"));
        std::string stack = "::stack <- [";
        for (const char* id : c.stack)
            stack += std::string("\"") + id + "\",";
        // For main and options the script reads ::stack <- ["main","options",]; and the log is
        // then emptied, so that only what the key causes is left in it.
        ASSERT_TRUE(Run(stack + "];"));
        TakeLog();
        const bool used = menu->OnKeyEvent(c.key, c.down);
        // A press counts as used even when nothing pops. For a release only the absence of a pop
        // is checked.
        if (c.down)
        {
            EXPECT_TRUE(used);
        }
        EXPECT_EQ(TakeLog(), c.pops ? "Pop" : "");
    }
}

bool GCommandRan = false;
// Stays false both when the command never runs and when it runs after the push, since the stack
// would then hold two entries.
bool RecordCommand(CCommands::ECommandCall, const TDynArray<String>&, CCommands::CCommandCallReturn&)
{
    // The push has not happened yet.
    GCommandRan = ScriptValue("::stack.len()").GetInt() == 1;
    return true;
}

// Leaving means that the window turns read-only, is marked for destruction and hands the current
// menu's name over for the focus return. The menus exit, resume_game and return_to_main are pushed
// over a window that stays usable, and a row without a menu id only runs its command.
TEST_F(GameMenuWindow, ARowRunsItsCommandPushesItsMenuAndLeavesUnlessTheMenuIsAQuestion)
{
    struct SCase
    {
        const char* menuId;
        const char* log;
        bool leaves;
    };
    const SCase cases[] = {
        {"options", "Push options 0", true},
        {"__back", "Pop", true},
        {"exit", "Push exit 0", false},
        {"resume_game", "Push resume_game 0", false},
        {"return_to_main", "Push return_to_main 0", false},
        {"", "", false},
    };
    ASSERT_TRUE(GCommands.RegisterFunction(String("menu_test_command"), RecordCommand, CCommands::eCommandCallExecute));
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.menuId);
        // Each round needs a stack of exactly one entry, because RecordCommand measures the push
        // by its length.
        ASSERT_TRUE(Run("::stack <- [\"main\"]; ::hidden <- true;"));
        TakeLog();
        GGameMenuManager.m_currentMenu = String("main");
        GGameMenuManager.m_focusReturnMenu = String();
        Ptr<CGameMenu> menu(new CGameMenu(UniString(L"Menu"), 0));
        menu->AddItemSubMenu(UniString(L"Row"), String(c.menuId), -1, false, -1, String());
        // AddItemSubMenu takes no command, so it is put into the entry by hand to get a row that
        // has both a command and a menu.
        menu->m_items.Find(0)->second.m_command = String("menu_test_command");
        menu->Show();
        GCommandRan = false;
        Press(*menu, 0);
        EXPECT_TRUE(GCommandRan) << "the command runs before the push";
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_EQ(menu->m_readOnly, c.leaves);
        EXPECT_EQ(menu->IsDestroyLater(), c.leaves);
        EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, c.leaves ? String("main") : String());
        CloseAllWindows();
    }
    GCommands.UnRegisterFunction(String("menu_test_command"));
    // A refused push leaves the window as it was.
    ASSERT_TRUE(Run("::stack <- [\"main\"];"));
    Ptr<CGameMenu> menu = MakeMenu(0, {"Options"}, "options");
    menu->Show();
    // An active dialog makes the manager refuse the push. The counter is static and therefore goes
    // back to 0 right after the press, before anything else can see it.
    CUIDialogs::m_dialogsActive = 1;
    Press(*menu, 0);
    CUIDialogs::m_dialogsActive = 0;
    EXPECT_FALSE(menu->m_readOnly);
    EXPECT_FALSE(menu->IsDestroyLater());
}

TEST_F(GameMenuWindow, ComingBackFromOptionsFocusesItsRow)
{
    ASSERT_TRUE(Run("::stack <- [\"main\", \"options\"];"));
    GGameMenuManager.m_currentMenu = String("options");
    Ptr<CGameMenu> options = MakeMenu(0, {"Back"}, "__back");
    options->Show();
    // Going back stores "options" as the name to return to. The new main menu has that menu id on
    // row 1, so this is the row that gets the focus.
    Press(*options, 0);
    CUIItem::PerformDestroy();
    Ptr<CGameMenu> main(new CGameMenu(UniString(L"Main"), 1));
    main->AddItemSubMenu(UniString(L"New"), String("new_game"), -1, false, -1, String());
    main->AddItemSubMenu(UniString(L"Options"), String("options"), -1, false, -1, String());
    main->AddItemSubMenu(UniString(L"Exit"), String("exit"), -1, false, -1, String());
    main->Show();
    EXPECT_FALSE(Button(*main, 1)->m_hasFocus);
    Tick();
    Tick();
    EXPECT_TRUE(Button(*main, 1)->m_hasFocus);
}

// The second event finds the first notice still open and adds no other, so the window count rises
// by one and not by two.
TEST_F(GameMenuWindow, OneNoPadNoticeAtATimeAndNothingAfterDestroy)
{
    Ptr<CGameMenu> menu = MakeMenu(0, {"A"});
    menu->Show();
    const size_t before = GUIFormsManager.m_windows.Count();
    EXPECT_TRUE(GEventManager.SyncEvent(GNoPadConnected, nullptr));
    EXPECT_TRUE(GEventManager.SyncEvent(GNoPadConnected, nullptr));
    EXPECT_EQ(GUIFormsManager.m_windows.Count(), before + 1);
    EXPECT_EQ(Open<CUIDialogQuestion>().size(), 1u);
    menu->Destroy();
    EXPECT_TRUE(menu->ProcessEvent(GNoPadConnected, nullptr, 0, 0.0f)) << "swallowed";
}

// Over the sample game's menu stack: going back by either back key or by
// the Back row, the window left goes, and the menu uncovered is built once
// it has gone, focusing the row of the menu left.
TEST_F(GameMenuWindow, GoingBackOverTheSampleStackLeavesTheWindowBeforeTheMenuBelowShows)
{
    struct SCase
    {
        const char* how;
        int key; // 0: the Back row
    };
    const SCase cases[] = {{"Escape", 27}, {"pad B", 183}, {"Back row", 0}};
    ASSERT_TRUE(GSquirrel.RunScript(IRONVALE_MENU_SCRIPT, true));
    ASSERT_TRUE(Run("::q_World <- { m_levelName = \"\" };"));
    ASSERT_TRUE(Run("::q_menuManager <- CMenuStack();"));
    // From here the manager talks to the sample's own CMenuStack instead of the recording stack of
    // the other tests.
    GGameMenuManager.m_scriptMenuManager = ScriptValue("::q_menuManager");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(Run("::q_menuManager.m_stack = [\"options\", \"leaderboard\"];::q_menuManager.m_params = [0, 0];"
                        "::q_menuManager.m_hidden = false;"));
        Ptr<CGameMenu> left = MakeMenu(0, {"Back"}, "__back");
        left->Show();
        // The manager has to know both the name and the window: the name becomes the focus return,
        // and the window is the one whose end the menu below waits for.
        GGameMenuManager.SetCurrentMenu(String("leaderboard"), Ptr<CUIWindow>(left));
        if (c.key)
            EXPECT_TRUE(left->OnKeyEvent(c.key, true));
        else
            Press(*left, 0);
        EXPECT_EQ(ScriptValue("::q_menuManager.Top()").GetText(), String("options"));
        EXPECT_TRUE(left->m_readOnly);
        EXPECT_TRUE(left->IsDestroyLater());
        EXPECT_TRUE(Open<CGameMenuOptions>().empty()) << "built over the window left";
        // Carries out the marked destruction. Only now is the options menu built, so that the two
        // windows are never open together.
        CUIItem::PerformDestroy();
        const std::vector<CGameMenu*> open = Open<CGameMenu>();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_NE(dynamic_cast<CGameMenuOptions*>(open[0]), nullptr);
        EXPECT_EQ(GGameMenuManager.m_currentWindow.Get(), open[0]);
        EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, String("leaderboard"));
        CloseAllWindows();
    }
}
} // namespace
