// The ragdoll over the kit writer's three-bone ragdoll (pelvis, spine on a
// ball and socket, head on a limited hinge; capsules of mass 5) loaded
// through the physics resource: what construction gives the bodies (one
// system in which only jointed bones keep apart), the
// sub-ragdoll slots and the refusal of a 33rd, the type transitions, the
// bone queries, a keyframed piece following a moving pose, a powered one
// pulled towards a bent pose by its motors, and poses mapped from the
// animation to the ragdoll and back.
#include "engine/physics/ragdoll/PhysicsRagdoll.h"

#include "core/files/FileSystem.h"
#include "core/log/LogPriority.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/ragdoll/PhysicsRagdollHost.h"
#include "engine/physics/ragdoll/PhysicsRagdollPenetrationController.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitRagdollControllers.h"
#include "platform/havok/KitRagdollInstance.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "platform/havok/KitShapes.h"
#include "tests/engine/physics/RagdollTestSupport.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/support/GlobalStateTest.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The length of one world step. The walking test derives its distances from it too: 1.2 * kStep is
// 0.02 a frame, so 90 frames make 1.8.
constexpr float kStep = 1.0f / 60.0f;

// Holds the loaded three-bone resource and, once a test asks for it, one ragdoll over it. SetUp
// does not build the ragdoll, because some tests must read a counter first: the filter's next
// system group, or the resource's reference count.
class PhysicsRagdollTest : public CRagdollWorldTest
{
protected:
    // An ASSERT that fails in here ends SetUp and makes gtest skip the test body, while TearDown
    // still runs. The tests can therefore use m_resource and m_anim without checking them.
    void SetUp() override
    {
        CRagdollWorldTest::SetUp();
        m_resource = LoadFixture("data\\physics\\ragdoll", "ragdoll");
        ASSERT_NE(m_resource, nullptr);
        // The lookup is by name only and the cast checks nothing, so the variant called "Anim" in
        // the fixture has to be a skeleton.
        m_anim = static_cast<const hkaSkeleton*>(m_resource->GetRootLevelContainer()->findObjectByName("Anim"));
        ASSERT_NE(m_anim, nullptr);
    }

    // The ragdoll goes before the base class tears down, so its reference on the resource is
    // already given back by then.
    void TearDown() override
    {
        // Both checks are needed: m_ragdoll is null when a test never built one or has reset it,
        // and a ragdoll whose resource held none has no piece 0. Only piece 0 is detached here; a
        // test that attaches another piece must detach it itself.
        if (m_ragdoll && m_ragdoll->GetSubRagdoll(0))
            m_ragdoll->DetachSubRagdoll(0);
        m_ragdoll.reset();
        CRagdollWorldTest::TearDown();
    }

    // The returned reference dies with the next MakeRagdoll or reset. On a second call the new
    // ragdoll is constructed before the assignment destroys the old one, which is why the tests
    // that loop call m_ragdoll.reset() first.
    CPhysicsRagdoll& MakeRagdoll()
    {
        m_ragdoll = std::make_unique<CPhysicsRagdoll>(m_resource, m_anim, m_host.Mesh());
        return *m_ragdoll;
    }

    // Reads m_ragdoll, so it must have been built. Tests that make a local CPhysicsRagdoll have to
    // query that object instead.
    hkpRigidBody* Body(int bone) const { return m_ragdoll->GetRigidBodyForRagdollBone(bone); }

    // A piece made in slot id over a shallow copy of the complete instance
    // (the same bodies as piece 0); info gives the rest.
    CPhysicsSubRagdoll& CreatePiece(unsigned char id, CSubRagdollInfo info, CPhysicsSubRagdoll::EType type)
    {
        // The slot must exist already, from GetNewPart, because the result of GetSubRagdoll(id) is
        // dereferenced unchecked. info is taken by value, so the caller's copy keeps its own
        // m_ragdollInstance while this one is overwritten.
        hkaRagdollInstance* copy = hkaRagdollUtils::copyRagdollInstanceShallow(m_ragdoll->GetCompleteInstance());
        info.m_ragdollInstance = copy;
        CPhysicsSubRagdoll& piece = *m_ragdoll->GetSubRagdoll(id);
        piece.Create(info, type);
        // Gives up the reference the copy was created with. From here on the piece alone keeps the
        // instance alive, so this must come after Create.
        copy->removeReference();
        return piece;
    }

    // One frame of the physics world with the piece driven before the step.
    void Frame(const hkaPose* pose, const Matrix& world, unsigned char id = 0)
    {
        // The order matters: PreTick comes first because PrePhysicsTick is handed the
        // m_simulatedTime of this very frame, and the piece has to be driven before Tick so that
        // the step already moves the bodies by it. PostTransformTick closes the frame; the tests
        // that only attach a piece call it alone before they look for the bodies in the world.
        m_world.PreTick(kStep);
        m_ragdoll->PrePhysicsTick(m_world.m_simulatedTime, 1.0f, pose, world, id);
        m_world.Tick();
        m_world.PostTick();
        m_world.PostTransformTick();
    }

    // The hinge angle of the head on the spine.
    float HeadAngle() const
    {
        // Works only on a ragdoll whose bone 2 hangs on a limited hinge, as the cast is unchecked;
        // the construction test asserts the type. The head is passed before the spine, matching
        // the joint's order of child first, parent second.
        const hkpConstraintInstance* joint = m_ragdoll->GetConstraintForBone(2);
        const auto* hinge = static_cast<const hkpLimitedHingeConstraintData*>(joint->getData());
        return hinge->getAngleOfBodies(RelativeRotation(Body(2), Body(1)));
    }

    // Loaded anew by SetUp; the ragdoll takes one reference of its own on it while it lives.
    CHavokRes* m_resource = nullptr;
    // Points into the container of m_resource and is not owned, so it is valid only while that
    // resource is.
    const hkaSkeleton* m_anim = nullptr;
    // Null until MakeRagdoll, or until the test of the attachments puts a humanoid in its place.
    std::unique_ptr<CPhysicsRagdoll> m_ragdoll;
};

// Compares the ragdoll's own instance with the resource's, body by body: what must be a clone has
// a different address, what must be shared has the same one.
TEST_F(PhysicsRagdollTest, ConstructionClonesPowersAndTagsTheBodies)
{
    // Read before construction, since this is the number the new ragdoll will take: the bodies
    // below must carry groupBefore itself, while the counter has moved on by exactly one for all
    // three bodies together.
    const uint16_t groupBefore = m_world.m_collisionFilter->m_nextSystemGroup;
    CPhysicsRagdoll& ragdoll = MakeRagdoll();
    const hkaRagdollInstance* source = m_resource->GetHavokRagdollInstance();
    const hkaRagdollInstance* complete = ragdoll.GetCompleteInstance();
    ASSERT_NE(complete, nullptr);
    EXPECT_NE(complete, source);
    // The skeleton is the resource's own: the mappers are found by it.
    EXPECT_EQ(complete->getSkeleton(), source->getSkeleton());
    // The two mappers differ in direction: the animation skeleton is side A when mapping to the
    // ragdoll and side B when mapping back. Swapping them would still give two non-null mappers,
    // so the side is checked and not just the pointer.
    ASSERT_NE(ragdoll.GetAnimToRagdollMapper(), nullptr);
    EXPECT_EQ(ragdoll.GetAnimToRagdollMapper()->m_mapping.m_skeletonA, m_anim);
    ASSERT_NE(ragdoll.GetRagdollToAnimMapper(), nullptr);
    EXPECT_EQ(ragdoll.GetRagdollToAnimMapper()->m_mapping.m_skeletonB, m_anim);
    EXPECT_EQ(m_world.m_collisionFilter->m_nextSystemGroup, groupBefore + 1);

    ASSERT_EQ(ragdoll.GetLiveSubRagdollCount(), 1);
    const CPhysicsSubRagdoll* piece = ragdoll.GetSubRagdoll(0);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetType(), CPhysicsSubRagdoll::ST_KEYFRAMED);
    EXPECT_NE(piece->GetRigidBodyController(), nullptr);
    EXPECT_EQ(piece->GetPenetrationController(), nullptr);
    EXPECT_FALSE(piece->IsPoseValid());
    EXPECT_NE(piece->GetRagdollInstance(), complete); // a shallow copy
    // The copy is shallow: another instance object, but the very same bodies. A change made to a
    // body through one piece is therefore seen by every piece over it, which later tests rely on.
    EXPECT_EQ(piece->GetRagdollInstance()->getRigidBodyArray()[0], complete->getRigidBodyArray()[0]);
    // The size is asserted fatally because the next line indexes entry 1 of the palette.
    ASSERT_EQ(piece->GetRigidBodyController()->m_controlDataPalette.getSize(), 2);
    EXPECT_FLOAT_EQ(piece->GetRigidBodyController()->m_controlDataPalette[1].m_positionGain, 0.5f);

    for (int bone = 0; bone < 3; ++bone)
    {
        SCOPED_TRACE(bone);
        hkpRigidBody* body = Body(bone);
        ASSERT_NE(body, nullptr);
        // The resource's bodies are only a template. If the ragdoll used them directly, two
        // ragdolls of one resource would move the same bodies.
        EXPECT_NE(body, source->getRigidBodyOfBone(bone));
        const CPhysicsEntityInfo* info = ragdoll.GetEntityInfoForBone(bone);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->m_owner, m_host.Entity());
        EXPECT_EQ(info->m_ownerKind, CPhysicsEntityInfo::OWNER_SKINNED_MESH);
        // The part id is the bone's index, which leads from a body's entity info back to its bone.
        EXPECT_EQ(info->m_partId, bone);
        EXPECT_EQ(info->m_collisionCategories, 0x20000000u);
        CPhysicsCollisionFilter::SUpdateParams params;
        CPhysicsCollisionFilter::GetFilterParamsFromFilterInfo(body->getCollisionFilterInfo(), params);
        EXPECT_EQ(params.m_systemGroup, groupBefore);
        EXPECT_EQ(params.m_layer, CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_RagdollsKeyFramed));
        // Shifts bind tighter than the bitwise or, so the word is 1 + 64 + 1024 = 1089, the same
        // for all three bones.
        EXPECT_EQ(ragdoll.GetLayerWord(bone), 1 | 2 << 5 | 1 << 10);
        EXPECT_EQ(body->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
        EXPECT_GT(body->getMaxLinearVelocity(), 9.0e5f);
        // Dampings scaled by the console variables (1.0 and 2.0).
        const hkpRigidBody* original = source->getRigidBodyOfBone(bone);
        EXPECT_NEAR(body->getLinearDamping(), original->getLinearDamping(), 0.01f);
        EXPECT_NEAR(body->getAngularDamping(), 2.0f * original->getAngularDamping(), 0.02f);
    }
    // The head's hinge is powered, its motor off; the ball and socket is not.
    const auto* hinge = static_cast<const hkpLimitedHingeConstraintData*>(ragdoll.GetConstraintForBone(2)->getData());
    // Fatal, because the calls below it are valid only on a limited hinge and the cast above does
    // not check.
    ASSERT_EQ(hinge->getType(), hkpConstraintData::CONSTRAINT_TYPE_LIMITEDHINGE);
    ASSERT_NE(hinge->getMotor(), nullptr);
    EXPECT_FALSE(hinge->isMotorEnabled());
    // The limits come through the powering unchanged. The bent-pose test depends on them: its nod
    // of 0.35 lies inside -1.0 to 0.5 in either direction.
    EXPECT_FLOAT_EQ(hinge->getMinAngularLimit(), -1.0f);
    EXPECT_FLOAT_EQ(hinge->getMaxAngularLimit(), 0.5f);
}

// The ragdoll is one system: its jointed neighbours keep apart, other bones
// meet, though the keyframed layer they are on does not meet itself.
TEST_F(PhysicsRagdollTest, OnlyJointedBonesOfTheRagdollKeepApart)
{
    MakeRagdoll();
    const CPhysicsCollisionFilter& filter = *m_world.m_collisionFilter;
    const unsigned keyframed = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_RagdollsKeyFramed);
    // A precondition of the test. The keyframed layer is off against itself, so when pelvis and
    // head meet below, it can only be through the rule for bodies of one system, not through the
    // layers.
    ASSERT_FALSE(filter.isCollisionEnabled(keyframed, keyframed));
    const struct
    {
        // Pelvis and spine, then spine and head, share a joint; pelvis and head do not, and are
        // the one pair that collides.
        int a, b;
        bool meet;
    } pairs[] = {{0, 1, false}, {1, 2, false}, {0, 2, true}};
    for (const auto& pair : pairs)
        EXPECT_EQ(bool(filter.isCollisionEnabled(Body(pair.a)->getCollisionFilterInfo(),
                                                 Body(pair.b)->getCollisionFilterInfo())),
                  pair.meet)
            << pair.a << " with " << pair.b;
}

// Follows two counts through the ragdoll's life: the resource's reference, and a head body kept
// alive past the ragdoll.
TEST_F(PhysicsRagdollTest, DestructionGivesBackTheResourceAndTheBodies)
{
    // Taken before MakeRagdoll, so that the ragdoll's own reference shows as exactly one more and
    // its release as a return to this number.
    const int references = m_resource->GetRefCount();
    MakeRagdoll();
    EXPECT_EQ(m_resource->GetRefCount(), references + 1);
    m_ragdoll->AttachSubRagdoll(0);
    // Attaching only queues the bodies. This tick puts them into the world, so that the detach
    // below has something to take out.
    m_world.PostTransformTick();
    hkpRigidBody* head = Body(2);
    // The extra reference keeps the head readable after the ragdoll has dropped its own.
    head->addReference();
    m_ragdoll->DetachSubRagdoll(0);
    m_ragdoll.reset();
    EXPECT_EQ(m_resource->GetRefCount(), references);
    // The user data led to the entity info that the ragdoll handed out for this bone. A body that
    // outlives the ragdoll must not go on pointing at it, so it is cleared to zero.
    EXPECT_EQ(head->getUserData(), 0u);
    EXPECT_FALSE(m_world.IsAddedToWorld(head));
    head->removeReference();
}

// With a box resource there is no instance, no piece and no skeleton to ask. Each query must then
// give its own neutral answer, so callers need no check for a failed load first.
TEST_F(PhysicsRagdollTest, AResourceWithoutARagdollLeavesEveryQueryEmpty)
{
    CHavokRes* box = LoadFixture("data\\physics\\box", "box");
    ASSERT_NE(box, nullptr);
    const int references = box->GetRefCount();
    CPhysicsRagdoll ragdoll(box, m_anim, m_host.Mesh());
    // A failed construction keeps no reference on the resource.
    EXPECT_EQ(box->GetRefCount(), references);
    const std::vector<std::string> errors = m_recorder.Texts(LOG_ERROR);
    // Exactly one error, and fatal if not, because the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Failed to load data\\physics\\box"), std::string::npos) << errors[0];
    EXPECT_EQ(ragdoll.GetSubRagdoll(0), nullptr);
    EXPECT_EQ(ragdoll.GetLiveSubRagdollCount(), 0);
    EXPECT_EQ(ragdoll.GetSubRagdollIdForBone(0), CPhysicsRagdoll::NO_SUB_RAGDOLL);
    EXPECT_EQ(ragdoll.GetRigidBodyForRagdollBone(0), nullptr);
    EXPECT_EQ(ragdoll.GetEntityInfoForBone(0), nullptr);
    EXPECT_EQ(ragdoll.GetConstraintForBone(1), nullptr);
    EXPECT_EQ(ragdoll.GetBBoxOfBone(0), Box::Empty());
    EXPECT_EQ(ragdoll.GetRootBone(0), -1);
    EXPECT_EQ(ragdoll.GetBoneMass(0), 0.0f);
    EXPECT_EQ(ragdoll.GetBoneName(0), String());
    EXPECT_EQ(ragdoll.GetBoneByName("spine"), -1);
    // This one falls back to bone 0 and not to -1, the same answer an unmapped animation bone gets
    // from a working ragdoll. It cannot be used to find out whether a mapping exists.
    EXPECT_EQ(ragdoll.GetRagdollBoneForAnimBone(2), 0);
    EXPECT_EQ(ragdoll.GetRootBoneVelocity(), 0.0f);
    EXPECT_FALSE(ragdoll.IsUnderPenetrationControl(0));
}

// Asks each query about all three bones and then about ids just outside the range, -1 and 3, where
// the answer has to be a neutral value.
TEST_F(PhysicsRagdollTest, BoneQueriesAnswerForTheFixture)
{
    CPhysicsRagdoll& ragdoll = MakeRagdoll();
    const hkaRagdollInstance* complete = ragdoll.GetCompleteInstance();
    // Bodies stand at the bones' reference places.
    const struct
    {
        // The pelvis has no joint, so the joint of bone n is at index n - 1 of the constraint
        // array: the spine's at 0, the head's at 1.
        int bone;
        const char* name;
        int parent;
        float z;
        int constraint; // index in the complete instance, -1 none
    } bones[] = {{0, "pelvis", -1, 1.0f, -1}, {1, "spine", 0, 1.3f, 0}, {2, "head", 1, 1.7f, 1}};
    for (const auto& row : bones)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ragdoll.GetBoneName(row.bone), String(row.name));
        EXPECT_EQ(ragdoll.GetBoneByName(row.name), row.bone);
        EXPECT_EQ(ragdoll.GetParentBone(row.bone), row.parent);
        EXPECT_FLOAT_EQ(ragdoll.GetBoneMass(row.bone), 5.0f);
        EXPECT_NEAR(ragdoll.GetCenterOfMass(row.bone).z, row.z, 1e-5f);
        EXPECT_EQ(ragdoll.GetSubRagdollIdForBone(row.bone), 0);
        EXPECT_EQ(ragdoll.GetRagdollInstanceForBone(row.bone), ragdoll.GetSubRagdoll(0)->GetRagdollInstance());
        EXPECT_EQ(ragdoll.GetSubRagdollIdForRigidBody(Body(row.bone)), 0);
        EXPECT_EQ(ragdoll.GetRootBone(row.bone), 0);
        EXPECT_EQ(ragdoll.GetConstraintForBone(row.bone),
                  row.constraint < 0 ? nullptr : complete->getConstraintArray()[row.constraint]);
        const Quaternion rotation = ragdoll.GetRotationOfBone(row.bone);
        // Checking w alone is enough for a unit quaternion: when w is 1, x, y and z must be 0 and
        // the body is unturned.
        EXPECT_NEAR(rotation.w, 1.0f, 1e-6f);
    }
    EXPECT_EQ(ragdoll.GetBoneByName("tail"), -1);
    EXPECT_EQ(ragdoll.GetSubRagdollIdForBone(-1), CPhysicsRagdoll::NO_SUB_RAGDOLL);
    EXPECT_EQ(ragdoll.GetSubRagdollIdForBone(3), CPhysicsRagdoll::NO_SUB_RAGDOLL);
    // The resource's pelvis looks the same but is not the ragdoll's clone, so the search by body
    // must not find it.
    EXPECT_EQ(ragdoll.GetSubRagdollIdForRigidBody(m_resource->GetHavokRagdollInstance()->getRigidBodyOfBone(0)),
              CPhysicsRagdoll::NO_SUB_RAGDOLL);
    // One bit for each bone that has a body: bits 0, 1 and 2 make 0x7.
    EXPECT_EQ(CPhysicsRagdoll::GetBonesMask(complete), 0x7u);
    // Without a bone the answer is the pelvis's centre at 1.0, not a mean over the bodies, which
    // would be (1.0 + 1.3 + 1.7) / 3 = 1.33.
    EXPECT_NEAR(ragdoll.GetCenterOfMass().z, 1.0f, 1e-5f);

    // The box holds all three capsules (radius 0.12, half length 0.1).
    const Box box = ragdoll.GetBBoxOfBone(1);
    // Asked for the spine, the box spans the whole piece. Each upright capsule reaches 0.1 + 0.12
    // = 0.22 from its centre, so it runs from 0.78 below the pelvis to 1.92 above the head, and
    // 0.12 to each side.
    EXPECT_NEAR(box.min.x, -0.12f, 1e-4f);
    EXPECT_NEAR(box.max.y, 0.12f, 1e-4f);
    EXPECT_NEAR(box.min.z, 1.0f - 0.22f, 1e-4f);
    EXPECT_NEAR(box.max.z, 1.7f + 0.22f, 1e-4f);
    EXPECT_EQ(ragdoll.GetBBoxOfBone(3), Box::Empty());

    // Animation bones: root, pelvis, spine, neck, head; the root maps to
    // nothing, the neck through its parent, the spine.
    const int ragdollBoneOf[] = {0, 0, 1, 1, 2};
    for (int animBone = 0; animBone < 5; ++animBone)
        EXPECT_EQ(ragdoll.GetRagdollBoneForAnimBone(animBone), ragdollBoneOf[animBone]) << animBone;
    // The bone query above answers 0 for the animation root, the same as for the pelvis. Only the
    // body query tells the two apart: null for a bone that neither is mapped nor has a mapped
    // ancestor.
    EXPECT_EQ(ragdoll.GetRigidBodyForAnimBone(0), nullptr);
    EXPECT_EQ(ragdoll.GetRigidBodyForAnimBone(3), Body(1));
    EXPECT_EQ(ragdoll.GetAnimParentBone(3), 2);
    EXPECT_EQ(ragdoll.GetAnimParentBone(0), -1);
    // The inverse of ragdollBoneOf: the root appears under bone 0 because of the fallback, the
    // neck under the spine because of its parent.
    const std::vector<std::vector<int>> animBonesOf = {{0, 1}, {2, 3}, {4}};
    for (int bone = 0; bone < 3; ++bone)
    {
        CPhysicsRagdoll::TBoneList list;
        ragdoll.GetAnimBonesForRagdollBone(bone, list);
        EXPECT_EQ(Ints(list), animBonesOf[size_t(bone)]) << bone;
    }
    // The children come first and the parent last, so the spine gives the head, 2, before the
    // pelvis, 0. The comparison depends on that order.
    const std::vector<std::vector<int>> neighboursOf = {{1}, {2, 0}, {1}};
    for (int bone = 0; bone < 3; ++bone)
    {
        CPhysicsRagdoll::TBoneList list;
        ragdoll.GetNeighboringRagdollBones(bone, list);
        EXPECT_EQ(Ints(list), neighboursOf[size_t(bone)]) << bone;
    }

    EXPECT_EQ(ragdoll.GetRootBoneVelocity(), 0.0f);
    // The query gives the length of the velocity: 3, 4, 0 has length 5.
    Body(0)->setLinearVelocity(hkVector4f(3.0f, 4.0f, 0.0f));
    EXPECT_NEAR(ragdoll.GetRootBoneVelocity(), 5.0f, 1e-5f);
    ragdoll.SetBoneTranslationLocked(1, true);
    EXPECT_TRUE(ragdoll.GetRagdollSkeleton()->m_bones[1].m_lockTranslation);
    // The construction test shows that the skeleton belongs to the resource, so the lock would
    // outlast this ragdoll. It is put back.
    ragdoll.SetBoneTranslationLocked(1, false);
}

// The query needs nothing but the parent indices of a skeleton, so a bare instance without bodies
// or joints is enough and no ragdoll is built.
TEST_F(PhysicsRagdollTest, DistanceBetweenBonesCountsDepthsAcrossBranches)
{
    // root - a - b, root - c
    hkaSkeleton* skeleton = KitWriter::MakeSkeleton(
        "Tree", {{"root", -1, {0, 0, 0}}, {"a", 0, {0, 0, 1}}, {"b", 1, {0, 0, 1}}, {"c", 0, {1, 0, 0}}});
    // The map still needs one entry for each of the four bones; -1 says that a bone has no body.
    hkaRagdollInstance* instance =
        new hkaRagdollInstance(hkArray<hkpRigidBody*>(), hkArray<hkpConstraintInstance*>(), skeleton,
                               []
                               {
                                   hkArray<int> map;
                                   map.setSize(4, -1);
                                   return map;
                               }());
    const struct
    {
        // On one branch the distance is the number of steps between the bones. Across branches the
        // depths are added, with the root itself counting as 1: c to a gives 2 + 2 = 4, although
        // only two joints lie between them. Index 4 is one past the last bone and gives -1, as
        // does a negative one.
        int a, b, distance;
    } cases[] = {
        {2, 0, 2}, // up to an ancestor
        {0, 2, 2}, // down to a descendant
        {1, 1, 0}, // itself
        {2, 3, 5}, // branches: depth 3 + depth 2, not the path of 3
        {3, 1, 4}, {2, 4, -1}, {-1, 0, -1},
    };
    for (const auto& row : cases)
        EXPECT_EQ(CPhysicsRagdoll::GetDistanceBetweenBones(instance, row.a, row.b), row.distance) << row.a << row.b;
    // Both objects were created here, so the test gives back both creation references.
    instance->removeReference();
    skeleton->removeReference();
}

// GetNewPart takes the lowest free slot and adds a new one only when none is free. Destroyed
// pieces leave their slot in place, with its type unset and its bit set in the free mask.
TEST_F(PhysicsRagdollTest, SlotsAreReusedLowestFirstAndAThirtyThirdIsRefused)
{
    CPhysicsRagdoll& ragdoll = MakeRagdoll();
    // Fills a slot that GetNewPart has just handed out. The pieces share the bodies of piece 0,
    // which does not matter here since only the slots are looked at.
    const auto addPiece = [&](unsigned char id) { CreatePiece(id, CSubRagdollInfo(), CPhysicsSubRagdoll::ST_RAGDOLL); };
    EXPECT_EQ(ragdoll.GetNewPart(), 1);
    addPiece(1);
    EXPECT_EQ(ragdoll.GetNewPart(), 2);
    addPiece(2);
    EXPECT_EQ(ragdoll.GetNewPart(), 3);
    addPiece(3);
    ragdoll.DestroySubRagdoll(3);
    ragdoll.DestroySubRagdoll(1);
    EXPECT_EQ(ragdoll.GetSubRagdoll(1)->GetType(), CPhysicsSubRagdoll::ST_UNSET);
    // Slots 1 and 3 are free: bits 1 and 3 make 2 + 8 = 0xa. The next two requests use them up
    // from the lowest, and only the third adds slot 4.
    EXPECT_EQ(ragdoll.GetFreeSlots(), 0xau);
    EXPECT_EQ(ragdoll.GetNewPart(), 1);
    EXPECT_EQ(ragdoll.GetNewPart(), 3);
    EXPECT_EQ(ragdoll.GetNewPart(), 4);

    // Ids stay below the free-slot mask's width.
    for (unsigned id = 5; id < CPhysicsRagdoll::MAX_SUB_RAGDOLLS; ++id)
        ASSERT_EQ(ragdoll.GetNewPart(), id);
    EXPECT_TRUE(m_recorder.Texts(LOG_WARNING).empty());
    // The refusal adds no slot and logs one warning; the check just before shows that none of the
    // successful requests logged.
    EXPECT_EQ(ragdoll.GetNewPart(), CPhysicsRagdoll::NO_SUB_RAGDOLL);
    EXPECT_EQ(ragdoll.GetSubRagdollCount(), CPhysicsRagdoll::MAX_SUB_RAGDOLLS);
    EXPECT_EQ(m_recorder.Texts(LOG_WARNING).size(), 1u);
    // A slot past the mask cannot be marked free: slot 31 is the last one.
    ragdoll.DestroySubRagdoll(2);
    // With all slots in use, the one just destroyed is the only candidate, and taking it leaves
    // the mask empty.
    EXPECT_EQ(ragdoll.GetNewPart(), 2);
    EXPECT_EQ(ragdoll.GetFreeSlots(), 0u);
}

// Follows one instance from slot 0 to slot 3 and back. Its pointer is the witness that the piece
// itself moved and was not made anew.
TEST_F(PhysicsRagdollTest, SubRagdollIdsMoveToFreeSlotsAndSwapWithUsedOnes)
{
    CPhysicsRagdoll& ragdoll = MakeRagdoll();
    const hkaRagdollInstance* instance = ragdoll.GetSubRagdoll(0)->GetRagdollInstance();
    // Slot 3 does not exist yet, so the list grows to four. The old slot and the two in between
    // are left free: bits 0, 1 and 2 make 0x7.
    ragdoll.SetSubRagdollId(0, 3);
    ASSERT_EQ(ragdoll.GetSubRagdollCount(), 4u);
    EXPECT_EQ(ragdoll.GetSubRagdoll(3)->GetRagdollInstance(), instance);
    EXPECT_EQ(ragdoll.GetSubRagdoll(3)->GetType(), CPhysicsSubRagdoll::ST_KEYFRAMED);
    EXPECT_EQ(ragdoll.GetSubRagdoll(0)->GetType(), CPhysicsSubRagdoll::ST_UNSET);
    EXPECT_EQ(ragdoll.GetFreeSlots(), 0x7u);
    // The lookup by bone finds the piece under its new id.
    EXPECT_EQ(ragdoll.GetSubRagdollIdForBone(2), 3);

    // Into a used slot: the two swap, penetration control follows its piece.
    ragdoll.GetSubRagdoll(3)->SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
    // Turning the piece into a free ragdoll gave it a penetration controller. Without one, the
    // swap below would not show whether the controller moves along.
    ASSERT_NE(ragdoll.GetSubRagdoll(3)->GetPenetrationController(), nullptr);
    // Slot 0 is the lowest of the three free ones, so it is the one handed out.
    ASSERT_EQ(ragdoll.GetNewPart(), 0);
    const hkaRagdollInstance* copy =
        CreatePiece(0, CSubRagdollInfo(), CPhysicsSubRagdoll::ST_KEYFRAMED).GetRagdollInstance();
    ragdoll.SetSubRagdollId(3, 0);
    EXPECT_EQ(ragdoll.GetSubRagdoll(0)->GetRagdollInstance(), instance);
    EXPECT_EQ(ragdoll.GetSubRagdoll(3)->GetRagdollInstance(), copy);
    ASSERT_NE(ragdoll.GetSubRagdoll(0)->GetPenetrationController(), nullptr);
    // The controller stores the id of its piece. After a swap it must be told the new one, or it
    // would look after the piece that now sits in slot 3.
    EXPECT_EQ(ragdoll.GetSubRagdoll(0)->GetPenetrationController()->GetSubRagdollId(), 0);
    EXPECT_EQ(ragdoll.GetSubRagdoll(3)->GetPenetrationController(), nullptr);

    EXPECT_TRUE(m_recorder.Texts(LOG_WARNING).empty());
    // The last slot is 31, so 32 is refused with a warning, and neither the list nor the pieces
    // change.
    ragdoll.SetSubRagdollId(0, 32);
    EXPECT_EQ(m_recorder.Texts(LOG_WARNING).size(), 1u);
    EXPECT_EQ(ragdoll.GetSubRagdollCount(), 4u);
    EXPECT_EQ(ragdoll.GetSubRagdoll(0)->GetRagdollInstance(), instance);
    ragdoll.DestroySubRagdoll(3);
}

// Each row builds a fresh ragdoll, brings a second piece into the type "from", switches it to
// "to", and compares the piece, the head's motor and the three bodies with the row.
TEST_F(PhysicsRagdollTest, TypeTransitionsSetMotionLayersControllersAndSlowMotion)
{
    using EType = CPhysicsSubRagdoll::EType;
    const unsigned freeLayer = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_Ragdolls);
    const unsigned keyframedLayer = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_RagdollsKeyFramed);
    const struct
    {
        EType from, to;
        int pinned;
        hkpMotion::MotionType motion; // of the bodies but the pinned one
        bool controller, penetration, motors;
        unsigned layer;
        // With the factors 0.5 and 4.0 and the console variable at 1, a free body gets 0.5 * 1 * 4
        // + 1 = 3; a keyframed or pinned one stays at 1.
        float slowMotion; // entity info's factor: a * p_slow_mo * b + 1
        // A free body weighs 5 * 3 = 15 and a keyframed one 5, and the sum is divided by 3 in
        // every case. All free: 45 / 3 = 15. One pinned: (15 + 15 + 5) / 3 = 35 / 3. All
        // keyframed: 15 / 3 = 5.
        float mass;       // GetMass of three bodies of mass 5
    } cases[] = {
        {EType::ST_KEYFRAMED, EType::ST_RAGDOLL, -1, hkpMotion::MOTION_BOX_INERTIA, false, true, false, freeLayer,
         1.0f + 0.5f * 4.0f, 15.0f},
        {EType::ST_KEYFRAMED, EType::ST_RAGDOLL, 1, hkpMotion::MOTION_BOX_INERTIA, false, true, false, freeLayer, 3.0f,
         35.0f / 3.0f},
        {EType::ST_KEYFRAMED, EType::ST_POWERED, -1, hkpMotion::MOTION_BOX_INERTIA, false, true, false, freeLayer, 3.0f,
         15.0f},
        {EType::ST_KEYFRAMED, EType::ST_UNSET, -1, hkpMotion::MOTION_BOX_INERTIA, false, true, false, freeLayer, 3.0f,
         15.0f},
        {EType::ST_RAGDOLL, EType::ST_KEYFRAMED, -1, hkpMotion::MOTION_KEYFRAMED, true, false, false, keyframedLayer,
         1.0f, 5.0f},
        {EType::ST_POWERED, EType::ST_RAGDOLL, -1, hkpMotion::MOTION_BOX_INERTIA, false, true, false, freeLayer, 3.0f,
         15.0f},
        {EType::ST_POWERED, EType::ST_KEYFRAMED, 2, hkpMotion::MOTION_KEYFRAMED, true, false, false, keyframedLayer,
         1.0f, 5.0f},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(testing::Message() << int(row.from) << " -> " << int(row.to) << " pinned " << row.pinned);
        // Destroys the last row's ragdoll before the next is constructed.
        m_ragdoll.reset();
        CPhysicsRagdoll& ragdoll = MakeRagdoll();
        // A second piece over the same bodies, with slow-motion factors and
        // the pin.
        ASSERT_EQ(ragdoll.GetNewPart(), 1);
        CSubRagdollInfo info;
        info.m_slowMotionA = 0.5f;
        info.m_slowMotionB = 4.0f;
        info.m_pinnedBone = row.pinned;
        CPhysicsSubRagdoll& piece = CreatePiece(1, info, CPhysicsSubRagdoll::ST_KEYFRAMED);
        piece.SetType(row.from);
        // Setting the type to powered does not start the motors, so they are started by hand.
        // Otherwise the rows that leave the powered type would find them off already and prove
        // nothing.
        if (row.from == CPhysicsSubRagdoll::ST_POWERED)
            hkaRagdollPoweredConstraintController::startMotors(piece.GetRagdollInstance());

        piece.SetType(row.to);
        EXPECT_EQ(piece.GetType(), row.to);
        // Slow motion weighs the bodies by its factor; the piece's mass
        // divides by the stored factor whatever the type.
        EXPECT_NEAR(piece.GetMass(), row.mass, 1e-4f);
        EXPECT_EQ(piece.GetRigidBodyController() != nullptr, row.controller);
        EXPECT_EQ(piece.GetPenetrationController() != nullptr, row.penetration);
        const auto* hinge =
            static_cast<const hkpLimitedHingeConstraintData*>(ragdoll.GetConstraintForBone(2)->getData());
        // Off in each row: leaving the powered type stops the motors, and entering it does not yet
        // run them.
        EXPECT_EQ(bool(hinge->isMotorEnabled()), row.motors);
        for (int bone = 0; bone < 3; ++bone)
        {
            SCOPED_TRACE(bone);
            const hkpRigidBody* body = Body(bone);
            const CPhysicsEntityInfo* info = ragdoll.GetEntityInfoForBone(bone);
            // The pin makes a difference only in a piece that is not keyframed. In the row that
            // ends keyframed with bone 2 pinned, the bone is checked like the others.
            if (bone == row.pinned && row.to != CPhysicsSubRagdoll::ST_KEYFRAMED)
            {
                // The pinned bone keeps the keyframed motion and layer.
                EXPECT_EQ(body->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
                EXPECT_EQ(body->getCollisionFilterInfo() & 31u, keyframedLayer);
                EXPECT_FLOAT_EQ(info->m_slowMotionFactor, 1.0f);
                continue;
            }
            EXPECT_EQ(body->getMotionType(), row.motion);
            // The low five bits of the filter info hold the layer.
            EXPECT_EQ(body->getCollisionFilterInfo() & 31u, row.layer);
            EXPECT_FLOAT_EQ(info->m_slowMotionFactor, row.slowMotion);
        }
    }
}

// Drives the attached piece for a second and a half and then compares the bodies with the place
// the pose has reached.
TEST_F(PhysicsRagdollTest, KeyframedPieceFollowsAMovingPose)
{
    CPhysicsRagdoll& ragdoll = MakeRagdoll();
    ragdoll.AttachSubRagdoll(0);
    const hkaPose pose(m_anim);
    // The entity walks along x at 1.2 per second.
    for (int frame = 1; frame <= 90; ++frame)
        Frame(&pose, Matrix::Translation(Vec3(1.2f * kStep * float(frame), 0.0f, 0.0f)));
    // 1.2 * 90 / 60 = 1.8. The tolerance of 0.05 on x is two and a half frames of walking, so a
    // small lag behind the pose is allowed but not one that grows.
    const float x = 1.2f * kStep * 90.0f;
    const float heights[] = {1.0f, 1.3f, 1.7f};
    for (int bone = 0; bone < 3; ++bone)
    {
        SCOPED_TRACE(bone);
        const hkVector4f position = Body(bone)->getPosition();
        EXPECT_NEAR(position(0), x, 0.05f);
        EXPECT_NEAR(position(1), 0.0f, 0.02f);
        EXPECT_NEAR(position(2), heights[bone], 0.05f);
        EXPECT_EQ(Body(bone)->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
    }
    // No test code set the pose here; driving the piece is what made it valid.
    EXPECT_TRUE(ragdoll.GetSubRagdoll(0)->IsPoseValid());
}

// The velocity that carries a body to its target is a distance over a time. With a time of 0 that
// would be infinite or not a number, so the drive must leave the bodies alone.
TEST_F(PhysicsRagdollTest, AFrameWithoutSimulatedTimeDrivesNothing)
{
    // A powered piece holding its pinned pelvis where the pose puts it: no
    // velocity reaches a pose in no time.
    CPhysicsRagdoll& ragdoll = MakeRagdoll();
    ASSERT_EQ(ragdoll.GetNewPart(), 1);
    CSubRagdollInfo info;
    info.m_pinnedBone = 0;
    // Both pieces use the same bodies. The switch to powered frees the spine and the head, while
    // the pinned pelvis stays keyframed and is the body this piece would drive to the pose.
    CreatePiece(1, info, CPhysicsSubRagdoll::ST_KEYFRAMED).SetType(CPhysicsSubRagdoll::ST_POWERED);
    const hkaPose pose(m_anim);
    for (const unsigned char id : {0, 1})
    {
        // The target is 1.0 away along x, so any attempt to follow it would show as a velocity.
        ragdoll.PrePhysicsTick(0.0f, 1.0f, &pose, Matrix::Translation(Vec3(1.0f, 0.0f, 0.0f)), id);
        for (int bone = 0; bone < 3; ++bone)
        {
            EXPECT_EQ(Body(bone)->getLinearVelocity().length3(), 0.0f) << int(id) << " " << bone;
            EXPECT_EQ(Body(bone)->getAngularVelocity().length3(), 0.0f) << int(id) << " " << bone;
        }
    }
    ragdoll.DestroySubRagdoll(1);
}

TEST_F(PhysicsRagdollTest, PenetrationControlEndsTwoStepsAfterItIsArmed)
{
    // A free piece on its own: nothing keyframed pushes it and its layer does
    // not meet the keyframed ragdolls', so once the countdown has run out and
    // nothing penetrates, the controller goes.
    CPhysicsRagdoll& ragdoll = MakeRagdoll();
    CPhysicsSubRagdoll& piece = *ragdoll.GetSubRagdoll(0);
    // The change of type is what arms the controller, with the countdown at 2.
    piece.SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
    ragdoll.AttachSubRagdoll(0);
    const hkaPose pose(m_anim);
    const struct
    {
        // The countdown goes 2, 1, 0 over the first two frames, and the controller is still there
        // when it reaches 0. The third frame finds it at 0 with nothing penetrating and removes
        // the controller.
        int countdown; // after the frame
        bool controlled;
    } frames[] = {{1, true}, {0, true}, {0, false}, {0, false}};
    for (const auto& frame : frames)
    {
        Frame(&pose, Matrix::Identity());
        EXPECT_EQ(piece.GetPenetrationCountdown(), frame.countdown);
        EXPECT_EQ(ragdoll.IsUnderPenetrationControl(1), frame.controlled);
    }
    // Armed again: two more steps.
    EXPECT_TRUE(piece.EnablePenetrationControl());
    EXPECT_EQ(piece.GetPenetrationCountdown(), 2);
    EXPECT_FALSE(piece.EnablePenetrationControl()); // one controller at a time
}

// Runs the same bent pose through a powered and a free piece. The free one is the control: it
// shows that the bend comes from the motors and not from the joints or the world.
TEST_F(PhysicsRagdollTest, PoweredPieceIsPulledTowardsABentPose)
{
    // Without gravity the joints move only by their motors.
    m_world.SetGravity(0.0f);
    hkaPose bent(m_anim);
    hkQuaternionf nod;
    nod.setAxisAngle(hkVector4f(1.0f, 0.0f, 0.0f), 0.35f);
    // The transform is read, given a new rotation and written back, so the head keeps its
    // reference translation. Animation bone 4 is the head; the neck above it stays unturned, so
    // the nod is also the head's rotation relative to the spine.
    hkQsTransformf head = bent.getBoneLocalSpace(4);
    head.m_rotation = nod;
    bent.setBoneLocalSpace(4, head);

    for (const CPhysicsSubRagdoll::EType type : {CPhysicsSubRagdoll::ST_POWERED, CPhysicsSubRagdoll::ST_RAGDOLL})
    {
        SCOPED_TRACE(int(type));
        m_ragdoll.reset();
        CPhysicsRagdoll& ragdoll = MakeRagdoll();
        ragdoll.GetSubRagdoll(0)->SetType(type);
        ragdoll.AttachSubRagdoll(0);
        // Two seconds of simulation, time for the motors to settle.
        for (int frame = 0; frame < 120; ++frame)
            Frame(&bent, Matrix::Identity());
        // The wanted angle is taken through the same hinge function as the measured one, so the
        // test does not depend on the sign the hinge gives to a turn about x.
        const float target =
            static_cast<const hkpLimitedHingeConstraintData*>(ragdoll.GetConstraintForBone(2)->getData())
                ->getAngleOfBodies(nod);
        if (type == CPhysicsSubRagdoll::ST_POWERED)
            EXPECT_NEAR(HeadAngle(), target, 0.08f);
        else
            EXPECT_NEAR(HeadAngle(), 0.0f, 0.02f);
        // The piece has to be out of the world before the next round resets the ragdoll.
        ragdoll.DetachSubRagdoll(0);
    }
}

// Sends a posed skeleton to the bodies and back, once through the piece and once through the
// ragdoll. The humanoid row has animation bones without a body, so its mapping has gaps to bridge.
TEST_F(PhysicsRagdollTest, PosesMapFromAnimationToRagdollAndBack)
{
    struct STurn
    {
        const char* bone; // an animation bone
        float axis[3];
        float angle;
    };
    // Posed keyframes: the spine leans, the head nods, a forearm bends.
    const struct
    {
        const char* fixture;
        const char* skeleton;
        std::vector<STurn> turns;
    } cases[] = {
        {"ragdoll", "Anim", {{"spine", {0, 1, 0}, 0.3f}, {"head", {1, 0, 0}, -0.4f}}},
        {"humanoid",
         "Humanoid",
         {{"spine1", {0, 1, 0}, 0.3f}, {"head", {1, 0, 0}, -0.4f}, {"l_forearm", {0, 0, 1}, 0.6f}}},
    };
    // The same place in two forms: the ragdoll's own methods take a Matrix, those of the piece an
    // hkQsTransformf. If the two differ, the second half of the test fails.
    const Matrix world = Matrix::Translation(Vec3(2.0f, -1.0f, 0.5f));
    hkQsTransformf transform;
    transform.setIdentity();
    transform.m_translation.set(2.0f, -1.0f, 0.5f);
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.fixture);
        // The prefix gives each fixture a path of its own, apart from the one SetUp has already
        // loaded.
        CHavokRes* resource = LoadFixture(std::string("data\\physics\\map_") + row.fixture, row.fixture);
        ASSERT_NE(resource, nullptr);
        const hkaSkeleton* anim = FindKitSkeleton(resource, row.skeleton);
        ASSERT_NE(anim, nullptr);
        CPhysicsRagdoll ragdoll(resource, anim, m_host.Mesh());
        CPhysicsSubRagdoll& piece = *ragdoll.GetSubRagdoll(0);
        piece.SetType(CPhysicsSubRagdoll::ST_POWERED);
        hkaPose posed(anim);
        for (const STurn& turn : row.turns)
        {
            const int bone = hkaSkeletonUtils::findBoneWithName(*anim, turn.bone);
            ASSERT_GE(bone, 0) << turn.bone;
            hkQsTransformf local = posed.getBoneLocalSpace(bone);
            // Replaces the bone's reference rotation and does not add to it; its translation
            // stays.
            local.m_rotation.setAxisAngle(hkVector4f(turn.axis[0], turn.axis[1], turn.axis[2]), turn.angle);
            posed.setBoneLocalSpace(bone, local);
        }

        // Animation to the bodies, sampled back and mapped onto the
        // animation: every mapped animation bone where it was.
        piece.SetAnimationPose(&posed, transform, false);
        // Reads the bodies back into the piece's pose. mapped starts as the plain reference pose,
        // so the turned bones can match only if the mapping wrote them.
        piece.SamplePose(transform);
        hkaPose mapped(anim);
        piece.MapPose(&mapped, false);
        int compared = 0;
        for (const auto& mapping : ragdoll.GetRagdollToAnimMapper()->m_mapping.m_simpleMappings)
        {
            SCOPED_TRACE(anim->m_bones[mapping.m_boneB].m_name.cString());
            EXPECT_TRUE(mapped.getSyncedPoseModelSpace()[mapping.m_boneB].isApproximatelyEqual(
                posed.getSyncedPoseModelSpace()[mapping.m_boneB], 1e-4f));
            ++compared;
        }
        // Without this count an empty mapping list would pass, since the loop would compare
        // nothing. There has to be one mapping for each ragdoll bone.
        EXPECT_EQ(compared, ragdoll.GetRagdollSkeleton()->m_bones.getSize());

        // The ragdoll's bodies through the animation and back: unchanged.
        const hkArray<hkpRigidBody*>& bodies = ragdoll.GetCompleteInstance()->getRigidBodyArray();
        // Copies of the places, because the calls below move these same bodies.
        std::vector<hkQsTransformf> before;
        for (const hkpRigidBody* body : bodies)
            before.push_back(hkQsTransformf(body->getPosition(), body->getRotation()));
        ragdoll.MapAnimToRagdollPose(&mapped, world, 0);
        hkaPose again(anim);
        ragdoll.MapRagdollToAnimPose(&again, world, 0);
        piece.SetAnimationPose(&again, transform, false);
        for (int i = 0; i < bodies.getSize(); ++i)
        {
            SCOPED_TRACE(bodies[i]->getName());
            EXPECT_TRUE(hkQsTransformf(bodies[i]->getPosition(), bodies[i]->getRotation())
                            .isApproximatelyEqual(before[size_t(i)], 1e-4f));
        }
    }
}

// Calls SetAnimationPose twice with velocities asked for. Only the second call has a valid earlier
// pose to measure from.
TEST_F(PhysicsRagdollTest, PosesPlacedWithVelocitiesOnlyOnceThePoseIsValid)
{
    CPhysicsRagdoll& ragdoll = MakeRagdoll();
    CPhysicsSubRagdoll& piece = *ragdoll.GetSubRagdoll(0);
    piece.SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
    const hkaPose pose(m_anim);
    hkQsTransformf place;
    place.setIdentity();
    place.m_translation.set(1.0f, 0.0f, 0.0f);
    // Not valid yet: placed, at rest.
    ASSERT_FALSE(piece.IsPoseValid());
    // Without a valid pose there is no meaningful distance to the new place. A velocity taken from
    // it would fling the piece off, so the bodies are set down at rest, and the pose counts as
    // valid from now on.
    piece.SetAnimationPose(&pose, place, true);
    EXPECT_TRUE(piece.IsPoseValid());
    EXPECT_NEAR(Body(0)->getPosition()(0), 1.0f, 1e-5f);
    EXPECT_EQ(Body(0)->getLinearVelocity().length3(), 0.0f);
    // Valid: moved 0.1 in the mesh's time delta of a sixtieth.
    place.m_translation.set(1.1f, 0.0f, 0.0f);
    piece.SetAnimationPose(&pose, place, true);
    for (int bone = 0; bone < 3; ++bone)
    {
        EXPECT_NEAR(Body(bone)->getPosition()(0), 1.1f, 1e-5f) << bone;
        // 0.1 in 1/60 of a second is 6.0. The whole figure is shifted without turning, so all
        // three bodies get the same speed.
        EXPECT_NEAR(Body(bone)->getLinearVelocity()(0), 6.0f, 0.01f) << bone;
    }

    // Reinitialize starts again from the mesh's pose and world matrix.
    m_host.m_pose = &pose;
    m_host.m_world = Matrix::Translation(Vec3(0.0f, 2.0f, 0.0f));
    // Takes pose and matrix from the host and not from the caller, which is why both are set just
    // above. The head lands at y = 2 at its usual height of 1.7, and nothing of the earlier x =
    // 1.1 is meant to remain.
    ragdoll.Reinitialize(0);
    EXPECT_EQ(m_host.m_worldUpdates, 1);
    EXPECT_TRUE(piece.IsPoseValid());
    EXPECT_NEAR(Body(2)->getPosition()(1), 2.0f, 1e-5f);
    EXPECT_NEAR(Body(2)->getPosition()(2), 1.7f, 1e-5f);
}

// Builds a piece by hand whose root bone has no body, and checks where the sampled pelvis ends up
// with and without its attachment.
TEST_F(PhysicsRagdollTest, SampledPosesAreCompleteWithoutARootBodyAndFollowAttachments)
{
    CPhysicsRagdoll& ragdoll = MakeRagdoll();
    const hkaRagdollInstance* complete = ragdoll.GetCompleteInstance();
    // A piece of the spine and the head only: bone 0 has no body.
    hkArray<hkpRigidBody*> bodies;
    bodies.pushBack(Body(1));
    bodies.pushBack(Body(2));
    hkArray<hkpConstraintInstance*> joints;
    // The joint at index 1 is the head's on the spine. The spine's own joint, at index 0, leads to
    // the pelvis, which is not in this piece, so it is left out.
    joints.pushBack(complete->getConstraintArray()[1]);
    hkArray<int> map;
    // From bone to index in bodies: the pelvis has none, the spine is body 0 and the head body 1.
    map.pushBack(-1);
    map.pushBack(0);
    map.pushBack(1);
    hkaRagdollInstance* upper = new hkaRagdollInstance(bodies, joints, complete->getSkeleton(), map);
    ASSERT_EQ(ragdoll.GetNewPart(), 1);
    CSubRagdollInfo info;
    info.m_ragdollInstance = upper;
    // Names bone 0 as the bone whose place comes from an attachment record.
    info.m_attachmentMask = 1u << 0;
    CPhysicsSubRagdoll& piece = *ragdoll.GetSubRagdoll(1);
    piece.Create(info, CPhysicsSubRagdoll::ST_POWERED);
    upper->removeReference();
    // Bone 0's attachment: a copy of the pelvis body, moved aside.
    hkpRigidBody* attachment = Body(0)->clone();
    attachment->setPosition(hkVector4f(0.0f, 5.0f, 1.0f));
    // The record gets a plain pointer with no reference added. The test stays the owner and has to
    // take it out again before the ragdoll is destroyed.
    ragdoll.GetAttachmentRecord(0)->m_body = attachment;

    Body(1)->setPosition(hkVector4f(1.0f, 0.0f, 1.3f));
    Body(2)->setPosition(hkVector4f(1.0f, 0.0f, 1.7f));
    const struct
    {
        // The rows must run in this order, since each starts from the pose the last one left. With
        // the variable at 0, SamplePose ignores the attachment until SampleAttachments is called;
        // with it at 1, SamplePose takes it in by itself.
        int attachmentsEnabled;
        bool sampleAttachments;
        // The sampled pelvis: below the spine, or on the attachment (a piece
        // not free starts from its own last local pose).
        float pelvisY;
    } cases[] = {{0, false, 0.0f}, {0, true, 5.0f}, {1, false, 5.0f}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.attachmentsEnabled);
        VPhysicsRagdollAttachments.ForceSet(row.attachmentsEnabled);
        piece.SamplePose(hkQsTransformf::getIdentity());
        if (row.sampleAttachments)
            piece.SampleAttachments(hkQsTransformf::getIdentity());
        const hkArray<hkQsTransformf>& model = piece.GetPose()->getSyncedPoseModelSpace();
        ASSERT_EQ(model.getSize(), 3);
        EXPECT_NEAR(model[0].m_translation(1), row.pelvisY, 1e-5f);
        // The pelvis is at x = 1 when it is placed below the moved spine and at x = 0 when it
        // takes the attachment's place, so x tells the two cases apart as well as y does.
        EXPECT_NEAR(model[0].m_translation(0), row.pelvisY == 0.0f ? 1.0f : 0.0f, 1e-5f);
        EXPECT_NEAR(model[1].m_translation(0), 1.0f, 1e-5f);
        EXPECT_NEAR(model[2].m_translation(2), 1.7f, 1e-5f);
    }
    // The variable is global, so the forced value would otherwise reach the code and tests after
    // this one.
    VPhysicsRagdollAttachments.ForceSet(1);

    // The world pose: the attachment at its body, bones below it hang on.
    hkQsTransformf world[3];
    // Writes one transform for each skeleton bone, so the array needs three entries. The spine's
    // and head's bodies stand at y = 0 but come out at 5, because each bone is placed relative to
    // its parent, starting from the attachment.
    piece.GetPoseWorldSpace(world);
    EXPECT_NEAR(world[0].m_translation(1), 5.0f, 1e-5f);
    EXPECT_NEAR(world[1].m_translation(1), 5.0f, 1e-5f);
    EXPECT_NEAR(world[2].m_translation(1), 5.0f, 1e-5f);
    EXPECT_NEAR(world[2].m_translation(2), 1.7f, 1e-5f);

    // Cleared before the reference is dropped, so that the ragdoll neither reads nor releases a
    // body it does not own.
    ragdoll.GetAttachmentRecord(0)->m_body = nullptr;
    attachment->removeReference();
    ragdoll.DestroySubRagdoll(1);
}

// Entering the world is queued until PostTransformTick, while leaving takes effect at once: after
// the detach there is no tick before the bodies are checked.
TEST_F(PhysicsRagdollTest, PiecesEnterAndLeaveTheWorldAndChangeTheirSystem)
{
    CPhysicsRagdoll& ragdoll = MakeRagdoll();
    CPhysicsSubRagdoll& piece = *ragdoll.GetSubRagdoll(0);
    EXPECT_FALSE(piece.IsAttachedToPhysicsWorld());
    ragdoll.AttachSubRagdoll(0);
    EXPECT_TRUE(piece.IsAttachedToPhysicsWorld()); // queued counts
    m_world.PostTransformTick();
    for (int bone = 0; bone < 3; ++bone)
        EXPECT_EQ(Body(bone)->getWorld(), m_world.m_world) << bone;
    EXPECT_TRUE(m_world.IsAddedToWorld(ragdoll.GetConstraintForBone(2)));
    EXPECT_TRUE(piece.IsActive());
    EXPECT_FALSE(ragdoll.IsDynamic(0));
    piece.SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
    EXPECT_TRUE(ragdoll.IsDynamic(0));
    // There is no piece 7; an unknown id answers false.
    EXPECT_FALSE(ragdoll.IsDynamic(7));

    ragdoll.SetSubRagdollSystem(0, 77);
    // The upper 16 bits of the filter info hold the system group. The low bits, with the layer,
    // are not looked at here.
    for (int bone = 0; bone < 3; ++bone)
        EXPECT_EQ(Body(bone)->getCollisionFilterInfo() >> 16, 77u) << bone;

    ragdoll.DetachSubRagdoll(0);
    EXPECT_FALSE(piece.IsAttachedToPhysicsWorld());
    EXPECT_EQ(piece.GetPenetrationController(), nullptr);
    EXPECT_FALSE(m_world.IsAddedToWorld(ragdoll.GetConstraintForBone(2)));
    for (int bone = 0; bone < 3; ++bone)
        EXPECT_EQ(Body(bone)->getWorld(), nullptr) << bone;
}

// A mask has 32 bits and the chain has 34 bones. The ragdoll must still work for bones 32 and 33
// wherever it goes by bodies and not by masks.
TEST_F(PhysicsRagdollTest, ARagdollOfMoreBonesThanAMaskLoadsAndLogsOnce)
{
    // A chain of 34 spheres, each on the one before by a ball and socket.
    constexpr int kBones = 34;
    std::vector<KitWriter::SBone> chain;
    for (int bone = 0; bone < kBones; ++bone)
        chain.push_back({"b" + std::to_string(bone), bone - 1, {0.0f, 0.0f, bone == 0 ? 1.0f : 0.2f}});
    hkaSkeleton* skeleton = KitWriter::MakeSkeleton("Long", chain);
    hkpSphereShape* sphere = new hkpSphereShape(0.05f);
    hkArray<hkpRigidBody*> bodies;
    hkArray<hkpConstraintInstance*> joints;
    hkArray<int> map;
    for (int bone = 0; bone < kBones; ++bone)
    {
        hkpRigidBodyCinfo info;
        info.m_shape = sphere;
        info.m_position.set(0.0f, 0.0f, 1.0f + 0.2f * float(bone));
        bodies.pushBack(new hkpRigidBody(info));
        map.pushBack(bone);
        if (bone == 0)
            continue;
        auto* data = new hkpBallAndSocketConstraintData();
        // The pivot is the centre of the lower link of each pair in the hierarchy, given in world
        // space; the call turns it into a local one for each body. The bodies must therefore
        // already stand in their places.
        data->setInWorldSpace(bodies[bone]->getTransform(), bodies[bone - 1]->getTransform(),
                              bodies[bone]->getPosition());
        // Child first, parent second, and pushed in bone order, so that the joint of bone n is at
        // index n - 1 as in the other fixtures.
        joints.pushBack(new hkpConstraintInstance(bodies[bone], bodies[bone - 1], data));
        data->removeReference();
    }
    sphere->removeReference();
    hkaRagdollInstance* instance = new hkaRagdollInstance(bodies, joints, skeleton, map);
    // The instance holds the joints and bodies by now, so the references from their creation are
    // given back.
    for (hkpConstraintInstance* joint : joints)
        joint->removeReference();
    for (hkpRigidBody* body : bodies)
        body->removeReference();
    hkRootLevelContainer container;
    container.m_namedVariants.pushBack(
        hkRootLevelContainer::NamedVariant("Long", skeleton, hkaSkeleton::staticClass()));
    container.m_namedVariants.pushBack(
        hkRootLevelContainer::NamedVariant("Ragdoll", instance, hkaRagdollInstance::staticClass()));
    // The container is written out and read again as a file, so the ragdoll goes through the real
    // loading path with its warning. The objects built here are not used after this.
    const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(container);
    instance->removeReference();
    skeleton->removeReference();
    ASSERT_FALSE(bytes.empty());
    m_files.push_back("data\\physics\\long.hkt");
    GFileSystem.SetVirtualFile("data\\physics\\long.hkt", reinterpret_cast<const char*>(bytes.data()),
                               uint32_t(bytes.size()));
    CPath path;
    // Without the extension, although the virtual file is named with .hkt.
    path.Set("data\\physics\\long");
    CHavokRes* resource = GHavokRes.GetRes(path, 0);
    ASSERT_NE(resource, nullptr);
    m_loaded.push_back(resource);
    // The warning belongs to the loading. The second count, after the ragdoll is constructed, is
    // still 1: building a ragdoll does not log it again.
    ASSERT_EQ(m_recorder.Texts(LOG_WARNING).size(), 1u);
    EXPECT_NE(m_recorder.Texts(LOG_WARNING)[0].find("34 bones"), std::string::npos);

    // No animation skeleton is given; the ragdoll must come up without mappers to or from one.
    CPhysicsRagdoll ragdoll(resource, nullptr, m_host.Mesh());
    EXPECT_EQ(m_recorder.Texts(LOG_WARNING).size(), 1u);
    ASSERT_NE(ragdoll.GetSubRagdoll(0), nullptr);
    // All 32 bits are set, and bones 32 and 33 are simply not in the mask. They must not wrap
    // round or shift past its width.
    EXPECT_EQ(CPhysicsRagdoll::GetBonesMask(ragdoll.GetCompleteInstance()), 0xffffffffu);
    // Bones past the mask still have bodies and a piece.
    EXPECT_NE(ragdoll.GetRigidBodyForRagdollBone(33), nullptr);
    EXPECT_EQ(ragdoll.GetSubRagdollIdForBone(33), 0);
    ragdoll.GetSubRagdoll(0)->SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
    // The change of type reached the last body, so it goes over the bodies and not over the bits
    // of a mask.
    EXPECT_EQ(ragdoll.GetRigidBodyForRagdollBone(33)->getMotionType(), hkpMotion::MOTION_BOX_INERTIA);
}

// The same queries as for the three-bone fixture, on a skeleton with branches and with animation
// bones that have no body.
TEST_F(PhysicsRagdollTest, BoneQueriesAnswerForTheHumanoid)
{
    CHavokRes* humanoid = LoadFixture("data\\physics\\humanoid", "humanoid");
    ASSERT_NE(humanoid, nullptr);
    const hkaSkeleton* anim = FindKitSkeleton(humanoid, "Humanoid");
    ASSERT_NE(anim, nullptr);
    CPhysicsRagdoll ragdoll(humanoid, anim, m_host.Mesh());
    ASSERT_NE(ragdoll.GetSubRagdoll(0), nullptr);
    EXPECT_EQ(ragdoll.GetRagdollSkeleton()->m_name, "HumanoidRagdoll");
    // Fifteen bones, bits 0 to 14: 0x7fff.
    EXPECT_EQ(CPhysicsRagdoll::GetBonesMask(ragdoll.GetCompleteInstance()), 0x7fffu);

    const struct
    {
        const char* name;
        int parent;
        int joint; // 0 none, 1 ragdoll joint, 2 limited hinge
    } bones[] = {
        {"pelvis", -1, 0}, {"spine1", 0, 1},     {"head", 1, 1},      {"l_upperarm", 1, 1}, {"l_forearm", 3, 2},
        {"l_hand", 4, 1},  {"r_upperarm", 1, 1}, {"r_forearm", 6, 2}, {"r_hand", 7, 1},     {"l_thigh", 0, 1},
        {"l_calf", 9, 2},  {"l_foot", 10, 2},    {"r_thigh", 0, 1},   {"r_calf", 12, 2},    {"r_foot", 13, 2},
    };
    float mass = 0.0f;
    for (int bone = 0; bone < 15; ++bone)
    {
        const auto& row = bones[bone];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ragdoll.GetBoneName(bone), String(row.name));
        EXPECT_EQ(ragdoll.GetBoneByName(row.name), bone);
        EXPECT_EQ(ragdoll.GetParentBone(bone), row.parent);
        EXPECT_EQ(ragdoll.GetRootBone(bone), 0);
        EXPECT_EQ(ragdoll.GetEntityInfoForBone(bone)->m_partId, bone);
        const hkpConstraintInstance* joint = ragdoll.GetConstraintForBone(bone);
        // Fatal, so that the joint is read below only in rows that expect one.
        ASSERT_EQ(joint != nullptr, row.joint != 0);
        if (joint)
        {
            EXPECT_EQ(joint->getEntityA(), ragdoll.GetRigidBodyForRagdollBone(bone));
            EXPECT_EQ(joint->getEntityB(), ragdoll.GetRigidBodyForRagdollBone(row.parent));
            EXPECT_EQ(joint->getData()->getType(), row.joint == 1 ? hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL
                                                                  : hkpConstraintData::CONSTRAINT_TYPE_LIMITEDHINGE);
        }
        // Each body stands at its animation bone.
        const int animBone = hkaSkeletonUtils::findBoneWithName(*anim, row.name);
        ASSERT_GE(animBone, 0);
        const hkaPose reference(anim);
        const hkVector4f& at = reference.getSyncedPoseModelSpace()[animBone].m_translation;
        const Vec3 centre = ragdoll.GetCenterOfMass(bone);
        // Only the height is compared, and loosely: a body's centre need not lie at the origin of
        // its bone.
        EXPECT_NEAR(centre.z, at(2), 0.3f);
        mass += ragdoll.GetBoneMass(bone);
    }
    EXPECT_NEAR(mass, 69.0f, 1e-3f);
    EXPECT_FLOAT_EQ(ragdoll.GetBoneMass(0), 10.0f);

    // Animation bones without a body of their own take the nearest mapped
    // ancestor's: the clavicles, spine2 and the neck the spine's.
    const struct
    {
        const char* animBone;
        int ragdollBone;
    } mapped[] = {{"root", 0}, {"pelvis", 0},     {"spine2", 1}, {"neck", 1},
                  {"head", 2}, {"l_clavicle", 1}, {"r_hand", 8}, {"l_foot", 11}};
    for (const auto& row : mapped)
    {
        const int animBone = hkaSkeletonUtils::findBoneWithName(*anim, row.animBone);
        EXPECT_EQ(ragdoll.GetRagdollBoneForAnimBone(animBone), row.ragdollBone) << row.animBone;
    }
    EXPECT_EQ(ragdoll.GetRigidBodyForAnimBone(0), nullptr); // the root maps to nothing
    CPhysicsRagdoll::TBoneList spineAnimBones;
    ragdoll.GetAnimBonesForRagdollBone(1, spineAnimBones);
    // Five animation bones for one body: the one mapped to it and the four that fall back to it.
    // They come in rising order of index.
    EXPECT_EQ(Ints(spineAnimBones), (std::vector<int>{2, 3, 4, 6, 10}));
    CPhysicsRagdoll::TBoneList neighbours;
    ragdoll.GetNeighboringRagdollBones(1, neighbours);
    // The children 2, 3 and 6 come first, then the parent 0.
    EXPECT_EQ(Ints(neighbours), (std::vector<int>{2, 3, 6, 0}));
    // The list is used again, so the spine's neighbours are taken out before the pelvis's are
    // asked for.
    neighbours.Clear();
    ragdoll.GetNeighboringRagdollBones(0, neighbours);
    EXPECT_EQ(Ints(neighbours), (std::vector<int>{1, 9, 12}));

    const hkaRagdollInstance* instance = ragdoll.GetCompleteInstance();
    EXPECT_EQ(CPhysicsRagdoll::GetDistanceBetweenBones(instance, 5, 1), 3);  // hand up to the spine
    EXPECT_EQ(CPhysicsRagdoll::GetDistanceBetweenBones(instance, 0, 14), 3); // pelvis down to a foot
    // The hand's chain 5, 4, 3, 1, 0 has five bones and the foot's 14, 13, 12, 0 has four. The sum
    // is 9, while the path between them crosses 4 + 3 = 7 joints.
    EXPECT_EQ(CPhysicsRagdoll::GetDistanceBetweenBones(instance, 5, 14), 9); // hand and foot: 5 + 4

    // The box of any bone holds the whole figure, feet on the ground.
    const Box box = ragdoll.GetBBoxOfBone(5);
    EXPECT_EQ(box, ragdoll.GetBBoxOfBone(14));
    EXPECT_LT(box.min.z, 0.1f);
    EXPECT_GT(box.max.z, 1.6f);
    EXPECT_LT(box.min.x, -0.6f);
    EXPECT_GT(box.max.x, 0.6f);
}

// The ragdoll goes into m_ragdoll and not into a local, so that Body and CreatePiece work on the
// humanoid.
TEST_F(PhysicsRagdollTest, AttachmentsMoveTheirAnimationBoneAndLeaveItsChildren)
{
    CHavokRes* humanoid = LoadFixture("data\\physics\\attach_humanoid", "humanoid");
    ASSERT_NE(humanoid, nullptr);
    const hkaSkeleton* anim = FindKitSkeleton(humanoid, "Humanoid");
    m_ragdoll = std::make_unique<CPhysicsRagdoll>(humanoid, anim, m_host.Mesh());
    const int forearm = m_ragdoll->GetBoneByName("l_forearm");
    ASSERT_EQ(m_ragdoll->GetNewPart(), 1);
    CSubRagdollInfo info;
    info.m_attachmentMask = 1u << forearm;
    CPhysicsSubRagdoll& piece = CreatePiece(1, info, CPhysicsSubRagdoll::ST_POWERED);
    // The forearm's attachment lies 0.2 to the side of the forearm, turned
    // by half a radian about z.
    hkpRigidBody* attachment = Body(forearm)->clone();
    hkVector4f moved = attachment->getPosition();
    moved(1) += 0.2f;
    hkQuaternionf turn;
    turn.setAxisAngle(hkVector4f(0.0f, 0.0f, 1.0f), 0.5f);
    attachment->setPositionAndRotation(moved, turn);
    m_ragdoll->GetAttachmentRecord(forearm)->m_body = attachment;

    // Fills the piece's pose from the bodies and the attachment; MapAttachments is then called on
    // what was sampled.
    piece.SamplePose(hkQsTransformf::getIdentity());
    const hkaPose reference(anim);
    // Starts equal to reference, so any bone that differs afterwards was changed by
    // MapAttachments.
    hkaPose pose(anim);
    piece.MapAttachments(&pose);
    const hkArray<hkQsTransformf>& before = reference.getSyncedPoseModelSpace();
    const hkArray<hkQsTransformf>& after = pose.getSyncedPoseModelSpace();
    const int animForearm = hkaSkeletonUtils::findBoneWithName(*anim, "l_forearm");
    // The humanoid's bones keep their lengths (their translations are
    // locked): the forearm turns with its attachment and stays on its
    // upper arm; the hand and the upper arm stay where they were.
    EXPECT_TRUE(anim->m_bones[animForearm].m_lockTranslation);
    // The old translation with the new rotation: the shift of 0.2 must not show, because the
    // locked bone cannot leave its parent.
    hkQsTransformf expected = before[animForearm];
    expected.m_rotation = turn;
    EXPECT_TRUE(after[animForearm].isApproximatelyEqual(expected, 1e-4f));
    // The hand is the forearm's child and would swing along if only the forearm's local transform
    // changed. That it stays in model space means its own local transform was adjusted against the
    // turn.
    for (const char* name : {"l_hand", "l_upperarm", "r_forearm", "head"})
    {
        const int bone = hkaSkeletonUtils::findBoneWithName(*anim, name);
        EXPECT_TRUE(after[bone].isApproximatelyEqual(before[bone], 1e-4f)) << name;
    }

    // Taken out of the record first, as the reference belongs to the test.
    m_ragdoll->GetAttachmentRecord(forearm)->m_body = nullptr;
    attachment->removeReference();
    m_ragdoll->DestroySubRagdoll(1);
}
} // namespace
