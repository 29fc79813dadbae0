// The impact listener: the report rules of one contact (masks both ways, the
// least speed by absolute value, the least interval), records from a kit
// world's confirmed contacts, delivery after the step with the script's
// arguments, entities gone before delivery, and the debug collision mode.
#include "engine/physics/PhysicsCollisionListener.h"

#include "engine/physics/AgentEvents.h"
#include "engine/physics/PhysicsDebugCollisions.h"

#include "tests/engine/physics/PhysicsEventsScene.h"

#include <cmath>

namespace
{
class PhysicsCollisionListener : public CPhysicsEventsTest
{
};

// One contact of A (category 1) and B (category 2) at game time 10.
TEST_F(PhysicsCollisionListener, ReportRulesDecideWhoReportsTheContact)
{
    struct SCase
    {
        const char* name;
        uint32_t maskA, maskB; // report masks
        float minSpeedA, minSpeedB;
        float intervalA; // A's least interval; its last impact was at 9.5
        float speed;
        std::vector<unsigned> reporters; // source entity ids, in record order
    } cases[] = {
        {"both report each other", 2, 1, 0, 0, 0, -3, {1, 2}},
        {"only A's mask matches", 2, 4, 0, 0, 0, -3, {1}},
        {"only B's mask matches", 0, 1, 0, 0, 0, -3, {2}},
        {"the absolute speed reaches the least speed", 2, 0, 5, 0, 0, -6, {1}},
        {"a slower contact is dropped", 2, 1, 7, 5, 0, -6, {2}},
        {"the interval has not passed", 2, 0, 0, 0, 0.6f, -3, {}},
        {"the interval has just passed", 2, 0, 0, 0, 0.5f, -3, {1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPhysicsCollisionListener listener;
        CPhysicsEntityInfo* a = Info(Entity(1, 11), 1, c.maskA, c.intervalA, c.minSpeedA, 3);
        CPhysicsEntityInfo* b = Info(Entity(2, 12), 2, c.maskB, 0.0f, c.minSpeedB, 4);
        a->m_lastImpactTime = 9.5f;
        CPhysicsEntityInfo* pair[2] = {a, b};
        listener.CheckContact(pair, c.speed, Vec3(1, 2, 3), Vec3(0, 0, 1));

        std::vector<unsigned> reporters;
        for (const CPhysicsCollisionListener::SImpact& impact : listener.GetImpacts())
        {
            reporters.push_back(impact.m_sourceEntityId);
            const bool fromA = impact.m_sourceEntityId == 1;
            EXPECT_EQ(impact.m_targetEntityId, fromA ? 2u : 1u);
            EXPECT_EQ(impact.m_sourcePartId, fromA ? 3 : 4);
            EXPECT_EQ(impact.m_targetPartId, fromA ? 4 : 3);
            EXPECT_EQ(impact.m_speed, c.speed);
            EXPECT_EQ(impact.m_position, Vec3(1, 2, 3));
            EXPECT_EQ(impact.m_normal, fromA ? Vec3(0, 0, 1) : Vec3(0, 0, -1));
        }
        EXPECT_EQ(reporters, c.reporters);
        // A reporter's time is now; a body that did not report keeps its own.
        const bool aReported = !c.reporters.empty() && c.reporters.front() == 1;
        EXPECT_EQ(a->m_lastImpactTime, aReported ? 10.0f : 9.5f);
    }
}

// A report blocks the reporter's next one for its interval, not the other
// body's.
TEST_F(PhysicsCollisionListener, TheIntervalCountsFromTheReportersLastImpact)
{
    CPhysicsEntityInfo* a = Info(Entity(1, 11), 1, 2, 1.0f);
    CPhysicsEntityInfo* b = Info(Entity(2, 12), 2, 1, 0.0f);
    CPhysicsEntityInfo* pair[2] = {a, b};
    m_collisions.CheckContact(pair, -1.0f, Vec3(0, 0, 0), Vec3(0, 0, 1));
    m_host.m_gameTime = 10.5f;
    m_collisions.CheckContact(pair, -1.0f, Vec3(0, 0, 0), Vec3(0, 0, 1));
    m_host.m_gameTime = 11.0f;
    m_collisions.CheckContact(pair, -1.0f, Vec3(0, 0, 0), Vec3(0, 0, 1));
    std::vector<unsigned> reporters;
    for (const CPhysicsCollisionListener::SImpact& impact : m_collisions.GetImpacts())
        reporters.push_back(impact.m_sourceEntityId);
    EXPECT_EQ(reporters, (std::vector<unsigned>{1, 2, 2, 1, 2}));
}

// A box dropped on a static box: nothing reaches the host during the steps;
// FireEvents sends one PHYSICS_COLLISION per record with the script's
// arguments and empties the records. The static box reports too (opposite
// normal); a third body without an entity info makes no record. Both bodies'
// intervals keep it to one record each for the landing's several points.
TEST_F(PhysicsCollisionListener, ADroppedBoxReportsItsImpactAfterTheStep)
{
    m_host.m_gameTime = 1000.0f; // past both intervals since time 0
    SFakeEntity* crate = Entity(5, 50);
    SFakeEntity* table = Entity(6, 60);
    AddBox(hkVector4f(2, 2, 0.5f), hkVector4f(0, 0, 0.5f), hkpMotion::MOTION_FIXED, Info(table, 1, 2, 100.0f, 0.0f, 7));
    AddBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0, 0, 3.0f), hkpMotion::MOTION_DYNAMIC,
           Info(crate, 2, 1, 100.0f, 1.0f));
    AddBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(5, 0, 1.0f), hkpMotion::MOTION_DYNAMIC, nullptr);
    SKitScene::AddGround(m_world);

    int steps = 0;
    while (m_collisions.GetImpacts().Empty() && steps < 120)
    {
        Step();
        ++steps;
    }
    ASSERT_EQ(m_collisions.GetImpacts().Count(), 2u);
    EXPECT_TRUE(m_host.m_events.empty());
    EXPECT_GT(m_collisions.GetConfirmedContacts(), 2u); // the others' ground contacts count too

    m_collisions.FireEvents();
    EXPECT_TRUE(m_collisions.GetImpacts().Empty());
    EXPECT_EQ(m_collisions.GetConfirmedContacts(), 0u);
    ASSERT_EQ(m_host.m_events.size(), 2u);
    for (const SRecordedEvent& event : m_host.m_events)
    {
        EXPECT_EQ(event.m_event, static_cast<unsigned>(PHYSICS_COLLISION));
        EXPECT_EQ(event.Types(), "fufffifffuu");
        EXPECT_GT(event.F(0), 1.0f);         // |speed|, from a fall of two units
        EXPECT_NEAR(event.F(4), 1.0f, 0.1f); // on the table's top
    }
    const SRecordedEvent& fromTable = m_host.m_events[0].m_agent == 60 ? m_host.m_events[0] : m_host.m_events[1];
    const SRecordedEvent& fromCrate = m_host.m_events[0].m_agent == 50 ? m_host.m_events[0] : m_host.m_events[1];
    ASSERT_EQ(fromTable.m_agent, 60);
    ASSERT_EQ(fromCrate.m_agent, 50);
    // Target entity, target part, source entity, target agent.
    EXPECT_EQ(fromCrate.U(1), 6u);
    EXPECT_EQ(fromCrate.I(5), 7);
    EXPECT_EQ(fromCrate.U(9), 5u);
    EXPECT_EQ(fromCrate.U(10), 60u);
    EXPECT_EQ(fromTable.U(1), 5u);
    EXPECT_EQ(fromTable.I(5), -1);
    EXPECT_EQ(fromTable.U(9), 6u);
    EXPECT_EQ(fromTable.U(10), 50u);
    EXPECT_EQ(fromCrate.F(0), fromTable.F(0));
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(fromCrate.F(6 + axis), -fromTable.F(6 + axis));
    EXPECT_NEAR(std::fabs(fromCrate.F(8)), 1.0f, 1e-4f);

    // Their intervals hold back the resting crate's further contacts.
    m_host.m_events.clear();
    Step(5);
    m_collisions.FireEvents();
    EXPECT_TRUE(m_host.m_events.empty());
}

// A record whose entity is gone by delivery is logged and skipped; the
// others are still sent. An entity without an agent sends nothing.
TEST_F(PhysicsCollisionListener, EntitiesGoneBeforeDeliveryAreLoggedAndSkipped)
{
    SFakeEntity* source = Entity(1, 11);
    SFakeEntity* target = Entity(2, 12);
    SFakeEntity* noAgent = Entity(3, -1);
    m_collisions.AddEvent(AsEntity(source), 0, AsEntity(target), 0, 2.0f, Vec3(0, 0, 0), Vec3(0, 0, 1));
    m_collisions.AddEvent(AsEntity(target), 0, AsEntity(source), 0, 2.0f, Vec3(0, 0, 0), Vec3(0, 0, -1));
    m_collisions.AddEvent(AsEntity(noAgent), 0, AsEntity(target), 0, 2.0f, Vec3(0, 0, 0), Vec3(0, 0, 1));
    m_collisions.AddEvent(AsEntity(target), 0, AsEntity(noAgent), 0, 2.0f, Vec3(0, 0, 0), Vec3(0, 0, 1));
    source->m_alive = false;

    CScopedRecordingLog log;
    m_collisions.FireEvents();
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Event, entity src null!\n", "Event, entity dst null!\n"}));
    EXPECT_EQ(log.m_messages[0].m_priority, LOG_WARNING);
    ASSERT_EQ(m_host.m_events.size(), 1u);
    EXPECT_EQ(m_host.m_events[0].m_agent, 12);
    EXPECT_EQ(m_host.m_events[0].U(10), static_cast<unsigned>(-1)); // the target has no agent
    EXPECT_TRUE(m_collisions.GetImpacts().Empty());
}

// In the debug collision mode records go to it instead of the script; gone
// entities are skipped without a warning.
TEST_F(PhysicsCollisionListener, TheDebugCollisionModeTakesTheRecordsInstead)
{
    CDebugPhysicsCollisions debug;
    m_host.m_debug = &debug;
    SFakeEntity* source = Entity(1, 11);
    SFakeEntity* target = Entity(2, 12);
    SFakeEntity* gone = Entity(3, 13);
    gone->m_alive = false;
    m_collisions.AddEvent(AsEntity(source), 0, AsEntity(target), 0, 2.0f, Vec3(0, 0, 0), Vec3(0, 0, 1));
    m_collisions.AddEvent(AsEntity(gone), 0, AsEntity(target), 0, 2.0f, Vec3(0, 0, 0), Vec3(0, 0, 1));

    CScopedRecordingLog log;
    m_collisions.FireEvents();
    const CDebugPhysicsCollisions::CollisionMap& records = debug.GetCollisions();
    EXPECT_EQ(records.Count(), 1u);
    EXPECT_NE(records.Find({11, 12}), nullptr);
    EXPECT_TRUE(m_host.m_events.empty());
    EXPECT_TRUE(log.m_messages.empty());
}
} // namespace
