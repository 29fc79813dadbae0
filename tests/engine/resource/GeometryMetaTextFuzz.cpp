// Fuzz target of the text metadata form: any bytes are read or refused
// without a read outside them, and what is read keeps every chunk inside the
// index count and every mesh's chunk run inside the chunk list.
#include "engine/resource/GeometryMeta.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    SGeometryMeta meta;
    if (!ReadMetaText(reinterpret_cast<const char*>(data), size, meta))
        return 0;
    if (meta.m_chunkMaterials.Count() != meta.m_chunks.Count())
        std::abort();
    for (const CChunk& chunk : meta.m_chunks)
    {
        if (chunk.m_startIndex + 3 * uint64_t(chunk.m_primCount) > meta.m_numIndices)
            std::abort();
    }
    for (const CMesh& mesh : meta.m_meshes)
    {
        if (uint64_t(mesh.m_chunkStart) + mesh.m_chunkCount > meta.m_chunks.Count())
            std::abort();
    }
    return 0;
}
