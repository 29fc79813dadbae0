#include "engine/shell/run/DisplayLoss.h"

#include "core/log/Log.h"
#include "engine/jobs/JobSystem.h"
#include "engine/jobs/JobThread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Last: its macros (Bool, Status, None, ...) would clash with the engine's names.
#include <X11/Xlib.h>

namespace
{
// How long the render job may still take once the display is gone: enough to
// finish a frame that does not touch the display, short enough that a job
// stuck on the connection does not keep the player waiting.
constexpr uint32_t RenderJobGraceMilliseconds = 3000;

std::atomic<bool> s_displayLost{false}; // shared: set by the first thread that meets the loss

// Xlib's fatal-error handler; returning from it would make Xlib exit().
int OnDisplayLost(Display* display)
{
    if (s_displayLost.exchange(true))
    {
        for (;;)
            pause();
    }
    GLogSystem.PrintF(nullptr, LOG_ERROR, "Lost the connection to the display %s; ending without shutdown\n",
                      display ? XDisplayString(display) : "");
    const CJobThread* worker = CJobThread::GetCurrent();
    const bool onRenderWorker = worker && worker->IsRenderWorker();
    if (!onRenderWorker && !GJobSystem.WaitIdleFor(JOB_GROUP_RENDER, RenderJobGraceMilliseconds))
        GLogSystem.PrintF(nullptr, LOG_ERROR, "The render job did not finish within %u ms\n",
                          RenderJobGraceMilliseconds);
    EndWithoutShutdown(DisplayLostExitCode);
}
} // namespace

void InstallDisplayLossHandler() { XSetIOErrorHandler(&OnDisplayLost); }

void EndWithoutShutdown(int exitCode)
{
    GLogSystem.Destroy();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}
