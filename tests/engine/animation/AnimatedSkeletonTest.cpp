// The animated skeleton over kit files of the kit writer: bones, float
// slots and attachments of the resource, the pose the kit skeleton's
// controls sample into it, model-space matrices in the engine's row-vector
// layout, the attachment list, root motion scaled by the tree, master weights and the save chunk.
#include "engine/animation/AnimatedSkeleton.h"

#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "tests/engine/animation/BlendTreeControllerRecorder.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimatedSkeleton.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitAnimationControl.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "tests/engine/animation/AnimationExpect.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/engine/animation/AnimsFileTest.h"
#include "tests/engine/animation/StateBufferTestSupport.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/platform/havok/KitPoseTestSupport.h"
#include "tests/support/TestWorld.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using AnimationTest::ExpectNear;
// Over the kit writer's "anims" file.
class AnimatedSkeleton : public CAnimsFileTest
{
protected:
    // "data\\mixed": the skeleton "Rig" and three attachments: "own" on its
    // spine, "foreign" made for "Other", "beyond" on a bone it lacks.
    void AddMixedFile()
    {
        // Two bones, so index 1 is the last valid one and the attachment on bone 5 below points
        // outside the skeleton.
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
            // The container holds its own reference after the add; this drops the one from
            // creation, so the attachment lives exactly as long as the container.
            attachment->removeReference();
        }
        hkRootLevelContainer file;
        file.m_namedVariants.pushBack(hkRootLevelContainer::NamedVariant("Rig", rig, hkaSkeleton::staticClass()));
        file.m_namedVariants.pushBack(
            hkRootLevelContainer::NamedVariant("Animation Container", container, hkaAnimationContainer::staticClass()));
        // The file's variants refer to the skeleton and the container, so both must stay alive
        // until the bytes are written; their creation references are released only afterwards.
        const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(file);
        ASSERT_FALSE(bytes.empty());
        // Built from the iterator range because the data is binary and may hold zero bytes, at
        // which a C string would end.
        AddFile("data\\mixed.hkt", std::string(bytes.begin(), bytes.end()));
        container->removeReference();
        rig->removeReference();
    }

    CTestWorld m_world;
};
} // namespace

TEST_F(AnimatedSkeleton, TakesTheResourcesSkeletonAndAttachments)
{
    CAnimAnimatedSkeleton skeleton{String(Path)};
    EXPECT_EQ(skeleton.GetBoneCount(), 2);
    ASSERT_NE(skeleton.GetPose(), nullptr);
    EXPECT_EQ(skeleton.GetPose()->getSkeleton(), skeleton.GetHavokSkeleton());
    // The lookup is case-sensitive and answers -1 for an unknown name.
    EXPECT_EQ(skeleton.GetBoneIndex(String("spine")), 1);
    EXPECT_EQ(skeleton.GetBoneIndex(String("tail")), -1);
    EXPECT_EQ(skeleton.GetBoneIndex(String("Spine")), -1);
    // One attachment per bone, then the file's.
    ASSERT_EQ(skeleton.GetAttachmentCount(), 3u);
    EXPECT_EQ(skeleton.GetAttachment(1u)->GetName(), String("spine"));
    const CAnimAttachment* attachment = skeleton.GetAttachment(String("hand_prop"));
    // Indices 0 and 1 are the bones' own attachments, so the first one from the file has index 2,
    // whether reached by name or by index.
    ASSERT_EQ(attachment, skeleton.GetAttachment(2u));
    EXPECT_EQ(attachment->GetBoneIndex(), 1);
    EXPECT_EQ(attachment->GetTransformId(), -1);
    ExpectNear(attachment->m_offset.GetTranslation(), Vec3(0.1f, 0.0f, 0.2f), "offset");
    EXPECT_EQ(skeleton.GetAttachment(String("missing")), nullptr);

    // The file's attachments are all taken, another skeleton's too; one on
    // a bone the skeleton lacks is skipped with a warning.
    AddMixedFile();
    CAnimAnimatedSkeleton mixed{String("data\\mixed")};
    // Two for the bones plus "own" and "foreign". The skipped one leaves no gap, so the indices
    // stay contiguous.
    ASSERT_EQ(mixed.GetAttachmentCount(), 4u);
    EXPECT_EQ(mixed.GetAttachment(2u)->GetName(), String("own"));
    EXPECT_EQ(mixed.GetAttachment(3u)->GetName(), String("foreign"));
    EXPECT_EQ(mixed.GetAttachment(String("beyond")), nullptr);
    // The whole list of warnings is compared, so taking "foreign" must not log anything either.
    EXPECT_EQ(m_recorder.Texts(LOG_WARNING),
              (std::vector<std::string>{"Skeleton attachment 'beyond' on missing bone 5 skipped\n"}));
}

TEST_F(AnimatedSkeleton, MissingResourceAnswersAsNoBones)
{
    CAnimAnimatedSkeleton missing{String("data\\none")};
    EXPECT_EQ(m_recorder.Texts(LOG_ERROR), (std::vector<std::string>{"Failed to create skeleton 'data\\none'\n"}));
    EXPECT_EQ(missing.GetBoneCount(), 0);
    EXPECT_EQ(missing.GetPose(), nullptr);
    EXPECT_EQ(missing.GetBlendTreeRoot(), nullptr);
    EXPECT_EQ(missing.GetBoneIndex(String("spine")), -1);
    EXPECT_EQ(missing.GetFloatTrackIndex("Blink"), -1);
    EXPECT_EQ(missing.GetAttachmentTransformId(String("hand_prop")), -1);
    CBlendTreeControllerRecorder controller;
    // With a controller and a root both set, the missing resource is the only thing left that can
    // keep the tree inactive.
    missing.SetBlendTreeController(controller.Controller());
    missing.SetBlendTreeRoot(new CAnimNodeBlend(&missing));
    // The step is not recorded: the last time step read below is still zero.
    missing.Tick(0.5f);
    missing.Sample(nullptr, true);
    EXPECT_FALSE(missing.IsBlendTreeActive());
    EXPECT_EQ(missing.GetLastTimeStep(), 0.0f);
    // Both outputs start from values that differ from the expected ones, so the check fails if the
    // call leaves them untouched.
    Vec3 moved(1, 1, 1);
    Quaternion turned(0, 1, 0, 0);
    missing.GetMovementDelta(0.5f, moved, turned);
    ExpectNear(moved, Vec3(0, 0, 0), "no motion");
    EXPECT_EQ(turned.w, 1.0f);
}

TEST_F(AnimatedSkeleton, IndicesOutOfRangeAreLoggedAndIgnored)
{
    CAnimAnimatedSkeleton skeleton{String(Path)};
    // Makes 0 and 1 the valid weight indices, so the read at 2 tests the first index past the end.
    skeleton.SetBlendTreeMasterWeightsCount(2);
    struct SCase
    {
        const char* what;
        float (*call)(CAnimAnimatedSkeleton&);
        float expected;
    };
    // Each entry makes one call with a bad index and names its fallback: zero, -1 for a parent,
    // and w = 1 of the identity for a rotation. Lambdas without captures convert to the plain
    // function pointer of the struct.
    const SCase cases[] = {
        {"master weight", [](CAnimAnimatedSkeleton& s) { return s.GetBlendTreeMasterWeight(2); }, 0.0f},
        {"set master weight",
         [](CAnimAnimatedSkeleton& s)
         {
             // The setter returns nothing, so the entry reports the count instead: it must still
             // be 2, as writing at index 5 may not grow the array.
             s.SetBlendTreeMasterWeight(5, 1.0f);
             return float(s.GetBlendTreeMasterWeightsCount());
         },
         2.0f},
        {"float track", [](CAnimAnimatedSkeleton& s) { return s.GetFloatTrack(1); }, 0.0f},
        {"parent", [](CAnimAnimatedSkeleton& s) { return float(s.GetParentBoneIndex(2)); }, -1.0f},
        {"translation", [](CAnimAnimatedSkeleton& s) { return s.GetBoneLocalTranslation(9).z; }, 0.0f},
        {"rotation", [](CAnimAnimatedSkeleton& s) { return s.GetBoneLocalRotation(9).w; }, 1.0f},
    };
    for (const SCase& c : cases)
    {
        // Emptied for each case, so exactly one warning per bad call can be required.
        m_recorder.m_messages.clear();
        EXPECT_EQ(c.call(skeleton), c.expected) << c.what;
        EXPECT_EQ(m_recorder.Texts(LOG_WARNING).size(), 1u) << c.what;
    }
    // In range: the parent of the spine, and the spine relative to the
    // entity rather than its parent.
    EXPECT_EQ(skeleton.GetParentBoneIndex(1), 0);
    // Works on a copy of the reference pose. With the root raised to z 2 and the spine one above
    // it, a translation relative to the parent would read 1, while the model-space one reads 3.
    hkArray<hkQsTransformf> local = skeleton.GetHavokSkeleton()->m_referencePose;
    local[0].m_translation.set(0, 0, 2);
    skeleton.GetPose()->setPoseLocalSpace(local);
    ExpectNear(skeleton.GetBoneLocalTranslation(1), Vec3(0, 0, 3), "spine in model space");
}

TEST_F(AnimatedSkeleton, OneLeafsMotionIsItsClipsOwnAndUnscaled)
{
    // The file's first clip carries the root 2 m along y and a quarter turn
    // about z over its second.
    CAnimAnimatedSkeleton skeleton{String(Path)};
    auto* leaf = new CAnimNodeAnimation(&skeleton, String(Path), true);
    auto* blend = new CAnimNodeBlend(&skeleton);
    blend->AddChild(leaf);
    auto* override = new CAnimNodeOverride(&skeleton, blend, nullptr);
    // The override adds its weight to the scale of 1, giving 0.5. Scaled motion would therefore be
    // 1 m, which tells it apart from the clip's own 2 m.
    override->SetWeight(-0.5f);
    skeleton.SetBlendTreeRoot(override);
    ASSERT_EQ(skeleton.GetRootMotionScale(), 0.5f);
    // Stays outside the tree; the query takes the node as an argument and does not need it to be
    // below the root.
    auto* empty = new CAnimNodeAnimation(&skeleton, String("data\\none"), true);
    const Quaternion turn = HavokQuaternionToQuaternion(KitAxisAngle(0, 0, 1, 1.5707964f));
    struct SCase
    {
        const char* what;
        const CAnimNode* node;
        Vec3 translation;
        Quaternion rotation;
    };
    // A blend passes the query on to its leaf. An override given as the node yields no motion, the
    // same answer as for a leaf whose animation could not be loaded.
    const SCase cases[] = {
        {"the leaf", leaf, Vec3(0, 2, 0), turn},
        {"a blend over it", blend, Vec3(0, 2, 0), turn},
        {"a leaf without animation", empty, Vec3(0, 0, 0), Quaternion::Identity()},
        {"no leaf below", override, Vec3(0, 0, 0), Quaternion::Identity()},
    };
    for (const SCase& c : cases)
    {
        Vec3 translation(9, 9, 9);
        Quaternion rotation(0, 1, 0, 0);
        // Just short of the clip's one second, so the step does not reach its end. The motion is
        // then 1.998 m instead of 2, well within the tolerance.
        skeleton.GetMovementDelta(0.999f, c.node, translation, rotation);
        EXPECT_NEAR(translation.x, c.translation.x, 0.01f) << c.what;
        EXPECT_NEAR(translation.y, c.translation.y, 0.01f) << c.what;
        EXPECT_NEAR(translation.z, c.translation.z, 0.01f) << c.what;
        // The rotation may come back as q or -q. The absolute w and the product z * w are the same
        // for both, and the product still tells the direction: 0.5 for this quarter turn, -0.5 for
        // the opposite one.
        EXPECT_NEAR(std::fabs(rotation.w), std::fabs(c.rotation.w), 0.01f) << c.what;
        EXPECT_NEAR(rotation.z * rotation.w, c.rotation.z * c.rotation.w, 0.01f) << c.what;
    }
}

TEST_F(AnimatedSkeleton, AnimationDefinitionsCheckTheirResource)
{
    AddMixedFile();
    AddFile("data\\other.hkt", AnimationTest::SkeletonFile("Other", {{"root", -1, {0, 0, 0}}}));
    // Both skeletons are loaded before the loop, so their own messages are cleared along with the
    // rest and do not count in any case.
    CAnimAnimatedSkeleton rig{String(Path)};
    CAnimAnimatedSkeleton other{String("data\\other")};
    struct SCase
    {
        const char* what;
        const char* animation;
        CAnimAnimatedSkeleton* skeleton;
        bool valid;
        std::vector<std::string> warnings, errors;
    };
    // The failures differ in how they report: a missing file gives two warnings, a file without
    // animation bindings is invalid but silent, and a skeleton that does not match is an error.
    const SCase cases[] = {
        {"made for the skeleton", Path, &rig, true, {}, {}},
        {"missing",
         "data\\none",
         &rig,
         false,
         {"Unable to load 'data\\none'\n", "Unable to load animation data\\none!\n"},
         {}},
        {"without bindings", "data\\mixed", &rig, false, {}, {}},
        {"made for another skeleton",
         Path,
         &other,
         false,
         {},
         {"Skeleton from animation 'data\\anims' does not match animated skeleton\n"}},
    };
    for (const SCase& c : cases)
    {
        // The loop flag only changes the initial speed, 1 when looping and 0 otherwise. Validity
        // and messages must be equal in both passes, so a missing file is reported again the
        // second time.
        for (bool loop : {false, true})
        {
            m_recorder.m_messages.clear();
            CAnimNodeAnimationDefinition definition(String(c.animation), c.skeleton, loop);
            EXPECT_EQ(definition.m_valid, c.valid) << c.what;
            EXPECT_EQ(definition.m_initialSpeed, loop ? 1.0f : 0.0f) << c.what;
            EXPECT_EQ(definition.m_serializeId, CAnimNodeAnimationDefinition::Tag) << c.what;
            EXPECT_EQ(m_recorder.Texts(LOG_WARNING), c.warnings) << c.what;
            EXPECT_EQ(m_recorder.Texts(LOG_ERROR), c.errors) << c.what;
        }
    }
}

TEST_F(AnimatedSkeleton, MatricesAreTheModelSpaceInRowVectors)
{
    CAnimAnimatedSkeleton skeleton{String(Path)};
    hkArray<hkQsTransformf> local = skeleton.GetHavokSkeleton()->m_referencePose;
    // Only the root is turned and raised. Whatever the spine shows beyond its own offset of one up
    // must have come down from its parent.
    local[0].m_rotation = KitAxisAngle(0, 0, 1, 1.5707964f);
    local[0].m_translation.set(0, 0, 2);
    ASSERT_EQ(skeleton.GetPose()->setPoseLocalSpace(local), HK_SUCCESS);

    // One more matrix than bones: the last stays as it was.
    Matrix matrices[3];
    // A marker value: if the call wrote past the two bones, the 42 would be gone.
    matrices[2].m[0] = 42.0f;
    skeleton.GetMatricesModelSpace(matrices, 3);
    EXPECT_EQ(matrices[2].m[0], 42.0f);
    // The root turned a quarter about z: its x axis (row 0) is y, and the
    // spine one up from it sits at z 3.
    ExpectNear(matrices[0].TransformVector(Vec3(1, 0, 0)), Vec3(0, 1, 0), "root axis");
    ExpectNear(matrices[1].GetTranslation(), Vec3(0, 0, 3), "spine");
    // The point is first turned with the root, from (1, 0, 0) to (0, 1, 0), and then moved by the
    // spine's translation (0, 0, 3).
    ExpectNear(matrices[1].TransformPoint(Vec3(1, 0, 0)), Vec3(0, 1, 3), "point on the spine");

    // The matrices are read from the pose at each call, so a changed pose must show in the next
    // one: the spine returns to one up.
    skeleton.GetPose()->setToReferencePose();
    skeleton.GetMatricesModelSpace(matrices, 2);
    ExpectNear(matrices[1].GetTranslation(), Vec3(0, 0, 1), "reference spine");
}

namespace
{
hkQsTransformf Transform(float x, float y, float z, const hkQuaternionf& rotation)
{
    return hkQsTransformf(hkVector4f(x, y, z), rotation);
}

// A default-constructed kit quaternion has no defined value; this gives the identity as an
// expression, usable inside the initialiser lists of the clips.
hkQuaternionf Identity()
{
    hkQuaternionf q;
    q.setIdentity();
    return q;
}

// "data\\rig": the skeleton "Rig" (root, spine one up) with the float slots
// "Blink" and "Jaw".
class AnimatedSkeletonSampling : public CResourceTest
{
protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        AddFile("data\\rig.hkt", AnimationTest::SkeletonFile("Rig", {{"root", -1, {0, 0, 0}}, {"spine", 0, {0, 0, 1}}},
                                                             {"Blink", "Jaw"}));
    }
    void TearDown() override
    {
        // Releases the fixture's own references. The skeletons were locals of the tests and are
        // gone by now, so the controls go before the resources are shut down.
        for (hkaDefaultAnimationControl* control : m_controls)
            control->removeReference();
        GHavokRes.Shutdown();
        CResourceTest::TearDown();
    }

    // A control over the clip at full weight, added to the skeleton's kit
    // skeleton.
    hkaDefaultAnimationControl* AddControl(CAnimAnimatedSkeleton& skeleton, const AnimationTest::SClip& clip)
    {
        hkaAnimationBinding* binding = AnimationTest::MakeBinding(clip, "Rig");
        auto* control = new hkaDefaultAnimationControl(binding, true, -1);
        // The control keeps the binding alive through its own reference, so the one from creation
        // can be dropped at once.
        binding->removeReference();
        skeleton.GetHavokAnimatedSkeleton()->addAnimationControl(control);
        // The creation reference stays with the fixture until TearDown, which keeps the returned
        // pointer valid even after the skeleton is destroyed.
        m_controls.push_back(control);
        return control;
    }

    std::vector<hkaDefaultAnimationControl*> m_controls;
};
} // namespace

TEST_F(AnimatedSkeletonSampling, SampleTakesTheControlsBlendAndFloatTracks)
{
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    // Indices follow the order of the slots in the file, "Blink" 0 and "Jaw" 1, and the names are
    // case-sensitive.
    EXPECT_EQ(skeleton.GetFloatTrackIndex("Jaw"), 1);
    EXPECT_EQ(skeleton.GetFloatTrackIndex("jaw"), -1);
    // Two keys: the root rises and the spine turns; one float track.
    AnimationTest::SClip clip;
    clip.transformTracks = 2;
    clip.floatTracks = 1;
    // Laid out key by key with both tracks in each: root and spine of the first key, then root and
    // spine of the second. The root rises from 0 to 2 while the spine keeps its offset and turns
    // about x.
    clip.transforms = {Transform(0, 0, 0, Identity()), Transform(0, 0, 1, Identity()), Transform(0, 0, 2, Identity()),
                       Transform(0, 0, 1, KitAxisAngle(1, 0, 0, 1.5707964f))};
    clip.floats = {0.0f, 1.0f};
    hkaDefaultAnimationControl* control = AddControl(skeleton, clip);
    // Halfway between the keys: the root is at z 1, the spine therefore at z 2 in model space, and
    // the float track at 0.5.
    control->setLocalTime(0.5f);
    skeleton.Sample(nullptr, false);

    hkQsTransformf expected[2];
    hkReal floats[1];
    // The expected pose comes from sampling the same animation directly, so the comparison covers
    // what the skeleton adds and not the kit's interpolation.
    control->getAnimation()->sampleTracks(0.5f, expected, floats);
    for (int bone = 0; bone < 2; ++bone)
        ExpectSameTransform(skeleton.GetPose()->getSyncedPoseLocalSpace()[bone], expected[bone], "sampled", bone);
    EXPECT_NEAR(skeleton.GetFloatTrack(skeleton.GetFloatTrackIndex("Blink")), floats[0], 1e-6f);
    EXPECT_NEAR(floats[0], 0.5f, 1e-6f);
    // The model space follows the new local pose.
    ExpectNear(skeleton.GetBoneLocalTranslation(1), Vec3(0, 0, 2), "spine above the risen root");
}

TEST_F(AnimatedSkeletonSampling, TickStepsControlsOnlyWhileTheTreeIsActive)
{
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    AnimationTest::SClip clip;
    clip.duration = 2.0f;
    hkaDefaultAnimationControl* control = AddControl(skeleton, clip);
    // There is no controller and no root yet, so this step must be dropped and not saved up: after
    // the second tick the control stands at 0.25, not 0.5.
    skeleton.Tick(0.25f);
    EXPECT_EQ(control->getLocalTime(), 0.0f);
    EXPECT_EQ(skeleton.GetLastTimeStep(), 0.0f);

    CBlendTreeControllerRecorder controller;
    skeleton.SetBlendTreeController(controller.Controller());
    skeleton.SetBlendTreeRoot(new CAnimNodeBlend(&skeleton));
    skeleton.Tick(0.25f);
    EXPECT_NEAR(control->getLocalTime(), 0.25f, 1e-6f);
    EXPECT_EQ(skeleton.GetLastTimeStep(), 0.25f);
}

TEST_F(AnimatedSkeletonSampling, RootMotionIsScaledByTheTree)
{
    struct SCase
    {
        const char* what;
        float scale;      // from an override below the root
        float turn;       // degrees about z over the step
        float scaledTurn; // degrees
    };
    // The first case scales the rotation as well as the translation. The second has no axis to
    // turn about and must still give the identity, and the third checks that a scale of 1 changes
    // nothing.
    const SCase cases[] = {
        {"half of a quarter turn", 0.5f, 90.0f, 45.0f},
        {"half without a turn", 0.5f, 0.0f, 0.0f},
        {"unscaled", 1.0f, 90.0f, 90.0f},
    };
    const float degrees = 0.017453292f;
    for (const SCase& c : cases)
    {
        CAnimAnimatedSkeleton skeleton{String("data\\rig")};
        // Two seconds of motion: (2, 0, 0) and the turn per second.
        AnimationTest::SClip clip;
        // Three frames over two seconds put one frame at each second, so a step of one second
        // covers exactly one interval: 2 along x and one turn of the given angle.
        clip.duration = 2.0f;
        clip.frames = 3;
        clip.motion = {Transform(0, 0, 0, Identity()), Transform(2, 0, 0, KitAxisAngle(0, 0, 1, c.turn * degrees)),
                       Transform(4, 0, 0, KitAxisAngle(0, 0, 1, 2 * c.turn * degrees))};
        AddControl(skeleton, clip);
        // An override of weight s - 1 with nothing to override adds s - 1 to
        // the scale of 1.
        auto* override = new CAnimNodeOverride(&skeleton, nullptr, nullptr);
        // A scale of 0.5 needs the weight -0.5; a scale of 1 needs 0, which leaves the motion as
        // it is.
        override->SetWeight(c.scale - 1.0f);
        skeleton.SetBlendTreeRoot(override);
        ASSERT_NEAR(skeleton.GetRootMotionScale(), c.scale, 1e-6f) << c.what;

        Vec3 translation;
        Quaternion rotation;
        skeleton.GetMovementDelta(1.0f, translation, rotation);
        ExpectNear(translation, Vec3(2 * c.scale, 0, 0), c.what);
        // Here the components are compared with their signs, unlike a comparison of turned axes. A
        // half-scaled quarter turn is 45 degrees, with w about 0.924 and z about 0.383.
        const Quaternion expected = HavokQuaternionToQuaternion(KitAxisAngle(0, 0, 1, c.scaledTurn * degrees));
        EXPECT_NEAR(rotation.w, expected.w, 1e-4f) << c.what;
        EXPECT_NEAR(rotation.x, expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(rotation.y, expected.y, 1e-4f) << c.what;
        EXPECT_NEAR(rotation.z, expected.z, 1e-4f) << c.what;
        skeleton.GetMovementDelta(1.0f, translation);
        ExpectNear(translation, Vec3(2 * c.scale, 0, 0), c.what);
        // The vector is a rate per second and not the distance of the step: 0.5 s moves 1 * scale,
        // and divided by 0.5 that is 2 * scale again.
        ExpectNear(skeleton.GetMovementDeltaVector(0.5f), Vec3(2 * c.scale, 0, 0), c.what);
    }
}

namespace
{
// A skeleton of "data\\rig" driven by a (recording) controller, with the
// given master weights.
struct SSavedSkeleton
{
    explicit SSavedSkeleton(const std::vector<float>& weights)
    {
        skeleton.SetBlendTreeController(controller.Controller());
        // Must come before the weights are set, because setting the count zeroes them and an index
        // beyond the count is ignored with a warning.
        skeleton.SetBlendTreeMasterWeightsCount(unsigned(weights.size()));
        for (unsigned i = 0; i < weights.size(); ++i)
            skeleton.SetBlendTreeMasterWeight(i, weights[i]);
    }
    std::vector<float> Weights() const
    {
        std::vector<float> weights;
        for (unsigned i = 0; i < skeleton.GetBlendTreeMasterWeightsCount(); ++i)
            weights.push_back(skeleton.GetBlendTreeMasterWeight(i));
        return weights;
    }

    // Declared before the skeleton and so destroyed after it, which keeps the controller alive for
    // as long as the skeleton refers to it.
    CBlendTreeControllerRecorder controller;
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
};

std::vector<uint8_t> Saved(const CAnimAnimatedSkeleton& skeleton) { return AnimationTest::SavedState(skeleton); }

uint32_t Restore(CAnimAnimatedSkeleton& skeleton, const std::vector<uint8_t>& bytes)
{
    return AnimationTest::RestoreState(skeleton, bytes);
}

// The chunk of a root without child, which comes before the skeleton's.
constexpr uint32_t RootChunk = 8;

using AnimationTest::Word;
} // namespace

TEST_F(AnimatedSkeletonSampling, SaveChunkHoldsTheMasterWeights)
{
    SSavedSkeleton four({0.1f, 0.2f, 0.3f, 0.4f});
    const std::vector<uint8_t> bytes = Saved(four.skeleton);
    // The recording controller writes nothing, the root without child an
    // empty chunk; then the skeleton's chunk.
    ASSERT_EQ(bytes.size(), RootChunk + 36u);
    EXPECT_EQ(Word(bytes, 0), 0xFEFEFEFEu);
    // The size counts the marker and the size word themselves, so an empty chunk holds 8 and not
    // 0.
    EXPECT_EQ(Word(bytes, 4), 8u);
    EXPECT_EQ(Word(bytes, RootChunk), 0xFEFEFEFEu);
    EXPECT_EQ(Word(bytes, RootChunk + 4), 36u);
    // The array length is in bytes: four floats of 4 bytes each.
    EXPECT_EQ(Word(bytes, RootChunk + 8), 16u);
    float third = 0.0f;
    // The weights start 12 bytes into the chunk, so the third one is at 12 + 2 * 4 = 20. Copying
    // the bytes avoids reading a float through a pointer to another type.
    std::memcpy(&third, bytes.data() + RootChunk + 20, 4);
    EXPECT_EQ(third, 0.3f);
    EXPECT_EQ(Word(bytes, RootChunk + 28), 0u);
    EXPECT_EQ(Word(bytes, RootChunk + 32), 0u);

    // Restored into fewer weights: as many as were saved.
    SSavedSkeleton two({0.9f, 0.9f});
    // The return value is the position where reading ended, here the end of the data: both chunks
    // were consumed in full.
    EXPECT_EQ(Restore(two.skeleton, bytes), RootChunk + 36u);
    EXPECT_EQ(two.Weights(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));

    // Restored into more weights: never fewer than the controller uses, the
    // ones past the saved count as they were.
    SSavedSkeleton six({1, 1, 1, 1, 1, 1});
    // Four weights are overwritten and the count stays at six, so indices 4 and 5 keep their 1.
    Restore(six.skeleton, bytes);
    EXPECT_EQ(six.Weights(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 1, 1}));
}

TEST_F(AnimatedSkeletonSampling, BrokenSaveChunksLeaveTheWeights)
{
    // The temporary skeleton lives until the end of this statement, long enough for the bytes to
    // be copied out.
    const std::vector<uint8_t> bytes = Saved(SSavedSkeleton({0.1f, 0.2f, 0.3f, 0.4f}).skeleton);
    ASSERT_EQ(bytes.size(), RootChunk + 36u);
    struct SCase
    {
        const char* what;
        size_t keep;    // bytes kept
        // Zero can stand for "no patch" because none of the cases alters the very first word,
        // which belongs to the root's chunk.
        size_t patchAt; // 0: no patch
        uint32_t patch;
        uint32_t endPosition; // where reading stops
    };
    const uint32_t end = RootChunk + 36;
    // A chunk that cannot be accepted as a whole, cut short or with a wrong marker, leaves the
    // position at its start, 8. A well-formed chunk whose array claims 400 bytes is passed over to
    // its end at 44, so anything after it could still be read.
    const SCase cases[] = {
        {"cut short", RootChunk + 30, 0, 0, RootChunk},
        {"wrong marker", end, RootChunk, 0, RootChunk},
        {"array past the chunk", end, RootChunk + 8, 400, end},
    };
    for (const SCase& c : cases)
    {
        // The first case keeps 38 bytes: the root's 8 and 30 of the 36 that the skeleton's chunk
        // declares.
        std::vector<uint8_t> broken(bytes.begin(), bytes.begin() + long(c.keep));
        if (c.patchAt)
            std::memcpy(broken.data() + c.patchAt, &c.patch, 4);
        SSavedSkeleton two({0.7f, 0.8f});
        m_recorder.m_messages.clear();
        EXPECT_EQ(Restore(two.skeleton, broken), c.endPosition) << c.what;
        // The weights must be untouched, not partly overwritten, and a single warning has to
        // report the failure.
        EXPECT_EQ(two.Weights(), (std::vector<float>{0.7f, 0.8f})) << c.what;
        EXPECT_EQ(m_recorder.Texts(LOG_WARNING).size(), 1u) << c.what;
    }

    // Without a controller nothing is written or read.
    CAnimAnimatedSkeleton alone{String("data\\rig")};
    // Two weights against the four in the bytes: had the chunk been read, the count would have
    // grown to 4. The position of 0 shows that not even the root's chunk was consumed.
    alone.SetBlendTreeMasterWeightsCount(2);
    EXPECT_TRUE(Saved(alone).empty());
    EXPECT_EQ(Restore(alone, bytes), 0u);
    EXPECT_EQ(alone.GetBlendTreeMasterWeightsCount(), 2u);
}

TEST_F(AnimatedSkeletonSampling, MasterWeightCountResetsEveryWeight)
{
    SSavedSkeleton three({0.7f, 0.7f, 0.7f});
    // The count is the same as before, yet the call is not a no-op: every weight goes back to
    // zero, so callers have to set them again.
    three.skeleton.SetBlendTreeMasterWeightsCount(3);
    EXPECT_EQ(three.Weights(), (std::vector<float>{0, 0, 0}));
    // Shrinking drops the weights past the new count, and the one that is left is zero as well.
    three.skeleton.SetBlendTreeMasterWeightsCount(1);
    EXPECT_EQ(three.Weights(), (std::vector<float>{0}));
}
