// The rasteriser over FreeType. Glyphs are placed left to right in rows of
// the tallest glyph's height; a glyph that does not fit the row opens the
// next, one that does not fit the page opens the next page.
#include "tools/fontwriter/FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace FontWriter
{
namespace
{
// Texels kept free around each glyph and along the page's edges, so that filtering one glyph does
// not pick up its neighbour.
constexpr unsigned Spacing = 1;

// FreeType's 26.6 fixed-point pixels, rounded.
int Pixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

// The pen position on the page being filled.
struct SPacker
{
    unsigned x = Spacing;
    unsigned y = Spacing;
    unsigned rowHeight = 0;
    unsigned page = 0;

    // The place of a width x height glyph; false when it can fit no page.
    bool Place(unsigned width, unsigned height, unsigned& left, unsigned& top)
    {
        // Room is needed on both sides, so the largest side that fits is 254: 254 + 2 = 256.
        // Without this test an oversized glyph would be placed past the end of a fresh page.
        if (width + 2 * Spacing > PageSize || height + 2 * Spacing > PageSize)
            return false;
        // With x at 235 a glyph 20 wide still fits, as 235 + 20 + 1 = 256; at 236 it opens the
        // next row, below the tallest glyph of this one.
        if (x + width + Spacing > PageSize)
        {
            x = Spacing;
            y += rowHeight + Spacing;
            rowHeight = 0;
        }
        // Tested after the row change, because a new row may itself lie too low for the glyph.
        if (y + height + Spacing > PageSize)
        {
            ++page;
            x = y = Spacing;
            rowHeight = 0;
        }
        left = x;
        top = y;
        x += width + Spacing;
        rowHeight = std::max(rowHeight, height);
        return true;
    }
};

// Only alpha varies, taken from one byte of coverage per pixel. An empty bitmap, such as the
// space's, copies nothing.
void Blit(std::vector<TextureWriter::SColour>& page, const FT_Bitmap& bitmap, unsigned left, unsigned top)
{
    for (unsigned row = 0; row < bitmap.rows; ++row)
    {
        // The pitch is signed and may exceed the width, so rows are stepped by it in signed
        // arithmetic and not by the width.
        const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column)
            page[(top + row) * PageSize + left + column] = {255, 255, 255, source[column]};
    }
}

// Asks the face for each ordered pair, since "AV" and "VA" may differ. The cost grows with the
// square of the set: 192 characters make 36864 lookups.
void AddKerning(FT_Face face, const std::vector<uint32_t>& set, SFontFile& file)
{
    if (!FT_HAS_KERNING(face))
        return;
    for (uint32_t first : set)
    {
        const FT_UInt left = FT_Get_Char_Index(face, first);
        for (uint32_t second : set)
        {
            FT_Vector kerning{};
            const FT_UInt right = FT_Get_Char_Index(face, second);
            if (!left || !right || FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &kerning) != 0)
                continue;
            // A kerning of -128 in 26.6 units becomes -2 pixels. Pairs of zero are left out, as
            // they would move nothing.
            const int amount = Pixels(kerning.x);
            if (amount != 0)
                file.kerning.push_back(SBitmapFontKerningPair{first, second, static_cast<int16_t>(amount)});
        }
    }
}
} // namespace

std::vector<uint32_t> CharacterSet()
{
    std::vector<uint32_t> set;
    for (uint32_t code = 0x20; code <= 0x7E; ++code)
        set.push_back(code);
    // The control codes 0x7F to 0x9F are skipped. The two ranges and the last code make 95 + 96 +
    // 1 = 192 characters in ascending order, which the glyph and kerning records keep.
    for (uint32_t code = 0xA0; code <= 0xFF; ++code)
        set.push_back(code);
    set.push_back(0x25AF);
    return set;
}

bool Rasterise(const std::string& facePath, unsigned pixelSize, const std::string& name, SRasterFont& font,
               std::string& error)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        error = "FreeType does not start";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, facePath.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, pixelSize) != 0)
    {
        error = "cannot read the face " + facePath;
        // Also frees the face when it opened but refused the size, so no FT_Done_Face is needed
        // here.
        FT_Done_FreeType(library);
        return false;
    }
    SFontFile& file = font.file;
    file = SFontFile{};
    font.pages.clear();
    const int ascender = Pixels(face->size->metrics.ascender);
    file.info.fontSize = static_cast<int16_t>(pixelSize);
    file.info.stretchH = 100;
    file.info.aa = 1;
    file.info.spacingHoriz = file.info.spacingVert = Spacing;
    file.fontName = face->family_name ? face->family_name : name;
    file.common.lineHeight = static_cast<uint16_t>(Pixels(face->size->metrics.height));
    file.common.base = static_cast<uint16_t>(ascender);
    file.common.scaleW = file.common.scaleH = PageSize;

    const std::vector<uint32_t> set = CharacterSet();
    std::vector<uint32_t> present;
    SPacker packer;
    bool fits = true;
    for (uint32_t code : set)
    {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // Index 0 is the face's missing glyph. A skipped character gets no record and stays out of
        // the kerning pass.
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        unsigned left = 0, top = 0;
        if (!packer.Place(bitmap.width, bitmap.rows, left, top))
        {
            error = "a glyph does not fit a page";
            fits = false;
            break;
        }
        // A page is made when its first glyph arrives. Its empty texels are transparent white, not
        // black, so filtered glyph edges do not darken.
        if (packer.page >= font.pages.size())
            font.pages.resize(packer.page + 1,
                              std::vector<TextureWriter::SColour>(PageSize * PageSize, {255, 255, 255, 0}));
        Blit(font.pages[packer.page], bitmap, left, top);
        SBitmapFontChar record{};
        record.id = code;
        record.x = static_cast<uint16_t>(left);
        record.y = static_cast<uint16_t>(top);
        record.width = static_cast<uint16_t>(bitmap.width);
        record.height = static_cast<uint16_t>(bitmap.rows);
        record.xoffset = static_cast<int16_t>(slot->bitmap_left);
        // FreeType measures bitmap_top up from the baseline, the record down from the line's top:
        // with an ascender of 12 and a top of 9 the glyph starts 3 pixels down.
        record.yoffset = static_cast<int16_t>(ascender - slot->bitmap_top);
        record.xadvance = static_cast<int16_t>(Pixels(slot->advance.x));
        record.page = static_cast<uint8_t>(packer.page);
        record.chnl = 15;
        file.chars.push_back(record);
        present.push_back(code);
    }
    // Kerning needs the face still open, and the page names need the final page count. After a
    // failure the font is left partly filled, so callers must go by the result.
    if (fits)
    {
        AddKerning(face, present, file);
        file.common.pages = static_cast<uint16_t>(font.pages.size());
        for (size_t page = 0; page < font.pages.size(); ++page)
            file.pages.push_back(name + "_" + std::to_string(page) + ".dds");
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return fits;
}
} // namespace FontWriter
