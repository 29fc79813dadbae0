#include "engine/resource/DDSWriter.h"

#include "core/files/FileSystem.h"

#include <cstdint>

namespace
{
constexpr uint32_t DDS_MAGIC = 0x20534444;                            // "DDS "
constexpr uint32_t DDS_FOURCC_DX10 = 0x30315844;                      // "DX10"
constexpr uint32_t DDS_HEADER_FLAGS = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000; // caps, height, width, pitch, pixel format
constexpr uint32_t DDS_PIXEL_FORMAT_FOURCC = 0x4;
constexpr uint32_t DDS_CAPS_TEXTURE = 0x1000;
constexpr uint32_t DXGI_RESOURCE_DIMENSION_TEXTURE2D = 3;

// The fields of the file after the magic, in file order.
struct SDDSFileHeader
{
    uint32_t size;
    uint32_t flags;
    uint32_t height;
    uint32_t width;
    uint32_t pitchOrLinearSize;
    uint32_t depth;
    uint32_t mipMapCount;
    uint32_t reserved1[11];
    uint32_t pfSize;
    uint32_t pfFlags;
    uint32_t pfFourCC;
    uint32_t pfRGBBitCount;
    uint32_t pfMasks[4];
    uint32_t caps;
    uint32_t caps2;
    uint32_t caps3;
    uint32_t caps4;
    uint32_t reserved2;
    // The DX10 extension.
    uint32_t dxgiFormat;
    uint32_t resourceDimension;
    uint32_t miscFlag;
    uint32_t arraySize;
    uint32_t miscFlags2;
};
static_assert(sizeof(SDDSFileHeader) == 124 + 20, "the DDS header and its DX10 extension");

// The formats a dump may have, the DXGI format each is written as and the
// bytes of one pixel in it. The writer sits below the renderer and so keeps
// its own sizes rather than the driver's format table.
struct SDDSFormat
{
    EGPUFormat gpuFormat;
    uint32_t dxgiFormat;
    uint32_t bytesPerPixel;
};

constexpr SDDSFormat GDDSFormats[] = {
    {GPU_FORMAT_R8_UNORM, 61, 1},           // R8_UNORM
    {GPU_FORMAT_R32_FLOAT, 41, 4},          // R32_FLOAT
    {GPU_FORMAT_R8G8B8A8_UNORM, 28, 4},     // R8G8B8A8_UNORM
    {GPU_FORMAT_R10G10B10A2_UNORM, 24, 4},  // R10G10B10A2_UNORM
    {GPU_FORMAT_D32_FLOAT, 41, 4},          // depth 32 float -> R32_FLOAT
    {GPU_FORMAT_R16G16B16A16_FLOAT, 10, 8}, // R16G16B16A16_FLOAT
};

const SDDSFormat* FindFormat(EGPUFormat format)
{
    for (const SDDSFormat& entry : GDDSFormats)
    {
        if (entry.gpuFormat == format)
            return &entry;
    }
    return nullptr;
}
} // namespace

bool DDS::Save(const char* path, EGPUFormat format, unsigned width, unsigned height, const void* pixels)
{
    const SDDSFormat* entry = FindFormat(format);
    const unsigned bytesPerPixel = entry ? entry->bytesPerPixel : 0;
    const uint64_t pixelBytes = uint64_t(width) * height * bytesPerPixel;
    if (!entry || pixelBytes > UINT32_MAX || uint64_t(width) * bytesPerPixel > UINT32_MAX)
        return false;

    SDDSFileHeader header = {};
    header.size = 124;
    header.flags = DDS_HEADER_FLAGS;
    header.height = height;
    header.width = width;
    header.pitchOrLinearSize = width * bytesPerPixel;
    header.depth = 1;
    header.mipMapCount = 1;
    header.pfSize = 32;
    header.pfFlags = DDS_PIXEL_FORMAT_FOURCC;
    header.pfFourCC = DDS_FOURCC_DX10;
    header.caps = DDS_CAPS_TEXTURE;
    header.dxgiFormat = entry->dxgiFormat;
    header.resourceDimension = DXGI_RESOURCE_DIMENSION_TEXTURE2D;
    header.arraySize = 1;

    auto writer = GFileSystem.OpenFileForWrite(String(path));
    if (!writer->GetFile()->IsValid())
        return false;
    const auto size = static_cast<uint32_t>(pixelBytes);
    const bool written = writer->Put(DDS_MAGIC) == sizeof(DDS_MAGIC) && writer->Put(header) == sizeof(header) &&
                         (size == 0 || writer->Write(pixels, size) == size);
    // Writes are buffered: a full disk may only show when the file closes.
    const bool closed = writer->GetFile()->Close();
    return written && closed;
}
