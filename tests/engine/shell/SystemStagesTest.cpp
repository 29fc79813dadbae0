// The start-up stages, CSystem's own events and quitting, over a script VM
// that holds a small world object and menu-manager object; and the switches
// of the command line.
#include "core/files/FileSystem.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "tests/support/TestGameMenus.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/support/RenderInternals.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"
#include "engine/render/RenderHost.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/SystemClocksTest.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/WarningLog.h"
#include "tools/vuriviruwriter/SampleVuriviru.h"
#include "game/GlobalVars.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// area: what GetArea returns; ready: what InitReady returns.
const char* const Scripts = R"(
    ::area <- null;
    ::ready <- false;
    ::started <- 0;
    ::world <- {
        qm_User = { function IsPlayerActive() { return true; } },
        function GetArea() { return ::area; },
        function SetPaused(paused) {}
    };
    ::menu <- {
        function InitReady() { return ::ready; },
        function StartInitAnimation() { ::started++; }
    };
)";

// Starts each test at stage 1 with no level area, no menu open and an empty event bus. The tests
// then move the engine time by hand, so every delay is exact and nothing waits on a real clock.
class SystemStages : public TSystemClocksTest<ScriptHostTest>
{
protected:
    CTestGameMenus m_menus;

    void SetUp() override
    {
        // The base comes first because the script, the root lookups and the log checks need its
        // open machine.
        TSystemClocksTest::SetUp();
        ASSERT_TRUE(RunScript(Scripts)) << LastError();
        GSquirrel.m_world = Root("world");
        GameMenuState().m_scriptMenuManager = Root("menu");
        GameMenuState().Clear(true);
        GSystem.m_engineTime.store(0.0f);
        GSystem.SetInitStage(1);
        // The number of resources at the start is the base of the progress fraction, so a count
        // kept from an earlier test would give wrong targets.
        GSystem.m_resourcesLeftAtStart = -1;
        GSystem.m_startKeyPressed = false;
        GSystem.m_startHandled = false;
        GSystem.m_benchmarkMode = false;
        GSystem.m_running = true;
        GSystem.m_inputBlocked = false;
        GSystem.m_pauseWord = 0;
        VAutoStartMenu.ForceSet(0);
        // With the lock on, stage 2 also waits for textures; a test that wants to pass without
        // them turns it off.
        VLoadStreamingLock.ForceSet(1);
        GRender.m_pendingCreateCount = 0;
        GRender.m_streamingOps.Clear();
        GEventManager.Clear();
    }
    void TearDown() override
    {
        GEventManager.Clear();
        // The script objects are let go before the base's TearDown, while the machine they belong
        // to is still there.
        GSquirrel.m_world = CScriptObject();
        GameMenuState().m_scriptMenuManager = CScriptObject();
        GameMenuState().Clear(true);
        GSystem.SetInitStage(0);
        TSystemClocksTest::TearDown();
    }

    // One stage step, then the event bus's tick after the given engine time.
    static void Step(float engineTime)
    {
        // The time is stored first, so the stage step and the event bus both work with the new
        // value.
        GSystem.m_engineTime.store(engineTime);
        GSystem.InitStageStep();
        GEventManager.Tick();
    }
};
} // namespace

TEST_F(SystemStages, WaitForScriptsThenFinalizeAfterHalfASecond)
{
    // Nothing is left to stream, so the first step enters stage 2 with the progress target already
    // full. Only the menu scripts hold it there, as InitReady still returns false.
    Step(0.0f);
    EXPECT_EQ(GSystem.GetInitStage(), 2);
    EXPECT_EQ(m_log.Count("System::Init: resurces left=0\n"), 1);
    EXPECT_FLOAT_EQ(GSystem.GetProgressTarget(), 1.0f);
    Step(0.1f);
    EXPECT_EQ(GSystem.GetInitStage(), 2) << "the menu scripts are not ready";

    ASSERT_TRUE(RunScript("::ready = true;"));
    // Entering stage 3 at 0.2 s posts the finalize event, which is due at 0.2 + 0.5 = 0.7 s: the
    // step at 0.6 s is too early and the one at 0.8 s delivers it.
    Step(0.2f);
    EXPECT_EQ(GSystem.GetInitStage(), 3);
    Step(0.6f);
    EXPECT_EQ(GSystem.GetInitStage(), 3) << "the finalize event is due 0.5 s after it was posted";
    Step(0.8f);
    EXPECT_EQ(GSystem.GetInitStage(), 4);
    EXPECT_EQ(m_log.Count("CSystem::InitFinalize\n"), 1);
}

TEST_F(SystemStages, ProgressFollowsTheTexturesLeftToStream)
{
    GRender.m_pendingCreateCount = 4;
    Step(0.0f);
    // The expected targets fit 0.8 + 0.2 * (1 - left / left at start): 4 of 4 left gives 0.8, and
    // 1 of 4 left gives 0.95.
    EXPECT_FLOAT_EQ(GSystem.GetProgressTarget(), 0.8f);
    GRender.m_pendingCreateCount = 1;
    // With the scripts ready, the one texture left is the only thing that can hold stage 2.
    ASSERT_TRUE(RunScript("::ready = true;"));
    Step(0.0f);
    EXPECT_FLOAT_EQ(GSystem.GetProgressTarget(), 0.95f);
    EXPECT_EQ(GSystem.GetInitStage(), 2) << "a texture is still loading";
    VLoadStreamingLock.ForceSet(0);
    Step(0.0f);
    EXPECT_EQ(GSystem.GetInitStage(), 3) << "without the streaming lock nothing is waited for";
}

TEST_F(SystemStages, StartKeyPushesTheMainMenuThenRunsTheAutoexecOnce)
{
    // The variable takes the place of a key press: InitFinalize then sets the start key flag by
    // itself.
    VAutoStartMenu.ForceSet(1);
    // A file that does not exist leaves one log line per attempt, which makes the runs of the
    // autoexec countable.
    GSystem.m_autoexecFile = String("no_such_autoexec.cfg");
    GSystem.InitFinalize();
    EXPECT_TRUE(GSystem.m_startKeyPressed);
    Step(0.0f); // the start is handled; the menu comes one tick later
    EXPECT_TRUE(GSystem.m_startHandled);
    EXPECT_EQ(Root("started").GetInt(), 1);
    EXPECT_EQ(GameMenuState().Size(), 0);
    Step(0.0f);
    EXPECT_EQ(GSystem.GetInitStage(), 5);
    EXPECT_EQ(GameMenuState().Top(), GMenuGameIdMain);
    Step(0.0f);
    EXPECT_EQ(m_log.Count("Cannot execute autoexec file: no_such_autoexec.cfg\n"), 1);

    // Sent by hand, the event is still accepted as the system's own, but the log count stays at 1
    // because the file is not tried again.
    EXPECT_TRUE(GSystem.ProcessEvent(GEventExecAutoexec, nullptr, 0, 0.0f));
    EXPECT_EQ(m_log.Count("Cannot execute autoexec file: no_such_autoexec.cfg\n"), 1) << "runs once per process";
}

TEST_F(SystemStages, LoadedLevelKeepsTheMainMenuAway)
{
    // Any area other than null counts as a loaded level. The event still moves start-up on to
    // stage 5, but no menu is pushed over the level.
    ASSERT_TRUE(RunScript("::area = {};"));
    EXPECT_TRUE(GSystem.ProcessEvent(GEventPushMainMenu, nullptr, 0, 0.0f));
    EXPECT_EQ(GSystem.GetInitStage(), 5);
    EXPECT_EQ(GameMenuState().Size(), 0);
}

TEST_F(SystemStages, OnlyItsOwnEventsAreHandled)
{
    EXPECT_FALSE(GSystem.ProcessEvent(String("eventSomethingElse"), nullptr, 0, 0.0f));
    EXPECT_TRUE(GSystem.ProcessEvent(String(), nullptr, 0, 0.0f)) << "the heartbeat re-posts itself";
    // The two ticks, at 1.5 s and 3 s, give a re-posted event time to come round again; neither
    // may move the stage.
    GSystem.m_engineTime.store(1.5f);
    GEventManager.Tick(); // delivers the heartbeat, which posts the next one
    GSystem.m_engineTime.store(3.0f);
    GEventManager.Tick();
    EXPECT_EQ(GSystem.GetInitStage(), 1) << "nothing else happened";
}

TEST_F(SystemStages, BenchmarkSkipsThePromptAndRunsTheBenchmarkCommand)
{
    GSystem.m_benchmarkMode = true;
    // In benchmark mode this one call reaches stage 5 directly, with no step, no bus tick and no
    // start key.
    GSystem.InitFinalize();
    EXPECT_EQ(GSystem.GetInitStage(), 5);
    EXPECT_FALSE(GSystem.m_startKeyPressed);
}

// The sample loading screen has played 3 s when start-up finalises: its
// prompt starts over from the tree's time then and plays on with the tree.
TEST_F(SystemStages, FinalizeStartsTheLoadingScreensPromptAfresh)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "vuriviru_stages_prompt";
    // Files left by a run that broke off would mix with the fresh sample, so the folder is cleared
    // before it is written.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(WriteSampleVuriviru(String(folder.string().c_str())));
    const String file((folder / "vuriviru" / "vx" / "hud" / "loading_menu.aix").string().c_str());
    CVuriviruObjectPtr loaded(new CVuriviruObject());
    ASSERT_TRUE(loaded->Load(file));
    GSystem.m_loadingScreenId = GVuriviruManager.Start(loaded, 0.2f, 0.0f, true, true);
    // Looked up by id, so that the checks below read the tree the manager is playing.
    const CVuriviruObjectPtr screen = GVuriviruManager.GetById(GSystem.m_loadingScreenId);
    ASSERT_TRUE(screen);
    const CVuriviruObjectPtr prompt = screen->FindItem(String("press_any_key_to_start"), true);
    ASSERT_TRUE(prompt);
    SRenderClocks frameClocks;
    frameClocks.m_gameDelta = frameClocks.m_realDelta = 0.5f;
    // Six ticks of 0.5 s make the 3 s of play. The prompt's start is still 0 after them, so a
    // change by InitFinalize can be told apart.
    for (int frame = 0; frame < 6; ++frame)
        GVuriviruManager.Tick(frameClocks);
    EXPECT_FLOAT_EQ(prompt->timeline_start, 0.0f);

    // Read before InitFinalize, as this is the time the prompt has to take as its new start.
    const float treeTime = screen->m_delta;
    GSystem.InitFinalize();
    EXPECT_TRUE(prompt->visible);
    EXPECT_FLOAT_EQ(prompt->timeline_start, treeTime) << "started at the tree's time";
    GVuriviruManager.Tick(frameClocks);
    ASSERT_TRUE(GVuriviruManager.GetById(GSystem.m_loadingScreenId)) << "the screen plays on";
    // The tree is now at treeTime + 0.5 and the prompt started at treeTime, which leaves 0.5 for
    // the prompt.
    EXPECT_FLOAT_EQ(prompt->m_delta, 0.5f) << "the prompt's own time runs from its start";
    EXPECT_EQ(prompt->m_absolute.m_textRevision, 0) << "its text laid out once";
    EXPECT_STREQ(prompt->m_absolute.m_textFontResource.c_str(), "vx_24");

    // The trees go before the text texture that their text was laid out with.
    GVuriviruManager.Shutdown();
    GTexRes.Shutdown(); // the prompt's text took the shared text texture
    GSystem.m_loadingScreenId = -1;
    std::filesystem::remove_all(folder);
}

TEST_F(SystemStages, QuitOpensTheExitMenuDuringPlay)
{
    // Stage 5, a loaded area and unblocked input together make Quit(false) ask through the exit
    // menu instead of ending the loop. Quit(true) ends it even with that menu open.
    GSystem.SetInitStage(5);
    ASSERT_TRUE(RunScript("::area = {};"));
    GSystem.Quit(false);
    EXPECT_TRUE(GSystem.m_running);
    EXPECT_EQ(GameMenuState().Top(), GMenuGameIdExit);
    GSystem.Quit(false); // the exit menu is already on top
    EXPECT_EQ(GameMenuState().Size(), 1);
    EXPECT_TRUE(GSystem.m_running);
    GSystem.Quit(true);
    EXPECT_FALSE(GSystem.m_running);
}

// Each row breaks one condition for the exit menu: the first has no area, the second has one but
// blocks input. Either is enough to end the loop without a menu.
TEST_F(SystemStages, QuitEndsTheLoopOutsideALevelOrWhileInputIsBlocked)
{
    const struct
    {
        const char* name;
        const char* area;
        bool blocked;
    } cases[] = {{"main menu", "null", false}, {"video playing", "{}", true}};
    for (const auto& c : cases)
    {
        // Set again for each row, since the row before has just cleared it.
        GSystem.m_running = true;
        GSystem.m_inputBlocked = c.blocked;
        // The area text is pasted into the script as source, so "{}" makes an empty table and
        // "null" means no level.
        ASSERT_TRUE(RunScript(std::string("::area = ") + c.area + ";"));
        GSystem.Quit(false);
        EXPECT_FALSE(GSystem.m_running) << c.name;
        EXPECT_EQ(GameMenuState().Size(), 0) << c.name;
    }
}

TEST_F(SystemStages, QuitWaitsForABackgroundLoad)
{
    // There is no area here, so Quit(false) would end the loop as it does in the main menu; the
    // loading state alone prevents it.
    GameMenuState().m_loadingState = 1;
    GSystem.Quit(false);
    GameMenuState().m_loadingState = 0;
    EXPECT_TRUE(GSystem.m_running);
}

// The rows show that a switch is found inside a longer word ("x-autoexec:a.cfg") and that
// "/benchmark" works like "-benchmark". The file name ends at a blank, and "-autoexec:" with
// nothing after it gives an empty name, not the default.
TEST(SystemCommandLine, ReadsItsSwitchesAnywhereInTheText)
{
    const struct
    {
        const char* line;
        const char* autoexec;
        bool benchmark;
        bool safe;
    } cases[] = {
        {"", "autoexec.cfg", false, false},          {"-autoexec:my.cfg -benchmark", "my.cfg", true, false},
        {"/benchmark -autoexec:", "", true, false},  {"-safemode", "autoexec.cfg", false, true},
        {"x-autoexec:a.cfg", "a.cfg", false, false},
    };
    for (const auto& c : cases)
    {
        GSystem.m_commandLine = c.line;
        // Each parse sets all three results anew: the "-safemode" row expects the default file and
        // no benchmark although the row before it had changed both.
        GSystem.ParseCommandLine();
        EXPECT_STREQ(GSystem.m_autoexecFile.c_str(), c.autoexec) << c.line;
        EXPECT_EQ(GSystem.m_benchmarkMode, c.benchmark) << c.line;
        EXPECT_EQ(GSystem.m_safeMode, c.safe) << c.line;
    }
    GSystem.m_commandLine = "";
    GSystem.m_benchmarkMode = false;
    GSystem.m_safeMode = false;
}

// -set:<variable>=<value> sets the variable once the configuration files are
// read; an unknown or read-only name, or a switch without "=", is logged and
// skipped.
class SystemCommandLineSettings : public CGlobalStateTest
{
};

TEST_F(SystemCommandLineSettings, SetWritableVariablesAndSkipTheOthers)
{
    // Two of the settings can be applied. The other three fail for different reasons, an unknown
    // name, a read-only variable and a missing "=", yet are logged with the same words and in the
    // order of the line.
    GSystem.m_commandLine = "-set:d_auto_start_menu=1 -autoexec:x.cfg -set:no_such_variable=3 "
                            "-set:d_draw_menu_level=2 -set:ui_font=big -set:ui_font_size_min";
    GSystem.ParseCommandLine();
    EXPECT_STREQ(GSystem.m_autoexecFile.c_str(), "x.cfg");
    // Cleared between parsing and applying, so the 1 found later can only come from
    // ApplyCommandLineSettings; parsing just collects the settings.
    VAutoStartMenu.ForceSet(0);
    {
        CWarningLog log;
        GSystem.ApplyCommandLineSettings();
        EXPECT_EQ(log.m_lines,
                  (std::vector<std::string>{"-set:no_such_variable=3: no such writable variable, skipped\n",
                                            "-set:d_draw_menu_level=2: no such writable variable, skipped\n",
                                            "-set:ui_font_size_min: no such writable variable, skipped\n"}));
    }
    EXPECT_EQ(VAutoStartMenu.GetInt(), 1);
    EXPECT_EQ(VUIFont.GetValue(), String("big"));
    EXPECT_EQ(VDebugDrawMenuLevel.GetInt(), 0);
    GSystem.m_commandLine = "";
    // Parsing an empty line also empties the collected settings, so none of them reaches a later
    // test.
    GSystem.ParseCommandLine();
    EXPECT_EQ(GSystem.m_commandLineSettings.Count(), 0u);
}

// The sample loading screen as start-up plays it: fading in over 0.2 s of
// engine time, then, once the start is handled, fading out over the shell's
// 0.2 s and leaving the playing set.
TEST_F(SystemStages, TheLoadingScreenFadesInAndLeavesAfterTheStart)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "vuriviru_stages_fades";
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(WriteSampleVuriviru(String(folder.string().c_str())));
    std::ifstream file(folder / "vuriviru" / "vx" / "hud" / "loading_menu.aix", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The sample is registered under the data folder's path, where StartFile looks for the
    // relative name it is given below.
    const String path = GFileSystem.GetDataFolder() + "\\vuriviru\\vx\\hud\\loading_menu.aix";
    GFileSystem.SetVirtualFile(path, text.c_str(), static_cast<uint32_t>(text.size()));

    GSystem.m_loadingScreenId = GVuriviruManager.StartFile(String("vx\\hud\\loading_menu.aix"), 0.2f, 0.0f, true, true);
    // Kept in a local because the system forgets its id as soon as the start is handled, while the
    // tree plays on to fade out.
    const int id = GSystem.m_loadingScreenId;
    ASSERT_GE(id, 0);
    SRenderClocks frame;
    frame.m_realDelta = 0.1f;
    // Each tick adds 0.1 / 0.2 = 0.5 to the fade, which reaches 1 on the second tick and is held
    // there on the third.
    const float fades[] = {0.5f, 1.0f, 1.0f};
    for (const float fade : fades)
    {
        GVuriviruManager.Tick(frame);
        EXPECT_FLOAT_EQ(GVuriviruManager.FindPlaying(id)->m_fade, fade);
    }

    VAutoStartMenu.ForceSet(1);
    GSystem.m_autoexecFile = String("no_such_autoexec.cfg");
    GSystem.InitFinalize();
    // Handling the start begins the fade-out but does not remove the tree: the next tick brings
    // the fade to 1 - 0.1 / 0.2 = 0.5, and the one after it to 0, where the tree leaves the
    // playing set.
    Step(0.0f);
    EXPECT_EQ(GSystem.m_loadingScreenId, -1);
    ASSERT_TRUE(GVuriviruManager.GetById(id)) << "fading out";
    GVuriviruManager.Tick(frame);
    EXPECT_FLOAT_EQ(GVuriviruManager.FindPlaying(id)->m_fade, 0.5f);
    GVuriviruManager.Tick(frame);
    EXPECT_FALSE(GVuriviruManager.GetById(id)) << "gone once faded out";
    EXPECT_EQ(GVuriviruManager.m_playing.Count(), 0u);

    GVuriviruManager.Shutdown();
    GTexRes.Shutdown(); // the prompt's text took the shared text texture
    // Without this, later tests that open the same path would get the sample's text.
    GFileSystem.RemoveVirtualFile(path);
    std::filesystem::remove_all(folder);
}
