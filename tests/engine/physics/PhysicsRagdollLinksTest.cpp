// The humanoid ragdoll's chains: a chain along an arm joins the world with
// its piece and leaves the arm's joints with their limits only; the four
// refusals log and change nothing; a cut through the chain undoes it and
// gives the joints their powered form back.
#include "engine/physics/PhysicsRagdoll.h"

#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitChains.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitRagdollInstance.h"
#include "tests/engine/physics/RagdollSplitTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class PhysicsRagdollLinksTest : public CHumanoidRagdollTest
{
protected:
    // The joint piece 0 simulates for the bone.
    hkpConstraintInstance* PieceJoint(int bone)
    {
        const hkaRagdollInstance* instance = Piece(0).GetRagdollInstance();
        const int body = instance->getBoneToRigidBodyMap()[bone];
        return body >= 1 ? instance->getConstraintArray()[body - 1] : nullptr;
    }
    // Whether the log holds a message starting with the text.
    bool Logged(const std::string& start) const
    {
        for (const std::string& text : m_recorder.Texts())
        {
            if (text.compare(0, start.size(), start) == 0)
                return true;
        }
        return false;
    }
};

TEST_F(PhysicsRagdollLinksTest, AChainAlongAnArmReducesItsJointsToLimits)
{
    m_ragdoll->CreateChain("l_upperarm", "l_hand");
    ASSERT_EQ(m_ragdoll->GetChains().Count(), 1u);
    const CPhysicsRagdoll::SChain& record = m_ragdoll->GetChains()[0];
    EXPECT_EQ(record.m_bones, Bit(LUpperArm) | Bit(LForearm) | Bit(LHand));
    EXPECT_TRUE(m_world.IsAddedToWorld(record.m_chain));
    const auto* chain = static_cast<const hkpConstraintChainInstance*>(record.m_chain);
    ASSERT_EQ(chain->getChainedEntities().getSize(), 3);
    EXPECT_EQ(chain->getChainedEntities()[0], Body(LHand));
    EXPECT_EQ(chain->getChainedEntities()[2], Body(LUpperArm));
    // One link per joint below the first bone, at that joint's pivots.
    const auto* data = static_cast<const hkpBallSocketChainData*>(chain->getData());
    ASSERT_EQ(data->m_infos.getSize(), 2);
    hkVector4f pivotA, pivotB;
    ASSERT_TRUE(
        hkpConstraintDataUtils::getConstraintPivots(m_ragdoll->GetConstraintForBone(LHand)->getData(), pivotA, pivotB));
    hkVector4f gapA, gapB;
    gapA.setSub(data->m_infos[0].m_pivotInA, pivotA);
    gapB.setSub(data->m_infos[0].m_pivotInB, pivotB);
    EXPECT_LT(gapA.length3(), 1e-6f);
    EXPECT_LT(gapB.length3(), 1e-6f);

    // The piece simulates limits-only copies of the forearm's and hand's
    // joints; the upper arm keeps its powered joint.
    for (int bone : {LForearm, LHand})
    {
        SCOPED_TRACE(bone);
        hkpConstraintInstance* limits = PieceJoint(bone);
        hkpConstraintInstance* powered = m_ragdoll->GetConstraintForBone(bone);
        EXPECT_NE(limits, powered);
        EXPECT_EQ(limits->getData()->getType(), powered->getData()->getType());
        EXPECT_EQ(limits->getEntityA(), powered->getEntityA());
        EXPECT_TRUE(m_world.IsAddedToWorld(limits));
        EXPECT_FALSE(m_world.IsAddedToWorld(powered));
    }
    EXPECT_EQ(PieceJoint(LUpperArm), m_ragdoll->GetConstraintForBone(LUpperArm));

    // The chain follows its piece out of the world and back.
    m_ragdoll->DetachSubRagdoll(0);
    EXPECT_FALSE(m_world.IsAddedToWorld(record.m_chain));
    m_ragdoll->AttachSubRagdoll(0);
    m_world.PostTransformTick();
    EXPECT_TRUE(m_world.IsAddedToWorld(record.m_chain));
    Run(30);
}

TEST_F(PhysicsRagdollLinksTest, ChainsThatCannotBeMadeLogAndChangeNothing)
{
    ASSERT_EQ(m_ragdoll->SplitRagdollAtBone(0, RForearm, false), 1);
    const struct
    {
        const char* first;
        const char* second;
        const char* message;
    } cases[] = {
        {"l_upperarm", "no_such_bone", "Can't find one or both bones \"l_upperarm\" and \"no_such_bone\" in ragdoll"},
        {"l_forearm", "l_hand", "To short chain defined between bone l_forearm and l_hand - chain wasn't created\n"},
        {"l_hand", "l_upperarm", "Invalid chain defined between bone l_hand and l_upperarm\n"},
        {"r_thigh", "l_hand", "Invalid chain defined between bone r_thigh and l_hand\n"},
        {"r_upperarm", "r_hand", "Couldn't create chain because bone r_upperarm and r_hand are separated\n"},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.message);
        m_recorder.m_messages.clear();
        m_ragdoll->CreateChain(row.first, row.second);
        EXPECT_TRUE(Logged(row.message));
        EXPECT_EQ(m_ragdoll->GetChains().Count(), 0u);
        for (int bone = 1; bone < 15; ++bone)
        {
            if (Piece(0).GetRagdollInstance()->getRigidBodyOfBone(bone))
            {
                EXPECT_EQ(PieceJoint(bone), m_ragdoll->GetConstraintForBone(bone)) << bone;
            }
        }
    }
}

TEST_F(PhysicsRagdollLinksTest, ACutThroughAChainUndoesIt)
{
    m_ragdoll->CreateChain("spine1", "l_hand");
    m_ragdoll->CreateChain("pelvis", "l_foot");
    ASSERT_EQ(m_ragdoll->GetChains().Count(), 2u);
    hkpConstraintInstance* armChain = m_ragdoll->GetChains()[0].m_chain;
    armChain->addReference();

    ASSERT_EQ(m_ragdoll->SplitRagdollAtBone(0, LHand, false), 1);
    // Only the arm's chain is gone; its joints are the powered ones again,
    // in the world where the piece still holds them.
    ASSERT_EQ(m_ragdoll->GetChains().Count(), 1u);
    EXPECT_EQ(m_ragdoll->GetChains()[0].m_bones, Bit(Pelvis) | Bit(LThigh) | Bit(10) | Bit(11));
    EXPECT_FALSE(m_world.IsAddedToWorld(armChain));
    EXPECT_EQ(armChain->getReferenceCount(), 1);
    armChain->removeReference();
    for (int bone : {LUpperArm, LForearm})
    {
        SCOPED_TRACE(bone);
        EXPECT_EQ(PieceJoint(bone), m_ragdoll->GetConstraintForBone(bone));
        EXPECT_TRUE(m_world.IsAddedToWorld(PieceJoint(bone)));
    }
    // The cut joint itself left the world with the cut.
    EXPECT_FALSE(m_world.IsAddedToWorld(m_ragdoll->GetConstraintForBone(LHand)));
    EXPECT_NE(PieceJoint(10), m_ragdoll->GetConstraintForBone(10)); // the leg's chain stays
}
} // namespace
