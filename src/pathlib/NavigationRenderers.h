#pragma once
// The navigation debug renderers' library side: what to draw of an area and
// when. CGraphRenderer turns one waypoint graph into coloured line lists
// (links by state) and node labels, prepared again only when the graph's
// serial or change counter moved; CNavmeshRenderer draws the mesh;
// COccludersRenderer walks the current area's occluders; CAreaRenderer holds
// one of each behind three switches (all off at first). The engine's
// renderers derive from these and emit the primitives.
//
// Failure: a graph index past the area's graph count draws nothing.
// Occluders with fewer than two corners are not drawn.
//
// Threads: main thread only, once per frame.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"

#include <cstdint>

namespace PathLib
{

class CAreaDescription;
class CNavigationGraph;
class CNavmesh;
class CPathLink;
class CPathfindManager;

class CGraphRenderer
{
public:
    // Line lists: list i is drawn in colour i.
    static constexpr uint32_t LINE_LISTS = 17;
    // Colours of the lists link classification fills: clear, custom, blocked.
    static const uint32_t COLOR_TYPE[3];

    struct SLabel
    {
        Vec3 m_position;
        uint32_t m_number;
    };

    explicit CGraphRenderer(CAreaDescription* area);
    virtual ~CGraphRenderer() = default;
    CGraphRenderer(const CGraphRenderer&) = delete;
    CGraphRenderer& operator=(const CGraphRenderer&) = delete;

    // Draws the graph to render, preparing it first when it changed.
    void Render();
    virtual void RenderGraph() = 0;
    // Selects a graph by index and forces the next preparation.
    void SetGraphToRender(uint32_t index);
    void PrepereRender(CNavigationGraph* graph);
    void ProcessLink(const CPathLink* link);
    // 1: the colours of COLOR_TYPE.
    uint32_t Mode() const { return 1; }
    uint32_t GetDebugLinesCount() const { return 0; }

    uint32_t m_lastVersion = 0;
    uint32_t m_lastChange = 0xFFFFFFFF;
    TDynArray<Vec3> m_lines[LINE_LISTS];
    TDynArray<SLabel> m_labels;
    uint32_t m_graphIndex = 0xFFFFFFFF;
    CAreaDescription* m_area = nullptr;
};

class CNavmeshRenderer
{
public:
    explicit CNavmeshRenderer(CNavmesh* navmesh)
        : m_navmesh(navmesh)
    {
    }
    virtual ~CNavmeshRenderer() {}
    virtual void Render() = 0;

    CNavmesh* m_navmesh = nullptr;
};

class COccludersRenderer
{
public:
    explicit COccludersRenderer(CPathfindManager* manager)
        : m_manager(manager)
    {
    }
    virtual ~COccludersRenderer() {}
    // Draws every occluder of the manager's current area, groups piece by
    // piece, in identifier order.
    void Render();
    virtual void RenderOccluder(const TDynArray<Vec2>& corners, float minZ, float maxZ, bool persistant) = 0;

    CPathfindManager* m_manager = nullptr;
};

class CAreaRenderer
{
public:
    // Takes ownership of the three renderers.
    CAreaRenderer(CGraphRenderer* graph, CNavmeshRenderer* navmesh, COccludersRenderer* occluders)
        : m_graphRenderer(graph)
        , m_navmeshRenderer(navmesh)
        , m_occludersRenderer(occluders)
    {
    }
    virtual ~CAreaRenderer();
    CAreaRenderer(const CAreaRenderer&) = delete;
    CAreaRenderer& operator=(const CAreaRenderer&) = delete;

    // The mesh, then the graph, then the occluders, each when switched on.
    virtual void Render();
    // n ≠ 0 draws graph n − 1 (prepared again); 0 stops drawing the graph.
    void RenderGraph(int n);

    bool m_drawGraph = false;
    bool m_drawNavmesh = false;
    bool m_drawOccluders = false;
    CGraphRenderer* m_graphRenderer = nullptr;
    CNavmeshRenderer* m_navmeshRenderer = nullptr;
    COccludersRenderer* m_occludersRenderer = nullptr;
};

} // namespace PathLib
