#pragma once
// What the tests of the humanoid ragdoll's cuts and chains share: the
// sample humanoid's bones (pelvis 0, spine1 1, head 2, left arm 3-5, right
// arm 6-8, left leg 9-11, right leg 12-14), the fields of a body's filter
// word, and a fixture with the humanoid's ragdoll in a world of its own,
// piece 0 keyframed and held at the reference pose.
//
// Threads: the test's thread.

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsRagdoll.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitRagdollInstance.h"
#include "tests/engine/physics/RagdollTestSupport.h"

#include <memory>

inline constexpr int Pelvis = 0, Spine = 1, Head = 2, LUpperArm = 3, LForearm = 4, LHand = 5, RUpperArm = 6,
                     RForearm = 7, LThigh = 9, RThigh = 12;
inline constexpr uint32_t AllBones = 0x7fffu;
inline constexpr uint32_t Bit(int bone) { return 1u << bone; }

inline uint32_t FilterField(const hkpRigidBody* body, uint32_t CPhysicsCollisionFilter::SUpdateParams::*field)
{
    CPhysicsCollisionFilter::SUpdateParams params;
    CPhysicsCollisionFilter::GetFilterParamsFromFilterInfo(body->getCollisionFilterInfo(), params);
    return params.*field;
}
inline uint32_t Group(const hkpRigidBody* body)
{
    return FilterField(body, &CPhysicsCollisionFilter::SUpdateParams::m_systemGroup);
}
inline uint32_t SubSystem(const hkpRigidBody* body)
{
    return FilterField(body, &CPhysicsCollisionFilter::SUpdateParams::m_subSystemId);
}
inline uint32_t DontCollideWith(const hkpRigidBody* body)
{
    return FilterField(body, &CPhysicsCollisionFilter::SUpdateParams::m_dontCollideWith);
}
inline EPhysicsLayer Layer(const hkpRigidBody* body)
{
    return CPhysicsCollisionFilter::GetLayerFromFilterInfo(body->getCollisionFilterInfo());
}

class CHumanoidRagdollTest : public CRagdollWorldTest
{
protected:
    void SetUp() override
    {
        CRagdollWorldTest::SetUp();
        m_resource = LoadFixture("data\\physics\\split_humanoid", "humanoid");
        ASSERT_NE(m_resource, nullptr);
        m_anim = FindKitSkeleton(m_resource, "Humanoid");
        ASSERT_NE(m_anim, nullptr);
        Remake();
        m_pose = std::make_unique<hkaPose>(m_anim);
    }

    // A fresh ragdoll in the world in place of the one there.
    void Remake()
    {
        Drop();
        m_ragdoll = std::make_unique<CPhysicsRagdoll>(m_resource, m_anim, m_host.Mesh());
        m_ragdoll->AttachSubRagdoll(0);
        m_world.PostTransformTick();
    }

    void Drop()
    {
        for (unsigned id = 0; m_ragdoll && id < m_ragdoll->GetSubRagdollCount(); ++id)
        {
            if (m_ragdoll->GetSubRagdoll(id)->GetType() != CPhysicsSubRagdoll::ST_UNSET)
                m_ragdoll->DetachSubRagdoll(static_cast<unsigned char>(id));
        }
        m_world.PostTransformTick();
        m_ragdoll.reset();
    }

    void TearDown() override
    {
        Drop();
        CRagdollWorldTest::TearDown();
    }

    // Frames of the world with piece 0 held at the reference pose.
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            m_world.PreTick(1.0f / 60.0f);
            m_ragdoll->PrePhysicsTick(m_world.m_simulatedTime, 1.0f, m_pose.get(), Matrix::Identity(), 0);
            m_world.Tick();
            m_world.PostTick();
            m_world.PostTransformTick();
        }
    }

    CPhysicsSubRagdoll& Piece(unsigned char id) { return *m_ragdoll->GetSubRagdoll(id); }
    uint32_t Bones(unsigned char id) { return CPhysicsRagdoll::GetBonesMask(Piece(id).GetRagdollInstance()); }
    hkpRigidBody* Body(int bone) { return m_ragdoll->GetRigidBodyForRagdollBone(bone); }
    // The bone's joint is in the world; true for the root, which has none.
    bool JointInWorld(int bone)
    {
        hkpConstraintInstance* joint = m_ragdoll->GetConstraintForBone(bone);
        return bone == Pelvis || (joint && m_world.IsAddedToWorld(joint));
    }
    // Pins a bone of piece 0 (its instance and attachments kept).
    void Pin(int bone) { Piece(0).SetPhysics(Piece(0).GetRagdollInstance(), int(Piece(0).GetAttachmentMask()), bone); }

    CHavokRes* m_resource = nullptr;
    const hkaSkeleton* m_anim = nullptr;
    std::unique_ptr<CPhysicsRagdoll> m_ragdoll;
    std::unique_ptr<hkaPose> m_pose;
};
