#pragma once
// CPhysicsShapeRes: the collision counterpart of a render mesh, kept by
// GPhysicsShapeRes under the mesh's path. It holds the mesh's triangles as
// welded buffers cut into chunks (one per render chunk that keeps a
// triangle), grouped into meshes as the render geometry groups them, and one
// kit mesh shape with a bounding-volume tree per mesh. The trees are slow to
// build, so the result is kept in a cache file beside the mesh ("<path>.mopp")
// and read on later loads.
//
// Kit side: each chunk of a mesh is one triangles subpart of the mesh's
// extended mesh shape, in chunk order, pointing into the resource's buffers;
// the shape's user data is the mesh's first chunk and each subpart's user
// data its chunk's geometry chunk number. A shape key is subpart × 65536 +
// triangle. The resource must stay referenced while any kit shape made from
// it is in use.
//
// Cache file, little-endian, no padding: version u32 (MOPP_VER), reserved
// u32, chunk count u32 and the 20-byte chunk records, vertex count u32 and
// the 12-byte positions, index count u32 and the u16 indices, mesh bit count
// u32 and its 32-bit words, mesh count u32 and per mesh: name length u32 and
// the name's bytes, first chunk, chunk count, child count and collision group
// (u32 each), then the tree code and the mesh shape as two kit blocks.
//
// Failure: Create fails when the render geometry's raw file is missing (the
// manager then hands out null). A cache that cannot be used, being of
// another version, cut short, damaged (counts beyond the bytes left, ranges
// outside the buffers) or older than the mesh's raw file, is rebuilt from the
// render geometry and written again; a cache that cannot be written is
// logged and the built resource is used.
//
// Threads: loading runs on the thread that takes the first reference, which
// waits for the tree jobs of the build; the job threads read the buffers
// only. Once loaded the resource is only read, from any thread.

#include "core/base/BitSet.h"
#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/base/SortedArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/resource/EngineRes.h"
#include "engine/resource/PhysicsResource.h"
#include "engine/resource/ResourceManager.h"
#include "platform/havok/KitShapes.h"

#include <cstdint>

class CGeometryRes;
class CPhysicsShapeRes;

// One welded chunk: the same 20 bytes in memory and in the cache file.
struct SPhysicsChunk
{
    uint32_t m_firstVertex = 0; // into the resource's vertices
    uint32_t m_vertexCount = 0;
    uint32_t m_firstIndex = 0; // into the resource's indices
    uint32_t m_triangleCount = 0;
    uint32_t m_geometryChunk = 0; // the render chunk's number, for its material
};
static_assert(sizeof(SPhysicsChunk) == 20);

// One physics mesh: a run of chunks with its kit shapes. Owns its kit
// objects; moved, never copied.
class CPhysicsMesh
{
public:
    CPhysicsMesh() = default;
    // Releases the tree, both kit objects and the name.
    ~CPhysicsMesh();
    CPhysicsMesh(CPhysicsMesh&& other) noexcept;
    CPhysicsMesh& operator=(CPhysicsMesh&& other) noexcept;
    CPhysicsMesh(const CPhysicsMesh&) = delete;
    CPhysicsMesh& operator=(const CPhysicsMesh&) = delete;

    // Builds the mesh shape over the resource's buffers, its tree code, the
    // tree and the welding information; true.
    bool Create(const CPhysicsShapeRes& resource);
    // Sets the mesh shape's user data and the pointers and counts of its
    // subparts from the resource's buffers (after a load from the cache).
    void CreateUpdateTriangleSubparts(const CPhysicsShapeRes& resource);
    // A triangles subpart over one chunk of the resource's buffers.
    static void FillTrianglesSubpart(hkpExtendedMeshShape::TrianglesSubpart& part, const SPhysicsChunk& chunk,
                                     const CPhysicsShapeRes& resource);
    // Makes the tree over the loaded code and mesh shape; false when either
    // is missing.
    bool CreateTreeFromLoaded();
    // Releases the tree and both kit objects.
    void ReleaseShapes();

    String m_name;
    uint32_t m_firstChunk = 0;
    uint32_t m_chunkCount = 0;
    uint32_t m_childCount = 0;
    int32_t m_collisionGroup = 0; // -1 or 0 to 6, from the material after loading
    Vec3 m_surfaceVelocity{0.0f, 0.0f, 0.0f};
    CPhysicsResource<hkpMoppCode> m_moppCode;
    CPhysicsResource<hkpExtendedMeshShape> m_meshShape;
    hkpMoppBvTreeShape* m_shape = nullptr; // one kit reference
};

class CPhysicsShapeRes : public CEngineRes
{
public:
    static constexpr const char* MOPP_EXT = ".mopp";
    static constexpr uint32_t MOPP_VER = 18;
    // The longest mesh name a cache file may hold.
    static constexpr uint32_t MaxCachedNameLength = 1023;

    using ChunkList = TDynArray<SPhysicsChunk>;
    using MeshList = TDynArray<CPhysicsMesh>;
    using VertexList = TDynArray<Vec3>;
    using IndexList = TDynArray<uint16_t>;
    using NameEntry = TPair<String, unsigned>;
    using NameMap = TSortedArray<NameEntry>;

    // Everything empty.
    explicit CPhysicsShapeRes(const CPath& path);
    // Frees everything, the mesh bits included.
    ~CPhysicsShapeRes() override;

    // --- Resource operations ---
    // Whether the render geometry's raw file ("<path>.qzm") exists.
    bool Create() override;
    // The first reference loads; the last release unloads.
    int AddRef(bool registered, unsigned int owner) override;
    int RemoveRef(unsigned int owner) override;
    void LogStats() override;
    // The base's, marked as loaded.
    void GetStats(CResStats& stats) override;

    // --- Loading ---
    // Reads the cache or builds and writes it, fills the name map and takes
    // the collision groups and surface velocities from the materials.
    void Load();
    // False when the file cannot be used; what was read stays until a build
    // replaces it.
    bool ReadData(const String& fileName);
    // False when a write fails or the file cannot be opened.
    bool WriteData(const String& fileName, uint32_t reserved) const;
    // Frees the chunks, meshes, vertices, indices and the name map; the mesh
    // bits stay.
    void Unload();
    // The build from a "(CPU)" render geometry: the buffers, chunks, meshes,
    // mesh bits and, through the tree jobs, the kit shapes.
    void CreateBuffersMeshesAndChunks(const CGeometryRes& geometry);
    // The collision group and surface velocity of every mesh from the
    // material of its render mesh's first chunk.
    void SetPhysicsPropertiesFromMaterials(const CGeometryRes& geometry);

    // --- Shapes ---
    // The mesh's tree shape; null for a mesh index out of range.
    const hkpMoppBvTreeShape* GetHavokShape(uint32_t mesh) const;
    // A new tree over a list of every mesh's shape (the caller owns one
    // reference); each list child gets the layer given, or, for layer 0, the
    // layer of its mesh's collision group, and a fresh system group. Null
    // without meshes.
    hkpMoppBvTreeShape* GetCompoundHavokShape(EPhysicsLayer layer) const;
    // The layer of static level geometry with that collision group.
    static EPhysicsLayer GetCollisionGroupToPhysicsLayer(int group);

    // --- Reading ---
    const ChunkList& GetChunks() const { return m_chunks; }
    const CBitSet& GetMeshBits() const { return m_meshBits; }
    const MeshList& GetMeshes() const { return m_meshes; }
    const VertexList& GetVertices() const { return m_vertices; }
    const IndexList& GetIndices() const { return m_indices; }
    const NameMap& GetNameMap() const { return m_nameMap; }
    // The index of the mesh of that name; -1 when none.
    int FindMesh(const String& name) const;
    uint32_t GetReserved() const { return m_reserved; }
    bool IsLoaded() const { return m_loaded; }
    // "<path>.mopp".
    String GetCacheFileName() const;

private:
    friend class CPhysicsMesh;
    friend class CPhysicsShapeBuilder;

    ChunkList m_chunks;
    CBitSet m_meshBits;
    MeshList m_meshes;
    VertexList m_vertices;
    IndexList m_indices;
    NameMap m_nameMap;
    uint32_t m_reserved = 0;
    bool m_loaded = false;
};

extern CResourceManager<CPhysicsShapeRes> GPhysicsShapeRes; // no default
