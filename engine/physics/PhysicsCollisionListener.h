#pragma once
// CPhysicsCollisionListener: the impact listener. During the step it records
// the impacts of confirmed contacts between bodies that report each other
// (category bits against report masks, a least speed and a least interval
// per body); after the step, on the main thread, FireEvents sends each record
// to the reporting entity's agent as PHYSICS_COLLISION, or to the debug
// collision mode while that is on.
//
// Failure: a contact of a body without an entity info makes no record; a
// record whose entity is gone by delivery is logged and skipped.
// Threads: the kit callback and AddEvent may run on any kit thread and append
// under the listener's mutex; FireEvents runs on the main thread while no
// step runs, without the lock.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"
#include "platform/havok/KitListeners.h"

#include <cstdint>

class CEntity;
class CPhysicsEntityInfo;

class CPhysicsCollisionListener : public hkpCollisionListener
{
public:
    // One impact, as the source body reports it.
    struct SImpact
    {
        uint32_t m_sourceEntityId;
        int32_t m_sourcePartId;
        uint32_t m_targetEntityId;
        int32_t m_targetPartId;
        float m_speed; // signed, as the contact gave it
        Vec3 m_position;
        Vec3 m_normal;
    };

    void contactPointConfirmedCallback(hkpContactPointConfirmedEvent& event) override;
    // Impacts come from confirmed points alone.
    bool takesProcessEvents() const override { return false; }

    // Delivers the records in arrival order and clears them (main thread).
    void FireEvents();

    // The report rules for one contact of the pair (A, B): A reports B, then B
    // reports A with the normal negated.
    void CheckContact(CPhysicsEntityInfo* const* pair, float speed, const Vec3& position, const Vec3& normal);
    // Appends one record under the mutex.
    void AddEvent(const CEntity* source, int sourcePart, const CEntity* target, int targetPart, float speed,
                  const Vec3& position, const Vec3& normal);

    const TDynArray<SImpact>& GetImpacts() const { return m_impacts; }
    // Confirmed contacts since the last firing, for statistics.
    uint32_t GetConfirmedContacts() const { return m_confirmedContacts; }

private:
    TDynArray<SImpact> m_impacts; // guarded by m_mutex during the step
    uint32_t m_confirmedContacts = 0;
    CMutex m_mutex;
};
