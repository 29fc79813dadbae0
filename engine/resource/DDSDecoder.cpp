/*
 * Reads a DDS header and builds an image whose levels point into the caller's buffer, which must
 * therefore outlive the image. ImageLoadFromMemoryDDS takes the header's claims from
 * MOJODDS_getTexture, shortens the mip chain with KeptLevelCount and lets LayOutFace place each
 * face's levels. Faces are found by a stride over all stored levels, although fewer may be kept.
 * Sizes are computed with saturation, so an absurd one fails the comparison with the file size and
 * does not wrap to a small one.
 */
#include "engine/resource/DDSDecoder.h"

#include "engine/resource/DDSHeader.h"
#include "engine/resource/Image.h"

#include <algorithm>

using namespace DDS;

namespace
{
// Sizes are counted in 64 bits and saturate here, far beyond any buffer that
// a 32-bit size describes, so a header's huge dimensions cannot wrap around.
constexpr uint64_t SizeCap = uint64_t(1) << 40;

uint64_t SatMul(uint64_t a, uint64_t b)
{
    // Dividing the cap tests the product without computing it, and the zero test guards the
    // division. For a = 16, any b above 2^36 gives the cap.
    if (a != 0 && b > SizeCap / a)
        return SizeCap;
    return std::min(a * b, SizeCap);
}

uint64_t SatAdd(uint64_t a, uint64_t b) { return std::min(std::min(a, SizeCap) + std::min(b, SizeCap), SizeCap); }

// Builds the little-endian word byte by byte, so neither the host's byte order nor alignment
// matters. The caller must make sure that four bytes are there.
uint32_t ReadWord(const unsigned char* data, unsigned offset)
{
    return static_cast<uint32_t>(data[offset]) | static_cast<uint32_t>(data[offset + 1]) << 8 |
           static_cast<uint32_t>(data[offset + 2]) << 16 | static_cast<uint32_t>(data[offset + 3]) << 24;
}

// Exactly one of the two sizes is nonzero, and the code tests blockBytes to tell blocks from
// pixels.
struct SDDSPixelFormat
{
    unsigned glFormat;
    unsigned blockBytes;    // 0 for uncompressed pixels
    unsigned bytesPerPixel; // 0 for blocks
};

// DXT1/3/5 blocks, or BGR / BGRA pixels with exactly the standard masks.
bool ParsePixelFormat(const unsigned char* data, SDDSPixelFormat& format)
{
    const uint32_t flags = ReadWord(data, OffsetPFFlags);
    // The four-character code takes precedence: an unknown one is refused without a look at the
    // colour masks.
    if (flags & PixelFourCC)
    {
        const uint32_t fourCC = ReadWord(data, OffsetPFFourCC);
        if (fourCC == MakeFourCC('D', 'X', 'T', '1'))
            format = {ImageGL::COMPRESSED_RGBA_S3TC_DXT1, 8, 0};
        else if (fourCC == MakeFourCC('D', 'X', 'T', '3'))
            format = {ImageGL::COMPRESSED_RGBA_S3TC_DXT3, 16, 0};
        else if (fourCC == MakeFourCC('D', 'X', 'T', '5'))
            format = {ImageGL::COMPRESSED_RGBA_S3TC_DXT5, 16, 0};
        else
            return false;
        return true;
    }
    // Red in the third byte of a little-endian word means that memory holds blue, green, red,
    // hence the BGR formats below.
    if (!(flags & PixelRGB) || ReadWord(data, OffsetPFRedMask) != 0x00FF0000 ||
        ReadWord(data, OffsetPFGreenMask) != 0x0000FF00 || ReadWord(data, OffsetPFBlueMask) != 0x000000FF)
        return false;
    const uint32_t bits = ReadWord(data, OffsetPFRGBBitCount);
    if (flags & PixelAlpha)
    {
        if (bits != 32 || ReadWord(data, OffsetPFAlphaMask) != 0xFF000000)
            return false;
        format = {ImageGL::BGRA, 0, 4};
        return true;
    }
    if (bits != 24)
        return false;
    format = {ImageGL::BGR, 0, 3};
    return true;
}

// Bytes one face takes over all stored levels; levels shrink to one block or
// pixel and no further.
uint64_t FaceStride(unsigned width, unsigned height, unsigned mipCount, const SDDSPixelFormat& format)
{
    // Smallest extent of a level: one block side or one pixel. A 16x8 DXT1 face with 3 levels
    // takes 64 + 16 + 8 = 88 bytes, the last level being raised to 4x4.
    const uint64_t m = format.blockBytes ? 4 : 1;
    const uint64_t unit = format.blockBytes ? format.blockBytes : format.bytesPerPixel;
    uint64_t stride = 0;
    // Shifting a 32-bit value by 32 or more is undefined, so the loop stops there whatever level
    // count the header claims.
    const unsigned shifted = std::min(mipCount, 32u);
    for (unsigned k = 0; k < shifted; ++k)
    {
        const uint64_t across = std::max<uint64_t>(width >> k, m) / m;
        const uint64_t down = std::max<uint64_t>(height >> k, m) / m;
        stride = SatAdd(stride, SatMul(unit, SatMul(across, down)));
    }
    // Past 32 halvings every level is one block or pixel.
    return SatAdd(stride, SatMul(unit, mipCount - shifted));
}

// Stored levels kept: down to the first level with a dimension below minimum.
uint32_t KeptLevelCount(unsigned width, unsigned height, unsigned stored, unsigned minimum)
{
    // Ends by k = 31 at the latest, where both dimensions are below 2.
    for (uint32_t k = 0; k < stored; ++k)
    {
        // The first level below the minimum is still kept. A 64x64 chain with minimum 8 ends with
        // its 4x4 level, 5 levels in all.
        if ((width >> k) < minimum || (height >> k) < minimum)
            return k + 1;
    }
    return stored;
}
} // namespace

bool MOJODDS_isDDS(const unsigned char* data, unsigned size)
{
    return size >= 4 && ReadWord(data, OffsetMagic) == Magic;
}

int MOJODDS_getTexture(const unsigned char* data, unsigned size, const unsigned char** pixelData, uint64_t* level0Size,
                       unsigned* glPixelFormat, unsigned* width, unsigned* height, unsigned* mipCount,
                       uint64_t* cubeFaceStride, unsigned* textureType)
{
    // The size test comes first because all header reads below rely on it.
    if (size < DDSHeaderBytes || ReadWord(data, OffsetMagic) != Magic ||
        ReadWord(data, OffsetSize) != sizeof(SHeader) || ReadWord(data, OffsetPFSize) != 32)
        return 0;
    uint32_t flags = ReadWord(data, OffsetFlags);
    const uint32_t caps = ReadWord(data, OffsetCaps);
    // Pitch and linear size share one header field, so a header claiming both is refused.
    if ((flags & FlagsRequired) != FlagsRequired || !(caps & CapsTexture) ||
        (flags & (FlagPitch | FlagLinearSize)) == (FlagPitch | FlagLinearSize))
        return 0;

    SDDSPixelFormat format;
    if (!ParsePixelFormat(data, format))
        return 0;
    const unsigned w = ReadWord(data, OffsetWidth);
    const unsigned h = ReadWord(data, OffsetHeight);

    uint64_t pitchOrLinearSize = ReadWord(data, OffsetPitchOrLinearSize);
    // With neither flag set, the size is worked out from the dimensions, and the matching flag is
    // added so that the level 0 size below is computed the right way.
    if (!(flags & (FlagPitch | FlagLinearSize)))
    {
        if (format.blockBytes)
        {
            // Rounds up to whole blocks: a width of 10 gives 13 / 4 = 3. A zero dimension counts
            // as one block.
            const uint64_t across = w ? (uint64_t(w) + 3) / 4 : 1;
            const uint64_t down = h ? (uint64_t(h) + 3) / 4 : 1;
            pitchOrLinearSize = SatMul(format.blockBytes, SatMul(across, down));
            flags |= FlagLinearSize;
        }
        else
        {
            pitchOrLinearSize = (uint64_t(w) * format.bytesPerPixel * 8 + 7) / 8;
            flags |= FlagPitch;
        }
    }

    const uint32_t caps2 = ReadWord(data, OffsetCaps2);
    unsigned type = DDS_TEXTURE_2D;
    // A cube needs all six faces; with fewer, the file is taken as a volume or as two-dimensional.
    if ((caps & CapsComplex) && (caps2 & Caps2CubeAllFaces) == Caps2CubeAllFaces)
        type = DDS_TEXTURE_CUBE;
    else if (caps2 & Caps2Volume)
        type = DDS_TEXTURE_VOLUME;

    // Without the mipmap cap the header's count is ignored.
    const unsigned mips = (caps & CapsMipMap) ? ReadWord(data, OffsetMipMapCount) : 1;
    *pixelData = data + DDSHeaderBytes;
    *level0Size = (flags & FlagPitch) ? SatMul(pitchOrLinearSize, h) : pitchOrLinearSize;
    *glPixelFormat = format.glFormat;
    *width = w;
    *height = h;
    *mipCount = mips;
    *cubeFaceStride = type == DDS_TEXTURE_CUBE ? FaceStride(w, h, mips, format) : 0;
    *textureType = type;
    // The outputs are written only on this path; after a failure the caller's variables are
    // unchanged.
    return 1;
}

namespace
{
struct SDDSLayout
{
    const unsigned char* file;
    uint64_t fileSize;
    uint64_t level0Size;
    unsigned width;
    unsigned height;
    unsigned blockBytes;    // 0 for uncompressed pixels
    unsigned bytesPerPixel; // 0 for blocks
};

// Lays out one face's levels from offset; false when a level runs past the
// file.
bool LayOutFace(const SDDSLayout& layout, uint64_t offset, ImageLevel* levels, uint32_t count)
{
    // Blocks carry their rounded extents from level to level, while pixels are shifted afresh from
    // level 0. The count is at most 32, as KeptLevelCount ensures, which keeps the shifts below in
    // range.
    uint64_t width = layout.width;
    uint64_t height = layout.height;
    for (uint32_t k = 0; k < count; ++k)
    {
        uint64_t size;
        uint64_t span; // bytes a reader of the level takes
        if (layout.blockBytes)
        {
            // A width of 10 becomes 12, then 6 rounds up to 8, then 4, and 2 rounds up to 4 again.
            width = (width + 3) & ~uint64_t(3);
            height = (height + 3) & ~uint64_t(3);
            size = SatMul(layout.blockBytes, SatMul(width / 4, height / 4));
            span = size;
        }
        else
        {
            width = layout.width >> k;
            height = layout.height >> k;
            // Each level takes a quarter of the one before: 16384 bytes, then 4096, then 1024. The
            // span also covers the pixels that the dimensions imply, in case the header's size is
            // smaller.
            size = layout.level0Size >> (2 * k);
            span = std::max(size, SatMul(layout.bytesPerPixel, SatMul(width, height)));
        }
        // Checked before the level is stored; passing also means that the size fits the 32-bit
        // cast below.
        if (SatAdd(offset, span) > layout.fileSize)
            return false;
        levels[k] = {layout.file + offset, static_cast<uint32_t>(size), static_cast<uint32_t>(width),
                     static_cast<uint32_t>(height)};
        offset += size;
        if (layout.blockBytes)
        {
            width /= 2;
            height /= 2;
        }
    }
    return true;
}
} // namespace

Image* ImageLoadFromMemoryDDS(const void* data, unsigned size)
{
    const auto* file = static_cast<const unsigned char*>(data);
    const unsigned char* pixels = nullptr;
    uint64_t level0Size = 0;
    uint64_t faceStride = 0;
    unsigned glFormat = 0, width = 0, height = 0, mipCount = 0, ddsType = 0;
    // A header with zero levels is accepted by the parser but refused here, as there would be
    // nothing to lay out.
    if (!MOJODDS_getTexture(file, size, &pixels, &level0Size, &glFormat, &width, &height, &mipCount, &faceStride,
                            &ddsType) ||
        mipCount == 0)
        return nullptr;

    const bool compressed = glFormat != ImageGL::BGR && glFormat != ImageGL::BGRA;
    const SDDSLayout layout = {file,
                               size,
                               level0Size,
                               width,
                               height,
                               compressed ? (glFormat == ImageGL::COMPRESSED_RGBA_S3TC_DXT1 ? 8u : 16u) : 0u,
                               compressed ? 0u : (glFormat == ImageGL::BGRA ? 4u : 3u)};
    // Blocks stop at the first level under 8 on a side, pixels at the first under 2.
    const uint32_t levelCount = KeptLevelCount(width, height, mipCount, compressed ? 8 : 2);
    const uint32_t faceCount = ddsType == DDS_TEXTURE_CUBE ? 6 : 1;

    Image* image = ImageAllocate(levelCount, faceCount);
    image->format = ImageFormatFromGL(glFormat);
    image->type = ddsType == DDS_TEXTURE_CUBE     ? IMAGE_TYPE_CUBE
                  : ddsType == DDS_TEXTURE_VOLUME ? IMAGE_TYPE_VOLUME
                                                  : IMAGE_TYPE_2D;
    // Only cubes get this table. With 5 levels per face it holds 0, 5, 10, 15, 20 and 25.
    if (faceCount == 6)
    {
        image->faceFirstLevel = new uint32_t[6];
        for (uint32_t face = 0; face < 6; ++face)
            image->faceFirstLevel[face] = face * levelCount;
    }
    for (uint32_t face = 0; face < faceCount; ++face)
    {
        // The file offset steps over all stored levels, the level array only over the kept ones.
        // With a stride of 88, face 2 starts at 128 + 176 = 304.
        const uint64_t offset = SatAdd(DDSHeaderBytes, SatMul(face, faceStride));
        if (!LayOutFace(layout, offset, image->levels + face * levelCount, levelCount))
        {
            // One face that does not fit discards the whole image, including the faces already
            // laid out.
            ImageUnload(image);
            return nullptr;
        }
    }
    return image;
}
