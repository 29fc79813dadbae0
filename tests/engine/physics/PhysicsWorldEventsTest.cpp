// Physics events through the physics world: after a frame's steps the
// impacts, the constraint stops, the constraint movements and the rolling
// events arrive in that order, and a frame that runs no step delivers none.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/AgentEvents.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitShapes.h"

#include "tests/engine/physics/PhysicsEventsScene.h"

namespace
{
class PhysicsWorldEvents : public CPhysicsEventsTest
{
protected:
    void SetUp() override
    {
        CPhysicsEventsTest::SetUp();
        m_physics.Init();
    }
    void TearDown() override
    {
        for (hkpRigidBody* body : m_bodies)
        {
            m_physics.RemoveEntity(body);
            body->removeReference();
        }
        m_physics.Shutdown();
        m_physicsOwned.reset(); // its arrays hold kit memory
        CPhysicsEventsTest::TearDown();
    }

    // A body queued in the physics world; the test keeps a reference.
    hkpRigidBody* Queue(const hkpShape* shape, const hkVector4f& position, hkpMotion::MotionType motion,
                        CPhysicsEntityInfo* info)
    {
        hkpRigidBody* body = SKitScene::MakeBody(shape, position, motion);
        body->setUserData(reinterpret_cast<hkUlong>(info));
        m_physics.AddEntity(body);
        m_bodies.push_back(body);
        return body;
    }
    hkpRigidBody* QueueBox(const hkVector4f& halfExtents, const hkVector4f& position, hkpMotion::MotionType motion,
                           CPhysicsEntityInfo* info)
    {
        hkpBoxShape* shape = new hkpBoxShape(halfExtents);
        hkpRigidBody* body = Queue(shape, position, motion, info);
        shape->removeReference();
        return body;
    }

    // A door (A) hinged to a fixed post (B) whose owner gets the events.
    hkpConstraintInstance* QueueDoor(float x, SFakeEntity* owner)
    {
        hkpRigidBody* door =
            QueueBox(hkVector4f(0.5f, 0.05f, 1.0f), hkVector4f(x, 10, 5), hkpMotion::MOTION_DYNAMIC, Info(owner));
        hkpRigidBody* post =
            QueueBox(hkVector4f(0.1f, 0.1f, 1.0f), hkVector4f(x - 0.6f, 10, 5), hkpMotion::MOTION_FIXED, Info(owner));
        hkpLimitedHingeConstraintData* hinge = new hkpLimitedHingeConstraintData;
        hinge->setInWorldSpace(door->getTransform(), post->getTransform(), hkVector4f(x - 0.5f, 10, 5),
                               hkVector4f(0, 0, 1));
        hkpBreakableConstraintData* breakable = new hkpBreakableConstraintData(hinge);
        hinge->removeReference();
        hkpConstraintInstance* c = new hkpConstraintInstance(door, post, breakable);
        breakable->removeReference();
        m_physics.AddConstraint(c);
        c->removeReference();
        return c;
    }

    void Frame(float seconds)
    {
        m_host.m_events.clear();
        m_physics.PreTick(seconds);
        m_physics.Tick();
    }

    std::vector<unsigned> EventNumbers() const
    {
        std::vector<unsigned> numbers;
        for (const SRecordedEvent& event : m_host.m_events)
            numbers.push_back(event.m_event);
        return numbers;
    }

    std::unique_ptr<CPhysicsWorld> m_physicsOwned = std::make_unique<CPhysicsWorld>();
    CPhysicsWorld& m_physics = *m_physicsOwned;
    std::vector<hkpRigidBody*> m_bodies;
};

TEST_F(PhysicsWorldEvents, AFramesEventsArriveAfterItsStepsInOrder)
{
    m_host.m_gameTime = 1000.0f;
    // A crate about to hit a table, reporting it once.
    QueueBox(hkVector4f(2, 2, 0.5f), hkVector4f(0, 0, 0.5f), hkpMotion::MOTION_FIXED, Info(Entity(1, 10), 1));
    hkpRigidBody* crate = QueueBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0, 0, 1.52f), hkpMotion::MOTION_DYNAMIC,
                                   Info(Entity(2, 20), 2, 1, 100.0f));
    crate->setLinearVelocity(hkVector4f(0, 0, -3));
    // A door about to be broken and one swinging.
    hkpConstraintInstance* broken = QueueDoor(10, Entity(3, 30));
    hkpConstraintInstance* swinging = QueueDoor(20, Entity(4, 40));
    // A ball rolling on the ground slab.
    QueueBox(hkVector4f(20, 20, 0.5f), hkVector4f(0, 30, -0.5f), hkpMotion::MOTION_FIXED, nullptr);
    hkpSphereShape* sphere = new hkpSphereShape(0.5f);
    hkpRigidBody* ball = Queue(sphere, hkVector4f(0, 30, 0.5f), hkpMotion::MOTION_DYNAMIC, Info(Entity(5, 50)));
    sphere->removeReference();
    m_physics.PostTransformTick();

    m_physics.m_constraintListener->AddToListener(broken, 0.0f, 0.1f, false, false);
    m_physics.m_constraintListener->AddToListener(swinging, 0.0f, 0.1f, false, false);
    ASSERT_TRUE(m_physics.m_contactListener->AddToListener(ball, 0.0f, 0.0f, CPhysicsContactEvents::EVENT_ROLLING, 0.5f,
                                                           CPhysicsContactEvents::AXIS_ANY));
    static_cast<hkpBreakableConstraintData*>(broken->getData())->setBroken(true);
    swinging->getRigidBodyA()->setLinearVelocity(hkVector4f(0, 2, 0));
    ball->setLinearVelocity(hkVector4f(2, 0, 0));
    ball->setAngularVelocity(hkVector4f(0, 4, 0));

    // No step: nothing is delivered, not even the queued stop.
    Frame(0.0f);
    EXPECT_TRUE(m_host.m_events.empty());

    Frame(1.0f / 60.0f);
    ASSERT_TRUE(m_physics.m_steppedThisFrame);
    EXPECT_EQ(EventNumbers(), (std::vector<unsigned>{PHYSICS_COLLISION, EVENT_PHYSICS_CONSTRAINT_STOPPED,
                                                     EVENT_PHYSICS_CONSTRAINT, EVENT_PHYSICS_ROTATION}));
    std::vector<int> agents;
    for (const SRecordedEvent& event : m_host.m_events)
        agents.push_back(event.m_agent);
    EXPECT_EQ(agents, (std::vector<int>{20, 30, 40, 50}));
}
} // namespace
