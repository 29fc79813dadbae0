// Stand-in for a stage of the world tick that later world work builds: the
// mirror update (no mirror entity exists yet, so there is no effective
// mirror to blend). It records its name in GStandInCalls. The world's
// mirrors replace this file.
#include "core/log/StandInCalls.h"
#include "engine/world/World.h"

void CWorld::UpdateMirror() { GStandInCalls.Record("CWorld::UpdateMirror"); }
