// The level shot as the save system takes it, on the sample level: the
// render state and the request sent from the main thread, a saving thread of
// its own polling for the pixels while frames are drawn, then the release.
// The shot is the frame without HUD, weapon or console at 512 x 256, the
// frame drawn with it is the same as one drawn without, and a second request
// before the release is refused with its log line.
#include "core/log/Log.h"
#include "tests/engine/render/SampleLevelFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

class LevelShotGL : public SampleLevelGL
{
protected:
    void SetUp() override
    {
        SampleLevelGL::SetUp();
        GLogSystem.TraceLog(&m_log);
    }
    void TearDown() override
    {
        GLogSystem.UnTraceLog(&m_log);
        if (GRender.m_levelShotIssued.load())
        {
            GRender.LevelShotReleaseData();
            DrawFrame();
        }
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

    CLogCapture m_log;
};

TEST_F(LevelShotGL, TheSavingThreadGetsTheFrameAndTheFrameAfterIsUnchanged)
{
    DrawFrame();
    const std::vector<float> before = ReadTarget(RT_BackBuffer);

    GRender.LevelShotStoreRenderState();
    GRender.LevelShotTake(512, 256, Vec3(0.0f, 0.0f, 0.0f));
    SSavedShot saved;
    std::thread saving(PollLikeTheSavingThread, std::ref(saved));
    // A second request before the release only logs; the pending one goes on.
    const uint32_t written = GRender.GetCurrentRenderList().m_preDrawPipe.GetWritePos();
    GRender.LevelShotTake(512, 256, Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_NE(m_log.m_text.find("Level shot message already issued"), std::string::npos) << m_log.m_text;
    EXPECT_EQ(GRender.GetCurrentRenderList().m_preDrawPipe.GetWritePos(), written) << "nothing more was sent";

    for (int frame = 0; frame < 20 && !saved.m_done.load(std::memory_order_acquire); ++frame)
        DrawFrame();
    saving.join();
    ASSERT_TRUE(saved.m_ready) << "the pixels were not ready within two seconds";
    ASSERT_EQ(saved.m_pixels.size(), size_t(512) * 256 * 4);

    // The lit level, as the camera shows it at 2:1: the floor under the
    // first point light is lit, the far corner beyond every light is not.
    const unsigned lit = ShotBrightness(saved.m_pixels, Vec3(-2.0f, 0.0f, -2.5f));
    const unsigned dark = ShotBrightness(saved.m_pixels, Vec3(-7.0f, 0.0f, 7.0f));
    EXPECT_GT(lit, dark + 8u) << "the floor under the first point light";
    for (size_t i = 3; i < saved.m_pixels.size(); i += 4 * 97)
        ASSERT_EQ(saved.m_pixels[i], 255u) << "opaque";

    // The regular frame drawn after the shot is the one drawn before it.
    const std::vector<float> after = ReadTarget(RT_BackBuffer);
    size_t differing = 0;
    for (size_t i = 0; i < after.size(); ++i)
        differing += std::fabs(after[i] - before[i]) > 2.0f / 255.0f;
    EXPECT_EQ(differing, 0u);

    // The release frees the pixels and clears both flags; the pixels are no
    // longer handed out.
    GRender.LevelShotReleaseData();
    DrawFrame();
    EXPECT_FALSE(GRender.LevelShotIsReady());
    EXPECT_EQ(GRender.LevelShotPixels(), nullptr);
    EXPECT_EQ(GRender.m_levelShotPixels, nullptr);
    EXPECT_FALSE(GRender.m_levelShotIssued.load());

    // And a new shot can be taken.
    GRender.LevelShotStoreRenderState();
    GRender.LevelShotTake(512, 256, Vec3(0.0f, 0.0f, 0.0f));
    DrawFrame();
    DrawFrame();
    EXPECT_TRUE(GRender.LevelShotIsReady());
}
} // namespace SampleLevelTest
