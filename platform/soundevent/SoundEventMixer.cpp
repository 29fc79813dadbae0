// The mixer over OpenAL Soft's loopback device: every sound of a playing
// event handle is one OpenAL source, rendered into the caller's buffer in
// blocks; before each block the sources are given what changed in the
// handles, and after it the handles read back their cursors and ends.
//
// Gain is the handle's volume times its authored volume, its sound's volume
// and its category chain; a paused handle or category pauses its sources. A
// 3D event is placed at its position and rolls off with distance as the
// inverse of distance, clamped between its minimum distance and its maximum
// (a scale of the authored one per handle), with its cone along its
// orientation; a 2D event plays straight onto the front pair (a mono sound
// on both), or, once its speaker levels are set, at the level and pan they
// give. A 2D sound of more than two channels plays each channel at its own
// speaker of the output's layout (OpenAL downmixes what the layout lacks);
// once its speaker levels are set it plays pair by pair of its channels
// straight onto the front pair, each pair at the mean of its own two levels
// there (a lone last channel on both), as a stereo one plays at its first
// pair's. Raw pitch p plays at 2^(4p). Occlusion's
// direct part filters the direct path (gain and high frequencies by 1 -
// direct), its reverb part the send to the reverb, whose level is the
// handle's own reverb room. The listener's reverb record drives one EAX
// reverb in one effect slot, field by field. Streams are decoded ahead into
// a queue of buffers (a sound played by pairs: the same blocks split into a
// queue for each pair's source). A handle stopped with its authored fade-out
// falls linearly to silence over it, block by block, then stops.

#include "platform/soundevent/SoundEventInternal.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

using namespace SoundEvents;

namespace SoundEvents
{
namespace
{
// The frames rendered between two looks at the handles.
constexpr int BlockFrames = 1024;
// A stream's queue: buffers of StreamFrames frames each.
constexpr int StreamBuffers = 4;
constexpr int StreamFrames = 4800;
constexpr float HalfPi = 1.5707963267948966f;

// Millibels as a gain, limited to [0, most].
float Gain(float millibels, float most) { return std::clamp(std::pow(10.0f, millibels / 2000.0f), 0.0f, most); }

ALCenum ChannelLayout(int channels)
{
    switch (channels)
    {
        case 1: return ALC_MONO_SOFT;
        case 4: return ALC_QUAD_SOFT;
        case 6: return ALC_5POINT1_SOFT;
        case 8: return ALC_7POINT1_SOFT;
        default: return ALC_STEREO_SOFT;
    }
}
} // namespace

// The feed installed from outside (SoundEventsSetFeed), under GFeedLock.
std::mutex GFeedLock;
SoundEventsFeed GFeed = nullptr;
int GFeedRate = 0;
int GFeedChannels = 0;
// The feed's queue: buffers of FeedFrames frames.
constexpr int FeedBuffers = 3;
constexpr int FeedFrames = 1024;

class CLayerMixer
{
public:
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    ALuint m_effect = 0;
    ALuint m_slot = 0;
    ALuint m_filter = 0; // set and copied into a source's direct or send filter
    FMOD::ReverbProperties m_reverb;
    bool m_reverbApplied = false;
    float m_listener[9] = {};
    bool m_listenerApplied = false;
    // The feed's source, its buffers not queued and the format it plays.
    ALuint m_feedSource = 0;
    ALuint m_feedBuffers[FeedBuffers] = {};
    LayerVector<ALuint> m_feedFree;
    int m_feedRate = 0;
    int m_feedChannels = 0;
    LayerVector<int16_t> m_feedSamples;
    LayerVector<float> m_feedBlock;
};

// The most sources a voice plays on: one per pair of eight channels.
constexpr int MostPairs = 4;

// The stream's decoder and its queue, oldest first: the same blocks on each
// source the voice plays on (its own, then its pairs' after the first), a
// row of buffers for each.
struct SStreamVoice
{
    SStreamDecoder* m_decoder = nullptr;
    ALuint m_buffers[MostPairs][StreamBuffers] = {};
    int m_rows = 0; // the rows of buffers made
    uint64_t m_queuedStart[StreamBuffers] = {};
    int m_count = 0;
    uint64_t m_next = 0; // the source frame the next block starts at
    bool m_atEnd = false;
    bool m_frontPair = false; // a mono sound decoded onto both channels
    int m_pairs = 0;          // the pairs of its channels played, 0 whole
    LayerVector<float> m_block;
    LayerVector<float> m_pairBlock;
};

// The sources a voice plays on: its own, then its pairs' after the first.
struct SSources
{
    ALuint m_ids[MostPairs] = {};
    int m_count = 0;
};

// The sources of a voice's pairs after its first.
struct SPairVoices
{
    SVoice m_voices[3];
};

namespace
{
// Makes the mixer's context the calling thread's while it lives.
class CContextScope
{
public:
    explicit CContextScope(const CLayerMixer* mixer)
        : m_previous(alcGetThreadContext())
    {
        alcSetThreadContext(mixer->m_context);
    }
    ~CContextScope() { alcSetThreadContext(m_previous); }
    CContextScope(const CContextScope&) = delete;
    CContextScope& operator=(const CContextScope&) = delete;

private:
    ALCcontext* m_previous;
};

void ApplyReverb(CLayerMixer& mixer, const FMOD::ReverbProperties& reverb)
{
    const ALuint effect = mixer.m_effect;
    alEffectf(effect, AL_EAXREVERB_DENSITY, std::clamp(reverb.Density / 100.0f, 0.0f, 1.0f));
    alEffectf(effect, AL_EAXREVERB_DIFFUSION, std::clamp(reverb.Diffusion / 100.0f, 0.0f, 1.0f));
    alEffectf(effect, AL_EAXREVERB_GAIN, Gain(static_cast<float>(reverb.Room), 1.0f));
    alEffectf(effect, AL_EAXREVERB_GAINHF, Gain(static_cast<float>(reverb.RoomHF), 1.0f));
    alEffectf(effect, AL_EAXREVERB_GAINLF, Gain(static_cast<float>(reverb.RoomLF), 1.0f));
    alEffectf(effect, AL_EAXREVERB_DECAY_TIME, std::clamp(reverb.DecayTime, 0.1f, 20.0f));
    alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, std::clamp(reverb.DecayHFRatio, 0.1f, 2.0f));
    alEffectf(effect, AL_EAXREVERB_DECAY_LFRATIO, std::clamp(reverb.DecayLFRatio, 0.1f, 2.0f));
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, Gain(static_cast<float>(reverb.Reflections), 3.16f));
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, std::clamp(reverb.ReflectionsDelay, 0.0f, 0.3f));
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, Gain(static_cast<float>(reverb.Reverb), 10.0f));
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, std::clamp(reverb.ReverbDelay, 0.0f, 0.1f));
    alEffectf(effect, AL_EAXREVERB_MODULATION_TIME, std::clamp(reverb.ModulationTime, 0.04f, 4.0f));
    alEffectf(effect, AL_EAXREVERB_MODULATION_DEPTH, std::clamp(reverb.ModulationDepth, 0.0f, 1.0f));
    alEffectf(effect, AL_EAXREVERB_HFREFERENCE, std::clamp(reverb.HFReference, 1000.0f, 20000.0f));
    alEffectf(effect, AL_EAXREVERB_LFREFERENCE, std::clamp(reverb.LFReference, 20.0f, 1000.0f));
    // The decay HF limit bit of the record's flags.
    alEffecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, (reverb.Flags & 0x20) ? AL_TRUE : AL_FALSE);
    // A slot takes an effect's parameters when the effect is attached.
    alAuxiliaryEffectSloti(mixer.m_slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
}

bool CategoryPaused(const CLayerCategory* category)
{
    for (; category; category = category->m_parent)
    {
        if (category->m_paused)
            return true;
    }
    return false;
}

// The buffer format of interleaved float frames of channels, in the
// mixer's channel order (the decoder's).
ALenum BufferFormat(int channels)
{
    switch (channels)
    {
        case 1: return AL_FORMAT_MONO_FLOAT32;
        case 4: return AL_FORMAT_QUAD32;
        case 6: return AL_FORMAT_51CHN32;
        case 7: return AL_FORMAT_61CHN32;
        case 8: return AL_FORMAT_71CHN32;
        default: return AL_FORMAT_STEREO_FLOAT32;
    }
}

// frames of mono samples at the start of samples onto both channels, in
// place (samples holds twice as many).
void Duplicate(float* samples, size_t frames)
{
    for (size_t f = frames; f-- > 0;)
        samples[f * 2] = samples[f * 2 + 1] = samples[f];
}

// Channels 2 pair and 2 pair + 1 of frames of channels as stereo frames
// into out (a lone last channel on both).
void PairOf(const float* frames, size_t count, int channels, int pair, float* out)
{
    const auto first = static_cast<size_t>(pair) * 2;
    const size_t second = first + 1 < static_cast<size_t>(channels) ? first + 1 : first;
    for (size_t f = 0; f < count; ++f)
    {
        const float* frame = frames + f * static_cast<size_t>(channels);
        out[f * 2] = frame[first];
        out[f * 2 + 1] = frame[second];
    }
}

// Decodes the next block of the stream into buffers, one per source (each
// of its pairs when it plays by pairs); false when nothing is left.
bool FillBlock(SStreamVoice& stream, const SDecodedSound& sound, bool loop, const ALuint* buffers, uint64_t& start)
{
    if (stream.m_atEnd)
        return false;
    // Room for a mono block onto both channels.
    stream.m_block.resize(static_cast<size_t>(StreamFrames) * std::max(2, sound.m_channels));
    start = stream.m_next;
    long done = 0;
    while (done < StreamFrames)
    {
        const long got =
            ReadStream(stream.m_decoder, stream.m_block.data() + done * sound.m_channels, StreamFrames - done);
        done += got;
        if (got > 0)
            continue;
        if (!loop || sound.Frames() == 0 || !SeekStream(stream.m_decoder, 0))
        {
            stream.m_atEnd = true;
            break;
        }
    }
    if (done == 0)
        return false;
    stream.m_next = sound.Frames() ? (stream.m_next + static_cast<uint64_t>(done)) % sound.Frames() : 0;
    for (int k = 0; k < stream.m_pairs; ++k)
    {
        stream.m_pairBlock.resize(static_cast<size_t>(done) * 2);
        PairOf(stream.m_block.data(), static_cast<size_t>(done), sound.m_channels, k, stream.m_pairBlock.data());
        alBufferData(buffers[k], AL_FORMAT_STEREO_FLOAT32, stream.m_pairBlock.data(),
                     static_cast<ALsizei>(stream.m_pairBlock.size() * sizeof(float)), sound.m_rate);
    }
    if (stream.m_pairs > 0)
        return true;
    int channels = sound.m_channels;
    if (stream.m_frontPair && channels == 1)
    {
        Duplicate(stream.m_block.data(), static_cast<size_t>(done));
        channels = 2;
    }
    alBufferData(buffers[0], BufferFormat(channels), stream.m_block.data(),
                 static_cast<ALsizei>(done * channels * sizeof(float)), sound.m_rate);
    return true;
}

void QueueBlock(SStreamVoice& stream, const SSources& sources, const SDecodedSound& sound, bool loop,
                const ALuint* buffers)
{
    uint64_t start = 0;
    if (!FillBlock(stream, sound, loop, buffers, start))
        return;
    for (int k = 0; k < sources.m_count; ++k)
        alSourceQueueBuffers(sources.m_ids[k], 1, &buffers[k]);
    stream.m_queuedStart[stream.m_count] = start;
    ++stream.m_count;
}

// Empties the stream's queue and fills it again from frame on.
void RestartStream(SStreamVoice& stream, const SSources& sources, const SDecodedSound& sound, bool loop, uint64_t frame)
{
    for (int k = 0; k < sources.m_count; ++k)
    {
        alSourceStop(sources.m_ids[k]);
        alSourcei(sources.m_ids[k], AL_BUFFER, 0);
    }
    stream.m_count = 0;
    stream.m_atEnd = !SeekStream(stream.m_decoder, frame);
    stream.m_next = frame;
    for (int i = 0; i < StreamBuffers; ++i)
    {
        ALuint buffers[MostPairs] = {};
        for (int k = 0; k < sources.m_count; ++k)
            buffers[k] = stream.m_buffers[k][i];
        QueueBlock(stream, sources, sound, loop, buffers);
    }
}

// Unqueues the played buffers and queues the next blocks into them (the
// sources play together: each has played as many).
void RefillStream(SStreamVoice& stream, const SSources& sources, const SDecodedSound& sound, bool loop)
{
    ALint processed = StreamBuffers;
    for (int k = 0; k < sources.m_count; ++k)
    {
        ALint played = 0;
        alGetSourcei(sources.m_ids[k], AL_BUFFERS_PROCESSED, &played);
        processed = std::min(processed, played);
    }
    for (; processed > 0 && stream.m_count > 0; --processed)
    {
        ALuint buffers[MostPairs] = {};
        for (int k = 0; k < sources.m_count; ++k)
            alSourceUnqueueBuffers(sources.m_ids[k], 1, &buffers[k]);
        std::memmove(stream.m_queuedStart, stream.m_queuedStart + 1, sizeof(uint64_t) * (StreamBuffers - 1));
        --stream.m_count;
        QueueBlock(stream, sources, sound, loop, buffers);
    }
}

void FreeVoice(SVoice& voice)
{
    if (voice.m_pairs)
    {
        for (SVoice& pair : voice.m_pairs->m_voices)
            FreeVoice(pair);
        SoundEventMemory::Destroy(voice.m_pairs);
    }
    if (voice.m_source)
    {
        alSourceStop(voice.m_source);
        alSourcei(voice.m_source, AL_BUFFER, 0);
        alDeleteSources(1, &voice.m_source);
    }
    if (voice.m_stream)
    {
        for (int k = 0; k < voice.m_stream->m_rows; ++k)
            alDeleteBuffers(StreamBuffers, voice.m_stream->m_buffers[k]);
        CloseStream(voice.m_stream->m_decoder);
        SoundEventMemory::Destroy(voice.m_stream);
    }
    voice = SVoice{};
}

// The buffer of a sound decoded whole, made on first use (a mono sound's
// for the front pair on both channels).
ALuint WholeBuffer(SDecodedSound& sound, bool frontPair)
{
    const bool both = frontPair && sound.m_channels == 1;
    unsigned& buffer = both ? sound.m_buffer2D : sound.m_buffer;
    if (!buffer && sound.Frames() > 0)
    {
        alGenBuffers(1, &buffer);
        if (both)
        {
            LayerVector<float> samples(sound.m_samples);
            samples.resize(samples.size() * 2);
            Duplicate(samples.data(), sound.Frames());
            alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, samples.data(),
                         static_cast<ALsizei>(samples.size() * sizeof(float)), sound.m_rate);
        }
        else
            alBufferData(buffer, BufferFormat(sound.m_channels), sound.m_samples.data(),
                         static_cast<ALsizei>(sound.m_samples.size() * sizeof(float)), sound.m_rate);
    }
    return buffer;
}

// The buffer of pair of a sound of more than two channels decoded whole:
// its channels 2 pair and 2 pair + 1 as a stereo pair (a lone last channel
// on both), made on first use.
ALuint PairBuffer(SDecodedSound& sound, int pair)
{
    unsigned& buffer = sound.m_pairBuffers[pair];
    if (!buffer && sound.Frames() > 0)
    {
        LayerVector<float> samples(static_cast<size_t>(sound.Frames()) * 2);
        PairOf(sound.m_samples.data(), sound.Frames(), sound.m_channels, pair, samples.data());
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, samples.data(),
                     static_cast<ALsizei>(samples.size() * sizeof(float)), sound.m_rate);
    }
    return buffer;
}

// Gives voice a source of its own; false when OpenAL has none left.
bool MakeSource(SVoice& voice)
{
    if (voice.m_source)
        return true;
    alGetError();
    alGenSources(1, &voice.m_source);
    if (alGetError() == AL_NO_ERROR)
        return true;
    voice.m_source = 0;
    return false;
}

SSources Sources(const SVoice& voice)
{
    SSources sources;
    sources.m_ids[sources.m_count++] = voice.m_source;
    for (int k = 1; k < voice.m_pairCount; ++k)
        sources.m_ids[sources.m_count++] = voice.m_pairs->m_voices[k - 1].m_source;
    return sources;
}

// Points voice's source at buffer from the cursor on.
bool StartWhole(SVoice& voice, ALuint buffer, bool loop, double cursor)
{
    const ALuint source = voice.m_source;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcei(source, AL_SAMPLE_OFFSET, static_cast<ALint>(cursor));
    return buffer != 0;
}

// Starts the pairs of voice after its first, straight onto the front pair
// with it, and lets those it no longer plays go. Until they have all
// started the voice plays no pairs.
bool StartPairs(SVoice& voice, SDecodedSound& sound, bool loop, double cursor, int pairs)
{
    voice.m_pairCount = 0;
    if (pairs <= 1 && !voice.m_pairs)
        return true;
    if (!voice.m_pairs && !(voice.m_pairs = SoundEventMemory::Make<SPairVoices>()))
        return false;
    bool started = true;
    for (int k = 1; k <= 3; ++k)
    {
        SVoice& pair = voice.m_pairs->m_voices[k - 1];
        if (k >= pairs)
        {
            FreeVoice(pair);
            continue;
        }
        if (!MakeSource(pair))
            return false;
        pair.m_appliedValid = false;
        alSourcei(pair.m_source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        if (sound.m_stream)
            alSourcei(pair.m_source, AL_LOOPING, AL_FALSE);
        else
            started = StartWhole(pair, PairBuffer(sound, k), loop, cursor) && started;
    }
    if (started)
        voice.m_pairCount = pairs;
    return started;
}

// Starts voice at the cursor; false when it cannot sound. pairs: the pairs
// of its channels it plays on sources of their own, 0 for the sound whole.
bool StartVoice(SVoice& voice, SDecodedSound& sound, bool loop, double cursor, bool frontPair, int pairs)
{
    if (!MakeSource(voice))
        return false;
    const ALuint source = voice.m_source;
    voice.m_appliedValid = false;
    voice.m_ended = false;
    voice.m_frontPair = frontPair;
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT, frontPair || pairs > 0 ? AL_TRUE : AL_FALSE);
    if (!StartPairs(voice, sound, loop, cursor, pairs))
    {
        alSourceStop(source);
        return false;
    }
    if (!sound.m_stream)
        return StartWhole(voice, pairs > 0 ? PairBuffer(sound, 0) : WholeBuffer(sound, frontPair), loop, cursor);
    if (!voice.m_stream)
    {
        voice.m_stream = SoundEventMemory::Make<SStreamVoice>();
        if (!voice.m_stream)
            return false;
        voice.m_stream->m_decoder = OpenStream(sound);
        if (!voice.m_stream->m_decoder)
            return false;
    }
    SStreamVoice& stream = *voice.m_stream;
    for (; stream.m_rows < std::max(1, pairs); ++stream.m_rows)
        alGenBuffers(StreamBuffers, stream.m_buffers[stream.m_rows]);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    stream.m_frontPair = frontPair;
    stream.m_pairs = pairs;
    RestartStream(stream, Sources(voice), sound, loop, static_cast<uint64_t>(cursor));
    return stream.m_count > 0;
}

// The source's cursor in frames of its sound.
double ReadCursor(const SVoice& voice, const SDecodedSound& sound)
{
    ALint offset = 0;
    alGetSourcei(voice.m_source, AL_SAMPLE_OFFSET, &offset);
    if (!voice.m_stream || voice.m_stream->m_count == 0)
        return offset;
    const uint64_t at = voice.m_stream->m_queuedStart[0] + static_cast<uint64_t>(offset);
    return static_cast<double>(sound.Frames() ? at % sound.Frames() : at);
}

// What the source is given, in the order of SVoice::m_applied.
enum EApplied
{
    AppliedGain,
    AppliedPitch,
    AppliedRelative,
    AppliedPosition,
    AppliedDirection = AppliedPosition + 3,
    AppliedConeInside = AppliedDirection + 3,
    AppliedConeOutside,
    AppliedConeOutsideGain,
    AppliedReference,
    AppliedMaximum,
    AppliedDirect,
    AppliedSend,
    AppliedCount
};
static_assert(AppliedCount <= 24, "SVoice::m_applied holds every value given to a source");

// Whether the sound of index, of one or two channels, plays straight onto
// the front pair.
bool FrontPair(const CLayerEvent& event, int index, const SDecodedSound& sound)
{
    return !(event.Data().m_mode & FMOD::EventMode3D) && !event.m_channels[index]->m_levelsSet && sound.m_channels <= 2;
}

// The pairs of its channels that the sound of index plays on sources of
// their own: a 2D sound of more than two channels once its speaker levels
// are set; 0 otherwise.
int PairCount(const CLayerEvent& event, int index, const SDecodedSound& sound)
{
    if ((event.Data().m_mode & FMOD::EventMode3D) || !event.m_channels[index]->m_levelsSet || sound.m_channels <= 2)
        return 0;
    return (sound.m_channels + 1) / 2;
}

// The level of pair of the channels of a sound of channels: the mean of its
// first channel's level on the left speaker and its second's on the right
// (a lone last channel's on both); a channel beyond the levels set is silent.
float PairLevel(const float (&levels)[2][4], int pair, int channels)
{
    const int first = pair * 2;
    const int second = first + 1 < channels ? first + 1 : first;
    const auto level = [&levels](int speaker, int input) { return input < 4 ? levels[speaker][input] : 0.0f; };
    return 0.5f * (level(0, first) + level(1, second));
}

// fade: the fade-out's gain at the end of the block to be mixed; pair: the
// pair of channels the source plays (0 for the sound whole).
void Settings(const CLayerEvent& event, int index, const SDecodedSound& sound, float fade, int pair, float* out)
{
    const CLayerProject& project = *event.m_project;
    const SoundProjectFile::SEvent& data = event.Data();
    const SoundProjectFile::SEventSound& used = data.m_sounds[index];
    float gain = event.m_volume * data.m_volume * used.m_volume *
                 project.m_categories[data.m_category]->EffectiveVolume() * fade;
    const bool placed = (data.m_mode & FMOD::EventMode3D) != 0;
    float position[3] = {0.0f, 0.0f, 0.0f};
    const CLayerChannel& channel = *event.m_channels[index];
    if (!placed && channel.m_levelsSet)
    {
        const float(&levels)[2][4] = channel.m_speakerLevels;
        if (sound.m_channels == 1)
        {
            // A mono sound's left and right levels: its level and its pan.
            const float left = levels[0][0];
            const float right = levels[1][0];
            gain *= std::sqrt(left * left + right * right);
            const float pan = std::atan2(right, left) / HalfPi * 2.0f - 1.0f;
            position[0] = std::sin(pan * HalfPi);
            position[2] = -std::cos(pan * HalfPi);
        }
        else
            gain *= PairLevel(levels, pair, sound.m_channels);
    }
    out[AppliedGain] = gain;
    out[AppliedPitch] = static_cast<float>(std::exp2(4.0 * event.m_pitch));
    out[AppliedRelative] = placed ? 0.0f : 1.0f;
    const FMOD::Vector& at = event.m_position;
    const FMOD::Vector& axis = event.m_orientation;
    const float placedAt[3] = {at.x, at.y, at.z};
    const float direction[3] = {axis.x, axis.y, axis.z};
    for (int i = 0; i < 3; ++i)
    {
        out[AppliedPosition + i] = placed ? placedAt[i] : position[i];
        out[AppliedDirection + i] = placed ? direction[i] : 0.0f;
    }
    out[AppliedConeInside] = event.m_coneInside;
    out[AppliedConeOutside] = event.m_coneOutside;
    out[AppliedConeOutsideGain] = event.m_coneOutsideVolume;
    const float minimum = std::max(data.m_minDistance, 1e-3f);
    out[AppliedReference] = minimum;
    out[AppliedMaximum] = std::max(data.m_maxDistance * event.m_maxDistanceScale, minimum);
    out[AppliedDirect] = 1.0f - event.m_occlusionDirect;
    out[AppliedSend] = event.m_reverbSend * (1.0f - event.m_occlusionReverb);
}

void ApplySettings(CLayerMixer& mixer, SVoice& voice, const float* settings)
{
    if (voice.m_appliedValid && std::memcmp(voice.m_applied, settings, sizeof(float) * AppliedCount) == 0)
        return;
    const ALuint source = voice.m_source;
    alSourcef(source, AL_GAIN, settings[AppliedGain]);
    alSourcef(source, AL_MAX_GAIN, std::max(1.0f, settings[AppliedGain]));
    alSourcef(source, AL_PITCH, settings[AppliedPitch]);
    const bool relative = settings[AppliedRelative] != 0.0f;
    alSourcei(source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
    // A placed sound of any channel count is placed; a 2D one of more than
    // one channel plays its channels at their own speakers.
    alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, relative ? AL_AUTO_SOFT : AL_TRUE);
    alSourcefv(source, AL_POSITION, settings + AppliedPosition);
    alSourcefv(source, AL_DIRECTION, settings + AppliedDirection);
    alSourcef(source, AL_CONE_INNER_ANGLE, settings[AppliedConeInside]);
    alSourcef(source, AL_CONE_OUTER_ANGLE, settings[AppliedConeOutside]);
    alSourcef(source, AL_CONE_OUTER_GAIN, settings[AppliedConeOutsideGain]);
    alSourcef(source, AL_REFERENCE_DISTANCE, settings[AppliedReference]);
    alSourcef(source, AL_MAX_DISTANCE, settings[AppliedMaximum]);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    alFilterf(mixer.m_filter, AL_LOWPASS_GAIN, settings[AppliedDirect]);
    alFilterf(mixer.m_filter, AL_LOWPASS_GAINHF, settings[AppliedDirect]);
    alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(mixer.m_filter));
    const float send = settings[AppliedSend];
    alFilterf(mixer.m_filter, AL_LOWPASS_GAIN, std::min(1.0f, send));
    alFilterf(mixer.m_filter, AL_LOWPASS_GAINHF, 1.0f);
    alSource3i(source, AL_AUXILIARY_SEND_FILTER, send > 0.0f ? static_cast<ALint>(mixer.m_slot) : AL_EFFECTSLOT_NULL, 0,
               static_cast<ALint>(mixer.m_filter));
    std::memcpy(voice.m_applied, settings, sizeof(float) * AppliedCount);
    voice.m_appliedValid = true;
}

// block: the frames about to be mixed (0 after the last block).
void SyncEvent(CLayerMixer& mixer, CLayerEvent& event, int block)
{
    if (!event.m_playing || event.m_loading)
    {
        for (SVoice& voice : event.m_voices)
        {
            if (voice.m_source)
                FreeVoice(voice);
        }
        return;
    }
    CLayerProject& project = *event.m_project;
    const SoundProjectFile::SEvent& data = event.Data();
    const bool heard = !event.m_paused && !CategoryPaused(project.m_categories[data.m_category]);
    bool sounding = false;
    for (size_t i = 0; i < data.m_sounds.size() && i < event.m_voices.size() && i < event.m_cursors.size(); ++i)
    {
        const SoundProjectFile::SEventSound& used = data.m_sounds[i];
        SDecodedSound* sound = project.m_sounds[used.m_sound];
        SVoice& voice = event.m_voices[i];
        if (!sound)
            continue;
        const bool frontPair = FrontPair(event, static_cast<int>(i), *sound);
        const int pairs = PairCount(event, static_cast<int>(i), *sound);
        if (voice.m_startOrder != event.m_startOrder ||
            (!voice.m_ended && (voice.m_frontPair != frontPair || voice.m_pairCount != pairs)))
        {
            // Started, or moved between the front pair, panning and pairs:
            // from the cursor.
            if (voice.m_startOrder == event.m_startOrder && !voice.m_seek)
                event.m_cursors[i] = ReadCursor(voice, *sound);
            voice.m_startOrder = event.m_startOrder;
            voice.m_seek = false;
            if (!StartVoice(voice, *sound, used.m_loop, event.m_cursors[i], frontPair, pairs))
            {
                voice.m_ended = true;
                continue;
            }
        }
        if (voice.m_ended)
            continue;
        const ALuint source = voice.m_source;
        if (voice.m_seek)
        {
            voice.m_seek = false;
            if (voice.m_stream)
                RestartStream(*voice.m_stream, Sources(voice), *sound, used.m_loop,
                              static_cast<uint64_t>(event.m_cursors[i]));
            else
            {
                alSourcei(source, AL_SAMPLE_OFFSET, static_cast<ALint>(event.m_cursors[i]));
                for (int k = 1; k < voice.m_pairCount; ++k)
                    alSourcei(voice.m_pairs->m_voices[k - 1].m_source, AL_SAMPLE_OFFSET,
                              static_cast<ALint>(event.m_cursors[i]));
            }
        }
        else
        {
            if (voice.m_stream)
                RefillStream(*voice.m_stream, Sources(voice), *sound, used.m_loop);
            ALint state = AL_INITIAL;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED)
            {
                // A stream that ran dry before its end plays on from its queue.
                if (!voice.m_stream || voice.m_stream->m_count == 0)
                {
                    voice.m_ended = true;
                    event.m_cursors[i] = sound->Frames();
                    continue;
                }
                RestartStream(*voice.m_stream, Sources(voice), *sound, used.m_loop, voice.m_stream->m_queuedStart[0]);
            }
            else
                event.m_cursors[i] = ReadCursor(voice, *sound);
        }
        // The sources' gains ramp over the block: the fade-out's falls linearly.
        for (int k = 0; k < std::max(1, voice.m_pairCount); ++k)
        {
            SVoice& played = k == 0 ? voice : voice.m_pairs->m_voices[k - 1];
            float settings[AppliedCount];
            Settings(event, static_cast<int>(i), *sound, event.FadeGain(block), k, settings);
            ApplySettings(mixer, played, settings);
            // The pairs start and pause with the first, so that they stay
            // together to the frame.
            ALint state = AL_INITIAL;
            alGetSourcei(played.m_source, AL_SOURCE_STATE, &state);
            if (heard && state != AL_PLAYING)
                alSourcePlay(played.m_source);
            else if (!heard && state == AL_PLAYING)
                alSourcePause(played.m_source);
        }
        sounding = true;
    }
    if (!sounding)
    {
        event.m_playing = false;
        for (SVoice& voice : event.m_voices)
            FreeVoice(voice);
    }
}

// Stops the feed's source and takes its buffers back.
void StopFeed(CLayerMixer& mixer)
{
    alSourceStop(mixer.m_feedSource);
    alSourcei(mixer.m_feedSource, AL_BUFFER, 0);
    mixer.m_feedFree.assign(mixer.m_feedBuffers, mixer.m_feedBuffers + FeedBuffers);
}

// Keeps the feed's queue full and its source playing.
void SyncFeed(CLayerMixer& mixer)
{
    std::unique_lock<std::mutex> lock(GFeedLock);
    const SoundEventsFeed feed = GFeed;
    const int rate = GFeedRate;
    const int channels = GFeedChannels;
    if (!mixer.m_feedSource)
    {
        if (!feed)
            return;
        alGenSources(1, &mixer.m_feedSource);
        alGenBuffers(FeedBuffers, mixer.m_feedBuffers);
        alSourcei(mixer.m_feedSource, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcei(mixer.m_feedSource, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        alSourcef(mixer.m_feedSource, AL_ROLLOFF_FACTOR, 0.0f);
        mixer.m_feedFree.assign(mixer.m_feedBuffers, mixer.m_feedBuffers + FeedBuffers);
    }
    if (!feed || rate != mixer.m_feedRate || channels != mixer.m_feedChannels)
    {
        StopFeed(mixer);
        mixer.m_feedRate = rate;
        mixer.m_feedChannels = channels;
        if (!feed)
            return;
    }
    ALint processed = 0;
    alGetSourcei(mixer.m_feedSource, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(mixer.m_feedSource, 1, &buffer);
        mixer.m_feedFree.push_back(buffer);
    }
    mixer.m_feedSamples.resize(static_cast<size_t>(FeedFrames) * channels);
    mixer.m_feedBlock.resize(static_cast<size_t>(FeedFrames) * 2);
    while (!mixer.m_feedFree.empty())
    {
        feed(reinterpret_cast<uint8_t*>(mixer.m_feedSamples.data()),
             static_cast<int>(mixer.m_feedSamples.size() * sizeof(int16_t)));
        for (size_t i = 0; i < mixer.m_feedSamples.size(); ++i)
            mixer.m_feedBlock[i] = mixer.m_feedSamples[i] / 32768.0f;
        if (channels == 1)
            Duplicate(mixer.m_feedBlock.data(), FeedFrames);
        const ALuint buffer = mixer.m_feedFree.back();
        mixer.m_feedFree.pop_back();
        alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, mixer.m_feedBlock.data(),
                     static_cast<ALsizei>(mixer.m_feedBlock.size() * sizeof(float)), rate);
        alSourceQueueBuffers(mixer.m_feedSource, 1, &buffer);
    }
    lock.unlock();
    ALint state = AL_INITIAL;
    alGetSourcei(mixer.m_feedSource, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
        alSourcePlay(mixer.m_feedSource);
}

// Moves the fade-outs of heard handles on by the frames mixed; a handle
// whose fade-out has ended stops.
void AdvanceFades(CLayerEventSystem& system, int frames)
{
    for (CLayerProject* project : system.m_projects)
    {
        for (LayerVector<CLayerEvent*>& pool : project->m_instances)
        {
            for (CLayerEvent* event : pool)
            {
                if (!event->m_fadeFrames || !event->m_playing || event->m_paused ||
                    CategoryPaused(project->m_categories[event->Data().m_category]))
                    continue;
                event->m_fadeLeft -= std::min(event->m_fadeLeft, static_cast<uint32_t>(frames));
                if (event->m_fadeLeft == 0)
                {
                    event->m_playing = false;
                    event->m_fadeFrames = 0;
                }
            }
        }
    }
}

void Sync(CLayerEventSystem& system, CLayerMixer& mixer, int block)
{
    SyncFeed(mixer);
    const FMOD::Vector& p = system.m_listenerPosition;
    const FMOD::Vector& f = system.m_listenerForward;
    const FMOD::Vector& u = system.m_listenerUp;
    const float listener[9] = {p.x, p.y, p.z, f.x, f.y, f.z, u.x, u.y, u.z};
    if (!mixer.m_listenerApplied || std::memcmp(listener, mixer.m_listener, sizeof(listener)) != 0)
    {
        alListenerfv(AL_POSITION, listener);
        alListenerfv(AL_ORIENTATION, listener + 3);
        std::memcpy(mixer.m_listener, listener, sizeof(listener));
        mixer.m_listenerApplied = true;
    }
    if (!mixer.m_reverbApplied || std::memcmp(&system.m_reverb, &mixer.m_reverb, sizeof(mixer.m_reverb)) != 0)
    {
        ApplyReverb(mixer, system.m_reverb);
        mixer.m_reverb = system.m_reverb;
        mixer.m_reverbApplied = true;
    }
    for (CLayerProject* project : system.m_projects)
    {
        for (LayerVector<CLayerEvent*>& pool : project->m_instances)
        {
            for (CLayerEvent* event : pool)
                SyncEvent(mixer, *event, block);
        }
    }
}
} // namespace

CLayerMixer* OpenMixer(int channels)
{
    // Only the loopback device is used: OpenAL Soft is to load no playback
    // backend (its first call would otherwise probe them all, PulseAudio's
    // threads among them). A user's own choice stands.
    setenv("ALSOFT_DRIVERS", "null", 0);
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device)
        return nullptr;
    const ALCenum layout = ChannelLayout(channels);
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 layout,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 MixerRate,
                                 ALC_MAX_AUXILIARY_SENDS,
                                 1,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    ALCcontext* context = alcIsRenderFormatSupportedSOFT(device, MixerRate, layout, ALC_FLOAT_SOFT)
                              ? alcCreateContext(device, attributes)
                              : nullptr;
    auto* mixer = context ? SoundEventMemory::Make<CLayerMixer>() : nullptr;
    if (!mixer)
    {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    mixer->m_device = device;
    mixer->m_context = context;
    CContextScope scope(mixer);
    alGetError();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alGenEffects(1, &mixer->m_effect);
    alEffecti(mixer->m_effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    alGenAuxiliaryEffectSlots(1, &mixer->m_slot);
    alGenFilters(1, &mixer->m_filter);
    alFilteri(mixer->m_filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    if (alGetError() != AL_NO_ERROR)
    {
        CloseMixer(mixer);
        return nullptr;
    }
    return mixer;
}

void CloseMixer(CLayerMixer* mixer)
{
    if (!mixer)
        return;
    {
        CContextScope scope(mixer);
        if (mixer->m_slot)
            alDeleteAuxiliaryEffectSlots(1, &mixer->m_slot);
        if (mixer->m_effect)
            alDeleteEffects(1, &mixer->m_effect);
        if (mixer->m_filter)
            alDeleteFilters(1, &mixer->m_filter);
        if (mixer->m_feedSource)
        {
            StopFeed(*mixer);
            alDeleteSources(1, &mixer->m_feedSource);
            alDeleteBuffers(FeedBuffers, mixer->m_feedBuffers);
        }
    }
    alcDestroyContext(mixer->m_context);
    alcCloseDevice(mixer->m_device);
    SoundEventMemory::Destroy(mixer);
}

void ReleaseVoices(CLayerEventSystem& system, CLayerEvent& event)
{
    if (!system.m_mixer)
        return;
    CContextScope scope(system.m_mixer);
    for (SVoice& voice : event.m_voices)
        FreeVoice(voice);
}

void ReleaseBuffer(CLayerEventSystem& system, SDecodedSound& sound)
{
    if (!system.m_mixer)
        return;
    CContextScope scope(system.m_mixer);
    for (unsigned* buffer : {&sound.m_buffer, &sound.m_buffer2D, &sound.m_pairBuffers[0], &sound.m_pairBuffers[1],
                             &sound.m_pairBuffers[2], &sound.m_pairBuffers[3]})
    {
        if (*buffer)
            alDeleteBuffers(1, buffer);
        *buffer = 0;
    }
}
} // namespace SoundEvents

void SoundEventsSetFeed(SoundEventsFeed feed, int rate, int channels)
{
    std::lock_guard<std::mutex> lock(GFeedLock);
    const bool usable = feed && rate >= 8000 && rate <= 192000 && (channels == 1 || channels == 2);
    GFeed = usable ? feed : nullptr;
    GFeedRate = usable ? rate : 0;
    GFeedChannels = usable ? channels : 0;
}

void SoundEventsLockFeed() { GFeedLock.lock(); }

void SoundEventsUnlockFeed() { GFeedLock.unlock(); }

int SoundEventsOutputChannels(FMOD::EventSystem* handle)
{
    switch (handle ? Cast(handle)->m_system.m_speakerMode : FMOD::SpeakerModeStereo)
    {
        case FMOD::SpeakerModeMono: return 1;
        case FMOD::SpeakerModeQuad: return 4;
        case FMOD::SpeakerModeSurround:
        case FMOD::SpeakerMode5Point1: return 6;
        case FMOD::SpeakerMode7Point1: return 8;
        default: return 2;
    }
}

void SoundEventsMix(FMOD::EventSystem* handle, float* out, int frames)
{
    const int channels = SoundEventsOutputChannels(handle);
    std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * channels);
    if (!handle)
        return;
    CLayerEventSystem& system = *Cast(handle);
    CLayerMixer* mixer = system.m_mixer;
    if (!system.m_initialised || system.m_system.m_output == FMOD::OutputNoSound || !mixer)
        return;
    CContextScope scope(mixer);
    for (int done = 0; done < frames; done += BlockFrames)
    {
        const int block = std::min(BlockFrames, frames - done);
        Sync(system, *mixer, block);
        alcRenderSamplesSOFT(mixer->m_device, out + static_cast<size_t>(done) * channels, block);
        AdvanceFades(system, block);
    }
    // The handles' cursors and ends as the last block left them.
    Sync(system, *mixer, 0);
}
