#pragma once
// Thread start and stop hooks: layers above the core that keep per-thread
// state (the physics kit's thread memory) register a pair of callbacks here
// instead of the core calling them. Every thread started through
// QZSys::CreateThread (and so every CThread) calls each registered start hook
// in registration order before its work, and the stop hooks in the reverse
// order after it, on the thread itself. A thread calls the hooks that were
// registered when it started, even when they are removed while it runs.
//
// Thread-safe: registration and removal take the hooks' own lock; a starting
// thread copies the list under it.

namespace QZSys
{
// The thread's name as given to CreateThread is passed to both hooks; it is
// valid for the call only. Either hook may be null.
struct SThreadHooks
{
    void (*start)(const char* threadName);
    void (*stop)(const char* threadName);
};

// At most this many pairs are registered at once.
inline constexpr int MaxThreadHooks = 8;

// Adds the pair for threads started from now on. False (and nothing added)
// when the pair is already registered or the list is full.
bool AddThreadHooks(const SThreadHooks& hooks);
// Removes the pair; false when it was not registered.
bool RemoveThreadHooks(const SThreadHooks& hooks);

// The pairs registered now, as a starting thread sees them; used by the
// thread layer.
struct SThreadHookList
{
    SThreadHooks hooks[MaxThreadHooks];
    int count;
};
SThreadHookList GetThreadHooks();
// Runs the start hooks of list in order, respectively its stop hooks in the
// reverse order, on the calling thread.
void RunThreadStartHooks(const SThreadHookList& list, const char* threadName);
void RunThreadStopHooks(const SThreadHookList& list, const char* threadName);
} // namespace QZSys
