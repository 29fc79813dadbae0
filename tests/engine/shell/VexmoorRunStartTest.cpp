// Game runs: the game starting, ending and refusing what it cannot use.
#include "tests/engine/shell/VexmoorRunFixture.h"

TEST_F(VexmoorRun, StartsRunsTheAutoexecQuitAndShutsDownCleanly)
{
    const pid_t game = StartGame("run.out", true);
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));

    const std::string log = Log();
    ExpectInOrder(log, {
                           "CSystem::Init() --begin",
                           "CShaderCache: Unique shaders = ",
                           "Render initialize...",
                           "Safe region. x: ",
                           "run script init.nut",
                           "init: progress 40%",
                           "init: progress 80%",
                           "init: world and templates registered",
                           "init: progress 100%",
                           "run script gameplay/beginGame.nut",
                           "CSystem::Init() --end",
                           "System::Init: resurces left=", // loads may still be running
                           "CSystem::InitFinalize",
                           "Executing commands from quit.cfg",
                           "Render shutdown: ",
                           "LogSystem closed",
                       });
    // The frames drawn before the autoexec's quit were presented.
    const size_t shutdown = log.find("Render shutdown: ");
    ASSERT_NE(shutdown, std::string::npos);
    EXPECT_GT(std::strtoull(log.c_str() + shutdown + std::strlen("Render shutdown: "), nullptr, 10), 0u)
        << log.substr(shutdown, 80);
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
    EXPECT_EQ(log.find("Cannot execute autoexec"), std::string::npos) << log;
    // No level loads by itself: a level loads through its script ("map").
    EXPECT_EQ(log.find("Loaded geom and phys"), std::string::npos) << log;
    // The loading screen is read from the sample data, once (its textures'
    // count and its start share the template).
    size_t screenLoads = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        screenLoads += line.find("CVuriviruManager::Load(): load from disk: ") != std::string::npos &&
                       line.find("\\vuriviru\\vx\\hud\\loading_menu.aix") != std::string::npos;
    EXPECT_EQ(screenLoads, 1u) << log;
    EXPECT_EQ(log.find("Error while loading vuriviru"), std::string::npos) << log;
    // The intro plays through before the start (its last picture held until
    // the start stops it) and closes before the game ends.
    const size_t opened = log.find("Creating video textures system w:320 h:180");
    const size_t finalized = log.find("CSystem::InitFinalize");
    const size_t closed = log.find("Destroying video textures system w:320 h:180");
    EXPECT_LT(opened, finalized) << log;
    EXPECT_NE(closed, std::string::npos) << log;
    EXPECT_LT(finalized, closed) << log;
    EXPECT_LT(closed, shutdown) << log;
    EXPECT_EQ(log.find("Can't opening video file"), std::string::npos) << log;
}

// Start-up data that can never bring up the menus: the game says why in its
// log, shuts down and exits with -1 instead of waiting for ever.
TEST_F(VexmoorRun, BrokenStartupScriptsEndTheRunWithTheReasonLogged)
{
    struct SCase
    {
        const char* name;
        std::function<void()> breakData;
        std::vector<const char*> logged; // in order
    };
    const SCase cases[] = {
        {"damaged package",
         [this] { std::filesystem::resize_file(Path("data/data0.bin"), 64); },
         {"is damaged", "ERROR: Run script, no file init.nut", "init.nut could not be run"}},
        {"syntax error",
         [this] { WriteDataFile("scriptsbin/init.nut", "function broken( {\n"); },
         {"Problem while reading squirrel file", "init.nut could not be run"}},
        {"error before the menus exist",
         [this] { WriteDataFile("scriptsbin/init.nut", "throw \"no menus today\";\n"); },
         {"run script init.nut", "made no menu manager"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.breakData();
        EXPECT_EQ(RunGame(), 255);
        const std::string log = Log();
        for (const char* line : c.logged)
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        ExpectInOrder(log,
                      {"CSystem::Init() --begin", "GSystem.Init() failed. Game will not be run.", "LogSystem closed"});
        EXPECT_EQ(log.find("CSystem::InitFinalize"), std::string::npos) << log;
    }
}

// A quit request (SIGTERM here; SDL turns it into its quit event) while the
// entry script is still running: a script that gives way is stopped cleanly
// and the normal shutdown runs; one that never returns is left behind and the
// process ends with its log closed.
TEST_F(VexmoorRun, QuitDuringStartupEndsTheRunEvenWhenAScriptNeverReturns)
{
    struct SCase
    {
        const char* name;
        const char* script;
        std::vector<const char*> logged; // in order, after the quit request
    };
    // The first script runs until the file "flag" of the program folder
    // begins with something other than '0'.
    const SCase cases[] = {
        {"script that gives way",
         "while (file(\"flag\", \"rb\").readblob(1)[0] == '0') {}\n",
         {"stopped by a quit request", "GSystem.Init() failed", "LogSystem closed"}},
        {"script that never returns",
         "while (true) {}\n",
         {"the Init thread did not stop", "GSystem.Init() failed", "ending without shutdown", "LogSystem closed"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        WriteDataFile("scriptsbin/init.nut", c.script);
        WriteText("flag", "0");
        const pid_t game = StartGame("run.out", true);
        ASSERT_TRUE(WaitForLog(game, "run script init.nut")) << Log();
        ASSERT_EQ(kill(game, SIGTERM), 0);
        ASSERT_TRUE(WaitForLog(game, "quit requested during start-up")) << Log();
        WriteText("flag", "1");
        EXPECT_EQ(Wait(game, "run.out"), 255);
        const std::string log = Log();
        std::vector<const char*> inOrder = {"run script init.nut", "quit requested during start-up"};
        inOrder.insert(inOrder.end(), c.logged.begin(), c.logged.end());
        ExpectInOrder(log, inOrder);
        EXPECT_EQ(log.find("CSystem::Init() --end"), std::string::npos) << log;
    }
}

// The lock lives beside the log whatever the environment: a second start
// without a runtime folder while the first (started with one) runs ends at
// once, quietly, and leaves the first's log be.
TEST_F(VexmoorRun, SecondInstanceWithoutRuntimeFolderLeavesTheFirstAlone)
{
    WriteDataFile("scriptsbin/init.nut", "while (true) {}\n");
    const pid_t first = StartGame("first.out", true);
    ASSERT_TRUE(WaitForLog(first, "run script init.nut")) << Log();

    const pid_t second = StartGame("second.out", false);
    EXPECT_EQ(Wait(second, "second.out"), 0);
    EXPECT_NE(ReadFile(Path("second.out")).find("An instance of this application is already running."),
              std::string::npos)
        << ReadFile(Path("second.out"));
    EXPECT_NE(Log().find("run script init.nut"), std::string::npos) << "the first instance's log was emptied";

    // Its stopping is the test above; the teardown kills it.
}

// The display goes away under a running game (its X server ends, as when
// xvfb-run is stopped): the game logs the loss, gives up on its render job,
// which is stuck on the dead connection, and ends by itself with its own exit
// code, not by a signal. The instance lock goes with it: the next start with
// the same user folder runs and draws.
TEST_F(VexmoorRun, LostDisplayEndsTheGameAndLeavesTheInstanceLockFree)
{
    const std::string displayLog = Path("lost-xvfb.out");
    CVirtualDisplay display;
    ASSERT_TRUE(display.Start(SmallScreenWidth, SmallScreenHeight, displayLog)) << ReadFile(displayLog);
    WriteText("idle.cfg", "echo running\n");
    const pid_t game = StartGame("lost.out", true, "idle.cfg", display.Name());
    ASSERT_TRUE(WaitForLog(game, "Executing commands from idle.cfg")) << Log();
    display.Stop();
    EXPECT_EQ(Wait(game, "lost.out"), DisplayLostExitCode) << ReadFile(Path("lost.out"));
    ExpectInOrder(Log(),
                  {"Executing commands from idle.cfg",
                   ("Lost the connection to the display " + display.Name() + "; ending without shutdown").c_str(),
                   "LogSystem closed"});

    EXPECT_EQ(RunGame(), 0) << ReadFile(Path("run.out"));
    EXPECT_EQ(ReadFile(Path("run.out")).find("already running"), std::string::npos) << ReadFile(Path("run.out"));
    ExpectInOrder(Log(), {"CSystem::InitFinalize", "Executing commands from quit.cfg", "Render shutdown: "});
}

// A start-up script that compiles but fails while it runs (a runaway
// recursion) leaves the scripts without their profile object: nothing
// judges the profile, so every file of its folder stays as it was and the
// log says why; the next good start loads the profile as it was.
TEST_F(VexmoorRun, AStartupScriptThatFailsWhileRunningLeavesTheProfileForTheNextStart)
{
    const std::string profile = "Vexmoor DX11/profiles/player/";
    // The profile's files, by name.
    const auto files = [&]
    {
        std::map<std::string, std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(Path(profile)))
            found[entry.path().filename().string()] = ReadText(profile + entry.path().filename().string());
        return found;
    };
    EXPECT_EQ(RunGame(), 0) << ReadFile(Path("run.out"));
    ASSERT_TRUE(Exists(profile + "profile.bin")) << Log();
    const std::map<std::string, std::string> before = files();
    const std::string remembered = ReadText("Vexmoor DX11/profiles.cfg");

    WriteDataFile("scriptsbin/init.nut", "function Deeper(n) { return Deeper(n + 1) + 1; }\nDeeper(0);\n");
    EXPECT_EQ(RunGame(), 255) << ReadFile(Path("run.out"));
    std::string log = Log();
    ExpectInOrder(log, {"CSaveSystem::Init() profile=player\n", "stack overflow",
                        "the scripts have no profile object to load '", "; its files are left as they are",
                        "GSystem.Init() failed. Game will not be run."});
    EXPECT_EQ(log.find("Error while loading profile"), std::string::npos) << log;
    EXPECT_EQ(files(), before);
    EXPECT_EQ(ReadText("Vexmoor DX11/profiles.cfg"), remembered);

    std::filesystem::remove(Path("data/scriptsbin/init.nut"));
    EXPECT_EQ(RunGame(), 0) << ReadFile(Path("run.out"));
    log = Log();
    ExpectInOrder(log, {"CSaveSystem::Init() profile=player\n", "Executing commands from quit.cfg"});
    for (const char* absent : {"Error while loading profile", "profile created: ", "the scripts have no profile"})
        EXPECT_EQ(log.find(absent), std::string::npos) << absent << "\n" << log;
}

// A FIFO where a file should be (the profile's archive, the quick save, the
// intro's video) would have a blocking open wait for a writer for good:
// each is refused with a line naming it and the game goes on (the profile
// comes back from its backup, the packed intro plays) to its quit.
TEST_F(VexmoorRun, FifosWhereFilesShouldBeAreRefusedAndTheGameGoesOn)
{
    const std::string profile = "Vexmoor DX11/profiles/player/";
    WriteText("save.cfg", "map levels/sample\nsqrun savewalk\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "save.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string save = profile + "save_quicksavex1xax0x1.bin";
    ASSERT_TRUE(Exists(save)) << Log();
    ASSERT_TRUE(Exists(profile + "profile.binb")) << Log();

    const std::string fifos[] = {profile + "profile.bin", save, "data/cs/intro.ogv"};
    for (const std::string& fifo : fifos)
    {
        std::filesystem::create_directories(std::filesystem::path(Path(fifo)).parent_path());
        std::filesystem::remove(Path(fifo));
        ASSERT_EQ(mkfifo(Path(fifo).c_str(), 0600), 0) << fifo;
    }
    EXPECT_EQ(RunGame(), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    for (const char* line : {"/profile.bin refused (not a regular file)",
                             "/save_quicksavex1xax0x1.bin refused (not a "
                             "regular file)",
                             "cs\\intro.ogv' is not a regular file; it is not opened"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    ExpectInOrder(log, {"...success, restoring profile from backup", "CSystem::InitFinalize",
                        "Executing commands from quit.cfg", "LogSystem closed"});
}

// A quit request from the system ends the game within a few seconds in
// every state: during the start (the intro playing), in the level (where a
// player's quit asks first) and while a script holds the main thread for
// good, which the game cannot answer: that one is ended without shutdown,
// with a line that says so.
TEST_F(VexmoorRun, SigtermEndsTheGameInEveryState)
{
    struct SCase
    {
        const char* name;
        std::string autoexec;
        const char* sign; // logged in the state the signal is sent in
        bool answered;    // the game ends by itself
    };
    std::filesystem::create_directories(Path("data/scriptsbin/gameplay/debug"));
    WriteDataFile("scriptsbin/gameplay/debug/spin.nut",
                  "print(\"spin: holds the main thread\\n\");\nwhile (true) {}\n");
    const SCase cases[] = {
        {"the intro playing", "", "CSystem::Init() --begin", true},
        {"in the level", "map levels/sample\n", "level sample: state full, player 1", true},
        {"a script that never returns", "sqrun spin\n", "spin: holds the main thread", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteText("idle.cfg", c.autoexec + "echo idle\n");
        const pid_t game = StartGame("run.out", true, "idle.cfg");
        ASSERT_TRUE(WaitForLog(game, c.sign)) << Log();
        const size_t from = Log().find(c.sign);
        ASSERT_EQ(kill(game, SIGTERM), 0);
        const int code = Wait(game, "run.out");
        const std::string log = Log();
        ExpectInOrder(log.substr(from), {"Quit requested by signal 15", "LogSystem closed"});
        const bool cut = log.find("of the quit signal; ending without shutdown") != std::string::npos;
        EXPECT_EQ(cut, !c.answered) << log;
        if (c.answered)
            EXPECT_NE(code, QuitSignalUnansweredExitCode) << log;
        else
            EXPECT_EQ(code, QuitSignalUnansweredExitCode) << log;
        EXPECT_EQ(log.find("menu push exit"), std::string::npos) << "no question asked\n" << log;
    }
}

// Files that are not what they should be, as a player's folder may hold
// them: a mod's texts that are FIFOs, and a configuration write cut short
// by a kill.
//
// A mod's caption.txt and another's info.txt are FIFOs, which a plain open
// would wait on for a writer for good: the Mods page refuses each with a
// line, shows both mods (each under its folder's name) and the game goes on
// to its quit.
TEST_F(VexmoorRun, ModsTextsThatAreFifosAreRefusedWithALineAndTheModsPageShowsBothMods)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    namespace fs = std::filesystem;
    fs::copy(SAMPLE_MODS_PATH, Path("data/mods"), fs::copy_options::recursive);
    for (const char* text : {"data/mods/sample_colours/caption.txt", "data/mods/sample_long/info.txt"})
    {
        fs::remove(Path(text));
        ASSERT_EQ(mkfifo(Path(text).c_str(), 0600), 0) << text;
    }
    m_switches += " -set:g_mods_enabled=1";
    WriteText("mods.cfg", "sqrun menus \"sqrun mods\"\n");
    const pid_t game = StartGame("run.out", true, "mods.cfg");
    std::string window;
    ASSERT_TRUE(ReachModsPage(game, window)) << Log();
    SPicture page;
    SModsLayout layout;
    ASSERT_TRUE(PhotographUntil(game, window, page,
                                [&](const SPicture& shot) { return layout.Find(shot) && layout.rows.size() == 2; }))
        << Log();
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    for (const char* refused : {"caption.txt' is not a regular file", "info.txt' is not a regular file"})
        EXPECT_NE(log.find(refused), std::string::npos) << refused << "\n" << log;
    ExpectInOrder(log, {"menu push mods 0", "playthrough: mods", "Render shutdown: "});
}

// The game is killed half-way through writing the profile's config.cfg (a
// library preloaded into it ends it there): the file keeps the last
// settings whole, and the next start reads them without a complaint and
// writes them back.
TEST_F(VexmoorRun, AConfigurationWriteKilledMidwayLeavesTheOldConfigurationWhole)
{
    const std::string config = "Vexmoor DX11/profiles/player/config.cfg";
    WriteText("first.cfg", "s_sound_volume 0.4\nquit\n");
    ASSERT_EQ(Wait(StartGame("run.out", true, "first.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string kept = ReadText(config);
    ASSERT_NE(kept.find("s_sound_volume \"0.4\""), std::string::npos) << kept;

    const std::string audio = m_audio;
    m_audio += std::string(" LD_PRELOAD=\"${LD_PRELOAD:+$LD_PRELOAD:}") + KILL_MID_WRITE_PATH +
               "\" ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\""
               " IRONVALE_KILL_WRITE=config.cfg";
    WriteText("second.cfg", "s_sound_volume 0.7\nquit\n");
    const pid_t game = StartGame("run2.out", true, "second.cfg");
    m_audio = audio;
    const auto limit = std::chrono::steady_clock::now() + RunLimit;
    int status = 0;
    bool ended = true;
    while (waitpid(game, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > limit)
        {
            ended = false;
            kill(game, SIGKILL);
            waitpid(game, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_started.erase(std::find(m_started.begin(), m_started.end(), game));
    ASSERT_TRUE(ended) << "the game did not end; log:\n" << Log();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << ReadFile(Path("run2.out"));
    // Killed in a configuration write: its bytes went beside the file.
    ASSERT_TRUE(Exists(config + ".tmp")) << Log();
    EXPECT_EQ(ReadText(config), kept);

    std::filesystem::remove(Path("home/Quillmark/Vexmoor/log.txt"));
    EXPECT_EQ(RunGame(), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    EXPECT_EQ(log.find("Cannot execute file"), std::string::npos) << log;
    EXPECT_NE(ReadText(config).find("s_sound_volume \"0.4\""), std::string::npos) << ReadText(config);
    EXPECT_FALSE(Exists(config + ".tmp"));
}
