#pragma once
// The globals of the game's globals unit that the application shell reads:
// console variables, event names, menu ids and the local folders. Every
// program that links the shell links that unit (game_globals) as well. The
// variables of other subsystems that the shell also reads are declared once,
// in their owners' headers: engine/input/InputVars.h,
// engine/resource/ResourceVars.h, engine/render/RenderVars.h,
// engine/world/WorldVars.h, engine/physics/PhysicsVars.h, engine/sound/SoundVars.h,
// engine/effects/ParticleVars.h and engine/console/Globals.h.

#include "core/base/String.h"
#include "engine/effects/ParticleVars.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/render/RenderVars.h"
#include "engine/sound/SoundVars.h"
#include "engine/world/WorldVars.h"

class CVar;

// --- Console variables ---
extern CVar VMouseRawInput;          // "s_mouse_raw_input"
extern CVar VAutoStartMenu;          // "d_auto_start_menu"
extern CVar VDebugMainMenuDisabled;  // "d_disable_main_menu"
extern CVar VLoadStreamingLock;      // "s_load_streaming_lock"
extern CVar VGameAutoPause;          // "g_autopause_enabled"
extern CVar VUseMyDocumentsProfiles; // "s_use_my_documents"
extern CVar VUIEnabled;              // "ui_enabled"
extern CVar VDebugFrameDelay;        // "d_frame_delay"
extern CVar VShowFPS;                // "r_show_fps"
extern CVar VShowSystemStats;        // "r_show_system_stats"
extern CVar VSafeRegionRatio;        // "s_safe_region_ratio"
extern CVar VDebugDrawMenuLevel;     // "d_draw_menu_level"
extern CVar VDebugVideoPlayer;       // "d_video_player"
extern CVar VDrawFoliage;            // "r_draw_foliage"
extern CVar VLanguage;               // "s_language"
extern CVar VPlayerSword;            // "g_player_sword"
extern CVar VFoliageQuality;         // "r_foliage_quality"
extern CVar VShadowsQuality;         // "r_shadows_quality"
extern CVar VRemainsQuality;         // "g_remains_quality"
extern CVar VGamma;                  // "r_gamma"
extern CVar VPPQuality;              // "pp_quality"
extern CVar VParticleQuality;        // "r_particle_quality"
extern CVar VPhysicsQuality;         // "g_physics_quality"
extern CVar VRestrictViewport;       // "r_restrict_viewport"
extern CVar VDebugPhysicsCollisions; // "d_physics_collisions"
extern CVar VAAQuality;              // "r_aa_quality"
extern CVar VRecorderEnable;         // "s_recorder_enable"
extern CVar VDebugSendCrashReport;   // "s_debug_send_crash_report"
extern CVar VRecorderFreq;           // "s_recorder_freq"
// Photographs the start prompt before d_auto_start_menu may answer it.
extern CVar VDebugScreenshotStartPrompt; // "d_screenshot_start_prompt"
// Targets of the quality presets.
extern CVar VPPDofTranslucents;                  // "pp_dof_translucents"
extern CVar VAutodeleteSkinnedMeshes_MaxOnLevel; // "g_autodelete_skinned_meshes_max_onlevel"
extern CVar VLODFoliage;                         // "r_lod_foliage"
extern CVar VFoliageRangeMultiplier;             // "r_foliage_range_multiplier"
// Option variables that the language refresh gives localised choice lists.
extern CVar VKatanaUseMouseDirection; // "g_katana_mouse_direction"
extern CVar VHudExpBonusMessages;     // "s_hud_exp_bonus_messages"

// --- Event names ---
extern const String GEventExecAutoexec;       // "eventExecAutoexec"
extern const String GEventRunBenchmark;       // "eventRunBenchmark"
extern const String GEventSystemInitFinalize; // "eventSystemInitFinalize"
extern const String GEventPushMainMenu;       // "eventPushMainMenu"

// --- Menu ids ---
extern const String GMenuGameIdMain; // "main"
extern const String GMenuGameIdExit; // "exit"

// --- Local folders, set by CSystem::Init ---
extern String GDirectoryLocal;
extern String GDirectoryLocalCache;
extern String GDirectoryLocalScreenshots;
