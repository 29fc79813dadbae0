#pragma once
// Stand-in for what the sound engine does not play yet: the sound layers of
// animation-event sounds, which record their calls. The sound instance is
// included for the callers of this header.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"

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
