#pragma once
// The console variables the sound engine reads (defined with the other
// variables in the game's globals).

#include "engine/console/CVar.h"

extern CVar VNullSound;         // "s_null_sound": no project loads
extern CVar VSoundVolume;       // "s_sound_volume": the "master" category's volume
extern CVar VShowSoundStats;    // "s_sound_stats"
extern CVar VForceStereo;       // "s_sound_forcestereo": stereo output, read at start-up
extern CVar VForceMono;         // "s_sound_forcemono": mono output, read at start-up (wins over stereo)
extern CVar VMusicVolume;       // "s_sound_musicvolume"
extern CVar VVOVolume;          // "s_sound_VOvolume": the voice-over duckers' depth scale
extern CVar VSoundDopplerRatio; // "s_sound_dopplerratio": 0 turns the doppler term off
