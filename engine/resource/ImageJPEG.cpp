// JPEG decoding through TurboJPEG into tightly packed RGB rows. A TurboJPEG
// warning (a damaged or cut stream) fails the decode like an error.
#include "engine/resource/Image.h"

#include "core/log/Log.h"

#include <turbojpeg.h>

#include <cstdlib>

namespace
{
// The header's size; false when TurboJPEG cannot read a header.
bool ReadJPEGHeader(tjhandle handle, const unsigned char* data, unsigned size, int& width, int& height)
{
    int subsampling = 0;
    // The header reader takes a non-const buffer but does not write to it.
    return tjDecompressHeader2(handle, const_cast<unsigned char*>(data), size, &width, &height, &subsampling) != -1;
}

void LogJPEGFailure(tjhandle handle)
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "ImageLoadFromMemoryJPEG: tjDecompressHeader2 failed - [%s]",
                      tjGetErrorStr2(handle));
}

// Decodes into a new RGB block; null (logged) on failure.
unsigned char* DecodeJPEG(tjhandle handle, const unsigned char* data, unsigned size, int& width, int& height)
{
    if (!ReadJPEGHeader(handle, data, size, width, height))
    {
        LogJPEGFailure(handle);
        return nullptr;
    }
    const uint64_t bytes = uint64_t(width) * 3 * uint64_t(height);
    if (width <= 0 || height <= 0 || bytes > ImageMaxPixelBytes)
        return nullptr;
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels)
        return nullptr;
    if (tjDecompress2(handle, data, size, pixels, width, width * 3, height, TJPF_RGB, 0) != 0)
    {
        LogJPEGFailure(handle);
        std::free(pixels);
        return nullptr;
    }
    return pixels;
}
} // namespace

bool JPEGIsJPEG(const void* data, unsigned size)
{
    tjhandle handle = tjInitDecompress();
    if (!handle)
        return false;
    int width = 0, height = 0;
    const bool isJPEG = ReadJPEGHeader(handle, static_cast<const unsigned char*>(data), size, width, height);
    tjDestroy(handle);
    return isJPEG;
}

Image* ImageLoadFromMemoryJPEG(const void* data, unsigned size)
{
    tjhandle handle = tjInitDecompress();
    if (!handle)
        return nullptr;
    int width = 0, height = 0;
    unsigned char* pixels = DecodeJPEG(handle, static_cast<const unsigned char*>(data), size, width, height);
    tjDestroy(handle);
    if (!pixels)
        return nullptr;
    Image* image = ImageAllocate(1, 1);
    image->format = EImagePixelFormat::RGB8;
    image->type = IMAGE_TYPE_2D;
    image->pixels = pixels;
    image->levels[0] = {pixels, static_cast<uint32_t>(width * 3 * height), static_cast<uint32_t>(width),
                        static_cast<uint32_t>(height)};
    return image;
}
