#pragma once
// Stand-in for the path-finding manager until it is built: its per-frame
// tick, under the real name. The path-finding manager replaces this file.
//
// Navigation bounds: the manager owns a real area description
// (src/pathlib/AreaDescription.h); GetNavmesh gives its navigation mesh,
// whose bounding box lays out the entities map. Main thread only.
//
// Occluders from trigger polygons: SpawnOccluderFromPoints records its call
// and makes nothing (answers false).

#include "core/log/StandInCalls.h"
#include "core/math/Vector.h"
#include "src/pathlib/AreaDescription.h"

namespace PathLib
{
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

    // Navigation bounds: the current area's navigation mesh.
    CNavmesh* GetNavmesh() { return &m_area.GetNavmesh(); }

private:
    CAreaDescription m_area;
};
} // namespace PathLib

inline PathLib::CPathfindManager GPathfindManager;
