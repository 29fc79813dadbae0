#pragma once
// Stand-ins for what the sound engine does not play yet: the sound instance
// (it binds to no event and plays nothing; it registers with the engine
// while it lives, so that releasing a project or the engine destroys it),
// and the sound layers of animation-event sounds, which record their calls.
// The instance and the engine's frame (CSoundEngine::Tick,
// PostTransformTick, PauseMusic, PauseGUI: SoundEngineStandIn.cpp) are
// replaced when instances and playback are built.
//
// Threads: Tick may run in a job beside the main thread; it touches nothing
// but the record, which guards itself.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/sound/SoundEngine.h"

class CEntity;
struct SoundAnimationEvent;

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

// One event of the engine by its full name; it registers with GSoundEngine
// (when there is one) from construction to destruction.
class CSoundInstance
{
public:
    explicit CSoundInstance(const char* eventName);
    ~CSoundInstance();
    CSoundInstance(const CSoundInstance&) = delete;
    CSoundInstance& operator=(const CSoundInstance&) = delete;

    FMOD::Event* GetEvent() const { return nullptr; }
    const String& GetEventName() const { return m_eventName; }

    bool m_stopRequested = false;

private:
    CSoundEngine* m_engine;
    String m_eventName;
};
