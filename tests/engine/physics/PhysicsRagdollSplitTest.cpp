// Splitting the sample humanoid's ragdoll (pelvis 0, spine1 1, head 2, left
// arm 3-5, right arm 6-8, left leg 9-11, right leg 12-14): a cut at a bone
// with and without a stump, pins and attachments handed to the piece that
// keeps the pinned or parent bone, the middle cut that keeps the lower
// bones on a copy of the cut bone, and the cuts that must change nothing.
#include "engine/physics/ragdoll/PhysicsRagdoll.h"

#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitRagdollInstance.h"
#include "tests/engine/physics/HumanoidRagdollTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class PhysicsRagdollSplitTest : public CHumanoidRagdollTest
{
};

TEST_F(PhysicsRagdollSplitTest, SplitAtAnArmGivesAFreePieceAndAStump)
{
    const uint32_t group0 = Group(Body(Pelvis));
    hkpRigidBody* forearm = Body(LForearm);
    const hkpConstraintInstance* cutJoint = m_ragdoll->GetConstraintForBone(LForearm);
    const float forearmZ = forearm->getPosition()(2);

    const unsigned char id = m_ragdoll->SplitRagdollAtBone(0, LForearm, true);
    ASSERT_EQ(id, 1);
    EXPECT_EQ(Piece(1).GetType(), CPhysicsSubRagdoll::ST_RAGDOLL);
    EXPECT_EQ(Bones(1), Bit(LForearm) | Bit(LHand));
    EXPECT_EQ(Bones(0), AllBones & ~(Bit(LForearm) | Bit(LHand)));
    EXPECT_EQ(m_ragdoll->GetSplitOffBones(), Bit(LForearm) | Bit(LHand));
    EXPECT_EQ(m_ragdoll->GetLiveSubRagdollCount(), 2);
    EXPECT_EQ(m_ragdoll->GetSubRagdollIdForBone(LHand), 1);
    // The new piece's root carries no joint; the hand keeps its own.
    EXPECT_EQ(Piece(1).GetRagdollInstance()->getConstraintArray().getSize(), 1);
    EXPECT_FALSE(m_world.IsAddedToWorld(const_cast<hkpConstraintInstance*>(cutJoint)));
    // Its own system group; the cut bone skips sub-system 0.
    EXPECT_NE(Group(forearm), group0);
    EXPECT_EQ(Group(Body(LHand)), Group(forearm));
    EXPECT_EQ(Group(Body(Head)), group0);
    EXPECT_EQ(DontCollideWith(forearm), 0u);

    // The stump: a copy of the forearm on the attachments' layer, jointed
    // to the upper arm, owned by piece 0 and naming the mesh and the bone.
    EXPECT_EQ(m_ragdoll->GetAttachments(), Bit(LForearm));
    EXPECT_EQ(Piece(0).GetAttachmentMask(), Bit(LForearm));
    EXPECT_EQ(Piece(1).GetAttachmentMask(), 0u);
    const CPhysicsRagdoll::SAttachment* stump = m_ragdoll->GetAttachmentRecord(LForearm);
    ASSERT_NE(stump->m_body, nullptr);
    EXPECT_NE(stump->m_body, forearm);
    EXPECT_EQ(Layer(stump->m_body), EPL_RagdollsAttachments);
    EXPECT_EQ(stump->m_constraint->getEntityA(), stump->m_body);
    EXPECT_EQ(stump->m_constraint->getEntityB(), Body(LUpperArm));
    EXPECT_TRUE(m_world.IsAddedToWorld(stump->m_constraint));
    EXPECT_EQ(CPhysicsEntityInfo::FromWorldObject(stump->m_body), &stump->m_entityInfo);
    EXPECT_EQ(stump->m_entityInfo.m_owner, m_host.Entity());
    EXPECT_EQ(stump->m_entityInfo.m_partId, LForearm);
    EXPECT_EQ(stump->m_entityInfo.m_ownerKind, CPhysicsEntityInfo::OWNER_SKINNED_MESH);

    // The cut-off arm falls; the held piece and its stump stay.
    Run(30);
    EXPECT_LT(forearm->getPosition()(2), forearmZ - 0.5f);
    EXPECT_LT(Body(LHand)->getPosition()(2), forearmZ - 0.3f);
    EXPECT_NEAR(stump->m_body->getPosition()(2), forearmZ, 0.05f);

    // The bone is the root of the new piece now: no second cut there.
    EXPECT_EQ(m_ragdoll->SplitRagdollAtBone(0, LForearm, true), CPhysicsRagdoll::NO_SUB_RAGDOLL);
    EXPECT_EQ(m_ragdoll->SplitRagdollAtBone(1, LForearm, true), CPhysicsRagdoll::NO_SUB_RAGDOLL);
    EXPECT_EQ(m_ragdoll->GetLiveSubRagdollCount(), 2);
    EXPECT_EQ(Bones(1), Bit(LForearm) | Bit(LHand));
}

TEST_F(PhysicsRagdollSplitTest, SplitWithoutAttachmentLeavesNoStump)
{
    ASSERT_EQ(m_ragdoll->SplitRagdollAtBone(0, RThigh, false), 1);
    EXPECT_EQ(m_ragdoll->GetAttachments(), 0u);
    EXPECT_EQ(m_ragdoll->GetAttachmentRecord(RThigh)->m_body, nullptr);
    EXPECT_EQ(Bones(1), Bit(12) | Bit(13) | Bit(14));
    // The cut-off piece may be cut again below its root.
    ASSERT_EQ(m_ragdoll->SplitRagdollAtBone(1, 14, false), 2);
    EXPECT_EQ(Bones(1), Bit(12) | Bit(13));
    EXPECT_EQ(Bones(2), Bit(14));
    EXPECT_EQ(m_ragdoll->GetSplitOffBones(), Bit(12) | Bit(13) | Bit(14));
}

TEST_F(PhysicsRagdollSplitTest, FailedSplitsChangeNothing)
{
    const struct
    {
        const char* what;
        unsigned char id;
        int bone;
    } cases[] = {
        {"the root bone", 0, Pelvis},
        {"a piece that does not exist", 5, LForearm},
        {"a bone outside the skeleton", 0, 40},
        {"a bone of no body", 0, -1},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(m_ragdoll->SplitRagdollAtBone(row.id, row.bone, true), CPhysicsRagdoll::NO_SUB_RAGDOLL);
        EXPECT_EQ(m_ragdoll->SplitRagdollAtMiddle(row.id, row.bone, LHand), CPhysicsRagdoll::NO_SUB_RAGDOLL);
        EXPECT_EQ(m_ragdoll->GetLiveSubRagdollCount(), 1);
        EXPECT_EQ(Bones(0), AllBones);
        EXPECT_EQ(m_ragdoll->GetAttachments(), 0u);
        EXPECT_EQ(m_ragdoll->GetSplitOffBones(), 0u);
        EXPECT_TRUE(JointInWorld(LForearm));
    }
    // A middle cut needs the first bone above the second's parent.
    const struct
    {
        const char* what;
        int bone, reattached;
    } middles[] = {
        {"reattached bone 0", LUpperArm, Pelvis},
        {"first bone below the second", LHand, LUpperArm},
        {"bones on different limbs", RUpperArm, LHand},
        {"the same bone", LForearm, LForearm},
    };
    for (const auto& row : middles)
    {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(m_ragdoll->SplitRagdollAtMiddle(0, row.bone, row.reattached), CPhysicsRagdoll::NO_SUB_RAGDOLL);
        EXPECT_EQ(m_ragdoll->GetLiveSubRagdollCount(), 1);
        EXPECT_EQ(Bones(0), AllBones);
        EXPECT_TRUE(JointInWorld(row.reattached));
        EXPECT_TRUE(JointInWorld(row.bone));
    }
}

TEST_F(PhysicsRagdollSplitTest, PinsAndAttachmentsGoWithTheirBones)
{
    // Attachments: one stump at the left hand (on the forearm) and one at
    // the right forearm (on the right upper arm); then a cut at the left
    // upper arm takes only the stump whose parent leaves.
    const struct
    {
        const char* what;
        int pinned;
        int cut;
        int keptPin, newPin;
        uint32_t keptAttachments, newAttachments;
    } cases[] = {
        {"pin in the lower part", LForearm, LUpperArm, -1, LForearm, Bit(RForearm), Bit(LHand)},
        {"pin in the upper part", Head, LUpperArm, Head, -1, Bit(RForearm), Bit(LHand)},
        {"no pin, cut below the stumps' parents", -1, LThigh, -1, -1, Bit(LHand) | Bit(RForearm), 0},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.what);
        Remake();
        ASSERT_EQ(m_ragdoll->SplitRagdollAtBone(0, LHand, true), 1);
        ASSERT_EQ(m_ragdoll->SplitRagdollAtBone(0, RForearm, true), 2);
        ASSERT_EQ(Piece(0).GetAttachmentMask(), Bit(LHand) | Bit(RForearm));
        Pin(row.pinned);
        const unsigned char id = m_ragdoll->SplitRagdollAtBone(0, row.cut, false);
        ASSERT_EQ(id, 3);
        EXPECT_EQ(Piece(0).GetPinnedBone(), row.keptPin);
        EXPECT_EQ(Piece(id).GetPinnedBone(), row.newPin);
        EXPECT_EQ(Piece(0).GetAttachmentMask(), row.keptAttachments);
        EXPECT_EQ(Piece(id).GetAttachmentMask(), row.newAttachments);
        EXPECT_EQ(m_ragdoll->GetAttachments(), Bit(LHand) | Bit(RForearm));
    }
}

TEST_F(PhysicsRagdollSplitTest, MiddleSplitKeepsTheLowerBonesOnACopy)
{
    hkpRigidBody* forearm = Body(LForearm);
    hkpRigidBody* hand = Body(LHand);
    const unsigned char id = m_ragdoll->SplitRagdollAtMiddle(0, LForearm, LHand);
    ASSERT_EQ(id, 1);
    // The middle piece holds exactly the forearm.
    EXPECT_EQ(Bones(1), Bit(LForearm));
    EXPECT_EQ(Piece(1).GetRagdollInstance()->getRigidBodyOfBone(LForearm), forearm);
    EXPECT_EQ(m_ragdoll->GetSplitOffBones(), Bit(LForearm));
    // The rest: the copy stands for the forearm, the hand hangs on it.
    const hkaRagdollInstance* rest = Piece(0).GetRagdollInstance();
    EXPECT_EQ(Bones(0), AllBones);
    hkpRigidBody* copy = rest->getRigidBodyOfBone(LForearm);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, forearm);
    EXPECT_EQ(rest->getRigidBodyOfBone(LHand), hand);
    EXPECT_EQ(m_ragdoll->GetAttachmentRecord(LForearm)->m_body, copy);
    EXPECT_EQ(m_ragdoll->GetAttachments(), 0u);
    const hkArray<int>& map = rest->getBoneToRigidBodyMap();
    const hkpConstraintInstance* copyJoint = rest->getConstraintArray()[map[LForearm] - 1];
    const hkpConstraintInstance* handJoint = rest->getConstraintArray()[map[LHand] - 1];
    EXPECT_EQ(copyJoint->getEntityA(), copy);
    EXPECT_EQ(copyJoint->getEntityB(), Body(LUpperArm));
    EXPECT_EQ(handJoint->getEntityA(), hand);
    EXPECT_EQ(handJoint->getEntityB(), copy);
    EXPECT_EQ(rest->getConstraintArray().getSize(), rest->getRigidBodyArray().getSize() - 1);
    // Filters: the copy in a sub-system no other body uses, which the cut
    // bone and the hand skip; as a body of the rest it takes its bone's
    // layer from the piece's type.
    const uint32_t free = SubSystem(copy);
    EXPECT_EQ(copy->getCollisionFilterInfo() & 31u, Body(LUpperArm)->getCollisionFilterInfo() & 31u);
    EXPECT_EQ(DontCollideWith(forearm), free);
    EXPECT_EQ(DontCollideWith(hand), free);
    for (int bone = 0; bone < 15; ++bone)
    {
        if (bone != LForearm)
        {
            EXPECT_LT(SubSystem(Body(bone)), free) << bone;
        }
    }

    // The forearm falls; the copy hangs on at the elbow and the hand on the
    // copy at the wrist.
    const float forearmZ = forearm->getPosition()(2);
    const hkVector4f elbow = copy->getPosition();
    Run(30);
    EXPECT_LT(forearm->getPosition()(2), forearmZ - 0.5f);
    const auto& handData = *static_cast<const hkpRagdollConstraintData*>(handJoint->getData());
    hkVector4f wristOnCopy, wristOnHand, gap;
    wristOnCopy.setTransformedPos(copy->getTransform(), handData.getFrameB().getTranslation());
    wristOnHand.setTransformedPos(hand->getTransform(), handData.getFrameA().getTranslation());
    gap.setSub(wristOnCopy, wristOnHand);
    EXPECT_LT(gap.length3(), 0.02f);
    gap.setSub(copy->getPosition(), elbow);
    EXPECT_LT(gap.length3(), 0.02f);
}

TEST_F(PhysicsRagdollSplitTest, FreeSubSystemIsAboveEveryLiveBody)
{
    const int before = m_ragdoll->FindFreeSubSystem();
    for (int bone = 0; bone < 15; ++bone)
        EXPECT_LT(int(SubSystem(Body(bone))), before) << bone;
    ASSERT_EQ(m_ragdoll->SplitRagdollAtMiddle(0, LForearm, LHand), 1);
    EXPECT_EQ(m_ragdoll->FindFreeSubSystem(), before + 1); // the copy took the free id
}

TEST_F(PhysicsRagdollSplitTest, DestroyingAttachmentsReleasesTheirBodies)
{
    ASSERT_EQ(m_ragdoll->SplitRagdollAtBone(0, LForearm, true), 1);
    ASSERT_EQ(m_ragdoll->SplitRagdollAtBone(0, RForearm, true), 2);
    hkpRigidBody* stump = m_ragdoll->GetAttachmentRecord(LForearm)->m_body;
    stump->addReference();
    m_ragdoll->DetachAttachments(&m_world, Bit(LForearm));
    m_world.PostTransformTick();
    EXPECT_EQ(stump->getWorld(), nullptr);
    m_ragdoll->DestroyAttachments(Bit(LForearm) | Bit(Head));
    EXPECT_EQ(m_ragdoll->GetAttachments(), Bit(RForearm));
    EXPECT_EQ(m_ragdoll->GetAttachmentRecord(LForearm)->m_body, nullptr);
    EXPECT_EQ(m_ragdoll->GetAttachmentRecord(LForearm)->m_constraint, nullptr);
    EXPECT_EQ(stump->getUserData(), 0u);
    EXPECT_EQ(stump->getReferenceCount(), 1);
    stump->removeReference();
    EXPECT_NE(m_ragdoll->GetAttachmentRecord(RForearm)->m_body, nullptr);
}
} // namespace
