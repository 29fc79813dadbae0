#pragma once
// Queries on 2D polygons: point in polygon, overlap of convex polygons, edge
// crossings and the convex hull of a point set.
//
// A polygon is a TDynArray of Vec2, vertices in order, the closing edge from
// the last vertex back to the first implied (no repeated end point). y points
// up wherever a turn direction is named.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"

namespace Math
{
// Crossing parity of a horizontal ray from p to the right; odd is inside.
// An empty polygon contains nothing.
bool IsPointInPolygon2D(const Vec2& p, const TDynArray<Vec2>& polygon);

// Whether two convex polygons overlap, by separating axes; touching counts
// as overlapping. An empty polygon overlaps nothing.
bool IsPolygonsIntersecting2D(const TDynArray<Vec2>& a, const TDynArray<Vec2>& b);

// Appends to points (not cleared) every crossing of an edge of a with an
// edge of b; a crossing through a shared vertex is appended once per edge
// pair meeting there. Returns whether points is non-empty.
bool GetPolygonsIntersectionPoints(const TDynArray<Vec2>& a, const TDynArray<Vec2>& b, TDynArray<Vec2>& points);

// The convex hull by the monotone chain: points is sorted by x then y and
// loses its duplicates; hull receives the corners counter-clockwise from
// the lowest point of smallest x, collinear points dropped.
void ComputeConvexHull2D(TDynArray<Vec2>& points, TDynArray<Vec2>& hull);
} // namespace Math
