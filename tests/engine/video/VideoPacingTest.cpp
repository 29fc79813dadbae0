// The video layer's pictures against a clock stepped by hand: when the clock
// starts, pauses, late pictures, looping cached files, seeks, and streams
// too fast for a whole millisecond a frame. Each test waits until the
// decoding thread has read its whole (short) file, so every picture is
// queued before the clock moves.

#include "engine/video/VideoDecoding.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace
{
struct SVideoPacingTest : ::testing::Test
{
    VideoPlay* OpenRead(const std::string& name, const VideoWriter::SVideoWriteOptions& options, bool cache)
    {
        m_videos.Add(name, options);
        VideoPlay* video = VideoOpen(name.c_str(), cache);
        m_videos.WaitUntilRead(name);
        return video;
    }
    CSteppedVideoClock m_clock;
    CMemoryVideos m_videos;
};

TEST_F(SVideoPacingTest, ClockStartsAtTheFirstUpdate)
{
    VideoPlay* video = OpenRead("a", SampleVideo(10), false);
    ASSERT_NE(video, nullptr);
    m_clock.Step(5000);
    ASSERT_TRUE(VideoUpdate(video));
    EXPECT_EQ(CurrentPicture(video), 0u);
    m_clock.Step(99);
    EXPECT_FALSE(VideoIsNextFrameReady(video));
    EXPECT_FALSE(VideoUpdate(video));
    m_clock.Step(1);
    EXPECT_TRUE(VideoIsNextFrameReady(video));
    ASSERT_TRUE(VideoUpdate(video));
    EXPECT_EQ(CurrentPicture(video), 1u);
    EXPECT_EQ(VideoGetCurrentFrame(video), 1);
    EXPECT_FLOAT_EQ(VideoGetFPS(video), 10.0f);
    EXPECT_EQ(VideoGetYWidth(video), 64);
    EXPECT_EQ(VideoGetUVHeight(video), 24);
    EXPECT_EQ(VideoGetUMemory(video), VideoGetYMemory(video) + 64 * 48);
    EXPECT_EQ(VideoGetVMemory(video), VideoGetUMemory(video) + 32 * 24);
    VideoClose(video);
}

TEST_F(SVideoPacingTest, PauseMovesTheClockOriginByItsLength)
{
    VideoPlay* video = OpenRead("a", SampleVideo(10), false);
    ASSERT_TRUE(VideoUpdate(video));
    m_clock.Step(50);
    VideoPause(video);
    EXPECT_TRUE(VideoIsPaused(video));
    m_clock.Step(2000);
    EXPECT_FALSE(VideoUpdate(video));
    EXPECT_FALSE(VideoIsNextFrameReady(video));
    VideoResume(video);
    EXPECT_FALSE(VideoIsPaused(video));
    m_clock.Step(50);
    ASSERT_TRUE(VideoUpdate(video));
    EXPECT_EQ(CurrentPicture(video), 1u);
    VideoClose(video);
}

TEST_F(SVideoPacingTest, LatePicturesAreSkippedForTheFirstLessThanAFrameLate)
{
    VideoPlay* video = OpenRead("a", SampleVideo(10), false);
    ASSERT_TRUE(VideoUpdate(video));
    m_clock.Step(350);
    ASSERT_TRUE(VideoUpdate(video));
    EXPECT_EQ(CurrentPicture(video), 3u);
    // Far past the end: the last picture the decoder has.
    m_clock.Step(10000);
    ASSERT_TRUE(VideoUpdate(video));
    EXPECT_EQ(CurrentPicture(video), 9u);
    EXPECT_TRUE(VideoIsOnLastFrame(video));
    EXPECT_FALSE(VideoUpdate(video));
    EXPECT_TRUE(VideoIsDone(video));
    VideoClose(video);
}

TEST_F(SVideoPacingTest, CachedFileWrapsToItsFirstPictureAndTheClockMovesOnByItsLength)
{
    VideoPlay* video = OpenRead("loop", SampleVideo(3), true);
    for (unsigned picture = 0; picture < 3; ++picture)
    {
        ASSERT_TRUE(VideoUpdate(video));
        EXPECT_EQ(CurrentPicture(video), picture);
        m_clock.Step(100);
    }
    ASSERT_TRUE(VideoUpdate(video));
    EXPECT_EQ(CurrentPicture(video), 0u);
    EXPECT_EQ(VideoGetCurrentFrame(video), 0);
    EXPECT_FALSE(VideoIsOnLastFrame(video));
    EXPECT_FALSE(VideoIsDone(video));
    m_clock.Step(100);
    ASSERT_TRUE(VideoUpdate(video));
    EXPECT_EQ(CurrentPicture(video), 1u);
    VideoClose(video);
}

TEST_F(SVideoPacingTest, SeekLandsOnTheAskedFrame)
{
    VideoPlay* video = OpenRead("a", SampleVideo(20), true);
    ASSERT_TRUE(VideoUpdate(video));
    VideoGotoFrame(video, 12);
    ASSERT_TRUE(VideoUpdate(video));
    EXPECT_EQ(CurrentPicture(video), 12u);
    EXPECT_EQ(VideoGetCurrentFrame(video), 12);
    // Back to the start of the cached file.
    EXPECT_TRUE(VideoGotoFrame(video, 0));
    EXPECT_EQ(CurrentPicture(video), 0u);
    EXPECT_EQ(VideoGetCurrentFrame(video), 0);
    m_clock.Step(100);
    ASSERT_TRUE(VideoUpdate(video));
    EXPECT_EQ(CurrentPicture(video), 1u);
    VideoClose(video);
}

TEST_F(SVideoPacingTest, StreamFasterThanAFrameAMillisecondIsPacedAtOneMillisecond)
{
    VideoWriter::SVideoWriteOptions options = SampleVideo(4);
    options.m_fpsNumerator = 2000;
    VideoPlay* video = OpenRead("fast", options, false);
    ASSERT_NE(video, nullptr);
    EXPECT_FLOAT_EQ(VideoGetFPS(video), 1000.0f);
    ASSERT_TRUE(VideoUpdate(video));
    m_clock.Step(3);
    ASSERT_TRUE(VideoUpdate(video));
    EXPECT_EQ(VideoGetCurrentFrame(video), 3);
    VideoClose(video);
}

TEST_F(SVideoPacingTest, FilesWithoutPicturesDoNotOpen)
{
    m_videos.Add("sound",
                 []
                 {
                     VideoWriter::SVideoWriteOptions options = SampleVideo(0, 8000);
                     options.m_soundSeconds = 0.5f;
                     return options;
                 }());
    CWarningLog log(LOG_INFO | LOG_WARNING | LOG_ERROR);
    EXPECT_EQ(VideoOpen("sound", false), nullptr);
    EXPECT_EQ(VideoOpen("missing", false), nullptr);
    EXPECT_TRUE(log.m_lines.empty());
}

// A looping file whose pictures would not fit the cache's bound (a 30 s
// loop at 720p would hold gigabytes) stops caching with a line and plays to
// its end as a stream; its player then opens it again for the next pass.
TEST_F(SVideoPacingTest, ALoopAboveTheCacheBoundIsStreamedWithALine)
{
    // 64 x 48 pictures of 6 KiB: the bound holds ten of them.
    VideoSetLoopCacheBound(60 << 10);
    VideoPlay* video = OpenRead("long", SampleVideo(20), true);
    ASSERT_NE(video, nullptr);
    CWarningLog log;
    std::vector<unsigned> shown;
    while (!VideoIsOnLastFrame(video))
    {
        if (VideoUpdate(video))
            shown.push_back(CurrentPicture(video));
        m_clock.Step(100);
    }
    VideoSetLoopCacheBound(VideoDefaultLoopCacheBound);
    EXPECT_EQ(shown.size(), 20u) << testing::PrintToString(shown);
    EXPECT_EQ(shown.back(), 19u);
    EXPECT_EQ(log.m_lines, (std::vector<std::string>{"Video long: a loop above 60 KiB of pictures is not kept in "
                                                     "memory; it plays from its file on each pass\n"}));
    EXPECT_TRUE(VideoIsDone(video));
    m_clock.Step(100);
    EXPECT_FALSE(VideoUpdate(video)) << "no replay from a cache that is gone";
    VideoClose(video);

    // Within the bound the file is kept and wraps as before.
    video = OpenRead("short", SampleVideo(5), true);
    for (int update = 0; update < 5; ++update, m_clock.Step(100))
        ASSERT_TRUE(VideoUpdate(video));
    ASSERT_TRUE(VideoUpdate(video));
    EXPECT_EQ(CurrentPicture(video), 0u);
    VideoClose(video);
}

// Bytes without a single Ogg page (a damaged file, /dev/zero) are read only
// up to a bound while the stream headers are looked for: the open fails
// instead of reading for ever.
TEST(VideoOpenOfEndlessBytes, FailsOnceTheHeaderBoundIsRead)
{
    static std::atomic<long> s_read{0};
    static std::atomic<bool> s_closed{false};
    s_read = 0;
    s_closed = false;
    CSteppedVideoClock clock;
    VideoSetIO([](const char*) -> void* { return &s_read; },
               [](void*, void* buffer, long length)
               {
                   std::memset(buffer, 0, size_t(length));
                   s_read += length;
                   return length;
               },
               [](void*) { s_closed = true; });
    EXPECT_EQ(VideoOpen("zeros", false), nullptr);
    VideoSetIO(nullptr, nullptr, nullptr);
    EXPECT_TRUE(s_closed.load());
    EXPECT_GT(s_read.load(), 0);
    EXPECT_LE(s_read.load(), 5l << 20);
}

TEST(VideoOpenWithoutCallbacks, DecoderThatCannotStartIsLogged)
{
    VideoSetIO(nullptr, nullptr, nullptr);
    CWarningLog log(LOG_INFO);
    EXPECT_EQ(VideoOpen("/nonexistent/intro.ogv", false), nullptr);
    EXPECT_TRUE(log.HasLine("Failed to start decoding '/nonexistent/intro.ogv'!\n"));
}
} // namespace
