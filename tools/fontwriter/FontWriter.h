#pragma once
// The font writer: bitmap font files (the binary BMFont descriptor, version
// 3, that the engine's font reader takes) from a description, block by
// block, so that tests can also put blocks in any order or damage them; and
// the rasteriser (FontRaster.h) that fills a description from a typeface.
// The records are the reader's own (engine/resource/BitmapFont.h).

#include "engine/resource/BitmapFont.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FontWriter
{
// Everything a font file holds.
struct SFontFile
{
    SBitmapFontInfo info{};
    std::string fontName;
    SBitmapFontCommon common{};
    std::vector<std::string> pages; // page texture file names, page 0 first
    std::vector<SBitmapFontChar> chars;
    std::vector<SBitmapFontKerningPair> kerning;
};

// The four signature bytes.
std::vector<uint8_t> Signature();
// One block: the type, the size (content bytes, unless given) and content.
std::vector<uint8_t> Block(uint8_t type, const std::vector<uint8_t>& content);
std::vector<uint8_t> Block(uint8_t type, uint32_t size, const std::vector<uint8_t>& content);
// The content of each block type.
std::vector<uint8_t> InfoContent(const SFontFile& font);
std::vector<uint8_t> CommonContent(const SFontFile& font);
std::vector<uint8_t> PagesContent(const SFontFile& font);
std::vector<uint8_t> CharsContent(const SFontFile& font);
std::vector<uint8_t> KerningContent(const SFontFile& font);
// A whole file: the signature and the blocks 1 to 5 in order (the kerning
// block only when there are pairs).
std::vector<uint8_t> Write(const SFontFile& font);

// Appends the bytes of part to bytes.
void Append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& part);
} // namespace FontWriter
