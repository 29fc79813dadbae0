#pragma once
// Meta-links: connections between two points that the navigation mesh does
// not provide, created and destroyed by scripts at run time. A meta-link can
// enter the area's waypoint graphs as a one-way link the A* search may use
// (APPLY_ON_PATHFIND) and the start-point finder that agents following their
// paths query just ahead of them (APPLY_ON_PATHFOLLOW). A meta-link with a
// script value is a meta-connection: its graph link is a custom link whose
// hooks reserve it while an agent's path holds it and hand the script value
// to the agent when it gets there. Meta-links of one group are reserved and
// released together; a reserved meta-link is neither planned over (link
// flag 0x80) nor found.
//
// CMetalinksManager belongs to its area, which drives its population as it
// loads and unloads. Indices are positions in the definition list; a removed
// meta-link stays as a cleared entry and its index is never reused.
//
// Failure: removing an index never handed out, or already removed, logs and
// changes nothing; reserving, releasing or looking up an unknown index does
// nothing. Graph bits past the area's graph count are ignored.
//
// Threads: main thread only, as the area, its graphs and the agents' path
// data; nothing is locked.

#include "core/base/DynArray.h"
#include "core/base/SortedArray.h"
#include "core/math/Vector.h"
#include "src/pathlib/KDTree.h"
#include "src/pathlib/NodeSet.h"
#include "src/pathlib/PathNode.h"

#include <cstdint>

namespace PathLib
{

class CAreaDescription;
class CNavigationGraph;
class CPathfindData;
class CMetaLink;

// Script constants of meta-link flags.
enum EMetaconnectionFlags : uint16_t
{
    APPLY_ON_PATHFIND = 1,
    APPLY_ON_PATHFOLLOW = 2,
};

// The elements one meta-link puts into one graph: its two end nodes and the
// link between them.
class CMetalinkNodeSet : public CNodeSet
{
public:
    explicit CMetalinkNodeSet(uint32_t index)
        : m_index(index)
    {
    }
    ~CMetalinkNodeSet() override = default;

    // The meta-connection link the set carries; null for a plain link. Valid
    // while the set holds its links.
    CMetaLink* m_link = nullptr;
    uint32_t m_index;
};

// One meta-link.
class CMetalinkDefinition
{
public:
    enum : uint16_t
    {
        APPLY_ON_PATHFIND = PathLib::APPLY_ON_PATHFIND,
        APPLY_ON_PATHFOLLOW = PathLib::APPLY_ON_PATHFOLLOW,
    };
    static constexpr uint32_t NO_SCRIPT = 0xFFFFFFFF;
    static constexpr uint32_t NO_GROUP = 0xFFFFFFFF;
    static constexpr uint32_t MAX_NODE_SETS = 4;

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
    // Set or clear the mark; a path-finding meta-link also marks or clears
    // link flag 0x80 on its meta-connection links in the graphs.
    void Reserve();
    void UnReserve();
    // Takes the meta-link out of every graph it is in and frees its sets.
    void ClearNodeSets(CAreaDescription& area);
    // Released, then no group, no graphs, no script, no flags.
    void Clear();
    // The state Clear leaves behind.
    bool IsCleared() const { return m_group == NO_GROUP && m_graphs == 0 && m_script == NO_SCRIPT && m_flags == 0; }

    Vec3 m_from = Vec3(0.0f, 0.0f, 0.0f);
    Vec3 m_to = Vec3(0.0f, 0.0f, 0.0f);
    uint32_t m_graphs = 0;
    uint32_t m_script = NO_SCRIPT;
    uint16_t m_flags = 0;
    bool m_reserved = false;
    // 0 or more: the fixed cost; negative or NaN: the distance between the
    // ends.
    float m_cost = -1.0f;
    CMetalinkNodeSet* m_nodeSets[MAX_NODE_SETS] = {};
    uint32_t m_group = NO_GROUP;

private:
    void SetLinksReserved(bool reserved);
};

// A meta-connection's link in a graph.
class CMetaLink : public CCustomLink
{
public:
    ~CMetaLink() override = default;

    // Builds the elements of the meta-link at index in one graph.
    static CMetalinkNodeSet* DynamicAddition(CAreaDescription* area, CNavigationGraph* graph, uint32_t index);

    // The path holds the link: path flags 0x10 and 0x20, the meta-link and
    // its group reserved.
    bool OnMarkOnPath(CPathfindData& data) override;
    bool OnUnmarkFromPath(CPathfindData& data) override;
    // The agent has reached the link: it becomes the agent's active
    // meta-link and the agent is told its script value.
    bool OnVisited(CPathfindData& data) override;

    uint32_t m_index = 0xFFFFFFFF;
};

// An element of the start-point finder.
struct CMatelinkFinderElement
{
    Vec3 m_point;
    uint32_t m_index;
};

struct CMetalinksFinderHelper
{
    static const Vec3& GetKey(const CMatelinkFinderElement& element) { return element.m_point; }
    static bool AreEqual(const CMatelinkFinderElement& a, const CMatelinkFinderElement& b)
    {
        return a.m_index == b.m_index;
    }
};

class CMetalinksManager
{
public:
    static constexpr uint32_t NO_METALINK = 0xFFFFFFFF;

    explicit CMetalinksManager(CAreaDescription& area)
        : m_area(&area)
    {
    }
    ~CMetalinksManager();
    CMetalinksManager(const CMetalinksManager&) = delete;
    CMetalinksManager& operator=(const CMetalinksManager&) = delete;

    // Appends a copy; its index. While populated it enters the finder and
    // the graphs at once, otherwise at the next population.
    uint32_t AddMetalink(const CMetalinkDefinition& definition);
    // Out of the finder, the graphs and its group, released and cleared.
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

    // Puts every meta-link into the finder and the graphs, once.
    void Initialize();
    void RepopulateArea() { Initialize(); }
    // Takes every meta-link out of the graphs and the finder; definitions,
    // groups and reservation marks stay.
    void DepopulateArea();
    // Depopulates, then forgets every meta-link; indices start again.
    void OnAreaShutdown();

    bool IsInitialised() const { return m_initialised; }
    CAreaDescription& GetArea() const { return *m_area; }

private:
    struct SGroupEntry
    {
        uint32_t m_group;
        uint32_t m_index;
    };
    struct SGroupLess
    {
        bool operator()(const SGroupEntry& a, const SGroupEntry& b) const { return a.m_group < b.m_group; }
    };
    using TFinder = KD::KDTree<CMatelinkFinderElement, CMetalinksFinderHelper>;

    // m_nodeSets of the definition at index for every graph it names.
    void AddToGraphs(uint32_t index);
    void SetReserved(uint32_t index, bool reserved);

    TDynArray<CMetalinkDefinition> m_definitions;
    TFinder m_finder;
    bool m_initialised = false;
    CAreaDescription* m_area;
    TSortedArray<SGroupEntry, SGroupLess> m_groups;
};

} // namespace PathLib
