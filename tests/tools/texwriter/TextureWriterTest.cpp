#include "tools/texwriter/TextureWriter.h"

#include "engine/resource/Image.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct SDecodeCase
{
    const char* name;
    unsigned size;
    bool cube;
    uint32_t type;
    uint32_t faces;
};

class TextureWriterDecode : public ::testing::TestWithParam<SDecodeCase>
{
};

// The engine's decoder reads back every face at the size and colour written.
TEST_P(TextureWriterDecode, DecoderReadsEveryFaceBack)
{
    const SDecodeCase& c = GetParam();
    const TextureWriter::SColour colour{0x12, 0x34, 0x56, 0x78};
    const std::vector<uint8_t> file = TextureWriter::SolidDDS(c.size, c.cube, colour);
    const std::unique_ptr<Image, void (*)(Image*)> image(
        ImageLoadFromMemory(file.data(), static_cast<unsigned>(file.size())), ImageUnload);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, c.type);
    ASSERT_EQ(image->levelCount, 1u);
    ASSERT_EQ(image->faceFirstLevel != nullptr, c.cube);
    for (uint32_t face = 0; face < c.faces; ++face)
    {
        const ImageLevel& level = image->levels[c.cube ? image->faceFirstLevel[face] : 0];
        EXPECT_EQ(level.width, c.size);
        EXPECT_EQ(level.height, c.size);
        ASSERT_EQ(level.size, c.size * c.size * 4);
        // BGRA in memory.
        EXPECT_EQ(level.data[0], 0x56);
        EXPECT_EQ(level.data[1], 0x34);
        EXPECT_EQ(level.data[2], 0x12);
        EXPECT_EQ(level.data[3], 0x78);
        EXPECT_EQ(level.data[level.size - 1], 0x78);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TextureWriterDecode,
                         ::testing::Values(SDecodeCase{"Flat4", 4, false, IMAGE_TYPE_2D, 1},
                                           SDecodeCase{"Flat1", 1, false, IMAGE_TYPE_2D, 1},
                                           SDecodeCase{"Cube4", 4, true, IMAGE_TYPE_CUBE, 6}),
                         [](const ::testing::TestParamInfo<SDecodeCase>& info) { return info.param.name; });
} // namespace

namespace
{
// Version 2, the count, then each name with its length and zero byte and the
// description: size x size, depth 1, one level, 2D, BGRA.
TEST(TextureWriterInfo, TheCacheDescribesEachTextureByName)
{
    const std::vector<uint8_t> file = TextureWriter::InfoCache({{"console", 4}, {"a", 256}});
    const std::vector<uint8_t> expected = {
        2, 0, 0, 0, 2,   0,   0,   0,                                              // version, count
        7, 0, 0, 0, 'c', 'o', 'n', 's', 'o', 'l', 'e', 0,                          // name
        4, 0, 0, 0, 4,   0,   0,   0,   1,   0,   0,   0, 1, 0, 0, 0, 2, 14, 0, 0, // info
        1, 0, 0, 0, 'a', 0,   0,   1,   0,   0,   0,   1, 0, 0, 1, 0, 0, 0,  1, 0, 0, 0, 2, 14, 0, 0,
    };
    EXPECT_EQ(file, expected);
}
} // namespace
