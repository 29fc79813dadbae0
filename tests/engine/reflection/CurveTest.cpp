// Key-framed curves: sample counts, node placement along the axis, the sample
// and index tables, breaks, Bezier segments and the two samplers.
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/reflection/Curves.h"
#include "tests/engine/reflection/CurveTestSupport.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace
{

// Every ordered comparison with NaN is false, so it shows which way a sampler falls when its range
// checks cannot decide.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The default size setting is put back after each test.
using CurveSampleCount = CGlobalStateTest;

TEST_F(CurveSampleCount, DefaultSizeIsClampedToItsRange)
{
    // Both limits, 32 and 1024, belong to the range, so each is tried together with its neighbour
    // outside.
    const struct
    {
        int value;
        int expected;
    } cases[] = {{INT_MIN, 32}, {-1, 32},     {0, 32},      {31, 32},       {32, 32},
                 {64, 64},      {1024, 1024}, {1025, 1024}, {INT_MAX, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampCurveDefaultSize(c.value), c.expected) << c.value;
}

TEST_F(CurveSampleCount, MinusOneTakesTheDefaultAndSmallCountsBecomeTwo)
{
    // Only -1 stands for the default; -7 is just a small count. Two samples are the least that
    // form a step. A count given by the caller has no upper limit, so 5000 stays, although the
    // default size would stop at 1024.
    const struct
    {
        int requested;
        int expected;
    } cases[] = {{-1, 64}, {-7, 2}, {0, 2}, {1, 2}, {2, 2}, {32, 32}, {5000, 5000}};
    for (const auto& c : cases)
        EXPECT_EQ(CCurve3D(c.requested).m_samplesCount, c.expected) << c.requested;
}

TEST_F(CurveSampleCount, MinusOneFollowsTheDefaultSizeSettingWithinItsRange)
{
    // The setting passes through the same clamp as above. A text that is no number ends at the
    // lower limit, just as "0" does.
    const struct
    {
        const char* setting;
        int expected;
    } cases[] = {{"100", 100}, {"0", 32}, {"5000", 1024}, {"text", 32}, {"64", 64}};
    for (const auto& c : cases)
    {
        // Set before the curve is built, because the constructor is what turns -1 into a count.
        VAnimCurveDefaultSize.ForceSet(c.setting);
        EXPECT_EQ(CCurve2D(-1).m_samplesCount, c.expected) << c.setting;
    }
}

TEST(Curve, NewCurveStartsUncalculated)
{
    CCurve2D curve;
    // The two versions differ from the start, so the first GetValue on a curve with nodes has to
    // calculate. The length of -1 is one that no calculation gives.
    EXPECT_EQ(curve.m_version, 1);
    EXPECT_EQ(curve.m_calculatedVersion, 0);
    EXPECT_EQ(curve.m_totalLength, -1.0f);
    EXPECT_TRUE(curve.Empty());
    EXPECT_STREQ(curve.GetClassName(), "ICurve");
}

TEST(Curve, NoNodeGivesZeroAndOneNodeGivesItsValueEverywhere)
{
    // Without a second node there is no segment, so t cannot matter, not even as NaN. The zero
    // tolerance shows that the value is handed out unblended.
    CCurve3D curve(8);
    for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f, kNaN})
        EXPECT_TRUE(VecNear(curve.GetValue(t, Vec3::ONE), Vec3::ZERO, 0.0f)) << t;
    curve.AddNode(Vec3(1, 2, 3), false, -1.0f);
    for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f, kNaN})
        EXPECT_TRUE(VecNear(curve.GetValue(t, Vec3::ONE), Vec3(1, 2, 3), 0.0f)) << t;
}

TEST(Curve, UnplacedNodesAreSpreadByWeightedDistance)
{
    CCurve2D curve(11);
    // A time of -1 leaves the place of the node to its distance from the node before. With weights
    // of one that is sqrt(1 * 1 + 2 * 2) = sqrt(5). Eleven samples then stand a tenth of the way
    // apart.
    curve.AddNode(Vec2(0, 0), false, -1.0f);
    curve.AddNode(Vec2(1, 2), false, -1.0f);
    EXPECT_TRUE(VecNear(curve.GetValue(0.5f, Vec2::ONE), Vec2(0.5f, 1.0f), 1e-5f));
    EXPECT_FLOAT_EQ(curve.m_totalLength, std::sqrt(5.0f));
    ASSERT_EQ(curve.m_calculated.Count(), 11u);
    for (uint32_t i = 0; i < 11; ++i)
        EXPECT_TRUE(VecNear(curve.m_calculated[i].m_value, Vec2(i / 10.0f, 2.0f * i / 10.0f), 1e-5f)) << i;
    EXPECT_EQ(curve.m_calculatedVersion, curve.m_version);
}

TEST(Curve, NodeTimesPlaceNodesOnTheAxis)
{
    // With node times the axis is time, so the total length is the last time, 1, however far apart
    // the values are. Five samples stand 0.25 apart, and one falls right on the middle node.
    CCurve2D curve(5);
    curve.AddNode(Vec2(0, 0), false, 0.0f);
    curve.AddNode(Vec2(4, 4), false, 0.25f);
    curve.AddNode(Vec2(0, 8), false, 1.0f);
    EXPECT_TRUE(VecNear(curve.GetValue(0.25f, Vec2::ONE), Vec2(4, 4), 1e-5f));
    EXPECT_FLOAT_EQ(curve.m_totalLength, 1.0f);
    EXPECT_FLOAT_EQ(curve.m_nodes[1].m_start, 0.25f);
    // 0.625 is halfway from 0.25 to 1, so the result is halfway from (4,4) to (0,8).
    EXPECT_TRUE(VecNear(curve.GetValue(0.625f, Vec2::ONE), Vec2(2, 6), 1e-5f));
}

TEST(Curve, UseXAsTimeMeasuresTheFirstComponentOnly)
{
    // The peak of 100 would dominate a true distance and push the middle node to about 0.5.
    // Measured by x alone it stays at 0.25, which is also the place of sample 1, so the peak is
    // read exactly.
    CCurve2D curve(5);
    curve.SetUseXAsTime(true);
    curve.AddNode(Vec2(0, 0), false, -1.0f);
    curve.AddNode(Vec2(0.25f, 100), false, -1.0f);
    curve.AddNode(Vec2(1, 0), false, -1.0f);
    EXPECT_FLOAT_EQ(curve.GetValue(0.25f, Vec2::ONE).y, 100.0f);
    EXPECT_FLOAT_EQ(curve.m_totalLength, 1.0f);
}

// Nodes (0,0) (0.5,0)+break (0.5,1) (1,1) with x as time: a step from 0 to 1.
CCurve2D& AddStep(CCurve2D& curve)
{
    curve.SetUseXAsTime(true);
    curve.AddNode(Vec2(0, 0), false, -1.0f);
    // The break node and the next one share x = 0.5: the first ends the flat part at 0, the second
    // begins the one at 1, and nothing may be blended between them.
    curve.AddNode(Vec2(0.5f, 0), true, -1.0f);
    curve.AddNode(Vec2(0.5f, 1), false, -1.0f);
    curve.AddNode(Vec2(1, 1), false, -1.0f);
    return curve;
}

TEST(Curve, BreakJumpsWithoutBlendingAcrossIt)
{
    CCurve2D curve(64);
    AddStep(curve);
    // GetValueMT only reads the tables, so one GetValue has to build them first.
    curve.GetValue(0.0f, Vec2::ONE);
    EXPECT_EQ(curve.m_breaksCount, 1);
    // The index table has one entry fewer for each counted break: 64 samples less 1 make 63.
    EXPECT_EQ(curve.m_calculatedIndices.Count(), 63u);
    // The thousand steps are finer than the 64 samples, so some fall between the two samples on
    // either side of the jump. A blend there would give a value between 0 and 1.
    for (int k = 1; k < 1000; ++k)
    {
        const float y = curve.GetValueMT(k / 1000.0f, Vec2::ONE).y;
        EXPECT_TRUE(y == 0.0f || y == 1.0f) << k << ": " << y;
    }
    EXPECT_EQ(curve.GetValueMT(0.25f, Vec2::ONE).y, 0.0f);
    EXPECT_EQ(curve.GetValueMT(0.75f, Vec2::ONE).y, 1.0f);
}

TEST(Curve, BreakOnTheLastNodeHasNoEffect)
{
    CCurve2D plain(64), broken(64);
    for (CCurve2D* curve : {&plain, &broken})
    {
        curve->AddNode(Vec2(0, 0), false, -1.0f);
        // Only the second curve gets the break. No segment follows the last node, so the break is
        // not counted and the index table keeps all 64 entries.
        curve->AddNode(Vec2(1, 3), curve == &broken, -1.0f);
        curve->GetValue(0.0f, Vec2::ONE);
    }
    EXPECT_EQ(broken.m_breaksCount, 0);
    EXPECT_EQ(broken.m_calculatedIndices.Count(), 64u);
    for (float t : {0.1f, 0.5f, 0.99f, 1.0f})
        EXPECT_TRUE(VecNear(broken.GetValueMT(t, Vec2::ONE), plain.GetValueMT(t, Vec2::ONE), 0.0f)) << t;
}

// A Bezier arc from (0,0) to (10,0) bulging up through its handles.
void AddArc(CCurve2D& curve)
{
    // Handles are offsets from their node, so the control heights are 0, 8, 8, 0. At the middle
    // the height is 3/4 * 8 = 6, which puts the apex at (5,6).
    curve.AddNode(Vec2(0, 0), false, true, true, Vec2::ZERO, Vec2(0, 8), -1.0f);
    curve.AddNode(Vec2(10, 0), false, false, false, Vec2(0, 8), Vec2::ZERO, -1.0f);
}

TEST(Curve, BezierSamplesLieOnTheArcAtEqualSteps)
{
    // An odd count gives 32 steps and puts sample 16 exactly in the middle.
    CCurve2D curve(33);
    AddArc(curve);
    curve.GetValue(0.0f, Vec2::ONE);
    const auto& a = curve.m_nodes[0];
    // The table pairs a Bezier parameter with the length of the arc up to it. Its last key is 1,
    // and as this is the only segment, the length there is that of the whole curve.
    EXPECT_EQ(a.m_lengths.Count(), 32u);
    EXPECT_FLOAT_EQ(a.m_lengths.Find(1.0f)->second, curve.m_totalLength);
    const float step = curve.m_totalLength / 32.0f;
    for (uint32_t i = 1; i < 33; ++i)
    {
        const Vec2 p = curve.m_calculated[i].m_value;
        const Vec2 q = curve.m_calculated[i - 1].m_value;
        // Equal Bezier parameters would not give equal steps, which is why samples are placed by
        // length. The straight line between two samples is a little shorter than the arc, hence
        // the tolerance of 5 percent.
        EXPECT_NEAR((p - q).Length(), step, step * 0.05f) << i;
        // On the arc: some Bezier parameter gives the sample.
        float nearest = 1e9f;
        for (int k = 0; k <= 2000; ++k)
            nearest = std::fmin(nearest, (CCurve2D::BezierPoint(a, curve.m_nodes[1], k / 2000.0f) - p).Length());
        EXPECT_LT(nearest, 0.02f) << i;
    }
    EXPECT_TRUE(VecNear(curve.m_calculated[16].m_value, Vec2(5, 6), 1e-3f)); // the apex halves the arc
}

TEST(Curve, PlacedBezierIsRescaledToItsTimeSpan)
{
    CCurve2D curve(9);
    // The times 0 and 2 set the span of the segment, and the lengths in the table are scaled until
    // the last one is 2. Only the measure changes: sample 4 of 0 to 8 is still the apex.
    curve.AddNode(Vec2(0, 0), false, true, false, Vec2::ZERO, Vec2(0, 8), 0.0f);
    curve.AddNode(Vec2(10, 0), false, false, false, Vec2(0, 8), Vec2::ZERO, 2.0f);
    curve.GetValue(0.0f, Vec2::ONE);
    EXPECT_FLOAT_EQ(curve.m_totalLength, 2.0f);
    EXPECT_FLOAT_EQ(curve.m_nodes[0].m_segmentLength, 2.0f);
    EXPECT_FLOAT_EQ(curve.m_nodes[0].m_lengths.Find(1.0f)->second, 2.0f);
    EXPECT_TRUE(VecNear(curve.m_calculated[4].m_value, Vec2(5, 6), 1e-3f));
}

TEST(Curve, BezierBetweenEqualValuesHasNoLength)
{
    CCurve2D curve(8);
    // The handles alone would draw a loop, but two equal values count as no distance, and the
    // table keeps just two entries. The whole length of 1 comes from the second segment, (1,1) to
    // (2,1).
    curve.AddNode(Vec2(1, 1), false, true, false, Vec2::ZERO, Vec2(0, 5), -1.0f);
    curve.AddNode(Vec2(1, 1), false, false, false, Vec2(0, 5), Vec2::ZERO, -1.0f);
    curve.AddNode(Vec2(2, 1), false, -1.0f);
    curve.GetValue(0.0f, Vec2::ONE);
    EXPECT_EQ(curve.m_nodes[0].m_segmentLength, 0.0f);
    EXPECT_EQ(curve.m_nodes[0].m_lengths.Count(), 2u);
    EXPECT_FLOAT_EQ(curve.m_totalLength, 1.0f);
}

TEST(Curve, BezierMeasuredAgainHoldsOnlyItsNewShape)
{
    CCurve2D curve(9);
    AddArc(curve);
    curve.GetValue(0.0f, Vec2::ONE);
    // The far end moves: the table keeps its parameters and takes the new
    // lengths, up to the segment's span.
    curve.m_nodes[1].m_value = Vec2(6, 2);
    // Writing to m_nodes directly does not count as a change. Without this step GetValue would
    // find the version already calculated and answer from the old tables.
    ++curve.m_version;
    curve.GetValue(0.0f, Vec2::ONE);
    const auto& lengths = curve.m_nodes[0].m_lengths;
    ASSERT_EQ(lengths.Count(), 32u);
    // The 32 keys are spread evenly from 0 to 1, so key i is i / 31.
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_EQ(lengths.begin()[i].first, float(i) / 31.0f) << i;
    EXPECT_FLOAT_EQ((lengths.end() - 1)->second, curve.m_nodes[0].m_segmentLength);
    // The ends meet: nothing of the arc is left in the table.
    curve.m_nodes[1].m_value = Vec2(0, 0);
    ++curve.m_version;
    curve.GetValue(0.0f, Vec2::ONE);
    EXPECT_EQ(lengths.Count(), 2u);
}

TEST(Curve, NodeAppendedAfterACalculationAddsNoStretch)
{
    CCurve2D curve(8);
    curve.AddNode(Vec2(0, 0), false, -1.0f);
    curve.AddNode(Vec2(1, 0), false, -1.0f);
    curve.GetValue(0.0f, Vec2::ONE);
    // The first calculation has placed node 1 at 1.0. The appended node gets the same place, so
    // the part between them has no length, and at 0.5 the curve still reads (0.5,0).
    curve.AddNode(Vec2(5, 0), false, -1.0f);
    EXPECT_TRUE(VecNear(curve.GetValue(0.5f, Vec2::ONE), Vec2(0.5f, 0), 1e-5f));
    EXPECT_FLOAT_EQ(curve.m_totalLength, 1.0f);
    EXPECT_FLOAT_EQ(curve.m_nodes[2].m_start, 1.0f);
    EXPECT_EQ(curve.m_nodes[1].m_segmentLength, 0.0f);
}

TEST(Curve, SetNodeOutsideTheNodesChangesNothing)
{
    CCurve3D curve(8);
    curve.AddNode(Vec3(1, 0, 0), false, -1.0f);
    curve.AddNode(Vec3(2, 0, 0), false, -1.0f);
    const int32_t version = curve.m_version;
    // With two nodes, 2 is the first index past the end. The unchanged version shows that a
    // refused call causes no new calculation.
    for (int index : {-1, 2, 100, INT_MIN})
    {
        curve.SetNode(index, Vec3(9, 9, 9), true, 3.0f);
        EXPECT_EQ(curve.m_version, version) << index;
    }
    EXPECT_TRUE(VecNear(curve.m_nodes[0].m_value, Vec3(1, 0, 0), 0.0f));
    EXPECT_TRUE(VecNear(curve.m_nodes[1].m_value, Vec3(2, 0, 0), 0.0f));

    // A valid index replaces value, break and time together and counts as a single change.
    curve.SetNode(1, Vec3(9, 9, 9), true, 3.0f);
    EXPECT_EQ(curve.m_version, version + 1);
    EXPECT_TRUE(curve.m_nodes[1].m_isBreak);
    EXPECT_EQ(curve.m_nodes[1].m_start, 3.0f);
}

TEST(Curve, TwoDimensionalRangeMapsOnlyGetValue)
{
    CCurve2D curve(8);
    // GetValue maps y to min + y * (max - min), here 10 + 0.5 * 10 = 15. GetValueMT hands out the
    // stored 0.5, so the two samplers agree only while the range is 0 to 1.
    curve.m_valueYMin = 10.0f;
    curve.m_valueYMax = 20.0f;
    curve.AddNode(Vec2(0, 0.5f), false, -1.0f);
    EXPECT_FLOAT_EQ(curve.GetValue(0.3f, Vec2::ONE).y, 15.0f);
    EXPECT_FLOAT_EQ(curve.GetValueMT(0.3f, Vec2::ONE).y, 0.5f);
}

TEST(Curve, ClearGivesZeroAndKeepsTheOldTables)
{
    CCurve2D curve(8);
    curve.AddNode(Vec2(0, 0), false, -1.0f);
    curve.AddNode(Vec2(1, 1), false, -1.0f);
    curve.GetValue(0.5f, Vec2::ONE);
    const int32_t version = curve.m_version;
    curve.Clear();
    EXPECT_EQ(curve.m_version, version + 1);
    EXPECT_TRUE(VecNear(curve.GetValue(0.5f, Vec2::ONE), Vec2::ZERO, 0.0f));
    // The zero comes from the lack of nodes, not from the tables, which keep their eight samples
    // and the length sqrt(2). Neither of them tells whether a curve has nodes.
    EXPECT_EQ(curve.m_calculated.Count(), 8u);
    EXPECT_FLOAT_EQ(curve.m_totalLength, std::sqrt(2.0f));
}

TEST(Curve, GetValueRecalculatesForNewWeightsWithoutCounting)
{
    CCurve3D curve(8);
    curve.AddNode(Vec3(0, 0, 0), false, -1.0f);
    curve.AddNode(Vec3(1, 1, 1), false, -1.0f);
    curve.GetValue(0.5f, Vec3::ONE);
    const int32_t calculated = curve.m_calculatedVersion;
    // The distances depend on the weights, so the tables are out of date although no node has
    // changed. The weights used are kept in m_lengthScale, and the calculated version stays the
    // same because m_version did not move.
    curve.GetValue(0.5f, Vec3(2, 1, 1));
    EXPECT_TRUE(VecNear(curve.m_lengthScale, Vec3(2, 1, 1), 0.0f));
    EXPECT_EQ(curve.m_calculatedVersion, calculated);
}

TEST(Curve, SamplerEndsAndOddParameters)
{
    CCurve2D curve(8);
    curve.AddNode(Vec2(0, 0), false, -1.0f);
    curve.AddNode(Vec2(1, 1), false, -1.0f);
    // Never calculated: the ends of the curve, nothing read from empty tables.
    EXPECT_TRUE(VecNear(curve.GetValueMT(0.5f, Vec2::ONE), Vec2(0, 0), 0.0f));
    EXPECT_TRUE(VecNear(curve.GetValueMT(2.0f, Vec2::ONE), Vec2(1, 1), 0.0f));
    curve.GetValue(0.0f, Vec2::ONE);
    // NaN is answered like the start, and infinity like the end. 0.99999994 is the largest float
    // below 1: it passes a check for t < 1, yet rounding can carry it to the last sample, after
    // which there is no other to blend with.
    const struct
    {
        float t;
        Vec2 expected;
    } cases[] = {{-5.0f, Vec2(0, 0)},       {0.0f, Vec2(0, 0)},
                 {1e-8f, Vec2(0, 0)},       {kNaN, Vec2(0, 0)},
                 {1.0f, Vec2(1, 1)},        {7.0f, Vec2(1, 1)},
                 {0.99999994f, Vec2(1, 1)}, {std::numeric_limits<float>::infinity(), Vec2(1, 1)}};
    for (const auto& c : cases)
        EXPECT_TRUE(VecNear(curve.GetValueMT(c.t, Vec2::ONE), c.expected, 1e-5f)) << c.t;
}

TEST(Curve, FirstNodeValueIsExactBelowTheThreshold)
{
    // A break right after the first node: sample 0 is already the next
    // segment's start, but t at or below the threshold answers the node.
    CCurve2D curve(8);
    // The broken first segment takes up no length, so the whole axis belongs to the line from
    // (0,0) to (1,0).
    curve.AddNode(Vec2(3, 3), true, -1.0f);
    curve.AddNode(Vec2(0, 0), false, -1.0f);
    curve.AddNode(Vec2(1, 0), false, -1.0f);
    curve.GetValue(0.0f, Vec2::ONE);
    EXPECT_TRUE(VecNear(curve.GetValueMT(0.0f, Vec2::ONE), Vec2(3, 3), 0.0f));
    EXPECT_TRUE(VecNear(curve.m_calculated[0].m_value, Vec2(0, 0), 0.0f));
}

TEST(Curve, SamplesPastTheLastNodeTakeItsValue)
{
    // A falling node time (above -0.5, so still a time) puts the last node
    // before the first: every sample lies past it and must not keep the
    // earlier shape.
    CCurve2D curve(8);
    curve.AddNode(Vec2(0, 0), false, 0.0f);
    curve.AddNode(Vec2(1, 1), false, 1.0f);
    // Fills the table with the rising shape first, so that a sample left over from it would show
    // up below.
    curve.GetValue(0.0f, Vec2::ONE);
    curve.SetNode(1, Vec2(4, 4), false, -0.4f);
    curve.GetValue(0.0f, Vec2::ONE);
    for (uint32_t i = 0; i < curve.m_calculated.Count(); ++i)
        EXPECT_TRUE(VecNear(curve.m_calculated[i].m_value, Vec2(4, 4), 0.0f)) << i;
}

TEST(Curve, CopyIsDeepAndKeepsTheCounters)
{
    CCurve2D source(8);
    AddArc(source);
    source.GetValue(0.5f, Vec2::ONE);
    // Starts with the default sample count, so the 8 checked below must come from the assignment.
    CCurve2D copy;
    copy = source;
    EXPECT_EQ(copy.m_version, source.m_version);
    EXPECT_EQ(copy.m_calculatedVersion, source.m_calculatedVersion);
    EXPECT_EQ(copy.m_samplesCount, 8);
    // Both edits go to the copy only. If the two curves shared their storage, the source would
    // lose its lengths and its sample 6.
    copy.m_nodes[0].m_lengths.Clear();
    copy.m_calculated[6].m_value = Vec2(-1, -1);
    EXPECT_EQ(source.m_nodes[0].m_lengths.Count(), 32u);
    // At 0.5 the place among eight samples is 0.5 * 7 = 3.5, so only samples 3 and 4 are read and
    // the edited sample 6 does not disturb the comparison.
    EXPECT_TRUE(VecNear(copy.GetValueMT(0.5f, Vec2::ONE), source.GetValueMT(0.5f, Vec2::ONE), 0.0f));
    EXPECT_FALSE(source.m_calculated[6].m_value == Vec2(-1, -1));
}

TEST(CurveQuaternion, InterpolationIsSphericalAndTakesTheShortWay)
{
    // These quaternions are kept in a Vec4 with w last, and each holds the sine and cosine of half
    // its angle: 45 degrees for the quarter turn, 22.5 for the eighth.
    const float s = std::sqrt(0.5f);
    const Vec4 identity(0, 0, 0, 1);
    const Vec4 quarterTurn(0, 0, s, s);
    const Vec4 eighthTurn(0, 0, std::sin(0.3926991f), std::cos(0.3926991f));
    EXPECT_TRUE(VecNear(CalculateQuaternion::Interpolate(identity, quarterTurn, 0.5f), eighthTurn, 1e-6f));
    // A quaternion and its negative are the same rotation. Unless the sign is turned first, the
    // blend would go the long way round and miss the eighth turn.
    EXPECT_TRUE(VecNear(CalculateQuaternion::Interpolate(identity, -quarterTurn, 0.5f), eighthTurn, 1e-6f));
    // Nearly equal rotations blend linearly.
    const Vec4 near(0, 0, 0.01f, 0.99995f);
    // The plain average is expected as it is, not brought back to length one. For rotations this
    // close the sine that a spherical blend divides by is almost zero.
    EXPECT_TRUE(VecNear(CalculateQuaternion::Interpolate(identity, near, 0.5f), (identity + near) * 0.5f, 1e-7f));
}

TEST(CurveQuaternion, TimedNodesRotateAlongTheTrack)
{
    const float s = std::sqrt(0.5f);
    // Seventeen samples put number 8 exactly at 0.5, so the middle value is the spherical result
    // itself and not a blend of two samples.
    CCurveQuaternion curve(17);
    curve.AddNode(Vec4(0, 0, 0, 1), false, 0.0f);
    curve.AddNode(Vec4(0, 0, s, s), false, 1.0f);
    const Vec4 middle = curve.GetValue(0.5f, Vec4::ONE);
    EXPECT_TRUE(VecNear(middle, Vec4(0, 0, std::sin(0.3926991f), std::cos(0.3926991f)), 1e-5f));
}

} // namespace
