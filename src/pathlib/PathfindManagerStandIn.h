#pragma once
// Stand-in for the path-finding manager until it is built, under the real
// names: its per-frame tick, the current area and the area's debug renderer.
// The path-finding manager replaces this file.
//
// Navigation bounds: the manager owns a real area description
// (src/pathlib/AreaDescription.h) for its life; GetNavmesh gives the area's
// navigation mesh, whose bounding box lays out the entities map.
//
// Debug drawing: InitializeRenderer keeps the renderer the spawner makes for
// the area (deleting the previous one); Render draws it when there is one.
//
// Occluders from trigger polygons: SpawnOccluderFromPoints records its call
// and makes nothing (answers false).
//
// Main thread only.

#include "core/log/StandInCalls.h"
#include "core/math/Vector.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationRenderers.h"

namespace PathLib
{
class CPathfindManager
{
public:
    // Makes the debug renderer of an area.
    class CSpawnRenderer
    {
    public:
        virtual ~CSpawnRenderer() = default;
        virtual CAreaRenderer* SpawnRenderer(CAreaDescription* area, CNavmesh* navmesh) = 0;
    };

    CPathfindManager()
        : m_area(new CAreaDescription)
    {
    }
    ~CPathfindManager()
    {
        delete m_renderer;
        delete m_area;
    }
    CPathfindManager(const CPathfindManager&) = delete;
    CPathfindManager& operator=(const CPathfindManager&) = delete;

    void Tick(float) {}

    // Occluders from trigger polygons
    bool SpawnOccluderFromPoints(bool, const Vec2* /*points*/, unsigned /*count*/, float /*bottom*/, float /*top*/,
                                 unsigned)
    {
        GStandInCalls.Record("CPathfindManager::SpawnOccluderFromPoints");
        return false;
    }

    // Navigation bounds: the current area's navigation mesh.
    CNavmesh* GetNavmesh() { return &m_area->GetNavmesh(); }
    CAreaDescription* GetArea() { return m_area; }

    // Debug drawing
    void InitializeRenderer(CSpawnRenderer& spawner)
    {
        delete m_renderer;
        m_renderer = spawner.SpawnRenderer(m_area, &m_area->GetNavmesh());
    }
    void Render()
    {
        if (m_renderer)
            m_renderer->Render();
    }
    CAreaRenderer* GetRenderer() { return m_renderer; }

    CAreaDescription* m_area = nullptr;
    CAreaRenderer* m_renderer = nullptr;
};
} // namespace PathLib

inline PathLib::CPathfindManager GPathfindManager;
