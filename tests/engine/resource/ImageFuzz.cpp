// Fuzz target of the image decoders: any bytes go through the detection and
// through each decoder alone; every level of a decoded image must lie inside
// its buffer (the file's for DDS, the decoded block otherwise) and is read
// whole, so that a level past its end shows under AddressSanitizer.
#include "engine/resource/Image.h"

#include <cstdint>
#include <cstdlib>

namespace
{
uint64_t BytesPerPixel(EImagePixelFormat format)
{
    switch (format)
    {
        case EImagePixelFormat::R8: return 1;
        case EImagePixelFormat::RG8: return 2;
        case EImagePixelFormat::RGB8:
        case EImagePixelFormat::BGR8: return 3;
        case EImagePixelFormat::RGBA8:
        case EImagePixelFormat::BGRA8: return 4;
        default: return 0;
    }
}

void Check(Image* image, const uint8_t* data, size_t size)
{
    if (!image)
        return;
    const uint32_t faces = image->faceFirstLevel ? 6 : 1;
    unsigned sum = 0;
    for (uint32_t i = 0; i < image->levelCount * faces; ++i)
    {
        const ImageLevel& level = image->levels[i];
        uint64_t used = level.size;
        if (!ImageIsCompressed(image))
        {
            const uint64_t pixels = uint64_t(level.width) * level.height * BytesPerPixel(image->format);
            used = pixels > used ? pixels : used;
        }
        if (!image->pixels && (level.data < data || level.data - data + used > size))
            std::abort();
        for (uint64_t b = 0; b < used; ++b)
            sum += level.data[b];
    }
    volatile unsigned sink = sum;
    (void)sink;
    ImageUnload(image);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const auto length = static_cast<unsigned>(size);
    Check(ImageLoadFromMemory(data, length), data, size);
    Check(ImageLoadFromMemoryDDS(data, length), data, size);
    Check(ImageLoadFromMemoryTGA(data, length), data, size);
    Check(ImageLoadFromMemoryPNG(data, length), data, size);
    Check(ImageLoadFromMemoryJPEG(data, length), data, size);
    return 0;
}
