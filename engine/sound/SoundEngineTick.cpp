// The engine's write bracket, its categories, pausing, game modes and
// loading states, and the per-frame tick with the deletion of finished
// play-and-forget instances after the transform tick.

#include "engine/sound/SoundEngine.h"

#include "core/log/Assert.h"
#include "engine/sound/SoundDucking.h"
#include "engine/sound/SoundEngineHost.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundVars.h"
#include "platform/soundevent/SoundEvents.h"

#include <mutex>

namespace
{
// Both are started as events and later found again by the same name to be released.
constexpr const char* GamePausedEvent = "global/category_ducking/gamepaused";
constexpr const char* MovieEvent = "global/category_ducking/gamepausedMovie";

// The engine lock, and how deep this thread holds it; a negative depth
// counts unmarks that no mark opened.
std::recursive_mutex GSoundWriteLock;
thread_local int GSoundWriteDepth = 0;
} // namespace

void CSoundEngine::MarkForWrite()
{
    // The lock is recursive, so marks may nest on one thread, each with its own unmark. An unmark
    // at depth 0 goes to -1 and unlocks nothing; the mark that follows locks nothing and returns
    // to 0, so the pair stays balanced.
    if (GSoundWriteDepth >= 0)
        GSoundWriteLock.lock();
    ++GSoundWriteDepth;
}

void CSoundEngine::UnmarkForWrite()
{
    --GSoundWriteDepth;
    if (GSoundWriteDepth >= 0)
        GSoundWriteLock.unlock();
}

// The depth is kept per thread, so this tells only whether the calling thread holds the bracket.
bool CSoundEngine::ThreadCheck() { return GSoundWriteDepth > 0; }

bool CSoundEngine::SetCategoryVolume(const char* category, float volume)
{
    if (!category)
        return false;
    float* entry = nullptr;
    if (auto* found = m_categoryUserVolumes.Find(String(category)))
        entry = &found->second;
    // Only categories already in the map are accepted. The value is clamped and stored; nothing is
    // sent to the event system here.
    if (!entry)
        return false;
    *entry = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    return true;
}

void CSoundEngine::SetGlobalVolume()
{
    const float volume = VSoundVolume.GetFloat();
    if (!m_eventSystem || volume == m_masterVolume)
        return;
    FMOD::EventCategory* master = nullptr;
    // The volume is remembered only after it was set, so a failed attempt is repeated on the next
    // Tick.
    if (m_eventSystem->getCategory("master", &master) == FMOD::OK && master->setVolume(volume) == FMOD::OK)
        m_masterVolume = volume;
}

bool CSoundEngine::SetPaused(bool paused)
{
    if (m_paused == paused)
        return true;
    // Stored even without an event system, so the paused state is known either way.
    m_paused = paused;
    if (!m_eventSystem)
        return true;
    const String music("music");
    const String gui("gui");
    // The keys of the ducking volumes serve as the list of categories. Music and gui are left
    // running; PauseMusic and PauseGUI control them separately.
    for (const auto& entry : m_categoryDuckingVolumes)
    {
        if (entry.first == music || entry.first == gui)
            continue;
        FMOD::EventCategory* category = nullptr;
        if (m_eventSystem->getCategory(entry.first.c_str(), &category) == FMOD::OK)
            category->setPaused(paused);
    }
    m_eventSystem->update();
    return true;
}

int CSoundEngine::PauseMusic(bool paused, bool withInterface)
{
    if (!m_eventSystem)
        return FMOD::ErrNotInitialized;
    FMOD::EventCategory* category = nullptr;
    FMOD::Result result = m_eventSystem->getCategory("music", &category);
    if (result == FMOD::OK)
        result = category->setPaused(paused);
    // With the interface included, the code returned is that of the gui category.
    if (withInterface)
        result = PauseGUI(paused);
    return result;
}

int CSoundEngine::PauseGUI(bool paused)
{
    if (!m_eventSystem)
        return FMOD::ErrNotInitialized;
    FMOD::EventCategory* category = nullptr;
    FMOD::Result result = m_eventSystem->getCategory("gui", &category);
    if (result == FMOD::OK)
        result = category->setPaused(paused);
    return result;
}

void CSoundEngine::SetGameMode(bool paused)
{
    // While a loading state is active, a request to unpause is ignored.
    if (m_loadingState > 0 && !paused)
        return;
    const String name(GamePausedEvent);
    for (CSoundInstance* instance : m_instances)
    {
        // If the pause event already plays, a repeated pause must not restart it.
        if (instance->GetEventName() == name && instance->IsPlaying(false) && paused)
            return;
    }
    ReleaseSoundByName(GamePausedEvent);
    if (paused)
    {
        CSoundInstance* instance = PlayAndForget(GamePausedEvent, nullptr, false, false);
        SetPaused(true);
        // Without this the tick would delete the instance once it falls silent; now it lives until
        // it is released by name.
        if (instance)
            instance->m_forget = false;
    }
    else
        SetPaused(false);
}

// Releases the instances of name and starts one again that lives until it
// is released by name.
void CSoundEngine::ReleaseAndRestart(const char* name)
{
    ReleaseSoundByName(name);
    if (CSoundInstance* instance = PlayAndForget(name, nullptr, false, false))
        instance->m_forget = false;
}

void CSoundEngine::SetLoadingState(int state)
{
    if (state == m_loadingState)
        return;
    // Must be stored before the switch, because SetGameMode reads it: with the old state still in
    // place, case 0 could not unpause.
    m_loadingState = state;
    switch (state)
    {
        case 0:
            SetGameMode(false);
            ReleaseSoundByName(MovieEvent);
            break;
        case 1:
            for (CSoundInstance* instance : m_instances)
            {
                if (!instance->GetEvent())
                    continue;
                instance->m_stopRequested = true;
                instance->GetEvent()->stop(true);
            }
            SetGameMode(true);
            // Moves the ducking on by 1.0 in one step, where Tick passes the frame's dt.
            UpdateDucking(1.0f);
            break;
        case 2:
            for (CSoundInstance* instance : m_instances)
            {
                if (instance->GetEvent())
                    instance->GetEvent()->setVolume(instance->GetVolume());
            }
            SetGameMode(true);
            UpdateDucking(1.0f);
            break;
        case 3: ReleaseAndRestart(MovieEvent); break;
        case 4:
            SetGameMode(true);
            UpdateDucking(1.0f);
            break;
        case 5: SetGameMode(true); break;
        default: break;
    }
}

// Audible: the start waits for a load; a non-blocking event plays; or it
// plays with channels and no stop was asked. The playing flag also stays
// set for a blocking one that still plays its stop.
void CSoundEngine::TickInstance(CSoundInstance* instance, float dt)
{
    // A pending non-blocking start is tried again on each tick, and the rest of the tick is
    // skipped for it.
    if (instance->m_nonBlocking && instance->m_startPending)
    {
        instance->Play();
        return;
    }
    instance->WaitingToEndSetPosition();
    unsigned state = 0;
    bool audible = false;
    bool playing = false;
    FMOD::Event* event = instance->GetEvent();
    if (event && event->getState(&state) == FMOD::OK && !(state & FMOD::EventStateError))
    {
        const bool sounding = (state & FMOD::EventStatePlaying) && (state & FMOD::EventStateChannelsActive);
        audible = instance->m_startPending || (instance->m_nonBlocking && (state & FMOD::EventStatePlaying)) ||
                  (!instance->m_nonBlocking && sounding && !instance->m_stopRequested);
        // A blocking event that was told to stop but still has channels is not audible, yet
        // m_playing stays true.
        playing = audible || (!instance->m_nonBlocking && sounding);
    }
    instance->m_playing = playing;
    // Silent instances that are kept still get their Update. Play-and-forget ones wait until their
    // ducking has finished, then are queued once; a second entry would mean a second delete.
    if (audible)
    {
        instance->Update(dt);
        Vec3 unused;
        instance->CalculateDoppler(dt, m_listenerPosition, unused);
        UpdateDuckingOfSound(instance);
    }
    else if (!instance->m_forget)
        instance->Update(dt);
    else if (instance->IsFinishedDucking() && !m_deletionQueue.Contains(instance))
        m_deletionQueue.PushBack(instance);
}

void CSoundEngine::Tick(float dt, const Quaternion& rotation, const Vec3& position)
{
    if (!m_eventSystem)
        return;
    ++m_tickCount;
    // An instance freed without leaving the lists would be ticked after its end.
    IRONVALE_ASSERT(ListsHoldOnlyListedInstances());
    SetGlobalVolume();
    m_audibleCounts.Clear();
    // Count is read on each pass, so the index stays in bounds if ticking an instance changes the
    // list.
    for (uint32_t i = 0; i < m_activeSounds.Count(); ++i)
    {
        if (CSoundInstance* instance = m_activeSounds[i])
            TickInstance(instance, dt);
    }
    StoreSoundPositions();
    // The instances above were ticked with the listener position of the previous tick; the new one
    // takes effect only from here.
    m_previousListenerPosition = m_listenerPosition;
    m_listenerPosition = position;
    const float w = rotation.w;
    const float x = rotation.x;
    const float y = rotation.y;
    const float z = rotation.z;
    // The axes -Z and +Y turned by the conjugate of rotation, which must be of unit length. The
    // identity (w = 1) gives forward (0, 0, -1) and up (0, 1, 0).
    const FMOD::Vector forward{2.0f * (w * y - x * z), -2.0f * (w * x + y * z), 2.0f * (x * x + y * y) - 1.0f};
    const FMOD::Vector up{2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x)};
    const FMOD::Vector at{position.x, position.y, position.z};
    m_eventSystem->set3DListenerAttributes(0, &at, nullptr, &forward, &up);
    UpdateAudioVolumes();
    UpdateDucking(dt);
    UpdateReverbBlend(dt);
    UpdateMaxPlaybackFixedSounds();
    SetGlobalReverbInternal();
    // Comes last, so that the listener, ducking and reverb changes of this tick are handed over
    // together.
    m_eventSystem->update();
}

void CSoundEngine::PostTransformTick()
{
    for (uint32_t i = 0; i < m_deletionQueue.Count(); ++i)
    {
        // The slot is blanked before the delete. Were the pointer still there, the destructor's
        // removal would shift the list and the loop would pass over the next entry.
        CSoundInstance* instance = m_deletionQueue[i];
        // The destructor takes the instance out of the queue itself.
        m_deletionQueue[i] = nullptr;
        delete instance;
    }
    m_deletionQueue.Clear();
}

void CSoundEngine::SetListenerVelocity(const Vec3& velocity)
{
    if (m_eventSystem)
        m_listenerVelocity = velocity;
}
