// Projects, groups, events and categories: what the handles answer and the
// loading of a group's sounds.

#include "platform/soundevent/SoundEventInternal.h"

#include "core/log/Log.h"

#include <cstdio>
#include <cstring>

using namespace SoundEvents;
using FMOD::Result;

namespace SoundEvents
{
float CLayerCategory::EffectiveVolume() const
{
    float volume = 1.0f;
    for (const CLayerCategory* category = this; category; category = category->m_parent)
    {
        if (category->m_paused)
            return 0.0f;
        volume *= category->m_volume;
    }
    return volume;
}

const SoundProjectFile::SEvent& CLayerEvent::Data() const { return m_project->m_data.m_events[m_eventIndex]; }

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
    for (SDecodedSound* sound : m_sounds)
        SoundEventMemory::Destroy(sound);
}

LayerString CLayerProject::GroupPath(int group) const
{
    LayerString path = m_data.m_groups[group].m_name;
    for (int parent = m_data.m_groups[group].m_parent; parent >= 0; parent = m_data.m_groups[parent].m_parent)
        path = m_data.m_groups[parent].m_name + "/" + path;
    return path;
}

CLayerGroup* CLayerProject::FindGroup(const char* path) const
{
    for (size_t i = 0; i < m_groups.size(); ++i)
    {
        if (GroupPath(static_cast<int>(i)) == path)
            return m_groups[i];
    }
    return nullptr;
}

Result CLayerProject::LoadGroupData(int group, bool samplesOnly)
{
    for (const SoundProjectFile::SEvent& event : m_data.m_events)
    {
        if (event.m_group != static_cast<uint32_t>(group))
            continue;
        for (const SoundProjectFile::SEventSound& used : event.m_sounds)
        {
            const SoundProjectFile::SSound& sound = m_data.m_sounds[used.m_sound];
            if (m_sounds[used.m_sound] || (samplesOnly && sound.m_stream))
                continue;
            const LayerString path = m_folder + m_data.m_waveBanks[sound.m_waveBank] + ".fsb/" + sound.m_file;
            LayerVector<uint8_t> bytes;
            Result result = m_system->m_system.ReadFile(path.c_str(), bytes);
            auto* decoded = result == FMOD::OK ? SoundEventMemory::Make<SDecodedSound>() : nullptr;
            if (decoded)
                result = DecodeVorbis(bytes, *decoded);
            if (result != FMOD::OK)
            {
                GLogSystem.PrintF(nullptr, LOG_WARNING, "Sound %s cannot be read (%d)\n", path.c_str(), result);
                SoundEventMemory::Destroy(decoded);
                return result == FMOD::OK ? FMOD::ErrMemory : result;
            }
            m_sounds[used.m_sound] = decoded;
        }
    }
    m_groups[group]->m_loaded = true;
    return FMOD::OK;
}

void CLayerProject::FreeGroupData(int group)
{
    for (size_t i = 0; i < m_data.m_events.size(); ++i)
    {
        const SoundProjectFile::SEvent& event = m_data.m_events[i];
        if (event.m_group != static_cast<uint32_t>(group))
            continue;
        for (CLayerEvent* instance : m_instances[i])
            instance->m_playing = false;
        for (const SoundProjectFile::SEventSound& used : event.m_sounds)
        {
            SoundEventMemory::Destroy(m_sounds[used.m_sound]);
            m_sounds[used.m_sound] = nullptr;
        }
    }
    m_groups[group]->m_loaded = false;
}

CLayerEvent* CLayerProject::TakeInstance(int event)
{
    LayerVector<CLayerEvent*>& pool = m_instances[event];
    for (CLayerEvent* instance : pool)
    {
        if (!instance->m_playing)
            return instance;
    }
    const uint32_t most = m_data.m_events[event].m_maxPlaybacks;
    if (pool.size() < (most ? most : 1))
    {
        auto* instance = SoundEventMemory::Make<CLayerEvent>();
        if (!instance)
            return nullptr;
        instance->m_project = this;
        instance->m_eventIndex = event;
        pool.push_back(instance);
        return instance;
    }
    CLayerEvent* oldest = pool[0];
    for (CLayerEvent* instance : pool)
    {
        if (instance->m_startOrder < oldest->m_startOrder)
            oldest = instance;
    }
    oldest->m_playing = false;
    return oldest;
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
    if (!(volume >= 0.0f))
        return ErrInvalidParam;
    CLayerCategory* category = Cast(this);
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
    return group->m_project->LoadGroupData(group->m_index, resource == ResourceSamples);
}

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
    if (!value || !asString || index < 0 || index >= static_cast<int>(properties.size()))
        return ErrInvalidParam;
    *static_cast<char**>(value) = properties[index].m_value.data();
    return OK;
}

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
    const LayerString full = project->m_data.m_name + "/" + project->GroupPath(group->m_index) + "/" + name;
    return project->m_system->getEvent(full.c_str(), mode, event);
}

// --- Project ---
Result EventProject::release()
{
    CLayerProject* project = Cast(this);
    CLayerEventSystem* system = project->m_system;
    {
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
    std::snprintf(info->name, sizeof(info->name), "%s", project->m_data.m_name.c_str());
    info->numevents = static_cast<int>(project->m_data.m_events.size());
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

Result EventProject::getEventByProjectID(unsigned id, unsigned mode, Event** event)
{
    CLayerProject* project = Cast(this);
    if (!event || id >= project->m_data.m_events.size())
        return ErrInvalidParam;
    if (mode & EventModeInfoOnly)
    {
        *event = project->m_infoEvents[id];
        return OK;
    }
    CDeviceLock lock(project->m_system);
    CLayerEvent* instance = project->TakeInstance(static_cast<int>(id));
    if (!instance)
        return ErrMemory;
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
Result Event::start()
{
    CLayerEvent* event = Cast(this);
    if (event->m_infoOnly)
        return ErrInvalidParam;
    CDeviceLock lock(event->m_project->m_system);
    event->m_cursors.assign(event->Data().m_sounds.size(), 0.0);
    event->m_playing = true;
    event->m_startOrder = ++event->m_project->m_system->m_starts;
    return OK;
}

Result Event::stop(bool)
{
    CLayerEvent* event = Cast(this);
    CDeviceLock lock(event->m_project->m_system);
    event->m_playing = false;
    return OK;
}

Result Event::getState(unsigned* state)
{
    if (!state)
        return ErrInvalidParam;
    const CLayerEvent* event = Cast(this);
    *state = event->m_playing ? EventStatePlaying | EventStateChannelsActive : 0;
    return OK;
}

Result Event::getInfo(int* index, char** name, EventInfo* info)
{
    CLayerEvent* event = Cast(this);
    SoundProjectFile::SEvent& data = event->m_project->m_data.m_events[event->m_eventIndex];
    if (index)
        *index = event->m_eventIndex;
    if (name)
        *name = data.m_name.data();
    if (info)
        info->lengthms = 0;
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

Result Event::getVolume(float* volume)
{
    if (!volume)
        return ErrInvalidParam;
    *volume = Cast(this)->m_volume;
    return OK;
}

Result Event::set3DAttributes(const Vector* position, const Vector*, const Vector*)
{
    CLayerEvent* event = Cast(this);
    CDeviceLock lock(event->m_project->m_system);
    if (position)
        event->m_position = *position;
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

Result Event::setUserData(void* data)
{
    Cast(this)->m_userData = data;
    return OK;
}
} // namespace FMOD
