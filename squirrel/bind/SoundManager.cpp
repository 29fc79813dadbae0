#include "squirrel/bind/SoundManager.h"

#include "core/log/Log.h"
#include "core/math/Vector.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "platform/soundevent/SoundEvents.h"
#include "squirrel/host/SqPlusDispatch.h"

#include <functional>
#include <utility>

namespace SquirrelBind
{
namespace CSound
{
namespace
{
struct SSoundEngineClass
{
};

CSoundInstance* PlayAndForgetAt(const char* name, float x, float y, float z, bool justFail)
{
    Vec3 at(x, y, z);
    return GSoundEngine && name ? GSoundEngine->PlayAndForget(name, &at, false, justFail) : nullptr;
}

// The channel group of the playing event with that id; null for none.
FMOD::ChannelGroup* ChannelGroupOf(unsigned id)
{
    FMOD::EventSystem* system = GSoundEngine ? GSoundEngine->GetEventSystem() : nullptr;
    FMOD::Event* event = nullptr;
    FMOD::ChannelGroup* group = nullptr;
    if (!system || id == 0 || system->getEventById(id, &event) != FMOD::OK || !event ||
        event->getChannelGroup(&group) != FMOD::OK)
        return nullptr;
    return group;
}

CSoundInstance* NewInstance(const char* name, bool nonBlocking)
{
    if (!GSoundEngine || !name)
        return nullptr;
    auto* instance = new CSoundInstance();
    if (!instance->Init(name, nonBlocking))
    {
        delete instance;
        return nullptr;
    }
    return instance;
}

// --- Instance methods on live instances only ---
template <auto Method, class R, class... A>
SQInteger DispatchLive(HSQUIRRELVM vm)
{
    CSoundInstance* self = LiveInstance(
        static_cast<CSoundInstance*>(SqPlus::GetInstancePointer(vm, 1, SqPlus::ClassType<CSoundInstance>::Get())));
    if (!self)
        return sq_throwerror(vm, "Invalid Instance Type");
    auto call = [self](auto&&... args) { return std::invoke(Method, self, std::forward<decltype(args)>(args)...); };
    return SqPlus::CallAndPush<R, decltype(call), A...>(vm, call, std::index_sequence_for<A...>());
}
template <class F>
struct SLiveMethod;
template <class R, class... A>
struct SLiveMethod<R (CSoundInstance::*)(A...)>
{
    template <auto Method>
    static constexpr SQNativeFunction Dispatch = &DispatchLive<Method, R, A...>;
};
template <class R, class... A>
struct SLiveMethod<R (CSoundInstance::*)(A...) const>
{
    template <auto Method>
    static constexpr SQNativeFunction Dispatch = &DispatchLive<Method, R, A...>;
};
template <auto Method, class TDef>
void AddMethod(TDef& definition, const char* name)
{
    definition.RawFunc(SLiveMethod<decltype(Method)>::template Dispatch<Method>, name, "*");
}
} // namespace

CSoundInstance* LiveInstance(CSoundInstance* instance)
{
    if (!instance || !GSoundEngine)
        return nullptr;
    for (const CSoundInstance* listed : GSoundEngine->GetInstances())
        if (listed == instance)
            return instance;
    return nullptr;
}

CSoundInstance* PlayAndForget(const char* name, float x, float y, float z)
{
    return PlayAndForgetAt(name, x, y, z, false);
}

CSoundInstance* PlayAndForget_JustFail(const char* name, float x, float y, float z)
{
    return PlayAndForgetAt(name, x, y, z, true);
}

bool IsPlayingSoundByName(const char* name) { return GSoundEngine && GSoundEngine->IsPlayingSoundByName(name, false); }

bool IsPlayingAny_SubStringInSoundName(const char* text)
{
    return GSoundEngine && text && GSoundEngine->IsPlayingAny_SubStringInSoundName(text);
}

bool IsPlayingById(unsigned id) { return GSoundEngine && GSoundEngine->IsPlayingById(id); }

void StopSoundById(unsigned id)
{
    FMOD::EventSystem* system = GSoundEngine ? GSoundEngine->GetEventSystem() : nullptr;
    FMOD::Event* event = nullptr;
    if (system && id != 0 && system->getEventById(id, &event) == FMOD::OK && event)
        event->stop(false);
}

bool SetSoundPosById(unsigned id, float seconds)
{
    FMOD::ChannelGroup* group = ChannelGroupOf(id);
    if (!group)
        return false;
    const auto milliseconds = static_cast<unsigned>(seconds * 1000.0f);
    return CSoundEngine::SetGroupAudioPosition(group, milliseconds);
}

float GetSoundPosById(unsigned id)
{
    if (!IsPlayingById(id))
        return 0.0f;
    FMOD::ChannelGroup* group = ChannelGroupOf(id);
    unsigned milliseconds = 0;
    if (!group || !CSoundEngine::GetGroupAudioPosition(group, milliseconds))
        return 0.0f;
    return static_cast<float>(milliseconds) * 0.001f;
}

bool StopSoundByName(const char* name, bool immediately)
{
    return GSoundEngine && name && GSoundEngine->StopSoundByName(name, immediately);
}

bool PauseSoundByName(const char* name, bool paused)
{
    return GSoundEngine && name && GSoundEngine->PauseSoundByName(name, paused);
}

void ReleaseSoundByName(const char* name)
{
    if (GSoundEngine && name)
        GSoundEngine->ReleaseSoundByName(name);
}

void StopAllSounds(bool immediately)
{
    if (GSoundEngine)
        GSoundEngine->StopAllSounds(immediately, nullptr);
}

void StopAllSoundsInCategory(const char* category, bool immediately)
{
    if (GSoundEngine && category)
        GSoundEngine->StopAllSounds(immediately, category);
}

void StopAllSoundsExceptGUI(bool immediately)
{
    if (GSoundEngine)
        GSoundEngine->StopAllSoundsExceptGUI(immediately);
}

bool LoadSoundBank(const char* bank, bool precache)
{
    return GSoundEngine && bank && GSoundEngine->LoadBank(String(bank), precache);
}

bool ReleaseSoundBank(const char* bank) { return GSoundEngine && bank && GSoundEngine->ReleaseBank(String(bank)); }

void ReloadBanks()
{
    if (GSoundEngine)
        GSoundEngine->ReloadAllBanks();
}

bool LoadEventGroup(const char* project, const char* group)
{
    return GSoundEngine && project && group && GSoundEngine->LoadEventGroup(project, group);
}

bool ReleaseEventGroup(const char* project, const char* group)
{
    return GSoundEngine && project && group && GSoundEngine->ReleaseEventGroup(project, group);
}

bool SetCategoryVolume(const char* category, float volume)
{
    return GSoundEngine && category && GSoundEngine->SetCategoryVolume(category, volume);
}

void AddCategoryCategoryDucking(const char* ducking, const char* ducked, float amount)
{
    if (GSoundEngine && ducking && ducked)
        GSoundEngine->AddCategoryCategoryDucking(ducking, ducked, amount);
}

void RemoveCategoryCategoryDucking(const char* category)
{
    if (GSoundEngine && category)
        GSoundEngine->RemoveCategoryCategoryDucking(category);
}

void SetGameMode(bool paused)
{
    if (GSoundEngine)
        GSoundEngine->SetGameMode(paused);
}

bool GetPaused() { return GSoundEngine && GSoundEngine->GetPaused(); }

void SetCombatMusicActive(bool active)
{
    if (GSoundEngine)
        GSoundEngine->SetCombatMusicActive(active);
}

// The foliage renderer has no entries until the foliage is built.
const char* GetFoliageMaterial() { return ""; }

CSoundInstance* Init(const char* name, float x, float y, float z)
{
    CSoundInstance* instance = NewInstance(name, false);
    if (instance)
        instance->SetPosition(Vec3(x, y, z));
    return instance;
}

CSoundInstance* AsyncInit(const char* name) { return NewInstance(name, true); }

void Delete(CSoundInstance* instance)
{
    instance = LiveInstance(instance);
    if (!instance)
        return;
    if (instance->m_forget)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Cannot delete a sound instance that the sound engine releases\n");
        return;
    }
    delete instance;
}

void SetPosition(CSoundInstance* instance, float x, float y, float z)
{
    if ((instance = LiveInstance(instance)))
        instance->SetPosition(Vec3(x, y, z));
}

unsigned PlayAtPos(CSoundInstance* instance, float seconds, bool resume)
{
    instance = LiveInstance(instance);
    return instance && instance->PlayAtPos(seconds, resume, true) ? 1u : 0u;
}

bool SetSoundProperties(CSoundInstance* instance, CSoundInstanceProperties* properties)
{
    instance = LiveInstance(instance);
    return instance && properties && instance->SetSoundProperties(*properties);
}

bool GetSoundProperties(CSoundInstance* instance, CSoundInstanceProperties* properties)
{
    instance = LiveInstance(instance);
    return instance && properties && instance->GetSoundProperties(*properties);
}

void SetEntity(CSoundInstance* instance, unsigned entityId)
{
    if ((instance = LiveInstance(instance)))
        instance->SetEntity(entityId);
}

void RegisterEngine()
{
    SqPlus::SQClassDefNoConstructor<SSoundEngineClass>("CSoundEngine")
        .StaticFunc(&PlayAndForget, "PlayAndForget")
        .StaticFunc(&PlayAndForget_JustFail, "PlayAndForget_JustFail")
        .StaticFunc(&IsPlayingSoundByName, "IsPlayingSoundByName")
        .StaticFunc(&IsPlayingAny_SubStringInSoundName, "IsPlayingAny_SubStringInSoundName")
        .StaticFunc(&IsPlayingById, "IsPlayingById")
        .StaticFunc(&StopSoundById, "StopSoundById")
        .StaticFunc(&SetSoundPosById, "SetSoundPosById")
        .StaticFunc(&GetSoundPosById, "GetSoundPosById")
        .StaticFunc(&StopSoundByName, "StopSoundByName")
        .StaticFunc(&PauseSoundByName, "PauseSoundByName")
        .StaticFunc(&ReleaseSoundByName, "ReleaseSoundByName")
        .StaticFunc(&StopAllSounds, "StopAllSounds")
        .StaticFunc(&StopAllSoundsInCategory, "StopAllSoundsInCategory")
        .StaticFunc(&StopAllSoundsExceptGUI, "StopAllSoundsExceptGUI")
        .StaticFunc(&LoadSoundBank, "LoadSoundBank")
        .StaticFunc(&ReleaseSoundBank, "ReleaseSoundBank")
        .StaticFunc(&ReloadBanks, "ReloadBanks")
        .StaticFunc(&LoadEventGroup, "LoadEventGroup")
        .StaticFunc(&ReleaseEventGroup, "ReleaseEventGroup")
        .StaticFunc(&SetCategoryVolume, "SetCategoryVolume")
        .StaticFunc(&AddCategoryCategoryDucking, "AddCategoryCategoryDucking")
        .StaticFunc(&RemoveCategoryCategoryDucking, "RemoveCategoryCategoryDucking")
        .StaticFunc(&SetGameMode, "SetGameMode")
        .StaticFunc(&GetPaused, "GetPaused")
        .StaticFunc(&SetCombatMusicActive, "SetCombatMusicActive")
        .StaticFunc(&GetFoliageMaterial, "GetFoliageMaterial");
}

void RegisterInstance()
{
    SqPlus::SQClassDefNoConstructor<CSoundInstance> instance("CSoundInstance");
    instance.StaticFunc(&Init, "Init")
        .StaticFunc(&AsyncInit, "AsyncInit")
        .StaticFunc(&Delete, "Delete")
        .StaticFunc(&SetPosition, "SetPosition")
        .StaticFunc(&PlayAtPos, "PlayAtPos")
        .StaticFunc(&SetSoundProperties, "SetSoundProperties")
        .StaticFunc(&GetSoundProperties, "GetSoundProperties")
        .StaticFunc(&SetEntity, "SetEntity");
    AddMethod<&CSoundInstance::Play>(instance, "Play");
    AddMethod<&CSoundInstance::Stop>(instance, "Stop");
    AddMethod<&CSoundInstance::StopImmid>(instance, "StopImmediately");
    AddMethod<&CSoundInstance::SetVolume>(instance, "SetVolume");
    AddMethod<&CSoundInstance::GetVolume>(instance, "GetVolume");
    AddMethod<&CSoundInstance::IsPlaying>(instance, "IsPlaying");
    AddMethod<&CSoundInstance::GetId>(instance, "GetId");
}
} // namespace CSound
} // namespace SquirrelBind
