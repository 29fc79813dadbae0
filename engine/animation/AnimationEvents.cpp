// Animation events: reading containers, the handlers' walks over their sorted
// events, the scheduled list and the cache. The delivery reaches the world
// and is compiled with it (AnimationEventsWorld.cpp).
//
// A handler's next index is the first event it has not passed: every walk
// starts there and stops at the first event beyond the time, so an update
// costs the events it passes plus one comparison.
#include "engine/animation/AnimationEvents.h"

#include "core/base/Sort.h"
#include "core/files/FileSystem.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

#include <algorithm>
#include <cstring>

// Statics in the order they must be built: a container going at exit may
// still look at the scheduled list.
TDynArray<CAnimationEventsHandler::SScheduledEvent> CAnimationEventsHandler::s_scheduledEvents;
// Combined with ANIMATION_EVENT_SKIP_IF_NOT_FORCED in both OnProgressSet and UpdateProgress, but
// used alone in Deactivate. An event is held back when it shares at least one bit with the mask.
uint32_t CAnimationEventsHandler::s_globalSkipFlags = ANIMATION_EVENT_SKIP_NONE;
// Decides how DropScheduledEventsIf removes entries: marked in place while true, compacted while
// false.
bool CAnimationEventsHandler::s_delivering = false;
// Gives a handler without events something to walk, so m_container needs no null test. It is made
// shared so that TakeContainer and the handler's destructor do not delete it.
CAnimationEventsContainer CAnimationEventsHandler::NULL_EVENTS_CONTAINER(true);
CAnimationEventsCache GAnimationEventsCache;

namespace
{
// The last time an event may have on the normalised line unless it only
// fires when forced: strictly before the end.
constexpr float LastNormalisedTime = 0.9999f;
constexpr int32_t LastSoundLayer = 4;

// A missing type matches no name, so such an event ends up as KIND_SCRIPT in ReadEvent.
bool IsType(const char* type, const char* name) { return type && std::strcmp(type, name) == 0; }

// A play record from "Data"; null (no event) without a sound name.
SoundAnimationEvent* ReadPlaySound(const CScriptObject& data)
{
    const char* sound = data.GetString(GSQStr_Sound);
    if (!sound)
        return nullptr;
    SoundAnimationEvent* record = new SoundAnimationEvent();
    record->m_soundName = String(sound);
    // Each optional key is tested first so that an absent one leaves the default of
    // SoundAnimationEvent in force, such as volume 1 and range -1, instead of whatever a failed
    // read gives.
    if (data.Exist(GSQStr_Volume))
        record->m_volume = data.GetFloat(GSQStr_Volume);
    if (data.Exist(GSQStr_Pitch))
        record->m_pitch = data.GetFloat(GSQStr_Pitch);
    if (data.Exist(GSQStr_Probability))
        record->m_probability = data.GetFloat(GSQStr_Probability);
    // Voice sounds go to layer 0, unless the name only starts with the folder.
    if (sound[0] != '\0' && std::strstr(sound + 1, "/voice/"))
        record->m_layer = 0;
    if (data.Exist(GSQStr_BindToActor))
        record->m_bindToActor = data.GetBool(GSQStr_BindToActor);
    if (data.Exist(GSQStr_Attachment))
        if (const char* attachment = data.GetString(GSQStr_Attachment))
            record->m_attachmentName = String(attachment);
    if (data.Exist(GSQStr_DontPlayIfSoundsOnLayer))
        record->m_dontPlayIfSoundsOnLayer = data.GetBool(GSQStr_DontPlayIfSoundsOnLayer);
    // Comes after the voice test, so a layer given in the data replaces the 0 set there. Out of
    // range values are pulled in: 7 becomes 4 and -3 becomes -1.
    if (data.Exist(GSQStr_Layer))
        record->m_layer = std::clamp(data.GetInt(GSQStr_Layer), -1, LastSoundLayer);
    if (data.Exist(GSQStr_Range))
        record->m_range = data.GetFloat(GSQStr_Range);
    return record;
}

// Unlike ReadPlaySound it does not return null: a stop event needs no sound name, so ReadEvent
// keeps it even when its data names no layer.
SoundAnimationEvent* ReadStopSounds(const CScriptObject& data)
{
    SoundAnimationEvent* record = new SoundAnimationEvent();
    record->m_stop = 1;
    record->m_layer = -1; // every layer
    if (data.Exist(GSQStr_Layer))
        record->m_layer = data.GetInt(GSQStr_Layer);
    return record;
}
} // namespace

// --- CAnimationEventsContainer ---

CAnimationEventsContainer::CAnimationEventsContainer(bool shared)
    : m_shared(shared)
{
}

CAnimationEventsContainer::~CAnimationEventsContainer() { Clear(); }

void CAnimationEventsContainer::Clear()
{
    // The read times are empty too in this case, as ReadEvent appends to both arrays together.
    if (m_events.Empty())
        return;
    // Must precede the deletes: scheduled entries hold addresses of elements of m_events, which
    // are about to go along with their sound records.
    CAnimationEventsHandler::DropScheduledEvents(this);
    for (AnimationEvent& event : m_events)
        delete event.m_sound;
    m_events.Clear();
    m_readTimes.Clear();
}

void CAnimationEventsContainer::Initialize(const CScriptObject& events)
{
    Clear();
    // Marks the times as unscaled, so that the next SetAnimLen with a real length is not taken for
    // a repeat and skipped.
    m_animLength = -1.0f;
    for (int i = 0, count = events.GetSize(); i < count; ++i)
        ReadEvent(events.GetSubElement(i));
    // The handlers' binary search and their early stop both rely on this order. A heap sort does
    // not keep the script's order among events of equal time.
    HeapSort(m_events.begin(), m_events.end(), EventsOrder());
    // ReadEvent appended the read times in script order, so they are taken again from the sorted
    // events. This is only right before scaling, while m_time still holds the normalised value.
    for (uint32_t i = 0; i < m_events.Count(); ++i)
        m_readTimes[i] = m_events[i].m_time;
}

void CAnimationEventsContainer::InitializeWithCustomData(const CScriptObject& events, const CScriptObject& custom,
                                                         float length)
{
    CScriptObject clones = CScriptObject::CreateArray(0);
    for (int i = 0, count = events.GetSize(); i < count; ++i)
    {
        // The custom keys are written into deep clones, which leaves the script's own event tables
        // unchanged for other users.
        CScriptObject clone = events.GetSubElement(i).DeepClone();
        if (clone.IsNull(GSQStr_Data))
            clone.SetValue(GSQStr_Data, CScriptObject::CreateTable());
        // Custom keys go to the top level of the event table and replace keys of the same name,
        // including "Data" itself, rather than being merged into it.
        CScriptObjectIteration it(custom);
        while (it.Next())
            clone.SetValue(it.m_key, it.m_value);
        clones.ArrayPush(clone);
    }
    Initialize(clones);
    SetAnimLen(length);
}

void CAnimationEventsContainer::ReinitializeEvents(const CScriptObject& events)
{
    // Saved first because Initialize resets the length to -1. If the container was never scaled,
    // SetAnimLen then sees -1 again and leaves the times normalised.
    const float length = m_animLength;
    Initialize(events);
    SetAnimLen(length);
}

void CAnimationEventsContainer::ReadEvent(const CScriptObject& table)
{
    AnimationEvent event;
    event.m_time = table.GetFloat(GSQStr_time);
    const char* type = table.GetString(GSQStr_type);
    event.m_forceOnDeactivation = table.GetBool(GSQStr_ForceOnDeactivation);
    if (table.GetBool(GSQStr_SkipOnFastForward))
        event.m_skipFlags |= ANIMATION_EVENT_SKIP_FAST_FORWARD;
    // Such an event is put at exactly 1.0 whatever time it was given. Other events are capped at
    // 0.9999, so it sorts behind them. It also needs ForceOnDeactivation to fire, since the forced
    // walk tests that flag. For the others, a time of 1.5 becomes 0.9999 and -0.2 becomes 0.
    if (table.GetBool(GSQStr_SkipIfNotForced))
    {
        event.m_skipFlags |= ANIMATION_EVENT_SKIP_IF_NOT_FORCED;
        event.m_time = 1.0f;
    }
    else if (event.m_time >= 1.0f)
        event.m_time = LastNormalisedTime;
    else if (event.m_time < 0.0f)
        event.m_time = 0.0f;

    const bool play = IsType(type, "PlaySound");
    if (play || IsType(type, "StopSounds"))
    {
        const CScriptObject data = table.GetSubElement(GSQStr_Data);
        event.m_sound = play ? ReadPlaySound(data) : ReadStopSounds(data);
        // Leaves before either array has grown, so m_events and m_readTimes stay parallel.
        if (!event.m_sound)
            return;
        event.m_kind = KIND_SOUND;
        // Sound events carry this bit whether or not the script asked for it, so the global fast
        // forward flag silences them all.
        event.m_skipFlags |= ANIMATION_EVENT_SKIP_FAST_FORWARD;
    }
    else
    {
        event.m_kind = IsType(type, "IK_Control") ? KIND_IK : IsType(type, "Look_Control") ? KIND_LOOK_AT : KIND_SCRIPT;
        // Keeps the whole event table, not just its "Data".
        event.m_data = table;
    }
    // The pushed copy takes over m_sound. AnimationEvent has no destructor that frees it, so the
    // local one going out of scope does no harm; Clear deletes the record.
    m_readTimes.PushBack(event.m_time);
    m_events.PushBack(event);
}

void CAnimationEventsContainer::SetAnimLen(float length)
{
    if (length == m_animLength)
        return;
    // Starts from the read times, not the current ones: 0.5 gives 1.0 at length 2, and 2.0 when
    // the length then becomes 4. A positive length keeps the sort order, so next indices held by
    // handlers still point at the same events.
    for (uint32_t i = 0; i < m_events.Count(); ++i)
        m_events[i].m_time = m_readTimes[i] * length;
    m_animLength = length;
}

// --- CAnimationEventsHandler ---

CAnimationEventsHandler::CAnimationEventsHandler(int receiverId, unsigned entityId, CAnimNodeAnimation* node,
                                                 float length)
    : m_container(&NULL_EVENTS_CONTAINER)
    , m_receiverId(receiverId)
    , m_entityId(entityId)
    , m_node(node)
    , m_length(length)
{
}

CAnimationEventsHandler::~CAnimationEventsHandler()
{
    // Needed even when the container lives on: entries from a shared container would otherwise
    // keep naming this handler after it is gone.
    DropScheduledEventsIf([this](const SScheduledEvent& e) { return e.m_handler == this; });
    if (m_ownsContainer)
        delete m_container;
}

void CAnimationEventsHandler::TakeContainer(CAnimationEventsContainer* container)
{
    // Being given the container already held must not delete it. Only the active flag is cleared
    // then, and the next OnProgressSet finds the index afresh.
    if (container != m_container)
    {
        if (m_ownsContainer)
            delete m_container;
        m_container = container;
        m_ownsContainer = !container->IsShared();
        m_nextIndex = 0; // an index into the old events means nothing here
    }
    m_active = false;
}

void CAnimationEventsHandler::AssignContainer(const String& name, const CScriptObject& owner)
{
    // A leaf without control has no length: scaling by 0 would collapse the
    // times of every user of the shared container.
    const bool scale = m_length > 0.0f;
    // A name cached with a null container, as FindOrCreateContainer leaves after a failed read,
    // counts as not found here. The owner's events are then read and AddContainer replaces the
    // null.
    if (CAnimationEventsContainer* cached = GAnimationEventsCache.FindContainer(name))
    {
        if (scale)
            cached->SetAnimLen(m_length);
        TakeContainer(cached);
        return;
    }
    const CScriptObject events = owner.GetSubElement(GSQStr_Events);
    // Nothing is cached for an owner without events, so the next handler with this name looks at
    // its own owner again.
    if (events.GetSize() < 1)
    {
        m_active = false;
        return;
    }
    CAnimationEventsContainer* container = new CAnimationEventsContainer(true);
    container->Initialize(events);
    if (scale)
        container->SetAnimLen(m_length);
    GAnimationEventsCache.AddContainer(name, container);
    TakeContainer(container);
}

void CAnimationEventsHandler::AssignCustomContainer(CAnimationEventsContainer* container)
{
    TakeContainer(container ? container : &NULL_EVENTS_CONTAINER);
}

void CAnimationEventsHandler::Fire(const CAnimationEventsContainer::AnimationEvent& event)
{
    // Stores the address of the event, so callers must pass an element of the container's own
    // array, never a local copy.
    s_scheduledEvents.PushBack(SScheduledEvent{m_receiverId, m_entityId, &event, m_node, m_container, this});
}

// Does not move m_nextIndex. Both callers set it right afterwards; otherwise a second call would
// schedule the same events again.
void CAnimationEventsHandler::FireForcedToEnd(uint32_t mask)
{
    const TDynArray<CAnimationEventsContainer::AnimationEvent>& events = m_container->GetEvents();
    for (uint32_t i = uint32_t(std::max(m_nextIndex, 0)); i < events.Count(); ++i)
        if (events[i].m_forceOnDeactivation && !(events[i].m_skipFlags & mask))
            Fire(events[i]);
}

// A jump fires only forced events among those it skips. With events at 0.5, 1.0 and 1.5, a jump
// from 0.7 to 1.2 passes 1.0, which fires only if forced. A jump back to 0.3 treats 1.5 as left
// behind, fires it if forced, and makes 0.5 the next event.
void CAnimationEventsHandler::OnProgressSet(float t)
{
    const TDynArray<CAnimationEventsContainer::AnimationEvent>& events = m_container->GetEvents();
    const auto firstAtOrAfter = [&events](float time)
    {
        const auto* found = std::lower_bound(events.begin(), events.end(), time,
                                             [](const CAnimationEventsContainer::AnimationEvent& e, float value)
                                             { return e.m_time < value; });
        return int(found - events.begin());
    };
    if (!m_active)
    {
        // The baseline: what lies before t is skipped without a trace.
        m_lastProgress = t;
        m_active = true;
        m_nextIndex = firstAtOrAfter(t);
        return;
    }
    const uint32_t mask = s_globalSkipFlags | ANIMATION_EVENT_SKIP_IF_NOT_FORCED;
    if (t < m_lastProgress)
    {
        FireForcedToEnd(mask);
        m_nextIndex = firstAtOrAfter(t);
    }
    else
    {
        // Strictly less than t: an event exactly at t is not passed, so the next UpdateProgress,
        // which includes its end, still fires it.
        for (; m_nextIndex < int(events.Count()) && events[m_nextIndex].m_time < t; ++m_nextIndex)
            if (events[m_nextIndex].m_forceOnDeactivation && !(events[m_nextIndex].m_skipFlags & mask))
                Fire(events[m_nextIndex]);
    }
    m_lastProgress = t;
}

void CAnimationEventsHandler::UpdateProgress(float t)
{
    const TDynArray<CAnimationEventsContainer::AnimationEvent>& events = m_container->GetEvents();
    const uint32_t mask = s_globalSkipFlags | ANIMATION_EVENT_SKIP_IF_NOT_FORCED;
    const auto passUpTo = [&](float end)
    {
        for (; m_nextIndex < int(events.Count()) && events[m_nextIndex].m_time <= end; ++m_nextIndex)
            if (!(events[m_nextIndex].m_skipFlags & mask))
                Fire(events[m_nextIndex]);
    };
    if (t < m_lastProgress)
    {
        // Wrapped: the rest of the line first, in one pass that ends whatever
        // the last progress was.
        passUpTo(m_length);
        m_lastProgress = 0.0f;
        m_nextIndex = 0;
    }
    passUpTo(t);
    m_lastProgress = t;
}

void CAnimationEventsHandler::Deactivate()
{
    m_active = false;
    // Only the global bits: events that fire only when forced fire here.
    FireForcedToEnd(s_globalSkipFlags);
    // Puts the index past the last event, so a second Deactivate without a jump in between fires
    // nothing.
    m_nextIndex = int(m_container->GetEvents().Count());
}

// Outside a delivery the kept entries are moved down in order: dropping A from A, B, A, C leaves
// B, C and a count of 2. During one, neither count nor positions change.
template <class TMatch>
void CAnimationEventsHandler::DropScheduledEventsIf(TMatch match)
{
    if (s_delivering)
    {
        // The delivery walks the list by index: mark, it clears at the end.
        for (SScheduledEvent& scheduled : s_scheduledEvents)
            if (scheduled.m_event && match(scheduled))
                scheduled.m_event = nullptr;
        return;
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < s_scheduledEvents.Count(); ++i)
        if (!match(s_scheduledEvents[i]))
            s_scheduledEvents[kept++] = s_scheduledEvents[i];
    s_scheduledEvents.Resize(kept);
}

void CAnimationEventsHandler::DropScheduledEvents(const CAnimationEventsContainer* container)
{
    // Compares addresses without following them, so it can be called while the container is being
    // destroyed, as Clear does.
    DropScheduledEventsIf([container](const SScheduledEvent& e) { return e.m_container == container; });
}

void CAnimationEventsHandler::DropScheduledEvents(const CAnimNodeAnimation* node)
{
    DropScheduledEventsIf([node](const SScheduledEvent& e) { return e.m_node == node; });
}

// --- CAnimationEventsCache ---

namespace
{
// Runs the events file of a cached name; null when it is missing or fails.
CScriptObject RunEventsFile(const String& name)
{
    const String file = name.ToPathNoExt() + ".nut";
    CScriptObject value;
    if (!GFileSystem.IsFileExisting(file) || !GSquirrel.RunScript(file.c_str(), true, &value))
        return CScriptObject();
    return value;
}
} // namespace

// Containers still in the map at this point are not freed; that is the task of Shutdown, which has
// to run earlier.
CAnimationEventsCache::~CAnimationEventsCache() { m_containers.Clear(); }

// Null has two meanings: the name has no entry, or its entry records that no events could be read.
CAnimationEventsContainer* CAnimationEventsCache::FindContainer(const String& name) const
{
    const auto* found = m_containers.Find(name);
    return found ? found->second : nullptr;
}

void CAnimationEventsCache::AddContainer(const String& name, CAnimationEventsContainer* container)
{
    m_containers.Insert(name, container);
}

CAnimationEventsContainer* CAnimationEventsCache::FindOrCreateContainer(const String& name, float length)
{
    // An existing entry is returned as it is, null included, and length is ignored: only a new
    // container is scaled here.
    if (const auto* found = m_containers.Find(name))
        return found->second;
    CAnimationEventsContainer* container = nullptr;
    const CScriptObject value = RunEventsFile(name);
    if (!value.IsNull())
    {
        container = new CAnimationEventsContainer(true);
        container->Initialize(value.GetSubElement(GSQStr_Events));
        container->SetAnimLen(length);
    }
    // Null is stored as well, so a missing or failing events file is not tried again on every
    // call.
    m_containers.Insert(name, container);
    return container;
}

void CAnimationEventsCache::RefreshContainer(const String& name)
{
    CAnimationEventsContainer* container = FindContainer(name);
    if (!container)
        return;
    const CScriptObject value = RunEventsFile(name);
    // Re-reads into the same container object, so handlers that hold its address keep a valid
    // pointer. If the file is missing or fails, the old events stay in force.
    if (!value.IsNull())
        container->ReinitializeEvents(value.GetSubElement(GSQStr_Events));
}

void CAnimationEventsCache::Shutdown()
{
    // Null entries are harmless to delete. Each deleted container first drops its scheduled events
    // through Clear. Handlers still holding one may be destroyed later, as they leave shared
    // containers alone, but must not walk its events any more.
    for (TMap<String, CAnimationEventsContainer*>::iterator it(m_containers); !it.IsEnd(); ++it)
        delete it->second;
    m_containers.Clear();
}
