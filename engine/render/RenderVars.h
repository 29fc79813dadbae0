#pragma once
// The console variables the graphics driver and the renderer read; globals
// of the game's globals unit, which every program linking the engine links
// too.

#include "core/base/String.h"

class CVar;

extern CVar VAnisotropy; // "r_anisotropy", 0 to 4: anisotropy of samplers 0 and 1
extern CVar VVsync;      // "r_vsync", read at every end of frame

// The window and the video mode.
extern CVar VFullscreen;          // "r_fullscreen"
extern CVar VFullscreenMonitor;   // "r_fullscreen_monitor", forced to 0 at start-up
extern CVar VFullscreenAspect;    // "r_fullscreen_aspect", aspect class 0 to 3 or empty
extern CVar VFullscreenModes;     // "r_fullscreen_modes", "<width>x<height>"
extern CVar VFullscreenRefreshes; // "r_fullscreen_refreshes", "<numerator>/<denominator>"
extern CVar VWindowWidth;         // "r_win_width"
extern CVar VWindowHeight;        // "r_win_height"
extern CVar VWindowPosX;          // "r_win_pos_x"
extern CVar VWindowPosY;          // "r_win_pos_y"
extern CVar VWindowFixedSize;     // "r_win_fixed_size", read-only
extern CVar VTrippleBuffering;    // "r_tripple_buffering"
extern CVar VUseSteam;            // "s_use_steam", read-only
extern CVar VShadowsRes;          // "r_shadows_res", the shadow map's size

// Raised (asynchronously) when the output size or safe region changes.
extern const String GEventViewportResized; // "eventViewportResized"

// Read by the renderer's frame cycle.
extern CVar VDrawWeapon;        // "r_draw_weapon": the first-person weapon is drawn
extern CVar VMipLOD;            // "r_mip_lod", -2 to 2: mipmap bias of the frame
extern CVar VDecalsZBias;       // "r_decals_z_bias": depth bias of the camera's decals
extern CVar VDecalsZBiasWeapon; // "r_decals_z_bias_weapon": depth bias of the weapon's decals
