/*
 * Checks the 3D functions for planes, lines, boxes, cylinders and spheres, and the overlap test of
 * two boxes in different frames. Functions that can miss return a bool and hand their results back
 * through reference arguments, which the tests read only after a hit. Some take a segment by its
 * two ends and others an endless line by origin and direction, so the meaning of t changes from
 * function to function.
 */
#include "core/math/Geometry3D.h"
#include "core/math/Quaternion.h"
#include "tests/core/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Geometry3D, PlaneFromPointsUsesCAMinusATimesBMinusA)
{
    // C − A = (0, 1, 0) and B − A = (1, 0, 0) give the normal (0, 0, −1), so the order of the
    // points decides which way it faces, and w = 2 puts A on the plane. Points on one line give no
    // normal; the result is then +x through A.
    EXPECT_EQ(Math::PlaneFromPoints({0, 0, 2}, {1, 0, 2}, {0, 1, 2}), Vec4(0, 0, -1, 2));
    EXPECT_EQ(Math::PlaneFromPoints({3, 0, 0}, {4, 0, 0}, {5, 0, 0}), Vec4(1, 0, 0, -3)); // degenerate
}

TEST(Geometry3D, ClosestPointOnSegmentReturnsEndsExactly)
{
    const Vec3 a(0.1f, 0.2f, 0.3f), b(3.7f, -1.1f, 2.9f);
    // Compared without tolerance: past an end the function must give the end itself, not a sum
    // such as a + (b − a), which rounding can change.
    EXPECT_EQ(Math::ClosestPointOnSegment3D({-5, 0, 0}, a, b), a);
    EXPECT_EQ(Math::ClosestPointOnSegment3D({9, -3, 7}, a, b), b);
    EXPECT_TRUE(VecNear(Math::ClosestPointOnSegment3D({1, 5, 0}, {0, 0, 0}, {2, 0, 0}), Vec3(1, 0, 0)));
}

TEST(Geometry3D, LinePlaneAndLineLine)
{
    Vec3 point;
    float t;
    // t counts in lengths of the direction, here 2: going from z = 5 back to z = 1 takes −2 of
    // them.
    ASSERT_TRUE(Math::IntersectLinePlane3D({0, 0, 5}, {0, 0, 2}, Vec4(0, 0, 1, -1), point, t));
    EXPECT_FLOAT_EQ(t, -2.0f); // any sign
    EXPECT_TRUE(VecNear(point, Vec3(0, 0, 1)));
    EXPECT_FALSE(Math::IntersectLinePlane3D({0, 0, 5}, {1, 0, 0}, Vec4(0, 0, 1, -1), point, t));

    // The x axis and a line along y through (3, 5, 2): closest at (3, 0, 0).
    ASSERT_TRUE(Math::ClosestPointOnLine3D({0, 0, 0}, {1, 0, 0}, {3, 5, 2}, {0, 1, 0}, point));
    EXPECT_TRUE(VecNear(point, Vec3(3, 0, 0)));
    EXPECT_FALSE(Math::ClosestPointOnLine3D({0, 0, 0}, {1, 0, 0}, {3, 5, 2}, {2, 0, 0}, point));
}

TEST(Geometry3D, SegmentAgainstBox)
{
    const Box box({0, 0, 0}, {2, 2, 2});
    Vec3 point;
    float t, nearDist, farDist;

    // This overload gives t as a fraction of the segment: x goes from −2 to 2 and enters the box
    // at 0, halfway. The overload used next gives distances instead.
    ASSERT_TRUE(Math::IntersectAABBLine3D(box, {-2, 1, 1}, {2, 1, 1}, point, t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_TRUE(VecNear(point, Vec3(0, 1, 1)));

    // The exit is measured past the segment's end.
    ASSERT_TRUE(Math::IntersectAABBLine3D(box, {-2, 1, 1}, {1, 1, 1}, nearDist, farDist));
    EXPECT_FLOAT_EQ(nearDist, 2.0f);
    EXPECT_FLOAT_EQ(farDist, 4.0f);

    // Starting inside: parameter and near distance 0.
    ASSERT_TRUE(Math::IntersectAABBLine3D(box, {1, 1, 1}, {5, 1, 1}, point, t));
    EXPECT_EQ(t, 0.0f);

    EXPECT_FALSE(Math::IntersectAABBLine3D(box, {-2, 1, 1}, {-1, 1, 1}, point, t)); // stops short
    EXPECT_FALSE(Math::IntersectAABBLine3D(box, {-2, 3, 1}, {4, 3, 1}, point, t));  // passes above
    // At x = 0 this segment is at y = 2.5, above the corner at 2. The next one is at exactly 2
    // there, and touching counts as a hit.
    EXPECT_FALSE(Math::IntersectAABBLine3D(box, {-1, 0, 1}, {1, 5, 1}, point, t));  // skims past a corner
    EXPECT_TRUE(Math::IntersectAABBLine3D(box, {-1, 0, 1}, {1, 4, 1}, point, t));   // touches the corner
}

TEST(Geometry3D, DistanceToVerticalCylinder)
{
    const Vec3 base(1, 1, 0);
    // The cylinder stands on z = 0 with height 2 and radius 1. The last point is 3 outside the
    // wall and 4 below the base, which gives 5.
    EXPECT_FLOAT_EQ(Math::DistancePointAndAACylinder3D({1.5f, 1, 1}, base, 2.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Math::DistancePointAndAACylinder3D({4, 1, 1}, base, 2.0f, 1.0f), 2.0f);
    EXPECT_FLOAT_EQ(Math::DistancePointAndAACylinder3D({1, 1, 5}, base, 2.0f, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(Math::DistancePointAndAACylinder3D({5, 1, -4}, base, 2.0f, 1.0f), 5.0f);
}

TEST(Geometry3D, InfiniteCylinderRootsSymmetricThroughAxis)
{
    Vec3 p0, p1;
    float t0, t1;
    // From a point on the axis the linear term is exactly zero.
    ASSERT_TRUE(
        Math::IntersectLineInfiniteCylinder3D({0, 0, 3}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, 2.0f, p0, p1, t0, t1));
    EXPECT_FLOAT_EQ(t0, -2.0f);
    EXPECT_FLOAT_EQ(t1, 2.0f);
    EXPECT_TRUE(VecNear(p0, Vec3(-2, 0, 3)));
    EXPECT_TRUE(VecNear(p1, Vec3(2, 0, 3)));

    EXPECT_FALSE(Math::IntersectLineInfiniteCylinder3D({-5, 2, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, 2.0f, p0, p1, t0,
                                                       t1)); // tangent
    EXPECT_FALSE(Math::IntersectLineInfiniteCylinder3D({1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, 2.0f, p0, p1, t0,
                                                       t1)); // parallel to the axis
}

TEST(Geometry3D, LineAgainstCappedCylinder)
{
    Cylinder hollow;
    // The axis has length 3 but the height is 2: only the direction of the axis counts, so the
    // wall ends at z = 2. The radii are 2 outside and 1 inside, and an inner radius of 0 makes the
    // cylinder solid.
    hollow.Set({0, 0, 0}, {0, 0, 3}, 2.0f, 2.0f, 1.0f);
    Cylinder solid;
    solid.Set({0, 0, 0}, {0, 0, 1}, 2.0f, 2.0f, 0.0f);

    struct SCase
    {
        const Cylinder* cylinder;
        Vec3 origin, dir;
        bool hit;
        float t;
        Vec3 point;
    };
    // The whole line is tested, so t may be negative: from x = 5 along +x the outer wall is met at
    // −3 and −7, and the smaller value is the answer.
    const SCase cases[] = {
        {&hollow, {0, 0, -5}, {0, 0, 1}, false, 0, {}},                // along the axis, through the hole
        {&solid, {0, 0, -5}, {0, 0, 1}, true, 5.0f, {0, 0, 0}},        // base cap first
        {&hollow, {-5, 0, 1}, {1, 0, 0}, true, 3.0f, {-2, 0, 1}},      // outer wall before inner
        {&hollow, {5, 0, 1}, {1, 0, 0}, true, -7.0f, {-2, 0, 1}},      // smallest t, behind the origin
        {&hollow, {-5, 0, 3}, {1, 0, 0}, false, 0, {}},                // passes above
        {&hollow, {1.5f, 0, -5}, {0, 0, 1}, true, 5.0f, {1.5f, 0, 0}}, // through the cap ring
    };
    for (const SCase& c : cases)
    {
        Vec3 point(9, 9, 9);
        float t = 99.0f;
        ASSERT_EQ(Math::IntersectLineCylinder3D(c.origin, c.dir, *c.cylinder, point, t), c.hit)
            << c.origin.x << " " << c.origin.y << " " << c.origin.z;
        if (c.hit)
        {
            EXPECT_NEAR(t, c.t, 1e-5f);
            EXPECT_TRUE(VecNear(point, c.point));
        }
    }
}

TEST(Cylinder, SetNormalisesAxisAndFallsBackToX)
{
    Cylinder c;
    c.Set({1, 2, 3}, {0, 0, 4}, 5.0f, 2.0f, 1.0f);
    EXPECT_EQ(c.axis, Vec3(0, 0, 1));
    // planeD is minus the base point's coordinate along the axis: 3 on z here, then 1 on x after
    // the zero axis has fallen back.
    EXPECT_EQ(c.planeD, -3.0f);
    c.Set({1, 2, 3}, {0, 0, 0}, 5.0f, 2.0f, 1.0f);
    EXPECT_EQ(c.axis, Vec3(1, 0, 0));
    EXPECT_EQ(c.planeD, -1.0f);
}

TEST(Geometry3D, SphereBoundsMatchTangentLines)
{
    Vec2 lo, hi;
    // Straight ahead: the tangent at asin(0.1) either side.
    Math::CalcSphereBounds({0, 0, -10, 1}, 1.0f, {1, 1}, lo, hi);
    // The sine is radius over distance, 1 / 10, so the tangent is 0.1 / √(1 − 0.01).
    const float tangent = 0.1f / std::sqrt(0.99f);
    EXPECT_TRUE(VecNear(lo, Vec2(-tangent, -tangent)));
    EXPECT_TRUE(VecNear(hi, Vec2(tangent, tangent)));

    // Off to the right along x, scaled by 2 on x.
    Math::CalcSphereBounds({5, 0, -10, 1}, 1.0f, {2, 1}, lo, hi);
    const float centre = std::atan(0.5f);
    const float half = std::asin(1.0f / std::sqrt(125.0f));
    EXPECT_NEAR(lo.x, 2.0f * std::tan(centre - half), 1e-5f);
    // The upper bound works out at about 1.24 after the scaling by 2 and is clamped to 1, while
    // the lower one, about 0.79, is not.
    EXPECT_NEAR(hi.x, std::fmin(1.0f, 2.0f * std::tan(centre + half)), 1e-5f);

    // The eye inside the sphere: the full range.
    Math::CalcSphereBounds({0, 0, -1, 1}, 2.0f, {1, 1}, lo, hi);
    // At distance 1 from a sphere of radius 2 there is no tangent line to measure.
    EXPECT_EQ(lo, Vec2(-1, -1));
    EXPECT_EQ(hi, Vec2(1, 1));
}

TEST(AABBIntersectOOBB, OverlapCases)
{
    struct SCase
    {
        const char* name;
        Box a, b;
        Matrix bToA;
        bool overlap;
    };
    const Matrix turn = Quaternion::FromAxisAngle(Vec3::EZ, 0.785398f).ToMatrix();
    Matrix turnAway = turn;
    turnAway.SetTranslation({3.6f, 0, 0});
    // In the first row two bars cross with no corner of either inside the other, so testing
    // corners alone would miss the overlap. In the second row all corners of B lie outside A.
    const SCase cases[] = {
        {"plus sign, no corner inside", Box({-2, -0.5f, -0.5f}, {2, 0.5f, 0.5f}),
         Box({-0.5f, -2, -0.5f}, {0.5f, 2, 0.5f}), Matrix::Identity(), true},
        {"A inside B: found only with roles exchanged", Box({-1, -1, -1}, {1, 1, 1}), Box({-5, -5, -5}, {5, 5, 5}),
         Matrix::Identity(), true},
        {"apart", Box({0, 0, 0}, {1, 1, 1}), Box({0, 0, 0}, {1, 1, 1}), Matrix::Translation({3, 0, 0}), false},
        {"turned diamond reaching in", Box({-1, -1, -1}, {1, 1, 1}), Box({-1, -1, -1}, {1, 1, 1}), turn, true},
        // The diamond's near tip reaches x = 3.6 − 1.414 > 2, clear of A.
        {"turned diamond clear of the face", Box({-2, -2, -2}, {2, 2, 2}), Box({-1, -1, -1}, {1, 1, 1}), turnAway,
         false},
    };
    for (const SCase& c : cases)
    {
        Matrix aToB;
        // The overlap test needs both directions, and inverting bToA for each row keeps the two
        // matrices in agreement.
        Math::MatInverseFull(&aToB, c.bToA);
        EXPECT_EQ(Math::AABBIntersectOOBB(c.a, c.b, c.bToA, aToB, 0), c.overlap) << c.name;
    }
}
