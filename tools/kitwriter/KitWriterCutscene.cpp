// The sample cutscene's kit files: its rig, a camera bone under a root with
// the float slots "Fade" (percent black) and "FOV" (degrees), and one clip
// that fades in from black over its first second while the field of view
// narrows from 65 to 45 degrees over the whole clip, the camera moving back.
#include "tools/kitwriter/KitWriter.h"

#include "platform/havok/KitAnimationContainer.h"

namespace KitWriter
{
namespace
{
constexpr const char* CutsceneRigName = "CutsceneRig";
constexpr float ClipDuration = 3.0f;
constexpr int ClipFrames = 4; // one key a second, both ends keyed

hkaSkeleton* MakeCutsceneRig()
{
    hkaSkeleton* rig = MakeSkeleton(CutsceneRigName, {{"root", -1, {0, 0, 0}}, {"camera", 0, {0, -4, 1.7f}}});
    for (const char* slot : {"Fade", "FOV"})
    {
        rig->m_floatSlots.pushBack(slot);
        rig->m_referenceFloats.pushBack(0.0f);
    }
    return rig;
}

hkaAnimation* MakeFadeInClip(const hkaSkeleton& rig)
{
    auto* clip = new hkaAnimation();
    clip->m_duration = ClipDuration;
    clip->m_numberOfTransformTracks = 2;
    clip->m_numberOfFloatTracks = 2;
    clip->m_numFrames = ClipFrames;
    for (int frame = 0; frame < ClipFrames; ++frame)
    {
        const float t = ClipDuration * float(frame) / float(ClipFrames - 1);
        clip->m_transforms.pushBack(rig.m_referencePose[0]);
        hkQsTransformf camera = rig.m_referencePose[1];
        camera.m_translation(1) -= 0.5f * t;
        clip->m_transforms.pushBack(camera);
        clip->m_floats.pushBack(t < 1.0f ? 100.0f * (1.0f - t) : 0.0f);
        clip->m_floats.pushBack(65.0f - 20.0f * t / ClipDuration);
    }
    return clip;
}
} // namespace

hkResource* MakeCutsceneFixture(const std::string& name)
{
    if (name != "cutscene_rig" && name != "cutscene_fadein")
        return nullptr;
    hkaSkeleton* rig = MakeCutsceneRig();
    auto* container = new hkaAnimationContainer();
    auto* resource = new hkResource();
    if (name == "cutscene_rig")
    {
        container->addSkeleton(rig);
        resource->adoptObject(CutsceneRigName, rig);
    }
    else
    {
        hkaAnimation* clip = MakeFadeInClip(*rig);
        container->addAnimation(clip);
        auto* binding = new hkaAnimationBinding();
        binding->m_originalSkeletonName = CutsceneRigName;
        binding->setAnimation(clip);
        container->addBinding(binding);
        binding->removeReference();
        clip->removeReference();
        rig->removeReference();
    }
    resource->adoptObject("Animation Container", container);
    return resource;
}
} // namespace KitWriter
