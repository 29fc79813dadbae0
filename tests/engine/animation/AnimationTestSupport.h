#pragma once
// Helpers of the animation tests and benchmarks: kit files for the resource
// manager (one skeleton with its float slots; one binding per clip), and
// clips with their bindings built in memory for controls that tests add to a
// kit skeleton themselves.
#include "platform/havok/KitAnimatedSkeleton.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitAnimationControl.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "tools/kitwriter/KitWriter.h"

#include <string>
#include <vector>

namespace AnimationTest
{
// The bytes of a kit file with the skeleton (and an animation container
// holding it), float slots named as given with reference values 0.
inline std::string SkeletonFile(const char* name, const std::vector<KitWriter::SBone>& bones,
                                const std::vector<const char*>& floatSlots = {})
{
    hkaSkeleton* skeleton = KitWriter::MakeSkeleton(name, bones);
    for (const char* slot : floatSlots)
    {
        skeleton->m_floatSlots.pushBack(hkStringPtr(slot));
        skeleton->m_referenceFloats.pushBack(0.0f);
    }
    auto* container = new hkaAnimationContainer();
    container->addSkeleton(skeleton);
    hkRootLevelContainer file;
    file.m_namedVariants.pushBack(hkRootLevelContainer::NamedVariant(name, skeleton, hkaSkeleton::staticClass()));
    file.m_namedVariants.pushBack(
        hkRootLevelContainer::NamedVariant("Animation Container", container, hkaAnimationContainer::staticClass()));
    const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(file);
    container->removeReference();
    skeleton->removeReference();
    return std::string(bytes.begin(), bytes.end());
}

// The bytes of one of the kit writer's fixtures as a kit file.
inline std::string FixtureFile(const char* fixture)
{
    hkResource* made = KitWriter::MakeFixture(fixture);
    if (!made)
        return std::string();
    const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(*made->getContents<hkRootLevelContainer>());
    made->removeReference();
    return std::string(bytes.begin(), bytes.end());
}

// A clip of frames keys over duration: transforms and floats frame-major,
// extracted motion empty or one root frame per key.
struct SClip
{
    float duration = 1.0f;
    int frames = 2;
    int transformTracks = 0;
    int floatTracks = 0;
    std::vector<hkQsTransformf> transforms;
    std::vector<float> floats;
    std::vector<hkQsTransformf> motion;
    std::vector<hkInt16> trackToBone; // empty: track i drives bone i
};

// A binding made for the skeleton of that name over the clip, with the
// clip's track-to-bone list; the caller holds its reference.
inline hkaAnimationBinding* MakeBinding(const SClip& clip, const char* skeletonName)
{
    auto* animation = new hkaAnimation();
    animation->m_duration = clip.duration;
    animation->m_numFrames = clip.frames;
    animation->m_numberOfTransformTracks = clip.transformTracks;
    animation->m_numberOfFloatTracks = clip.floatTracks;
    for (const hkQsTransformf& t : clip.transforms)
        animation->m_transforms.pushBack(t);
    for (float f : clip.floats)
        animation->m_floats.pushBack(f);
    for (const hkQsTransformf& t : clip.motion)
        animation->m_extractedMotion.pushBack(t);
    auto* binding = new hkaAnimationBinding();
    binding->m_originalSkeletonName = skeletonName;
    for (hkInt16 bone : clip.trackToBone)
        binding->m_transformTrackToBoneIndices.pushBack(bone);
    binding->setAnimation(animation);
    animation->removeReference();
    return binding;
}
// The bytes of a kit file with an animation container of one binding per
// clip, each made for the skeleton of that name; empty when it cannot be
// written.
inline std::string AnimationFile(const std::vector<SClip>& clips, const char* skeletonName)
{
    auto* container = new hkaAnimationContainer();
    for (const SClip& clip : clips)
    {
        hkaAnimationBinding* binding = MakeBinding(clip, skeletonName);
        container->addAnimation(binding->getAnimation());
        container->addBinding(binding);
        binding->removeReference();
    }
    hkRootLevelContainer file;
    file.m_namedVariants.pushBack(
        hkRootLevelContainer::NamedVariant("Animation Container", container, hkaAnimationContainer::staticClass()));
    const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(file);
    container->removeReference();
    return std::string(bytes.begin(), bytes.end());
}

// A bone turned about an axis by angle(time) radians.
struct STurn
{
    int bone;
    hkVector4f axis;
    float (*angle)(float time);
};

// Plays, looping at full weight on the kit skeleton, a clip of frames keys
// over duration that turns the bones on their reference translations (other
// bones keep the reference pose). The caller holds the returned control.
inline hkaDefaultAnimationControl* PlayTurns(hkaAnimatedSkeleton& kit, const std::vector<STurn>& turns, float duration,
                                             int frames)
{
    const hkaSkeleton* skeleton = kit.getSkeleton();
    SClip clip;
    clip.duration = duration;
    clip.frames = frames;
    clip.transformTracks = int(turns.size());
    for (int frame = 0; frame < frames; ++frame)
    {
        const float time = duration * float(frame) / float(frames - 1);
        for (const STurn& turn : turns)
        {
            hkQsTransformf key = skeleton->m_referencePose[turn.bone];
            key.m_rotation.setAxisAngle(turn.axis, turn.angle(time));
            clip.transforms.push_back(key);
        }
    }
    hkaAnimationBinding* binding = MakeBinding(clip, skeleton->m_name.cString());
    for (const STurn& turn : turns)
        binding->m_transformTrackToBoneIndices.pushBack(hkInt16(turn.bone));
    auto* control = new hkaDefaultAnimationControl(binding, true, -1);
    binding->removeReference();
    kit.addAnimationControl(control);
    return control;
}
} // namespace AnimationTest
