// Bone attachments of an animated skeleton in a test world: the list (one
// per bone, then the file's), transforms under the owning transform written
// when something hangs on them or when asked for, degenerate offset axes,
// Detach with entities hanging below, and the field-of-view correction with
// the camera's matrices.
#include "engine/animation/AnimatedSkeleton.h"

#include "core/log/Log.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/Entity.h"
#include "engine/world/EntityCamera.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "tests/engine/animation/AnimationExpect.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/support/TestWorld.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using AnimationTest::ExpectNear;
// The resource name without an extension: SetUp stores the bytes under it plus ".hkt", and the
// tests build their skeletons from the bare name.
constexpr const char* Path = "data\\rig40";
constexpr unsigned Bones = 40;

// Builds an affine matrix from three axis images and a position. The layout is for row vectors:
// row i is where unit axis i goes, the translation sits in row 3, and the last column is 0, 0, 0,
// 1. So for "muzzle" the first row (0, 1, 0) says that its x axis points along the bone's y.
Matrix Rows(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& p)
{
    Matrix m = Matrix::Identity();
    m.SetRow(0, Vec4(x.x, x.y, x.z, 0.0f));
    m.SetRow(1, Vec4(y.x, y.y, y.z, 0.0f));
    m.SetRow(2, Vec4(z.x, z.y, z.z, 0.0f));
    m.SetRow(3, Vec4(p.x, p.y, p.z, 1.0f));
    return m;
}

// The file's attachments: "muzzle" on bone 7 half a unit along x and turned
// a quarter about z; "grip" on bone 7 a quarter unit along y; "flat" on
// bone 2 with a zero first axis and its second along z.
struct SStored
{
    const char* name;
    hkInt16 bone;
    Matrix offset;
};
// The order here is the order in the skeleton's list, after the 40 bone attachments: "muzzle" has
// index 40, "flat" 41 and "grip" 42. The tests use these positions, so a new entry belongs at the
// end. The third row of "flat" is (0, 1, 0) on purpose: it differs from the cross product of the
// repaired first two axes, which shows which of the two is used.
const SStored Stored[] = {
    {"muzzle", 7, Rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0.5f, 0, 0})},
    {"flat", 2, Rows({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0})},
    {"grip", 7, Rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0.25f, 0})},
};

// A chain of 40 bones "b0".."b39", each one unit above its parent, with
// the three attachments; the owning transform at (10, 0, 0) turned a
// quarter about z (x becomes -y, y becomes x).
class AnimAttachment : public CResourceTest
{
protected:
    // Writes the rig into a kit file in memory and registers it, so the skeletons of the tests
    // load it through the normal resource path. After that it creates the owning transform.
    void SetUp() override
    {
        CResourceTest::SetUp();
        std::vector<KitWriter::SBone> bones;
        // Bone 0 gets parent -1 and no offset; bone i hangs on bone i - 1 one unit higher. In the
        // reference pose bone i is therefore at model (0, 0, i), which is where the expected
        // heights in the tests come from.
        for (unsigned i = 0; i < Bones; ++i)
            bones.push_back({"b" + std::to_string(i), int(i) - 1, {0.0f, 0.0f, i ? 1.0f : 0.0f}});
        hkaSkeleton* rig = KitWriter::MakeSkeleton("Rig40", bones);
        auto* container = new hkaAnimationContainer();
        container->addSkeleton(rig);
        for (const SStored& s : Stored)
        {
            auto* attachment = new hkaBoneAttachment();
            attachment->m_name = s.name;
            attachment->m_originalSkeletonName = "Rig40";
            attachment->m_boneIndex = s.bone;
            MatrixToHavokMatrix(s.offset, attachment->m_boneFromAttachment);
            container->addAttachment(attachment);
            // The container holds its own reference after addAttachment, so the one from new is
            // given back here. The rig and the container are still needed for saving and are
            // released further down.
            attachment->removeReference();
        }
        hkRootLevelContainer file;
        file.m_namedVariants.pushBack(hkRootLevelContainer::NamedVariant("Rig40", rig, hkaSkeleton::staticClass()));
        file.m_namedVariants.pushBack(
            hkRootLevelContainer::NamedVariant("Animation Container", container, hkaAnimationContainer::staticClass()));
        // Saving has to come before the two removeReference calls below, because the variants
        // refer to the rig and the container. Once the bytes exist, the objects are no longer
        // needed.
        const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(file);
        ASSERT_FALSE(bytes.empty());
        AddFile(std::string(Path) + ".hkt", std::string(bytes.begin(), bytes.end()));
        container->removeReference();
        rig->removeReference();

        m_parent = GTransformManager->GetTransformId(nullptr);
        GTransformManager->SetLocalPosition(m_parent, Vec3(10.0f, 0.0f, 0.0f));
        // The quaternion takes w first. The square root of a half is both the cosine and the sine
        // of 45 degrees, half the angle, which makes this a turn of 90 degrees about z.
        GTransformManager->SetLocalRotation(m_parent, Quaternion(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f)));
        // The position and rotation above are local values. The transform is marked dirty and then
        // recomputed, so its world matrix is current before a test hangs anything below it.
        GTransformManager->InvalidateRecursiveMT(m_parent);
        GTransformManager->UpdateResursive(m_parent);
    }
    void TearDown() override
    {
        // The cameras are locals of the test bodies and are gone by now, while the world lives
        // until the fixture is destroyed. The pointer must not outlast them.
        m_world->m_camera = nullptr;
        GHavokRes.Shutdown();
        CResourceTest::TearDown();
    }

    // Bone 7 moved two units up from bone 6 (model z 8).
    static void RaiseBone7(CAnimAnimatedSkeleton& skeleton)
    {
        // Works on a copy of the reference pose, so the result doesn't depend on an earlier pose.
        // Bone 6 stays at z 6, bone 7 goes to 6 + 2 = 8, and the bones above it move up by one:
        // bone 9 ends at 10. A failed assertion here leaves this helper, not the calling test.
        hkArray<hkQsTransformf> local = skeleton.GetHavokSkeleton()->m_referencePose;
        local[7].m_translation.set(0, 0, 2);
        ASSERT_EQ(skeleton.GetPose()->setPoseLocalSpace(local), HK_SUCCESS);
    }

    // An owner-less transform hung below the attachment.
    static int Hang(const CAnimAnimatedSkeleton& skeleton, const char* name)
    {
        // Call this after the skeleton's Attach, since before it an attachment's transform id is
        // -1, and with a name that exists, since the lookup gives null otherwise. The returned id
        // belongs to the caller, who takes it off its parent and frees it.
        const int child = GTransformManager->GetTransformId(nullptr);
        GTransformManager->SetParent(child, skeleton.GetAttachment(String(name))->GetTransformId());
        return child;
    }

    // Recomputes the transform before reading it. Tests that read the world matrix of the same id
    // right afterwards, to compare axes, rely on this call having come first.
    static Vec3 WorldPosition(int id)
    {
        GTransformManager->UpdateResursive(id);
        return GTransformManager->GetWorldMatrix(id).GetTranslation();
    }

    CTestWorld m_world;
    // Id of the owning transform, -1 until SetUp has made it.
    int m_parent = -1;
};
} // namespace

// Goes through the lookups first without and then with a world, because the transform queries
// depend on Attach while names, bones and offsets do not.
TEST_F(AnimAttachment, OneAttachmentPerBoneThenTheFilesAndTheirQueries)
{
    CAnimAnimatedSkeleton skeleton{String(Path)};
    ASSERT_EQ(skeleton.GetAttachmentCount(), Bones + 3);
    const CAnimAttachment* own = skeleton.GetAttachment(7u);
    EXPECT_EQ(own->GetName(), String("b7"));
    EXPECT_EQ(own->m_bone, 7u);
    EXPECT_EQ(own->GetTransformId(), -1);
    EXPECT_TRUE(own->m_fov);
    // A bone's own attachment has an identity offset and so sits exactly on the bone.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(own->m_offset.m[i], Matrix::Identity().m[i]) << i;
    EXPECT_EQ(skeleton.GetAttachment(Bones)->GetName(), String("muzzle"));
    EXPECT_EQ(skeleton.GetAttachment(String("grip")), skeleton.GetAttachment(Bones + 2));
    EXPECT_EQ(skeleton.GetAttachment(String("Grip")), nullptr) << "names are case-sensitive";
    EXPECT_EQ(skeleton.GetAttachmentBoneIndex(String("muzzle")), 7u);
    // An unknown name gives 0, which is also the index of "b0". The bone index alone can't tell
    // the two apart; GetAttachment does, by returning null.
    EXPECT_EQ(skeleton.GetAttachmentBoneIndex(String("none")), 0u);

    // Copies are appended after what the array holds, in list order.
    TDynArray<CAnimAttachment> onBone;
    onBone.PushBack(CAnimAttachment());
    skeleton.GetAttachmentsForBone(7, onBone);
    // One entry was there before, and three are on bone 7: 1 + 3 = 4. "flat" lies between "muzzle"
    // and "grip" in the list but is on bone 2, so it is passed over.
    ASSERT_EQ(onBone.Count(), 4u);
    EXPECT_EQ(onBone[1].GetName(), String("b7"));
    EXPECT_EQ(onBone[2].GetName(), String("muzzle"));
    EXPECT_EQ(onBone[3].GetName(), String("grip"));

    // Not attached: no transforms, and the global queries answer as for a
    // missing name, logging every call.
    EXPECT_EQ(skeleton.GetAttachmentTransformId(String("muzzle")), -1);
    // The id lookups and UpdateAttachment report a missing transform by -1 and log nothing, as the
    // exact list of warnings at the end of the test shows.
    EXPECT_EQ(skeleton.GetAttachmentTransformId(7u), -1);
    EXPECT_EQ(skeleton.UpdateAttachment(String("muzzle")), -1);
    ExpectNear(skeleton.GetAttachmentGlobalPosition("muzzle"), Vec3(0, 0, 0), "unattached");
    skeleton.Attach(m_world.Get(), m_parent);
    EXPECT_EQ(skeleton.UpdateAttachment(String("none")), -1);
    EXPECT_EQ(skeleton.GetAttachmentTransformId(String("none")), -1);
    // Two calls, so that a warning given just once per name would show up as a missing line. The
    // answer for an unknown name is the identity rotation.
    for (int call = 0; call < 2; ++call)
    {
        const Quaternion q = skeleton.GetAttachmentGlobalOrientation("none");
        EXPECT_EQ(q.w, 1.0f);
        EXPECT_EQ(q.x, 0.0f);
    }
    EXPECT_EQ(Logged(LOG_WARNING),
              (std::vector<std::string>{"Attachment muzzle not found\n", "Attachment none not found\n",
                                        "Attachment none not found\n"}));
    skeleton.Detach(m_world.Get());
}

// Follows the two ways in which an attachment's transform gets written: UpdateAttachments for
// those with children, and a query for the rest.
TEST_F(AnimAttachment, HungEntitiesFollowTheirBoneAndBareAttachmentsWaitForQueries)
{
    CAnimAnimatedSkeleton skeleton{String(Path)};
    skeleton.Attach(m_world.Get(), m_parent);
    for (unsigned i = 0; i < skeleton.GetAttachmentCount(); ++i)
        ASSERT_EQ(GTransformManager->GetParent(skeleton.GetAttachment(i)->GetTransformId()), m_parent) << i;
    const int held = Hang(skeleton, "muzzle");
    // Nothing hangs on bone 3, so this transform should keep its old local position through
    // UpdateAttachments. It has to be checked before the first query for it, because that query
    // writes it.
    const int bare = skeleton.GetAttachment(3u)->GetTransformId();

    RaiseBone7(skeleton);
    skeleton.UpdateAttachments();
    // Muzzle at model (0.5, 0, 8), turned by the owner: (10, -0.5, 8); its
    // x axis (model y) turns to x.
    ExpectNear(WorldPosition(held), Vec3(10.0f, -0.5f, 8.0f), "held entity");
    ExpectNear(GTransformManager->GetWorldMatrix(held).TransformVector(Vec3(1, 0, 0)), Vec3(1, 0, 0), "held axis");
    ExpectNear(GTransformManager->GetLocalPosition(bare), Vec3(0, 0, 0), "bare attachment not written");

    // A query writes it.
    EXPECT_EQ(skeleton.GetAttachmentTransformId(3u), bare);
    // Local to the owning transform, this is plain model space: bone 3 lies below the raised bone
    // and is still at z 3.
    ExpectNear(GTransformManager->GetLocalPosition(bare), Vec3(0, 0, 3), "written by the query");
    // "grip" has no children either, so the position query has to write it first. Its model
    // position (0, 0.25, 8) turns to (0.25, 0, 8), and the owner's 10 along x gives 10.25.
    ExpectNear(skeleton.GetAttachmentGlobalPosition("grip"), Vec3(10.25f, 0.0f, 8.0f), "grip");

    // A zero first axis becomes (1, 0, 0); the third is the cross product of
    // the first two, (0, -1, 0), not the stored third row.
    const Matrix flat = skeleton.GetAttachmentGlobalOrientation("flat").ToMatrix();
    // The repaired axes are (1, 0, 0), (0, 0, 1) and (0, -1, 0) in model space. The owner's turn
    // takes x to -y, leaves z alone and takes -y to -x, which gives the three expected vectors.
    ExpectNear(flat.TransformVector(Vec3(1, 0, 0)), Vec3(0, -1, 0), "flat x");
    ExpectNear(flat.TransformVector(Vec3(0, 1, 0)), Vec3(0, 0, 1), "flat y");
    ExpectNear(flat.TransformVector(Vec3(0, 0, 1)), Vec3(-1, 0, 0), "flat z");

    GTransformManager->SetParent(held, -1);
    GTransformManager->FreeTransformId(held);
    skeleton.Detach(m_world.Get());
}

TEST_F(AnimAttachment, DetachTakesTheHungEntitiesOffAndFreesEveryTransform)
{
    CAnimAnimatedSkeleton skeleton{String(Path)};
    CEntityCamera camera;
    // The world has its camera before SetUseFovCorrection is called, as the skeleton is then
    // entered in that camera's list. Detach takes it out again.
    m_world->m_camera = &camera;
    skeleton.Attach(m_world.Get(), m_parent);
    skeleton.SetUseFovCorrection("");
    ASSERT_EQ(camera.m_fovCorrectionSkeletons.Count(), 1u);
    std::vector<CEntity*> entities;
    // Two entities share "muzzle", so Detach has to get through several children of one attachment
    // and not just the first.
    for (const char* name : {"muzzle", "muzzle", "grip"})
    {
        CEntity* entity = CEntity::CreateDummyEntity();
        entity->Attach(m_world.Get());
        GTransformManager->SetParent(entity->m_transformId, skeleton.GetAttachment(String(name))->GetTransformId());
        entities.push_back(entity);
    }

    skeleton.Detach(m_world.Get());
    EXPECT_FALSE(skeleton.IsAttached());
    EXPECT_EQ(camera.m_fovCorrectionSkeletons.Count(), 0u);
    // Detach takes the entities out of the world but does not destroy them; that remains the job
    // of the code that created them.
    for (CEntity* entity : entities)
    {
        EXPECT_FALSE(entity->IsAttached());
        m_world->DestroyEntity(entity);
    }
    for (unsigned i = 0; i < skeleton.GetAttachmentCount(); ++i)
        EXPECT_EQ(skeleton.GetAttachmentTransformId(i), -1) << i;
    // With no child left, all 43 attachment transforms have come off the owner.
    EXPECT_EQ(GTransformManager->GetFirstChild(m_parent), -1);
    // Attaching again reuses the freed ids.
    const uint32_t ids = GTransformManager->GetIdCount();
    skeleton.Attach(m_world.Get(), m_parent);
    // Attaching takes 43 ids again. The count would grow if the first Detach had kept any of them,
    // since new ones would be needed.
    EXPECT_EQ(GTransformManager->GetIdCount(), ids);
    skeleton.Detach(m_world.Get());
}

// Runs two skeletons in the same pose under the same owner, one with the correction and one
// without. The plain one supplies the expected values, so just the shift has to be stated.
TEST_F(AnimAttachment, FovCorrectionCarriesIncludedAttachmentsThroughTheCamerasMatrices)
{
    CEntityCamera camera;
    m_world->m_camera = &camera;
    // These are references into the camera, so assigning to them in the loop changes what the next
    // update reads. The camera does not compute its own matrices in this test.
    Matrix& firstPerson =
        camera.m_matrices[CAMERA_MODE_WEAPON][CEntityCamera::MATRIX_VIEW_PROJ][CEntityCamera::VARIANT_CENTRE];
    Matrix& inverseWorld =
        camera.m_matrices[CAMERA_MODE_WORLD][CEntityCamera::MATRIX_INV_VIEW_PROJ][CEntityCamera::VARIANT_CENTRE];
    // An arbitrary invertible transform that scales, swaps axes and moves. Followed by its inverse
    // it must cancel out, so a correction with this pair leaves positions and directions as they
    // were.
    const Matrix projection = Rows({1.2f, 0, 0}, {0, 0, 1}, {0, 1.5f, 0}, {0.3f, -2.0f, 0.4f});

    CAnimAnimatedSkeleton plain{String(Path)};
    CAnimAnimatedSkeleton corrected{String(Path)};
    RaiseBone7(plain);
    RaiseBone7(corrected);
    plain.Attach(m_world.Get(), m_parent);
    corrected.Attach(m_world.Get(), m_parent);
    // The names listed are the attachments left out of the correction; the others are corrected.
    corrected.SetUseFovCorrection("muzzle,grip");
    EXPECT_EQ(camera.m_fovCorrectionSkeletons.Count(), 1u);

    struct SCase
    {
        const char* what;
        Matrix firstPerson;
        Matrix inverseWorld;
        Vec3 shift; // of the included attachments' world positions
    };
    Matrix inverseProjection;
    Math::MatInverseFull(&inverseProjection, projection);
    const SCase cases[] = {
        {"equal fields of view", projection, inverseProjection, {0, 0, 0}},
        // A first-person projection one unit up in world space moves what
        // is corrected one unit up; directions stay.
        {"shifted", Matrix::Translation(Vec3(0, 0, 1)), Matrix::Identity(), {0, 0, 1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        firstPerson = c.firstPerson;
        inverseWorld = c.inverseWorld;
        std::vector<int> held;
        // The order matters to the checks below. Ids are stored in pairs, plain at even and
        // corrected at odd indices: "muzzle" is 0 and 1, "grip" 2 and 3, "flat" 4 and 5, "b5" 6
        // and 7. Indices below 4 are thus the two excluded names.
        for (const char* name : {"muzzle", "grip", "flat", "b5"})
        {
            held.push_back(Hang(plain, name));
            held.push_back(Hang(corrected, name));
        }
        plain.UpdateAttachments();
        corrected.UpdateAttachments();
        for (size_t i = 0; i < held.size(); i += 2)
        {
            const bool excluded = i < 4;
            const Vec3 shift = excluded ? Vec3(0, 0, 0) : c.shift;
            // In the shifted case "b5" is at (10, 0, 5) on the plain skeleton and is expected at
            // (10, 0, 6) on the corrected one, while "muzzle" stays at (10, -0.5, 8) on both. The
            // two WorldPosition calls also refresh the matrices whose axes are compared next.
            const Vec3 expected = WorldPosition(held[i]);
            ExpectNear(WorldPosition(held[i + 1]),
                       Vec3(expected.x + shift.x, expected.y + shift.y, expected.z + shift.z), "position");
            for (const Vec3& axis : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)})
                ExpectNear(GTransformManager->GetWorldMatrix(held[i + 1]).TransformVector(axis),
                           GTransformManager->GetWorldMatrix(held[i]).TransformVector(axis), "axis");
        }
        // A query corrects the same way, children or not.
        const Vec3 bare = plain.GetAttachmentGlobalPosition("b9");
        // "b9" is not among the excluded names and has nothing hanging on it. With bone 7 raised
        // it is at (10, 0, 10), so the shifted case expects (10, 0, 11).
        ExpectNear(corrected.GetAttachmentGlobalPosition("b9"),
                   Vec3(bare.x + c.shift.x, bare.y + c.shift.y, bare.z + c.shift.z), "query");
        // The skeletons stay attached for the next case, which hangs new transforms; the old ones
        // must go first.
        for (int id : held)
        {
            GTransformManager->SetParent(id, -1);
            GTransformManager->FreeTransformId(id);
        }
    }
    plain.Detach(m_world.Get());
    corrected.Detach(m_world.Get());
    EXPECT_EQ(camera.m_fovCorrectionSkeletons.Count(), 0u);
}

TEST_F(AnimAttachment, TheCameraUpdatesItsSkeletonsWithItsNewMatrices)
{
    CEntityCamera camera;
    m_world->m_camera = &camera;
    CAnimAnimatedSkeleton skeleton{String(Path)};
    skeleton.Attach(m_world.Get(), m_parent);
    skeleton.SetUseFovCorrection("");
    // Without something hanging on it, "muzzle" would be skipped by the update and the marker
    // position set below would remain.
    const int held = Hang(skeleton, "muzzle");
    const int muzzle = skeleton.GetAttachment(String("muzzle"))->GetTransformId();
    // A marker far from any real position. If the camera's update writes the attachment, x leaves
    // -50; the check against -49 needs no knowledge of the exact result.
    GTransformManager->SetLocalPosition(muzzle, Vec3(-50.0f, 0.0f, 0.0f));

    camera.TransformUpdateCamera();
    // Copied before the query below overwrites the transform. The query uses the matrices the
    // camera has just computed, so equal results mean that the skeletons were updated after those
    // matrices and not before.
    const Vec3 written = GTransformManager->GetLocalPosition(muzzle);
    EXPECT_GT(written.x, -49.0f) << "written by the camera's update";
    // What a query writes with the same matrices.
    skeleton.UpdateAttachment(String("muzzle"));
    ExpectNear(GTransformManager->GetLocalPosition(muzzle), written, "the camera's matrices");

    GTransformManager->SetParent(held, -1);
    GTransformManager->FreeTransformId(held);
    skeleton.Detach(m_world.Get());
}
