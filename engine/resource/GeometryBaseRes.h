#pragma once
// CGeometryBaseRes: the base of the static and the skinned mesh. It holds what
// both draw with: the metadata read from "<path>.metabin" (chunks, one chunk
// material per chunk and material set, the set names, the raw data's counts),
// the load flags taken from a "(CPU)", "(DESC)" or "(NODECALS)" suffix of the
// last path component, and the render records.
//
// Failure: ReadMeta logs a missing or damaged metadata file and answers
// false; ReadMaterialSet answers false for a missing set file.
//
// Thread-safety: as CRenderingRes. The metadata is written by GPULoad and
// GPUUnload and read without a lock by holders of a reference.

#include "core/base/Path.h"
#include "core/base/String.h"
#include "engine/resource/GeometryMeta.h"
#include "engine/resource/RenderingRes.h"

#include <cstdint>

class IByteSource;

class CGeometryBaseRes : public CRenderingRes
{
public:
    static constexpr const char* METABIN_EXT = ".metabin";
    static constexpr const char* META_EXT = ".meta";
    static constexpr const char* MATSET_EXT = ".matset";
    static constexpr char METABIN_HEADER[4] = {'M', 'T', 'B', 'I'};
    static constexpr uint32_t METABIN_VER = 1;

    // Bits of the load flags.
    enum ELoadFlag : uint32_t
    {
        LOAD_FLAG_CPU = 1,      // a CPU copy of the raw data, no render object
        LOAD_FLAG_DESC = 2,     // the description only
        LOAD_FLAG_NODECALS = 4, // skinned meshes: no decal data
    };

    // The path without its load suffix; the flag comes from the suffix.
    explicit CGeometryBaseRes(const CPath& path);
    // Frees the render records, the chunk materials, the chunks and the set
    // names.
    ~CGeometryBaseRes() override;

    // --- Resource operations ---
    void ReloadGlobalMaterials() override;
    void UpdateRenderData() override;
    // The base's, loaded when a render object exists, and the memory of the
    // chunks, the chunk materials and the set names.
    void GetStats(CResStats& stats) override;
    virtual bool IsSkinned() const = 0;
    virtual void LoadGlobalMaterials() {}
    virtual void UnloadGlobalMaterials(bool) {}

    // Whether the renderer has made the geometry object's buffers (unlike
    // CRenderingRes::IsGPULoaded, which says only that GPULoad ran).
    bool IsGPULoaded() const;

    // --- Metadata ---
    // Reads "<path>.metabin" into the places given and the set names into the
    // set list. False, with a log line, when the file is missing or damaged;
    // the places are then left as they were.
    bool ReadMeta(uint32_t& numIndices, uint32_t& numVertices, ChunkArray& chunks, ChunkMaterialArray& chunkMaterials,
                  MeshArray& meshes, EVertexFormat& vertexFormat);
    // Without a "<path>.metabin" the text form "<path>.meta" is read instead
    // (ReadMetaText, at most MaxTextMetaBytes of it; a damaged one is logged).
    // The same from a byte source; false without a log line.
    bool ReadMeta(IByteSource& source, uint32_t& numIndices, uint32_t& numVertices, ChunkArray& chunks,
                  ChunkMaterialArray& chunkMaterials, MeshArray& meshes, EVertexFormat& vertexFormat);
    static constexpr uint32_t MaxTextMetaBytes = 16u << 20;
    // Empties the chunks and the chunk materials, zeroes the counts and, when
    // meshes is not null, empties that array. The set names stay.
    void DestroyMeta(MeshArray* meshes);
    // Frees the set-name list.
    void DestroyMaterialSets();
    // Reads the set names of the "MaterialSet" sections of "<path>.matset";
    // false, the list unchanged, when the file does not exist.
    bool ReadMaterialSet();

    // --- Chunk materials ---
    // Finds the material of every chunk material (up the folders, per set)
    // and, unless only the description is loaded, selects and binds its
    // shaders, grows the chunk bounds and numbers the batches.
    void CreateChunkMaterials();
    // Selects and binds the shaders of a chunk material whose material is set.
    void CreateChunkMaterial(CChunkMaterial& material);
    // Binds the chunk material's constants and textures for its shaders and
    // appends the shaders and the bound textures to the list (their
    // references are the chunk material's; none is taken).
    void BindShaders(CChunkMaterial& material, Dependencies& list);
    // Takes the chunk material's shaders and bound textures out of the list,
    // one entry each, without releasing them.
    void UnbindShaders(CChunkMaterial& material, Dependencies& list);
    // No material and an empty shader bind; shaders, states and parameters
    // stay.
    void CleanChunkMaterial(CChunkMaterial& material);
    // Moves the dependency list into out and cleans every chunk material;
    // materials of sets above 0 also lose their parameters.
    void CleanChunks(Dependencies& out);
    // Releases every entry of the list and empties it.
    static void RemoveDependencies(Dependencies& list);
    // Takes one entry equal to the resource out of the list without
    // releasing it: the last entry when it is the one, else the first equal
    // one; the order of the rest is kept.
    static void RemoveDependency(Dependencies& list, const CEngineRes* resource);
    // The material name of a chunk in a set: the set-0 chunk material's
    // "Material" text, prefixed with the set's name and "_" for sets above 0.
    String GetChunkMaterialName(uint32_t set, uint32_t chunk) const;
    // While fading (a dissolving or dissolved mesh), the render record of the
    // chunk material draws its passes of sort group 8 in group 9; otherwise
    // in the groups its shader selection gave. Every mesh drawing the
    // resource sees it. An index past the chunk materials changes nothing.
    // Main thread, outside the gather.
    void SetChunkMaterialFading(uint32_t chunkMaterial, bool fading);

    // --- Reading ---
    uint32_t GetLoadFlags() const { return m_loadFlags; }
    const ChunkArray& GetChunks() const { return m_chunks; }
    const ChunkMaterialArray& GetChunkMaterials() const { return m_chunkMaterials; }
    // Null when the mesh has no named sets.
    const MaterialSetNames* GetMaterialSets() const { return m_materialSets; }
    // The list's length, or 1 without a list.
    uint32_t GetMaterialSetCount() const { return m_materialSets ? m_materialSets->Count() : 1; }
    uint32_t GetNumIndices() const { return m_numIndices; }
    uint32_t GetNumVertices() const { return m_numVertices; }
    bool HasLocalShadowChunks() const { return m_hasLocalShadowChunks; }
    const SGeometryRenderData& GetRenderData() const { return m_renderData; }

    // The name of a file of the mesh: the path as text followed by ext.
    String GetFileName(const char* ext) const;

protected:
    // The statistics line of LogStats with the memory figure: the path padded
    // to column 90, the counts and whether GPULoad ran.
    void PrintGeometryStatsLine(uint32_t memory) const;

    ChunkArray m_chunks;
    ChunkMaterialArray m_chunkMaterials;
    SGeometryRenderData m_renderData;
    bool m_hasLocalShadowChunks = false;
    uint32_t m_numIndices = 0;
    uint32_t m_numVertices = 0;
    uint16_t m_batchCounters[ShaderPassCount] = {};
    MaterialSetNames* m_materialSets = nullptr; // the list object is tag 14
    uint32_t m_loadFlags = 0;

private:
    // A resource name taken apart: the path without the load suffix and the
    // suffix's flag.
    struct SLoadName
    {
        CPath m_path;
        uint32_t m_flag = 0;
    };
    static SLoadName SplitLoadName(const CPath& path);
    explicit CGeometryBaseRes(const SLoadName& name);

    bool ReadTextMeta(IByteSource& file, uint32_t& numIndices, uint32_t& numVertices, ChunkArray& chunks,
                      ChunkMaterialArray& chunkMaterials, MeshArray& meshes, EVertexFormat& vertexFormat);
    // Moves what was read into the places given (and the set names, if any).
    void TakeMeta(SGeometryMeta& meta, uint32_t& numIndices, uint32_t& numVertices, ChunkArray& chunks,
                  ChunkMaterialArray& chunkMaterials, MeshArray& meshes, EVertexFormat& vertexFormat);
};
