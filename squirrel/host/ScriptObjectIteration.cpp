// Iteration over a handle's slots. The object and the iterator stay on the
// VM's stack for the iteration's whole life, so iterations end in reverse
// order of their start.
#include "squirrel/host/ScriptObject.h"

CScriptObjectIteration::CScriptObjectIteration(const CScriptObject& object)
    : m_object(object)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_pushobject(vm, m_object.GetObject());
    sq_pushnull(vm);
}

CScriptObjectIteration::~CScriptObjectIteration() { sq_pop(SquirrelVM::_VM, 2); }

bool CScriptObjectIteration::Next()
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    if (sq_next(vm, -2) < 0)
        return false;
    m_key.GetFromStack(-2);
    m_value.GetFromStack(-1);
    sq_pop(vm, 2);
    return true;
}
