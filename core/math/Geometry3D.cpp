/*
 * Answers distance, intersection and bounds queries on lines, segments, boxes, cylinders and
 * spheres. Both box-segment tests share one slab routine, and the box-against-box test runs one
 * box's edges through them against the other. The capped cylinder test gathers hits on its caps
 * and on the infinite cylinder's walls, then keeps the smallest parameter. Tests that return false
 * leave their outputs unwritten.
 */
#include "core/math/Geometry3D.h"

#include <cmath>

namespace
{
constexpr float kParallel = 1e-6f;

// Entry and exit parameters of segment S→E through the box's slabs.
void SlabParameters(const Box& box, const Vec3& s, const Vec3& e, float& entry, float& exit)
{
    const Vec3 d = e - s;
    entry = -INFINITY;
    exit = INFINITY;
    for (int axis = 0; axis < 3; ++axis)
    {
        // With no movement along this axis, a start between the faces gives -infinity and
        // +infinity, which limit nothing; a start outside gives two infinities of one sign, which
        // SlabHit rejects. A start exactly on a face gives NaN, which fmax and fmin skip.
        const float inv = 1.0f / d[axis]; // infinite for a zero component
        float t0 = (box.min[axis] - s[axis]) * inv;
        float t1 = (box.max[axis] - s[axis]) * inv;
        // A backward direction meets the max face first: faces 0 and 1, start 3 and end -1 give
        // 0.75 and 0.5, swapped to enter at 0.5.
        if (t0 > t1)
        {
            const float swap = t0;
            t0 = t1;
            t1 = swap;
        }
        entry = std::fmax(entry, t0);
        exit = std::fmin(exit, t1);
    }
}

// The comparisons with 0 and 1 are strict, so a box touched only at the segment's start or end is
// a miss.
inline bool SlabHit(float entry, float exit) { return entry <= exit && entry < 1.0f && exit > 0.0f; }

inline bool Contains(const Box& box, const Vec3& p)
{
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
           p.z <= box.max.z;
}

// Keeps the candidate with the smallest t; a later candidate wins ties.
struct SNearest
{
    bool found = false;
    float t = 0.0f;
    Vec3 point{};

    void Offer(float candidateT, const Vec3& candidatePoint)
    {
        if (!found || candidateT <= t)
        {
            found = true;
            t = candidateT;
            point = candidatePoint;
        }
    }
};
} // namespace

namespace Math
{
Vec4 PlaneFromPoints(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 n = Cross(c - a, b - a).Normalized();
    return {n, -Dot(n, a)};
}

float DistancePointAndAACylinder3D(const Vec3& p, const Vec3& base, float topZ, float radius)
{
    const Vec2 fromAxis(p.x - base.x, p.y - base.y);
    const float radial = std::fmax(0.0f, fromAxis.Length() - radius);
    float vertical = 0.0f;
    if (p.z < base.z)
        vertical = base.z - p.z;
    else if (p.z > topZ)
        vertical = p.z - topZ;
    // A gap is 0 while p is within that extent, so points inside give 0. Gaps of 3 outward and 4
    // upward give 5.
    return std::sqrt(radial * radial + vertical * vertical);
}

bool IntersectAABBLine3D(const Box& box, const Vec3& s, const Vec3& e, Vec3& point, float& t)
{
    float entry, exit;
    SlabParameters(box, s, e, entry, exit);
    if (!SlabHit(entry, exit))
        return false;
    t = std::fmax(entry, 0.0f);
    point = s + (e - s) * t;
    return true;
}

bool IntersectAABBLine3D(const Box& box, const Vec3& s, const Vec3& e, float& nearDist, float& farDist)
{
    float entry, exit;
    SlabParameters(box, s, e, entry, exit);
    if (!SlabHit(entry, exit))
        return false;
    const float length = (e - s).Length();
    nearDist = std::fmax(entry, 0.0f) * length;
    // exit is not capped at 1, so farDist can exceed the segment's length when e lies inside the
    // box.
    farDist = std::fmax(exit, 0.0f) * length;
    return true;
}

bool ClosestPointOnLine3D(const Vec3& p, const Vec3& d1, const Vec3& q, const Vec3& d2, Vec3& point)
{
    // w is the part of d1 perpendicular to d2, scaled by d2's squared length. Solving along w
    // gives the point of the first line nearest to the second: p = (0, 0, 0), d1 = (1, 0, 0), q =
    // (3, 5, 2), d2 = (0, 1, 0) give (3, 0, 0).
    const Vec3 w = Cross(Cross(d2, d1), d2);
    const float den = Dot(d1, w);
    if (std::fabs(den) <= kParallel)
        return false;
    point = p + d1 * (Dot(q - p, w) / den);
    return true;
}

Vec3 ClosestPointOnSegment3D(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const Vec3 ab = b - a;
    const Vec3 u = ab.Normalized();
    // u has unit length, so t is a distance, compared with ab's length rather than 1.
    const float t = Dot(p - a, u);
    if (t < 0.0f)
        return a;
    if (t > ab.Length())
        return b;
    return a + u * t;
}

bool IntersectLinePlane3D(const Vec3& origin, const Vec3& dir, const Vec4& plane, Vec3& point, float& t)
{
    const Vec3 n = plane.Xyz();
    const float den = Dot(n, dir);
    if (std::fabs(den) <= kParallel)
        return false;
    t = (-plane.w - Dot(n, origin)) / den;
    point = origin + dir * t;
    return true;
}

bool IntersectLineInfiniteCylinder3D(const Vec3& origin, const Vec3& dir, const Vec3& axisPoint, const Vec3& axisDir,
                                     float radius, Vec3& point0, Vec3& point1, float& t0, float& t1)
{
    // The cross products drop the parts along the axis and scale the rest by axisDir's length; cq
    // scales the radius to match, so axisDir need not be unit length.
    const Vec3 dxa = Cross(dir, axisDir);
    const Vec3 oxa = Cross(origin - axisPoint, axisDir);
    const float a2 = dxa.LengthSq();
    const float bq = 2.0f * Dot(oxa, dxa);
    const float cq = oxa.LengthSq() - radius * radius * axisDir.LengthSq();
    const float disc = bq * bq - 4.0f * a2 * cq;
    // Rejects misses, lines that barely graze the wall and lines parallel to the axis. A positive
    // disc also keeps q from being zero in the division below.
    if (disc < kParallel || std::fabs(a2) < kParallel)
        return false;

    // The root pair without cancellation between bq and the square root.
    const float q = -0.5f * (bq + (bq >= 0.0f ? 1.0f : -1.0f) * std::sqrt(disc));
    // From x = -3 along +x at a unit cylinder around z, bq = -6, cq = 8 and q = 4, so the roots
    // come out as 4 and 2 and need the swap.
    float r0 = q / a2;
    float r1 = cq / q;
    if (r0 > r1)
    {
        const float swap = r0;
        r0 = r1;
        r1 = swap;
    }
    t0 = r0;
    t1 = r1;
    point0 = origin + dir * r0;
    point1 = origin + dir * r1;
    return true;
}

bool IntersectLineCylinder3D(const Vec3& origin, const Vec3& dir, const Cylinder& cylinder, Vec3& point, float& t)
{
    // The line is unbounded both ways, so the winning t can be negative, behind origin.
    SNearest nearest;

    // The cap rings: base plane (axis, planeD), top plane shifted by height.
    const float axisDotDir = Dot(cylinder.axis, dir);
    if (std::fabs(axisDotDir) > kParallel)
    {
        const float axisDotOrigin = Dot(cylinder.axis, origin);
        const Vec3 top = cylinder.position + cylinder.axis * cylinder.height;
        const float capT[2] = {(-cylinder.planeD - axisDotOrigin) / axisDotDir,
                               (-(cylinder.planeD - cylinder.height) - axisDotOrigin) / axisDotDir};
        const Vec3 capCentre[2] = {cylinder.position, top};
        for (int cap = 0; cap < 2; ++cap)
        {
            const Vec3 p = origin + dir * capT[cap];
            const float r = (p - capCentre[cap]).Length();
            if (r >= cylinder.innerRadius && r <= cylinder.outerRadius)
                nearest.Offer(capT[cap], p);
        }
    }

    // The walls: the first crossing within the cylinder's height.
    const float radii[2] = {cylinder.outerRadius, cylinder.innerRadius};
    for (int wall = 0; wall < 2; ++wall)
    {
        if (wall == 1 && cylinder.innerRadius == 0.0f)
            break;
        Vec3 p[2];
        float roots[2];
        if (!IntersectLineInfiniteCylinder3D(origin, dir, cylinder.position, cylinder.axis, radii[wall], p[0], p[1],
                                             roots[0], roots[1]))
            continue;
        for (int i = 0; i < 2; ++i)
        {
            const float along = Dot(p[i] - cylinder.position, cylinder.axis);
            if (along >= 0.0f && along <= cylinder.height)
            {
                // The roots ascend, so once one is within the height the other cannot be nearer.
                nearest.Offer(roots[i], p[i]);
                break;
            }
        }
    }

    if (!nearest.found)
        return false;
    point = nearest.point;
    t = nearest.t;
    return true;
}

void CalcSphereBounds(const Vec4& centre, float radius, const Vec2& scale, Vec2& outMin, Vec2& outMax)
{
    const float cz = centre.z;
    const float across[2] = {centre.x, centre.y};
    const float scales[2] = {scale.x, scale.y};
    float lo[2] = {-1.0f, -1.0f};
    float hi[2] = {1.0f, 1.0f};
    for (int axis = 0; axis < 2; ++axis)
    {
        const float c = across[axis];
        const float l = c * c + cz * cz;
        const float d = l - radius * radius;
        // With the eye inside the sphere's circle in this plane there are no tangents, and the
        // axis keeps its full -1 to 1.
        if (!(d > 0.0f))
            continue;
        const float root = std::sqrt(d);
        const float e = c * root;
        const float f = -radius * cz;
        const float g = -cz * root;
        // Each bound is the slope of a tangent from the eye, used only if its tangent point has
        // negative z; otherwise the edge stays. For c = 0, cz = -5, radius 3 and scale 1, root is
        // 4 and the bounds are -0.75 and 0.75.
        if (-cz * l > -(e - f) * radius)
            lo[axis] = std::fmax(-1.0f, (e - f) * scales[axis] / (c * radius + g));
        if (-cz * l > (f + e) * radius)
            hi[axis] = std::fmin(1.0f, (f + e) * scales[axis] / (g - c * radius));
    }
    outMin = {lo[0], lo[1]};
    outMax = {hi[0], hi[1]};
}

bool AABBIntersectOOBB(const Box& a, const Box& b, const Matrix& bToA, const Matrix& aToB, int flag)
{
    // B's corners in A's space: a ring at min z, then the same at max z.
    const Vec3 local[8] = {
        {b.min.x, b.min.y, b.min.z}, {b.min.x, b.max.y, b.min.z}, {b.max.x, b.max.y, b.min.z},
        {b.max.x, b.min.y, b.min.z}, {b.min.x, b.min.y, b.max.z}, {b.min.x, b.max.y, b.max.z},
        {b.max.x, b.max.y, b.max.z}, {b.max.x, b.min.y, b.max.z},
    };
    Vec3 corner[8];
    for (int i = 0; i < 8; ++i)
    {
        corner[i] = bToA.TransformPoint(local[i]);
        // Contains includes the faces, so a corner just touching a counts, which the strict
        // segment test would miss.
        if (Contains(a, corner[i]))
            return true;
    }

    float nearDist, farDist;
    for (int ring = 0; ring < 8; ring += 4)
    {
        for (int i = 0; i < 4; ++i)
        {
            if (IntersectAABBLine3D(a, corner[ring + i], corner[ring + (i + 1) % 4], nearDist, farDist))
                return true;
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        if (IntersectAABBLine3D(a, corner[i], corner[i + 4], nearDist, farDist))
            return true;
    }

    if (flag != 0)
        return false;
    // If b encloses a, none of b's corners or edges reach a, so the roles are swapped to test a's
    // against b. The flag of 1 ends the recursion after this second pass; a caller passing nonzero
    // gets only the first.
    return AABBIntersectOOBB(b, a, aToB, bToA, 1);
}
} // namespace Math
