#pragma once
// The few script calls the application shell makes on the script world object
// and the menu manager's script object. A missing object answers like a
// failed call (null, false) without calling, so that a frame run before the
// scripts registered anything does not fill the log.
//
// Threads: whichever thread uses the script host at the time.

#include "squirrel/host/ScriptObject.h"

namespace ShellScripts
{
// The member qm_User of the script world object (null when none).
CScriptObject GetUser();
// The result of a method without arguments taken as a bool.
bool CallBool(const CScriptObject& object, const char* method);
// Calls a method without arguments and drops its result.
void Call(const CScriptObject& object, const char* method);
// The script world object's GetArea() is not null: a level is loaded.
bool IsAreaLoaded();
// Calls the script world object's SetPaused(paused).
void SetWorldPaused(bool paused);
} // namespace ShellScripts
