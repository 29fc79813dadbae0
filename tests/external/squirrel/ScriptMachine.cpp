/*
 * Puts the global script allocator in place before a machine is opened on it, and measures leaks
 * by counting pool slots still taken.
 */
#include "tests/external/squirrel/ScriptMachine.h"

#include "squirrel/memory/SquirrelAllocator.h"

HSQUIRRELVM OpenScriptMachine()
{
    GSquirrelAllocator = new CSquirrelAllocator;
    GSquirrelAllocator->Initialize();
    return sq_open(1024);
}

HSQUIRRELVM SharedScriptMachine()
{
    static const HSQUIRRELVM vm = OpenScriptMachine();
    return vm;
}

unsigned SlotsInUse()
{
    unsigned used = 0;
    // A pool's used slots are all slots of its segments less the free ones: 2 segments of 100
    // slots with 150 free count as 50.
    for (unsigned pool = 0; pool < CSquirrelAllocator::POOL_COUNT; ++pool)
        used += GSquirrelAllocator->GetSegmentCount(pool) * CSquirrelAllocator::SEGMENT_SLOTS[pool] -
                GSquirrelAllocator->GetFreeSlotCount(pool);
    return used;
}

void DeleteScriptAllocator()
{
    delete GSquirrelAllocator;
    GSquirrelAllocator = nullptr;
}
