#pragma once
// Box: an axis-aligned box, min then max (six floats, no gap; files and the
// key-value converters read it in this layout). Its eight corners are
// numbered by bits: bit 0 picks max.x over min.x, bit 1 max.y, bit 2 max.z.
//
// The screen projections take a view-projection matrix in the engine's row
// vector convention (clip = (x, y, z, 1)·M). Screen coordinates run from 0 at
// the left and top to 1 at the right and bottom: sx = x·0.5 + 0.5,
// sy = y·(−0.5) + 0.5 for device coordinates x, y. Rectangles are Vec4
// (left, top, right, bottom).
//
// SIMDBox is the same box as two 16-byte-aligned four-lane values (w lanes
// ignored), the form that Frustum::Cull reads.

#include "core/math/Matrix.h"
#include "core/math/Vector.h"

struct Box
{
    Vec3 min, max;

    Box() = default;
    constexpr Box(const Vec3& min_, const Vec3& max_)
        : min(min_)
        , max(max_)
    {
    }

    // The empty box: min all kFloatMax, max all −kFloatMax.
    static constexpr Box Empty() { return {{kFloatMax, kFloatMax, kFloatMax}, {-kFloatMax, -kFloatMax, -kFloatMax}}; }

    constexpr Vec3 Corner(int index) const
    {
        return {(index & 1) ? max.x : min.x, (index & 2) ? max.y : min.y, (index & 4) ? max.z : min.z};
    }
    constexpr Vec3 Center() const { return (min + max) * 0.5f; }
    constexpr bool operator==(const Box& o) const { return min == o.min && max == o.max; }

    // --- Screen projections ---
    // Orthographic: corners transformed without division; the screen rectangle
    // of their x and y, each edge clamped to [0, 1].
    Vec4 ToScreenBoundingRectOrthoNoClip(const Matrix& viewProj) const;
    // Device-coordinate bounds: x, y in [−1, 1], z in [0, 1]. A corner with
    // clip z below 0 is taken undivided as (x, y, 0).
    Box ToScreenBoundingBox(const Matrix& viewProj) const;
    // ToScreenBoundingBox mapped to a screen rectangle.
    Vec4 ToScreenBoundingRect(const Matrix& viewProj) const;
    // Device-coordinate bounds after clipping the box's edges at w = nearDist;
    // Empty() when every corner lies behind it.
    Box ToScreenBoundingBoxClipN(const Matrix& viewProj, float nearDist) const;
    // The clipped bounds as a screen rectangle grown by margin and clamped to
    // [0, 1]. False, with out untouched, when the box lies wholly behind
    // nearDist.
    bool ToScreenBoundingRectClipN(const Matrix& viewProj, float nearDist, const Vec2& margin, Vec4& out) const;

    // --- Point queries ---
    // Euclidean distance from p to the box; 0 inside.
    float Distance(const Vec3& p) const;
    // Squared distance from p to the box; 0 inside.
    float DistanceToSq(const Vec3& p) const;
    // p clamped into the box.
    Vec3 ClosestPointTo(const Vec3& p) const;
};

static_assert(sizeof(Box) == 24, "a box is min then max, six floats");

struct alignas(16) SIMDBox
{
    alignas(16) Vec4 min;
    alignas(16) Vec4 max;

    SIMDBox() = default;
    constexpr SIMDBox(const Vec4& min_, const Vec4& max_)
        : min(min_)
        , max(max_)
    {
    }
    constexpr explicit SIMDBox(const Box& b)
        : min(b.min, 0.0f)
        , max(b.max, 0.0f)
    {
    }
};

// Appends to out (count grows by one) the point where the clip-space segment
// a→b crosses w = nearDist: t = (a.w − nearDist) / (a.w − b.w), appended when
// 0 ≤ t ≤ 1.
void PostProjClipEdge(Vec4* out, int& count, const Vec4& a, const Vec4& b, float nearDist);
