#include "engine/render/RenderUtils.h"

#include "engine/console/CVar.h"
#include "engine/render/FlareRecords.h"
#include "engine/render/RenderVars.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float HalfPi = 1.57079632679489661923f;

// Look direction and up vector of the six cube faces.
struct SCubeFace
{
    Vec3 m_dir;
    Vec3 m_up;
};

constexpr SCubeFace CubeFaces[6] = {
    {{0, 0, 1}, {0, 1, 0}},   {{0, 0, -1}, {0, -1, 0}}, {{1, 0, 0}, {0, 1, 0}},
    {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},   {{0, -1, 0}, {0, 0, -1}},
};

// A degenerate vector stays as it is rather than turning into an axis.
Vec3 NormalizeIfLong(const Vec3& v)
{
    const float length = v.Length();
    return length > kDegenerateLength ? v / length : v;
}

// Right-handed look-at from eye towards target.
Matrix LookAt(const Vec3& eye, const Vec3& target, const Vec3& up)
{
    const Vec3 z = NormalizeIfLong(eye - target);
    const Vec3 x = NormalizeIfLong(Cross(up, z));
    const Vec3 y = Cross(z, x);
    return Matrix{{x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1}};
}

// The scale terms widen each face by two texels on every side, so filtering
// at the face edges reads texels of the face itself.
Vec2 FaceScale(Vec2 faceSize) { return {1.0f - 4.0f / faceSize.x, 1.0f - 4.0f / faceSize.y}; }

constexpr float PointLightNear = 0.1f;

// Rotated quad corners around centre: e1 along the angle, e2 a quarter turn on.
void QuadCorners(Vec4* out, const Vec3& centre, const Vec3& e1, const Vec3& e2)
{
    out[0] = Vec4(centre + e1 - e2, 0.0f);
    out[1] = Vec4(centre + e1 + e2, 0.0f);
    out[2] = Vec4(centre - e1 + e2, 0.0f);
    out[3] = Vec4(centre - e1 - e2, 0.0f);
}

// Screen units: 100 units across the height of a 1080-line screen, and the
// same length across its width.
void ScreenQuadCorners(Vec4* out, float angle, Vec2 size, const Vec3& centre, unsigned width, unsigned height)
{
    const float kx = 100.0f * static_cast<float>(height) / (static_cast<float>(width) * 1080.0f);
    const float ky = 100.0f / 1080.0f;
    const Vec3 e1(kx * size.x * std::cos(angle), ky * size.y * std::sin(angle), 0.0f);
    const Vec3 e2(kx * size.x * std::cos(angle + HalfPi), ky * size.y * std::sin(angle + HalfPi), 0.0f);
    QuadCorners(out, centre, e1, e2);
}
} // namespace

Vec3 RUtils::GetUpDir(const Vec3& v)
{
    const float ax = std::fabs(v.x);
    const float ay = std::fabs(v.y);
    const float az = std::fabs(v.z);
    if (ay > ax && az > ax)
        return Cross(v, Vec3::EX);
    if (az > ay)
        return Cross(v, Vec3::EY);
    return Cross(v, Vec3::EZ);
}

void RUtils::GetPointLightToScreenMatrices(Matrix* out, Vec3 position, float range, Vec2 faceSize)
{
    const float n = PointLightNear;
    const float f = range;
    const Vec2 s = FaceScale(faceSize);
    const Matrix projection{{s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, f / (n - f), -1, 0, 0, n * f / (n - f), 0}};
    for (unsigned face = 0; face < 6; ++face)
        out[face] = LookAt(position, position + CubeFaces[face].m_dir, CubeFaces[face].m_up) * projection;
}

void RUtils::GetPointLightToScreenMatricesOpenGL(Matrix* out, Vec3 position, float range, Vec2 faceSize)
{
    const float n = PointLightNear;
    const float f = range;
    const Vec2 s = FaceScale(faceSize);
    const Matrix projection{
        {s.x, 0, 0, 0, 0, -s.y, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2.0f * f * n / (f - n), 0}};
    for (unsigned face = 0; face < 6; ++face)
        out[face] = LookAt(position, position + CubeFaces[face].m_dir, CubeFaces[face].m_up) * projection;
}

void RUtils::Billboard(Vec4* out, float angle, Vec2 size, Vec3 centre, unsigned width, unsigned height)
{
    ScreenQuadCorners(out, angle, size, centre, width, height);
}

void RUtils::FlareBillboard(Vec4* out, const Vec3& position, const CFlareObject& flare, const Matrix& invView,
                            const Matrix& viewProj, const Matrix& invViewProj, unsigned width, unsigned height)
{
    const Vec2 size(flare.m_width, flare.m_height);
    if (flare.m_occlusionSize != 0)
    {
        // Screen-space flare: a screen quad around the projected point, each
        // corner taken back into the world at the point's depth.
        const Vec4 clip = viewProj.Transform(Vec4(position, 1.0f));
        const Vec3 centre = clip.Xyz() / clip.w;
        ScreenQuadCorners(out, flare.m_rotation, size, centre, width, height);
        for (unsigned i = 0; i < 4; ++i)
        {
            const Vec4 world = invViewProj.Transform(Vec4(out[i].Xyz(), 1.0f));
            out[i] = Vec4(world.Xyz() / world.w, 0.0f);
        }
        return;
    }
    // World-space flare: spans its own axes or faces the camera.
    const Vec3 a1 = flare.m_blockRotation ? -flare.m_axisX : invView.Row(0).Xyz();
    const Vec3 a2 = flare.m_blockRotation ? flare.m_axisZ : invView.Row(1).Xyz();
    const float angle = flare.m_rotation;
    const Vec3 e1 = a1 * (std::cos(angle) * size.x) + a2 * (std::sin(angle) * size.y);
    const Vec3 e2 = a1 * (std::cos(angle + HalfPi) * size.x) + a2 * (std::sin(angle + HalfPi) * size.y);
    QuadCorners(out, position, e1, e2);
}

float RUtils::GetStereoShift(float depth, float minDepth)
{
    const float convergence = VStereoConvergence.GetFloat();
    if (VStereoEnable.GetInt() == 0 || !(std::fabs(convergence) > FLT_MIN) || minDepth >= depth)
        return 0.0f;
    const float separation = VStereoEyeSeparation.GetFloat() * VStereoSeparation.GetFloat();
    const float z = convergence > depth ? convergence : std::min(depth, 100.0f);
    return separation - convergence * separation / z;
}
