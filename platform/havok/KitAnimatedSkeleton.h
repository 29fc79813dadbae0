#pragma once
// An animated skeleton: the animation controls (platform/havok/
// KitAnimationControl.h) playing on one skeleton, stepped together and
// blended into a local pose and float slots.
//
// The blend: each control counts on a bone with its weight x the track's
// weight / 255 (float slots likewise with the float track weights).
// Translations and scales blend as weighted means; rotations as a normalised
// weighted sum, each added on the hemisphere of the sum so far. Where the
// weights on a bone add up to less than 1 the skeleton's reference pose
// (reference floats) makes up the rest. Bones whose translation is locked
// keep their reference translation. Tracks the binding maps outside the
// skeleton are skipped.
//
// The skeleton holds one reference on each control; the kit skeleton it
// animates must outlive it. Stepping and sampling allocate nothing: the
// scratch arrays are sized at construction.
//
// Failure: none reported; removing a control that is not held changes
// nothing. A control removed while the skeleton steps (from a listener) is
// not stepped again in that step and stays alive until its update returns;
// one added while it steps is stepped in the same step.
//
// Threads: one skeleton belongs to one thread at a time.

#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationControl.h"
#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitMath.h"

class hkaAnimatedSkeleton : public hkReferencedObject
{
public:
    explicit hkaAnimatedSkeleton(const hkaSkeleton* skeleton);
    ~hkaAnimatedSkeleton() override;
    hkaAnimatedSkeleton(const hkaAnimatedSkeleton&) = delete;
    hkaAnimatedSkeleton& operator=(const hkaAnimatedSkeleton&) = delete;

    // Appends the control (one reference held); null is ignored.
    void addAnimationControl(hkaAnimationControl* control);
    // Drops the control's reference; a control not held changes nothing.
    void removeAnimationControl(hkaAnimationControl* control);
    int getNumAnimationControls() const { return m_animationControls.getSize(); }
    hkaAnimationControl* getAnimationControl(int i) const { return m_animationControls[i]; }

    const hkaSkeleton* getSkeleton() const { return m_skeleton; }

    // update() of every control, in the order they were added.
    void stepDeltaTime(hkReal time);

    // The blend of every control into one local transform per bone and one
    // value per float slot of the skeleton (floatSlotsOut may be null).
    void sampleAndCombineAnimations(hkQsTransformf* poseLocalSpaceOut, hkReal* floatSlotsOut) const;

    // The blended extracted motion of the controls over the next time step
    // (each control's motion between its local time and its future time),
    // by the same rule with the identity making up weight short of 1;
    // controls count with weight x motion track weight.
    void getDeltaReferenceFrame(hkReal timestep, hkQsTransformf& deltaMotionOut) const;

private:
    const hkaSkeleton* m_skeleton;
    hkArray<hkaAnimationControl*> m_animationControls;
    // The control stepDeltaTime is at, -1 outside it: a removal before it
    // moves it back.
    int m_steppingIndex = -1;
    mutable hkArray<hkReal> m_boneWeights;  // by bone, while sampling
    mutable hkArray<hkReal> m_floatWeights; // by float slot, while sampling
};
