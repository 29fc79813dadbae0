#pragma once
// The material cache writer: reads a list of materials written as text and
// writes them as the engine's material cache file (version 1), each under
// its key in the binary form the engine's materials read. The sample data's
// materials are made with it; the engine itself never writes the cache.
//
// The list, one statement a line; '#' starts a comment, words are separated
// by blanks:
//
//     material meshes\materials\crate     starts a material under that key
//     flags 1048576                       the kind and option bits
//     alpha 0 | blend 0 | cull 0 | mirror 0
//     sort 0.5                            the sort offset
//     timestamp 0                         the source's last-write time
//     param fColoring 0.8 0.4 0.2 1       a shader parameter (1 to 4 numbers)
//     text Name opaque                    a text property (the rest of the line)
//     group 1                             the collision group, -1 or 0 to 6
//     velocity 1.5 0 0                    the surface velocity, metres a second
//
// The collision group is the physics layer of the meshes whose first chunk
// uses the material: 0 and 5 collide with nothing, -1 and 1 are level
// geometry, 2 blocks the player, 3 characters, 4 both, 6 rain. A material
// without a group statement is in group 0, as a new material is.
//
// Failure: a list that does not read gives false and a message naming the
// line; nothing is half-written.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace MatCacheWriter
{
struct SParam
{
    std::string name;
    float value[4] = {};
};

// The fields of a material's binary form, in its order.
struct SMaterial
{
    std::string key; // the material's path, '\' between components, no extension
    uint64_t timeStamp = 0;
    uint32_t flags = 0;
    int32_t alphaMode = 0;
    uint8_t blendMode = 0;
    uint8_t cullTest = 1;
    int32_t mirrorMode = 0;
    int32_t collisionGroup = 0; // the material's aux int
    float surfaceVelocity[3] = {};
    float sortOffset = 0.0f;
    std::vector<SParam> params;                             // written in order
    std::vector<std::pair<std::string, std::string>> texts; // written in order
};

// Longest key and text the engine reads back.
constexpr size_t MaxKeyLength = 2047;
constexpr size_t MaxTextLength = 2047;

// The material's binary form.
std::vector<uint8_t> WriteMaterial(const SMaterial& material);
// The cache file image: version 1, the count, then each material's entry.
std::vector<uint8_t> WriteMatCache(const std::vector<SMaterial>& materials);
// Appends the list's materials; false with a message "line N: ..." when a
// line does not read.
bool ReadMaterialList(const std::string& text, std::vector<SMaterial>& materials, std::string& error);
// Writes the cache file; false when it cannot be written whole.
bool WriteMatCacheFile(const std::vector<SMaterial>& materials, const std::string& path);
} // namespace MatCacheWriter
