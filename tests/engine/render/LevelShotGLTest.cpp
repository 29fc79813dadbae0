// The level shot as the save system takes it: the render state and the
// request sent from the main thread, a saving thread of its own polling for
// the pixels while frames are drawn, then the release. A second request
// before the release is refused with its log line. On the sample level the
// shot is the lit frame at 512 x 256, and the frame drawn with it is the same
// as one drawn without. The thread-checking tree has no sample shaders: there
// the shot is taken of an empty frame.
#include "core/log/Log.h"
#include "core/system/Atomic.h"
#include "game/GlobalNames.h"
#include "tests/engine/render/SampleLevelFixture.h"
#include "tests/engine/render/SampleShaders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace SampleLevelTest
{
namespace
{
constexpr unsigned ShotWidth = CRender::LevelShotWidth;
constexpr unsigned ShotHeight = CRender::LevelShotHeight;

class CLogCapture : public CLog
{
public:
    CLogCapture() { SetMask(0xF); }
    void Write(const char*, eLogSystemPriority, const char* text, const char*) override { m_text += text; }
    std::string m_text;
};

// What the saving thread saw: the pixels once ready, within two seconds.
struct SSavedShot
{
    std::atomic<bool> m_done{false};
    bool m_ready = false;
    std::vector<uint8_t> m_pixels;
};

void PollLikeTheSavingThread(SSavedShot& saved)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!GRender.LevelShotIsReady() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (const uint8_t* pixels = GRender.LevelShotPixels())
    {
        saved.m_ready = true;
        saved.m_pixels.assign(pixels, pixels + size_t(ShotWidth) * ShotHeight * 4);
    }
    saved.m_done.store(true, std::memory_order_release);
}
} // namespace

// The save system's part: what a take and its release leave behind, and the
// shot taken while the saving thread polls.
class LevelShotSaving
{
protected:
    void Attach() { GLogSystem.TraceLog(&m_log); }
    template <typename DrawFrameFn>
    void Detach(DrawFrameFn drawFrame)
    {
        GLogSystem.UnTraceLog(&m_log);
        if (GRender.m_levelShotIssued.load())
        {
            GRender.LevelShotReleaseData();
            drawFrame();
        }
    }

    // Sends the take (twice: the second only logs) and draws frames while the
    // saving thread polls; what that thread saw.
    template <typename DrawFrameFn>
    void TakeWhileSaving(SSavedShot& saved, DrawFrameFn drawFrame)
    {
        GRender.LevelShotStoreRenderState();
        GRender.LevelShotTake(512, 256, Vec3(0.0f, 0.0f, 0.0f));
        std::thread saving(PollLikeTheSavingThread, std::ref(saved));
        const uint32_t written = GRender.GetCurrentRenderList().m_preDrawPipe.GetWritePos();
        GRender.LevelShotTake(512, 256, Vec3(0.0f, 0.0f, 0.0f));
        EXPECT_NE(m_log.m_text.find("Level shot message already issued"), std::string::npos) << m_log.m_text;
        EXPECT_EQ(GRender.GetCurrentRenderList().m_preDrawPipe.GetWritePos(), written) << "nothing more was sent";
        for (int frame = 0; frame < 20 && !saved.m_done.load(std::memory_order_acquire); ++frame)
            drawFrame();
        saving.join();
    }

    // The release frees the pixels and clears both flags; the pixels are no
    // longer handed out.
    template <typename DrawFrameFn>
    void ReleaseAndCheck(DrawFrameFn drawFrame)
    {
        GRender.LevelShotReleaseData();
        drawFrame();
        EXPECT_FALSE(GRender.LevelShotIsReady());
        EXPECT_EQ(GRender.LevelShotPixels(), nullptr);
        EXPECT_EQ(GRender.m_levelShotPixels, nullptr);
        EXPECT_FALSE(GRender.m_levelShotIssued.load());
    }

    CLogCapture m_log;
};

// An empty frame: no level, whatever shaders the tree has.
class LevelShotThreadsGL : public CGlobalStateTest, public LevelShotSaving
{
protected:
    static void SetUpTestSuite() { GJobSystem.Init(); }
    static void TearDownTestSuite()
    {
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
        GJobSystem.Shutdown();
    }
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        Attach();
    }
    void TearDown() override
    {
        Detach([] { DrawEmptyFrame(); });
        CGlobalStateTest::TearDown();
    }
    static void DrawEmptyFrame()
    {
        GRender.DrawScene(false);
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
    }
};

TEST_F(LevelShotThreadsGL, TheSavingThreadGetsThePixelsUntilTheRelease)
{
    SSavedShot saved;
    TakeWhileSaving(saved, [] { DrawEmptyFrame(); });
    ASSERT_TRUE(saved.m_ready) << "the pixels were not ready within two seconds";
    EXPECT_EQ(saved.m_pixels.size(), size_t(512) * 256 * 4);
    ReleaseAndCheck([] { DrawEmptyFrame(); });
    // And a new shot can be taken.
    GRender.LevelShotStoreRenderState();
    GRender.LevelShotTake(512, 256, Vec3(0.0f, 0.0f, 0.0f));
    DrawEmptyFrame();
    DrawEmptyFrame();
    EXPECT_TRUE(GRender.LevelShotIsReady());
}

// A console screenshot asked in the frame of a save's take: both are drawn,
// the save gets its pixels and the file is written.
TEST_F(LevelShotThreadsGL, AFileScreenshotInTheFrameOfATakeLeavesTheTakeItsPixels)
{
    const String savedFolder = GDirectoryLocalScreenshots;
    const std::string folder = ::testing::TempDir() + "levelshot_file_screens";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    GDirectoryLocalScreenshots = String(folder.c_str());
    GRender.LevelShotStoreRenderState();
    GRender.LevelShotTake(512, 256, Vec3(0.0f, 0.0f, 0.0f));
    GRender.RequestFileScreenshot(false);
    DrawEmptyFrame();
    DrawEmptyFrame();
    GDirectoryLocalScreenshots = savedFolder;
    EXPECT_TRUE(GRender.LevelShotIsReady());
    EXPECT_NE(m_log.m_text.find("Screenshot written"), std::string::npos) << m_log.m_text;
    std::filesystem::remove_all(folder);
}

// A shot asked for while textures or meshes are still being created (a level
// placed a few frames before the save) waits for them, so that it shows the
// scene rather than a black frame; it waits no longer than the creation wait
// of real time, so that the saving thread still gets it.
TEST_F(LevelShotThreadsGL, AShotWaitsForPendingCreationsAtMostTheCreationWait)
{
    CTestRenderHost& host = RendererGLEnvironment::Host();
    const auto takeAt = [&](float realTime)
    {
        host.m_clocks.m_realTime = realTime;
        GRender.LevelShotStoreRenderState();
        GRender.LevelShotTake(512, 256, Vec3(0.0f, 0.0f, 0.0f));
    };
    const auto drawAt = [&](float realTime)
    {
        host.m_clocks.m_realTime = realTime;
        DrawEmptyFrame();
        return GRender.LevelShotIsReady();
    };
    const float wait = CRender::LevelShotCreationWait;

    // One creation in flight: the shot waits for it and is drawn in the
    // frame after it is done.
    QZSys::AtomicIncrement32(&GRender.m_pendingCreateCount);
    takeAt(10.0f);
    EXPECT_FALSE(drawAt(10.0f));
    EXPECT_FALSE(drawAt(10.1f));
    QZSys::AtomicDecrement32(&GRender.m_pendingCreateCount);
    EXPECT_TRUE(drawAt(10.2f));
    ReleaseAndCheck([] { DrawEmptyFrame(); });

    // A creation that does not end: the shot is drawn once the wait is over.
    QZSys::AtomicIncrement32(&GRender.m_pendingCreateCount);
    takeAt(20.0f);
    EXPECT_FALSE(drawAt(20.0f));
    EXPECT_FALSE(drawAt(20.0f + wait * 0.5f));
    const bool drawnAfterTheWait = drawAt(20.0f + wait + 0.1f);
    QZSys::AtomicDecrement32(&GRender.m_pendingCreateCount);
    host.m_clocks = {};
    EXPECT_TRUE(drawnAfterTheWait);
}

// The sample level, where the sample shaders exist.
class LevelShotGL : public SampleLevelGL, public LevelShotSaving
{
protected:
    void SetUp() override
    {
        if (!SampleShaders::Load())
            GTEST_SKIP() << "no sample shaders in this tree";
        m_levelPlaced = true;
        SampleLevelGL::SetUp();
        Attach();
    }
    void TearDown() override
    {
        if (!m_levelPlaced)
            return;
        Detach([this] { DrawFrame(); });
        SampleLevelGL::TearDown();
    }

    // The brightest channel of the shot's pixel for a world point, seen by
    // the camera with the shot's 2:1 aspect (rows from the picture's top).
    unsigned ShotBrightness(const std::vector<uint8_t>& pixels, const Vec3& world) const
    {
        const SWorldSceneCamera camera = CSampleLevel::MakeCamera(m_scene.m_text.m_camera, 2.0f);
        const Vec4 clip = (camera.m_view * camera.m_projection).Transform(Vec4(world, 1.0f));
        const unsigned x = std::min(ShotWidth - 1, unsigned((clip.x / clip.w * 0.5f + 0.5f) * ShotWidth));
        const unsigned y = std::min(ShotHeight - 1, unsigned((0.5f - clip.y / clip.w * 0.5f) * ShotHeight));
        const uint8_t* pixel = &pixels[(size_t(y) * ShotWidth + x) * 4];
        return std::max({pixel[0], pixel[1], pixel[2]});
    }

    bool m_levelPlaced = false;
};

TEST_F(LevelShotGL, TheShotIsTheLitFrameAndTheFrameAfterIsUnchanged)
{
    DrawFrame();
    const std::vector<float> before = ReadTarget(RT_BackBuffer);

    SSavedShot saved;
    TakeWhileSaving(saved, [this] { DrawFrame(); });
    ASSERT_TRUE(saved.m_ready) << "the pixels were not ready within two seconds";
    ASSERT_EQ(saved.m_pixels.size(), size_t(512) * 256 * 4);

    // The lit level, as the camera shows it at 2:1: the floor under the
    // first point light is lit, the far corner beyond every light is not.
    const unsigned lit = ShotBrightness(saved.m_pixels, Vec3(-2.0f, 0.0f, -2.5f));
    const unsigned dark = ShotBrightness(saved.m_pixels, Vec3(-7.0f, 0.0f, 7.0f));
    EXPECT_GT(lit, dark + 8u) << "the floor under the first point light";
    for (size_t i = 3; i < saved.m_pixels.size(); i += 4 * 97)
        ASSERT_EQ(saved.m_pixels[i], 255u) << "opaque";

    // The whole shot is the frame: each eighth of the frame's width is as
    // bright in the shot, whose 2:1 view holds the narrower frame in the
    // middle of its width, from its left edge to its right one.
    const float margin = (1.0f - float(Width) / float(Height) / 2.0f) / 2.0f;
    const auto columnsBrightness = [](auto pixel, unsigned width, unsigned height, float from, float to)
    {
        float sum = 0.0f;
        const auto first = unsigned(from * float(width)), last = unsigned(to * float(width));
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = first; x < last; ++x)
                sum += pixel(x, y);
        return sum / float((last - first) * height);
    };
    const auto shotPixel = [&saved](unsigned x, unsigned y)
    {
        const uint8_t* p = &saved.m_pixels[(size_t(y) * ShotWidth + x) * 4];
        return (p[0] + p[1] + p[2]) / (3.0f * 255.0f);
    };
    const auto framePixel = [&before](unsigned x, unsigned y)
    {
        const float* p = &before[(size_t(y) * Width + x) * 4];
        return std::min(1.0f, (p[0] + p[1] + p[2]) / 3.0f);
    };
    for (unsigned band = 0; band < 8; ++band)
    {
        const float from = band / 8.0f, to = (band + 1) / 8.0f;
        const float frame = columnsBrightness(framePixel, Width, Height, from, to);
        const float shot = columnsBrightness(shotPixel, ShotWidth, ShotHeight, margin + (1.0f - 2.0f * margin) * from,
                                             margin + (1.0f - 2.0f * margin) * to);
        EXPECT_NEAR(shot, frame, 0.02f + 0.1f * frame) << "eighth " << band << " of the frame's width";
    }

    // The regular frame drawn after the shot is the one drawn before it.
    const std::vector<float> after = ReadTarget(RT_BackBuffer);
    size_t differing = 0;
    for (size_t i = 0; i < after.size(); ++i)
        differing += std::fabs(after[i] - before[i]) > 2.0f / 255.0f;
    EXPECT_EQ(differing, 0u);

    ReleaseAndCheck([this] { DrawFrame(); });

    // The next shot is drawn anew (its temporary targets are not mistaken
    // for the last one's): the request's offset lifts the camera far above
    // the level, whose floor then lies beyond the far plane.
    GRender.LevelShotStoreRenderState();
    GRender.LevelShotTake(512, 256, Vec3(0.0f, 200.0f, 0.0f));
    DrawFrame();
    ASSERT_TRUE(GRender.LevelShotIsReady());
    const std::vector<uint8_t> lifted(GRender.LevelShotPixels(), GRender.LevelShotPixels() + saved.m_pixels.size());
    EXPECT_LT(ShotBrightness(lifted, Vec3(-2.0f, 0.0f, -2.5f)) + 8u, lit) << "the floor under the first point light";
}
} // namespace SampleLevelTest
