// Building a waypoint graph from the area's navigation mesh: one node per
// triangle linked across shared edges, relocation of nodes that do not fit
// the agent, the clearance revision that also splits long links, the rubber
// band that bends links around obstacles, and the merging of nearby nodes.
//
// Nodes never move in memory here (the capacities are fixed up front and
// CreateNode fails when they are used up), but the link array grows when it
// is full, so every loop that creates links while it walks existing ones
// holds those by index or id and looks them up again after each creation.

#include "src/pathlib/NavigationGraph.h"

#include "core/log/Log.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/GenerationInput.h"
#include "src/pathlib/NodeFinder.h"

#include <cfloat>
#include <cmath>

namespace PathLib
{
namespace
{
// The probe directions of node relocation; the diagonals have length 2.
const Vec3 GenerationDirection[8] = {
    Vec3(1.0f, 0.0f, 0.0f),
    Vec3(0.0f, 1.0f, 0.0f),
    Vec3(-1.0f, 0.0f, 0.0f),
    Vec3(0.0f, -1.0f, 0.0f),
    Vec3(1.4142135f, 1.4142135f, 0.0f),
    Vec3(1.4142135f, -1.4142135f, 0.0f),
    Vec3(-1.4142135f, 1.4142135f, 0.0f),
    Vec3(-1.4142135f, -1.4142135f, 0.0f),
};

// The most intermediate points one bent link may get.
constexpr uint32_t GenerationMaxBandPoints = 128;

const char* const GenerationNoNodeRoom = "PathLib - cannot add node. Increase node buffer, and re-run generation!!!\n";

// The planar direction from `from` to `to`, normalised unless degenerate.
Vec2 GenerationPlanarAway(const Vec3& from, const Vec3& to)
{
    Vec2 u(to.x - from.x, to.y - from.y);
    const float length = u.Length();
    // A vector this short has no usable direction, so it is returned as it stands instead of being
    // divided by almost zero. A caller that pushes along it then hardly moves its point.
    if (length > 1e-7f)
        u = u * (1.0f / length);
    return u;
}

// Gives p the mesh height under it, or else the height of the triangle under
// it seen from `from`; false when there is neither.
bool GenerationGroundHeight(CNavmesh& mesh, Vec3& p, const Vec3& from)
{
    float z;
    if (mesh.ComputeHeight(p, z))
    {
        p.z = z;
        return true;
    }
    // A point that has no mesh height of its own can still get one from the triangle that is
    // visible from `from`. The index must be checked before it is used for a height, and p.z is
    // assigned only on the paths that return true.
    const u16 triangle = mesh.GetTriangleVisibleFrom(Vec2(p.x, p.y), from);
    if (triangle == INVALID_TRIANGLE)
        return false;
    p.z = mesh.ComputeHeight(triangle, Vec2(p.x, p.y));
    return true;
}

// The rubber band's recursion. pending counts the enclosing calls that will
// each append one point when their first half succeeds: once those and the
// points already found pass the limit the band cannot succeed, so the call
// fails at once instead of recursing further.
bool GenerationBendSegment(CNavigationGraph& graph, const Vec3& from, const Vec3& to, TDynArray<Vec3>& points,
                           uint32_t pending)
{
    CAreaDescription& area = *graph.GetArea();
    CNavmesh& mesh = area.GetNavmesh();
    const float r = graph.GetAgentSize();

    Vec3 s = from;
    Vec3 o = from;
    // FLT_MAX means that nothing comes closer than r to the segment, so this stretch needs no
    // further point. Otherwise s is the spot on the segment and o the obstacle's point that gave
    // the distance d.
    const float d = area.GetClosestObstacle(from, to, r, s, o, 0);
    if (d == FLT_MAX)
        return true;
    // With the obstacle practically on the segment, o and s coincide and give no direction to push
    // in.
    if (d < 1e-7f)
        return false;
    if (!GenerationGroundHeight(mesh, s, from))
        return false;

    const Vec2 u = GenerationPlanarAway(o, s);
    // The push makes up the missing clearance plus a margin of 0.01. With r = 0.5 and d = 0.3 it
    // is 0.21, so q ends up 0.51 from the obstacle point.
    const float push = r - d + 0.01f;
    Vec3 q(s.x + u.x * push, s.y + u.y * push, s.z);
    if (!GenerationGroundHeight(mesh, q, s))
        return false;

    if (!area.TestLocation(q, r, graph.GetCollisionFlags()))
        return false;
    // With 100 points found and 28 enclosing calls still waiting to append theirs, 128 is reached
    // and there is no room left for q. This also bounds the recursion depth when bending makes no
    // progress.
    if (points.Count() + pending >= GenerationMaxBandPoints)
        return false;
    // The first half is solved before q is appended and the second half after it, which leaves the
    // points in walking order from `from` to `to`. A failure in either half can leave earlier
    // points in the array, so a caller must discard them on false.
    if (!GenerationBendSegment(graph, from, q, points, pending + 1))
        return false;
    if (points.Count() >= GenerationMaxBandPoints)
        return false;
    points.PushBack(q);
    return GenerationBendSegment(graph, q, to, points, pending);
}
} // namespace

bool CNavigationGraph::Generate(const CGenerationInput& input)
{
    Clear();
    CNavmesh& mesh = m_area->GetNavmesh();
    const uint32_t triangleCount = mesh.GetTriangleCount();
    // The node capacity has to cover everything added later, because links hold plain pointers to
    // nodes. With 100 triangles and 50 extra nodes there is room for 450: 100 are used by the
    // centroids and 350 remain for splitting and bending.
    ReserveNodes(4 * triangleCount + input.m_extraNodes);
    ReserveLinks(12 * triangleCount + input.m_extraLinks);

    const Vec3* vertices = mesh.GetVertices();
    const CNavmesh::CTriangleVertexes* triangles = mesh.GetTriangles();
    for (uint32_t i = 0; i < triangleCount; ++i)
    {
        const CNavmesh::CTriangleVertexes& t = triangles[i];
        const Vec3 centroid = (vertices[t[0]] + vertices[t[1]] + vertices[t[2]]) * 0.33333334f;
        // Triangle i becomes node i, since the array was just cleared. The linking loop below
        // relies on this when it uses neighbour indices as node indices.
        CreateNode(centroid, 0);
    }

    const unsigned flags = GetCollisionFlags();
    const CNavmesh::CTriangleNeighbours* neighbours = mesh.GetNeighbours();
    for (uint32_t b = 0; b < triangleCount; ++b)
    {
        for (int k = 0; k < 3; ++k)
        {
            const u16 c = neighbours[b][k];
            // Two neighbours list each other, so only the higher index makes the link: triangles 3
            // and 7 are joined when b is 7. Dropping this test would create each link twice.
            if (c == INVALID_TRIANGLE || c >= b)
                continue;
            // The line is tested with radius 0, so a link exists where the two centroids see each
            // other, even if the agent does not fit. It starts without LF_CLEAR for that reason.
            if (m_area->TestLine(m_nodes[b].m_position, m_nodes[c].m_position, 0.0f, flags))
                ConnectNodes(&m_nodes[b], &m_nodes[c], 0);
        }
    }

    // Nodes are relocated first, while no node finder exists, so the finder is built once from the
    // settled positions.
    Generate_OptimizeNodesLocation();
    ComputeNodeFinder();
    GlobalFlagsRevision();
    ++m_changeCounter;
    GLogSystem.PrintF(nullptr, LOG_INFO, "Successfully generated initial graph %f of %d waypoints.\n",
                      double(m_agentSize), int(GetNodeCount()));
    return true;
}

// Each node that does not fit the agent is first pushed away from obstacles step by step, then
// tried on rings around its start. If both fail it stays where it was, without NF_CLEAR.
void CNavigationGraph::Generate_OptimizeNodesLocation()
{
    CNavmesh& mesh = m_area->GetNavmesh();
    const float r = m_agentSize;
    const unsigned flags = GetCollisionFlags();

    for (uint32_t i = 0; i < m_nodes.Count(); ++i)
    {
        CPathNode& node = m_nodes[i];
        const Vec3 p0 = node.m_position;
        if (m_area->TestLocation(p0, r, flags))
        {
            node.m_flags |= NF_CLEAR;
            continue;
        }

        // Push away from the closest obstacle.
        bool placed = false;
        // p walks from attempt to attempt while p0 stays fixed, so CanMoveNode limits the whole
        // drift to 10 rather than each single step.
        Vec3 p = p0;
        for (int attempt = 0; attempt < 12 && !placed; ++attempt)
        {
            Vec3 obstacle = p;
            const float d = m_area->GetClosestObstacle(p, r, obstacle, 0);
            // The location failed its test although no obstacle lies within r, so pushing cannot
            // help. Leaving here also keeps the push below from turning negative.
            if (d > r)
                break;
            const Vec2 u = GenerationPlanarAway(obstacle, p);
            const float push = r - d + 0.05f;
            Vec3 q(p.x + u.x * push, p.y + u.y * push, p.z);
            const u16 triangle = mesh.GetTriangleVisibleFrom(Vec2(q.x, q.y), p);
            if (triangle == INVALID_TRIANGLE)
                break;
            q.z = mesh.ComputeHeight(triangle, Vec2(q.x, q.y));
            if (!CanMoveNode(&node, q, &p0))
                break;
            if (m_area->TestLocation(q, r, flags))
            {
                MoveNode(&node, q);
                placed = true;
            }
            p = q;
        }
        if (placed)
            continue;

        // Probe rings around the original position.
        bool enabled[8] = {true, true, true, true, true, true, true, true};
        for (int ring = 0; ring < 4 && !placed; ++ring)
        {
            // The rings lie at 1/4, 2/4, 3/4 and 4/4 of 1.414 r. For r = 0.5 the axis probes are
            // about 0.18, 0.35, 0.53 and 0.71 away; the diagonals reach twice as far, as their
            // vectors have length 2.
            const float distance = float(ring + 1) * 0.25f * (1.4142135f * r);
            for (int j = 0; j < 8 && !placed; ++j)
            {
                if (!enabled[j])
                    continue;
                Vec3 candidate = p0 + GenerationDirection[j] * distance;
                candidate.z = p0.z;
                // A direction that is blocked once is dropped for the wider rings too, as their
                // lines from p0 run through the same stretch.
                if (!CanMoveNode(&node, candidate, &p0))
                    enabled[j] = false;
                else if (m_area->TestLocation(candidate, r, flags))
                {
                    MoveNode(&node, candidate);
                    placed = true;
                }
            }
        }
    }
}

bool CNavigationGraph::CanMoveNode(CPathNode* node, const Vec3& target, const Vec3* origin)
{
    const Vec3 from = origin ? *origin : node->m_position;
    const float dx = target.x - from.x;
    const float dy = target.y - from.y;
    // 100 is the square of the limit of 10; height does not count towards it.
    if (dx * dx + dy * dy > 100.0f)
        return false;

    const unsigned flags = GetCollisionFlags();
    // Whatever is clear now must stay clear for the agent's full size, while an unclear node or
    // link only has to keep its sight line. A move can therefore not cost existing clearance, yet
    // nodes in tight places remain movable.
    const float nodeRadius = (node->m_flags & NF_CLEAR) ? m_agentSize : 0.0f;
    if (!m_area->TestLine(from, target, nodeRadius, flags))
        return false;
    for (const CPathLink* link : node->m_links)
    {
        const float radius = (link->m_flags & LF_CLEAR) ? m_agentSize : 0.0f;
        if (!m_area->TestLine(link->GetOther(node)->m_position, target, radius, flags))
            return false;
    }
    return true;
}

void CNavigationGraph::GlobalFlagsRevision()
{
    CNavmesh& mesh = m_area->GetNavmesh();
    const float r = m_agentSize;
    const unsigned flags = GetCollisionFlags();
    // The count is taken before any split, so nodes appended by splitting are not visited in this
    // pass.
    const uint32_t count = m_nodes.Count();
    TDynArray<uint32_t> linkIds;

    for (uint32_t i = 0; i < count; ++i)
    {
        CPathNode* node = &m_nodes[i];
        const bool clear = m_area->TestLocation(node->m_position, r, flags);
        const uint32_t newFlags = clear ? (node->m_flags | NF_CLEAR) : (node->m_flags & ~uint32_t(NF_CLEAR));

        // Ids are copied because splitting re-attaches links, which changes the node's own list
        // during the walk, and may move the link records.
        linkIds.Clear();
        for (const CPathLink* link : node->m_links)
            linkIds.PushBack(link->m_id);

        for (const uint32_t id : linkIds)
        {
            CPathLink* link = GetLink(id);
            if (link->m_flags & (LF_MARKED_FOR_DELETION | LF_CUSTOM))
            {
                if (m_area->TestLine(link->m_nodeA->m_position, link->m_nodeB->m_position, r, flags))
                    link->m_flags |= LF_CLEAR;
                else
                    link->m_flags &= ~uint32_t(LF_CLEAR);
            }

            const Vec3 a = link->m_nodeA->m_position;
            const Vec3 b = link->m_nodeB->m_position;
            const float lengthSq = (b - a).LengthSq();
            if (lengthSq <= 100.0f)
                continue;

            const uint32_t linkFlags = link->m_flags;
            CPathNode* const nodeB = link->m_nodeB;
            CPathNode* last = link->m_nodeA;
            // A link of length 25 gives ceil(2.5) = 3 pieces, with new nodes at 1/3 and 2/3 and
            // about 8.3 between neighbours. The length includes height.
            const uint32_t pieces = uint32_t(std::ceil(std::sqrt(lengthSq) / 10.0f));
            for (uint32_t h = 1; h < pieces; ++h)
            {
                Vec3 point = a + (b - a) * (float(h) / float(pieces));
                const u16 triangle = mesh.GetTriangleVisibleFrom(Vec2(point.x, point.y), last->m_position);
                if (triangle != INVALID_TRIANGLE)
                    point.z = mesh.ComputeHeight(triangle, Vec2(point.x, point.y));
                CPathNode* created = CreateNode(point, linkFlags);
                if (!created)
                {
                    GLogSystem.PrintF(nullptr, LOG_WARNING, "%s", GenerationNoNodeRoom);
                    // The link is still re-attached from the last node created to nodeB, so
                    // running out of room leaves a longer last piece but no gap.
                    break;
                }
                ConnectNodes(created, last, linkFlags);
                last = created;
            }
            // Creating links may have moved the link records.
            ConnectNodes(GetLink(id), last, nodeB, linkFlags);
        }
        node->m_flags = newFlags;
    }
}

void CNavigationGraph::PostGenerationProcess() { GlobalFlagsRevision(); }

void CNavigationGraph::Improve()
{
    const float r = m_agentSize;
    const unsigned flags = GetCollisionFlags();
    // Links appended while bending lie past this count and already carry LF_CLEAR, so they need no
    // visit.
    const uint32_t count = m_links.Count();
    uint32_t improved = 0;
    uint32_t failed = 0;
    TDynArray<Vec3> points;

    for (uint32_t index = 0; index < count; ++index)
    {
        CPathLink* link = &m_links[index];
        if (link->m_flags & LF_CLEAR)
            continue;
        CPathNode* const a = link->m_nodeA;
        CPathNode* const b = link->m_nodeB;
        // The flag spares the location test where it is set. An end that does not fit the agent
        // rules the link out, since bending only adds points between the ends.
        if (!(a->m_flags & NF_CLEAR) && !m_area->TestLocation(a->m_position, r, flags))
            continue;
        if (!(b->m_flags & NF_CLEAR) && !m_area->TestLocation(b->m_position, r, flags))
            continue;

        points.Clear();
        // Success with no points means the straight line is already clear; the loop below then
        // adds nothing and the link is simply re-attached with LF_CLEAR.
        if (!ImproveLink(a->m_position, b->m_position, points))
        {
            ++failed;
            continue;
        }
        // Place nothing unless every point fits, so no link is left half bent.
        if (m_nodes.Capacity() - m_nodes.Count() < points.Count())
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "%s", GenerationNoNodeRoom);
            ++failed;
            continue;
        }

        a->m_flags |= NF_CLEAR;
        b->m_flags |= NF_CLEAR;
        CPathNode* last = a;
        for (const Vec3& point : points)
        {
            CPathNode* created = CreateNode(point, NF_CLEAR);
            ConnectNodes(last, created, LF_CLEAR);
            last = created;
        }
        // Creating links may have moved the link records.
        ConnectNodes(&m_links[index], last, b, LF_CLEAR);
        ++improved;
    }

    GLogSystem.PrintF(nullptr, LOG_INFO,
                      "Rubber band improvement algorithm for graph %f improved %d links, and failed with %d. Current "
                      "graph count: %d nodes and %d links.\n",
                      double(r), int(improved), int(failed), int(GetNodeCount()), int(GetLinkCount()));
    if (improved > 0)
    {
        // Compacting renumbers links and moves records, so it has to wait until the loop over
        // indices is done.
        DeleteMarked();
        ++m_changeCounter;
    }
}

bool CNavigationGraph::ImproveLink(const Vec3& from, const Vec3& to, TDynArray<Vec3>& points)
{
    return GenerationBendSegment(*this, from, to, points, 0);
}

void CNavigationGraph::Optimize()
{
    if (!m_nodeFinder)
        ComputeNodeFinder();
    CNavmesh& mesh = m_area->GetNavmesh();
    const uint32_t countBefore = m_nodes.Count();
    // Only both bits together mean that a node has been absorbed. NF_MOVED alone also sits on a
    // node that took others in, and such a node can still join a later group.
    const uint32_t mergedMask = NF_MARKED_FOR_DELETION | NF_MOVED;

    struct SMember
    {
        CPathNode* m_node;
        Vec3 m_position;
    };
    TDynArray<SMember> group;
    TDynArray<CPathNode*> found;
    bool anyMerged = false;

    for (uint32_t i = 0; i < m_nodes.Count(); ++i)
    {
        CPathNode& w = m_nodes[i];
        if ((w.m_flags & mergedMask) == mergedMask)
            continue;
        Vec3 merged = w.m_position;
        group.Clear();
        group.PushBack(SMember{&w, w.m_position});

        m_nodeFinder->FindNodesInRange(w.m_position, 10.0f, found);
        for (CPathNode* node : found)
        {
            if (node == &w || (node->m_flags & mergedMask) == mergedMask)
                continue;
            const float v = float(group.Count());
            // This is the running mean of the group. If two members average x = 2 and the new node
            // has x = 5, the result is 5/3 + 4/3 = 3, the mean of all three. The height is then
            // replaced by the mesh's.
            Vec3 candidate = node->m_position * (1.0f / (v + 1.0f)) + merged * (v / (v + 1.0f));
            float z;
            if (!mesh.ComputeHeight(candidate, z))
                continue;
            candidate.z = z;
            if (!CanMoveNode(node, candidate))
                continue;
            bool fits = true;
            for (const SMember& member : group)
            {
                // Each newcomer shifts the common point for the whole group, so all earlier
                // members are tested again. Using their recorded positions keeps the limit of 10
                // per member, however many small shifts add up.
                if (!CanMoveNode(member.m_node, candidate, &member.m_position))
                {
                    fits = false;
                    break;
                }
            }
            if (!fits)
                continue;

            merged = candidate;
            w.m_flags |= NF_MOVED;
            group.PushBack(SMember{node, node->m_position});
            node->MergeWith(w);
            node->m_flags |= NF_MOVED;
        }
        if (group.Count() > 1)
        {
            // w moves only once its group is complete, so until then the tests see it at its old
            // position.
            MoveNode(&w, merged);
            w.m_flags |= NF_MOVED;
            anyMerged = true;
        }
    }

    if (!anyMerged)
    {
        GLogSystem.PrintF(nullptr, LOG_INFO,
                          "Optimalization process couldn't influence graph of %f having %d waypoints.\n",
                          double(m_agentSize), int(countBefore));
        return;
    }

    // DeleteMarked rebuilds an existing node finder, so freeing it first avoids building it twice.
    ClearNodeFinder();
    DeleteMarked();
    // The bit only serves the merging pass; left set, it would count towards the absorbed test in
    // the next one.
    for (CPathNode& node : m_nodes)
        node.m_flags &= ~uint32_t(NF_MOVED);
    for (CPathLink& link : m_links)
        link.CalculateCost();
    ComputeNodeFinder();
    GlobalFlagsRevision();
    ++m_changeCounter;
    GLogSystem.PrintF(nullptr, LOG_INFO, "Optimalization process decreased waypoints count of %f from %d to %d.\n",
                      double(m_agentSize), int(countBefore), int(GetNodeCount()));
}

} // namespace PathLib
