// The layers of a character's sounds. A layer lists the ids (event handle
// ids) of the sounds started on it; only ids that still play count, so ids
// of finished sounds may stay until the layer is stopped. The voice lock
// holds while a locked voice-over plays on layer 0 and is lifted by a
// priority-2 line or by the first check that finds the layer silent.

#include "engine/world/SoundAnimationEventLayers.h"

#include "core/log/Log.h"
#include "core/math/Random.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "engine/world/Entity.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "engine/world/WorldAgents.h"
#include "platform/soundevent/SoundEvents.h"

#include <string>

namespace
{
constexpr int SingleSoundLayer = 3;
constexpr int SoundSetLayer = 2;
constexpr const char* HeadAttachment = "Head";

// Text made only of blanks gives an empty string; blanks inside the text stay.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool ValidLayer(int layer) { return layer >= 0 && layer < CSoundAnimationEventLayers::LayerCount; }
} // namespace

// Swaps the second part of an event path for the sound set. With the set "Female",
// "Chars/Male/Pain/Hit" splits into "Chars" and "/Male/Pain/Hit", and becomes
// "Chars/Female/Pain/Hit". A name with fewer than two slashes, such as "Chars/Hit", comes back
// unchanged, as does one that starts with a slash.
String CSoundAnimationEventLayers::ApplySoundSet(const String& name) const
{
    const std::string text = name.c_str();
    const size_t slash = text.find('/');
    if (m_soundSet.IsEmpty() || slash == std::string::npos || slash == 0)
        return name;
    const std::string project = Trimmed(text.substr(0, slash));
    std::string rest = Trimmed(text.substr(slash));
    // The rest still begins with its own slash, so the search starts one character later.
    const size_t next = rest.find('/', 1);
    if (next == std::string::npos)
        return name;
    rest = Trimmed(rest.substr(next));
    return String((project + "/" + m_soundSet.c_str() + rest).c_str());
}

String CSoundAnimationEventLayers::GetVOSoundName(String name) const
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Such names keep their path whatever the sound set.
    if (std::string(name.c_str()).rfind("VO/", 0) == 0)
        return name;
    return ApplySoundSet(name);
}

void CSoundAnimationEventLayers::ApplyAgentOcclusion(CSoundInstance* instance, int agentId)
{
    if (CMoveAgent* agent = GWorld->GetAgent(agentId))
        WorldAgents().SetSoundOcclusionAgent(*agent, instance);
}

void CSoundAnimationEventLayers::FollowEntity(CSoundInstance* instance, CEntity* entity, const char* attachment,
                                              bool originWhenMissing)
{
    if (!entity)
        return;
    // The sound is tied to a small carrier entity parented to the character, and it is the
    // carrier's id that the instance receives, not the character's.
    CEntity* dummy = CEntity::CreateDummyEntity();
    dummy->m_stateFlags |= CEntity::STATE_SOUND_CARRIER;
    dummy->Attach(GWorld);
    // A character without the attachment carries the sound at its origin
    // (the entity's own parenting would log the missing attachment).
    if (attachment[0] && !(originWhenMissing && entity->GetAttachmentTransformId(String(attachment)) == -1))
        dummy->SetParentAttachment(entity, attachment);
    else
        dummy->SetParent(entity);
    // Brings the carrier to its parent's place now, before the instance is told to follow it.
    if (dummy->m_transformId >= 0)
        GTransformManager->UpdateResursive(dummy->m_transformId);
    instance->SetEntity(static_cast<unsigned>(dummy->GetId()));
}

void CSoundAnimationEventLayers::PlaySoundFromAnimationEvent(SoundAnimationEvent* record, CEntity* entity, int agentId,
                                                             Vec3& position)
{
    // A draw above the probability skips the event: 0.25 plays for a draw of 0.2 and not for 0.3.
    if (!record || record->m_probability < GRand.Random())
        return;
    const int layer = record->m_layer;
    const String name =
        (layer == VoiceLayer || layer == SoundSetLayer) ? ApplySoundSet(record->m_soundName) : record->m_soundName;
    if (m_voLocked && layer == VoiceLayer)
    {
        // While the locked line still plays, the event is dropped. Once the layer is silent the
        // lock is out of date and is lifted.
        if (GetNumOfPlayingSoundsOnLayer(VoiceLayer) > 0)
            return;
        m_voLocked = false;
    }
    if (record->m_dontPlayIfSoundsOnLayer && ValidLayer(layer) && GetNumOfPlayingSoundsOnLayer(layer) > 0)
        return;
    auto* instance = new CSoundInstance();
    // Nothing has been stopped yet, so an event that fails to open leaves the running sounds
    // alone.
    if (!instance->Init(name.c_str(), false))
    {
        delete instance;
        return;
    }
    instance->m_forget = true;
    ApplyAgentOcclusion(instance, agentId);
    if (record->m_bindToActor)
        FollowEntity(instance, entity, record->m_attachmentName.c_str(), false);
    else
        instance->SetPosition(position);
    // These two layers hold one sound at a time. Stopping must come before the new id is added, or
    // the new sound would be stopped with the old ones. Other layers let sounds overlap.
    if (layer == VoiceLayer || layer == SingleSoundLayer)
        StopSoundsOnLayer(layer);
    // A sound with a layer outside the range still plays, but no layer tracks it, so
    // StopSoundsOnLayer can't reach it.
    if (ValidLayer(layer))
        AddSoundOnLayer(instance->GetId(), layer);
    // A pitch of 0, a volume of 1 and a range of 0 or less leave the event's own settings as they
    // are.
    if (record->m_pitch != 0.0f)
        instance->SetPitch(record->m_pitch);
    if (record->m_volume != 1.0f)
        instance->SetVolume(record->m_volume);
    if (record->m_range > 0.0f)
    {
        CSoundInstanceProperties properties;
        // The properties are read first so that writing them back changes the range alone.
        instance->GetSoundProperties(properties);
        properties.fRolloffRange = record->m_range;
        instance->SetSoundProperties(properties);
    }
    if (instance->Play())
        GLogSystem.PrintF(nullptr, LOG_DEBUG, "Sound layers: %s on layer %d\n", name.c_str(), layer);
}

unsigned CSoundAnimationEventLayers::PlayVO(const char* name, CEntity* entity, int agentId, Vec3& position,
                                            bool bindToEntity, bool lock, int priority, float startTime)
{
    const int playing = GetNumOfPlayingSoundsOnLayer(VoiceLayer);
    // Priority 2 goes through whatever plays and lifts the lock. Priority 0 gives way to any
    // playing line, locked or not. Other values give way only to a locked line, so priority 1
    // replaces an unlocked one.
    if (priority == 2)
        m_voLocked = false;
    else if (priority == 0 ? playing > 0 : (m_voLocked && playing > 0))
        return 0;
    if (priority != 2 && m_voLocked && playing == 0)
        m_voLocked = false;
    const String event = GetVOSoundName(String(name ? name : ""));
    if (event.IsEmpty())
        return 0;
    CSoundInstance* instance = startTime > 0.0f ? GSoundEngine->PlayAndForgetAtPos(event.c_str(), startTime, &position)
                                                : GSoundEngine->PlayAndForget(event.c_str(), &position, false, false);
    // The line already playing is stopped only further down, so a new line that can't start
    // doesn't cut it off.
    if (!instance)
        return 0;
    ApplyAgentOcclusion(instance, agentId);
    // Comes before the new id is added, so only the older lines are stopped.
    StopSoundsOnLayer(VoiceLayer);
    // The lock belongs to the newest line: one played without lock clears what an earlier line had
    // set.
    m_voLocked = lock;
    if (bindToEntity)
        FollowEntity(instance, entity, HeadAttachment, true);
    const unsigned id = instance->GetId();
    AddSoundOnLayer(id, VoiceLayer);
    return id;
}

void CSoundAnimationEventLayers::StopSoundsOnLayer(int layer)
{
    // A layer of -1 stands for all layers.
    if (layer == -1)
    {
        for (int i = 0; i < LayerCount; ++i)
            StopSoundsOnLayer(i);
        return;
    }
    if (!ValidLayer(layer))
        return;
    FMOD::EventSystem* system = GSoundEngine->GetEventSystem();
    for (unsigned id : m_layers[layer])
    {
        FMOD::Event* event = nullptr;
        // Ids of finished sounds may no longer lead to an event and are passed over. Stopping with
        // false lets the event fade out instead of cutting it.
        if (system && id != 0 && system->getEventById(id, &event) == FMOD::OK && event)
            event->stop(false);
    }
    // Cleared even while a sound is still fading, so that sound no longer counts as playing on the
    // layer.
    m_layers[layer].Clear();
}

void CSoundAnimationEventLayers::AddSoundOnLayer(unsigned id, int layer)
{
    if (ValidLayer(layer))
        m_layers[layer].PushBack(id);
}

int CSoundAnimationEventLayers::GetNumOfPlayingSoundsOnLayer(int layer) const
{
    // An unknown layer counts as silent.
    if (!ValidLayer(layer))
        return 0;
    int count = 0;
    for (unsigned id : m_layers[layer])
        count += GSoundEngine->IsPlayingById(id) ? 1 : 0;
    return count;
}
