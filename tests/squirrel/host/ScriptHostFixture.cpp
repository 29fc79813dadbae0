/*
 * Opens and closes the script host for tests in two ways. The OpenScriptHost functions start
 * GSquirrel itself on a new allocator, and the matching close puts the old one back, so the
 * returned pointer must be handed on to it. ScriptHostTest instead lends its base fixture's VM to
 * the host through SquirrelVM::_VM. Both ways end by emptying the string constants, which are
 * global and would otherwise keep references into a VM that is gone.
 */
#include "tests/squirrel/host/ScriptHostFixture.h"

#include "external/squirrel/sqstdlib/sqstdaux.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptString.h"
#include "squirrel/host/SquirrelImpl.h"
#include "squirrel/memory/SquirrelAllocator.h"
#include "tests/external/squirrel/ScriptMachine.h"

#include <cstdarg>
#include <cstdio>

std::string ScriptHostTest::s_printed;

namespace
{
// Text beyond 4095 characters in one print is cut off, since vsnprintf keeps room for the final
// zero.
void PrintToString(HSQUIRRELVM, const SQChar* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    ScriptHostTest::s_printed += text;
}
} // namespace

CSquirrelAllocator* OpenScriptHost()
{
    CSquirrelAllocator* previous = GSquirrelAllocator;
    GSquirrelAllocator = new CSquirrelAllocator;
    GSquirrelAllocator->Initialize();
    GSquirrel.PreInit(0);
    return previous;
}

void CloseScriptHost(CSquirrelAllocator* previous)
{
    GSquirrel.Shutdown();
    // Each constant's object holds a reference, so all are emptied before the slots are counted
    // below.
    for (SqStringIntializer* record = SqStringIntializer::s_last; record; record = record->m_next)
        record->m_object->SetNull();
    // GSquirrel outlives the test, so its state is reset by hand for the next open.
    GSquirrel.m_initialized = false;
    delete GSquirrel.m_impl;
    GSquirrel.m_impl = nullptr;
    EXPECT_EQ(SquirrelVM::_VM, nullptr);
    EXPECT_EQ(SlotsInUse(), 0u) << "script objects leaked";
    delete GSquirrelAllocator;
    GSquirrelAllocator = previous;
}

CSquirrelAllocator* OpenScriptHostWithRootTable()
{
    CSquirrelAllocator* previous = OpenScriptHost();
    sq_pushroottable(SquirrelVM::_VM);
    GSquirrel.m_rootTable.GetFromStack(-1);
    sq_poptop(SquirrelVM::_VM);
    SetScriptHostRootTable(GSquirrel.m_rootTable);
    return previous;
}

void CloseScriptHostWithRootTable(CSquirrelAllocator* previous)
{
    // The host's handle is dropped while the VM it belongs to is still open.
    SetScriptHostRootTable(CScriptObject());
    CloseScriptHost(previous);
}

CScriptObject ScriptValue(const std::string& expression)
{
    // Every call overwrites the same slot.
    EXPECT_TRUE(GSquirrel.RunCode(("Value <- " + expression + ";").c_str())) << expression;
    return GSquirrel.m_rootTable.GetSubElement("Value");
}

std::vector<std::string> ScriptTexts(const char* array)
{
    std::vector<std::string> texts;
    CScriptObjectIteration it(GSquirrel.m_rootTable.GetSubElement(array));
    while (it.Next())
        texts.push_back(it.m_value.GetString());
    return texts;
}

int CLogRecorder::Count(const std::string& text) const
{
    int count = 0;
    for (const SLine& line : m_lines)
        count += line.text == text ? 1 : 0;
    return count;
}

void ScriptHostTest::SetUp()
{
    TGlobalStateTest<SqApiTest>::SetUp();
    SquirrelVM::_VM = vm;
    sq_setprintfunc(vm, &PrintToString);
    // These handlers report through the print function set above, which is how script errors end
    // up in s_printed.
    sqstd_seterrorhandlers(vm);
    s_printed.clear();
    InitializeSquirrelStrings();
    sq_pushroottable(vm);
    SetScriptHostRootTable(CScriptObject::CopyFromStack(-1));
    sq_poptop(vm);
    GLogSystem.TraceLog(&m_log);
}

void ScriptHostTest::TearDown()
{
    GLogSystem.UnTraceLog(&m_log);
    SetScriptHostRootTable(CScriptObject());
    for (SqStringIntializer* record = SqStringIntializer::s_last; record; record = record->m_next)
        record->m_object->SetNull();
    // Checked before the base class closes the VM, while its stack can still be read.
    EXPECT_EQ(sq_gettop(vm), 0) << "stack left unbalanced";
    SquirrelVM::_VM = nullptr;
    TGlobalStateTest<SqApiTest>::TearDown();
}

bool ScriptHostTest::RunScript(const std::string& source)
{
    // Run may leave values behind, so the old height is restored on success and on failure.
    const SQInteger top = sq_gettop(vm);
    const bool ok = Run(source);
    sq_settop(vm, top);
    return ok;
}

CScriptObject ScriptHostTest::Root(const char* name) const { return GetScriptHostRootTable().GetSubElement(name); }
