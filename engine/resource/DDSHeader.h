#pragma once
// The DDS file header: the magic, the 124-byte header with its pixel format,
// the optional DX10 extension, and the flag values the reader and the
// writers use. Every field is a little-endian 32-bit word; the structs hold
// them in file order, so a field's byte offset in the file is the magic's
// four bytes plus its offsetof.
//
// Thread-safety: constants only.

#include <cstddef>
#include <cstdint>

namespace DDS
{
constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24;
}

constexpr uint32_t Magic = MakeFourCC('D', 'D', 'S', ' ');
constexpr uint32_t FourCCDX10 = MakeFourCC('D', 'X', '1', '0');
constexpr unsigned MagicBytes = 4;

// Header flags: which fields hold values.
constexpr uint32_t FlagCaps = 0x1;
constexpr uint32_t FlagHeight = 0x2;
constexpr uint32_t FlagWidth = 0x4;
constexpr uint32_t FlagPitch = 0x8;
constexpr uint32_t FlagPixelFormat = 0x1000;
constexpr uint32_t FlagLinearSize = 0x80000;
constexpr uint32_t FlagsRequired = FlagCaps | FlagHeight | FlagWidth | FlagPixelFormat;

// Pixel-format flags.
constexpr uint32_t PixelAlpha = 0x1;
constexpr uint32_t PixelFourCC = 0x4;
constexpr uint32_t PixelRGB = 0x40;

// Surface capabilities (caps and caps2).
constexpr uint32_t CapsComplex = 0x8;
constexpr uint32_t CapsTexture = 0x1000;
constexpr uint32_t CapsMipMap = 0x400000;
constexpr uint32_t Caps2CubeAllFaces = 0xFE00;
constexpr uint32_t Caps2Volume = 0x200000;

// The resource dimension of a two-dimensional texture in the DX10 extension.
constexpr uint32_t DimensionTexture2D = 3;

// The header after the magic.
struct SHeader
{
    uint32_t size; // always 124
    uint32_t flags;
    uint32_t height;
    uint32_t width;
    uint32_t pitchOrLinearSize;
    uint32_t depth;
    uint32_t mipMapCount;
    uint32_t reserved1[11];
    uint32_t pfSize; // always 32
    uint32_t pfFlags;
    uint32_t pfFourCC;
    uint32_t pfRGBBitCount;
    uint32_t pfRedMask;
    uint32_t pfGreenMask;
    uint32_t pfBlueMask;
    uint32_t pfAlphaMask;
    uint32_t caps;
    uint32_t caps2;
    uint32_t caps3;
    uint32_t caps4;
    uint32_t reserved2;
};
static_assert(sizeof(SHeader) == 124, "the DDS header is 124 bytes");

// The extension that follows the header when the pixel format's four-cc is "DX10".
struct SHeaderDX10
{
    uint32_t dxgiFormat;
    uint32_t resourceDimension;
    uint32_t miscFlag;
    uint32_t arraySize;
    uint32_t miscFlags2;
};
static_assert(sizeof(SHeaderDX10) == 20, "the DX10 extension is 20 bytes");

// Bytes before the pixel data of a file without the extension.
constexpr unsigned HeaderBytes = MagicBytes + sizeof(SHeader);

// Byte offsets in the file of the header fields that are read or patched
// one by one.
enum : unsigned
{
    OffsetMagic = 0,
    OffsetSize = MagicBytes + offsetof(SHeader, size),
    OffsetFlags = MagicBytes + offsetof(SHeader, flags),
    OffsetHeight = MagicBytes + offsetof(SHeader, height),
    OffsetWidth = MagicBytes + offsetof(SHeader, width),
    OffsetPitchOrLinearSize = MagicBytes + offsetof(SHeader, pitchOrLinearSize),
    OffsetMipMapCount = MagicBytes + offsetof(SHeader, mipMapCount),
    OffsetPFSize = MagicBytes + offsetof(SHeader, pfSize),
    OffsetPFFlags = MagicBytes + offsetof(SHeader, pfFlags),
    OffsetPFFourCC = MagicBytes + offsetof(SHeader, pfFourCC),
    OffsetPFRGBBitCount = MagicBytes + offsetof(SHeader, pfRGBBitCount),
    OffsetPFRedMask = MagicBytes + offsetof(SHeader, pfRedMask),
    OffsetPFGreenMask = MagicBytes + offsetof(SHeader, pfGreenMask),
    OffsetPFBlueMask = MagicBytes + offsetof(SHeader, pfBlueMask),
    OffsetPFAlphaMask = MagicBytes + offsetof(SHeader, pfAlphaMask),
    OffsetCaps = MagicBytes + offsetof(SHeader, caps),
    OffsetCaps2 = MagicBytes + offsetof(SHeader, caps2),
};
static_assert(OffsetPFFlags == 80 && OffsetCaps2 == 112, "fields at their file offsets");
} // namespace DDS
