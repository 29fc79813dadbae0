#pragma once
// The real script host for benches that make script tables: opened once per
// process on its own allocator and left open until the process ends.
// Failure: none reported. Threads: call from the bench's thread.
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelImpl.h"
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

// The host opened as above, with the VM's root table as the scripts' root
// table, as the game's functions see it.
inline void BenchOpenScriptHostWithRootTable()
{
    BenchOpenScriptHost();
    if (!GSquirrel.m_rootTable.IsNull())
        return;
    sq_pushroottable(SquirrelVM::_VM);
    GSquirrel.m_rootTable.GetFromStack(-1);
    sq_poptop(SquirrelVM::_VM);
    SetScriptHostRootTable(GSquirrel.m_rootTable);
}
