// Occluders: corner-list repairs, the convex polygon's tests and queries over
// small squares, the group's forwarding and selection windows, creation from
// shapes and the safe spot over a plane mesh.

#include "src/pathlib/Occluder.h"

#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/ConvexShape.h"
#include "tests/src/pathlib/PathlibTestAreas.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using PathLib::CConvexOccluder;
using PathLib::CDynamicOccluder;
using PathLib::COccludersGroup;

// Lets the cases spell corner lists as braced std::vector literals while the occluder functions
// get the engine's own array type. The order is kept, which matters because winding and the
// starting corner are part of what the tests check.
TDynArray<Vec2> OccluderTestList(const std::vector<Vec2>& corners)
{
    TDynArray<Vec2> list;
    for (const Vec2& c : corners)
        list.PushBack(c);
    return list;
}

// The way back from the engine's array, so that whole lists can be compared in one EXPECT_EQ,
// including their length and order.
std::vector<Vec2> OccluderTestVector(const TDynArray<Vec2>& list)
{
    return std::vector<Vec2>(list.begin(), list.end());
}

// A convex occluder over the rectangle min–max (counter-clockwise from min),
// vertical extent minZ to maxZ.
std::unique_ptr<CConvexOccluder> OccluderTestRect(Vec2 min, Vec2 max, float minZ = 0.0f, float maxZ = 2.0f)
{
    // The object is a CDynamicOccluder but callers hold it through the convex base, so the tests
    // reach the polygon code through that interface.
    auto occluder = std::make_unique<CDynamicOccluder>();
    // The order matters to the safe spot tests: the edge from the last corner back to corner 0 is
    // the left side, followed by bottom, right and top. With min (0, 0) and max (1, 1) the list is
    // (0, 0), (1, 0), (1, 1), (0, 1).
    Vec2 corners[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
    occluder->ComputeFromVertexes(corners, 4, minZ, maxZ);
    return occluder;
}

// Many expected distances below are read off this square: its right edge is x = 1, its top edge y
// = 1, and it spans z 0 to 2 by default.
std::unique_ptr<CConvexOccluder> OccluderTestUnitSquare() { return OccluderTestRect({0.0f, 0.0f}, {1.0f, 1.0f}); }

// Output points are filled with this before a query. A case that expects it back checks that a
// query which finds nothing leaves its output alone, so the value must lie away from every real
// answer.
const Vec3 kOccluderTestUntouched(-77.0f, -77.0f, -77.0f);

void OccluderTestExpectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A closest-point answer: FLT_MAX exactly when nothing is in range, else the
// distance and the point near what is expected.
void OccluderTestExpectFound(float distance, const Vec3& out, float expectedDistance, const Vec3& expectedOut)
{
    // FLT_MAX is a marker and not a measured distance, so it is compared exactly; measured
    // distances get a rounding tolerance.
    if (expectedDistance == FLT_MAX)
        EXPECT_EQ(distance, FLT_MAX);
    else
        EXPECT_NEAR(distance, expectedDistance, 1e-5f);
    // Checked in both cases: when nothing is found the expected point is the untouched marker, so
    // this also catches a query that writes its output and then reports failure.
    OccluderTestExpectNear(out, expectedOut);
}
} // namespace

// --- Corner lists ---

TEST(Occluder, ProperDirectionReversesClockwiseListsOnly)
{
    struct SCase
    {
        const char* m_name;
        std::vector<Vec2> m_corners;
        // The expected return value: true if the list was already in order and stays as it is,
        // false if it had to be reversed. A single corner has no direction and counts as kept.
        bool m_kept;
    };
    const SCase cases[] = {
        {"counter-clockwise square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, false},
        // The ray from the closing edge runs through the apex, which two edges
        // share: counted once.
        {"clockwise triangle, ray through a corner", {{0, 0}, {1, 2}, {2, 0}}, false},
        {"counter-clockwise triangle", {{0, 0}, {2, 0}, {1, 2}}, true},
        {"clockwise pentagon", {{0, 0}, {-1, 2}, {1, 4}, {3, 2}, {2, 0}}, false},
        {"single corner", {{3, 4}}, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        TDynArray<Vec2> list = OccluderTestList(c.m_corners);
        EXPECT_EQ(CConvexOccluder::EnsurePointListProperDirection(list), c.m_kept);
        std::vector<Vec2> expected = c.m_corners;
        // A reversal turns the whole list round, so the starting corner changes too: (0, 0), (0,
        // 1), (1, 1), (1, 0) becomes (1, 0), (1, 1), (0, 1), (0, 0). The corners are only moved,
        // never recomputed, which is why exact comparison works.
        if (!c.m_kept)
            expected.assign(c.m_corners.rbegin(), c.m_corners.rend());
        EXPECT_EQ(OccluderTestVector(list), expected);
    }
}

TEST(Occluder, NoAlmostSameVertexesDropsNearRepeats)
{
    struct SCase
    {
        const char* m_name;
        std::vector<Vec2> m_corners;
        // The corners expected to remain. Of two near corners the earlier one stays, also across
        // the end of the list: in the first case (0, 0.0009) is dropped because it is near corner
        // 0.
        std::vector<Vec2> m_left;
    };
    // A corner goes only if both x and y are within 0.001 of its neighbour, with the limit itself
    // included. A single corner is its own neighbour in the closed list, and the expected result
    // is an empty list.
    const SCase cases[] = {
        {"near predecessor, then last near first",
         {{0, 0}, {0.0005f, 0}, {1, 0}, {1, 1}, {0, 0.0009f}},
         {{0, 0}, {1, 0}, {1, 1}}},
        {"distinct corners", {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}},
        // Each new neighbour is compared again with the corner kept before it.
        {"a run of near corners", {{0, 0}, {0.0005f, 0}, {0.0009f, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}},
        {"exactly the tolerance apart", {{0, 0}, {0.001f, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}},
        {"only x close", {{0, 0}, {0.0005f, 1}, {1, 1}}, {{0, 0}, {0.0005f, 1}, {1, 1}}},
        {"single corner", {{2, 2}}, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        TDynArray<Vec2> list = OccluderTestList(c.m_corners);
        // The return value tells whether the list was left whole, so true is expected only when no
        // corner is missing from m_left.
        EXPECT_EQ(CConvexOccluder::EnsureNoAlmostSameVertexes(list), c.m_left.size() == c.m_corners.size());
        EXPECT_EQ(OccluderTestVector(list), c.m_left);
    }
}

// Checks what a freshly computed occluder holds: corners, a box made of their x and y range plus
// the given heights, no group flags, not persistant. The As... calls act as type queries, giving
// the object itself or null.
TEST(Occluder, ComputeFromVertexesSetsExtentAndGrowsBox)
{
    auto square = OccluderTestRect({-1.0f, 2.0f}, {3.0f, 5.0f}, 0.5f, 4.0f);
    EXPECT_EQ(square->m_vertices.Count(), 4u);
    EXPECT_EQ(square->m_bbox, Box(Vec3(-1.0f, 2.0f, 0.5f), Vec3(3.0f, 5.0f, 4.0f)));
    EXPECT_EQ(square->m_groupFlags, 0u);
    EXPECT_EQ(square->AsConvexOccluder(), square.get());
    EXPECT_EQ(square->AsOccludersGroup(), nullptr);
    EXPECT_FALSE(square->GetIsPersistant());
}

// --- Convex tests ---

TEST(Occluder, PositionTestsBlockInsideAndWithinRadius)
{
    auto square = OccluderTestUnitSquare();
    struct SCase
    {
        Vec3 m_p;
        float m_radius;
        bool m_free;
        // The expected answer of the overload that takes no radius, which blocks only points
        // inside the polygon.
        bool m_freeWithoutRadius;
    };
    // TestPos returns true for a free position, and a distance equal to the radius still blocks.
    // The point (1.3, 1.4) is 0.3 and 0.4 from corner (1, 1), so 0.5 away; (1.4, 1.4) is about
    // 0.566 away and free at the same radius.
    const SCase cases[] = {
        {{0.5f, 0.5f, 0.0f}, 0.1f, false, false},
        {{1.5f, 0.5f, 0.0f}, 0.5f, false, true}, // exactly the radius from the edge
        {{1.5f, 0.5f, 0.0f}, 0.4f, true, true},
        {{1.3f, 1.4f, 0.0f}, 0.5f, false, true}, // near the corner only
        {{1.4f, 1.4f, 0.0f}, 0.5f, true, true},  // the corner is 0.566 away
        {{-3.0f, -3.0f, 9.0f}, 1.0f, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_p.x << ", " << c.m_p.y << " r " << c.m_radius);
        EXPECT_EQ(square->TestPos(c.m_p, c.m_radius), c.m_free);
        EXPECT_EQ(square->TestPos(c.m_p), c.m_freeWithoutRadius);
    }
}

TEST(Occluder, LineTestsAgreeWithoutRadiusAndBlockInsideEnds)
{
    auto square = OccluderTestUnitSquare();
    struct SCase
    {
        const char* m_name;
        Vec3 m_a;
        Vec3 m_b;
        bool m_free;
    };
    // True means the line is free. Crossing an edge is not the only reason to block: the line from
    // (0.4, 0.4) to (0.6, 0.6) meets no edge, so an end has to be tested for lying inside.
    // Touching a single corner blocks as well.
    const SCase cases[] = {
        {"through", {-1.0f, 0.5f, 0.0f}, {2.0f, 0.5f, 0.0f}, false},
        {"passing above", {-1.0f, 1.5f, 0.0f}, {2.0f, 1.5f, 0.0f}, true},
        {"starting inside, crossing nothing", {0.4f, 0.4f, 0.0f}, {0.6f, 0.6f, 0.0f}, false},
        {"leaving", {0.5f, 0.5f, 0.0f}, {3.0f, 0.5f, 0.0f}, false},
        {"ending inside", {-1.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, false},
        {"touching a corner", {-1.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false},
        {"far away", {5.0f, 5.0f, 0.0f}, {6.0f, 7.0f, 0.0f}, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        EXPECT_EQ(square->TestLine(c.m_a, c.m_b), c.m_free);
        // A radius of zero must give the same answers as the overload without one, including the
        // corner touch.
        EXPECT_EQ(square->TestLine(c.m_a, c.m_b, 0.0f), c.m_free);
    }
}

TEST(Occluder, LineWithRadiusBlocksEndInsideAndEdgesWithinRadius)
{
    auto square = OccluderTestUnitSquare();
    const Vec3 insideA(0.4f, 0.4f, 0.0f);
    const Vec3 insideB(0.6f, 0.6f, 0.0f);
    // Both inside points are 0.4 from their nearest edges. At radius 0.01 no edge is within reach
    // of the inner line, so only the test of its ends can block it; at 0.5 the edges are in reach
    // too.
    for (float radius : {0.01f, 0.5f})
    {
        SCOPED_TRACE(radius);
        EXPECT_FALSE(square->TestLine(Vec3(5.0f, 0.5f, 0.0f), insideB, radius));
        EXPECT_FALSE(square->TestLine(insideA, insideB, radius));
    }
    // This line runs parallel to the top edge y = 1 at a distance of 0.5, so radius 0.5 just
    // blocks and 0.4 passes.
    const Vec3 a(-1.0f, 1.5f, 0.0f);
    const Vec3 b(2.0f, 1.5f, 0.0f);
    EXPECT_FALSE(square->TestLine(a, b, 0.5f));
    EXPECT_TRUE(square->TestLine(a, b, 0.4f));
}

// --- Convex closest points ---

TEST(Occluder, ClosestPointFindsOnlyStrictlyCloserThanRadius)
{
    // The bottom at 0.25 differs from the query height 1.0, so the cases show where the answer's z
    // comes from: a point on the outline gets the bottom of the box, while a point inside is
    // returned unchanged with its own z.
    auto square = OccluderTestRect({0.0f, 0.0f}, {1.0f, 1.0f}, 0.25f, 2.0f);
    struct SCase
    {
        Vec3 m_p;
        float m_radius;
        float m_distance;
        Vec3 m_out;
    };
    // The limit differs from TestPos: at exactly the radius TestPos blocks, but this query finds
    // nothing. So (1.5, 0.5) with radius 0.5 gives FLT_MAX, and with 0.6 gives distance 0.5.
    const SCase cases[] = {
        {{1.5f, 0.5f, 1.0f}, 0.5f, FLT_MAX, kOccluderTestUntouched},
        {{1.5f, 0.5f, 1.0f}, 0.6f, 0.5f, {1.0f, 0.5f, 0.25f}},
        {{1.3f, 1.4f, 1.0f}, 1.0f, 0.5f, {1.0f, 1.0f, 0.25f}},
        {{0.5f, 0.7f, 1.0f}, 0.1f, 0.0f, {0.5f, 0.7f, 1.0f}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_p.x << ", " << c.m_p.y << " r " << c.m_radius);
        Vec3 out = kOccluderTestUntouched;
        const float distance = square->GetClosestPoint(c.m_p, c.m_radius, out);
        OccluderTestExpectFound(distance, out, c.m_distance, c.m_out);
    }
}

TEST(Occluder, ClosestPointToSegment)
{
    auto square = OccluderTestUnitSquare();
    Vec3 onSegment = kOccluderTestUntouched;
    Vec3 onOccluder = kOccluderTestUntouched;
    // The segment x = 2 is parallel to the right edge x = 1, so every y from 0 to 1 is equally
    // close. The checks therefore ask only that both points share the same y, not which one it is.
    EXPECT_NEAR(square->GetClosestPoint(Vec3(2.0f, -1.0f, 3.0f), Vec3(2.0f, 3.0f, 3.0f), 1.5f, onSegment, onOccluder),
                1.0f, 1e-5f);
    EXPECT_NEAR(onSegment.x, 2.0f, 1e-5f);
    EXPECT_NEAR(onOccluder.x, 1.0f, 1e-5f);
    EXPECT_NEAR(onSegment.y, onOccluder.y, 1e-5f);
    // Unlike the point query, both answers take the segment's height: 3.0 here, although the
    // occluder reaches only from 0 to 2.
    EXPECT_EQ(onSegment.z, 3.0f);
    EXPECT_EQ(onOccluder.z, 3.0f);

    // Exactly the radius away: nothing.
    onSegment = onOccluder = kOccluderTestUntouched;
    EXPECT_EQ(square->GetClosestPoint(Vec3(2.0f, -1.0f, 0.0f), Vec3(2.0f, 3.0f, 0.0f), 1.0f, onSegment, onOccluder),
              FLT_MAX);
    EXPECT_EQ(onSegment, kOccluderTestUntouched);
    EXPECT_EQ(onOccluder, kOccluderTestUntouched);

    // Starting inside: both points are the start.
    const Vec3 inside(0.5f, 0.5f, 1.0f);
    // The distance is 0 even though the other end lies far outside, and both outputs are
    // overwritten with the start, its z included.
    EXPECT_EQ(square->GetClosestPoint(inside, Vec3(4.0f, 4.0f, 1.0f), 0.1f, onSegment, onOccluder), 0.0f);
    EXPECT_EQ(onSegment, inside);
    EXPECT_EQ(onOccluder, inside);
}

// Only what lies ahead of the point counts, where the crossbar is the line through the point at
// right angles to the direction. Points on the crossbar itself still count.
TEST(Occluder, ClosestPointInDirectionLooksAheadOnly)
{
    auto square = OccluderTestRect({0.0f, 0.0f}, {1.0f, 1.0f}, 0.25f, 2.0f);
    struct SCase
    {
        const char* m_name;
        Vec3 m_p;
        Vec2 m_direction;
        float m_radius;
        float m_distance;
        Vec3 m_out;
    };
    // The distance from (1.5, 0.5) to the corner (1, 1), about 0.707. The direction (1, 1) in that
    // case is not of unit length, so this also checks that its length does not scale the distance.
    const float halfDiagonal = std::sqrt(0.5f);
    const SCase cases[] = {
        {"facing the square", {2.0f, 0.5f, 0.0f}, {-1.0f, 0.0f}, 1.5f, 1.0f, {1.0f, 0.5f, 0.25f}},
        {"facing away", {2.0f, 0.5f, 0.0f}, {1.0f, 0.0f}, 1.5f, FLT_MAX, kOccluderTestUntouched},
        // The nearest point (1, 0.5) lies behind; the right edge crosses the
        // crossbar's line at the corner.
        {"diagonal", {1.5f, 0.5f, 0.0f}, {1.0f, 1.0f}, 1.0f, halfDiagonal, {1.0f, 1.0f, 0.25f}},
        // The top edge runs from behind to ahead and its nearest point lies
        // ahead (on the crossbar): that point counts.
        {"edge across the crossbar", {0.8f, 1.3f, 0.0f}, {1.0f, 0.0f}, 1.0f, 0.3f, {0.8f, 1.0f, 0.25f}},
        {"inside", {0.5f, 0.5f, 1.0f}, {1.0f, 0.0f}, 1.0f, 0.0f, {0.5f, 0.5f, 1.0f}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Vec3 out = kOccluderTestUntouched;
        const float distance = square->GetClosestPointInDirection(c.m_direction, c.m_p, c.m_radius, out);
        OccluderTestExpectFound(distance, out, c.m_distance, c.m_out);
    }
}

// An occluder that was never given corners must act as if it were absent: positions and lines are
// free, the closest point queries return FLT_MAX and its box stays empty.
TEST(Occluder, NoCornersFindNothing)
{
    CDynamicOccluder empty;
    const Vec3 p(1.0f, 1.0f, 0.0f);
    Vec3 out = kOccluderTestUntouched;
    Vec3 other = kOccluderTestUntouched;
    EXPECT_TRUE(empty.TestPos(p));
    EXPECT_TRUE(empty.TestPos(p, 1.0f));
    EXPECT_TRUE(empty.TestLine(p, Vec3(3.0f, 1.0f, 0.0f), 1.0f));
    EXPECT_EQ(empty.GetClosestPoint(p, 1.0f, out), FLT_MAX);
    EXPECT_EQ(empty.GetClosestPointInDirection(Vec2(1.0f, 0.0f), p, 1.0f, out), FLT_MAX);
    EXPECT_EQ(empty.GetClosestPoint(p, Vec3(3.0f, 1.0f, 0.0f), 1.0f, out, other), FLT_MAX);
    EXPECT_EQ(out, kOccluderTestUntouched);
    EXPECT_EQ(empty.m_bbox, Box::Empty());
}

// --- Selection windows and groups ---

TEST(Occluder, SelectionWindowsAreInclusive)
{
    const Box box(Vec3(0.0f, 0.0f, 1.0f), Vec3(1.0f, 1.0f, 3.0f));
    EXPECT_TRUE(PathLib::OccluderSelectedByPoint(box, Vec3(1.0f, 1.0f, 3.0f)));
    EXPECT_FALSE(PathLib::OccluderSelectedByPoint(box, Vec3(0.5f, 0.5f, 0.9f)));
    // With radius: the box [z, z + 2] above the point.
    EXPECT_TRUE(PathLib::OccluderSelectedByPoint(box, Vec3(0.5f, 0.5f, -1.0f), 0.1f));
    // The box spans z 1 to 3. From z = -1.5 the window ends at 0.5, below the box, whereas from -1
    // it ends at exactly 1 and touches. A point at 3.5 starts above the top.
    EXPECT_FALSE(PathLib::OccluderSelectedByPoint(box, Vec3(0.5f, 0.5f, -1.5f), 0.1f));
    EXPECT_FALSE(PathLib::OccluderSelectedByPoint(box, Vec3(0.5f, 0.5f, 3.5f), 0.1f));
    // Sideways the radius is included too: 1.5 - 0.5 = 1.0 touches the side x = 1, while 1.5 - 0.4
    // = 1.1 misses it.
    EXPECT_TRUE(PathLib::OccluderSelectedByPoint(box, Vec3(1.5f, 0.5f, 2.0f), 0.5f));
    EXPECT_FALSE(PathLib::OccluderSelectedByPoint(box, Vec3(1.5f, 0.5f, 2.0f), 0.4f));
    // Lines: the ends' box grown by the radius in x, y and by 2 above.
    EXPECT_TRUE(PathLib::OccluderSelectedByLine(box, Vec3(-2.0f, 1.5f, -1.0f), Vec3(3.0f, 1.5f, -0.5f), 0.5f));
    EXPECT_FALSE(PathLib::OccluderSelectedByLine(box, Vec3(-2.0f, 1.5f, -1.0f), Vec3(3.0f, 1.5f, -0.5f), 0.4f));
    // The higher end is at -1.1, so the window ends at 0.9, just under the bottom at 1. In the two
    // lines before it the window reaches 1.5, and there y decides.
    EXPECT_FALSE(PathLib::OccluderSelectedByLine(box, Vec3(-2.0f, 0.5f, -1.5f), Vec3(3.0f, 0.5f, -1.1f), 0.0f));
}

TEST(Occluder, EmptyGroupPassesEverything)
{
    COccludersGroup group(false);
    const Vec3 p(1.0f, 2.0f, 3.0f);
    Vec3 out = kOccluderTestUntouched;
    Vec3 other = kOccluderTestUntouched;
    EXPECT_TRUE(group.TestPos(p));
    EXPECT_TRUE(group.TestPos(p, 1.0f));
    EXPECT_TRUE(group.TestLine(p, Vec3(5.0f, 5.0f, 3.0f)));
    EXPECT_TRUE(group.TestLine(p, Vec3(5.0f, 5.0f, 3.0f), 1.0f));
    EXPECT_EQ(group.GetClosestPoint(p, 1.0f, out), FLT_MAX);
    EXPECT_EQ(group.GetClosestPointInDirection(Vec2(1.0f, 0.0f), p, 1.0f, out), FLT_MAX);
    EXPECT_EQ(group.GetClosestPoint(p, Vec3(5.0f, 5.0f, 3.0f), 1.0f, out, other), FLT_MAX);
    EXPECT_EQ(out, kOccluderTestUntouched);
    EXPECT_EQ(other, kOccluderTestUntouched);
    // Nothing to leave: the point itself is the safe spot.
    EXPECT_TRUE(group.ComputeSafeSpot(nullptr, p, 0.5f, out));
    EXPECT_EQ(out, p);
    EXPECT_EQ(group.m_bbox, Box::Empty());
    EXPECT_EQ(group.AsOccludersGroup(), &group);
    EXPECT_EQ(group.AsConvexOccluder(), nullptr);
}

// Two pieces with a gap from x = 1 to x = 2 between them, and different bottoms (0 and 0.5), so
// that the z of an answer tells which piece gave it.
TEST(Occluder, GroupForwardsToPiecesItsWindowsSelect)
{
    COccludersGroup group(true);
    // AddSubOccluder takes a raw pointer, so release() gives up the test's hold on the piece and
    // leaves it to the group.
    group.AddSubOccluder(OccluderTestRect({0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, 2.0f).release());
    group.AddSubOccluder(OccluderTestRect({2.0f, 0.0f}, {3.0f, 1.0f}, 0.5f, 2.0f).release());
    group.AddSubOccluder(new CDynamicOccluder); // no corners: an empty box adds nothing
    EXPECT_TRUE(group.GetIsPersistant());
    EXPECT_EQ(group.m_bbox, Box(Vec3(0.0f, 0.0f, 0.0f), Vec3(3.0f, 1.0f, 2.0f)));

    EXPECT_FALSE(group.TestPos(Vec3(2.5f, 0.5f, 1.0f)));
    EXPECT_TRUE(group.TestPos(Vec3(2.5f, 0.5f, 0.2f))); // below the second piece's box
    EXPECT_TRUE(group.TestPos(Vec3(1.5f, 0.5f, 1.0f)));
    EXPECT_FALSE(group.TestPos(Vec3(1.5f, 0.5f, 1.0f), 0.5f));
    EXPECT_TRUE(group.TestPos(Vec3(1.5f, 0.5f, 1.0f), 0.4f));
    // This line reaches y = 0 at x of about 2.17 and so enters the second piece through its bottom
    // edge. The next one runs straight up the middle of the gap, 0.5 from both pieces, and is
    // blocked only once the radius is 0.5.
    EXPECT_FALSE(group.TestLine(Vec3(1.5f, -1.0f, 1.0f), Vec3(2.5f, 0.5f, 1.0f)));
    EXPECT_TRUE(group.TestLine(Vec3(1.5f, -1.0f, 1.0f), Vec3(1.5f, 3.0f, 1.0f)));
    EXPECT_FALSE(group.TestLine(Vec3(1.5f, -1.0f, 1.0f), Vec3(1.5f, 3.0f, 1.0f), 0.5f));
    EXPECT_TRUE(group.TestLine(Vec3(1.5f, -1.0f, 4.0f), Vec3(1.5f, 3.0f, 4.0f), 0.5f)); // above both

    // Both pieces 0.5 away: the first keeps the answer.
    Vec3 out = kOccluderTestUntouched;
    // At x = 1.5 the distances are equal, and a later piece must be strictly closer to replace the
    // answer. The expected z of 0 is the first piece's bottom.
    EXPECT_NEAR(group.GetClosestPoint(Vec3(1.5f, 0.5f, 0.5f), 1.0f, out), 0.5f, 1e-5f);
    OccluderTestExpectNear(out, Vec3(1.0f, 0.5f, 0.0f));
    EXPECT_NEAR(group.GetClosestPoint(Vec3(1.6f, 0.5f, 0.5f), 1.0f, out), 0.4f, 1e-5f);
    OccluderTestExpectNear(out, Vec3(2.0f, 0.5f, 0.5f));
    // From x = 1.6 the second piece is closer (0.4) but lies behind when looking towards negative
    // x, so the first piece answers with 0.6.
    EXPECT_NEAR(group.GetClosestPointInDirection(Vec2(-1.0f, 0.0f), Vec3(1.6f, 0.5f, 0.5f), 1.0f, out), 0.6f, 1e-5f);
    OccluderTestExpectNear(out, Vec3(1.0f, 0.5f, 0.0f));
    Vec3 onSegment;
    // The segment x = 1.7 passes the second piece at 0.3 and the first at 0.7.
    EXPECT_NEAR(group.GetClosestPoint(Vec3(1.7f, -1.0f, 0.5f), Vec3(1.7f, 2.0f, 0.5f), 1.0f, onSegment, out), 0.3f,
                1e-5f);
    EXPECT_NEAR(out.x, 2.0f, 1e-5f);
}

// --- Creation from shapes ---

namespace
{
// A shape piece over the rectangle min–max, counter-clockwise, z minZ to maxZ.
void OccluderTestShapePiece(PathLib::CConvexShape& shape, Vec2 min, Vec2 max, float minZ, float maxZ)
{
    // A shape piece carries its outline and its box separately, and both must be filled: the
    // occluder's heights are taken from the box, not from the corners.
    shape.m_vertices = OccluderTestList({min, {max.x, min.y}, max, {min.x, max.y}});
    shape.m_bbox = Box(Vec3(min.x, min.y, minZ), Vec3(max.x, max.y, maxZ));
}

// Half the sum of the cross products of neighbouring corners, with the modulo closing the outline.
// The result is positive for a counter-clockwise list, so it checks winding and size at once; an
// empty list gives 0.
double OccluderTestSignedArea(const TDynArray<Vec2>& corners)
{
    double area = 0.0;
    for (uint32_t i = 0; i < corners.Count(); ++i)
        area += Cross(corners[i], corners[(i + 1) % corners.Count()]);
    return area * 0.5;
}
} // namespace

TEST(Occluder, HeadingTurnsAndMovesTheCorners)
{
    PathLib::CConvexShape shape;
    // The piece lies away from the shape's origin, so a turn about its own centre would give other
    // corners than the expected turn about the origin. Corner (1, 0) turns to (0, 1) and then
    // moves to (10, 21).
    OccluderTestShapePiece(shape, {1.0f, 0.0f}, {2.0f, 1.0f}, 0.0f, 2.0f);
    CDynamicOccluder occluder;
    EXPECT_TRUE(occluder.ComputeFromShape(&shape, Vec3(10.0f, 20.0f, 1.0f), float(M_PI / 2)));
    // (x, y) → (−y, x) + position.
    const Vec2 expected[4] = {{10.0f, 21.0f}, {10.0f, 22.0f}, {9.0f, 22.0f}, {9.0f, 21.0f}};
    ASSERT_EQ(occluder.m_vertices.Count(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(occluder.m_vertices[i].x, expected[i].x, 1e-5f);
        EXPECT_NEAR(occluder.m_vertices[i].y, expected[i].y, 1e-5f);
    }
    EXPECT_GT(OccluderTestSignedArea(occluder.m_vertices), 0.0);
    EXPECT_EQ(occluder.m_bbox.min.z, 1.0f);
    EXPECT_EQ(occluder.m_bbox.max.z, 3.0f);
    EXPECT_NEAR(occluder.m_bbox.min.x, 9.0f, 1e-5f);
    EXPECT_NEAR(occluder.m_bbox.max.y, 22.0f, 1e-5f);

    // An upside-down extent is raised to a flat one.
    shape.m_bbox.min.z = 5.0f;
    CDynamicOccluder flat;
    flat.ComputeFromShape(&shape, Vec3::ZERO, 0.0f);
    EXPECT_EQ(flat.m_bbox.min.z, 5.0f);
    EXPECT_EQ(flat.m_bbox.max.z, 5.0f);
}

TEST(Occluder, IdentityOrientationKeepsCornersAndExtent)
{
    PathLib::CConvexShape shape;
    // Counter-clockwise, but starting at (1, 1). The expected list starts at (0, 0) plus the
    // position, which shows that the orientation overload rebuilds the outline instead of keeping
    // the given order.
    shape.m_vertices = OccluderTestList({{1, 1}, {0, 1}, {0, 0}, {1, 0}});
    shape.m_bbox = Box(Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 1.0f, 3.0f));
    CDynamicOccluder occluder;
    EXPECT_TRUE(occluder.ComputeFromShape(&shape, Vec3(10.0f, 20.0f, 1.0f), Quaternion::Identity()));
    // The hull starts at the lowest corner of smallest x.
    EXPECT_EQ(OccluderTestVector(occluder.m_vertices), (std::vector<Vec2>{{10, 20}, {11, 20}, {11, 21}, {10, 21}}));
    EXPECT_EQ(occluder.m_bbox, Box(Vec3(10.0f, 20.0f, 1.0f), Vec3(11.0f, 21.0f, 4.0f)));
}

TEST(Occluder, TiltedPieceIsItsPrismSeenFromAbove)
{
    PathLib::CConvexShape shape;
    OccluderTestShapePiece(shape, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, 2.0f);
    // A quarter turn about x swaps the roles of y and z: the piece, 1 deep and 2 high, ends up 2
    // deep and 1 high.
    const Quaternion tilt = Quaternion::FromAxisAngle(Vec3::EX, float(M_PI / 2));
    CDynamicOccluder occluder;
    occluder.ComputeFromShape(&shape, Vec3(5.0f, 0.0f, 0.0f), tilt);

    // The engine's own turn of the prism's corners gives the expected outline.
    Box expected = Box::Empty();
    // Turning the eight box corners is enough here because the piece's outline fills its box. The
    // running minimum and maximum start from the empty box.
    for (int i = 0; i < 8; ++i)
    {
        const Vec3 turned = tilt.Rotate(shape.m_bbox.Corner(i)) + Vec3(5.0f, 0.0f, 0.0f);
        expected.min = Vec3(std::fmin(expected.min.x, turned.x), std::fmin(expected.min.y, turned.y),
                            std::fmin(expected.min.z, turned.z));
        expected.max = Vec3(std::fmax(expected.max.x, turned.x), std::fmax(expected.max.y, turned.y),
                            std::fmax(expected.max.z, turned.z));
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(occluder.m_bbox.min[axis], expected.min[axis], 1e-5f) << axis;
        EXPECT_NEAR(occluder.m_bbox.max[axis], expected.max[axis], 1e-5f) << axis;
    }
    // These plain numbers do not depend on Rotate or on which way the turn goes, so they would
    // still notice if the expected box above came out wrong.
    EXPECT_NEAR(occluder.m_bbox.max.y - occluder.m_bbox.min.y, 2.0f, 1e-5f);
    EXPECT_NEAR(occluder.m_bbox.max.z - occluder.m_bbox.min.z, 1.0f, 1e-5f);
    // Seen from above, the eight turned corners fall together in pairs, so exactly four must
    // remain after rounding. The assert stops the test before the corner checks if not.
    ASSERT_EQ(occluder.m_vertices.Count(), 4u);
    EXPECT_NEAR(OccluderTestSignedArea(occluder.m_vertices), 2.0, 1e-4);
    // Each corner must sit at an extreme of both x and y. Together with the count of four and the
    // area of 2, this makes the outline the full 1 by 2 rectangle.
    for (const Vec2& corner : occluder.m_vertices)
    {
        EXPECT_TRUE(std::fabs(corner.x - expected.min.x) < 1e-5f || std::fabs(corner.x - expected.max.x) < 1e-5f);
        EXPECT_TRUE(std::fabs(corner.y - expected.min.y) < 1e-5f || std::fabs(corner.y - expected.max.y) < 1e-5f);
    }
}

// A shape of one piece gives a plain convex occluder, a chain of pieces gives a group. Flags and
// persistence have to arrive in the group and in its pieces alike.
TEST(Occluder, CreationGivesOneOccluderPerPieceOfTheKind)
{
    PathLib::CConvexShape shape;
    OccluderTestShapePiece(shape, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, 1.0f);
    {
        std::unique_ptr<PathLib::COccluder> single(
            PathLib::COccluder::CreateFromShape(true, &shape, Vec3(2.0f, 0.0f, 0.0f), 0.0f, 4));
        ASSERT_NE(single->AsConvexOccluder(), nullptr);
        EXPECT_TRUE(single->GetIsPersistant());
        EXPECT_EQ(single->m_groupFlags, 4u);
        EXPECT_EQ(single->m_bbox, Box(Vec3(2.0f, 0.0f, 0.0f), Vec3(3.0f, 1.0f, 1.0f)));
    }

    // Pieces of a shape are chained through m_next, and the group's pieces are expected in the
    // same order.
    shape.m_next = new PathLib::CConvexShape;
    OccluderTestShapePiece(*shape.m_next, {4.0f, 0.0f}, {5.0f, 2.0f}, 0.0f, 3.0f);
    // The two rounds also cover the two ways of creation, by heading and by full orientation. With
    // no turn in either, the same boxes are expected from both.
    for (bool persistant : {false, true})
    {
        SCOPED_TRACE(persistant);
        std::unique_ptr<PathLib::COccluder> made(
            persistant ? PathLib::COccluder::CreateFromShape(persistant, &shape, Vec3(0.0f, 0.0f, 1.0f), 0.0f, 2)
                       : PathLib::COccluder::CreateFromShapeFull(persistant, &shape, Vec3(0.0f, 0.0f, 1.0f),
                                                                 Quaternion::Identity(), 2));
        COccludersGroup* group = made->AsOccludersGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetIsPersistant(), persistant);
        EXPECT_EQ(group->m_groupFlags, 2u);
        ASSERT_EQ(group->m_subOccluders.Count(), 2u);
        for (PathLib::COccluder* piece : group->m_subOccluders)
        {
            ASSERT_NE(piece->AsConvexOccluder(), nullptr);
            EXPECT_EQ(piece->GetIsPersistant(), persistant);
            EXPECT_EQ(piece->m_groupFlags, 2u);
        }
        // Heights 0 to 3 moved up by 1 give 1 to 4. The group's box then spans both pieces, from x
        // = 0 of the first to x = 5 of the second.
        EXPECT_EQ(group->m_subOccluders[1]->m_bbox, Box(Vec3(4.0f, 0.0f, 1.0f), Vec3(5.0f, 2.0f, 4.0f)));
        EXPECT_EQ(group->m_bbox, Box(Vec3(0.0f, 0.0f, 1.0f), Vec3(5.0f, 2.0f, 4.0f)));
    }
}

// --- Safe spots ---

namespace
{
// A 10 × 10 plane of unit cells at height 0, no occluders in the map.
struct SOccluderTestPlaneArea : SPathlibTestArea
{
    SOccluderTestPlaneArea()
        : SPathlibTestArea(NavmeshWriter::MakePlane(10, 10, 1.0f, 0.0f))
    {
    }
};
} // namespace

// Edges are tried in list order and the first usable one wins, even if another is nearer. The spot
// lies straight out from the point, past the edge by the radius and a further 0.01, at the height
// of the mesh.
TEST(Occluder, SafeSpotLiesPastTheFirstEdgeThatLeadsOut)
{
    SOccluderTestPlaneArea plane;
    struct SCase
    {
        const char* m_name;
        Vec2 m_min;
        Vec2 m_max;
        Vec3 m_p;
        bool m_found;
        Vec3 m_out;
    };
    // In the first case the right edge is only 0.3 away, yet the left one is used: 4 - 0.5 - 0.01
    // = 3.49. In the second, left gives x = -0.51 and below gives (0.3, 3.49), whose disc reaches
    // x = -0.2, so the third edge answers with 2 + 0.51 = 2.51.
    const SCase cases[] = {
        // The first edge (corner 0 with the last) is the left one.
        {"left edge first", {4.0f, 4.0f}, {6.0f, 6.0f}, {5.7f, 5.0f, 0.3f}, true, {3.49f, 5.0f, 0.0f}},
        // Past the left edge is off the mesh; below, the disc leaves the mesh.
        {"at the mesh border", {0.0f, 4.0f}, {2.0f, 6.0f}, {0.3f, 5.0f, 0.0f}, true, {2.51f, 5.0f, 0.0f}},
        {"covering the mesh", {-1.0f, -1.0f}, {11.0f, 11.0f}, {5.0f, 5.0f, 0.0f}, false, kOccluderTestUntouched},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        auto occluder = OccluderTestRect(c.m_min, c.m_max);
        Vec3 out = kOccluderTestUntouched;
        // The single occluder has to be asked before release() below hands it to the group and
        // empties this pointer.
        EXPECT_EQ(occluder->ComputeSafeSpot(&plane.area, c.m_p, 0.5f, out), c.m_found);
        OccluderTestExpectNear(out, c.m_out);

        // A group asks the piece that holds the point.
        COccludersGroup group(false);
        // A piece far from the point goes in first, so the group must pass over it and ask the
        // second one to get the same answer.
        group.AddSubOccluder(OccluderTestRect({20.0f, 20.0f}, {21.0f, 21.0f}).release());
        group.AddSubOccluder(occluder.release());
        Vec3 groupOut = kOccluderTestUntouched;
        EXPECT_EQ(group.ComputeSafeSpot(&plane.area, c.m_p, 0.5f, groupOut), c.m_found);
        OccluderTestExpectNear(groupOut, c.m_out);
    }
}

TEST(Occluder, GroupSafeSpotOfAFreePointIsThePoint)
{
    SOccluderTestPlaneArea plane;
    COccludersGroup group(false);
    group.AddSubOccluder(OccluderTestRect({4.0f, 4.0f}, {6.0f, 6.0f}).release());
    // The second point is above the square in plan but over its top at z = 2, so the group does
    // not count it as held. It comes back exactly, keeping z = 3 and not dropping to the mesh at
    // 0.
    for (const Vec3& p : {Vec3(2.0f, 2.0f, 0.0f), Vec3(5.0f, 5.0f, 3.0f)}) // beside, above the box
    {
        Vec3 out = kOccluderTestUntouched;
        EXPECT_TRUE(group.ComputeSafeSpot(&plane.area, p, 0.5f, out));
        EXPECT_EQ(out, p);
    }
}
