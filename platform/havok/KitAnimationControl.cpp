// A default control's step: the local time moves by speed x step inside the
// cropped clip and wraps at its ends (counting the wraps), a control at its
// cycle limit holds at the end it reached, the ease progresses, and the
// weight follows; listeners hear of the wraps, then of a finished ease.
#include "platform/havok/KitAnimationControl.h"

#include <cmath>

namespace
{
// hkArray::setSize fills added bytes with zero, which would mute new tracks, so the loop raises
// just those to 255. The old size has to be read before resizing. From 2 tracks to 4, entries 2
// and 3 become 255; when shrinking, the loop does not run.
void KitResizeTrackWeights(hkArray<hkUint8>& weights, int tracks)
{
    const int old = weights.getSize();
    weights.setSize(tracks);
    for (int track = old; track < tracks; ++track)
        weights[track] = 255;
}
} // namespace

hkaAnimationControl::hkaAnimationControl(hkaAnimationBinding* binding) { setAnimationBinding(binding); }

hkaAnimationControl::~hkaAnimationControl()
{
    if (m_binding)
        m_binding->removeReference();
}

void hkaAnimationControl::setAnimationBinding(hkaAnimationBinding* binding)
{
    // The new reference is taken before the old one is dropped, so setting the binding already
    // held cannot destroy it in between.
    if (binding)
        binding->addReference();
    if (m_binding)
        m_binding->removeReference();
    m_binding = binding;
    // getAnimation() reads m_binding, so the new binding must be in place by now.
    const hkaAnimation* animation = getAnimation();
    KitResizeTrackWeights(m_transformTrackWeights, animation ? animation->m_numberOfTransformTracks : 0);
    KitResizeTrackWeights(m_floatTrackWeights, animation ? animation->m_numberOfFloatTracks : 0);
}

hkaDefaultAnimationControl::hkaDefaultAnimationControl(hkaAnimationBinding* binding, hkBool startEasedIn,
                                                       hkInt32 maxCycles)
    : hkaAnimationControl(binding)
    , m_maxCycles(maxCycles)
    , m_easeStatus(startEasedIn ? EASED_IN : EASED_OUT)
{
    // m_easeT starts at 1, so the default curves give weight 1 when eased in and 0, the end of the
    // ease-out curve, when eased out.
    updateWeight();
}

hkReal hkaDefaultAnimationControl::getCroppedDuration() const
{
    const hkaAnimation* animation = getAnimation();
    if (!animation)
        return 0.0f;
    return std::fmax(0.0f, animation->m_duration - m_cropStartAmountLocalTime - m_cropEndAmountLocalTime);
}

void hkaDefaultAnimationControl::advance(hkReal timestep, hkReal& localTimeInOut, int& loopsOut, hkUint32 overflows,
                                         hkUint32 underflows) const
{
    loopsOut = 0;
    const hkReal length = getCroppedDuration();
    // Nothing to play: the time stays, no loops are counted, and the divisions by length below are
    // avoided.
    if (!(length > 0.0f))
        return;
    // A control at its cycle limit holds where it stopped.
    if (m_maxCycles > 0 && (overflows >= hkUint32(m_maxCycles) || underflows >= hkUint32(m_maxCycles) + 1))
        return;
    // From here time counts from the crop start; a local time before it counts as 0.
    hkReal time = std::fmax(0.0f, localTimeInOut - m_cropStartAmountLocalTime) + m_playbackSpeed * timestep;
    // Landing exactly on the end is no wrap. With length 2, a time of 5 gives 2 wraps and time 1.
    if (time > length)
    {
        const hkReal wraps = std::trunc(time / length);
        time = std::fmax(0.0f, time - wraps * length);
        // Capped because casting a float beyond the int range is undefined.
        loopsOut = wraps < 2.0e9f ? static_cast<int>(wraps) : 2000000000;
        if (m_maxCycles > 0 && overflows + hkUint32(loopsOut) >= hkUint32(m_maxCycles))
            time = length;
    }
    else if (time < 0.0f)
    {
        // Passing the start is itself a wrap, hence the extra one. With length 2, a time of -0.5
        // becomes 1.5 with loops -1, and -5 becomes 1 with loops -3.
        const hkReal wraps = std::trunc(-time / length);
        time = std::fmin(length, (wraps + 1.0f) * length + time);
        loopsOut = wraps < 2.0e9f ? -(static_cast<int>(wraps) + 1) : -2000000000;
        // The limit is one higher than forwards: a control played backward from the clip's start
        // wraps at once, before it has played a cycle.
        if (m_maxCycles > 0 && underflows + hkUint32(-loopsOut) >= hkUint32(m_maxCycles) + 1)
            time = 0.0f;
    }
    localTimeInOut = time + m_cropStartAmountLocalTime;
}

void hkaDefaultAnimationControl::getFutureTime(hkReal timestep, hkReal& localTimeOut, int& loopsOut) const
{
    localTimeOut = m_localTime;
    // Runs the same step as update() on a copy of the time, so both agree for the same state.
    advance(timestep, localTimeOut, loopsOut, m_overflowCount, m_underflowCount);
}

void hkaDefaultAnimationControl::update(hkReal stepDelta)
{
    int loops = 0;
    advance(stepDelta, m_localTime, loops, m_overflowCount, m_underflowCount);
    // The counts are raised before finishUpdate(), so listeners already see the new totals.
    if (loops > 0)
        m_overflowCount += hkUint32(loops);
    else if (loops < 0)
        m_underflowCount += hkUint32(-loops);
    finishUpdate(stepDelta, loops);
}

void hkaDefaultAnimationControl::finishUpdate(hkReal stepDelta, int loops)
{
    bool eased = false;
    hkReal freeTime = 0.0f;
    if (m_easeT < 1.0f)
    {
        // The step's size counts, not its sign, so an ease also progresses when time runs
        // backward. For an ease of 0.5 seconds the inverse is 2: progress 0.9 and a step of 0.1
        // give 1.1, which leaves a freeTime of 0.05.
        m_easeT += std::fabs(stepDelta) * m_easeInvDuration;
        if (m_easeT >= 1.0f)
        {
            if (m_easeInvDuration > 0.0f)
                freeTime = (m_easeT - 1.0f) / m_easeInvDuration;
            m_easeT = 1.0f;
            if (m_easeStatus == EASING_IN)
                m_easeStatus = EASED_IN;
            else if (m_easeStatus == EASING_OUT)
                m_easeStatus = EASED_OUT;
            eased = true;
        }
    }
    updateWeight();

    if (loops > 0)
        tellListeners([&](hkaDefaultAnimationControlListener* listener)
                      { listener->loopOverflowCallback(this, stepDelta, hkUint32(loops)); });
    else if (loops < 0)
        tellListeners([&](hkaDefaultAnimationControlListener* listener)
                      { listener->loopUnderflowCallback(this, stepDelta, hkUint32(-loops)); });
    // Relies on the enum's order, in which both ease-out states come after EASED_IN.
    if (eased && m_easeStatus > EASED_IN)
        tellListeners([&](hkaDefaultAnimationControlListener* listener)
                      { listener->easedOutCallback(this, freeTime); });
    else if (eased)
        tellListeners([&](hkaDefaultAnimationControlListener* listener) { listener->easedInCallback(this, freeTime); });
}

template <class TCall>
void hkaDefaultAnimationControl::tellListeners(const TCall& call)
{
    // A listener may remove itself (or another) while it is told.
    for (int i = 0; i < m_defaultListeners.getSize();)
    {
        hkaDefaultAnimationControlListener* listener = m_defaultListeners[i];
        call(listener);
        // Move on only if the same listener still holds the slot. If it removed itself, the next
        // one has moved down into slot i and is told without advancing. The size is read afresh,
        // so a listener added meanwhile is told in this round too.
        if (i < m_defaultListeners.getSize() && m_defaultListeners[i] == listener)
            ++i;
    }
}

void hkaDefaultAnimationControl::setEaseInCurve(hkReal y0, hkReal y1, hkReal y2, hkReal y3)
{
    // The weight is not recomputed here; the new curve shows at the next update() or ease start.
    m_easeInCurve.set(y0, y1, y2, y3);
}

void hkaDefaultAnimationControl::setEaseOutCurve(hkReal y0, hkReal y1, hkReal y2, hkReal y3)
{
    m_easeOutCurve.set(y0, y1, y2, y3);
}

hkReal hkaDefaultAnimationControl::easeIn(hkReal duration) { return startEase(duration, EASING_IN); }

hkReal hkaDefaultAnimationControl::easeOut(hkReal duration) { return startEase(duration, EASING_OUT); }

hkReal hkaDefaultAnimationControl::startEase(hkReal duration, EaseStatus easing)
{
    // Asking again for the ease under way keeps its progress and changes only the rate: at
    // progress 0.25, a new duration of 2 returns 1.5.
    const EaseStatus eased = easing == EASING_IN ? EASED_IN : EASED_OUT;
    const EaseStatus opposite = easing == EASING_IN ? EASING_OUT : EASING_IN;
    // Reversing an ease under way starts where its mirror stands; an ease
    // from the other end starts at its beginning.
    if (m_easeStatus == opposite)
        m_easeT = 1.0f - m_easeT;
    else if (m_easeStatus != easing && m_easeStatus != eased)
        m_easeT = 0.0f;
    if (!(duration > 0.0f))
        m_easeT = 1.0f;
    m_easeInvDuration = duration > 0.0f ? 1.0f / duration : 0.0f;
    // Reversing an ease that has not progressed turns 0 into 1 and so finishes at once.
    // finishUpdate() acts only on progress below 1, so no callback follows.
    m_easeStatus = m_easeT < 1.0f ? easing : eased;
    updateWeight();
    return (1.0f - m_easeT) * std::fmax(duration, 0.0f);
}

hkReal hkaDefaultAnimationControl::evaluateCurve(const hkVector4f& curve, hkReal t)
{
    // The Bezier form multiplied out in powers of t; it gives c0 at 0 and c3 at 1. The default
    // ease-in values 0, 0, 1, 1 reduce to 3t² - 2t³, which is 0.5 halfway.
    const hkReal c0 = curve(0), c1 = curve(1), c2 = curve(2), c3 = curve(3);
    return c0 + t * (3.0f * c1 - 3.0f * c0) + t * t * (3.0f * c0 - 6.0f * c1 + 3.0f * c2) +
           t * t * t * (c3 - c0 + 3.0f * c1 - 3.0f * c2);
}

hkReal hkaDefaultAnimationControl::getEaseValue() const
{
    // A finished ease in yields exactly 1, whatever its curve ends at; a finished ease out still
    // takes its curve's last value.
    if (m_easeStatus >= EASING_OUT || m_easeT != 1.0f)
        return evaluateCurve(m_easeStatus < EASING_OUT ? m_easeInCurve : m_easeOutCurve, m_easeT);
    return 1.0f;
}

void hkaDefaultAnimationControl::updateWeight()
{
    // A master weight below 1e-7, negative ones included, gives exactly 0. Writing m_masterWeight
    // directly has no effect on m_weight until this runs again.
    m_weight = m_masterWeight < 1e-7f ? 0.0f : m_masterWeight * getEaseValue();
}

void hkaDefaultAnimationControl::addDefaultListener(hkaDefaultAnimationControlListener* listener)
{
    // Only the pointer is kept, so a listener must be removed before it is destroyed.
    if (listener)
        m_defaultListeners.pushBack(listener);
}

void hkaDefaultAnimationControl::removeDefaultListener(hkaDefaultAnimationControlListener* listener)
{
    const int at = m_defaultListeners.indexOf(listener);
    // Removes the first match and keeps the order, which tellListeners() needs to find the next
    // listener in the freed slot.
    if (at >= 0)
        m_defaultListeners.removeAtAndCopy(at);
}
