#pragma once
// Fixture of the embedding-interface and library tests: a fresh script
// allocator and a machine opened with sq_open; every pool slot must be free
// again after sq_close. Eval runs a script expression and returns its value
// shown as text ("[1,2]", "\"s\"", "null", "3") or "error: <message>".

#include "external/squirrel/include/squirrel.h"
#include "squirrel/memory/SquirrelAllocator.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

// One stack-effect case: build the stack, call, then compare the result, the
// stack (as StackText shows it) and, unless null, the last error.
struct SStackCase
{
    const char* name;
    std::function<void(HSQUIRRELVM)> setup;
    std::function<SQInteger(HSQUIRRELVM)> call;
    SQInteger result;
    const char* stackAfter;
    const char* error;
};

// Pool slots of GSquirrelAllocator that are handed out.
unsigned PoolSlotsInUse();

class SqApiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The last error as text; "" when it is not a string.
    std::string LastError();
    // The value at idx shown as Eval shows it (through the script's show).
    std::string Show(SQInteger idx);
    // Compiles and runs "return show(<expr>)"; prelude statements run first.
    std::string Eval(const std::string& expr, const std::string& prelude = "");
    // Compiles and runs source, leaving its result on the stack; false with the error set.
    bool Run(const std::string& source);
    // Runs each case on an emptied stack with the error reset.
    void CheckStackCases(const std::vector<SStackCase>& cases);

    HSQUIRRELVM vm = nullptr;
};

// A case of a script table: expression and expected shown result.
struct SScriptCase
{
    const char* expr;
    const char* expected;
};

// Runs every case, reporting each mismatch with its expression.
#define EXPECT_SCRIPT_CASES(cases)                                                                         \
    for (const SScriptCase& c : cases)                                                                     \
    EXPECT_EQ(Eval(c.expr), c.expected) << c.expr
