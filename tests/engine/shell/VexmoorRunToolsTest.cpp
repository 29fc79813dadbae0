// Game runs: the sample windows, the HUD, the editor and the developer tools.
#include "tests/engine/shell/VexmoorRunFixture.h"

// The game prints with the sample fonts. The frame statistics' row
// ("r_show_fps"), drawn in yellow with "generic" at the top right, is found
// in a capture of the whole screen (the game's own screenshot leaves the
// overlays out), its glyphs spanning the width the font gives the text
// within 2 pixels; the log has no warning.
TEST_F(VexmoorRun, TheStatisticsRowShowsItsGlyphsInTheWholeScreen)
{
    CVirtualDisplay screen;
    std::filesystem::create_directories(Path("screen"));
    ASSERT_TRUE(screen.Start(SmallScreenWidth, SmallScreenHeight, Path("xvfb.out"), Path("screen")))
        << ReadFile(Path("xvfb.out"));
    WriteText("fps.cfg", "s_console_lines_always_visible 5\nui_font\nr_show_fps 1\n");
    const pid_t game = StartGame("run.out", true, "fps.cfg", screen.Name());
    ASSERT_TRUE(WaitForLog(game, "Executing commands from fps.cfg")) << Log();

    // Yellow, however faint at a glyph's edge: red and green lit, blue dark,
    // over the black above the level.
    const auto yellow = [](const uint8_t* p) { return p[2] > 24 && p[1] > 24 && p[0] < p[2] / 2; };
    SScreenCapture capture;
    int left = -1, right = -1;
    const auto limit = std::chrono::steady_clock::now() + RunLimit;
    while (left < 0 && std::chrono::steady_clock::now() < limit)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!capture.Read(Path("screen/Xvfb_screen0")))
            continue;
        // The intro's last picture (bars from the top to the bottom) stays
        // on the screen until the start has stopped it: a capture showing
        // it in the black band under the row is passed over.
        bool introShown = false;
        for (unsigned y = 48; y < 64 && y < capture.height && !introShown; ++y)
            for (unsigned x = capture.width / 2; x < capture.width && !introShown; ++x)
                introShown = yellow(capture.At(x, y));
        if (introShown)
            continue;
        for (unsigned y = 0; y < 48 && y < capture.height; ++y)
        {
            for (unsigned x = capture.width / 2; x < capture.width; ++x)
            {
                if (!yellow(capture.At(x, y)))
                    continue;
                left = left < 0 ? int(x) : std::min(left, int(x));
                right = std::max(right, int(x));
            }
        }
    }
    ASSERT_GE(left, 0) << "no glyph of the statistics row\n" << Log();

    // "fps: %6.2f": eleven characters of the monospaced font, whatever the
    // digits.
    const float size = MeasureSampleFont([] { return GFontRender.GetSize("fps:   9.99", String("generic")); });
    EXPECT_GT(size, 0.0f);
    EXPECT_NEAR(float(right - left + 1), size, 2.0f) << "from " << left << " to " << right;
    EXPECT_GT(left, int(SmallScreenWidth - 2 * size)) << "at the right";
    const std::string log = Log();
    EXPECT_EQ(log.find("[WAR]"), std::string::npos) << log;
}

// A new user's first walk: "map levels/sample" runs the level script through
// the root script's LoadMap, which loads every section with its physics
// object and places the player; "sqrun zone" lays a trigger zone across
// the walk's path, whose events it logs; "sqrun walk" then walks it by
// console commands (its physics character on the level's geometry), the
// camera at its eyes, into the level's audio volume, whose reverb the sound
// engine takes, logs where it stands and quits. A second run over the same
// folder reads the shape caches the first one wrote instead of writing them
// again.
// The textures report over the sample ("tex_report meshes,levels"): the
// log runs from its begin to its end with the sample's counts, and the two
// files in the program's folder list what the data build's textures and
// thumbnails give: the textures without a thumbnail of their base name and
// the thumbnails without a texture. "tex_report" alone runs no report.
TEST_F(VexmoorRun, TexturesReportListsTheSampleTexturesAgainstItsThumbnails)
{
    namespace fs = std::filesystem;
    WriteText("report.cfg", "tex_report meshes,levels\ntex_report\nquit\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "report.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"CreateTexturesReport --begin\n", "Scannig resources...\n", "  meshes...", "  levels...",
                        "Scannig resources...done (found ", "Opening resources...\n", "Scaning thumbs...",
                        "Scaning textures...\n", "Scaning textures...done (found ", "Writing output...\n",
                        "  unused: ", "  missing: ", "Writing output...done\n", "CreateTexturesReport --end\n"});
    size_t begins = 0;
    for (size_t at = log.find("CreateTexturesReport --begin"); at != std::string::npos;
         at = log.find("CreateTexturesReport --begin", at + 1))
        ++begins;
    EXPECT_EQ(begins, 1u) << "tex_report without a folder runs no report";

    // The data build's outputs, by base name.
    const auto names = [](const fs::path& folder, const std::vector<std::string>& extensions)
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
        {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() &&
                std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
                found.push_back(entry.path().stem().string());
        }
        return found;
    };
    const fs::path stage(DATA_STAGE_PATH);
    const std::vector<std::string> textures = names(stage / "data" / "textures", {".dds", ".png", ".jpg"});
    const std::vector<std::string> thumbs = names(stage / "data" / "thumbs", {".thumb"});
    ASSERT_FALSE(textures.empty());
    ASSERT_FALSE(thumbs.empty());
    std::vector<std::string> unused, missing;
    for (const std::string& name : textures)
        if (std::find(thumbs.begin(), thumbs.end(), name) == thumbs.end())
            unused.push_back("\\" + name + ".");
    for (const std::string& name : thumbs)
        if (std::find(textures.begin(), textures.end(), name) == textures.end() &&
            std::find(missing.begin(), missing.end(), name) == missing.end())
            missing.push_back(name);
    const auto lines = [](std::vector<std::string> list)
    {
        std::sort(list.begin(), list.end(),
                  [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
        std::string text;
        for (const std::string& line : list)
            text += line + "\n";
        return text;
    };
    EXPECT_EQ(ReadFile(Path("textures_unused.txt")), lines(unused));
    EXPECT_EQ(ReadFile(Path("textures_missing.txt")), lines(missing));
    EXPECT_NE(log.find("  unused: " + std::to_string(unused.size()) + "\n"), std::string::npos);
    EXPECT_NE(log.find("Scaning textures...done (found " + std::to_string(textures.size()) + ")"), std::string::npos);
}

// The scripts profiler window tried as a new user would, on the small
// screen (xdotool): "s_scripts_profiler" opens it the screen less 200 pixels
// each way, with the nine column captions and the four buttons in the
// layout's lines and the picture; clicks on "Flat" and "Ticks" turn their
// captions to "Tree" and "Milliseconds", and the tree stays empty (nothing
// is recorded in this engine): its body is one colour in the picture.
TEST_F(VexmoorRun, ScriptsProfilerWindowShowsItsColumnsAndSwitchesItsModes)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    WriteText("profiler.cfg", "s_scripts_profiler\nui_sample layout\n");
    const pid_t game = StartGame("run.out", true, "profiler.cfg");
    ASSERT_TRUE(WaitForLog(game, "UI sample: item CUIControlButton 'function'")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    SPicture shot;
    ASSERT_TRUE(Screenshot(game, window, shot)) << Log();
    // Drawn once: the layout holds the rectangles from here on.
    const std::string last = LayoutEnd;
    std::string step = Console(game, window, "ui_sample layout", last);
    struct SRect
    {
        float x = -1, y = -1, w = -1, h = -1;
    };
    const auto rect = [](const std::string& text, const std::string& start) -> SRect
    {
        SRect found;
        const size_t at = text.rfind(start);
        if (at != std::string::npos)
            std::sscanf(text.c_str() + at + start.size(), "%f, %f) size %f x %f", &found.x, &found.y, &found.w,
                        &found.h);
        return found;
    };
    const auto button = [&](const std::string& text, const char* caption)
    { return rect(text, std::string("UI sample: item CUIControlButton '") + caption + "' at ("); };
    const SRect frame = rect(step, "UI sample: window 'Scripts Profiler' at (");
    EXPECT_EQ(frame.w, float(shot.width) - 200.0f) << step;
    EXPECT_EQ(frame.h, float(shot.height) - 200.0f) << step;
    for (const char* caption : {"function", "line", "source", "calls", "inclusive", "%", "peak", "exclusive", "Start",
                                "Clear", "Flat", "Ticks"})
        EXPECT_NE(step.find(std::string("UI sample: item CUIControlButton '") + caption), std::string::npos)
            << caption << "\n"
            << step;

    const SRect header = button(step, "function"), start = button(step, "Start");
    ASSERT_GT(header.w, 0.0f) << step;
    ASSERT_GT(start.w, 0.0f) << step;
    const auto at = [](const SRect& r)
    { return std::to_string(int(r.x + r.w / 2)) + " " + std::to_string(int(r.y + r.h / 2)); };
    Xdo("mousemove " + at(button(step, "Flat")) + " click 1");
    Xdo("mousemove " + at(button(step, "Ticks")) + " click 1");
    step = Console(game, window, "ui_sample layout", last);
    EXPECT_GT(button(step, "Tree").w, 0.0f) << step;
    EXPECT_GT(button(step, "Milliseconds").w, 0.0f) << step;
    EXPECT_EQ(button(step, "Flat").w, -1.0f) << step;
    EXPECT_EQ(button(step, "Ticks").w, -1.0f) << step;

    // The tree's body, between its header and the buttons, holds no row.
    ASSERT_TRUE(Screenshot(game, window, shot)) << Log();
    const int left = int(header.x) + 4, right = int(frame.x + frame.w) - 40;
    const int top = int(header.y + header.h) + 8, bottom = int(start.y) - 24;
    ASSERT_LT(left, right);
    ASSERT_LT(top, bottom);
    const unsigned char* body = shot.At(size_t(left), size_t(top));
    const unsigned bodyColour = unsigned(body[0]) << 16 | unsigned(body[1]) << 8 | body[2];
    for (int y = top; y <= bottom; y += 6)
        for (int x = left; x <= right; x += 6)
            ASSERT_TRUE(NearColour(shot.At(size_t(x), size_t(y)), bodyColour, 8)) << x << "," << y;
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
}

// The sample windows of "ui_sample": both registered and laid out, the
// first centred in the logged safe region within its margins and focused,
// the second at the region's top-right margin; shutdown destroys both.
TEST_F(VexmoorRun, SampleWindowsAreLaidOutInTheSafeRegionAndDestroyedAtShutdown)
{
    WriteText("sample.cfg", "ui_sample\nui_sample layout\nquit\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "sample.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"Safe region. x: ", "Executing commands from sample.cfg", "UI sample: window '",
                        "UI sample: window '", "UI sample: window 'UI sample", "destroyed",
                        "UI sample: window 'UI sample", "destroyed", "LogSystem closed"});
    const size_t region = log.rfind("Safe region. x: ");
    ASSERT_NE(region, std::string::npos);
    int sx = 0, sy = 0, sw = 0, sh = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + region, "Safe region. x: %d y: %d w: %d h: %d", &sx, &sy, &sw, &sh), 4);
    struct SWindow
    {
        float x, y, w, h;
        bool focus;
    };
    auto window = [&](const char* caption) -> SWindow
    {
        const std::string start = std::string("UI sample: window '") + caption + "' at (";
        const size_t at = log.find(start);
        SWindow found{-1.0f, -1.0f, -1.0f, -1.0f, false};
        if (at == std::string::npos)
            return found;
        std::sscanf(log.c_str() + at + start.size(), "%f, %f) size %f x %f", &found.x, &found.y, &found.w, &found.h);
        const size_t end = log.find('\n', at);
        found.focus = log.substr(at, end - at).find(" focus") != std::string::npos;
        return found;
    };
    const SWindow first = window("UI sample");
    const SWindow second = window("UI sample 2");
    ASSERT_GT(first.w, 0.0f) << log;
    ASSERT_GT(second.w, 0.0f) << log;
    EXPECT_TRUE(first.focus);
    EXPECT_FALSE(second.focus);
    constexpr float Margin = 10.0f;
    EXPECT_NEAR(first.x, sx + Margin + (sw - 2.0f * Margin - first.w) * 0.5f, 0.5f);
    EXPECT_NEAR(first.y, sy + Margin + (sh - 2.0f * Margin - first.h) * 0.5f, 0.5f);
    EXPECT_GE(first.x, sx + Margin);
    EXPECT_GE(first.y, sy + Margin);
    EXPECT_LE(first.x + first.w, sx + sw - Margin);
    EXPECT_LE(first.y + first.h, sy + sh - Margin);
    EXPECT_NEAR(second.x + second.w, sx + sw - Margin, 0.5f) << "aligned right";
    EXPECT_NEAR(second.y, sy + Margin, 0.5f) << "aligned top";
}

// The sample UI tried as a new user would, by the pointer and the keyboard
// of the small screen (xdotool): a click focuses the second window, a drag
// by its caption moves it by (-120, +60), its minimise box puts it on the bar at the safe
// region's bottom and a click on the bar restores it; the menu bar's
// entries report their choices and "Screenshot" takes a picture with the UI.
// After each step the test types "ui_sample layout" into the console and
// reads the lines it logs: X delivers the events in order, so the layout
// tells what the steps before it did, whatever the machine's load. What a
// frame draws (the minimised bar, an opened list) is read from a second
// layout, typed once the first is logged: a frame has drawn in between.
TEST_F(VexmoorRun, SampleUIAnswersThePointerMenusAndConsole)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    WriteText("ui.cfg", "ui_sample\nui_sample layout\n");
    const pid_t game = StartGame("run.out", true, "ui.cfg");
    ASSERT_TRUE(WaitForLog(game, "UI sample: window 'UI sample 2' at (")) << Log();
    const auto xdo = [](const std::string& args) { return Xdo(args); };
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    const auto console = [&](const std::string& line)
    {
        xdo("windowfocus --sync " + window);
        xdo("key --window " + window + " ctrl+grave");
        xdo("type --window " + window + " '" + line + "'");
        xdo("key --window " + window + " Return ctrl+grave");
    };
    // Logs the layout and answers the lines it added.
    int layouts = 1;
    const auto layout = [&]() -> std::string
    {
        const size_t from = Log().size();
        console("ui_sample layout");
        ++layouts;
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        for (;;)
        {
            const std::string log = Log();
            size_t count = 0;
            for (size_t at = log.find("UI sample: menu bar at"); at != std::string::npos;
                 at = log.find("UI sample: menu bar at", at + 1))
                ++count;
            if (count >= size_t(layouts) && log.find("UI sample: window 'UI sample' at", from) != std::string::npos &&
                log.find(LayoutEnd, from) != std::string::npos)
                return log.substr(from);
            if (waitpid(game, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > limit)
                return std::string();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    struct SRect
    {
        float x = -1, y = -1, w = -1, h = -1, caption = -1, inset = -1;
        bool focus = false;
    };
    const auto rect = [](const std::string& text, const std::string& start) -> SRect
    {
        SRect r;
        const size_t at = text.find(start);
        if (at == std::string::npos)
            return r;
        std::sscanf(text.c_str() + at + start.size(), "%f, %f) size %f x %f caption %f inset %f", &r.x, &r.y, &r.w,
                    &r.h, &r.caption, &r.inset);
        r.focus = text.substr(at, text.find('\n', at) - at).find(" focus") != std::string::npos;
        return r;
    };
    const auto drawn = [&]()
    {
        layout();
        return layout();
    };
    const auto click = [&](float x, float y)
    { xdo("mousemove " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " click 1"); };
    const std::string second = "UI sample: window 'UI sample 2' at (";

    const SRect start = rect(Log(), second);
    ASSERT_GT(start.w, 0.0f) << Log();
    click(start.x + start.w / 2, start.y + start.h - 8);
    // The click reaches the game through the X server's input and the
    // console's keys are sent to the window: the keys may come first.
    EXPECT_TRUE(WaitForLog(game, "UI sample: window 'UI sample 2' focus")) << Log();
    std::string step = layout();
    EXPECT_TRUE(rect(step, second).focus) << step;

    // Dragged by the caption, left of the text; leftward, since the window
    // stands at the right margin and its boxes must stay on the screen.
    const float grabX = start.x + 4, grabY = start.y + start.caption / 2;
    Drag({{int(grabX), int(grabY)}, {int(grabX - 60), int(grabY + 30)}, {int(grabX - 120), int(grabY + 60)}},
         [&] { layout(); });
    step = layout();
    const SRect moved = rect(step, second);
    EXPECT_EQ(moved.x, start.x - 120) << step;
    EXPECT_EQ(moved.y, start.y + 60) << step;

    // The minimise box stands left of the close box.
    click(moved.x + moved.w - 1.5f * moved.caption + moved.inset / 2, moved.y + moved.caption / 2);
    step = drawn();
    const SRect bar = rect(step, "UI sample: window 'UI sample 2' minimized bar (");
    ASSERT_GT(bar.w, 0.0f) << step;
    const SRect menu = rect(step, "UI sample: menu bar at (");
    EXPECT_EQ(bar.y + bar.h, menu.y + menu.h) << "both along the safe region's bottom margin\n" << step;
    click(bar.x + bar.w / 2, bar.y + bar.h / 2);
    step = layout();
    const SRect restored = rect(step, second);
    EXPECT_EQ(restored.x, moved.x) << step;
    EXPECT_TRUE(restored.focus) << step;

    // "Sample" is the bar's first cell; its list opens above it.
    const float sampleX = menu.x + 8, sampleY = menu.y + menu.h / 2;
    click(sampleX, sampleY);
    const auto choose = [&](int row)
    {
        xdo("mousemove " + std::to_string(int(sampleX + 1)) + " " + std::to_string(int(sampleY)));
        const std::string opened = drawn();
        const SRect list = rect(opened, "UI sample: menu list at (");
        ASSERT_GT(list.h, 0.0f) << opened;
        // The bar is 2 s + H high, the list of three rows s + 3 (H + s):
        // the middle of a row's text.
        const float s = (3 * menu.h - list.h) / 2, h = menu.h - 2 * s;
        click(list.x + 8, list.y + row * (s + h) + s + h / 2);
    };
    choose(0);
    choose(1);
    step = layout();
    ExpectInOrder(Log(), {"UI sample: menu 0 item 1 'Sample'", "UI sample: menu 0 item 3 'Hello'",
                          "UI sample: menu 0 item 4 'Copy'", "UI sample: clipboard 'UISample'"});
    choose(2);
    ASSERT_TRUE(WaitForLog(game, "Screenshot written: ")) << Log();
    console("quit");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    EXPECT_NE(log.find("UI sample: menu 0 item 5 'Screenshot'"), std::string::npos);

    const std::string path = ScreenshotPath(log);
    SPicture picture;
    ASSERT_TRUE(picture.Read(path)) << path;
    const unsigned width = picture.width;
    const auto pixel = [&](float x, float y) { return picture.At(size_t(x), size_t(y)); };
    const auto near = [&](float x, float y, unsigned rgb)
    { return NearColour(pixel(x, y), rgb, 2) << " (pixel " << x << ", " << y << ")"; };
    const SRect& focused = restored;
    EXPECT_TRUE(near(focused.x + 2, focused.y + 2, 0x570000)) << "the focused window's caption bar";
    EXPECT_TRUE(near(focused.x + 8, focused.y + focused.caption + 4, 0x300000)) << "its background";
    EXPECT_TRUE(near(focused.x - 1, focused.y + focused.caption + 8, 0xFFFFFF) ||
                near(focused.x, focused.y + focused.caption + 8, 0xFFFFFF))
        << "its border, on the window's left edge or the column before it";
    bool glyph = false;
    for (float y = focused.y + 2; y < focused.y + focused.caption - 2 && !glyph; ++y)
        for (float x = focused.x + 8; x < std::min(focused.x + 80, float(width)) && !glyph; ++x)
            glyph = pixel(x, y)[1] > 128;
    EXPECT_TRUE(glyph) << "the caption's glyphs";
    const SRect other = rect(log, "UI sample: window 'UI sample' at (");
    const unsigned char* dimmed = pixel(other.x + 2, other.y + 2);
    EXPECT_FALSE(near(other.x + 2, other.y + 2, 0x570000)) << "the other window is dimmed over the scene";
    EXPECT_GT(dimmed[0], dimmed[1]) << "and still red";
    EXPECT_TRUE(near(menu.x + 2, menu.y + 2, 0x300000)) << "the menu bar at the bottom right";
}

// An in-world screen as a new user would try it ("sqrun screen" on the
// sample level): the script puts the sample screen on the east wall, walks
// the player up to it with the crosshair on its right button and back past
// its 2 m reach. The log holds the cursor coming onto the screen with the
// button hovered, the cursor's place over the screen, the screenshot and
// the cursor leaving; the picture shows the right button (red) under the
// crosshair and the panel (blue) below it.
TEST_F(VexmoorRun, TheCrosshairPointsAtAnInWorldScreen)
{
    KeepTheLevelsLook();
    WriteText("screen.cfg", "map levels/sample\nsqrun screen\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "screen.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    // Vuriviru 1 is the HUD of play and 2 its crosshair, shown with the
    // player; the screen's is 3.
    ExpectInOrder(log, {"hud: shown 1", "level sample: state full, player 1", "screen: started 3",
                        "EntityVuriviruActiveChanged 3 true", "screen: event mouse_hover_in button_right",
                        "screen: at the screen, cursor 0.700 0.700 1.000",
                        "Screenshot written: ", "EntityVuriviruActiveChanged 3 false",
                        "screen: event mouse_hover_out button_right", "screen: walked back"});
    EXPECT_EQ(log.find("mouse_hover_in button_left"), std::string::npos) << log;
    for (const char* unwanted :
         {"[Vuriviru]", "CEntityVuriviru:", "Error while loading vuriviru", "Problem running squirrel call"})
        EXPECT_EQ(log.find(unwanted), std::string::npos) << unwanted << "\n" << log;

    const std::string path = ScreenshotPath(log);
    ASSERT_FALSE(path.empty()) << log;
    SPicture picture;
    ASSERT_TRUE(picture.Read(path)) << path;
    // The strongest channel of a pixel at a fraction of the picture, y up.
    const auto strongest = [&](float x, float y)
    {
        const unsigned char* p = picture.At(size_t(x * picture.width), size_t((1.0f - y) * picture.height));
        return p[0] > 2 * p[1] && p[0] > 2 * p[2] ? 'r' : p[2] > 2 * p[0] && p[2] > p[1] ? 'b' : '-';
    };
    EXPECT_EQ(strongest(0.5f, 0.5f), 'r') << "the right button under the crosshair";
    EXPECT_EQ(strongest(0.4f, 0.25f), 'b') << "the panel below";
}

// The sample HUD as a new user would see it ("sqrun hud" on the sample level
// with the frame rate shown): the script starts the HUD and its corner
// through CVuriviru and writes "screenshot hud". The picture, read back at
// the places the trees lay out (fractions of the screen, y up): the atlas
// frame in its tile's colour with its child cut at the frame's edge, the
// title's glyphs, the prompt with the button image in its line, the italic
// line slanted (its upper half's ink lies to the right of its lower half's),
// the corner desaturated to grey, and the frame rate in yellow at the top
// right.
TEST_F(VexmoorRun, SampleHudShowsOverTheLitLevel)
{
    KeepTheLevelsLook();
    // Without the level's particles and flares: rain streaks and glows are
    // as white as the HUD's text and would land in its boxes.
    WriteText("hud.cfg", "r_show_fps 1\nr_draw_particles 0\nr_draw_flares 0\nmap levels/sample\nsqrun hud\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "hud.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"level sample: state full, player 1",
                        "CVuriviruManager::Load(): load from disk: ", "\\vuriviru\\sample_hud.aix", "hud: started ",
                        "hud: screenshot asked", "Screenshot written: ", "Render shutdown: "});
    for (const char* unwanted : {"[Vuriviru]", "Vuriviru vertex buffer too small", "Error while loading vuriviru",
                                 "Problem running squirrel call"})
        EXPECT_EQ(log.find(unwanted), std::string::npos) << unwanted << "\n" << log;

    const std::string path = ScreenshotPath(log);
    ASSERT_FALSE(path.empty()) << log;
    SPicture picture;
    ASSERT_TRUE(picture.Read(path)) << path;
    const unsigned width = picture.width, height = picture.height;
    // A pixel at a fraction of the picture, y measured up from the bottom.
    const auto pixel = [&](float x, float y)
    {
        return picture.At(std::min<size_t>(width - 1, size_t(x * width)),
                          std::min<size_t>(height - 1, size_t((1.0f - y) * height)));
    };
    const auto near = [&](float x, float y, unsigned rgb)
    { return NearColour(pixel(x, y), rgb, 3) << " (pixel " << x << ", " << y << ")"; };
    // The pixels of a box (fractions, y up) that pass a test, and the mean
    // x of those in its upper and lower halves.
    struct SInk
    {
        unsigned m_count = 0;
        double m_upperX = 0.0, m_lowerX = 0.0;
        unsigned m_upper = 0, m_lower = 0;
    };
    const auto ink = [&](float x0, float y0, float x1, float y1, auto test)
    {
        SInk result;
        for (float y = y0; y < y1; y += 1.0f / height)
            for (float x = x0; x < x1; x += 1.0f / width)
            {
                const unsigned char* p = pixel(x, y);
                if (!test(p))
                    continue;
                ++result.m_count;
                if (y >= 0.5f * (y0 + y1))
                    result.m_upperX += x, ++result.m_upper;
                else
                    result.m_lowerX += x, ++result.m_lower;
            }
        return result;
    };
    const auto white = [](const unsigned char* p) { return std::min({p[0], p[1], p[2]}) > 200; };

    EXPECT_TRUE(near(0.33f, 0.17f, 0xC03030)) << "the frame's atlas tile";
    EXPECT_TRUE(near(0.13f, 0.245f, 0xF0F0F0)) << "the child inside the frame";
    EXPECT_FALSE(near(0.06f, 0.25f, 0xF0F0F0)) << "the child is cut at the frame's left edge";
    EXPECT_GT(ink(0.35f, 0.88f, 0.65f, 0.96f, white).m_count, 100u) << "the title's glyphs";
    EXPECT_GT(ink(0.4f, 0.77f, 0.6f, 0.83f,
                  [](const unsigned char* p)
                  { return std::abs(p[0] - 0x3A) < 6 && std::abs(p[1] - 0x7D) < 6 && std::abs(p[2] - 0x44) < 6; })
                  .m_count,
              50u)
        << "the button image inside the prompt's line";
    const SInk italic = ink(0.4f, 0.69f, 0.6f, 0.75f, white);
    ASSERT_GT(italic.m_upper, 20u);
    ASSERT_GT(italic.m_lower, 20u);
    EXPECT_GT((italic.m_upperX / italic.m_upper - italic.m_lowerX / italic.m_lower) * width, 0.75) << "slanted";
    const unsigned char* corner = pixel(0.06f, 0.1f);
    EXPECT_LE(std::abs(corner[0] - corner[1]), 3);
    EXPECT_LE(std::abs(corner[1] - corner[2]), 3);
    EXPECT_GT(corner[0], 50) << "grey, not black";
    EXPECT_LT(corner[0], 120) << "the blue corner's luminance";
    EXPECT_GT(ink(0.6f, 0.9f, 1.0f, 1.0f, [](const unsigned char* p) { return p[0] > 180 && p[1] > 180 && p[2] < 100; })
                  .m_count,
              10u)
        << "the frame rate at the top right of " << path;
    EXPECT_GT(std::max({pixel(0.5f, 0.4f)[0], pixel(0.5f, 0.4f)[1], pixel(0.5f, 0.4f)[2]}), 8) << "the lit level";
}

// The same HUD with r_draw_vuriviru 0: it starts, but the picture shows
// neither its frame nor its title over the level.
TEST_F(VexmoorRun, SampleHudIsNotDrawnWithVuriviruDrawingOff)
{
    WriteText("hud.cfg", "r_draw_vuriviru 0\nr_draw_particles 0\nr_draw_flares 0\nmap levels/sample\nsqrun hud\n");
    EXPECT_EQ(Wait(StartGame("run.out", true, "hud.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"hud: started ", "hud: screenshot asked", "Screenshot written: "});
    const std::string path = ScreenshotPath(log);
    ASSERT_FALSE(path.empty()) << log;
    SPicture picture;
    ASSERT_TRUE(picture.Read(path)) << path;
    const auto pixel = [&](float x, float y)
    {
        return picture.At(std::min<size_t>(picture.width - 1, size_t(x * picture.width)),
                          std::min<size_t>(picture.height - 1, size_t((1.0f - y) * picture.height)));
    };
    EXPECT_FALSE(NearColour(pixel(0.33f, 0.17f), 0xC03030, 3)) << "no frame tile";
    EXPECT_FALSE(NearColour(pixel(0.13f, 0.245f), 0xF0F0F0, 3)) << "no child inside it";
    EXPECT_GT(std::max({pixel(0.5f, 0.4f)[0], pixel(0.5f, 0.4f)[1], pixel(0.5f, 0.4f)[2]}), 8) << "the lit level";
}

// The sample window's labels and buttons tried as a new user would, by the
// pointer and the keyboard of the small screen (xdotool), with no title menu:
// Tab walks Ok, Toggle, Close, on to the check box below, and Shift+Tab back,
// while the arrows (the game menus' keys) move nothing (the list of rows and
// the quality chooser stand above the buttons); a click on "Ok" logs one click,
// a press on it released outside none; resting on "Ok" for over a second shows
// the hint box; "Close" removes the second window. Below the buttons a click on
// the check box logs 1 and shows its mark, a drag of the slider's knob logs
// rising values that the percentage follows, "250" typed into the number edit
// becomes 100 on Enter, and "ab", Enter, "cd" in the text area are logged as
// two lines when the focus leaves, the digits and lines seen in the screenshot.
// The screenshot also shows the centred picture, the progress fill over 60 % of
// its bar and the buttons' bevels, light left and top, darker right and bottom.
// Each step is read back from the layout typed after it ("ui_sample layout"
// logs the focusable controls as last drawn).
TEST_F(VexmoorRun, SampleLabelsAndButtonsAnswerClicksTabAndHover)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    // The sample's windows alone: no title menu over them.
    m_switches += " -set:d_disable_main_menu=1";
    WriteText("controls.cfg", "ui_sample\nui_sample layout\n");
    const pid_t game = StartGame("run.out", true, "controls.cfg");
    ASSERT_TRUE(WaitForLog(game, "UI sample: item CUIControlButton 'Close'")) << Log();
    const auto xdo = [](const std::string& args) { return Xdo(args); };
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    // Keys go by the same road as the pointer (XTest to the focused
    // window), so that X keeps their order: a move after a closing key
    // never reaches the console.
    const auto keys = [&](const std::string& names) { Keys(window, names); };
    // Types the layout and answers the log from it on, once this layout is
    // there whole.
    int typed = 1;
    const auto layout = [&]() -> std::string
    {
        const size_t from = Log().size();
        keys("ctrl+grave");
        xdo("type 'ui_sample layout'");
        keys("Return ctrl+grave");
        ++typed;
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (Log().find(LayoutEnd, from) == std::string::npos)
        {
            if (waitpid(game, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > limit)
                return std::string();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Log().substr(from);
    };
    struct SItem
    {
        float x = -1, y = -1, w = -1, h = -1;
        bool focus = false;
    };
    const auto item = [](const std::string& text, const char* caption) -> SItem
    {
        SItem found;
        const std::string start = std::string("UI sample: item CUIControlButton '") + caption + "' at (";
        const size_t at = text.rfind(start);
        if (at == std::string::npos)
            return found;
        std::sscanf(text.c_str() + at + start.size(), "%f, %f) size %f x %f", &found.x, &found.y, &found.w, &found.h);
        found.focus = text.substr(at, text.find('\n', at) - at).find(" focus") != std::string::npos;
        return found;
    };
    const auto focused = [&](const std::string& text) -> std::string
    {
        for (const char* caption : {"Ok", "Toggle", "Close"})
            if (item(text, caption).focus)
                return caption;
        // The list of rows above the buttons, logged by its value.
        const size_t rows = text.rfind("UI sample: item CUIControlListBox '");
        if (rows != std::string::npos &&
            text.substr(rows, text.find('\n', rows) - rows).find(" focus") != std::string::npos)
            return "rows";
        return "none";
    };
    const auto count = [](const std::string& text, const std::string& line)
    {
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };

    // Drawn once: the controls' rectangles are known from here on.
    std::string step = layout();
    const SItem ok = item(step, "Ok"), toggle = item(step, "Toggle"), close = item(step, "Close");
    ASSERT_GT(ok.w, 0.0f) << step;
    EXPECT_EQ(focused(step), "Ok") << step;
    float wx = 0, wy = 0, ww = 0, wh = 0;
    const std::string first = "UI sample: window 'UI sample' at (";
    ASSERT_NE(step.rfind(first), std::string::npos) << step;
    ASSERT_EQ(std::sscanf(step.c_str() + step.rfind(first) + first.size(), "%f, %f) size %f x %f", &wx, &wy, &ww, &wh),
              4);
    const auto at = [](const SItem& i)
    { return std::to_string(int(i.x + i.w / 2)) + " " + std::to_string(int(i.y + i.h / 2)); };

    // The screenshot's pixels, read back.
    SPicture shot;
    const unsigned& width = shot.width;
    const unsigned& height = shot.height;
    const auto near = [&](int x, int y, unsigned rgb, int tolerance = 8)
    {
        return x >= 0 && y >= 0 && x < int(width) && y < int(height) &&
               bool(NearColour(shot.At(size_t(x), size_t(y)), rgb, tolerance));
    };
    const auto screenshotInto = [&](SPicture& picture) -> bool
    {
        const size_t before = Log().size();
        keys("ctrl+grave");
        xdo("type 'screenshot hud'");
        keys("Return ctrl+grave");
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        std::string path;
        while ((path = ScreenshotPath(Log(), before)).empty())
        {
            if (waitpid(game, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return picture.Read(path);
    };
    const auto screenshot = [&] { return screenshotInto(shot); };
    // The hint box by the pointer, drawn with the menu skin's hint style (the
    // sample atlas's ui_hint tiles, 5A3A1A): a run of 60 pixels or more in
    // its colour that were not so before the pointer rested.
    SPicture before;
    const auto hintShown = [&]
    {
        const auto lit = [&](const SPicture& picture, int x, int y)
        { return bool(NearColour(picture.At(size_t(x), size_t(y)), 0x5A3A1A, 24)); };
        if (before.width != width || before.height != height)
            return false;
        for (int y = int(ok.y); y < std::min(int(ok.y) + 200, int(height)); ++y)
        {
            int run = 0;
            for (int x = int(ok.x); x < std::min(int(ok.x) + 400, int(width)); ++x)
                if ((run = lit(shot, x, y) && !lit(before, x, y) ? run + 1 : 0) >= 60)
                    return true;
        }
        return false;
    };

    // Resting on "Ok": the hint box shows at the pointer a second later,
    // before the arrows switch the menus to keyboard navigation (which
    // shows a focused control's hint beside it). The hint counts the
    // engine's time, which is wall time; the layout typed after the move
    // answers once a frame has seen the pointer there, so a second and a
    // half of wall time from that answer has passed for the hint too,
    // whatever the machine's load (the log's stamps are processor time,
    // which runs ahead of the wall while several threads work). The
    // pointer's arrival and the first frames race in X: it comes again, up
    // to three times, until a screenshot shows the box.
    bool hint = false;
    for (int attempt = 0; attempt < 3 && !hint; ++attempt)
    {
        xdo("mousemove " + std::to_string(int(wx + ww + 40)) + " " + std::to_string(int(ok.y)));
        layout();
        ASSERT_TRUE(screenshot()) << Log();
        before = shot;
        xdo("mousemove " + at(ok));
        ASSERT_FALSE(layout().empty()) << Log();
        const auto rested = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < rested + std::chrono::milliseconds(1500) &&
               waitpid(game, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(screenshot()) << Log();
        hint = hintShown();
    }
    EXPECT_TRUE(hint) << "the hint box";

    // No game menu is open: Tab and Shift+Tab walk the focus order (past
    // "Close" the check box below the buttons has it), and the arrows, which
    // are the game menus', leave the focus where it is.
    for (const auto& [key, next] :
         {std::pair{"Tab", "Toggle"}, std::pair{"Tab", "Close"}, std::pair{"Tab", "none"},
          std::pair{"shift+Tab", "Close"}, std::pair{"Right", "Close"}, std::pair{"Left", "Close"},
          std::pair{"Down", "Close"}, std::pair{"shift+Tab", "Toggle"}, std::pair{"shift+Tab", "Ok"}})
    {
        keys(key);
        step = layout();
        EXPECT_EQ(focused(step), next) << key << "\n" << step;
    }

    xdo("mousemove " + at(ok) + " click 1");
    ASSERT_TRUE(WaitForLog(game, "UI sample: clicked 'Ok'")) << Log();
    EXPECT_NE(Log().find("UI sample: value of 'Ok': Ok"), std::string::npos);
    // Pressed on "Ok", released beside the window: no click.
    xdo("mousemove " + at(ok) + " mousedown 1");
    xdo("mousemove " + std::to_string(int(close.x + close.w + 60)) + " " + std::to_string(int(ok.y)) + " mouseup 1");
    layout();
    layout();

    // The list of rows and the quality chooser, as last drawn; a row's pitch
    // is a quarter of the list's height less its two margins of 4.
    const auto control = [](const std::string& text, const std::string& start) -> SItem
    {
        SItem found;
        const size_t at = text.rfind(start);
        const size_t open = at == std::string::npos ? at : text.find("' at (", at);
        if (open == std::string::npos)
            return found;
        std::sscanf(text.c_str() + open + 6, "%f, %f) size %f x %f", &found.x, &found.y, &found.w, &found.h);
        found.focus = text.substr(at, text.find('\n', at) - at).find(" focus") != std::string::npos;
        return found;
    };
    const std::string listLine = "UI sample: item CUIControlListBox '";
    step = layout();
    const SItem rows = control(step, listLine), quality = control(step, "UI sample: item CUIControlComboBox '");
    ASSERT_GT(rows.w, 0.0f) << step;
    ASSERT_GT(quality.w, 0.0f) << step;
    const float pitch = (rows.h - 8) / 4;
    const auto row = [&](const SItem& list, int i)
    { return std::to_string(int(list.x + 30)) + " " + std::to_string(int(list.y + 4 + pitch * i + pitch / 2)); };
    xdo("mousemove " + row(rows, 2) + " click 1");
    ASSERT_TRUE(WaitForLog(game, "UI sample: value of 'rows': Row 3")) << Log();
    xdo("mousemove " + row(rows, 3) + " click 1"); // "Row 4", not choosable
    step = layout();
    EXPECT_TRUE(control(step, listLine).focus) << step;
    EXPECT_EQ(count(Log(), "UI sample: value of 'rows'"), 1u);
    // The thumb's top edge: the first light row of the bar's middle column
    // below the track's top (the bar 16 wide, its gap 4 inside the list's
    // right margin).
    const auto thumbTop = [&](const SPicture& picture)
    {
        const int x = int(rows.x + rows.w - 12);
        for (int y = int(rows.y) + 5; y < int(rows.y + rows.h) - 4; ++y)
            if (NearColour(picture.At(size_t(x), size_t(y)), 0xFFFFFF, 24))
                return y;
        return -1;
    };
    SPicture listBefore, listAfter;
    ASSERT_TRUE(screenshotInto(listBefore)) << Log();
    xdo("mousemove " + row(rows, 1) + " click 5"); // the wheel, downward
    layout();
    ASSERT_TRUE(screenshotInto(listAfter)) << Log();
    EXPECT_GT(thumbTop(listBefore), 0);
    EXPECT_GE(thumbTop(listAfter), thumbTop(listBefore) + 6) << "the thumb lower by two rows of twelve";

    // The quality chooser opens its list below it in a window of its own,
    // on the combo background; "High" closes it and sets the setting.
    const std::string dropDown = "UI sample: window '' at (";
    // What a frame draws shows in a second layout.
    const auto drawn = [&]
    {
        layout();
        return layout();
    };
    const std::string middle =
        std::to_string(int(quality.x + quality.w / 2)) + " " + std::to_string(int(quality.y + quality.h / 2));
    xdo("mousemove " + middle + " click 1");
    step = drawn();
    ASSERT_NE(step.find(dropDown), std::string::npos) << step;
    const SItem list = control(step, dropDown);
    EXPECT_TRUE(list.focus) << step;
    EXPECT_EQ(list.x, quality.x) << step;
    EXPECT_EQ(list.y, quality.y + quality.h + 4) << step;
    EXPECT_GE(list.w, quality.w) << step;
    SPicture open;
    ASSERT_TRUE(screenshotInto(open)) << Log();
    unsigned background = 0;
    for (int y = int(list.y); y < int(list.y + list.h); ++y)
        for (int x = int(list.x); x < int(list.x + list.w); ++x)
            background += NearColour(open.At(size_t(x), size_t(y)), 0x2E5EAA, 8) ? 1 : 0;
    // The focused list covers its own area in the focus colour; the
    // container's spacing around it shows the window's background.
    EXPECT_GT(background, unsigned(2 * (list.w + list.h))) << "the drop-down on the combo background";
    // The drop-down's own list: the one among the drop-down window's items
    // (the windows are listed in no fixed order, each with its items).
    const size_t dropAt = step.find(dropDown);
    const size_t nextWindow = step.find("UI sample: window '", dropAt + 1);
    const SItem choices = control(
        step.substr(dropAt, nextWindow == std::string::npos ? std::string::npos : nextWindow - dropAt), listLine);
    ASSERT_GT(choices.w, 0.0f) << step;
    xdo("mousemove " + row(choices, 2) + " click 1");
    ASSERT_TRUE(WaitForLog(game, "UI sample: value of 'quality': High")) << Log();
    step = layout();
    EXPECT_EQ(step.find(dropDown), std::string::npos) << step;
    EXPECT_TRUE(WaitForLog(game, "UI sample: quality setting 'High'")) << Log();
    // Opened again and closed by Escape: no value.
    xdo("mousemove " + middle + " click 1");
    step = drawn();
    ASSERT_NE(step.find(dropDown), std::string::npos) << step;
    keys("Escape");
    step = drawn();
    EXPECT_EQ(step.find(dropDown), std::string::npos) << step;
    EXPECT_EQ(count(Log(), "UI sample: list of 'quality' closed"), 2u);
    EXPECT_EQ(count(Log(), "UI sample: value of 'quality'"), 1u);

    xdo("mousemove " + at(close) + " click 1");
    ASSERT_TRUE(WaitForLog(game, "UI sample: window 'UI sample 2' destroyed")) << Log();

    // The value controls below the buttons, as a user drives them; the
    // slider, the line edit and the text area by their ids, since the editor
    // controls' window holds those too.
    const auto valueControl = [](const std::string& text, const char* className, const char* id = "") -> SItem
    {
        SItem found;
        const std::string start = std::string("UI sample: item ") + className + " '" + id;
        const size_t at = text.rfind(start);
        const size_t from = at == std::string::npos ? at : text.find("' at (", at);
        if (from != std::string::npos)
            std::sscanf(text.c_str() + from, "' at (%f, %f) size %f x %f", &found.x, &found.y, &found.w, &found.h);
        return found;
    };
    // Their lines follow the button's in each layout: the last of each.
    layout();
    ASSERT_TRUE(WaitForLog(game, "UI sample: item CUIControlTextArea")) << Log();
    step = Log();
    const SItem check = valueControl(step, "CUIControlCheckBox");
    const SItem slider = valueControl(step, "CUIControlSlider", "slider");
    const SItem number = valueControl(step, "CUIControlLineEdit", "number");
    const SItem notes = valueControl(step, "CUIControlTextArea", "text");
    ASSERT_GT(check.w, 0.0f) << step;
    ASSERT_GT(notes.w, 0.0f) << step;
    xdo("mousemove " + at(check) + " click 1");
    ASSERT_TRUE(WaitForLog(game, "UI sample: check value 1")) << Log();
    // The knob at 0.5: a button as high as the control less 6, on a track
    // of the width less the button.
    const float knob = slider.x + (slider.h - 6) / 2 + (slider.w - (slider.h - 6)) * 0.5f;
    const int knobY = int(slider.y + slider.h / 2);
    std::vector<std::pair<int, int>> path;
    for (int dx = 0; dx <= 50; dx += 10)
        path.push_back({int(knob) + dx, knobY});
    Drag(path, [&] { layout(); });
    layout();
    xdo("mousemove " + at(number) + " click 1");
    layout();
    xdo("type 250");
    keys("Return");
    ASSERT_TRUE(WaitForLog(game, "UI sample: number value 100")) << Log();
    xdo("mousemove " + at(notes) + " click 1");
    layout();
    xdo("type ab");
    keys("Return");
    xdo("type cd");
    layout();
    xdo("mousemove " + at(number) + " click 1");
    ASSERT_TRUE(WaitForLog(game, "UI sample: text line 2 'cd'")) << Log();
    ASSERT_TRUE(screenshot()) << Log();
    {
        const std::string log = Log();
        EXPECT_NE(log.find("UI sample: text line 1 'ab'"), std::string::npos);
        // The slider's values rise with the drag; the percentage follows.
        std::vector<float> values;
        const std::string line = "UI sample: slider value ";
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            values.push_back(std::strtof(log.c_str() + at + line.size(), nullptr));
        ASSERT_GE(values.size(), 2u) << log;
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << log;
        EXPECT_GT(values.back(), 0.6f) << "50 pixels of a track under 200";
        const std::string shows =
            "UI sample: percent shows " + std::to_string(int(std::floor(values.back() / 0.01f))) + "%";
        EXPECT_NE(log.find(shows), std::string::npos) << shows << "\n" << log;
        // The check box's filled square: its centre in the primary white.
        EXPECT_TRUE(near(int(check.x + check.w / 2), int(check.y + check.h / 2), 0xFFFFFF, 24)) << "the mark";
        // The typed digits and lines: light glyph pixels inside the boxes.
        const auto lightInside = [&](const SItem& i)
        {
            int lit = 0;
            for (int y = int(i.y) + 3; y < int(i.y + i.h) - 3; ++y)
                for (int x = int(i.x) + 3; x < int(i.x + i.w) - 3; ++x)
                    lit += near(x, y, 0xFFFFFF, 48) ? 1 : 0;
            return lit;
        };
        EXPECT_GE(lightInside(number), 10) << "the number's digits";
        EXPECT_GE(lightInside(notes), 20) << "the text area's lines";
    }
    keys("ctrl+grave");
    xdo("type quit");
    keys("Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    EXPECT_EQ(count(log, "UI sample: clicked 'Ok'"), 1u) << log;
    EXPECT_EQ(count(log, "UI sample: clicked 'Close'"), 1u) << log;
    EXPECT_EQ(count(log, "UI sample: window 'UI sample 2' destroyed"), 1u) << log;
    ExpectInOrder(log, {"UI sample: clicked 'Close'", "UI sample: window 'UI sample 2' destroyed",
                        "UI sample: window 'UI sample' destroyed"});

    // The extent of a colour's pixels between two rows.
    struct SBox
    {
        int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    };
    const auto box = [&](unsigned rgb, int fromY, int toY)
    {
        SBox b;
        for (int y = std::max(fromY, 0); y < std::min(toY, int(height)); ++y)
            for (int x = 0; x < int(width); ++x)
                if (near(x, y, rgb))
                {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    };
    const int windowTop = int(wy), buttonsTop = int(ok.y);
    const SBox picture = box(0xD4A017, windowTop, buttonsTop);
    EXPECT_EQ(picture.right - picture.left + 1, 100) << "the picture, 100 x 50";
    EXPECT_EQ(picture.bottom - picture.top + 1, 50);
    const SBox fill = box(0x2E5EAA, windowTop, buttonsTop);
    ASSERT_GE(fill.right, 0) << "the progress fill";
    // The bar's outline: the white column right of the fill on its row.
    int barRight = fill.right;
    while (barRight < int(width) && !near(barRight, (fill.top + fill.bottom) / 2, 0xFFFFFF, 24))
        ++barRight;
    EXPECT_NEAR(float(fill.right + 1 - fill.left), 0.6f * float(barRight - fill.left), 2.0f) << "60 % of the bar";
    // The bar spans the buttons' column, in whose middle the picture stands.
    EXPECT_NEAR((picture.left + picture.right + 1) / 2.0f, (fill.left + barRight) / 2.0f, 12.0f)
        << "centred in its column";
    const auto colour = [&](int x, int y)
    {
        const unsigned char* p = shot.At(size_t(x), size_t(y));
        char text[16];
        std::snprintf(text, sizeof(text), "%02X%02X%02X", p[0], p[1], p[2]);
        return std::string(text);
    };
    for (const SItem& button : {ok, toggle, close})
    {
        const int y = int(button.y + button.h / 2);
        const int left = int(button.x), right = int(button.x + button.w) - 1;
        // Lines fall on the column (and row) before a drawn edge or on it.
        EXPECT_TRUE(near(left - 1, y, 0xFFFFFF, 24) || near(left, y, 0xFFFFFF, 24))
            << "light left edge at " << left << ": " << colour(left - 1, y) << " " << colour(left, y);
        const int top = int(button.y), x = left + 4;
        EXPECT_TRUE(near(x, top - 1, 0xFFFFFF, 24) || near(x, top, 0xFFFFFF, 24))
            << "light top edge at " << top << ": " << colour(x, top - 1) << " " << colour(x, top);
        EXPECT_TRUE(near(right, y, 0x999999, 24) || near(right + 1, y, 0x999999, 24) ||
                    near(right - 1, y, 0x999999, 24))
            << "darker right edge at " << right;
    }
}

// The third sample window tried as a new user would, by the pointer of the
// small screen (xdotool): the screenshot shows the swatch's red (at
// intensity 2) in its rectangle and the canvas's rectangles in their fill;
// a click on the swatch opens "Pick color" below it, showing the wheel's
// ring (red below its centre, yellow-green to its right) and its square; a
// click on the ring's right side picks hue 0.25, "Cancel" restores red, and
// after a second opening a pick and "Ok" keep the pick, told once more at
// the closing. The tree shows its deepest row with both its ancestors
// opened. Each step is read back from the layout typed after it.
TEST_F(VexmoorRun, SampleSwatchPicksAColourInItsDialogAndTheTreeShowsItsLeaf)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    WriteText("colour.cfg", "ui_sample\nui_sample layout\n");
    const pid_t game = StartGame("run.out", true, "colour.cfg");
    ASSERT_TRUE(WaitForLog(game, "UI sample: item CUIControlColor 'colour'")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    const auto layout = [&] { return Console(game, window, "ui_sample layout", LayoutEnd); };
    const auto click = [&](float x, float y)
    { Xdo("mousemove " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " click 1"); };
    const auto centre = [](const SLoggedRect& r) { return std::make_pair(r.x + r.w / 2, r.y + r.h / 2); };
    const std::string swatchLine = "UI sample: item CUIControlColor 'colour' at (";
    const std::string dialogLine = "UI sample: window 'Pick color' at (";
    const std::string pickerLine = "UI sample: item CUIControlColorCircle '";
    const auto count = [](const std::string& text, const std::string& line)
    {
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };
    // The lines of the dialog's last layout: its window's and its controls'.
    const auto inDialog = [&](const std::string& text)
    {
        const size_t at = text.rfind(dialogLine);
        if (at == std::string::npos)
            return std::string();
        const size_t next = text.find("UI sample: window '", at + 1);
        return text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    };
    // The picker's wheel's rectangle in a layout (its caption is its value).
    const auto picker = [&](const std::string& text)
    {
        const std::string dialog = inDialog(text);
        const size_t at = dialog.find(pickerLine);
        return at == std::string::npos ? SLoggedRect()
                                       : LoggedRect(dialog.substr(at, dialog.find('\n', at) - at), "' at (");
    };

    // Drawn once, then focused by a click on its caption bar.
    layout();
    std::string step = layout();
    const SLoggedRect third = LoggedRect(step, "UI sample: window 'UI sample 3' at (");
    ASSERT_GT(third.w, 0.0f) << step;
    click(third.x + 8, third.y + 8);
    step = layout();
    const SLoggedRect swatch = LoggedRect(step, swatchLine);
    const SLoggedRect canvas = LoggedRect(step, "UI sample: item CUIControlCanvas 'canvas' at (");
    ASSERT_GT(swatch.w, 0.0f) << step;
    ASSERT_GT(canvas.w, 0.0f) << step;
    EXPECT_NE(step.find("UI sample: window 'UI sample 3' at"), std::string::npos);

    SPicture shot;
    const auto near = [&](float x, float y, unsigned rgb, int tolerance = 8)
    {
        return x >= 0 && y >= 0 && x < float(shot.width) && y < float(shot.height) &&
               bool(NearColour(shot.At(size_t(x), size_t(y)), rgb, tolerance));
    };
    ASSERT_TRUE(Screenshot(game, window, shot)) << Log();
    EXPECT_TRUE(near(swatch.x + swatch.w * 0.75f, swatch.y + swatch.h / 2, 0xFF0000)) << "the swatch's red";
    // The first of the canvas's rectangles, 30 x 20 units at (10, 10).
    EXPECT_TRUE(near(canvas.x + 25, canvas.y + 20, 0x20A060)) << "a rectangle's fill";
    EXPECT_TRUE(near(canvas.x + 5, canvas.y + 5, 0x700000, 24) || !near(canvas.x + 5, canvas.y + 5, 0x20A060))
        << "the canvas's background around it";

    // Opened below the swatch; drawn before it is read.
    const auto open = [&]() -> SLoggedRect
    {
        const auto [x, y] = centre(swatch);
        click(x, y);
        // A slow frame (a sanitizer build on a loaded machine) may take the
        // click after a layout or two: the layouts are asked until the
        // dialog is in one.
        std::string opened = layout();
        for (int asked = 0; asked < 20 && LoggedRect(opened, dialogLine).w <= 0.0f; ++asked)
            opened = layout();
        const SLoggedRect dialog = LoggedRect(opened, dialogLine);
        EXPECT_GT(dialog.w, 0.0f) << opened;
        EXPECT_NEAR(dialog.x, swatch.x, 1.0f) << opened;
        EXPECT_GT(dialog.y, swatch.y) << opened;
        return picker(opened);
    };
    const SLoggedRect wheel = open();
    ASSERT_GT(wheel.w, 0.0f) << Log();
    const auto [cx, cy] = centre(wheel);
    const float r = std::min(wheel.w, wheel.h) / 2;
    ASSERT_TRUE(Screenshot(game, window, shot)) << Log();
    const unsigned char* below = shot.At(size_t(cx), size_t(cy + 0.85f * r));
    EXPECT_TRUE(below[0] > 200 && below[1] < 80 && below[2] < 80)
        << "the ring below the centre is red: " << int(below[0]) << " " << int(below[1]) << " " << int(below[2]);
    const unsigned char* right = shot.At(size_t(cx + 0.85f * r), size_t(cy));
    EXPECT_TRUE(right[1] > 200 && right[2] < 80)
        << "yellow-green to its right: " << int(right[0]) << " " << int(right[1]) << " " << int(right[2]);
    const unsigned char* square = shot.At(size_t(cx), size_t(cy));
    EXPECT_TRUE(square[0] > 0x60 && square[1] < 0x30)
        << "the square's red half-way to black at the centre: " << int(square[0]) << " " << int(square[1]);

    // A pick right of the centre is yellow-green, about 0xFF80FF00 (the
    // wheel's radius in whole pixels moves the hue a little).
    const std::string valueLine = "UI sample: value of 'colour': 0x";
    const char* restored = "UI sample: value of 'colour': 0xFFFF0000";
    const size_t beforePick = Log().size();
    click(cx + 0.85f * r, cy);
    ASSERT_TRUE(WaitForLog(game, (valueLine + "FF").c_str())) << Log();
    const std::string pickLog = Log();
    const size_t at = pickLog.find(valueLine, beforePick);
    ASSERT_NE(at, std::string::npos) << pickLog;
    const std::string picked = pickLog.substr(at, valueLine.size() + 8);
    const unsigned pickedColour = unsigned(std::stoul(picked.substr(valueLine.size()), nullptr, 16));
    EXPECT_EQ(pickedColour & 0xFF00FFFFu, 0xFF00FF00u) << picked;
    EXPECT_NEAR(double((pickedColour >> 16) & 0xFFu), 128.0, 8.0) << picked;
    step = layout();
    const SLoggedRect cancel = LoggedRect(inDialog(step), "UI sample: item CUIControlButton 'Cancel' at (");
    ASSERT_GT(cancel.w, 0.0f) << step;
    const auto [cancelX, cancelY] = centre(cancel);
    click(cancelX, cancelY);
    ASSERT_TRUE(WaitForLog(game, restored)) << Log();
    layout();
    EXPECT_EQ(layout().find(dialogLine), std::string::npos) << "closed";

    const SLoggedRect again = open();
    ASSERT_GT(again.w, 0.0f) << Log();
    click(cx + 0.85f * r, cy);
    step = layout();
    const SLoggedRect ok = LoggedRect(inDialog(step), "UI sample: item CUIControlButton 'Ok' at (");
    ASSERT_GT(ok.w, 0.0f) << step;
    EXPECT_GT(ok.y, again.y) << "below the wheel\n" << step;
    const auto [okX, okY] = centre(ok);
    click(okX, okY);
    layout();
    step = layout();
    EXPECT_EQ(step.find(dialogLine), std::string::npos) << step;
    const std::string log = Log();
    EXPECT_EQ(count(log, picked), 3u) << "the first pick, the second and the closing after Ok\n" << log;
    EXPECT_EQ(count(log, restored), 1u) << log;
    ExpectInOrder(log, {picked.c_str(), restored, picked.c_str(), picked.c_str()});

    // The tree's rows, each drawn one below the other.
    float y = -1;
    for (const char* row : {"'  Tree' at (", "'    Branch' at (", "'      Leaf' at ("})
    {
        const SLoggedRect label = LoggedRect(step, std::string("UI sample: item CUIControlLabel ") + row);
        EXPECT_GT(label.y, y) << row << "\n" << step;
        y = label.y;
    }
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
}

// The editor run: the editor controls' and developer tools' windows tried as
// a new user would, by the keyboard and the pointer of the small screen
// (xdotool). The sample question (dialog 4) opens centred with its message
// wrapped within 0.61 of the screen's height above "Yes" and "No"; Escape
// answers 1 and the layout typed next lists no dialog; the one-answer
// question is answered by Enter on its focused button (an arrow first, which
// switches the stacked menus to the keyboard); the container shows
// its label above "Ok" and "Cancel", and a click on "Cancel" answers 1;
// the file dialog takes a typed name, reports it below the data folder,
// records it in the history and, dragged, opens there again. Each step is read back from the log lines it adds, which X delivers in
// order.
TEST_F(VexmoorRun, EditorRunAnswersTheSampleDialogs)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    WriteText("editor.cfg", "ui_sample dialog question 4\nui_sample layout\n");
    const pid_t game = StartGame("run.out", true, "editor.cfg");
    ASSERT_TRUE(WaitForLog(game, "UI sample: dialogs open 1")) << Log();
    const auto xdo = [&](const std::string& args) { return Xdo(args); };
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    const auto keys = [&](const std::string& names)
    {
        xdo("windowfocus --sync " + window);
        xdo("key " + names);
    };
    const auto console = [&](const std::string& line)
    {
        keys("ctrl+grave");
        xdo("type '" + line + "'");
        keys("Return ctrl+grave");
    };
    // Waits for the text in the log from offset from on; the log from there.
    const auto waitFrom = [&](size_t from, const std::string& text) -> std::string
    {
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (Log().find(text, from) == std::string::npos)
        {
            if (waitpid(game, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > limit)
                return std::string();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Log().substr(from);
    };
    // A layout typed once a frame has drawn since the last: its lines.
    const auto drawnLayout = [&]() -> std::string
    {
        size_t from = Log().size();
        console("ui_sample layout");
        waitFrom(from, LayoutEnd);
        from = Log().size();
        console("ui_sample layout");
        return waitFrom(from, LayoutEnd);
    };
    struct SRect
    {
        float x = -1, y = -1, w = -1, h = -1, caption = -1;
    };
    const auto rect = [](const std::string& text, const std::string& start) -> SRect
    {
        SRect r;
        const size_t at = text.rfind(start);
        if (at != std::string::npos)
            std::sscanf(text.c_str() + at + start.size(), "%f, %f) size %f x %f caption %f", &r.x, &r.y, &r.w, &r.h,
                        &r.caption);
        return r;
    };
    SPicture shot;
    const auto screenshot = [&]() -> bool
    {
        const size_t before = Log().size();
        console("screenshot hud");
        const std::string after = waitFrom(before, "Screenshot written: ");
        return !after.empty() && shot.Read(ScreenshotPath(after));
    };
    // Whether a pixel is a glyph's or the border's light grey or white.
    const auto light = [&](int x, int y) { return shot.At(size_t(x), size_t(y))[1] > 128; };

    // The question, drawn: centred in the safe region, its message's glyphs
    // within the window and 0.61 of the screen's height, above the buttons.
    std::string step = drawnLayout();
    const SRect question = rect(step, "UI sample: window 'Sample question' at (");
    const SRect yes = rect(step, "UI sample: item CUIControlButton 'Yes' at (");
    const SRect no = rect(step, "UI sample: item CUIControlButton 'No' at (");
    ASSERT_GT(question.w, 0.0f) << step;
    ASSERT_GE(yes.x, question.x) << step;
    EXPECT_LT(yes.x + yes.w, no.x) << "side by side";
    EXPECT_LE(no.x + no.w, question.x + question.w);
    const std::string log = Log();
    const size_t region = log.rfind("Safe region. x: ");
    ASSERT_NE(region, std::string::npos);
    int sx = 0, sy = 0, sw = 0, sh = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + region, "Safe region. x: %d y: %d w: %d h: %d", &sx, &sy, &sw, &sh), 4);
    EXPECT_NEAR(question.x, sx + 10.0f + (sw - 20.0f - question.w) * 0.5f, 0.5f);
    EXPECT_NEAR(question.y, sy + 10.0f + (sh - 20.0f - question.h) * 0.5f, 0.5f);
    ASSERT_TRUE(screenshot()) << Log();
    int glyphLeft = 1 << 20, glyphRight = -1, glyphRows = 0, outside = 0;
    for (int y = int(question.y + question.caption) + 2; y < int(yes.y) - 2; ++y)
    {
        bool row = false;
        for (int x = 0; x < int(shot.width); ++x)
        {
            if (!light(x, y))
                continue;
            if (x <= int(question.x) + 1 || x >= int(question.x + question.w) - 2)
            {
                outside += x < int(question.x) - 1 || x > int(question.x + question.w) + 1;
                continue; // the border
            }
            row = true;
            glyphLeft = std::min(glyphLeft, x);
            glyphRight = std::max(glyphRight, x);
        }
        glyphRows += row;
    }
    EXPECT_GT(glyphRows, 30) << "several lines of glyphs";
    EXPECT_EQ(outside, 0) << "no glyph beside the window";
    EXPECT_LE(glyphRight - glyphLeft, 0.61f * float(shot.height)) << glyphLeft << " to " << glyphRight;

    // Escape answers the two-button question with its second answer.
    size_t from = Log().size();
    keys("Escape");
    ASSERT_FALSE(waitFrom(from, "UI sample: dialog 4 answer 1").empty()) << Log();
    from = Log().size();
    console("ui_sample layout");
    step = waitFrom(from, "UI sample: dialogs open");
    EXPECT_NE(step.find("UI sample: dialogs open 0"), std::string::npos) << step;
    EXPECT_EQ(step.find("UI sample: window 'Sample question'"), std::string::npos) << step;

    // Enter presses the one-answer question's focused button. With the main
    // menu stacked, the first navigation key only switches the menus to the
    // keyboard: an arrow, which keeps the focus on the lone button.
    console("ui_sample dialog question1");
    from = Log().size();
    keys("Right Return");
    ASSERT_FALSE(waitFrom(from, "UI sample: dialog -1 answer 0").empty()) << Log();

    // The container: its label above the buttons; "Cancel" clicked.
    console("ui_sample dialog container");
    step = drawnLayout();
    const SRect container = rect(step, "UI sample: window 'Sample container' at (");
    const SRect ok = rect(step, "UI sample: item CUIControlButton 'Ok' at (");
    const SRect cancel = rect(step, "UI sample: item CUIControlButton 'Cancel' at (");
    ASSERT_GT(cancel.w, 0.0f) << step;
    ASSERT_GE(ok.x, container.x) << step;
    EXPECT_LT(ok.x + ok.w, cancel.x);
    ASSERT_TRUE(screenshot()) << Log();
    int labelRows = 0;
    for (int y = int(container.y + container.caption) + 2; y < int(ok.y) - 2; ++y)
    {
        bool row = false;
        for (int x = int(container.x) + 2; x < int(container.x + container.w) - 2 && !row; ++x)
            row = light(x, y);
        labelRows += row;
    }
    EXPECT_GT(labelRows, 4) << "the label's glyphs above the buttons";
    from = Log().size();
    xdo("mousemove " + std::to_string(int(cancel.x + cancel.w / 2)) + " " +
        std::to_string(int(cancel.y + cancel.h / 2)) + " click 1");
    ASSERT_FALSE(waitFrom(from, "UI sample: dialog -1 answer 1").empty()) << Log();

    // The file dialog: 400 wide; a name typed into its edit and Ok report
    // the path below the data folder and record it in the history; dragged
    // by its caption, the next dialog opens where this one was left.
    console("ui_sample dialog file 3");
    step = drawnLayout();
    const SRect dialog = rect(step, "UI sample: window 'Choose file' at (");
    const SRect name = rect(step, "UI sample: item CUIControlLineEdit '' at (");
    ASSERT_GT(name.w, 0.0f) << step;
    EXPECT_EQ(dialog.w, 400.0f);
    xdo("mousemove " + std::to_string(int(name.x + 10)) + " " + std::to_string(int(name.y + name.h / 2)) + " click 1");
    xdo("type 'scripts\\init.nut'");
    const int dragX = int(dialog.x + 40), dragY = int(dialog.y + dialog.caption / 2);
    Drag({{dragX, dragY}, {dragX + 30, dragY + 20}, {dragX + 60, dragY + 40}},
         [&]
         {
             const size_t pressed = Log().size();
             console("ui_sample layout");
             waitFrom(pressed, LayoutEnd);
         });
    step = drawnLayout();
    const SRect moved = rect(step, "UI sample: window 'Choose file' at (");
    EXPECT_EQ(moved.x, dialog.x + 60) << step;
    EXPECT_EQ(moved.y, dialog.y + 40) << step;
    const SRect fileOk = rect(step, "UI sample: item CUIControlButton 'Ok' at (");
    ASSERT_GT(fileOk.w, 0.0f) << step;
    from = Log().size();
    xdo("mousemove " + std::to_string(int(fileOk.x + fileOk.w / 2)) + " " +
        std::to_string(int(fileOk.y + fileOk.h / 2)) + " click 1");
    ASSERT_FALSE(waitFrom(from, "UI sample: dialog 3 file 'scripts\\init.nut'").empty()) << Log();
    step = drawnLayout();
    EXPECT_NE(step.find("UI sample: history 'e_material_texture_last' 'scripts\\init.nut"), std::string::npos) << step;
    console("ui_sample dialog file");
    step = drawnLayout();
    const SRect again = rect(step, "UI sample: window 'Choose file' at (");
    EXPECT_EQ(again.x, moved.x) << step;
    EXPECT_EQ(again.y, moved.y) << step;
    const SRect fileCancel = rect(step, "UI sample: item CUIControlButton 'Cancel' at (");
    from = Log().size();
    xdo("mousemove " + std::to_string(int(fileCancel.x + fileCancel.w / 2)) + " " +
        std::to_string(int(fileCancel.y + fileCancel.h / 2)) + " click 1");
    ASSERT_FALSE(waitFrom(from, "UI sample: dialog -1 cancel").empty()) << Log();
    console("quit");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    ExpectInOrder(Log(), {"UI sample: dialog 4 answer 1", "UI sample: dialogs open 0", "UI sample: dialog -1 answer 0",
                          "UI sample: window 'Sample container' at (", "UI sample: dialog -1 answer 1",
                          "UI sample: dialog 3 file 'scripts\\init.nut'", "UI sample: dialog -1 cancel"});
}

// The foliage editor tried as a new user would, by the pointer and the
// keyboard of the small screen (xdotool), over the sample level: opened by
// e_foliage_editor it shows the level's graph with the graph's "spawnGeometry"
// and "seed" in the grid and the sample's tuft element as a block fitted at
// the canvas's centre, which a click selects (the grid shows its 12
// properties, the densities as line edits with sliders, the position and the
// scales as vector controls); "Clone element" adds a second block 15 right
// and down; a click on the clone
// and del ask, Escape keeps both blocks, del again and Enter on the focused
// "Yes" leave one; "Add element" and "Save all" write the level's foliage
// file with two elements, which a second run's editor shows. The blocks are
// counted by the canvas pixels off its background in the screenshots.
TEST_F(VexmoorRun, FoliageEditorEditsAndSavesTheSampleLevelsFoliage)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    WriteText("foliage.cfg", "map levels/sample\ne_foliage_editor\nui_sample layout\n");
    pid_t game = StartGame("run.out", true, "foliage.cfg");
    ASSERT_TRUE(WaitForLog(game, "UI sample: item CUIControlButton 'Compute'")) << Log();
    std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    const std::string done = LayoutEnd;
    // A layout typed once a frame has drawn since the last: its lines.
    const auto layout = [&]
    {
        Console(game, window, "ui_sample layout", done);
        return Console(game, window, "ui_sample layout", done);
    };
    const auto click = [&](float x, float y)
    { Xdo("mousemove " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " click 1"); };
    const auto press = [&](const SLoggedRect& r) { click(r.x + r.w / 2, r.y + r.h / 2); };
    const auto quit = [&]
    {
        Keys(window, "ctrl+grave");
        Xdo("type 'quit'");
        Keys(window, "Return ctrl+grave");
        return Wait(game, "run.out");
    };
    const auto count = [](const std::string& text, const std::string& line)
    {
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };
    SLoggedRect canvas;
    // The canvas pixels away from its background colour (its top-left).
    const auto blockPixels = [&]() -> int
    {
        SPicture shot;
        if (!Screenshot(game, window, shot))
            return -1;
        const unsigned char* background = shot.At(size_t(canvas.x + 2), size_t(canvas.y + 2));
        int n = 0;
        for (int y = int(canvas.y) + 2; y < int(canvas.y + canvas.h) - 2; ++y)
            for (int x = int(canvas.x) + 2; x < int(canvas.x + canvas.w) - 2; ++x)
            {
                const unsigned char* p = shot.At(size_t(x), size_t(y));
                n += std::abs(p[0] - background[0]) + std::abs(p[1] - background[1]) + std::abs(p[2] - background[2]) >
                     60;
            }
        return n;
    };

    std::string step = layout();
    canvas = LoggedRect(step, "UI sample: item CUIControlGraphCanvas '' at (");
    const SLoggedRect add = LoggedRect(step, "UI sample: item CUIControlButton 'Add element' at (");
    const SLoggedRect clone = LoggedRect(step, "UI sample: item CUIControlButton 'Clone element' at (");
    const SLoggedRect save = LoggedRect(step, "UI sample: item CUIControlButton 'Save all' at (");
    ASSERT_GT(canvas.w, 0.0f) << step;
    EXPECT_NE(step.find("UI sample: item CUIControlLabel '  spawnGeometry'"), std::string::npos) << step;
    EXPECT_NE(step.find("UI sample: item CUIControlLabel '  seed'"), std::string::npos) << step;
    const float cx = canvas.x + canvas.w / 2, cy = canvas.y + canvas.h / 2; // the tuft's block, fitted
    click(cx, cy);
    step = layout();
    step = step.substr(step.rfind("UI sample: window 'Foliage Editor'"));
    EXPECT_EQ(count(step, "UI sample: item CUIControlLabel '  "), 12u) << step;
    EXPECT_EQ(count(step, "UI sample: item CUIControlLineEditWithSlider "), 2u) << step;
    EXPECT_EQ(count(step, "UI sample: item CUIControlVector "), 3u) << step;
    const int one = blockPixels();
    EXPECT_GT(one, 1000);

    press(clone);
    layout();
    const int two = blockPixels();
    EXPECT_GT(two, one + 200) << "a second block 15 right and down";
    // Below the first block's bottom edge, inside the clone.
    const auto deleteClone = [&](const std::string& answer)
    {
        click(cx + 15, cy + 28);
        Keys(window, "Delete");
        step = layout();
        EXPECT_NE(step.find("UI sample: dialogs open 1"), std::string::npos) << step;
        // The first navigation key switches the stacked menus to the
        // keyboard; Left keeps the focus on "Yes".
        Keys(window, answer);
        return layout();
    };
    step = deleteClone("Escape");
    EXPECT_NE(step.find("UI sample: dialogs open 0"), std::string::npos) << step;
    EXPECT_NEAR(blockPixels(), two, two / 20) << "Escape keeps both";
    step = deleteClone("Left Return");
    EXPECT_NE(step.find("UI sample: dialogs open 0"), std::string::npos) << step;
    EXPECT_NEAR(blockPixels(), one, one / 20) << "Enter on Yes deletes the clone";

    // A frame between the presses: two clicks within one slow frame would
    // reach the canvas as one.
    press(add);
    layout();
    press(save);
    layout();
    EXPECT_EQ(quit(), 0) << ReadFile(Path("run.out"));
    const std::string saved = ReadFile(Path("data/levels/sample/sample.fol"));
    EXPECT_EQ(saved.substr(0, 4), "CObj");
    EXPECT_EQ(count(saved, "CFoliageElement"), 2u);

    // A second run shows what was saved: both blocks at the default place,
    // one over the other (its labels may not be drawn yet).
    std::filesystem::remove(Path("home/Quillmark/Vexmoor/log.txt"));
    game = StartGame("run.out", true, "foliage.cfg");
    ASSERT_TRUE(WaitForLog(game, "UI sample: item CUIControlButton 'Compute'")) << Log();
    window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    layout();
    const int shown = blockPixels();
    EXPECT_GT(shown, one / 2);
    EXPECT_LT(shown, (one + two) / 2);
    EXPECT_EQ(quit(), 0) << ReadFile(Path("run.out"));
}

// The editor run's choosers tried as a new user would, by the pointer and
// the keyboard of the small screen (xdotool), with the sample's event
// projects loaded (a debug script loads gui and music beside global). The
// sound dialog (dialog 6) opens 300 x 500 with the projects' folders drawn;
// a click on a folder's marker opens it, "gui" then "gui/gui", and a click
// on "console-in" and Ok report its full name. The reverb dialog lists the
// sample preset. In "Editor controls", scrolled to the choosers: the open
// button of the "sample" template logs nothing, that of "nosuch" the error
// line; the sound chooser's browse opens the dialog, whose pick and Ok set
// its value and give the focus back to the window; the directory
// chooser's browse shows the directory dialog, whose Ok with nothing
// selected keeps "scripts\". Each step waits for the log lines it adds.
TEST_F(VexmoorRun, EditorRunChoosesSoundsTemplatesAndADirectory)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    std::filesystem::create_directories(Path("data/scriptsbin/gameplay/debug"));
    WriteDataFile("scriptsbin/gameplay/debug/samplebanks.nut",
                  "::CSoundEngine.LoadSoundBank(\"data/sound/gui.fev\", false);\n"
                  "::CSoundEngine.LoadSoundBank(\"data/sound/music.fev\", false);\n");
    WriteText("choosers.cfg", "sqrun samplebanks\n");
    const pid_t game = StartGame("run.out", true, "choosers.cfg");
    // The start loads gui and music itself: the script's run is the sign
    // that the menus take keys.
    ASSERT_TRUE(WaitForLog(game, "run script gameplay/debug/samplebanks.nut")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    // The tree's folder markers are two glyphs of the skin's font wide.
    const float glyph = MeasureSampleFont([] { return GFontRender.GetFontMaxWidth(String("generic")); });
    ASSERT_GT(glyph, 0.0f);
    const auto click = [&](float x, float y)
    { Xdo("mousemove " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " click 1"); };
    const auto clickCentre = [&](const SLoggedRect& r) { click(r.x + r.w / 2, r.y + r.h / 2); };
    const std::string label = "UI sample: item CUIControlLabel '";
    const auto row = [&](const std::string& text, const std::string& caption)
    { return LoggedRect(text, label + caption + "' at ("); };
    // Layouts until one holds the line (a slow frame may take a click after
    // a layout or two); the last one asked.
    const auto layoutWith = [&](const std::string& line)
    {
        std::string step = DrawnLayout(game, window);
        for (int asked = 0; asked < 20 && step.find(line) == std::string::npos && !step.empty(); ++asked)
            step = DrawnLayout(game, window);
        EXPECT_NE(step.find(line), std::string::npos) << line << "\n" << step;
        return step;
    };
    // A folder row opened by its marker, after the indent of its caption.
    const auto openFolder = [&](const std::string& dialog, const std::string& caption, const std::string& child)
    {
        const SLoggedRect folder = row(WindowLines(DrawnLayout(game, window), dialog), caption);
        ASSERT_GT(folder.w, 0.0f) << caption << "\n" << Log();
        const size_t indent = caption.find_first_not_of(' ') - 2;
        click(folder.x + (float(indent) + 1.0f) * glyph, folder.y + folder.h / 2);
        layoutWith(label + child + "' at (");
    };
    // In the sound dialog: the event found through its folders, then Ok.
    const auto pick = [&](const std::string& caption, const char* reported)
    {
        openFolder("Choose sound", "  gui", "    gui");
        openFolder("Choose sound", "    gui", "      " + caption);
        clickCentre(row(WindowLines(DrawnLayout(game, window), "Choose sound"), "      " + caption));
        const std::string step = WindowLines(layoutWith(label + "      " + caption + "' at ("), "Choose sound");
        const SLoggedRect ok = LoggedRect(step, "UI sample: item CUIControlButton 'Ok' at (");
        ASSERT_GT(ok.w, 0.0f) << step;
        clickCentre(ok);
        ASSERT_TRUE(WaitForLog(game, reported)) << Log();
    };

    // The sound dialog: 300 x 500, the three projects' folders drawn.
    // Opening a dialog logs nothing: the layouts tell when it is up.
    Console(game, window, "ui_sample dialog sound 6", "");
    std::string step = WindowLines(layoutWith("UI sample: window 'Choose sound' at ("), "Choose sound");
    const SLoggedRect dialog = LoggedRect(step, "UI sample: window 'Choose sound' at (");
    EXPECT_EQ(dialog.w, 300.0f) << step;
    EXPECT_EQ(dialog.h, 500.0f) << step;
    SPicture shot;
    ASSERT_TRUE(Screenshot(game, window, shot)) << Log();
    for (const char* project : {"  global", "  gui", "  music"})
    {
        const SLoggedRect folder = row(step, project);
        ASSERT_GT(folder.w, 0.0f) << project << "\n" << step;
        int lit = 0;
        for (int y = int(folder.y); y < int(folder.y + folder.h); ++y)
            for (int x = int(folder.x); x < int(folder.x + folder.w); ++x)
                lit += shot.At(size_t(x), size_t(y))[1] > 128;
        EXPECT_GT(lit, 20) << "the glyphs of " << project;
    }
    pick("console-in", "UI sample: dialog 6 sound 'gui/gui/console-in'");

    // The reverb dialog: the sample preset, chosen.
    Console(game, window, "ui_sample dialog reverb 7", "");
    step = WindowLines(layoutWith("UI sample: window 'Choose reverb' at ("), "Choose reverb");
    const SLoggedRect hall = row(step, "  sample_hall");
    ASSERT_GT(hall.w, 0.0f) << step;
    clickCentre(hall);
    step = WindowLines(layoutWith("UI sample: item CUIControlButton 'Ok' at ("), "Choose reverb");
    clickCentre(LoggedRect(step, "UI sample: item CUIControlButton 'Ok' at ("));
    ASSERT_TRUE(WaitForLog(game, "UI sample: dialog 7 sound 'sample_hall'")) << Log();

    // The editor controls, scrolled by the wheel until the last chooser is
    // drawn inside the window.
    Console(game, window, "ui_sample", "UI sample: window 'Editor controls'");
    step = DrawnLayout(game, window);
    const SLoggedRect editor = LoggedRect(step, "UI sample: window 'Editor controls' at (");
    ASSERT_GT(editor.w, 0.0f) << step;
    const auto inside = [&](const SLoggedRect& r)
    {
        return r.x >= editor.x && r.y >= editor.y + 20.0f && r.x + r.w <= editor.x + editor.w - 16.0f &&
               r.y + r.h <= editor.y + editor.h - 16.0f;
    };
    const auto rowShown = [&](const SLoggedRect& r)
    { return r.w > 0.0f && r.y >= editor.y + 20.0f && r.y + r.h <= editor.y + editor.h - 16.0f; };
    const std::string reverbLine = "UI sample: item CUIControlSoundChooser 'editor reverb' at (";
    click(editor.x + editor.w / 2, editor.y + 8.0f);
    for (int turned = 0; turned < 40 && !rowShown(LoggedRect(step, reverbLine)) && !step.empty(); ++turned)
    {
        Xdo("mousemove " + std::to_string(int(editor.x + editor.w / 2)) + " " +
            std::to_string(int(editor.y + editor.h / 2)) + " click 5");
        step = DrawnLayout(game, window);
    }
    ASSERT_TRUE(rowShown(LoggedRect(step, reverbLine))) << WindowLines(step, "Editor controls");
    // A chooser's button pressed: when it lies beyond the window's right
    // edge, the field is clicked and Tab moves the focus (and the view) to
    // it first.
    const auto press = [&](const std::string& id, size_t index)
    {
        for (int tried = 0; tried < 10; ++tried)
        {
            const std::string text = DrawnLayout(game, window);
            const std::vector<SLoggedRect> buttons = ChooserButtons(text, id);
            ASSERT_GT(buttons.size(), index) << id << "\n" << text;
            if (inside(buttons[index]))
            {
                clickCentre(buttons[index]);
                return;
            }
            const SLoggedRect chooser = LoggedRect(text, "Chooser '" + id + "' at (");
            click(std::max(chooser.x, editor.x) + 8.0f, chooser.y + chooser.h / 2);
            std::string tabs = "Tab";
            for (size_t i = 0; i < index; ++i)
                tabs += " Tab";
            Keys(window, tabs);
        }
        ADD_FAILURE() << "the button of " << id << " stays outside the window\n" << Log();
    };

    press("editor template", 1);
    press("editor missing template", 1);
    ASSERT_TRUE(WaitForLog(game, "Cannot find file for template: nosuch")) << Log();

    press("editor sound", 0);
    layoutWith("UI sample: window 'Choose sound' at (");
    pick("console-out", "UI sample: value of 'editor sound': gui/gui/console-out");
    layoutWith("UI sample: window 'Editor controls' at (");
    EXPECT_NE(WindowLines(DrawnLayout(game, window), "Editor controls").find("inset 6 focus"), std::string::npos)
        << "the focus back in the chooser's window";

    press("editor directory", 0);
    step = WindowLines(layoutWith("UI sample: window 'Choose directory' at ("), "Choose directory");
    const SLoggedRect directory = LoggedRect(step, "UI sample: window 'Choose directory' at (");
    const SLoggedRect directoryOk = LoggedRect(step, "UI sample: item CUIControlButton 'Ok' at (");
    ASSERT_GT(directoryOk.w, 0.0f) << step;
    ASSERT_TRUE(Screenshot(game, window, shot)) << Log();
    int captionGlyphs = 0;
    for (int y = int(directory.y) + 2; y < int(directory.y) + 24; ++y)
        for (int x = int(directory.x) + 4; x < int(directory.x + directory.w / 2); ++x)
            captionGlyphs += shot.At(size_t(x), size_t(y))[1] > 128;
    EXPECT_GT(captionGlyphs, 20) << "the dialog's caption drawn";
    clickCentre(directoryOk);
    ASSERT_TRUE(WaitForLog(game, "UI sample: value of 'editor directory': scripts\\")) << Log();

    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    EXPECT_EQ(log.find("Cannot find file for template: sample"), std::string::npos) << log;
    ExpectInOrder(log,
                  {"UI sample: dialog 6 sound 'gui/gui/console-in'", "UI sample: dialog 7 sound 'sample_hall'",
                   "Cannot find file for template: nosuch", "UI sample: value of 'editor sound': gui/gui/console-out",
                   "UI sample: value of 'editor directory': scripts\\"});
}
