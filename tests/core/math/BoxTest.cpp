/*
 * Checks the box's corner numbering, its distance queries and its projection to the screen. The
 * projection tests go from an orthographic matrix without a divide, through a divide by w, to
 * boxes cut at a near distance. The last test covers the cutting of a single edge by itself.
 */
#include "core/math/Box.h"
#include "tests/core/math/MathTestSupport.h"

#include <gtest/gtest.h>

TEST(Box, CornersAreNumberedByBits)
{
    // Bit 0 takes x from the maximum, bit 1 takes y and bit 2 takes z: 6 is binary 110, so x stays
    // at 0 while y and z become 11 and 12.
    const Box b({0, 1, 2}, {10, 11, 12});
    EXPECT_EQ(b.Corner(0), Vec3(0, 1, 2));
    EXPECT_EQ(b.Corner(1), Vec3(10, 1, 2));
    EXPECT_EQ(b.Corner(6), Vec3(0, 11, 12));
    EXPECT_EQ(b.Corner(7), Vec3(10, 11, 12));
}

TEST(Box, DistanceQueries)
{
    const Box b({0, 0, 0}, {2, 2, 2});
    struct SCase
    {
        Vec3 point;
        float distance;
        Vec3 closest;
    };
    const SCase cases[] = {
        {{1, 1, 1}, 0.0f, {1, 1, 1}},  // inside
        {{2, 0, 1}, 0.0f, {2, 0, 1}},  // on the surface
        {{5, 1, 6}, 5.0f, {2, 1, 2}},  // 3 beyond one face, 4 beyond another
        {{1, -2, 1}, 2.0f, {1, 0, 1}}, // straight out of one face
    };
    for (const SCase& c : cases)
    {
        EXPECT_FLOAT_EQ(b.Distance(c.point), c.distance);
        EXPECT_FLOAT_EQ(b.DistanceToSq(c.point), c.distance * c.distance);
        EXPECT_EQ(b.ClosestPointTo(c.point), c.closest);
    }
}

TEST(Box, OrthoRectTransformsWithoutDivisionAndClamps)
{
    Matrix ortho = Matrix::Identity();
    ortho(0, 0) = 0.5f;
    ortho(1, 1) = 0.5f;
    ortho(3, 3) = 4.0f; // w plays no part
    // x of ±1 scales to ±0.5 and lands at 0.25 and 0.75; dividing by a w of 4 would give 0.4375
    // and 0.5625.
    EXPECT_TRUE(
        VecNear(Box({-1, 0, 0}, {1, 1, 1}).ToScreenBoundingRectOrthoNoClip(ortho), Vec4(0.25f, 0.25f, 0.75f, 0.5f)));
    EXPECT_TRUE(
        VecNear(Box({1, -9, 0}, {9, 1, 1}).ToScreenBoundingRectOrthoNoClip(ortho), Vec4(0.75f, 0.25f, 1.0f, 1.0f)));
}

TEST(Box, ScreenBoxDividesByWAndFlipsY)
{
    const Matrix proj = LookDownNegativeZ(1.0f, 100.0f);
    const Box b({-1, 0, -4}, {1, 2, -2});
    const Box screen = b.ToScreenBoundingBox(proj);
    EXPECT_TRUE(VecNear(screen.min, Vec3(-0.5f, 0.0f, 100.0f / 99.0f * 0.5f)));
    EXPECT_TRUE(VecNear(screen.max, Vec3(0.5f, 1.0f, 100.0f / 99.0f * 0.75f)));
    EXPECT_TRUE(VecNear(b.ToScreenBoundingRect(proj), Vec4(0.25f, 0.0f, 0.75f, 0.5f)));
}

TEST(Box, ClipNCutsEdgesAtNearDistance)
{
    const Matrix proj = LookDownNegativeZ(1.0f, 100.0f);
    // From behind the near distance (z = −0.5) out to z = −4: the near ends
    // are replaced by the edges' crossings at w = 1.
    const Box b({-0.4f, 0, -4}, {0.4f, 2, -0.5f});
    const Box screen = b.ToScreenBoundingBoxClipN(proj, 1.0f);
    EXPECT_TRUE(VecNear(screen.min, Vec3(-0.4f, 0.0f, 0.0f)));
    EXPECT_TRUE(VecNear(screen.max, Vec3(0.4f, 1.0f, 100.0f / 99.0f * 0.75f)));

    Vec4 rect;
    ASSERT_TRUE(b.ToScreenBoundingRectClipN(proj, 1.0f, Vec2(0.1f, 0.05f), rect));
    // x of ±0.4 maps to 0.3 and 0.7, which the margin of 0.1 widens to 0.2 and 0.8. The top is
    // already at 0 and stays clamped there.
    EXPECT_TRUE(VecNear(rect, Vec4(0.2f, 0.0f, 0.8f, 0.55f)));
}

TEST(Box, WhollyBehindNearGivesEmptyBoxAndNoRect)
{
    const Matrix proj = LookDownNegativeZ(1.0f, 100.0f);
    // No corner gets as far as w = 1: the nearest, at z = −0.9, has w = 0.9.
    const Box behind({-1, -1, -0.9f}, {1, 1, 3});
    EXPECT_EQ(behind.ToScreenBoundingBoxClipN(proj, 1.0f), Box::Empty());

    Vec4 rect(7, 7, 7, 7);
    EXPECT_FALSE(behind.ToScreenBoundingRectClipN(proj, 1.0f, Vec2::ZERO, rect));
    EXPECT_EQ(rect, Vec4(7, 7, 7, 7));
}

TEST(Box, PostProjClipEdgeAppendsOnlyCrossings)
{
    Vec4 out[2];
    int count = 0;
    // w runs from 0.5 to 2.5 and passes 1 a quarter of the way along, where x is 1.
    PostProjClipEdge(out, count, {0, 0, 0, 0.5f}, {4, 0, 0, 2.5f}, 1.0f);
    PostProjClipEdge(out, count, {0, 0, 0, 2.0f}, {4, 0, 0, 3.0f}, 1.0f); // both in front
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(VecNear(out[0], Vec4(1, 0, 0, 1)));
}
