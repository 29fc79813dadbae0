// How convex occluders change the waypoint graphs: the links they block stop
// being clear (or go, for the persistent kind), the nodes they cover go
// (persistent kind only), and new nodes placed just outside their corners,
// linked to each other and to the nearest graph nodes they can see, carry
// paths around them. A dynamic occluder keeps what it adds in one node set per
// graph, so that taking it off is removing the set and re-testing the links
// around its box; a persistent one writes into the graph's own buffers at
// generation, for good.
#include "src/pathlib/Occluder.h"

#include "core/math/Box.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/NodeFinder.h"
#include "src/pathlib/NodeSet.h"

#include <algorithm>
#include <cmath>

namespace PathLib
{

namespace
{

// Corner nodes stand this far beyond the agent radius from the edges.
constexpr float CutsCornerMargin = 0.05f;
// Vectors this short are not normalised; turns this close to 90° count as
// not sharp.
constexpr float CutsEpsilon = 1e-7f;
// The reach around the occluder in which nodes are looked at, and the cube
// in which corner nodes look for neighbours.
constexpr float CutsSearchReach = 10.0f;
constexpr float CutsSearchHeight = 2.0f;
// Links a corner node takes, its ring links included.
constexpr uint32_t CutsMaxCornerLinks = 4;

// The unit vector of v; v itself when it is too short to normalise.
Vec2 CutsUnit(const Vec2& v)
{
    const float length = v.Length();
    return length > CutsEpsilon ? v / length : v;
}

// The corner candidates of corner v with previous corner p and next corner q,
// d outside both edges; writes 0, 1 or 2 points and returns their count.
uint32_t CutsCornerCandidates(const Vec2& p, const Vec2& v, const Vec2& q, float d, Vec2 out[2])
{
    const Vec2 a = CutsUnit(v - p);
    const Vec2 b = CutsUnit(v - q);
    const float c = -Dot(a, b);
    // Rounding can put c a hair outside [−1, 1]; keep the root real.
    const float s = std::sqrt(std::clamp((c + 1.0f) * 0.5f, 0.0f, 1.0f));
    if (c < -CutsEpsilon)
    {
        // A sharp corner: bevel it with one point off each edge, pushed past
        // the corner.
        const float t = (1.0f - s) * d / std::sqrt(1.0f - s * s);
        out[0] = v + Vec2(a.y, -a.x) * d + a * t;
        out[1] = v + Vec2(-b.y, b.x) * d + b * t;
        return 2;
    }
    const Vec2 h = a + b;
    if (h.x == 0.0f && h.y == 0.0f)
        return 0;
    out[0] = v + CutsUnit(h) * (d / s);
    return 1;
}

} // namespace

bool CConvexOccluder::FindAttachmentPosition(CNavigationGraph* graph, Vec3& out)
{
    CNavmesh& navmesh = graph->GetArea()->GetNavmesh();
    const Box& box = m_bbox;
    const Vec3 centre = box.Center();
    const Vec2 points[] = {Vec2(centre.x, centre.y), Vec2(box.min.x, box.min.y), Vec2(box.max.x, box.max.y),
                           Vec2(box.min.x, box.max.y), Vec2(box.max.x, box.min.y)};
    for (const Vec2& point : points)
    {
        float height = 0.0f;
        if (navmesh.ComputeHeight(point, box.min.z - CutsSearchHeight, box.max.z, height))
        {
            out = Vec3(point.x, point.y, height);
            return true;
        }
    }
    return false;
}

void CConvexOccluder::FindCollidingLinks(CNavigationGraph* graph, TDynArray<CPathNode*>& troubledNodes)
{
    CNodeFinder* finder = graph->GetNodeFinder();
    if (!finder)
        return;
    const float r = graph->GetAgentSize();
    const Vec3 reach(CutsSearchReach, CutsSearchReach, CutsSearchHeight);
    TDynArray<CPathNode*> nodes;
    finder->FindNodesInRectangle(Box(m_bbox.min - reach, m_bbox.max + reach), nodes);

    TPathLinkList links;
    TDynArray<CPathLink*> collected;
    for (CPathNode* node : nodes)
    {
        const Vec3 p = node->GetPosition();
        if (OccluderSelectedByPoint(m_bbox, p, r) && !TestPos(p, r))
        {
            HandleCollidingNode(graph, node);
            if (node->m_flags & NF_MARKED_FOR_DELETION)
                continue;
            links = node->GetLinks();
            for (CPathLink* link : links)
                HandleCollidingLink(graph, link);
            continue;
        }

        collected.Clear();
        for (CPathLink* link : node->GetLinks())
        {
            const Vec3 o = link->GetOther(node)->GetPosition();
            if (OccluderSelectedByLine(m_bbox, p, o, r) && !TestLine(p, o, r))
                collected.PushBack(link);
        }
        if (collected.Empty())
            continue;
        for (CPathLink* link : collected)
            HandleCollidingLink(graph, link);
        troubledNodes.PushBack(node);
    }
}

void CConvexOccluder::ModifyGraph(CNavigationGraph* graph)
{
    static TDynArray<CPathNode*> cTroubledNodes;
    static TDynArray<CPathNode*> aNodesFound;

    Vec3 attachment;
    if (!FindAttachmentPosition(graph, attachment))
        return;
    FindCollidingLinks(graph, cTroubledNodes);

    CAreaDescription* area = graph->GetArea();
    CNavmesh& navmesh = area->GetNavmesh();
    const float r = graph->GetAgentSize();
    const unsigned mask = graph->GetCollisionFlags();

    // Corner nodes, in corner order, both bevel points of a sharp corner in
    // edge order.
    TDynArray<CPathNode*> newNodes;
    const uint32_t count = m_vertices.Count();
    for (uint32_t i = 0; i < count; ++i)
    {
        Vec2 candidates[2];
        const uint32_t made = CutsCornerCandidates(m_vertices[(i + count - 1) % count], m_vertices[i],
                                                   m_vertices[(i + 1) % count], r + CutsCornerMargin, candidates);
        for (uint32_t k = 0; k < made; ++k)
        {
            Vec3 position(candidates[k].x, candidates[k].y, attachment.z);
            float height = 0.0f;
            if (!navmesh.ComputeHeight(position, height))
                continue;
            position.z = height;
            if (!area->TestLocation(position, r, mask))
                continue;
            if (CPathNode* node = AddNode(graph, position, 0))
                newNodes.PushBack(node);
        }
    }

    // Each corner node links to its ring successor and then to the nearest
    // visible graph nodes, up to four links counted.
    const uint32_t n = newNodes.Count();
    for (uint32_t k = 0; k < n; ++k)
    {
        CPathNode* node = newNodes[k];
        const Vec3 position = node->GetPosition();
        uint32_t linked = 0;
        if (n >= 2)
        {
            CPathNode* next = newNodes[(k + 1) % n];
            if (node->GetLinkTo(next))
                ++linked;
            else if (area->TestLine(position, next->GetPosition(), r, mask))
            {
                AddLink(graph, node, next, LF_CLEAR);
                ++linked;
            }
        }

        aNodesFound.Clear();
        if (CNodeFinder* finder = graph->GetNodeFinder())
            finder->FindNodesInRange(position, CutsSearchReach, aNodesFound);
        const auto planarDistanceSq = [&position](const CPathNode* other)
        {
            const float dx = other->GetPosition().x - position.x;
            const float dy = other->GetPosition().y - position.y;
            return dx * dx + dy * dy;
        };
        std::sort(aNodesFound.begin(), aNodesFound.end(),
                  [&](const CPathNode* x, const CPathNode* y) { return planarDistanceSq(x) < planarDistanceSq(y); });
        for (CPathNode* other : aNodesFound)
        {
            if (linked >= CutsMaxCornerLinks)
                break;
            if (newNodes.Contains(other))
                continue;
            if (!area->TestLine(position, other->GetPosition(), r, mask))
                continue;
            AddLink(graph, node, other, LF_CLEAR);
            ++linked;
        }
    }

    for (CPathNode* node : newNodes)
        graph->ReviseNode(node);
    cTroubledNodes.Clear();
    aNodesFound.Clear();
}

void CConvexOccluder::OnRemoval(CNavigationGraph* graph) { graph->ReviseLinks(m_bbox); }

// --- Dynamic occluder ---

// Nothing is detached: the graphs may already be gone, and the occluders map
// takes the occluder off the graphs first where that is due. An occluder
// destroyed while still applied (the area unloading) frees its sets' nodes
// and links with the sets; the graphs that listed them go with the area.
CDynamicOccluder::~CDynamicOccluder()
{
    for (CNodeSet*& set : m_nodeSets)
    {
        delete set;
        set = nullptr;
    }
}

void CDynamicOccluder::OnAddition(CNavigationGraph* graph)
{
    CNodeSet* set = new CNodeSet();
    set->DynamicAddition(*graph);
    m_nodeSets[graph->GetGraphIndex()] = set;
    ModifyGraph(graph);
    graph->RecheckConsistency();
}

void CDynamicOccluder::OnRemoval(CNavigationGraph* graph)
{
    CNodeSet*& slot = m_nodeSets[graph->GetGraphIndex()];
    if (!slot)
        return;
    slot->DynamicRemoval(*graph);
    delete slot;
    slot = nullptr;
    CConvexOccluder::OnRemoval(graph);
    graph->RecheckConsistency();
}

void CDynamicOccluder::HandleCollidingLink(CNavigationGraph* graph, CPathLink* link) { graph->ReviseLink(link); }

CPathNode* CDynamicOccluder::AddNode(CNavigationGraph* graph, const Vec3& position, uint32_t flags)
{
    CNodeSet* set = m_nodeSets[graph->GetGraphIndex()];
    return set ? set->DynamicAddNode(*graph, position, flags) : nullptr;
}

CPathLink* CDynamicOccluder::AddLink(CNavigationGraph* graph, CPathNode* a, CPathNode* b, uint32_t flags)
{
    CNodeSet* set = m_nodeSets[graph->GetGraphIndex()];
    if (!set)
        return nullptr;
    const uint32_t id = (uint32_t(set->m_setId) << 16) | (set->m_links.Count() & 0xFFFF);
    CPathLink* link = new CPathLink(id, flags | LF_NODESET, a, b);
    set->DynamicAddLink(*graph, a, b, link);
    return link;
}

// --- Persistent occluder ---

void CPersistantOccluder::OnGraphGeneration(CNavigationGraph* graph) { ModifyGraph(graph); }

void CPersistantOccluder::HandleCollidingLink(CNavigationGraph* graph, CPathLink* link)
{
    // A link already cut from its other end has no ends left.
    if (!link->m_nodeA || !link->m_nodeB)
        return;
    graph->ReviseLink(link);
    if (link->m_flags & LF_CLEAR)
        return;
    link->Unlink();
    link->m_flags |= LF_MARKED_FOR_DELETION;
}

void CPersistantOccluder::HandleCollidingNode(CNavigationGraph*, CPathNode* node)
{
    node->Unlink();
    node->MarkForDeletion();
}

CPathNode* CPersistantOccluder::AddNode(CNavigationGraph* graph, const Vec3& position, uint32_t flags)
{
    return graph->PatchAddNode(position, flags);
}

CPathLink* CPersistantOccluder::AddLink(CNavigationGraph* graph, CPathNode* a, CPathNode* b, uint32_t flags)
{
    return graph->PatchAddLink(a, b, flags);
}

} // namespace PathLib
