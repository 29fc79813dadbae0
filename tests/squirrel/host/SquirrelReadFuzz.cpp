// Fuzz target of the binary script-value reader: any bytes must be read or
// refused without a crash, a leak or unbounded memory. One VM serves every
// input; it holds a root class so that instance data reaches the instance
// paths.
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptString.h"
#include "squirrel/host/SquirrelSerialization.h"
#include "squirrel/memory/SquirrelAllocator.h"

#include <cstdint>
#include <cstring>

namespace
{
const char ROOT_SOURCE[] =
    "class Point { x = 0; y = 0; }\n"
    "class Custom { d = null; function Serialize() { return d; } function Deserialize(v) { d = v; } }\n";

void IgnorePrint(HSQUIRRELVM, const SQChar*, ...) {}

void OpenOnce()
{
    if (SquirrelVM::_VM)
        return;
    GSquirrelAllocator = new CSquirrelAllocator;
    GSquirrelAllocator->Initialize();
    HSQUIRRELVM vm = sq_open(1024);
    SquirrelVM::_VM = vm;
    sq_setprintfunc(vm, &IgnorePrint);
    InitializeSquirrelStrings();
    sq_pushroottable(vm);
    SetScriptHostRootTable(CScriptObject::CopyFromStack(-1));
    if (sq_compilebuffer(vm, ROOT_SOURCE, static_cast<SQInteger>(std::strlen(ROOT_SOURCE)), "root", SQFalse) >= 0)
    {
        sq_push(vm, -2);
        sq_call(vm, 1, SQFalse, SQFalse);
        sq_poptop(vm);
    }
    sq_settop(vm, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OpenOnce();
    GEnableLogs = false;
    char* bytes = new char[size ? size : 1];
    if (size)
        std::memcpy(bytes, data, size);
    {
        CScriptObject out;
        SquirrelSerialization::LoadFromMemory(bytes, static_cast<unsigned>(size), out);
    }
    delete[] bytes;
    sq_settop(SquirrelVM::_VM, 0);
    return 0;
}
