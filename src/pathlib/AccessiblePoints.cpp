// The accessible-point queries of CPathfindManager: places an agent can walk
// to, found from its graph. Reachability is membership of the start node's
// connected region (its colour) plus line tests; no path is planned. Every
// query's start node is the accessible node nearest to its first point (any
// colour); the agent's radius, test flags and node filters apply throughout.
// Failed queries answer false and leave out unwritten.
#include "src/pathlib/PathfindManager.h"

#include "core/math/Random.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/NodeFinder.h"
#include "src/pathlib/PathNode.h"
#include "src/pathlib/PathfindData.h"

#include <cfloat>
#include <cmath>

namespace PathLib
{

const Vec2 TEST_DIR[8] = {
    {1.0f, 0.0f},
    {0.0f, 1.0f},
    {-1.0f, 0.0f},
    {0.0f, -1.0f},
    {0.70710677f, 0.70710677f},
    {-0.70710677f, 0.70710677f},
    {0.70710677f, -0.70710677f},
    {-0.70710677f, -0.70710677f},
};

namespace
{
constexpr float AccessibleTwoPi = 6.2831855f;
// Bisection tolerance of the vicinity fallback of the spacing query.
constexpr float AccessibleVicinityTolerance = 4.0f;
constexpr float AccessibleReachTolerance = 0.5f;
// The hidden-point collector's fixed capacity.
constexpr unsigned AccessibleMaxHidden = 512;

unsigned short AccessibleColour(const CPathNode& node) { return static_cast<unsigned short>(node.m_colour); }

// The start every query shares: the agent stands free at from, and the
// accessible node nearest startAt gives the colour to keep to. Answers the
// agent's graph (it has a node finder), or null when any of it fails.
const CNavigationGraph* AccessibleQueryStart(CPathfindManager& manager, CPathfindData& data, const Vec3& from,
                                             const Vec3& startAt, unsigned short& colour)
{
    if (!manager.TestLocation(from, data.m_radius, data.m_testFlags, data.m_agentId))
        return nullptr;
    const CPathNode* start = manager.FindAccessibleNode(startAt, data, 0);
    if (!start)
        return nullptr;
    const CNavigationGraph* graph = manager.GetAgentGraph(data);
    if (!graph || !graph->GetNodeFinder())
        return nullptr;
    colour = AccessibleColour(*start);
    return graph;
}
} // namespace

bool CPathfindManager::GetDistantAccessiblePointInRangeCloseTo(CPathfindData& data, const Vec3& from, float spacing,
                                                               const Vec3& target, float distance, Vec3& out,
                                                               float searchRange)
{
    // No turn exists for a zero spacing or a chord longer than the circle's
    // diameter; without a direction towards from there is nothing to turn.
    if (spacing == 0.0f)
        return false;
    const float s = distance / (2.0f * spacing);
    if (!(s * s <= 1.0f))
        return false;
    const Vec3 away = from - target;
    const float awayLength = away.Length();
    if (!(awayLength > 0.0f))
        return false;

    unsigned short colour = 0;
    if (!AccessibleQueryStart(*this, data, from, from, colour))
        return false;

    const Vec3 u = away * (distance / awayLength);
    const float cosT = 1.0f - 2.0f * s * s;
    const float sinT = 2.0f * s * std::sqrt(1.0f - s * s);
    const Vec3 p1(target.x + u.x * cosT - u.y * sinT, target.y + u.x * sinT + u.y * cosT, target.z);
    const Vec3 p2(target.x + u.x * cosT + u.y * sinT, target.y + u.y * cosT - u.x * sinT, target.z);

    const bool p1First = (GRand.BRandom() & 1u) != 0;
    const Vec3* order[2] = {p1First ? &p1 : &p2, p1First ? &p2 : &p1};
    for (const Vec3* candidate : order)
    {
        const CPathNode* node = FindAccessibleNode(*candidate, data, colour);
        if (!node)
            continue;
        out.x = candidate->x;
        out.y = candidate->y;
        float height;
        if (m_area->GetNavmesh().ComputeHeightFrom(Vec2(candidate->x, candidate->y), node->GetPosition(), height))
            out.z = height;
        return true;
    }

    // Neither candidate is accessible: take the reachable point that comes
    // closest to either of them.
    float miss[2] = {FLT_MAX, FLT_MAX};
    Vec3 reached[2];
    const Vec3* candidates[2] = {&p1, &p2};
    for (int i = 0; i < 2; ++i)
    {
        const CPathNode* node = FindClosestNodeByColor(*candidates[i], data, colour, searchRange);
        if (!node)
            continue;
        reached[i] = GetFarthestReachablePoint(node->GetPosition(), node->GetPosition(), *candidates[i], data.m_radius,
                                               data.m_testFlags, AccessibleVicinityTolerance);
        miss[i] = (reached[i] - *candidates[i]).LengthSq();
    }
    if (miss[0] == FLT_MAX && miss[1] == FLT_MAX)
        return false;
    out = miss[1] > miss[0] ? reached[0] : reached[1];
    return true;
}

bool CPathfindManager::GetRandomAccessiblePointNotVisibleFrom(CPathfindData& data, const Vec3& from,
                                                              const Vec3& hideFrom, float minDistance,
                                                              float maxDistance, Vec3& out)
{
    unsigned short colour = 0;
    const CNavigationGraph* graph = AccessibleQueryStart(*this, data, from, hideFrom, colour);
    if (!graph)
        return false;
    const Vec3 mirror = hideFrom * 2.0f - from;
    const float minSq = minDistance * minDistance;
    const float maxSq = maxDistance * maxDistance;

    // The first nodes that qualify, in the box visit's order.
    CPathNode* hidden[AccessibleMaxHidden];
    unsigned count = 0;
    const Vec3 extent(maxDistance, maxDistance, maxDistance);
    const Box box{hideFrom - extent, hideFrom + extent};
    graph->GetNodeFinder()->GetTree().ForEachElementInArea(
        box,
        [&](CPathNode* node)
        {
            if (count == AccessibleMaxHidden || AccessibleColour(*node) != colour)
                return;
            const Vec3& p = node->GetPosition();
            const float d2 = (p - hideFrom).LengthSq();
            if (!(d2 > minSq && d2 < maxSq) || !(d2 < (p - mirror).LengthSq()))
                return;
            if (!TestLine(p, hideFrom, 0.0f, 0, data.m_agentId))
                hidden[count++] = node;
        });
    if (count == 0)
        return false;
    out = hidden[GRand.IRandom(0, static_cast<int>(count) - 1)]->GetPosition();
    return true;
}

bool CPathfindManager::GetRandomAccessiblePointInRange(CPathfindData& data, const Vec3& from, const Vec3& centre,
                                                       float range, Vec3& out, CNodeAcceptor* acceptor)
{
    unsigned short colour = 0;
    const CNavigationGraph* graph = AccessibleQueryStart(*this, data, from, from, colour);
    if (!graph)
        return false;

    const float angle = GRand.Random() * AccessibleTwoPi;
    const float rad = GRand.Random() * range;
    // At the centre's height, so that the search stays on the centre's floor.
    const Vec3 query(centre.x + rad * std::cos(angle), centre.y + rad * std::sin(angle), centre.z);
    const float rangeSq = range * range;
    CPathNode* node = graph->GetNodeFinder()->GetTree().NearestNeighbor(
        query, rangeSq,
        [&](CPathNode* candidate)
        {
            return AccessibleColour(*candidate) == colour &&
                   PathfindAgentDetail::FlatDistanceSq(candidate->GetPosition(), centre) <= rangeSq &&
                   (!acceptor || acceptor->Accept(candidate->GetPosition()));
        });
    if (!node)
        return false;
    out = node->GetPosition();
    return true;
}

bool CPathfindManager::GetClosestAccessiblePosition(CPathfindData& data, const Vec3& from, const Vec3& target,
                                                    float maxDistance, Vec3& out, bool nodeOnly)
{
    const CPathNode* start = FindAccessibleNode(from, data, 0);
    if (!start)
        return false;
    const CPathNode* end = FindClosestNodeByColor(target, data, AccessibleColour(*start), maxDistance);
    if (!end)
        return false;
    if (nodeOnly)
        out = end->GetPosition();
    else
        out = GetFarthestReachablePoint(end->GetPosition(), end->GetPosition(), target, data.m_radius, data.m_testFlags,
                                        AccessibleReachTolerance);
    return true;
}

bool CPathfindManager::GetClosestAccessiblePosition(CPathfindData& data, const Vec3& from, const Vec3& target,
                                                    float maxDistance, float spread, float pickDirection, Vec3& out)
{
    Vec3 point = target;
    if (spread > 0.0f)
    {
        const float d = PathfindAgentDetail::FlatDistance(from, target);
        const float f = GRand.Random();
        const float angle = GRand.Random() * AccessibleTwoPi;
        const float rad = spread * d * f;
        point = Vec3(target.x - rad * std::sin(angle), target.y + rad * std::cos(angle), target.z);
    }
    if (!(pickDirection > 0.0f))
        return GetClosestAccessiblePosition(data, from, point, maxDistance, out, false);

    if (!GetClosestAccessiblePosition(data, from, point, maxDistance, out, true))
        return false;
    // Step one unit off the node in the first open direction from a random
    // start; boxed in, the node itself stays the answer.
    const int k0 = GRand.IRandom(0, 7);
    for (int i = 0; i < 8; ++i)
    {
        const Vec2& dir = TEST_DIR[(k0 + i) % 8];
        const Vec3 step(out.x + dir.x, out.y + dir.y, out.z);
        if (TestLine(out, step, data.m_radius, data.m_testFlags, data.m_agentId))
        {
            out = step;
            break;
        }
    }
    return true;
}

bool CPathfindManager::GetClosestPathPoint(CPathfindData& data, const Vec3& position, float maxDistance, Vec3& out)
{
    const CNavigationGraph* graph = GetAgentGraph(data);
    if (!graph || !graph->GetNodeFinder())
        return false;
    CPathNode* node = graph->GetNodeFinder()->GetTree().NearestNeighbor(position, maxDistance * maxDistance,
                                                                        CNodeFinder::AcceptAll());
    if (!node)
        return false;
    out = node->GetPosition();
    return true;
}

bool CPathfindManager::IsOnNavgraph(CPathfindData& data, const Vec3& position)
{
    return TestLocation(position, data.m_radius, data.m_testFlags, data.m_agentId) &&
           FindAccessibleNode(position, data, 0) != nullptr;
}

Vec3 CPathfindManager::Debug_GetWalkablePoint()
{
    const uint32_t graphs = m_area ? m_area->GetGraphCount() : 0;
    CNavigationGraph* graph = graphs > 0 ? m_area->GetGraph(graphs - 1) : nullptr;
    if (!graph || graph->GetNodeCount() == 0)
        return Vec3(0.0f, 0.0f, 0.0f);
    const int index = GRand.IRandom(0, static_cast<int>(graph->GetNodeCount()) - 1);
    return graph->GetStaticNode(static_cast<uint32_t>(index)).GetPosition();
}

} // namespace PathLib
