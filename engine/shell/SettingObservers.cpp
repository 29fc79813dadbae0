// The setting observers. Each preset is a table of target variables and one
// row of value texts per quality level, written in column order.
#include "engine/shell/SettingObservers.h"

#include "engine/console/CVar.h"
#include "engine/physics/PhysicsDebugCollisions.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceVars.h"
#include "engine/shell/ScriptCalls.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/video/VideoPlayer.h"
#include "engine/menus/state/GameMenuManagerState.h"
#include "squirrel/host/ScriptInterface.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Writes row `level` of values into targets; a level outside the rows
// changes nothing. Read-only targets refuse unless force is set.
template <size_t Columns, size_t Rows>
void ApplyPreset(CVar* const (&targets)[Columns], const char* const (&values)[Rows][Columns], int level, bool force)
{
    // With the three shadow rows, levels 0 to 2 pass, while -1 or 3 returns before any target is
    // touched.
    if (level < 0 || level >= static_cast<int>(Rows))
        return;
    // Columns is deduced from both arrays, so a table whose width differs from its target list
    // does not compile. A row with too few texts does compile and ends in null pointers, so each
    // row must be written out in full.
    for (size_t column = 0; column < Columns; ++column)
    {
        const String text(values[level][column]);
        if (force)
            targets[column]->ForceSet(text);
        else
            targets[column]->Set(text);
    }
}

CVar* const ShadowTargets[] = {&VShadowsSpot, &VShadowsPoint, &VShadowsRes, &VShadowsFiltering};
// Level 2 differs from level 1 only in the third column, VShadowsRes: 2048 against 1024.
const char* const ShadowLevels[][4] = {
    {"0", "0", "1024", "0"},
    {"1", "1", "1024", "1"},
    {"1", "1", "2048", "1"},
};

CVar* const PostProcessTargets[] = {&VPPSunShaftsEnable,  &VPPGlowEnable, &VDrawLensFlares,    &VPPSharpenEnable,
                                    &VPPRadialBlurEnable, &VPPDofEnable,  &VDrawHUDRefraction, &VPPScreenBlurEnable};
// The last two columns are "1" in every row, so choosing any level switches VDrawHUDRefraction and
// VPPScreenBlurEnable back on.
const char* const PostProcessLevels[][8] = {
    {"0", "0", "0", "0", "0", "0", "1", "1"},
    {"0", "1", "1", "1", "1", "0", "1", "1"},
    {"1", "1", "1", "1", "1", "1", "1", "1"},
};

// p_particles_cache is read-only: the ordinary set leaves it as configured.
CVar* const ParticleTargets[] = {&VOffscreenEnable, &VPhysicsParticles, &VPhysicsParticlesCache, &VPPDofTranslucents,
                                 &VParticleGlobalSpawnMultiplier};
// The first and fourth columns swap at the top level: VOffscreenEnable drops to 0 just where
// VPPDofTranslucents becomes 1.
const char* const ParticleLevels[][5] = {
    {"1", "0.0", "0.0", "0", "0.3"},
    {"1", "0.5", "10.0", "0", "0.6"},
    {"1", "1.0", "20.0", "0", "1.0"},
    {"0", "1.0", "20.0", "1", "1.0"},
};

CVar* const FoliageTargets[] = {&VDrawFoliage, &VLODFoliage, &VFoliageRangeMultiplier};
// VLODFoliage falls as the level rises: 1 at levels 0 and 1, 0 at levels 2 and 3. Level 3 differs
// from level 2 only in the range multiplier.
const char* const FoliageLevels[][3] = {
    {"0", "1", "1.0"},
    {"1", "1", "1.0"},
    {"1", "0", "1.0"},
    {"1", "0", "2.0"},
};

CVar* const RemainsTargets[] = {&VAutodeleteMeshesMinTime, &VAutodeletePartsTime, &VAutodeleteMeshesLimit,
                                &VAutodeleteMeshesLimit_Large, &VAutodeleteSkinnedMeshes_MaxOnLevel};
// The four rows match the clamp to 0..3 in OnVRemainsQualityChanged; a fifth row would stay out of
// reach until that bound is raised too.
const char* const RemainsLevels[][5] = {
    {"1.0", "10.0", "10", "20", "3"},
    {"2.5", "18.0", "25", "50", "5"},
    {"4.0", "25.0", "35", "70", "8"},
    {"5.5", "35.0", "45", "90", "12"},
};
} // namespace

void OnAnisotropyChanged(String, CVar*) { GRender.CmdRenderCVarChanged(); }

void OnGammaChanged(String, CVar* variable) { GRender.CmdSetVideoOutGamma(variable->GetFloat()); }

void OnVRestrictViewportChanged(String, CVar*) { GRender.UpdateViewport(false); }

void OnVDebugPhysicsCollisionsChanged(String, CVar* variable)
{
    // A reference to the system object's pointer, so the assignments below change the member
    // itself.
    CDebugPhysicsCollisions*& debugger = GSystem.m_physicsCollisionDebugger;
    if (variable->GetInt() != 0)
    {
        // Going from 1 to 2 keeps the existing object instead of building a second one and losing
        // the first.
        if (!debugger)
            debugger = new CDebugPhysicsCollisions();
        return;
    }
    if (debugger)
    {
        // Restore needs the living object, so it comes before the delete. The null afterwards lets
        // a later nonzero value build a new one and makes a second 0 do nothing.
        debugger->Restore();
        delete debugger;
        debugger = nullptr;
    }
}

void OnVShadowsQualityChanged(String, CVar* variable)
{
    ApplyPreset(ShadowTargets, ShadowLevels, variable->GetInt(), false);
}

void OnFullscreenModesChanged(String, CVar*) {}

void OnAAQualityChanged(String, CVar* variable)
{
    // Only level 1 turns VFXAA on. A value outside 0 to 3, such as 4 or -1, leaves it as it was.
    const int level = variable->GetInt();
    if (level == 1)
        VFXAA.Set(1);
    else if (level == 0 || level == 2 || level == 3)
        VFXAA.Set(0);
}

void OnPPQualityChanged(String, CVar* variable)
{
    ApplyPreset(PostProcessTargets, PostProcessLevels, variable->GetInt(), false);
}

void OnParticleQualityChanged(String, CVar* variable)
{
    ApplyPreset(ParticleTargets, ParticleLevels, variable->GetInt(), false);
}

void OnTextureQualityChanged(String, CVar* variable)
{
    const int level = variable->GetInt();
    // Level 0 gives 800, level 1 gives 300 and all other values, negative ones included, give 100.
    // Unlike the table presets, no value leaves the target alone.
    VTexLRUSize.Set(level == 0 ? 800 : level == 1 ? 300 : 100);
}

void OnVRemainsQualityChanged(String, CVar* variable)
{
    // Out-of-range values snap to the nearest row here: -5 applies row 0 and 9 applies row 3. The
    // set is forced, so read-only targets are written as well.
    ApplyPreset(RemainsTargets, RemainsLevels, std::clamp(variable->GetInt(), 0, 3), true);
}

void OnVPhysicsQualityChanged(String, CVar* variable)
{
    // Any value above 0 selects the higher pair. Both numbers double together, which keeps their
    // ratio at 4/60 = 8/120 = 1/15; changing one alone would break that.
    const bool ultra = variable->GetInt() > 0;
    VPhysicsFPS.ForceSet(ultra ? 120 : 60);
    VPhysicsMaxSteps.ForceSet(ultra ? 8 : 4);
}

void OnVFoliageQualityChanged(String, CVar* variable)
{
    ApplyPreset(FoliageTargets, FoliageLevels, variable->GetInt(), false);
}

void OnForceStereoChanged(String, CVar*) {}

void OnVEnableRecorderChanged(String, CVar* variable) { GSystem.SetRecorderEnabled(variable->GetInt() != 0); }

void OnSendCrashReportChanged(String, CVar*) {}

void OnVPlayerSwordChanged(String, CVar* variable)
{
    const CVar::ChoiceList& choices = variable->GetInformation().m_choices;
    // The fallback below takes choices[0], which an empty list does not have.
    if (choices.Empty())
        return;
    // The options are stored as UniString, so the value is converted once before the loop to be
    // comparable.
    const UniString value = UniString::FromString(variable->GetValue());
    for (const TPair<UniString, UniString>& choice : choices)
    {
        if (choice.first == value)
            return;
    }
    // The first option is the fallback: with options a and b, a stored c becomes a. Reordering the
    // list therefore changes what an unlisted value turns into.
    variable->ForceSet(String::FromLocString(choices[0].first));
}

void RegisterSettingObservers()
{
    // Each line ties one variable to one function; an observer without a line here runs only if
    // other code attaches it.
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

void ResetForceStereo()
{
    // Only the application's engine is replaced, not the silent one.
    if (GSoundEngine == &SilentSoundEngine())
        return;
    // The mark stays set over the whole exchange, so a return added further down must also reach
    // UnmarkForWrite.
    CSoundEngine::MarkForWrite();
    // The scripts get this call while the old engine still exists, before the delete below.
    ShellScripts::Call(GSquirrel.m_world, "PurgeCache");
    DeleteSoundEngine();
    GSoundEngine = new CSoundEngine;
    GSoundEngine->Init();
    // Comes after Init, so that the video player is set up against the new engine and not the
    // deleted one.
    GVideoPlayer.SetSoundSystem();
    // Either script object may still be null; Call then skips it and the restart completes all the
    // same.
    ShellScripts::Call(GSquirrel.m_world, "SoundInit");
    ShellScripts::Call(GameMenuState().m_scriptMenuManager, "SoundInit");
    CSoundEngine::UnmarkForWrite();
}
