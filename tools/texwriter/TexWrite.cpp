// texwrite: writes a texture of one colour as an uncompressed DDS file, or
// the texture information cache that describes every texture of folders.
//
//     texwrite 2d|cube <path> <size 1-256> <colour RRGGBBAA>
//     texwrite 2d <path> <width>x<height> <colour RRGGBBAA>   (each 1-256)
//     texwrite info <path> <texture folder>...
//     texwrite tiles <path> <atlas path> <width>x<height> <columns> <name>=<colour RRGGBBAA>|pattern:<name>...
//     texwrite png <path> <width>x<height> <top colour RRGGBBAA> <bottom colour RRGGBBAA>
//     texwrite jpg <path> <width>x<height> <top colour RRGGBBAA> <bottom colour RRGGBBAA> <page 1-9>
//     texwrite glow <path> <cell size 1-256> <cells> <colour RRGGBBAA>
//     texwrite lightning <path> <size 10-256> <colour RRGGBBAA>
//     texwrite streaks <path> <size 4-256> <count 1-256> <colour RRGGBBAA>
//     texwrite decal <path> <size 1-256> <colour RRGGBBAA>
//     texwrite pattern <path> <pattern name> <width>x<height>   (each 1-1024)
//
// pattern writes a picture drawn by a named pattern of the writer's
// (TextureWriter::PatternTexels): "gamma_test", the options' gamma ramp.
//     texwrite pad <path> <width>x<height> <colour RRGGBBAA>
//
// pad writes the gamepad picture of the gamepad layout page (each side
// 16-512): the pad's outline and controls in the colour, with lines to the
// points where the page writes the controls' actions.
//
// decal writes a decal's diffuse texture <path>_d.dds, the colour over a disc
// whose alpha falls off at the rim, the same as its emissive texture
// <path>_e.dds, and its normal map <path>_n.dds, a dome over the same disc.
//
// streaks writes falling rain: one soft streak filling the width (a rain
// particle's), or count of them, one texel wide, spread across a texture
// that tiles (a rain box's fall).
//
// lightning writes the three bands of a lightning texture (background glow,
// 2 x 2 beam tiles, five arm tiles), premultiplied like the glow.
//
// glow writes a strip of square cells of the colour times a radial strength
// (premultiplied alpha): one
// cell is a soft disc, more are glow rings of growing radius (a lens-flare
// atlas, one ring a cell); the strip is at most 256 wide.
//
// png writes a PNG picture (each side 1-4096) whose rows blend from the top
// colour to the bottom one: the save system's stand-in level shots. jpg
// writes the same blend as a JPEG stream (alpha dropped) with the page
// number as that many white blocks across its middle: the artbook's
// pictures, whatever their file's extension.
//
// tiles writes a texture of tiles of the given size (each side 1-256),
// columns to a row, one per name in the order given, each inside a gutter
// that repeats its edge, and the atlas description (".hat") that names them. The texture's file name starts with
// "_", which the description's texture line leaves out. A tile given as
// "pattern:<name>" is drawn by that pattern instead of one colour.
//
// The colour is eight hexadecimal digits, red first ("000000FF" is opaque
// black). The cache has an entry for each ".dds" file directly in the folders,
// named by the file's name without its extension (the name the engine looks
// it up by), described as the engine's decoder reads the file; a file it
// cannot describe fails the command.
//
// Exit status: 0 when the file was written; 1 when it could not be written
// (message on standard error); 2 for a bad command line.

#include "tools/common/LaunchFolder.h"
#include "tools/common/WholeFile.h"
#include "tools/texwriter/TextureWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const char* const Usage =
    "usage: texwrite 2d|cube <path> <size 1-256> <colour RRGGBBAA>\n"
    "       texwrite 2d <path> <width>x<height> <colour RRGGBBAA>\n"
    "       texwrite info <path> <texture folder>...\n"
    "       texwrite tiles <path> <atlas path> <width>x<height> <columns> <name>=<colour RRGGBBAA>|pattern:<name>...\n"
    "       texwrite disc <path> <size 1-256> <colour RRGGBBAA>\n"
    "       texwrite png <path> <width>x<height> <top colour RRGGBBAA> <bottom colour RRGGBBAA>\n"
    "       texwrite jpg <path> <width>x<height> <top colour RRGGBBAA> <bottom colour RRGGBBAA> <page 1-9>\n"
    "       texwrite glow <path> <cell size 1-256> <cells> <colour RRGGBBAA>\n"
    "       texwrite lightning <path> <size 10-256> <colour RRGGBBAA>\n"
    "       texwrite decal <path> <size 1-256> <colour RRGGBBAA>\n"
    "       texwrite streaks <path> <size 4-256> <count 1-256> <colour RRGGBBAA>\n"
    "       texwrite pattern <path> <pattern name> <width>x<height>\n"
    "       texwrite pad <path> <width>x<height> <colour RRGGBBAA>\n";
// The largest side of a PNG picture.
const long MAX_PICTURE_SIDE = 4096;

bool ParseSize(const char* text, unsigned& size, long largest = 256)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || errno != 0 || value < 1 || value > largest)
        return false;
    size = static_cast<unsigned>(value);
    return true;
}

// "<width>x<height>", each 1 to largest.
bool ParseExtent(const char* text, unsigned& width, unsigned& height, long largest = 256)
{
    const char* cross = std::strchr(text, 'x');
    if (!cross)
        return false;
    const std::string first(text, cross);
    return ParseSize(first.c_str(), width, largest) && ParseSize(cross + 1, height, largest);
}

bool ParseColour(const char* text, TextureWriter::SColour& colour)
{
    if (std::strlen(text) != 8 || std::strspn(text, "0123456789abcdefABCDEF") != 8)
        return false;
    const unsigned long value = std::strtoul(text, nullptr, 16);
    colour.r = static_cast<uint8_t>(value >> 24);
    colour.g = static_cast<uint8_t>(value >> 16);
    colour.b = static_cast<uint8_t>(value >> 8);
    colour.a = static_cast<uint8_t>(value);
    return true;
}
// The ".dds" files directly in the folder, by name.
bool ListTextures(const fs::path& folder, std::vector<fs::path>& files)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".dds")
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return !error;
}

int WriteInfoCache(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    std::vector<fs::path> files;
    for (int arg = 3; arg < argc; ++arg)
    {
        const fs::path folder = FromLaunchFolder(argv[arg]);
        if (!ListTextures(folder, files))
        {
            std::fprintf(stderr, "texwrite: cannot list %s\n", folder.c_str());
            return 1;
        }
    }
    std::vector<TextureWriter::SInfoEntry> entries;
    for (const fs::path& file : files)
    {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(file, bytes))
        {
            std::fprintf(stderr, "texwrite: cannot read %s\n", file.c_str());
            return 1;
        }
        TextureWriter::SInfoEntry entry;
        entry.name = file.stem().string();
        if (!TextureWriter::DescribeTexture(bytes, entry))
        {
            std::fprintf(stderr, "texwrite: %s: not a 32-bit BGRA texture the engine reads\n", file.c_str());
            return 1;
        }
        entries.push_back(entry);
    }
    const std::vector<uint8_t> bytes = TextureWriter::InfoCache(entries);
    if (!WriteWholeFile(FromLaunchFolder(argv[2]).c_str(), bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "texwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
// The texture of tiles and its atlas description beside it.
int WriteTiles(int argc, char** argv)
{
    unsigned tileWidth = 0, tileHeight = 0, columns = 0;
    const fs::path path = FromLaunchFolder(argv[2]);
    const std::string stem = path.stem().string();
    if (argc < 7 || !ParseExtent(argv[4], tileWidth, tileHeight) || !ParseSize(argv[5], columns) || stem.size() < 2 ||
        stem[0] != '_')
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    std::vector<TextureWriter::STile> tiles;
    for (int arg = 6; arg < argc; ++arg)
    {
        const char* equals = std::strchr(argv[arg], '=');
        TextureWriter::STile tile;
        // "pattern:<name>" draws the tile by a pattern.
        const char* const prefix = "pattern:";
        std::vector<TextureWriter::SColour> probe;
        bool valid = equals && equals != argv[arg];
        if (valid && std::strncmp(equals + 1, prefix, std::strlen(prefix)) == 0)
        {
            tile.pattern = equals + 1 + std::strlen(prefix);
            valid = TextureWriter::PatternTexels(tile.pattern, 1, 1, probe);
        }
        else
            valid = valid && ParseColour(equals + 1, tile.colour);
        if (!valid)
        {
            std::fprintf(stderr, "%s", Usage);
            return 2;
        }
        tile.name.assign(argv[arg], static_cast<size_t>(equals - argv[arg]));
        tiles.push_back(tile);
    }
    unsigned width = 0, height = 0;
    const std::vector<TextureWriter::SColour> texels =
        TextureWriter::TileTexels(tileWidth, tileHeight, columns, tiles, width, height);
    const std::vector<uint8_t> bytes = TextureWriter::ImageDDS(width, height, texels);
    const fs::path atlasPath = FromLaunchFolder(argv[3]);
    const std::string atlas =
        TextureWriter::TileAtlas(stem.substr(1), width, height, tileWidth, tileHeight, columns, tiles);
    if (!WriteWholeFile(path.c_str(), bytes.data(), bytes.size()) ||
        !WriteWholeFile(atlasPath.c_str(), atlas.data(), atlas.size()))
    {
        std::fprintf(stderr, "texwrite: cannot write %s or %s\n", argv[2], argv[3]);
        return 1;
    }
    return 0;
}

// A PNG picture of rows blended from the top colour to the bottom one.
int WritePicture(int argc, char** argv)
{
    unsigned width = 0, height = 0;
    TextureWriter::SColour top, bottom;
    if (argc != 6 || !ParseExtent(argv[3], width, height, MAX_PICTURE_SIDE) || !ParseColour(argv[4], top) ||
        !ParseColour(argv[5], bottom))
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    const std::vector<uint8_t> bytes = TextureWriter::GradientPNG(width, height, top, bottom);
    if (bytes.empty() || !WriteWholeFile(FromLaunchFolder(argv[2]).c_str(), bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "texwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// A JPEG page picture of rows blended from the top colour to the bottom one.
int WritePagePicture(int argc, char** argv)
{
    unsigned width = 0, height = 0, page = 0;
    TextureWriter::SColour top, bottom;
    if (argc != 7 || !ParseExtent(argv[3], width, height, MAX_PICTURE_SIDE) || !ParseColour(argv[4], top) ||
        !ParseColour(argv[5], bottom) || !ParseSize(argv[6], page, 9))
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    const std::vector<uint8_t> bytes = TextureWriter::PageJPEG(width, height, top, bottom, page);
    if (bytes.empty() || !WriteWholeFile(FromLaunchFolder(argv[2]).c_str(), bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "texwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// A soft disc, or a strip of glow rings.
int WriteGlow(int argc, char** argv)
{
    unsigned cellSize = 0, cells = 0;
    TextureWriter::SColour colour;
    if (argc != 6 || !ParseSize(argv[3], cellSize) || !ParseSize(argv[4], cells) || cellSize * cells > 256 ||
        !ParseColour(argv[5], colour))
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    unsigned width = 0, height = 0;
    const std::vector<TextureWriter::SColour> texels =
        TextureWriter::GlowTexels(cellSize, cells, colour, width, height);
    const std::vector<uint8_t> bytes = TextureWriter::ImageDDS(width, height, texels);
    if (!WriteWholeFile(FromLaunchFolder(argv[2]).c_str(), bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "texwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
// The three bands of a lightning texture.
int WriteLightning(int argc, char** argv)
{
    unsigned size = 0;
    TextureWriter::SColour colour;
    if (argc != 5 || !ParseSize(argv[3], size) || size < 10 || !ParseColour(argv[4], colour))
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    const std::vector<uint8_t> bytes =
        TextureWriter::ImageDDS(size, size, TextureWriter::LightningTexels(size, colour));
    if (!WriteWholeFile(FromLaunchFolder(argv[2]).c_str(), bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "texwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
int WriteDecal(int argc, char** argv)
{
    unsigned size = 0;
    TextureWriter::SColour colour;
    if (argc != 5 || !ParseSize(argv[3], size) || !ParseColour(argv[4], colour))
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    const std::string base = FromLaunchFolder(argv[2]).string();
    const struct
    {
        std::string path;
        std::vector<TextureWriter::SColour> texels;
    } files[] = {{base + "_d.dds", TextureWriter::DecalTexels(size, colour)},
                 {base + "_e.dds", TextureWriter::DecalTexels(size, colour)},
                 {base + "_n.dds", TextureWriter::DecalNormalTexels(size)}};
    for (const auto& file : files)
    {
        const std::vector<uint8_t> bytes = TextureWriter::ImageDDS(size, size, file.texels);
        if (!WriteWholeFile(file.path.c_str(), bytes.data(), bytes.size()))
        {
            std::fprintf(stderr, "texwrite: cannot write %s\n", file.path.c_str());
            return 1;
        }
    }
    return 0;
}
// One rain streak, or a tiling texture of them.
int WriteStreaks(int argc, char** argv)
{
    unsigned size = 0, count = 0;
    TextureWriter::SColour colour;
    if (argc != 6 || !ParseSize(argv[3], size) || size < 4 || !ParseSize(argv[4], count) ||
        !ParseColour(argv[5], colour))
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    const std::vector<uint8_t> bytes =
        TextureWriter::ImageDDS(size, size, TextureWriter::StreakTexels(size, count, colour));
    if (!WriteWholeFile(FromLaunchFolder(argv[2]).c_str(), bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "texwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
// The gamepad picture of the gamepad layout page.
int WritePadLayout(int argc, char** argv)
{
    unsigned width = 0, height = 0;
    TextureWriter::SColour colour;
    // Up to 512 wide: the page shows the picture at its own size, and its
    // labels need the height of a 512 x 256 picture to stand apart.
    constexpr long LargestPadSide = 512;
    if (argc != 5 || !ParseExtent(argv[3], width, height, LargestPadSide) || width < 16 || height < 16 ||
        !ParseColour(argv[4], colour))
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    const std::vector<uint8_t> bytes =
        TextureWriter::ImageDDS(width, height, TextureWriter::PadLayoutTexels(width, height, colour));
    if (!WriteWholeFile(FromLaunchFolder(argv[2]).c_str(), bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "texwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
} // namespace

// A picture of a named pattern.
int WritePattern(int argc, char** argv)
{
    constexpr long LargestPatternSide = 1024;
    unsigned width = 0, height = 0;
    std::vector<TextureWriter::SColour> texels;
    if (argc != 5 || !ParseExtent(argv[4], width, height, LargestPatternSide) ||
        !TextureWriter::PatternTexels(argv[3], width, height, texels))
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    const std::vector<uint8_t> bytes = TextureWriter::ImageDDS(width, height, texels);
    if (!WriteWholeFile(FromLaunchFolder(argv[2]).c_str(), bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "texwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "pattern") == 0)
        return WritePattern(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "pad") == 0)
        return WritePadLayout(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "streaks") == 0)
        return WriteStreaks(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "decal") == 0)
        return WriteDecal(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "lightning") == 0)
        return WriteLightning(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "glow") == 0)
        return WriteGlow(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "png") == 0)
        return WritePicture(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "jpg") == 0)
        return WritePagePicture(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "info") == 0)
        return WriteInfoCache(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "tiles") == 0)
        return WriteTiles(argc, argv);
    if (argc != 5)
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    const bool cube = std::strcmp(argv[1], "cube") == 0;
    const bool disc = std::strcmp(argv[1], "disc") == 0;
    unsigned size = 0, width = 0, height = 0;
    TextureWriter::SColour colour;
    const bool square = ParseSize(argv[3], size);
    if ((!cube && !disc && std::strcmp(argv[1], "2d") != 0) || !ParseColour(argv[4], colour) ||
        !(square || (!cube && !disc && ParseExtent(argv[3], width, height))))
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    const std::vector<uint8_t> bytes =
        disc     ? TextureWriter::ImageDDS(size, size, TextureWriter::DiscTexels(size, colour))
        : square ? TextureWriter::SolidDDS(size, cube, colour)
                 : TextureWriter::ImageDDS(width, height, std::vector<TextureWriter::SColour>(width * height, colour));
    if (!WriteWholeFile(FromLaunchFolder(argv[2]).c_str(), bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "texwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
