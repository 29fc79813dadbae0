// Fuzz target of the closure stream loader: any bytes either load as a
// prototype that passes every check, or are refused; nothing in between.
// A stream that loads must save and load again.
#include "tests/external/squirrel/ClosureStream.h"

#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqstate.h"
#include "squirrel/memory/SquirrelAllocator.h"

#include <cstdlib>

namespace
{
SQVM* MakeMachine()
{
    GSquirrelAllocator = new CSquirrelAllocator;
    GSquirrelAllocator->Initialize();
    SQSharedState* ss;
    sq_new(ss, SQSharedState);
    ss->Init();
    SQVM* vm = static_cast<SQVM*>(sq_vm_malloc(sizeof(SQVM)));
    new (vm) SQVM(ss);
    vm->Init(nullptr, 1024);
    ss->_root_vm = vm;
    return vm;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SQVM* vm = MakeMachine();
    SMemoryStream in;
    in.bytes.assign(data, data + size);
    SQObjectPtr closure;
    if (!SQClosure::Load(vm, &in, SMemoryStream::Read, closure))
        return 0;
    SMemoryStream again;
    SQObjectPtr reloaded;
    if (!_closure(closure)->Save(vm, &again, SMemoryStream::Write) ||
        !SQClosure::Load(vm, &again, SMemoryStream::Read, reloaded))
        std::abort();
    return 0;
}
