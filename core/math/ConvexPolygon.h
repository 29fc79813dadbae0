#pragma once
// ConvexPolygon: a convex 3D polygon of up to 32 vertices in order, cut by
// planes; decals are clipped to their projection volume with it (the inward
// planes of Frustum::SetFromMatrix). A triangle clipped by six planes has at
// most nine vertices.

#include "core/math/Vector.h"

#include <cstdint>

struct ConvexPolygon
{
    static constexpr int kMaxVertices = 32;

    // Split results.
    enum ESplit
    {
        SPLIT_FRONT = 2, // wholly in front: front holds a copy
        SPLIT_BACK = 3,  // nothing in front (also wholly on the plane): back holds a copy
        SPLIT_BOTH = 4,  // cut: front and back share the on-plane vertices and the crossings
    };

    Vec3 vertices[kMaxVertices];
    int32_t count = 0;

    // The polygon becomes the triangle tri[0], tri[1], tri[2].
    void CreateTri(const Vec3* tri);

    // Appends a vertex; a vertex beyond the capacity is dropped.
    void Add(const Vec3& v)
    {
        if (count < kMaxVertices)
            vertices[count++] = v;
    }

    // Splits by a plane; vertices within 0.001 of it count as on it. Returns
    // an ESplit value.
    int Split(const Vec4& plane, ConvexPolygon& front, ConvexPolygon& back) const;

    // out becomes the part on the positive side of all six planes; false when
    // nothing is left.
    bool Split(const Vec4* planes, ConvexPolygon& out) const;
};

static_assert(sizeof(ConvexPolygon) == 32 * sizeof(Vec3) + 4, "32 vertices, then the count");
