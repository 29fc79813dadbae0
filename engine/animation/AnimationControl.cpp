/*
 * Plays the clips of one animation resource in a row, as if they were a single animation. update
 * advances the time inside the current clip, while SetProgress jumps to a time counted from the
 * start of the first. When that time leaves a clip of a longer chain, WrapForward or WrapBackward
 * finds the clip it lands in, and SwitchToBinding then binds it. Binding, local time, chain offset
 * and cycle counts have to change together, the offset being the summed length of the clips before
 * the current one.
 */
#include "engine/animation/AnimationControl.h"

#include "core/log/Log.h"
#include "engine/animation/AnimationHost.h"
#include "engine/resource/HavokRes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
// The time a chain takes to pass from one clip to the next.
constexpr float ChainSwitchTime = 1.0f / 30.0f;

// The chain factor of a clip of length b.
float ChainFactor(float b) { return b / (b + ChainSwitchTime); }

// Whole turns of a chain of length D taken off an excess beyond a clip's
// end, so that a far-off time walks at most one turn clip by clip (a float
// far above the clip lengths would not move when they are subtracted).
// Returns the turns; the excess stays in (0, D].
int TakeWholeTurns(float& excess, float D)
{
    if (D <= 0.0f || excess <= D)
        return 0;
    double turns = std::floor(static_cast<double>(excess) / D);
    double rest = static_cast<double>(excess) - turns * D;
    // An exact multiple keeps its last turn, so that the time rests on a clip's end instead of
    // passing it. With D = 3, an excess of 7 gives 2 turns and 1 left, an excess of 6 gives 1 turn
    // and 3 left.
    if (rest <= 0.0)
    {
        rest += D;
        turns -= 1.0;
    }
    excess = static_cast<float>(rest);
    return static_cast<int>(std::min(turns, 2147483647.0));
}

// trunc(a / b) as a count, for b > 0.
int WholeCycles(float a, float b) { return static_cast<int>(std::min(std::trunc(double(a) / b), 2147483647.0)); }
} // namespace

// A cycle limit of -1 means endless, because update tests the limit only when it is above 0. A
// null resource gives no binding and a duration of 0.
CAnimAnimationControl::CAnimAnimationControl(CHavokRes* resource, bool loop)
    : hkaDefaultAnimationControl(resource ? resource->GetHavokBinding(0) : nullptr, false, loop ? -1 : 1)
    , m_resource(resource)
{
}

int CAnimAnimationControl::GetBindingCount() const { return m_resource ? m_resource->GetHavokBindingNum() : 0; }

float CAnimAnimationControl::GetClipLength(int binding) const
{
    const hkaAnimationBinding* kitBinding = m_resource ? m_resource->GetHavokBinding(binding) : nullptr;
    const hkaAnimation* animation = kitBinding ? kitBinding->getAnimation() : nullptr;
    if (!animation)
        return 0.0f;
    // The crops are taken off every clip of the chain, not just the first and last; a clip shorter
    // than its crops counts as 0.
    return std::max(0.0f, animation->m_duration - m_cropStartAmountLocalTime - m_cropEndAmountLocalTime);
}

float CAnimAnimationControl::GetDuration() const
{
    float D = 0.0f;
    for (int k = 0, n = GetBindingCount(); k < n; ++k)
        D += GetClipLength(k);
    return D;
}

void CAnimAnimationControl::SwitchToBinding(int binding, bool log)
{
    // The resource is not tested here: callers arrive only after a non-zero clip length or binding
    // count has shown that there is one.
    setAnimationBinding(m_resource->GetHavokBinding(binding));
    m_currentBinding = binding;
    if (log)
        GLogSystem.PrintF(nullptr, LOG_INFO, "%.3f,%d - animation: %s\n", AnimationHost().GetGameTime(), binding,
                          m_resource->GetPath().AsString().c_str());
}

int CAnimAnimationControl::WrapForward(float& localTime, float b, int& binding)
{
    const int n = GetBindingCount();
    float excess = localTime - b;
    // A whole turn ends in the clip it began in, so binding and chain offset stay as they are.
    // With clips of 1 s and 2 s, 8.5 in the first clip loses 2 turns, leaving 2.5, and the loop
    // then stops at 1.5 in the second.
    int wraps = TakeWholeTurns(excess, GetDuration());
    localTime = b + excess;
    while (localTime > b)
    {
        localTime -= b;
        if (binding == n - 1)
        {
            ++wraps;
            binding = 0;
            m_chainOffset = 0.0f;
        }
        else
        {
            m_chainOffset += b;
            ++binding;
        }
        b = GetClipLength(binding);
    }
    return wraps;
}

int CAnimAnimationControl::WrapBackward(float& localTime, int& binding)
{
    const int n = GetBindingCount();
    const float D = GetDuration();
    float excess = -localTime;
    int wraps = TakeWholeTurns(excess, D);
    localTime = -excess;
    while (localTime < 0.0f)
    {
        // Stepping back from the first clip enters the last one from its end: with clips of 1 s
        // and 2 s, -0.5 becomes 1.5 in the second clip, with an offset of 1 and one wrap.
        if (binding == 0)
        {
            ++wraps;
            binding = n - 1;
            m_chainOffset = D - GetClipLength(binding);
        }
        else
        {
            --binding;
            m_chainOffset -= GetClipLength(binding);
        }
        localTime += GetClipLength(binding);
    }
    return wraps;
}

void CAnimAnimationControl::update(hkReal dt)
{
    const int n = GetBindingCount();
    float b = m_binding ? GetClipLength(m_currentBinding) : FLT_MAX;
    // The stored time includes the cropped start. It is taken off here and put back after
    // finishUpdate, so all the arithmetic between counts from 0 at the crop.
    m_localTime = std::max(0.0f, m_localTime - m_cropStartAmountLocalTime);
    int loops = 0;
    // A clip of length 0 holds still but still eases; a control without
    // binding keeps its time.
    if (b != 0.0f && m_binding)
    {
        const float f = n < 2 ? 1.0f : ChainFactor(b);
        int next = m_currentBinding;
        m_localTime += m_playbackSpeed * dt * f;
        if (m_localTime > b)
        {
            if (n < 2)
            {
                loops = WholeCycles(m_localTime, b);
                // With b = 2, a time of 4.5 gives 2 loops and 0.5. A time of exactly b does not
                // get here and stays on the clip's end.
                m_localTime = std::max(0.0f, m_localTime - float(loops) * b);
            }
            else
            {
                loops = WrapForward(m_localTime, b, next);
                // The time carried over was scaled by the old clip's factor and is converted to
                // the new one's: from a 1 s to a 2 s clip, 0.1 becomes about 0.1016.
                m_localTime = m_localTime * ChainFactor(GetClipLength(next)) / f;
            }
            m_overflowCount += hkUint32(loops);
        }
        else if (m_localTime < 0.0f)
        {
            int wraps = 0;
            if (n < 2)
            {
                // The count saturates: a time from before every count (a
                // restored one) must not overflow it.
                const int k = WholeCycles(-m_localTime, b);
                wraps = k < std::numeric_limits<int>::max() ? k + 1 : k;
                m_localTime = std::min(b, float(wraps) * b + m_localTime);
            }
            else
            {
                wraps = WrapBackward(m_localTime, next);
                m_localTime = m_localTime * ChainFactor(GetClipLength(next)) / f;
            }
            m_underflowCount += hkUint32(wraps);
            // finishUpdate gets one signed count, positive for forward wraps and negative for
            // backward ones.
            loops = -wraps;
        }
        if (m_maxCycles > 0)
        {
            // At the limit the chain is parked on the end of its last clip with speed 0. Backward
            // the threshold is one higher, so a limit of 1 stops at the first forward wrap but at
            // the second backward one.
            if (m_overflowCount >= hkUint32(m_maxCycles))
            {
                next = n - 1;
                m_localTime = GetClipLength(next);
                m_chainOffset = GetDuration() - m_localTime;
                m_playbackSpeed = 0.0f;
            }
            else if (m_underflowCount >= hkUint32(m_maxCycles) + 1)
            {
                m_localTime = 0.0f;
                m_chainOffset = 0.0f;
                m_playbackSpeed = 0.0f;
                next = 0;
            }
        }
        // Binding waits until the wraps and the limit are settled, so clips that were merely
        // passed over are never bound.
        if (next != m_currentBinding)
            SwitchToBinding(next, true);
    }

    finishUpdate(dt, loops);
    m_localTime += m_cropStartAmountLocalTime;
}

void CAnimAnimationControl::SetProgress(float progress)
{
    // Cleared first, because the wrap helpers add to the offset and the counts start anew. The
    // playback speed is left alone, so a control that update has stopped stays stopped.
    m_chainOffset = 0.0f;
    m_overflowCount = 0;
    m_underflowCount = 0;
    const int n = GetBindingCount();
    const float b = n > 0 ? GetClipLength(0) : FLT_MAX;
    float localTime = progress;
    int binding = 0;
    // A chain of length 0 has nowhere to wrap to.
    const bool canWrap = GetDuration() > 0.0f;
    if (progress > b && canWrap)
    {
        if (n < 2)
        {
            const int k = WholeCycles(progress, b);
            localTime = std::max(0.0f, progress - float(k) * b);
            m_overflowCount += hkUint32(k);
        }
        else
            m_overflowCount += hkUint32(WrapForward(localTime, b, binding));
    }
    else if (progress < 0.0f && canWrap)
    {
        if (n < 2)
        {
            const int k = WholeCycles(-progress, b);
            // With b = 2, a progress of -0.5 gives k = 0, a time of 1.5 and one underflow.
            localTime = std::min(b, float(k + 1) * b + progress);
            m_underflowCount += hkUint32(k + 1);
        }
        else
            m_underflowCount += hkUint32(WrapBackward(localTime, binding));
    }
    if (n > 0 && binding != m_currentBinding)
        SwitchToBinding(binding, false);
    m_localTime = localTime;
}
