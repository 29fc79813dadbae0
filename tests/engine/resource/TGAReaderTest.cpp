// TGA decoding: row order, channel order, run-length packets across rows,
// colour maps, and the files that are refused instead of read past their end.
#include "engine/resource/Image.h"
#include "engine/resource/TGAReader.h"
#include "tests/engine/resource/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace ImageFixtures;

namespace
{
// Descriptor bit for rows stored top first. Header leaves it clear by default, which means bottom
// first.
constexpr uint8_t TopLeft = 0x20;

// Fields not set here keep the defaults of STGAHeader; the colour map fields are filled in by
// Mapped.
STGAHeader Header(uint8_t imageType, uint16_t width, uint16_t height, uint8_t bits, uint8_t descriptor = 0)
{
    STGAHeader header;
    header.imageType = imageType;
    header.width = width;
    header.height = height;
    header.bitsPerPixel = bits;
    header.descriptor = descriptor;
    return header;
}

// Works on a copy and leaves imageType alone, so a map can also be put on a true-colour type. In a
// mapped image bitsPerPixel is the size of an index, while entryBits decides the decoded format:
// 16 gives RG8, 24 RGB8 and 32 RGBA8.
STGAHeader Mapped(STGAHeader header, uint16_t entries, uint8_t entryBits)
{
    header.colourMapType = 1;
    header.colourMapLength = entries;
    header.colourMapEntryBits = entryBits;
    return header;
}

// A 3x2 24-bit image in two packets: four repeated pixels that run into the
// second row, then two literal ones.
const std::string RunLengthPixels = Bytes({0x83, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9});
} // namespace

TEST(TGAReader, DecodesRowsChannelsPacketsAndColourMaps)
{
    // The three pixels of RunLengthPixels after blue and red are swapped: stored 1, 2, 3 becomes
    // 3, 2, 1. The packet byte 0x83 has its high bit set and repeats a 3 + 1 times, and 0x01
    // announces two literals, b and c, which makes the 6 pixels of a 3x2 image.
    const std::string a = Bytes({3, 2, 1}), b = Bytes({6, 5, 4}), c = Bytes({9, 8, 7});
    const struct
    {
        const char* name;
        std::string file;
        EImagePixelFormat format;
        uint32_t width;
        uint32_t height;
        // Expected bytes from the top row down, whatever the file's row order. The coded
        // bottom-first case stores the rows aaa and abc, so abc is expected first.
        std::string pixels;
    } cases[] = {
        {"24-bit rows stored bottom first",
         TGAFile(Header(2, 2, 2, 24), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})), EImagePixelFormat::RGB8, 2, 2,
         Bytes({9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4})},
        {"32-bit rows stored top first", TGAFile(Header(2, 2, 1, 32, TopLeft), Bytes({1, 2, 3, 4, 5, 6, 7, 8})),
         EImagePixelFormat::RGBA8, 2, 1, Bytes({3, 2, 1, 4, 7, 6, 5, 8})},
        {"16-bit keeps its bytes", TGAFile(Header(2, 2, 1, 16, TopLeft), Bytes({1, 2, 3, 4})), EImagePixelFormat::RG8,
         2, 1, Bytes({1, 2, 3, 4})},
        {"8-bit grey", TGAFile(Header(3, 2, 2, 8), Bytes({1, 2, 3, 4})), EImagePixelFormat::R8, 2, 2,
         Bytes({3, 4, 1, 2})},
        {"identification field skipped", TGAFile(Header(3, 1, 1, 8), Bytes({5}), "", "id"), EImagePixelFormat::R8, 1, 1,
         Bytes({5})},
        {"packet runs on into the next row", TGAFile(Header(10, 3, 2, 24, TopLeft), RunLengthPixels),
         EImagePixelFormat::RGB8, 3, 2, a + a + a + a + b + c},
        {"coded rows stored bottom first", TGAFile(Header(10, 3, 2, 24), RunLengthPixels), EImagePixelFormat::RGB8, 3,
         2, a + b + c + a + a + a},
        {"packet longer than the image", TGAFile(Header(11, 2, 1, 8, TopLeft), Bytes({0xFF, 7})), EImagePixelFormat::R8,
         2, 1, Bytes({7, 7})},
        {"colour map, index past its end takes entry 0",
         TGAFile(Mapped(Header(1, 3, 1, 8, TopLeft), 2, 24), Bytes({1, 0, 7}), Bytes({10, 20, 30, 40, 50, 60}), "id"),
         EImagePixelFormat::RGB8, 3, 1, Bytes({60, 50, 40, 30, 20, 10, 30, 20, 10})},
        {"coded colour map of 16-bit entries",
         TGAFile(Mapped(Header(9, 3, 1, 8, TopLeft), 2, 16), Bytes({0x82, 1}), Bytes({1, 2, 3, 4})),
         EImagePixelFormat::RG8, 3, 1, Bytes({3, 4, 3, 4, 3, 4})},
        {"colour map on a true-colour type",
         TGAFile(Mapped(Header(2, 1, 1, 8), 1, 32), Bytes({0}), Bytes({1, 2, 3, 4})), EImagePixelFormat::RGBA8, 1, 1,
         Bytes({3, 2, 1, 4})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImagePtr image = Decode(c.file);
        // Fatal because the image is dereferenced next; the level count below is fatal for the
        // same reason, as levels[0] is read after it.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->format, c.format);
        EXPECT_EQ(image->type, uint32_t(IMAGE_TYPE_2D));
        ASSERT_EQ(image->levelCount, 1u);
        EXPECT_EQ(image->levels[0].width, c.width);
        EXPECT_EQ(image->levels[0].height, c.height);
        // The single level must start at the beginning of the image's own pixel buffer.
        EXPECT_EQ(image->levels[0].data, image->pixels);
        // Compared as strings, so a level of the wrong length fails as well as one with wrong
        // bytes.
        EXPECT_EQ(LevelBytes(image->levels[0]), c.pixels);
    }
}

// Each file breaks one requirement. The plain 2x2 image needs 12 bytes and has 11; the packet 0x83
// yields 4 of 6 pixels; a map of 4 entries needs 12 bytes and has 3. A map without entries has to
// be refused because an index past the end falls back to entry 0.
TEST(TGAReader, FilesThatDoNotFitAreRefused)
{
    const struct
    {
        const char* name;
        // The huge sizes test the arithmetic: 65535 x 65535 x 4 does not fit in 32 bits. The
        // 4000x4000 image does fit, but its two packets cover only 256 of 16,000,000 pixels.
        std::string file;
    } cases[] = {
        {"plain rows one byte short", TGAFile(Header(2, 2, 2, 24), std::string(11, '\1'))},
        {"packet missing", TGAFile(Header(10, 3, 2, 24), Bytes({0x83, 1, 2, 3}))},
        {"repeated value cut", TGAFile(Header(10, 3, 2, 24), Bytes({0x85, 1, 2}))},
        {"literal value cut", TGAFile(Header(10, 3, 2, 24), Bytes({0x85 & 0x7F, 1, 2, 3, 4, 5}))},
        {"colour indices missing", TGAFile(Mapped(Header(1, 3, 1, 8), 1, 24), Bytes({0, 0}), Bytes({1, 2, 3}))},
        {"colour map past the end", TGAFile(Mapped(Header(1, 1, 1, 8), 4, 24), "", Bytes({1, 2, 3}))},
        {"colour map without entries", TGAFile(Mapped(Header(1, 1, 1, 8), 0, 24), Bytes({0}))},
        {"colour map entries of no bytes", TGAFile(Mapped(Header(1, 1, 1, 8), 1, 0), Bytes({0}))},
        {"width 0", TGAFile(Header(2, 0, 1, 24), Bytes({1, 2, 3}))},
        {"12 bits per pixel", TGAFile(Header(2, 1, 1, 12), Bytes({1, 2}))},
        {"image type 4", TGAFile(Header(4, 1, 1, 8), Bytes({1}))},
        {"huge plain image", TGAFile(Header(2, 65535, 65535, 32), std::string(16, '\1'))},
        {"huge coded image", TGAFile(Header(11, 65535, 65535, 8), Bytes({0xFF, 1}))},
        {"coded image far larger than its packets", TGAFile(Header(11, 4000, 4000, 8), Bytes({0xFF, 1, 0xFF, 2}))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.file), nullptr) << c.name;
}

TEST(TGAReader, EveryCutOfACodedFileIsRefused)
{
    // A 3x2 image with 18 bytes of header, 6 of colour map and 5 of packets. The packets yield
    // exactly 4 + 2 pixels, so no byte is spare and even the loss of the last one must be noticed.
    const std::string whole =
        TGAFile(Mapped(Header(9, 3, 2, 8), 2, 24), Bytes({0x83, 1, 0x01, 0, 1}), Bytes({1, 2, 3, 4, 5, 6}));
    // Without this, a file refused for some other reason would let the loop below pass.
    ASSERT_NE(Decode(whole), nullptr);
    // Starts right after the header, so the cuts fall in the colour map first and then in the
    // packets.
    for (size_t size = 18; size < whole.size(); ++size)
        EXPECT_EQ(ImageLoadFromMemoryTGA(whole.data(), static_cast<unsigned>(size)), nullptr) << size;
}

TEST(TGAReader, HeaderTestReadsMissingBytesAsZero)
{
    const std::string file = TGAFile(Header(2, 1, 1, 24), Bytes({1, 2, 3}));
    // Bits per pixel is the byte at offset 16 and the descriptor the one at 17, so 17 bytes lack
    // only the descriptor, for which 0 is valid. The buffer itself is longer, so the second check
    // also shows that the size passed in is respected.
    EXPECT_TRUE(TGAIsTGA(file.data(), 17));
    EXPECT_FALSE(TGAIsTGA(file.data(), 16)); // bits per pixel reads as 0
    // Differs from the accepted header above only in the colour map type, and the full size is
    // passed, so nothing else can cause the refusal.
    STGAHeader mapType2 = Header(2, 1, 1, 24);
    mapType2.colourMapType = 2;
    const std::string other = TGAFile(mapType2, Bytes({1, 2, 3}));
    EXPECT_FALSE(TGAIsTGA(other.data(), other.size()));
}
