#pragma once
// The objects behind the public handles. Each public class is the base of
// one record here; a handle is the record's address. The event system owns
// its projects and categories, a project its groups, sounds and event
// handles; release of the event system destroys all of them.
//
// Event handles: every event of a project has one information handle
// (infoOnly, never plays) and a pool of up to its maximum playbacks of
// instance handles, made on demand; a fetch takes a handle that is not
// playing, else the one started longest ago.
//
// The mixer (SoundEventMixer.cpp, over OpenAL Soft's loopback device) reads
// events, sounds, categories, the listener and the reverb, and gives OpenAL
// what changed before each block it renders; every change to them is made
// under the device lock (CDeviceLock), so the mixing thread sees them whole.
// OpenAL's objects (sources, buffers, the reverb) are the mixer's alone.

#include "platform/soundevent/SoundEventMemory.h"
#include "platform/soundevent/SoundProjectFile.h"
#include "platform/soundevent/SoundEvents.h"

#include <cstdint>

namespace SoundEvents
{
class CLayerEventSystem;
class CLayerProject;

// Appends a call to the record while tests record.
void Record(const char* call, long long argument = 0);
void Record(const char* call, const char* text);

class CLayerCategory final : public FMOD::EventCategory
{
public:
    CLayerEventSystem* m_system = nullptr;
    LayerString m_name;
    int m_index = 0;
    CLayerCategory* m_parent = nullptr;
    float m_volume = 1.0f;
    bool m_paused = false;

    // The volume down from "master", 0 when it or a parent is paused.
    float EffectiveVolume() const;
};

// One sound of a project: decoded whole into interleaved float frames, or,
// for a stream, its Ogg Vorbis bytes, decoded block by block as it plays.
struct SDecodedSound
{
    LayerVector<float> m_samples; // empty for a stream
    LayerVector<uint8_t> m_file;  // a stream's bytes
    bool m_stream = false;
    int m_channels = 1;
    int m_rate = 48000;
    uint32_t m_frames = 0;
    unsigned m_buffer = 0;   // the mixer's buffer of the samples; 0 none yet
    unsigned m_buffer2D = 0; // a mono sound's samples on both front channels
    // A sound of more than two channels by pairs of its channels, each onto
    // the front pair (a lone last channel on both); 0 none yet.
    unsigned m_pairBuffers[4] = {};
    uint32_t Frames() const { return m_frames; }
};

// The mixer's voice of one sound of an event handle: its OpenAL source, the
// start it plays and, for a stream, its decoder and queued buffers. A sound
// of more than two channels whose speaker levels are set plays by pairs of
// its channels: the first pair on the voice's own source, the others on
// sources of their own that follow it.
struct SStreamVoice;
struct SPairVoices;
struct SVoice
{
    unsigned m_source = 0;
    uint64_t m_startOrder = 0; // the handle's start the source plays; 0 none
    bool m_seek = false;       // the cursor was set: the source moves to it
    bool m_ended = false;
    bool m_frontPair = false; // played straight onto the front pair (2D)
    SStreamVoice* m_stream = nullptr;
    int m_pairCount = 0; // the pairs played, 0 when the sound plays whole
    SPairVoices* m_pairs = nullptr;
    // What was last given to the source, so that only changes are given.
    float m_applied[24] = {};
    bool m_appliedValid = false;
};

class CLayerGroup final : public FMOD::EventGroup
{
public:
    CLayerProject* m_project = nullptr;
    int m_index = 0;
    bool m_loaded = false;
};

class CLayerEvent;

// A sound of an event: the decoded sound of the project and the event's
// sync points for it.
class CLayerSound final : public FMOD::Sound
{
public:
    CLayerEvent* m_event = nullptr;
    int m_index = 0; // the sound's index in the event

    const SDecodedSound* Decoded() const;
};

class CLayerChannel final : public FMOD::Channel
{
public:
    CLayerSound m_sound;
    float m_speakerLevels[2][4] = {};
    bool m_levelsSet = false; // the mix follows the levels once set
};

class CLayerChannelGroup final : public FMOD::ChannelGroup
{
public:
    CLayerEvent* m_event = nullptr;
};

class CLayerParameter final : public FMOD::EventParameter
{
public:
    float m_value = 0.0f;
};

class CLayerEvent final : public FMOD::Event
{
public:
    CLayerProject* m_project = nullptr;
    int m_eventIndex = 0;
    uint32_t m_id = 0; // 0 for the information handle
    bool m_infoOnly = false;
    bool m_playing = false;
    bool m_paused = false;
    // Fetched without waiting: the group's sounds load at the next update.
    bool m_loading = false;
    float m_reverbSend = 1.0f; // the handle's send to the reverb, 0 none
    float m_volume = 1.0f;
    float m_pitch = 0.0f; // raw
    // The handle's own properties (index 18 is a scale of the authored
    // maximum distance).
    float m_maxDistanceScale = 1.0f;
    float m_coneInside = 360.0f;
    float m_coneOutside = 360.0f;
    float m_coneOutsideVolume = 1.0f;
    float m_occlusionDirect = 0.0f;
    float m_occlusionReverb = 0.0f;
    FMOD::Vector m_position;
    FMOD::Vector m_orientation; // the cone's axis; zero: no direction
    void* m_userData = nullptr;
    uint64_t m_startOrder = 0;
    // A stop with the authored fade-out: the mixed frames of it left and its
    // whole length; the handle plays on, falling silent, until none are left.
    uint32_t m_fadeLeft = 0;
    uint32_t m_fadeFrames = 0;
    // Per sound of the event: the read position in source frames.
    LayerVector<double> m_cursors;
    CLayerChannelGroup m_channelGroup;
    LayerVector<CLayerChannel*> m_channels;     // one per sound of the event
    LayerVector<CLayerParameter*> m_parameters; // one per parameter of the event
    LayerVector<SVoice> m_voices;               // one per sound of the event

    ~CLayerEvent();
    const SoundProjectFile::SEvent& Data() const;
    // Back to the authored values when a fetch hands the handle out again.
    void ResetProperties();
    // The fade-out's gain once frames more are mixed: 1 without a fade-out.
    float FadeGain(int frames) const;
};

class CLayerProject final : public FMOD::EventProject
{
public:
    CLayerEventSystem* m_system = nullptr;
    SoundProjectFile::SProject m_data;
    LayerString m_folder; // the folder of the project file, with its "/"
    LayerVector<CLayerGroup*> m_groups;
    LayerVector<CLayerEvent*> m_infoEvents;
    LayerVector<LayerVector<CLayerEvent*>> m_instances; // per event
    LayerVector<SDecodedSound*> m_sounds;               // per sound; null until loaded
    LayerVector<CLayerCategory*> m_categories;          // the system's category of each of the file's

    ~CLayerProject();
    // The group of the full path inside the project ("outer/inner"), or null.
    CLayerGroup* FindGroup(const char* path) const;
    // Loads the sounds of the group's events (streams too unless samplesOnly).
    FMOD::Result LoadGroupData(int group, bool samplesOnly);
    void FreeGroupData(int group);
    // Destroys the loaded sound of index and its mixer buffer.
    void DropSound(size_t index);
    // An instance handle of event index (see the pool rule above).
    CLayerEvent* TakeInstance(int event);
    // The group path of group, from the outermost ("outer/inner").
    LayerString GroupPath(int group) const;
};

class CLayerSystem final : public FMOD::System
{
public:
    int m_output = FMOD::OutputAutodetect;
    int m_speakerMode = FMOD::SpeakerModeStereo;
    int m_softwareChannels = 64;
    unsigned m_dspBufferLength = 1024;
    int m_dspBufferCount = 4;
    int m_format = FMOD::FormatPcm16;
    FMOD::FileOpenCallback m_open = nullptr;
    FMOD::FileCloseCallback m_close = nullptr;
    FMOD::FileReadCallback m_read = nullptr;
    FMOD::FileSeekCallback m_seek = nullptr;
    uint32_t m_device = 0; // the open SDL audio device; 0 none
    bool m_audioStarted = false;

    // The whole file through the file callbacks (stdio without them).
    FMOD::Result ReadFile(const char* path, LayerVector<uint8_t>& bytes);
};

class CLayerMixer;

class CLayerEventSystem final : public FMOD::EventSystem
{
public:
    CLayerSystem m_system;
    CLayerMixer* m_mixer = nullptr; // from init on, unless the output is none
    bool m_initialised = false;
    LayerVector<CLayerProject*> m_projects;
    LayerVector<CLayerCategory*> m_categories;
    LayerVector<float> m_convert; // the callback's float buffer for 16-bit output
    uint64_t m_starts = 0;
    FMOD::Vector m_listenerPosition;
    FMOD::ReverbProperties m_reverb;
    FMOD::Vector m_listenerForward{0.0f, 0.0f, -1.0f};
    FMOD::Vector m_listenerUp{0.0f, 1.0f, 0.0f};
    uint32_t m_lastId = 0; // the last handle id given

    ~CLayerEventSystem();
    CLayerCategory* FindCategory(const char* name) const;
    // The category of name under parent, made when missing.
    CLayerCategory* AddCategory(const LayerString& name, CLayerCategory* parent, float volume);
    CLayerEvent* FindEvent(const char* fullName, bool infoOnly);
    void CloseDevice();
};

// The rate the mixer renders at.
constexpr int MixerRate = 48000;

// Takes the device lock of system while it lives (nothing without a device).
class CDeviceLock
{
public:
    explicit CDeviceLock(const CLayerEventSystem* system);
    ~CDeviceLock();
    CDeviceLock(const CDeviceLock&) = delete;
    CDeviceLock& operator=(const CDeviceLock&) = delete;

private:
    uint32_t m_device;
};

// Decodes an Ogg Vorbis file into sound: whole, or for a stream only its
// format and length (the bytes are kept).
FMOD::Result DecodeVorbis(const LayerVector<uint8_t>& bytes, SDecodedSound& sound, bool stream);

// A stream's decoder over the sound's bytes (which outlive it).
struct SStreamDecoder;
SStreamDecoder* OpenStream(const SDecodedSound& sound);
void CloseStream(SStreamDecoder* decoder);
// Up to frames interleaved frames into out; fewer at the end, 0 past it.
long ReadStream(SStreamDecoder* decoder, float* out, long frames);
bool SeekStream(SStreamDecoder* decoder, uint64_t frame);

// The mixer over OpenAL Soft: a loopback device of the channel count, with
// the reverb in one effect slot; null when OpenAL cannot make one.
CLayerMixer* OpenMixer(int channels);
void CloseMixer(CLayerMixer* mixer);
// Stops and frees the voices of event (under the device lock).
void ReleaseVoices(CLayerEventSystem& system, CLayerEvent& event);
// Frees the mixer's buffer of sound.
void ReleaseBuffer(CLayerEventSystem& system, SDecodedSound& sound);

inline CLayerEventSystem* Cast(FMOD::EventSystem* system) { return static_cast<CLayerEventSystem*>(system); }
inline CLayerProject* Cast(FMOD::EventProject* project) { return static_cast<CLayerProject*>(project); }
inline CLayerGroup* Cast(FMOD::EventGroup* group) { return static_cast<CLayerGroup*>(group); }
inline CLayerEvent* Cast(FMOD::Event* event) { return static_cast<CLayerEvent*>(event); }
inline CLayerCategory* Cast(FMOD::EventCategory* category) { return static_cast<CLayerCategory*>(category); }
inline CLayerChannel* Cast(FMOD::Channel* channel) { return static_cast<CLayerChannel*>(channel); }
inline CLayerChannelGroup* Cast(FMOD::ChannelGroup* group) { return static_cast<CLayerChannelGroup*>(group); }
inline CLayerSound* Cast(FMOD::Sound* sound) { return static_cast<CLayerSound*>(sound); }
} // namespace SoundEvents
