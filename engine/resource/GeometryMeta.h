#pragma once
// The records a mesh's metadata fills: CChunk (one indexed triangle range
// drawn with one material), CMesh (a named run of chunks) and CChunkMaterial
// (one per chunk and material set), and the reader of the binary metadata
// file into them.
//
// Failure: ReadMetabin answers false for a file that is cut short, whose
// counts run past its end or disagree with each other, or whose vertex format
// is unknown; the places it was given are then left as they were.
//
// Thread-safety: plain records; one thread fills them while a geometry
// resource loads, holders of a reference read them afterwards.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Vector.h"
#include "core/memory/Memory.h"
#include "engine/resource/GeometryRenderData.h"
#include "engine/resource/ShaderBind.h"
#include "engine/resource/VertexFormats.h"

#include <cstdint>

class CMaterialRes;
class CShaderRes;
class IByteSource;

// The number of draw passes of a chunk material; fields of six entries hold
// one per pass.
inline constexpr uint32_t ShaderPassCount = 6;

struct CChunk
{
    String m_name;
    Box m_bounds = Box::Empty();
    uint32_t m_baseIndex = 0;  // added to each index of the chunk
    uint32_t m_startIndex = 0; // first index in the mesh's index list
    uint32_t m_primCount = 0;  // triangles: 3 × m_primCount indices
    uint32_t m_numVertices = 0;
    float m_visibilityDistance = 0.0f;
};

struct CMesh
{
    String m_name; // names beginning with '#' get no physics shape
    Box m_bounds = Box::Empty();
    uint32_t m_chunkStart = 0;
    uint32_t m_chunkCount = 0;
    uint32_t m_childNum = 0;
};

class CChunkMaterial
{
public:
    using VectorParams = TMap<String, Vec4, TaggedAllocator<MEMTAG_RESOURCE_CHUNKS>>;
    using StringParams = TMap<String, String, TaggedAllocator<MEMTAG_RESOURCE_CHUNKS>>;

    // Shader table dimensions: plain, dissolving, instanced, both; and the
    // light sub-variants of forward-lit passes.
    static constexpr uint32_t ShaderVariantCount = 4;
    static constexpr uint32_t LightVariantCount = 4;
    // Pass flag bit taken from the file: the geometry is skinned.
    static constexpr uint8_t PassFlagSkinned = 1;

    // Sets all six pass flag bytes to value.
    void SetFlags(unsigned char value);
    // From the material: the displacement bound, the passes' flags, states
    // and sort groups, and the shader table. Shaders held before are not
    // released (callers clear or unbind first).
    void SetShaderResAndSortGroups();

    uint8_t m_passFlags[ShaderPassCount] = {};
    uint8_t m_blendStates[ShaderPassCount] = {};
    uint8_t m_rasterizerStates[ShaderPassCount] = {};
    uint8_t m_depthStencilStates[ShaderPassCount] = {};
    uint32_t m_sortGroups[ShaderPassCount] = {}; // 0: not drawn in the pass
    CShaderRes* m_shaders[ShaderVariantCount][ShaderPassCount][LightVariantCount] = {};
    CShaderBind m_shaderBind;
    uint32_t m_batchIds[ShaderPassCount] = {};
    float m_displacementBound = 0.0f;
    bool m_decalsAllowed = false;
    CMaterialRes* m_material = nullptr;
    VectorParams m_vectorParams; // the chunk's own shader parameters
    StringParams m_stringParams; // "Material" names the material; textures, texts
};

using ChunkArray = TDynArray<CChunk, TaggedAllocator<MEMTAG_RESOURCE_CHUNKS>>;
using ChunkMaterialArray = TDynArray<CChunkMaterial, TaggedAllocator<MEMTAG_RESOURCE_CHUNKS>>;
using MeshArray = TDynArray<CMesh, TaggedAllocator<MEMTAG_RESOURCE>>;
using MaterialSetNames = TDynArray<String, TaggedAllocator<MEMTAG_RESOURCE>>;

// Everything one metadata file describes.
struct SGeometryMeta
{
    MaterialSetNames m_setNames;
    uint32_t m_numIndices = 0;
    uint32_t m_numVertices = 0;
    ChunkArray m_chunks;
    ChunkMaterialArray m_chunkMaterials;
    MeshArray m_meshes;
    EVertexFormat m_vertexFormat = VF_MESH;
};

// Reads a whole binary metadata file from source into meta. Every count is
// checked against the bytes left before anything is allocated.
bool ReadMetabin(IByteSource& source, SGeometryMeta& meta);

// Reads the text form of the metadata ("<path>.meta", lines ending in "\r\n"
// or "\n"): a [Geometry] section (Meshes, Vertices, Indices, VertexFormat),
// then [Mesh] sections (Name, ChunkStart, ChunkCount, ChildNum, Bounds) and
// [Chunk] sections (BaseIndex, StartIndex, PrimCount, Bounds, Material, one
// chunk material each). Unknown keys are ignored; a malformed line or value,
// more meshes than Meshes says, more than MaxTextRecords chunks or ranges
// outside the counts refuse the whole text, meta untouched.
bool ReadMetaText(const char* text, size_t length, SGeometryMeta& meta);
inline constexpr uint32_t MaxTextRecords = 65536;

// Pieces of the binary metadata forms, shared by the static and the skinned
// mesh's metadata readers. Each either takes all its bytes or answers false.
namespace MetaBytes
{
// The longest string the metadata holds.
inline constexpr uint32_t MaxStringLength = 65536;
// The fewest bytes each record can take: with empty strings and no entries.
inline constexpr uint64_t MinStringBytes = 4;
inline constexpr uint64_t MinChunkBytes = MinStringBytes + sizeof(Box) + 4 * sizeof(uint32_t) + sizeof(float);
inline constexpr uint64_t MinStringParamBytes = 2 * MinStringBytes;
// Any number of records, for ReadRecords.
inline constexpr uint64_t AnyCount = UINT64_MAX;

// A count whose records, each of at least minBytes, fit in what is left.
bool ReadCount(IByteSource& source, uint64_t minBytes, uint32_t& count);
// A 32-bit length, at most MaxStringLength, then the bytes.
bool ReadString(IByteSource& source, String& value);
// Minimum corner, then maximum corner.
bool ReadBox(IByteSource& source, Box& box);
// Name, bounds, base index, start index, triangle count, vertex count and
// visibility distance.
bool ReadChunk(IByteSource& source, CChunk& chunk);
// A count of (key, value) string pairs into the material's texts; a later
// equal key replaces the value.
bool ReadStringParams(IByteSource& source, CChunkMaterial& material);

// Reads a count and that many records of at least minBytes each; a count
// other than required is refused unless required is AnyCount.
template <class TArray, class TReadRecord>
bool ReadRecords(IByteSource& source, uint64_t minBytes, TArray& records, TReadRecord readRecord,
                 uint64_t required = AnyCount)
{
    uint32_t count = 0;
    if (!ReadCount(source, minBytes, count) || (required != AnyCount && count != required))
        return false;
    records.Resize(count);
    for (auto& record : records)
    {
        if (!readRecord(source, record))
            return false;
    }
    return true;
}
} // namespace MetaBytes
