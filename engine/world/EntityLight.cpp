// The light entity's settings, its place in the light grid, its box and its
// intensity animation. A light is in the grid exactly while it is attached
// (has a transform), loaded and visible; m_renderSceneId is its grid id then
// and CVisGrid::None otherwise.
#include "engine/world/EntityLight.h"

#include "core/base/String.h"
#include "core/log/Log.h"
#include "engine/render/SceneParams.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/TextureRes.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float DegreesToRadians = 0.017453292f;
// System textures standing in for a projector of the wrong kind.
constexpr unsigned BlankDiffuseTexture = 9; // "blank_d"
constexpr uint8_t TextureType2D = 2;
constexpr uint8_t TextureTypeCube = 3;

void ReleaseTexture(CTextureRes*& texture)
{
    if (texture)
        texture->RemoveRef(0);
    texture = nullptr;
}

// A system texture with a reference of the caller's own; null when the
// resource system has none.
CTextureRes* TakeSystemTexture(unsigned index)
{
    CTextureRes* texture = GResourceSystem.m_systemTextures[index];
    if (texture)
        texture->AddRef(true, 0);
    return texture;
}
} // namespace

CEntityLight::CEntityLight()
    : CEntityRenderable(TYPE_LIGHT)
{
    // A new light counts as loaded, so Attach can put it in the grid without a Load. The two
    // updates derive the forward values from the default settings, before any setter has run.
    SetLoadedFlag(true);
    UpdateForwardColor();
    UpdateForwardFalloff();
}

CEntityLight::~CEntityLight()
{
    // The renderable's destructor would take the id out of the entity grid.
    if (IsRegistered())
        RemoveFromRenderScene(*GWorld->GetRenderScene());
    ReleaseTexture(m_projectorTexture);
}

// --- The light grid ---

bool CEntityLight::IsRegistered() const { return m_renderSceneId != CVisGrid::None; }

void CEntityLight::AddToRenderScene(CRenderScene& scene)
{
    // Attach, SetVisible and Load can each get here, and a light already in the grid stays as it
    // is: a second AddLight would overwrite the id of the first.
    if (IsRegistered())
        return;
    const Box box = GetBoundingBox();
    m_renderSceneId = scene.AddLight(this, 0, box, GetRenderSceneDistanceVisibilitySize(box, m_distanceVisibility),
                                     static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
}

void CEntityLight::RemoveFromRenderScene(CRenderScene& scene)
{
    if (!IsRegistered())
        return;
    scene.RemoveLight(m_renderSceneId, static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
    m_renderSceneId = CVisGrid::None;
}

void CEntityLight::Attach(CWorld* world)
{
    CEntity::Attach(world);
    if (m_visible && IsLoaded())
        AddToRenderScene(*world->GetRenderScene());
}

void CEntityLight::Detach(CWorld* world)
{
    RemoveFromRenderScene(*world->GetRenderScene());
    CEntity::Detach(world);
}

void CEntityLight::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // The flag is kept even for a light that is unloaded or has no transform; Attach or Load reads
    // it later and enters the grid then.
    m_visible = visible;
    if (!IsLoaded() || m_transformId == -1)
        return;
    if (visible)
        AddToRenderScene(*GWorld->GetRenderScene());
    else
        RemoveFromRenderScene(*GWorld->GetRenderScene());
}

void CEntityLight::Create(float distanceVisibility) { m_distanceVisibility = distanceVisibility; }

bool CEntityLight::Load()
{
    if (m_visible && m_transformId != -1)
        AddToRenderScene(*GWorld->GetRenderScene());
    SetLoadedFlag(true);
    // Comes after the flag is set, since UsePostTransformTick tests IsLoaded; Unload keeps the
    // same order.
    PostTransformTickListUpdate();
    return true;
}

bool CEntityLight::Unload()
{
    RemoveFromRenderScene(*GWorld->GetRenderScene());
    SetLoadedFlag(false);
    PostTransformTickListUpdate();
    return true;
}

void CEntityLight::TransformTickMT()
{
    if (!IsLoaded() || !m_visible || !IsRegistered())
        return;
    const Box box = GetBoundingBox();
    GWorld->GetRenderScene()->UpdateLightMT(m_renderSceneId, box,
                                            GetRenderSceneDistanceVisibilitySize(box, m_distanceVisibility),
                                            static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
}

void CEntityLight::SetAgent(int agent)
{
    CEntity::SetAgent(agent);
    m_agent = agent;
}

// --- Animation ---

int CEntityLight::UsePostTransformTick()
{
    const bool animated = m_anim[0].m_type != ANIM_NONE || m_anim[1].m_type != ANIM_NONE;
    // The && terms bind before the conditional: 2 needs all three to hold, anything else gives 0.
    return IsAttached() && IsLoaded() && animated ? 2 : 0;
}

void CEntityLight::PostTransformTickMT()
{
    const float t = GetCurrentTime();
    float value = 0.0f;
    for (const SAnimation& anim : m_anim)
    {
        const float phase = anim.m_speed * t;
        switch (anim.m_type)
        {
            case ANIM_SINE: value += anim.m_amplitude * std::sin(phase); break;
            // The bracket is the signed distance of the phase from the nearest whole number, so
            // the wave runs between -1 and 1 and repeats each time the phase grows by 1: 0.25
            // gives 0.5, 0.75 gives -0.5. The sine repeats every 2 pi instead, so equal speeds
            // give different periods.
            case ANIM_SAWTOOTH: value += anim.m_amplitude * 2.0f * (phase - std::floor(phase + 0.5f)); break;
            case ANIM_LIGHT_CURVE: value += anim.m_amplitude * GSceneParams.m_sunCurveValue; break;
            default: break;
        }
    }
    m_animValue = value;
}

void CEntityLight::SetAnimType(unsigned type1, unsigned type2)
{
    m_anim[0].m_type = type1;
    m_anim[1].m_type = type2;
    // With no animation left UsePostTransformTick returns 0, and the tick that rewrites the value
    // is no longer asked for; without this the last offset would remain.
    if (type1 == ANIM_NONE && type2 == ANIM_NONE)
        m_animValue = 0.0f;
    PostTransformTickListUpdate();
}

void CEntityLight::SetAnimSpeed(float speed1, float speed2)
{
    m_anim[0].m_speed = speed1;
    m_anim[1].m_speed = speed2;
}

void CEntityLight::SetAnimAmplitude(float amplitude1, float amplitude2)
{
    m_anim[0].m_amplitude = amplitude1;
    m_anim[1].m_amplitude = amplitude2;
}

// --- Settings ---

void CEntityLight::SetRange(float range, float inner)
{
    m_range = std::max(range, MinRange);
    // Clamped against the new m_range, so that has to be set first. The gap of MinRange keeps the
    // span that UpdateForwardFalloff divides by above zero.
    m_innerRange = inner < 0.0f ? 0.0f : std::min(inner, m_range - MinRange);
    UpdateForwardFalloff();
}

void CEntityLight::SetLightType(unsigned type)
{
    m_lightType = type;
    UpdateForwardFalloff();
}

void CEntityLight::SetHotspotFalloff(float hotspot, float falloff)
{
    const float largest = m_lightType == LIGHT_SPOT ? MaxSpotFalloff : MaxFalloff;
    // The falloff is settled first because the hotspot is capped MinConeBand below it. That gap
    // keeps the two cosines apart, and UpdateForwardFalloff divides by their difference.
    m_falloff = falloff < MinFalloff ? MinFalloff : std::min(falloff, largest);
    m_hotspot = hotspot < 0.0f ? 0.0f : std::min(hotspot, m_falloff - MinConeBand);
    UpdateForwardFalloff();
}

void CEntityLight::SetLightSubtype(int subtype, float parameter, float r, float g, float b)
{
    m_subtype = subtype;
    m_subtypeParam = parameter;
    m_subtypeColor = Vec4(r, g, b, 1.0f);
    // Passing the stored angles back through the setter clamps them to the limits of the current
    // light type and refreshes the forward falloff.
    SetHotspotFalloff(m_hotspot, m_falloff);
}

void CEntityLight::SetColor(float r, float g, float b)
{
    m_color = Vec4(r, g, b, 1.0f);
    UpdateForwardColor();
}

void CEntityLight::SetIntensity(float intensity)
{
    m_intensity = intensity;
    UpdateForwardColor();
    PostTransformTickListUpdate();
}

void CEntityLight::SetSpecularIntensity(float intensity)
{
    m_specularIntensity = intensity;
    UpdateForwardColor();
}

void CEntityLight::SetClipBoxAngle(float x, float y, float z) { m_clipBoxAngles = Vec3(x, y, z) * DegreesToRadians; }

void CEntityLight::UpdateForwardColor()
{
    // The colour already carries the intensity, while w holds the specular intensity unscaled by
    // it: (1, 0.5, 0) at intensity 4 gives (4, 2, 0). A setter that changes one of these inputs
    // has to call this again.
    m_forwardColor =
        Vec4(m_color.x * m_intensity, m_color.y * m_intensity, m_color.z * m_intensity, m_specularIntensity);
}

void CEntityLight::UpdateForwardFalloff()
{
    // The range keeps MinRange above the inner range, so the span is never 0.
    const float span = m_range - m_innerRange;
    float t1 = 0.0f, t3 = 1.0f;
    if (IsCone())
    {
        // A cone whose angles were never set has no band (both 0): it lights
        // nothing rather than handing the shader infinities.
        const float band = std::cos(m_falloff) - std::cos(m_hotspot);
        // For the cosine c of an angle off the axis, c x t1 + t3 rises from 0 at the falloff angle
        // to 1 at the hotspot. Hotspot 0 and falloff pi / 3 give band = 0.5 - 1 = -0.5, t1 = 2 and
        // t3 = -1, so c = 0.75 gives 0.5. The defaults 0 and 1 make it 1 at every angle.
        t1 = band != 0.0f ? -1.0f / band : 0.0f;
        t3 = band != 0.0f ? std::cos(m_falloff) / band : 0.0f;
    }
    // The first and third values form the same kind of ramp over distance. Range 10 and inner
    // range 2 give -0.125 and 1.25, so distance 2 yields 1, 6 yields 0.5 and 10 yields 0.
    m_forwardFalloff = Vec4(-1.0f / span, t1, m_range / span, t3);
}

void CEntityLight::SetProjectorTex(const char* name)
{
    ReleaseTexture(m_projectorTexture);
    if (!name || name[0] == '\0')
        return;
    const String file = String(name).GetFilenameFromPath();
    CTextureRes* texture = GTexRes.GetRes(file, 0);
    // A null texture gets kind 0, which fails both checks below, so point and spot lights then
    // take their blank texture. Other light types keep whatever GetRes returned, null included.
    const uint8_t kind = texture ? texture->GetType() : 0;
    if (m_lightType == LIGHT_POINT && kind != TextureTypeCube)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          "Point light MUST have a CUBE projector texture '%s'. Forcing blank env map\n", file.c_str());
        ReleaseTexture(texture);
        texture = TakeSystemTexture(CResourceSystem::SystemTextureBlackCube);
    }
    else if (m_lightType == LIGHT_SPOT && kind != TextureType2D)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          "Spot light MUST have a 2D projector texture '%s'! Forcing blank diffuse\n", file.c_str());
        ReleaseTexture(texture);
        texture = TakeSystemTexture(BlankDiffuseTexture);
    }
    m_projectorTexture = texture;
}

// --- Frame and box ---

const Matrix& CEntityLight::GetFrame() const
{
    static const Matrix Identity = Matrix::Identity();
    if (m_transformId == -1)
        return Identity;
    return GWorld->m_transformManager.GetWorldMatrix(m_transformId);
}

Box CEntityLight::GetBoundingBox() const { return GetBoundingBox(m_range, m_falloff); }

Box CEntityLight::GetBoundingBox(float range, float falloff) const
{
    const Matrix& frame = GetFrame();
    const Vec3 p = frame.Row(3).Xyz();
    const Vec3 y = frame.Row(1).Xyz();
    if (m_lightType == LIGHT_SPOT)
    {
        const Vec3 x = frame.Row(0).Xyz();
        const Vec3 z = frame.Row(2).Xyz();
        // The cone opens from p along the frame's y axis; c and s are the centre and radius of its
        // rim. Range 10 and falloff pi / 3 put c 5 units along y with s = 8.66. The box then takes
        // in the apex, the far tip and four rim points.
        const Vec3 c = p + y * (range * std::cos(falloff));
        const float s = range * std::sin(falloff);
        const Vec3 points[] = {p + y * range, c + x * s, c - x * s, c + z * s, c - z * s};
        Box box(p, p);
        for (const Vec3& point : points)
            box = Box(Min(box.min, point), Max(box.max, point));
        return box;
    }
    const Vec3 reach(range, range, range);
    if (m_lightType == LIGHT_TUBE || m_lightType == LIGHT_ANGLED_TUBE)
    {
        const Vec3 a = p - y * m_tubeHalfLength;
        const Vec3 b = p + y * m_tubeHalfLength;
        // Min and Max order the two ends whichever way y points, then the range is added all
        // round. A half length of 3 along world y with range 10, placed at the origin, spans -13
        // to 13 in y and -10 to 10 in x and z.
        return Box(Min(a, b) - reach, Max(a, b) + reach);
    }
    return Box(p - reach, p + reach);
}
