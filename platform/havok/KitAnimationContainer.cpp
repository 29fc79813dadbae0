/*
 * Samples keyed animation clips, maps their tracks to bones and float slots, and keeps counted
 * references on the objects an animation container lists. Sampling turns a time into a frame and a
 * fraction once, then blends two neighbouring keys per track; extracted motion uses the same frame
 * lookup. A binding keeps its animation alive and answers track questions from its maps, or from
 * the animation's track counts when a map is empty. Bad indices and key arrays of the wrong size
 * give identity, 0 or -1, not an error.
 */
#include "platform/havok/KitAnimationContainer.h"

#include <cmath>

namespace
{
// What a track map sends the track to; an empty map sends each of the
// animation's tracks to its own number.
int KitTrackTarget(const hkArray<hkInt16>& map, int track, int tracks)
{
    if (track < 0)
        return -1;
    // With a map {4, 2}, track 1 gives 2 and track 2 gives -1. The mapped value is returned as
    // stored, so the caller checks it against its skeleton.
    if (map.isEmpty())
        return track < tracks ? track : -1;
    return track < map.getSize() ? map[track] : -1;
}

template <class T>
void KitContainerAdd(hkArray<T*>& items, T* item)
{
    if (!item)
        return;
    // One reference per entry: an item added twice is listed twice and released twice.
    item->addReference();
    items.pushBack(item);
}

template <class T>
void KitContainerRelease(hkArray<T*>& items)
{
    for (int i = items.getSize() - 1; i >= 0; --i)
        items[i]->removeReference();
    items.clear();
}
} // namespace

const hkClass& hkaAnimation::staticClass()
{
    static const hkClass animationClass("hkaAnimation");
    return animationClass;
}

bool hkaAnimation::isValid() const
{
    if (m_numFrames < 0 || m_numberOfTransformTracks < 0 || m_numberOfFloatTracks < 0)
        return false;
    // A clip with no tracks and no motion may have zero frames; anything keyed needs at least one.
    const bool keyed = m_numberOfTransformTracks > 0 || m_numberOfFloatTracks > 0 || !m_extractedMotion.isEmpty();
    if (keyed && m_numFrames < 1)
        return false;
    // The 64-bit count keeps frames * tracks from overflowing int before it is compared with the
    // array size.
    const hkInt64 frames = m_numFrames;
    return m_transforms.getSize() == frames * m_numberOfTransformTracks &&
           m_floats.getSize() == frames * m_numberOfFloatTracks &&
           (m_extractedMotion.isEmpty() || m_extractedMotion.getSize() == frames);
}

void hkaAnimation::getFrameAndDelta(hkReal time, int& frameOut, hkReal& deltaOut) const
{
    frameOut = 0;
    deltaOut = 0.0f;
    // The negated test also catches a NaN duration. Frame 0 with delta 0 is returned even for a
    // clip without frames, so the samplers check their arrays themselves.
    if (m_numFrames < 2 || !(m_duration > 0.0f))
        return;
    const hkReal clamped = std::fmin(std::fmax(time, 0.0f), m_duration);
    // The first key lies at time 0 and the last at the duration, so there are frames - 1
    // intervals. With 31 frames over 1 second, time 0.25 gives 7.5: frame 7, delta 0.5.
    const hkReal at = clamped / m_duration * hkReal(m_numFrames - 1);
    int frame = static_cast<int>(at);
    // At the very end the result is the last interval with delta 1, not the last frame with delta
    // 0: 31 frames give frame 29, so frame + 1 still exists.
    if (frame > m_numFrames - 2)
        frame = m_numFrames - 2;
    frameOut = frame;
    deltaOut = std::fmin(std::fmax(at - hkReal(frame), 0.0f), 1.0f);
}

void hkaAnimation::sampleTransformTrack(int frame, hkReal delta, int track, hkQsTransformf& out) const
{
    const int tracks = m_numberOfTransformTracks;
    // Keys are stored frame by frame, so the same track's next key is one whole row on. With 3
    // tracks, track 1 of frame 2 is at 7 and its next key at 10.
    const int at = frame * tracks + track;
    if (track < 0 || track >= tracks || frame < 0 || at >= m_transforms.getSize())
    {
        out.setIdentity();
        return;
    }
    // The last frame has no following row, so its key is copied whatever delta is.
    if (delta <= 0.0f || at + tracks >= m_transforms.getSize())
        out = m_transforms[at];
    else
        interpolateKeys(m_transforms[at], m_transforms[at + tracks], delta, out);
}

hkReal hkaAnimation::sampleFloatTrack(int frame, hkReal delta, int track) const
{
    const int tracks = m_numberOfFloatTracks;
    const int at = frame * tracks + track;
    if (track < 0 || track >= tracks || frame < 0 || at >= m_floats.getSize())
        return 0.0f;
    if (delta <= 0.0f || at + tracks >= m_floats.getSize())
        return m_floats[at];
    // Keys 2 and 6 with delta 0.25 give 3.
    return m_floats[at] * (1.0f - delta) + m_floats[at + tracks] * delta;
}

void hkaAnimation::sampleTracks(hkReal time, hkQsTransformf* transformsOut, hkReal* floatsOut) const
{
    // Checked once for all tracks. An invalid clip still writes every output element, so the
    // caller never reads leftover values.
    const bool valid = isValid();
    int frame = 0;
    hkReal delta = 0.0f;
    getFrameAndDelta(time, frame, delta);
    if (transformsOut)
        for (int track = 0; track < m_numberOfTransformTracks; ++track)
        {
            if (valid)
                sampleTransformTrack(frame, delta, track, transformsOut[track]);
            else
                transformsOut[track].setIdentity();
        }
    if (floatsOut)
        for (int track = 0; track < m_numberOfFloatTracks; ++track)
            floatsOut[track] = valid ? sampleFloatTrack(frame, delta, track) : 0.0f;
}

void hkaAnimation::getExtractedMotionReferenceFrame(hkReal time, hkQsTransformf& frameOut) const
{
    // Tests only the motion array, so motion can be read even when the track arrays fail isValid.
    if (m_extractedMotion.getSize() != m_numFrames || m_numFrames < 1)
    {
        frameOut.setIdentity();
        return;
    }
    int frame = 0;
    hkReal delta = 0.0f;
    getFrameAndDelta(time, frame, delta);
    if (delta <= 0.0f || frame + 1 >= m_numFrames)
        frameOut = m_extractedMotion[frame];
    else
        interpolateKeys(m_extractedMotion[frame], m_extractedMotion[frame + 1], delta, frameOut);
}

void hkaAnimation::getExtractedMotionDeltaReferenceFrame(hkReal time, hkReal nextTime, int loops,
                                                         hkQsTransformf& deltaOut, hkReal cropStartAmount,
                                                         hkReal cropEndAmount) const
{
    deltaOut.setIdentity();
    const hkReal start = std::fmax(0.0f, cropStartAmount);
    // A negative crop amount is ignored at either end; crops that leave no range give identity.
    const hkReal end = std::fmin(m_duration, m_duration - cropEndAmount);
    if (!hasExtractedMotion() || !(end > start))
        return;
    const hkReal from = std::fmin(std::fmax(time, start), end);
    const hkReal to = std::fmin(std::fmax(nextTime, start), end);
    // The motion between a and b: frame(a)^-1 * frame(b). Going round the
    // clip passes its end and comes back in at its start (backward: the
    // other way), adding whole cycles in between.
    const hkReal leaveAt = loops >= 0 ? end : start;
    const hkReal enterAt = loops >= 0 ? start : end;
    hkQsTransformf fromFrame, toFrame, inverse;
    getExtractedMotionReferenceFrame(from, fromFrame);
    if (loops == 0)
    {
        getExtractedMotionReferenceFrame(to, toFrame);
        inverse.setInverse(fromFrame);
        deltaOut.setMul(inverse, toFrame);
        return;
    }
    // The result is first * cycle^(|loops| - 1) * last. For a clip moving 1 unit straight ahead,
    // going from 0.75 to 0.25 of it with loops 2 gives 0.25 + 1 + 0.25 = 1.5.
    hkQsTransformf leaveFrame, enterFrame, first, cycle, last;
    getExtractedMotionReferenceFrame(leaveAt, leaveFrame);
    getExtractedMotionReferenceFrame(enterAt, enterFrame);
    getExtractedMotionReferenceFrame(to, toFrame);
    inverse.setInverse(fromFrame);
    first.setMul(inverse, leaveFrame);
    inverse.setInverse(enterFrame);
    cycle.setMul(inverse, leaveFrame);
    last.setMul(inverse, toFrame);
    // cycle^(|loops| - 1) by squaring: a huge loop count costs little.
    hkInt64 whole = loops > 0 ? hkInt64(loops) - 1 : -hkInt64(loops) - 1;
    // The count is 64-bit, so negating the lowest int does not overflow. One loop leaves it at 0
    // and cycles at identity.
    hkQsTransformf cycles = hkQsTransformf::getIdentity();
    hkQsTransformf power = cycle;
    hkQsTransformf product;
    for (; whole > 0; whole >>= 1)
    {
        // For 5 whole cycles (binary 101) this multiplies in cycle and cycle^4. The order does not
        // matter, since powers of one transform commute.
        if (whole & 1)
        {
            product.setMul(cycles, power);
            cycles = product;
        }
        product.setMul(power, power);
        power = product;
    }
    product.setMul(first, cycles);
    deltaOut.setMul(product, last);
}

const hkClass& hkaAnimationBinding::staticClass()
{
    static const hkClass bindingClass("hkaAnimationBinding");
    return bindingClass;
}

hkaAnimationBinding::~hkaAnimationBinding() { setAnimation(nullptr); }

void hkaAnimationBinding::setAnimation(hkaAnimation* animation)
{
    // The new reference is taken before the old one is dropped; otherwise setting the same
    // animation again could destroy it in between.
    if (animation)
        animation->addReference();
    if (m_animation)
        m_animation->removeReference();
    m_animation = animation;
}

int hkaAnimationBinding::findTrackIndexFromBoneIndex(int bone) const
{
    if (m_transformTrackToBoneIndices.isEmpty())
    {
        const int tracks = m_animation ? m_animation->m_numberOfTransformTracks : 0;
        return bone >= 0 && bone < tracks ? bone : -1;
    }
    // If several tracks name the bone, the lowest track wins.
    for (int track = 0; track < m_transformTrackToBoneIndices.getSize(); ++track)
        if (m_transformTrackToBoneIndices[track] == bone)
            return track;
    return -1;
}

int hkaAnimationBinding::getBoneIndexFromTrack(int track) const
{
    return KitTrackTarget(m_transformTrackToBoneIndices, track,
                          m_animation ? m_animation->m_numberOfTransformTracks : 0);
}

int hkaAnimationBinding::getFloatSlotIndexFromTrack(int track) const
{
    return KitTrackTarget(m_floatTrackToFloatSlotIndices, track, m_animation ? m_animation->m_numberOfFloatTracks : 0);
}

bool hkaAnimationBinding::matchesSkeleton(const hkaSkeleton* skeleton) const
{
    // Goes by the stored name alone and does not compare bones; null never matches.
    return skeleton && m_originalSkeletonName == skeleton->m_name;
}

const hkClass& hkaBoneAttachment::staticClass()
{
    static const hkClass attachmentClass("hkaBoneAttachment");
    return attachmentClass;
}

const hkClass& hkaMeshBinding::staticClass()
{
    static const hkClass meshBindingClass("hkaMeshBinding");
    return meshBindingClass;
}

const hkClass& hkaAnimationContainer::staticClass()
{
    static const hkClass containerClass("hkaAnimationContainer");
    return containerClass;
}

hkaAnimationContainer::~hkaAnimationContainer()
{
    // A binding has its own reference on its animation, so an animation outlives the container
    // while a binding held elsewhere uses it.
    KitContainerRelease(m_skins);
    KitContainerRelease(m_attachments);
    KitContainerRelease(m_bindings);
    KitContainerRelease(m_animations);
    KitContainerRelease(m_skeletons);
}

void hkaAnimationContainer::addSkeleton(hkaSkeleton* skeleton) { KitContainerAdd(m_skeletons, skeleton); }

void hkaAnimationContainer::addAnimation(hkaAnimation* animation) { KitContainerAdd(m_animations, animation); }

void hkaAnimationContainer::addBinding(hkaAnimationBinding* binding) { KitContainerAdd(m_bindings, binding); }

void hkaAnimationContainer::addAttachment(hkaBoneAttachment* attachment) { KitContainerAdd(m_attachments, attachment); }

void hkaAnimationContainer::addSkin(hkaMeshBinding* skin) { KitContainerAdd(m_skins, skin); }
