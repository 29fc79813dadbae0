// The constraint listener over kit constraints: registration once, the
// active array following the bodies' activity with stop events, breaking,
// movement and reversal events with the stop flag near the attachment
// point, and handlers that untrack constraints while the listener delivers.
#include "engine/physics/PhysicsConstraintListener.h"

#include "engine/physics/AgentEvents.h"
#include "platform/havok/KitConstraints.h"

#include "tests/engine/physics/PhysicsEventsScene.h"

namespace
{
class PhysicsConstraintListener : public CPhysicsEventsTest
{
protected:
    // A dynamic door (body A, the master) hinged to a fixed frame (body B,
    // whose owner's agent gets the events), both in the world; the world
    // holds the constraint.
    hkpConstraintInstance* AddDoor(float x, SFakeEntity* owner, bool breakable = false)
    {
        hkpRigidBody* door =
            AddBox(hkVector4f(0.5f, 0.05f, 1.0f), hkVector4f(x, 0, 5.0f), hkpMotion::MOTION_DYNAMIC, Info(owner));
        hkpRigidBody* frame =
            AddBox(hkVector4f(0.1f, 0.1f, 1.0f), hkVector4f(x - 0.6f, 0, 5.0f), hkpMotion::MOTION_FIXED, Info(owner));
        return Join(door, frame, breakable);
    }

    hkpConstraintInstance* Join(hkpRigidBody* a, hkpRigidBody* b, bool breakable = false)
    {
        hkpLimitedHingeConstraintData* hinge = new hkpLimitedHingeConstraintData;
        hkVector4f pivot = a->getPosition();
        pivot.m_quad[0] -= 0.5f;
        hinge->setInWorldSpace(a->getTransform(), b->getTransform(), pivot, hkVector4f(0, 0, 1));
        hkpConstraintData* data = hinge;
        if (breakable)
        {
            data = new hkpBreakableConstraintData(hinge);
            hinge->removeReference();
        }
        hkpConstraintInstance* c = new hkpConstraintInstance(a, b, data);
        data->removeReference();
        m_world->addConstraint(c);
        c->removeReference();
        return c;
    }

    static hkpRigidBody* Door(const hkpConstraintInstance* c) { return c->getRigidBodyA(); }

    void Tick()
    {
        m_host.m_events.clear();
        m_constraints.Tick(0.0f);
    }
};

TEST_F(PhysicsConstraintListener, AConstraintIsRegisteredOnceAndUntrackedWhole)
{
    hkpConstraintInstance* c = AddDoor(0, Entity(1, 7));
    m_constraints.AddToListener(c, 0.0f, 1.0f, false, false);
    m_constraints.AddToListener(c, 5.0f, 9.0f, true, true);
    ASSERT_EQ(m_constraints.GetRegistered().Count(), 1u);
    const CPhysicsConstraintListener::STrackedConstraint* tracked = CPhysicsConstraintListener::GetTracked(c);
    ASSERT_NE(tracked, nullptr);
    EXPECT_EQ(tracked->m_speedThreshold, 1.0f); // the first registration stands
    EXPECT_EQ(tracked->m_flags, CPhysicsConstraintListener::STrackedConstraint::FLAG_IN_WORLD);
    EXPECT_EQ(tracked->m_activeIndex, 0); // its door is awake
    EXPECT_EQ(Door(c)->getEntityActivationListeners().getSize(), 1);

    m_constraints.RemoveFromListener(c);
    EXPECT_TRUE(m_constraints.GetRegistered().Empty());
    EXPECT_TRUE(m_constraints.GetActive().Empty());
    EXPECT_EQ(c->getUserData(), 0u);
    EXPECT_EQ(Door(c)->getEntityActivationListeners().getSize(), 0);
    EXPECT_EQ(c->getRigidBodyB()->getEntityListeners().getSize(), 0);
    // Leaving the active array in a world queues the stop event.
    Tick();
    ASSERT_EQ(m_host.m_events.size(), 1u);
    EXPECT_EQ(m_host.m_events[0].m_event, static_cast<unsigned>(EVENT_PHYSICS_CONSTRAINT_STOPPED));
    // Waking the door afterwards reaches nothing.
    Door(c)->requestDeactivation();
    Step();
    Door(c)->activate();
    Step();
    Tick();
    EXPECT_TRUE(m_host.m_events.empty());
}

// Velocities set by hand between ticks: events come from the relative
// velocity of the frame against the door; a reversal after a fast swing
// sets the stop flag only near the attachment point.
TEST_F(PhysicsConstraintListener, MovementAndReversalReachTheAgentWithTheStopFlagNearTheStart)
{
    hkpConstraintInstance* c = AddDoor(0, Entity(1, 7));
    m_constraints.AddToListener(c, 0.0f, 1.0f, true, false);
    hkpRigidBody* door = Door(c);

    struct SFrame
    {
        const char* name;
        float doorVelocityX;
        float doorShiftX; // moved away from where it was attached
        bool event;
        float speed;
        bool stop;
        float lastSpeed;
    } frames[] = {
        {"below the threshold", 0.5f, 0.0f, false, 0, false, 0},
        {"fast enough", 2.0f, 0.0f, true, 2.0f, false, 0.0f},
        {"reversed near the start", -0.5f, 0.0f, true, 0.5f, true, 2.0f},
        {"slow on, no reversal", -0.4f, 0.0f, false, 0, false, 0},
        {"reversed again, after a slow swing", 0.3f, 0.0f, false, 0, false, 0},
        {"fast again", -3.0f, 0.0f, true, 3.0f, false, 0.5f},
        {"reversed far from the start", 0.5f, 0.2f, true, 0.5f, false, 3.0f},
    };
    for (const SFrame& frame : frames)
    {
        SCOPED_TRACE(frame.name);
        hkVector4f position(frame.doorShiftX, 0, 5.0f);
        door->setPosition(position);
        door->setLinearVelocity(hkVector4f(frame.doorVelocityX, 0, 0));
        Tick();
        if (!frame.event)
        {
            EXPECT_TRUE(m_host.m_events.empty());
            continue;
        }
        ASSERT_EQ(m_host.m_events.size(), 1u);
        const SRecordedEvent& event = m_host.m_events[0];
        EXPECT_EQ(event.m_agent, 7);
        EXPECT_EQ(event.m_event, static_cast<unsigned>(EVENT_PHYSICS_CONSTRAINT));
        EXPECT_EQ(event.Types(), "fbffff");
        EXPECT_FLOAT_EQ(event.F(0), frame.speed);
        EXPECT_EQ(event.B(1), frame.stop);
        EXPECT_FLOAT_EQ(event.F(2), frame.lastSpeed);
        EXPECT_FLOAT_EQ(event.F(3), frame.doorShiftX);
        EXPECT_FLOAT_EQ(event.F(5), 5.0f);
    }
}

TEST_F(PhysicsConstraintListener, TheIntervalHoldsBackTheNextEventButNotTheFirst)
{
    hkpConstraintInstance* c = AddDoor(0, Entity(1, 7));
    m_constraints.AddToListener(c, 1000.0f, 1.0f, false, false);
    Door(c)->setLinearVelocity(hkVector4f(2, 0, 0));
    Tick();
    EXPECT_EQ(EventsOf(EVENT_PHYSICS_CONSTRAINT).size(), 1u);
    Door(c)->setLinearVelocity(hkVector4f(-4, 0, 0));
    Tick();
    EXPECT_TRUE(m_host.m_events.empty());
}

// Angular tracking compares angular velocities; a constraint whose only
// awake body is the second one is still evaluated.
TEST_F(PhysicsConstraintListener, AngularTrackingAndASecondBodyAwakeAlone)
{
    SFakeEntity* owner = Entity(1, 7);
    hkpRigidBody* a = AddBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0, 0, 5), hkpMotion::MOTION_DYNAMIC, Info(owner));
    hkpRigidBody* b = AddBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(1, 0, 5), hkpMotion::MOTION_DYNAMIC, Info(owner));
    hkpConstraintInstance* c = Join(b, a);
    m_constraints.AddToListener(c, 0.0f, 1.0f, false, true);
    b->requestDeactivation();
    a->setLinearVelocity(hkVector4f(5, 0, 0)); // not compared
    a->setAngularVelocity(hkVector4f(0, 0, 0.5f));
    Tick();
    EXPECT_TRUE(m_host.m_events.empty());
    a->setAngularVelocity(hkVector4f(0, 0, 1.5f));
    Tick();
    ASSERT_EQ(m_host.m_events.size(), 1u);
    EXPECT_FLOAT_EQ(m_host.m_events[0].F(0), 1.5f);
}

// Both bodies asleep: out of the active array, one stop event in the next
// tick; waking either brings it back without an event. A broken joint stops
// too and is not evaluated until repaired.
TEST_F(PhysicsConstraintListener, SleepingAndBreakingStopATrackedConstraint)
{
    hkpConstraintInstance* c = AddDoor(0, Entity(1, 7), true);
    m_constraints.AddToListener(c, 0.0f, 1.0f, false, false);
    hkpRigidBody* door = Door(c);

    door->requestDeactivation();
    Step();
    EXPECT_TRUE(m_constraints.GetActive().Empty());
    Tick();
    ASSERT_EQ(m_host.m_events.size(), 1u);
    EXPECT_EQ(m_host.m_events[0].m_agent, 7);
    EXPECT_EQ(m_host.m_events[0].m_event, static_cast<unsigned>(EVENT_PHYSICS_CONSTRAINT_STOPPED));
    EXPECT_EQ(m_host.m_events[0].m_args.Count(), 0u);
    Tick();
    EXPECT_TRUE(m_host.m_events.empty());

    door->activate();
    Step();
    EXPECT_EQ(m_constraints.GetActive().Count(), 1u);
    door->setLinearVelocity(hkVector4f(0, 0, 0));
    Tick();
    EXPECT_TRUE(m_host.m_events.empty());

    static_cast<hkpBreakableConstraintData*>(c->getData())->setBroken(true);
    door->setLinearVelocity(hkVector4f(3, 0, 0));
    Tick();
    ASSERT_EQ(m_host.m_events.size(), 1u);
    EXPECT_EQ(m_host.m_events[0].m_event, static_cast<unsigned>(EVENT_PHYSICS_CONSTRAINT_STOPPED));
    static_cast<hkpBreakableConstraintData*>(c->getData())->setBroken(false);
    Tick();
    EXPECT_EQ(EventsOf(EVENT_PHYSICS_CONSTRAINT).size(), 1u);
}

// A handler that untracks the next constraint (and lets it go) while the
// movement events are delivered: the untracked one is skipped, the others
// still come. A handler that untracks during the stop events queues the new
// stop for the next tick.
TEST_F(PhysicsConstraintListener, HandlersMayUntrackConstraintsDuringDelivery)
{
    hkpConstraintInstance* doors[3];
    for (int i = 0; i < 3; ++i)
    {
        doors[i] = AddDoor(3.0f * static_cast<float>(i), Entity(static_cast<unsigned>(i + 1), 10 + i));
        m_constraints.AddToListener(doors[i], 0.0f, 1.0f, false, false);
        Door(doors[i])->setLinearVelocity(hkVector4f(2, 0, 0));
    }
    m_host.m_onEvent = [&](const SRecordedEvent& event)
    {
        if (event.m_agent != 10)
            return;
        m_constraints.RemoveFromListener(doors[1]);
        m_world->removeConstraint(doors[1]); // the world's was the last reference
    };
    Tick();
    std::vector<int> agents;
    for (const SRecordedEvent& event : m_host.m_events)
        agents.push_back(event.m_agent);
    EXPECT_EQ(agents, (std::vector<int>{10, 12}));
    EXPECT_EQ(m_constraints.GetQueuedStopEvents().Count(), 1u); // doors[1] left the active array

    m_host.m_onEvent = [&](const SRecordedEvent& event)
    {
        if (event.m_event == EVENT_PHYSICS_CONSTRAINT_STOPPED)
            m_constraints.RemoveFromListener(doors[2]);
    };
    Door(doors[0])->setLinearVelocity(hkVector4f(0, 0, 0));
    Tick();
    ASSERT_EQ(m_host.m_events.size(), 1u);
    EXPECT_EQ(m_host.m_events[0].m_agent, 11);
    m_host.m_onEvent = nullptr;
    Tick();
    ASSERT_EQ(m_host.m_events.size(), 1u);
    EXPECT_EQ(m_host.m_events[0].m_agent, 12);
    EXPECT_EQ(m_host.m_events[0].m_event, static_cast<unsigned>(EVENT_PHYSICS_CONSTRAINT_STOPPED));
}

// A body of a tracked constraint leaves the world, which lets go of the
// constraint: the listener still holds it, takes it out of the evaluation
// and frees it when untracked.
TEST_F(PhysicsConstraintListener, AConstraintTheWorldLetsGoStaysTrackedUntilUntracked)
{
    hkpConstraintInstance* c = AddDoor(0, Entity(1, 7));
    m_constraints.AddToListener(c, 0.0f, 1.0f, false, false);
    hkpRigidBody* door = Door(c);
    hkpRigidBody* frame = c->getRigidBodyB();
    door->setLinearVelocity(hkVector4f(2, 0, 0));
    m_world->removeEntity(door);
    EXPECT_FALSE(CPhysicsConstraintListener::IsInWorld(c));
    EXPECT_EQ(CPhysicsConstraintListener::GetTracked(c)->m_flags &
                  CPhysicsConstraintListener::STrackedConstraint::FLAG_IN_WORLD,
              0);
    Tick();
    EXPECT_TRUE(m_host.m_events.empty());

    m_constraints.RemoveFromListener(c); // frees the constraint, then the door
    EXPECT_TRUE(m_constraints.GetRegistered().Empty());
    EXPECT_EQ(frame->getEntityListeners().getSize(), 0);
    EXPECT_EQ(frame->getNumConstraints(), 0);
}
} // namespace
