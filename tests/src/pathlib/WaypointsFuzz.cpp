// Fuzz target of the ".waypoints" file: any bytes load over a small plane
// without a crash or a read past their end, and every graph the area then
// holds, loaded or refused, is structurally sound (links join two different
// nodes and are listed by their first node). A loaded file then serves a
// search between its first and last node, whose path must follow links, and
// a colouring that leaves no node uncoloured; saved again it gives back its
// own bytes.
#include "core/files/FileSystem.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/SearchEngine.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
void WaypointsFuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

const char* const WaypointsFuzzName = "fuzz\\input";
const char* const WaypointsFuzzPath = "fuzz\\input.waypoints";
const char* const WaypointsFuzzSavedPath = "fuzz\\saved.waypoints";

void WaypointsFuzzSearch(PathLib::CNavigationGraph& graph)
{
    if (graph.GetNodeCount() == 0)
        return;
    PathLib::CSearchData search;
    search.m_start = &graph.GetStaticNode(0);
    search.m_goal = &graph.GetStaticNode(graph.GetNodeCount() - 1);
    search.m_goalPosition = search.m_goal->GetPosition();
    if (!graph.GetSearchEngine()->FindPath(search))
        return;
    WaypointsFuzzCheck(!search.m_path.Empty() && search.m_path[0] == search.m_start &&
                       search.m_path.Back() == search.m_goal);
    for (uint32_t i = 1; i < search.m_path.Count(); ++i)
        WaypointsFuzzCheck(search.m_path[i - 1]->GetLinkTo(search.m_path[i]) != nullptr);
}

std::string WaypointsFuzzReadFile(const char* path)
{
    auto reader = GFileSystem.OpenFileForRead(String(path), false);
    std::string bytes;
    char chunk[4096];
    uint32_t read = 0;
    while (reader->GetFile()->IsValid() && (read = reader->Read(chunk, sizeof(chunk))) > 0)
        bytes.append(chunk, read);
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GFileSystem.SetVirtualFile(WaypointsFuzzPath, reinterpret_cast<const char*>(data), uint32_t(size));

    PathLib::CAreaDescription area;
    NavmeshWriter::ApplyShape(NavmeshWriter::MakePlane(4, 4, 1.0f, 0.0f), area.GetNavmesh());
    const bool loaded = area.LoadPathfindData(WaypointsFuzzName);
    WaypointsFuzzCheck(area.GetGraphCount() <= PathLib::CAreaDescription::MAX_GRAPHS);
    for (uint32_t g = 0; g < area.GetGraphCount(); ++g)
        WaypointsFuzzCheck(area.GetGraph(g)->StaticLinksAreSound());
    if (!loaded)
        return 0;

    for (uint32_t g = 0; g < area.GetGraphCount(); ++g)
        WaypointsFuzzSearch(*area.GetGraph(g));
    area.PaintGraphs();
    for (uint32_t g = 0; g < area.GetGraphCount(); ++g)
    {
        PathLib::CNavigationGraph& graph = *area.GetGraph(g);
        for (uint32_t j = 0; j < graph.GetNodeCount(); ++j)
            WaypointsFuzzCheck(graph.GetStaticNode(j).m_colour != 0);
    }

    // Nothing the file holds is lost or changed on the way back.
    GFileSystem.SetVirtualFile(WaypointsFuzzSavedPath, nullptr, 0);
    WaypointsFuzzCheck(area.SavePathfindData(WaypointsFuzzSavedPath));
    const std::string saved = WaypointsFuzzReadFile(WaypointsFuzzSavedPath);
    WaypointsFuzzCheck(saved.size() == size && std::memcmp(saved.data(), data, size) == 0);
    GFileSystem.RemoveVirtualFile(WaypointsFuzzSavedPath);
    return 0;
}
