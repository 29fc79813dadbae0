// The penetration controller on the sample humanoid with thin static walls
// across its arms: what it watches and the box its phantom covers, blocked
// rays marking their start bone and the bones below it, which bodies stop
// colliding and which one is pushed and how hard, a stump (the attachment
// left by a cut) handled through its own body, and a free ragdoll that
// starts with its forearm in a wall, is pushed out and ends its control.
#include "engine/physics/ragdoll/PhysicsRagdollPenetrationController.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"
#include "platform/havok/KitPhantoms.h"
#include "tests/engine/physics/HumanoidRagdollTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
const unsigned kFreeLayer = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_Ragdolls);
const unsigned kNoCollisions = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_NoCollisions);

class PhysicsRagdollPenetrationTest : public CHumanoidRagdollTest
{
protected:
    // Piece 0 free and in the world, with a fresh controller.
    CPhysicsRagdollPenetrationController& Control()
    {
        CPhysicsSubRagdoll& piece = Piece();
        if (piece.GetType() != CPhysicsSubRagdoll::ST_RAGDOLL)
            piece.SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
        piece.DisablePenetrationControl();
        EXPECT_TRUE(piece.EnablePenetrationControl());
        return *piece.GetPenetrationController();
    }
};

TEST_F(PhysicsRagdollPenetrationTest, AFreeRagdollIsCheckedOnceAndItsBoxCoversTheBones)
{
    m_world.SetGravity(0.0f);
    CPhysicsRagdollPenetrationController& controller = Control();
    EXPECT_EQ(controller.GetWatchedBones(), 0x7fffu);
    EXPECT_EQ(controller.GetBoneCount(), int(BoneCount));
    EXPECT_EQ(controller.GetSubRagdollId(), 0);
    ASSERT_NE(controller.GetPhantom(), nullptr);
    EXPECT_EQ(controller.GetPhantom()->getWorld(), m_world.m_world);

    // Every bone hangs on a watched parent: the box is the bones' own.
    hkAabb bones;
    bones.setEmpty();
    for (int bone = 0; bone < BoneCount; ++bone)
        bones.includePoint(Body(bone)->getPosition());
    EXPECT_TRUE(controller.GetPhantom()->getAabb().m_min.equals3(bones.m_min, 1e-5f));
    EXPECT_TRUE(controller.GetPhantom()->getAabb().m_max.equals3(bones.m_max, 1e-5f));

    EXPECT_FALSE(controller.DetectPenetration(true));
    EXPECT_EQ(controller.GetHits().Count(), 0u);
    // A wall now is not seen until the next forced detection.
    AddWallAcross(LForearm, LHand);
    EXPECT_FALSE(controller.DetectPenetration(false));
    EXPECT_EQ(controller.GetPenetratingBones(), 0u);
    EXPECT_TRUE(controller.DetectPenetration(true));

    // Without a controller the question arms one and forces its detection.
    Piece().DisablePenetrationControl();
    EXPECT_TRUE(Piece().IsPenetrating());
    ASSERT_NE(Piece().GetPenetrationController(), nullptr);
    EXPECT_EQ(Piece().GetPenetrationController()->GetPenetratingBones(), Bits({LForearm, LHand}));
    EXPECT_EQ(Piece().GetPenetrationCountdown(), 2);
    EXPECT_TRUE(Piece().IsPenetrating());
}

TEST_F(PhysicsRagdollPenetrationTest, BlockedRaysStopTheirBranchAndPushOnlyItsTop)
{
    m_world.SetGravity(0.0f);
    const struct
    {
        const char* name;
        std::vector<std::pair<int, int>> walls;
        uint32_t penetrating, descendants;
        std::vector<int> pushed;
    } cases[] = {
        {"forearm to hand", {{LForearm, LHand}}, Bits({LForearm, LHand}), Bits({LHand}), {LForearm}},
        {"upper arm to forearm and forearm to hand",
         {{LUpperArm, LForearm}, {LForearm, LHand}},
         Bits({LUpperArm, LForearm, LHand}),
         Bits({LForearm, LHand}),
         {LUpperArm}},
        {"both arms",
         {{LUpperArm, LForearm}, {RForearm, RHand}},
         Bits({LUpperArm, LForearm, LHand, RForearm, RHand}),
         Bits({LForearm, LHand, RHand}),
         {LUpperArm, RForearm}},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        for (const auto& [parent, child] : row.walls)
            AddWallAcross(parent, child);
        CPhysicsRagdollPenetrationController& controller = Control();
        StopEveryBody();

        EXPECT_TRUE(controller.DetectPenetration(true));
        EXPECT_EQ(controller.GetPenetratingBones(), row.penetrating);
        EXPECT_EQ(controller.GetDescendantBones(), row.descendants);
        ASSERT_EQ(controller.GetHits().Count(), uint32_t(row.walls.size()));
        for (const auto& hit : controller.GetHits())
        {
            const int parent = int(hit.m_bones & 0xffffu);
            const int child = int(hit.m_bones >> 16);
            SCOPED_TRACE(testing::Message() << parent << " -> " << child);
            EXPECT_EQ(m_ragdoll->GetParentBone(child), parent);
            // The wall's face towards the parent, 1 cm before half way.
            const float from = Body(parent)->getPosition()(0);
            const float to = Body(child)->getPosition()(0);
            const float side = to > from ? -1.0f : 1.0f;
            EXPECT_TRUE(hit.m_normal.equals3(hkVector4f(side, 0.0f, 0.0f), 1e-4f));
            EXPECT_NEAR(hit.m_point(0), 0.5f * (from + to) + 0.01f * side, 1e-4f);
        }

        controller.HandlePenetration();
        for (int bone = 0; bone < BoneCount; ++bone)
        {
            SCOPED_TRACE(bone);
            const bool penetrating = (row.penetrating >> bone & 1u) != 0;
            EXPECT_EQ(KitLayer(bone), penetrating ? kNoCollisions : kFreeLayer);
            // A body at rest wants 1.5 m/s out: the push is capped at 0.7
            // times its mass, so it leaves at 0.7 along the normal.
            bool pushed = false;
            for (const int top : row.pushed)
                pushed = pushed || top == bone;
            EXPECT_NEAR(Body(bone)->getLinearVelocity().length3(), pushed ? 0.7f : 0.0f, 1e-4f);
        }
        // Deleting the controller gives every body its layer back.
        Piece().DisablePenetrationControl();
        for (int bone = 0; bone < BoneCount; ++bone)
            EXPECT_EQ(KitLayer(bone), kFreeLayer) << bone;
        RemoveLevel();
    }
}

TEST_F(PhysicsRagdollPenetrationTest, ThePushAimsAtANormalSpeedOfOneAndAHalfWithinItsBounds)
{
    m_world.SetGravity(0.0f);
    AddWallAcross(LForearm, LHand);
    const float mass = Body(LForearm)->getMass();
    const struct
    {
        const char* name;
        float speed; // along the normal before the push
        bool keyframed;
        float gained; // speed along the normal from the push
    } cases[] = {
        {"at rest: capped at 0.7 times the mass", 0.0f, false, 0.7f},
        {"leaving at 1.2: the rest of 1.5", 1.2f, false, 0.3f},
        {"leaving faster than 1.5: the least push", 2.0f, false, 0.01f / mass},
        {"moving in: capped", -1.0f, false, 0.7f},
        {"keyframed: no push", 0.0f, true, 0.0f},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        CPhysicsRagdollPenetrationController& controller = Control();
        if (row.keyframed)
            Piece().PinBone(LForearm, true);
        StopEveryBody();
        ASSERT_TRUE(controller.DetectPenetration(true));
        const hkVector4f normal = controller.GetHits()[0].m_normal;
        hkVector4f velocity;
        velocity.setMul(normal, row.speed);
        Body(LForearm)->setLinearVelocity(velocity);
        controller.HandlePenetration();
        EXPECT_NEAR(Body(LForearm)->getLinearVelocity().dot3(normal) - row.speed, row.gained, 1e-4f);
        EXPECT_EQ(KitLayer(LForearm) == kNoCollisions, !row.keyframed);
        EXPECT_EQ(KitLayer(LHand), kNoCollisions);
        if (row.keyframed)
            Piece().PinBone(LForearm, false);
    }
}

TEST_F(PhysicsRagdollPenetrationTest, AStumpIsWatchedAndHandledThroughItsAttachmentBody)
{
    // The forearm cut off with a stump: piece 0 keeps a copy of its body,
    // jointed to the upper arm, as an attachment.
    m_world.SetGravity(0.0f);
    Piece().SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
    ASSERT_EQ(m_ragdoll->SplitRagdollAtBone(0, LForearm, true), 1);
    ASSERT_EQ(Piece().GetAttachmentMask(), Bits({LForearm}));
    hkpRigidBody* stump = m_ragdoll->GetAttachmentRecord(LForearm)->m_body;
    ASSERT_NE(stump, nullptr);
    const unsigned attachments = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_RagdollsAttachments);
    auto layerOf = [](const hkpRigidBody* body) { return body->getCollisionFilterInfo() & 31u; };

    const struct
    {
        const char* name;
        int parent, child; // the wall's segment
        uint32_t penetrating, descendants;
        bool stumpPushed; // else the upper arm is
    } cases[] = {
        {"upper arm to stump", LUpperArm, LForearm, Bits({LUpperArm, LForearm, LHand}), Bits({LForearm, LHand}), false},
        {"stump to hand", LForearm, LHand, Bits({LForearm, LHand}), Bits({LHand}), true},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        AddWallAcross(row.parent, row.child);
        CPhysicsRagdollPenetrationController& controller = Control();
        EXPECT_EQ(controller.GetWatchedBones(), 0x7fffu & ~Bits({LHand}));
        StopEveryBody();
        stump->setLinearVelocity(hkVector4f(0, 0, 0));
        stump->setAngularVelocity(hkVector4f(0, 0, 0));

        EXPECT_TRUE(controller.DetectPenetration(true));
        EXPECT_EQ(controller.GetPenetratingBones(), row.penetrating);
        EXPECT_EQ(controller.GetDescendantBones(), row.descendants);
        controller.HandlePenetration();
        EXPECT_EQ(layerOf(stump), kNoCollisions);
        EXPECT_EQ(KitLayer(LUpperArm) == kNoCollisions, row.parent == LUpperArm);
        EXPECT_NEAR(stump->getLinearVelocity().length3(), row.stumpPushed ? 0.7f : 0.0f, 1e-4f);
        EXPECT_NEAR(Body(LUpperArm)->getLinearVelocity().length3(), row.stumpPushed ? 0.0f : 0.7f, 1e-4f);

        // Without the controller the stump is on the attachments' layer.
        Piece().DisablePenetrationControl();
        EXPECT_EQ(layerOf(stump), attachments);
        EXPECT_EQ(KitLayer(LUpperArm), kFreeLayer);
        RemoveLevel();
    }
}

TEST_F(PhysicsRagdollPenetrationTest, AForearmStartedInAWallIsPushedOutAndControlEnds)
{
    m_world.SetGravity(0.0f);
    AddWallAcross(LForearm, LHand);
    const float wallX = 0.5f * (Body(LForearm)->getPosition()(0) + Body(LHand)->getPosition()(0));
    CPhysicsSubRagdoll& piece = Piece();
    piece.SetType(CPhysicsSubRagdoll::ST_RAGDOLL); // arms control

    int frames = 0;
    bool stuck = false;
    for (; frames < 600 && piece.GetPenetrationController(); ++frames)
    {
        Run(1);
        const CPhysicsRagdollPenetrationController* controller = piece.GetPenetrationController();
        const uint32_t penetrating = controller ? controller->GetPenetratingBones() : 0u;
        stuck = stuck || penetrating != 0;
        for (int bone = 0; bone < BoneCount; ++bone)
        {
            const bool off = (penetrating >> bone & 1u) != 0;
            ASSERT_EQ(KitLayer(bone), off ? kNoCollisions : kFreeLayer) << "frame " << frames << " bone " << bone;
        }
    }
    EXPECT_TRUE(stuck);
    // Free: the controller is gone (after at least the two armed steps),
    // every body collides again and the hand is back on the forearm's side.
    EXPECT_EQ(piece.GetPenetrationController(), nullptr);
    EXPECT_GE(frames, 2);
    EXPECT_LT(frames, 600);
    for (int bone = 0; bone < BoneCount; ++bone)
        EXPECT_EQ(KitLayer(bone), kFreeLayer) << bone;
    EXPECT_LT(Body(LHand)->getPosition()(0), wallX);
}
} // namespace
