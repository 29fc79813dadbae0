#pragma once
// CBitmapFont: the reader of a bitmap font file, the binary BMFont
// descriptor of version 3. It checks the signature and holds the five block
// types as they stand in the file, records laid out as there, for the font
// resource (FontRes.h) to turn into its tables; it writes nothing.
//
// File: the bytes 'B' 'M' 'F' 3, then blocks until the data ends. A block is
// a type byte (1 info, 2 common, 3 pages, 4 chars, 5 kerning pairs), its
// content size (unsigned 32-bit, little-endian; the 5-byte header not
// counted) and the content. Blocks may come in any order and any may be
// missing.
//
// Failure: a wrong signature or version answers false, silently. The file is
// outside input, so damage never reads or allocates past the data: a size is
// checked against the bytes left before anything is allocated, a block cut
// short keeps its whole records, a record cut in two is dropped, unknown
// block types and kerning blocks too small for a pair are skipped by their
// size, a common block is read as its 15 bytes whatever its size says (a
// larger size's excess is skipped), an info block shorter than its 14 fixed
// bytes keeps no name, and a repeated block replaces the earlier one. Each
// damage logs one warning naming the file and Load still answers true.
//
// Thread safety: none; one reader lives on one thread while a font loads.

#include "core/base/Ptr.h"
#include "core/base/String.h"

#include <cstdint>

class CFileReaderContainer;

#pragma pack(push, 1)
struct SBitmapFontInfo
{
    int16_t fontSize;
    uint8_t bitField;
    uint8_t charSet;
    uint16_t stretchH;
    uint8_t aa;
    uint8_t paddingUp, paddingRight, paddingDown, paddingLeft;
    uint8_t spacingHoriz, spacingVert;
    uint8_t outline;
};

struct SBitmapFontCommon
{
    uint16_t lineHeight;
    uint16_t base;
    uint16_t scaleW;
    uint16_t scaleH;
    uint16_t pages;
    uint8_t bitField;
    uint8_t alphaChnl, redChnl, greenChnl, blueChnl;
};

struct SBitmapFontChar
{
    uint32_t id;
    uint16_t x, y;
    uint16_t width, height;
    int16_t xoffset, yoffset;
    int16_t xadvance;
    uint8_t page;
    uint8_t chnl;
};

struct SBitmapFontKerningPair
{
    uint32_t first;
    uint32_t second;
    int16_t amount;
};
#pragma pack(pop)

static_assert(sizeof(SBitmapFontInfo) == 14 && sizeof(SBitmapFontCommon) == 15, "fixed blocks as in the file");
static_assert(sizeof(SBitmapFontChar) == 20 && sizeof(SBitmapFontKerningPair) == 10, "records as in the file");

class CBitmapFont
{
public:
    // The file's first four bytes.
    static constexpr uint8_t Signature[4] = {'B', 'M', 'F', 3};
    enum EBlockType : uint8_t
    {
        eBlockInfo = 1,
        eBlockCommon = 2,
        eBlockPages = 3,
        eBlockChars = 4,
        eBlockKerningPairs = 5
    };

    CBitmapFont() = default;
    ~CBitmapFont();
    CBitmapFont(const CBitmapFont&) = delete;
    CBitmapFont& operator=(const CBitmapFont&) = delete;

    // Reads the whole file from the reader's position, from its memory block
    // when it was preloaded. name is the file's name in warnings (the disk
    // file's own name when empty). True when the signature matched.
    bool Load(Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe>& file, const String& name = String());

    // --- The blocks as read ---
    SBitmapFontInfo m_info{};
    char* m_fontName = nullptr; // the info block's rest, m_fontNameSize bytes
    uint32_t m_fontNameSize = 0;
    SBitmapFontCommon m_common{};
    char* m_pageNames = nullptr; // NUL-terminated names back to back
    uint32_t m_pageNamesSize = 0;
    SBitmapFontChar* m_chars = nullptr;
    uint32_t m_charCount = 0;
    SBitmapFontKerningPair* m_kerningPairs = nullptr;
    uint32_t m_kerningPairCount = 0;

private:
    void Release();
};
