#pragma once
// The console variables the video layer reads; globals of the game's globals
// unit, which every program linking the video layer links too.

class CVar;

extern CVar VSoundVolume;         // "s_sound_volume": the sound engine's master volume
extern CVar VCutsceneSoundVolume; // "s_sound_cutscenevolume": the level of cutscene videos
