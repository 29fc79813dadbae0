// The queue is a singly linked list of nodes (packet, frames already played)
// from head to tail; the callback plays the head and frees it once used up.
// Writers change it only under both locks its readers hold: SDL_LockAudio
// (SDL's callback of the videos' own device runs under it) and the sound
// event layer's feed lock (its mixer reads the queue through the feed when
// the videos play through it).

#include "engine/video/VideoSound.h"

#include "platform/soundevent/SoundEvents.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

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
// The decoders whose ready packets each fill takes first; guarded by both
// locks, like the queue.
std::vector<THEORAPLAY_Context*> GFedFrom;

// Guarded by both locks: the videos play through the sound event layer's
// mixer and are paused there.
bool GFedPaused = true;

// The render side's alone.
bool GDeviceOpen = false;
bool GFed = false; // the sound goes through the event layer's mixer
bool GAudioStartedHere = false;
SDL_AudioSpec GDeviceSpec{};

constexpr SDL_AudioFormat DeviceFormat = AUDIO_S16SYS;
constexpr Uint16 DeviceSamples = 2048;

void AudioCallback(void*, Uint8* stream, int length) { VideoSoundFill(stream, length); }

// Both locks of the queue, taken in this order by every writer.
void LockQueue()
{
    SDL_LockAudio();
    SoundEventsLockFeed();
}

void UnlockQueue()
{
    SoundEventsUnlockFeed();
    SDL_UnlockAudio();
}

// The event layer's mixer asks for the sound (under its feed lock): silence
// while paused, the queue otherwise.
void FeedCallback(uint8_t* stream, int length)
{
    if (GFedPaused)
        std::memset(stream, 0, static_cast<size_t>(length));
    else
        VideoSoundFill(stream, length);
}

// Appends the packet at the tail; the caller holds the locks. A packet whose
// node cannot be allocated is freed and dropped.
void AppendLocked(const THEORAPLAY_AudioPacket* packet)
{
    auto* node = static_cast<SAudioQueueNode*>(std::malloc(sizeof(SAudioQueueNode)));
    if (!node)
    {
        THEORAPLAY_freeAudio(packet);
        return;
    }
    *node = {packet, 0, nullptr};
    if (GAudioTail)
        GAudioTail->m_next = node;
    else
        GAudioHead = node;
    GAudioTail = node;
}

// Taking and appending under the same locks keeps the decoder's order
// whichever thread moves its packets.
void QueueReadyLocked(THEORAPLAY_Context* decoder)
{
    while (const THEORAPLAY_AudioPacket* packet = THEORAPLAY_getAudio(decoder))
        AppendLocked(packet);
}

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
// it), the videos play through the sound event layer's mixer there, which
// that one device carries; other drivers mix the two devices.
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
    if (GDeviceOpen && !GFed)
        SDL_CloseAudio();
    GDeviceSpec = {};
    GDeviceSpec.freq = packet.freq;
    GDeviceSpec.format = DeviceFormat;
    GDeviceSpec.channels = static_cast<Uint8>(packet.channels);
    GDeviceSpec.samples = DeviceSamples;
    GDeviceSpec.callback = AudioCallback;
    SDL_AudioSpec wanted = GDeviceSpec;
    GFed = OutputTakenBySingleDeviceDriver();
    if (GFed)
    {
        // Paused like a device of its own until the first update starts it
        // with the picture clock.
        LockQueue();
        GFedPaused = true;
        UnlockQueue();
        SoundEventsSetFeed(FeedCallback, packet.freq, packet.channels);
    }
    else
        SDL_OpenAudio(&wanted, nullptr);
    GDeviceOpen = true;
}

void VideoSoundQueue(const THEORAPLAY_AudioPacket* packet)
{
    LockQueue();
    AppendLocked(packet);
    UnlockQueue();
}

void VideoSoundQueueReady(THEORAPLAY_Context* decoder)
{
    LockQueue();
    QueueReadyLocked(decoder);
    UnlockQueue();
}

void VideoSoundFeedFrom(THEORAPLAY_Context* decoder)
{
    LockQueue();
    if (std::find(GFedFrom.begin(), GFedFrom.end(), decoder) == GFedFrom.end())
        GFedFrom.push_back(decoder);
    UnlockQueue();
}

void VideoSoundStopFeedFrom(THEORAPLAY_Context* decoder)
{
    LockQueue();
    GFedFrom.erase(std::remove(GFedFrom.begin(), GFedFrom.end(), decoder), GFedFrom.end());
    UnlockQueue();
}

void VideoSoundClearQueue()
{
    LockQueue();
    FreeQueueLocked();
    UnlockQueue();
}

void VideoSoundPause(bool pause)
{
    LockQueue();
    SDL_PauseAudio(pause ? 1 : 0);
    GFedPaused = pause;
    UnlockQueue();
}

bool VideoSoundIsDeviceOpen() { return GDeviceOpen; }

void VideoSoundShutdown()
{
    LockQueue();
    GFedFrom.clear();
    UnlockQueue();
    if (GDeviceOpen)
    {
        VideoSoundClearQueue();
        GDeviceOpen = false;
    }
    if (GFed)
        SoundEventsSetFeed(nullptr, 0, 0);
    GFed = false;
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
    LockQueue();
    GVolume = clamped;
    UnlockQueue();
}

void VideoSoundFill(uint8_t* stream, int length)
{
    for (THEORAPLAY_Context* decoder : GFedFrom)
        QueueReadyLocked(decoder);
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
    LockQueue();
    int count = 0;
    for (const SAudioQueueNode* node = GAudioHead; node; node = node->m_next)
        ++count;
    UnlockQueue();
    return count;
}
