// Loads over a script fake: the phases on the "Loading" thread, the main
// thread's moves, the warm-up, the start and the completion, the request
// rules, the progress values, and the mends (a continuation that returns
// nothing, no loading screen, no area, no thread, a stop).
#include "core/system/Thread.h"
#include "engine/shell/System.h"
#include "game/GlobalVars.h"
#include "tests/engine/menus/GameMenuLoadingFixture.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
// A row covers one kind of load, or one path through its continuations. The test expects the log
// to hold phases, then Clear, then start, and the noted states to equal the list exactly.
struct SKindCase
{
    const char* name;
    void (*request)();
    // Both answers are kept as text because they are pasted into script source: "2" becomes ::cont
    // <- 2 before the request.
    const char* cont;   // what Cont answers
    const char* cont2;  // what Cont2 answers
    const char* phases; // the phase methods, in order
    // Has to begin with "LoadingWarmup;": that call is checked together with the phases, and its
    // length is cut off the front before the rest is compared.
    const char* start;  // the calls on the main thread from the warm-up on
    // States are noted only before and after a tick and repeats are merged. The 2.0 s warm-up,
    // several ticks at 0.5 s each, therefore shows as a single 3, while a state entered and left
    // inside one tick doesn't show at all.
    std::vector<int> states;
    const char* warmupLine;
};

const SKindCase KindCases[] = {
    {"map: Cont 2, Cont2 1",
     [] { EXPECT_TRUE(GGameMenuManager.RequestLoadMap()); },
     "2",
     "1",
     "LoadMapInternal;LoadMapInternalCont;LoadMapInternalCont2;LoadMapInternalCont3",
     "LoadingWarmup;LoadingWarmupEnded;InitTime;LoadingIsCompleted",
     {1, 2, 3, 5, 6, 7, 0},
     "LOADING: warmup started: 2.0s\n"},
    {"map: Cont 0 skips the rest",
     [] { EXPECT_TRUE(GGameMenuManager.RequestLoadMap()); },
     "0",
     "1",
     "LoadMapInternal;LoadMapInternalCont",
     "LoadingWarmup;LoadingWarmupEnded;InitTime;LoadingIsCompleted",
     {1, 2, 3, 5, 6, 7, 0},
     "LOADING: warmup started: 2.0s\n"},
    {"map: Cont 1 waits for releases, Cont2 0 skips to Cont3",
     [] { EXPECT_TRUE(GGameMenuManager.RequestLoadMap()); },
     "1",
     "0",
     "LoadMapInternal;LoadMapInternalCont;LoadMapInternalCont2;LoadMapInternalCont3",
     "LoadingWarmup;LoadingWarmupEnded;InitTime;LoadingIsCompleted",
     {1, 2, 3, 5, 6, 7, 0},
     "LOADING: warmup started: 2.0s\n"},
    {"full save",
     [] { EXPECT_TRUE(GGameMenuManager.RequestLoadWorld(true)); },
     "2",
     "1",
     "LoadSaveGameInternal;LoadSaveGameInternalCont;LoadSaveGameInternalCont2;LoadSaveGameInternalCont3",
     "LoadingWarmup;LoadingWarmupEnded;InitTime;LoadingIsCompleted",
     {1, 2, 3, 5, 6, 7, 0},
     "LOADING: warmup started: 2.0s\n"},
    {"normal save: 5, 6 and 7 in one frame",
     [] { EXPECT_TRUE(GGameMenuManager.RequestLoadWorld(false)); },
     "2",
     "1",
     "LoadSaveGameInternal;LoadSaveGameInternalCont;LoadSaveGameInternalCont2;LoadSaveGameInternalCont3",
     "LoadingWarmup;LoadingWarmupEnded;InitTime;LoadingIsCompletedNormalSave",
     {1, 2, 3, 7, 0},
     "LOADING: warmup started: 0.0s\n"},
    {"restart",
     [] { GGameMenuManager.RequestRestartMap(); },
     "2",
     "1",
     "RestartGame true;RestartGameCont;RestartGameCont2;RestartGameCont3",
     "LoadingWarmup;LoadingWarmupEnded;InitTime;LoadingIsCompleted",
     {1, 2, 3, 5, 6, 7, 0},
     "LOADING: warmup started: 2.0s\n"},
};
} // namespace

TEST_F(GameMenuLoadingTest, EachKindRunsItsPhasesOnTheThreadThenWarmsUpAndStartsOnAKey)
{
    for (const SKindCase& c : KindCases)
    {
        SCOPED_TRACE(c.name);
        // Set before the request, because the script VM belongs to the loading thread while the
        // phases run.
        ASSERT_TRUE(Run(std::string("::cont <- ") + c.cont + "; ::cont2 <- " + c.cont2 + ";"));
        CWarningLog log(LOG_INFO | LOG_WARNING | LOG_ERROR);
        TakeCalls();
        c.request();
        // The number is the request's own and is read back before any frame runs: a map load logs
        // "RequestLoad (1)", a normal save "RequestLoad (3)".
        EXPECT_TRUE(log.HasLine(std::string("RequestLoad (") + std::to_string(GGameMenuManager.m_loadRequest) + ")\n"));
        // Seeded by hand with the state right after the request. RunFramesUntil turns 1 into 2
        // before it first notes a state, so the leading 1 of each list would otherwise be missing.
        std::vector<int> states{GGameMenuManager.GetLoadingState()};
        // The thread's phases before the warm-up; the rest on this thread.
        RunFramesUntil(states, [] { return GGameMenuManager.GetLoadingState() == 3; });
        // Clear has to fall between the last phase and LoadingWarmup. Taking the log here also
        // empties it, so the later check sees only what follows the start of the warm-up.
        EXPECT_EQ(TakeCalls(), std::string(c.phases) + ";Clear;LoadingWarmup");
        EXPECT_EQ(GGameMenuManager.m_loadingThread, nullptr) << "joined before the warm-up";
        // Both world flags hold from the start of the warm-up; they are checked again after the
        // finalize, when they must be off.
        EXPECT_TRUE(m_world->m_warmup);
        EXPECT_TRUE(m_world->m_loadGameWarmup);
        RunFramesUntil(states, [] { return GGameMenuManager.GetLoadingState() == 7; });
        EXPECT_EQ(GGameMenuManager.m_loadRequest, 0) << "a new request is taken from state 6 on";
        GGameMenuManager.LoadingFinalize(); // the key's release
        states.push_back(GGameMenuManager.GetLoadingState());
        EXPECT_EQ(states, c.states);
        // For a map load, "LoadingWarmup;LoadingWarmupEnded;InitTime;LoadingIsCompleted" is cut to
        // "LoadingWarmupEnded;InitTime;LoadingIsCompleted", since the first call was already taken
        // at state 3.
        EXPECT_EQ(TakeCalls(), std::string(c.start).substr(std::string("LoadingWarmup;").size()));
        EXPECT_TRUE(log.HasLine(c.warmupLine));
        EXPECT_TRUE(log.HasLine("LOADING: LoadingFinalize 7, m_levelStartsWithChapter=0\n"));
        EXPECT_TRUE(GGameMenuManager.m_loadingFinalized);
        EXPECT_FALSE(GSystem.m_inputBlocked);
        EXPECT_FALSE(m_world->m_warmup) << "the world's warm-up ends with the load";
        EXPECT_FALSE(m_world->m_loadGameWarmup);
    }
}

TEST_F(GameMenuLoadingTest, ASecondRequestChangesNothingUntilStateSix)
{
    ASSERT_TRUE(Run("::cont <- 2; ::cont2 <- 1;"));
    ASSERT_TRUE(GGameMenuManager.RequestLoadMap());
    // Kept to show that the refused requests neither replace nor end the running thread. No frame
    // has run yet, so the load is still in state 1 with its thread waiting.
    CThread* thread = GGameMenuManager.m_loadingThread;
    EXPECT_FALSE(GGameMenuManager.RequestLoadWorld(true));
    EXPECT_FALSE(GGameMenuManager.LoadingStart(true));
    const int restarts = GGameMenuManager.m_restartRequests;
    GGameMenuManager.RequestRestartMap();
    EXPECT_EQ(GGameMenuManager.m_restartRequests, restarts + 1) << "a restart is still heard";
    EXPECT_EQ(GGameMenuManager.m_loadRequest, 1);
    EXPECT_EQ(GGameMenuManager.m_loadingThread, thread);
    std::vector<int> states;
    RunFramesUntil(states, [] { return GGameMenuManager.GetLoadingState() == 6; });
    // The script can be changed from here again, because the first load's thread was joined before
    // its warm-up. With 0 the second load needs only its first two phases.
    ASSERT_TRUE(Run("::cont <- 0;"));
    EXPECT_TRUE(GGameMenuManager.RequestLoadWorld(false)) << "taken at state 6";
    // 3 is the normal save's number; it has replaced the map load's 1, so the new request really
    // took over.
    EXPECT_EQ(GGameMenuManager.m_loadRequest, 3);
}

TEST_F(GameMenuLoadingTest, TheScriptScreenEndsOnLoadingStopThenBringsUpTheMainMenu)
{
    for (const bool mainMenuDisabled : {false, true})
    {
        SCOPED_TRACE(mainMenuDisabled ? "main menu disabled" : "main menu");
        // A global setting that outlives the test, so it is put back to "0" after the loop.
        VDebugMainMenuDisabled.ForceSet(mainMenuDisabled ? "1" : "0");
        ASSERT_TRUE(GGameMenuManager.LoadingStart(false));
        // Drops whatever the start itself logged. The comparison at the end covers the wait and
        // the stop, and shows that a script screen reaches state 7 without calling a phase method
        // or a warm-up.
        TakeCalls();
        std::vector<int> states;
        RunFramesUntil(states, [] { return GGameMenuManager.GetLoadingState() == 7; });
        GGameMenuManager.Tick();
        EXPECT_EQ(GGameMenuManager.GetLoadingState(), 7) << "open until the script closes it";
        EXPECT_EQ(GGameMenuManager.LoadingStop(false), 0.0f);
        GGameMenuManager.Tick();
        EXPECT_EQ(GGameMenuManager.GetLoadingState(), 0);
        EXPECT_EQ(GGameMenuManager.m_loadRequest, 0);
        EXPECT_EQ(TakeCalls(), mainMenuDisabled ? "" : "StartInitAnimation");
    }
    VDebugMainMenuDisabled.ForceSet("0");
}

TEST_F(GameMenuLoadingTest, AMapStateSwitchPassesItsValueToTheWorldScript)
{
    struct SCase
    {
        const char* keep; // what TrySaveGameFromMapstateChange answers
        bool blocked;     // input stays blocked (and the game paused)
    };
    for (const SCase& c : {SCase{"true", true}, SCase{"false", false}})
    {
        SCOPED_TRACE(c.keep);
        ASSERT_TRUE(Run(std::string("::keep <- ") + c.keep + ";"));
        TakeCalls();
        m_world->m_currentMapState = String("day");
        m_world->m_pendingMapState = String("night");
        // The 42 is there to be followed: it must arrive in the script as
        // "TrySaveGameFromMapstateChange 42", after which the stored value goes back to -1.
        GGameMenuManager.RequestMapStateChange(false, 42);
        std::vector<int> states;
        // Waits for the end of the load and not for state 7: a map-state switch finalizes without
        // the test calling LoadingFinalize.
        RunFramesUntil(states, [] { return GGameMenuManager.m_loadingFinalized; });
        EXPECT_EQ(TakeCalls(), "TrySaveGameFromMapstateChange 42");
        EXPECT_EQ(m_world->m_currentMapState, String("night")) << "the world made the switch";
        EXPECT_TRUE(m_world->m_mapStates[String("night")].m_cached);
        EXPECT_FALSE(m_world->m_mapStates[String("day")].m_cached);
        EXPECT_EQ(GGameMenuManager.m_mapStateValue, -1);
        EXPECT_EQ(GSystem.m_inputBlocked, c.blocked);
        // The "true" row ends with input still blocked. Without this the "false" row would start
        // from that leftover block.
        GSystem.BlockEvents(false);
    }
}

TEST_F(GameMenuLoadingTest, ProgressWithAThreadKeepsTheReportedValues)
{
    ASSERT_TRUE(Run("::cont <- 2; ::cont2 <- 1;"));
    ASSERT_TRUE(GGameMenuManager.RequestLoadMap());
    // No frame runs in this test, so the thread stays waiting at state 1 and can't report values
    // of its own. After (0.3, 0.5) and (0.2, 0.6) the progress stays at 0.3, as the lower report
    // doesn't pull it back, while the target rises to 0.6.
    GGameMenuManager.LoadingTick(0.3f, 0.5f);
    GGameMenuManager.LoadingTick(0.2f, 0.6f);
    EXPECT_FLOAT_EQ(GGameMenuManager.m_loadingProgress, 0.3f);
    EXPECT_FLOAT_EQ(GGameMenuManager.m_loadingProgressConfirmed, 0.3f);
    EXPECT_FLOAT_EQ(GGameMenuManager.m_loadingProgressTarget, 0.6f);
    // The bar moves forward only; each request starts it at 0.01.
    float shown = 0.5f;
    // Works without a screen. The position passed by reference is the one that moves, here from
    // 0.5 to 0.6; the manager's own stays at the 0.01 the request gave it.
    GGameMenuManager.SetProgressBarPosition(nullptr, 0.4f, shown, false);
    EXPECT_FLOAT_EQ(shown, 0.5f);
    GGameMenuManager.SetProgressBarPosition(nullptr, 0.6f, shown, false);
    EXPECT_FLOAT_EQ(shown, 0.6f);
    EXPECT_FLOAT_EQ(GGameMenuManager.m_progressBarPosition, 0.01f);
}

// The mends: each load ends instead of being stuck.
TEST_F(GameMenuLoadingTest, ALoadThatCannotGoOnEnds)
{
    struct SCase
    {
        const char* name;
        const char* setup;
        bool screen;
        const char* logged;
        const char* calls; // after the request, up to the end
    };
    // The three loads stop at different points. A Cont without an answer skips Cont2, shuts the
    // level script down and pushes the main menu. A missing area ends the load after Clear, before
    // LoadingWarmup. A missing screen runs every step to completion and then finalizes without a
    // key.
    const SCase cases[] = {
        {"a save's Cont gives nothing", "::cont <- null; ::cont2 <- 1;", true,
         "LOADING FAILED: LoadSaveGameInternalCont returned nothing\n",
         "LoadSaveGameInternal;LoadSaveGameInternalCont;Clear;StopGame;Release;Initialize;Push main 0"},
        {"no area at the warm-up", "::cont <- 2; ::cont2 <- 1; ::area = null;", true,
         "LOADING FAILED: level not found!\n",
         "LoadSaveGameInternal;LoadSaveGameInternalCont;LoadSaveGameInternalCont2;LoadSaveGameInternalCont3;Clear"},
        {"no loading screen: no prompt", "::cont <- 2; ::cont2 <- 1;", false, "LOADING: no loading screen\n",
         "LoadSaveGameInternal;LoadSaveGameInternalCont;LoadSaveGameInternalCont2;LoadSaveGameInternalCont3;Clear;"
         "LoadingWarmup;LoadingWarmupEnded;InitTime;LoadingIsCompleted"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetLoadingScreen(c.screen);
        // Undoes the null area of an earlier row. It has to come before the row's own setup, which
        // may clear the area again.
        ASSERT_TRUE(Run("::area = ::loadedArea;"));
        ASSERT_TRUE(Run(c.setup));
        CWarningLog log(LOG_INFO | LOG_WARNING | LOG_ERROR);
        TakeCalls();
        ASSERT_TRUE(GGameMenuManager.RequestLoadWorld(true));
        std::vector<int> states;
        // The test never calls LoadingFinalize here, so the load must finalize itself; one that
        // got stuck would keep this loop running.
        RunFramesUntil(states, [] { return GGameMenuManager.m_loadingFinalized; });
        EXPECT_TRUE(log.HasLine(c.logged));
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(GGameMenuManager.GetLoadingState(), 0);
        EXPECT_EQ(GGameMenuManager.m_loadRequest, 0);
        EXPECT_EQ(GGameMenuManager.m_loadingThread, nullptr);
        EXPECT_FALSE(GSystem.m_inputBlocked);
    }
}

TEST_F(GameMenuLoadingTest, WithoutAThreadThePhasesRunInTheRequestAndTheStepCompletes)
{
    VDisableLoadingThread.ForceSet("1");
    ASSERT_TRUE(Run("::cont <- 2; ::cont2 <- 1;"));
    TakeCalls();
    // False doesn't mean refused here: the phases have already run inside the call, and the frames
    // below carry the same load on to state 7.
    EXPECT_FALSE(GGameMenuManager.RequestLoadMap());
    EXPECT_EQ(TakeCalls(), "LoadMapInternal;LoadMapInternalCont;LoadMapInternalCont2;LoadMapInternalCont3");
    EXPECT_EQ(GGameMenuManager.m_loadingThread, nullptr);
    std::vector<int> states;
    RunFramesUntil(states, [] { return GGameMenuManager.GetLoadingState() == 7; });
    GGameMenuManager.LoadingFinalize();
    EXPECT_EQ(GGameMenuManager.m_loadRequest, 0);
    EXPECT_TRUE(GGameMenuManager.m_loadingFinalized);
    EXPECT_FALSE(GSystem.m_inputBlocked);
    VDisableLoadingThread.ForceSet("0");
}

// A stop at shutdown ends the thread wherever it is and ends the load.
TEST_F(GameMenuLoadingTest, AStopEndsTheThreadWhileItWaitsOrRunsItsPhases)
{
    struct SCase
    {
        const char* name;
        // When false, the state stays 1 and the thread never gets as far as the script, so the log
        // must not begin with a phase method.
        bool running; // the frame loop has moved the state to 2
    };
    for (const SCase& c : {SCase{"waiting for the loading frames", false}, SCase{"calling Cont again", true}})
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run("::cont <- 3;")); // neither 1 nor 2: called again on every pass
        ASSERT_TRUE(GGameMenuManager.RequestLoadWorld(true));
        if (c.running)
        {
            GGameMenuManager.SetLoadingState(2);
            // Poll until the thread calls Cont over and over (the script
            // VM is the thread's meanwhile).
            while (Phase() != 3)
            {
                GGameMenuManager.Tick();
                CThread::Sleep(1);
            }
        }
        GGameMenuManager.ForceStopLoading();
        // Read only after the stop, when the thread no longer uses the script. How often Cont was
        // called depends on timing, so just the start of the log is compared.
        EXPECT_EQ(TakeCalls().find("LoadSaveGameInternal") == 0, c.running);
        EXPECT_EQ(GGameMenuManager.m_loadingThread, nullptr);
        EXPECT_EQ(GGameMenuManager.GetLoadingState(), 0);
        EXPECT_EQ(GGameMenuManager.m_loadRequest, 0);
        EXPECT_TRUE(GGameMenuManager.m_loadingFinalized);
    }
}

#if IRONVALE_CHECKED
// A load runs in the published world; one asked for without it stops the
// checked tree where it starts.
using GameMenuLoadingDeathTest = GameMenuLoadingTest;

TEST_F(GameMenuLoadingDeathTest, ALoadWithoutAWorldStopsTheCheckedTree)
{
    const struct
    {
        const char* name;
        std::function<void()> request;
    } cases[] = {
        {"a map", [] { GGameMenuManager.RequestLoadMap(); }},
        {"a map-state switch", [] { GGameMenuManager.RequestMapStateChange(false, 1); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The statement runs in a child process, so clearing GWorld there leaves this process's
        // world published for the next case. The pattern accepts any line number but ties the
        // assertion to GameMenuLoading.cpp; moving the check to another source file breaks the
        // match.
        EXPECT_DEATH(
            {
                GWorld = nullptr;
                c.request();
            },
            "ASSERT! .*GameMenuLoading\\.cpp\\([0-9]+\\): GWorld != nullptr");
    }
}
#endif
