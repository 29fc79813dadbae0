#pragma once
// The fixture of every script machine test: a machine opened on a fresh
// script allocator. After the test the machine is closed and every pool slot
// must be free again, so a test that leaks a script object fails.

#include "tests/external/squirrel/ScriptMachine.h"

#include <gtest/gtest.h>

class ScriptMachineFixture : public ::testing::Test
{
protected:
    void SetUp() override { vm = OpenScriptMachine(); }
    void TearDown() override
    {
        sq_close(vm);
        vm = nullptr;
        EXPECT_EQ(SlotsInUse(), 0u) << "script objects leaked";
        DeleteScriptAllocator();
    }

    HSQUIRRELVM vm = nullptr;
};
