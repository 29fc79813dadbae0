#pragma once
// The sound event system: event projects with groups, events, categories and
// reverb presets, mixed by OpenAL Soft's loopback device in the callback of
// one SDL audio device. Only this library opens SDL's audio device for events and
// decodes Ogg Vorbis sounds; the engine reaches it through these names alone.
//
// Results: every operation returns a Result, OK (0) on success. The numbers
// callers rely on are named below; the others are this layer's own.
// Memory: once FMOD_Memory_Initialize has installed callbacks, every block
// the layer takes comes from them (until then, the C heap), and release
// returns all of them.
// Files: once System::setFileSystem has installed callbacks, every project
// and sound file is read through them.
// Names: an event's full name is its project, its group path and its own
// name joined by "/"; categories are named alone ("master", "music").
// Threads: one thread at a time calls the API; the device's mixing thread
// takes the device lock, which every call that changes what is heard takes
// as well.

#include <cstdint>
#include <string>
#include <vector>

namespace FMOD
{
using Result = int;
constexpr Result OK = 0;
constexpr Result ErrBadFile = 19;            // a project file that does not fit the format
constexpr Result ErrFileEof = 22;            // end of file
constexpr Result ErrFileNotFound = 23;       // file not found
constexpr Result ErrNotInitialized = 30;     // no init yet, or no output
constexpr Result ErrInvalidParam = 37;       // invalid parameter
constexpr Result ErrNotFound = 40;           // no project, group, event, category or preset of that name or index
constexpr Result ErrOutputCreateBuffer = 56; // the output cannot take the speaker mode
constexpr Result ErrMemory = 43;             // out of memory

// The version getVersion reports.
constexpr unsigned LayerVersion = 0x00044450;

// --- Memory and file callbacks ---
using MemoryAllocCallback = void* (*)(unsigned size, unsigned type, const char* source);
using MemoryReallocCallback = void* (*)(void* block, unsigned size, unsigned type, const char* source);
using MemoryFreeCallback = void (*)(void* block, unsigned type, const char* source);
using FileOpenCallback = Result (*)(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
using FileCloseCallback = Result (*)(void* handle, void* userData);
using FileReadCallback = Result (*)(void* handle, void* buffer, unsigned count, unsigned* bytesRead, void* userData);
using FileSeekCallback = Result (*)(void* handle, unsigned position, void* userData);
using FileAsyncCallback = Result (*)(void* info, void* userData);

// Speaker modes.
enum SpeakerMode : int
{
    SpeakerModeRaw = 0,
    SpeakerModeMono = 1,
    SpeakerModeStereo = 2,
    SpeakerModeQuad = 3,
    SpeakerModeSurround = 4,
    SpeakerMode5Point1 = 5,
    SpeakerMode7Point1 = 6,
    SpeakerModeNone = 10,
};

// Outputs: the sound device, or none (nothing opened, nothing mixed).
constexpr int OutputAutodetect = 0;
constexpr int OutputNoSound = 2;

// Capability bits of a driver.
constexpr unsigned CapsEmulated = 2;

// Software formats.
constexpr int FormatPcm16 = 2;
constexpr int FormatPcmFloat = 5;

// Event state bits.
constexpr unsigned EventStateLoading = 2;
constexpr unsigned EventStateError = 4;
constexpr unsigned EventStatePlaying = 8;
constexpr unsigned EventStateChannelsActive = 0x10;

// Event fetch modes.
constexpr unsigned EventModeDefault = 0;
constexpr unsigned EventModeNonBlocking = 1;
constexpr unsigned EventModeInfoOnly = 4;

// Group data selectors.
constexpr int ResourceStreamsAndSamples = 0;
constexpr int ResourceSamples = 2;

// Event modes of a project's events: 3D events are placed and panned.
constexpr unsigned EventMode3D = 0x10;

struct Vector
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Advanced settings: only the size field is checked.
struct AdvancedSettings
{
    int cbsize = 0;
    int maxMPEGcodecs = 0;
    int maxADPCMcodecs = 0;
    int maxXMAcodecs = 0;
    int maxCELTcodecs = 0;
    int maxVORBIScodecs = 0;
    int maxPCMcodecs = 0;
    int ASIONumChannels = 0;
    char** ASIOChannelList = nullptr;
    int* ASIOSpeakerList = nullptr;
    int max3DReverbDSPs = 0;
    float HRTFMinAngle = 0.0f;
    float HRTFMaxAngle = 0.0f;
    float HRTFFreq = 0.0f;
    float vol0virtualvol = 0.0f;
    int eventqueuesize = 0;
    unsigned defaultDecodeBufferSize = 0;
    char* debugLogFilename = nullptr;
    unsigned short profileport = 0;
    unsigned geometryMaxFadeTime = 0;
    unsigned maxSpectrumWaveDataBuffers = 0;
    unsigned musicSystemCacheDelay = 0;
    float distanceFilterCenterFreq = 0.0f;
};

// A reverb preset's 20 four-byte fields.
struct ReverbProperties
{
    int Instance = 0;
    int Environment = -1;
    float EnvDiffusion = 1.0f;
    int Room = -10000;
    int RoomHF = -10000;
    int RoomLF = 0;
    float DecayTime = 1.0f;
    float DecayHFRatio = 1.0f;
    float DecayLFRatio = 1.0f;
    int Reflections = -2602;
    float ReflectionsDelay = 0.007f;
    int Reverb = 200;
    float ReverbDelay = 0.011f;
    float ModulationTime = 0.25f;
    float ModulationDepth = 0.0f;
    float HFReference = 5000.0f;
    float LFReference = 250.0f;
    float Diffusion = 0.0f;
    float Density = 0.0f;
    unsigned Flags = 0x33F;
};
static_assert(sizeof(ReverbProperties) == 80, "a reverb record is 20 four-byte fields");

// The memory of one wave bank: its decoded samples and its stream buffers.
struct WaveBankInfo
{
    char name[256] = {};
    unsigned streammemory = 0;
    unsigned samplememory = 0;
};

// The event system's information. The caller offers room for
// maxwavebanks records in wavebankinfo; numwavebanks says how many exist
// (at most the room is filled).
struct EventSystemInfo
{
    int numevents = 0;
    int numinstances = 0;
    int maxwavebanks = 0;
    WaveBankInfo* wavebankinfo = nullptr;
    int numwavebanks = 0;
};

struct EventProjectInfo
{
    int index = 0;
    char name[256] = {};
    int numevents = 0;
    int numinstances = 0;
};

// An event's information: its length, how many handles its pool holds and
// how many of them play, how loud it is heard (volume and categories), and
// how long this handle has played.
struct EventInfo
{
    int lengthms = 0;
    unsigned maxwavebanks = 0;
    int instances = 0;
    int instancesactive = 0;
    float audibility = 0.0f;
    unsigned positionms = 0;
};

// Event property indices: read with getPropertyByIndex (per handle or as
// authored) and written per handle with setPropertyByIndex.
constexpr int EventPropertyPitch = 3;              // float, raw units
constexpr int EventPropertyMaxPlaybacks = 12;      // int
constexpr int EventPropertyMode = 14;              // int, EventMode3D
constexpr int EventProperty3DMaxDistance = 18;     // float; per handle: a scale of the authored one
constexpr int EventPropertyConeInside = 20;        // float, degrees
constexpr int EventPropertyConeOutside = 21;       // float, degrees; never below the inside angle
constexpr int EventPropertyConeOutsideVolume = 22; // float, 0 to 1
constexpr int EventPropertyDopplerScale = 23;      // float
constexpr int EventPropertyOneShot = 35;           // int: 1 when no sound of the event loops

// Time units of channels and sounds: milliseconds only.
constexpr int TimeUnitMs = 1;

class EventGroup;
class EventCategory;
class ChannelGroup;

// One stored parameter of an event handle.
class EventParameter
{
public:
    Result setValue(float value);
    Result getValue(float* value);

protected:
    EventParameter() = default;
    ~EventParameter() = default;
};

// A sync point of a sound.
class SyncPoint;

// A sound an event plays: its length and its sync points.
class Sound
{
public:
    Result getLength(unsigned* length, int unit);
    Result getSyncPoint(int index, SyncPoint** point);
    Result getSyncPointInfo(SyncPoint* point, char* name, int nameLength, unsigned* offset, int unit);

protected:
    Sound() = default;
    ~Sound() = default;
};

// The playing of one sound of an event handle.
class Channel
{
public:
    Result getIndex(int* index);
    Result getPosition(unsigned* position, int unit);
    Result setPosition(unsigned position, int unit);
    Result getCurrentSound(Sound** sound);
    // levels for each input channel of the sound on one output speaker (0
    // left, 1 right); a 2D sound is heard by them from then on.
    Result setSpeakerLevels(int speaker, float* levels, int count);

protected:
    Channel() = default;
    ~Channel() = default;
};

// An event handle's channels: one per sound while the handle plays, none
// otherwise; it has no sub-groups.
class ChannelGroup
{
public:
    Result getNumChannels(int* count);
    Result getChannel(int index, Channel** channel);
    Result getNumGroups(int* count);
    Result getGroup(int index, ChannelGroup** group);

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

class Event
{
public:
    Result start();
    // immediate: silent at once; otherwise with the authored fade-out.
    Result stop(bool immediate = false);
    Result getState(unsigned* state);
    Result getInfo(int* index, char** name, EventInfo* info);
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result set3DAttributes(const Vector* position, const Vector* velocity, const Vector* orientation = nullptr);
    // 0 (none) to 1 (full) each: the direct part filters the direct path,
    // the reverb part the send to the reverb.
    Result set3DOcclusion(float direct, float reverb);
    Result get3DOcclusion(float* direct, float* reverb);
    Result getParentGroup(EventGroup** group);
    Result getCategory(EventCategory** category);
    Result getUserData(void** data);
    Result setUserData(void* data);
    // units: 0 (raw; p plays at 2^(4p) of the rate).
    Result setPitch(float pitch, int units);
    // thisInstance: the handle's own value, else the authored one.
    Result getPropertyByIndex(int index, void* value, bool thisInstance);
    Result setPropertyByIndex(int index, void* value, bool thisInstance);
    // A user property by name: an integer value ("1") into an int, any other
    // text as a char* (owned by the project).
    Result getProperty(const char* name, void* value, bool thisInstance);
    Result getParameter(const char* name, EventParameter** parameter);
    Result getChannelGroup(ChannelGroup** group);
    // The room level (millibels) is the handle's send to the reverb; -10000
    // or below sends it to none.
    Result setReverbProperties(const ReverbProperties* properties);
    // The handle's 32-bit id: never 0 and never reused; the information
    // handle's is 0.
    Result getId(unsigned* id);

protected:
    Event() = default;
    ~Event() = default;
};

class EventCategory
{
public:
    Result getInfo(int* index, char** name);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setPaused(bool paused);
    Result getPaused(bool* paused);

protected:
    EventCategory() = default;
    ~EventCategory() = default;
};

class EventGroup
{
public:
    Result getInfo(int* index, char** name);
    Result loadEventData(int resource, unsigned mode);
    // event null: every event of the group; wait: until no event plays.
    Result freeEventData(Event* event, bool wait);
    Result getParentGroup(EventGroup** group);
    Result getNumProperties(int* count);
    // The value of the user property at index, as a string.
    Result getPropertyByIndex(int index, void* value, bool asString);
    Result getGroup(const char* name, bool cacheEvents, EventGroup** group);
    Result getEvent(const char* name, unsigned mode, Event** event);

protected:
    EventGroup() = default;
    ~EventGroup() = default;
};

class EventProject
{
public:
    Result release();
    Result getInfo(EventProjectInfo* info);
    Result getGroup(const char* name, bool cacheEvents, EventGroup** group);
    Result getGroupByIndex(int index, bool cacheEvents, EventGroup** group);
    Result getNumGroups(int* count);
    Result getEventByProjectID(unsigned id, unsigned mode, Event** event);
    Result getNumEvents(int* count);

protected:
    EventProject() = default;
    ~EventProject() = default;
};

class System
{
public:
    Result getNumDrivers(int* count);
    Result getDriverCaps(int driver, unsigned* caps, int* minFrequency, int* speakerMode);
    Result getDriverInfo(int driver, char* name, int nameLength, void* guid);
    Result setOutput(int output);
    Result getOutput(int* output);
    Result setSpeakerMode(int mode);
    Result getSpeakerMode(int* mode);
    Result setSoftwareChannels(int count);
    Result setDSPBufferSize(unsigned length, int count);
    Result setSoftwareFormat(int rate, int format, int outputChannels, int maxInputChannels, int resampler);
    Result setAdvancedSettings(AdvancedSettings* settings);
    Result setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read, FileSeekCallback seek,
                         FileAsyncCallback asyncRead, FileAsyncCallback asyncCancel, int blockAlign);
    // The SDL audio device id of the open output, as a pointer; null without one.
    Result getOutputHandle(void** handle);

protected:
    System() = default;
    ~System() = default;
};

class EventSystem
{
public:
    Result getSystemObject(System** system);
    Result getVersion(unsigned* version);
    Result init(int maxChannels, unsigned flags, void* extraDriverData, unsigned eventFlags);
    Result release();
    Result update();
    Result load(const char* name, void* loadInfo, EventProject** project);
    Result getProject(const char* name, EventProject** project);
    Result getGroup(const char* name, bool cacheEvents, EventGroup** group);
    Result getEvent(const char* name, unsigned mode, Event** event);
    Result getCategory(const char* name, EventCategory** category);
    Result getCategoryByIndex(int index, EventCategory** category);
    Result getNumCategories(int* count);
    Result getReverbPreset(const char* name, ReverbProperties* properties, int* index);
    Result getReverbPresetByIndex(int index, ReverbProperties* properties, char** name);
    // The listener's reverb record: read back unchanged; the mix's reverb
    // follows it field by field.
    Result setReverbProperties(const ReverbProperties* properties);
    Result getReverbProperties(ReverbProperties* properties);
    // The handle of a 32-bit id; ErrNotFound for 0, a released project's or
    // one never given.
    Result getEventById(unsigned id, Event** event);
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward,
                                   const Vector* up);
    Result getInfo(EventSystemInfo* info);

protected:
    EventSystem() = default;
    ~EventSystem() = default;
};
} // namespace FMOD

FMOD::Result FMOD_Memory_Initialize(void* pool, int poolLength, FMOD::MemoryAllocCallback alloc,
                                    FMOD::MemoryReallocCallback realloc, FMOD::MemoryFreeCallback free,
                                    unsigned typeMask);
FMOD::Result FMOD_EventSystem_Create(FMOD::EventSystem** system);

// The mixer: frames of interleaved output for the system's open format
// (float samples, the channel count of its speaker mode: 1 for mono, 2
// otherwise) into out. SDL's callback calls it under the device lock; tests
// call it directly without a device. Silence when nothing plays or when
// system is null or not initialised.
void SoundEventsMix(FMOD::EventSystem* system, float* out, int frames);
// The output channel count SoundEventsMix writes for system.
int SoundEventsOutputChannels(FMOD::EventSystem* system);

// A sound fed from outside the events (the videos'): once installed, every
// mixer asks feed for 16-bit interleaved samples (length bytes) of rate Hz
// and channels channels (1 or 2) as it plays them, and mixes them onto the
// front pair as they come (no volume of its own). The feed runs on the
// mixing thread under the feed lock, which the feed's writers take too.
// Null removes it.
using SoundEventsFeed = void (*)(uint8_t* stream, int length);
void SoundEventsSetFeed(SoundEventsFeed feed, int rate, int channels);
void SoundEventsLockFeed();
void SoundEventsUnlockFeed();

// --- What tests pin ---
namespace SoundEventsTesting
{
// Driver facts in place of SDL's; while set, init opens no device.
struct SDriverFacts
{
    int driverCount = 1;
    unsigned caps = 0;
    int speakerMode = FMOD::SpeakerModeStereo;
    std::string name = "Test driver";
    unsigned version = FMOD::LayerVersion;
    // The result of the first init (0: it succeeds).
    FMOD::Result firstInitResult = FMOD::OK;
};
// Null: SDL's facts again.
void SetDriverFacts(const SDriverFacts* facts);

// The layer's record of calls ("System::setSpeakerMode 1"), kept while
// recording.
void StartRecording();
void StopRecording();
std::vector<std::string> RecordedCalls();

// Blocks taken from the memory callbacks and not yet returned.
long LiveBlocks();
} // namespace SoundEventsTesting
