// Game runs: the options pages and what they keep.
#include "tests/engine/shell/VexmoorRunFixture.h"

// What a player sees of the audio page's controls: the volume slider
// clicked at a quarter of its track and at three quarters, and the
// force-stereo check box clicked on and off again, differ clearly inside
// the control's rectangle.
TEST_F(VexmoorRun, TheAudioPagesSliderShowsItsValueAndItsCheckBoxItsState)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    m_switches.clear();
    WriteText("options.cfg", "sqrun menus unphotographed\n");
    const pid_t game = StartGame("run.out", true, "options.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Keys(window, "space");
    OpenOptionsPage(game, window, 2, "options/audio");
    if (HasFatalFailure())
        return;
    const auto sliders = [](const SPicture& shot) { return PixelRuns(shot, shot.width * 60 / 100, true, SliderBar); };
    SPicture page;
    ASSERT_TRUE(PhotographUntil(game, window, page, [&](const SPicture& shot) { return sliders(shot).size() == 3; }))
        << Log();
    const auto click = [](size_t x, size_t y)
    { Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 mousemove 0 0"); };
    // The volume slider's rectangle: its track's row and ends.
    const auto rows = sliders(page);
    const auto track = PixelRuns(page, Middle(rows[0]), false, SliderBar);
    const size_t left = track.front().first, right = track.back().second;
    // Where the thumb's amber stands in the rectangle, as a fraction of the
    // track from its left end; -1 with no thumb drawn.
    const auto thumb = [&](const SPicture& shot)
    {
        size_t sum = 0, count = 0;
        for (size_t y = rows[0].first; y <= rows[0].second; ++y)
            for (size_t x = left; x <= right; ++x)
            {
                const unsigned char* p = shot.At(x, y);
                if (p[0] >= 190 && p[1] >= 120 && p[1] < 190 && p[2] < 90)
                {
                    sum += x;
                    ++count;
                }
            }
        return count == 0 ? -1.0 : (double(sum) / double(count) - double(left)) / double(right - left);
    };
    const double start = thumb(page);
    ASSERT_GE(start, 0.0) << "the thumb at the start's volume";
    SPicture quarter, threeQuarters;
    // Three quarters first: the sample's volume starts at a quarter.
    click(left + (right - left) * 3 / 4, Middle(rows[0]));
    ASSERT_TRUE(PhotographUntil(game, window, threeQuarters,
                                [&](const SPicture& shot) { return std::fabs(thumb(shot) - start) > 0.1; }))
        << Log();
    click(left + (right - left) / 4, Middle(rows[0]));
    ASSERT_TRUE(PhotographUntil(game, window, quarter,
                                [&](const SPicture& shot)
                                { return std::fabs(thumb(shot) - thumb(threeQuarters)) > 0.1; }))
        << Log();
    EXPECT_NEAR(thumb(quarter), 0.25, 0.05);
    EXPECT_NEAR(thumb(threeQuarters), 0.75, 0.05);

    // The force-stereo check box, a row under the sliders: its rectangle,
    // unchecked at the start, and the white of its mark inside it.
    const size_t switchRow = Middle(rows[2]) + (Middle(rows[1]) - Middle(rows[0]));
    const auto across = PixelRuns(page, switchRow, false, CheckBoxFill);
    ASSERT_FALSE(across.empty()) << "the force-stereo check box";
    std::pair<size_t, size_t> down(0, 0);
    for (const auto& run : PixelRuns(page, Middle(across.front()), true, CheckBoxFill))
        down = run.first <= switchRow && switchRow <= run.second ? run : down;
    ASSERT_GT(down.second, down.first);
    const auto mark = [&](const SPicture& shot)
    {
        size_t white = 0;
        for (size_t y = down.first; y <= down.second; ++y)
            for (size_t x = across.front().first; x <= across.front().second; ++x)
                white += std::min({shot.At(x, y)[0], shot.At(x, y)[1], shot.At(x, y)[2]}) > 200 ? 1 : 0;
        return double(white) /
               double((down.second - down.first + 1) * (across.front().second - across.front().first + 1));
    };
    EXPECT_LT(mark(page), 0.02) << "unchecked";
    SPicture checked, unchecked;
    click(Middle(across.front()), switchRow);
    ASSERT_TRUE(PhotographUntil(game, window, checked, [&](const SPicture& shot) { return mark(shot) > 0.02; }))
        << Log();
    EXPECT_GT(mark(checked), 0.15) << "the mark fills a good part of the box";
    click(Middle(across.front()), switchRow);
    ASSERT_TRUE(PhotographUntil(game, window, unchecked, [&](const SPicture& shot) { return mark(shot) < 0.02; }))
        << Log();
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
}

// The options as a new player meets them, by the pointer of the small
// screen: the main menu's Options button opens the hub (its five buttons
// photographed), its Audio button the audio page (three volume sliders);
// two volumes moved and OK pressed pop the page and write both volumes into
// the profile's configuration. The next start executes that file, "sqrun
// audio" logs the kept values and the page shows them as the first run left
// them; the force-stereo switch then rebuilds the sound engine once.
TEST_F(VexmoorRun, TheAudioPageKeepsTwoVolumesInTheProfileAndForcedStereoRebuildsTheSoundOnce)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    const auto click = [](size_t x, size_t y)
    { Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"); };
    const auto sliders = [](const SPicture& shot) { return PixelRuns(shot, shot.width * 60 / 100, true, SliderBar); };
    // The music and voice rows' number boxes left of their sliders, as
    // drawn (the first row's box may hold the focus and its caret).
    const auto numbers = [&](const SPicture& shot)
    {
        std::vector<unsigned char> pixels;
        const auto rows = sliders(shot);
        for (size_t r = 1; r < rows.size(); ++r)
        {
            const auto& row = rows[r];
            const auto bar = PixelRuns(shot, Middle(row), false, SliderBar);
            for (size_t y = row.first; y <= row.second; ++y)
                for (size_t x = bar.front().first * 3 / 4; x < bar.front().first; ++x)
                    pixels.insert(pixels.end(), shot.At(x, y), shot.At(x, y) + 3);
        }
        return pixels;
    };
    // From the main menu to the audio page: the hub's and the page's
    // pictures.
    const auto openAudioPage = [&](pid_t game, const std::string& window, SPicture& hub, SPicture& page)
    {
        ASSERT_TRUE(WaitForLog(game, "playthrough: main")) << Log();
        SPicture menu;
        ASSERT_TRUE(PhotographUntil(game, window, menu,
                                    [](const SPicture& shot)
                                    { return PixelRuns(shot, shot.width * 43 / 100, true, ButtonFill).size() == 5; }))
            << "New, Profile, Options, Extras and Exit; Resume and Load greyed\n"
            << Log();
        const auto menuRows = PixelRuns(menu, menu.width * 43 / 100, true, ButtonFill);
        click(menu.width / 2, Middle(menuRows[2]));
        ASSERT_TRUE(WaitForLog(game, "playthrough: options")) << Log();
        ASSERT_TRUE(PhotographUntil(game, window, hub,
                                    [](const SPicture& shot)
                                    { return PixelRuns(shot, shot.width * 40 / 100, true, ButtonFill).size() == 5; }))
            << "Game, Video, Audio, Controls and Back\n"
            << Log();
        click(hub.width / 2, Middle(PixelRuns(hub, hub.width * 40 / 100, true, ButtonFill)[2]));
        ASSERT_TRUE(WaitForLog(game, "playthrough: options/audio")) << Log();
        ASSERT_TRUE(
            PhotographUntil(game, window, page, [&](const SPicture& shot) { return sliders(shot).size() == 3; }))
            << "the volume, music and voice sliders\n"
            << Log();
    };

    WriteText("options.cfg", "sqrun menus unphotographed\n");
    pid_t game = StartGame("run.out", true, "options.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
    std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    SPicture hub, page;
    openAudioPage(game, window, hub, page);
    if (HasFatalFailure())
        return;
    const std::vector<unsigned char> defaults = numbers(page);
    const auto rows = sliders(page);
    const auto volume = PixelRuns(page, Middle(rows[0]), false, SliderBar).front();
    const auto music = PixelRuns(page, Middle(rows[1]), false, SliderBar).front();
    click(volume.first + (volume.second - volume.first) * 6 / 10, Middle(rows[0]));
    click(music.first + (music.second - music.first) * 4 / 10, Middle(rows[1]));
    // OK, in the middle of the bar under the rows, takes a press once the
    // volumes have changed.
    SPicture edited;
    const auto okButton = [&](const SPicture& shot)
    {
        const auto buttons = PixelRuns(shot, shot.width / 2, true, ButtonFill);
        return !buttons.empty() && buttons.back().first > rows.back().second ? buttons.back()
                                                                             : std::pair<size_t, size_t>(0, 0);
    };
    ASSERT_TRUE(PhotographUntil(game, window, edited,
                                [&](const SPicture& shot)
                                { return okButton(shot).second != 0 && numbers(shot) != defaults; }))
        << Log();
    const std::vector<unsigned char> kept = numbers(edited);
    click(edited.width / 2, Middle(okButton(edited)));
    ASSERT_TRUE(WaitForLog(game, "menu pop options/audio")) << Log();
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string first = Log();
    ExpectInOrder(first,
                  {"playthrough: main", "menu push options 0", "playthrough: options", "menu push options/audio 0",
                   "playthrough: options/audio", "menu pop options/audio", "Render shutdown: "});
    EXPECT_EQ(first.find("Cannot start window vuriviru"), std::string::npos) << first;
    const std::string config = ReadFile(Path("Vexmoor DX11/profiles/player/config.cfg"));
    float volumeKept = 0.0f, musicKept = 0.0f;
    const size_t volumeLine = config.find("s_sound_volume \"");
    const size_t musicLine = config.find("s_sound_musicvolume \"");
    ASSERT_NE(volumeLine, std::string::npos) << config;
    ASSERT_NE(musicLine, std::string::npos) << config;
    ASSERT_EQ(std::sscanf(config.c_str() + volumeLine, "s_sound_volume \"%f\"", &volumeKept), 1) << config;
    ASSERT_EQ(std::sscanf(config.c_str() + musicLine, "s_sound_musicvolume \"%f\"", &musicKept), 1) << config;
    EXPECT_NEAR(volumeKept, 0.6f, 0.05f) << config;
    EXPECT_NEAR(musicKept, 0.4f, 0.05f) << config;

    // The second start, on the same preference folder.
    std::filesystem::remove(Path("home/Quillmark/Vexmoor/log.txt"));
    WriteText("second.cfg", "sqrun audio\nsqrun menus unphotographed\n");
    game = StartGame("run2.out", true, "second.cfg");
    ASSERT_TRUE(WaitForLog(game, "audio: s_sound_forcestereo")) << Log();
    window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    std::string second = Log();
    ExpectInOrder(second, {"profiles\\player\\config.cfg...", "audio: s_sound_volume "});
    float volumeRead = 0.0f, musicRead = 0.0f;
    EXPECT_EQ(
        std::sscanf(second.c_str() + second.find("audio: s_sound_volume "), "audio: s_sound_volume %f", &volumeRead),
        1);
    EXPECT_EQ(std::sscanf(second.c_str() + second.find("audio: s_sound_musicvolume "), "audio: s_sound_musicvolume %f",
                          &musicRead),
              1);
    EXPECT_FLOAT_EQ(volumeRead, volumeKept) << second;
    EXPECT_FLOAT_EQ(musicRead, musicKept) << second;
    openAudioPage(game, window, hub, page);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(numbers(page) == kept) << "the page shows the numbers the first run left";

    // Force stereo: the check box under the sliders, a row further down.
    const auto again = sliders(page);
    const size_t switchRow = Middle(again[2]) + (Middle(again[1]) - Middle(again[0]));
    const auto boxes = PixelRuns(page, switchRow, false, CheckBoxFill);
    ASSERT_FALSE(boxes.empty()) << "the force-stereo check box";
    const auto rebuilds = [&]
    {
        int count = 0;
        const std::string log = Log();
        for (size_t at = log.find("Sound: driver "); at != std::string::npos; at = log.find("Sound: driver ", at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(rebuilds(), 1) << "the start's sound engine";
    click(Middle(boxes.front()), switchRow);
    const auto limit = std::chrono::steady_clock::now() + RunLimit;
    while (rebuilds() < 2 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(rebuilds(), 2) << Log();
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run2.out"), 0) << ReadFile(Path("run2.out"));
    second = Log();
    EXPECT_EQ(rebuilds(), 2) << "once: " << second;
    ExpectInOrder(second, {"playthrough: options/audio", "Sound: driver ", "Render shutdown: "});
}

// The controls as a new player meets them, by the pointer and the keyboard
// of the small screen: main menu, Options, Controls (without a pad its
// gamepad rows are greyed), Keys; the first key of "attack" clicked, "j"
// pressed and OK clicked write the new binding into the profile's binds.cfg
// in place of the left mouse button. A virtual gamepad plugged in then
// (d_virtual_gamepad) makes the gamepad layout button usable, which opens
// the pad page (photographed). The next start loads the sample level, where
// "sqrun keys" sees j start an attack and the left mouse button do nothing.
TEST_F(VexmoorRun, ARebindFromTheKeysPageIsKeptInTheProfileAndWorksInTheNextGame)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    if (std::system("command -v xwd > /dev/null 2>&1 && command -v convert > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xwd or ImageMagick's convert is not installed";
    const auto click = [](size_t x, size_t y)
    { Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"); };
    // The enabled buttons across a column, taller than a line of greyed text.
    const auto buttons = [](const SPicture& shot, size_t percent)
    {
        auto runs = PixelRuns(shot, shot.width * percent / 100, true, ButtonFill);
        runs.erase(
            std::remove_if(runs.begin(), runs.end(), [](const auto& run) { return run.second - run.first < 14; }),
            runs.end());
        return runs;
    };
    // The gamepad layout button, right of its label, left of its text:
    // enabled only with a pad.
    const auto padButton = [&](const SPicture& shot) { return buttons(shot, 38); };
    // From the main menu to the controls page; its picture.
    const auto openControls = [&](pid_t game, const std::string& window, SPicture& page)
    {
        OpenOptionsPage(game, window, 3, "options/controls");
        if (HasFatalFailure())
            return;
        // The keys button, first in the bar, is the only button under the
        // rows' labels (left of its text).
        ASSERT_TRUE(PhotographUntil(game, window, page,
                                    [&](const SPicture& shot)
                                    { return buttons(shot, 28).size() == 1 && padButton(shot).empty(); }))
            << "the pad rows greyed\n"
            << Log();
    };

    WriteText("options.cfg", "sqrun menus\n");
    pid_t game = StartGame("run.out", true, "options.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
    std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    SPicture controls;
    openControls(game, window, controls);
    if (HasFatalFailure())
        return;
    click(controls.width * 28 / 100, Middle(buttons(controls, 28)[0]));
    ASSERT_TRUE(WaitForLog(game, "playthrough: options/controls/keys")) << Log();
    // The first key column, left of the keys' names: attack, second attack,
    // quick attack, ...
    const auto keys = [&](const SPicture& shot) { return buttons(shot, 44); };
    SPicture page;
    ASSERT_TRUE(PhotographUntil(game, window, page, [&](const SPicture& shot) { return keys(shot).size() >= 7; }))
        << Log();
    const auto rows = keys(page);
    // The screen as X shows it: while the page catches a key, a console
    // line (the game's screenshot) would be caught.
    const auto capture = [&](SPicture& shot) { return GrabScreen(shot); };
    // The pointer over the key, then a still picture: the console the last
    // screenshot used has gone and the key shows its hover.
    Xdo("mousemove " + std::to_string(page.width * 44 / 100) + " " + std::to_string(Middle(rows[0])));
    SPicture before, catching;
    ASSERT_TRUE(capture(catching));
    const auto settled = std::chrono::steady_clock::now() + RunLimit;
    do
    {
        before = catching;
        ASSERT_TRUE(capture(catching));
    } while (catching.rgba != before.rgba && std::chrono::steady_clock::now() < settled);
    // The click starts the catch (the press-a-key question shows); the key
    // pressed then ends it.
    Xdo("click 1");
    const auto limit = std::chrono::steady_clock::now() + RunLimit;
    while (capture(catching) && catching.rgba == before.rgba && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(catching.rgba != before.rgba) << "the press-a-key question\n" << Log();
    Keys(window, "j");
    const auto okButton = [&](const SPicture& shot)
    {
        // Left of its text.
        const auto column = buttons(shot, 46);
        return !column.empty() && column.back().first > rows.back().second ? column.back()
                                                                           : std::pair<size_t, size_t>(0, 0);
    };
    SPicture edited;
    ASSERT_TRUE(PhotographUntil(game, window, edited, [&](const SPicture& shot) { return okButton(shot).second != 0; }))
        << Log();
    click(edited.width * 46 / 100, Middle(okButton(edited)));
    ASSERT_TRUE(WaitForLog(game, "menu pop options/controls/keys")) << Log();
    // A pad plugged in (SDL's virtual one) makes the controls page's pad
    // rows usable; its layout button opens the pad page (photographed).
    Console(game, window, "d_virtual_gamepad 1", "Gamepad connected");
    ASSERT_TRUE(PhotographUntil(game, window, controls, [&](const SPicture& shot) { return !padButton(shot).empty(); }))
        << "the pad rows usable\n"
        << Log();
    click(controls.width * 38 / 100, Middle(padButton(controls)[0]));
    ASSERT_TRUE(WaitForLog(game, "playthrough: options/controls/pad")) << Log();
    ASSERT_TRUE(WaitForLog(game, "Screenshot written: ", Log().find("playthrough: options/controls/pad"))) << Log();
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string first = Log();
    ExpectInOrder(first,
                  {"playthrough: options/controls", "menu push options/controls/keys 0",
                   "playthrough: options/controls/keys", "menu pop options/controls/keys", "Gamepad connected",
                   "menu push options/controls/pad 0", "playthrough: options/controls/pad", "Render shutdown: "});
    const std::string binds = ReadFile(Path("Vexmoor DX11/profiles/player/binds.cfg"));
    EXPECT_NE(binds.find("bind +j \"+attack\"\r\n"), std::string::npos) << binds;
    EXPECT_NE(binds.find("bind -j \"-attack\"\r\n"), std::string::npos) << binds;
    // The default's left button is let go of the attack: the profile clears
    // both its slots.
    EXPECT_NE(binds.find("bind +mouse_left \"\"\r\n"), std::string::npos) << binds;
    EXPECT_NE(binds.find("bind -mouse_left \"\"\r\n"), std::string::npos) << binds;

    // The second start, on the same preference folder: the sample level,
    // where j attacks and the left mouse button, pressed before a walk, does
    // not.
    std::filesystem::remove(Path("home/Quillmark/Vexmoor/log.txt"));
    WriteText("level.cfg", "map levels/sample\nsqrun keys\n");
    game = StartGame("run2.out", true, "level.cfg");
    ASSERT_TRUE(WaitForLog(game, "keys: ready")) << Log();
    window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Xdo("windowfocus --sync " + window);
    Xdo("keydown j");
    EXPECT_TRUE(WaitForLog(game, "keys: fire 1, 1 fires")) << Log();
    Xdo("keyup j");
    Xdo("mousemove " + std::to_string(SmallScreenWidth / 2) + " " + std::to_string(SmallScreenHeight / 2) +
        " mousedown 1");
    Xdo("keydown w");
    EXPECT_TRUE(WaitForLog(game, "keys: walking, ")) << Log();
    Xdo("keyup w");
    Xdo("mouseup 1");
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run2.out"), 0) << ReadFile(Path("run2.out"));
    const std::string second = Log();
    ExpectInOrder(second, {"profiles\\player\\binds.cfg", "keys: ready", "keys: fire 1, 1 fires 0 jumps",
                           "keys: walking, 1 fires 0 jumps", "Render shutdown: "});
    EXPECT_EQ(second.find("Problem running squirrel call"), std::string::npos) << second;
}

// The game page as a new player meets it, by the pointer of the small
// screen (X's own captures while a list is open: a console line would close
// it): main menu, Options, Game ("playthrough: options/game"); the rows
// scrolled down to the crosshair, its shape slider set to the last shape and
// the red swatch chosen: the preview shows a red shape other than the white
// cross it opened with. The language switched to Deutsch and OK: the page
// closes, the language loads, and the rebuilt hub and the main menu read
// otherwise; config.cfg holds the changes. A second start keeps them (the
// German configuration runs at start), and a new campaign's level at
// difficulty 1, whose crosshair takes the chosen shape and colour: Escape,
// Options, Game, the difficulty row (first) set to
// the third entry, the question's OK, the page's OK: the world hears
// "world difficulty 2" once, as the page closes.
TEST_F(VexmoorRun, TheGamePageKeepsACustomCrosshairAndALanguageAndHandsADifficultyToTheWorld)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    if (std::system("command -v xwd > /dev/null 2>&1 && command -v convert > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xwd or ImageMagick's convert is not installed";
    const auto click = [](size_t x, size_t y)
    { Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"); };
    const auto capture = [&](SPicture& shot)
    {
        return std::system(
                   ("xwd -root -display " + SmallScreen() + " | convert xwd:- '" + Path("screen.png") + "'").c_str()) ==
                   0 &&
               shot.Read(Path("screen.png"));
    };
    // X captures until the picture passes the test; false when the guard ran out.
    const auto captureUntil = [&](SPicture& shot, auto shows)
    {
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (std::chrono::steady_clock::now() < limit)
            if (capture(shot) && shows(shot))
                return true;
        return false;
    };
    const auto buttons = [](const SPicture& shot, size_t percent)
    { return PixelRuns(shot, shot.width * percent / 100, true, ButtonFill); };
    // The menu on top, photographed until it shows that many buttons; the
    // picture.
    const auto menuShown = [&](pid_t game, const std::string& window, size_t count, SPicture& shot)
    {
        return PhotographUntil(game, window, shot,
                               [&](const SPicture& picture) { return buttons(picture, 43).size() == count; });
    };
    // The rows under the pointer turned by the wheel.
    const auto wheel = [](const SPicture& shot, int button, int turns)
    {
        std::string clicks;
        for (int i = 0; i < turns; ++i)
            clicks += " click " + std::to_string(button);
        Xdo("mousemove " + std::to_string(shot.width * 40 / 100) + " " + std::to_string(shot.height / 2) + clicks);
    };
    // The preview's frame: (left, right) and (top, bottom).
    const auto frame = [](const SPicture& shot)
    {
        const auto rows = PixelRuns(shot, shot.width * 47 / 100, true, PreviewFrame);
        if (rows.empty() || rows.back().second - rows.back().first < 20)
            return std::make_pair(std::make_pair(size_t(0), size_t(0)), std::make_pair(size_t(0), size_t(0)));
        const auto columns = PixelRuns(shot, Middle(rows.back()), false, PreviewFrame);
        return std::make_pair(std::make_pair(columns.front().first, columns.back().second), rows.back());
    };
    const auto countIn = [](const SPicture& shot, const auto& box, auto wanted)
    {
        int found = 0;
        for (size_t y = box.second.first; y <= box.second.second; ++y)
            for (size_t x = box.first.first; x <= box.first.second; ++x)
                found += wanted(shot.At(x, y)) ? 1 : 0;
        return found;
    };
    // The first combo box's list, dropped down under it: a click on its
    // entry of that index of count.
    const auto chooseFirstCombo = [&](size_t index, size_t count)
    {
        SPicture page, open;
        ASSERT_TRUE(captureUntil(page, [](const SPicture& shot)
                                 { return !PixelRuns(shot, shot.width * 58 / 100, true, GamePageComboFill).empty(); }));
        const auto box = PixelRuns(page, page.width * 58 / 100, true, GamePageComboFill).front();
        // The list right under the box, taller than a box beneath it.
        const auto listOf = [&](const SPicture& shot)
        {
            for (const auto& run : PixelRuns(shot, shot.width * 58 / 100, true, ListRow))
                if (run.first > box.second && run.first < box.second + 20 && run.second - run.first + 1 >= count * 15)
                    return run;
            return std::pair<size_t, size_t>(0, 0);
        };
        click(page.width * 58 / 100, Middle(box));
        ASSERT_TRUE(captureUntil(open, [&](const SPicture& shot) { return listOf(shot).second != 0; }));
        const auto list = listOf(open);
        const size_t rowHeight = (list.second - list.first + 1) / count;
        click(open.width * 58 / 100, list.first + rowHeight * index + rowHeight / 2);
        Xdo("mousemove " + std::to_string(open.width - 10) + " 10");
        SPicture closed;
        ASSERT_TRUE(captureUntil(closed, [&](const SPicture& shot) { return listOf(shot).second == 0; }))
            << "the list closed";
    };

    WriteText("options.cfg", "sqrun menus unphotographed\n");
    pid_t game = StartGame("run.out", true, "options.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
    std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitForLog(game, "playthrough: main")) << Log();
    SPicture mainBefore, hubBefore;
    ASSERT_TRUE(menuShown(game, window, 5, mainBefore)) << Log();
    click(mainBefore.width / 2, Middle(buttons(mainBefore, 43)[2]));
    ASSERT_TRUE(WaitForLog(game, "playthrough: options")) << Log();
    ASSERT_TRUE(
        PhotographUntil(game, window, hubBefore, [&](const SPicture& shot) { return buttons(shot, 40).size() == 5; }))
        << Log();
    click(hubBefore.width / 2, Middle(buttons(hubBefore, 40)[0]));
    ASSERT_TRUE(WaitForLog(game, "playthrough: options/game")) << Log();

    // The crosshair block, scrolled into view: the preview with its white
    // cross, the shape, size and opacity sliders beside it.
    SPicture page;
    // Cancel, right in the bar under the rows, is always usable.
    const auto pageShown = [&](const SPicture& shot)
    {
        const auto cancel = buttons(shot, 62);
        return !cancel.empty() && cancel.back().first > shot.height * 7 / 10;
    };
    ASSERT_TRUE(captureUntil(page, pageShown)) << Log();
    // The wheel turns again until the block is in view (the page may take
    // the first turns before it answers them).
    ASSERT_TRUE(captureUntil(page,
                             [&](const SPicture& shot)
                             {
                                 const auto box = frame(shot);
                                 if (box.second.second != 0 && countIn(shot, box, WhitePixel) > 20)
                                     return true;
                                 wheel(shot, 5, 10);
                                 return false;
                             }))
        << "the preview's white cross\n"
        << Log();
    const auto preview = frame(page);
    std::vector<std::pair<size_t, size_t>> sliders;
    for (const auto& run : PixelRuns(page, page.width * 75 / 100, true, SliderBar))
        if (Middle(run) + 30 > preview.second.first && Middle(run) < preview.second.second + 30)
            sliders.push_back(run);
    ASSERT_EQ(sliders.size(), 3u) << "shape, size and opacity";
    const auto shapeBar = PixelRuns(page, Middle(sliders[0]), false, SliderBar).back();
    click(shapeBar.second - 2, Middle(sliders[0]));
    // The colour box between the size and opacity sliders: its white swatch.
    const size_t colourRow = (Middle(sliders[1]) + Middle(sliders[2])) / 2;
    size_t swatch = 0;
    for (const auto& run : PixelRuns(page, colourRow, false, WhitePixel))
        if (run.first > preview.first.second && run.second - run.first >= 20 && swatch == 0)
            swatch = Middle(run);
    ASSERT_NE(swatch, 0u) << "the colour box";
    click(swatch, colourRow);
    SPicture swatches;
    ASSERT_TRUE(
        captureUntil(swatches, [&](const SPicture& shot) { return !PixelRuns(shot, swatch, true, PureRed).empty(); }))
        << "the red swatch in the list\n"
        << Log();
    click(swatch, Middle(PixelRuns(swatches, swatch, true, PureRed).front()));
    Xdo("mousemove " + std::to_string(page.width - 10) + " 10");
    SPicture styled;
    ASSERT_TRUE(
        captureUntil(styled, [&](const SPicture& shot)
                     { return countIn(shot, preview, RedPixel) > 20 && countIn(shot, preview, WhitePixel) < 5; }))
        << "a red crosshair\n"
        << Log();
    // Another shape: most of its red lies where the cross was not.
    int elsewhere = 0, red = 0;
    for (size_t y = preview.second.first; y <= preview.second.second; ++y)
        for (size_t x = preview.first.first; x <= preview.first.second; ++x)
            if (RedPixel(styled.At(x, y)))
            {
                ++red;
                elsewhere += WhitePixel(page.At(x, y)) ? 0 : 1;
            }
    EXPECT_GT(elsewhere * 2, red) << "the chosen shape";

    // Up to the language: Deutsch, then OK.
    wheel(page, 4, 12);
    chooseFirstCombo(1, 2);
    if (HasFatalFailure())
        return;
    SPicture chosen;
    ASSERT_TRUE(captureUntil(chosen,
                             [&](const SPicture& shot)
                             {
                                 const auto bar = buttons(shot, 50);
                                 return !bar.empty() && bar.back().first > shot.height * 7 / 10;
                             }))
        << Log();
    const size_t popFrom = Log().size();
    click(chosen.width / 2, Middle(buttons(chosen, 50).back()));
    ASSERT_TRUE(WaitForLog(game, "menu pop options/game", popFrom)) << Log();
    ASSERT_TRUE(WaitForLog(game, "playthrough: options", Log().find("menu pop options/game", popFrom))) << Log();
    SPicture hubAfter, mainAfter;
    ASSERT_TRUE(
        PhotographUntil(game, window, hubAfter, [&](const SPicture& shot) { return buttons(shot, 40).size() == 5; }))
        << Log();
    click(hubAfter.width / 2, Middle(buttons(hubAfter, 40)[4]));
    ASSERT_TRUE(WaitForLog(game, "playthrough: main", Log().find("menu pop options/game", popFrom))) << Log();
    ASSERT_TRUE(menuShown(game, window, 5, mainAfter)) << Log();
    // The captions read otherwise: the buttons' text differs.
    const auto textOf = [&](const SPicture& shot, const std::pair<size_t, size_t>& row)
    {
        std::vector<bool> lit;
        for (size_t y = row.first; y <= row.second; ++y)
            for (size_t x = shot.width * 35 / 100; x < shot.width * 65 / 100; ++x)
                lit.push_back(WhitePixel(shot.At(x, y)));
        return lit;
    };
    EXPECT_NE(textOf(hubAfter, buttons(hubAfter, 40)[0]), textOf(hubBefore, buttons(hubBefore, 40)[0]))
        << "the hub's Game button";
    EXPECT_NE(textOf(mainAfter, buttons(mainAfter, 43)[2]), textOf(mainBefore, buttons(mainBefore, 43)[2]))
        << "the main menu's Options button";
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string first = Log();
    ExpectInOrder(first, {"playthrough: main", "menu push options/game 0", "playthrough: options/game", "config_DE.cfg",
                          "menu pop options/game", "playthrough: options", "playthrough: main", "Render shutdown: "});
    const std::string config = ReadFile(Path("Vexmoor DX11/profiles/player/config.cfg"));
    for (const char* line :
         {"s_language \"DE\"", "s_hud_crosshair_custom \"4\"", "s_hud_crosshair_custom_color \"0xFFFF0000\""})
        EXPECT_NE(config.find(line), std::string::npos) << line << "\n" << config;

    // The second start, on the same preference folder: a new campaign's
    // level at difficulty 1.
    std::filesystem::remove(Path("home/Quillmark/Vexmoor/log.txt"));
    WriteText("level.cfg", "sqrun menus \"start_level 1 1\"\n");
    game = StartGame("run2.out", true, "level.cfg");
    ASSERT_TRUE(WaitForLog(game, "playthrough: prompt")) << Log();
    window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Keys(window, "space");
    ASSERT_TRUE(WaitForLog(game, "playthrough: level")) << Log();
    Keys(window, "Escape");
    ASSERT_TRUE(WaitForLog(game, "playthrough: ingame")) << Log();
    SPicture ingame, hub;
    ASSERT_TRUE(menuShown(game, window, 6, ingame)) << "Load greyed\n" << Log();
    click(ingame.width / 2, Middle(buttons(ingame, 43)[2]));
    ASSERT_TRUE(WaitForLog(game, "playthrough: options")) << Log();
    ASSERT_TRUE(PhotographUntil(game, window, hub, [&](const SPicture& shot) { return buttons(shot, 40).size() == 5; }))
        << Log();
    click(hub.width / 2, Middle(buttons(hub, 40)[0]));
    ASSERT_TRUE(WaitForLog(game, "playthrough: options/game", Log().find("playthrough: options"))) << Log();
    // Easy, Normal, Hard, Brutal: the third. The question comes a tick
    // later; its first button is OK.
    chooseFirstCombo(2, 4);
    if (HasFatalFailure())
        return;
    SPicture asked;
    // Its two buttons over the rows, left of the middle: OK over the page's OK.
    ASSERT_TRUE(captureUntil(asked, [&](const SPicture& shot) { return buttons(shot, 45).size() >= 2; })) << Log();
    click(asked.width * 45 / 100, Middle(buttons(asked, 45).front()));
    SPicture answered;
    ASSERT_TRUE(captureUntil(answered,
                             [&](const SPicture& shot)
                             {
                                 const auto bar = buttons(shot, 45);
                                 return bar.size() == 1 && bar.back().first > shot.height * 7 / 10;
                             }))
        << "the page's OK alone\n"
        << Log();
    EXPECT_EQ(Log().find("world difficulty 2"), std::string::npos) << "not before the page closes";
    click(answered.width / 2, Middle(buttons(answered, 50).back()));
    ASSERT_TRUE(WaitForLog(game, "menu pop options/game")) << Log();
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run2.out"), 0) << ReadFile(Path("run2.out"));
    const std::string second = Log();
    ExpectInOrder(second,
                  {"profiles\\player\\config.cfg", "config_DE.cfg", "world difficulty 1", "playthrough: level",
                   "menu push options/game 0", "world difficulty 2", "menu pop options/game", "Render shutdown: "});
    EXPECT_NE(second.find("hud: crosshair 4 0.5 0xFFFF0000 1 1"), std::string::npos)
        << "the level's crosshair in the page's shape and colour\n"
        << second;
    const size_t told = second.find("world difficulty 2");
    EXPECT_EQ(second.find("world difficulty 2", told + 1), std::string::npos) << "once";
    EXPECT_EQ(second.find("Problem running squirrel call"), std::string::npos) << second;
}

// The video page as a new player meets it on the small screen: main menu,
// Options, Video by the pointer, photographed with the gamma picture and
// its wrapped hint under the gamma row; the overall quality row set to low
// by the keys, Apply: the video restarts (its render targets are made
// again) and the keep-changes question opens. Keep writes the
// configuration, Escape closes the page. config.cfg holds the low values;
// the second start shows the quality row as the first run left it.
TEST_F(VexmoorRun, TheVideoPageKeepsTheLowPresetThroughTheVideoRestartAndTheNextStart)
{
    // The low preset's anisotropy is among the values checked: the game
    // starts at its own.
    m_drawingSwitches.clear();
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    if (std::system("command -v xwd > /dev/null 2>&1 && command -v convert > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xwd or ImageMagick's convert is not installed";
    const auto count = [](const std::string& text, const char* line)
    {
        int found = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++found;
        return found;
    };
    // The focused row once the rows have scrolled to the bottom, the last
    // above the button bar: its value's text (the box's fill shows the
    // focus).
    const auto lastRow = [](const SPicture& shot)
    {
        std::vector<bool> text;
        for (size_t y = shot.height * 64 / 100; y < shot.height * 68 / 100; ++y)
            for (size_t x = shot.width * 35 / 100; x < shot.width * 80 / 100; ++x)
                text.push_back(shot.At(x, y)[1] > 160);
        return text;
    };
    // The question's buttons sit in the middle band; the page's own bar is
    // lower down.
    const auto questionShown = [](const SPicture& shot)
    {
        for (const auto& run : PixelRuns(shot, shot.width * 56 / 100, true, ButtonFill))
            if (Middle(run) > shot.height * 40 / 100 && Middle(run) < shot.height * 65 / 100)
                return true;
        return false;
    };
    // The gamma ramp under the gamma row: 16 grey steps, dark on the left,
    // bright on the right, at 0.42 of the height.
    const auto rampShown = [](const SPicture& shot)
    {
        const size_t y = shot.height * 42 / 100;
        const unsigned char* dark = shot.At(shot.width * 37 / 100, y);
        const unsigned char* bright = shot.At(shot.width * 80 / 100, y);
        return dark[0] < 40 && bright[0] > 200 && dark[0] == dark[1] && dark[1] == dark[2] && bright[0] == bright[1] &&
               bright[1] == bright[2];
    };
    // Presses the key and waits until the screen shows it.
    const auto press = [&](pid_t game, const std::string& window, const char* key, SPicture& shot)
    {
        const SPicture before = shot;
        Keys(window, key);
        return GrabUntil(game, shot, [&](const SPicture& now) { return now.rgba != before.rgba; });
    };
    // Main menu, Options and Video by the pointer; the page's picture once
    // its ramp shows. The first arrow on the page switches it to the keys;
    // eleven more take the focus down to the overall quality row: field of
    // view and gamma (number and slider each), full screen, monitor, refresh
    // rate, aspect, resolution, vertical sync, anti-aliasing.
    const auto openVideoPage = [&](pid_t game, const std::string& window, SPicture& page, SPicture& quality)
    {
        OpenOptionsPage(game, window, 1, "options/video");
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(GrabUntil(game, page, rampShown)) << "the gamma picture\n" << Log();
        quality = page;
        for (int step = 0; step < 12; ++step)
            ASSERT_TRUE(press(game, window, "Down", quality)) << step << "\n" << Log();
        // Settled: the focused box's fill pulses on every frame, so whole
        // pictures are never alike for long, and the more the slower the
        // game. A picture unlike the one before is a newer frame; the third
        // such frame since the last key was drawn after the game had read
        // that key. The last row's text, which the pulse leaves alone, is
        // then alike in two newer frames.
        SPicture before = quality;
        int frames = 0;
        ASSERT_TRUE(GrabUntil(game, quality,
                              [&](const SPicture& shot)
                              {
                                  if (shot.rgba == before.rgba)
                                      return false;
                                  const bool still = ++frames > 3 && lastRow(shot) == lastRow(before);
                                  before = shot;
                                  return still;
                              }))
            << Log();
    };

    WriteText("options.cfg", "sqrun menus unphotographed\n");
    pid_t game = StartGame("run.out", true, "options.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
    std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    SPicture page, custom;
    openVideoPage(game, window, page, custom);
    if (HasFatalFailure())
        return;
    {
        // The ramp's hint wrapped below it: white text from 0.5 to 0.6 of
        // the height.
        int lit = 0;
        for (size_t row = page.height * 50 / 100; row < page.height * 60 / 100; ++row)
            for (size_t x = page.width * 35 / 100; x < page.width * 82 / 100; ++x)
                lit += page.At(x, row)[0] > 200 ? 1 : 0;
        EXPECT_GT(lit, 500) << "the gamma hint";
    }
    // One arrow sets the quality row from custom to low.
    Keys(window, "Right");
    SPicture low;
    ASSERT_TRUE(GrabUntil(game, low, [&](const SPicture& shot) { return lastRow(shot) != lastRow(custom); })) << Log();
    const size_t targets = Log().find("Render targets size: ");
    ASSERT_NE(targets, std::string::npos) << Log();
    ASSERT_EQ(count(Log(), "Render targets size: "), 1) << Log();
    // Down leaves the locked quality rows for the button bar's Default;
    // Apply is two to the right.
    SPicture bar = low;
    for (const char* key : {"Down", "Right", "Right"})
        ASSERT_TRUE(press(game, window, key, bar)) << key << "\n" << Log();
    Keys(window, "Return");
    ASSERT_TRUE(WaitForLog(game, "Render targets size: ", targets + 1)) << "the video restart\n" << Log();
    SPicture question;
    ASSERT_TRUE(GrabUntil(game, question, questionShown)) << "the keep-changes question\n" << Log();
    // Keep (the question's focused answer); once the question has gone,
    // Escape closes the page.
    Keys(window, "Return");
    ASSERT_TRUE(GrabUntil(game, question, [&](const SPicture& shot) { return !questionShown(shot); })) << Log();
    Keys(window, "Escape");
    ASSERT_TRUE(WaitForLog(game, "menu pop options/video")) << Log();
    Console(game, window, "quit", "Render shutdown: ");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string first = Log();
    ExpectInOrder(
        first, {"playthrough: main", "menu push options 0", "menu push options/video 0", "playthrough: options/video",
                "Render targets size: ", "Render targets size: ", "menu pop options/video", "Render shutdown: "});
    // Kept: the countdown did not put the start's values back.
    EXPECT_EQ(count(first, "Render targets size: "), 2) << first;
    // g_physics_quality 0 is its default, so it is not written.
    // Each variable is a line of its own, the first one's included.
    const std::string config = "\n" + ReadFile(Path("Vexmoor DX11/profiles/player/config.cfg"));
    for (const char* line : {"r_particle_quality \"0\"", "r_shadows_quality \"0\"", "pp_quality \"0\"",
                             "r_texture_quality \"2\"", "r_anisotropy \"0\"", "g_remains_quality \"0\"",
                             "r_draw_mirror \"0\"", "r_ssao \"0\"", "r_foliage_quality \"0\""})
        EXPECT_NE(config.find(std::string("\n") + line), std::string::npos) << line << "\n" << config;

    // The second start, on the same preference folder.
    std::filesystem::remove(Path("home/Quillmark/Vexmoor/log.txt"));
    game = StartGame("run2.out", true, "options.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem::InitFinalize")) << Log();
    window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    SPicture again;
    openVideoPage(game, window, page, again);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(lastRow(again), lastRow(low)) << "the quality row shows low\n" << Log();
    Console(game, window, "quit", "Render shutdown: ");
    EXPECT_EQ(Wait(game, "run2.out"), 0) << ReadFile(Path("run2.out"));
    ExpectInOrder(Log(), {"profiles\\player\\config.cfg...", "playthrough: options/video", "Render shutdown: "});
}

// A full-screen mode smaller than the screen, as a preference folder made on
// a smaller screen holds it, on a 1280x720 screen without a window manager:
// the mode's picture covers the whole screen (X's own captures: the main
// menu's buttons centred on it, not cut at an edge), and a click at the
// first button's drawn place opens New game ("menu push new_game").
TEST_F(VexmoorRun, AFullScreenModeSmallerThanTheScreenCoversItAndTakesClicksWhereItsButtonsAreDrawn)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    if (std::system("command -v xwd > /dev/null 2>&1 && command -v convert > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xwd or ImageMagick's convert is not installed";
    CVirtualDisplay screen;
    ASSERT_TRUE(screen.Start(1280, 720, Path("xvfb.out"))) << ReadFile(Path("xvfb.out"));
    const std::string profile = "Vexmoor DX11/profiles/player/";
    std::filesystem::create_directories(Path(profile));
    WriteText(profile + "config.cfg", "r_fullscreen_modes \"1024x576\"\r\n");
    WriteText("menu.cfg", "\n");
    const auto xdo = [&](const std::string& args)
    { return std::system(("DISPLAY=" + screen.Name() + " xdotool " + args + " > /dev/null 2>&1").c_str()); };
    const pid_t game = StartGame("run.out", true, "menu.cfg", screen.Name());
    ASSERT_TRUE(WaitForLog(game, "menu push main")) << Log();
    ASSERT_NE(Log().find("Safe region. x: 0 y: 0 w: 1024 h: 576\n"), std::string::npos) << "the mode is taken\n"
                                                                                        << Log();

    // The enabled buttons down a column left of their captions: five.
    const auto buttons = [](const SPicture& shot) { return PixelRuns(shot, shot.width * 43 / 100, true, ButtonFill); };
    SPicture shot;
    bool shown = false;
    const auto limit = std::chrono::steady_clock::now() + RunLimit;
    while (!shown && std::chrono::steady_clock::now() < limit)
        shown =
            std::system(
                ("xwd -root -display " + screen.Name() + " | convert xwd:- '" + Path("screen.png") + "'").c_str()) ==
                0 &&
            shot.Read(Path("screen.png")) && buttons(shot).size() == 5;
    ASSERT_TRUE(shown) << "no main menu at the screen's centre\n" << Log();
    ASSERT_EQ(shot.width, 1280u);
    const auto first = buttons(shot)[0];
    const size_t middle = (first.first + first.second) / 2;
    const auto row = PixelRuns(shot, middle, false, ButtonFill);
    ASSERT_FALSE(row.empty());
    EXPECT_NEAR(double(row.front().first + row.back().second) / 2.0, shot.width / 2.0, 2.0)
        << "from " << row.front().first << " to " << row.back().second;

    const size_t from = Log().size();
    xdo("mousemove " + std::to_string(shot.width * 43 / 100) + " " + std::to_string(middle) + " click 1");
    EXPECT_TRUE(WaitForLog(game, "menu push new_game", from)) << Log();

    std::system(("DISPLAY=" + screen.Name() + " xdotool search --sync --pid " + std::to_string(game) + " > '" +
                 Path("xdo.out") + "' 2>/dev/null")
                    .c_str());
    const std::string text = ReadFile(Path("xdo.out"));
    const std::string window = text.substr(0, text.find('\n'));
    xdo("windowfocus --sync " + window);
    xdo("key ctrl+grave");
    xdo("type quit");
    xdo("key Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
}
