#pragma once
// CGenerationInput: what the generation of an area's waypoint graphs is
// given: one agent size per graph, how many nodes and links to reserve
// beyond those the mesh asks for, and whether to merge nearby nodes after.
//
// Failure: none. Threads: any; the graphs it feeds are main-thread only.

#include "core/base/DynArray.h"

#include <algorithm>
#include <cstdint>

namespace PathLib
{

class CGenerationInput
{
public:
    // The agent size given to graphs that have none.
    static constexpr float DEFAULT_AGENT_SIZE = 0.75f;

    // Sorts the sizes ascending; a list without sizes gets the default one.
    void Initialize4Use()
    {
        std::sort(m_agentSizes.begin(), m_agentSizes.end());
        if (m_agentSizes.Empty())
            m_agentSizes.PushBack(DEFAULT_AGENT_SIZE);
    }
    // Grows the list to count graphs, each new one taking the last size (the
    // default one when there is none); never shrinks it.
    void SetGraphsCount(uint32_t count)
    {
        const float size = m_agentSizes.Empty() ? DEFAULT_AGENT_SIZE : m_agentSizes.Back();
        while (m_agentSizes.Count() < count)
            m_agentSizes.PushBack(size);
    }
    void SetGraphPS(uint32_t index, float size) { m_agentSizes[index] = size; }

    uint32_t GetGraphsCount() const { return m_agentSizes.Count(); }
    float GetGraphPS(uint32_t index) const { return m_agentSizes[index]; }

    bool m_optimize = true;
    TDynArray<float, TaggedAllocator<MEMTAG_DYNARRAY>> m_agentSizes;
    uint32_t m_extraNodes = 0;
    uint32_t m_extraLinks = 0;
};

} // namespace PathLib
