#pragma once
// CTriggerable: a creature's trigger zones, the sorted ids of the zones its
// agent is inside, kept by the agents manager and the zones together. The
// creature behaviours (engine/movement) hold one; the zones reach it through
// IWorldAgents::ZonesOf.
//
// Threads: main thread only.

#include "core/base/SortedArray.h"

class CTriggerable
{
public:
    using TZoneIds = TSortedArray<unsigned, Less<unsigned>, true>;
    const TZoneIds& GetZones() const { return m_zones; }
    void InsertZone(unsigned id) { m_zones.Insert(id); }
    void RemoveZone(unsigned id) { m_zones.Erase(id); }

    TZoneIds m_zones;
};
