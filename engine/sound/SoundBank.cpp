// Event projects as banks, the data of event groups, and the lists of every
// event and reverb preset.

#include "engine/sound/SoundBank.h"

#include "core/log/Log.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundVars.h"
#include "platform/soundevent/SoundEvents.h"

#include <cstring>

namespace
{
// Loads the data of every group of project with selector; false at the
// first failure (of the group count too).
bool LoadAllGroups(FMOD::EventProject* project, int selector)
{
    int count = 0;
    if (project->getNumGroups(&count) != FMOD::OK)
        return false;
    // Groups loaded before a failure stay loaded: if group 3 fails, groups 0 to 2 keep their data.
    for (int i = 0; i < count; ++i)
    {
        FMOD::EventGroup* group = nullptr;
        if (project->getGroupByIndex(i, false, &group) != FMOD::OK ||
            group->loadEventData(selector, FMOD::EventModeDefault) != FMOD::OK)
            return false;
    }
    return true;
}
} // namespace

CSoundBank::~CSoundBank()
{
    // After the last Release, or after a Load that failed, the count is 0 and deleting the bank is
    // silent.
    if (m_referenceCount > 0)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Sound bank ref cnt not zero on delete!\n");
        if (m_project)
            m_project->release();
        m_project = nullptr;
    }
}

bool CSoundBank::Load(String path, bool precache)
{
    // For a loaded bank only the count changes; path is not compared and precache has no effect.
    if (m_referenceCount > 0)
    {
        ++m_referenceCount;
        return true;
    }
    FMOD::EventSystem* system = GSoundEngine->GetEventSystem();
    if (!system || system->load(path.c_str(), nullptr, &m_project) != FMOD::OK)
        return false;
    if (precache)
        LoadAllGroups(m_project, FMOD::ResourceSamples);
    // Counted only after the project has loaded, so a failed Load leaves the count at 0 and the
    // caller can simply delete the bank.
    ++m_referenceCount;
    return true;
}

bool CSoundBank::Precache(bool samplesOnly)
{
    if (!m_project)
        return false;
    return LoadAllGroups(m_project, samplesOnly ? FMOD::ResourceSamples : FMOD::ResourceStreamsAndSamples);
}

bool CSoundBank::Release()
{
    // was holds the count before the decrement. From 2 it drops to 1, the project stays and the
    // result is false; from 1 it drops to 0 and the project is released.
    const int was = m_referenceCount--;
    if (was == 1 && m_project && m_project->release() == FMOD::OK)
    {
        m_project = nullptr;
        return true;
    }
    return false;
}

bool CSoundEngine::LoadBank(String path, bool precache)
{
    // With null sound switched on no bank is ever created, and callers see an ordinary failure.
    if (VNullSound.GetInt() != 0 || !m_eventSystem)
        return false;
    // A loaded project loads again as a no-op: one release releases it.
    if (m_banks.Find(path))
        return true;
    auto* bank = new CSoundBank;
    if (!bank->Load(path, precache))
    {
        delete bank;
        return false;
    }
    // Only a bank that loaded gets into the map. The engine owns it from here on, and ReleaseBank
    // or ReleaseAllBanks deletes it.
    m_banks.Insert(path, bank);
    GLogSystem.PrintF(nullptr, LOG_INFO, "Sound: loaded %s\n", path.c_str());
    return true;
}

bool CSoundEngine::ReleaseBank(String path)
{
    if (!m_eventSystem)
        return false;
    auto* found = m_banks.Find(path);
    if (!found)
        return false;
    CSoundBank* bank = found->second;
    FMOD::EventProjectInfo info{};
    if (bank->m_project)
        bank->m_project->getInfo(&info);
    // Taken while the project is still loaded, since the name comes from the project's own
    // information.
    const String projectName(info.name);
    // The instances go first: their handles belong to the project.
    DestroyInstancesOfProject(projectName);
    if (!bank->Release())
        return false;
    bank->m_project = nullptr;
    delete bank;
    // path is a parameter held by value and not a reference into the map, so it stays valid while
    // its entry is removed.
    m_banks.Erase(path);
    return true;
}

void CSoundEngine::DestroyInstancesOfProject(const String& projectName)
{
    // Only this project's events: its name followed by "/", so that a project
    // whose name merely begins with the same letters keeps its instances.
    const String prefix = String::PrintfToString("%s/", projectName.c_str());
    uint32_t i = 0;
    // The count is read again on every pass because deleting an instance shortens the list.
    // Whatever entry then stands at i is tested next, so none is skipped.
    while (i < m_instances.Count())
    {
        CSoundInstance* instance = m_instances[i];
        // Compares just the prefix without its terminating zero: "ui/" matches "ui/click" but not
        // "ui2/click".
        if (std::strncmp(instance->GetEventName().c_str(), prefix.c_str(), prefix.Length()) == 0)
            delete instance; // it leaves the list: the walk stays at i
        else
            ++i;
    }
}

void CSoundEngine::ReleaseAllBanks()
{
    // The map is emptied after the walk and not during it, so the iterator stays valid while the
    // banks it points to are deleted.
    for (TMap<String, CSoundBank*>::iterator it(m_banks); !it.IsEnd(); ++it)
    {
        it->second->Release();
        delete it->second;
    }
    m_banks.Clear();
}

void CSoundEngine::ReloadAllBanks()
{
    // The instances survive the reload: they stay in the list and only lose their event handles,
    // which would otherwise point into released projects.
    for (CSoundInstance* instance : m_instances)
    {
        if (FMOD::Event* event = instance->GetEvent())
        {
            instance->m_stopRequested = true;
            // true stops the event at once, without a fade-out, because its project is about to be
            // released.
            event->stop(true);
            // The projects go: the next start fetches a handle of the new ones.
            event->setUserData(nullptr);
            instance->m_event = nullptr;
        }
    }
    const String music(MusicProject);
    for (TMap<String, CSoundBank*>::iterator it(m_banks); !it.IsEnd(); ++it)
    {
        // The music project stays loaded, but its instances were stopped and detached by the loop
        // above like all others.
        if (it->first == music)
            continue;
        // Release takes the count from 1 to 0, and only then does Load really read the project
        // again instead of just counting up. Samples are precached here however the bank was first
        // loaded.
        it->second->Release();
        it->second->Load(it->first, true);
    }
}

bool CSoundEngine::LoadEventGroup(const char* projectName, const char* groupName)
{
    FMOD::EventProject* project = nullptr;
    if (!m_eventSystem || m_eventSystem->getProject(projectName, &project) != FMOD::OK)
        return false;
    // A null or empty group name stands for the whole project.
    if (!groupName || !*groupName)
        return LoadAllGroups(project, FMOD::ResourceStreamsAndSamples);
    FMOD::EventGroup* group = nullptr;
    return project->getGroup(groupName, false, &group) == FMOD::OK &&
           group->loadEventData(FMOD::ResourceStreamsAndSamples, FMOD::EventModeDefault) == FMOD::OK;
}

bool CSoundEngine::ReleaseEventGroup(const char* projectName, const char* groupName)
{
    FMOD::EventProject* project = nullptr;
    // The numbers in the three messages tell the steps apart: 1 is the project lookup, 2 the group
    // lookup and 3 the freeing itself.
    if (!m_eventSystem || m_eventSystem->getProject(projectName, &project) != FMOD::OK)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "SND#1: failed to release event group, project %s not found\n",
                          projectName);
        return false;
    }
    FMOD::EventGroup* group = nullptr;
    if (project->getGroup(groupName, false, &group) != FMOD::OK)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "SND#2: failed to release event group %s\n", groupName);
        return false;
    }
    // The null event means all events of the group, and true makes the call wait until the data is
    // freed.
    if (group->freeEventData(nullptr, true) != FMOD::OK)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "SND#3: failed to release event group %s\n", groupName);
        return false;
    }
    return true;
}

bool CSoundEngine::GetAllEventList(TDynArray<String>& names)
{
    // Both buffers are declared outside the loops, so their storage can serve one event after
    // another.
    TDynArray<const char*> parts;
    TDynArray<char> joined;
    for (TMap<String, CSoundBank*>::iterator it(m_banks); !it.IsEnd(); ++it)
    {
        FMOD::EventProject* project = it->second->m_project;
        int count = 0;
        // A bank without a project or without events is passed over and does not make the whole
        // call fail.
        if (!project || project->getNumEvents(&count) != FMOD::OK || count <= 0)
            continue;
        // One project's name for all its events: asked once, not per event.
        FMOD::EventProjectInfo info{};
        if (project->getInfo(&info) != FMOD::OK)
            continue;
        for (int i = 0; i < count; ++i)
        {
            FMOD::Event* event = nullptr;
            char* name = nullptr;
            // Info-only mode gives access to the event's description without creating a playable
            // instance. An event that cannot be read is skipped.
            if (project->getEventByProjectID(static_cast<unsigned>(i), FMOD::EventModeInfoOnly, &event) != FMOD::OK ||
                event->getInfo(nullptr, &name, nullptr) != FMOD::OK)
                continue;
            // The parts from the event up to the project, joined at the
            // end into one text: one interned name per event.
            parts.Clear();
            parts.PushBack(name);
            FMOD::EventGroup* group = nullptr;
            // Unlike an unreadable event, a failure while climbing the groups ends the whole call;
            // names added up to then stay in the caller's array.
            if (event->getParentGroup(&group) != FMOD::OK)
                return false;
            while (group)
            {
                char* groupName = nullptr;
                if (group->getInfo(nullptr, &groupName) != FMOD::OK)
                    return false;
                parts.PushBack(groupName);
                // The call is made on the current group and then overwrites the pointer with its
                // parent. Above the topmost group that is null, which ends the loop.
                if (group->getParentGroup(&group) != FMOD::OK)
                    return false;
            }
            parts.PushBack(info.name);
            joined.Clear();
            // Walks backwards because the parts were gathered from the event upwards: "click",
            // "buttons", "ui" becomes "ui/buttons/click". The last part gets a terminating zero
            // instead of a slash, so Data() can be read as a C string.
            for (uint32_t k = parts.Count(); k > 0; --k)
            {
                for (const char* c = parts[k - 1]; *c; ++c)
                    joined.PushBack(*c);
                joined.PushBack(k > 1 ? '/' : '\0');
            }
            names.PushBack(String(joined.Data()));
        }
    }
    return true;
}

bool CSoundEngine::GetAllReverbList(TDynArray<String>& names)
{
    if (!m_eventSystem)
        return false;
    for (int i = 0;; ++i)
    {
        char* name = nullptr;
        // The number of presets is not asked for: the first index that yields none ends the list,
        // and that counts as success. Only a missing event system returns false.
        if (m_eventSystem->getReverbPresetByIndex(i, nullptr, &name) != FMOD::OK)
            return true;
        names.PushBack(String(name));
    }
}
