#pragma once
// Stand-in for the sound engine until it is built: the calls the script host
// and the application shell make, under their real names. Created marks the
// engine as existing between Init and Shutdown (the real engine is made and
// deleted at those points). No sound ever plays: PlayAndForget gives no
// instance and a stored play position reads as ended (-1). The world tick's
// calls (Tick, from the sound job, and PostTransformTick) record their names
// in GStandInCalls. The sound engine replaces this file and its source.
//
// Threads: Tick may run in a job beside the main thread; it touches nothing
// but the record, which guards itself.

#include "core/math/Vector.h"

class CEntity;
struct Quaternion;
struct SoundAnimationEvent;

namespace FMOD
{
// An event of the sound projects.
class Event
{
public:
    int stop(bool) { return 0; }
};
} // namespace FMOD

// The sound layers of animation-event sounds: nothing plays or stops; the
// calls are counted and their last arguments kept (the record is not owned).
class CSoundAnimationEventLayers
{
public:
    void PlaySoundFromAnimationEvent(SoundAnimationEvent* record, CEntity* entity, int agentId, Vec3& position);
    // -1: every layer.
    void StopSoundsOnLayer(int layer);

    int m_plays = 0;
    int m_stops = 0;
    const SoundAnimationEvent* m_lastRecord = nullptr;
    const CEntity* m_lastEntity = nullptr;
    int m_lastAgentId = -1;
    Vec3 m_lastPosition{0.0f, 0.0f, 0.0f};
    int m_lastStoppedLayer = -2;
};

class CSoundInstance
{
public:
    FMOD::Event* GetEvent() const { return nullptr; }
};

class CSoundEngine
{
public:
    void MarkForWrite() {}
    void UnmarkForWrite() {}

    // The frame's update with the real (unscaled) delta and the listener's
    // world rotation and position.
    void Tick(float, const Quaternion&, const Vec3&);
    void PostTransformTick();

    void Init() { m_created = true; }
    void Shutdown() { m_created = false; }
    bool IsCreated() const { return m_created; }

    void SetLoadingState(int state) { m_loadingState = state; }
    int GetLoadingState() const { return m_loadingState; }
    void SetGameMode(bool paused) { m_gameModePaused = paused; }
    void PauseMusic(bool, bool) {}
    void PauseGUI(bool) {}
    bool IsInitializedSoundByName(const char*) const { return false; }
    CSoundInstance* PlayAndForget(const char*, void*, bool, bool) { return nullptr; }
    float GetStoredCurrentSoundPosition(FMOD::Event*) const { return -1.0f; }
    void SetStoredCurrentSoundPosition(FMOD::Event*, float) {}
    // The lock of the table of stored play positions.
    void LockPositions() {}
    void UnlockPositions() {}

    // The listener's velocity: the player character's measured velocity
    // while it lives.
    void SetListenerVelocity(const Vec3& velocity) { m_listenerVelocity = velocity; }
    const Vec3& GetListenerVelocity() const { return m_listenerVelocity; }

    bool m_gameModePaused = false;

private:
    Vec3 m_listenerVelocity{0.0f, 0.0f, 0.0f};
    bool m_created = false;
    int m_loadingState = 0;
};

extern CSoundEngine GSoundEngine;
