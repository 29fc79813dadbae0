#pragma once
// Stand-in for the render scene and the sector manager until they are built:
// the render scene's visibility jobs and the sector graph held by the sector
// manager, under the real names. The visibility subsystem replaces this
// file.
//
// The sector stand-in holds the global sector only, in which every object
// lies and which is always visible; the boxes of further sectors can be set
// in m_sectorBoxes so that the grids' sector rule has something to test.

#include "core/base/DynArray.h"
#include "core/math/Box.h"

#include <cstdint>

class CRenderScene
{
public:
    void RunUpdateOccludersJobs() {}
    void RunUpdateVisibilityJobs() {}
    void WaitForVisibilityJobs() {}
};

class CSectorGraph
{
public:
    virtual ~CSectorGraph() = default;

    // The sector of an object: the global sector, the only one built.
    uint16_t InsertObject(const Box&) const { return 0; }
    // sector while its box still wholly contains box, else InsertObject(box).
    uint16_t UpdateObject(const Box& box, uint16_t sector) const
    {
        const Box sectorBox = GetSectorBox(sector);
        const bool inside = box.min.x >= sectorBox.min.x && box.min.y >= sectorBox.min.y &&
                            box.min.z >= sectorBox.min.z && box.max.x <= sectorBox.max.x &&
                            box.max.y <= sectorBox.max.y && box.max.z <= sectorBox.max.z;
        return inside ? sector : InsertObject(box);
    }
    // A sector's world box; the global sector's, and that of a sector not
    // listed, is empty.
    Box GetSectorBox(uint16_t sector) const
    {
        return sector != 0 && sector < m_sectorBoxes.Count() ? m_sectorBoxes[sector] : Box::Empty();
    }

    TDynArray<Box> m_sectorBoxes; // by sector index; entry 0 unused
};

class CSectorManager
{
public:
    uint16_t InsertObject(const Box& box) const { return m_graph ? m_graph->InsertObject(box) : 0; }
    uint16_t UpdateObject(const Box& box, uint16_t sector) const
    {
        return m_graph ? m_graph->UpdateObject(box, sector) : 0;
    }
    // The visible set: the global sector, always.
    bool IsSectorVisible(uint16_t sector) const { return sector == 0; }

    CSectorGraph* m_graph = nullptr;
};

inline CSectorManager GSectorManager;
