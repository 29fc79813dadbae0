#pragma once
// The navigation tests' areas: an area description over one of the
// navigation mesh writer's shapes, a generation input with one graph for
// each agent size given, and the lending of a test area to the process-wide
// manager. Main thread only.

#include "src/pathlib/AreaDescription.h"
#include "tests/src/pathlib/PathlibTestFiles.h"
#include "src/pathlib/GenerationInput.h"
#include "src/pathlib/PathfindManager.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Writes (or, given null, removes) an area's in-memory files name +
// ".navmesh" and name + ".waypoints" (one graph of the default agent size
// over the waypoints shape, which may differ from the mesh's).
inline void PathlibTestAreaFiles(const std::string& name, const NavmeshWriter::SShape* mesh,
                                 const NavmeshWriter::SShape* waypoints)
{
    const std::string meshPath = name + ".navmesh";
    const std::string waypointsPath = name + ".waypoints";
    GFileSystem.RemoveVirtualFile(String(meshPath.c_str()));
    GFileSystem.RemoveVirtualFile(String(waypointsPath.c_str()));
    if (mesh)
    {
        PathlibTestFreshFile(meshPath);
        ASSERT_TRUE(NavmeshWriter::WriteShape(*mesh, meshPath.c_str()));
    }
    if (waypoints)
    {
        PathlibTestFreshFile(waypointsPath);
        ASSERT_TRUE(NavmeshWriter::WriteWaypoints(*waypoints, waypointsPath.c_str()));
    }
}

struct SPathlibTestArea
{
    PathLib::CAreaDescription area;

    explicit SPathlibTestArea(const NavmeshWriter::SShape& shape)
    {
        NavmeshWriter::ApplyShape(shape, area.GetNavmesh());
    }
};

// Lends an area to GPathfindManager for its own lifetime; the manager's own
// area and time come back at the end.
class SPathlibLentArea
{
public:
    explicit SPathlibLentArea(PathLib::CAreaDescription& area)
        : m_savedArea(GPathfindManager.m_area)
        , m_savedTime(GPathfindManager.GetTime())
    {
        GPathfindManager.m_area = &area;
    }
    ~SPathlibLentArea()
    {
        GPathfindManager.m_area = m_savedArea;
        GPathfindManager.Tick(m_savedTime);
    }
    SPathlibLentArea(const SPathlibLentArea&) = delete;
    SPathlibLentArea& operator=(const SPathlibLentArea&) = delete;

private:
    PathLib::CAreaDescription* m_savedArea;
    float m_savedTime;
};

inline PathLib::CGenerationInput PathlibTestInput(const std::vector<float>& sizes = {})
{
    PathLib::CGenerationInput input;
    for (float size : sizes)
        input.m_graphSizes.PushBack(size);
    input.Initialize4Use();
    return input;
}
