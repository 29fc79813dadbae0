#include "tools/texwriter/TextureWriter.h"

#include "engine/resource/GPUFormat.h"
#include "engine/resource/Image.h"

#include <cstddef>
#include <memory>

namespace TextureWriter
{
namespace
{
// Header flags and byte offsets of the legacy DDS header (after the magic).
constexpr uint32_t FlagsCaps = 0x1;
constexpr uint32_t FlagsHeight = 0x2;
constexpr uint32_t FlagsWidth = 0x4;
constexpr uint32_t FlagsPitch = 0x8;
constexpr uint32_t FlagsPixelFormat = 0x1000;
constexpr uint32_t PixelAlpha = 0x1;
constexpr uint32_t PixelRGB = 0x40;
constexpr uint32_t CapsComplex = 0x8;
constexpr uint32_t CapsTexture = 0x1000;
constexpr uint32_t Caps2CubeAllFaces = 0xFE00;

enum : unsigned
{
    OffsetSize = 4,
    OffsetFlags = 8,
    OffsetHeight = 12,
    OffsetWidth = 16,
    OffsetPitch = 20,
    OffsetMipCount = 28,
    OffsetPixelSize = 76,
    OffsetPixelFlags = 80,
    OffsetBitCount = 88,
    OffsetRedMask = 92,
    OffsetGreenMask = 96,
    OffsetBlueMask = 100,
    OffsetAlphaMask = 104,
    OffsetCaps = 108,
    OffsetCaps2 = 112,
    HeaderBytes = 128,
};

void PutWord(std::vector<uint8_t>& bytes, unsigned offset, uint32_t value)
{
    for (unsigned i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}
} // namespace

std::vector<uint8_t> SolidDDS(unsigned size, bool cube, SColour colour)
{
    if (size == 0)
        size = 1;
    const unsigned faces = cube ? 6 : 1;
    const size_t texels = size_t(size) * size * faces;
    std::vector<uint8_t> bytes(HeaderBytes, 0);
    bytes[0] = 'D';
    bytes[1] = 'D';
    bytes[2] = 'S';
    bytes[3] = ' ';
    PutWord(bytes, OffsetSize, 124);
    PutWord(bytes, OffsetFlags, FlagsCaps | FlagsHeight | FlagsWidth | FlagsPitch | FlagsPixelFormat);
    PutWord(bytes, OffsetHeight, size);
    PutWord(bytes, OffsetWidth, size);
    PutWord(bytes, OffsetPitch, size * 4);
    PutWord(bytes, OffsetMipCount, 1);
    PutWord(bytes, OffsetPixelSize, 32);
    PutWord(bytes, OffsetPixelFlags, PixelRGB | PixelAlpha);
    PutWord(bytes, OffsetBitCount, 32);
    PutWord(bytes, OffsetRedMask, 0x00FF0000);
    PutWord(bytes, OffsetGreenMask, 0x0000FF00);
    PutWord(bytes, OffsetBlueMask, 0x000000FF);
    PutWord(bytes, OffsetAlphaMask, 0xFF000000);
    PutWord(bytes, OffsetCaps, CapsTexture | (cube ? CapsComplex : 0));
    PutWord(bytes, OffsetCaps2, cube ? Caps2CubeAllFaces : 0);
    bytes.reserve(HeaderBytes + texels * 4);
    for (size_t texel = 0; texel < texels; ++texel)
    {
        bytes.push_back(colour.b);
        bytes.push_back(colour.g);
        bytes.push_back(colour.r);
        bytes.push_back(colour.a);
    }
    return bytes;
}
std::vector<uint8_t> InfoCache(const std::vector<SInfoEntry>& entries)
{
    constexpr uint32_t Version = 2;
    constexpr uint8_t Type2D = 2;
    constexpr uint8_t TypeCube = 3;
    std::vector<uint8_t> out;
    auto u32 = [&out](uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    u32(Version);
    u32(static_cast<uint32_t>(entries.size()));
    for (const SInfoEntry& entry : entries)
    {
        u32(static_cast<uint32_t>(entry.name.size()));
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.push_back(0);
        u32(entry.width);
        u32(entry.height);
        u32(1); // depth
        u32(entry.levels);
        out.push_back(entry.cube ? TypeCube : Type2D);
        out.push_back(GPU_FORMAT_B8G8R8A8_UNORM);
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

bool DescribeTexture(const std::vector<uint8_t>& file, SInfoEntry& entry)
{
    const std::unique_ptr<Image, void (*)(Image*)> image(
        ImageLoadFromMemory(file.data(), static_cast<unsigned>(file.size())), ImageUnload);
    if (!image || image->levelCount == 0 || image->format != EImagePixelFormat::BGRA8 ||
        image->type == IMAGE_TYPE_VOLUME)
        return false;
    entry.width = image->levels[0].width;
    entry.height = image->levels[0].height;
    entry.levels = image->levelCount;
    entry.cube = image->type == IMAGE_TYPE_CUBE;
    return true;
}
} // namespace TextureWriter
