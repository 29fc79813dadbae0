// TPathfindAgent member templates: finding, correcting and following a path
// for the agent, and starting the dynamic meta-links ahead of it. Included at
// the end of PathfindData.h.
#pragma once

#include "core/math/Geometry2D.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/PathfindManager.h"

#include <cfloat>
#include <cmath>

namespace PathLib
{

namespace PathfindAgentDetail
{
// The look-ahead along the route at which dynamic meta-links are looked for,
// and how near it (and near the route, at the meta-link's end) they must be.
inline constexpr float METALINK_LOOK_AHEAD = 1.5f;
inline constexpr float METALINK_RANGE = 1.25f;

// The squared distance between a and b in the plane (heights left out).
inline float FlatDistanceSq(const Vec3& a, const Vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

inline float FlatDistance(const Vec3& a, const Vec3& b) { return std::sqrt(FlatDistanceSq(a, b)); }

// Whether the segment a-b passes within radius of centre, in the plane.
inline bool MeetsCircle(const Vec3& a, const Vec3& b, const Vec3& centre, float radius)
{
    return Math::IntersectCircleSegment2D(Vec2(centre.x, centre.y), radius, Vec2(a.x, a.y), Vec2(b.x, b.y));
}
} // namespace PathfindAgentDetail

template <class TAgent>
bool TPathfindAgent<TAgent>::ComputeStart()
{
    const Vec3 position = m_agent->GetPosition();
    float height = 0.0f;
    CNavmesh& navmesh = GPathfindManager.GetNavmesh()->GetNavmesh();
    if (!navmesh.ComputeHeight(Vec2(position.x, position.y), -FLT_MAX, position.z + 1.0f, height))
    {
        OnPatfindRequestFailed();
        return false;
    }
    m_start = Vec3(position.x, position.y, height);
    return true;
}

template <class TAgent>
int TPathfindAgent<TAgent>::FindPath(const Vec3& goal, float goalRadius, bool allowSubstitute,
                                     float maxSubstituteDistance)
{
    OnPathfindRequest();
    if (!ComputeStart())
        return 0;
    m_destination = goal;
    m_goalRadius = goalRadius;
    m_pathFlags = 0;
    if (allowSubstitute)
    {
        m_pathFlags = PATH_ALLOW_SUBSTITUTE;
        if (maxSubstituteDistance > 0.0f)
        {
            m_pathFlags |= PATH_BOUND_SUBSTITUTE;
            m_maxAlternativeDistance = maxSubstituteDistance;
        }
    }
    ClearPathMarking();
    if (!GPathfindManager.PlotPath(*this))
    {
        OnPatfindRequestFailed();
        return 0;
    }
    OnPathfindRequestDone();
    GPathfindManager.OptimizePath(*this);
    m_nextFollowUpdate = 0.0f;
    m_followTarget = m_start;
    return 1 + int(m_pathFlags & PATH_SUBSTITUTE);
}

template <class TAgent>
int TPathfindAgent<TAgent>::CorrectPath(const Vec3& goal)
{
    if (!ComputeStart())
        return 0;
    m_destination = goal;
    if (GPathfindManager.CorrectPath(*this))
        return 1 + int(m_pathFlags & PATH_SUBSTITUTE);

    // Plan again, keeping the request's substitute options.
    m_pathFlags &= ~uint32_t(PATH_SUBSTITUTE | PATH_GOAL_IN_SIGHT | PATH_HOLDS_METALINK | PATH_CUSTOM_LINK_AHEAD |
                             PATH_LAST_POINT);
    OnPathfindRequest();
    ClearPathMarking();
    if (!GPathfindManager.PlotPath(*this))
    {
        OnPatfindRequestFailed();
        return 0;
    }
    OnPathfindRequestDone();
    GPathfindManager.OptimizePath(*this);
    return 1 + int(m_pathFlags & PATH_SUBSTITUTE);
}

template <class TAgent>
bool TPathfindAgent<TAgent>::FollowPath(Vec3& target)
{
    const Vec3 position = m_agent->GetPosition();
    const float time = GPathfindManager.GetTime();

    if (m_goalRadius > 0.0f)
    {
        if ((m_destination - position).LengthSq() <= m_goalRadius * m_goalRadius &&
            (!(m_pathFlags & PATH_GOAL_IN_SIGHT) || TestLine(position, m_destination, 0.0f, true)))
        {
            OnMovementComplete();
            return false;
        }
    }

    const bool refresh = time >= m_nextFollowUpdate ||
                         PathfindAgentDetail::FlatDistance(m_followTarget, position) <= 0.1f ||
                         !TestLine(position, m_followTarget, m_radius, false);
    if (refresh)
    {
        // A failed refresh has told the agent it is blocked.
        if (!GetPathFollowDestination(position, m_followTarget))
            return false;
        m_nextFollowUpdate = time + 1.0f;
    }

    if (m_state != 3)
        return false;
    target = m_followTarget;
    return true;
}

template <class TAgent>
bool TPathfindAgent<TAgent>::CheckForMetalinks()
{
    using namespace PathfindAgentDetail;
    if (!m_metaconnectionsEnabled)
        return false;

    // The point METALINK_LOOK_AHEAD along the route agent, follow target, the
    // path points after the current one.
    const Vec3 position = m_agent->GetPosition();
    Vec3 previous = position;
    float left = METALINK_LOOK_AHEAD;
    Vec3 lookAhead = position;
    bool found = false;
    auto walk = [&](const Vec3& next)
    {
        const float length = FlatDistance(previous, next);
        if (length >= left && length > 0.0f)
        {
            lookAhead = previous + (next - previous) * (left / length);
            found = true;
            return;
        }
        left -= length;
        previous = next;
    };
    walk(m_followTarget);
    for (uint32_t k = m_currentWaypoint + 1; !found && k < m_path.Count(); ++k)
        walk(m_path[k]);
    if (!found)
        return false;

    Vec3 a;
    Vec3 b;
    const int id = GPathfindManager.FindMetalinkAt(lookAhead, METALINK_RANGE, int(1u << m_graphIndex), a, b);
    if (id < 0)
        return false;
    if (!(FlatDistance(b, m_destination) < FlatDistance(a, m_destination)))
        return false;

    // The route must come back near the meta-link's end.
    bool meets = PathfindAgentDetail::MeetsCircle(m_followTarget, position, b, METALINK_RANGE);
    if (!meets && m_currentWaypoint + 1 < m_path.Count())
    {
        meets = PathfindAgentDetail::MeetsCircle(m_path[m_currentWaypoint + 1], m_followTarget, b, METALINK_RANGE);
        for (uint32_t k = m_currentWaypoint + 1; !meets && k + 1 < m_path.Count(); ++k)
            meets = PathfindAgentDetail::MeetsCircle(m_path[k], m_path[k + 1], b, METALINK_RANGE);
    }
    if (!meets)
        return false;

    RunDynamicMetalink(unsigned(id));
    return true;
}

} // namespace PathLib
