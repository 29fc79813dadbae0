#pragma once
// Stand-in for the path-finding manager until the navigation library is
// built: its per-frame tick, under the real name. The navigation library
// replaces this file.
//
// Occluders from trigger polygons: SpawnOccluderFromPoints records its call
// and makes nothing (answers false).

#include "core/log/StandInCalls.h"
#include "core/math/Vector.h"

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
};
} // namespace PathLib

inline PathLib::CPathfindManager GPathfindManager;
