// The font resource: its path and remap scale, the glyph quads, kerning runs
// and fallback glyph built at load, the page textures it holds, and the
// reference counting that loads and frees it.
#include "engine/resource/FontRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "tests/engine/resource/FontTestSupport.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace FontTestSupport;

CPath PathOf(const char* name) { return CProbeRes::MakePath(name); }

class FontRes : public CResourceTest
{
protected:
    void TearDown() override
    {
        // The fonts are shut down first, as they hold references on textures that the texture
        // manager owns.
        GFontRes.Shutdown();
        GTexRes.Shutdown();
        CResourceTest::TearDown();
    }

    // The font's file and its page textures in the file system.
    void AddFont(const std::string& name, const FontWriter::SFontFile& font)
    {
        AddFile("data/fonts_unicode/" + name + ".fnt", FileText(FontWriter::Write(font)));
        for (const std::string& page : font.pages)
        {
            // The texture is named by the page's file name up to its last dot, so "pages_0.dds" is
            // registered as "pages_0".
            const std::string texture = page.substr(0, page.rfind('.'));
            AddTexture(texture, "data/fonts_unicode/" + page);
        }
    }

    // Only looks the texture up and takes no reference, so the counts read through it are those
    // the fonts hold.
    static CTextureRes* Texture(const char* name) { return GTexRes.FindRes(PathOf(name)); }
};

TEST_F(FontRes, PathAndScaleComeFromTheRemapTable)
{
    // A remapped name takes the file of another size and scales it by wanted over actual size:
    // vx_jp_21 uses the size 30 file at 21 / 30 = 0.7. A name that is itself a target, such as
    // vx_jp_30, stays at scale 1.
    const struct
    {
        const char* name;
        const char* path;
        bool remapped;
        float scale;
    } cases[] = {
        {"vx_jp_21", "data/fonts_unicode/vx_jp_30.fnt", true, 21.0f / 30.0f},
        {"vx_cn_58", "data/fonts_unicode/vx_cn_59.fnt", true, 58.0f / 59.0f},
        {"generic", "data/fonts_unicode/generic.fnt", false, 1.0f},
        {"vx_jp_30", "data/fonts_unicode/vx_jp_30.fnt", false, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFontRes font(PathOf(c.name));
        EXPECT_EQ(font.m_lineHeight, 1.0f);
        // The scale is still 1 here even for remapped names. GetFontPath is what works out the
        // remap, so the checks of m_remapped and m_scale have to follow that call. No font file is
        // needed for it.
        EXPECT_EQ(font.m_scale, 1.0f);
        EXPECT_STREQ(font.GetFontPath().c_str(), c.path);
        EXPECT_EQ(font.m_remapped, c.remapped);
        EXPECT_EQ(font.m_scale, c.scale);
    }
}

TEST_F(FontRes, GlyphQuadIsBuiltFromTheRecord)
{
    FontWriter::SFontFile file = Font("quad", {});
    // In order: id, x 10, y 20, width 8, height 12, x offset 1, y offset 3, advance 9, page 0.
    file.chars = {Char(65, 10, 20, 8, 12, 1, 3, 9, 0)};
    AddFont("quad", file);
    CFontRes* font = GFontRes.GetRes(String("quad"), 0);
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->m_loaded);
    short begin = -1, end = -1;
    const SFontGlyphData* glyph = font->GetCharData(65, begin, end);
    // Each row is x, y, u, v, in the order top left, top right, bottom left, bottom right. The y
    // axis points up: the top is -3 from the offset and the bottom -(3 + 12) = -15. Across, x runs
    // from 1 to 1 + 8 = 9. The texture pixels run from 10 to 18 and from 20 to 32, and are divided
    // by the page size of 256.
    const float expected[4][4] = {{1, -3, 10, 20}, {9, -3, 18, 20}, {1, -15, 10, 32}, {9, -15, 18, 32}};
    for (int corner = 0; corner < 4; ++corner)
    {
        SCOPED_TRACE(corner);
        EXPECT_EQ(glyph->m_corners[corner].x, expected[corner][0]);
        EXPECT_EQ(glyph->m_corners[corner].y, expected[corner][1]);
        EXPECT_EQ(glyph->m_corners[corner].z, 0.0f);
        EXPECT_FLOAT_EQ(glyph->m_corners[corner].u, expected[corner][2] / 256.0f);
        EXPECT_FLOAT_EQ(glyph->m_corners[corner].v, expected[corner][3] / 256.0f);
    }
    EXPECT_EQ(glyph->m_advance, 9);
    EXPECT_EQ(font->m_maxAdvance, 9);
    EXPECT_EQ(font->m_lineHeight, 16.0f);
    font->RemoveRef(0);
}

TEST_F(FontRes, KerningRunsHoldTwoBytesPerPair)
{
    FontWriter::SFontFile file = Font("kern", {46, 65, 70, 86, 87});
    // U+0141 cannot be stored in a byte; 71 has no glyph.
    file.kerning = {{65, 86, -2}, {65, 0x141, -5}, {65, 87, -1}, {71, 65, -4}, {70, 46, -3}};
    AddFont("kern", file);
    CFontRes* font = GFontRes.GetRes(String("kern"), 0);
    ASSERT_NE(font, nullptr);
    // Begin and end count pairs, not bytes, and end is one past the last. Of the three pairs of 65
    // two can be stored, giving 0 to 2, and the one pair of 70 follows as 2 to 3. Codes without a
    // stored pair get the empty run 0 to 0.
    const struct
    {
        unsigned code;
        short begin, end;
    } runs[] = {{65, 0, 2}, {70, 2, 3}, {86, 0, 0}, {46, 0, 0}, {71, 0, 0}};
    for (const auto& run : runs)
    {
        short begin = -1, end = -1;
        font->GetCharData(run.code, begin, end);
        EXPECT_EQ(begin, run.begin) << run.code;
        EXPECT_EQ(end, run.end) << run.code;
    }
    // A pair is the second character, then the signed amount, so pair n starts at byte 2n: the run
    // of 70 begins at pair 2, which is byte 4.
    const std::vector<int> bytes(font->m_kerning.begin(), font->m_kerning.end());
    EXPECT_EQ(bytes, (std::vector<int>{86, -2, 87, -1, 46, -3}));
    // Pairs left out for these two reasons are dropped without a message, unlike those beyond the
    // maximum count.
    EXPECT_TRUE(Logged(LOG_WARNING).empty());
    font->RemoveRef(0);
}

TEST_F(FontRes, PairsPastTheAddressableCountAreDroppedWithAWarning)
{
    FontWriter::SFontFile file = Font("many", {65});
    // The second characters cycle through 32 to 95, so each fits a byte and the count is the only
    // reason to drop a pair. Exactly three are too many.
    for (uint32_t i = 0; i < CFontRes::MaxKerningPairs + 3; ++i)
        file.kerning.push_back({65, 32 + i % 64, -1});
    AddFont("many", file);
    CFontRes* font = GFontRes.GetRes(String("many"), 0);
    EXPECT_EQ(font->GetKerningPairCount(), CFontRes::MaxKerningPairs);
    short begin = -1, end = -1;
    font->GetCharData(65, begin, end);
    EXPECT_EQ(begin, 0);
    // The end is handed out as a short, so the maximum has to be a count that a short can hold.
    EXPECT_EQ(end, static_cast<short>(CFontRes::MaxKerningPairs));
    const std::vector<std::string> warnings = Logged(LOG_WARNING);
    // One warning covers all the dropped pairs and names the file.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("many.fnt"), std::string::npos);
    font->RemoveRef(0);
}

TEST_F(FontRes, FallbackPrefersTheRectangleThenTheSpaceThenTheFirst)
{
    // The rectangle U+25AF wins over the space, and the space over the rest. In "neither" the file
    // lists 66 before 65, yet 65 with advance 2 is expected: the first glyph means the lowest
    // code, not the first in the file.
    const struct
    {
        const char* name;
        std::vector<uint32_t> ids;
        int16_t fallbackAdvance; // the advance marks which glyph it is
    } cases[] = {
        {"both", {32, 65, 0x25AF}, 3},
        {"space", {32, 65, 66}, 1},
        {"neither", {66, 65}, 2},
        {"none", {}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FontWriter::SFontFile file = Font(c.name, {});
        for (uint32_t id : c.ids)
        {
            const int16_t advance = id == 0x25AF ? 3 : id == 32 ? 1 : id == 65 ? 2 : 4;
            file.chars.push_back(Char(id, 0, 0, 8, 12, 0, 0, advance));
        }
        AddFont(c.name, file);
        CFontRes* font = GFontRes.GetRes(String(c.name), 0);
        ASSERT_NE(font, nullptr);
        short begin = -1, end = -1;
        const SFontGlyphData* missing = font->GetCharData(0x4E00, begin, end);
        // The font returns its own fallback member for an unknown code, never null, so callers can
        // draw the result unchecked. HasCharData is the way to tell a real glyph from this one.
        EXPECT_EQ(missing, &font->m_fallbackGlyph);
        EXPECT_EQ(missing->m_advance, c.fallbackAdvance);
        EXPECT_EQ(begin, 0);
        EXPECT_EQ(end, 0);
        EXPECT_FALSE(font->HasCharData(0x4E00));
        if (c.ids.empty())
        {
            // With no glyphs to copy from, the fallback is a quad of zero size that advances by
            // nothing.
            EXPECT_EQ(missing->m_corners[3].x, 0.0f) << "an empty fallback";
        }
        font->RemoveRef(0);
    }
}

TEST_F(FontRes, LookupsFindSortedGlyphsAndMissTheFallbackPage)
{
    FontWriter::SFontFile file = Font("order", {}, 2);
    // Out of order in the file; the space is on page 1.
    file.chars = {Char(90, 0, 0, 8, 12, 0, 0, 5, 0), Char(32, 0, 0, 8, 12, 0, 0, 6, 1),
                  Char(65, 0, 0, 8, 12, 0, 0, 7, 0)};
    AddFont("order", file);
    CFontRes* font = GFontRes.GetRes(String("order"), 0);
    ASSERT_NE(font, nullptr);
    for (unsigned code : {32u, 65u, 90u})
        EXPECT_TRUE(font->HasCharData(code)) << code;
    EXPECT_FALSE(font->HasCharData(66));
    EXPECT_EQ(font->GetPageFromChar(65), 0);
    // A missing character is drawn with the fallback's quad, so the page reported for it has to be
    // the one that quad's texture coordinates belong to.
    EXPECT_EQ(font->GetPageFromChar(66), 1) << "the fallback (the space) is on page 1";
    short begin = 0, end = 0;
    EXPECT_EQ(font->GetCharData(90, begin, end)->m_advance, 5);
    font->RemoveRef(0);
}

TEST_F(FontRes, LowAndHighCodesFindTheFirstOfEqualIdsAndNothingOnceFreed)
{
    FontWriter::SFontFile file = Font("codes", {});
    // A low and a high id twice each, the file's first of each 3 wide.
    file.chars = {Char(0x2014, 0, 0, 8, 12, 0, 0, 3, 0), Char(65, 0, 0, 8, 12, 0, 0, 3, 0),
                  Char(65, 0, 0, 8, 12, 0, 0, 9, 0),     Char(0xFF, 0, 0, 8, 12, 0, 0, 4, 0),
                  Char(0x100, 0, 0, 8, 12, 0, 0, 5, 0),  Char(0x2014, 0, 0, 8, 12, 0, 0, 9, 0)};
    AddFont("codes", file);
    CFontRes* font = GFontRes.GetRes(String("codes"), 0);
    ASSERT_NE(font, nullptr);
    // 0xFF and 0x100 lie on either side of the one-byte limit, and 0xFE and 0x101 are their absent
    // neighbours.
    const struct
    {
        unsigned code;
        bool found;
        int advance;
    } cases[] = {{65, true, 3},  {0x2014, true, 3}, {0xFF, true, 4},  {0x100, true, 5},
                 {66, false, 0}, {0xFE, false, 0},  {0x101, false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(font->HasCharData(c.code), c.found);
        short begin = 0, end = 0;
        // A code that is not found would return the fallback glyph, so its advance of 0 in the
        // table is not compared.
        if (c.found)
        {
            EXPECT_EQ(font->GetCharData(c.code, begin, end)->m_advance, c.advance);
        }
    }
    EXPECT_EQ(font->RemoveRef(0), 0);
    // Codes found a moment ago must miss now, so no lookup may still lead into the freed tables.
    for (const auto& c : cases)
        EXPECT_FALSE(font->HasCharData(c.code)) << c.code << " once the tables are freed";
}

TEST_F(FontRes, ReferencesLoadAndTheLastReleaseFreesTablesAndPages)
{
    AddFont("pages", Font("pages", {32, 65}, 2));
    CFontRes* font = GFontRes.GetRes(String("pages"), 0);
    ASSERT_NE(font, nullptr);
    // A second request returns the same object and only raises its count. The pages are not
    // referenced again, which is why page0 stays at 1 while the font is at 2.
    EXPECT_EQ(GFontRes.GetRes(String("pages"), 0), font);
    ASSERT_EQ(font->m_pages.Count(), 2u);
    CTextureRes* page0 = Texture("pages_0");
    CTextureRes* page1 = Texture("pages_1");
    ASSERT_NE(page0, nullptr);
    EXPECT_EQ(font->m_pages[0], page0);
    EXPECT_EQ(font->m_pages[1], page1);
    EXPECT_EQ(page0->GetRefCount(), 1);
    EXPECT_EQ(font->GetRefCount(), 2);

    // RemoveRef returns the count that remains; the tables stay until it reaches 0.
    EXPECT_EQ(font->RemoveRef(0), 1);
    EXPECT_EQ(font->m_glyphs.Count(), 2u);
    EXPECT_EQ(font->RemoveRef(0), 0);
    EXPECT_FALSE(font->m_loaded);
    EXPECT_EQ(font->m_glyphs.Count(), 0u);
    // A capacity of 0 shows that the memory is given back, not just the count cleared.
    EXPECT_EQ(font->m_glyphs.Capacity(), 0u);
    EXPECT_EQ(font->m_pages.Count(), 0u);
    // The textures outlive the font's hold on them: they stay registered at count 0, and the next
    // load finds the same objects.
    EXPECT_EQ(page0->GetRefCount(), 0);
    EXPECT_EQ(page1->GetRefCount(), 0);

    // Loaded again, it holds exactly its own pages once each.
    EXPECT_EQ(GFontRes.GetRes(String("pages"), 0), font);
    EXPECT_TRUE(font->m_loaded);
    EXPECT_EQ(font->m_glyphs.Count(), 2u);
    ASSERT_EQ(font->m_pages.Count(), 2u);
    EXPECT_EQ(font->m_pages[0], page0);
    EXPECT_EQ(font->m_pages[1], page1);
    EXPECT_EQ(font->GetDependencies().Count(), 2u);
    EXPECT_EQ(page0->GetRefCount(), 1);
    // Load is called directly here, with the font loaded and its count unchanged. Appending would
    // leave four pages, and not releasing the old ones would leave page0 at 2.
    font->Load();
    EXPECT_EQ(font->m_pages.Count(), 2u) << "a load in place replaces the pages";
    EXPECT_EQ(page0->GetRefCount(), 1);
    font->RemoveRef(0);
    EXPECT_EQ(page0->GetRefCount(), 0);
}

TEST_F(FontRes, MissingNameGetsGenericUnderItsOwnNameSilently)
{
    AddFont("generic", Font("generic", {32, 65}));
    CFontRes* font = GFontRes.GetRes(String("Nothing_12"), 0);
    ASSERT_NE(font, nullptr);
    // The object is registered under the requested name but filled from the generic font, and
    // IsDefaultRes tells that this happened. The lookup in lower case finds it, so the spelling of
    // the request does not matter.
    EXPECT_TRUE(GFontRes.IsDefaultRes(font));
    EXPECT_EQ(GFontRes.FindRes(PathOf("nothing_12")), font);
    EXPECT_TRUE(font->HasCharData(65));
    EXPECT_TRUE(Logged(LOG_WARNING).empty());
    EXPECT_TRUE(Logged(LOG_ERROR).empty());
    font->RemoveRef(0);
}

TEST_F(FontRes, PageWithoutTextureIsKeptInItsPlace)
{
    FontWriter::SFontFile file = Font("gap", {65}, 2);
    file.pages = {"gap_0", "gap_missing.dds"};
    AddFile("data/fonts_unicode/gap.fnt", FileText(FontWriter::Write(file)));
    AddTexture("gap_0", "data/fonts_unicode/gap_0.dds");
    CFontRes* font = GFontRes.GetRes(String("gap"), 0);
    // Glyphs refer to their page by index, so a page without a texture must still take up its
    // slot, or later pages would move down by one.
    ASSERT_EQ(font->m_pages.Count(), 2u);
    EXPECT_EQ(font->m_pages[0], Texture("gap_0")) << "a name without a dot is taken whole";
    EXPECT_NE(font->m_pages[0], font->m_pages[1]);
    font->RemoveRef(0);
}

TEST_F(FontRes, InvalidFileLeavesTheFontEmptySilently)
{
    AddFile("data/fonts_unicode/broken.fnt", "BMF\x02 rest");
    CFontRes* font = GFontRes.GetRes(String("broken"), 0);
    ASSERT_NE(font, nullptr);
    // The font counts as loaded although nothing was read, so m_loaded alone does not promise any
    // glyphs.
    EXPECT_TRUE(font->m_loaded);
    EXPECT_EQ(font->m_glyphs.Count(), 0u);
    EXPECT_EQ(font->m_pages.Count(), 0u);
    EXPECT_FALSE(font->HasCharData(32));
    EXPECT_TRUE(Logged(LOG_WARNING).empty());
    font->RemoveRef(0);
}
} // namespace
