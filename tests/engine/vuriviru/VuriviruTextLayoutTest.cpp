// The layout of a text node's main slot over fixture fonts: when it is
// redone, the font family of the language, the font size search, word and
// break-anywhere lines, the no-break markers, the measures, and the node's
// size from them in the state. Letters are 10 pixels wide, the space and
// the no-break marker 5; the font "vx_sN" is N pixels high.
#include "core/localisation/LocStringTable.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/resource/FontRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalNames.h"
#include "tests/core/localisation/LocFiles.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/FontTestSupport.h"
#include "tests/engine/resource/LooseTextures.h"
#include "tests/engine/visibility/FontRenderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

extern CVar VUIFont;
extern CVar VUIFontDefault;
extern CVar VLanguageSentenceSplitAnywhere;
extern CVar VUIFontMultiLineGap;
extern CVar VUIFontRescaleKerning;

namespace
{
std::wstring Units(const UniString& text) { return std::wstring(text.c_str(), static_cast<size_t>(text.Length())); }

FontWriter::SFontFile FixtureFont(const std::string& name, uint16_t height)
{
    using namespace FontTestSupport;
    FontWriter::SFontFile font = Font(name, {});
    font.common.lineHeight = height;
    font.chars.push_back(Char(32, 0, 0, 4, 12, 0, 0, 5));
    font.chars.push_back(Char(0xAC, 0, 0, 4, 12, 0, 0, 5));
    for (uint32_t c = 'A'; c <= 'Z'; ++c)
        font.chars.push_back(Char(c, 0, 0, 8, 12, 0, 0, 10));
    return font;
}

constexpr float TextureWidth = 1024.0f;
constexpr float TextureHeight = 512.0f;

class VuriviruTextLayout : public TFakeRenderTest<CLocFilesTest>
{
protected:
    void SetUp() override
    {
        TFakeRenderTest::SetUp();
        m_savedWidth = GRender.m_renderWidth;
        m_savedHeight = GRender.m_renderHeight;
        GRender.m_renderWidth = 1280;
        GRender.m_renderHeight = 720;
        for (uint16_t size = 16; size <= 40; ++size)
            m_fonts.Add("vx_s" + std::to_string(size), FixtureFont("vx_s" + std::to_string(size), size));
        for (const char* name : {"vx_menu", "vx_jp_menu", "vx_jp_title"})
            m_fonts.Add(name, FixtureFont(name, 20));
        m_textures.Add(m_render, "#rtvurivirutext", static_cast<uint32_t>(TextureWidth),
                       static_cast<uint32_t>(TextureHeight));
        GVuriviruManager.SetViewportState(m_rootState);
        m_root = CVuriviruObjectPtr(new CVuriviruObject(String("root")));
        m_root->timeline_length = 100.0f;
        m_node = m_root->CreateItem(String("text"));
        m_node->text_font = String("vx_s20");
        m_node->base_size_type = 2;
        m_node->base_size = Vec2(400.0f, 100.0f);
    }
    void TearDown() override
    {
        m_root->Destroy();
        m_rootState.Destroy();
        GVuriviruManager.Shutdown();
        GFontRender.UnloadFonts();
        GFontRes.Shutdown();
        m_textures.Release();
        GTexRes.Shutdown();
        m_fonts.Remove();
        GRender.m_renderWidth = m_savedWidth;
        GRender.m_renderHeight = m_savedHeight;
        TFakeRenderTest::TearDown();
    }

    void Advance() { m_root->SetDelta(false, 0.0f, m_rootState, CVuriviruAtlasPtr()); }
    const CVuriviruObject::CAbsoluteInfo& State() const { return m_node->m_absolute; }
    // The laid-out text of the node with that text, width and splitting.
    std::wstring Lines(const wchar_t* text, float width)
    {
        m_node->text = UniString(text);
        m_node->base_size = Vec2(width, 100.0f);
        m_node->text_auto_split = true;
        Advance();
        return Units(State().m_textPrepared);
    }

    CFontFiles m_fonts;
    CLooseTextures m_textures;
    CVuriviruObject::CAbsoluteInfo m_rootState;
    CVuriviruObjectPtr m_root;
    CVuriviruObjectPtr m_node;
    uint32_t m_savedWidth = 0;
    uint32_t m_savedHeight = 0;
};

TEST_F(VuriviruTextLayout, AnUnchangedTextIsNotLaidOutAgain)
{
    m_node->text = UniString(L"AB CD");
    m_node->text_small_br = true;
    Advance();
    ASSERT_EQ(State().m_textRevision, 0);
    EXPECT_EQ(State().m_textPlacement, 2) << "middle";
    for (int frame = 0; frame < 100; ++frame)
        Advance();
    EXPECT_EQ(State().m_textRevision, 0) << "a steady node measures nothing";
    m_node->base_position_vertical = GVuriviruAlignTop;
    Advance();
    EXPECT_EQ(State().m_textRevision, 0) << "the placement alone is no change";
    m_node->text = UniString(L"AB");
    Advance();
    EXPECT_EQ(State().m_textRevision, 1);
    EXPECT_EQ(State().m_textPlacement, 1) << "top, taken with the new layout";
}

TEST_F(VuriviruTextLayout, AKeyLaidOutBeforeItsTableIsReadIsLookedUpAgain)
{
    GLocStringTable.Clear();
    m_node->text = UniString(L"LOC:HINT");
    Advance();
    ASSERT_EQ(Units(State().m_textPrepared), L"HINT") << "no table yet: the key itself";
    SetFile("layout_text", L"AddString(HINT, \"JUMP\")\n");
    ASSERT_TRUE(GLocStringTable.ReadFile(String("layout_text")));
    Advance();
    EXPECT_EQ(Units(State().m_textPrepared), L"JUMP");
    const int32_t revision = State().m_textRevision;
    Advance();
    EXPECT_EQ(State().m_textRevision, revision) << "an unchanged table lays nothing out again";
    GLocStringTable.Clear();
    Advance();
    EXPECT_EQ(Units(State().m_textPrepared), L"HINT") << "the table emptied";
}

TEST_F(VuriviruTextLayout, TheLanguagesFontFamilyReplacesTheDefaultOne)
{
    const String font = VUIFont.GetValue();
    const String fallback = VUIFontDefault.GetValue();
    VUIFont.ForceSet("vx_jp");
    VUIFontDefault.ForceSet("vx");
    m_node->text = UniString(L"AB");
    m_node->text_font = String("vx_menu");
    CVuriviruObjectPtr title = m_root->CreateItem(String("title"));
    title->text = UniString(L"AB");
    title->text_font = String("vx_jp_title");
    Advance();
    EXPECT_STREQ(m_node->text_font.c_str(), "vx_jp_menu");
    EXPECT_STREQ(State().m_textFontResource.c_str(), "vx_jp_menu");
    EXPECT_STREQ(title->text_font.c_str(), "vx_jp_title");
    VUIFont.ForceSet(font);
    VUIFontDefault.ForceSet(fallback);
}

TEST_F(VuriviruTextLayout, TheFontSizeFitsTheReferenceHeight)
{
    struct SCase
    {
        const char* name;
        float reference; // pixels of the 720-pixel render height; 0 without auto scale
        int low, high;
        const char* font;
        float scale;
    };
    const SCase cases[] = {
        {"without auto scale", 0.0f, 16, 40, "vx_s", 1.0f},
        // From 28 up: 36 is the last size not above 36, 37 the last measured.
        {"K = 0.05 x 720 over 16 to 40", 36.0f, 16, 40, "vx_s36", 36.0f / 37.0f},
        // From 28 down: 21 is the last size above 20.5, 20 the last measured.
        {"from above", 20.5f, 16, 40, "vx_s21", 20.5f / 20.0f},
        {"up to the range's end", 100.0f, 16, 40, "vx_s40", 100.0f / 40.0f},
        {"min = max measures nothing", 36.0f, 20, 20, "vx_s20", 0.5f},
        {"min above max", 36.0f, 30, 20, "vx_s", 1.0f},
    };
    m_node->text_font = String("vx_s");
    int round = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_node->text_font_auto_scale = c.reference / 720.0f;
        m_node->text_font_auto_scale_min = c.low;
        m_node->text_font_auto_scale_max = c.high;
        m_node->m_absolute.m_textFontScale = 0.5f; // what a size search that measures nothing keeps
        m_node->text = UniString(round++ % 2 ? L"AB" : L"CD");
        Advance();
        EXPECT_STREQ(State().m_textFontResource.c_str(), c.font);
        EXPECT_NEAR(State().m_textFontScale, c.scale, 1e-5f);
    }
}

TEST_F(VuriviruTextLayout, WordsBreakAtTheNodesWidth)
{
    EXPECT_EQ(Lines(L"AB CDEFGHIJKLMNOP QR", 100.0f), L"AB\nCDEFGHIJKLMNOP\nQR") << "a word wider than the node";
    EXPECT_EQ(State().m_textLineCount, 3);
    EXPECT_EQ(Lines(L"AB  CD\nEF", 400.0f), L"AB  CD\nEF") << "runs of spaces and line breaks stay";
    // The no-break marker joins the words and prints as a space.
    EXPECT_EQ(Lines(L"AB\u00ACCD EF", 40.0f), L"AB CD\nEF");

    // Words of 90 pixels: 21 of them and their spaces fill 1,990 of the
    // 2,035 a line of 2,040 offers, where 3,000 would take 31.
    std::wstring words;
    for (int k = 0; k < 40; ++k)
        words += (k ? L" " : L"") + std::wstring(9, L'A');
    const std::wstring laid = Lines(words.c_str(), 3000.0f);
    EXPECT_EQ(laid.find(L'\n'), 21u * 10u - 1u);
    EXPECT_FLOAT_EQ(State().m_textWrapWidth, 3000.0f);
}

// A break replaces only the one space before the word it moves down: the
// empty words of runs of spaces, leading and trailing spaces and the line
// breaks of the text stay where they were. Letters 10 wide, the space 5.
TEST_F(VuriviruTextLayout, ABreakTakesOnlyTheSpaceBeforeItsWord)
{
    struct SCase
    {
        const wchar_t* text;
        float width;
        const wchar_t* lines;
    };
    const SCase cases[] = {
        {L"AB  CD", 40.0f, L"AB \nCD"},       // the empty word stays on the first line
        {L" AB CD", 40.0f, L" AB\nCD"},       // a leading space is a word of its own
        {L"AB CD ", 40.0f, L"AB\nCD "},       // the trailing empty word fits after CD
        {L"AB\nCD EF", 40.0f, L"AB\nCD\nEF"}, // a line's first word never breaks
        {L"ABC DE FG", 60.0f, L"ABC DE\nFG"}, // 30 + 5 + 20 fits the 55 left
        {L"\nAB CD\n", 40.0f, L"\nAB\nCD\n"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Lines(c.text, c.width), c.lines) << Units(UniString(c.text)).size() << " characters at " << c.width;
}

TEST_F(VuriviruTextLayout, BreakingAnywhereKeepsAButtonsPlaceholdersTogether)
{
    VLanguageSentenceSplitAnywhere.ForceSet(1);
    EXPECT_EQ(Lines(L"AAAAAAA", 50.0f), L"AAAAA\nAA");
    EXPECT_EQ(Lines(L"AAAA<BTN2>   </BTN>BB", 50.0f), L"AAAA\n   BB");
    // On the second line too; the attribute words follow the breaks, each
    // break taking the word of the character it moves down.
    EXPECT_EQ(Lines(L"AAAAAAAAA<BTN2>   </BTN>", 50.0f), L"AAAAA\nAAAA\n   ");
    ASSERT_NE(State().m_textColors, nullptr);
    const CVuriviruObject::TTextColors& words = *State().m_textColors;
    ASSERT_EQ(words.Count(), 14u);
    for (uint32_t k = 0; k < words.Count(); ++k)
        EXPECT_EQ(words[k] >> 24, k >= 10 ? 3u : 0u) << k;
    EXPECT_EQ(Lines(L"AAAAAAA", 5.0f), L"A\nA\nA\nA\nA\nA\nA") << "a character wider than the line stands alone";
    VLanguageSentenceSplitAnywhere.ForceSet(0);
}

// Without the shared text texture (not created yet) the text's share of it
// is empty, not a division by a width of 0.
TEST_F(VuriviruTextLayout, WithoutTheTextTextureTheTextsShareOfItIsEmpty)
{
    m_textures.Release();
    m_node->text = UniString(L"ABC");
    Advance();
    EXPECT_EQ(State().m_textExtent[2], 0.0f);
    EXPECT_EQ(State().m_textExtent[3], 0.0f);
    EXPECT_EQ(State().m_textLineCount, 1);
}

// A screen started before the render side has sized the text texture (the
// loading screen) lays its text out against no size; once the texture has
// its size, the text takes its share of it and the node's sprite rectangle
// shows it from the next frame on, without a new layout.
TEST_F(VuriviruTextLayout, TheTextTakesItsShareOnceTheTextTextureHasItsSize)
{
    m_node->text = UniString(L"ABC");
    Advance();
    const CVuriviruObject::CTexture& sprite = State().m_sprite;
    ASSERT_TRUE(sprite.ShowsDynamicTexture());
    const uint16_t texture = sprite.m_res->GetRenderObjectIndex();
    const STextureInfo sized = m_render.m_textureInfo.at(texture);

    m_node->text = UniString(L"ABCD");
    m_render.m_textureInfo.erase(texture);
    Advance();
    ASSERT_EQ(State().m_textRevision, 1);
    EXPECT_EQ(State().m_textExtent[2], 0.0f) << "no size, no share";

    m_render.m_textureInfo[texture] = sized;
    Advance();
    EXPECT_EQ(State().m_textRevision, 1) << "the layout stands";
    EXPECT_FLOAT_EQ(State().m_textExtent[2], 40.0f / TextureWidth);
    EXPECT_FLOAT_EQ(State().m_textExtent[3], 20.0f / TextureHeight);
    Advance(); // the rectangle is placed before the slot is refreshed
    EXPECT_FLOAT_EQ(sprite.m_uvRightBottom.x, 40.0f / TextureWidth);
    EXPECT_FLOAT_EQ(std::max(sprite.m_uvLeftTop.y, sprite.m_uvRightBottom.y), 20.0f / TextureHeight);
}

TEST_F(VuriviruTextLayout, TheMeasuresSizeTheSlot)
{
    m_node->text = UniString(L"ABC");
    Advance();
    const CVuriviruObject::CTexture& sprite = State().m_sprite;
    ASSERT_TRUE(sprite.ShowsDynamicTexture());
    EXPECT_FLOAT_EQ(sprite.m_size.x, 30.0f);
    EXPECT_FLOAT_EQ(sprite.m_size.y, 20.0f);
    EXPECT_EQ(State().m_textLineCount, 1);
    EXPECT_FALSE(State().m_textSpecial);
    EXPECT_FLOAT_EQ(State().m_textExtent[2], 30.0f / TextureWidth);
    EXPECT_FLOAT_EQ(State().m_textExtent[3], 20.0f / TextureHeight);

    m_node->text = UniString(L"AB <BTN1>   </BTN>");
    Advance();
    EXPECT_TRUE(State().m_textSpecial);
    EXPECT_FLOAT_EQ(sprite.m_size.y, 20.0f + 0.4f * 20.0f) << "room for the button image";
    EXPECT_EQ(Units(State().m_textPrepared), L"AB    ");
    EXPECT_EQ(State().m_textLineCount, 1);

    m_node->text_font = String("no_such_font");
    Advance();
    EXPECT_EQ(State().m_textLineCount, 0) << "a font without height has no lines to count";
}

TEST_F(VuriviruTextLayout, TheStateSizesTheNodeByItsText)
{
    m_node->base_size_type = 1;
    m_node->base_size = Vec2(1.0f, 1.0f);
    m_node->text = UniString(L"ABCD\nAB");
    Advance();
    EXPECT_FLOAT_EQ(State().m_size.x, 40.0f);
    EXPECT_FLOAT_EQ(State().m_size.y, 40.0f);

    // Four lines for two allowed: the height by their share.
    m_node->text = UniString(L"A\nB\nC\nD");
    m_node->text_max_lines = 2;
    Advance();
    EXPECT_EQ(State().m_textLineCount, 4);
    EXPECT_FLOAT_EQ(State().m_size.y, 4.0f / 2.0f * 80.0f);

    // With auto scale the lines in the chosen font: 4 x 36 x 36 / 37.
    m_node->text_font = String("vx_s");
    m_node->text_font_auto_scale = 0.05f;
    m_node->text_font_auto_scale_type = 3;
    m_node->text_font_auto_scale_min = 16;
    m_node->text_font_auto_scale_max = 40;
    Advance();
    EXPECT_NEAR(State().m_size.y, 4.0f * 36.0f * 36.0f / 37.0f, 1e-3f);
}
} // namespace

// The layout measures each glyph once and sizes the slot from those
// measures: the size is the one the laid-out text measures to, kerning
// toward and away from the spaces that became line breaks included.
TEST_F(VuriviruTextLayout, TheLaidOutTextSizesTheSlotAsItsOwnMeasureDoes)
{
    FontWriter::SFontFile font = FixtureFont("vx_kern", 20);
    // A pulls toward a space, a space toward B, B toward A.
    font.kerning = {{'A', ' ', -3}, {' ', 'B', -2}, {'B', 'A', 1}};
    m_fonts.Add("vx_kern", font);
    m_node->text_font = String("vx_kern");
    struct SCase
    {
        const wchar_t* text;
        float width;
    };
    const SCase cases[] = {
        {L"BA BA BA BA BA BA", 60.0f}, // broken where the kerned pairs meet
        {L"A B A B A B", 1000.0f},     // one line, every pair kept
        {L"BA\n\nAB A\n", 50.0f},      // an empty line and a closing break
        {L"AAAAAAAAAAAA B", 30.0f},    // a word wider than the node
        {L"AB\u00ACBA AB", 45.0f},     // the no-break marker prints as a space
        // Lines of unequal lengths, more than four of them, the widest
        // neither first nor last.
        {L"BA A BABABA B A BA BABABABA A B BA AB A BABA", 45.0f},
        {L"A B\nBABABABA BA\nA\nB A B A\nBA\n\nABABAB A", 1000.0f},
    };
    // Advances scaled by a factor that makes the sums round, so that only
    // sums taken in the measure's own order agree.
    const float rescale = VUIFontRescaleKerning.GetFloat();
    for (const float kerning : {1.0f, 0.37f})
    {
        VUIFontRescaleKerning.ForceSet(kerning);
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << Units(UniString(c.text)).size() << " characters at " << c.width
                                            << ", advances scaled by " << kerning);
            const std::wstring laid = Lines(c.text, c.width);
            const Vec2 measured =
                GFontRender.GetSizeMultiline(laid.c_str(), String("vx_kern")) * State().m_textFontScale;
            EXPECT_EQ(State().m_sprite.m_size.x, measured.x);
            EXPECT_EQ(State().m_sprite.m_size.y, measured.y * VUIFontMultiLineGap.GetFloat() * State().m_textLinesGap);
        }
    }
    VUIFontRescaleKerning.ForceSet(rescale);
}
