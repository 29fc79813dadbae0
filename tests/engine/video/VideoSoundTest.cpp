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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The file's whole sound as the device plays it at full volume.
std::vector<int16_t> DecodedSamples(const VideoWriter::SVideoWriteOptions& options)
{
    SDecoded decoded;
    DecodeSound(options, decoded);
    std::vector<int16_t> samples;
    for (const THEORAPLAY_AudioPacket* packet : decoded.m_packets)
        AppendSamples(*packet, samples);
    return samples;
}

// The first sample that is not silent.
size_t FirstSound(const std::vector<int16_t>& samples)
{
    return static_cast<size_t>(std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; }) -
                               samples.begin());
}

// Where a file's data pages start: the pages after its headers (the pages
// of granule position 0), in file order.
std::vector<size_t> DataPages(const std::vector<uint8_t>& bytes)
{
    std::vector<size_t> pages;
    for (size_t at = 0; at + 27 <= bytes.size();)
    {
        int64_t granule = 0;
        std::memcpy(&granule, &bytes[at + 6], sizeof(granule));
        if (granule != 0)
            pages.push_back(at);
        const size_t segments = bytes[at + 26];
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments && at + 27 + i < bytes.size(); ++i)
            size += bytes[at + 27 + i];
        at += size;
    }
    return pages;
}

// An open on a thread of its own. Only a guard against a hang, which cannot
// be stopped: an open that has not returned after a minute ends the run as
// failed.
class COpening
{
public:
    explicit COpening(const char* name)
        : m_name(name)
        , m_task([name] { return VideoOpen(name, false); })
        , m_opened(m_task.get_future())
        , m_opener(std::move(m_task))
    {
    }
    ~COpening()
    {
        if (m_opener.joinable())
            Wait();
    }
    bool Returned() const { return m_opened.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    VideoPlay* Wait()
    {
        if (m_opened.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        {
            ADD_FAILURE() << "opening '" << m_name << "' hangs";
            std::fflush(stdout);
            std::_Exit(1);
        }
        m_opener.join();
        return m_opened.get();
    }

private:
    std::string m_name;
    std::packaged_task<VideoPlay*()> m_task;
    std::future<VideoPlay*> m_opened;
    std::thread m_opener;
};

VideoPlay* OpenGuarded(const char* name) { return COpening(name).Wait(); }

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
    EXPECT_EQ(mixedPeak(), 0.0f) << "silent until the first update starts the pictures' clock";
    ASSERT_TRUE(VideoUpdate(video));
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

    const std::vector<int16_t> expected = DecodedSamples(options);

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

// The render side's updates come late (a busy machine): the sound decoded
// since the last one still plays, without a gap. The file's second half is
// read only after the open, and no update follows; the test fills as the
// device's thread does.
TEST_F(SVideoSoundDeviceTest, SoundDecodedAfterTheLastUpdatePlaysWithoutAGap)
{
    VideoWriter::SVideoWriteOptions options = SampleVideo(24, 22050);
    options.m_fpsNumerator = 12;
    m_videos.Add("tone", options);
    const std::vector<size_t> pages = DataPages(m_videos.Bytes("tone"));
    m_videos.HoldReadsAt("tone", pages[pages.size() / 2]);
    VideoSetVolume(1.0f);
    VideoPlay* video = OpenGuarded("tone");
    ASSERT_NE(video, nullptr);
    m_videos.ReleaseReads("tone");
    m_videos.WaitUntilRead("tone");

    std::vector<int16_t> played;
    std::vector<int16_t> buffer(1024);
    do
    {
        VideoSoundFill(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<int>(buffer.size() * 2));
        played.insert(played.end(), buffer.begin(), buffer.end());
    } while (VideoSoundQueuedPackets() > 0);
    VideoClose(video);

    const std::vector<int16_t> expected = DecodedSamples(options);
    ASSERT_EQ(expected.size(), 44100u);
    ASSERT_GE(played.size(), expected.size()) << "the sound stopped where the reads were held";
    EXPECT_EQ(std::vector<int16_t>(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    EXPECT_TRUE(std::all_of(played.begin() + static_cast<std::ptrdiff_t>(expected.size()), played.end(),
                            [](int16_t sample) { return sample == 0; }));
}

// An open waits for a short lead of sound, not only its first packet: the
// first fills after the clock starts then find the sound ahead though the
// decoder's thread runs late. Held after one sound page (under 100 ms), the
// open goes on waiting; it returns once the reads go on.
TEST_F(SVideoSoundDeviceTest, AnOpenWaitsForALeadOfSoundBeyondItsFirstPacket)
{
    VideoWriter::SVideoWriteOptions options = SampleVideo(24, 22050);
    options.m_fpsNumerator = 12;
    m_videos.Add("tone", options);
    const std::vector<size_t> pages = DataPages(m_videos.Bytes("tone"));
    ASSERT_GT(pages.size(), 3u);
    // The first picture's page, the first sound page, the second picture's.
    m_videos.HoldReadsAt("tone", pages[3]);
    COpening opening("tone");
    m_videos.WaitUntilHeld("tone");
    // Two more rounds of the open's wait once the decoder has given all it
    // could.
    const unsigned rounds = m_clock.m_delays + 2;
    while (m_clock.m_delays < rounds && !opening.Returned())
        sched_yield();
    EXPECT_FALSE(opening.Returned()) << "opened with the first sound page alone";
    m_videos.ReleaseReads("tone");
    VideoPlay* video = opening.Wait();
    ASSERT_NE(video, nullptr);
    EXPECT_GT(VideoSoundQueuedPackets(), 1);
    VideoClose(video);
}
