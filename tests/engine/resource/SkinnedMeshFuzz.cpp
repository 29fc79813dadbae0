// Fuzz target of the skinned mesh files: the input is two 16-bit lengths m
// and s, m bytes of skin meta, s bytes of skin and the decal data after them.
// Its first byte's lowest bit picks the "nodecals" suffix. Any bytes load
// without a read outside what was loaded: every chunk's triangles lie inside
// the indices and every index names a vertex, every neighbour and listed
// triangle lies inside the mesh.
#include "engine/resource/SkinnedMeshRes.h"

#include "core/base/ByteStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckLoaded(const CAnimSkinnedMeshRes& mesh)
{
    const uint32_t triangles = mesh.GetNumIndices() / 3;
    for (const CChunk& chunk : mesh.GetChunks())
    {
        Require(chunk.m_startIndex + 3ull * chunk.m_primCount <= mesh.GetNumIndices());
        for (uint32_t i = 0; mesh.GetIndices() && i < 3 * chunk.m_primCount; ++i)
            Require(chunk.m_baseIndex + uint64_t{mesh.GetIndices()[chunk.m_startIndex + i]} < mesh.GetNumVertices());
    }
    for (uint32_t t = 0; mesh.GetAdjency() && t < triangles; ++t)
    {
        for (uint32_t neighbour : mesh.GetAdjency()[t].m_neighbours)
            Require(neighbour == CAnimSkinnedMeshRes::INVALID_TRIANGLE || neighbour < triangles);
    }
    for (uint32_t c = 0; mesh.GetBoneToFaceMapping() && c < mesh.GetChunks().Count(); ++c)
    {
        const auto& record = mesh.GetBoneToFaceMapping()[c];
        Require(record.m_boneCount <= CAnimSkinnedMeshRes::MAX_DECAL_BONES);
        for (uint32_t b = 0; b < record.m_boneCount; ++b)
        {
            for (uint32_t face : record.m_faces[b])
                Require(face < triangles);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 1 << 20)
        return 0;
    const size_t metaSize = std::min<size_t>(data[0] | data[1] << 8, size - 4);
    const size_t skinSize = std::min<size_t>(data[2] | data[3] << 8, size - 4 - metaSize);
    const uint8_t* meta = data + 4;
    const uint8_t* skin = meta + metaSize;
    const uint8_t* decal = skin + skinSize;

    CPath path;
    path.Set(data[0] & 1 ? "fuzz\\mesh(nodecals)" : "fuzz\\mesh");
    CAnimSkinnedMeshRes mesh(path);
    CBufferByteSource metaSource(meta, static_cast<uint32_t>(metaSize));
    if (mesh.LoadMeta(metaSource))
    {
        CBufferByteSource skinSource(skin, static_cast<uint32_t>(skinSize));
        mesh.LoadSkin(skinSource);
        CBufferByteSource decalSource(decal, static_cast<uint32_t>(size - 4 - metaSize - skinSize));
        mesh.LoadDecalData(decalSource);
        mesh.ParseXRay(String("body;skeleton\nskeleton;body"));
    }
    CheckLoaded(mesh);
    CResStats stats;
    mesh.GetStats(stats);
    mesh.DestroyCPUData();
    mesh.DestroyDecalData();
    return 0;
}
