/*
 * Cuts a convex polygon by one plane into two pieces, or clips it by six planes in turn. The
 * one-plane cut measures all vertices first, copies the whole polygon when one side is empty, and
 * otherwise walks the edges in order; the clip feeds each front piece into the next cut.
 */
#include "core/math/ConvexPolygon.h"

namespace
{
constexpr float kOnPlane = 0.001f;
}

void ConvexPolygon::CreateTri(const Vec3* tri)
{
    vertices[0] = tri[0];
    vertices[1] = tri[1];
    vertices[2] = tri[2];
    count = 3;
}

int ConvexPolygon::Split(const Vec4& plane, ConvexPolygon& front, ConvexPolygon& back) const
{
    // Neither output may be this polygon: clearing its count here would lose the input.
    front.count = 0;
    back.count = 0;

    float side[kMaxVertices];
    bool anyFront = false, anyBack = false;
    for (int i = 0; i < count; ++i)
    {
        side[i] = plane.PlaneValue(vertices[i]);
        anyFront |= side[i] > kOnPlane;
        anyBack |= side[i] < -kOnPlane;
    }
    if (!anyFront)
    {
        back = *this;
        return SPLIT_BACK;
    }
    if (!anyBack)
    {
        front = *this;
        return SPLIT_FRONT;
    }

    for (int i = 0; i < count; ++i)
    {
        const int next = (i + 1) % count;
        const Vec3& v = vertices[i];
        const float s = side[i];
        const float sn = side[next];
        if (s >= -kOnPlane)
            front.Add(v);
        if (s <= kOnPlane)
            back.Add(v);
        if ((s > kOnPlane && sn < -kOnPlane) || (s < -kOnPlane && sn > kOnPlane))
        {
            // The signs differ, so the divisor cannot be zero; s = 3 and sn = -1 put the crossing
            // 3/4 along the edge.
            const Vec3 crossing = v + (vertices[next] - v) * (s / (s - sn));
            front.Add(crossing);
            back.Add(crossing);
        }
    }
    return SPLIT_BOTH;
}

bool ConvexPolygon::Split(const Vec4* planes, ConvexPolygon& out) const
{
    out = *this;
    ConvexPolygon front, back;
    for (int i = 0; i < 6; ++i)
    {
        switch (out.Split(planes[i], front, back))
        {
            case SPLIT_BACK: return false;
            case SPLIT_BOTH: out = front; break;
            default: break;
        }
    }
    return true;
}
