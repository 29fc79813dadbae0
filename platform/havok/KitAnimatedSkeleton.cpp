// Blending accumulates weighted sums straight into the output (translation,
// rotation, scale per bone; value per float slot) with the weight per bone
// in a scratch array, then tops each bone up from the reference pose and
// divides by the weight.
#include "platform/havok/KitAnimatedSkeleton.h"

#include <algorithm>

namespace
{
// Adds weight x rotation to the sum on the sum's hemisphere.
inline void KitAddRotation(hkQuaternionf& sum, const hkQuaternionf& rotation, hkReal weight)
{
    // A quaternion and its negation are the same rotation, but added together they cancel.
    // Flipping the weight's sign keeps every term on the sum's side; the first term meets a zero
    // sum, whose dot product is 0, and keeps its own sign.
    const hkReal signedWeight = sum.m_vec.dot4(rotation.m_vec) < 0.0f ? -weight : weight;
    sum.m_vec.setAddMul(sum.m_vec, rotation.m_vec, signedWeight);
}

inline void KitAddTransform(hkQsTransformf& sum, const hkQsTransformf& transform, hkReal weight)
{
    sum.m_translation.setAddMul(sum.m_translation, transform.m_translation, weight);
    sum.m_scale.setAddMul(sum.m_scale, transform.m_scale, weight);
    KitAddRotation(sum.m_rotation, transform.m_rotation, weight);
}

// Weight short of 1 from the base, then the weighted mean.
void KitFinishTransform(hkQsTransformf& sum, hkReal weight, const hkQsTransformf& base)
{
    // A bone with total weight 0.25 gets 0.75 of the base and is divided by 1. One with total
    // weight 2 gets no base and is halved. Weight 0 yields the base alone, so the division never
    // meets a zero.
    if (weight < 1.0f)
    {
        KitAddTransform(sum, base, 1.0f - weight);
        weight = 1.0f;
    }
    const hkReal inverse = 1.0f / weight;
    sum.m_translation.setMul(sum.m_translation, inverse);
    sum.m_scale.setMul(sum.m_scale, inverse);
    sum.m_translation(3) = 0.0f;
    sum.m_scale(3) = 1.0f;
    // Rotations that cancelled out leave almost no length to normalise, so the base's rotation is
    // taken whole.
    if (sum.m_rotation.m_vec.lengthSquared3() + sum.m_rotation.getReal() * sum.m_rotation.getReal() < 1e-12f)
        sum.m_rotation = base.m_rotation;
    else
        sum.m_rotation.normalize();
}

void KitClearSum(hkQsTransformf& sum)
{
    sum.m_translation.setZero();
    sum.m_rotation.m_vec.setZero();
    sum.m_scale.setZero();
}

// Maps a weight byte to 0..1: 255 gives 1 and 51 gives 0.2. A track past the end of the array
// counts fully.
hkReal KitTrackWeight(const hkArray<hkUint8>& weights, int track)
{
    return track < weights.getSize() ? hkReal(weights[track]) * (1.0f / 255.0f) : 1.0f;
}
} // namespace

hkaAnimatedSkeleton::hkaAnimatedSkeleton(const hkaSkeleton* skeleton)
    : m_skeleton(skeleton)
{
    // The sizes fixed here are the bone and slot counts that sampling later uses.
    m_boneWeights.setSize(skeleton ? skeleton->m_bones.getSize() : 0);
    m_floatWeights.setSize(skeleton ? skeleton->m_floatSlots.getSize() : 0);
}

hkaAnimatedSkeleton::~hkaAnimatedSkeleton()
{
    for (hkaAnimationControl* control : m_animationControls)
        control->removeReference();
}

// Takes one reference per entry, given back on removal or by the destructor. A control added twice
// is listed, stepped and blended twice.
void hkaAnimatedSkeleton::addAnimationControl(hkaAnimationControl* control)
{
    if (!control)
        return;
    control->addReference();
    m_animationControls.pushBack(control);
}

void hkaAnimatedSkeleton::removeAnimationControl(hkaAnimationControl* control)
{
    const int at = m_animationControls.indexOf(control);
    if (at < 0)
        return;
    m_animationControls.removeAtAndCopy(at);
    // Keeps a running stepDeltaTime from skipping a control. If entry 1 goes while the index is 2,
    // the old entry 3 moves to 2; the index drops to 1 and the loop's increment lands on 2.
    // Outside a step the index is -1, so nothing changes.
    if (at <= m_steppingIndex)
        --m_steppingIndex;
    control->removeReference();
}

void hkaAnimatedSkeleton::stepDeltaTime(hkReal time)
{
    // The size is read again on each pass, so a control appended during an update is stepped in
    // the same call.
    for (m_steppingIndex = 0; m_steppingIndex < m_animationControls.getSize(); ++m_steppingIndex)
    {
        // Held while it runs: a listener may remove it from the skeleton.
        hkaAnimationControl* control = m_animationControls[m_steppingIndex];
        control->addReference();
        control->update(time);
        control->removeReference();
    }
    m_steppingIndex = -1;
}

// The pose needs room for one transform per bone; a null float output skips the float slots.
// Though const, it writes the skeleton's shared weight arrays, so two threads must not sample one
// skeleton at once.
void hkaAnimatedSkeleton::sampleAndCombineAnimations(hkQsTransformf* poseLocalSpaceOut, hkReal* floatSlotsOut) const
{
    const int bones = m_boneWeights.getSize();
    const int slots = floatSlotsOut ? m_floatWeights.getSize() : 0;
    for (int bone = 0; bone < bones; ++bone)
    {
        KitClearSum(poseLocalSpaceOut[bone]);
        m_boneWeights[bone] = 0.0f;
    }
    for (int slot = 0; slot < slots; ++slot)
    {
        floatSlotsOut[slot] = 0.0f;
        m_floatWeights[slot] = 0.0f;
    }

    hkQsTransformf sampled;
    for (const hkaAnimationControl* control : m_animationControls)
    {
        const hkReal weight = control->getWeight();
        const hkaAnimationBinding* binding = control->getAnimationBinding();
        const hkaAnimation* animation = control->getAnimation();
        // The negated test also rejects a NaN weight. A skipped control adds no weight, which
        // leaves more of the reference pose.
        if (!(weight > 0.0f) || !animation || !animation->isValid())
            continue;
        int frame = 0;
        hkReal delta = 0.0f;
        animation->getFrameAndDelta(control->getLocalTime(), frame, delta);
        // The keys are checked (isValid): read them straight.
        const int tracks = animation->m_numberOfTransformTracks;
        // Keys lie frame after frame, one per track: with 30 tracks, frame 2 starts at key 60, and
        // the same track's next key is 30 further on.
        const hkQsTransformf* keys = animation->m_transforms.begin() + frame * tracks;
        // The last frame has no following keys to read, so it is used as it is.
        const bool between = delta > 0.0f && frame + 1 < animation->m_numFrames;
        const hkInt16* boneMap = binding->m_transformTrackToBoneIndices.begin();
        const bool mapped = !binding->m_transformTrackToBoneIndices.isEmpty();
        // Tracks past the weight bytes take full weight.
        const hkUint8* trackWeights = control->m_transformTrackWeights.begin();
        const int weighted = std::min(tracks, control->m_transformTrackWeights.getSize());
        hkReal* boneWeights = m_boneWeights.begin();
        for (int track = 0; track < tracks; ++track)
        {
            // Without a map, the track number is the bone number.
            const int bone = mapped ? boneMap[track] : track;
            const hkReal trackWeight =
                track < weighted ? weight * (hkReal(trackWeights[track]) * (1.0f / 255.0f)) : weight;
            // As unsigned, a bone of -1 becomes a huge number, so one comparison rejects both
            // negative and too large indices.
            if (unsigned(bone) >= unsigned(bones) || !(trackWeight > 0.0f))
                continue;
            const hkQsTransformf* key = &keys[track];
            if (between)
            {
                hkaAnimation::interpolateKeys(keys[track], keys[track + tracks], delta, sampled);
                key = &sampled;
            }
            KitAddTransform(poseLocalSpaceOut[bone], *key, trackWeight);
            boneWeights[bone] += trackWeight;
        }
        for (int track = 0; track < animation->m_numberOfFloatTracks && slots > 0; ++track)
        {
            const int slot = binding->getFloatSlotIndexFromTrack(track);
            const hkReal trackWeight = weight * KitTrackWeight(control->m_floatTrackWeights, track);
            if (slot < 0 || slot >= slots || !(trackWeight > 0.0f))
                continue;
            floatSlotsOut[slot] += animation->sampleFloatTrack(frame, delta, track) * trackWeight;
            m_floatWeights[slot] += trackWeight;
        }
    }

    const hkArray<hkQsTransformf>& reference = m_skeleton->m_referencePose;
    for (int bone = 0; bone < bones; ++bone)
    {
        const hkQsTransformf& base = bone < reference.getSize() ? reference[bone] : hkQsTransformf::getIdentity();
        KitFinishTransform(poseLocalSpaceOut[bone], m_boneWeights[bone], base);
        // Only the translation is locked; the blended rotation and scale stay.
        if (m_skeleton->m_bones[bone].m_lockTranslation)
            poseLocalSpaceOut[bone].m_translation = base.m_translation;
    }
    const hkArray<hkReal>& referenceFloats = m_skeleton->m_referenceFloats;
    for (int slot = 0; slot < slots; ++slot)
    {
        hkReal weight = m_floatWeights[slot];
        if (weight < 1.0f)
        {
            // Value 4 at weight 0.25 with reference 2 gives 1 + 2 x 0.75 = 2.5.
            floatSlotsOut[slot] += (slot < referenceFloats.getSize() ? referenceFloats[slot] : 0.0f) * (1.0f - weight);
            weight = 1.0f;
        }
        floatSlotsOut[slot] /= weight;
    }
}

void hkaAnimatedSkeleton::getDeltaReferenceFrame(hkReal timestep, hkQsTransformf& deltaMotionOut) const
{
    KitClearSum(deltaMotionOut);
    hkReal total = 0.0f;
    hkQsTransformf delta;
    for (const hkaAnimationControl* control : m_animationControls)
    {
        // The motion track weight scales the control's share of the motion only; the pose blend
        // does not read it.
        const hkReal weight = control->getWeight() * control->m_motionTrackWeight;
        const hkaAnimation* animation = control->getAnimation();
        if (!(weight > 0.0f) || !animation)
            continue;
        // A control without motion stands still with its weight.
        delta.setIdentity();
        if (animation->hasExtractedMotion())
        {
            hkReal future = control->getLocalTime() + timestep;
            int loops = 0;
            hkReal cropStart = 0.0f, cropEnd = 0.0f;
            // Other kinds of control keep the plain end time, with no loops and no cropping.
            if (const auto* playback = dynamic_cast<const hkaDefaultAnimationControl*>(control))
            {
                playback->getFutureTime(timestep, future, loops);
                cropStart = playback->m_cropStartAmountLocalTime;
                cropEnd = playback->m_cropEndAmountLocalTime;
            }
            animation->getExtractedMotionDeltaReferenceFrame(control->getLocalTime(), future, loops, delta, cropStart,
                                                             cropEnd);
        }
        KitAddTransform(deltaMotionOut, delta, weight);
        total += weight;
    }
    // Missing weight is filled with no motion: a lone control at weight 0.5 that moves 2 units
    // yields 1. With no contributing control the result is the identity.
    KitFinishTransform(deltaMotionOut, total, hkQsTransformf::getIdentity());
}
