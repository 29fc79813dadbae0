// The font renderer on a renderer without a device: fonts taken once
// per name, line height and widths with the remap scale and kerning, and the
// glyph fragments of a printed line (one per page used) with their vertices,
// colour, shader and states.
#include "core/files/FileSystem.h"
#include "engine/render/Render.h"
#include "engine/render/RenderStates.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/FontRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/visibility/FontRender.h"
#include "tests/engine/resource/FontTestSupport.h"
#include "tests/engine/visibility/FontRenderFixture.h"
#include "tests/engine/visibility/LineRenderFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace FontTestSupport;

class FontRender : public LineRenderFixture
{
protected:
    void SetUp() override
    {
        LineRenderFixture::SetUp();
        GFontRender.Init();
        // "kern": A 10 and V 11 wide with the pair (A, V, -2) and the Latin-1
        // pair (A, U+00E9, -3); B on the second page.
        FontWriter::SFontFile font = Font("kern", {}, 2);
        font.common.lineHeight = 32;
        font.chars = {Char(65, 0, 0, 8, 12, 0, 0, 10, 0), Char(66, 0, 0, 8, 12, 2, 4, 12, 1),
                      Char(86, 0, 0, 8, 12, 0, 0, 11, 0), Char(0xE9, 0, 0, 8, 12, 0, 0, 7, 0)};
        font.kerning = {{65, 86, -2}, {65, 0xE9, -3}};
        AddFont("kern", font);
    }
    void TearDown() override
    {
        GFontRender.Shutdown();
        GFontRender.m_textAlpha = 1.0f;
        GFontRes.Shutdown();
        m_fonts.Remove();
        LineRenderFixture::TearDown();
    }

    void AddFont(const std::string& name, const FontWriter::SFontFile& font) { m_fonts.Add(name, font); }

    static unsigned Print(const char* text, Vec2 position = Vec2(100.0f, 200.0f),
                          CFontRender::EFontFlags flags = CFontRender::FONT_FLAG_NONE, ESortGroup group = SG_HUD3,
                          unsigned colour = 0xFF336699u)
    {
        return GFontRender.Print(position, colour, text, String("kern"), flags, group, 1.0f, 0.0f, nullptr, 0);
    }

    CFontFiles m_fonts;
};

TEST_F(FontRender, FontsAreTakenOncePerNameUntilUnloaded)
{
    CFontRes* font = GFontRender.GetFontRes(String("kern"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GFontRender.GetFontRes(String("kern")), font);
    EXPECT_EQ(GFontRender.m_fonts.Count(), 1u);
    EXPECT_EQ(font->GetRefCount(), 1);
    EXPECT_TRUE(GFontRender.FontHasChar(String("kern"), 86));
    EXPECT_FALSE(GFontRender.FontHasChar(String("kern"), 87));
    GFontRender.UnloadFonts();
    EXPECT_EQ(GFontRender.m_fonts.Count(), 0u);
    EXPECT_EQ(font->GetRefCount(), 0);
    EXPECT_FALSE(font->m_loaded);
    EXPECT_EQ(GFontRender.GetFontRes(String("kern")), font);
    EXPECT_TRUE(font->m_loaded);
}

TEST_F(FontRender, HeightAndWidestAdvanceCarryTheRemapScale)
{
    EXPECT_EQ(GFontRender.GetFontHeight(String("kern")), 32.0f);
    GFontRender.GetFontRes(String("kern"))->m_scale = 0.5f;
    EXPECT_EQ(GFontRender.GetFontHeight(String("kern")), 16.0f);
    EXPECT_EQ(GFontRender.GetFontMaxWidth(String("kern")), 6.0f);
}

TEST_F(FontRender, SizesFollowThePenWithKerning)
{
    const struct
    {
        const char* name;
        float size;
        float wide;
    } cases[] = {
        {"", 0.0f, 0.0f},     {"A", 10.0f, 10.0f},     {"AV", 19.0f, 19.0f},
        {"VA", 21.0f, 21.0f}, {"A\xE9", 14.0f, 14.0f}, // Latin-1 pairs apply in wide text too
        {"AW", 20.0f, 20.0f}, // W lacks a glyph: the fallback (the first character, A) and no pair
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GFontRender.GetSize(c.name, String("kern")), c.size);
        std::wstring wide;
        for (const char* p = c.name; *p; ++p)
            wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
        EXPECT_EQ(GFontRender.GetSize(wide.c_str(), String("kern")), c.wide);
    }
    // A wide character past U+FFFF is looked up by its low 16 bits, but never
    // matches a pair's byte.
    EXPECT_EQ(GFontRender.GetSize(L"A\U000100E9", String("kern")), 17.0f);
}

TEST_F(FontRender, PrefixSizesAreThePrefixesOwnSizesInAnyOrder)
{
    // Kerned pairs inside and at the end of prefixes, a missing glyph, a
    // character past U+FFFF; at a remap scale whose sums round.
    const std::wstring text = L"AVAAV\u00e9VWA\U000100E9AV";
    for (float scale : {1.0f, 0.37f})
    {
        SCOPED_TRACE(scale);
        GFontRender.GetFontRes(String("kern"))->m_scale = scale;
        CFontPrefixSizes sizes(String("kern"));
        sizes.Measure(text.c_str(), text.size());
        const size_t asked[] = {3, 1, 2, 3, text.size(), 5, 0, 4};
        for (size_t count : asked)
            EXPECT_EQ(sizes.Size(count), GFontRender.GetSize(text.substr(0, count).c_str(), String("kern"))) << count;
        // Started over at later characters of the text, each prefix ending
        // before a character it kerns with, without looking a glyph up again.
        for (size_t first : {size_t(2), size_t(3), text.size() - 1})
        {
            sizes.StartAt(first);
            for (size_t count = 1; count <= text.size() - first; ++count)
                EXPECT_EQ(sizes.Size(count), GFontRender.GetSize(text.substr(first, count).c_str(), String("kern")))
                    << first << " " << count;
        }
        // A shorter text measured next in the room of the longer one.
        sizes.Measure(L"VAV", 3);
        EXPECT_EQ(sizes.Size(3), GFontRender.GetSize(L"VAV", String("kern")));
        EXPECT_EQ(sizes.Size(2), GFontRender.GetSize(L"VA", String("kern")));
    }
}

TEST_F(FontRender, AGlyphIsTwoTrianglesAtThePenInTheTextColour)
{
    ASSERT_EQ(Print("AV"), 1u);
    ASSERT_EQ(FragmentCount(), 1u);
    const SFragmentObject& fragment = Fragment(0);
    EXPECT_EQ(fragment.m_count, 12u);
    EXPECT_EQ(fragment.m_sortGroup, SG_HUD3);
    EXPECT_EQ(fragment.m_blendState, BS_ALPHA_RGB);
    EXPECT_EQ(fragment.m_depthStencilState, DSS_3);
    EXPECT_EQ(ShaderPath(fragment.m_shader), "font");
    ASSERT_NE(Constant(fragment, "FontStereoShift"), nullptr);
    EXPECT_EQ(*Constant(fragment, "FontStereoShift"), 0.0f);
    const UtilVertex* v = Vertices(fragment);
    // Top-left, bottom-left, top-right, top-right, bottom-left, bottom-right;
    // V starts after A's advance and the pair.
    const float expected[12][2] = {{100, 200}, {100, 188}, {108, 200}, {108, 200}, {100, 188}, {108, 188},
                                   {108, 200}, {108, 188}, {116, 200}, {116, 200}, {108, 188}, {116, 188}};
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].m_pos.x, expected[i][0]);
        EXPECT_EQ(v[i].m_pos.y, expected[i][1]);
        EXPECT_EQ(v[i].m_pos.z, 0.0f);
        EXPECT_EQ(v[i].m_color, 0xFF336699u);
    }
    EXPECT_EQ(v[0].m_uv, Vec2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(v[5].m_uv.x, 8.0f / 256.0f);
    EXPECT_FLOAT_EQ(v[5].m_uv.y, 12.0f / 256.0f);
}

TEST_F(FontRender, FlagsGroupsAndPagesShapeTheFragments)
{
    const struct
    {
        const char* name;
        const char* text;
        Vec2 position;
        CFontRender::EFontFlags flags;
        ESortGroup group;
        unsigned fragments;
        Vec2 firstCorner;
        uint8_t blend;
        const char* shader;
    } cases[] = {
        {"pixel snap", "A", Vec2(-0.5f, 10.7f), CFontRender::FONT_FLAG_PIXEL_SNAP, SG_HUD3, 1, Vec2(-1.0f, 10.0f),
         BS_ALPHA_RGB, "font"},
        {"no snap", "A", Vec2(-0.5f, 10.7f), CFontRender::FONT_FLAG_NONE, SG_HUD3, 1, Vec2(-0.5f, 10.7f), BS_ALPHA_RGB,
         "font"},
        {"indent", "A", Vec2(0.0f, 0.0f), CFontRender::FONT_FLAG_INDENT, SG_HUD3, 1, Vec2(1.0f, 0.0f), BS_ALPHA_RGB,
         "font"},
        {"outline", "A", Vec2(0.0f, 0.0f), CFontRender::FONT_FLAG_OUTLINE, SG_HUD3, 1, Vec2(0.0f, 0.0f), BS_ALPHA_RGB,
         "font//OUTLINE"},
        {"Vuriviru text group", "A", Vec2(0.0f, 0.0f), CFontRender::FONT_FLAG_NONE, SG_VuriviruText, 1,
         Vec2(0.0f, 0.0f), BS_OPAQUE, "font"},
        {"two pages", "AB", Vec2(0.0f, 0.0f), CFontRender::FONT_FLAG_NONE, SG_HUD3, 2, Vec2(0.0f, 0.0f), BS_ALPHA_RGB,
         "font"},
        {"empty", "", Vec2(0.0f, 0.0f), CFontRender::FONT_FLAG_NONE, SG_HUD3, 0, Vec2(0.0f, 0.0f), 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewFrame();
        ASSERT_EQ(Print(c.text, c.position, c.flags, c.group), c.fragments);
        ASSERT_EQ(FragmentCount(), c.fragments);
        if (c.fragments == 0)
            continue;
        const SFragmentObject& first = Fragment(0);
        EXPECT_EQ(first.m_count, 6u) << "one glyph per page";
        EXPECT_EQ(first.m_blendState, c.blend);
        EXPECT_EQ(first.m_sortGroup, c.group);
        EXPECT_EQ(ShaderPath(first.m_shader), c.shader);
        EXPECT_EQ(Vertices(first)[0].m_pos.x, c.firstCorner.x);
        EXPECT_EQ(Vertices(first)[0].m_pos.y, c.firstCorner.y);
    }
    // The second page's glyph, B, is drawn after A's advance with its offsets.
    NewFrame();
    ASSERT_EQ(Print("AB", Vec2(0.0f, 0.0f)), 2u);
    EXPECT_EQ(Vertices(Fragment(1))[0].m_pos.x, 12.0f);
    EXPECT_EQ(Vertices(Fragment(1))[0].m_pos.y, -4.0f);
}

TEST_F(FontRender, TextAlphaScalesTheColoursAlpha)
{
    const struct
    {
        float textAlpha;
        unsigned colour;
        uint32_t printed;
    } cases[] = {
        {0.5f, 0xFF112233u, 0x80112233u},
        {1.0f, 0x40112233u, 0x40112233u},
        {0.0f, 0xFF112233u, 0x00112233u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.textAlpha);
        NewFrame();
        GFontRender.m_textAlpha = c.textAlpha;
        ASSERT_EQ(Print("A", Vec2(0.0f, 0.0f), CFontRender::FONT_FLAG_NONE, SG_HUD3, c.colour), 1u);
        EXPECT_EQ(Vertices(Fragment(0))[0].m_color, c.printed);
    }
}

TEST_F(FontRender, WithoutAnyFontNothingIsDrawnAndSizesAreZero)
{
    EXPECT_EQ(GFontRender.GetFontHeight(String("nothing")), 0.0f);
    EXPECT_EQ(GFontRender.GetSize("abc", String("nothing")), 0.0f);
    CFontPrefixSizes sizes(String("nothing"));
    sizes.Measure(L"abc", 3);
    EXPECT_EQ(sizes.Size(2), 0.0f);
    EXPECT_EQ(GFontRender.Print(Vec2(0.0f, 0.0f), 0xFFFFFFFFu, "abc", String("nothing"), CFontRender::FONT_FLAG_NONE,
                                SG_HUD3, 1.0f, 0.0f, nullptr, 0),
              0u);
    EXPECT_EQ(FragmentCount(), 0u);
    // With "generic" present, the missing name prints with it.
    AddFont("generic", Font("generic", {65}));
    EXPECT_EQ(GFontRender.Print(Vec2(0.0f, 0.0f), 0xFFFFFFFFu, "AA", String("nothing_else"),
                                CFontRender::FONT_FLAG_NONE, SG_HUD3, 1.0f, 0.0f, nullptr, 0),
              1u);
    EXPECT_EQ(Fragment(0).m_count, 12u);
}
// In the UI's group a print that continues the fragment before it (the same
// page, shader, states and constants, its vertices right after) joins it
// without a constant block of its own; any other state or constant starts a
// new fragment.
TEST_F(FontRender, PrintsThatContinueTheLastFragmentJoinIt)
{
    struct SCase
    {
        const char* what;
        std::function<void()> draw;
        std::vector<unsigned> counts; // vertices of each fragment, in order
    };
    GLineRender.m_mergeBatches = true;
    const std::vector<SCase> cases = {
        {"two prints of one page in two colours",
         []
         {
             Print("A");
             Print("AV", Vec2(0, 0), CFontRender::FONT_FLAG_NONE, SG_HUD3, 0xFF00FF00u);
         },
         {18}},
        {"a rectangle between",
         []
         {
             Print("A");
             GLineRender.DrawQuad2D(0xFFFFFFFFu, Vec2(0, 0), Vec2(1, 1), SG_HUD3);
             Print("A");
         },
         {6, 6, 6}},
        {"an outlined print between",
         []
         {
             Print("A");
             Print("A", Vec2(0, 0), CFontRender::FONT_FLAG_OUTLINE);
             Print("A");
         },
         {6, 6, 6}},
        {"a print at a depth of another stereo shift between",
         []
         {
             CTestFontRenderHost host;
             host.m_shiftPerDepth = 0.5f;
             GFontRenderHost.Install(host);
             for (const float depth : {2.0f, 4.0f, 4.0f})
                 GFontRender.Print(Vec2(0, 0), 0xFFFFFFFFu, "A", String("kern"), CFontRender::FONT_FLAG_NONE, SG_HUD3,
                                   1.0f, depth, nullptr, 0);
             GFontRenderHost.Uninstall(host);
         },
         {6, 12}},
        {"Vuriviru text, whose prints are counted",
         []
         {
             Print("A", Vec2(0, 0), CFontRender::FONT_FLAG_NONE, SG_VuriviruText);
             Print("A", Vec2(0, 0), CFontRender::FONT_FLAG_NONE, SG_VuriviruText);
         },
         {6, 6}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewFrame();
        c.draw();
        ASSERT_EQ(FragmentCount(), c.counts.size());
        for (unsigned i = 0; i < c.counts.size(); ++i)
            EXPECT_EQ(Fragment(i).m_count, c.counts[i]) << i;
    }
    // The joined print opens no constant block of its own.
    NewFrame();
    Print("A");
    const CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
    const uint32_t oneBlock = list.m_constUsed;
    Print("V");
    EXPECT_EQ(list.m_constUsed, oneBlock);
    EXPECT_EQ(*Constant(Fragment(0), "FontStereoShift"), 0.0f);
}
} // namespace
