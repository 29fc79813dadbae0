/*
 * Checks the flat geometry functions against small tables of cases. Where two functions or
 * overloads answer the same question, each case goes through both, so a change to one must keep it
 * in step with the other. The tables also settle the borderline cases, such as touching, shared
 * end points and parallel segments.
 */
#include "core/math/Geometry2D.h"
#include "tests/core/math/MathTestSupport.h"

#include <gtest/gtest.h>

TEST(Geometry2D, ClosestPointAndDistanceToSegment)
{
    struct SCase
    {
        Vec2 p;
        Vec2 closest;
        float distance;
    };
    const Vec2 a(0, 0), b(4, 0);
    // Beyond an end the distance is to that end: (−3, 4) is 5 from (0, 0), though only 4 from the
    // line through the segment.
    const SCase cases[] = {
        {{2, 3}, {2, 0}, 3.0f},
        {{-3, 4}, {0, 0}, 5.0f}, // before A
        {{7, -4}, {4, 0}, 5.0f}, // past B
        {{1, 0}, {1, 0}, 0.0f},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(Math::ClosestPointOnSegment2D(c.p, a, b), c.closest);
        EXPECT_FLOAT_EQ(Math::DistancePointSegment2D(c.p, a, b), c.distance);
    }
    EXPECT_TRUE(Math::IntersectCircleSegment2D({2, 3}, 3.0f, a, b)); // touching counts
    EXPECT_FALSE(Math::IntersectCircleSegment2D({-3, 4}, 4.9f, a, b));
}

TEST(Geometry2D, SegmentCrossing)
{
    struct SCase
    {
        Vec2 a, b, c, d;
        bool crossing;
        float t;
    };
    // t is the place of the crossing along the first segment: (1, 0) is a quarter of the way from
    // (0, 0) to (4, 0). A shared end point counts as a crossing, but overlap along one line does
    // not.
    const SCase cases[] = {
        {{0, 0}, {4, 0}, {1, -1}, {1, 3}, true, 0.25f},
        {{0, 0}, {4, 0}, {4, 0}, {6, 2}, true, 1.0f},   // shared end point
        {{0, 0}, {4, 0}, {2, 0}, {6, 0}, false, 0.0f},  // collinear, overlapping
        {{0, 0}, {4, 0}, {0, 1}, {4, 1}, false, 0.0f},  // parallel
        {{0, 0}, {4, 0}, {5, -1}, {5, 1}, false, 0.0f}, // lines cross beyond B
        {{0, 0}, {4, 0}, {2, 1}, {2, 3}, false, 0.0f},  // lines cross before C
    };
    for (const SCase& c : cases)
    {
        float t = -1.0f;
        EXPECT_EQ(Math::IsLineSegmentsCrossing2D(c.a, c.b, c.c, c.d, t), c.crossing);
        EXPECT_EQ(Math::IsLineSegmentsCrossing2D(c.a, c.b, c.c, c.d), c.crossing);
        // Without a crossing the test leaves the value of t open.
        if (c.crossing)
        {
            EXPECT_FLOAT_EQ(t, c.t);
        }
    }
}

TEST(Geometry2D, ClosestPointsBetweenSegments)
{
    struct SCase
    {
        Vec2 p0, p1, q0, q1;
        Vec2 onP, onQ;
    };
    // The parallel pair is equally close from x = 1 to x = 3, and the table settles on the start
    // of Q. In the last row (3, 0) drops onto the line x = y at (1.5, 1.5).
    const SCase cases[] = {
        {{0, 0}, {4, 0}, {2, 1}, {2, 3}, {2, 0}, {2, 1}},  // Q's end above P's middle
        {{0, 0}, {4, 0}, {5, 1}, {5, 3}, {4, 0}, {5, 1}},  // end to end
        {{0, 0}, {4, 0}, {1, 2}, {3, 2}, {1, 0}, {1, 2}},  // parallel
        {{0, 0}, {4, 0}, {1, -1}, {1, 1}, {1, 0}, {1, 0}}, // crossing
        {{0, 0}, {2, 2}, {3, 0}, {6, -3}, {1.5f, 1.5f}, {3, 0}},
    };
    for (const SCase& c : cases)
    {
        Vec2 onP, onQ;
        Math::ClosestPointsOnTwoSegments2D(c.p0, c.p1, c.q0, c.q1, onP, onQ);
        EXPECT_TRUE(VecNear(onP, c.onP));
        EXPECT_TRUE(VecNear(onQ, c.onQ));
        EXPECT_NEAR(Math::DistanceLineSegments2D(c.p0, c.p1, c.q0, c.q1), (c.onP - c.onQ).Length(), 1e-5f);
    }
}

TEST(Geometry2D, SegmentAgainstRectangle)
{
    struct SCase
    {
        Vec2 s, e;
        bool hit;
    };
    const Vec2 lo(0, 0), hi(2, 2);
    // In the last row the segment reaches x = 0 at y = 3, above the corner (0, 2), although the
    // bounds of segment and rectangle touch. Comparing bounds alone would therefore report a false
    // hit.
    const SCase cases[] = {
        {{-1, 1}, {3, 1}, true},      // straight through
        {{1, 1}, {1.5f, 1.5f}, true}, // wholly inside
        {{-1, 3}, {3, 3}, false},     // horizontal above
        {{3, -1}, {3, 3}, false},     // vertical beside
        {{-2, 1}, {-1, 1}, false},    // stops short
        {{3, 1}, {4, 1}, false},      // pointing away
        {{-1, 1}, {1, 2}, true},      // enters the left edge at (0, 1.5)
        {{-1, 2}, {2, 5}, false},     // passes the corner outside
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(Math::LineSegmentIntersectAARect2D(lo, hi, c.s, c.e), c.hit)
            << "(" << c.s.x << ", " << c.s.y << ") to (" << c.e.x << ", " << c.e.y << ")";
        // This function takes the segment first and the rectangle second, the reverse of the one
        // above.
        EXPECT_EQ(Math::LineIntersectsAABBBox2D(c.s, c.e, lo, hi), c.hit)
            << "(" << c.s.x << ", " << c.s.y << ") to (" << c.e.x << ", " << c.e.y << ")";
    }
}

TEST(Geometry2D, PointInTriangleEitherWindingEdgesAndCornersIncluded)
{
    const Vec2 a(0, 0), b(4, 0), c(0, 4);
    struct SCase
    {
        Vec2 p;
        bool inside;
    };
    // (2, 0) and (0, 0) lie on edge A-B: the clockwise order must keep them
    // inside as well.
    const SCase cases[] = {{{1, 1}, true},  {{2, 0}, true},   {{2, 2}, true},      {{0, 0}, true}, {{4, 0}, true},
                           {{3, 3}, false}, {{-1, 1}, false}, {{1, -0.1f}, false}, {{5, 0}, false}};
    for (const SCase& s : cases)
    {
        EXPECT_EQ(Math::IsPointInsideTriangle2D(s.p, a, b, c), s.inside) << s.p.x << ", " << s.p.y;
        // Exchanging B and C turns the winding round, and the answer must stay the same.
        EXPECT_EQ(Math::IsPointInsideTriangle2D(s.p, a, c, b), s.inside) << s.p.x << ", " << s.p.y;
    }
}
