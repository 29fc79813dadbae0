// An agent's path-finding state: its notifications, its tests through the
// area, the path marking and custom links, following a planned path, and the
// meta-link it holds reserved.
#include "src/pathlib/PathfindData.h"

#include "core/log/Log.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/PathfindManager.h"

#include <cmath>

namespace PathLib
{

namespace
{
// A path point counts as reached within this horizontal distance.
constexpr float PATHFIND_DATA_REACHED = 0.1f;

bool PathfindDataReached(const Vec3& position, const Vec3& point)
{
    return PathfindAgentDetail::FlatDistanceSq(position, point) <= PATHFIND_DATA_REACHED * PATHFIND_DATA_REACHED;
}
} // namespace

CPathfindData::~CPathfindData()
{
    OnExternalScriptCompleted();
    ClearPathMarking();
}

// --- Notifications ---

void CPathfindData::NoticeExternalScript(unsigned) {}

void CPathfindData::OnMovementComplete()
{
    m_state = 0;
    m_path.Clear();
    ClearPathMarking();
}

void CPathfindData::OnMovementBlocked() { m_state = 4; }

void CPathfindData::OnPathfindRequest() { m_state = 1; }

void CPathfindData::OnPathfindRequestDone()
{
    m_state = 3;
    m_currentWaypoint = 0;
}

void CPathfindData::OnPatfindRequestFailed() { m_state = 2; }

void CPathfindData::OnIdle() { m_state = 0; }

void CPathfindData::OnExternalControl() { m_state = 5; }

void CPathfindData::OnOutOfNavgraph() {}

// --- Path marking and custom links ---

// The marked custom link when it still exists in the agent's graph and is
// custom; null otherwise.
static CCustomLink* PathfindDataMarkedCustomLink(CPathfindData& data)
{
    if (data.m_customLinkId == CPathfindData::NO_CUSTOM_LINK)
        return nullptr;
    CNavigationGraph* graph = GPathfindManager.GetAgentGraph(data);
    if (!graph)
        return nullptr;
    CPathLink* link = graph->GetLink(data.m_customLinkId);
    if (!link || !(link->m_flags & LF_CUSTOM))
        return nullptr;
    return static_cast<CCustomLink*>(link);
}

void CPathfindData::ClearPathMarking()
{
    if (m_customLinkId == NO_CUSTOM_LINK && m_markedLinks.Count() == 0)
        return;
    if (m_customLinkId != NO_CUSTOM_LINK)
    {
        if (CCustomLink* link = PathfindDataMarkedCustomLink(*this))
            link->OnUnmarkFromPath(*this);
        m_customLinkId = NO_CUSTOM_LINK;
    }
    if (m_markedLinks.Count() != 0)
    {
        if (CNavigationGraph* graph = GPathfindManager.GetAgentGraph(*this))
        {
            for (uint32_t id : m_markedLinks)
            {
                if (CPathLink* link = graph->GetLink(id))
                    link->m_pathMarking -= m_pathWeight * link->m_cost;
            }
        }
        m_markedLinks.Clear();
    }
}

void CPathfindData::CheckIsWaypointCustom(unsigned index)
{
    if (int32_t(index) != m_customLinkWaypoint)
        return;
    if (CCustomLink* link = PathfindDataMarkedCustomLink(*this))
    {
        m_pathFlags &= ~uint32_t(PATH_CUSTOM_LINK_AHEAD);
        link->OnVisited(*this);
    }
}

// --- Options ---

void CPathfindData::EnableMetaconnections()
{
    m_metaconnectionsEnabled = true;
    m_forbiddenFlags &= ~uint32_t(LF_METACONNECTION);
}

void CPathfindData::DisableMetaconnections()
{
    m_metaconnectionsEnabled = false;
    m_forbiddenFlags |= LF_METACONNECTION;
}

void CPathfindData::SetCollisionGroup(unsigned group)
{
    m_graphIndex = group - 1;
    m_testFlags |= 0x100u << (group - 1);
}

// --- Tests through the area ---

bool CPathfindData::TestPosition(const Vec3& p)
{
    CAreaDescription* area = GPathfindManager.GetNavmesh();
    return area && area->GetNavmesh().GetTriangleBelow(p) != INVALID_TRIANGLE;
}

bool CPathfindData::TestLine(const Vec3& from, const Vec3& to, float radius, bool endOnMesh)
{
    const unsigned flags = endOnMesh ? m_testFlags : (m_testFlags | 0x1u);
    return GPathfindManager.TestLine(from, to, radius, flags, m_agentId);
}

bool CPathfindData::TestLocation(const Vec3& p, float radius)
{
    return GPathfindManager.TestLocation(p, radius, m_testFlags, m_agentId);
}

float CPathfindData::GetClosestObstacle(const Vec3& p, float range, Vec3& out)
{
    return GPathfindManager.GetClosestObstacle(p, range, out, m_testFlags);
}

float CPathfindData::GetClosestObstacleInDirection(const Vec2& direction, const Vec3& p, float range, Vec3& out)
{
    return GPathfindManager.GetNavmesh()->GetClosestObstacleInDirection(direction, p, range, out, m_testFlags);
}

bool CPathfindData::GetClosestSafeSpot(const Vec3& p, float radius, float range, Vec3& out)
{
    return GPathfindManager.GetClosestSafeSpot(p, radius, range, out, m_testFlags);
}

float CPathfindData::CheckTargetReachable(const Vec3& from, const Vec3& to, float maxDistance)
{
    Vec3 reachable = to;
    if (!GPathfindManager.PathExist(*this, from, to, maxDistance, &reachable))
        return -1.0f;
    return PathfindAgentDetail::FlatDistance(to, reachable);
}

// --- Following ---

// The point that steering heads for between path points j and j + 1: the
// farthest one seen from position, on the mesh's height there.
static Vec3 PathfindDataSteerPoint(CPathfindData& data, const Vec3& position, uint32_t j)
{
    Vec3 out = GPathfindManager.GetFarthestReachablePoint(position, data.m_path[j], data.m_path[j + 1], data.m_radius,
                                                          data.m_testFlags | 0x1u, 0.2f);
    CNavmesh& navmesh = GPathfindManager.GetNavmesh()->GetNavmesh();
    float height = 0.0f;
    if (navmesh.ComputeHeight(out, height))
    {
        out.z = height;
        return out;
    }
    const Vec2 flat(out.x, out.y);
    const u16 triangle = navmesh.GetTriangleVisibleFrom(flat, position);
    if (triangle != INVALID_TRIANGLE)
        out.z = navmesh.ComputeHeight(triangle, flat);
    return out;
}

bool CPathfindData::GetPathFollowDestination(const Vec3& position, Vec3& out)
{
    // Nothing planned: nowhere else to steer.
    if (m_path.Count() == 0)
    {
        out = position;
        return true;
    }

    // Step over the points already reached, visiting a custom link on the way
    // (a visit may move the waypoint or replan: start again from there).
    uint32_t i = m_currentWaypoint;
    while (i >= m_path.Count() || PathfindDataReached(position, m_path[i]))
    {
        if (++i >= m_path.Count())
        {
            out = m_path[m_path.Count() - 1];
            OnMovementComplete();
            return true;
        }
        m_currentWaypoint = i;
        if (m_pathFlags & PATH_CUSTOM_LINK_AHEAD)
            CheckIsWaypointCustom(i);
        if (m_path.Count() == 0)
        {
            out = position;
            return true;
        }
        i = m_currentWaypoint;
    }

    uint32_t j = i;
    if (TestLine(position, m_path[i], m_radius, true))
    {
        // The farthest point ahead in sight; custom links seen past are
        // visited.
        while (j + 1 < m_path.Count() && TestLine(position, m_path[j + 1], m_radius, true))
            ++j;
        for (uint32_t k = m_currentWaypoint + 1; k <= j && (m_pathFlags & PATH_CUSTOM_LINK_AHEAD); ++k)
            CheckIsWaypointCustom(k);
        // A visit may have replanned; steer nowhere else when the point went.
        if (j >= m_path.Count())
        {
            out = position;
            return true;
        }
        m_currentWaypoint = j;
    }
    else if (!TestPosition(position))
    {
        // Off the mesh: steer nowhere else.
        out = position;
        return true;
    }
    else
    {
        // Look back up to three points for one in sight.
        uint32_t back = 1;
        while (back <= 3 && back <= i && !TestLine(position, m_path[i - back], m_radius, true))
            ++back;
        if (back > 3 || back > i)
        {
            OnMovementBlocked();
            return false;
        }
        j = i - back;
    }

    if (j + 1 == m_path.Count())
    {
        out = m_path[j];
        m_pathFlags |= PATH_LAST_POINT;
        return true;
    }
    out = PathfindDataSteerPoint(*this, position, j);
    m_pathFlags &= ~uint32_t(PATH_LAST_POINT);
    return true;
}

// --- Meta-links ---

void CPathfindData::RunDynamicMetalink(unsigned id)
{
    CMetalinksManager& metalinks = GPathfindManager.GetNavmesh()->GetMetalinksManager();
    if (m_reservedMetalink != -1)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Warning: old metalink def still reserved! %d\n", m_reservedMetalink);
        metalinks.UnReserveMetalink(uint32_t(m_reservedMetalink));
    }
    m_reservedMetalink = int32_t(id);
    metalinks.ReserveMetalink(id);
    if (CMetalinkDefinition* definition = metalinks.GetDefinition(id))
        definition->Run(*this);
}

void CPathfindData::OnExternalScriptCompleted()
{
    if (m_reservedMetalink == -1)
        return;
    if (CAreaDescription* area = GPathfindManager.GetNavmesh())
        area->GetMetalinksManager().UnReserveMetalink(uint32_t(m_reservedMetalink));
    m_reservedMetalink = -1;
}

} // namespace PathLib
