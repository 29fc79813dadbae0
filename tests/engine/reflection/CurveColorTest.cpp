// Colour curves: the colour and alpha tracks sampled together.
#include "engine/reflection/CurveColor.h"
#include "tests/engine/reflection/CurveTestSupport.h"

#include <gtest/gtest.h>

namespace
{

TEST(CurveColor, NewAndClearedCurvesAreTransparentBlack)
{
    // No track has a node yet, so the zeros read below are the answer of an empty curve and not of
    // a sample table.
    CCurveColor curve;
    EXPECT_TRUE(curve.Empty());
    EXPECT_STREQ(curve.GetClassName(), "CCurveColor");
    EXPECT_TRUE(curve.m_colorCurve->m_useXAsTime);
    EXPECT_EQ(curve.m_colorCurve->m_version, 1); // set without counting a change
    EXPECT_EQ(curve.m_colorCurve->m_samplesCount, 64);
    for (float t : {0.0f, 0.5f, 1.0f})
        EXPECT_TRUE(VecNear(curve.GetValue(t), Vec4::ZERO, 0.0f)) << t;

    // One node goes into each track, so the final zero shows that Clear empties the colour and the
    // alpha alike.
    curve.m_colorCurve->AddNode(Vec4(0, 1, 1, 1), false, -1.0f);
    curve.m_alphaCurve->AddNode(Vec2(0, 1), false, -1.0f);
    EXPECT_FALSE(curve.Empty());
    curve.Clear();
    EXPECT_TRUE(curve.Empty());
    EXPECT_TRUE(VecNear(curve.GetValue(0.5f), Vec4::ZERO, 0.0f));
}

TEST(CurveColor, SingleNodesGiveAConstantColour)
{
    CCurveColor curve;
    // The first component of a node is its time, and the value follows it: y, z and w become red,
    // green and blue, while the y of the alpha node becomes alpha.
    curve.m_colorCurve->AddNode(Vec4(0, 1, 0.5f, 0.25f), false, -1.0f);
    curve.m_alphaCurve->AddNode(Vec2(0, 0.75f), false, -1.0f);
    for (float t : {0.0f, 0.4f, 1.0f})
        EXPECT_TRUE(VecNear(curve.GetValue(t), Vec4(1, 0.5f, 0.25f, 0.75f), 0.0f)) << t;
}

TEST(CurveColor, ColourTrackBlendsAlongTimeWithoutAlpha)
{
    CCurveColor curve;
    // Halfway between times 0 and 1 each colour is 0.5. The alpha track has no node and adds 0.
    curve.m_colorCurve->AddNode(Vec4(0, 0, 0, 0), false, -1.0f);
    curve.m_colorCurve->AddNode(Vec4(1, 1, 1, 1), false, -1.0f);
    EXPECT_TRUE(VecNear(curve.GetValue(0.5f), Vec4(0.5f, 0.5f, 0.5f, 0), 1e-5f));
}

TEST(CurveColor, AlphaRangeMapsGetValueOnly)
{
    CCurveColor curve;
    // Both alpha nodes hold 0.25, so time plays no part. With the range 0 to 2, GetValue gives 0 +
    // 0.25 * 2 = 0.5, while GetValueMT returns the stored 0.25.
    ASSERT_TRUE(curve.SetFromString(String("<curve_color><curve id='alpha' value_y_max='2'>"
                                           "<node position='(0,0.25)'/><node position='(1,0.25)'/></curve>"
                                           "</curve_color>")));
    EXPECT_FLOAT_EQ(curve.GetValue(0.5f).w, 0.5f);
    EXPECT_FLOAT_EQ(curve.GetValueMT(0.5f).w, 0.25f);
}

} // namespace
