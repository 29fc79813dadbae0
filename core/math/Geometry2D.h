#pragma once
// 2D queries between points, segments, circles, triangles and axis-aligned
// rectangles, for triggers, navigation, movement and user-interface picking.
//
// Functions with Segment in their name take closed segments (parameter 0 to
// 1). cross(U, V) is U.x·V.y − U.y·V.x throughout (Cross in Vector.h), and y
// points up wherever left and right matter. The tests compare numerators with
// denominators instead of dividing. A zero-length segment gives no meaningful
// result where a segment's direction is needed.

#include "core/math/Vector.h"

namespace Math
{
// The point of segment A-B nearest to p: A before the segment's start,
// B past its end.
Vec2 ClosestPointOnSegment2D(const Vec2& p, const Vec2& a, const Vec2& b);

// Whether the segment comes within radius of centre.
bool IntersectCircleSegment2D(const Vec2& centre, float radius, const Vec2& a, const Vec2& b);

// Distance from p to segment A-B.
float DistancePointSegment2D(const Vec2& p, const Vec2& a, const Vec2& b);

// Whether segments A→B and C→D cross; touching ends count, parallel and
// collinear segments never cross. The second form also gives the crossing's
// parameter along A→B (0 at A, 1 at B).
bool IsLineSegmentsCrossing2D(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d);
bool IsLineSegmentsCrossing2D(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, float& t);

// Distance between segments P0→P1 and Q0→Q1, and their closest points.
float DistanceLineSegments2D(const Vec2& p0, const Vec2& p1, const Vec2& q0, const Vec2& q1);
void ClosestPointsOnTwoSegments2D(const Vec2& p0, const Vec2& p1, const Vec2& q0, const Vec2& q1, Vec2& onP, Vec2& onQ);

// Whether segment S→E meets the rectangle min-max: a slab test along the
// normalised direction in length units.
bool LineSegmentIntersectAARect2D(const Vec2& rectMin, const Vec2& rectMax, const Vec2& s, const Vec2& e);

// Whether p lies in triangle A, B, C of either winding, edges included.
bool IsPointInsideTriangle2D(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c);

// Whether segment S→E meets the rectangle min-max, by separating axes.
bool LineIntersectsAABBBox2D(const Vec2& s, const Vec2& e, const Vec2& rectMin, const Vec2& rectMax);
} // namespace Math
