#include "tests/engine/shell/VirtualDisplay.h"

#include <csignal>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool Exists(const std::string& path) { return std::filesystem::exists(path); }
} // namespace

bool CVirtualDisplay::Start(unsigned width, unsigned height, const std::string& log, const std::string& screenFolder)
{
    Stop();
    // The server picks a free display itself and writes its number to the
    // pipe once it is ready, so tests started at the same moment never share
    // a display (a game whose server goes away ends with it).
    int number[2];
    if (pipe(number) != 0)
        return false;
    std::string command = "exec Xvfb -displayfd " + std::to_string(number[1]) + " -screen 0 " + std::to_string(width) +
                          "x" + std::to_string(height) + "x24 -nolisten tcp";
    if (!screenFolder.empty())
        command += " -fbdir '" + screenFolder + "'";
    command += " > '" + log + "' 2>&1";
    m_server = fork();
    if (m_server == 0)
    {
        // A test program that dies leaves no server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(number[0]);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(number[1]);
    std::string text;
    pollfd ready{number[0], POLLIN, 0};
    while (text.find('\n') == std::string::npos && poll(&ready, 1, 10000) > 0)
    {
        char buffer[16];
        const ssize_t got = read(number[0], buffer, sizeof(buffer));
        if (got <= 0)
            break;
        text.append(buffer, size_t(got));
    }
    close(number[0]);
    if (m_server > 0 && text.find('\n') != std::string::npos)
    {
        m_display = std::stoi(text);
        if (screenFolder.empty() || Exists(screenFolder + "/Xvfb_screen0"))
            return true;
    }
    if (m_server > 0)
    {
        kill(m_server, SIGKILL);
        waitpid(m_server, nullptr, 0);
    }
    m_server = 0;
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
