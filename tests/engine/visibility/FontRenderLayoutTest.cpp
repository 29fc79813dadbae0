// Text layout on a renderer without a device, over fixture fonts: multi-line
// steps and empty lines, the interface fonts' rescaling, button-icon runs
// and italics from the character values, the fragments' order, shaders and
// states, and the debug boxes. Lines are read back from the renderer's
// record and from the line renderer's stream.
#include "engine/render/RenderStates.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/FontRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/FontRenderHelper.h"
#include "tests/engine/resource/LooseTextures.h"
#include "tests/engine/visibility/FontRenderFixture.h"
#include "tests/engine/visibility/LineRenderFixture.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Prints short texts in fonts with round metrics and compares the vertices written with positions
// worked out by hand. The fixture supplies the fonts and one image for every button, and the tests
// print through its helpers or call the renderer directly. Results come from the fragment stream
// or from m_printed, which also holds lines that drew nothing. The y axis points up: a line's
// position is its top left, and glyphs hang below it. Where successive cases are read by fragment
// index, NewFrame comes between them so that the indices start at 0 again.
extern CVar VUIFont;
extern CVar VUIFontMultiLineGap;
extern CVar VUIFontVerticalShift;
extern CVar VDebugUIForms;

namespace
{
using namespace FontTestSupport;

constexpr float LineHeight = 32.0f;
constexpr unsigned Colour = 0xFF336699u;
// A character value's top byte says how the character is drawn: 0 plain, 33 slanted, a button's
// number plus one for an icon run. The low 24 bits are the colour of a character inside a run, so
// Button(4, 0x00FF00) is 0x0500FF00.
constexpr uint32_t Italic = 33u << 24;
// The value of a character in a run of that button number.
constexpr uint32_t Button(int index, uint32_t rgb = 0) { return static_cast<uint32_t>(index + 1) << 24 | rgb; }

// A 10-pixel advance and an 8 x 12 glyph for A, B and C, the space 5 wide.
FontWriter::SFontFile FixtureFont(const std::string& name, unsigned pages = 1)
{
    FontWriter::SFontFile font = Font(name, {}, pages);
    font.common.lineHeight = static_cast<uint16_t>(LineHeight);
    // Glyph offsets are 0, so a plain quad's top left is the pen itself. The advance of 10 differs
    // from the width of 8, which tells a position taken from the advance apart from one taken from
    // the width. B moves to page 1 in fonts of two or more pages and C to page 2 in fonts of three
    // or more; otherwise everything is on page 0.
    font.chars = {Char(32, 0, 0, 8, 12, 0, 0, 5, 0), Char(65, 0, 0, 8, 12, 0, 0, 10, 0),
                  Char(66, 0, 0, 8, 12, 0, 0, 10, static_cast<uint8_t>(pages > 1 ? 1 : 0)),
                  Char(67, 0, 0, 8, 12, 0, 0, 10, static_cast<uint8_t>(pages > 2 ? 2 : 0))};
    return font;
}

class FontRenderLayout : public TGlobalStateTest<LineRenderFixture>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest::SetUp();
        GFontRender.Init();
        m_fonts.Add("plain", FixtureFont("plain"));
        m_fonts.Add("vx_test", FixtureFont("vx_test"));
        m_fonts.Add("three", FixtureFont("three", 3));
        // Every button is an atlas image twice as wide as high.
        // (The fake render side is not installed: it only takes the size
        // the loose texture would have there.)
        m_image = m_textures.Add(m_unusedRender, "atlas_image", 64, 32);
        ASSERT_NE(m_image, nullptr);
        // The image's rectangle starts at UV (0.25, 0.5) and measures 0.125 by 0.0625, so its far
        // corner is (0.375, 0.5625). The numbers differ between the axes, so a swapped axis shows
        // up.
        for (const char* name : CFontRender::ButtonNames)
            m_host.m_images[name] =
                SFontAtlasImage{m_image, Vec2(0.25f, 0.5f), Vec2(0.125f, 0.0625f), Vec2(64.0f, 32.0f)};
        GFontRenderHost.Install(m_host);
        // Emptied before recording starts, so that m_printed[0] is the test's own first line.
        GFontRender.m_printed.Clear();
        GFontRender.m_recording = true;
    }
    void TearDown() override
    {
        GFontRender.m_recording = false;
        GFontRender.m_printed.Clear();
        // LabelsBehindTheCameraPrintNothing has already uninstalled the host by this point, so
        // Uninstall has to accept a host that is no longer installed.
        GFontRenderHost.Uninstall(m_host);
        // The renderer shuts down before the images and resource managers it draws from, and the
        // font files go last.
        GFontRender.Shutdown();
        m_textures.Release();
        GTexRes.Shutdown();
        GFontRes.Shutdown();
        m_fonts.Remove();
        TGlobalStateTest::TearDown();
    }

    static TDynArray<unsigned> Values(const std::vector<uint32_t>& values)
    {
        TDynArray<unsigned> array;
        for (uint32_t value : values)
            array.PushBack(value);
        return array;
    }
    // Prints at (100, 200) with depth 0, reading values from index 0. Tests expect 8-pixel quads
    // from "plain", so they depend on the starting value of VUIFont not matching that name.
    static unsigned Print(const char* text, const char* font = "plain", TDynArray<unsigned>* values = nullptr,
                          CFontRender::EFontFlags flags = CFontRender::FONT_FLAG_NONE, ESortGroup group = SG_HUD3)
    {
        return GFontRender.Print(Vec2(100.0f, 200.0f), Colour, text, String(font), flags, group, 1.0f, 0.0f, values, 0);
    }
    static unsigned PrintMultiLine(const char* text, CFontRender::ETextSmallBr smallBr,
                                   CFontRender::ETextAlign align = CFontRender::TEXT_ALIGN_LEFT)
    {
        return GFontRender.PrintMultiLine(Vec2(100.0f, 200.0f), Colour, text, String("plain"),
                                          CFontRender::FONT_FLAG_NONE, align, SG_HUD3, 1.0f, 0.0f, nullptr, 1.0f,
                                          smallBr);
    }
    // The x of the four corners of the glyph quad at vertex index first
    // (top-left, bottom-left, top-right, bottom-right).
    std::vector<float> GlyphXs(const SFragmentObject& fragment, unsigned glyph) const
    {
        // A glyph has six vertices, of which 3 and 4 repeat the top-right and bottom-left corners;
        // 0, 1, 2 and 5 are the four distinct ones.
        const UtilVertex* v = Vertices(fragment) + 6 * glyph;
        return {v[0].m_pos.x, v[1].m_pos.x, v[2].m_pos.x, v[5].m_pos.x};
    }

    CFontFiles m_fonts;
    CTestFontRenderHost m_host;
    CFakeResourceRender m_unusedRender;
    CLooseTextures m_textures;
    // Lent by m_textures and used until TearDown releases it.
    CTextureRes* m_image = nullptr;
};

TEST_F(FontRenderLayout, EmptyTextPrintsNothingAndMeasuresOneLine)
{
    EXPECT_EQ(Print(""), 0u);
    EXPECT_EQ(PrintMultiLine("", CFontRender::TEXT_SMALL_BR_ON), 0u);
    EXPECT_EQ(FragmentCount(), 0u);
    EXPECT_EQ(GFontRender.GetSize("", String("plain")), 0.0f);
    EXPECT_EQ(GFontRender.GetSize(L"", String("plain")), 0.0f);
    // Halves the 32-pixel line to 16. An empty text still measures one scaled line high, though it
    // has no width.
    GFontRender.GetFontRes(String("plain"))->m_scale = 0.5f;
    EXPECT_EQ(GFontRender.GetSizeMultiline("", String("plain")), Vec2(0.0f, 16.0f));
    EXPECT_EQ(GFontRender.GetSizeMultiline(L"", String("plain")), Vec2(0.0f, 16.0f));
}

TEST_F(FontRenderLayout, OneCharacterAndANewlineIsOneLine)
{
    // Starts at -1 so that the 0 expected below must really have been written.
    int empty = -1;
    EXPECT_EQ(FontRenderHelper::GetSizeMultiline("A\n", String("plain"), &empty), Vec2(10.0f, LineHeight));
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(FontRenderHelper::GetSizeMultiline(L"A\n", String("plain"), &empty), Vec2(10.0f, LineHeight));
    // The newline at the end opens no second line: one fragment is drawn, and the height above is
    // 32, not 64.
    EXPECT_EQ(PrintMultiLine("A\n", CFontRender::TEXT_SMALL_BR_ON), 1u);
    EXPECT_EQ(FragmentCount(), 1u);
}

TEST_F(FontRenderLayout, EmptyLinesTakeTheStepTheirModeGives)
{
    // A full step is 32 and a small break is 16. With small breaks B lands at 200 - 32 - 16 = 152,
    // with full ones at 200 - 64 = 136. Keeping the bottom lowers the whole block by the 16 saved,
    // so B is back at 136 and A starts at 184. Keeping the centre lowers it by half of that, 8. A
    // line of spaces takes a full step and adds a fragment of its own.
    const struct
    {
        const char* name;
        const char* text;
        CFontRender::ETextSmallBr smallBr;
        float firstY;
        float lastY;
        unsigned fragments;
    } cases[] = {
        {"small breaks", "A\n\nB", CFontRender::TEXT_SMALL_BR_ON, 200.0f, 152.0f, 2},
        {"full breaks", "A\n\nB", CFontRender::TEXT_SMALL_BR_OFF, 200.0f, 136.0f, 2},
        {"bottom kept", "A\n\nB", CFontRender::TEXT_SMALL_BR_KEEP_BOTTOM, 184.0f, 136.0f, 2},
        {"centre kept", "A\n\nB", CFontRender::TEXT_SMALL_BR_KEEP_CENTER, 192.0f, 144.0f, 2},
        {"spaces are not empty", "A\n  \nB", CFontRender::TEXT_SMALL_BR_ON, 200.0f, 136.0f, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewFrame();
        GFontRender.m_printed.Clear();
        EXPECT_EQ(PrintMultiLine(c.text, c.smallBr), c.fragments);
        // The blank line is recorded too, which is why B is at index 2 in every case.
        ASSERT_EQ(GFontRender.m_printed.Count(), 3u);
        EXPECT_EQ(GFontRender.m_printed[0].m_position.y, c.firstY);
        EXPECT_STREQ(GFontRender.m_printed[2].m_text.c_str(), "B");
        EXPECT_EQ(GFontRender.m_printed[2].m_position.y, c.lastY);
        // B is printed last, and its glyph offset of 0 puts its first vertex exactly at the line's
        // y.
        EXPECT_EQ(Vertices(Fragment(FragmentCount() - 1))[0].m_pos.y, c.lastY);
    }
    int empty = 0;
    // The measured height counts the blank line in full, 3 * 32 = 96, and the number of empty
    // lines is reported separately.
    EXPECT_EQ(FontRenderHelper::GetSizeMultiline("A\n\nB", String("plain"), &empty), Vec2(10.0f, 96.0f));
    EXPECT_EQ(empty, 1);
}

TEST_F(FontRenderLayout, LinesAlignInTheWidestLine)
{
    // The widest line is 30 and the short one 10, leaving 20 spare: centring moves the short line
    // by 10, right alignment by 20. The widest line stays at 100 in each mode.
    const struct
    {
        CFontRender::ETextAlign align;
        float shortX;
    } cases[] = {
        {CFontRender::TEXT_ALIGN_LEFT, 100.0f},
        {CFontRender::TEXT_ALIGN_CENTER, 110.0f},
        {CFontRender::TEXT_ALIGN_RIGHT, 120.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.align);
        GFontRender.m_printed.Clear();
        PrintMultiLine("AAA\nA", CFontRender::TEXT_SMALL_BR_OFF, c.align);
        ASSERT_EQ(GFontRender.m_printed.Count(), 2u);
        EXPECT_EQ(GFontRender.m_printed[0].m_position.x, 100.0f);
        EXPECT_EQ(GFontRender.m_printed[1].m_position.x, c.shortX);
    }
}

TEST_F(FontRenderLayout, InterfaceFontsAreNarrowedWhileThePenKeepsWholeAdvances)
{
    const struct
    {
        const char* name;
        const char* uiFont;
        const char* font;
        float glyphWidth;
    } cases[] = {
        {"UI font", "vx", "vx_test", 6.4f},
        {"other font", "vx", "plain", 8.0f},
        {"every named font with ui_font empty", "", "plain", 6.4f},
    };
    // A narrowed glyph is 0.8 of its width, 8 * 0.8 = 6.4. The advance stays at 10, so the second
    // glyph starts at 110 and "AA" measures 20 whether or not the font is narrowed.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(VUIFont.Set(String(c.uiFont)));
        NewFrame();
        ASSERT_EQ(Print("AA", c.font), 1u);
        const std::vector<float> second = GlyphXs(Fragment(0), 1);
        EXPECT_FLOAT_EQ(second[0], 110.0f);
        EXPECT_FLOAT_EQ(second[2] - second[0], c.glyphWidth);
        EXPECT_EQ(GFontRender.GetSize("AA", String(c.font)), 20.0f);
    }
}

TEST_F(FontRenderLayout, AdjacentButtonTagsMakeOneRunClosedAtTheTextsEnd)
{
    // Tags 5 and 7 (buttons 4 and 6) on the last two characters: one run of
    // button 4 from the pen at the second character to the final pen.
    TDynArray<unsigned> values = Values({0, Button(4, 0x00FF00), Button(6)});
    // No plain character follows the run, so the end of the text has to close it. The icon comes
    // first and the glyphs after it.
    ASSERT_EQ(Print("AAA", "plain", &values), 2u);
    const SFragmentObject& icon = Fragment(0);
    EXPECT_EQ(icon.m_count, 6u);
    const float h = LineHeight;
    // The run spans 110 to 125.84 and the icon 206.4 down to 164.8, which is 41.6 high. At 2 : 1
    // it is 83.2 wide around 117.92, from 76.32 to 159.52, well beyond the run on both sides.
    const float left = 110.0f, right = 130.0f - 0.13f * h;
    const float top = 200.0f + 0.2f * h, bottom = 200.0f - (0.9f * h + 0.2f * h);
    // Button 4 keeps its image's aspect (2 : 1), centred on the run.
    const float centre = (left + right) * 0.5f, half = (top - bottom) * 2.0f * 0.5f;
    const UtilVertex* v = Vertices(icon);
    EXPECT_FLOAT_EQ(v[0].m_pos.x, centre - half);
    EXPECT_FLOAT_EQ(v[5].m_pos.x, centre + half);
    EXPECT_FLOAT_EQ(v[0].m_pos.y, top);
    EXPECT_FLOAT_EQ(v[1].m_pos.y, bottom);
    // The run's characters are drawn shrunk in the value's colour, the
    // text's alpha kept.
    const UtilVertex* glyph = Vertices(Fragment(1)) + 6;
    EXPECT_EQ(glyph[0].m_color, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(glyph[0].m_pos.x, 110.0f + 0.4f);
    EXPECT_FLOAT_EQ(glyph[0].m_pos.y, 200.0f - 0.6f);
    // The glyph is drawn at 0.9 of its size, moved 0.4 right and 0.6 down: 8 pixels become 7.2,
    // from 110.4 to 117.6.
    EXPECT_FLOAT_EQ(glyph[5].m_pos.x, 110.0f + 8.0f * 0.9f + 0.4f);
    // The character before the run keeps the text's own colour.
    EXPECT_EQ(Vertices(Fragment(1))[0].m_color, Colour);
}

TEST_F(FontRenderLayout, ButtonZeroStretchesAndOthersKeepTheirAspect)
{
    const struct
    {
        int button;
        float topOffset;
        bool stretched;
    } cases[] = {{0, 0.07f, true}, {6, 0.2f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        NewFrame();
        // The plain third character closes the run at its pen, 120, so the icon's space ends at
        // 120 - 4.16 = 115.84.
        TDynArray<unsigned> values = Values({Button(c.button), Button(c.button), 0});
        ASSERT_EQ(Print("AAA", "plain", &values), 2u);
        const float h = LineHeight;
        const float left = 100.0f, right = 120.0f - 0.13f * h;
        const float top = 200.0f + c.topOffset * h, bottom = 200.0f - (0.9f * h + c.topOffset * h);
        // Button 0 fills the run exactly, from 100 to 115.84. Button 6 is 41.6 high and so 83.2
        // wide, from 66.32 to 149.52. Since the image is 2 : 1, half its width equals its height.
        const float centre = (left + right) * 0.5f, half = (top - bottom) * 2.0f * 0.5f;
        const UtilVertex* v = Vertices(Fragment(0));
        EXPECT_FLOAT_EQ(v[0].m_pos.x, c.stretched ? left : centre - half);
        EXPECT_FLOAT_EQ(v[5].m_pos.x, c.stretched ? right : centre + half);
        EXPECT_FLOAT_EQ(v[0].m_pos.y, top);
    }
}

TEST_F(FontRenderLayout, InterfaceIconsAreLoweredByTheVerticalShift)
{
    ASSERT_TRUE(VUIFontMultiLineGap.Set(2.0f));
    ASSERT_TRUE(VUIFontVerticalShift.Set(0.25f));
    TDynArray<unsigned> values = Values({Button(0)});
    ASSERT_EQ(Print("A", "vx_test", &values), 2u);
    // L holds the gap once, H once more and the shift: 32 * 2 * 2 * 0.75.
    const float h = 96.0f;
    // With a height of 96 the icon reaches from 206.72 down to 106.88. The 0.97 is the usual 0.9
    // plus button 0's own margin of 0.07.
    EXPECT_FLOAT_EQ(Vertices(Fragment(0))[0].m_pos.y, 200.0f + 0.07f * h);
    EXPECT_FLOAT_EQ(Vertices(Fragment(0))[1].m_pos.y, 200.0f - 0.97f * h);
}

TEST_F(FontRenderLayout, ItalicsSlantTheirQuadsAndKeepTheirAdvance)
{
    TDynArray<unsigned> values = Values({0, Italic, 0});
    ASSERT_EQ(Print("AAA", "plain", &values), 1u);
    // The slant comes from the line's height, not the glyph's: 0.12 * 32 = 3.84. The top edge
    // moves right and the bottom edge left by that much, so the italic A has its left corners at
    // 113.84 and 106.16, while the next pen stays at 120.
    const float k = 0.12f * LineHeight;
    const std::vector<float> plain = GlyphXs(Fragment(0), 0);
    const std::vector<float> italic = GlyphXs(Fragment(0), 1);
    const std::vector<float> after = GlyphXs(Fragment(0), 2);
    EXPECT_EQ(plain, (std::vector<float>{100.0f, 100.0f, 108.0f, 108.0f}));
    EXPECT_FLOAT_EQ(italic[0], 110.0f + k); // top-left
    EXPECT_FLOAT_EQ(italic[1], 110.0f - k); // bottom-left
    EXPECT_FLOAT_EQ(italic[2], 118.0f + k); // top-right
    EXPECT_FLOAT_EQ(italic[3], 118.0f - k); // bottom-right
    EXPECT_EQ(after[0], 120.0f);
}

TEST_F(FontRenderLayout, FragmentsCountIconRunsAndPagesUsed)
{
    // Pages 0 and 2 of a three-page font, and one icon run.
    TDynArray<unsigned> values = Values({Button(3), 0});
    // One icon run plus pages 0 and 2 makes three fragments; page 1 has no character in the text
    // and adds none.
    EXPECT_EQ(Print("AC", "three", &values), 3u);
    ASSERT_EQ(FragmentCount(), 3u);
    EXPECT_EQ(Fragment(0).m_count, 6u);
    EXPECT_EQ(Vertices(Fragment(2))[0].m_pos.x, 110.0f) << "C, on page 2, after A";
}

TEST_F(FontRenderLayout, QuadsAreWrittenInTheirCornerOrder)
{
    TDynArray<unsigned> values = Values({Button(0)});
    ASSERT_EQ(Print("A", "plain", &values), 2u);
    // The text's end closes the run at pen 110, so the icon spans 100 to 105.84 across and 202.24
    // down to 168.96.
    const float right = 100.0f + 10.0f - 0.13f * LineHeight;
    const float top = 200.0f + 0.07f * LineHeight, bottom = 200.0f - 0.97f * LineHeight;
    // Icon: top-left, bottom-left, bottom-right, top-left, bottom-right,
    // top-right, with the image's corners.
    const float icon[6][4] = {{100, top, 0.25f, 0.5f},          {100, bottom, 0.25f, 0.5625f},
                              {right, bottom, 0.375f, 0.5625f}, {100, top, 0.25f, 0.5f},
                              {right, bottom, 0.375f, 0.5625f}, {right, top, 0.375f, 0.5f}};
    const UtilVertex* v = Vertices(Fragment(0));
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].m_pos.x, icon[i][0]);
        EXPECT_FLOAT_EQ(v[i].m_pos.y, icon[i][1]);
        EXPECT_FLOAT_EQ(v[i].m_uv.x, icon[i][2]);
        EXPECT_FLOAT_EQ(v[i].m_uv.y, icon[i][3]);
        EXPECT_EQ(v[i].m_color, Colour);
    }
    // Glyph: top-left, bottom-left, top-right, top-right, bottom-left,
    // bottom-right (plain text, so the corners are the font's).
    NewFrame();
    ASSERT_EQ(Print("A"), 1u);
    const float glyph[6][2] = {{100, 200}, {100, 188}, {108, 200}, {108, 200}, {100, 188}, {108, 188}};
    // The order differs from the icon's: vertex 5 is the bottom right here and the top right
    // there. Both lie on the right edge, which is why other tests can read the right x from vertex
    // 5 of either kind.
    const UtilVertex* g = Vertices(Fragment(0));
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(g[i].m_pos.x, glyph[i][0]);
        EXPECT_EQ(g[i].m_pos.y, glyph[i][1]);
    }
}

TEST_F(FontRenderLayout, ShadersStatesAndConstantsOfIconsAndGlyphs)
{
    const struct
    {
        const char* name;
        CFontRender::EFontFlags flags;
        ESortGroup group;
        uint8_t iconBlend;
        uint8_t glyphBlend;
        const char* glyphShader;
    } cases[] = {
        {"plain", CFontRender::FONT_FLAG_NONE, SG_HUD3, BS_OPAQUE_RGB, BS_ALPHA_RGB, "font"},
        {"outline", CFontRender::FONT_FLAG_OUTLINE, SG_HUD3, BS_OPAQUE_RGB, BS_ALPHA_RGB, "font//OUTLINE"},
        {"Vuriviru text", CFontRender::FONT_FLAG_NONE, SG_VuriviruText, BS_INV_DEST_ALPHA, BS_OPAQUE, "font"},
    };
    m_host.m_shiftPerDepth = 0.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewFrame();
        // Tagging just the first character gives one icon fragment and one glyph fragment to
        // compare.
        TDynArray<unsigned> values = Values({Button(2), 0});
        ASSERT_EQ(Print("AA", "plain", &values, c.flags, c.group), 2u);
        const SFragmentObject& icon = Fragment(0);
        const SFragmentObject& glyphs = Fragment(1);
        EXPECT_EQ(icon.m_blendState, c.iconBlend);
        EXPECT_EQ(glyphs.m_blendState, c.glyphBlend);
        EXPECT_EQ(icon.m_depthStencilState, DSS_3);
        EXPECT_EQ(glyphs.m_depthStencilState, DSS_3);
        EXPECT_EQ(icon.m_sortGroup, c.group);
        // The icon keeps the plain shader even when the text is outlined; the outline variant
        // applies to the glyphs.
        EXPECT_EQ(ShaderPath(icon.m_shader), "font");
        EXPECT_EQ(ShaderPath(glyphs.m_shader), c.glyphShader);
        EXPECT_EQ(icon.m_textures[0], m_image->GetRenderObjectIndex());
        const float* offset = Constant(glyphs, "FontUVOffset");
        // The constant is checked for outlined text alone. It holds two offsets, (1/256, 0) and
        // (0, 1/256), one along each axis.
        if (c.flags & CFontRender::FONT_FLAG_OUTLINE)
        {
            ASSERT_NE(offset, nullptr);
            EXPECT_FLOAT_EQ(offset[0], 1.0f / 256.0f);
            EXPECT_EQ(offset[1], 0.0f);
            EXPECT_EQ(offset[2], 0.0f);
            EXPECT_FLOAT_EQ(offset[3], 1.0f / 256.0f);
        }
    }
}

TEST_F(FontRenderLayout, EachPrintCarriesTheHostsStereoShift)
{
    m_host.m_shiftPerDepth = 0.5f;
    TDynArray<unsigned> values = Values({Button(2), 0});
    ASSERT_EQ(GFontRender.Print(Vec2(0.0f, 0.0f), Colour, "AA", String("plain"), CFontRender::FONT_FLAG_NONE, SG_HUD3,
                                1.0f, 6.0f, &values, 0),
              2u);
    // The host returns 0.5 * 6 = 3 for this depth, and both the icon and the glyph fragment must
    // carry it, or the two would separate in stereo.
    for (unsigned i = 0; i < 2; ++i)
    {
        ASSERT_NE(Constant(Fragment(i), "FontStereoShift"), nullptr);
        EXPECT_EQ(*Constant(Fragment(i), "FontStereoShift"), 3.0f);
    }
}

TEST_F(FontRenderLayout, DebugFormsOutlineEachLinesBox)
{
    ASSERT_TRUE(VDebugUIForms.Set(1));
    PrintMultiLine("AAA\nA", CFontRender::TEXT_SMALL_BR_OFF);
    // Per line: its box (8 line vertices), then its glyphs.
    ASSERT_EQ(FragmentCount(), 4u);
    // Each box has its own line's width, 30 and then 10, not that of the widest line, and reaches
    // 32 down from the line's top. The boxes are fragments 0 and 2 because each line's glyphs
    // follow its box.
    const struct
    {
        unsigned fragment;
        Vec2 lo, hi;
    } boxes[] = {{0, Vec2(100.0f, 168.0f), Vec2(130.0f, 200.0f)}, {2, Vec2(100.0f, 136.0f), Vec2(110.0f, 168.0f)}};
    for (const auto& box : boxes)
    {
        SCOPED_TRACE(box.fragment);
        const SFragmentObject& fragment = Fragment(box.fragment);
        ASSERT_EQ(fragment.m_count, 8u);
        EXPECT_EQ(fragment.m_sortGroup, SG_HUD3);
        // Vertex 0 is the low corner and vertex 4 the opposite, high one, so these two fix the
        // whole box.
        const UtilVertex* v = Vertices(fragment);
        EXPECT_EQ(v[0].m_color, 0xFFFF0000u);
        EXPECT_EQ(v[0].m_pos.x, box.lo.x);
        EXPECT_EQ(v[0].m_pos.y, box.lo.y);
        EXPECT_EQ(v[4].m_pos.x, box.hi.x);
        EXPECT_EQ(v[4].m_pos.y, box.hi.y);
    }
}

TEST_F(FontRenderLayout, EveryRunOfALongLineIsDrawn)
{
    // 17 runs: a button character, then a plain one, 17 times.
    std::string text;
    std::vector<uint32_t> tags;
    for (int run = 0; run < 17; ++run)
    {
        text += "AA";
        // The run number reaches 16 at most, so the remainder leaves it unchanged and each run has
        // a different button.
        tags.push_back(Button(run % 27));
        tags.push_back(0);
    }
    TDynArray<unsigned> values = Values(tags);
    // 17 icons plus one fragment for all the glyphs, which share a page.
    ASSERT_EQ(Print(text.c_str(), "plain", &values), 18u);
    ASSERT_EQ(FragmentCount(), 18u);
    // The last run starts at its character's pen.
    const UtilVertex* last = Vertices(Fragment(16));
    // Run 16 starts at character 32, whose pen is 100 + 32 * 10 = 420. The centre is compared,
    // 422.92, because it is the same whether an icon is stretched or keeps its aspect.
    const float left = 100.0f + 320.0f, right = left + 10.0f - 0.13f * LineHeight;
    EXPECT_FLOAT_EQ((last[0].m_pos.x + last[5].m_pos.x) * 0.5f, (left + right) * 0.5f);
}

TEST_F(FontRenderLayout, CharactersPastTheValueArrayPrintPlain)
{
    // Three values for ten characters: the first three slant, the rest are
    // plain, and nothing past the array is read.
    TDynArray<unsigned> values = Values({Italic, Italic, Italic});
    ASSERT_EQ(Print("AAAAAAAAAA", "plain", &values), 1u);
    const float k = 0.12f * LineHeight;
    // Glyph 2 still slants, its top left at 120 + 3.84; glyph 3 is upright at 130.
    for (unsigned i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<float> x = GlyphXs(Fragment(0), i);
        const float pen = 100.0f + 10.0f * static_cast<float>(i);
        EXPECT_FLOAT_EQ(x[0], i < 3 ? pen + k : pen);
        EXPECT_FLOAT_EQ(x[1], i < 3 ? pen - k : pen);
    }
    // A first value past the array's end: the whole line is plain.
    NewFrame();
    // The last argument is the index of the line's first value, here 5 in an array of 3.
    ASSERT_EQ(GFontRender.Print(Vec2(100.0f, 200.0f), Colour, "AA", String("plain"), CFontRender::FONT_FLAG_NONE,
                                SG_HUD3, 1.0f, 0.0f, &values, 5),
              1u);
    EXPECT_EQ(GlyphXs(Fragment(0), 0)[0], 100.0f);
}

TEST_F(FontRenderLayout, MultiLineValuesFollowTheWholeText)
{
    // The second line's first character is value 3 of the whole text.
    TDynArray<unsigned> values = Values({0, 0, 0, Italic});
    GFontRender.PrintMultiLine(Vec2(100.0f, 200.0f), Colour, "AA\nA", String("plain"), CFontRender::FONT_FLAG_NONE,
                               CFontRender::TEXT_ALIGN_LEFT, SG_HUD3, 1.0f, 0.0f, &values, 1.0f,
                               CFontRender::TEXT_SMALL_BR_OFF);
    ASSERT_EQ(FragmentCount(), 2u);
    EXPECT_EQ(GlyphXs(Fragment(0), 1)[0], 110.0f);
    EXPECT_FLOAT_EQ(GlyphXs(Fragment(1), 0)[0], 100.0f + 0.12f * LineHeight);
}

TEST_F(FontRenderLayout, LabelsBehindTheCameraPrintNothing)
{
    // A projected label lands at origin plus world position plus pixel offset: x is 300 + 1 + 5 =
    // 306 and y is 400 + 2 + 6 = 408. The first label has z = -1, which the host refuses to
    // project.
    m_host.m_screenOrigin = Vec2(300.0f, 400.0f);
    EXPECT_EQ(GFontRender.Print3D(Vec3(1.0f, 2.0f, -1.0f), Colour, "AA", String("plain"), CFontRender::FONT_FLAG_NONE,
                                  Vec2(5.0f, 6.0f), SG_HUD3),
              0u);
    EXPECT_EQ(FragmentCount(), 0u);
    EXPECT_EQ(GFontRender.Print3D(Vec3(1.0f, 2.0f, 3.0f), Colour, L"AA", String("plain"), CFontRender::FONT_FLAG_NONE,
                                  Vec2(5.0f, 6.0f), SG_HUD3),
              1u);
    ASSERT_EQ(FragmentCount(), 1u);
    EXPECT_EQ(Vertices(Fragment(0))[0].m_pos.x, 306.0f);
    EXPECT_EQ(Vertices(Fragment(0))[0].m_pos.y, 408.0f);
    // Both labels are recorded at their world positions; only the second
    // added fragments.
    ASSERT_EQ(GFontRender.m_printed.Count(), 2u);
    EXPECT_TRUE(GFontRender.m_printed[1].m_world);
    EXPECT_EQ(GFontRender.m_printed[0].m_fragmentCount, 0u);
    EXPECT_EQ(GFontRender.m_printed[1].m_fragmentCount, 1u);
    // Without a host nothing can be projected.
    GFontRenderHost.Uninstall(m_host);
    // This world position printed a fragment a moment ago, so the 0 comes from the missing host
    // and not from the point.
    EXPECT_EQ(GFontRender.Print3D(Vec3(1.0f, 2.0f, 3.0f), Colour, "AA", String("plain"), CFontRender::FONT_FLAG_NONE,
                                  Vec2(0.0f, 0.0f), SG_HUD3),
              0u);
}
} // namespace
