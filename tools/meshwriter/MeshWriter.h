#pragma once
// The mesh writer: builds simple meshes (a box, a plane, and Z-up level
// pieces: slabs, ramps, steps) and joins them into meshes of several named
// sub-meshes (with "#" meshes and child meshes as levels have them), and
// writes them as
// the engine's mesh files: the binary metadata "<path>.metabin", the raw
// geometry "<path>.qzm" and the material-set list "<path>.matset". The tests
// and the sample data make their meshes with it.
//
// The writer writes what it is given: counts are taken from the vectors, so
// a mesh it builds is consistent; tests that want damaged files change the
// bytes afterwards.

#include "engine/resource/VertexFormats.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace MeshWriter
{
struct SBounds
{
    float min[3] = {};
    float max[3] = {};
};

struct SChunk
{
    std::string name;
    SBounds bounds;
    uint32_t baseIndex = 0;
    uint32_t startIndex = 0;
    uint32_t primCount = 0;
    uint32_t numVertices = 0;
    float visibilityDistance = 0.0f;
};

struct SVectorParam
{
    std::string name;
    float value[4] = {};
};

struct SChunkMaterial
{
    uint8_t passFlags[6] = {};
    std::vector<SVectorParam> vectorParams;                      // written in order
    std::vector<std::pair<std::string, std::string>> textParams; // "Material" names the material
};

struct SMesh
{
    std::string name;
    SBounds bounds;
    uint32_t chunkStart = 0;
    uint32_t chunkCount = 0;
    uint32_t childNum = 0;
};

struct SMeshData
{
    std::vector<std::string> setNames;
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<SChunk> chunks;
    std::vector<SChunkMaterial> materials; // chunks × max(1, sets), set by set
    std::vector<SMesh> meshes;
    uint8_t vertexFormat = VF_MESH;
};

// A mesh vertex from a position, a unit normal and a texture coordinate; the
// tangent runs along +u, the colour is white.
MeshVertex MakeVertex(const float position[3], const float normal[3], const float uv[2]);

// An axis-aligned box around the origin: 24 vertices (4 per face, outward
// normals), 12 triangles, one chunk and one mesh named name, drawn with the
// given material.
SMeshData MakeBox(const std::string& name, float halfSize, const std::string& material);
// A square in the XZ plane facing +Y: 4 vertices, 2 triangles.
SMeshData MakePlane(const std::string& name, float halfSize, const std::string& material);

// A tuft, Z up: two upright quads of 2·halfSize × 2·halfSize crossed at its
// axis, one in the XZ plane and one in the YZ plane, standing on z = 0 (8
// vertices, 4 triangles), for foliage drawn from both sides.
SMeshData MakeTuft(const std::string& name, float halfSize, const std::string& material);

// A screen, Z up: a quad of 2·halfWidth × halfWidth in the XZ plane facing
// -Y, u from 0 at its left (-x) to 1 at its right, v from 0 at its top to 1
// at its bottom (4 vertices, 2 triangles).
SMeshData MakeScreen(const std::string& name, float halfWidth, const std::string& material);

// Level pieces, Z up, in metres. A slab: a box of 2·halfX × 2·halfY whose
// top face lies at z = 0, thickness deep (24 vertices, 12 triangles).
SMeshData MakeSlab(const std::string& name, float halfX, float halfY, float thickness, const std::string& material);
// A ramp: one quad of width 2·halfWidth (along y) rising along +x from
// (0, z 0) to (length, z height), facing up (4 vertices, 2 triangles).
SMeshData MakeRamp(const std::string& name, float halfWidth, float length, float height, const std::string& material);
// Stairs rising along +x from x = 0: per step a riser quad facing -x and a
// tread quad facing +z (8 vertices, 4 triangles a step).
SMeshData MakeSteps(const std::string& name, int count, float halfWidth, float depth, float rise,
                    const std::string& material);

// Moves every vertex and the bounds by (x, y, z).
void Translate(SMeshData& mesh, float x, float y, float z);

// Joins pieces into one mesh file, in order: their vertices, indices, chunks,
// materials and meshes one after the other (a piece's own sub-meshes keep
// their child counts). Pieces without material sets only.
SMeshData Combine(const std::vector<SMeshData>& pieces);
// As Combine, but the pieces' chunks all form one mesh of that name: one
// chunk per piece, each with the piece's material.
SMeshData CombineAsOneMesh(const std::string& name, const std::vector<SMeshData>& pieces);
// As Combine, with the parent piece's first mesh the parent of the children
// pieces (its child count is their number; they follow it depth first, one
// mesh each).
SMeshData CombineWithChildren(const SMeshData& parent, const std::vector<SMeshData>& children);

// Pieces of the binary forms, for writers of the files that share them (the
// skinned mesh's meta). Values are appended in their little-endian width.
template <class T>
void Put(std::vector<uint8_t>& bytes, const T& value)
{
    const auto* first = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), first, first + sizeof(T));
}
// A 32-bit length, then the text.
void PutString(std::vector<uint8_t>& bytes, const std::string& text);
// Minimum corner, then maximum corner.
void PutBounds(std::vector<uint8_t>& bytes, const SBounds& bounds);
// Name, bounds, base index, start index, triangle count, vertex count and
// visibility distance.
void PutChunk(std::vector<uint8_t>& bytes, const SChunk& chunk);

// The file images.
std::vector<uint8_t> WriteMetabin(const SMeshData& mesh);
// With the 16-byte header for the mesh and water vertex formats.
std::vector<uint8_t> WriteQzm(const SMeshData& mesh);
// One "MaterialSet" section per name.
std::string WriteMatset(const std::vector<std::string>& setNames);

// Writes "<path>.metabin" and "<path>.qzm" (and "<path>.matset" when the mesh
// has set names); false when a file cannot be written whole.
bool WriteMeshFiles(const SMeshData& mesh, const std::string& path);
} // namespace MeshWriter
