// One VideoPlay per open video. Its frame list holds the pictures taken from
// the decoder: without caching only the picture shown and the newest one
// (older ones are freed as new ones arrive), with caching every picture of
// the file, replayed by index once decoding has ended. The pending picture,
// when there is one, is an entry of the list not yet shown; the plane
// pointers point into the current picture, which is an entry of the list
// too. Times are milliseconds of the video clock; start ticks 0 means the
// clock has not started.

#include "engine/video/VideoDecoding.h"

#include "core/base/DynArray.h"
#include "core/log/Log.h"
#include "engine/video/VideoClock.h"
#include "engine/video/VideoSound.h"
#include "external/theoraplay/theoraplay.h"

#include <string>
#include <vector>

struct VideoPlay
{
    int m_startTicks = 0;
    bool m_paused = false;
    int m_pauseTicks = 0;
    int m_elapsed = 0;
    THEORAPLAY_Io m_io{};
    THEORAPLAY_Context* m_decoder = nullptr;
    bool m_decoding = false;
    const THEORAPLAY_VideoFrame* m_pending = nullptr;
    TDynArray<const THEORAPLAY_VideoFrame*> m_frames;
    int m_listIndex = 0;
    int m_framesReceived = 0;
    int m_frameDuration = 0;
    unsigned m_currentFrameTime = 0;
    int m_yWidth = 0;
    int m_yHeight = 0;
    int m_uvWidth = 0;
    int m_uvHeight = 0;
    const uint8_t* m_y = nullptr;
    const uint8_t* m_u = nullptr;
    const uint8_t* m_v = nullptr;
    bool m_cacheFrames = false;
    size_t m_cachedBytes = 0; // pixel bytes of the cached pictures
    std::string m_name;
    // The video has a sound stream whose first packet had not come when it
    // opened; the device is opened for it once it comes.
    bool m_soundAwaited = false;
};

namespace
{
// The decoder's queue bound and the pixel format the layer asks for.
constexpr unsigned DecoderMaxFrames = 30;
constexpr THEORAPLAY_VideoFormat DecoderFormat = THEORAPLAY_VIDFMT_IYUV;
// The pace of a stream whose frame duration comes out as 0 ms (fps 0, or
// above 1000): 1 ms, so nothing divides by 0 and the late rule stays on.
constexpr int ShortestFrameDuration = 1;
size_t GLoopCacheBound = VideoDefaultLoopCacheBound;

VideoOpenFunction GOpenCallback = nullptr;
VideoReadFunction GReadCallback = nullptr;
VideoCloseFunction GCloseCallback = nullptr;

long TheoraRead(THEORAPLAY_Io* io, void* buffer, long length)
{
    if (!io || !buffer || length <= 0)
        return -1;
    return GReadCallback(io->userdata, buffer, length);
}

void TheoraClose(THEORAPLAY_Io* io) { GCloseCallback(io->userdata); }

int Now() { return static_cast<int>(GetVideoClock().GetTicks()); }

bool HasSound(VideoPlay* video) { return THEORAPLAY_hasAudioStream(video->m_decoder) != 0; }

void MakeCurrent(VideoPlay* video, const THEORAPLAY_VideoFrame* picture)
{
    video->m_currentFrameTime = picture->playms;
    video->m_yWidth = static_cast<int>(picture->width);
    video->m_yHeight = static_cast<int>(picture->height);
    video->m_uvWidth = video->m_yWidth / 2;
    video->m_uvHeight = video->m_yHeight / 2;
    const size_t luma = static_cast<size_t>(picture->width) * picture->height;
    const size_t chroma = static_cast<size_t>(video->m_uvWidth) * video->m_uvHeight;
    video->m_y = picture->pixels;
    video->m_u = picture->pixels + luma;
    video->m_v = picture->pixels + luma + chroma;
}

// Counts a cached picture; past the bound the cache goes (all but
// the picture shown and the new one) and the file is no longer cached.
void KeepWithinLoopCache(VideoPlay* video, const THEORAPLAY_VideoFrame* picture)
{
    video->m_cachedBytes += static_cast<size_t>(picture->width) * picture->height * 2;
    if (video->m_cachedBytes <= GLoopCacheBound)
        return;
    GLogSystem.PrintF(nullptr, LOG_WARNING,
                      "Video %s: a loop above %zu KiB of pictures is not kept in memory; it plays from its file on "
                      "each pass\n",
                      video->m_name.c_str(), GLoopCacheBound >> 10);
    video->m_cacheFrames = false;
    video->m_cachedBytes = 0;
    TDynArray<const THEORAPLAY_VideoFrame*>& frames = video->m_frames;
    while (frames.Count() > 2)
    {
        THEORAPLAY_freeVideo(frames[0]);
        frames.RemoveAt(0);
    }
}

const THEORAPLAY_VideoFrame* GetNextVideoFrame(VideoPlay* video)
{
    TDynArray<const THEORAPLAY_VideoFrame*>& frames = video->m_frames;
    const int count = static_cast<int>(frames.Count());
    if (video->m_listIndex < count - 1)
        return frames[static_cast<uint32_t>(++video->m_listIndex)];
    video->m_decoding = THEORAPLAY_isDecoding(video->m_decoder) != 0;
    if (video->m_decoding)
    {
        if (const THEORAPLAY_VideoFrame* picture = THEORAPLAY_getVideo(video->m_decoder))
        {
            if (!video->m_cacheFrames && frames.Count() >= 2)
            {
                while (frames.Count() > 1)
                {
                    THEORAPLAY_freeVideo(frames[0]);
                    frames.RemoveAt(0);
                }
            }
            frames.PushBack(picture);
            if (video->m_cacheFrames)
                KeepWithinLoopCache(video, picture);
            video->m_listIndex = static_cast<int>(frames.Count()) - 1;
            ++video->m_framesReceived;
            return picture;
        }
        return nullptr;
    }
    if (!video->m_cacheFrames || video->m_listIndex >= count)
        return nullptr;
    // Looping: the cached file starts a new pass.
    video->m_listIndex = (video->m_listIndex + 1) % count;
    if (video->m_listIndex == 0)
        video->m_startTicks += count * video->m_frameDuration;
    return frames[static_cast<uint32_t>(video->m_listIndex)];
}

void QueueReadySound(VideoPlay* video) { VideoSoundQueueReady(video->m_decoder); }

// The sound output takes the decoder's packets as they come from now on,
// so the render side's frames do not pace the sound.
void FeedSound(VideoPlay* video)
{
    QueueReadySound(video);
    VideoSoundFeedFrom(video->m_decoder);
}

void FreeVideoPlay(VideoPlay* video)
{
    for (const THEORAPLAY_VideoFrame* picture : video->m_frames)
        THEORAPLAY_freeVideo(picture);
    THEORAPLAY_stopDecode(video->m_decoder);
    delete video;
}

// Sound that comes after the open joins the pictures where they are: the
// packets that ended before the clock are dropped, and the device opens,
// and starts with the running clock, for the first one still to play.
void QueueLateSound(VideoPlay* video)
{
    while (const THEORAPLAY_AudioPacket* packet = THEORAPLAY_getAudio(video->m_decoder))
    {
        const long long end = packet->playms + (packet->freq > 0 ? 1000LL * packet->frames / packet->freq : 0LL);
        if (end <= video->m_elapsed)
        {
            THEORAPLAY_freeAudio(packet);
            continue;
        }
        VideoSoundOpenFor(*packet);
        VideoSoundQueue(packet);
        video->m_soundAwaited = false;
        VideoSoundPause(false);
        FeedSound(video);
        return;
    }
}

// The sound an open waits for beyond its first picture: a device's buffer
// or two, so the first fills find the decoder ahead even when its thread
// runs late on a busy machine.
constexpr long long SoundPreRollMs = 100;

bool CoversPreRoll(const std::vector<const THEORAPLAY_AudioPacket*>& sound)
{
    long long frames = 0;
    for (const THEORAPLAY_AudioPacket* packet : sound)
        frames += packet->frames;
    const int rate = sound.empty() ? 0 : sound.front()->freq;
    return !sound.empty() && (rate <= 0 || 1000 * frames >= SoundPreRollMs * rate);
}

// Waits for the first picture and the pre-roll of sound, holding the sound
// packets that come before it. False when the decoder ends without a
// picture.
bool WaitForFirstPicture(VideoPlay* video, std::vector<const THEORAPLAY_AudioPacket*>& sound)
{
    for (;;)
    {
        // Read before the sound is taken: a decoder with a full picture
        // queue sleeps and decodes no sound until a picture is taken, so a
        // file whose first sound lies behind more pictures than it queues
        // opens without the sound, which then comes as the pictures play.
        const bool queueFull = THEORAPLAY_availableVideo(video->m_decoder) >= DecoderMaxFrames;
        // Read before the sound is taken too: a decoder whose thread is seen
        // done has queued all its sound, so none is left behind the taking.
        const bool threadDone = THEORAPLAY_isThreadDone(video->m_decoder) != 0;
        while (const THEORAPLAY_AudioPacket* packet = THEORAPLAY_getAudio(video->m_decoder))
            sound.push_back(packet);
        if (!video->m_pending)
            video->m_pending = GetNextVideoFrame(video);
        const bool decoding = THEORAPLAY_isDecoding(video->m_decoder) != 0;
        if (video->m_pending)
        {
            // With sound, its pre-roll is awaited too, unless the decoder
            // has ended without it (its thread done, pictures may still be
            // queued) or can bring no more yet.
            if (!HasSound(video) || CoversPreRoll(sound) || !decoding || queueFull || threadDone)
                return true;
        }
        else if (!decoding)
            return false;
        GetVideoClock().Delay(1);
    }
}
} // namespace

void VideoSetIO(VideoOpenFunction open, VideoReadFunction read, VideoCloseFunction close)
{
    GOpenCallback = open;
    GReadCallback = read;
    GCloseCallback = close;
}

void VideoInit() { VideoSoundInit(); }

void VideoShutdown() { VideoSoundShutdown(); }

VideoPlay* VideoOpen(const char* path, bool cacheFrames)
{
    auto* video = new VideoPlay{};
    if (GOpenCallback && GReadCallback && GCloseCallback)
    {
        video->m_io = {TheoraRead, TheoraClose, GOpenCallback(path)};
        video->m_decoder = THEORAPLAY_startDecode(&video->m_io, DecoderMaxFrames, DecoderFormat);
    }
    else
        video->m_decoder = THEORAPLAY_startDecodeFile(path, DecoderMaxFrames, DecoderFormat);
    if (!video->m_decoder)
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "Failed to start decoding '%s'!\n", path);
        delete video;
        return nullptr;
    }
    video->m_cacheFrames = cacheFrames;
    video->m_name = path;

    std::vector<const THEORAPLAY_AudioPacket*> sound;
    if (!WaitForFirstPicture(video, sound))
    {
        for (const THEORAPLAY_AudioPacket* packet : sound)
            THEORAPLAY_freeAudio(packet);
        FreeVideoPlay(video);
        return nullptr;
    }
    const double fps = video->m_pending->fps;
    video->m_frameDuration = fps != 0.0 ? static_cast<int>(1000.0 / fps) : 0;
    if (video->m_frameDuration < ShortestFrameDuration)
        video->m_frameDuration = ShortestFrameDuration;
    MakeCurrent(video, video->m_pending);

    if (!HasSound(video) || sound.empty())
    {
        for (const THEORAPLAY_AudioPacket* packet : sound)
            THEORAPLAY_freeAudio(packet);
        video->m_soundAwaited = HasSound(video);
        return video;
    }
    // The device stays paused until the first update starts the clock.
    VideoSoundOpenFor(*sound.front());
    for (const THEORAPLAY_AudioPacket* packet : sound)
        VideoSoundQueue(packet);
    FeedSound(video);
    return video;
}

void VideoClose(VideoPlay* video)
{
    if (!video)
        return;
    if (HasSound(video))
    {
        VideoSoundStopFeedFrom(video->m_decoder);
        if (VideoSoundIsDeviceOpen())
            VideoSoundClearQueue();
    }
    FreeVideoPlay(video);
}

bool VideoIsNextFrameReady(VideoPlay* video)
{
    if (video->m_paused)
        return false;
    if (!video->m_pending)
        video->m_pending = GetNextVideoFrame(video);
    if (video->m_startTicks != 0)
        video->m_elapsed = Now() - video->m_startTicks;
    return video->m_pending && video->m_elapsed >= static_cast<int>(video->m_pending->playms);
}

bool VideoUpdate(VideoPlay* video)
{
    if (video->m_paused || (!video->m_decoding && !video->m_cacheFrames))
        return false;
    const bool sound = HasSound(video);
    if (video->m_startTicks == 0)
    {
        video->m_startTicks = Now();
        if (sound)
            VideoSoundPause(false);
    }
    if (!video->m_pending)
        video->m_pending = GetNextVideoFrame(video);
    video->m_elapsed = Now() - video->m_startTicks;
    bool shown = false;
    if (video->m_pending && video->m_elapsed >= static_cast<int>(video->m_pending->playms))
    {
        // Late pictures are passed over for the first one less than a frame
        // late, or the newest the decoder has.
        const int duration = video->m_frameDuration;
        while (video->m_elapsed - static_cast<int>(video->m_pending->playms) >= duration)
        {
            const THEORAPLAY_VideoFrame* next = GetNextVideoFrame(video);
            if (!next)
                break;
            video->m_pending = next;
            video->m_elapsed = Now() - video->m_startTicks;
        }
        MakeCurrent(video, video->m_pending);
        video->m_pending = nullptr;
        shown = true;
    }
    if (sound && video->m_soundAwaited)
        QueueLateSound(video);
    else if (sound)
        QueueReadySound(video);
    return shown;
}

bool VideoGotoFrame(VideoPlay* video, int frame)
{
    const int duration = video->m_frameDuration;
    const int step = static_cast<int>(1000.0f / (1000.0f / static_cast<float>(duration)) + 0.5f);
    const int target = frame * step;
    const auto offset = [video, target] { return static_cast<int>(video->m_currentFrameTime) - target; };
    if (offset() < -duration)
    {
        while (video->m_decoding)
        {
            if (const THEORAPLAY_VideoFrame* picture = GetNextVideoFrame(video))
            {
                MakeCurrent(video, picture);
                video->m_pending = nullptr;
                if (offset() >= -duration)
                    break;
            }
        }
    }
    if (!video->m_pending && !video->m_frames.Empty())
    {
        video->m_listIndex = static_cast<int>(video->m_frames.Count()) - 1;
        video->m_pending = video->m_frames.Back();
    }
    const THEORAPLAY_VideoFrame* pending = video->m_pending;
    if (video->m_frames.Count() >= 2 && offset() >= duration)
    {
        video->m_listIndex = 0;
        video->m_pending = video->m_frames[0];
        MakeCurrent(video, video->m_pending);
    }
    video->m_startTicks = Now() - target;
    video->m_elapsed = target;
    return pending && target - static_cast<int>(pending->playms) < duration;
}

bool VideoIsOnLastFrame(VideoPlay* video)
{
    if (!video->m_decoding && video->m_cacheFrames)
        return video->m_listIndex == static_cast<int>(video->m_frames.Count()) - 1;
    return !video->m_decoding;
}

bool VideoIsDone(VideoPlay* video) { return !video->m_decoding && !video->m_cacheFrames; }

bool VideoIsPaused(VideoPlay* video) { return video->m_paused; }

void VideoPause(VideoPlay* video)
{
    if (video->m_paused)
        return;
    if (HasSound(video))
        VideoSoundPause(true);
    video->m_pauseTicks = Now();
    video->m_paused = true;
}

void VideoResume(VideoPlay* video)
{
    if (!video->m_paused)
        return;
    if (HasSound(video))
        VideoSoundPause(false);
    video->m_startTicks += Now() - video->m_pauseTicks;
    video->m_paused = false;
}

void VideoSetLoopCacheBound(size_t bytes) { GLoopCacheBound = bytes; }

void VideoSetVolume(float volume) { VideoSoundSetVolume(volume); }

int VideoGetCurrentFrame(VideoPlay* video) { return video->m_elapsed / video->m_frameDuration; }
float VideoGetFPS(VideoPlay* video) { return 1000.0f / static_cast<float>(video->m_frameDuration); }
int VideoGetYWidth(VideoPlay* video) { return video->m_yWidth; }
int VideoGetYHeight(VideoPlay* video) { return video->m_yHeight; }
int VideoGetUVWidth(VideoPlay* video) { return video->m_uvWidth; }
int VideoGetUVHeight(VideoPlay* video) { return video->m_uvHeight; }
const uint8_t* VideoGetYMemory(VideoPlay* video) { return video->m_y; }
const uint8_t* VideoGetUMemory(VideoPlay* video) { return video->m_u; }
const uint8_t* VideoGetVMemory(VideoPlay* video) { return video->m_v; }
