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
