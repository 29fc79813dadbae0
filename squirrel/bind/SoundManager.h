#pragma once
// SquirrelBind::CSound: the scripts' sound, on CSoundEngine (banks, event
// groups, categories, ducking, sounds by name or id, fire-and-forget
// playback) and CSoundInstance (a sound the script owns: Init or AsyncInit,
// then Delete). Everything goes to GSoundEngine.
//
// A sound instance argument that the engine no longer lists (deleted, or
// released after playing) arrives as null, and a method called on such an
// instance fails with "Invalid Instance Type", so a kept instance never
// reaches freed memory. Instances from PlayAndForget are released by the
// engine: Delete of one logs and leaves it.
//
// Failure: null, false or 0 without an engine, for ids and names that match
// nothing, and for null instances.
// Threads: the thread that runs the VM.

class CAudioVolume;
class CSoundInstance;
struct CSoundInstanceProperties;

namespace SquirrelBind
{
namespace CSound
{
// The instance when the engine still lists it, else null.
CSoundInstance* LiveInstance(CSoundInstance* instance);

CSoundInstance* PlayAndForget(const char* name, float x, float y, float z);
// Null (nothing started) when all the event's instances are playing.
CSoundInstance* PlayAndForget_JustFail(const char* name, float x, float y, float z);
bool IsPlayingSoundByName(const char* name);
bool IsPlayingAny_SubStringInSoundName(const char* text);
bool IsPlayingById(unsigned id);
void StopSoundById(unsigned id);
// Seeks the sound's channels to the seconds (as whole milliseconds).
bool SetSoundPosById(unsigned id, float seconds);
// Seconds; 0 for a sound that is not playing.
float GetSoundPosById(unsigned id);
bool StopSoundByName(const char* name, bool immediately);
bool PauseSoundByName(const char* name, bool paused);
void ReleaseSoundByName(const char* name);
void StopAllSounds(bool immediately);
void StopAllSoundsInCategory(const char* category, bool immediately);
void StopAllSoundsExceptGUI(bool immediately);
bool LoadSoundBank(const char* bank, bool precache);
bool ReleaseSoundBank(const char* bank);
void ReloadBanks();
bool LoadEventGroup(const char* project, const char* group);
bool ReleaseEventGroup(const char* project, const char* group);
bool SetCategoryVolume(const char* category, float volume);
void AddCategoryCategoryDucking(const char* ducking, const char* ducked, float amount);
void RemoveCategoryCategoryDucking(const char* category);
void SetGameMode(bool paused);
bool GetPaused();
void SetCombatMusicActive(bool active);
const char* GetFoliageMaterial();

CSoundInstance* Init(const char* name, float x, float y, float z);
CSoundInstance* AsyncInit(const char* name);
void Delete(CSoundInstance* instance);
void SetPosition(CSoundInstance* instance, float x, float y, float z);
unsigned PlayAtPos(CSoundInstance* instance, float seconds, bool resume);
bool SetSoundProperties(CSoundInstance* instance, CSoundInstanceProperties* properties);
bool GetSoundProperties(CSoundInstance* instance, CSoundInstanceProperties* properties);
void SetEntity(CSoundInstance* instance, unsigned entityId);

// Register CSoundEngine; CSoundInstance.
void RegisterEngine();
void RegisterInstance();
} // namespace CSound

// SquirrelBind::CAudio_Volume: the scripts' audio volumes (CAudioVolume),
// registered with GSoundEngine from Create to Destroy. A volume the script
// destroyed arrives as null, and its methods fail with "Invalid Instance
// Type".
namespace CAudio_Volume
{
// The volume while it is made and not destroyed, else null.
CAudioVolume* LiveVolume(CAudioVolume* volume);
// A volume with its trigger of that height, registered with the engine;
// null without an engine.
CAudioVolume* Create(float height);
void Destroy(CAudioVolume* volume);
// False for a null volume and outside its trigger's box; else the
// trigger's own test.
bool IsInside(CAudioVolume* volume, float x, float y, float z);
// Register CAudioVolume.
void Register();
} // namespace CAudio_Volume
} // namespace SquirrelBind
