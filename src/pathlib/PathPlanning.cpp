// Path planning of CPathfindManager: an agent's request in its
// CPathfindData turned into a list of points over the agent's graph (A*
// between the nodes nearest the ends, a substitute destination when the
// real one cannot be reached), repaired when the destination moves,
// shortened by line of sight; plus the node searches and the reachability
// question they share. Every test uses the agent's radius and test flags.
#include "src/pathlib/PathfindManager.h"

#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/NodeFinder.h"
#include "src/pathlib/PathfindData.h"
#include "src/pathlib/SearchEngine.h"

#include <algorithm>
#include <cfloat>

namespace PathLib
{

namespace
{

// Bound of the accessible-node searches: 20 units.
constexpr float PlanningAccessibleRangeSq = 400.0f;
// The shortening works in a buffer of this many points; longer paths stay.
constexpr unsigned PlanningMaxOptimizedPoints = 512;
// Halvings of the farthest-point search. Each halves the segment, so this
// is far below float precision for any segment; it only stops a search whose
// tolerance is too small to be met.
constexpr int PlanningMaxHalvings = 64;

bool PlanningHasColour(const CPathNode* node, unsigned short colour) { return uint16_t(node->m_colour) == colour; }

bool PlanningColourGiven(unsigned short colour) { return int16_t(colour) > 0; }

// A node search bound that bounds nothing.
constexpr float PlanningNoBound = -1.0f;
// A destination without floor looks for a safe spot this far beyond the
// agent's radius.
constexpr float PlanningSubstituteSpotMargin = 1.5f;
// How close the farthest-point searches come: that of a substitute
// destination and a reachable point, and that of a repaired path's end.
constexpr float PlanningSubstituteTolerance = 0.5f;
constexpr float PlanningCorrectionTolerance = 0.4f;
// A reachability test with a distance looks for its region's nodes this much
// farther out.
constexpr float PlanningRegionNodeMargin = 10.0f;

// The path of a destination in sight: the two ends.
void PlanningSetDirectPath(CPathfindData& data, const Vec3& start, const Vec3& destination)
{
    data.m_path.Clear();
    data.m_path.PushBack(start);
    data.m_path.PushBack(destination);
}

// A destination without floor: the node of a safe spot near it, which then
// becomes the destination; null when there is none.
CPathNode* PlanningSubstituteBySafeSpot(CPathfindManager& manager, CPathfindData& data, unsigned short colour,
                                        float bound, Vec3& destination, bool& substitute)
{
    Vec3 spot;
    const float range = std::min(bound, data.m_radius + PlanningSubstituteSpotMargin);
    if (!manager.GetClosestSafeSpot(destination, data.m_radius, range, spot, data.m_testFlags))
        return nullptr;
    CPathNode* node = manager.FindAccessibleNode(spot, data, colour);
    if (node)
    {
        destination = spot;
        substitute = true;
    }
    return node;
}

// Substitute by region: the nearest node of the start's region, and the
// farthest point it sees towards the destination as the destination.
CPathNode* PlanningSubstituteByRegion(CPathfindManager& manager, CPathfindData& data, unsigned short colour,
                                      float bound, Vec3& destination)
{
    CPathNode* node = manager.FindClosestNodeByColor(destination, data, colour, bound);
    if (!node)
        return nullptr;
    destination = manager.GetFarthestReachablePoint(node->m_position, node->m_position, destination, data.m_radius,
                                                    data.m_testFlags, PlanningSubstituteTolerance);
    return node;
}

// The graph's search from the start node to the end node, through the
// links the agent's flags allow.
bool PlanningSearch(CNavigationGraph& graph, const CPathfindData& data, CPathNode* startNode, CPathNode* endNode,
                    CSearchData& search)
{
    search.m_start = startNode;
    search.m_goal = endNode;
    search.m_goalPosition = endNode->m_position;
    search.m_requiredFlags = data.m_requiredFlags;
    search.m_forbiddenFlags = data.m_forbiddenFlags;
    return graph.GetSearchEngine()->FindPath(search);
}

// The path: the start, the nodes' positions and the destination; true when
// a node ends a metaconnection.
bool PlanningWritePath(CPathfindData& data, const TPathNodeList& nodes, const Vec3& destination)
{
    data.m_path.Clear();
    data.m_path.Reserve(nodes.Count() + 2);
    data.m_path.PushBack(data.m_start);
    bool customNodes = false;
    for (CPathNode* node : nodes)
    {
        data.m_path.PushBack(node->m_position);
        customNodes = customNodes || (node->m_flags & NF_METACONNECTION_END) != 0;
    }
    data.m_path.PushBack(destination);
    return customNodes;
}

// Link marking: the path's links by id, weighted so that other agents'
// searches avoid them.
void PlanningMarkLinks(CPathfindData& data, const TPathNodeList& nodes, TDynArray<CPathLink*>& links)
{
    const uint32_t n = nodes.Count();
    data.m_markedLinks.Clear();
    for (uint32_t i = 0; i + 1 < n; ++i)
    {
        CPathLink* link = nodes[i]->GetLinkTo(nodes[i + 1]);
        links.PushBack(link);
        data.m_markedLinks.PushBack(link ? link->m_id : 0);
        if (link && data.m_pathWeight != 0.0f)
            link->m_pathMarking += data.m_pathWeight * link->m_cost;
    }
}

// The first custom link between two metaconnection ends marks itself on
// the path; one at the start is visited at once.
void PlanningMarkFirstCustomLink(CPathfindData& data, const TPathNodeList& nodes, const TDynArray<CPathLink*>& links)
{
    const uint32_t n = nodes.Count();
    for (uint32_t i = 0; i + 1 < n; ++i)
    {
        CPathLink* link = links[i];
        if (!(nodes[i]->m_flags & NF_METACONNECTION_END) || !(nodes[i + 1]->m_flags & NF_METACONNECTION_END) || !link ||
            !(link->m_flags & LF_CUSTOM))
            continue;
        CCustomLink* custom = static_cast<CCustomLink*>(link);
        custom->OnMarkOnPath(data);
        data.m_customLinkId = link->m_id;
        if (i > 0)
        {
            data.m_customLinkWaypoint = int32_t(i);
        }
        else
        {
            custom->OnVisited(data);
            data.m_pathFlags &= ~uint32_t(CPathfindData::PATH_CUSTOM_LINK_AHEAD);
        }
        return;
    }
}

} // namespace

CNavigationGraph* CPathfindManager::GetAgentGraph(const CPathfindData& data) const
{
    if (!m_area || m_area->GetGraphCount() == 0)
        return nullptr;
    return m_area->GetGraph(std::min<uint32_t>(data.m_graphIndex, m_area->GetGraphCount() - 1));
}

Vec3 CPathfindManager::GetFarthestReachablePoint(const Vec3& origin, const Vec3& reachable, const Vec3& target,
                                                 float radius, unsigned flags, float tolerance)
{
    const float toleranceSq = tolerance * tolerance;
    Vec3 lo = reachable;
    Vec3 hi = target;
    if ((hi - lo).LengthSq() <= toleranceSq)
        return lo;
    for (int step = 0; step < PlanningMaxHalvings; ++step)
    {
        const Vec3 mid = (lo + hi) * 0.5f;
        if (TestLine(origin, mid, radius, flags, 0))
        {
            lo = mid;
            if ((hi - lo).LengthSq() <= toleranceSq)
                return lo;
        }
        else
        {
            if ((mid - lo).LengthSq() <= toleranceSq)
                return lo;
            hi = mid;
        }
    }
    return lo;
}

CPathNode* CPathfindManager::FindAccessibleNode(const Vec3& position, CPathfindData& data, unsigned short colour)
{
    CNavigationGraph* graph = GetAgentGraph(data);
    if (!graph || !graph->GetNodeFinder())
        return nullptr;
    const bool byColour = PlanningColourGiven(colour);
    auto accept = [&](CPathNode* node)
    {
        if (byColour && !PlanningHasColour(node, colour))
            return false;
        if (node->m_flags & data.m_forbiddenFlags)
            return false;
        if ((node->m_flags & data.m_requiredFlags) != data.m_requiredFlags)
            return false;
        return TestLine(position, node->m_position, data.m_radius, data.m_testFlags, data.m_agentId);
    };
    return graph->GetNodeFinder()->GetTree().NearestNeighbor(position, PlanningAccessibleRangeSq, accept);
}

CPathNode* CPathfindManager::FindClosestNodeByColor(const Vec3& position, CPathfindData& data, unsigned short colour,
                                                    float maxDistance)
{
    CNavigationGraph* graph = GetAgentGraph(data);
    if (!graph || !graph->GetNodeFinder())
        return nullptr;
    const float boundSq = maxDistance < 0.0f ? FLT_MAX : maxDistance * maxDistance;
    auto accept = [colour](CPathNode* node) { return PlanningHasColour(node, colour); };
    return graph->GetNodeFinder()->GetTree().NearestNeighbor(position, boundSq, accept);
}

bool CPathfindManager::PlotPath(CPathfindData& data)
{
    Vec3 destination = data.m_destination;
    if (TestLine(data.m_start, destination, data.m_radius, data.m_testFlags, data.m_agentId))
    {
        PlanningSetDirectPath(data, data.m_start, destination);
        return true;
    }
    if (!TestLocation(data.m_start, data.m_radius, data.m_testFlags, data.m_agentId))
        return false;

    CPathNode* startNode = FindAccessibleNode(data.m_start, data, 0);
    if (!startNode)
    {
        data.OnOutOfNavgraph();
        return false;
    }
    const unsigned short colour = uint16_t(startNode->m_colour);
    const bool allowSubstitute = (data.m_pathFlags & CPathfindData::PATH_ALLOW_SUBSTITUTE) != 0;
    const float substituteBound =
        (data.m_pathFlags & CPathfindData::PATH_BOUND_SUBSTITUTE) ? data.m_maxAlternativeDistance : PlanningNoBound;

    // The substitute flag is set only when the plan succeeds, so a failed
    // request does not mark the path it leaves in place.
    bool substitute = false;
    CPathNode* endNode = nullptr;
    if (TestLocation(destination, data.m_radius, data.m_testFlags, data.m_agentId))
        endNode = FindAccessibleNode(destination, data, colour);
    else if (!allowSubstitute)
        return false;
    else
        endNode = PlanningSubstituteBySafeSpot(*this, data, colour, substituteBound, destination, substitute);

    if (!endNode)
    {
        if (!allowSubstitute || !PlanningColourGiven(colour))
            return false;
        endNode = PlanningSubstituteByRegion(*this, data, colour, substituteBound, destination);
        if (!endNode)
            return false;
        substitute = true;
    }

    CSearchData search;
    if (!PlanningSearch(*GetAgentGraph(data), data, startNode, endNode, search))
        return false;
    if (substitute)
        data.m_pathFlags |= CPathfindData::PATH_SUBSTITUTE;
    const bool customNodes = PlanningWritePath(data, search.m_path, destination);
    if (!customNodes && data.m_pathWeight == 0.0f)
        return true;
    TDynArray<CPathLink*> links;
    PlanningMarkLinks(data, search.m_path, links);
    if (customNodes)
        PlanningMarkFirstCustomLink(data, search.m_path, links);
    return true;
}

bool CPathfindManager::CorrectPath(CPathfindData& data)
{
    if (TestLine(data.m_start, data.m_destination, data.m_radius, data.m_testFlags, data.m_agentId))
    {
        data.ClearPathMarking();
        data.m_currentWaypoint = 0;
        PlanningSetDirectPath(data, data.m_start, data.m_destination);
        return true;
    }
    if (data.m_pathFlags & CPathfindData::PATH_HOLDS_METALINK)
        return true;
    // Nothing to repair: plan anew.
    if (data.m_path.Empty())
        return false;

    const Vec3 last = data.m_path.Back();
    Vec3 newEnd = data.m_destination;
    if (!TestLine(last, data.m_destination, data.m_radius, data.m_testFlags, data.m_agentId))
    {
        if (!(data.m_pathFlags & CPathfindData::PATH_SUBSTITUTE))
            return false;
        // The real destination may be reachable again: then plan anew.
        if (TestLocation(data.m_destination, data.m_radius, 0, data.m_agentId) &&
            PathExist(data, data.m_start, data.m_destination, PlanningNoBound, nullptr))
            return false;
        newEnd = GetFarthestReachablePoint(last, last, data.m_destination, data.m_radius, data.m_testFlags,
                                           PlanningCorrectionTolerance);
    }

    // Cut the path after the lowest point from which the new end is in sight
    // (walking back from the end to the current waypoint).
    const int count = int(data.m_path.Count());
    int lowest = -1;
    for (int k = count - 2; k >= int(data.m_currentWaypoint); --k)
    {
        if (!TestLine(data.m_path[uint32_t(k)], newEnd, data.m_radius, data.m_testFlags, data.m_agentId))
            break;
        lowest = k;
    }
    if (lowest >= 0)
        data.m_path.Resize(uint32_t(lowest + 1));
    data.m_path.PushBack(newEnd);
    return true;
}

void CPathfindManager::OptimizePath(CPathfindData& data)
{
    const unsigned count = data.m_path.Count();
    if (count < 3 || count > PlanningMaxOptimizedPoints)
        return;
    Vec3 buffer[PlanningMaxOptimizedPoints];
    unsigned outCount = 0;

    if ((data.m_pathFlags & CPathfindData::PATH_CUSTOM_LINK_AHEAD) && data.m_customLinkWaypoint >= 0)
    {
        // Only the part before the custom link is shortened; the rest stays
        // as planned.
        const unsigned prefix = std::min(unsigned(data.m_customLinkWaypoint) + 1, count);
        if (prefix < 3)
            return;
        OptimizePath(data, data.m_path.Data(), prefix, buffer, outCount);
        const unsigned removed = prefix - outCount;
        if (removed == 0)
            return;
        for (unsigned i = 0; i < outCount; ++i)
            data.m_path[i] = buffer[i];
        for (unsigned i = prefix; i < count; ++i)
            data.m_path[i - removed] = data.m_path[i];
        data.m_path.Resize(count - removed);
        data.m_customLinkWaypoint -= int32_t(removed);
        return;
    }

    OptimizePath(data, data.m_path.Data(), count, buffer, outCount);
    if (outCount >= count)
        return;
    for (unsigned i = 0; i < outCount; ++i)
        data.m_path[i] = buffer[i];
    data.m_path.Resize(outCount);
}

void CPathfindManager::OptimizePath(CPathfindData& data, const Vec3* points, unsigned count, Vec3* out,
                                    unsigned& outCount)
{
    outCount = 0;
    if (count == 0)
        return;
    out[0] = points[0];
    outCount = 1;
    unsigned index = 1;
    while (index < count)
    {
        const Vec3 origin = out[outCount - 1];
        auto sees = [&](unsigned step)
        { return TestLine(origin, points[index - 1 + step], data.m_radius, data.m_testFlags, data.m_agentId); };
        // Steps count from the next point (step 1, taken as reachable).
        // Gallop to the first step that fails, then halve back to the last
        // one that passes.
        unsigned lo = 1;
        unsigned hi;
        for (;;)
        {
            hi = 2 * lo;
            if (hi > count - index)
            {
                hi = count - index + 1;
                break;
            }
            if (!sees(hi))
                break;
            lo = hi;
        }
        while (hi - lo >= 2)
        {
            const unsigned mid = (lo + hi) / 2;
            if (sees(mid))
                lo = mid;
            else
                hi = mid;
        }
        index += lo;
        out[outCount++] = points[index - 1];
    }
}

bool CPathfindManager::PathExist(CPathfindData& data, const Vec3& from, const Vec3& to, float maxDistance,
                                 Vec3* reachablePoint)
{
    if (TestLine(from, to, data.m_radius, data.m_testFlags, data.m_agentId))
    {
        if (reachablePoint)
            *reachablePoint = to;
        return true;
    }
    if (!TestLocation(from, data.m_radius, data.m_testFlags, data.m_agentId))
        return false;
    CPathNode* startNode = FindAccessibleNode(from, data, 0);
    if (!startNode)
        return false;
    const unsigned short colour = uint16_t(startNode->m_colour);

    CPathNode* endNode = nullptr;
    if (maxDistance >= 0.0f && PlanningColourGiven(colour))
    {
        // A node of the region that lies within maxDistance of the target or
        // sees the point at maxDistance from it on the way to the node.
        const float maxSq = maxDistance * maxDistance;
        const float boundSq = (maxDistance + PlanningRegionNodeMargin) * (maxDistance + PlanningRegionNodeMargin);
        auto accept = [&](CPathNode* node)
        {
            if (!PlanningHasColour(node, colour))
                return false;
            const Vec3 offset = node->m_position - to;
            if (offset.LengthSq() < maxSq)
                return true;
            const Vec3 edge = to + offset.Normalized() * maxDistance;
            return TestLine(node->m_position, edge, data.m_radius, data.m_testFlags, data.m_agentId);
        };
        CNavigationGraph* graph = GetAgentGraph(data);
        endNode = graph->GetNodeFinder()->GetTree().NearestNeighbor(to, boundSq, accept);
    }
    else
    {
        endNode = FindAccessibleNode(to, data, colour);
    }
    if (!endNode)
        return false;
    if (reachablePoint)
        *reachablePoint = GetFarthestReachablePoint(endNode->m_position, endNode->m_position, to, data.m_radius,
                                                    data.m_testFlags, PlanningSubstituteTolerance);
    return true;
}

} // namespace PathLib
