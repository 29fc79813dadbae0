// Meta-links: their definitions, their elements in the graphs, the custom
// link hooks of meta-connections, and the manager's population, groups and
// start-point finder.
#include "src/pathlib/Metalinks.h"

#include "core/log/Log.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/PathfindData.h"
#include "src/pathlib/PathfindManager.h"

#include <algorithm>

namespace PathLib
{

namespace
{
constexpr uint32_t METALINK_NODE_FLAGS = NF_CLEAR;
constexpr uint32_t METALINK_PLAIN_LINK_FLAGS = LF_CLEAR | LF_NODESET | LF_METALINK;
// Used in place of the plain set when the definition has a script; it adds the two flags that mark
// the link as custom and as a meta-connection.
constexpr uint32_t METALINK_CONNECTION_LINK_FLAGS = LF_CLEAR | LF_NODESET | LF_METALINK | LF_CUSTOM | LF_METACONNECTION;
constexpr uint32_t METALINK_MAX_CONNECTIONS = 4;

// Finds the entry by set id, then compares pointers, because an entry under the same id may belong
// to a different set. The set itself is read for its id, so it must still be alive.
bool MetalinkSetRegistered(CNavigationGraph& graph, const CNodeSet* set)
{
    const CNavigationGraph::SNodeSetEntry* entry =
        graph.m_nodeSets.Find(CNavigationGraph::SNodeSetEntry{set->m_setId, nullptr});
    return entry != graph.m_nodeSets.end() && entry->m_set == set;
}

// Caps the graph index so that it fits both the area's graphs and the m_nodeSets array. Bits of
// m_graphs at or above the limit are ignored: with two graphs, a mask of 0x5 reaches only graph 0.
uint32_t MetalinkGraphLimit(const CAreaDescription& area)
{
    return std::min(area.GetGraphCount(), CMetalinkDefinition::MAX_NODE_SETS);
}
} // namespace

// --- Definition ---

void CMetalinkDefinition::Run(CPathfindData& data)
{
    if (m_script != NO_SCRIPT)
        data.NoticeExternalScript(m_script);
}

void CMetalinkDefinition::SetLinksReserved(bool reserved)
{
    // Without this flag the definition has no elements in the graphs, so there is no link to mark.
    if (!(m_flags & APPLY_ON_PATHFIND))
        return;
    for (CMetalinkNodeSet* set : m_nodeSets)
    {
        // A set whose graph was cleared under it no longer holds its link.
        if (!set || !set->m_link || set->m_links.Count() == 0)
            continue;
        if (reserved)
            set->m_link->m_flags |= LF_RESERVED_METALINK;
        else
            set->m_link->m_flags &= ~uint32_t(LF_RESERVED_METALINK);
    }
}

void CMetalinkDefinition::Reserve()
{
    // Set even when no link exists in a graph, since FindMetalinkAt reads this field to pass over
    // reserved definitions.
    m_reserved = true;
    SetLinksReserved(true);
}

void CMetalinkDefinition::UnReserve()
{
    m_reserved = false;
    SetLinksReserved(false);
}

void CMetalinkDefinition::ClearNodeSets(CAreaDescription& area)
{
    for (uint32_t i = 0; i < MAX_NODE_SETS; ++i)
    {
        CMetalinkNodeSet*& set = m_nodeSets[i];
        if (!set)
            continue;
        // Only from the graph that still holds it: a cleared graph has dropped
        // the set and freed its elements, and a graph made since (generated
        // or loaded while populated) never had it.
        CNavigationGraph* graph = area.GetGraph(i);
        // The removal needs the set's contents, so it comes before the delete. The set is deleted
        // whether or not the graph still holds it, and the emptied slot makes a second call
        // harmless.
        if (graph && MetalinkSetRegistered(*graph, set))
            set->DynamicRemoval(*graph);
        delete set;
        set = nullptr;
    }
}

void CMetalinkDefinition::Clear()
{
    // Must come before m_flags is zeroed, because SetLinksReserved returns early without
    // APPLY_ON_PATHFIND and the links would keep their reserved flag.
    if (m_reserved)
        UnReserve();
    m_group = NO_GROUP;
    m_graphs = 0;
    m_script = NO_SCRIPT;
    m_flags = 0;
}

// --- Graph elements ---

CMetalinkNodeSet* CMetaLink::DynamicAddition(CAreaDescription* area, CNavigationGraph* graph, uint32_t index)
{
    // The index is not checked here, so it must name an existing definition. A script makes this a
    // meta-connection, which gets a CMetaLink with the path hooks; otherwise a plain CPathLink is
    // enough.
    const CMetalinkDefinition& definition = *area->GetMetalinksManager().GetDefinition(index);
    const bool connection = definition.m_script != CMetalinkDefinition::NO_SCRIPT;

    CMetalinkNodeSet* set = new CMetalinkNodeSet(index);
    set->DynamicAddition(*graph);
    const uint32_t nodeFlags = connection ? METALINK_NODE_FLAGS | NF_METACONNECTION_END : METALINK_NODE_FLAGS;
    CPathNode* start = set->DynamicAddNode(*graph, definition.m_from, nodeFlags);
    CPathNode* end = set->DynamicAddNode(*graph, definition.m_to, nodeFlags);

    CMetaLink* metaLink = nullptr;
    CPathLink* link;
    if (connection)
    {
        metaLink = new CMetaLink();
        link = metaLink;
    }
    else
    {
        link = new CPathLink();
    }
    // The set id fills the upper 16 bits and the set's current link count the lower ones. Set 3
    // with no links yet gives 0x30000.
    link->m_id = (uint32_t(set->m_setId) << 16) | set->m_links.Count();
    link->m_flags = connection ? METALINK_CONNECTION_LINK_FLAGS : METALINK_PLAIN_LINK_FLAGS;
    // Negative or NaN: the distance between the ends.
    if (definition.m_cost >= 0.0f)
    {
        link->m_nodeA = start;
        link->m_nodeB = end;
        link->m_cost = definition.m_cost;
    }
    else
    {
        link->SetNodes(start, end);
    }
    link->m_pathMarking = 0.0f;
    set->DynamicAddLink1Sided(*graph, start, end, link);
    if (metaLink)
    {
        // The index leads the hooks back to the definition. Only a connection's link is stored in
        // the set, so SetLinksReserved never flags a plain one.
        metaLink->m_index = index;
        set->m_link = metaLink;
    }

    set->ConnectNodeToGraph(*area, *graph, start, METALINK_MAX_CONNECTIONS);
    set->ConnectNodeToGraph(*area, *graph, end, METALINK_MAX_CONNECTIONS);
    graph->ReviseNode(start);
    graph->ReviseNode(end);
    graph->RecheckConsistency();
    return set;
}

bool CMetaLink::OnMarkOnPath(CPathfindData& data)
{
    data.m_pathFlags |= CPathfindData::PATH_HOLDS_METALINK | CPathfindData::PATH_CUSTOM_LINK_AHEAD;
    // Goes through the manager rather than the definition, so that the other members of its group
    // are reserved as well.
    if (CAreaDescription* area = GPathfindManager.GetNavmesh())
        area->GetMetalinksManager().ReserveMetalink(m_index);
    return true;
}

bool CMetaLink::OnUnmarkFromPath(CPathfindData&)
{
    if (CAreaDescription* area = GPathfindManager.GetNavmesh())
        area->GetMetalinksManager().UnReserveMetalink(m_index);
    return true;
}

bool CMetaLink::OnVisited(CPathfindData& data)
{
    data.UnmarkCustomLinkManually();
    // Written after the unmark call and before Run, so the index is already in the path data when
    // the script is noticed.
    data.m_reservedMetalink = int32_t(m_index);
    if (CAreaDescription* area = GPathfindManager.GetNavmesh())
    {
        if (CMetalinkDefinition* definition = area->GetMetalinksManager().GetDefinition(m_index))
            definition->Run(data);
    }
    return true;
}

// --- Manager ---

CMetalinksManager::~CMetalinksManager() { DepopulateArea(); }

// Overwrites the slots without freeing them, so they must be null on entry. A mask of 0x5 with
// three graphs fills slots 0 and 2.
void CMetalinksManager::AddToGraphs(uint32_t index)
{
    const uint32_t graphs = m_definitions[index].m_graphs;
    const uint32_t limit = MetalinkGraphLimit(*m_area);
    for (uint32_t i = 0; i < limit; ++i)
    {
        if (graphs & (1u << i))
            m_definitions[index].m_nodeSets[i] = CMetaLink::DynamicAddition(m_area, m_area->GetGraph(i), index);
    }
}

uint32_t CMetalinksManager::AddMetalink(const CMetalinkDefinition& definition)
{
    const uint32_t index = m_definitions.Count();
    m_definitions.PushBack(definition);
    CMetalinkDefinition& added = m_definitions[index];
    added.m_reserved = false;
    // The copy may carry set pointers from the definition passed in; each set is deleted through
    // its slot, so two definitions must not share one.
    for (CMetalinkNodeSet*& set : added.m_nodeSets)
        set = nullptr;
    if (added.m_group != CMetalinkDefinition::NO_GROUP)
        m_groups.Insert(SGroupEntry{added.m_group, index});
    // Before Initialize the definition is only recorded; Initialize later puts it into the finder
    // and the graphs.
    if (!m_initialised)
        return index;
    if (added.m_flags & CMetalinkDefinition::APPLY_ON_PATHFOLLOW)
        m_finder.AddDynamicElement(CMatelinkFinderElement{added.m_from, index});
    if (added.m_flags & CMetalinkDefinition::APPLY_ON_PATHFIND)
        AddToGraphs(index);
    return index;
}

void CMetalinksManager::RemoveMetalink(uint32_t index)
{
    if (index >= m_definitions.Count() || m_definitions[index].IsCleared())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Warning: no metalink %u to remove\n", index);
        return;
    }
    CMetalinkDefinition& definition = m_definitions[index];
    if (m_initialised)
    {
        // The tree descends by the key of the element given, so m_from must not have changed since
        // the insertion.
        if (definition.m_flags & CMetalinkDefinition::APPLY_ON_PATHFOLLOW)
            m_finder.RemoveDynamicElement(CMatelinkFinderElement{definition.m_from, index});
        if (definition.m_flags & CMetalinkDefinition::APPLY_ON_PATHFIND)
            definition.ClearNodeSets(*m_area);
    }
    if (definition.m_group != CMetalinkDefinition::NO_GROUP)
    {
        const SGroupEntry key{definition.m_group, index};
        // LowerBound only gives a starting place; the walk through the group's run finds the pair
        // with this index.
        for (uint32_t i = m_groups.LowerBound(key); i < m_groups.Count() && m_groups[i].m_group == key.m_group; ++i)
        {
            if (m_groups[i].m_index == index)
            {
                m_groups.RemoveAt(i);
                break;
            }
        }
    }
    // Comes last, since the steps above read the flags and group. The slot stays in the array, so
    // the indices held by links, finder elements and group pairs remain valid.
    definition.Clear();
}

// Reservation is a flag, not a count: one release frees the whole group, however many reservations
// came before.
void CMetalinksManager::SetReserved(uint32_t index, bool reserved)
{
    CMetalinkDefinition* definition = GetDefinition(index);
    if (!definition)
        return;
    const auto apply = [reserved](CMetalinkDefinition& member)
    {
        if (reserved)
            member.Reserve();
        else
            member.UnReserve();
    };
    if (definition->m_group == CMetalinkDefinition::NO_GROUP)
    {
        apply(*definition);
        return;
    }
    // The group's pairs, found by halving for their first and past their last.
    const SGroupEntry key{definition->m_group, 0};
    const uint32_t first = m_groups.LowerBound(key);
    // Comparing with <= makes the search stop past the last equal group. For groups 2, 5, 5, 9 and
    // key 5, first is 1 and last is 3.
    const uint32_t last =
        m_groups.LowerBound(key, [](const SGroupEntry& a, const SGroupEntry& b) { return a.m_group <= b.m_group; });
    for (uint32_t i = first; i < last; ++i)
        apply(m_definitions[m_groups[i].m_index]);
}

void CMetalinksManager::ReserveMetalink(uint32_t index) { SetReserved(index, true); }
void CMetalinksManager::UnReserveMetalink(uint32_t index) { SetReserved(index, false); }

uint32_t CMetalinksManager::FindMetalinkAt(const Vec3& p, float radius, uint32_t graphs) const
{
    if (m_finder.Empty())
        return NO_METALINK;
    const auto accept = [this, graphs](const CMatelinkFinderElement& element)
    {
        const CMetalinkDefinition& definition = m_definitions[element.m_index];
        // A rejected element does not shorten the search distance, so a reserved start nearby does
        // not hide a free one farther off.
        return (definition.m_graphs & graphs) != 0 && !definition.m_reserved;
    };
    CMatelinkFinderElement found{};
    float foundSquared = 0.0f;
    // The tree compares squared distances strictly: radius 3 gives a limit of 9, and a start
    // exactly 3 away is not found.
    if (!m_finder.NearestNeighbor(p, radius * radius, accept, found, foundSquared))
        return NO_METALINK;
    return found.m_index;
}

CMetalinkDefinition* CMetalinksManager::GetDefinition(uint32_t index)
{
    return index < m_definitions.Count() ? &m_definitions[index] : nullptr;
}

void CMetalinksManager::Initialize()
{
    // A second run would overwrite the filled node set slots.
    if (m_initialised)
        return;
    // Gathered first so that the finder is built in one go around medians; single insertions never
    // rebalance. The build may reorder the elements, as each carries its own index.
    TDynArray<CMatelinkFinderElement> elements;
    for (uint32_t i = 0; i < m_definitions.Count(); ++i)
    {
        const CMetalinkDefinition& definition = m_definitions[i];
        if (definition.m_flags & CMetalinkDefinition::APPLY_ON_PATHFOLLOW)
            elements.PushBack(CMatelinkFinderElement{definition.m_from, i});
        if (definition.m_flags & CMetalinkDefinition::APPLY_ON_PATHFIND)
            AddToGraphs(i);
    }
    if (!elements.Empty())
    {
        KD::KDEntry<CMatelinkFinderElement> entry{elements.Data(), elements.Data() + elements.Count()};
        m_finder.Build(entry);
    }
    m_initialised = true;
}

// Definitions and groups are kept, so Initialize can populate the area again. Removed definitions
// have no flags left and are skipped.
void CMetalinksManager::DepopulateArea()
{
    for (CMetalinkDefinition& definition : m_definitions)
    {
        if (definition.m_flags & CMetalinkDefinition::APPLY_ON_PATHFIND)
            definition.ClearNodeSets(*m_area);
    }
    m_finder.Clear();
    m_initialised = false;
}

void CMetalinksManager::OnAreaShutdown()
{
    DepopulateArea();
    // Cleared after the depopulation, which needs the definitions to reach their node sets. With
    // none left, the destructor's own DepopulateArea no longer touches the area.
    m_definitions.Clear();
    m_groups.Clear();
}

} // namespace PathLib
