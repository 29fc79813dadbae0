#include "engine/sound/SoundEngineStandIn.h"

CSoundEngine GSoundEngine;
