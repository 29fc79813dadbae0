// The visual effects, until they are built: nothing is left here but the
// header, which no longer holds a stand-in.
#include "engine/effects/EffectsStandIn.h"
