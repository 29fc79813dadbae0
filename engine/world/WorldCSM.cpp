// The sun's cascaded shadow maps, fitted on the main thread: split the
// camera's shadow range into three, bound each slice by a sphere in the
// light's frame, snap it to whole shadow-map texels and build the cascade
// matrices the culling, the gather and the shadow rendering use.
//
// A shadow range of 0 or less, or a cascade depth extent of 0, has no
// cascades to fit (the splits and the texel would divide by zero): every
// radius is then 0 and every matrix the identity, and the renderer draws no
// sun shadow for a frame whose first radius is 0.
#include "core/math/Frustum.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/RenderUtils.h"
#include "engine/render/RenderVars.h"
#include "engine/render/SceneParams.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cmath>

namespace
{
// Light frame to cascade clip space over the box x0..x1, y0..y1 and the
// depth range zNear..zFar. The culling form keeps y up and maps depth to
// 0..1; the draw form flips y and maps depth to -1..1.
Matrix CascadeOrtho(float x0, float x1, float y0, float y1, float zNear, float zFar, bool drawForm)
{
    Matrix o = Matrix::Identity();
    o(0, 0) = 2.0f / (x1 - x0);
    o(3, 0) = -(x0 + x1) / (x1 - x0);
    const float h = drawForm ? y0 - y1 : y1 - y0;
    o(1, 1) = 2.0f / h;
    o(3, 1) = -(y0 + y1) / h;
    const float depth = zFar - zNear;
    if (drawForm)
    {
        o(2, 2) = 2.0f / depth;
        o(3, 2) = -(zNear + zFar) / depth;
    }
    else
    {
        o(2, 2) = 1.0f / depth;
        o(3, 2) = -zNear / depth;
    }
    return o;
}

uint32_t ShadowMapSide()
{
    const uint32_t width = GRender.m_renderTargets[RT_ShadowMap].GetWidth();
    return width != 0 ? width : CRender::ShadowMapSize(VShadowsRes.GetInt());
}
} // namespace

void CWorld::UpdateCSMMatrices()
{
    const float forced = VShadowsCSMForceShadowRange.GetFloat();
    const float range = forced > 0.0001f ? forced : GSceneParams.m_sunShadowRange[0];
    const float zMinOffset = VShadowsCSMZMinOffset.GetFloat();

    for (int i = 0; i < 3; ++i)
        m_cascadeMatrices[i] = m_cascadeDrawMatrices[i] = Matrix::Identity();
    for (float& radius : m_cascadeRadii)
        radius = 0.0f;
    if (!m_camera || !(range > 0.0f) || zMinOffset == 0.0f || !(m_camera->GetNear() > 0.0f))
        return;
    const CEntityCamera& camera = *m_camera;

    // The light frame: f towards the sun, its origin the world origin.
    const Vec3 sun = GSceneParams.m_sunDirection.Xyz();
    Vec3 f = -sun;
    if (f.Length() > kDegenerateLength)
        f = f.Normalized();
    const Vec3 up = RUtils::GetUpDir(sun);
    const Vec3 r = Cross(up, f).Normalized();
    const Vec3 u = Cross(f, r);
    Matrix lightView = Matrix::Identity();
    for (int row = 0; row < 3; ++row)
    {
        lightView(row, 0) = (&r.x)[row];
        lightView(row, 1) = (&u.x)[row];
        lightView(row, 2) = (&f.x)[row];
    }

    float splits[4];
    CSMComputeSplits(splits, camera.GetNear(), camera.GetNear() + range);
    splits[3] = range;

    Vec3 boxMin[3], boxMax[3];
    float radii[3];
    for (int i = 0; i < 3; ++i)
    {
        CSMComputeCascadeBSphere(boxMin[i], boxMax[i], radii[i], lightView, splits[i], splits[i + 1]);
        if (!(radii[i] > 0.0f) || !std::isfinite(radii[i]))
            return;
    }

    Matrix camToWorld;
    Math::MatInverseFull(&camToWorld, camera.GetView());
    const float zFar = std::floor(2.0f * range + Dot(camToWorld.GetTranslation(), f) + 0.5f);
    const float zNear = zFar - zMinOffset;
    for (int i = 0; i < 3; ++i)
    {
        m_cascadeMatrices[i] =
            lightView * CascadeOrtho(boxMin[i].x, boxMax[i].x, boxMin[i].y, boxMax[i].y, zNear, zFar, false);
        m_cascadeDrawMatrices[i] =
            lightView * CascadeOrtho(boxMin[i].x, boxMax[i].x, boxMin[i].y, boxMax[i].y, zNear, zFar, true);
        m_cascadeRadii[i] = radii[i];
    }
}

void CWorld::CSMComputeSplits(float out[4], float nearDist, float farDist)
{
    const float lambda = VShadowsCSMSplitFactor.GetFloat();
    const float range = farDist - nearDist;
    const float b = farDist / nearDist;
    out[0] = 0.0f;
    out[1] = (range / 3.0f + nearDist) * (1.0f - lambda) + nearDist * std::pow(b, 1.0f / 3.0f) * lambda - nearDist;
    out[2] =
        (2.0f * range / 3.0f + nearDist) * (1.0f - lambda) + nearDist * std::pow(b, 2.0f / 3.0f) * lambda - nearDist;
    out[3] = range;
}

void CWorld::CSMComputeFrustumSphere(Vec3& centre, float& radius, float nearDist, float farDist,
                                     const Matrix& lightView) const
{
    centre = Vec3(0.0f, 0.0f, 0.0f);
    radius = 0.0f;
    if (!m_camera)
        return;
    const CEntityCamera& camera = *m_camera;
    const Matrix& invProj =
        camera.GetMatrix(CAMERA_MODE_WORLD, CEntityCamera::MATRIX_INV_PROJ, CEntityCamera::VARIANT_CENTRE);
    Vec3 c[8];
    Frustum::GetFrustumVertsCustomNearFar(c, invProj, nearDist, farDist);

    const float g = (c[0] - c[2]).Length() * 0.5f;
    const float i = (c[4] - c[6]).Length() * 0.5f;
    const float e = c[0].z;
    const float f = c[4].z;
    const float h = e - f;
    // A slice of no depth has its centre on its one plane.
    float j = h != 0.0f ? (h * h + i * i - g * g) / (2.0f * h) : 0.0f;
    j = std::min(std::max(j, -e), -f);
    radius = std::max(std::sqrt(j * j + g * g), std::sqrt((h - j) * (h - j) + i * i));

    const Vec3 local((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f, (c[0].z + c[2].z) * 0.5f - j);
    Matrix camToWorld;
    Math::MatInverseFull(&camToWorld, camera.GetView());
    centre = lightView.TransformPoint(camToWorld.TransformPoint(local));
}

void CWorld::CSMComputeCascadeBSphere(Vec3& boxMin, Vec3& boxMax, float& radius, const Matrix& lightView,
                                      float nearDist, float farDist) const
{
    Vec3 centre;
    CSMComputeFrustumSphere(centre, radius, nearDist, farDist, lightView);
    // Whole texels of the cascade's tile (half the map's side), so a camera
    // moving by less than a texel leaves the shadow where it was.
    const float texel = 2.0f * radius / (static_cast<float>(ShadowMapSide()) * 0.5f);
    if (texel > 0.0f && std::isfinite(texel))
    {
        centre.x -= std::fmod(centre.x, texel);
        centre.y -= std::fmod(centre.y, texel);
    }
    const Vec3 extent(radius, radius, radius);
    boxMin = centre - extent;
    boxMax = centre + extent;
}
