// The menu manager's frame without a load: the menu script's calls, the
// full pause, the focus pulse, the overlay and automatic pauses and the
// cursor lock, over the loading fixture's script (its user object answers
// ::cutscene and ::allowPause).
#include "engine/input/Client.h"
#include "engine/input/Input.h"
#include "engine/shell/System.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/world/WorldManagers.h"
#include "game/GlobalVars.h"
#include "platform/steam/UsersSteam.h"
#include "tests/engine/menus/GameMenuLoadingFixture.h"

#include <cmath>
#include <string>

namespace
{
// The overlay as the test sets it.
class COverlayUsers : public CUsersSteam
{
public:
    bool IsExternalInterfaceUp() const override { return m_up; }
    bool m_up = false;
};

class GameMenuTickTest : public GameMenuLoadingTest
{
protected:
    void SetUp() override
    {
        GameMenuLoadingTest::SetUp();
        ASSERT_TRUE(Run(R"(
            ::cutscene <- false;
            ::allowPause <- true;
            ::world.qm_User <- {
                function IsCutscenePlaying() { return ::cutscene; }
                function AllowAutoPause() { ::log.push("AllowAutoPause"); return ::allowPause; }
            };
            ::q_menuManager.Tick <- function() { ::log.push("Tick"); };
            ::q_menuManager.UpdateQueuedEvents <- function() { ::log.push("UpdateQueuedEvents"); };
        )"));
        GUsersService.Install(m_users);
        m_engineTime = GSystem.GetEngineTime();
        m_active = GSystem.m_active;
        m_minimised = GSystem.m_minimised;
        m_initStage = GSystem.GetInitStage();
        m_userActionTime = GSystem.m_userActionTime;
        GSystem.m_engineTime = 1000.0f;
        GSystem.m_userActionTime = 1000.0f;
        GSystem.m_active = true;
        GSystem.m_minimised = false;
        GSystem.SetInitStage(5);
        GGameMenuManager.m_skin = Ptr<CUIWindowSkin>(new CUIWindowSkin);
        GGameMenuManager.m_skin->m_colors[String("Focus")] = 0x80112233u;
        GGameMenuManager.m_primaryFocusColor = 0xFF2040C0u;
        TakeCalls();
    }
    void TearDown() override
    {
        GUsersService.Uninstall(m_users);
        GGameMenuManager.m_externalInterfaceUp = false;
        GGameMenuManager.m_keyNavigation = GGameMenuManager.m_padNavigation = false;
        GGameMenuManager.m_videoMode = 0;
        GGameMenuManager.m_benchmarkMode = false;
        GSaveSystem.m_isSaving = false;
        GSystem.m_engineTime = m_engineTime;
        GSystem.m_userActionTime = m_userActionTime;
        GSystem.m_active = m_active;
        GSystem.m_minimised = m_minimised;
        GSystem.SetInitStage(m_initStage);
        GInput.SetCursorLocked(false, true);
        GameMenuLoadingTest::TearDown();
    }
    static unsigned Color(const char* name) { return GGameMenuManager.m_skin->m_colors[String(name)]; }

    COverlayUsers m_users;
    float m_engineTime = 0.0f;
    float m_userActionTime = 0.0f;
    bool m_active = false;
    bool m_minimised = false;
    int m_initStage = 0;
};
} // namespace

// A load keeps the menu script still; a save skips only its Tick; the full
// pause stops the frame after the focus colours, other upper bits do not.
TEST_F(GameMenuTickTest, TheMenuScriptRunsOnlyWithoutALoadAndStopsAtTheFullPause)
{
    struct SCase
    {
        const char* name;
        bool loading;
        bool saving;
        uint32_t pause;
        const char* calls;
    };
    const SCase cases[] = {
        {"nothing runs", false, false, 0, "Tick;UpdateQueuedEvents"},
        {"a load waits for its frames", true, false, 0, ""},
        {"a save is written", false, true, 0, "UpdateQueuedEvents"},
        {"full pause", false, false, CSystem::FullPause, "Tick"},
        {"full pause asked for, not set", false, false, CSystem::FullPause | CSystem::FullPauseRequested,
         "Tick;UpdateQueuedEvents"},
        {"a pause reason only", false, false, 4, "Tick;UpdateQueuedEvents"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.loading)
        {
            ASSERT_TRUE(GGameMenuManager.RequestLoadMap());
        }
        GSaveSystem.m_isSaving = c.saving;
        GSystem.m_pauseWord = c.pause;
        GGameMenuManager.m_keyNavigation = true;
        // An alpha below the pulse's least (55), so any pulse changes it.
        GGameMenuManager.m_skin->m_colors[String("Focus")] = 0x10112233u;
        TakeCalls();
        GGameMenuManager.Tick();
        EXPECT_EQ(TakeCalls(), c.calls);
        // The focus pulse runs in every frame without a load.
        EXPECT_EQ(Color("Focus") == 0x10112233u, c.loading);
        GSaveSystem.m_isSaving = false;
        GSystem.m_pauseWord = 0;
        GGameMenuManager.ForceStopLoading();
    }
}

// A movement key held into a menu: the first menu opened lets every gameplay
// button go, and so does the last one closed (the death menu's restart
// leaves no button pressed); a frame with the stack unchanged keeps them.
TEST_F(GameMenuTickTest, OpeningOrClosingTheMenusLetsEveryGameplayButtonGo)
{
    const struct
    {
        const char* name;
        const char* stack;
        bool released;
    } steps[] = {
        {"no menu yet", "[]", false},
        {"the pause menu opens", "[\"ingame\"]", true},
        {"one more on top", "[\"ingame\", \"options\"]", false},
        {"back to the game", "[]", true},
        {"still none", "[]", false},
    };
    GGameMenuManager.m_menusOpen = false;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(Run(std::string("::stack <- ") + step.stack + ";"));
        GClient.m_buttons[eButtonMoveForward] = true;
        GClient.m_buttons[eButtonMoveRight] = true;
        GGameMenuManager.Tick();
        EXPECT_EQ(GClient.m_buttons[eButtonMoveForward], !step.released);
        EXPECT_EQ(GClient.m_buttons[eButtonMoveRight], !step.released);
    }
    GClient.ResetState();
}

// Navigating by keys or pad pulses "Focus" between alpha 55 and 255 and
// "PrimaryFocus" towards white; the mouse hides "Focus" and keeps the
// primary colour.
TEST_F(GameMenuTickTest, TheFocusColoursPulseOnlyWhileNavigating)
{
    struct SCase
    {
        const char* name;
        bool keys;
        bool pad;
    };
    const SCase cases[] = {{"mouse", false, false}, {"keys", true, false}, {"pad", false, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GGameMenuManager.m_keyNavigation = c.keys;
        GGameMenuManager.m_padNavigation = c.pad;
        GGameMenuManager.Tick();
        const unsigned focus = Color("Focus");
        const unsigned primary = Color("PrimaryFocus");
        EXPECT_EQ(focus & 0x00FFFFFFu, 0x112233u);
        if (!c.keys && !c.pad)
        {
            EXPECT_EQ(focus >> 24, 0u);
            EXPECT_EQ(primary, 0xFF2040C0u);
            continue;
        }
        EXPECT_GE(focus >> 24, 55u);
        EXPECT_LE(focus >> 24, 255u);
        // Between the base and white, channel by channel.
        EXPECT_GE(primary & 0xFFu, 0xC0u - 1u);
        EXPECT_GE((primary >> 16) & 0xFFu, 0x20u - 1u);
    }
}

// The shadow wanders inside the skin's control padding.
TEST_F(GameMenuTickTest, TheTextShadowWandersWithinThePadding)
{
    GGameMenuManager.m_skin->m_padding = 3.0f;
    GSystem.m_engineDelta = 0.07f;
    for (int frame = 0; frame < 40; ++frame)
    {
        GGameMenuManager.Tick();
        const Vec2 offset = GGameMenuManager.m_skin->m_shadowOffset;
        EXPECT_LE(std::fabs(offset.x), 3.0f);
        EXPECT_LE(std::fabs(offset.y), 3.0f);
        EXPECT_GT(GGameMenuManager.m_shadowInterval, 0.2f - 1e-6f);
        EXPECT_LE(GGameMenuManager.m_shadowInterval, 0.5f);
    }
}

// 180 s without input pause the game with "menu" (seen as a new user action
// at the real time), unless anything of the list holds; an inactive or
// minimised window pauses at once, cutscene or not.
TEST_F(GameMenuTickTest, TheAutomaticPauseWaitsForIdleTimeAndItsConditions)
{
    struct SCase
    {
        const char* name;
        float idle;
        void (*arrange)();
        bool pauses;
        bool asked; // AllowAutoPause called
    };
    const SCase cases[] = {
        {"181 s idle", 181.0f, [] {}, true, true},
        {"179 s idle", 179.0f, [] {}, false, false},
        {"a cutscene plays", 181.0f, [] { Run("::cutscene <- true;"); }, false, false},
        {"a video plays", 181.0f, [] { GGameMenuManager.m_videoMode = 2; }, false, false},
        {"a menu is open", 181.0f, [] { Run("::stack.push(\"ingame\");"); }, false, false},
        {"no level", 181.0f, [] { Run("::area <- null;"); }, false, false},
        {"input blocked", 181.0f, [] { GSystem.BlockEvents(true); }, false, false},
        {"a benchmark runs", 181.0f, [] { GGameMenuManager.m_benchmarkMode = true; }, false, false},
        {"already paused", 181.0f, [] { GSystem.m_pauseWord = 2; }, false, false},
        {"the level refuses", 181.0f, [] { Run("::allowPause <- false;"); }, false, true},
        {"a save is written: not asked", 181.0f, [] { GSaveSystem.m_isSaving = true; }, true, false},
        {"switched off", 181.0f, [] { VGameAutoPause.ForceSet("0"); }, false, false},
        {"inactive window", 1.0f, [] { GSystem.m_active = false; }, true, true},
        {"minimised in a cutscene", 1.0f,
         []
         {
             GSystem.m_minimised = true;
             Run("::cutscene <- true;");
         },
         true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GSystem.m_userActionTime = 1000.0f - c.idle;
        c.arrange();
        TakeCalls();
        GGameMenuManager.Tick();
        EXPECT_EQ(GSystem.m_userActionTime == 1000.0f, c.pauses);
        EXPECT_EQ(TakeCalls().find("AllowAutoPause") != std::string::npos, c.asked);
        ASSERT_TRUE(Run("::cutscene <- false; ::allowPause <- true; ::stack.clear(); ::area <- ::loadedArea;"));
        VGameAutoPause.ForceSet("1");
        GGameMenuManager.m_videoMode = 0;
        GGameMenuManager.m_benchmarkMode = false;
        GSaveSystem.m_isSaving = false;
        GSystem.BlockEvents(false);
        GSystem.m_pauseWord = 0;
        GSystem.m_active = true;
        GSystem.m_minimised = false;
    }
}

// The overlay pauses only an unpaused game with a level, no menu and no
// video, and unpauses only the bit of value 1; its state is followed always.
TEST_F(GameMenuTickTest, TheOverlayPausesOnlyAnUnpausedGame)
{
    struct SCase
    {
        const char* name;
        uint32_t before;
        bool up;
        const char* script;
        uint32_t after;
    };
    const SCase cases[] = {
        {"opens over a running game", 0, true, "", 1},
        {"opens over a paused game", 4, true, "", 4},
        {"closes: bit 1 cleared", 5, false, "", 4},
        {"closes over another pause", 4, false, "", 4},
        {"opens over a menu", 0, true, "::stack.push(\"ingame\");", 0},
        {"opens without a level", 0, true, "::area <- null;", 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GGameMenuManager.m_externalInterfaceUp = !c.up;
        m_users.m_up = c.up;
        GSystem.m_pauseWord = c.before;
        ASSERT_TRUE(Run(c.script));
        GGameMenuManager.Tick();
        EXPECT_EQ(GSystem.GetPauseWord(), c.after);
        EXPECT_EQ(GGameMenuManager.m_externalInterfaceUp, c.up);
        ASSERT_TRUE(Run("::stack.clear(); ::area <- ::loadedArea;"));
        GSystem.m_pauseWord = 0;
    }
}

// Play locks the cursor once start-up is done; a menu frees it, except the
// in-game statistics page (also before its window is built), and so does a
// tool's window shown in play. The level results rebuilt after a page shown
// over them keep the pointer free meanwhile.
TEST_F(GameMenuTickTest, TheCursorIsLockedInPlayAndFreedByAMenu)
{
    struct SCase
    {
        const char* name;
        const char* top;
        int windowMode;  // of a level-completed window; 0 none
        int building;    // the mode of a level-completed window still to be built; 0 none
        bool toolWindow; // a window of the forms manager shown
        int stage;
        bool before;
        bool locked;
    };
    const SCase cases[] = {
        {"play", "", 0, 0, false, 5, false, true},
        {"play during start-up: unchanged", "", 0, 0, false, 4, false, false},
        {"a menu", "ingame", 0, 0, false, 5, true, false},
        {"statistics page", "level_completed", -2, 0, false, 5, false, true},
        {"level completed, another mode", "level_completed", 3, 0, false, 5, true, false},
        {"statistics page before its window", "level_completed", 0, -2, false, 5, false, true},
        {"benchmark results rebuilt after the options", "level_completed", 0, -1, false, 5, false, false},
        {"a tool's window in play", "", 0, 0, true, 5, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GInput.SetCursorLocked(c.before, true);
        if (*c.top)
        {
            ASSERT_TRUE(Run((std::string("::stack.push(\"") + c.top + "\");").c_str()));
        }
        if (c.windowMode != 0)
            GGameMenuManager.m_currentWindow = Ptr<CUIWindow>(new CGameMenuLevelCompleted(c.windowMode));
        if (c.building != 0)
        {
            GGameMenuManager.m_startingMenu = String("level_completed");
            GGameMenuManager.m_startingMenuParam = c.building;
        }
        const Ptr<CUIWindow> tool(c.toolWindow ? new CUIWindow(UniString(L"tool")) : nullptr);
        if (tool)
            GUIFormsManager.m_shownWindows.Insert(tool);
        GSystem.SetInitStage(c.stage);
        GGameMenuManager.Tick();
        EXPECT_EQ(GInput.m_mouse.m_cursorLocked, c.locked);
        if (tool)
        {
            GUIFormsManager.m_shownWindows.Erase(tool);
            tool->Destroy();
        }
        ASSERT_TRUE(Run("::stack.clear();"));
        if (GGameMenuManager.m_currentWindow)
            GGameMenuManager.m_currentWindow->Destroy();
        CUIItem::PerformDestroy();
        GGameMenuManager.m_currentWindow = Ptr<CUIWindow>();
        GGameMenuManager.m_startingMenu = String();
        GGameMenuManager.m_startingMenuParam = 0;
    }
}

// The world's tick hands the queued agent events to the scripts in order,
// each with its text, and the queue is empty afterwards.
TEST_F(GameMenuTickTest, QueuedScriptEventsGoToTheScriptsInOrderOnce)
{
    ASSERT_TRUE(Run(R"(
        function AgentEvent(id, event, text) { ::log.push("AgentEvent " + id + " " + event + " " + text); }
    )"));
    GGameMenuManager.m_queuedScriptEvents.PushBack({4, 19, String("first")});
    GGameMenuManager.m_queuedScriptEvents.PushBack({2, 7, String("second")});
    GWorldMenuManager.Get().SendEvents();
    EXPECT_EQ(TakeCalls(), "AgentEvent 4 19 first;AgentEvent 2 7 second");
    EXPECT_TRUE(GGameMenuManager.m_queuedScriptEvents.Empty());
    GWorldMenuManager.Get().SendEvents();
    EXPECT_EQ(TakeCalls(), "");
}
