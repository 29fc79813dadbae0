// Node sets: ownership of their heap elements, registration in a graph,
// linking their nodes into it and detaching them again.

#include "src/pathlib/NodeSet.h"

#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/NodeFinder.h"

namespace PathLib
{

CNodeSet::~CNodeSet() { ClearNodes(); }

void CNodeSet::ClearNodes()
{
    for (CPathNode* node : m_nodes)
        delete node;
    for (CPathLink* link : m_links)
        DeleteLink(link);
    m_nodes.Clear();
    m_links.Clear();
}

void CNodeSet::DynamicAddition(CNavigationGraph& graph) { graph.AddNodeSet(this); }

CPathNode* CNodeSet::DynamicAddNode(CNavigationGraph& graph, const Vec3& position, uint32_t flags)
{
    const uint32_t id = (uint32_t(m_setId) << 16) | m_nodes.Count();
    CPathNode* node = new CPathNode(id, position, flags | NF_NODESET);
    m_nodes.PushBack(node);
    if (CNodeFinder* finder = graph.GetNodeFinder())
        finder->GetTree().AddDynamicElement(node);
    graph.AddDirtyNode(node);
    return node;
}

void CNodeSet::DynamicAddLink(CNavigationGraph& graph, CPathNode* a, CPathNode* b, CPathLink* link)
{
    a->m_links.PushBack(link);
    b->m_links.PushBack(link);
    m_links.PushBack(link);
    graph.AddDirtyNode(a);
    graph.AddDirtyNode(b);
}

void CNodeSet::DynamicAddLink1Sided(CNavigationGraph& graph, CPathNode* a, CPathNode* b, CPathLink* link)
{
    a->m_links.PushBack(link);
    m_links.PushBack(link);
    graph.AddDirtyNode(a);
    graph.AddDirtyNode(b);
}

void CNodeSet::ConnectNodeToGraph(CAreaDescription& area, CNavigationGraph& graph, CPathNode* node, uint32_t maxLinks)
{
    // One scratch list for every set; empty between calls.
    static TDynArray<CPathNode*> aNodes;
    CNodeFinder* finder = graph.GetNodeFinder();
    if (!finder)
        return;
    finder->FindNodesInRange(node->m_position, 10.0f, aNodes);

    // Set ids are compared in the 15 bits node ids keep for them, on both
    // sides, so that a node is never linked to itself or its set.
    const uint32_t ownSet = m_setId & 0x7FFF;
    uint32_t made = 0;
    for (CPathNode* found : aNodes)
    {
        if (maxLinks != 0 && made >= maxLinks)
            break;
        if (((found->m_id >> 16) & 0x7FFF) == ownSet)
            continue;
        if (!area.TestLine(node->m_position, found->m_position, graph.GetAgentSize(), 0))
            continue;
        const uint32_t id = (uint32_t(m_setId) << 16) | (m_links.Count() & 0xFFFF);
        DynamicAddLink(graph, node, found, new CPathLink(id, LF_CLEAR | LF_NODESET, node, found));
        ++made;
    }
    aNodes.Clear();
}

void CNodeSet::DynamicRemoval(CNavigationGraph& graph)
{
    CNodeFinder* finder = graph.GetNodeFinder();
    for (CPathNode* node : m_nodes)
    {
        for (CPathLink* link : node->m_links)
        {
            link->m_flags |= LF_MARKED_FOR_DELETION;
            link->OnUnlink(node);
        }
        node->m_links.Clear();
        if (finder)
            finder->GetTree().RemoveDynamicElement(node);
        // The set's nodes leave the graph, and their owner may free them
        // before the colours are rechecked.
        graph.m_dirtyNodes.Erase(node);
    }
    graph.RemoveNodeSet(this);
}

} // namespace PathLib
