#pragma once
// The SDL calls of the core, found when the first one is needed. A program
// that embeds the core without showing a window (a script host, a tool) does
// not load SDL and the fifty-odd libraries it brings at start-up; in a process
// that links SDL anyway this is the library already loaded.
//
// GetSdl() is null when SDL cannot be loaded or lacks one of the calls; the
// first such attempt writes one line to standard error, and each caller then
// fails as its own contract says. Safe to call from any thread; the table
// never changes once found.

#include <SDL.h>

namespace QZSys
{
struct SSdlCalls
{
    // Semaphores and threads.
    decltype(&SDL_CreateSemaphore) createSemaphore;
    decltype(&SDL_DestroySemaphore) destroySemaphore;
    decltype(&SDL_SemPost) semPost;
    decltype(&SDL_SemWait) semWait;
    decltype(&SDL_SemWaitTimeout) semWaitTimeout;
    decltype(&SDL_CreateThread) createThread;
    decltype(&SDL_WaitThread) waitThread;
    decltype(&SDL_DetachThread) detachThread;
    decltype(&SDL_ThreadID) threadId;
    decltype(&SDL_Delay) delay;

    // The clock and the machine.
    decltype(&SDL_GetPerformanceCounter) performanceCounter;
    decltype(&SDL_GetPerformanceFrequency) performanceFrequency;
    decltype(&SDL_GetCPUCount) cpuCount;
    decltype(&SDL_GetSystemRAM) systemRam;

    // Folders, text conversion and the memory SDL hands out with them.
    decltype(&SDL_GetBasePath) basePath;
    decltype(&SDL_GetPrefPath) prefPath;
    decltype(&SDL_iconv_string) iconvString;
    decltype(&SDL_free) free;

    // Message boxes.
    decltype(&SDL_ShowSimpleMessageBox) showSimpleMessageBox;
    decltype(&SDL_ShowMessageBox) showMessageBox;
    decltype(&SDL_GL_GetCurrentWindow) currentGLWindow;
};

const SSdlCalls* GetSdl();
} // namespace QZSys
