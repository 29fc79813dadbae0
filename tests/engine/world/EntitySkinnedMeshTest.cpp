// The skinned mesh entity over skeletons of the kit writer in in-memory kit
// files: the bone limit and its message, the mesh name's distance value,
// the transform tick's packed matrices in the renderer's command and the
// box, the world's forced update of every buffer, pausing, the tick-list
// answers, attachments, the skeleton mapping, and on the figure's ragdoll
// the ragdoll switches, splits and parts, decals, and the ragdoll state
// record saved and restored into a fresh entity, damaged records refused.
#include "core/messaging/Pipe.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "tests/engine/animation/BlendTreeControllerRecorder.h"
#include "engine/effects/DecalManager.h"
#include "engine/jobs/JobSystem.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/objects/PhysicsObjectStatic.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"
#include "engine/render/Render.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderList.h"
#include "engine/world/EntityStaticMesh.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SquirrelVM.h"
#include "squirrel/host/ScriptStrings.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimatedSkeleton.h"
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitAnimationControl.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/engine/world/EntitySkinnedMeshTestSupport.h"
#include "tests/engine/world/SkinnedRagdollTestSupport.h"
#include "tests/support/PipeMessages.h"
#include "tests/support/TestWorld.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <algorithm>
#include <string>
#include <vector>

using namespace SkinnedMeshTest;

namespace
{
using SMessage = SPipeMessage;

// The messages written so far into the renderer's pre-draw pipe; the pipe
// is emptied, so none of them runs.
std::vector<SMessage> TakePreDraw() { return TakePipeMessages(GRender.GetCurrentRenderList().m_preDrawPipe); }

// Filters a taken pipe down to the EPDC_WriteConstantBuffer messages and keeps their order, so
// writes[0] is the first one sent. Buffer creation and other pre-draw messages therefore don't
// disturb the counts in the tests.
std::vector<SMessage> Writes(const std::vector<SMessage>& messages)
{
    std::vector<SMessage> writes;
    for (const SMessage& message : messages)
        if (message.m_id == EPDC_WriteConstantBuffer)
            writes.push_back(message);
    return writes;
}

// A chain of count bones, each one unit above its parent.
std::vector<KitWriter::SBone> Chain(uint32_t count, const char* prefix = "bone")
{
    // Bone 0 sits at the origin with parent -1. In the reference pose, Chain(3) has its bones at
    // heights 0, 1 and 2 in model space, and the box and matrix expectations build on that.
    std::vector<KitWriter::SBone> bones;
    // The index is cast to int before the subtraction, because with the unsigned i the root's
    // parent would wrap round to 4294967295 instead of being -1.
    for (uint32_t i = 0; i < count; ++i)
        bones.push_back({std::string(prefix) + std::to_string(i), int(i) - 1, {0.0f, 0.0f, i ? 1.0f : 0.0f}});
    return bones;
}

// Fixture shared by the mesh tests. It owns the world, while a mesh made by a test belongs to that
// test, which detaches it before deleting it or hands it to World()->DestroyEntity.
class EntitySkinnedMesh : public CResourceTest
{
protected:
    // The world already exists here, since m_world is built with the fixture object. Emptying the
    // pipe after the base set-up therefore drops whatever the construction and set-up wrote, and a
    // test starts with no pending messages.
    void SetUp() override
    {
        CResourceTest::SetUp();
        TakePreDraw();
    }
    // Order matters. The pipe is emptied and the decals are dropped while the world still stands,
    // then the world goes, then the Havok resources, and the base fixture comes down last, as it
    // was set up first.
    void TearDown() override
    {
        TakePreDraw();
        GDecalManager.Shutdown();
        m_world.reset();
        GHavokRes.Shutdown();
        CResourceTest::TearDown();
    }

    // A skeleton resource: the skeleton and an animation container holding
    // it, at path + ".hkt".
    void AddSkeleton(const std::string& path, const char* name, const std::vector<KitWriter::SBone>& bones)
    {
        // MakeSkeleton and new each leave one reference with this function. The container takes
        // its own reference in addSkeleton, so both creation references have to be given back
        // below.
        hkaSkeleton* skeleton = KitWriter::MakeSkeleton(name, bones);
        auto* container = new hkaAnimationContainer();
        container->addSkeleton(skeleton);
        hkRootLevelContainer root;
        // The skeleton goes in twice: as a variant of its own under the given name, and inside the
        // container that the second variant holds.
        root.m_namedVariants.pushBack(hkRootLevelContainer::NamedVariant(name, skeleton, hkaSkeleton::staticClass()));
        root.m_namedVariants.pushBack(
            hkRootLevelContainer::NamedVariant("Animation Container", container, hkaAnimationContainer::staticClass()));
        // Saving comes before the references are released, because the writer walks the live
        // objects. After this line only the bytes matter.
        const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(root);
        container->removeReference();
        skeleton->removeReference();
        // A failing ASSERT leaves just this helper, not the test that called it. The test then
        // carries on without the file and fails again where it creates its mesh.
        ASSERT_FALSE(bytes.empty());
        // The string is built from a pair of iterators because the binary content may hold zero
        // bytes, at which a C string would end.
        AddFile(path + ".hkt", std::string(bytes.begin(), bytes.end()));
    }

    // The kit writer's "ragdoll" (animation skeleton "Anim": root, pelvis,
    // spine, neck, head; a ragdoll of pelvis, spine and head with its
    // mappers) with an animation container holding "Anim", at path + ".hkt":
    // one file for the skeleton and the ragdoll of a mesh.
    void AddRagdollFigure(const std::string& path)
    {
        // The same bytes later serve two of Create's arguments, the skeleton name and the ragdoll
        // name, so a figure test passes the one path twice.
        const std::string bytes = RagdollKitFile("ragdoll", "Anim");
        ASSERT_FALSE(bytes.empty());
        AddFile(path + ".hkt", bytes);
    }

    // An attached mesh over the skeleton at path.
    CSkinnedProbe* MakeMesh(const char* path)
    {
        // The caller owns the result and must detach it before deleting it. The mesh name and
        // ragdoll name stay empty, so GetResource and GetRagdoll answer null. EXPECT is used since
        // ASSERT cannot stand in a function that returns a value.
        auto* mesh = new CSkinnedProbe();
        EXPECT_TRUE(mesh->Create(String(path), String(), String(), String()));
        mesh->Attach(World());
        return mesh;
    }

    // Asks m_world on each call instead of caching the pointer, so it stays right after
    // EntitySkinnedMeshState::TearDown has put a new world in place.
    CWorld* World() const { return m_world->Get(); }

    // Created by the member initialiser, hence before any SetUp runs, and destroyed explicitly in
    // TearDown so that it goes before the resource managers do.
    std::unique_ptr<CTestWorld> m_world = std::make_unique<CTestWorld>();
};

// Pins the limit at exactly 114 bones. With 115 Create must fail, log one error and leave no bone
// count, matrices or buffer id behind.
TEST_F(EntitySkinnedMesh, ASkeletonOfTheMostBonesIsAcceptedAndOneMoreRefused)
{
    AddSkeleton("data\\tests\\bones114", "Bones114", Chain(114));
    AddSkeleton("data\\tests\\bones115", "Bones115", Chain(115));
    const struct
    {
        // The path also appears in the expected error text, so it has to be the very string passed
        // to Create.
        const char* path;
        bool accepted;
    } cases[] = {{"data\\tests\\bones114", true}, {"data\\tests\\bones115", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // The recorder is emptied per case, so the errors read below come from this Create alone
        // and not from the case before.
        m_recorder.m_messages.clear();
        // Never attached, so it needs no Detach and may live on the stack for one round of the
        // loop.
        CSkinnedProbe mesh;
        EXPECT_EQ(mesh.Create(String(c.path), String(), String(), String()), c.accepted);
        const std::vector<std::string> errors = Logged(LOG_ERROR);
        if (c.accepted)
        {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(mesh.GetBoneCount(), 114u);
            EXPECT_NE(mesh.GetSkinningMatrices(), nullptr);
            EXPECT_NE(mesh.GetConstantBufferId(), 0);
        }
        else
        {
            // The size is asserted before errors[0] is read. Exactly one message is wanted: "Too
            // many (115/114) bones in" followed by the quoted path, with the found count before
            // the limit.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], std::string("Too many (115/114) bones in '") + c.path + "'.\n");
            EXPECT_EQ(mesh.GetBoneCount(), 0u) << "no skinning data";
            EXPECT_EQ(mesh.GetSkinningMatrices(), nullptr);
            EXPECT_EQ(mesh.GetConstantBufferId(), 0);
        }
    }
    // Read after both cases. The accepted skeleton ran first, so the first message in the pipe is
    // the creation of its buffer.
    const std::vector<SMessage> messages = TakePreDraw();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].m_id, EPDC_CreateConstantBuffer);
    // The size stands at byte 2, right behind the 16-bit buffer id, so the field is not aligned.
    // For 114 bones it is 7296 bytes. The buffer is created with 64 bytes a bone although a write
    // sends 48.
    EXPECT_EQ(messages[0].At<uint32_t>(2), 114u * 64u) << "a buffer of the bone count x 64 bytes";
}

// Create succeeds in both cases, and the distance tells them apart: -2 when no mesh name was
// given, -1 when a name was given but no resource was found.
TEST_F(EntitySkinnedMesh, TheMeshNameGivesTheDistanceAndAMissingMeshDrawsNothing)
{
    AddSkeleton("data\\tests\\rig", "Rig", Chain(3));
    CSkinnedProbe none;
    EXPECT_EQ(none.m_type, 20u);
    EXPECT_NE(none.m_stateFlags & CEntity::STATE_SKINNED, 0);
    ASSERT_TRUE(none.Create(String("data\\tests\\rig"), String(), String(), String()));
    EXPECT_EQ(none.m_distanceVisibility, -2.0f);
    EXPECT_EQ(none.GetResource(), nullptr);

    // Here a name is given that no file stands behind. Showing chunks and gathering must cope with
    // the null resource: the list stays empty, the chunk count is 0 and the resource name is
    // empty.
    CSkinnedProbe missing;
    ASSERT_TRUE(missing.Create(String("data\\tests\\rig"), String("data\\tests\\nomesh"), String(), String()));
    EXPECT_EQ(missing.GetResource(), nullptr) << "the manager has no default";
    EXPECT_EQ(missing.m_distanceVisibility, -1.0f);
    // Asks for every chunk to be shown first, so an empty list below comes from the lack of a
    // resource and not from hidden chunks.
    missing.ShowAllChunks();
    CFragmentListMT list;
    missing.GatherRenderListPerChunkMT(list, 0, 7, Box(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
    EXPECT_TRUE(list.m_fragments.Empty());
    EXPECT_EQ(missing.GetChunkCount(), 0u);
    EXPECT_TRUE(missing.GetResourceName().IsEmpty());
}

// Recomputes the tick's result independently and compares it with the bytes in the pipe and with
// the mesh's box.
TEST_F(EntitySkinnedMesh, TheTransformTickSendsThePackedMatricesOfNBWAndBoxesTheBones)
{
    AddSkeleton("data\\tests\\rig", "Rig", Chain(3));
    CSkinnedProbe* mesh = MakeMesh("data\\tests\\rig");
    // Having fewer inverse bind matrices than bones is deliberate: bone 2 then covers the case in
    // which the bone's world matrix is sent without one.
    auto* resource = new CSkinnedResource(); // inverse bind matrices for bones 0 and 1 only
    // A bounding point far above the chain, which ends at 2. It decides the top of the box and
    // shows that such points get no 0.5 margin.
    const Vec3 points[1] = {Vec3(0.0f, 0.0f, 9.0f)};
    resource->SetBoundingPoints(points, 1);
    mesh->Show(resource);
    EXPECT_TRUE(mesh->GetBoundingBox() == Box(Vec3(-1, -1, -1), Vec3(1, 1, 1))) << "before the first tick";

    // Turned about z and moved: rows and columns of S differ.
    mesh->SetLocalTransform(Vec3(10.0f, 20.0f, 30.0f), Quaternion(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f)));
    // The world matrix is brought up to date before it is read, so that the expectation and the
    // tick start from the same placement.
    GTransformManager->UpdateResursive(mesh->m_transformId);
    const Matrix world = GTransformManager->GetWorldMatrix(mesh->m_transformId);
    Matrix model[3];
    mesh->GetSkeleton()->GetMatricesModelSpace(model, 3);
    // Drops the messages of creating and showing the mesh, so that the single write expected below
    // can only be the tick's.
    TakePreDraw();

    mesh->TransformTickMT();
    const std::vector<SMessage> writes = Writes(TakePreDraw());
    ASSERT_EQ(writes.size(), 1u);
    const SMessage& write = writes[0];
    // 3 bones of 48 bytes behind a 6-byte head, 150 bytes in all. The head is the 16-bit buffer id
    // at 0 and the 32-bit data size at 2.
    ASSERT_EQ(write.m_payload.size(), 3u * 48u + 6u);
    EXPECT_EQ(write.At<uint16_t>(0), mesh->GetConstantBufferId());
    EXPECT_EQ(write.At<uint32_t>(2), 3u * 48u);
    Box bones = Box::Empty();
    for (uint32_t bone = 0; bone < 3; ++bone)
    {
        // Vectors are rows here, so the matrices apply from left to right: inverse bind, then the
        // bone in model space, then the mesh in the world. Swapping the factors gives other
        // values, because the mesh is both turned and moved.
        const Matrix boneWorld = model[bone] * world;
        const Matrix skin = bone < 2 ? resource->GetBoneMatrices()[bone] * boneWorld : boneWorld;
        // A bone is packed as three columns of four floats. Bone 1, column 2, row 3 lies at 6 + 48
        // + 32 + 12 = byte 98. The fourth column is not sent.
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 4; ++row)
                EXPECT_NEAR(write.At<float>(6 + 48 * bone + 16 * column + 4 * row), skin(row, column), 1e-4f)
                    << "bone " << bone << " column " << column << " row " << row;
        // Collects the bones' origins only; the margin is added once to the finished box further
        // down.
        bones.min = Min(bones.min, boneWorld.GetTranslation());
        bones.max = Max(bones.max, boneWorld.GetTranslation());
    }
    const Box box = mesh->GetBoundingBox();
    // The point moves with the mesh's world matrix and with no bone, so a pose does not carry it
    // along.
    const Vec3 point = world.TransformPoint(points[0]);
    // Worked through, with the mesh at (10, 20, 30) turned about z and bones at heights 30, 31 and
    // 32: the bones with margin span z 29.5 to 32.5, and the point at 39 raises the top to 39. In
    // x the box runs from 9.5 to 10.5.
    const Vec3 expectedMin = Min(bones.min - Vec3(0.5f, 0.5f, 0.5f), point);
    const Vec3 expectedMax = Max(bones.max + Vec3(0.5f, 0.5f, 0.5f), point);
    for (int axis = 0; axis < 3; ++axis)
    {
        // Indexing from the address of x reads x, y and z in turn, which needs the three floats to
        // lie next to each other in Vec3.
        EXPECT_NEAR((&box.min.x)[axis], (&expectedMin.x)[axis], 1e-4f) << "the bones' origins less 0.5";
        EXPECT_NEAR((&box.max.x)[axis], (&expectedMax.x)[axis], 1e-4f) << "the extra point without margin";
    }

    // The mesh goes before the resource, since it was shown that resource and the test made the
    // resource by hand with new.
    mesh->Detach(World());
    mesh->Forget();
    delete mesh;
    delete resource;
}

// The forced update must reach attached meshes and nothing else, with one write per mesh.
TEST_F(EntitySkinnedMesh, TheWorldSendsEveryAttachedSkinnedMeshsBufferAgain)
{
    AddSkeleton("data\\tests\\rig", "Rig", Chain(2));
    CSkinnedProbe* first = MakeMesh("data\\tests\\rig");
    CSkinnedProbe* second = MakeMesh("data\\tests\\rig");
    // Has a skeleton and a buffer like the others but is never attached. If it were updated too,
    // there would be three writes instead of two.
    CSkinnedProbe detached;
    ASSERT_TRUE(detached.Create(String("data\\tests\\rig"), String(), String(), String()));
    TakePreDraw();

    World()->ForceAllSkinnedMeshBuffersUpdate();
    const std::vector<SMessage> writes = Writes(TakePreDraw());
    ASSERT_EQ(writes.size(), 2u);
    // The writes come in the order in which the meshes were attached, and the buffer id at the
    // head of each tells whose it is.
    EXPECT_EQ(writes[0].At<uint16_t>(0), first->GetConstantBufferId());
    EXPECT_EQ(writes[1].At<uint16_t>(0), second->GetConstantBufferId());
    // Two bones of 48 bytes and the 6-byte head: 102 bytes.
    EXPECT_EQ(writes[0].m_payload.size(), 2u * 48u + 6u);
    for (CSkinnedProbe* mesh : {first, second})
    {
        mesh->Detach(World());
        delete mesh;
    }
}

// Compares the box and the packed matrices before and after a tick made while paused, and follows
// the pre-tick slot through pausing and resuming.
TEST_F(EntitySkinnedMesh, APausedMeshKeepsItsMatricesAndBoxAndLeavesThePreTickLists)
{
    AddSkeleton("data\\tests\\rig", "Rig", Chain(3));
    CSkinnedProbe* mesh = MakeMesh("data\\tests\\rig");
    // Gives the mesh a reason to be in the pre-tick list. Without one the slot would be -1 from
    // the start and pausing could not be seen to remove it.
    mesh->SetSkeletonUpdateForced(true);
    EXPECT_NE(mesh->m_preTickMainSlot, -1);
    // One tick before the pause, so that box and matrices hold computed values and not the ones a
    // new mesh starts with.
    mesh->TransformTickMT();
    const Box box = mesh->GetBoundingBox();
    // A copy of the 144 bytes is taken, since GetSkinningMatrices points at the mesh's own storage
    // and a comparison with that would hold whatever the tick did.
    std::vector<uint8_t> packed(3 * 48);
    std::memcpy(packed.data(), mesh->GetSkinningMatrices(), packed.size());
    TakePreDraw();

    mesh->SetPaused(true);
    EXPECT_EQ(mesh->m_preTickMainSlot, -1);
    EXPECT_EQ(mesh->UsePreTick(), 0);
    // The mesh is moved while paused. A tick that ignored the pause would now yield another box
    // and other matrices, which gives the comparisons below their meaning.
    mesh->SetLocalPosition(Vec3(5.0f, 0.0f, 0.0f));
    GTransformManager->UpdateResursive(mesh->m_transformId);
    mesh->TransformTickMT();
    EXPECT_TRUE(Writes(TakePreDraw()).empty()) << "nothing sent while paused";
    EXPECT_TRUE(mesh->GetBoundingBox() == box);
    EXPECT_EQ(std::memcmp(packed.data(), mesh->GetSkinningMatrices(), packed.size()), 0);

    // The forced update was not cleared by the pause, so resuming puts the mesh back into the list
    // without another request.
    mesh->SetPaused(false);
    EXPECT_NE(mesh->m_preTickMainSlot, -1) << "back with its forced update";
    mesh->Detach(World());
    delete mesh;
}

// The answer is 4 when something asks for ticks and 0 otherwise. An enabled ragdoll without its
// motor forces 0 whatever else asks, as the fifth and the last row show.
TEST_F(EntitySkinnedMesh, ThePreTickAnswerFollowsTheRagdollStateAndWhatAsksForTicks)
{
    AddSkeleton("data\\tests\\rig", "Rig", Chain(2));
    // A row sets every input anew, so rows don't depend on each other or on their order.
    const struct
    {
        const char* name;
        bool ragdollEnabled, motor, requested, forced, blendTree;
        float blendOut;
        int expected;
    } cases[] = {
        {"nothing asks", false, false, false, false, false, 0.0f, 0},
        {"a request", false, false, true, false, false, 0.0f, 4},
        {"a forced update", false, false, false, true, false, 0.0f, 4},
        {"an active blend tree", false, false, false, false, true, 0.0f, 4},
        {"a free ragdoll is not animated", true, false, true, true, true, 0.0f, 0},
        {"a powered ragdoll is", true, true, false, false, true, 0.0f, 4},
        {"a blend out running", false, false, false, false, false, 0.5f, 4},
        {"no blend out while the ragdoll runs", true, false, false, false, false, 0.5f, 0},
    };
    CSkinnedProbe* mesh = MakeMesh("data\\tests\\rig");
    // The tree is active only under a controller.
    CBlendTreeControllerRecorder controller;
    // Needed for the rows with a blend tree: SetBlendTreeActive alone would not make the tree
    // count as active.
    controller.Drive(*mesh->GetSkeleton());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fields are written directly instead of through EnableRagdoll, because this mesh has
        // no ragdoll and the switches would do nothing on it.
        mesh->m_ragdollEnabled = c.ragdollEnabled;
        mesh->m_ragdollMotorEnabled = c.motor;
        mesh->m_preTickRequested = c.requested;
        mesh->m_blendOutWeight = c.blendOut;
        mesh->SetSkeletonUpdateForced(c.forced);
        mesh->GetSkeleton()->SetBlendTreeActive(c.blendTree);
        EXPECT_EQ(mesh->UsePreTick(), c.expected);
    }
    // Detached, the mesh must answer 0 for both lists, so that nothing puts it back into a tick
    // list of a world it has left.
    mesh->Detach(World());
    EXPECT_EQ(mesh->UsePreTick(), 0) << "detached";
    EXPECT_EQ(mesh->UsePostTransformTick(), 0);
    // The mesh is deleted before the controller leaves scope, so the skeleton never outlives the
    // controller that drives it.
    delete mesh;
}

// Runs the real tick and checks three effects together: the bone's pose, the attachment's
// transform and the animation's clock. A free ragdoll must hold back all three.
TEST_F(EntitySkinnedMesh, ThePreTickAdvancesTheSkeletonUnlessAFreeRagdollHoldsIt)
{
    AddSkeleton("data\\tests\\rig", "Rig", Chain(2));
    CSkinnedProbe* mesh = MakeMesh("data\\tests\\rig");
    CAnimAnimatedSkeleton* skeleton = mesh->GetSkeleton();
    CBlendTreeControllerRecorder controller;
    controller.Drive(*skeleton);
    // A still clip turning bone 1 about x, playing at full weight.
    AnimationTest::SClip clip;
    // A single frame keeps the pose constant while the control's local time advances, so pose and
    // clock can be checked separately.
    clip.frames = 1;
    clip.transformTracks = 2;
    // Starts from the reference pose, so only the rotation differs. A turn by 1 radian has a
    // quaternion with w = cos(0.5), about 0.878, against 1 for the reference pose.
    hkQsTransformf turned = skeleton->GetHavokSkeleton()->m_referencePose[1];
    turned.m_rotation.setAxisAngle(hkVector4f(1, 0, 0), 1.0f);
    clip.transforms = {skeleton->GetHavokSkeleton()->m_referencePose[0], turned};
    hkaAnimationBinding* binding = AnimationTest::MakeBinding(clip, "Rig");
    // The control keeps its own reference to the binding, so the creation reference can be
    // released at once.
    auto* control = new hkaDefaultAnimationControl(binding, true, -1);
    binding->removeReference();
    skeleton->GetHavokAnimatedSkeleton()->addAnimationControl(control);
    // The animated skeleton holds the control from here on. The plain pointer stays usable for
    // reading the local time as long as the skeleton lives.
    control->removeReference();
    // The motor decides: with it an enabled ragdoll is still animated, without it the ragdoll is
    // free and the animation stands still.
    const struct
    {
        bool ragdollEnabled, motor, animated;
    } cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
    // Something hangs on bone 1's own attachment, so the tick writes it.
    const int attachment = skeleton->GetAttachment(1u)->GetTransformId();
    // A bare transform id taken from the manager with no entity behind it. The test must give it
    // back itself.
    const int held = GTransformManager->GetTransformId(nullptr);
    GTransformManager->SetParent(held, attachment);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "enabled " << c.ragdollEnabled << " motor " << c.motor);
        mesh->m_ragdollEnabled = c.ragdollEnabled;
        mesh->m_ragdollMotorEnabled = c.motor;
        // Pose and attachment are reset for each round. Otherwise the rotation from an animated
        // round would remain and the last round, which expects 1, would read it.
        skeleton->GetPose()->setToReferencePose();
        GTransformManager->SetLocalRotation(attachment, Quaternion::Identity());
        // The control's time adds up over the rounds, so the difference is measured and not the
        // value itself.
        const float before = control->getLocalTime();
        mesh->PrePhysicsTick();
        // The absolute value is taken because a quaternion and its negative describe the same
        // rotation.
        EXPECT_NEAR(std::fabs(GTransformManager->GetLocalRotation(attachment).w), c.animated ? std::cos(0.5f) : 1.0f,
                    1e-5f)
            << "the attachment";
        EXPECT_FLOAT_EQ(control->getLocalTime() - before, c.animated ? mesh->GetTimeDelta() : 0.0f);
        // Component 3 of the Havok quaternion is w.
        EXPECT_NEAR(skeleton->GetPose()->getBoneLocalSpace(1).m_rotation.m_vec(3), c.animated ? std::cos(0.5f) : 1.0f,
                    1e-5f);
    }
    // Unhooked before it is freed, so that the attachment's transform keeps no child with a
    // released id.
    GTransformManager->SetParent(held, -1);
    GTransformManager->FreeTransformId(held);
    mesh->Detach(World());
    delete mesh;
}

// Covers two requests: the transform tick of a mesh with a parent asks for a pre-tick, and the
// post-transform tick of an animating mesh marks its transform dirty for the next update.
TEST_F(EntitySkinnedMesh, AParentedMeshAsksForOneMorePreTickAndAnAnimatedOneForItsNextTransform)
{
    AddSkeleton("data\\tests\\rig", "Rig", Chain(2));
    CSkinnedProbe* mesh = MakeMesh("data\\tests\\rig");
    EXPECT_EQ(mesh->UsePostTransformTick(), 2);
    mesh->TransformTick();
    EXPECT_EQ(mesh->m_preTickMainSlot, -1) << "a top-level mesh asks for nothing";

    // A dummy entity is enough, since only the existence of a parent matters here.
    CEntity* parent = CEntity::CreateDummyEntity();
    parent->Attach(World());
    mesh->SetParent(parent);
    mesh->TransformTick();
    // The request alone changes the answer of UsePreTick; the slot shows that the mesh was also
    // entered in the list.
    EXPECT_TRUE(mesh->m_preTickRequested);
    EXPECT_NE(mesh->m_preTickMainSlot, -1);

    // Cleans the transform, which the new parent may have left dirty. Only then does IsDirty tell
    // what PostTransformTickMT did.
    GTransformManager->UpdateResursive(mesh->m_transformId);
    mesh->PostTransformTickMT();
    EXPECT_FALSE(GTransformManager->IsDirty(mesh->m_transformId)) << "not animating";
    CBlendTreeControllerRecorder controller;
    // Being driven by a controller is what makes the mesh count as animating; no clip has to play.
    controller.Drive(*mesh->GetSkeleton());
    mesh->PostTransformTickMT();
    EXPECT_TRUE(GTransformManager->IsDirty(mesh->m_transformId));

    // The child goes first, so it never points at a parent that is gone. The parent is handed to
    // the world for destruction, while the mesh is deleted by the test.
    mesh->Detach(World());
    delete mesh;
    parent->Detach(World());
    World()->DestroyEntity(parent);
}

// Looks a bone's attachment up by name and by pointer, checks the answers for an unknown name, and
// then what detaching the mesh takes away.
TEST_F(EntitySkinnedMesh, AnAttachmentAnswersItsTransformUnderTheMesh)
{
    AddSkeleton("data\\tests\\rig", "Rig", Chain(3));
    CSkinnedProbe* mesh = MakeMesh("data\\tests\\rig");
    // Bone 2's own attachment.
    const CAnimAttachment* hand = mesh->GetSkeleton()->GetAttachment(String("bone2"));
    // Asserted because the pointer is passed on to UpdateAttachment below.
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(mesh->GetAttachment(String("bone2")), hand);
    const int id = mesh->GetAttachmentTransformId(String("bone2"));
    ASSERT_NE(id, -1);
    // The attachment's transform hangs directly under the mesh's, so it follows the mesh without
    // the skeleton being asked.
    EXPECT_EQ(GTransformManager->GetParent(id), mesh->m_transformId);
    EXPECT_EQ(mesh->UpdateAttachment(String("bone2")), id);
    EXPECT_EQ(mesh->UpdateAttachment(hand), id);
    // An unknown name gives -1 or null, not the mesh's own transform, so callers must test the
    // result.
    EXPECT_EQ(mesh->GetAttachmentTransformId(String("foot")), -1);
    EXPECT_EQ(mesh->GetAttachment(String("foot")), nullptr);
    EXPECT_EQ(mesh->GetAttachmentForBoneTransformId(0), -1) << "without a ragdoll";

    // Scheduled only to see that Detach removes it. The test does not delete the decal itself.
    GDecalManager.ScheduleDecalSpawn(mesh, new CSkinnedDecal());
    mesh->Detach(World());
    EXPECT_EQ(mesh->GetAttachmentTransformId(String("bone2")), -1) << "detached with the mesh";
    // The manager's record for the mesh outlives Detach: it is still found, but empty and marked
    // as belonging to a deleted mesh.
    const CDecalManager::SDecals* decals = GDecalManager.FindDecals(mesh);
    ASSERT_NE(decals, nullptr);
    EXPECT_EQ(decals->m_count, 0) << "its decals went with it";
    EXPECT_TRUE(decals->m_meshDeleted);
    // Lets the manager finish with the detached mesh before it is deleted. Records are looked up
    // by the mesh's address, which a later mesh could get again.
    GDecalManager.Update(0.0f);
    delete mesh;
}

// Bones are matched by name. The root doesn't count, the first shared bone after it places the
// skeleton, and the ones after that become pairs whose local transforms are copied in the tick.
TEST_F(EntitySkinnedMesh, AMappingCopiesTheSharedBonesAfterTheFirstUntilItsSourceIsGone)
{
    AddSkeleton(
        "data\\tests\\source", "Source",
        {{"Trajectory"}, {"Root", 0}, {"pelvis", 1, {0, 0, 1}}, {"spine", 2, {0, 0, 1}}, {"head", 3, {0, 0, 1}}});
    // Shares Root, pelvis and head with the source. Spine is missing here and arm is missing
    // there, so the indices differ: head is bone 3 in the copy and bone 4 in the source.
    AddSkeleton("data\\tests\\copy", "Copy", {{"Root"}, {"pelvis", 0, {0, 0, 1}}, {"arm", 1}, {"head", 1, {0, 0, 2}}});
    // Three names occur in the source as well, yet after Root and Trajectory only pelvis counts.
    // That leaves nothing to pair, so the mapping is refused.
    AddSkeleton("data\\tests\\loner", "Loner", {{"Root"}, {"Trajectory", 0}, {"pelvis", 0}, {"tail", 2}});
    CSkinnedProbe* source = MakeMesh("data\\tests\\source");
    CSkinnedProbe* copy = MakeMesh("data\\tests\\copy");
    CSkinnedProbe* loner = MakeMesh("data\\tests\\loner");

    copy->CreateSkeletonMapping(source);
    // The source is remembered by entity id and not by pointer, which lets the copy notice later
    // that it is gone.
    EXPECT_EQ(copy->GetMappingSource(), source->GetId());
    ASSERT_EQ(copy->GetMappingPairs().Count(), 1u) << "Root is left out, pelvis places the skeleton";
    EXPECT_EQ(copy->GetMappingPairs()[0].m_bone, 3);
    EXPECT_EQ(copy->GetMappingPairs()[0].m_sourceBone, 4);
    EXPECT_EQ(copy->GetMappingSourceRagdollBone(), -1) << "the source has no ragdoll";

    // The pose is changed in an array of its own and then set as a whole.
    hkArray<hkQsTransformf> pose = source->GetSkeleton()->GetPose()->getSyncedPoseLocalSpace();
    // Differs from the copy's own reference translation (0, 0, 2) for its head, so finding these
    // numbers there proves that they were copied.
    pose[4].m_translation = hkVector4f(0.5f, 0.25f, 3.0f, 0.0f);
    ASSERT_EQ(source->GetSkeleton()->GetPose()->setPoseLocalSpace(pose), HK_SUCCESS);
    copy->TransformTickMT();
    const hkQsTransformf& head = copy->GetSkeleton()->GetPose()->getBoneLocalSpace(3);
    EXPECT_FLOAT_EQ(head.m_translation(0), 0.5f);
    EXPECT_FLOAT_EQ(head.m_translation(2), 3.0f);

    // Clears what creating the meshes logged, so that the list below must be exactly the one
    // warning.
    m_recorder.m_messages.clear();
    loner->CreateSkeletonMapping(source);
    EXPECT_EQ(loner->GetMappingSource(), 0);
    EXPECT_EQ(Logged(LOG_WARNING),
              std::vector<std::string>{"Mapping for Loner and Source isn't needed and wasn't created(mapping can be "
                                       "used only when skeletons have more then one shared bone)\n"});

    source->Detach(World());
    World()->DestroyEntity(source);
    // DestroyEntity only queues the entity; it is really deleted here. The copy's next tick must
    // then cope with an id that no longer leads to an entity.
    World()->DeletePendingEntities();
    // This tick drops the mapping: source id 0, no ragdoll bone and no pairs, so later ticks have
    // nothing left to look up.
    copy->TransformTickMT();
    EXPECT_EQ(copy->GetMappingSource(), 0);
    EXPECT_EQ(copy->GetMappingSourceRagdollBone(), -1);
    EXPECT_EQ(copy->GetMappingPairs().Count(), 0u);
    // The source is missing from this loop because the world has already destroyed it.
    for (CSkinnedProbe* mesh : {copy, loner})
    {
        mesh->Detach(World());
        delete mesh;
    }
}

// Checks an unsplit ragdoll as the mesh presents it: bone count, mass, centre, agent and
// attachments.
TEST_F(EntitySkinnedMesh, ARagdollOfTheFigureGivesTheMeshItsMassAndCentre)
{
    AddRagdollFigure("data\\tests\\figure");
    CSkinnedProbe* mesh = new CSkinnedProbe();
    ASSERT_TRUE(mesh->Create(String("data\\tests\\figure"), String(), String("data\\tests\\figure"), String()));
    ASSERT_NE(mesh->GetRagdoll(), nullptr);
    mesh->Attach(World());
    EXPECT_EQ(mesh->GetNumBones(), 3) << "the ragdoll skeleton's bones";
    EXPECT_GT(mesh->GetMass(), 0.0f);
    // Ragdoll bones are numbered apart from animation bones: 0 is the pelvis, 1 the spine and 2
    // the head, while the animation skeleton has five bones.
    const hkpRigidBody* pelvis = mesh->GetRagdoll()->GetRigidBodyForRagdollBone(0);
    ASSERT_NE(pelvis, nullptr);
    // The mesh's centre is taken from the pelvis body, so it follows the simulation and not the
    // entity's transform.
    const Vec3 centre = mesh->GetCenterOfMass();
    const hkVector4f expected = pelvis->getCenterOfMassInWorld();
    EXPECT_NEAR(centre.x, expected(0), 1e-5f);
    EXPECT_NEAR(centre.z, expected(2), 1e-5f);

    mesh->SetAgent(7);
    EXPECT_EQ(mesh->GetAgent(), 7);
    // The skeleton keeps its own copy of the agent id, which SetAgent has to update together with
    // the mesh's.
    EXPECT_EQ(mesh->GetSkeleton()->m_agentId, 7);

    // An unsplit ragdoll leaves every attachment with the mesh itself: the
    // head's own (animation bone 4).
    const int hat = mesh->GetAttachmentTransformId(mesh->GetSkeleton()->GetAttachment(4u)->GetName());
    EXPECT_NE(hat, -1);
    EXPECT_EQ(GTransformManager->GetParent(hat), mesh->m_transformId);

    // A ragdoll bone answers the attachment whose index is the last
    // animation bone on it: spine holds spine and neck (2, 3), head holds 4.
    EXPECT_EQ(mesh->GetAttachmentForBoneTransformId(1), mesh->GetSkeleton()->GetAttachmentTransformId(3u));
    EXPECT_EQ(mesh->GetAttachmentForBoneTransformId(2), mesh->GetSkeleton()->GetAttachmentTransformId(4u));
    // Without this line the equality above would also hold if both sides answered -1.
    EXPECT_NE(mesh->GetAttachmentForBoneTransformId(2), -1);

    mesh->Detach(World());
    delete mesh;
    EXPECT_EQ(Logged(LOG_ERROR), std::vector<std::string>{});
}

// The two failures differ on purpose. A missing resource lets Create succeed without a ragdoll,
// while a resource that loads but holds no ragdoll makes it fail.
TEST_F(EntitySkinnedMesh, ARagdollNameWithoutARagdollLeavesTheMeshWithoutOne)
{
    AddSkeleton("data\\tests\\rig", "Rig", Chain(2));
    const struct
    {
        const char* name;
        const char* ragdoll;
        bool created;
    } cases[] = {
        {"no such physics resource", "data\\tests\\nothing", true},
        // The ragdoll finds no instance and has no piece: nothing to keep.
        {"a physics resource without a ragdoll", "data\\tests\\rig", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSkinnedProbe mesh;
        EXPECT_EQ(mesh.Create(String("data\\tests\\rig"), String(), String(c.ragdoll), String()), c.created);
        // The getters must answer even after a failed Create: no ragdoll, mass 0, no bones and an
        // empty box.
        EXPECT_EQ(mesh.GetRagdoll(), nullptr);
        EXPECT_EQ(mesh.GetMass(), 0.0f);
        EXPECT_EQ(mesh.GetNumBones(), 0);
        EXPECT_TRUE(mesh.GetBoundingBoxForBone(0) == Box::Empty());
    }
}

// The weight falls by simulated time divided by the duration and not by frame time, so it stands
// still whenever the physics does.
TEST_F(EntitySkinnedMesh, ABlendOutFallsBySimulatedTimeAndThenLeavesThePreTickList)
{
    AddRagdollFigure("data\\tests\\figure");
    CSkinnedProbe* mesh = new CSkinnedProbe();
    ASSERT_TRUE(mesh->Create(String("data\\tests\\figure"), String(), String("data\\tests\\figure"), String()));
    mesh->Attach(World());
    // What DisableRagdollBlended(1.0) leaves: not enabled, weight 1.
    mesh->m_blendOutWeight = 1.0f;
    mesh->m_blendOutDuration = 1.0f;
    // Applies the changed answer of UsePreTick at once, which enters the mesh in the list without
    // waiting for the world's queue.
    mesh->PreTickListUpdate();
    ASSERT_NE(mesh->m_preTickMainSlot, -1);
    // Set by hand, as no physics step runs in this test. With a duration of 1, each tick takes
    // 0.25 off the weight.
    GPhysicsWorld->m_simulatedTime = 0.25f;

    std::vector<float> weights;
    for (int frame = 0; frame < 4; ++frame)
    {
        mesh->PrePhysicsTick();
        weights.push_back(mesh->m_blendOutWeight);
    }
    // An exact comparison is fine, because quarters have exact float values.
    EXPECT_EQ(weights, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f}));
    // The mesh does not leave the list during its own tick. It queues itself, and
    // PreTickListUpdate takes it out afterwards.
    const CWorld::TEntityArray& queued = World()->m_tickListUpdates[CWorld::TICK_LIST_PRE_TICK];
    EXPECT_EQ(std::count(queued.begin(), queued.end(), mesh), 1) << "queued once, when the weight reached 0";
    EXPECT_EQ(mesh->UsePreTick(), 0);
    mesh->PreTickListUpdate();
    EXPECT_EQ(mesh->m_preTickMainSlot, -1);

    // Without simulated time nothing moves.
    mesh->m_blendOutWeight = 0.5f;
    // A paused or skipped physics step counts as zero time. The weight of 0.5 must come through
    // the tick unchanged.
    GPhysicsWorld->m_simulatedTime = 0.0f;
    mesh->PrePhysicsTick();
    EXPECT_EQ(mesh->m_blendOutWeight, 0.5f);

    mesh->Detach(World());
    delete mesh;
}

// The ragdoll's pose is mapped onto the skeleton at most once per transform update, judged by the
// transform manager's update counter.
TEST_F(EntitySkinnedMesh, ThePrepareStepTakesTheRagdollsPoseOncePerTransformUpdate)
{
    AddRagdollFigure("data\\tests\\figure");
    CSkinnedProbe* mesh = new CSkinnedProbe();
    ASSERT_TRUE(mesh->Create(String("data\\tests\\figure"), String(), String("data\\tests\\figure"), String()));
    mesh->Attach(World());
    // Only the flag is set, so the prepare step sees an enabled ragdoll without the changes
    // EnableRagdoll makes to the bodies.
    mesh->m_ragdollEnabled = true;
    // A marked bone shows whether the ragdoll's pose was mapped over it.
    hkaPose* pose = mesh->GetSkeleton()->GetPose();
    // Writes a translation that the figure cannot have to bone 1, runs the prepare step and
    // returns 1 if the mark was overwritten, 0 if it survived.
    const auto applied = [&]
    {
        hkQsTransformf marked = pose->getBoneLocalSpace(1);
        marked.m_translation = hkVector4f(7.0f, 7.0f, 7.0f);
        pose->setBoneLocalSpace(1, marked);
        mesh->TransformTickPrepareMT();
        return int(!pose->getBoneLocalSpace(1).m_translation.equals3(hkVector4f(7.0f, 7.0f, 7.0f), 1e-4f));
    };
    EXPECT_EQ(applied(), 1) << "before the first update: every time";
    // Advances the update counter. The first call after it maps the pose again and the second
    // finds the counter unchanged.
    GTransformManager->Update();
    EXPECT_EQ(applied(), 1) << "the ragdoll's pose is mapped in, then the constraints apply";
    EXPECT_EQ(applied(), 0) << "the same update counter";
    GTransformManager->Update();
    EXPECT_EQ(applied(), 1);
    mesh->m_ragdollEnabled = false;
    // The counter is advanced once more, so the 0 that follows is due to the disabled ragdoll and
    // not to an unchanged counter.
    GTransformManager->Update();
    EXPECT_EQ(applied(), 0) << "the animation drives the ragdoll";

    mesh->Detach(World());
    delete mesh;
}
// Attached figures with or without the ragdoll drawing the hand-made
// resource; chunk 1 takes no decals.
// The decal budget used up, the oldest decal still waiting for its job.
const int s_budgetOwner = 0; // stands for a mesh; the manager keeps only its address
void FillDecalBudget()
{
    for (int i = 0; i < CDecalManager::MAX_DECALS; ++i)
    {
        auto* decal = new CSkinnedDecal();
        if (i == 0)
            decal->m_job = new CJobSpawnSkinnedDecal();
        // The cast gives the manager an address to file the decals under. The int behind it must
        // never be used as an entity.
        GDecalManager.ScheduleDecalSpawn(reinterpret_cast<const CEntity*>(&s_budgetOwner), decal);
    }
}

// Bundles the hand-made resource with the meshes that draw it. The meshes are deleted in the
// destructor's body and the resource, being a member, after that, so no mesh outlives it.
struct SDecalFigure
{
    // Chunk 1 forbids decals while the rest allow them, which gives the tests a visible chunk that
    // still takes none.
    explicit SDecalFigure(CWorld* world)
        : world(world)
    {
        for (uint32_t chunk = 0; chunk < ChunkCount; ++chunk)
            resource.Material(chunk).m_decalsAllowed = chunk != 1;
    }
    // Detaches every mesh it made, so a test that detached one must attach it again before the
    // figure goes out of scope.
    ~SDecalFigure()
    {
        for (CSkinnedProbe* mesh : meshes)
        {
            mesh->Detach(world);
            mesh->Forget();
            delete mesh;
        }
    }
    // Meshes made here belong to the figure. The caller may use the pointer while the figure lives
    // and must not delete it.
    CSkinnedProbe* Make(bool withRagdoll)
    {
        auto* mesh = new CSkinnedProbe();
        EXPECT_TRUE(mesh->Create(String("data\\tests\\figure"), String(),
                                 String(withRagdoll ? "data\\tests\\figure" : ""), String()));
        // The resource starts with one reference, which the first mesh uses up; each further mesh
        // adds its own. With one mesh the count is therefore 1, the value the decal tests compare
        // against.
        resource.m_references += meshes.empty() ? 0 : 1;
        mesh->Show(&resource);
        mesh->Attach(world);
        meshes.push_back(mesh);
        return mesh;
    }
    // Not owned; it must outlive the figure because the destructor detaches from it.
    CWorld* world;
    CSkinnedResource resource;
    std::vector<CSkinnedProbe*> meshes;
};

// Follows one SpawnDecal call into its job and compares each value the job took from the mesh and
// the description, then the release of the resource reference.
TEST_F(EntitySkinnedMesh, ADecalsJobGetsTheBonesAroundTheHitTheShownChunksAndTheMatrices)
{
    AddRagdollFigure("data\\tests\\figure");
    {
        // The inner scope ends the figure before the warnings are checked, so a warning from
        // taking it down would show up as well.
        SDecalFigure figure(World());
        CSkinnedProbe* mesh = figure.Make(true);
        ASSERT_NE(mesh->GetRagdoll(), nullptr);
        ASSERT_EQ(mesh->GetBoneCount(), 5u);
        // Fills the 5 x 12 floats with 0 to 59, so that a float's value is its own index and a
        // shifted or shortened copy is noticed.
        float* matrices = reinterpret_cast<float*>(mesh->m_skinningMatrices);
        for (uint32_t i = 0; i < 5 * 12; ++i)
            matrices[i] = float(i);
        // Hiding one chunk makes the visibility set handed to the job differ from "everything".
        mesh->SetChunkVisibleByIndex(false, 0);

        CDecalInfo info;
        info.m_sizeX = 0.3f;
        info.m_sizeY = 0.4f;
        info.m_centerX = 0.25f;
        info.m_centerY = 0.75f;
        info.SetDirection(0.0f, 1.0f, 0.0f);
        info.m_randomHorizontalFlip = true;
        info.m_useAngleFadeOut = true;
        const Vec3 position(1.0f, 2.0f, 3.0f);
        const Vec3 direction(0.0f, -1.0f, 0.0f);
        // The last argument is a ragdoll bone, here the spine; the job receives animation bones.
        const int id = mesh->SpawnDecal(info, position, direction, 1);
        ASSERT_NE(id, -1);
        ASSERT_EQ(GDecalManager.GetCount(), 1);
        // The decal is reached through the manager's record, where the newest one is the last in
        // the list.
        const CDecalManager::SDecals* scheduled = GDecalManager.FindDecals(mesh);
        ASSERT_NE(scheduled, nullptr);
        const CSkinnedDecal& decal = *scheduled->m_last;
        EXPECT_EQ(decal.m_mesh, mesh);
        EXPECT_EQ(decal.m_id, id);
        ASSERT_NE(decal.m_job, nullptr);
        const CJobSpawnSkinnedDecal& job = *decal.m_job;
        EXPECT_EQ(job.m_decal, &decal);
        EXPECT_EQ(job.GetState(), JOB_STATE_SUBMITTED);
        EXPECT_EQ(job.GetGroup(), JOB_GROUP_NONE);
        // The shared state comes from the description: 0.3 wide over an
        // image 0.1 wide.
        EXPECT_FLOAT_EQ(decal.m_common.m_uvScaleScroll.x, 3.0f);
        // The same rule in the other direction: 0.4 over an image height of 0.1 gives 4.
        EXPECT_FLOAT_EQ(decal.m_common.m_uvScaleScroll.y, 4.0f);
        EXPECT_EQ(job.m_sizeX, 0.3f);
        EXPECT_EQ(job.m_sizeY, 0.4f);
        EXPECT_EQ(job.m_centerX, 0.25f);
        EXPECT_EQ(job.m_centerY, 0.75f);
        EXPECT_TRUE(job.m_position == position);
        EXPECT_TRUE(job.m_direction == direction);
        // The up vector is the description's direction as long as no random rotation is asked for.
        EXPECT_TRUE(job.m_up == Vec3(0.0f, 1.0f, 0.0f));
        EXPECT_TRUE(job.m_randomHorizontalFlip);
        EXPECT_TRUE(job.m_useAngleFadeOut);
        // The spine's animation bones (spine, neck), then its neighbours':
        // the head, then the pelvis (root and pelvis).
        EXPECT_EQ(std::vector<int>(job.m_bones.begin(), job.m_bones.end()), (std::vector<int>{2, 3, 4, 0, 1}));
        EXPECT_FALSE(job.m_visibleChunks.GetIndex(0));
        // Chunk 1 is listed although it takes no decals: the set tells what is shown, not what may
        // carry a decal.
        EXPECT_TRUE(job.m_visibleChunks.GetIndex(1));
        EXPECT_TRUE(job.m_visibleChunks.GetIndex(2));
        EXPECT_EQ(job.m_resource, &figure.resource);
        EXPECT_EQ(figure.resource.m_references, 2) << "the job holds one";
        EXPECT_EQ(job.m_boneCount, 5u);
        // Five bones of 48 bytes, 240 in all, counted in bytes and not in matrices.
        ASSERT_EQ(job.m_skinningMatrices.Count(), 5u * 48u);
        // Changes the mesh's matrix after the job was set up. The job must still read 0, as the
        // mesh may go on moving while the job works.
        matrices[0] = -1.0f;
        EXPECT_EQ(reinterpret_cast<const float*>(job.m_skinningMatrices.Data())[0], 0.0f) << "a copy";
        EXPECT_EQ(reinterpret_cast<const float*>(job.m_skinningMatrices.Data())[59], 59.0f);

        // A random up vector draws three values in [-1, 1).
        info.m_randomizeRotation = true;
        ASSERT_NE(mesh->SpawnDecal(info, position, direction, 1), -1);
        const Vec3 up = GDecalManager.FindDecals(mesh)->m_last->m_job->m_up;
        for (float v : {up.x, up.y, up.z})
        {
            EXPECT_GE(v, -1.0f);
            EXPECT_LT(v, 1.0f);
        }
        // Shows that the given direction was replaced; the three drawn values would equal (0, 1,
        // 0) only by a rare chance.
        EXPECT_FALSE(up == Vec3(0.0f, 1.0f, 0.0f));

        // The jobs point at their decals and read the resource, so they have to finish before the
        // decals are dropped.
        for (CSkinnedDecal* d = GDecalManager.FindDecals(mesh)->m_first; d; d = d->m_next)
            GJobSystem.WaitActive(d->m_job);
        mesh->Detach(World()); // its decals go in the manager's next update
        GDecalManager.Update(0.0f);
        EXPECT_EQ(GDecalManager.GetCount(), 0);
        // Back to the mesh's own reference: removing both decals has released what their jobs
        // held.
        EXPECT_EQ(figure.resource.m_references, 1);
        // SDecalFigure's destructor detaches each of its meshes, so this one has to be attached
        // again first.
        mesh->Attach(World());
    }
    EXPECT_EQ(Logged(LOG_WARNING), std::vector<std::string>{});
}

// Goes through the reasons for refusing a decal. Each gives -1, schedules nothing and leaves the
// resource's references alone, and just two of them log a warning.
TEST_F(EntitySkinnedMesh, ADecalIsRefusedWhereNothingCanTakeIt)
{
    AddRagdollFigure("data\\tests\\figure");
    // Compared character by character with the log, including the final line break.
    const char* const full = "Cannot spawn decal: max deacls reached and last decal still not processed\n";
    const char* const noBones = "CEntitySkinnedMesh::AddDecal no anim bones\n";
    const struct
    {
        const char* name;
        bool ragdoll;
        int bone;
        // The set-up is a plain function pointer, so the lambdas capture nothing and receive the
        // mesh and the resource as arguments.
        void (*setUp)(CSkinnedProbe&, CSkinnedResource&);
        const char* warning;
    } cases[] = {
        {"the manager is full", true, 1, [](CSkinnedProbe&, CSkinnedResource&) { FillDecalBudget(); }, full},
        {"every chunk hidden", true, 1, [](CSkinnedProbe& m, CSkinnedResource&) { m.HideAllChunks(false); }, nullptr},
        {"only a chunk without decals shown", true, 1,
         [](CSkinnedProbe& m, CSkinnedResource&)
         {
             // With 0 and 2 hidden only chunk 1 is left, the one whose material forbids decals.
             m.SetChunkVisibleByIndex(false, 0);
             m.SetChunkVisibleByIndex(false, 2);
         },
         nullptr},
        {"a resource loaded without decals", true, 1,
         [](CSkinnedProbe&, CSkinnedResource& r) { r.SetLoadFlags(CGeometryBaseRes::LOAD_FLAG_NODECALS); }, nullptr},
        {"no ragdoll", false, 1, [](CSkinnedProbe&, CSkinnedResource&) {}, nullptr},
        {"a bone of no animation bone", true, 99, [](CSkinnedProbe&, CSkinnedResource&) {}, noBones},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log grows over the cases, so its length is kept and only the messages after it are
        // compared.
        const size_t before = Logged(LOG_WARNING).size();
        {
            SDecalFigure figure(World());
            CSkinnedProbe* mesh = figure.Make(c.ragdoll);
            c.setUp(*mesh, figure.resource);
            EXPECT_EQ(mesh->SpawnDecal(CDecalInfo(), Vec3(0, 0, 0), Vec3(0, 0, -1), c.bone), -1);
            // The remainder covers both kinds of case: 0 decals normally and exactly MAX_DECALS
            // when the budget was filled first. One extra decal would give 1.
            EXPECT_EQ(GDecalManager.GetCount() % CDecalManager::MAX_DECALS, 0) << "nothing scheduled";
            EXPECT_EQ(figure.resource.m_references, 1);
            // Empties the budget inside the case. Otherwise the next one would start with a full
            // manager and be refused for the wrong reason.
            GDecalManager.Shutdown();
        }
        const std::vector<std::string> logged = Logged(LOG_WARNING);
        std::vector<std::string> expected;
        if (c.warning)
            expected.push_back(c.warning);
        EXPECT_EQ(std::vector<std::string>(logged.begin() + std::ptrdiff_t(before), logged.end()), expected);
    }
}
// The type follows from three switches: not enabled or pinned is keyframed, enabled is a free
// ragdoll, enabled with the motor is powered. The table also fixes the blend weight and duration
// that each order of calls leaves.
TEST_F(EntitySkinnedMesh, TheRagdollSwitchesSetTheSubRagdollsTypeFromEnabledPinnedAndMotor)
{
    AddRagdollFigure("data\\tests\\figure");
    using T = CPhysicsSubRagdoll::EType;
    // The rows list a sequence of calls and its end state. Weight 1 together with a duration above
    // 0 is a running blend out; weight 1 with duration 0 belongs to an enabled ragdoll.
    const struct
    {
        const char* name;
        void (*act)(CSkinnedProbe&);
        T type;
        bool enabled;
        float weight;
        float duration;
    } cases[] = {
        {"enabled", [](CSkinnedProbe& m) { m.EnableRagdoll(); }, T::ST_RAGDOLL, true, 1.0f, 0.0f},
        {"enabled with the motor",
         [](CSkinnedProbe& m)
         {
             // Switching the motor on first only records the wish; the type becomes powered when
             // the ragdoll is enabled.
             m.EnableRagdollMotor();
             m.EnableRagdoll();
         },
         T::ST_POWERED, true, 1.0f, 0.0f},
        {"the motor switched off while enabled",
         [](CSkinnedProbe& m)
         {
             m.EnableRagdollMotor();
             m.EnableRagdoll();
             // Without the motor the sub-ragdoll falls back to the free type and stays enabled.
             m.DisableRagdollMotor();
         },
         T::ST_RAGDOLL, true, 1.0f, 0.0f},
        {"the motor alone", [](CSkinnedProbe& m) { m.EnableRagdollMotor(); }, T::ST_KEYFRAMED, false, 0.0f, 0.0f},
        {"enabled while pinned keeps the type",
         [](CSkinnedProbe& m)
         {
             // The order counts: pinning first and enabling afterwards ends with weight 1, while
             // pinning an enabled ragdoll sets it to 0.
             m.PinRagdoll(true);
             m.EnableRagdoll();
         },
         T::ST_KEYFRAMED, true, 1.0f, 0.0f},
        {"pinned while enabled",
         [](CSkinnedProbe& m)
         {
             m.EnableRagdoll();
             m.PinRagdoll(true);
         },
         T::ST_KEYFRAMED, true, 0.0f, 0.0f},
        {"unpinned while enabled",
         [](CSkinnedProbe& m)
         {
             m.EnableRagdoll();
             m.PinRagdoll(true);
             // Unpinning restores what enabling had set, both the type and the weight of 1.
             m.PinRagdoll(false);
         },
         T::ST_RAGDOLL, true, 1.0f, 0.0f},
        {"disabled",
         [](CSkinnedProbe& m)
         {
             m.EnableRagdoll();
             m.DisableRagdoll();
         },
         T::ST_KEYFRAMED, false, 0.0f, 0.0f},
        {"disabled blended",
         [](CSkinnedProbe& m)
         {
             m.EnableRagdoll();
             // The ragdoll is off at once, but the weight stays 1 with a duration of 0.5. The
             // pre-tick then lets it fall, as the blend out test shows.
             m.DisableRagdollBlended(0.5f);
         },
         T::ST_KEYFRAMED, false, 1.0f, 0.5f},
        {"disabled blended while pinned",
         [](CSkinnedProbe& m)
         {
             m.EnableRagdoll();
             m.PinRagdoll(true);
             // Pinning had already put the weight to 0, so there is nothing to blend from and no
             // duration is kept.
             m.DisableRagdollBlended(0.5f);
         },
         T::ST_KEYFRAMED, false, 0.0f, 0.0f},
        {"disabled blended when not enabled", [](CSkinnedProbe& m) { m.DisableRagdollBlended(0.5f); }, T::ST_KEYFRAMED,
         false, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh mesh for each row, since the switches build on the state left by earlier calls.
        CSkinnedProbe mesh;
        ASSERT_TRUE(mesh.Create(String("data\\tests\\figure"), String(), String("data\\tests\\figure"), String()));
        mesh.Attach(World());
        c.act(mesh);
        EXPECT_EQ(mesh.GetRagdoll()->GetSubRagdoll(0)->GetType(), c.type);
        EXPECT_EQ(mesh.IsRagdollEnabled(), c.enabled);
        EXPECT_EQ(mesh.m_blendOutWeight, c.weight);
        EXPECT_EQ(mesh.m_blendOutDuration, c.duration);
        mesh.Detach(World());
    }

    // Without a ragdoll every switch does nothing.
    AddSkeleton("data\\tests\\rig", "Rig", Chain(3));
    // A mesh with a skeleton only. The switches must not even record their flags, or
    // IsRagdollEnabled would claim a ragdoll that isn't there.
    CSkinnedProbe* plain = MakeMesh("data\\tests\\rig");
    plain->EnableRagdoll();
    plain->EnableRagdollMotor();
    plain->PinRagdoll(true);
    EXPECT_FALSE(plain->IsRagdollEnabled());
    EXPECT_FALSE(plain->IsRagdollMotorEnabled());
    EXPECT_FALSE(plain->IsRagdollPinned());
    EXPECT_FALSE(plain->IsRagdollActive());
    // NoSubRagdoll is the failure value of a split and has to be tested before the result is used
    // as an id.
    EXPECT_EQ(plain->SplitRagdollAtBone(1, 1), CEntitySkinnedMesh::NoSubRagdoll);
    EXPECT_EQ(plain->GetParts().Count(), 0u);
    // Without parts any id is answered with the mesh itself, not with null.
    EXPECT_EQ(plain->GetDisjoinedPart(3), plain);
    plain->Detach(World());
    delete plain;
}

// After a split, mesh and part share one CPhysicsRagdoll but own different sub-ragdolls. Calls
// naming a bone of the other's piece must have no effect.
TEST_F(EntitySkinnedMesh, ImpulsesAndJointsReachOnlyTheBonesOfTheEntitysOwnSubRagdoll)
{
    AddRagdollFigure("data\\tests\\figure");
    CSkinnedProbe* mesh = new CSkinnedProbe();
    ASSERT_TRUE(mesh->Create(String("data\\tests\\figure"), String(), String("data\\tests\\figure"), String()));
    mesh->Attach(World());
    mesh->EnableRagdoll();
    // Cuts off ragdoll bone 2, the head. Pelvis and spine stay with the mesh in sub-ragdoll 0.
    ASSERT_NE(mesh->SplitRagdollAtBone(2, 0), CEntitySkinnedMesh::NoSubRagdoll);
    CEntitySkinnedMesh* head = mesh->GetParts()[0].m_entity;
    CPhysicsRagdoll* ragdoll = mesh->GetRagdoll();
    // Bones keep their ragdoll numbers after a split, so the head is still bone 2 in the part's
    // instance.
    const hkpRigidBody* headBody =
        ragdoll->GetSubRagdoll(head->GetSubRagdollId())->GetRagdollInstance()->getRigidBodyOfBone(2);
    const hkpRigidBody* spineBody = ragdoll->GetSubRagdoll(0)->GetRagdollInstance()->getRigidBodyOfBone(1);
    ASSERT_NE(headBody, nullptr);
    ASSERT_NE(spineBody, nullptr);
    const auto speed = [](const hkpRigidBody* body)
    {
        const hkVector4f v = body->getLinearVelocity();
        return std::sqrt(v(0) * v(0) + v(1) * v(1) + v(2) * v(2));
    };

    mesh->ApplyRagdollImpulseToBone(2, Vec3(0.0f, 0.0f, 50.0f), 0.0f);
    mesh->ApplyRagdollImpulseAtPoint(2, Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, 50.0f));
    // Exactly 0 can be expected because no physics step runs in between, so gravity has had no
    // chance to move the body.
    EXPECT_EQ(speed(headBody), 0.0f) << "the head is the part's";
    head->ApplyRagdollImpulseToBone(2, Vec3(0.0f, 0.0f, 50.0f), 0.0f);
    EXPECT_GT(speed(headBody), 0.0f);
    EXPECT_EQ(speed(spineBody), 0.0f);
    // Without a bone the impulse goes to the entity's own bodies, which still include the spine.
    mesh->ApplyRagdollImpulse(Vec3(0.0f, 0.0f, 50.0f));
    EXPECT_GT(speed(spineBody), 0.0f);

    // The spine's joint is switched off with the world's next changes; the
    // root has none, and the head's is not this entity's.
    const hkaRagdollInstance* own = ragdoll->GetSubRagdoll(0)->GetRagdollInstance();
    // Bodies and joints are stored in the instance's own order, so the bone is first turned into a
    // body index. The root body has no joint, hence the joint of body n is at n - 1.
    const int spineIndex = own->getBoneToRigidBodyMap()[1];
    // An index of 0 would be the root and make the access below read at -1.
    ASSERT_GE(spineIndex, 1);
    hkpConstraintInstance* spineJoint = own->getConstraintArray()[spineIndex - 1];
    ASSERT_TRUE(spineJoint->isEnabled());
    mesh->DisableJointForBone(0);
    mesh->DisableJointForBone(2);
    // Runs the deferred changes, so that the check sees whether one of the two calls above had
    // queued the spine's joint by mistake.
    World()->m_physicsWorld.PostTransformTick();
    EXPECT_TRUE(spineJoint->isEnabled());
    mesh->DisableJointForBone(1);
    World()->m_physicsWorld.PostTransformTick();
    EXPECT_FALSE(spineJoint->isEnabled());

    // Destroying the mesh through the world is enough here; the test does not delete the part
    // itself.
    mesh->Detach(World());
    World()->DestroyEntity(mesh);
}

// Builds mesh, spine part and head part in two cuts and checks who holds the bones, the attached
// entities, the agent and the collision layers after each.
TEST_F(EntitySkinnedMesh, ASplitMakesAPartThatTakesTheBonesAttachmentsAndIsFoundThroughNestedParts)
{
    AddRagdollFigure("data\\tests\\figure");
    CSkinnedProbe* mesh = new CSkinnedProbe();
    ASSERT_TRUE(mesh->Create(String("data\\tests\\figure"), String(), String("data\\tests\\figure"), String()));
    // The own attachments of the head (animation bone 4) and the pelvis (1).
    mesh->Attach(World());
    // A placement other than the origin, so that the part's copied position can be told from a
    // default one.
    mesh->SetLocalTransform(Vec3(1.0f, 2.0f, 0.5f), Quaternion::Identity());
    mesh->SetAgent(5);
    mesh->EnableRagdoll();
    // Hat and belt are ordinary meshes that serve as things carried at a bone: one at a bone that
    // leaves, one at a bone that stays.
    CSkinnedProbe* hat = MakeMesh("data\\tests\\figure");
    CSkinnedProbe* belt = MakeMesh("data\\tests\\figure");
    // The ids are taken before the cut, because afterwards the hat hangs at another skeleton's
    // attachment.
    const int hatSlot = mesh->GetSkeleton()->GetAttachmentTransformId(4u);
    const int beltSlot = mesh->GetSkeleton()->GetAttachmentTransformId(1u);
    GTransformManager->SetParent(hat->m_transformId, hatSlot);
    GTransformManager->SetParent(belt->m_transformId, beltSlot);

    EXPECT_EQ(mesh->SplitRagdollAtBone(0, 1), CEntitySkinnedMesh::NoSubRagdoll) << "the root cannot be cut";
    EXPECT_EQ(mesh->GetParts().Count(), 0u);

    // Cut at the spine: spine and head go to the part.
    const uint8_t spine = mesh->SplitRagdollAtBone(1, 0);
    // The returned id names the new sub-ragdoll, and the part answers it from GetSubRagdollId.
    ASSERT_NE(spine, CEntitySkinnedMesh::NoSubRagdoll);
    ASSERT_EQ(mesh->GetParts().Count(), 1u);
    // Taken as a copy, so it doesn't depend on the list staying in place during later calls.
    const CEntitySkinnedMesh::CPart record = mesh->GetParts()[0];
    CEntitySkinnedMesh* part = record.m_entity;
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(record.m_bone, 1u);
    // Keeps the second argument of the split, 0 here. The type is 0 for a cut at a bone and 1 for
    // a middle split.
    EXPECT_EQ(record.m_secondValue, 0u);
    EXPECT_EQ(record.m_type, 0);
    EXPECT_EQ(record.m_attached, 1);
    EXPECT_EQ(part->GetSubRagdollId(), spine);
    EXPECT_TRUE(part->IsAttached());
    EXPECT_TRUE(part->IsRagdollEnabled());
    EXPECT_EQ(part->GetAgent(), 5);
    EXPECT_EQ(part->GetBoneCount(), mesh->GetBoneCount());
    EXPECT_EQ(part->GetVisibleChunks().Count(), 0u) << "the caller shows the part's chunks";
    // The link works both ways: the sub-ragdoll must name the part as its mesh and no longer the
    // entity that was cut.
    EXPECT_EQ(mesh->GetRagdoll()->GetSubRagdoll(spine)->GetSkinnedMesh(), part);
    EXPECT_TRUE(GTransformManager->GetLocalPosition(part->m_transformId) == Vec3(1.0f, 2.0f, 0.5f));
    EXPECT_EQ(GTransformManager->GetParent(hat->m_transformId), part->GetSkeleton()->GetAttachmentTransformId(4u))
        << "held at a bone of the part";
    EXPECT_EQ(GTransformManager->GetParent(belt->m_transformId), beltSlot) << "held at a bone that stayed";

    // The answer is whichever entity owns the bone now: the mesh itself for a bone that stayed, a
    // part for one that left, null for a number past the bones.
    EXPECT_EQ(mesh->GetPartForBone(0), mesh);
    EXPECT_EQ(mesh->GetPartForBone(2), part);
    EXPECT_EQ(mesh->GetPartForBone(99), nullptr);
    EXPECT_EQ(mesh->GetDisjoinedPart(spine), part);

    // The part's own cut at the head: a part of a part.
    const uint8_t head = part->SplitRagdollAtBone(2, 1);
    ASSERT_NE(head, CEntitySkinnedMesh::NoSubRagdoll);
    ASSERT_EQ(part->GetParts().Count(), 1u);
    CEntitySkinnedMesh* headPart = part->GetParts()[0].m_entity;
    // GetPart searches by entity id through all levels and also accepts the mesh's own id. The hat
    // only hangs at a part and is none, so it gives null.
    EXPECT_EQ(mesh->GetPart(headPart->GetId()), headPart);
    EXPECT_EQ(mesh->GetPart(part->GetId()), part);
    EXPECT_EQ(mesh->GetPart(mesh->GetId()), mesh);
    EXPECT_EQ(mesh->GetPart(hat->GetId()), nullptr);
    // The same question was answered with the spine part before the second cut.
    EXPECT_EQ(mesh->GetPartForBone(2), headPart);
    // The hat has moved a second time, now to the head part's own attachment for animation bone 4.
    EXPECT_EQ(GTransformManager->GetParent(hat->m_transformId), headPart->GetSkeleton()->GetAttachmentTransformId(4u));

    // Layer overrides: the bone's alone stays with this entity, the others
    // reach the parts.
    const auto layerOf = [](const hkpRigidBody* body) { return body->getCollisionFilterInfo() & 31u; };
    // The low five bits of the filter info hold the layer, so both sides are masked with 31 before
    // they are compared.
    const uint32_t kitA = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_RagdollWithRagdoll) & 31u;
    const uint32_t kitB = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_CharacterRagdoll) & 31u;
    const hkpRigidBody* pelvisBody = mesh->GetRagdoll()->GetSubRagdoll(0)->GetRagdollInstance()->getRigidBodyOfBone(0);
    const hkpRigidBody* headBody =
        headPart->GetRagdoll()->GetSubRagdoll(head)->GetRagdollInstance()->getRigidBodyOfBone(2);
    ASSERT_NE(pelvisBody, nullptr);
    ASSERT_NE(headBody, nullptr);
    const uint32_t headBefore = layerOf(headBody);
    // Guards the check below: if the head already had this layer, an override that wrongly reached
    // it would go unnoticed.
    ASSERT_NE(headBefore, kitA);
    mesh->OverrideRagdollCollisionGroupOfBone(EPL_RagdollWithRagdoll, 0);
    EXPECT_EQ(layerOf(pelvisBody), kitA);
    EXPECT_EQ(layerOf(headBody), headBefore);
    mesh->OverrideRagdollCollisionGroupAtAllStates(EPL_CharacterRagdoll);
    EXPECT_EQ(layerOf(headBody), kitB) << "passed on to the parts";

    // Taken out of the world, kept in the list.
    EXPECT_TRUE(mesh->DetachDisjoinedPart(headPart->GetId()));
    // Reached through two levels: the mesh is asked, but the record that changes is in the spine
    // part's list, where the entry stays with m_attached at 0.
    EXPECT_FALSE(headPart->IsAttached());
    EXPECT_EQ(part->GetParts()[0].m_attached, 0);
    EXPECT_FALSE(mesh->DetachDisjoinedPart(hat->GetId()));

    // Belt and hat go first, since they hang under attachments that belong to the mesh and its
    // parts.
    belt->Detach(World());
    delete belt;
    hat->Detach(World());
    delete hat;
    mesh->Detach(World());
    World()->DestroyEntity(mesh);
}
// The figure's tests with the script host open, for the state record.
class EntitySkinnedMeshState : public EntitySkinnedMesh
{
protected:
    // The host opens after the base set-up and before any figure exists, since the state records
    // are script tables.
    void SetUp() override
    {
        EntitySkinnedMesh::SetUp();
        m_previousAllocator = OpenScriptHost();
        AddRagdollFigure("data\\tests\\figure");
    }
    // Meshes and world are taken down while the script host is still open, and only then is the
    // host closed. The base class expects a world to tear down, so it gets a new, empty one.
    void TearDown() override
    {
        for (CSkinnedProbe* mesh : m_meshes)
        {
            // A mesh may already have left the world, so it is only detached when it is still
            // attached.
            if (mesh->IsAttached())
                mesh->Detach(World());
            World()->DestroyEntity(mesh);
        }
        m_world.reset();
        CloseScriptHost(m_previousAllocator);
        m_world = std::make_unique<CTestWorld>();
        EntitySkinnedMesh::TearDown();
    }
    // Makes a figure with its ragdoll already enabled. TearDown destroys it, so the tests must not
    // delete it.
    CSkinnedProbe* Figure()
    {
        auto* mesh = new CSkinnedProbe();
        EXPECT_TRUE(mesh->Create(String("data\\tests\\figure"), String(), String("data\\tests\\figure"), String()));
        mesh->Attach(World());
        mesh->EnableRagdoll();
        m_meshes.push_back(mesh);
        return mesh;
    }
    // Every number of both records' "BoneTransforms" and "Transform" within
    // the tolerance, the parts' records likewise.
    static void ExpectSameState(const CScriptObject& a, const CScriptObject& b)
    {
        // Integers have to agree exactly; only poses get a tolerance, because restoring passes
        // through the bodies' transforms.
        EXPECT_EQ(a.GetInt(GSQStr_RagdollPartId), b.GetInt(GSQStr_RagdollPartId));
        EXPECT_EQ(a.GetInt(GSQStr_PinnedBone), b.GetInt(GSQStr_PinnedBone));
        for (const CScriptString* key : {&GSQStr_BoneTransforms, &GSQStr_Transform})
        {
            const CScriptObject x = a.GetSubElement(*key);
            const CScriptObject y = b.GetSubElement(*key);
            // Asserted before indexing. A failed ASSERT leaves this level of the recursion only,
            // and the outer levels go on comparing.
            ASSERT_EQ(x.GetSize(), y.GetSize());
            for (int i = 0; i < x.GetSize(); ++i)
                EXPECT_NEAR(x.GetFloat(i), y.GetFloat(i), 1e-3f) << "value " << i;
        }
        // An entity without parts has no such entry at all. Both records must agree on that, and
        // the recursion ends there.
        ASSERT_EQ(a.Exist(GSQStr_Parts), b.Exist(GSQStr_Parts));
        if (!a.Exist(GSQStr_Parts))
            return;
        const CScriptObject x = a.GetSubElement(GSQStr_Parts);
        const CScriptObject y = b.GetSubElement(GSQStr_Parts);
        ASSERT_EQ(x.GetSize(), y.GetSize());
        // Parts are compared by position, so restoring them in another order would count as a
        // difference.
        for (int i = 0; i < x.GetSize(); ++i)
        {
            const CScriptObject p = x.GetSubElement(i);
            const CScriptObject q = y.GetSubElement(i);
            EXPECT_EQ(p.GetInt(GSQStr_Type), q.GetInt(GSQStr_Type));
            EXPECT_EQ(p.GetInt(GSQStr_Bone), q.GetInt(GSQStr_Bone));
            EXPECT_EQ(p.GetBool(GSQStr_Attached), q.GetBool(GSQStr_Attached));
            // Descends into the part's own record, which has the same layout, so nested splits are
            // compared to any depth.
            ExpectSameState(p.GetSubElement(GSQStr_Part), q.GetSubElement(GSQStr_Part));
        }
    }

    // What OpenScriptHost returned; CloseScriptHost needs it to put the earlier allocator back.
    CSquirrelAllocator* m_previousAllocator = nullptr;
    // Meshes that TearDown has to detach and destroy. Parts are not entered here.
    std::vector<CSkinnedProbe*> m_meshes;
};

// A full round trip: two nested cuts, a moved body, a pinned bone and a part out of the world are
// saved, restored into a second figure and saved again for comparison.
TEST_F(EntitySkinnedMeshState, ARagdollSplitTwiceRestoresItsPartsPosesAndPinsIntoAFreshEntity)
{
    CSkinnedProbe* mesh = Figure();
    ASSERT_NE(mesh->SplitRagdollAtBone(1, 0), CEntitySkinnedMesh::NoSubRagdoll);
    CEntitySkinnedMesh* spine = mesh->GetParts()[0].m_entity;
    ASSERT_NE(spine->SplitRagdollAtBone(2, 1), CEntitySkinnedMesh::NoSubRagdoll);
    CEntitySkinnedMesh* head = spine->GetParts()[0].m_entity;
    // Posed: the head piece moved and turning; the pelvis pinned.
    hkpRigidBody* headBody =
        head->GetRagdoll()->GetSubRagdoll(head->GetSubRagdollId())->GetRagdollInstance()->getRigidBodyOfBone(2);
    ASSERT_NE(headBody, nullptr);
    // A position the head would not have by itself, so the restored one can only come from the
    // record.
    headBody->setPosition(hkVector4f(0.5f, 0.25f, 2.0f));
    mesh->PinRagdollBone(0, true);
    // The mesh's grandchild is taken out of the world by its direct owner. The record must keep
    // it, with its attached flag false.
    EXPECT_TRUE(spine->DetachDisjoinedPart(head->GetId()));

    const CScriptObject saved = mesh->SerializeRagdollState();
    ASSERT_TRUE(saved.IsTable());
    // Seven numbers for each of the three ragdoll bones, 21 in all, stored as one flat array.
    EXPECT_EQ(saved.GetSubElement(GSQStr_BoneTransforms).GetSize(), 7 * 3);
    EXPECT_EQ(saved.GetInt(GSQStr_PinnedBone), 0);
    const CScriptObject spineRecord = saved.GetSubElement(GSQStr_Parts).GetSubElement(0);
    // Attachment reflects the second argument of the split: 0 for the spine gives false here, 1
    // for the head gives true below.
    EXPECT_FALSE(spineRecord.GetBool(GSQStr_Attachment));
    EXPECT_TRUE(spineRecord.GetBool(GSQStr_Attached));
    const CScriptObject headRecord =
        spineRecord.GetSubElement(GSQStr_Part).GetSubElement(GSQStr_Parts).GetSubElement(0);
    EXPECT_TRUE(headRecord.GetBool(GSQStr_Attachment));
    EXPECT_FALSE(headRecord.GetBool(GSQStr_Attached));

    CSkinnedProbe* fresh = Figure();
    // The target must be a figure of the same kind, not yet split; the cuts are repeated on it
    // from the record.
    ASSERT_TRUE(fresh->DeserializeRagdollState(saved));
    ASSERT_EQ(fresh->GetParts().Count(), 1u);
    CEntitySkinnedMesh* freshSpine = fresh->GetParts()[0].m_entity;
    ASSERT_EQ(freshSpine->GetParts().Count(), 1u);
    CEntitySkinnedMesh* freshHead = freshSpine->GetParts()[0].m_entity;
    EXPECT_TRUE(freshSpine->IsAttached());
    EXPECT_FALSE(freshHead->IsAttached()) << "saved out of the world";
    EXPECT_EQ(freshSpine->GetParts()[0].m_attached, 0);
    EXPECT_EQ(fresh->GetRagdoll()->GetSubRagdoll(0)->GetPinnedBone(), 0);
    // Saving the restored figure again compares poses, pins and parts in one go.
    ExpectSameState(fresh->SerializeRagdollState(), saved);
    const hkpRigidBody* freshHeadBody = freshHead->GetRagdoll()
                                            ->GetSubRagdoll(freshHead->GetSubRagdollId())
                                            ->GetRagdollInstance()
                                            ->getRigidBodyOfBone(2);
    ASSERT_NE(freshHeadBody, nullptr);
    // Read from the body itself, so the check does not depend on the save and restore sharing the
    // same mistake.
    const hkVector4f at = freshHeadBody->getPosition();
    EXPECT_NEAR(at(0), 0.5f, 1e-3f);
    EXPECT_NEAR(at(1), 0.25f, 1e-3f);
    EXPECT_NEAR(at(2), 2.0f, 1e-3f);
}

// When a part leaves the world, agents whose meshes hang at its attachments are told through the
// script function AgentEvent, and the part's decals are dropped.
TEST_F(EntitySkinnedMeshState, DetachingAPartTellsTheAgentsHeldAtItsAttachmentsFirst)
{
    // Pushes the root table, takes a handle from the top of the stack and pops it again, so the
    // stack ends at its old height.
    sq_pushroottable(SquirrelVM::_VM);
    GSquirrel.m_rootTable.GetFromStack(-1);
    sq_poptop(SquirrelVM::_VM);
    SetScriptHostRootTable(GSquirrel.m_rootTable);
    // A script function that writes down its calls, so the test can read agent and event as pairs.
    ASSERT_TRUE(GSquirrel.RunCode(
        "AgentEvents <- []; function AgentEvent(agent, event) { AgentEvents.append([agent, event]); }"));

    CSkinnedProbe* mesh = Figure();
    ASSERT_NE(mesh->SplitRagdollAtBone(2, 1), CEntitySkinnedMesh::NoSubRagdoll);
    CEntitySkinnedMesh* part = mesh->GetParts()[0].m_entity;
    CSkinnedProbe* hat = MakeMesh("data\\tests\\figure");
    m_meshes.push_back(hat);
    // The event goes to an agent, so the hat needs an agent id to be reported at all.
    hat->SetAgent(9);
    // Hung at the part's attachment for animation bone 4, the place the detaching has to search
    // for held entities.
    GTransformManager->SetParent(hat->m_transformId, part->GetSkeleton()->GetAttachmentTransformId(4u));

    GDecalManager.ScheduleDecalSpawn(part, new CSkinnedDecal());
    EXPECT_TRUE(mesh->DetachDisjoinedPart(part->GetId()));
    ASSERT_NE(GDecalManager.FindDecals(part), nullptr);
    EXPECT_EQ(GDecalManager.FindDecals(part)->m_count, 0) << "the part's decals left with it";
    EXPECT_TRUE(GDecalManager.FindDecals(part)->m_meshDeleted);
    const CScriptObject events = GSquirrel.m_rootTable.GetSubElement("AgentEvents");
    // One entry is wanted: the part itself carries no hat of its own to report, and the hat must
    // not be reported twice.
    ASSERT_EQ(events.GetSize(), 1);
    EXPECT_EQ(events.GetSubElement(0).GetInt(0), 9);
    EXPECT_EQ(events.GetSubElement(0).GetInt(1), 30);
    EXPECT_FALSE(part->IsAttached());
    // Replaces the handle given to the host above with an empty object, so that it doesn't survive
    // this test's script machine.
    SetScriptHostRootTable(CScriptObject());
}

// A middle split cuts one bone out and joins the piece below it to the rest again, so the part
// holds bone 1 while bone 2 stays with the mesh.
TEST_F(EntitySkinnedMeshState, AMiddleSplitPartShowsTheMiddlePieceAndRestoresFromItsRecord)
{
    CSkinnedProbe* mesh = Figure();
    const uint8_t middle = mesh->SplitRagdollAtMiddle(1, 2);
    ASSERT_NE(middle, CEntitySkinnedMesh::NoSubRagdoll);
    ASSERT_EQ(mesh->GetParts().Count(), 1u);
    const CEntitySkinnedMesh::CPart record = mesh->GetParts()[0];
    EXPECT_EQ(record.m_type, 1);
    EXPECT_EQ(record.m_bone, 1u);
    // For this type the second value is the reattached bone, not the flag that a plain cut keeps
    // there.
    EXPECT_EQ(record.m_secondValue, 2u);
    EXPECT_EQ(mesh->GetPartForBone(1), record.m_entity) << "the middle piece";
    EXPECT_EQ(mesh->GetPartForBone(2), mesh) << "the reattached bone stays with the rest";

    const CScriptObject saved = mesh->SerializeRagdollState();
    const CScriptObject part = saved.GetSubElement(GSQStr_Parts).GetSubElement(0);
    EXPECT_EQ(part.GetInt(GSQStr_Type), 1);
    // The record follows the type: a middle split stores ReattachedBone and has no Attachment
    // entry.
    EXPECT_EQ(part.GetInt(GSQStr_ReattachedBone), 2);
    EXPECT_FALSE(part.Exist(GSQStr_Attachment));
    CSkinnedProbe* fresh = Figure();
    ASSERT_TRUE(fresh->DeserializeRagdollState(saved));
    ASSERT_EQ(fresh->GetParts().Count(), 1u);
    EXPECT_EQ(fresh->GetParts()[0].m_type, 1);
    EXPECT_EQ(fresh->GetPartForBone(1), fresh->GetParts()[0].m_entity);
    ExpectSameState(fresh->SerializeRagdollState(), saved);
}

// Each case spoils one value of a good record. The refusal must come before anything is applied,
// so the figure afterwards saves the same state as before.
TEST_F(EntitySkinnedMeshState, ADamagedRecordIsRefusedAndChangesNothing)
{
    CSkinnedProbe* mesh = Figure();
    ASSERT_NE(mesh->SplitRagdollAtBone(2, 1), CEntitySkinnedMesh::NoSubRagdoll);
    // Made from a figure with one cut, so the record has a parts array that can be damaged as
    // well.
    const CScriptObject good = mesh->SerializeRagdollState();
    const struct
    {
        const char* name;
        // Works on the copy it is given. SetValue and Set replace a whole entry, while
        // GetSubElement reaches into the nested tables.
        void (*damage)(CScriptObject&);
    } cases[] = {
        {"an id past the slot mask", [](CScriptObject& r) { r.Set(GSQStr_RagdollPartId, 32); }},
        {"a negative id", [](CScriptObject& r) { r.Set(GSQStr_RagdollPartId, -1); }},
        {"an id that is no number", [](CScriptObject& r) { r.Set(GSQStr_RagdollPartId, "1"); }},
        {"a pose one value short",
         [](CScriptObject& r) { r.SetValue(GSQStr_BoneTransforms, CScriptObject::CreateArray(7 * 3 - 1)); }},
        {"a pose of one bone too many",
         [](CScriptObject& r) { r.SetValue(GSQStr_BoneTransforms, CScriptObject::CreateArray(7 * 4)); }},
        {"a pose holding a text", [](CScriptObject& r) { r.GetSubElement(GSQStr_BoneTransforms).Set(3, "x"); }},
        {"a transform of six values",
         [](CScriptObject& r) { r.SetValue(GSQStr_Transform, CScriptObject::CreateArray(6)); }},
        {"a pinned bone past the bones", [](CScriptObject& r) { r.Set(GSQStr_PinnedBone, 3); }},
        {"a pinned bone below -1", [](CScriptObject& r) { r.Set(GSQStr_PinnedBone, -2); }},
        {"a part's bone past the bones",
         [](CScriptObject& r) { r.GetSubElement(GSQStr_Parts).GetSubElement(0).Set(GSQStr_Bone, 7); }},
        {"a part's bone of -1",
         [](CScriptObject& r) { r.GetSubElement(GSQStr_Parts).GetSubElement(0).Set(GSQStr_Bone, -1); }},
        {"a middle split without its reattached bone",
         [](CScriptObject& r) { r.GetSubElement(GSQStr_Parts).GetSubElement(0).Set(GSQStr_Type, 1); }},
        {"a part's own record damaged", [](CScriptObject& r)
         { r.GetSubElement(GSQStr_Parts).GetSubElement(0).GetSubElement(GSQStr_Part).Set(GSQStr_PinnedBone, 9); }},
        {"parts that are no array", [](CScriptObject& r) { r.Set(GSQStr_Parts, 1); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The clone has to be deep: with a shallow one the nested part tables would be shared, and
        // the damage would reach the good record and the later cases.
        CScriptObject record = good.DeepClone();
        c.damage(record);
        // A new figure per case, so a refusal that did leave traces could not influence the next
        // one.
        CSkinnedProbe* fresh = Figure();
        const CScriptObject before = fresh->SerializeRagdollState();
        EXPECT_FALSE(fresh->DeserializeRagdollState(record));
        // No cut may remain, not even in the case where only the nested part record is wrong and
        // the outer one is fine.
        EXPECT_EQ(fresh->GetParts().Count(), 0u);
        EXPECT_EQ(fresh->GetSubRagdollId(), 0);
        ExpectSameState(fresh->SerializeRagdollState(), before);
    }
    // The undamaged record restores.
    EXPECT_TRUE(Figure()->DeserializeRagdollState(good));

    // Without a ragdoll: an empty record, refused.
    AddSkeleton("data\\tests\\rig", "Rig", Chain(3));
    CSkinnedProbe* plain = MakeMesh("data\\tests\\rig");
    m_meshes.push_back(plain);
    // Saving without a ragdoll still gives a table, one with no entries, so callers need not test
    // for null.
    const CScriptObject empty = plain->SerializeRagdollState();
    EXPECT_TRUE(empty.IsTable());
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_FALSE(plain->DeserializeRagdollState(good));
}
// The figure's ragdoll reaches a static mesh's physics body through the
// entity's ragdoll host: its head is hinged to it and hangs there; an
// entity that is no static mesh with a physics object is refused.
TEST_F(EntitySkinnedMesh, ARagdollBoneIsHingedToAStaticMeshsPhysicsBody)
{
    // Everything from here runs on the full figure, as the hinge has to hold against its weight.
    AddRagdollFigure("data\\tests\\figure");
    CSkinnedProbe* mesh = new CSkinnedProbe();
    ASSERT_TRUE(mesh->Create(String("data\\tests\\figure"), String(), String("data\\tests\\figure"), String()));
    mesh->Attach(World());
    mesh->EnableRagdoll();
    CPhysicsRagdoll* ragdoll = mesh->GetRagdoll();
    ASSERT_NE(ragdoll, nullptr);
    hkpRigidBody* head = ragdoll->GetRigidBodyForRagdollBone(2);
    ASSERT_NE(head, nullptr);

    auto* wall = new CEntityStaticMesh();
    auto* blocker = new CPhysicsObjectStatic();
    // The blocker stands some way off. The hinge only needs its body as the fixed side, not
    // contact with it.
    blocker->InitBlocker(Vec3(1.0f, 1.0f, 1.0f), Vec3(0.0f, 5.0f, 0.0f), Quaternion::Identity(), EPL_LevelStatic);
    wall->SetPhysicsObject(blocker);
    wall->Attach(World());
    // A static mesh like the wall but without a physics object, which gives the hinge no body to
    // fasten to.
    auto* bare = new CEntityStaticMesh();
    bare->Attach(World());

    const hkVector4f at = head->getPosition();
    // The pivot is the head's present position, so the hinge starts satisfied and should not pull
    // the body anywhere.
    Vec3 pivot(at(0), at(1), at(2));
    // The axis is passed in and out. A refusal returns 0 and leaves its length at 2, while the
    // accepted call below returns 1 and normalises it to 1.
    for (CEntity* refused : {static_cast<CEntity*>(bare), static_cast<CEntity*>(mesh)})
    {
        Vec3 axis(0.0f, 0.0f, 2.0f);
        EXPECT_EQ(ragdoll->CreateConstrain(2, refused, pivot, axis, 0.0f), 0);
        EXPECT_EQ(axis.z, 2.0f);
    }
    Vec3 axis(0.0f, 0.0f, 2.0f);
    EXPECT_EQ(ragdoll->CreateConstrain(2, wall, pivot, axis, 0.0f), 1);
    EXPECT_EQ(axis.z, 1.0f);
    // Constraints enter the world with its deferred changes, so the hinge shows on the body only
    // after this call.
    World()->m_physicsWorld.PostTransformTick();
    ASSERT_EQ(head->getNumConstraints(), 2); // the neck and the hinge
    const hkpConstraintInstance* hinge = head->getConstraint(1);
    // The joint made later stands behind the neck, hence index 1.
    EXPECT_EQ(hinge->getData()->getType(), hkpConstraintData::CONSTRAINT_TYPE_LIMITEDHINGE);
    EXPECT_EQ(hinge->getEntityA(), head);
    EXPECT_EQ(hinge->getEntityB(), blocker->GetHavokRigidBody());

    // A second under gravity, the pelvis pushed sideways: the rest of the
    // figure swings from the head, which stays by the pivot (sagging a
    // little, as Bullet's joints do under a load with few solver iterations)
    // where free it would fall metres.
    hkpRigidBody* pelvis = ragdoll->GetRigidBodyForRagdollBone(0);
    // Noted before the push; the swing is measured against it along y, the direction of the
    // impulse.
    const hkVector4f pelvisStart = pelvis->getPosition();
    pelvis->applyLinearImpulse(hkVector4f(0.0f, 10.0f, 0.0f));
    CPhysicsWorld& physics = World()->m_physicsWorld;
    float swing = 0.0f;
    // 60 steps of 1/60 make one second. The four calls run in the order of a frame, with the
    // deferred changes last.
    for (int frame = 0; frame < 60; ++frame)
    {
        physics.PreTick(1.0f / 60.0f);
        physics.Tick();
        physics.PostTick();
        physics.PostTransformTick();
        // Keeps the largest distance seen, because a swinging body may be back near its start when
        // the second ends.
        swing = std::max(swing, std::fabs(pelvis->getPosition()(1) - pelvisStart(1)));
    }
    // In free fall the head would drop about 4.9 units in a second, so 0.25 leaves room for the
    // sag but none for a missing hinge.
    EXPECT_LT(head->getPosition().distanceTo3(at), 0.25f);
    EXPECT_GT(swing, 0.1f) << "the body is free";

    // The figure is hinged to the wall's body, so it leaves the world before the wall does.
    mesh->Detach(World());
    World()->DestroyEntity(mesh);
    wall->Detach(World());
    World()->DestroyEntity(wall);
    bare->Detach(World());
    World()->DestroyEntity(bare);
    // Deletes the three queued entities now, while the world they belong to is still whole.
    World()->DeletePendingEntities();
}
} // namespace
