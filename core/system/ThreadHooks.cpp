/*
 * Keeps a bounded, ordered list of start and stop hook pairs for threads. Registration and removal
 * change the shared list under hooksLock, while GetThreadHooks() hands out a copy. The run
 * functions work on such a copy without the lock, so a hook may itself add or remove hooks, and a
 * thread can use one unchanged list for both its start and its end.
 */
#include "core/system/ThreadHooks.h"

#include <mutex>

namespace QZSys
{
namespace
{
// Constant-initialised, so that hooks registered during static
// construction find the list ready whatever the order of the objects.
constinit std::mutex hooksLock;
constinit SThreadHookList registeredHooks{}; // guarded by hooksLock

bool SamePair(const SThreadHooks& a, const SThreadHooks& b) { return a.start == b.start && a.stop == b.stop; }

// Call with hooksLock held; the mutex is not recursive, so this must not take it again.
int FindPair(const SThreadHooks& hooks)
{
    for (int i = 0; i < registeredHooks.count; ++i)
    {
        if (SamePair(registeredHooks.hooks[i], hooks))
            return i;
    }
    return -1;
}
} // namespace

bool AddThreadHooks(const SThreadHooks& hooks)
{
    std::lock_guard<std::mutex> lock(hooksLock);
    // A full list and a pair already present both give false and leave the list unchanged.
    if (registeredHooks.count == MaxThreadHooks || FindPair(hooks) >= 0)
        return false;
    registeredHooks.hooks[registeredHooks.count++] = hooks;
    return true;
}

bool RemoveThreadHooks(const SThreadHooks& hooks)
{
    std::lock_guard<std::mutex> lock(hooksLock);
    const int found = FindPair(hooks);
    if (found < 0)
        return false;
    // Closes the gap while keeping the order: removing B from A, B, C leaves A, C.
    for (int i = found + 1; i < registeredHooks.count; ++i)
        registeredHooks.hooks[i - 1] = registeredHooks.hooks[i];
    --registeredHooks.count;
    return true;
}

SThreadHookList GetThreadHooks()
{
    std::lock_guard<std::mutex> lock(hooksLock);
    return registeredHooks;
}

void RunThreadStartHooks(const SThreadHookList& list, const char* threadName)
{
    for (int i = 0; i < list.count; ++i)
    {
        if (list.hooks[i].start)
            list.hooks[i].start(threadName);
    }
}

void RunThreadStopHooks(const SThreadHookList& list, const char* threadName)
{
    // Reverse order, so hooks nest: started as A, B, C, they stop as C, B, A.
    for (int i = list.count - 1; i >= 0; --i)
    {
        if (list.hooks[i].stop)
            list.hooks[i].stop(threadName);
    }
}
} // namespace QZSys
