// Game runs: the menus as a player meets them, from the start prompt to the exit.
#include "tests/engine/shell/VexmoorRunFixture.h"

// The start as a new user sees it, with tools/run.sh's start-up line: the
// menu skin is sized for the screen after the manager's Init, the start
// prompt is photographed with every texture in before the automatic start
// answers it, and the script stack then pushes the main menu, which "sqrun
// menus" photographs before it runs the commands it was given: the level
// loads, then the game quits. No skin texture is missing.
TEST_F(VexmoorRun, StartPromptIsPhotographedThenTheMainMenuIsPushed)
{
    m_switches += " -set:d_screenshot_start_prompt=1";
    WriteText("start.cfg", "sqrun menus \"map levels/sample; quit\"\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "start.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"CSystem::Init() --end", "Menu skin: screen height ", "CSystem::InitFinalize",
                        "CSystem: start prompt photographed", "Screenshot written: ", "menu push main 0",
                        "Executing commands from start.cfg", "playthrough: main", "Screenshot written: ",
                        "menus: then map levels/sample; quit", "level sample: state full", "Render shutdown: "});
    for (const char* unwanted :
         {"cannot open texture", "cannot create atlas", "Problem running squirrel call", "no such writable variable"})
        EXPECT_EQ(log.find(unwanted), std::string::npos) << unwanted << "\n" << log;
    EXPECT_FALSE(ScreenshotPath(log).empty()) << log;
    EXPECT_FALSE(ScreenshotPath(log, log.find("playthrough: main")).empty()) << "the main menu's" << log;
    EXPECT_FALSE(ScreenshotPath(log).empty()) << log;
}

// A new game as a new player starts it: "sqrun menus" answers the main
// menu with "start_level 1 1", whose push loads the first level through
// the loading screen: the request, the four phases on the "Loading" thread,
// the warm-up (the loading screen photographed) and the start; once the
// prompt waits for a key it is photographed too; a key (xdotool) ends the
// load, half a second into play the level is photographed, and "quit" ends
// the run. The lit floor under the first point light tells the level's
// picture from the prompt's, whose screen hides the level.
TEST_F(VexmoorRun, ANewGameLoadsItsLevelThroughTheLoadingScreenAndStartsOnAKey)
{
    KeepTheLevelsLook();
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    WriteText("newgame.cfg", "sqrun menus \"start_level 1 1\" quit\n");
    const pid_t game = StartGame("run.out", true, "newgame.cfg");
    ASSERT_TRUE(WaitForLog(game, "playthrough: prompt")) << Log();
    const size_t prompted = Log().find("playthrough: prompt");
    const auto limit = std::chrono::steady_clock::now() + RunLimit;
    while (ScreenshotPath(Log(), prompted).empty() && waitpid(game, nullptr, WNOHANG) == 0 &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string promptShot = ScreenshotPath(Log(), prompted);
    ASSERT_FALSE(promptShot.empty()) << Log();
    EXPECT_EQ(Log().find("LOADING: LoadingFinalize"), std::string::npos) << "the prompt waits for a key";
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Keys(window, "space");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"playthrough: main",
                        "menus: then start_level 1 1",
                        "menu push new_game 2",
                        "RequestLoad (1)",
                        "load: LoadMapInternal sample on Loading",
                        "load: LoadMapInternalCont sample on Loading",
                        "load: LoadMapInternalCont2 sample on Loading",
                        "level sample: state full",
                        "load: LoadMapInternalCont3 sample on Loading",
                        "LOADING: warmup started: 2.0s",
                        "area sample: LoadingWarmup",
                        "playthrough: loading",
                        "Screenshot written: ",
                        "area sample: LoadingWarmupEnded",
                        "area sample: InitTime",
                        "area sample: LoadingIsCompleted",
                        "LOADING: ",
                        "playthrough: prompt",
                        "Screenshot written: ",
                        "LOADING: LoadingFinalize 7, m_levelStartsWithChapter=0",
                        "playthrough: level",
                        "menus: then quit",
                        "Screenshot written: ",
                        "Render shutdown: "});
    unsigned frames = 0;
    const size_t line = log.rfind("LOADING: ", log.find(" loading frames, longest "));
    ASSERT_NE(line, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + line, "LOADING: %u loading frames", &frames), 1) << log;
    EXPECT_GE(frames, 6u) << log;
    for (const char* unwanted : {"Problem running squirrel call", "LOADING FAILED", "uncached texture",
                                 "FAILED to load texture data (data\\textures\\a_hud"})
        EXPECT_EQ(log.find(unwanted), std::string::npos) << unwanted << "\n" << log;

    SLevel level;
    std::string error;
    ASSERT_TRUE(ReadSampleLevelScript(level, error)) << error;
    SPicture prompt, played;
    ASSERT_TRUE(prompt.Read(promptShot)) << promptShot;
    ASSERT_TRUE(played.Read(ScreenshotPath(log, log.find("playthrough: level")))) << log;
    // Both from the player's eyes: the level is played from there.
    const SLevelCamera view = PlayerStartView(level);
    EXPECT_GT(SeenBrightness(played, view, LitFloor), SeenBrightness(played, view, SunlitFloor) + 8u)
        << "the level's lit floor";
    EXPECT_LE(SeenBrightness(prompt, view, LitFloor), SeenBrightness(prompt, view, SunlitFloor) + 8u)
        << "the loading screen over the level";
    EXPECT_FALSE(ScreenshotPath(log, log.find("playthrough: loading")).empty()) << log;
}

// The title menu as a new player meets it, by the keyboard and the pointer
// of the small screen (xdotool): the start prompt waits for a key; the key brings the
// main menu, which "sqrun menus" reports and photographs: its caption over
// eight text rows, Resume and Load greyed (their text darker than the
// others') while there are no saves. A click on Exit pushes "exit" and shows
// the exit question (photographed too); Return on it quits with exit code 0.
TEST_F(VexmoorRun, TheMainMenuAnswersTheKeyboardAndAsksBeforeQuitting)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    m_switches.clear();
    WriteText("menus.cfg", "sqrun menus\n");
    const pid_t game = StartGame("run.out", true, "menus.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(Log().find("menu push main"), std::string::npos) << "the prompt waits";
    Keys(window, "space");
    ASSERT_TRUE(WaitForLog(game, "playthrough: main")) << Log();
    const size_t menuShown = Log().find("playthrough: main");
    ASSERT_TRUE(WaitForLog(game, "Screenshot written: ")) << Log();
    SPicture shot;
    ASSERT_TRUE(shot.Read(ScreenshotPath(Log(), menuShown))) << Log();
    // Bands of text down the middle of the screen, with the whitest channel
    // minimum of each; the buttons' fill stays below the threshold. The
    // start prompt may still be fading out above the menu: its bands, lit
    // beside the menu's column too, are passed over.
    struct SBand
    {
        size_t top, bottom;
        int whiteness;
        bool beside;
    };
    const auto bandsOf = [](const SPicture& picture)
    {
        const auto whitest = [&](size_t y, size_t from, size_t to)
        {
            int whiteness = 0;
            for (size_t x = picture.width * from / 100; x < picture.width * to / 100; ++x)
            {
                const unsigned char* p = picture.At(x, y);
                whiteness = std::max(whiteness, int(std::min({p[0], p[1], p[2]})));
            }
            return whiteness;
        };
        std::vector<SBand> lit;
        bool inBand = false;
        for (size_t y = 0; y < picture.height; ++y)
        {
            const int whiteness = whitest(y, 38, 62);
            const bool beside = std::max(whitest(y, 10, 38), whitest(y, 62, 90)) > 40;
            if ((whiteness > 40 || beside) && !inBand)
                lit.push_back({y, y, whiteness, beside});
            else if (whiteness > 40 || beside)
                lit.back() = {lit.back().top, y, std::max(lit.back().whiteness, whiteness),
                              lit.back().beside || beside};
            inBand = whiteness > 40 || beside;
        }
        std::vector<SBand> bands;
        std::copy_if(lit.begin(), lit.end(), std::back_inserter(bands), [](const SBand& band) { return !band.beside; });
        return bands;
    };
    std::vector<SBand> bands = bandsOf(shot);
    // The skin's images stream in after their grey placeholders, which read
    // as text rows: on a slow start the menu is photographed again until
    // they are in.
    if (bands.size() != 8u)
    {
        PhotographUntil(game, window, shot, [&](const SPicture& picture) { return bandsOf(picture).size() == 8u; });
        bands = bandsOf(shot);
    }
    ASSERT_EQ(bands.size(), 8u) << "caption, New, Resume, Load, Profile, Options, Extras, Exit";
    for (size_t row : {1u, 4u, 5u, 6u, 7u})
    {
        EXPECT_LT(bands[2].whiteness * 2, bands[row].whiteness) << "Resume is greyed";
        EXPECT_LT(bands[3].whiteness * 2, bands[row].whiteness) << "Load is greyed";
    }
    // An arrow key switches the menus to the keyboard (the question's
    // buttons answer Return only then); then a click on Exit, whose place
    // the picture gives, whatever row the arrow may have moved to.
    Keys(window, "Up");
    Xdo("mousemove " + std::to_string(shot.width / 2) + " " + std::to_string((bands[7].top + bands[7].bottom) / 2) +
        " click 1");
    ASSERT_TRUE(WaitForLog(game, "playthrough: exit")) << Log();
    const size_t asked = Log().find("playthrough: exit");
    const auto limit = std::chrono::steady_clock::now() + RunLimit;
    while (ScreenshotPath(Log(), asked).empty() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(shot.Read(ScreenshotPath(Log(), asked))) << Log();
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    ExpectInOrder(
        Log(), {"menu push main 0", "playthrough: main", "menu push exit 0", "playthrough: exit", "Render shutdown: "});
    EXPECT_EQ(Log().find("Problem running squirrel call"), std::string::npos) << Log();
}

// The exit question over the main menu, as a player meets it by the
// pointer: it covers the menu's rows (its backdrop where their bars were, its
// own two buttons over them), and Return answers it at once, with no arrow
// pressed before: the first button quits.
TEST_F(VexmoorRun, TheExitQuestionCoversTheMainMenuAndReturnAnswersIt)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    m_switches.clear();
    WriteText("menus.cfg", "sqrun menus unphotographed\n");
    const pid_t game = StartGame("run.out", true, "menus.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Keys(window, "space");
    ASSERT_TRUE(WaitForLog(game, "playthrough: main")) << Log();
    const auto rows = [](const SPicture& shot) { return PixelRuns(shot, shot.width * 43 / 100, true, ButtonFill); };
    SPicture menu;
    ASSERT_TRUE(GrabUntil(game, menu, [&](const SPicture& shot) { return rows(shot).size() == 5; }))
        << "New, Profile, Options, Extras and Exit; Resume and Load greyed\n"
        << Log();
    const auto menuRows = rows(menu);
    Xdo("mousemove " + std::to_string(menu.width / 2) + " " + std::to_string(Middle(menuRows.back())) + " click 1");
    ASSERT_TRUE(WaitForLog(game, "playthrough: exit")) << Log();
    // The menu's rows under the question's box (the middle 30 % of the
    // screen's height) show the box's dark backdrop, between and beside the
    // question's own buttons, which are there.
    const size_t top = menu.height * 36 / 100, bottom = menu.height * 64 / 100;
    const auto covered = [&](const SPicture& shot)
    {
        bool buttons = false;
        for (const auto& run : rows(shot))
            buttons = buttons || (run.first > top && run.second < bottom);
        if (!buttons)
            return false;
        for (const auto& row : menuRows)
        {
            if (Middle(row) <= top || Middle(row) >= bottom)
                continue;
            const unsigned char* p = shot.At(unsigned(shot.width / 2), unsigned(Middle(row)));
            const unsigned char* q = shot.At(unsigned(shot.width * 43 / 100), unsigned(Middle(row)));
            if (ButtonFill(p) && ButtonFill(q))
                return false; // a bar of the menu drawn over the question
        }
        return true;
    };
    SPicture asked;
    EXPECT_TRUE(GrabUntil(game, asked, covered)) << "the question over the menu\n" << Log();
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    ExpectInOrder(Log(), {"menu push exit 0", "playthrough: exit", "Render shutdown: "});
    EXPECT_EQ(Log().find("menu pop exit"), std::string::npos) << "answered, not cancelled";
}

// A movement key held into the pause menu and let go there: Back to game,
// clicked, resumes the world's time at once and the player stands.
TEST_F(VexmoorRun, AKeyLetGoInThePauseMenuLeavesThePlayerStandingWhenBackToGameResumes)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    // Through the menus, so that Escape opens the pause menu over the level,
    // which starts without waiting for a key.
    m_switches += " -set:d_auto_start_level=1";
    WriteText("held.cfg", "sqrun menus unphotographed \"start_level 0 1\" \"sqrun held\"\n");
    const pid_t game = StartGame("run.out", true, "held.cfg");
    ASSERT_TRUE(WaitForLog(game, "held: ready")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    size_t from = Log().size();
    Xdo("windowfocus --sync " + window + " keydown w");
    // The walk shows between two samples (the first may come before it).
    bool walking = false;
    for (size_t count = 2; count < 8 && !walking; ++count)
    {
        ASSERT_TRUE(WaitHeldSamples(game, from, count)) << Log();
        const std::vector<SHeldAt> walk = HeldSamples(from);
        walking = HeldMoved(walk[count - 2], walk[count - 1]);
    }
    ASSERT_TRUE(walking) << "w walks\n" << Log();
    Keys(window, "Escape");
    ASSERT_TRUE(WaitForLog(game, "menu: the game pauses", from)) << Log();
    Xdo("keyup w");
    const auto rows = [](const SPicture& shot) { return PixelRuns(shot, shot.width * 43 / 100, true, ButtonFill); };
    SPicture pause;
    // Save, Restart, Options, Profile, Return to menu and Back to game; Load
    // greyed.
    ASSERT_TRUE(GrabUntil(game, pause, [&](const SPicture& shot) { return rows(shot).size() == 6; })) << Log();
    from = Log().size();
    Xdo("mousemove " + std::to_string(pause.width / 2) + " " + std::to_string(Middle(rows(pause).back())) + " click 1");
    ASSERT_TRUE(WaitForLog(game, "menu push back_to_game", from)) << Log();
    ASSERT_TRUE(WaitForLog(game, "menu: the game resumes", from)) << Log();
    ASSERT_TRUE(WaitHeldSamples(game, from, 3)) << "the world's time goes on\n" << Log();
    const std::vector<SHeldAt> after = HeldSamples(from);
    EXPECT_GT(after[2].t, after[1].t);
    EXPECT_FALSE(HeldMoved(after[1], after[2])) << "the player stands\n" << Log();
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
}

// The death loop a player met: D held walks the player into the level's
// hazard, the death menu comes up with the key still down and it is let go
// there; Restart and the question's Yes load the level again, where the
// player stands, alive, for several seconds of the world's time with no key
// pressed.
TEST_F(VexmoorRun, AKeyLetGoUnderTheDeathMenuLeavesTheRestartedPlayerStandingAlive)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    m_switches += " -set:d_auto_start_level=1";
    WriteText("death.cfg", "sqrun menus unphotographed \"start_level 0 1\" \"sqrun hazard keyed;sqrun held\"\n");
    const pid_t game = StartGame("run.out", true, "death.cfg");
    ASSERT_TRUE(WaitForLog(game, "hazard: placed")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Xdo("mousemove 0 0");
    Xdo("windowfocus --sync " + window + " keydown d");
    ASSERT_TRUE(WaitForLog(game, "hazard: stopped at")) << Log();
    Xdo("keyup d");
    EXPECT_NE(Log().find("dead yes"), std::string::npos) << Log();
    // The death menu's rows: the caption's bar and five, Restart the second
    // under the bar; the question's Yes is the first red run that none of
    // the page's overlaps.
    const auto runs = [](const SPicture& shot) { return RedRuns(shot, shot.width / 2 - shot.height * 12 / 100, true); };
    SPicture death, asked;
    ASSERT_TRUE(GrabUntil(game, death, [&](const SPicture& shot) { return runs(shot).size() == 6; })) << Log();
    const auto newRun = [&](const SPicture& shot)
    {
        for (const auto& run : runs(shot))
        {
            bool overlaps = false;
            for (const auto& other : runs(death))
                overlaps = overlaps || (run.first <= other.second && other.first <= run.second);
            if (!overlaps)
                return run;
        }
        return std::pair<size_t, size_t>(0, 0);
    };
    const auto click = [&](size_t y)
    {
        Xdo("mousemove " + std::to_string(death.width / 2 - death.height * 12 / 100) + " " + std::to_string(y) +
            " click 1 mousemove 0 0");
    };
    const size_t died = Log().size();
    click(Middle(runs(death)[2]));
    ASSERT_TRUE(WaitForLog(game, "playthrough: restart_level", died)) << Log();
    ASSERT_TRUE(GrabUntil(game, asked, [&](const SPicture& shot) { return newRun(shot).second != 0; })) << Log();
    click(Middle(newRun(asked)));
    ASSERT_TRUE(WaitForLog(game, "hazard: done already", died)) << Log();
    const size_t restarted = Log().find("hazard: done already", died);
    // Seven samples: three seconds of play and more after the first.
    ASSERT_TRUE(WaitHeldSamples(game, restarted, 7)) << Log();
    const std::vector<SHeldAt> after = HeldSamples(restarted);
    EXPECT_GT(after.back().t, after.front().t + 2.9f) << "the world's time goes on";
    for (const SHeldAt& at : after)
        EXPECT_FALSE(HeldMoved(after.front(), at)) << "the player stands\n" << Log();
    EXPECT_EQ(Log().find("player died", restarted), std::string::npos) << "alive after the restart\n" << Log();
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    ExpectInOrder(Log(), {"hazard: placed", "player died", "menu push death 0", "hazard: stopped at",
                          "menu push restart_level 0", "RequestLoad", "level sample: state full",
                          "hazard: done already", "held: ready", "Render shutdown: "});
}

// The user service as a new player meets it, four runs over one folder: the
// login name makes the user file and names the first profile; achievements a
// script unlocks are kept by the service for the next start; the user file's
// language is adopted with its configuration; a damaged statistics file is
// moved aside and the game goes on with the profile and its saves as they
// were.
TEST_F(VexmoorRun, TheUserServiceNamesTheFirstProfileKeepsAchievementsAndAdoptsTheUsersLanguage)
{
    m_user = "alice";
    const std::string service = "home/Quillmark/Vexmoor/userservice/";
    const std::string profile = "Vexmoor DX11/profiles/alice/";
    WriteText("achievements.cfg", "map levels/sample\nsqrun achievements\nquit\n");
    {
        SCOPED_TRACE("first run");
        EXPECT_EQ(Wait(StartGame("run.out", true, "achievements.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
        const std::string log = Log();
        ExpectInOrder(log, {"User service started: user alice, language english", "profile created: alice",
                            "level sample: state full", "achievements: ACH_FIRST_STEPS and ACH_SURVIVOR"});
        EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
        const std::string user = ReadText(service + "user.cfg");
        EXPECT_NE(user.find("name = alice"), std::string::npos) << user;
        EXPECT_NE(user.find("language = english"), std::string::npos) << user;
        EXPECT_TRUE(Exists(profile + "profile.bin"));
    }
    {
        SCOPED_TRACE("second run");
        EXPECT_EQ(RunGame(), 0) << ReadFile(Path("run.out"));
        EXPECT_NE(Log().find("User service: 7 achievements registered, 3 unlocked"), std::string::npos) << Log();
    }
    {
        SCOPED_TRACE("third run");
        std::string user = ReadText(service + "user.cfg");
        user.replace(user.find("language = english"), std::strlen("language = english"), "language = german");
        WriteText(service + "user.cfg", user);
        EXPECT_EQ(RunGame(), 0) << ReadFile(Path("run.out"));
        // s_language is DE: its configuration file is the one executed.
        ExpectInOrder(Log(), {"User service started: user alice, language german",
                              "Executing commands from data\\localisation_unicode\\config_DE.cfg",
                              "Executing commands from quit.cfg"});
    }
    {
        SCOPED_TRACE("fourth run");
        std::string damaged(300, '\0');
        for (size_t i = 0; i < damaged.size(); ++i)
            damaged[i] = char((i * 2654435761u) >> 13);
        WriteText(service + "stats.txt", damaged);
        EXPECT_EQ(RunGame(), 0) << ReadFile(Path("run.out"));
        const std::string log = Log();
        EXPECT_NE(log.find("User service: the file \"stats.txt\" could not be read; it was moved to "
                           "\"stats.txt.damaged\" and starts empty"),
                  std::string::npos)
            << log;
        EXPECT_EQ(ReadText(service + "stats.txt.damaged"), damaged);
        EXPECT_NE(log.find("Executing commands from quit.cfg"), std::string::npos) << log;
        EXPECT_TRUE(Exists(profile + "profile.bin"));
        EXPECT_EQ(log.find("Error while loading profile"), std::string::npos) << log;
    }
}

// The profile screen as a new player opens it from the title menu by the
// keyboard (xdotool; the first arrow only switches the menus to the keys):
// "sqrun menus" reports it ("playthrough: profile"); a shot of the screen
// once its pages are built shows the caption and, between it and the button
// row, the text rows of the total, the ten statistics in their two columns,
// the mission points with the sample level, and the survival caption.
// Escape goes back to the title menu with the Profile row focused, so
// Return opens the profile again. The second run finds the profile linked
// to the local user: the caption takes the account prefix, the leaderboard
// button is offered, and the pages come once the profile has loaded.
TEST_F(VexmoorRun, TheProfileScreenShowsTheStatisticsOfTheLocalAndTheLinkedProfile)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    m_switches.clear();
    // The observer's empty command marks the main menu as taking input.
    WriteText("menus.cfg", "sqrun menus \"\"\n");
    // The rows of white text across the middle of the picture, top to
    // bottom.
    const auto textBands = [](const SPicture& shot) { return TextBands(shot, 0.15, 0.85, 0.0, 1.0); };
    // Opens the profile screen from the title menu; false when it did not
    // come. shot: the screen once the pages are built (a frame after the
    // screen came, well before the console's shot).
    const auto openProfile = [&](pid_t game, const std::string& window, SPicture& shot)
    {
        if (!WaitForLog(game, "CSystem::InitFinalize"))
            return false;
        Keys(window, "space");
        if (!WaitForLog(game, "playthrough: main") || !WaitForLog(game, "menus: then "))
            return false;
        Keys(window, "Down Down Return");
        if (!WaitForLog(game, "playthrough: profile"))
            return false;
        // The observer's shot first, then the console's.
        const size_t shown = Log().find("playthrough: profile");
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (ScreenshotPath(Log(), shown).empty())
        {
            if (waitpid(game, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Screenshot(game, window, shot);
    };
    const auto quit = [&](pid_t game, const std::string& window, const char* output)
    {
        Keys(window, "ctrl+grave");
        Xdo("type quit");
        Keys(window, "Return");
        EXPECT_EQ(Wait(game, output), 0) << ReadFile(Path(output));
    };
    {
        SCOPED_TRACE("local profile");
        const pid_t game = StartGame("run.out", true, "menus.cfg");
        const std::string window = GameWindow(game);
        ASSERT_FALSE(window.empty());
        SPicture shot;
        ASSERT_TRUE(openProfile(game, window, shot)) << Log();
        const auto bands = textBands(shot);
        // Caption; total, five statistics rows, mission caption, the sample
        // level, survival caption (the arenas may be scrolled out of view);
        // the buttons.
        ASSERT_GE(bands.size(), 10u) << "caption, pages and buttons";
        EXPECT_LT(bands.front().second, shot.height / 3) << "the caption at the top";
        EXPECT_GT(bands.back().first, shot.height * 2 / 3) << "the button row at the bottom";
        EXPECT_GE(bands.size() - 2, 8u) << "the pages' rows between caption and buttons";
        const size_t shown = Log().find("playthrough: profile");
        Keys(window, "Escape");
        ASSERT_TRUE(WaitForLog(game, "menu pop profile")) << Log();
        ASSERT_TRUE(WaitForLog(game, "playthrough: main", shown)) << Log();
        const size_t back = Log().find("playthrough: main", shown);
        EXPECT_TRUE(WaitForLog(game, "Screenshot written: ", back)) << Log();
        EXPECT_TRUE(shot.Read(ScreenshotPath(Log(), back))) << "the title menu photographed";
        // The Profile row has the focus: Return opens the profile again.
        Keys(window, "Return");
        EXPECT_TRUE(WaitForLog(game, "playthrough: profile", back)) << Log();
        EXPECT_NE(Log().find("menu push profile 0", back), std::string::npos) << Log();
        quit(game, window, "run.out");
        const std::string log = Log();
        ExpectInOrder(log, {"profile created: player", "playthrough: main", "menu push profile 0",
                            "playthrough: profile", "menu pop profile", "playthrough: main", "Render shutdown: "});
        EXPECT_EQ(log.find("Show leaderboards!"), std::string::npos) << "not linked";
        EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
    }
    {
        SCOPED_TRACE("linked profile");
        ASSERT_TRUE(ReplaceInArchiveEntry(Path("Vexmoor DX11/profiles/player/profile.bin"), "meta", "steam=\"0\"",
                                          "steam=\"1\""));
        const pid_t game = StartGame("run2.out", true, "menus.cfg");
        const std::string window = GameWindow(game);
        ASSERT_FALSE(window.empty());
        SPicture shot;
        ASSERT_TRUE(openProfile(game, window, shot)) << Log();
        const auto bands = textBands(shot);
        ASSERT_GE(bands.size(), 10u) << "caption, pages and buttons once the profile loaded";
        quit(game, window, "run2.out");
        const std::string log = Log();
        ExpectInOrder(log, {"CSaveSystem::Init() profile=player\n", "playthrough: profile", "Render shutdown: "});
        EXPECT_NE(log.find("Show leaderboards!"), std::string::npos) << "signed in with the linked profile";
        EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
    }
}

// A new game as a new player picks it by the keyboard (xdotool): a key at
// the prompt, Return on New game (after the arrow key that switches the
// menus to the keyboard), Return on New campaign, Down and Return on the
// second difficulty: the campaign's second level loads through the
// loading screen and starts on a key. "sqrun menus" photographs each window,
// the loading screen and the level, then quits. A second start goes through
// New survival to its first arena, which hands itself to the loading screen.
TEST_F(VexmoorRun, ANewCampaignAndASurvivalArenaStartFromTheMenusByTheKeyboard)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    m_switches.clear();
    WriteText("menus.cfg", "sqrun menus \"\" quit\n");
    // Waits for the line, then for the screenshot written after it.
    const auto photographed = [&](pid_t game, const char* line)
    {
        if (!WaitForLog(game, line))
            return std::string();
        const size_t from = Log().find(line);
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (ScreenshotPath(Log(), from).empty() && waitpid(game, nullptr, WNOHANG) == 0 &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ScreenshotPath(Log(), from);
    };
    // Through the menus named, a key sequence on each; then the prompt's key.
    const auto play = [&](const char* out, std::initializer_list<std::pair<const char*, const char*>> steps)
    {
        const pid_t game = StartGame(out, true, "menus.cfg");
        EXPECT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
        const std::string window = GameWindow(game);
        EXPECT_FALSE(window.empty());
        Keys(window, "space");
        for (const auto& [menu, keys] : steps)
        {
            EXPECT_FALSE(photographed(game, menu).empty()) << menu << "\n" << Log();
            // The observer's commands after the first window mark that
            // window as taking input.
            EXPECT_TRUE(WaitForLog(game, "menus: then ")) << Log();
            Keys(window, keys);
        }
        EXPECT_FALSE(photographed(game, "playthrough: loading").empty()) << Log();
        EXPECT_FALSE(photographed(game, "playthrough: prompt").empty()) << Log();
        Keys(window, "space");
        EXPECT_EQ(Wait(game, out), 0) << ReadFile(Path(out));
        EXPECT_FALSE(ScreenshotPath(Log(), Log().find("playthrough: level")).empty()) << Log();
        return Log();
    };

    // The first arrow key switches the menus to the keyboard; on the new
    // game menu Down passes over the greyed Continue.
    const std::string campaign = play("run.out", {{"playthrough: main", "Down Return"},
                                                  {"playthrough: new_game", "Return"},
                                                  {"playthrough: new_campaign", "Down Return"}});
    ExpectInOrder(campaign,
                  {"playthrough: main", "menu push new_game 0", "playthrough: new_game", "menu push new_campaign 0",
                   "playthrough: new_campaign", "menu push new_game 2", "RequestLoad (1)",
                   "load: LoadMapInternalCont sample on Loading", "level sample: state full", "playthrough: loading",
                   "playthrough: prompt", "playthrough: level", "menus: then quit", "Render shutdown: "});
    const auto expectNone = [](const std::string& log, std::initializer_list<const char*> unwanted)
    {
        for (const char* line : unwanted)
            EXPECT_EQ(log.find(line), std::string::npos) << line << "\n" << log;
    };
    expectNone(campaign, {"Problem running squirrel call", "LOADING FAILED", "Unknown function: "});

    std::filesystem::remove(Path("home/Quillmark/Vexmoor/log.txt"));
    const std::string survival = play("run2.out", {{"playthrough: main", "Down Return"},
                                                   {"playthrough: new_game", "Down Return"},
                                                   {"playthrough: new_survival", "Down Return"}});
    ExpectInOrder(survival, {"playthrough: new_game", "menu push new_survival 0", "playthrough: new_survival",
                             "load map arena_3", "RequestLoad (1)", "load map arena_3: through the loading screen",
                             "load: LoadMapInternalCont arena_3 on Loading", "level arena_3: survival",
                             "level arena_3: state open", "playthrough: loading", "playthrough: prompt",
                             "playthrough: level", "Render shutdown: "});
    expectNone(survival, {"Problem running squirrel call", "LOADING FAILED", "set no level"});
}

// The credits as a new player finds them, by the keyboard (xdotool): Extras
// on the main menu, Credits on the extras menu. "sqrun credits" photographs
// the first revealed rows three seconds after the window came up and again
// once the list scrolls; Escape returns to the extras menu and the console
// quits. A second start runs "sqrun credits_final", which shows the final
// credits and photographs their band at the right of the screen.
TEST_F(VexmoorRun, TheCreditsRevealAndScrollAndTheFinalCreditsRunAsABand)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    const auto shotAfter = [&](pid_t game, const char* line)
    {
        if (!WaitForLog(game, line))
            return std::string();
        const size_t from = Log().find(line);
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (ScreenshotPath(Log(), from).empty() && waitpid(game, nullptr, WNOHANG) == 0 &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ScreenshotPath(Log(), from);
    };
    // Near-white pixels: the credits' text.
    const auto white = [](const SPicture& picture, double left, double right, double top, double bottom)
    {
        int found = 0;
        for (size_t y = size_t(top * picture.height); y < size_t(bottom * picture.height); ++y)
            for (size_t x = size_t(left * picture.width); x < size_t(right * picture.width); ++x)
            {
                const unsigned char* p = picture.At(x, y);
                found += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
            }
        return found;
    };
    {
        SCOPED_TRACE("ordinary credits");
        const std::string heard = Path("credits.raw");
        m_audio = PacedDiskAudio + "'" + heard + "'";
        WriteText("credits.cfg", "sqrun menus \"\"\nsqrun credits\n");
        const pid_t game = StartGame("run.out", true, "credits.cfg");
        ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
        const std::string window = GameWindow(game);
        ASSERT_FALSE(window.empty());
        ASSERT_FALSE(shotAfter(game, "playthrough: main").empty()) << Log();
        // The observer's (empty) commands after the first window mark that
        // window as taking input. The first arrow key switches the menus to
        // the keyboard, or moves on when the pointer did already: the Up keys
        // bring the focus back to New game either way (the rows do not wrap
        // round); Down passes over the greyed Resume and Load rows.
        ASSERT_TRUE(WaitForLog(game, "menus: then ")) << Log();
        // One key at a time, the screen grabbed in between: under load the X
        // server may stamp a burst's events within a millisecond, and SDL
        // then takes a release and the next press of that key for the key's
        // auto-repeat (one step lost).
        const auto walk = [&](std::initializer_list<const char*> keys)
        {
            SPicture screen;
            for (const char* key : keys)
            {
                ASSERT_TRUE(GrabScreen(screen));
                Keys(window, key);
            }
        };
        walk({"Down", "Up", "Up", "Up", "Up", "Up", "Down", "Down", "Down", "Return"});
        ASSERT_FALSE(shotAfter(game, "playthrough: extras").empty()) << Log();
        walk({"Down", "Down", "Return"});
        SPicture revealed, scrolled;
        ASSERT_TRUE(revealed.Read(shotAfter(game, "credits: revealed"))) << Log();
        const uintmax_t revealedAt = RecordedBytes(heard);
        ASSERT_TRUE(scrolled.Read(shotAfter(game, "credits: scrolled"))) << Log();
        const uintmax_t scrolledAt = RecordedBytes(heard);
        Keys(window, "Escape");
        ASSERT_TRUE(WaitForLog(game, "menu pop credits")) << Log();
        const size_t popped = Log().find("menu pop credits");
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (Log().find("playthrough: extras", popped) == std::string::npos && waitpid(game, nullptr, WNOHANG) == 0 &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Keys(window, "ctrl+grave");
        Xdo("type quit");
        Keys(window, "Return");
        EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
        const std::string log = Log();
        ExpectInOrder(log, {"credits: watching", "playthrough: main", "menu push extras 0", "playthrough: extras",
                            "menu push credits 0", "playthrough: credits", "credits: revealed", "credits: scrolled",
                            "menu pop credits", "playthrough: extras", "Render shutdown: "});
        for (const char* unwanted : {"Problem running squirrel call", "Error while loading vuriviru"})
            EXPECT_EQ(log.find(unwanted), std::string::npos) << unwanted << "\n" << log;
        // Between the caption and the Back button: the heading is revealed
        // first; once the list scrolls many more rows are shown.
        const int first = white(revealed, 0.1, 0.9, 0.24, 0.7);
        EXPECT_GT(first, 100) << "the first rows";
        EXPECT_GT(white(scrolled, 0.1, 0.9, 0.24, 0.7), first + 500) << "the rows revealed while scrolling";
        // While they show, their own music alone: the menus' theme waits.
        EXPECT_GE(LongestTone(RecordedBetween(heard, revealedAt, scrolledAt), 220.0, 0.8), 20) << "the credits' music";
        std::filesystem::remove(heard);
        m_audio = "SDL_AUDIODRIVER=dummy";
    }
    {
        SCOPED_TRACE("final credits");
        std::filesystem::remove(Path("home/Quillmark/Vexmoor/log.txt"));
        WriteText("final.cfg", "sqrun credits_final\n");
        const pid_t game = StartGame("run2.out", true, "final.cfg");
        SPicture band;
        ASSERT_TRUE(band.Read(shotAfter(game, "credits_final: band"))) << Log();
        EXPECT_EQ(Wait(game, "run2.out"), 0) << ReadFile(Path("run2.out"));
        const std::string log = Log();
        ExpectInOrder(log, {"menu push credits 1", "credits_final: shown", "credits_final: band", "Render shutdown: "});
        EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
        // Right-aligned lines inside the band, nothing above its fade-out line.
        EXPECT_GT(white(band, 0.75, 0.97, 0.22, 0.8), 300) << "the band's lines";
        EXPECT_LT(white(band, 0.75, 1.0, 0.0, 0.2), 20) << "above the band";
    }
}

// The leaderboards as a new player finds them, with the sample profile
// linked to the local user and the user service's sample folder (the
// total score board of the player and two invented names, one with an
// avatar): "sqrun menus", then by xdotool a key at the prompt, Profile on
// the main menu and, once the profile has loaded, Leaderboard. The rows of
// the sample board are photographed: three rows in the rows' band (the
// player's own second, in its own colour), four columns (rank, avatar,
// name and score). The board choice, opened by the pointer, picks the
// Fortress arena, whose board holds the player alone: the rows are built
// anew. Escape goes back to the profile screen (photographed), which loads
// the linked profile again; once its pages show, Leaderboard is focused, so
// Return opens the leaderboards again; the console quits.
TEST_F(VexmoorRun, TheLeaderboardsShowTheSampleBoardOfTheLinkedProfileAndAnArenasBoard)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    namespace fs = std::filesystem;
    m_switches.clear();
    // The observer's empty command marks the main menu as taking input.
    WriteText("menus.cfg", "sqrun menus \"\"\n");
    fs::create_directories(Path("home/Quillmark/Vexmoor"));
    fs::copy(USERSERVICE_SAMPLE_PATH, Path("home/Quillmark/Vexmoor/userservice"), fs::copy_options::recursive);
    // A profile archive holding only its meta is a new profile.
    const std::string profile = "Vexmoor DX11/profiles/player/";
    fs::create_directories(Path(profile));
    WriteText(profile + "config.cfg", "s_use_steam \"1\"\r\n");
    ASSERT_TRUE(
        WriteOneEntryArchive(Path(profile + "profile.bin"), "meta", "<meta steam=\"1\" timestamp=\"1767139200\" />\n"));
    const auto click = [](size_t x, size_t y)
    { Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"); };
    // The rows' backgrounds down the middle of the picture.
    const auto evenRows = [](const SPicture& shot) { return PixelRuns(shot, shot.width / 2, true, EvenRowFill); };
    const auto ownRows = [](const SPicture& shot) { return PixelRuns(shot, shot.width / 2, true, OwnRowFill); };

    const pid_t game = StartGame("run.out", true, "menus.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Keys(window, "space");
    ASSERT_TRUE(WaitForLog(game, "playthrough: main")) << Log();
    ASSERT_TRUE(WaitForLog(game, "menus: then ")) << Log();
    Keys(window, "Down Down Return");
    ASSERT_TRUE(WaitForLog(game, "playthrough: profile")) << Log();
    // The linked profile loads first (its box, one line of text, the
    // window read-only); its pages come after it, rows of text, with the
    // window taking keys again and the first button focused.
    const auto pagesShown = [](const SPicture& picture)
    {
        int bands = 0;
        bool inBand = false;
        for (size_t y = picture.height * 30 / 100; y < picture.height * 70 / 100; ++y)
        {
            bool lit = false;
            for (size_t x = picture.width * 15 / 100; x < picture.width * 85 / 100 && !lit; ++x)
                lit = TextPixel(picture.At(x, y));
            bands += lit && !inBand ? 1 : 0;
            inBand = lit;
        }
        return bands >= 5;
    };
    SPicture shot;
    ASSERT_TRUE(PhotographUntil(game, window, shot, pagesShown)) << Log();
    Keys(window, "Right Return");
    ASSERT_TRUE(WaitForLog(game, "playthrough: leaderboard")) << Log();
    SPicture rows;
    ASSERT_TRUE(PhotographUntil(game, window, rows,
                                [&](const SPicture& picture)
                                { return evenRows(picture).size() == 2 && ownRows(picture).size() == 1; }))
        << "the sample board's three rows\n"
        << Log();
    const auto even = evenRows(rows);
    const auto own = ownRows(rows);
    EXPECT_TRUE(even[0].second < own[0].first && own[0].second < even[1].first) << "the player's own row second";
    // Across the first row: the rank, the avatar's framed picture, the name
    // and the score, left to right; a column of text is the columns that
    // hold text in the row, a gap of less than 20 pixels inside it.
    const size_t y = Middle(even[0]);
    std::vector<std::pair<size_t, size_t>> text;
    for (size_t x = 0; x < rows.width; ++x)
    {
        bool lit = false;
        for (size_t row = even[0].first; row <= even[0].second && !lit; ++row)
            lit = TextPixel(rows.At(x, row));
        if (!lit)
            continue;
        if (!text.empty() && x < text.back().second + 20)
            text.back().second = x;
        else
            text.emplace_back(x, x);
    }
    ASSERT_EQ(text.size(), 3u) << "rank, name and score";
    const auto avatar =
        PixelRuns(rows, y, false, [](const unsigned char* p) { return bool(NearColour(p, 0x8A7060, 16)); });
    ASSERT_FALSE(avatar.empty()) << "the avatar's frame";
    EXPECT_TRUE(text[0].second < avatar.front().first && avatar.back().second <= text[1].first)
        << "the avatar between rank and name";
    EXPECT_GT(text[2].first, rows.width * 3 / 4) << "the score at the right";

    // The board choice at the left of the header line, above the rows.
    const auto combos = PixelRuns(rows, rows.width / 5, true, ComboFill);
    ASSERT_FALSE(combos.empty());
    ASSERT_LT(combos.front().second, even[0].first);
    click(rows.width / 5, Middle(combos.front()));
    // Its drop-down list over the rows: the five boards' lines.
    const auto listLines = [&](const SPicture& picture)
    {
        std::vector<std::pair<size_t, size_t>> lines;
        bool inLine = false;
        for (size_t row = even[0].first; row < picture.height * 6 / 10; ++row)
        {
            bool lit = false;
            for (size_t x = picture.width * 15 / 100; x < picture.width * 32 / 100 && !lit; ++x)
                lit = TextPixel(picture.At(x, row));
            if (lit && !inLine)
                lines.emplace_back(row, row);
            else if (lit)
                lines.back().second = row;
            inLine = lit;
        }
        return lines;
    };
    SPicture list;
    ASSERT_TRUE(
        PhotographUntil(game, window, list, [&](const SPicture& picture) { return listLines(picture).size() == 5; }))
        << Log();
    click(list.width / 5, Middle(listLines(list)[2]));
    SPicture arena;
    ASSERT_TRUE(PhotographUntil(game, window, arena,
                                [&](const SPicture& picture)
                                { return evenRows(picture).empty() && ownRows(picture).size() == 1; }))
        << "the arena's board: the player alone\n"
        << Log();

    const size_t shown = Log().size();
    Keys(window, "Escape");
    ASSERT_TRUE(WaitForLog(game, "menu pop leaderboard", shown)) << Log();
    ASSERT_TRUE(WaitForLog(game, "playthrough: profile", shown)) << Log();
    const size_t back = Log().find("playthrough: profile", shown);
    ASSERT_TRUE(WaitForLog(game, "Screenshot written: ", back)) << Log();
    EXPECT_TRUE(shot.Read(ScreenshotPath(Log(), back))) << "the profile screen photographed";
    // The leaderboards' window may still be drawn while it closes, and the
    // rebuilt screen loads the linked profile again: a key counts once its
    // pages show. The screen is grabbed, so that no console line takes keys;
    // the console still sliding away (its lines would pass for the pages')
    // covers the top left corner, which the profile screen leaves black.
    ASSERT_TRUE(GrabUntil(game, shot,
                          [&](const SPicture& picture)
                          {
                              const unsigned char* corner = picture.At(4, 4);
                              return corner[0] + corner[1] + corner[2] < 30 && pagesShown(picture);
                          }))
        << "the rebuilt profile screen\n"
        << Log();
    Keys(window, "Return");
    EXPECT_TRUE(WaitForLog(game, "playthrough: leaderboard", back)) << "Leaderboard focused\n" << Log();
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"profile created: player", "Show leaderboards!", "menu push leaderboard 0",
                        "playthrough: leaderboard", "menu pop leaderboard", "playthrough: profile",
                        "menu push leaderboard 0", "Render shutdown: "});
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
}

// The whole game as a new user plays it on the small screen ("sqrun menus"
// names and photographs each menu, the loading screen, the key prompt and
// the level): the start prompt; New game, New campaign, Normal; the level
// loads through the loading screen and starts on a key; the player walks
// for a second; Escape opens the pause menu, whose Save writes a save into
// the profile; Return to menu, Yes ends the level; the main menu's Load game
// lists the save with its level shot; Load takes the loading screen again,
// with a normal save's short warm-up, and a key puts the player where the
// save left him; Escape, Return to menu, Yes, Exit and the exit question's
// answer end the game with exit code 0. Rows are clicked where the picture
// shows them (the first arrow key in the menus may only switch them to the
// keyboard); the questions are answered by Return.
TEST_F(VexmoorRun, TheGameIsPlayedThroughItsMenusFromTheStartPromptToTheExit)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    const std::string profile = "Vexmoor DX11/profiles/player/";
    m_switches = "-set:d_screenshot_start_prompt=1";
    WriteText("play.cfg", "sqrun menus\n");
    const pid_t game = StartGame("run.out", true, "play.cfg");
    // The log's steps in order: each line from where the last one was seen,
    // then the screenshot written after it, decoded.
    size_t seen = 0;
    const auto step = [&](const char* line)
    {
        SPicture shot;
        if (!WaitForLog(game, line, seen))
            return false;
        seen = Log().find(line, seen);
        if (!WaitForLog(game, "Screenshot written: ", seen))
            return false;
        const std::string path = ScreenshotPath(Log(), seen);
        seen += std::strlen(line);
        return shot.Read(path) && shot.width > 0;
    };
    std::string window;
    // The red bars (buttons, greyed ones too, and the caption's bar) down
    // the column at the given fraction of the width: their middles.
    const auto bars = [](const SPicture& picture, size_t tenths, size_t from = 0)
    {
        std::vector<int> middles;
        int start = -1;
        for (size_t y = picture.height * from / 10; y < picture.height; ++y)
        {
            const unsigned char* p = picture.At(picture.width * tenths / 100, y);
            const bool red = p[0] > 40 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
            if (red && start < 0)
                start = int(y);
            if (!red && start >= 0)
            {
                if (int(y) - start > 4)
                    middles.push_back((start + int(y)) / 2);
                start = -1;
            }
        }
        return middles;
    };
    // Clicks the row-th bar once the window shows all of them.
    const auto click = [&](size_t count, size_t row)
    {
        SPicture shot;
        if (!PhotographUntil(game, window, shot, [&](const SPicture& p) { return bars(p, 42).size() == count; }))
            return false;
        Xdo("mousemove " + std::to_string(shot.width * 42 / 100) + " " + std::to_string(bars(shot, 42)[row]) +
            " click 1 mousemove 0 0");
        return true;
    };
    // The first navigation key the menus meet may only switch them to the
    // keyboard: Return is pressed again, once, when a photographed frame
    // later the line has not come.
    const auto answer = [&](const char* line)
    {
        for (int pressed = 0; pressed < 2 && Log().find(line, seen) == std::string::npos; ++pressed)
        {
            Keys(window, "Return");
            SPicture frame;
            Screenshot(game, window, frame);
        }
    };

    // The loading screen, its key prompt answered, the level.
    const auto loaded = [&]()
    {
        if (!step("playthrough: loading") || !step("playthrough: prompt"))
            return false;
        Keys(window, "space");
        return step("playthrough: level");
    };
    // The pause menu's Return to menu, Yes: the main menu.
    const auto returnToMenu = [&]()
    {
        if (!click(8, 6) || !step("playthrough: return_to_main"))
            return false;
        answer("menu push main 1");
        return step("playthrough: main");
    };

    ASSERT_TRUE(step("CSystem: start prompt photographed")) << Log();
    window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Xdo("mousemove 0 0");
    Keys(window, "x");
    // Caption, New game, Resume and Load greyed, Profile, Options, Extras, Exit.
    ASSERT_TRUE(step("playthrough: main")) << Log();
    ASSERT_TRUE(click(8, 1)) << Log();
    // Caption, New campaign, Continue and Hero mode greyed, New survival, Back.
    ASSERT_TRUE(step("playthrough: new_game")) << Log();
    ASSERT_TRUE(click(6, 1)) << Log();
    // Caption, the four difficulties, Back.
    ASSERT_TRUE(step("playthrough: new_campaign")) << Log();
    ASSERT_TRUE(click(6, 2)) << Log();
    ASSERT_TRUE(loaded()) << Log();
    Xdo("windowfocus --sync " + window + " keydown w sleep 1 keyup w");
    Keys(window, "Escape");
    // Caption, Save, Load greyed, Restart, Options, Profile, Return to menu,
    // Back to game.
    ASSERT_TRUE(step("playthrough: ingame")) << Log();
    ASSERT_TRUE(click(8, 1)) << Log();
    ASSERT_TRUE(WaitForLog(game, "saving total: ", seen)) << Log();
    bool written = false;
    for (const auto& entry : std::filesystem::directory_iterator(Path(profile)))
        written = written || entry.path().filename().string().rfind("save_", 0) == 0;
    EXPECT_TRUE(written) << "a save archive in the profile folder";
    // Resume and Load game now enabled.
    ASSERT_TRUE(returnToMenu()) << Log();
    ASSERT_TRUE(click(8, 3)) << Log();
    ASSERT_TRUE(step("playthrough: load_game")) << Log();
    // The save's row: its Load button, a red bar under the level shot at the
    // left of the window, once the rows are built.
    const auto loadButton = [](const SPicture& picture)
    {
        const size_t x = picture.width * 3 / 10;
        for (size_t y = picture.height * 4 / 10; y < picture.height * 7 / 10; ++y)
        {
            const unsigned char* p = picture.At(x, y);
            if (p[0] > 90 && p[0] > 2 * p[1] && p[0] > 2 * p[2])
                return int(y) + 4;
        }
        return -1;
    };
    SPicture rows;
    ASSERT_TRUE(PhotographUntil(game, window, rows, [&](const SPicture& p) { return loadButton(p) >= 0; })) << Log();
    // The level shot above the button: a picture, neither blank nor uniform.
    unsigned low = 255, high = 0;
    for (size_t y = rows.height * 35 / 100; y < rows.height * 50 / 100; ++y)
    {
        const unsigned char* p = rows.At(rows.width * 3 / 10, y);
        low = std::min(low, unsigned(p[1]));
        high = std::max(high, unsigned(p[1]));
    }
    EXPECT_GT(high, low + 16u) << "the row's level shot";
    Xdo("mousemove " + std::to_string(rows.width * 3 / 10) + " " + std::to_string(loadButton(rows)) +
        " click 1 mousemove 0 0");
    ASSERT_TRUE(loaded()) << Log();
    Keys(window, "Escape");
    // Load game enabled.
    ASSERT_TRUE(step("playthrough: ingame")) << Log();
    ASSERT_TRUE(returnToMenu()) << Log();
    ASSERT_TRUE(click(8, 7)) << Log();
    ASSERT_TRUE(step("playthrough: exit")) << Log();
    answer("Render shutdown: ");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));

    const std::string log = Log();
    ExpectInOrder(log, {"CSystem: start prompt photographed",
                        "menu push main 0",
                        "menu push new_game 0",
                        "menu push new_campaign 0",
                        "menu push new_game 2",
                        "RequestLoad (1)",
                        "load: LoadMapInternalCont sample on Loading",
                        "LOADING: warmup started: 2.0s",
                        " loading frames, longest ",
                        "playthrough: level",
                        "menu push ingame 0",
                        "menu: the game pauses",
                        "save from menu: asked",
                        "level sample: player at ",
                        "saving total: ",
                        "menu push return_to_main 0",
                        "menu push main 1",
                        "menu: the level sample ends",
                        "menu: the game resumes",
                        "menu push load_game 0",
                        "SaveRequest: profile",
                        "Load game: ",
                        "RequestLoad (3)",
                        "load: LoadMapInternalCont sample on Loading",
                        "world load: sample at ",
                        "level sample: player at ",
                        "LOADING: warmup started: 0.0s",
                        "area sample: LoadingIsCompletedNormalSave",
                        "playthrough: level",
                        "menu push ingame 0",
                        "menu push return_to_main 0",
                        "menu push main 1",
                        "menu push exit 0",
                        "Render shutdown: "});
    for (const char* unwanted : {"Problem running squirrel call", "LOADING FAILED", "Cannot start window vuriviru",
                                 "Cannot load", "Error while loading"})
        EXPECT_EQ(log.find(unwanted), std::string::npos) << unwanted << "\n" << log;
    // Where the save put the player and where the load placed him.
    const std::string at = "level sample: player at ";
    Vec3 saved, placed;
    const size_t first = log.find(at), second = log.find(at, first + 1);
    ASSERT_NE(second, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + first + at.size(), "%f %f %f", &saved.x, &saved.y, &saved.z), 3);
    ASSERT_EQ(std::sscanf(log.c_str() + second + at.size(), "%f %f %f", &placed.x, &placed.y, &placed.z), 3);
    EXPECT_GT(saved.x, -9.0f + 1.0f) << "walked off the start";
    EXPECT_NEAR(placed.x, saved.x, 0.01f);
    EXPECT_NEAR(placed.y, saved.y, 0.01f);
    EXPECT_NEAR(placed.z, saved.z, 0.01f);
}

// Death, the hero mode and the cheats as a new player meets them, in two
// games. The first starts a new game ("sqrun menus", "start_level 0 1")
// and "sqrun hazard" walks the player into the level's hazard: the death
// menu comes up over the level (photographed: its red rows in the middle,
// the lit level around them); Restart (Resume above it greyed without a
// save) and the question's Yes load the level again. In the second, "sqrun
// cheatmenus" turns the cheats rows and the hero mode on through the
// variables' setters: the main menu shows one red row more (CHEATS); New
// game, Hero mode and OK start the hero game ("start_level 1 4") at
// difficulty 4; Escape opens the in-game menu, whose CHEATS row opens the
// cheats page; arrows and Enter run IMMORTALITY, and Ups (the list wrapping
// round from its first row) and Enter run SAFE REGION ON, the page staying
// open (photographed: its list tall in the middle). Menu rows are clicked: where the keyboard's first arrow goes
// depends on where the focus starts.
TEST_F(VexmoorRun, TheDeathMenuRestartsTheLevelAndTheHeroGameAndCheatsRunFromTheMenus)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    m_switches += " -set:d_auto_start_level=1";
    // Where the main menu's narrower rows are clear of their captions.
    constexpr double MainRowsOffset = 0.115;
    // The screenshot written after the line logged at or after from.
    const auto shotAfter = [&](pid_t game, const char* line, size_t from = 0)
    {
        if (!WaitForLog(game, line, from))
            return std::string();
        const size_t at = Log().find(line, from);
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (ScreenshotPath(Log(), at).empty() && waitpid(game, nullptr, WNOHANG) == 0 &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ScreenshotPath(Log(), at);
    };
    // Menu rows are red (greyed ones darker): the runs of such pixels down
    // a column left of the middle, clear of the rows' captions, offset by a
    // fraction of the height; each run's first and last line.
    const auto red = [](const unsigned char* p) { return p[0] > 40 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; };
    const auto redRuns = [&](const SPicture& shot, double offset = 0.12)
    {
        const size_t x = shot.width / 2 - size_t(offset * shot.height);
        std::vector<std::pair<size_t, size_t>> runs;
        for (size_t y = 0; y < shot.height; ++y)
        {
            if (!red(shot.At(x, y)))
                continue;
            if (runs.empty() || runs.back().second + 1 != y)
                runs.push_back({y, y});
            else
                runs.back().second = y;
        }
        return runs;
    };
    // A click on the row of that index (0 the caption's bar), then the
    // pointer out of the way again.
    const auto clickRow = [&](const std::string& window, const SPicture& shot, size_t row, double offset = 0.12)
    {
        const auto runs = redRuns(shot, offset);
        ASSERT_LT(row, runs.size());
        const size_t y = (runs[row].first + runs[row].second) / 2;
        Xdo("windowfocus --sync " + window);
        Xdo("mousemove " + std::to_string(shot.width / 2) + " " + std::to_string(y) + " click 1");
        Xdo("mousemove 0 0");
    };
    // The first red run of after that none of before overlaps (the first
    // answer of a question over a page); an empty run when there is none.
    const auto newRun = [&](const SPicture& before, const SPicture& after)
    {
        const auto old = redRuns(before);
        for (const auto& run : redRuns(after))
        {
            bool overlaps = false;
            for (const auto& other : old)
                overlaps = overlaps || (run.first <= other.second && other.first <= run.second);
            if (!overlaps)
                return run;
        }
        return std::pair<size_t, size_t>(0, 0);
    };
    // A click, left of the middle, on that run.
    const auto clickNewRun = [&](const std::string& window, const SPicture& before, const SPicture& after)
    {
        const auto run = newRun(before, after);
        if (run.second == 0)
        {
            ADD_FAILURE() << "no new row";
            return;
        }
        Xdo("windowfocus --sync " + window);
        Xdo("mousemove " + std::to_string(after.width / 2 - size_t(0.12 * after.height)) + " " +
            std::to_string((run.first + run.second) / 2) + " click 1");
        Xdo("mousemove 0 0");
    };
    // Photographs once the line is logged until the page shows that many
    // red runs (it fades in after the line).
    const auto rowsShown = [&](pid_t game, const std::string& window, const char* line, size_t from, size_t rows,
                               SPicture& shot, double offset = 0.12)
    {
        return WaitForLog(game, line, from) &&
               PhotographUntil(game, window, shot,
                               [&](const SPicture& picture) { return redRuns(picture, offset).size() == rows; });
    };
    const auto quit = [&](pid_t game, const std::string& window, const char* out)
    {
        Keys(window, "ctrl+grave");
        Xdo("type quit");
        Keys(window, "Return");
        EXPECT_EQ(Wait(game, out), 0) << ReadFile(Path(out));
    };
    const auto expectNone = [](const std::string& log, std::initializer_list<const char*> unwanted)
    {
        for (const char* line : unwanted)
            EXPECT_EQ(log.find(line), std::string::npos) << line << "\n" << log;
    };
    {
        SCOPED_TRACE("death");
        WriteText("death.cfg", "sqrun menus \"start_level 0 1\" \"sqrun hazard\"\n");
        const pid_t game = StartGame("run.out", true, "death.cfg");
        ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
        const std::string window = GameWindow(game);
        ASSERT_FALSE(window.empty());
        // The pointer out of the way, so that it hovers no row.
        Xdo("mousemove 0 0");
        SPicture level, death;
        ASSERT_TRUE(level.Read(shotAfter(game, "playthrough: level"))) << Log();
        // The caption's bar and five rows, Exit below the spacer.
        ASSERT_FALSE(shotAfter(game, "playthrough: death").empty()) << Log();
        ASSERT_TRUE(rowsShown(game, window, "playthrough: death", 0, 6, death)) << Log();
        // Restart is the second row under the caption's bar.
        const size_t asked = Log().size();
        clickRow(window, death, 2);
        SPicture question;
        ASSERT_TRUE(question.Read(shotAfter(game, "playthrough: restart_level", asked))) << Log();
        // The observer's picture may come before the question is drawn.
        if (newRun(death, question).second == 0)
        {
            ASSERT_TRUE(PhotographUntil(game, window, question,
                                        [&](const SPicture& shot) { return newRun(death, shot).second != 0; }))
                << Log();
        }
        // Yes, the question's first answer, stands in the page's spacer.
        clickNewRun(window, death, question);
        ASSERT_TRUE(WaitForLog(game, "hazard: done already", asked)) << Log();
        quit(game, window, "run.out");
        const std::string log = Log();
        ExpectInOrder(log, {"level hazard: zone", "playthrough: level", "hazard: walking in", "player died",
                            "level: the player died in the hazard", "menu push death 0", "hazard: stopped at",
                            "playthrough: death", "menu push restart_level 0", "playthrough: restart_level",
                            "RequestLoad", "load: LoadMapInternal sample on Loading", "level sample: state full",
                            "playthrough: level", "hazard: done already", "Render shutdown: "});
        expectNone(log, {"Problem running squirrel call", "LOADING FAILED", "menu pop death"});
        // The level around the menu stays lit.
        size_t lit = 0;
        for (size_t y = 0; y < death.height; ++y)
            for (size_t x = 0; x < death.width / 4; ++x)
                lit += death.At(x, y)[0] + death.At(x, y)[1] + death.At(x, y)[2] > 150 ? 1 : 0;
        EXPECT_GT(lit, size_t(death.width / 4) * death.height / 4) << "the level behind the menu";
    }
    {
        SCOPED_TRACE("hero game and cheats");
        std::filesystem::remove(Path("home/Quillmark/Vexmoor/log.txt"));
        WriteText("cheats.cfg", "sqrun menus \"\"\nsqrun cheatmenus\n");
        const pid_t game = StartGame("run2.out", true, "cheats.cfg");
        ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
        const std::string window = GameWindow(game);
        ASSERT_FALSE(window.empty());
        Xdo("mousemove 0 0");
        SPicture main, newGame, asked, paused, cheats;
        // The observer's commands after the first window mark that window as
        // taking input. The caption's bar and eight rows: New game, Resume,
        // Load, Profile, Options, Extras, CHEATS and Exit; the main menu's
        // rows are narrower.
        ASSERT_TRUE(WaitForLog(game, "menus: then ")) << Log();
        ASSERT_TRUE(rowsShown(game, window, "playthrough: main", 0, 9, main, MainRowsOffset)) << Log();
        clickRow(window, main, 1, MainRowsOffset);
        ASSERT_FALSE(shotAfter(game, "playthrough: new_game").empty()) << Log();
        ASSERT_TRUE(rowsShown(game, window, "playthrough: new_game", 0, 6, newGame)) << Log();
        // Hero mode is the third row, below the greyed Continue.
        clickRow(window, newGame, 3);
        // The question over the page breaks its column of rows; OK, its
        // first answer, stands in the page's spacer.
        ASSERT_TRUE(PhotographUntil(game, window, asked,
                                    [&](const SPicture& shot) { return newRun(newGame, shot).second != 0; }))
            << Log();
        clickNewRun(window, newGame, asked);
        ASSERT_FALSE(shotAfter(game, "playthrough: level").empty()) << Log();
        Keys(window, "Escape");
        ASSERT_FALSE(shotAfter(game, "playthrough: ingame").empty()) << Log();
        ASSERT_TRUE(rowsShown(game, window, "playthrough: ingame", 0, 9, paused)) << Log();
        // Save, Load (both greyed at difficulty 4 without a save), Restart,
        // Options, Profile, then CHEATS.
        clickRow(window, paused, 6);
        ASSERT_FALSE(shotAfter(game, "playthrough: cheats").empty()) << Log();
        // The list has the focus: arrow keys choose a cheat row and Enter
        // runs it. Which row is chosen is not checked: the first arrow key
        // may only switch the menus to the keyboard after the clicks, and
        // under load that varies; the rows' lines are the page's unit tests'.
        const size_t page = Log().size();
        Keys(window, "--delay 300 Down Up Down Return");
        ASSERT_TRUE(WaitForLog(game, "cheat ", page)) << Log();
        // The page is still open: its list's dark red fills most of the way
        // from the caption's bar down to Back, a quarter of the height at
        // least.
        const auto listShown = [&](const SPicture& shot)
        {
            const auto runs = redRuns(shot);
            if (runs.size() < 2 || runs.back().first < runs.front().second + shot.height / 4)
                return false;
            const size_t x = shot.width / 2 - size_t(0.12 * shot.height);
            size_t reddish = 0;
            for (size_t y = runs.front().second + 1; y < runs.back().first; ++y)
                reddish += shot.At(x, y)[0] > shot.At(x, y)[1] + 15 ? 1 : 0;
            return reddish * 10 > (runs.back().first - runs.front().second) * 6;
        };
        ASSERT_TRUE(Screenshot(game, window, cheats)) << Log();
        EXPECT_TRUE(listShown(cheats));
        quit(game, window, "run2.out");
        const std::string log = Log();
        ExpectInOrder(log, {"cheatmenus: d_enable_cheats_menu 1", "cheatmenus: d_force_enable_heroic 1",
                            "cheatmenus: main built anew", "playthrough: main", "menu push new_game 0",
                            "playthrough: new_game", "world difficulty 4", "menu push new_game 2",
                            "level sample: state full", "playthrough: level", "menu push ingame 0",
                            "playthrough: ingame", "menu push cheats 0", "playthrough: cheats",
                            "run script gameplay/debug/", "cheat ", "Render shutdown: "});
        expectNone(log, {"Problem running squirrel call", "LOADING FAILED", "menu pop cheats", "Unknown function: "});
    }
}

TEST_F(VexmoorRun, TheObjectivesAndHintsKeysOpenTheirPagesOverTheLevel)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    m_switches += " -set:d_auto_start_level=1";
    WriteText("status.cfg", "sqrun menus \"start_level 0 1\"\n");
    const pid_t game = StartGame("run.out", true, "status.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Xdo("mousemove 0 0");
    // The screenshot written after the line logged at or after from, read.
    const auto shotAfter = [&](const char* line, size_t from, SPicture& shot)
    {
        if (!WaitForLog(game, line, from))
            return false;
        const size_t at = Log().find(line, from);
        return WaitForLog(game, "Screenshot written: ", at) && shot.Read(ScreenshotPath(Log(), at));
    };
    // A page is shown once the red separator above its Back button runs
    // across the middle, a quarter of the way up from the bottom.
    const auto pageShown = [](const SPicture& shot)
    {
        const size_t y = shot.height * 73 / 100;
        for (size_t x = shot.width / 5; x < shot.width * 4 / 5; ++x)
        {
            const unsigned char* p = shot.At(x, y);
            if (p[0] < 40 || p[0] < 2 * p[1] || p[0] < 2 * p[2])
                return false;
        }
        return true;
    };
    // The objectives' list stands left of the middle under the caption. The
    // completed and failed objectives' boxes and titles and the failed
    // titles' strokes are dark red (0x410001 under the window's shade): the
    // runs of that colour along each row, the boxes' left edges (a box is a
    // run as wide as a tenth to a twentieth of the height) and the longest
    // run (a stroke through a title; letters make short runs).
    const auto darkRed = [](const unsigned char* p)
    { return p[0] >= 10 && p[0] < 110 && p[1] * 3 < p[0] && p[2] * 3 < p[0]; };
    struct SList
    {
        std::vector<size_t> boxes;
        size_t longest = 0;
    };
    const auto listOf = [&](const SPicture& shot)
    {
        SList list;
        for (size_t y = shot.height / 4; y < shot.height * 13 / 20; ++y)
        {
            for (size_t x = shot.width / 10; x < shot.width / 2; ++x)
            {
                if (!darkRed(shot.At(x, y)))
                    continue;
                const size_t start = x;
                while (x < shot.width / 2 && darkRed(shot.At(x, y)))
                    ++x;
                const size_t length = x - start;
                list.longest = std::max(list.longest, length);
                if (length >= shot.height / 40 && length <= shot.height / 18 &&
                    std::find(list.boxes.begin(), list.boxes.end(), start) == list.boxes.end())
                    list.boxes.push_back(start);
            }
        }
        std::sort(list.boxes.begin(), list.boxes.end());
        return list;
    };
    SPicture level, objectives, hints;
    ASSERT_TRUE(shotAfter("playthrough: level", 0, level)) << Log();
    size_t from = Log().size();
    Keys(window, "o");
    ASSERT_TRUE(shotAfter("playthrough: objectives", from, objectives)) << Log();
    // The page fades in after the line.
    ASSERT_TRUE(PhotographUntil(game, window, objectives, pageShown)) << Log();
    const SList list = listOf(objectives);
    EXPECT_LT(listOf(level).longest, objectives.height * 3 / 10) << "the level behind has no such stroke";
    EXPECT_GE(list.longest, objectives.height * 3 / 10) << "a struck-through title";
    // The completed main objective's box, and its completed subobjective's
    // one box width further in.
    ASSERT_FALSE(list.boxes.empty());
    const size_t main = list.boxes.front();
    EXPECT_NE(std::find_if(list.boxes.begin(), list.boxes.end(),
                           [&](size_t x)
                           { return x >= main + objectives.height / 50 && x <= main + objectives.height / 15; }),
              list.boxes.end())
        << "an indented box";
    Keys(window, "Escape");
    ASSERT_TRUE(WaitForLog(game, "menu pop objectives", from)) << Log();
    from = Log().size();
    Keys(window, "h");
    ASSERT_TRUE(shotAfter("playthrough: hints", from, hints)) << Log();
    ASSERT_TRUE(PhotographUntil(game, window, hints, pageShown)) << Log();
    Keys(window, "Escape");
    ASSERT_TRUE(WaitForLog(game, "menu pop hints", from)) << Log();
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log,
                  {"playthrough: level", "menu push objectives 0", "playthrough: objectives", "menu pop objectives",
                   "menu push hints 0", "playthrough: hints", "menu pop hints", "Render shutdown: "});
    for (const char* unwanted : {"Problem running squirrel call", "status: ", "Mission objectives: "})
        EXPECT_EQ(log.find(unwanted), std::string::npos) << unwanted << "\n" << log;
}

// Profiles as players who share the game meet them ("sqrun menus"; the
// pointer and the keyboard by xdotool): the main menu's Profile row, the
// profile screen's Profiles button, the list with its one profile
// (photographed). Create opens the name dialog empty, since the user's name
// is taken, so that Return does not confirm it: "zed" typed and OK clicked
// list the new profile, highlighted, Set active usable (photographed); Set
// active makes it the active profile. Escape twice goes back through the
// profile screen to the main menu, each window gone before the next shows:
// the main menu is the one window left, its caption naming ZED
// (photographed). The profile folder "zed" lies beside the first one, and
// "profiles.cfg" names it active. Buttons are clicked where the console's
// layout ("ui_sample layout") places them: the name dialog's lie over the
// list's own rows.
TEST_F(VexmoorRun, AProfileCreatedInTheProfilesListBecomesActiveAndTheMainMenuNamesIt)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    WriteText("profiles.cfg", "sqrun menus unphotographed \"\"\n");
    const pid_t game = StartGame("run.out", true, "profiles.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Xdo("mousemove 0 0");
    // The layout typed until it passes the test; empty when the game ended
    // or the guard ran out first.
    const auto layoutUntil = [&](const std::function<bool(const std::string&)>& shows)
    {
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (std::chrono::steady_clock::now() < limit)
        {
            const std::string layout = DrawnLayout(game, window);
            if (layout.empty() || shows(layout))
                return layout;
        }
        return std::string();
    };
    const auto has = [](const char* text)
    { return [text](const std::string& layout) { return layout.find(text) != std::string::npos; }; };
    const auto windows = [](const std::string& layout)
    {
        size_t count = 0;
        for (size_t at = layout.find("UI sample: window '"); at != std::string::npos;
             at = layout.find("UI sample: window '", at + 1))
            ++count;
        return count;
    };
    // A click in the middle of the usable button of that caption, once the
    // layout lists it; then the pointer out of the way.
    const auto click = [&](const std::string& caption)
    {
        const std::string line = "UI sample: item CUIControlButton '" + caption + "' at (";
        const std::string layout = layoutUntil(has(line.c_str()));
        const size_t at = layout.find(line);
        ASSERT_NE(at, std::string::npos) << caption << "\n" << Log();
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
        ASSERT_EQ(std::sscanf(layout.c_str() + at + line.size(), "%f, %f) size %f x %f", &x, &y, &width, &height), 4)
            << layout;
        Xdo("windowfocus --sync " + window);
        Xdo("mousemove " + std::to_string(int(x + width / 2)) + " " + std::to_string(int(y + height / 2)) + " click 1");
        Xdo("mousemove 0 0");
    };
    // The names in the list, left of their descriptions.
    const auto listRows = [](const SPicture& shot) { return TextBands(shot, 0.36, 0.55, 0.31, 0.42).size(); };

    SPicture main, list, created, lastMain;
    ASSERT_TRUE(WaitForLog(game, "menus: then ")) << Log();
    // The title menu drawn with its five usable rows.
    ASSERT_TRUE(PhotographUntil(game, window, main,
                                [](const SPicture& shot)
                                { return PixelRuns(shot, shot.width * 43 / 100, true, ButtonFill).size() == 5; }))
        << Log();
    ASSERT_NO_FATAL_FAILURE(click("  PROFILE  "));
    ASSERT_TRUE(WaitForLog(game, "playthrough: profile\n")) << Log();
    ASSERT_NO_FATAL_FAILURE(click("  PROFILES  "));
    ASSERT_TRUE(WaitForLog(game, "playthrough: profile_change")) << Log();
    ASSERT_TRUE(PhotographUntil(game, window, list, [&](const SPicture& shot) { return listRows(shot) == 1; }))
        << "the list with its one profile\n"
        << Log();
    ASSERT_NO_FATAL_FAILURE(click("CREATE"));
    ASSERT_FALSE(layoutUntil(has("UI sample: item CUIControlLineEdit")).empty()) << "the name dialog\n" << Log();
    Xdo("type zed");
    // OK is usable once the name is in.
    ASSERT_NO_FATAL_FAILURE(click("OK"));
    // The new profile highlighted: Set active usable, the dialog gone.
    ASSERT_FALSE(layoutUntil([&](const std::string& layout)
                             { return has("'SET ACTIVE' at")(layout) && has("dialogs open 0")(layout); })
                     .empty())
        << Log();
    ASSERT_TRUE(Screenshot(game, window, created)) << Log();
    EXPECT_EQ(listRows(created), 2u) << "the new profile's row";
    ASSERT_NO_FATAL_FAILURE(click("SET ACTIVE"));
    ASSERT_TRUE(WaitForLog(game, "profile created: zed")) << Log();
    // Active now: Set active read-only again (after the settings the
    // profile brought, which may restart the video).
    ASSERT_FALSE(layoutUntil([&](const std::string& layout)
                             { return has("'CREATE' at")(layout) && !has("'SET ACTIVE' at")(layout); })
                     .empty())
        << Log();
    Keys(window, "Escape");
    ASSERT_TRUE(WaitForLog(game, "menu pop profile_change")) << Log();
    const std::string profile = layoutUntil(has("'  PROFILES  ' at"));
    EXPECT_EQ(windows(profile), 1u) << "the list gone before the profile screen shows\n" << profile;
    Keys(window, "Escape");
    ASSERT_TRUE(WaitForLog(game, "menu pop profile\n")) << Log();
    const std::string last = layoutUntil(has("'  NEW GAME  ' at"));
    ASSERT_EQ(windows(last), 1u) << "the main menu alone\n" << last;
    const size_t caption = last.find("UI sample: window '");
    EXPECT_NE(last.substr(caption, last.find('\n', caption) - caption).find("ZED'"), std::string::npos) << last;
    ASSERT_TRUE(Screenshot(game, window, lastMain)) << Log();
    Console(game, window, "quit", "Render shutdown: ");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"profile created: player", "playthrough: main", "menu push profile 0", "playthrough: profile",
                        "menu push profile_change 0", "playthrough: profile_change", "profile created: zed",
                        "menu pop profile_change", "playthrough: profile", "menu pop profile", "playthrough: main",
                        "Render shutdown: "});
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
    EXPECT_EQ(log.find("cannot create profile"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(Path("Vexmoor DX11/profiles/player/profile.bin")));
    EXPECT_TRUE(std::filesystem::exists(Path("Vexmoor DX11/profiles/zed/profile.bin")));
    const std::string remembered = ReadFile(Path("Vexmoor DX11/profiles.cfg"));
    EXPECT_NE(remembered.find("active_profile"), std::string::npos) << remembered;
    EXPECT_NE(remembered.find("zed"), std::string::npos) << remembered;
    EXPECT_EQ(remembered.find("player"), std::string::npos) << remembered;
}

// The mods list as a new user finds it with the mods switched on
// (-set:g_mods_enabled=1) and the sample mods beside the package: "sqrun
// menus", then on the main menu "sqrun mods" (which logs the stored lists as
// the scripts read them); Extras, whose first row is then Mods, and Mods
// bring up the page of "mods" (photographed): a dark check box for each mod, one white arrow on each
// row, eight lines of text (sample_long's caption, its folder name, and
// four lines of its description; sample_colours' caption and two lines). By
// the pointer the second row's up arrow moves its mod first, its box
// enables it (its texts turn white) and OK stores the choice; the profile's
// config.cfg holds both lists once the game quits. The next start's script
// reads both lists (GetVar) and its page shows the moved mod first and
// enabled.
TEST_F(VexmoorRun, TheModsListKeepsTheEnabledModAndItsOrderForTheNextStartAndTheScripts)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    namespace fs = std::filesystem;
    fs::copy(SAMPLE_MODS_PATH, Path("data/mods"), fs::copy_options::recursive);
    // The page lists the folders in the disk's order.
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(Path("data/mods")))
        if (entry.is_directory())
            listed.push_back(entry.path().filename().string());
    ASSERT_EQ(listed.size(), 2u);
    const std::string active = listed[1];
    const std::string order = listed[1] + ";" + listed[0];
    m_switches += " -set:g_mods_enabled=1";
    WriteText("mods.cfg", "sqrun menus \"sqrun mods\"\n");
    const auto click = [](const std::string& window, size_t x, size_t y)
    {
        Xdo("windowfocus --sync " + window);
        Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        Xdo("mousemove 0 0");
    };
    const auto quit = [&](pid_t game, const std::string& window, const char* out)
    {
        Keys(window, "ctrl+grave");
        Xdo("type quit");
        Keys(window, "Return");
        EXPECT_EQ(Wait(game, out), 0) << ReadFile(Path(out));
    };
    const std::string config = "Vexmoor DX11/profiles/player/config.cfg";
    // Starts the game until its mods page shows two rows and passes shows.
    const auto open = [&](const char* out, pid_t& game, std::string& window, SPicture& page, SModsLayout& layout,
                          const std::function<bool(const SPicture&)>& shows)
    {
        game = StartGame(out, true, "mods.cfg");
        ASSERT_TRUE(ReachModsPage(game, window)) << Log();
        ASSERT_TRUE(PhotographUntil(game, window, page,
                                    [&](const SPicture& shot)
                                    { return layout.Find(shot) && layout.rows.size() == 2 && shows(shot); }))
            << Log();
    };
    {
        SCOPED_TRACE("first start");
        pid_t game = 0;
        std::string window;
        SPicture page;
        SModsLayout layout;
        open("run.out", game, window, page, layout, [](const SPicture&) { return true; });
        if (HasFatalFailure())
            return;
        // Captions and descriptions: five lines of sample_long, three of
        // sample_colours (bands of text rows; the underscore of a caption
        // is too thin for a line).
        std::vector<std::pair<size_t, size_t>> bands;
        for (size_t y = layout.rows[0] - page.height / 8; y < layout.rows[1] + page.height / 8; ++y)
        {
            bool text = false;
            for (size_t x = layout.textLeft; x < page.width * 3 / 4 && !text; ++x)
                text = ReadOnlyText(page.At(x, y));
            if (text && (bands.empty() || bands.back().second + 1 != y))
                bands.push_back({y, y});
            else if (text)
                bands.back().second = y;
        }
        bands.erase(
            std::remove_if(bands.begin(), bands.end(), [](const auto& band) { return band.second - band.first < 4; }),
            bands.end());
        EXPECT_EQ(bands.size(), 8u);
        // The first row moves down only, the second up only: one arrow each.
        ASSERT_EQ(layout.Arrow(page, 0).size(), 2u);
        const auto up = layout.Arrow(page, 1);
        ASSERT_EQ(up.size(), 2u);
        EXPECT_LT(up[0].second, layout.Arrow(page, 0)[0].first) << "the up arrow stands left of the down arrow";
        EXPECT_EQ(layout.WhiteText(page, 0) + layout.WhiteText(page, 1), 0u);

        // OK, between Disable all and Cancel, turns usable with the first
        // change, Disable all with the first mod enabled.
        // Looked for along the buttons' top edge, above their captions.
        const auto buttonsOn = [&](const SPicture& shot)
        {
            const auto rows = PixelRuns(shot, shot.width / 2, true, ButtonFill);
            std::vector<std::pair<size_t, size_t>> buttons;
            if (!rows.empty())
                for (const auto& run : PixelRuns(shot, rows.back().first + 2, false, ButtonFill))
                    if (run.second - run.first > 20)
                        buttons.push_back(run);
            return buttons;
        };
        click(window, Middle(up[0]), Middle(up[1]));
        // The rows take the heights of the mods they show now.
        SPicture moved;
        ASSERT_TRUE(PhotographUntil(game, window, moved,
                                    [&](const SPicture& shot) {
                                        return buttonsOn(shot).size() == 2 && layout.Find(shot) &&
                                               layout.rows.size() == 2;
                                    }))
            << Log();
        click(window, (layout.boxLeft + layout.boxRight) / 2, layout.rows[0]);
        SPicture enabled;
        ASSERT_TRUE(PhotographUntil(game, window, enabled,
                                    [&](const SPicture& shot) {
                                        return layout.WhiteText(shot, 0) > 100 && layout.WhiteText(shot, 1) == 0 &&
                                               buttonsOn(shot).size() == 3;
                                    }))
            << Log();
        const auto buttonRows = PixelRuns(enabled, enabled.width / 2, true, ButtonFill);
        const size_t poppedFrom = Log().size();
        click(window, Middle(buttonsOn(enabled)[1]), Middle(buttonRows.back()));
        ASSERT_TRUE(WaitForLog(game, "menu pop mods", poppedFrom)) << Log();
        ASSERT_TRUE(WaitForLog(game, "playthrough: extras", poppedFrom)) << Log();
        quit(game, window, "run.out");
        const std::string log = Log();
        ExpectInOrder(log, {"mods: g_mods_active \n", "mods: g_mods_order \n", "mods: MODS_PATH data/mods/",
                            "menu push extras 0", "playthrough: extras", "menu push mods 0", "playthrough: mods",
                            "menu pop mods", "playthrough: extras", "Render shutdown: "});
        EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
        const std::string kept = ReadText(config);
        EXPECT_NE(kept.find("g_mods_active \"" + active + "\""), std::string::npos) << kept;
        EXPECT_NE(kept.find("g_mods_order \"" + order + "\""), std::string::npos) << kept;
    }
    {
        SCOPED_TRACE("second start");
        fs::remove(Path("home/Quillmark/Vexmoor/log.txt"));
        pid_t game = 0;
        std::string window;
        SPicture page;
        SModsLayout layout;
        // The moved mod first and enabled.
        open("run2.out", game, window, page, layout,
             [&](const SPicture& shot) { return layout.WhiteText(shot, 0) > 100 && layout.WhiteText(shot, 1) == 0; });
        if (HasFatalFailure())
            return;
        quit(game, window, "run2.out");
        ExpectInOrder(Log(),
                      {("mods: g_mods_active " + active + "\n").c_str(), ("mods: g_mods_order " + order + "\n").c_str(),
                       "playthrough: mods", "Render shutdown: "});
    }
}

// The mission log and the achievements as a new player meets them over the
// sample level, with the profile linked to the user service: a new game,
// and the command of the l key opens the mission log on its third entry
// (its paging row over the level); Previous, clicked, shows the second.
// Both entries are told to the area once; the third's voice-over is heard
// while the log pauses the game. Then the command of the i key
// opens the achievements, which wait for the linked profile's load and list
// the sample table: the four rows between their separators.
TEST_F(VexmoorRun, TheMissionLogReadsItsEntriesAndTheAchievementsWaitForTheLinkedProfile)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    namespace fs = std::filesystem;
    m_switches += " -set:d_auto_start_level=1";
    // What the game mixes, 16-bit stereo at 48 kHz, written by SDL's disk
    // driver a few times faster than real time.
    const std::string heard = Path("audio.raw");
    m_audio = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + heard + "' SDL_DISKAUDIODELAY=2";
    WriteText("log.cfg", "sqrun menus unphotographed \"start_level 0 1\" \"sqrun achievements;sqrun status pda\"\n");
    fs::create_directories(Path("home/Quillmark/Vexmoor"));
    fs::copy(USERSERVICE_SAMPLE_PATH, Path("home/Quillmark/Vexmoor/userservice"), fs::copy_options::recursive);
    const std::string profile = "Vexmoor DX11/profiles/player/";
    fs::create_directories(Path(profile));
    WriteText(profile + "config.cfg", "s_use_steam \"1\"\r\n");
    ASSERT_TRUE(
        WriteOneEntryArchive(Path(profile + "profile.bin"), "meta", "<meta steam=\"1\" timestamp=\"1767139200\" />\n"));
    // The window's bars across its width (caption, separators), top to
    // bottom: lines mostly dark red between a sixth and five sixths of the
    // width, whatever the level behind shows.
    const auto bars = [](const SPicture& picture)
    {
        int count = 0;
        bool inBar = false;
        for (size_t y = 0; y < picture.height; ++y)
        {
            size_t red = 0;
            for (size_t x = picture.width / 6; x < picture.width * 5 / 6; ++x)
            {
                const unsigned char* p = picture.At(x, y);
                red += p[0] > 40 && p[0] > 2 * p[1] && p[0] > 2 * p[2] ? 1 : 0;
            }
            const bool bar = red * 10 > (picture.width * 2 / 3) * 9;
            count += bar && !inBar ? 1 : 0;
            inBar = bar;
        }
        return count;
    };
    // The paging row at the top: First and Previous usable on the last
    // entry (Next and Last greyed).
    const auto pagingRow = [](const SPicture& picture, size_t& at)
    {
        for (at = picture.height / 10; at < picture.height / 3; ++at)
        {
            const auto runs = PixelRuns(picture, at, false, ButtonFill);
            if (runs.size() == 2 && runs[1].second < picture.width / 2)
                return runs;
        }
        return std::vector<std::pair<size_t, size_t>>();
    };

    const pid_t game = StartGame("run.out", true, "log.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Xdo("mousemove 0 0");
    ASSERT_TRUE(WaitForLog(game, "playthrough: pda")) << Log();
    ASSERT_TRUE(WaitForLog(game, "pda: vx\\pda\\entry_03 read")) << Log();
    SPicture pda;
    size_t pagingAt = 0;
    ASSERT_TRUE(PhotographUntil(game, window, pda,
                                [&](const SPicture& picture)
                                {
                                    size_t at = 0;
                                    return pagingRow(picture, at).size() == 2;
                                }))
        << Log();
    const auto previous = pagingRow(pda, pagingAt)[1];
    Xdo("windowfocus --sync " + window);
    Xdo("mousemove " + std::to_string(Middle(previous)) + " " + std::to_string(pagingAt) + " click 1");
    Xdo("mousemove 0 0");
    ASSERT_TRUE(WaitForLog(game, "pda: vx\\pda\\entry_02 read")) << Log();
    Keys(window, "Escape");
    ASSERT_TRUE(WaitForLog(game, "menu pop pda")) << Log();

    // The achievements over the level, after the page's own load of the
    // linked profile: the caption's bar, the four rows' three separators
    // and the one before Back.
    ASSERT_FALSE(Console(game, window, "menu_achievements", "playthrough: achievements").empty()) << Log();
    SPicture achievements;
    const bool listed =
        PhotographUntil(game, window, achievements, [&](const SPicture& picture) { return bars(picture) == 5; });
    ASSERT_TRUE(listed) << Log();
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"playthrough: level", "achievements: ACH_FIRST_STEPS and ACH_SURVIVOR", "menu push pda 0",
                        "pda: vx\\pda\\entry_03 read", "pda: vx\\pda\\entry_02 read", "menu pop pda",
                        "menu push achievements 0", "playthrough: achievements", "Render shutdown: "});
    EXPECT_EQ(log.find("pda: vx\\pda\\entry_01 read"), std::string::npos) << log;
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
    EXPECT_EQ(log.find("does not fit its arguments"), std::string::npos) << log;

    // The third entry's voice-over is heard while the log pauses the game:
    // its tone (659 Hz for a second and a half, in the menus' category)
    // holds most of the sound of at least ten tenths of a second in a row.
    // The menus' chimes last a sixth of a second at most.
    const auto longestTone = [](const std::string& file, double hertz)
    {
        constexpr size_t Window = 4800; // a tenth of a second
        constexpr double Turn = 6.283185307179586;
        const double coefficient = 2.0 * std::cos(Turn * hertz / 48000.0);
        std::ifstream in(file, std::ios::binary);
        std::vector<int16_t> frames(Window * 2);
        int run = 0;
        int longest = 0;
        while (in.read(reinterpret_cast<char*>(frames.data()), std::streamsize(frames.size() * sizeof(int16_t))))
        {
            // The tone's part of the window's mean square (Goertzel's), 1 for
            // the tone alone.
            double s1 = 0.0, s2 = 0.0, energy = 0.0;
            for (size_t i = 0; i < Window; ++i)
            {
                const double x = 0.5 * (double(frames[2 * i]) + frames[2 * i + 1]);
                energy += x * x;
                const double s0 = x + coefficient * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            const double tone = 2.0 * (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / double(Window);
            const bool loud = energy > 100.0 * 100.0 * Window;
            run = loud && tone > 0.5 * energy ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    };
    EXPECT_GE(longestTone(heard, 659.0), 10) << "the third entry's voice-over";
    std::filesystem::remove(heard);
}

// The level results as a new user meets them: a new game's sample level,
// whose exit a debug script walks the player into, counts its statistics
// up under the caption's bar, makes the save the level asked for and then
// unlocks its buttons (their captions turn from the read-only red to
// white); Enter on continue shows every figure (a press after the reveal
// closes at once), the next tells the player's agent and the level loads
// again. Over the running level the status key shows the statistics and
// takes them away. Benchmark results come up over the level, go to the
// video options and back, and return to the main menu; from there a
// survival arena, loaded and ended by its debug script, shows the survival
// results.
TEST_F(VexmoorRun, TheLevelResultsCountUpAfterTheExitAndTheStatisticsAndTheOtherViewsShow)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    m_switches += " -set:d_auto_start_level=1";
    const auto red = [](const unsigned char* p) { return p[0] > 40 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; };
    const auto white = [](const unsigned char* p) { return p[0] > 190 && p[1] > 190 && p[2] > 190; };
    // The window's wide bars (its caption's, and its separator's in the
    // level and survival results): bands of lines more than two thirds of
    // whose pixels are red (a row of buttons has gaps).
    const auto bars = [&](const SPicture& shot)
    {
        std::vector<std::pair<size_t, size_t>> bands;
        for (size_t y = 0; y < shot.height; ++y)
        {
            size_t count = 0;
            for (size_t x = 0; x < shot.width; ++x)
                count += red(shot.At(x, y)) ? 1 : 0;
            if (count * 3 < shot.width * 2)
                continue;
            if (bands.empty() || bands.back().second + 1 != y)
                bands.push_back({y, y});
            else
                bands.back().second = y;
        }
        return bands;
    };
    const auto shown = [&](const SPicture& shot) { return !bars(shot).empty(); };
    // White caption pixels inside the buttons below the last bar: pixels
    // with red within a few pixels on both sides.
    const auto usableCaptions = [&](const SPicture& shot)
    {
        const auto b = bars(shot);
        if (b.empty())
            return size_t(0);
        size_t count = 0;
        for (size_t y = b.back().second + 1; y < shot.height; ++y)
            for (size_t x = 12; x + 12 < shot.width; ++x)
            {
                if (!white(shot.At(x, y)))
                    continue;
                bool left = false, right = false;
                for (size_t d = 1; d <= 12; ++d)
                {
                    left = left || red(shot.At(x - d, y));
                    right = right || red(shot.At(x + d, y));
                }
                count += left && right ? 1 : 0;
            }
        return count;
    };
    // The rows' icons shown: squares of the UI atlas's flat icon colours
    // (the scene's lit colours never match them exactly), each counted once
    // as a block of at least 6 x 6 pixels.
    const auto icons = [&](const SPicture& shot)
    {
        static const unsigned palette[] = {0xC03030, 0x6C3483, 0xCA6F1E, 0x5D6D7E, 0x2E5EAA,
                                           0x8A7060, 0x1ABC9C, 0x3A7D44, 0xD4A017};
        const auto icon = [&](size_t x, size_t y)
        {
            const unsigned char* p = shot.At(x, y);
            for (const unsigned colour : palette)
                if (std::abs(int(p[0]) - int(colour >> 16)) <= 3 &&
                    std::abs(int(p[1]) - int((colour >> 8) & 0xFF)) <= 3 &&
                    std::abs(int(p[2]) - int(colour & 0xFF)) <= 3)
                    return true;
            return false;
        };
        std::vector<std::vector<bool>> seen(shot.height, std::vector<bool>(shot.width, false));
        size_t count = 0;
        for (size_t y = 0; y + 6 < shot.height; ++y)
            for (size_t x = 0; x + 6 < shot.width; ++x)
            {
                if (seen[y][x])
                    continue;
                bool block = true;
                for (size_t dy = 0; dy < 6 && block; ++dy)
                    for (size_t dx = 0; dx < 6 && block; ++dx)
                        block = icon(x + dx, y + dy);
                if (!block)
                    continue;
                ++count;
                // The whole square is one icon: mark its pixels.
                size_t w = 0, h = 0;
                while (x + w < shot.width && icon(x + w, y))
                    ++w;
                while (y + h < shot.height && icon(x, y + h))
                    ++h;
                for (size_t dy = 0; dy < h; ++dy)
                    for (size_t dx = 0; dx < w; ++dx)
                        seen[y + dy][x + dx] = true;
            }
        return count;
    };
    // The benchmark's three buttons: the lowest line crossing three red runs
    // at least 30 pixels wide (a line of their margin below the captions,
    // the buttons a few pixels apart); the one of that index, its columns and
    // that line.
    struct SButton
    {
        size_t left = 0, right = 0, row = 0;
    };
    const auto findButton = [&](const SPicture& shot, size_t index, SButton& button)
    {
        std::vector<std::pair<size_t, size_t>> runs;
        size_t row = shot.height;
        while (row-- > 0)
        {
            runs.clear();
            for (size_t x = 0; x < shot.width; ++x)
            {
                if (!red(shot.At(x, row)))
                    continue;
                if (!runs.empty() && x <= runs.back().second + 1)
                    runs.back().second = x;
                else
                    runs.push_back({x, x});
            }
            std::erase_if(runs, [](const auto& run) { return run.second - run.first < 30; });
            if (runs.size() == 3)
                break;
        }
        ASSERT_EQ(runs.size(), 3u) << "no row of three buttons";
        button = {runs[index].first, runs[index].second, row};
    };
    const auto buttonPoint = [](const SButton& button)
    { return std::to_string((button.left + button.right) / 2) + " " + std::to_string(button.row - 4); };
    // A click in the middle of the button of that index.
    const auto clickButton = [&](const std::string& window, const SPicture& shot, size_t index)
    {
        SButton button;
        findButton(shot, index, button);
        Xdo("windowfocus --sync " + window);
        Xdo("mousemove " + buttonPoint(button) + " click 1");
        Xdo("mousemove 0 0");
    };
    // The white pixels of a button's caption, from the line up to the
    // button's top; a hovered button's caption grows.
    const auto captionPixels = [&](const SPicture& shot, const SButton& button)
    {
        size_t top = button.row;
        while (top > 0 && red(shot.At(button.left + 2, top - 1)))
            --top;
        size_t count = 0;
        for (size_t y = top; y < button.row; ++y)
            for (size_t x = button.left; x <= button.right; ++x)
                count += white(shot.At(x, y)) ? 1 : 0;
        return count;
    };
    // The observer names each new top menu; the screen is grabbed, so it
    // takes no photographs.
    WriteText("results.cfg", "sqrun menus unphotographed \"start_level 0 1\" \"sqrun exit\"\n");
    const pid_t game = StartGame("run.out", true, "results.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Xdo("mousemove 0 0");

    // The reveal: the window with its read-only buttons first, then the
    // save, then the buttons usable.
    ASSERT_TRUE(WaitForLog(game, "playthrough: level_completed", 0)) << Log();
    const size_t completed = Log().find("playthrough: level_completed");
    SPicture revealing, unlocked, all, statistics, benchmark, survival;
    ASSERT_TRUE(GrabUntil(game, revealing, shown)) << Log();
    Keys(window, "Left");
    ASSERT_TRUE(WaitForLog(game, "SaveRequest: profile and game", completed)) << Log();
    ASSERT_TRUE(GrabUntil(game, unlocked, [&](const SPicture& s) { return usableCaptions(s) > 20; })) << Log();
    // Enter on continue shows every figure (unless the reveal ended first),
    // the next press closes the window. A key while the buttons wait puts
    // the menus on the keyboard (that first key does nothing else). No
    // console is typed here: a press that closes starts the level's load.
    const size_t before = Log().size();
    const auto closed = [&] { return Log().find("OnLevelStatisticsClosed", before) != std::string::npos; };
    Keys(window, "Return");
    ASSERT_TRUE(GrabUntil(game, all, [&](const SPicture& s) { return closed() || icons(s) == 13; })) << Log();
    if (!closed())
    {
        EXPECT_EQ(icons(all), 13u) << "twelve rows and the mission points";
        Keys(window, "Return");
    }
    ASSERT_TRUE(WaitForLog(game, "agent 1: OnLevelStatisticsClosed", before)) << Log();
    ASSERT_TRUE(WaitForLog(game, "exit: done already", before)) << Log();

    // The status key over the running level, and again to close.
    ASSERT_TRUE(WaitForLog(game, "playthrough: level\n", before)) << Log();
    const size_t reloaded = Log().size();
    Keys(window, "Tab");
    ASSERT_TRUE(WaitForLog(game, "status: shown", reloaded)) << Log();
    ASSERT_TRUE(WaitForLog(game, "playthrough: level_completed", reloaded)) << Log();
    ASSERT_TRUE(GrabUntil(game, statistics, shown)) << Log();
    EXPECT_EQ(icons(statistics), 13u) << "every row at once";
    EXPECT_EQ(bars(statistics).size(), 1u) << "no separator, no buttons";
    Keys(window, "Tab");
    ASSERT_TRUE(WaitForLog(game, "status: closed", reloaded)) << Log();

    // The benchmark results over the level: the video options and back, then
    // the main menu.
    const size_t bench = Log().size();
    Console(game, window, "sqrun benchmarkresults", "benchmark: results");
    ASSERT_TRUE(WaitForLog(game, "playthrough: level_completed", bench)) << Log();
    const auto benchmarkShown = [&](const SPicture& s) { return icons(s) == 3 && usableCaptions(s) > 20; };
    ASSERT_TRUE(GrabUntil(game, benchmark, benchmarkShown)) << Log();
    clickButton(window, benchmark, 1);
    ASSERT_TRUE(WaitForLog(game, "playthrough: options/video", bench)) << Log();
    const size_t options = Log().find("playthrough: options/video", bench);
    Keys(window, "Escape");
    ASSERT_TRUE(WaitForLog(game, "playthrough: level_completed", options)) << Log();
    ASSERT_TRUE(GrabUntil(game, benchmark, benchmarkShown)) << Log();
    // The picture may still be the window the options replaced, fading out:
    // the rebuilt one is live once the button under the pointer grows.
    SButton back;
    findButton(benchmark, 2, back);
    const size_t resting = captionPixels(benchmark, back);
    Xdo("windowfocus --sync " + window);
    Xdo("mousemove " + buttonPoint(back));
    SPicture hovered;
    ASSERT_TRUE(
        GrabUntil(game, hovered, [&](const SPicture& s) { return captionPixels(s, back) > resting + resting / 10; }))
        << "the button under the pointer never grew; " << resting << " caption pixels at rest\n"
        << Log();
    Xdo("click 1");
    Xdo("mousemove 0 0");
    ASSERT_TRUE(WaitForLog(game, "playthrough: main", options)) << Log();

    // A survival arena, loaded and ended by its debug script (a console line
    // that starts a load itself would lose the console's closing key to the
    // loading frames).
    const size_t arena = Log().size();
    Console(game, window, "sqrun survivalend", "survival: loading arena_1");
    ASSERT_TRUE(WaitForLog(game, "survival: ended", arena)) << Log();
    ASSERT_TRUE(WaitForLog(game, "playthrough: level_completed", arena)) << Log();
    ASSERT_TRUE(GrabUntil(game, survival, [&](const SPicture& s) { return icons(s) == 7; })) << Log();
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));

    const std::string log = Log();
    ExpectInOrder(log, {"level exit: zone",
                        "exit: walking in",
                        "level: the player reached the exit",
                        "menu push level_completed 1",
                        "playthrough: level_completed",
                        "SaveRequest: profile and game",
                        "world save: sample written",
                        "agent 1: OnLevelStatisticsClosed",
                        "level: on to sample",
                        "load: LoadMapInternal sample on Loading",
                        "level sample: state full",
                        "exit: done already",
                        "menu push level_completed -2",
                        "level stats recalculated",
                        "status: shown",
                        "status: closed",
                        "benchmark: results",
                        "menu push level_completed -1",
                        "menu push options/video 0",
                        "menu pop options/video",
                        "playthrough: level_completed",
                        "menu push return_to_main 1",
                        "playthrough: main",
                        "survival: loading arena_1",
                        "level arena_1: survival",
                        "survival: ended",
                        "SaveRequest: profile",
                        "playthrough: level_completed",
                        "Render shutdown: "});
    // The save asked for at the exit was made once: neither the benchmark
    // view nor the window rebuilt after the video options saves the old
    // level again.
    EXPECT_EQ(log.find("SaveRequest: profile and game", bench), std::string::npos) << log.substr(bench);
    for (const char* unwanted : {"Problem running squirrel call", "LOADING FAILED", "does not fit its arguments"})
        EXPECT_EQ(log.find(unwanted), std::string::npos) << unwanted << "\n" << log;
    // The reveal's photograph shows fewer rows than the complete window;
    // the benchmark shows its three.
    EXPECT_LT(icons(revealing), 13u);
    EXPECT_EQ(icons(benchmark), 3u);
}

// The extras as a new player meets them after the sample level: a new
// game, whose exit a debug script walks the player into; the level results'
// Return to main menu, clicked once the buttons are usable; then the main
// menu's Extras. The artbook shows the first of its two unlocked pictures
// (of three) over the whole screen, the page counter's box at the bottom
// left and the buttons at the bottom right; Next shows the second, the
// played level's picture, which the profile's points for that level
// unlock; Back shows the extras again without the picture. Movies, Enter on
// the intro: play_video plays the intro through the menu video player and
// is popped when it ends, and the movies page is built again. Rows and
// buttons are clicked where the picture shows them; the first key in the
// menus may only switch them to the keyboard, so an arrow key that keeps
// the list's one row goes first.
TEST_F(VexmoorRun, TheExtrasShowTheArtbooksPicturesAndPlayTheIntroFromTheMovies)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    m_switches += " -set:d_auto_start_level=1";
    // No photograph of the observer's is read.
    WriteText("extras.cfg", "sqrun menus unphotographed \"start_level 0 1\" \"sqrun exit\"\n");
    const pid_t game = StartGame("run.out", true, "extras.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Xdo("mousemove 0 0");
    // The results' buttons once usable (restart, return to main menu,
    // continue): the lowest line across three runs of a usable button's fill
    // (the read-only ones are darker).
    const auto resultsButtons = [](const SPicture& shot, size_t& line)
    {
        for (line = shot.height; line-- > shot.height / 2;)
        {
            auto found = PixelRuns(shot, line, false, ButtonFill);
            std::erase_if(found, [](const auto& run) { return run.second - run.first < 30; });
            if (found.size() == 3)
                return found;
        }
        return std::vector<std::pair<size_t, size_t>>();
    };
    // A picture fills the screen: blue (the first) or red (the second) a
    // quarter down the middle, with the counter's dark box at the bottom
    // left.
    const auto picture = [](const SPicture& shot, bool blue)
    {
        const unsigned char* p = shot.At(shot.width / 2, shot.height / 4);
        const unsigned char* box = shot.At(20, shot.height - 12);
        const unsigned char* above = shot.At(20, shot.height - 60);
        const bool coloured = blue ? p[2] > p[0] + 40 : p[0] > p[2] + 40;
        return coloured && box[0] + box[1] + box[2] + 60 < above[0] + above[1] + above[2];
    };
    // The middles of the artbook's three buttons, left to right: the red
    // runs across the top of the red run at the bottom of the column at nine
    // tenths of the width, above the captions.
    const auto buttons = [&](const SPicture& shot)
    {
        std::vector<std::pair<size_t, size_t>> middles;
        const auto down = RedRuns(shot, shot.width * 9 / 10, true);
        if (down.empty() || down.back().first < shot.height / 2 || down.back().second < down.back().first + 8)
            return middles;
        const size_t top = down.back().first + 2;
        for (const auto& run : RedRuns(shot, top, false))
        {
            if (run.second > run.first + 10)
                middles.push_back({(run.first + run.second) / 2, (down.back().first + down.back().second) / 2});
        }
        return middles;
    };
    const auto click = [](const std::pair<size_t, size_t>& at)
    { Xdo("mousemove " + std::to_string(at.first) + " " + std::to_string(at.second) + " click 1 mousemove 0 0"); };

    // The level's exit, its results and their return to the main menu.
    ASSERT_TRUE(WaitForLog(game, "playthrough: level_completed")) << Log();
    SPicture results;
    size_t line = 0;
    ASSERT_TRUE(GrabUntil(game, results, [&](const SPicture& shot) { return resultsButtons(shot, line).size() == 3; }))
        << Log();
    const size_t completed = Log().size();
    click({Middle(resultsButtons(results, line)[1]), line});
    ASSERT_TRUE(WaitForLog(game, "playthrough: main", completed)) << Log();
    // Caption, New game, Resume and Load greyed, Profile, Options, Extras, Exit.
    ASSERT_TRUE(ClickMenuRow(game, window, 8, 6)) << Log();
    ASSERT_TRUE(WaitForLog(game, "playthrough: extras")) << Log();
    // Caption, Artbook, Movies, Credits, Back.
    ASSERT_TRUE(ClickMenuRow(game, window, 5, 1)) << Log();
    ASSERT_TRUE(WaitForLog(game, "playthrough: artbook")) << Log();
    SPicture first, second, extras;
    ASSERT_TRUE(PhotographUntil(game, window, first,
                                [&](const SPicture& shot) { return picture(shot, true) && buttons(shot).size() == 3; }))
        << Log();
    click(buttons(first)[2]);
    ASSERT_TRUE(PhotographUntil(game, window, second, [&](const SPicture& shot) { return picture(shot, false); }))
        << Log();
    const size_t back = Log().size();
    click(buttons(second)[0]);
    ASSERT_TRUE(WaitForLog(game, "playthrough: extras", back)) << Log();
    // The page is gone with the stack's pop: nothing but the menu is drawn.
    ASSERT_TRUE(PhotographUntil(game, window, extras, [](const SPicture& shot) { return MenuRows(shot).size() == 5; }))
        << Log();
    const unsigned char* behind = extras.At(extras.width / 2, extras.height / 12);
    EXPECT_LT(behind[0] + behind[1] + behind[2], 30) << "the artbook's picture is not left behind the menu";
    ASSERT_TRUE(ClickMenuRow(game, window, 5, 2)) << Log();
    ASSERT_TRUE(WaitForLog(game, "playthrough: movies", back)) << Log();
    // The list has the focus and one row: the arrows stay on the intro.
    Keys(window, "--delay 300 Down Down Return");
    SPicture frame;
    ASSERT_TRUE(WaitForLog(game, "menu video ended", back)) << Log();
    const size_t ended = Log().find("menu video ended", back);
    ASSERT_TRUE(WaitForLog(game, "playthrough: movies", ended)) << Log();
    // The page shown again (its caption's bar and Back) takes the keys.
    ASSERT_TRUE(GrabUntil(game, frame, [](const SPicture& shot) { return MenuRows(shot).size() >= 2; })) << Log();

    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"exit: walking in",
                        "level: the player reached the exit",
                        "menu push level_completed 1",
                        "playthrough: level_completed",
                        "menu push return_to_main 1",
                        "playthrough: main",
                        "menu push extras 0",
                        "playthrough: extras",
                        "menu push artbook 0",
                        "Found [3] entries in pack files",
                        "playthrough: artbook",
                        "menu pop artbook",
                        "playthrough: extras",
                        "menu push movies 0",
                        "playthrough: movies",
                        "menu push play_video 0",
                        "video seen: intro.ogv",
                        "menu video: intro",
                        "Creating video textures menu",
                        "menu video ended",
                        "menu pop play_video",
                        "playthrough: movies",
                        "Render shutdown: "});
    for (const char* unwanted : {"Problem running squirrel call", "menu video: cannot play",
                                 "Cannot start window vuriviru", "Texture 'artbook"})
        EXPECT_EQ(log.find(unwanted), std::string::npos) << unwanted << "\n" << log;
}
