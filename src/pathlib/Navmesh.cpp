// Building a navigation mesh: welding, neighbours, normals, bounds, the
// triangle tree and the visit stamps, all derived from the vertices and
// triangles in place. Welding only rewrites triangle indices; the vertex
// array keeps its duplicates, so a saved mesh keeps every vertex.

#include "src/pathlib/Navmesh.h"

#include "core/base/Map.h"
#include "core/files/FileSystem.h"
#include "core/log/Assert.h"
#include "core/system/SystemPaths.h"
#include "src/pathlib/BinTree.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace PathLib
{
namespace
{
// Where the reports are raised as warnings; see CNavmesh::SetWarning.
CNavmesh::TWarning GNavmeshWarning = GDoWarning;

// The error log of one initialisation: opened by the first report, closed
// when the initialisation ends, so a clean mesh never touches the file.
class CNavmeshInitLog
{
public:
    // The format attribute counts the implicit this as argument 1, hence 2 and 3. The message
    // buffer is static to keep 64 KB off the stack, so calls must not overlap.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        static char message[65536];
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof(message), format, args);
        va_end(args);

        char warning[512];
        // The prefix takes 15 characters including the line break; with at most 496 of the message
        // and the terminator that fills the 512 bytes exactly. The file still receives the longer
        // text.
        std::snprintf(warning, sizeof(warning), "NAVMESH ERROR!\n%.496s", message);
        GNavmeshWarning("src/pathlib/navmesh", __LINE__, warning);

        if (!m_opened)
        {
            // Set before the attempt, so a file that fails to open is not tried again for every
            // further report; the warnings are still raised.
            m_opened = true;
            m_file = GFileSystem.OpenFileForWrite(CNavmesh::GetErrorLogPath());
        }
        if (m_file.Get() && m_file->GetFile()->IsValid())
            m_file->Write(message, static_cast<uint32_t>(std::strlen(message)));
    }

private:
    bool m_opened = false;
    Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe> m_file;
};

uint32_t NavmeshFloatBits(float f)
{
    // Copying the bytes reads the bit pattern without breaking the aliasing rules.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// High word Y ^ (Z >> 16), low word X ^ (Z << 16), on the bit patterns.
uint64_t NavmeshWeldKey(const Vec3& v)
{
    const uint32_t x = NavmeshFloatBits(v.x);
    const uint32_t y = NavmeshFloatBits(v.y);
    const uint32_t z = NavmeshFloatBits(v.z);
    // Folding 96 bits into 64 lets different positions share a key, so a match must be confirmed
    // by comparing coordinates.
    return (static_cast<uint64_t>(y ^ (z >> 16)) << 32) | static_cast<uint64_t>(x ^ (z << 16));
}

uint32_t NavmeshEdgeKey(u16 a, u16 b)
{
    // Sorting the two indices makes the key independent of direction, since neighbouring triangles
    // with the same winding run along their common edge in opposite ways. Both (7, 3) and (3, 7)
    // give 0x00030007.
    const u16 lo = a < b ? a : b;
    const u16 hi = a < b ? b : a;
    return (static_cast<uint32_t>(lo) << 16) | hi;
}
} // namespace

String CNavmesh::GetErrorLogPath()
{
    char folder[1024];
    QZSys::GetPrefPath(folder, sizeof(folder));
    // The name is appended without a separator, so the folder has to end with one.
    return String(folder) + "navmesh_errors.log";
}

void CNavmesh::SetWarning(TWarning warning)
{
    if (warning)
        GNavmeshWarning = warning;
    else
        GNavmeshWarning = GDoWarning;
}

CNavmesh::CNavmesh() = default;

CNavmesh::~CNavmesh() { ClearNavmesh(); }

void CNavmesh::FreeDerivedData()
{
    // Pointers are nulled after deletion, so this can run repeatedly, as it does when SetGeometry
    // clears the mesh and then initialises it. The tree is deleted too: a mesh that only borrows
    // one must call ForgetBinTree first.
    delete[] m_neighbours;
    m_neighbours = nullptr;
    delete[] m_normals;
    m_normals = nullptr;
    delete m_binTree;
    m_binTree = nullptr;
    delete[] m_triangleStamps;
    m_triangleStamps = nullptr;
}

void CNavmesh::ClearNavmesh()
{
    delete[] m_vertices;
    m_vertices = nullptr;
    delete[] m_triangles;
    m_triangles = nullptr;
    FreeDerivedData();
    m_vertexCount = 0;
    m_triangleCount = 0;
}

void CNavmesh::CreateEmpty()
{
    ClearNavmesh();
    m_vertexCount = 4;
    m_vertices =
        new Vec3[4]{{-10.0f, -10.0f, 0.0f}, {-10.0f, 10.0f, 0.0f}, {10.0f, 10.0f, 0.0f}, {10.0f, -10.0f, 0.0f}};
    m_triangleCount = 2;
    // Both triangles face up: for {0, 2, 1} the edges (20, 20) and (0, 20) have a cross product
    // with z = 400. They share the diagonal between vertices 0 and 2, and the other four edges
    // become walls.
    m_triangles = new CTriangleVertexes[2]{{{0, 2, 1}}, {{0, 3, 2}}};
    InitializeMesh();
}

void CNavmesh::SetGeometry(Vec3* vertices, u16 vertexCount, CTriangleVertexes* triangles, u16 triangleCount)
{
    // Clearing comes before copying, so the arguments must not point into this mesh's own arrays.
    // The caller keeps ownership of both arrays.
    ClearNavmesh();
    m_vertexCount = vertexCount;
    m_vertices = new Vec3[vertexCount];
    if (vertexCount != 0)
        std::memcpy(static_cast<void*>(m_vertices), vertices, sizeof(Vec3) * vertexCount);
    m_triangleCount = triangleCount;
    m_triangles = new CTriangleVertexes[triangleCount];
    if (triangleCount != 0)
        std::memcpy(static_cast<void*>(m_triangles), triangles, sizeof(CTriangleVertexes) * triangleCount);
    InitializeMesh();
}

void CNavmesh::InitializeMesh()
{
    CNavmeshInitLog log;
    // The steps below depend on their order: welding must settle the indices before edges are
    // matched by index. Old derived data goes first because every array is allocated anew.
    FreeDerivedData();

    // Welding: the first vertex that claims a key keeps it; a later vertex at
    // exactly its position is replaced by it in the triangles.
    {
        TMap<uint64_t, u16> firstOfKey;
        TDynArray<u16> weldFrom;
        TDynArray<u16> weldTo;
        for (uint32_t i = 0; i < m_vertexCount; ++i)
        {
            const Vec3& v = m_vertices[i];
            const uint64_t key = NavmeshWeldKey(v);
            if (const auto* found = firstOfKey.Find(key))
            {
                const Vec3& w = m_vertices[found->second];
                // A vertex that shares only the key, not the position, is left as it is.
                if (v.x == w.x && v.y == w.y && v.z == w.z)
                {
                    weldFrom.PushBack(static_cast<u16>(i));
                    weldTo.PushBack(found->second);
                }
            }
            else
                firstOfKey.Insert(key, static_cast<u16>(i));
        }
        // A replacement is always the first holder of its key and is never itself replaced, so no
        // chains arise and the order of pairs does not matter. If vertex 5 repeats vertex 0,
        // triangle {5, 1, 2} becomes {0, 1, 2}.
        for (uint32_t pair = 0; pair < weldFrom.Count(); ++pair)
            for (uint32_t t = 0; t < m_triangleCount; ++t)
                for (int c = 0; c < 3; ++c)
                    if (m_triangles[t][c] == weldFrom[pair])
                        m_triangles[t][c] = weldTo[pair];
    }

    // Neighbours: the first triangle with an edge keeps the edge's key; every
    // later one links to it and it links to the latest.
    m_neighbours = new CTriangleNeighbours[m_triangleCount];
    {
        TMap<uint32_t, u16> firstOfEdge;
        for (uint32_t t = 0; t < m_triangleCount; ++t)
        {
            for (int i = 0; i < 3; ++i)
            {
                const u16 a = m_triangles[t][i];
                const u16 b = m_triangles[t][(i + 1) % 3];
                const uint32_t key = NavmeshEdgeKey(a, b);
                auto* found = firstOfEdge.Find(key);
                if (!found)
                {
                    // The edge counts as a wall until a later triangle with the same key
                    // overwrites this entry.
                    m_neighbours[t][i] = INVALID_TRIANGLE;
                    firstOfEdge.Insert(key, static_cast<u16>(t));
                    continue;
                }
                // The map entry stays with the first triangle. If triangles 2, 5 and 9 share an
                // edge, 5 and 9 both point to 2, while 2 ends up pointing to 9.
                const u16 u = found->second;
                m_neighbours[t][i] = u;
                for (int j = 0; j < 3; ++j)
                {
                    const u16 c = m_triangles[u][j];
                    const u16 d = m_triangles[u][(j + 1) % 3];
                    // Both directions are accepted, so triangles of opposite winding are linked as
                    // well.
                    if ((c == a && d == b) || (c == b && d == a))
                    {
                        m_neighbours[u][j] = static_cast<u16>(t);
                        break;
                    }
                }
            }
        }
    }

    m_normals = new Vec3[m_triangleCount];
    for (uint32_t t = 0; t < m_triangleCount; ++t)
    {
        const Vec3& p0 = m_vertices[m_triangles[t][0]];
        const Vec3& p1 = m_vertices[m_triangles[t][1]];
        const Vec3& p2 = m_vertices[m_triangles[t][2]];
        Vec3 n = Cross(p1 - p0, p2 - p0);
        const float length = n.Length();
        // A triangle with almost no area keeps its raw cross product, which avoids dividing by a
        // length near zero.
        if (length > 1e-7f)
            n = n / length;
        m_normals[t] = n;
        // A z near zero means the triangle stands upright or has almost no area, so its plane
        // gives no usable height. A tiny negative z produces both reports.
        if (std::fabs(n.z) < 1e-7f)
            log.Log("HORIZ %d; %f, %f, %f; %f, %f, %f; %f, %f, %f\n", static_cast<int>(t), p0.x, p0.y, p0.z, p1.x, p1.y,
                    p1.z, p2.x, p2.y, p2.z);
        // A negative z means the corners run clockwise seen from above.
        if (n.z < 0.0f)
            log.Log("DOWN %d; %f, %f, %f; %f, %f, %f; %f, %f, %f\n", static_cast<int>(t), p0.x, p0.y, p0.z, p1.x, p1.y,
                    p1.z, p2.x, p2.y, p2.z);
    }

    m_bounds = Box::Empty();
    // All vertices count, including duplicates that no triangle uses after welding.
    for (uint32_t i = 0; i < m_vertexCount; ++i)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            const float c = m_vertices[i][axis];
            m_bounds.min[axis] = c < m_bounds.min[axis] ? c : m_bounds.min[axis];
            m_bounds.max[axis] = c > m_bounds.max[axis] ? c : m_bounds.max[axis];
        }
    }

    // The tree is built from the mesh itself, so it comes after the geometry and everything
    // derived above is in place.
    m_binTree = CBinTree::createTree(this);

    m_searchStamp = 1;
    // The parentheses zero the array; with the current stamp at 1, no triangle looks visited.
    m_triangleStamps = new u16[m_triangleCount]();
}

u16 CNavmesh::NextSearchStamp(u16 extra)
{
    // With extra = 10 the reset happens from 65525 on. A stamp of 65524 still returns 65525, which
    // leaves exactly ten increments up to 65535.
    if (m_searchStamp >= 0xFFFF - extra)
    {
        // About to wrap round: old stamps would look current, so start afresh.
        if (m_triangleStamps && m_triangleCount != 0)
            std::memset(m_triangleStamps, 0, sizeof(u16) * m_triangleCount);
        // The increment below makes the first stamp after a reset 1, so 0 is never handed out and
        // always means not visited.
        m_searchStamp = 0;
    }
    return ++m_searchStamp;
}

void CNavmesh::StampAndPush(u16 triangle)
{
    // Stamping on push rather than on pop lets a caller that checks stamps avoid pushing a
    // triangle twice.
    m_triangleStamps[triangle] = m_searchStamp;
    m_searchStack.PushBack(triangle);
}

// Requires a mesh that has a tree.
void CNavmesh::SetBinTreeTransformation(const Matrix& m) { m_binTree->SetTransformation(m); }

namespace
{
Vec3 NavmeshTransformPoint(const Vec3& p, const Matrix& m)
{
    Vec3 r;
    // Points are row vectors: x becomes p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], with the
    // translation in the last row.
    for (int c = 0; c < 3; ++c)
        r[c] = p.x * m.m[0 * 4 + c] + p.y * m.m[1 * 4 + c] + p.z * m.m[2 * 4 + c] + m.m[3 * 4 + c];
    return r;
}

// A direction turned by m's rotation (no translation).
Vec3 NavmeshRotateDirection(const Vec3& d, const Matrix& m)
{
    Vec3 r;
    // The result is not normalised again, so unit normals stay unit length only if the matrix has
    // no scale.
    for (int c = 0; c < 3; ++c)
        r[c] = d.x * m.m[0 * 4 + c] + d.y * m.m[1 * 4 + c] + d.z * m.m[2 * 4 + c];
    return r;
}
} // namespace

void CNavmesh::CopyTransformableGeometry(CNavmesh* source, const Matrix& m)
{
    // The arrays below are allocated without freeing old ones, which is why the mesh must be
    // cleared beforehand.
    m_vertexCount = source->m_vertexCount;
    m_triangleCount = source->m_triangleCount;
    m_vertices = new Vec3[m_vertexCount];
    for (uint32_t i = 0; i < m_vertexCount; ++i)
        m_vertices[i] = NavmeshTransformPoint(source->m_vertices[i], m);
    m_triangles = new CTriangleVertexes[m_triangleCount];
    m_neighbours = new CTriangleNeighbours[m_triangleCount];
    m_normals = new Vec3[m_triangleCount];
    if (m_triangleCount != 0)
    {
        // Triangles and neighbours hold only indices, which a transformation does not change.
        std::memcpy(static_cast<void*>(m_triangles), source->m_triangles, sizeof(CTriangleVertexes) * m_triangleCount);
        std::memcpy(static_cast<void*>(m_neighbours), source->m_neighbours,
                    sizeof(CTriangleNeighbours) * m_triangleCount);
    }
    // Heights on the copy come from its normals: they turn with the vertices.
    for (uint32_t t = 0; t < m_triangleCount; ++t)
        m_normals[t] = NavmeshRotateDirection(source->m_normals[t], m);
    // The tree is borrowed, yet the destructor deletes whatever this pointer holds; the copy must
    // call ForgetBinTree before it is cleared or destroyed.
    m_binTree = source->m_binTree;
    // This is the source's box, not moved by m; TransformGeometry computes the moved one.
    m_bounds = source->m_bounds;
    m_searchStamp = 1;
    m_triangleStamps = new u16[m_triangleCount]();
}

void CNavmesh::TransformGeometry(CNavmesh* source, const Matrix& m)
{
    // The loops use this mesh's counts, so it must be a copy of the same source. Starting from the
    // source's vertices each time keeps rounding errors from adding up over repeated calls.
    for (uint32_t i = 0; i < m_vertexCount; ++i)
        m_vertices[i] = NavmeshTransformPoint(source->m_vertices[i], m);
    for (uint32_t t = 0; t < m_triangleCount; ++t)
        m_normals[t] = NavmeshRotateDirection(source->m_normals[t], m);
    const Box& b = source->m_bounds;
    const Vec3 centre = NavmeshTransformPoint(b.Center(), m);
    const Vec3 e = (b.max - b.min) * 0.5f;
    Vec3 half;
    // Absolute matrix entries give the half size of the upright box around the turned one. Half
    // sizes (2, 1, 0) turned 90 degrees about z become (1, 2, 0); at other angles the box can be
    // larger than the mesh needs.
    for (int c = 0; c < 3; ++c)
        half[c] = std::fabs(e.x) * std::fabs(m.m[0 * 4 + c]) + std::fabs(e.y) * std::fabs(m.m[1 * 4 + c]) +
                  std::fabs(e.z) * std::fabs(m.m[2 * 4 + c]);
    m_bounds = Box(centre - half, centre + half);
}
} // namespace PathLib
