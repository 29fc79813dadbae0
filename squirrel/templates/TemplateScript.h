#pragma once
// The small pieces every template operation shares: calls into the template
// scripts of the root table (q_Templates, q_Editor, q_Common, looked up on
// every call), the text of a script result, and taking a table's own copy of
// a slot it only inherits.
//
// Failure: a failed call is logged by the call layer and yields null.
// Threads: only the thread that runs the VM.

#include "core/base/String.h"
#include "squirrel/host/ScriptCall.h"

// Starts the call object.function(...) with the object as `this`.
CScriptCall CallTemplateScript(const char* object, const char* function);

// The string's text; the empty text for any other value.
String ScriptText(const CScriptObject& value);

// Makes the table own its slot `name`: when the slot is only inherited
// through delegates, a deep clone of the inherited value becomes the own slot,
// so later edits never reach the ancestor that holds the original. Returns
// the own value (null when the slot exists nowhere or the clone failed).
CScriptObject OwnSlot(CScriptObject& table, const char* name);
