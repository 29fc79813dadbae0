// The registries that every console variable enters during static
// initialisation. They carry init priorities below the default one, so they
// are built before any variable of any translation unit, whatever the link
// order, and destroyed after the last of them: the command registry first,
// then the name buffer of the prefix searches, the variable registry and the
// prefix of the default commands.
#include "engine/console/Commands.h"
#include "engine/console/Vars.h"

__attribute__((init_priority(130))) CCommands GCommands;
__attribute__((init_priority(131))) String GStringsBuffer[1024];
__attribute__((init_priority(132))) CVars GVars;
__attribute__((init_priority(133))) const String GVarDefaultPrefix("default:");
