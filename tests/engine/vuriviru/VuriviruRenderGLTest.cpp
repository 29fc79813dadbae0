// Vuriviru trees on the device: trees drawn into a frame as the manager
// draws them (sort group 39) and read back. An atlas tree's nodes show the
// texels their coordinates pick; a text node's glyphs, printed into the
// text target, lie inside the node's rectangle; a tree whose root asks for
// desaturation is composed from the render target in grey.
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/vuriviru/VuriviruRender.h"
#include "tests/engine/visibility/FontPageGLTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
using namespace LineRenderGL;

// The colours of the probes (the back buffer's alpha is the blends' business).
void ExpectColours(const std::vector<SPixel>& pixels, std::initializer_list<SProbe> probes)
{
    for (const SProbe& probe : probes)
    {
        const SPixel p = PixelAt(pixels, probe.x, probe.y);
        EXPECT_TRUE(std::abs(p.r - probe.expected.r) <= 2 && std::abs(p.g - probe.expected.g) <= 2 &&
                    std::abs(p.b - probe.expected.b) <= 2)
            << "pixel " << probe.x << ", " << probe.y << " is " << p;
    }
}

class VuriviruRenderGL : public CFontPageGLTest
{
protected:
    void SetUp() override
    {
        CFontPageGLTest::SetUp();
        if (HasFatalFailure())
            return;
        GVuriviruRender.Init(12288);
    }
    void TearDown() override
    {
        for (CVuriviruObjectPtr& tree : m_trees)
            tree->Destroy();
        m_trees.clear();
        m_record.Destroy();
        GVuriviruRender.Shutdown();
        StopFonts();
        // The texture resources the renderer and the text node named.
        GTexRes.Shutdown();
        CGlobalStateTest::TearDown();
    }

    CVuriviruObjectPtr Root()
    {
        CVuriviruObjectPtr root(new CVuriviruObject(String("root")));
        root->m_rootInfo = &m_record;
        m_trees.push_back(root);
        return root;
    }
    // A node over the rectangle (pixels, y up) showing the texture's
    // rectangle of coordinates, its top-left corner at (u0, v0).
    CVuriviruObjectPtr Node(const CVuriviruObjectPtr& parent, float x0, float y0, float x1, float y1,
                            CTextureRes* texture, float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f)
    {
        CVuriviruObjectPtr node(new CVuriviruObject(String("node")));
        parent->AddItem(node, true);
        node->m_rootInfo = &m_record;
        CVuriviruObject::CAbsoluteInfo& state = node->m_absolute;
        state.m_points.PushBack(CVuriviruPoint{x0, y1, u0, v0, 0.0f, 0.0f});
        state.m_points.PushBack(CVuriviruPoint{x1, y1, u1, v0, 0.0f, 0.0f});
        state.m_points.PushBack(CVuriviruPoint{x1, y0, u1, v1, 0.0f, 0.0f});
        state.m_points.PushBack(CVuriviruPoint{x0, y0, u0, v1, 0.0f, 0.0f});
        texture->AddRef(true, 0);
        state.m_sprite.m_res = texture;
        state.m_sprite.m_name = String("sprite");
        return node;
    }
    std::vector<SPixel> Draw(CVuriviruObject& root)
    {
        root.Render(1.0f);
        DrawFrame();
        return ReadBackBuffer();
    }

    CSolidTexture m_blue{SPixel{0x2E, 0x5E, 0xAA, 255}};
    CSolidTexture m_atlasTexture{{Red, Green, Blue, SPixel{255, 255, 255, 255}}, 2, 2};
    CVuriviruObject::CAbsoluteInfo m_record;
    std::vector<CVuriviruObjectPtr> m_trees;
};

// Two nodes of an atlas tree, each over one texel of a 2 x 2 atlas.
TEST_F(VuriviruRenderGL, AtlasTexelsShowAtTheirNodesPixels)
{
    CSolidTexture& atlasTexture = m_atlasTexture;
    CVuriviruObjectPtr root = Root();
    VuriviruAtlasPtr atlas(new CVuriviruAtlas);
    atlasTexture.Get()->AddRef(true, 0);
    atlas->m_texture = atlasTexture.Get();
    root->m_atlas = atlas;
    // Each node's coordinates stay well inside its texel, so the linear
    // filter reads that texel alone.
    Node(root, 100, 100, 200, 200, atlasTexture.Get(), 0.2f, 0.2f, 0.3f, 0.3f);
    Node(root, 300, 100, 400, 200, atlasTexture.Get(), 0.7f, 0.2f, 0.8f, 0.3f);
    const std::vector<SPixel> pixels = Draw(*root);
    ExpectColours(pixels, {{150, 150, Red}, {350, 150, Green}, {250, 150, Black}});
}

// A text node's glyphs go through the text target into its rectangle.
TEST_F(VuriviruRenderGL, GlyphsLieInsideTheTextNodesRectangle)
{
    CTextureRes* target = GTexRes.GetRes(String("#rtvurivirutext"), 0);
    ASSERT_NE(target, nullptr);
    const CRenderTargetOpenGL& text = GRender.m_renderTargets[RT_Vuriviru];
    const float size[2] = {static_cast<float>(text.GetWidth()), static_cast<float>(text.GetHeight())};
    ASSERT_GT(size[0], 0.0f);
    CVuriviruObjectPtr root = Root();
    const float w = GFontRender.GetSize("ABAB", String("gltext"));
    const float h = GFontRender.GetFontHeight(String("gltext"));
    CVuriviruObjectPtr node = Node(root, 500, 300, 500 + w, 300 + h, target, 0.0f, 0.0f, w / size[0], h / size[1]);
    target->RemoveRef(0); // the node holds its own reference
    CVuriviruObject::CAbsoluteInfo& state = node->m_absolute;
    state.m_text = UniString(L"ABAB");
    state.m_textPrepared = UniString(L"ABAB");
    state.m_textFontResource = String("gltext");
    state.m_color = 0xFFFFFFFFu;
    state.m_sprite.m_uvLeftTop = Vec2(0.0f, 0.0f);
    state.m_sprite.m_uvRightBottom = Vec2(w / size[0], h / size[1]);
    const std::vector<SPixel> pixels = Draw(*root);
    unsigned inside = 0;
    unsigned outside = 0;
    for (unsigned y = 250; y < 370; ++y)
        for (unsigned x = 450; x < 600 + static_cast<unsigned>(w); ++x)
        {
            const SPixel p = PixelAt(pixels, x, y);
            if (p.r < 200 || p.g < 200 || p.b < 200)
                continue;
            const bool in = x >= 500 && x < 500 + w + 1 && y >= 300 && y < 300 + h + 1;
            ++(in ? inside : outside);
        }
    EXPECT_GT(inside, 20u);
    EXPECT_EQ(outside, 0u);
}

// A root asking for desaturation goes through the render target; the blue
// node comes back grey, what lies around it untouched.
TEST_F(VuriviruRenderGL, DesaturatedTreeIsComposedGrey)
{
    m_record.m_postProcess = true;
    m_record.m_desaturationColor = 0xFFF0F0F0u;
    CVuriviruObjectPtr root = Root();
    Node(root, 100, 100, 200, 200, m_blue.Get());
    const std::vector<SPixel> pixels = Draw(*root);
    const SPixel grey = PixelAt(pixels, 150, 150);
    EXPECT_LE(std::abs(grey.r - grey.g), 3) << grey;
    EXPECT_LE(std::abs(grey.g - grey.b), 3) << grey;
    EXPECT_GT(grey.r, 50) << grey;
    EXPECT_LT(grey.r, 120) << grey;
    ExpectColours(pixels, {{250, 150, Black}, {50, 50, Black}});
}
} // namespace
