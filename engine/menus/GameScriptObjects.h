#pragma once
// The game scripts' objects that the menu pages read, reached by the paths
// the scripts lay out: the root's "q_World" (else the world the scripts
// registered) and "q_levels"; the world's current area ("GetArea", null
// while no level is loaded) with its template "qm_Template"; the world's
// "qm_Area" for the level results; the user "qm_User" of the world and its
// profile "qm_Profile".
//
// Every path and read tolerates null, so that a page goes on with what it
// got: a missing slot or object gives null; a failed call (a missing
// method, a null object, a script error) is logged by the script host
// ("Problem running squirrel call!") and gives null; a number, bool or text
// read from null or from a value of another type gives 0, false or the
// empty text. Names are pre-registered script strings (GSQStr_...) or plain
// text; both reach the same slot or method.
//
// Thread-safety: main thread only (the script machine's thread).

#include "core/base/String.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/ScriptString.h"

namespace GameScriptObjects
{
// --- The objects ---
CScriptObject World();
// The level names in playing order.
CScriptObject Levels();
CScriptObject Area();
// The area's template table ("MissionObjectives", "Hints", "MissionPDA").
CScriptObject AreaTemplate();
// The world's "qm_Area" slot (statistics and totals of the level played).
CScriptObject WorldArea();
CScriptObject User();
CScriptObject Profile();

// --- Slots and calls ---
CScriptObject Slot(const CScriptObject& owner, const CScriptString& name);
CScriptObject Slot(const CScriptObject& owner, const char* name);

// Whether calls can be made at all: false before the script machine runs.
bool ScriptsRunning();

// The result of owner.name(args...); null when the call fails.
template <class TName, class... TArgs>
CScriptObject Call(const CScriptObject& owner, const TName& name, const TArgs&... args)
{
    if (!ScriptsRunning())
        return CScriptObject();
    CScriptCall call = CScriptCallObject(owner).CallMethod(name);
    (call.Argument(args), ...);
    return call.ReturnValue();
}

// --- Reads that never fail ---
// An integer, or a float cut to one; 0 otherwise.
int ReadInt(const CScriptObject& value);
float ReadFloat(const CScriptObject& value);
// Only a bool is true or false; anything else reads false.
bool ReadBool(const CScriptObject& value);
// A string's text; the empty text otherwise.
String ReadText(const CScriptObject& value);
} // namespace GameScriptObjects
