// The ".navmesh" file: a u32 version, a u16 vertex count and the vertices
// (three f32 each), a u16 triangle count and the triangles (three u16
// vertex indices each), little-endian, nothing after. Only the raw geometry
// is stored; welding, neighbours, normals, bounds, the tree and the stamps
// are rebuilt on every load.
//
// The file comes with levels and mods, so the reader trusts nothing in it:
// each count is checked against the bytes left before anything is
// allocated, and every triangle index must lie below the vertex count. A
// refused file is logged and leaves the mesh as it was (empty), as a file
// that does not open or has another version does (those are not logged;
// callers report a missing mesh).
#include "src/pathlib/Navmesh.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"

#include <memory>

namespace PathLib
{
namespace
{
constexpr uint32_t NavmeshFileVertexSize = 12;
constexpr uint32_t NavmeshFileTriangleSize = 6;

static_assert(sizeof(Vec3) == NavmeshFileVertexSize, "a vertex is three f32, the file's record");
} // namespace

bool CNavmesh::SaveGeometry(const char* path)
{
    auto writer = GFileSystem.OpenFileForWrite(String(path));
    if (!writer->GetFile()->IsValid())
        return false;
    writer->Put(BINARY_VERSION);
    writer->Put(m_vertexCount);
    if (m_vertexCount)
        writer->GetFile()->Write(m_vertices, m_vertexCount * NavmeshFileVertexSize);
    writer->Put(m_triangleCount);
    if (m_triangleCount)
        writer->GetFile()->Write(m_triangles, m_triangleCount * NavmeshFileTriangleSize);
    return true;
}

bool CNavmesh::LoadGeometry(const char* path)
{
    auto reader = GFileSystem.OpenFileForRead(String(path), true);
    if (!reader->IsValid())
        return false;
    std::uint32_t version = 0;
    if (reader->Get(version) != sizeof(version))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Navigation mesh %s is truncated in its version\n", path);
        return false;
    }
    if (version != BINARY_VERSION)
        return false;

    u16 vertexCount = 0;
    if (reader->Get(vertexCount) != sizeof(vertexCount) ||
        reader->GetBytesLeft() < uint64_t(vertexCount) * NavmeshFileVertexSize)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Navigation mesh %s is truncated in its %u vertices\n", path,
                          unsigned(vertexCount));
        return false;
    }
    std::unique_ptr<Vec3[]> vertices(new Vec3[vertexCount]);
    reader->Read(vertices.get(), vertexCount * NavmeshFileVertexSize);

    u16 triangleCount = 0;
    if (reader->Get(triangleCount) != sizeof(triangleCount) ||
        reader->GetBytesLeft() < uint64_t(triangleCount) * NavmeshFileTriangleSize)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Navigation mesh %s is truncated in its %u triangles\n", path,
                          unsigned(triangleCount));
        return false;
    }
    std::unique_ptr<CTriangleVertexes[]> triangles(new CTriangleVertexes[triangleCount]);
    reader->Read(triangles.get(), triangleCount * NavmeshFileTriangleSize);
    for (u16 triangle = 0; triangle < triangleCount; ++triangle)
        for (int corner = 0; corner < 3; ++corner)
            if (triangles[triangle][corner] >= vertexCount)
            {
                GLogSystem.PrintF(nullptr, LOG_WARNING, "Navigation mesh %s: triangle %u names vertex %u of %u\n", path,
                                  unsigned(triangle), unsigned(triangles[triangle][corner]), unsigned(vertexCount));
                return false;
            }

    ClearNavmesh(); // callers pass an empty mesh; this only makes sure nothing leaks
    m_vertexCount = vertexCount;
    m_vertices = vertices.release();
    m_triangleCount = triangleCount;
    m_triangles = triangles.release();
    InitializeMesh();
    return true;
}
} // namespace PathLib
