// The graph traversals. Each traversal that needs fresh node data (FindPath,
// ConsistencyCheck) takes a new search number; a node whose visited mark is
// not that number has not been reached yet, whatever its search data says.
// The open list is empty whenever no traversal runs.
//
// The parents of a traversal form a tree rooted at the start. While every
// step (link cost plus path marking) is 0 or more, a node's g is never below
// its parent's, so a cheaper route can never reach an ancestor of the node
// it leaves: a relaxation that would give a node one of its own descendants
// as parent proves a loop of negative cost, over which the search would
// lower the costs without end. The traversal then stops as one that found
// nothing, and the tree, whose parents the read-out follows, stays a tree.
// A loop of negative cost holds a negative step, so the walk up the tree
// that tells is taken only once the traversal has met one: searches over
// ordinary costs pay a comparison per link, not a walk per reopening.

#include "src/pathlib/SearchEngine.h"

#include "src/pathlib/NavigationGraph.h"

namespace PathLib
{

namespace
{

bool SearchLinkPasses(const CPathLink* link, uint32_t required, uint32_t forbidden)
{
    return (link->m_flags & forbidden) == 0 && (link->m_flags & required) == required;
}

// Whether node is ancestor or the node itself in the current traversal's tree.
bool SearchIsOnPathTo(const CSearchNode* node, const CSearchNode* descendant)
{
    for (const CSearchNode* step = descendant; step; step = step->m_parent)
    {
        if (step == node)
            return true;
    }
    return false;
}

} // namespace

void CConsistencyCheckData::Init()
{
    if (m_targets.Empty())
        return;
    m_start = m_targets.Back();
    m_targets.PopBack();
    m_reached.PushBack(m_start);
}

void CSearchEngine::OpenStart(CPathNode* start)
{
    start->m_parent = nullptr;
    start->m_g = 0.0f;
    start->m_f = 0.0f;
    m_openList.PushHeap(&start->GetSearchNode());
    start->m_visitedMark = m_searchNumber;
    m_negativeStepSeen = false;
}

template <class TEstimate>
bool CSearchEngine::Expand(CPathNode* current, uint32_t required, uint32_t forbidden, const TEstimate& estimate)
{
    for (CPathLink* link : current->m_links)
    {
        if (!SearchLinkPasses(link, required, forbidden))
            continue;
        CPathNode* other = link->GetOther(current);
        const float step = link->m_cost + link->m_pathMarking;
        const float g = step + current->m_g;
        if (step < 0.0f)
            m_negativeStepSeen = true;
        if (other->m_visitedMark != m_searchNumber)
        {
            other->m_visitedMark = m_searchNumber;
            other->m_g = g;
            other->m_f = g + estimate(other);
            other->m_parent = &current->GetSearchNode();
            m_openList.PushHeap(&other->GetSearchNode());
        }
        else if (g < other->m_g)
        {
            if (m_negativeStepSeen && SearchIsOnPathTo(&other->GetSearchNode(), &current->GetSearchNode()))
                return false;
            other->m_g = g;
            other->m_f = g + estimate(other);
            other->m_parent = &current->GetSearchNode();
            // A node already taken out is opened again.
            const int32_t index = m_openList.FindIndex(&other->GetSearchNode());
            if (index >= 0)
                m_openList.UpdateHeapElement(uint32_t(index));
            else
                m_openList.PushHeap(&other->GetSearchNode());
        }
    }
    return true;
}

bool CSearchEngine::FindPath(CSearchData& data)
{
    CPathNode* goal = data.m_goal;
    if (!data.m_start || !goal)
        return false;
    ++m_searchNumber;
    goal->m_targetMark = m_searchNumber;
    OpenStart(data.m_start);

    const Vec3 goalPosition = goal->m_position;
    const auto estimate = [&goalPosition](const CPathNode* node) { return (node->m_position - goalPosition).Length(); };
    while (!m_openList.Empty())
    {
        CPathNode* current = CPathNode::FromSearchNode(m_openList.PopHeap());
        if (current->m_targetMark == m_searchNumber)
        {
            // The parents lead from the goal back to the start; paths of any
            // length are read out.
            uint32_t count = 0;
            for (const CSearchNode* node = current; node; node = node->m_parent)
                ++count;
            data.m_path.Resize(count);
            for (CSearchNode* node = current; node; node = node->m_parent)
                data.m_path[--count] = CPathNode::FromSearchNode(node);
            m_openList.Clear();
            return true;
        }
        if (!Expand(current, data.m_requiredFlags, data.m_forbiddenFlags, estimate))
            break;
    }
    m_openList.Clear();
    return false;
}

void CSearchEngine::PaintColor(CBrowseData& data)
{
    if (!data.m_start)
        return;
    const int16_t colour = data.m_start->m_colour;
    // The f values left from earlier searches only decide the order.
    m_openList.PushHeap(&data.m_start->GetSearchNode());
    while (!m_openList.Empty())
    {
        CPathNode* current = CPathNode::FromSearchNode(m_openList.PopHeap());
        for (CPathLink* link : current->m_links)
        {
            if (!SearchLinkPasses(link, data.m_requiredFlags, data.m_forbiddenFlags))
                continue;
            CPathNode* other = link->GetOther(current);
            if (other->m_colour != colour)
            {
                other->m_colour = colour;
                m_openList.PushHeap(&other->GetSearchNode());
            }
        }
    }
}

bool CSearchEngine::ConsistencyCheck(CConsistencyCheckData& data)
{
    data.Init();
    if (!data.m_start)
        return false;
    // Only the start was given: nothing is left to reach.
    if (data.m_targets.Empty())
        return true;
    ++m_searchNumber;
    for (CPathNode* target : data.m_targets)
        target->m_targetMark = m_searchNumber;
    OpenStart(data.m_start);

    const Vec2 reference = data.m_referencePoint;
    const auto estimate = [&reference](const CPathNode* node)
    { return Vec2(node->m_position.x - reference.x, node->m_position.y - reference.y).Length(); };
    while (!m_openList.Empty())
    {
        CPathNode* current = CPathNode::FromSearchNode(m_openList.PopHeap());
        if (current->m_targetMark == m_searchNumber)
        {
            data.m_reached.PushBack(current);
            const int32_t index = data.m_targets.FindIndex(current);
            if (index >= 0)
                data.m_targets.RemoveAt(uint32_t(index));
            current->m_targetMark = uint32_t(-1);
            if (data.m_targets.Empty())
            {
                m_openList.Clear();
                return true;
            }
        }
        if (!Expand(current, data.m_requiredFlags, data.m_forbiddenFlags, estimate))
            break;
    }
    m_openList.Clear();
    return false;
}

void CSearchEngine::RegainConsistancyCheck(const TPathNodeList& nodes)
{
    for (CPathNode* node : nodes)
    {
        CBrowseData browse;
        browse.m_start = node;
        browse.m_requiredFlags = LF_CLEAR;
        browse.m_forbiddenFlags = LF_MARKED_FOR_DELETION | LF_BLOCKED | LF_RESERVED_METALINK;
        PaintColor(browse);
    }
}

} // namespace PathLib
