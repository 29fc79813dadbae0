// 3D curves as paths: smoothing, looking ahead, the nearest place, tangent
// orientation, bounds and debug lines.
#include "engine/reflection/CurveDebugLines.h"
#include "engine/reflection/Curves.h"
#include "tests/engine/reflection/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A straight path along x from 0 to 10 in one step per node.
void AddLine(CCurve3D& curve, int nodes)
{
    // Needs at least two nodes, because the step divides by nodes - 1. With three nodes the places
    // are 0, 5 and 10.
    for (int k = 0; k < nodes; ++k)
        curve.AddNode(Vec3(10.0f * k / (nodes - 1), 0, 0), false, -1.0f);
}

TEST(CurvePath, SmoothingNeedsThreeNodes)
{
    CCurve3D curve;
    AddLine(curve, 2);
    const int32_t version = curve.m_version;
    curve.MakeSmooth(1.0f, false);
    // An unchanged version means that the call gave up before it touched a node, so the curve is
    // not calculated again for nothing.
    EXPECT_EQ(curve.m_version, version);
    EXPECT_FALSE(curve.m_nodes[0].m_isBezier);
}

TEST(CurvePath, OpenSmoothingSetsHandlesAlongTheNeighbours)
{
    CCurve3D curve;
    // The first node starts with a break so that the loop below can show that smoothing removes
    // it.
    curve.AddNode(Vec3(0, 0, 0), true, -1.0f);
    curve.AddNode(Vec3(10, 0, 0), false, -1.0f);
    curve.AddNode(Vec3(20, 0, 0), false, -1.0f);
    const int32_t version = curve.m_version;
    curve.MakeSmooth(1.0f, false);
    EXPECT_EQ(curve.m_version, version + 1);
    // Each row holds the handle before and after a node, as offsets from its value. The middle
    // node has neighbours 20 apart: half of that is 10, and 0.4 of it gives 4 on both sides. An
    // end node has one neighbour, 10 away, and gets a quarter of that step, 2.5, towards it and
    // nothing on the outer side.
    const Vec3 expected[3][2] = {
        {Vec3(0, 0, 0), Vec3(2.5f, 0, 0)}, {Vec3(-4, 0, 0), Vec3(4, 0, 0)}, {Vec3(-2.5f, 0, 0), Vec3(0, 0, 0)}};
    for (uint32_t k = 0; k < 3; ++k)
    {
        EXPECT_TRUE(VecNear(curve.m_nodes[k].m_bezier[0], expected[k][0], 1e-6f)) << k;
        EXPECT_TRUE(VecNear(curve.m_nodes[k].m_bezier[1], expected[k][1], 1e-6f)) << k;
        EXPECT_TRUE(curve.m_nodes[k].m_isBezier);
        EXPECT_FALSE(curve.m_nodes[k].m_isBreak);
    }
}

// On a closed path the first and last nodes are one place, so each must look past its twin for a
// neighbour. If the twin counted as the neighbour, the tangents would differ and the path would
// have a corner at the seam.
TEST(CurvePath, ClosedSmoothingWrapsAroundTheRepeatedNode)
{
    // A square whose last node repeats the first.
    CCurve3D curve;
    const Vec3 corners[] = {Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 10, 0), Vec3(0, 10, 0), Vec3(0, 0, 0)};
    for (const Vec3& corner : corners)
        curve.AddNode(corner, false, -1.0f);
    curve.MakeSmooth(1.0f, true);
    // First node: previous is node 3 (0,10), next node 1 (10,0): T = (5,-5).
    EXPECT_TRUE(VecNear(curve.m_nodes[0].m_bezier[1], Vec3(2, -2, 0), 1e-6f));
    // Last node: previous node 3, next node 1: the same tangent.
    EXPECT_TRUE(VecNear(curve.m_nodes[4].m_bezier[0], Vec3(-2, 2, 0), 1e-6f));
    // An inner node needs no wrapping: from (10,0) to (0,10) T is (-5,5), and 0.4 of it is (-2,2).
    EXPECT_TRUE(VecNear(curve.m_nodes[2].m_bezier[1], Vec3(-2, 2, 0), 1e-6f));
}

TEST(CurvePath, LookAheadAlongAStraightPath)
{
    // Eleven samples over a length of 10 make steps of one unit, each worth 0.1 of the parameter.
    CCurve3D curve(11);
    AddLine(curve, 3);
    Vec3 result(-1, -1, -1);
    // The answer is the parameter reached, and the point there goes into result. From t = 0.25 the
    // path is at x = 2.5, a distance of 0.25 leads to 2.75, and 2.75 / 10 is 0.275. Nothing
    // calculates the curve beforehand, so the call has to bring the tables up to date itself.
    const struct
    {
        float t, distance;
        Vec3 point;
        float answer;
    } cases[] = {
        {0.0f, 3.0f, Vec3(3, 0, 0), 0.3f},         // across several samples
        {0.25f, 0.25f, Vec3(2.75f, 0, 0), 0.275f}, // within the current step
        {0.5f, 100.0f, Vec3(10, 0, 0), 1.0f},      // beyond the end
        {1.0f, 0.5f, Vec3(10, 0, 0), 1.0f},        // at the end, whatever the distance
        {-3.0f, 2.0f, Vec3(2, 0, 0), 0.2f},        // before the start counts as the start
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(curve.GetValueInDistance(c.t, c.distance, result), c.answer, 1e-5f) << c.t;
        EXPECT_TRUE(VecNear(result, c.point, 1e-4f)) << c.t;
    }
}

TEST(CurvePath, LookAheadOnDegeneratePaths)
{
    CCurve3D curve;
    // A value found nowhere on the path, to show that the call leaves result alone when there is
    // no node; -1 is then the only sign of failure.
    Vec3 result(7, 7, 7);
    EXPECT_EQ(curve.GetValueInDistance(0.5f, 1.0f, result), -1.0f);
    EXPECT_TRUE(VecNear(result, Vec3(7, 7, 7), 0.0f));
    curve.AddNode(Vec3(1, 2, 3), false, -1.0f);
    EXPECT_EQ(curve.GetValueInDistance(0.5f, 1.0f, result), 1.0f);
    EXPECT_TRUE(VecNear(result, Vec3(1, 2, 3), 0.0f));
    // A path of no length: its point, and a finite answer.
    curve.AddNode(Vec3(1, 2, 3), false, -1.0f);
    const float answer = curve.GetValueInDistance(0.5f, 1.0f, result);
    // With no length there is nothing to divide the distance by, so only a finite answer is asked
    // for, not a certain number.
    EXPECT_TRUE(std::isfinite(answer));
    EXPECT_TRUE(VecNear(result, Vec3(1, 2, 3), 0.0f));
}

TEST(CurvePath, NearestPlaceAlongAStraightPath)
{
    CCurve3D curve(11);
    EXPECT_EQ(curve.GetDeltaFromNearestPoint(Vec3::ZERO), 0.0f); // no table
    AddLine(curve, 2);
    EXPECT_EQ(curve.GetDeltaFromNearestPoint(Vec3(5, 0, 0)), 0.0f); // never calculated
    // The search only reads the sample table and does not fill it, so Calculate has to come first,
    // unlike with GetValueInDistance.
    curve.Calculate(Vec3::ONE);
    // A point is dropped onto the path and its place is given as a share of the length. (5,4,0)
    // lands on x = 5 and gives 0.5, and x = 2.5 lies between two samples, so the answer is not
    // rounded to a sample. Points before the start or past the end are held at 0 and 1.
    const struct
    {
        Vec3 point;
        float expected;
    } cases[] = {{Vec3(0, 0, 0), 0.0f},
                 {Vec3(-5, 3, 0), 0.0f},
                 {Vec3(5, 4, 0), 0.5f},
                 {Vec3(2.5f, 0, -1), 0.25f},
                 {Vec3(20, 0, 0), 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(curve.GetDeltaFromNearestPoint(c.point), c.expected, 1e-5f) << c.point.x;
}

TEST(CurvePath, NearestPlaceOnAPathOfNoLengthIsTheStart)
{
    CCurve3D curve(8);
    curve.AddNode(Vec3(1, 1, 1), false, -1.0f);
    curve.AddNode(Vec3(1, 1, 1), false, -1.0f);
    // All eight samples fall on one point, so no step has a length to project on. The answer must
    // still be a plain 0 and not NaN.
    curve.Calculate(Vec3::ONE);
    EXPECT_EQ(curve.GetDeltaFromNearestPoint(Vec3(5, 5, 5)), 0.0f);
}

TEST(CurvePath, TangentOrientation)
{
    // The sine and cosine of 45 degrees, the half angle of a quarter turn. The quaternions here
    // are written with w first.
    const float h = std::sqrt(0.5f);
    // A path along y with z up needs no rotation, which makes y the forward axis. The path along x
    // then takes a quarter turn about z, and the path along z one about x.
    const struct
    {
        Vec3 end, up;
        Quaternion expected;
    } cases[] = {
        {Vec3(0, 10, 0), Vec3(0, 0, 1), Quaternion(1, 0, 0, 0)},
        {Vec3(10, 0, 0), Vec3(0, 0, 1), Quaternion(h, 0, 0, h)},
        // Up along the path: the side axis falls back to x.
        {Vec3(0, 0, 10), Vec3(0, 0, 1), Quaternion(h, -h, 0, 0)},
    };
    for (const auto& c : cases)
    {
        CCurve3D curve(16);
        curve.AddNode(Vec3::ZERO, false, -1.0f);
        curve.AddNode(c.end, false, -1.0f);
        const Quaternion q = curve.GetTangentOrientation(0.5f, c.up);
        EXPECT_TRUE(QuatNear(q, c.expected, 1e-6f)) << c.end.x << "," << c.end.y << "," << c.end.z;
    }
    CCurve3D empty;
    // No direction at all: the tangent falls back to x.
    EXPECT_TRUE(QuatNear(empty.GetTangentOrientation(0.5f, Vec3(0, 0, 1)), Quaternion(h, 0, 0, h), 1e-6f));
}

TEST(CurvePath, BoundingBoxSpansOnlyTheNodes)
{
    CCurve3D curve;
    EXPECT_TRUE(curve.GetBoundngBox() == Box::Empty());
    // The handles lift the arc to a height of about 36, yet the expected box ends at y = 0. A
    // caller must not take the box as enclosing a curve with Bezier segments.
    curve.AddNode(Vec3(0, 0, 0), false, true, false, Vec3::ZERO, Vec3(0, 50, 0), -1.0f);
    curve.AddNode(Vec3(10, -2, 4), false, false, false, Vec3(0, 50, 0), Vec3::ZERO, -1.0f);
    curve.Calculate(Vec3::ONE);
    EXPECT_TRUE(curve.GetBoundngBox() == Box(Vec3(0, -2, 0), Vec3(10, 0, 4)));
}

struct SLine
{
    uint32_t colour;
    Vec3 from, to;
    int sortGroup;
};
// Shared by the tests of this file, because RecordLine is a plain function and can reach no local
// list. A test has to clear it before drawing.
std::vector<SLine> s_lines;

void RecordLine(uint32_t colour, const Vec3& from, const Vec3& to, int sortGroup)
{
    s_lines.push_back({colour, from, to, sortGroup});
}

TEST(CurvePath, DebugDrawShowsTheSampleTable)
{
    CCurve3D curve(4);
    AddLine(curve, 2);
    s_lines.clear();
    // The renderer is global. It is reset before the checks, since a failing ASSERT leaves the
    // test at once and would otherwise leave RecordLine installed for later tests.
    GCurveLineRenderer.Install(RecordLine);
    curve.DebugDraw(Vec3(0, 1, 0), 0xFF00FF00u); // not calculated: nothing
    EXPECT_TRUE(s_lines.empty());
    curve.Calculate(Vec3::ONE);
    curve.DebugDraw(Vec3(0, 1, 0), 0xFF00FF00u);
    GCurveLineRenderer.Reset();
    // Four samples are joined by three lines, and the offset (0,1,0) is added to both ends of
    // each.
    ASSERT_EQ(s_lines.size(), 3u);
    EXPECT_EQ(s_lines[0].colour, 0xFF00FF00u);
    EXPECT_EQ(s_lines[0].sortGroup, kCurveDebugSortGroup);
    EXPECT_TRUE(VecNear(s_lines[0].from, Vec3(0, 1, 0), 1e-5f));
    EXPECT_TRUE(VecNear(s_lines[2].to, Vec3(10, 1, 0), 1e-5f));
    curve.DebugDraw(Vec3::ZERO, 0); // no renderer: nothing, no crash
    EXPECT_EQ(s_lines.size(), 3u);
}

} // namespace
