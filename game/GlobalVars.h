#pragma once
// The console variables of the program: one global CVar per row of the
// GlobalVars*.inc tables (GlobalVarsTables.inc lists them), built by the globals unit (Globals.cpp) in the
// order of those tables and destroyed in reverse order at exit. Engine code
// that reads a variable finds it declared once, in the header of the
// subsystem that owns it (engine/console/Globals.h, engine/shell/ShellGlobals.h,
// engine/input/InputVars.h, engine/resource/ResourceVars.h,
// engine/render/RenderVars.h); the definition is here all the same.

#include "engine/console/CVar.h"

#define IRONVALE_CVAR(global, ...) extern CVar global;
#define IRONVALE_CVAR_STEPPED(global, ...) extern CVar global;
#define IRONVALE_CVAR_CHOICES(global, ...) extern CVar global;
#define IRONVALE_CVAR_LABELS(global, ...) extern CVar global;
#define IRONVALE_LABEL_TEXTS(global, ...) extern const String global[];
#include "game/GlobalVarsTables.inc"
#undef IRONVALE_LABEL_TEXTS
#undef IRONVALE_CVAR
#undef IRONVALE_CVAR_STEPPED
#undef IRONVALE_CVAR_CHOICES
#undef IRONVALE_CVAR_LABELS
