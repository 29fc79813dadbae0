#pragma once
// The console variables the graphics driver reads; globals of the game's
// globals unit, which every program linking the engine links too.

class CVar;

extern CVar VAnisotropy; // "r_anisotropy", 0 to 4: anisotropy of samplers 0 and 1
extern CVar VVsync;      // "r_vsync", read at every end of frame

// Read by the renderer's frame cycle.
extern CVar VDrawWeapon;        // "r_draw_weapon": the first-person weapon is drawn
extern CVar VMipLOD;            // "r_mip_lod", -2 to 2: mipmap bias of the frame
extern CVar VDecalsZBias;       // "r_decals_z_bias": depth bias of the camera's decals
extern CVar VDecalsZBiasWeapon; // "r_decals_z_bias_weapon": depth bias of the weapon's decals
