// The distance limit of managed sounds: per event only the nearest ones
// (as many as its maximum playbacks) sound; the others stop and stay
// logically playing, and come back when they are near again.

#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundEngineHost.h"
#include "engine/sound/SoundInstance.h"
#include "platform/soundevent/SoundEvents.h"

#include <algorithm>
#include <cmath>

namespace
{
// How much farther than the last allowed one an instance may still sound.
constexpr float Slack = 0.5f;
// A virtual instance restarts within this share of its range plus the margin.
constexpr float RestartShare = 1.1f;
constexpr float RestartMargin = 2.0f;
// ... and only when its last start is older than this, in seconds.
constexpr float RestartAge = 0.5f;
// A sounding instance beyond this many ranges stops.
constexpr float FarRanges = 2.0f;

float DistanceOf(const Vec3& a, const Vec3& b)
{
    const Vec3 d(a.x - b.x, a.y - b.y, a.z - b.z);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
} // namespace

bool CSoundInstance::IsSoundingLoosely() const
{
    unsigned state = 0;
    return ReadValidState(state) && (m_startPending || (state & FMOD::EventStatePlaying));
}

void CSoundInstance::RestartWhenNear(float d, float now)
{
    const float range = m_properties.fRolloffRange;
    if (RestartShare * range + RestartMargin > d && now > m_startTime + RestartAge)
    {
        Play();
        m_halted = false;
    }
}

void CSoundInstance::StopWhenFar(float d)
{
    if (d > FarRanges * m_properties.fRolloffRange)
    {
        Stop();
        m_halted = false;
    }
}

void CSoundEngine::SelectManagedCuts(const float* distances, uint32_t count, int limit, bool* cut)
{
    const uint32_t allowed = limit > 0 ? static_cast<uint32_t>(limit) : 0;
    const float threshold = allowed > 0 && count >= allowed ? distances[allowed - 1] : 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        cut[i] = i >= allowed && distances[i] - threshold > Slack;
}

void CSoundEngine::UpdateMaxPlaybackFixedSounds()
{
    const Vec3 listener = m_listenerPosition;
    const float now = GSoundEngineWorld.Get().GetGameTime();
    for (auto& entry : m_managedSounds)
    {
        TDynArray<CSoundInstance*>& list = *entry.second;
        const uint32_t n = list.Count();
        int limit = 0;
        for (CSoundInstance* instance : list)
        {
            instance->m_listenerDistance = DistanceOf(instance->m_position, listener);
            if (instance->m_maxPlaybacks != 0)
                limit = instance->m_maxPlaybacks;
        }
        std::sort(list.begin(), list.end(),
                  [](const CSoundInstance* a, const CSoundInstance* b)
                  { return a->m_listenerDistance < b->m_listenerDistance; });
        const uint32_t allowed = limit > 0 ? static_cast<uint32_t>(limit) : 0;
        TDynArray<float> distances;
        TDynArray<bool> cuts;
        for (CSoundInstance* instance : list)
        {
            distances.PushBack(instance->m_listenerDistance);
            cuts.PushBack(false);
        }
        if (n > 0)
            SelectManagedCuts(distances.begin(), n, limit, cuts.begin());
        for (uint32_t k = n; k >= 1; --k)
        {
            CSoundInstance* instance = list[k - 1];
            const float d = instance->m_listenerDistance;
            const bool sounding = instance->IsSoundingLoosely();
            if (k > allowed)
            {
                if (instance->m_halted || !cuts[k - 1])
                    continue;
                instance->m_playing = sounding;
                if (sounding)
                {
                    instance->Stop();
                    instance->m_halted = false;
                }
                continue;
            }
            if (!sounding)
            {
                instance->m_playing = false;
                if (!instance->m_halted)
                    instance->RestartWhenNear(d, now);
                continue;
            }
            instance->m_playing = true;
            if (instance->m_properties.fRolloffRange > d)
                continue;
            const bool audible = instance->IsPlaying(true);
            instance->m_playing = true;
            if (instance->m_halted)
                continue;
            FMOD::EventInfo info;
            if (!audible && instance->m_event->getInfo(nullptr, nullptr, &info) == FMOD::OK && info.lengthms == -1)
                instance->RestartWhenNear(d, now);
            else
                instance->StopWhenFar(d);
        }
    }
}
