/*
 * Picks a decoder for a texture file by probing its bytes, creates and frees the image records the
 * decoders fill, and translates between the engine's pixel formats and OpenGL's. The decoders get
 * their record from ImageAllocate, and whoever receives the image hands it to ImageUnload. The
 * OpenGL queries read the record's format and type and change nothing, so they can be called at
 * any time before the unload.
 */
#include "engine/resource/Image.h"

#include "engine/resource/DDSDecoder.h"
#include "engine/resource/TGAReader.h"

#include <cstdlib>

namespace
{
struct SGLFormat
{
    unsigned pixelFormat;
    unsigned internalFormat;
};

// Indexed by EImagePixelFormat.
constexpr SGLFormat GImageGLFormats[] = {
    {ImageGL::RED, ImageGL::R8},
    {ImageGL::RG, ImageGL::RG8},
    {ImageGL::RGB, ImageGL::RGB8},
    {ImageGL::BGR, ImageGL::RGB8},
    {ImageGL::RGBA, ImageGL::RGBA8},
    {ImageGL::BGRA, ImageGL::RGBA8},
    {ImageGL::COMPRESSED_RGB_S3TC_DXT1, ImageGL::COMPRESSED_RGB_S3TC_DXT1},
    {ImageGL::COMPRESSED_RGBA_S3TC_DXT1, ImageGL::COMPRESSED_RGBA_S3TC_DXT1},
    {ImageGL::COMPRESSED_RGBA_S3TC_DXT3, ImageGL::COMPRESSED_RGBA_S3TC_DXT3},
    {ImageGL::COMPRESSED_RGBA_S3TC_DXT5, ImageGL::COMPRESSED_RGBA_S3TC_DXT5},
};
// Taken from the table itself (10 rows now), so the bounds test in ImageGLGetFormat follows when a
// row is added.
constexpr uint32_t GImageGLFormatCount = sizeof(GImageGLFormats) / sizeof(GImageGLFormats[0]);
} // namespace

Image* ImageLoadFromMemory(const void* data, unsigned size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (MOJODDS_isDDS(bytes, size))
        return ImageLoadFromMemoryDDS(data, size);
    // PNGIsPNG compares eight bytes without knowing the size, so a shorter buffer has to be turned
    // away here.
    if (size >= 8 && PNGIsPNG(data))
        return ImageLoadFromMemoryPNG(data, size);
    if (TGAIsTGA(data, size))
        return ImageLoadFromMemoryTGA(data, size);
    if (JPEGIsJPEG(data, size))
        return ImageLoadFromMemoryJPEG(data, size);
    return nullptr;
}

Image* ImageAllocate(uint32_t levelCount, uint32_t faceCount)
{
    // Value-initialised: pixels and faceFirstLevel start null, so ImageUnload works on a record
    // whose decoder has not set them.
    Image* image = new Image{};
    image->levelCount = levelCount;
    image->levels = new ImageLevel[levelCount * faceCount]{};
    return image;
}

void ImageUnload(Image* image)
{
    if (!image)
        return;
    delete[] image->levels;
    delete[] image->faceFirstLevel;
    // The pixels come from a C allocator, hence free and not delete; for DDS the pointer is null
    // and free does nothing.
    std::free(image->pixels);
    delete image;
}

unsigned ImageGLGetTarget(const Image* image)
{
    switch (image->type)
    {
        case IMAGE_TYPE_2D: return ImageGL::TEXTURE_2D;
        case IMAGE_TYPE_CUBE: return ImageGL::TEXTURE_CUBE_MAP;
    }
    return 0;
}

unsigned ImageGLGetFormat(const Image* image, unsigned* internalFormat)
{
    const auto index = static_cast<uint32_t>(image->format);
    // The format is the row number, so rows must keep the order of EImagePixelFormat: BGR8 is 3
    // and gives BGR with internal format RGB8. A value of 10 or more gives zeros instead of
    // reading past the table.
    const SGLFormat format = index < GImageGLFormatCount ? GImageGLFormats[index] : SGLFormat{0, 0};
    if (internalFormat)
        *internalFormat = format.internalFormat;
    return format.pixelFormat;
}

bool ImageIsCompressed(const Image* image)
{
    const auto index = static_cast<uint32_t>(image->format);
    // Relies on the S3TC formats being consecutive, 6 to 9; a new format numbered between them
    // would count as compressed.
    return index >= static_cast<uint32_t>(EImagePixelFormat::DXT1) &&
           index <= static_cast<uint32_t>(EImagePixelFormat::DXT5);
}

EImagePixelFormat ImageFormatFromGL(unsigned glPixelFormat)
{
    switch (glPixelFormat)
    {
        case ImageGL::RG: return EImagePixelFormat::RG8;
        case ImageGL::RGB: return EImagePixelFormat::RGB8;
        case ImageGL::BGR: return EImagePixelFormat::BGR8;
        case ImageGL::RGBA: return EImagePixelFormat::RGBA8;
        case ImageGL::BGRA: return EImagePixelFormat::BGRA8;
        case ImageGL::COMPRESSED_RGBA_S3TC_DXT1: return EImagePixelFormat::DXT1A;
        case ImageGL::COMPRESSED_RGBA_S3TC_DXT3: return EImagePixelFormat::DXT3;
        case ImageGL::COMPRESSED_RGBA_S3TC_DXT5: return EImagePixelFormat::DXT5;
    }
    return EImagePixelFormat::R8;
}
