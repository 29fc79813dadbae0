// The container's scroll bars on the device: an overflowing container drawn
// with the real line renderer in a frame the renderer draws; the outlines of
// the bar and its thumb read back at their pixels (viewport pixels, y up).
#include "engine/visibility/LineRender.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/ui/UITestItems.h"
#include "tests/engine/visibility/LineRenderGL.h"

#include <gtest/gtest.h>

namespace
{
using namespace LineRenderGL;

class UIContainerGL : public TUIFixture<>
{
protected:
    static void SetUpTestSuite() { StartLineRender(); }
    static void TearDownTestSuite() { StopLineRender(); }

    void SetUp() override
    {
        TUIFixture<>::SetUp();
        REQUIRE_RENDERER();
        ASSERT_NE(GLineRender.GetGeometry(), nullptr);
        GLineRender.m_alphaScale = 1.0f;
    }
    void TearDown() override
    {
        GLineRender.SetScissorTest(nullptr);
        TUIFixture<>::TearDown();
    }
};

// A line on a pixel edge lights the pixel on one side of it: either counts.
bool RedAtEdge(const std::vector<SPixel>& pixels, unsigned x, unsigned y, bool vertical)
{
    return PixelAt(pixels, x, y) == Red || PixelAt(pixels, vertical ? x - 1 : x, vertical ? y : y - 1) == Red;
}

TEST_F(UIContainerGL, ScrollBarOutlinesLandAtTheirPixels)
{
    DefaultSkin().m_colors.Insert(String("Primary"), 0xFFFF0000u);
    DefaultSkin().m_transparency = 1.0f;
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    container->PrecalculateSize();
    container->m_contentSize = Vec2(78, 400);
    container->CalculateViewport(Vec2(100, 100));
    container->m_scrollFraction.y = 0.25f;
    // The container lies about the screen's middle row (720 / 2), so that
    // its scissor covers the same rows whichever end of the target they
    // are counted from.
    container->Render(Vec2(100, 310), Vec2(100, 100), nullptr);
    GLineRender.SetScissorTest(nullptr);
    DrawFrame();

    // Bar: screen (184, 310) to (200, 410), viewport y 410 down to 310.
    // Thumb: screen (186, 330) to (198, 354), viewport y 390 down to 366.
    const std::vector<SPixel> pixels = ReadBackBuffer();
    EXPECT_TRUE(RedAtEdge(pixels, 184, 340, true)) << "the bar's left edge";
    EXPECT_TRUE(RedAtEdge(pixels, 200, 340, true)) << "the bar's right edge";
    EXPECT_TRUE(RedAtEdge(pixels, 192, 310, false)) << "the bar's bottom edge";
    EXPECT_TRUE(RedAtEdge(pixels, 186, 380, true)) << "the thumb's left edge";
    EXPECT_TRUE(RedAtEdge(pixels, 192, 366, false)) << "the thumb's bottom edge";
    EXPECT_TRUE(RedAtEdge(pixels, 192, 390, false)) << "the thumb's top edge";
    ExpectPixels(pixels, {
                             {192, 340, Black}, // inside the bar, below the thumb
                             {192, 380, Black}, // inside the thumb
                             {150, 340, Black}, // the content area: no background
                             {180, 340, Black}, // the gap
                         });
}
} // namespace
