#pragma once
// Stand-in for the path-finding manager until the navigation library is
// built: its per-frame tick, under the real name. The navigation library
// replaces this file.
//
// Navigation bounds: the current navigation mesh (GetNavmesh) holds only its
// vertices; InitializeMesh takes their box (no triangles, neighbours or
// triangle tree). Main thread only.
//
// Occluders from trigger polygons: SpawnOccluderFromPoints records its call
// and makes nothing (answers false).

#include "core/base/DynArray.h"
#include "core/log/StandInCalls.h"
#include "core/math/Box.h"
#include "core/math/Vector.h"

namespace PathLib
{
// Navigation bounds: the navigation mesh, as far as its box.
class CNavmesh
{
public:
    // Rebuilds what depends on the arrays: here the box of the vertices (the
    // empty box when there are none).
    void InitializeMesh()
    {
        m_bbox = Box::Empty();
        for (const Vec3& v : m_vertices)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                m_bbox.min[axis] = v[axis] < m_bbox.min[axis] ? v[axis] : m_bbox.min[axis];
                m_bbox.max[axis] = v[axis] > m_bbox.max[axis] ? v[axis] : m_bbox.max[axis];
            }
        }
    }
    const Box& GetBoundingBox() const { return m_bbox; }

    TDynArray<Vec3> m_vertices;

private:
    Box m_bbox = Box::Empty();
};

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
