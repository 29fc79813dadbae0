// Run-time changes of a waypoint graph: registering node sets, re-testing the
// clearance of links, and the connected-component colours.
//
// Colours: 0 not coloured yet, -1 unusable, above 0 a component. Once the
// graph is painted, every change enters the nodes it touched into the dirty
// set, and RecheckConsistency re-colours only the components those nodes
// belong to now. Floods follow clear links that are neither marked for
// deletion, blocked nor reserved.

#include "src/pathlib/NavigationGraph.h"

#include "core/math/Box.h"
#include "core/math/Geometry2D.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NodeFinder.h"
#include "src/pathlib/NodeSet.h"
#include "src/pathlib/SearchEngine.h"

#include <algorithm>

namespace PathLib
{
namespace
{
constexpr uint32_t DYNAMIC_PAINT_REQUIRED = LF_CLEAR;
constexpr uint32_t DYNAMIC_PAINT_FORBIDDEN = LF_MARKED_FOR_DELETION | LF_BLOCKED | LF_RESERVED_METALINK;
// Links whose clearance is not re-tested at run time.
constexpr uint32_t DYNAMIC_KEEP_LINK = LF_MARKED_FOR_DELETION | LF_CUSTOM;
// How far around a changed box the nodes whose links may cross it are looked
// for: the longest link in the plane, and a storey's step in height.
constexpr float DYNAMIC_QUERY_GROW_XY = 10.0f;
constexpr float DYNAMIC_QUERY_GROW_Z = 2.0f;

// A node takes part in colouring when it is clear and carries none of the
// deletion, blocking and reservation bits.
constexpr uint32_t DYNAMIC_USABLE_MASK = 0x8D;

bool DynamicNodeUsable(const CPathNode* node)
{
    return (node->m_flags & DYNAMIC_USABLE_MASK) == NF_CLEAR;
}

void DynamicFlood(CSearchEngine& engine, CPathNode* start, int16_t colour)
{
    start->m_colour = colour;
    CBrowseData browse;
    browse.m_start = start;
    browse.m_requiredFlags = DYNAMIC_PAINT_REQUIRED;
    browse.m_forbiddenFlags = DYNAMIC_PAINT_FORBIDDEN;
    engine.PaintColor(browse);
}

// Whether the link's height span meets the box's: from below, the box must
// reach the lower end; from above, it may start up to a step over the higher.
bool DynamicSpanMeetsBox(const CPathLink* link, const Box& box)
{
    const float lo = std::min(link->m_nodeA->m_position.z, link->m_nodeB->m_position.z);
    const float hi = std::max(link->m_nodeA->m_position.z, link->m_nodeB->m_position.z);
    if (box.min.z <= lo)
        return box.max.z >= lo;
    return box.min.z <= hi + DYNAMIC_QUERY_GROW_Z;
}
} // namespace

void CNavigationGraph::AddNodeSet(CNodeSet* set)
{
    set->m_setId = ++m_lastSetId;
    m_nodeSets.Insert(SNodeSetEntry{set->m_setId, set});
    ++m_changeCounter;
}

void CNavigationGraph::RemoveNodeSet(CNodeSet* set)
{
    const SNodeSetEntry key{set->m_setId, nullptr};
    const uint32_t position = m_nodeSets.LowerBound(key);
    if (position < m_nodeSets.Count() && m_nodeSets[position].m_setId == set->m_setId)
        m_nodeSets.RemoveAt(position);
    ++m_changeCounter;
}

void CNavigationGraph::AddDirtyNode(CPathNode* node)
{
    if (m_painted)
        m_dirtyNodes.Insert(node);
}

void CNavigationGraph::ReviseLink(CPathLink* link)
{
    CPathNode* a = link->m_nodeA;
    CPathNode* b = link->m_nodeB;
    if (m_area->TestLine(a->m_position, b->m_position, m_agentSize, GetCollisionFlags() | 1))
        link->m_flags |= LF_CLEAR;
    else
        link->m_flags &= ~uint32_t(LF_CLEAR);
    AddDirtyNode(a);
    AddDirtyNode(b);
}

void CNavigationGraph::ReviseNode(CPathNode* node)
{
    bool anyClear = false;
    for (CPathLink* link : node->m_links)
    {
        if ((link->m_flags & DYNAMIC_KEEP_LINK) == 0)
            ReviseLink(link);
        anyClear |= (link->m_flags & LF_CLEAR) != 0;
    }
    if (anyClear)
        node->m_flags |= NF_CLEAR;
    else
        node->m_flags &= ~uint32_t(NF_CLEAR);
}

void CNavigationGraph::ReviseLinks(const Box& box)
{
    const float r = m_agentSize;
    const Box query(box.min - Vec3(DYNAMIC_QUERY_GROW_XY, DYNAMIC_QUERY_GROW_XY, DYNAMIC_QUERY_GROW_Z),
                    box.max + Vec3(DYNAMIC_QUERY_GROW_XY, DYNAMIC_QUERY_GROW_XY, DYNAMIC_QUERY_GROW_Z));
    const Box test(box.min - Vec3(r, r, DYNAMIC_QUERY_GROW_Z), box.max + Vec3(r, r, 0.0f));
    const Vec2 testMin(test.min.x, test.min.y);
    const Vec2 testMax(test.max.x, test.max.y);
    const uint32_t flags = GetCollisionFlags() | 1;

    TDynArray<CPathNode*> nodes;
    if (m_nodeFinder)
        m_nodeFinder->FindNodesInRectangle(query, nodes);
    TPathLinkList links;
    for (CPathNode* node : nodes)
    {
        links = node->m_links;
        // A link left alone keeps its clearance, so it counts as it stands:
        // a node with any clear link stays usable.
        uint32_t f = node->m_flags & ~uint32_t(NF_CLEAR);
        bool changed = false;
        for (CPathLink* link : links)
        {
            CPathNode* other = link->GetOther(node);
            const bool retest = (link->m_flags & DYNAMIC_KEEP_LINK) == 0 && DynamicSpanMeetsBox(link, test) &&
                                Math::LineIntersectsAABBBox2D(Vec2(node->m_position.x, node->m_position.y),
                                                              Vec2(other->m_position.x, other->m_position.y),
                                                              testMin, testMax);
            if (retest)
            {
                const bool had = (link->m_flags & LF_CLEAR) != 0;
                const bool clear = m_area->TestLine(node->m_position, other->m_position, r, flags);
                if (clear != had)
                {
                    link->m_flags ^= LF_CLEAR;
                    changed = true;
                    AddDirtyNode(other);
                }
            }
            f |= link->m_flags & LF_CLEAR;
        }
        if (changed)
        {
            node->m_flags = f;
            AddDirtyNode(node);
        }
    }
    ++m_changeCounter;
}

void CNavigationGraph::PaintGraph()
{
    if (m_painted)
        return;
    for (CPathNode& node : m_nodes)
    {
        if (!DynamicNodeUsable(&node))
            node.m_colour = -1;
        else if (node.m_colour < 1)
            DynamicFlood(*m_searchEngine, &node, int16_t(++m_lastColour));
    }
    m_painted = true;
}

void CNavigationGraph::RecheckConsistency()
{
    for (uint32_t i = m_dirtyNodes.Count(); i-- > 0;)
    {
        CPathNode* node = m_dirtyNodes[i];
        if (!DynamicNodeUsable(node))
        {
            node->m_colour = -1;
            m_dirtyNodes.RemoveAt(i);
        }
    }

    while (m_dirtyNodes.Count() >= 2)
    {
        TPathNodeList dirty;
        dirty.Reserve(m_dirtyNodes.Count());
        for (CPathNode* node : m_dirtyNodes)
            dirty.PushBack(node);
        CConsistencyCheckData data(dirty);
        m_searchEngine->ConsistencyCheck(data);

        CPathNode* start = data.m_start;
        if (start->m_colour < 1)
            start->m_colour = int16_t(++m_lastColour);
        const int16_t c = start->m_colour;

        // What the start still reaches joins its colour.
        for (uint32_t i = 1; i < data.m_reached.Count(); ++i)
        {
            CPathNode* node = data.m_reached[i];
            if (node->m_colour != c)
                DynamicFlood(*m_searchEngine, node, c);
            m_dirtyNodes.Erase(node);
        }

        // Every dirty node still carrying c starts a fresh component; the
        // start is one of them, so the old colour is not kept by any part.
        uint32_t i = 0;
        while (i < m_dirtyNodes.Count())
        {
            CPathNode* node = m_dirtyNodes[i];
            if (node->m_colour != c)
            {
                ++i;
                continue;
            }
            const int16_t d = int16_t(++m_lastColour);
            DynamicFlood(*m_searchEngine, node, d);
            m_dirtyNodes.RemoveAt(i);
            for (uint32_t j = m_dirtyNodes.Count(); j-- > i;)
            {
                if (m_dirtyNodes[j]->m_colour == d)
                    m_dirtyNodes.RemoveAt(j);
            }
        }
    }

    if (m_dirtyNodes.Count() == 1)
    {
        CPathNode* node = m_dirtyNodes[0];
        if (node->m_colour < 1)
            DynamicFlood(*m_searchEngine, node, int16_t(++m_lastColour));
    }
    m_dirtyNodes.Clear();
}

} // namespace PathLib
