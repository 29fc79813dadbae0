#pragma once
// Stand-in for the setting observers until they are built: the observer
// functions under their real names, each empty, and their registration on the
// observed console variables (done by start-up). The setting observers
// replace this file and its source.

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
void OnVPlayerSwordChanged(String name, CVar* variable);

// The observers of the quality and system settings, in start-up's order.
void RegisterSettingObservers();
