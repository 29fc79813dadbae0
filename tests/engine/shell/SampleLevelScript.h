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

// The sample player's view as the level starts it: its feet at
// levels/sample.nut's Player position (-9, -6, 0), facing east (its Yaw of
// -90), its eyes 1.6 m up (the standing eyes of main/world.nut's view),
// seen through the level camera's field of view and planes.
inline SLevelCamera PlayerStartView(const SLevel& level)
{
    SLevelCamera view = level.m_camera;
    view.m_position = Vec3(-9.0f, -6.0f, 1.6f);
    view.m_target = Vec3(-8.0f, -6.0f, 1.6f);
    return view;
}
