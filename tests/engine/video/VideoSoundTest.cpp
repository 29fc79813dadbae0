// The videos' sound output: the callback's scaling and clipping, one device
// reopened at the rate of the latest video with one queue for all videos,
// and the sound read back from SDL's "disk" driver, which writes what the
// device plays to a file (a file of this process's own).

#include "engine/video/VideoDecoding.h"
#include "engine/video/VideoSound.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/external/theoraplay/TheoraPlayTestSupport.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TheoraMemoryIo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
// would write both devices into its one file: the videos take no device.
TEST_F(SVideoSoundDeviceTest, NoSecondDeviceUnderTheDiskDriverOfAnotherOutput)
{
    VideoShutdown();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
    VideoInit();
    m_videos.Add("tone", SampleVideo(10, 22050));
    VideoPlay* video = VideoOpen("tone", false);
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(VideoSoundIsDeviceOpen()) << "counted as open, as a device that failed";
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED) << "no device asked for";
    VideoClose(video);
    EXPECT_EQ(VideoSoundQueuedPackets(), 0);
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
    while (VideoSoundQueuedPackets() > 0)
        sched_yield();
    VideoClose(video);
    VideoShutdown(); // closes the sound file
    VideoInit();

    // The same file's sound straight from the decoder.
    const std::vector<uint8_t> bytes = VideoWriter::EncodeVideo(options);
    SMemoryIo io(bytes);
    THEORAPLAY_Context* decoder = THEORAPLAY_startDecode(io.Io(), 30, THEORAPLAY_VIDFMT_IYUV);
    SDecoded decoded;
    DrainDecoder(decoder, decoded);
    THEORAPLAY_stopDecode(decoder);
    std::vector<int16_t> expected;
    for (const THEORAPLAY_AudioPacket* packet : decoded.m_packets)
        for (int i = 0; i < packet->frames; ++i)
            expected.push_back(static_cast<int16_t>(packet->samples[i] * 32767.0f));

    // The device played silence while paused; the sound starts at the first
    // sample that is not silent in both.
    const std::vector<int16_t> played = PlayedSamples();
    const auto firstSound = [](const std::vector<int16_t>& samples)
    { return std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; }) - samples.begin(); };
    const size_t playedStart = static_cast<size_t>(firstSound(played));
    const size_t expectedStart = static_cast<size_t>(firstSound(expected));
    ASSERT_EQ(expected.size(), 22050u);
    const size_t length = expected.size() - expectedStart;
    ASSERT_LE(playedStart + length, played.size());
    const std::vector<int16_t> playedPart(played.begin() + playedStart, played.begin() + playedStart + length);
    const std::vector<int16_t> expectedPart(expected.begin() + expectedStart, expected.end());
    EXPECT_EQ(playedPart, expectedPart);
}
} // namespace
