/*
 * Checks ray casts against small stacks of parallel triangles whose distances and weights can be
 * worked out by hand. The fixture sizes the caster and then fills its triangles; RayCast picks the
 * nearest one and interpolates its attributes into the values array. RayCastTri tests a single
 * triangle and treats the distance already in the hit as the limit to beat.
 */
#include "core/math/RayCaster.h"
#include "tests/core/math/MathTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Triangles in planes z = const with corners A (0, 0), B (1, 0), C (0, 1):
// n = (C − A) × (B − A) points along −z, so rays travelling down z hit.
class RayCasterFixture : public ::testing::Test
{
protected:
    void Build(std::initializer_list<float> heights)
    {
        // The sizes are set before the triangles are filled in: the triangle count, then two
        // attribute slots for each.
        caster.SetTrisNum(static_cast<int>(heights.size()), 2);
        int i = 0;
        for (float z : heights)
        {
            // Slot 0 differs per triangle; slot 1 is a texture coordinate
            // equal to the weight of B.
            const Vec3 attributes[2] = {{10.0f + i, 20.0f + i, 30.0f + i}, {0, 1, 0}};
            caster.SetTri(i, {0, 0, z}, {1, 0, z}, {0, 1, z}, attributes);
            ++i;
        }
    }

    RayCaster caster;
    Hit hit{};
    // Starts at −1 so that a test can tell whether a cast wrote to it.
    float values[2] = {-1, -1};
};
} // namespace

TEST_F(RayCasterFixture, NearestTriangleWinsWithInterpolatedAttributes)
{
    Build({2.0f, 6.0f});
    const Ray ray{{0.25f, 0.5f, 10.0f}, {0, 0, -2.0f}};
    ASSERT_TRUE(caster.RayCast(ray, hit, values));
    EXPECT_EQ(hit.triangle, 1);
    // The plane z = 6 lies 4 below the origin and the direction has length 2, so the distance is 4
    // / 2 = 2; the lower triangle would be at 4.
    EXPECT_FLOAT_EQ(hit.distance, 2.0f); // in units of the direction
    EXPECT_TRUE(VecNear(hit.point, Vec3(0.25f, 0.5f, 6.0f)));
    EXPECT_FLOAT_EQ(hit.u, 0.25f);
    EXPECT_FLOAT_EQ(hit.v, 0.5f);
    // A weighs 1 − u − v = 0.25, B weighs u and C weighs v. With the attributes 11, 21 and 31 of
    // triangle 1 this gives 23.5.
    EXPECT_FLOAT_EQ(values[0], 0.25f * 11.0f + 0.25f * 21.0f + 0.5f * 31.0f);
    EXPECT_FLOAT_EQ(values[1], 0.25f);
}

TEST_F(RayCasterFixture, RayAgainstNormalMissesAndOutsideMisses)
{
    Build({2.0f});
    EXPECT_FALSE(caster.RayCast({{0.25f, 0.25f, -10.0f}, {0, 0, 1}}, hit, values));
    // A miss still resets the distance, which was 0 before the cast.
    EXPECT_EQ(hit.distance, kFloatMax);
    EXPECT_FALSE(caster.RayCast({{0.75f, 0.5f, 10.0f}, {0, 0, -1}}, hit, values)); // u + v > 1
    // The interpolated values are left untouched on a miss.
    EXPECT_EQ(values[0], -1.0f);
}

TEST_F(RayCasterFixture, TriangleBehindOriginGivesNegativeDistance)
{
    Build({3.0f});
    ASSERT_TRUE(caster.RayCast({{0.25f, 0.25f, 0.0f}, {0, 0, -1}}, hit, values));
    // Hits behind the origin are not dropped, so a caller that wants only what lies ahead has to
    // check the sign.
    EXPECT_FLOAT_EQ(hit.distance, -3.0f);
}

TEST_F(RayCasterFixture, EqualDistanceKeepsLowerIndex)
{
    Build({4.0f, 4.0f});
    ASSERT_TRUE(caster.RayCast({{0.25f, 0.25f, 10.0f}, {0, 0, -1}}, hit, values));
    // Both triangles lie at distance 6; the later one is not strictly nearer, so the first stays.
    EXPECT_EQ(hit.triangle, 0);
    EXPECT_FLOAT_EQ(values[0], 0.5f * 10.0f + 0.25f * 20.0f + 0.25f * 30.0f);
}

TEST_F(RayCasterFixture, RayCastTriOnlyAcceptsNearerHits)
{
    Build({4.0f});
    // The triangle is at distance 10 − 4 = 6: a limit of 5 rejects it, a limit of 7 accepts it and
    // is replaced by 6.
    hit.distance = 5.0f;
    EXPECT_FALSE(caster.RayCastTri(0, {{0.25f, 0.25f, 10.0f}, {0, 0, -1}}, hit));
    hit.distance = 7.0f;
    EXPECT_TRUE(caster.RayCastTri(0, {{0.25f, 0.25f, 10.0f}, {0, 0, -1}}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 6.0f);
}

TEST(RayCaster, EmptyCasterHitsNothing)
{
    RayCaster caster;
    Hit hit{};
    // No size has been set yet, and with nothing hit no values are written, so the null array is
    // not used.
    EXPECT_FALSE(caster.RayCast({{0, 0, 0}, {0, 0, 1}}, hit, nullptr));

    caster.SetTrisNum(0, 0);
    EXPECT_FALSE(caster.RayCast({{0, 0, 0}, {0, 0, 1}}, hit, nullptr));
}
