// The decoding thread over files the sample video writer makes: pictures in
// order and close to the generated ones, the sound's length, the queue bound,
// streams without pictures, odd frame rates and duplicate frames, and the
// failures at the start.

#include "external/theoraplay/theoraplay.h"
#include "tests/external/theoraplay/TheoraPlayTestSupport.h"
#include "tests/support/TheoraMemoryIo.h"
#include "tests/support/WarningLog.h"
#include "tools/videowriter/VideoWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using VideoWriter::SVideoWriteOptions;

SVideoWriteOptions SmallVideo(unsigned frames, unsigned soundRate)
{
    SVideoWriteOptions options;
    options.m_frames = frames;
    options.m_soundRate = soundRate;
    return options;
}

// Mean absolute difference of two planes of the same size.
double MeanDifference(const uint8_t* a, const uint8_t* b, size_t size)
{
    double sum = 0.0;
    for (size_t i = 0; i < size; ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(size);
}

struct STheoraPlayTest : ::testing::Test
{
    THEORAPLAY_Context* Start(const std::vector<uint8_t>& bytes, unsigned maxFrames = 30)
    {
        m_io = std::make_unique<SMemoryIo>(bytes);
        THEORAPLAY_Context* decoder = THEORAPLAY_startDecode(m_io->Io(), maxFrames, THEORAPLAY_VIDFMT_IYUV);
        m_io->m_context = decoder;
        return decoder;
    }
    std::unique_ptr<SMemoryIo> m_io;
};

TEST_F(STheoraPlayTest, PicturesComeInOrderCloseToTheGeneratedOnesWithTheWholeSound)
{
    const SVideoWriteOptions options = SmallVideo(12, 22050);
    const std::vector<uint8_t> bytes = VideoWriter::EncodeVideo(options);
    ASSERT_FALSE(bytes.empty());
    THEORAPLAY_Context* decoder = Start(bytes);
    ASSERT_NE(decoder, nullptr);
    SDecoded decoded;
    DrainDecoder(decoder, decoded);
    EXPECT_EQ(THEORAPLAY_isInitialized(decoder), 1);
    EXPECT_EQ(THEORAPLAY_hasVideoStream(decoder), 1);
    EXPECT_EQ(THEORAPLAY_hasAudioStream(decoder), 1);
    EXPECT_EQ(THEORAPLAY_decodingError(decoder), 0);
    THEORAPLAY_stopDecode(decoder);
    EXPECT_EQ(m_io->m_closes, 1);

    ASSERT_EQ(decoded.m_pictures.size(), 12u);
    const size_t luma = 64 * 48;
    const size_t chroma = 32 * 24;
    for (unsigned i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        const THEORAPLAY_VideoFrame* picture = decoded.m_pictures[i];
        EXPECT_EQ(picture->width, 64u);
        EXPECT_EQ(picture->height, 48u);
        EXPECT_DOUBLE_EQ(picture->fps, 10.0);
        EXPECT_EQ(picture->format, THEORAPLAY_VIDFMT_IYUV);
        EXPECT_EQ(picture->playms, i * 100);
        EXPECT_EQ(VideoWriter::ReadFrameNumber(picture->pixels, 64), i);
        const std::vector<uint8_t> expected = VideoWriter::MakePicture(i, 64, 48);
        EXPECT_LT(MeanDifference(picture->pixels, expected.data(), luma), 4.0);
        EXPECT_LT(MeanDifference(picture->pixels + luma, expected.data() + luma, chroma), 2.0);
        EXPECT_LT(MeanDifference(picture->pixels + luma + chroma, expected.data() + luma + chroma, chroma), 2.0);
    }
    // 1.2 s of sound at 22050 Hz, each packet timed by the frames before it.
    EXPECT_EQ(decoded.SoundFrames(), 26460);
    long before = 0;
    for (const THEORAPLAY_AudioPacket* packet : decoded.m_packets)
    {
        EXPECT_EQ(packet->channels, 1);
        EXPECT_EQ(packet->freq, 22050);
        EXPECT_EQ(packet->playms, unsigned(before * 1000 / 22050));
        before += packet->frames;
    }
}

TEST_F(STheoraPlayTest, AtMostTheMaximumOfPicturesWait)
{
    const std::vector<uint8_t> bytes = VideoWriter::EncodeVideo(SmallVideo(45, 0));
    THEORAPLAY_Context* decoder = Start(bytes);
    ASSERT_NE(decoder, nullptr);
    // The thread stops at 30 until pictures are taken.
    while (THEORAPLAY_availableVideo(decoder) < 30 && m_io->m_closes == 0)
        sched_yield();
    SDecoded decoded;
    DrainDecoder(decoder, decoded);
    THEORAPLAY_stopDecode(decoder);
    EXPECT_EQ(decoded.m_mostQueued, 30u);
    EXPECT_EQ(decoded.m_pictures.size(), 45u);
}

// A file shorter than the queue: the thread ends with its pictures still
// queued, so the decoder is still "decoding" while its thread is done.
TEST_F(STheoraPlayTest, TheThreadIsDoneWhileItsPicturesWait)
{
    const std::vector<uint8_t> bytes = VideoWriter::EncodeVideo(SmallVideo(10, 0));
    THEORAPLAY_Context* decoder = Start(bytes);
    ASSERT_NE(decoder, nullptr);
    while (!THEORAPLAY_isThreadDone(decoder))
        sched_yield();
    EXPECT_EQ(THEORAPLAY_availableVideo(decoder), 10u);
    EXPECT_EQ(THEORAPLAY_isDecoding(decoder), 1);
    SDecoded decoded;
    DrainDecoder(decoder, decoded);
    EXPECT_EQ(THEORAPLAY_isDecoding(decoder), 0);
    EXPECT_EQ(THEORAPLAY_isThreadDone(decoder), 1);
    THEORAPLAY_stopDecode(decoder);
}

TEST_F(STheoraPlayTest, SoundOnlyFileIsPreparedWithoutVideoAndDecodesToItsEnd)
{
    SVideoWriteOptions options = SmallVideo(0, 8000);
    options.m_soundSeconds = 2.0f;
    const std::vector<uint8_t> bytes = VideoWriter::EncodeVideo(options);
    ASSERT_FALSE(bytes.empty());
    THEORAPLAY_Context* decoder = Start(bytes);
    SDecoded decoded;
    DrainDecoder(decoder, decoded);
    EXPECT_EQ(THEORAPLAY_isInitialized(decoder), 1);
    EXPECT_EQ(THEORAPLAY_hasVideoStream(decoder), 0);
    EXPECT_EQ(THEORAPLAY_hasAudioStream(decoder), 1);
    EXPECT_EQ(THEORAPLAY_decodingError(decoder), 0);
    THEORAPLAY_stopDecode(decoder);
    EXPECT_TRUE(decoded.m_pictures.empty());
    // More than one page's worth: the thread read pages each time Vorbis ran dry.
    EXPECT_GT(bytes.size(), 4096u);
    EXPECT_EQ(decoded.SoundFrames(), 16000);
}

// libtheora refuses an identification header whose frame-rate denominator is
// 0, so such a stream is no Theora stream: the file is read to its end and
// gives no pictures (the decoder's own rule, fps 0 for a denominator of 0,
// stays for a library that takes it).
TEST_F(STheoraPlayTest, ZeroFrameRateDenominatorIsNoVideoStream)
{
    SVideoWriteOptions options = SmallVideo(4, 0);
    options.m_zeroFpsDenominator = true;
    const std::vector<uint8_t> bytes = VideoWriter::EncodeVideo(options);
    THEORAPLAY_Context* decoder = Start(bytes);
    SDecoded decoded;
    DrainDecoder(decoder, decoded);
    EXPECT_EQ(THEORAPLAY_isInitialized(decoder), 1);
    EXPECT_EQ(THEORAPLAY_hasVideoStream(decoder), 0);
    EXPECT_EQ(THEORAPLAY_decodingError(decoder), 0);
    THEORAPLAY_stopDecode(decoder);
    EXPECT_TRUE(decoded.m_pictures.empty());
    EXPECT_EQ(m_io->m_closes, 1);
}

TEST_F(STheoraPlayTest, RepeatedFramesAreNotQueuedButCountInLaterTimes)
{
    SVideoWriteOptions options = SmallVideo(6, 0);
    options.m_repeatAfterFrame = 2;
    options.m_repeatCount = 3;
    const std::vector<uint8_t> bytes = VideoWriter::EncodeVideo(options);
    THEORAPLAY_Context* decoder = Start(bytes);
    SDecoded decoded;
    DrainDecoder(decoder, decoded);
    THEORAPLAY_stopDecode(decoder);
    std::vector<unsigned> times;
    for (const THEORAPLAY_VideoFrame* picture : decoded.m_pictures)
        times.push_back(picture->playms);
    EXPECT_EQ(times, (std::vector<unsigned>{0, 100, 200, 600, 700, 800}));
}

TEST_F(STheoraPlayTest, StopWhileTheQueueIsFullEndsTheThreadWithoutError)
{
    const std::vector<uint8_t> bytes = VideoWriter::EncodeVideo(SmallVideo(40, 0));
    THEORAPLAY_Context* decoder = Start(bytes, 5);
    while (THEORAPLAY_availableVideo(decoder) < 5 && m_io->m_closes == 0)
        sched_yield();
    THEORAPLAY_stopDecode(decoder);
    EXPECT_EQ(m_io->m_closes, 1);
    EXPECT_EQ(m_io->m_errorAtClose, 0);
}

TEST_F(STheoraPlayTest, DataThatIsNoOggFileEndsWithTheErrorFlag)
{
    const std::vector<uint8_t> bytes(10000, 0x5a);
    THEORAPLAY_Context* decoder = Start(bytes);
    ASSERT_NE(decoder, nullptr);
    SDecoded decoded;
    DrainDecoder(decoder, decoded);
    EXPECT_EQ(THEORAPLAY_isInitialized(decoder), 0);
    EXPECT_EQ(THEORAPLAY_decodingError(decoder), 1);
    THEORAPLAY_stopDecode(decoder);
    EXPECT_TRUE(decoded.m_pictures.empty());
    EXPECT_EQ(m_io->m_closes, 1);
}

TEST_F(STheoraPlayTest, UnknownFormatIsRefusedWithTheIoClosedOnce)
{
    const std::vector<uint8_t> bytes = VideoWriter::EncodeVideo(SmallVideo(2, 0));
    SMemoryIo io(bytes);
    EXPECT_EQ(THEORAPLAY_startDecode(io.Io(), 30, 4), nullptr);
    EXPECT_EQ(io.m_closes, 1);
}

TEST(TheoraPlayNull, NullContextAnswersZero)
{
    EXPECT_EQ(THEORAPLAY_isDecoding(nullptr), 0);
    EXPECT_EQ(THEORAPLAY_isThreadDone(nullptr), 0);
    EXPECT_EQ(THEORAPLAY_isInitialized(nullptr), 0);
    EXPECT_EQ(THEORAPLAY_hasVideoStream(nullptr), 0);
    EXPECT_EQ(THEORAPLAY_hasAudioStream(nullptr), 0);
    EXPECT_EQ(THEORAPLAY_availableVideo(nullptr), 0u);
    EXPECT_EQ(THEORAPLAY_availableAudio(nullptr), 0u);
    EXPECT_EQ(THEORAPLAY_decodingError(nullptr), 0);
    EXPECT_EQ(THEORAPLAY_getVideo(nullptr), nullptr);
    EXPECT_EQ(THEORAPLAY_getAudio(nullptr), nullptr);
    THEORAPLAY_stopDecode(nullptr);
    THEORAPLAY_freeVideo(nullptr);
    THEORAPLAY_freeAudio(nullptr);
}

// A file by its path: a video decodes; a missing one gives no decoder, and
// anything but a regular file (a FIFO, a device, a folder) is refused with a
// line before it is opened. The FIFO is held open for writing meanwhile, so
// that an open that does not refuse it gets a decoder instead of waiting.
TEST(TheoraPlayFile, OnlyARegularFileIsDecodedByItsPath)
{
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("theoraplay_file_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string video = (folder / "video.ogv").string();
    ASSERT_TRUE(VideoWriter::WriteVideo(video, SmallVideo(5, 0)));
    const std::string fifo = (folder / "fifo.ogv").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    struct SCase
    {
        std::string path;
        bool decodes;
        bool refused; // with the line
    };
    const SCase cases[] = {
        {video, true, false},
        {(folder / "missing.ogv").string(), false, false},
        {fifo, false, true},
        {"/dev/zero", false, true},
        {folder.string(), false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        CWarningLog log;
        THEORAPLAY_Context* decoder = THEORAPLAY_startDecodeFile(c.path.c_str(), 30, THEORAPLAY_VIDFMT_IYUV);
        EXPECT_EQ(decoder != nullptr, c.decodes);
        EXPECT_EQ(log.Count("is not a regular file"), c.refused ? 1 : 0);
        if (decoder && c.decodes)
        {
            SDecoded decoded;
            DrainDecoder(decoder, decoded);
            EXPECT_EQ(decoded.m_pictures.size(), 5u);
        }
        if (c.path == fifo)
            close(writer); // a decoder reading it now meets the end
        THEORAPLAY_stopDecode(decoder);
    }
    std::filesystem::remove_all(folder);
}
} // namespace
