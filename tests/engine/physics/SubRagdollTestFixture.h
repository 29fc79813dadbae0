#pragma once
// The sample humanoid's ragdoll (fifteen capsules in a T pose facing +y,
// the left arm along +x at z = 1.5) in a physics world of its own, for the
// sub-ragdoll and penetration tests: the ragdoll, its bodies by bone and one
// frame of the world with piece 0 driven before the step.
//
// Threads: the test's thread.

#include "engine/physics/PhysicsRagdoll.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"
#include "tests/engine/physics/RagdollTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class CSubRagdollTest : public CRagdollWorldTest
{
protected:
    static constexpr float kStep = 1.0f / 60.0f;

    // Humanoid bones.
    enum
    {
        Pelvis = 0,
        Spine = 1,
        LeftUpperArm = 3,
        LeftForearm = 4,
        LeftHand = 5,
        RightForearm = 7,
        Bones = 15,
    };

    void SetUp() override
    {
        CRagdollWorldTest::SetUp();
        m_resource = LoadFixture("data\\physics\\humanoid", "humanoid");
        ASSERT_NE(m_resource, nullptr);
        m_anim = FindKitSkeleton(m_resource, "Humanoid");
        ASSERT_NE(m_anim, nullptr);
        m_pose = std::make_unique<hkaPose>(m_anim);
        m_ragdoll = std::make_unique<CPhysicsRagdoll>(m_resource, m_anim, m_host.Mesh());
        ASSERT_NE(m_ragdoll->GetSubRagdoll(0), nullptr);
    }

    void TearDown() override
    {
        RemoveLevel();
        if (m_ragdoll && m_ragdoll->GetSubRagdoll(0))
            m_ragdoll->DetachSubRagdoll(0);
        m_ragdoll.reset();
        CRagdollWorldTest::TearDown();
    }

    CPhysicsSubRagdoll& Piece() { return *m_ragdoll->GetSubRagdoll(0); }
    hkpRigidBody* Body(int bone) const { return m_ragdoll->GetRigidBodyForRagdollBone(bone); }

    // A fixed box of the static level layer; the fixture keeps a reference.
    hkpRigidBody* AddLevelBox(const hkVector4f& halfExtents, const hkVector4f& centre)
    {
        hkpBoxShape* shape = new hkpBoxShape(halfExtents, 0.0f);
        hkpRigidBodyCinfo info;
        info.m_shape = shape;
        info.m_position = centre;
        info.m_motionType = hkpMotion::MOTION_FIXED;
        info.m_collisionFilterInfo = 3; // the static level's layer
        hkpRigidBody* body = new hkpRigidBody(info);
        shape->removeReference();
        m_world.m_world->addEntity(body);
        m_level.push_back(body);
        return body;
    }

    void RemoveLevel()
    {
        for (hkpRigidBody* body : m_level)
        {
            if (body->getWorld())
                body->getWorld()->removeEntity(body);
            body->removeReference();
        }
        m_level.clear();
    }

    // One frame of the world with piece 0 driven by the reference pose.
    void Frame()
    {
        m_world.PreTick(kStep);
        m_ragdoll->PrePhysicsTick(m_world.m_simulatedTime, 1.0f, m_pose.get(), Matrix::Identity(), 0);
        m_world.Tick();
        m_world.PostTick();
        m_world.PostTransformTick();
    }

    unsigned Layer(int bone) const { return Body(bone)->getCollisionFilterInfo() & 31u; }

    CHavokRes* m_resource = nullptr;
    const hkaSkeleton* m_anim = nullptr;
    std::unique_ptr<hkaPose> m_pose;
    std::unique_ptr<CPhysicsRagdoll> m_ragdoll;
    std::vector<hkpRigidBody*> m_level;
};
