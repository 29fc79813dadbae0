#pragma once
// The physics kit's per-thread memory for the engine threads that the core
// starts and that cannot name the kit themselves (the package reader thread
// "AsyncPackages", registered as "Async Packages thread" with persistent and
// temporary memory). Threads of the engine layers register themselves in
// their own bodies. The hooks install themselves in the core's thread hooks
// during static initialisation wherever this library is linked (the build
// forces the installer in).

#include "core/system/ThreadHooks.h"

// The installed start and stop hooks.
extern const QZSys::SThreadHooks GHavokThreadHooks;

// The name under which the hooks registered the calling thread with the
// kit's memory system, or null when they did not.
const char* GetHavokHookThreadName();
