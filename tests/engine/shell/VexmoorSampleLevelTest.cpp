// The game shows the sample level: the executable runs over the built
// package and shader cache on a virtual X server of its own whose screen is
// a file (Xvfb -fbdir, in XWD form), so the presented frames can be read
// while the game runs. Once its script has loaded the level ("map
// levels/sample") and frames have been drawn,
// the sun lights the floor's far corner, beyond every local light, and the
// floor under the first point light is brighter still; a quit request then
// ends the run cleanly.
#include "tests/engine/world/SampleLevel.h"
#include "tests/engine/shell/SampleLevelScript.h"
#include "tests/core/system/TempFolder.h"
#include "tests/engine/shell/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr unsigned ScreenWidth = 1280;
constexpr unsigned ScreenHeight = 720;
constexpr auto RunLimit = std::chrono::seconds(90);

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t BigEndian(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// A 24-bit screen dump of the virtual X server (XWD: a big-endian header of
// 25 words, the window name, the colour map, then 32-bit pixels).
struct SScreen
{
    bool Read(const std::string& path)
    {
        m_bytes = ReadFile(path);
        if (m_bytes.size() < 100)
            return false;
        const uint32_t headerSize = BigEndian(m_bytes, 0);
        m_width = BigEndian(m_bytes, 16);
        m_height = BigEndian(m_bytes, 20);
        m_bytesPerLine = BigEndian(m_bytes, 48);
        m_pixels = headerSize + BigEndian(m_bytes, 76) * 12;
        return m_bytes.size() >= m_pixels + size_t(m_bytesPerLine) * m_height;
    }
    // The pixel's brightest channel; y from the top.
    unsigned Brightness(unsigned x, unsigned y) const
    {
        const size_t at = m_pixels + size_t(y) * m_bytesPerLine + size_t(x) * 4;
        unsigned brightest = 0;
        for (int c = 0; c < 3; ++c)
            brightest = std::max<unsigned>(brightest, uint8_t(m_bytes[at + c]));
        return brightest;
    }

    std::string m_bytes;
    size_t m_pixels = 0;
    uint32_t m_width = 0, m_height = 0, m_bytesPerLine = 0;
};

class VexmoorSampleLevel : public CTempFolderTest
{
protected:
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        namespace fs = std::filesystem;
        fs::copy_file(VEXMOOR_PATH, Path("vexmoor"));
        fs::create_directories(Path("data/scriptsbin"));
        fs::copy_file(DATA_PACKAGE_PATH, Path("data/data0.bin"));
        fs::create_directories(Path("local/cache"));
        fs::copy_file(SHADER_CACHE_PATH, Path("local/cache/cache.bin"));
        fs::create_directories(Path("home"));
        fs::create_directories(Path("screen"));
        WriteText("map.cfg", "map levels/sample\n");
    }

    void TearDown() override
    {
        if (m_game > 0)
        {
            kill(m_game, SIGKILL);
            waitpid(m_game, nullptr, 0);
        }
        m_display.Stop();
        CTempFolderTest::TearDown();
    }

    static pid_t Run(const std::string& command)
    {
        const pid_t pid = fork();
        if (pid == 0)
        {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

    std::string Log() const { return ReadFile(Path("home/Quillmark/Vexmoor/log.txt")); }

    bool WaitForLog(const char* text) const
    {
        const auto limit = std::chrono::steady_clock::now() + RunLimit;
        while (Log().find(text) == std::string::npos)
        {
            if (waitpid(m_game, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    CVirtualDisplay m_display;
    pid_t m_game = 0;
};

TEST_F(VexmoorSampleLevel, TheLightsLightTheFloorWithinTheirReach)
{
    // Its screen in screen/Xvfb_screen0.
    ASSERT_TRUE(m_display.Start(ScreenWidth, ScreenHeight, Path("xvfb.out"), Path("screen")))
        << ReadFile(Path("xvfb.out"));
    // As the display wrapper of the OpenGL tests sets it: no desktop bus, the
    // GL driver's leak suppressions. The start prompt answers itself, so that
    // the start-up file runs.
    m_game = Run("cd '" + m_folder + "' && exec env DISPLAY=" + m_display.Name() +
                 " DBUS_SESSION_BUS_ADDRESS=disabled: LSAN_OPTIONS=suppressions='" GL_LEAKS_SUPPRESSIONS "'" +
                 " XDG_RUNTIME_DIR='" + Path("home") + "' SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + Path("home") +
                 "' ./vexmoor -autoexec:map.cfg -set:d_auto_start_menu=1 > run.out 2>&1");
    ASSERT_TRUE(WaitForLog("level scene: sun, 3 lights, 3 crates, 1 humanoid(s)")) << Log();

    // Where the player's eyes show the probes, for the screen's aspect.
    SLevel level;
    std::string error;
    ASSERT_TRUE(ReadSampleLevelScript(level, error)) << error;
    const SWorldSceneCamera camera =
        CSampleLevel::MakeCamera(PlayerStartView(level), static_cast<float>(ScreenWidth) / ScreenHeight);
    const Matrix viewProj = camera.m_view * camera.m_projection;
    const auto pixel = [&](const Vec3& world)
    {
        const Vec4 clip = viewProj.Transform(Vec4(world, 1.0f));
        return std::pair<unsigned, unsigned>(unsigned((clip.x / clip.w * 0.5f + 0.5f) * ScreenWidth),
                                             unsigned((0.5f - clip.y / clip.w * 0.5f) * ScreenHeight));
    };
    const auto [litX, litY] = pixel(Vec3(-3.0f, -2.0f, 0.0f)); // under the first point light
    // Beyond every local light, north of the player's blocker in the open:
    // the sun alone.
    const auto [darkX, darkY] = pixel(Vec3(8.0f, 3.0f, 0.0f));
    ASSERT_TRUE(litX < ScreenWidth && litY < ScreenHeight && darkX < ScreenWidth && darkY < ScreenHeight);

    // The frames keep coming, the lights' shaders arrive over the first of
    // them, and the intro's last picture covers the level until the start
    // has faded it out: wait for the level's light, up to the guard.
    SScreen screen;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit)
    {
        if (screen.Read(Path("screen/Xvfb_screen0")) && screen.Brightness(darkX, darkY) > 8 &&
            screen.Brightness(litX, litY) > screen.Brightness(darkX, darkY) + 8u)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_EQ(screen.m_width, ScreenWidth);
    EXPECT_GT(screen.Brightness(darkX, darkY), 8u) << "the sunlit floor beyond every local light";
    EXPECT_GT(screen.Brightness(litX, litY), screen.Brightness(darkX, darkY) + 8u)
        << "the floor under the first point light";

    ASSERT_EQ(kill(m_game, SIGTERM), 0);
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + RunLimit;
    while (waitpid(m_game, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_game = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(Path("run.out"));
    EXPECT_NE(Log().find("LogSystem closed"), std::string::npos) << Log();
}
} // namespace
