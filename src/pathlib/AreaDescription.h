#pragma once
// CAreaDescription: everything the navigation library knows of one loaded
// area: its navigation mesh, up to four waypoint graphs (graph i serves the
// i-th agent size, sizes ascending), its occluders and its meta-links. The
// path-finding manager loads, generates, saves and unloads the area's
// navigation data through it, and every line, location and obstacle test of
// the graphs and agents goes through it.
//
// Collision flags of the queries: bit 0x1000 skips the occluders (not in the
// obstacle queries, which always ask them); the word shifted right by 8
// selects the occluder groups (graph i passes 256 << i); the whole word goes
// to the mesh's line walk.
//
// The ".waypoints" file: u16 version 3, u8 graph count (at most 4), one f32
// agent size per graph, then one block per graph (CNavigationGraph::Load),
// little-endian, nothing after.
//
// Failure: loading answers false for a missing mesh or waypoints file, a
// version other than 3, a malformed graph block or bytes left after the last
// one (graphs created before the failure stay); saving logs a file that does
// not open and answers false; names too long for the 512-character path
// buffer are logged and refused. Queries that find nothing give FLT_MAX.
//
// Threads: main thread only.

#include "core/math/Vector.h"
#include "src/pathlib/GenerationInput.h"
#include "src/pathlib/Metalinks.h"
#include "src/pathlib/Navmesh.h"
#include "src/pathlib/OccludersMap.h"

#include <cstdint>

namespace PathLib
{

class CNavigationGraph;

class CAreaDescription
{
public:
    static constexpr uint32_t MAX_GRAPHS = 4;
    // Size of the buffers the file paths are formatted into.
    static constexpr uint32_t PATH_BUFFER_SIZE = 512;
    // The version word of the ".waypoints" file.
    static constexpr uint16_t WAYPOINTS_VERSION = 3;
    // Skips the occluders in line and location tests.
    static constexpr unsigned SKIP_OCCLUDERS = 0x1000;

    CAreaDescription();
    ~CAreaDescription();
    CAreaDescription(const CAreaDescription&) = delete;
    CAreaDescription& operator=(const CAreaDescription&) = delete;

    // --- Lifecycle ---
    // Loads the mesh from name + ".navmesh" and initialises the occluders.
    bool LoadArea(const char* name);
    // The fixed empty square as the mesh; initialises the occluders.
    void CreateEmptyArea();
    // Reads the graphs from name + ".waypoints".
    bool LoadPathfindData(const char* name);
    // Writes the graphs to the file at exactly path.
    bool SavePathfindData(const char* path);
    // One new graph per size of the input, each generated and improved; the
    // occluders are then told. False at the first failed generation.
    bool GeneratePathfindData(const CGenerationInput& input);
    bool OptimizePathfindData();
    void PaintGraphs();
    void ClearNavigationGraphs();
    void InitializeNavigationGraphs(uint32_t count, const float* sizes);
    void UnloadPathfindData();
    void UnloadArea();
    void OnAreaLoading();
    void OnAreaLoaded();
    void DepopulateArea(bool persistent);
    void RepopulateArea(bool persistent);
    void DepopulateArea();
    void RepopulateArea();
    void OnAreaShutdownBegin();

    // --- Moved copy of another area (AreaDescriptionTransform.cpp) ---
    // Takes off the meta-links and occluders, replaces mesh and graphs by
    // base's moved by m; the mesh shares base's tree (forgotten first when
    // it already did).
    void CopyDataForTransformation(CAreaDescription& base, const Matrix& m);
    // Moves a copy made by CopyDataForTransformation to a new placement.
    void SetTransformation(CAreaDescription& base, const Matrix& m);

    // --- Queries ---
    // The mesh's line walk and (unless flags skip them) the occluders;
    // radius 0 uses both sides' radius-less tests.
    bool TestLine(const Vec3& a, const Vec3& b, float radius, unsigned flags);
    // The disc of radius at position is walkable and free of occluders.
    bool TestLocation(const Vec3& position, float radius, unsigned flags);
    // A triangle lies below position and no occluder holds it.
    bool TestLocation(const Vec3& position, unsigned flags);
    // Distance to the closest wall or occluder within range, the wall on a
    // tie; the winner's point is written (nothing when both find none).
    float GetClosestObstacle(const Vec3& position, float range, Vec3& point, unsigned flags);
    float GetClosestObstacleInDirection(const Vec2& direction, const Vec3& position, float range, Vec3& point,
                                        unsigned flags);
    float GetClosestObstacle(const Vec3& a, const Vec3& b, float range, Vec3& onSegment, Vec3& point, unsigned flags);
    // A position near position where an agent of radius stands clear of
    // walls and occluders; out is written only on success.
    bool GetClosestSafeSpot(const Vec3& position, float radius, float range, Vec3& out, unsigned flags);

    CNavmesh& GetNavmesh() { return m_navmesh; }
    // The area's box: its navigation mesh's.
    const Box& GetBoundingBox() const { return m_navmesh.GetBoundingBox(); }
    uint32_t GetGraphCount() const { return m_graphCount; }
    CNavigationGraph* GetGraph(uint32_t index) const { return index < m_graphCount ? m_graphs[index] : nullptr; }
    COccludersMap& GetOccludersMap() { return m_occluders; }
    CMetalinksManager& GetMetalinksManager() { return m_metalinks; }
    bool IsLoading() const { return m_loading; }

    CNavmesh m_navmesh;
    uint32_t m_graphCount = 0;
    CNavigationGraph* m_graphs[MAX_GRAPHS] = {};
    COccludersMap m_occluders;
    int32_t m_graphSerial = 0;
    CMetalinksManager m_metalinks;
    bool m_loading = false;

private:
    // Deletes every graph; graph count 0.
    void DeleteGraphs();
    // Sets the graph count and creates the graphs with the next serials.
    void CreateGraphs(uint32_t count, const float* sizes);
};

} // namespace PathLib
