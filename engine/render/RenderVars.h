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

// Culling and texture streaming.
extern CVar VVis;        // "r_vis": 1 frustum-culls the fragments with flag 1 as they are filed
extern CVar VTexInRange; // "r_tex_in_range": streaming textures used nearer than this load their full data
extern CVar VTexLRUSize; // "r_tex_lru_size": megabytes of full data kept for out-of-range textures

// Sorting and sort-list drawing.
extern CVar VSort;                  // "r_sort": 0 keeps every group in fill order
extern CVar VShadowsCasterCullSize; // "r_shadows_caster_cull_size": least projected size in the far cascade

// The views and the global constant buffer.
extern CVar VSSAO;                      // "r_ssao"
extern CVar VDrawOverlay;               // "r_draw_overlay"
extern CVar VDrawHUD;                   // "r_draw_hud"
extern CVar VDrawHUDRefraction;         // "r_draw_hud_refraction"
extern CVar VDrawHUDConsole;            // "r_draw_hud_console"
extern CVar VBlinkEnabled;              // "r_blink_enabled"
extern CVar VBlinkDelay1;               // "r_blink_delay_1"
extern CVar VBlinkDelay2;               // "r_blink_delay_2"
extern CVar VBlinkDuration1;            // "r_blink_duration_1"
extern CVar VBlinkDuration2;            // "r_blink_duration_2"
extern CVar VBlinkFrequency1;           // "r_blink_frequency_1"
extern CVar VBlinkFrequency2;           // "r_blink_frequency_2"
extern CVar VBlinkPeaks1;               // "r_blink_peaks_1"
extern CVar VBlinkPeaks2;               // "r_blink_peaks_2"
extern CVar VBlinkAmplitude1;           // "r_blink_amplitude_1"
extern CVar VBlinkAmplitude2;           // "r_blink_amplitude_2"
extern CVar VBlinkColor1;               // "r_blink_color_1"
extern CVar VBlinkColor2;               // "r_blink_color_2"
extern CVar VOutlineOccludedMultiplier; // "r_outline_occluded_multiplier"
extern CVar VOutlineOccludedSeparation; // "r_outline_occluded_separation"

// Outlines.
extern CVar VDrawOutlines;      // "r_draw_outlines"
extern CVar VOutlineColor1;     // "r_outline_color_1"
extern CVar VOutlineColor2;     // "r_outline_color_2"
extern CVar VOutlineColor3;     // "r_outline_color_3"
extern CVar VOutlineIntensity1; // "r_outline_intensity_1"
extern CVar VOutlineIntensity2; // "r_outline_intensity_2"
extern CVar VOutlineIntensity3; // "r_outline_intensity_3"

// The stereo shift.
extern CVar VStereoEnable;        // "r_stereo_enable"
extern CVar VStereoConvergence;   // "r_stereo_convergence"
extern CVar VStereoEyeSeparation; // "r_stereo_eye_separation"
extern CVar VStereoSeparation;    // "r_stereo_separation"

// The passes of later work, in their least form.
extern CVar VDrawOpaques;                   // "r_draw_opaques"
extern CVar VDrawOpaquesSkyBox;             // "r_draw_opaques_skybox"
extern CVar VDrawDecals;                    // "r_draw_decals"
extern CVar VDrawWaterSS;                   // "r_draw_water_ss"
extern CVar VDrawInvisibleSunShaftBlockers; // "r_draw_invisible_sun_shaft_blockers"
extern CVar VDrawTranslucentsGun;           // "r_draw_translucents_gun"
extern CVar VDrawTranslucentsGun2;          // "r_draw_translucents_gun2"
extern CVar VRefraction;                    // "r_refraction"
extern CVar VRefractionHUD;                 // "r_refraction_hud"
extern CVar VRefractionDecals;              // "r_refraction_decals"
extern CVar VRefractionForceFSCopy;         // "r_refraction_force_fs_copy"
extern CVar VVuriviruTextPartialClear;      // "r_vuriviru_text_partial_clear"

// Deferred lighting.
extern CVar VLightsForceCamInter;    // "r_lights_force_cam_inter": 1 every volume seen from outside, 2 from inside
extern CVar VLightingMultiplicative; // "r_lighting_multiplicative": modulator lights are drawn
extern CVar VShadows;                // "r_shadows"
extern CVar VShadowsDirectional;     // "r_shadows_directional"
extern CVar VShadowsFiltering;       // "r_shadows_filtering": filtered variants of shadowed lights
