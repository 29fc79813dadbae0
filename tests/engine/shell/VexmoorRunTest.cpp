// Runs the game executable headless over the sample data package with an
// autoexec file that holds "quit": start-up walks its stages, frames run, the
// autoexec ends the run and shutdown closes the log; exit code 0. The executable and the package are copied next to the
// autoexec file because the file system is rooted in the program's own folder.
#include "tests/core/system/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

using VexmoorRun = CTempFolderTest;

TEST_F(VexmoorRun, StartsRunsTheAutoexecQuitAndShutsDownCleanly)
{
    namespace fs = std::filesystem;
    fs::copy(SHELL_FIXTURE_DIR, m_folder, fs::copy_options::recursive);
    fs::copy_file(VEXMOOR_PATH, Path("vexmoor"));
    fs::create_directories(Path("data"));
    fs::copy_file(DATA_PACKAGE_PATH, Path("data/data0.bin"));
    fs::create_directories(Path("local/cache"));
    fs::copy_file(SHADER_CACHE_PATH, Path("local/cache/cache.bin"));
    fs::create_directories(Path("home"));

    // Under a virtual X server as CI runs it, or on SDL's dummy video driver
    // where there is none. No desktop bus: SDL would start one through X, and
    // the bus library keeps buffers past exit.
    const bool xvfb = std::system("command -v xvfb-run > /dev/null") == 0;
    const std::string display =
        xvfb ? "DBUS_SESSION_BUS_ADDRESS=disabled: timeout 120 xvfb-run -a" : "SDL_VIDEODRIVER=dummy timeout 120";
    const std::string command = "cd '" + m_folder + "' && SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + Path("home") +
                                "' XDG_RUNTIME_DIR='" + Path("home") + "' " + display +
                                " ./vexmoor -autoexec:quit.cfg > run.out 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << ReadFile(Path("run.out"));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(Path("run.out"));

    const std::string log = ReadFile(Path("home/Quillmark/Vexmoor/log.txt"));
    const char* const inOrder[] = {
        "CSystem::Init() --begin", "CShaderCache: Unique shaders = 4",
        "run script init.nut",     "run script gameplay/beginGame.nut",
        "CSystem::Init() --end",   "System::Init: resurces left=0",
        "CSystem::InitFinalize",   "Executing commands from quit.cfg",
        "LogSystem closed",
    };
    size_t from = 0;
    for (const char* line : inOrder)
    {
        const size_t at = log.find(line, from);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        from = at;
    }
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;
    EXPECT_EQ(log.find("Cannot execute autoexec"), std::string::npos) << log;
}
