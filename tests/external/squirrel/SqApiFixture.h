#pragma once
// Fixture of the embedding-interface and library tests: the shared script
// machine fixture with the script function show loaded. Eval runs a script
// expression and returns its value shown as text ("[1,2]", "\"s\"", "null",
// "3") or "error: <message>".

#include "external/squirrel/include/squirrel.h"
#include "tests/external/squirrel/ScriptMachineFixture.h"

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

class SqApiTest : public ScriptMachineFixture
{
protected:
    void SetUp() override;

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
};

// A case of a script table: expression and expected shown result.
struct SScriptCase
{
    const char* expr;
    const char* expected;
};

// Runs every case, reporting each mismatch with its expression.
#define EXPECT_SCRIPT_CASES(cases)     \
    for (const SScriptCase& c : cases) \
    EXPECT_EQ(Eval(c.expr), c.expected) << c.expr
