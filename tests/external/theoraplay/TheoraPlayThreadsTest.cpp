// The decoding threads under load of their own: two videos decoding at once,
// and stops that meet the thread asleep on a full queue.

#include "external/theoraplay/theoraplay.h"
#include "tests/external/theoraplay/TheoraPlayTestSupport.h"
#include "tests/support/TheoraMemoryIo.h"
#include "tools/videowriter/VideoWriter.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
std::vector<uint8_t> Video(unsigned frames, unsigned soundRate)
{
    VideoWriter::SVideoWriteOptions options;
    options.m_frames = frames;
    options.m_soundRate = soundRate;
    return VideoWriter::EncodeVideo(options);
}

TEST(TheoraPlayThreads, TwoVideosDecodeAtOnce)
{
    const std::vector<uint8_t> first = Video(20, 22050);
    const std::vector<uint8_t> second = Video(15, 44100);
    SMemoryIo firstIo(first);
    SMemoryIo secondIo(second);
    SDecoded firstDecoded;
    SDecoded secondDecoded;
    std::thread other(
        [&]
        {
            THEORAPLAY_Context* decoder = THEORAPLAY_startDecode(secondIo.Io(), 4, THEORAPLAY_VIDFMT_IYUV);
            DrainDecoder(decoder, secondDecoded);
            THEORAPLAY_stopDecode(decoder);
        });
    THEORAPLAY_Context* decoder = THEORAPLAY_startDecode(firstIo.Io(), 4, THEORAPLAY_VIDFMT_IYUV);
    DrainDecoder(decoder, firstDecoded);
    THEORAPLAY_stopDecode(decoder);
    other.join();
    EXPECT_EQ(firstDecoded.m_pictures.size(), 20u);
    EXPECT_EQ(secondDecoded.m_pictures.size(), 15u);
    EXPECT_EQ(firstDecoded.SoundFrames(), 44100);
    EXPECT_EQ(secondDecoded.SoundFrames(), 66150);
    EXPECT_EQ(firstIo.m_closes, 1);
    EXPECT_EQ(secondIo.m_closes, 1);
}

TEST(TheoraPlayThreads, StopMeetsTheThreadAsleepOnAFullQueue)
{
    const std::vector<uint8_t> bytes = Video(30, 22050);
    for (unsigned maxFrames : {1u, 3u})
    {
        SCOPED_TRACE(maxFrames);
        SMemoryIo io(bytes);
        THEORAPLAY_Context* decoder = THEORAPLAY_startDecode(io.Io(), maxFrames, THEORAPLAY_VIDFMT_IYUV);
        io.m_context = decoder;
        while (THEORAPLAY_availableVideo(decoder) < maxFrames && io.m_closes == 0)
            sched_yield();
        THEORAPLAY_stopDecode(decoder);
        EXPECT_EQ(io.m_closes, 1);
        EXPECT_EQ(io.m_errorAtClose, 0);
    }
}
} // namespace
