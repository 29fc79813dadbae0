// The one accessor of console variables that needs the script VM: the console
// knows nothing of scripts, so it is defined here, with the script handles.
#include "engine/console/CVar.h"
#include "squirrel/host/ScriptObject.h"

CScriptObject CVar::GetPChar() const { return CScriptObject(m_value.c_str()); }
