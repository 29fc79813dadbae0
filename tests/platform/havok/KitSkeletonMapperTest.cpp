// Skeleton mappers between small skeletons: simple mappings place B's bones
// from A's, unmapped bones follow their parents or stay, the constraint
// source decides where locked translations come from, chains point B's
// chain at A's end without stretching it, and A -> B -> A gives A's pose
// back.
#include "platform/havok/KitAnimation.h"
#include "tests/platform/havok/KitPoseTestSupport.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using KitSkeletonMapper = CKitTest;
using Pairs = std::vector<std::pair<int, int>>; // (bone of A, bone of B)

hkArray<hkQsTransformf> ReferenceModel(const hkaSkeleton* skeleton)
{
    hkaPose pose(skeleton);
    return pose.getSyncedPoseModelSpace();
}

// B's bone from A's, such that the reference poses map onto each other.
hkQsTransformf AFromB(const hkaSkeleton* a, int boneA, const hkaSkeleton* b, int boneB)
{
    hkQsTransformf inverseA, aFromB;
    inverseA.setInverse(ReferenceModel(a)[boneA]);
    aFromB.setMul(inverseA, ReferenceModel(b)[boneB]);
    return aFromB;
}

struct SChain
{
    int startA, endA, startB, endB;
};

hkaSkeletonMapper* MakeMapper(const hkaSkeleton* a, const hkaSkeleton* b, const Pairs& simple,
                              const std::vector<SChain>& chains = {}, bool keepUnmappedLocal = true)
{
    hkaSkeletonMapperData data;
    data.m_skeletonA = a;
    data.m_skeletonB = b;
    data.m_keepUnmappedLocal = keepUnmappedLocal;
    for (const auto& [boneA, boneB] : simple)
    {
        hkaSkeletonMapperData::SimpleMapping& mapping = data.m_simpleMappings.expandOne();
        mapping.m_boneA = static_cast<hkInt16>(boneA);
        mapping.m_boneB = static_cast<hkInt16>(boneB);
        if (boneA < a->m_bones.getSize() && boneB < b->m_bones.getSize())
            mapping.m_aFromBTransform = AFromB(a, boneA, b, boneB);
    }
    for (const SChain& c : chains)
    {
        hkaSkeletonMapperData::ChainMapping& chain = data.m_chainMappings.expandOne();
        chain.m_startBoneA = static_cast<hkInt16>(c.startA);
        chain.m_endBoneA = static_cast<hkInt16>(c.endA);
        chain.m_startBoneB = static_cast<hkInt16>(c.startB);
        chain.m_endBoneB = static_cast<hkInt16>(c.endB);
        chain.m_startAFromBTransform = AFromB(a, c.startA, b, c.startB);
        chain.m_endAFromBTransform = AFromB(a, c.endA, b, c.endB);
    }
    return new hkaSkeletonMapper(data);
}

Pairs Reversed(const Pairs& pairs)
{
    Pairs reversed;
    for (const auto& [a, b] : pairs)
        reversed.emplace_back(b, a);
    return reversed;
}

hkVector4f LocalTranslation(const hkArray<hkQsTransformf>& model, int parent, int bone)
{
    hkQsTransformf inverse, local;
    inverse.setInverse(model[parent]);
    local.setMul(inverse, model[bone]);
    return local.m_translation;
}

// An animation skeleton and a smaller ragdoll one over the same body: the
// ragdoll's chest sits where the animation's neck does; its pelvis is
// turned against the hips, so the mapping transforms are not identities.
class CBodies
{
public:
    CBodies()
    {
        m_anim = KitWriter::MakeSkeleton("Anim", {{"hips", -1, {0, 0, 1}},
                                                  {"spine", 0, {0, 0, 0.3f}},
                                                  {"neck", 1, {0, 0, 0.3f}},
                                                  {"head", 2, {0, 0, 0.2f}},
                                                  {"leg", 0, {0.2f, 0, -0.1f}},
                                                  {"foot", 4, {0, 0, -0.8f}},
                                                  {"toe", 5, {0, 0.2f, 0}}});
        m_rag = KitWriter::MakeSkeleton("Rag", {{"pelvis", -1, {0, 0, 1}},
                                                {"chest", 0, {0, 0, 0.6f}},
                                                {"skull", 1, {0, 0, 0.2f}},
                                                {"thigh", 0, {0.2f, 0, -0.1f}},
                                                {"shin", 3, {0, 0, -0.8f}},
                                                {"tail", 0, {0, -0.3f, 0}}});
        m_rag->m_referencePose[0].m_rotation = KitAxisAngle(0, 0, 1, 0.5f);
        // The chest's translation from the pelvis stays turned with it.
        hkVector4f chest;
        chest.setRotatedInverseDir(m_rag->m_referencePose[0].m_rotation, hkVector4f(0, 0, 0.6f));
        m_rag->m_referencePose[1].m_translation = chest;
        m_rag->m_referencePose[1].m_rotation = KitAxisAngle(0, 0, 1, -0.5f);
        hkVector4f thigh, tail;
        thigh.setRotatedInverseDir(m_rag->m_referencePose[0].m_rotation, hkVector4f(0.2f, 0, -0.1f));
        tail.setRotatedInverseDir(m_rag->m_referencePose[0].m_rotation, hkVector4f(0, -0.3f, 0));
        m_rag->m_referencePose[3].m_translation = thigh;
        m_rag->m_referencePose[3].m_rotation = KitAxisAngle(0, 0, 1, -0.5f);
        m_rag->m_referencePose[5].m_translation = tail;
    }
    ~CBodies()
    {
        m_anim->removeReference();
        m_rag->removeReference();
    }

    // Animation bone -> ragdoll bone; tail (B) and spine and toe (A) are
    // not mapped.
    const Pairs m_pairs = {{0, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}};
    hkaSkeleton* m_anim;
    hkaSkeleton* m_rag;
};

// Turns the hips, neck, leg and foot (lengths and the hips-to-neck offset
// unchanged) and, with bendSpine, the spine too.
hkArray<hkQsTransformf> PosedAnim(const hkaSkeleton* anim, bool bendSpine)
{
    hkArray<hkQsTransformf> local = anim->m_referencePose;
    local[0].m_rotation = KitAxisAngle(1, 0.3f, 0, 0.6f);
    local[0].m_translation.set(0.5f, -2, 1.1f);
    local[2].m_rotation = KitAxisAngle(0, 1, 0, 0.4f);
    local[4].m_rotation = KitAxisAngle(1, 0, 0, -0.9f);
    local[5].m_rotation = KitAxisAngle(1, 0, 1, 0.7f);
    if (bendSpine)
        local[1].m_rotation = KitAxisAngle(1, 0, 0, 0.5f);
    return local;
}
} // namespace

TEST_F(KitSkeletonMapper, SimpleMappingsPlaceBonesAndUnmappedOnesFollowOrStay)
{
    CBodies bodies;
    Pairs pairs = bodies.m_pairs;
    pairs.emplace_back(99, 5); // names a bone A lacks: skipped
    hkaPose anim(hkaPose::LOCAL_SPACE, bodies.m_anim, PosedAnim(bodies.m_anim, true));
    const hkArray<hkQsTransformf>& animModel = anim.getSyncedPoseModelSpace();
    for (bool keepLocal : {true, false})
    {
        SCOPED_TRACE(keepLocal ? "unmapped keep their local transforms" : "unmapped keep their model transforms");
        hkaSkeletonMapper* mapper = MakeMapper(bodies.m_anim, bodies.m_rag, pairs, {}, keepLocal);
        const hkArray<hkQsTransformf> reference = ReferenceModel(bodies.m_rag);
        hkArray<hkQsTransformf> out = reference;
        mapper->mapPose(animModel.begin(), bodies.m_rag->m_referencePose.begin(), out.begin(),
                        hkaSkeletonMapper::NO_CONSTRAINTS);
        for (const hkaSkeletonMapperData::SimpleMapping& m : mapper->m_mapping.m_simpleMappings)
        {
            if (m.m_boneA == 99)
                continue;
            hkQsTransformf expected;
            expected.setMul(animModel[m.m_boneA], m.m_aFromBTransform);
            ExpectSameTransform(out[m.m_boneB], expected, "mapped", m.m_boneB);
        }
        hkQsTransformf tail;
        tail.setMul(out[0], bodies.m_rag->m_referencePose[5]);
        ExpectSameTransform(out[5], keepLocal ? tail : reference[5], "unmapped", 5);
        mapper->removeReference();
    }
}

// The chest's translation is locked; A's spine is stretched, so the mapped
// chest would sit higher than the ragdoll's bone allows.
TEST_F(KitSkeletonMapper, TheSourceGivesLockedBonesTheirTranslation)
{
    CBodies bodies;
    bodies.m_rag->m_bones[1].m_lockTranslation = true;
    hkaSkeletonMapper* mapper = MakeMapper(bodies.m_anim, bodies.m_rag, bodies.m_pairs);
    hkArray<hkQsTransformf> animLocal = PosedAnim(bodies.m_anim, false);
    animLocal[1].m_translation.set(0, 0, 0.5f);
    hkaPose anim(hkaPose::LOCAL_SPACE, bodies.m_anim, animLocal);
    const hkArray<hkQsTransformf>& animModel = anim.getSyncedPoseModelSpace();

    // The current pose holds the chest 0.7 above the pelvis.
    hkArray<hkQsTransformf> currentLocal = bodies.m_rag->m_referencePose;
    currentLocal[1].m_translation.mul(0.7f / 0.6f);
    hkaPose current(hkaPose::LOCAL_SPACE, bodies.m_rag, currentLocal);

    hkQsTransformf mappedChest, mappedSkull;
    mappedChest.setMul(animModel[2], mapper->m_mapping.m_simpleMappings[1].m_aFromBTransform);
    mappedSkull.setMul(animModel[3], mapper->m_mapping.m_simpleMappings[2].m_aFromBTransform);
    struct SCase
    {
        hkaSkeletonMapper::ConstraintSource source;
        hkReal chestHeight; // of the chest's local translation
    };
    for (const SCase& c :
         {SCase{hkaSkeletonMapper::NO_CONSTRAINTS, 0.8f}, SCase{hkaSkeletonMapper::REFERENCE_POSE, 0.6f},
          SCase{hkaSkeletonMapper::CURRENT_POSE, 0.7f}})
    {
        SCOPED_TRACE(c.source);
        hkArray<hkQsTransformf> out = current.getSyncedPoseModelSpace();
        mapper->mapPose(animModel.begin(), currentLocal.begin(), out.begin(), c.source);
        EXPECT_NEAR(LocalTranslation(out, 0, 1).length3(), c.chestHeight, 1e-4f);
        // Its rotation stays the mapped one; the skull, mapped and free,
        // stays where A puts it.
        EXPECT_TRUE(out[1].m_rotation.m_vec.equals4(mappedChest.m_rotation.m_vec, 1e-5f));
        ExpectSameTransform(out[2], mappedSkull, "skull", 2);
    }
    mapper->removeReference();
}

TEST_F(KitSkeletonMapper, MappingThereAndBackGivesThePoseForEverySource)
{
    CBodies bodies;
    bodies.m_rag->m_bones[1].m_lockTranslation = true;
    bodies.m_anim->m_bones[2].m_lockTranslation = true;
    hkaSkeletonMapper* toRag = MakeMapper(bodies.m_anim, bodies.m_rag, bodies.m_pairs);
    hkaSkeletonMapper* toAnim = MakeMapper(bodies.m_rag, bodies.m_anim, Reversed(bodies.m_pairs));
    const hkArray<hkQsTransformf> animLocal = PosedAnim(bodies.m_anim, false);
    for (auto source :
         {hkaSkeletonMapper::NO_CONSTRAINTS, hkaSkeletonMapper::REFERENCE_POSE, hkaSkeletonMapper::CURRENT_POSE})
    {
        SCOPED_TRACE(source);
        hkaPose anim(hkaPose::LOCAL_SPACE, bodies.m_anim, animLocal);
        const hkArray<hkQsTransformf> original = anim.getSyncedPoseModelSpace();
        hkaPose rag(bodies.m_rag);
        ASSERT_EQ(toRag->mapPose(anim, rag, source), HK_SUCCESS);
        ASSERT_EQ(toAnim->mapPose(rag, anim, source), HK_SUCCESS);
        for (int bone = 0; bone < original.getSize(); ++bone)
            ExpectSameTransform(anim.getSyncedPoseModelSpace()[bone], original[bone], "round trip", bone);
    }
    // Poses over other skeletons than the mapper's are refused untouched.
    hkaPose anim(bodies.m_anim), rag(bodies.m_rag);
    rag.syncModelSpace();
    EXPECT_EQ(toAnim->mapPose(anim, rag, hkaSkeletonMapper::NO_CONSTRAINTS), HK_FAILURE);
    EXPECT_EQ(rag.getBoneFlags(0), 0);
    toRag->removeReference();
    toAnim->removeReference();
}

// A chain of three bones mapped onto one of two (the same length when
// straight), with a bone hanging off B's chain end.
TEST_F(KitSkeletonMapper, ChainsPointAtTheEndWithoutStretching)
{
    hkaSkeleton* a = KitWriter::MakeSkeleton(
        "A", {{"base", -1, {0, 0, 0}}, {"s1", 0, {0, 0, 1}}, {"s2", 1, {0, 0, 1}}, {"s3", 2, {0, 0, 1}}});
    hkaSkeleton* b = KitWriter::MakeSkeleton(
        "B", {{"root", -1, {0, 0, 0}}, {"mid", 0, {0, 0, 1.5f}}, {"tip", 1, {0, 0, 1.5f}}, {"extra", 2, {0.5f, 0, 0}}});
    hkaSkeletonMapper* toB = MakeMapper(a, b, {}, {{0, 3, 0, 2}});
    hkaSkeletonMapper* toA = MakeMapper(b, a, {}, {{0, 2, 0, 3}});
    for (bool bent : {false, true})
    {
        SCOPED_TRACE(bent ? "bent" : "straight");
        hkArray<hkQsTransformf> local = a->m_referencePose;
        local[0].m_rotation = KitAxisAngle(1, 0, 0, 0.7f);
        local[3].m_rotation = KitAxisAngle(0, 0, 1, 0.4f);
        if (bent)
            local[1].m_rotation = KitAxisAngle(1, 0, 0, 0.8f);
        hkaPose poseA(hkaPose::LOCAL_SPACE, a, local);
        const hkArray<hkQsTransformf> modelA = poseA.getSyncedPoseModelSpace();
        hkaPose poseB(b);
        ASSERT_EQ(toB->mapPose(poseA, poseB, hkaSkeletonMapper::NO_CONSTRAINTS), HK_SUCCESS);
        const hkArray<hkQsTransformf>& modelB = poseB.getSyncedPoseModelSpace();

        EXPECT_TRUE(modelB[0].m_translation.equals3(modelA[0].m_translation, 1e-5f));
        // B's bones keep their lengths; the chain points at A's end.
        EXPECT_NEAR(modelB[1].m_translation.distanceTo3(modelB[0].m_translation), 1.5f, 1e-5f);
        EXPECT_NEAR(modelB[2].m_translation.distanceTo3(modelB[1].m_translation), 1.5f, 1e-5f);
        hkVector4f wanted, pointed;
        wanted.setSub(modelA[3].m_translation, modelA[0].m_translation);
        pointed.setSub(modelB[2].m_translation, modelB[0].m_translation);
        wanted.normalize3();
        pointed.normalize3();
        EXPECT_TRUE(pointed.equals3(wanted, 1e-5f));
        // The end turns as A's; what hangs on it follows.
        EXPECT_TRUE(modelB[2].m_rotation.m_vec.equals4(modelA[3].m_rotation.m_vec, 1e-5f));
        hkQsTransformf extra;
        extra.setMul(modelB[2], b->m_referencePose[3]);
        ExpectSameTransform(modelB[3], extra, "extra", 3);

        if (!bent)
        {
            // Straight, B's chain reaches A's end, and back again A's pose
            // returns.
            EXPECT_TRUE(modelB[2].m_translation.equals3(modelA[3].m_translation, 1e-5f));
            ASSERT_EQ(toA->mapPose(poseB, poseA, hkaSkeletonMapper::NO_CONSTRAINTS), HK_SUCCESS);
            for (int bone = 0; bone < 4; ++bone)
                ExpectSameTransform(poseA.getSyncedPoseModelSpace()[bone], modelA[bone], "round trip", bone);
        }
    }
    toB->removeReference();
    toA->removeReference();
    a->removeReference();
    b->removeReference();
}
