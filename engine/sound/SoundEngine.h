#pragma once
// CSoundEngine (the one engine, GSoundEngine): owns the sound event system
// and what the game keeps on top of it: the loaded event projects as banks,
// the sound instances, the category volumes and the listener. The shell
// creates it (then Init), replaces it when the speaker setting changes and
// deletes it at shutdown; GSoundEngine is null before and after.
//
// Start-up (Init) installs the engine's allocator (memory group 3) and file
// system as the event system's memory and file callbacks, picks the speaker
// mode (the driver's, or stereo / mono when forced; the driver's own stays
// in the driver speaker mode for the options page), falls back to the
// no-sound output without a driver, and loads "data/sound/global.fev" last.
// Failure: Init answers false at the first failing step with nothing undone;
// every later operation that needs the event system then does nothing and
// reports failure. Release destroys instances and banks and releases the
// event system; a second Release makes no call.
//
// Threads: callers bracket their work with MarkForWrite / UnmarkForWrite,
// one recursive lock, so one thread at a time uses the engine; the tick's
// job takes it too, and the world tick opens its bracket while the job runs.
// SDL's mixing thread takes only the event layer's device lock. The mutex
// guards only the stored sound positions.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"
#include "platform/soundevent/SoundEvents.h"

struct Quaternion;
class IAudioVolume;
class CSoundBank;
class CSoundInstance;
class CSoundDucking;

namespace FMOD
{
class Channel;
class ChannelGroup;
class Event;
class EventSystem;
} // namespace FMOD

class CSoundEngine
{
public:
    // The project every start-up loads, and the one ReloadAllBanks keeps.
    static constexpr const char* GlobalProject = "data/sound/global.fev";
    static constexpr const char* MusicProject = "data/sound/music.fev";
    // The speaker mode "not yet known".
    static constexpr int SpeakerModeUnknown = 10;

    CSoundEngine();
    ~CSoundEngine();
    CSoundEngine(const CSoundEngine&) = delete;
    CSoundEngine& operator=(const CSoundEngine&) = delete;

    // --- Start-up and shut-down ---
    bool Init();
    bool Release();
    // Loads the global project and makes a volume entry per category.
    bool InitAudioCategories();

    // --- Event projects and event groups ---
    bool LoadBank(String path, bool precache);
    bool ReleaseBank(String path);
    void ReleaseAllBanks();
    void ReloadAllBanks();
    bool LoadEventGroup(const char* project, const char* group);
    bool ReleaseEventGroup(const char* project, const char* group);
    bool GetAllEventList(TDynArray<String>& names);
    bool GetAllReverbList(TDynArray<String>& names);

    // --- Diagnostics ---
    // The localisation key of the driver speaker mode.
    bool GetSpeakerMode(String& key);
    // The output's native handle (the SDL audio device id); null without one.
    void* GetDirectSoundPointer();
    // One "'<bank>.fsb' mem=<n>KB, " line per wave bank holding at least a
    // kilobyte, each drawn 11 units above the last; empty with skip.
    String GetSystemInfo(bool skip, int& linePosition, int& totalKilobytes);
    void ShowStats(int mode);

    // --- Write brackets: one recursive engine lock ---
    // Every caller of the engine brackets its work with these, from any
    // thread. An unmark without a mark on the thread (a gap in a bracket
    // nobody opened) is matched by the thread's next mark, and neither takes
    // nor leaves the lock. ThreadCheck: the thread holds the lock.
    static void MarkForWrite();
    static void UnmarkForWrite();
    static bool ThreadCheck();

    // --- Categories, pausing and game states ---
    bool SetCategoryVolume(const char* category, float volume);
    void SetGlobalVolume();
    bool SetPaused(bool paused);
    bool GetPaused() const { return m_paused; }
    int PauseMusic(bool paused, bool withInterface);
    int PauseGUI(bool paused);
    void SetGameMode(bool paused);
    void SetLoadingState(int state);
    int GetLoadingState() const { return m_loadingState; }
    void SetCombatMusicActive(bool active) { m_combatMusic = active; }

    // --- The frame ---
    // The frame's update with the real delta and the listener's rotation and
    // position.
    void Tick(float dt, const Quaternion& rotation, const Vec3& position);
    // Destroys the play-and-forget instances queued by the tick.
    void PostTransformTick();
    // Stored when the event system exists.
    void SetListenerVelocity(const Vec3& velocity);
    const Vec3& GetListenerVelocity() const { return m_listenerVelocity; }
    const Vec3& GetListenerPosition() const { return m_listenerPosition; }
    const Vec3& GetPreviousListenerPosition() const { return m_previousListenerPosition; }
    float GetMusicVolume() const { return m_musicVolume; }
    // Ticks with an event system since start-up (logged at release).
    uint32_t GetTickCount() const { return m_tickCount; }

    // --- Ducking ---
    // A new rule (caller owns) from text; start: the index of the comma
    // before the first field, -2 for index 0.
    static CSoundDucking* ParseDucking(String text, int start, bool categoryRule);
    static float ConvertVolumeFromDecibels(float decibels);
    void UpdateDuckingOfSound(CSoundInstance* instance);
    void UpdateDucking(float dt);
    // Lowers the category's ducking volume to value when smaller.
    void CalcCategoryVolume(const String& category, float value);
    // A rule (linear volume, 2 s in, 1 s hold, 2 s out) ducking target while
    // source sounds; Remove drops every rule of source.
    void AddCategoryCategoryDucking(const char* source, const char* target, float volume);
    void RemoveCategoryCategoryDucking(const char* source);
    bool GetCombatMusicActive() const { return m_combatMusic; }
    const TMap<String, float>& GetCategoryDuckingVolumes() const { return m_categoryDuckingVolumes; }
    // Category source name to its owned rules.
    const TMap<String, TDynArray<CSoundDucking*>*>& GetCategoryRules() const { return m_categoryRules; }

    // --- The distance limit of managed sounds ---
    // Of count instances sorted nearest first, those beyond the limit's
    // nearest and more than 0.5 farther than the last of them are cut.
    static void SelectManagedCuts(const float* distances, uint32_t count, int limit, bool* cut);

    // --- The global reverb ---
    // Requests preset (empty: off) at room millibels, taken by the next
    // tick; an off request does not replace a named one of the same tick.
    void SetGlobalReverb(String preset, int room);
    // from + (to - from) x the share of the blend done; integers truncate.
    void ReverbBlend(int to, int from, int& out) const;
    void ReverbBlend(float to, float from, float& out) const;
    const String& GetCurrentReverbName() const { return m_currentReverbName; }

    // --- Occlusion walls ---
    // One occluder: a wall triangle, or a volume's floor-and-ceiling pair
    // whose extent is the volume's polygon. Traces skip entries without a
    // volume.
    struct OcclusionTriangleData
    {
        Vec3 vCorner0{0.0f, 0.0f, 0.0f};
        Vec3 vCorner1{0.0f, 0.0f, 0.0f};
        Vec3 vCorner2{0.0f, 0.0f, 0.0f};
        IAudioVolume* pVolume = nullptr;
        float fOcclusion = 0.0f;
        bool bPlane = false;
        float fBottom = 0.0f;
        float fTop = 0.0f;
    };
    // The vertical quad from p (bottom corner) to q (top corner), as two
    // triangles.
    void AddOcclusionWall(const Vec3& p, const Vec3& q, float occlusion, IAudioVolume* volume);
    void AddOcclusionPlane(float bottom, float top, float occlusion, IAudioVolume* volume);
    void RemoveFromOcclusion(IAudioVolume* volume);
    void ClearOcclusionWalls();
    // Whether the segment's z range holds the top (else, for a volume more
    // than 0.01 high, the bottom), with the crossing of the line from along
    // dir with that plane.
    static bool TriggerZPlaneTest(float bottom, float top, const Vec3& from, const Vec3& to, Vec3& hit, Vec3& dir);
    // 0 to 1 between the points. Moves the first occluder hit to the end of
    // the list, where the next trace starts.
    float OcclusionWallTrace(const Vec3& from, const Vec3& to);
    float GetOcclusionFromPos(const Vec3& position) { return OcclusionWallTrace(m_listenerPosition, position); }
    const TDynArray<OcclusionTriangleData*>& GetOccluders() const { return m_occluders; }

    // --- Audio volumes (not owned; ticked in registration order) ---
    void AddAudioVolume(IAudioVolume* volume) { m_audioVolumes.PushBack(volume); }
    void RemoveAudioVolume(IAudioVolume* volume);
    const TDynArray<IAudioVolume*>& GetAudioVolumes() const { return m_audioVolumes; }
    // The room level of the last reverb request.
    int GetRequestedReverbRoom() const { return m_requestedReverbRoom; }

    // --- Instances and their lists ---
    void AddSound(CSoundInstance* instance);
    void RemoveSound(CSoundInstance* instance);
    // Whether the active, ducking and deletion lists hold only instances of
    // the instance list (the tick checks it in the checked trees).
    bool ListsHoldOnlyListedInstances() const;
    uint32_t GetInstanceCount() const { return m_instances.Count(); }
    const TDynArray<CSoundInstance*>& GetInstances() const { return m_instances; }
    const TDynArray<CSoundInstance*>& GetActiveSounds() const { return m_activeSounds; }
    const TDynArray<CSoundInstance*>& GetDuckingInstances() const { return m_duckingInstances; }
    // Event name to its managed instances.
    const TMap<String, TDynArray<CSoundInstance*>*>& GetManagedSounds() const { return m_managedSounds; }
    // The largest start time of an active instance of name; -1 without one.
    float GetLastTimePlayingByName(String name) const;
    int GetNumPlayingByName(String name);

    // --- By name, everything, by id ---
    bool ReleaseSoundByName(const char* name);
    bool StopSoundByName(const char* name, bool immediately);
    bool PauseSoundByName(const char* name, bool paused);
    bool IsPlayingSoundByName(const char* name, bool neverStartedCounts);
    bool IsPlayingAny_SubStringInSoundName(const char* text);
    bool IsInitializedSoundByName(const char* name);
    bool IsWaitingForLoadByName(const char* name);
    // category: null for every instance; else those whose category name is a
    // leading part of it.
    void StopAllSounds(bool immediately, const char* category);
    void StopAllSoundsExceptGUI(bool immediately);
    bool PauseById(unsigned int id, bool paused);
    bool IsPlayingById(unsigned int id);

    // --- Play and forget: the engine owns and frees what these answer ---
    CSoundInstance* PlayAndForget(const char* name, Vec3* position, bool startPaused, bool justFail);
    CSoundInstance* PlayAndForgetAtPos(const char* name, float startSeconds, Vec3* position);

    // --- Channels of an event's channel group ---
    static bool GetChannel(FMOD::ChannelGroup* group, FMOD::Channel** channel);
    static bool GetGroupAudioPosition(FMOD::ChannelGroup* group, unsigned int& position);
    static bool SetGroupAudioPosition(FMOD::ChannelGroup* group, unsigned int position);

    // --- Stored sound positions ---
    // Seconds played of the sounds that act as clocks (video sounds, the
    // frame timer's sound), by event id, refreshed by every tick. Register
    // and unregister while holding LockPositions; a registered sound reads
    // 0 until it sounds, an id never registered -1.
    float GetStoredCurrentSoundPosition(unsigned int id);
    void SetStoredCurrentSoundPosition(unsigned int id, float seconds) { m_storedPositions[id] = seconds; }
    void RemoveStoredCurrentSoundPosition(unsigned int id) { m_storedPositions.Erase(id); }
    // The event's id; 0 for none.
    static unsigned int GetEventId(FMOD::Event* event);
    // The lock of the stored sound positions.
    void LockPositions() { m_mutex.Lock(); }
    void UnlockPositions() { m_mutex.Unlock(); }

    // --- State, for the options page and tests ---
    FMOD::EventSystem* GetEventSystem() const { return m_eventSystem; }
    int GetDriverSpeakerMode() const { return m_driverSpeakerMode; }
    // The bank loaded by path, or null.
    const CSoundBank* GetBank(String path) const
    {
        const auto* found = m_banks.Find(path);
        return found ? found->second : nullptr;
    }
    uint32_t GetBankCount() const { return m_banks.Count(); }
    const TMap<String, float>& GetCategoryUserVolumes() const { return m_categoryUserVolumes; }

private:
    friend class CSoundInstance;

    void DestroyInstancesOfProject(const String& projectName);
    void ReadCategoryRules();
    // Appends rule (now owned) to source's list, made when missing.
    void AppendCategoryRule(const String& source, CSoundDucking* rule);
    // One tick step per active instance (see Tick).
    void TickInstance(CSoundInstance* instance, float dt);
    // The tick's passes: the audio volumes, the
    // reverb blend and the taking of a reverb request (true when a blend
    // starts), the distance limit of managed sounds, the stored positions.
    void UpdateAudioVolumes();
    void UpdateReverbBlend(float dt);
    bool SetGlobalReverbInternal();
    void UpdateMaxPlaybackFixedSounds();
    void StoreSoundPositions();
    void ReleaseAndRestart(const char* name);

    CMutex m_mutex;
    TDynArray<OcclusionTriangleData*> m_occluders; // owned
    TDynArray<IAudioVolume*> m_audioVolumes;
    TMap<unsigned int, float> m_storedPositions; // under m_mutex
    FMOD::ReverbProperties m_targetReverb;
    FMOD::ReverbProperties m_previousReverb;
    FMOD::ReverbProperties m_appliedReverb;
    float m_reverbBlendRemaining = 0.0f;
    String m_currentReverbName;
    String m_requestedReverbName{"*empty*"};
    int m_requestedReverbRoom = 0;
    FMOD::EventSystem* m_eventSystem = nullptr;
    Vec3 m_listenerPosition{0.0f, 0.0f, 0.0f};
    Vec3 m_previousListenerPosition{0.0f, 0.0f, 0.0f};
    Vec3 m_listenerVelocity{0.0f, 0.0f, 0.0f};
    TDynArray<CSoundInstance*> m_instances;
    TDynArray<CSoundInstance*> m_activeSounds;
    TDynArray<CSoundInstance*> m_duckingInstances;
    TDynArray<CSoundInstance*> m_deletionQueue;
    TMap<String, TDynArray<CSoundInstance*>*> m_managedSounds; // lists owned
    TMap<String, TDynArray<CSoundDucking*>*> m_categoryRules;  // lists and rules owned
    TMap<String, int> m_audibleCounts;
    TMap<String, float> m_newestStarts; // only grows
    bool m_combatMusic = false;
    uint32_t m_tickCount = 0;
    TMap<String, CSoundBank*> m_banks;
    float m_masterVolume = 1.0f;
    float m_musicVolume = 1.0f;
    TMap<String, float> m_categoryDuckingVolumes;
    TMap<String, float> m_categoryUserVolumes;
    int m_driverSpeakerMode = SpeakerModeUnknown;
    int m_loadingState = 0;
    bool m_paused = false;
};

// The one sound engine; never null. Until the application creates its engine
// and again once it has deleted it, this is the silent engine: one never
// initialised, with no event system, so that every call on it plays, finds
// and changes nothing.
extern CSoundEngine* GSoundEngine;
CSoundEngine& SilentSoundEngine();
// Deletes the application's engine, when one is made, and puts the silent
// one back.
void DeleteSoundEngine();

// Segment start-end against triangle a-b-c: -1 for a degenerate triangle,
// 0 for a miss, 1 for a hit at segment parameter r in [0, 1) (the end point
// never hits), 2 for a segment in the triangle's plane. param receives r
// when given and the segment is not parallel.
int Intersect_RayTriangle(const Vec3& start, const Vec3& end, const Vec3& a, const Vec3& b, const Vec3& c,
                          float* param);
