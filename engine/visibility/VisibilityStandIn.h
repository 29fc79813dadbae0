#pragma once
// Stand-in for the sector manager, under the real name: it places objects
// through its sector graph and keeps the global sector alone visible. The
// sector manager replaces this file.

#include "core/math/Box.h"
#include "engine/visibility/SectorGraph.h"

#include <cstdint>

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
