#pragma once
// Animation controls: what an animated skeleton (platform/havok/
// KitAnimatedSkeleton.h) samples. A control plays one binding's animation
// at its local time with a weight and per-track weights (0..255, 255 full);
// the skeleton calls update() of every control when it steps time.
//
// hkaDefaultAnimationControl is the kit's own playback: playback speed, loop
// wraps with overflow and underflow counts, a maximum number of cycles, ease
// in and out along cubic Bezier curves, cropped clip ends, and listeners told
// of wraps and finished eases. Engine controls may derive from it and
// replace update() while keeping the fields below, which callers read and
// write directly.
//
// Times: the local time runs over [crop start, duration - crop end] of the
// binding's animation. A control without binding or animation has a clip
// length of 0 and keeps its local time.
//
// Failure: none reported; a listener added twice is told twice, an unknown
// one removed changes nothing.
//
// Threads: a control belongs to the thread that steps its skeleton;
// listeners are called on it, from inside update().

#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitMath.h"

class hkaDefaultAnimationControl;

class hkaDefaultAnimationControlListener
{
public:
    virtual ~hkaDefaultAnimationControlListener() = default;

    // The local time wrapped past the clip's end (overflows times) or start.
    virtual void loopOverflowCallback(hkaDefaultAnimationControl* control, hkReal deltaTime, hkUint32 overflows) = 0;
    virtual void loopUnderflowCallback(hkaDefaultAnimationControl* control, hkReal deltaTime, hkUint32 underflows) = 0;
    // An ease finished; freeTime is the part of the step left after it.
    virtual void easedInCallback(hkaDefaultAnimationControl* control, hkReal freeTime) = 0;
    virtual void easedOutCallback(hkaDefaultAnimationControl* control, hkReal freeTime) = 0;
};

class hkaAnimationControl : public hkReferencedObject
{
public:
    // Holds one reference on the binding (null: none).
    explicit hkaAnimationControl(hkaAnimationBinding* binding);
    ~hkaAnimationControl() override;
    hkaAnimationControl(const hkaAnimationControl&) = delete;
    hkaAnimationControl& operator=(const hkaAnimationControl&) = delete;

    // Advances the control by a step of the skeleton's time.
    virtual void update(hkReal stepDelta) = 0;

    hkReal getLocalTime() const { return m_localTime; }
    void setLocalTime(hkReal localTime) { m_localTime = localTime; }
    // The weight sampling uses (for the default control: master x ease).
    hkReal getWeight() const { return m_weight; }

    hkaAnimationBinding* getAnimationBinding() const { return m_binding; }
    // The binding's animation, or null.
    const hkaAnimation* getAnimation() const { return m_binding ? m_binding->getAnimation() : nullptr; }
    // Takes a reference on the new binding and drops the old one; the track
    // weights take the new animation's track counts, tracks they already
    // had keep their weights and new ones start at 255.
    void setAnimationBinding(hkaAnimationBinding* binding);

    hkReal m_localTime = 0.0f;
    hkReal m_weight = 0.0f;
    hkArray<hkUint8> m_transformTrackWeights; // by transform track, 0..255
    hkArray<hkUint8> m_floatTrackWeights;     // by float track, 0..255
    hkReal m_motionTrackWeight = 1.0f;        // scales the weight of the extracted motion

protected:
    hkaAnimationBinding* m_binding = nullptr;
};

class hkaDefaultAnimationControl : public hkaAnimationControl
{
public:
    enum EaseStatus
    {
        EASING_IN = 0,
        EASED_IN = 1,
        EASING_OUT = 2,
        EASED_OUT = 3
    };

    // Starts at local time 0 with master weight 1, eased in (weight 1) or
    // eased out (weight 0). maxCycles -1 plays forever; n > 0 stops at the
    // clip's end after n wraps forward (at its start after n + 1 backward)
    // and holds there: no more time, wraps or callbacks.
    hkaDefaultAnimationControl(hkaAnimationBinding* binding, hkBool startEasedIn = true, hkInt32 maxCycles = -1);

    // Speed, wraps (with their counts), the cycle limit, the ease and the
    // weight, then the listeners: wraps first, then a finished ease.
    void update(hkReal stepDelta) override;

    // The local time and the loop count (wraps forward positive, backward
    // negative) that a step of timestep would give, changing nothing.
    void getFutureTime(hkReal timestep, hkReal& localTimeOut, int& loopsOut) const;

    // The curves' four Bezier values (ease in rises from y0 to y3 as the
    // ease runs; ease out likewise).
    void setEaseInCurve(hkReal y0, hkReal y1, hkReal y2, hkReal y3);
    void setEaseOutCurve(hkReal y0, hkReal y1, hkReal y2, hkReal y3);
    // Starts easing over the duration (seconds of skeleton time); a
    // duration of 0 (or less) finishes the ease at once, without a
    // callback. An ease that reverses one under way starts where the weight
    // stands for mirrored curves. Returns the time the ease still takes.
    hkReal easeIn(hkReal duration);
    hkReal easeOut(hkReal duration);
    EaseStatus getEaseStatus() const { return m_easeStatus; }
    // The ease curve's value at the current progress (1 when eased in).
    hkReal getEaseValue() const;

    void addDefaultListener(hkaDefaultAnimationControlListener* listener);
    void removeDefaultListener(hkaDefaultAnimationControlListener* listener);

    // The clip's length after cropping (at least 0; 0 without animation).
    hkReal getCroppedDuration() const;

    hkReal m_masterWeight = 1.0f;
    hkReal m_playbackSpeed = 1.0f;
    hkUint32 m_overflowCount = 0;
    hkUint32 m_underflowCount = 0;
    hkInt32 m_maxCycles = -1;
    hkVector4f m_easeInCurve{0.0f, 0.0f, 1.0f, 1.0f};
    hkVector4f m_easeOutCurve{1.0f, 1.0f, 0.0f, 0.0f};
    hkReal m_easeT = 1.0f;           // ease progress, 0..1
    hkReal m_easeInvDuration = 0.0f; // ease progress per second
    EaseStatus m_easeStatus = EASED_IN;
    hkReal m_cropStartAmountLocalTime = 0.0f;
    hkReal m_cropEndAmountLocalTime = 0.0f;
    hkArray<hkaDefaultAnimationControlListener*> m_defaultListeners;

protected:
    // The weight from the master weight and the ease.
    void updateWeight();
    // The end of a step of stepDelta whose local time wrapped loops times
    // (forward positive, backward negative): the ease, the weight, then the
    // listeners, wraps first, then a finished ease. The kit's update ends so.
    void finishUpdate(hkReal stepDelta, int loops);
    // easeIn (easing EASING_IN) and easeOut (EASING_OUT).
    hkReal startEase(hkReal duration, EaseStatus easing);
    // The local time after a step and its wraps; with the cycle limit when
    // counting from the given overflow and underflow counts.
    void advance(hkReal timestep, hkReal& localTimeInOut, int& loopsOut, hkUint32 overflows, hkUint32 underflows) const;
    // Cubic Bezier over four values at t.
    static hkReal evaluateCurve(const hkVector4f& curve, hkReal t);
    // Calls call(listener) for every default listener.
    template <class TCall>
    void tellListeners(const TCall& call);
};
