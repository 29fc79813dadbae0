// Image decoding outside DDS and TGA: PNG of every colour kind, JPEG, the
// format detection, the OpenGL format tables and the PNG surface loader.
#include "engine/resource/Image.h"
#include "engine/resource/SDLLodePNG.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/resource/ImageTestSupport.h"
#include "tools/texwriter/TextureWriter.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <lodepng.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ImageFixtures;

namespace
{
// The pair tells lodepng both how to read the raw bytes and what to write. With LCT_RGB and 16
// bits a pixel is six bytes, high byte first; with LCT_GREY and 1 bit, eight pixels share a byte,
// the leftmost in the top bit.
struct SPNGKind
{
    LodePNGColorType type;
    unsigned bits;
};

// Encodes raw pixels of the given kind into a PNG of exactly that kind; a
// palette goes into both.
std::string EncodePNG(const std::string& raw, unsigned width, unsigned height, SPNGKind kind,
                      const std::vector<std::string>& palette = {})
{
    LodePNGState state;
    lodepng_state_init(&state);
    // Left on, lodepng may choose a smaller colour type that holds the same pixels, such as a
    // palette for a picture of few colours, and a case would no longer decode the kind it names.
    state.encoder.auto_convert = 0;
    // The raw pixels and the file get the same mode, so the samples are stored without any
    // conversion between kinds.
    for (LodePNGColorMode* mode : {&state.info_raw, &state.info_png.color})
    {
        mode->colortype = kind.type;
        mode->bitdepth = kind.bits;
        // Each entry must hold four bytes in the order red, green, blue, alpha; other kinds pass
        // no palette and skip this loop.
        for (const std::string& entry : palette)
            lodepng_palette_add(mode, entry[0], entry[1], entry[2], entry[3]);
    }
    unsigned char* out = nullptr;
    size_t size = 0;
    const unsigned error =
        lodepng_encode(&out, &size, reinterpret_cast<const unsigned char*>(raw.data()), width, height, &state);
    lodepng_state_cleanup(&state);
    // A failed encoding gives an empty string, which the callers notice by size or by the failing
    // decode. The bytes are copied before the encoder's buffer is freed.
    std::string png = error ? std::string() : std::string(reinterpret_cast<char*>(out), size);
    std::free(out);
    return png;
}

// Encodes tight RGB rows. Quality 100 with 4:4:4 sampling keeps the colour at full resolution, so
// that a decoded sample stays close enough to its source to be compared. A failure gives an empty
// string.
std::string EncodeJPEG(const std::string& rgb, int width, int height)
{
    tjhandle handle = tjInitCompress();
    // A null buffer makes TurboJPEG allocate one itself; it has to go back through tjFree, not
    // free.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int result = tjCompress2(handle, reinterpret_cast<const unsigned char*>(rgb.data()), width, width * 3, height,
                                   TJPF_RGB, &out, &size, TJSAMP_444, 100, 0);
    tjDestroy(handle);
    std::string jpeg = result == 0 ? std::string(reinterpret_cast<char*>(out), size) : std::string();
    tjFree(out);
    return jpeg;
}

// A 16x8 gradient of RGB pixels.
std::string Gradient()
{
    // Red rises by 16 a column, from 0 to 240, and green by 32 a row, from 0 to 224, so every
    // value fits a byte and neighbouring pixels differ by small steps.
    std::string rgb;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            rgb += Bytes({x * 16, y * 32, 128});
    return rgb;
}

// Overwrites four bytes in place, the high byte first as PNG stores its numbers: 30000 is 0x7530
// and becomes 00 00 75 30. The string must already reach offset + 4.
void PutBigEndian(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(value >> (24 - 8 * i));
}
} // namespace

TEST(ImagePNG, EveryColourKindDecodesToRGBA8)
{
    const struct
    {
        const char* name;
        // Each case is a picture two pixels wide and one high. One bit a pixel: 0x80 is 1 then 0,
        // so white then black. Sixteen bits a sample: only the high byte stays, so 0x1234 becomes
        // 0x12. Kinds without alpha decode to alpha 255.
        std::string raw;
        SPNGKind kind;
        std::vector<std::string> palette;
        std::string rgba;
    } cases[] = {
        {"grey", Bytes({0, 200}), {LCT_GREY, 8}, {}, Bytes({0, 0, 0, 255, 200, 200, 200, 255})},
        {"grey 1-bit", Bytes({0x80}), {LCT_GREY, 1}, {}, Bytes({255, 255, 255, 255, 0, 0, 0, 255})},
        {"grey with alpha", Bytes({9, 10, 11, 12}), {LCT_GREY_ALPHA, 8}, {}, Bytes({9, 9, 9, 10, 11, 11, 11, 12})},
        {"palette",
         Bytes({1, 0}),
         {LCT_PALETTE, 8},
         {Bytes({255, 0, 0, 255}), Bytes({0, 0, 255, 128})},
         Bytes({0, 0, 255, 128, 255, 0, 0, 255})},
        {"16-bit RGB",
         Bytes({0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00, 0, 1, 2, 3, 4, 5}),
         {LCT_RGB, 16},
         {},
         Bytes({0x12, 0xAB, 0xFF, 255, 0, 2, 4, 255})},
        {"RGBA", Bytes({1, 2, 3, 4, 5, 6, 7, 8}), {LCT_RGBA, 8}, {}, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string png = EncodePNG(c.raw, 2, 1, c.kind, c.palette);
        // Byte 25 follows the signature (8), the chunk's length and type (8), width and height (8)
        // and the bit depth (1). The size check keeps that read inside the string and also stops
        // on a failed encoding.
        ASSERT_GT(png.size(), 26u);
        ASSERT_EQ(static_cast<unsigned char>(png[25]), static_cast<unsigned>(c.kind.type)); // the IHDR colour type
        ImagePtr image = Decode(png);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->format, EImagePixelFormat::RGBA8);
        ASSERT_EQ(image->levelCount, 1u);
        EXPECT_EQ(image->levels[0].width, 2u);
        EXPECT_EQ(image->levels[0].height, 1u);
        // The only level starts at the beginning of the block that the image owns.
        EXPECT_EQ(image->levels[0].data, image->pixels);
        EXPECT_EQ(LevelBytes(image->levels[0]), c.rgba);
    }
}

TEST(ImagePNG, DamagedAndOversizedFilesAreRefused)
{
    const std::string png = EncodePNG(std::string(64 * 4, '\x40'), 8, 8, {LCT_RGBA, 8});
    std::string badData = png;
    // The file ends with the 12 bytes of IEND and the 4 of the data chunk's CRC, so 20 from the
    // end falls in the last four bytes of the compressed data.
    badData[badData.size() - 20] ^= 0x55; // inside the image data: its checksum fails
    std::string huge = png;
    PutBigEndian(huge, 16, 30000); // IHDR width and height, with a fresh checksum
    PutBigEndian(huge, 20, 30000);
    // The chunk starts right after the 8-byte signature. With a stale CRC the file could be
    // refused for its checksum alone, and the size of 30000 x 30000, 3.6 GB as RGBA, would go
    // untested.
    lodepng_chunk_generate_crc(reinterpret_cast<unsigned char*>(&huge[8]));
    for (const std::string& file : {png.substr(0, png.size() / 2), badData, huge, png.substr(0, 7)})
        EXPECT_EQ(Decode(file), nullptr) << file.size();
    // The undamaged file decodes, so the refusals above come from the damage and not from the
    // picture itself.
    EXPECT_NE(Decode(png), nullptr);
}

// The fixture gives the JPEG tests m_recorder, where they check what a decode logs.
class ImageJPEG : public CRecordingLogTest
{
};

TEST_F(ImageJPEG, DecodesToTightRGBRows)
{
    const std::string rgb = Gradient();
    ImagePtr image = Decode(EncodeJPEG(rgb, 16, 8));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format, EImagePixelFormat::RGB8);
    ASSERT_EQ(image->levelCount, 1u);
    EXPECT_EQ(image->levels[0].width, 16u);
    EXPECT_EQ(image->levels[0].height, 8u);
    // 16 x 8 x 3 = 384 bytes: the rows follow each other without padding, which the comparison by
    // one running index relies on.
    ASSERT_EQ(image->levels[0].size, rgb.size());
    const std::string decoded = LevelBytes(image->levels[0]);
    // JPEG loses a little even at full quality, hence the tolerance of 8. The casts matter where
    // char is signed: 127 and 128 would otherwise lie 255 apart.
    for (size_t i = 0; i < rgb.size(); ++i)
        EXPECT_NEAR(static_cast<unsigned char>(decoded[i]), static_cast<unsigned char>(rgb[i]), 8) << i;
    EXPECT_TRUE(m_recorder.m_messages.empty());
}

TEST_F(ImageJPEG, BrokenStreamsAreRefusedAndLogged)
{
    const std::string jpeg = EncodeJPEG(Gradient(), 16, 8);
    // Cut a few bytes into the scan: the header still reads.
    const size_t scan = jpeg.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    // The scan's marker and header take 14 bytes for three components, so 20 leaves six bytes of
    // coded picture data.
    const std::string cut = jpeg.substr(0, scan + 20);
    ASSERT_TRUE(JPEGIsJPEG(cut.data(), static_cast<unsigned>(cut.size())));
    EXPECT_EQ(Decode(cut), nullptr);
    EXPECT_EQ(ImageLoadFromMemoryJPEG("not a jpeg", 10), nullptr);
    // One message for each of the two refused streams. Below, rfind from position 0 is a prefix
    // test; the text after the bracket is left unchecked.
    ASSERT_EQ(m_recorder.m_messages.size(), 2u);
    for (const auto& message : m_recorder.m_messages)
    {
        EXPECT_EQ(message.m_priority, LOG_INFO);
        EXPECT_EQ(message.m_text.rfind("ImageLoadFromMemoryJPEG: tjDecompressHeader2 failed - [", 0), 0u)
            << message.m_text;
    }
}

TEST_F(ImageJPEG, OversizedFramesAreRefusedBeforeDecoding)
{
    std::string jpeg = EncodeJPEG(Gradient(), 16, 8);
    // The search starts behind the two-byte marker that opens the file and looks for the baseline
    // frame header.
    const size_t frame = jpeg.find("\xFF\xC0", 2);
    ASSERT_NE(frame, std::string::npos);
    // Frame header: marker, length, precision, then height and width.
    for (size_t offset : {frame + 5, frame + 7})
    {
        // Height lies at frame + 5 and width at frame + 7, each two bytes, high byte first: 0xEA60
        // is 60000. As RGB that would be 10.8 billion bytes, more than a 32-bit size can hold.
        jpeg[offset] = static_cast<char>(0xEA);
        jpeg[offset + 1] = static_cast<char>(0x60); // 60000
    }
    // The altered file still passes as a JPEG, so the null below is not a matter of detection.
    EXPECT_TRUE(JPEGIsJPEG(jpeg.data(), static_cast<unsigned>(jpeg.size())));
    EXPECT_EQ(Decode(jpeg), nullptr);
}

TEST(ImageDetection, EachFormatReachesItsDecoder)
{
    const std::string tga = TGAFile(STGAHeader(), Bytes({1, 2, 3}));
    STGAHeader noWidth;
    noWidth.width = 0;
    const struct
    {
        const char* name;
        std::string file;
        bool decoded;
        // Compared only when the file decodes; the refused cases carry R8 merely to fill the
        // field.
        EImagePixelFormat format;
    } cases[] = {
        {"DDS", DDSFile(DDSCompressed("DXT1", 4, 4), 8), true, EImagePixelFormat::DXT1A},
        {"PNG", EncodePNG(Bytes({1, 2, 3, 4}), 1, 1, {LCT_RGBA, 8}), true, EImagePixelFormat::RGBA8},
        {"TGA", tga, true, EImagePixelFormat::RGB8},
        {"JPEG", EncodeJPEG(Gradient(), 16, 8), true, EImagePixelFormat::RGB8},
        {"TGA of width 0", TGAFile(noWidth, Bytes({1, 2, 3})), false, EImagePixelFormat::R8},
        {"PNG signature cut to 7 bytes", std::string("\x89PNG\r\n\x1A", 7), false, EImagePixelFormat::R8},
        {"DDS magic alone", "DDS ", false, EImagePixelFormat::R8},
        {"nothing", "", false, EImagePixelFormat::R8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImagePtr image = Decode(c.file);
        ASSERT_EQ(image != nullptr, c.decoded);
        if (image)
        {
            EXPECT_EQ(image->format, c.format);
        }
    }
}

TEST(ImageGLFormats, TablesMatchTheOpenGLEnumerants)
{
    // The formats go by their numeric value. Value 10 lies behind the last format with an entry
    // and must give 0 for both names and count as uncompressed.
    const struct
    {
        uint32_t format;
        unsigned pixel;
        unsigned internal;
        bool compressed;
    } cases[] = {
        {0, 0x1903, 0x8229, false}, {1, 0x8227, 0x822B, false}, {2, 0x1907, 0x8051, false}, {3, 0x80E0, 0x8051, false},
        {4, 0x1908, 0x8058, false}, {5, 0x80E1, 0x8058, false}, {6, 0x83F0, 0x83F0, true},  {7, 0x83F1, 0x83F1, true},
        {8, 0x83F2, 0x83F2, true},  {9, 0x83F3, 0x83F3, true},  {10, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        Image image{};
        image.format = static_cast<EImagePixelFormat>(c.format);
        // Starts at 1 so that the 0 expected for format 10 has to be written by the call.
        unsigned internal = 1;
        EXPECT_EQ(ImageGLGetFormat(&image, &internal), c.pixel) << c.format;
        EXPECT_EQ(internal, c.internal) << c.format;
        EXPECT_EQ(ImageGLGetFormat(&image, nullptr), c.pixel) << c.format;
        EXPECT_EQ(ImageIsCompressed(&image), c.compressed) << c.format;
        // The way back is checked only where it leads to the same format: 6 comes back as R8, and
        // 10 has no enumerant to start from.
        if (c.format <= 9 && c.format != 6)
        {
            EXPECT_EQ(ImageFormatFromGL(c.pixel), image.format) << c.format;
        }
    }
    EXPECT_EQ(ImageFormatFromGL(0x83F0), EImagePixelFormat::R8); // DXT1 without alpha is never reported
    EXPECT_EQ(ImageFormatFromGL(0x1234), EImagePixelFormat::R8);

    Image image{};
    // Indexed by the image's type; type 1 has no target and gives 0.
    const unsigned targets[] = {0x0DE1, 0, 0x8513};
    for (uint32_t type = 0; type < 3; ++type)
    {
        image.type = type;
        EXPECT_EQ(ImageGLGetTarget(&image), targets[type]) << type;
    }
}

TEST(SDLLodePNG, ReadsAFileIntoASurfaceOwningItsPixels)
{
    // The process id keeps test runs at the same time from writing and removing each other's file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("ironvale_icon_" + std::to_string(getpid()) + ".png");
    const std::string rgba = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ASSERT_EQ(lodepng_encode32_file(path.c_str(), reinterpret_cast<const unsigned char*>(rgba.data()), 3, 1), 0u);
    SDL_Surface* surface = SDL_LodePNG(path.c_str());
    // Removed before the checks, so a failed assertion leaves nothing behind, and the last call of
    // the test finds no file and must return null.
    std::filesystem::remove(path);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, 3);
    EXPECT_EQ(surface->h, 1);
    EXPECT_EQ(surface->format->BytesPerPixel, 4);
    // With SDL_PREALLOC set, SDL_FreeSurface would leave the pixels alone, and the decoded block
    // would leak.
    EXPECT_EQ(surface->flags & SDL_PREALLOC, 0u);
    EXPECT_EQ(std::string(static_cast<const char*>(surface->pixels), 12), rgba);
    SDL_FreeSurface(surface);
    EXPECT_EQ(SDL_LodePNG(path.c_str()), nullptr);
}

namespace
{
// The artbook's pictures as the texture writer makes them: a JPEG stream
// whatever the file's extension, told by its content; a file cut short or
// empty decodes to nothing, so its texture keeps the default picture.
TEST_F(ImageJPEG, PagePicturesDecodeByContentAndDamagedCopiesDoNot)
{
    // Both colours are the same, so the ground is flat and only the blocks stand out from it.
    const std::vector<uint8_t> bytes = TextureWriter::PageJPEG(90, 60, TextureWriter::SColour{20, 40, 200, 255},
                                                               TextureWriter::SColour{20, 40, 200, 255}, 3);
    const std::string page(bytes.begin(), bytes.end());
    ImagePtr image = Decode(page);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->levelCount, 1u);
    EXPECT_EQ(image->levels[0].width, 90u);
    EXPECT_EQ(image->levels[0].height, 60u);
    // Three white blocks across the middle row, blue between and around.
    const std::string pixels = LevelBytes(image->levels[0]);
    // Reads the red sample of pixel x in row 30, the middle of 60, from tight RGB rows. The
    // ground's red is 20 and white's is 255, so 200 parts them with room for JPEG's losses.
    const auto white = [&](size_t x) { return static_cast<unsigned char>(pixels[(30 * 90 + x) * 3]) > 200; };
    std::string row;
    for (size_t x = 0; x < 90; x += 2)
        row += white(x) ? '#' : '.';
    size_t blocks = 0;
    // Counts the places where a run of '#' begins: "..##..#" gives 2. The test for i == 0 comes
    // first, since there is no sample before the first.
    for (size_t i = 0; i < row.size(); ++i)
        blocks += row[i] == '#' && (i == 0 || row[i - 1] == '.') ? 1 : 0;
    EXPECT_EQ(blocks, 3u) << row;
    EXPECT_FALSE(white(1)) << "the blend at the edge";

    for (const std::string& damaged : {page.substr(0, page.size() / 2), std::string()})
    {
        SCOPED_TRACE(damaged.size());
        EXPECT_EQ(Decode(damaged), nullptr);
    }
}
} // namespace
