// PNG decoding through lodepng: every PNG (grey, palette, 16-bit, with or
// without alpha) becomes 8-bit RGBA in lodepng's own block (C allocator).
#include "engine/resource/Image.h"

#include <lodepng.h>

#include <cstdlib>
#include <cstring>

namespace
{
constexpr unsigned char PNGSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Width and height from the header chunk; false when lodepng cannot read it.
bool InspectPNG(const unsigned char* data, unsigned size, unsigned& width, unsigned& height)
{
    LodePNGState state;
    lodepng_state_init(&state);
    const unsigned error = lodepng_inspect(&width, &height, &state, data, size);
    lodepng_state_cleanup(&state);
    return error == 0;
}
} // namespace

bool PNGIsPNG(const void* data) { return std::memcmp(data, PNGSignature, sizeof(PNGSignature)) == 0; }

Image* ImageLoadFromMemoryPNG(const void* data, unsigned size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    unsigned width = 0, height = 0;
    if (!InspectPNG(bytes, size, width, height) || uint64_t(width) * height * 4 > ImageMaxPixelBytes)
        return nullptr;
    unsigned char* pixels = nullptr;
    if (lodepng_decode32(&pixels, &width, &height, bytes, size) != 0)
    {
        std::free(pixels);
        return nullptr;
    }
    Image* image = ImageAllocate(1, 1);
    image->format = EImagePixelFormat::RGBA8;
    image->type = IMAGE_TYPE_2D;
    image->pixels = pixels;
    image->levels[0] = {pixels, width * height * 4, width, height};
    return image;
}
