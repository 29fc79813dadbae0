#pragma once
// Helpers shared by the embedding interface's source files and the native
// libraries: stack slots by interface index and the typed-argument check.

#include "external/squirrel/squirrel/sqvm.h"

// The stack slot of an interface index: 1 is this, -1 the top.
inline SQObjectPtr& stack_get(HSQUIRRELVM v, SQInteger idx)
{
    return idx >= 0 ? v->GetAt(idx + v->_stackbase - 1) : v->GetUp(idx);
}

#define _ss(v) ((v)->_sharedstate)

// Points o at the value at idx; false, with "wrong argument type, expected
// '%s' got '%.50s'" raised, unless its type word is exactly type.
bool sq_aux_gettypedarg(HSQUIRRELVM v, SQInteger idx, SQObjectType type, SQObjectPtr** o);

// Fails the calling interface function unless the frame holds at least n values.
#define sq_aux_paramscheck(v, n)                                       \
    {                                                                  \
        if (sq_gettop(v) < (n))                                        \
            return sq_throwerror(v, "not enough params in the stack"); \
    }

// Fetches the value at idx into o, returning -1 from the caller on a type mismatch.
#define _GETSAFE_OBJ(v, idx, type, o)              \
    {                                              \
        if (!sq_aux_gettypedarg(v, idx, type, &o)) \
            return SQ_ERROR;                       \
    }
