#include "engine/sound/SoundEngineStandIn.h"

#include "core/log/StandInCalls.h"

void CSoundAnimationEventLayers::PlaySoundFromAnimationEvent(SoundAnimationEvent* record, CEntity* entity, int agentId,
                                                             Vec3& position)
{
    GStandInCalls.Record("CSoundAnimationEventLayers::PlaySoundFromAnimationEvent");
    ++m_plays;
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

CSoundInstance::CSoundInstance(const char* eventName)
    : m_engine(GSoundEngine)
    , m_eventName(eventName)
{
    if (m_engine)
        m_engine->AddInstance(this);
}

CSoundInstance::~CSoundInstance()
{
    if (m_engine)
        m_engine->RemoveInstance(this);
}

void CSoundEngine::Tick(float, const Quaternion&, const Vec3&) { GStandInCalls.Record("CSoundEngine::Tick"); }

void CSoundEngine::PostTransformTick() { GStandInCalls.Record("CSoundEngine::PostTransformTick"); }

int CSoundEngine::PauseMusic(bool, bool) { return 0; }

int CSoundEngine::PauseGUI(bool) { return 0; }
