// The colour and coordinate helpers: unpacking and packing, RGB to
// hue/saturation/lightness and back (every opaque colour round-trips),
// global to viewport positions, alignment, and the point-in-rectangle test.
#include "engine/render/Render.h"
#include "engine/ui/UIForms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The lightness is the largest channel, as in the HSV model: yellow gives 1 and not 0.5. Red
// answers hue 1 and not 0, and a colour without saturation gets the hue 0.5.
TEST(UIForms, RGB2HSLFollowsTheValueModel)
{
    struct SCase
    {
        const char* what;
        unsigned colour;
        float hue, saturation, lightness;
    };
    const SCase cases[] = {
        {"red is hue 1", 0xFFFF0000u, 1.0f, 1.0f, 1.0f},  {"grey", 0xFF808080u, 0.5f, 0.0f, 128.0f / 255.0f},
        {"black", 0xFF000000u, 0.5f, 0.0f, 0.0f},         {"yellow", 0xFFFFFF00u, 1.0f / 6.0f, 1.0f, 1.0f},
        {"green", 0xFF00FF00u, 1.0f / 3.0f, 1.0f, 1.0f},  {"cyan", 0xFF00FFFFu, 0.5f, 1.0f, 1.0f},
        {"blue", 0xFF0000FFu, 2.0f / 3.0f, 1.0f, 1.0f},   {"magenta", 0xFFFF00FFu, 5.0f / 6.0f, 1.0f, 1.0f},
        {"alpha ignored", 0x00FF0000u, 1.0f, 1.0f, 1.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // None of the expected values is negative, so an output that RGB2HSL leaves unwritten
        // shows up as a failure.
        float h = -1, s = -1, l = -1;
        CUIForms::RGB2HSL(c.colour, h, s, l);
        EXPECT_FLOAT_EQ(h, c.hue);
        EXPECT_FLOAT_EQ(s, c.saturation);
        EXPECT_FLOAT_EQ(l, c.lightness);
    }
}

// A hue outside the circle is not wrapped round: 1.5 and -0.5 both end in the last case, where f 0
// leaves red and blue full, hence 0xFFFF00FF. NaN ends there as well.
TEST(UIForms, HSL2RGBPacksOpaqueClampedChannels)
{
    struct SCase
    {
        const char* what;
        float h, s, l;
        unsigned expected;
    };
    const SCase cases[] = {
        {"hue 1 is red", 1.0f, 1.0f, 1.0f, 0xFFFF0000u},
        {"hue 1.5 is the last case with f 0", 1.5f, 1.0f, 1.0f, 0xFFFF00FFu},
        {"hue 0 is red too", 0.0f, 1.0f, 1.0f, 0xFFFF0000u},
        {"saturation 0 is the grey of l", 0.3f, 0.0f, 128.0f / 255.0f, 0xFF808080u},
        {"saturation 0 whatever the hue", 7.0f, 0.0f, 1.0f, 0xFFFFFFFFu},
        {"negative hue takes the last case", -0.5f, 1.0f, 1.0f, 0xFFFF00FFu},
        // Channels outside 0..1 no longer carry into the next byte.
        {"lightness above 1 is clamped", 1.0f / 3.0f, 1.0f, 2.0f, 0xFF00FF00u},
        {"NaN hue takes the last case with f 0", NaN, 1.0f, 1.0f, 0xFFFF00FFu},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CUIForms::HSL2RGB(c.h, c.s, c.l), c.expected);
    }
}

TEST(UIForms, EveryOpaqueColourRoundTrips)
{
    // The loop goes through about 16.7 million colours, so failures are counted and reported once
    // instead of being checked one by one.
    unsigned failures = 0;
    unsigned first = 0;
    for (unsigned rgb = 0; rgb <= 0xFFFFFFu; ++rgb)
    {
        // HSL2RGB always packs a full alpha, so only opaque colours can come back unchanged.
        const unsigned colour = 0xFF000000u | rgb;
        float h, s, l;
        CUIForms::RGB2HSL(colour, h, s, l);
        // The count goes up only on a mismatch, because && stops before it otherwise. It is 0 just
        // once at that point, so first keeps the lowest failing colour.
        if (CUIForms::HSL2RGB(h, s, l) != colour && failures++ == 0)
            first = colour;
    }
    EXPECT_EQ(failures, 0u) << std::hex << "first 0x" << first;
}

TEST(UIForms, PackingAndUnpacking)
{
    // Channels are clamped to 0..1 and rounded: 1.2 gives FF, -0.3 gives 00, and 0.5 is 127.5,
    // which gives 80. The alpha is full, and a NaN channel packs as 0.
    EXPECT_EQ(CUIForms::Vec3ToRGB(Vec3(1.2f, -0.3f, 0.5f)), 0xFFFF0080u);
    EXPECT_EQ(CUIForms::Vec3ToRGB(Vec3(NaN, NaN, NaN)), 0xFF000000u);
    EXPECT_EQ(CUIForms::RGBToVec4(0x80FF0000u), Vec4(1, 0, 0, 128.0f / 255.0f));
    EXPECT_EQ(CUIForms::RGBToVec3(0x80FF0000u), Vec3(1, 0, 0));
    // The inverse of RGBToVec4: the alpha from w into the top byte.
    for (unsigned colour : {0x80FF0000u, 0x01020304u, 0xFFFFFFFFu, 0u})
        EXPECT_EQ(CUIForms::Vec4ToRGB(CUIForms::RGBToVec4(colour)), colour) << std::hex << colour;
}

// Fixes the output height at 1080, which the vertical flip depends on, and puts the renderer's own
// value back afterwards, as GRender is shared with other tests.
class UIFormsViewport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = GRender.m_outputHeight;
        GRender.m_outputHeight = 1080;
    }
    void TearDown() override { GRender.m_outputHeight = m_saved; }

private:
    uint32_t m_saved = 0;
};

TEST_F(UIFormsViewport, GlobalToViewportFlipsAndOptionallyRounds)
{
    // Rounding drops the fraction before the flip: 10.7 gives 10, and 20.2 gives 20, then 1080 -
    // 20 = 1060. Cutting the flipped 1059.8 would give 1059.
    EXPECT_EQ(CUIForms::GlobalToViewportPosition(Vec2(10.7f, 20.2f), true), Vec2(10, 1060));
    const Vec2 unrounded = CUIForms::GlobalToViewportPosition(Vec2(10.7f, 20.2f), false);
    EXPECT_FLOAT_EQ(unrounded.x, 10.7f);
    EXPECT_FLOAT_EQ(unrounded.y, 1059.8f);
    EXPECT_EQ(CUIForms::GlobalToViewportPosition(10.7f, 20.2f, true), Vec2(10, 1060));
    // The z value passes through unchanged, even with rounding on.
    EXPECT_EQ(CUIForms::GlobalToViewportPosition(Vec3(10.7f, 20.2f, 3.5f), true), Vec3(10, 1060, 3.5f));
}

TEST(UIForms, AlignedPositionPlacesByFlags)
{
    struct SCase
    {
        const char* what;
        int flags;
        Vec2 expected;
    };
    // The span is 100 by 50 and the box 20 by 10, so the far side leaves 80 and 40 and the centre
    // half of that, 40 and 20. In 0x6 and 0x1800 two flags of one axis are set, and the far side
    // wins.
    const SCase cases[] = {
        {"none", 0, Vec2(0, 0)},
        {"left, middle", 0x801, Vec2(0, 20)},
        {"centre", 0x2, Vec2(40, 0)},
        {"right wins over centre", 0x6, Vec2(80, 0)},
        {"bottom wins over middle", 0x1800, Vec2(0, 40)},
        {"other bits ignored", 0x1, Vec2(0, 0)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CUIForms::AlignedPosition(c.flags, Vec2(0, 0), Vec2(100, 50), Vec2(20, 10)), c.expected);
    }
    // A box larger than the span starts before it when centred.
    EXPECT_EQ(CUIForms::AlignedPosition(0x2, Vec2(0, 0), Vec2(10, 10), Vec2(20, 10)), Vec2(-5, 0));
}

TEST(UIForms, PosInsideRectCountsBothEdges)
{
    struct SCase
    {
        const char* what;
        Vec2 point, position, size;
        bool inside;
    };
    // From position 10 with size 20 the far edge is 30, which still counts, while 30.01 does not.
    // A negative size reaches back from the position, so 10 with -10 covers 0 to 10. A NaN in the
    // point or the size answers false.
    const SCase cases[] = {
        {"right edge", Vec2(30, 15), Vec2(10, 10), Vec2(20, 20), true},
        {"lower edge", Vec2(15, 30), Vec2(10, 10), Vec2(20, 20), true},
        {"top-left corner", Vec2(10, 10), Vec2(10, 10), Vec2(20, 20), true},
        {"past the right edge", Vec2(30.01f, 15), Vec2(10, 10), Vec2(20, 20), false},
        {"negative size", Vec2(0, 0), Vec2(10, 10), Vec2(-10, -10), true},
        {"negative size, outside", Vec2(11, 5), Vec2(10, 10), Vec2(-10, -10), false},
        {"NaN point", Vec2(NaN, 15), Vec2(10, 10), Vec2(20, 20), false},
        {"NaN size", Vec2(15, 15), Vec2(10, 10), Vec2(20, NaN), false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PosInsideRect(c.point, c.position, c.size), c.inside);
    }
}
} // namespace
