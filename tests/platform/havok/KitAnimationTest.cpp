// Poses over a skeleton: model-space transforms follow the parent chain,
// stay valid until a local transform changes, and a single bone's model
// transform agrees with the whole pose's; mappers keep their skeletons.
#include "platform/havok/KitAnimation.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

namespace
{
using KitAnimation = CKitTest;

hkQuaternionf AxisAngle(hkReal x, hkReal y, hkReal z, hkReal angle)
{
    hkQuaternionf q;
    q.setAxisAngle(hkVector4f(x, y, z), angle);
    return q;
}

// A root turned a quarter about z, a chain of two bones on it and a branch.
hkaSkeleton* MakeTurnedSkeleton()
{
    hkaSkeleton* skeleton = KitWriter::MakeSkeleton(
        "Turned", {{"root", -1, {0, 0, 1}}, {"arm", 0, {1, 0, 0}}, {"hand", 1, {0, 2, 0}}, {"head", 0, {0, 0, 0.5f}}});
    skeleton->m_referencePose[0].m_rotation = AxisAngle(0, 0, 1, 1.5707964f);
    skeleton->m_referencePose[2].m_rotation = AxisAngle(1, 0, 0, 1.5707964f);
    return skeleton;
}

struct SModelCase
{
    int bone;
    hkVector4f position;
};

void ExpectPositions(const hkArray<hkQsTransformf>& model, std::initializer_list<SModelCase> cases)
{
    for (const SModelCase& c : cases)
        EXPECT_TRUE(model[c.bone].m_translation.equals3(c.position, 1e-5f)) << "bone " << c.bone;
}
} // namespace

TEST_F(KitAnimation, ModelSpaceFollowsTheParentChainAndLocalChanges)
{
    hkaSkeleton* skeleton = MakeTurnedSkeleton();
    {
        hkaPose pose(skeleton);
        // The pose starts at the reference pose.
        EXPECT_TRUE(pose.getBoneLocalSpace(1).isApproximatelyEqual(skeleton->m_referencePose[1], 1e-6f));

        // One bone asked for alone: its chain is computed, the same as the
        // whole pose gives it afterwards.
        const hkQsTransformf hand = pose.calculateBoneModelSpace(2);
        EXPECT_TRUE(hand.m_translation.equals3(hkVector4f(-2, 1, 1), 1e-5f));
        ExpectPositions(pose.getSyncedPoseModelSpace(), {{0, hkVector4f(0, 0, 1)},
                                                         {1, hkVector4f(0, 1, 1)},
                                                         {2, hkVector4f(-2, 1, 1)},
                                                         {3, hkVector4f(0, 0, 1.5f)}});
        EXPECT_TRUE(pose.getSyncedPoseModelSpace()[2].isApproximatelyEqual(hand, 1e-6f));

        // The hand's own quarter about x turns its y to z, which the root's
        // quarter about z keeps.
        hkVector4f handUp;
        handUp.setRotatedDir(pose.getSyncedPoseModelSpace()[2].m_rotation, hkVector4f(0, 1, 0));
        EXPECT_TRUE(handUp.equals3(hkVector4f(0, 0, 1), 1e-5f));

        // A new local pose moves the bones below the changed root.
        hkArray<hkQsTransformf> local = pose.getSyncedPoseLocalSpace();
        local[0].m_translation.set(5, 0, 0);
        EXPECT_EQ(pose.setPoseLocalSpace(local), HK_SUCCESS);
        EXPECT_TRUE(pose.calculateBoneModelSpace(2).m_translation.equals3(hkVector4f(3, 1, 0), 1e-5f));
        ExpectPositions(pose.getSyncedPoseModelSpace(), {{1, hkVector4f(5, 1, 0)}, {3, hkVector4f(5, 0, 0.5f)}});

        // A local pose of another size changes nothing.
        local.popBack();
        EXPECT_EQ(pose.setPoseLocalSpace(local), HK_FAILURE);
        EXPECT_TRUE(pose.getBoneLocalSpace(0).m_translation.equals3(hkVector4f(5, 0, 0), 1e-6f));

        pose.setToReferencePose();
        ExpectPositions(pose.getSyncedPoseModelSpace(), {{2, hkVector4f(-2, 1, 1)}});
    }
    skeleton->removeReference();
}

// A bone whose parent does not come before it is a root for the pose, so
// a loop in a skeleton built in memory cannot hang the walk.
TEST_F(KitAnimation, ParentsAfterTheirBoneCountAsRoots)
{
    hkaSkeleton* skeleton =
        KitWriter::MakeSkeleton("Loop", {{"a", 1, {1, 0, 0}}, {"b", 0, {0, 1, 0}}, {"c", 2, {0, 0, 1}}});
    {
        hkaPose pose(skeleton);
        ExpectPositions(pose.getSyncedPoseModelSpace(),
                        {{0, hkVector4f(1, 0, 0)}, {1, hkVector4f(1, 1, 0)}, {2, hkVector4f(0, 0, 1)}});
    }
    skeleton->removeReference();
}

TEST_F(KitAnimation, MapperHoldsItsSkeletons)
{
    hkaSkeleton* a = KitWriter::MakeSkeleton("A", {{"root", -1, {0, 0, 0}}});
    hkaSkeleton* b = KitWriter::MakeSkeleton("B", {{"root", -1, {0, 0, 0}}});
    hkaSkeletonMapperData data;
    data.m_skeletonA = a;
    data.m_skeletonB = b;
    auto* mapper = new hkaSkeletonMapper(data);
    EXPECT_EQ(a->getReferenceCount(), 2);
    a->removeReference();
    b->removeReference();
    EXPECT_EQ(mapper->m_mapping.m_skeletonA->m_name, "A");
    mapper->removeReference();
}

// The pose's float slots start at the reference floats (0 for a slot
// without one) and go back there with the reference pose; writing the
// unsynced local array makes every model transform follow it.
TEST_F(KitAnimation, FloatSlotsAndUnsyncedLocalWrites)
{
    hkaSkeleton* skeleton = MakeTurnedSkeleton();
    skeleton->m_floatSlots.pushBack("blink");
    skeleton->m_floatSlots.pushBack("mouth");
    skeleton->m_referenceFloats.pushBack(0.25f);
    {
        hkaPose pose(skeleton);
        ASSERT_EQ(pose.getFloatSlotValues().getSize(), 2);
        EXPECT_EQ(pose.getFloatSlotValues()[0], 0.25f);
        EXPECT_EQ(pose.getFloatSlotValues()[1], 0.0f);
        pose.getFloatSlotValues()[1] = 3.0f;

        pose.getSyncedPoseModelSpace();
        hkArray<hkQsTransformf>& local = pose.accessUnsyncedPoseLocalSpace();
        for (int bone = 0; bone < local.getSize(); ++bone)
            local[bone].setIdentity();
        local[0].m_translation.set(0, 0, 2);
        for (int bone = 0; bone < local.getSize(); ++bone)
            EXPECT_EQ(pose.getBoneFlags(bone), hkaPose::F_BONE_MODEL_DIRTY) << bone;
        ExpectPositions(pose.getSyncedPoseModelSpace(), {{2, hkVector4f(0, 0, 2)}, {3, hkVector4f(0, 0, 2)}});

        pose.setToReferencePose();
        EXPECT_EQ(pose.getFloatSlotValues()[1], 0.0f);
    }
    skeleton->removeReference();
}
