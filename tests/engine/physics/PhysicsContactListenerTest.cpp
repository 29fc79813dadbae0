// The rolling-contact listener: which shapes can roll, the refusals with
// their log lines, a sphere that starts and stops rolling on the ground, the
// axis rule, moving an entry to a new agent, and handlers that untrack
// bodies while the listener delivers.
#include "engine/physics/PhysicsContactListener.h"

#include "engine/physics/AgentEvents.h"
#include "platform/havok/KitShapes.h"

#include "tests/engine/physics/PhysicsEventsScene.h"

namespace
{
// Drives the rolling-contact listener against bodies on a flat ground and reads back what reaches
// the recording host. A body gets an entity info, is tracked with AddToListener and is set
// turning; a world step then finds the contacts, and FireEvents delivers the resulting events into
// m_host.m_events. Finding and delivering are separate, so a case can change an agent between the
// two or untrack bodies from inside a handler. The refusal cases never step the world: they
// compare return values, log lines and the state left on the body.
class PhysicsContactListener : public CPhysicsEventsTest
{
protected:
    void SetUp() override
    {
        CPhysicsEventsTest::SetUp();
        SKitScene::AddGround(m_world);
    }

    // A sphere of radius 0.5 resting on the ground at x, named "ball".
    hkpRigidBody* AddSphere(float x, CPhysicsEntityInfo* info)
    {
        hkpSphereShape* shape = new hkpSphereShape(0.5f);
        hkpRigidBody* body = SKitScene::MakeBody(shape, hkVector4f(x, 0, 0.5f), hkpMotion::MOTION_DYNAMIC);
        // The body holds its own reference to the shape, so the one from new is dropped here and
        // the shape goes when the body does.
        shape->removeReference();
        // The refusal lines in the log name the body, so the expected texts depend on this name.
        body->setName("ball");
        return Add(body, info);
    }

    // Rolls along +X without slipping: turning about Y at speed / radius.
    static void Roll(hkpRigidBody* body, float speed)
    {
        body->setLinearVelocity(hkVector4f(speed, 0, 0));
        // At speed 2 this is 4 radians per second. The lowest point of the ball then moves at -4 *
        // 0.5 = -2 relative to the centre, which cancels the +2 of the linear velocity, so the
        // contact point stands still on the ground.
        body->setAngularVelocity(hkVector4f(0, speed / 0.5f, 0));
    }

    void StepAndFire()
    {
        // Without this, events of earlier steps would still be in the list and the counts would
        // not be those of one step.
        m_host.m_events.clear();
        Step();
        m_rolling.FireEvents();
    }
};

TEST_F(PhysicsContactListener, RoundShapesCanRollAndListsOrTransformsOfThem)
{
    const hkVector4f a(0, 0, -0.5f), b(0, 0, 0.5f);
    hkpShape* sphere = new hkpSphereShape(0.5f);
    hkpShape* box = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
    hkpShape* capsule = new hkpCapsuleShape(a, b, 0.3f);
    hkpShape* cylinder = new hkpCylinderShape(a, b, 0.3f);
    hkTransformf shift;
    shift.setIdentity();
    // The shift is the identity, so only the wrapping itself is tested, not a change of place.
    hkpShape* movedSphere = new hkpTransformShape(sphere, shift);
    hkpShape* movedBox = new hkpTransformShape(box, shift);
    // The box comes first, so a search that stopped at the first child would wrongly answer that
    // the list can't roll.
    const hkpShape* mixed[] = {box, movedSphere};
    const hkpShape* boxes[] = {box, movedBox};
    hkpShape* mixedList = new hkpListShape(mixed, 2);
    hkpShape* boxList = new hkpListShape(boxes, 2);

    struct SCase
    {
        const char* name;
        const hkpShape* shape;
        bool canRoll;
    } cases[] = {
        {"sphere", sphere, true},
        {"capsule", capsule, true},
        {"cylinder", cylinder, true},
        {"box", box, false},
        {"transformed sphere", movedSphere, true},
        {"transformed box", movedBox, false},
        {"list with a transformed sphere", mixedList, true},
        {"list of boxes", boxList, false},
        {"no shape", nullptr, false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CPhysicsContactListener::Debug_CanRoll(c.shape), c.canRoll) << c.name;

    // Lists and transforms hold references to their children, so this drops just the references
    // that came from new; a child lives on until its last holder is gone.
    for (hkpShape* shape : {mixedList, boxList, movedSphere, movedBox, sphere, box, capsule, cylinder})
        shape->removeReference();
}

TEST_F(PhysicsContactListener, RefusalsAreLoggedAndABoxMayStillReportSeparating)
{
    SFakeEntity* owner = Entity(1, 7);
    // Crate and ball share agent 7, so the last number, 1 or 2, keeps their entries apart: entries
    // are looked up by agent and this number.
    hkpRigidBody* crate = AddBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0, 0, 0.5f), hkpMotion::MOTION_DYNAMIC,
                                 Info(owner, 0, 0, 0, 0, 1));
    crate->setName("crate");
    hkpRigidBody* ball = AddSphere(3, Info(owner, 0, 0, 0, 0, 2));
    // An agent of -1 means the entity has none, which is a refusal with a log line; the body after
    // it has no entity info at all and is refused silently.
    hkpRigidBody* stray = AddSphere(6, Info(Entity(2, -1)));
    hkpRigidBody* bare = AddSphere(9, nullptr);
    const signed char rolling = CPhysicsContactEvents::EVENT_ROLLING;
    const signed char both = CPhysicsContactEvents::EVENT_ROLLING | CPhysicsContactEvents::EVENT_SEPARATING;

    struct SCase
    {
        const char* name;
        hkpRigidBody* body;
        signed char flags;
        bool added;
        std::vector<std::string> lines;
    } cases[] = {
        {"a box asked to roll",
         crate,
         rolling,
         false,
         {" This shape can't roll. crate\n", "Failed to create contact info for crate. Reason: no valid events.\n"}},
        {"a box asked to roll or separate", crate, both, true, {" This shape can't roll. crate\n"}},
        {"a box tracked already",
         crate,
         both,
         false,
         {"Failed to create contact info for crate. Reason: already exists.\n"}},
        {"a ball", ball, rolling, true, {}},
        {"a ball without an agent",
         stray,
         rolling,
         false,
         {"Failed to create contact info for ball. Reason: no agent.\n"}},
        {"a body without an entity info", bare, rolling, false, {}},
    };
    // The order of the cases matters, as they act on the same crate. The first must leave nothing
    // behind, or the second would be refused as a duplicate; the third needs the entry made by the
    // second. Its single log line also shows that the duplicate check comes before the shape
    // check.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CScopedRecordingLog log;
        EXPECT_EQ(m_rolling.AddToListener(c.body, 0.0f, 0.0f, c.flags, 0.5f, CPhysicsContactEvents::AXIS_ANY), c.added);
        EXPECT_EQ(log.Texts(), c.lines);
        for (const CRecordingLog::SMessage& message : log.m_messages)
            EXPECT_EQ(message.m_priority, LOG_WARNING);
    }
    const CPhysicsEntityInfo* crateInfo = CPhysicsEntityInfo::FromWorldObject(crate);
    ASSERT_NE(crateInfo->m_rollingSettings, nullptr);
    // Both events were asked for, but the rolling bit was taken out because a box can't roll.
    EXPECT_EQ(crateInfo->m_rollingSettings->m_eventFlags, CPhysicsContactEvents::EVENT_SEPARATING);
    // A delay of 0 asks the kit for contact callbacks in every step; removal below puts 0xffff
    // back.
    EXPECT_EQ(crate->getContactPointCallbackDelay(), 0);
    EXPECT_EQ(crate->getContactListeners().getSize(), 1);
    // The crate and the first ball were added, the other four attempts were not.
    EXPECT_EQ(m_rolling.GetContacts().Count(), 2u);
    EXPECT_EQ(CPhysicsEntityInfo::FromWorldObject(stray)->m_rollingSettings, nullptr);

    EXPECT_TRUE(m_rolling.RemoveFromListener(crate));
    // A second removal finds no entry and reports it by returning false, with no other effect
    // expected.
    EXPECT_FALSE(m_rolling.RemoveFromListener(crate));
    EXPECT_EQ(crateInfo->m_rollingSettings, nullptr);
    EXPECT_EQ(crate->getContactListeners().getSize(), 0);
    EXPECT_EQ(crate->getContactPointCallbackDelay(), 0xffff);
    EXPECT_EQ(m_rolling.GetContacts().Count(), 1u);
}

// Start: one event with the contact; rolling on at a like speed: none;
// lifted off the ground: one stop event, then nothing.
TEST_F(PhysicsContactListener, ASphereReportsRollingStartAndStop)
{
    hkpRigidBody* ball = AddSphere(0, Info(Entity(1, 7), 0, 0, 0, 0, 3));
    ASSERT_TRUE(m_rolling.AddToListener(ball, 0.0f, 0.0f, CPhysicsContactEvents::EVENT_ROLLING, 0.5f,
                                        CPhysicsContactEvents::AXIS_ANY));
    Roll(ball, 2.0f);
    StepAndFire();
    ASSERT_EQ(m_host.m_events.size(), 1u);
    // A copy, because the next StepAndFire clears the list it comes from.
    const SRecordedEvent start = m_host.m_events[0];
    EXPECT_EQ(start.m_agent, 7);
    EXPECT_EQ(start.m_event, static_cast<unsigned>(EVENT_PHYSICS_ROTATION));
    // One flag, eight floats and two integers. The flag is true for a start; floats 1 and 2 are
    // the linear speed 2 and the turning speed 2 / 0.5 = 4, with some room for what the step
    // changes.
    EXPECT_EQ(start.Types(), "bffffffffii");
    EXPECT_TRUE(start.B(0));
    EXPECT_NEAR(start.F(1), 2.0f, 0.2f);
    EXPECT_NEAR(start.F(2), 4.0f, 0.4f);
    EXPECT_NEAR(start.F(5), 0.0f, 0.05f); // the contact under the ball
    EXPECT_NEAR(start.F(8), 1.0f, 1e-3f); // the normal points at the ball
    // The number given to Info comes back in the event, next to the kind of contact.
    EXPECT_EQ(start.I(9), 3);
    EXPECT_EQ(start.I(10), CPhysicsContactListener::CONTACT_ROLLING);

    for (int i = 0; i < 5; ++i)
    {
        StepAndFire();
        EXPECT_TRUE(m_host.m_events.empty());
    }

    std::vector<SRecordedEvent> stops;
    // High enough that the ball does not land again within the four steps below, which would add
    // another start.
    ball->setPosition(hkVector4f(0, 0, 20));
    for (int i = 0; i < 4; ++i)
    {
        StepAndFire();
        // StepAndFire clears the host's list, so the events are gathered here; the stop may come
        // in any of the four steps, but only once.
        stops.insert(stops.end(), m_host.m_events.begin(), m_host.m_events.end());
    }
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_FALSE(stops[0].B(0));
    // A stop carries no contact position or normal, so the kind of contact is at index 3 instead
    // of 10.
    EXPECT_EQ(stops[0].Types(), "bffi");
    EXPECT_EQ(stops[0].I(3), CPhysicsContactListener::CONTACT_ROLLING);
}

// With an axis, the body axis turned into the world must be the one the
// ball turns about (here world Y, with the body unturned).
TEST_F(PhysicsContactListener, AnAxisLimitsRollingToTurnsAboutIt)
{
    const CPhysicsContactEvents::AXIS axes[] = {CPhysicsContactEvents::AXIS_ANY, CPhysicsContactEvents::AXIS_X,
                                                CPhysicsContactEvents::AXIS_Y, CPhysicsContactEvents::AXIS_Z};
    for (int i = 0; i < 4; ++i)
    {
        hkpRigidBody* ball =
            AddSphere(3.0f * static_cast<float>(i), Info(Entity(static_cast<unsigned>(i + 1), 10 + i)));
        ASSERT_TRUE(m_rolling.AddToListener(ball, 0.0f, 0.0f, CPhysicsContactEvents::EVENT_ROLLING, 0.5f, axes[i]));
        Roll(ball, 2.0f);
    }
    StepAndFire();
    std::vector<int> agents;
    for (const SRecordedEvent& event : m_host.m_events)
        agents.push_back(event.m_agent);
    // Turning about Y satisfies the free choice and the Y axis; X and Z stay silent. The
    // comparison also fixes the order of delivery.
    EXPECT_EQ(agents, (std::vector<int>{10, 12}));
}

TEST_F(PhysicsContactListener, AChangedAgentMovesTheEntryAndNoAgentEndsTheTracking)
{
    SFakeEntity* owner = Entity(1, 7);
    hkpRigidBody* ball = AddSphere(0, Info(owner, 0, 0, 0, 0, 3));
    ASSERT_TRUE(m_rolling.AddToListener(ball, 0.0f, 0.0f, CPhysicsContactEvents::EVENT_ROLLING, 0.5f,
                                        CPhysicsContactEvents::AXIS_ANY));
    Roll(ball, 2.0f);
    // Only the step, without FireEvents, so the start is found but still waiting when the agent
    // changes.
    Step();
    owner->m_agent = 8;
    m_rolling.ChangeAgentId(ball, 7, 8);
    // The entry is moved rather than copied: the count stays at one and it is found under the new
    // agent with the same number 3.
    ASSERT_EQ(m_rolling.GetContacts().Count(), 1u);
    EXPECT_NE(m_rolling.GetContacts().Find({8, 3}), nullptr);
    m_rolling.FireEvents();
    ASSERT_EQ(m_host.m_events.size(), 1u);
    EXPECT_EQ(m_host.m_events[0].m_agent, 8); // the start found before the change

    // A new agent of -1 has the effect of a removal: the entry, the settings on the info and the
    // body's contact listener all go.
    m_rolling.ChangeAgentId(ball, 8, -1);
    EXPECT_TRUE(m_rolling.GetContacts().Empty());
    EXPECT_EQ(CPhysicsEntityInfo::FromWorldObject(ball)->m_rollingSettings, nullptr);
    EXPECT_EQ(ball->getContactListeners().getSize(), 0);
}

// A handler of the first ball's start untracks the second ball, whose start
// is then not delivered; the third still is.
TEST_F(PhysicsContactListener, HandlersMayUntrackBodiesDuringDelivery)
{
    hkpRigidBody* balls[3];
    for (int i = 0; i < 3; ++i)
    {
        balls[i] = AddSphere(3.0f * static_cast<float>(i), Info(Entity(static_cast<unsigned>(i + 1), 10 + i)));
        ASSERT_TRUE(m_rolling.AddToListener(balls[i], 0.0f, 0.0f, CPhysicsContactEvents::EVENT_ROLLING, 0.5f,
                                            CPhysicsContactEvents::AXIS_ANY));
        Roll(balls[i], 2.0f);
    }
    // Runs inside FireEvents, so the entry of the second ball disappears while the starts are
    // still being delivered.
    m_host.m_onEvent = [&](const SRecordedEvent& event)
    {
        if (event.m_agent == 10)
            m_rolling.RemoveFromListener(balls[1]);
    };
    StepAndFire();
    std::vector<int> agents;
    for (const SRecordedEvent& event : m_host.m_events)
        agents.push_back(event.m_agent);
    // Agent 11 is left out although its start was found in the step, and the removal does not make
    // the delivery skip agent 12.
    EXPECT_EQ(agents, (std::vector<int>{10, 12}));
    EXPECT_EQ(m_rolling.GetContacts().Count(), 2u);
}
} // namespace
