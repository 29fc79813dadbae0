// The stored positions of the sounds that act as clocks: refreshed once
// per tick under the positions' lock, read by the video player and the
// frame timer without calling the event system.

#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "platform/soundevent/SoundEvents.h"

namespace
{
// The position of the sound of id in seconds; 0 while it cannot be read.
float ReadPosition(FMOD::EventSystem* system, unsigned int id)
{
    FMOD::Event* event = nullptr;
    unsigned state = 0;
    if (id == 0 || !system || system->getEventById(id, &event) != FMOD::OK || !event ||
        event->getState(&state) != FMOD::OK)
        return 0.0f;
    bool readable = (state & FMOD::EventStatePlaying) && (state & FMOD::EventStateChannelsActive);
    if (!readable)
    {
        void* data = nullptr;
        const auto* instance = event->getUserData(&data) == FMOD::OK ? static_cast<CSoundInstance*>(data) : nullptr;
        readable = instance &&
                   (instance->IsStartPending() || (instance->IsNonBlocking() && (state & FMOD::EventStatePlaying)));
    }
    FMOD::ChannelGroup* group = nullptr;
    unsigned int milliseconds = 0;
    if (!readable || event->getChannelGroup(&group) != FMOD::OK || !group ||
        !CSoundEngine::GetGroupAudioPosition(group, milliseconds))
        return 0.0f;
    return static_cast<float>(milliseconds) * 0.001f;
}
} // namespace

unsigned int CSoundEngine::GetEventId(FMOD::Event* event)
{
    unsigned id = 0;
    if (!event || event->getId(&id) != FMOD::OK)
        return 0;
    return id;
}

void CSoundEngine::StoreSoundPositions()
{
    CMutex::CScopedLock lock(&m_mutex);
    if (m_storedPositions.Count() == 0)
        return;
    for (auto& entry : m_storedPositions)
        entry.second = ReadPosition(m_eventSystem, entry.first);
}

float CSoundEngine::GetStoredCurrentSoundPosition(unsigned int id)
{
    CMutex::CScopedLock lock(&m_mutex);
    const auto* found = m_storedPositions.Find(id);
    return found ? found->second : -1.0f;
}
