#pragma once
// Small clips for the animation kit's tests: keys given frame by frame, a
// binding over them, and transforms written as translation, an angle about
// z and a uniform scale.

#include "platform/havok/KitAnimationContainer.h"

#include <cmath>
#include <vector>

namespace KitClips
{
inline hkQsTransformf Qs(hkReal x, hkReal y, hkReal z, hkReal degreesAboutZ = 0.0f, hkReal scale = 1.0f)
{
    hkQsTransformf transform;
    transform.setIdentity();
    transform.m_translation.set(x, y, z);
    transform.m_rotation.setAxisAngle(hkVector4f(0, 0, 1), degreesAboutZ * 0.017453292f);
    transform.m_scale.set(scale, scale, scale, 1.0f);
    return transform;
}

// The angle (degrees) of a rotation about z, either sign of the quaternion.
inline hkReal AngleAboutZ(const hkQuaternionf& q)
{
    const hkReal sign = q.getReal() < 0.0f ? -1.0f : 1.0f;
    return 2.0f * std::atan2(sign * q.m_vec(2), sign * q.getReal()) / 0.017453292f;
}

// transforms: frames x tracks, frame-major; floats likewise; motion: empty
// or one per frame. The caller holds the reference.
inline hkaAnimation* MakeClip(hkReal duration, int frames, int tracks, const std::vector<hkQsTransformf>& transforms,
                              int floatTracks = 0, const std::vector<hkReal>& floats = {},
                              const std::vector<hkQsTransformf>& motion = {})
{
    auto* animation = new hkaAnimation();
    animation->m_duration = duration;
    animation->m_numFrames = frames;
    animation->m_numberOfTransformTracks = tracks;
    animation->m_numberOfFloatTracks = floatTracks;
    for (const hkQsTransformf& key : transforms)
        animation->m_transforms.pushBack(key);
    for (hkReal key : floats)
        animation->m_floats.pushBack(key);
    for (const hkQsTransformf& key : motion)
        animation->m_extractedMotion.pushBack(key);
    return animation;
}

// A binding of the animation (its reference handed over) to the skeleton
// name; empty maps drive bone (slot) i with track i.
inline hkaAnimationBinding* Bind(hkaAnimation* animation, const char* skeleton = "Rig",
                                 const std::vector<hkInt16>& boneMap = {}, const std::vector<hkInt16>& floatMap = {})
{
    auto* binding = new hkaAnimationBinding();
    binding->m_originalSkeletonName = skeleton;
    binding->setAnimation(animation);
    animation->removeReference();
    for (hkInt16 bone : boneMap)
        binding->m_transformTrackToBoneIndices.pushBack(bone);
    for (hkInt16 slot : floatMap)
        binding->m_floatTrackToFloatSlotIndices.pushBack(slot);
    return binding;
}
} // namespace KitClips
