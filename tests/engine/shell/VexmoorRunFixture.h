#pragma once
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
//
// The fixture and helpers the game-run cases share; the cases sit in
// VexmoorRun<Topic>Test.cpp by what they play.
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

namespace VexmoorRunSupport
{
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fails the test at the first line missing or found before the one ahead of it.
inline void ExpectInOrder(const std::string& log, const std::vector<const char*>& lines)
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
inline std::string ScreenshotPath(const std::string& log, size_t from = 0)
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
inline ::testing::AssertionResult NearColour(const unsigned char* p, unsigned rgb, int tolerance)
{
    const int want[3] = {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - want[c]) > tolerance)
            return ::testing::AssertionFailure() << "is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    return ::testing::AssertionSuccess();
}

// The bytes of one entry of a zip archive; false when the archive or the
// entry cannot be read.
inline bool ReadArchiveEntry(const std::string& archive, const char* name, std::string& bytes)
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
inline float MeasureSampleFont(TMeasure measure)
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
inline int ExitCode(int status, const std::string& output)
{
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << output;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
// The brightest channel of the picture where the camera sees the point.
inline unsigned SeenBrightness(const SPicture& picture, const SLevelCamera& view, const Vec3& world)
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

// The position and game time a debug script logged for the stage
// ("<script>: <stage> at x y z time t").
inline bool LoggedPosition(const std::string& log, const std::string& script, const std::string& stage,
                           float (&position)[4])
{
    const std::string prefix = script + ": " + stage + " at ";
    const size_t at = log.find(prefix);
    return at != std::string::npos && std::sscanf(log.c_str() + at + prefix.size(), "%f %f %f time %f", &position[0],
                                                  &position[1], &position[2], &position[3]) == 4;
}

// The game time logged after the text ("... time t"), or -1.
inline float LoggedTime(const std::string& log, const std::string& text)
{
    const size_t at = log.find(text);
    float time = -1.0f;
    if (at != std::string::npos)
        std::sscanf(log.c_str() + at + text.size(), " time %f", &time);
    return time;
}

// A line of "sqrun view": the feet, the camera and where it looks (read
// back from the camera entity), the player behaviour's own yaw and pitch
// and the game time, degrees and metres.
struct SViewLine
{
    Vec3 feet{0.0f, 0.0f, 0.0f};
    Vec3 camera{0.0f, 0.0f, 0.0f};
    float yaw = 0.0f, pitch = 0.0f, playerYaw = 0.0f, playerPitch = 0.0f, time = 0.0f;
};

inline bool ReadViewLine(const std::string& log, const std::string& step, size_t from, SViewLine& line)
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
inline float TurnBetween(float a, float b)
{
    float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
    return d;
}

// The frame number of the log line holding text ("[<frame>][..."); -1 without it.
inline int FrameOf(const std::string& log, const std::string& text)
{
    const size_t at = log.find(text);
    if (at == std::string::npos)
        return -1;
    const size_t line = log.rfind('\n', at);
    return std::atoi(log.c_str() + (line == std::string::npos ? 0 : line + 1) + 1);
}

// A rectangle "at (x, y) size w x h" logged last after start; w is -1 when
// none is.
struct SLoggedRect
{
    float x = -1, y = -1, w = -1, h = -1;
};
inline SLoggedRect LoggedRect(const std::string& text, const std::string& start)
{
    SLoggedRect r;
    const size_t at = text.rfind(start);
    if (at != std::string::npos)
        std::sscanf(text.c_str() + at + start.size(), "%f, %f) size %f x %f", &r.x, &r.y, &r.w, &r.h);
    return r;
}

// The lines of one window's part of a layout, from its window line to the
// next window's; empty when the window is not in it.
inline std::string WindowLines(const std::string& layout, const std::string& caption)
{
    const size_t at = layout.rfind("UI sample: window '" + caption + "' at (");
    if (at == std::string::npos)
        return std::string();
    const size_t next = layout.find("UI sample: window '", at + 1);
    return layout.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

// The focusable buttons of a chooser in a layout, in the row's order: the
// lines after the chooser's own up to the next control that is no part of it.
inline std::vector<SLoggedRect> ChooserButtons(const std::string& layout, const std::string& id)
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

// The runs of pixels along a line of the picture (a column at x when
// vertical, else a row at y) that the predicate holds for: (first, last).
template <class FPixel>
inline std::vector<std::pair<size_t, size_t>> PixelRuns(const SPicture& shot, size_t at, bool vertical, FPixel holds)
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
inline bool ButtonFill(const unsigned char* p) { return p[0] >= 110 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; }
// A slider's track or its amber thumb.
inline bool SliderBar(const unsigned char* p)
{
    return (p[0] >= 110 && p[0] < 150 && p[1] >= 80 && p[1] < 110) ||
           (p[0] >= 190 && p[1] >= 120 && p[1] < 190 && p[2] < 90);
}
inline bool CheckBoxFill(const unsigned char* p) { return p[0] >= 25 && p[0] < 60 && p[1] < 30 && p[0] > 2 * p[1]; }
inline size_t Middle(const std::pair<size_t, size_t>& run) { return (run.first + run.second) / 2; }

// The bands of white text in a box of the picture (fractions of its width
// and height), top to bottom; the red bars and the coloured icons stay
// below the threshold.
inline std::vector<std::pair<size_t, size_t>> TextBands(const SPicture& shot, double left, double right, double top,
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

// The archive rewritten with the text from replaced by to in its entry
// name (every other entry as it was); false when it cannot be.
inline bool ReplaceInArchiveEntry(const std::string& archive, const char* name, const std::string& from,
                                  const std::string& to)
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

// A zip archive of one entry; false when it cannot be written.
inline bool WriteOneEntryArchive(const std::string& archive, const char* name, const std::string& bytes)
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
inline bool EvenRowFill(const unsigned char* p)
{
    return p[0] >= 15 && p[0] <= 35 && p[1] >= 5 && p[1] <= 15 && p[2] <= 15 && p[0] > p[1];
}
inline bool OwnRowFill(const unsigned char* p)
{
    return p[0] >= 55 && p[0] <= 100 && p[1] >= 15 && p[1] <= 45 && p[2] <= 12;
}
inline bool ComboFill(const unsigned char* p) { return p[0] >= 30 && p[0] <= 100 && p[1] < 5 && p[2] < 5; }
inline bool TextPixel(const unsigned char* p) { return std::min({p[0], p[1], p[2]}) > 150; }

// The game page's pixels on the small screen: the crosshair preview's frame
// and the combo boxes' fill (a dropped-down list's rows, the highlighted one
// lighter), the colour swatches white and red.
inline bool PreviewFrame(const unsigned char* p)
{
    return std::abs(p[0] - 138) < 14 && std::abs(p[1] - 112) < 14 && std::abs(p[2] - 96) < 14;
}
inline bool GamePageComboFill(const unsigned char* p) { return p[0] >= 65 && p[0] < 95 && p[1] < 12 && p[2] < 12; }
inline bool ListRow(const unsigned char* p)
{
    return GamePageComboFill(p) || (std::abs(p[0] - 126) < 14 && std::abs(p[1] - 68) < 14 && std::abs(p[2] - 69) < 14);
}
inline bool WhitePixel(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
inline bool RedPixel(const unsigned char* p) { return p[0] > 150 && p[1] < 80 && p[2] < 80; }
inline bool PureRed(const unsigned char* p) { return p[0] > 230 && p[1] < 30 && p[2] < 30; }

// The mods page's pieces as the menu skin draws them: a caption or
// description in the read-only colour (an arrow or an enabled mod's texts are
// WhitePixel's white).
inline bool ReadOnlyText(const unsigned char* p) { return p[0] >= 100 && p[0] <= 150 && p[1] >= 35 && p[1] <= 65; }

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
                if (WhitePixel(shot.At(x, y)))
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
                white += WhitePixel(shot.At(x, y)) ? 1 : 0;
        return white;
    }
};

// What the game mixed as SDL's disk driver wrote it (16-bit stereo at
// 48 kHz), read back as floats between two sizes of the file: the sizes a
// case read at signs in the log, so that a stretch of the file is what was
// heard between them. The driver is paced near real time
// (SDL_DISKAUDIODELAY about one buffer's length), so that the file keeps up
// with the game without racing ahead of it.
const std::string PacedDiskAudio = "SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=20 SDL_DISKAUDIOFILE=";

inline uintmax_t RecordedBytes(const std::string& file)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size - size % 4;
}

inline std::vector<float> RecordedBetween(const std::string& file, uintmax_t from, uintmax_t to)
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
inline std::vector<uintmax_t> RecordedAtPhases(const std::string& file, const std::vector<const char*>& phases,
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
inline double ToneShare(const std::vector<float>& mix, size_t at, size_t frames, double hertz)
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
inline int LongestTone(const std::vector<float>& mix, double hertz, double share)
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
inline std::vector<float> WindowLoudness(const std::vector<float>& mix)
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
inline std::vector<float> BurstStarts(const std::vector<float>& mix, float level)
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

inline int Bursts(const std::vector<float>& mix, float level)
{
    return static_cast<int>(BurstStarts(mix, level).size());
}

// The root mean square of one channel of a mix (0 left, 1 right).
inline float ChannelRms(const std::vector<float>& mix, int channel)
{
    double sum = 0.0;
    for (size_t i = static_cast<size_t>(channel); i < mix.size(); i += 2)
        sum += double(mix[i]) * mix[i];
    return mix.size() < 2 ? 0.0f : static_cast<float>(std::sqrt(sum / double(mix.size() / 2)));
}

// ---- The player's jump, seen and heard ("sqrun jumpsound") ----

// The camera's height and the game time of a "jumpsound: <what> camera z
// time t" line; from the first such line at or after from, whose end is
// written back.
inline bool ReadJumpLine(const std::string& log, const std::string& what, size_t& from, float& camera, float& time)
{
    const std::string marker = "jumpsound: " + what + " camera ";
    const size_t at = log.find(marker, from);
    if (at == std::string::npos || std::sscanf(log.c_str() + at + marker.size(), "%f time %f", &camera, &time) != 2)
        return false;
    from = at + marker.size();
    return true;
}

// ---------------------------------------------------------------------------
// The save list's level shots and the third of three saves, as a player
// makes and loads them: three saves in play ("sqrun threesaves", with the
// pause menu's Save call, the player placed and turned anew and
// photographed before each; each save is one of its own), each save's
// level shot compared with the player's view photographed before it; then
// Escape, Load game, the window's three rows, a click on the third row's
// picture and the question's Load, which loads the oldest of the three.
constexpr unsigned LevelShotWidth = 512;
constexpr unsigned LevelShotHeight = 256;

// A save archive's raw level shot (RGBA, rows from the top); false when the
// archive holds none of that size.
inline bool ReadLevelShot(const std::string& archive, SPicture& shot)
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
inline std::vector<float> ViewCells(const SPicture& picture, float left, float right)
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
inline std::vector<float> ColumnDifferences(const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> columns(ViewColumns, 0.0f);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        columns[i % ViewColumns] += std::fabs(a[i] - b[i]) / ViewRows;
    return columns;
}

// The mean of the column differences but the largest: the level's
// lightning comes and goes between a photograph and the shot after it, and
// may light one column of either.
inline float TypicalOf(std::vector<float> columns)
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
inline bool PictureFrame(const unsigned char* p)
{
    return std::abs(int(p[0]) - 138) <= 8 && std::abs(int(p[1]) - 112) <= 8 && std::abs(int(p[2]) - 96) <= 8;
}
inline std::vector<std::pair<size_t, size_t>> PictureFrames(const SPicture& screen, size_t percent)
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
inline bool QuestionFill(const unsigned char* p) { return p[0] >= 20 && p[0] <= 36 && p[1] <= 18 && p[2] <= 18; }
inline std::vector<std::pair<size_t, size_t>> QuestionAnswers(const SPicture& screen, size_t& row)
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

// The player's view walking: the camera rides the camera agent's eye bone,
// whose "Bob" plays while the player walks. "sqrun bob" watches the eyes'
// height over the feet every frame: a second standing still, where it stays
// at 1.6 m, then two seconds of walking, where it rises and falls about
// 3 cm with each step (two a second).
struct SBobSpan
{
    float low = 0.0f, high = 0.0f;
    int crossings = -1;
};

inline bool ReadBobSpan(const std::string& log, const char* span, SBobSpan& out)
{
    const std::string key = std::string("bob: ") + span + " eyes ";
    const size_t at = log.find(key);
    return at != std::string::npos &&
           std::sscanf(log.c_str() + at + key.size(), "%f %f crossings %d", &out.low, &out.high, &out.crossings) == 3;
}
} // namespace VexmoorRunSupport
using namespace VexmoorRunSupport;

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
