#include "core/math/Geometry2D.h"

#include <cmath>
#include <utility>

namespace
{
// Parameter of p's projection on A→B (unbounded).
inline float ProjectOnSegment(const Vec2& p, const Vec2& a, const Vec2& b)
{
    const Vec2 ab = b - a;
    return Dot(p - a, ab) / ab.LengthSq();
}

// num / den within [0, 1], tested without dividing.
inline bool InUnitRange(float num, float den) { return std::fabs(num) <= std::fabs(den) && num * den >= 0.0f; }
} // namespace

namespace Math
{
Vec2 ClosestPointOnSegment2D(const Vec2& p, const Vec2& a, const Vec2& b)
{
    const float t = ProjectOnSegment(p, a, b);
    if (t < 0.0f)
        return a;
    if (t > 1.0f)
        return b;
    return a + (b - a) * t;
}

bool IntersectCircleSegment2D(const Vec2& centre, float radius, const Vec2& a, const Vec2& b)
{
    return (ClosestPointOnSegment2D(centre, a, b) - centre).LengthSq() <= radius * radius;
}

float DistancePointSegment2D(const Vec2& p, const Vec2& a, const Vec2& b)
{
    const float t = ProjectOnSegment(p, a, b);
    if (t <= 0.0f)
        return (p - a).Length();
    if (t >= 1.0f)
        return (p - b).Length();
    return (p - (a + (b - a) * t)).Length();
}

bool IsLineSegmentsCrossing2D(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, float& t)
{
    const Vec2 ab = b - a;
    const Vec2 cd = d - c;
    const float den = Cross(ab, cd);
    if (den == 0.0f)
        return false;
    const Vec2 ac = c - a;
    const float numAB = Cross(ac, cd); // parameter along A→B, times den
    const float numCD = Cross(ac, ab); // parameter along C→D, times den
    if (!InUnitRange(numAB, den) || !InUnitRange(numCD, den))
        return false;
    t = numAB / den;
    return true;
}

bool IsLineSegmentsCrossing2D(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d)
{
    float t;
    return IsLineSegmentsCrossing2D(a, b, c, d, t);
}

// Written on the components rather than through Vec2's operators: the
// navigation mesh's thick line walks call this once per edge they reach, and
// in unoptimised builds every operator is a call of its own.
void ClosestPointsOnTwoSegments2D(const Vec2& p0, const Vec2& p1, const Vec2& q0, const Vec2& q1, Vec2& onP, Vec2& onQ)
{
    constexpr float kSmall = 1e-7f;
    const float ux = p1.x - p0.x, uy = p1.y - p0.y;
    const float vx = q1.x - q0.x, vy = q1.y - q0.y;
    const float wx = p0.x - q0.x, wy = p0.y - q0.y;
    const float a = ux * ux + uy * uy;
    const float b = ux * vx + uy * vy;
    const float c = vx * vx + vy * vy;
    const float d = ux * wx + uy * wy;
    const float e = vx * wx + vy * wy;
    const float D = a * c - b * b;

    // Parameters as fractions sN / sD along P and tN / tD along Q.
    float sN, sD, tN, tD;
    if (D < kSmall)
    {
        // Nearly parallel: take P0 and its nearest point on Q's line.
        sN = 0.0f;
        sD = 1.0f;
        tN = e;
        tD = c;
    }
    else
    {
        sD = tD = D;
        sN = b * e - c * d;
        tN = a * e - b * d;
        if (sN < 0.0f)
        {
            sN = 0.0f;
            tN = e;
            tD = c;
        }
        else if (sN > sD)
        {
            sN = sD;
            tN = e + b;
            tD = c;
        }
    }

    if (tN < 0.0f)
    {
        tN = 0.0f;
        if (-d < 0.0f)
            sN = 0.0f;
        else if (-d > a)
            sN = sD;
        else
        {
            sN = -d;
            sD = a;
        }
    }
    else if (tN > tD)
    {
        tN = tD;
        const float k = b - d;
        if (k < 0.0f)
            sN = 0.0f;
        else if (k > a)
            sN = sD;
        else
        {
            sN = k;
            sD = a;
        }
    }

    const float sc = std::fabs(sN) < kSmall ? 0.0f : sN / sD;
    const float tc = std::fabs(tN) < kSmall ? 0.0f : tN / tD;
    onP.x = p0.x + ux * sc;
    onP.y = p0.y + uy * sc;
    onQ.x = q0.x + vx * tc;
    onQ.y = q0.y + vy * tc;
}

float DistanceLineSegments2D(const Vec2& p0, const Vec2& p1, const Vec2& q0, const Vec2& q1)
{
    Vec2 onP, onQ;
    ClosestPointsOnTwoSegments2D(p0, p1, q0, q1, onP, onQ);
    const float dx = onP.x - onQ.x, dy = onP.y - onQ.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool LineSegmentIntersectAARect2D(const Vec2& rectMin, const Vec2& rectMax, const Vec2& s, const Vec2& e)
{
    constexpr float kParallel = 1e-7f;
    const Vec2 delta = e - s;
    const float length = delta.Length();
    const Vec2 dir = delta / length;
    const float start[2] = {s.x, s.y};
    const float direction[2] = {dir.x, dir.y};
    const float lo[2] = {rectMin.x, rectMin.y};
    const float hi[2] = {rectMax.x, rectMax.y};

    float entry = -kFloatMax;
    float exit = kFloatMax;
    for (int axis = 0; axis < 2; ++axis)
    {
        if (std::fabs(direction[axis]) < kParallel)
        {
            if (start[axis] < lo[axis] || start[axis] > hi[axis])
                return false;
            continue;
        }
        float near = (lo[axis] - start[axis]) / direction[axis];
        float far = (hi[axis] - start[axis]) / direction[axis];
        if (near > far)
            std::swap(near, far);
        entry = std::fmax(entry, near);
        exit = std::fmin(exit, far);
        if (entry > exit || entry > length || exit < 0.0f)
            return false;
    }
    return true;
}

bool IsPointInsideTriangle2D(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c)
{
    // Each sign is Cross(next - corner, p - corner), written on the
    // components: the triangle lookups of the navigation mesh call this per
    // triangle of a leaf.
    const float s1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    const float s2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
    const float s3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
    // A point on line A-B (s1 exactly 0) is judged by the other two signs
    // alone, so that edge A-B and the corners A and B count as inside for
    // clockwise triangles too.
    if (s1 > 0.0f)
        return s2 >= 0.0f && s3 >= 0.0f;
    if (s1 < 0.0f)
        return s2 <= 0.0f && s3 <= 0.0f;
    return (s2 >= 0.0f && s3 >= 0.0f) || (s2 <= 0.0f && s3 <= 0.0f);
}

bool LineIntersectsAABBBox2D(const Vec2& s, const Vec2& e, const Vec2& rectMin, const Vec2& rectMax)
{
    const Vec2 h = (e - s) * 0.5f;
    const Vec2 m = s + h - (rectMin + rectMax) * 0.5f;
    const Vec2 ext = (rectMax - rectMin) * 0.5f;
    const float ahx = std::fabs(h.x);
    const float ahy = std::fabs(h.y);
    if (std::fabs(m.x) > ext.x + ahx)
        return false;
    if (std::fabs(m.y) > ext.y + ahy)
        return false;
    if (std::fabs(h.x * m.y - h.y * m.x) > ext.x * ahy + ext.y * ahx + 1e-7f)
        return false;
    return true;
}
} // namespace Math
