#include "core/system/SystemThread.h"

#include <SDL_thread.h>
#include <SDL_mutex.h>
#include <SDL_timer.h>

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
    ThreadID id;
    SDL_sem* started;
};

int SDLCALL StartThread(void* record)
{
    SThreadStart* start = static_cast<SThreadStart*>(record);
    const ThreadFunction function = start->function;
    void* const data = start->data;
    start->id = SDL_ThreadID();
    SDL_SemPost(start->started); // the record is the creator's again from here
    return function(data);
}
} // namespace

bool CreateThread(ThreadHandle& handle, ThreadID* threadId, ThreadFunction function, void* data, const char* name,
                  const SThreadAttr&)
{
    handle = NullThreadHandle;
    SThreadStart start{function, data, NullThreadID, SDL_CreateSemaphore(0)};
    if (!start.started)
        return false;
    SDL_Thread* thread = SDL_CreateThread(&StartThread, name, &start);
    if (thread)
        SDL_SemWait(start.started);
    SDL_DestroySemaphore(start.started);
    if (!thread)
        return false;
    handle = new PC_SDL_Thread{thread, true};
    if (threadId)
        *threadId = start.id;
    return true;
}

bool JoinThread(ThreadHandle handle, uint32_t)
{
    if (handle != NullThreadHandle && handle->m_joinable)
    {
        SDL_WaitThread(handle->m_thread, nullptr);
        handle->m_joinable = false;
    }
    return true;
}

void ForceTerminate(ThreadHandle handle)
{
    if (handle == NullThreadHandle)
        return;
    if (handle->m_joinable)
        SDL_DetachThread(handle->m_thread);
    delete handle;
}

ThreadID GetCurrentThreadId() { return SDL_ThreadID(); }

ThreadHandle GetCurrentThreadHandle() { return NullThreadHandle; }

void SetThreadAttr(ThreadHandle, const SThreadAttr&) {}

void Sleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }
} // namespace QZSys
