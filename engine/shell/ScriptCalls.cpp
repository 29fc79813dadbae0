/*
 * Reaches script methods by testing the object for null and then chaining a call through
 * CScriptCallObject. The world object is read from GSquirrel at each call, so no copy of it is
 * kept here.
 */
#include "engine/shell/ScriptCalls.h"

#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

namespace ShellScripts
{
CScriptObject GetUser()
{
    if (GSquirrel.m_world.IsNull())
        return CScriptObject();
    return GSquirrel.m_world.GetSubElement("qm_User");
}

bool CallBool(const CScriptObject& object, const char* method)
{
    // The caller cannot tell a missing object from a method that answered false.
    if (object.IsNull())
        return false;
    return CScriptCallObject(object).CallMethod(method).ReturnValue().GetBool();
}

void Call(const CScriptObject& object, const char* method)
{
    if (!object.IsNull())
        CScriptCallObject(object).CallMethod(method).ReturnValue();
}

bool IsAreaLoaded()
{
    if (GSquirrel.m_world.IsNull())
        return false;
    return !CScriptCallObject(GSquirrel.m_world).CallMethod("GetArea").ReturnValue().IsNull();
}

void SetWorldPaused(bool paused)
{
    if (!GSquirrel.m_world.IsNull())
        CScriptCallObject(GSquirrel.m_world).CallMethod("SetPaused").Argument(paused).ReturnValue();
}
} // namespace ShellScripts
