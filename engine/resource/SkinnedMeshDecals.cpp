// The decal data of a skinned mesh, built from its CPU data and written to
// the decal file: the adjacency records with their connected groups per
// chunk, and per chunk the triangles of each dominant bone.
//
// The mapping records hold at most MAX_DECAL_BONES bones, and each list is
// found by the bone index of the triangle's first corner: a mesh with more
// bones, or a corner whose dominant bone is not one of the mesh's, gets no
// mapping records (logged), and SaveDecalData then writes no file.
#include "engine/resource/SkinnedMeshRes.h"

#include "core/base/Set.h"
#include "core/files/FileSystem.h"
#include "core/files/FileWriterContainer.h"
#include "core/log/Log.h"
#include "core/math/HalfFloat.h"
#include "core/system/Timer.h"
#include "engine/resource/SkinnedMeshAdjency.h"

#include <algorithm>
#include <cstring>

// Each axis gives (c + 0.0011) x 200, truncated toward zero and cut to 21 bits in two's
// complement: 0.01 gives 2.22, so cell 2, and -0.01 gives -1.78, so cell -1, stored as 0x1FFFFF.
// Corners share a cell only when all three numbers agree. Beyond about 5242 units from the origin
// the numbers no longer fit 21 bits and wrap.
uint64_t SkinAdjency::PositionKey(const SkinnedVertex& vertex)
{
    uint64_t key = 0;
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        const float c = Half4::HalfToFloat(vertex.m_position[axis]);
        const int32_t q = static_cast<int32_t>((c + 0.0011f) * 200.0f);
        key = (key << 21) | (static_cast<uint64_t>(static_cast<uint32_t>(q)) & 0x1FFFFFu);
    }
    return key;
}

// Must run after FindNeighbours, whose links it follows, and while the chunk's groups still hold
// the invalid value, because the scan for the next start takes that value to mean not yet reached.
// A chunk without triangles returns 0.
uint32_t SkinAdjency::NumberGroups(const CChunk& chunk, SAdjency* records)
{
    const uint32_t first = chunk.m_startIndex / 3;
    const uint32_t end = first + chunk.m_primCount;
    TSet<uint32_t> visited;
    // A missing neighbour is marked visited beforehand, so an open edge never puts
    // INVALID_TRIANGLE on the work list, where it would be used as an index into records.
    visited.Insert(CAnimSkinnedMeshRes::INVALID_TRIANGLE);
    TDynArray<uint32_t> work;
    work.Reserve(2);

    uint32_t group = 0;
    uint32_t start = first;
    while (start < end)
    {
        work.PushBack(start);
        while (!work.Empty())
        {
            const uint32_t triangle = work[0];
            // Removes the first entry by moving the last one into its place. The order of the walk
            // does not matter, since everything reached from one start gets the same group.
            work[0] = work.Back();
            work.PopBack();
            records[triangle].m_group = group;
            for (uint32_t edge = 0; edge < 3; ++edge)
            {
                const uint32_t neighbour = records[triangle].m_neighbours[edge];
                // Insert reports whether the triangle was new, so a triangle reached over several
                // edges is queued from here only once, which ends the walk on closed surfaces.
                if (visited.Insert(neighbour))
                    work.PushBack(neighbour);
            }
        }
        ++group;
        // Skips the triangles that already have a group. With six triangles, of which 0 to 2 and 4
        // are connected, the next start is 3, and group 1 begins there.
        while (start < end && records[start].m_group != CAnimSkinnedMeshRes::INVALID_ADJENCY_GROUP)
            ++start;
    }
    return group;
}

namespace
{
// Whether the mesh's triangles can be walked: a mesh loaded without its CPU
// copy ("nodecals", or a skin file that failed) has counts but no records.
bool HasCPUData(const SkinnedVertex* vertices, const uint16_t* indices, uint32_t numIndices, const String& path)
{
    if (numIndices < 3 || (vertices && indices))
        return true;
    GLogSystem.PrintF(nullptr, LOG_ERROR, "Skinned mesh '%s' has no CPU copy; no decal data\n", path.c_str());
    return false;
}
} // namespace

// Records are numbered over the whole index array, not per chunk, so a chunk that starts at index
// 300 fills its records from 100. The old data is freed before the check for CPU data, so a
// refused mesh is left without adjacency instead of with an outdated one.
void CAnimSkinnedMeshRes::ComputeAdjency()
{
    const uint64_t started = QZSys::GetTSCValue();
    const uint32_t triangles = m_numIndices / 3;
    FreeAdjency();
    if (!HasCPUData(m_vertices, m_indices, m_numIndices, GetPath().AsString()))
        return;
    if (triangles)
    {
        m_adjency = static_cast<SAdjency*>(GMallocTagged(size_t(triangles) * sizeof(SAdjency), MEMTAG_SKINNED));
        // All bits set is the entry state both helpers need: FindNeighbours fills only edges that
        // still hold INVALID_TRIANGLE, and NumberGroups looks for triangles without a group.
        std::memset(static_cast<void*>(m_adjency), 0xFF, size_t(triangles) * sizeof(SAdjency));
    }
    m_adjencyGroupCounts.Resize(m_chunks.Count());
    for (uint32_t c = 0; c < m_chunks.Count(); ++c)
    {
        const CChunk& chunk = m_chunks[c];
        // A new map for each chunk keeps the entries of one chunk from being matched with those of
        // the next.
        SkinPositionMap positions;
        SkinAdjency::FindNeighbours(chunk, m_vertices, m_indices, positions, m_adjency);
        m_adjencyGroupCounts[c] = static_cast<uint16_t>(SkinAdjency::NumberGroups(chunk, m_adjency));
    }
    const double seconds =
        static_cast<double>(QZSys::GetTSCValue() - started) / static_cast<double>(QZSys::GetTSCFrequency());
    GLogSystem.PrintF(nullptr, LOG_INFO, "ComputeAdjency done in %.3f\n", seconds);
}

// Each triangle goes into exactly one list of its chunk's record, that of the bone with the
// largest weight at its first corner. The records stay local until every chunk has passed, so a
// failure leaves the mesh with no mapping at all, never with part of one.
void CAnimSkinnedMeshRes::CreateBoneToFaceMapping()
{
    FreeBoneToFaceMapping();
    const String path = GetPath().AsString();
    if (!HasCPUData(m_vertices, m_indices, m_numIndices, path))
        return;
    if (m_boneCount > MAX_DECAL_BONES)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Skinned mesh '%s' has %u bones; decal data holds at most %u\n",
                          path.c_str(), m_boneCount, MAX_DECAL_BONES);
        return;
    }

    const uint32_t chunkCount = m_chunks.Count();
    // With no chunks this still yields a non-null pointer, which SaveDecalData takes as a mapping
    // that was built.
    SBoneToFaceMapping* records = new SBoneToFaceMapping[chunkCount];
    for (uint32_t c = 0; c < chunkCount; ++c)
    {
        const CChunk& chunk = m_chunks[c];
        SBoneToFaceMapping& record = records[c];
        record.m_boneCount = m_boneCount;
        for (uint32_t i = 0; i < chunk.m_primCount; ++i)
        {
            const uint32_t position = chunk.m_startIndex + 3 * i;
            const SkinnedVertex& corner = m_vertices[chunk.m_baseIndex + m_indices[position]];
            const uint8_t* w = corner.m_weights;
            uint32_t slot = 0;
            // The strict comparisons give a tie to the lower slot: weights 50, 80, 80, 40 fail the
            // tests for slots 3 and 2 and choose slot 1. Vertices whose weights are sorted in
            // descending order choose slot 0.
            if (w[3] > std::max({w[0], w[1], w[2]}))
                slot = 3;
            else if (w[2] > std::max(w[0], w[1]))
                slot = 2;
            else if (w[1] > w[0])
                slot = 1;
            const uint32_t bone = corner.m_bones[slot];
            // The bone number indexes m_faces and has to be checked before the list is touched.
            if (bone >= m_boneCount)
            {
                GLogSystem.PrintF(nullptr, LOG_ERROR,
                                  "Skinned mesh '%s': triangle %u is dominated by bone %u of %u; no decal data\n",
                                  path.c_str(), position / 3, bone, m_boneCount);
                delete[] records;
                return;
            }
            record.m_faces[bone].PushBack(position / 3);
        }
        record.m_boneBits.ClearAll();
        for (uint32_t b = 0; b < m_boneCount; ++b)
        {
            if (!record.m_faces[b].Empty())
                record.m_boneBits.SetIndex(b);
        }
    }
    m_boneToFaceMapping = records;
    m_boneToFaceMappingCount = chunkCount;
}

// Needs CreateBoneToFaceMapping and, for a mesh with at least one triangle, ComputeAdjency to have
// succeeded. The file is the version, the adjacency part, the mapping part and the closing magic
// number, in that order.
void CAnimSkinnedMeshRes::SaveDecalData()
{
    if (!m_boneToFaceMapping || (m_numIndices >= 3 && !m_adjency))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Skinned mesh '%s': no decal data to save\n",
                          GetPath().AsString().c_str());
        return;
    }
    Ptr<CFileWriterContainer> file = GFileSystem.OpenFileForWrite(GetFileName(DECALDATA_EXT));
    if (!file->GetFile()->IsValid())
        return;
    file->Put(QZD_FILE_VERSION);
    SaveAdjency(file);
    SaveBoneToFaceMapping(file);
    file->Put(MAGIC_NUMBER);
}

void CAnimSkinnedMeshRes::SaveAdjency(Ptr<CFileWriterContainer> file)
{
    // The length is in bytes and is written even when it is 0, so the group counts follow at a
    // place a reader can work out.
    const uint32_t length = (m_numIndices / 3) * static_cast<uint32_t>(sizeof(SAdjency));
    file->Write(HEADER_ADJENCY, sizeof(HEADER_ADJENCY));
    file->Put(length);
    if (length)
        file->Write(m_adjency, length);
    if (!file->IsValid())
        return;
    const uint32_t groups = m_adjencyGroupCounts.Count();
    // Put returns the bytes written; the array follows only when its count went out whole.
    if (file->Put(groups) == sizeof(groups) && groups)
        file->Write(m_adjencyGroupCounts.Data(), groups * static_cast<uint32_t>(sizeof(uint16_t)));
}

void CAnimSkinnedMeshRes::SaveBoneToFaceMapping(Ptr<CFileWriterContainer> file)
{
    file->Write(HEADER_MAPPING, sizeof(HEADER_MAPPING));
    // This count must equal the number of records the loop writes. CreateBoneToFaceMapping makes
    // them equal, so the chunks must not change between building and saving.
    file->Put(m_chunks.Count());
    for (uint32_t c = 0; c < m_boneToFaceMappingCount; ++c)
    {
        const SBoneToFaceMapping& record = m_boneToFaceMapping[c];
        file->Put(m_boneCount);
        // Every bone gets a count, 0 for an empty list, so a list's position identifies its bone.
        for (uint32_t b = 0; b < m_boneCount; ++b)
        {
            if (!file->IsValid())
                continue;
            const TriangleList& faces = record.m_faces[b];
            const uint32_t count = faces.Count();
            if (file->Put(count) == sizeof(count) && count)
                file->Write(faces.Data(), count * static_cast<uint32_t>(sizeof(uint32_t)));
        }
        file->Put(BONE_BITS_BYTES);
        file->Write(record.m_boneBitsStorage, BONE_BITS_BYTES);
    }
}
