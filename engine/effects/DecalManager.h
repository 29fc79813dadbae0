#pragma once
// The skinned decals: GDecalManager owns every decal laid on a skinned mesh
// (CSkinnedDecal), keeps them per mesh and in age order (oldest first),
// holds their vertices in a fixed arena (CDecalMemory), limits them to
// MAX_DECALS, fades the oldest and removes what its mesh or its spawn job
// leaves behind.
//
// A decal is scheduled (in the lists with its spawn job, not drawn), then
// built (the job is done; the next Update deletes the job) or failed (the
// next Update destroys it). Ids are given in spawn order and wrap at 16
// bits; a clone keeps the id of its source. Clones share the vertex block,
// which returns to the arena with its last user.
//
// Failure: Command1F answers -1 with an error line for an invalid id or an
// unknown command; a clone is skipped with a warning while the oldest decal
// still builds.
//
// Threads: the lists, the map and the ids belong to the main thread; the
// spawn job writes only its own decal's vertices, handing them over through
// the decal's updating and drawing flags. The arena's free stack, byte
// counters and block references are guarded by the arena's mutex. Shutdown
// and the removal of a decal whose job may still run wait for that job.

#include "core/base/BitSet.h"
#include "core/base/DynArray.h"
#include "core/base/InstalledService.h"
#include "core/system/Mutex.h"
#include "engine/effects/DecalInfo.h"
#include "engine/jobs/Job.h"
#include "engine/resource/VertexFormats.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_set>

class CAnimSkinnedMeshRes;
class CEntity;
class CFragmentListMT;
class CSkinnedDecal;

// Builds a skinned decal's triangles on a job worker from the mesh's data
// as it was when the decal was asked for: breadth first over the triangle
// adjacency from the triangle nearest the hit, on every shown chunk whose
// material takes decals, keeping the mesh's bone weights. It holds one
// reference to the resource until its search ends. Its output (320 KB)
// lives with the job. Process fails when no triangle is found.
class CJobSpawnSkinnedDecal final : public IJob
{
public:
    static constexpr uint32_t MAX_VERTICES = 10000;
    // The search stops once the output holds this many vertices.
    static constexpr uint32_t FULL_VERTICES = MAX_VERTICES - 2;

    ~CJobSpawnSkinnedDecal() override;
    bool Process() override;
    const char* GetName() const override { return "CJobSpawnSkinnedDecal"; }
    uint32_t GetColor() const override { return 0xFFFF0000u; }

    // The triangle of the island nearest the hit among the bones' faces,
    // or -1.
    int FindHitTriangleForChunk(uint32_t chunk, uint32_t island) const;
    // Appends the triangles reached from start; false when the output is
    // full.
    bool GetDecalTrianglesForChunk(uint32_t chunk, uint32_t start);
    Vec3 GetSkinnedPosition(const SkinnedVertex& v) const;
    Vec3 GetSkinnedNormal(const SkinnedVertex& v) const;
    // Frees the matrices and releases the resource.
    void DeleteSpawnInfo();

    CSkinnedDecal* m_decal = nullptr;
    float m_sizeX = 0.0f;
    float m_sizeY = 0.0f;
    float m_centerX = 0.0f;
    float m_centerY = 0.0f;
    Vec3 m_position = {0.0f, 0.0f, 0.0f};  // the hit, world space
    Vec3 m_direction = {0.0f, 0.0f, 0.0f}; // the hit normal
    Vec3 m_up = {0.0f, 0.0f, 0.0f};
    bool m_randomHorizontalFlip = false;
    bool m_useAngleFadeOut = false;
    TDynArray<int> m_bones;  // animation bones the decal may cover
    CBitSet m_visibleChunks; // one bit per chunk of the resource
    CAnimSkinnedMeshRes* m_resource = nullptr;
    uint32_t m_boneCount = 0;
    TDynArray<uint8_t> m_skinningMatrices; // bone count x 48 bytes, packed

private:
    bool Inside(const Vec3& p) const;
    Vec3 Skin(const SkinnedVertex& v, const Vec3& p, float w) const;

    // The search's frame: world space to decal space, the texture axes.
    Vec3 m_axisX{0, 0, 0}, m_axisY{0, 0, 0}, m_origin{0, 0, 0};
    Vec3 m_axisU{0, 0, 0}, m_axisV{0, 0, 0};
    Vec3 m_extents{0, 0, 0};
    std::unordered_set<uint32_t> m_visited;
    uint32_t m_outputCount = 0;
    SkinnedVertex m_output[MAX_VERTICES];
};

// The first slot of an arena block.
struct SDecalDataHeader
{
    uint32_t CalcHash() const { return m_size ^ 0xABCDABCDu; }
    bool TestHash() const { return m_hash == CalcHash(); }

    int32_t m_refCount = 0; // clones share the block
    uint32_t m_size = 0;    // bytes of data
    uint32_t m_hash = 0;
};
static_assert(sizeof(SDecalDataHeader) <= sizeof(SkinnedVertex), "a header fits one vertex slot");

// Fixed blocks of vertices, carved from one allocation on first use.
class CDecalMemory
{
public:
    CDecalMemory(uint32_t blockCount, uint32_t vertexCapacity);
    ~CDecalMemory();
    CDecalMemory(const CDecalMemory&) = delete;
    CDecalMemory& operator=(const CDecalMemory&) = delete;

    // A block for bytes of vertices, with one reference; null (and an error
    // line) when none is free or bytes exceed a block.
    SkinnedVertex* Allocate(uint32_t bytes, SDecalDataHeader** header);
    // Returns the block whatever its references.
    void Free(SkinnedVertex* data, SDecalDataHeader* header);
    // One more user of the block.
    void AddRef(SDecalDataHeader* header);
    // One user less; the block returns at 0.
    void Release(SkinnedVertex* data, SDecalDataHeader* header);
    void DumpInfo();

    uint32_t GetFreeBlocks();
    uint32_t GetBlockCount() const { return m_blockCount; }
    uint32_t GetVertexCapacity() const { return m_vertexCapacity; }

private:
    void Carve(); // under the mutex
    void FreeLocked(SDecalDataHeader* header);

    SkinnedVertex* m_arena = nullptr;
    TDynArray<SDecalDataHeader*> m_free; // a stack; guarded by m_mutex
    uint32_t m_blockCount;
    uint32_t m_vertexCapacity;
    uint32_t m_blockBytes;
    size_t m_totalBytes;
    size_t m_freeBytes; // guarded by m_mutex
    CMutex m_mutex;
};

// A decal on a skinned mesh. Records come from the manager's pool.
class CSkinnedDecal
{
public:
    CSkinnedDecal() = default;
    // Releases the vertex block and the textures and leaves the age list;
    // the job is not touched (the manager deletes it first).
    ~CSkinnedDecal();
    CSkinnedDecal(const CSkinnedDecal&) = delete;
    CSkinnedDecal& operator=(const CSkinnedDecal&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* record);

    void Tick(float dt) { m_common.Tick(dt); }
    // A copy for the mesh to (sharing the block and the textures), in no
    // list yet.
    CSkinnedDecal* Clone(const CEntity* to) const;
    // Deletes the job object (waiting for it when it still runs).
    void DeleteJob();
    bool JobFinished() const;
    float Command1F(const char* command, float value);
    uint32_t GetMemSize() const { return m_vertexCount * uint32_t(sizeof(SkinnedVertex)) + uint32_t(sizeof(*this)); }
    // Replaces the vertices (the spawn job's hand-over).
    void CopyVertices(const SkinnedVertex* vertices, uint32_t count);

    CSkinnedDecal* m_next = nullptr; // the mesh's list
    CSkinnedDecal* m_prev = nullptr;
    CSkinnedDecal* m_ageNext = nullptr; // the manager's age list
    CSkinnedDecal* m_agePrev = nullptr;
    bool m_inAgeList = false;
    const CEntity* m_mesh = nullptr;
    CJobSpawnSkinnedDecal* m_job = nullptr;
    SkinnedVertex* m_vertices = nullptr;
    SDecalDataHeader* m_header = nullptr;
    uint32_t m_vertexCount = 0;
    TDynArray<uint32_t> m_chunkStarts;
    SDecalCommon m_common;
    float m_size = 0.0f;
    uint16_t m_id = 0;
    std::atomic<int32_t> m_updating{0}; // 1 while the job replaces the vertices
    std::atomic<int32_t> m_drawing{0};  // 1 while a render-list thread draws
};

// Draws one built skinned decal of the mesh with the mesh's bone buffer:
// the decal renderer, above the world, installs it; the default draws
// nothing.
using FDrawSkinnedDecal = void(CFragmentListMT& list, const CEntity* mesh, uint16_t boneBuffer, CSkinnedDecal* decal);
extern constinit TInstalledService<FDrawSkinnedDecal> GSkinnedDecalDrawer;

class CDecalManager
{
public:
    static constexpr int MAX_DECALS = 100;
    static constexpr uint32_t MAX_VERTICES = 10000;
    static constexpr uint32_t POOL_SIZE = MAX_DECALS + 1;

    // A mesh's decals, oldest first.
    struct SDecals
    {
        CSkinnedDecal* m_first = nullptr;
        CSkinnedDecal* m_last = nullptr;
        int m_count = 0;
        bool m_meshDeleted = false;
    };

    CDecalManager();
    ~CDecalManager();

    // Room for one more: fewer than MAX_DECALS, or the oldest is built.
    bool CanSpawnDecal() const;
    // Takes the decal over for the mesh; its id.
    uint16_t ScheduleDecalSpawn(const CEntity* mesh, CSkinnedDecal* decal);
    // The built decals of from, cloned onto to (a part split off from).
    void CloneDecals(const CEntity* from, const CEntity* to);
    // The mesh leaves the world: its built decals go now, the others in
    // Update once their jobs are finished.
    void DeleteDecals(const CEntity* mesh);
    // Hands the mesh's built decals to the installed skinned-decal drawing
    // (render-list jobs, while the main thread leaves the lists alone): a
    // decal is drawn only while its job is not replacing its vertices.
    void DrawDecalsMT(CFragmentListMT& list, const CEntity* mesh, uint16_t boneBuffer) const;
    float Command1F(const CEntity* mesh, int id, const char* command, float value);
    // Once a frame (dt the frame's step), and with dt 0 after the world
    // deletes its pending entities.
    void Update(float dt);
    // Waits for every running job, then removes every decal.
    void Shutdown();
    // Unlinks a decal from the age list.
    void OnDeleteDecal(CSkinnedDecal* decal);

    // --- Queries ---
    int GetCount() const { return m_count; }
    const CSkinnedDecal* GetOldest() const { return m_oldest; }
    const SDecals* FindDecals(const CEntity* mesh) const;
    CDecalMemory& GetMemory() { return m_memory; }
    uint32_t GetFreeRecords() const { return m_freeCount; }

    // --- The record pool (CSkinnedDecal's new and delete) ---
    void* TakeRecord();
    void ReturnRecord(void* record);

private:
    void RemoveOldest();
    // Out of its mesh's list and destroyed (its job deleted first).
    void DestroyDecal(SDecals& decals, CSkinnedDecal* decal);
    void AppendToAge(CSkinnedDecal* decal);
    static void AppendToMesh(SDecals& decals, CSkinnedDecal* decal);

    alignas(CSkinnedDecal) unsigned char m_pool[POOL_SIZE][sizeof(CSkinnedDecal)];
    void* m_freeRecords[POOL_SIZE];
    uint32_t m_freeCount = 0;
    std::map<const CEntity*, SDecals> m_decals;
    uint16_t m_nextId = 0;
    CSkinnedDecal* m_oldest = nullptr;
    CSkinnedDecal* m_newest = nullptr;
    int m_count = 0;
    CDecalMemory m_memory;
};

extern CDecalManager GDecalManager;
