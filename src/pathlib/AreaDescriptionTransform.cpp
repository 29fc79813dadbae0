// An area and its graphs as a moved copy of another area: the mesh takes the
// base's moved vertices and shares its tree; the graphs take the base's nodes
// and links with moved positions. Link costs are copied (a rigid motion keeps
// lengths) and the copies are not painted.
#include "src/pathlib/AreaDescription.h"

#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/NodeFinder.h"

namespace PathLib
{

void CAreaDescription::CopyDataForTransformation(CAreaDescription& base, const Matrix& m)
{
    m_metalinks.DepopulateArea();
    m_occluders.DepopulateArea();
    // A previous copy borrows the base's tree; clearing must not free it.
    if (m_navmesh.GetBinTree() && m_navmesh.GetBinTree() == base.m_navmesh.GetBinTree())
        m_navmesh.ForgetBinTree();
    m_navmesh.ClearNavmesh();
    DeleteGraphs();

    m_navmesh.CopyTransformableGeometry(&base.m_navmesh, m);
    // The copy's bounds are those of the moved base, not the base's own.
    m_navmesh.TransformGeometry(&base.m_navmesh, m);

    float sizes[MAX_GRAPHS] = {};
    for (uint32_t i = 0; i < base.m_graphCount; ++i)
        sizes[i] = base.m_graphs[i]->GetAgentSize();
    CreateGraphs(base.m_graphCount, sizes);
    for (uint32_t i = 0; i < m_graphCount; ++i)
        m_graphs[i]->CopyFromTransformableBase(*base.m_graphs[i], m);
}

void CAreaDescription::SetTransformation(CAreaDescription& base, const Matrix& m)
{
    m_navmesh.TransformGeometry(&base.m_navmesh, m);
    for (uint32_t i = 0; i < m_graphCount && i < base.m_graphCount; ++i)
        m_graphs[i]->SetTransformation(*base.m_graphs[i], m);
}

void CNavigationGraph::CopyFromTransformableBase(CNavigationGraph& base, const Matrix& m)
{
    const uint32_t nodeCount = base.m_nodes.Count();
    const uint32_t linkCount = base.m_links.Count();
    // Surplus nodes go first (their link lists with them); the arrays then
    // hold exactly the base's counts without moving while they are filled.
    while (m_nodes.Count() > nodeCount)
        m_nodes.PopBack();
    if (m_links.Count() > linkCount)
        m_links.Resize(linkCount);
    ReserveNodes(nodeCount);
    ReserveLinks(linkCount);
    while (m_nodes.Count() < nodeCount)
        m_nodes.PushBack(CPathNode(0, Vec3(0.0f, 0.0f, 0.0f), 0));
    m_links.Resize(linkCount);

    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        CPathNode& node = m_nodes[i];
        node.CopyFrom(base.m_nodes[i], *this);
        node.m_position = m.TransformPoint(base.m_nodes[i].m_position);
    }
    for (uint32_t i = 0; i < linkCount; ++i)
        m_links[i].CopyFrom(base.m_links[i], *this);

    ComputeNodeFinder();
    ++m_changeCounter;
}

void CNavigationGraph::SetTransformation(CNavigationGraph& base, const Matrix& m)
{
    const uint32_t count = m_nodes.Count() < base.m_nodes.Count() ? m_nodes.Count() : base.m_nodes.Count();
    for (uint32_t i = 0; i < count; ++i)
        m_nodes[i].m_position = m.TransformPoint(base.m_nodes[i].m_position);
    ComputeNodeFinder();
    ++m_changeCounter;
}

} // namespace PathLib
