/*
 * Defines the observer functions with empty bodies and attaches all but the sword's to their
 * console variables, so a change to one of those variables makes a call that has no effect. The
 * function names are the same as in SettingObservers.cpp, so a program can link only one of the
 * two sources.
 */
#include "engine/shell/SettingObserversStandIn.h"

#include "engine/console/CVar.h"
#include "engine/shell/ShellGlobals.h"

void OnAnisotropyChanged(String, CVar*) {}
void OnGammaChanged(String, CVar*) {}
void OnVRestrictViewportChanged(String, CVar*) {}
void OnVDebugPhysicsCollisionsChanged(String, CVar*) {}
void OnVShadowsQualityChanged(String, CVar*) {}
void OnFullscreenModesChanged(String, CVar*) {}
void OnAAQualityChanged(String, CVar*) {}
void OnPPQualityChanged(String, CVar*) {}
void OnParticleQualityChanged(String, CVar*) {}
void OnTextureQualityChanged(String, CVar*) {}
void OnVRemainsQualityChanged(String, CVar*) {}
void OnVPhysicsQualityChanged(String, CVar*) {}
void OnVFoliageQualityChanged(String, CVar*) {}
void OnForceStereoChanged(String, CVar*) {}
void OnVEnableRecorderChanged(String, CVar*) {}
void OnSendCrashReportChanged(String, CVar*) {}
// Not attached below, but defined so that code which names it still links.
void OnVPlayerSwordChanged(String, CVar*) {}

// ResetForceStereo has no counterpart here, so a program that calls it needs the other source.
void RegisterSettingObservers()
{
    VAnisotropy.Observe(&OnAnisotropyChanged);
    VGamma.Observe(&OnGammaChanged);
    VRestrictViewport.Observe(&OnVRestrictViewportChanged);
    VDebugPhysicsCollisions.Observe(&OnVDebugPhysicsCollisionsChanged);
    VShadowsQuality.Observe(&OnVShadowsQualityChanged);
    VFullscreenModes.Observe(&OnFullscreenModesChanged);
    VAAQuality.Observe(&OnAAQualityChanged);
    VPPQuality.Observe(&OnPPQualityChanged);
    VParticleQuality.Observe(&OnParticleQualityChanged);
    VTexQuality.Observe(&OnTextureQualityChanged);
    VRemainsQuality.Observe(&OnVRemainsQualityChanged);
    VPhysicsQuality.Observe(&OnVPhysicsQualityChanged);
    VFoliageQuality.Observe(&OnVFoliageQualityChanged);
    VForceStereo.Observe(&OnForceStereoChanged);
    VRecorderEnable.Observe(&OnVEnableRecorderChanged);
    VDebugSendCrashReport.Observe(&OnSendCrashReportChanged);
}
