// Stand-in for two stages of the world tick that later world work builds:
// the dissolve bookkeeping (no mesh is ever stored to dissolve yet, so there
// is nothing to start) and the mirror update (no mirror entity exists yet,
// so there is no effective mirror to blend). Each records its name in
// GStandInCalls. The world's dissolve bookkeeping and mirrors replace this
// file.
#include "core/log/StandInCalls.h"
#include "engine/world/World.h"

void CWorld::EntityDissolveManager() { GStandInCalls.Record("CWorld::EntityDissolveManager"); }

void CWorld::UpdateMirror() { GStandInCalls.Record("CWorld::UpdateMirror"); }
