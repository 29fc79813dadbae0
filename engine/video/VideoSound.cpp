// The queue is a singly linked list of nodes (packet, frames already played)
// from head to tail; the callback plays the head and frees it once used up.
// Writers change it only under SDL_LockAudio; the callback runs under SDL's
// own hold of the same lock.

#include "engine/video/VideoSound.h"

#include <cstdlib>
#include <cstring>

namespace
{
struct SAudioQueueNode
{
    const THEORAPLAY_AudioPacket* m_packet;
    int m_framesPlayed;
    SAudioQueueNode* m_next;
};

// Guarded by SDL's audio lock.
SAudioQueueNode* GAudioHead = nullptr;
SAudioQueueNode* GAudioTail = nullptr;
float GVolume = 1.0f;

// The render side's alone.
bool GDeviceOpen = false;
bool GAudioStartedHere = false;
SDL_AudioSpec GDeviceSpec{};

constexpr SDL_AudioFormat DeviceFormat = AUDIO_S16SYS;
constexpr Uint16 DeviceSamples = 2048;

void AudioCallback(void*, Uint8* stream, int length) { VideoSoundFill(stream, length); }

// Frees the whole queue; the caller holds the audio lock.
void FreeQueueLocked()
{
    while (SAudioQueueNode* node = GAudioHead)
    {
        GAudioHead = node->m_next;
        THEORAPLAY_freeAudio(node->m_packet);
        std::free(node);
    }
    GAudioTail = nullptr;
}

// SDL's disk and dummy drivers carry one device: the dummy driver refuses a
// second, the disk driver writes every device into the one file. When the
// rest of the program started SDL's audio (the sound engine's output holds
// it), the videos play without a device of their own there; other drivers
// mix the two devices.
bool OutputTakenBySingleDeviceDriver()
{
    if (GAudioStartedHere)
        return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver && (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
}

int16_t ToSample(float value)
{
    if (value < -1.0f)
        return -32768;
    if (value > 1.0f)
        return 32767;
    return static_cast<int16_t>(value * 32767.0f);
}
} // namespace

void VideoSoundInit()
{
    if (SDL_WasInit(SDL_INIT_AUDIO))
        return;
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    GAudioStartedHere = true;
}

void VideoSoundOpenFor(const THEORAPLAY_AudioPacket& packet)
{
    if (GDeviceOpen && GDeviceSpec.freq == packet.freq && GDeviceSpec.channels == packet.channels)
        return;
    if (GDeviceOpen)
        SDL_CloseAudio();
    GDeviceSpec = {};
    GDeviceSpec.freq = packet.freq;
    GDeviceSpec.format = DeviceFormat;
    GDeviceSpec.channels = static_cast<Uint8>(packet.channels);
    GDeviceSpec.samples = DeviceSamples;
    GDeviceSpec.callback = AudioCallback;
    SDL_AudioSpec wanted = GDeviceSpec;
    if (!OutputTakenBySingleDeviceDriver())
        SDL_OpenAudio(&wanted, nullptr);
    GDeviceOpen = true;
}

void VideoSoundQueue(const THEORAPLAY_AudioPacket* packet)
{
    auto* node = static_cast<SAudioQueueNode*>(std::malloc(sizeof(SAudioQueueNode)));
    if (!node)
    {
        THEORAPLAY_freeAudio(packet);
        return;
    }
    *node = {packet, 0, nullptr};
    SDL_LockAudio();
    if (GAudioTail)
        GAudioTail->m_next = node;
    else
        GAudioHead = node;
    GAudioTail = node;
    SDL_UnlockAudio();
}

void VideoSoundClearQueue()
{
    SDL_LockAudio();
    FreeQueueLocked();
    SDL_UnlockAudio();
}

void VideoSoundPause(bool pause)
{
    SDL_LockAudio();
    SDL_PauseAudio(pause ? 1 : 0);
    SDL_UnlockAudio();
}

bool VideoSoundIsDeviceOpen() { return GDeviceOpen; }

void VideoSoundShutdown()
{
    if (GDeviceOpen)
    {
        VideoSoundClearQueue();
        GDeviceOpen = false;
    }
    SDL_CloseAudio();
    if (GAudioStartedHere)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        GAudioStartedHere = false;
    }
}

void VideoSoundSetVolume(float volume)
{
    const float clamped = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    if (!GDeviceOpen)
    {
        GVolume = clamped;
        return;
    }
    SDL_LockAudio();
    GVolume = clamped;
    SDL_UnlockAudio();
}

void VideoSoundFill(uint8_t* stream, int length)
{
    auto* out = reinterpret_cast<int16_t*>(stream);
    int samplesLeft = length / 2;
    while (samplesLeft > 0 && GAudioHead)
    {
        SAudioQueueNode* node = GAudioHead;
        const THEORAPLAY_AudioPacket* packet = node->m_packet;
        const int channels = packet->channels;
        const int available = channels * (packet->frames - node->m_framesPlayed);
        const int count = samplesLeft < available ? samplesLeft : available;
        const float* in = packet->samples + static_cast<size_t>(node->m_framesPlayed) * channels;
        for (int i = 0; i < count; ++i)
            *out++ = ToSample(in[i] * GVolume);
        samplesLeft -= count;
        node->m_framesPlayed += count / channels;
        if (node->m_framesPlayed >= packet->frames)
        {
            GAudioHead = node->m_next;
            THEORAPLAY_freeAudio(packet);
            std::free(node);
        }
    }
    if (!GAudioHead)
        GAudioTail = nullptr;
    for (; samplesLeft > 0; --samplesLeft)
        *out++ = 0;
}

const SDL_AudioSpec& VideoSoundDeviceSpec() { return GDeviceSpec; }

int VideoSoundQueuedPackets()
{
    SDL_LockAudio();
    int count = 0;
    for (const SAudioQueueNode* node = GAudioHead; node; node = node->m_next)
        ++count;
    SDL_UnlockAudio();
    return count;
}
