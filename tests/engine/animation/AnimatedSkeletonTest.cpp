// The animated skeleton's stand-in over a kit file's skeleton: bones and the
// file's attachment, the pose a test sets, model-space matrices in the
// engine's row-vector layout, attachment transforms under the parent
// transform that follow the pose when updated, and the frame calls
// recorded without changing the pose.
#include "engine/animation/AnimationStandIn.h"

#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/platform/havok/KitPoseTestSupport.h"
#include "tests/support/TestWorld.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

void ExpectNear(const Matrix& actual, const Matrix& expected, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4f) << what << ", element " << i;
}

// The kit transform as the engine's matrix (the same 16 floats).
Matrix ToMatrix(const hkQsTransformf& t)
{
    Matrix m;
    t.get4x4ColumnMajor(m.m);
    return m;
}

// The kit writer's "anims" file: a skeleton "Rig" (root, spine one up) and
// its attachment "hand_prop" on the spine at (0.1, 0, 0.2).
class AnimatedSkeleton : public CResourceTest
{
protected:
    static constexpr const char* Path = "data\\anims";

    void SetUp() override
    {
        CResourceTest::SetUp();
        hkResource* made = KitWriter::MakeFixture("anims");
        ASSERT_NE(made, nullptr);
        const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(*made->getContents<hkRootLevelContainer>());
        made->removeReference();
        AddFile(std::string(Path) + ".hkt", std::string(bytes.begin(), bytes.end()));
        m_parent = GTransformManager->GetTransformId(nullptr);
        GTransformManager->SetLocalPosition(m_parent, Vec3(10.0f, 0.0f, 0.0f));
        // A quarter turn about z (engine quaternions are w, x, y, z).
        GTransformManager->SetLocalRotation(m_parent, Quaternion(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f)));
        GTransformManager->InvalidateRecursiveMT(m_parent);
        GTransformManager->UpdateResursive(m_parent);
    }
    void TearDown() override
    {
        GHavokRes.Shutdown();
        CResourceTest::TearDown();
    }

    // "data\\mixed": the skeleton "Rig" and three attachments: "own" on its
    // spine, "foreign" made for "Other", "beyond" on a bone it lacks.
    void AddMixedFile()
    {
        hkaSkeleton* rig = KitWriter::MakeSkeleton("Rig", {{"root", -1, {0, 0, 0}}, {"spine", 0, {0, 0, 1}}});
        auto* container = new hkaAnimationContainer();
        container->addSkeleton(rig);
        struct SAttachment
        {
            const char* name;
            const char* skeleton;
            hkInt16 bone;
        };
        for (const SAttachment& a :
             {SAttachment{"own", "Rig", 1}, SAttachment{"foreign", "Other", 1}, SAttachment{"beyond", "Rig", 5}})
        {
            auto* attachment = new hkaBoneAttachment();
            attachment->m_name = a.name;
            attachment->m_originalSkeletonName = a.skeleton;
            attachment->m_boneIndex = a.bone;
            container->addAttachment(attachment);
            attachment->removeReference();
        }
        hkRootLevelContainer file;
        file.m_namedVariants.pushBack(hkRootLevelContainer::NamedVariant("Rig", rig, hkaSkeleton::staticClass()));
        file.m_namedVariants.pushBack(
            hkRootLevelContainer::NamedVariant("Animation Container", container, hkaAnimationContainer::staticClass()));
        const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(file);
        ASSERT_FALSE(bytes.empty());
        AddFile("data\\mixed.hkt", std::string(bytes.begin(), bytes.end()));
        container->removeReference();
        rig->removeReference();
    }

    const Matrix& ParentWorld() const { return GTransformManager->GetWorldMatrix(m_parent); }

    CTestWorld m_world;
    int m_parent = -1;
};
} // namespace

TEST_F(AnimatedSkeleton, TakesTheResourcesSkeletonAndAttachments)
{
    CAnimAnimatedSkeleton skeleton{String(Path)};
    EXPECT_EQ(skeleton.GetBoneCount(), 2);
    ASSERT_NE(skeleton.GetPose(), nullptr);
    EXPECT_EQ(skeleton.GetPose()->getSkeleton(), skeleton.GetHavokSkeleton());
    EXPECT_EQ(skeleton.GetBoneIndex(String("spine")), 1);
    EXPECT_EQ(skeleton.GetBoneIndex(String("tail")), -1);
    ASSERT_EQ(skeleton.GetAttachmentCount(), 1);
    const CAnimAttachment* attachment = skeleton.GetAttachment(String("hand_prop"));
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->GetBoneIndex(), 1);
    EXPECT_EQ(attachment->GetTransformId(), -1);
    EXPECT_EQ(skeleton.GetAttachment(String("missing")), nullptr);
    // Before it is attached, the attachment's place comes from the pose.
    ExpectNear(skeleton.GetAttachmentGlobalPosition(String("hand_prop")), Vec3(0.1f, 0.0f, 1.2f), "unattached");

    // A bone index outside the skeleton takes no attachment.
    EXPECT_EQ(skeleton.AddAttachment(String("far"), 2, hkQsTransformf()), nullptr);

    // Attachments of the file made for another skeleton, or on a bone the
    // skeleton lacks, are not taken.
    AddMixedFile();
    CAnimAnimatedSkeleton mixed{String("data\\mixed")};
    ASSERT_EQ(mixed.GetAttachmentCount(), 1);
    EXPECT_NE(mixed.GetAttachment(String("own")), nullptr);

    CAnimAnimatedSkeleton missing{String("data\\none")};
    EXPECT_EQ(missing.GetBoneCount(), 0);
    EXPECT_EQ(missing.GetPose(), nullptr);
    EXPECT_EQ(missing.GetBoneIndex(String("spine")), -1);
    EXPECT_EQ(missing.GetAttachmentTransformId(String("hand_prop")), -1);
    EXPECT_EQ(m_recorder.Texts(LOG_ERROR).size(), 1u);
}

TEST_F(AnimatedSkeleton, MatricesAreTheModelSpaceInRowVectors)
{
    CAnimAnimatedSkeleton skeleton{String(Path)};
    hkArray<hkQsTransformf> local = skeleton.GetHavokSkeleton()->m_referencePose;
    local[0].m_rotation = KitAxisAngle(0, 0, 1, 1.5707964f);
    local[0].m_translation.set(0, 0, 2);
    ASSERT_TRUE(skeleton.SetPoseLocalSpace(local));
    local.popBack();
    EXPECT_FALSE(skeleton.SetPoseLocalSpace(local));

    // One more matrix than bones: the last stays as it was.
    Matrix matrices[3];
    matrices[2].m[0] = 42.0f;
    skeleton.GetMatricesModelSpace(matrices, 3);
    EXPECT_EQ(matrices[2].m[0], 42.0f);
    // The root turned a quarter about z: its x axis (row 0) is y, and the
    // spine one up from it sits at z 3.
    ExpectNear(matrices[0].TransformVector(Vec3(1, 0, 0)), Vec3(0, 1, 0), "root axis");
    ExpectNear(matrices[1].GetTranslation(), Vec3(0, 0, 3), "spine");
    ExpectNear(matrices[1].TransformPoint(Vec3(1, 0, 0)), Vec3(0, 1, 3), "point on the spine");

    skeleton.SetPoseToReference();
    skeleton.GetMatricesModelSpace(matrices, 2);
    ExpectNear(matrices[1].GetTranslation(), Vec3(0, 0, 1), "reference spine");
}

TEST_F(AnimatedSkeleton, AttachmentsHangUnderTheParentAndFollowThePose)
{
    CAnimAnimatedSkeleton skeleton{String(Path)};
    // A second attachment, turned on the root, added while attached gets
    // its transform at once.
    hkQsTransformf frame(hkVector4f(0, 0.5f, 0), KitAxisAngle(1, 0, 0, 0.6f));
    skeleton.Attach(m_world.Get(), m_parent);
    ASSERT_TRUE(skeleton.IsAttached());
    CAnimAttachment* turned = skeleton.AddAttachment(String("turned"), 0, frame);
    ASSERT_NE(turned, nullptr);
    for (const char* name : {"hand_prop", "turned"})
    {
        const int id = skeleton.GetAttachmentTransformId(String(name));
        ASSERT_GE(id, 0) << name;
        EXPECT_EQ(GTransformManager->GetParent(id), m_parent) << name;
    }
    const int hand = skeleton.GetAttachmentTransformId(String("hand_prop"));

    // The parent turns x to -y: (0.1, 0, 1.2) becomes (0, -0.1, 1.2).
    ExpectNear(GTransformManager->GetWorldMatrix(hand).GetTranslation(), Vec3(10.0f, -0.1f, 1.2f), "hand");
    ExpectNear(skeleton.GetAttachmentGlobalPosition(String("hand_prop")), Vec3(10.0f, -0.1f, 1.2f), "hand position");
    // The turned attachment's whole matrix: its model transform, then the
    // parent's (row vectors), rotations included.
    const Matrix expected = ToMatrix(frame) * ParentWorld();
    ExpectNear(GTransformManager->GetWorldMatrix(turned->GetTransformId()), expected, "turned");
    const Quaternion orientation = skeleton.GetAttachmentGlobalOrientation(String("turned"));
    ExpectNear(orientation.ToMatrix().TransformVector(Vec3(0, 1, 0)), expected.TransformVector(Vec3(0, 1, 0)),
               "turned orientation");

    // A new pose moves an attachment when it is updated: by name, by
    // index, or all at once.
    hkArray<hkQsTransformf> local = skeleton.GetHavokSkeleton()->m_referencePose;
    local[1].m_translation.set(0, 0, 3);
    ASSERT_TRUE(skeleton.SetPoseLocalSpace(local));
    ExpectNear(GTransformManager->GetWorldMatrix(hand).GetTranslation(), Vec3(10.0f, -0.1f, 1.2f), "not yet updated");
    EXPECT_EQ(skeleton.UpdateAttachment(String("hand_prop")), hand);
    ExpectNear(GTransformManager->GetWorldMatrix(hand).GetTranslation(), Vec3(10.0f, -0.1f, 3.2f), "updated by name");
    local[1].m_translation.set(0, 0, 4);
    skeleton.SetPoseLocalSpace(local);
    EXPECT_EQ(skeleton.GetAttachmentTransformId(0), hand);
    ExpectNear(GTransformManager->GetWorldMatrix(hand).GetTranslation(), Vec3(10.0f, -0.1f, 4.2f), "updated by index");
    EXPECT_EQ(skeleton.GetAttachmentTransformId(2), -1);
    EXPECT_EQ(skeleton.UpdateAttachment(String("missing")), -1);

    skeleton.Detach(m_world.Get());
    EXPECT_FALSE(skeleton.IsAttached());
    EXPECT_EQ(skeleton.GetAttachmentTransformId(String("hand_prop")), -1);
    EXPECT_EQ(GTransformManager->GetFirstChild(m_parent), CTransformManager::InvalidId);
    EXPECT_EQ(skeleton.UpdateAttachment(turned), -1);
}

TEST_F(AnimatedSkeleton, FrameCallsAreRecordedAndKeepThePose)
{
    CAnimAnimatedSkeleton skeleton{String(Path)};
    hkArray<hkQsTransformf> local = skeleton.GetHavokSkeleton()->m_referencePose;
    local[1].m_translation.set(0, 0, 5);
    skeleton.SetPoseLocalSpace(local);
    EXPECT_FALSE(skeleton.IsBlendTreeActive());

    GStandInCalls.Start();
    skeleton.Tick(0.5f);
    skeleton.Sample(nullptr, true);
    skeleton.ApplyConstraints();
    skeleton.UpdateAttachments();
    skeleton.ProceduralTransformCreateLookAt(1, 0, String("look"), Vec3(0, 0, 0), 0.5f, 0.5f, 1.0f);
    skeleton.IKSetFilterParams(0.1f, 0.2f);
    GStandInCalls.Stop();
    EXPECT_EQ(
        GStandInCalls.Calls(),
        (std::vector<std::string>{"CAnimAnimatedSkeleton::Tick", "CAnimAnimatedSkeleton::Sample",
                                  "CAnimAnimatedSkeleton::ApplyConstraints", "CAnimAnimatedSkeleton::UpdateAttachments",
                                  "CAnimAnimatedSkeleton::ProceduralTransformCreateLookAt",
                                  "CAnimAnimatedSkeleton::IKSetFilterParams"}));
    EXPECT_NEAR(skeleton.GetPose()->getSyncedPoseModelSpace()[1].m_translation(2), 5.0f, 1e-6f);
}
