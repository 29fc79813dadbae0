// The path-finding manager's area lifecycle, its tests, occluders,
// meta-connections and transformable graph. Every graph change goes through
// the same bracket: the occluders and meta-links leave the graphs, the
// graphs change, then they come back and the regions are coloured again.
#include "src/pathlib/PathfindManager.h"

#include "core/log/Assert.h"
#include "core/log/Log.h"
#include "core/log/ThreadCheck.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/NavigationRenderers.h"
#include "src/pathlib/Occluder.h"
#include "src/pathlib/TransformableGraph.h"

#include <cmath>

// Right after the event manager (see game/Globals.cpp), so that it stands
// before the agents manager (priority 135), which registers its creature
// tests with it.
__attribute__((init_priority(131))) PathLib::CPathfindManager GPathfindManager;

namespace PathLib
{
namespace
{
// What an area without stored graphs is given: one graph of the default
// agent size, optimised.
CGenerationInput PathfindManagerDefaultInput()
{
    CGenerationInput input;
    input.Initialize4Use();
    return input;
}

// The graphs of name, generated with the default input when they do not
// load; false only when generation fails.
bool PathfindManagerLoadGraphs(CAreaDescription& area, const char* name)
{
    // Generation runs only when the load gave false, so stored graphs win over the default input.
    return area.LoadPathfindData(name) || area.GeneratePathfindData(PathfindManagerDefaultInput());
}

// The mesh of name (an empty one, logged, when it does not load) and its
// graphs.
bool PathfindManagerLoadAreaData(CAreaDescription& area, const char* name)
{
    if (!area.LoadArea(name))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Couldn't load navigation mesh for area %s. Expect no pathfinding.\n",
                          name);
        // A missing mesh is not a failure: the empty area stands in for it, so the graph step
        // below still has an area to work on and the caller's result depends on the graphs alone.
        area.CreateEmptyArea();
    }
    return PathfindManagerLoadGraphs(area, name);
}

// The thread that changes the managers' areas. Changes come from the main
// thread, the start-up's thread and the map loading thread, one after
// another: each change takes the area and hands it on when it ends, so the
// checked trees assert that no two threads change it at once.
CThreadCheck GPathfindManagerThread;

namespace
{
// Guard for one change to the area, held for the length of a method. Changes nest, as when
// LoadArea calls UnloadArea, so a guard that did not take the area itself asserts that its thread
// already owns it.
class CAreaChange
{
public:
    CAreaChange()
        : m_took(GPathfindManagerThread.Take())
    {
        IRONVALE_ASSERT(m_took || GPathfindManagerThread.IsOwner());
    }
    ~CAreaChange()
    {
        // Only the guard that took the area gives it back. If a nested one did so, the rest of the
        // outer change would run without ownership.
        if (m_took)
            GPathfindManagerThread.Release();
    }
    CAreaChange(const CAreaChange&) = delete;
    CAreaChange& operator=(const CAreaChange&) = delete;

private:
    bool m_took;
};
} // namespace

// The new occluder belongs to the caller until it is passed to AddOccluder.
CConvexOccluder* PathfindManagerNewOccluder(bool persistent)
{
    if (persistent)
        return new CPersistantOccluder;
    return new CDynamicOccluder;
}
} // namespace

// The newest instance becomes the one registered with the manager, replacing an earlier one
// without deleting it.
CPathfindManager::CCreatureCollisions::CCreatureCollisions() { GPathfindManager.m_creatureCollisions = this; }

CPathfindManager::CCreatureCollisions::~CCreatureCollisions()
{
    // An older instance destroyed after a newer one registered must not clear the newer one's
    // entry, hence the comparison.
    if (GPathfindManager.m_creatureCollisions == this)
        GPathfindManager.m_creatureCollisions = nullptr;
}

// The area object lives as long as the manager, even with nothing loaded, so the methods use
// m_area without a null test. Whether it holds data is told by m_areaLoaded.
CPathfindManager::CPathfindManager()
    : m_area(new CAreaDescription)
{
}

CPathfindManager::~CPathfindManager()
{
    // Agents destroyed after the manager at exit find no area.
    delete m_transformableGraph;
    m_transformableGraph = nullptr;
    delete m_area;
    m_area = nullptr;
    delete m_renderer;
    m_renderer = nullptr;
}

// --- Area lifecycle and data ---

bool CPathfindManager::LoadArea(const char* name)
{
    const CAreaChange change;
    if (m_areaLoaded)
        UnloadArea();
    // The name outlives this call: SavePathfindData builds its default path from it,
    // LoadPathfindData falls back to it, and DisableTransformableGraph reloads the area by it.
    m_areaName = String(name);
    if (!PathfindManagerLoadAreaData(*m_area, name))
        return false;
    m_areaLoaded = true;
    return true;
}

// Leaves an area that is already loaded as it is; unlike LoadArea, it does not unload first.
void CPathfindManager::CreateEmptyArea()
{
    const CAreaChange change;
    if (m_areaLoaded)
        return;
    m_area->CreateEmptyArea();
    m_areaLoaded = true;
}

void CPathfindManager::BeginMapLoad()
{
    const CAreaChange change;
    m_area->OnAreaLoading();
}

void CPathfindManager::FinalizeMapLoad()
{
    const CAreaChange change;
    m_area->OnAreaLoaded();
    // Painting comes after OnAreaLoaded so that the colours reflect the graphs as that call leaves
    // them.
    m_area->PaintGraphs();
}

void CPathfindManager::BeginMapShutdown() { m_area->OnAreaShutdownBegin(); }

void CPathfindManager::FinalizeMapShutdown() { UnloadArea(); }

// Empties the area object but keeps it for the next load. The transformable graph goes with it, so
// it has to be loaded again for a new area.
void CPathfindManager::UnloadArea()
{
    const CAreaChange change;
    delete m_transformableGraph;
    m_transformableGraph = nullptr;
    m_area->UnloadArea();
    m_areaLoaded = false;
}

// Builds new graphs on the current mesh. A loaded area is depopulated before generation and
// repopulated after optimising; an area not yet loaded has nothing to take out, but its occluders
// map must be initialised first.
bool CPathfindManager::GeneratePathfindData(CGenerationInput& input)
{
    const CAreaChange change;
    input.Initialize4Use();
    if (m_areaLoaded)
    {
        m_area->DepopulateArea();
        if (!m_area->GeneratePathfindData(input))
            return false;
        if (input.m_optimize && !m_area->OptimizePathfindData())
            return false;
        m_area->RepopulateArea(false);
    }
    else
    {
        m_area->GetOccludersMap().Initialize();
        if (!m_area->GeneratePathfindData(input))
            return false;
        m_areaLoaded = true;
        if (input.m_optimize && !m_area->OptimizePathfindData())
            return false;
    }
    m_area->PaintGraphs();
    return true;
}

// Writes the graphs without the occluders' and meta-links' effects, which are put back whether or
// not the save succeeded. A null path means the area's name plus the extension: area "town" goes
// to "town.waypoints".
bool CPathfindManager::SavePathfindData(const char* path)
{
    if (!m_areaLoaded)
        return false;
    m_area->DepopulateArea(false);
    const String defaultPath = m_areaName + ".waypoints";
    const bool saved = m_area->SavePathfindData(path ? path : defaultPath.c_str());
    m_area->RepopulateArea(false);
    return saved;
}

// Replaces the graphs alone and keeps the mesh. A null name means the current area's own; graphs
// that do not load are generated instead.
bool CPathfindManager::LoadPathfindData(const char* name)
{
    const CAreaChange change;
    const String areaName = m_areaName;
    if (!name)
        name = areaName.c_str();
    if (!m_areaLoaded)
    {
        if (!PathfindManagerLoadGraphs(*m_area, name))
            return false;
        m_areaLoaded = true;
        return true;
    }
    m_area->DepopulateArea();
    if (!PathfindManagerLoadGraphs(*m_area, name))
        return false;
    m_area->RepopulateArea();
    m_area->PaintGraphs();
    return true;
}

void CPathfindManager::UnloadPathfindData()
{
    const CAreaChange change;
    m_area->UnloadPathfindData();
    // With the flag down, the next LoadPathfindData or GeneratePathfindData takes its route for an
    // area not yet loaded, which skips depopulating.
    m_areaLoaded = false;
}

// Carries over just the agent sizes, one per graph in graph order. The input is not initialised
// for use here; GeneratePathfindData does that to the input it is given.
CGenerationInput CPathfindManager::GetCurrentInput() const
{
    CGenerationInput input;
    for (uint32_t i = 0; i < m_area->GetGraphCount(); ++i)
        input.m_graphSizes.PushBack(m_area->GetGraph(i)->GetAgentSize());
    return input;
}

// The manager owns the spawned renderer and deletes the previous one first. The area pointer
// handed over stays the same across loads, since UnloadArea empties the object instead of
// replacing it.
void CPathfindManager::InitializeRenderer(CSpawnRenderer& spawner)
{
    delete m_renderer;
    m_renderer = spawner.SpawnRenderer(m_area, &m_area->GetNavmesh());
}

void CPathfindManager::Render()
{
    if (m_renderer)
        m_renderer->Render();
}

// --- Tests and queries ---

bool CPathfindManager::TestLine(const Vec3& from, const Vec3& to, float radius, unsigned flags, unsigned)
{
    // The unnamed last argument, where CPathfindData passes its m_agentId, has no effect on the
    // result.
    return m_area->TestLine(from, to, radius, flags);
}

bool CPathfindManager::TestLocation(const Vec3& position, float radius, unsigned flags, unsigned)
{
    return m_area->TestLocation(position, radius, flags);
}

bool CPathfindManager::GetClosestSafeSpot(const Vec3& position, float radius, float range, Vec3& out, unsigned flags)
{
    return m_area->GetClosestSafeSpot(position, radius, range, out, flags);
}

float CPathfindManager::GetClosestObstacle(const Vec3& position, float range, Vec3& out, unsigned flags)
{
    return m_area->GetClosestObstacle(position, range, out, flags);
}

unsigned CPathfindManager::GetCollisionGroup(float agentSize) const
{
    const uint32_t count = m_area->GetGraphCount();
    unsigned group = 1;
    for (uint32_t i = 0; i + 1 < count && m_area->GetGraph(i)->GetAgentSize() < agentSize; ++i)
        ++group;
    return group;
}

// --- Occluders ---

int CPathfindManager::SpawnOccluderFromBBox(bool persistent, const Box& box, const Vec3& position, unsigned groupFlags)
{
    const CAreaChange change;
    Vec2 corners[4] = {
        Vec2(box.min.x + position.x, box.min.y + position.y),
        Vec2(box.max.x + position.x, box.min.y + position.y),
        Vec2(box.max.x + position.x, box.max.y + position.y),
        Vec2(box.min.x + position.x, box.max.y + position.y),
    };
    // The box is relative to position: x from -1 to 1 at position 10 covers 9 to 11. The corners
    // run round the rectangle in order, as an outline must.
    CConvexOccluder* occluder = PathfindManagerNewOccluder(persistent);
    occluder->ComputeFromVertexes(corners, 4, box.min.z + position.z, box.max.z + position.z);
    occluder->m_groupFlags = groupFlags;
    return m_area->GetOccludersMap().AddOccluder(occluder);
}

int CPathfindManager::SpawnOccluderFromPoints(bool persistent, const Vec2* points, unsigned count, float minZ,
                                              float maxZ, unsigned groupFlags)
{
    const CAreaChange change;
    TDynArray<Vec2> corners;
    // Null points give an empty list, whatever count says.
    for (unsigned i = 0; points && i < count; ++i)
        corners.PushBack(points[i]);
    CConvexOccluder* occluder = PathfindManagerNewOccluder(persistent);
    occluder->ComputeFromVertexes(corners.Data(), corners.Count(), minZ, maxZ);
    // Callers may list points in either direction, so the stored vertices are put in the proper
    // one. This works on m_vertices and so has to follow ComputeFromVertexes.
    CConvexOccluder::EnsurePointListProperDirection(occluder->m_vertices);
    occluder->m_groupFlags = groupFlags;
    return m_area->GetOccludersMap().AddOccluder(occluder);
}

int CPathfindManager::SpawnOccluder(const char* shapeName, bool persistent, const Vec3& position,
                                    const Quaternion& rotation, unsigned groupFlags)
{
    const CAreaChange change;
    // A null or unknown shape name ends in -1, before anything is allocated.
    CConvexShape* shape = shapeName ? m_area->GetOccludersMap().GetShape(shapeName) : nullptr;
    if (!shape)
        return -1;

    Quaternion q = rotation;
    const float lengthSq = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    if (lengthSq != 1.0f)
    {
        // Scales to unit length, as the angle formula below assumes: (2, 0, 0, 0) has length 2 and
        // becomes (1, 0, 0, 0). A zero quaternion would divide by zero, so it counts as no
        // rotation.
        const float length = std::sqrt(lengthSq);
        q = length == 0.0f ? Quaternion(1.0f, 0.0f, 0.0f, 0.0f)
                           : Quaternion(q.w / length, q.x / length, q.y / length, q.z / length);
    }

    COccluder* occluder = nullptr;
    // A turn about the vertical axis only keeps the shape's own corners.
    if (std::fabs(rotation.x) < 1e-7f && std::fabs(rotation.y) < 1e-7f)
    {
        // With x and y near zero this reduces to atan2(2wz, 1 - 2z²). A quarter turn has w and z
        // about 0.707, giving atan2(1, 0), or 90 degrees. CreateFromShape is passed the angle
        // negated.
        const float yaw = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
        occluder = COccluder::CreateFromShape(persistent, shape, position, -yaw, groupFlags);
    }
    else
    {
        // A tilt changes the shape's outline seen from above, so the whole normalised rotation is
        // passed on instead of one angle.
        occluder = COccluder::CreateFromShapeFull(persistent, shape, position, q, groupFlags);
    }
    return m_area->GetOccludersMap().AddOccluder(occluder);
}

void CPathfindManager::DestroyOccluder(int id)
{
    const CAreaChange change;
    // RemoveOccluder hands the occluder back, and with it the duty to delete it.
    delete m_area->GetOccludersMap().RemoveOccluder(id);
}

// --- Meta-connections ---

int CPathfindManager::SpawnMetaConnection(const Vec3& a, const Vec3& b, unsigned scriptId, unsigned short linkFlags,
                                          unsigned graphMask, float value, unsigned externalId)
{
    const CAreaChange change;
    // Collects the requested graphs in which both ends have room for that graph's agent size. With
    // three graphs and graphMask 5, graphs 0 and 2 are tested; if only graph 2 fits both ends, the
    // mask is 4. No fit at all creates nothing and gives -1.
    unsigned mask = 0;
    for (uint32_t i = 0; i < m_area->GetGraphCount(); ++i)
    {
        if (!(graphMask & (1u << i)))
            continue;
        const float radius = m_area->GetGraph(i)->GetAgentSize();
        if (m_area->TestLocation(a, radius, 0) && m_area->TestLocation(b, radius, 0))
            mask |= 1u << i;
    }
    if (mask == 0)
        return -1;
    CMetalinkDefinition definition(a, b, mask, scriptId, linkFlags, value, externalId);
    return int(m_area->GetMetalinksManager().AddMetalink(definition));
}

void CPathfindManager::DestroyMetaConnection(unsigned id)
{
    const CAreaChange change;
    // This value is the -1 of a failed SpawnMetaConnection seen as unsigned, so a caller may pass
    // that result back without checking it.
    if (id != 0xFFFFFFFFu)
        m_area->GetMetalinksManager().RemoveMetalink(id);
}

int CPathfindManager::FindMetalinkAt(const Vec3& position, float radius, int mask, Vec3& outA, Vec3& outB)
{
    CMetalinksManager& metalinks = m_area->GetMetalinksManager();
    const uint32_t index = metalinks.FindMetalinkAt(position, radius, uint32_t(mask));
    const CMetalinkDefinition* definition = metalinks.GetDefinition(index);
    // When nothing is found, outA and outB keep the caller's values.
    if (!definition)
        return -1;
    outA = definition->m_from;
    outB = definition->m_to;
    return int(index);
}

// --- Transformable graph ---

void CPathfindManager::LoadTransformableGraph(const char* name)
{
    const CAreaChange change;
    // Created on first use and reused by later loads until UnloadArea deletes it.
    if (!m_transformableGraph)
        m_transformableGraph = new CTransformableGraphData(*this);
    m_transformableGraph->LoadNavigationData(name);
}

void CPathfindManager::SetTransformableGraphTransform(const Vec3& position, const Quaternion& rotation)
{
    if (m_transformableGraph)
        m_transformableGraph->SetTransformation(position, rotation);
}

void CPathfindManager::EnableTransformableGraph()
{
    if (m_transformableGraph)
        m_transformableGraph->Enable();
}

// Returns the area to its own data by dropping the mesh and graphs whole and loading them again by
// the area's name, not by picking out single parts. Does nothing unless a transformable graph is
// enabled.
void CPathfindManager::DisableTransformableGraph()
{
    const CAreaChange change;
    if (!m_transformableGraph || !m_transformableGraph->IsEnabled())
        return;
    m_transformableGraph->Disable();
    m_area->DepopulateArea();
    m_area->ClearNavigationGraphs();
    // The collision map, like the mesh and graphs, must be empty before the reload, or old entries
    // would mix with the new data.
    m_area->GetOccludersMap().ClearCollisionMap(false);
    m_area->GetNavmesh().ClearNavmesh();
    PathfindManagerLoadAreaData(*m_area, m_areaName.c_str());
    // The persistent occluders left the cleared cells too: all come back.
    m_area->RepopulateArea();
    m_area->PaintGraphs();
}

} // namespace PathLib
