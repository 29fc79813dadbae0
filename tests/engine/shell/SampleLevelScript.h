#pragma once
// The sample level's records as the game reads them: the sample data's level
// script (from the source tree) run in a script host of the test's own and
// its table read into the records, for tests that find the level's points
// on the game's screen.
//
// Thread-safety: the test's main thread, with no other script host open.

#include "tests/engine/world/SampleLevel.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <fstream>
#include <iterator>
#include <string>

// False with the reason when the script does not run or its table does not
// read.
inline bool ReadSampleLevelScript(SLevel& level, std::string& error)
{
    std::ifstream file(std::string(IRONVALE_SOURCE_DATA) + "/scripts/levels/sample.nut", std::ios::binary);
    const std::string script{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    CSquirrelAllocator* previous = OpenScriptHost();
    bool read = GSquirrel.RunCode(script.c_str());
    if (!read)
        error = "the level script does not run";
    else
    {
        sq_pushroottable(SquirrelVM::_VM);
        const CScriptObject root = CScriptObject::CopyFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        String message;
        read = ReadLevelTables(root.GetSubElement("q_SampleLevel"), level, message);
        error = message.c_str();
    }
    CloseScriptHost(previous);
    return read;
}
