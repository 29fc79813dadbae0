// Fuzz target of the light-mesh cache file: any bytes are read without
// reaching past their end; an image that is taken has every index below its
// vertex count, a whole number of triangles, and writes back to the same
// bytes.
#include "engine/render/LightMesh.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CLightMesh::SData mesh;
    const char* reason = nullptr;
    if (!CLightMesh::ReadCache(data, size, mesh, &reason))
    {
        if (!reason)
            std::abort();
        return 0;
    }
    if (mesh.m_indices.Count() % 3 != 0)
        std::abort();
    for (uint32_t i = 0; i < mesh.m_indices.Count(); ++i)
    {
        if (mesh.m_indices[i] >= mesh.m_vertices.Count())
            std::abort();
    }
    TDynArray<uint8_t> written;
    CLightMesh::WriteCache(mesh.m_vertices.Data(), mesh.m_vertices.Count(), mesh.m_indices.Data(),
                           mesh.m_indices.Count(), mesh.m_boundingScale, written);
    if (written.Count() != size || std::memcmp(written.Data(), data, size) != 0)
        std::abort();
    return 0;
}
