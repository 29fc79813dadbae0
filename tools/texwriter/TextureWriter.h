#pragma once
// The texture writer: small textures of one colour as uncompressed DDS files
// (32-bit BGRA, one level), two-dimensional or cube maps, in the legacy
// header that the engine's DDS decoder reads, and the texture information
// cache that describes such files. The sample data's textures and the
// renderer's tests are made with it.

#include <cstdint>
#include <string>
#include <vector>

namespace TextureWriter
{
// The colour of every texel, each channel 0 to 255.
struct SColour
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
};

// The file's bytes: a size x size texture, six faces for a cube map. The
// size is at least 1.
std::vector<uint8_t> SolidDDS(unsigned size, bool cube, SColour colour);
// A width x height texture of the given texels, row by row from the top;
// missing texels are transparent black.
std::vector<uint8_t> ImageDDS(unsigned width, unsigned height, const std::vector<SColour>& texels);

// The texels of a size x size soft disc: the colour, its alpha falling
// from full at the centre to zero at the edge (one minus the squared
// distance from the centre, the radius being half the size).
std::vector<SColour> DiscTexels(unsigned size, SColour colour);
// The texels of a size x size texture of falling rain: count streaks, three
// quarters of the size long, each one's alpha highest in its middle and
// falling to zero at both ends. One streak fills the width, fading to its
// sides too (for a narrow particle quad); more are one texel wide, spread
// across the columns (every size / count columns) at staggered heights,
// wrapping, so that the texture tiles. The rest is the colour, clear.
std::vector<SColour> StreakTexels(unsigned size, unsigned count, SColour colour);
// The texels of a size x size decal mark and of its normal map: the colour
// over a disc, its alpha full to 0.7 of the radius and falling to zero at
// the rim; the normals of a dome over the same disc (flat outside it), in
// tangent space (x to the right, y down the rows, z out of the picture),
// encoded 0.5 n + 0.5.
std::vector<SColour> DecalTexels(unsigned size, SColour colour);
std::vector<SColour> DecalNormalTexels(unsigned size);
// A PNG file of a width x height picture (8-bit RGBA) whose rows blend from
// top at the first row to bottom at the last; empty when it cannot be
// encoded.
std::vector<uint8_t> GradientPNG(unsigned width, unsigned height, SColour top, SColour bottom);

// A JPEG picture (quality 90) whose rows blend from the top colour to the
// bottom one, with the page number shown as that many white blocks in a
// row across its middle (page 1 to 9); empty when it cannot be encoded.
// Alpha is dropped.
std::vector<uint8_t> PageJPEG(unsigned width, unsigned height, SColour top, SColour bottom, unsigned page);

// The texels of a strip of cells of cellSize x cellSize, left to right, each
// the colour times a radial strength (alpha too, so premultiplied): a soft disc for a single cell (opaque at the
// centre, clear at the rim), else glow rings of growing radius, one a cell
// (clear inside and outside the ring). Its size goes to width and height.
std::vector<SColour> GlowTexels(unsigned cellSize, unsigned cells, SColour colour, unsigned& width, unsigned& height);
// The texels of a size x size lightning texture of three bands, top to
// bottom (premultiplied like the glow): a soft glow that repeats across the
// width (the top fifth, the background), four bolt tiles in a 2 x 2 grid
// (the next two fifths, the beam: a thin jagged core along each tile) and
// five arm tiles across the width (the last two fifths: a branch from the
// tile's left edge, fading towards its right). The size is at least 10.
std::vector<SColour> LightningTexels(unsigned size, SColour colour);
// One tile of a tiled texture: the atlas entry's name and the tile's
// colour, or the named pattern (PatternTexels) drawn at the tile's size.
struct STile
{
    std::string name;
    SColour colour;
    std::string pattern;
};

// Each tile of a tiled texture lies in a cell of its own, inside a gutter
// this many texels wide that repeats the tile's edge texels: filtering and
// the outline's neighbour samples at a tile's edge then read the tile, not
// the next one.
constexpr unsigned TileGutter = 2;
// The texels of a texture of tiles of tileWidth x tileHeight, columns of
// cells to a row from the top left, in the order given; what the cells
// leave of the texture, padded in each direction to a power of two (the
// renderer's liking), is transparent black. Its size goes to width and
// height.
std::vector<SColour> TileTexels(unsigned tileWidth, unsigned tileHeight, unsigned columns,
                                const std::vector<STile>& tiles, unsigned& width, unsigned& height);
// The atlas description (".hat") of such a texture: the "Texture" line of
// the texture "_" + atlasName, then one entry per tile at its pixel
// rectangle, inside its gutter.
std::string TileAtlas(const std::string& atlasName, unsigned width, unsigned height, unsigned tileWidth,
                      unsigned tileHeight, unsigned columns, const std::vector<STile>& tiles);

// One texture of the information cache: its name as the engine looks it up
// (the texture resource's path, "console") and its description. Every texture
// described is 32-bit BGRA.
struct SInfoEntry
{
    std::string name;
    unsigned width = 1;
    unsigned height = 1;
    unsigned levels = 1;
    bool cube = false;
};

// The texture information cache file ("thumbs\info.cache" of the data
// folder). Version 2: the entry count, then per entry the name's length, the
// name with a zero byte and the 20-byte description.
std::vector<uint8_t> InfoCache(const std::vector<SInfoEntry>& entries);

// Describes a texture file as the engine's decoder reads it: its first
// level's size, its level count and whether it is a cube map. False for a
// file the decoder refuses and for any pixel format but 32-bit BGRA (the
// only one the cache entries name).
bool DescribeTexture(const std::vector<uint8_t>& file, SInfoEntry& entry);

// The texels of a width x height picture drawn by the named pattern, row by
// row from the top; false, texels untouched, for a name no pattern has.
// "gamma_test": a grey ramp of 16 steps from black (left) to white (right)
// inside a mid-grey frame an eighth of the height wide (at least one texel).
// "crosshair_cross", "crosshair_dot", "crosshair_circle" and
// "crosshair_chevron": the crosshair's shapes, white on clear, inside a
// tenth of the picture's side from each edge; "crosshair_ground": the
// crosshair preview's opaque dark ground with a lighter rim; "badge_ring"
// and "badge_star": a wide ring and a five-pointed star, white on clear in
// the same margin, the achievements' pictures.
bool PatternTexels(const std::string& name, unsigned width, unsigned height, std::vector<SColour>& texels);
} // namespace TextureWriter

namespace TextureWriter
{
// The texels of a width x height picture of a gamepad in the colour on
// clear texels, its controls joined by lines to the points where the
// gamepad layout page writes their actions: the left column ends at 0.325
// of the width left of the centre, the right one starts 0.33 right of it,
// each label at its own height (fractions of the height above the centre).
std::vector<SColour> PadLayoutTexels(unsigned width, unsigned height, SColour colour);
} // namespace TextureWriter
