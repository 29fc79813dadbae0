// The font renderer's button images over the resource tests' fake render
// side, which gives textures their sizes: the spare slot, slots filled from
// the atlas the host lends or from loose textures, what Shutdown releases;
// and the font height, which no interface rescaling touches.
#include "engine/resource/FontRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/visibility/FontRender.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/LooseTextures.h"
#include "tests/engine/visibility/FontRenderFixture.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// The tests fill button slots through GetButtonRes and check where each image came from: the
// installed host's m_images, or loose textures registered with the fake render side. Slots live in
// the global GFontRender and stay filled once looked up, so a test must set up its textures, host
// images and settings before its first lookup, and teardown must empty the slots for the next
// test. The last test leaves buttons aside and changes these settings to see which of them reach
// the font height.
extern CVar VUITexturesAtlas;
extern CVar VUIFontRescaleHeight;
extern CVar VUIFontMultiLineGap;
extern CVar VUIFont;

namespace
{
class FontRenderButtons : public TFakeRenderTest<TGlobalStateTest<::testing::Test>>
{
protected:
    void SetUp() override
    {
        TFakeRenderTest::SetUp();
        GFontRenderHost.Install(m_host);
    }
    void TearDown() override
    {
        // The order matters: a filled loose slot holds a reference on its texture, so GFontRender
        // gives those up before the textures and their manager go.
        GFontRenderHost.Uninstall(m_host);
        GFontRender.Shutdown();
        m_textures.Release();
        GTexRes.Shutdown();
        GFontRes.Shutdown();
        m_fonts.Remove();
        TFakeRenderTest::TearDown();
    }

    // Loose textures of every button's name, 32 x 16 pixels.
    void LooseButtons()
    {
        for (const char* name : CFontRender::ButtonNames)
        {
            // Button names repeat, so the map keeps one texture per name. The tests can then
            // compare pointers for slots that share an image.
            if (!m_loose.count(name))
                m_loose[name] = m_textures.Add(m_render, name, 32, 16);
        }
    }

    CTestFontRenderHost m_host;
    CLooseTextures m_textures;
    CFontFiles m_fonts;
    // Plain pointers used for comparison; they hold no reference of their own.
    std::map<std::string, CTextureRes*> m_loose;
};

TEST_F(FontRenderButtons, IndexesOutsideTheButtonsGiveTheEmptySpare)
{
    // 27 is the first index past the last button, 26, so this and the checks below cover both
    // sides of the range.
    CUIImageInfo* spare = GFontRender.GetButtonRes(27);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->m_texture, nullptr);
    EXPECT_EQ(GFontRender.GetButtonRes(-1), spare);
    EXPECT_EQ(GFontRender.GetButtonRes(1000), spare);
    EXPECT_EQ(spare->m_texture, nullptr);
    EXPECT_NE(GFontRender.GetButtonRes(26), spare);
}

TEST_F(FontRenderButtons, WithoutAnAtlasButtonsAreLooseTexturesInsetByHalfATexel)
{
    LooseButtons();
    ASSERT_TRUE(VUITexturesAtlas.Set(String("")));
    // A decoy: the host offers this name with another button's texture, so a slot filled from the
    // host would fail the texture and m_flag checks.
    m_host.m_images["hud_a_pad_l_stick"] = SFontAtlasImage{m_loose["hud_a_button"], Vec2(0, 0), Vec2(1, 1), Vec2(1, 1)};
    for (int index = 0; index < CFontRender::ButtonCount; ++index)
    {
        SCOPED_TRACE(index);
        const CUIImageInfo* image = GFontRender.GetButtonRes(index);
        EXPECT_EQ(image->m_texture, m_loose[CFontRender::ButtonNames[index]]);
        EXPECT_FALSE(image->m_flag);
        EXPECT_EQ(image->m_size, Vec2(32.0f, 16.0f));
        // For 32 x 16 pixels the inset is 0.5 / 32 = 0.015625 across and 0.5 / 16 = 0.03125 down,
        // so the two axes differ and a swap would show.
        EXPECT_FLOAT_EQ(image->m_uvMin.x, 0.5f / 32.0f);
        EXPECT_FLOAT_EQ(image->m_uvMin.y, 0.5f / 16.0f);
        EXPECT_FLOAT_EQ(image->m_uvMax.x, 1.0f - 0.5f / 32.0f);
        EXPECT_FLOAT_EQ(image->m_uvMax.y, 1.0f - 0.5f / 16.0f);
    }
    EXPECT_TRUE(m_host.m_atlasAsked.empty()) << "an empty atlas name asks no atlas";
    // 25 and 1 share an image name, in two slots.
    EXPECT_NE(GFontRender.GetButtonRes(25), GFontRender.GetButtonRes(1));
    EXPECT_EQ(GFontRender.GetButtonRes(25)->m_texture, GFontRender.GetButtonRes(1)->m_texture);
}

TEST_F(FontRenderButtons, AnAtlasLackingAnEntryLeavesOnlyThatButtonLoose)
{
    CTextureRes* atlas = m_textures.Add(m_render, "ui_atlas", 256, 128);
    LooseButtons();
    for (const char* name : CFontRender::ButtonNames)
        m_host.m_images[name] = SFontAtlasImage{atlas, Vec2(0.25f, 0.5f), Vec2(0.125f, 0.25f), Vec2(32.0f, 32.0f)};
    m_host.m_images.erase("hud_a_pad_start");
    for (int index = 0; index < CFontRender::ButtonCount; ++index)
    {
        SCOPED_TRACE(index);
        const CUIImageInfo* image = GFontRender.GetButtonRes(index);
        // Slot 19 is the one whose name was erased from the host, so it must show the loose
        // texture.
        if (index == 19)
        {
            EXPECT_EQ(image->m_texture, m_loose["hud_a_pad_start"]);
            EXPECT_FALSE(image->m_flag);
            continue;
        }
        EXPECT_EQ(image->m_texture, atlas);
        EXPECT_TRUE(image->m_flag);
        EXPECT_EQ(image->m_uvMin, Vec2(0.25f, 0.5f));
        EXPECT_EQ(image->m_uvMax, Vec2(0.375f, 0.75f));
        EXPECT_EQ(image->m_size, Vec2(32.0f, 32.0f));
    }
    ASSERT_FALSE(m_host.m_atlasAsked.empty());
    EXPECT_EQ(m_host.m_atlasAsked[0], "ui\\atlas\\ui.hat");
    // A filled slot is not looked up again.
    const size_t asked = m_host.m_atlasAsked.size();
    GFontRender.GetButtonRes(3);
    EXPECT_EQ(m_host.m_atlasAsked.size(), asked);
}

TEST_F(FontRenderButtons, ShutdownReleasesLooseTexturesButNotAtlasImages)
{
    CTextureRes* atlas = m_textures.Add(m_render, "ui_atlas", 256, 128);
    LooseButtons();
    m_host.m_images["hud_a_button"] = SFontAtlasImage{atlas, Vec2(0, 0), Vec2(0.5f, 0.5f), Vec2(128.0f, 64.0f)};
    CTextureRes* loose = m_loose["hud_a_pad_back"];
    // The counts are taken before any slot is filled, so later differences come from the slots
    // alone.
    const int atlasRefs = atlas->GetRefCount();
    const int looseRefs = loose->GetRefCount();
    EXPECT_EQ(GFontRender.GetButtonRes(0)->m_texture, atlas);
    EXPECT_EQ(GFontRender.GetButtonRes(20)->m_texture, loose);
    // An atlas image adds no reference, so Shutdown must not drop one for it; a loose slot adds
    // exactly one, which Shutdown returns.
    EXPECT_EQ(atlas->GetRefCount(), atlasRefs);
    EXPECT_EQ(loose->GetRefCount(), looseRefs + 1);
    GFontRender.Shutdown();
    EXPECT_EQ(atlas->GetRefCount(), atlasRefs);
    EXPECT_EQ(loose->GetRefCount(), looseRefs);
    // The slots are empty again and fill anew.
    EXPECT_EQ(GFontRender.GetButtonRes(20)->m_texture, loose);
    // This new reference is given up by the second Shutdown, in TearDown.
    EXPECT_EQ(loose->GetRefCount(), looseRefs + 1);
}

TEST_F(FontRenderButtons, FontHeightCarriesTheRemapScaleAlone)
{
    FontWriter::SFontFile font = FontTestSupport::Font("vx_tall", {65});
    font.common.lineHeight = 32;
    m_fonts.Add("vx_tall", font);
    ASSERT_TRUE(VUIFontRescaleHeight.Set(2.0f));
    ASSERT_TRUE(VUIFontMultiLineGap.Set(3.0f));
    GFontRender.GetFontRes(String("vx_tall"))->m_scale = 0.5f;
    // 32 * 0.5 = 16. Applying the rescale of 2 would give 32, and adding the gap of 3 would give
    // 19.
    EXPECT_EQ(GFontRender.GetFontHeight(String("vx_tall")), 16.0f);
    ASSERT_TRUE(VUIFont.Set(String("")));
    EXPECT_EQ(GFontRender.GetFontHeight(String("vx_tall")), 16.0f);
}
} // namespace
