/*
 * Adds the steps of set-up and clean-up that must run in a fixed order around the base fixture's
 * own.
 */
#include "tests/external/squirrel/ScriptMachineTest.h"

void ScriptMachineTest::SetUp()
{
    ScriptMachineFixture::SetUp();
    ss = vm->_sharedstate;
}

void ScriptMachineTest::TearDown()
{
    // Held values must go first: the base closes the machine and then expects no slot in use.
    held.clear();
    ScriptMachineFixture::TearDown();
}

std::string ScriptMachineTest::LastError() const
{
    return sq_type(vm->_lasterror) == OT_STRING ? std::string(_stringval(vm->_lasterror)) : std::string();
}
