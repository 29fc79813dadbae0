/*
 * Records each play or stop request under its method name, with a running count and the latest
 * arguments, and starts or stops no sound.
 */
#include "engine/sound/SoundEngineStandIn.h"

#include "core/log/StandInCalls.h"

void CSoundAnimationEventLayers::PlaySoundFromAnimationEvent(SoundAnimationEvent* record, CEntity* entity, int agentId,
                                                             Vec3& position)
{
    GStandInCalls.Record("CSoundAnimationEventLayers::PlaySoundFromAnimationEvent");
    ++m_plays;
    // The pointers are stored as they are and not dereferenced here.
    m_lastRecord = record;
    m_lastEntity = entity;
    m_lastAgentId = agentId;
    m_lastPosition = position;
}

void CSoundAnimationEventLayers::StopSoundsOnLayer(int layer)
{
    GStandInCalls.Record("CSoundAnimationEventLayers::StopSoundsOnLayer");
    ++m_stops;
    m_lastStoppedLayer = layer;
}
