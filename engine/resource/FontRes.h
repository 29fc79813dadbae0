#pragma once
// CFontRes: the resource of one bitmap font, kept by GFontRes. A font is
// named by a family and a size joined by "_" ("vx_40"); a name the font
// remap table lists (FontRemapTable.h) is served by the file the table names
// and carries its scale. On the first reference the font reads its file
// (BitmapFont.h) into what the text renderer draws: a glyph table with
// ready-made quads searched by halving (codes below 256 by a direct index),
// a fallback glyph for characters the font lacks, 2-byte kerning runs and
// the page textures, which it holds as dependencies. The last release
// through RemoveRef(int) frees the tables and the pages; the next first
// reference loads again.
//
// Glyph corners are in font pixels from the pen position, y upward (0 at the
// top of the line, negative below), in the order top-left, top-right,
// bottom-left, bottom-right, with texture coordinates into their page.
// Kerning: each pair of the file whose right character is at most U+00FF
// keeps 2 bytes, that character's low byte and the amount as a signed byte;
// a glyph's run [begin, end) lists the pairs in which it is the left one.
//
// Failure: a missing file fails Create (the manager hands out "generic");
// a file missing or invalid at load leaves the font without glyphs and
// pages, silently. Damage the mends must drop (pairs past the addressable
// 32,767, or with a right character above U+00FF) logs one warning; a page
// without texture draws with the texture manager's default texture.
//
// Thread safety: references are counted atomically; the first reference's
// load and the last release run under the font's own lock, so a reference
// taken while another thread loads waits until the tables are complete.
// After the load the tables are only read.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/memory/Memory.h"
#include "core/system/Mutex.h"
#include "engine/resource/EngineRes.h"

#include <cstdint>

class CTextureRes;
struct SBitmapFontKerningPair;

// One corner of a glyph quad.
struct SFontVertex
{
    float x, y, z;
    float u, v;
};

// What the text renderer draws for a character.
struct SFontGlyphData
{
    SFontVertex m_corners[4]; // top-left, top-right, bottom-left, bottom-right
    int16_t m_advance;
    uint8_t m_page;
};

// One character of the font.
struct SFontGlyph
{
    uint32_t m_id;
    SFontGlyphData m_data;
    int16_t m_kerningBegin;
    int16_t m_kerningEnd;
};

class CFontRes : public CEngineRes
{
public:
    // The font file's path: "data/" FONTS_DIR "/" name FONT_EXT.
    static constexpr const char* FONTS_DIR = "fonts_unicode";
    static constexpr const char* FONT_EXT = ".fnt";
    // Fallback preference: this character, then the space, then the file's
    // first character.
    static constexpr uint32_t FallbackChar = 0x25AF;
    // The right characters kerning can store (one byte each).
    static constexpr uint32_t LastKernedChar = 0xFF;
    // Runs are signed 16-bit indices.
    static constexpr uint32_t MaxKerningPairs = 32767;

    explicit CFontRes(const CPath& path);
    ~CFontRes() override;

    // The file of the font, with m_remapped and m_scale set from the remap
    // table.
    String GetFontPath();
    // True when the font's file exists; loads nothing.
    bool Create() override;
    // The first reference loads the font.
    int AddRef(bool registered, unsigned int owner) override;
    using CEngineRes::RemoveRef;
    // The release of every holder of a font: the last one frees the tables
    // and the pages.
    virtual int RemoveRef(int owner);
    void LogStats() override {}

    // Reads the file and builds the tables.
    void Load();
    // Frees the kerning and glyph tables; counts and m_loaded stay.
    void Unload();

    // --- Lookups by code point; a miss answers the fallback glyph ---
    uint8_t GetPageFromChar(unsigned code) const;
    bool HasCharData(unsigned code) const;
    const SFontGlyphData* GetCharData(unsigned code, short& kerningBegin, short& kerningEnd) const
    {
        if (const SFontGlyph* glyph = FindGlyph(code))
        {
            kerningBegin = glyph->m_kerningBegin;
            kerningEnd = glyph->m_kerningEnd;
            return &glyph->m_data;
        }
        kerningBegin = kerningEnd = 0;
        return &m_fallbackGlyph;
    }
    uint32_t GetKerningPairCount() const { return m_kerning.Count() / 2; }

    bool m_loaded = false;
    bool m_remapped = false;
    float m_scale = 1.0f;
    TDynArray<SFontGlyph, TaggedAllocator<MEMTAG_DYNARRAY>> m_glyphs; // ascending code points
    SFontGlyphData m_fallbackGlyph{};
    TDynArray<int8_t, TaggedAllocator<MEMTAG_DYNARRAY>> m_kerning;   // 2 bytes per pair: right character, amount
    TDynArray<CTextureRes*, TaggedAllocator<MEMTAG_RENDER>> m_pages; // one reference each, as dependencies
    int16_t m_maxAdvance = 0;
    float m_lineHeight = 1.0f;
    // Texture size the quads were made for (the file's scaleW, scaleH).
    uint16_t m_pageWidth = 0;
    uint16_t m_pageHeight = 0;

private:
    // Measuring and printing look up every character: the codes below
    // LowCodes are found inline.
    const SFontGlyph* FindGlyph(unsigned code) const
    {
        if (code < LowCodes)
        {
            const int32_t index = m_lowGlyphs[code];
            return index >= 0 ? &m_glyphs[static_cast<uint32_t>(index)] : nullptr;
        }
        return SearchGlyph(code);
    }
    SFontGlyph* FindGlyph(unsigned code);
    const SFontGlyph* SearchGlyph(unsigned code) const;
    void ReleasePages();
    void BuildKerning(const SBitmapFontKerningPair* pairs, uint32_t count, const String& path);
    void LoadPages(const char* names, uint32_t size);

    TDynArray<uint32_t, TaggedAllocator<MEMTAG_DYNARRAY>> m_glyphIds; // m_glyphs' code points, for the search
    // The glyph index of each code below LowCodes, -1 for none: the common
    // characters are found without the search.
    static constexpr uint32_t LowCodes = 256;
    int32_t m_lowGlyphs[LowCodes];
    CMutex m_loadLock; // held over a first reference's load and the last release
};
