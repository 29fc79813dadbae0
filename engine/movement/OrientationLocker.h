#pragma once
// COrientationLocker: the point a creature looks at. Either a fixed point or
// an agent followed smoothly (its centre of mass plus a shift), optionally
// led by that agent's velocity. The owner calls Control once per tick while
// locked and turns toward GetCurrentPoint or GetFinalTarget.
//
// Failure: a lock on an unknown agent changes nothing; when the followed
// agent goes, the lock stays on the last point. Threads: main thread only.

#include "core/math/Vector.h"

class CCreatureMoveBehavior;

class COrientationLocker
{
public:
    // Locks on the agent of that id when the world has it.
    void LockOrientation(int agentId);
    // Locks on a fixed point.
    void LockOrientation(const Vec3& point);
    void Unlock();
    // Moves the current point toward the followed agent (nothing for a fixed
    // point).
    void Control(CCreatureMoveBehavior& owner);
    // The followed agent's centre of mass plus the shift, else the current
    // point.
    Vec3 GetFinalTarget() const;

    bool IsLocked() const { return m_locked; }
    const Vec3& GetCurrentPoint() const { return m_currentPoint; }
    int GetLockedAgentId() const { return m_lockedAgentId; }

    bool m_lead = false;
    Vec3 m_shift{0.0f, 0.0f, 0.0f};
    Vec3 m_defaultShift{0.0f, 0.0f, 0.0f};
    float m_leadTime = 0.0f;         // seconds
    float m_leadTimePerMetre = 0.0f; // seconds per metre of distance
    float m_followRate = 5.0f;       // per second

private:
    bool m_locked = false;
    Vec3 m_currentPoint{0.0f, 0.0f, 0.0f};
    int m_lockedAgentId = -1;
};
