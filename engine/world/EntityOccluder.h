#pragma once
// CEntityOccluder: an occluder built by level scripts. They fill its convex
// polygons, then Rebuild pushes them under one name into the world's render
// scene and rebuilds the scene's occluder BSP; SetActive switches every cell
// of that name on or off without a rebuild.
//
// The destructor takes its polygons out of the render scene and rebuilds the
// BSP, so that a deleted occluder hides nothing and leaves no slot behind.
//
// Thread-safety: main thread only, while no occluder job reads the BSP.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "engine/visibility/VisConvex.h"
#include "engine/world/Entity.h"

#include <cstdint>

class CEntityOccluder : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_OCCLUDER;

    CEntityOccluder()
        : CEntity(TYPE_OCCLUDER)
    {
    }
    ~CEntityOccluder() override;

    // Takes every polygon pushed so far out of the render scene and forgets
    // the polygons; the BSP is not rebuilt.
    void Clear();
    // Names the occluder, pushes its polygons into the render scene and
    // rebuilds the BSP. Earlier pushes stay: a new shape needs Clear first.
    void Rebuild(const char* name);
    void SetActive(bool active);

    // The scripts' polygon building: a new empty polygon (its index); a
    // corner appended to polygon convex (its index; -1 for no such polygon
    // or a polygon already holding its most corners); a polygon emptied.
    int AddConvex();
    int AddVertex(int convex, float x, float y, float z);
    void ClearConvex(int convex);

    String m_name;
    TDynArray<CVisConvex> m_convexes;
    TDynArray<uint32_t> m_sceneConvexIds; // the render scene's slots of pushed polygons
};
