#include "tools/texwriter/TextureWriter.h"

#include "engine/resource/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <cstdlib>
#include <lodepng.h>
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
// description: width, height, depth 1, the levels, 2D or cube, BGRA.
// A texture of given texels reads back row by row from the top, the texels
// not given transparent black.
// The soft disc keeps the colour and fades its alpha from the centre out to
// nothing at the corners.
TEST(TextureWriterImage, SoftDiscFadesFromTheCentre)
{
    const std::vector<TextureWriter::SColour> texels = TextureWriter::DiscTexels(4, {255, 200, 100, 200});
    ASSERT_EQ(texels.size(), 16u);
    const uint8_t alpha[16] = {0, 75, 75, 0, 75, 175, 175, 75, 75, 175, 175, 75, 0, 75, 75, 0};
    for (unsigned i = 0; i < 16; ++i)
    {
        EXPECT_EQ(texels[i].a, alpha[i]) << i;
        EXPECT_EQ(texels[i].r, 255);
        EXPECT_EQ(texels[i].b, 100);
    }
}

// Streaks spread one per size / count columns, each three quarters of the
// size long, wrapping at the bottom; the rest is clear. A single streak
// fills the width, brightest in its middle, fading to its ends and sides.
TEST(TextureWriterImage, RainStreaksFadeAtTheirEnds)
{
    const TextureWriter::SColour colour{200, 210, 255, 200};
    const std::vector<TextureWriter::SColour> spread = TextureWriter::StreakTexels(16, 4, colour);
    ASSERT_EQ(spread.size(), 256u);
    for (unsigned x = 0; x < 16; ++x)
    {
        unsigned lit = 0, brightest = 0;
        for (unsigned y = 0; y < 16; ++y)
        {
            EXPECT_EQ(spread[y * 16 + x].b, 255);
            lit += spread[y * 16 + x].a != 0 ? 1 : 0;
            brightest = std::max<unsigned>(brightest, spread[y * 16 + x].a);
        }
        const bool streak = x % 4 == 0;
        EXPECT_EQ(lit, streak ? 12u : 0u) << x;
        if (streak)
        {
            EXPECT_GT(brightest, 150u) << x;
        }
    }

    // The single streak: rows 1 to 6 of 8, faint at the ends and sides.
    const std::vector<TextureWriter::SColour> one = TextureWriter::StreakTexels(8, 1, colour);
    ASSERT_EQ(one.size(), 64u);
    for (unsigned x = 0; x < 8; ++x)
    {
        EXPECT_EQ(one[0 * 8 + x].a, 0) << x;
        EXPECT_EQ(one[7 * 8 + x].a, 0) << x;
    }
    EXPECT_LT(one[1 * 8 + 4].a, one[3 * 8 + 4].a) << "fading to the ends";
    EXPECT_LT(one[3 * 8 + 0].a, one[3 * 8 + 4].a) << "fading to the sides";
    EXPECT_GT(one[3 * 8 + 3].a, 100);
}

// The decal mark is opaque at its centre and clear at the corners; its
// normal map is flat there and leans outwards on the dome.
TEST(TextureWriterImage, DecalMarkAndItsDome)
{
    const std::vector<TextureWriter::SColour> mark = TextureWriter::DecalTexels(10, {192, 40, 40, 255});
    const std::vector<TextureWriter::SColour> normals = TextureWriter::DecalNormalTexels(10);
    ASSERT_EQ(mark.size(), 100u);
    ASSERT_EQ(normals.size(), 100u);
    const struct
    {
        unsigned x, y;
        uint8_t alpha;
        int nx, ny; // sign of the normal's leaning
    } cases[] = {
        {5, 5, 255, 1, 1}, // just right of and below the centre
        {0, 0, 0, 0, 0},   // a corner: outside the disc
        {9, 5, 80, 1, 1},  // near the right rim
        {0, 4, 80, -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const TextureWriter::SColour& m = mark[c.y * 10 + c.x];
        EXPECT_EQ(m.r, 192);
        EXPECT_NEAR(m.a, c.alpha, 2);
        const TextureWriter::SColour& n = normals[c.y * 10 + c.x];
        EXPECT_EQ(n.a, 255);
        EXPECT_EQ(n.r > 128 ? 1 : n.r < 127 ? -1 : 0, c.nx);
        EXPECT_EQ(n.g > 128 ? 1 : n.g < 127 ? -1 : 0, c.ny);
        EXPECT_GT(n.b, 200) << "facing out";
    }
}

TEST(TextureWriterImage, DecoderReadsTheTexelsBack)
{
    const std::vector<TextureWriter::SColour> texels = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    const std::vector<uint8_t> file = TextureWriter::ImageDDS(2, 2, texels);
    const std::unique_ptr<Image, void (*)(Image*)> image(
        ImageLoadFromMemory(file.data(), static_cast<unsigned>(file.size())), ImageUnload);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->levelCount, 1u);
    const ImageLevel& level = image->levels[0];
    ASSERT_EQ(level.width, 2u);
    ASSERT_EQ(level.height, 2u);
    const std::vector<uint8_t> bgra(level.data, level.data + level.size);
    EXPECT_EQ(bgra, (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 0, 0, 0, 0}));
}

// Three tiles of 2 x 1, two to a row: each in a cell of 6 x 5 (a gutter of
// two around it), so a 16 x 16 texture (12 x 10 padded to powers of two);
// the description's entries lie on the tiles inside their gutters, and each
// gutter repeats its tile's edge while the rest stays transparent.
TEST(TextureWriterTiles, TilesLieInsideGuttersThatRepeatTheirEdges)
{
    const TextureWriter::SColour red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    const std::vector<TextureWriter::STile> tiles = {{"a", red, {}}, {"b", green, {}}, {"c", blue, {}}};
    unsigned width = 0, height = 0;
    const std::vector<TextureWriter::SColour> texels = TextureWriter::TileTexels(2, 1, 2, tiles, width, height);
    ASSERT_EQ(width, 16u);
    ASSERT_EQ(height, 16u);
    ASSERT_EQ(texels.size(), 256u);
    // Each texel holds its cell's tile colour, or none outside the three cells.
    for (unsigned y = 0; y < height; ++y)
    {
        for (unsigned x = 0; x < width; ++x)
        {
            const unsigned cell = x < 12 && y < 10 ? (y / 5) * 2 + x / 6 : 3;
            const TextureWriter::SColour want = cell < 3 ? tiles[cell].colour : TextureWriter::SColour{0, 0, 0, 0};
            const TextureWriter::SColour got = texels[size_t(y) * width + x];
            ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a) << x << " " << y;
        }
    }
    EXPECT_EQ(TextureWriter::TileAtlas("sheet", width, height, 2, 1, 2, tiles), "# 3 tiles of 2x1\n"
                                                                                "sheet 0 Texture 0 0 16 16 sheet\n"
                                                                                "a 1 Sprite 2 2 2 1 sheet\n"
                                                                                "b 2 Sprite 8 2 2 1 sheet\n"
                                                                                "c 3 Sprite 2 7 2 1 sheet\n");
}

TEST(TextureWriterInfo, TheCacheDescribesEachTextureByName)
{
    const std::vector<uint8_t> file =
        TextureWriter::InfoCache({{"console", 4, 4, 1, false}, {"a", 256, 128, 9, false}, {"sky", 2, 2, 1, true}});
    const std::vector<uint8_t> expected = {
        2, 0, 0, 0,  3,   0,   0,   0,                                                  // version, count
        7, 0, 0, 0,  'c', 'o', 'n', 's', 'o', 'l', 'e', 0,                              // name
        4, 0, 0, 0,  4,   0,   0,   0,   1,   0,   0,   0,   1,   0, 0, 0, 2, 14, 0, 0, // info
        1, 0, 0, 0,  'a', 0,   0,   1,   0,   0,   128, 0,   0,   0, 1, 0, 0, 0,  9, 0,
        0, 0, 2, 14, 0,   0,   3,   0,   0,   0,   's', 'k', 'y', 0, // a cube map
        2, 0, 0, 0,  2,   0,   0,   0,   1,   0,   0,   0,   1,   0, 0, 0, 3, 14, 0, 0,
    };
    EXPECT_EQ(file, expected);
}

struct SDescribeCase
{
    const char* name;
    std::vector<uint8_t> file;
    bool described;
    TextureWriter::SInfoEntry entry; // name left empty
};

// A texture is described as the engine's decoder reads it; what the cache
// cannot describe (not a texture, another pixel format) is refused.
TEST(TextureWriterInfo, DescribesWhatTheDecoderReads)
{
    const TextureWriter::SColour black{0, 0, 0, 255};
    const std::vector<uint8_t> flat = TextureWriter::SolidDDS(4, false, black);
    std::vector<uint8_t> rgb = flat;
    rgb[88] = 24; // 24 bits a texel: another format
    const SDescribeCase cases[] = {
        {"flat", flat, true, {"", 4, 4, 1, false}},
        {"one texel", TextureWriter::SolidDDS(1, false, black), true, {"", 1, 1, 1, false}},
        {"cube", TextureWriter::SolidDDS(8, true, black), true, {"", 8, 8, 1, true}},
        {"not a texture", {'n', 'o', 'p', 'e'}, false, {}},
        {"cut short", std::vector<uint8_t>(flat.begin(), flat.begin() + 100), false, {}},
        {"24-bit", rgb, false, {}},
    };
    for (const SDescribeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextureWriter::SInfoEntry entry;
        ASSERT_EQ(TextureWriter::DescribeTexture(c.file, entry), c.described);
        if (!c.described)
            continue;
        EXPECT_EQ(entry.width, c.entry.width);
        EXPECT_EQ(entry.height, c.entry.height);
        EXPECT_EQ(entry.levels, c.entry.levels);
        EXPECT_EQ(entry.cube, c.entry.cube);
    }
}
} // namespace

TEST(TextureWriterPicture, RowsBlendFromTheTopColourToTheBottomOne)
{
    const std::vector<uint8_t> png = TextureWriter::GradientPNG(512, 256, {200, 100, 0, 255}, {0, 100, 200, 255});
    unsigned char* rgba = nullptr;
    unsigned width = 0, height = 0;
    ASSERT_EQ(lodepng_decode32(&rgba, &width, &height, png.data(), png.size()), 0u);
    EXPECT_EQ(width, 512u);
    EXPECT_EQ(height, 256u);
    const auto texel = [&](unsigned x, unsigned y) { return rgba + (size_t(y) * width + x) * 4; };
    EXPECT_EQ(texel(0, 0)[0], 200);
    EXPECT_EQ(texel(511, 0)[2], 0);
    EXPECT_EQ(texel(0, 255)[0], 0);
    EXPECT_EQ(texel(300, 255)[2], 200);
    EXPECT_EQ(texel(10, 128)[1], 100);
    EXPECT_GT(texel(10, 128)[0], texel(10, 200)[0]);
    std::free(rgba);
}

// A single cell is a disc, opaque at the centre and clear at the rim; a strip
// is rings, each cell clear at its centre and brightest at a radius that
// grows from cell to cell.
TEST(TextureWriterGlow, DiscAndRingsOfGrowingRadius)
{
    const TextureWriter::SColour colour{255, 200, 100, 255};
    unsigned width = 0, height = 0;
    const std::vector<TextureWriter::SColour> disc = TextureWriter::GlowTexels(16, 1, colour, width, height);
    ASSERT_EQ(width, 16u);
    ASSERT_EQ(height, 16u);
    EXPECT_GT(disc[8 * 16 + 8].a, 200);
    EXPECT_EQ(disc[0].a, 0) << "the corner lies beyond the rim";
    EXPECT_GT(disc[8 * 16 + 8].r, 200);
    EXPECT_EQ(disc[0].r, 0) << "premultiplied: black where clear";

    const std::vector<TextureWriter::SColour> rings = TextureWriter::GlowTexels(32, 4, colour, width, height);
    ASSERT_EQ(width, 128u);
    ASSERT_EQ(height, 32u);
    // The brightest texel along each cell's middle row, right of its centre.
    unsigned previous = 0;
    for (unsigned cell = 0; cell < 4; ++cell)
    {
        const size_t row = 16 * width + cell * 32;
        EXPECT_EQ(rings[row + 16].a, 0) << "clear inside ring " << cell;
        unsigned brightest = 16;
        for (unsigned x = 16; x < 32; ++x)
            if (rings[row + x].a > rings[row + brightest].a)
                brightest = x;
        EXPECT_GT(rings[row + brightest].a, 128) << cell;
        EXPECT_GT(brightest, previous) << "ring " << cell << " lies further out";
        previous = brightest;
    }
}

// The lightning texture's bands: the background glows along its middle row
// across the whole width, each beam tile has a bright core and clear rows,
// and the arms fade from the tile's left edge to its tip.
TEST(TextureWriterLightning, ThreeBandsOfGlowBoltsAndArms)
{
    const TextureWriter::SColour colour{200, 220, 255, 255};
    const unsigned size = 100;
    const std::vector<TextureWriter::SColour> t = TextureWriter::LightningTexels(size, colour);
    ASSERT_EQ(t.size(), size_t(size) * size);
    const auto at = [&t](unsigned x, unsigned y) { return t[size_t(y) * size + x]; };
    for (unsigned x = 0; x < size; x += 9)
    {
        EXPECT_GT(at(x, 10).a, 40) << "the background's middle row, column " << x;
        EXPECT_LT(at(x, 0).a, at(x, 10).a) << "its edge is dimmer";
    }
    for (unsigned tile = 0; tile < 4; ++tile)
    {
        const unsigned left = 50 * (tile % 2), top = 20 + 20 * (tile / 2);
        uint8_t brightest = 0, clearest = 255;
        for (unsigned y = top; y < top + 20; ++y)
        {
            brightest = std::max(brightest, at(left + 25, y).a);
            clearest = std::min(clearest, at(left + 25, y).a);
        }
        EXPECT_GT(brightest, 150) << "beam tile " << tile;
        EXPECT_LT(clearest, brightest / 4) << "beam tile " << tile;
    }
    for (unsigned arm = 0; arm < 5; ++arm)
    {
        uint8_t base = 0, tip = 0;
        for (unsigned y = 60; y < 100; ++y)
        {
            base = std::max(base, at(20 * arm + 1, y).a);
            tip = std::max(tip, at(20 * arm + 18, y).a);
        }
        EXPECT_GT(base, 150) << "arm " << arm;
        EXPECT_LT(tip, base / 4) << "arm " << arm;
    }
    for (const TextureWriter::SColour& texel : t)
        ASSERT_NEAR(texel.r, texel.a * 200.0 / 255.0, 1.0) << "premultiplied";
}

TEST(TextureWriterPattern, TheGammaTestIsSixteenGreyStepsInAMidGreyFrame)
{
    std::vector<TextureWriter::SColour> t;
    ASSERT_TRUE(TextureWriter::PatternTexels("gamma_test", 256, 64, t));
    ASSERT_EQ(t.size(), 256u * 64u);
    const auto at = [&](unsigned x, unsigned y) { return t[size_t(y) * 256 + x]; };
    for (const auto& corner : {at(0, 0), at(255, 63), at(100, 3), at(3, 30)})
    {
        EXPECT_EQ(corner.r, 128);
        EXPECT_EQ(corner.a, 255);
    }
    EXPECT_EQ(at(8, 32).r, 0);
    EXPECT_EQ(at(247, 32).r, 255);
    std::vector<uint8_t> greys;
    for (unsigned x = 8; x < 248; ++x)
    {
        const TextureWriter::SColour c = at(x, 32);
        EXPECT_TRUE(c.r == c.g && c.g == c.b);
        if (greys.empty() || greys.back() != c.r)
            greys.push_back(c.r);
    }
    EXPECT_EQ(greys.size(), 16u);
    EXPECT_TRUE(std::is_sorted(greys.begin(), greys.end()));
}

TEST(TextureWriterPattern, AnUnknownNameDrawsNothing)
{
    std::vector<TextureWriter::SColour> t(3);
    EXPECT_FALSE(TextureWriter::PatternTexels("no_such_pattern", 16, 16, t));
    EXPECT_EQ(t.size(), 3u);
}

// The crosshair and badge shapes and the arrows at 32 x 32: white
// everywhere, clear along the edges, opaque where each shape has its strokes
// and clear where it has none.
TEST(TextureWriterPattern, TheCrosshairShapesAreWhiteOnClearInsideAMargin)
{
    struct SPoint
    {
        unsigned x, y;
    };
    struct SCase
    {
        const char* name;
        SPoint opaque;
        SPoint clear;
    };
    const SCase cases[] = {
        {"crosshair_cross", {16, 6}, {16, 16}},    // an arm; the gap at the centre
        {"crosshair_dot", {16, 16}, {16, 6}},      // the centre; around it
        {"crosshair_circle", {16, 6}, {16, 16}},   // the ring; its middle
        {"crosshair_chevron", {16, 10}, {16, 22}}, // the tip; below it
        {"arrow_up", {16, 11}, {16, 21}},          // the tip; below it
        {"arrow_down", {16, 21}, {16, 11}},        // the tip; above it
        {"badge_ring", {16, 4}, {16, 16}},         // the ring; its middle
        {"badge_star", {16, 5}, {16, 16}},         // the top point; the inner pentagon
        {"check_mark", {13, 23}, {24, 24}},        // the tick's bottom; the box under its long arm
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<TextureWriter::SColour> t;
        ASSERT_TRUE(TextureWriter::PatternTexels(c.name, 32, 32, t));
        ASSERT_EQ(t.size(), 32u * 32u);
        const auto at = [&](unsigned x, unsigned y) { return t[size_t(y) * 32 + x]; };
        for (unsigned i = 0; i < 32; ++i)
        {
            for (const TextureWriter::SColour& edge : {at(i, 0), at(i, 31), at(0, i), at(31, i)})
                EXPECT_EQ(edge.a, 0) << i;
        }
        for (const TextureWriter::SColour& texel : t)
            ASSERT_TRUE(texel.r == 255 && texel.g == 255 && texel.b == 255);
        EXPECT_EQ(at(c.opaque.x, c.opaque.y).a, 255);
        EXPECT_EQ(at(c.clear.x, c.clear.y).a, 0);
    }
}

// A pattern tile is drawn at the tile's size in its place, its gutter
// repeating its edge (clear for the dot); a colour tile beside it keeps its
// colour. So the outline's neighbour samples at the dot's edge read no
// colour of the next tile.
TEST(TextureWriterTiles, APatternTileIsDrawnInItsPlace)
{
    const TextureWriter::SColour red{255, 0, 0, 255};
    std::vector<TextureWriter::STile> tiles = {{"a", red, {}}, {"b", red, {}}};
    tiles[1].pattern = "crosshair_dot";
    unsigned width = 0, height = 0;
    const std::vector<TextureWriter::SColour> texels = TextureWriter::TileTexels(16, 16, 2, tiles, width, height);
    ASSERT_EQ(width, 64u);
    ASSERT_EQ(height, 32u);
    std::vector<TextureWriter::SColour> dot;
    ASSERT_TRUE(TextureWriter::PatternTexels("crosshair_dot", 16, 16, dot));
    constexpr unsigned Gutter = TextureWriter::TileGutter;
    for (unsigned y = 0; y < 16; ++y)
    {
        for (unsigned x = 0; x < 16; ++x)
        {
            const TextureWriter::SColour left = texels[size_t(Gutter + y) * width + Gutter + x];
            const TextureWriter::SColour right = texels[size_t(Gutter + y) * width + 20 + Gutter + x];
            ASSERT_TRUE(left.r == 255 && left.g == 0 && left.a == 255) << x << " " << y;
            ASSERT_EQ(right.a, dot[size_t(y) * 16 + x].a) << x << " " << y;
        }
    }
    for (unsigned y = 0; y < 20; ++y)
        for (unsigned x = 0; x < Gutter; ++x)
            EXPECT_EQ(texels[size_t(y) * width + 20 + x].a, 0) << "the dot's left gutter, " << x << " " << y;
}
