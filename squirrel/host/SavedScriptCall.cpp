/*
 * Records a script call in two lists of handles and replays it on demand. The recording methods
 * turn each name or value into a CScriptObject, append it and return the object for chaining.
 * DoSavedCall walks the path from the target, pushes the call header and then the arguments in
 * recorded order. It leaves the recording unchanged, so the same call can be made again.
 */
#include "squirrel/host/SavedScriptCall.h"

#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptString.h"

CSavedScriptCall& CSavedScriptCall::SubElement(const char* name)
{
    m_path.PushBack(CScriptObject(name));
    return *this;
}

CSavedScriptCall& CSavedScriptCall::SubElement(const CScriptString& name)
{
    m_path.PushBack(name.AsScriptObject());
    return *this;
}

CSavedScriptCall& CSavedScriptCall::Argument(float value) { return Argument(CScriptObject(value)); }
CSavedScriptCall& CSavedScriptCall::Argument(int value) { return Argument(CScriptObject(value)); }
CSavedScriptCall& CSavedScriptCall::Argument(unsigned value)
{
    return Argument(CScriptObject(static_cast<int>(value)));
}
CSavedScriptCall& CSavedScriptCall::Argument(bool value) { return Argument(CScriptObject(value)); }
CSavedScriptCall& CSavedScriptCall::Argument(const char* text) { return Argument(CScriptObject(text)); }
CSavedScriptCall& CSavedScriptCall::Argument(const CScriptString& value) { return Argument(value.AsScriptObject()); }

CSavedScriptCall& CSavedScriptCall::Argument(const CScriptObject& value)
{
    m_args.PushBack(value);
    return *this;
}

CScriptObject CSavedScriptCall::DoSavedCall() const
{
    CScriptCallObject current(m_target);
    const uint32_t count = m_path.Count();
    // Stops one name early, because the object before the last name becomes `this`. With the path
    // "a", "b" the loop moves current to target.a, and b is then called on it. Writing i + 1 <
    // count keeps an empty path from wrapping the unsigned count.
    for (uint32_t i = 0; i + 1 < count; ++i)
        current.SetValue(current.GetSubElement(m_path[i]));
    if (count)
        CScriptCall::PushCallHeader(current.GetSubElement(m_path[count - 1]), current);
    else
        CScriptCall::PushCallHeader(current, GetScriptHostRootTable());
    CScriptCall call;
    for (const CScriptObject& argument : m_args)
        call.Argument(argument);
    return call.ReturnValue();
}
