// DDS decoding: the levels and faces laid out over the file's bytes, and the
// files that are refused, among them every file whose recorded levels run
// past its end.
#include "engine/resource/DDSDecoder.h"
#include "engine/resource/Image.h"
#include "tests/engine/resource/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace ImageFixtures;

namespace
{
// With this flag pitchOrLinearSize is the bytes of one row, so a 5x3 BGR image with pitch 16 takes
// 48 bytes.
constexpr uint32_t DDSD_PITCH = 0x8;
// With this flag the same field is the bytes of the whole first level. A header that sets both
// flags is refused.
constexpr uint32_t DDSD_LINEARSIZE = 0x80000;

// Expected values are written out as numbers, not computed, so they can't repeat a mistake of the
// decoder.
struct SLevelSize
{
    uint32_t width;
    uint32_t height;
    uint32_t size;
};

// Replaces the caps as a whole. The mipmap bit has to be there, since without it the level count
// of the header is ignored.
SDDSHeader Cube(SDDSHeader header)
{
    header.caps = DDSCapsMipmap;
    header.caps2 = DDSCaps2Cube;
    return header;
}

// Adds to the flags already set, so both pitch flags can be passed at once for the case that must
// be refused.
SDDSHeader WithPitch(SDDSHeader header, uint32_t flag, uint32_t value)
{
    header.flags |= flag;
    header.pitchOrLinearSize = value;
    return header;
}

// Only marks the header as a volume and leaves its other fields alone; the expected result is a
// single 8x8 DXT1 level of 2 x 2 blocks, 32 bytes.
SDDSHeader Volume(SDDSHeader header)
{
    header.caps2 = 0x200000;
    return header;
}

// Overwrites the caps, so the mipmap bit is gone while the level count stays in the header.
SDDSHeader NoMipmapCap(SDDSHeader header)
{
    header.caps = 0x1000;
    return header;
}

// Bytes of a 64x64 DXT5 face over its seven stored levels.
constexpr uint32_t CubeFaceStride = 4096 + 1024 + 256 + 64 + 16 + 16 + 16;
} // namespace

TEST(DDSDecoder, LevelsAndFacesLieOverTheFile)
{
    // The header records nine levels, but those below 4x4 are dropped, which leaves seven. Each
    // takes 16 bytes per 4x4 block: 64 x 64 blocks make 65536 bytes.
    const std::vector<SLevelSize> dxt5Chain = {{256, 256, 65536}, {128, 128, 16384}, {64, 64, 4096}, {32, 32, 1024},
                                               {16, 16, 256},     {8, 8, 64},        {4, 4, 16}};
    // Four bytes per pixel. The chain ends with the first level that has a side of 1, here 4x1, so
    // seven of the nine levels stay.
    const std::vector<SLevelSize> bgraChain = {{256, 64, 65536}, {128, 32, 16384}, {64, 16, 4096}, {32, 8, 1024},
                                               {16, 4, 256},     {8, 2, 64},       {4, 1, 16}};
    // Data sizes follow from the levels. The DXT5 chain sums to 87376 bytes, and its file has 32
    // more for the two dropped levels; the BGRA file ends right after its seven kept levels and
    // still loads. A DXT1 height of 2 is recorded as 4, one row of four 8-byte blocks. Rows
    // without a pitch flag aren't padded: 5 pixels are 15 bytes, three rows 45.
    const struct
    {
        const char* name;
        SDDSHeader header;
        size_t dataBytes;
        EImagePixelFormat format;
        uint32_t type;
        uint32_t faces;
        uint64_t faceStride;
        std::vector<SLevelSize> levels;
    } cases[] = {
        {"DXT1 rounds its height up to a block",
         DDSCompressed("DXT1", 16, 2),
         32,
         EImagePixelFormat::DXT1A,
         IMAGE_TYPE_2D,
         1,
         0,
         {{16, 4, 32}}},
        {"DXT5 chain stops at 4x4", DDSCompressed("DXT5", 256, 256, 9), 87408, EImagePixelFormat::DXT5, IMAGE_TYPE_2D,
         1, 0, dxt5Chain},
        {"BGRA chain stops at a dimension of 1", DDSUncompressed(true, 256, 64, 9), 87376, EImagePixelFormat::BGRA8,
         IMAGE_TYPE_2D, 1, 0, bgraChain},
        {"BGR without pitch flags gets the computed pitch",
         DDSUncompressed(false, 5, 3),
         45,
         EImagePixelFormat::BGR8,
         IMAGE_TYPE_2D,
         1,
         0,
         {{5, 3, 45}}},
        {"BGR with a padded pitch",
         WithPitch(DDSUncompressed(false, 5, 3), DDSD_PITCH, 16),
         48,
         EImagePixelFormat::BGR8,
         IMAGE_TYPE_2D,
         1,
         0,
         {{5, 3, 48}}},
        {"mip count ignored without the mipmap cap",
         NoMipmapCap(DDSCompressed("DXT3", 8, 8, 5)),
         64,
         EImagePixelFormat::DXT3,
         IMAGE_TYPE_2D,
         1,
         0,
         {{8, 8, 64}}},
        {"volume laid out flat",
         Volume(DDSCompressed("DXT1", 8, 8)),
         32,
         EImagePixelFormat::DXT1A,
         IMAGE_TYPE_VOLUME,
         1,
         0,
         {{8, 8, 32}}},
        {"DXT5 cube keeps five of seven levels",
         Cube(DDSCompressed("DXT5", 64, 64, 7)),
         6 * CubeFaceStride,
         EImagePixelFormat::DXT5,
         IMAGE_TYPE_CUBE,
         6,
         CubeFaceStride,
         {{64, 64, 4096}, {32, 32, 1024}, {16, 16, 256}, {8, 8, 64}, {4, 4, 16}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = DDSFile(c.header, c.dataBytes);
        ImagePtr image = Decode(file);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->format, c.format);
        EXPECT_EQ(image->type, c.type);
        // The image owns no pixels here: its levels point into the file's bytes, so the file
        // string must outlive the image.
        EXPECT_EQ(image->pixels, nullptr);
        ASSERT_EQ(image->levelCount, c.levels.size());
        EXPECT_EQ(image->faceFirstLevel != nullptr, c.faces == 6);
        for (uint32_t face = 0; face < c.faces; ++face)
        {
            if (image->faceFirstLevel)
            {
                // Levels of all faces lie in one array, face after face: with five levels, face 2
                // starts at index 10.
                EXPECT_EQ(image->faceFirstLevel[face], face * image->levelCount);
            }
            // 128 is the 4-byte magic and the 124-byte header. Faces are a full stored stride
            // apart: face 1 of the cube starts at 128 + 5488, although its five kept levels cover
            // only 5456 bytes.
            uint64_t offset = 128 + face * c.faceStride;
            for (uint32_t k = 0; k < image->levelCount; ++k)
            {
                const ImageLevel& level = image->levels[face * image->levelCount + k];
                EXPECT_EQ(level.width, c.levels[k].width) << face << "/" << k;
                EXPECT_EQ(level.height, c.levels[k].height) << face << "/" << k;
                EXPECT_EQ(level.size, c.levels[k].size) << face << "/" << k;
                EXPECT_EQ(static_cast<uint64_t>(level.data - reinterpret_cast<const unsigned char*>(file.data())),
                          offset)
                    << face << "/" << k;
                offset += level.size;
            }
        }
    }
}

TEST(DDSDecoder, ParserReportsHeaderValues)
{
    const std::string file = DDSFile(Cube(DDSCompressed("DXT5", 64, 64, 7)), 6 * CubeFaceStride);
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    const unsigned char* pixels = nullptr;
    uint64_t level0Size = 0, faceStride = 0;
    unsigned format = 0, width = 0, height = 0, mips = 0, type = 0;
    ASSERT_EQ(MOJODDS_getTexture(bytes, static_cast<unsigned>(file.size()), &pixels, &level0Size, &format, &width,
                                 &height, &mips, &faceStride, &type),
              1);
    EXPECT_EQ(pixels, bytes + 128);
    EXPECT_EQ(level0Size, 4096u);
    EXPECT_EQ(format, ImageGL::COMPRESSED_RGBA_S3TC_DXT5);
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 64u);
    // The parser passes on the header's count; the cut to five levels happens later, when the
    // image is laid out.
    EXPECT_EQ(mips, 7u);
    EXPECT_EQ(faceStride, CubeFaceStride);
    EXPECT_EQ(type, unsigned(DDS_TEXTURE_CUBE));
    EXPECT_TRUE(MOJODDS_isDDS(bytes, 4));
    // The signature takes four bytes, so a stated length of 3 is refused even though the buffer
    // goes on.
    EXPECT_FALSE(MOJODDS_isDDS(bytes, 3));
}

TEST(DDSDecoder, RefusedFilesGiveNoImage)
{
    // Each header starts as a plain small texture and gets one change, so a refusal can be traced
    // to that change.
    SDDSHeader dx10 = DDSCompressed("DX10", 4, 4);
    SDDSHeader ati2 = DDSCompressed("ATI2", 4, 4);
    SDDSHeader rgbOrder = DDSUncompressed(true, 4, 4);
    std::swap(rgbOrder.masks[0], rgbOrder.masks[2]);
    // Built with two levels and then set to zero, so that the mipmap cap stays while the count is
    // gone.
    SDDSHeader noMips = DDSCompressed("DXT1", 4, 4, 2);
    noMips.mipMapCount = 0;
    SDDSHeader noWidthFlag = DDSCompressed("DXT1", 4, 4);
    noWidthFlag.flags = 0x1003;
    SDDSHeader wrongSize = DDSCompressed("DXT1", 4, 4);
    wrongSize.size = 100;
    SDDSHeader wrongFormatSize = DDSCompressed("DXT1", 4, 4);
    wrongFormatSize.pfSize = 24;
    SDDSHeader noTextureCap = DDSCompressed("DXT1", 4, 4);
    noTextureCap.caps = 0;
    SDDSHeader noAlphaFlag = DDSUncompressed(false, 4, 4);
    noAlphaFlag.bitCount = 32;
    // Nearly 2^30 blocks each way at 8 bytes come to just under 2^63 bytes. In 32 bits the product
    // would shrink to 128, so sizes have to be computed in 64 bits.
    SDDSHeader huge = DDSCompressed("DXT1", 0xFFFFFFF0, 0xFFFFFFF0);
    SDDSHeader endlessCube = Cube(DDSCompressed("DXT1", 4, 4, 0xFFFFFFFF));

    // The fit cases sit close to the limit. 87375 is one byte short of the seven kept DXT5 levels,
    // and 5455 one short of a face's five. A pitch of 4 over 64 rows promises exactly the 256
    // bytes present, but the pixels need 16384. The linear size case holds all 64 bytes of its
    // pixels and is still refused for the 4096 it states.
    const struct
    {
        const char* name;
        std::string file;
    } cases[] = {
        {"127 bytes", DDSFile(DDSCompressed("DXT1", 4, 4), 8).substr(0, 127)},
        {"extended header", DDSFile(dx10, 64)},
        {"other FourCC", DDSFile(ati2, 64)},
        {"masks in red-green-blue order", DDSFile(rgbOrder, 64)},
        {"mipmap cap with no levels", DDSFile(noMips, 64)},
        {"both pitch flags", DDSFile(WithPitch(DDSCompressed("DXT1", 4, 4), DDSD_PITCH | DDSD_LINEARSIZE, 8), 8)},
        {"width flag missing", DDSFile(noWidthFlag, 8)},
        {"header size not 124", DDSFile(wrongSize, 8)},
        {"pixel format size not 32", DDSFile(wrongFormatSize, 8)},
        {"texture cap missing", DDSFile(noTextureCap, 8)},
        {"32 bits without alpha", DDSFile(noAlphaFlag, 64)},
        // Files whose recorded levels do not fit their buffer.
        {"chain short of its last kept level", DDSFile(DDSCompressed("DXT5", 256, 256, 9), 87375)},
        {"cube short of its last face", DDSFile(Cube(DDSCompressed("DXT5", 64, 64, 7)), 5 * CubeFaceStride + 5455)},
        {"pitch promises fewer bytes than the pixels",
         DDSFile(WithPitch(DDSUncompressed(true, 64, 64), DDSD_PITCH, 4), 256)},
        {"linear size past the end", DDSFile(WithPitch(DDSUncompressed(true, 4, 4), DDSD_LINEARSIZE, 4096), 64)},
        {"huge dimensions", DDSFile(huge, 64)},
        {"cube of four billion levels", DDSFile(endlessCube, 64)},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Decode(c.file), nullptr) << c.name;
        EXPECT_EQ(ImageLoadFromMemoryDDS(c.file.data(), static_cast<unsigned>(c.file.size())), nullptr) << c.name;
    }
}

TEST(DDSDecoder, CutFilesAreRefusedUpToTheEndOfTheLastRecordedLevel)
{
    const std::string whole = DDSFile(Cube(DDSCompressed("DXT5", 64, 64, 7)), 6 * CubeFaceStride);
    // Face 5's five recorded levels end 32 bytes before the file does: its
    // two last stored 16-byte levels are not recorded.
    const size_t needed = 128 + 5 * CubeFaceStride + 4096 + 1024 + 256 + 64 + 16;
    // The limit is 33024 bytes of a 33056-byte file. Starting 20 bytes below it cuts past the last
    // 16-byte level into the one before, and each size up to the whole file is tried, so the
    // change must come exactly at the limit.
    for (size_t size = needed - 20; size <= whole.size(); ++size)
        EXPECT_EQ(Decode(whole.substr(0, size)) != nullptr, size >= needed) << size;
}
