#pragma once
// A camera with the engine's matrices for the visibility tests: boxes and
// rectangles placed in camera terms (right, up, depth along the view).

#include "core/math/Box.h"
#include "core/math/Frustum.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/visibility/VisConvex.h"

#include <cstdint>

namespace VisTest
{
// Camera space to clip space, depth 0..1, looking along -z.
inline Matrix Perspective(float yScale, float aspect, float nearZ, float farZ)
{
    const float q = farZ / (nearZ - farZ);
    return Matrix{{yScale / aspect, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, -1, 0, 0, nearZ * q, 0}};
}

// A camera at eye looking at target with the given up direction; its axes
// place points given in camera terms (right, up, depth along the view).
struct SCamera
{
    SCamera(const Vec3& eye, const Vec3& target, const Vec3& up, float yScale, float aspect)
        : m_eye(eye)
    {
        const Vec3 z = (eye - target).Normalized();
        m_right = Cross(up, z).Normalized();
        m_up = Cross(z, m_right);
        m_forward = -z;
        const Matrix view{{m_right.x, m_up.x, z.x, 0.0f, m_right.y, m_up.y, z.y, 0.0f, m_right.z, m_up.z, z.z, 0.0f,
                           -Dot(m_right, eye), -Dot(m_up, eye), -Dot(z, eye), 1.0f}};
        m_viewProj = view * Perspective(yScale, aspect, 0.5f, 500.0f);
        Math::MatInverseFull(&m_invViewProj, m_viewProj);
    }

    Vec3 Point(float right, float up, float depth) const
    {
        return m_eye + m_right * right + m_up * up + m_forward * depth;
    }
    Box BoxAt(float right, float up, float depth, float half) const
    {
        const Vec3 c = Point(right, up, depth);
        return Box(c - Vec3(half, half, half), c + Vec3(half, half, half));
    }
    // A square facing the camera at depth, clockwise or counter-clockwise
    // seen from the eye, corners in camera terms (x0..x1, y0..y1).
    CVisConvex Rectangle(float x0, float x1, float y0, float y1, float depth, bool clockwise, uint16_t flags = 0) const
    {
        const Vec3 corners[4] = {Point(x0, y0, depth), Point(x1, y0, depth), Point(x1, y1, depth),
                                 Point(x0, y1, depth)};
        CVisConvex c;
        for (unsigned i = 0; i < 4; ++i)
            c.Add(corners[clockwise ? 3 - i : i], (flags >> i) & 1u);
        return c;
    }

    Vec3 m_eye, m_right, m_up, m_forward;
    Matrix m_viewProj, m_invViewProj;
};

} // namespace VisTest
