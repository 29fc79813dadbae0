#include "tests/external/squirrel/ScriptMachineTest.h"

void ScriptMachineTest::SetUp()
{
    GSquirrelAllocator = new CSquirrelAllocator;
    GSquirrelAllocator->Initialize();
    sq_new(ss, SQSharedState);
    ss->Init();
    vm = static_cast<SQVM*>(sq_vm_malloc(sizeof(SQVM)));
    new (vm) SQVM(ss);
    vm->Init(nullptr, 1024);
    vmHolder = vm;
}

void ScriptMachineTest::TearDown()
{
    held.clear();
    vmHolder.Null();
    sq_delete(ss, SQSharedState);
    EXPECT_EQ(SlotsInUse(), 0u) << "script objects leaked";
    delete GSquirrelAllocator;
    GSquirrelAllocator = nullptr;
}

unsigned ScriptMachineTest::SlotsInUse()
{
    unsigned used = 0;
    for (unsigned pool = 0; pool < CSquirrelAllocator::POOL_COUNT; ++pool)
        used += GSquirrelAllocator->GetSegmentCount(pool) * CSquirrelAllocator::SEGMENT_SLOTS[pool] -
                GSquirrelAllocator->GetFreeSlotCount(pool);
    return used;
}

std::string ScriptMachineTest::LastError() const
{
    return sq_type(vm->_lasterror) == OT_STRING ? std::string(_stringval(vm->_lasterror)) : std::string();
}
