#pragma once
// Fixture of the script host tests, over the VM fixture of the embedding
// tests (fresh allocator, sq_open, every pool slot free again after close):
// the VM becomes SquirrelVM::_VM with the standard error handlers, the string
// constants are initialised and the host's root-table handle is set. Teardown
// drops what the host keeps and requires an empty stack before the VM closes,
// so an unbalanced stack, a leaked or a doubly released reference fails the
// test. Script output and log lines are kept for the tests to read; the
// console variables, environment and current folder are put back after each
// test.

#include "core/log/Log.h"
#include "core/log/LogOutput.h"
#include "squirrel/host/ScriptObject.h"
#include "tests/external/squirrel/SqApiFixture.h"
#include "tests/support/GlobalStateTest.h"

#include <string>
#include <vector>

// Keeps every log line with its priority and channel.
class CLogRecorder : public CLog
{
public:
    struct SLine
    {
        std::string text;
        eLogSystemPriority priority;
        std::string channel;
    };
    CLogRecorder() { SetMask(LOG_DEBUG | LOG_INFO | LOG_WARNING | LOG_ERROR); }
    void Write(const char* channel, eLogSystemPriority priority, const char* text, const char*) override
    {
        m_lines.push_back({text, priority, channel ? channel : ""});
    }
    // How many lines hold exactly this text.
    int Count(const std::string& text) const;
    std::vector<SLine> m_lines;
};

class CSquirrelAllocator;

// The real script host (GSquirrel) opened with PreInit on a fresh script
// allocator, for tests that drive it as the engine does; returns the
// allocator it replaced. CloseScriptHost shuts the host down, closes its VM,
// expects every script object to be released and restores that allocator.
CSquirrelAllocator* OpenScriptHost();
void CloseScriptHost(CSquirrelAllocator* previous);
// The same with the VM's root table as GSquirrel's root table and the host's
// (SetScriptHostRootTable), as the engine starts (for tests that run code and
// read script values through the host); the close clears the host's root
// table first.
CSquirrelAllocator* OpenScriptHostWithRootTable();
void CloseScriptHostWithRootTable(CSquirrelAllocator* previous);
// The fixture of the tests that only need the host opened with its root
// table (OpenScriptHostWithRootTable) for each test.
class ScriptRootTableTest : public ::testing::Test
{
protected:
    void SetUp() override { m_previousAllocator = OpenScriptHostWithRootTable(); }
    void TearDown() override { CloseScriptHostWithRootTable(m_previousAllocator); }

    CSquirrelAllocator* m_previousAllocator = nullptr;
};

// The value of a script expression, through the root-table slot "Value"
// (a failing expression fails the test).
CScriptObject ScriptValue(const std::string& expression);
// The texts of the root table's array of that name, in order (tests' call
// records).
std::vector<std::string> ScriptTexts(const char* array);

class ScriptHostTest : public TGlobalStateTest<SqApiTest>
{
public:
    // Everything the VM printed (script output and error reports).
    static std::string s_printed;

protected:
    void SetUp() override;
    void TearDown() override;

    // Compiles and runs source with the root table as `this`, leaving the
    // stack as it was; false (with LastError) when it fails.
    bool RunScript(const std::string& source);
    // The root-table slot of that name.
    CScriptObject Root(const char* name) const;
    SQInteger Top() const { return sq_gettop(vm); }
    // The number of "Problem running squirrel call!\n" lines so far.
    int CallFailures() const { return m_log.Count("Problem running squirrel call!\n"); }

    CLogRecorder m_log;
};
