// The decoding threads under load of their own: two videos decoding at once,
// pictures of two sizes freed as they come, and stops that meet the thread
// asleep on a full queue.

#include "external/theoraplay/theoraplay.h"
#include "tests/external/theoraplay/TheoraPlayTestSupport.h"
#include "tests/support/TheoraMemoryIo.h"
#include "tools/videowriter/VideoWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace
{
// Builds a video in memory with the given picture count and sound rate; everything else, the
// picture size and rate included, stays at the option defaults.
std::vector<uint8_t> Video(unsigned frames, unsigned soundRate)
{
    VideoWriter::SVideoWriteOptions options;
    options.m_frames = frames;
    options.m_soundRate = soundRate;
    return VideoWriter::EncodeVideo(options);
}

TEST(TheoraPlayThreads, TwoVideosDecodeAtOnce)
{
    // The expected sound counts follow from the length of each video. 20 pictures with 44100 sound
    // frames at 22050 a second last two seconds, and 15 pictures with 66150 at 44100 last one and
    // a half, so both rest on ten pictures a second.
    const std::vector<uint8_t> first = Video(20, 22050);
    const std::vector<uint8_t> second = Video(15, 44100);
    SMemoryIo firstIo(first);
    SMemoryIo secondIo(second);
    SDecoded firstDecoded;
    SDecoded secondDecoded;
    // The lambda has a decoder of its own but writes into secondDecoded and secondIo by reference,
    // so both must outlive the thread.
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
    // Joined before anything the other thread wrote is read. A std::thread destroyed while still
    // joinable would also end the program.
    other.join();
    EXPECT_EQ(firstDecoded.m_pictures.size(), 20u);
    EXPECT_EQ(secondDecoded.m_pictures.size(), 15u);
    EXPECT_EQ(firstDecoded.SoundFrames(), 44100);
    EXPECT_EQ(secondDecoded.SoundFrames(), 66150);
    EXPECT_EQ(firstIo.m_closes, 1);
    EXPECT_EQ(secondIo.m_closes, 1);
}

// Each picture checked and freed as it comes, so that freed pixel blocks
// are taken again while the other video decodes pictures of another size:
// every picture still has its own size and frame.
TEST(TheoraPlayThreads, PicturesFreedAsTheyComeAtTwoSizesAtOnceKeepTheirFrames)
{
    struct SCase
    {
        unsigned m_width, m_height, m_frames;
    };
    const SCase cases[] = {{64, 48, 24}, {128, 96, 18}};
    // Captures nothing: each call has its own input, decoder and output references, so the two
    // calls share only what the decoder library shares.
    const auto decode = [](const SCase& video, std::vector<unsigned>& frames, double& worst)
    {
        VideoWriter::SVideoWriteOptions options;
        options.m_width = video.m_width;
        options.m_height = video.m_height;
        options.m_frames = video.m_frames;
        const std::vector<uint8_t> bytes = VideoWriter::EncodeVideo(options);
        SMemoryIo io(bytes);
        THEORAPLAY_Context* decoder = THEORAPLAY_startDecode(io.Io(), 4, THEORAPLAY_VIDFMT_IYUV);
        // IYUV stores the full-size brightness plane first, so the first width times height bytes
        // are compared: 3072 for 64x48, 12288 for 128x96.
        const size_t luma = size_t(video.m_width) * video.m_height;
        while (THEORAPLAY_isDecoding(decoder))
        {
            const THEORAPLAY_VideoFrame* picture = THEORAPLAY_getVideo(decoder);
            // Null here only means that no picture is waiting yet; the loop ends when isDecoding
            // says so.
            if (!picture)
            {
                sched_yield();
                continue;
            }
            // The number is read out of the pixels, not counted, so a picture that holds another
            // frame's content shows up in the list.
            const unsigned frame = VideoWriter::ReadFrameNumber(picture->pixels, picture->width);
            // A picture of the wrong size is recorded as ~0u, which the expected list never holds,
            // so the comparison after the join fails.
            frames.push_back(picture->width == video.m_width && picture->height == video.m_height ? frame : ~0u);
            const std::vector<uint8_t> expected = VideoWriter::MakePicture(frame, video.m_width, video.m_height);
            double difference = 0.0;
            for (size_t i = 0; i < luma; ++i)
                difference += std::abs(int(picture->pixels[i]) - int(expected[i]));
            // Keeps the largest mean brightness error per pixel. For 64x48 a summed difference of
            // 12288 gives 4.0, which already fails the limit below.
            worst = std::max(worst, difference / double(luma));
            THEORAPLAY_freeVideo(picture);
        }
        THEORAPLAY_stopDecode(decoder);
    };
    // Each thread writes only its own element of these arrays, so no lock is needed.
    std::vector<unsigned> frames[2];
    double worst[2] = {0.0, 0.0};
    std::thread other([&] { decode(cases[1], frames[1], worst[1]); });
    decode(cases[0], frames[0], worst[0]);
    other.join();
    for (int v = 0; v < 2; ++v)
    {
        SCOPED_TRACE(v);
        // The list must be 0, 1, 2 and so on in order, so a lost, repeated or swapped picture
        // fails.
        std::vector<unsigned> expected(cases[v].m_frames);
        for (unsigned i = 0; i < cases[v].m_frames; ++i)
            expected[i] = i;
        EXPECT_EQ(frames[v], expected);
        EXPECT_LT(worst[v], 4.0);
    }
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
        // No picture is taken, so the queue fills up to maxFrames. The check on m_closes ends the
        // wait if the input is closed before that, where the loop could otherwise spin for ever.
        while (THEORAPLAY_availableVideo(decoder) < maxFrames && io.m_closes == 0)
            sched_yield();
        THEORAPLAY_stopDecode(decoder);
        EXPECT_EQ(io.m_closes, 1);
        EXPECT_EQ(io.m_errorAtClose, 0);
    }
}
} // namespace
