/*
 * Projects a box to device or screen coordinates and measures points against it. The projections
 * run the eight corners through the matrix and gather them into bounds that start inverted, so
 * that the first point sets both ends. ToScreenBoundingRect and ToScreenBoundingRectClipN convert
 * the device boxes of their counterparts to screen space. The clipped pair also counts the points
 * where edges cross the near distance, and signals a box wholly behind it by the empty box.
 */
#include "core/math/Box.h"

#include <cmath>

namespace
{
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float ScreenX(float x) { return x * 0.5f + 0.5f; }
inline float ScreenY(float y) { return y * -0.5f + 0.5f; }

// Grows bounds to hold p.
inline void Extend(Box& bounds, const Vec3& p)
{
    bounds.min = Min(bounds.min, p);
    bounds.max = Max(bounds.max, p);
}

// x and y into [−1, 1], z into [0, 1].
inline Box ClampToDevice(const Box& b)
{
    return {{Clamp(b.min.x, -1.0f, 1.0f), Clamp(b.min.y, -1.0f, 1.0f), Clamp(b.min.z, 0.0f, 1.0f)},
            {Clamp(b.max.x, -1.0f, 1.0f), Clamp(b.max.y, -1.0f, 1.0f), Clamp(b.max.z, 0.0f, 1.0f)}};
}

inline Vec3 Project(const Vec4& c) { return {c.x / c.w, c.y / c.w, c.z / c.w}; }
} // namespace

Vec4 Box::ToScreenBoundingRectOrthoNoClip(const Matrix& viewProj) const
{
    float left = kFloatMax, top = kFloatMax, right = -kFloatMax, bottom = -kFloatMax;
    for (int i = 0; i < 8; ++i)
    {
        const Vec3 c = viewProj.TransformPoint(Corner(i));
        const float sx = ScreenX(c.x);
        const float sy = ScreenY(c.y);
        left = std::fmin(left, sx);
        right = std::fmax(right, sx);
        top = std::fmin(top, sy);
        bottom = std::fmax(bottom, sy);
    }
    return {Clamp(left, 0.0f, 1.0f), Clamp(top, 0.0f, 1.0f), Clamp(right, 0.0f, 1.0f), Clamp(bottom, 0.0f, 1.0f)};
}

Box Box::ToScreenBoundingBox(const Matrix& viewProj) const
{
    Box bounds = Empty();
    for (int i = 0; i < 8; ++i)
    {
        const Vec4 c = viewProj.Transform(Vec4(Corner(i), 1.0f));
        Extend(bounds, c.z < 0.0f ? Vec3(c.x, c.y, 0.0f) : Project(c));
    }
    return ClampToDevice(bounds);
}

Vec4 Box::ToScreenBoundingRect(const Matrix& viewProj) const
{
    const Box b = ToScreenBoundingBox(viewProj);
    // Screen y runs downwards, so the device maximum gives the top edge: y = 1 maps to 0 and y =
    // -1 to 1.
    return {ScreenX(b.min.x), ScreenY(b.max.y), ScreenX(b.max.x), ScreenY(b.min.y)};
}

void PostProjClipEdge(Vec4* out, int& count, const Vec4& a, const Vec4& b, float nearDist)
{
    // With a.w = 3, b.w = 1 and nearDist = 2, t is 0.5. Equal w values divide by zero, and the
    // resulting infinity or NaN fails the range test, so nothing is appended.
    const float t = (a.w - nearDist) / (a.w - b.w);
    if (t >= 0.0f && t <= 1.0f)
        out[count++] = a + (b - a) * t;
}

Box Box::ToScreenBoundingBoxClipN(const Matrix& viewProj, float nearDist) const
{
    // The corners as two rings, min-z face then max-z face, so that ring
    // neighbours share an edge.
    static constexpr int kRingOrder[8] = {0, 1, 3, 2, 4, 5, 7, 6};

    Vec4 ring[8];
    bool anyInFront = false;
    for (int i = 0; i < 8; ++i)
    {
        ring[i] = viewProj.Transform(Vec4(Corner(kRingOrder[i]), 1.0f));
        anyInFront |= !(ring[i].w < nearDist);
    }
    if (!anyInFront)
        return Empty();

    // Room for all twelve edges, four per loop below; the last loop joins the two faces, and an
    // edge adds at most one point.
    Vec4 crossings[12];
    int count = 0;
    for (int i = 0; i < 4; ++i)
        PostProjClipEdge(crossings, count, ring[i], ring[(i + 1) % 4], nearDist);
    for (int i = 0; i < 4; ++i)
        PostProjClipEdge(crossings, count, ring[4 + i], ring[4 + (i + 1) % 4], nearDist);
    for (int i = 0; i < 4; ++i)
        PostProjClipEdge(crossings, count, ring[i], ring[i + 4], nearDist);

    Box bounds = Empty();
    for (const Vec4& c : ring)
    {
        if (c.z >= 0.0f)
            Extend(bounds, Project(c));
    }
    for (int i = 0; i < count; ++i)
        Extend(bounds, Project(crossings[i]));
    return ClampToDevice(bounds);
}

bool Box::ToScreenBoundingRectClipN(const Matrix& viewProj, float nearDist, const Vec2& margin, Vec4& out) const
{
    const Box b = ToScreenBoundingBoxClipN(viewProj, nearDist);
    // The early Empty() return skips ClampToDevice, so its minimum is still kFloatMax, while a
    // clamped one is at most 1.
    if (!(b.min.x < kFloatMax) || !(b.min.y < kFloatMax) || !(b.min.z < kFloatMax))
        return false;
    // The margin is in screen units and is applied before the clamp, so the grown rectangle cannot
    // leave the screen.
    out = {Clamp(ScreenX(b.min.x) - margin.x, 0.0f, 1.0f), Clamp(ScreenY(b.max.y) - margin.y, 0.0f, 1.0f),
           Clamp(ScreenX(b.max.x) + margin.x, 0.0f, 1.0f), Clamp(ScreenY(b.min.y) + margin.y, 0.0f, 1.0f)};
    return true;
}

float Box::Distance(const Vec3& p) const
{
    const Vec3 centre = Center();
    const Vec3 half = max - centre;
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // How far p lies beyond the box on this axis; negative between the faces, which adds
        // nothing. For a box from 0 to 2 and p at 5 it is |1 - 5| - 1 = 3.
        const float d = std::fabs(centre[axis] - p[axis]) - half[axis];
        if (d > 0.0f)
            sum += d * d;
    }
    return std::sqrt(sum);
}

Vec3 Box::ClosestPointTo(const Vec3& p) const
{
    Vec3 r;
    for (int axis = 0; axis < 3; ++axis)
        r[axis] = p[axis] >= max[axis] ? max[axis] : (p[axis] <= min[axis] ? min[axis] : p[axis]);
    return r;
}

float Box::DistanceToSq(const Vec3& p) const
{
    const Vec3 closest = ClosestPointTo(p);
    // A point inside comes back from ClosestPointTo with its own coordinates, so it compares
    // equal.
    return closest == p ? 0.0f : (closest - p).LengthSq();
}
