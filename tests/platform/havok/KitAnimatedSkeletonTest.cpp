// The animated skeleton: one control at full weight gives its clip as
// sampled; controls blend by weight x track weight / 255 (weighted means,
// rotations on one hemisphere, the reference pose making up weight short of
// 1); locked bones and tracks outside the skeleton; controls removed while
// the skeleton steps; the blended root motion over the next step.
#include "platform/havok/KitAnimatedSkeleton.h"
#include "tests/platform/havok/KitAnimationClips.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using KitAnimatedSkeleton = CKitTest;
using KitClips::AngleAboutZ;
using KitClips::Bind;
using KitClips::MakeClip;
using KitClips::Qs;

// A skeleton "Rig": root, and bone 1 one up; a float slot at 0.5.
hkaSkeleton* MakeRig()
{
    // The rig comes back with one reference, which the caller releases at the end of its test.
    hkaSkeleton* rig = KitWriter::MakeSkeleton("Rig", {{"root"}, {"bone", 0, {0, 0, 1}}});
    rig->m_floatSlots.pushBack("blink");
    rig->m_referenceFloats.pushBack(0.5f);
    return rig;
}

// Takes over the caller's reference to the binding, so a binding that belongs to something else
// needs an extra reference first. The returned pointer is borrowed: once this returns, only the
// skeleton holds the control, and the pointer is good until the skeleton lets it go.
hkaDefaultAnimationControl* AddControl(hkaAnimatedSkeleton& skeleton, hkaAnimationBinding* binding, hkReal weight)
{
    auto* control = new hkaDefaultAnimationControl(binding);
    binding->removeReference();
    control->m_masterWeight = weight;
    // An ease of zero length finishes at once, so the control weighs exactly its master weight
    // from the first sample on.
    control->easeIn(0.0f);
    skeleton.addAnimationControl(control);
    control->removeReference();
    return control;
}

// The steps add up to 1.15 s and exactly one wrap is expected of them, so at least one comparison
// is made on a pose sampled after the loop came round.
TEST_F(KitAnimatedSkeleton, OneLoopingClipAtFullWeightIsTheClipSampledDirectly)
{
    const KitWriter::SSceneFile humanoid = KitWriter::MakeHumanoid();
    hkaSkeleton* skeleton = KitWriter::MakeSkeleton("Humanoid", humanoid.bones);
    for (const KitWriter::SFloatSlot& slot : humanoid.floatSlots)
    {
        skeleton->m_floatSlots.pushBack(slot.name.c_str());
        skeleton->m_referenceFloats.pushBack(slot.reference);
    }
    hkResource* walk = KitWriter::MakeHumanoidClip("walk");
    const auto* container = walk->getContents<hkaAnimationContainer>();
    ASSERT_NE(container, nullptr);
    hkaAnimationBinding* binding = container->m_bindings[0];
    const hkaAnimation& clip = *binding->getAnimation();
    // Both arrays below are sized by bones, while direct sampling fills one entry per track. The
    // equal counts keep that write in bounds and let bone i be compared with track i.
    ASSERT_EQ(clip.m_numberOfTransformTracks, skeleton->m_bones.getSize());
    ASSERT_EQ(clip.m_numberOfFloatTracks, 2);

    auto* animated = new hkaAnimatedSkeleton(skeleton);
    // The clip's container keeps its own reference to the binding; this extra one is what
    // AddControl gives away.
    binding->addReference();
    hkaDefaultAnimationControl* control = AddControl(*animated, binding, 1.0f);
    hkArray<hkQsTransformf> pose, direct;
    pose.setSize(skeleton->m_bones.getSize());
    direct.setSize(skeleton->m_bones.getSize());
    hkReal floats[2], directFloats[2];
    for (hkReal step : {0.0f, 0.3f, 0.45f, 0.4f})
    {
        animated->stepDeltaTime(step);
        animated->sampleAndCombineAnimations(pose.begin(), floats);
        // The control's own local time is read after the step, so the direct sample uses the
        // wrapped time and not the sum of the steps.
        clip.sampleTracks(control->getLocalTime(), direct.begin(), directFloats);
        for (int bone = 0; bone < pose.getSize(); ++bone)
            EXPECT_TRUE(pose[bone].isApproximatelyEqual(direct[bone], 1e-5f)) << "bone " << bone << " at " << step;
        for (int slot = 0; slot < 2; ++slot)
            EXPECT_NEAR(floats[slot], directFloats[slot], 1e-6f) << slot;
    }
    EXPECT_EQ(control->m_overflowCount, 1u);
    animated->removeReference();
    walk->removeReference();
    skeleton->removeReference();
}

// Each control counts with weight x track weight / 255. If the sum is below 1 the reference pose
// supplies the rest, otherwise the sum is divided out. "A fifth of a track" has 51 / 255 = 0.2, so
// x = 0.2 x 2 = 0.4 and z = 0.8 x 1 from the reference.
TEST_F(KitAnimatedSkeleton, ControlsBlendByWeightTimesTrackWeight)
{
    hkaSkeleton* rig = MakeRig();
    struct SCase
    {
        const char* what;
        hkReal weightA, weightB;
        // Only A's track weights vary; B's stay at the 255 a control starts with.
        hkUint8 trackA, floatTrackA;
        // Expected values for bone 1 and the float slot. The angles are those of a normalized
        // linear blend: 3 parts of 90 degrees to 1 part of 0 give 68.40, where an even turn would
        // give 67.5. With halves, blink is 0.5 x 4 + 0.5 x 0.5 = 2.25, because B has no float
        // track and the reference fills its half.
        hkReal x, y, z, degrees, scale, blink;
    };
    const SCase cases[] = {
        {"both in full", 1, 1, 255, 255, 1, 1, 0, 45, 2, 4},
        {"halves", 0.5f, 0.5f, 255, 255, 1, 1, 0, 45, 2, 2.25f},
        {"more than 1 in all", 3, 1, 255, 255, 1.5f, 0.5f, 0, 68.401839f, 1.5f, 4},
        {"a fifth of a track", 1, 0, 51, 255, 0.4f, 0, 0.8f, 17.086310f, 1, 4},
        {"tracks weighted 0", 1, 0, 0, 0, 0, 0, 1, 0, 1, 0.5f},
        {"nothing", 0, 0, 255, 255, 0, 0, 1, 0, 1, 0.5f},
    };
    for (const SCase& c : cases)
    {
        auto* animated = new hkaAnimatedSkeleton(rig);
        // A: bone 1 at (2, 0, 0) turned 90 degrees, float 4; B: at (0, 2,
        // 0), scale 3, no float track. Both drive bone 1 alone.
        hkaDefaultAnimationControl* a =
            AddControl(*animated, Bind(MakeClip(1.0f, 1, 1, {Qs(2, 0, 0, 90)}, 1, {4.0f}), "Rig", {1}), c.weightA);
        AddControl(*animated, Bind(MakeClip(1.0f, 1, 1, {Qs(0, 2, 0, 0, 3)}), "Rig", {1}), c.weightB);
        a->m_transformTrackWeights[0] = c.trackA;
        a->m_floatTrackWeights[0] = c.floatTrackA;
        hkQsTransformf pose[2];
        // No case expects -1, so a slot left unwritten shows up.
        hkReal blink = -1.0f;
        animated->sampleAndCombineAnimations(pose, &blink);
        // No track drives the root, so it must come out at its reference pose whatever the weights
        // are.
        EXPECT_TRUE(pose[0].isApproximatelyEqual(hkQsTransformf::getIdentity(), 1e-6f)) << c.what;
        EXPECT_TRUE(pose[1].m_translation.equals3(hkVector4f(c.x, c.y, c.z), 1e-5f)) << c.what;
        EXPECT_NEAR(AngleAboutZ(pose[1].m_rotation), c.degrees, 1e-3f) << c.what;
        EXPECT_NEAR(pose[1].m_scale(0), c.scale, 1e-5f) << c.what;
        EXPECT_NEAR(blink, c.blink, 1e-5f) << c.what;
        animated->removeReference();
    }
    rig->removeReference();
}

// Summed as stored, the two quaternions would nearly cancel and what is left would read as -90
// degrees, so the expected 90 depends on one of them being flipped before the sum.
TEST_F(KitAnimatedSkeleton, RotationsBlendOnOneHemisphereAndLockedBonesKeepTheirTranslation)
{
    hkaSkeleton* rig = MakeRig();
    // Both clips put the bone at (4, 0, 0); with the lock only their rotations may reach it, and
    // it stays at the reference (0, 0, 1).
    rig->m_bones[1].m_lockTranslation = true;
    auto* animated = new hkaAnimatedSkeleton(rig);
    // 80 degrees stored negated, 100 degrees as it is: halfway is 90. The
    // first clip's tracks also name no bone and a bone past the skeleton.
    hkQsTransformf negated = Qs(4, 0, 0, 80);
    negated.m_rotation.m_vec.setNeg(negated.m_rotation.m_vec);
    // The tracks mapped to -1 and 7 carry (9, 9, 9), so a stray one landing on either bone would
    // be plain to see.
    AddControl(*animated, Bind(MakeClip(1.0f, 1, 3, {Qs(9, 9, 9), negated, Qs(9, 9, 9)}), "Rig", {-1, 1, 7}), 0.5f);
    AddControl(*animated, Bind(MakeClip(1.0f, 1, 1, {Qs(4, 0, 0, 100)}), "Rig", {1}), 0.5f);
    hkQsTransformf pose[2];
    // The rig has a float slot, but a caller that wants only the bones may pass null for the
    // floats.
    animated->sampleAndCombineAnimations(pose, nullptr);
    EXPECT_NEAR(AngleAboutZ(pose[1].m_rotation), 90.0f, 1e-3f);
    EXPECT_TRUE(pose[1].m_translation.equals3(hkVector4f(0, 0, 1), 1e-6f));
    EXPECT_TRUE(pose[0].isApproximatelyEqual(hkQsTransformf::getIdentity(), 1e-6f));
    animated->removeReference();
    rig->removeReference();
}

// Removes its control from the skeleton when the control wraps.
class CLeaveOnWrap : public hkaDefaultAnimationControlListener
{
public:
    // Runs in the middle of the skeleton's step, while the skeleton is still going through its
    // controls.
    void loopOverflowCallback(hkaDefaultAnimationControl* control, hkReal, hkUint32) override
    {
        skeleton->removeAnimationControl(control);
    }
    void loopUnderflowCallback(hkaDefaultAnimationControl*, hkReal, hkUint32) override {}
    void easedInCallback(hkaDefaultAnimationControl*, hkReal) override {}
    void easedOutCallback(hkaDefaultAnimationControl*, hkReal) override {}

    // Borrowed, and used without a check, so it has to be set before the control can wrap.
    hkaAnimatedSkeleton* skeleton = nullptr;
};

// Only the middle control wraps: 0.9 + 0.25 passes the 1 s end. The last one shows how the walk
// copes with the removal: skipped it would stand at 0, stepped twice at 0.5.
TEST_F(KitAnimatedSkeleton, AControlRemovedWhileSteppingLeavesTheOthersSteppedOnce)
{
    hkaSkeleton* rig = MakeRig();
    auto* animated = new hkaAnimatedSkeleton(rig);
    hkaDefaultAnimationControl* controls[3];
    for (hkaDefaultAnimationControl*& control : controls)
        control = AddControl(*animated, Bind(MakeClip(1.0f, 1, 1, {Qs(0, 0, 1)})), 1.0f);
    CLeaveOnWrap listener;
    listener.skeleton = animated;
    controls[1]->addDefaultListener(&listener);
    controls[1]->m_localTime = 0.9f;
    // Only the skeleton holds the wrapping control: it must outlive its own
    // update.
    animated->stepDeltaTime(0.25f);
    ASSERT_EQ(animated->getNumAnimationControls(), 2);
    EXPECT_EQ(animated->getAnimationControl(0), controls[0]);
    EXPECT_EQ(animated->getAnimationControl(1), controls[2]);
    EXPECT_FLOAT_EQ(controls[0]->getLocalTime(), 0.25f);
    EXPECT_FLOAT_EQ(controls[2]->getLocalTime(), 0.25f);
    animated->removeAnimationControl(controls[1]); // no longer held: nothing
    EXPECT_EQ(animated->getNumAnimationControls(), 2);
    animated->removeReference();
    rig->removeReference();
}

TEST_F(KitAnimatedSkeleton, RootMotionBlendsOverTheNextStep)
{
    hkaSkeleton* rig = MakeRig();
    struct SCase
    {
        const char* what;
        hkReal moving, still, motionTrackWeight, start, step, x;
    };
    const SCase cases[] = {
        {"alone", 1, 0, 1, 0, 0.25f, 0.5f},
        {"half with a clip without motion", 0.5f, 0.5f, 1, 0, 0.25f, 0.25f},
        {"a quarter of the weight", 0.25f, 0, 1, 0, 0.25f, 0.125f},
        {"no motion track weight", 1, 0, 0, 0, 0.25f, 0},
        {"across the end of the loop", 1, 0, 1, 0.9f, 0.3f, 0.6f},
    };
    for (const SCase& c : cases)
    {
        auto* animated = new hkaAnimatedSkeleton(rig);
        // 1 s, 2 m along x.
        hkaDefaultAnimationControl* moving =
            AddControl(*animated, Bind(MakeClip(1.0f, 2, 0, {}, 0, {}, {Qs(0, 0, 0), Qs(2, 0, 0)})), c.moving);
        moving->m_localTime = c.start;
        // Motion has a weight of its own, a plain factor with 1 as full, not the 0 to 255 of the
        // bone and float tracks.
        moving->m_motionTrackWeight = c.motionTrackWeight;
        // This clip has no extracted motion, yet its weight still counts: at half each it halves
        // the movement.
        AddControl(*animated, Bind(MakeClip(1.0f, 1, 1, {Qs(0, 0, 1)})), c.still);
        hkQsTransformf delta;
        animated->getDeltaReferenceFrame(c.step, delta);
        EXPECT_TRUE(delta.m_translation.equals3(hkVector4f(c.x, 0, 0), 1e-5f)) << c.what;
        EXPECT_TRUE(delta.m_rotation.m_vec.equals4(hkQuaternionf::getIdentity().m_vec, 1e-6f)) << c.what;
        // Asking for the motion only looks ahead; the control's time must stay where it was until
        // the skeleton is really stepped.
        EXPECT_EQ(moving->getLocalTime(), c.start) << c.what;
        animated->removeReference();
    }
    rig->removeReference();
}
} // namespace
