// The XML and text forms of curves and colour curves: what the writers put
// down, what the readers accept, and round trips.
#include "engine/reflection/CurveColor.h"
#include "engine/reflection/Curves.h"
#include "tests/engine/reflection/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// "name a=v b=w" in attribute order.
std::string Describe(const CFileDataSimpleXMLNode& element)
{
    // Attributes follow m_attributeOrder, so comparing the resulting string checks their order and
    // the absence of extra ones as well as their values.
    std::string text = element.m_name.c_str();
    for (const String& name : element.m_attributeOrder)
        text += std::string(" ") + name.c_str() + "=" + element.GetProperty(name, StringEmpty).c_str();
    return text;
}

// The first handle holds a number below the smallest normal float, which the reader has to accept.
// The middle node is Bezier but not smooth, and its neighbours carry only the handle that faces
// it.
const char kGamepadLookCurve[] =
    "<curve use_x_as_time='1'><node position='(0,0)' bezier[1]='(0,1.02295e-043)'/>"
    "<node position='(0.05,0.02)' bezier='1' smooth='0' bezier[1]='(0.227058,0.00211533)'/>"
    "<node position='(1,0.75)' bezier[0]='(-0.00531453,-0.549428)'/></curve>";

TEST(CurveXML, WritesNodesWithTheHandlesSamplingUses)
{
    CCurve2D curve;
    curve.SetUseXAsTime(true);
    curve.AddNode(Vec2(0, 0), false, -1.0f);
    // The handles (-7,-7) here and (7,7) on the last node are markers: sampling does not use them,
    // so they must not turn up in the text.
    curve.AddNode(Vec2(0.5f, 1), false, true, true, Vec2(-7, -7), Vec2(0.2f, 0), -1.0f);
    curve.AddNode(Vec2(1, 0), false, false, false, Vec2(-0.2f, 0), Vec2(7, 7), -1.0f);
    // Writing must not count as a change; a new version would make an up-to-date curve look as if
    // it needed recalculation.
    const int32_t version = curve.m_version;
    const CFileDataSimpleXMLNodePtr element = curve.GetXML(String("alpha"));
    EXPECT_EQ(Describe(*element), "curve id=alpha use_x_as_time=1");
    ASSERT_EQ(element->m_children.Count(), 3u);
    // This node is not Bezier itself, yet its outgoing handle is written because the segment leads
    // to a Bezier node.
    EXPECT_EQ(Describe(*element->m_children[0]), "node position=(0,0) bezier[1]=(0,0)");
    // A smooth node is written with its outgoing handle only.
    EXPECT_EQ(Describe(*element->m_children[1]), "node position=(0.5,1) bezier=1 smooth=1 bezier[1]=(0.2,0)");
    EXPECT_EQ(Describe(*element->m_children[2]), "node position=(1,0) bezier[0]=(-0.2,0)");
    EXPECT_EQ(curve.m_version, version);
}

TEST(CurveXML, WritesTimesBreaksAndQuaternionOrder)
{
    CCurveQuaternion curve;
    // The four numbers are expected in the text in the order they are stored, 1,2,3,4, with no
    // reordering for quaternions.
    curve.AddNode(Vec4(1, 2, 3, 4), false, 0.125f);
    curve.AddNode(Vec4(0, 0, 0, 1), true, true, true, Vec4::ZERO, Vec4::ZERO, -1.0f);
    curve.AddNode(Vec4(0.1f, 0.2f, 0.3f, 0.4f), false, 1.0f / 3.0f);
    const CFileDataSimpleXMLNodePtr element = curve.GetXML(StringEmpty);
    EXPECT_EQ(Describe(*element), "curve");
    EXPECT_EQ(Describe(*element->m_children[0]), "node position=(1,2,3,4) position_time=0.125 bezier[1]=(0,0,0,0)");
    // A break wins over the Bezier flag.
    EXPECT_EQ(Describe(*element->m_children[1]), "node position=(0,0,0,1) break=1 bezier[1]=(0,0,0,0)");
    // Times are written with six significant digits, so 1/3 becomes 0.333333. The previous node's
    // time of -1 means none was given, and its position_time is left out.
    EXPECT_EQ(Describe(*element->m_children[2]),
              "node position=(0.1,0.2,0.3,0.4) position_time=0.333333 bezier[0]=(0,0,0,0)");
}

TEST(CurveXML, RoundTripKeepsWhatSamplingUses)
{
    CCurve3D curve;
    curve.SetUseXAsTime(true);
    curve.AddNode(Vec3(0, 1, 2), false, 0.0f);
    // The incoming handle (9,9,9) of this smooth node is not written, so the copy is expected to
    // hold zero there.
    curve.AddNode(Vec3(1.5f, 2, 3), false, true, true, Vec3(9, 9, 9), Vec3(0.25f, 0.5f, 1), 0.5f);
    // Given as both break and Bezier, this node comes back as a break only, but it keeps both of
    // its handles.
    curve.AddNode(Vec3(3, 1, 0), true, true, false, Vec3(-1, 0, 0), Vec3(5, 5, 5), -1.0f);
    curve.AddNode(Vec3(1.0f / 3.0f, 4, 5), false, -1.0f);

    CCurve3D copy;
    ASSERT_TRUE(copy.SetFromString(curve.GetXML(StringEmpty)->AsString()));
    EXPECT_TRUE(copy.m_useXAsTime);
    ASSERT_EQ(copy.m_nodes.Count(), 4u);
    const struct
    {
        bool isBreak, isBezier, isSmooth;
        float time;
        Vec3 bezierIn, bezierOut;
    } expected[] = {
        {false, false, false, 0.0f, Vec3::ZERO, Vec3::ZERO},
        {false, true, true, 0.5f, Vec3::ZERO, Vec3(0.25f, 0.5f, 1)},
        {true, false, false, -1.0f, Vec3(-1, 0, 0), Vec3(5, 5, 5)},
        {false, false, false, -1.0f, Vec3::ZERO, Vec3::ZERO},
    };
    for (uint32_t k = 0; k < 4; ++k)
    {
        const auto& node = copy.m_nodes[k];
        // Six written digits turn 1/3 into 0.333333, an error of about 3e-7, hence the tolerance.
        // The handles and times below have short exact decimal forms and are compared exactly.
        EXPECT_TRUE(VecNear(node.m_value, curve.m_nodes[k].m_value, 1e-6f)) << k;
        EXPECT_EQ(node.m_isBreak, expected[k].isBreak) << k;
        EXPECT_EQ(node.m_isBezier, expected[k].isBezier) << k;
        EXPECT_EQ(node.m_isSmooth, expected[k].isSmooth) << k;
        EXPECT_EQ(node.m_positionTime, expected[k].time) << k;
        // Before any calculation the start of a node is just the time that was read, including -1
        // for none.
        EXPECT_EQ(node.m_start, expected[k].time) << k;
        EXPECT_TRUE(VecNear(node.m_bezier[0], expected[k].bezierIn, 0.0f)) << k;
        EXPECT_TRUE(VecNear(node.m_bezier[1], expected[k].bezierOut, 0.0f)) << k;
    }
}

TEST(CurveXML, EmptyCurveHasNoChildrenAndReadsBackEmpty)
{
    CCurve4D curve;
    const CFileDataSimpleXMLNodePtr element = curve.GetXML(StringEmpty);
    EXPECT_EQ(element->m_children.Count(), 0u);
    CCurve4D copy;
    // The node gives the read something to remove; an empty element has to clear the curve and
    // still count as success.
    copy.AddNode(Vec4::ONE, false, -1.0f);
    EXPECT_TRUE(copy.SetXML(element));
    EXPECT_TRUE(copy.Empty());
}

// Only the text '0' or a missing attribute leaves the flag off. The value is not read as a word,
// so 'false' turns it on, as does an attribute with no value.
TEST(CurveXML, FlagIsSetUnlessAbsentOrZero)
{
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = {
        {"<curve/>", false},
        {"<curve use_x_as_time='0'/>", false},
        {"<curve use_x_as_time='1'/>", true},
        {"<curve use_x_as_time=''/>", true},
        {"<curve use_x_as_time='false'/>", true},
        {"<curve use_x_as_time/>", true},
    };
    for (const auto& c : cases)
    {
        CCurve2D curve;
        ASSERT_TRUE(curve.SetFromString(String(c.text))) << c.text;
        EXPECT_EQ(curve.m_useXAsTime, c.expected) << c.text;
    }
}

TEST(CurveXML, ReadingReplacesNodesAndEmptiesTheTables)
{
    CCurve2D curve(8);
    curve.AddNode(Vec2(5, 5), false, -1.0f);
    curve.AddNode(Vec2(6, 6), false, -1.0f);
    // Fills the tables first, so that finding them empty after the read shows that the read
    // emptied them.
    curve.GetValue(0.5f, Vec2::ONE);
    const int32_t version = curve.m_version;
    ASSERT_TRUE(curve.SetFromString(String("<curve><node/><other position='(9,9)'/><node position='(1)'/></curve>")));
    // The whole read counts as one change, however many nodes it brings in.
    EXPECT_EQ(curve.m_version, version + 1);
    // The element named other is skipped although it has a position, which leaves two nodes out of
    // three children.
    ASSERT_EQ(curve.m_nodes.Count(), 2u);
    EXPECT_TRUE(VecNear(curve.m_nodes[0].m_value, Vec2::ZERO, 0.0f)); // absent position
    EXPECT_TRUE(VecNear(curve.m_nodes[1].m_value, Vec2(1, 0), 0.0f)); // what the text gives
    EXPECT_EQ(curve.m_nodes[0].m_start, -1.0f);
    EXPECT_EQ(curve.m_calculated.Count(), 0u);
    // The weights of the last calculation are cleared together with the table.
    EXPECT_TRUE(VecNear(curve.m_lengthScale, Vec2::ZERO, 0.0f));
    // The emptied table is safe to sample before the next calculation.
    EXPECT_TRUE(VecNear(curve.GetValueMT(0.5f, Vec2::ONE), Vec2::ZERO, 0.0f));
    // GetValue recalculates on demand: halfway between the new nodes (0,0) and (1,0) lies (0.5,0).
    EXPECT_TRUE(VecNear(curve.GetValue(0.5f, Vec2::ONE), Vec2(0.5f, 0), 1e-6f));
}

TEST(CurveXML, RefusedInputLeavesTheCurveAsItWas)
{
    // Besides broken texts these are well-formed elements of the wrong name; <Curve/> shows that
    // the case of the name matters.
    const char* texts[] = {"", "not xml", "<curve", "<node position='(1,1)'/>", "<curve_color/>", "<Curve/>"};
    for (const char* text : texts)
    {
        CCurve2D curve;
        curve.AddNode(Vec2(1, 2), false, -1.0f);
        curve.SetUseXAsTime(true);
        const int32_t version = curve.m_version;
        EXPECT_FALSE(curve.SetFromString(String(text))) << text;
        // An unchanged version shows that the input was refused before anything in the curve was
        // touched.
        EXPECT_EQ(curve.m_version, version) << text;
        EXPECT_EQ(curve.m_nodes.Count(), 1u) << text;
        EXPECT_TRUE(curve.m_useXAsTime) << text;
    }
    CCurve2D curve;
    EXPECT_FALSE(curve.SetXML(CFileDataSimpleXMLNodePtr()));
}

// The default range is 0 to 1. Each bound is left out on its own, so changing only the maximum
// writes only value_y_max.
TEST(CurveXML, TwoDimensionalRangeIsWrittenOnlyWhenNotDefault)
{
    CCurve2D curve;
    EXPECT_EQ(Describe(*curve.GetXML(StringEmpty)), "curve");
    curve.m_valueYMax = 2.0f;
    EXPECT_EQ(Describe(*curve.GetXML(StringEmpty)), "curve value_y_max=2");
    curve.m_valueYMin = -0.5f;
    EXPECT_EQ(Describe(*curve.GetXML(String("a"))), "curve id=a value_y_min=-0.5 value_y_max=2");

    CCurve2D copy;
    ASSERT_TRUE(copy.SetFromString(curve.GetXML(StringEmpty)->AsString()));
    EXPECT_EQ(copy.m_valueYMin, -0.5f);
    EXPECT_EQ(copy.m_valueYMax, 2.0f);
    // The copy still holds -0.5 and 2 from the read before. The unreadable minimum becomes 0 and
    // the absent maximum goes back to 1, so no bound survives from the earlier text.
    ASSERT_TRUE(copy.SetFromString(String("<curve value_y_min='x'/>")));
    EXPECT_EQ(copy.m_valueYMin, 0.0f);
    EXPECT_EQ(copy.m_valueYMax, 1.0f);
}

TEST(CurveXML, GamepadLookCurveDefaultReads)
{
    CCurve2D curve(64);
    ASSERT_TRUE(curve.SetFromString(String(kGamepadLookCurve)));
    ASSERT_EQ(curve.m_nodes.Count(), 3u);
    EXPECT_TRUE(curve.m_useXAsTime);
    EXPECT_TRUE(curve.m_nodes[1].m_isBezier);
    EXPECT_FALSE(curve.m_nodes[1].m_isSmooth);
    EXPECT_TRUE(VecNear(curve.GetValue(0.0f, Vec2::ONE), Vec2(0, 0), 0.0f));
    EXPECT_TRUE(VecNear(curve.GetValue(1.0f, Vec2::ONE), Vec2(1, 0.75f), 1e-6f));
    // Starts at the first node's y of 0; from there y may not fall by more than rounding up to k =
    // 99, so a handle that was misread and made the curve dip would show.
    float previous = 0.0f;
    for (int k = 1; k < 100; ++k)
    {
        const Vec2 v = curve.GetValue(k / 100.0f, Vec2::ONE);
        // The tolerance is wide because x comes from a table of 64 samples along a bent curve and
        // only approximates the requested time.
        EXPECT_NEAR(v.x, k / 100.0f, 0.02f) << k; // x is the time
        EXPECT_GE(v.y, previous - 1e-6f) << k;
        previous = v.y;
    }
}

// --- Colour curves ---

TEST(CurveColorXML, WritesAlphaThenColour)
{
    CCurveColor curve;
    // In a colour node x is the time and y, z, w are red, green and blue; in an alpha node x is
    // the time and y the alpha.
    curve.m_colorCurve->AddNode(Vec4(0, 1, 0.5f, 0.25f), false, -1.0f);
    curve.m_alphaCurve->AddNode(Vec2(0, 0.75f), false, -1.0f);
    const CFileDataSimpleXMLNodePtr element = curve.GetXML(String("flash"));
    EXPECT_EQ(Describe(*element), "curve_color id=flash");
    ASSERT_EQ(element->m_children.Count(), 2u);
    // Alpha comes first although the colour track was filled first. Neither track had its flag set
    // here, so use_x_as_time comes from the colour curve itself.
    EXPECT_EQ(Describe(*element->m_children[0]), "curve id=alpha use_x_as_time=1");
    EXPECT_EQ(Describe(*element->m_children[1]), "curve id=color use_x_as_time=1");
    EXPECT_EQ(Describe(*element->m_children[1]->m_children[0]), "node position=(0,1,0.5,0.25)");
}

TEST(CurveColorXML, TracksAreFoundByIdInAnyOrder)
{
    const char* texts[] = {
        "<curve_color><curve id='color'><node position='(0,1,0.5,0.25)'/></curve>"
        "<curve id='alpha'><node position='(0,0.75)'/></curve></curve_color>",
        "<curve_color><curve><node position='(0,9)'/></curve><x id='alpha'/>"
        "<curve id='alpha'><node position='(0,0.75)'/></curve>"
        "<curve id='color' use_x_as_time='1'><node position='(0,1,0.5,0.25)'/></curve></curve_color>",
    };
    for (const char* text : texts)
    {
        CCurveColor curve;
        ASSERT_TRUE(curve.SetFromString(String(text))) << text;
        // Most of these tracks lack use_x_as_time, which would switch the flag off in a plain
        // curve; inside a colour curve both tracks must still run on x.
        EXPECT_TRUE(curve.m_colorCurve->m_useXAsTime);
        EXPECT_TRUE(curve.m_alphaCurve->m_useXAsTime);
        EXPECT_EQ(curve.m_alphaCurve->m_nodes.Count(), 1u);
        // The colour node (0,1,0.5,0.25) gives the first three components and the alpha node
        // (0,0.75) the fourth; with one node per track the value is the same at every time.
        EXPECT_TRUE(VecNear(curve.GetValue(0.5f), Vec4(1, 0.5f, 0.25f, 0.75f), 0.0f)) << text;
    }
}

TEST(CurveColorXML, LastTrackOfAnIdWinsAndMissingTracksStayEmpty)
{
    CCurveColor curve;
    // This node must vanish although the text has no colour track: a missing track is emptied, not
    // kept.
    curve.m_colorCurve->AddNode(Vec4::ONE, false, -1.0f);
    ASSERT_TRUE(curve.SetFromString(String("<curve_color><curve id='alpha'><node position='(0,0.1)'/></curve>"
                                           "<curve id='alpha'><node position='(0,0.2)'/></curve></curve_color>")));
    EXPECT_TRUE(curve.m_colorCurve->Empty());
    // The second alpha track replaces the first. Had their nodes been merged, 0.1 would still have
    // a part in the result.
    EXPECT_FLOAT_EQ(curve.GetValue(0.5f).w, 0.2f);
}

TEST(CurveColorXML, RefusesOtherElements)
{
    CCurveColor curve;
    curve.m_alphaCurve->AddNode(Vec2(0, 1), false, -1.0f);
    EXPECT_FALSE(curve.SetFromString(String("<curve/>")));
    EXPECT_FALSE(curve.SetFromString(String("<curve_color")));
    // A null element is refused like a wrong one, and the node added above has to survive all
    // three attempts.
    EXPECT_FALSE(curve.SetXML(CFileDataSimpleXMLNodePtr()));
    EXPECT_EQ(curve.m_alphaCurve->m_nodes.Count(), 1u);
}

TEST(CurveColorXML, RoundTrip)
{
    CCurveColor curve;
    curve.m_colorCurve->AddNode(Vec4(0, 0, 0, 0), false, -1.0f);
    curve.m_colorCurve->AddNode(Vec4(1, 1, 1, 1), false, -1.0f);
    curve.m_alphaCurve->AddNode(Vec2(0, 1), false, -1.0f);
    curve.m_alphaCurve->AddNode(Vec2(1, 0.5f), false, -1.0f);
    // A bound other than the default puts one more attribute into the alpha track that the reader
    // has to get past.
    curve.m_alphaCurve->m_valueYMax = 2.0f;
    CCurveColor copy;
    ASSERT_TRUE(copy.SetFromString(curve.GetXML(StringEmpty)->AsString()));
    // The copy is judged by what it samples: 0 and 1 fall on the nodes, 0.3 between them.
    for (float t : {0.0f, 0.3f, 1.0f})
        EXPECT_TRUE(VecNear(copy.GetValue(t), curve.GetValue(t), 1e-6f)) << t;
}

} // namespace
