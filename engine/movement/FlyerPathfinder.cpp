/*
 * Turns a route through the zone graph into one steering wish per call of Steer. A search that is
 * not blocked drops the old route, fills m_path and, on success, starts at waypoint 0. Steer then
 * checks the route against the graph, refreshes waypoint and steer point, and adds a wish toward
 * that point. Visibility is tested from the steering state's zone, so without one a waypoint
 * update gives up the route. When Steer returns false the route is over, and HasArrived tells
 * arrival from loss.
 */
#include "engine/movement/FlyerPathfinder.h"

#include "core/log/Log.h"
#include "engine/movement/FlyerSteering.h"
#include "engine/movement/FlyerZone.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "engine/world/WorldHost.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kPathRetryDelay = 1.0f;
constexpr float kPathUpdateInterval = 0.5f;
constexpr float kPathEarlyUpdateDistanceSq = 0.25f;

float PathNow() { return WorldHost().GetClocks().m_gameTime; }

class CFlyerInRangeAcceptor final : public ZoneAstar::CAstar::CAcceptor
{
public:
    CFlyerInRangeAcceptor(const Vec3& point, float range)
        : m_point(point.x, point.y)
        , m_rangeSq(range * range)
    {
    }
    // The comparison is strict, so a range of 0 accepts no zone, not even one that holds the
    // point.
    bool Accept(ZoneAstar::CNode* node) override { return node->Zone()->PointDistance2DSq(m_point) < m_rangeSq; }

private:
    Vec2 m_point;
    float m_rangeSq;
};

bool IsFinitePoint(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

// The retry time is left alone, so a block set by a failed search outlives the reset. Waypoint -1
// makes UpdateCurrentWaypoint fail until Begin sets 0, which is why Begin has to come after Reset.
void CFlyerPathfinder::Reset()
{
    m_nextUpdateTime = 0.0f;
    m_destination = nullptr;
    m_currentWaypoint = -1;
    m_path.Clear();
    m_arrived = false;
}

void CFlyerPathfinder::Begin(const CFlyerMovementBehavior& flyer)
{
    m_currentWaypoint = 0;
    m_steerPoint = flyer.GetPosition();
    m_graphRemovals = GFlyerZonesManager.GetRemovalCount();
}

bool CFlyerPathfinder::FindPath(CFlyerMovementBehavior& flyer, CFlyerZone* from, CFlyerZone* to)
{
    // A blocked call returns before Reset, so a route already being followed goes on; a search
    // that runs and fails has dropped it.
    if (PathNow() < m_retryTime)
        return false;
    Reset();
    if (!GFlyerZonesManager.FindPath(from, to, flyer.GetPosition(), m_path))
    {
        m_path.Clear();
        m_retryTime = PathNow() + kPathRetryDelay;
        return false;
    }
    Begin(flyer);
    m_destination = to;
    return true;
}

bool CFlyerPathfinder::FindPathToClosest(CFlyerMovementBehavior& flyer, CFlyerZone* from)
{
    if (PathNow() < m_retryTime)
        return false;
    Reset();
    m_destination = GFlyerZonesManager.GetClosestFlyerZone(flyer.GetPosition(), flyer.m_zoneGroup,
                                                           std::numeric_limits<float>::max(), from->GetColor());
    if (m_destination && GFlyerZonesManager.FindPath(from, m_destination, flyer.GetPosition(), m_path))
    {
        Begin(flyer);
        return true;
    }
    m_path.Clear();
    m_retryTime = PathNow() + kPathRetryDelay;
    return false;
}

bool CFlyerPathfinder::FindPathByAcceptor(CFlyerMovementBehavior& flyer, CFlyerZone* from,
                                          ZoneAstar::CAstar::CAcceptor* acceptor)
{
    Reset();
    if (!GFlyerZonesManager.FindPath(from, acceptor, flyer.GetPosition(), m_path))
    {
        m_path.Clear();
        return false;
    }
    Begin(flyer);
    m_destination = GFlyerZonesManager.GetFlyerZone(m_path.Back().m_zoneId);
    return true;
}

bool CFlyerPathfinder::FindPathToAnyInRange(CFlyerMovementBehavior& flyer, CFlyerZone* from, const Vec3& point,
                                            float range)
{
    CFlyerInRangeAcceptor acceptor(point, range);
    return FindPathByAcceptor(flyer, from, &acceptor);
}

bool CFlyerPathfinder::IsVisible(const CFlyerMovementBehavior& flyer, const CFlyerSteeringState& state, const Vec3& p)
{
    return state.m_zone && state.m_zone->ExtendedLineInsideTest(flyer.GetPosition(), p);
}

bool CFlyerPathfinder::UpdateCurrentWaypoint(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state)
{
    if (m_path.Empty() || m_currentWaypoint < 0)
        return false;
    const int last = int(m_path.Count()) - 1;
    const float now = PathNow();
    // Between updates the steer point stays, except that coming within 0.5 m of it before the last
    // waypoint updates early; otherwise the flyer would reach it and wait there for the interval
    // to end.
    if (now < m_nextUpdateTime &&
        (m_currentWaypoint >= last || (flyer.GetPosition() - m_steerPoint).LengthSq() >= kPathEarlyUpdateDistanceSq))
        return true;
    m_nextUpdateTime = now + kPathUpdateInterval;

    auto node = [this](int i) -> const Vec3& { return m_path[uint32_t(i)].m_point; };
    if (m_currentWaypoint < last && IsVisible(flyer, state, node(m_currentWaypoint + 1)))
    {
        while (m_currentWaypoint < last && IsVisible(flyer, state, node(m_currentWaypoint + 1)))
            ++m_currentWaypoint;
    }
    else
    {
        // When the next node is out of sight, the flyer falls back to the nearest earlier node it
        // still sees; if node 0 is unseen too, the route is lost.
        while (!IsVisible(flyer, state, node(m_currentWaypoint)))
        {
            if (m_currentWaypoint == 0)
                return false;
            --m_currentWaypoint;
        }
    }

    if (m_currentWaypoint < last)
    {
        Vec3 a = node(m_currentWaypoint);
        Vec3 b = node(m_currentWaypoint + 1);
        // a stays visible and b unseen while the gap halves. With nodes 8 m apart and sight up to
        // 5.5 m along: 4 is seen, 6 is not, 5 is seen, and the gap of 1 m ends the search with a
        // at 5.
        while ((b - a).LengthSq() > 1.0f)
        {
            const Vec3 m = (a + b) * 0.5f;
            if (IsVisible(flyer, state, m))
            {
                a = m;
                if ((b - m).LengthSq() <= 1.0f)
                    break;
            }
            else
            {
                b = m;
                if ((m - a).LengthSq() <= 1.0f)
                    break;
            }
        }
        m_steerPoint = a;
        if (!IsFinitePoint(m_steerPoint))
            GLogSystem.PrintF(nullptr, LOG_ERROR, "m_nCurrentWaypoint %f, %f, %f, %d, %d\n", m_steerPoint.x,
                              m_steerPoint.y, m_steerPoint.z, m_currentWaypoint, int(m_path.Count()));
    }
    else
    {
        m_steerPoint = node(m_currentWaypoint);
        if (!IsFinitePoint(m_steerPoint))
            GLogSystem.PrintF(nullptr, LOG_ERROR, "just one point  %f, %f, %f, %d, %d\n", m_steerPoint.x,
                              m_steerPoint.y, m_steerPoint.z, m_currentWaypoint, int(m_path.Count()));
    }
    return true;
}

bool CFlyerPathfinder::PathStillValid()
{
    if (m_graphRemovals == GFlyerZonesManager.GetRemovalCount())
        return true;
    // Stored before the scan, so the loss of a zone off the route costs one scan and not one per
    // call.
    m_graphRemovals = GFlyerZonesManager.GetRemovalCount();
    for (const ZoneAstar::CAstar::COutputNode& node : m_path)
        if (!GFlyerZonesManager.HoldsZone(node.m_zoneId))
        {
            Reset();
            return false;
        }
    return true;
}

bool CFlyerPathfinder::Steer(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state)
{
    if (!PathStillValid() || !UpdateCurrentWaypoint(flyer, state))
        return false;
    const int last = int(m_path.Count()) - 1;
    // Arrival here needs both the waypoint to lie in the destination zone and the flyer to be
    // inside it. PathStillValid has to run before m_destination is dereferenced.
    if (m_destination && m_path[uint32_t(m_currentWaypoint)].m_zoneId == m_destination->GetId() &&
        m_destination->Contains(flyer.GetPosition()))
    {
        m_arrived = true;
        state.m_zone = m_destination;
        flyer.SetCurrentZone(m_destination);
        return false;
    }
    // With an arrive distance of 0 this is true only exactly on the steer point, so a flyer still
    // on its way returns here.
    if (!flyer.Steer_ToPoint(state, 1.0f, m_steerPoint, 0.0f, flyer.BrakingDistance(), 0.2f))
        return true;
    if (m_currentWaypoint == last)
    {
        m_arrived = true;
        return false;
    }
    return true;
}
