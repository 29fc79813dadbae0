// The area description's navigation data: loading the mesh, reading,
// writing, generating, optimising and colouring the graphs, the steps of an
// area's load, save and shutdown, and the safe-spot search.
//
// The ".waypoints" header comes with levels and mods: a graph count above
// the area's four slots is refused with a log before any graph is touched.
#include "src/pathlib/AreaDescription.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "src/pathlib/FileValues.h"
#include "src/pathlib/NavigationGraph.h"

#include <cfloat>
#include <cstdio>

namespace PathLib
{
namespace
{
// Formats name with format into buffer; false (logged) when it does not fit.
bool AreaDataFormatPath(char (&buffer)[CAreaDescription::PATH_BUFFER_SIZE], const char* format, const char* name)
{
    const int length = std::snprintf(buffer, sizeof(buffer), format, name);
    // snprintf returns the length the whole text needs without its terminator, so 512 is already
    // too long. With ".navmesh" a name may have 503 characters, with ".waypoints" 501.
    if (length < 0 || length >= int(sizeof(buffer)))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Area name is too long for a path of %u characters: %.64s...\n",
                          CAreaDescription::PATH_BUFFER_SIZE, name);
        return false;
    }
    return true;
}
} // namespace

bool CAreaDescription::LoadArea(const char* name)
{
    char path[PATH_BUFFER_SIZE];
    // The occluders are initialised only once the mesh has loaded; a failure here leaves them as
    // they were.
    if (!AreaDataFormatPath(path, "%s.navmesh", name) || !m_navmesh.LoadGeometry(path))
        return false;
    m_occluders.Initialize();
    return true;
}

void CAreaDescription::CreateEmptyArea()
{
    m_navmesh.CreateEmpty();
    m_occluders.Initialize();
}

bool CAreaDescription::LoadPathfindData(const char* name)
{
    char path[PATH_BUFFER_SIZE];
    if (!AreaDataFormatPath(path, "%s.waypoints", name))
        return false;
    auto reader = GFileSystem.OpenFileForRead(String(path), false);
    // The file belongs to the reader, which must therefore stay alive until the last graph block
    // is read.
    IFile& file = *reader->GetFile();
    if (!file.IsValid())
        return false;

    uint16_t version = 0;
    if (!ReadFileValue(file, version) || version != WAYPOINTS_VERSION)
        return false;
    uint8_t count = 0;
    if (!ReadFileValue(file, count))
        return false;
    // The count comes from a byte and may be up to 255, while sizes and m_graphs have four slots,
    // so it must be checked before either is filled.
    if (count > MAX_GRAPHS)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Waypoints file %s holds %u graphs, an area at most %u\n", path,
                          unsigned(count), MAX_GRAPHS);
        return false;
    }
    float sizes[MAX_GRAPHS] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!ReadFileValue(file, sizes[i]))
            return false;
    }

    // The whole header is in locals by now. A failure above keeps the old graphs; from here on
    // they are gone, and a failure leaves the new ones partly loaded.
    DeleteGraphs();
    CreateGraphs(count, sizes);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!m_graphs[i]->Load(file))
            return false;
    }
    // Each block starts where the one before it stopped, so the position after the last must be
    // the end of the file. With two graphs the first block starts at byte 11: 2 + 1 + 2 * 4.
    return file.GetPosition() == file.GetSize();
}

bool CAreaDescription::SavePathfindData(const char* path)
{
    auto writer = GFileSystem.OpenFileForWrite(String(path));
    IFile& file = *writer->GetFile();
    if (!file.IsValid())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Couldn't open %s\n", path);
        return false;
    }
    // The order and widths must match what LoadPathfindData reads. The version constant is 16 bits
    // wide and the count is narrowed to one byte.
    bool ok = WriteFileValue(file, WAYPOINTS_VERSION) && WriteFileValue(file, uint8_t(m_graphCount));
    // All sizes come before the first block, since loading needs them to create the graphs. Once
    // ok is false, the && skips every later write.
    for (uint32_t i = 0; i < m_graphCount; ++i)
        ok = ok && WriteFileValue(file, m_graphs[i]->GetAgentSize());
    for (uint32_t i = 0; i < m_graphCount; ++i)
        ok = ok && m_graphs[i]->Save(file);
    return ok && file.IsValid();
}

bool CAreaDescription::GeneratePathfindData(const CGenerationInput& input)
{
    uint32_t count = input.GetGraphsCount();
    if (count > MAX_GRAPHS)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Graph generation asked for %u agent sizes; an area holds %u\n", count,
                          MAX_GRAPHS);
        // Unlike loading, which refuses such a count, generation goes on with the first four
        // sizes.
        count = MAX_GRAPHS;
    }
    float sizes[MAX_GRAPHS] = {};
    for (uint32_t i = 0; i < count; ++i)
        sizes[i] = input.GetGraphPS(i);

    DeleteGraphs();
    CreateGraphs(count, sizes);
    for (uint32_t i = 0; i < count; ++i)
    {
        // On failure this graph and those after it stay in their slots without being improved, and
        // the occluders are not told.
        if (!m_graphs[i]->Generate(input))
            return false;
        m_graphs[i]->Improve();
    }
    m_occluders.OnGraphGeneration();
    return true;
}

bool CAreaDescription::OptimizePathfindData()
{
    for (uint32_t i = 0; i < m_graphCount; ++i)
        m_graphs[i]->Optimize();
    return true;
}

void CAreaDescription::PaintGraphs()
{
    for (uint32_t i = 0; i < m_graphCount; ++i)
        m_graphs[i]->PaintGraph();
}

void CAreaDescription::UnloadPathfindData()
{
    DeleteGraphs();
    m_occluders.OnAreaUnload();
}

void CAreaDescription::UnloadArea()
{
    // The occluders are told both before and after the meta-links and graphs go; the mesh is
    // cleared last.
    m_occluders.OnAreaUnload();
    m_metalinks.OnAreaShutdown();
    DeleteGraphs();
    m_occluders.OnAreaUnload();
    m_navmesh.ClearNavmesh();
}

void CAreaDescription::OnAreaLoading()
{
    // A repeated call before OnAreaLoaded does nothing, so the links and occluders are not taken
    // off twice.
    if (m_loading)
        return;
    m_loading = true;
    m_metalinks.DepopulateArea();
    m_occluders.DepopulateArea(false);
}

void CAreaDescription::OnAreaLoaded()
{
    // Cleared first, so IsLoading already answers false to whatever runs during the repopulation.
    // The occluders return before the meta-links, the reverse of OnAreaLoading.
    m_loading = false;
    m_occluders.RepopulateArea(false);
    m_metalinks.RepopulateArea();
    m_occluders.UnloadShapes(false);
}

void CAreaDescription::DepopulateArea(bool persistent)
{
    // The meta-links have no persistent part here: they go and come back only with the
    // non-persistent pass.
    if (!persistent)
        m_metalinks.DepopulateArea();
    m_occluders.DepopulateArea(persistent);
}

void CAreaDescription::RepopulateArea(bool persistent)
{
    m_occluders.RepopulateArea(persistent);
    if (!persistent)
        m_metalinks.RepopulateArea();
}

void CAreaDescription::DepopulateArea()
{
    m_metalinks.DepopulateArea();
    m_occluders.DepopulateArea();
}

void CAreaDescription::RepopulateArea()
{
    m_occluders.RepopulateArea();
    m_metalinks.RepopulateArea();
}

void CAreaDescription::OnAreaShutdownBegin() { m_metalinks.DepopulateArea(); }

// Works in three stages on a copy of the position: put it on the floor, move it out of any
// occluder, then push it away from the nearest obstacle until the disc fits.
bool CAreaDescription::GetClosestSafeSpot(const Vec3& position, float radius, float range, Vec3& out, unsigned flags)
{
    const unsigned groups = flags >> 8;
    Vec3 p = position;
    // A height at (x, y) no higher than the start's Z allows.
    const float zMax = position.z + CNavmesh::GEOMETRY_AND_NAVMESH_MAX_DISTANCE;
    auto heightBelow = [&](const Vec3& at, Vec3& onFloor)
    {
        float height = 0.0f;
        if (!m_navmesh.ComputeHeight(Vec2(at.x, at.y), -FLT_MAX, zMax, height))
            return false;
        // The caller may pass the same vector as at and onFloor: the new value is built in full
        // before it is assigned, and a miss leaves onFloor unchanged.
        onFloor = Vec3(at.x, at.y, height);
        return true;
    };

    float height = 0.0f;
    if (m_navmesh.ComputeHeight(p, height))
    {
        p.z = height;
    }
    else
    {
        Vec3 floor = p;
        const float d = m_navmesh.GetClosestFloorInRange(p, range, floor);
        bool found = false;
        // A floor at distance 0 gives no direction; only p itself is tried.
        if (d != FLT_MAX && d > 0.0f)
        {
            const Vec3 u((floor.x - p.x) / d, (floor.y - p.y) / d, 0.0f);
            // Tries a point past the floor's edge with room for the radius, then one just over it.
            // For a floor 2 away along x and radius 0.5 these lie at 2.51 and 2.1. A failed first
            // try leaves p alone, so the second starts from the same place.
            found = heightBelow(p + u * (radius + d + 0.01f), p) || heightBelow(p + u * (d + 0.1f), p);
        }
        if (!found && !heightBelow(p, p))
            return false;
    }

    // Radius 0 asks about the point alone; room for the whole disc is left to the loop below.
    if (!m_occluders.TestPosition(p, 0.0f, groups))
    {
        Vec3 spot = p;
        if (!m_occluders.GetFreeSpot(p, radius, spot, groups))
            return false;
        p = spot;
    }

    constexpr int tests = 5;
    // The loop ends only from inside. The fifth test returns before pushing, so p is moved at most
    // four times.
    for (int test = 1;; ++test)
    {
        if (m_navmesh.PositionWalkable(p, radius) &&
            ((flags & SKIP_OCCLUDERS) || m_occluders.TestPosition(p, radius, groups)))
        {
            out = p;
            return true;
        }
        // Starts as p, so if no obstacle is found the push below is zero and p stays where it is.
        Vec3 obstacle = p;
        const float d = GetClosestObstacle(p, radius, obstacle, flags);
        // Distance 0 gives no direction to push in and would divide by zero below.
        if (d == 0.0f || test == tests)
            return false;
        // Moves p straight away from the obstacle until it is radius + 0.01 off. With radius 0.5
        // and d 0.3 the scale is 0.7, so p moves 0.21 and ends 0.51 away. Only x and y change.
        const float scale = (radius + 0.01f - d) / d;
        p.x += (p.x - obstacle.x) * scale;
        p.y += (p.y - obstacle.y) * scale;
    }
}

} // namespace PathLib
