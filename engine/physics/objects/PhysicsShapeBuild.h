#pragma once
// The build of a physics shape resource from its render geometry: the
// welding of one render chunk's vertices by exact position, and the job that
// builds the trees of a run of meshes.
//
// Welding: the 32-bit hash of a position's three bit patterns picks one of
// 256 buckets of the chunk's welded vertices; a vertex is shared when its
// hash and its three coordinates (compared as floats) are equal. Vertices are
// shared only within one chunk.
//
// Failure: none; triangles whose corners fall outside the geometry's buffers
// are dropped as degenerate ones are.
// Threads: a welder belongs to one thread; the tree jobs each touch only
// their own meshes and read the resource's buffers.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"
#include "engine/jobs/Job.h"

#include <cstdint>

class CPhysicsShapeRes;
class CPhysicsMesh;

// The hash of a position: one mixing step of Bob Jenkins' 1996 hash over the
// bit patterns of x, y and z.
uint32_t PhysicsWeldHash(const Vec3& position);

// Welds the corners of one chunk at a time into a vertex array.
class CPhysicsChunkWelder
{
public:
    static constexpr uint32_t BucketCount = 256;

    // Forgets the previous chunk; the chunk's vertices start at the current
    // end of vertices.
    void BeginChunk(const TDynArray<Vec3>& vertices);
    // The chunk-local number of the position, appending it to vertices when
    // the chunk has no equal one yet.
    uint16_t Weld(const Vec3& position, TDynArray<Vec3>& vertices);
    // Vertices appended since BeginChunk.
    uint32_t GetVertexCount() const { return m_hashes.Count(); }

private:
    TDynArray<uint16_t> m_buckets[BucketCount];
    TDynArray<uint32_t> m_hashes; // per welded vertex of the chunk
    uint32_t m_baseVertex = 0;
};

// Builds the trees of meshes [first, end) of the resource.
class CCreateMoppJob : public IJob
{
public:
    CCreateMoppJob(const CPhysicsShapeRes& resource, TDynArray<CPhysicsMesh>& meshes, uint32_t first, uint32_t end)
        : m_resource(resource)
        , m_meshes(meshes)
        , m_firstMesh(first)
        , m_endMesh(end)
    {
    }

    bool Process() override;
    const char* GetName() const override { return "CCreateMoppJob"; }
    uint32_t GetColor() const override { return 0xFFF0FFFF; }

    uint32_t GetFirstMesh() const { return m_firstMesh; }
    uint32_t GetEndMesh() const { return m_endMesh; }

    // The job count for n meshes: 1 below 5 meshes, else (n + 3) / 4.
    static uint32_t GetJobCount(uint32_t meshCount) { return meshCount < 5 ? 1 : (meshCount + 3) / 4; }

private:
    const CPhysicsShapeRes& m_resource;
    TDynArray<CPhysicsMesh>& m_meshes;
    uint32_t m_firstMesh;
    uint32_t m_endMesh;
};
