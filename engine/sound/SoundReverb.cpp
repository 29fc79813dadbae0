// The global reverb: one request a tick, then a one-second blend field by
// field from what is heard to the requested preset.

#include "engine/sound/SoundEngine.h"

#include "core/log/Log.h"

namespace
{
// The requested name when nothing is pending; an empty name asks for off.
constexpr const char* NoRequest = "*empty*";
// The room level for a request with no preset; it replaces the room the caller passed.
constexpr int RoomOff = -10000;
} // namespace

// Only records the request; SetGlobalReverbInternal picks it up. A named preset replaces whatever
// is pending, but a request for off is dropped while another request waits, so off cannot cancel a
// preset asked for earlier in the same tick.
void CSoundEngine::SetGlobalReverb(String preset, int room)
{
    if (m_requestedReverbName != String(NoRequest) && preset.IsEmpty())
        return;
    m_requestedReverbRoom = preset.IsEmpty() ? RoomOff : room;
    m_requestedReverbName = preset;
}

// True only when a new blend has been started.
bool CSoundEngine::SetGlobalReverbInternal()
{
    if (m_requestedReverbName == String(NoRequest))
        return false;
    // Starts from the values last applied, even halfway through a blend, so a new request carries
    // on from what is heard instead of jumping.
    m_previousReverb = m_appliedReverb;
    if (!m_requestedReverbName.IsEmpty())
    {
        if (!m_eventSystem ||
            m_eventSystem->getReverbPreset(m_requestedReverbName.c_str(), &m_targetReverb, nullptr) != FMOD::OK)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Reverb not found, %s\n", m_requestedReverbName.c_str());
            // Dropped so that an unknown name is looked up and logged once, not on every call.
            m_requestedReverbName = String(NoRequest);
            return false;
        }
    }
    else
        m_targetReverb = FMOD::ReverbProperties();
    m_currentReverbName = m_requestedReverbName;
    // Must follow the preset's lookup, which fills the whole struct, Room included.
    m_targetReverb.Room = m_requestedReverbRoom;
    GLogSystem.PrintF(nullptr, LOG_INFO, "Sound: reverb '%s' at room %d\n", m_currentReverbName.c_str(),
                      m_requestedReverbRoom);
    m_reverbBlendRemaining = 1.0f;
    m_requestedReverbName = String(NoRequest);
    return true;
}

// With 0.25 remaining the weight is 0.75, so from -10000 to -1000 gives -3250. The fraction is cut
// off.
void CSoundEngine::ReverbBlend(int to, int from, int& out) const
{
    const float from32 = static_cast<float>(from);
    out = static_cast<int>(from32 + (static_cast<float>(to) - from32) * (1.0f - m_reverbBlendRemaining));
}

void CSoundEngine::ReverbBlend(float to, float from, float& out) const
{
    out = from + (to - from) * (1.0f - m_reverbBlendRemaining);
}

// The remaining time is also the state: above 0 blending, exactly 0 one last step, below 0 idle.
void CSoundEngine::UpdateReverbBlend(float dt)
{
    if (m_reverbBlendRemaining < 0.0f)
        return;
    if (m_reverbBlendRemaining == 0.0f)
    {
        // Copies the target whole, so the end values carry no rounding from the blend.
        m_appliedReverb = m_targetReverb;
        m_reverbBlendRemaining = -1.0f;
    }
    else
    {
        const FMOD::ReverbProperties& to = m_targetReverb;
        // The start stays fixed for the whole blend; starting from the applied values each time
        // would bend the straight line.
        const FMOD::ReverbProperties& from = m_previousReverb;
        FMOD::ReverbProperties& out = m_appliedReverb;
        ReverbBlend(to.Environment, from.Environment, out.Environment);
        ReverbBlend(to.Room, from.Room, out.Room);
        ReverbBlend(to.RoomHF, from.RoomHF, out.RoomHF);
        ReverbBlend(to.RoomLF, from.RoomLF, out.RoomLF);
        ReverbBlend(to.Reflections, from.Reflections, out.Reflections);
        ReverbBlend(to.Reverb, from.Reverb, out.Reverb);
        ReverbBlend(to.EnvDiffusion, from.EnvDiffusion, out.EnvDiffusion);
        ReverbBlend(to.DecayTime, from.DecayTime, out.DecayTime);
        ReverbBlend(to.DecayHFRatio, from.DecayHFRatio, out.DecayHFRatio);
        ReverbBlend(to.DecayLFRatio, from.DecayLFRatio, out.DecayLFRatio);
        ReverbBlend(to.ReflectionsDelay, from.ReflectionsDelay, out.ReflectionsDelay);
        ReverbBlend(to.ReverbDelay, from.ReverbDelay, out.ReverbDelay);
        ReverbBlend(to.ModulationTime, from.ModulationTime, out.ModulationTime);
        ReverbBlend(to.ModulationDepth, from.ModulationDepth, out.ModulationDepth);
        ReverbBlend(to.HFReference, from.HFReference, out.HFReference);
        ReverbBlend(to.LFReference, from.LFReference, out.LFReference);
        ReverbBlend(to.Diffusion, from.Diffusion, out.Diffusion);
        ReverbBlend(to.Density, from.Density, out.Density);
    }
    if (m_eventSystem)
        m_eventSystem->setReverbProperties(&m_appliedReverb);
    if (m_reverbBlendRemaining > 0.0f)
    {
        m_reverbBlendRemaining -= dt;
        // Held at 0 because a negative value would read as idle and the exact target would never
        // be sent. With dt at 0.4 the weights sent are 0, 0.4 and 0.8, then the target itself.
        if (m_reverbBlendRemaining < 0.0f)
            m_reverbBlendRemaining = 0.0f;
    }
}
