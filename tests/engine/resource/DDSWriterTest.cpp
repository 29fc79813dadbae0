// DDS::Save: the header and DX10 extension field by field, the format table,
// and the refusals that leave no file behind.
#include "engine/resource/DDSDecoder.h"
#include "engine/resource/DDSWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{
// Gives each test a scratch folder of its own, with helpers that read a saved file back whole and
// pick 32-bit words out of it by byte offset. The tests that inspect a file check its size first
// and then its contents, so Word does not read past the end.
class DDSWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side from deleting each other's
        // files in TearDown.
        m_folder = std::filesystem::temp_directory_path() / ("ironvale_dds_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string PathOf(const char* name) const { return (m_folder / name).string(); }

    // A file that cannot be opened yields an empty string, so a missing file shows up as a failed
    // size check.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Copies the bytes, as the offset need not be aligned for uint32_t, and does no bounds check.
    // The value comes out in the host's byte order, which matches the file's on little-endian
    // machines.
    static uint32_t Word(const std::string& file, size_t offset)
    {
        uint32_t value = 0;
        std::memcpy(&value, file.data() + offset, sizeof(value));
        return value;
    }

    std::filesystem::path m_folder;
};

EGPUFormat Format(uint32_t value) { return static_cast<EGPUFormat>(value); }
} // namespace

TEST_F(DDSWriter, WritesTheHeaderTheExtensionAndThePixels)
{
    const std::string path = PathOf("shot.dds");
    unsigned char pixels[4 * 2 * 4];
    // The bytes run 0, 3, 6 up to 93 without a repeat, so a swapped channel or row shows in the
    // comparison.
    for (unsigned i = 0; i < sizeof(pixels); ++i)
        pixels[i] = static_cast<unsigned char>(i * 3);
    ASSERT_TRUE(DDS::Save(path.c_str(), GPU_FORMAT_R8G8B8A8_UNORM, 4, 2, pixels));

    const std::string file = ReadFile(path);
    // 148 is 4 bytes of magic, 124 of header and 20 of DX10 extension; the 32 are 4 x 2 pixels of
    // 4 bytes.
    ASSERT_EQ(file.size(), 148u + 32u);
    EXPECT_EQ(file.substr(0, 4), "DDS ");
    // Height comes before width: offset 12 holds 2 and offset 16 holds 4. The 16 at offset 20 is
    // the row pitch, 4 pixels of 4 bytes.
    const struct
    {
        size_t offset;
        uint32_t value;
    } fields[] = {{4, 124}, {8, 0x100F},   {12, 2},   {16, 4},  {20, 16}, {24, 1},  {28, 1}, {76, 32},
                  {80, 4},  {108, 0x1000}, {128, 28}, {132, 3}, {136, 0}, {140, 1}, {144, 0}};
    for (const auto& field : fields)
        EXPECT_EQ(Word(file, field.offset), field.value) << field.offset;
    EXPECT_EQ(file.substr(84, 4), "DX10");
    for (size_t offset : {32, 72, 88, 104, 112, 124})
        EXPECT_EQ(Word(file, offset), 0u) << offset;
    EXPECT_EQ(file.substr(148), std::string(reinterpret_cast<const char*>(pixels), sizeof(pixels)));

    // The decoder reads no extended header: a dump is for tools, not textures.
    const unsigned char* data = nullptr;
    uint64_t level0 = 0, stride = 0;
    unsigned format = 0, width = 0, height = 0, mips = 0, type = 0;
    EXPECT_EQ(MOJODDS_getTexture(reinterpret_cast<const unsigned char*>(file.data()),
                                 static_cast<unsigned>(file.size()), &data, &level0, &format, &width, &height, &mips,
                                 &stride, &type),
              0);
}

TEST_F(DDSWriter, MapsEachFormatToItsDXGIFormatAndPixelSize)
{
    const struct
    {
        uint32_t format;
        uint32_t dxgi;
        uint32_t bytesPerPixel;
    } cases[] = {{4, 61, 1}, {8, 41, 4}, {12, 28, 4}, {16, 24, 4}, {17, 41, 4}, {21, 10, 8}};
    // Sized for the widest format, 8 bytes a pixel. The width of 3 shows that rows are not padded:
    // format 4 gives a pitch of 3 and 148 + 6 = 154 bytes.
    const unsigned char pixels[3 * 2 * 8] = {};
    for (const auto& c : cases)
    {
        const std::string path = PathOf("format.dds");
        ASSERT_TRUE(DDS::Save(path.c_str(), Format(c.format), 3, 2, pixels)) << c.format;
        const std::string file = ReadFile(path);
        ASSERT_EQ(file.size(), 148u + 6 * c.bytesPerPixel) << c.format;
        EXPECT_EQ(Word(file, 20), 3 * c.bytesPerPixel) << c.format;
        EXPECT_EQ(Word(file, 128), c.dxgi) << c.format;
    }
}

TEST_F(DDSWriter, RefusalsReportFalse)
{
    const unsigned char pixels[64] = {};
    for (uint32_t format : {0u, 1u, 2u, 3u, 5u, 14u, 15u, 23u})
    {
        const std::string path = PathOf("refused.dds");
        EXPECT_FALSE(DDS::Save(path.c_str(), Format(format), 2, 2, pixels)) << format;
        EXPECT_FALSE(std::filesystem::exists(path)) << format;
    }
    // A folder cannot be opened as a file; a full device fails on closing.
    EXPECT_FALSE(DDS::Save(m_folder.string().c_str(), GPU_FORMAT_R8G8B8A8_UNORM, 2, 2, pixels));
    // This Linux device can be opened but fails writes for want of space; where it is missing the
    // check is skipped.
    if (std::filesystem::exists("/dev/full"))
    {
        EXPECT_FALSE(DDS::Save("/dev/full", GPU_FORMAT_R8G8B8A8_UNORM, 2, 2, pixels));
    }
}
