// The process's VM pointer and the native-closure helpers.
#include "squirrel/host/SquirrelVM.h"

#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/ScriptStack.h"

#include <cstdio>

HSQUIRRELVM SquirrelVM::_VM = nullptr;

namespace
{
// The mask of `this`: a table, a class or an instance.
const char THIS_MASK[] = "t|y|x";
const size_t MASK_BUFFER_SIZE = 64;
} // namespace

CScriptObject SquirrelVM::CreateFunction(SQNativeFunction fn)
{
    sq_newclosure(_VM, fn, 0);
    CScriptObject result = CScriptObject::CopyFromStack(-1);
    sq_poptop(_VM);
    return result;
}

CScriptObject SquirrelVM::CreateFunction(SQNativeFunction fn, const SQChar* name, const SQChar* typeMask)
{
    CScriptStackGuard guard(_VM);
    sq_pushstring(_VM, name, -1);
    sq_newclosure(_VM, fn, 0);
    CScriptObject result = CScriptObject::CopyFromStack(-1);
    if (!typeMask || typeMask[0] != '*')
    {
        // A mask that does not fit the buffer is refused rather than cut.
        char mask[MASK_BUFFER_SIZE];
        const int length = std::snprintf(mask, sizeof(mask), "%s%s", THIS_MASK, typeMask ? typeMask : "");
        if (length < 0 || static_cast<size_t>(length) >= sizeof(mask))
            return CScriptObject();
        sq_setparamscheck(_VM, -99999, mask);
    }
    sq_newslot(_VM, -3, SQFalse);
    return result;
}

CScriptObject SquirrelVM::CreateFunctionGlobal(SQNativeFunction fn, const SQChar* name, const SQChar* typeMask)
{
    CScriptStackGuard guard(_VM);
    sq_pushroottable(_VM);
    return CreateFunction(fn, name, typeMask);
}
