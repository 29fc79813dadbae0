#pragma once
// The rasteriser of the font writer: a typeface (any file FreeType reads) at
// a pixel size, as a bitmap font description and its page textures. Every
// glyph of the character set the face has is drawn white with its coverage
// in alpha into 256 x 256 pages, packed in rows with a texel of space
// between glyphs; the pages are named "<name>_<page>.dds", the name the
// texture manager then resolves. Kerning pairs come from the face's kerning
// table, for pairs of characters both in the set.

#include "tools/fontwriter/FontWriter.h"
#include "tools/texwriter/TextureWriter.h"

#include <string>
#include <vector>

namespace FontWriter
{
constexpr unsigned PageSize = 256;

struct SRasterFont
{
    SFontFile file;
    // One PageSize x PageSize image per page, rows from the top.
    std::vector<std::vector<TextureWriter::SColour>> pages;
};

// The characters written: printable ASCII, Latin-1 from U+00A0 (U+00AC, the
// engine's no-break marker, among them) and U+25AF, the font resource's
// fallback.
std::vector<uint32_t> CharacterSet();

// Draws the face at pixelSize pixels per em. False, with a message, when the
// face cannot be read or a glyph does not fit a page.
bool Rasterise(const std::string& facePath, unsigned pixelSize, const std::string& name, SRasterFont& font,
               std::string& error);
} // namespace FontWriter
