#pragma once
// The texture writer: small textures of one colour as uncompressed DDS files
// (32-bit BGRA, one level), two-dimensional or cube maps, in the legacy
// header that the engine's DDS decoder reads. The sample data's default
// textures ("black", "black_cube") and the renderer's tests are made with it.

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

// One texture of the information cache: its name as the engine looks it up
// (the texture resource's path, "console") and its size.
struct SInfoEntry
{
    std::string name;
    unsigned size = 1;
};

// The texture information cache file ("thumbs\info.cache" of the data
// folder) describing two-dimensional textures as SolidDDS writes them: one
// level, 32-bit BGRA. Version 2: the entry count, then per entry the name's
// length, the name with a zero byte and the 20-byte description.
std::vector<uint8_t> InfoCache(const std::vector<SInfoEntry>& entries);
} // namespace TextureWriter
