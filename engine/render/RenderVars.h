#pragma once
// The console variables the graphics driver reads; globals of the game's
// globals unit, which every program linking the engine links too.

class CVar;

extern CVar VAnisotropy; // "r_anisotropy", 0 to 4: anisotropy of samplers 0 and 1
extern CVar VVsync;      // "r_vsync", read at every end of frame
