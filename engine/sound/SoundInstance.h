#pragma once
// CSoundInstance: the engine's handle on one event of the loaded projects.
// It binds to an event by full name (Init), holds one event handle at a
// time, and layers on top of it a 3D position and orientation, an owned
// entity it follows, volume fades, a pitch made of an offset and a doppler
// term, cone and roll-off settings, the event's ducking rules and the play
// flags that make non-blocking loading, late seeks and play-and-forget work.
//
// Life: the constructor enters GSoundEngine's instance list (the engine
// must exist); Play joins the active list, which the engine ticks; Release
// drops the handle, the duckers and the entity and leaves the active list;
// the destructor leaves every list of the engine.
// Failure: operations without a valid event (a handle whose state reads
// without the error bit) do nothing and answer false (0, or -1 for markers).
// Threads: no lock of its own; callers hold the engine's write bracket
// (CSoundEngine::MarkForWrite), as the engine's tick does.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

#include <cstdint>

class CSoundDucking;

namespace FMOD
{
class Event;
class ChannelGroup;
} // namespace FMOD

// An instance's own cone and roll-off settings, re-applied at every start.
struct CSoundInstanceProperties
{
    int nMode = -1;              // the event's mode (bit 0x10: 3D); read only
    float fInsideCone = -1.0f;   // degrees; negative: 360
    float fOutsideCone = -1.0f;  // degrees; negative: 360
    float fConeVolume = -1.0f;   // 0 to 1; negative: 1
    float fRolloffRange = -1.0f; // world units; 0 or less keeps the range
};

class CSoundInstance
{
public:
    // "hits", "player" and "footstep" events do not start again (and the
    // first two are not prepared again) this soon, in seconds of game time,
    // after the last start of an active instance of the same event.
    static constexpr float RepeatGuard = 0.065f;
    // Occlusion terms and factors at or below this count as none.
    static constexpr float OcclusionEpsilon = 1e-7f;

    CSoundInstance();
    ~CSoundInstance();
    CSoundInstance(const CSoundInstance&) = delete;
    CSoundInstance& operator=(const CSoundInstance&) = delete;

    // --- Binding ---
    bool Init(const char* eventName, bool nonBlocking);
    bool GetEventInstance();
    // handleOnly: whether a handle exists; else whether the event is valid.
    bool IsEventValid(bool handleOnly) const;
    // The handle's 32-bit id; 0 without one (or once the handle went to
    // another play). CSoundEngine's by-id operations look it up.
    unsigned int GetId() const;
    void Activate();
    // A play-and-forget instance leaves the active list only when forced.
    void Deactivate(bool force);
    // Attaches the entity of id (0: none), destroying the one before.
    void SetEntity(unsigned int entityId);
    int Release();
    bool FreeEventData(bool waitUntilReady);

    // --- Playback ---
    bool Play();
    bool PlayAtPos(float position, bool resume, bool fraction);
    bool WaitingToEndSetPosition();
    bool Stop();
    bool StopImmid();
    bool Pause(bool paused);
    bool IsPaused() const;
    // The playing check; writes the playing flag.
    bool IsPlaying(bool withChannels);
    bool IsPlaying_LastFrame() const { return m_playing && !m_stopRequested; }
    bool IsWaitingForLoad() const { return m_nonBlocking && m_startPending; }
    void SetVolume(float volume);
    bool SetVolumeInternal();
    void SetVolumeInTime(float target, float time);
    void SetPitch(float pitch);
    bool SetPitchInternal();
    void SetPosition(const Vec3& position);
    bool SetPositionInternal();
    void SetOrientation(float w, float x, float y, float z);
    bool SetOrientationInternal();
    void CalculateDoppler(float dt, Vec3& listener, Vec3& unused);
    void Update(float dt);

    // --- Properties, position and markers ---
    bool GetSoundProperties(CSoundInstanceProperties& properties);
    bool SetSoundProperties(CSoundInstanceProperties& properties);
    bool SetRollOffRange(float range);
    bool SetMultichannelVolume(float a, float b, float c, float d);
    bool SetPlaybackPosition(float fraction);
    bool SetPlaybackPositionInSeconds(float seconds);
    bool SetCurrentAudioTime(unsigned long long milliseconds);
    float GetPlaybackPosition();
    bool GetCurrentAudioTime(unsigned int& milliseconds);
    bool GetEventAudioTime(int& milliseconds);
    bool GetGroupAudioLen(FMOD::ChannelGroup* group, unsigned int& length);
    float GetMarker(int index);
    bool SetParam(const char* name, float value);
    bool IsOneShot();

    float GetVolume() const { return m_volume; }

    // --- Occlusion ---
    // The event's direct occlusion is min(1, traced x factor + manual +
    // volume occlusion), its reverb occlusion 0.9 times that. The traced
    // value follows the walls between listener and sound (or the agent the
    // instance follows) at 1.0 per second while the sound is within its
    // maximum distance; -1 after a start counts as none.
    void SetOccludable(float factor) { m_occlusionFactor = factor; }
    void SetManualOcclusion(float occlusion);
    // Written by audio volumes on their sounds.
    void SetVolumeOcclusion(float occlusion);
    // Follows the agent of id with occlusion as the traced value; pushes.
    void SetCustomOcclusionAgent(int agentId, float occlusion);
    void UpdateOcclusion(float step);
    bool SetOcclusionInternal();
    float GetOcclusionFactor() const { return m_occlusionFactor; }
    float GetTracedOcclusion() const { return m_tracedOcclusion; }
    float GetManualOcclusion() const { return m_manualOcclusion; }
    float GetVolumeOcclusion() const { return m_volumeOcclusion; }
    int GetOcclusionAgent() const { return m_occlusionAgentId; }
    // The event's maximum 3D distance; -1 for a 2D event.
    float GetMaxDistance() const { return m_properties.fRolloffRange; }

    // --- Ducking ---
    // True when every ducker is idle (also without duckers).
    bool IsFinishedDucking() const;
    // Steps the duckers with the instance's activity.
    void UpdateDucking(float dt);
    // Sets every ducker's depth scale and steps each once, briefly.
    void SetDuckingMultiplier(float scale);
    // The event's audibility and instance counts; false without a readable
    // event. The pointers may be null.
    bool GetAudibility(float& audibility, int* numInstances, int* instancesActive);

    // --- State the engine and tests read ---
    // The handle while it is still this instance's play; null otherwise.
    FMOD::Event* GetEvent() const { return OwnEvent(); }
    const String& GetEventName() const { return m_eventName; }
    const String& GetCategoryName() const { return m_categoryName; }
    const TDynArray<CSoundDucking*>& GetDuckers() const { return m_duckers; }
    const Vec3& GetPosition() const { return m_position; }
    const Vec3& GetVelocity() const { return m_velocity; }
    unsigned int GetEntityId() const { return m_entityId; }
    float GetStartTime() const { return m_startTime; }
    float GetDopplerPitchOffset() const { return m_dopplerPitchOffset; }
    const CSoundInstanceProperties& GetProperties() const { return m_properties; }
    bool IsManaged() const { return m_managed; }
    bool IsNonBlocking() const { return m_nonBlocking; }
    bool IsStartPending() const { return m_startPending; }
    bool IsHalted() const { return m_halted; }
    bool IsStopRequested() const { return m_stopRequested; }

    // Play and forget: the engine destroys the instance once it stops.
    bool m_forget = false;

private:
    friend class CSoundEngine;

    // The event layer hands a stopped handle (or, with its pool full, the
    // busy one started longest ago) to the next play under a new id. The
    // handle is ours only while it still carries the id it had when we took
    // it; else this returns null and the instance counts as ended.
    FMOD::Event* OwnEvent() const;
    // Lets go of a handle that passed to another play, leaving it untouched.
    void DropMovedEvent();
    // The event exists and its state reads without the error bit.
    bool ReadValidState(unsigned& state) const;
    // Valid, and a start waits or the playing bit is set.
    bool IsSoundingLoosely() const;
    // The distance limit's rules for a managed instance at distance d.
    void RestartWhenNear(float d, float now);
    void StopWhenFar(float d);
    bool IsEvent3D() const;
    void ClearPlayFlags();
    // Clears the play flags, stops a valid event; the stop-requested flag
    // follows success.
    bool StopEvent(bool immediately);
    void DestroyEntity();
    bool ApplyRollOff(float range);
    bool SeekPending();
    void ReadDucking();

    Vec3 m_position{0.0f, 0.0f, 0.0f};
    Vec3 m_velocity{0.0f, 0.0f, 0.0f};
    Vec3 m_previousPosition{0.0f, 0.0f, 0.0f};
    Quaternion m_orientation{1.0f, 0.0f, 0.0f, 0.0f};
    TDynArray<CSoundDucking*> m_duckers; // owned
    FMOD::Event* m_event = nullptr;
    unsigned int m_eventId = 0; // the handle's id when it was taken
    String m_eventName;
    String m_categoryName;
    float m_volume = 1.0f;
    float m_pitchOffset = 0.0f;
    float m_startTime = -1.0f;
    float m_occlusionFactor = 0.0f;
    float m_tracedOcclusion = 0.0f;
    float m_manualOcclusion = 0.0f;
    float m_volumeOcclusion = 0.0f;
    float m_nextTraceTime = -1.0f;
    float m_traceTarget = -1.0f;
    unsigned int m_entityId = 0;
    int m_occlusionAgentId = -1;
    float m_dopplerPitchOffset = 0.0f;
    float m_dopplerScale = 1.0f;
    bool m_managed = false;
    bool m_resumeAfterSeek = false;
    bool m_seekByFraction = true;
    bool m_nonBlocking = false;
    bool m_startPending = false;
    bool m_seekPending = false;
    bool m_seekApplied = false;
    bool m_noDucking = false;
    bool m_duckingActive = false;
    bool m_halted = true;
    bool m_stopRequested = false;
    bool m_playing = false;
    bool m_occlusionDirty = false;
    float m_pendingStartPosition = -1.0f;
    float m_fadeTarget = 0.0f;
    float m_fadeRate = 0.0f;
    float m_listenerDistance = -1.0f;
    int m_maxPlaybacks = 0;
    CSoundInstanceProperties m_properties;
    unsigned int m_eventMode = 0;
};
