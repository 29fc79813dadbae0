#pragma once
// Builders of small DDS and TGA files for the image tests: a header record
// with the fields a case changes, and the bytes of the file it describes.

#include "engine/resource/Image.h"
#include "tests/engine/resource/FileBytes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ImageFixtures
{
using FileBytes::Bytes;
using FileBytes::Put;

constexpr uint32_t FourCC(const char* text)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

constexpr uint32_t DDSCapsMipmap = 0x400000 | 0x8 | 0x1000; // mipmap, complex, texture
constexpr uint32_t DDSCaps2Cube = 0xFE00;

struct SDDSHeader
{
    uint32_t magic = FourCC("DDS ");
    uint32_t size = 124;
    uint32_t flags = 0x1007; // caps, height, width, pixel format
    uint32_t height = 4;
    uint32_t width = 4;
    uint32_t pitchOrLinearSize = 0;
    uint32_t mipMapCount = 0;
    uint32_t pfSize = 32;
    uint32_t pfFlags = 0;
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    uint32_t caps = 0x1000;           // texture
    uint32_t caps2 = 0;
};

// S3TC blocks ("DXT1", "DXT3", "DXT5"); with more than one level, the
// mipmap caps.
inline SDDSHeader DDSCompressed(const char* fourCC, uint32_t width, uint32_t height, uint32_t mips = 1)
{
    SDDSHeader header;
    header.width = width;
    header.height = height;
    header.pfFlags = 0x4;
    header.fourCC = FourCC(fourCC);
    header.mipMapCount = mips;
    if (mips > 1)
        header.caps = DDSCapsMipmap;
    return header;
}

// BGRA (with alpha) or BGR pixels with the standard masks.
inline SDDSHeader DDSUncompressed(bool alpha, uint32_t width, uint32_t height, uint32_t mips = 1)
{
    SDDSHeader header;
    header.width = width;
    header.height = height;
    header.pfFlags = alpha ? 0x41 : 0x40;
    header.bitCount = alpha ? 32 : 24;
    header.masks[0] = 0x00FF0000;
    header.masks[1] = 0x0000FF00;
    header.masks[2] = 0x000000FF;
    header.masks[3] = alpha ? 0xFF000000 : 0;
    header.mipMapCount = mips;
    if (mips > 1)
        header.caps = DDSCapsMipmap;
    return header;
}

// The 128-byte header and dataBytes of pixel data, byte i of it being
// (i * 7 + 1) mod 256 so that a level's first byte tells its offset.
inline std::string DDSFile(const SDDSHeader& header, size_t dataBytes)
{
    std::string bytes;
    for (uint32_t word : {header.magic, header.size, header.flags, header.height, header.width,
                          header.pitchOrLinearSize, 1u, header.mipMapCount})
        Put(bytes, word);
    bytes.append(44, '\0');
    for (uint32_t word : {header.pfSize, header.pfFlags, header.fourCC, header.bitCount, header.masks[0],
                          header.masks[1], header.masks[2], header.masks[3], header.caps, header.caps2})
        Put(bytes, word);
    bytes.append(12, '\0');
    for (size_t i = 0; i < dataBytes; ++i)
        bytes.push_back(static_cast<char>(i * 7 + 1));
    return bytes;
}

struct STGAHeader
{
    uint8_t colourMapType = 0;
    uint8_t imageType = 2;
    uint16_t colourMapLength = 0;
    uint8_t colourMapEntryBits = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t bitsPerPixel = 24;
    uint8_t descriptor = 0;
};

inline std::string TGAFile(const STGAHeader& header, const std::string& pixels, const std::string& colourMap = "",
                           const std::string& id = "")
{
    std::string bytes;
    Put<uint8_t>(bytes, static_cast<uint8_t>(id.size()));
    Put<uint8_t>(bytes, header.colourMapType);
    Put<uint8_t>(bytes, header.imageType);
    Put<uint16_t>(bytes, 0);
    Put<uint16_t>(bytes, header.colourMapLength);
    Put<uint8_t>(bytes, header.colourMapEntryBits);
    Put<uint16_t>(bytes, 0);
    Put<uint16_t>(bytes, 0);
    Put<uint16_t>(bytes, header.width);
    Put<uint16_t>(bytes, header.height);
    Put<uint8_t>(bytes, header.bitsPerPixel);
    Put<uint8_t>(bytes, header.descriptor);
    return bytes + id + colourMap + pixels;
}

struct SImageDeleter
{
    void operator()(Image* image) const { ImageUnload(image); }
};
using ImagePtr = std::unique_ptr<Image, SImageDeleter>;

inline ImagePtr Decode(const std::string& file)
{
    return ImagePtr(ImageLoadFromMemory(file.data(), static_cast<unsigned>(file.size())));
}

// The bytes of one level.
inline std::string LevelBytes(const ImageLevel& level)
{
    return std::string(reinterpret_cast<const char*>(level.data), level.size);
}
} // namespace ImageFixtures
