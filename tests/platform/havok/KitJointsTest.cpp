// Ragdoll joints and motors: limits hold a hanging body, powered joints
// reach their targets with the force their motor allows, and conversions
// and clones keep bodies, limits and motors.

#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitMotors.h"
#include "tests/platform/havok/KitJointAngles.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <algorithm>
#include <cmath>

namespace
{
// The fixture adds no state of its own: the tests build their own bodies, joints and motors and
// release them, so nothing carries over from one test to the next.
class KitJoints : public CKitTest
{
};

// A fixed parent at the origin and a child box whose centre is 0.5 along
// +x, joined at the origin: twist axis x, plane axis z.
class CKitJointScene
{
public:
    // Takes over the caller's reference on data, so a caller must not release it afterwards. The
    // bodies are built at x 0.5 and -0.2 without rotation, the same poses KitRagdollJoint and
    // KitHinge set their frames from; change one place and the pivots no longer meet at the origin
    // when the joint starts.
    explicit CKitJointScene(hkpConstraintData* data, bool gravity = true)
    {
        hkpWorldCinfo info = SKitScene::Cinfo();
        if (!gravity)
            info.m_gravity.setZero();
        m_world = new hkpWorld(info);
        m_child = SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(0.4f, 0.1f, 0.1f), hkVector4f(0.5f, 0, 0),
                                                             hkpMotion::MOTION_DYNAMIC));
        m_parent = SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(0.05f, 0.05f, 0.05f), hkVector4f(-0.2f, 0, 0),
                                                              hkpMotion::MOTION_FIXED));
        // The child is body A and the parent body B. KitMeasure and KitChildInParent rely on this
        // order; swapped, the angles would be measured from the wrong frames.
        m_constraint = new hkpConstraintInstance(m_child, m_parent, data);
        // The constraint instance holds its own reference on the data, so a test can go on using
        // its raw joint pointer for as long as the scene lives.
        data->removeReference();
        m_world->addConstraint(m_constraint);
    }
    ~CKitJointScene()
    {
        // The world holds its own reference on a constraint added to it, so this gives up just the
        // scene's share. The body pointers are not released here and must not be used once the
        // scene is gone.
        m_constraint->removeReference();
        m_world->removeReference();
    }

    hkpWorld* m_world;
    hkpRigidBody* m_child;
    hkpRigidBody* m_parent;
    hkpConstraintInstance* m_constraint;
};

hkTransformf KitAt(hkReal x) { return hkTransformf(hkQuaternionf::getIdentity(), hkVector4f(x, 0, 0)); }

// A ragdoll joint for the scene's bodies (child at 0.5, parent at -0.2).
hkpRagdollConstraintData* KitRagdollJoint(hkReal cone, hkReal planeMin, hkReal planeMax, hkReal twistMin,
                                          hkReal twistMax)
{
    auto* data = new hkpRagdollConstraintData();
    // The world-space pivot and axes are turned into a frame on each body: the pivot lies at x
    // -0.5 in the child and 0.2 in the parent. The frames' first column is the twist axis x and
    // the second the plane axis z, the columns KitMeasure reads.
    data->setInWorldSpace(KitAt(0.5f), KitAt(-0.2f), hkVector4f(0, 0, 0), hkVector4f(1, 0, 0), hkVector4f(0, 0, 1));
    data->setConeAngularLimit(cone);
    data->setPlaneMinAngularLimit(planeMin);
    data->setPlaneMaxAngularLimit(planeMax);
    data->setTwistMinAngularLimit(twistMin);
    data->setTwistMaxAngularLimit(twistMax);
    // Returned with one reference, which the caller either hands to a CKitJointScene or releases
    // itself.
    return data;
}

// The cast is unchecked: the scene must have been built with ragdoll data.
hkpRagdollConstraintData* KitRagdollJoint(const CKitJointScene& scene)
{
    return static_cast<hkpRagdollConstraintData*>(scene.m_constraint->getData());
}

hkpLimitedHingeConstraintData* KitHinge(hkReal minAngle, hkReal maxAngle)
{
    auto* data = new hkpLimitedHingeConstraintData();
    // Both bodies are unrotated here, so the hinge angle is zero at the start and a limit or
    // target is a turn about y from that pose.
    data->setInWorldSpace(KitAt(0.5f), KitAt(-0.2f), hkVector4f(0, 0, 0), hkVector4f(0, 1, 0));
    data->setMinAngularLimit(minAngle);
    data->setMaxAngularLimit(maxAngle);
    return data;
}

hkpPositionConstraintMotor* KitMotor(hkReal maxForce)
{
    auto* motor = new hkpPositionConstraintMotor();
    motor->m_maxForce = maxForce;
    // The force range has to reach below zero for the motor to push both ways; with a minimum of
    // zero it could turn the joint in one direction but not back.
    motor->m_minForce = -maxForce;
    return motor;
}

// Inverse of the parent's rotation times the child's, which is A's rotation seen from B, the form
// getAngleOfBodies takes. The order of the product matters as soon as the parent is rotated.
hkQuaternionf KitChildInParent(const CKitJointScene& scene)
{
    hkQuaternionf inverse;
    inverse.setInverse(scene.m_parent->getRotation());
    hkQuaternionf relative;
    relative.setMul(inverse, scene.m_child->getRotation());
    return relative;
}

// One row of the limits test. The member pointer picks which of KitMeasure's three angles is
// checked, so one loop serves cone, plane and twist.
struct SKitLimitCase
{
    const char* name;
    // In radians, in the order of KitRagdollJoint's parameters. The limit under test is the tight
    // one: a swing about y by 0.3 gives a cone of 0.3 and a plane angle of the same size, so plane
    // limits of 0.3 stop it long before a cone of 1.5 does.
    hkReal cone, planeMin, planeMax, twistMin, twistMax;
    hkVector4f spin; // the child's first angular velocity
    // the angle expected to rest on (or stay within) its bound
    hkReal SKitRagdollAngles::*angle;
    // These repeat the limits of the angle under test and must be changed along with them. The
    // cone's low is 0 because acos gives no negative angle.
    hkReal low, high;
};
} // namespace

TEST_F(KitJoints, RagdollLimitsHoldAHangingBody)
{
    // The child starts level: gravity swings it down about y, which the
    // cone or the plane stops; a spin about the twist axis meets the twist.
    const SKitLimitCase cases[] = {
        {"cone stops the swing", 0.5f, -1.5f, 1.5f, -0.5f, 0.5f, hkVector4f(), &SKitRagdollAngles::cone, 0.0f, 0.5f},
        {"plane stops the swing", 1.5f, -0.3f, 0.3f, -0.5f, 0.5f, hkVector4f(), &SKitRagdollAngles::plane, -0.3f, 0.3f},
        {"twist stops a spin", 1.5f, -1.5f, 1.5f, -0.2f, 0.4f, hkVector4f(6, 0, 0), &SKitRagdollAngles::twist, -0.2f,
         0.4f},
        {"twist stops a spin the other way", 1.5f, -1.5f, 1.5f, -0.2f, 0.4f, hkVector4f(-6, 0, 0),
         &SKitRagdollAngles::twist, -0.2f, 0.4f},
    };
    for (const SKitLimitCase& c : cases)
    {
        CKitJointScene scene(KitRagdollJoint(c.cone, c.planeMin, c.planeMax, c.twistMin, c.twistMax));
        scene.m_child->setAngularVelocity(c.spin);
        // Both starting values lie outside what the angles can be, at most pi in size, so the
        // first step replaces them.
        hkReal lowest = 10.0f;
        hkReal highest = -10.0f;
        for (int step = 0; step < 180; ++step)
        {
            SKitScene::Step(scene.m_world, 1);
            // Measured after each step and not just at the end, so a body that swings through a
            // limit and comes back still fails.
            const SKitRagdollAngles angles = KitMeasure(scene.m_child, scene.m_parent, *KitRagdollJoint(scene));
            lowest = std::min(lowest, angles.*c.angle);
            highest = std::max(highest, angles.*c.angle);
        }
        EXPECT_GE(lowest, c.low - 0.05f) << c.name;
        EXPECT_LE(highest, c.high + 0.05f) << c.name;
        // The child's centre is 0.5 from the pivot at the origin and stays at that distance
        // however it turns, so a distance of 0.55 or more means the joint has been pulled apart.
        EXPECT_LT(scene.m_child->getPosition().distanceTo3(hkVector4f(0, 0, 0)), 0.55f) << c.name << ": pivot holds";
        // Gravity and the spin push the body onto one bound.
        const hkReal rest = KitMeasure(scene.m_child, scene.m_parent, *KitRagdollJoint(scene)).*c.angle;
        // Staying in range is not enough, since a joint that did not move would pass that too.
        // Either bound will do, so the row need not say which way its push turns the joint.
        EXPECT_TRUE(std::fabs(rest - c.low) < 0.06f || std::fabs(rest - c.high) < 0.06f) << c.name << " " << rest;
    }
}

TEST_F(KitJoints, APoweredHingeTurnsToItsTargetWithinItsLimits)
{
    struct SCase
    {
        const char* name;
        hkReal target;
        bool enabled;
        // The target held to the range [-1.0, 0.8] of the hinge below: 1.5 ends at 0.8 and -1.4 at
        // -1.0. With the motor off and no gravity nothing turns the body, so it stays at 0.
        hkReal expected;
    };
    const SCase cases[] = {
        {"inside the limits", 0.6f, true, 0.6f},
        {"below the lower limit", -1.4f, true, -1.0f},
        {"past the upper limit", 1.5f, true, 0.8f},
        {"motor not enabled", 0.6f, false, 0.0f},
    };
    for (const SCase& c : cases)
    {
        hkpLimitedHingeConstraintData* hinge = KitHinge(-1.0f, 0.8f);
        hkpPositionConstraintMotor* motor = KitMotor(100.0f);
        hinge->setMotor(motor);
        // The hinge keeps its own reference on the motor, so the motor now lives as long as the
        // hinge data. This must come after setMotor, or the motor would be destroyed before the
        // hinge had it.
        motor->removeReference();
        hinge->setMotorEnabled(c.enabled);
        hinge->setMotorTargetAngle(c.target);
        CKitJointScene scene(hinge, false);
        SKitScene::Step(scene.m_world, 180);
        EXPECT_NEAR(hinge->getAngleOfBodies(KitChildInParent(scene)), c.expected, 0.03f) << c.name;
    }
}

TEST_F(KitJoints, HingeAnglesAreTheChildsTurnAboutTheAxis)
{
    hkpLimitedHingeConstraintData* hinge = KitHinge(-1.0f, 1.0f);
    // 2.5 lies outside the hinge's limits of -1 and 1: the measure reports the real turn and does
    // not clamp it to the range.
    for (hkReal angle : {-0.7f, 0.0f, 0.3f, 2.5f})
    {
        hkQuaternionf turn;
        turn.setAxisAngle(hkVector4f(0, 1, 0), angle);
        EXPECT_NEAR(hinge->getAngleOfBodies(turn), angle, 1e-4f);
    }
    // No scene took this data over, so the test releases it.
    hinge->removeReference();
}

TEST_F(KitJoints, PoweredRagdollJointsReachTheirTargetWithTheForceTheyHave)
{
    // Frame A's target is a turn of 0.4 about the frames' plane axis (their
    // second) or holding
    // level against gravity; a weak motor cannot hold the body up.
    struct SCase
    {
        const char* name;
        hkReal maxForce;
        bool gravity;
        hkReal targetTurn;
        // For the weak motor this is the joint's cone limit of 0.8: the body sinks until the limit
        // carries it. The other two rows rest inside the limit, where the motor alone decides the
        // angle.
        hkReal expectedCone; // the angle between the twist axes at rest
        hkReal tolerance;
    };
    const SCase cases[] = {
        {"turns to its target", 100.0f, false, 0.4f, 0.4f, 0.02f},
        {"holds level against gravity", 1000.0f, true, 0.0f, 0.0f, 0.05f},
        {"too weak to hold level", 0.05f, true, 0.0f, 0.8f, 0.05f},
    };
    for (const SCase& c : cases)
    {
        hkpRagdollConstraintData* joint = KitRagdollJoint(0.8f, -1.5f, 1.5f, -0.5f, 0.5f);
        hkpPositionConstraintMotor* motor = KitMotor(c.maxForce);
        // One motor serves the three axes. The joint takes a reference for each slot, so the
        // single release below leaves it alive.
        joint->setTwistMotor(motor);
        joint->setPlaneMotor(motor);
        joint->setConeMotor(motor);
        motor->removeReference();
        joint->setMotorsEnabled(true);
        hkQuaternionf target;
        // The axis is given in the joint's frame, where y is the second column, the plane axis,
        // which is z in the world. A turn of 0.4 about it keeps the twist axis in the xy plane:
        // the cone becomes 0.4 while plane and twist stay 0.
        target.setAxisAngle(hkVector4f(0, 1, 0), c.targetTurn);
        joint->setTarget(target);
        CKitJointScene scene(joint, c.gravity);
        SKitScene::Step(scene.m_world, 240);
        const SKitRagdollAngles angles = KitMeasure(scene.m_child, scene.m_parent, *joint);
        EXPECT_NEAR(angles.cone, c.expectedCone, c.tolerance) << c.name;
        EXPECT_NEAR(angles.twist, 0.0f, 0.02f) << c.name;
        // Under gravity the weak joint swings out of that plane, by about as much as its cone
        // angle, so a plane angle of 0 is expected just where gravity is off.
        if (!c.gravity)
        {
            EXPECT_NEAR(angles.plane, 0.0f, 0.02f) << c.name << ": the turn is about the plane axis";
        }
    }
}

TEST_F(KitJoints, TargetsOfBodiesAreFramesInEachOther)
{
    // Body B turned a quarter about z, the joint's frames set in world space:
    // the bodies' rotation at setting is the identity target.
    const hkTransformf bodyA = KitAt(0.5f);
    hkQuaternionf quarter;
    quarter.setAxisAngle(hkVector4f(0, 0, 1), 1.5707963f);
    const hkTransformf bodyB(quarter, hkVector4f(-0.2f, 0, 0));
    hkpRagdollConstraintData* joint = new hkpRagdollConstraintData();
    joint->setInWorldSpace(bodyA, bodyB, hkVector4f(), hkVector4f(1, 0, 0), hkVector4f(0, 0, 1));
    hkQuaternionf aInB;
    // A is unrotated, so A's rotation seen from B is simply the inverse of B's quarter turn.
    aInB.setInverse(quarter);
    joint->setTargetRelativeOrientationOfBodies(aInB);
    // A quaternion and its negative are the same rotation, so w of 1 and of -1 both count as the
    // identity.
    EXPECT_TRUE(joint->getTarget().m_vec.equals4(hkQuaternionf::getIdentity().m_vec, 1e-5f) ||
                joint->getTarget().m_vec.equals4(hkVector4f(0, 0, 0, -1), 1e-5f));
    joint->removeReference();
}

TEST_F(KitJoints, ConvertingToPoweredAndBackKeepsBodiesLimitsAndFrames)
{
    // These bodies join no world and are not stepped; the test looks at what the conversions copy.
    hkpRigidBody* child =
        SKitScene::MakeBox(hkVector4f(0.4f, 0.1f, 0.1f), hkVector4f(0.5f, 0, 0), hkpMotion::MOTION_DYNAMIC);
    hkpRigidBody* parent = SKitScene::MakeBox(hkVector4f(0.1f, 0.1f, 0.1f), hkVector4f(), hkpMotion::MOTION_DYNAMIC);
    hkpRagdollConstraintData* ragdoll = KitRagdollJoint(0.7f, -0.2f, 0.3f, -0.4f, 0.1f);
    hkpLimitedHingeConstraintData* hinge = KitHinge(-0.9f, 0.6f);
    // The wrapper holds its own reference on the hinge. The test's reference stays in the list
    // below, where the hinge is tried both bare and wrapped.
    auto* breakable = new hkpBreakableConstraintData(hinge);
    breakable->setThreshold(42.0f);
    hkpConstraintData* datas[] = {ragdoll, hinge, breakable};
    hkpPositionConstraintMotor* motor = KitMotor(50.0f);
    for (hkpConstraintData* data : datas)
    {
        // The priority, the user data and the threshold of 42 are set to particular values so that
        // a conversion that failed to carry them over would show.
        auto* original = new hkpConstraintInstance(child, parent, data, hkpConstraintInstance::PRIORITY_TOI);
        original->setUserData(7);
        for (hkBool enable : {hkBool(true), hkBool(false)})
        {
            hkpConstraintInstance* powered = hkpConstraintUtils::convertToPowered(original, motor, enable);
            // Made from the powered copy and not from the original, so whatever the first
            // conversion loses is missing here as well.
            hkpConstraintInstance* plain = hkpConstraintUtils::convertToLimits(powered);
            for (hkpConstraintInstance* made : {powered, plain})
            {
                EXPECT_EQ(made->getEntityA(), child);
                EXPECT_EQ(made->getEntityB(), parent);
                EXPECT_EQ(made->getPriority(), hkpConstraintInstance::PRIORITY_TOI);
                EXPECT_EQ(made->getUserData(), 7u);
                // The copies must have data of their own; sharing it would put the motors into the
                // original joint.
                EXPECT_NE(made->getData(), data);
                EXPECT_EQ(made->getData()->getType(), data->getType());
            }
            hkpConstraintData* inner[2] = {powered->getData(), plain->getData()};
            // The loop variable is a reference into the array, so unwrapping replaces the entry
            // and the checks below see the inner hinge in place of its wrapper.
            for (hkpConstraintData*& d : inner)
                if (d->getType() == hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE)
                {
                    EXPECT_EQ(static_cast<hkpBreakableConstraintData*>(d)->getThreshold(), 42.0f);
                    d = static_cast<hkpBreakableConstraintData*>(d)->getWrappedConstraintData();
                }
            // Looking at the first entry is enough to choose the casts for both, as the type
            // checks above compare both copies with the same source.
            if (inner[0]->getType() == hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL)
            {
                const auto* on = static_cast<const hkpRagdollConstraintData*>(inner[0]);
                const auto* off = static_cast<const hkpRagdollConstraintData*>(inner[1]);
                EXPECT_EQ(on->getTwistMotor(), motor);
                EXPECT_EQ(on->getPlaneMotor(), motor);
                EXPECT_EQ(on->getConeMotor(), motor);
                EXPECT_EQ(bool(on->areMotorsEnabled()), bool(enable));
                EXPECT_EQ(off->getTwistMotor(), nullptr);
                EXPECT_FALSE(off->areMotorsEnabled());
                for (const hkpRagdollConstraintData* d : {on, off})
                {
                    EXPECT_EQ(d->getConeAngularLimit(), 0.7f);
                    EXPECT_EQ(d->getPlaneMinAngularLimit(), -0.2f);
                    EXPECT_EQ(d->getPlaneMaxAngularLimit(), 0.3f);
                    EXPECT_EQ(d->getTwistMinAngularLimit(), -0.4f);
                    EXPECT_EQ(d->getTwistMaxAngularLimit(), 0.1f);
                    EXPECT_TRUE(d->getFrameA().isApproximatelyEqual(ragdoll->getFrameA(), 1e-6f));
                    EXPECT_TRUE(d->getFrameB().isApproximatelyEqual(ragdoll->getFrameB(), 1e-6f));
                }
            }
            else
            {
                // Reached by the bare hinge and by the one taken out of the breakable wrapper;
                // both are compared with the same source hinge.
                const auto* on = static_cast<const hkpLimitedHingeConstraintData*>(inner[0]);
                const auto* off = static_cast<const hkpLimitedHingeConstraintData*>(inner[1]);
                EXPECT_EQ(on->getMotor(), motor);
                EXPECT_EQ(bool(on->isMotorEnabled()), bool(enable));
                EXPECT_EQ(off->getMotor(), nullptr);
                for (const hkpLimitedHingeConstraintData* d : {on, off})
                {
                    EXPECT_EQ(d->getMinAngularLimit(), -0.9f);
                    EXPECT_EQ(d->getMaxAngularLimit(), 0.6f);
                    EXPECT_TRUE(d->getAxisA().equals3(hinge->getAxisA(), 1e-6f));
                    EXPECT_TRUE(d->getPivotB().equals3(hinge->getPivotB(), 1e-6f));
                }
            }
            powered->removeReference();
            plain->removeReference();
        }
        // Checked after both conversions, with motors enabled and disabled, since either could
        // have written into the source data.
        EXPECT_EQ(hinge->getMotor(), nullptr) << "the original stays plain";
        EXPECT_EQ(ragdoll->getTwistMotor(), nullptr);
        original->removeReference();
    }
    // The instances have been released by now, so a count above zero would mean one of them is
    // still registered with the body.
    EXPECT_EQ(child->getNumConstraints(), 0);
    // Kept until here because the checks above compare against this pointer.
    motor->removeReference();
    for (hkpConstraintData* data : datas)
        data->removeReference();
    child->removeReference();
    parent->removeReference();
}

TEST_F(KitJoints, ClonesShareOrCopyDataAndMotorsByTheirMode)
{
    hkpRigidBody* bodies[4];
    for (hkpRigidBody*& body : bodies)
        body = SKitScene::MakeBox(hkVector4f(0.1f, 0.1f, 0.1f), hkVector4f(), hkpMotion::MOTION_DYNAMIC);
    hkpRagdollConstraintData* joint = KitRagdollJoint(0.7f, -0.2f, 0.3f, -0.4f, 0.1f);
    hkpPositionConstraintMotor* motor = KitMotor(50.0f);
    // Just the cone slot gets a motor; the twist and plane slots stay empty, so cloning has to
    // cope with missing motors too.
    joint->setConeMotor(motor);
    joint->setMotorsEnabled(true);
    auto* original = new hkpConstraintInstance(bodies[0], bodies[1], joint);
    // An instance starts out enabled, so disabling it lets the clones show that they copy this
    // state.
    original->disable();
    struct SCase
    {
        hkpConstraintInstance::CloningMode mode;
        bool sharesData;
        // Sharing the data implies sharing the motor, as the motor pointer is part of the data.
        // The modes differ in how deep the copy goes: the instance, then its data, then the
        // motors.
        bool sharesMotor;
    };
    const SCase cases[] = {
        {hkpConstraintInstance::CLONE_SHARE_DATA, true, true},
        {hkpConstraintInstance::CLONE_DATA, false, true},
        {hkpConstraintInstance::CLONE_DATA_AND_MOTORS, false, false},
    };
    for (const SCase& c : cases)
    {
        hkpConstraintInstance* copy = original->clone(bodies[2], bodies[3], c.mode);
        EXPECT_EQ(copy->getEntityA(), bodies[2]);
        EXPECT_EQ(copy->getEntityB(), bodies[3]);
        EXPECT_FALSE(copy->isEnabled());
        EXPECT_EQ(copy->getData() == joint, c.sharesData) << c.mode;
        const auto* data = static_cast<const hkpRagdollConstraintData*>(copy->getData());
        EXPECT_EQ(data->getConeMotor() == motor, c.sharesMotor) << c.mode;
        // An assert and not an expect, because the next line reads through the pointer and must
        // not run on null.
        ASSERT_NE(data->getConeMotor(), nullptr);
        EXPECT_EQ(static_cast<const hkpPositionConstraintMotor*>(data->getConeMotor())->m_maxForce, 50.0f);
        EXPECT_TRUE(data->areMotorsEnabled());
        EXPECT_EQ(data->getTwistMinAngularLimit(), -0.4f);
        // Releasing a clone that shares the data drops just its own reference; the original and
        // the test still hold theirs for the next mode.
        copy->removeReference();
    }
    original->removeReference();
    joint->removeReference();
    motor->removeReference();
    for (hkpRigidBody* body : bodies)
        body->removeReference();
}
