#pragma once
// The look of the level as one frame draws it: the image block that
// post-processing blends, the depth of field and radial blur records, and
// SSceneRenderParams, the copy of the scene parameters that every render
// list carries. The scene parameters (main thread) write the copy once per
// frame; the passes read only the copy of the list they draw.
//
// Thread-safety: plain data, owned by whoever holds the record.

#include "core/math/Vector.h"

#include <cstdint>

// The image block of post-processing: 14 floats, always blended together.
// The image and gameplay halves multiply in the passes.
struct CSceneParamBlock
{
    float m_imgParamA = 1.0f;
    Vec3 m_imgColor = {1.0f, 1.0f, 1.0f};
    float m_imgGameplayParamA = 1.0f;
    Vec3 m_imgGameplayColor = {1.0f, 1.0f, 1.0f};
    float m_imgParamB = 1.0f;
    float m_imgGameplayParamB = 1.0f;
    float m_sharpness = 1.0f;
    float m_screenBlur = 0.0f;
    float m_gamma = 1.0f;
    float m_chromaticAberration = 0.0f;

    static constexpr unsigned FieldCount = 14;
    // The 14 floats in their order (a colour is three of them).
    float& Field(unsigned i);
    float Field(unsigned i) const { return const_cast<CSceneParamBlock*>(this)->Field(i); }
    // Every field a + (b - a) t.
    static CSceneParamBlock Blend(const CSceneParamBlock& a, const CSceneParamBlock& b, float t);
};

inline float& CSceneParamBlock::Field(unsigned i)
{
    switch (i)
    {
        case 0: return m_imgParamA;
        case 1: return m_imgColor.x;
        case 2: return m_imgColor.y;
        case 3: return m_imgColor.z;
        case 4: return m_imgGameplayParamA;
        case 5: return m_imgGameplayColor.x;
        case 6: return m_imgGameplayColor.y;
        case 7: return m_imgGameplayColor.z;
        case 8: return m_imgParamB;
        case 9: return m_imgGameplayParamB;
        case 10: return m_sharpness;
        case 11: return m_screenBlur;
        case 12: return m_gamma;
        default: return m_chromaticAberration;
    }
}

inline CSceneParamBlock CSceneParamBlock::Blend(const CSceneParamBlock& a, const CSceneParamBlock& b, float t)
{
    CSceneParamBlock out;
    for (unsigned i = 0; i < FieldCount; ++i)
        out.Field(i) = a.Field(i) + (b.Field(i) - a.Field(i)) * t;
    return out;
}

// Depth of field of the post-processing; level defaults.
struct SDOFParams
{
    bool m_enabled = false;
    float m_farBlurStart = 10.0f;
    float m_farBlurEnd = 20.0f;
    float m_nearBlurStart = 1.0f;
    float m_nearBlurEnd = 0.0f;
    float m_blurRadius = 1.0f;
};

// Radial blur of the post-processing around a screen position (0..1).
struct CRadialBlurParams
{
    bool m_enabled = false;
    float m_strength = 0.001f;
    float m_alpha = 1.0f;
    Vec2 m_position = {0.5f, 0.5f};
};

// The render copy of the scene parameters, in the order the gather writes it.
// The defaults are those a list has before its first gather.
struct SSceneRenderParams
{
    float m_texInRange = 40.0f; // read by no pass
    float m_specularMultiplier = 1.0f;
    uint32_t m_materialBufferId = 0; // the material constant buffer's object; 0 none
    // The sun.
    uint8_t m_sunEnabled = 0; // the directional light is drawn this frame
    Vec4 m_sunDirection = {0.0f, -1.0f, 0.0f, 0.0f};
    Vec4 m_sunColor = {0.0f, 0.0f, 0.0f, 0.0f};        // colour times intensity; w the specular factor
    Vec4 m_sunSubtypeColor = {0.0f, 0.0f, 0.0f, 0.0f}; // w the subtype parameter
    int32_t m_sunLightSubtype = 0;
    uint16_t m_sunProjectorTextureId = 0;
    Vec2 m_sunProjectorScale = {1.0f, 1.0f};
    Vec2 m_sunProjectorScrollSpeed = {0.0f, 0.0f};
    uint8_t m_sunShadows = 0; // the sun casts cascaded shadows this frame
    float m_sunShadowRange2 = 1.0f;
    float m_sunShadowRange3 = 1.0f;
    float m_sunShadowIntensity = 0.8f;
    // Ambient light.
    uint8_t m_ambientCubeEnabled = 0;
    Vec4 m_ambientColor = {0.0f, 0.0f, 0.0f, 0.0f};
    uint16_t m_ambientCubeTextureId = 0;
    Vec4 m_ambientCubeParams = {0.0f, 0.0f, 0.0f, 0.0f};
    // Post-processing.
    CSceneParamBlock m_block;
    uint8_t m_sunShaftEnabled = 0;
    Vec3 m_sunShaftDirection = {0.0f, 0.0f, 1.0f};
    float m_sunShaftDecay = 0.9f;
    Vec4 m_sunShaftColor = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_sunShaftSunSize = 2.0f;
    float m_sunShaftFadeStart = 0.9f;
    float m_sunShaftFadeEnd = 1.0f;
    float m_sunShaftBillboardSizeMult = 1.0f;
    Vec4 m_sunShaftBillboardColor = {1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t m_sunShaftBillboardBlendMode = 0;
    uint16_t m_sunShaftSunTextureId = 0;
    uint16_t m_sunShaftBillboardTextureId = 0;
    CRadialBlurParams m_radialBlur;
    SDOFParams m_dof;
    uint8_t m_colorGradingEnabled = 0;
    float m_colorGradingStrength = 1.0f;
    uint32_t m_colorGradingLUTId = 0;
    float m_glowThreshold = 1.0f;
    float m_glowBlurSize = 2.0f;
    Vec4 m_glowTint = {4.0f, 4.0f, 4.0f, 0.0f};
    float m_blurAmount = 1.0f;
    float m_blurSize = 2.0f;
    uint8_t m_blurEnabled = 0;
    float m_ssaoParams[4] = {0.5f, 0.75f, 1.0f, 0.25f};
    uint32_t m_ssaoTemporalFiltering = 1;
    float m_adaptationParams[4] = {0.15f, 0.01f, 5.0f, 50.0f};
    // Fog and height fog.
    Vec4 m_fogColor = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fogStart = 0.0f;
    float m_fogDensity = 0.0f;
    float m_fogMaxAmount = 0.0f;
    Vec4 m_heightFogColor = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_heightFogHeight = 0.0f;
    float m_heightFogDensity = 0.0f;
    Vec4 m_heightFogColor2 = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_heightFogHeight2 = 0.0f;
    float m_heightFogDensity2 = 0.0f;
    float m_heightFogMaxAmount = 0.0f;
    // Mood colour.
    float m_moodColorAmount = 0.0f;
    Vec4 m_moodColor = {1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 m_moodColor2 = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_moodColorMultiplier = 1.0f;
    float m_moodColor2Multiplier = 1.0f;
    float m_moodColorStart = 0.0f;
    float m_moodColorEnd = 1.0f;
    // Film noise and vignette.
    uint8_t m_noiseEnabled = 0;
    float m_noiseParams[2] = {0.05f, 1.0f};
    uint8_t m_vignetteEnabled = 0;
    float m_vignetteStart = 0.6f;
    float m_vignetteEnd = 0.2f;
    // Blink colours as (red, green, blue, alpha) / 255.
    Vec4 m_blinkColor1 = {1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 m_blinkColor2 = {1.0f, 0.53333336f, 0.0f, 1.0f};
};
