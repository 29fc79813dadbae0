#pragma once
// The thread layer of the system layer over SDL: start, join and detach a
// named system thread, the calling thread's id, sleep.

#include "core/system/SystemHandles.h"
#include "core/system/ThreadAttr.h"

#include <cstdint>

namespace QZSys
{
// The system thread handle record, made when a thread starts.
struct PC_SDL_Thread
{
    SDL_Thread* m_thread;
    bool m_joinable; // true until the thread is joined or detached
};

using ThreadFunction = int (*)(void* data);

// Starts a thread named name running function(data). The handle is null
// on failure (false). The id is stored when threadId is not null. The
// attributes are not applied on this platform. The thread runs the
// registered thread hooks around function (core/system/ThreadHooks.h).
bool CreateThread(ThreadHandle& handle, ThreadID* threadId, ThreadFunction function, void* data, const char* name,
                  const SThreadAttr& attributes);

// Waits without limit for a joinable thread's end (the timeout is not
// used) and marks the handle not joinable. Always true.
bool JoinThread(ThreadHandle handle, uint32_t timeout);

// Detaches a joinable thread, which runs on to its end, then frees the
// handle record. The caller's handle variable is left as it is.
void ForceTerminate(ThreadHandle handle);

ThreadID GetCurrentThreadId();
// The null handle on this platform.
ThreadHandle GetCurrentThreadHandle();
// Does nothing on this platform.
void SetThreadAttr(ThreadHandle handle, const SThreadAttr& attributes);
void Sleep(uint32_t milliseconds);
} // namespace QZSys
