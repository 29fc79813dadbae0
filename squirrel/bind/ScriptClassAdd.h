#pragma once
// Adds static functions to a script class that another part registered,
// found by name in the root table of the running VM.
//
// Failure: without such a class nothing is added.
// Threads: the thread that runs the VM.

#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SqPlusDispatch.h"

namespace SquirrelBind
{
// The root table's class of that name; null when there is none.
inline CScriptObject RootClass(const char* name)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    CScriptObject found;
    if (sq_get(vm, -2) >= 0 && sq_gettype(vm, -1) == OT_CLASS)
        found = CScriptObject::CopyFromStack(-1);
    sq_settop(vm, top);
    return found;
}

template <class F>
void AddStatic(const CScriptObject& scriptClass, F function, const char* name)
{
    if (scriptClass.GetSqType() == OT_CLASS)
        SqPlus::RegisterFunction(scriptClass, name, &SqPlus::DirectCallFunction<F>::Dispatch, &function,
                                 sizeof(function));
}
} // namespace SquirrelBind
