/*
 * Covers the 2D polygon routines: point containment, convex overlap, edge crossings and the convex
 * hull. The two that fill an output array differ in how they treat old contents: crossing points
 * are appended, while the hull replaces what was there. The hull call also changes its input,
 * which it leaves sorted and without duplicates. Empty polygons contain nothing and overlap
 * nothing.
 */
#include "core/math/polygons/Polygon2D.h"
#include "tests/core/math/MathTestSupport.h"

#include <gtest/gtest.h>

TEST(Polygon2D, PointInPolygonByCrossingParity)
{
    // A U shape: the notch between x = 1 and 2 above y = 1 is outside.
    const TDynArray<Vec2> u = Polygon({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
    struct SCase
    {
        Vec2 p;
        bool inside;
    };
    // From (1.5, 2) a ray towards +x crosses the edges at x = 2 and x = 3, an even count, so the
    // point is outside. From (0.5, 2) it also crosses x = 1, and three crossings mean inside.
    const SCase cases[] = {{{0.5f, 2}, true},  {{2.5f, 2}, true}, {{1.5f, 0.5f}, true},
                           {{1.5f, 2}, false}, {{4, 2}, false},   {{-1, 0.5f}, false}};
    for (const SCase& c : cases)
        EXPECT_EQ(Math::IsPointInPolygon2D(c.p, u), c.inside) << c.p.x << ", " << c.p.y;

    EXPECT_FALSE(Math::IsPointInPolygon2D({0, 0}, TDynArray<Vec2>()));
}

TEST(Polygon2D, ConvexOverlapBySeparatingAxes)
{
    const TDynArray<Vec2> square = Polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    struct SCase
    {
        TDynArray<Vec2> other;
        bool overlap;
    };
    // In the slanted case the bounding boxes overlap, so the x and y axes separate nothing. Along
    // x + y, though, the square reaches only 4 while the triangle starts at 4.5.
    const SCase cases[] = {
        {Polygon({{1, 1}, {3, 1}, {3, 3}}), true},        {Polygon({{2, 0}, {3, 0}, {3, 2}}), true}, // touching edge
        {Polygon({{2.5f, 0}, {4, 0}, {4, 2}}), false},                                               // apart along x
        {Polygon({{3, 1.5f}, {1.5f, 3}, {3, 3}}), false}, // only the triangle's slanted edge separates
        {Polygon({{-1, -1}, {5, -1}, {-1, 5}}), true},    // contains the square
    };
    for (const SCase& c : cases)
    {
        // Tested both ways round because the separating edge may belong to either polygon.
        EXPECT_EQ(Math::IsPolygonsIntersecting2D(square, c.other), c.overlap);
        EXPECT_EQ(Math::IsPolygonsIntersecting2D(c.other, square), c.overlap);
    }
    EXPECT_FALSE(Math::IsPolygonsIntersecting2D(square, TDynArray<Vec2>()));
}

TEST(Polygon2D, IntersectionPointsAreAppended)
{
    const TDynArray<Vec2> a = Polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    const TDynArray<Vec2> b = Polygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
    // The point already in the array must survive in front of the new ones.
    TDynArray<Vec2> points = Polygon({{9, 9}});
    EXPECT_TRUE(Math::GetPolygonsIntersectionPoints(a, b, points));
    // Only edge crossings count: the corners (1, 1) and (2, 2), each inside the other square, are
    // not reported. The assert also stops the test before the indexing below could run past the
    // end.
    ASSERT_EQ(points.Count(), 3u);
    EXPECT_EQ(points[0], Vec2(9, 9));
    EXPECT_TRUE(VecNear(points[1], Vec2(2, 1)));
    EXPECT_TRUE(VecNear(points[2], Vec2(1, 2)));

    TDynArray<Vec2> none;
    EXPECT_FALSE(Math::GetPolygonsIntersectionPoints(a, Polygon({{5, 5}, {6, 5}, {6, 6}}), none));
}

TEST(Polygon2D, ConvexHullCases)
{
    struct SCase
    {
        TDynArray<Vec2> points;
        std::vector<Vec2> hull;
    };
    // Expected hulls start at the point with the smallest x, then the smallest y, and run
    // counter-clockwise. The comparison is exact and in order, so another starting vertex would
    // fail.
    const SCase cases[] = {
        // Square corners, centre and a mid-side point: the corners, CCW from lower left.
        {Polygon({{1, 1}, {0, 1}, {0.5f, 0.5f}, {1, 0}, {0.5f, 0}, {0, 0}}), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {Polygon({{2, 2}, {0, 0}, {1, 1}}), {{0, 0}, {2, 2}}}, // collinear: the two ends
        {Polygon({{1, 0}, {1, 3}, {1, 1}}), {{1, 0}, {1, 3}}}, // one shared x
        {Polygon({{3, 3}}), {{3, 3}}},
        {Polygon({}), {}},
        // One leftmost point, a run of points sharing the largest x, and a
        // point inside.
        {Polygon({{2, 0}, {0, 1}, {2, 2}, {2, 1}, {1, 1}}), {{0, 1}, {2, 0}, {2, 2}}},
        {Polygon({{0, 0}, {4, 0}, {2, -1}, {2, 3}, {1, 1}, {3, 1}}), {{0, 0}, {2, -1}, {4, 0}, {2, 3}}},
    };
    for (const SCase& c : cases)
    {
        // The hull function reorders its input, so it gets a copy and the const case stays as
        // written.
        TDynArray<Vec2> points = c.points;
        // The stale point must be gone afterwards.
        TDynArray<Vec2> hull = Polygon({{7, 7}});
        Math::ComputeConvexHull2D(points, hull);
        EXPECT_EQ(ToVector(hull), c.hull);
    }
}

TEST(Polygon2D, ConvexHullSortsInputAndDropsDuplicates)
{
    TDynArray<Vec2> points = Polygon({{1, 0}, {0, 0}, {1, 0}, {0, 1}, {0, 0}, {0, 0}});
    TDynArray<Vec2> hull;
    Math::ComputeConvexHull2D(points, hull);
    // Sorted by x, then y; the six input points shrink to three in the caller's own array.
    EXPECT_EQ(ToVector(points), (std::vector<Vec2>{{0, 0}, {0, 1}, {1, 0}}));
    EXPECT_EQ(ToVector(hull), (std::vector<Vec2>{{0, 0}, {1, 0}, {0, 1}}));
}
