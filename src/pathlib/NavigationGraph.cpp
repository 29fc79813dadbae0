// The waypoint graph's elements and its structural operations: linking,
// merging, growing and compacting the static arrays, and resolving element
// ids of static elements and of registered node sets.

#include "src/pathlib/NavigationGraph.h"

#include "core/files/File.h"
#include "core/log/Assert.h"
#include "core/log/Log.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NodeFinder.h"
#include "src/pathlib/NodeSet.h"
#include "src/pathlib/SearchEngine.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace PathLib
{
namespace
{
// Removes the first occurrence of link from a list, keeping the order.
void GraphRemoveFromList(TPathLinkList& list, const CPathLink* link)
{
    for (uint32_t i = 0; i < list.Count(); ++i)
    {
        if (list[i] == link)
        {
            list.RemoveAt(i);
            return;
        }
    }
}

// Index of node in the static array [first, first + count), or -1 when the
// node lives elsewhere (a node set).
int64_t GraphStaticIndex(const CPathNode* node, const CPathNode* first, uint32_t count)
{
    // std::less gives a total order even for pointers into different allocations, where the
    // built-in < has no specified result; node may well belong to a node set.
    std::less<const CPathNode*> less;
    if (less(node, first) || !less(node, first + count))
        return -1;
    return node - first;
}

// Whether every element's id is its index, as compaction leaves them.
template <class TArray>
bool GraphIdsAreIndices(const TArray& elements)
{
    for (uint32_t i = 0; i < elements.Count(); ++i)
    {
        if (elements[i].m_id != i)
            return false;
    }
    return true;
}

// A static link whose node B, a static node, does not list it (a one-sided
// link), with B's index: B's own list cannot repoint it when B moves.
struct SGraphUnlistedEnd
{
    // The link is held by address, so a list of these entries is only good until the link array is
    // compacted or moved.
    CPathLink* m_link;
    uint32_t m_nodeB;
};

TDynArray<SGraphUnlistedEnd> GraphUnlistedEnds(CNavigationGraph::TLinkArray& links, const CPathNode* first,
                                               uint32_t count)
{
    TDynArray<SGraphUnlistedEnd> unlisted;
    for (CPathLink& link : links)
    {
        // A missing node B counts as living elsewhere, so such a link is not collected.
        const int64_t index = link.m_nodeB ? GraphStaticIndex(link.m_nodeB, first, count) : -1;
        if (index >= 0 && link.m_nodeB->m_links.FindIndex(&link) < 0)
            unlisted.PushBack({&link, uint32_t(index)});
    }
    return unlisted;
}
} // namespace

// --- CGraphElement ---

bool CGraphElement::Load(IFile& file) { return file.Read(&m_flags, 4) == 4; }

// Only the four bytes of flags are written, raw; the id is not stored. Load reads the same four
// bytes, so the two must change together.
bool CGraphElement::Save(IFile& file) const { return file.Write(&m_flags, 4) == 4; }

// --- CPathNode ---

CPathNode::CPathNode(uint32_t id, const Vec3& position, uint32_t flags)
    : CGraphElement(id, flags)
    , m_position(position)
{
}

// The search state starts fresh instead of being copied. The link list is copied as pointers, so
// the links themselves still name the old node until NotifyAddressChange or OnAddressChange
// repoints them.
CPathNode::CPathNode(const CPathNode& other)
    : CGraphElement(other)
    , CSearchNode()
    , m_position(other.m_position)
    , m_links(other.m_links)
    , m_colour(other.m_colour)
{
}

void CPathNode::CopyFrom(const CPathNode& other, CNavigationGraph& graph)
{
    CGraphElement::CopyFrom(other);
    m_position = other.m_position;
    m_colour = other.m_colour;
    m_links.Clear();
    for (const CPathLink* link : other.m_links)
    {
        // Links are matched by id, because the other node's pointers lead into its own graph. This
        // graph's links must therefore be in place first; an id it cannot resolve is left out of
        // the list.
        if (CPathLink* mine = graph.GetLink(link->m_id))
            m_links.PushBack(mine);
    }
}

CPathLink* CPathNode::GetLinkTo(const CPathNode* node) const
{
    for (CPathLink* link : m_links)
    {
        if (link->GetOther(this) == node)
            return link;
    }
    return nullptr;
}

void CPathNode::MarkForDeletion()
{
    // Nothing is detached or freed here: the node and its links stay usable until DeleteMarked
    // compacts the arrays.
    m_flags |= NF_MARKED_FOR_DELETION;
    for (CPathLink* link : m_links)
        link->m_flags |= LF_MARKED_FOR_DELETION;
}

void CPathNode::Unlink()
{
    for (CPathLink* link : m_links)
    {
        link->m_flags |= LF_MARKED_FOR_DELETION;
        // The link takes itself out of the far node's list and drops both ends, but leaves this
        // node's list alone, which is being iterated. That is why the list is cleared only after
        // the loop.
        link->OnUnlink(this);
    }
    m_links.Clear();
}

void CPathNode::OnUnlink(CPathLink* link) { GraphRemoveFromList(m_links, link); }

void CPathNode::MergeWith(CPathNode& target)
{
    // A link moves to the target unless it is marked, joins the two nodes, or would duplicate a
    // live link of the target. Say this node links to the target, X and Y, and the target already
    // links to X: only the link to Y moves, and the other two are marked together with this node.
    uint32_t i = 0;
    while (i < m_links.Count())
    {
        CPathLink* link = m_links[i];
        if (link->m_flags & LF_MARKED_FOR_DELETION)
        {
            ++i;
            continue;
        }
        CPathNode* other = link->GetOther(this);
        if (other == &target)
        {
            ++i;
            continue;
        }
        bool targetHasIt = false;
        for (const CPathLink* own : target.m_links)
        {
            // A marked link of the target does not count as a connection, since it is about to go;
            // the link from this node then takes its place.
            if (!(own->m_flags & LF_MARKED_FOR_DELETION) && own->GetOther(&target) == other)
            {
                targetHasIt = true;
                break;
            }
        }
        if (targetHasIt)
        {
            ++i;
            continue;
        }
        target.m_links.PushBack(link);
        link->OnAddressChange(this, &target);
        // The index is not advanced here, because removal brings the next link into slot i.
        m_links.RemoveAt(i);
    }
    // This has to come after the loop: the moved links have left the list by now, so only the ones
    // left behind are marked.
    MarkForDeletion();
}

void CPathNode::NotifyAddressChange(CPathNode* newAddress)
{
    // Only the links' ends are repointed; moving the record is up to the caller. Call it while
    // this node still has its link list, before its contents are moved out.
    for (CPathLink* link : m_links)
        link->OnAddressChange(this, newAddress);
}

void CPathNode::OnAddressChange(CPathLink* oldLink, CPathLink* newLink)
{
    for (CPathLink*& link : m_links)
    {
        if (link == oldLink)
        {
            link = newLink;
            return;
        }
    }
}

// --- CPathLink ---

void CPathLink::CalculateCost()
{
    // The cost is the straight distance between the ends, so (0,0,0) to (3,4,0) costs 5. A link
    // missing an end costs 0.
    m_cost = (m_nodeA && m_nodeB) ? (m_nodeA->m_position - m_nodeB->m_position).Length() : 0.0f;
}

void CPathLink::Unlink()
{
    if (m_nodeA)
        m_nodeA->OnUnlink(this);
    // A link with the same node at both ends is taken out of that node's list just once.
    if (m_nodeB && m_nodeB != m_nodeA)
        m_nodeB->OnUnlink(this);
    m_nodeA = nullptr;
    m_nodeB = nullptr;
}

void CPathLink::OnUnlink(CPathNode* node)
{
    // Called by a node that is dropping its whole list, so only the other end is told. The far end
    // must be looked up before the ends are set to null below.
    if (CPathNode* other = GetOther(node); other && other != node)
        other->OnUnlink(this);
    m_nodeA = nullptr;
    m_nodeB = nullptr;
}

void CPathLink::NotifyAddressChange(CPathLink* newAddress)
{
    if (m_nodeA)
        m_nodeA->OnAddressChange(this, newAddress);
    if (m_nodeB && m_nodeB != m_nodeA)
        m_nodeB->OnAddressChange(this, newAddress);
}

void CPathLink::OnAddressChange(CPathNode* oldNode, CPathNode* newNode)
{
    // Any node that is not end A is taken to be end B, so oldNode must be one of the two ends; an
    // unrelated node would overwrite B.
    if (m_nodeA == oldNode)
        m_nodeA = newNode;
    else
        m_nodeB = newNode;
}

void CPathLink::CopyFrom(const CPathLink& other, CNavigationGraph& graph)
{
    CGraphElement::CopyFrom(other);
    m_cost = other.m_cost;
    // The path marking is reset, not taken over from the other link.
    m_pathMarking = 0.0f;
    // Ends are resolved by id in the receiving graph, so its nodes must exist before its links are
    // copied; an unknown id leaves that end null.
    m_nodeA = other.m_nodeA ? graph.GetNode(other.m_nodeA->m_id) : nullptr;
    m_nodeB = other.m_nodeB ? graph.GetNode(other.m_nodeB->m_id) : nullptr;
}

// --- CNavigationGraph ---

CNavigationGraph::CNavigationGraph(CAreaDescription* area, uint32_t graphIndex, uint32_t serial, float agentSize)
    : m_area(area)
    , m_graphIndex(graphIndex)
    , m_serial(serial)
    , m_agentSize(agentSize)
{
    // The graph owns the search engine and frees it in the destructor.
    m_searchEngine = new CSearchEngine(this);
}

CNavigationGraph::~CNavigationGraph()
{
    delete m_nodeFinder;
    delete m_searchEngine;
}

CPathNode* CNavigationGraph::GetNode(uint32_t id)
{
    // Ids up to 0xFFFF are indices into the static array. Above that, the upper 16 bits pick the
    // node set and the lower 16 the position in it: 0x00020005 is node 5 of set 2. An unknown set
    // or a position past its end gives null.
    if (id <= 0xFFFF)
        return id < m_nodes.Count() ? &m_nodes[id] : nullptr;
    const SNodeSetEntry* entry = m_nodeSets.Find(SNodeSetEntry{uint16_t(id >> 16), nullptr});
    if (entry == m_nodeSets.end())
        return nullptr;
    const uint32_t index = id & 0xFFFF;
    return index < entry->m_set->m_nodes.Count() ? entry->m_set->m_nodes[index] : nullptr;
}

CPathLink* CNavigationGraph::GetLink(uint32_t id)
{
    if (id <= 0xFFFF)
        return id < m_links.Count() ? &m_links[id] : nullptr;
    const SNodeSetEntry* entry = m_nodeSets.Find(SNodeSetEntry{uint16_t(id >> 16), nullptr});
    if (entry == m_nodeSets.end())
        return nullptr;
    const uint32_t index = id & 0xFFFF;
    return index < entry->m_set->m_links.Count() ? entry->m_set->m_links[index] : nullptr;
}

void CNavigationGraph::ReserveNodes(uint32_t capacity)
{
    if (capacity > m_nodes.Capacity())
        GrowNodesTo(capacity);
}

void CNavigationGraph::ReserveLinks(uint32_t capacity)
{
    if (capacity > m_links.Capacity())
        GrowLinksTo(capacity);
}

CPathNode* CNavigationGraph::AppendNode(const Vec3& position, uint32_t flags)
{
    // The array is never grown here, because links, the finder and the dirty set hold raw node
    // addresses that a reallocation would break. A full array gives null, and GrowNodesTo is the
    // way to enlarge it.
    if (m_nodes.Count() + 1 > m_nodes.Capacity())
        return nullptr;
    m_nodes.PushBack(CPathNode(m_nodes.Count(), position, flags));
    CPathNode* node = &m_nodes.Back();
    if (m_nodeFinder)
        m_nodeFinder->GetTree().AddDynamicElement(node);
    return node;
}

CPathNode* CNavigationGraph::CreateNode(const Vec3& position, uint32_t flags, uint32_t /*unused*/)
{
    CPathNode* node = AppendNode(position, flags);
    // Unlike PatchAddNode, this puts the new node into the dirty set.
    if (node)
        AddDirtyNode(node);
    return node;
}

CPathNode* CNavigationGraph::PatchAddNode(const Vec3& position, uint32_t flags)
{
    if (m_nodes.Count() + 1 > m_nodes.Capacity())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "PathLib critical warning! Nodes buffer overflow.\n");
        return nullptr;
    }
    return AppendNode(position, flags);
}

CPathLink* CNavigationGraph::AppendLink(CPathNode* a, CPathNode* b, uint32_t flags)
{
    // The new id is the count before the append, which keeps ids equal to indices. Callers make
    // sure there is room first, as node lists hold link addresses.
    m_links.PushBack(CPathLink(m_links.Count(), flags, a, b));
    CPathLink* link = &m_links.Back();
    a->m_links.PushBack(link);
    b->m_links.PushBack(link);
    return link;
}

CPathLink* CNavigationGraph::ConnectNodes(CPathNode* a, CPathNode* b, uint32_t flags)
{
    if (m_links.Count() + 1 > m_links.Capacity())
    {
        GDoWarning("src/pathlib/astarpathfinding", 1639, "OUT OF LINKS ARRAY!\n");
        // Growing moves every static link. The node lists are repointed, but link pointers the
        // caller kept from earlier go stale; a and b stay valid, since nodes do not move.
        GrowLinksArray();
    }
    CPathLink* link = AppendLink(a, b, flags);
    AddDirtyNode(a);
    AddDirtyNode(b);
    return link;
}

void CNavigationGraph::ConnectNodes(CPathLink* link, CPathNode* a, CPathNode* b, uint32_t flags)
{
    // The link must leave its old ends' lists before it gets new ones, or those nodes would go on
    // listing a link that no longer touches them.
    link->Unlink();
    link->m_flags = flags;
    link->SetNodes(a, b);
    a->m_links.PushBack(link);
    b->m_links.PushBack(link);
    AddDirtyNode(a);
    AddDirtyNode(b);
}

CPathLink* CNavigationGraph::PatchAddLink(CPathNode* a, CPathNode* b, uint32_t flags)
{
    if (m_links.Count() + 1 > m_links.Capacity())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "PathLib critical warning! Links buffer overflow.\n");
        return nullptr;
    }
    return AppendLink(a, b, flags);
}

void CNavigationGraph::GrowNodesArray()
{
    GLogSystem.PrintF(nullptr, LOG_WARNING,
                      "PathLib WARNING! Nodes buffer run out of place, and reallocation was needed. This impacts graph "
                      "generation performance, so better increase nodes buffer extra count in graph generation "
                      "parameters.\n");
    // Spare room of at least the current count is left as it is: 10 nodes with capacity 10 grow to
    // 20, with capacity 30 nothing moves.
    if (m_nodes.Capacity() < 2 * m_nodes.Count())
        GrowNodesTo(2 * m_nodes.Count());
}

void CNavigationGraph::GrowLinksArray()
{
    GLogSystem.PrintF(nullptr, LOG_WARNING,
                      "PathLib WARNING! Links buffer run out of place, and reallocation was needed. This impacts graph "
                      "generation performance, so better increase links buffer extra count in graph generation "
                      "parameters.\n");
    GrowLinksTo(2 * m_links.Count());
}

void CNavigationGraph::GrowNodesTo(uint32_t capacity)
{
    TNodeArray moved;
    // The full capacity is reserved up front because the loop hands out addresses in the new
    // storage before the nodes are there; a reallocation midway would break them.
    moved.Reserve(capacity);
    CPathNode* const oldFirst = m_nodes.Data();
    const uint32_t count = m_nodes.Count();
    // This must be collected before anything moves, as it finds each node B by its old address.
    const TDynArray<SGraphUnlistedEnd> unlisted = GraphUnlistedEnds(m_links, oldFirst, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Links are repointed while node i still holds its list; after the move below the list may
        // be gone.
        m_nodes[i].NotifyAddressChange(moved.Data() + i);
        moved.PushBack(std::move(m_nodes[i]));
    }
    for (const SGraphUnlistedEnd& end : unlisted)
        end.m_link->m_nodeB = moved.Data() + end.m_nodeB;
    // Dirty entries keep their order: ids do not change.
    for (CPathNode*& dirty : m_dirtyNodes)
    {
        // The address is turned into an index and back. Dirty nodes that belong to node sets give
        // -1 and keep their address, since they did not move.
        const int64_t index = GraphStaticIndex(dirty, oldFirst, count);
        if (index >= 0)
            dirty = moved.Data() + index;
    }
    m_nodes = std::move(moved);
    // The finder holds the old node addresses, so it is refilled from the new array. A graph
    // without one does not gain one.
    if (m_nodeFinder)
        ComputeNodeFinder();
}

void CNavigationGraph::GrowLinksTo(uint32_t capacity)
{
    TLinkArray moved;
    moved.Reserve(capacity);
    for (uint32_t i = 0; i < m_links.Count(); ++i)
    {
        // The nodes' lists are switched to the slot the link is about to take, which is why the
        // capacity has to be reserved first.
        m_links[i].NotifyAddressChange(moved.Data() + i);
        moved.PushBack(m_links[i]);
        // The marking is assigned separately so that it survives the move whatever the link's copy
        // does with it.
        moved.Back().m_pathMarking = m_links[i].m_pathMarking;
    }
    m_links = std::move(moved);
}

void CNavigationGraph::MoveNode(CPathNode* node, const Vec3& position)
{
    // The tree is keyed by position, so the node has to be taken out under its old position and
    // put back under the new one.
    if (m_nodeFinder)
        m_nodeFinder->GetTree().RemoveDynamicElement(node);
    node->m_position = position;
    if (m_nodeFinder)
        m_nodeFinder->GetTree().AddDynamicElement(node);
}

void CNavigationGraph::DeleteMarked()
{
    // A node that goes takes its links with it, so that no kept link keeps
    // an end in a dropped record.
    for (CPathNode& node : m_nodes)
    {
        if (node.m_flags & NF_MARKED_FOR_DELETION)
            node.MarkForDeletion();
    }
    // A one-sided link is in the list of its node A only.
    for (const SGraphUnlistedEnd& end : GraphUnlistedEnds(m_links, m_nodes.Data(), m_nodes.Count()))
    {
        // With its node B going, the link must go as well, or it would keep an address in a
        // dropped slot.
        if (m_nodes[end.m_nodeB].m_flags & NF_MARKED_FOR_DELETION)
            end.m_link->m_flags |= LF_MARKED_FOR_DELETION;
    }

    // Links are compacted before nodes, while every node is still at its old address, so the
    // dropped links can be taken out of the nodes' lists.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m_links.Count(); ++i)
    {
        CPathLink& link = m_links[i];
        if (link.m_flags & LF_MARKED_FOR_DELETION)
        {
            link.Unlink();
            continue;
        }
        if (kept != i)
        {
            // The nodes' lists are repointed first, while the record in slot i still names its
            // ends. Slot kept is free by now: its link was dropped or has already moved down.
            link.NotifyAddressChange(&m_links[kept]);
            m_links[kept] = link;
        }
        m_links[kept].m_id = kept;
        ++kept;
    }
    while (m_links.Count() > kept)
        m_links.PopBack();

    const uint32_t count = m_nodes.Count();
    // Collected afresh, because the link compaction above changed the links' addresses.
    const TDynArray<SGraphUnlistedEnd> unlisted = GraphUnlistedEnds(m_links, m_nodes.Data(), count);
    // New index of every old node, -1 for a dropped one.
    TDynArray<int32_t> newIndex;
    newIndex.Reserve(count);
    kept = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        CPathNode& node = m_nodes[i];
        if (node.m_flags & NF_MARKED_FOR_DELETION)
        {
            newIndex.PushBack(-1);
            continue;
        }
        // With nodes 0 to 3 and node 1 marked, the table becomes 0, -1, 1, 2.
        newIndex.PushBack(int32_t(kept));
        if (kept != i)
        {
            node.NotifyAddressChange(&m_nodes[kept]);
            m_nodes[kept] = std::move(node);
        }
        m_nodes[kept].m_id = kept;
        ++kept;
    }
    // The lookup cannot give -1: links whose node B was marked were dropped in the link pass.
    for (const SGraphUnlistedEnd& end : unlisted)
        end.m_link->m_nodeB = &m_nodes[uint32_t(newIndex[end.m_nodeB])];
    // Repoint the dirty set before the tail goes; compaction keeps the order
    // of ids, so the set stays sorted.
    CPathNode* const first = m_nodes.Data();
    // Walking backwards lets an entry be removed without shifting those still to be visited.
    for (uint32_t i = m_dirtyNodes.Count(); i-- > 0;)
    {
        const int64_t index = GraphStaticIndex(m_dirtyNodes[i], first, count);
        if (index < 0)
            continue;
        // A dropped node leaves the dirty set; a kept one is repointed to its new slot. The
        // storage has not been reallocated, so first is still valid.
        if (newIndex[uint32_t(index)] < 0)
            m_dirtyNodes.RemoveAt(i);
        else
            m_dirtyNodes.begin()[i] = first + newIndex[uint32_t(index)];
    }
    while (m_nodes.Count() > kept)
        m_nodes.PopBack();
    IRONVALE_ASSERT(GraphIdsAreIndices(m_nodes) && GraphIdsAreIndices(m_links) &&
                    std::is_sorted(m_dirtyNodes.begin(), m_dirtyNodes.end(), NodesOrder()));

    if (m_nodeFinder)
    {
        // The tree refers to nodes by address, and those have shifted, so the finder is thrown
        // away and built from the compacted array.
        ClearNodeFinder();
        ComputeNodeFinder();
    }
}

void CNavigationGraph::Clear()
{
    // The finder goes first, as it points at the nodes freed next.
    ClearNodeFinder();
    m_nodes = TNodeArray();
    m_links = TLinkArray();
    for (const SNodeSetEntry& entry : m_nodeSets)
        entry.m_set->ClearNodes();
    m_nodeSets.Clear();
    m_dirtyNodes.Clear();
}

void CNavigationGraph::ComputeNodeFinder()
{
    if (!m_nodeFinder)
        m_nodeFinder = new CNodeFinder();
    TDynArray<CPathNode*> nodes;
    nodes.Reserve(m_nodes.Count());
    // Only nodes of the static array are gathered; nodes of registered sets are not.
    for (CPathNode& node : m_nodes)
        nodes.PushBack(&node);
    // An empty graph empties the tree instead of building from no nodes.
    if (nodes.Empty())
        m_nodeFinder->GetTree().Clear();
    else
        m_nodeFinder->Build(nodes);
}

void CNavigationGraph::ClearNodeFinder()
{
    delete m_nodeFinder;
    // The null matters: AppendNode, MoveNode and the growing code test it to decide whether there
    // is a tree to keep up to date.
    m_nodeFinder = nullptr;
}

bool CNavigationGraph::StaticLinksAreSound() const
{
    for (const CPathLink& link : m_links)
    {
        if (!link.m_nodeA || !link.m_nodeB || link.m_nodeA == link.m_nodeB)
            return false;
        // Only node A has to list the link. One-sided links, which node B does not list, are
        // accepted.
        if (link.m_nodeA->m_links.FindIndex(const_cast<CPathLink*>(&link)) < 0)
            return false;
    }
    for (const CPathNode& node : m_nodes)
    {
        for (const CPathLink* link : node.m_links)
        {
            // The reverse check: a link in a node's list must have that node as one of its ends,
            // whether the link is static or from a node set.
            if (link->m_nodeA != &node && link->m_nodeB != &node)
                return false;
        }
    }
    return true;
}

bool CNavigationGraph::Debug_CheckConsistency() const
{
    // This has to pass first, because the line tests below dereference both ends of every link.
    if (!StaticLinksAreSound())
        return false;
    // Without an area there is no geometry to test against, so sound structure alone is enough.
    if (!m_area)
        return true;
    const unsigned flags = GetCollisionFlags() | CAreaDescription::SKIP_OCCLUDERS;
    for (const CPathLink& link : m_links)
    {
        if (!m_area->TestLine(link.m_nodeA->m_position, link.m_nodeB->m_position, 0.0f, flags))
            return false;
    }
    for (const CPathNode& node : m_nodes)
    {
        if (!m_area->TestLocation(node.m_position, 0.0f, flags))
            return false;
    }
    return true;
}

} // namespace PathLib
