#pragma once
// CSoundAnimationEventLayers: the sounds of one character's animation events
// and voice-over lines, on five numbered layers that remember the ids of the
// sounds started on them, so that a new sound can stop or give way to older
// ones. Layer 0 is the voice layer (voice-over always goes there) and holds,
// like layer 3, one sound at a time; the others keep every id until they are
// stopped. A sound set renames the character's generic events to its own
// variant (project/group/rest becomes project/<set>/rest).
//
// Moving agents and entity proxies own one each, made on first use. The
// sounds are play-and-forget instances of GSoundEngine; a sound that follows
// the character does so through a dummy entity parented to it (to the named
// attachment, or to "Head" for voice-over, else to its origin).
// Failure: a name the projects do not have plays nothing; PlayVO answers 0
// whenever it refuses or fails. Without a sound engine nothing plays.
// Threads: the main thread (the world tick's animation events, scripts).

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"

class CEntity;
class CSoundInstance;
struct SoundAnimationEvent;

class CSoundAnimationEventLayers
{
public:
    static constexpr int LayerCount = 5;
    static constexpr int VoiceLayer = 0;

    void SetSoundSet(const char* soundSet) { m_soundSet = String(soundSet ? soundSet : ""); }
    const String& GetSoundSet() const { return m_soundSet; }
    // The event a voice-over name maps to: names beginning with "VO/" stay,
    // others take the sound set.
    String GetVOSoundName(String name) const;

    // Plays the sound of an animation event of the entity (of the agent of
    // agentId, -1 for none) standing at position.
    void PlaySoundFromAnimationEvent(SoundAnimationEvent* record, CEntity* entity, int agentId, Vec3& position);
    // priority 2 always plays (and lifts a lock); 0 never interrupts a voice
    // still playing; others only a line that is not locked. A positive
    // startTime starts that many seconds in. The new sound's id, or 0.
    unsigned PlayVO(const char* name, CEntity* entity, int agentId, Vec3& position, bool bindToEntity, bool lock,
                    int priority, float startTime);
    // -1: every layer. Stops each listed sound with its fade and empties the
    // layer.
    void StopSoundsOnLayer(int layer);
    void StopVO() { StopSoundsOnLayer(VoiceLayer); }
    void AddSoundOnLayer(unsigned id, int layer);
    int GetNumOfPlayingSoundsOnLayer(int layer) const;

    // --- State, for tests ---
    bool IsVOLocked() const { return m_voLocked; }
    const TDynArray<unsigned>& GetLayer(int layer) const { return m_layers[layer]; }

private:
    // project/group/rest as project/<set>/rest; other names unchanged.
    String ApplySoundSet(const String& name) const;
    // The agent's occlusion applies to the sound when the agent exists.
    static void ApplyAgentOcclusion(CSoundInstance* instance, int agentId);
    // A dummy entity parented to entity (at the attachment, or at the
    // fallback attachment "" meaning the origin) that the sound follows.
    static void FollowEntity(CSoundInstance* instance, CEntity* entity, const char* attachment, bool originWhenMissing);

    String m_soundSet;
    bool m_voLocked = false;
    TDynArray<unsigned> m_layers[LayerCount];
};
