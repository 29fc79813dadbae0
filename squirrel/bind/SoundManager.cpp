/*
 * Backs the script classes CSoundEngine, CSoundInstance and CAudioVolume with free functions that
 * filter their arguments before handing them to GSoundEngine or to a native object. Engine-wide
 * calls mostly check for null text and then forward. Sounds addressed by id may instead go through
 * the FMOD event system to the event or its channel group. Instance and volume arguments are raw
 * pointers kept by scripts, so they are first looked up by address in a list of living objects,
 * and only a match is dereferenced. The register functions at the end of each namespace expose all
 * this, attaching the same lookups to the methods bound directly.
 */
#include "squirrel/bind/SoundManager.h"

#include "core/log/Log.h"
#include "core/math/Vector.h"
#include "engine/effects/foliage/InstanceRenderer.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "engine/world/AudioVolume.h"
#include "platform/soundevent/SoundEvents.h"
#include "squirrel/bind/ScriptMethods.h"
#include "squirrel/host/SqPlusDispatch.h"

namespace SquirrelBind
{
namespace CSound
{
namespace
{
// Empty tag type: the class definition needs a native type, and everything registered on
// CSoundEngine is static, so no object of it is ever used.
struct SSoundEngineClass
{
};

// Shared body of the two PlayAndForget variants, which differ only in justFail. A null name starts
// nothing and gives null.
CSoundInstance* PlayAndForgetAt(const char* name, float x, float y, float z, bool justFail)
{
    // The engine gets the address of this local, so the pointer is good only for the duration of
    // the call.
    Vec3 at(x, y, z);
    return name ? GSoundEngine->PlayAndForget(name, &at, false, justFail) : nullptr;
}

// The channel group of the playing event with that id; null for none.
FMOD::ChannelGroup* ChannelGroupOf(unsigned id)
{
    FMOD::EventSystem* system = GSoundEngine->GetEventSystem();
    FMOD::Event* event = nullptr;
    FMOD::ChannelGroup* group = nullptr;
    // The order of the tests matters: the event must be found before its channel group can be
    // asked for. Id 0 is treated as no sound and is never looked up.
    if (!system || id == 0 || system->getEventById(id, &event) != FMOD::OK || !event ||
        event->getChannelGroup(&group) != FMOD::OK)
        return nullptr;
    return group;
}

// Allocates an instance and binds it to the named event. On success the caller owns the result; on
// failure nothing is left behind, so a non-null result has always passed Init.
CSoundInstance* NewInstance(const char* name, bool nonBlocking)
{
    if (!name)
        return nullptr;
    auto* instance = new CSoundInstance();
    if (!instance->Init(name, nonBlocking))
    {
        // A failed instance is destroyed here because the script receives null and would have no
        // pointer left to delete it with.
        delete instance;
        return nullptr;
    }
    return instance;
}

} // namespace

// The guard for every instance a script passes in. It walks the engine's list and compares
// addresses without reading through the argument, so a pointer to an already freed instance can be
// tested. Callers must use the returned pointer, not the one they were given. The cost is linear
// in the number of listed instances.
CSoundInstance* LiveInstance(CSoundInstance* instance)
{
    if (!instance)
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

bool IsPlayingSoundByName(const char* name) { return GSoundEngine->IsPlayingSoundByName(name, false); }

bool IsPlayingAny_SubStringInSoundName(const char* text)
{
    return text && GSoundEngine->IsPlayingAny_SubStringInSoundName(text);
}

bool IsPlayingById(unsigned id) { return GSoundEngine->IsPlayingById(id); }

void StopSoundById(unsigned id)
{
    FMOD::EventSystem* system = GSoundEngine->GetEventSystem();
    FMOD::Event* event = nullptr;
    // Passing false asks FMOD for a normal stop, which lets the event fade out, rather than an
    // immediate cut.
    if (system && id != 0 && system->getEventById(id, &event) == FMOD::OK && event)
        event->stop(false);
}

// False when no channel group is found for the id; otherwise the result of the seek itself. Unlike
// GetSoundPosById, it does not ask first whether the sound is playing.
bool SetSoundPosById(unsigned id, float seconds)
{
    FMOD::ChannelGroup* group = ChannelGroupOf(id);
    if (!group)
        return false;
    // The cast drops the fraction: 2.0625 seconds becomes 2062.5 and seeks to 2062 milliseconds.
    // Seconds must not be negative, since the target is unsigned.
    const auto milliseconds = static_cast<unsigned>(seconds * 1000.0f);
    return CSoundEngine::SetGroupAudioPosition(group, milliseconds);
}

// A result of 0 is ambiguous: it stands for a sound that is not playing, a failed query, or a
// sound at its very start. Use IsPlayingById to tell them apart.
float GetSoundPosById(unsigned id)
{
    if (!IsPlayingById(id))
        return 0.0f;
    FMOD::ChannelGroup* group = ChannelGroupOf(id);
    unsigned milliseconds = 0;
    if (!group || !CSoundEngine::GetGroupAudioPosition(group, milliseconds))
        return 0.0f;
    // Back from whole milliseconds to seconds: 1500 gives about 1.5.
    return static_cast<float>(milliseconds) * 0.001f;
}

bool StopSoundByName(const char* name, bool immediately)
{
    return name && GSoundEngine->StopSoundByName(name, immediately);
}

bool PauseSoundByName(const char* name, bool paused) { return name && GSoundEngine->PauseSoundByName(name, paused); }

void ReleaseSoundByName(const char* name)
{
    if (name)
        GSoundEngine->ReleaseSoundByName(name);
}

// The null category means no filter, so every category is stopped.
void StopAllSounds(bool immediately) { GSoundEngine->StopAllSounds(immediately, nullptr); }

void StopAllSoundsInCategory(const char* category, bool immediately)
{
    // This check does more than avoid a bad pointer: a null category passed on would be the same
    // call as StopAllSounds and would stop everything.
    if (category)
        GSoundEngine->StopAllSounds(immediately, category);
}

void StopAllSoundsExceptGUI(bool immediately) { GSoundEngine->StopAllSoundsExceptGUI(immediately); }

bool LoadSoundBank(const char* bank, bool precache) { return bank && GSoundEngine->LoadBank(String(bank), precache); }

bool ReleaseSoundBank(const char* bank) { return bank && GSoundEngine->ReleaseBank(String(bank)); }

void ReloadBanks() { GSoundEngine->ReloadAllBanks(); }

bool LoadEventGroup(const char* project, const char* group)
{
    return project && group && GSoundEngine->LoadEventGroup(project, group);
}

bool ReleaseEventGroup(const char* project, const char* group)
{
    return project && group && GSoundEngine->ReleaseEventGroup(project, group);
}

bool SetCategoryVolume(const char* category, float volume)
{
    return category && GSoundEngine->SetCategoryVolume(category, volume);
}

void AddCategoryCategoryDucking(const char* ducking, const char* ducked, float amount)
{
    if (ducking && ducked)
        GSoundEngine->AddCategoryCategoryDucking(ducking, ducked, amount);
}

void RemoveCategoryCategoryDucking(const char* category)
{
    if (category)
        GSoundEngine->RemoveCategoryCategoryDucking(category);
}

void SetGameMode(bool paused) { GSoundEngine->SetGameMode(paused); }

bool GetPaused() { return GSoundEngine->GetPaused(); }

void SetCombatMusicActive(bool active) { GSoundEngine->SetCombatMusicActive(active); }

// Answered by the foliage instance renderer rather than the sound engine, although scripts find it
// on CSoundEngine.
const char* GetFoliageMaterial() { return GInstanceRenderer.GetFoliageMaterial(); }

// Binds in blocking mode, then places the instance before the script sees it. The script owns the
// result and ends it with Delete.
CSoundInstance* Init(const char* name, float x, float y, float z)
{
    CSoundInstance* instance = NewInstance(name, false);
    if (instance)
        instance->SetPosition(Vec3(x, y, z));
    return instance;
}

// The non-blocking counterpart of Init. It takes no position, so the script sets one itself with
// SetPosition.
CSoundInstance* AsyncInit(const char* name) { return NewInstance(name, true); }

// Ends an instance the script owns. One that is null or no longer listed is ignored, so deleting
// twice does no harm once the engine has dropped it from its list.
void Delete(CSoundInstance* instance)
{
    instance = LiveInstance(instance);
    if (!instance)
        return;
    // Must come after the liveness lookup, since it reads a field of the instance. A
    // fire-and-forget instance belongs to the engine, and deleting it here would leave the engine
    // releasing freed memory.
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

// Answers 1 or 0 as an integer instead of a bool. A dead instance gives 0 without reaching the
// native call.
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

// The answer goes into the caller's record. When the instance is dead or the record is null, the
// result is false and nothing is written.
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

// Lets a script test a kept instance before using it. True for null and also for a non-null
// pointer that the engine no longer lists.
bool IsNull(CSoundInstance* instance) { return LiveInstance(instance) == nullptr; }

void RegisterEngine()
{
    SqPlus::SQClassDefNoConstructor<SSoundEngineClass>("CSoundEngine")
        .StaticFunc(&LoadSoundBank, "LoadSoundBank")
        .StaticFunc(&ReleaseSoundBank, "ReleaseSoundBank")
        .StaticFunc(&SetCategoryVolume, "SetCategoryVolume")
        .StaticFunc(&ReloadBanks, "ReloadBanks")
        .StaticFunc(&GetPaused, "GetPaused")
        .StaticFunc(&StopAllSounds, "StopAllSounds")
        .StaticFunc(&StopAllSoundsInCategory, "StopAllSoundsInCategory")
        .StaticFunc(&StopAllSoundsExceptGUI, "StopAllSoundsExceptGUI")
        .StaticFunc(&ReleaseSoundByName, "ReleaseSoundByName")
        .StaticFunc(&StopSoundByName, "StopSoundByName")
        .StaticFunc(&PauseSoundByName, "PauseSoundByName")
        .StaticFunc(&LoadEventGroup, "LoadEventGroup")
        .StaticFunc(&ReleaseEventGroup, "ReleaseEventGroup")
        .StaticFunc(&IsPlayingSoundByName, "IsPlayingSoundByName")
        .StaticFunc(&IsPlayingAny_SubStringInSoundName, "IsPlayingAny_SubStringInSoundName")
        .StaticFunc(&PlayAndForget_JustFail, "PlayAndForget_JustFail")
        .StaticFunc(&IsPlayingById, "IsPlayingById")
        .StaticFunc(&StopSoundById, "StopSoundById")
        .StaticFunc(&GetSoundPosById, "GetSoundPosById")
        .StaticFunc(&SetSoundPosById, "SetSoundPosById")
        .StaticFunc(&SetCombatMusicActive, "SetCombatMusicActive")
        .StaticFunc(&AddCategoryCategoryDucking, "AddCategoryCategoryDucking")
        .StaticFunc(&RemoveCategoryCategoryDucking, "RemoveCategoryCategoryDucking")
        .StaticFunc(&GetFoliageMaterial, "GetFoliageMaterial")
        .StaticFunc(&SetGameMode, "SetGameMode")
        .StaticFunc(&PlayAndForget, "PlayAndForget");
}

// Binds two kinds of call. Static functions take the instance as an ordinary argument and look it
// up themselves, so a dead one gives a quiet null, false or 0. Checked methods bind the native
// member directly with LiveInstance as their guard, so a dead instance makes the script call fail.
// A new member bound here needs one of the two.
void RegisterInstance()
{
    using C = CSoundInstance;
    SqPlus::SQClassDefNoConstructor<C> instance("CSoundInstance");
    // Static on purpose: as a checked method it would fail on exactly the dead instances it is
    // meant to report.
    instance.StaticFunc(&IsNull, "IsNull");
    AddCheckedMethod<C, &C::Play, &LiveInstance>(instance, "Play");
    instance.StaticFunc(&AsyncInit, "AsyncInit")
        .StaticFunc(&PlayAtPos, "PlayAtPos")
        .StaticFunc(&Delete, "Delete")
        .StaticFunc(&Init, "Init")
        .StaticFunc(&SetEntity, "SetEntity")
        .StaticFunc(&GetSoundProperties, "GetSoundProperties")
        .StaticFunc(&SetSoundProperties, "SetSoundProperties")
        .StaticFunc(&SetPosition, "SetPosition");
    AddCheckedMethod<C, &C::SetVolume, &LiveInstance>(instance, "SetVolume");
    AddCheckedMethod<C, &C::GetVolume, &LiveInstance>(instance, "GetVolume");
    AddCheckedMethod<C, &C::SetVolumeInTime, &LiveInstance>(instance, "SetVolumeInTime");
    AddCheckedMethod<C, &C::SetOrientation, &LiveInstance>(instance, "SetOrientation");
    AddCheckedMethod<C, &C::SetPitch, &LiveInstance>(instance, "SetPitch");
    AddCheckedMethod<C, &C::IsPlaying, &LiveInstance>(instance, "IsPlaying");
    AddCheckedMethod<C, &C::IsPaused, &LiveInstance>(instance, "IsPaused");
    AddCheckedMethod<C, &C::Activate, &LiveInstance>(instance, "Activate");
    AddCheckedMethod<C, &C::Deactivate, &LiveInstance>(instance, "Deactivate");
    AddCheckedMethod<C, &C::IsPlaying_LastFrame, &LiveInstance>(instance, "IsPlaying_LastFrame");
    AddCheckedMethod<C, &C::IsOneShot, &LiveInstance>(instance, "IsOneShot");
    AddCheckedMethod<C, &C::GetMarker, &LiveInstance>(instance, "GetMarker");
    AddCheckedMethod<C, &C::SetManualOcclusion, &LiveInstance>(instance, "SetManualOcclusion");
    AddCheckedMethod<C, &C::Pause, &LiveInstance>(instance, "Pause");
    AddCheckedMethod<C, &C::SetParam, &LiveInstance>(instance, "SetParam");
    AddCheckedMethod<C, &C::SetPlaybackPosition, &LiveInstance>(instance, "SetPlaybackPosition");
    AddCheckedMethod<C, &C::SetPlaybackPositionInSeconds, &LiveInstance>(instance, "SetPlaybackPositionInSeconds");
    AddCheckedMethod<C, &C::GetPlaybackPosition, &LiveInstance>(instance, "GetPlaybackPosition");
    AddCheckedMethod<C, &C::IsFinishedDucking, &LiveInstance>(instance, "IsFinishedDucking");
    AddCheckedMethod<C, &C::GetId, &LiveInstance>(instance, "GetId");
    AddCheckedMethod<C, &C::SetCustomOcclusionAgent, &LiveInstance>(instance, "SetCustomOcclusionAgent");
    AddCheckedMethod<C, &C::SetOccludable, &LiveInstance>(instance, "SetOccludable");
    // The script name differs from the native one: scripts call StopImmediately, which runs
    // StopImmid.
    AddCheckedMethod<C, &C::StopImmid, &LiveInstance>(instance, "StopImmediately");
    AddCheckedMethod<C, &C::FreeEventData, &LiveInstance>(instance, "FreeEventData");
    AddCheckedMethod<C, &C::Stop, &LiveInstance>(instance, "Stop");
}
} // namespace CSound

namespace CAudio_Volume
{
namespace
{
// The volumes scripts made and have not destroyed.
TDynArray<CAudioVolume*> GScriptVolumes;

// Dereferences the volume without a test, relying on LiveVolume being attached where it is
// registered.
void AddPoint(CAudioVolume* volume, float x, float y, float z, float wallOcclusion)
{
    volume->AddPointWithOcc(x, y, z, wallOcclusion);
}

// The guard on the checked method covers only the volume, so the instance is looked up here. A
// released one is handed on as null, not as a dangling pointer.
void AddSound(CAudioVolume* volume, CSoundInstance* instance) { volume->AddSound(CSound::LiveInstance(instance)); }
} // namespace

// Same idea as LiveInstance, but searching the list kept here, so only volumes made by Create are
// recognised. Null needs no test of its own because it matches no entry.
CAudioVolume* LiveVolume(CAudioVolume* volume)
{
    for (CAudioVolume* made : GScriptVolumes)
        if (made == volume)
            return volume;
    return nullptr;
}

// The trigger is made before the engine learns of the volume, so the engine never holds one
// without it. Listing it in GScriptVolumes is what makes later script calls accept it.
CAudioVolume* Create(float height)
{
    auto* volume = new CAudioVolume();
    volume->CreateTrigger(height);
    GSoundEngine->AddAudioVolume(volume);
    GScriptVolumes.PushBack(volume);
    return volume;
}

// Unlists the volume and takes it from the engine before freeing it, so neither list is left
// holding a freed pointer. A second Destroy finds no entry and does nothing.
void Destroy(CAudioVolume* volume)
{
    if (!(volume = LiveVolume(volume)))
        return;
    GScriptVolumes.Remove(volume);
    GSoundEngine->RemoveAudioVolume(volume);
    delete volume;
}

bool IsInside(CAudioVolume* volume, float x, float y, float z)
{
    volume = LiveVolume(volume);
    const CTrigger* trigger = volume ? volume->GetTrigger() : nullptr;
    if (!trigger)
        return false;
    const Vec3 point(x, y, z);
    const Box& box = trigger->GetBounds();
    // Cheap rejection by the bounding box before the trigger's own test. The faces count as
    // inside: with x from 0 to 10, a point at 10 goes on to the trigger, while 10.5 is refused
    // here.
    if (point.x < box.min.x || point.x > box.max.x || point.y < box.min.y || point.y > box.max.y ||
        point.z < box.min.z || point.z > box.max.z)
        return false;
    return trigger->IsInside(point, 0.0f);
}

// AddPoint and the other calls that change a volume are checked methods and fail on a destroyed
// one. IsInside and Destroy are static and do their own lookup, so there the same volume just
// gives false or is ignored.
void Register()
{
    using C = CAudioVolume;
    SqPlus::SQClassDefNoConstructor<C> volume("CAudioVolume");
    AddCheckedMethod<C, &AddPoint, &LiveVolume>(volume, "AddPoint");
    AddCheckedMethod<C, &AddSound, &LiveVolume>(volume, "AddSound");
    volume.StaticFunc(&IsInside, "IsInside");
    AddCheckedMethod<C, &C::RemoveAllSounds, &LiveVolume>(volume, "RemoveAllSounds");
    AddCheckedMethod<C, &C::SetReverb, &LiveVolume>(volume, "SetReverb");
    AddCheckedMethod<C, &C::SetVolume, &LiveVolume>(volume, "SetVolume");
    AddCheckedMethod<C, &C::SetManualOcclusion, &LiveVolume>(volume, "SetManualOcclusion");
    AddCheckedMethod<C, &C::SetManualOccludeTopAndBottom, &LiveVolume>(volume, "SetManualOccludeTopAndBottom");
    AddCheckedMethod<C, &C::Restart, &LiveVolume>(volume, "Restart");
    volume.StaticFunc(&Create, "Create").StaticFunc(&Destroy, "Destroy");
}
} // namespace CAudio_Volume
} // namespace SquirrelBind
