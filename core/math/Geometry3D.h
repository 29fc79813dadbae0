#pragma once
// 3D queries: planes, closest points, line-plane, line-box, line-cylinder and
// oriented box overlap, and the screen bounds of a view-space sphere.
//
// A plane is a Vec4 (n, d) with the signed value n·p + d. Functions with Line
// in their name treat their inputs as infinite lines (parameters of any sign);
// both IntersectAABBLine3D forms take segments S→E.

#include "core/math/Box.h"
#include "core/math/Cylinder.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"

namespace Math
{
// The plane through A, B, C with normal (C − A) × (B − A) normalised
// ((1, 0, 0) for a degenerate triangle).
Vec4 PlaneFromPoints(const Vec3& a, const Vec3& b, const Vec3& c);

// Distance from p to the vertical (z up) cylinder around base from
// z = base.z to z = topZ (an absolute height); 0 inside.
float DistancePointAndAACylinder3D(const Vec3& p, const Vec3& base, float topZ, float radius);

// Whether segment S→E meets the box; the entry point and its parameter
// (0 when S is inside).
bool IntersectAABBLine3D(const Box& box, const Vec3& s, const Vec3& e, Vec3& point, float& t);
// The same test; entry and exit as distances from S, each at least 0. The
// exit is not limited to the segment.
bool IntersectAABBLine3D(const Box& box, const Vec3& s, const Vec3& e, float& nearDist, float& farDist);

// The point of line P + s·D1 closest to line Q + t·D2; false for
// (nearly) parallel lines.
bool ClosestPointOnLine3D(const Vec3& p, const Vec3& d1, const Vec3& q, const Vec3& d2, Vec3& point);

// The point of segment A-B nearest to p; exactly A or B when the
// projection falls beyond an end.
Vec3 ClosestPointOnSegment3D(const Vec3& p, const Vec3& a, const Vec3& b);

// Where line O + t·D meets the plane; false when (nearly) parallel.
bool IntersectLinePlane3D(const Vec3& origin, const Vec3& dir, const Vec4& plane, Vec3& point, float& t);

// Both crossings of line O + t·D with the infinite cylinder of radius
// around the axis through axisPoint along axisDir, t ascending. A tangent
// line or one parallel to the axis gives false.
bool IntersectLineInfiniteCylinder3D(const Vec3& origin, const Vec3& dir, const Vec3& axisPoint, const Vec3& axisDir,
                                     float radius, Vec3& point0, Vec3& point1, float& t0, float& t1);

// The crossing of line O + t·D with the capped, possibly hollow cylinder
// that has the smallest t (any sign): cap rings between the radii, outer
// wall, inner wall.
bool IntersectLineCylinder3D(const Vec3& origin, const Vec3& dir, const Cylinder& cylinder, Vec3& point, float& t);

// Screen bounds, in [−1, 1] per axis, of a sphere in a view space that looks
// along −z; scale holds the projection's x and y scales. An axis whose
// bounds cannot be found (the eye inside the sphere, or the sphere beside
// or behind the eye) keeps the full range.
void CalcSphereBounds(const Vec4& centre, float radius, const Vec2& scale, Vec2& outMin, Vec2& outMax);

// Whether box A overlaps box B placed in A's space by bToA (aToB is the
// reverse). Callers pass flag 0; the test is then repeated with the roles
// exchanged.
bool AABBIntersectOOBB(const Box& a, const Box& b, const Matrix& bToA, const Matrix& aToB, int flag);
} // namespace Math
