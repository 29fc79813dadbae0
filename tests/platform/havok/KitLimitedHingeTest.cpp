// The limited hinge's angle range is measured from where the bodies stood
// when its frames were set, whatever their rotations: a body hinged to a
// fixed one with the range [-pi, 0] turns half a circle one way under a
// steady torque and not at all the other way; a motor's target is a turn
// from that pose; frames set in body space hold their range by the data's
// own measure, whatever the body's rotation when the joint joins a world; a
// body spun into a bound stops on it, neither past it nor thrown back.

#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitMotors.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitTurns.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <algorithm>
#include <cmath>

namespace
{
class KitLimitedHinge : public CKitTest
{
};

// A dynamic box A hinged to a fixed box B, both turned away from the world's
// axes and from each other, no gravity; B stands out of A's reach. The
// hinge's axis and pivot are in world space.
class CKitHingeScene
{
public:
    CKitHingeScene(const hkQuaternionf& rotationA, const hkQuaternionf& rotationB, const hkVector4f& axis,
                   hkpLimitedHingeConstraintData* data)
        : m_axis(axis)
        , m_turn(hkVector4f(), hkQuaternionf::getIdentity())
    {
        m_axis.normalize3();
        hkpWorldCinfo info = SKitScene::Cinfo();
        info.m_gravity.setZero();
        m_world = new hkpWorld(info);
        m_a = Make(hkVector4f(0.5f, 0.0f, 2.0f), rotationA, hkpMotion::MOTION_DYNAMIC);
        m_b = Make(hkVector4f(-0.3f, 0.0f, 5.0f), rotationB, hkpMotion::MOTION_FIXED);
        m_turn = SKitTurnTracker(m_axis, m_a->getRotation());
        m_data = data;
        m_constraint = new hkpConstraintInstance(m_a, m_b, data);
        data->removeReference();
    }
    ~CKitHingeScene()
    {
        m_constraint->removeReference();
        m_world->removeReference();
    }

    // The frames set in world space at the bodies' present poses.
    void SetInWorldSpace()
    {
        m_data->setInWorldSpace(m_a->getTransform(), m_b->getTransform(), hkVector4f(0.1f, 0.0f, 2.0f), m_axis);
    }
    void Join() { m_world->addConstraint(m_constraint); }

    // Steps with a torque about the axis on A, following A's turn.
    void Run(int steps, hkReal torque)
    {
        hkVector4f push = m_axis;
        push.mul(torque);
        for (int i = 0; i < steps; ++i)
        {
            m_a->activate();
            m_a->getMotion()->applyTorque(1.0f / 60.0f, push);
            SKitScene::Step(m_world, 1);
            m_turn.Update(m_a->getRotation());
        }
    }

    hkQuaternionf AInB() const
    {
        hkQuaternionf inverse;
        inverse.setInverse(m_b->getRotation());
        hkQuaternionf relative;
        relative.setMul(inverse, m_a->getRotation());
        return relative;
    }

    hkpWorld* m_world;
    hkpRigidBody* m_a;
    hkpRigidBody* m_b;
    hkVector4f m_axis;
    hkpLimitedHingeConstraintData* m_data;
    hkpConstraintInstance* m_constraint;
    SKitTurnTracker m_turn; // A's turn about the axis since the frames were set

private:
    hkpRigidBody* Make(const hkVector4f& position, const hkQuaternionf& rotation, hkpMotion::MotionType motion)
    {
        hkpBoxShape* shape = new hkpBoxShape(hkVector4f(0.3f, 0.1f, 0.1f));
        hkpRigidBodyCinfo cinfo;
        cinfo.m_shape = shape;
        cinfo.m_position = position;
        cinfo.m_rotation = rotation;
        cinfo.m_motionType = motion;
        cinfo.m_angularDamping = 0.0f;
        hkpRigidBody* body = SKitScene::Add(m_world, new hkpRigidBody(cinfo));
        shape->removeReference();
        return body;
    }
};

hkpLimitedHingeConstraintData* KitOneSidedHinge()
{
    auto* data = new hkpLimitedHingeConstraintData();
    data->setMaxAngularLimit(0.0f);
    return data;
}

struct SKitPoses
{
    const char* name;
    hkQuaternionf a;
    hkQuaternionf b;
    hkVector4f axis;
};

const SKitPoses KitPoses[] = {
    {"turned apart, axis z", KitTurn(hkVector4f(0, 0, 1), 0.8f), KitTurn(hkVector4f(1, 1, 0), -1.1f),
     hkVector4f(0, 0, 1)},
    {"turned apart, oblique axis", KitTurn(hkVector4f(1, -2, 0.5f), 2.3f), KitTurn(hkVector4f(0, 1, 0), 0.6f),
     hkVector4f(1, 1, 1)},
    {"B turned about the axis itself", hkQuaternionf::getIdentity(), KitTurn(hkVector4f(0, 1, 0), 2.0f),
     hkVector4f(0, 1, 0)},
};
} // namespace

TEST_F(KitLimitedHinge, AOneSidedHingeTurnsHalfACircleOneWayOnly)
{
    for (const SKitPoses& poses : KitPoses)
    {
        SCOPED_TRACE(poses.name);
        {
            // Against the limit: the body stays where it stood.
            CKitHingeScene scene(poses.a, poses.b, poses.axis, KitOneSidedHinge());
            scene.SetInWorldSpace();
            EXPECT_NEAR(scene.m_data->getAngleOfBodies(scene.AInB()), 0.0f, 1e-4f) << "zero where the bodies stood";
            scene.Join();
            scene.Run(120, 1.0f);
            EXPECT_LT(scene.m_turn.highest, 0.05f);
            EXPECT_GT(scene.m_turn.angle, -0.05f);
        }
        {
            // The other way: half a circle and no further.
            CKitHingeScene scene(poses.a, poses.b, poses.axis, KitOneSidedHinge());
            scene.SetInWorldSpace();
            scene.Join();
            scene.Run(240, -1.0f);
            EXPECT_LT(scene.m_turn.highest, 0.05f);
            EXPECT_GT(scene.m_turn.lowest, -KitPi - 0.1f);
            EXPECT_NEAR(scene.m_turn.angle, -KitPi, 0.1f) << "rests on the far end";
            // Compared as turns: at the far end the measure is a half circle
            // either way.
            EXPECT_NEAR(KitWrapAngle(scene.m_data->getAngleOfBodies(scene.AInB()) - scene.m_turn.angle), 0.0f, 0.02f)
                << "the data's measure is the turn from the start";
        }
    }
}

TEST_F(KitLimitedHinge, ABodySpunIntoABoundStopsOnItWithoutOvershootOrRebound)
{
    // The range [-0.3, 0.3]; A spun at 40 rad/s, two thirds of a radian a step.
    struct SCase
    {
        const char* what;
        hkReal speed; // about the axis; positive raises the angle
    };
    const SCase cases[] = {{"into the upper bound", 40.0f}, {"into the lower bound", -40.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* data = new hkpLimitedHingeConstraintData();
        data->setMinAngularLimit(-0.3f);
        data->setMaxAngularLimit(0.3f);
        CKitHingeScene scene(KitTurn(hkVector4f(1, -2, 0.5f), 2.3f), KitTurn(hkVector4f(0, 1, 0), 0.6f),
                             hkVector4f(1, 1, 1), data);
        scene.SetInWorldSpace();
        scene.Join();
        hkVector4f spin = scene.m_axis;
        spin.mul(c.speed);
        scene.m_a->setAngularVelocity(spin);
        const hkReal side = c.speed > 0.0f ? 1.0f : -1.0f;
        hkReal overshoot = 0.0f;
        hkReal rebound = 0.0f;
        for (int i = 0; i < 30; ++i)
        {
            scene.Run(1, 0.0f);
            overshoot = std::max(overshoot, side * scene.m_turn.angle - 0.3f);
            rebound = std::max(rebound, -side * scene.m_a->getAngularVelocity().dot3(scene.m_axis));
        }
        EXPECT_LT(overshoot, 0.02f);
        EXPECT_LT(rebound, 1.0f) << "thrown back from the bound";
        EXPECT_NEAR(side * scene.m_turn.angle, 0.3f, 0.02f) << "rests on the bound";
    }
}

TEST_F(KitLimitedHinge, APoweredHingesTargetIsATurnFromWhereTheBodiesStood)
{
    for (const SKitPoses& poses : KitPoses)
    {
        SCOPED_TRACE(poses.name);
        auto* data = new hkpLimitedHingeConstraintData();
        data->setMinAngularLimit(-1.5f);
        data->setMaxAngularLimit(1.5f);
        auto* motor = new hkpPositionConstraintMotor();
        motor->m_maxForce = 100.0f;
        motor->m_minForce = -100.0f;
        data->setMotor(motor);
        motor->removeReference();
        data->setMotorEnabled(true);
        data->setMotorTargetAngle(-0.6f);
        CKitHingeScene scene(poses.a, poses.b, poses.axis, data);
        scene.SetInWorldSpace();
        scene.Join();
        scene.Run(180, 0.0f);
        EXPECT_NEAR(scene.m_turn.angle, -0.6f, 0.03f);
    }
}

TEST_F(KitLimitedHinge, FramesSetInBodySpaceHoldTheirRangeWhateverTheBodysRotation)
{
    // The same body-space hinge (axis z in both bodies, A's centre the
    // pivot) joins a world with B turned and A turned with it and further
    // about the axis: by the data's measure the range holds each time.
    struct SCase
    {
        hkQuaternionf b;
        hkReal turn; // A's turn about the axis past B's rotation
    };
    const SCase cases[] = {
        {hkQuaternionf::getIdentity(), 0.7f},
        {KitTurn(hkVector4f(1, 1, 0), 0.9f), 0.0f},
        {KitTurn(hkVector4f(1, 1, 0), 0.9f), -0.4f},
        {KitTurn(hkVector4f(0, 1, 0), 2.5f), 0.3f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.turn);
        hkQuaternionf a;
        a.setMul(c.b, KitTurn(hkVector4f(0, 0, 1), c.turn));
        hkVector4f axis;
        axis.setRotatedDir(c.b, hkVector4f(0, 0, 1));
        for (const hkReal torque : {1.0f, -1.0f})
        {
            auto* data = new hkpLimitedHingeConstraintData();
            data->setMinAngularLimit(-0.5f);
            data->setMaxAngularLimit(0.9f);
            CKitHingeScene scene(a, c.b, axis, data);
            hkVector4f pivotB;
            pivotB.setTransformedInversePos(scene.m_b->getTransform(), scene.m_a->getPosition());
            data->setInBodySpace(hkVector4f(), pivotB, hkVector4f(0, 0, 1), hkVector4f(0, 0, 1));
            EXPECT_NEAR(data->getAngleOfBodies(scene.AInB()), c.turn, 1e-4f);
            scene.Join();
            hkReal lowest = 10.0f;
            hkReal highest = -10.0f;
            for (int step = 0; step < 180; ++step)
            {
                scene.Run(1, torque);
                const hkReal angle = data->getAngleOfBodies(scene.AInB());
                lowest = std::min(lowest, angle);
                highest = std::max(highest, angle);
            }
            EXPECT_GT(lowest, -0.5f - 0.05f) << torque;
            EXPECT_LT(highest, 0.9f + 0.05f) << torque;
            const hkReal rest = data->getAngleOfBodies(scene.AInB());
            EXPECT_NEAR(rest, torque > 0.0f ? 0.9f : -0.5f, 0.05f) << torque << ": on the bound it is pushed to";
        }
    }
}
