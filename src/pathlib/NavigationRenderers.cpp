// The navigation debug renderers' library side: link classification, lazy
// preparation of a graph's line lists and labels, the occluders walk and the
// area renderer's switches.

#include "src/pathlib/NavigationRenderers.h"

#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/NodeSet.h"
#include "src/pathlib/Occluder.h"
#include "src/pathlib/OccludersMap.h"
#include "src/pathlib/PathNode.h"
#include "src/pathlib/PathfindManager.h"

namespace PathLib
{

namespace
{
// Node flag that marks a node as blocked for drawing.
constexpr uint32_t RendererBlockedNodeFlag = 0x08;
// The lists links are sorted into.
constexpr uint32_t RendererClearList = 0;
constexpr uint32_t RendererCustomList = 1;
constexpr uint32_t RendererBlockedList = 2;
// Lines are drawn this far above the nodes.
constexpr float RendererLinkLift = 0.5f;

void RendererAddLabel(TDynArray<CGraphRenderer::SLabel>& labels, const CPathNode& node)
{
    // The label shows the node's own identifier, not its index in the graph.
    labels.PushBack(CGraphRenderer::SLabel{node.GetPosition(), node.m_id});
}

void RendererDrawConvex(COccludersRenderer& renderer, CConvexOccluder& occluder)
{
    // Fewer than two corners make no wall; the batch sizes do not cover them.
    if (occluder.m_vertices.Count() < 2)
        return;
    // Corners are 2D, so the wall's foot and top come from the z range of the bounding box.
    renderer.RenderOccluder(occluder.m_vertices, occluder.m_bbox.min.z, occluder.m_bbox.max.z,
                            occluder.GetIsPersistant());
}
} // namespace

const uint32_t CGraphRenderer::COLOR_TYPE[3] = {0xFF20EEB0, 0xFF0050EE, 0xFFFF0000};

CGraphRenderer::CGraphRenderer(CAreaDescription* area)
    : m_area(area)
{
}

void CGraphRenderer::SetGraphToRender(uint32_t index)
{
    // The index alone would not cause a rebuild. Resetting the remembered counter makes the
    // comparison in Render fail for any other counter value, even when the same index is selected
    // again.
    m_graphIndex = index;
    m_lastChange = 0xFFFFFFFF;
}

void CGraphRenderer::Render()
{
    // The index starts at 0xFFFFFFFF, so nothing is drawn until SetGraphToRender has chosen a
    // graph.
    if (!m_area || m_graphIndex >= m_area->GetGraphCount())
        return;
    CNavigationGraph* graph = m_area->GetGraph(m_graphIndex);
    if (!graph)
        return;
    // A difference in either value rebuilds the lists, so a graph with another serial is prepared
    // even if its counter happens to match.
    if (m_lastVersion != graph->GetSerial() || m_lastChange != graph->m_changeCounter)
    {
        PrepereRender(graph);
        m_lastVersion = graph->GetSerial();
        m_lastChange = graph->m_changeCounter;
    }
    RenderGraph();
}

void CGraphRenderer::PrepereRender(CNavigationGraph* graph)
{
    // Every list is emptied, including those ProcessLink never fills; otherwise each rebuild would
    // append to the previous lines.
    for (TDynArray<Vec3>& list : m_lines)
        list.Clear();
    m_labels.Clear();

    for (uint32_t i = 0; i < graph->GetLinkCount(); ++i)
        ProcessLink(&graph->GetStaticLink(i));
    for (uint32_t i = 0; i < graph->GetNodeCount(); ++i)
        RendererAddLabel(m_labels, graph->GetStaticNode(i));

    // The table is ordered by set identifier.
    for (const CNavigationGraph::SNodeSetEntry& entry : graph->m_nodeSets)
    {
        for (const CPathLink* link : entry.m_set->m_links)
            ProcessLink(link);
        for (const CPathNode* node : entry.m_set->m_nodes)
            RendererAddLabel(m_labels, *node);
    }
}

void CGraphRenderer::ProcessLink(const CPathLink* link)
{
    // A link marked for deletion gets no line at all, whatever its other flags.
    if (link->m_flags & LF_MARKED_FOR_DELETION)
        return;
    // This default also catches links with none of the tested flags, which therefore share the
    // blocked colour.
    uint32_t list = RendererBlockedList;
    // The order of tests sets the priority: one blocked end is enough for list 2, and a link
    // flagged both custom and clear goes to list 1.
    if ((link->m_nodeA->m_flags & RendererBlockedNodeFlag) || (link->m_nodeB->m_flags & RendererBlockedNodeFlag) ||
        (link->m_flags & LF_BLOCKED))
        list = RendererBlockedList;
    else if (link->m_flags & LF_CUSTOM)
        list = RendererCustomList;
    else if (link->m_flags & LF_CLEAR)
        list = RendererClearList;
    const Vec3 lift(0.0f, 0.0f, RendererLinkLift);
    // Each link adds two consecutive points, so a list of n links holds 2n points and must be read
    // in pairs. A node at height 3 gives a line end at 3.5.
    m_lines[list].PushBack(link->m_nodeA->GetPosition() + lift);
    m_lines[list].PushBack(link->m_nodeB->GetPosition() + lift);
}

void COccludersRenderer::Render()
{
    if (!m_manager || !m_manager->GetNavmesh())
        return;
    // The list is ordered by identifier.
    for (const COccludersMap::SOccluderEntry& entry : m_manager->GetNavmesh()->GetOccludersMap().GetOccluders())
    {
        COccluder* occluder = entry.m_occluder;
        if (CConvexOccluder* convex = occluder->AsConvexOccluder())
        {
            RendererDrawConvex(*this, *convex);
        }
        else if (COccludersGroup* group = occluder->AsOccludersGroup())
        {
            // The walk goes one level into a group and draws only its convex pieces.
            for (COccluder* piece : group->m_subOccluders)
                if (CConvexOccluder* convexPiece = piece->AsConvexOccluder())
                    RendererDrawConvex(*this, *convexPiece);
        }
    }
}

CAreaRenderer::~CAreaRenderer()
{
    // Deletion goes through the base pointers, which their virtual destructors allow; a renderer
    // that was passed as null is simply skipped.
    delete m_graphRenderer;
    delete m_navmeshRenderer;
    delete m_occludersRenderer;
}

void CAreaRenderer::Render()
{
    if (m_drawNavmesh && m_navmeshRenderer)
        m_navmeshRenderer->Render();
    if (m_drawGraph && m_graphRenderer)
        m_graphRenderer->Render();
    if (m_drawOccluders && m_occludersRenderer)
        m_occludersRenderer->Render();
}

void CAreaRenderer::RenderGraph(int n)
{
    if (n == 0)
    {
        // Only the switch changes; the selected index and the prepared lists stay in the graph
        // renderer.
        m_drawGraph = false;
        return;
    }
    m_drawGraph = true;
    // Numbers from the caller start at 1, so n = 1 selects graph index 0.
    if (m_graphRenderer)
        m_graphRenderer->SetGraphToRender(uint32_t(n - 1));
}

} // namespace PathLib
