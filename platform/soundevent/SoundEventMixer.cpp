// The mixer: every playing, unpaused event instance adds its sounds to the
// output. Gain is the event's volume times its authored volume times its
// category chain (0 while a category up to "master" is paused); a 3D event
// also rolls off with distance (full up to its minimum distance, then
// minimum / distance, held beyond its maximum) and pans between the front
// pair by its direction from the listener (equal power). Raw pitch p plays
// at 2^(4p) of the sound's own rate. An instance whose sounds have all ended
// stops.

#include "platform/soundevent/SoundEventInternal.h"

#include <cmath>
#include <cstring>

using namespace SoundEvents;

namespace
{
constexpr float MixerRate = 48000.0f;
constexpr float HalfPi = 1.5707963267948966f;

struct SGains
{
    float m_left;
    float m_right;
};

FMOD::Vector Cross(const FMOD::Vector& a, const FMOD::Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const FMOD::Vector& a, const FMOD::Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

SGains PlaceGains(const CLayerEventSystem& system, const CLayerEvent& event, float gain)
{
    const SoundProjectFile::SEvent& data = event.Data();
    if (!(data.m_mode & FMOD::EventMode3D))
        return {gain, gain};
    const FMOD::Vector to{event.m_position.x - system.m_listenerPosition.x,
                          event.m_position.y - system.m_listenerPosition.y,
                          event.m_position.z - system.m_listenerPosition.z};
    const float distance = std::sqrt(Dot(to, to));
    const float minimum = std::max(data.m_minDistance, 1e-3f);
    const float held = std::min(distance, std::max(data.m_maxDistance * event.m_maxDistanceScale, minimum));
    const float rolled = held <= minimum ? gain : gain * minimum / held;
    // Right-handed: right is forward x up.
    FMOD::Vector right = Cross(system.m_listenerForward, system.m_listenerUp);
    const float rightLength = std::sqrt(Dot(right, right));
    float pan = 0.0f;
    if (distance > 1e-6f && rightLength > 1e-6f)
        pan = std::max(-1.0f, std::min(1.0f, Dot(to, right) / (distance * rightLength)));
    const float angle = (pan + 1.0f) * 0.5f * HalfPi;
    return {rolled * std::cos(angle), rolled * std::sin(angle)};
}

// Adds one sound of an event from cursor on; false when it has ended.
bool MixSound(const SDecodedSound& sound, bool loop, double& cursor, double step, SGains gains, int channels,
              float* out, int frames)
{
    const uint32_t length = sound.Frames();
    if (length == 0)
        return false;
    for (int f = 0; f < frames; ++f)
    {
        if (cursor >= length)
        {
            if (!loop)
                return false;
            cursor = std::fmod(cursor, static_cast<double>(length));
        }
        const auto at = static_cast<uint32_t>(cursor);
        const auto next = at + 1 < length ? at + 1 : (loop ? 0 : at);
        const auto weight = static_cast<float>(cursor - at);
        const float* a = &sound.m_samples[static_cast<size_t>(at) * sound.m_channels];
        const float* b = &sound.m_samples[static_cast<size_t>(next) * sound.m_channels];
        const float left = a[0] + (b[0] - a[0]) * weight;
        const float right = sound.m_channels > 1 ? a[1] + (b[1] - a[1]) * weight : left;
        if (channels == 1)
            out[f] += 0.5f * (left * gains.m_left + right * gains.m_right);
        else
        {
            out[f * channels] += left * gains.m_left;
            out[f * channels + 1] += right * gains.m_right;
        }
        cursor += step;
    }
    return loop || cursor < length;
}

void MixEvent(const CLayerEventSystem& system, CLayerEvent& event, int channels, float* out, int frames)
{
    const CLayerProject& project = *event.m_project;
    const SoundProjectFile::SEvent& data = event.Data();
    const float category = project.m_categories[data.m_category]->EffectiveVolume();
    const SGains gains =
        PlaceGains(system, event, event.m_volume * data.m_volume * category * (1.0f - event.m_occlusionDirect));
    const double pitch = std::exp2(4.0 * event.m_pitch);
    bool sounding = false;
    for (size_t i = 0; i < data.m_sounds.size() && i < event.m_cursors.size(); ++i)
    {
        const SoundProjectFile::SEventSound& used = data.m_sounds[i];
        const SDecodedSound* sound = project.m_sounds[used.m_sound];
        if (!sound)
            continue;
        const SGains scaled{gains.m_left * used.m_volume, gains.m_right * used.m_volume};
        const double step = pitch * sound->m_rate / MixerRate;
        sounding |= MixSound(*sound, used.m_loop, event.m_cursors[i], step, scaled, channels, out, frames);
    }
    if (!sounding)
        event.m_playing = false;
}
} // namespace

int SoundEventsOutputChannels(FMOD::EventSystem* handle)
{
    return handle && Cast(handle)->m_system.m_speakerMode == FMOD::SpeakerModeMono ? 1 : 2;
}

void SoundEventsMix(FMOD::EventSystem* handle, float* out, int frames)
{
    const int channels = SoundEventsOutputChannels(handle);
    std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * channels);
    if (!handle)
        return;
    CLayerEventSystem& system = *Cast(handle);
    if (!system.m_initialised || system.m_system.m_output == FMOD::OutputNoSound)
        return;
    for (CLayerProject* project : system.m_projects)
    {
        for (LayerVector<CLayerEvent*>& pool : project->m_instances)
        {
            for (CLayerEvent* event : pool)
            {
                if (event->m_playing && !event->m_paused && !event->m_loading)
                    MixEvent(system, *event, channels, out, frames);
            }
        }
    }
}
