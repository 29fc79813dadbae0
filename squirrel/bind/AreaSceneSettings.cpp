// The scene settings: forwards to the scene parameters, the rain map, the
// water renderer and the camera, and the values they store directly.
#include "squirrel/bind/AreaSceneSettings.h"

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/effects/particles/RainMap.h"
#include "engine/effects/water/WaterRenderer.h"
#include "engine/render/SceneParams.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"
#include "squirrel/bind/EntitiesManager.h"
#include "squirrel/host/ScriptObject.h"

namespace SquirrelBind
{
namespace CSceneSettings
{
namespace
{
// Pi divided by 180. The rain map keeps its angles in radians, so SetRainPitch and SetRainYaw
// multiply by this first: 90 degrees become about 1.5708.
constexpr float DegreesToRadians = 0.017453292f;

// Hands out a reference, so the setters below write into the one global object and not into a
// copy.
CSceneParams& Scene() { return GSceneParams; }
// A null name becomes an empty string, so the functions that pass names through here never hand a
// null pointer to their target. How an empty name is taken is up to that target.
const char* Text(const char* text) { return text ? text : ""; }
// The fourth component is fixed at 1 and the other three are not clamped: (0.2, 0.4, 3) gives
// (0.2, 0.4, 3, 1).
Vec4 Colour(float r, float g, float b) { return Vec4(r, g, b, 1.0f); }

// Asked for anew on each call instead of being kept, so a replaced camera is picked up at once.
// The result can be null, and the camera functions below test it before use.
CEntityCamera* Camera() { return GWorld->GetCamera(); }

// --- Forwards ---
void SetAdaptationParams(float a, float b, float c, float d) { Scene().SetAdaptationParams(a, b, c, d); }
void SetSSAOParams(float a, float b, float c, float d) { Scene().SetSSAOParams(a, b, c, d); }
void SetMoodColorParams(float a, float b, float c, float d) { Scene().SetMoodColorParams(a, b, c, d); }
void SetMoodColor(float blend, float r1, float g1, float b1, float r2, float g2, float b2)
{
    // The seven loose floats are one blend value and two colours in a row. Only the colours are
    // packed; the blend goes on as given.
    Vec4 first = Colour(r1, g1, b1);
    Vec4 second = Colour(r2, g2, b2);
    Scene().SetMoodColor(blend, first, second);
}
void SetAmbientColor(float r, float g, float b) { Scene().SetAmbientColor(Colour(r, g, b)); }
void SetParticleAmbientColor(float r, float g, float b) { Scene().SetParticleAmbientColor(Colour(r, g, b)); }
void SetAmbientCube(const char* name) { Scene().SetAmbientCube(Text(name)); }
// The colour comes as one script object and is read with GetVector. It does not pass through
// Colour, so no fourth component of 1 is set here.
void SetBlinkColor2(bool override, CScriptObject colour) { Scene().SetBlinkColor2(override, colour.GetVector()); }
void SetDOF(bool enabled, float a, float b, float c, float d, float e) { Scene().SetDOF(enabled, a, b, c, d, e); }
int AddGameplayDOF(int id, const char* name, float a, float b, float c, float d, float e)
{
    // The name is made non-null before the String is built from it. The number the scene
    // parameters answer with goes back to the script unchanged.
    return Scene().AddGameplayDOF(id, String(Text(name)), a, b, c, d, e);
}
bool UpdateGameplayDOF(int id, float a, float b, float c, float d, float e)
{
    // An update carries the id and the five values but no name, so it cannot rename an entry. The
    // target's bool tells the script how it went.
    return Scene().UpdateGameplayDOF(id, a, b, c, d, e);
}
bool RemoveGameplayDOF(int id) { return Scene().RemoveGameplayDOF(id); }
void ResetSceneGameplayParams() { Scene().ResetGameplayParams(); }
void SetSunShaftPitchYaw(float pitch, float yaw) { Scene().SetSunShaftPitchYaw(pitch, yaw); }
void SetSunShaftBillboardTexture(const char* name) { Scene().SetSunShaftBillboardTexture(Text(name)); }
void SetSunShaftSunTexture(const char* name) { Scene().SetSunShaftSunTexture(Text(name)); }
void SetColorGradingLUT(const char* name) { Scene().SetColorGradingLUT(Text(name)); }
void SetNoiseProperties(bool enabled, float a, float b) { Scene().SetNoiseProperties(enabled, a, b); }
void SetVignetteProperties(bool enabled, float a, float b) { Scene().SetVignetteProperties(enabled, a, b); }
void SetLensFlareParams(const char* name, float intensity) { Scene().SetLensFlareParams(Text(name), intensity); }
void SetFogProperties(float r, float g, float b, float start, float density, float maxAmount)
{
    Scene().SetFogProperties(Colour(r, g, b), start, density, maxAmount);
}
// Two groups of colour, height and density, then one maximum amount shared by both. All eleven are
// plain floats, so a swapped pair still compiles; keep the order in step with the scripts.
void SetFogHeightProperties(float r1, float g1, float b1, float height, float density, float r2, float g2, float b2,
                            float height2, float density2, float maxAmount)
{
    Scene().SetFogHeightProperties(Colour(r1, g1, b1), height, density, Colour(r2, g2, b2), height2, density2,
                                   maxAmount);
}
void SetSunProperties(float pitch, float yaw, float intensity, float r, float g, float b, const char* curve,
                      float duration)
{
    // The colour arrives between the intensity and the curve name, and is packed in that same
    // place. The pitch and yaw are passed on without the degree conversion that the rain angles
    // get.
    Scene().SetSunProperties(pitch, yaw, intensity, Colour(r, g, b), Text(curve), duration);
}
void SetSunLightSubtype(int subtype, float param, float r, float g, float b)
{
    Scene().SetSunLightSubtype(subtype, param, Colour(r, g, b));
}
void SetSunProjectorTexture(const char* name) { Scene().SetSunProjectorTexture(Text(name)); }
void SetWaterParams(bool enabled, float level, const char* material, CScriptObject a, CScriptObject b)
{
    // Both script objects are read into vectors before the call, so the water renderer gets plain
    // values and never sees a script object.
    GWaterRenderer.SetWaterParams(enabled, level, Text(material), a.GetVector(), b.GetVector());
}
void SetWaterParticleParams(bool enabled, float a, float b) { GWaterRenderer.SetWaterParticleParams(enabled, a, b); }
void AddWaterCustomParticle(int id, CScriptObject position)
{
    // Nothing comes back to the script, so the id it passes in is the one it has to keep for
    // RemoveWaterCustomParticle.
    GWaterRenderer.AddCustomParticle(id, position.GetVector());
}
void RemoveWaterCustomParticle(int id) { GWaterRenderer.RemoveCustomParticle(id); }
void SetRainFXID(unsigned id) { GRainMap.SetRainFXID(id); }
void SetRainSplashFXID(unsigned id) { GRainMap.SetRainSplashFXID(id); }
void RainMapLoad() { GRainMap.Load(); }

// --- Stored values ---
void SetSSAOTemporalFiltering(bool on) { Scene().m_ssaoTemporalFiltering = on; }
// Like most setters in this group, a plain write with no range check: the value is kept exactly as
// the script gave it until the next call replaces it.
void SetWindSpeed(float value) { Scene().m_windSpeed = value; }
void SetWindStrength(float value) { Scene().m_windStrength = value; }
void SetWindAngle(float value) { Scene().m_windAngle = value; }
void SetWindAngleVariation(float value) { Scene().m_windAngleVariation = value; }
void SetTexInRange(float value) { Scene().m_texInRange = value; }
void SetSpecularMultiplier(float value) { Scene().m_specularMultiplier = value; }
void SetSunSpecularIntensity(float value) { Scene().m_sunSpecularIntensity = value; }
void SetSunShadows(bool on) { Scene().m_sunShadows = on; }
void SetSunShadowIntensity(float value) { Scene().m_sunShadowIntensity = value; }
void SetSunShadowRange(float a, float b, float c)
{
    // The three values land in the array in argument order. They are neither sorted nor compared,
    // so the script must pass them in the order the readers of the array expect.
    Scene().m_sunShadowRange[0] = a;
    Scene().m_sunShadowRange[1] = b;
    Scene().m_sunShadowRange[2] = c;
}
// Kept for the scripts that call it: shadows have no softness setting.
void SetSunShadowSoftness(float) {}
// Both axes are replaced together, so a script that wants to change one must pass the other's
// current value again.
void SetSunProjectorScale(float x, float y) { Scene().m_sunProjectorScale = Vec2(x, y); }
void SetSunProjectorScrollSpeed(float x, float y) { Scene().m_sunProjectorScrollSpeed = Vec2(x, y); }
void SetAmbientCubeParams(float r, float g, float b, float intensity, float value)
{
    // The intensity is multiplied into the colour here and not stored by itself. The last
    // component carries the separate value unscaled: (0.5, 0.4, 0.2) with intensity 2 and value 3
    // is stored as (1, 0.8, 0.4, 3).
    Scene().m_ambientCubeParams = Vec4(r * intensity, g * intensity, b * intensity, value);
}
void SetGlowProperties(float threshold, float blurSize)
{
    // Only the base threshold and blur size are written. The multipliers from
    // SetGlowModMultipliers sit in fields of their own and survive this call.
    Scene().m_glowThreshold = threshold;
    Scene().m_glowBlurSize = blurSize;
}
void SetGlowTint(float r, float g, float b, float intensity)
{
    // The colour is scaled by the intensity and by a further 4, and the last component is 0. So
    // (0.5, 0.25, 0.1) with intensity 2 is stored as (4, 2, 0.8, 0), and an intensity of 0 stores
    // all zeros.
    Scene().m_glowTint = Vec4(4.0f * r * intensity, 4.0f * g * intensity, 4.0f * b * intensity, 0.0f);
}
void SetGlowModMultipliers(float a, float b)
{
    // Kept beside the base glow values and not multiplied into them, so repeated calls replace
    // each other and do not add up.
    Scene().m_glowThresholdModMultiplier = a;
    Scene().m_glowStrengthModMultiplier = b;
}
void SetRadialBlurEnable(bool on) { Scene().m_radialBlur.m_enabled = on; }
void SetRadialBlurPos(float x, float y) { Scene().m_radialBlur.m_position = Vec2(x, y); }
void SetRadialBlurAlpha(float value) { Scene().m_radialBlur.m_alpha = value; }
// Scripts give the strength in thousandths: 50 is stored as 0.05. Code that reads the field back
// must not take it for the script's number.
void SetRadialBlurStrength(float value) { Scene().m_radialBlur.m_strength = value * 0.001f; }
void SetSunShaftEnabled(bool on) { Scene().m_sunShaftEnabled = on; }
void SetSunShaftColor(float r, float g, float b, float intensity)
{
    // Scaled like the glow tint, but the last component is a constant 4 that the intensity does
    // not touch: (1, 0.5, 0.25) with intensity 0.5 is stored as (2, 1, 0.5, 4).
    Scene().m_sunShaftColor = Vec4(4.0f * r * intensity, 4.0f * g * intensity, 4.0f * b * intensity, 4.0f);
}
void SetSunShaftDecay(float value) { Scene().m_sunShaftDecay = value; }
void SetSunShaftFadeStart(float value) { Scene().m_sunShaftFadeStart = value; }
void SetSunShaftFadeEnd(float value) { Scene().m_sunShaftFadeEnd = value; }
// The stored number is the inverse of the script's size, so a bigger sun gives a smaller value:
// size 2 is stored as 4 and size 16 as 0.5.
void SetSunShaftSunSize(float size) { Scene().m_sunShaftSunSize = 8.0f / size; }
// The field is one byte wide and the cast keeps the low eight bits, so modes must stay within 0 to
// 255; 258 would be stored as 2.
void SetSunShaftBillboardBlendMode(unsigned mode) { Scene().m_sunShaftBillboardBlendMode = static_cast<uint8_t>(mode); }
void SetSunShaftBillboardSizeMult(float value) { Scene().m_sunShaftBillboardSizeMult = value; }
void SetSunShaftBillboardColor(float r, float g, float b, float intensity)
{
    // Here the colour is divided by 4, where the shaft colour above is multiplied by it, and the
    // last component stays 1. So (1, 0.5, 0.2) with intensity 2 is stored as (0.5, 0.25, 0.1, 1).
    Scene().m_sunShaftBillboardColor = Vec4(r * intensity / 4.0f, g * intensity / 4.0f, b * intensity / 4.0f, 1.0f);
}
void SetColorGradingStrength(float value) { Scene().m_colorGradingStrength = value; }
void SetImgProperties(float a, CScriptObject colour, float b)
{
    // These go to the level block's own image fields. SetImgGameplayParams fills a second set, so
    // neither call overwrites what the other stored.
    Scene().m_levelBlock.m_imgParamA = a;
    Scene().m_levelBlock.m_imgColor = colour.GetVector();
    Scene().m_levelBlock.m_imgParamB = b;
}
void SetImgGameplayParams(float a, CScriptObject colour, float b)
{
    // The gameplay set takes the same three arguments in the same order as SetImgProperties; only
    // the target fields differ.
    Scene().m_levelBlock.m_imgGameplayParamA = a;
    Scene().m_levelBlock.m_imgGameplayColor = colour.GetVector();
    Scene().m_levelBlock.m_imgGameplayParamB = b;
}
void SetImgGamma(float value) { Scene().m_levelBlock.m_gamma = value; }
void SetImgSharpness(float value) { Scene().m_levelBlock.m_sharpness = value; }
void SetChromaticAberration(float value) { Scene().m_levelBlock.m_chromaticAberration = value; }
void SetBlurProperties(bool on, float amount, float size)
{
    // The amount and size are stored even when the blur is switched off, so a call that only means
    // to turn it off still replaces both.
    Scene().m_blurEnabled = on;
    Scene().m_blurAmount = amount;
    Scene().m_blurSize = size;
}
// Changes the flag alone. Loading is a separate step that scripts ask for with RainMapLoad.
void SetRainEnabled(bool on) { GRainMap.m_enabled = on; }
void SetRainMapUsed(bool on) { GRainMap.m_rainMapUsed = on; }
void SetRainHeight(float value) { GRainMap.m_height = value; }
void SetRainPitch(float degrees)
{
    // The angle is written before UpdateRainDir is called, so that the update sees the new pitch
    // together with the yaw already stored.
    GRainMap.m_pitch = degrees * DegreesToRadians;
    GRainMap.UpdateRainDir();
}
void SetRainYaw(float degrees)
{
    // Same order as for the pitch. A script that sets both angles causes two updates, and the
    // second one sees both new values.
    GRainMap.m_yaw = degrees * DegreesToRadians;
    GRainMap.UpdateRainDir();
}
void SetRainBoxMinMax(float minX, float maxX, float minY, float maxY, float minZ, float maxZ)
{
    // Scripts give a minimum and maximum per axis, while the box wants two corners, so the
    // arguments are regrouped. The call (-10, 10, -20, 20, 0, 30) makes the corners (-10, -20, 0)
    // and (10, 20, 30). UpdateBBoxWS follows so that it works on the new box.
    GRainMap.m_userBox = Box(Vec3(minX, minY, minZ), Vec3(maxX, maxY, maxZ));
    GRainMap.UpdateBBoxWS();
}

// --- Cutscenes ---
void OnCutsceneBegin()
{
    // Temporal filtering of the ambient occlusion is off for the length of the cutscene. The value
    // it had before is not saved.
    Scene().m_ssaoTemporalFiltering = false;
    Scene().m_cutscene = true;
}
void OnCutsceneEnd()
{
    // Filtering is switched on, not put back to an earlier choice. A script that wants it off
    // after a cutscene has to call SetSSAOTemporalFiltering again.
    Scene().m_ssaoTemporalFiltering = true;
    Scene().m_cutscene = false;
}

// --- Camera and skybox ---
float GetFOVmult()
{
    const CEntityCamera* camera = Camera();
    // Without a camera the answer is 1, so a script that multiplies by it changes nothing.
    return camera ? camera->m_fovMultiplier : 1.0f;
}
void SetFOVmult(float multiplier)
{
    // The write goes through the camera's own method, although GetFOVmult reads the field
    // directly. Without a camera the multiplier is dropped, not kept for a camera that comes
    // later.
    if (CEntityCamera* camera = Camera())
        camera->SetFOVMult(multiplier);
}
void EnableAnimatedFOV(bool animated)
{
    // As with the multiplier, a request made while there is no camera is lost.
    if (CEntityCamera* camera = Camera())
        camera->SetAnimatedFOV(animated);
}
// The camera keeps the forced value; only a change touches its flag.
void SetForceDisableWeaponInFront(bool disable)
{
    CEntityCamera* camera = Camera();
    // Repeating the current state ends here, so a script may call this every frame without
    // overwriting a weapon flag that other code has set in the meantime.
    if (!camera || camera->m_weaponInFrontForcedOff == disable)
        return;
    // Both fields change together: forcing off stores true and clears the weapon flag, and
    // releasing stores false and sets it. Releasing always turns the flag on, whatever it was
    // before the force.
    camera->m_weaponInFrontForcedOff = disable;
    camera->m_weaponInFront = !disable;
}
} // namespace

// The quoted names are what scripts call, so a C++ function can be renamed freely while its string
// stays. The parameter lists come from the function pointers, so changing a signature changes what
// scripts must pass.
void Register(SqPlus::SQClassDefNoConstructor<SAreaLoaderClass>& loader)
{
    loader.StaticFunc(&ResetSceneGameplayParams, "ResetSceneGameplayParams")
        .StaticFunc(&SetSunProperties, "SetSunProperties")
        .StaticFunc(&SetSunShadows, "SetSunShadows")
        .StaticFunc(&SetSunShadowIntensity, "SetSunShadowIntensity")
        .StaticFunc(&SetSunShadowRange, "SetSunShadowRange")
        .StaticFunc(&SetSunShadowSoftness, "SetSunShadowSoftness")
        .StaticFunc(&SetSunSpecularIntensity, "SetSunSpecularIntensity")
        .StaticFunc(&SetSunLightSubtype, "SetSunLightSubtype")
        .StaticFunc(&SetGlowModMultipliers, "SetGlowModMultipliers")
        .StaticFunc(&SetSunProjectorTexture, "SetSunProjectorTexture")
        .StaticFunc(&SetSunProjectorScale, "SetSunProjectorScale")
        .StaticFunc(&SetSunProjectorScrollSpeed, "SetSunProjectorScrollSpeed")
        .StaticFunc(&SetFogProperties, "SetFogProperties")
        .StaticFunc(&SetFogHeightProperties, "SetFogHeightProperties")
        .StaticFunc(&SetGlowProperties, "SetGlowProperties")
        .StaticFunc(&SetGlowTint, "SetGlowTint")
        .StaticFunc(&SetLensFlareParams, "SetLensFlareParams")
        .StaticFunc(&SetBlurProperties, "SetBlurProperties")
        .StaticFunc(&SetVignetteProperties, "SetVignetteProperties")
        .StaticFunc(&SetNoiseProperties, "SetNoiseProperties")
        .StaticFunc(&SetImgProperties, "SetImgProperties")
        .StaticFunc(&SetImgGameplayParams, "SetImgGameplayParams")
        .StaticFunc(&SetImgSharpness, "SetImgSharpness")
        .StaticFunc(&SetImgGamma, "SetImgGamma")
        .StaticFunc(&SetColorGradingLUT, "SetColorGradingLUT")
        .StaticFunc(&SetColorGradingStrength, "SetColorGradingStrength")
        .StaticFunc(&SetSunShaftEnabled, "SetSunShaftEnabled")
        .StaticFunc(&SetSunShaftSunTexture, "SetSunShaftSunTexture")
        .StaticFunc(&SetSunShaftBillboardTexture, "SetSunShaftBillboardTexture")
        .StaticFunc(&SetSunShaftBillboardSizeMult, "SetSunShaftBillboardSizeMult");
    // The chain starts again on the same loader, so these functions join the same script class as
    // those above.
    loader.StaticFunc(&SetSunShaftBillboardBlendMode, "SetSunShaftBillboardBlendMode")
        .StaticFunc(&SetSunShaftBillboardColor, "SetSunShaftBillboardColor")
        .StaticFunc(&SetSunShaftDecay, "SetSunShaftDecay")
        .StaticFunc(&SetSunShaftPitchYaw, "SetSunShaftPitchYaw")
        .StaticFunc(&SetSunShaftColor, "SetSunShaftColor")
        .StaticFunc(&SetSunShaftSunSize, "SetSunShaftSunSize")
        .StaticFunc(&SetSunShaftFadeStart, "SetSunShaftFadeStart")
        .StaticFunc(&SetSunShaftFadeEnd, "SetSunShaftFadeEnd")
        .StaticFunc(&SetRadialBlurEnable, "SetRadialBlurEnable")
        .StaticFunc(&SetRadialBlurStrength, "SetRadialBlurStrength")
        .StaticFunc(&SetRadialBlurAlpha, "SetRadialBlurAlpha")
        .StaticFunc(&SetRadialBlurPos, "SetRadialBlurPos")
        .StaticFunc(&SetWindAngle, "SetWindAngle")
        .StaticFunc(&SetWindAngleVariation, "SetWindAngleVariation")
        .StaticFunc(&SetWindStrength, "SetWindStrength")
        .StaticFunc(&SetWindSpeed, "SetWindSpeed")
        .StaticFunc(&SetWaterParams, "SetWaterParams")
        .StaticFunc(&SetWaterParticleParams, "SetWaterParticleParams")
        .StaticFunc(&AddWaterCustomParticle, "AddWaterCustomParticle")
        .StaticFunc(&RemoveWaterCustomParticle, "RemoveWaterCustomParticle")
        .StaticFunc(&SetSSAOParams, "SetSSAOParams")
        .StaticFunc(&SetSSAOTemporalFiltering, "SetSSAOTemporalFiltering")
        .StaticFunc(&SetAdaptationParams, "SetAdaptationParams")
        .StaticFunc(&SetMoodColor, "SetMoodColor")
        .StaticFunc(&SetMoodColorParams, "SetMoodColorParams")
        .StaticFunc(&RainMapLoad, "RainMapLoad")
        .StaticFunc(&SetRainMapUsed, "SetRainMapUsed")
        .StaticFunc(&SetRainEnabled, "SetRainEnabled")
        .StaticFunc(&SetRainPitch, "SetRainPitch")
        .StaticFunc(&SetRainYaw, "SetRainYaw");
    // The last group mixes rain, depth of field, camera and cutscene calls. They are static
    // functions too, so scripts need no scene or camera object to call them.
    loader.StaticFunc(&SetRainBoxMinMax, "SetRainBoxMinMax")
        .StaticFunc(&SetRainFXID, "SetRainFXID")
        .StaticFunc(&SetRainSplashFXID, "SetRainSplashFXID")
        .StaticFunc(&SetRainHeight, "SetRainHeight")
        .StaticFunc(&SetDOF, "SetDOF")
        .StaticFunc(&AddGameplayDOF, "AddGameplayDOF")
        .StaticFunc(&UpdateGameplayDOF, "UpdateGameplayDOF")
        .StaticFunc(&RemoveGameplayDOF, "RemoveGameplayDOF")
        .StaticFunc(&SetFOVmult, "SetFOVmult")
        .StaticFunc(&GetFOVmult, "GetFOVmult")
        .StaticFunc(&SetForceDisableWeaponInFront, "SetForceDisableWeaponInFront")
        .StaticFunc(&EnableAnimatedFOV, "EnableAnimatedFOV")
        .StaticFunc(&SetChromaticAberration, "SetChromaticAberration")
        .StaticFunc(&SetAmbientColor, "SetAmbientColor")
        .StaticFunc(&SetAmbientCube, "SetAmbientCube")
        .StaticFunc(&SetAmbientCubeParams, "SetAmbientCubeParams")
        .StaticFunc(&SetParticleAmbientColor, "SetParticleAmbientColor")
        .StaticFunc(&SetSpecularMultiplier, "SetSpecularMultiplier")
        .StaticFunc(&SetBlinkColor2, "SetBlinkColor2")
        .StaticFunc(&SetTexInRange, "SetTexInRange")
        .StaticFunc(&OnCutsceneBegin, "OnCutsceneBegin")
        .StaticFunc(&OnCutsceneEnd, "OnCutsceneEnd");
}
} // namespace CSceneSettings
} // namespace SquirrelBind
