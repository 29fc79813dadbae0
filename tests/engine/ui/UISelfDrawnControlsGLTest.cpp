// The self-drawn controls on the device: a simple tree of three levels, an
// indicators strip with a selected marker, a curve with a Bezier segment and
// a colour gradient with an HDR point, each drawn in a frame and read back;
// their boxes, captions, pins, frames, segments and fills lit where they
// were laid out.
// Each frame is written to a PNG in the working folder to be looked at.
#include "engine/input/Client.h"
#include "engine/ui/UIControlColorCurve.h"
#include "engine/ui/UIControlIndicators.h"
#include "engine/ui/UIControlSimpleCurveEditor.h"
#include "engine/ui/UIControlSimpleTree.h"
#include "engine/visibility/LineRender.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/ui/UIDeviceTestSupport.h"
#include "tests/engine/ui/UITestItems.h"
#include "tests/engine/visibility/LineRenderGL.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace LineRenderGL;

class UISelfDrawnControlsGL : public TUIFixture<>
{
protected:
    static void SetUpTestSuite() { StartLineRender(); }
    static void TearDownTestSuite() { StopLineRender(); }

    void SetUp() override
    {
        TUIFixture<>::SetUp();
        REQUIRE_RENDERER();
        GLineRender.m_alphaScale = 1.0f;
        DefaultSkin().m_transparency = 1.0f;
        ASSERT_TRUE(m_fontPage.Take());
    }
    void TearDown() override
    {
        m_fontPage.Restore();
        TUIFixture<>::TearDown();
    }

    // The frame read back, its picture written to the file.
    static std::vector<SPixel> Picture(const char* file)
    {
        DrawFrame();
        const std::vector<SPixel> pixels = ReadBackBuffer();
        EXPECT_TRUE(WritePicture(pixels, file));
        return pixels;
    }
    // Whether a pixel within one of the UI point (global, y down) is lit.
    static bool LitNear(const std::vector<SPixel>& pixels, unsigned x, unsigned y)
    {
        for (unsigned py = y - 1; py <= y + 1; ++py)
            for (unsigned px = x - 1; px <= x + 1; ++px)
                if (!(PixelAt(pixels, px, Height - 1 - py) == Black))
                    return true;
        return false;
    }

    CWhiteFontPage m_fontPage;
};

TEST_F(UISelfDrawnControlsGL, ATreesBoxesConnectorsAndCaptionsAreDrawn)
{
    Ptr<CUIControlSimpleTree> tree(new CUIControlSimpleTree());
    const int32_t root = tree->AddItem(String("Scripts"), -1);
    const int32_t open = tree->AddItem(String("Open table"), root);
    tree->AddItem(String("member"), open);
    const int32_t shut = tree->AddItem(String("Closed table"), root);
    tree->AddItem(String("hidden"), shut);
    tree->AddItem(String("Last root"), -1);
    tree->m_items[root].m_open = true;
    tree->m_items[open].m_open = true;
    tree->SetNewVersion();
    tree->SetValue(int32_t(open));
    tree->PrecalculateSize();
    const Vec2 at(40, 30);
    tree->Render(at, tree->m_preferredSize, nullptr);
    const std::vector<SPixel> pixels = Picture("simple_tree.png");
    // Font 20 high, glyphs 10 wide: rows 26 apart, the first text top at 9.
    EXPECT_TRUE(LitNear(pixels, 40 + 6, 30 + 9 + 5 + 5)) << "the root's box, left edge";
    EXPECT_TRUE(LitNear(pixels, 40 + 66 + 3, 30 + 9 + 2 * 26 + 6)) << "the grandchild's caption";
    EXPECT_TRUE(LitNear(pixels, 40 + 11, 30 + 9 + 4 * 26)) << "the connector down to the last root";
    EXPECT_FALSE(LitNear(pixels, 40 + 600, 30 + 60)) << "nothing right of the tree";
    tree->Destroy();
}

TEST_F(UISelfDrawnControlsGL, AStripsPinsAreOutlinedAndTheSelectedOneFilled)
{
    Ptr<CUIControlIndicators> strip(new CUIControlIndicators());
    const Vec2 at(100, 200), size(410, 15); // usable 400 from x = 105
    const Vec2 saved = GClient.m_mousePos;
    strip->Render(at, size, nullptr);
    for (float t : {0.0f, 0.25f, 1.0f})
    {
        GClient.m_mousePos = Vec2(105 + 400 * t, 205);
        strip->OnKeyEvent(165, true);
    }
    GClient.m_mousePos = saved;
    strip->Render(at, size, nullptr);
    const std::vector<SPixel> pixels = Picture("indicators.png");
    EXPECT_TRUE(LitNear(pixels, 205, 200)) << "the 0.25 pin's top edge";
    EXPECT_FALSE(LitNear(pixels, 205, 205)) << "an unselected pin is hollow";
    EXPECT_TRUE(LitNear(pixels, 505, 205)) << "the selected pin at 1 is filled";
    EXPECT_TRUE(LitNear(pixels, 505, 214)) << "its tip";
    strip->Destroy();
}

TEST_F(UISelfDrawnControlsGL, ACurvesFrameSegmentsPointsAndHandlesAreDrawn)
{
    Ptr<CUIControlSimpleCurveEditor> editor(new CUIControlSimpleCurveEditor(false));
    editor->AddPoint(Vec2(0.0f, 0.0f), false, false);
    editor->AddPoint(Vec2(0.5f, 0.75f), false, false);
    editor->AddPoint(Vec2(1.0f, 0.25f), false, false);
    editor->m_curvePoints[1].bezier = true;
    editor->InitBezier(1, true, true);
    editor->InitBezier(2, true, true);
    editor->m_selection.Insert(1);
    // The curve area is 400 x 200 from (112, 62).
    const Vec2 at(100, 50), size(424, 224);
    editor->Render(at, size, nullptr);
    const std::vector<SPixel> pixels = Picture("curve_editor.png");
    EXPECT_TRUE(LitNear(pixels, 112, 150)) << "the frame's left edge";
    EXPECT_TRUE(LitNear(pixels, 312, 100)) << "the vertical of the cross";
    EXPECT_TRUE(LitNear(pixels, 112 + 100, 262 - 75)) << "half way along the straight segment";
    EXPECT_TRUE(LitNear(pixels, 312 - 7, 112)) << "the selected point's square";
    EXPECT_FALSE(LitNear(pixels, 700, 400)) << "nothing outside the control";
    editor->Destroy();
}

TEST_F(UISelfDrawnControlsGL, AGradientsBarsMarkersAndHdrMarkAreDrawn)
{
    Ptr<CUIControlColorCurve> bar(new CUIControlColorCurve());
    using CPoint = CUIControlColorCurve::CControlPoint;
    bar->m_alphaPoints.PushBack(Ptr<CPoint>(new CPoint(0.0f, Vec3(0, 0, 0), CPoint::Alpha)));
    bar->m_alphaPoints.PushBack(Ptr<CPoint>(new CPoint(1.0f, Vec3(1, 0, 0), CPoint::Alpha)));
    bar->m_colorPoints.PushBack(Ptr<CPoint>(new CPoint(0.25f, Vec3(1, 0, 0), CPoint::Colour)));
    bar->m_colorPoints.PushBack(Ptr<CPoint>(new CPoint(0.75f, Vec3(0, 0, 4), CPoint::Colour)));
    // Usable 400 from x = 105; bars 40 high: alpha 316 to 356, colour 358 to
    // 398, the colour markers' tips at 399.
    const Vec2 at(100, 300), size(410, 114);
    bar->Render(at, size, nullptr);
    const std::vector<SPixel> pixels = Picture("color_curve.png");
    EXPECT_TRUE(LitNear(pixels, 405, 336)) << "the alpha ramp bright at its end";
    EXPECT_TRUE(LitNear(pixels, 150, 378)) << "the colour bar red before its first point";
    EXPECT_TRUE(LitNear(pixels, 205, 410)) << "the red point's marker";
    EXPECT_TRUE(LitNear(pixels, 405, 392)) << "the HDR mark above the blue point";
    EXPECT_FALSE(LitNear(pixels, 700, 340)) << "nothing right of the bars";
    bar->Destroy();
}
} // namespace
