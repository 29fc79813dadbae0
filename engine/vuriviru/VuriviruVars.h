#pragma once
// The console variables the Vuriviru manager and renderer read; globals of
// the game's globals unit, which every program linking the engine links too.

class CVar;

extern CVar VDrawVuriviru;          // "r_draw_vuriviru": the objects are drawn at all
extern CVar VDebugVuriviru;         // "d_vuriviru": debug outlines and, above 3, missing items logged
extern CVar VVuriviruPPEnable;      // "r_vuriviru_pp_enable"
extern CVar VVuriviruPPMinDistance; // "r_vuriviru_pp_min_distance"
extern CVar VVuriviruForceRes;      // "r_vuriviru_force_res"
extern CVar VShowBoxVuriviruChunks; // "r_show_box_vuriviru_chunks"
