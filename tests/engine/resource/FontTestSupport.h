#pragma once
// Fixtures of the font tests: font descriptions written with the font
// writer, character records by their fields, and the font files put into
// the global file system as in-memory files.

#include "tools/fontwriter/FontWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FontTestSupport
{
inline SBitmapFontChar Char(uint32_t id, uint16_t x = 0, uint16_t y = 0, uint16_t width = 8, uint16_t height = 12,
                            int16_t xoffset = 0, int16_t yoffset = 0, int16_t advance = 9, uint8_t page = 0)
{
    return SBitmapFontChar{id, x, y, width, height, xoffset, yoffset, advance, page, 15};
}

// A font of line height 16 on 256 x 256 pages named "<name>_<page>.dds",
// one glyph per id.
inline FontWriter::SFontFile Font(const std::string& name, const std::vector<uint32_t>& ids, unsigned pages = 1)
{
    FontWriter::SFontFile font;
    font.info.fontSize = 16;
    font.fontName = "Test";
    font.common.lineHeight = 16;
    font.common.base = 12;
    font.common.scaleW = font.common.scaleH = 256;
    font.common.pages = static_cast<uint16_t>(pages);
    for (unsigned page = 0; page < pages; ++page)
        font.pages.push_back(name + "_" + std::to_string(page) + ".dds");
    uint16_t x = 0;
    for (uint32_t id : ids)
    {
        font.chars.push_back(Char(id, x, 0));
        x = static_cast<uint16_t>(x + 9);
    }
    return font;
}

inline std::string FileText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
} // namespace FontTestSupport
