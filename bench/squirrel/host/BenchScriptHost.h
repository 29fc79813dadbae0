#pragma once
// The real script host for benches that make script tables: opened once per
// process on its own allocator and left open until the process ends.
// Failure: none reported. Threads: call from the bench's thread.
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/memory/SquirrelAllocator.h"

inline void BenchOpenScriptHost()
{
    static const bool opened = []
    {
        GSquirrelAllocator = new CSquirrelAllocator;
        GSquirrelAllocator->Initialize();
        GSquirrel.PreInit(0);
        return true;
    }();
    (void)opened;
}
