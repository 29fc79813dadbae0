// A sound instance's binding to an event, its registration in the engine's
// lists, its owned entity, release and destruction.

#include "engine/sound/SoundInstance.h"

#include "core/log/Log.h"
#include "engine/sound/SoundDucking.h"
#include "engine/sound/AudioVolumeLink.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundEngineHost.h"
#include "engine/sound/SoundVars.h"
#include "platform/soundevent/SoundEvents.h"

#include <cstdio>

namespace
{
constexpr int MaxDuckingRules = 8;
} // namespace

CSoundInstance::CSoundInstance() { GSoundEngine->AddSound(this); }

CSoundInstance::~CSoundInstance()
{
    Release();
    if (m_entityId != 0)
        GSoundEngineWorld.Get().DestroyEntity(m_entityId);
    m_entityId = 0;
    CSoundEngine* engine = GSoundEngine;
    if (!engine)
        return;
    if (m_managed)
    {
        // Instances of one event name share a heap-allocated list that the map refers to. The
        // pointer is copied out before Erase takes the entry away. Of two instances, the first
        // destructor only removes itself; the second empties the list, so it also erases the entry
        // and deletes the list.
        if (auto* found = engine->m_managedSounds.Find(m_eventName))
        {
            TDynArray<CSoundInstance*>* list = found->second;
            list->Remove(this);
            if (list->Empty())
            {
                engine->m_managedSounds.Erase(m_eventName);
                delete list;
            }
        }
    }
    engine->m_duckingInstances.Remove(this);
    // A volume that lists the instance (scripts add them) lets go of it.
    for (IAudioVolume* volume : engine->GetAudioVolumes())
        volume->ForgetSound(this);
    // A queued play-and-forget instance destroyed by other means (released
    // by name in the same frame) must not be freed a second time.
    engine->m_deletionQueue.Remove(this);
    engine->m_activeSounds.Remove(this);
    engine->RemoveSound(this);
}

// Binds in two passes: an info-only lookup supplies the category, which decides the repeat guard
// and the loading mode, and only then does GetEventInstance take the handle to play. A false
// return can leave m_eventName already changed, so the name alone does not prove a binding.
bool CSoundInstance::Init(const char* eventName, bool nonBlocking)
{
    CSoundEngine* engine = GSoundEngine;
    FMOD::EventSystem* system = engine ? engine->GetEventSystem() : nullptr;
    if (VNullSound.GetInt() != 0 || !system || !eventName)
        return false;
    m_eventName = String(eventName);
    FMOD::Event* info = nullptr;
    if (system->getEvent(eventName, FMOD::EventModeInfoOnly, &info) != FMOD::OK)
        return false;
    if (FMOD::Event* own = OwnEvent())
        own->setUserData(nullptr);
    FMOD::EventCategory* category = nullptr;
    char* categoryName = nullptr;
    if (info->getCategory(&category) != FMOD::OK || category->getInfo(nullptr, &categoryName) != FMOD::OK)
        return false;
    const String categoryString(categoryName);
    if (categoryString == String("hits") || categoryString == String("player"))
    {
        // With the last start at 10.000 s, a request at 10.050 is refused and one at 10.070
        // passes, the limit being 10.065.
        if (GSoundEngineWorld.Get().GetGameTime() < engine->GetLastTimePlayingByName(m_eventName) + RepeatGuard)
            return false;
    }
    m_categoryName = categoryString;
    // Must precede GetEventInstance, which picks its mode from this flag. Init only raises the
    // flag, so a later Init with nonBlocking false does not lower it.
    if (m_categoryName == String("guiVO") || nonBlocking)
        m_nonBlocking = true;
    if (!GetEventInstance())
    {
        // GetEventInstance leaves the members alone on failure, so a handle from an earlier Init
        // is cleared here.
        m_event = nullptr;
        m_eventId = 0;
        return false;
    }
    int eventMode = 0;
    // IsEvent3D tests m_eventMode, so the mode has to be stored before the question below. A 2D
    // event skips that block and keeps its roll-off range, -1 by default, which UpdateOcclusion
    // takes as out of tracing range.
    m_event->getPropertyByIndex(FMOD::EventPropertyMode, &eventMode, false);
    m_eventMode = static_cast<unsigned>(eventMode);
    if (IsEvent3D())
    {
        const FMOD::Result read =
            m_event->getPropertyByIndex(FMOD::EventProperty3DMaxDistance, &m_properties.fRolloffRange, false);
        if (read != FMOD::OK)
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Sound error %x\n", read);
        m_event->getPropertyByIndex(FMOD::EventPropertyDopplerScale, &m_dopplerScale, false);
    }
    m_listenerDistance = 0.0f;
    // The user data is a raw pointer back to this instance; Release and the next Init clear it
    // before they let go of the handle.
    if (m_nonBlocking)
        m_event->setUserData(this);
    // Stays 0 when the event has no such property, which leaves it unmanaged. A managed event
    // returns before ReadDucking and so gets no duckers.
    int managed = 0;
    if (m_event->getProperty("managed", &managed, false) == FMOD::OK && managed != 0 && IsEvent3D())
    {
        m_managed = true;
        m_event->getPropertyByIndex(FMOD::EventPropertyMaxPlaybacks, &m_maxPlaybacks, false);
        if (auto* found = engine->m_managedSounds.Find(m_eventName))
            found->second->PushBack(this);
        else
        {
            auto* list = new TDynArray<CSoundInstance*>();
            list->Reserve(2);
            list->PushBack(this);
            engine->m_managedSounds.Insert(m_eventName, list);
        }
        return true;
    }
    ReadDucking();
    return true;
}

// The event's "#duck1" to "#duck8" rules; the first missing number ends them.
void CSoundInstance::ReadDucking()
{
    for (int n = 1; n <= MaxDuckingRules; ++n)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "%s%d", "#duck", n);
        char* text = nullptr;
        if (m_event->getProperty(name, &text, false) != FMOD::OK)
            break;
        CSoundDucking* ducker = CSoundEngine::ParseDucking(String(text), -2, false);
        if (m_categoryName == String("guiVO"))
            ducker->fScale = VVOVolume.GetFloat();
        m_duckers.PushBack(ducker);
        if (!GSoundEngine->m_duckingInstances.Contains(this))
            GSoundEngine->m_duckingInstances.PushBack(this);
    }
}

// The members are written only after both calls succeed, so m_event and m_eventId describe the
// same play; OwnEvent relies on that pairing.
bool CSoundInstance::GetEventInstance()
{
    FMOD::EventSystem* system = GSoundEngine->GetEventSystem();
    if (!system)
        return false;
    const unsigned mode = m_nonBlocking ? FMOD::EventModeNonBlocking : FMOD::EventModeDefault;
    FMOD::Event* event = nullptr;
    unsigned id = 0;
    if (system->getEvent(m_eventName.c_str(), mode, &event) != FMOD::OK || event->getId(&id) != FMOD::OK)
        return false;
    m_event = event;
    m_eventId = id;
    return true;
}

// Compares the id the handle reports now with the one stored at binding. If that was 41 and the
// handle now reads 57, the answer is null although m_event is still set, so testing m_event alone
// does not show ownership.
FMOD::Event* CSoundInstance::OwnEvent() const
{
    unsigned id = 0;
    if (!m_event || m_event->getId(&id) != FMOD::OK || id != m_eventId)
        return nullptr;
    return m_event;
}

void CSoundInstance::DropMovedEvent()
{
    if (m_event && !OwnEvent())
    {
        m_event = nullptr;
        m_eventId = 0;
    }
}

bool CSoundInstance::ReadValidState(unsigned& state) const
{
    FMOD::Event* event = OwnEvent();
    return event && event->getState(&state) == FMOD::OK && !(state & FMOD::EventStateError);
}

bool CSoundInstance::IsEventValid(bool handleOnly) const
{
    if (handleOnly)
        return OwnEvent() != nullptr;
    unsigned state = 0;
    return ReadValidState(state);
}

bool CSoundInstance::IsEvent3D() const { return (m_eventMode & FMOD::EventMode3D) != 0; }

unsigned int CSoundInstance::GetId() const { return OwnEvent() ? m_eventId : 0; }

void CSoundInstance::Activate()
{
    if (!GSoundEngine->m_activeSounds.Contains(this))
        GSoundEngine->m_activeSounds.PushBack(this);
}

void CSoundInstance::Deactivate(bool force)
{
    if (m_forget && !force)
        return;
    GSoundEngine->m_activeSounds.Remove(this);
}

void CSoundInstance::DestroyEntity() { GSoundEngineWorld.Get().DestroyEntity(m_entityId); }

void CSoundInstance::SetEntity(unsigned int entityId)
{
    if (m_entityId != 0)
        DestroyEntity();
    m_entityId = entityId;
    if (entityId == 0)
        return;
    ISoundEngineWorld& world = GSoundEngineWorld.Get();
    Vec3 position;
    // An id without a readable position is dropped, so Update does not try to follow it; the sound
    // keeps the place it had.
    if (!world.GetEntityPosition(entityId, position))
    {
        m_entityId = 0;
        return;
    }
    m_position = position;
    if (FMOD::Event* event = OwnEvent())
    {
        const FMOD::Vector at{position.x, position.y, position.z};
        event->set3DAttributes(&at, nullptr, nullptr);
    }
    world.MarkSoundEntity(entityId);
}

// Stop needs the handle, so it runs before m_event is cleared. Afterwards the instance still
// exists and stays in the engine's instance and ducking lists; with its duckers gone,
// IsFinishedDucking answers true. The result is 0 in every case.
int CSoundInstance::Release()
{
    Stop();
    // A handle that went to another play keeps that play's user data.
    if (FMOD::Event* own = OwnEvent())
        own->setUserData(nullptr);
    m_event = nullptr;
    m_eventId = 0;
    if (m_entityId != 0)
        DestroyEntity();
    for (CSoundDucking* ducker : m_duckers)
        delete ducker;
    m_duckers.Clear();
    GSoundEngine->m_activeSounds.Remove(this);
    return 0;
}

bool CSoundInstance::FreeEventData(bool waitUntilReady)
{
    if (!IsEventValid(false))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "error free event data res = %s\n", m_eventName.c_str());
        return false;
    }
    FMOD::EventGroup* group = nullptr;
    if (m_event->getParentGroup(&group) != FMOD::OK)
        return false;
    return group->freeEventData(m_event, waitUntilReady) == FMOD::OK;
}

bool CSoundInstance::IsFinishedDucking() const
{
    for (const CSoundDucking* ducker : m_duckers)
    {
        if (!ducker->IsFinished())
            return false;
    }
    return true;
}

namespace
{
ISoundEngineWorld GNoSoundEngineWorld;
} // namespace

// constinit demands constant initialisation, so constructors of other static objects can already
// use the service, whatever the order of translation units. Until a world is installed, it refers
// to the default object above.
constinit TInstalledService<ISoundEngineWorld> GSoundEngineWorld{GNoSoundEngineWorld};
