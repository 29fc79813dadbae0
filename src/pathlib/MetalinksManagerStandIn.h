#pragma once
// Stand-in for the meta-links manager until meta-links are built: the least
// form the path-finding manager and the agents' path state need, under the
// real names. Meta-links are kept as definitions only: they never enter the
// graphs, so population has nothing to do; the finder is a scan of the
// path-following meta-links' start points. The meta-links manager itself
// replaces this file.
//
// Indices are positions in the definition list; a removed meta-link stays as
// a cleared entry and its index is not reused. Unknown indices are ignored.
//
// Threads: main thread, as its area.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"

#include <cstdint>

namespace PathLib
{

class CAreaDescription;
class CPathfindData;

// One meta-link.
class CMetalinkDefinition
{
public:
    // Meta-link flags.
    enum : uint16_t
    {
        APPLY_ON_PATHFIND = 1,
        APPLY_ON_PATHFOLLOW = 2,
    };
    static constexpr uint32_t NO_SCRIPT = 0xFFFFFFFF;
    static constexpr uint32_t NO_GROUP = 0xFFFFFFFF;

    CMetalinkDefinition() = default;
    CMetalinkDefinition(const Vec3& from, const Vec3& to, uint32_t graphs, uint32_t script, uint16_t flags, float cost,
                        uint32_t group)
        : m_from(from)
        , m_to(to)
        , m_graphs(graphs)
        , m_script(script)
        , m_flags(flags)
        , m_cost(cost)
        , m_group(group)
    {
    }

    // Hands the script value to the agent's path data, when there is one.
    void Run(CPathfindData& data);
    void Reserve() { m_reserved = true; }
    void UnReserve() { m_reserved = false; }
    // Released, then no group, no graphs, no script, no flags.
    void Clear()
    {
        m_reserved = false;
        m_group = NO_GROUP;
        m_graphs = 0;
        m_script = NO_SCRIPT;
        m_flags = 0;
    }

    Vec3 m_from = Vec3(0.0f, 0.0f, 0.0f);
    Vec3 m_to = Vec3(0.0f, 0.0f, 0.0f);
    uint32_t m_graphs = 0;
    uint32_t m_script = NO_SCRIPT;
    uint16_t m_flags = 0;
    bool m_reserved = false;
    float m_cost = -1.0f;
    uint32_t m_group = NO_GROUP;
};

class CMetalinksManager
{
public:
    static constexpr uint32_t NO_METALINK = 0xFFFFFFFF;

    explicit CMetalinksManager(CAreaDescription& area)
        : m_area(area)
    {
    }

    // Appends a copy; its index.
    uint32_t AddMetalink(const CMetalinkDefinition& definition);
    void RemoveMetalink(uint32_t index);
    // Reserve or release the meta-link, or every meta-link of its group.
    void ReserveMetalink(uint32_t index);
    void UnReserveMetalink(uint32_t index);
    // The nearest start of a path-following meta-link strictly closer than
    // radius to p, sharing a bit with graphs and not reserved; NO_METALINK
    // when none.
    uint32_t FindMetalinkAt(const Vec3& p, float radius, uint32_t graphs) const;
    // Null for an unknown index.
    CMetalinkDefinition* GetDefinition(uint32_t index);
    uint32_t GetDefinitionCount() const { return m_definitions.Count(); }

    void RepopulateArea() {}
    void DepopulateArea() {}
    // Forgets every meta-link; indices start again.
    void OnAreaShutdown() { m_definitions.Clear(); }

    CAreaDescription& GetArea() const { return m_area; }

private:
    // Applies reserve (or release) to the meta-link or to its whole group.
    void SetReserved(uint32_t index, bool reserved);

    TDynArray<CMetalinkDefinition> m_definitions;
    CAreaDescription& m_area;
};

} // namespace PathLib
