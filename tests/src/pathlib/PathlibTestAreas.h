#pragma once
// The navigation tests' areas: an area description over one of the
// navigation mesh writer's shapes, a generation input with one graph for
// each agent size given, and the lending of a test area to the process-wide
// manager. Main thread only.

#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/GenerationInput.h"
#include "src/pathlib/PathfindManager.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <vector>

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
