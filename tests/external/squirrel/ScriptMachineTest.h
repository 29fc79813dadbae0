#pragma once
// Fixture of the machine's internal tests: the shared script machine fixture
// with the machine's shared state at hand, and values a test keeps to the
// end (released before the leak check).

#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqvm.h"
#include "tests/external/squirrel/ScriptMachineFixture.h"

#include <string>
#include <vector>

class ScriptMachineTest : public ScriptMachineFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    SQObjectPtr Str(const char* text) { return SQString::Create(ss, text); }
    std::string LastError() const;

    // Values the test keeps to the end; released before the leak check.
    std::vector<SQObjectPtr> held;
    SQSharedState* ss = nullptr;
};
