// The impact listener. Records are made under the mutex on the stepping
// thread and read without it on the main thread once no step runs.
#include "engine/physics/PhysicsCollisionListener.h"

#include "core/log/Log.h"
#include "engine/physics/AgentEvents.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsDebugCollisions.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorldHost.h"

#include <cmath>

namespace
{
// Whether the reporter reports an impact of the other body now, by the
// reporter's mask, least speed and least interval.
bool Reports(const CPhysicsEntityInfo& reporter, const CPhysicsEntityInfo& other, float absSpeed, float now)
{
    // Both limits are inclusive: with an interval of 0.5 and the last impact at 10.0, a contact at
    // 10.25 is refused and one at 10.5 passes.
    return (other.m_collisionCategories & reporter.m_collisionReportMask) != 0 &&
           reporter.m_minImpactSpeed <= absSpeed && reporter.m_minImpactInterval <= now - reporter.m_lastImpactTime;
}

uint32_t EntityId(const CEntity* entity)
{
    return entity ? static_cast<uint32_t>(GetPhysicsWorldHost().GetEntityId(entity)) : 0u;
}
} // namespace

void CPhysicsCollisionListener::contactPointConfirmedCallback(hkpContactPointConfirmedEvent& event)
{
    CPhysicsEntityInfo* pair[2] = {CPhysicsEntityInfo::FromCollidable(event.m_collidableA),
                                   CPhysicsEntityInfo::FromCollidable(event.m_collidableB)};
    // A contact where either side has no entity info leaves no record but is still counted below.
    if (pair[0] && pair[1] && event.m_contactPoint)
        CheckContact(pair, event.m_projectedVelocity, HavokVectorToVec3(event.m_contactPoint->getPosition()),
                     HavokVectorToVec3(event.m_contactPoint->getNormal()));
    ++m_confirmedContacts;
}

void CPhysicsCollisionListener::CheckContact(CPhysicsEntityInfo* const* pair, float speed, const Vec3& position,
                                             const Vec3& normal)
{
    CPhysicsEntityInfo& a = *pair[0];
    CPhysicsEntityInfo& b = *pair[1];
    const float now = GetPhysicsWorldHost().GetGameTime();
    const float absSpeed = std::fabs(speed);
    // Each side is judged by its own mask and limits, so one contact can leave two records, one or
    // none. Stamping the time at once makes a positive interval refuse further contacts at the
    // same game time.
    if (Reports(a, b, absSpeed, now))
    {
        a.m_lastImpactTime = now;
        AddEvent(a.m_owner, a.m_partId, b.m_owner, b.m_partId, speed, position, normal);
    }
    if (Reports(b, a, absSpeed, now))
    {
        b.m_lastImpactTime = now;
        // Seen from b the normal points the other way; the speed keeps its sign in both records,
        // and FireEvents drops it.
        AddEvent(b.m_owner, b.m_partId, a.m_owner, a.m_partId, speed, position, -normal);
    }
}

void CPhysicsCollisionListener::AddEvent(const CEntity* source, int sourcePart, const CEntity* target, int targetPart,
                                         float speed, const Vec3& position, const Vec3& normal)
{
    // Ids are stored instead of pointers because FireEvents looks the entities up again later and
    // handles those it no longer finds. The record is built before the lock, so the mutex is held
    // just for the append.
    const SImpact impact{EntityId(source), sourcePart, EntityId(target), targetPart, speed, position, normal};
    CMutex::CScopedLock lock(&m_mutex);
    m_impacts.PushBack(impact);
}

void CPhysicsCollisionListener::FireEvents()
{
    IPhysicsWorldHost& host = GetPhysicsWorldHost();
    CDebugPhysicsCollisions* debug = host.GetDebugPhysicsCollisions();
    for (uint32_t i = 0; i < m_impacts.Count(); ++i)
    {
        // A copy, so the record stays valid even if a script event leads to changes in the array.
        const SImpact impact = m_impacts[i];
        const CEntity* source = host.GetEntity(impact.m_sourceEntityId);
        const CEntity* target = host.GetEntity(impact.m_targetEntityId);
        // While a debug collector is present, impacts go to it alone and no script event is sent.
        if (debug)
        {
            if (!source || !target)
                continue;
            const int sourceAgent = host.GetAgentId(source);
            if (sourceAgent != -1)
                debug->Collision(sourceAgent, host.GetAgentId(target), impact.m_position);
            continue;
        }
        if (!source)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Event, entity src null!\n");
            continue;
        }
        if (!target)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Event, entity dst null!\n");
            continue;
        }
        const int sourceAgent = host.GetAgentId(source);
        if (sourceAgent == -1)
            continue;
        // The event needs an agent as its source but not as its target: a target without one is
        // sent with its agent id of -1 cast to 4294967295.
        CAgentEventArgs args;
        args.Add(std::fabs(impact.m_speed))
            .Add(impact.m_targetEntityId)
            .Add(impact.m_position.x)
            .Add(impact.m_position.y)
            .Add(impact.m_position.z)
            .Add(static_cast<int>(impact.m_targetPartId))
            .Add(impact.m_normal.x)
            .Add(impact.m_normal.y)
            .Add(impact.m_normal.z)
            .Add(impact.m_sourceEntityId)
            .Add(static_cast<unsigned>(host.GetAgentId(target)));
        host.AgentScriptEvent(sourceAgent, PHYSICS_COLLISION, args);
    }
    // Records skipped above are dropped here as well, not tried again in the next call.
    m_impacts.Clear();
    m_confirmedContacts = 0;
}
