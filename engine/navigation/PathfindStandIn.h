#pragma once
// Stand-in for the path-finding manager until the navigation library is
// built: its per-frame tick, under the real name. The navigation library
// replaces this file.
//
// Navigation bounds: the current area (GetNavmesh) is a real navigation mesh
// (src/pathlib/Navmesh.h); its bounding box lays out the entities map. Main
// thread only.
//
// Occluders from trigger polygons: SpawnOccluderFromPoints records its call
// and makes nothing (answers false).

#include "core/log/StandInCalls.h"
#include "core/math/Vector.h"
#include "src/pathlib/Navmesh.h"

namespace PathLib
{
// Navigation bounds: the navigation data of one area; an area is also its
// navigation mesh.
class CAreaDescription : public CNavmesh
{
};

class CPathfindManager
{
public:
    void Tick(float) {}

    // Occluders from trigger polygons
    bool SpawnOccluderFromPoints(bool, const Vec2* /*points*/, unsigned /*count*/, float /*bottom*/, float /*top*/,
                                 unsigned)
    {
        GStandInCalls.Record("CPathfindManager::SpawnOccluderFromPoints");
        return false;
    }

    // Navigation bounds: the current area, which is the navigation mesh.
    CAreaDescription* GetNavmesh() { return &m_area; }

private:
    CAreaDescription m_area;
};
} // namespace PathLib

inline PathLib::CPathfindManager GPathfindManager;
