// The visual effects, until they are built: nothing is left here but the
// header's inline stand-ins (the decal drawing).
#include "engine/effects/EffectsStandIn.h"
