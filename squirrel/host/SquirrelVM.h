#pragma once
// SquirrelVM: the process's one script VM and the helpers that put native
// closures into it. Every script value handle, call and binding works on
// SquirrelVM::_VM; the VM owner sets it when it opens the VM and clears it
// when the VM closes.
//
// Failure: CreateFunction with a name returns a null handle when the type
// mask cannot be formatted; nothing is logged.
// Threads: only the thread that currently runs the VM may use it.

#include "external/squirrel/include/squirrel.h"

class CScriptObject;

class SquirrelVM
{
public:
    static HSQUIRRELVM _VM;

    // A new native closure of fn; the stack is unchanged.
    static CScriptObject CreateFunction(SQNativeFunction fn);
    // A new native closure stored as a new slot `name` of the object at the
    // top of the stack. The parameter check is "t|y|x" (this: table, class or
    // instance) followed by typeMask; a null mask checks `this` alone, a mask
    // starting with '*' checks nothing.
    static CScriptObject CreateFunction(SQNativeFunction fn, const SQChar* name, const SQChar* typeMask);
    // The same, stored in the root table.
    static CScriptObject CreateFunctionGlobal(SQNativeFunction fn, const SQChar* name, const SQChar* typeMask);
};
