// The colour wheel on the line renderer without a device: picking on the
// ring and in the square, drags clamped to the square, the hue a grey keeps,
// the marker's outline, the alpha byte, and the two batches of a frame read
// back vertex by vertex. The wheel is drawn 200 x 200 at (100, 100): R 100,
// ring 75 to 95, square corners 63 from the centre, marker 6.
#include "engine/ui/UIControlColorCircle.h"
#include "engine/ui/UIForms.h"
#include "tests/engine/ui/UIFrameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Drives a colour wheel with presses, moves and direct sets, then compares its hue, saturation,
// lightness and value, and the vertices it wrote, with geometry worked out here. A frame holds two
// batches. The triangle batch has 372 vertices: the ring at 0 to 179, the square at 180, the
// marker at 186 and the hue mark at 366. The line batch has 68: 8 for the hue mark's outline, then
// 60 for the marker's rim. Angles are measured from straight down, so a direction is (sin, cos)
// with y pointing down.
constexpr float Pi = 3.14159265f;

class UIControlColorCircle : public UIFrameFixture
{
protected:
    static constexpr float X = 100, Y = 100, Side = 200;

    // Draws one frame before handing the wheel out, so that its centre and radii belong to the 200
    // x 200 place when a test presses on it. The observer is attached before that frame, which is
    // why tests that count changes clear the counter first.
    Ptr<CUIControlColorCircle> Circle(unsigned colour)
    {
        Ptr<CUIControlColorCircle> circle(new CUIControlColorCircle(colour));
        circle->SetObserver(&m_counter);
        Frame(*circle);
        return circle;
    }
    void Frame(CUIControlColorCircle& circle)
    {
        StartFrame();
        circle.Render(Vec2(X, Y), Vec2(Side, Side), nullptr);
    }
    // A press (and release) at an offset from the centre.
    static void Press(CUIControlColorCircle& circle, const Vec2& offset)
    {
        // Only the press is sent, so the drag it starts stays active and a following OnMouseMove
        // continues it.
        circle.OnMouseClicked(circle.m_center + offset, true);
    }
    // The frame's batches: triangles then lines.
    const UtilVertex* Batch(unsigned index, unsigned expectedCount, EPrimType expectedType)
    {
        // Expectations record a failure and carry on, so the returns below guard the reads: a
        // missing batch or a wrong vertex count gives null, and callers stop on that before
        // indexing. A wrong primitive type is reported but still returns the vertices.
        EXPECT_EQ(FragmentCount(), 2u);
        if (FragmentCount() <= index)
            return nullptr;
        const SFragmentObject& fragment = Fragment(index);
        EXPECT_EQ(fragment.m_count, expectedCount);
        EXPECT_EQ(fragment.m_primType, expectedType);
        return fragment.m_count == expectedCount ? Vertices(fragment) : nullptr;
    }
    static Vec2 Viewport(const Vec2& global) { return CUIForms::GlobalToViewportPosition(global, true); }
    static void ExpectAt(const UtilVertex& v, const Vec2& global, const char* what)
    {
        // Within the pixel the flooring may give either side of.
        const Vec2 p = Viewport(global);
        EXPECT_NEAR(v.m_pos.x, p.x, 1.0f) << what;
        EXPECT_NEAR(v.m_pos.y, p.y, 1.0f) << what;
        EXPECT_EQ(v.m_pos.z, 0.0f) << what;
    }

    // (200, 200), computed apart from the wheel's own m_center so that the vertex checks do not
    // lean on the value under test.
    const Vec2 m_centre{X + Side / 2, Y + Side / 2};
    CValueCounter m_counter;
};

TEST_F(UIControlColorCircle, PressesOnTheRingPickTheHueTheyPointAt)
{
    struct SCase
    {
        const char* what;
        Vec2 offset; // from the centre, global pixels (y down)
        bool picks;
        float hue;
    };
    // Hue 0 points down and grows anticlockwise on the screen, a quarter turn adding 0.25. Both
    // ring edges, 75 and 95, belong to the ring. The offsets 69.5 and 74.9 fall in the gap between
    // the square's corners at 63 and the ring, where a press picks nothing.
    const SCase cases[] = {
        {"below", Vec2(0, 85), true, 0.0f},
        {"right", Vec2(85, 0), true, 0.25f},
        {"above", Vec2(0, -85), true, 0.5f},
        {"left", Vec2(-85, 0), true, 0.75f},
        {"on the inner edge", Vec2(0, 75), true, 0.0f},
        {"on the outer edge", Vec2(95, 0), true, 0.25f},
        {"just inside the inner edge", Vec2(0, 74.9f), false, 0.0f},
        {"just outside the square's reach", Vec2(0, 69.5f), false, 0.0f},
        {"outside the ring", Vec2(0, 96), false, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CUIControlColorCircle> circle = Circle(0x80FF0000u);
        ASSERT_EQ(circle->m_ringInnerRadius, 75.0f);
        ASSERT_EQ(circle->m_ringOuterRadius, 95.0f);
        const float hueBefore = circle->m_hue;
        m_counter.m_changes = 0;
        // The press is answered with true even where it picks nothing; the drag mode tells the two
        // outcomes apart.
        EXPECT_TRUE(circle->OnMouseClicked(circle->m_center + c.offset, true));
        if (c.picks)
        {
            EXPECT_NEAR(circle->m_hue, c.hue, 1e-6f);
            EXPECT_EQ(circle->m_dragMode, CUIControlColorCircle::DragHue);
            EXPECT_EQ(m_counter.m_changes, 1);
            // The starting red is fully saturated and lit, so a new hue gives that hue's pure
            // colour. The mask drops the alpha HSL2RGB supplies, because the wheel keeps its own
            // 0x80.
            EXPECT_EQ(circle->Value(), 0x80000000u | (CUIForms::HSL2RGB(c.hue, 1.0f, 1.0f) & 0xFFFFFFu));
            EXPECT_EQ(circle->m_hslColor, circle->Value());
        }
        else
        {
            EXPECT_EQ(circle->m_hue, hueBefore);
            EXPECT_EQ(circle->m_dragMode, CUIControlColorCircle::DragNone);
            EXPECT_EQ(m_counter.m_changes, 0);
            EXPECT_EQ(circle->Value(), 0x80FF0000u);
        }
        EXPECT_TRUE(circle->OnMouseClicked(circle->m_center + c.offset, false));
        EXPECT_EQ(circle->m_dragMode, CUIControlColorCircle::DragNone) << "a release ends every drag";
    }
}

TEST_F(UIControlColorCircle, TheCentreIsHalfSaturatedAndHalfLit)
{
    Ptr<CUIControlColorCircle> circle = Circle(0xFF00FF00u);
    const float hue = circle->m_hue;
    Press(*circle, Vec2(0, 0));
    EXPECT_EQ(circle->m_dragMode, CUIControlColorCircle::DragSquare);
    EXPECT_FLOAT_EQ(circle->m_saturation, 0.5f);
    EXPECT_FLOAT_EQ(circle->m_lightness, 0.5f);
    EXPECT_EQ(circle->m_hue, hue);
    EXPECT_EQ(circle->Value(), CUIForms::HSL2RGB(hue, 0.5f, 0.5f));
}

TEST_F(UIControlColorCircle, ADragFromTheSquareFarOutsideClampsToItsEdgesAndKeepsTheHue)
{
    struct SCase
    {
        float towardLightness, towardSaturation; // -1 or +1 along the square's axes
        float lightness, saturation;
    };
    const SCase cases[] = {{1, 1, 1, 1}, {1, -1, 1, 0}, {-1, 1, 0, 1}, {-1, -1, 0, 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.towardLightness << ", " << c.towardSaturation);
        Ptr<CUIControlColorCircle> circle = Circle(0xFF3080C0u);
        const float hue = circle->m_hue;
        // About 11 pixels from the centre, well inside the square, whose sides are about 44.5
        // away. The press must begin here because the starting point decides which drag follows.
        Press(*circle, Vec2(10, -5));
        ASSERT_EQ(circle->m_dragMode, CUIControlColorCircle::DragSquare);
        // The square's lightness and saturation axes in UI pixels.
        const float alpha = 2.0f * Pi * hue - Pi / 4.0f;
        const Vec2 lightAxis(std::cos(alpha), -std::sin(alpha)), saturationAxis(std::sin(alpha), std::cos(alpha));
        // 1000 pixels along both axes goes far past the square's edges, so each value must land on
        // exactly 0 or 1.
        const Vec2 far = (lightAxis * c.towardLightness + saturationAxis * c.towardSaturation) * 1000.0f;
        m_counter.m_changes = 0;
        EXPECT_TRUE(circle->OnMouseMove(circle->m_center + far, far));
        EXPECT_EQ(circle->m_lightness, c.lightness);
        EXPECT_EQ(circle->m_saturation, c.saturation);
        EXPECT_EQ(circle->m_hue, hue);
        // Lightness and saturation both move, yet the observer hears of a single change.
        EXPECT_EQ(m_counter.m_changes, 1);
        EXPECT_EQ(circle->Value(), CUIForms::HSL2RGB(hue, c.saturation, c.lightness));
    }
}

TEST_F(UIControlColorCircle, ADragAlongTheRingFollowsTheHueAnywhere)
{
    Ptr<CUIControlColorCircle> circle = Circle(0xFFFF0000u);
    Press(*circle, Vec2(0, 85));
    ASSERT_EQ(circle->m_dragMode, CUIControlColorCircle::DragHue);
    // 300 pixels to the left is far beyond the ring, but the angle still gives 0.75. The movement
    // passed is zero, so the drag goes by the position.
    circle->OnMouseMove(circle->m_center + Vec2(-300, 0), Vec2(0, 0));
    EXPECT_NEAR(circle->m_hue, 0.75f, 1e-6f) << "no distance test while dragging";
    // Released over the square's centre: a release picks nothing there, so the hue stays at 0.75
    // for the check below.
    circle->OnMouseClicked(circle->m_center, false);
    m_counter.m_changes = 0;
    circle->OnMouseMove(circle->m_center + Vec2(0, -85), Vec2(0, 0));
    EXPECT_NEAR(circle->m_hue, 0.75f, 1e-6f) << "released: moves change nothing";
    EXPECT_EQ(m_counter.m_changes, 0);
}

TEST_F(UIControlColorCircle, AGreyKeepsTheHueSetWithItUntilAnotherGreyComes)
{
    const unsigned grey = 0xFF808080u;
    Ptr<CUIControlColorCircle> circle = Circle(0xFFFF0000u);
    m_counter.m_changes = 0;
    // A grey carries no hue of its own, so the hue is handed over beside the colour and has to be
    // remembered by the wheel.
    circle->SetColorHSL(grey, 0.3f, 0.0f, 0.5f);
    EXPECT_EQ(m_counter.m_changes, 1);
    const unsigned pure = CUIForms::HSL2RGB(0.3f, 1.0f, 1.0f);
    struct SStep
    {
        const char* what;
        unsigned value; // set through the value before the frame; 0: none
        float hue;
    };
    // The steps run on one wheel and build on each other. Only a grey that differs from the
    // remembered one makes the wheel derive the hue afresh, which gives 0.5 for a grey.
    const SStep steps[] = {
        {"set with its hue", 0, 0.3f},
        {"the same grey through the value", grey, 0.3f},
        {"another grey", 0xFF404040u, 0.5f},
    };
    for (const SStep& s : steps)
    {
        SCOPED_TRACE(s.what);
        if (s.value)
            circle->SetValue(s.value);
        Frame(*circle);
        EXPECT_EQ(circle->m_hue, s.hue);
        const UtilVertex* v = Batch(0, 372, PT_TRIANGLE_LIST);
        ASSERT_NE(v, nullptr);
        // The square's saturated corner, first of its six vertices.
        const unsigned corner = s.hue == 0.3f ? pure : CUIForms::HSL2RGB(0.5f, 1.0f, 1.0f);
        EXPECT_EQ(v[180].m_color, corner);
        // For hue 0.5 this is (0, -63), straight above the centre.
        ExpectAt(v[180], m_centre + Vec2(std::sin(2 * Pi * s.hue), std::cos(2 * Pi * s.hue)) * 63.0f, "the corner");
    }
}

TEST_F(UIControlColorCircle, TheMarkersOutlineIsWhiteUpToLightnessPointSixThenBlack)
{
    struct SCase
    {
        float lightness;
        unsigned outline;
    };
    // 0.6 itself still gets the white outline; the change to black comes just above it.
    const SCase cases[] = {{0.0f, 0xFFFFFFFFu}, {0.6f, 0xFFFFFFFFu}, {0.61f, 0xFF000000u}, {1.0f, 0xFF000000u}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.lightness);
        Ptr<CUIControlColorCircle> circle = Circle(0xFF000000u);
        // Hue and saturation are passed explicitly since at lightness 0 the colour is black and
        // could not give them back.
        circle->SetColorHSL(CUIForms::HSL2RGB(0.1f, 0.5f, c.lightness), 0.1f, 0.5f, c.lightness);
        Frame(*circle);
        const UtilVertex* lines = Batch(1, 68, PT_LINE_LIST);
        ASSERT_NE(lines, nullptr);
        // The hue mark comes first in the batch, and its four lines stay black whatever the
        // lightness.
        for (unsigned i = 0; i < 8; ++i)
            EXPECT_EQ(lines[i].m_color, 0xFF000000u) << "the hue mark's outline, vertex " << i;
        for (unsigned i = 8; i < 68; ++i)
            EXPECT_EQ(lines[i].m_color, c.outline) << "vertex " << i;
    }
}

TEST_F(UIControlColorCircle, AnAlphaByteSurvivesEveryPickWhileTheMarkerDrawsOpaque)
{
    Ptr<CUIControlColorCircle> circle = Circle(0x80FF0000u);
    // The offsets alternate between ring and square: (85, 0) and (-90, 10), about 90.6 long, lie
    // on the ring, the other two in the square. Both kinds of pick must leave the alpha alone.
    const Vec2 steps[] = {Vec2(85, 0), Vec2(0, 0), Vec2(20, 30), Vec2(-90, 10)};
    for (const Vec2& at : steps)
    {
        Press(*circle, at);
        circle->OnMouseMove(circle->m_center + at + Vec2(3, 3), Vec2(3, 3));
        EXPECT_EQ(circle->Value() >> 24, 0x80u) << at.x << ", " << at.y;
        Frame(*circle);
        const UtilVertex* v = Batch(0, 372, PT_TRIANGLE_LIST);
        ASSERT_NE(v, nullptr);
        // The marker is compared with the value's alpha forced to FF, so a half transparent colour
        // still shows solid.
        for (unsigned i = 186; i < 366; ++i)
            ASSERT_EQ(v[i].m_color, circle->Value() | 0xFF000000u) << "marker vertex " << i;
    }
}

TEST_F(UIControlColorCircle, AFrameWritesTheRingSquareMarkerAndHueMarkInOrder)
{
    Ptr<CUIControlColorCircle> circle = Circle(0xFF000000u);
    // 30 segments need 31 points, the last repeating the first in place and colour so that the
    // ring closes.
    ASSERT_EQ(circle->m_unitCircle.Count(), 31u);
    const UtilVertex& first = circle->m_unitCircle[0];
    EXPECT_EQ(first.m_pos, Vec3(0.0f, 1.0f, 0.0f));
    for (unsigned i = 0; i < 30; ++i)
        EXPECT_EQ(circle->m_unitCircle[i].m_color, CUIForms::HSL2RGB(i / 31.0f, 1.0f, 1.0f)) << i;
    EXPECT_EQ(circle->m_unitCircle[30].m_pos, first.m_pos);
    EXPECT_EQ(circle->m_unitCircle[30].m_color, first.m_color);

    // Hue 0.25 (pointing right), saturation 1, lightness 0.8.
    circle->SetColorHSL(CUIForms::HSL2RGB(0.25f, 1.0f, 0.8f), 0.25f, 1.0f, 0.8f);
    Frame(*circle);
    const UtilVertex* v = Batch(0, 372, PT_TRIANGLE_LIST);
    const UtilVertex* lines = Batch(1, 68, PT_LINE_LIST);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(lines, nullptr);
    const auto dir = [&](unsigned j) { return Vec2(circle->m_unitCircle[j].m_pos.x, circle->m_unitCircle[j].m_pos.y); };
    // The ring: (O(i-1), O(i), I(i-1)), (O(i), I(i), I(i-1)) coloured as
    // their unit-circle vertices.
    for (unsigned i = 1; i <= 30; ++i)
    {
        // Six vertices a segment: segment 1 starts at 0 and segment 30 at 174, ending just before
        // the square at 180.
        const UtilVertex* t = v + 6 * (i - 1);
        SCOPED_TRACE(i);
        ExpectAt(t[0], m_centre + dir(i - 1) * 95.0f, "O(i-1)");
        ExpectAt(t[1], m_centre + dir(i) * 95.0f, "O(i)");
        ExpectAt(t[2], m_centre + dir(i - 1) * 75.0f, "I(i-1)");
        ExpectAt(t[3], m_centre + dir(i) * 95.0f, "O(i)");
        ExpectAt(t[4], m_centre + dir(i) * 75.0f, "I(i)");
        ExpectAt(t[5], m_centre + dir(i - 1) * 75.0f, "I(i-1)");
        const unsigned before = circle->m_unitCircle[i - 1].m_color, after = circle->m_unitCircle[i].m_color;
        // Inner and outer points at one angle share a colour, so the ring's colour changes along
        // it but not across it.
        const unsigned colours[6] = {before, after, before, after, after, before};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(t[k].m_color, colours[k]) << k;
    }
    // The square: Q0 at the hue (right), Q1 a quarter turn on (up), Q2
    // (left), Q3 (down); (Q0, Q1, Q2), (Q0, Q2, Q3).
    const Vec2 q[4] = {m_centre + Vec2(63, 0), m_centre + Vec2(0, -63), m_centre + Vec2(-63, 0),
                       m_centre + Vec2(0, 63)};
    // In corner order: the pure hue, white, and two corners at lightness 0, which are black
    // whatever their saturation.
    const unsigned qc[4] = {CUIForms::HSL2RGB(0.25f, 1, 1), CUIForms::HSL2RGB(0.25f, 0, 1),
                            CUIForms::HSL2RGB(0.25f, 0, 0), CUIForms::HSL2RGB(0.25f, 1, 0)};
    const int corners[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k)
    {
        ExpectAt(v[180 + k], q[corners[k]], "square corner");
        EXPECT_EQ(v[180 + k].m_color, qc[corners[k]]) << k;
    }
    // The marker: a disc of radius 6 around M, (D(i-1), D(i), M), (D(i), M,
    // M). M: lightness along Q2 to Q1, saturation along Q1 to Q0.
    const float k = 63.0f * 1.41421f;
    // k is the square's side, about 89.1. The factors are the distances from the middle value: 0.8
    // - 0.5 = 0.3 for lightness and 1 - 0.5 = 0.5 for saturation. Turned by -45 degrees, that puts
    // M about 50.4 right of and 12.6 below the centre.
    const Vec2 m = m_centre + Rotate(Vec2(0.3f * k, 0.5f * k), Pi / 4.0f - 2 * Pi * 0.25f);
    for (unsigned i = 1; i <= 30; ++i)
    {
        // The disc has the ring's layout with the inner circle shrunk to M, so the second triangle
        // of each segment has no area but still takes up three vertices.
        const UtilVertex* t = v + 186 + 6 * (i - 1);
        SCOPED_TRACE(i);
        ExpectAt(t[0], m + dir(i - 1) * 6.0f, "D(i-1)");
        ExpectAt(t[1], m + dir(i) * 6.0f, "D(i)");
        ExpectAt(t[2], m, "M");
        ExpectAt(t[3], m + dir(i) * 6.0f, "D(i)");
        ExpectAt(t[4], m, "M");
        ExpectAt(t[5], m, "M");
    }
    // The hue mark from 0.7 R to R, 0.1 radians either side of the hue.
    const auto at = [&](float angle, float radius)
    { return m_centre + Vec2(std::sin(angle), std::cos(angle)) * radius; };
    const float theta = Pi / 2.0f;
    // H0 and H1 are the inner and outer ends on one side, H2 and H3 those on the other. Reaching
    // from 70 to 100, the mark sticks out 5 pixels beyond both ring edges.
    const Vec2 h[4] = {at(theta - 0.1f, 70), at(theta - 0.1f, 100), at(theta + 0.1f, 70), at(theta + 0.1f, 100)};
    const int mark[6] = {0, 1, 2, 2, 1, 3};
    for (int j = 0; j < 6; ++j)
    {
        ExpectAt(v[366 + j], h[mark[j]], "hue mark");
        EXPECT_EQ(v[366 + j].m_color, qc[0]);
    }
    // The lines: the hue mark's outline H0-H1, H1-H3, H3-H2, H2-H0, then
    // the marker's rim, black above lightness 0.6.
    const int outline[8] = {0, 1, 1, 3, 3, 2, 2, 0};
    for (int j = 0; j < 8; ++j)
        ExpectAt(lines[j], h[outline[j]], "hue mark outline");
    for (unsigned i = 1; i <= 30; ++i)
    {
        // The rim starts after the outline's 8 vertices, and segment 30 fills 66 and 67, the last
        // of the 68.
        ExpectAt(lines[8 + 2 * (i - 1)], m + dir(i - 1) * 6.0f, "rim from");
        ExpectAt(lines[9 + 2 * (i - 1)], m + dir(i) * 6.0f, "rim to");
        EXPECT_EQ(lines[8 + 2 * (i - 1)].m_color, 0xFF000000u);
    }
}

TEST_F(UIControlColorCircle, AFrameFollowsTheWheelsPlaceSizeAndValue)
{
    Ptr<CUIControlColorCircle> circle = Circle(0xFF3080C0u);
    // Copies the vertices out so that one frame can be held against a later one. A batch of the
    // wrong size gives an empty vector, which the assertions after each use catch.
    const auto triangles = [&]
    {
        const UtilVertex* v = Batch(0, 372, PT_TRIANGLE_LIST);
        return v ? std::vector<UtilVertex>(v, v + 372) : std::vector<UtilVertex>();
    };
    const std::vector<UtilVertex> first = triangles();
    ASSERT_FALSE(first.empty());
    Frame(*circle);
    const std::vector<UtilVertex> again = triangles();
    ASSERT_EQ(again.size(), first.size());
    for (unsigned i = 0; i < 372; ++i)
        EXPECT_EQ(again[i].m_pos, first[i].m_pos) << "unchanged, vertex " << i;

    StartFrame();
    circle->Render(Vec2(X + 10, Y), Vec2(Side, Side), nullptr);
    const std::vector<UtilVertex> moved = triangles();
    ASSERT_EQ(moved.size(), first.size());
    // Compared exactly, without the one pixel tolerance: a shift by whole pixels must move the
    // vertex by just that amount.
    EXPECT_EQ(moved[0].m_pos, first[0].m_pos + Vec3(10, 0, 0)) << "moved 10 to the right";

    StartFrame();
    circle->Render(Vec2(X, Y), Vec2(2 * Side, 2 * Side), nullptr);
    const UtilVertex* big = Batch(0, 372, PT_TRIANGLE_LIST);
    ASSERT_NE(big, nullptr);
    // The 400 x 400 wheel has its centre at (300, 300) and its outer ring radius at 190, so the
    // first vertex sits at (300, 490).
    ExpectAt(big[0], Vec2(X + Side, Y + Side) + Vec2(0, 190), "the ring's outer edge at twice the size");

    // A colour set from outside reaches the marker on the next frame.
    *circle->m_uintValue = 0xFF00FF00u;
    Frame(*circle);
    const UtilVertex* v = Batch(0, 372, PT_TRIANGLE_LIST);
    ASSERT_NE(v, nullptr);
    // 188 is the third vertex of the marker's first segment, which is M.
    EXPECT_EQ(v[188].m_color, 0xFF00FF00u) << "the marker's centre";
}

TEST_F(UIControlColorCircle, AReadOnlyWheelPicksNothing)
{
    Ptr<CUIControlColorCircle> circle = Circle(0xFFFF0000u);
    circle->SetReadOnly(true);
    // The same offset picks hue 0.25 on an editable wheel. Here the press is refused with false
    // and no drag starts, so the move below has nothing to continue.
    EXPECT_FALSE(circle->OnMouseClicked(circle->m_center + Vec2(85, 0), true));
    EXPECT_EQ(circle->m_dragMode, CUIControlColorCircle::DragNone);
    circle->OnMouseMove(circle->m_center + Vec2(-85, 0), Vec2(0, 0));
    EXPECT_EQ(circle->Value(), 0xFFFF0000u);
}

TEST_F(UIControlColorCircle, SizeHintsAreTenAndSixFontHeightsSquare)
{
    // Made without Circle, since the size passes are tested here before any frame is drawn. With
    // the font 20 high, ten heights give 200 and six give 120.
    Ptr<CUIControlColorCircle> circle(new CUIControlColorCircle(0));
    EXPECT_TRUE(circle->PrecalculateSize());
    EXPECT_EQ(circle->m_preferredSize, Vec2(200, 200));
    EXPECT_EQ(circle->m_minSize, Vec2(120, 120));
    EXPECT_FALSE(circle->PrecalculateSize()) << "nothing changed";
    EXPECT_TRUE(circle->Precalculate(Vec2(300, 160)));
    EXPECT_EQ(circle->m_radius, 80.0f) << "half the smaller side";
    // 0.7 * 80 - 7 = 49; the same formula gives the 63 used above for a radius of 100.
    EXPECT_EQ(circle->m_squareRadius, 0.7f * 80.0f - 7.0f);
    // Asking again with the same size reports no change, as the second PrecalculateSize does.
    EXPECT_FALSE(circle->Precalculate(Vec2(300, 160)));
}
} // namespace
