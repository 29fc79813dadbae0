// Projects, groups, events and categories: what the handles answer and the
// loading of a group's sounds.

#include "platform/soundevent/SoundEventInternal.h"

#include "core/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace SoundEvents;
using FMOD::Result;

namespace SoundEvents
{
// A longer authored fade-out (a damaged project) is cut to this.
constexpr double MaxFadeOutSeconds = 3600.0;

// Multiplies the volumes from this category up through its parents, so a pause or a volume change
// high in the tree reaches everything below it. A category at 0.5 under a parent at 0.8 answers
// 0.4.
float CLayerCategory::EffectiveVolume() const
{
    float volume = 1.0f;
    for (const CLayerCategory* category = this; category; category = category->m_parent)
    {
        // One paused ancestor silences the whole branch, whatever the volumes are.
        if (category->m_paused)
            return 0.0f;
        volume *= category->m_volume;
    }
    return volume;
}

// The authored values live in the project and are shared by the information handle and the pooled
// handles of the event. The reference is valid only while the project lives.
const SoundProjectFile::SEvent& CLayerEvent::Data() const { return m_project->m_data.m_events[m_eventIndex]; }

// Voices are given up before the channels and parameters go. The owning project must still exist
// here, because the system is reached through it.
CLayerEvent::~CLayerEvent()
{
    if (m_project && m_project->m_system)
        ReleaseVoices(*m_project->m_system, *this);
    for (CLayerChannel* channel : m_channels)
        SoundEventMemory::Destroy(channel);
    for (CLayerParameter* parameter : m_parameters)
        SoundEventMemory::Destroy(parameter);
}

// Returns a pooled handle to its authored or neutral state before it is handed out again.
// Position, user data, cursors and the playing flag are not touched here; TakeInstance sees to the
// playing flag and start() rewinds the cursors.
void CLayerEvent::ResetProperties()
{
    m_paused = false;
    m_loading = false;
    m_reverbSend = 1.0f;
    m_volume = 1.0f;
    // Pitch is the one property here that starts from the authored value, so m_project and
    // m_eventIndex must be set before this call.
    m_pitch = Data().m_pitch;
    m_maxDistanceScale = 1.0f;
    m_coneInside = 360.0f;
    m_coneOutside = 360.0f;
    m_coneOutsideVolume = 1.0f;
    m_occlusionDirect = 0.0f;
    m_occlusionReverb = 0.0f;
    m_orientation = FMOD::Vector{};
    // m_fadeFrames at 0 means that no fade-out runs. Without this reset, a handle taken over in
    // mid-fade would begin its next use attenuated.
    m_fadeLeft = 0;
    m_fadeFrames = 0;
    for (CLayerParameter* parameter : m_parameters)
        parameter->m_value = 0.0f;
    for (CLayerChannel* channel : m_channels)
        channel->m_levelsSet = false;
}

// Gain of a running fade-out as it will be the given number of frames from now, falling in a
// straight line to 0. With m_fadeFrames 48000, m_fadeLeft 24000 and frames 12000 the answer is
// 12000 / 48000 = 0.25.
float CLayerEvent::FadeGain(int frames) const
{
    if (!m_fadeFrames)
        return 1.0f;
    // Signed 64-bit arithmetic lets a look beyond the end of the fade go below zero and be cut to
    // 0.
    const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(m_fadeLeft) - frames);
    return static_cast<float>(static_cast<double>(left) / m_fadeFrames);
}

// A new handle of event with its channels and parameters; null without memory.
CLayerEvent* MakeInstance(CLayerProject* project, int event)
{
    auto* instance = SoundEventMemory::Make<CLayerEvent>();
    if (!instance)
        return nullptr;
    // The project and the index are set first, as the destructor and Data() depend on them, also
    // when the handle is destroyed halfway through this function.
    instance->m_project = project;
    instance->m_eventIndex = event;
    instance->m_channelGroup.m_event = instance;
    const SoundProjectFile::SEvent& data = project->m_data.m_events[event];
    for (size_t i = 0; i < data.m_sounds.size(); ++i)
    {
        auto* channel = SoundEventMemory::Make<CLayerChannel>();
        if (!channel)
        {
            // The destructor frees the channels already pushed, so a partly built handle needs no
            // other cleanup.
            SoundEventMemory::Destroy(instance);
            return nullptr;
        }
        // Each channel's sound carries a way back to its handle and its position in the event's
        // sound list. Channel i therefore has to stay paired with authored sound i.
        channel->m_sound.m_event = instance;
        channel->m_sound.m_index = static_cast<int>(i);
        instance->m_channels.push_back(channel);
    }
    // One voice slot per authored sound, in the same order as the channels.
    instance->m_voices.resize(data.m_sounds.size());
    for (size_t i = 0; i < data.m_parameters.size(); ++i)
    {
        auto* parameter = SoundEventMemory::Make<CLayerParameter>();
        if (!parameter)
        {
            SoundEventMemory::Destroy(instance);
            return nullptr;
        }
        // Parameters are kept in authored order; getParameter finds the name in the authored list
        // and uses the same index here.
        instance->m_parameters.push_back(parameter);
    }
    return instance;
}

// The project owns its groups, its information handles, its pools and its decoded sounds. The
// categories belong to the event system and may be shared with other projects, so they are left
// alone.
CLayerProject::~CLayerProject()
{
    for (CLayerGroup* group : m_groups)
        SoundEventMemory::Destroy(group);
    for (CLayerEvent* event : m_infoEvents)
        SoundEventMemory::Destroy(event);
    for (LayerVector<CLayerEvent*>& pool : m_instances)
    {
        for (CLayerEvent* event : pool)
            SoundEventMemory::Destroy(event);
    }
    // The sounds go last, after every handle has released its voices.
    for (size_t i = 0; i < m_sounds.size(); ++i)
        DropSound(i);
}

// Frees one decoded sound and marks its slot as not loaded, so that LoadGroupData will read it
// again.
void CLayerProject::DropSound(size_t index)
{
    // Several events may list the same sound, so a slot can already be empty when its turn comes.
    // The check also keeps m_system from being used in a project that was refused before it got a
    // system.
    if (!m_sounds[index])
        return;
    // The buffer is released while the decoded sound it was made for still exists.
    ReleaseBuffer(*m_system, *m_sounds[index]);
    SoundEventMemory::Destroy(m_sounds[index]);
    m_sounds[index] = nullptr;
}

// Builds the path from the innermost name outwards by putting each parent in front. A group
// "rifle" whose parent is "weapons" gives "weapons/rifle". The walk ends at the first negative
// parent index, so the parent links must not form a circle.
LayerString CLayerProject::GroupPath(int group) const
{
    LayerString path = m_data.m_groups[group].m_name;
    for (int parent = m_data.m_groups[group].m_parent; parent >= 0; parent = m_data.m_groups[parent].m_parent)
        path = m_data.m_groups[parent].m_name + "/" + path;
    return path;
}

// Compares the full path of each group with the given one, exactly and case-sensitively. It relies
// on m_groups having the same order as the authored group table. The project's own name is not
// part of the path.
CLayerGroup* CLayerProject::FindGroup(const char* path) const
{
    for (size_t i = 0; i < m_groups.size(); ++i)
    {
        if (GroupPath(static_cast<int>(i)) == path)
            return m_groups[i];
    }
    return nullptr;
}

// Reads and decodes the sounds used by the events of one group. What needs loading is decided slot
// by slot and not by m_loaded, so a repeated call reads only what is absent. Sounds loaded before
// a failure stay, and the next call goes on from there.
Result CLayerProject::LoadGroupData(int group, bool samplesOnly)
{
    for (const SoundProjectFile::SEvent& event : m_data.m_events)
    {
        if (event.m_group != static_cast<uint32_t>(group))
            continue;
        for (const SoundProjectFile::SEventSound& used : event.m_sounds)
        {
            const SoundProjectFile::SSound& sound = m_data.m_sounds[used.m_sound];
            // A sound shared by two events is read once. With samplesOnly, streamed sounds are
            // passed over and keep an empty slot until a full load.
            if (m_sounds[used.m_sound] || (samplesOnly && sound.m_stream))
                continue;
            // Each wave bank is a folder named after the bank with ".fsb" added. Folder "sounds/",
            // bank "guns" and file "shot.ogg" give "sounds/guns.fsb/shot.ogg".
            const LayerString path = m_folder + m_data.m_waveBanks[sound.m_waveBank] + ".fsb/" + sound.m_file;
            LayerVector<uint8_t> bytes;
            Result result = m_system->m_system.ReadFile(path.c_str(), bytes);
            auto* decoded = result == FMOD::OK ? SoundEventMemory::Make<SDecodedSound>() : nullptr;
            if (decoded)
                result = DecodeVorbis(bytes, *decoded, sound.m_stream);
            if (result != FMOD::OK)
            {
                GLogSystem.PrintF(nullptr, LOG_WARNING, "Sound %s cannot be read (%d)\n", path.c_str(), result);
                SoundEventMemory::Destroy(decoded);
                return result == FMOD::OK ? FMOD::ErrMemory : result;
            }
            m_sounds[used.m_sound] = decoded;
        }
    }
    // Set after a samplesOnly load too. That does not block the streams, since a later full load
    // looks at the slots again; getEvent uses the flag to choose between loading now and loading
    // at the next update.
    m_groups[group]->m_loaded = true;
    return FMOD::OK;
}

// Stops the handles of the group's events and frees the sounds those events list. The handles stay
// in their pools and keep their ids.
void CLayerProject::FreeGroupData(int group)
{
    for (size_t i = 0; i < m_data.m_events.size(); ++i)
    {
        const SoundProjectFile::SEvent& event = m_data.m_events[i];
        if (event.m_group != static_cast<uint32_t>(group))
            continue;
        for (CLayerEvent* instance : m_instances[i])
        {
            // The handle is stopped and its voices are released before the event's sounds are
            // dropped below.
            instance->m_playing = false;
            ReleaseVoices(*m_system, *instance);
        }
        for (const SoundProjectFile::SEventSound& used : event.m_sounds)
            DropSound(used.m_sound);
    }
    m_groups[group]->m_loaded = false;
}

// Every hand-out gives the handle a new id, so ids of earlier hand-outs
// find nothing.
CLayerEvent* CLayerProject::TakeInstance(int event)
{
    LayerVector<CLayerEvent*>& pool = m_instances[event];
    CLayerEvent* taken = nullptr;
    for (CLayerEvent* instance : pool)
    {
        if (!instance->m_playing)
        {
            taken = instance;
            break;
        }
    }
    // An authored limit of 0 counts as 1. The pool is therefore never empty when the third step
    // reads pool[0].
    const uint32_t most = m_data.m_events[event].m_maxPlaybacks;
    if (!taken && pool.size() < (most ? most : 1))
    {
        taken = MakeInstance(this, event);
        if (!taken)
            return nullptr;
        pool.push_back(taken);
    }
    if (!taken)
    {
        // With a limit of 2 and both handles playing with start orders 7 and 4, the one with 4 is
        // stopped and given to the new caller.
        taken = pool[0];
        for (CLayerEvent* instance : pool)
        {
            if (instance->m_startOrder < taken->m_startOrder)
                taken = instance;
        }
        taken->m_playing = false;
    }
    // Voices of the previous use go before the properties are reset, whichever of the three steps
    // found the handle.
    ReleaseVoices(*m_system, *taken);
    taken->ResetProperties();
    taken->m_id = ++m_system->m_lastId;
    // When the counter wraps round, 0 is skipped, because getEventById treats 0 as no event.
    if (taken->m_id == 0)
        taken->m_id = ++m_system->m_lastId;
    return taken;
}
} // namespace SoundEvents

namespace FMOD
{
// --- Category ---
Result EventCategory::getInfo(int* index, char** name)
{
    CLayerCategory* category = Cast(this);
    if (index)
        *index = category->m_index;
    if (name)
        *name = category->m_name.data();
    return OK;
}

Result EventCategory::setVolume(float volume)
{
    // Written as a negated comparison so that NaN is refused along with negative volumes. There is
    // no upper limit.
    if (!(volume >= 0.0f))
        return ErrInvalidParam;
    CLayerCategory* category = Cast(this);
    // The lock holds off the audio callback during the change.
    CDeviceLock lock(category->m_system);
    category->m_volume = volume;
    return OK;
}

Result EventCategory::getVolume(float* volume)
{
    if (!volume)
        return ErrInvalidParam;
    *volume = Cast(this)->m_volume;
    return OK;
}

Result EventCategory::setPaused(bool paused)
{
    CLayerCategory* category = Cast(this);
    CDeviceLock lock(category->m_system);
    category->m_paused = paused;
    return OK;
}

Result EventCategory::getPaused(bool* paused)
{
    if (!paused)
        return ErrInvalidParam;
    *paused = Cast(this)->m_paused;
    return OK;
}

// --- Group ---
Result EventGroup::getInfo(int* index, char** name)
{
    CLayerGroup* group = Cast(this);
    if (index)
        *index = group->m_index;
    if (name)
        *name = group->m_project->m_data.m_groups[group->m_index].m_name.data();
    return OK;
}

Result EventGroup::loadEventData(int resource, unsigned)
{
    CLayerGroup* group = Cast(this);
    CDeviceLock lock(group->m_project->m_system);
    // ResourceSamples leaves the streamed sounds unread; any other value loads everything the
    // group's events use.
    return group->m_project->LoadGroupData(group->m_index, resource == ResourceSamples);
}

// With an event given, only that handle stops and the group's sounds stay loaded. Without one, the
// whole group is stopped and its sounds are freed.
Result EventGroup::freeEventData(Event* event, bool)
{
    CLayerGroup* group = Cast(this);
    CDeviceLock lock(group->m_project->m_system);
    if (event)
    {
        Cast(event)->m_playing = false;
        return OK;
    }
    group->m_project->FreeGroupData(group->m_index);
    return OK;
}

Result EventGroup::getParentGroup(EventGroup** parent)
{
    if (!parent)
        return ErrInvalidParam;
    CLayerGroup* group = Cast(this);
    // A negative parent index marks a top-level group, which answers OK with a null parent.
    const int index = group->m_project->m_data.m_groups[group->m_index].m_parent;
    *parent = index >= 0 ? group->m_project->m_groups[index] : nullptr;
    return OK;
}

Result EventGroup::getNumProperties(int* count)
{
    if (!count)
        return ErrInvalidParam;
    CLayerGroup* group = Cast(this);
    *count = static_cast<int>(group->m_project->m_data.m_groups[group->m_index].m_properties.size());
    return OK;
}

Result EventGroup::getPropertyByIndex(int index, void* value, bool asString)
{
    CLayerGroup* group = Cast(this);
    auto& properties = group->m_project->m_data.m_groups[group->m_index].m_properties;
    // Group properties are handed out as text only, so a request for another type is refused. The
    // caller gets a pointer into the project's data, not a copy.
    if (!value || !asString || index < 0 || index >= static_cast<int>(properties.size()))
        return ErrInvalidParam;
    *static_cast<char**>(value) = properties[index].m_value.data();
    return OK;
}

// The name is relative to this group and may itself hold slashes: "rifle/auto" asked of "weapons"
// looks for "weapons/rifle/auto". The output is not written when nothing is found.
Result EventGroup::getGroup(const char* name, bool, EventGroup** found)
{
    if (!name || !found)
        return ErrInvalidParam;
    CLayerGroup* group = Cast(this);
    const LayerString path = group->m_project->GroupPath(group->m_index) + "/" + name;
    CLayerGroup* inner = group->m_project->FindGroup(path.c_str());
    if (!inner)
        return ErrNotFound;
    *found = inner;
    return OK;
}

Result EventGroup::getEvent(const char* name, unsigned mode, Event** event)
{
    if (!name || !event)
        return ErrInvalidParam;
    CLayerGroup* group = Cast(this);
    CLayerProject* project = group->m_project;
    // Rebuilds the full "project/group/event" name and leaves the work to the event system, which
    // also takes the device lock. This method takes none itself.
    const LayerString full = project->m_data.m_name + "/" + project->GroupPath(group->m_index) + "/" + name;
    return project->m_system->getEvent(full.c_str(), mode, event);
}

// --- Project ---
Result EventProject::release()
{
    CLayerProject* project = Cast(this);
    CLayerEventSystem* system = project->m_system;
    {
        // The lock covers only the removal from the list. Once the project is out of the list and
        // the lock is released, its memory can be freed.
        CDeviceLock lock(system);
        for (size_t i = 0; i < system->m_projects.size(); ++i)
        {
            if (system->m_projects[i] == project)
            {
                system->m_projects.erase(system->m_projects.begin() + static_cast<long>(i));
                break;
            }
        }
    }
    SoundEventMemory::Destroy(project);
    return OK;
}

Result EventProject::getInfo(EventProjectInfo* info)
{
    if (!info)
        return ErrInvalidParam;
    CLayerProject* project = Cast(this);
    // A name longer than the field is cut and still ends in a zero byte.
    std::snprintf(info->name, sizeof(info->name), "%s", project->m_data.m_name.c_str());
    info->numevents = static_cast<int>(project->m_data.m_events.size());
    // Counts the handles made so far, not the authored limits; information handles are not
    // included.
    info->numinstances = 0;
    for (const LayerVector<CLayerEvent*>& pool : project->m_instances)
        info->numinstances += static_cast<int>(pool.size());
    return OK;
}

Result EventProject::getGroup(const char* name, bool, EventGroup** group)
{
    if (!name || !group)
        return ErrInvalidParam;
    CLayerGroup* found = Cast(this)->FindGroup(name);
    if (!found)
        return ErrNotFound;
    *group = found;
    return OK;
}

Result EventProject::getGroupByIndex(int index, bool, EventGroup** group)
{
    CLayerProject* project = Cast(this);
    if (!group || index < 0 || index >= static_cast<int>(project->m_groups.size()))
        return ErrInvalidParam;
    *group = project->m_groups[index];
    return OK;
}

Result EventProject::getNumGroups(int* count)
{
    if (!count)
        return ErrInvalidParam;
    *count = static_cast<int>(Cast(this)->m_groups.size());
    return OK;
}

// The id is the event's index in the project, the same number that Event::getInfo reports. Of the
// mode, only the information flag is looked at, so the sounds are loaded before the call returns.
Result EventProject::getEventByProjectID(unsigned id, unsigned mode, Event** event)
{
    CLayerProject* project = Cast(this);
    if (!event || id >= project->m_data.m_events.size())
        return ErrInvalidParam;
    // The information handle exists from the loading of the project and needs neither a pool slot
    // nor its sounds.
    if (mode & EventModeInfoOnly)
    {
        *event = project->m_infoEvents[id];
        return OK;
    }
    CDeviceLock lock(project->m_system);
    CLayerEvent* instance = project->TakeInstance(static_cast<int>(id));
    if (!instance)
        return ErrMemory;
    // If loading fails, the handle stays in the pool without playing, and the next request can
    // take it.
    const Result loaded = project->LoadGroupData(static_cast<int>(project->m_data.m_events[id].m_group), false);
    if (loaded != OK)
        return loaded;
    *event = instance;
    return OK;
}

Result EventProject::getNumEvents(int* count)
{
    if (!count)
        return ErrInvalidParam;
    *count = static_cast<int>(Cast(this)->m_data.m_events.size());
    return OK;
}

// --- Event ---
namespace
{
void FillInfo(const CLayerEvent& event, EventInfo& info)
{
    const CLayerProject& project = *event.m_project;
    const SoundProjectFile::SEvent& data = event.Data();
    info.lengthms = 0;
    for (const SoundProjectFile::SEventSound& used : data.m_sounds)
    {
        const SDecodedSound* sound = project.m_sounds[used.m_sound];
        // Looping sounds have no end and are left out, and so are sounds not loaded yet. The
        // longest of the rest counts: 96000 frames at 48000 Hz make 2000 ms. An event with only
        // looping sounds answers 0.
        if (sound && sound->m_rate > 0 && !used.m_loop)
            info.lengthms = std::max(info.lengthms, static_cast<int>(1000.0 * sound->Frames() / sound->m_rate));
    }
    const LayerVector<CLayerEvent*>& pool = project.m_instances[event.m_eventIndex];
    // The pool as authored (its handles are made on demand).
    info.instances = static_cast<int>(data.m_maxPlaybacks ? data.m_maxPlaybacks : 1);
    info.instancesactive = 0;
    float loudest = 0.0f;
    for (const CLayerEvent* instance : pool)
    {
        if (!instance->m_playing)
            continue;
        ++info.instancesactive;
        // A paused handle counts as active but adds nothing to the loudness.
        if (!instance->m_paused)
            loudest = std::max(loudest, instance->m_volume * instance->FadeGain(0));
    }
    const float category = project.m_categories[data.m_category]->EffectiveVolume();
    // The information handle answers for the loudest handle of the pool.
    const float own = event.m_playing && !event.m_paused ? event.m_volume * event.FadeGain(0) : 0.0f;
    // With handles at 0.8 without a fade and at 1.0 with a fade gain of 0.5, the loudest is 0.8.
    // An authored volume of 0.5 and a category at 0.5 then give 0.2.
    info.audibility = (event.m_infoOnly ? loudest : own) * data.m_volume * category;
    info.positionms = 0;
    // The cursors are empty until the first start, which leaves the position at 0. They count
    // frames at the sound's own rate, so 24000 at 48000 Hz is 500 ms; the furthest sound wins.
    for (size_t i = 0; i < event.m_cursors.size() && i < data.m_sounds.size(); ++i)
    {
        const SDecodedSound* sound = project.m_sounds[data.m_sounds[i].m_sound];
        if (sound && sound->m_rate > 0)
            info.positionms =
                std::max(info.positionms, static_cast<unsigned>(1000.0 * event.m_cursors[i] / sound->m_rate));
    }
}
} // namespace

Result Event::start()
{
    CLayerEvent* event = Cast(this);
    if (event->m_infoOnly)
        return ErrInvalidParam;
    CDeviceLock lock(event->m_project->m_system);
    if (event->m_loading)
        return OK; // the start waits for the load (the state keeps its loading bit)
    // Every sound begins at its first frame, so starting a playing handle again rewinds it.
    event->m_cursors.assign(event->Data().m_sounds.size(), 0.0);
    event->m_playing = true;
    // A start during a fade-out cancels the fade, and the handle is back at full gain.
    event->m_fadeLeft = 0;
    event->m_fadeFrames = 0;
    // The running number lets TakeInstance find the handle started longest ago when the pool is
    // full.
    event->m_startOrder = ++event->m_project->m_system->m_starts;
    return OK;
}

// Either begins the authored fade-out or ends the handle at once. During a fade-out m_playing
// stays set, so getState still reports playing and TakeInstance does not treat the handle as free.
// An immediate stop also cuts short a fade-out that is already running.
Result Event::stop(bool immediate)
{
    Record("Event::stop", immediate ? 1 : 0);
    CLayerEvent* event = Cast(this);
    CLayerEventSystem& system = *event->m_project->m_system;
    CDeviceLock lock(&system);
    // The authored fade-out is mixed; without a mixer nothing is heard and
    // the stop is at once.
    const float seconds = event->Data().m_fadeOut;
    const bool mixed = system.m_mixer && system.m_system.m_output != OutputNoSound;
    if (!immediate && event->m_playing && !event->m_loading && mixed && seconds > 0.0f)
    {
        // A second stop leaves a running fade-out as it is.
        if (!event->m_fadeFrames)
        {
            // With a MixerRate of 48000, half a second becomes 24000 frames. The cut to
            // MaxFadeOutSeconds keeps the count within 32 bits: 3600 s are 172800000 frames.
            const double frames = std::min(static_cast<double>(seconds), MaxFadeOutSeconds) * MixerRate;
            // At least one frame, because 0 would mean that no fade-out runs.
            event->m_fadeFrames = std::max<uint32_t>(1, static_cast<uint32_t>(frames));
            event->m_fadeLeft = event->m_fadeFrames;
        }
        return OK;
    }
    event->m_playing = false;
    event->m_fadeLeft = 0;
    event->m_fadeFrames = 0;
    return OK;
}

Result Event::getState(unsigned* state)
{
    if (!state)
        return ErrInvalidParam;
    const CLayerEvent* event = Cast(this);
    *state = event->m_playing ? EventStatePlaying | EventStateChannelsActive : 0;
    if (event->m_loading)
        *state |= EventStateLoading;
    return OK;
}

// The index is the event's place in its project, as getEventByProjectID takes it. The name points
// into the project's data and has no group path. Each output may be null.
Result Event::getInfo(int* index, char** name, EventInfo* info)
{
    CLayerEvent* event = Cast(this);
    SoundProjectFile::SEvent& data = event->m_project->m_data.m_events[event->m_eventIndex];
    if (index)
        *index = event->m_eventIndex;
    if (name)
        *name = data.m_name.data();
    if (info)
        FillInfo(*event, *info);
    return OK;
}

Result Event::setPaused(bool paused)
{
    CLayerEvent* event = Cast(this);
    CDeviceLock lock(event->m_project->m_system);
    event->m_paused = paused;
    return OK;
}

Result Event::getPaused(bool* paused)
{
    if (!paused)
        return ErrInvalidParam;
    *paused = Cast(this)->m_paused;
    return OK;
}

Result Event::setVolume(float volume)
{
    if (!(volume >= 0.0f))
        return ErrInvalidParam;
    CLayerEvent* event = Cast(this);
    CDeviceLock lock(event->m_project->m_system);
    event->m_volume = volume;
    return OK;
}

Result Event::set3DOcclusion(float direct, float reverb)
{
    // Both values are tested before either is stored, so a refused call changes nothing. The
    // negated form refuses NaN as well.
    if (!(direct >= 0.0f && direct <= 1.0f && reverb >= 0.0f && reverb <= 1.0f))
        return ErrInvalidParam;
    CLayerEvent* event = Cast(this);
    CDeviceLock lock(event->m_project->m_system);
    event->m_occlusionDirect = direct;
    event->m_occlusionReverb = reverb;
    return OK;
}

Result Event::get3DOcclusion(float* direct, float* reverb)
{
    const CLayerEvent* event = Cast(this);
    if (direct)
        *direct = event->m_occlusionDirect;
    if (reverb)
        *reverb = event->m_occlusionReverb;
    return OK;
}

Result Event::getVolume(float* volume)
{
    if (!volume)
        return ErrInvalidParam;
    *volume = Cast(this)->m_volume;
    return OK;
}

// A null position or orientation leaves the stored one as it is. The second vector is accepted but
// not used.
Result Event::set3DAttributes(const Vector* position, const Vector*, const Vector* orientation)
{
    CLayerEvent* event = Cast(this);
    CDeviceLock lock(event->m_project->m_system);
    if (position)
        event->m_position = *position;
    if (orientation)
        event->m_orientation = *orientation;
    return OK;
}

Result Event::getParentGroup(EventGroup** group)
{
    if (!group)
        return ErrInvalidParam;
    CLayerEvent* event = Cast(this);
    *group = event->m_project->m_groups[event->Data().m_group];
    return OK;
}

Result Event::getCategory(EventCategory** category)
{
    if (!category)
        return ErrInvalidParam;
    CLayerEvent* event = Cast(this);
    *category = event->m_project->m_categories[event->Data().m_category];
    return OK;
}

Result Event::getUserData(void** data)
{
    if (!data)
        return ErrInvalidParam;
    *data = Cast(this)->m_userData;
    return OK;
}

// The pointer is only kept and given back; the handle does not free it.
Result Event::setUserData(void* data)
{
    Cast(this)->m_userData = data;
    return OK;
}
} // namespace FMOD

namespace FMOD
{
Result Event::setPitch(float pitch, int units)
{
    // Only unit 0 is taken. The comparison of pitch with itself fails for NaN alone; negative
    // values pass.
    if (units != 0 || !(pitch == pitch))
        return ErrInvalidParam;
    CLayerEvent* event = Cast(this);
    CDeviceLock lock(event->m_project->m_system);
    event->m_pitch = pitch;
    return OK;
}

// The index decides what value must point to: an int for the playback limit, the mode and the
// one-shot flag, a float for the others. Without thisInstance, or on an information handle, the
// answer is the authored or neutral value.
Result Event::getPropertyByIndex(int index, void* value, bool thisInstance)
{
    if (!value)
        return ErrInvalidParam;
    const CLayerEvent* event = Cast(this);
    const SoundProjectFile::SEvent& data = event->Data();
    const bool own = thisInstance && !event->m_infoOnly;
    auto* asFloat = static_cast<float*>(value);
    auto* asInt = static_cast<int*>(value);
    switch (index)
    {
        case EventPropertyPitch: *asFloat = own ? event->m_pitch : data.m_pitch; return OK;
        case EventPropertyMaxPlaybacks: *asInt = static_cast<int>(data.m_maxPlaybacks); return OK;
        case EventPropertyMode: *asInt = static_cast<int>(data.m_mode); return OK;
        // The two answers differ in kind: a handle gives its scale, 1.0 after a hand-out, while
        // the event gives its authored distance.
        case EventProperty3DMaxDistance: *asFloat = own ? event->m_maxDistanceScale : data.m_maxDistance; return OK;
        case EventPropertyConeInside: *asFloat = own ? event->m_coneInside : 360.0f; return OK;
        case EventPropertyConeOutside: *asFloat = own ? event->m_coneOutside : 360.0f; return OK;
        case EventPropertyConeOutsideVolume: *asFloat = own ? event->m_coneOutsideVolume : 1.0f; return OK;
        case EventPropertyDopplerScale: *asFloat = 1.0f; return OK;
        case EventPropertyOneShot:
            *asInt = 1;
            // One looping sound is enough to make the answer 0; an event without sounds counts as
            // one-shot.
            for (const SoundProjectFile::SEventSound& used : data.m_sounds)
            {
                if (used.m_loop)
                    *asInt = 0;
            }
            return OK;
        default: return ErrInvalidParam;
    }
}

// Changes one handle only; the authored values cannot be set, and information handles are refused.
// Each settable property is read as a float, and indices outside the four cases are refused.
Result Event::setPropertyByIndex(int index, void* value, bool thisInstance)
{
    CLayerEvent* event = Cast(this);
    if (!value || !thisInstance || event->m_infoOnly)
        return ErrInvalidParam;
    const float number = *static_cast<const float*>(value);
    // NaN must be refused here, since it would slip through range tests of the form number < 0.
    if (!(number == number))
        return ErrInvalidParam;
    Record("Event::setPropertyByIndex", index);
    CDeviceLock lock(event->m_project->m_system);
    switch (index)
    {
        case EventProperty3DMaxDistance:
            if (number <= 0.0f)
                return ErrInvalidParam;
            event->m_maxDistanceScale = number;
            return OK;
        case EventPropertyConeInside:
            if (number < 0.0f || number > 360.0f)
                return ErrInvalidParam;
            event->m_coneInside = number;
            return OK;
        case EventPropertyConeOutside:
            // The outer cone may not be narrower than the inner one, so the order of calls
            // matters. From 360 and 360, asking for 180 outside is refused until the inside has
            // been lowered, for example to 90.
            if (number < event->m_coneInside || number > 360.0f)
                return ErrInvalidParam;
            event->m_coneOutside = number;
            return OK;
        case EventPropertyConeOutsideVolume:
            if (number < 0.0f || number > 1.0f)
                return ErrInvalidParam;
            event->m_coneOutsideVolume = number;
            return OK;
        default: return ErrInvalidParam;
    }
}

// The stored text decides the type written to value: a text that is wholly a decimal number is
// written as an int, anything else as a pointer to the text. "12" gives the number 12, while
// "12dB" gives the text.
Result Event::getProperty(const char* name, void* value, bool)
{
    if (!name || !value)
        return ErrInvalidParam;
    CLayerEvent* event = Cast(this);
    for (SoundProjectFile::SProperty& property : event->m_project->m_data.m_events[event->m_eventIndex].m_properties)
    {
        if (property.m_name != name)
            continue;
        char* end = nullptr;
        const long number = std::strtol(property.m_value.c_str(), &end, 10);
        // strtol stops at the first character that does not fit, so only an end at the closing
        // zero byte proves that the whole text was a number. The empty text would pass that test
        // and is excluded separately.
        if (!property.m_value.empty() && end && *end == '\0')
            *static_cast<int*>(value) = static_cast<int>(number);
        else
            *static_cast<char**>(value) = property.m_value.data();
        return OK;
    }
    return ErrNotFound;
}

Result Event::getParameter(const char* name, EventParameter** parameter)
{
    CLayerEvent* event = Cast(this);
    // Information handles are made without parameters, so they are refused instead of answering
    // that the name is not found.
    if (!name || !parameter || event->m_infoOnly)
        return ErrInvalidParam;
    const LayerVector<LayerString>& names = event->Data().m_parameters;
    for (size_t i = 0; i < names.size() && i < event->m_parameters.size(); ++i)
    {
        if (names[i] == name)
        {
            *parameter = event->m_parameters[i];
            return OK;
        }
    }
    return ErrNotFound;
}

// NaN is refused; no authored range is applied here.
Result EventParameter::setValue(float value)
{
    if (!(value == value))
        return ErrInvalidParam;
    static_cast<CLayerParameter*>(this)->m_value = value;
    return OK;
}

Result EventParameter::getValue(float* value)
{
    if (!value)
        return ErrInvalidParam;
    *value = static_cast<CLayerParameter*>(this)->m_value;
    return OK;
}

// The group is a member of the handle, so the pointer lives exactly as long as the handle does.
Result Event::getChannelGroup(ChannelGroup** group)
{
    CLayerEvent* event = Cast(this);
    if (!group || event->m_infoOnly)
        return ErrInvalidParam;
    *group = &event->m_channelGroup;
    return OK;
}

Result Event::setReverbProperties(const ReverbProperties* properties)
{
    CLayerEvent* event = Cast(this);
    if (!properties || event->m_infoOnly)
        return ErrInvalidParam;
    Record("Event::setReverbProperties", properties->Room);
    // The room level in millibels is the send's level; full at 0 and above.
    CDeviceLock lock(event->m_project->m_system);
    // 2000 millibels are a factor of ten in amplitude: a Room of -2000 gives 0.1, 0 gives 1.0, and
    // a positive one is held at 1.0. From -10000 down the send is fully off.
    event->m_reverbSend =
        properties->Room <= -10000 ? 0.0f : std::min(1.0f, std::pow(10.0f, properties->Room / 2000.0f));
    return OK;
}

// The id changes with each hand-out. A caller that keeps the id instead of the pointer can ask
// getEventById whether the handle is still the one it was given.
Result Event::getId(unsigned* id)
{
    if (!id)
        return ErrInvalidParam;
    *id = Cast(this)->m_id;
    return OK;
}
} // namespace FMOD
