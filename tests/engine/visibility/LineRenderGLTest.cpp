// The line renderer on the device, in the renderer's own frames: batches
// written on the main thread are handed over by DrawScene, drawn by the render
// job in their groups' passes and read back from the back buffer. Rectangles,
// images and lines land at their pixels (back-buffer pixels, y down), only
// inside the scissor; an off-screen scissor lets nothing through until it is
// cleared.
#include "engine/jobs/JobSystem.h"
#include "engine/render/GLContext.h"
#include "tests/support/RenderInternals.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"
#include "engine/visibility/LineRender.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/engine/visibility/LineRenderGL.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace
{
using namespace LineRenderGL;

class LineRenderGLTest : public CGlobalStateTest
{
protected:
    static void SetUpTestSuite() { StartLineRender(); }
    static void TearDownTestSuite() { StopLineRender(); }

    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        ASSERT_NE(GLineRender.GetGeometry(), nullptr);
        GLineRender.SetScissorTest(nullptr);
        GLineRender.m_alphaScale = 1.0f;
    }
    void TearDown() override
    {
        GLineRender.SetScissorTest(nullptr);
        CGlobalStateTest::TearDown();
    }
};

// The 8 opaque, 24 translucent and the "hudGamma" programs the line
// renderer asks for all translate and link.
TEST_F(LineRenderGLTest, EveryVariantTheLineRendererRequestsLinks)
{
    std::vector<const CShaderRes*> shaders(std::begin(GLineRender.m_opaqueShaders),
                                           std::end(GLineRender.m_opaqueShaders));
    shaders.insert(shaders.end(), std::begin(GLineRender.m_translucentShaders),
                   std::end(GLineRender.m_translucentShaders));
    shaders.push_back(GLineRender.m_hudGammaShader);
    for (const CShaderRes* shader : shaders)
    {
        ASSERT_NE(shader, nullptr);
        const CShaderObject* object = GRender.FindShaderObject(shader->GetRenderObjectIndex());
        ASSERT_NE(object, nullptr) << shader->GetPath().AsString().c_str();
        EXPECT_TRUE(object->HasProgram()) << shader->GetPath().AsString().c_str();
    }
}

TEST_F(LineRenderGLTest, RectanglesImagesAndLinesLandAtTheirPixels)
{
    CSolidTexture texture(Blue);
    GLineRender.DrawQuad2D(0xFFFF0000u, Vec2(200, 100), Vec2(100, 50), SG_HUD3);
    GLineRender.DrawQuad2D(texture.Get(), 0xFFFFFFFFu, Vec2(400, 300), Vec2(480, 340), SG_HUD3);
    GLineRender.DrawLine(0xFF00FF00u, Vec2(600.0f, 500.5f), Vec2(800.0f, 500.5f), SG_Console);
    GLineRender.DrawRect2D(0xFF00FF00u, Vec2(1000.5f, 100.5f), Vec2(1100.5f, 200.5f), SG_HUD3);
    DrawFrame();
    ExpectPixels(ReadBackBuffer(), {
                                       {100, 50, Red},    // the rectangle's first pixel
                                       {199, 99, Red},    // and its last
                                       {99, 75, Black},   // half-open: nothing left of it
                                       {200, 75, Black},  // nor at its right edge
                                       {150, 100, Black}, // nor at its bottom edge
                                       {150, 49, Black},
                                       {400, 300, Blue}, // the image
                                       {479, 339, Blue},
                                       {480, 320, Black},
                                       {440, 340, Black},
                                       {700, 500, Green}, // the line's row
                                       {700, 499, Black},
                                       {700, 501, Black},
                                       {1000, 150, Green}, // the frame's left edge
                                       {1050, 200, Green}, // its bottom edge
                                       {1050, 150, Black}, // open inside
                                   });
}

// The caller's clipping rectangle includes its right column and bottom row.
TEST_F(LineRenderGLTest, BatchesDrawOnlyInsideTheScissor)
{
    const Rect clip{300, 200, 399, 249};
    GLineRender.SetScissorTest(&clip);
    GLineRender.DrawQuad2D(0xFF0000FFu, Vec2(0, 0), Vec2(1280, 720), SG_HUD3);
    GLineRender.SetScissorTest(nullptr);
    GLineRender.DrawQuad2D(0xFFFF0000u, Vec2(0, 600), Vec2(10, 610), SG_HUD3);
    DrawFrame();
    ExpectPixels(ReadBackBuffer(), {
                                       {300, 200, Blue},
                                       {399, 249, Blue},
                                       {350, 225, Blue},
                                       {299, 225, Black},
                                       {400, 225, Black},
                                       {350, 199, Black},
                                       {350, 250, Black},
                                       {640, 600, Black},
                                       {5, 605, Red}, // after the scissor was cleared
                                   });
}

TEST_F(LineRenderGLTest, AnOffScreenScissorLetsNothingThroughUntilCleared)
{
    const Rect offScreen{1300, 0, 1400, 100};
    GLineRender.SetScissorTest(&offScreen);
    GLineRender.DrawQuad2D(0xFFFF0000u, Vec2(0, 0), Vec2(1280, 720), SG_HUD3);
    GLineRender.DrawLine(0xFFFF0000u, Vec2(0.0f, 10.5f), Vec2(1280.0f, 10.5f), SG_Console);
    DrawFrame();
    ExpectPixels(ReadBackBuffer(), {{0, 0, Black}, {640, 360, Black}, {1279, 719, Black}, {640, 10, Black}});

    GLineRender.DrawQuad2D(0xFFFF0000u, Vec2(0, 0), Vec2(1280, 720), SG_HUD3);
    DrawFrame();
    ExpectPixels(ReadBackBuffer(), {{640, 360, Black}}); // still on in the next frame

    GLineRender.SetScissorTest(nullptr);
    GLineRender.DrawQuad2D(0xFFFF0000u, Vec2(0, 0), Vec2(1280, 720), SG_HUD3);
    DrawFrame();
    ExpectPixels(ReadBackBuffer(), {{0, 0, Red}, {640, 360, Red}, {1279, 719, Red}});
}

// A batch with a transform is moved by its "ObjectToWorld" constant; the
// last HUD group squares its colour ("hudGamma").
TEST_F(LineRenderGLTest, TheTransformAndTheGammaVariantReachThePixels)
{
    const Matrix move = Matrix::Translation(Vec3(300.0f, 200.0f, 0.0f));
    UtilVertex* v = GLineRender.Lock(6, SG_HUD3, PT_TRIANGLE_LIST, nullptr, &move, BS_ALPHA_RGB, 0.0f, nullptr);
    ASSERT_NE(v, nullptr);
    const Vec2 corners[6] = {{0, 0}, {40, 0}, {0, 20}, {0, 20}, {40, 0}, {40, 20}};
    for (int i = 0; i < 6; ++i)
        v[i] = UtilVertex{Vec3(corners[i].x, corners[i].y, 0.0f), 0xFF00FF00u, Vec2(0.0f, 0.0f)};
    GLineRender.Unlock();
    GLineRender.DrawQuad2D(0xFF808080u, Vec2(600, 100), Vec2(650, 150), SG_HUD5);
    DrawFrame();
    const std::vector<SPixel> pixels = ReadBackBuffer();
    ExpectPixels(pixels, {{300, 200, Green}, {339, 219, Green}, {20, 10, Black}, {340, 210, Black}});
    const SPixel gamma = PixelAt(pixels, 620, 120);
    EXPECT_NEAR(gamma.r, 64, 2) << "0.5 squared";
    EXPECT_NEAR(gamma.g, 64, 2);
}

// Group 39 blends by the colour's alpha; the alpha scale fades it further.
TEST_F(LineRenderGLTest, ColoursBlendByTheirScaledAlpha)
{
    GLineRender.m_alphaScale = 0.5f;
    GLineRender.DrawQuad2D(0xFFFFFFFFu, Vec2(0, 0), Vec2(100, 100), SG_HUD3);
    GLineRender.m_alphaScale = 1.0f;
    GLineRender.DrawQuad2D(0x80FFFFFFu, Vec2(200, 0), Vec2(300, 100), SG_HUD3);
    DrawFrame();
    const std::vector<SPixel> pixels = ReadBackBuffer();
    for (unsigned x : {50u, 250u})
    {
        const SPixel p = PixelAt(pixels, x, 50);
        EXPECT_NEAR(p.r, 128, 2) << x;
        EXPECT_NEAR(p.g, 128, 2) << x;
        EXPECT_NEAR(p.b, 128, 2) << x;
    }
}
} // namespace
