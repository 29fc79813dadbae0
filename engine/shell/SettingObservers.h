#pragma once
// The observers of the user-facing quality and system settings: each turns a
// new value into values of other console variables (quality presets) or into
// calls on the renderer, the physics debug mode, the gameplay recorder and
// the sound engine. Start-up attaches them (RegisterSettingObservers; the
// sword observer only once the options exist).
//
// Failure: none reported; a preset level outside its table changes nothing.
//
// Threads: observers run on the thread that changed the variable (main
// thread, or the "Init" thread while start-up executes configuration files)
// and take no locks.

#include "core/base/String.h"

class CVar;

void OnAnisotropyChanged(String name, CVar* variable);
void OnGammaChanged(String name, CVar* variable);
void OnVRestrictViewportChanged(String name, CVar* variable);
void OnVDebugPhysicsCollisionsChanged(String name, CVar* variable);
void OnVShadowsQualityChanged(String name, CVar* variable);
void OnFullscreenModesChanged(String name, CVar* variable);
void OnAAQualityChanged(String name, CVar* variable);
void OnPPQualityChanged(String name, CVar* variable);
void OnParticleQualityChanged(String name, CVar* variable);
void OnTextureQualityChanged(String name, CVar* variable);
void OnVRemainsQualityChanged(String name, CVar* variable);
void OnVPhysicsQualityChanged(String name, CVar* variable);
void OnVFoliageQualityChanged(String name, CVar* variable);
void OnForceStereoChanged(String name, CVar* variable);
void OnVEnableRecorderChanged(String name, CVar* variable);
void OnSendCrashReportChanged(String name, CVar* variable);
// Keeps g_player_sword one of its listed options; a variable without options
// is left alone.
void OnVPlayerSwordChanged(String name, CVar* variable);

// Attaches the observers above (all but the sword's) in start-up's order.
void RegisterSettingObservers();

// Restarts the sound engine so that s_sound_forcestereo, read only when the
// engine starts, takes effect; the scripts re-create their sounds. Nothing
// happens while no sound engine runs.
void ResetForceStereo();
