// Game runs: saves, loads and profiles.
#include "tests/engine/shell/VexmoorRunFixture.h"

// A new player's three starts: the first makes the profile "player" from the
// user's name, the second finds it again and puts its settings in force, the
// third finds its archive damaged, keeps it aside and starts the profile
// afresh, leaving its other files as they were.
TEST_F(VexmoorRun, NewPlayersProfileIsMadeFoundAgainAndRecoveredFromDamage)
{
    const std::string local = "Vexmoor DX11/";
    const std::string profile = local + "profiles/player/";
    {
        SCOPED_TRACE("first run");
        EXPECT_EQ(RunGame(), 0) << ReadFile(Path("run.out"));
        const std::string log = Log();
        ExpectInOrder(
            log, {"CSaveSystem::Init() profile=\n", "profile created: player", "Executing commands from quit.cfg"});
        for (const char* file : {"profile.bin", "config.cfg", "binds.cfg"})
            EXPECT_TRUE(Exists(profile + file)) << file;
        EXPECT_NE(ReadText(local + "profiles.cfg").find("player"), std::string::npos);
    }
    {
        SCOPED_TRACE("second run");
        WriteText(profile + "config.cfg", ReadText(profile + "config.cfg") + "r_vsync \"0\"\r\n");
        EXPECT_EQ(RunGame(), 0) << ReadFile(Path("run.out"));
        const std::string log = Log();
        const std::string config = "Executing commands from " + m_folder + "/" + profile + "config.cfg";
        std::string gameConfig = config;
        std::replace(gameConfig.begin(), gameConfig.end(), '/', '\\');
        ExpectInOrder(log,
                      {"CSaveSystem::Init() profile=player\n", gameConfig.c_str(), "Executing commands from quit.cfg"});
        EXPECT_EQ(log.find("Error while loading profile"), std::string::npos) << log;
    }
    {
        SCOPED_TRACE("third run");
        const std::string config = ReadText(profile + "config.cfg");
        const std::string binds = ReadText(profile + "binds.cfg");
        const std::string remembered = ReadText(local + "profiles.cfg");
        std::string damaged(500, '\0');
        for (size_t i = 0; i < damaged.size(); ++i)
            damaged[i] = char((i * 7919u + 13u) >> 3);
        WriteText(profile + "profile.bin", damaged);
        EXPECT_EQ(RunGame(), 0) << ReadFile(Path("run.out"));
        const std::string log = Log();
        ExpectInOrder(log, {"CSaveSystem::Init() profile=player\n", "Error while loading profile: ",
                            "Trying load profile from backup...", "...success, restoring profile from backup",
                            "The rejected profile archive is kept as '", "Executing commands from quit.cfg"});
        EXPECT_EQ(ReadText(profile + "profile.bin.rejected"), damaged);
        EXPECT_EQ(ReadText(profile + "config.cfg"), config);
        // The quit's profile save writes the same bindings again.
        const auto lines = [](const std::string& text)
        {
            std::vector<std::string> all;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);)
                all.push_back(line);
            std::sort(all.begin(), all.end());
            return all;
        };
        EXPECT_EQ(lines(ReadText(profile + "binds.cfg")), lines(binds));
        EXPECT_EQ(ReadText(local + "profiles.cfg"), remembered);
    }
}

// A new player's quick save on the sample level: "sqrun quicksave" walks
// the player, makes the console's quick save and waits for it; the quit then
// saves the profile with the r_vsync the script set (1; its default is 0),
// and the next start runs it again.
TEST_F(VexmoorRun, AQuickSaveOnTheSampleLevelIsWrittenWithItsLevelShot)
{
    const std::string profile = "Vexmoor DX11/profiles/player/";
    WriteText("save.cfg", "map levels/sample\nsqrun quicksave\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "save.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    std::string log = Log();
    ExpectInOrder(log, {"level sample: state full, player 1", "SaveRequest: profile and game", "quicksave: asked yes",
                        "profile save: written", "world save: sample written", "saving total: ", "quicksave: written",
                        "SaveRequest: profile", "LogSystem closed"});
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
    EXPECT_EQ(log.find("Cannot write save file"), std::string::npos) << log;
    EXPECT_EQ(log.find("Cannot take screenshot"), std::string::npos) << log;
    // The saving icon the request starts is in the data.
    EXPECT_NE(log.find("\\vuriviru\\vx\\hud\\saving.aix"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error while loading vuriviru"), std::string::npos) << log;
    EXPECT_TRUE(Exists(profile + "profile.bin"));
    EXPECT_NE(ReadText(profile + "config.cfg").find("r_vsync \"1\""), std::string::npos)
        << ReadText(profile + "config.cfg");

    // The level shot: 512 x 256 RGBA of the lit level, neither blank nor
    // uniform.
    const std::string archive = Path(profile + "save_quicksavex1xax0x1.bin");
    std::string meta, bytes;
    ASSERT_TRUE(ReadArchiveEntry(archive, "meta", meta));
    for (const char* property : {"level=\"sample\"", "checkpoint=\"checkpoint_manual\"", "difficulty=\"1\""})
        EXPECT_NE(meta.find(property), std::string::npos) << meta;
    ASSERT_TRUE(ReadArchiveEntry(archive, "screenshot", bytes));
    ASSERT_EQ(bytes.size(), size_t(512 * 256 * 4));
    const std::vector<unsigned char> shot(bytes.begin(), bytes.end());
    uint64_t sum = 0;
    unsigned low = 255, high = 0;
    for (size_t i = 0; i < shot.size(); i += 4)
    {
        const unsigned grey = (shot[i] + shot[i + 1] + shot[i + 2]) / 3;
        sum += grey;
        low = std::min(low, grey);
        high = std::max(high, grey);
    }
    // A picture of the level, neither blank nor washed out.
    const double mean = double(sum) / double(shot.size() / 4);
    EXPECT_GT(mean, 8.0);
    EXPECT_LT(mean, 200.0);
    EXPECT_GT(high, low + 16u);

    EXPECT_EQ(RunGame(), 0) << ReadFile(Path("run.out"));
    log = Log();
    std::string config = "Executing commands from " + m_folder + "/" + profile + "config.cfg";
    std::replace(config.begin(), config.end(), '/', '\\');
    ExpectInOrder(log, {config.c_str(), "Executing commands from quit.cfg", "SaveRequest: profile"});
    EXPECT_NE(ReadText(profile + "config.cfg").find("r_vsync \"1\""), std::string::npos)
        << ReadText(profile + "config.cfg");
}

// The game's services as a script uses them ("sqrun managers" on the sample
// level): a table saved to a file reads back equal, a quick save is asked for
// (the save system records the request), the world is checked after the
// level script let go of the level, and the run ends as a benchmark run does,
// with the results file beside the game. Start-up registered the world and
// templates objects through QSystem, which init.nut finds.
TEST_F(VexmoorRun, ManagersScriptSavesLoadsRequestsAQuickSaveAndEndsWithBenchmarkResults)
{
    WriteText("managers.cfg", "map levels/sample\nsqrun managers\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "managers.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"level sample: state full, player 1", "managers: saved yes", "managers: loaded equal yes",
                        "SaveRequest: profile and game", "managers: quick save requested yes",
                        "managers: world empty yes", "LogSystem closed"});
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
    EXPECT_EQ(log.find("Some agents remain"), std::string::npos) << log;
    EXPECT_EQ(ReadFile(Path("benchmark_results.txt")),
              "Vexmoor benchmark results:\r\nAverage FPS = 59.50\r\nMin FPS = 30.00\r\nMax FPS = 144.25\r\n");
}

// A new player's quick save loaded back after a restart, over three runs in
// one folder: "sqrun savewalk" walks the player on the sample level, makes
// the quick save (the world's save logs the position it saves) and quits;
// the next start, without "map", runs "sqrun loadback", whose "quickload"
// finds the quick save by its short name, loads the level and puts the
// player where it was saved; then, with one byte in the middle of the save
// flipped, the load is refused with its reason and the game runs on. The
// damaged save stays as it was, and nothing else of the profile changes but
// the quit's own profile save, which the test reads back.
TEST_F(VexmoorRun, AQuickSaveLoadsBackAfterARestartAndADamagedOneIsRefused)
{
    const std::string profile = "Vexmoor DX11/profiles/player/";
    const std::string save = profile + "save_quicksavex1xax0x1.bin";
    std::string gameSave = m_folder + "/" + save;
    std::replace(gameSave.begin(), gameSave.end(), '/', '\\');
    // The three numbers after marker in the log.
    const auto position = [](const std::string& log, const std::string& marker, Vec3& at)
    {
        const size_t found = log.find(marker);
        return found != std::string::npos &&
               std::sscanf(log.c_str() + found + marker.size(), "%f %f %f", &at.x, &at.y, &at.z) == 3;
    };

    // The yaw and the pitch after marker's line's "facing yaw " or "yaw ".
    const auto facing =
        [](const std::string& log, const std::string& marker, const char* words, float& yaw, float& pitch)
    {
        const size_t found = log.find(marker);
        const size_t at = found == std::string::npos ? found : log.find(words, found);
        return at != std::string::npos && at < log.find('\n', found) &&
               std::sscanf(log.c_str() + at + std::strlen(words), "%f pitch %f", &yaw, &pitch) == 2;
    };

    Vec3 saved(0.0f, 0.0f, 0.0f);
    {
        SCOPED_TRACE("run 1: the quick save");
        // The console loads a quick save only while no menu is open: the
        // profile keeps the main menu off at the next start (the quit's
        // profile save writes the setting).
        WriteText("save.cfg", "d_disable_main_menu 1\nmap levels/sample\nsqrun savewalk\n");
        EXPECT_EQ(Wait(StartGame("run.out", true, "save.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
        const std::string log = Log();
        ExpectInOrder(log, {"level sample: state full, player 1", "savewalk: at ", "SaveRequest: profile and game",
                            "world save: sample written at ", "saving total: ", "savewalk: saved"});
        ASSERT_TRUE(position(log, "world save: sample written at ", saved)) << log;
        // The save keeps where the player looks (savewalk turns it).
        float yaw = 0.0f, pitch = 0.0f;
        ASSERT_TRUE(facing(log, "world save: sample written at ", " facing yaw ", yaw, pitch)) << log;
        EXPECT_NEAR(yaw, -60.0f, 0.5f);
        EXPECT_NEAR(pitch, 20.0f, 0.5f);
        // Walked off the start (-9, -6) along y = -6.
        EXPECT_GT(saved.x, -9.0f + 1.0f) << log;
        EXPECT_NEAR(saved.y, -6.0f, 0.1f);
        ASSERT_TRUE(Exists(save)) << log;
        EXPECT_NE(ReadText(profile + "config.cfg").find("d_disable_main_menu \"1\""), std::string::npos);
    }
    {
        SCOPED_TRACE("run 2: the quick save loaded back");
        // The loaded level starts without waiting for a key.
        WriteText("load.cfg", "d_auto_start_level 1\nsqrun loadback\n");
        EXPECT_EQ(Wait(StartGame("run.out", true, "load.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
        const std::string log = Log();
        const std::string loading = "Load game: " + gameSave;
        ExpectInOrder(log, {"loadback: quickload", loading.c_str(), "Loaded geom and phys data\\levels\\sample\\floor",
                            "level sample: state full, player 1", "world load: sample at ",
                            "loadback: level 'sample' player at ", "Screenshot written: "});
        EXPECT_EQ(log.find("Cannot load save"), std::string::npos) << log;
        Vec3 loaded(0.0f, 0.0f, 0.0f);
        ASSERT_TRUE(position(log, "world load: sample at ", loaded)) << log;
        EXPECT_NEAR(loaded.x, saved.x, 0.01f);
        EXPECT_NEAR(loaded.y, saved.y, 0.01f);
        EXPECT_NEAR(loaded.z, saved.z, 0.01f);
        Vec3 standing(0.0f, 0.0f, 0.0f);
        ASSERT_TRUE(position(log, "loadback: level 'sample' player at ", standing)) << log;
        EXPECT_NEAR(standing.x, saved.x, 0.5f) << "the player stays where the save put it";
        float yaw = 0.0f, pitch = 0.0f;
        ASSERT_TRUE(facing(log, "world load: sample at ", " yaw ", yaw, pitch)) << log;
        EXPECT_NEAR(yaw, -60.0f, 0.5f);
        EXPECT_NEAR(pitch, 20.0f, 0.5f);
        ASSERT_TRUE(facing(log, "loadback: level 'sample' player at ", " facing yaw ", yaw, pitch)) << log;
        EXPECT_NEAR(yaw, -60.0f, 0.5f) << "the loaded player looks where the save left it";
        EXPECT_NEAR(pitch, 20.0f, 0.5f);

        // The level seen from there: neither black nor uniform.
        const std::string path = ScreenshotPath(log);
        SPicture picture;
        ASSERT_TRUE(picture.Read(path)) << path;
        const unsigned width = picture.width, height = picture.height;
        const unsigned char* const pixels = picture.rgba.data();
        uint64_t sum = 0;
        unsigned low = 255, high = 0;
        for (size_t i = 0; i < size_t(width) * height * 4; i += 4)
        {
            const unsigned grey = (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3;
            sum += grey;
            low = std::min(low, grey);
            high = std::max(high, grey);
        }
        // Not how bright: on a loaded machine the sample level's pictures
        // have come out darker than on an idle one.
        const double mean = double(sum) / (double(width) * height);
        EXPECT_GT(mean, 1.0);
        EXPECT_LT(mean, 200.0);
        EXPECT_GT(high, low + 16u);
    }
    {
        SCOPED_TRACE("run 3: a damaged save refused");
        std::string damaged = ReadText(save);
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0xFF);
        WriteText(save, damaged);
        // Everything but the quit's profile save stays as it is.
        std::map<std::string, std::string> before;
        for (const auto& entry : std::filesystem::directory_iterator(Path(profile)))
            before[entry.path().filename().string()] = ReadText(profile + entry.path().filename().string());
        EXPECT_EQ(Wait(StartGame("run.out", true, "load.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
        const std::string log = Log();
        const std::string loading = "Load game: " + gameSave;
        const std::string refused = "Cannot load save: " + gameSave + " (";
        ExpectInOrder(log, {"loadback: quickload", loading.c_str(), refused.c_str(), "loadback: level '' player at ",
                            "SaveRequest: profile", "LogSystem closed"});
        EXPECT_EQ(log.find("world load: "), std::string::npos) << log;
        EXPECT_EQ(ReadText(save), damaged);
        for (const auto& [name, bytes] : before)
        {
            if (name != "profile.bin" && name != "profile.binb" && name != "config.cfg" && name != "binds.cfg")
            {
                EXPECT_EQ(ReadText(profile + name), bytes) << name;
            }
        }
        for (const auto& entry : std::filesystem::directory_iterator(Path(profile)))
            EXPECT_EQ(before.count(entry.path().filename().string()), 1u) << entry.path();
        // The quit's profile save reads back.
        std::string bin;
        EXPECT_TRUE(ReadArchiveEntry(Path(profile + "profile.bin"), "bin", bin));
        EXPECT_GT(bin.size(), 0u);
    }
}

// "sqrun savingicon" on the sample level: a quick save with "screenshot hud"
// asked half a second later shows the saving icon, faded in, a square of 48 pixels in
// the save's colour, in the bottom right of the safe region; a second
// picture asked once the save has ended and 3.5 s of engine time have passed
// (the icon stays for 3) shows none.
TEST_F(VexmoorRun, AQuickSaveShowsTheSavingIconInTheSafeRegionForThreeSeconds)
{
    WriteText("savingicon.cfg", "map levels/sample\nsqrun savingicon\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "savingicon.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"level sample: state full, player 1", "SaveRequest: profile and game",
                        "CVuriviruManager::Load(): load from disk: ", "\\vuriviru\\vx\\hud\\saving.aix",
                        "savingicon: asked yes", "savingicon: first screenshot asked ",
                        "savingicon: second screenshot asked ", "Render shutdown: "});
    ExpectInOrder(log, {"savingicon: asked yes", "saving total: ", "savingicon: second screenshot asked "});
    for (const char* unwanted :
         {"Problem running squirrel call", "Error while loading vuriviru", "savingicon: the save did not end"})
        EXPECT_EQ(log.find(unwanted), std::string::npos) << unwanted << "\n" << log;
    float elapsed = 0.0f;
    const size_t asked = log.find("savingicon: second screenshot asked ");
    ASSERT_EQ(std::sscanf(log.c_str() + asked, "savingicon: second screenshot asked %f", &elapsed), 1);
    EXPECT_GE(elapsed, 3.5f);

    // The safe region the renderer last logged, in picture pixels.
    const char* const region = "Safe region. x: ";
    const size_t regionAt = log.rfind(region);
    ASSERT_NE(regionAt, std::string::npos) << log;
    unsigned safe[4] = {};
    ASSERT_EQ(std::sscanf(log.c_str() + regionAt, "Safe region. x: %u y: %u w: %u h: %u", &safe[0], &safe[1], &safe[2],
                          &safe[3]),
              4);

    // The two pictures, in the order they were asked.
    std::vector<std::string> paths;
    const char* const written = "Screenshot written: ";
    for (size_t at = log.find(written); at != std::string::npos; at = log.find(written, at + 1))
    {
        const size_t from = at + std::strlen(written);
        std::string path = log.substr(from, log.find('\n', from) - from);
        std::replace(path.begin(), path.end(), '\\', '/');
        paths.push_back(path);
    }
    ASSERT_EQ(paths.size(), 2u) << log;
    // The icon's colour (F2C230) over the level's grey (about 6B6653) at
    // any alpha it pulses through (0.6 to 1; a slow frame may catch it at
    // the dimmest, about BC9B3E): bright, warm and with little blue, which
    // neither the grey nor the white ammo count is.
    const auto iconColour = [](const unsigned char* p)
    { return p[0] > 160 && p[1] > 120 && p[1] < p[0] && p[2] < 110 && p[0] - p[2] > 80; };
    for (size_t shot = 0; shot < paths.size(); ++shot)
    {
        SCOPED_TRACE(paths[shot]);
        unsigned char* pixels = nullptr;
        unsigned width = 0, height = 0;
        ASSERT_EQ(lodepng_decode32_file(&pixels, &width, &height, paths[shot].c_str()), 0u);
        std::unique_ptr<unsigned char, decltype(&free)> owned(pixels, &free);
        ASSERT_LE(safe[0] + safe[2], width);
        ASSERT_LE(safe[1] + safe[3], height);
        // The icon's pixels in the bottom-right corner of the picture, a
        // quarter of its width and height (the lit crates' tops lie above
        // it), and their bounds (rows from the top).
        unsigned count = 0, left = width, right = 0, top = height, bottom = 0;
        for (unsigned y = height * 3 / 4; y < height; ++y)
            for (unsigned x = width * 3 / 4; x < width; ++x)
                if (iconColour(pixels + (size_t(y) * width + x) * 4))
                {
                    ++count;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (shot == 0)
        {
            const size_t first = log.find("savingicon: first screenshot asked");
            ASSERT_GE(count, 40u * 40u) << "the icon while the save runs: "
                                        << log.substr(first, log.find('\n', first) - first);
            EXPECT_LE(count, 50u * 50u);
            EXPECT_GE(left, safe[0]);
            EXPECT_LT(right, safe[0] + safe[2]);
            EXPECT_GE(top, safe[1]);
            EXPECT_LT(bottom, safe[1] + safe[3]);
            EXPECT_NEAR(right - left, bottom - top, 2) << "a square";
        }
        else
            EXPECT_LT(count, 20u) << "no icon 3.5 s after the request";
    }
}

TEST_F(VexmoorRun, ThreeSavesShowThePlayersViewWholeAndAClickOnTheThirdRowLoadsIt)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    // Through the menus, so that Escape opens the pause menu over the level,
    // which starts without waiting for a key; the level's start after the
    // load runs the script again, which then tells where the player stands.
    m_switches += " -set:d_auto_start_level=1";
    WriteText("three.cfg", "sqrun menus unphotographed \"start_level 0 1\" \"sqrun threesaves\"\n");
    const pid_t game = StartGame("run.out", true, "three.cfg");
    ASSERT_TRUE(WaitForLog(game, "threesaves: done")) << Log();
    const std::string made = Log();

    // Each save: where the player stood, the photograph of his view, the
    // save's name (its hash) and its level shot.
    struct SMade
    {
        const char* place = nullptr;
        Vec3 at{0.0f, 0.0f, 0.0f};
        SPicture view, shot;
        std::string hash;
    };
    std::vector<SMade> saves(3);
    saves[0].place = "threesaves_first";
    saves[1].place = "threesaves_second";
    saves[2].place = "threesaves_third";
    const std::string profile = Path("Vexmoor DX11/profiles/player");
    for (SMade& save : saves)
    {
        SCOPED_TRACE(save.place);
        const std::string placed = std::string("threesaves: ") + save.place + " at ";
        const size_t at = made.find(placed);
        ASSERT_NE(at, std::string::npos) << made;
        ASSERT_EQ(std::sscanf(made.c_str() + at + placed.size(), "%f %f %f", &save.at.x, &save.at.y, &save.at.z), 3);
        ASSERT_TRUE(save.view.Read(ScreenshotPath(made, at))) << made;
        // The pause menu's save names its checkpoint by the time played.
        const size_t hashed = made.find("Saving hash: sample/manual_", at);
        ASSERT_NE(hashed, std::string::npos) << made;
        save.hash = made.substr(made.find(" -> ", hashed) + 4, 16);
        for (const SMade& before : saves)
            EXPECT_TRUE(&before == &save || before.hash != save.hash) << "a save of its own: " << save.hash;
        std::string archive;
        for (const auto& entry : std::filesystem::directory_iterator(profile))
            if (entry.path().filename().string().rfind("save_" + save.hash + "x", 0) == 0)
                archive = entry.path().string();
        ASSERT_TRUE(ReadLevelShot(archive, save.shot)) << "the level shot of " << archive;
    }

    // Each shot is its player's view, whole: each column of its lower half
    // where the photograph shows the lit floor or walls is lit too (the
    // photograph fills the middle of the shot's 2:1 view); and the shot is
    // nearer its own view than the others, taken from elsewhere. Both
    // pictures of a save are drawn from one frame, rain and lightning
    // alike: only the photograph's antialiasing and the shot's stretch tell
    // them apart (a fraction of a grey level), while another place's view
    // lies about ten levels away.
    const float screenAspect = float(saves[0].view.width) / float(saves[0].view.height);
    const float margin = std::max(0.0f, (1.0f - screenAspect / 2.0f) / 2.0f);
    for (size_t i = 0; i < saves.size(); ++i)
    {
        SCOPED_TRACE(saves[i].place);
        const std::vector<float> shot = ViewCells(saves[i].shot, margin, 1.0f - margin);
        const std::vector<float> view = ViewCells(saves[i].view, 0.0f, 1.0f);
        const std::vector<float> own = ColumnDifferences(shot, view);
        EXPECT_LT(TypicalOf(own), 3.0f);
        for (size_t column = 0; column < ViewColumns; ++column)
        {
            // The lower half: the floor and the walls the player sees.
            const size_t low = 2 * ViewColumns + column, lower = 3 * ViewColumns + column;
            const float seen = (view[low] + view[lower]) / 2.0f, shown = (shot[low] + shot[lower]) / 2.0f;
            if (seen <= 20.0f)
                continue;
            EXPECT_GT(shown, 0.4f * seen) << "column " << column << " of " << ViewColumns << " is lit in the view";
        }
        for (size_t j = 0; j < saves.size(); ++j)
        {
            if (j == i)
                continue;
            EXPECT_LT(TypicalOf(own), TypicalOf(ColumnDifferences(shot, ViewCells(saves[j].view, 0.0f, 1.0f))))
                << "nearer its own view than that of " << saves[j].place;
        }
    }

    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    size_t from = Log().size();
    Keys(window, "Escape");
    ASSERT_TRUE(WaitForLog(game, "playthrough: ingame", from)) << Log();
    // Save, Load (no longer greyed), Restart, Options, Profile, Return to
    // menu and Back to game.
    const auto rows = [](const SPicture& shot) { return PixelRuns(shot, shot.width * 43 / 100, true, ButtonFill); };
    SPicture pause;
    ASSERT_TRUE(GrabUntil(game, pause, [&](const SPicture& shot) { return rows(shot).size() == 7; })) << Log();
    Xdo("mousemove " + std::to_string(pause.width / 2) + " " + std::to_string(Middle(rows(pause)[1])) +
        " click 1 mousemove 0 0");
    ASSERT_TRUE(WaitForLog(game, "playthrough: load_game", from)) << Log();

    // The rows zig-zag newest first: the first and the third in the left
    // column, the second in the right one.
    SPicture list;
    ASSERT_TRUE(GrabUntil(game, list,
                          [](const SPicture& shot)
                          { return PictureFrames(shot, 16).size() == 2 && PictureFrames(shot, 62).size() == 1; }))
        << "three rows\n"
        << Log();
    const std::pair<size_t, size_t> third = PictureFrames(list, 16)[1];
    from = Log().size();
    Xdo("mousemove " + std::to_string(list.width * 26 / 100) + " " + std::to_string(Middle(third)) +
        " click 1 mousemove 0 0");
    // A game is under way: the question asks first; its first answer loads.
    SPicture question;
    size_t answerRow = 0;
    ASSERT_TRUE(
        GrabUntil(game, question, [&](const SPicture& shot) { return QuestionAnswers(shot, answerRow).size() == 2; }))
        << Log();
    const std::pair<size_t, size_t> load = QuestionAnswers(question, answerRow)[0];
    Xdo("mousemove " + std::to_string(Middle(load)) + " " + std::to_string(answerRow) + " click 1 mousemove 0 0");
    ASSERT_TRUE(WaitForLog(game, "threesaves: now at ", from)) << Log();
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));

    // The oldest save was loaded, and the player stands and looks where it
    // left him, not where the newest did.
    const std::string log = Log();
    const std::string loaded = log.substr(from);
    ExpectInOrder(loaded, {"Load game: ", "RequestLoad (3)", "world load: sample at ", "LoadingIsCompletedNormalSave",
                           "threesaves: now at "});
    const size_t named = loaded.find("Load game: ");
    EXPECT_EQ(loaded.substr(named, loaded.find('\n', named) - named).find("save_" + saves[0].hash + "x"),
              loaded.substr(named, loaded.find('\n', named) - named).rfind("save_"))
        << "the third row is the first save\n"
        << loaded;
    EXPECT_EQ(loaded.find("Cannot load"), std::string::npos) << loaded;
    Vec3 now;
    float yaw = 0.0f;
    const size_t at = loaded.find("threesaves: now at ");
    ASSERT_EQ(
        std::sscanf(loaded.c_str() + at, "threesaves: now at %f %f %f facing yaw %f", &now.x, &now.y, &now.z, &yaw), 4)
        << loaded;
    EXPECT_NEAR(now.x, saves[0].at.x, 0.05f);
    EXPECT_NEAR(now.y, saves[0].at.y, 0.05f);
    EXPECT_NEAR(now.z, saves[0].at.z, 0.05f);
    EXPECT_NEAR(yaw, -60.0f, 1.0f) << "the first save's facing";
    EXPECT_GT(std::fabs(now.x - saves[2].at.x), 1.0f) << "not the newest save's place";
}

// ---- The pause menu's first save ("ingame" over a new profile) ----
// A profile without saves opens the pause menu with Load greyed; a click on
// Save writes the first save, and without the menu being opened again Load
// becomes usable and a click on it opens the list of that one save.
TEST_F(VexmoorRun, TheFirstSaveFromThePauseMenuMakesItsLoadRowUsableAtOnce)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    m_switches += " -set:d_auto_start_level=1";
    WriteText("first.cfg", "sqrun menus unphotographed \"start_level 0 1\"\n");
    const pid_t game = StartGame("run.out", true, "first.cfg");
    ASSERT_TRUE(WaitForLog(game, "playthrough: level")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    size_t from = Log().size();
    Keys(window, "Escape");
    ASSERT_TRUE(WaitForLog(game, "playthrough: ingame", from)) << Log();
    const auto rows = [](const SPicture& shot) { return PixelRuns(shot, shot.width * 43 / 100, true, ButtonFill); };
    // Save, Restart, Options, Profile, Return to menu and Back to game; Load
    // greyed.
    SPicture pause;
    ASSERT_TRUE(GrabUntil(game, pause, [&](const SPicture& shot) { return rows(shot).size() == 6; })) << Log();
    from = Log().size();
    Xdo("mousemove " + std::to_string(pause.width / 2) + " " + std::to_string(Middle(rows(pause)[0])) +
        " click 1 mousemove 0 0");
    ASSERT_TRUE(WaitForLog(game, "save from menu: asked", from)) << Log();
    ASSERT_TRUE(WaitForLog(game, "saving total: ", from)) << Log();
    // The same menu, Load no longer greyed.
    SPicture saved;
    ASSERT_TRUE(GrabUntil(game, saved, [&](const SPicture& shot) { return rows(shot).size() == 7; })) << Log();
    EXPECT_EQ(Log().find("playthrough: ingame", from), std::string::npos) << "the menu was not opened again";
    Xdo("mousemove " + std::to_string(saved.width / 2) + " " + std::to_string(Middle(rows(saved)[1])) +
        " click 1 mousemove 0 0");
    ASSERT_TRUE(WaitForLog(game, "playthrough: load_game", from)) << Log();
    SPicture list;
    ASSERT_TRUE(GrabUntil(game, list, [](const SPicture& shot) { return PictureFrames(shot, 16).size() == 1; }))
        << "the one save's row\n"
        << Log();
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
}
