// Fuzz target of the compiler: any bytes either compile into prototypes whose
// instructions are all valid and whose jumps land inside their function, or
// fail with a message; nothing crashes and nothing leaks.
#include "tests/external/squirrel/ScriptCompile.h"

#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqtable.h"
#include "external/squirrel/squirrel/sqvm.h"
#include "tests/external/squirrel/ScriptMachine.h"

#include <cstdlib>

namespace
{
bool IsJump(SQOpcode op)
{
    switch (op)
    {
        case SQOpcode::JUMP:
        case SQOpcode::JUMP_IF_TRUE:
        case SQOpcode::JUMP_IF_FALSE:
        case SQOpcode::AND_JUMP:
        case SQOpcode::OR_JUMP:
        case SQOpcode::PUSH_TRAP:
        case SQOpcode::FOREACH_STEP: return true;
        default: return false;
    }
}

void Check(const SQFunctionProto* f)
{
    for (SQInteger n = 0; n < f->_ninstructions; n++)
    {
        const SQInstruction i = f->Instruction(n);
        if (i.op >= SQ_OPCODE_COUNT)
            std::abort();
        const SQInteger target = n + 1 + i._arg1;
        if (IsJump(static_cast<SQOpcode>(i.op)) && (target < 0 || target > f->_ninstructions))
            std::abort();
    }
    if (f->_stacksize > 256)
        std::abort();
    for (SQInteger n = 0; n < f->_nfunctions; n++)
        Check(_funcproto(f->_functions[n]));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SQVM* vm = SharedScriptMachine();
    // Constants of one input must not leak into the next.
    _table(vm->_sharedstate->_consts)->Clear();
    const bool lineinfo = size > 0 && (data[0] & 1);
    SQObjectPtr proto;
    if (CompileText(vm, std::string(reinterpret_cast<const char*>(data), size), proto, lineinfo))
        Check(_funcproto(proto));
    else if (sq_type(vm->_lasterror) != OT_STRING)
        std::abort();
    return 0;
}
