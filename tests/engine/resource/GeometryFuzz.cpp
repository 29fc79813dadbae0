// Fuzz target of the mesh files: the input is a 16-bit length n, n bytes of
// metadata and the raw geometry after them. Any bytes load as a "cpu" mesh
// without a read outside what was loaded, and every triangle, vertex and
// index the accessors hand out lies inside the raw data.
#include "core/files/FileSystem.h"
#include "engine/resource/GeometryRes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Touches every byte of a block the accessors handed out, so that the
// sanitizer sees a block that is not all inside the raw data.
uint32_t Touch(const void* block, size_t size)
{
    uint32_t sum = 0;
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i)
        sum += bytes[i];
    return sum;
}

void CheckInside(const CGeometryRes& geometry, const void* block, size_t size)
{
    const uint8_t* raw = geometry.GetRawData();
    const auto* first = static_cast<const uint8_t*>(block);
    if (size && (!raw || first < raw || first + size > raw + geometry.GetRawDataSize()))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 20)
        return 0;
    const size_t metaSize = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    const char* meta = reinterpret_cast<const char*>(data + 2);
    GFileSystem.SetVirtualFile("fuzz\\mesh.metabin", meta, static_cast<uint32_t>(metaSize));
    GFileSystem.SetVirtualFile("fuzz\\mesh.qzm", meta + metaSize, static_cast<uint32_t>(size - 2 - metaSize));

    CPath path;
    path.Set("fuzz\\mesh(cpu)");
    auto* geometry = new CGeometryRes(path);
    geometry->AddRef(false, 0);
    uint32_t sum = 0;
    for (uint32_t chunk = 0; chunk < geometry->GetNumChunks(); ++chunk)
    {
        for (uint32_t tri = 0; tri < geometry->GetNumTris(chunk) && tri < 4096; ++tri)
        {
            MeshVertex corners[3];
            if (geometry->GetTri(chunk, tri, corners))
                sum += Touch(corners, sizeof(corners));
        }
    }
    unsigned int count = 0;
    MeshVertex* vertices = nullptr;
    geometry->GetVertices(&count, &vertices);
    CheckInside(*geometry, vertices, count * sizeof(MeshVertex));
    sum += Touch(vertices, count * sizeof(MeshVertex));
    unsigned short* indices = nullptr;
    geometry->GetIndicies(&count, &indices);
    CheckInside(*geometry, indices, count * sizeof(unsigned short));
    sum += Touch(indices, count * sizeof(unsigned short));
    geometry->RemoveRef(0);
    delete geometry;

    GFileSystem.RemoveVirtualFile("fuzz\\mesh.metabin");
    GFileSystem.RemoveVirtualFile("fuzz\\mesh.qzm");
    return static_cast<int>(sum & 0);
}
