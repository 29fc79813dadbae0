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

// Switches of single passes and of the refraction copies (debugging).
extern CVar VDrawOpaques;                   // "r_draw_opaques"
extern CVar VDrawOpaquesSkyBox;             // "r_draw_opaques_skybox"
extern CVar VDrawDecals;                    // "r_draw_decals"
extern CVar VDrawWaterSS;                   // "r_draw_water_ss"
extern CVar VDrawWaterSSParticles;          // "r_draw_water_ss_particles"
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

// The sun's cascades and the local shadow maps.
extern CVar VShadowsSpot;                    // "r_shadows_spot"
extern CVar VShadowsPoint;                   // "r_shadows_point"
extern CVar VShadowsCSMSplitFactor;          // "r_shadows_csm_split_factor": uniform (0) to logarithmic (1) splits
extern CVar VShadowsCSMZMinOffset;           // "r_shadows_csm_z_min_offset": every cascade's depth towards the sun
extern CVar VShadowsCSMForceShadowRange;     // "r_shadows_csm_force_shadow_range": above 0.0001 overrides the scene's
extern CVar VShadowsCSMDepthBias;            // "r_shadows_csm_depth_bias"
extern CVar VShadowsCSMSlopeDepthBias;       // "r_shadows_csm_depth_slope_bias"
extern CVar VShadowsCSMViewDepthBias;        // "r_shadows_csm_depth_view_bias"
extern CVar VShadowsLocalDepthBias;          // "r_shadows_local_depth_bias"
extern CVar VShadowsLocalSlopeDepthBias;     // "r_shadows_local_depth_slope_bias"
extern CVar VShadowsLocalViewDepthBias;      // "r_shadows_local_depth_view_bias"
extern CVar VShadowsLocalForceRes;           // "r_shadows_local_force_res"
extern CVar VDrawLights;                     // "r_draw_lights"
extern CVar VDrawLightsDirectional;          // "r_draw_lights_directional"
extern CVar VDrawLightsDirectionalProjector; // "r_draw_lights_directional_projector"
extern CVar VDrawLightsAmbientCube;          // "r_draw_lights_ambient_cube"
extern CVar VDrawLightsParticle;             // "r_draw_lights_particle"

// SSAO.
extern CVar VSSAOMaxRadius;                       // "r_ssao_max_radius"
extern CVar VSSAODistanceScaleBias;               // "r_ssao_distance_scale_bias"
extern CVar VSSAOConstantBias;                    // "r_ssao_constant_bias"
extern CVar VSSAOTemporalEnabled;                 // "r_ssao_temporal_enabled"
extern CVar VSSAOTemporalFadeSpeed;               // "r_ssao_temporal_fade_speed"
extern CVar VSSAOUpsampleDiffsSumWeightThreshold; // "r_ssao_upsample_diffs_sum_weight_threshold"

// Post-processing chain, flares and lens flares.
extern CVar VPPEnable;               // "pp_enable"
extern CVar VPPGlowEnable;           // "pp_glow_enable"
extern CVar VPPGlowBlurEnable;       // "pp_glow_blur_enable"
extern CVar VPPBlurEnable;           // "pp_blur_enable"
extern CVar VPPFilmGrainEnable;      // "pp_film_grain_enable"
extern CVar VPPDofForceQuality;      // "pp_dof_force_quality"
extern CVar VFXAA;                   // "r_fxaa"
extern CVar VDrawLensFlares;         // "r_draw_lens_flares"
extern CVar VLensFlaresBlurStrength; // "r_lens_flares_blur_strength"
extern CVar VDrawFlareOcclusion;     // "r_draw_flare_occlusion"

// The scene parameters' render copy.
extern CVar VPPSharpenEnable;      // "pp_sharpen_enable"
extern CVar VPPScreenBlurEnable;   // "pp_screen_blur_enable"
extern CVar VPPCAEnable;           // "pp_ca_enable"
extern CVar VPPCAForceVal;         // "pp_ca_force_val"
extern CVar VPPSunShaftsEnable;    // "pp_sun_shafts_enable"
extern CVar VPPRadialBlurEnable;   // "pp_radial_blur_enable"
extern CVar VPPDofEnable;          // "pp_dof_enable"
extern CVar VPPColorGradingEnable; // "pp_color_grading_enable"
