#include "core/system/SystemThread.h"

#include "core/system/SdlLibrary.h"
#include "core/system/ThreadHooks.h"

#include <pthread.h>

#include <cstddef>
#include <cstdio>

namespace QZSys
{
namespace
{
// Handed to a starting thread, which reports its id before running the
// work: SDL sets the id it answers for a handle only once the thread
// runs.
struct SThreadStart
{
    ThreadFunction function;
    void* data;
    const char* name; // the creator's; copied by the thread before it reports
    ThreadID id;
    SDL_sem* started;
};

// The thread's name as its hooks see it; longer names are cut.
constexpr size_t HookNameSize = 64;

// Runs the thread hooks around the work: the start hooks before it, the
// stop hooks of the same list after it.
int SDLCALL StartThread(void* record)
{
    SThreadStart* start = static_cast<SThreadStart*>(record);
    const ThreadFunction function = start->function;
    void* const data = start->data;
    char name[HookNameSize];
    std::snprintf(name, sizeof(name), "%s", start->name ? start->name : "");
    start->id = GetSdl()->threadId();
    GetSdl()->semPost(start->started); // the record is the creator's again from here
    const SThreadHookList hooks = GetThreadHooks();
    RunThreadStartHooks(hooks, name);
    const int result = function(data);
    RunThreadStopHooks(hooks, name);
    return result;
}
} // namespace

bool CreateThread(ThreadHandle& handle, ThreadID* threadId, ThreadFunction function, void* data, const char* name,
                  const SThreadAttr&)
{
    handle = NullThreadHandle;
    const SSdlCalls* sdl = GetSdl();
    if (!sdl)
        return false;
    SThreadStart start{function, data, name, NullThreadID, sdl->createSemaphore(0)};
    if (!start.started)
        return false;
    SDL_Thread* thread = sdl->createThread(&StartThread, name, &start);
    if (thread)
        sdl->semWait(start.started);
    sdl->destroySemaphore(start.started);
    if (!thread)
        return false;
    handle = new PC_SDL_Thread{thread, true};
    if (threadId)
        *threadId = start.id;
    return true;
}

// A handle exists only where SDL was loaded.
bool JoinThread(ThreadHandle handle, uint32_t)
{
    if (handle != NullThreadHandle && handle->m_joinable)
    {
        GetSdl()->waitThread(handle->m_thread, nullptr);
        handle->m_joinable = false;
    }
    return true;
}

void ForceTerminate(ThreadHandle handle)
{
    if (handle == NullThreadHandle)
        return;
    if (handle->m_joinable)
        GetSdl()->detachThread(handle->m_thread);
    delete handle;
}

// SDL's thread id on this platform is pthread_self(); asked directly, every
// lock does not go through SDL, and a program that never starts a thread
// does not load it.
ThreadID GetCurrentThreadId() { return static_cast<ThreadID>(pthread_self()); }

ThreadHandle GetCurrentThreadHandle() { return NullThreadHandle; }

void SetThreadAttr(ThreadHandle, const SThreadAttr&) {}

void Sleep(uint32_t milliseconds)
{
    if (const SSdlCalls* sdl = GetSdl())
        sdl->delay(milliseconds);
}
} // namespace QZSys
