#pragma once
// Calls on the player's script object, the member qm_User of the script world
// object. Without a world or a player the call is not made and answers null
// (false, 0), as a failed call would.
//
// Threads: main thread only.

#include "engine/shell/ScriptCalls.h"
#include "squirrel/host/ScriptCall.h"

namespace UserScript
{
template <class... TArgs>
CScriptObject Call(const char* method, const TArgs&... args)
{
    const CScriptObject user = ShellScripts::GetUser();
    if (user.IsNull())
        return CScriptObject();
    CScriptCall call = CScriptCallObject(user).CallMethod(method);
    (call.Argument(args), ...);
    return call.ReturnValue();
}

template <class... TArgs>
bool CallBool(const char* method, const TArgs&... args)
{
    return Call(method, args...).GetBool();
}
} // namespace UserScript
