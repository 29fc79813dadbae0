// What the humanoid's pieces do with the three-bone ragdolls hanging on
// their bones: the mass multiplier and slow motion reach the ragdolls on
// the piece and no others; arming penetration control arms them, and a
// hanging ragdoll keeps its own control while the parent's reports the
// bone it hangs on as stuck; the parent's bone, bone 0 of the hanging
// ragdoll, is never moved, layered or pushed by it; a joined system skips
// only jointed neighbours; a cut at or around a bone leaves the ragdoll
// hanging on it with the piece that holds the bone, whose detaching ends
// the link.
#include "engine/physics/ragdoll/PhysicsRagdoll.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/ragdoll/PhysicsRagdollPenetrationController.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitRagdollInstance.h"
#include "tests/engine/physics/HumanoidRagdollTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using BodyPair = std::pair<const hkpRigidBody*, const hkpRigidBody*>;

BodyPair Ordered(const hkpRigidBody* a, const hkpRigidBody* b) { return a < b ? BodyPair(a, b) : BodyPair(b, a); }

class PhysicsLinkedRagdollTest : public CHumanoidRagdollTest
{
protected:
    // A child whose root is named root, laid onto the humanoid's bone of
    // that name and linked there.
    CPhysicsRagdoll& Hang(const std::string& root, int bone, int merge = RMT_SYSTEM_EXPAND)
    {
        CPhysicsRagdoll& child = MakeChild(root);
        PlaceOn(child, bone);
        EXPECT_TRUE(CPhysicsRagdoll::CreateLink(m_ragdoll.get(), &child, root.c_str(), merge));
        m_world.PostTransformTick();
        return child;
    }

    static hkpRigidBody* ChildBody(CPhysicsRagdoll& child, int bone)
    {
        return child.GetSubRagdoll(0)->GetRagdollInstance()->getRigidBodyOfBone(bone);
    }
    static float Factor(const hkpRigidBody* body)
    {
        return CPhysicsEntityInfo::FromWorldObject(body)->m_slowMotionFactor;
    }

    // Whether the system filter keeps the two bodies apart, whatever their
    // layers: both words are put on a layer that meets itself.
    bool Skipped(const hkpRigidBody* a, const hkpRigidBody* b) const
    {
        const CPhysicsCollisionFilter* filter = m_world.m_collisionFilter;
        unsigned layer = 1;
        while (layer < 32 && !filter->isCollisionEnabled(layer, layer))
            ++layer;
        EXPECT_LT(layer, 32u);
        return !filter->isCollisionEnabled(
            CPhysicsCollisionFilter::UpdateHavokLayer(a->getCollisionFilterInfo(), layer),
            CPhysicsCollisionFilter::UpdateHavokLayer(b->getCollisionFilterInfo(), layer));
    }

    // Every pair of the bodies is skipped exactly when a joint of the
    // instances joins it.
    void ExpectOnlyJointedPairsSkipped(const std::vector<const hkaRagdollInstance*>& instances) const
    {
        std::vector<const hkpRigidBody*> bodies;
        std::set<BodyPair> jointed;
        for (const hkaRagdollInstance* instance : instances)
        {
            for (const hkpRigidBody* body : instance->getRigidBodyArray())
            {
                if (std::find(bodies.begin(), bodies.end(), body) == bodies.end())
                    bodies.push_back(body);
            }
            for (const hkpConstraintInstance* joint : instance->getConstraintArray())
                jointed.insert(Ordered(static_cast<const hkpRigidBody*>(joint->getEntityA()),
                                       static_cast<const hkpRigidBody*>(joint->getEntityB())));
        }
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            for (size_t j = i + 1; j < bodies.size(); ++j)
            {
                EXPECT_EQ(Skipped(bodies[i], bodies[j]), jointed.count(Ordered(bodies[i], bodies[j])) == 1)
                    << "bodies " << i << " and " << j;
            }
        }
    }
};

TEST_F(PhysicsLinkedRagdollTest, MassAndSlowMotionReachTheRagdollsOnThePieceOnly)
{
    Piece(0).SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
    CPhysicsRagdoll& onPelvis = Hang("pelvis", Pelvis);
    CPhysicsRagdoll& onHand = Hang("l_hand", LHand);
    ASSERT_EQ(m_ragdoll->SplitRagdollAtBone(0, LForearm, false), 1); // the hand on piece 1
    CPhysicsSubRagdoll& armPiece = Piece(1);
    const float hand = Body(LHand)->getMass();
    const float spine = ChildBody(onHand, 1)->getMass();
    const float ownRoot = onHand.GetCompleteInstance()->getRigidBodyOfBone(0)->getMass();

    // The hand (bone 0 of the hanging ragdoll) is scaled once, by its piece.
    armPiece.SetMassMultiplier(2.0f);
    EXPECT_FLOAT_EQ(onHand.GetSubRagdoll(0)->GetMassMultiplier(), 2.0f);
    EXPECT_FLOAT_EQ(onPelvis.GetSubRagdoll(0)->GetMassMultiplier(), 1.0f);
    EXPECT_NEAR(Body(LHand)->getMass(), hand * 2.0f, 1e-5f);
    EXPECT_NEAR(ChildBody(onHand, 1)->getMass(), spine * 2.0f, 1e-5f);
    // A repeated multiplier scales nothing on the piece but still reaches
    // the hanging ragdoll.
    onHand.GetSubRagdoll(0)->SetMassMultiplier(1.0f);
    armPiece.SetMassMultiplier(2.0f);
    EXPECT_NEAR(Body(LHand)->getMass(), hand * 2.0f, 1e-5f);
    EXPECT_NEAR(ChildBody(onHand, 1)->getMass(), spine * 2.0f, 1e-5f);

    // Slow motion of piece 0 reaches the ragdoll on the pelvis only.
    Piece(0).SetSlowMotion(0.5f, 4.0f); // factor 0.5 * 1 * 4 + 1
    EXPECT_FLOAT_EQ(onPelvis.GetSubRagdoll(0)->GetSlowMotionA(), 0.5f);
    EXPECT_FLOAT_EQ(onPelvis.GetSubRagdoll(0)->GetSlowMotionB(), 4.0f);
    EXPECT_FLOAT_EQ(Factor(ChildBody(onPelvis, 2)), 3.0f);
    EXPECT_FLOAT_EQ(onHand.GetSubRagdoll(0)->GetSlowMotionA(), 0.0f);
    EXPECT_FLOAT_EQ(Factor(ChildBody(onHand, 2)), 1.0f);
    // A keyframed hanging ragdoll is not slowed.
    onHand.GetSubRagdoll(0)->SetType(CPhysicsSubRagdoll::ST_KEYFRAMED);
    armPiece.SetSlowMotion(0.5f, 4.0f);
    EXPECT_FLOAT_EQ(Factor(Body(LHand)), 3.0f);
    EXPECT_FLOAT_EQ(onHand.GetSubRagdoll(0)->GetSlowMotionA(), 0.0f);
    EXPECT_FLOAT_EQ(Factor(ChildBody(onHand, 1)), 1.0f);
    onHand.GetSubRagdoll(0)->SetType(CPhysicsSubRagdoll::ST_RAGDOLL);

    // The hanging ragdoll's own root, out of the world while it hangs,
    // comes back weighed by the multiplier it took meanwhile, and follows
    // the next one.
    ASSERT_TRUE(CPhysicsRagdoll::BreakLink(&onHand));
    hkpRigidBody* root = ChildBody(onHand, 0);
    EXPECT_NEAR(root->getMass(), ownRoot * 2.0f, 1e-5f);
    onHand.GetSubRagdoll(0)->SetMassMultiplier(1.0f);
    EXPECT_NEAR(root->getMass(), ownRoot, 1e-5f);
    EXPECT_NEAR(ChildBody(onHand, 1)->getMass(), spine, 1e-5f);
}

TEST_F(PhysicsLinkedRagdollTest, ArmingAPieceArmsTheRagdollsOnItsOwnBones)
{
    Piece(0).SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
    CPhysicsRagdoll* children[] = {&Hang("pelvis", Pelvis), &Hang("l_forearm", LForearm), &Hang("l_hand", LHand)};
    // The forearm's body leaves with piece 1; piece 0 keeps a stump of it.
    ASSERT_EQ(m_ragdoll->SplitRagdollAtBone(0, LForearm, true), 1);
    ASSERT_EQ(Piece(0).GetAttachmentMask(), Bit(LForearm));
    const struct
    {
        unsigned char piece;
        bool armed[3]; // on the pelvis, the forearm, the hand
    } cases[] = {
        {0, {true, false, false}}, // the forearm is only a stump on piece 0
        {1, {false, true, true}},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(int(row.piece));
        for (CPhysicsRagdoll* child : children)
            child->GetSubRagdoll(0)->DisablePenetrationControl();
        Piece(0).DisablePenetrationControl();
        Piece(1).DisablePenetrationControl();
        EXPECT_TRUE(Piece(row.piece).EnablePenetrationControl());
        for (int i = 0; i < 3; ++i)
        {
            CPhysicsSubRagdoll& hanging = *children[i]->GetSubRagdoll(0);
            EXPECT_EQ(hanging.GetPenetrationController() != nullptr, row.armed[i]) << i;
            if (row.armed[i])
            {
                EXPECT_EQ(hanging.GetPenetrationCountdown(), 2) << i;
            }
        }
    }
}

TEST_F(PhysicsLinkedRagdollTest, AHangingRagdollStaysControlledWhileItsParentsBoneIsStuck)
{
    m_world.SetGravity(0.0f);
    Piece(0).SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
    AddWallAcross(LForearm, LHand);
    CPhysicsRagdoll& child = Hang("l_hand", LHand);
    CPhysicsSubRagdoll& hanging = *child.GetSubRagdoll(0);
    auto step = [&] { child.PrePhysicsTick(m_world.m_simulatedTime, 1.0f, nullptr, Matrix::Identity(), 0); };

    Piece(0).DisablePenetrationControl();
    ASSERT_TRUE(Piece(0).EnablePenetrationControl());
    ASSERT_TRUE(Piece(0).GetPenetrationController()->DetectPenetration(true));
    ASSERT_TRUE(Piece(0).GetPenetrationController()->GetPenetratingBones() & Bit(LHand));
    hanging.DisablePenetrationControl();
    ASSERT_TRUE(hanging.EnablePenetrationControl());

    // Two armed steps, then the parent's stuck hand keeps the control on.
    for (int i = 0; i < 4; ++i)
    {
        step();
        EXPECT_NE(hanging.GetPenetrationController(), nullptr) << i;
    }
    EXPECT_EQ(hanging.GetPenetrationCountdown(), 0);
    // The parent's hand free (no controller to say otherwise): the hanging
    // ragdoll, free itself, ends its control.
    Piece(0).DisablePenetrationControl();
    step();
    EXPECT_EQ(hanging.GetPenetrationController(), nullptr);
}

TEST_F(PhysicsLinkedRagdollTest, TheParentsBoneIsNeverLayeredOrPushedByTheHangingRagdoll)
{
    m_world.SetGravity(0.0f);
    Piece(0).SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
    Piece(0).DisablePenetrationControl();
    CPhysicsRagdoll& child = Hang("l_hand", LHand);
    CPhysicsSubRagdoll& hanging = *child.GetSubRagdoll(0);
    hkpRigidBody* hand = Body(LHand);
    const uint32_t handWord = hand->getCollisionFilterInfo();
    const unsigned free = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_Ragdolls);
    const unsigned noCollisions = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_NoCollisions);
    const unsigned lowRes = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_ProjectileLowRes);
    auto kitLayer = [](const hkpRigidBody* body) { return body->getCollisionFilterInfo() & 31u; };

    // A wall across the ragdoll's first segment, from the hand up its spine.
    hkVector4f centre;
    centre.setInterpolate(hand->getPosition(), ChildBody(child, 1)->getPosition(), 0.5f);
    AddLevelBox(hkVector4f(0.3f, 0.3f, 0.01f), centre);
    hanging.DisablePenetrationControl();
    ASSERT_TRUE(hanging.EnablePenetrationControl());
    CPhysicsRagdollPenetrationController& controller = *hanging.GetPenetrationController();
    StopEveryBody();
    ASSERT_TRUE(controller.DetectPenetration(true));
    EXPECT_EQ(controller.GetPenetratingBones(), Bits({0, 1, 2}));
    controller.HandlePenetration();
    // Bone 0 is the start of the blocked ray: it would be pushed, but it is
    // the parent's.
    EXPECT_EQ(hand->getCollisionFilterInfo(), handWord);
    EXPECT_EQ(hand->getLinearVelocity().length3(), 0.0f);
    EXPECT_EQ(kitLayer(ChildBody(child, 1)), noCollisions);
    EXPECT_EQ(kitLayer(ChildBody(child, 2)), noCollisions);
    hanging.DisablePenetrationControl();
    EXPECT_EQ(kitLayer(ChildBody(child, 1)), free);
    EXPECT_EQ(hand->getCollisionFilterInfo(), handWord);

    // Layer overrides and their restoration leave the hand alone; its
    // layer is read from the parent.
    hanging.OverrideCollisionLayer(EPL_ProjectileLowRes, hanging.GetType());
    EXPECT_EQ(hand->getCollisionFilterInfo(), handWord);
    EXPECT_EQ(kitLayer(ChildBody(child, 1)), lowRes);
    EXPECT_EQ(hanging.GetBoneHavokLayer(0), int(free));
    EXPECT_EQ(hanging.GetBoneHavokLayer(1), int(lowRes));
    hanging.RestoreCollisionLayer();
    EXPECT_EQ(hand->getCollisionFilterInfo(), handWord);
    // A type change leaves the parent's body to the parent.
    hanging.SetType(CPhysicsSubRagdoll::ST_KEYFRAMED);
    EXPECT_EQ(hand->getMotionType(), hkpMotion::MOTION_BOX_INERTIA);
    EXPECT_EQ(hand->getCollisionFilterInfo(), handWord);
    EXPECT_EQ(ChildBody(child, 1)->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
}

TEST_F(PhysicsLinkedRagdollTest, AJoinedSystemSkipsOnlyJointedNeighbours)
{
    CPhysicsRagdoll& child = Hang("pelvis", Pelvis);
    const hkaRagdollInstance* own = child.GetSubRagdoll(0)->GetRagdollInstance();
    {
        SCOPED_TRACE("linked");
        ExpectOnlyJointedPairsSkipped({Piece(0).GetRagdollInstance(), own});
    }
    ASSERT_TRUE(CPhysicsRagdoll::BreakLink(&child));
    {
        SCOPED_TRACE("apart");
        ExpectOnlyJointedPairsSkipped({own});
        ExpectOnlyJointedPairsSkipped({Piece(0).GetRagdollInstance()});
        for (const hkpRigidBody* body : own->getRigidBodyArray())
        {
            for (const hkpRigidBody* parentBody : Piece(0).GetRagdollInstance()->getRigidBodyArray())
                EXPECT_FALSE(Skipped(body, parentBody));
        }
    }
}

TEST_F(PhysicsLinkedRagdollTest, ACutThroughTheParentCarriesTheRagdollWithThePieceOfItsBone)
{
    const struct
    {
        const char* what;
        int cut, reattached; // a middle cut when reattached is not -1
        const char* root;
        int bone;
        unsigned char holder, other; // the pieces with and without the bone
        int merge;
    } cases[] = {
        {"at the forearm, hanging on the hand", LForearm, -1, "l_hand", LHand, 1, 0, RMT_SYSTEM_EXPAND},
        {"at the forearm, attached to the hand", LForearm, -1, "l_hand", LHand, 1, 0, RMT_SYSTEMS_ATTACHED},
        {"around the forearm, hanging on it", LForearm, LHand, "l_forearm", LForearm, 1, 0, RMT_SYSTEM_EXPAND},
        {"around the forearm, hanging on the hand", LForearm, LHand, "l_hand", LHand, 0, 1, RMT_SYSTEM_EXPAND},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.what);
        Remake();
        CPhysicsRagdoll& child = Hang(row.root, row.bone, row.merge);
        hkpRigidBody* carrier = Body(row.bone);
        const hkaRagdollInstance* own = child.GetSubRagdoll(0)->GetRagdollInstance();
        std::vector<uint32_t> words;
        for (const hkpRigidBody* body : own->getRigidBodyArray())
            words.push_back(body->getCollisionFilterInfo());
        const unsigned char id = row.reattached < 0 ? m_ragdoll->SplitRagdollAtBone(0, row.cut, true)
                                                    : m_ragdoll->SplitRagdollAtMiddle(0, row.cut, row.reattached);
        ASSERT_EQ(id, 1);
        // Still hanging: a joined ragdoll in the system of the piece that
        // holds the bone, an attached one with its own words.
        EXPECT_EQ(child.GetLinkType(), uint32_t(row.merge));
        EXPECT_EQ(own->getRigidBodyOfBone(0), carrier);
        EXPECT_EQ(m_ragdoll->GetSubRagdollIdForBone(child.GetLinkBone()), row.holder);
        if (row.merge == RMT_SYSTEM_EXPAND)
        {
            for (const hkpRigidBody* body : own->getRigidBodyArray())
                EXPECT_EQ(Group(body), Group(Piece(row.holder).GetRagdollInstance()->getRigidBodyArray()[0]));
            ExpectOnlyJointedPairsSkipped({Piece(row.holder).GetRagdollInstance(), own});
        }
        else
        {
            for (int i = 1; i < own->getRigidBodyArray().getSize(); ++i)
                EXPECT_EQ(own->getRigidBodyArray()[i]->getCollisionFilterInfo(), words[size_t(i)]) << i;
        }

        // The other piece leaving the world does not end the link; the
        // holder does, and the ragdoll's root takes the bone's place.
        m_ragdoll->DetachSubRagdoll(row.other);
        EXPECT_EQ(child.GetLinkType(), uint32_t(row.merge));
        const hkTransformf carrierAt = carrier->getTransform();
        m_ragdoll->DetachSubRagdoll(row.holder);
        m_world.PostTransformTick();
        EXPECT_EQ(child.GetLinkType(), 0u);
        EXPECT_EQ(m_ragdoll->GetLinkedRagdolls().Count(), 0u);
        hkpRigidBody* root = own->getRigidBodyOfBone(0);
        EXPECT_EQ(root, child.GetCompleteInstance()->getRigidBodyOfBone(0));
        EXPECT_TRUE(root->getTransform().isApproximatelyEqual(carrierAt, 1e-5f));
        EXPECT_EQ(root->getWorld(), m_world.m_world);
        EXPECT_EQ(carrier->getWorld(), nullptr);
        EXPECT_EQ(child.GetConstraintForBone(1)->getEntityB(), root);
        EXPECT_TRUE(m_world.IsAddedToWorld(child.GetConstraintForBone(1)));
        ExpectOnlyJointedPairsSkipped({own});
    }
}
} // namespace
