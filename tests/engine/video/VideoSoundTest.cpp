// The videos' sound output: the callback's scaling and clipping, one device
// reopened at the rate of the latest video with one queue for all videos,
// the sound read back from SDL's "disk" driver, which writes what the
// device plays to a file (a file of this process's own), and a file whose
// sound lies behind more pictures than the decoder queues.

#include "engine/video/VideoDecoding.h"
#include "engine/video/VideoSound.h"
#include "platform/soundevent/SoundEvents.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/external/theoraplay/TheoraPlayTestSupport.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TheoraMemoryIo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <unistd.h>

namespace
{
// A packet of the given samples (one channel), as the decoder makes them.
const THEORAPLAY_AudioPacket* MakePacket(const std::vector<float>& samples)
{
    auto* packet = static_cast<THEORAPLAY_AudioPacket*>(std::calloc(1, sizeof(THEORAPLAY_AudioPacket)));
    packet->channels = 1;
    packet->freq = 22050;
    packet->frames = static_cast<int>(samples.size());
    packet->samples = static_cast<float*>(std::malloc(samples.size() * sizeof(float)));
    std::copy(samples.begin(), samples.end(), packet->samples);
    return packet;
}

// Every picture page ahead of the first sound page, with more pictures than
// the decoder queues (100 against 30).
VideoWriter::SVideoWriteOptions SoundBehindPictures()
{
    VideoWriter::SVideoWriteOptions options = SampleVideo(100, 22050);
    options.m_fpsNumerator = 25;
    options.m_soundAfterPictures = true;
    return options;
}

// The end of a packet on the sound's clock, in ms.
long long PacketEnd(const THEORAPLAY_AudioPacket& packet)
{
    return packet.playms + 1000LL * packet.frames / packet.freq;
}

// The file's sound straight from the decoder.
void DecodeSound(const VideoWriter::SVideoWriteOptions& options, SDecoded& decoded)
{
    const std::vector<uint8_t> bytes = VideoWriter::EncodeVideo(options);
    SMemoryIo io(bytes);
    THEORAPLAY_Context* decoder = THEORAPLAY_startDecode(io.Io(), 30, THEORAPLAY_VIDFMT_IYUV);
    DrainDecoder(decoder, decoded);
    THEORAPLAY_stopDecode(decoder);
}

// A packet's samples as the device plays them at full volume (one channel).
void AppendSamples(const THEORAPLAY_AudioPacket& packet, std::vector<int16_t>& samples)
{
    for (int i = 0; i < packet.frames; ++i)
        samples.push_back(static_cast<int16_t>(packet.samples[i] * 32767.0f));
}

// The first sample that is not silent.
size_t FirstSound(const std::vector<int16_t>& samples)
{
    return static_cast<size_t>(std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; }) -
                               samples.begin());
}

// Opens on a thread of its own. Only a guard against a hang, which cannot be
// stopped: an open that has not returned after a minute ends the run as
// failed.
VideoPlay* OpenGuarded(const char* name)
{
    std::packaged_task<VideoPlay*()> open([name] { return VideoOpen(name, false); });
    std::future<VideoPlay*> opened = open.get_future();
    std::thread opener(std::move(open));
    if (opened.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
    {
        ADD_FAILURE() << "opening '" << name << "' hangs";
        std::fflush(stdout);
        std::_Exit(1);
    }
    opener.join();
    return opened.get();
}

TEST(VideoWriterLayout, SoundHeldBehindThePicturesIsNotReachedByAFullPictureQueue)
{
    for (bool soundAfterPictures : {false, true})
    {
        SCOPED_TRACE(soundAfterPictures);
        VideoWriter::SVideoWriteOptions options = SoundBehindPictures();
        options.m_soundAfterPictures = soundAfterPictures;
        const std::vector<uint8_t> bytes = VideoWriter::EncodeVideo(options);
        SMemoryIo io(bytes);
        THEORAPLAY_Context* decoder = THEORAPLAY_startDecode(io.Io(), 30, THEORAPLAY_VIDFMT_IYUV);
        // The decoder sleeps once it has queued 30 pictures.
        while (THEORAPLAY_availableVideo(decoder) < 30 && THEORAPLAY_isDecoding(decoder))
            sched_yield();
        EXPECT_EQ(THEORAPLAY_availableVideo(decoder), 30u);
        const THEORAPLAY_AudioPacket* packet = THEORAPLAY_getAudio(decoder);
        EXPECT_EQ(packet != nullptr, !soundAfterPictures);
        THEORAPLAY_freeAudio(packet);
        THEORAPLAY_stopDecode(decoder);
    }
}

struct SFillCase
{
    float m_volume;
    std::vector<float> m_samples;
    std::vector<int16_t> m_played;
};

TEST(VideoSoundFill, SamplesAreScaledByTheClampedVolumeAndClipped)
{
    const SFillCase cases[] = {
        {1.5f, {0.5f, 1.5f, -1.5f, -0.25f}, {16383, 32767, -32768, -8191}},
        {0.5f, {1.5f, -3.0f, 0.5f, 1.0f}, {24575, -32768, 8191, 16383}},
        {-2.0f, {1.0f, -1.0f}, {0, 0}},
    };
    for (const SFillCase& c : cases)
    {
        SCOPED_TRACE(c.m_volume);
        VideoSoundSetVolume(c.m_volume);
        VideoSoundQueue(MakePacket(c.m_samples));
        // Two more samples than queued: silence after the packet.
        std::vector<int16_t> buffer(c.m_played.size() + 2, 77);
        VideoSoundFill(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<int>(buffer.size() * 2));
        std::vector<int16_t> expected = c.m_played;
        expected.insert(expected.end(), {0, 0});
        EXPECT_EQ(buffer, expected);
        EXPECT_EQ(VideoSoundQueuedPackets(), 0);
    }
    VideoSoundSetVolume(1.0f);
}

TEST(VideoSoundFill, PacketsPlayAcrossCallbacks)
{
    VideoSoundSetVolume(1.0f);
    VideoSoundQueue(MakePacket({0.5f, 0.5f, 0.5f}));
    VideoSoundQueue(MakePacket({-0.5f}));
    std::vector<int16_t> buffer(2);
    VideoSoundFill(reinterpret_cast<uint8_t*>(buffer.data()), 4);
    EXPECT_EQ(buffer, (std::vector<int16_t>{16383, 16383}));
    EXPECT_EQ(VideoSoundQueuedPackets(), 2);
    VideoSoundFill(reinterpret_cast<uint8_t*>(buffer.data()), 4);
    EXPECT_EQ(buffer, (std::vector<int16_t>{16383, -16383}));
    EXPECT_EQ(VideoSoundQueuedPackets(), 0);
}

struct SVideoSoundDeviceTest : TGlobalStateTest<>
{
    void SetUp() override
    {
        TGlobalStateTest<>::SetUp();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_soundFile =
            std::filesystem::temp_directory_path() / ("video_sound_" + std::to_string(getpid()) + "_" + name + ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_soundFile.c_str(), 1);
        VideoInit();
    }
    void TearDown() override
    {
        VideoShutdown();
        std::filesystem::remove(m_soundFile);
        TGlobalStateTest<>::TearDown();
    }
    // Waits until the device has played the queue, then closes the video
    // and the device, which closes the sound file.
    static void PlayOutAndClose(VideoPlay* video)
    {
        while (VideoSoundQueuedPackets() > 0)
            sched_yield();
        VideoClose(video);
        VideoShutdown();
        VideoInit();
    }
    std::vector<int16_t> PlayedSamples() const
    {
        std::ifstream in(m_soundFile, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    std::filesystem::path m_soundFile;
    CSteppedVideoClock m_clock;
    CMemoryVideos m_videos;
};

TEST_F(SVideoSoundDeviceTest, SecondRateReopensTheDeviceAndClosingEitherEmptiesTheOneQueue)
{
    m_videos.Add("low", SampleVideo(10, 22050));
    m_videos.Add("high", SampleVideo(10, 44100));
    VideoPlay* low = VideoOpen("low", false);
    ASSERT_NE(low, nullptr);
    ASSERT_TRUE(VideoSoundIsDeviceOpen());
    EXPECT_EQ(VideoSoundDeviceSpec().freq, 22050);
    EXPECT_EQ(VideoSoundDeviceSpec().format, AUDIO_S16SYS);
    EXPECT_EQ(VideoSoundDeviceSpec().channels, 1);
    EXPECT_EQ(VideoSoundDeviceSpec().samples, 2048);
    const int lowPackets = VideoSoundQueuedPackets();
    EXPECT_GT(lowPackets, 0);

    VideoPlay* high = VideoOpen("high", false);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(VideoSoundDeviceSpec().freq, 44100);
    EXPECT_GT(VideoSoundQueuedPackets(), lowPackets);
    for (bool closeLowFirst : {true, false})
    {
        SCOPED_TRACE(closeLowFirst);
        VideoPlay*& first = closeLowFirst ? low : high;
        VideoClose(first);
        first = nullptr;
        EXPECT_EQ(VideoSoundQueuedPackets(), 0);
        if (closeLowFirst)
        {
            // The other video's next packets start a new queue.
            low = VideoOpen("low", false);
            EXPECT_EQ(VideoSoundDeviceSpec().freq, 22050);
            EXPECT_GT(VideoSoundQueuedPackets(), 0);
        }
    }
    VideoClose(low);
    EXPECT_EQ(VideoSoundQueuedPackets(), 0);
}

// The sound engine's output holds SDL's audio under the disk driver, which
// would write both devices into its one file: the videos take no device and
// play through the sound event layer's mixer, which that output carries.
TEST_F(SVideoSoundDeviceTest, NoSecondDeviceUnderTheDiskDriverOfAnotherOutput)
{
    VideoShutdown();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
    VideoInit();
    SoundEventsTesting::SDriverFacts facts;
    SoundEventsTesting::SetDriverFacts(&facts);
    FMOD::EventSystem* events = nullptr;
    ASSERT_EQ(FMOD_EventSystem_Create(&events), FMOD::OK);
    ASSERT_EQ(events->init(64, 0, nullptr, 0), FMOD::OK);
    const auto mixedPeak = [events]
    {
        std::vector<float> mix(2 * 4800);
        float peak = 0.0f;
        for (int block = 0; block < 3; ++block)
        {
            SoundEventsMix(events, mix.data(), 4800);
            for (float sample : mix)
                peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    };
    EXPECT_EQ(mixedPeak(), 0.0f);

    m_videos.Add("tone", SampleVideo(10, 22050));
    VideoPlay* video = VideoOpen("tone", false);
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(VideoSoundIsDeviceOpen()) << "counted as open, as a device that failed";
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED) << "no device asked for";
    EXPECT_GT(mixedPeak(), 0.2f) << "the video's tone in the events' mix";
    VideoClose(video);
    EXPECT_EQ(VideoSoundQueuedPackets(), 0);
    mixedPeak();
    EXPECT_EQ(mixedPeak(), 0.0f) << "silence once the video has closed";
    events->release();
    SoundEventsTesting::SetDriverFacts(nullptr);
    VideoShutdown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    VideoInit();
}

TEST_F(SVideoSoundDeviceTest, SoundPlaysAsDecodedAtTheClampedVolume)
{
    const VideoWriter::SVideoWriteOptions options = SampleVideo(10, 22050);
    m_videos.Add("tone", options);
    VideoSetVolume(1.5f);
    VideoPlay* video = VideoOpen("tone", false);
    ASSERT_NE(video, nullptr);
    m_videos.WaitUntilRead("tone");
    ASSERT_TRUE(VideoUpdate(video)); // starts the device and queues the rest of the sound
    PlayOutAndClose(video);

    SDecoded decoded;
    DecodeSound(options, decoded);
    std::vector<int16_t> expected;
    for (const THEORAPLAY_AudioPacket* packet : decoded.m_packets)
        AppendSamples(*packet, expected);

    // The device played silence while paused; the sound starts at the first
    // sample that is not silent in both.
    const std::vector<int16_t> played = PlayedSamples();
    const size_t playedStart = FirstSound(played);
    const size_t expectedStart = FirstSound(expected);
    ASSERT_EQ(expected.size(), 22050u);
    const size_t length = expected.size() - expectedStart;
    ASSERT_LE(playedStart + length, played.size());
    const std::vector<int16_t> playedPart(played.begin() + playedStart, played.begin() + playedStart + length);
    const std::vector<int16_t> expectedPart(expected.begin() + expectedStart, expected.end());
    EXPECT_EQ(playedPart, expectedPart);
}
// The decoder fills its picture queue before it meets the sound: the video
// opens at its first picture, silent, and the sound joins the pictures when
// it comes, from the packet that plays at the pictures' clock then.
TEST_F(SVideoSoundDeviceTest, SoundBehindMoreThanAQueueOfPicturesJoinsThePicturesWhenItComes)
{
    const VideoWriter::SVideoWriteOptions options = SoundBehindPictures();
    m_videos.Add("late", options);
    VideoSetVolume(1.0f);
    VideoPlay* video = OpenGuarded("late");
    ASSERT_NE(video, nullptr);
    const uint32_t start = m_clock.m_now;
    ASSERT_TRUE(VideoUpdate(video));
    EXPECT_EQ(CurrentPicture(video), 0u);
    EXPECT_FALSE(VideoSoundIsDeviceOpen());

    // Every picture at its time; the clock stands while the decoder is
    // behind. As in real time, the decoder runs ahead of the clock: once the
    // pictures left fit its queue it reads the file to its end, sound
    // included, before the clock moves on.
    unsigned shown = 1;
    long long soundAt = -1;
    m_clock.Step(40);
    for (;;)
    {
        if (shown == 75)
            m_videos.WaitUntilRead("late");
        const long long now = m_clock.m_now - start;
        const bool newPicture = VideoUpdate(video);
        if (soundAt < 0 && VideoSoundIsDeviceOpen())
            soundAt = now;
        if (newPicture)
        {
            EXPECT_EQ(CurrentPicture(video), shown);
            ++shown;
            m_clock.Step(40);
        }
        else if (VideoIsDone(video))
            break;
        else
            sched_yield();
    }
    EXPECT_EQ(shown, 100u);
    ASSERT_GT(soundAt, 0) << "the sound came, after the open";
    EXPECT_EQ(VideoSoundDeviceSpec().freq, 22050);
    PlayOutAndClose(video);

    // The sound starts with the first packet that had not ended when it came.
    SDecoded decoded;
    DecodeSound(options, decoded);
    const auto first =
        std::find_if(decoded.m_packets.begin(), decoded.m_packets.end(),
                     [soundAt](const THEORAPLAY_AudioPacket* packet) { return PacketEnd(*packet) > soundAt; });
    ASSERT_NE(first, decoded.m_packets.end());
    EXPECT_NE(first, decoded.m_packets.begin()) << "the sound already past was dropped";
    std::vector<int16_t> expected;
    AppendSamples(**first, expected);
    expected.erase(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(FirstSound(expected)));
    const std::vector<int16_t> played = PlayedSamples();
    const size_t playedStart = FirstSound(played);
    ASSERT_LE(playedStart + expected.size(), played.size());
    EXPECT_EQ(std::vector<int16_t>(played.begin() + static_cast<std::ptrdiff_t>(playedStart),
                                   played.begin() + static_cast<std::ptrdiff_t>(playedStart + expected.size())),
              expected);
}
} // namespace

// A sound stream that never brings a packet, in a file shorter than the
// decoder's picture queue: the open waits for the sound only while the
// decoder can still bring some, and the pictures play silent.
TEST_F(SVideoSoundDeviceTest, ASoundStreamWithoutSoundOpensOnceTheDecoderHasEnded)
{
    VideoWriter::SVideoWriteOptions options = SampleVideo(10, 22050);
    options.m_soundHeadersOnly = true;
    m_videos.Add("mute", options);
    VideoPlay* video = OpenGuarded("mute");
    ASSERT_NE(video, nullptr);
    unsigned shown = 0;
    while (!VideoIsDone(video))
    {
        if (VideoUpdate(video))
        {
            EXPECT_EQ(CurrentPicture(video), shown);
            ++shown;
        }
        m_clock.Step(100);
    }
    EXPECT_EQ(shown, 10u);
    EXPECT_FALSE(VideoSoundIsDeviceOpen());
    VideoClose(video);
}
