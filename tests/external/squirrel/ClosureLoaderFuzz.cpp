// Fuzz target of the closure stream loader: any bytes either load as a
// prototype that passes every check, or are refused; nothing in between.
// A stream that loads must save and load again.
#include "tests/external/squirrel/ClosureStream.h"

#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqstate.h"
#include "tests/external/squirrel/ScriptMachine.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SQVM* vm = SharedScriptMachine();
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
