#pragma once
// A benchmark's script loop called on the root table; its string result, or
// "failed".

#include "squirrel/host/ScriptObject.h"

#include "squirrel/host/SquirrelVM.h"
#include <string>

inline std::string RunLoopForText(HSQUIRRELVM vm, const CScriptObject& loop)
{
    sq_pushobject(vm, loop.GetObject());
    sq_pushroottable(vm);
    std::string result = "failed";
    if (sq_call(vm, 1, SQTrue, SQFalse) >= 0)
    {
        const SQChar* text = nullptr;
        if (sq_getstring(vm, -1, &text) >= 0)
            result = text;
        sq_poptop(vm);
    }
    sq_poptop(vm);
    return result;
}
