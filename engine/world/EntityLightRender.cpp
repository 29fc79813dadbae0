// The drawing side of the light entity: the light object each visible light
// adds to the frame, the shadow casters of spot and point lights with the
// shadow-map size, and what the world's forward-light and particle-light
// queries take from a light.
//
// All of it runs on the gather jobs. The render scene gathers every visible
// light in one job, so the frame's light array and its running shadow-caster
// counter have one writer and no lock; each job walks casters in the
// scratch index array of its own fragment list.
#include "engine/world/EntityLight.h"

#include "core/math/Frustum.h"
#include "core/math/Quaternion.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/RenderUtils.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/GeometryMeta.h"
#include "engine/resource/TextureRes.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float ShadowNear = 0.1f;
constexpr unsigned MinShadowMapSize = 32;
constexpr unsigned CubeFaces = 6;

bool DrawsType(uint32_t type)
{
    if (VDrawLights.GetInt() == 0)
        return false;
    switch (type)
    {
        case CEntityLight::LIGHT_POINT: return VDrawLightsPoint.GetInt() != 0;
        case CEntityLight::LIGHT_SPOT: return VDrawLightsSpot.GetInt() != 0;
        case CEntityLight::LIGHT_TUBE: return VDrawLightsTube.GetInt() != 0;
        case CEntityLight::LIGHT_ANGLED_TUBE: return VDrawLightsAngleTube.GetInt() != 0;
        default: return true;
    }
}

const CEntityCamera* Camera() { return GWorld->GetCamera(); }

// The camera's distance to a box; 0 without a camera.
float CameraDistance(const Box& box)
{
    const CEntityCamera* camera = Camera();
    return camera ? std::sqrt(box.DistanceToSq(camera->GetWorldPosition())) : 0.0f;
}

// The fraction of the screen the box's projected rectangle covers (clipped
// at the near plane and to the screen).
float ScreenArea(const Box& box, const Matrix& viewProj, float nearZ)
{
    const Box ndc = box.ToScreenBoundingBoxClipN(viewProj, nearZ);
    if (ndc.min.x > ndc.max.x)
        return 0.0f;
    const float w = std::clamp(ndc.max.x, -1.0f, 1.0f) - std::clamp(ndc.min.x, -1.0f, 1.0f);
    const float h = std::clamp(ndc.max.y, -1.0f, 1.0f) - std::clamp(ndc.min.y, -1.0f, 1.0f);
    return std::max(w, 0.0f) * 0.5f * std::max(h, 0.0f) * 0.5f;
}

// Whether the camera's view passes the light box, with its screen area:
// inside the frustum at r_vis 1, and at least r_lights_min_size pixels in
// both directions' worth of the screen.
bool PassesView(const Box& box, float& area)
{
    area = 1.0f;
    const CEntityCamera* camera = Camera();
    if (VVis.GetInt() < 1 || !camera)
        return true;
    const Matrix& viewProj = camera->GetViewProj();
    if (VVis.GetInt() == 1)
    {
        Frustum frustum;
        frustum.SetFromMatrixDXClip(viewProj);
        if (frustum.Cull(SIMDBox(box)) == 0)
            return false;
    }
    area = ScreenArea(box, viewProj, camera->GetNear());
    const float m = VLightsMinSize.GetFloat();
    const float width = static_cast<float>(GRender.m_renderWidth);
    const float height = static_cast<float>(GRender.m_renderHeight);
    // Before the renderer has a size there is no pixel to count.
    const float least = width > 0.0f && height > 0.0f ? (m / height) * (m / width) : 0.0f;
    return area >= least;
}

// The light array grows to twice its size plus two when full.
CLightObject& CreateLight(CRenderList& frame)
{
    if (frame.m_lights.Count() == frame.m_lights.Capacity())
        frame.m_lights.Reserve(frame.m_lights.Count() * 2 + 2);
    frame.m_lights.PushBack(CLightObject());
    return frame.m_lights.Back();
}

// The renderer's largest local shadow map; the size it will make before its
// target exists.
void LocalShadowMapSize(unsigned& width, unsigned& height)
{
    const CRenderTargetOpenGL& target = GRender.m_renderTargets[RT_ShadowMap];
    width = target.GetWidth();
    height = target.GetHeight();
    if (width == 0 || height == 0)
        width = height = CRender::ShadowMapSize(VShadowsRes.GetInt());
}

// A right-handed view from eye towards target (looking along -z).
Matrix LookAt(const Vec3& eye, const Vec3& target, const Vec3& up)
{
    const Vec3 z = (eye - target).Normalized();
    const Vec3 x = Cross(up, z).Normalized();
    const Vec3 y = Cross(z, x);
    return Matrix{{x.x, y.x, z.x, 0.0f, x.y, y.y, z.y, 0.0f, x.z, y.z, z.z, 0.0f, -Dot(x, eye), -Dot(y, eye),
                   -Dot(z, eye), 1.0f}};
}

// The world box of the scene object's chunk (no render scale), or the
// entity's own box when it has no chunks.
Box CasterBox(const CEntity& entity, const CChunk* chunk)
{
    if (!chunk || entity.m_transformId == -1)
        return entity.GetBoundingBox();
    return CEntityStaticMesh::TransformBox(chunk->m_bounds,
                                           GWorld->m_transformManager.GetWorldMatrix(entity.m_transformId));
}

// Every scene object that may cast the light's shadow: it touches the light
// box, casts local shadows, is not the ignored caster, and (a static mesh)
// has its chunk; its box lies within the range. visit
// (entity, user id, chunk, box) answers whether it gathered the caster; the
// number of casters gathered.
template <class Visit>
uint32_t ForEachShadowCaster(const CFragmentListMT& list, const CLightObject& light, uint32_t ignored, Visit visit)
{
    CRenderScene& scene = *GWorld->GetRenderScene();
    TDynArray<uint16_t>& ids = scene.GetTempGatherIndices(list.m_index);
    scene.GetObjectsTouchingBox(light.m_bounds, ids);
    const Vec3 p = light.m_position.Xyz();
    const float rangeSq = light.m_range * light.m_range;
    constexpr uint32_t StaticMesh = CEntity::TYPE_MESH | CEntity::TYPE_STATICMESH;
    uint32_t count = 0;
    for (uint16_t id : ids)
    {
        void* object = nullptr;
        uint32_t userId = 0;
        scene.GetEntity(id, object, userId);
        const CEntity* entity = static_cast<const CEntity*>(object);
        if (!entity || !entity->GetCastsLocalShadow())
            continue;
        const CChunk* chunk = entity->GetChunk(userId);
        // Whether the chunk's material casts is the mesh's own test: it draws
        // only chunks with a local-shadow pass.
        if ((entity->m_type & StaticMesh) == StaticMesh && !chunk)
            continue;
        if (static_cast<uint32_t>(entity->GetId()) == ignored)
            continue;
        const Box box = CasterBox(*entity, chunk);
        if (box.DistanceToSq(p) > rangeSq)
            continue;
        if (visit(*entity, userId, chunk, box))
            ++count;
    }
    return count;
}

// The casters' place in the frame's running caster numbering.
void StoreCasters(CLightObject& light, uint32_t count)
{
    CRenderList& frame = GRender.GetCurrentRenderList();
    light.m_shadowFirstFragment = frame.m_shadowCasterCount;
    light.m_shadowFragmentCount = count;
    frame.m_shadowCasterCount += count;
}
} // namespace

// --- The light object ---

void CEntityLight::GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short, unsigned short, const Box&) const
{
    if (!m_visible || !DrawsType(m_lightType))
        return;
    const Box box = GetBoundingBox();
    float area = 1.0f;
    if (!PassesView(box, area))
        return;
    // A light faded out by distance still makes its object, dark.
    const float fade = GetChunkDistanceVisibility(nullptr, box, EVM_Lights);

    const Matrix& frame = GetFrame();
    CLightObject& light = CreateLight(GRender.GetCurrentRenderList());
    light.m_position = Vec4(frame.Row(3).Xyz(), 0.0f);
    light.m_bounds = box;
    light.m_screenArea = area;
    light.m_type = m_lightType;
    light.m_range = m_range;
    light.m_innerRange = m_innerRange;
    light.m_color = m_color;
    light.m_subtypeColor = m_subtypeColor;
    light.m_subtypeParam = m_subtypeParam;
    light.m_subtype = static_cast<uint32_t>(m_subtype);
    light.m_negativeMode = m_negativeLightMode;
    light.m_intensity = (m_intensity + m_animValue) * fade;
    light.m_specularIntensity = m_specularIntensity * fade;
    light.m_axisX = frame.Row(0).Xyz();
    light.m_axisY = frame.Row(1).Xyz();
    light.m_axisZ = frame.Row(2).Xyz();
    light.m_tubeHalfLength = m_tubeHalfLength;
    const bool projects = m_lightType == LIGHT_POINT || m_lightType == LIGHT_SPOT;
    light.m_projectorTexture = projects && m_projectorTexture ? m_projectorTexture->GetRenderObjectIndex() : 0;
    light.m_innerAngle = m_hotspot;
    light.m_outerAngle = m_falloff;
    light.m_clipBoxEnabled = m_clipBoxEnabled ? 1 : 0;
    light.m_clipBoxOffset = m_clipBoxOffset;
    light.m_clipBoxSize = m_clipBoxSize;
    light.m_clipBoxAngles = m_clipBoxAngles;
    light.m_clipBoxFalloff = m_clipBoxFalloff;
    light.m_shadowQuality = m_shadowQuality;
    light.m_shadowIntensity = m_shadowIntensity;
    light.m_pointUsesSpotShadow = m_lightType == LIGHT_POINT && m_shadowsUseSpot ? 1 : 0;
    light.m_castsShadow = 0;

    if (m_castShadows && VShadows.GetInt() != 0 && m_alwaysVisibleLevel < EAVL_Menu)
        GatherShadowCastersMT(list, light);
}

// --- Shadows ---

bool CEntityLight::GatherShadowCastersMT(CFragmentListMT& list, CLightObject& light) const
{
    const float d = CameraDistance(light.m_bounds);
    if (d > m_shadowFadeoutEnd)
        return false;
    const float span = m_shadowFadeoutEnd - m_shadowFadeoutStart;
    const float k = std::fabs(span) > 0.001f ? 1.0f - std::clamp((d - m_shadowFadeoutStart) / span, 0.0f, 1.0f) : 1.0f;
    light.m_shadowIntensity = k * m_shadowIntensity;
    if (light.m_shadowIntensity < 0.01f)
        return false;
    bool cast = false;
    if (m_lightType == LIGHT_SPOT || (m_lightType == LIGHT_POINT && m_shadowsUseSpot))
        cast = GatherSpotShadowCastersMT(list, light);
    else if (m_lightType == LIGHT_POINT)
        cast = GatherPointShadowCastersMT(list, light);
    light.m_castsShadow = cast ? 1 : 0;
    return cast;
}

void CEntityLight::SetShadowMapSize(CLightObject& light, unsigned maxWidth, unsigned maxHeight) const
{
    const float wide = std::max(static_cast<float>(maxWidth) * m_shadowQuality, 0.0f);
    unsigned size = static_cast<unsigned>(std::min(wide, static_cast<float>(maxHeight)));
    const float beyond = CameraDistance(light.m_bounds) - m_shadowLODDistance;
    if (beyond > 0.0f)
        size =
            static_cast<unsigned>(static_cast<float>(size) * std::clamp(1.0f - std::sqrt(beyond) / 10.0f, 0.05f, 1.0f));
    size = std::max(size, MinShadowMapSize);
    light.m_shadowMapWidth = light.m_shadowMapHeight = size;
    const int forced = VShadowsLocalForceRes.GetInt();
    if (forced != 0)
    {
        const auto fit = [forced](unsigned most) {
            return static_cast<unsigned>(
                std::clamp<int64_t>(forced, MinShadowMapSize, std::max(most, MinShadowMapSize)));
        };
        light.m_shadowMapWidth = fit(maxWidth);
        light.m_shadowMapHeight = fit(maxHeight);
    }
}

bool CEntityLight::GatherSpotShadowCastersMT(CFragmentListMT& list, CLightObject& light) const
{
    if (VShadowsSpot.GetInt() == 0)
        return false;
    unsigned maxWidth = 0, maxHeight = 0;
    LocalShadowMapSize(maxWidth, maxHeight);
    SetShadowMapSize(light, maxWidth, maxHeight);

    const Vec3 p = light.m_position.Xyz();
    const Matrix view = LookAt(p, p + light.m_axisY, light.m_axisZ);
    const float s = 1.0f / std::tan(m_falloff);
    const float n = ShadowNear, f = m_range;
    const Matrix cull{{s, 0, 0, 0, 0, s, 0, 0, 0, 0, f / (n - f), -1, 0, 0, n * f / (n - f), 0}};
    const Matrix draw{{s, 0, 0, 0, 0, -s, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2.0f * f * n / (f - n), 0}};
    Frustum frustum;
    frustum.SetFromMatrixDXClip(view * cull);

    const uint32_t count =
        ForEachShadowCaster(list, light, m_ignoredShadowCaster,
                            [&](const CEntity& caster, uint32_t userId, const CChunk* chunk, const Box& box)
                            {
                                if (frustum.Cull(SIMDBox(box)) == 0)
                                    return false;
                                const float fade = caster.GetChunkDistanceVisibility(chunk, box, EVM_Shadows);
                                return fade > 0.0f && caster.GatherShadowLocalChunkMT(list, userId, 0, fade);
                            });
    StoreCasters(light, count);

    light.m_shadowView = view;
    light.m_shadowViewProjection = view * draw;
    // Camera view space to the light's tile of the shadow map: the drawn
    // clip space (y already flipped) to texture coordinates and the depth
    // the map stores (0 .. 1).
    const float u = 0.5f * static_cast<float>(light.m_shadowMapWidth) / static_cast<float>(maxWidth);
    const float v = 0.5f * static_cast<float>(light.m_shadowMapHeight) / static_cast<float>(maxHeight);
    const Matrix toMap{{u, 0, 0, 0, 0, v, 0, 0, 0, 0, 0.5f, 0, u, v, 0.5f, 1}};
    Matrix cameraWorld = Matrix::Identity();
    if (const CEntityCamera* camera = Camera())
        Math::MatInverseFull(&cameraWorld, camera->GetView());
    light.m_shadowMatrix = cameraWorld * light.m_shadowViewProjection * toMap;
    return count > 0;
}

bool CEntityLight::GatherPointShadowCastersMT(CFragmentListMT& list, CLightObject& light) const
{
    if (VShadowsPoint.GetInt() == 0)
        return false;
    // The six faces share the map: two across, three down.
    unsigned maxWidth = 0, maxHeight = 0;
    LocalShadowMapSize(maxWidth, maxHeight);
    SetShadowMapSize(light, maxWidth / 2, maxHeight / 3);
    Matrix faces[CubeFaces];
    RUtils::GetPointLightToScreenMatrices(
        faces, light.m_position.Xyz(), m_range,
        Vec2(static_cast<float>(light.m_shadowMapWidth), static_cast<float>(light.m_shadowMapHeight)));
    Frustum frustums[CubeFaces];
    for (unsigned face = 0; face < CubeFaces; ++face)
        frustums[face].SetFromMatrixDXClip(faces[face]);

    const uint32_t count =
        ForEachShadowCaster(list, light, m_ignoredShadowCaster,
                            [&](const CEntity& caster, uint32_t userId, const CChunk* chunk, const Box& box)
                            {
                                const float fade = caster.GetChunkDistanceVisibility(chunk, box, EVM_Shadows);
                                if (fade <= 0.0f)
                                    return false;
                                unsigned mask = 0;
                                for (unsigned face = 0; face < CubeFaces; ++face)
                                    if (frustums[face].Cull(SIMDBox(box)) != 0)
                                    {
                                        mask |= 1u << face;
                                        ++light.m_shadowFaceHits;
                                    }
                                return caster.GatherShadowLocalChunkMT(list, userId, mask, fade);
                            });
    StoreCasters(light, count);
    return count > 0;
}

// --- The world's queries ---

bool CEntityLight::IntersectBoxWS(const Box& box) const
{
    if (m_lightType >= LIGHT_TUBE)
        return true;
    return box.DistanceToSq(GetFrame().Row(3).Xyz()) <= m_range * m_range;
}

void CEntityLight::UpdateForwardLightPriority(const Box&) const
{
    const Box own = GetBoundingBox();
    const Vec3 c = m_color.Xyz() * m_intensity;
    const float luminance = 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
    m_forwardPriority.store(((own.max - own.min) * 0.5f).Length() + 0.25f * luminance, std::memory_order_relaxed);
}

int CEntityLight::Cmp(const void* a, const void* b)
{
    const CRenderScene& scene = *GWorld->GetRenderScene();
    CEntityLight* first = nullptr;
    CEntityLight* second = nullptr;
    scene.GetLight(*static_cast<const uint16_t*>(a), first);
    scene.GetLight(*static_cast<const uint16_t*>(b), second);
    const float pa = first->GetForwardPriority();
    const float pb = second->GetForwardPriority();
    return pb > pa ? 1 : (pb < pa ? -1 : 0);
}

void CEntityLight::FillLightParams(Vec4* params, unsigned slot) const
{
    const Matrix& frame = GetFrame();
    const Vec3 p = frame.Row(3).Xyz();
    const Vec3 y = frame.Row(1).Xyz();
    const Vec4& t = m_forwardFalloff;
    params[slot] = m_forwardColor;
    // Vectors 4 to 14: position, forward axis, tube half length, then the
    // falloff terms t0, t2, t1 and t3.
    const float values[11] = {p.x, p.y, p.z, y.x, y.y, y.z, m_tubeHalfLength, t.x, t.z, t.y, t.w};
    for (int i = 0; i < 11; ++i)
        params[4 + i][static_cast<int>(slot)] = values[i];
}

bool CEntityLight::CalcParticleLighting(const Box& box, Vec4& colour) const
{
    colour = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    if (!m_affectsParticles || m_lightType > LIGHT_ANGLED_TUBE)
        return false;
    const Matrix& frame = GetFrame();
    const Vec3 p = frame.Row(3).Xyz();
    const Vec3 y = frame.Row(1).Xyz();
    const Vec3 c = box.Center();
    Vec3 source = p;
    if (m_lightType >= LIGHT_TUBE)
        source = p + y * std::clamp(Dot(c - p, y), -m_tubeHalfLength, m_tubeHalfLength);
    const Vec3 v = source - c;
    const float a = v.Length();
    const Vec3 n = a > 0.0f ? v / a : Vec3(0.0f, 0.0f, 0.0f);
    float f = std::clamp((m_range - a) / (m_range - m_innerRange), 0.0f, 1.0f);
    if (IsCone())
    {
        const Vec3 axis = m_lightType == LIGHT_SPOT ? y : frame.Row(0).Xyz();
        const float cosTheta = -Dot(n, axis);
        const float cosFalloff = std::cos(m_falloff), cosHotspot = std::cos(m_hotspot);
        const float band = cosHotspot - cosFalloff;
        f *= band != 0.0f ? std::clamp((cosTheta - cosFalloff) / band, 0.0f, 1.0f) : 0.0f;
    }
    if (m_clipBoxEnabled)
    {
        // The clip box turns about z, then y, then x, within the light's frame.
        const Quaternion turn = Quaternion::FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), m_clipBoxAngles.z) *
                                Quaternion::FromAxisAngle(Vec3(0.0f, 1.0f, 0.0f), m_clipBoxAngles.y) *
                                Quaternion::FromAxisAngle(Vec3(1.0f, 0.0f, 0.0f), m_clipBoxAngles.x);
        const Matrix axes = turn.ToMatrix() * frame;
        const Vec3 centre = p + frame.TransformVector(m_clipBoxOffset);
        const float k = m_clipBoxFalloff > 0.01f ? 1.0f / m_clipBoxFalloff : 100.0f;
        for (int i = 0; i < 3; ++i)
        {
            const float coordinate = Dot(c - centre, axes.Row(i).Xyz());
            f *= std::clamp((m_clipBoxSize[i] - std::fabs(coordinate)) * k, 0.0f, 1.0f);
        }
    }
    const float intensity = m_intensity + m_animValue;
    const Vec4 result(f * intensity * m_color.x, f * intensity * m_color.y, f * intensity * m_color.z, 0.0f);
    if (intensity < 0.0f && m_negativeLightMode == 1)
    {
        colour = Vec4(std::max(result.x + 1.0f, 0.0f), std::max(result.y + 1.0f, 0.0f), std::max(result.z + 1.0f, 0.0f),
                      std::max(result.w + 1.0f, 0.0f));
        return true;
    }
    colour = result;
    return false;
}
