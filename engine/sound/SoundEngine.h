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
// Threads: the engine takes no lock of its own; callers keep to one thread
// at a time (the write markers are empty). The mutex guards only the stored
// sound positions.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"

struct Quaternion;
class CSoundBank;
class CSoundInstance;

namespace FMOD
{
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

    // --- Write markers: empty, and any thread passes the check ---
    static void MarkForWrite() {}
    static void UnmarkForWrite() {}
    static bool ThreadCheck() { return true; }

    // --- The frame, game states and instances (their least until the
    // instances and the tick are built: nothing plays) ---
    // The frame's update with the real delta and the listener's rotation and
    // position.
    void Tick(float dt, const Quaternion& rotation, const Vec3& position);
    void PostTransformTick();
    void SetLoadingState(int state) { m_loadingState = state; }
    int GetLoadingState() const { return m_loadingState; }
    void SetGameMode(bool paused) { m_gameModePaused = paused; }
    int PauseMusic(bool paused, bool withInterface);
    int PauseGUI(bool paused);
    bool IsInitializedSoundByName(const char*) const { return false; }
    CSoundInstance* PlayAndForget(const char*, void*, bool, bool) { return nullptr; }
    float GetStoredCurrentSoundPosition(FMOD::Event*) const { return -1.0f; }
    void SetStoredCurrentSoundPosition(FMOD::Event*, float) {}
    // The lock of the stored sound positions.
    void LockPositions() { m_mutex.Lock(); }
    void UnlockPositions() { m_mutex.Unlock(); }
    // Stored when the event system exists.
    void SetListenerVelocity(const Vec3& velocity);
    const Vec3& GetListenerVelocity() const { return m_listenerVelocity; }

    // --- Instances register themselves while they live ---
    void AddInstance(CSoundInstance* instance);
    void RemoveInstance(CSoundInstance* instance);
    uint32_t GetInstanceCount() const { return m_instances.Count(); }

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

    bool m_gameModePaused = false;

private:
    void DestroyInstancesOfProject(const String& projectName);

    CMutex m_mutex;
    FMOD::EventSystem* m_eventSystem = nullptr;
    Vec3 m_listenerPosition{0.0f, 0.0f, 0.0f};
    Vec3 m_listenerVelocity{0.0f, 0.0f, 0.0f};
    TDynArray<CSoundInstance*> m_instances;
    TMap<String, CSoundBank*> m_banks;
    float m_masterVolume = 1.0f;
    float m_musicVolume = 1.0f;
    TMap<String, float> m_categoryDuckingVolumes;
    TMap<String, float> m_categoryUserVolumes;
    int m_driverSpeakerMode = SpeakerModeUnknown;
    int m_loadingState = 0;
    bool m_paused = false;
};

extern CSoundEngine* GSoundEngine;
