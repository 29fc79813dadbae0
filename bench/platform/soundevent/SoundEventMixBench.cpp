// Blocks of 1024 frames mixed: 32 looping 3D voices around the listener,
// each occluded (direct 0.3, reverb 0.2) and sent to one EAX reverb. The
// layer: 32 handles of one event, started, placed and occluded through the
// event layer, its listener reverb set by record, mixed by SoundEventsMix.
// The plain peer: the same 32 sources on an OpenAL Soft loopback device of
// its own, set up by hand once (the same buffer, positions, distances,
// direct and send filters and reverb), rendered by alcRenderSamplesSOFT.
// Both run in one process, interleaved, after a check that they mix the
// same level. The layer adds its bookkeeping (each block it compares every
// handle's settings with what its source was given), not mixing.
#define AL_ALEXT_PROTOTYPES
#include "bench/support/PeerPair.h"
#include "platform/soundevent/SoundEvents.h"
#include "tools/soundwriter/SoundWriter.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kVoices = 32;
constexpr int kFrames = 1024;
constexpr int kRate = 48000;
constexpr float kMinDistance = 2.0f;
constexpr float kMaxDistance = 40.0f;
constexpr float kDirect = 0.3f;
constexpr float kReverb = 0.2f;

// Voice i on a circle around the listener, 3 to 10 m away.
FMOD::Vector Place(int i)
{
    const float angle = 6.2831853f * float(i) / kVoices;
    const float distance = 3.0f + float(i % 8);
    return {distance * std::sin(angle), 0.0f, -distance * std::cos(angle)};
}

// A room of 1.5 s, as a record and as OpenAL's EAX reverb takes it.
FMOD::ReverbProperties Room()
{
    FMOD::ReverbProperties room;
    room.Room = -1000;
    room.RoomHF = -100;
    room.DecayTime = 1.5f;
    room.Reflections = -1000;
    room.Reverb = 0;
    room.Diffusion = 100.0f;
    room.Density = 100.0f;
    return room;
}

void SetPeerReverb(ALuint effect)
{
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    alEffectf(effect, AL_EAXREVERB_DENSITY, 1.0f);
    alEffectf(effect, AL_EAXREVERB_DIFFUSION, 1.0f);
    alEffectf(effect, AL_EAXREVERB_GAIN, std::pow(10.0f, -1000.0f / 2000.0f));
    alEffectf(effect, AL_EAXREVERB_GAINHF, std::pow(10.0f, -100.0f / 2000.0f));
    alEffectf(effect, AL_EAXREVERB_GAINLF, 1.0f);
    alEffectf(effect, AL_EAXREVERB_DECAY_TIME, 1.5f);
    alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, 1.0f);
    alEffectf(effect, AL_EAXREVERB_DECAY_LFRATIO, 1.0f);
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, std::pow(10.0f, -1000.0f / 2000.0f));
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, 0.007f);
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, 1.0f);
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, 0.011f);
    alEffectf(effect, AL_EAXREVERB_MODULATION_TIME, 0.25f);
    alEffectf(effect, AL_EAXREVERB_MODULATION_DEPTH, 0.0f);
    alEffectf(effect, AL_EAXREVERB_HFREFERENCE, 5000.0f);
    alEffectf(effect, AL_EAXREVERB_LFREFERENCE, 250.0f);
    alEffecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, AL_TRUE);
}

float Rms(const std::vector<float>& mix)
{
    double sum = 0.0;
    for (float sample : mix)
        sum += double(sample) * sample;
    return float(std::sqrt(sum / double(mix.size())));
}

// The layer's side: a project of one looping 3D tone written to a folder of
// its own, 32 handles of it playing.
struct SLayer
{
    std::filesystem::path folder;
    SoundEventsTesting::SDriverFacts facts;
    FMOD::EventSystem* system = nullptr;
    std::vector<float> out = std::vector<float>(size_t(kFrames) * 2);

    bool Open(const SoundWriter::SSoundData& tone)
    {
        folder = std::filesystem::temp_directory_path() / ("soundevent_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        SoundProjectFile::SProject project = SoundWriter::MakeProject("bench", "bench");
        const uint32_t category = SoundWriter::AddCategory(project, "effects");
        const uint32_t group = SoundWriter::AddGroup(project, "voices");
        const int sound = static_cast<int>(SoundWriter::AddSound(project, "tone.ogg"));
        SoundProjectFile::SEvent& event = SoundWriter::AddEvent(project, "voice", group, category, sound, true);
        event.m_mode = FMOD::EventMode3D;
        event.m_minDistance = kMinDistance;
        event.m_maxDistance = kMaxDistance;
        event.m_maxPlaybacks = kVoices;
        if (!SoundWriter::WriteProject(project, {tone}, folder.string(), "bench.fev"))
            return false;
        SoundEventsTesting::SetDriverFacts(&facts);
        FMOD::EventProject* loaded = nullptr;
        if (FMOD_EventSystem_Create(&system) != FMOD::OK || system->init(64, 0, nullptr, 0) != FMOD::OK ||
            system->load((folder / "bench.fev").string().c_str(), nullptr, &loaded) != FMOD::OK)
            return false;
        const FMOD::ReverbProperties room = Room();
        system->setReverbProperties(&room);
        for (int i = 0; i < kVoices; ++i)
        {
            FMOD::Event* voice = nullptr;
            if (system->getEvent("bench/voices/voice", FMOD::EventModeDefault, &voice) != FMOD::OK)
                return false;
            const FMOD::Vector at = Place(i);
            voice->set3DAttributes(&at, nullptr);
            voice->set3DOcclusion(kDirect, kReverb);
            voice->start();
        }
        return true;
    }
    void Mix() { SoundEventsMix(system, out.data(), kFrames); }
    ~SLayer()
    {
        if (system)
            system->release();
        SoundEventsTesting::SetDriverFacts(nullptr);
        std::filesystem::remove_all(folder);
    }
};

// The peer's side: OpenAL Soft set up by hand.
struct SPeer
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint buffer = 0;
    ALuint sources[kVoices] = {};
    ALuint effect = 0;
    ALuint slot = 0;
    ALuint filter = 0;
    std::vector<float> out = std::vector<float>(size_t(kFrames) * 2);

    bool Open(const SoundWriter::SSoundData& tone)
    {
        device = alcLoopbackOpenDeviceSOFT(nullptr);
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY,
                                     kRate,
                                     ALC_MAX_AUXILIARY_SENDS,
                                     1,
                                     ALC_HRTF_SOFT,
                                     ALC_FALSE,
                                     0};
        context = device ? alcCreateContext(device, attributes) : nullptr;
        if (!context)
            return false;
        alcSetThreadContext(context);
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, tone.m_samples.data(),
                     ALsizei(tone.m_samples.size() * sizeof(float)), kRate);
        alGenEffects(1, &effect);
        SetPeerReverb(effect);
        alGenAuxiliaryEffectSlots(1, &slot);
        alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, ALint(effect));
        alGenFilters(1, &filter);
        alFilteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        alGenSources(kVoices, sources);
        for (int i = 0; i < kVoices; ++i)
        {
            const ALuint source = sources[i];
            const FMOD::Vector at = Place(i);
            alSourcei(source, AL_BUFFER, ALint(buffer));
            alSourcei(source, AL_LOOPING, AL_TRUE);
            alSource3f(source, AL_POSITION, at.x, at.y, at.z);
            alSourcef(source, AL_REFERENCE_DISTANCE, kMinDistance);
            alSourcef(source, AL_MAX_DISTANCE, kMaxDistance);
            alFilterf(filter, AL_LOWPASS_GAIN, 1.0f - kDirect);
            alFilterf(filter, AL_LOWPASS_GAINHF, 1.0f - kDirect);
            alSourcei(source, AL_DIRECT_FILTER, ALint(filter));
            alFilterf(filter, AL_LOWPASS_GAIN, 1.0f - kReverb);
            alFilterf(filter, AL_LOWPASS_GAINHF, 1.0f);
            alSource3i(source, AL_AUXILIARY_SEND_FILTER, ALint(slot), 0, ALint(filter));
            alSourcePlay(source);
        }
        const bool made = alGetError() == AL_NO_ERROR;
        alcSetThreadContext(nullptr);
        return made;
    }
    void Mix()
    {
        alcSetThreadContext(context);
        alcRenderSamplesSOFT(device, out.data(), kFrames);
        alcSetThreadContext(nullptr);
    }
    ~SPeer()
    {
        if (!context)
            return;
        alcSetThreadContext(context);
        alDeleteSources(kVoices, sources);
        alDeleteAuxiliaryEffectSlots(1, &slot);
        alDeleteEffects(1, &effect);
        alDeleteFilters(1, &filter);
        alDeleteBuffers(1, &buffer);
        alcSetThreadContext(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }
};

void BenchMix32VoicesVsOpenAL(benchmark::State& state)
{
    // One second of a 220 Hz tone: its decoded samples are the peer's buffer.
    const SoundWriter::SSoundData tone = SoundWriter::Tone(220.0f, 0.5f, 1.0f);
    SLayer layer;
    SPeer peer;
    if (!PeerPair::SameResult(state, layer.Open(tone), "the layer's set-up") ||
        !PeerPair::SameResult(state, peer.Open(tone), "the peer's set-up"))
        return;
    // A second of both, past the gains' first ramps, then one block each.
    for (int i = 0; i < kRate / kFrames; ++i)
    {
        layer.Mix();
        peer.Mix();
    }
    const float layerLevel = Rms(layer.out);
    const float peerLevel = Rms(peer.out);
    if (!PeerPair::SameResult(state, peerLevel > 0.0f && std::fabs(layerLevel - peerLevel) < 0.1f * peerLevel,
                              "the mix's level " + std::to_string(layerLevel) + " against " +
                                  std::to_string(peerLevel)))
        return;
    PeerPair::Run(
        state, [&layer] { layer.Mix(); }, [&peer] { peer.Mix(); }, 8);
}
BENCHMARK(BenchMix32VoicesVsOpenAL)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
} // namespace
