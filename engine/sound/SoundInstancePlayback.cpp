// A sound instance's starts, stops, pauses and late seeks, its fades, its
// pitch (authored + offset + doppler), its place and orientation, and its
// per-frame update following its entity.

#include "engine/sound/SoundInstance.h"

#include "engine/sound/SoundDucking.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundEngineHost.h"
#include "engine/sound/SoundVars.h"
#include "platform/soundevent/SoundEvents.h"

#include <algorithm>
#include <cmath>

namespace
{
// In metres per second, so world units are treated as metres.
constexpr float SpeedOfSound = 343.2f;
// Keeps a sudden jump in distance from bending the pitch wildly: with ratio and scale 1 the offset
// stays within 60 / 343.2 * 0.2, about 0.035.
constexpr float MaxDopplerSpeed = 60.0f;
constexpr float DopplerDepth = 0.2f;
constexpr float MinDopplerStep = 0.001f;
// A far explosion (past this share of its roll-off range) ducks nothing.
constexpr float FarExplosionShare = 0.3f;
// A managed instance farther than this many roll-off ranges starts silent.
constexpr float ManagedStartRanges = 2.0f;

FMOD::Vector ToVector(const Vec3& v) { return {v.x, v.y, v.z}; }

float Distance(const Vec3& a, const Vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The forward vector of an orientation (w, x, y, z).
Vec3 Forward(const Quaternion& q)
{
    // Expects a unit quaternion. The identity gives (0, 1, 0), so forward is +y; w = z = 0.7071
    // turns it to (1, 0, 0).
    return {2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z - q.w * q.x)};
}

bool IsRepeatGuarded(const String& category)
{
    return category == String("hits") || category == String("player") || category == String("footstep");
}

bool HasNoDoppler(const String& category)
{
    return category == String("ambient") || category == String("weapon") || category == String("gui") ||
           category == String("footstep");
}

// Any component differs (an unordered comparison counts as different).
bool Differs(const Vec3& a, const Vec3& b) { return !(a.x == b.x && a.y == b.y && a.z == b.z); }

bool SameQuaternion(const Quaternion& a, const Quaternion& b)
{
    return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

// Each exit but the last stores m_playing, which IsPlaying_LastFrame reads without touching the
// event. The order matters: an invalid event comes before all else, then a waiting start counts as
// playing, and a non-blocking event that plays is accepted before the channel test, so
// withChannels has no effect on it.
bool CSoundInstance::IsPlaying(bool withChannels)
{
    unsigned state = 0;
    if (!ReadValidState(state))
        return m_playing = false;
    if (m_startPending)
        return m_playing = true;
    if (m_nonBlocking && (state & FMOD::EventStatePlaying))
        return m_playing = true;
    if (!(state & FMOD::EventStatePlaying))
        return m_playing = false;
    m_playing = true;
    if (!withChannels)
        return true;
    if (!(state & FMOD::EventStateChannelsActive))
        return m_playing = false;
    return !m_stopRequested;
}

bool CSoundInstance::IsPaused() const
{
    bool paused = false;
    return IsEventValid(false) && m_event->getPaused(&paused) == FMOD::OK && paused;
}

// Prepares the event, pushes position, orientation, volume and pitch, and starts it. For a
// non-blocking instance false can mean that loading is under way: m_startPending then stays set,
// IsPlaying answers true while the event is valid, and Play has to be called again to finish the
// start.
bool CSoundInstance::Play()
{
    Activate();
    CSoundEngine& engine = *GSoundEngine;
    unsigned state = 0;
    const bool usable = ReadValidState(state);
    if (m_nonBlocking)
    {
        if (!usable && !GetEventInstance())
            return false;
        m_startPending = true;
        if (m_event->getState(&state) != FMOD::OK || (state & FMOD::EventStateLoading))
            return false;
    }
    else if (!usable && !GetEventInstance())
        return false;
    const float now = GSoundEngineWorld.Get().GetGameTime();
    if (IsRepeatGuarded(m_categoryName) && now < engine.GetLastTimePlayingByName(m_eventName) + RepeatGuard)
        return false;
    if (OwnEvent())
        SetPositionInternal();
    // Keeps the distance the sound jumped since its last play from counting as speed in
    // CalculateDoppler below.
    m_previousPosition = m_position;
    if (OwnEvent())
    {
        SetOrientationInternal();
        SetVolumeInternal();
    }
    if (engine.GetLoadingState() == 1)
        m_event->setVolume(0.0f);
    SetPitchInternal();
    if (m_managed)
    {
        m_listenerDistance = Distance(m_position, engine.GetListenerPosition());
        if (m_listenerDistance > ManagedStartRanges * m_properties.fRolloffRange)
        {
            m_halted = false;
            return true;
        }
    }
    Vec3 listener = engine.GetListenerPosition();
    Vec3 unused;
    CalculateDoppler(GSoundEngineWorld.Get().GetFrameTime(), listener, unused);
    if (m_occlusionFactor + m_manualOcclusion + m_volumeOcclusion > CSoundInstance::OcclusionEpsilon)
    {
        // Without an agent to follow, step 0 leaves a sound within its range at -1, so
        // SetOcclusionInternal pushes only the manual and volume terms at the start.
        m_tracedOcclusion = -1.0f;
        UpdateOcclusion(0.0f);
    }
    SetSoundProperties(m_properties);
    const FMOD::Result started = m_event->start();
    if (m_nonBlocking)
    {
        // The event can still be loading after start(). The pending flags survive this return, so
        // a later Play applies the seek.
        if (started != FMOD::OK || m_event->getState(&state) != FMOD::OK || (state & FMOD::EventStateLoading))
            return false;
        // The seek waits until the event is started and loaded. Setting m_seekApplied hands the
        // resume over to WaitingToEndSetPosition, which unpauses only once the event is no longer
        // loading.
        if (m_seekPending && m_pendingStartPosition >= 0.0f)
        {
            if (m_seekByFraction)
                SetPlaybackPosition(m_pendingStartPosition);
            else
                SetPlaybackPositionInSeconds(m_pendingStartPosition);
            m_seekApplied = true;
            m_pendingStartPosition = -1.0f;
        }
        else if (m_resumeAfterSeek)
        {
            Pause(false);
            m_resumeAfterSeek = false;
        }
        m_startPending = false;
        m_seekPending = false;
    }
    if (m_categoryName == String("cutscene"))
        SetMultichannelVolume(m_volume, engine.GetMusicVolume(), 0.0f, 0.0f);
    m_stopRequested = false;
    if (started != FMOD::OK)
        return false;
    m_noDucking = false;
    if (!m_duckers.Empty())
    {
        // With a range of 100, an explosion at distance 31 gives 0.31 and ducks nothing, while one
        // at 29 does. The flag was reset just above, so each start decides anew.
        if (m_categoryName == String("explosion") &&
            Distance(m_position, engine.GetListenerPosition()) / m_properties.fRolloffRange > FarExplosionShare)
            m_noDucking = true;
        for (CSoundDucking* ducker : m_duckers)
            ducker->fDuckTimeLeft = ducker->fMaxDuckTime;
    }
    if (m_categoryName == String("gui") || m_categoryName == String("music"))
    {
        FMOD::ReverbProperties dry{};
        dry.Instance = 0xf0; // all four reverb instances
        dry.Room = -10000;
        dry.Flags = 0;
        m_event->setReverbProperties(&dry);
    }
    SetSoundProperties(m_properties);
    m_startTime = now;
    m_halted = false;
    return true;
}

// Stop comes first because it clears the very seek flags set below. For a position above 0 the
// event is then paused before the start, so its beginning is not heard before the seek.
bool CSoundInstance::PlayAtPos(float position, bool resume, bool fraction)
{
    Stop();
    Pause(false);
    if (position > 0.0f)
    {
        if (IsEventValid(false) && m_event->setPaused(true) == FMOD::OK)
            m_halted = true;
        if (m_nonBlocking)
        {
            m_seekPending = true;
            m_pendingStartPosition = position;
            m_resumeAfterSeek = resume;
            m_seekByFraction = fraction;
            return Play();
        }
        if (!Play())
            return false;
        if (fraction)
            SetPlaybackPosition(position);
        else
            SetPlaybackPositionInSeconds(position);
        if (resume)
            Pause(false);
        return true;
    }
    if (m_nonBlocking)
    {
        // No seek is set here, so Play takes its other branch and, if resume was asked for,
        // unpauses right after the start.
        m_resumeAfterSeek = resume;
        if (IsEventValid(false) && m_event->setPaused(true) == FMOD::OK)
            m_halted = true;
    }
    return Play();
}

bool CSoundInstance::WaitingToEndSetPosition()
{
    // The tick comes here first each frame: a handle that went to another
    // play is let go before the tick reads its state.
    DropMovedEvent();
    // True lets the caller go on; false means the event is still loading after a seek or its
    // handle can no longer be read.
    if (!m_nonBlocking || !m_seekApplied)
        return true;
    unsigned state = 0;
    if (!m_event || m_event->getState(&state) != FMOD::OK)
    {
        Stop();
        return false;
    }
    if (state & FMOD::EventStateLoading)
        return false;
    if (m_resumeAfterSeek)
    {
        Pause(false);
        m_resumeAfterSeek = false;
    }
    m_seekApplied = false;
    return true;
}

void CSoundInstance::ClearPlayFlags()
{
    m_halted = true;
    m_startPending = false;
    m_seekPending = false;
    m_seekApplied = false;
    m_resumeAfterSeek = false;
    m_pendingStartPosition = -1.0f;
}

bool CSoundInstance::StopEvent(bool immediately)
{
    // The flags are cleared even if no event can be stopped, so a start still waiting for its data
    // is cancelled too.
    ClearPlayFlags();
    if (!IsEventValid(false) || m_event->stop(immediately) != FMOD::OK)
        return false;
    m_stopRequested = true;
    return true;
}

bool CSoundInstance::Stop() { return StopEvent(false); }

bool CSoundInstance::StopImmid() { return StopEvent(true); }

bool CSoundInstance::Pause(bool paused)
{
    if (!IsEventValid(false) || m_event->setPaused(paused) != FMOD::OK)
        return false;
    m_halted = paused;
    if (paused)
        return true;
    // Unpausing does not start anything: a managed instance whose event is not playing stays
    // halted.
    if (m_managed && !IsPlaying(false))
        m_halted = true;
    return true;
}

// The value is kept even without an event, and Play pushes it at the next start. A running fade
// goes on from it.
void CSoundInstance::SetVolume(float volume)
{
    m_volume = volume;
    if (IsEventValid(false))
        m_event->setVolume(volume);
}

bool CSoundInstance::SetVolumeInternal()
{
    FMOD::Event* event = OwnEvent();
    return event && event->setVolume(m_volume) == FMOD::OK;
}

// The rate is for a full sweep from 0 to 1, not for the way to target: time 2 gives 0.5 per
// second, so going from 1.0 to 0.5 takes one second. A time of 0 or less cancels a running fade
// and leaves the volume where it is.
void CSoundInstance::SetVolumeInTime(float target, float time)
{
    if (time > 0.0f)
    {
        m_fadeRate = 1.0f / time;
        m_fadeTarget = target;
    }
    else
        m_fadeRate = 0.0f;
}

void CSoundInstance::SetPitch(float pitch)
{
    m_pitchOffset = pitch;
    if (IsEventValid(false))
        SetPitchInternal();
}

bool CSoundInstance::SetPitchInternal()
{
    if (!OwnEvent())
        return false;
    float authored = 0.0f;
    if (m_event->getPropertyByIndex(FMOD::EventPropertyPitch, &authored, false) != FMOD::OK)
        return false;
    // Summed afresh from the property and the two stored offsets, not from the pitch last set.
    float pitch = authored + m_pitchOffset;
    if (!HasNoDoppler(m_categoryName))
        pitch += m_dopplerPitchOffset;
    return m_event->setPitch(pitch, 0) == FMOD::OK;
}

void CSoundInstance::SetPosition(const Vec3& position)
{
    m_position = position;
    if (OwnEvent())
        SetPositionInternal();
}

bool CSoundInstance::SetPositionInternal()
{
    if (!OwnEvent())
        return false;
    const FMOD::Vector at = ToVector(m_position);
    return m_event->set3DAttributes(&at, nullptr, nullptr) == FMOD::OK;
}

void CSoundInstance::SetOrientation(float w, float x, float y, float z)
{
    m_orientation = Quaternion(w, x, y, z);
    if (OwnEvent())
        SetOrientationInternal();
}

bool CSoundInstance::SetOrientationInternal()
{
    if (!OwnEvent())
        return false;
    const FMOD::Vector at = ToVector(m_position);
    const FMOD::Vector forward = ToVector(Forward(m_orientation));
    return m_event->set3DAttributes(&at, nullptr, &forward) == FMOD::OK;
}

void CSoundInstance::CalculateDoppler(float dt, Vec3& listener, Vec3&)
{
    const float ratio = VSoundDopplerRatio.GetFloat();
    // The negated comparisons also turn away NaN, and the limit on dt keeps the division below
    // from blowing up on tiny frames. The previous offset then stays in force.
    if (!IsEvent3D() || !(dt > MinDopplerStep) || !(ratio > 0.0f) || !(m_dopplerScale > 0.0f))
        return;
    const float before = Distance(m_previousPosition, GSoundEngine->GetPreviousListenerPosition());
    m_previousPosition = m_position;
    const float now = Distance(m_position, listener);
    const float speed = std::clamp((before - now) / dt, -MaxDopplerSpeed, MaxDopplerSpeed);
    // speed is positive when the gap closes. From 10 to 9 units in 0.05 s is 20 per second; with
    // ratio and scale 1 the offset is 20 / 343.2 * 0.2, about 0.012, a higher pitch.
    m_dopplerPitchOffset = (1.0f - (SpeedOfSound - ratio * speed) / SpeedOfSound) * DopplerDepth * m_dopplerScale;
    SetPitchInternal();
}

void CSoundInstance::Update(float dt)
{
    ISoundEngineWorld& world = GSoundEngineWorld.Get();
    Vec3 position;
    Quaternion rotation;
    if (m_entityId != 0 && world.GetAttachedEntityTransform(m_entityId, position, rotation))
    {
        const Vec3 before = m_position;
        if (Differs(position, m_position))
        {
            m_position = position;
            SetPositionInternal();
        }
        // q and -q are the same rotation, so a mere change of sign is not pushed.
        const Quaternion negated(-rotation.w, -rotation.x, -rotation.y, -rotation.z);
        if (!SameQuaternion(rotation, m_orientation) && !SameQuaternion(negated, m_orientation))
        {
            m_orientation = rotation;
            SetOrientationInternal();
        }
        Vec3 velocity;
        if (!Differs(position, before))
            m_velocity = Vec3(0.0f, 0.0f, 0.0f);
        else if (world.GetParentBodyVelocity(m_entityId, velocity))
        {
            // Rebuilds the previous position from the body's velocity, so the next doppler follows
            // that velocity rather than the step seen this frame: x = 5 at 10 per second with dt
            // 0.02 gives 4.8.
            m_previousPosition =
                Vec3(position.x - velocity.x * dt, position.y - velocity.y * dt, position.z - velocity.z * dt);
            m_velocity = velocity;
        }
        else
            m_velocity = Vec3(0.0f, 0.0f, 0.0f);
    }
    if (m_fadeRate != 0.0f)
    {
        if (m_volume == m_fadeTarget)
            m_fadeRate = 0.0f;
        else
        {
            const float step = m_fadeRate * dt;
            if (m_volume < m_fadeTarget)
            {
                m_volume += step;
                if (m_volume >= m_fadeTarget)
                {
                    m_volume = m_fadeTarget;
                    m_fadeRate = 0.0f;
                }
            }
            else
            {
                m_volume -= step;
                if (m_volume <= m_fadeTarget)
                {
                    m_volume = m_fadeTarget;
                    m_fadeRate = 0.0f;
                    // Only a fade down to silence stops the event. m_volume stays 0 afterwards,
                    // also for a later Play, until SetVolume or another fade changes it.
                    if (m_fadeTarget == 0.0f)
                        StopImmid();
                }
            }
        }
        SetVolumeInternal();
    }
    // IsPlaying also rewrites m_playing, but here it is called only for a positive factor. Changed
    // manual or volume terms are pushed even when nothing plays.
    if (m_occlusionFactor > 0.0f && IsPlaying(true))
        UpdateOcclusion(dt);
    else if (m_occlusionDirty)
        UpdateOcclusion(dt);
}
