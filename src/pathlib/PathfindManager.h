#pragma once
// CPathfindManager (global GPathfindManager): the navigation library's public
// face. It owns the current area's navigation data (a CAreaDescription:
// mesh, up to four graphs, occluders, meta-links), loads it when the area
// loader asks or generates graphs when none are stored, drives the area's
// load and shutdown phases, answers flagged line and location tests, spawns
// and destroys occluders and meta-connections, keeps an optional
// transformable graph and the game time that paces path following, plans
// paths for agents (PathPlanning.cpp) and answers the accessible-point
// queries (AccessiblePoints.cpp).
//
// Test flags: 0x1 the end of a line need not be on the mesh; 0x2 creatures
// (not consulted: the answers stay the area's); 0x100 << (g − 1) collision
// group g, shifted right by 8 the occluder mask; 0x1000 no occluders.
// Collision group g uses graph g − 1; an agent's graph is graph
// min(m_graphIndex, graph count − 1).
//
// Failure: a missing ".navmesh" is logged and leaves an empty mesh; a
// missing ".waypoints" makes the manager generate one graph of agent size
// 0.75; operations that need a graph fail (false, −1, null or the zero
// vector) on an area without one. Nothing throws.
//
// Threads: main thread only.

#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/GenerationInput.h"

#include <cstdint>

namespace PathLib
{

class CAreaRenderer;
class CPathfindData;
class CPathNode;
class CTransformableGraphData;

class CPathfindManager
{
public:
    // The agents manager's creature tests; registers itself with
    // GPathfindManager while it lives.
    class CCreatureCollisions
    {
    public:
        CCreatureCollisions();
        virtual ~CCreatureCollisions();
        CCreatureCollisions(const CCreatureCollisions&) = delete;
        CCreatureCollisions& operator=(const CCreatureCollisions&) = delete;

        virtual bool TestAgentsOnLine(const Vec3& from, const Vec3& to, float radius, unsigned ignoredAgentId) = 0;
        virtual bool TestAgentsOnLocation(const Vec3& position, float radius, unsigned ignoredAgentId) = 0;
        virtual void Hack_RemoveCreaturePathMarkings() = 0;
    };

    // Makes the debug renderer of an area.
    class CSpawnRenderer
    {
    public:
        virtual ~CSpawnRenderer() = default;
        virtual CAreaRenderer* SpawnRenderer(CAreaDescription* area, CNavmesh* navmesh) = 0;
    };

    // Restricts GetRandomAccessiblePointInRange.
    class CNodeAcceptor
    {
    public:
        virtual ~CNodeAcceptor() = default;
        virtual bool Accept(const Vec3& nodePosition) = 0;
    };

    CPathfindManager();
    // Deletes the transformable graph, the area and the renderer.
    ~CPathfindManager();
    CPathfindManager(const CPathfindManager&) = delete;
    CPathfindManager& operator=(const CPathfindManager&) = delete;

    // --- Area lifecycle and data (PathfindManager.cpp) ---
    bool LoadArea(const char* name);
    void CreateEmptyArea();
    void BeginMapLoad();
    void FinalizeMapLoad();
    void BeginMapShutdown();
    void FinalizeMapShutdown();
    void UnloadArea();
    bool GeneratePathfindData(CGenerationInput& input);
    bool SavePathfindData(const char* path);
    bool LoadPathfindData(const char* name);
    void UnloadPathfindData();
    CGenerationInput GetCurrentInput() const;
    // The area (which is the navigation mesh and more).
    CAreaDescription* GetNavmesh() { return m_area; }
    void Tick(float time) { m_time = time; }
    float GetTime() const { return m_time; }
    void InitializeRenderer(CSpawnRenderer& spawner);
    void Render();
    bool IsAreaLoaded() const { return m_areaLoaded; }
    const String& GetAreaName() const { return m_areaName; }

    // --- Tests and queries passed on to the area ---
    bool TestLine(const Vec3& from, const Vec3& to, float radius, unsigned flags, unsigned ignoredAgentId);
    bool TestLocation(const Vec3& position, float radius, unsigned flags, unsigned ignoredAgentId);
    bool GetClosestSafeSpot(const Vec3& position, float radius, float range, Vec3& out, unsigned flags);
    float GetClosestObstacle(const Vec3& position, float range, Vec3& out, unsigned flags);
    // The number of the first graph whose agent size is at least agentSize,
    // or of the last graph; 1 without graphs.
    unsigned GetCollisionGroup(float agentSize) const;

    // --- Occluders ---
    int SpawnOccluderFromBBox(bool persistent, const Box& box, const Vec3& position, unsigned groupFlags);
    int SpawnOccluderFromPoints(bool persistent, const Vec2* points, unsigned count, float minZ, float maxZ,
                                unsigned groupFlags);
    // −1 when the occluders map has no shape of that name.
    int SpawnOccluder(const char* shapeName, bool persistent, const Vec3& position, const Quaternion& rotation,
                      unsigned groupFlags);
    void DestroyOccluder(int id);

    // --- Meta-connections ---
    int SpawnMetaConnection(const Vec3& a, const Vec3& b, unsigned scriptId, unsigned short linkFlags,
                            unsigned graphMask, float value, unsigned externalId);
    void DestroyMetaConnection(unsigned id);
    int FindMetalinkAt(const Vec3& position, float radius, int mask, Vec3& outA, Vec3& outB);

    // --- Transformable graph ---
    void LoadTransformableGraph(const char* name);
    void SetTransformableGraphTransform(const Vec3& position, const Quaternion& rotation);
    void EnableTransformableGraph();
    void DisableTransformableGraph();
    CTransformableGraphData* GetTransformableGraph() const { return m_transformableGraph; }

    // --- Path planning (PathPlanning.cpp) ---
    bool PlotPath(CPathfindData& data);
    bool CorrectPath(CPathfindData& data);
    void OptimizePath(CPathfindData& data);
    void OptimizePath(CPathfindData& data, const Vec3* points, unsigned count, Vec3* out, unsigned& outCount);
    void SmoothPath(CPathfindData&) {}
    bool PathExist(CPathfindData& data, const Vec3& from, const Vec3& to, float maxDistance, Vec3* reachablePoint);
    CPathNode* FindAccessibleNode(const Vec3& position, CPathfindData& data, unsigned short colour);
    CPathNode* FindClosestNodeByColor(const Vec3& position, CPathfindData& data, unsigned short colour,
                                      float maxDistance);
    // The farthest point of the segment reachable-target that a line test
    // from origin reaches, to within tolerance; reachable must itself pass.
    Vec3 GetFarthestReachablePoint(const Vec3& origin, const Vec3& reachable, const Vec3& target, float radius,
                                   unsigned flags, float tolerance);
    // The agent's graph: graph min(m_graphIndex, graph count − 1); null
    // without graphs.
    CNavigationGraph* GetAgentGraph(const CPathfindData& data) const;

    // --- Accessible-point queries (AccessiblePoints.cpp) ---
    bool GetDistantAccessiblePointInRangeCloseTo(CPathfindData& data, const Vec3& from, float spacing,
                                                 const Vec3& target, float distance, Vec3& out, float searchRange);
    bool GetRandomAccessiblePointNotVisibleFrom(CPathfindData& data, const Vec3& from, const Vec3& hideFrom,
                                                float minDistance, float maxDistance, Vec3& out);
    bool GetRandomAccessiblePointInRange(CPathfindData& data, const Vec3& from, const Vec3& centre, float range,
                                         Vec3& out, CNodeAcceptor* acceptor);
    bool GetClosestAccessiblePosition(CPathfindData& data, const Vec3& from, const Vec3& target, float maxDistance,
                                      Vec3& out, bool nodeOnly);
    bool GetClosestAccessiblePosition(CPathfindData& data, const Vec3& from, const Vec3& target, float maxDistance,
                                      float spread, float pickDirection, Vec3& out);
    bool GetClosestPathPoint(CPathfindData& data, const Vec3& position, float maxDistance, Vec3& out);
    bool IsOnNavgraph(CPathfindData& data, const Vec3& position);
    Vec3 Debug_GetWalkablePoint();

    CAreaDescription* m_area = nullptr;
    CAreaRenderer* m_renderer = nullptr;
    CCreatureCollisions* m_creatureCollisions = nullptr;
    CTransformableGraphData* m_transformableGraph = nullptr;
    String m_areaName;
    bool m_areaLoaded = false;
    float m_time = 0.0f;
};

// The eight horizontal test directions of the accessible-point queries.
extern const Vec2 TEST_DIR[8];

} // namespace PathLib

extern PathLib::CPathfindManager GPathfindManager;
