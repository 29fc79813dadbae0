// Printed text on the device: a line with a button-icon run drawn into a
// frame and read back; the glyphs' pixels lie within the extent GetSize
// gives, the icon's inside its run.
#include "engine/render/SortGroups.h"
#include "tests/engine/visibility/FontPageGLTest.h"
#include "tests/engine/visibility/FontRenderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace LineRenderGL;

class FontRenderGL : public CFontPageGLTest
{
protected:
    void SetUp() override
    {
        CFontPageGLTest::SetUp();
        if (HasFatalFailure())
            return;
        // An icon is its image times the text's colour (white here): blue.
        for (const char* name : CFontRender::ButtonNames)
            m_host.m_images[name] = SFontAtlasImage{m_blue.Get(), Vec2(0, 0), Vec2(1, 1), Vec2(4, 4)};
        GFontRenderHost.Install(m_host);
    }
    void TearDown() override
    {
        GFontRenderHost.Uninstall(m_host);
        CFontPageGLTest::TearDown();
    }

    CSolidTexture m_blue{Blue};
    CTestFontRenderHost m_host;
};

struct SExtent
{
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    unsigned pixels = 0;
    void Add(unsigned x, unsigned y)
    {
        left = std::min(left, float(x));
        right = std::max(right, float(x + 1));
        bottom = std::min(bottom, float(y));
        top = std::max(top, float(y + 1));
        ++pixels;
    }
};

TEST_F(FontRenderGL, GlyphsLieWithinTheirSizeAndTheIconInsideItsRun)
{
    // Six characters, the third and fourth a run of button 3, drawn shrunk
    // in red over the blue icon.
    const char* text = "AbcdEF";
    TDynArray<unsigned> values;
    for (unsigned tag : {0u, 0u, 4u, 4u, 0u, 0u})
        values.PushBack(tag << 24 | (tag ? 0xFF0000u : 0u));
    const Vec2 at(100.0f, 300.0f);
    ASSERT_EQ(GFontRender.Print(at, 0xFFFFFFFFu, text, String("gltext"), CFontRender::FONT_FLAG_NONE, SG_HUD3, 1.0f,
                                0.0f, &values, 0),
              2u);
    DrawFrame();
    const std::vector<SPixel> pixels = ReadBackBuffer();
    SExtent glyphs, icon;
    for (unsigned y = 0; y < Height; ++y)
    {
        for (unsigned x = 0; x < Width; ++x)
        {
            const SPixel p = PixelAt(pixels, x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200)
                glyphs.Add(x, y);
            else if (p.b > 200 && p.r < 50 && p.g < 50)
                icon.Add(x, y);
        }
    }
    const float width = GFontRender.GetSize(text, String("gltext"));
    ASSERT_GT(glyphs.pixels, 0u);
    EXPECT_GE(glyphs.left, at.x);
    EXPECT_LE(glyphs.right, at.x + width);
    EXPECT_LE(glyphs.top, at.y);
    EXPECT_GE(glyphs.bottom, at.y - LineHeight);
    // The run: from the pen at "c" to the pen at "E" less 0.13 H, 0.2 H above
    // the line's top down to 1.1 H below it; square, centred on the run.
    const float h = LineHeight, top = at.y + 0.2f * h, bottom = at.y - 1.1f * h;
    const float centre = (at.x + 18.0f + at.x + 36.0f - 0.13f * h) * 0.5f, half = (top - bottom) * 0.5f;
    ASSERT_GT(icon.pixels, 0u);
    EXPECT_GE(icon.left, centre - half - 1.0f);
    EXPECT_LE(icon.right, centre + half + 1.0f);
    EXPECT_GE(icon.bottom, bottom - 1.0f);
    EXPECT_LE(icon.top, top + 1.0f);
}
} // namespace
