/*
 * Assembles a font file in memory. Write starts with the signature, turns each part of the
 * description into content bytes and appends them as a block: a type byte, a four-byte size, then
 * the content. No state is kept between calls, so a block can also be built alone.
 */
#include "tools/fontwriter/FontWriter.h"

#include <cstring>

namespace FontWriter
{
namespace
{
// Copies the records' memory as it stands, so T must be trivially copyable and its layout, padding
// included, is the file's layout. No records give no bytes.
template <class T>
std::vector<uint8_t> Bytes(const T* records, size_t count)
{
    std::vector<uint8_t> bytes(count * sizeof(T));
    if (count)
        std::memcpy(bytes.data(), records, bytes.size());
    return bytes;
}
} // namespace

std::vector<uint8_t> Signature()
{
    return std::vector<uint8_t>(std::begin(CBitmapFont::Signature), std::end(CBitmapFont::Signature));
}

std::vector<uint8_t> Block(uint8_t type, const std::vector<uint8_t>& content)
{
    return Block(type, static_cast<uint32_t>(content.size()), content);
}

// The given size is written without comparing it with the content, so the two can differ.
std::vector<uint8_t> Block(uint8_t type, uint32_t size, const std::vector<uint8_t>& content)
{
    std::vector<uint8_t> bytes{type};
    // Lowest byte first on any host: 300 is written as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(size >> (8 * i)));
    Append(bytes, content);
    return bytes;
}

std::vector<uint8_t> InfoContent(const SFontFile& font)
{
    std::vector<uint8_t> bytes = Bytes(&font.info, 1);
    bytes.insert(bytes.end(), font.fontName.begin(), font.fontName.end());
    bytes.push_back(0);
    return bytes;
}

std::vector<uint8_t> CommonContent(const SFontFile& font) { return Bytes(&font.common, 1); }

std::vector<uint8_t> PagesContent(const SFontFile& font)
{
    std::vector<uint8_t> bytes;
    for (const std::string& page : font.pages)
    {
        // Each name ends in a zero byte, the only mark between one page and the next.
        bytes.insert(bytes.end(), page.begin(), page.end());
        bytes.push_back(0);
    }
    return bytes;
}

std::vector<uint8_t> CharsContent(const SFontFile& font) { return Bytes(font.chars.data(), font.chars.size()); }

std::vector<uint8_t> KerningContent(const SFontFile& font) { return Bytes(font.kerning.data(), font.kerning.size()); }

std::vector<uint8_t> Write(const SFontFile& font)
{
    std::vector<uint8_t> bytes = Signature();
    Append(bytes, Block(CBitmapFont::eBlockInfo, InfoContent(font)));
    Append(bytes, Block(CBitmapFont::eBlockCommon, CommonContent(font)));
    Append(bytes, Block(CBitmapFont::eBlockPages, PagesContent(font)));
    Append(bytes, Block(CBitmapFont::eBlockChars, CharsContent(font)));
    if (!font.kerning.empty())
        Append(bytes, Block(CBitmapFont::eBlockKerningPairs, KerningContent(font)));
    return bytes;
}

void Append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& part)
{
    bytes.insert(bytes.end(), part.begin(), part.end());
}
} // namespace FontWriter
