// A sound instance's occlusion: its inputs, the refresh that traces the
// walls (or follows an agent) and the push to the event.

#include "engine/sound/SoundInstance.h"

#include "core/math/Vector.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundEngineHost.h"
#include "platform/soundevent/SoundEvents.h"

namespace
{
// Beyond this share of its maximum distance a sound is not traced.
constexpr float TraceRangeShare = 1.2f;
constexpr float ReverbShare = 0.9f;
} // namespace

// Only marks the change; the push waits for the next UpdateOcclusion, so several changes between
// two updates cost one call to the event. Setting the same value again marks nothing.
void CSoundInstance::SetManualOcclusion(float occlusion)
{
    if (occlusion != m_manualOcclusion)
        m_occlusionDirty = true;
    m_manualOcclusion = occlusion;
}

void CSoundInstance::SetVolumeOcclusion(float occlusion)
{
    if (occlusion != m_volumeOcclusion)
        m_occlusionDirty = true;
    m_volumeOcclusion = occlusion;
}

void CSoundInstance::SetCustomOcclusionAgent(int agentId, float occlusion)
{
    m_occlusionAgentId = agentId;
    m_tracedOcclusion = occlusion;
    SetOcclusionInternal();
}

bool CSoundInstance::SetOcclusionInternal()
{
    // A traced value of -1 is left out, not subtracted. Traced 0.5 with factor 0.8, manual 0.3 and
    // volume 0.4 sum to 1.1, so direct is cut to 1 and reverb gets 0.9.
    float direct = (m_tracedOcclusion >= 0.0f ? m_tracedOcclusion * m_occlusionFactor : 0.0f) + m_manualOcclusion +
                   m_volumeOcclusion;
    if (direct > 1.0f)
        direct = 1.0f;
    if (direct < 0.0f)
        direct = 0.0f;
    FMOD::Event* event = OwnEvent();
    return event && event->set3DOcclusion(direct, ReverbShare * direct) == FMOD::OK;
}

void CSoundInstance::UpdateOcclusion(float step)
{
    if (m_occlusionAgentId >= 0)
    {
        float agentOcclusion = 0.0f;
        if (GSoundEngineWorld.Get().GetAgentSoundOcclusion(m_occlusionAgentId, agentOcclusion))
        {
            if (agentOcclusion != m_tracedOcclusion || m_occlusionDirty)
            {
                m_tracedOcclusion = agentOcclusion;
                SetOcclusionInternal();
                m_occlusionDirty = false;
            }
            return;
        }
        // The agent could not be read: forget it and go on with the wall trace, in this call and
        // the next ones.
        m_occlusionAgentId = -1;
    }
    else if (m_occlusionDirty)
    {
        SetOcclusionInternal();
        m_occlusionDirty = false;
    }
    CSoundEngine* engine = GSoundEngine;
    if (!engine)
        return;
    const float d = (engine->GetListenerPosition() - m_position).Length();
    const float range = GetMaxDistance();
    // A 2D event has range -1, so this holds for it at every distance and no trace is made.
    if (d >= TraceRangeShare * range)
    {
        if (m_tracedOcclusion != 0.0f)
        {
            m_tracedOcclusion = 0.0f;
            SetOcclusionInternal();
        }
        return;
    }
    // Inside the range the value moves by at most step: traced 0.3, target 0.8 and step 0.02 give
    // 0.32. Between 1 and 1.2 ranges the limit is 1, which takes a value between 0 and 1 to such a
    // target at once.
    const float limit = d < range ? step : 1.0f;
    const float target = engine->OcclusionWallTrace(engine->GetListenerPosition(), m_position);
    m_traceTarget = target;
    float& current = m_tracedOcclusion;
    if (target > current)
        current = current + limit < target ? current + limit : target;
    else if (target < current)
        current = current - limit > target ? current - limit : target;
    else
        return;
    SetOcclusionInternal();
}
