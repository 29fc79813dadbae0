#pragma once
// What the tests of the sample humanoid's ragdoll share: its bones (fifteen
// capsules in a T pose facing +y: pelvis 0, spine1 1, head 2, the left arm
// 3-5 along +x at z = 1.5, the right arm 6-8, the left leg 9-11, the right
// leg 12-14), the fields of a body's filter word, and a fixture with the
// ragdoll in a world of its own (piece 0 keyframed, held at the reference
// pose by the frames the test runs), fixed level boxes, and three-bone
// child ragdolls to hang on it.
//
// Threads: the test's thread.

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitRagdollInstance.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"
#include "tests/engine/physics/RagdollTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

inline constexpr int Pelvis = 0, Spine = 1, Head = 2, LUpperArm = 3, LForearm = 4, LHand = 5, RUpperArm = 6,
                     RForearm = 7, RHand = 8, LThigh = 9, RThigh = 12, BoneCount = 15;
inline constexpr uint32_t AllBones = 0x7fffu;
inline constexpr uint32_t Bit(int bone) { return 1u << bone; }
inline uint32_t Bits(std::initializer_list<int> bones)
{
    uint32_t mask = 0;
    for (const int bone : bones)
        mask |= Bit(bone);
    return mask;
}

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
    static constexpr float kStep = 1.0f / 60.0f;

    void SetUp() override
    {
        CRagdollWorldTest::SetUp();
        m_resource = LoadFixture("data\\physics\\humanoid", "humanoid");
        ASSERT_NE(m_resource, nullptr);
        m_anim = FindKitSkeleton(m_resource, "Humanoid");
        ASSERT_NE(m_anim, nullptr);
        m_pose = std::make_unique<hkaPose>(m_anim);
        Remake();
        ASSERT_NE(m_ragdoll->GetSubRagdoll(0), nullptr);
    }

    void TearDown() override
    {
        for (std::unique_ptr<CPhysicsRagdoll>& child : m_children)
            DropRagdoll(child);
        RemoveLevel();
        DropRagdoll(m_ragdoll);
        CRagdollWorldTest::TearDown();
    }

    // A fresh ragdoll in the world in place of the one there.
    void Remake()
    {
        DropRagdoll(m_ragdoll);
        m_ragdoll = std::make_unique<CPhysicsRagdoll>(m_resource, m_anim, m_host.Mesh());
        m_ragdoll->AttachSubRagdoll(0);
        m_world.PostTransformTick();
    }

    // The kit writer's three-bone ragdoll (pelvis, spine, head) with its
    // root bone named root and its bodies' sub-systems numbered as the
    // humanoid's (body i has id i + 1 and skips its parent's), free and in
    // the world; the fixture frees it.
    CPhysicsRagdoll& MakeChild(const std::string& root = "pelvis")
    {
        CHavokRes* resource = LoadFixture("data\\physics\\child_" + root, "ragdoll",
                                          [&](hkRootLevelContainer& kit) { EditChild(kit, root.c_str()); });
        EXPECT_NE(resource, nullptr);
        const auto* anim = static_cast<const hkaSkeleton*>(resource->GetRootLevelContainer()->findObjectByName("Anim"));
        m_children.push_back(std::make_unique<CPhysicsRagdoll>(resource, anim, m_host.Mesh()));
        CPhysicsRagdoll& child = *m_children.back();
        child.GetSubRagdoll(0)->SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
        child.AttachSubRagdoll(0);
        m_world.PostTransformTick();
        return child;
    }

    // Moves the child's bodies so that its root lies on the bone's body.
    void PlaceOn(CPhysicsRagdoll& child, int bone)
    {
        const hkaRagdollInstance* instance = child.GetCompleteInstance();
        hkVector4f offset;
        offset.setSub(Body(bone)->getPosition(), instance->getRigidBodyOfBone(0)->getPosition());
        for (hkpRigidBody* body : instance->getRigidBodyArray())
        {
            hkVector4f at;
            at.setAdd(body->getPosition(), offset);
            body->setPosition(at);
        }
    }

    // Frames of the world with piece 0 held at the reference pose under the
    // world matrix, which moves by step along x each frame.
    void Run(int frames, float step = 0.0f)
    {
        for (int i = 0; i < frames; ++i)
        {
            m_offset += step;
            Matrix world = Matrix::Identity();
            world.SetTranslation(Vec3(m_offset, 0.0f, 0.0f));
            m_world.PreTick(kStep);
            m_ragdoll->PrePhysicsTick(m_world.m_simulatedTime, 1.0f, m_pose.get(), world, 0);
            m_world.Tick();
            m_world.PostTick();
            m_world.PostTransformTick();
        }
    }

    CPhysicsSubRagdoll& Piece(unsigned char id = 0) { return *m_ragdoll->GetSubRagdoll(id); }
    uint32_t Bones(unsigned char id) { return CPhysicsRagdoll::GetBonesMask(Piece(id).GetRagdollInstance()); }
    hkpRigidBody* Body(int bone) const { return m_ragdoll->GetRigidBodyForRagdollBone(bone); }
    // The kit layer number of the bone's body.
    unsigned KitLayer(int bone) const { return Body(bone)->getCollisionFilterInfo() & 31u; }
    // The bone's joint is in the world; true for the root, which has none.
    bool JointInWorld(int bone)
    {
        hkpConstraintInstance* joint = m_ragdoll->GetConstraintForBone(bone);
        return bone == Pelvis || (joint && m_world.IsAddedToWorld(joint));
    }
    // Pins a bone of piece 0 (its instance and attachments kept).
    void Pin(int bone) { Piece(0).SetPhysics(Piece(0).GetRagdollInstance(), int(Piece(0).GetAttachmentMask()), bone); }

    void StopEveryBody()
    {
        for (int bone = 0; bone < BoneCount; ++bone)
        {
            Body(bone)->setLinearVelocity(hkVector4f(0, 0, 0));
            Body(bone)->setAngularVelocity(hkVector4f(0, 0, 0));
        }
    }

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

    // A thin wall across the segment from bone parent to bone child, half
    // way along it (the arms lie along x).
    void AddWallAcross(int parent, int child)
    {
        hkVector4f centre;
        centre.setInterpolate(Body(parent)->getPosition(), Body(child)->getPosition(), 0.5f);
        AddLevelBox(hkVector4f(0.01f, 0.15f, 0.15f), centre);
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

    // Every live piece out of the world, then the ragdoll freed.
    void DropRagdoll(std::unique_ptr<CPhysicsRagdoll>& ragdoll)
    {
        for (unsigned id = 0; ragdoll && id < ragdoll->GetSubRagdollCount(); ++id)
        {
            if (ragdoll->GetSubRagdoll(id)->GetType() != CPhysicsSubRagdoll::ST_UNSET)
                ragdoll->DetachSubRagdoll(static_cast<unsigned char>(id));
        }
        m_world.PostTransformTick();
        ragdoll.reset();
    }

    CHavokRes* m_resource = nullptr;
    const hkaSkeleton* m_anim = nullptr;
    std::unique_ptr<hkaPose> m_pose;
    std::unique_ptr<CPhysicsRagdoll> m_ragdoll;
    std::vector<std::unique_ptr<CPhysicsRagdoll>> m_children;
    std::vector<hkpRigidBody*> m_level;
    float m_offset = 0.0f;

private:
    static void EditChild(hkRootLevelContainer& kit, const char* root)
    {
        const void* found = nullptr;
        while ((found = kit.findObjectByType(hkaSkeleton::staticClass().getName(), found)))
        {
            auto* skeleton = static_cast<hkaSkeleton*>(const_cast<void*>(found));
            if (skeleton->m_name == hkStringPtr("Ragdoll"))
                skeleton->m_bones[0].m_name = hkStringPtr(root);
        }
        auto* instance =
            static_cast<hkaRagdollInstance*>(kit.findObjectByType(hkaRagdollInstance::staticClass().getName()));
        const hkArray<hkpRigidBody*>& bodies = instance->getRigidBodyArray();
        for (int i = 0; i < bodies.getSize(); ++i)
        {
            const int bone = instance->getBoneIndexOfRigidBody(bodies[i]);
            const int parent = bone > 0 ? instance->getSkeleton()->m_parentIndices[bone] : -1;
            hkpRigidBody* parentBody = parent >= 0 ? instance->getRigidBodyOfBone(parent) : nullptr;
            const hkUint32 skipped = parentBody ? hkUint32(bodies.indexOf(parentBody) + 1) : 0u;
            bodies[i]->setCollisionFilterInfo(hkUint32(i + 1) << 5 | skipped << 10);
        }
    }
};
