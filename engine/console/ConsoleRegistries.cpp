// The registries that every console variable enters during static
// initialisation. They carry init priorities below the default one, so they
// are built before any variable of any translation unit, whatever the link
// order, and destroyed after the last of them: the command registry first,
// then the name buffer of the prefix searches, the variable registry and the
// prefix of the default commands. The gap between the buffer and the
// variable registry is where the command names are built.
#include "engine/console/Commands.h"
#include "engine/console/Vars.h"

__attribute__((init_priority(136))) CCommands GCommands;
__attribute__((init_priority(137))) String GStringsBuffer[1024];
__attribute__((init_priority(140))) CVars GVars;
__attribute__((init_priority(141))) const String GVarDefaultPrefix("default:");

CVarsDestroyer::~CVarsDestroyer() { CVars::s_tornDown = true; }
