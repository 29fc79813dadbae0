// The native side of the script-owned menu stack: the queue before Init, the
// refusals, the "ingame" rules, the hide-then-push switch, Start, the
// draw-menu level and the script's frame.
#include "engine/save/SaveSystem.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIWindow.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"
#include "tests/engine/menus/GameMenuManagerFixture.h"

#include <functional>
#include <string>

namespace
{
String Id(const char* text) { return String(text); }

// A bare window that belongs to no menu until it is given to SetCurrentMenu. A test that has shown
// one marks it for destruction, directly or through Reset, and then calls PerformDestroy so that
// it does not outlive the test.
Ptr<CUIWindow> MenuWindow()
{
    return Ptr<CUIWindow>(new CUIWindow(Ptr<CUIContainer>(new CUIContainerOrder(true)), UniString(L"menu")));
}
} // namespace

TEST_F(GameMenuManagerTest, PushesBeforeInitReachTheScriptAfterItInOrderWithParameterZero)
{
    ResetManager();
    // The queue holds ids alone, so this 5 is lost and the script later gets 0.
    EXPECT_TRUE(GGameMenuManager.Push(Id("main"), 5));
    EXPECT_TRUE(GGameMenuManager.Push(Id("options"), 0));
    // An id already waiting is queued again, not merged: the script gets "main" twice and the
    // stack ends with three entries.
    EXPECT_TRUE(GGameMenuManager.Push(Id("main"), 0));
    EXPECT_EQ(TakeLog(), "");
    EXPECT_TRUE(GGameMenuManager.Start(Id("options"), 0)) << "before Init, Start does nothing";

    GGameMenuManager.Init();
    // The script's own Init comes before the queued pushes, which then arrive in the order they
    // were made.
    EXPECT_EQ(TakeLog(), "Init;Push main 0;Push options 0;Push main 0");
    EXPECT_TRUE(GGameMenuManager.m_initialized);
    EXPECT_EQ(GGameMenuManager.m_pendingPushes.Count(), 0u);
    EXPECT_EQ(GGameMenuManager.Size(), 3);
}

TEST_F(GameMenuManagerTest, AnOpenDialogOrAWindowBeingLeftRefusesThePush)
{
    ResetManager();
    CUIDialogs::m_dialogsActive = 1;
    // A refusal is final: the push is dropped, not kept for when the dialog closes, so the false
    // result is all the caller has to go by.
    EXPECT_FALSE(GGameMenuManager.Push(Id("main"), 0));
    EXPECT_EQ(GGameMenuManager.m_pendingPushes.Count(), 0u) << "nothing is queued";

    // Connects the script and sets the flags by hand instead of calling Init, so the same refusal
    // is checked on the path of a running manager with no log lines from Init.
    GGameMenuManager.m_scriptMenuManager = ScriptValue("::q_menuManager");
    GGameMenuManager.m_stackBound = GGameMenuManager.m_initialized = true;
    EXPECT_FALSE(GGameMenuManager.Push(Id("options"), 0));
    CUIDialogs::m_dialogsActive = 0;

    Ptr<CUIWindow> leaving = MenuWindow();
    // Read-only is the mark of a window being left; Reset puts it on the window it closes. While
    // the current window has it, pushes are refused even with no dialog open.
    leaving->SetReadOnly(true);
    GGameMenuManager.SetCurrentMenu(Id("options"), leaving);
    EXPECT_FALSE(GGameMenuManager.Push(Id("main"), 0));
    EXPECT_EQ(TakeLog(), "");
    // The manager lets go of the window before it is destroyed, so no later call finds it as the
    // current one.
    GGameMenuManager.SetCurrentMenu(String(), Ptr<CUIWindow>());
    leaving->DestroyLater();
    CUIItem::PerformDestroy();
}

TEST_F(GameMenuManagerTest, InGameRulesDependOnTheStack)
{
    struct SCase
    {
        const char* name;
        const char* stack; // script array
        const char* setup; // more script
        // True with an empty log means the request was handled by leaving the stack as it is;
        // false means it was refused.
        bool accepted;
        const char* log;
    };
    // The caller's parameter 3 goes on with "ingame" and "hints", but the exit question is pushed
    // with 0. Where a page lies over the in-game menu, the request becomes a Pop and pushes
    // nothing.
    const SCase cases[] = {
        {"over the main menu the exit question", "[\"main\"]", "", true, "Push exit 0"},
        {"the death screen keeps it", "[\"death\"]", "", true, ""},
        {"level results keep it", "[\"level_completed\", \"x\"]", "", true, ""},
        {"a page over the in-game menu goes back", "[\"ingame\", \"options\"]", "", true, "Pop"},
        {"an exit question on top stays", "[\"ingame\", \"exit\"]", "", true, ""},
        {"the hints menu closes with its key", "[\"hints\"]", "", true, "Push hints 3"},
        {"the in-game menu alone is pushed again", "[\"ingame\"]", "", true, "Push ingame 3"},
        {"nothing open pushes it", "[]", "", true, "Push ingame 3"},
        {"a playing menu refuses", "[]", "::playing = true;", false, ""},
        {"no level and no window refuses", "[]", "::area = null;", false, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row starts from the same state; its extra script comes last so that it can override
        // the playing flag or the area.
        ASSERT_TRUE(
            Run(std::string("::playing = false; ::area = ::loadedArea; ::stack = ") + c.stack + "; " + c.setup));
        TakeLog();
        EXPECT_EQ(GGameMenuManager.Push(GMenuGameIdInGame, 3), c.accepted);
        EXPECT_EQ(TakeLog(), c.log);
    }
}

TEST_F(GameMenuManagerTest, AShownMenuIsHiddenBeforeTheNextIsPushed)
{
    ASSERT_TRUE(Run("::hidden = false; ::stack = [\"main\"];"));
    // "new_game" with 1, and the ids without animations, go at once.
    EXPECT_TRUE(GGameMenuManager.Push(GMenuGameIdNewGame, 1));
    EXPECT_EQ(TakeLog(), "Push new_game 1");
    EXPECT_TRUE(GGameMenuManager.Push(GMenuGameIdExit, 0));
    EXPECT_EQ(TakeLog(), "Push exit 0");

    // The same id with 0 is not pushed yet: the script is told to drop its queued events and hide
    // what is shown, and the id waits in m_pendingMenu.
    EXPECT_TRUE(GGameMenuManager.Push(GMenuGameIdNewGame, 0));
    EXPECT_EQ(TakeLog(), "ClearQueuedEvents;StartHideAnim true");
    // There is one place for a waiting menu, so "options" with its 2 replaces "new_game".
    EXPECT_TRUE(GGameMenuManager.Push(GMenuGameIdOptions, 2));
    EXPECT_EQ(TakeLog(), "ClearQueuedEvents;StartHideAnim true");
    // Hidden now: of the two deferred pushes only the second arrives.
    ASSERT_TRUE(Run("::hidden = true;"));
    EXPECT_TRUE(GGameMenuManager.HideAnimReady());
    EXPECT_EQ(TakeLog(), "Push options 2");
    EXPECT_TRUE(GGameMenuManager.m_pendingMenu.IsEmpty());

    // With no menu to follow, the end of the hiding turns playing off instead of pushing.
    EXPECT_TRUE(GGameMenuManager.HideAnimReady());
    EXPECT_EQ(TakeLog(), "SetPlaying false") << "with nothing pending";
}

TEST_F(GameMenuManagerTest, ResetLeavesTheShownWindowAndPopRemembersIt)
{
    Ptr<CUIWindow> window = MenuWindow();
    GGameMenuManager.SetCurrentMenu(GMenuGameIdOptions, window);
    GGameMenuManager.Reset(false, true);
    // The manager has already dropped the window here; the test's own pointer keeps it alive so
    // that its flags can be read.
    EXPECT_TRUE(window->m_readOnly);
    EXPECT_TRUE(window->IsDestroyLater());
    EXPECT_FALSE(GGameMenuManager.m_currentWindow);
    EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, GMenuGameIdOptions);
    EXPECT_EQ(TakeLog(), "ClearQueuedEvents;StartHideAnim true");
    CUIItem::PerformDestroy();

    // Without a window Pop still remembers the menu and pops the stack.
    ASSERT_TRUE(Run("::stack = [\"main\", \"extras\"];"));
    // Set directly, which names a current menu without giving it a window.
    GGameMenuManager.m_currentMenu = GMenuGameIdExtras;
    // Emptied so that the value checked below can only come from Pop, not from the Reset above.
    GGameMenuManager.m_focusReturnMenu = String();
    GGameMenuManager.Pop(false);
    EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, GMenuGameIdExtras);
    EXPECT_EQ(TakeLog(), "Pop");
    // One entry is left of the two, so the top and the bottom are the same menu.
    EXPECT_EQ(GGameMenuManager.Top(), GMenuGameIdMain);
    EXPECT_EQ(GGameMenuManager.Bottom(), GMenuGameIdMain);
}

TEST_F(GameMenuManagerTest, StartAsksForTheShowAnimationOrShowsAtOnce)
{
    struct SCase
    {
        const char* id;
        bool result;
        const char* log;
    };
    // The number at the end of a logged line is not the 4 passed to Start: it is 1 for "profile"
    // and "achievements" and 0 for the other two. An empty log means no animation was asked for,
    // and of those ids "resume_game" alone returns false.
    const SCase cases[] = {
        {"options", true, "StartShowAnim options 0"},
        {"main", true, "StartShowAnim main 0"},
        {"profile", true, "StartShowAnim profile 1"},
        {"achievements", true, "StartShowAnim achievements 1"},
        {"play_video", true, ""},
        {"resume_game", false, ""},
        {"exit", true, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(GGameMenuManager.Start(Id(c.id), 4), c.result);
        EXPECT_EQ(TakeLog(), c.log);
        // The ids without an animation reach the factory at once, which
        // waits for a menu on the stack; "exit" asks even without one.
        EXPECT_EQ(GGameMenuManager.m_startingMenu, Id(c.id) == GMenuGameIdExit ? String() : Id(c.id));
        // The parameter is kept for every id, with or without an animation.
        EXPECT_EQ(GGameMenuManager.m_startingMenuParam, 4);
    }
    // Whatever the loop left marked for destruction goes now and not during a later test.
    CUIItem::PerformDestroy();
}

TEST_F(GameMenuManagerTest, DrawMenuLevelIsTheScriptsUnlessTheVariableSetsOne)
{
    struct SCase
    {
        int variable;
        int script;
        int level;
    };
    // Zero in the variable leaves the choice to the script, so 0 and 1 give 1; any other value
    // used here wins even over a script that asks for none, so 2 and 0 give 2.
    for (const SCase& c : {SCase{0, 1, 1}, SCase{0, 0, 0}, SCase{2, 1, 2}, SCase{2, 0, 2}})
    {
        VDebugDrawMenuLevel.ForceSet(c.variable);
        GGameMenuManager.SetDrawMenuLevel(c.script);
        EXPECT_EQ(GGameMenuManager.GetDrawMenuLevel(), c.level) << c.variable << " " << c.script;
    }
    // Read-only: the fixture does not put it back.
    VDebugDrawMenuLevel.ForceSet(0);
}

// The script's frame runs each tick, but not while a save is being written:
// the saving thread runs the scripts then.
TEST_F(GameMenuManagerTest, TheScriptsFrameWaitsWhileASaveIsWritten)
{
    // Gives the script's manager a Tick that does nothing but write to the log, so one entry
    // stands for one frame run.
    ASSERT_TRUE(Run("::q_menuManager.Tick <- function() { ::log.push(\"Tick\"); };"));
    // The last false shows that the frames resume after a save, and it also leaves the global flag
    // off for the tests that follow.
    for (const bool saving : {false, true, false})
    {
        GSaveSystem.m_isSaving = saving;
        GGameMenuManager.Tick();
        EXPECT_EQ(TakeLog(), saving ? "" : "Tick") << saving;
    }
}

#if IRONVALE_CHECKED
namespace
{
using GameMenuStackDeathTest = GameMenuManagerTest;

// The checked trees stop where the stack's native side breaks its rules,
// naming the place and the rule.
TEST_F(GameMenuStackDeathTest, BrokenStackRulesStopTheCheckedTree)
{
    const struct
    {
        const char* name;
        // Runs in the child process of EXPECT_DEATH, so the ids it leaves in the manager do not
        // reach the next case.
        std::function<void()> misuse;
        // The text of the broken rule as a regular expression, hence the escaped brackets, dots
        // and bars.
        const char* check;
    } cases[] = {
        {"a window shown for no menu", [] { GGameMenuManager.SetCurrentMenu(String(), MenuWindow()); },
         "!window \\|\\| !id\\.IsEmpty\\(\\)"},
        {"an id left in the queue once Init is over",
         []
         {
             // The fixture's manager is already initialized, and from then on the queue has to be
             // empty whenever Push is called.
             GGameMenuManager.m_pendingPushes.PushBack(Id("main"));
             GGameMenuManager.Push(Id("options"), 0);
         },
         "m_pendingPushes\\.Count\\(\\) == 0"},
        {"a hide reported while the menus still show",
         []
         {
             GGameMenuManager.m_pendingMenu = Id("options");
             GGameMenuManager.HideAnimReady();
         },
         "m_pendingMenu\\.IsEmpty\\(\\)"},
    };
    // The hide case needs this: its push is put off again because the menus still show, so the
    // waiting id is never cleared.
    ASSERT_TRUE(Run("::hidden = false;"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The line number matches any digits, so the check survives edits to the manager's source,
        // but the wording of the rule has to stay the same.
        EXPECT_DEATH(c.misuse(), std::string("ASSERT! .*GameMenuManager\\.cpp\\([0-9]+\\): .*") + c.check);
    }
}
} // namespace
#endif
