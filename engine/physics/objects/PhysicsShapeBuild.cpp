/*
 * Turns render triangles into the vertex, index, chunk and mesh records of the shape resource,
 * then builds a collision tree for each kept mesh. CreateBuffersMeshesAndChunks does the first
 * stage on the calling thread, numbering triangle corners with the welder; the second stage
 * spreads the meshes over jobs that call CPhysicsMesh::Create. The stages must not overlap: the
 * Havok shapes keep raw pointers into the vertex and index arrays, which must have stopped growing
 * by then.
 */
#include "engine/physics/objects/PhysicsShapeBuild.h"

#include "core/log/Log.h"
#include "engine/jobs/JobSystem.h"
#include "engine/physics/objects/PhysicsShapeRes.h"
#include "engine/resource/GeometryRes.h"
#include "platform/havok/KitMeshWelding.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitTriangleUtil.h"

#include <cstring>
#include <utility>

// The hash works on bits, not values: (-0, 0, 0) and (0, 0, 0) compare equal as floats but hash
// differently, so Weld keeps both. Three zero words stay zero through the steps, so the origin
// hashes to 0.
uint32_t PhysicsWeldHash(const Vec3& position)
{
    uint32_t a, b, c;
    std::memcpy(&a, &position.x, 4);
    std::memcpy(&b, &position.y, 4);
    std::memcpy(&c, &position.z, 4);
    // clang-format off
    a -= b; a -= c; a ^= c >> 13;
    b -= c; b -= a; b ^= a << 8;
    c -= a; c -= b; c ^= b >> 13;
    a -= b; a -= c; a ^= c >> 12;
    b -= c; b -= a; b ^= a << 16;
    c -= a; c -= b; c ^= b >> 5;
    a -= b; a -= c; a ^= c >> 3;
    b -= c; b -= a; b ^= a << 10;
    c -= a; c -= b; c ^= b >> 15;
    // clang-format on
    return c;
}

void CPhysicsChunkWelder::BeginChunk(const TDynArray<Vec3>& vertices)
{
    for (TDynArray<uint16_t>& bucket : m_buckets)
        bucket.Clear();
    m_hashes.Clear();
    m_baseVertex = vertices.Count();
}

uint16_t CPhysicsChunkWelder::Weld(const Vec3& position, TDynArray<Vec3>& vertices)
{
    const uint32_t hash = PhysicsWeldHash(position);
    // The mask acts as a remainder only because BucketCount is a power of two: hash 0x1234 goes to
    // bucket 0x34.
    TDynArray<uint16_t>& bucket = m_buckets[hash & (BucketCount - 1)];
    for (const uint16_t local : bucket)
    {
        const Vec3& stored = vertices[m_baseVertex + local];
        if (m_hashes[local] == hash && stored.x == position.x && stored.y == position.y && stored.z == position.z)
            return local;
    }
    // The number counts from the chunk's base: with base 100 and 103 vertices stored, the corner
    // becomes 3. The same number finds its hash in m_hashes, so both arrays must grow together.
    const auto local = uint16_t(vertices.Count() - m_baseVertex);
    vertices.PushBack(position);
    m_hashes.PushBack(hash);
    bucket.PushBack(local);
    return local;
}

bool CCreateMoppJob::Process()
{
    // Create changes only element i and the jobs' ranges do not overlap, so the jobs share the
    // array without a lock.
    for (uint32_t i = m_firstMesh; i < m_endMesh; ++i)
        m_meshes[i].Create(m_resource);
    return true;
}

bool CPhysicsMesh::Create(const CPhysicsShapeRes& resource)
{
    auto* shape = new hkpExtendedMeshShape(hkConvexShapeDefaultRadius, 12);
    shape->setNumBitsForSubpartIndex(16);
    shape->setRadius(0.01f);
    // User data plus subpart number gives the index in the resource's chunk list: with first chunk
    // 7, subpart 2 is chunk 9.
    shape->setUserData(m_firstChunk);
    for (uint32_t i = 0; i < m_chunkCount; ++i)
    {
        hkpExtendedMeshShape::TrianglesSubpart part;
        FillTrianglesSubpart(part, resource.GetChunks()[m_firstChunk + i], resource);
        shape->addTrianglesSubpart(part);
    }
    // The code is compiled from the shape's triangles, so the subparts must be in place first; the
    // welding pass in turn needs the finished tree.
    hkpMoppCode* code = hkpMoppUtility::buildCode(shape, hkpMoppCompilerInput());
    auto* tree = new hkpMoppBvTreeShape(shape, code);
    hkpMeshWeldingUtility::computeWeldingInfo(shape, tree, hkpWeldingUtility::WELDING_TYPE_TWO_SIDED, true, false);
    m_moppCode.SetContents(code);
    m_meshShape.SetContents(shape);
    m_shape = tree;
    // The tree holds both now.
    shape->removeReference();
    code->removeReference();
    return true;
}

void CPhysicsShapeRes::CreateBuffersMeshesAndChunks(const CGeometryRes& geometry)
{
    unsigned int vertexCount = 0, indexCount = 0;
    MeshVertex* sourceVertices = nullptr;
    unsigned short* sourceIndices = nullptr;
    geometry.GetVertices(&vertexCount, &sourceVertices);
    geometry.GetIndicies(&indexCount, &sourceIndices);
    const ChunkArray& sourceChunks = geometry.GetChunks();
    const MeshArray& sourceMeshes = geometry.GetMeshes();

    m_indices.Reserve(indexCount);
    m_chunks.Reserve(sourceChunks.Count());
    m_meshes.Reserve(sourceMeshes.Count());
    m_meshBits.Reserve(sourceMeshes.Count());
    m_meshBits.ClearAll();

    CPhysicsChunkWelder welder;
    for (uint32_t m = 0; m < sourceMeshes.Count(); ++m)
    {
        const CMesh& source = sourceMeshes[m];
        if (source.m_name.c_str()[0] == '#')
            continue; // no collision
        CPhysicsMesh mesh;
        mesh.m_name = source.m_name;
        mesh.m_firstChunk = m_chunks.Count();
        mesh.m_childCount = source.m_childNum;
        if (source.m_chunkCount == 0)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "...skipping mesh with no triangles\n");
            continue;
        }
        for (uint32_t c = source.m_chunkStart; c < source.m_chunkStart + source.m_chunkCount; ++c)
        {
            if (c >= sourceChunks.Count())
                break;
            const CChunk& chunk = sourceChunks[c];
            welder.BeginChunk(m_vertices);
            const uint32_t baseVertex = m_vertices.Count();
            const uint32_t baseIndex = m_indices.Count();
            uint32_t kept = 0;
            for (uint32_t j = 0; j < chunk.m_primCount; ++j)
            {
                Vec3 corners[3];
                bool inside = true;
                for (int k = 0; k < 3 && inside; ++k)
                {
                    // Triangles reaching outside the geometry's buffers are
                    // dropped like degenerate ones.
                    const uint64_t at = uint64_t(chunk.m_startIndex) + 3ull * j + k;
                    // The order of the tests matters: the index is read only once its place is
                    // known to lie in the buffer. The 64-bit sums cannot wrap round to a small
                    // number that would pass.
                    inside = at < indexCount && uint64_t(chunk.m_baseIndex) + sourceIndices[at] < vertexCount;
                    if (inside)
                    {
                        const float* p = sourceVertices[chunk.m_baseIndex + sourceIndices[at]].m_position;
                        corners[k] = Vec3(p[0], p[1], p[2]);
                    }
                }
                if (!inside)
                    continue;
                const hkVector4 a(corners[0].x, corners[0].y, corners[0].z);
                const hkVector4 b(corners[1].x, corners[1].y, corners[1].z);
                const hkVector4 c3(corners[2].x, corners[2].y, corners[2].z);
                if (hkcdTriangleUtil::isDegenerate(a, b, c3, hkDefaultTriangleDegeneracyTolerance))
                    continue;
                // Welding waits until the triangle has passed, so a chunk with no kept triangle
                // has added no vertices or indices to undo.
                for (const Vec3& corner : corners)
                    m_indices.PushBack(welder.Weld(corner, m_vertices));
                ++kept;
            }
            if (kept == 0)
            {
                GLogSystem.PrintF(nullptr, LOG_WARNING, "...chunk with no triangles\n");
                continue;
            }
            // c is stored because dropped chunks shift the numbering: if source chunk 5 of 4 to 6
            // is empty, two neighbouring records carry 4 and 6.
            m_chunks.PushBack(SPhysicsChunk{baseVertex, m_vertices.Count() - baseVertex, baseIndex, kept, c});
            ++mesh.m_chunkCount;
        }
        if (mesh.m_chunkCount == 0)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "...skipping mesh with no triangles\n");
            continue;
        }
        // The set bits follow the order of m_meshes; SetPhysicsPropertiesFromMaterials pairs the
        // two by it.
        m_meshBits.SetIndex(m);
        m_meshes.PushBack(std::move(mesh));
    }

    // The trees: one job of at most four meshes (all of them below five),
    // pushed as one batch; this thread waits for the group.
    const uint32_t count = m_meshes.Count();
    const uint32_t jobCount = CCreateMoppJob::GetJobCount(count);
    TDynArray<CCreateMoppJob*> jobs;
    for (uint32_t k = 0; k < jobCount; ++k)
    {
        // Ten meshes give (10 + 3) / 4 = 3 jobs over 0-4, 4-8 and 8-10, ends excluded. No meshes
        // give one job with an empty range.
        const uint32_t end = 4 * k + 4 < count ? 4 * k + 4 : count;
        jobs.PushBack(new CCreateMoppJob(*this, m_meshes, 4 * k, end));
    }
    SJobBatch batch = GJobSystem.BeginBatchPush(jobCount, JOB_PRIORITY_NORMAL, JOB_GROUP_PHYSICS_MOPP);
    for (CCreateMoppJob* job : jobs)
        GJobSystem.BatchPush(batch, job);
    GJobSystem.EndBatchPush(batch);
    // The jobs write into m_meshes, so only after this wait may they be deleted and the trees used
    // or saved.
    GJobSystem.WaitActive(JOB_GROUP_PHYSICS_MOPP);
    for (CCreateMoppJob* job : jobs)
        delete job;
}
