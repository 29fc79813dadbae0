// The polygon trigger volume: the vertical rule of added points, points,
// boxes and segments against a square and an L-shaped polygon (with the
// crossing rule's edge inequalities and the margins), exit points through
// walls, top and bottom, distances with the vertical gap, overlap of two
// triggers and its centre, moves, seeded random points (degenerate polygons
// included) and the debug batches it draws.
#include "engine/world/Trigger.h"

#include "core/log/Log.h"
#include "tests/support/WarningLog.h"
#include "core/math/Random.h"
#include "tests/engine/visibility/LineRenderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
struct SXY
{
    float x, y;
};

// A trigger with the given corners at z = bottom and the given height.
CTrigger Make(std::initializer_list<SXY> corners, float bottom, float height)
{
    CTrigger t;
    t.SetHeight(height);
    for (const SXY& c : corners)
        t.AddPoint(Vec3(c.x, c.y, bottom));
    return t;
}

// The square [0, 10]² from z = 0 to z = 4, counter-clockwise.
CTrigger Square() { return Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0.0f, 4.0f); }

// An L: the square [0, 10]² without its upper right quarter (5, 5)-(10, 10).
CTrigger ShapeL() { return Make({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}, 0.0f, 4.0f); }

::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

} // namespace

TEST(Trigger, BottomIsLowestAddedPointAndTopFollowsHeight)
{
    CTrigger t;
    EXPECT_EQ(t.GetBounds(), Box::Empty());
    EXPECT_EQ(t.GetHeight(), 0.0f);

    t.SetHeight(3.0f);
    t.AddPoint(Vec3(1, 1, 2));
    EXPECT_EQ(t.GetBounds().min.z, 2.0f);
    EXPECT_EQ(t.GetBounds().max.z, 5.0f);

    // Same X and Y: the corner is not repeated, a higher Z lowers nothing.
    t.AddPoint(Vec3(1, 1, 7));
    EXPECT_EQ(t.GetPoints().Count(), 1u);
    EXPECT_EQ(t.GetBounds().max.z, 5.0f);

    // A lower point moves the bottom and the top with it.
    t.AddPoint(Vec3(2, 2, -1));
    EXPECT_EQ(t.GetPoints().Count(), 2u);
    EXPECT_EQ(t.GetBounds(), Box(Vec3(1, 1, -1), Vec3(2, 2, 2)));

    t.SetHeight(10.0f);
    EXPECT_EQ(t.GetBounds().max.z, 9.0f);

    // Reset keeps the height for the refill.
    t.ResetPoints();
    EXPECT_EQ(t.GetPoints().Count(), 0u);
    EXPECT_EQ(t.GetBounds(), Box::Empty());
    t.AddPoint(Vec3(0, 0, 1));
    EXPECT_EQ(t.GetBounds().max.z, 11.0f);
}

TEST(Trigger, PointTests)
{
    const CTrigger square = Square();
    const CTrigger shapeL = ShapeL();
    struct SCase
    {
        const char* name;
        const CTrigger* trigger;
        Vec3 point;
        float margin;
        bool inside;
    };
    const SCase cases[] = {
        {"middle", &square, {5, 5, 2}, 0.0f, true},
        // The crossing rule counts the right and top edges in, the left and
        // bottom edges out.
        {"right edge", &square, {10, 5, 2}, 0.0f, true},
        {"top edge", &square, {5, 10, 2}, 0.0f, true},
        {"left edge", &square, {0, 5, 2}, 0.0f, false},
        {"bottom edge", &square, {5, 0, 2}, 0.0f, false},
        {"on the bottom plane", &square, {5, 5, 0}, 0.0f, true},
        {"on the top plane", &square, {5, 5, 4}, 0.0f, true},
        {"0.4 below, margin 0.5", &square, {5, 5, -0.4f}, 0.5f, true},
        {"0.4 below, no margin", &square, {5, 5, -0.4f}, 0.0f, false},
        {"0.6 above, margin 0.5", &square, {5, 5, 4.6f}, 0.5f, false},
        {"beyond the bounds", &square, {10.5f, 5, 2}, 1.0f, false},
        {"in the L's notch", &shapeL, {7.5f, 7.5f, 2}, 0.0f, false},
        {"in the L's foot", &shapeL, {7.5f, 2.5f, 2}, 0.0f, true},
        {"in the L's leg", &shapeL, {2.5f, 7.5f, 2}, 0.0f, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.trigger->IsInside(c.point, c.margin), c.inside);
    }

    // Too few corners contain nothing.
    EXPECT_FALSE(Make({}, 0, 4).InsideInternalCheck(Vec2(0, 0)));
    EXPECT_FALSE(Make({{0, 0}, {10, 10}}, 0, 4).IsInside(Vec3(5, 5, 1), 0.0f));
}

TEST(Trigger, BoxTests)
{
    const CTrigger square = Square();
    const CTrigger shapeL = ShapeL();
    struct SCase
    {
        const char* name;
        const CTrigger* trigger;
        Box box;
        bool inside;
    };
    const SCase cases[] = {
        {"bottom to top, strictly inside", &square, {{1, 1, 0}, {9, 9, 4}}, true},
        {"the whole bounds", &square, {{0, 0, 0}, {10, 10, 4}}, false}, // minimum corner on the left edge
        {"above the top", &square, {{1, 1, 1}, {9, 9, 4.1f}}, false},
        {"below the bottom", &square, {{1, 1, -0.1f}, {9, 9, 2}}, false},
        {"out through a wall", &square, {{5, 5, 1}, {11, 6, 2}}, false},
        {"within the L's foot", &shapeL, {{1, 1, 1}, {9, 4, 2}}, true},
        {"over the L's inner corner", &shapeL, {{1, 1, 1}, {6, 6, 2}}, false},
        {"over the L's notch", &shapeL, {{1, 1, 1}, {9, 9, 2}}, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.trigger->IsInside(c.box), c.inside);
    }
}

TEST(Trigger, SegmentTests)
{
    const CTrigger square = Square();
    const CTrigger shapeL = ShapeL();
    struct SCase
    {
        const char* name;
        const CTrigger* trigger;
        Vec3 a, b;
        bool collides;
        bool insideCheckingEnd;
        bool insideNotCheckingEnd;
    };
    const SCase cases[] = {
        {"within", &square, {2, 2, 1}, {8, 8, 3}, true, true, true},
        {"ending inside", &square, {-5, 5, 1}, {5, 5, 1}, true, false, false},
        {"through both walls", &square, {-5, 5, 1}, {15, 5, 1}, true, false, false},
        {"touching a corner", &square, {-5, 5, 1}, {0, 10, 1}, true, false, false},
        // Unchecked, an end outside passes when no wall lies between.
        {"passing by", &square, {-5, -1, 1}, {15, -1, 1}, false, false, true},
        {"over the top", &square, {-5, 5, 5}, {15, 5, 5}, false, false, false},
        {"start above, end inside", &square, {5, 5, 6}, {5, 5, 2}, true, false, true},
        {"across the L's notch", &shapeL, {7, 6, 1}, {9, 9, 1}, false, false, true},
        {"out of the L's foot", &shapeL, {7, 2, 1}, {7, 8, 1}, true, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.trigger->LineCollide(c.a, c.b), c.collides);
        EXPECT_EQ(c.trigger->IsLineInside(c.a, c.b, true), c.insideCheckingEnd);
        EXPECT_EQ(c.trigger->IsLineInside(c.a, c.b, false), c.insideNotCheckingEnd);
    }
}

TEST(Trigger, TraceFindsTheExitPoint)
{
    const CTrigger square = Square();
    const CTrigger shapeL = ShapeL();
    const Vec3 unset(-99, -99, -99);
    struct SCase
    {
        const char* name;
        const CTrigger* trigger;
        Vec3 start, end;
        bool checkStart;
        bool inside;
        Vec3 exit;
    };
    const SCase cases[] = {
        {"stays inside", &square, {2, 2, 1}, {8, 8, 3}, true, true, unset},
        {"through a wall", &square, {5, 5, 1}, {15, 5, 1}, true, false, {10, 5, 1}},
        {"through the top", &square, {5, 5, 2}, {7, 5, 6}, true, false, {6, 5, 4}},
        {"through the bottom", &square, {5, 5, 2}, {5, 9, -2}, true, false, {5, 7, 0}},
        {"wall before the top", &square, {5, 5, 2}, {25, 5, 6}, true, false, {10, 5, 3}},
        {"top before the wall", &square, {5, 5, 2}, {9, 5, 10}, true, false, {6, 5, 4}},
        {"into the L's notch", &shapeL, {7, 2, 1}, {7, 8, 1}, true, false, {7, 5, 1}},
        {"start outside", &square, {15, 5, 1}, {5, 5, 1}, true, false, {15, 5, 1}},
        {"start above", &square, {5, 5, 5}, {5, 5, 3}, true, false, {5, 5, 5}},
        // Unchecked, a start above the top that does not descend cannot reach it.
        {"level above the top", &square, {5, 5, 5}, {6, 5, 5}, false, false, {5, 5, 5}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vec3 exit = unset;
        EXPECT_EQ(c.trigger->IsLineInside(c.start, c.end, exit, c.checkStart), c.inside);
        EXPECT_TRUE(Near(exit, c.exit));
    }
}

TEST(Trigger, Distances)
{
    const CTrigger square = Square();
    struct SCase
    {
        const char* name;
        Vec3 point;
        float distanceSq;
        float distance2DSq;
        Vec2 nearest;
    };
    const SCase cases[] = {
        {"inside", {5, 2, 2}, 0, 0, {5, 0}},
        // Above the interior it measures to the nearest wall plus the gap.
        {"2 above the middle", {5, 5, 6}, 25 + 4, 0, {5, 0}},
        {"3 below, beside a wall", {13, 5, -3}, 9 + 9, 9, {10, 5}},
        {"beside a wall", {15, 5, 2}, 25, 25, {10, 5}},
        {"beyond a corner", {13, 14, 1}, 25, 25, {10, 10}},
        // Far points still find their edge.
        {"far away", {1000, 5, 2}, 990.0f * 990.0f, 990.0f * 990.0f, {10, 5}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(square.PointDistanceSq(c.point), c.distanceSq);
        EXPECT_FLOAT_EQ(square.PointDistance2DSq(Vec2(c.point.x, c.point.y)), c.distance2DSq);
        const Vec2 nearest = square.CalculateNearestPoint(Vec2(c.point.x, c.point.y));
        EXPECT_TRUE(Near(Vec3(nearest.x, nearest.y, 0), Vec3(c.nearest.x, c.nearest.y, 0)));
    }

    // One corner is its own nearest point; no corner leaves the point as it is.
    const CTrigger single = Make({{3, 4}}, 0, 1);
    EXPECT_FLOAT_EQ(single.PointDistance2DSq(Vec2(0, 0)), 25.0f);
    const CTrigger empty;
    EXPECT_EQ(empty.PointDistanceSq(Vec3(1, 2, 3)), kFloatMax);
    const Vec2 same = empty.CalculateNearestPoint(Vec2(1, 2));
    EXPECT_TRUE(Near(Vec3(same.x, same.y, 0), Vec3(1, 2, 0)));
}

TEST(Trigger, MoveShiftsPolygonAndBounds)
{
    CTrigger t = ShapeL();
    const Vec3 leg(2.5f, 7.5f, 2);
    const Vec3 notch(7.5f, 7.5f, 2);
    t.Move(5, 0, 1);
    EXPECT_EQ(t.GetBounds(), Box(Vec3(5, 0, 1), Vec3(15, 10, 5)));
    EXPECT_TRUE(t.IsInside(leg + Vec3(5, 0, 1), 0.0f));
    EXPECT_FALSE(t.IsInside(notch + Vec3(5, 0, 1), 0.0f));
    EXPECT_FALSE(t.IsInside(leg, 0.0f));
}

TEST(Trigger, OverlapOfTwoTriggers)
{
    const CTrigger square = Square();
    const CTrigger diamond = Make({{0, 10}, {10, 0}, {20, 10}, {10, 20}}, 0, 4);
    struct SCase
    {
        const char* name;
        const CTrigger* self;
        CTrigger other;
        bool colliding;
    };
    const SCase cases[] = {
        {"overlapping", &square, Make({{5, 5}, {15, 5}, {15, 15}, {5, 15}}, 2, 6), true},
        {"touching a wall", &square, Make({{10, 0}, {20, 0}, {20, 10}, {10, 10}}, 0, 4), true},
        {"beside", &square, Make({{11, 0}, {20, 0}, {20, 10}, {11, 10}}, 0, 4), false},
        {"above", &square, Make({{5, 5}, {15, 5}, {15, 15}, {5, 15}}, 4.5f, 2), false},
        // Within the bounds but past a slanted edge.
        {"past a slanted edge", &diamond, Make({{0, 0}, {3, 0}, {0, 3}}, 0, 4), false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.self->IsColliding(&c.other), c.colliding);
        EXPECT_EQ(c.other.IsColliding(c.self), c.colliding);
    }
}

TEST(Trigger, CentreOfOverlap)
{
    const CTrigger square = Square();
    CWarningLog log;

    // A triangle wholly inside: the mean of its corners, halfway up the
    // common span [2, 4].
    const CTrigger inner = Make({{2, 2}, {8, 2}, {5, 8}}, 2, 10);
    EXPECT_TRUE(Near(square.GetCentralCollidingPoint(&inner), Vec3(5, 4, 3)));

    // Half out of the square: the centre lies inside both.
    const CTrigger half = Make({{6, 2}, {14, 2}, {14, 8}, {6, 8}}, -1, 3);
    const Vec3 centre = square.GetCentralCollidingPoint(&half);
    EXPECT_TRUE(square.IsInside(centre, 0.0f));
    EXPECT_TRUE(half.IsInside(centre, 0.0f));
    EXPECT_NEAR(centre.y, 5.0f, 1e-4f);
    EXPECT_NEAR(centre.z, 1.0f, 1e-4f);
    EXPECT_TRUE(log.m_lines.empty());

    const CTrigger apart = Make({{20, 0}, {30, 0}, {30, 10}}, 0, 4);
    const CTrigger line = Make({{2, 2}, {8, 8}}, 0, 4);
    for (const CTrigger* other : {&apart, &line})
    {
        log.m_lines.clear();
        EXPECT_TRUE(Near(square.GetCentralCollidingPoint(other), Vec3(0, 0, 0)));
        EXPECT_EQ(log.m_lines.size(), 1u);
    }
}

TEST(Trigger, RandomPointsLieInside)
{
    // A 40-corner circle of radius 10 (more fan triangles than a fixed table
    // would hold) and the concave L.
    CTrigger circle;
    circle.SetHeight(3);
    for (int i = 0; i < 40; ++i)
    {
        const float a = 6.2831853f * float(i) / 40.0f;
        circle.AddPoint(Vec3(10 * std::cos(a), 10 * std::sin(a), -1));
    }
    const CTrigger shapeL = ShapeL();
    struct SCase
    {
        const char* name;
        const CTrigger* trigger;
        int mode;
    };
    const SCase cases[] = {
        {"circle, rejection", &circle, CTrigger::RandomRejection},
        {"circle, by area", &circle, 0},
        {"L, rejection", &shapeL, CTrigger::RandomRejection},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GRand.RandomInit(7);
        int quadrants[4] = {};
        for (int i = 0; i < 400; ++i)
        {
            const Vec3 p = c.trigger->CalculateRandomPoint(c.mode);
            ASSERT_TRUE(c.trigger->IsInside(p, 1e-4f)) << p.x << ", " << p.y << ", " << p.z;
            const Vec3 mid = c.trigger->GetBounds().Center();
            ++quadrants[(p.x > mid.x ? 1 : 0) + (p.y > mid.y ? 2 : 0)];
        }
        // Spread over the shape, not stuck in one fan triangle or corner.
        const bool notch = c.trigger == &shapeL;
        for (int q = 0; q < 4; ++q)
        {
            if (notch && q == 3)
                EXPECT_EQ(quadrants[q], 0);
            else
                EXPECT_GT(quadrants[q], 40) << "quadrant " << q;
        }
    }

    // Fan triangles are picked by area: (0,0),(1,0),(1,1) holds 1/11 of a
    // polygon whose other fan triangle is ten times larger.
    const CTrigger kite = Make({{0, 0}, {1, 0}, {1, 1}, {0, 10}}, 0, 1);
    GRand.RandomInit(5);
    int small = 0;
    for (int i = 0; i < 1100; ++i)
    {
        const Vec3 p = kite.CalculateRandomPoint(0);
        small += p.y < p.x ? 1 : 0;
    }
    EXPECT_GT(small, 50);
    EXPECT_LT(small, 150);

    // The same seed gives the same point.
    GRand.RandomInit(11);
    const Vec3 first = circle.CalculateRandomPoint(0);
    GRand.RandomInit(11);
    EXPECT_TRUE(Near(circle.CalculateRandomPoint(0), first, 0.0f));
}

TEST(Trigger, DegenerateRandomPointsReturn)
{
    struct SCase
    {
        const char* name;
        CTrigger trigger;
        Vec2 onSegmentFrom, onSegmentTo; // the answer lies on this segment
    };
    const SCase cases[] = {
        {"collinear corners", Make({{0, 0}, {5, 5}, {10, 10}}, 1, 2), {0, 0}, {10, 10}},
        {"two corners", Make({{3, 4}, {8, 9}}, 1, 2), {3, 4}, {3, 4}},
        {"one corner", Make({{3, 4}}, 1, 2), {3, 4}, {3, 4}},
    };
    GRand.RandomInit(3);
    for (const SCase& c : cases)
    {
        for (int mode : {CTrigger::RandomRejection, 0})
        {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            const Vec3 p = c.trigger.CalculateRandomPoint(mode);
            const Vec2 d = c.onSegmentTo - c.onSegmentFrom;
            const Vec2 r = Vec2(p.x, p.y) - c.onSegmentFrom;
            EXPECT_NEAR(Cross(d, r), 0.0f, 1e-3f);
            EXPECT_GE(Dot(d, r), -1e-3f);
            EXPECT_LE(Dot(d, r), Dot(d, d) + 1e-3f);
            EXPECT_GE(p.z, 1.0f);
            EXPECT_LE(p.z, 3.0f);
        }
    }
    EXPECT_TRUE(Near(CTrigger().CalculateRandomPoint(0), Vec3(0, 0, 0)));
}

using TriggerRender = LineRenderFixture;

TEST_F(TriggerRender, DrawsWallsAndOutline)
{
    const uint32_t colour = 0x8040C0FFu;
    const CTrigger square = Square();
    square.Render(colour);
    ASSERT_EQ(FragmentCount(), 2u);

    struct SBatch
    {
        uint32_t prim;
        uint32_t colour;
        Vec3 firstEdge[6]; // corner 0 to corner 1
        Vec3 lastEdge[6];  // the closing edge, corner 3 to corner 0
    };
    const SBatch batches[] = {
        {PT_TRIANGLE_LIST,
         colour,
         {{0, 0, 0}, {10, 0, 0}, {0, 0, 4}, {0, 0, 4}, {10, 0, 4}, {10, 0, 0}},
         {{0, 10, 0}, {0, 0, 0}, {0, 10, 4}, {0, 10, 4}, {0, 0, 4}, {0, 0, 0}}},
        {PT_LINE_LIST,
         0xFFFFFFFFu,
         {{0, 0, 0}, {10, 0, 0}, {0, 0, 4}, {10, 0, 4}, {0, 0, 0}, {0, 0, 4}},
         {{0, 10, 0}, {0, 0, 0}, {0, 10, 4}, {0, 0, 4}, {0, 10, 0}, {0, 10, 4}}},
    };
    for (unsigned b = 0; b < 2; ++b)
    {
        SCOPED_TRACE(b);
        const SFragmentObject& f = Fragment(b);
        EXPECT_EQ(f.m_sortGroup, SG_Translucent1);
        EXPECT_EQ(f.m_primType, batches[b].prim);
        EXPECT_EQ(f.m_blendState, BS_ALPHA_RGB);
        ASSERT_EQ(f.m_count, 24u);
        const UtilVertex* v = Vertices(f);
        for (unsigned i = 0; i < 6; ++i)
        {
            EXPECT_TRUE(Near(v[i].m_pos, batches[b].firstEdge[i])) << "vertex " << i;
            EXPECT_TRUE(Near(v[18 + i].m_pos, batches[b].lastEdge[i])) << "vertex " << 18 + i;
        }
        for (unsigned i = 0; i < 24; ++i)
            EXPECT_EQ(v[i].m_color, batches[b].colour);
    }

    // Two corners still draw their two walls; one draws nothing.
    NewFrame();
    Make({{0, 0}, {10, 0}}, 0, 4).Render(colour);
    ASSERT_EQ(FragmentCount(), 2u);
    EXPECT_EQ(Fragment(0).m_count, 12u);
    NewFrame();
    Make({{0, 0}}, 0, 4).Render(colour);
    EXPECT_EQ(FragmentCount(), 0u);
}
