// The engine's instance lists, the operations by event name, on every
// instance and by id, play-and-forget instances, and the ducking rules'
// parser. Lists keep insertion order; names compare as interned Strings.

#include "engine/sound/SoundEngine.h"

#include "core/log/Assert.h"
#include "engine/sound/SoundDucking.h"
#include "engine/sound/SoundInstance.h"
#include "platform/soundevent/SoundEvents.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Whether the first Length() characters of text equal name.
bool IsLeadingPartOf(const String& name, const char* text)
{
    // The String is the prefix and text the longer side: "music" leads "music/combat", but
    // "music/combat" does not lead "music". A name of length 0 compares nothing and matches every
    // text.
    return std::strncmp(text, name.c_str(), static_cast<size_t>(name.Length())) == 0;
}

// The text between two indices, trimmed of blanks at both ends.
String Trimmed(const char* text, int from, int to)
{
    // Only spaces are cut, not tabs. A range of blanks ends with from equal to to and gives an
    // empty String. Callers must pass from no greater than to, as the difference is cast to an
    // unsigned length.
    while (from < to && text[from] == ' ')
        ++from;
    while (to > from && text[to - 1] == ' ')
        --to;
    return String(std::string(text + from, static_cast<size_t>(to - from)).c_str());
}

// The index of the first ',' after index from (-1 when none).
int NextComma(const char* text, int from)
{
    // The character at from is itself examined, so a caller moving on from a comma passes that
    // comma's index plus one. A negative from searches from the beginning.
    const char* found = std::strchr(text + (from < 0 ? 0 : from), ',');
    return found ? static_cast<int>(found - text) : -1;
}
} // namespace

void CSoundEngine::AddSound(CSoundInstance* instance)
{
    // Listed twice, an instance would be ticked twice and freed twice.
    IRONVALE_ASSERT(instance && !m_instances.Contains(instance));
    m_instances.PushBack(instance);
}

void CSoundEngine::RemoveSound(CSoundInstance* instance)
{
    IRONVALE_ASSERT(m_instances.Contains(instance));
    m_instances.Remove(instance);
}

// Each non-null pointer in the active, ducking and deletion lists must also be in m_instances.
// Null slots are allowed, since PostTransformTick blanks a slot before it deletes the instance.
// Tick asserts this before it touches the active list.
bool CSoundEngine::ListsHoldOnlyListedInstances() const
{
    auto listed = [this](const TDynArray<CSoundInstance*>& list)
    {
        for (const CSoundInstance* instance : list)
        {
            if (instance && !m_instances.Contains(const_cast<CSoundInstance*>(instance)))
                return false;
        }
        return true;
    };
    return listed(m_activeSounds) && listed(m_duckingInstances) && listed(m_deletionQueue);
}

float CSoundEngine::GetLastTimePlayingByName(String name) const
{
    // Stays at -1 when no active instance of the name has started. Only the active list is
    // searched here, while the other lookups by name walk m_instances.
    float latest = -1.0f;
    for (const CSoundInstance* instance : m_activeSounds)
    {
        if (instance->GetEventName() == name && instance->GetStartTime() > latest)
            latest = instance->GetStartTime();
    }
    return latest;
}

int CSoundEngine::GetNumPlayingByName(String name)
{
    int count = 0;
    for (CSoundInstance* instance : m_instances)
    {
        if (instance->GetEventName() == name && instance->IsPlaying(true))
            ++count;
    }
    return count;
}

// True means that the request could be carried out, not that something matched; stopping and
// pausing by name answer the same way. Pointers to the released instances are invalid afterwards.
bool CSoundEngine::ReleaseSoundByName(const char* name)
{
    if (!m_eventSystem || !name)
        return false;
    const String wanted(name);
    // Count is read again on each pass because every delete shrinks the list. With matches in
    // slots 0 and 1, both are deleted while i stays at 0.
    for (uint32_t i = 0; i < m_instances.Count();)
    {
        // The destructor removes the entry: the index then holds the next.
        if (m_instances[i]->GetEventName() == wanted)
            delete m_instances[i];
        else
            ++i;
    }
    return true;
}

bool CSoundEngine::StopSoundByName(const char* name, bool immediately)
{
    if (!m_eventSystem || !name)
        return false;
    const String wanted(name);
    for (CSoundInstance* instance : m_instances)
    {
        if (instance->GetEventName() == wanted)
            immediately ? instance->StopImmid() : instance->Stop();
    }
    return true;
}

bool CSoundEngine::PauseSoundByName(const char* name, bool paused)
{
    if (!m_eventSystem || !name)
        return false;
    const String wanted(name);
    for (CSoundInstance* instance : m_instances)
    {
        if (instance->GetEventName() == wanted)
            instance->Pause(paused);
    }
    return true;
}

// The first instance of the name in list order decides; later ones of the same name are not looked
// at. With neverStartedCounts, a negative start time, the mark of an instance not started yet,
// counts as playing.
bool CSoundEngine::IsPlayingSoundByName(const char* name, bool neverStartedCounts)
{
    if (!m_eventSystem || !name)
        return false;
    const String wanted(name);
    for (CSoundInstance* instance : m_instances)
    {
        if (instance->GetEventName() != wanted)
            continue;
        if (neverStartedCounts && instance->GetStartTime() < 0.0f)
            return true;
        return instance->IsPlaying(true);
    }
    return false;
}

bool CSoundEngine::IsPlayingAny_SubStringInSoundName(const char* text)
{
    if (!m_eventSystem || !text)
        return false;
    for (CSoundInstance* instance : m_instances)
    {
        // The search is case-sensitive and finds text anywhere in the name: "door" matches
        // "world/door_open".
        if (instance->IsPlaying(true) && std::strstr(instance->GetEventName().c_str(), text))
            return true;
    }
    return false;
}

// Being listed is the whole test; neither the event nor its play state is consulted.
bool CSoundEngine::IsInitializedSoundByName(const char* name)
{
    if (!m_eventSystem || !name)
        return false;
    const String wanted(name);
    for (const CSoundInstance* instance : m_instances)
    {
        if (instance->GetEventName() == wanted)
            return true;
    }
    return false;
}

// False covers both an instance that is not waiting and a name with no instance at all. As above,
// the first match decides.
bool CSoundEngine::IsWaitingForLoadByName(const char* name)
{
    if (!m_eventSystem || !name)
        return false;
    const String wanted(name);
    for (const CSoundInstance* instance : m_instances)
    {
        if (instance->GetEventName() == wanted)
            return instance->IsWaitingForLoad();
    }
    return false;
}

// A null category stops every instance that has an event.
void CSoundEngine::StopAllSounds(bool immediately, const char* category)
{
    if (!m_eventSystem)
        return;
    for (CSoundInstance* instance : m_instances)
    {
        if (!instance->GetEvent() || (category && !IsLeadingPartOf(instance->GetCategoryName(), category)))
            continue;
        // TickInstance reads this flag: from then on a blocking event no longer counts as audible,
        // even while its stop still plays out.
        instance->m_stopRequested = true;
        instance->GetEvent()->stop(immediately);
    }
}

void CSoundEngine::StopAllSoundsExceptGUI(bool immediately)
{
    if (!m_eventSystem)
        return;
    const String gui("gui");
    for (CSoundInstance* instance : m_instances)
    {
        const String& category = instance->GetCategoryName();
        if (!instance->GetEvent() || category == gui || category.IsEmpty() || IsLeadingPartOf(category, "music") ||
            IsLeadingPartOf(category, "master"))
            continue;
        instance->m_stopRequested = true;
        instance->GetEvent()->stop(immediately);
    }
    // The event system is updated here at once; StopAllSounds leaves that to the next Tick.
    m_eventSystem->update();
}

// An id of 0 is refused without a lookup. The pause goes straight to the event and leaves the
// instance's m_halted as it was.
bool CSoundEngine::PauseById(unsigned int id, bool paused)
{
    FMOD::Event* event = nullptr;
    if (!m_eventSystem || id == 0 || m_eventSystem->getEventById(id, &event) != FMOD::OK)
        return false;
    return event->setPaused(paused) == FMOD::OK;
}

bool CSoundEngine::IsPlayingById(unsigned int id)
{
    FMOD::Event* event = nullptr;
    unsigned state = 0;
    if (!m_eventSystem || id == 0 || m_eventSystem->getEventById(id, &event) != FMOD::OK ||
        event->getState(&state) != FMOD::OK)
        return false;
    // An event that plays with active channels needs no further look. One without them may still
    // count, which only its instance can tell: its start is pending, or it is non-blocking and
    // already flagged as playing.
    if ((state & FMOD::EventStatePlaying) && (state & FMOD::EventStateChannelsActive))
        return true;
    void* data = nullptr;
    if (event->getUserData(&data) != FMOD::OK || !data)
        return false;
    // The event's user data is taken to be its CSoundInstance, so nothing else may be stored
    // there.
    const auto* instance = static_cast<const CSoundInstance*>(data);
    return instance->IsStartPending() || (instance->IsNonBlocking() && (state & FMOD::EventStatePlaying));
}

CSoundInstance* CSoundEngine::PlayAndForget(const char* name, Vec3* position, bool startPaused, bool justFail)
{
    if (!m_eventSystem)
        return nullptr;
    FMOD::Event* info = nullptr;
    // The info-only lookup lets justFail give up before an instance is created. With 4 instances
    // and 4 active the call returns null; with 3 active it goes on. It also goes on when the
    // lookup fails or the count of instances is 0.
    if (justFail && m_eventSystem->getEvent(name, FMOD::EventModeInfoOnly, &info) == FMOD::OK)
    {
        FMOD::EventInfo facts{};
        if (info->getInfo(nullptr, nullptr, &facts) == FMOD::OK && facts.instances > 0 &&
            facts.instances == facts.instancesactive)
            return nullptr;
    }
    auto* instance = new CSoundInstance();
    if (!instance->Init(name, false))
    {
        delete instance;
        return nullptr;
    }
    // The pause must come before Play, or the event would be heard before it is held. m_halted is
    // set only if the event really took the pause.
    if (startPaused && instance->IsEventValid(false) && instance->GetEvent()->setPaused(true) == FMOD::OK)
        instance->m_halted = true;
    // From here the instance belongs to the tick: once it is no longer audible and has finished
    // ducking, TickInstance queues it and PostTransformTick deletes it. The returned pointer is
    // good only until then, unless the caller clears m_forget, as SetGameMode does.
    instance->m_forget = true;
    if (position)
        instance->SetPosition(*position);
    instance->Play();
    return instance;
}

// Unlike PlayAndForget, this neither checks for free event instances nor offers a paused start.
// The result has the same limited lifetime.
CSoundInstance* CSoundEngine::PlayAndForgetAtPos(const char* name, float startSeconds, Vec3* position)
{
    if (!m_eventSystem)
        return nullptr;
    auto* instance = new CSoundInstance();
    if (!instance->Init(name, false))
    {
        delete instance;
        return nullptr;
    }
    instance->m_forget = true;
    if (position)
        instance->SetPosition(*position);
    instance->PlayAtPos(startSeconds, true, false);
    return instance;
}

float CSoundEngine::ConvertVolumeFromDecibels(float decibels)
{
    // -20 dB gives 0.1 and 0 dB gives 1. +6 dB would give about 2 and is capped at 1, while -80 dB
    // gives 0.0001, which falls under the threshold and becomes full silence.
    const float volume = std::pow(10.0f, decibels / 20.0f);
    if (volume <= 0.001f)
        return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

// Fields follow ", " separators: the character after each comma is
// skipped. An event rule reads target, dB, fade-in, hold, fade-out and an
// optional max duck time; a category rule starts after its source's comma
// and ends with an optional max category age.
CSoundDucking* CSoundEngine::ParseDucking(String text, int start, bool categoryRule)
{
    // For "sfx, music, -20, 1, 2, 3" with start 3, the commas found are at 10, 15, 18 and 21. That
    // gives target "music", volume 0.1, fade-in 1, hold 2 and fade-out 3; there is no fifth comma,
    // so no maximum is set. The caller owns the returned rule.
    auto* ducker = new CSoundDucking();
    const char* s = text.c_str();
    const int length = text.Length();
    // strtod stops at the comma that ends the field, so the number need not be cut out first. An
    // index at or past the end reads as 0.
    const auto number = [s, length](int from) { return from < length ? std::strtod(s + from, nullptr) : 0.0; };
    const int c1 = NextComma(s, start + 1);
    // With start at -2 or below, both the comma search and the target begin at index 0.
    if (c1 > 0)
        ducker->sCategory = Trimmed(s, start + 2 < 0 ? 0 : start + 2, c1);
    // Once a comma is missing, all later indices are -1 and their fields keep the defaults of
    // CSoundDucking.
    const int c2 = c1 > 0 ? NextComma(s, c1 + 1) : -1;
    if (c2 > 0)
        ducker->fVolume = ConvertVolumeFromDecibels(static_cast<float>(number(c1 + 2)));
    const int c3 = c2 > 0 ? NextComma(s, c2 + 1) : -1;
    if (c3 > 0)
        ducker->fFadeIn = static_cast<float>(number(c2 + 2));
    const int c4 = c3 > 0 ? NextComma(s, c3 + 1) : -1;
    if (c4 > 0)
        ducker->fHold = static_cast<float>(number(c3 + 2));
    const int c5 = c4 > 0 ? NextComma(s, c4 + 1) : -1;
    // The fade-out may be the last field, so it depends on the comma before it and not on one
    // after it.
    if (c4 > 0)
        ducker->fFadeOut = static_cast<float>(number(c4 + 2));
    if (c5 > 0)
    {
        const auto last = static_cast<float>(number(c5 + 2));
        if (categoryRule)
            ducker->fMaxCategoryAge = last;
        else
            ducker->fMaxDuckTime = ducker->fDuckTimeLeft = last;
    }
    return ducker;
}

// The category rules of the global group: "source, target, dB, ...".
void CSoundEngine::ReadCategoryRules()
{
    FMOD::EventGroup* group = nullptr;
    if (m_eventSystem->getGroup("global/category_ducking", false, &group) != FMOD::OK)
        return;
    int count = 0;
    // A failed count is treated as zero, so the loop below does not run.
    if (group->getNumProperties(&count) != FMOD::OK)
        count = 0;
    for (int i = 0; i < count; ++i)
    {
        char* value = nullptr;
        if (group->getPropertyByIndex(i, &value, true) != FMOD::OK || !value)
            continue;
        const char* comma = std::strchr(value, ',');
        // Without a comma, or with one in first place, there is no source to file the rule under,
        // so the entry is skipped.
        if (!comma || comma == value)
            continue;
        const int at = static_cast<int>(comma - value);
        const String source = Trimmed(value, 0, at);
        AppendCategoryRule(source, ParseDucking(String(value), at, true));
    }
}

// Takes ownership of the rule. The list of a source is created with its first rule, and further
// rules are appended without replacing earlier ones.
void CSoundEngine::AppendCategoryRule(const String& source, CSoundDucking* rule)
{
    auto* found = m_categoryRules.Find(source);
    TDynArray<CSoundDucking*>* list = found ? found->second : nullptr;
    if (!list)
    {
        list = new TDynArray<CSoundDucking*>();
        m_categoryRules.Insert(source, list);
    }
    list->PushBack(rule);
}

void CSoundEngine::AddCategoryCategoryDucking(const char* source, const char* target, float volume)
{
    if (!source || !target)
        return;
    auto* rule = new CSoundDucking();
    rule->sCategory = String(target);
    // This volume is linear already, unlike the decibels in a parsed rule. Calling again for the
    // same pair adds a second rule.
    rule->fVolume = volume;
    rule->fFadeIn = 2.0f;
    rule->fHold = 1.0f;
    rule->fFadeOut = 2.0f;
    AppendCategoryRule(String(source), rule);
}

// Drops every rule of the source, whether read from the event data or added by call. The rules go
// first, then their list, and the map entry last, because found points into the map.
void CSoundEngine::RemoveCategoryCategoryDucking(const char* source)
{
    if (!source)
        return;
    const String key(source);
    auto* found = m_categoryRules.Find(key);
    if (!found)
        return;
    for (CSoundDucking* rule : *found->second)
        delete rule;
    delete found->second;
    m_categoryRules.Erase(key);
}
