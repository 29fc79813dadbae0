// The orientation locker: following a locked agent's centre of mass, led by
// its velocity when asked.
#include "engine/movement/OrientationLocker.h"

#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"

#include <algorithm>

namespace
{
CMoveAgent* LockerAgent(int id) { return id >= 0 ? GWorld->GetAgent(id) : nullptr; }
} // namespace

void COrientationLocker::LockOrientation(int agentId)
{
    // The lookup comes before any write, so an unknown id leaves an earlier lock and its point
    // intact.
    const CMoveAgent* agent = LockerAgent(agentId);
    if (!agent)
        return;
    m_locked = true;
    m_lockedAgentId = agentId;
    m_currentPoint = agent->GetCenterOfMass();
    // Each agent lock restarts from the default shift, so a shift meant for this lock must be set
    // after this call.
    m_shift = m_defaultShift;
}

void COrientationLocker::LockOrientation(const Vec3& point)
{
    m_locked = true;
    m_lockedAgentId = -1;
    m_currentPoint = point;
}

void COrientationLocker::Unlock()
{
    m_locked = false;
    m_lockedAgentId = -1;
}

void COrientationLocker::Control(CCreatureMoveBehavior& owner)
{
    if (m_lockedAgentId < 0)
        return;
    const CMoveAgent* agent = LockerAgent(m_lockedAgentId);
    if (!agent)
    {
        // Only the id is dropped: m_locked stays true and the last point now acts as a fixed one.
        m_lockedAgentId = -1;
        return;
    }
    Vec3 target = agent->GetCenterOfMass() + m_shift;
    if (m_lead && agent->GetBehavior())
    {
        const Vec3 v = agent->GetBehavior()->GetVelocity();
        if (v.x != 0.0f || v.y != 0.0f)
        {
            float lead = m_leadTime;
            // With 0.2 s base, 0.05 s per metre and 10 m between them, the lead is 0.7 s, so a
            // target moving at 4 m/s is aimed 2.8 m ahead.
            if (m_leadTimePerMetre > 0.0f && owner.GetMoveAgent())
                lead += m_leadTimePerMetre * (target - owner.GetMoveAgent()->GetPosition()).Length();
            target.x += v.x * lead;
            target.y += v.y * lead;
        }
    }
    if (target.x == m_currentPoint.x && target.y == m_currentPoint.y && target.z == m_currentPoint.z)
        return;
    // At rate 5 a 0.02 s tick closes a tenth of the remaining gap; the cap stops ticks longer than
    // 0.2 s from overshooting.
    const float k = std::min(1.0f, WorldHost().GetClocks().m_gameDelta * m_followRate);
    m_currentPoint = m_currentPoint + (target - m_currentPoint) * k;
}

Vec3 COrientationLocker::GetFinalTarget() const
{
    // Neither velocity lead nor smoothing enters here, so this can differ from the current point
    // while an agent is followed.
    if (const CMoveAgent* agent = LockerAgent(m_lockedAgentId))
        return agent->GetCenterOfMass() + m_shift;
    return m_currentPoint;
}
