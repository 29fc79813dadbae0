#include "tests/engine/shell/VirtualDisplay.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr int DisplaysTried = 40;

// A display is taken while its lock names a live process; the server replaces
// the lock of one that died.
bool DisplayTaken(int display)
{
    std::ifstream lock("/tmp/.X" + std::to_string(display) + "-lock");
    pid_t owner = 0;
    return lock && (lock >> owner) && owner > 0 && (kill(owner, 0) == 0 || errno == EPERM);
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }
} // namespace

bool CVirtualDisplay::Start(int firstDisplay, unsigned width, unsigned height, const std::string& log,
                            const std::string& screenFolder)
{
    Stop();
    for (m_display = firstDisplay; m_display < firstDisplay + DisplaysTried; ++m_display)
    {
        if (DisplayTaken(m_display))
            continue;
        std::string command = "exec Xvfb " + Name() + " -screen 0 " + std::to_string(width) + "x" +
                              std::to_string(height) + "x24 -nolisten tcp";
        if (!screenFolder.empty())
            command += " -fbdir '" + screenFolder + "'";
        command += " > '" + log + "' 2>&1";
        m_server = fork();
        if (m_server == 0)
        {
            // A test program that dies leaves no server behind.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Another test may take the same display at the same moment: its
        // server then ends, and the next display is tried.
        for (int wait = 0; wait < 100; ++wait)
        {
            if ((screenFolder.empty() || Exists(screenFolder + "/Xvfb_screen0")) &&
                Exists("/tmp/.X11-unix/X" + std::to_string(m_display)))
                return true;
            if (waitpid(m_server, nullptr, WNOHANG) != 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (waitpid(m_server, nullptr, WNOHANG) == 0)
        {
            kill(m_server, SIGKILL);
            waitpid(m_server, nullptr, 0);
        }
        m_server = 0;
    }
    return false;
}

void CVirtualDisplay::Stop()
{
    if (m_server <= 0)
        return;
    kill(m_server, SIGTERM);
    waitpid(m_server, nullptr, 0);
    m_server = 0;
}
