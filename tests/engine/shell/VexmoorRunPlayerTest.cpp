// Game runs: the player in the level: the view, walking, agents and effects.
#include "tests/engine/shell/VexmoorRunFixture.h"

TEST_F(VexmoorRun, ScreenshotBeforeQuitShowsTheLitSampleLevel)
{
    KeepTheLevelsLook();
    WriteText("shot.cfg", "map levels/sample\nscreenshot\nquit\n");
    const pid_t game = StartGame("run.out", true, "shot.cfg", WrapperDisplay);
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"Executing commands from shot.cfg", "Screenshot written: ", "Render shutdown: "});
    const std::string path = ScreenshotPath(log);
    ASSERT_FALSE(path.empty()) << log;
    // The first file of the folder, named after the camera at the player's
    // eyes, (-9, -6, 1.6).
    EXPECT_NE(path.find("/screenshots/screen_00 -899 -599 160.png"), std::string::npos) << path;

    SPicture picture;
    ASSERT_TRUE(picture.Read(path)) << path;
    const unsigned width = picture.width;
    const unsigned char* const pixels = picture.rgba.data();
    ASSERT_GT(width, 0u);
    ASSERT_GT(picture.height, 0u);

    // Where the camera shows the probes, for the picture's aspect.
    SLevel level;
    std::string error;
    ASSERT_TRUE(ReadSampleLevelScript(level, error)) << error;
    const SLevelCamera view = PlayerStartView(level);
    const unsigned lit = SeenBrightness(picture, view, LitFloor);
    const unsigned dark = SeenBrightness(picture, view, SunlitFloor); // the sun alone
    EXPECT_GT(dark, 8u) << "the sunlit floor beyond every local light\n" << log;
    EXPECT_GT(lit, dark + 8u) << "the floor under the first point light";
    // Tone mapping, glow and grain keep the range: the sunlit floor is no
    // washed-out white, and the low ceiling's underside over the player,
    // which no light reaches, stays darker.
    EXPECT_LT(dark, 200u) << "the sunlit floor beyond every local light";
    const unsigned char* top = pixels + (size_t(2) * width + width / 2) * 4;
    EXPECT_LT(std::max({top[0], top[1], top[2]}), dark) << "the ceiling over the player";
}

// An NPC's senses on the sample level: "sqrun spot" makes an NPC 15 m from
// the player, seeing 20 m and hearing 3 m with masks that meet the
// player's: it spots the player at its first update; moved 23 m away, it
// loses it at its next update (a second later at most).
TEST_F(VexmoorRun, SpotScriptsNpcSpotsThePlayerAndLosesItOutOfRange)
{
    WriteText("spot.cfg", "map levels/sample\nsqrun spot\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "spot.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"Executing commands from spot.cfg", "level sample: state full, player 1",
                        "spot: npc 500 at -9 9 watching 1", "spot: AGENT_SPOTTED 1", "spot: npc moved to 9 9",
                        "spot: AGENT_VANISHED 1", "Render shutdown: "});
    const float made = LoggedTime(log, "spot: npc 500 at -9 9 watching 1");
    const float spotted = LoggedTime(log, "spot: AGENT_SPOTTED 1");
    const float moved = LoggedTime(log, "spot: npc moved to 9 9");
    const float vanished = LoggedTime(log, "spot: AGENT_VANISHED 1");
    EXPECT_GE(spotted, made);
    EXPECT_LT(spotted, made + 1.0f) << log;
    EXPECT_GE(vanished, moved);
    EXPECT_LE(vanished, moved + 1.5f) << log; // the next update: a second and a frame at most
    for (const char* event : {"spot: AGENT_SPOTTED", "spot: AGENT_VANISHED"})
        EXPECT_EQ(log.find(event, log.find(event) + 1), std::string::npos) << event << " once\n" << log;
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
}

// A script puts things on the walk's way ("sqrun obstacles"): a crate with
// physics at (-3, -6) (its screen rectangle logged and a screenshot taken
// on the way), which stops the player a radius (0.4) short of its
// face (x -3.5); once it is deleted, a blocker on the player's blocker layer
// at (0, -6), which stops it likewise (face x -0.5); once that is deleted
// too, the walk goes on up the ramp (x 2 to 6).
TEST_F(VexmoorRun, ScriptCrateAndBlockerStopThePlayerUntilDeleted)
{
    WriteText("obstacles.cfg", "map levels/sample\nsqrun obstacles\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "obstacles.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"level sample: state full, player 1", "obstacles: start at", "obstacles: crate on screen",
                        "Screenshot written", "obstacles: crate at", "obstacles: blocker at", "obstacles: ramp at",
                        "LogSystem closed"});
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unable to create"), std::string::npos) << log;
    float crate[4] = {}, blocker[4] = {}, ramp[4] = {};
    ASSERT_TRUE(LoggedPosition(log, "obstacles", "crate", crate)) << log;
    ASSERT_TRUE(LoggedPosition(log, "obstacles", "blocker", blocker)) << log;
    ASSERT_TRUE(LoggedPosition(log, "obstacles", "ramp", ramp)) << log;
    EXPECT_NEAR(crate[0], -3.5f - 0.4f, 0.05f);
    EXPECT_NEAR(crate[1], -6.0f, 0.05f);
    EXPECT_NEAR(blocker[0], -0.5f - 0.4f, 0.05f);
    EXPECT_NEAR(blocker[1], -6.0f, 0.05f);
    EXPECT_GT(ramp[0], 2.0f);
    EXPECT_GT(ramp[2], 0.2f) << "up the ramp";
}

// The sample level's two hidden places as a player finds them ("sqrun
// secret quit"): walked into, each is found once in the run and counted by
// the profile, and the second earns the explorer; walked into again, the
// first counts no more.
TEST_F(VexmoorRun, EachHiddenPlaceIsFoundOnceAndCountedByTheProfile)
{
    WriteText("secret.cfg", "map levels/sample\nsqrun secret quit\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "secret.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"level secrets: 2 zone(s)", "secret: walking into the corner",
                        "profile: secret sample/start_corner, 1 found", "level: secret start_corner found, 1 of 2",
                        "secret: walking into behind the fountain", "profile: secret sample/behind_fountain, 2 found",
                        "achievement ACH_EXPLORER: 0 stars", "level: secret behind_fountain found, 2 of 2",
                        "secret: walking into the corner", "secret: done", "LogSystem closed"});
    const size_t found = log.find("level: secret start_corner found");
    EXPECT_EQ(log.find("level: secret start_corner found", found + 1), std::string::npos) << "once\n" << log;
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
}

TEST_F(VexmoorRun, MapAndWalkScriptLoadTheSampleLevelAndWalkThePlayer)
{
    namespace fs = std::filesystem;
    // The write times of the level's shape caches, which its first load writes.
    const auto cacheTimes = [this]
    {
        std::vector<fs::file_time_type> times;
        for (const char* section : {"floor", "ramp", "steps", "ceiling", "walls", "conveyor", "blockers"})
        {
            const std::string cache = Path(std::string("data/levels/sample/") + section + ".mopp");
            EXPECT_TRUE(fs::exists(cache)) << cache;
            times.push_back(fs::exists(cache) ? fs::last_write_time(cache) : fs::file_time_type());
        }
        return times;
    };
    WriteText("walk.cfg", "map levels/sample\nsqrun zone\nsqrun walk\n");
    {
        EXPECT_EQ(Wait(StartGame("run.out", true, "walk.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
        const std::string log = Log();
        ExpectInOrder(
            log,
            {"Executing commands from walk.cfg", "load map levels/sample",
             "Loaded geom and phys data\\levels\\sample\\floor", "Loaded geom and phys data\\levels\\sample\\ramp",
             "Loaded geom and phys data\\levels\\sample\\steps", "Loaded geom and phys data\\levels\\sample\\ceiling",
             "Loaded geom and phys data\\levels\\sample\\walls", "Loaded geom and phys data\\levels\\sample\\conveyor",
             "Loaded geom and phys data\\levels\\sample\\blockers",
             "level scene: sun, 3 lights, 3 crates, 1 humanoid(s)", "level sample: state full, player 1",
             "Area started",
             // Zones 1 to 4 are the level's own hazard, exit and hidden places.
             "zone: made 5", "walk: start at", "walk: standing at", "zone: ENTERED zone 5 agent 1",
             "zone: LEFT zone 5 agent 1", "walk: walked at", "Sound: reverb 'sample_hall' at room 0",
             "walk: stopped at", "walk: foliage under the player: tuft", "Render shutdown: ", "LogSystem closed"});
        // The level's sections load once, through its script; the zone
        // across the path hears the player once each way.
        for (const char* event : {"Loaded geom and phys data\\levels\\sample\\floor", "zone: ENTERED", "zone: LEFT"})
        {
            const size_t first = log.find(event);
            EXPECT_EQ(log.find(event, first + 1), std::string::npos) << event << " once\n" << log;
        }
        EXPECT_EQ(log.find("Failed to load"), std::string::npos) << log;
        EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
        // The breakable systems stand in the level, each root a part.
        EXPECT_NE(log.find("level systems (parts): crate 1, wall 4, door 2, platform 1"), std::string::npos) << log;
        // The pool holds water with its crate dropped in.
        EXPECT_NE(log.find("level pool: water volume "), std::string::npos) << log;
        EXPECT_NE(log.find(", surface at 1.2, crate 1 dropped in"), std::string::npos) << log;
        // Placed at (-9, -6, 0) facing east, up the ramp (x 2 to 6, rising
        // 1.5), towards the east wall's face at x = 10; g_player_speed 6.6.
        float start[4] = {}, standing[4] = {}, walked[4] = {}, stopped[4] = {};
        ASSERT_TRUE(LoggedPosition(log, "walk", "start", start)) << log;
        ASSERT_TRUE(LoggedPosition(log, "walk", "standing", standing)) << log;
        ASSERT_TRUE(LoggedPosition(log, "walk", "walked", walked)) << log;
        ASSERT_TRUE(LoggedPosition(log, "walk", "stopped", stopped)) << log;
        EXPECT_NEAR(start[0], -9.0f, 0.01f);
        EXPECT_NEAR(start[1], -6.0f, 0.01f);
        // A second on the floor: still, feet on its top.
        EXPECT_NEAR(standing[0], -9.0f, 0.01f);
        EXPECT_NEAR(standing[1], -6.0f, 0.01f);
        EXPECT_NEAR(standing[2], 0.0f, 0.01f);
        // Two seconds forward (as long as the game time between the logs):
        // 6.6 a second along the facing, on the ramp by then.
        const float walking = walked[3] - standing[3];
        EXPECT_NEAR(walking, 2.0f, 0.5f);
        EXPECT_GT(walked[0] - standing[0], 6.6f * (walking - CommandFramesLost) * 0.9f);
        EXPECT_LT(walked[0] - standing[0], 6.6f * walking * 1.1f);
        EXPECT_NEAR(walked[1], -6.0f, 0.05f);
        EXPECT_GT(walked[2], 0.2f) << "up the ramp";
        // Two more seconds: over the ramp's end and against the wall, a
        // radius (0.4) short of its face, back on the floor (the longest
        // frames a loaded machine gives leave it a few centimetres nearer),
        // in the level's grass: the sound scripts hear the tuft underfoot.
        EXPECT_NEAR(stopped[0], 10.0f - 0.4f, 0.1f);
        EXPECT_NEAR(stopped[2], 0.0f, 0.05f);
    }
    const std::vector<fs::file_time_type> written = cacheTimes();

    // A second start loads the sections from the caches the first wrote and
    // rewrites none; the walk has nothing more to show there.
    WriteText("load.cfg", "map levels/sample\nquit\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "load.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"Executing commands from load.cfg", "load map levels/sample",
                        "Loaded geom and phys data\\levels\\sample\\floor",
                        "Loaded geom and phys data\\levels\\sample\\blockers", "Area started", "Render shutdown: "});
    EXPECT_EQ(log.find("Failed to load"), std::string::npos) << log;
    EXPECT_EQ(cacheTimes(), written) << "the second run rewrote a shape cache";
}

// The player's own view in every way a level starts, as a new user meets it:
// a new game through the menus by the keyboard (New game, New campaign,
// Normal), "map levels/sample", the quick save loaded back and a restart.
// In each "sqrun view" plays the player by the commands its keys are bound
// to. The world's camera stands at the player's eyes, 1.6 m over its feet,
// and looks where the player behaviour's yaw and pitch say; after a walk it
// has moved with the player and the picture (with the HUD: its crosshair at
// the centre) has changed; a turn left turns the view left; the pitch stops
// at its limit of 80 degrees either way; a jump lifts the view its whole
// height and brings it back down; a crouch lowers the eyes to 0.8 m and
// standing brings them up.
TEST_F(VexmoorRun, TheCameraRidesAtThePlayersEyesInEveryWayALevelStarts)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    const std::string switches = m_switches;
    struct SStart
    {
        const char* name;
        const char* autoexec;
        const char* loaded; // the line the view's steps follow
        bool menus;
    } starts[] = {
        {"a new game through the menus", "sqrun menus \"\" \"sqrun view quit\"\n", "playthrough: level", true},
        {"map", "map levels/sample\nsqrun view quit\n", "run script gameplay/debug/view.nut", false},
        {"a loaded quick save", "map levels/sample\nsqrun view save quit\n", "view: loaded", false},
        {"a restart", "map levels/sample\nsqrun view restart quit\n", "view: restarted", false},
    };
    for (const SStart& start : starts)
    {
        SCOPED_TRACE(start.name);
        std::filesystem::remove_all(Path("Vexmoor DX11"));
        std::filesystem::remove(Path("home/Quillmark/Vexmoor/log.txt"));
        m_switches = start.menus ? std::string() : switches + " -set:d_auto_start_level=1";
        WriteText("view.cfg", start.autoexec);
        const pid_t game = StartGame("run.out", true, "view.cfg");
        if (start.menus)
        {
            ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
            const std::string window = GameWindow(game);
            ASSERT_FALSE(window.empty());
            Keys(window, "space");
            // The first arrow key switches the menus to the keyboard; on the
            // new game menu Down passes over the greyed Continue.
            for (const auto& [menu, keys] : {std::pair<const char*, const char*>{"playthrough: main", "Down Return"},
                                             {"playthrough: new_game", "Return"},
                                             {"playthrough: new_campaign", "Down Return"}})
            {
                ASSERT_TRUE(WaitForLog(game, menu)) << Log();
                ASSERT_TRUE(WaitForLog(game, "Screenshot written: ", Log().find(menu))) << Log();
                ASSERT_TRUE(WaitForLog(game, "menus: then ")) << Log();
                Keys(window, keys);
            }
            ASSERT_TRUE(WaitForLog(game, "playthrough: prompt")) << Log();
            ASSERT_TRUE(WaitForLog(game, "Screenshot written: ", Log().find("playthrough: prompt"))) << Log();
            Keys(window, "space");
        }
        EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
        const std::string log = Log();
        const size_t from = log.find(start.loaded);
        ASSERT_NE(from, std::string::npos) << log;
        ExpectInOrder(log.substr(from),
                      {"view: standing", "Screenshot written: ", "view: walked", "Screenshot written: ", "view: turned",
                       "view: looked up", "view: looked down", "view: jump highest camera ", "view: landed",
                       "view: crouched", "view: stood", "view: done"});
        EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;

        std::map<std::string, SViewLine> lines;
        for (const char* step : {"standing", "walked", "before turn", "turned", "looked up", "looked down",
                                 "before jump", "landed", "crouched", "stood"})
            ASSERT_TRUE(ReadViewLine(log, step, from, lines[step])) << step << "\n" << log;
        // Where the camera stands and looks is the player's eyes and look.
        for (const auto& [step, line] : lines)
        {
            SCOPED_TRACE(step);
            EXPECT_NEAR(line.camera.x, line.feet.x, 0.01f);
            EXPECT_NEAR(line.camera.y, line.feet.y, 0.01f);
            EXPECT_NEAR(TurnBetween(line.playerYaw, line.yaw), 0.0f, 0.5f);
            EXPECT_NEAR(line.pitch, line.playerPitch, 0.5f);
            if (step != "crouched")
            {
                EXPECT_NEAR(line.camera.z - line.feet.z, 1.6f, 0.01f) << "standing eyes";
            }
        }
        const SViewLine& standing = lines["standing"];
        const SViewLine& walked = lines["walked"];
        EXPECT_GT(std::hypot(walked.camera.x - standing.camera.x, walked.camera.y - standing.camera.y), 2.0f)
            << "the camera walked with the player";
        // The keys turn at 90 degrees a second of game time, held for 0.3 s
        // of it: 27 degrees to the left, within a frame's turn (at most
        // 0.0667 s of game time, 6 degrees).
        EXPECT_NEAR(TurnBetween(lines["before turn"].yaw, lines["turned"].yaw), 27.0f, 7.0f) << "turned left";
        EXPECT_NEAR(lines["looked up"].pitch, 80.0f, 0.5f) << "the pitch's limit up";
        EXPECT_NEAR(lines["looked down"].pitch, -80.0f, 0.5f) << "and down";
        float highest = 0.0f;
        const size_t jump = log.find("view: jump highest camera ", from);
        ASSERT_EQ(std::sscanf(log.c_str() + jump, "view: jump highest camera %f", &highest), 1) << log;
        // The sample player's jump (4.5 m/s against its gravity) rises 0.52 m.
        EXPECT_GT(highest, lines["before jump"].camera.z + 0.45f) << "the jump lifts the view its whole height";
        EXPECT_NEAR(lines["landed"].camera.z, lines["before jump"].camera.z, 0.05f) << "and it lands";
        EXPECT_NEAR(lines["crouched"].camera.z - lines["crouched"].feet.z, 0.8f, 0.01f) << "crouched eyes";

        // The two pictures differ over much of the screen, and each has the
        // HUD's white cross around its centre (whose middle is open).
        SPicture before, after;
        ASSERT_TRUE(before.Read(ScreenshotPath(log, log.find("view: standing", from)))) << log;
        ASSERT_TRUE(after.Read(ScreenshotPath(log, log.find("view: walked", from)))) << log;
        ASSERT_EQ(before.width, after.width);
        ASSERT_EQ(before.height, after.height);
        size_t changed = 0;
        for (size_t i = 0; i + 3 < before.rgba.size(); i += 4)
            changed += std::abs(int(before.rgba[i]) - int(after.rgba[i])) +
                                   std::abs(int(before.rgba[i + 1]) - int(after.rgba[i + 1])) >
                               40
                           ? 1
                           : 0;
        EXPECT_GT(changed, before.rgba.size() / 4 / 10) << "a tenth of the pixels changed";
        for (const SPicture* shot : {&before, &after})
        {
            size_t white = 0;
            for (size_t y = shot->height / 2 - 12; y <= shot->height / 2 + 12; ++y)
                for (size_t x = shot->width / 2 - 12; x <= shot->width / 2 + 12; ++x)
                    white += NearColour(shot->At(x, y), 0xFFFFFF, 60) ? 1 : 0;
            EXPECT_GE(white, 12u) << "the crosshair at the centre";
        }
    }
}

// "sqrun crouch" on the sample level: "+crouch" reaches the player's script
// as CrouchPressed, the player walks crouched at half the speed (3.3 a
// second) into the low ceiling's room along y = -6, and "-crouch" stands it
// up there (the default player's body of 1.8 fits under the roof at 2.0)
// with CrouchReleased, each once.
TEST_F(VexmoorRun, CrouchScriptCrouchesWalksAtHalfSpeedAndStandsUp)
{
    WriteText("crouch.cfg", "map levels/sample\nsqrun crouch\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "crouch.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"Executing commands from crouch.cfg", "level sample: state full, player 1", "crouch: start at",
                        "crouch: CrouchPressed", "crouch: crouched at", "crouch: walked at", "crouch: CrouchReleased",
                        "crouch: stood at", "Render shutdown: "});
    for (const char* event : {"crouch: CrouchPressed", "crouch: CrouchReleased"})
        EXPECT_EQ(log.find(event, log.find(event) + 1), std::string::npos) << event << " once\n" << log;
    float crouched[4] = {}, walked[4] = {}, stood[4] = {};
    ASSERT_TRUE(LoggedPosition(log, "crouch", "crouched", crouched)) << log;
    ASSERT_TRUE(LoggedPosition(log, "crouch", "walked", walked)) << log;
    ASSERT_TRUE(LoggedPosition(log, "crouch", "stood", stood)) << log;
    EXPECT_NEAR(crouched[0], -9.0f, 0.01f);
    EXPECT_NEAR(crouched[2], 0.0f, 0.01f);
    // A second forward (east), easing in at 8 a second: 3.3 x (1 - 1/16).
    const float walking = walked[3] - crouched[3];
    EXPECT_GT(walked[0] - crouched[0], 3.3f * (walking - 0.0625f - CommandFramesLost) - 0.3f) << log;
    EXPECT_LT(walked[0] - crouched[0], 3.3f * (walking - 0.0625f) + 0.3f) << log;
    EXPECT_NEAR(walked[1], -6.0f, 0.05f);
    EXPECT_GT(walked[0], -8.0f) << "under the roof";
    EXPECT_NEAR(stood[2], 0.0f, 0.01f);
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
}

// The script classes as a script walks them ("sqrun classes" on the sample
// level): the methods of QSystem, QMenu, Debug and QAreaLoader counted, the
// world registered through QSystem alone (the root table has no
// registration functions), a developer tree window made with its caption.
TEST_F(VexmoorRun, ClassesScriptCountsTheMethodsScriptsSee)
{
    WriteText("classes.cfg", "map levels/sample\nsqrun classes\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "classes.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log,
                  {"init: world and templates registered", "level sample: state full, player 1",
                   "classes: QSystem has 26 methods", "classes: QMenu has 49 methods", "classes: Debug has 35 methods",
                   "classes: QAreaLoader has 104 methods", "classes: root table registers the world no",
                   "classes: tree window visible yes", "classes: quitting", "LogSystem closed"});
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
}

// Effects, the console and Vuriviru from a script ("sqrun effects" on the
// sample level): an emitter and a light are set up through their accessors,
// the player's speed set through the console reads back through its
// console variable, the sample Vuriviru file starts under two ids and stops,
// and a name leaving the vuriviru folder starts nothing. The level's fountain
// is placed; with the effects drawn, the floor around it (its box projected
// with the sample camera) is brighter than in the reference shot taken with
// them off, and nothing else grows darker. The level's flare is named with
// its lens flare, and its spot light glows in the shot. Both bolts of
// lightning are placed, the flickering one tells its agent when it shows or
// hides, and the steady one brightens its arc from the characters' blocker
// to the floor.
// Shots leave a decal on the north wall and one on the humanoid, whose
// glowing mark covers the wall's and the chest's points in the shot drawn
// with decals. The sea beyond the walls is drawn and wakes the buoy's object.
// From above the floor's south-east corner the foliage renderer draws the
// sample's grass in one batch, which greens the shot against its reference.
// Rain falls on the open floor, not under the low ceiling (the camera visits
// floor points and asks), and the rain box by the north wall shows streaks;
// the flame jet's trace meets the north wall and its sparks run along it.
TEST_F(VexmoorRun, EffectsScriptSetsUpEffectsReadsTheConsoleAndStartsVuriviruByName)
{
    KeepTheLevelsLook();
    WriteText("effects.cfg", "map levels/sample\nsqrun effects\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "effects.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log,
                  {"level effects: 1 emitter(s)", "level sample: state full, player 1", "effects: emitter made yes",
                   "effects: light made yes", "effects: console ran yes, speed reads 3.0", "effects: vuriviru started ",
                   "effects: vuriviru stopped yes and yes", "effects: fountain placed", "effects: flare ",
                   "effects: lightning 2 bolts", "effects: wall decal ", "effects: humanoid decal ",
                   "Screenshot written: ", "Screenshot written: ", "foliage: ", "Screenshot written: ",
                   "Screenshot written: ", "effects: quitting", "LogSystem closed"});
    // Every emitter of the level is drawn whole, and what the script changed
    // of the console's variables went back before the quit wrote the
    // profile's configuration: the next start plays at the player's speed.
    EXPECT_EQ(log.find("Particle emitter draws only"), std::string::npos) << log;
    const std::string config = ReadFile(Path("Vexmoor DX11/profiles/player/config.cfg"));
    EXPECT_FALSE(config.empty());
    for (const char* changed : {"g_player_speed \"3\"", "d_decals \"1\""})
        EXPECT_EQ(config.find(changed), std::string::npos) << changed << "\n" << config;
    // The shots leave a world decal on the north wall (an entity id) and a
    // skinned one on the humanoid (a decal id, not -1).
    const size_t wallLine = log.find("effects: wall decal ");
    const size_t humanoidLine = log.find("effects: humanoid decal ");
    ASSERT_NE(wallLine, std::string::npos) << log;
    ASSERT_NE(humanoidLine, std::string::npos) << log;
    int wallDecal = 0;
    int humanoidDecal = -1;
    ASSERT_EQ(std::sscanf(log.c_str() + wallLine, "effects: wall decal %d", &wallDecal), 1);
    ASSERT_EQ(std::sscanf(log.c_str() + humanoidLine, "effects: humanoid decal %d", &humanoidDecal), 1);
    EXPECT_GT(wallDecal, 0) << log;
    EXPECT_GE(humanoidDecal, 0) << log;
    const size_t flareLine = log.find("effects: flare ");
    ASSERT_NE(flareLine, std::string::npos) << log;
    int flareId = -1;
    char lensFlare[32] = {};
    ASSERT_EQ(std::sscanf(log.c_str() + flareLine, "effects: flare %d with %31s", &flareId, lensFlare), 2) << log;
    EXPECT_GT(flareId, 0);
    EXPECT_STREQ(lensFlare, "sample_flare");
    EXPECT_EQ(log.find("Flare vertex buffer too small"), std::string::npos) << log;
    EXPECT_NE(log.find("effects: lightning of agent 106, bolt 0 "), std::string::npos) << log;
    int first = -1;
    int second = -1;
    const size_t started = log.find("effects: vuriviru started ");
    ASSERT_NE(started, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + started, "effects: vuriviru started %d and %d", &first, &second), 2) << log;
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first) << "each start takes the next id";
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
    EXPECT_EQ(log.find("Particle vertex buffer too small"), std::string::npos) << log;
    EXPECT_EQ(log.find("Decal vertex buffer too small"), std::string::npos) << log;

    // The reference shot (effects off), then the shot with them.
    const size_t fountain = log.find("effects: fountain placed");
    const std::string off = ScreenshotPath(log, fountain);
    const std::string on = ScreenshotPath(log, log.find("Screenshot written: ", fountain) + 1);
    SPicture reference;
    SPicture drawn;
    ASSERT_TRUE(reference.Read(off)) << off;
    ASSERT_TRUE(drawn.Read(on)) << on;
    ASSERT_EQ(reference.width, drawn.width);
    ASSERT_EQ(reference.height, drawn.height);
    // The fountain at (0.5, 7.5, 0) seen from (0, -9, 5) towards (0, 0, 0.5)
    // with a vertical field of 60 degrees: the camera's right is +x, its up
    // (0, 0.447, 0.894) and its forward (0, 0.894, -0.447).
    const float depth = 16.5f * 0.8944f + 5.0f * 0.4472f;
    const float up = 16.5f * 0.4472f - 5.0f * 0.8944f;
    const float tanHalf = 0.57735f;
    const float aspect = float(drawn.width) / float(drawn.height);
    const int cx = int((0.5f + 0.5f / depth / (tanHalf * aspect) * 0.5f) * float(drawn.width));
    const int cy = int((0.5f - up / depth / tanHalf * 0.5f) * float(drawn.height));
    const int half = int(drawn.width / 10);
    unsigned brighter = 0;
    unsigned darker = 0;
    for (int y = std::max(0, cy - half); y < std::min(int(drawn.height), cy + half); ++y)
        for (int x = std::max(0, cx - half); x < std::min(int(drawn.width), cx + half); ++x)
        {
            const unsigned char* a = reference.At(size_t(x), size_t(y));
            const unsigned char* b = drawn.At(size_t(x), size_t(y));
            const int change = (int(b[0]) + b[1] + b[2]) - (int(a[0]) + a[1] + a[2]);
            brighter += change > 60 ? 1u : 0u;
            darker += change < -60 ? 1u : 0u;
        }
    EXPECT_GE(brighter, 400u) << "the sparks light the floor around the fountain at " << cx << ", " << cy;
    EXPECT_LE(darker, 20u);

    // The flare at the spot light (0.5, 1.5, 4) glows: around its projected
    // point the drawn shot is brighter than the reference.
    SLevel level;
    std::string error;
    ASSERT_TRUE(ReadSampleLevelScript(level, error)) << error;
    const SWorldSceneCamera camera = CSampleLevel::MakeCamera(level.m_camera, aspect);
    const Vec4 clip = (camera.m_view * camera.m_projection).Transform(Vec4(0.5f, 1.5f, 4.0f, 1.0f));
    const int fx = int((clip.x / clip.w * 0.5f + 0.5f) * float(drawn.width));
    const int fy = int((0.5f - clip.y / clip.w * 0.5f) * float(drawn.height));
    unsigned glowing = 0;
    for (int y = std::max(0, fy - 4); y <= std::min(int(drawn.height) - 1, fy + 4); ++y)
        for (int x = std::max(0, fx - 4); x <= std::min(int(drawn.width) - 1, fx + 4); ++x)
        {
            const unsigned char* a = reference.At(size_t(x), size_t(y));
            const unsigned char* b = drawn.At(size_t(x), size_t(y));
            glowing += (int(b[0]) + b[1] + b[2]) - (int(a[0]) + a[1] + a[2]) > 150 ? 1u : 0u;
        }
    EXPECT_GE(glowing, 60u) << "the flare glows at " << fx << ", " << fy;

    // The steady bolt's arc: from (-7, 5, 2) to (-4.5, 8, 0), both handles
    // 1.5 up. Along its middle, each sampled point has a brighter pixel
    // near it (the nodes wander a little about the arc).
    const Vec3 start(-7.0f, 5.0f, 2.0f), end(-4.5f, 8.0f, 0.0f), handle(0.0f, 0.0f, 1.5f);
    unsigned lit = 0;
    const unsigned samples = 9;
    for (unsigned i = 0; i < samples; ++i)
    {
        const float t = 0.1f + 0.1f * float(i);
        const float u = 1.0f - t;
        const Vec3 p = start * (u * u * u) + (start + handle) * (3.0f * u * u * t) +
                       (end + handle) * (3.0f * u * t * t) + end * (t * t * t);
        const float pDepth = (p.y + 9.0f) * 0.8944f - (p.z - 5.0f) * 0.4472f;
        const float pUp = (p.y + 9.0f) * 0.4472f + (p.z - 5.0f) * 0.8944f;
        const int px = int((0.5f + p.x / pDepth / (tanHalf * aspect) * 0.5f) * float(drawn.width));
        const int py = int((0.5f - pUp / pDepth / tanHalf * 0.5f) * float(drawn.height));
        const int near = int(drawn.width / 80);
        bool found = false;
        for (int y = std::max(0, py - near); y < std::min(int(drawn.height), py + near) && !found; ++y)
            for (int x = std::max(0, px - near); x < std::min(int(drawn.width), px + near) && !found; ++x)
            {
                const unsigned char* a = reference.At(size_t(x), size_t(y));
                const unsigned char* b = drawn.At(size_t(x), size_t(y));
                found = (int(b[0]) + b[1] + b[2]) - (int(a[0]) + a[1] + a[2]) > 60;
            }
        lit += found ? 1u : 0u;
    }
    EXPECT_GE(lit, samples - 2) << "the steady bolt brightens its arc";
    EXPECT_EQ(log.find("Lightning vertex buffer too small"), std::string::npos) << log;

    // Rain: the level's rain map loads; the low ceiling keeps the rain off
    // the floor under it and none of the open floor is dry. The reference
    // shot had the rain paused and the rain boxes off: with them, the open
    // floor in front of the camera (x -3..0, y -5..-2) and the rain box by
    // the north wall show their streaks.
    ExpectInOrder(log, {"Loading rain map", "level rain: groups ", "Screenshot written: ", "Screenshot written: ",
                        "effects: raining under the ceiling no, in the open yes",
                        "effects: floor raining under the roof 0 of 16, in the open 32 of 32", "effects: quitting"});
    EXPECT_EQ(log.find("Rain map not found"), std::string::npos) << log;
    EXPECT_EQ(log.find("Rain map invalid"), std::string::npos) << log;
    EXPECT_EQ(log.find("Rain box vertex buffer too small"), std::string::npos) << log;
    const auto changedIn = [&](const Vec3& low, const Vec3& high, int threshold)
    {
        int x0 = int(drawn.width), y0 = int(drawn.height), x1 = 0, y1 = 0;
        for (int corner = 0; corner < 8; ++corner)
        {
            const Vec3 p((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y, (corner & 4) ? high.z : low.z);
            const Vec4 c = (camera.m_view * camera.m_projection).Transform(Vec4(p, 1.0f));
            const int px = int((c.x / c.w * 0.5f + 0.5f) * float(drawn.width));
            const int py = int((0.5f - c.y / c.w * 0.5f) * float(drawn.height));
            x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
        }
        unsigned changed = 0;
        for (int y = std::max(0, y0); y < std::min(int(drawn.height), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(int(drawn.width), x1); ++x)
            {
                const unsigned char* a = reference.At(size_t(x), size_t(y));
                const unsigned char* b = drawn.At(size_t(x), size_t(y));
                changed += std::abs((int(b[0]) + b[1] + b[2]) - (int(a[0]) + a[1] + a[2])) > threshold ? 1u : 0u;
            }
        return changed;
    };
    EXPECT_GE(changedIn(Vec3(-3.0f, -5.0f, 0.0f), Vec3(0.0f, -2.0f, 0.0f), 30), 200u) << "the rain over the open floor";
    EXPECT_GE(changedIn(Vec3(4.0f, 7.5f, 0.0f), Vec3(6.0f, 9.5f, 3.0f), 30), 300u) << "the rain box's streaks";

    // The flame jet from (-5.5, 8, 1.2) reaches the north wall and its trace
    // meets it; its orange sparks (not the white rain) warm the shot along
    // the first half of the jet, where they run.
    const size_t jetLine = log.find("effects: flame jet of ");
    ASSERT_NE(jetLine, std::string::npos) << log;
    int jetNodes = 0;
    Vec3 tip, hitAt;
    ASSERT_EQ(std::sscanf(log.c_str() + jetLine,
                          "effects: flame jet of %d nodes ends at (%f, %f, %f), its trace hits at (%f, %f, %f)",
                          &jetNodes, &tip.x, &tip.y, &tip.z, &hitAt.x, &hitAt.y, &hitAt.z),
              7)
        << log.substr(jetLine, 120);
    EXPECT_EQ(jetNodes, 8);
    EXPECT_NEAR(hitAt.y, 10.0f, 0.1f) << "on the north wall's face";
    unsigned sparked = 0;
    const Vec3 nozzle(-5.5f, 8.0f, 1.2f);
    for (const float t : {0.1f, 0.25f, 0.4f})
    {
        const Vec3 p = nozzle + (tip - nozzle) * t;
        const Vec4 c = (camera.m_view * camera.m_projection).Transform(Vec4(p, 1.0f));
        const int px = int((c.x / c.w * 0.5f + 0.5f) * float(drawn.width));
        const int py = int((0.5f - c.y / c.w * 0.5f) * float(drawn.height));
        const int near = int(drawn.width / 80);
        bool warmer = false;
        for (int y = std::max(0, py - near); y < std::min(int(drawn.height), py + near) && !warmer; ++y)
            for (int x = std::max(0, px - near); x < std::min(int(drawn.width), px + near) && !warmer; ++x)
            {
                const unsigned char* a = reference.At(size_t(x), size_t(y));
                const unsigned char* b = drawn.At(size_t(x), size_t(y));
                warmer = int(b[0]) - a[0] > 60 && int(b[0]) - a[0] > (int(b[2]) - a[2]) + 40;
            }
        sparked += warmer ? 1u : 0u;
    }
    EXPECT_GE(sparked, 2u) << "the sparks along the jet";

    // The sea: its mesh loads, a crest wakes the buoy's object before the
    // two seconds are up, and beyond the north wall, at (0, 30, 0), the shot
    // shows the sea's blue where the sky is black; the floor inside the
    // walls hides it (a grey floor point stays grey), and the far plane ends
    // the sea below the horizon (the top row stays black).
    EXPECT_EQ(log.find("Water geometry load error"), std::string::npos) << log;
    const size_t woke = log.find("effects: wave woke 7");
    EXPECT_NE(woke, std::string::npos) << log;
    EXPECT_LT(woke, fountain) << log;
    const auto pixelOf = [&](const Vec3& p)
    {
        const Vec4 c = (camera.m_view * camera.m_projection).Transform(Vec4(p.x, p.y, p.z, 1.0f));
        return std::pair<int, int>(int((c.x / c.w * 0.5f + 0.5f) * float(drawn.width)),
                                   int((0.5f - c.y / c.w * 0.5f) * float(drawn.height)));
    };
    const auto [seaX, seaY] = pixelOf(Vec3(0.0f, 30.0f, 0.0f));
    ASSERT_GE(seaY, 1);
    const unsigned char* sea = drawn.At(size_t(seaX), size_t(seaY));
    EXPECT_GT(int(sea[2]), int(sea[0]) + 40)
        << "the sea at " << seaX << ", " << seaY << " is " << int(sea[0]) << " " << int(sea[1]) << " " << int(sea[2]);
    EXPECT_GT(int(sea[1]), int(sea[0]) + 25);
    const auto [floorX, floorY] = pixelOf(Vec3(-4.0f, 8.0f, 0.0f));
    const unsigned char* ground = drawn.At(size_t(floorX), size_t(floorY));
    // Grey, not the sea's blue: the steady bolt ends half a metre away, and
    // its flicker may tint the point a little blue in the frame shot.
    EXPECT_LE(int(ground[2]), int(ground[0]) + 20) << "the floor at " << floorX << ", " << floorY << " is "
                                                   << int(ground[0]) << " " << int(ground[1]) << " " << int(ground[2]);
    const unsigned char* sky = drawn.At(drawn.width / 2, 0);
    EXPECT_LT(int(sky[0]) + sky[1] + sky[2], 30);

    // The decals' glowing red mark, drawn only in the second shot: on the
    // north wall's face at (-3, 10, 0.8), where the trace met it, and on the
    // humanoid's chest at (-2, 3.35, 1.35). The skinned decal's job reported
    // its triangles.
    const size_t built = log.find("Decal mem size ");
    ASSERT_NE(built, std::string::npos) << log;
    int decalBytes = 0;
    int decalTriangles = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + built, "Decal mem size %d, tris %d", &decalBytes, &decalTriangles), 2);
    EXPECT_GT(decalTriangles, 0);
    const auto reddish = [](const unsigned char* p) { return p[0] > p[1] + 60 && p[0] > p[2] + 60; };
    for (const Vec3& mark : {Vec3(-3.0f, 10.0f, 0.8f), Vec3(-2.0f, 3.35f, 1.35f)})
    {
        SCOPED_TRACE(testing::Message() << "mark at " << mark.x << ", " << mark.y << ", " << mark.z);
        const auto [mx, my] = pixelOf(mark);
        unsigned marked = 0;
        unsigned before = 0;
        for (int y = std::max(0, my - 3); y <= std::min(int(drawn.height) - 1, my + 3); ++y)
            for (int x = std::max(0, mx - 3); x <= std::min(int(drawn.width) - 1, mx + 3); ++x)
            {
                marked += reddish(drawn.At(size_t(x), size_t(y))) ? 1u : 0u;
                before += reddish(reference.At(size_t(x), size_t(y))) ? 1u : 0u;
            }
        // Most of the square around the point: rain streaks falling in front
        // of the mark may cover a few of its pixels.
        EXPECT_GE(marked, 30u) << "the mark covers its point at " << mx << ", " << my;
        EXPECT_EQ(before, 0u) << "the reference shows wall and body";
    }

    // Over the floor's south-east corner the sample's grass is drawn in one
    // batch: the shot with it is greener than the reference without it.
    const size_t foliageLine = log.find("foliage: ");
    unsigned instances = 0, batches = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + foliageLine, "foliage: %u instances in %u batch", &instances, &batches), 2)
        << log;
    EXPECT_GE(instances, 10u) << "most of the patch's tufts are in view";
    EXPECT_EQ(batches, 1u);
    SPicture bare;
    SPicture grown;
    const std::string bareShot = ScreenshotPath(log, foliageLine);
    const std::string grownShot = ScreenshotPath(log, log.find("Screenshot written: ", foliageLine) + 1);
    ASSERT_TRUE(bare.Read(bareShot)) << bareShot;
    ASSERT_TRUE(grown.Read(grownShot)) << grownShot;
    ASSERT_EQ(bare.width, grown.width);
    // Greenness: how far green stands above the mean of red and blue.
    const auto greenness = [](const unsigned char* p) { return 2 * int(p[1]) - int(p[0]) - int(p[2]); };
    unsigned greener = 0;
    for (size_t y = 0; y < grown.height; ++y)
        for (size_t x = 0; x < grown.width; ++x)
            greener += greenness(grown.At(x, y)) - greenness(bare.At(x, y)) > 40 ? 1u : 0u;
    EXPECT_GE(greener, 5000u) << "the tufts show in " << grownShot;
}

// Special entities from a script ("sqrun special" on the sample level): a
// cable, a mirror, a fog volume and an occluder made through their classes
// are each found by their own class's GetById and by no other's; a ray cast
// down from the player meets the floor at height 0; a deleted cable is no
// longer found.
TEST_F(VexmoorRun, SpecialEntitiesScriptFindsEachEntityByItsOwnClassOnly)
{
    WriteText("special.cfg", "map levels/sample\nsqrun special\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "special.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"level sample: state full, player 1", "special: cable id ", "special: mirror id ",
                        "special: fog volume id ", "special: occluder id ", "special: floor below the player at ",
                        "special: deleted, cable lookup null", "special: quitting", "LogSystem closed"});
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
    const char* const kinds[] = {"cable", "mirror", "fog volume", "occluder"};
    for (const char* kind : kinds)
    {
        SCOPED_TRACE(kind);
        const std::string head = std::string("special: ") + kind + " id ";
        const size_t line = log.find(head);
        ASSERT_NE(line, std::string::npos) << log;
        const std::string text = log.substr(line, log.find('\n', line) - line);
        EXPECT_GT(std::atoi(text.c_str() + head.size()), 0) << text;
        for (const char* other : kinds)
        {
            const std::string answer = std::string(", ") + other + (other == kind ? " found" : " null");
            EXPECT_NE(text.find(answer), std::string::npos) << text;
        }
    }
    float x = 0.0f, y = 0.0f, height = -1.0f;
    const size_t floor = log.find("special: floor below the player at ");
    ASSERT_NE(floor, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + floor, "special: floor below the player at %f %f %f", &x, &y, &height), 3)
        << log;
    EXPECT_NEAR(height, 0.0f, 0.01f);

    // The shot with the mirror as the world's mirror: its view, drawn before
    // the camera's, leaves the level on screen, not its own cleared grey.
    SPicture shot;
    const std::string shotPath = ScreenshotPath(log, floor);
    ASSERT_TRUE(shot.Read(shotPath)) << shotPath;
    size_t grey = 0;
    for (size_t row = 0; row < shot.height; ++row)
        for (size_t column = 0; column < shot.width; ++column)
        {
            const unsigned char* p = shot.At(column, row);
            grey += std::abs(int(p[0]) - 77) <= 2 && std::abs(int(p[1]) - 77) <= 2 && std::abs(int(p[2]) - 77) <= 2;
        }
    EXPECT_LT(grey, size_t(shot.width) * shot.height / 2) << shotPath;
}

// A level script's questions ("sqrun level" on the sample level): the level
// loaded its navigation through the area loader (the mesh was found), the
// script sets the sun and the fog, a ray cast down from the player finds
// the floor at height 0 with its material, and a safe spot asked for from
// the middle of the player's blocker at (6, 0) (0.25 x 1.5 m half extents)
// lies outside the blocker's footprint, on the mesh's floor.
TEST_F(VexmoorRun, LevelScriptLoadsNavigationTracesTheFloorAndFindsASafeSpot)
{
    WriteText("level.cfg", "map levels/sample\nsqrun level\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "level.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"load map levels/sample", "level sample: state full, player 1", "Area started",
                        "level: sun and fog set", "level: floor below the player", "level: safe position from",
                        "LogSystem closed"});
    EXPECT_EQ(log.find("Couldn't load navigation mesh"), std::string::npos) << log;
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;

    float x = 0.0f, y = 0.0f, height = -1.0f;
    char material[64] = {};
    const size_t floor = log.find("level: floor below the player");
    ASSERT_NE(floor, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + floor, "level: floor below the player (%f %f) at %f, material %63s", &x, &y,
                          &height, material),
              4)
        << log;
    EXPECT_NEAR(height, 0.0f, 0.01f);
    EXPECT_STREQ(material, "floor");

    float safe[3] = {};
    const size_t spot = log.find("level: safe position from the blocker ");
    ASSERT_EQ(
        std::sscanf(log.c_str() + spot, "level: safe position from the blocker %f %f %f", &safe[0], &safe[1], &safe[2]),
        3)
        << log;
    EXPECT_FALSE(safe[0] >= 5.75f && safe[0] <= 6.25f && safe[1] >= -1.5f && safe[1] <= 1.5f) << log;
    EXPECT_FALSE(safe[0] == 0.0f && safe[1] == 0.0f && safe[2] == 0.0f) << "the query failed\n" << log;
    EXPECT_NEAR(safe[2], 0.0f, 0.01f);
}

// A script-driven agent ("sqrun custom" on the sample level) moved east by
// MoveTo from (6, 0, 1): its ray meets the east wall's face at x = 10,
// reported as COLLIDE without a hit agent, and the agent moves no further
// than the step that crossed it (2 m/s over a game delta of 0.0667 at most).
TEST_F(VexmoorRun, CustomAgentMovedEastReportsTheEastWallAndStopsThere)
{
    WriteText("custom.cfg", "map levels/sample\nsqrun custom\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "custom.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"level sample: state full, player 1", "custom: agent 600 at 6 0 1", "custom: COLLIDE at ",
                        "custom: stopped at ", "Render shutdown: "});
    float hit[4] = {}, stopped[4] = {};
    ASSERT_TRUE(LoggedPosition(log, "custom", "COLLIDE", hit)) << log;
    ASSERT_TRUE(LoggedPosition(log, "custom", "stopped", stopped)) << log;
    EXPECT_NEAR(hit[0], 10.0f, 0.05f) << log;
    EXPECT_NEAR(hit[1], 0.0f, 0.01f);
    EXPECT_NEAR(hit[2], 1.0f, 0.01f);
    EXPECT_NE(log.find("agent -1 normal -1.00 0.00 0.00"), std::string::npos) << log;
    EXPECT_GE(stopped[0], 10.0f) << log;
    EXPECT_LE(stopped[0], 10.0f + 2.0f * 0.0667f + 0.001f) << log;
    EXPECT_EQ(log.find("custom: COLLIDE", log.find("custom: COLLIDE") + 1), std::string::npos) << "once\n" << log;
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
}

// Flyers on the sample level ("sqrun flyers"): three overlapping flyer zones
// of one group in a row 4 to 8 m above the floor (x -6 to -1, -2 to 2, 1 to
// 6; y -3 to 3) made with CTriggerZone.CreateNew(3, ...) and the zone graph
// started by QAreaLoader.FinalizeMapLoad. A flyer made inside the first zone
// idles two seconds without a logged position outside its zones, then the
// zone path to the zone its script accepts (the last) ends in MOVE_COMPLETED
// with the flyer inside that zone. A second flyer, of a group without zones,
// reports "FlyerHitEnviroment" every tick and stays where it was put.
TEST_F(VexmoorRun, FlyersIdleInTheirZonesAndFollowAZonePathWhileAStrandedOneReports)
{
    WriteText("flyers.cfg", "map levels/sample\nsqrun flyers\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "flyers.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"level sample: state full, player 1", "flyers: zones ", "flyers: idle start at",
                        "flyers: stranded FlyerHitEnviroment at", "flyers: idle at", "flyers: path to ",
                        "flyers: MOVE_COMPLETED at", "Screenshot written", "flyers: stranded sent",
                        "flyers: stranded end at", "Render shutdown: "});
    for (const char* absent : {"Problem running squirrel call", "flyers: MOVE_BLOCKED", "flyers: no arrival"})
        EXPECT_EQ(log.find(absent), std::string::npos) << absent << "\n" << log;
    EXPECT_NE(log.find(" accepted time "), std::string::npos) << log;

    auto inside = [](const float(&p)[4], float x0, float x1)
    { return p[0] >= x0 && p[0] <= x1 && p[1] >= -3.0f && p[1] <= 3.0f && p[2] >= 4.0f && p[2] <= 8.0f; };
    int idles = 0;
    for (size_t at = log.find("flyers: idle at "); at != std::string::npos; at = log.find("flyers: idle at ", at + 1))
    {
        float p[4] = {};
        ASSERT_TRUE(LoggedPosition(log.substr(at), "flyers", "idle", p)) << log.substr(at, 80);
        EXPECT_TRUE(inside(p, -6.0f, 6.0f)) << log.substr(at, 80);
        ++idles;
    }
    EXPECT_GE(idles, 4) << log;

    float arrived[4] = {}, start[4] = {}, end[4] = {};
    ASSERT_TRUE(LoggedPosition(log, "flyers", "MOVE_COMPLETED", arrived)) << log;
    EXPECT_TRUE(inside(arrived, 1.0f, 6.0f)) << "inside the accepted zone\n" << log;
    ASSERT_TRUE(LoggedPosition(log, "flyers", "stranded start", start)) << log;
    ASSERT_TRUE(LoggedPosition(log, "flyers", "stranded end", end)) << log;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(end[i], start[i], 1e-3f) << "the stranded flyer stays put\n" << log;
    int hits = 0;
    const size_t sent = log.find("flyers: stranded sent ");
    ASSERT_NE(sent, std::string::npos);
    ASSERT_EQ(std::sscanf(log.c_str() + sent, "flyers: stranded sent %d", &hits), 1);
    EXPECT_GT(hits, 10) << "every tick\n" << log;
}

// An NPC of the sample humanoid made by script ("sqrun npcwalk": its mesh,
// CAgent.Create with type 5, its entity and the NPC tree) and sent by
// CAgent.TaskMove from (-7, 3.5) across the characters' blocker to (-7, 6.5)
// plays its walk clip's footsteps and logs MOVE_COMPLETED within 10 s beyond
// the blocker; an explosion of radius 2 beside it then damages it with
// falloff, and neither the second NPC at (-9, 9) nor the level's crate
// systems farther off.
TEST_F(VexmoorRun, ScriptedNpcWalksAcrossTheBlockerAndAnExplosionDamagesOnlyWhatIsInItsRadius)
{
    WriteText("npcwalk.cfg", "map levels/sample\nsqrun npcwalk\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "npcwalk.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"level sample: state full, player 1", "npcwalk: npc 700 made, tree spawned",
                        "npcwalk: npc 701 made, tree spawned", "npcwalk: move ordered 0.000",
                        "Sound layers: global/sample/footstep on layer 1", "npcwalk: MOVE_COMPLETED at",
                        "npcwalk: explosion at", "npcwalk: damage 700 ", "npcwalk: explosion done",
                        "Screenshot written", "Render shutdown: "});
    for (const char* absent : {"Problem running squirrel call", "npcwalk: no arrival", "npcwalk: damage 701",
                               "npcwalk: damage 101", "npcwalk: damage 106"})
        EXPECT_EQ(log.find(absent), std::string::npos) << absent << "\n" << log;
    float arrived[4] = {};
    ASSERT_TRUE(LoggedPosition(log, "npcwalk", "MOVE_COMPLETED", arrived)) << log;
    EXPECT_GT(arrived[1], 5.25f) << "beyond the blocker\n" << log;
    EXPECT_LE(arrived[3] - LoggedTime(log, "npcwalk: move ordered 0.000"), 10.0f) << log;
    float damage = 0.0f;
    const size_t at = log.find("npcwalk: damage 700 ");
    ASSERT_EQ(std::sscanf(log.c_str() + at, "npcwalk: damage 700 %f", &damage), 1);
    EXPECT_GT(damage, 0.0f);
    EXPECT_LT(damage, 100.0f) << "falls off with the distance";
}

// "sqrun breakcrate" on the sample level: a crate mesh spawned by
// CEntity.CreateMesh, an NPC agent moved by CAgent.SetPosition and read back
// through the live view GetPosition gave before the move, and the level's
// shootable crate system broken by a CForceInfo at its box's centre: the
// break succeeds and the system has more parts than its one.
TEST_F(VexmoorRun, ADebugScriptSpawnsACrateMovesAnAgentAndBreaksTheCrateSystem)
{
    WriteText("breakcrate.cfg", "map levels/sample\nsqrun breakcrate\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "breakcrate.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"level sample: state full, player 1", "breakcrate: crate mesh made",
                        "breakcrate: npc 720 moved to 8.500 4.500 0.000", "breakcrate: break success true changed true",
                        "Screenshot written", "Render shutdown: "});
    for (const char* absent : {"Problem running squirrel call", "breakcrate: no crate mesh"})
        EXPECT_EQ(log.find(absent), std::string::npos) << absent << "\n" << log;
    const size_t at = log.find("breakcrate: break success");
    ASSERT_NE(at, std::string::npos) << log;
    unsigned before = 0, after = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + log.find(", parts ", at), ", parts %u -> %u", &before, &after), 2) << log;
    EXPECT_EQ(before, 1u);
    EXPECT_GT(after, before);
}

// Script messages as a new player meets them: a new game ("sqrun menus",
// "start_level 1 1") is started on a key at the prompt, and "sqrun messages"
// queues, a second into play, a hint naming the jump key, a two-line message
// for the player's agent, a floating message and a briefing for the agent.
// The agent hears "MessageShown" once the lines are typed (photographed with
// the HUD: white text in the band around 0.82 of the height, which the
// level's own picture lacks there), then the briefing comes when the lines
// have faded (photographed: its cyan text in its box in the upper half), and
// its "BriefingEnd" completes the level, which pushes the results window.
TEST_F(VexmoorRun, ScriptMessagesTypeOutOverTheLevelThenABriefingEndsAndTheLevelIsCompleted)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    WriteText("messages.cfg", "sqrun menus \"start_level 1 1\"\nsqrun messages\n");
    const pid_t game = StartGame("run.out", true, "messages.cfg");
    ASSERT_TRUE(WaitForLog(game, "playthrough: prompt")) << Log();
    const size_t prompted = Log().find("playthrough: prompt");
    const auto limit = std::chrono::steady_clock::now() + RunLimit;
    while (ScreenshotPath(Log(), prompted).empty() && waitpid(game, nullptr, WNOHANG) == 0 &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Keys(window, "space");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    int agent = -1, floating = -1, frame = -1;
    const size_t queued = log.find("messages: queued for agent ");
    ASSERT_NE(queued, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + queued, "messages: queued for agent %d, floating %d in %d", &agent, &floating,
                          &frame),
              3)
        << log;
    EXPECT_NE(frame, -1) << "the floating message's frame starts";
    const std::string shown = "agent " + std::to_string(agent) + ": MessageShown";
    const std::string ended = "agent " + std::to_string(agent) + ": BriefingEnd";
    const std::string results = "menu push level_completed " + std::to_string(agent);
    ExpectInOrder(log, {"messages: watching", "playthrough: prompt", "playthrough: level", "messages: queued",
                        shown.c_str(), "messages: lines typed", "Screenshot written: ", "messages: briefing shown",
                        "Screenshot written: ", ended.c_str(), results.c_str(), "Render shutdown: "});
    for (const char* unwanted : {"Problem running squirrel call", "Error while loading vuriviru"})
        EXPECT_EQ(log.find(unwanted), std::string::npos) << unwanted << "\n" << log;

    SPicture level, lines, briefing;
    ASSERT_TRUE(level.Read(ScreenshotPath(log, log.find("playthrough: level")))) << log;
    ASSERT_TRUE(lines.Read(ScreenshotPath(log, log.find("messages: lines typed")))) << log;
    ASSERT_TRUE(briefing.Read(ScreenshotPath(log, log.find("messages: briefing shown")))) << log;
    const auto count = [](const SPicture& picture, double top, double bottom, double left, double right, auto wanted)
    {
        int found = 0;
        for (size_t y = size_t(top * picture.height); y < size_t(bottom * picture.height); ++y)
            for (size_t x = size_t(left * picture.width); x < size_t(right * picture.width); ++x)
                found += wanted(picture.At(x, y)) ? 1 : 0;
        return found;
    };
    const auto white = [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    // The message's two lines from 0.82 of the height down, the hint's above.
    const int linesText = count(lines, 0.72, 0.9, 0.2, 0.8, white);
    EXPECT_GT(linesText, count(level, 0.72, 0.9, 0.2, 0.8, white) + 300) << "the typed lines";
    // The briefing's box takes the middle half of the width from 0.2 to 0.4
    // of the height: its text is the frame's cyan.
    const auto cyan = [](const unsigned char* p) { return p[0] < 120 && p[1] > 150 && p[2] > 170; };
    EXPECT_GT(count(briefing, 0.18, 0.42, 0.25, 0.75, cyan), 200) << "the briefing's text";
    EXPECT_LT(count(level, 0.18, 0.42, 0.25, 0.75, cyan), 50) << "the level alone";
}

TEST_F(VexmoorRun, WhileWalkingTheEyesRiseAndFallWithTheStepAndStandingStillTheyDoNot)
{
    m_switches += " -set:d_auto_start_level=1";
    WriteText("bob.cfg", "map levels/sample\nsqrun bob quit\n");
    const pid_t game = StartGame("run.out", true, "bob.cfg");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log,
                  {"view: camera agent ", "bob: standing eyes ", "view: bob on", "bob: walking eyes ", "bob: done"});
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
    SBobSpan standing, walking;
    ASSERT_TRUE(ReadBobSpan(log, "standing", standing)) << log;
    ASSERT_TRUE(ReadBobSpan(log, "walking", walking)) << log;
    EXPECT_NEAR(standing.low, 1.6f, 0.001f);
    EXPECT_NEAR(standing.high, 1.6f, 0.001f);
    EXPECT_EQ(standing.crossings, 0);
    EXPECT_GT(walking.high, 1.6f + 0.015f) << "a step lifts the eyes";
    EXPECT_LT(walking.low, 1.6f - 0.015f) << "and lowers them";
    EXPECT_GT(walking.low, 1.6f - 0.04f);
    EXPECT_LT(walking.high, 1.6f + 0.04f);
    // Two steps a second for two seconds: four rises and four falls, less
    // what a slow frame rate skips.
    EXPECT_GE(walking.crossings, 4) << log;
}
