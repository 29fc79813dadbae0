// The default commands against a small script world that records every call
// the commands make into ::calls.
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "tests/support/TestGameMenus.h"
#include "core/messaging/Pipe.h"
#include "engine/render/LevelShot.h"
#include "tests/support/RenderInternals.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/System.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/console/ConsoleTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The common "zzconsole_" prefix gives the completion test a set of exactly two names. One starts
// non-zero and the other zero, which covers both directions of toggle.
CVar VConsoleTestAlpha(String("zzconsole_alpha"), String("5"), 0, CVar::CVarInformation("", CVar::eTypeInt));
CVar VConsoleTestBeta(String("zzconsole_beta"), String("0"), 0, CVar::CVarInformation("", CVar::eTypeInt));

const char* const Scripts = R"(
    ::calls <- [];
    ::area <- null;
    ::briefing <- false;
    ::upgrades <- true;
    ::world <- {
        qm_User = {
            function BriefingPaused() { return ::briefing; },
            function AllowUpgrades() { return ::upgrades; },
            function ShowIngameStatus() { ::calls.append("status"); }
        },
        function GetArea() { return ::area; },
        function SetDifficulty(d) { ::calls.append("difficulty " + d); },
        function AddGlobalEvent(delay, closure) { ::calls.append("event " + delay); ::pending <- closure; }
    };
    ::q_World <- {
        function TrySaveGame(kind, flag, ai) { ::calls.append("save " + kind + " " + flag + " " + ai); }
    };
    ::q_Common <- {
        function ExternalSetParams(...) {
            local text = "params";
            for (local i = 0; i < vargc; i++) text += " " + vargv[i];
            ::calls.append(text);
        }
    };
    ::LoadMap <- function(name) { ::calls.append("map " + name); };
    ::menuScript <- { function Clear() { ::calls.append("clear"); } };
)";

// Leaves out "help", which is expected to work before start-up has finished and is checked
// separately.
const char* const AllDefaultCommands[] = {"quit",
                                          "menu",
                                          "ingame_status",
                                          "start_level",
                                          "menu_upgrades",
                                          "menu_achievements",
                                          "vid_restart",
                                          "vid_restart_full",
                                          "exec",
                                          "save",
                                          "load",
                                          "quicksave",
                                          "quickload",
                                          "restart",
                                          "_version",
                                          "toggle",
                                          "benchmark",
                                          "map",
                                          "sqrun",
                                          "s_time_multiplier",
                                          "unstream_textures",
                                          "screenshot"};
} // namespace

// Runs the default commands with a script world, a menu stub and the global systems in a known
// state. SetUp starts the script host, loads the recording scripts and hands their tables to the
// engine. Tests then send command lines with RunLine and compare the answer, the engine's state
// and the calls the scripts recorded.
class DefaultCommands : public ScriptHostTest
{
protected:
    CTestGameMenus m_menus;
    void SetUp() override
    {
        // The script machine has to exist before scripts can run and before Root can fetch their
        // tables.
        ScriptHostTest::SetUp();
        ASSERT_TRUE(RunScript(Scripts)) << LastError();
        GSquirrel.m_world = Root("world");
        GameMenuState().m_scriptMenuManager = Root("menuScript");
        ResetWorld();
        // Stage 5 counts as finished start-up; at stage 4 the commands still refuse.
        GSystem.SetInitStage(5);
        GSystem.m_running = true;
    }
    void TearDown() override
    {
        // The globals hold references into the script machine, so they are let go before the base
        // class takes the host down.
        GSquirrel.m_world = CScriptObject();
        GameMenuState().m_scriptMenuManager = CScriptObject();
        ResetWorld();
        GSystem.SetInitStage(0);
        // The "quit" test clears this flag, and the system object outlives the test.
        GSystem.m_running = true;
        GSystem.SetTimeMultiplier(1.0f);
        ScriptHostTest::TearDown();
    }
    // Resets the engine side and is also used between the cases of a test. The script side, such
    // as ::area, ::briefing and the recorded calls, is left alone.
    void ResetWorld()
    {
        GameMenuState().Clear(true);
        GameMenuState().m_benchmarkMode = false;
        m_menus.m_survival = false;
        m_menus.m_currentDifficulty = 0;
        m_menus.m_restartRequests = 0;
        m_menus.m_lastParameter = 0;
        GameMenuState().m_loadingState = 0;
        GSaveSystem.m_lastLoad = String();
        GRender.GetCurrentRenderList().m_videoRestart = 0;
        GRender.m_unstreamAllTextures = false;
        VConsoleTestAlpha.ForceSet(5);
        VConsoleTestBeta.ForceSet(0);
    }

    // An ASSERT in a helper leaves the helper and not the test, so a failure here is reported
    // while the calling test goes on.
    void LoadLevel() { ASSERT_TRUE(RunScript("::area <- {};")); }
    void Set(const std::string& assignment) { ASSERT_TRUE(RunScript(assignment + ";")) << LastError(); }

    // The calls the scripts saw, in order, then forgotten.
    std::vector<std::string> Calls()
    {
        // Reading empties the record, so each check sees just the calls made since the one before.
        // A test can also call this for its clearing effect alone.
        std::vector<std::string> calls;
        CScriptObject list = Root("calls");
        for (int i = 0; i < list.GetSize(); ++i)
            calls.emplace_back(list.GetString(i));
        // EXPECT and not ASSERT, because gtest's fatal checks need a function that returns void.
        EXPECT_TRUE(RunScript("::calls.clear();"));
        return calls;
    }
};

// Start-up is held one stage short. A level is loaded and two arguments are passed, so that a
// refusal can't come from a missing level or a missing parameter.
TEST_F(DefaultCommands, EveryCommandButHelpRefusesSilentlyBeforeStartUpHasFinished)
{
    GSystem.SetInitStage(4);
    LoadLevel();
    for (const char* name : AllDefaultCommands)
    {
        EXPECT_EQ(RunLine((std::string(name) + " 1 1").c_str()), (SCommandAnswer{false, ""})) << name;
        // Help calls are answered at this stage too; the refusal concerns execution.
        EXPECT_EQ(RunLine(name, CCommands::eCommandCallHelp).ok, true) << name;
    }
    EXPECT_EQ(RunLine("help"), (SCommandAnswer{true, ""}));
    EXPECT_TRUE(Calls().empty());
    // Shows that the refused "quit" had no effect. The menu count below does the same for the menu
    // commands.
    EXPECT_TRUE(GSystem.m_running);
    EXPECT_EQ(GameMenuState().Size(), 0);
}

// Stage 0 makes the point that help texts don't depend on start-up.
TEST_F(DefaultCommands, HelpModeAnswers)
{
    GSystem.SetInitStage(0);
    // Commands without a help text still succeed, with an empty answer, so a caller can't take an
    // empty text for a failure.
    const std::pair<const char*, const char*> cases[] = {
        {"help", "help\nPrints list of all console commands."},
        {"sqrun", "sqrun <file> *<param1> *<param2> ...\nRun external squirrel file (by default in data/scripts/debug "
                  "directory)."},
        {"restart", "restart\nRestarts current level."},
        {"save", "save\nSaves game."},
        {"load", "load\nLoads game."},
        {"map", "map <name>        Load map from moth mesh."},
        {"toggle", "Usage: toggle <variable>"},
        {"quit", ""},
        {"quicksave", ""},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(RunLine(name, CCommands::eCommandCallHelp), (SCommandAnswer{true, text})) << name;
}

// A non-zero value becomes 0 and zero becomes 1, so 5 turns into 0 and not into -5 or 4. A
// read-only variable is refused with a message and keeps its value. Without a name the command
// succeeds and does nothing.
TEST_F(DefaultCommands, ToggleFlipsAVariableAndReportsIt)
{
    const std::pair<const char*, SCommandAnswer> cases[] = {
        {"toggle zzconsole_alpha", {true, "zzconsole_alpha=\"0\""}},
        {"toggle zzconsole_beta", {true, "zzconsole_beta=\"1\""}},
        {"toggle zzconsole_none", {false, "Unknown variable: zzconsole_none"}},
        {"toggle s_scripts_compiled_file", {false, "s_scripts_compiled_file is readonly"}},
        {"toggle", {true, ""}},
    };
    for (const auto& [line, answer] : cases)
        EXPECT_EQ(RunLine(line), answer) << line;
    EXPECT_EQ(VConsoleTestAlpha.GetInt(), 0);
    EXPECT_EQ(VConsoleTestBeta.GetInt(), 1);
    EXPECT_STREQ(VScriptsCompiledFile.GetValue().c_str(), "data_scripts.bin");
}

// One match gives the full name and a space, ready for the next word. Several give their longest
// common start as the new line and the names as text, each padded to 20 characters:
// "zzconsole_alpha" has 15 and gets five blanks.
TEST_F(DefaultCommands, ToggleHelpCompletesVariableNames)
{
    CCommands::CCommandCallReturn result;
    ASSERT_TRUE(GCommands.Execute(CCommands::eCommandCallHelp, String("toggle zzconsole_a"), result));
    EXPECT_STREQ(result.m_newInputLine.c_str(), "toggle zzconsole_alpha ");
    EXPECT_STREQ(result.m_text.c_str(), "");

    // A fresh result for each call, so that text left from the previous one can't be mistaken for
    // the new answer.
    result = CCommands::CCommandCallReturn();
    ASSERT_TRUE(GCommands.Execute(CCommands::eCommandCallHelp, String("toggle zzcon"), result));
    EXPECT_STREQ(result.m_newInputLine.c_str(), "toggle zzconsole_");
    EXPECT_STREQ(result.m_text.c_str(), "zzconsole_alpha     zzconsole_beta      ");

    result = CCommands::CCommandCallReturn();
    // No match is not an error: the call succeeds and both strings stay empty, which leaves the
    // caller's input line as it is.
    ASSERT_TRUE(GCommands.Execute(CCommands::eCommandCallHelp, String("toggle zzzz_nothing"), result));
    EXPECT_STREQ(result.m_newInputLine.c_str(), "");
    EXPECT_STREQ(result.m_text.c_str(), "");
}

// A missing, negative, non-numeric or zero argument is refused and leaves the multiplier at 1.
// Zero is the boundary case and lies on the refused side.
TEST_F(DefaultCommands, TimeMultiplierTakesOnlyPositiveNumbers)
{
    for (const char* line :
         {"s_time_multiplier", "s_time_multiplier -1", "s_time_multiplier abc", "s_time_multiplier 0"})
    {
        EXPECT_EQ(RunLine(line), (SCommandAnswer{false, ""})) << line;
        EXPECT_EQ(GSystem.GetTimeMultiplier(), 1.0f) << line;
    }
    // The changed multiplier is global; TearDown puts it back to 1.
    EXPECT_EQ(RunLine("s_time_multiplier 0.5"), (SCommandAnswer{true, ""}));
    EXPECT_EQ(GSystem.GetTimeMultiplier(), 0.5f);
}

TEST_F(DefaultCommands, ExecRunsACommandFile)
{
    EXPECT_EQ(RunLine("exec"), (SCommandAnswer{false, "Usage: exec <file>"}));
    const char* path = "console_exec_test.cfg";
    FILE* file = fopen(path, "w");
    ASSERT_NE(file, nullptr);
    // Inside a command file, a variable's name followed by a quoted value assigns it.
    fputs("zzconsole_alpha \"7\"\n", file);
    // Closed before the command runs, so that the buffered text is in the file when it is read.
    fclose(file);
    EXPECT_EQ(RunLine("exec console_exec_test.cfg"), (SCommandAnswer{true, ""}));
    EXPECT_EQ(VConsoleTestAlpha.GetInt(), 7);
    EXPECT_EQ(RunLine("exec no_such_file.cfg"), (SCommandAnswer{true, ""})) << "the file's result is ignored";
    remove(path);
}

TEST_F(DefaultCommands, StartLevelSetsDifficultyAndPushesTheNewGameMenu)
{
    // Holds the value passed on to the pushed menu and the difficulty the scripts and the variable
    // are expected to get.
    struct SCase
    {
        const char* line;
        int parameter;
        int difficulty;
    };
    // A missing argument and 0 both end up as 1, so the difficulty set here does not go below 1.
    for (const SCase& test : {SCase{"start_level", 1, 1}, SCase{"start_level 0", 1, 1}, SCase{"start_level 2 3", 3, 3}})
    {
        // Set to 1 before each run, so that the 0 checked below must come from the command.
        VEnableArrow.ForceSet(1);
        EXPECT_EQ(RunLine(test.line), (SCommandAnswer{true, ""})) << test.line;
        // Calls empties the record as well, so each run has to produce exactly one difficulty call
        // of its own.
        EXPECT_EQ(Calls(), std::vector<std::string>{"difficulty " + std::to_string(test.difficulty)}) << test.line;
        EXPECT_EQ(VGameDifficulty.GetInt(), test.difficulty) << test.line;
        EXPECT_EQ(VEnableArrow.GetInt(), 0) << test.line;
        EXPECT_STREQ(GameMenuState().Top().c_str(), "new_game") << test.line;
        EXPECT_EQ(m_menus.m_lastParameter, test.parameter) << test.line;
    }
}

// A command whose condition isn't met still reports success without text, so the checks look at
// the menu count and the recorded calls instead of the answer.
TEST_F(DefaultCommands, MenuCommandsFollowTheirConditions)
{
    // No level: the level-bound commands do nothing, "menu" still opens.
    for (const char* line : {"ingame_status", "menu_upgrades", "menu_achievements", "restart"})
        EXPECT_EQ(RunLine(line), (SCommandAnswer{true, ""})) << line;
    EXPECT_EQ(GameMenuState().Size(), 0);
    EXPECT_EQ(RunLine("menu"), (SCommandAnswer{true, ""}));
    EXPECT_STREQ(GameMenuState().Top().c_str(), "ingame");

    // The menu opened above would itself count in the checks that follow.
    GameMenuState().Clear(true);
    LoadLevel();
    Set("::briefing <- true");
    RunLine("menu");
    RunLine("menu_upgrades");
    EXPECT_EQ(GameMenuState().Size(), 0) << "a paused briefing keeps the menus closed";
    Set("::briefing <- false");

    RunLine("ingame_status");
    // Exactly one entry, although the command also ran before the level was loaded: that first run
    // called no script.
    EXPECT_EQ(Calls(), std::vector<std::string>{"status"});

    RunLine("menu_achievements");
    RunLine("menu_achievements"); // the only open menu is the achievements menu: again
    EXPECT_EQ(GameMenuState().Size(), 2);
    RunLine("menu_achievements"); // two open: nothing
    EXPECT_EQ(GameMenuState().Size(), 2);

    // Removes the two achievements menus, so that the size check that follows depends on the
    // upgrades flag alone.
    GameMenuState().Clear(true);
    Set("::upgrades <- false");
    RunLine("menu_upgrades");
    EXPECT_EQ(GameMenuState().Size(), 0);
    Set("::upgrades <- true");
    RunLine("menu_upgrades");
    EXPECT_STREQ(GameMenuState().Top().c_str(), "upgrades");

    RunLine("restart");
    // Restarting clears the script menus and then leaves the restart to the menu side as a
    // request.
    EXPECT_EQ(Calls(), std::vector<std::string>{"clear"});
    // One request after two runs, as the run without a level asked for none.
    EXPECT_EQ(m_menus.m_restartRequests, 1);
}

// A refused save says why (the in-game statistics page over the level is a
// menu too).
TEST_F(DefaultCommands, SaveHandsTheRequestToTheScriptsOnlyWhenAllowed)
{
    // Each row sets one or more of the conditions for saving; the refusal text tells which of them
    // stopped it.
    struct SCase
    {
        const char* name;
        const char* line;
        bool survival, benchmark, menuOpen, loading;
        int difficulty;
        const char* refused; // the answer's text; empty: the save is queued
    };
    // The difficulty limit concerns quick saves alone: "quicksave" passes at 3 and is refused at
    // 4, while "save" passes at 4.
    const SCase cases[] = {
        {"plain", "save", false, false, false, false, 0, ""},
        {"quick", "quicksave", false, false, false, false, 3, ""},
        {"quick, hard", "quicksave", false, false, false, false, 4, "Quick saves are off at this difficulty"},
        {"hard", "save", false, false, false, false, 4, ""},
        {"survival", "save", true, false, false, false, 0, "Cannot save in a survival game"},
        {"benchmark", "save", false, true, false, false, 0, "Cannot save during the benchmark"},
        {"menu open", "quicksave", false, false, true, false, 0, "Cannot save while a menu is open"},
        {"loading", "quicksave", false, false, false, true, 0, "Cannot save while a level loads"},
    };
    for (const SCase& test : cases)
    {
        // Clears the flags and menus of the previous case, which could otherwise be the real cause
        // of a refusal.
        ResetWorld();
        m_menus.m_survival = test.survival;
        GameMenuState().m_benchmarkMode = test.benchmark;
        m_menus.m_currentDifficulty = test.difficulty;
        GameMenuState().m_loadingState = test.loading ? 1 : 0;
        if (test.menuOpen)
            GameMenuState().Push(GMenuGameIdInGame, 0);
        const bool saves = std::string(test.refused).empty();
        EXPECT_EQ(RunLine(test.line), (SCommandAnswer{saves, test.refused})) << test.name;
        // An accepted save shows up as an event with delay 0 and not as a save call: the command
        // queues a closure and the scripts save when they run it. A refused one leaves no trace in
        // the scripts.
        EXPECT_EQ(Calls(), saves ? std::vector<std::string>{"event 0"} : std::vector<std::string>{}) << test.name;
    }

    // The request the scripts run later.
    ResetWorld();
    // The variable is handed on as the last argument of TrySaveGame, so 0 must arrive there as
    // false.
    VSaveAI.ForceSet(0);
    RunLine("save");
    // Drops the "event 0" entry, leaving the record to what the pending closure does.
    Calls();
    ASSERT_TRUE(RunScript("::pending();")) << LastError();
    EXPECT_EQ(Calls(), std::vector<std::string>{"save checkpoint_manual true false"});
    // Set back by hand, since neither ResetWorld nor TearDown touches this variable.
    VSaveAI.ForceSet(1);
}

// "quickload" asks for a fixed save name, while "load" passes on the name it is given.
TEST_F(DefaultCommands, LoadCommandsAskTheSaveSystem)
{
    RunLine("quickload");
    EXPECT_STREQ(GSaveSystem.m_lastLoad.c_str(), "save_quicksave");
    RunLine("load slot2");
    EXPECT_STREQ(GSaveSystem.m_lastLoad.c_str(), "slot2");

    // Emptied first: a refused load leaves the last request unchanged, so an old name would hide
    // the difference.
    GSaveSystem.m_lastLoad = String();
    GameMenuState().Push(GMenuGameIdInGame, 0);
    RunLine("quickload");
    EXPECT_STREQ(GSaveSystem.m_lastLoad.c_str(), "") << "a menu is open";
    GameMenuState().m_loadingState = 1;
    RunLine("load slot2");
    EXPECT_STREQ(GSaveSystem.m_lastLoad.c_str(), "") << "a level is loading";
}

// "map" and "sqrun" need a name and fail without one. "benchmark" takes none: it switches
// benchmark mode on and loads its own map.
TEST_F(DefaultCommands, MapBenchmarkAndScriptsCallTheRootTable)
{
    EXPECT_EQ(RunLine("map"), (SCommandAnswer{false, ""}));
    EXPECT_EQ(RunLine("sqrun"), (SCommandAnswer{false, ""}));
    EXPECT_EQ(RunLine("map level3"), (SCommandAnswer{true, ""}));
    EXPECT_EQ(RunLine("benchmark"), (SCommandAnswer{true, ""}));
    EXPECT_TRUE(GameMenuState().m_benchmarkMode);
    EXPECT_EQ(RunLine("sqrun probe one two"), (SCommandAnswer{true, ""}));
    EXPECT_EQ(RunLine("sqrun probe"), (SCommandAnswer{true, ""}));
    // The file name is not among the parameters handed to the scripts. ExternalSetParams is called
    // even when there are none, which gives the bare "params".
    EXPECT_EQ(Calls(), (std::vector<std::string>{"map level3", "map level2benchmark", "params one two", "params"}));

    // Longer than the path buffer takes. Running a shortened name could start a different file, so
    // the command fails before any script is called.
    const std::string longName(1100, 'x');
    EXPECT_EQ(RunLine(("sqrun " + longName).c_str()), (SCommandAnswer{false, ""})) << "a cut path is refused";
    EXPECT_TRUE(Calls().empty());
}

TEST_F(DefaultCommands, RendererAndShellRequests)
{
    // Both commands write a request into the current render list: 1 for the plain restart, 2 for
    // the full one. Nothing is restarted here.
    EXPECT_EQ(RunLine("vid_restart"), (SCommandAnswer{true, ""}));
    EXPECT_EQ(GRender.GetCurrentRenderList().m_videoRestart, 1);
    EXPECT_EQ(RunLine("vid_restart_full"), (SCommandAnswer{true, ""}));
    EXPECT_EQ(GRender.GetCurrentRenderList().m_videoRestart, 2);
    EXPECT_EQ(RunLine("unstream_textures"), (SCommandAnswer{true, ""}));
    EXPECT_TRUE(GRender.m_unstreamAllTextures);

    // "screenshot": an antialiased request of the output's size; "hud" adds
    // the overlay and HUD passes, where the UI is drawn.
    struct SShot
    {
        const char* line;
        uint32_t flags;
    };
    const SShot shots[] = {{"screenshot", SScreenshotRequest::FlagAntialiased},
                           {"screenshot hud", SScreenshotRequest::FlagAntialiased | SScreenshotRequest::FlagOverlay}};
    for (const SShot& shot : shots)
    {
        SCOPED_TRACE(shot.line);
        CPipe& pipe = GRender.GetCurrentRenderList().m_preDrawPipe;
        // Emptied so that the first message read back is the one this command wrote.
        pipe.Reset();
        EXPECT_EQ(RunLine(shot.line), (SCommandAnswer{true, ""}));
        unsigned id = 0;
        ASSERT_TRUE(pipe.BeginReadingMessage(&id));
        EXPECT_EQ(id, unsigned(EPDC_LevelShot));
        // The request is read between BeginReadingMessage and EndReadingMessage, after the id has
        // confirmed what kind of message it is.
        const SScreenshotRequest request = LevelShot::ReadRequest(pipe);
        pipe.EndReadingMessage();
        pipe.Reset();
        EXPECT_EQ(request.m_flags, shot.flags);
        EXPECT_EQ(request.m_width, GRender.m_outputWidth);
        EXPECT_EQ(request.m_height, GRender.m_outputHeight);
        EXPECT_EQ(request.m_gridSize, 1u);
    }

    const SCommandAnswer version = RunLine("_version");
    EXPECT_TRUE(version.ok);
    // Searching backwards from position 0 can match just at the start, so this checks the
    // beginning of the text.
    EXPECT_EQ(version.text.rfind("Version: Final ", 0), 0u) << version.text;
    EXPECT_NE(version.text.find(" (Jun 15 2015 10:56:22)\n"), std::string::npos) << version.text;
    EXPECT_NE(version.text.find("Binary scripts md5: "), std::string::npos) << version.text;

    // Comes last because it clears the running flag. It ends nothing by itself, so the test
    // carries on and can read the flag.
    EXPECT_EQ(RunLine("quit"), (SCommandAnswer{true, ""}));
    EXPECT_FALSE(GSystem.m_running);
}
