// Calls into script. While a call is pending the stack holds, from below: the
// function, `this`, then one value per argument; performing the call pops all
// of them.
#include "squirrel/host/ScriptCall.h"

#include "core/log/Log.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptString.h"

namespace
{
// Both ways of completing a call report here, so a failed call gives the same line with or without
// a result.
void LogCallFailure() { GLogSystem.PrintF(nullptr, LOG_WARNING, "Problem running squirrel call!\n"); }
} // namespace

CScriptCall::CScriptCall(CScriptCall&& other) noexcept
    : m_numArgs(other.m_numArgs)
    , m_returnTaken(other.m_returnTaken)
{
    // Only the new object may complete the call; without this mark the source's destructor would
    // call a second time on a stack that no longer holds it.
    other.m_returnTaken = true;
}

CScriptCall::~CScriptCall()
{
    if (m_returnTaken)
        return;
    HSQUIRRELVM vm = SquirrelVM::_VM;
    // m_numArgs counts `this` as well, so a call with two arguments passes 3. sq_call removes
    // those values but leaves the function, on success and on failure, which is why a single pop
    // follows in both cases.
    if (sq_call(vm, m_numArgs, SQFalse, SQTrue) < 0)
        LogCallFailure();
    sq_poptop(vm);
}

CScriptObject CScriptCall::ReturnValue()
{
    // Set before the call, so that the destructor does not repeat it, whichever return is taken
    // below.
    m_returnTaken = true;
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptObject result;
    if (sq_call(vm, m_numArgs, SQTrue, SQTrue) < 0)
    {
        sq_poptop(vm);
        LogCallFailure();
        return result;
    }
    // The handle takes the result while it is still on the stack; the two values popped next are
    // the result and the function beneath it.
    result.GetFromStack(-1);
    sq_pop(vm, 2);
    return result;
}

// Each Push must put exactly one value on the stack and count it once, since sq_call finds the
// function by counting down from the top.
void CScriptCall::Push(float value)
{
    sq_pushfloat(SquirrelVM::_VM, value);
    ++m_numArgs;
}

void CScriptCall::Push(int value)
{
    sq_pushinteger(SquirrelVM::_VM, value);
    ++m_numArgs;
}

void CScriptCall::Push(unsigned value) { Push(static_cast<int>(value)); }

void CScriptCall::Push(bool value)
{
    sq_pushbool(SquirrelVM::_VM, value);
    ++m_numArgs;
}

void CScriptCall::Push(const char* text)
{
    // A length of -1 makes the VM measure the text itself, so it must end in a NUL.
    sq_pushstring(SquirrelVM::_VM, text, -1);
    ++m_numArgs;
}

void CScriptCall::Push(const CScriptString& value) { Push(value.AsScriptObject()); }

void CScriptCall::Push(const CScriptObject& value)
{
    sq_pushobject(SquirrelVM::_VM, value.GetObject());
    ++m_numArgs;
}

void CScriptCall::Push(void* pointer)
{
    sq_pushuserpointer(SquirrelVM::_VM, pointer);
    ++m_numArgs;
}

void CScriptCall::PushCallHeader(const CScriptObject& function, const CScriptObject& self)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_pushobject(vm, function.GetObject());
    sq_pushobject(vm, self.GetObject());
}

// The method's handle goes at once; the stack copy keeps it alive for the call.
CScriptCall CScriptCallObject::CallMethod(const char* name)
{
    // If the caller ignores the returned object, it is destroyed at the end of the full expression
    // and the call runs there.
    CScriptCall::PushCallHeader(GetSubElement(name), *this);
    return CScriptCall();
}

CScriptCall CScriptCallObject::CallMethod(const CScriptString& name)
{
    CScriptCall::PushCallHeader(GetSubElement(name), *this);
    return CScriptCall();
}

CScriptCall CScriptCallObject::Call()
{
    CScriptCall::PushCallHeader(*this, GetScriptHostRootTable());
    return CScriptCall();
}

CScriptCallObject& CScriptCallObject::SubElement(const char* name)
{
    // The slot is fetched from the old value before the handle is replaced. The parent is not
    // remembered: after SubElement("a").SubElement("b"), Call runs b with the root table as
    // `this`, whereas CallMethod("b") on a would pass a.
    SetValue(GetSubElement(name));
    return *this;
}

CScriptCallObject& CScriptCallObject::SubElement(const CScriptString& name)
{
    SetValue(GetSubElement(name));
    return *this;
}
