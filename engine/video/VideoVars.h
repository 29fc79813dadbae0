#pragma once
// The console variables the video layer reads; globals of the game's globals
// unit, which every program linking the video layer links too.

// The master volume ("s_sound_volume") is the sound engine's.
#include "engine/sound/SoundVars.h"

class CVar;

extern CVar VCutsceneSoundVolume; // "s_sound_cutscenevolume": the level of cutscene videos
