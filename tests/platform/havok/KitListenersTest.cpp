// What the world reports after its steps: contact points, entities coming
// and going, islands going to sleep and waking, bodies leaving the border.

#include "platform/havok/KitListeners.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <algorithm>
#include <vector>

namespace
{
// Each test builds a small world, hangs a recording listener on the world or on one body, steps
// the scene and then compares the record with what the motion must have caused. The recorders
// append to vectors and counters, so the checks run between or after steps, not inside the
// callbacks. Recorders held on the stack are taken off before their world is released, while
// bodies, shapes, borders and worlds are reference counted. Several tests depend on when a
// listener is attached or how far the scene is stepped, since an early or late step changes the
// exact list of events they expect.
class KitListeners : public CKitTest
{
};

// Confirmed points are kept in full because the tests compare them one by one, while removals and
// process events are only counted. The body pointers are borrowed: the log holds no reference to
// them.
class CKitContactLog : public hkpCollisionListener
{
public:
    void contactPointConfirmedCallback(hkpContactPointConfirmedEvent& event) override
    {
        // The braces fill SPoint in the order its fields are declared. The two bodies share a
        // type, and so do normal and position, so swapping fields there would still compile and
        // mix up the values.
        m_confirmed.push_back({event.getBody(0), event.getBody(1), event.m_projectedVelocity,
                               event.m_contactPoint->getNormal(), event.m_contactPoint->getPosition()});
    }
    void contactPointRemovedCallback(hkpContactPointRemovedEvent&) override { ++m_removed; }
    void contactProcessCallback(hkpContactProcessEvent& event) override
    {
        ++m_processed;
        // One process event can carry several points, as for a box lying on a face, so this sum is
        // kept apart from the number of events.
        m_processedPoints += event.m_numContactPoints;
    }

    struct SPoint
    {
        hkpRigidBody* a;
        hkpRigidBody* b;
        hkReal projectedVelocity;
        hkVector4f normal;
        hkVector4f position;
    };
    std::vector<SPoint> m_confirmed;
    int m_removed = 0;
    int m_processed = 0;
    int m_processedPoints = 0;
};

TEST_F(KitListeners, AnImpactIsConfirmedWithItsSpeedAlongTheNormal)
{
    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    CKitContactLog log;
    world->addContactListener(&log);
    hkpRigidBody* ground = SKitScene::AddGround(world);
    // The box's bottom starts 1 above the ground: it lands at about 4.4.
    hkpRigidBody* box =
        SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0.0f, 0.0f, 1.5f),
                                                 hkpMotion::MOTION_DYNAMIC));
    // The steps must cover both the fall and a stretch of rest, because the checks below need the
    // landing as well as more than 10 process events.
    SKitScene::Step(world, 120);

    ASSERT_FALSE(log.m_confirmed.empty());
    const CKitContactLog::SPoint& first = log.m_confirmed[0];
    // The order of the two bodies in the event is left open, so both are accepted and the expected
    // normal is chosen to match.
    EXPECT_TRUE((first.a == box && first.b == ground) || (first.a == ground && first.b == box));
    // The velocity is negative while the bodies close in on each other. A fall of 1 from rest
    // gives sqrt(2 * g * 1), about 4.4 for g near 9.8, and the tolerance takes up the error of
    // stepping.
    EXPECT_NEAR(first.projectedVelocity, -4.4f, 0.4f);
    // The normal points from the second body to the first.
    const hkReal upFromB = first.a == box ? 1.0f : -1.0f;
    EXPECT_NEAR(first.normal(2), upFromB, 1e-3f);
    // The box's centre starts at 1.5 with half height 0.5, so its bottom is at 1 and the ground's
    // top at z = 0, where the contact must lie.
    EXPECT_NEAR(first.position(2), 0.0f, 0.05f);
    EXPECT_GT(log.m_processed, 10) << "a resting contact is processed every step";
    EXPECT_GE(log.m_processedPoints, log.m_processed);

    // Lifted far away, the box's points go.
    const int confirmed = int(log.m_confirmed.size());
    box->setPosition(hkVector4f(0.0f, 0.0f, 50.0f));
    SKitScene::Step(world, 1);
    // m_removed counts from the start of the test, so equality asks for one removal per confirmed
    // point, whether it went while the box settled or when it was lifted.
    EXPECT_EQ(log.m_removed, confirmed);
    world->removeContactListener(&log);
    world->removeReference();
}

// A listener that takes no process events hears every confirmed point, with
// its place, normal and speed, and every removal, as one that takes them
// does in the same scene; only the process events pass it by.
TEST_F(KitListeners, AListenerTakingNoProcessEventsHearsTheSamePoints)
{
    class CPointsOnly : public CKitContactLog
    {
    public:
        bool takesProcessEvents() const override { return false; }
    };
    // The constructor plays the whole scene from start to end, so two instances go through the
    // same steps and differ only in the log they are given. The world is created by its member
    // initializer, before the constructor's body uses it.
    struct SScene
    {
        hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
        std::vector<hkpRigidBody*> bodies;
        explicit SScene(CKitContactLog& log)
        {
            world->addContactListener(&log);
            bodies.push_back(SKitScene::AddGround(world));
            // The boxes start in a leaning stack: centres at x = 0, 0.3, 0.6 and z = 0.6, 1.7,
            // 2.8. With a height of 1 that leaves gaps of 0.1, so box meets box as well as ground.
            for (int i = 0; i < 3; ++i)
                bodies.push_back(SKitScene::Add(
                    world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f),
                                              hkVector4f(0.3f * hkReal(i), 0.0f, 0.6f + 1.1f * hkReal(i)),
                                              hkpMotion::MOTION_DYNAMIC)));
            SKitScene::Step(world, 90);
            // Index 0 is the ground, so index 3 is the top box. Moving it away makes its contacts
            // end, which gives the removal counts something to compare.
            bodies[3]->setPosition(hkVector4f(0.0f, 0.0f, 50.0f));
            SKitScene::Step(world, 1);
            // Taking the log off here keeps whatever happens when the world is released later out
            // of the counts.
            world->removeContactListener(&log);
        }
        ~SScene() { world->removeReference(); }
        // The two scenes have different body pointers, so bodies are matched by their place in
        // creation order. A body that is not in the list gives bodies.size(), which is 4 here.
        int indexOf(hkpRigidBody* body) const
        {
            return int(std::find(bodies.begin(), bodies.end(), body) - bodies.begin());
        }
    };
    CPointsOnly pointsOnly;
    CKitContactLog all;
    const SScene withPointsOnly(pointsOnly);
    const SScene withAll(all);

    // Without this lower bound the comparison could pass on two empty logs. The size check after
    // it must stop the test on failure, since the loop indexes both vectors with one counter.
    ASSERT_GT(all.m_confirmed.size(), 4u);
    ASSERT_EQ(pointsOnly.m_confirmed.size(), all.m_confirmed.size());
    for (size_t i = 0; i < all.m_confirmed.size(); ++i)
    {
        SCOPED_TRACE(i);
        const CKitContactLog::SPoint& a = pointsOnly.m_confirmed[i];
        const CKitContactLog::SPoint& b = all.m_confirmed[i];
        EXPECT_EQ(withPointsOnly.indexOf(a.a), withAll.indexOf(b.a));
        EXPECT_EQ(withPointsOnly.indexOf(a.b), withAll.indexOf(b.b));
        // Speed, normal and position are compared exactly, without a tolerance: both scenes do the
        // same arithmetic, and the kind of listener must not alter the simulation.
        EXPECT_EQ(a.projectedVelocity, b.projectedVelocity);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(a.normal(k), b.normal(k));
            EXPECT_EQ(a.position(k), b.position(k));
        }
    }
    EXPECT_GT(all.m_removed, 0);
    EXPECT_EQ(pointsOnly.m_removed, all.m_removed);
    EXPECT_GT(all.m_processed, 90);
    EXPECT_EQ(pointsOnly.m_processed, 0);
}

TEST_F(KitListeners, AnEntitysListenerHearsOnlyItsOwnContacts)
{
    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    SKitScene::AddGround(world);
    hkpRigidBody* boxes[2];
    for (int i = 0; i < 2; ++i)
        boxes[i] = SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f),
                                                            hkVector4f(3.0f * hkReal(i), 0.0f, 1.0f),
                                                            hkpMotion::MOTION_DYNAMIC));
    CKitContactLog log;
    // The listener goes on the second box only. The boxes are 1 wide with centres 3 apart, so they
    // fall side by side without touching, and a point without boxes[1] could only come from the
    // other box's landing.
    boxes[1]->addContactListener(&log);
    SKitScene::Step(world, 40);
    // The loop below would pass on an empty log, so the landing has to be established first.
    ASSERT_FALSE(log.m_confirmed.empty());
    for (const CKitContactLog::SPoint& point : log.m_confirmed)
        EXPECT_TRUE(point.a == boxes[1] || point.b == boxes[1]);
    boxes[1]->removeContactListener(&log);
    world->removeReference();
}

// A world listener that adds another, or takes itself off, while it hears a
// pair's first new point changes who hears the pairs reported after that
// pair in the same step; the pair being told keeps its listeners.
TEST_F(KitListeners, AListenerChangingTheWorldsListenersChangesWhoHearsTheNextPairs)
{
    // The change to the world's listeners is made from inside the callback, while the world is in
    // the middle of reporting. The recording of the base class is kept, so the test can see what
    // was heard before and after it.
    class CChanging : public CKitContactLog
    {
    public:
        void contactPointConfirmedCallback(hkpContactPointConfirmedEvent& event) override
        {
            CKitContactLog::contactPointConfirmedCallback(event);
            // The point has just been recorded, so the size is 1 only during the first callback.
            // The later points of the same pair leave the listeners alone.
            if (m_confirmed.size() != 1)
                return;
            if (m_adds)
                m_world->addContactListener(m_adds);
            else
                m_world->removeContactListener(this);
        }
        hkpWorld* m_world = nullptr;
        hkpContactListener* m_adds = nullptr; // null: takes itself off
    };
    // The contacts here are between a box and the ground, as the boxes stand 4 apart and are 1
    // wide. Whichever side the ground is on, the other body is the box.
    auto boxOf = [](const CKitContactLog::SPoint& point, hkpRigidBody* ground)
    { return point.a == ground ? point.b : point.a; };

    for (const bool adds : {true, false})
    {
        SCOPED_TRACE(adds ? "adds another" : "takes itself off");
        hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
        hkpRigidBody* ground = SKitScene::AddGround(world);
        // Side by side at one height: both land in the same step.
        for (int i = 0; i < 2; ++i)
            SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f),
                                                     hkVector4f(4.0f * hkReal(i) - 2.0f, 0.0f, 1.0f),
                                                     hkpMotion::MOTION_DYNAMIC));
        CChanging changing;
        CKitContactLog added;
        // Both pointers must be set before the listener is attached, because the callback uses
        // m_world on the first point it hears.
        changing.m_world = world;
        changing.m_adds = adds ? &added : nullptr;
        world->addContactListener(&changing);
        // Stepping stops right after the step with the first landing. Further steps could confirm
        // new points of the first box, which the added listener would then hear, and the check
        // that it hears none of them would no longer hold.
        for (int step = 0; step < 60 && changing.m_confirmed.empty(); ++step)
            SKitScene::Step(world, 1);
        ASSERT_FALSE(changing.m_confirmed.empty());
        // Which box is reported first is not assumed: it is read from the log, and the checks are
        // phrased as first and other.
        hkpRigidBody* first = boxOf(changing.m_confirmed[0], ground);
        if (adds)
        {
            // The other box's landing, told after the first pair, reaches both.
            const auto other = [&](const CKitContactLog::SPoint& point) { return boxOf(point, ground) != first; };
            EXPECT_TRUE(std::any_of(added.m_confirmed.begin(), added.m_confirmed.end(), other));
            EXPECT_TRUE(std::any_of(changing.m_confirmed.begin(), changing.m_confirmed.end(), other));
            // The added listener joined while the first pair was being told, so it must have
            // missed that pair's remaining points too.
            EXPECT_FALSE(std::any_of(added.m_confirmed.begin(), added.m_confirmed.end(),
                                     [&](const CKitContactLog::SPoint& point) { return !other(point); }));
            world->removeContactListener(&added);
            world->removeContactListener(&changing);
        }
        else
        {
            // It hears the rest of the first pair's points, not the other box.
            EXPECT_GT(changing.m_confirmed.size(), 1u);
            for (const CKitContactLog::SPoint& point : changing.m_confirmed)
                EXPECT_EQ(boxOf(point, ground), first);
        }
        world->removeReference();
    }
}

// The world finds an entity's own listeners only while it counts the
// entity among those that have some: whichever order the listener and the
// world come in, the listener hears exactly while both hold.
TEST_F(KitListeners, AnEntitysListenerHearsWhileItAndTheWorldHoldIt)
{
    // The first two orders differ in which comes first, listener or world. The others start as
    // JOIN_THEN_LISTEN and then undo one side or both.
    enum EOrder
    {
        LISTEN_THEN_JOIN,
        JOIN_THEN_LISTEN,
        LEAVE_AND_COME_BACK,
        STOP_LISTENING,
        STOP_WHILE_AWAY,
    };
    struct SCase
    {
        EOrder order;
        bool hearsAtTheEnd;
    };
    const SCase cases[] = {{LISTEN_THEN_JOIN, true},
                           {JOIN_THEN_LISTEN, true},
                           {LEAVE_AND_COME_BACK, true},
                           {STOP_LISTENING, false},
                           {STOP_WHILE_AWAY, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(int(c.order));
        hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
        SKitScene::AddGround(world);
        // MakeBox leaves the test with a reference of its own, released at the end of the loop. It
        // keeps the box alive while it is out of the world. The bottom starts 0.1 above the
        // ground, so 20 steps are enough to reach contact.
        hkpRigidBody* box =
            SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0.0f, 0.0f, 0.6f), hkpMotion::MOTION_DYNAMIC);
        CKitContactLog log;
        if (c.order == LISTEN_THEN_JOIN)
            box->addContactListener(&log);
        world->addEntity(box);
        if (c.order != LISTEN_THEN_JOIN)
            box->addContactListener(&log);
        if (c.order == STOP_LISTENING)
            box->removeContactListener(&log);
        // STOP_WHILE_AWAY runs as join, listen, leave, stop, join again: the world must not go on
        // counting the box among those with listeners when it returns. LEAVE_AND_COME_BACK skips
        // the stop, so the same return must restore the hearing.
        if (c.order == LEAVE_AND_COME_BACK || c.order == STOP_WHILE_AWAY)
        {
            world->removeEntity(box);
            if (c.order == STOP_WHILE_AWAY)
                box->removeContactListener(&log);
            world->addEntity(box);
        }
        SKitScene::Step(world, 20);
        EXPECT_EQ(log.m_processed > 0, c.hearsAtTheEnd);
        box->removeContactListener(&log);
        world->removeEntity(box);
        box->removeReference();
        world->removeReference();
    }
}

// One object serves the three listener interfaces, with '+' and '-' for joining and leaving the
// world and 'a' and 'd' for waking and sleeping. Entity and island events go to separate vectors,
// so their order relative to each other is not recorded.
class CKitEntityLog : public hkpEntityListener, public hkpEntityActivationListener, public hkpIslandActivationListener
{
public:
    void entityAddedCallback(hkpEntity* e) override { m_events.push_back({'+', e}); }
    void entityRemovedCallback(hkpEntity* e) override { m_events.push_back({'-', e}); }
    void entityActivatedCallback(hkpEntity* e) override { m_events.push_back({'a', e}); }
    void entityDeactivatedCallback(hkpEntity* e) override { m_events.push_back({'d', e}); }
    void islandActivatedCallback(hkpSimulationIsland* island) override
    {
        // The island's size is taken during the callback, and no pointer to the island is kept for
        // later.
        m_islands.push_back({'a', island->getEntities().getSize()});
    }
    void islandDeactivatedCallback(hkpSimulationIsland* island) override
    {
        m_islands.push_back({'d', island->getEntities().getSize()});
    }

    struct SEvent
    {
        char what;
        hkpEntity* entity;
        // Comparing whole vectors with EXPECT_EQ needs this operator on the elements.
        bool operator==(const SEvent& o) const { return what == o.what && entity == o.entity; }
    };
    struct SIsland
    {
        char what;
        int size;
        bool operator==(const SIsland& o) const { return what == o.what && size == o.size; }
    };
    std::vector<SEvent> m_events;
    std::vector<SIsland> m_islands;
};

TEST_F(KitListeners, EntitiesReportComingGoingAndANewShape)
{
    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    CKitEntityLog log;
    world->addEntityListener(&log);
    hkpRigidBody* box = SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(), hkpMotion::MOTION_DYNAMIC);
    world->addEntity(box);
    hkpSphereShape* sphere = new hkpSphereShape(0.5f);
    // Changing the shape of a body that is in the world is reported as the body leaving and coming
    // back, which is the '-', '+' pair in the middle of the expected list.
    box->setShape(sphere);
    // This drops the reference from creation. From here the sphere lives on the one the box holds.
    sphere->removeReference();
    EXPECT_EQ(box->getShape(), sphere);
    world->removeEntity(box);
    const std::vector<CKitEntityLog::SEvent> expected = {{'+', box}, {'-', box}, {'+', box}, {'-', box}};
    EXPECT_EQ(log.m_events, expected);
    box->removeReference();
    world->removeEntityListener(&log);
    world->removeReference();
}

TEST_F(KitListeners, ARestingBoxSleepsAndWakesWithItsIsland)
{
    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    CKitEntityLog log;
    world->addIslandActivationListener(&log);
    SKitScene::AddGround(world);
    hkpRigidBody* box =
        SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0.0f, 0.0f, 0.5f),
                                                 hkpMotion::MOTION_DYNAMIC));
    // The box is already in the world when this is attached, and the box rests exactly on the
    // ground, centre 0.5 and half height 0.5, so no fall delays its sleep.
    box->addEntityActivationListener(&log);
    SKitScene::Step(world, 1);
    // The ground is fixed and takes no place in an active island: there is one island, its first
    // entity is the box, and the sizes logged below are 1.
    ASSERT_EQ(world->getActiveSimulationIslands().getSize(), 1);
    EXPECT_EQ(world->getActiveSimulationIslands()[0]->getEntities()[0], box);

    SKitScene::Step(world, 200);
    EXPECT_FALSE(box->isActive());
    EXPECT_EQ(world->getActiveSimulationIslands().getSize(), 0);
    box->activate();
    SKitScene::Step(world, 1);
    EXPECT_TRUE(box->isActive());

    // The lists are exact, so the first step must not report an activation, and the long rest must
    // put the box to sleep only once.
    const std::vector<CKitEntityLog::SEvent> events = {{'d', box}, {'a', box}};
    const std::vector<CKitEntityLog::SIsland> islands = {{'d', 1}, {'a', 1}};
    EXPECT_EQ(log.m_events, events);
    EXPECT_EQ(log.m_islands, islands);
    box->removeEntityActivationListener(&log);
    world->removeIslandActivationListener(&log);
    world->removeReference();
}

class CKitBorderLog : public hkpBroadPhaseBorder
{
public:
    using hkpBroadPhaseBorder::hkpBroadPhaseBorder;
    void maxPositionExceededCallback(hkpEntity* body) override
    {
        m_left.push_back(body);
        // The base class carries out the behaviour chosen at construction. Without this call the
        // body would be recorded but neither fixed nor removed. Recording comes first, before the
        // body's state is changed.
        hkpBroadPhaseBorder::maxPositionExceededCallback(body);
    }
    std::vector<hkpEntity*> m_left;
};

TEST_F(KitListeners, ABodyLeavingTheBorderIsReportedOnceAndHandledByTheBehaviour)
{
    // A body the border fixes stops being active, which the step that found
    // it leaving reports.
    struct SCase
    {
        hkpWorldCinfo::BroadPhaseBorderBehaviour behaviour;
        hkpMotion::MotionType motionAfter;
        bool inWorldAfter;
        bool deactivatedOnLeaving;
    };
    const SCase cases[] = {
        {hkpWorldCinfo::BROADPHASE_BORDER_FIX_ENTITY, hkpMotion::MOTION_FIXED, true, true},
        {hkpWorldCinfo::BROADPHASE_BORDER_ASSERT, hkpMotion::MOTION_FIXED, true, true},
        {hkpWorldCinfo::BROADPHASE_BORDER_REMOVE_ENTITY, hkpMotion::MOTION_DYNAMIC, false, false},
        {hkpWorldCinfo::BROADPHASE_BORDER_DO_NOTHING, hkpMotion::MOTION_DYNAMIC, true, false},
    };
    for (const SCase& c : cases)
    {
        hkpWorldCinfo info = SKitScene::Cinfo();
        // Without gravity the box moves along x alone. A world size of 20 puts the border at x =
        // 10, and the box's front face starts at 8 + 0.5 = 8.5, so it has 1.5 to travel.
        info.m_gravity.setZero();
        info.setBroadPhaseWorldSize(20.0f);
        hkpWorld* world = new hkpWorld(info);
        CKitBorderLog* border = new CKitBorderLog(world, c.behaviour, true);
        world->setBroadPhaseBorder(border);
        hkpRigidBody* box =
            SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(8.0f, 0.0f, 0.0f), hkpMotion::MOTION_DYNAMIC);
        world->addEntity(box);
        CKitEntityLog log;
        // Attached after the box joined the world, so the log starts empty and holds only what
        // leaving brings about.
        box->addEntityActivationListener(&log);
        box->setLinearVelocity(hkVector4f(12.0f, 0.0f, 0.0f));
        SKitScene::Step(world, 3);
        EXPECT_TRUE(border->m_left.empty()) << "still inside";
        int steps = 0;
        // Single steps let the activation log be read straight after the step that reported the
        // leaving. The cap ends the loop if no report comes.
        while (border->m_left.empty() && steps < 20)
        {
            SKitScene::Step(world, 1);
            ++steps;
        }
        const std::vector<CKitEntityLog::SEvent> onLeaving = c.deactivatedOnLeaving
                                                                 ? std::vector<CKitEntityLog::SEvent>{{'d', box}}
                                                                 : std::vector<CKitEntityLog::SEvent>{};
        EXPECT_EQ(log.m_events, onLeaving) << c.behaviour;
        // Together with the loop this makes 20 steps in all: leaving found on step 5 leaves 15
        // more. In that time a body that stays outside must not be reported again.
        SKitScene::Step(world, 20 - steps);
        ASSERT_EQ(border->m_left.size(), 1u) << c.behaviour;
        EXPECT_EQ(border->m_left[0], box);
        EXPECT_EQ(box->getMotionType(), c.motionAfter) << c.behaviour;
        // A body taken out by the border has no world. The test's own reference keeps it valid for
        // these checks.
        EXPECT_EQ(box->getWorld() != nullptr, c.inWorldAfter) << c.behaviour;
        box->removeEntityActivationListener(&log);
        box->removeReference();
        border->removeReference();
        world->removeReference();
    }
}
} // namespace
