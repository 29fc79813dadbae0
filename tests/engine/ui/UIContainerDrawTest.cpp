// The container's drawing on the line renderer without a device: the clip
// rectangle and the scissor, the background style, and the scroll bars drawn
// from skin styles or, without them, as outlines in viewport coordinates.
#include "tests/engine/ui/SkinTestSupport.h"
#include "tests/engine/ui/UITestItems.h"
#include "tests/engine/visibility/LineRenderFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using UIContainerDraw = TUIFixture<LineRenderFixture>;

TEST_F(UIContainerDraw, ClipRectangleIsWholeOrderedAndLimited)
{
    struct SCase
    {
        const char* what;
        Vec2 position, size;
        // Without a value the call gets a null pointer, which stands for no clip at all.
        std::optional<Rect> clip;
        Rect expected;
    };
    // The far corner is added up first and truncated afterwards: 10.7 + 30.6 = 41.3 gives 41,
    // where truncating the parts would give 40. Truncation goes toward zero, so -5.5 becomes -5
    // and not -6. A rectangle that only touches the clip keeps the shared corner with no extent,
    // while one that misses it on either axis becomes all zeros.
    const SCase cases[] = {
        {"truncated", Vec2(10.7f, 20.2f), Vec2(30.6f, 40.9f), std::nullopt, Rect{10, 20, 41, 61}},
        {"toward zero", Vec2(-5.5f, -3.7f), Vec2(10, 10), std::nullopt, Rect{-5, -3, 4, 6}},
        {"corners ordered", Vec2(50, 50), Vec2(-20, -10), std::nullopt, Rect{30, 40, 50, 50}},
        {"intersected", Vec2(10.7f, 20.2f), Vec2(30.6f, 40.9f), Rect{0, 0, 35, 45}, Rect{10, 20, 35, 45}},
        {"touching overlaps", Vec2(10, 20), Vec2(31, 41), Rect{41, 61, 90, 90}, Rect{41, 61, 41, 61}},
        {"no overlap", Vec2(10, 20), Vec2(30, 40), Rect{100, 100, 200, 200}, Rect{0, 0, 0, 0}},
        {"left of the clip", Vec2(10, 120), Vec2(30, 40), Rect{100, 100, 200, 200}, Rect{0, 0, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CUIContainer::ClipRectangle(c.position, c.size, c.clip ? &*c.clip : nullptr), c.expected);
    }
}

// A container of 100 x 100 at (100.5, 50.5) over a long content, the scroll
// position at a quarter.
Ptr<CRecordingContainer> Overflowing(const Vec2& content)
{
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    container->PrecalculateSize();
    container->m_contentSize = content;
    container->CalculateViewport(Vec2(100, 100));
    container->m_scrollFraction = Vec2(0.25f, 0.25f);
    return container;
}

// The half pixels show where rounding takes place: the expected corners are whole, so the bar at
// 100.5 + 84 = 184.5 is drawn from 184.
const Vec2 At(100.5f, 50.5f);
const Vec2 Size(100, 100);

TEST_F(UIContainerDraw, BarsWithoutStylesAreOutlinesInTheFadedPrimaryColour)
{
    struct SOutline
    {
        Vec2 lo, hi; // viewport corners
    };
    struct SCase
    {
        const char* what;
        bool vertical;
        SOutline bar, thumb;
    };
    // Thumb half 96 / (2 x 400 / 100) = 12, centre 12 + 2 + 0.25 x (100 - 24 - 4) = 32, on a 720 high view.
    const SCase cases[] = {
        {"vertical", true, {Vec2(184, 570), Vec2(200, 670)}, {Vec2(186, 626), Vec2(198, 650)}},
        {"horizontal", false, {Vec2(100, 570), Vec2(200, 586)}, {Vec2(120, 572), Vec2(144, 584)}},
    };
    // The alpha is multiplied by the skin's transparency: 0x80 x 0.5 gives the 0x40 expected in
    // the vertices, with the colour channels unchanged.
    DefaultSkin().m_colors.Insert(String("Primary"), 0x80FF0000u);
    DefaultSkin().m_transparency = 0.5f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Drops the fragments of the case before, so that the count of two below holds for each
        // case.
        NewFrame();
        // The bar of 16 and a gap of 6 leave 100 - 22 = 78, so content of 78 just fits across and
        // only the bar along the long side appears.
        Ptr<CRecordingContainer> container = Overflowing(c.vertical ? Vec2(78, 400) : Vec2(400, 78));
        Rect clip{0, 0, 1280, 720};
        container->Render(At, Size, &clip);

        EXPECT_TRUE(GLineRender.m_scissorEnabled);
        // Rows 50 ... 150 from the top are rows 570 ... 670 as the drawn
        // points count them.
        EXPECT_EQ(GLineRender.m_scissorRect, (Rect{100, 570, 201, 671}));
        ASSERT_EQ(FragmentCount(), 2u);
        // The bar is queued before its thumb, so the thumb is drawn over it.
        const SOutline expected[] = {c.bar, c.thumb};
        for (unsigned i = 0; i < 2; ++i)
        {
            const SFragmentObject& f = Fragment(i);
            EXPECT_EQ(f.m_sortGroup, SG_HUD3);
            EXPECT_EQ(f.m_primType, PT_LINE_LIST);
            // Four edges of two points each. Point 0 is the low corner and point 3, the end of the
            // second edge, is the high one, so these two fix the whole outline.
            ASSERT_EQ(f.m_count, 8u);
            const UtilVertex* v = Vertices(f);
            EXPECT_EQ(v[0].m_color, 0x40FF0000u);
            EXPECT_EQ(Vec2(v[0].m_pos.x, v[0].m_pos.y), expected[i].lo) << "outline " << i;
            EXPECT_EQ(Vec2(v[3].m_pos.x, v[3].m_pos.y), expected[i].hi) << "outline " << i;
        }
        EXPECT_EQ(container->m_renderPosition, At);
        EXPECT_EQ(container->m_renderSize, Size);
    }
}

TEST_F(UIContainerDraw, StyledBarIsAsWideAsTheFontIsHigh)
{
    // The tag comes back as the quad's smallest texture coordinate, (1, 1) here and (2, 2) for the
    // button, which tells which style drew a quad.
    AddTaggedStyle(DefaultSkin(), "scroll_v_bg", 1);
    AddTaggedStyle(DefaultSkin(), "scroll_v_button", 2);
    DefaultSkin().m_colors.Insert(String("Primary"), 0x80FF0000u);
    Ptr<CRecordingContainer> container = Overflowing(Vec2(74, 400));
    // The positions below are worked out from this thickness, so the test stops here if it
    // differs.
    ASSERT_EQ(container->m_verticalBarThickness, FontHeight);
    container->Render(At, Size, nullptr);

    // Viewport 100 - 26 wide; thumb half 12, centre 32.
    ASSERT_EQ(FragmentCount(), 2u); // the styles' quads, no outline
    const SQueuedQuad bar = ReadQuad(Vertices(Fragment(0)), OutputHeight);
    EXPECT_EQ(bar.m_uvMin, Vec2(1, 1));
    EXPECT_EQ(bar.m_position, At + Vec2(74 + 6, 0));
    EXPECT_EQ(bar.m_size, Vec2(FontHeight, 100));
    EXPECT_EQ(bar.m_colour, 0x80FF0000u);
    const SQueuedQuad thumb = ReadQuad(Vertices(Fragment(1)), OutputHeight);
    EXPECT_EQ(thumb.m_uvMin, Vec2(2, 2));
    // The thumb starts at its centre less half its length, 32 - 12 = 20 below the bar's top, and
    // is 2 x 12 = 24 long.
    EXPECT_EQ(thumb.m_position, At + Vec2(80, 32 - 12));
    EXPECT_EQ(thumb.m_size, Vec2(FontHeight, 24));
}

TEST_F(UIContainerDraw, OwnStyleIsTheBackgroundAndReplacesTheBarStyles)
{
    AddTaggedStyle(DefaultSkin(), "panel", 3);
    Ptr<CRecordingContainer> container = Overflowing(Vec2(78, 400));
    // Set after the layout, so the style affects the drawing only. One style then serves three
    // quads: the background, the bar and the thumb.
    container->m_style = String("panel");
    container->Render(At, Size, nullptr);

    ASSERT_EQ(FragmentCount(), 3u);
    const SQueuedQuad background = ReadQuad(Vertices(Fragment(0)), OutputHeight);
    EXPECT_EQ(background.m_position, At);
    EXPECT_EQ(background.m_size, Size);
    EXPECT_EQ(background.m_colour, 0xFFFFFFFFu);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(ReadQuad(Vertices(Fragment(i)), OutputHeight).m_uvMin, Vec2(3, 3)) << i;
}

TEST_F(UIContainerDraw, EmptyStyleDrawsNoBackgroundAndOutlinedBars)
{
    AddTaggedStyle(DefaultSkin(), "scroll_v_bg", 1);
    Ptr<CRecordingContainer> container = Overflowing(Vec2(74, 400));
    // The bar style is in the skin, yet it is not used: the container's own style name takes its
    // place, and this one yields no quad, so the bars fall back to outlines.
    container->m_style = String("empty");
    container->Render(At, Size, nullptr);
    ASSERT_EQ(FragmentCount(), 2u);
    EXPECT_EQ(Fragment(0).m_primType, PT_LINE_LIST);
    EXPECT_EQ(Fragment(1).m_primType, PT_LINE_LIST);
}

TEST_F(UIContainerDraw, WithoutBarsOnlyTheScissorIsSet)
{
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    container->m_contentSize = Vec2(50, 50);
    container->CalculateViewport(Size);
    Rect clip{500, 500, 600, 600};
    container->Render(At, Size, &clip);
    EXPECT_EQ(FragmentCount(), 0u);
    EXPECT_TRUE(GLineRender.m_scissorEnabled);
    // The clip misses the container, so the clip rectangle is all zeros. Counted from the bottom,
    // its rows begin at 720 - 0 = 720, and the end, one further, is limited to the height of 720:
    // an empty range.
    EXPECT_EQ(GLineRender.m_scissorRect, (Rect{0, 720, 1, 720})) << "no row passes";
}
} // namespace
