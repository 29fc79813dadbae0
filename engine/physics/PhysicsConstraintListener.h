#pragma once
// CPhysicsConstraintListener: tracks constraints that scripts and physics
// systems register (a door hinge, a chain link). While either body of a
// tracked constraint is awake it is in the active array; Tick sends, at most
// once per interval, EVENT_PHYSICS_CONSTRAINT when the bodies move against
// each other faster than the threshold or swing back near where they started,
// and EVENT_PHYSICS_CONSTRAINT_STOPPED (queued) when the constraint leaves
// the active array in a world or breaks.
//
// The master body is body A, unless A is fixed and B exists; the other body
// carries the entity info whose owner's agent receives the events. Times are
// real seconds of the high-resolution timer.
//
// A tracked constraint is held (a kit reference) until it is untracked; the
// listener's destructor untracks what is left, so it must go while the kit
// runs, after it has been taken off its world.
//
// Failure: registering a constraint twice registers it once; removing or
// (de)activating one that is not tracked, or not in that state, returns
// false. Script handlers may untrack constraints during Tick: those not yet
// evaluated are skipped, stop events they cause wait for the next Tick.
// Threads: the kit callbacks may run on any kit thread; they change the active
// array and queue stop events under the listener's mutex. AddToListener,
// RemoveFromListener and Tick run on the main thread while no step runs.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"
#include "platform/havok/KitListeners.h"

#include <cstdint>

class hkpRigidBody;

class CPhysicsConstraintListener : public hkpConstraintListener
{
public:
    class CPhysicsConstraintActivationListener;

    // The kit user data of a tracked constraint.
    struct STrackedConstraint
    {
        enum EFlags : uint8_t
        {
            FLAG_BROKEN = 1,
            FLAG_IN_WORLD = 2,
            FLAG_REPORT_REVERSAL = 4,
            FLAG_ANGULAR = 8,
        };

        Vec3 m_lastRelativeVelocity{0.0f, 0.0f, 0.0f};
        Vec3 m_attachPosition{0.0f, 0.0f, 0.0f}; // the master body's, when it entered a world
        float m_minInterval = 0.0f;
        float m_speedThreshold = 0.0f;
        float m_lastEventTime = 0.0f;
        int32_t m_activeIndex = -1;
        uint8_t m_flags = 0;
        CPhysicsConstraintActivationListener* m_activationListener = nullptr;
    };

    // A queued stop event.
    struct SStopEvent
    {
        int m_agentId;
        unsigned m_event;
    };

    // Watches both bodies of one tracked constraint: waking, sleeping,
    // entering and leaving a world, and being deleted.
    class CPhysicsConstraintActivationListener : public hkpEntityActivationListener, public hkpEntityListener
    {
    public:
        CPhysicsConstraintActivationListener(CPhysicsConstraintListener* listener, hkpConstraintInstance* constraint)
            : m_listener(listener)
            , m_constraint(constraint)
        {
        }

        void entityActivatedCallback(hkpEntity* entity) override;
        void entityDeactivatedCallback(hkpEntity* entity) override;
        void entityAddedCallback(hkpEntity* entity) override;
        void entityRemovedCallback(hkpEntity* entity) override;
        void entityDeletedCallback(hkpEntity* entity) override;

        // Adds or removes this listener on both bodies.
        void Attach();
        void Detach();

    private:
        void SetOnBodies(bool on);

        CPhysicsConstraintListener* m_listener;
        hkpConstraintInstance* m_constraint;
    };

    CPhysicsConstraintListener() = default;
    CPhysicsConstraintListener(const CPhysicsConstraintListener&) = delete;
    CPhysicsConstraintListener& operator=(const CPhysicsConstraintListener&) = delete;
    // Stops tracking every constraint still registered (without events).
    ~CPhysicsConstraintListener() override;

    // Starts tracking c: events at most every minInterval seconds, when the
    // relative speed reaches speedThreshold, on reversal if asked; angular
    // compares the bodies' angular velocities instead of linear ones.
    void AddToListener(hkpConstraintInstance* c, float minInterval, float speedThreshold, bool reportReversal,
                       bool angular);
    void RemoveFromListener(hkpConstraintInstance* c);
    bool ActivateConstraint(hkpConstraintInstance* c);
    bool DeactivateConstraint(hkpConstraintInstance* c);

    // Delivers the queued stop events, then the movement events (main thread).
    void Tick(float);
    // Delivers the queued stop events alone.
    void FireDeactivationEvents();

    // The constraint is in a world.
    static bool IsInWorld(const hkpConstraintInstance* c);
    // The tracking record of c; null when c is not tracked.
    static STrackedConstraint* GetTracked(const hkpConstraintInstance* c);

    void constraintAddedCallback(hkpConstraintInstance* c) override;
    void constraintRemovedCallback(hkpConstraintInstance* c) override;
    void constraintBreakingCallback(const hkpConstraintBrokenEvent& event) override;
    void constraintRepairedCallback(const hkpConstraintRepairedEvent& event) override;

    const TDynArray<hkpConstraintInstance*>& GetRegistered() const { return m_registered; }
    const TDynArray<hkpConstraintInstance*>& GetActive() const { return m_active; }
    const TDynArray<SStopEvent>& GetQueuedStopEvents() const { return m_stopEvents; }

    // The two bodies as the events see them.
    static hkpRigidBody* GetMasterBody(const hkpConstraintInstance* c);
    static hkpRigidBody* GetOtherBody(const hkpConstraintInstance* c);

private:
    void QueueStopEvent(const hkpConstraintInstance* c);
    void EvaluateActive(hkpConstraintInstance* c, float now);

    TDynArray<hkpConstraintInstance*> m_registered;
    TDynArray<hkpConstraintInstance*> m_active; // changed under m_mutex during the step
    CMutex m_mutex;
    TDynArray<SStopEvent> m_stopEvents; // appended under m_mutex
};
