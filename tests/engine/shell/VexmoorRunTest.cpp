// Runs the game executable over the sample data package. With an autoexec file
// that holds "quit": start-up walks its stages, frames run, the autoexec ends
// the run and shutdown closes the log; exit code 0. With broken start-up data
// the game gives up with the reason in its log and a non-zero code; a quit
// request ends it even while a script never returns; a second instance leaves
// the first alone; a display that goes away ends the game and frees its lock.
// The executable and the package are copied next to the autoexec file because
// the file system is rooted in the program's own folder.
// The game needs a display for its window and OpenGL context: the program
// runs under the display wrapper of the OpenGL tests, whose environment every
// game it starts inherits (no desktop bus, the GL driver's leak
// suppressions). Only the screenshot's game draws on the wrapper's display;
// the others, whose pictures no test reads, draw on a small virtual screen of
// the suite's own: software rendering at full screen is most of a run's work.
#include "core/files/FileSystem.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/shell/run/DisplayLoss.h"
#include "engine/shell/run/QuitSignal.h"
#include "engine/visibility/FontRender.h"
#include "tests/engine/world/SampleLevel.h"
#include "tests/engine/shell/SampleLevelScript.h"
#include "tests/core/system/TempFolder.h"
#include "tests/engine/shell/VirtualDisplay.h"
#include "tests/support/SoundMeasures.h"

#include <gtest/gtest.h>
#include <lodepng.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fails the test at the first line missing or found before the one ahead of it.
void ExpectInOrder(const std::string& log, const std::vector<const char*>& lines)
{
    size_t from = 0;
    for (const char* line : lines)
    {
        const size_t at = log.find(line, from);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        from = at;
    }
}

// The path of the first screenshot the log names from offset from on, with
// forward slashes; empty when there is none.
std::string ScreenshotPath(const std::string& log, size_t from = 0)
{
    const std::string written = "Screenshot written: ";
    const size_t at = log.find(written, from);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + written.size();
    std::string path = log.substr(start, log.find('\n', at) - start);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// A PNG file's pixels, 4 bytes (RGBA) a pixel, rows from the top.
struct SPicture
{
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgba;

    bool Read(const std::string& path)
    {
        unsigned char* decoded = nullptr;
        if (lodepng_decode32_file(&decoded, &width, &height, path.c_str()) != 0)
            return false;
        rgba.assign(decoded, decoded + size_t(width) * height * 4);
        free(decoded);
        return true;
    }
    const unsigned char* At(size_t x, size_t y) const { return rgba.data() + (y * width + x) * 4; }
};

// Whether a pixel's red, green and blue are each within tolerance of rgb's.
::testing::AssertionResult NearColour(const unsigned char* p, unsigned rgb, int tolerance)
{
    const int want[3] = {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - want[c]) > tolerance)
            return ::testing::AssertionFailure() << "is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    return ::testing::AssertionSuccess();
}

// The bytes of one entry of a zip archive; false when the archive or the
// entry cannot be read.
bool ReadArchiveEntry(const std::string& archive, const char* name, std::string& bytes)
{
    unzFile zip = unzOpen(archive.c_str());
    if (!zip)
        return false;
    unz_file_info info;
    bool read = unzLocateFile(zip, name, 1) == UNZ_OK &&
                unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
                unzOpenCurrentFile(zip) == UNZ_OK;
    if (read)
    {
        bytes.assign(info.uncompressed_size, '\0');
        read = unzReadCurrentFile(zip, bytes.data(), unsigned(bytes.size())) == int(bytes.size());
        read = unzCloseCurrentFile(zip) == UNZ_OK && read;
    }
    unzClose(zip);
    return read;
}

// The screen of an Xvfb frame-buffer file (XWD, 32 bits per pixel), read
// while the game draws: the pixel's red, green and blue.
struct SScreenCapture
{
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> bgrx; // rows from the top, 4 bytes a pixel

    bool Read(const std::string& path)
    {
        const std::string bytes = ReadFile(path);
        const auto word = [&](size_t index)
        {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * index;
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        };
        if (bytes.size() < 100 || word(11) != 32)
            return false;
        width = word(4);
        height = word(5);
        const size_t start = word(0) + size_t(word(19)) * 12;
        const size_t row = word(12);
        if (row < size_t(width) * 4 || bytes.size() < start + row * height)
            return false;
        bgrx.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
        m_row = row;
        return true;
    }
    const uint8_t* At(unsigned x, unsigned y) const { return bgrx.data() + y * m_row + size_t(x) * 4; }

private:
    size_t m_row = 0;
};

// The small screen: the narrowest the game takes as a full-screen mode (a
// narrower one leaves it drawing at its window size, 1280x720), at 16:9.
constexpr unsigned SmallScreenWidth = 1024;
constexpr unsigned SmallScreenHeight = 576;

// A hang guard, not a measure: a run that outlives it is a fault of its own.
constexpr auto RunLimit = std::chrono::seconds(90);
// A command a timed script event gives reaches the player a frame or two
// later, and a slow frame advances the game by at most 0.0667 s: on a loaded
// machine that many frames of a walk are lost, so walked distances are
// checked down to three such frames less.
constexpr float CommandFramesLost = 3.0f * 0.0667f;

// A measure of the sample font "generic" (the console's and the default
// skin's), read from the font the package holds; 0 when it is missing.
template <class TMeasure>
float MeasureSampleFont(TMeasure measure)
{
    const std::string font = ReadFile(SAMPLE_FONT_PATH);
    if (font.empty())
        return 0.0f;
    GFileSystem.SetVirtualFile(String("data/fonts_unicode/generic.fnt"), font.data(), uint32_t(font.size()));
    const float size = measure();
    GFontRender.UnloadFonts();
    GFontRes.Shutdown();
    GFileSystem.RemoveVirtualFile(String("data/fonts_unicode/generic.fnt"));
    return size;
}

// The exit code of the game, or a failure when it ended by a signal or hung.
int ExitCode(int status, const std::string& output)
{
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << output;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

namespace
{
// Picture helpers defined with the pointer-driven cases below.
template <class FPixel>
std::vector<std::pair<size_t, size_t>> PixelRuns(const SPicture& shot, size_t at, bool vertical, FPixel holds);
bool ButtonFill(const unsigned char* p);
bool SliderBar(const unsigned char* p);
bool CheckBoxFill(const unsigned char* p);
size_t Middle(const std::pair<size_t, size_t>& run);
} // namespace

class VexmoorRun : public CTempFolderTest
{
protected:
    static void SetUpTestSuite()
    {
        s_smallScreenLog =
            (std::filesystem::temp_directory_path() / ("vexmoor-run-xvfb-" + std::to_string(getpid()) + ".out"))
                .string();
        s_smallScreen = new CVirtualDisplay();
        s_smallScreenStarted = s_smallScreen->Start(SmallScreenWidth, SmallScreenHeight, s_smallScreenLog);
    }

    static void TearDownTestSuite()
    {
        delete s_smallScreen;
        s_smallScreen = nullptr;
        std::filesystem::remove(s_smallScreenLog);
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_smallScreenStarted) << "no virtual screen: " << ReadFile(s_smallScreenLog);
        CTempFolderTest::SetUp();
        namespace fs = std::filesystem;
        fs::copy(SHELL_FIXTURE_DIR, m_folder, fs::copy_options::recursive);
        fs::copy_file(VEXMOOR_PATH, Path("vexmoor"));
        fs::create_directories(Path("data/scriptsbin"));
        fs::copy_file(DATA_PACKAGE_PATH, Path("data/data0.bin"));
        fs::create_directories(Path("local/cache"));
        fs::copy_file(SHADER_CACHE_PATH, Path("local/cache/cache.bin"));
        fs::create_directories(Path("home"));
    }

    void TearDown() override
    {
        for (pid_t pid : m_started) // still running: never waited for
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        m_started.clear();
        CTempFolderTest::TearDown();
    }

    // A loose file of the data folder; it overrides the package's.
    void WriteDataFile(const std::string& name, const std::string& text) const { WriteText("data/" + name, text); }

    std::string Log() const { return ReadFile(Path("home/Quillmark/Vexmoor/log.txt")); }

    // The display of the suite's small screen; the empty name stands for the
    // wrapper's display.
    static std::string SmallScreen() { return s_smallScreen->Name(); }
    static constexpr const char* WrapperDisplay = "";

    // The shell command that runs the game on SDL's dummy audio driver, its
    // output into the named file: on the display given, with a runtime folder
    // or without one.
    std::string GameCommand(const std::string& output, bool runtimeFolder, const std::string& autoexec,
                            const std::string& display) const
    {
        // env takes its options (-u) before the assignments.
        return "cd '" + m_folder + "' && exec env " +
               (runtimeFolder ? "XDG_RUNTIME_DIR='" + Path("home") + "'" : "-u XDG_RUNTIME_DIR") +
               (display.empty() ? "" : " DISPLAY=" + display) + " " + m_audio + " USER=" + m_user + " XDG_DATA_HOME='" +
               Path("home") + "' ./vexmoor -autoexec:" + autoexec + " " + m_pacing + " " + m_drawingSwitches + " " +
               m_switches + " > " + output + " 2>&1";
    }

    // The further command-line switches of the games started: the start
    // prompt answers itself.
    std::string m_switches = "-set:d_auto_start_menu=1";

    // A pause of 60 ms before each frame: the menus' and the waits' frames,
    // quicker than the game's step, would only draw the same picture again.
    // Kept apart from m_switches, which some cases clear.
    std::string m_pacing = "-set:d_frame_delay=60";

    // Settings that make the software renderer's frames cheaper without a
    // difference the checks could see: anisotropic filtering samples each
    // texel many times over on the sample level's plain textures. Ambient
    // occlusion is a full-screen pass of every frame, the start's and the
    // menus' too, which only pictures of the lit level show: the cases
    // about the level's look keep it (KeepTheLevelsLook). So do the glow
    // (four blur passes of every frame, the menus' included, where the
    // black scene glows nothing), the screen blur behind the menus over a
    // paused level, the costliest pass of such a frame, the shadow maps
    // (cleared and drawn every frame, the menus' too) and the lens flares.
    std::string m_drawingSwitches = "-set:r_anisotropy=0 -set:r_ssao=0 -set:pp_glow_enable=0 "
                                    "-set:pp_screen_blur_enable=0 -set:r_shadows=0 -set:r_draw_lens_flares=0";
    void KeepTheLevelsLook() { m_drawingSwitches = "-set:r_anisotropy=0"; }

    // SDL's audio driver and its settings for the games started.
    std::string m_audio = "SDL_AUDIODRIVER=dummy";
    // The login name the user service meets at its first start.
    std::string m_user = "player";

    // Starts the game in the background; the process is the game itself.
    pid_t StartGame(const std::string& output, bool runtimeFolder, const std::string& autoexec = "quit.cfg",
                    const std::string& display = SmallScreen())
    {
        const std::string command = GameCommand(output, runtimeFolder, autoexec, display);
        const pid_t pid = fork();
        if (pid == 0)
        {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        m_started.push_back(pid);
        return pid;
    }

    // Waits for the game's end; a game that outlives the guard is killed.
    int Wait(pid_t pid, const std::string& output)
    {
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > limit)
            {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                m_started.erase(std::find(m_started.begin(), m_started.end(), pid));
                ADD_FAILURE() << "the game did not end; log:\n" << Log();
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_started.erase(std::find(m_started.begin(), m_started.end(), pid));
        return ExitCode(status, ReadFile(Path(output)));
    }

    // Waits until the log holds the text at or after from (false when the
    // game ended first).
    bool WaitForLog(pid_t pid, const char* text, size_t from = 0)
    {
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (Log().find(text, from) == std::string::npos)
        {
            if (waitpid(pid, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    int RunGame() { return Wait(StartGame("run.out", true), "run.out"); }

    // xdotool on the small screen; its exit code.
    static int Xdo(const std::string& args)
    {
        return std::system(("DISPLAY=" + SmallScreen() + " xdotool " + args + " > /dev/null 2>&1").c_str());
    }
    // The game's X window, empty when it is not found.
    std::string GameWindow(pid_t game) const
    {
        const std::string file = Path("xdo.out");
        std::system(("DISPLAY=" + SmallScreen() + " xdotool search --sync --pid " + std::to_string(game) + " > " +
                     file + " 2>/dev/null")
                        .c_str());
        const std::string text = ReadFile(file);
        return text.substr(0, text.find('\n'));
    }
    // Keys by XTest to the focused game window, in order with the pointer.
    static void Keys(const std::string& window, const std::string& names)
    {
        Xdo("windowfocus --sync " + window);
        Xdo("key " + names);
    }
    // Types a console line; answers the log from before it once the log
    // holds until after that point (empty when the game ended first).
    std::string Console(pid_t game, const std::string& window, const std::string& line, const std::string& until)
    {
        const size_t from = Log().size();
        Keys(window, "ctrl+grave");
        Xdo("type '" + line + "'");
        Keys(window, "Return ctrl+grave");
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (Log().find(until, from) == std::string::npos)
        {
            if (waitpid(game, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > limit)
                return std::string();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Log().substr(from);
    }
    // A screenshot with the HUD, read back.
    bool Screenshot(pid_t game, const std::string& window, SPicture& shot)
    {
        const size_t from = Log().size();
        return !Console(game, window, "screenshot hud", "Screenshot written: ").empty() &&
               shot.Read(ScreenshotPath(Log(), from));
    }

    // Photographs until the picture passes the test (a window appears once
    // the one before has played its closing); false when the game ended or
    // the guard ran out first. The game's shot draws the frame many times
    // over: it is typed once the screen as the X server holds it passes the
    // test, and the shot itself must pass it too (the screen may show a
    // frame before the state the test waits for, or the console sliding).
    template <class TShows>
    bool PhotographUntil(pid_t game, const std::string& window, SPicture& shot, TShows shows)
    {
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (std::chrono::steady_clock::now() < limit)
        {
            SPicture screen;
            if (!GrabUntil(game, screen, shows) || !Screenshot(game, window, shot))
                return false;
            if (shows(shot))
                return true;
        }
        return false;
    }

    // The red runs (menu rows, greyed ones too, and the caption's bar) down
    // the column at x, or across the row at y: first and last pixel of each.
    static std::vector<std::pair<size_t, size_t>> RedRuns(const SPicture& shot, size_t at, bool down)
    {
        const auto red = [](const unsigned char* p) { return p[0] > 40 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; };
        std::vector<std::pair<size_t, size_t>> found;
        const size_t length = down ? shot.height : shot.width;
        for (size_t i = 0; i < length; ++i)
        {
            if (!red(down ? shot.At(unsigned(at), unsigned(i)) : shot.At(unsigned(i), unsigned(at))))
                continue;
            if (found.empty() || found.back().second + 1 != i)
                found.push_back({i, i});
            else
                found.back().second = i;
        }
        return found;
    }
    // A menu's red runs down the column at 42% of the width.
    static std::vector<std::pair<size_t, size_t>> MenuRows(const SPicture& shot)
    {
        return RedRuns(shot, shot.width * 42 / 100, true);
    }
    // Clicks run row of a menu page once it shows that many red runs.
    bool ClickMenuRow(pid_t game, const std::string& window, size_t count, size_t row)
    {
        SPicture shot;
        if (!PhotographUntil(game, window, shot, [&](const SPicture& p) { return MenuRows(p).size() == count; }))
            return false;
        const std::pair<size_t, size_t> bar = MenuRows(shot)[row];
        Xdo("mousemove " + std::to_string(shot.width * 42 / 100) + " " + std::to_string((bar.first + bar.second) / 2) +
            " click 1 mousemove 0 0");
        return true;
    }
    // From the game's start to its Mods page, through the main menu's Extras
    // (defined with the mods' texts cases); false when a step never came.
    bool ReachModsPage(pid_t game, std::string& window);

    // The small screen as the X server holds it, read back: no console line
    // is typed, so keys sent next reach the menus.
    bool GrabScreen(SPicture& shot) const
    {
        const std::string file = Path("screen.xwd");
        SScreenCapture screen;
        if (std::system(("xwd -root -display " + SmallScreen() + " -out '" + file + "'").c_str()) != 0 ||
            !screen.Read(file))
            return false;
        shot.width = screen.width;
        shot.height = screen.height;
        shot.rgba.resize(size_t(shot.width) * shot.height * 4);
        for (unsigned y = 0; y < shot.height; ++y)
            for (unsigned x = 0; x < shot.width; ++x)
            {
                const uint8_t* from = screen.At(x, y);
                unsigned char* to = shot.rgba.data() + (size_t(y) * shot.width + x) * 4;
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                to[3] = 255;
            }
        return true;
    }
    // A drag by the pointer of the small screen: pressed at the first point,
    // moved through the others and released at the last. The game reads
    // where the pointer is once a frame, not where each event left it: a
    // press and the moves after it taken by one frame would read as a press
    // where the pointer ended. So after the press and each move, seen waits
    // until a frame has taken it (a layout typed after it is logged: X
    // delivers the events in order).
    template <class FSeen>
    static void Drag(const std::vector<std::pair<int, int>>& points, FSeen seen)
    {
        const auto to = [](const std::pair<int, int>& p)
        { return "mousemove " + std::to_string(p.first) + " " + std::to_string(p.second); };
        Xdo(to(points.front()) + " mousedown 1");
        seen();
        for (size_t i = 1; i < points.size(); ++i)
        {
            Xdo(to(points[i]));
            seen();
        }
        Xdo("mouseup 1");
    }

    // What "sqrun held" logged from the offset on: each "held: at x y z time
    // t".
    struct SHeldAt
    {
        float x, y, z, t;
    };
    std::vector<SHeldAt> HeldSamples(size_t from) const
    {
        std::vector<SHeldAt> found;
        const std::string log = Log();
        for (size_t at = log.find("held: at ", from); at != std::string::npos; at = log.find("held: at ", at + 1))
        {
            SHeldAt a{};
            if (std::sscanf(log.c_str() + at, "held: at %f %f %f time %f", &a.x, &a.y, &a.z, &a.t) == 4)
                found.push_back(a);
        }
        return found;
    }
    // Waits until that many samples are logged from the offset on (false
    // when the game ended first).
    bool WaitHeldSamples(pid_t game, size_t from, size_t count) const
    {
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (HeldSamples(from).size() < count)
        {
            if (waitpid(game, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    static bool HeldMoved(const SHeldAt& a, const SHeldAt& b)
    {
        return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) > 0.05f;
    }

    // PhotographUntil by grabbing the screen.
    template <class TShows>
    bool GrabUntil(pid_t game, SPicture& shot, TShows shows)
    {
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (std::chrono::steady_clock::now() < limit)
        {
            if (waitpid(game, nullptr, WNOHANG) != 0 || !GrabScreen(shot))
                return false;
            if (shows(shot))
                return true;
        }
        return false;
    }

    // From the main menu by the pointer: Options, then the hub's row (Game,
    // Video, Audio, Controls, Back), until the page of that id shows.
    void OpenOptionsPage(pid_t game, const std::string& window, size_t row, const std::string& id)
    {
        const auto click = [](size_t x, size_t y)
        { Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"); };
        ASSERT_TRUE(WaitForLog(game, "playthrough: main")) << Log();
        SPicture menu, hub;
        ASSERT_TRUE(PhotographUntil(game, window, menu,
                                    [](const SPicture& shot)
                                    { return PixelRuns(shot, shot.width * 43 / 100, true, ButtonFill).size() == 5; }))
            << Log();
        click(menu.width / 2, Middle(PixelRuns(menu, menu.width * 43 / 100, true, ButtonFill)[2]));
        ASSERT_TRUE(WaitForLog(game, "playthrough: options")) << Log();
        ASSERT_TRUE(PhotographUntil(game, window, hub,
                                    [](const SPicture& shot)
                                    { return PixelRuns(shot, shot.width * 40 / 100, true, ButtonFill).size() == 5; }))
            << Log();
        click(hub.width / 2, Middle(PixelRuns(hub, hub.width * 40 / 100, true, ButtonFill)[row]));
        ASSERT_TRUE(WaitForLog(game, ("playthrough: " + id).c_str())) << Log();
    }

    // The line a layout ("ui_sample layout") ends with, after every
    // window's: the log is read while the game writes it, so a layout is
    // only read whole once this line is there.
    static constexpr const char* LayoutEnd = "UI sample: history '";

    // A layout typed once a frame has drawn since the last: its lines (empty
    // when the game ended first).
    std::string DrawnLayout(pid_t game, const std::string& window)
    {
        Console(game, window, "ui_sample layout", LayoutEnd);
        return Console(game, window, "ui_sample layout", LayoutEnd);
    }

    std::vector<pid_t> m_started;

    static CVirtualDisplay* s_smallScreen;
    static bool s_smallScreenStarted;
    static std::string s_smallScreenLog;
};

CVirtualDisplay* VexmoorRun::s_smallScreen = nullptr;
bool VexmoorRun::s_smallScreenStarted = false;
std::string VexmoorRun::s_smallScreenLog;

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

// The game's own picture, at the wrapper's full screen size: "map
// levels/sample" loads the level through its script, then "screenshot" and
// "quit" in the autoexec write the antialiased PNG before the run ends, and
// its path is logged. Read back, seen from the player's eyes where the level
// places it, it shows the sample level lit through the whole
// post-processing chain: the floor under the first point light brighter
// than the far floor that only the sun reaches, which is lit too but not
// washed out, and the underside of the low ceiling over the player darker
// than that.
namespace
{
// The brightest channel of the picture where the camera sees the point.
unsigned SeenBrightness(const SPicture& picture, const SLevelCamera& view, const Vec3& world)
{
    const unsigned width = picture.width, height = picture.height;
    const SWorldSceneCamera camera = CSampleLevel::MakeCamera(view, static_cast<float>(width) / height);
    const Vec4 clip = (camera.m_view * camera.m_projection).Transform(Vec4(world, 1.0f));
    const unsigned x = std::min(width - 1, unsigned((clip.x / clip.w * 0.5f + 0.5f) * width));
    const unsigned y = std::min(height - 1, unsigned((0.5f - clip.y / clip.w * 0.5f) * height));
    const unsigned char* pixel = picture.At(x, y);
    return std::max({pixel[0], pixel[1], pixel[2]});
}

// The floor under the first point light, and far beyond every local light
// (in the sunlit open north of the player's blocker, clear of the steps,
// the wall and the blocker between it and the player's start).
const Vec3 LitFloor(-3.0f, -2.0f, 0.0f);
const Vec3 SunlitFloor(8.0f, 3.0f, 0.0f);
} // namespace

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

namespace
{
// The position and game time a debug script logged for the stage
// ("<script>: <stage> at x y z time t").
bool LoggedPosition(const std::string& log, const std::string& script, const std::string& stage, float (&position)[4])
{
    const std::string prefix = script + ": " + stage + " at ";
    const size_t at = log.find(prefix);
    return at != std::string::npos && std::sscanf(log.c_str() + at + prefix.size(), "%f %f %f time %f", &position[0],
                                                  &position[1], &position[2], &position[3]) == 4;
}

// The game time logged after the text ("... time t"), or -1.
float LoggedTime(const std::string& log, const std::string& text)
{
    const size_t at = log.find(text);
    float time = -1.0f;
    if (at != std::string::npos)
        std::sscanf(log.c_str() + at + text.size(), " time %f", &time);
    return time;
}
} // namespace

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
             // Zones 1 and 2 are the level's own hazard and exit.
             "zone: made 3", "walk: start at", "walk: standing at", "zone: ENTERED zone 3 agent 1",
             "zone: LEFT zone 3 agent 1", "walk: walked at", "Sound: reverb 'sample_hall' at room 0",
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

namespace
{
// A line of "sqrun view": the feet, the camera and where it looks (read
// back from the camera entity), the player behaviour's own yaw and pitch
// and the game time, degrees and metres.
struct SViewLine
{
    Vec3 feet{0.0f, 0.0f, 0.0f};
    Vec3 camera{0.0f, 0.0f, 0.0f};
    float yaw = 0.0f, pitch = 0.0f, playerYaw = 0.0f, playerPitch = 0.0f, time = 0.0f;
};

bool ReadViewLine(const std::string& log, const std::string& step, size_t from, SViewLine& line)
{
    const std::string marker = "view: " + step + " feet ";
    const size_t at = log.find(marker, from);
    return at != std::string::npos &&
           std::sscanf(log.c_str() + at + marker.size(),
                       "%f %f %f camera %f %f %f yaw %f pitch %f player %f %f time %f", &line.feet.x, &line.feet.y,
                       &line.feet.z, &line.camera.x, &line.camera.y, &line.camera.z, &line.yaw, &line.pitch,
                       &line.playerYaw, &line.playerPitch, &line.time) == 11;
}

// b - a in degrees, within -180..180.
float TurnBetween(float a, float b)
{
    float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
    return d;
}
} // namespace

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

namespace
{
// The frame number of the log line holding text ("[<frame>][..."); -1 without it.
int FrameOf(const std::string& log, const std::string& text)
{
    const size_t at = log.find(text);
    if (at == std::string::npos)
        return -1;
    const size_t line = log.rfind('\n', at);
    return std::atoi(log.c_str() + (line == std::string::npos ? 0 : line + 1) + 1);
}
} // namespace

// A new user's first sound: under SDL's "disk" driver, "sqrun soundtone"
// starts the sample project's looping 3D tone left of the player through
// CSoundEngine.PlayAndForget, stops every sound two seconds later and quits.
// The file holds the tone, louder on the left, and ends in silence; the
// engine ticked on every frame between the start and the quit.
TEST_F(VexmoorRun, APlayAndForgetToneLeftOfThePlayerIsHeardOnTheLeftUntilEverySoundStops)
{
    const std::string output = Path("audio.raw");
    // A millisecond between buffers keeps the driver well ahead of real time
    // (about 4 MB a second) without filling the disk as fast as it can write.
    m_audio = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + output + "' SDL_DISKAUDIODELAY=1";
    WriteText("tone.cfg", "map levels/sample\nsqrun soundtone\n");
    ASSERT_EQ(Wait(StartGame("run.out", true, "tone.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"Sound: loaded data/sound/global.fev", "soundtone: started the tone",
                        "soundtone: stopped every sound", "soundtone: quitting", "Sound: released after"});
    const int started = FrameOf(log, "soundtone: started the tone");
    const int quitting = FrameOf(log, "soundtone: quitting");
    unsigned ticks = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + log.find("Sound: released after") + 21, " %u", &ticks), 1) << log;
    EXPECT_GE(static_cast<int>(ticks), quitting - started) << log;

    // 16-bit stereo frames: the loud ones, their energy per side, and the
    // silence after the last.
    std::ifstream in(output, std::ios::binary);
    ASSERT_TRUE(in) << output;
    constexpr int Loud = 200;
    double left = 0.0;
    double right = 0.0;
    long frames = 0;
    long loud = 0;
    long lastLoud = -1;
    int16_t frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof(frame)))
    {
        if (std::abs(frame[0]) > Loud || std::abs(frame[1]) > Loud)
        {
            left += double(frame[0]) * frame[0];
            right += double(frame[1]) * frame[1];
            ++loud;
            lastLoud = frames;
        }
        ++frames;
    }
    in.close();
    std::filesystem::remove(output);
    ASSERT_GT(loud, 48000 / 10) << "the tone is in the file";
    EXPECT_GT(left, 2.0 * right) << "louder on the left: " << left << " against " << right;
    EXPECT_GT(frames - lastLoud, 48000 / 10) << "silence after the stop";
}

// "sqrun audiosync" lets the sample project's three-second tone drive the
// frame clock and logs, each frame it plays, the game time since the start
// against the tone's position read by its id. Beyond half a second of drift
// the timer runs the game at half or twice the wall clock's pace, so at any
// frame rate the game stays within a second of the sound (that half second,
// and as much again for a sound device that falls behind the wall clock on a
// loaded machine), widened by what a frame can carry past: a game step and a
// position step, each twice, since the stored position is a frame old and the
// script's start may be a frame off the timer's. Once the tone has ended the
// timer leaves audio sync by itself, so stopping it finds nothing to stop,
// and the normal clock caps the game steps again.
TEST_F(VexmoorRun, AToneDrivesTheFrameClockUntilItEndsThenTheNormalClockReturns)
{
    WriteText("audiosync.cfg", "map levels/sample\nsqrun audiosync\n");
    ASSERT_EQ(Wait(StartGame("run.out", true, "audiosync.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"level sample: state full, player 1", "audiosync: following true, tone ", " playing true",
                        "audiosync: game ", "audiosync: tone ended at game ", "audiosync: stop after the end false",
                        "audiosync: normal clock game ", "audiosync: quitting", "LogSystem closed"});
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;

    struct SReading
    {
        float game;
        float position;
    };
    std::vector<SReading> playing;
    std::vector<float> afterwards;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        SReading reading{};
        float game = 0.0f;
        if (const size_t at = line.find("audiosync: game "); at != std::string::npos)
        {
            ASSERT_EQ(
                std::sscanf(line.c_str() + at, "audiosync: game %f position %f", &reading.game, &reading.position), 2)
                << line;
            playing.push_back(reading);
        }
        else if (const size_t after = line.find("audiosync: normal clock game "); after != std::string::npos)
        {
            ASSERT_EQ(std::sscanf(line.c_str() + after, "audiosync: normal clock game %f", &game), 1) << line;
            afterwards.push_back(game);
        }
    }
    ASSERT_FALSE(playing.empty()) << log;
    ASSERT_GE(afterwards.size(), 2u) << log;

    constexpr float ToneLength = 3.0f;
    constexpr float Rounding = 0.0002f; // the log's four decimals, twice
    float gameStep = 0.0f;
    float positionStep = 0.0f;
    SReading previous{}; // the start
    for (size_t i = 0; i < playing.size(); ++i)
    {
        EXPECT_LE(playing[i].position, ToneLength + Rounding);
        EXPECT_GE(playing[i].game, previous.game) << "reading " << i;
        EXPECT_GE(playing[i].position, previous.position) << "reading " << i;
        gameStep = std::max(gameStep, playing[i].game - previous.game);
        positionStep = std::max(positionStep, playing[i].position - previous.position);
        previous = playing[i];
    }
    EXPECT_GT(previous.position, 0.0f) << "heard\n" << log;
    const float bound = 1.0f + 2.0f * (gameStep + positionStep) + Rounding;
    float drift = 0.0f;
    for (const SReading& reading : playing)
        drift = std::max(drift, std::abs(reading.game - reading.position));
    EXPECT_LE(drift, bound) << log;

    // The normal clock caps a frame's game step; audio sync does not.
    for (size_t i = 1; i < afterwards.size(); ++i)
    {
        EXPECT_GT(afterwards[i], afterwards[i - 1]);
        EXPECT_LE(afterwards[i] - afterwards[i - 1], 0.0667f + Rounding) << "step " << i;
    }
}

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
    // Vuriviru 1 is the HUD of play, shown with the player; the screen's is 2.
    ExpectInOrder(log, {"hud: shown 1", "level sample: state full, player 1", "screen: started 2",
                        "EntityVuriviruActiveChanged 2 true", "screen: event mouse_hover_in button_right",
                        "screen: at the screen, cursor 0.700 0.700 1.000",
                        "Screenshot written: ", "EntityVuriviruActiveChanged 2 false",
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

namespace
{
// A rectangle "at (x, y) size w x h" logged last after start; w is -1 when
// none is.
struct SLoggedRect
{
    float x = -1, y = -1, w = -1, h = -1;
};
SLoggedRect LoggedRect(const std::string& text, const std::string& start)
{
    SLoggedRect r;
    const size_t at = text.rfind(start);
    if (at != std::string::npos)
        std::sscanf(text.c_str() + at + start.size(), "%f, %f) size %f x %f", &r.x, &r.y, &r.w, &r.h);
    return r;
}
} // namespace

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

namespace
{
// The lines of one window's part of a layout, from its window line to the
// next window's; empty when the window is not in it.
std::string WindowLines(const std::string& layout, const std::string& caption)
{
    const size_t at = layout.rfind("UI sample: window '" + caption + "' at (");
    if (at == std::string::npos)
        return std::string();
    const size_t next = layout.find("UI sample: window '", at + 1);
    return layout.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

// The focusable buttons of a chooser in a layout, in the row's order: the
// lines after the chooser's own up to the next control that is no part of it.
std::vector<SLoggedRect> ChooserButtons(const std::string& layout, const std::string& id)
{
    std::vector<SLoggedRect> buttons;
    const size_t at = layout.rfind("Chooser '" + id + "' at (");
    if (at == std::string::npos)
        return buttons;
    std::istringstream lines(layout.substr(layout.find('\n', at) + 1));
    const std::string button = "UI sample: item CUIControlButton '' at (";
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find(button) != std::string::npos)
            buttons.push_back(LoggedRect(line, button));
        else if (line.find("UI sample: item CUIControlLineEdit '") == std::string::npos)
            break;
    }
    // The layout lists a row's controls in no particular order: the row's
    // own is left to right (browse first, then the button at the row's end).
    std::sort(buttons.begin(), buttons.end(), [](const SLoggedRect& a, const SLoggedRect& b) { return a.x < b.x; });
    return buttons;
}
} // namespace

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

namespace
{
// The runs of pixels along a line of the picture (a column at x when
// vertical, else a row at y) that the predicate holds for: (first, last).
template <class FPixel>
std::vector<std::pair<size_t, size_t>> PixelRuns(const SPicture& shot, size_t at, bool vertical, FPixel holds)
{
    std::vector<std::pair<size_t, size_t>> runs;
    const size_t length = vertical ? shot.height : shot.width;
    bool inside = false;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char* p = vertical ? shot.At(at, i) : shot.At(i, at);
        const bool lit = holds(p);
        if (lit && !inside)
            runs.push_back({i, i});
        else if (lit)
            runs.back().second = i;
        inside = lit;
    }
    return runs;
}

// The menu skin's fills: an enabled button (greyed ones are darker), a
// slider's bar and an empty check box.
bool ButtonFill(const unsigned char* p) { return p[0] >= 110 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; }
// A slider's track or its amber thumb.
bool SliderBar(const unsigned char* p)
{
    return (p[0] >= 110 && p[0] < 150 && p[1] >= 80 && p[1] < 110) ||
           (p[0] >= 190 && p[1] >= 120 && p[1] < 190 && p[2] < 90);
}
bool CheckBoxFill(const unsigned char* p) { return p[0] >= 25 && p[0] < 60 && p[1] < 30 && p[0] > 2 * p[1]; }
size_t Middle(const std::pair<size_t, size_t>& run) { return (run.first + run.second) / 2; }

// The bands of white text in a box of the picture (fractions of its width
// and height), top to bottom; the red bars and the coloured icons stay
// below the threshold.
std::vector<std::pair<size_t, size_t>> TextBands(const SPicture& shot, double left, double right, double top,
                                                 double bottom)
{
    std::vector<std::pair<size_t, size_t>> bands;
    bool inBand = false;
    for (size_t y = size_t(top * shot.height); y < size_t(bottom * shot.height); ++y)
    {
        bool lit = false;
        for (size_t x = size_t(left * shot.width); x < size_t(right * shot.width) && !lit; ++x)
        {
            const unsigned char* p = shot.At(x, y);
            lit = std::min({p[0], p[1], p[2]}) > 150;
        }
        if (lit && !inBand)
            bands.emplace_back(y, y);
        else if (lit)
            bands.back().second = y;
        inBand = lit;
    }
    return bands;
}
} // namespace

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

namespace
{
// The archive rewritten with the text from replaced by to in its entry
// name (every other entry as it was); false when it cannot be.
bool ReplaceInArchiveEntry(const std::string& archive, const char* name, const std::string& from, const std::string& to)
{
    std::vector<std::pair<std::string, std::string>> entries;
    unzFile in = unzOpen(archive.c_str());
    if (!in)
        return false;
    bool read = unzGoToFirstFile(in) == UNZ_OK;
    while (read)
    {
        char entry[256] = {};
        unz_file_info info;
        read = unzGetCurrentFileInfo(in, &info, entry, sizeof(entry) - 1, nullptr, 0, nullptr, 0) == UNZ_OK &&
               unzOpenCurrentFile(in) == UNZ_OK;
        if (!read)
            break;
        std::string bytes(info.uncompressed_size, '\0');
        read = unzReadCurrentFile(in, bytes.data(), unsigned(bytes.size())) == int(bytes.size());
        read = unzCloseCurrentFile(in) == UNZ_OK && read;
        entries.emplace_back(entry, bytes);
        const int next = unzGoToNextFile(in);
        if (next == UNZ_END_OF_LIST_OF_FILE)
            break;
        read = read && next == UNZ_OK;
    }
    unzClose(in);
    bool replaced = false;
    for (auto& [entry, bytes] : entries)
    {
        const size_t at = bytes.find(from);
        if (entry == name && at != std::string::npos)
        {
            bytes.replace(at, from.size(), to);
            replaced = true;
        }
    }
    if (!read || !replaced)
        return false;
    zipFile out = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
    bool written = out != nullptr;
    for (const auto& [entry, bytes] : entries)
        written = written &&
                  zipOpenNewFileInZip(out, entry.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION) == ZIP_OK &&
                  zipWriteInFileInZip(out, bytes.data(), unsigned(bytes.size())) == ZIP_OK &&
                  zipCloseFileInZip(out) == ZIP_OK;
    return out && zipClose(out, nullptr) == ZIP_OK && written;
}
} // namespace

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
        ASSERT_TRUE(scrolled.Read(shotAfter(game, "credits: scrolled"))) << Log();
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

namespace
{
// A zip archive of one entry; false when it cannot be written.
bool WriteOneEntryArchive(const std::string& archive, const char* name, const std::string& bytes)
{
    zipFile out = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
    if (!out)
        return false;
    const bool written = zipOpenNewFileInZip(out, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                             Z_DEFAULT_COMPRESSION) == ZIP_OK &&
                         zipWriteInFileInZip(out, bytes.data(), unsigned(bytes.size())) == ZIP_OK &&
                         zipCloseFileInZip(out) == ZIP_OK;
    return zipClose(out, nullptr) == ZIP_OK && written;
}

// The leaderboard rows' backgrounds from the menu skin's read-only colour:
// an even row's (alpha 0x30) and the player's own (alpha 0x95, orange).
bool EvenRowFill(const unsigned char* p)
{
    return p[0] >= 15 && p[0] <= 35 && p[1] >= 5 && p[1] <= 15 && p[2] <= 15 && p[0] > p[1];
}
bool OwnRowFill(const unsigned char* p) { return p[0] >= 55 && p[0] <= 100 && p[1] >= 15 && p[1] <= 45 && p[2] <= 12; }
bool ComboFill(const unsigned char* p) { return p[0] >= 30 && p[0] <= 100 && p[1] < 5 && p[2] < 5; }
bool TextPixel(const unsigned char* p) { return std::min({p[0], p[1], p[2]}) > 150; }
} // namespace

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

namespace
{
// The game page's pixels on the small screen: the crosshair preview's frame
// and the combo boxes' fill (a dropped-down list's rows, the highlighted one
// lighter), the colour swatches white and red.
bool PreviewFrame(const unsigned char* p)
{
    return std::abs(p[0] - 138) < 14 && std::abs(p[1] - 112) < 14 && std::abs(p[2] - 96) < 14;
}
bool GamePageComboFill(const unsigned char* p) { return p[0] >= 65 && p[0] < 95 && p[1] < 12 && p[2] < 12; }
bool ListRow(const unsigned char* p)
{
    return GamePageComboFill(p) || (std::abs(p[0] - 126) < 14 && std::abs(p[1] - 68) < 14 && std::abs(p[2] - 69) < 14);
}
bool WhitePixel(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool RedPixel(const unsigned char* p) { return p[0] > 150 && p[1] < 80 && p[2] < 80; }
bool PureRed(const unsigned char* p) { return p[0] > 230 && p[1] < 30 && p[2] < 30; }
} // namespace

// The game page as a new player meets it, by the pointer of the small
// screen (X's own captures while a list is open: a console line would close
// it): main menu, Options, Game ("playthrough: options/game"); the rows
// scrolled down to the crosshair, its shape slider set to the last shape and
// the red swatch chosen: the preview shows a red shape other than the white
// cross it opened with. The language switched to Deutsch and OK: the page
// closes, the language loads, and the rebuilt hub and the main menu read
// otherwise; config.cfg holds the changes. A second start keeps them (the
// German configuration runs at start), and a new campaign's level at
// difficulty 1: Escape, Options, Game, the difficulty row (first) set to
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
    const std::string config = ReadFile(Path("Vexmoor DX11/profiles/player/config.cfg"));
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

namespace
{
// The mods page's pieces as the menu skin draws them: a caption or
// description in the read-only colour, and the white of an arrow or of an
// enabled mod's texts.
bool ReadOnlyText(const unsigned char* p) { return p[0] >= 100 && p[0] <= 150 && p[1] >= 35 && p[1] <= 65; }
bool White(const unsigned char* p) { return std::min({p[0], p[1], p[2]}) > 200; }

// The places on the mods page found in a picture: the check boxes' column
// and their rows (centre lines), and where the texts begin.
struct SModsLayout
{
    size_t boxLeft = 0;
    size_t boxRight = 0;
    std::vector<size_t> rows;
    size_t textLeft = 0;

    // From a picture of the page with no mod enabled; false when it shows
    // no box or no text.
    bool Find(const SPicture& shot)
    {
        boxLeft = shot.width;
        boxRight = 0;
        textLeft = shot.width;
        // The texts' edges fade through the boxes' colour: boxes are looked
        // for left of the texts only.
        for (size_t y = shot.height * 3 / 10; y < shot.height * 7 / 10; ++y)
            for (size_t x = 0; x < shot.width * 3 / 4; ++x)
                if (ReadOnlyText(shot.At(x, y)))
                    textLeft = std::min(textLeft, x);
        for (size_t y = shot.height * 3 / 10; y < shot.height * 7 / 10; ++y)
            for (size_t x = 0; x + 2 < textLeft; ++x)
                if (CheckBoxFill(shot.At(x, y)))
                {
                    boxLeft = std::min(boxLeft, x);
                    boxRight = std::max(boxRight, x);
                }
        if (boxRight < boxLeft || textLeft <= boxRight)
            return false;
        rows.clear();
        for (const auto& run : PixelRuns(shot, (boxLeft + boxRight) / 2, true, CheckBoxFill))
            if (run.second - run.first > 4)
                rows.push_back(Middle(run));
        return true;
    }
    // The white pixels between the boxes and the texts, around a row: its
    // arrows.
    std::vector<std::pair<size_t, size_t>> Arrow(const SPicture& shot, size_t row) const
    {
        const size_t reach = shot.height / 25;
        size_t left = shot.width, right = 0, top = shot.height, bottom = 0;
        for (size_t y = rows[row] - reach; y <= rows[row] + reach; ++y)
            for (size_t x = boxRight + 1; x < textLeft; ++x)
                if (White(shot.At(x, y)))
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < left)
            return {};
        return {{left, right}, {top, bottom}};
    }
    // The white pixels of a row's texts (an enabled mod's).
    size_t WhiteText(const SPicture& shot, size_t row) const
    {
        const size_t reach = shot.height / 20;
        size_t white = 0;
        for (size_t y = rows[row] - reach; y <= rows[row] + reach; ++y)
            for (size_t x = textLeft; x < shot.width * 3 / 4; ++x)
                white += White(shot.At(x, y)) ? 1 : 0;
        return white;
    }
};
} // namespace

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
    // the buttons a few pixels apart); a click in the middle of the one of
    // that index.
    const auto clickButton = [&](const std::string& window, const SPicture& shot, size_t index)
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
        Xdo("windowfocus --sync " + window);
        Xdo("mousemove " + std::to_string((runs[index].first + runs[index].second) / 2) + " " +
            std::to_string(row - 4) + " click 1");
        Xdo("mousemove 0 0");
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
    clickButton(window, benchmark, 2);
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

namespace
{
// What the game mixed as SDL's disk driver wrote it (16-bit stereo at
// 48 kHz), read back as floats between two sizes of the file: the sizes a
// case read at signs in the log, so that a stretch of the file is what was
// heard between them. The driver is paced near real time
// (SDL_DISKAUDIODELAY about one buffer's length), so that the file keeps up
// with the game without racing ahead of it.
const std::string PacedDiskAudio = "SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=20 SDL_DISKAUDIOFILE=";

uintmax_t RecordedBytes(const std::string& file)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size - size % 4;
}

std::vector<float> RecordedBetween(const std::string& file, uintmax_t from, uintmax_t to)
{
    std::vector<float> mix;
    std::ifstream in(file, std::ios::binary);
    if (!in || to <= from)
        return mix;
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<int16_t> samples((to - from) / 2);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    samples.resize(static_cast<size_t>(in.gcount()) / 2);
    mix.reserve(samples.size());
    for (int16_t sample : samples)
        mix.push_back(sample / 32768.0f);
    return mix;
}

// The recorded sizes of the file as each phase's line appeared in the log
// in turn (waitFor waits for one); short of the phases when a wait failed.
std::vector<uintmax_t> RecordedAtPhases(const std::string& file, const std::vector<const char*>& phases,
                                        const std::function<bool(const char*)>& waitFor)
{
    std::vector<uintmax_t> marks;
    for (const char* phase : phases)
    {
        if (!waitFor(phase))
            break;
        marks.push_back(RecordedBytes(file));
    }
    return marks;
}

// The share of a frequency in the energy of frames of a stereo mix from
// frame at on (Goertzel's), 1 for the tone alone; 0 for silence.
double ToneShare(const std::vector<float>& mix, size_t at, size_t frames, double hertz)
{
    const double coefficient = 2.0 * std::cos(6.283185307179586 * hertz / SoundMeasures::Rate);
    double s1 = 0.0, s2 = 0.0, energy = 0.0;
    for (size_t f = at; f < at + frames && f * 2 + 1 < mix.size(); ++f)
    {
        const double x = 0.5 * (mix[f * 2] + mix[f * 2 + 1]);
        energy += x * x;
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double tone = 2.0 * (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / double(frames);
    return energy > 1e-9 ? tone / energy : 0.0;
}

// The longest run of tenths of a second in which the tone carries more
// than share of a heard mix.
int LongestTone(const std::vector<float>& mix, double hertz, double share)
{
    constexpr size_t Window = SoundMeasures::Rate / 10;
    int run = 0;
    int longest = 0;
    for (size_t at = 0; (at + Window) * 2 <= mix.size(); at += Window)
    {
        const bool heard = SoundMeasures::PeakBetween(mix, float(at) / SoundMeasures::Rate,
                                                      float(at + Window) / SoundMeasures::Rate) > 0.003f;
        run = heard && ToneShare(mix, at, Window, hertz) > share ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The loudness of a mix in 10 ms windows: the root mean square of both
// channels in each. A footstep's thump fills its windows, where the level's
// crackles and rumbles peak as high in single samples but carry far less.
constexpr size_t LoudnessWindow = SoundMeasures::Rate / 100;
std::vector<float> WindowLoudness(const std::vector<float>& mix)
{
    std::vector<float> loudness;
    for (size_t at = 0; (at + LoudnessWindow) * 2 <= mix.size(); at += LoudnessWindow)
    {
        double sum = 0.0;
        for (size_t i = at * 2; i < (at + LoudnessWindow) * 2; ++i)
            sum += double(mix[i]) * mix[i];
        loudness.push_back(static_cast<float>(std::sqrt(sum / double(LoudnessWindow * 2))));
    }
    return loudness;
}

// The seconds into a mix at which its bursts begin: windows whose loudness
// reaches level, each burst counted once until the mix has stayed below it
// for 150 ms.
std::vector<float> BurstStarts(const std::vector<float>& mix, float level)
{
    std::vector<float> starts;
    int quiet = 15;
    const std::vector<float> windows = WindowLoudness(mix);
    for (size_t at = 0; at < windows.size(); ++at)
    {
        const bool loud = windows[at] >= level;
        if (loud && quiet >= 15)
            starts.push_back(static_cast<float>(at) / 100.0f);
        quiet = loud ? 0 : quiet + 1;
    }
    return starts;
}

int Bursts(const std::vector<float>& mix, float level) { return static_cast<int>(BurstStarts(mix, level).size()); }

// The root mean square of one channel of a mix (0 left, 1 right).
float ChannelRms(const std::vector<float>& mix, int channel)
{
    double sum = 0.0;
    for (size_t i = static_cast<size_t>(channel); i < mix.size(); i += 2)
        sum += double(mix[i]) * mix[i];
    return mix.size() < 2 ? 0.0f : static_cast<float>(std::sqrt(sum / double(mix.size() / 2)));
}
} // namespace

// A new player's start, heard: the intro video's tone comes first; the
// start prompt and the main menu carry the menus' music, above -30 dBFS in
// every half second; Down and Return on the main menu's first button open
// the new game menu with the button's chime (its upper tone, which the
// music never plays) at the moment of the press, not before.
TEST_F(VexmoorRun, TheIntroTheMenusMusicAndAMenuPressAreHeard)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    const std::string heard = Path("heard.raw");
    m_audio = PacedDiskAudio + "'" + heard + "'";
    m_switches = "-set:d_screenshot_start_prompt=1";
    // Until the file has grown to bytes (false when it stops short).
    const auto recordedUpTo = [&heard](uintmax_t bytes)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (RecordedBytes(heard) < bytes && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return RecordedBytes(heard) >= bytes;
    };
    // Nothing to run after the start: the keys lead.
    WriteText("keys.cfg", "\n");
    const pid_t game = StartGame("run.out", true, "keys.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem: start prompt photographed")) << Log();
    const uintmax_t prompt = RecordedBytes(heard);
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Xdo("mousemove 0 0");
    Keys(window, "x");
    ASSERT_TRUE(WaitForLog(game, "menu push main 0")) << Log();
    // The main menu as built; then its first button pressed.
    ASSERT_TRUE(recordedUpTo(RecordedBytes(heard) + 4 * SoundMeasures::Rate)) << Log();
    // The first arrow key takes the menus to the keyboard, on New game.
    const uintmax_t press = RecordedBytes(heard);
    Keys(window, "Down Return");
    ASSERT_TRUE(WaitForLog(game, "menu push new_game 0")) << Log();
    ASSERT_TRUE(recordedUpTo(RecordedBytes(heard) + 4 * SoundMeasures::Rate / 2));
    const uintmax_t after = RecordedBytes(heard);
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));

    const std::vector<float> intro = RecordedBetween(heard, 0, prompt);
    EXPECT_GE(LongestTone(intro, 440.0, 0.8), 5) << "the intro's tone alone for half a second";
    const std::vector<float> menus = RecordedBetween(heard, prompt, press);
    const float seconds = float(menus.size() / 2) / SoundMeasures::Rate;
    ASSERT_GT(seconds, 1.0f);
    for (float at = 0.5f; at + 0.5f <= seconds; at += 0.5f)
        EXPECT_GT(SoundMeasures::Decibels(SoundMeasures::PeakBetween(menus, at, at + 0.5f)), -30.0f) << at;
    // The chime's 990 Hz against the music's last second before the press.
    const std::vector<float> before = RecordedBetween(heard, press - 4 * SoundMeasures::Rate, press);
    const std::vector<float> chime = RecordedBetween(heard, press, after);
    EXPECT_EQ(LongestTone(before, 990.0, 0.1), 0);
    EXPECT_GE(LongestTone(chime, 990.0, 0.1), 1) << "the press's chime";
    std::filesystem::remove(heard);
}

// The sample level as the player hears it ("sqrun soundwalk", the listener
// at the player's eyes): standing still brings no footstep; walking brings
// one each 1.6 m walked, as loud as a step under the listener is; the
// fountain's sparks, the flame jet and the lightning are louder near them
// than far from all of them; inside the level's audio volume its ambience
// is in both channels alike.
TEST_F(VexmoorRun, FootstepsTheLevelsEffectsAndItsAmbienceAreHeardWhereTheyAre)
{
    const std::string heard = Path("heard.raw");
    m_audio = PacedDiskAudio + "'" + heard + "'";
    WriteText("walk.cfg", "map levels/sample\nsqrun soundwalk\n");
    const pid_t game = StartGame("run.out", true, "walk.cfg");
    const char* const phases[] = {"soundwalk: standing",
                                  "soundwalk: walking",
                                  "soundwalk: stopped",
                                  "soundwalk: jumping",
                                  "soundwalk: listening near the sparks",
                                  "soundwalk: listening near the flame jet",
                                  "soundwalk: listening near the lightning",
                                  "soundwalk: listening far from the effects",
                                  "soundwalk: listening inside the audio volume",
                                  "soundwalk: quitting"};
    const std::vector<uintmax_t> marks = RecordedAtPhases(heard, {std::begin(phases), std::end(phases)},
                                                          [&](const char* phase) { return WaitForLog(game, phase); });
    ASSERT_EQ(marks.size(), std::size(phases)) << Log();
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    // A phase's mix, less its first half second (a change is heard a block
    // of the mixer after it is made).
    const auto phase = [&](size_t index)
    {
        const uintmax_t skip = SoundMeasures::Rate * 4 / 2;
        return RecordedBetween(heard, marks[index] + skip, marks[index + 1]);
    };
    float walking[4] = {}, stopped[4] = {};
    ASSERT_TRUE(LoggedPosition(log, "soundwalk", "walking", walking)) << log;
    ASSERT_TRUE(LoggedPosition(log, "soundwalk", "stopped", stopped)) << log;
    const float walked = std::hypot(stopped[0] - walking[0], stopped[1] - walking[1]);
    ASSERT_GT(walked, 3.2f) << log;

    const std::vector<float> walk = RecordedBetween(heard, marks[1], marks[2]);
    EXPECT_GT(SoundMeasures::Decibels(SoundMeasures::PeakBetween(walk, 0.0f, 1e6f)), -24.0f)
        << "a step under the listener";
    // Half a step's loudness: the level's own sounds where the player
    // stands reach half a step's peak, but not half its loudness.
    const std::vector<float> loudness = WindowLoudness(walk);
    ASSERT_FALSE(loudness.empty());
    const float step = *std::max_element(loudness.begin(), loudness.end());
    const int steps = Bursts(walk, 0.5f * step);
    EXPECT_GE(steps, static_cast<int>(walked / 1.6f) - 1) << walked << " m walked";
    EXPECT_LE(steps, static_cast<int>(walked / 1.6f) + 1) << walked << " m walked";
    EXPECT_EQ(Bursts(phase(0), 0.5f * step), 0) << "standing still";

    const float far = ChannelRms(phase(7), 0) + ChannelRms(phase(7), 1);
    for (size_t near : {4u, 5u, 6u})
    {
        const std::vector<float> mix = phase(near);
        EXPECT_GT(ChannelRms(mix, 0) + ChannelRms(mix, 1), 2.0f * far) << phases[near];
    }
    const std::vector<float> inside = phase(8);
    const float left = ChannelRms(inside, 0);
    const float right = ChannelRms(inside, 1);
    EXPECT_GT(SoundMeasures::Decibels(std::min(left, right)), -45.0f);
    EXPECT_LT(std::fabs(SoundMeasures::Decibels(left) - SoundMeasures::Decibels(right)), 6.0f);
    std::filesystem::remove(heard);
}

// Files that are not what they should be, as a player's folder may hold
// them: a mod's texts that are FIFOs, and a configuration write cut short
// by a kill.

bool VexmoorRun::ReachModsPage(pid_t game, std::string& window)
{
    if (!WaitForLog(game, "CSystem::InitFinalize"))
        return false;
    window = GameWindow(game);
    if (window.empty())
        return false;
    Xdo("mousemove 0 0");
    // The main menu's Extras, then the extras' first row, once the
    // observer's start-up command marks the menu as taking input.
    return WaitForLog(game, "playthrough: main") && WaitForLog(game, "menus: then ") &&
           ClickMenuRow(game, window, 8, 6) && WaitForLog(game, "playthrough: extras") &&
           ClickMenuRow(game, window, 6, 1) && WaitForLog(game, "playthrough: mods");
}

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

// ---- The player's jump, seen and heard ("sqrun jumpsound") ----

namespace
{
// The camera's height and the game time of a "jumpsound: <what> camera z
// time t" line; from the first such line at or after from, whose end is
// written back.
bool ReadJumpLine(const std::string& log, const std::string& what, size_t& from, float& camera, float& time)
{
    const std::string marker = "jumpsound: " + what + " camera ";
    const size_t at = log.find(marker, from);
    if (at == std::string::npos || std::sscanf(log.c_str() + at + marker.size(), "%f time %f", &camera, &time) != 2)
        return false;
    from = at + marker.size();
    return true;
}
} // namespace

// The sample player's jump on the sample level, as the player meets it:
// the view leaves the floor in the frames right after the jump key goes
// down (the camera well above its resting height within a quarter of a
// second of game time), rises the whole height the jump's speed gives
// against the player's gravity (4.5 m/s: 0.52 m) and comes back down to
// where it stood. Under SDL's disk driver the jump adds one sound in the
// flight and the landing a second one, each louder than anything the level
// plays at the player's start, where standing still brings none.
TEST_F(VexmoorRun, AJumpLeavesTheFloorAtOnceAndItsJumpAndLandingAreHeard)
{
    const std::string heard = Path("heard.raw");
    m_audio = PacedDiskAudio + "'" + heard + "'";
    WriteText("jump.cfg", "map levels/sample\nsqrun jumpsound\n");
    const pid_t game = StartGame("run.out", true, "jump.cfg");
    const std::vector<uintmax_t> marks = RecordedAtPhases(
        heard, {"jumpsound: standing", "jumpsound: jumping", "jumpsound: landed", "jumpsound: quitting"},
        [&](const char* phase) { return WaitForLog(game, phase); });
    ASSERT_EQ(marks.size(), 4u) << Log();
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;

    size_t from = 0;
    float start = 0.0f, pressed = 0.0f;
    ASSERT_TRUE(ReadJumpLine(log, "jumping", from, start, pressed)) << log;
    float highest = start, soonest = start, camera = 0.0f, time = 0.0f;
    while (ReadJumpLine(log, "flight", from, camera, time))
    {
        highest = std::max(highest, camera);
        if (time <= pressed + 0.25f)
            soonest = std::max(soonest, camera);
    }
    EXPECT_GT(soonest, start + 0.3f) << "off the floor at once\n" << log;
    EXPECT_GT(highest, start + 0.45f) << "the jump's whole height\n" << log;
    from = 0;
    ASSERT_TRUE(ReadJumpLine(log, "landed", from, camera, time)) << log;
    EXPECT_NEAR(camera, start, 0.05f) << "back down";

    // Standing still, less the level's first half second of sound.
    const std::vector<float> standing = RecordedBetween(heard, marks[0] + SoundMeasures::Rate * 4 / 2, marks[1]);
    // From half a second before the jumping line is noticed (a late notice
    // must not cut off the jump's sound; standing still is silent) to the end.
    const uintmax_t before = SoundMeasures::Rate * 4 / 2;
    const std::vector<float> jump = RecordedBetween(heard, marks[1] > before ? marks[1] - before : 0, marks[3]);
    ASSERT_FALSE(standing.empty());
    const float loudest = SoundMeasures::PeakBetween(jump, 0.0f, 1e6f);
    EXPECT_GT(SoundMeasures::Decibels(loudest), -24.0f);
    EXPECT_GT(loudest, 2.0f * SoundMeasures::PeakBetween(standing, 0.0f, 1e6f)) << "louder than the level";
    // Bursts at half the loudest 10 ms window: the level's crackles peak high
    // in single samples but carry far less.
    const std::vector<float> loudness = WindowLoudness(jump);
    ASSERT_FALSE(loudness.empty());
    const float level = 0.5f * *std::max_element(loudness.begin(), loudness.end());
    EXPECT_EQ(Bursts(standing, level), 0) << "standing still";
    // The jump's sound, then the landing's a flight later: the two are told
    // apart by the time between them, not by the log's marks, which are
    // noticed late under load.
    const std::vector<float> starts = BurstStarts(jump, level);
    ASSERT_EQ(starts.size(), 2u) << "the jump's sound and the landing's";
    EXPECT_GT(starts[1] - starts[0], 0.5f) << "the landing's after the flight";
    std::filesystem::remove(heard);
}

// ---------------------------------------------------------------------------
// The save list's level shots and the third of three saves, as a player
// makes and loads them: three saves in play ("sqrun threesaves", with the
// pause menu's Save call, the player placed and turned anew and
// photographed before each; each save is one of its own), each save's
// level shot compared with the player's view photographed before it; then
// Escape, Load game, the window's three rows, a click on the third row's
// picture and the question's Load, which loads the oldest of the three.
namespace
{
constexpr unsigned LevelShotWidth = 512;
constexpr unsigned LevelShotHeight = 256;

// A save archive's raw level shot (RGBA, rows from the top); false when the
// archive holds none of that size.
bool ReadLevelShot(const std::string& archive, SPicture& shot)
{
    std::string bytes;
    if (!ReadArchiveEntry(archive, "screenshot", bytes) || bytes.size() != size_t(LevelShotWidth) * LevelShotHeight * 4)
        return false;
    shot.width = LevelShotWidth;
    shot.height = LevelShotHeight;
    shot.rgba.assign(bytes.begin(), bytes.end());
    return true;
}

// The mean brightness of a grid of cells laid over a picture's whole height
// and the part of its width between the fractions left and right, row by
// row.
constexpr unsigned ViewColumns = 8;
constexpr unsigned ViewRows = 4;
std::vector<float> ViewCells(const SPicture& picture, float left, float right)
{
    std::vector<float> cells;
    for (unsigned row = 0; row < ViewRows; ++row)
        for (unsigned column = 0; column < ViewColumns; ++column)
        {
            const float span = right - left;
            const auto x0 = size_t(picture.width * (left + span * column / ViewColumns));
            const auto x1 = size_t(picture.width * (left + span * (column + 1) / ViewColumns));
            const size_t y0 = picture.height * row / ViewRows, y1 = picture.height * (row + 1) / ViewRows;
            float sum = 0.0f;
            size_t count = 0;
            for (size_t y = y0; y < y1; ++y)
                for (size_t x = x0; x < x1; ++x, ++count)
                {
                    const unsigned char* p = picture.At(x, y);
                    sum += (p[0] + p[1] + p[2]) / 3.0f;
                }
            cells.push_back(count ? sum / float(count) : 0.0f);
        }
    return cells;
}

// How far apart two grids are in each column of cells.
std::vector<float> ColumnDifferences(const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> columns(ViewColumns, 0.0f);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        columns[i % ViewColumns] += std::fabs(a[i] - b[i]) / ViewRows;
    return columns;
}

// The mean of the column differences but the largest: the level's
// lightning comes and goes between a photograph and the shot after it, and
// may light one column of either.
float TypicalOf(std::vector<float> columns)
{
    std::sort(columns.begin(), columns.end());
    float sum = 0.0f;
    for (size_t i = 0; i + 1 < columns.size(); ++i)
        sum += columns[i];
    return columns.size() > 1 ? sum / float(columns.size() - 1) : 0.0f;
}

// The load window's picture frames (the sample skin's image frame) down
// the column at that fraction of the width: one run for each picture, its
// date's letters bridged.
bool PictureFrame(const unsigned char* p)
{
    return std::abs(int(p[0]) - 138) <= 8 && std::abs(int(p[1]) - 112) <= 8 && std::abs(int(p[2]) - 96) <= 8;
}
std::vector<std::pair<size_t, size_t>> PictureFrames(const SPicture& screen, size_t percent)
{
    std::vector<std::pair<size_t, size_t>> frames;
    for (const auto& run : PixelRuns(screen, screen.width * percent / 100, true, PictureFrame))
    {
        if (!frames.empty() && run.first - frames.back().second < screen.height * 3 / 100)
            frames.back().second = run.second;
        else
            frames.push_back(run);
    }
    return frames;
}

// A question's box and its answer buttons, left to right, on the row
// through the middle of the first red bar inside the box down the column at
// 43% of the width; no buttons while no question shows.
bool QuestionFill(const unsigned char* p) { return p[0] >= 20 && p[0] <= 36 && p[1] <= 18 && p[2] <= 18; }
std::vector<std::pair<size_t, size_t>> QuestionAnswers(const SPicture& screen, size_t& row)
{
    std::vector<std::pair<size_t, size_t>> answers;
    const auto box = PixelRuns(screen, screen.width / 2, true, QuestionFill);
    if (box.empty())
        return answers;
    for (const auto& bar : PixelRuns(screen, screen.width * 43 / 100, true, ButtonFill))
    {
        if (bar.first <= box.front().first || bar.second >= box.back().second)
            continue;
        row = Middle(bar);
        const auto inside = PixelRuns(screen, row, false, QuestionFill);
        if (inside.empty())
            continue;
        for (const auto& button : PixelRuns(screen, row, false, ButtonFill))
            if (button.first > inside.front().first && button.second < inside.back().second)
                answers.push_back(button);
        break;
    }
    return answers;
}
} // namespace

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
    // nearer its own view than the others, taken from elsewhere. The level's
    // lightning comes and goes between a photograph and its shot, so
    // brightness is compared loosely.
    const float screenAspect = float(saves[0].view.width) / float(saves[0].view.height);
    const float margin = std::max(0.0f, (1.0f - screenAspect / 2.0f) / 2.0f);
    for (size_t i = 0; i < saves.size(); ++i)
    {
        SCOPED_TRACE(saves[i].place);
        const std::vector<float> shot = ViewCells(saves[i].shot, margin, 1.0f - margin);
        const std::vector<float> view = ViewCells(saves[i].view, 0.0f, 1.0f);
        const std::vector<float> own = ColumnDifferences(shot, view);
        EXPECT_LT(TypicalOf(own), 20.0f);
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

// The player's view walking: the camera rides the camera agent's eye bone,
// whose "Bob" plays while the player walks. "sqrun bob" watches the eyes'
// height over the feet every frame: a second standing still, where it stays
// at 1.6 m, then two seconds of walking, where it rises and falls about
// 3 cm with each step (two a second).
namespace
{
struct SBobSpan
{
    float low = 0.0f, high = 0.0f;
    int crossings = -1;
};

bool ReadBobSpan(const std::string& log, const char* span, SBobSpan& out)
{
    const std::string key = std::string("bob: ") + span + " eyes ";
    const size_t at = log.find(key);
    return at != std::string::npos &&
           std::sscanf(log.c_str() + at + key.size(), "%f %f crossings %d", &out.low, &out.high, &out.crossings) == 3;
}
} // namespace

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
