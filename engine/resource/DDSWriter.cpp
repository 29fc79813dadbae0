#include "engine/resource/DDSWriter.h"

#include "core/files/FileSystem.h"
#include "engine/resource/DDSHeader.h"

#include <cstdint>

namespace
{
// The header and its DX10 extension, as written.
struct SDDSFileHeader
{
    DDS::SHeader header;
    DDS::SHeaderDX10 dx10;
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

    SDDSFileHeader file = {};
    DDS::SHeader& header = file.header;
    header.size = sizeof(DDS::SHeader);
    header.flags = DDS::FlagCaps | DDS::FlagHeight | DDS::FlagWidth | DDS::FlagPitch | DDS::FlagPixelFormat;
    header.height = height;
    header.width = width;
    header.pitchOrLinearSize = width * bytesPerPixel;
    header.depth = 1;
    header.mipMapCount = 1;
    header.pfSize = 32;
    header.pfFlags = DDS::PixelFourCC;
    header.pfFourCC = DDS::FourCCDX10;
    header.caps = DDS::CapsTexture;
    file.dx10.dxgiFormat = entry->dxgiFormat;
    file.dx10.resourceDimension = DDS::DimensionTexture2D;
    file.dx10.arraySize = 1;

    auto writer = GFileSystem.OpenFileForWrite(String(path));
    if (!writer->GetFile()->IsValid())
        return false;
    const auto size = static_cast<uint32_t>(pixelBytes);
    const bool written = writer->Put(DDS::Magic) == sizeof(DDS::Magic) && writer->Put(file) == sizeof(file) &&
                         (size == 0 || writer->Write(pixels, size) == size);
    // Writes are buffered: a full disk may only show when the file closes.
    const bool closed = writer->GetFile()->Close();
    return written && closed;
}
