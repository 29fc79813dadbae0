// Kit rigid bodies: the stored float forms, motion types, per-body gravity,
// damping and velocity caps, names, properties and clones.

#include "platform/havok/KitBody.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <cmath>

namespace
{
// Checks rigid bodies by setting a value, stepping a small world and reading the body back, so a
// setter counts only once its effect shows in the motion. The expected numbers rest on a step of
// 1/60 second: 30 steps are half a second. Tests on a single falling or driven body take their
// world from CKitFreeBody; those that need ground or other gravity build one and release it
// themselves. The two tests of the stored float forms need no world.
class KitBody : public CKitTest
{
};

TEST(KitBodyFloats, HalfKeepsTheRoundedUpperHalfOfAFloat)
{
    struct SCase
    {
        float value;
        float stored;
    };
    // 1.0 * 1.00390625 keeps 1.0; 0.05 rounds to the nearest 8-bit mantissa.
    const SCase cases[] = {{1.0f, 1.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {0.05f, 0.05004883f}, {-2.0f, -2.0f}};
    for (const SCase& c : cases)
        EXPECT_FLOAT_EQ(hkReal(hkHalf(c.value)), c.stored) << c.value;
}

TEST(KitBodyFloats, UFloat8StepsByLessThanEightPercentOverItsRange)
{
    EXPECT_EQ(hkReal(hkUFloat8(0.0f)), 0.0f);
    EXPECT_EQ(hkReal(hkUFloat8(0.001f)), 0.0f) << "under half the smallest value";
    EXPECT_NEAR(hkReal(hkUFloat8(hkUFloat8::MAX_VALUE * 10.0f)), hkUFloat8::MAX_VALUE, 10.0f) << "clamped";
    // Starts at 1 because zero reads back as 0 and cannot be the divisor; ends at 254 so that code
    // + 1 still fits a byte.
    for (int code = 1; code < 255; ++code)
    {
        const hkReal low = hkUFloat8::getEncodedFloat(hkUint8(code));
        const hkReal high = hkUFloat8::getEncodedFloat(hkUint8(code + 1));
        ASSERT_LT(high / low, 1.08f) << code;
        ASSERT_EQ(hkUFloat8(low).m_value, code) << "a code's own value encodes to it";
    }
    // Neighbouring codes lie under 8% apart, so rounding to the nearer one errs by at most about
    // 4%.
    for (hkReal value : {10.0f, 50.0f, 200.0f})
        EXPECT_NEAR(hkReal(hkUFloat8(value)), value, value * 0.04f);
}

// A free body in a world without ground.
class CKitFreeBody
{
public:
    explicit CKitFreeBody(hkpMotion::MotionType motion)
    {
        m_world = new hkpWorld(SKitScene::Cinfo());
        m_body = SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(), motion));
    }
    // Releasing the world is the only cleanup, so m_body must not be used once the scene has left
    // its scope.
    ~CKitFreeBody() { m_world->removeReference(); }

    hkpWorld* m_world;
    hkpRigidBody* m_body;
};

TEST_F(KitBody, MotionTypesMoveAsTheyShould)
{
    const hkVector4f velocity(1.0f, 0.0f, 0.0f);
    const hkVector4f spin(0.0f, 0.0f, 2.0f);
    struct SCase
    {
        hkpMotion::MotionType motion;
        bool falls;
        bool moves;
        bool turns;
    };
    // In half a second a free body falls about 1.2, moves 0.5 along x and turns 1 radian, all well
    // past the 0.1 thresholds below. The character type falls and moves but keeps its rotation.
    const SCase cases[] = {
        {hkpMotion::MOTION_DYNAMIC, true, true, true},    {hkpMotion::MOTION_BOX_INERTIA, true, true, true},
        {hkpMotion::MOTION_KEYFRAMED, false, true, true}, {hkpMotion::MOTION_FIXED, false, false, false},
        {hkpMotion::MOTION_CHARACTER, true, true, false},
    };
    for (const SCase& c : cases)
    {
        CKitFreeBody scene(c.motion);
        scene.m_body->setLinearVelocity(velocity);
        scene.m_body->setAngularVelocity(spin);
        SKitScene::Step(scene.m_world, 30);
        const hkVector4f position = scene.m_body->getPosition();
        EXPECT_EQ(position(2) < -0.1f, c.falls) << int(c.motion);
        EXPECT_EQ(position(0) > 0.1f, c.moves) << int(c.motion);
        EXPECT_EQ(scene.m_body->getRotation().getAngle() > 0.1f, c.turns) << int(c.motion);
        EXPECT_EQ(scene.m_body->getMotion()->getMass(), c.motion == hkpMotion::MOTION_FIXED ? 0.0f : 1.0f)
            << "the motion's mass: none when fixed " << int(c.motion);
        if (c.motion == hkpMotion::MOTION_KEYFRAMED)
        {
            EXPECT_NEAR(position(0), 0.5f, 1e-4f) << "a keyframed body moves by its own velocity";
        }
    }
}

// A keyframed body turns by its whole angular velocity in one step, however
// large (Bullet's own integration stops at a quarter of pi per step).
TEST_F(KitBody, AKeyframedBodyTurnsAllTheWayInOneStep)
{
    // 0.3 lies under a quarter of pi (0.785) and the other two over it; 2.5 stays below pi, past
    // which the same pose could also be read as a shorter turn the other way.
    for (hkReal angle : {0.3f, 1.5707964f, 2.5f})
    {
        CKitFreeBody scene(hkpMotion::MOTION_KEYFRAMED);
        scene.m_body->setAngularVelocity(hkVector4f(0.0f, 0.0f, angle * 60.0f));
        SKitScene::Step(scene.m_world, 1);
        EXPECT_NEAR(scene.m_body->getRotation().getAngle(), angle, 1e-4f) << angle;
    }
}

TEST_F(KitBody, ChangingTheMotionTypeTakesEffectInTheWorld)
{
    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    SKitScene::AddGround(world);
    hkpRigidBody* box = SKitScene::Add(
        world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0.0f, 0.0f, 3.0f), hkpMotion::MOTION_FIXED));
    SKitScene::Step(world, 30);
    EXPECT_EQ(box->getPosition()(2), 3.0f);
    EXPECT_FALSE(box->isActive());

    box->setMotionType(hkpMotion::MOTION_DYNAMIC);
    // Checked before any step: the change itself must wake the body.
    EXPECT_TRUE(box->isActive());
    // The box falls 2.5 in about 0.7 seconds, which leaves over a second to settle with its centre
    // half its height above the ground.
    SKitScene::Step(world, 120);
    EXPECT_NEAR(box->getPosition()(2), 0.5f, 0.02f) << "falls and lands on the ground";

    // Given a speed first, so that the zero read below comes from the change to fixed and not from
    // lying at rest.
    box->setLinearVelocity(hkVector4f(0.0f, 0.0f, 5.0f));
    box->setMotionType(hkpMotion::MOTION_FIXED);
    EXPECT_EQ(box->getLinearVelocity().length3(), 0.0f);
    world->removeReference();
}

TEST_F(KitBody, GravityScalesPerBody)
{
    hkReal drops[3];
    const hkReal factors[3] = {0.0f, 1.0f, 2.0f};
    for (int i = 0; i < 3; ++i)
    {
        CKitFreeBody scene(hkpMotion::MOTION_DYNAMIC);
        scene.m_body->setGravityFactor(factors[i]);
        SKitScene::Step(scene.m_world, 30);
        drops[i] = -scene.m_body->getPosition()(2);
    }
    EXPECT_EQ(drops[0], 0.0f);
    // Adding gravity to the velocity before each move gives 9.81 * (1 + ... + 30) / 3600 = 1.267
    // against the exact 1.226, hence the tolerance.
    EXPECT_NEAR(drops[1], 0.5f * 9.81f * 0.25f, 0.05f);
    // Both drops carry the same stepping error, which cancels in the ratio and allows a far
    // tighter bound.
    EXPECT_NEAR(drops[2] / drops[1], 2.0f, 1e-3f);
}

TEST_F(KitBody, DampingTakesItsRateOfTheVelocityPerSecond)
{
    hkpWorldCinfo info = SKitScene::Cinfo();
    info.m_gravity.setZero();
    hkpWorld* world = new hkpWorld(info);
    hkpRigidBody* box = SKitScene::Add(
        world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(), hkpMotion::MOTION_DYNAMIC));
    box->setLinearDamping(0.5f);
    box->setLinearVelocity(hkVector4f(4.0f, 0.0f, 0.0f));
    SKitScene::Step(world, 60);
    // One second at rate 0.5 leaves 4 * exp(-0.5) = 2.43; losing half the velocity per second
    // would give 2.0 and fail.
    EXPECT_NEAR(box->getLinearVelocity()(0), 4.0f * std::exp(-0.5f), 0.05f);
    world->removeReference();
}

TEST_F(KitBody, VelocitiesStayUnderTheirCaps)
{
    CKitFreeBody scene(hkpMotion::MOTION_DYNAMIC);
    scene.m_body->setMaxLinearVelocity(2.0f);
    scene.m_body->setMaxAngularVelocity(1.0f);
    scene.m_body->setAngularVelocity(hkVector4f(0.0f, 0.0f, 10.0f));
    SKitScene::Step(scene.m_world, 60);
    // Gravity alone would reach 9.81 in this second, so the cap must be at work. The speed is
    // compared with the cap read back, which may differ from the 2.0 set by up to 4%.
    EXPECT_NEAR(scene.m_body->getLinearVelocity().length3(), scene.m_body->getMaxLinearVelocity(), 0.01f);
    EXPECT_NEAR(scene.m_body->getMaxLinearVelocity(), 2.0f, 0.08f);
    EXPECT_LE(scene.m_body->getAngularVelocity().length3(), scene.m_body->getMaxAngularVelocity() * 1.0001f);
}

TEST_F(KitBody, ACloneHasTheSettingsAndPoseButNoWorld)
{
    CKitFreeBody scene(hkpMotion::MOTION_DYNAMIC);
    hkpRigidBody* body = scene.m_body;
    body->setName("crate");
    body->setUserData(42);
    // Needs more than 32 bits: a value cut to its low half would read back as 1.
    body->addProperty(0, hkpPropertyValue(0x100000001ull));
    hkpPropertyValue real;
    real.setReal(16.0f);
    body->addProperty(2, real);
    body->setMass(3.0f);
    body->setFriction(0.8f);
    body->setRestitution(0.1f);
    body->setAngularDamping(0.25f);
    body->setCollisionFilterInfo(0x00070003u);
    body->setQualityType(HK_COLLIDABLE_QUALITY_DEBRIS);
    body->setLinearVelocity(hkVector4f(1.0f, 2.0f, 3.0f));
    // Moves the body on from its starting pose and velocity, so the clone has to take the current
    // ones.
    SKitScene::Step(scene.m_world, 5);

    hkpRigidBody* copy = body->clone();
    EXPECT_EQ(copy->getWorld(), nullptr);
    EXPECT_STREQ(copy->getName(), "crate");
    EXPECT_EQ(copy->getUserData(), 42u);
    EXPECT_EQ(copy->getProperty(0).getInt(), 0x100000001ull);
    // A float property is the float's bits in the low half, the high half 0.
    EXPECT_EQ(copy->getProperty(2).m_data, 0x41800000ull);
    EXPECT_EQ(copy->getProperty(2).getReal(), 16.0f);
    // Key 3 was never added; a missing property reads as 0.
    EXPECT_EQ(copy->getProperty(3).getInt(), 0u);
    // The same pointer: the clone shares the shape instead of copying it.
    EXPECT_EQ(copy->getShape(), body->getShape());
    EXPECT_EQ(copy->getMass(), 3.0f);
    EXPECT_EQ(copy->getFriction(), 0.8f);
    EXPECT_EQ(copy->getRestitution(), 0.1f);
    EXPECT_EQ(copy->getAngularDamping(), body->getAngularDamping());
    EXPECT_EQ(copy->getCollisionFilterInfo(), 0x00070003u);
    EXPECT_EQ(copy->getQualityType(), HK_COLLIDABLE_QUALITY_DEBRIS);
    EXPECT_TRUE(copy->getPosition().equals3(body->getPosition(), 0.0f));
    EXPECT_TRUE(copy->getLinearVelocity().equals3(body->getLinearVelocity(), 0.0f));
    EXPECT_EQ(copy->getNumConstraints(), 0);
    // No world holds the clone, so the caller gives up its reference here; the original goes with
    // the scene.
    copy->removeReference();
}
} // namespace
