// The visual effects, until they are built: nothing is left here but the
// header's inline stand-in (the instance renderer).
#include "engine/effects/EffectsStandIn.h"
