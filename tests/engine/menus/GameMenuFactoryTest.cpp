// The menu window factory: a window for every menu id, the wait for a
// closing window, the questions and their answers, the resume and the
// pending notice.
#include "engine/menus/GameMenuAchievements.h"
#include "engine/menus/GameMenuChangeProfile.h"
#include "engine/menus/GameMenuArtbook.h"
#include "engine/menus/GameMenuCheats.h"
#include "engine/menus/GameMenuCredits.h"
#include "engine/menus/GameMenuDeath.h"
#include "engine/menus/GameMenuHints.h"
#include "engine/menus/GameMenuExtras.h"
#include "engine/menus/GameMenuInGame.h"
#include "engine/menus/GameMenuLeaderboard.h"
#include "engine/menus/GameMenuLevelSelect.h"
#include "engine/menus/GameMenuLoad.h"
#include "engine/menus/GameMenuMods.h"
#include "engine/menus/GameMenuMovies.h"
#include "engine/menus/GameMenuNewGamePlus.h"
#include "engine/menus/GameMenuNewCampaign.h"
#include "engine/menus/GameMenuNewGame.h"
#include "engine/menus/GameMenuNewSurvival.h"
#include "engine/menus/GameMenuObjectives.h"
#include "engine/menus/GameMenuOptions.h"
#include "engine/menus/GameMenuOptionsAudio.h"
#include "engine/menus/GameMenuOptionsGraphics.h"
#include "engine/menus/GameMenuProfile.h"
#include "engine/menus/GameMenuOptionsControls.h"
#include "engine/menus/GameMenuOptionsControlsKeys.h"
#include "engine/menus/GameMenuOptionsControlsPad.h"
#include "engine/menus/GameMenuOptionsGame.h"
#include "engine/menus/GameMenuPDA.h"
#include "engine/save/SaveSystem.h"
#include "tests/engine/menus/GameMenuWindowsFixture.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The script world's user records what the answers call of it.
const char* const UserScript = R"(
    ::dead <- false;
    ::world.qm_User <- {
        function IsPlayerDead() { return ::dead; }
        function UpdateProfile() { ::log.push("UpdateProfile"); }
        function SaveSurvivalScore() { ::log.push("SaveSurvivalScore"); }
    };
)";

// Fixture for driving GGameMenuManager by hand. A test puts ids on the script's ::stack, names the
// window in m_startingMenu and calls ShowAnimReady through Build, then reads the manager's current
// window, the open question or the script log. The run flag and both save counts belong to the
// whole process, so they are kept in SetUp and put back in TearDown.
class GameMenuFactory : public GameMenuWindowsTest
{
protected:
    CTestWorld m_world; // a restart answered loads in the game's world
    // The base comes first, since UserScript adds a slot to ::world and so needs that table to
    // exist. With both save counts at zero a test starts with nothing to resume, and sets a count
    // itself if it needs one.
    void SetUp() override
    {
        GameMenuWindowsTest::SetUp();
        ASSERT_TRUE(Run(UserScript));
        // Kept because the exit question's answer clears the flag in the running process.
        m_running = GSystem.m_running;
        m_saveCounts[0] = GSaveSystem.m_saveCount;
        m_saveCounts[1] = GSaveSystem.m_saveCountPlus;
        GSaveSystem.m_saveCount = 0;
        GSaveSystem.m_saveCountPlus = 0;
    }
    void TearDown() override
    {
        GSystem.m_running = m_running;
        GSaveSystem.m_saveCount = m_saveCounts[0];
        GSaveSystem.m_saveCountPlus = m_saveCounts[1];
        GameMenuWindowsTest::TearDown();
    }

    // The stack holds the ids; the factory is asked for id.
    bool Build(std::initializer_list<const char*> stack, const char* id, int param)
    {
        // The ids {"main", "exit"} become ::stack <- ["main","exit",]; where Squirrel accepts the
        // trailing comma. An empty list gives [], the empty stack.
        std::string script = "::stack <- [";
        for (const char* entry : stack)
            script += std::string("\"") + entry + "\",";
        EXPECT_TRUE(Run(script + "];"));
        // Drops what was logged up to here, so a later TakeLog holds only what ShowAnimReady
        // caused.
        TakeLog();
        // The id and its parameter are written straight into the manager, so nothing is pushed and
        // the stack stays exactly as given.
        GGameMenuManager.m_startingMenu = String(id);
        GGameMenuManager.m_startingMenuParam = param;
        return GGameMenuManager.ShowAnimReady();
    }

    // The open question's message, "" without one.
    static std::string Question(int* dialogId = nullptr, float* zIndex = nullptr)
    {
        const std::vector<CUIDialogQuestion*> open = Open<CUIDialogQuestion>();
        // With two or more questions open the answer is "several", which no expected text equals,
        // so a doubled question fails the test instead of passing on the first one. The out values
        // are written only for exactly one question; otherwise the caller's own values stay.
        if (open.size() != 1)
            return open.empty() ? "" : "several";
        if (dialogId)
            *dialogId = open[0]->m_dialogId;
        if (zIndex)
            *zIndex = open[0]->m_vuriviruDrawOrder;
        return String::FromLocString(open[0]->m_message).c_str();
    }

    bool m_running = false;
    // Index 0 keeps m_saveCount, index 1 m_saveCountPlus.
    int32_t m_saveCounts[2] = {};
};

TEST_F(GameMenuFactory, EveryWindowIdBuildsItsClassWithItsArgument)
{
    SetTexts({{"UI_profile_allowed_chars", L"abc"}});
    struct SCase
    {
        const char* id;
        int param;
        std::function<bool(CUIWindow*)> check;
    };
    // The null pointer only carries the type: for (CGameMenuMain*)nullptr, T is CGameMenuMain. The
    // pointer is never read, and the returned check captures nothing, so it may outlive this call.
    auto is = [](auto* typed)
    {
        using T = std::remove_pointer_t<decltype(typed)>;
        return [](CUIWindow* window) { return dynamic_cast<T*>(window) != nullptr; };
    };
    const SCase cases[] = {
        {"main", 0, is((CGameMenuMain*)nullptr)},
        {"profile", 5,
         [](CUIWindow* w)
         {
             // A non-zero push parameter leaves the profiles button out.
             auto* m = dynamic_cast<CGameMenuProfile*>(w);
             return m && !m->m_buttonProfiles && m->m_buttonBack;
         }},
        {"level_select", 0, is((CGameMenuLevelSelect*)nullptr)},
        {"new_campaign", 0, is((CGameMenuNewCampaign*)nullptr)},
        {"new_survival", 0, is((CGameMenuNewSurvival*)nullptr)},
        {"new_game_plus", 0, is((CGameMenuNewGamePlus*)nullptr)},
        {"ingame", 0, is((CGameMenuInGame*)nullptr)},
        {"load_game", 3,
         [](CUIWindow* w)
         {
             auto* m = dynamic_cast<CGameMenuLoad*>(w);
             // load_game and load_game_plus build the same class, so the class alone can't tell
             // them apart; m_finalSaves does.
             return m && !m->m_finalSaves;
         }},
        {"load_game_plus", 3,
         [](CUIWindow* w)
         {
             auto* m = dynamic_cast<CGameMenuLoad*>(w);
             return m && m->m_finalSaves;
         }},
        {"leaderboard", 0, is((CGameMenuLeaderboard*)nullptr)},
        {"credits", 2,
         [](CUIWindow* w)
         {
             auto* m = dynamic_cast<CGameMenuCredits*>(w);
             return m && m->m_final == 2;
         }},
        {"profile_change", 0, is((CGameMenuChangeProfile*)nullptr)},
        {"options", 0, is((CGameMenuOptions*)nullptr)},
        {"options/game", 0, is((CGameMenuOptionsGame*)nullptr)},
        {"options/video", 0, is((CGameMenuOptionsGraphics*)nullptr)},
        {"options/audio", 0, is((CGameMenuOptionsAudio*)nullptr)},
        {"options/controls", 0, is((CGameMenuOptionsControls*)nullptr)},
        {"options/controls/keys", 0, is((CGameMenuOptionsControlsKeys*)nullptr)},
        {"options/controls/pad", 0, is((CGameMenuOptionsControlsPad*)nullptr)},
        {"new_game", 0, is((CGameMenuNewGame*)nullptr)},
        {"level_completed", -2,
         [](CUIWindow* w)
         {
             auto* m = dynamic_cast<CGameMenuLevelCompleted*>(w);
             // A negative parameter must arrive unchanged, so the factory may not treat it as
             // missing or clamp it.
             return m && m->m_squirrelId == -2;
         }},
        {"achievements", 0, is((CGameMenuAchievements*)nullptr)},
        {"hints", 0, is((CGameMenuHints*)nullptr)},
        {"objectives", 0, is((CGameMenuObjectives*)nullptr)},
        {"pda", 0, is((CGameMenuPDA*)nullptr)},
        {"death", 0, is((CGameMenuDeath*)nullptr)},
        {"extras", 0, is((CGameMenuExtras*)nullptr)},
        {"mods", 0, is((CGameMenuMods*)nullptr)},
        {"cheats", 0, is((CGameMenuCheats*)nullptr)},
        {"movies", 0, is((CGameMenuMovies*)nullptr)},
        {"artbook", 0, is((CGameMenuArtbook*)nullptr)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(Build({"main", c.id}, c.id, c.param));
        CUIWindow* window = GGameMenuManager.m_currentWindow.Get();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(c.check(window));
        EXPECT_EQ(GGameMenuManager.m_currentMenu, String(c.id));
        // A finished build clears the request. Were the id kept, it would still count as waiting
        // to be built.
        EXPECT_TRUE(GGameMenuManager.m_startingMenu.IsEmpty());
        EXPECT_TRUE(window->m_visible) << "shown by its constructor";
        // Each id starts without a window left from the one before, and the loop below relies on
        // m_currentWindow being empty.
        CloseAllWindows();
    }
    // These ids are on the stack too but have no window here: the build reports false and leaves
    // m_currentWindow empty.
    for (const char* id : {"play_video", "credits_final", "back_to_game", "help", "upgrades"})
    {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Build({"main", id}, id, 0));
        EXPECT_FALSE(GGameMenuManager.m_currentWindow);
    }
}

TEST_F(GameMenuFactory, AClosingWindowDelaysTheBuildUntilItIsDestroyed)
{
    // This window is never given to SetCurrentMenu, so the wait can't come from m_currentWindow;
    // it comes from a menu window that is still closing.
    Ptr<CGameMenu> closing(new CGameMenu(UniString(L"Old"), 0));
    closing->Show();
    closing->m_animateClose = true;
    // Only marks the window. It exists until PerformDestroy, and the build has to wait for that
    // span.
    closing->DestroyLater();
    EXPECT_FALSE(Build({"main", "extras"}, "extras", 0));
    // The id stays in place while waiting; it is what the later build starts from.
    EXPECT_EQ(GGameMenuManager.m_startingMenu, String("extras"));
    EXPECT_FALSE(GGameMenuManager.m_currentWindow);
    // Destroying the old window also makes the delayed build happen: the test doesn't call
    // ShowAnimReady again, yet the extras window is there on the next line.
    CUIItem::PerformDestroy();
    EXPECT_NE(dynamic_cast<CGameMenuExtras*>(GGameMenuManager.m_currentWindow.Get()), nullptr);
    EXPECT_TRUE(GGameMenuManager.m_startingMenu.IsEmpty());
}

TEST_F(GameMenuFactory, AnEmptyStackBuildsOnlyTheExitQuestionPausingFirst)
{
    // Cleared so that bit 0, checked below, can only have been set by the exit request.
    GSystem.m_pauseWord = 0;
    EXPECT_FALSE(Build({}, "options", 0));
    // A refused request is kept, not dropped, just as when a window is closing.
    EXPECT_EQ(GGameMenuManager.m_startingMenu, String("options"));
    EXPECT_EQ(Question(), "");
    EXPECT_TRUE(Build({}, "exit", 0));
    EXPECT_TRUE(GSystem.m_pauseWord & 1u);
    EXPECT_NE(Question(), "");
}

TEST_F(GameMenuFactory, TheQuestionsTextsFollowTheParameterAndTheWorld)
{
    SetTexts({{"UI_question_exit", L"Quit?"},
              {"UI_question_exit_unsaved", L"Quit unsaved?"},
              {"UI_question_return_to_main_unsaved", L"Back unsaved?"},
              {"UI_question_return_to_main_survival", L"Back survival?"},
              {"UI_question_restart_level", L"Restart?"}});
    struct SCase
    {
        const char* id;
        int param;
        bool area;
        bool dead;
        const char* text;
        int dialogId;
        const char* log;
    };
    // The unsaved text for exit needs both a loaded area and a living player: area with dead gives
    // "Quit?", area without dead gives "Quit unsaved?". For return_to_main the parameter chooses:
    // 0 asks as dialog 2, 2 asks as dialog 201, and 1 asks nothing and pushes main with parameter
    // 1 at once.
    const SCase cases[] = {
        {"exit", 0, false, false, "Quit?", 1, ""},
        {"exit", 0, true, true, "Quit?", 1, ""},
        {"exit", 0, true, false, "Quit unsaved?", 1, ""},
        {"return_to_main", 0, true, false, "Back unsaved?", 2, ""},
        {"return_to_main", 2, true, false, "Back survival?", 201, ""},
        {"return_to_main", 1, true, false, "", 0, "IsAnimHidden;Push main 1"},
        {"restart_level", 0, true, false, "Restart?", 3, ""},
    };
    // Replaced so that the call shows up in the log and reports the animation as hidden; the row
    // that skips the question expects it before its push.
    ASSERT_TRUE(Run("::q_menuManager.IsAnimHidden <- function() { ::log.push(\"IsAnimHidden\"); return true; };"));
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.param << (c.area ? " area" : "")
                                        << (c.dead ? " dead" : ""));
        ASSERT_TRUE(Run(std::string("::area <- ") + (c.area ? "::loadedArea" : "null") + "; ::dead <- " +
                        (c.dead ? "true" : "false") + ";"));
        EXPECT_TRUE(Build({"main", c.id}, c.id, c.param));
        // Zero stays when no question opens, as in the row with the empty text, whose id and depth
        // are not checked.
        int dialogId = 0;
        float zIndex = 0.0f;
        EXPECT_EQ(Question(&dialogId, &zIndex), c.text);
        if (*c.text)
        {
            EXPECT_EQ(dialogId, c.dialogId);
            EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, String(c.id));
            // The exit question has its own draw order, -100000, while dialogs 2, 201 and 3 use
            // 1000.
            EXPECT_EQ(zIndex, c.dialogId == 1 ? -100000.0f : 1000.0f);
        }
        EXPECT_EQ(TakeLog(), c.log);
        CloseAllWindows();
        // The count of active dialogs is reset by hand, so one case's question can't influence the
        // next case.
        CUIDialogs::m_dialogsActive = 0;
    }
}

TEST_F(GameMenuFactory, TheAnswersMakeTheirCallsAndACancelRefocusesTheAskingRow)
{
    struct SCase
    {
        int dialogId;
        int answer;
        const char* bottom;
        const char* log;
        bool quits;
        int restarts;
    };
    // Answer 0 confirms, 1 cancels. The bottom of the stack decides what is saved first: dialog
    // 201 over "ingame" logs the survival score, then the profile, then the push, while over
    // "main" only the push remains. Dialog 7 is no question of the manager's, so it makes no call
    // but still gives the focus back.
    const SCase cases[] = {
        {1, 0, "main", "", true, 0},
        {1, 0, "ingame", "UpdateProfile", true, 0},
        {2, 0, "ingame", "UpdateProfile;Push main 1", false, 0},
        {2, 0, "main", "Push main 1", false, 0},
        {201, 0, "ingame", "SaveSurvivalScore;UpdateProfile;Push main 1", false, 0},
        {201, 0, "main", "Push main 1", false, 0},
        {3, 0, "ingame", "UpdateProfile;Clear", false, 1},
        {3, 0, "main", "Clear", false, 1},
        {1, 1, "main", "Pop", false, 0},
        {2, 1, "ingame", "Pop", false, 0},
        {201, 1, "ingame", "Pop", false, 0},
        {3, 1, "ingame", "Pop", false, 0},
        {7, 0, "main", "", false, 0},
    };
    // Indexed by dialog id 1 to 3; 201 and 7 lie outside the array and are handled where the id is
    // chosen.
    const char* asking[] = {"", "exit", "return_to_main", "restart_level"};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "dialog " << c.dialogId << " answer " << c.answer << " over " << c.bottom);
        // The answers look at the first entry, so "x" on top must make no difference.
        ASSERT_TRUE(Run(std::string("::stack <- [\"") + c.bottom + "\", \"x\"];"));
        Ptr<CGameMenu> menu(new CGameMenu(UniString(L"Menu"), 0));
        // This row comes first, so the asking row is row 1 and doesn't get the focus merely by
        // being the first.
        menu->AddItemSubMenu(UniString(L"Other"), String("options"), -1, false, -1, String());
        const char* id = c.dialogId == 201 ? "return_to_main" : c.dialogId <= 3 ? asking[c.dialogId] : "credits";
        menu->AddItemSubMenu(UniString(L"Asking"), String(id), -1, false, -1, String());
        menu->Show();
        GGameMenuManager.SetCurrentMenu(String(c.bottom), Ptr<CUIWindow>(menu));
        Tick();
        Tick();
        // Set only after two ticks have settled the menu. Set earlier, the opening itself could
        // use it up and focus the row, and the check would no longer prove anything about the
        // answer.
        GGameMenuManager.m_focusReturnMenu = String(id);
        GSystem.m_running = true;
        // The counter only matters as a difference, since earlier cases have already raised it.
        const int restarts = GGameMenuManager.m_restartRequests;
        TakeLog();
        GGameMenuManager.OnDialogAnswer(c.dialogId, c.answer);
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_EQ(GSystem.m_running, !c.quits);
        EXPECT_EQ(GGameMenuManager.m_restartRequests - restarts, c.restarts);
        if (c.answer != 0 || c.dialogId == 7)
        {
            EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, String(id));
            // The focus must not move within the answer itself; it moves on the next tick.
            EXPECT_FALSE(Button(*menu, 1)->m_hasFocus);
            Tick();
            EXPECT_TRUE(Button(*menu, 1)->m_hasFocus) << "the asking row a tick later";
        }
        CloseAllWindows();
    }
}

TEST_F(GameMenuFactory, AFailedResumeLogsAndAsksTheMainMenuToRefresh)
{
    // The save count is still zero from SetUp, so the request ends without a window.
    EXPECT_FALSE(Build({"main", "resume_game"}, "resume_game", 0)) << "nothing to resume";
    // A count of one makes the manager try the resume, which then fails because no save stands
    // behind the count.
    GSaveSystem.m_saveCount = 1;
    bool refreshed = false;
    struct CListener : IEventListener
    {
        bool* m_flag;
        // Sets the caller's flag and returns true in one expression.
        bool ProcessEvent(String, void*, int, float) override { return *m_flag = true; }
    } listener;
    listener.m_flag = &refreshed;
    GEventManager.RegisterListener(String("refresh_resume_load"), &listener);
    CWarningLog errors(LOG_ERROR);
    EXPECT_FALSE(Build({"main", "resume_game"}, "resume_game", 0));
    EXPECT_EQ(errors.m_lines, std::vector<std::string>{"Cannot resume game!\n"});
    EXPECT_EQ(errors.m_logged.at(0).m_priority, LOG_ERROR);
    // The event is queued, not sent from within the failed build: the flag is still false here and
    // true after the tick.
    EXPECT_FALSE(refreshed);
    Tick();
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(TakeLog(), "");
    // The listener lives on this function's stack, so it has to leave the event manager before the
    // function returns, or the manager would keep a dangling pointer.
    GEventManager.UnregisterListener(&listener);
}

TEST_F(GameMenuFactory, APendingNoticeShowsOnceOverTheNewWindow)
{
    GGameMenuManager.m_pendingInfoText = UniString(L"Profile restored");
    // This request builds no window, as the save count is zero, so the notice has nothing to open
    // over and must survive.
    EXPECT_FALSE(Build({"main", "resume_game"}, "resume_game", 0));
    EXPECT_EQ(GGameMenuManager.m_pendingInfoText, UniString(L"Profile restored")) << "kept for a window";
    EXPECT_TRUE(Build({"main", "options/audio"}, "options/audio", 0));
    EXPECT_EQ(Question(), "Profile restored");
    const std::vector<CUIDialogQuestion*> open = Open<CUIDialogQuestion>();
    ASSERT_EQ(open.size(), 1u);
    // Closing the notice gives the focus back to the window it was opened over.
    EXPECT_EQ(open[0]->m_refocusItem.Get(), static_cast<CUIItem*>(GGameMenuManager.m_currentWindow.Get()));
    EXPECT_TRUE(GGameMenuManager.m_pendingInfoText.IsEmpty());
    CloseAllWindows();
    CUIDialogs::m_dialogsActive = 0;
    // The text was cleared when it was shown, so a second window opens without a question.
    EXPECT_TRUE(Build({"main", "extras"}, "extras", 0));
    EXPECT_EQ(Question(), "");
}
} // namespace
