// Kit constraints: joints hold, breakable joints let go once their impulse
// passes the threshold and report it, and constraints follow their bodies
// out of the world.

#include "platform/havok/KitConstraints.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <vector>

namespace
{
class KitConstraints : public CKitTest
{
};

class CKitConstraintLog : public hkpConstraintListener
{
public:
    void constraintAddedCallback(hkpConstraintInstance* c) override { m_added.push_back(c); }
    void constraintRemovedCallback(hkpConstraintInstance* c) override { m_removed.push_back(c); }
    void constraintBreakingCallback(const hkpConstraintBrokenEvent& event) override { m_broken.push_back(event); }
    void constraintRepairedCallback(const hkpConstraintRepairedEvent& event) override
    {
        m_repaired.push_back(event.m_constraintInstance);
    }

    std::vector<hkpConstraintInstance*> m_added;
    std::vector<hkpConstraintInstance*> m_removed;
    std::vector<hkpConstraintBrokenEvent> m_broken;
    std::vector<hkpConstraintInstance*> m_repaired;
};

enum class EKitJoint
{
    BallSocket,
    Hinge
};

// A box hanging from the world by a joint one unit above its centre, the
// joint optionally breakable.
class CKitHangingBox
{
public:
    CKitHangingBox(EKitJoint kind, hkReal threshold = -1.0f)
    {
        m_world = new hkpWorld(SKitScene::Cinfo());
        m_world->addConstraintListener(&m_log);
        m_box = SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(0.2f, 0.2f, 0.2f), hkVector4f(0.0f, 0.0f, 5.0f),
                                                           hkpMotion::MOTION_DYNAMIC));
        const hkVector4f pivot(0.0f, 0.0f, 6.0f);
        hkpConstraintData* joint;
        if (kind == EKitJoint::BallSocket)
        {
            hkpBallAndSocketConstraintData* ball = new hkpBallAndSocketConstraintData();
            ball->setInWorldSpace(m_box->getTransform(), hkTransformf::getIdentity(), pivot);
            joint = ball;
        }
        else
        {
            hkpLimitedHingeConstraintData* hinge = new hkpLimitedHingeConstraintData();
            hinge->setInWorldSpace(m_box->getTransform(), hkTransformf::getIdentity(), pivot,
                                   hkVector4f(1.0f, 0.0f, 0.0f));
            joint = hinge;
        }
        hkpConstraintData* data = joint;
        if (threshold >= 0.0f)
        {
            m_breakable = new hkpBreakableConstraintData(joint);
            m_breakable->setThreshold(threshold);
            joint->removeReference();
            data = m_breakable;
        }
        m_constraint = new hkpConstraintInstance(m_box, nullptr, data);
        data->removeReference();
        m_world->addConstraint(m_constraint);
    }
    ~CKitHangingBox()
    {
        m_constraint->removeReference();
        m_world->removeConstraintListener(&m_log);
        m_world->removeReference();
    }

    hkpWorld* m_world;
    hkpRigidBody* m_box;
    hkpBreakableConstraintData* m_breakable = nullptr;
    hkpConstraintInstance* m_constraint;
    CKitConstraintLog m_log;
};

TEST_F(KitConstraints, JointsHoldTheirBodyAtThePivot)
{
    for (EKitJoint kind : {EKitJoint::BallSocket, EKitJoint::Hinge})
    {
        CKitHangingBox scene(kind);
        SKitScene::Step(scene.m_world, 120);
        EXPECT_NEAR(scene.m_box->getPosition()(2), 5.0f, 0.05f) << int(kind);
        EXPECT_EQ(scene.m_log.m_added.size(), 1u);
        EXPECT_EQ(scene.m_constraint->getOwner(), scene.m_world);
    }
}

TEST_F(KitConstraints, ABreakableJointHoldsUnderItsThresholdAndBreaksOverIt)
{
    // Gravity on the box needs an impulse of about 0.4 * 9.81 / 60 per step.
    struct SCase
    {
        EKitJoint kind;
        hkReal threshold;
        bool breaks;
    };
    const SCase cases[] = {
        {EKitJoint::BallSocket, 0.01f, true},
        {EKitJoint::BallSocket, 5.0f, false},
        {EKitJoint::Hinge, 0.01f, true},
        {EKitJoint::Hinge, 5.0f, false},
    };
    for (const SCase& c : cases)
    {
        CKitHangingBox scene(c.kind, c.threshold);
        SKitScene::Step(scene.m_world, 60);
        EXPECT_EQ(bool(scene.m_breakable->getIsBroken()), c.breaks) << int(c.kind) << " " << c.threshold;
        ASSERT_EQ(scene.m_log.m_broken.size(), c.breaks ? 1u : 0u);
        if (c.breaks)
        {
            EXPECT_EQ(scene.m_log.m_broken[0].m_constraintInstance, scene.m_constraint);
            EXPECT_EQ(scene.m_log.m_broken[0].m_impulseLimit, c.threshold);
            EXPECT_LT(scene.m_box->getPosition()(2), 4.0f) << "the broken joint lets the box fall";
        }
        else
        {
            EXPECT_NEAR(scene.m_box->getPosition()(2), 5.0f, 0.05f);
        }
    }
}

TEST_F(KitConstraints, AJointBreaksInTheStepItsLoadPassesTheThreshold)
{
    CKitHangingBox scene(EKitJoint::BallSocket, 0.5f);
    SKitScene::Step(scene.m_world, 30);
    ASSERT_FALSE(scene.m_breakable->getIsBroken());
    scene.m_box->setMass(20.0f);
    SKitScene::Step(scene.m_world, 1);
    EXPECT_TRUE(scene.m_breakable->getIsBroken());
    EXPECT_EQ(scene.m_log.m_broken.size(), 1u);
    SKitScene::Step(scene.m_world, 10);
    EXPECT_EQ(scene.m_log.m_broken.size(), 1u) << "a broken joint reports once";
}

TEST_F(KitConstraints, ARepairedJointHoldsAgain)
{
    CKitHangingBox scene(EKitJoint::BallSocket, 0.01f);
    SKitScene::Step(scene.m_world, 1);
    ASSERT_TRUE(scene.m_breakable->getIsBroken());
    scene.m_breakable->setThreshold(100.0f);
    scene.m_breakable->setBroken(false);
    EXPECT_EQ(scene.m_log.m_repaired.size(), 1u);
    scene.m_box->setPosition(hkVector4f(0.0f, 0.0f, 5.0f));
    scene.m_box->setLinearVelocity(hkVector4f());
    SKitScene::Step(scene.m_world, 60);
    EXPECT_FALSE(scene.m_breakable->getIsBroken());
    EXPECT_NEAR(scene.m_box->getPosition()(2), 5.0f, 0.05f);
}

TEST_F(KitConstraints, ADisabledJointLetsGoWithoutBreaking)
{
    CKitHangingBox scene(EKitJoint::BallSocket, 5.0f);
    scene.m_constraint->disable();
    SKitScene::Step(scene.m_world, 30);
    EXPECT_LT(scene.m_box->getPosition()(2), 4.5f);
    EXPECT_FALSE(scene.m_breakable->getIsBroken());
    EXPECT_TRUE(scene.m_log.m_broken.empty());
}

TEST_F(KitConstraints, RemovingABodyTakesItsConstraintsOutOfTheWorld)
{
    CKitHangingBox scene(EKitJoint::Hinge);
    ASSERT_EQ(scene.m_box->getNumConstraints(), 1);
    EXPECT_EQ(scene.m_box->getConstraint(0), scene.m_constraint);
    scene.m_world->removeEntity(scene.m_box);
    EXPECT_EQ(scene.m_constraint->getOwner(), nullptr);
    ASSERT_EQ(scene.m_log.m_removed.size(), 1u);
    EXPECT_EQ(scene.m_log.m_removed[0], scene.m_constraint);
}

TEST_F(KitConstraints, AConstraintNeedsItsBodiesInTheWorld)
{
    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    hkpRigidBody* box = SKitScene::MakeBox(hkVector4f(0.2f, 0.2f, 0.2f), hkVector4f(), hkpMotion::MOTION_DYNAMIC);
    hkpBallAndSocketConstraintData* data = new hkpBallAndSocketConstraintData();
    hkpConstraintInstance* constraint = new hkpConstraintInstance(box, nullptr, data);
    data->removeReference();
    EXPECT_EQ(world->addConstraint(constraint), nullptr);
    EXPECT_EQ(constraint->getOwner(), nullptr);
    EXPECT_EQ(box->getNumConstraints(), 1) << "a constraint is its body's from its making";
    constraint->removeReference();
    EXPECT_EQ(box->getNumConstraints(), 0);
    box->removeReference();
    world->removeReference();
}
} // namespace
