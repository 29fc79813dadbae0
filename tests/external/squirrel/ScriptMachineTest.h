#pragma once
// Fixture of the machine's tests: a fresh script allocator, an initialised
// shared state and an initialised machine. At the end every pool slot must be
// free again, so any object the test leaked fails it.

#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqvm.h"
#include "squirrel/memory/SquirrelAllocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ScriptMachineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Slots of all pools that are taken right now.
    static unsigned SlotsInUse();
    SQObjectPtr Str(const char* text) { return SQString::Create(ss, text); }
    std::string LastError() const;

    // Values the test keeps to the end; released before the leak check.
    std::vector<SQObjectPtr> held;
    SQSharedState* ss = nullptr;
    SQVM* vm = nullptr;
    SQObjectPtr vmHolder;
};
