#pragma once
// CSceneParams (global GSceneParams): the level-wide look that scripts set —
// sun, ambient light and cube, wind, fog, mood, sun shafts, lens flare, glow,
// blur, depth of field (with the gameplay stack), SSAO, vignette, noise,
// radial blur, colour grading and the image block. Every frame the shell
// calls Tick (wind, the image block's blend towards an overlay, the sun
// curve) and GatherRenderList, which writes the render copy
// (SSceneRenderParams) into the list being filled; the passes read only that
// copy. Tick takes the game time, the game step (0 while paused) and the
// real step from the render host's clocks (RenderHost.h): all 0 without a
// host.
//
// Failure: nothing is reported. An unknown texture gives the texture
// manager's default, an unknown curve what the curve manager answers (no
// curve: factor 1), an unknown lens flare turns the lens flare off.
//
// Thread-safety: main thread only. The world's cascade fit and the particle
// gathers read it while the main thread waits for them.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/reflection/CurvesManager.h"
#include "engine/render/SceneRenderParams.h"

#include <cstdint>

class CTextureRes;

// One request of the gameplay depth-of-field stack.
struct SGameplayDOF
{
    SDOFParams m_dof; // m_enabled is always true in a request
    String m_name;    // used only in messages
    int32_t m_priority = 0;
    int32_t m_id = 0;
};

class CSceneParams
{
public:
    static constexpr unsigned MaxGameplayDOFs = 31;

    CSceneParams();
    ~CSceneParams();
    CSceneParams(const CSceneParams&) = delete;
    CSceneParams& operator=(const CSceneParams&) = delete;

    // Releases the five textures, the sun curve and the lens flare's use.
    void Shutdown();
    // Once per frame after the timers: wind, image block, sun curve.
    void Tick();
    void TickWind();
    void BlendParams();
    static float GetBlendTime() { return 0.2f; }
    // Writes the render copy into the render list being filled; neutral
    // frames (menus, positive render modes) get the neutral look.
    void GatherRenderList(bool neutral) const;
    void ResetGameplayParams();
    void ParamsSetOverlay(const CSceneParamBlock& block);
    void ParamsUnsetOverlay();

    void SetSunProperties(float pitch, float yaw, float intensity, const Vec4& color, const char* curveName,
                          float curveDuration);
    void SetSunLightSubtype(int subtype, float param, const Vec4& color);
    void SetSunProjectorTexture(const char* name);
    void SetAmbientCube(const char* name);
    void SetSunShaftSunTexture(const char* name);
    void SetSunShaftBillboardTexture(const char* name);
    void SetColorGradingLUT(const char* name);
    void SetAmbientColor(const Vec4& color);
    void SetParticleAmbientColor(const Vec4& color);
    void SetSunShaftPitchYaw(float pitch, float yaw);
    void SetDOF(bool enabled, float farBlurStart, float farBlurEnd, float nearBlurStart, float nearBlurEnd,
                float blurRadius);
    // The gameplay depth-of-field stack: the new request's id, or -1 when
    // the stack is full; update and remove answer whether the id was found.
    int AddGameplayDOF(int priority, const String& name, float farBlurStart, float farBlurEnd, float nearBlurStart,
                       float nearBlurEnd, float blurRadius);
    bool UpdateGameplayDOF(int id, float farBlurStart, float farBlurEnd, float nearBlurStart, float nearBlurEnd,
                           float blurRadius);
    bool RemoveGameplayDOF(int id);
    void SetSSAOParams(float a, float b, float c, float d);
    void SetAdaptationParams(float a, float b, float c, float d);
    void SetMoodColorParams(float multiplier, float multiplier2, float start, float end);
    void SetFogProperties(const Vec4& color, float start, float density, float maxAmount);
    void SetFogHeightProperties(const Vec4& color, float height, float density, const Vec4& color2, float height2,
                                float density2, float maxAmount);
    void SetMoodColor(float amount, Vec4& color, Vec4& color2);
    void SetVignetteProperties(bool enabled, float start, float end);
    void SetNoiseProperties(bool enabled, float a, float b);
    void SetLensFlareParams(const char* name, float intensity);
    void SetBlinkColor2(bool override, const Vec3& color);

    // Sun and sun-shaft direction from pitch and yaw in degrees.
    static Vec3 DirectionFromPitchYaw(float pitch, float yaw);

    // --- Fields, in order (the script API writes many of them directly) ---
    float m_texInRange = -1.0f;
    Vec4 m_ambientColor = {0.0f, 0.0f, 0.0f, 0.0f};
    CTextureRes* m_ambientCube = nullptr;
    Vec4 m_ambientCubeParams = {0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 m_particleAmbientColor = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_specularMultiplier = 1.0f;
    int32_t m_sunLightSubtype = 0;
    Vec4 m_sunDirection = {0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 m_sunColor = {1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 m_sunSubtypeColor = {1.0f, 1.0f, 1.0f, 1.0f};
    CCurve2DPtr m_sunIntensityCurve;
    float m_sunCurveDuration = 1.0f;
    float m_sunCurveTime = 0.0f;
    float m_sunCurveValue = 1.0f;
    float m_sunSubtypeParam = 0.5f;
    float m_sunPitch = 90.0f;
    float m_sunYaw = 0.0f;
    float m_sunIntensity = 1.0f;
    CTextureRes* m_sunProjectorTexture = nullptr;
    Vec2 m_sunProjectorScale = {1.0f, 1.0f};
    Vec2 m_sunProjectorScrollSpeed = {0.0f, 0.0f};
    bool m_sunShadows = true;
    float m_sunShadowIntensity = 0.8f;
    float m_sunShadowRange[3] = {50.0f, 1.0f, 1.0f};
    float m_sunSpecularIntensity = 1.0f;
    TDynArray<SGameplayDOF> m_gameplayDOFs; // bottom first; ascending priority
    int32_t m_nextGameplayDOFId = 0;
    SDOFParams m_dof;
    CRadialBlurParams m_radialBlur;
    bool m_sunShaftEnabled = false;
    Vec3 m_sunShaftDirection = {0.0f, 0.0f, 1.0f};
    float m_sunShaftDecay = 0.9f;
    Vec4 m_sunShaftColor = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_sunShaftSunSize = 2.0f;
    float m_sunShaftFadeStart = 0.9f;
    float m_sunShaftFadeEnd = 1.0f;
    float m_sunShaftBillboardSizeMult = 1.0f;
    Vec4 m_sunShaftBillboardColor = {1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t m_sunShaftBillboardBlendMode = 0;
    float m_windAngle = 45.0f;
    float m_windAngleVariation = 25.0f;
    float m_windStrength = 0.25f;
    float m_windSpeed = 1.0f;
    Vec2 m_windDirection = {0.0f, 0.0f};
    Vec2 m_windVector = {0.0f, 0.0f};
    float m_windVectorLength = 0.0f;
    bool m_colorGradingEnabled = false;
    float m_colorGradingStrength = 1.0f;
    uint32_t m_colorGradingLUTId = 0;
    float m_glowThreshold = 1.0f;
    float m_glowBlurSize = 2.0f;
    Vec4 m_glowTint = {4.0f, 4.0f, 4.0f, 0.0f};
    float m_glowThresholdOffset = 0.0f;
    float m_glowBlurSizeOffset = 0.0f;
    Vec4 m_glowTintOffset = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_blurAmount = 1.0f;
    float m_blurSize = 2.0f;
    bool m_blurEnabled = false;
    float m_ssaoParams[4] = {0.5f, 0.75f, 1.0f, 0.25f};
    bool m_ssaoTemporalFiltering = true;
    float m_adaptationParams[4] = {0.15f, 0.01f, 5.0f, 50.0f};
    Vec4 m_fogColor = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_fogStart = 10.0f;
    float m_fogDensity = 0.0f;
    float m_fogMaxAmount = 0.8f;
    Vec4 m_heightFogColor = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_heightFogHeight = 0.0f;
    float m_heightFogDensity = 0.0f;
    Vec4 m_heightFogColor2 = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_heightFogHeight2 = 0.0f;
    float m_heightFogDensity2 = 0.0f;
    float m_heightFogMaxAmount = 0.8f;
    float m_moodColorAmount = 0.0f;
    Vec4 m_moodColor = {1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 m_moodColor2 = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_moodColorMultiplier = 1.0f;
    float m_moodColor2Multiplier = 1.0f;
    float m_moodColorStart = 1.0f;
    float m_moodColorEnd = 300.0f;
    bool m_noiseEnabled = false;
    float m_noiseParams[2] = {0.05f, 1.0f};
    bool m_vignetteEnabled = false;
    float m_vignetteStart = 0.6f;
    float m_vignetteEnd = 0.2f;
    Vec3 m_blinkColor2 = {0.0f, 0.0f, 0.0f};
    float m_blinkColor2Override = 0.0f;
    CTextureRes* m_sunShaftSunTexture = nullptr;
    CTextureRes* m_sunShaftBillboardTexture = nullptr;
    CTextureRes* m_colorGradingLUT = nullptr;
    CSceneParamBlock m_levelBlock;
    CSceneParamBlock m_currentBlock;
    CSceneParamBlock m_overlayBlock;
    int32_t m_overlayState = 0; // 0 none, 1 blending in, 2 blending out, 3 overlay held
    float m_overlayTime = 0.0f;
    float m_glowThresholdModMultiplier = 1.0f;
    float m_glowStrengthModMultiplier = 1.0f;
    float m_lensFlareIntensity = 0.0f;
    String m_lensFlareName;
    bool m_cutscene = false;
};

extern CSceneParams GSceneParams;
