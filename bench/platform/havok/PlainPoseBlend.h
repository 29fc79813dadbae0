#pragma once
// The plain peers' blend of sampled keys into a local pose, by the animation
// kit's rule written out by hand: weighted sums of translation and scale,
// rotations summed on the running sum's hemisphere, then the reference pose
// for a bone's weight short of 1, the means and the rotations normalised.
//
// Failure: none; arrays are the caller's to size (one entry per bone).
// Threads: none of its own.
#include "platform/havok/KitMath.h"

namespace PlainPoseBlend
{
// Every bone's sum and weight at 0.
inline void Clear(hkQsTransformf* pose, float* weights, int bones)
{
    for (int bone = 0; bone < bones; ++bone)
    {
        pose[bone].m_translation.setZero();
        pose[bone].m_rotation.m_vec.setZero();
        pose[bone].m_scale.setZero();
        weights[bone] = 0.0f;
    }
}

inline void Add(hkQsTransformf& sum, const hkQsTransformf& key, float weight)
{
    sum.m_translation.setAddMul(sum.m_translation, key.m_translation, weight);
    sum.m_scale.setAddMul(sum.m_scale, key.m_scale, weight);
    const float signedWeight = sum.m_rotation.m_vec.dot4(key.m_rotation.m_vec) < 0.0f ? -weight : weight;
    sum.m_rotation.m_vec.setAddMul(sum.m_rotation.m_vec, key.m_rotation.m_vec, signedWeight);
}

// The sums into the pose: the reference for the weight short of 1, then the
// weighted means.
inline void Finish(hkQsTransformf* pose, const float* weights, const hkQsTransformf* reference, int bones)
{
    for (int bone = 0; bone < bones; ++bone)
    {
        float w = weights[bone];
        if (w < 1.0f)
        {
            Add(pose[bone], reference[bone], 1.0f - w);
            w = 1.0f;
        }
        pose[bone].m_translation.setMul(pose[bone].m_translation, 1.0f / w);
        pose[bone].m_scale.setMul(pose[bone].m_scale, 1.0f / w);
        pose[bone].m_rotation.normalize();
    }
}
} // namespace PlainPoseBlend
