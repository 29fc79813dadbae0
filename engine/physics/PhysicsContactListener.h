#pragma once
// CPhysicsContactListener: tracks single bodies (ragdoll bones, parts of
// physics systems) for rolling. During the step it notes, per tracked body,
// the first contact point that starts it rolling (or, if asked, separating);
// after the step, on the main thread, FireEvents sends EVENT_PHYSICS_ROTATION
// with true when such a contact starts and with false when the body touched
// nothing of that kind in the step. Entries are keyed by (agent id, part id).
//
// CPhysicsContactEvents: the rolling settings of one tracked body, owned by
// the listener and pointed to by the body's entity info.
//
// Failure: AddToListener refuses (false, a warning) a body that is already
// tracked, whose owner has no agent, or whose shape cannot roll when rolling
// is all it asks. Script handlers may untrack bodies during FireEvents: those
// not yet delivered are skipped.
// Threads: contactProcessCallback may run on any kit thread; it locks only
// around the map's find-or-insert, and each entry is then changed only by
// callbacks of its own body. Everything else runs on the main thread while no
// step runs.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"
#include "platform/havok/KitListeners.h"

#include <cstdint>

class hkpRigidBody;
class hkpShape;

class CPhysicsContactEvents
{
public:
    enum AXIS : uint8_t
    {
        AXIS_ANY = 0,
        AXIS_X = 1,
        AXIS_Y = 2,
        AXIS_Z = 3,
    };
    enum EEventFlags : uint8_t
    {
        EVENT_ROLLING = 1,
        EVENT_SEPARATING = 2,
    };

    float m_minDistance = 0.0f;
    float m_secondThreshold = 0.0f; // kept for the owner; the listener does not read it
    float m_minAngularSpeed = 0.0f;
    uint8_t m_eventFlags = 0;
    AXIS m_axis = AXIS_ANY;
};

class CPhysicsContactListener : public hkpCollisionListener
{
public:
    struct Id
    {
        int32_t m_agentId;
        int32_t m_partId;

        bool operator<(const Id& other) const
        {
            return m_agentId != other.m_agentId ? m_agentId < other.m_agentId : m_partId < other.m_partId;
        }
        bool operator==(const Id& other) const { return m_agentId == other.m_agentId && m_partId == other.m_partId; }
    };

    enum EContactType : int32_t
    {
        CONTACT_NONE = 0,
        CONTACT_ROLLING = 1,
        CONTACT_SEPARATING = 2,
    };

    struct ContactEvent
    {
        float m_linearSpeed = 0.0f;
        float m_angularSpeed = 0.0f;
        Vec3 m_position{0.0f, 0.0f, 0.0f};
        Vec3 m_normal{0.0f, 0.0f, 0.0f};
        bool m_active = false;
        bool m_touched = false; // in this step
        bool m_startPending = false;
        int32_t m_type = CONTACT_NONE;
    };

    CPhysicsContactListener() = default;
    CPhysicsContactListener(const CPhysicsContactListener&) = delete;
    CPhysicsContactListener& operator=(const CPhysicsContactListener&) = delete;
    // Deletes the rolling settings it still owns.
    ~CPhysicsContactListener() override;

    // Starts rolling tracking of a body whose user data is an entity info:
    // flags are EEventFlags bits.
    bool AddToListener(hkpRigidBody* body, float minDistance, float secondThreshold, signed char flags,
                       float minAngularSpeed, CPhysicsContactEvents::AXIS axis);
    bool RemoveFromListener(hkpRigidBody* body);
    // The body's agent changed; a new id of -1 stops the tracking.
    void ChangeAgentId(hkpRigidBody* body, int oldAgentId, int newAgentId);
    // Delivers the step's rolling starts and stops in key order (main thread).
    void FireEvents();

    // Shapes that can roll: spheres, cylinders, capsules, multi-spheres, and
    // lists or transforms of them.
    static bool Debug_CanRoll(const hkpShape* shape);

    void contactProcessCallback(hkpContactProcessEvent& event) override;

    const TMap<Id, ContactEvent>& GetContacts() const { return m_contacts; }

private:
    CMutex m_mutex;
    TMap<Id, ContactEvent> m_contacts;            // find-or-insert under m_mutex during the step
    TDynArray<CPhysicsContactEvents*> m_settings; // of the tracked bodies
};
