// Node sets: ownership of their heap elements and registration in a graph.

#include "src/pathlib/NodeSet.h"

#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/NodeFinder.h"

namespace PathLib
{

CNodeSet::~CNodeSet()
{
    ClearNodes();
}

void CNodeSet::ClearNodes()
{
    for (CPathNode* node : m_nodes)
        delete node;
    for (CPathLink* link : m_links)
        DeleteLink(link);
    m_nodes.Clear();
    m_links.Clear();
}

void CNodeSet::DynamicAddition(CNavigationGraph& graph)
{
    graph.AddNodeSet(this);
}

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

} // namespace PathLib
