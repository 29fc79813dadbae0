// A bone of the humanoid ragdoll pinned to a static mesh's body by
// CreateConstrain: the hinge's range [-pi, 0] starts at the pose the call
// saw, so a torque about the axis turns the bone half a circle one way and
// not at all the other way, whichever way the static body is turned.
#include "engine/physics/ragdoll/PhysicsRagdoll.h"

#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"
#include "tests/engine/physics/HumanoidRagdollTestSupport.h"
#include "tests/platform/havok/KitTurns.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class PhysicsRagdollConstrainTest : public CHumanoidRagdollTest
{
protected:
    void SetUp() override
    {
        CHumanoidRagdollTest::SetUp();
        // No gravity: only the test's torque turns the figure.
        m_world.SetGravity(0.0f);
    }

    void TearDown() override
    {
        DropRagdoll(m_ragdoll);
        DropStatic();
        CHumanoidRagdollTest::TearDown();
    }

    // The static mesh's body: a fixed box turned by the rotation, well away
    // from the figure.
    void MakeStatic(const hkQuaternionf& rotation)
    {
        hkpBoxShape* shape = new hkpBoxShape(hkVector4f(0.2f, 0.2f, 0.2f));
        hkpRigidBodyCinfo info;
        info.m_shape = shape;
        info.m_position = hkVector4f(0.0f, 6.0f, 0.0f);
        info.m_rotation = rotation;
        info.m_motionType = hkpMotion::MOTION_FIXED;
        m_static = new hkpRigidBody(info);
        shape->removeReference();
        m_world.AddEntity(m_static);
        m_world.PostTransformTick();
        m_host.m_staticBody = m_static;
    }

    void DropStatic()
    {
        if (!m_static)
            return;
        m_host.m_staticBody = nullptr;
        m_world.RemoveEntity(m_static);
        m_static->removeReference();
        m_static = nullptr;
    }

    // Frames with a torque about the axis on the bone's body, following its
    // turn.
    void Turn(hkpRigidBody* body, SKitTurnTracker& turn, float torque, int frames)
    {
        hkVector4f push = turn.axis;
        push.mul(torque);
        for (int i = 0; i < frames; ++i)
        {
            body->activate();
            body->getMotion()->applyTorque(1.0f / 60.0f, push);
            m_world.PreTick(1.0f / 60.0f);
            m_world.Tick();
            m_world.PostTick();
            m_world.PostTransformTick();
            turn.Update(body->getRotation());
        }
    }

    hkpRigidBody* m_static = nullptr;
};

TEST_F(PhysicsRagdollConstrainTest, APinnedBoneTurnsHalfACircleToOneSideOnly)
{
    const struct
    {
        const char* what;
        int bone;
        hkQuaternionf wall;
        Vec3 axis;
        float torque;
        int frames;
        float reach; // the turn away from the limit gets past this
    } cases[] = {
        {"the head, the wall turned", Head, KitTurn(hkVector4f(1, 1, 0), 1.1f), Vec3(0.0f, 0.0f, 3.0f), 5.0f, 360,
         -KitPi + 0.3f},
        {"the head about a slanted axis", Head, KitTurn(hkVector4f(0, 0, 1), -0.7f), Vec3(1.0f, 0.0f, 1.0f), 5.0f, 360,
         -KitPi + 0.3f},
        // The hand drags the whole figure round after it: a quarter circle
        // and more.
        {"a hand, the wall turned about the axis", LHand, KitTurn(hkVector4f(0, 1, 0), 2.2f), Vec3(0.0f, 1.0f, 0.0f),
         1.0f, 600, -KitPi / 2.0f},
    };
    for (const auto& row : cases)
    {
        for (const float torque : {row.torque, -row.torque})
        {
            SCOPED_TRACE(std::string(row.what) + (torque > 0.0f ? ", towards the limit" : ", away from it"));
            Remake();
            DropStatic();
            MakeStatic(row.wall);
            Piece(0).SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
            m_world.PostTransformTick();
            hkpRigidBody* body = Body(row.bone);
            const hkVector4f at = body->getPosition();
            Vec3 pivot(at(0), at(1), at(2));
            Vec3 axis = row.axis;
            ASSERT_EQ(m_ragdoll->CreateConstrain(row.bone, m_host.StaticMesh(), pivot, axis, 0.0f), 1);
            m_world.PostTransformTick();

            SKitTurnTracker turn(hkVector4f(axis.x, axis.y, axis.z), body->getRotation());
            Turn(body, turn, torque, row.frames);
            EXPECT_LT(turn.highest, 0.05f) << "never past the zero it started at";
            EXPECT_GT(turn.lowest, -KitPi - 0.1f) << "never past half a circle";
            if (torque > 0.0f)
                EXPECT_GT(turn.angle, -0.05f) << "held where it stood";
            else
                EXPECT_LT(turn.angle, row.reach) << "turned round";
            EXPECT_LT(body->getPosition().distanceTo3(at), 0.05f) << "the pivot holds";
        }
    }
}
} // namespace
