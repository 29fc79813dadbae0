// The skin's nine-part frame on the device: drawn from nine one-colour
// textures and again cut from one atlas texture of nine colour blocks, and
// read back from the back buffer: each piece's colour at its centre, and
// the corner columns as wide as their aspect gives at the row height.
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/LineRender.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/ui/UITestItems.h"
#include "tests/engine/visibility/LineRenderGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using namespace LineRenderGL;

const SPixel Colours[9] = {
    Red,
    Green,
    Blue,
    {255, 255, 0, 255},
    {0, 255, 255, 255},
    {255, 0, 255, 255},
    {255, 255, 255, 255},
    {128, 0, 0, 255},
    {0, 128, 0, 255},
};
// Pixel sizes of the pieces: the top corners 2:1, the others as they come.
const Vec2 PieceSizes[9] = {Vec2(24, 12), Vec2(8, 8),  Vec2(24, 12), Vec2(8, 16), Vec2(8, 8),
                            Vec2(8, 16),  Vec2(16, 8), Vec2(8, 8),   Vec2(16, 8)};

// The frame at (100, 300), 300 x 120, rows 2 x 2 + 20 = 24 high, so its
// columns are 48 wide and its middle row 72 high.
const Vec2 At(100, 300);
const Vec2 Size(300, 120);
constexpr float Row = 24.0f;
constexpr float Column = 48.0f;

class UIWindowSkinGL : public TUIFixture<>
{
protected:
    static void SetUpTestSuite() { StartLineRender(); }
    static void TearDownTestSuite() { StopLineRender(); }

    void SetUp() override
    {
        TUIFixture<>::SetUp();
        REQUIRE_RENDERER();
        GLineRender.m_alphaScale = 1.0f;
        m_skin = Ptr<CUIWindowSkin>(new CUIWindowSkin);
        m_skin->m_font = String("generic");
        m_skin->m_padding = 2.0f;
    }
    void TearDown() override
    {
        m_skin = nullptr;
        GVuriviruManager.Shutdown();
        TUIFixture<>::TearDown();
    }

    // Draws the frame style and checks the back buffer.
    void DrawAndCheck()
    {
        ASSERT_TRUE(m_skin->RenderStyle(String("frame"), At, Size, 0xFFFFFFFFu));
        DrawFrame();
        const std::vector<SPixel> pixels = ReadBackBuffer();
        const float left[3] = {At.x, At.x + Column, At.x + Size.x - Column};
        const float width[3] = {Column, Size.x - 2 * Column, Column};
        const float top[3] = {At.y, At.y + Row, At.y + Size.y - Row};
        const float height[3] = {Row, Size.y - 2 * Row, Row};
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                const unsigned x = static_cast<unsigned>(left[column] + width[column] / 2);
                const unsigned y = static_cast<unsigned>(Height - (top[row] + height[row] / 2));
                EXPECT_EQ(PixelAt(pixels, x, y), Colours[row * 3 + column]) << "piece " << row * 3 + column;
            }
        }
        // The left column in every row: the run of its colour from the
        // frame's left edge.
        for (int row = 0; row < 3; ++row)
        {
            const unsigned y = static_cast<unsigned>(Height - (top[row] + height[row] / 2));
            unsigned run = 0;
            while (PixelAt(pixels, static_cast<unsigned>(At.x) + run, y) == Colours[row * 3] && run < 200)
                ++run;
            EXPECT_LE(std::abs(static_cast<int>(run) - static_cast<int>(Column)), 1) << "row " << row;
        }
    }

    Ptr<CUIWindowSkin> m_skin;
};

TEST_F(UIWindowSkinGL, NinePartFrameOfOneColourTexturesLandsPieceByPiece)
{
    std::vector<std::unique_ptr<CSolidTexture>> textures;
    CUIWindowSkin::CSkinStyle& style = m_skin->CreateStyle(String("frame"), CUIWindowSkin::SKIN_STYLE_FRAME9);
    for (int i = 0; i < 9; ++i)
    {
        const unsigned w = static_cast<unsigned>(PieceSizes[i].x);
        const unsigned h = static_cast<unsigned>(PieceSizes[i].y);
        textures.push_back(std::make_unique<CSolidTexture>(Colours[i], w, h));
        CUIImageInfo image(textures.back()->Get());
        image.m_flag = true; // the test owns the texture: the style takes no reference
        style.m_images.PushBack(image);
    }
    DrawAndCheck();
}

TEST_F(UIWindowSkinGL, TheSameFrameCutFromARegisteredAtlas)
{
    // Blocks of 8 x 8 texels, three by three; entries keep half a texel
    // inside their block.
    constexpr unsigned Block = 8, Side = 3 * Block;
    std::vector<SPixel> texels(Side * Side);
    for (unsigned y = 0; y < Side; ++y)
        for (unsigned x = 0; x < Side; ++x)
            texels[y * Side + x] = Colours[(y / Block) * 3 + x / Block];
    CSolidTexture texture(texels, Side, Side);
    VuriviruAtlasPtr atlas(new CVuriviruAtlas);
    atlas->m_name = String("ui\\atlas\\ui.hat");
    // The atlas holds a reference on its texture, given back below before
    // the texture goes.
    atlas->m_texture = texture.Get();
    atlas->m_texture->AddRef(true, 0);
    const char* names[9] = {"tl", "t", "tr", "ml", "m", "mr", "bl", "b", "br"};
    for (int i = 0; i < 9; ++i)
    {
        CVuriviruAtlas::CAtlasEntry& entry = atlas->m_entries[String(names[i])];
        entry.m_uv = Vec2(((i % 3) * Block + 0.5f) / Side, ((i / 3) * Block + 0.5f) / Side);
        entry.m_uvSize = Vec2((Block - 1.0f) / Side, (Block - 1.0f) / Side);
        entry.m_pixelSize = PieceSizes[i];
    }
    GVuriviruManager.RegisterAtlas(atlas);
    ASSERT_TRUE(m_skin->SetAtlas(String("ui\\atlas\\ui.hat")));
    m_skin->CreateStyle(String("frame"), CUIWindowSkin::SKIN_STYLE_FRAME9)
        .AddTextures(String("tl"), String("t"), String("tr"), String("ml"), String("m"))
        .AddTextures(String("mr"), String("bl"), String("b"), String("br"), String());
    DrawAndCheck();
    atlas->m_texture->RemoveRef(0);
    atlas->m_texture = nullptr;
}
} // namespace
