// Poses kept in two spaces: which space a write keeps, which it makes stale,
// and that a stale space is recomputed from the one the write kept (also
// when the bones below the written one were stale in the space the write
// keeps); the skeleton helpers over whole poses and single bones.
#include "platform/havok/KitAnimation.h"
#include "tests/platform/havok/KitPoseTestSupport.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// root - a - b - c, and root - d; every bone turned a little so that no
// product is a plain sum of translations.
class KitPose : public CKitTest
{
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        m_skeleton = KitWriter::MakeSkeleton("Arm", {{"root", -1, {0, 0, 1}},
                                                     {"a", 0, {1, 0, 0}},
                                                     {"b", 1, {0, 2, 0}},
                                                     {"c", 2, {0, 0, 0.5f}},
                                                     {"d", 0, {0, 0, 0.5f}}});
        for (int bone = 0; bone < 5; ++bone)
            m_skeleton->m_referencePose[bone].m_rotation = KitAxisAngle(1, bone, 2, 0.3f + 0.2f * bone);
    }
    void TearDown() override
    {
        m_skeleton->removeReference();
        CKitTest::TearDown();
    }

    // A model transform away from every bone's.
    static hkQsTransformf Moved() { return hkQsTransformf(hkVector4f(3, -1, 2), KitAxisAngle(0, 1, 1, 1.1f)); }

    static std::vector<hkQsTransformf> Copy(const hkArray<hkQsTransformf>& pose)
    {
        return std::vector<hkQsTransformf>(pose.begin(), pose.end());
    }

    hkaSkeleton* m_skeleton = nullptr;
};

// The pose's model space agrees with its local space.
void ExpectPoseConsistent(const hkaPose& pose)
{
    const hkArray<hkQsTransformf> local = pose.getSyncedPoseLocalSpace();
    const hkArray<hkQsTransformf>& model = pose.getSyncedPoseModelSpace();
    hkArray<hkQsTransformf> expected;
    expected.setSize(local.getSize());
    hkaSkeletonUtils::transformLocalPoseToModelPose(local.getSize(), pose.getSkeleton()->m_parentIndices.begin(),
                                                    local.begin(), expected.begin());
    for (int bone = 0; bone < model.getSize(); ++bone)
        ExpectSameTransform(model[bone], expected[bone], "model from local", bone);
}
} // namespace

// Each write names the bones that keep their model transforms and those
// that keep their local ones, and the flags it leaves.
TEST_F(KitPose, WritesKeepTheSpaceTheirRuleNames)
{
    struct SCase
    {
        const char* name;
        // Readies the pose before the write: which space is stale.
        bool startFromModel;
        std::function<void(hkaPose&)> write;
        std::vector<int> keepModel; // bones whose model transform stays
        std::vector<int> keepLocal; // bones whose local transform stays
        std::vector<hkUint8> flags; // by bone, after the write
    };
    const hkUint8 L = hkaPose::F_BONE_LOCAL_DIRTY, M = hkaPose::F_BONE_MODEL_DIRTY;
    const std::vector<SCase> cases = {
        {"model, no propagation, from a synced pose",
         false,
         [](hkaPose& p) { p.setBoneModelSpace(1, Moved(), hkaPose::DONT_PROPAGATE); },
         {0, 2, 3, 4},
         {0, 3, 4},
         {0, L, L, 0, 0}},
        {"model, no propagation, local space stale",
         true,
         [](hkaPose& p) { p.setBoneModelSpace(1, Moved(), hkaPose::DONT_PROPAGATE); },
         {0, 2, 3, 4},
         {0, 3, 4},
         {L, L, L, L, L}},
        {"model, propagated, from a synced pose",
         false,
         [](hkaPose& p) { p.setBoneModelSpace(1, Moved(), hkaPose::PROPAGATE); },
         {0, 4},
         {0, 2, 3, 4},
         {0, L, M, M, 0}},
        {"model, propagated, local space stale",
         true,
         [](hkaPose& p) { p.setBoneModelSpace(1, Moved(), hkaPose::PROPAGATE); },
         {0, 4},
         {0, 2, 3, 4},
         {L, L, M, M, L}},
        {"model by access, no propagation",
         false,
         [](hkaPose& p) { p.accessBoneModelSpace(1, hkaPose::DONT_PROPAGATE) = Moved(); },
         {0, 2, 3, 4},
         {0, 3, 4},
         {0, L, L, 0, 0}},
        {"local, from a synced pose",
         false,
         [](hkaPose& p) { p.setBoneLocalSpace(1, Moved()); },
         {0, 4},
         {0, 2, 3, 4},
         {0, M, M, M, 0}},
        {"local, local space stale",
         true,
         [](hkaPose& p) { p.setBoneLocalSpace(1, Moved()); },
         {0, 4},
         {0, 2, 3, 4},
         {L, M, M, M, L}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        hkaPose pose(m_skeleton);
        if (c.startFromModel)
        {
            // A model pose away from the local values the pose still holds.
            hkArray<hkQsTransformf> model = pose.getSyncedPoseModelSpace();
            for (int bone = 0; bone < model.getSize(); ++bone)
                model[bone].m_translation.add(hkVector4f(0.1f * bone, 0.2f, -0.3f * bone));
            pose.setPoseModelSpace(model);
        }
        else
            pose.syncModelSpace();
        // The values before the write, read without changing the flags.
        hkaPose before = pose;
        const std::vector<hkQsTransformf> model = Copy(before.getSyncedPoseModelSpace());
        const std::vector<hkQsTransformf> local = Copy(before.getSyncedPoseLocalSpace());

        c.write(pose);
        for (int bone = 0; bone < 5; ++bone)
            EXPECT_EQ(pose.getBoneFlags(bone), c.flags[bone]) << "bone " << bone;
        for (int bone : c.keepModel)
            ExpectSameTransform(pose.calculateBoneModelSpace(bone), model[bone], "model", bone);
        for (int bone : c.keepLocal)
            ExpectSameTransform(pose.getBoneLocalSpace(bone), local[bone], "local", bone);
        ExpectPoseConsistent(pose);
    }
}

TEST_F(KitPose, WholePoseAccessesMakeTheOtherSpaceStale)
{
    hkaPose pose(m_skeleton);
    // Every model transform written without syncing first.
    hkArray<hkQsTransformf>& model = pose.accessUnsyncedPoseModelSpace();
    for (int bone = 0; bone < model.getSize(); ++bone)
        model[bone] = hkQsTransformf(hkVector4f(bone, 1, 0), KitAxisAngle(0, 0, 1, 0.1f * bone));
    const std::vector<hkQsTransformf> written = Copy(model);
    std::vector<hkQsTransformf> expectedLocal(written.size());
    hkaSkeletonUtils::transformModelPoseToLocalPose(5, m_skeleton->m_parentIndices.begin(), written.data(),
                                                    expectedLocal.data());
    const hkArray<hkQsTransformf>& local = pose.getSyncedPoseLocalSpace();
    for (int bone = 0; bone < 5; ++bone)
        ExpectSameTransform(local[bone], expectedLocal[bone], "local", bone);

    // A local write through the synced access moves the model space.
    pose.accessSyncedPoseLocalSpace()[0].m_translation.set(0, 0, 7);
    for (int bone = 0; bone < 5; ++bone)
        EXPECT_EQ(pose.getBoneFlags(bone), hkaPose::F_BONE_MODEL_DIRTY);
    ExpectPoseConsistent(pose);
    EXPECT_FLOAT_EQ(pose.getSyncedPoseModelSpace()[0].m_translation(2), 7.0f);

    // The synced model access keeps every value and makes the local space stale.
    const std::vector<hkQsTransformf> synced = Copy(pose.getSyncedPoseModelSpace());
    hkArray<hkQsTransformf>& access = pose.accessSyncedPoseModelSpace();
    for (int bone = 0; bone < 5; ++bone)
    {
        ExpectSameTransform(access[bone], synced[bone], "model", bone);
        EXPECT_EQ(pose.getBoneFlags(bone), hkaPose::F_BONE_LOCAL_DIRTY);
    }
}

TEST_F(KitPose, PosesMadeInEitherSpaceAgree)
{
    hkaPose reference(m_skeleton);
    const hkArray<hkQsTransformf> model = reference.getSyncedPoseModelSpace();
    hkaPose fromModel(hkaPose::MODEL_SPACE, m_skeleton, model);
    hkaPose fromLocal(hkaPose::LOCAL_SPACE, m_skeleton, m_skeleton->m_referencePose);
    for (int bone = 0; bone < 5; ++bone)
    {
        ExpectSameTransform(fromModel.getBoneLocalSpace(bone), m_skeleton->m_referencePose[bone], "local", bone);
        ExpectSameTransform(fromLocal.calculateBoneModelSpace(bone), model[bone], "model", bone);
    }
    // A model pose of another size gives the reference pose; a set of
    // another size changes nothing.
    hkArray<hkQsTransformf> shorter = model;
    shorter.popBack();
    hkaPose refused(hkaPose::MODEL_SPACE, m_skeleton, shorter);
    ExpectSameTransform(refused.getBoneLocalSpace(3), m_skeleton->m_referencePose[3], "local", 3);
    EXPECT_EQ(fromModel.setPoseModelSpace(shorter), HK_FAILURE);
    EXPECT_EQ(fromModel.getBoneFlags(0), 0);
}

TEST_F(KitPose, SkeletonHelpersAgreeWithThePose)
{
    struct SNameCase
    {
        const char* name;
        hkInt16 bone;
    };
    for (const SNameCase& c :
         std::vector<SNameCase>{{"root", 0}, {"c", 3}, {"d", 4}, {"C", -1}, {"", -1}, {nullptr, -1}})
        EXPECT_EQ(hkaSkeletonUtils::findBoneWithName(*m_skeleton, c.name), c.bone) << (c.name ? c.name : "null");

    struct SDescendantCase
    {
        int bone;
        bool includeSelf;
        std::vector<hkInt16> descendants;
    };
    for (const SDescendantCase& c : std::vector<SDescendantCase>{{1, false, {2, 3}},
                                                                 {1, true, {1, 2, 3}},
                                                                 {0, false, {1, 2, 3, 4}},
                                                                 {3, false, {}},
                                                                 {5, true, {}},
                                                                 {-1, true, {}}})
    {
        hkArray<hkInt16> found;
        hkaSkeletonUtils::getDescendants(*m_skeleton, c.bone, found, c.includeSelf);
        EXPECT_EQ(std::vector<hkInt16>(found.begin(), found.end()), c.descendants) << "bone " << c.bone;
    }

    hkArray<hkQsTransformf> local = m_skeleton->m_referencePose;
    local[0].m_scale.set(2, 2, 2);
    local[1].m_scale.set(1, 3, 1);
    local[4].m_scale.set(5, 5, 5);
    hkVector4f scale;
    hkaSkeletonUtils::getModelSpaceScale(*m_skeleton, local.begin(), 3, scale);
    EXPECT_TRUE(scale.equals3(hkVector4f(2, 6, 2), 1e-6f));

    hkaPose pose(hkaPose::LOCAL_SPACE, m_skeleton, local);
    for (int bone = 0; bone < 5; ++bone)
    {
        hkQsTransformf model;
        hkaSkeletonUtils::transformLocalBoneToModelBone(bone, local.begin(), *m_skeleton, model);
        ExpectSameTransform(model, pose.calculateBoneModelSpace(bone), "model", bone);
    }
}
