// Video instances on the device: a slot opening its files one after the
// other at the level each info file gives, and a player's instances
// playing with the video clock stepped by hand (fades, last-frame holds,
// loops, an external sound's stored position, seeks while paused) and
// drawing into a render target of the test's own, read back. Everything
// runs on the test thread with the context grabbed; no render job runs.
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "engine/render/RenderTargetOpenGL.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/sound/SoundEngine.h"
#include "engine/video/VideoDecoding.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/VideoPlayerInstance.h"
#include "engine/video/VideoVars.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/RenderInternals.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
struct SPixel
{
    int r, g, b, a;
};

// The device, the "video" sample shader, the stepped clock and full sound
// levels for one test.
class VideoGLTest : public SVideoFilesTest
{
protected:
    void SetUp() override
    {
        SVideoFilesTest::SetUp();
        REQUIRE_RENDERER();
        m_grab = std::make_unique<CGLContextGrab>();
        GGFXDriver.ResetState();
        m_shaders = std::make_unique<SampleShaders::CScopedSlots>();
        m_shaders->Install(&GResourceSystem.m_videoShaders[0], "video");
        ASSERT_TRUE(m_shaders->Complete()) << "the video shader is missing from the sample shaders";
        VSoundVolume.ForceSet(1.0f);
        VCutsceneSoundVolume.ForceSet(0.8f);
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
    }
    void TearDown() override
    {
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
        VideoSetIO(nullptr, nullptr, nullptr);
        if (m_grab)
        {
            for (unsigned slot = 0; slot < 3; ++slot)
                GGFXDriver.UnbindPSTexture(slot);
            GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
            GGFXDriver.InvalidateVertexArrayObject();
        }
        m_shaders.reset();
        m_grab.reset();
        SVideoFilesTest::TearDown();
    }
    // Steps the clock a frame per update until decoding has ended.
    void PlayToTheEnd(VideoPlay* video)
    {
        while (!VideoIsOnLastFrame(video))
        {
            m_clock.Step(100);
            VideoUpdate(video);
            sched_yield();
        }
    }

    CSteppedVideoClock m_clock;
    std::unique_ptr<CGLContextGrab> m_grab;
    std::unique_ptr<SampleShaders::CScopedSlots> m_shaders;
};

using VideoSlotGL = VideoGLTest;

TEST_F(VideoSlotGL, InfoFileScalesTheCutsceneLevel)
{
    EXPECT_STREQ(CVideoPlayerInstance::InfoPath(String("data\\cs\\clip.ogv")).c_str(), "data\\cs\\clip.info");
    AddVideo("data\\cs\\clip.ogv", 2);
    AddVideo("data\\cs\\plain.ogv", 2);
    AddFile("data\\cs\\clip.info", "[Main]\nVolume = 0.5\n");
    CVideoPlayerInstance slot(1, String("slot"), false, 0, 1.0f);
    slot.m_files.PushBack(String("data\\cs\\clip.ogv"));
    slot.m_files.PushBack(String("data\\cs\\plain.ogv"));
    ASSERT_TRUE(slot.BOpenNext());
    EXPECT_FALSE(slot.m_stopped);
    EXPECT_STREQ(slot.m_currentFile.c_str(), "data\\cs\\clip.ogv");
    EXPECT_FLOAT_EQ(slot.m_appliedVolume, 0.4f);
    EXPECT_EQ(slot.m_files.Count(), 1u);
    ASSERT_TRUE(slot.BOpenNext());
    EXPECT_FLOAT_EQ(slot.m_appliedVolume, 0.8f);
    EXPECT_TRUE(slot.m_files.Empty());
    EXPECT_FALSE(slot.BOpenNext());
    EXPECT_TRUE(slot.m_stopped);
}

TEST_F(VideoSlotGL, FileThatCannotOpenIsLoggedAndStopsTheSlot)
{
    CWarningLog log(LOG_ERROR);
    CVideoPlayerInstance slot(1, String("slot"), false, 0, 1.0f);
    slot.m_files.PushBack(String("data\\cs\\missing.ogv"));
    slot.m_files.PushBack(String("data\\cs\\next.ogv"));
    EXPECT_FALSE(slot.BOpenNext());
    EXPECT_TRUE(slot.m_stopped);
    EXPECT_STREQ(slot.m_currentFile.c_str(), "");
    EXPECT_EQ(Texts(slot.m_files), (std::vector<std::string>{"data\\cs\\next.ogv"}));
    ASSERT_EQ(log.m_logged.size(), 1u);
    EXPECT_EQ(log.m_logged[0], (CWarningLog::SLine{LOG_ERROR, "Can't opening video file data\\cs\\missing.ogv\n"}));
}

TEST_F(VideoSlotGL, LoopOverTwoFilesCachesOnlyTheLast)
{
    AddVideo("data\\cs\\first.ogv", 3);
    AddVideo("data\\cs\\last.ogv", 3);
    CVideoPlayerInstance slot(1, String("slot"), false, 0, 1.0f);
    slot.m_loopVideo = true;
    slot.m_files.PushBack(String("data\\cs\\first.ogv"));
    slot.m_files.PushBack(String("data\\cs\\last.ogv"));

    ASSERT_TRUE(slot.BOpenNext());
    PlayToTheEnd(slot.m_video);
    EXPECT_TRUE(VideoIsDone(slot.m_video));
    EXPECT_FALSE(VideoUpdate(slot.m_video));

    ASSERT_TRUE(slot.BOpenNext());
    PlayToTheEnd(slot.m_video);
    EXPECT_FALSE(VideoIsDone(slot.m_video));
    m_clock.Step(100);
    ASSERT_TRUE(VideoUpdate(slot.m_video));
    EXPECT_EQ(CurrentPicture(slot.m_video), 0u);
}

// A player of the test's own drawing its instances into a 96 x 60 target:
// 10-frame sample videos at 10 frames a second, 64 x 32 pixels.
class VideoPlayerGL : public VideoGLTest
{
protected:
    static constexpr unsigned W = 96;
    static constexpr unsigned H = 60;

    void SetUp() override
    {
        VideoGLTest::SetUp();
        if (!m_grab)
            return;
        m_savedFrame = GRender.m_frameState;
        CFrameState& fs = GRender.m_frameState;
        fs.m_safeX = fs.m_safeY = 0;
        fs.m_safeWidth = fs.m_renderWidth = W;
        fs.m_safeHeight = fs.m_renderHeight = H;
        m_target.Create(W, H, GPU_FORMAT_R8G8B8A8_UNORM, 1, 1);
        m_player = std::make_unique<CVideoPlayer>();
        VideoWriter::SVideoWriteOptions options = SampleVideo(10);
        options.m_width = 64;
        options.m_height = 32;
        // Virtual files match their names exactly: the game side looks for
        // the name with slashes, the instance opens it with backslashes.
        for (const char* separator : {"/", "\\"})
        {
            options.m_frames = 10;
            AddVideo(std::string("data") + separator + "cs" + separator + "clip.ogv", options);
            options.m_frames = 3;
            AddVideo(std::string("data") + separator + "cs" + separator + "short.ogv", options);
        }
    }
    void TearDown() override
    {
        if (m_grab)
        {
            RunPreDrawCommands();
            m_player.reset();
            GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
            m_target.Destroy();
            // The next test's target may take this one's address.
            GGFXDriver.ClearFramebufferCache();
            GRender.m_frameState = m_savedFrame;
        }
        VideoGLTest::TearDown();
    }

    // A playing instance of the file, its request taken by the render side.
    int Start(const char* file, bool fullscreen, void (*adjust)(SVideoOptionsPlay&) = nullptr)
    {
        const int id = m_player->CreateInstance(String("test"), fullscreen, 100);
        SVideoOptionsPlay options;
        options.SetFileName(file);
        if (adjust)
            adjust(options);
        EXPECT_TRUE(m_player->Play(id, options));
        RunPreDrawCommands();
        m_player->OnThreadSynch();
        return id;
    }
    CVideoPlayerInstance& Instance(int id) { return *m_player->Renderer_GetInstance(id); }
    unsigned Picture(int id) { return CurrentPicture(Instance(id).m_video); }

    // Fills the target with a colour.
    void Fill(const Vec4& colour)
    {
        GRender.SetRenderTargets(&m_target, nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, W, H);
        GGFXDriver.ClearTargets(1, colour, 1.0f, 0);
    }
    // One draw after the clock moved on by ms (dt = ms / 1000).
    bool Draw(int id, unsigned ms, bool fullscreen = true)
    {
        m_clock.Step(ms);
        GRender.SetRenderTargets(&m_target, nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, W, H);
        const float dt = static_cast<float>(ms) * 0.001f;
        return fullscreen ? m_player->Renderer_DrawFullscreen(0, 0, W, H, W, H, dt, false, 2)
                          : m_player->Renderer_Draw(id, 0, 0, W, H, W, H, dt, false);
    }
    // Draws after steps of ms until the test holds, yielding between draws
    // so the decoding thread can run; false when it never held.
    template <class TTest>
    bool DrawUntil(int id, unsigned ms, TTest test)
    {
        for (int draw = 0; draw < MaxDraws; ++draw)
        {
            if (!Draw(id, ms))
                return false;
            m_player->OnThreadSynch();
            if (test())
                return true;
            sched_yield();
        }
        return false;
    }
    // Far more draws than a decoding thread needs for these short files.
    static constexpr int MaxDraws = 10000;

    // Like DrawUntil with steps of one frame (100 ms), where each step waits
    // for its picture: while the decoding thread has not brought the picture
    // due, the draws repeat with the clock standing. A step taken before it
    // came would make it late, and late pictures are passed over, the end of
    // a pass among them. Every step therefore shows the next picture.
    template <class TTest>
    bool DrawEachPictureUntil(int id, TTest test)
    {
        for (int step = 0; step < MaxDraws; ++step)
        {
            const unsigned before = Picture(id);
            unsigned ms = 100;
            do
            {
                if (!Draw(id, ms))
                    return false;
                m_player->OnThreadSynch();
                ms = 0;
                sched_yield();
            } while (Picture(id) == before);
            if (test())
                return true;
        }
        return false;
    }

    // The target's pixel, rows counted from the bottom.
    SPixel At(int x, int y)
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(W) * H * 4);
        unsigned char* out = pixels.data();
        m_target.CopyToCPU(out, static_cast<int>(pixels.size()));
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * W + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    CRenderTargetOpenGL m_target;
    std::unique_ptr<CVideoPlayer> m_player;
    CFrameState m_savedFrame;
};

TEST_F(VideoPlayerGL, PlanesUploadWithThePictureSizes)
{
    const int id = Start("data\\cs\\clip", false);
    CVideoPlayerInstance& instance = Instance(id);
    ASSERT_TRUE(instance.AreTexturesCreated());
    EXPECT_FALSE(instance.m_alphaPlane) << "making the planes switches the alpha plane off";
    const struct
    {
        int plane;
        uint32_t width;
        uint32_t height;
    } planes[] = {{0, 64, 32}, {1, 32, 16}, {2, 32, 16}};
    ASSERT_TRUE(Draw(id, 0, false));
    for (const auto& p : planes)
    {
        SCOPED_TRACE(p.plane);
        const GLTexture* texture = instance.GetPlane(p.plane).GetTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->m_width, p.width);
        EXPECT_EQ(texture->m_height, p.height);
        EXPECT_GE(instance.GetPlane(p.plane).GetLastWriteFrame(), 0) << "uploaded";
    }
}

TEST_F(VideoPlayerGL, StopWithAFadeKeepsPlayingUntilTheFadeHasRun)
{
    const int id = Start("data\\cs\\clip", true);
    ASSERT_TRUE(Draw(id, 0));
    m_player->Stop(id, 0.2f);
    RunPreDrawCommands();
    // 0.15 s into the fade it still plays.
    for (int step = 0; step < 3; ++step)
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(Draw(id, 50));
        m_player->OnThreadSynch();
        EXPECT_TRUE(m_player->IsVideoPlaying(id));
        EXPECT_TRUE(m_player->Renderer_IsFadingOut());
        EXPECT_NEAR(Instance(id).m_fadeRemaining.load(), 0.2f - 0.05f * static_cast<float>(step + 1), 1e-4f);
    }
    // By 0.25 s it has run: the last picture is drawn and the instance stops.
    for (int step = 0; step < 2 && Instance(id).m_video; ++step)
        ASSERT_TRUE(Draw(id, 50));
    EXPECT_EQ(Instance(id).m_video, nullptr);
    m_player->OnThreadSynch();
    EXPECT_FALSE(m_player->IsVideoPlaying(id));
    EXPECT_FALSE(m_player->IsFullscreenVideoPlaying());
    EXPECT_FALSE(Draw(id, 50)) << "nothing left to draw";
}

// The layer reports the last frame once it has taken the file's last
// picture; the picture shown then is held.
TEST_F(VideoPlayerGL, LoopOnLastFrameHoldsTheLastPictureOfTheLastFile)
{
    const int id = Start("data\\cs\\short", true, [](SVideoOptionsPlay& o) { o.m_loopOnLastFrame = true; });
    ASSERT_TRUE(DrawUntil(id, 100, [&] { return m_player->IsLastFrameLoop(id) || !m_player->IsVideoPlaying(id); }));
    ASSERT_TRUE(m_player->IsLastFrameLoop(id));
    EXPECT_FALSE(m_player->IsVideoPlaying(id)) << "a held last frame counts as finished";
    const unsigned held = Picture(id);
    for (int step = 0; step < 3; ++step)
    {
        EXPECT_TRUE(Draw(id, 100)) << "and is still drawn";
        m_player->OnThreadSynch();
        EXPECT_EQ(Picture(id), held);
        EXPECT_TRUE(m_player->IsLastFrameLoop(id));
    }
}

TEST_F(VideoPlayerGL, LoopVideoCountsEachPassOverTheLastFrame)
{
    const int id = Start("data\\cs\\short", true, [](SVideoOptionsPlay& o) { o.m_loopVideo = true; });
    std::vector<unsigned> pictures{Picture(id)};
    int wraps = 0;
    ASSERT_TRUE(DrawEachPictureUntil(id,
                                     [&]
                                     {
                                         pictures.push_back(Picture(id));
                                         if (pictures.back() < pictures[pictures.size() - 2])
                                             ++wraps;
                                         return wraps == 3;
                                     }))
        << ::testing::PrintToString(pictures);
    EXPECT_EQ(pictures, (std::vector<unsigned>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0})) << "every pass shows every picture";
    // A pass is counted when the last picture is current and the layer
    // knows the file has ended, just before the pictures start again; on
    // the first pass the layer learns of the end only as it wraps.
    EXPECT_EQ(m_player->GetLoopCounter(id), wraps - 1) << ::testing::PrintToString(pictures);
    EXPECT_TRUE(m_player->IsVideoPlaying(id));
}

// A looping file whose pictures pass the cache's bound is not kept in
// memory: it plays from its file again on each pass, with one line, and
// loops on as a cached one does.
TEST_F(VideoPlayerGL, ALoopTooLongToKeepInMemoryPlaysFromItsFileOnEachPass)
{
    // 64 x 32 pictures of 4 KiB: the bound holds five of the ten.
    VideoSetLoopCacheBound(20 << 10);
    CWarningLog log;
    const int id = Start("data\\cs\\clip", true, [](SVideoOptionsPlay& o) { o.m_loopVideo = true; });
    unsigned last = Picture(id);
    int wraps = 0;
    ASSERT_TRUE(DrawUntil(id, 100,
                          [&]
                          {
                              const unsigned now = Picture(id);
                              wraps += now < last ? 1 : 0;
                              last = now;
                              return wraps == 2;
                          }));
    VideoSetLoopCacheBound(VideoDefaultLoopCacheBound);
    EXPECT_EQ(log.Count("a loop above 20 KiB of pictures is not kept in memory"), 1)
        << ::testing::PrintToString(log.m_lines);
    EXPECT_TRUE(m_player->IsVideoPlaying(id));
}

// A seek shows the picture before the target frame (the clock would show
// the target's own next); with an external sound the clock never does.
TEST_F(VideoPlayerGL, AnExternalSoundHoldsThePictureUntilItsPositionIsAboveZero)
{
    constexpr unsigned Handle = 55;
    GSoundEngine = new CSoundEngine;
    GSoundEngine->LockPositions();
    GSoundEngine->SetStoredCurrentSoundPosition(Handle, 0.0f);
    GSoundEngine->UnlockPositions();
    const int id = Start("data\\cs\\clip", true, [](SVideoOptionsPlay& o) { o.m_externalSoundHandle = Handle; });
    const struct
    {
        float position;
        unsigned picture;
    } steps[] = {{0.0f, 0}, {0.0f, 0}, {0.35f, 3}, {0.38f, 3}, {0.61f, 5}};
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.position);
        GSoundEngine->LockPositions();
        GSoundEngine->SetStoredCurrentSoundPosition(Handle, s.position);
        GSoundEngine->UnlockPositions();
        ASSERT_TRUE(Draw(id, 300)) << "the video clock alone would move three pictures";
        EXPECT_EQ(Picture(id), s.picture);
    }
    DeleteSoundEngine();
}

TEST_F(VideoPlayerGL, ASeekWhilePausedWaitsUntilResumed)
{
    const int id = Start("data\\cs\\clip", true);
    ASSERT_TRUE(Draw(id, 0));
    m_player->Pause(id);
    m_player->GoTo(id, 0.5f);
    RunPreDrawCommands();
    EXPECT_TRUE(m_player->IsVideoPaused(id));
    for (int step = 0; step < 3; ++step)
    {
        ASSERT_TRUE(Draw(id, 100));
        EXPECT_EQ(Picture(id), 0u);
    }
    m_player->Resume(id);
    RunPreDrawCommands();
    EXPECT_FALSE(m_player->IsVideoPaused(id));
    // Carried out once the next picture is due: it lands before frame 5,
    // whose picture is then due at once (the clock standing still).
    ASSERT_TRUE(Draw(id, 0));
    EXPECT_EQ(Picture(id), 0u);
    ASSERT_TRUE(DrawUntil(id, 100, [&] { return Picture(id) != 0; }));
    EXPECT_EQ(Picture(id), 4u);
    ASSERT_TRUE(DrawUntil(id, 0, [&] { return Picture(id) != 4; }));
    EXPECT_EQ(Picture(id), 5u);
}

TEST_F(VideoPlayerGL, QuadScalesByTheFitRule)
{
    const struct
    {
        EVideoScaling scaling;
        Vec4 rect;
    } cases[] = {
        {EVS_FitAll, Vec4(-1.0f, -0.9f, 1.0f, 0.9f)},
        {EVS_FitWidth, Vec4(-1.0f, -0.9f, 1.0f, 0.9f)},
        {EVS_FitHeight, Vec4(-1.1111f, -1.0f, 1.1111f, 1.0f)},
        {EVS_Stretch, Vec4(-1.0f, -1.0f, 1.0f, 1.0f)},
        {EVS_FitAllInside, Vec4(-1.1111f, -1.0f, 1.1111f, 1.0f)},
        {static_cast<EVideoScaling>(9), Vec4(-0.6667f, -0.6f, 0.6667f, 0.6f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.scaling));
        const Vec4 rect = CVideoPlayerInstance::QuadRect(c.scaling, 1280, 720, 0, 0, 1920, 1200, 1920, 1200);
        EXPECT_NEAR(rect.x, c.rect.x, 1e-3f);
        EXPECT_NEAR(rect.y, c.rect.y, 1e-3f);
        EXPECT_NEAR(rect.z, c.rect.z, 1e-3f);
        EXPECT_NEAR(rect.w, c.rect.w, 1e-3f);
    }
    // A rectangle off the centre moves the quad with it.
    const Vec4 right = CVideoPlayerInstance::QuadRect(EVS_Stretch, 64, 36, 48, 0, 48, 60, 96, 60);
    EXPECT_NEAR(right.x, -0.5f, 1e-4f);
    EXPECT_NEAR(right.z, 1.5f, 1e-4f);
}

// Read back: 64 x 32 fits the 96 x 60 target at scale 1.5 as 96 x 48, with
// six rows of bars above and below.
TEST_F(VideoPlayerGL, OpaqueFullscreenClearsAroundThePictureAndTranslucentBlendsOverTheScene)
{
    const Vec4 scene(1.0f, 0.0f, 0.0f, 1.0f);
    const int id = Start("data\\cs\\clip", true);
    Fill(scene);
    ASSERT_TRUE(Draw(id, 0));
    for (const int y : {0, 4, 55, 59})
    {
        const SPixel bar = At(48, y);
        EXPECT_EQ(bar.r + bar.g + bar.b, 0) << "bar row " << y;
    }
    const SPixel picture = At(48, 30);
    EXPECT_GT(picture.g, 20) << "the picture, neither the scene nor black";

    m_player->SetAlpha(id, 0.5f);
    RunPreDrawCommands();
    Fill(scene);
    ASSERT_TRUE(Draw(id, 0));
    const SPixel keptBar = At(48, 0);
    EXPECT_EQ(keptBar.r, 255) << "no clear under a translucent picture";
    const SPixel blended = At(48, 30);
    EXPECT_NEAR(blended.r, 128 + picture.r / 2, 4);
    EXPECT_NEAR(blended.g, picture.g / 2, 4);
}

TEST_F(VideoPlayerGL, ARenderTargetInstanceAlwaysStartsFromBlack)
{
    const int id = Start("data\\cs\\clip", false, [](SVideoOptionsPlay& o) { o.m_scaling = EVS_FitHeight; });
    m_player->SetAlpha(id, 0.5f);
    RunPreDrawCommands();
    Fill(Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(Draw(id, 0, false));
    // Fit to the height: 64 x 32 at 60 / 32 is 120 wide, wider than the target.
    const SPixel edge = At(0, 30);
    EXPECT_LT(edge.r, 200) << "cleared to black before the translucent picture";
    EXPECT_FALSE(m_player->Renderer_Draw(99, 0, 0, W, H, W, H, 0.0f, false));
}

TEST_F(VideoPlayerGL, ADeviceResetKeepsTheFlagAndRemakesTheTextures)
{
    const int id = Start("data\\cs\\clip", true);
    const int idle = m_player->CreateInstance(String("idle"), false, 0);
    RunPreDrawCommands();
    m_player->Render_BeforeReset();
    EXPECT_TRUE(Instance(id).AreTexturesCreated());
    EXPECT_EQ(Instance(id).GetPlane(0).GetTexture(), nullptr);
    EXPECT_FALSE(Instance(idle).AreTexturesCreated());
    m_player->Render_AfterReset();
    ASSERT_NE(Instance(id).GetPlane(0).GetTexture(), nullptr);
    EXPECT_EQ(Instance(id).GetPlane(0).GetTexture()->m_width, 64u);
    EXPECT_FALSE(Instance(idle).AreTexturesCreated());
    EXPECT_TRUE(Draw(id, 100));
}
} // namespace
