#pragma once
// The decal description scripts fill (CDecalInfo, script class "CDecalInfo")
// and what world and skinned decals share once built from it (SDecalCommon):
// the five textures, the type-dependent animation, the emissive fade and the
// environment-map choice.
//
// Textures: SetTextures looks every name up in the texture manager; a lookup
// that yields nothing or the manager's default texture counts as missing and
// falls back to the blank textures ("blank_d", "blank_s", "blank_e",
// "blank_n") or the preloaded "black_cube". Nothing is reported.
//
// Threads: Setup, SetTextures and Release on the main thread; Tick on the
// thread that owns the decal for the frame (a world decal's post-transform
// job, the main thread for skinned decals).

#include "core/base/String.h"
#include "core/math/Vector.h"

#include <cstdint>

class CTextureRes;

// Exported to scripts as constants.
enum EDecalType : int
{
    EDT_Standard = 0,
    EDT_AnimatedAlphaTest = 1,
    EDT_UVScroll = 2,
};

// How a decal looks and is placed. A plain value record copied member by
// member; the members lie in this order.
class CDecalInfo
{
public:
    const char* GetNameAsChar() const { return m_name.c_str(); }
    void SetName(const char* name) { m_name = String(name ? name : ""); }
    void SetEnvMap(const char* envMap) { m_envMap = String(envMap ? envMap : ""); }
    // A fixed up direction: the decal is no longer turned at random.
    void SetDirection(float x, float y, float z);

    // (scale U, scale V, offset U, offset V) of the decal's window into its
    // image.
    void CalculateInitialUVScaleScroll(Vec4& out) const;
    // (start offset U, start offset V, end offset U, end offset V) of a
    // scrolling decal.
    void CalculateUVScrollLimits(Vec4& out) const;

    String m_name;
    String m_envMap;
    float m_sizeX = 0.1f;
    float m_sizeY = 0.1f;
    float m_imageSizeX = 0.1f;
    float m_imageSizeY = 0.1f;
    float m_centerX = 0.5f; // the hit point inside the decal: 0 the -X edge, 1 the +X edge
    float m_centerY = 0.5f; // 0 the +Y edge, 1 the -Y edge
    float m_alphaTestRefVal = 0.04f;
    float m_envMapMultiplier = 1.0f;
    int m_envMapSource = 0; // 0 own, 1 world, 2 mirror else own, 3 mirror else world
    float m_emissiveMultiplier = 1.0f;
    float m_emissiveBlendOutTime = 2.5f;
    float m_emissiveBlendOutDelay = 0.0f;
    float m_animationTime = 1.0f;
    float m_animationExponent = 1.0f;
    float m_upX = 0.0f;
    float m_upY = 0.0f;
    float m_upZ = 1.0f;
    int m_type = EDT_Standard;
    bool m_randomizeRotation = true;
    bool m_useNormal = true;
    bool m_ignoreEmissive = true;
    bool m_randomHorizontalFlip = false;
    bool m_useAngleFadeOut = true;
    bool m_DecalGenerateBloodFootsteps = false; // for the scripts only
};

// The state world and skinned decals share. Owns one reference on each
// texture it holds.
struct SDecalCommon
{
    // The alpha-test threshold an animated alpha-test decal starts and ends at.
    static constexpr float AlphaTestStart = 0.96f;
    static constexpr float AlphaTestEnd = 0.04f;

    SDecalCommon() = default;
    SDecalCommon(const SDecalCommon&) = default;
    SDecalCommon& operator=(const SDecalCommon&) = default;

    // Fills the state from the description; v (the hit normal) sets the
    // speed of a UV-scroll decal. Ends with SetTextures.
    void Setup(const CDecalInfo& info, const Vec3& v);
    void SetTextures(const CDecalInfo& info);
    // Drops the texture references and clears them.
    void Release();
    // One more reference on each texture held (a copy that shares them).
    void AddTextureRefs() const;
    // Animation and emissive fade over dt seconds.
    void Tick(float dt);

    // What the decal renderer reads each frame comes first, so that a frame
    // of many decals reads one line of each decal's state.
    CTextureRes* m_diffuse = nullptr;
    CTextureRes* m_specular = nullptr;
    CTextureRes* m_emissive = nullptr;
    CTextureRes* m_normal = nullptr; // null without a normal map
    CTextureRes* m_envMap = nullptr;
    int m_envMapSource = 0;
    float m_emissiveMultiplier = 1.0f;
    float m_alpha = 1.0f;
    float m_alphaTestRef = 0.04f;
    float m_envMapMultiplier = 1.0f;
    int m_type = EDT_Standard;
    bool m_displacementTexture = false; // the normal texture is a "_x" one
    bool m_animationPaused = false;
    Vec4 m_uvScaleScroll{0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 m_uvScrollLimits{0.0f, 0.0f, 0.0f, 0.0f};
    float m_emissiveFadeRate = 0.0f;
    float m_emissiveDelay = 0.0f;
    float m_animationTime = 0.0f;
    float m_animationExponent = 0.0f;
    float m_animationSpeed = 0.0f;
    float m_animationProgress = 0.0f;
};
