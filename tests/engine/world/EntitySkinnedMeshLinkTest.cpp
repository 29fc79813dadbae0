// Skinned meshes whose ragdolls hang on the sample humanoid's: two
// three-bone figures, one by its root "pelvis" on the humanoid's pelvis,
// one whose root is renamed "l_hand" on the humanoid's left hand. Linking
// rebuilds the humanoid piece's controller palette and puts the child back
// at its own animation pose; refused links change neither. The humanoid's
// switches reach the children linked to a bone of its own piece only, and
// a cut enables the children linked to the new piece.
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitRagdollControllers.h"
#include "platform/havok/KitRagdollInstance.h"
#include "tests/engine/world/SkinnedRagdollTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace SkinnedMeshTest;

namespace
{
constexpr const char* PelvisChildPath = "data\\tests\\pelvis_child";
constexpr const char* HandChildPath = "data\\tests\\hand_child";
constexpr const char* PlainPath = "data\\tests\\plain";

using EType = CPhysicsSubRagdoll::EType;

class EntitySkinnedMeshLink : public CSkinnedRagdollTest
{
protected:
    void SetUp() override
    {
        CSkinnedRagdollTest::SetUp();
        AddKitFile(HumanoidPath, "humanoid", "Humanoid");
        AddKitFile(PelvisChildPath, "ragdoll", "Anim");
        // Both child files start from the same ragdoll, but this one has its root bone renamed
        // before use. A link needs the bone's name to be that of the child's root, so the hand
        // child could not be linked by "l_hand" otherwise.
        AddKitFile(HandChildPath, "ragdoll", "Anim",
                   [](hkRootLevelContainer& root)
                   {
                       const auto* instance = static_cast<const hkaRagdollInstance*>(
                           root.findObjectByType(hkaRagdollInstance::staticClass().getName()));
                       // The assertion leaves only this lambda, not SetUp. It still keeps the
                       // renaming below from going through a null instance.
                       ASSERT_NE(instance, nullptr);
                       // The instance hands out its skeleton as const, so the cast is needed to
                       // rename the bone in place.
                       const_cast<hkaSkeleton*>(instance->getSkeleton())->m_bones[0].m_name = "l_hand";
                   });
        // The humanoid's skeleton without a ragdoll.
        AddKitFile(PlainPath, "skeleton", "Rig");
    }

    // A figure whose root stands on the humanoid's bone, so that putting it
    // at its own pose leaves the humanoid's body where it is.
    CSkinnedProbe* Child(const char* path, CSkinnedProbe* parent, int bone)
    {
        CSkinnedProbe* child = Make(path);
        const hkVector4f root = child->GetRagdoll()->GetRigidBodyForRagdollBone(0)->getPosition();
        const hkVector4f at = parent->GetRagdoll()->GetRigidBodyForRagdollBone(bone)->getPosition();
        // The difference of the two body positions becomes the child's local position. A root at
        // height 1 and a bone at height 3 lift the child by 2. Without this, putting the child at
        // its own pose during a link would drag the shared body away.
        child->SetLocalTransform(Vec3(at(0) - root(0), at(1) - root(1), at(2) - root(2)), Quaternion::Identity());
        return child;
    }

    // Looks at piece 0 only, which is enough for the children, since no test here cuts them.
    static EType TypeOf(const CSkinnedProbe* mesh) { return mesh->GetRagdoll()->GetSubRagdoll(0)->GetType(); }
};

TEST_F(EntitySkinnedMeshLink, ALinkRebuildsTheParentsPaletteAndPutsTheChildAtItsOwnPose)
{
    CSkinnedProbe* humanoid = Make(HumanoidPath);
    CSkinnedProbe* child = Child(HandChildPath, humanoid, LHand);
    CSkinnedProbe* plain = Make(PlainPath, Vec3(0.0f, 0.0f, 0.0f), Quaternion::Identity(), false);
    ASSERT_NE(humanoid->GetRagdoll(), nullptr);
    ASSERT_NE(child->GetRagdoll(), nullptr);
    ASSERT_EQ(plain->GetRagdoll(), nullptr);
    const hkaRagdollRigidBodyController* controller =
        humanoid->GetRagdoll()->GetSubRagdoll(0)->GetRigidBodyController();
    ASSERT_NE(controller, nullptr) << "the humanoid's piece starts keyframed";
    // The palette index is empty until a first link is made, so a size of 0 after each refused
    // link proves that nothing was rebuilt.
    EXPECT_EQ(controller->m_bodyIndexToPaletteIndex.getSize(), 0);

    // The child's spine pushed away from its pose.
    hkpRigidBody* spine = child->GetRagdoll()->GetRigidBodyForRagdollBone(1);
    const hkVector4f posed = spine->getPosition();
    hkVector4f behind;
    behind.setAdd(posed, hkVector4f(0.0f, 3.0f, 0.0f));
    // The body is moved 3 units off its pose as a marker. A refused link must leave it there, and
    // the accepted one must bring it back.
    spine->setPosition(behind);

    m_recorder.m_messages.clear();
    const struct
    {
        const char* name;
        CEntitySkinnedMesh* other;
        const char* bone;
    } refused[] = {
        {"no other entity", nullptr, "l_hand"},
        {"another entity without a ragdoll", plain, "l_hand"},
        {"a bone that is not the child's root", child, "head"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.name);
        // Each refusal has to happen before anything is changed: the palette stays empty, the
        // child's body is not moved even slightly and its link type stays 0.
        EXPECT_FALSE(humanoid->CreateRagdollLink(c.other, String(c.bone), RMT_SYSTEMS_ATTACHED));
        EXPECT_EQ(controller->m_bodyIndexToPaletteIndex.getSize(), 0);
        EXPECT_EQ(Distance(spine->getPosition(), behind), 0.0f) << "the child is not put back";
        EXPECT_EQ(child->GetRagdoll()->GetLinkType(), 0u);
    }
    EXPECT_FALSE(plain->CreateRagdollLink(child, String("l_hand"), RMT_SYSTEMS_ATTACHED)) << "no ragdoll here";

    hkpRigidBody* hand = humanoid->GetRagdoll()->GetRigidBodyForRagdollBone(LHand);
    // Taken before the link, to tell afterwards whether resetting the child's pose moved the
    // parent's hand.
    const hkVector4f handAt = hand->getPosition();
    ASSERT_TRUE(humanoid->CreateRagdollLink(child, String("l_hand"), RMT_SYSTEMS_ATTACHED));
    EXPECT_EQ(child->GetRagdoll()->GetParentRagdoll(), humanoid->GetRagdoll());
    EXPECT_EQ(child->GetRagdoll()->GetLinkBone(), LHand);
    // Entry 1 (stiff) for the body the child hangs on, 0 for the others.
    const hkArray<hkpRigidBody*>& bodies =
        humanoid->GetRagdoll()->GetSubRagdoll(0)->GetRagdollInstance()->getRigidBodyArray();
    ASSERT_EQ(controller->m_bodyIndexToPaletteIndex.getSize(), bodies.getSize());
    // The array has one entry per body, in the order of the instance's bodies. Just the body
    // carrying the child gets entry 1.
    for (int i = 0; i < bodies.getSize(); ++i)
        EXPECT_EQ(controller->m_bodyIndexToPaletteIndex[i], bodies[i] == hand ? 1 : 0) << "body " << i;
    // The child's own bodies at its entity's pose again; the hand it hangs
    // on, where the child's root stands, stays.
    EXPECT_LT(Distance(spine->getPosition(), posed), 1e-4f);
    EXPECT_LT(Distance(hand->getPosition(), handAt), 1e-4f);

    // The child has a parent already, so a repeated call returns false and adds no second entry to
    // the parent's list.
    EXPECT_FALSE(humanoid->CreateRagdollLink(child, String("l_hand"), RMT_SYSTEMS_ATTACHED)) << "linked already";
    EXPECT_EQ(humanoid->GetRagdoll()->GetLinkedRagdolls().Count(), 1u);
    // Breaking is asked of the child, not the parent. It returns true once, then false, and also
    // false for a mesh without a ragdoll.
    EXPECT_TRUE(child->BreakRagdollLink());
    EXPECT_FALSE(child->BreakRagdollLink()) << "not linked any more";
    EXPECT_FALSE(plain->BreakRagdollLink());
}

TEST_F(EntitySkinnedMeshLink, TheParentsSwitchesReachTheChildrenLinkedToItsBones)
{
    // Each act touches the humanoid alone, while the expected values describe both children. What
    // differs from a child's untouched state must therefore have come through the link.
    const struct
    {
        const char* name;
        void (*act)(CSkinnedProbe&);
        bool enabled, pinned;
        EType type;
    } cases[] = {
        {"enabled", [](CSkinnedProbe& m) { m.EnableRagdoll(); }, true, false, EType::ST_RAGDOLL},
        {"enabled with the motor, which is the child's own",
         [](CSkinnedProbe& m)
         {
             // The motor switch is not passed on. The children become ragdolls through the
             // enabling that follows, and their own motor must read as off.
             m.EnableRagdollMotor();
             m.EnableRagdoll();
         },
         true, false, EType::ST_RAGDOLL},
        {"disabled",
         [](CSkinnedProbe& m)
         {
             m.EnableRagdoll();
             m.DisableRagdoll();
         },
         false, false, EType::ST_KEYFRAMED},
        {"disabled blended: the children at once",
         [](CSkinnedProbe& m)
         {
             m.EnableRagdoll();
             // The half second of blending belongs to the humanoid. The children turn keyframed in
             // the same call, with their blend weight at 0 and not somewhere in between.
             m.DisableRagdollBlended(0.5f);
         },
         false, false, EType::ST_KEYFRAMED},
        {"pinned", [](CSkinnedProbe& m) { m.PinRagdoll(true); }, false, true, EType::ST_KEYFRAMED},
        {"enabled while pinned leaves the children alone",
         [](CSkinnedProbe& m)
         {
             m.PinRagdoll(true);
             // A pinned humanoid does not pass the enabling on, so the children stay pinned,
             // keyframed and not enabled.
             m.EnableRagdoll();
         },
         false, true, EType::ST_KEYFRAMED},
        {"enabled, pinned and unpinned",
         [](CSkinnedProbe& m)
         {
             m.EnableRagdoll();
             m.PinRagdoll(true);
             // Unpinning returns the children to the state from before the pin, a running ragdoll,
             // without another EnableRagdoll.
             m.PinRagdoll(false);
         },
         true, false, EType::ST_RAGDOLL},
        {"only the linked ones enabled", [](CSkinnedProbe& m) { m.EnableLinkedRagdolls(); }, true, false,
         EType::ST_RAGDOLL},
        {"only the linked ones disabled",
         [](CSkinnedProbe& m)
         {
             m.EnableRagdoll();
             m.DisableLinkedRagdolls();
         },
         false, false, EType::ST_KEYFRAMED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSkinnedProbe* humanoid = Make(HumanoidPath);
        CSkinnedProbe* byPelvis = Child(PelvisChildPath, humanoid, Pelvis);
        CSkinnedProbe* byHand = Child(HandChildPath, humanoid, LHand);
        // The two children are linked with different modes, so each case also shows that the
        // switches reach a child whatever mode of the two it has.
        ASSERT_TRUE(humanoid->CreateRagdollLink(byPelvis, String("pelvis"), RMT_SYSTEM_EXPAND));
        ASSERT_TRUE(humanoid->CreateRagdollLink(byHand, String("l_hand"), RMT_SYSTEMS_ATTACHED));
        c.act(*humanoid);
        for (CSkinnedProbe* child : {byPelvis, byHand})
        {
            SCOPED_TRACE(child == byHand ? "by the hand" : "by the pelvis");
            EXPECT_EQ(child->IsRagdollEnabled(), c.enabled);
            EXPECT_EQ(child->IsRagdollPinned(), c.pinned);
            EXPECT_FALSE(child->IsRagdollMotorEnabled());
            EXPECT_EQ(TypeOf(child), c.type);
            EXPECT_EQ(child->m_blendOutWeight, c.enabled ? 1.0f : 0.0f) << "a blended stop is not the children's";
        }
        // The figures leave the world after each case, children before the humanoid they hang on,
        // so the next case's figures do not meet them at the same place.
        for (CSkinnedProbe* mesh : {byHand, byPelvis, humanoid})
            mesh->Detach(World());
    }
}

TEST_F(EntitySkinnedMeshLink, ACutEnablesTheChildrenOnTheNewPieceWhichFollowThePartFromThen)
{
    CSkinnedProbe* humanoid = Make(HumanoidPath);
    CSkinnedProbe* byPelvis = Child(PelvisChildPath, humanoid, Pelvis);
    CSkinnedProbe* byHand = Child(HandChildPath, humanoid, LHand);
    ASSERT_TRUE(humanoid->CreateRagdollLink(byPelvis, String("pelvis"), RMT_SYSTEM_EXPAND));
    ASSERT_TRUE(humanoid->CreateRagdollLink(byHand, String("l_hand"), RMT_SYSTEM_EXPAND));
    ASSERT_FALSE(byHand->IsRagdollEnabled());

    // The hand lies below the upper arm, so its bone goes to the new piece together with the child
    // linked to it. The pelvis stays with the old piece.
    const uint8_t arm = humanoid->SplitRagdollAtBone(LUpperArm, 1);
    ASSERT_NE(arm, CEntitySkinnedMesh::NoSubRagdoll);
    CEntitySkinnedMesh* part = humanoid->GetParts()[0].m_entity;
    // The humanoid's ragdoll still knows the bone after the cut, but now answers with the new
    // piece's id. The link bone kept by the child is unchanged.
    EXPECT_EQ(humanoid->GetRagdoll()->GetSubRagdollIdForBone(byHand->GetRagdoll()->GetLinkBone()), arm);
    // No enabling was asked for: the cut alone turns this child from keyframed into a ragdoll.
    EXPECT_TRUE(byHand->IsRagdollEnabled()) << "linked to the new piece";
    EXPECT_EQ(TypeOf(byHand), EType::ST_RAGDOLL);
    EXPECT_FALSE(byPelvis->IsRagdollEnabled()) << "linked to the piece that stayed";
    EXPECT_EQ(TypeOf(byPelvis), EType::ST_KEYFRAMED);

    // From now on the part's switches reach the hand's child, the
    // humanoid's the pelvis's.
    humanoid->EnableRagdoll();
    EXPECT_TRUE(byPelvis->IsRagdollEnabled());
    // The hand's child listens to the part only. The pelvis's child, enabled through the humanoid
    // just before, must not notice this call.
    part->DisableRagdoll();
    EXPECT_FALSE(byHand->IsRagdollEnabled());
    EXPECT_TRUE(byPelvis->IsRagdollEnabled());
    humanoid->PinRagdoll(true);
    EXPECT_TRUE(byPelvis->IsRagdollPinned());
    EXPECT_FALSE(byHand->IsRagdollPinned());

    // The children move with the pieces they hang on.
    Tick(10);
    const hkVector4f hand = part->GetRagdoll()->GetRigidBodyForRagdollBone(LHand)->getPosition();
    const hkaRagdollInstance* handChild = byHand->GetRagdoll()->GetSubRagdoll(0)->GetRagdollInstance();
    // The child's root bone has no body of its own while linked: it is the very body of the part's
    // hand. The pointer must be the one of the part after the cut.
    EXPECT_EQ(handChild->getRigidBodyOfBone(0), part->GetRagdoll()->GetRigidBodyForRagdollBone(LHand));
    // The next bone has its own body. Staying within 1 unit of the hand after the ticks shows that
    // it is carried along and not left behind.
    EXPECT_LT(Distance(handChild->getRigidBodyOfBone(1)->getPosition(), hand), 1.0f);
}
} // namespace
