/*
 * Draws pictures by formula into row-major arrays of SColour texels and packs pixels into DDS, PNG
 * and JPEG bytes, all in memory. Most of the drawing functions visit each texel, work out a
 * strength or a distance at its centre and turn that into alpha or colour. For tile sheets,
 * TileTexels fills the cells with patterns or flat colours and TileAtlas writes the matching text.
 * Both place tiles with TileCorner, so they must be given the same tile size, columns and tile
 * order, and TileTexels runs first because it yields the sheet's width and height. DescribeTexture
 * reads a finished texture file into an entry, and InfoCache packs a list of entries into bytes.
 * No function keeps state between calls.
 */
#include "tools/texwriter/TextureWriter.h"

#include "engine/resource/DDSHeader.h"
#include "engine/resource/GPUFormat.h"
#include "engine/resource/Image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <lodepng.h>
#include <turbojpeg.h>
#include <memory>

namespace TextureWriter
{
namespace
{
// Overwrites four bytes in place, lowest byte first, whatever the host's byte order: 0x00FF0000 is
// stored as 00 00 FF 00. The vector must already reach offset + 4, since nothing here grows it.
void PutWord(std::vector<uint8_t>& bytes, unsigned offset, uint32_t value)
{
    for (unsigned i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}
} // namespace

namespace
{
// The legacy header of a width x height texture, one level, 32-bit BGRA.
std::vector<uint8_t> Header(unsigned width, unsigned height, bool cube)
{
    // Starts from zeros so that a field not written below reads as zero. The fixed length lets
    // callers append texels straight after the header.
    std::vector<uint8_t> bytes(DDS::HeaderBytes, 0);
    PutWord(bytes, DDS::OffsetMagic, DDS::Magic);
    PutWord(bytes, DDS::OffsetSize, sizeof(DDS::SHeader));
    PutWord(bytes, DDS::OffsetFlags,
            DDS::FlagCaps | DDS::FlagHeight | DDS::FlagWidth | DDS::FlagPitch | DDS::FlagPixelFormat);
    PutWord(bytes, DDS::OffsetHeight, height);
    PutWord(bytes, DDS::OffsetWidth, width);
    // Bytes in one row, four to a texel: a width of 256 gives 1024. This is the meaning FlagPitch
    // announces above.
    PutWord(bytes, DDS::OffsetPitchOrLinearSize, width * 4);
    PutWord(bytes, DDS::OffsetMipMapCount, 1);
    // The size in bytes of the pixel format block, unrelated to the 32 bits a texel set two lines
    // below.
    PutWord(bytes, DDS::OffsetPFSize, 32);
    PutWord(bytes, DDS::OffsetPFFlags, DDS::PixelRGB | DDS::PixelAlpha);
    PutWord(bytes, DDS::OffsetPFRGBBitCount, 32);
    // The masks apply to a texel read as one little-endian 32-bit word, so blue is the first byte
    // in the file and alpha the last. PutTexel must write in that same order, or the channels come
    // out swapped.
    PutWord(bytes, DDS::OffsetPFRedMask, 0x00FF0000);
    PutWord(bytes, DDS::OffsetPFGreenMask, 0x0000FF00);
    PutWord(bytes, DDS::OffsetPFBlueMask, 0x000000FF);
    PutWord(bytes, DDS::OffsetPFAlphaMask, 0xFF000000);
    // A cube is flagged here and again in the second caps word, which promises all six faces.
    // SolidDDS, which passes cube on, keeps that promise by writing six times the texels.
    PutWord(bytes, DDS::OffsetCaps, DDS::CapsTexture | (cube ? DDS::CapsComplex : 0));
    PutWord(bytes, DDS::OffsetCaps2, cube ? DDS::Caps2CubeAllFaces : 0);
    return bytes;
}

// Appends rather than overwrites, so it can only follow a complete header. The order blue, green,
// red, alpha is the one the masks in Header describe.
void PutTexel(std::vector<uint8_t>& bytes, SColour colour)
{
    bytes.push_back(colour.b);
    bytes.push_back(colour.g);
    bytes.push_back(colour.r);
    bytes.push_back(colour.a);
}
} // namespace

// The faces of a cube are all alike, so they are written as one run without regard to where a face
// ends. A cube of size 4 has 4 * 4 * 6 = 96 texels, 384 bytes after the header.
std::vector<uint8_t> SolidDDS(unsigned size, bool cube, SColour colour)
{
    // A size of zero becomes one, so the file has at least one texel and its header never states
    // an empty picture.
    if (size == 0)
        size = 1;
    // Widened before multiplying, so that the product is not worked out in unsigned.
    const size_t texels = size_t(size) * size * (cube ? 6 : 1);
    std::vector<uint8_t> bytes = Header(size, size, cube);
    bytes.reserve(DDS::HeaderBytes + texels * 4);
    for (size_t texel = 0; texel < texels; ++texel)
        PutTexel(bytes, colour);
    return bytes;
}

// The dimensions, not the vector, decide how much is written: texels that are lacking become
// transparent black and surplus ones are ignored. The data therefore matches the size in the
// header whatever the caller passes.
std::vector<uint8_t> ImageDDS(unsigned width, unsigned height, const std::vector<SColour>& texels)
{
    std::vector<uint8_t> bytes = Header(width, height, false);
    bytes.reserve(DDS::HeaderBytes + texels.size() * 4);
    for (size_t texel = 0; texel < size_t(width) * height; ++texel)
        PutTexel(bytes, texel < texels.size() ? texels[texel] : SColour{0, 0, 0, 0});
    return bytes;
}

// Keeps the colour everywhere and shapes only alpha, which falls with the square of the distance
// from the centre. With size 4 and alpha 255, texel (1, 1) lies at (-0.25, -0.25), has a falloff
// of 0.875 and gets 223, while the corner texels get 0.
std::vector<SColour> DiscTexels(unsigned size, SColour colour)
{
    std::vector<SColour> texels(std::size_t(size) * size, colour);
    const float half = float(size) * 0.5f;
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            // The half texel moves the sample to the texel's centre, which keeps the disc
            // symmetric for odd and even sizes.
            const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
            const float falloff = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
            texels[std::size_t(y) * size + x].a = uint8_t(std::lround(float(colour.a) * falloff));
        }
    return texels;
}

namespace
{
// The full part of a decal mark, in radii; its alpha falls to zero beyond.
constexpr float DecalCore = 0.7f;
// How far the dome's normals lean at the rim.
constexpr float DecalBump = 0.5f;

// (x, y) of the texel's centre from the texture's centre, in radii.
void FromCentre(unsigned size, unsigned x, unsigned y, float& dx, float& dy)
{
    // For size 4 the four positions are -0.75, -0.25, 0.25 and 0.75. The size must not be zero;
    // the callers ensure this by calling only from inside their texel loops.
    const float half = float(size) * 0.5f;
    dx = (float(x) + 0.5f - half) / half;
    dy = (float(y) + 0.5f - half) / half;
}

// Maps a normal's component from -1..1 to 0..255. Zero becomes 127.5, which lround takes up to
// 128, and the clamp keeps the cast to a byte in range.
uint8_t Encode(float c) { return uint8_t(std::lround(std::clamp(c * 0.5f + 0.5f, 0.0f, 1.0f) * 255.0f)); }
} // namespace

// Unlike the disc's steady falloff, this mark is solid in the middle with a soft rim. The colour
// is kept where alpha is zero too, so filtering across the rim mixes in no other colour.
std::vector<SColour> DecalTexels(unsigned size, SColour colour)
{
    std::vector<SColour> texels(std::size_t(size) * size, colour);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            float dx = 0.0f, dy = 0.0f;
            FromCentre(size, x, y, dx, dy);
            // One inside DecalCore, then a straight ramp down to zero at radius 1: at 0.85 the
            // result is 0.15 / 0.3 = 0.5. The clamp also gives zero in the corners, where the
            // radius exceeds 1.
            const float rim = std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) / (1.0f - DecalCore), 0.0f, 1.0f);
            texels[std::size_t(y) * size + x].a = uint8_t(std::lround(float(colour.a) * rim));
        }
    return texels;
}

// Makes a normal map that goes with DecalTexels: both use FromCentre, so the dome covers the same
// disc as the mark when the sizes agree.
std::vector<SColour> DecalNormalTexels(unsigned size)
{
    std::vector<SColour> texels(std::size_t(size) * size);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            float dx = 0.0f, dy = 0.0f;
            FromCentre(size, x, y, dx, dy);
            // Beyond the disc the normal points straight out and encodes as 128, 128, 255, so the
            // surroundings stay flat.
            const bool inside = dx * dx + dy * dy < 1.0f;
            const float nx = inside ? dx * DecalBump : 0.0f, ny = inside ? dy * DecalBump : 0.0f;
            // The z part is 1 before scaling, so the length is at least 1 and the divisions are
            // sound. At dx 0.5, dy 0 the normal is (0.25, 0, 1), the length about 1.031 and the
            // stored texel 158, 128, 251.
            const float length = std::sqrt(nx * nx + ny * ny + 1.0f);
            texels[std::size_t(y) * size + x] = {Encode(nx / length), Encode(ny / length), Encode(1.0f / length), 255};
        }
    return texels;
}

std::vector<SColour> StreakTexels(unsigned size, unsigned count, SColour colour)
{
    // Only alpha is cleared, so the gaps between streaks still carry the streaks' colour.
    SColour clear = colour;
    clear.a = 0;
    std::vector<SColour> texels(std::size_t(size) * size, clear);
    if (count == 0)
        return texels;
    // Three quarters of the height, 48 texels at size 64, but never zero, because it divides
    // below.
    const unsigned length = std::max(1u, size * 3 / 4);
    if (count == 1)
    {
        // One soft streak over the whole width, for a narrow quad.
        const unsigned top = (size - length) / 2;
        // Both factors are tents, highest at the middle and close to zero at the ends. Their
        // product fades the streak towards all four sides, and the rows above and below it stay
        // clear.
        for (unsigned i = 0; i < length; ++i)
            for (unsigned x = 0; x < size; ++x)
            {
                const float along = 1.0f - std::fabs(2.0f * (float(i) + 0.5f) / float(length) - 1.0f);
                const float across = 1.0f - std::fabs(2.0f * (float(x) + 0.5f) / float(size) - 1.0f);
                texels[std::size_t(top + i) * size + x].a = uint8_t(std::lround(float(colour.a) * along * across));
            }
        return texels;
    }
    // Each streak here is one texel wide. When count exceeds size several streaks share a column,
    // and a later one overwrites the alpha of an earlier one where they meet.
    for (unsigned k = 0; k < count; ++k)
    {
        // Spreads the columns evenly: size 64 with 4 streaks gives 0, 16, 32 and 48. Their tops
        // from the next statement are 0, 28, 56 and 84 % 64 = 20.
        const unsigned x = (k * size / count) % size;
        // Staggered by a step coprime to most sizes, so neighbours differ.
        const unsigned top = (k * 7 * size / 16) % size;
        for (unsigned i = 0; i < length; ++i)
        {
            const float t = (float(i) + 0.5f) / float(length);
            const float strength = 1.0f - std::fabs(2.0f * t - 1.0f);
            // Rows wrap past the bottom edge, so the picture repeats vertically without a cut. The
            // streak that starts at row 56 of 64 fills rows 56 to 63 and goes on through rows 0 to
            // 39.
            texels[std::size_t((top + i) % size) * size + x].a = uint8_t(std::lround(float(colour.a) * strength));
        }
    }
    return texels;
}

namespace
{
// Gives 1 for both 0 and 1, and otherwise doubles until n fits: 70 gives 128, and 64 stays 64.
unsigned PowerOfTwoAtLeast(unsigned n)
{
    unsigned power = 1;
    while (power < n)
        power *= 2;
    return power;
}
// The top left of tile i's texels: its cell's, inside the gutter.
void TileCorner(unsigned i, unsigned tileWidth, unsigned tileHeight, unsigned columns, unsigned& left, unsigned& top)
{
    // A cell is a tile with a gutter on both sides, so neighbouring tiles lie two gutters apart.
    // Both the texels and the atlas text take their positions from here, which keeps them in step.
    left = (i % columns) * (tileWidth + 2 * TileGutter) + TileGutter;
    top = (i / columns) * (tileHeight + 2 * TileGutter) + TileGutter;
}
} // namespace

std::vector<SColour> TileTexels(unsigned tileWidth, unsigned tileHeight, unsigned columns,
                                const std::vector<STile>& tiles, unsigned& width, unsigned& height)
{
    const unsigned count = static_cast<unsigned>(tiles.size());
    // Rounds up so that a part-filled last row still counts: 7 tiles in 3 columns give 9 / 3 = 3
    // rows. It divides by columns, which must be at least 1.
    const unsigned rows = (count + columns - 1) / columns;
    // These are the results the caller passes on to TileAtlas. Whatever the rounding up adds
    // beyond the cells stays transparent black.
    width = PowerOfTwoAtLeast((tileWidth + 2 * TileGutter) * columns);
    // With no tiles at all the sheet still gets the height of one row.
    height = PowerOfTwoAtLeast((tileHeight + 2 * TileGutter) * (rows ? rows : 1));
    std::vector<SColour> texels(size_t(width) * height, SColour{0, 0, 0, 0});
    // Shared by all tiles to reuse its storage. Both branches below replace its whole content, so
    // nothing of the previous tile carries over.
    std::vector<SColour> picture;
    for (unsigned i = 0; i < count; ++i)
    {
        // An unknown pattern name is not an error: the tile falls back to its flat colour.
        // PatternTexels leaves the picture alone when it returns false, so the assign is what
        // removes the previous tile's picture.
        if (tiles[i].pattern.empty() || !PatternTexels(tiles[i].pattern, tileWidth, tileHeight, picture))
            picture.assign(size_t(tileWidth) * tileHeight, tiles[i].colour);
        unsigned left = 0, top = 0;
        TileCorner(i, tileWidth, tileHeight, columns, left, top);
        // The gutter repeats the tile's nearest edge texel.
        for (unsigned y = 0; y < tileHeight + 2 * TileGutter; ++y)
        {
            // Positions in the gutter are clamped to the nearest tile row, so filtering at a
            // tile's edge meets its own colour and not a neighbour's. With a gutter of 2 and a
            // height of 8, y 0 to 2 read row 0 and y 9 to 11 read row 7.
            const unsigned from = std::clamp(y, TileGutter, tileHeight + TileGutter - 1) - TileGutter;
            for (unsigned x = 0; x < tileWidth + 2 * TileGutter; ++x)
            {
                const unsigned column = std::clamp(x, TileGutter, tileWidth + TileGutter - 1) - TileGutter;
                // TileCorner points inside the gutter, so the gutter is taken off again to start
                // at the cell's own corner.
                texels[size_t(top - TileGutter + y) * width + left - TileGutter + x] =
                    picture[size_t(from) * tileWidth + column];
            }
        }
    }
    return texels;
}

std::string TileAtlas(const std::string& atlasName, unsigned width, unsigned height, unsigned tileWidth,
                      unsigned tileHeight, unsigned columns, const std::vector<STile>& tiles)
{
    // The text has a line with the tile count, a line for the whole texture, then one line for
    // each tile. Fields are parted by single spaces and names are written as they are.
    std::string text = "# " + std::to_string(tiles.size()) + " tiles of " + std::to_string(tileWidth) + "x" +
                       std::to_string(tileHeight) + "\n";
    text +=
        atlasName + " 0 Texture 0 0 " + std::to_string(width) + " " + std::to_string(height) + " " + atlasName + "\n";
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        unsigned left = 0, top = 0;
        TileCorner(static_cast<unsigned>(i), tileWidth, tileHeight, columns, left, top);
        // Number 0 belongs to the texture itself, so sprites count from 1 in the order of the
        // vector. The rectangle leaves out the gutter, which exists only for filtering.
        text += tiles[i].name + " " + std::to_string(i + 1) + " Sprite " + std::to_string(left) + " " +
                std::to_string(top) + " " + std::to_string(tileWidth) + " " + std::to_string(tileHeight) + " " +
                atlasName + "\n";
    }
    return text;
}

std::vector<uint8_t> InfoCache(const std::vector<SInfoEntry>& entries)
{
    constexpr uint32_t Version = 2;
    constexpr uint8_t Type2D = 2;
    constexpr uint8_t TypeCube = 3;
    std::vector<uint8_t> out;
    // Shifts the bytes out lowest first, so the result does not depend on the host's byte order or
    // on struct padding.
    auto u32 = [&out](uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    u32(Version);
    u32(static_cast<uint32_t>(entries.size()));
    // Records vary in length and follow each other without padding. An entry named "ab" takes 4 +
    // 2 + 1 bytes for the name, 16 for the four sizes and 4 single bytes, 27 in all.
    for (const SInfoEntry& entry : entries)
    {
        // The length does not count the zero byte that is written after the name.
        u32(static_cast<uint32_t>(entry.name.size()));
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.push_back(0);
        u32(entry.width);
        u32(entry.height);
        u32(1); // depth
        u32(entry.levels);
        out.push_back(entry.cube ? TypeCube : Type2D);
        // The same format is written for every entry, which holds for entries filled by
        // DescribeTexture because it turns down images that are not BGRA8.
        out.push_back(GPU_FORMAT_B8G8R8A8_UNORM);
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

// Fills in everything but the name, which stays the caller's to set. The entry is written only
// after the checks have passed, so a false result leaves it as it was.
bool DescribeTexture(const std::vector<uint8_t>& file, SInfoEntry& entry)
{
    // Owns the loaded image, so ImageUnload runs on every return, including the early one. A null
    // pointer is not passed to the deleter.
    const std::unique_ptr<Image, void (*)(Image*)> image(
        ImageLoadFromMemory(file.data(), static_cast<unsigned>(file.size())), ImageUnload);
    if (!image || image->levelCount == 0 || image->format != EImagePixelFormat::BGRA8 ||
        image->type == IMAGE_TYPE_VOLUME)
        return false;
    // Level 0 is the full size; reading it relies on the check above that there is at least one
    // level.
    entry.width = image->levels[0].width;
    entry.height = image->levels[0].height;
    entry.levels = image->levelCount;
    entry.cube = image->type == IMAGE_TYPE_CUBE;
    return true;
}
} // namespace TextureWriter

namespace TextureWriter
{
namespace
{
// Rows of channels bytes a texel (4: RGBA, 3: RGB) blending from top at
// the first row to bottom at the last.
std::vector<uint8_t> BlendedRows(unsigned width, unsigned height, SColour top, SColour bottom, unsigned channels)
{
    // Rows are packed without padding, the layout both encoders below are told to expect.
    std::vector<uint8_t> texels(size_t(width) * height * channels);
    // The two weights add up to rows - 1, so the first and last rows hit the end colours exactly:
    // from 0 to 100 over 5 rows gives 0, 25, 50, 75, 100. A single row takes the top colour, which
    // avoids dividing by zero.
    const auto blend = [](uint8_t from, uint8_t to, unsigned row, unsigned rows)
    { return static_cast<uint8_t>(rows < 2 ? from : (from * (rows - 1 - row) + to * row) / (rows - 1)); };
    for (unsigned row = 0; row < height; ++row)
    {
        // Worked out once a row, since the colour does not change across it. Only the first
        // channels bytes are copied, so channels may be at most 4.
        const uint8_t texel[4] = {blend(top.r, bottom.r, row, height), blend(top.g, bottom.g, row, height),
                                  blend(top.b, bottom.b, row, height), blend(top.a, bottom.a, row, height)};
        for (unsigned column = 0; column < width; ++column)
            std::copy(texel, texel + channels,
                      texels.begin() + static_cast<std::ptrdiff_t>((size_t(row) * width + column) * channels));
    }
    return texels;
}
} // namespace

std::vector<uint8_t> GradientPNG(unsigned width, unsigned height, SColour top, SColour bottom)
{
    std::vector<uint8_t> rgba = BlendedRows(width, height, top, bottom, 4);
    unsigned char* png = nullptr;
    size_t size = 0;
    // The encoder allocates the output, and this function must release it on both paths. A failure
    // is reported as an empty vector.
    if (lodepng_encode32(&png, &size, rgba.data(), width, height) != 0)
    {
        std::free(png);
        return {};
    }
    // The bytes are copied out before the encoder's buffer is freed.
    std::vector<uint8_t> bytes(png, png + size);
    std::free(png);
    return bytes;
}
// Marks the page number as that many white blocks in a row across the middle of the gradient, so
// pages can be told apart by counting. Alpha plays no part, since the rows hold three channels.
std::vector<uint8_t> PageJPEG(unsigned width, unsigned height, SColour top, SColour bottom, unsigned page)
{
    std::vector<uint8_t> rgb = BlendedRows(width, height, top, bottom, 3);
    // Blocks an eleventh of the shorter side, a block apart, centred.
    const unsigned block = std::max(1u, std::min(width, height) / 11);
    // The blocks plus the gaps between them: 3 blocks of 10 take 3 * 20 - 10 = 50 texels. In the
    // loop below even multiples of the block are painted white and odd ones leave the gradient
    // showing.
    const unsigned rowWidth = page * block * 2 - block;
    // A row too wide for the picture starts at the left edge, and the loop's bounds cut off what
    // does not fit.
    const unsigned left = rowWidth < width ? (width - rowWidth) / 2 : 0;
    const unsigned upper = height > block ? (height - block) / 2 : 0;
    for (unsigned y = upper; y < upper + block && y < height; ++y)
        for (unsigned x = left; x < left + rowWidth && x < width; ++x)
            if ((x - left) / block % 2 == 0)
                std::fill_n(rgb.begin() + static_cast<std::ptrdiff_t>((size_t(y) * width + x) * 3), 3, uint8_t(255));

    tjhandle handle = tjInitCompress();
    if (!handle)
        return {};
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // A pitch of 0 means rows without padding. With jpeg null and size 0 the library allocates the
    // buffer itself, which is why it goes back through tjFree. Colour is stored at half resolution
    // both ways, at quality 90.
    const bool encoded = tjCompress2(handle, rgb.data(), static_cast<int>(width), 0, static_cast<int>(height), TJPF_RGB,
                                     &jpeg, &size, TJSAMP_420, 90, 0) == 0;
    std::vector<uint8_t> bytes;
    // Copied before the buffer is released; when encoding fails the vector stays empty, the same
    // sign of failure as in GradientPNG.
    if (encoded)
        bytes.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return bytes;
}

// Lays the cells side by side in one row. A single cell holds a soft round glow; several cells
// hold a ring that widens from cell to cell, like the frames of a spreading wave.
std::vector<SColour> GlowTexels(unsigned cellSize, unsigned cells, SColour colour, unsigned& width, unsigned& height)
{
    width = cellSize * cells;
    height = cellSize;
    std::vector<SColour> texels(static_cast<size_t>(width) * height, colour);
    constexpr float RingWidth = 0.15f;
    for (unsigned y = 0; y < height; ++y)
    {
        for (unsigned x = 0; x < width; ++x)
        {
            const unsigned cell = x / cellSize;
            // The texel's centre in the cell, -1 to 1 across.
            const float u = (static_cast<float>(x % cellSize) + 0.5f) / static_cast<float>(cellSize) * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(cellSize) * 2.0f - 1.0f;
            const float r = std::sqrt(u * u + v * v);
            float strength = 0.0f;
            if (cells == 1)
                strength = std::max(0.0f, 1.0f - r);
            else
            {
                // Radii run evenly from 0.3 to 0.9: four cells give 0.3, 0.5, 0.7 and 0.9. The
                // divisor is not zero because a single cell took the other branch.
                const float ring = 0.3f + 0.6f * static_cast<float>(cell) / static_cast<float>(cells - 1);
                strength = std::max(0.0f, 1.0f - std::fabs(r - ring) / RingWidth);
            }
            // Squaring makes the edge fade more gently. The cut at 1 matters for the last ring,
            // whose outer side would otherwise reach 1.05 and run over into the next cell.
            strength = r < 1.0f ? strength * strength : 0.0f; // nothing beyond the cell's rim
            // Premultiplied, so that additive drawing that ignores alpha
            // shows the same shape.
            SColour& texel = texels[static_cast<size_t>(y) * width + x];
            const auto scaled = [strength](uint8_t channel)
            { return static_cast<uint8_t>(std::lround(strength * static_cast<float>(channel))); };
            texel = {scaled(colour.r), scaled(colour.g), scaled(colour.b), scaled(colour.a)};
        }
    }
    return texels;
}
// Packs three kinds of picture into one square by height: the background in the top fifth, four
// beam tiles down to 0.6 and five arms in the rest. Any code that draws with it must use these
// same fractions for its texture coordinates.
std::vector<SColour> LightningTexels(unsigned size, SColour colour)
{
    constexpr float Pi2 = 6.2831855f;
    std::vector<SColour> texels(static_cast<size_t>(size) * size);
    for (unsigned y = 0; y < size; ++y)
    {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
        for (unsigned x = 0; x < size; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            float strength = 0.0f;
            if (v < 0.2f)
            {
                // The background: brightest along the band's middle, in three
                // waves across the width so that it repeats seamlessly.
                const float across = 1.0f - std::fabs(v / 0.2f * 2.0f - 1.0f);
                // Three whole waves fit the width, so the left and right edges match. The wave
                // factor swings between 0.2 and 1.0, so the band dims but never breaks.
                strength = across * across * (0.6f + 0.4f * std::sin(Pi2 * 3.0f * u));
            }
            else if (v < 0.6f)
            {
                // The beam: tile (column, row) of the 2 x 2 grid, its core
                // wandering about the tile's middle row.
                const int column = u < 0.5f ? 0 : 1;
                const int row = v < 0.4f ? 0 : 1;
                // Position inside the tile: tu runs 0 to 1 along it and tv -1 to 1 across it.
                const float tu = (u - 0.5f * static_cast<float>(column)) * 2.0f;
                const float tv = (v - 0.2f - 0.2f * static_cast<float>(row)) / 0.2f * 2.0f - 1.0f;
                // Gives the four tiles phases of 0, 1.7, 3.4 and 5.1, so that no two beams have
                // the same shape.
                const float phase = static_cast<float>(column * 2 + row) * 1.7f;
                // Both waves complete whole cycles over a tile, so the beam leaves at the height
                // where it entered and a tile can follow itself. The core strays at most 0.45 from
                // the middle.
                const float core = 0.3f * std::sin(Pi2 * tu + phase) + 0.15f * std::sin(Pi2 * 3.0f * tu + 2.0f * phase);
                const float near = std::max(0.0f, 1.0f - std::fabs(tv - core) / 0.5f);
                // Half the strength is constant and half swells along the tile, so the core is at
                // half strength at the ends and full in the middle. The ends therefore still join
                // up.
                strength = near * near * std::sin(3.1415927f * tu) * 0.5f + near * near * 0.5f;
            }
            else
            {
                // An arm: tile k of five, from its left edge to its tip.
                const int tile = std::min(4, static_cast<int>(u * 5.0f));
                const float tu = u * 5.0f - static_cast<float>(tile);
                const float tv = (v - 0.6f) / 0.4f * 2.0f - 1.0f;
                // The bend grows with tu, so every arm starts at the middle of its left edge and
                // strays only further out. The tile number shifts the wave to give five different
                // arms.
                const float bend = 0.4f * tu * std::sin(static_cast<float>(tile) * 1.3f + 3.0f * tu);
                const float near = std::max(0.0f, 1.0f - std::fabs(tv - bend) / 0.2f);
                // Fades in a straight line to nothing at the tip.
                strength = near * near * (1.0f - tu);
            }
            strength = std::clamp(strength, 0.0f, 1.0f);
            // Colour and alpha are scaled alike, giving premultiplied texels as in GlowTexels.
            const auto scaled = [strength](uint8_t channel)
            { return static_cast<uint8_t>(std::lround(strength * static_cast<float>(channel))); };
            texels[static_cast<size_t>(y) * size + x] = {scaled(colour.r), scaled(colour.g), scaled(colour.b),
                                                         scaled(colour.a)};
        }
    }
    return texels;
}

namespace
{
constexpr unsigned GammaSteps = 16;
constexpr uint8_t GammaFrameGrey = 128;

std::vector<SColour> GammaTestTexels(unsigned width, unsigned height)
{
    // The frame is an eighth of the height on all four sides, and at least one texel.
    const unsigned frame = std::max(1u, height / 8);
    std::vector<SColour> texels(size_t(width) * height, SColour{GammaFrameGrey, GammaFrameGrey, GammaFrameGrey, 255});
    // Without room inside the frame the picture stays plain grey. Returning here also keeps the
    // subtraction below from wrapping and the division by inner from meeting zero.
    if (width <= 2 * frame || height <= 2 * frame)
        return texels;
    const unsigned inner = width - 2 * frame;
    for (unsigned y = frame; y < height - frame; ++y)
    {
        for (unsigned x = frame; x < width - frame; ++x)
        {
            // Splits the inner width into equal steps: at 80 x 64 the frame is 8, inner is 64 and
            // each step is 4 texels wide. The min keeps the index within the last step.
            const unsigned step = std::min(GammaSteps - 1, (x - frame) * GammaSteps / inner);
            // Spaced evenly in stored value from black to white: 255 / 15 = 17, so the greys are
            // 0, 17, 34 and so on up to 255.
            const uint8_t grey = static_cast<uint8_t>(step * 255 / (GammaSteps - 1));
            texels[size_t(y) * width + x] = SColour{grey, grey, grey, 255};
        }
    }
    return texels;
}
// A stroke of the crosshair pictures, in fractions of the picture (y down).
struct SStroke
{
    float x0, y0, x1, y1;
};

// Projects the point onto the stroke's line and holds the foot between the two ends, which gives
// strokes round caps. For a stroke from (0, 0) to (1, 0), the point (2, 1) is measured to the end
// (1, 0), about 1.41.
float SegmentDistance(float x, float y, const SStroke& s)
{
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    // This is the squared length, which is what the projection divides by. It is zero for a stroke
    // of one point; t is then 0 and the distance is to that point.
    const float length = dx * dx + dy * dy;
    const float t = length > 0.0f ? std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / length, 0.0f, 1.0f) : 0.0f;
    const float ex = x - (s.x0 + t * dx), ey = y - (s.y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// White on clear: each texel covered as far as it lies within halfWidth of
// a stroke (a stroke of one point is a dot), or of the ring of that radius
// (0: none), with a one-texel soft edge.
std::vector<SColour> CrosshairTexels(unsigned width, unsigned height, const std::vector<SStroke>& strokes,
                                     float ringRadius, float halfWidth)
{
    std::vector<SColour> texels(size_t(width) * height, SColour{255, 255, 255, 0});
    // The soft edge is measured in texels of the shorter side. Positions are fractions of each
    // side separately, so shapes stretch when the picture is not square.
    const float texel = 1.0f / static_cast<float>(std::min(width, height));
    for (unsigned y = 0; y < height; ++y)
    {
        for (unsigned x = 0; x < width; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            // Further than the strokes and rings drawn here can be from a texel, so with nothing
            // to draw the cover is zero.
            float distance = 2.0f;
            for (const SStroke& stroke : strokes)
                distance = std::min(distance, SegmentDistance(u, v, stroke));
            if (ringRadius > 0.0f)
                distance = std::min(distance, std::fabs(std::hypot(u - 0.5f, v - 0.5f) - ringRadius));
            // Cover is one half exactly at halfWidth, full half a texel inside it and zero half a
            // texel outside.
            const float cover = std::clamp((halfWidth - distance) / texel + 0.5f, 0.0f, 1.0f);
            texels[size_t(y) * width + x].a = static_cast<uint8_t>(std::lround(cover * 255.0f));
        }
    }
    return texels;
}

// A five-pointed star of that radius about the centre, its top point up:
// each point joined to the next but one.
std::vector<SStroke> StarStrokes(float radius)
{
    // A fifth of a turn. Point 0 is at the top because y grows downward and the cosine is
    // subtracted.
    constexpr float Step = 2.0f * 3.14159265f / 5.0f;
    float x[5], y[5];
    for (int i = 0; i < 5; ++i)
    {
        x[i] = 0.5f + radius * std::sin(static_cast<float>(i) * Step);
        y[i] = 0.5f - radius * std::cos(static_cast<float>(i) * Step);
    }
    std::vector<SStroke> strokes;
    // Skipping one point each time visits 0, 2, 4, 1, 3 and returns to 0, which draws the star's
    // crossing lines and not a pentagon.
    for (int i = 0; i < 5; ++i)
        strokes.push_back({x[i], y[i], x[(i + 2) % 5], y[(i + 2) % 5]});
    return strokes;
}

// The crosshair preview's ground: dark slate with a lighter rim.
std::vector<SColour> CrosshairGroundTexels(unsigned width, unsigned height)
{
    std::vector<SColour> texels(size_t(width) * height, SColour{40, 46, 54, 255});
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            if (x == 0 || y == 0 || x + 1 == width || y + 1 == height)
                texels[size_t(y) * width + x] = SColour{84, 92, 104, 255};
    return texels;
}
} // namespace

// Names must match exactly. An unknown one returns false and leaves texels untouched, which
// TileTexels relies on for its flat colour; a known one replaces the whole vector.
bool PatternTexels(const std::string& name, unsigned width, unsigned height, std::vector<SColour>& texels)
{
    // Half the line's thickness, as CrosshairTexels takes it, so these lines are 0.14 of the
    // picture thick.
    constexpr float Stroke = 0.07f;
    if (name == "gamma_test")
        texels = GammaTestTexels(width, height);
    else if (name == "crosshair_cross")
        texels = CrosshairTexels(width, height,
                                 {{0.5f, 0.1f, 0.5f, 0.38f},
                                  {0.5f, 0.62f, 0.5f, 0.9f},
                                  {0.1f, 0.5f, 0.38f, 0.5f},
                                  {0.62f, 0.5f, 0.9f, 0.5f}},
                                 0.0f, Stroke);
    else if (name == "crosshair_dot")
        texels = CrosshairTexels(width, height, {{0.5f, 0.5f, 0.5f, 0.5f}}, 0.0f, 0.16f);
    else if (name == "crosshair_circle")
        texels = CrosshairTexels(width, height, {}, 0.32f, Stroke);
    else if (name == "crosshair_chevron")
        texels = CrosshairTexels(width, height, {{0.15f, 0.7f, 0.5f, 0.3f}, {0.5f, 0.3f, 0.85f, 0.7f}}, 0.0f, Stroke);
    else if (name == "crosshair_ground")
        texels = CrosshairGroundTexels(width, height);
    // The mods list's arrows: a chevron pointing up or down.
    else if (name == "arrow_up")
        texels = CrosshairTexels(width, height, {{0.2f, 0.65f, 0.5f, 0.35f}, {0.5f, 0.35f, 0.8f, 0.65f}}, 0.0f, 0.1f);
    else if (name == "arrow_down")
        texels = CrosshairTexels(width, height, {{0.2f, 0.35f, 0.5f, 0.65f}, {0.5f, 0.65f, 0.8f, 0.35f}}, 0.0f, 0.1f);
    // The check box's mark: a tick, the box showing around it.
    else if (name == "check_mark")
        texels = CrosshairTexels(width, height, {{0.2f, 0.5f, 0.42f, 0.74f}, {0.42f, 0.74f, 0.8f, 0.26f}}, 0.0f, 0.12f);
    else if (name == "badge_ring")
        texels = CrosshairTexels(width, height, {}, 0.38f, 0.06f);
    else if (name == "badge_star")
        texels = CrosshairTexels(width, height, StarStrokes(0.38f), 0.0f, Stroke);
    else
        return false;
    return true;
}
} // namespace TextureWriter

namespace TextureWriter
{
namespace
{
// A point in fractions of the picture from its centre: x of the width to
// the right, y of the height upward.
struct SPadPoint
{
    float x;
    float y;
};

// A control of the pad and the label heights its lines lead to (0: none).
struct SPadControl
{
    SPadPoint at;
    float radius; // of the height; 0: a bar (trigger or bumper)
    bool ring;    // a stick
    // Since 0 marks an unused place, a line cannot be sent to a label at exactly the middle
    // height.
    float labels[2];
};

// Where the line of a label ends, short of the text.
constexpr float PadLineEnd = 0.31f;
constexpr float PadLineWidth = 1.2f; // pixels

// The order does not affect the picture: the drawing loop keeps the smallest distance and fills a
// texel if any control covers it.
const SPadControl PadControls[] = {
    {{0.14f, 0.395f}, 0.0f, false, {0.395f, 0.0f}},     // right trigger
    {{0.14f, 0.275f}, 0.0f, false, {0.275f, 0.0f}},     // right bumper
    {{0.05f, 0.12f}, 0.025f, false, {0.18f, 0.0f}},     // start
    {{0.15f, 0.14f}, 0.035f, false, {0.10f, 0.0f}},     // Y
    {{0.19f, 0.06f}, 0.035f, false, {0.02f, 0.0f}},     // B
    {{0.15f, -0.02f}, 0.035f, false, {-0.05f, 0.0f}},   // A
    {{0.11f, 0.06f}, 0.035f, false, {-0.13f, 0.0f}},    // X
    {{0.07f, -0.12f}, 0.06f, true, {-0.21f, -0.445f}},  // right stick, its push
    {{-0.14f, 0.395f}, 0.0f, false, {0.395f, 0.0f}},    // left trigger
    {{-0.14f, 0.275f}, 0.0f, false, {0.275f, 0.0f}},    // left bumper
    {{-0.05f, 0.12f}, 0.025f, false, {0.18f, 0.0f}},    // back
    {{-0.15f, 0.06f}, 0.06f, true, {0.08f, -0.01f}},    // left stick, its push
    {{-0.07f, -0.07f}, 0.022f, false, {-0.11f, 0.0f}},  // pad up
    {{-0.11f, -0.12f}, 0.022f, false, {-0.185f, 0.0f}}, // pad left
    {{-0.07f, -0.17f}, 0.022f, false, {-0.26f, 0.0f}},  // pad down
    {{-0.03f, -0.12f}, 0.022f, false, {-0.445f, 0.0f}}, // pad right
};

// Same method as the overload for strokes, but with loose coordinates. PadLayoutTexels passes
// pixels, so the result is in pixels too.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float length = dx * dx + dy * dy;
    const float t = length > 0.0f ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0f, 1.0f) : 0.0f;
    const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}
} // namespace

// Keeps for each texel the distance in pixels to the nearest line of the drawing and turns it into
// alpha at the end, so outlines and label lines merge where they cross. The colour is the same in
// every texel, clear ones included.
std::vector<SColour> PadLayoutTexels(unsigned width, unsigned height, SColour colour)
{
    const float w = float(width), h = float(height);
    // Texel centres in pixels from the picture's centre, y upward.
    auto pixel = [&](SPadPoint p) { return SPadPoint{p.x * w, p.y * h}; };
    std::vector<SColour> texels(std::size_t(width) * height, SColour{colour.r, colour.g, colour.b, 0});
    for (unsigned ty = 0; ty < height; ++ty)
        for (unsigned tx = 0; tx < width; ++tx)
        {
            const float px = float(tx) + 0.5f - 0.5f * w, py = 0.5f * h - (float(ty) + 0.5f);
            // The body: the outline of a rounded box (a superellipse).
            const float bx = px / (0.24f * w), by = (py - 0.05f) / (0.3f * h);
            // This is 1 on the outline, less inside and more outside. The fourth power makes the
            // sides flatter and the corners squarer than an ellipse's.
            const float body = std::pow(bx * bx * bx * bx + by * by * by * by, 0.25f);
            // Scaling by the half height turns the ratio into roughly pixels, so that it can be
            // compared with the distances of the controls.
            float distance = std::fabs(body - 1.0f) * 0.3f * h;
            bool filled = false;
            for (const SPadControl& control : PadControls)
            {
                const SPadPoint c = pixel(control.at);
                if (control.radius == 0.0f)
                {
                    // A bar 0.1 of the width wide and 0.06 of the height tall, outlined.
                    const float hx = 0.05f * w, hy = 0.03f * h;
                    // Negative while the texel lies between the bar's sides in that direction,
                    // positive beyond them.
                    const float ox = std::fabs(px - c.x) - hx, oy = std::fabs(py - c.y) - hy;
                    const float outside =
                        std::sqrt(std::max(ox, 0.0f) * std::max(ox, 0.0f) + std::max(oy, 0.0f) * std::max(oy, 0.0f));
                    // Outside the bar this is the distance to its nearest edge or corner, and
                    // inside the distance to the nearest side. Being positive both ways, it draws
                    // the outline and leaves the inside open.
                    distance = std::min(distance, outside > 0.0f ? outside : -std::max(ox, oy));
                }
                else
                {
                    // Scaled by the height alone and compared with pixel distances, so buttons
                    // stay round whatever the picture's proportions.
                    const float r = control.radius * h;
                    const float d = std::sqrt((px - c.x) * (px - c.x) + (py - c.y) * (py - c.y));
                    // Sticks are drawn as a circle line, the other round controls as solid discs.
                    // Outside a disc the distance to its rim still counts, which softens the edge.
                    if (control.ring)
                        distance = std::min(distance, std::fabs(d - r));
                    else if (d <= r)
                        filled = true;
                    else
                        distance = std::min(distance, d - r);
                }
                // Lines go to the side the control is on, left for a negative x.
                const float side = control.at.x < 0.0f ? -1.0f : 1.0f;
                for (float label : control.labels)
                {
                    if (label == 0.0f)
                        continue;
                    // In an 800 x 400 picture, the control at (0.15, 0.14) with label 0.10 gets a
                    // line from (120, 56) to (248, 40), in pixels from the centre with y upward.
                    const SPadPoint end = pixel({side * PadLineEnd, label});
                    distance = std::min(distance, SegmentDistance(px, py, c.x, c.y, end.x, end.y));
                }
            }
            // Full up to 0.2 pixels from a line and fading to nothing at 1.2, which smooths
            // slanted lines. A filled texel ignores the distance.
            const float coverage = filled ? 1.0f : std::clamp(PadLineWidth - distance, 0.0f, 1.0f);
            texels[std::size_t(ty) * width + tx].a = uint8_t(std::lround(float(colour.a) * coverage));
        }
    return texels;
}
} // namespace TextureWriter
