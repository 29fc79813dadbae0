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
        std::sort(m_graphSizes.begin(), m_graphSizes.end());
        if (m_graphSizes.Empty())
            m_graphSizes.PushBack(DEFAULT_AGENT_SIZE);
    }
    // Count graphs: shrinking drops sizes from the end, growing appends
    // copies of the last size (of the default one when there is none).
    void SetGraphsCount(uint32_t count)
    {
        const float size = m_graphSizes.Empty() ? DEFAULT_AGENT_SIZE : m_graphSizes.Back();
        while (m_graphSizes.Count() > count)
            m_graphSizes.PopBack();
        while (m_graphSizes.Count() < count)
            m_graphSizes.PushBack(size);
    }
    void SetGraphPS(uint32_t index, float size) { m_graphSizes[index] = size; }

    uint32_t GetGraphsCount() const { return m_graphSizes.Count(); }
    float GetGraphPS(uint32_t index) const { return m_graphSizes[index]; }

    bool m_optimize = true;
    TDynArray<float, TaggedAllocator<MEMTAG_DYNARRAY>> m_graphSizes;
    uint32_t m_extraNodes = 0;
    uint32_t m_extraLinks = 0;
};

} // namespace PathLib
