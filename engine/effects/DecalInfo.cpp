// The decal description's UV window and the shared decal state: setup from
// the description, the texture lookups with their fallbacks, the animation.
#include "engine/effects/DecalInfo.h"

#include "engine/effects/EffectTextures.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"

#include <algorithm>
#include <cmath>

namespace
{
// Times below this count as this, so that no rate divides by zero.
constexpr float MinTime = 0.001f;

// The named texture, or null when it is missing (the manager's default
// counts as missing; its reference is dropped).
CTextureRes* FindTexture(const String& name)
{
    CTextureRes* texture = GTexRes.GetRes(name, 0);
    // ReleaseTexture also clears the pointer, so the default texture comes back as null and the
    // caller's fallback applies.
    if (texture && GTexRes.IsDefaultRes(texture))
        ReleaseTexture(texture);
    return texture;
}

CTextureRes* BlackCube()
{
    CTextureRes* texture = GResourceSystem.m_systemTextures[CResourceSystem::SystemTextureBlackCube];
    // The system texture table keeps its own reference; this extra one is what Release later
    // drops.
    if (texture)
        texture->AddRef(true, 0);
    return texture;
}

String Suffixed(const String& base, const char* suffix) { return String::PrintfToString("%s%s", base.c_str(), suffix); }

void AddRefTexture(CTextureRes* texture)
{
    if (texture)
        texture->AddRef(true, 0);
}
} // namespace

void CDecalInfo::SetDirection(float x, float y, float z)
{
    m_upX = x;
    m_upY = y;
    m_upZ = z;
    m_randomizeRotation = false;
}

void CDecalInfo::CalculateInitialUVScaleScroll(Vec4& out) const
{
    const float sx = m_sizeX / m_imageSizeX;
    const float sy = m_sizeY / m_imageSizeY;
    out = Vec4(sx, sy, 0.5f - m_centerX * sx, 0.5f - m_centerY * sy);
}

// The end mirrors the centre. With scale 0.5 and centre 0.25 the offset runs from 0.375 to 0.125;
// with centre 0.5 both ends coincide and nothing scrolls.
void CDecalInfo::CalculateUVScrollLimits(Vec4& out) const
{
    const float sx = m_sizeX / m_imageSizeX;
    const float sy = m_sizeY / m_imageSizeY;
    out = Vec4(0.5f - m_centerX * sx, 0.5f - m_centerY * sy, 0.5f - (1.0f - m_centerX) * sx,
               0.5f - (1.0f - m_centerY) * sy);
}

// Overwrites the texture pointers without releasing them, so a state that holds textures needs
// Release first. Alpha, pause flag and animation progress keep their values.
void SDecalCommon::Setup(const CDecalInfo& info, const Vec3& v)
{
    m_type = info.m_type;
    m_alphaTestRef = m_type == EDT_AnimatedAlphaTest ? AlphaTestStart : info.m_alphaTestRefVal;
    m_envMapMultiplier = info.m_envMapMultiplier;
    m_envMapSource = info.m_envMapSource;
    m_animationTime = info.m_animationTime;
    m_animationExponent = info.m_animationExponent;
    // The horizontal part of the normal: 1 on a vertical wall, 0.6 for (0.6, 0, 0.8), and 0 on a
    // level floor, where the decal does not scroll.
    m_animationSpeed = m_type == EDT_UVScroll ? std::sqrt(v.x * v.x + v.y * v.y) : 1.0f;
    m_emissiveMultiplier = info.m_emissiveMultiplier;
    // Scaled by the starting brightness, so the fade lasts the blend-out time whatever the
    // multiplier: 1.0 over 2.5 s is 0.4 per second.
    m_emissiveFadeRate = m_emissiveMultiplier / std::max(MinTime, info.m_emissiveBlendOutTime);
    m_emissiveDelay = info.m_emissiveBlendOutDelay;
    info.CalculateInitialUVScaleScroll(m_uvScaleScroll);
    info.CalculateUVScrollLimits(m_uvScrollLimits);
    // Must follow the environment map fields, as it reads the source and may zero the multiplier.
    SetTextures(info);
}

void SDecalCommon::SetTextures(const CDecalInfo& info)
{
    const String base = info.m_name.GetFilenameFromPath();
    m_diffuse = FindTexture(Suffixed(base, "_d"));
    m_specular = FindTexture(Suffixed(base, "_s"));
    m_emissive = FindTexture(info.m_ignoreEmissive ? String("blank_e") : Suffixed(base, "_e"));
    if (info.m_envMap.IsEmpty())
    {
        m_envMap = BlackCube();
        // Source 0 means the decal's own map, and it has none; the other sources keep their
        // multiplier.
        if (m_envMapSource == 0)
            m_envMapMultiplier = 0.0f;
    }
    else
    {
        m_envMap = FindTexture(info.m_envMap);
    }
    m_displacementTexture = false;
    m_normal = nullptr;
    if (info.m_useNormal)
    {
        m_displacementTexture = true;
        m_normal = FindTexture(Suffixed(base, "_x"));
        if (!m_normal)
        {
            // The flag stays set only when the "_x" texture was found.
            m_displacementTexture = false;
            m_normal = FindTexture(Suffixed(base, "_n"));
        }
        if (!m_normal)
            m_normal = FindTexture(String("blank_n"));
    }
    if (!m_diffuse)
        m_diffuse = FindTexture(String("blank_d"));
    if (!m_specular)
        m_specular = FindTexture(String("blank_s"));
    if (!m_emissive)
        m_emissive = FindTexture(String("blank_e"));
    if (!m_envMap)
        m_envMap = BlackCube();
}

void SDecalCommon::Release()
{
    ReleaseTexture(m_diffuse);
    ReleaseTexture(m_specular);
    ReleaseTexture(m_emissive);
    ReleaseTexture(m_normal);
    ReleaseTexture(m_envMap);
}

// Copying the struct copies bare pointers, so a copy must call this before both are released.
void SDecalCommon::AddTextureRefs() const
{
    for (CTextureRes* texture : {m_diffuse, m_specular, m_emissive, m_normal, m_envMap})
        AddRefTexture(texture);
}

void SDecalCommon::Tick(float dt)
{
    // Pausing stops the progress but not the emissive fade below. At speed 1 and a time of 2 s, a
    // dt of 0.5 adds 0.25.
    if (!m_animationPaused)
        m_animationProgress =
            std::min(1.0f, m_animationProgress + m_animationSpeed * dt / std::max(MinTime, m_animationTime));
    const float t = std::pow(m_animationProgress, m_animationExponent);
    if (m_type == EDT_UVScroll)
    {
        m_uvScaleScroll.z = (1.0f - t) * m_uvScrollLimits.x + t * m_uvScrollLimits.z;
        m_uvScaleScroll.w = (1.0f - t) * m_uvScrollLimits.y + t * m_uvScrollLimits.w;
    }
    else if (m_type == EDT_AnimatedAlphaTest)
    {
        m_alphaTestRef = (1.0f - t) * AlphaTestStart + t * AlphaTestEnd;
    }
    m_emissiveDelay = std::max(0.0f, m_emissiveDelay - dt);
    // The clamp above yields exactly 0, so the comparison is reliable. The tick that ends the
    // delay already fades by its full dt.
    if (m_emissiveDelay == 0.0f)
        m_emissiveMultiplier = std::max(0.0f, m_emissiveMultiplier - dt * m_emissiveFadeRate);
}
