// Fuzz target of the navigation mesh file: any bytes load as a ".navmesh"
// file without a crash or a read past their end; a refused file leaves the
// mesh empty. Whatever loaded then serves lookups, floods and box
// collections at its bounds, its centre and its first vertex, and saves and
// loads again to the same geometry.
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "src/pathlib/BinTree.h"
#include "src/pathlib/Navmesh.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void NavmeshFuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

const char* const NavmeshFuzzPath = "fuzz\\input.navmesh";
const char* const NavmeshFuzzSavedPath = "fuzz\\saved.navmesh";

void NavmeshFuzzQueries(PathLib::CNavmesh& mesh, const Vec3& p)
{
    float height = 0.0f;
    Vec3 wall, onSegment, onWall, floor;
    const Vec3 q = p + Vec3(1.5f, -0.5f, 0.25f);
    mesh.GetTriangle(p);
    mesh.GetTriangleBelow(p);
    mesh.ComputeHeight(p, height);
    mesh.PositionWalkable(p, 0.5f);
    mesh.LineWalkable(p, q, 0u);
    mesh.LineWalkable(p, q, PathLib::NO_ENDPOINT);
    mesh.LineWalkable(p, q, 0.4f, 0u);
    mesh.GetWallInRange(p, 2.0f, wall);
    mesh.GetWallInRangeInDirection(Vec2(0.0f, 1.0f), p, 2.0f, wall);
    mesh.GetWallInRange(p, q, 2.0f, onSegment, onWall);
    mesh.GetClosestFloorInRange(p, 2.0f, floor);
    mesh.GetTriangleVisibleFrom(Vec2(q.x, q.y), p);
    const uint16_t found = mesh.GetTriangle(p);
    if (found != PathLib::INVALID_TRIANGLE)
    {
        NavmeshFuzzCheck(found < mesh.GetTriangleCount());
        mesh.ComputeHeight(found, Vec2(p.x, p.y));
    }
    TDynArray<uint16_t> inside;
    mesh.GetBinTree()->GetTrianglesInside(Box(p - Vec3(2.0f, 2.0f, 2.0f), p + Vec3(2.0f, 2.0f, 2.0f)), inside, &mesh);
    for (uint16_t triangle : inside)
        NavmeshFuzzCheck(triangle < mesh.GetTriangleCount());
}

// Downward and flat triangles are reported through the log alone, which the
// fuzz targets keep quiet, instead of the warning box, which without a
// display prints every report.
void NavmeshFuzzWarning(const char* file, unsigned line, const char* text)
{
    GLogSystem.PrintF(nullptr, LOG_WARNING, "WARNING! %s(%u): %s\n", file, line, text);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The error log of downward and flat triangles stays in memory.
    static const bool quiet = []
    {
        PathLib::CNavmesh::SetWarning(NavmeshFuzzWarning);
        return GFileSystem.SetVirtualFile(PathLib::CNavmesh::GetErrorLogPath(), nullptr, 0);
    }();
    (void)quiet;
    GFileSystem.SetVirtualFile(NavmeshFuzzPath, reinterpret_cast<const char*>(data), uint32_t(size));

    PathLib::CNavmesh mesh;
    if (!mesh.LoadGeometry(NavmeshFuzzPath))
    {
        NavmeshFuzzCheck(!mesh.IsNavmeshLoaded() && mesh.GetVertexCount() == 0 && mesh.GetTriangleCount() == 0);
        return 0;
    }
    NavmeshFuzzCheck(size >= 8u + 12u * mesh.GetVertexCount() + 6u * mesh.GetTriangleCount());

    const Box& bounds = mesh.GetBoundingBox();
    NavmeshFuzzQueries(mesh, bounds.min);
    NavmeshFuzzQueries(mesh, bounds.Center());
    if (mesh.GetVertexCount())
        NavmeshFuzzQueries(mesh, mesh.GetVertices()[0]);

    GFileSystem.SetVirtualFile(NavmeshFuzzSavedPath, nullptr, 0);
    NavmeshFuzzCheck(mesh.SaveGeometry(NavmeshFuzzSavedPath));
    PathLib::CNavmesh again;
    NavmeshFuzzCheck(again.LoadGeometry(NavmeshFuzzSavedPath));
    NavmeshFuzzCheck(again.GetVertexCount() == mesh.GetVertexCount() &&
                     again.GetTriangleCount() == mesh.GetTriangleCount());
    NavmeshFuzzCheck(mesh.GetVertexCount() == 0 ||
                     std::memcmp(again.GetVertices(), mesh.GetVertices(), 12u * mesh.GetVertexCount()) == 0);
    GFileSystem.RemoveVirtualFile(NavmeshFuzzSavedPath);
    return 0;
}
