// The canvas on the line renderer without a device and the test font (20
// high, glyphs 10 wide): its coordinate rules, zooming about a point, the
// frame's background, scissor and culling of a subclass's drawing, and text
// kept at its size. The canvas is drawn 200 x 100 at (100, 50).
#include "engine/ui/UIControlCanvas.h"
#include "engine/ui/UIForms.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/UIFrameTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Draws what the test gives it and records the scissor it drew under.
class CTestCanvas : public CUIControlCanvas
{
public:
    // The state is read before anything is drawn, because Render switches the scissor off again
    // after this call and a test can no longer read it from GLineRender.
    void OnRender() override
    {
        ++m_renders;
        m_scissorOn = GLineRender.m_scissorEnabled;
        m_scissor = GLineRender.m_scissorRect;
        if (m_draw)
            m_draw(*this);
    }
    std::function<void(CUIControlCanvas&)> m_draw;
    int m_renders = 0;
    bool m_scissorOn = false;
    Rect m_scissor{0, 0, 0, 0};
};

class UIControlCanvas : public UIFrameFixture
{
protected:
    static constexpr float X = 100, Y = 50, W = 200, H = 100;

    // Render takes a changeable Rect, so a caller with a constant clip passes a copy. Null means
    // no clip.
    void Frame(Rect* clip = nullptr)
    {
        StartFrame();
        m_canvas->Render(Vec2(X, Y), Vec2(W, H), clip);
    }
    std::string Background() { return "quad " + Hex(DefaultSkin().GetColor(GUIWindowColorFocus)) + " 100,50 300,150"; }

    void SetUp() override
    {
        UIFrameFixture::SetUp();
        m_canvas = new CTestCanvas; // takes the default skin's focus colour
    }
    // The canvas is let go before the base fixture takes the UI down; as a member it would
    // otherwise live until after that.
    void TearDown() override
    {
        m_canvas = nullptr;
        UIFrameFixture::TearDown();
    }

    Ptr<CTestCanvas> m_canvas;
};

// Asked before the first frame, when the canvas has not been placed yet: the origin counts as (0,
// 0), the zoom as 1 and the pan as none.
TEST_F(UIControlCanvas, ANewCanvasMapsCanvasUnitsToPixelsOneToOne)
{
    for (const Vec2& c : {Vec2(0, 0), Vec2(12.5f, -3.25f), Vec2(640, 360)})
    {
        EXPECT_EQ(m_canvas->CanvasToViewport(c), CUIForms::GlobalToViewportPosition(c, true)) << c.x;
        EXPECT_EQ(m_canvas->WindowToCanvas(c), c) << c.x;
    }
    EXPECT_EQ(m_canvas->m_backgroundColor, DefaultSkin().GetColor(GUIWindowColorFocus));
    EXPECT_EQ(m_canvas->GetControlType(), GUIControlTypeCanvas);
}

TEST_F(UIControlCanvas, ZoomingKeepsThePointItZoomsAbout)
{
    Frame();
    const Vec2 pixel(30, 70);
    const Vec2 under = m_canvas->WindowToCanvas(pixel);
    // Pixels across are (x + pan) x zoom, so at zoom 1 pixel 30 shows canvas x = 30. At zoom 2 the
    // pan has to become -15 to keep it there: (30 - 15) x 2 = 30.
    m_canvas->ScaleInPoint(2.0f, pixel);
    EXPECT_EQ(m_canvas->m_zoom, 2.0f);
    EXPECT_EQ(m_canvas->WindowToCanvas(pixel), under);
    m_canvas->ScaleInPoint(0.5f, pixel);
    EXPECT_EQ(m_canvas->WindowToCanvas(pixel), under);

    const Vec2 centre(W / 2, H / 2);
    const Vec2 middle = m_canvas->WindowToCanvas(centre);
    // The argument is the new zoom and not a factor: from 0.5 this gives 3, not 1.5. Dividing by 3
    // rounds, hence the tolerance below, where the powers of two above compare equal.
    m_canvas->ScaleInCenter(3.0f);
    EXPECT_EQ(m_canvas->m_zoom, 3.0f);
    const Vec2 after = m_canvas->WindowToCanvas(centre);
    EXPECT_NEAR(after.x, middle.x, 1e-4f);
    EXPECT_NEAR(after.y, middle.y, 1e-4f);
}

TEST_F(UIControlCanvas, AZoomOfZeroOrBelowChangesNothing)
{
    Frame();
    // Starts from a zoom and a pan that are not the defaults, so that a refused call which reset
    // them would show as well.
    m_canvas->ScaleInPoint(2.0f, Vec2(10, 10));
    const Vec2 pan = m_canvas->m_pan;
    for (float zoom : {0.0f, -1.0f})
    {
        SCOPED_TRACE(zoom);
        m_canvas->ScaleInCenter(zoom);
        m_canvas->ScaleInPoint(zoom, Vec2(10, 10));
        EXPECT_EQ(m_canvas->m_zoom, 2.0f);
        EXPECT_EQ(m_canvas->m_pan, pan);
    }
}

TEST_F(UIControlCanvas, PanAndZoomPlaceCanvasPointsFromTheOrigin)
{
    Frame();
    m_canvas->m_zoom = 2.0f;
    m_canvas->m_pan = Vec2(10, 0);
    const Vec2 origin = CUIForms::GlobalToViewportPosition(Vec2(X, Y), true);
    EXPECT_EQ(m_canvas->CanvasToViewport(Vec2(0, 0)), origin + Vec2(20, 0));
    // Across it is (5 + 10) x 2 = 30; down it is 5 x 2 = 10, negative because viewport rows count
    // upward.
    EXPECT_EQ(m_canvas->CanvasToViewport(Vec2(5, 5)), origin + Vec2(30, -10)) << "y grows down on the canvas";
    m_canvas->m_zoom = 3.0f;
    // Directions and sizes ignore the pan and the origin. A direction turns its y, a size stays
    // positive.
    EXPECT_EQ(m_canvas->CanvasToViewportVector(Vec2(1, 1)), Vec2(3, -3));
    EXPECT_EQ(m_canvas->CanvasToViewportSize(Vec2(1, 1)), Vec2(3, 3));
}

TEST_F(UIControlCanvas, ABareCanvasShowsOnlyItsBackgroundUnderItsVisibleScissor)
{
    Rect clip{150, 0, 250, 120};
    Frame(&clip);
    EXPECT_EQ(Drawings(), std::vector<std::string>{Background()}) << "the whole area, not only the visible part";
    EXPECT_EQ(m_canvas->m_renders, 1);
    EXPECT_TRUE(m_canvas->m_scissorOn);
    // The clip and the canvas share columns 150 to 250 and rows 50 to 120. In a viewport 720 high
    // the rows become 600 to 670, and the exclusive far edges are 251 and 671.
    EXPECT_EQ(m_canvas->m_scissor, (Rect{150, 720 - 120, 251, 720 - 50 + 1}))
        << "rows turned, one past the right and bottom";
    EXPECT_FALSE(GLineRender.m_scissorEnabled) << "off again after OnRender";
    // The visible part in viewport pixels (y up).
    EXPECT_EQ(m_canvas->m_visibleMinX, 150);
    EXPECT_EQ(m_canvas->m_visibleMaxX, 250);
    EXPECT_EQ(m_canvas->m_visibleMinY, 720 - 120);
    EXPECT_EQ(m_canvas->m_visibleMaxY, 720 - 50);
}

TEST_F(UIControlCanvas, ACanvasWhollyClippedStillFillsAndRendersButShowsNothing)
{
    m_canvas->m_draw = [](CUIControlCanvas& canvas)
    {
        canvas.DrawOutlinedRectangle(0xFF112233u, 0xFF445566u, Vec2(10, 10), Vec2(50, 40));
        canvas.DrawText(0xFFFFFFFFu, Vec2(20, 20), "label", false);
    };
    // Past each edge: the canvas covers 100 to 299 across and 50 to 149 down.
    const Rect clips[] = {{300, 0, 600, 400}, {0, 0, 99, 400}, {0, 0, 1280, 49}, {0, 150, 1280, 400}};
    // Each clip misses the canvas by a single pixel, which catches an edge counted one too far.
    // The background is still sent to the renderer; the empty scissor is what hides it.
    for (const Rect& clip : clips)
    {
        SCOPED_TRACE(testing::Message() << clip.m_left << " " << clip.m_top << " " << clip.m_right << " "
                                        << clip.m_bottom);
        Rect c = clip;
        m_canvas->m_renders = 0;
        Frame(&c);
        EXPECT_EQ(Drawings(), std::vector<std::string>{Background()});
        EXPECT_EQ(m_canvas->m_renders, 1);
        EXPECT_TRUE(m_canvas->m_scissorOn);
        EXPECT_EQ(m_canvas->m_scissor, (Rect{0, 0, 0, 0})) << "admits no pixel";
    }
    // The shapes now start at canvas x = 0, which is pixel 100, the single column that the next
    // clip shares with the canvas. Their first corner is visible, and so they are drawn.
    m_canvas->m_draw = [](CUIControlCanvas& canvas)
    {
        canvas.DrawOutlinedRectangle(0xFF112233u, 0xFF445566u, Vec2(0, 0), Vec2(50, 40));
        canvas.DrawText(0xFFFFFFFFu, Vec2(0, 10), "label", false);
    };
    Rect touching{0, 0, 100, 400};
    Frame(&touching);
    EXPECT_EQ(Drawings().size(), 4u) << "one column left visible: background, fill, outline, text";
    EXPECT_EQ(m_canvas->m_scissor, (Rect{100, 720 - 149, 101, 720 - 50 + 1}));
}

// Culling asks whether a corner lies in the visible part, not whether the areas overlap. The
// covering rectangle runs from pixel (50, 0) to (600, 550), has no corner on the canvas and is
// dropped whole.
TEST_F(UIControlCanvas, RectanglesAreDrawnWholeWhenACornerIsVisible)
{
    struct SCase
    {
        const char* what;
        Vec2 a, b; // canvas units
        bool drawn;
    };
    const SCase cases[] = {
        {"inside", Vec2(10, 10), Vec2(50, 40), true},
        {"one corner inside", Vec2(150, 60), Vec2(400, 300), true},
        {"covering the whole canvas, no corner inside", Vec2(-50, -50), Vec2(500, 500), false},
        {"wholly outside", Vec2(300, 10), Vec2(350, 40), false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_canvas->m_draw = [&](CUIControlCanvas& canvas)
        { canvas.DrawOutlinedRectangle(0xFF112233u, 0xFF445566u, c.a, c.b); };
        Frame();
        const std::vector<std::string> drawn = Drawings();
        if (!c.drawn)
        {
            EXPECT_EQ(drawn, std::vector<std::string>{Background()});
            continue;
        }
        const std::string corners = At(X + c.a.x, Y + c.a.y) + " " + At(X + c.b.x, Y + c.b.y);
        EXPECT_EQ(drawn,
                  (std::vector<std::string>{Background(), "quad FF112233 " + corners, "rect FF445566 " + corners}));
    }
}

TEST_F(UIControlCanvas, TextKeepsItsSizeUnlessItScalesWithTheZoom)
{
    for (float zoom : {0.5f, 1.0f, 2.0f})
        for (bool scaled : {false, true})
        {
            SCOPED_TRACE(testing::Message() << zoom << (scaled ? " scaled" : " fixed"));
            m_canvas->m_zoom = zoom;
            m_canvas->m_draw = [&](CUIControlCanvas& canvas)
            { canvas.DrawText(0xFFFFFFFFu, Vec2(8, 8), "node", scaled); };
            Frame();
            ASSERT_EQ(GFontRender.m_printed.Count(), 1u);
            // The zoom moves the text's position in both cases; the flag decides about the glyph
            // scale alone.
            EXPECT_EQ(GFontRender.m_printed[0].m_scale, scaled ? zoom : 1.0f);
            EXPECT_EQ(GFontRender.m_printed[0].m_position, m_canvas->CanvasToViewport(Vec2(8, 8)));
        }
    // Four glyphs of 10 and a height of 20, asked while the zoom is still 2 from the last pass.
    EXPECT_EQ(m_canvas->GetTextSize(String("node")), Vec2(40, 20)) << "at scale 1 whatever the zoom";
}

TEST_F(UIControlCanvas, CurvesAndArrowsGoThroughTheLineRendererConverted)
{
    m_canvas->m_zoom = 2.0f;
    m_canvas->m_draw = [](CUIControlCanvas& canvas)
    {
        canvas.DrawLine(0xFF010101u, Vec2(0, 0), Vec2(10, 0));
        canvas.DrawArrow(0xFF020202u, Vec2(10, 10), Vec2(1, 0), Vec2(4, 6));
        canvas.DrawOutlinedCircle(0xFF030303u, 0xFF040404u, Vec2(20, 20), 5);
    };
    Frame();
    const std::vector<std::string> drawn = Drawings();
    // The count is the background, one entry each for the line and the arrow, and two for the
    // circle.
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[1], "lines 2 FF010101 100,50 120,50");
    // The arrow's base across (120, 70), 4 x 2 wide; its tip the direction
    // (2 pixels long at zoom 2) times its length 6 x 2 away.
    EXPECT_EQ(drawn[2], "quad FF020202 120,66 144,74");
    EXPECT_EQ(drawn[3].substr(0, 14), "quad FF030303 ");
    EXPECT_EQ(drawn[4].substr(0, 15), "lines 64 FF0404") << "the rim, a radius of 10 pixels";
}
} // namespace
