#pragma once
// The console variables of the program: one global CVar per row of the
// GlobalVars*.inc tables, built by the globals unit (Globals.cpp) in the
// order of those tables and destroyed in reverse order at exit. Engine code
// that reads a variable declares it in an engine-level header instead
// (engine/console/Globals.h); the definition is here all the same.

#include "engine/console/CVar.h"

#define IRONVALE_CVAR(global, ...) extern CVar global;
#define IRONVALE_CVAR_STEPPED(global, ...) extern CVar global;
#define IRONVALE_CVAR_CHOICES(global, ...) extern CVar global;
#define IRONVALE_CVAR_LABELS(global, ...) extern CVar global;
#include "game/GlobalVarsRender.inc"
#include "game/GlobalVarsDraw.inc"
#include "game/GlobalVarsEffects.inc"
#include "game/GlobalVarsPhysicsInput.inc"
#include "game/GlobalVarsSystem.inc"
#include "game/GlobalVarsInterface.inc"
#include "game/GlobalVarsDebug.inc"
#include "game/GlobalVarsGame.inc"
#undef IRONVALE_CVAR
#undef IRONVALE_CVAR_STEPPED
#undef IRONVALE_CVAR_CHOICES
#undef IRONVALE_CVAR_LABELS

// The labels of r_debug_view's choices, built just before it.
extern const String DebugViewModeNames[5];
