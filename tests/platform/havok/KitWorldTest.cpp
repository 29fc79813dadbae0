// The kit world: bodies at rest, stepping whole and in halves, repeatability
// and agreement with plain Bullet.

#include "platform/havok/KitBridgeBullet.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Steps box scenes in hkpWorld and compares the poses, either with a known height or distance, or
// bit for bit with a second run, a world stepped in halves, or Bullet driven directly.
// KitWorldAddPile builds the shared pile, KitWorldPoses flattens its transforms and
// KitWorldSameBits compares the floats. CPlainBulletPile repeats the pile's numbers by hand, so a
// change to the pile or to the scene's settings has to be made on both sides. Each test releases
// its worlds before the fixture counts the blocks still held.
class KitWorld : public CKitTest
{
};

// A tilted pile: boxes that fall, hit the ground and each other, and turn.
void KitWorldAddPile(hkpWorld* world, std::vector<hkpRigidBody*>& boxes)
{
    // The ground goes in first, then the boxes from the lowest up. CPlainBulletPile adds its
    // bodies in the same order, since the order can change the solver's rounding.
    SKitScene::AddGround(world);
    for (int i = 0; i < 4; ++i)
    {
        hkpRigidBody* box = SKitScene::MakeBox(hkVector4f(0.5f, 0.4f, 0.3f),
                                               hkVector4f(0.3f * hkReal(i), -0.2f * hkReal(i), 1.0f + 1.1f * hkReal(i)),
                                               hkpMotion::MOTION_DYNAMIC);
        hkQuaternionf tilt;
        // The axis is of unit length already (0.36 + 0.64 = 1), as an axis-angle rotation needs.
        // The tilts run from 0.3 to 1.2 radians.
        tilt.setAxisAngle(hkVector4f(0.6f, 0.8f, 0.0f), 0.3f * hkReal(i + 1));
        box->setRotation(tilt);
        box->setAngularVelocity(hkVector4f(0.1f * hkReal(i), 0.0f, 0.2f));
        // The vector's pointers hold no reference: they are good only while the world lives, so
        // poses must be read before it is released.
        boxes.push_back(SKitScene::Add(world, box));
    }
}

// A pose as raw floats, for bit-for-bit comparisons.
void KitWorldAppendPose(std::vector<float>& poses, const hkTransformf& t)
{
    // Twelve floats a body: the rotation column by column, then x, y and z. The translation's
    // fourth component is left out, so it cannot make two equal poses differ.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            poses.push_back(t.getRotation()(r, c));
    for (int i = 0; i < 3; ++i)
        poses.push_back(t.getTranslation()(i));
}

std::vector<float> KitWorldPoses(const std::vector<hkpRigidBody*>& bodies)
{
    std::vector<float> poses;
    for (const hkpRigidBody* body : bodies)
        KitWorldAppendPose(poses, body->getTransform());
    return poses;
}

// The size test comes first so that memcmp stays inside both arrays. Comparing bytes is stricter
// than ==: 0.0 and -0.0 count as different.
bool KitWorldSameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST_F(KitWorld, BoxesRestOnTheGroundAtTheirHalfHeight)
{
    struct SCase
    {
        hkReal halfHeight;
        hkReal dropHeight;
    };
    const SCase cases[] = {{0.5f, 2.0f}, {0.25f, 1.0f}, {1.0f, 1.5f}};
    for (const SCase& c : cases)
    {
        hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
        SKitScene::AddGround(world);
        hkpRigidBody* box =
            SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, c.halfHeight),
                                                     hkVector4f(0.0f, 0.0f, c.dropHeight), hkpMotion::MOTION_DYNAMIC));
        // Three seconds. The longest fall, from 2.0 to 0.5, takes about 0.55 s, which leaves the
        // rest for settling.
        SKitScene::Step(world, 180);
        EXPECT_NEAR(box->getPosition()(2), c.halfHeight, 0.02f) << "half height " << c.halfHeight;
        EXPECT_NEAR(box->getLinearVelocity().length3(), 0.0f, 0.05f);
        world->removeReference();
    }
}

TEST_F(KitWorld, RefusesBodiesItCannotSimulateAndRemovalsOfOthers)
{
    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    hkpWorld* other = new hkpWorld(SKitScene::Cinfo());
    // The mesh is given no geometry, so its body has a shape but nothing to collide with; the next
    // body has no shape at all.
    hkpExtendedMeshShape* bareMesh = new hkpExtendedMeshShape();
    hkpRigidBody* meshBody = SKitScene::MakeBody(bareMesh, hkVector4f(), hkpMotion::MOTION_FIXED);
    bareMesh->removeReference();
    hkpRigidBody* noShape = SKitScene::MakeBody(nullptr, hkVector4f(), hkpMotion::MOTION_DYNAMIC);
    hkpRigidBody* box = SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(), hkpMotion::MOTION_DYNAMIC);

    EXPECT_EQ(world->addEntity(meshBody), nullptr);
    EXPECT_EQ(world->addEntity(noShape), nullptr);
    EXPECT_EQ(world->addEntity(box), box);
    EXPECT_EQ(other->addEntity(box), nullptr) << "in a world already";
    EXPECT_FALSE(other->removeEntity(box));
    // The refused add and removal must leave the box's owner as it was, and the two refused bodies
    // must not be counted.
    EXPECT_EQ(box->getWorld(), world);
    EXPECT_EQ(world->getEntities().getSize(), 1);

    box->setShape(nullptr);
    EXPECT_NE(box->getShape(), nullptr) << "a body in a world keeps a shape that collides";
    // addEntity was called directly, not through SKitScene::Add, so the test still holds its own
    // reference to all three bodies, the box in the world included.
    for (hkpRigidBody* body : {meshBody, noShape, box})
        body->removeReference();
    other->removeReference();
    world->removeReference();
}

TEST_F(KitWorld, TwoRunsGiveTheSamePosesBitForBit)
{
    std::vector<float> runs[2];
    // The first world is gone before the second is built, so a result that hung on anything left
    // over from the first run would show here.
    for (std::vector<float>& poses : runs)
    {
        hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
        std::vector<hkpRigidBody*> boxes;
        KitWorldAddPile(world, boxes);
        SKitScene::Step(world, 90);
        poses = KitWorldPoses(boxes);
        world->removeReference();
    }
    EXPECT_TRUE(KitWorldSameBits(runs[0], runs[1]));
}

TEST_F(KitWorld, IntegrateThenCollideAndAdvanceEqualsAWholeStep)
{
    const hkReal dt = 1.0f / 60.0f;
    hkpWorld* whole = new hkpWorld(SKitScene::Cinfo());
    hkpWorld* halves = new hkpWorld(SKitScene::Cinfo());
    std::vector<hkpRigidBody*> wholeBoxes;
    std::vector<hkpRigidBody*> halfBoxes;
    KitWorldAddPile(whole, wholeBoxes);
    KitWorldAddPile(halves, halfBoxes);
    for (int step = 0; step < 60; ++step)
    {
        // The whole step goes first, so that its current time is the step's end, which the other
        // world's psi time has to match after integrate alone.
        whole->stepDeltaTime(dt);
        halves->integrate(dt);
        // Between the halves the poses are the step's end already; the time
        // is not.
        EXPECT_EQ(halves->getCurrentPsiTime(), whole->getCurrentTime());
        halves->collide();
        halves->advanceTime();
        ASSERT_TRUE(KitWorldSameBits(KitWorldPoses(wholeBoxes), KitWorldPoses(halfBoxes))) << "step " << step;
    }
    EXPECT_EQ(halves->getCurrentTime(), whole->getCurrentTime());
    whole->removeReference();
    halves->removeReference();
}

TEST_F(KitWorld, PoseAtATimeMovesTheLastPoseByTheVelocities)
{
    hkpWorldCinfo info = SKitScene::Cinfo();
    // With no gravity and no other body, only the velocity set below moves the box.
    info.m_gravity.setZero();
    hkpWorld* world = new hkpWorld(info);
    hkpRigidBody* box =
        SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0.0f, 0.0f, 0.0f),
                                                 hkpMotion::MOTION_DYNAMIC));
    box->setLinearVelocity(hkVector4f(2.0f, 0.0f, 0.0f));
    // The pose is now at the step's end, 2 * 0.1 = 0.2, while the current time is still its start.
    // Asking for 0.05 s later therefore gives the midpoint, 2 * 0.05 = 0.1.
    world->integrate(0.1f);
    hkTransformf middle;
    box->getRigidMotion()->approxTransformAt(world->getCurrentTime() + 0.05f, middle);
    EXPECT_NEAR(box->getPosition()(0), 0.2f, 1e-5f);
    EXPECT_NEAR(middle.getTranslation()(0), 0.1f, 1e-5f);
    world->collide();
    world->advanceTime();
    // advanceTime has moved the current time to the step's end, so the same query without an
    // offset now gives 0.2.
    box->getRigidMotion()->approxTransformAt(world->getCurrentTime(), middle);
    EXPECT_NEAR(middle.getTranslation()(0), 0.2f, 1e-5f);
    world->removeReference();
}

// The same pile built on plain Bullet with the values the layer hands
// Bullet: the layer adds no rule here, so the poses agree bit for bit.
class CPlainBulletPile
{
public:
    CPlainBulletPile()
        : m_dispatcher(&m_configuration)
        , m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration)
    {
        m_world.setGravity(btVector3(0, 0, -9.81f));
        // Stands against the solver type in SKitScene::Cinfo; Bullet's own default is 10
        // iterations, which would give other bits.
        m_world.getSolverInfo().m_numIterations = 4;
        // Mass 0 makes the slab static. It is not put in m_boxes, so Poses lists the four boxes
        // only, as the kit's list does.
        AddBox(btVector3(20, 20, 0.5f), btVector3(0, 0, -0.5f), btQuaternion::getIdentity(), 0.0f, btVector3(0, 0, 0));
        for (int i = 0; i < 4; ++i)
        {
            // The tilt is worked out with the kit's maths and then converted, so both piles start
            // from the same rotation; Bullet's own trigonometry could round differently.
            hkQuaternionf tilt;
            tilt.setAxisAngle(hkVector4f(0.6f, 0.8f, 0.0f), 0.3f * hkReal(i + 1));
            m_boxes.push_back(AddBox(btVector3(0.5f, 0.4f, 0.3f),
                                     btVector3(0.3f * btScalar(i), -0.2f * btScalar(i), 1.0f + 1.1f * btScalar(i)),
                                     hkKitToBullet(tilt), 1.0f, btVector3(0.1f * btScalar(i), 0.0f, 0.2f)));
        }
    }
    ~CPlainBulletPile()
    {
        // Counts down because a removal shortens the array. Each body leaves the world before it
        // is deleted, and the shapes go last, as the bodies point to them.
        for (int i = m_world.getNumCollisionObjects() - 1; i >= 0; --i)
        {
            btCollisionObject* object = m_world.getCollisionObjectArray()[i];
            m_world.removeCollisionObject(object);
            delete object;
        }
        for (btCollisionShape* shape : m_shapes)
            delete shape;
    }

    // With the fixed step equal to dt and one substep allowed, a call makes one whole step and
    // leaves no remainder to interpolate.
    void Step(btScalar dt) { m_world.stepSimulation(dt, 1, dt); }

    std::vector<float> Poses() const
    {
        std::vector<float> poses;
        for (const btRigidBody* body : m_boxes)
            KitWorldAppendPose(poses, hkKitFromBullet(body->getWorldTransform()));
        return poses;
    }

private:
    btRigidBody* AddBox(const btVector3& half, const btVector3& position, const btQuaternion& rotation, btScalar mass,
                        const btVector3& spin)
    {
        btBoxShape* shape = new btBoxShape(half);
        // A btBoxShape keeps its outer size when its margin changes, so the box still measures
        // half.
        shape->setMargin(hkConvexShapeDefaultRadius);
        m_shapes.push_back(shape);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape,
                                                      mass > 0 ? btVector3(1, 1, 1) : btVector3());
        btRigidBody* body = new btRigidBody(info);
        // There is no motion state, so the constructor leaves the body at the identity pose. Both
        // the pose and the interpolation pose have to be set before the body is added.
        body->setWorldTransform(btTransform(rotation, position));
        body->setInterpolationWorldTransform(body->getWorldTransform());
        const hkReal angularDamping = hkHalf(0.05f);
        // Bullet scales velocity by (1 - damping)^dt a step. With 1 - exp(-0.05), about 0.0488,
        // that becomes exp(-0.05 * dt), an exponential decay at the rate given.
        body->setDamping(0.0f, 1.0f - std::exp(-angularDamping));
        // Bullet multiplies the two bodies' values at a contact, so the roots give sqrt(0.5) *
        // sqrt(0.5) = 0.5 for friction and likewise 0.4 for restitution.
        body->setFriction(std::sqrt(0.5f));
        body->setRestitution(std::sqrt(0.4f));
        body->setAngularVelocity(spin);
        m_world.addRigidBody(body);
        return body;
    }

    // The order of these members matters: the dispatcher takes the configuration's address and the
    // world those of the four before it, so the world is built after them and destroyed before
    // them.
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world;
    std::vector<btCollisionShape*> m_shapes;
    std::vector<btRigidBody*> m_boxes;
};

TEST_F(KitWorld, APileAgreesWithPlainBulletBitForBit)
{
    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    std::vector<hkpRigidBody*> boxes;
    KitWorldAddPile(world, boxes);
    {
        CPlainBulletPile plain;
        for (int step = 0; step < 90; ++step)
        {
            world->stepDeltaTime(1.0f / 60.0f);
            plain.Step(1.0f / 60.0f);
            // Compared after each step, so a failure names the first one where the two part.
            ASSERT_TRUE(KitWorldSameBits(KitWorldPoses(boxes), plain.Poses())) << "step " << step;
        }
    }
    EXPECT_LT(boxes[0]->getPosition()(2), 0.5f) << "the pile has landed: contacts were compared too";
    world->removeReference();
}
} // namespace
