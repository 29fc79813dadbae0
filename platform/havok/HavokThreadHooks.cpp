/*
 * Gives a listed engine thread its kit memory when it starts and takes it back when it stops. The
 * start hook matches the thread's name against a table and keeps the new router and the kit name
 * in thread-local variables. The stop hook and GetHavokHookThreadName read those, so both must run
 * on the registered thread itself.
 */
#include "platform/havok/HavokThreadHooks.h"

#include "platform/havok/KitBaseSystem.h"

#include <cstring>

namespace
{
struct SKitThread
{
    const char* threadName; // as the thread was started
    const char* kitName;    // as the kit's memory system knows it
};

constexpr SKitThread KitThreads[] = {
    {"AsyncPackages", "Async Packages thread"},
};

constexpr int KitMemoryFlags = hkMemorySystem::FLAG_PERSISTENT | hkMemorySystem::FLAG_TEMPORARY;

// The calling thread's router and kit name while the hooks hold it registered.
thread_local hkMemoryRouter* threadRouter = nullptr;
thread_local const char* threadKitName = nullptr;

void StartKitThread(const char* threadName)
{
    for (const SKitThread& kitThread : KitThreads)
    {
        if (std::strcmp(threadName, kitThread.threadName) != 0)
            continue;
        threadRouter = new hkMemoryRouter;
        threadKitName = kitThread.kitName;
        hkMemorySystem::getInstance().threadInit(*threadRouter, kitThread.kitName, KitMemoryFlags);
        hkBaseSystem::initThread(threadRouter);
        return;
    }
}

void StopKitThread(const char*)
{
    // Null on a thread whose name matched no row, which has nothing to undo.
    if (!threadRouter)
        return;
    hkBaseSystem::quitThread();
    hkMemorySystem::getInstance().threadQuit(*threadRouter, KitMemoryFlags);
    delete threadRouter;
    threadRouter = nullptr;
    threadKitName = nullptr;
}

struct SHavokThreadHooksInstaller
{
    SHavokThreadHooksInstaller() { QZSys::AddThreadHooks(GHavokThreadHooks); }
};
} // namespace

const QZSys::SThreadHooks GHavokThreadHooks{&StartKitThread, &StopKitThread};

// Defined below GHavokThreadHooks, so the hooks hold their functions before being handed over.
SHavokThreadHooksInstaller GHavokThreadHooksInstaller;

const char* GetHavokHookThreadName() { return threadKitName; }
