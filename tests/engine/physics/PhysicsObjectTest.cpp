// The physics object base over single kit bodies: fixed bodies, point
// velocities, pinning, driving a body to a pose within one step, the
// velocity limits that driving raises, and the filter words of new bodies.
#include "engine/physics/objects/PhysicsObject.h"

#include "tests/engine/physics/PhysicsObjectScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Kit boxes of half extent 0.5 are wrapped in CTestBodyObject and driven through the object
// interface, with the outcome read from the object, its kit body or the world's filter. Setters
// act at once, so velocities and motion types are checked right after the call, while poses are
// checked after a step has integrated them. ApplyHardFrame ties the two together: it turns a
// target pose into velocities that cover the way in exactly one step. A tolerance of 0 in the
// checks asks for exact values.
constexpr float kPi = 3.14159265f;

Quaternion AboutZ(float angle)
{
    hkQuaternionf kit;
    kit.setAxisAngle(hkVector4f(0.0f, 0.0f, 1.0f), angle);
    return HavokQuaternionToQuaternion(kit);
}

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The same rotation, whichever sign the quaternion has.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected, const char* what)
{
    // Unit quaternions q and -q describe the same rotation, so their dot product may be 1 or -1.
    // Three quarters of a turn forward, (w, z) = (-0.707, 0.707), and a quarter back, (0.707,
    // -0.707), give -1 and count as equal.
    const float dot = actual.w * expected.w + actual.x * expected.x + actual.y * expected.y + actual.z * expected.z;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << what;
}

class PhysicsObjectTest : public CPhysicsObjectScene
{
protected:
    std::unique_ptr<CTestBodyObject> MakeObject(const hkVector4f& position, hkpMotion::MotionType type)
    {
        hkpRigidBody* body = AddBox(hkVector4f(0.5f, 0.5f, 0.5f), position, EPL_LevelDynamic, type);
        // An extra reference for the object that wraps the body, besides the one that came with
        // the scene's box.
        body->addReference();
        return std::make_unique<CTestBodyObject>(body);
    }
};

TEST_F(PhysicsObjectTest, AFixedBodyReportsNoMotionAndIgnoresChanges)
{
    auto object = MakeObject(hkVector4f(0.0f, 0.0f, 0.0f), hkpMotion::MOTION_FIXED);
    Frames(1);
    object->SetVelocity(1.0f, 2.0f, 3.0f);
    object->SetAngularVelocity(0.0f, 0.0f, 4.0f);
    // Pinning is recorded even on a fixed body, so GetPinned turns true while the motion type
    // stays fixed.
    object->Pin(true);
    ExpectNear(object->GetVelocity(), Vec3(0, 0, 0), 0.0f, "linear");
    ExpectNear(object->GetAngularVelocity(), Vec3(0, 0, 0), 0.0f, "angular");
    ExpectNear(object->GetVelocityAtPoint(Vec3(5, 0, 0)), Vec3(0, 0, 0), 0.0f, "point");
    EXPECT_TRUE(object->IsFixed());
    EXPECT_TRUE(object->GetPinned());
    EXPECT_EQ(object->GetHavokRigidBody()->getMotionType(), hkpMotion::MOTION_FIXED);
    EXPECT_FALSE(object->IsActive());
    EXPECT_FALSE(object->IsDynamic());
    EXPECT_TRUE(object->IsAttachedToPhysicsWorld());
}

TEST_F(PhysicsObjectTest, PointVelocityAddsTheSpinAroundTheCentreOfMass)
{
    // The centre is at (1, 2, 3). The first point checked lies one unit from it in y, so the spin
    // adds -2 to the linear velocity of 1 and gives -1. At the centre itself the spin adds
    // nothing.
    auto object = MakeObject(hkVector4f(1.0f, 2.0f, 3.0f), hkpMotion::MOTION_KEYFRAMED);
    Frames(1);
    object->SetVelocity(1.0f, 0.0f, 0.0f);
    object->SetAngularVelocity(0.0f, 0.0f, 2.0f);
    EXPECT_TRUE(object->IsActive());
    // w x r = (0, 0, 2) x (0, 1, 0) = (-2, 0, 0).
    ExpectNear(object->GetVelocityAtPoint(Vec3(1, 3, 3)), Vec3(-1, 0, 0), 1e-5f, "above");
    ExpectNear(object->GetVelocityAtPoint(Vec3(1, 2, 3)), Vec3(1, 0, 0), 1e-5f, "at the centre");
}

TEST_F(PhysicsObjectTest, PinHoldsADynamicBodyStillAndReleasingLetsItFall)
{
    // Starts high up with nothing below, so the body is in free fall both before the pin and after
    // the release.
    auto object = MakeObject(hkVector4f(0.0f, 0.0f, 20.0f), hkpMotion::MOTION_DYNAMIC);
    Frames(10);
    ASSERT_LT(object->GetVelocity().z, -1.0f);

    // Pinning switches the body to keyframed motion and clears the speed it has gathered;
    // otherwise it would coast on at its falling speed.
    object->Pin(true);
    EXPECT_TRUE(object->GetPinned());
    EXPECT_EQ(object->GetHavokRigidBody()->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
    ExpectNear(object->GetVelocity(), Vec3(0, 0, 0), 0.0f, "pinned");
    const Vec3 pinnedAt = object->GetWorldPosition();
    Frames(10);
    ExpectNear(object->GetWorldPosition(), pinnedAt, 1e-6f, "held");

    // The release brings back the dynamic motion type that the body had before the pin.
    object->Pin(false);
    EXPECT_FALSE(object->GetPinned());
    EXPECT_EQ(object->GetHavokRigidBody()->getMotionType(), hkpMotion::MOTION_DYNAMIC);
    Frames(10);
    EXPECT_LT(object->GetWorldPosition().z, pinnedAt.z - 0.1f);
}

TEST_F(PhysicsObjectTest, HardFrameReachesTheTargetInOneStepTheShorterWay)
{
    struct SCase
    {
        const char* m_name;
        Vec3 m_target;
        float m_angle;    // target rotation about z
        float m_spinRate; // expected angular velocity about z, radians per step
    };
    // The last case asks for 270 degrees, and the shorter way there is 90 degrees back, so the
    // expected spin is negative.
    const SCase cases[] = {
        {"move only", Vec3(1, 2, 0.5f), 0.0f, 0.0f},
        {"a twelfth of a turn", Vec3(0, 0, 0), kPi / 6.0f, kPi / 6.0f},
        {"a quarter turn", Vec3(0, 0, 0), 0.5f * kPi, 0.5f * kPi},
        {"three quarters go back a quarter", Vec3(-1, 0, 2), 1.5f * kPi, -0.5f * kPi},
    };
    for (const SCase& c : cases)
    {
        auto object = MakeObject(hkVector4f(0.0f, 0.0f, 0.0f), hkpMotion::MOTION_KEYFRAMED);
        Frames(1);
        // The last argument is the inverse of the step length. With steps of a sixtieth of a
        // second, a quarter turn becomes 0.5 pi * 60, about 94 radians per second.
        object->ApplyHardFrame(c.m_target, AboutZ(c.m_angle), 1.0f / kStep);
        EXPECT_NEAR(object->GetAngularVelocity().z, c.m_spinRate / kStep, 1e-2f) << c.m_name;
        Frames(1);
        ExpectNear(object->GetWorldPosition(), c.m_target, 1e-4f, c.m_name);
        ExpectSameRotation(object->GetWorldRotation(), AboutZ(c.m_angle), c.m_name);
    }
}

TEST_F(PhysicsObjectTest, HardFrameRaisesTheLimitsItNeeds)
{
    auto object = MakeObject(hkVector4f(0.0f, 0.0f, 0.0f), hkpMotion::MOTION_KEYFRAMED);
    // Both limits are far below what the move needs. If they stayed, the body would be clamped and
    // stop short of its target.
    object->SetMaxVelocity(1.0f);
    object->SetMaxAngularVelocity(1.0f);
    Frames(1);
    // 12 units and a quarter turn in one step: 720 units and 30 pi per
    // second. The limits are kept in the kit's 8-bit floats, steps of under
    // 8 %.
    const Vec3 target(12, 0, 0);
    object->ApplyHardFrame(target, AboutZ(0.5f * kPi), 1.0f / kStep);
    // The factor 0.92 allows for the coarse storage of the limits: 720 may be kept as a value up
    // to 8 % lower, so anything from 662.4 up passes.
    EXPECT_GE(object->GetMaxVelocity(), 0.92f * 12.0f / kStep);
    EXPECT_GE(object->GetMaxAngularVelocity(), 0.92f * 0.5f * kPi / kStep);
    Frames(1);
    ExpectNear(object->GetWorldPosition(), target, 1e-3f, "far target");
    ExpectSameRotation(object->GetWorldRotation(), AboutZ(0.5f * kPi), "far turn");

    // Limits that suffice stay.
    object->SetMaxVelocity(100.0f);
    // Read back instead of comparing with 100, because the stored limit may already be rounded.
    const float stored = object->GetMaxVelocity();
    // Half a unit in one step is 30 units per second, and the turn is already reached, so the
    // limit of 100 has no need to change.
    object->ApplyHardFrame(Vec3(12.5f, 0, 0), AboutZ(0.5f * kPi), 1.0f / kStep);
    EXPECT_EQ(object->GetMaxVelocity(), stored);
}

TEST_F(PhysicsObjectTest, HardFrameLeavesASleepingBodyAtItsTargetAsleep)
{
    auto object = MakeObject(hkVector4f(0.0f, 0.0f, 0.0f), hkpMotion::MOTION_KEYFRAMED);
    Frames(1);
    const Vec3 target(0.5f, 0, 0);
    // Driven there, then driven to where it is already: it stays and falls
    // asleep.
    object->ApplyHardFrame(target, AboutZ(0.0f), 1.0f / kStep);
    Frames(1);
    object->ApplyHardFrame(target, AboutZ(0.0f), 1.0f / kStep);
    ExpectNear(object->GetVelocity(), Vec3(0, 0, 0), 1e-3f, "arrived");
    int frames = 0;
    // Falling asleep takes the engine a number of quiet frames. The cap of 600, ten seconds, ends
    // the loop if the body never does.
    for (; frames < 600 && object->IsActive(); ++frames)
        Frames(1);
    ASSERT_FALSE(object->IsActive()) << "still awake after " << frames << " frames";
    ExpectNear(object->GetWorldPosition(), target, 1e-4f, "at rest");

    // Within the tolerance: not woken, velocities untouched.
    object->ApplyHardFrame(target + Vec3(0.0005f, 0, 0), AboutZ(0.0f), 1.0f / kStep);
    EXPECT_FALSE(object->IsActive());
    // Compared exactly: driving the offset of 0.0005 would have set 0.03 units per second.
    ExpectNear(object->GetVelocity(), Vec3(0, 0, 0), 0.0f, "asleep");

    // Beyond it: woken and moved.
    object->ApplyHardFrame(target + Vec3(0.01f, 0, 0), AboutZ(0.0f), 1.0f / kStep);
    EXPECT_TRUE(object->IsActive());
    // The offset of 0.01 has to be covered in one step, which makes 0.6 units per second.
    EXPECT_NEAR(object->GetVelocity().x, 0.01f / kStep, 1e-3f);
}

TEST_F(PhysicsObjectTest, FilterWordsCarryTheLayerAndAFreshGroupEach)
{
    // Two short of the wrap, so the three calls take groups 0xfffe, 0xffff and 0 and leave the
    // counter at 1.
    m_world.m_collisionFilter->m_nextSystemGroup = 0xfffe;
    const uint32_t a = CPhysicsObject::CreateFilterInfo(EPL_LevelDynamicLowRes);
    const uint32_t b = CPhysicsObject::CreateFilterInfo(EPL_LevelDynamicLowRes);
    const uint32_t c = CPhysicsObject::CreateFilterInfo(EPL_Fluids);
    // The shift binds tighter than the or, so this is 0xfffe0005: the group in the high half and
    // the layer in the low half.
    EXPECT_EQ(a, 5u | 0xfffeu << 16);
    EXPECT_EQ(b, 5u | 0xffffu << 16);
    EXPECT_EQ(c, 31u); // the counter wraps to 0
    EXPECT_EQ(m_world.m_collisionFilter->m_nextSystemGroup, 1u);
    // Two words of one object collide as their layers do.
    EXPECT_TRUE(m_world.m_collisionFilter->isCollisionEnabled(a, b));
}

TEST_F(PhysicsObjectTest, WithoutAListenerTheSurfaceVelocityCallsDoNothing)
{
    auto object = MakeObject(hkVector4f(0.0f, 0.0f, 0.0f), hkpMotion::MOTION_FIXED);
    // Neither call creates a listener, so the velocity set next is not kept and the getter reports
    // zero.
    object->EnableSurfaceVelocity(true);
    object->SetSurfaceVelocity(Vec3(1, 0, 0));
    EXPECT_FALSE(object->IsSurfaceVelocityEnabled());
    EXPECT_EQ(object->GetSurfaceVelocityListener(), nullptr);
    ExpectNear(object->GetSurfaceVelocity(), Vec3(0, 0, 0), 0.0f, "none");
}
} // namespace
