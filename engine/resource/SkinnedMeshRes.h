#pragma once
// CAnimSkinnedMeshRes: an animated (skinned) mesh, kept by
// GAnimSkinneshMeshRes under a path without extension. It is made of the kit
// file "<path>.hkt" (skeleton and animations, through GHavokRes) and three
// files of ours:
// - "<path>.qzsm", the skin meta: chunks, chunk materials, material-set
//   names, bone matrices, bounding points, vertex and index counts;
// - "<path>.qzs", the skin: the vertex records, then the 16-bit indices (no
//   header); the renderer's loader reads the same file for the GPU copy;
// - "<path>.qzd", the decal data: triangle adjacency with connected groups
//   per chunk and, per chunk, the triangles of each dominant bone.
// Optional extras: "<path>.xray" (lines "x-ray chunk; shown chunk") with the
// material "data/materials/skeleton_xray", and for paths that hold "warper"
// the material "data/materials/cloak".
//
// Load flags from the name's suffix: "(CPU)" makes no render-side geometry,
// "(DESC)" selects no shaders, "(NODECALS)" keeps no skin CPU copy and no
// decal data (and ignores the decal-data version of the meta).
//
// The import from the kit scene (ImportFromHKX, SaveSkin) and the decal data
// generation (ComputeAdjency, CreateBoneToFaceMapping, SaveDecalData) build
// the CPU data and write the files; the load path does not call them
// (SkinnedMeshImport.cpp, SkinnedMeshDecals.cpp).
//
// Meta layout (little-endian): "QZSM"; version 0x00030602 (meta, skin and
// decal versions in its three low bytes); 16 reserved bytes; set count and
// set names; matrix size 64; bone count and bone matrices; point count and
// points (3 floats); chunk count and chunks (name, six floats of bounds, base
// index, start index, triangle count, vertex count, visibility distance);
// material count and per material a count of string pairs (key, value);
// vertex count; index count. Strings are a 32-bit length and the bytes.
//
// Failure: a missing kit file, or one without animation container, fails
// Create. A missing or damaged meta leaves the mesh without chunks and counts
// (no message); every count of it is checked against the bytes left, and a
// chunk whose index or vertex range lies outside the counts fails the meta.
// A missing or short skin file leaves no CPU copy. A decal file with a wrong
// tag, lengths that disagree with the meta or triangle numbers outside the
// mesh is refused whole with "CAnimSkinnedMeshRes::LoadAdjency error"; a
// wrong trailer logs "CAnimSkinnedMeshRes::LoadDecalData error" and keeps
// what was read.
//
// Thread-safety: as CGeometryBaseRes. GPULoad and GPUUnload run on the thread
// that takes the first or gives back the last reference; Create on the
// thread that asks the manager. Holders of a reference read the CPU data
// without a lock.

#include "core/base/BitSet.h"
#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/base/Ptr.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/resource/GeometryBaseRes.h"
#include "engine/resource/VertexFormats.h"

#include <cstdint>

class CFileReaderContainer;
class CFileWriterContainer;
class hkaMeshBinding;
class hkxMaterial;
class hkxMesh;
class hkxMeshSection;
class hkxNode;
class hkxScene;

class CAnimSkinnedMeshRes : public CGeometryBaseRes
{
public:
    static constexpr const char* SKIN_EXT = ".qzs";
    static constexpr const char* META_EXT = ".qzsm";
    static constexpr const char* DECALDATA_EXT = ".qzd";
    static constexpr const char* HKT_EXT = ".hkt";
    static constexpr const char* XRAY_EXT = ".xray";
    static constexpr char QZSM_HEADER[4] = {'Q', 'Z', 'S', 'M'};
    static constexpr char HEADER_ADJENCY[4] = {'A', 'D', 'J', 'E'};
    static constexpr char HEADER_MAPPING[4] = {'M', 'A', 'P', 'P'};
    static constexpr uint32_t QZSM_FILE_VERSION = 2;
    static constexpr uint32_t QZS_FILE_VERSION = 6;
    static constexpr uint32_t QZD_FILE_VERSION = 3;
    // The version word of the meta: meta, skin and decal versions.
    static constexpr uint32_t QZSM_VERSION_WORD = QZSM_FILE_VERSION | QZS_FILE_VERSION << 8 | QZD_FILE_VERSION << 16;
    static constexpr uint32_t MAGIC_NUMBER = 0x12345678;
    static constexpr uint32_t INVALID_TRIANGLE = 0xFFFFFFFF;
    static constexpr uint32_t INVALID_ADJENCY_GROUP = 0xFFFFFFFF;
    // The most bones the decal data holds, and the bytes of a mapping
    // record's bit set.
    static constexpr uint32_t MAX_DECAL_BONES = 114;
    static constexpr uint32_t BONE_BITS_BYTES = 16;
    static constexpr uint32_t MATRIX_SIZE = 64;
    static constexpr const char* XRAY_MATERIAL = "data/materials/skeleton_xray";
    static constexpr const char* CLOAK_MATERIAL = "data/materials/cloak";

    // One triangle's neighbours across its edges 0-1, 1-2 and 2-0 (triangle
    // numbers over the whole index array, or INVALID_TRIANGLE) and its group
    // within its chunk.
    struct SAdjency
    {
        uint32_t m_neighbours[3];
        uint32_t m_group;
    };
    static_assert(sizeof(SAdjency) == 16, "an adjacency record is 16 bytes in the decal file");

    using TriangleList = TDynArray<uint32_t, TaggedAllocator<MEMTAG_SKINNED>>;

    // One chunk's triangles by dominant bone, and the bones that have any.
    // Not copyable: the bit set wraps the record's own words.
    struct SBoneToFaceMapping
    {
        SBoneToFaceMapping();
        SBoneToFaceMapping(const SBoneToFaceMapping&) = delete;
        SBoneToFaceMapping& operator=(const SBoneToFaceMapping&) = delete;

        uint32_t m_boneCount = 0;
        TriangleList m_faces[MAX_DECAL_BONES];
        uint32_t m_boneBitsStorage[BONE_BITS_BYTES / 4] = {};
        CBitSet m_boneBits; // MAX_DECAL_BONES bits over m_boneBitsStorage
    };

    // (x-ray chunk, shown chunk).
    using XRayPair = TPair<uint16_t, uint16_t>;
    using XRayPairs = TDynArray<XRayPair, TaggedAllocator<MEMTAG_SKINNED>>;
    using GroupCounts = TDynArray<uint16_t, TaggedAllocator<MEMTAG_SKINNED>>;

    explicit CAnimSkinnedMeshRes(const CPath& path);
    // Frees everything GPUUnload would and the x-ray pair and group-count
    // storage.
    ~CAnimSkinnedMeshRes() override;

    // --- Resource operations ---
    // True when the kit file opens and holds an animation container.
    bool Create() override;
    void Destroy() override {}
    void LogStats() override;
    void GetStats(CResStats& stats) override;
    // Meta, skin and decal data, chunk materials, the extra materials, then
    // the render-side geometry.
    void GPULoad() override;
    // Render-side geometry, CPU data, decal data, set names and meta.
    void GPUUnload() override;
    bool IsSkinned() const override { return true; }
    // The x-ray material, then the cloak material.
    void LoadGlobalMaterials() override;
    // The cloak material, then the x-ray material; unbind asks for their
    // shaders and material to leave the dependency list first.
    void UnloadGlobalMaterials(bool unbind) override;

    // --- Loading ---
    bool LoadMeta();
    // The same from a byte source holding the whole meta.
    bool LoadMeta(IByteSource& source);
    // False, without CPU copy, when the file is missing or shorter than the
    // counts of the meta.
    bool LoadSkin();
    bool LoadSkin(IByteSource& source);
    bool LoadDecalData();
    // The same from a byte source holding the whole decal file.
    bool LoadDecalData(IByteSource& source);
    bool LoadAdjency(Ptr<CFileReaderContainer> file);
    bool LoadBoneToFaceMapping(Ptr<CFileReaderContainer> file);
    // Reads the x-ray lines into pairs, then LoadXRayMaterial.
    void LoadXRay();
    // The pairs from the description's text.
    void ParseXRay(const String& text);
    // Each only when wanted (x-ray pairs exist; the path holds "warper").
    void LoadXRayMaterial();
    void LoadCloackMaterial();
    void DestroyXRayMaterial(bool unbind);
    void DestroyCloakMaterial(bool unbind);
    // Bone matrices, bounding points, indices, vertices, x-ray pairs and the
    // two extra materials (not unbound).
    void DestroyCPUData();
    // Adjacency, group counts and mapping records.
    void DestroyDecalData();
    // The x-ray pairs and the x-ray material.
    void DestroyXRay();

    // --- Import from the kit scene (SkinnedMeshImport.cpp) ---
    // False when the kit file has no scene or no mesh binding.
    bool ImportFromHKX();
    void ImportMatrices(const hkaMeshBinding* binding);
    hkxNode* FindMeshInScene(const hkxMesh* mesh, const hkxNode* node);
    bool ImportMeshBinding(const hkaMeshBinding* binding, const hkxScene* scene, unsigned int& counter);
    bool ImportMeshSection(const hkaMeshBinding* binding, const hkxNode* node, const hkxMeshSection* section,
                           unsigned int& counter);
    bool ImportMaterial(const hkxMaterial* material, CChunkMaterial& chunkMaterial);
    // Whether the binding's bone transforms equal the bone matrices within 0.01.
    bool CheckMatrices(const hkaMeshBinding* binding);
    void ImportBoundingBoxPoints(const hkxScene* scene);
    void SaveSkin() const;

    // --- Decal data generation (SkinnedMeshDecals.cpp) ---
    void ComputeAdjency();
    void CreateBoneToFaceMapping();
    void SaveDecalData();
    void SaveAdjency(Ptr<CFileWriterContainer> file);
    void SaveBoneToFaceMapping(Ptr<CFileWriterContainer> file);

    // --- Reading; null or 0 while not loaded ---
    const SkinnedVertex* GetVertices() const { return m_vertices; }
    const uint16_t* GetIndices() const { return m_indices; }
    // m_numIndices / 3 records.
    const SAdjency* GetAdjency() const { return m_adjency; }
    const GroupCounts& GetAdjencyGroupCounts() const { return m_adjencyGroupCounts; }
    const Matrix* GetBoneMatrices() const { return m_boneMatrices; }
    uint32_t GetBoneCount() const { return m_boneCount; }
    const Vec3* GetBoundingPoints() const { return m_boundingPoints; }
    uint32_t GetBoundingPointCount() const { return m_boundingPointCount; }
    // One record per chunk.
    const SBoneToFaceMapping* GetBoneToFaceMapping() const { return m_boneToFaceMapping; }
    const XRayPairs& GetXRayPairs() const { return m_xrayPairs; }
    const CChunkMaterial* GetXRayMaterial() const { return m_xrayMaterial; }
    const CChunkMaterial* GetCloakMaterial() const { return m_cloakMaterial; }

private:
    // The extra material's steps: a default chunk material with the named
    // material, its shaders bound into the dependency list, the material
    // appended to it.
    CChunkMaterial* CreateExtraMaterial(const char* materialName);
    void DestroyExtraMaterial(CChunkMaterial*& material, bool unbind);
    // Frees the adjacency and the mapping records.
    void FreeAdjency();
    void FreeBoneToFaceMapping();
    // The two sections of the decal file; false refuses the file.
    bool ReadAdjency(IByteSource& source);
    bool ReadBoneToFaceMapping(IByteSource& source);
    // Whether every triangle number of the decal data lies inside the mesh.
    bool CheckDecalTriangles() const;

protected:
    SkinnedVertex* m_vertices = nullptr;
    uint16_t* m_indices = nullptr;
    SAdjency* m_adjency = nullptr;
    GroupCounts m_adjencyGroupCounts;
    Matrix* m_boneMatrices = nullptr;
    uint32_t m_boneCount = 0;
    Vec3* m_boundingPoints = nullptr;
    uint32_t m_boundingPointCount = 0;
    SBoneToFaceMapping* m_boneToFaceMapping = nullptr; // m_boneToFaceMappingCount records
    uint32_t m_boneToFaceMappingCount = 0;
    XRayPairs m_xrayPairs;
    CChunkMaterial* m_xrayMaterial = nullptr;
    CChunkMaterial* m_cloakMaterial = nullptr;
};
