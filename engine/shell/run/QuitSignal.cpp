#include "engine/shell/run/QuitSignal.h"

#include "core/log/Log.h"
#include "engine/shell/run/DisplayLoss.h"
#include "engine/shell/System.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace
{
int s_pipe[2] = {-1, -1};                 // written by the handler, read by the watcher
std::atomic<bool> s_shutdownBegun{false}; // set by the main thread, read by the watcher
constexpr unsigned WatchStepMilliseconds = 50;

// Waits until the shutdown has begun or the milliseconds have passed; whether
// it began.
bool WaitForShutdown(unsigned milliseconds)
{
    for (unsigned waited = 0; waited < milliseconds; waited += WatchStepMilliseconds)
    {
        if (s_shutdownBegun.load(std::memory_order_acquire))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(WatchStepMilliseconds));
    }
    return s_shutdownBegun.load(std::memory_order_acquire);
}

void OnQuitSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(s_pipe[1], &number, 1);
    errno = saved;
}

void Watch()
{
    unsigned char number = 0;
    while (read(s_pipe[0], &number, 1) != 1)
    {
        if (errno != EINTR)
            return;
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, "Quit requested by signal %d\n", int(number));
    GSystem.RequestQuitFromSignal();
    // A game that left its loop has its shutdown's own time; one that
    // never left it (a job or a script holds the main thread) is cut short.
    const bool shuttingDown = WaitForShutdown(QuitSignalGraceMilliseconds);
    if (shuttingDown)
        std::this_thread::sleep_for(std::chrono::milliseconds(QuitSignalShutdownGraceMilliseconds));
    GLogSystem.PrintF(nullptr, LOG_ERROR,
                      "The game did not end within %u ms of the quit signal; ending without shutdown\n",
                      QuitSignalGraceMilliseconds + (shuttingDown ? QuitSignalShutdownGraceMilliseconds : 0u));
    EndWithoutShutdown(QuitSignalUnansweredExitCode);
}
} // namespace

void NoteShutdownBegun() { s_shutdownBegun.store(true, std::memory_order_release); }

void InstallQuitSignalHandler()
{
    if (pipe2(s_pipe, O_CLOEXEC) != 0)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot watch for quit signals (%s)\n", std::strerror(errno));
        return;
    }
    std::thread(Watch).detach();
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
