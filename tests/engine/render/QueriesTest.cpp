// Occlusion and timer queries on the device: flare slots counting the samples
// of a drawn quad, and the pass profiler reading real GPU timestamps.
#include "core/log/Log.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLInit.h"
#include "engine/render/GLObjects.h"
#include "engine/render/GPUProfiler.h"
#include "engine/render/OcclusionQueryManager.h"
#include "engine/render/Render.h"
#include "tests/engine/render/GLDeviceFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
constexpr int TargetSize = 64;
// The square covers 32 x 32 = 1024 pixels, and the occlusion test passes the same product as the
// full area, so a completely visible quad comes out as visibility 1.
constexpr int QuadSize = 32;

// Holds the context as the render job does, with a 64x64 target bound and
// the quad program scaled to draw a 32x32 square.
class GLQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GLDeviceEnvironment::Started()) << "no OpenGL device";
        // The grab comes before the first GL call and is released last in TearDown, because
        // creating and deleting GL objects both need a current context.
        m_grab = std::make_unique<CGLContextGrab>();
        m_texture = GLCreateSimpleTexture(nullptr, TargetSize, TargetSize, GL_RGBA);
        m_framebuffer = GLCreateFramebuffer();
        GLSetFrameBuffer(m_framebuffer->m_name, TargetSize, TargetSize);
        GLSetFramebufferAttachment(m_framebuffer, GL_COLOR_ATTACHMENT0, m_texture);
        GLSetViewport(0, 0, TargetSize, TargetSize);
        m_vertexArray = GLCreateVertexArray();
        GLBindVertexArray(m_vertexArray);
        // Depth, stencil, scissor and culling can each discard fragments. State left on by earlier
        // code could push the sample count below the full 1024.
        for (GLenum state : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE, GL_BLEND})
            glDisable(state);
        // The model-view matrix is a global shared with other drawing code, so its old value is
        // kept here and put back in TearDown.
        std::memcpy(m_savedModelView, g_modelViewMatrix, sizeof(m_savedModelView));
        // A pure scale has no translation terms, so the array reads the same in row-major and
        // column-major order.
        const float scale[16] = {QuadSize, 0, 0, 0, 0, QuadSize, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(g_modelViewMatrix, scale, sizeof(scale));
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal assertion in SetUp. A null grab means SetUp
        // stopped at the device check, before any object was created or the matrix saved.
        if (!m_grab)
            return;
        std::memcpy(g_modelViewMatrix, m_savedModelView, sizeof(m_savedModelView));
        GLBindVertexArray(nullptr);
        GLDeleteVertexArray(m_vertexArray);
        // Deleting a bound framebuffer makes GL fall back to framebuffer 0, which need not be
        // g_backBufferFBO, so the back buffer is bound explicitly first.
        glBindFramebuffer(GL_FRAMEBUFFER, g_backBufferFBO);
        GLDeleteFramebuffer(m_framebuffer);
        // The GL name is read from the struct, so it has to be deleted before the struct is.
        glDeleteTextures(1, &m_texture->m_name);
        delete m_texture;
        m_grab.reset();
    }

    static void DrawQuad() { GLDrawQuad(0, 0, 0, 0, false); }

    std::unique_ptr<CGLContextGrab> m_grab;
    GLTexture* m_texture = nullptr;
    GLFramebuffer* m_framebuffer = nullptr;
    GLVertexArray* m_vertexArray = nullptr;
    float m_savedModelView[16] = {};
};

// Runs updates until the slot's pending result was read.
void UpdateUntilRead(COcclusionQueryManager& manager, SOcclusionQueryDesc* slot, float fade, float elapsed)
{
    // Waiting for the GPU first means the result should be ready within few updates. The cap of
    // 1000 turns a result that never arrives into a failed Idle check in the caller instead of a
    // hang.
    glFinish();
    for (int i = 0; i < 1000 && slot->m_state == SOcclusionQueryDesc::Ended; ++i)
        manager.QueryUpdate(slot, QuadSize * QuadSize, fade, elapsed);
}

TEST_F(GLQueries, OcclusionSlotsCountTheQuadsSamples)
{
    auto manager = std::make_unique<COcclusionQueryManager>();
    manager->Init();
    manager->Init(); // a video mode change: the first queries must not leak
    for (int i = 0; i < 2; ++i)
        ++GRender.m_frameCounter;
    SOcclusionQueryDesc* slot = manager->Get(42);
    ASSERT_NE(slot, nullptr);

    struct SRow
    {
        bool m_draw;
        float m_fade;
        float m_elapsed;
        float m_expected;
    };
    // fade 5 over a second leaves nothing of the old visibility; fade 0 over
    // a 60th moves it 0.08 % of the way.
    const SRow rows[] = {{true, 5.0f, 1.0f, 1.0f}, {false, 0.0f, 1.0f / 60.0f, 0.99917f}, {false, 5.0f, 1.0f, 0.0f}};
    for (const SRow& row : rows)
    {
        manager->QueryBegin(slot->m_queryIndex);
        EXPECT_EQ(slot->m_state, uint32_t(SOcclusionQueryDesc::Begun));
        // GL allows one active query per occlusion target, so a second begin passed on to the
        // driver would raise an error.
        manager->QueryBegin(slot->m_queryIndex); // already begun: ignored
        if (row.m_draw)
            DrawQuad();
        manager->QueryEnd(slot->m_queryIndex);
        EXPECT_EQ(slot->m_state, uint32_t(SOcclusionQueryDesc::Ended));
        manager->QueryEnd(slot->m_queryIndex); // already ended: ignored
        UpdateUntilRead(*manager, slot, row.m_fade, row.m_elapsed);
        EXPECT_EQ(slot->m_state, uint32_t(SOcclusionQueryDesc::Idle));
        // The tolerance has to stay well below the 0.00083 step of the second row, or a slot that
        // did not fade at all would pass.
        EXPECT_NEAR(slot->m_visibility, row.m_expected, 1e-4f) << "draw " << row.m_draw << " fade " << row.m_fade;
    }
    // An idle slot has no result to read.
    manager->QueryUpdate(slot, QuadSize * QuadSize, 5.0f, 1.0f);
    EXPECT_EQ(slot->m_state, uint32_t(SOcclusionQueryDesc::Idle));
    manager->Destroy();
}

class GLProfiler : public GLQueries
{
protected:
    void SetUp() override
    {
        GLQueries::SetUp();
        ASSERT_TRUE(GLEW_ARB_timer_query) << "the software renderer has timer queries";
        m_profiler = std::make_unique<CGPUProfiler>();
        m_profiler->Init();
        m_profiler->SetEnable(true);
    }
    void TearDown() override
    {
        // The profiler is null when SetUp stopped early. Destroy runs before the base TearDown,
        // while the context is still grabbed.
        if (m_profiler)
            m_profiler->Destroy();
        GLQueries::TearDown();
    }

    // Work the GPU takes measurable time for.
    static void Work()
    {
        for (int i = 0; i < 20; ++i)
            DrawQuad();
        // Finishing here completes the draws before the caller places its next mark, so the work
        // belongs to the pass that issued it.
        glFinish();
    }

    // Three empty frames: the recorded frame's times come out.
    void Flush()
    {
        for (int i = 0; i < 3; ++i)
        {
            m_profiler->BeginFrame();
            m_profiler->EndFrame();
        }
    }

    std::unique_ptr<CGPUProfiler> m_profiler;
};

TEST_F(GLProfiler, PassTimesAddUpOverNestedAndRepeatedPasses)
{
    m_profiler->BeginFrame();
    m_profiler->Begin(GPUPP_TOTAL);
    // With each Work call taking time w, the two hud passes add up to about 2w and the total to
    // about 4w.
    for (int i = 0; i < 2; ++i)
    {
        m_profiler->Begin(GPUPP_HUD);
        Work();
        m_profiler->End(GPUPP_HUD);
        Work();
    }
    m_profiler->End(GPUPP_TOTAL);
    m_profiler->EndFrame();
    Flush();
    const double total = m_profiler->GetTime(GPUPP_TOTAL);
    const double hud = m_profiler->GetTime(GPUPP_HUD);
    EXPECT_GT(hud, 0.0);
    EXPECT_GT(total, hud) << "the work between the two hud passes counts only for the total";
    // Exact equality is fine here: this pass was never begun, so no measured time enters it.
    EXPECT_EQ(m_profiler->GetTime(GPUPP_MIRROR), 0.0);
}

TEST_F(GLProfiler, APassWhoseEndMarkWasDroppedCountsNothing)
{
    m_profiler->BeginFrame();
    m_profiler->Begin(GPUPP_TOTAL);
    m_profiler->Begin(GPUPP_HUD);
    Work();
    m_profiler->End(GPUPP_HUD);
    // Fill the frame's table and go past it.
    for (unsigned i = 0; i < CGPUProfiler::MaxMarks; ++i)
        m_profiler->Begin(GPUPP_FXAA);
    // Three marks came before the loop, so at least its last three begins found no room, and
    // neither does this end. The total keeps a begin without an end.
    m_profiler->End(GPUPP_TOTAL);
    m_profiler->EndFrame();
    Flush();
    // Both hud marks were stored before the table filled, so overflow must not cost a completed
    // pass its time.
    EXPECT_GT(m_profiler->GetTime(GPUPP_HUD), 0.0);
    EXPECT_EQ(m_profiler->GetTime(GPUPP_TOTAL), 0.0);
    EXPECT_EQ(m_profiler->GetTime(GPUPP_FXAA), 0.0);
}
TEST_F(GLProfiler, AnAccumulationRunReportsMeasuredTimes)
{
    CCapturedLog log;
    GLogSystem.TraceLog(&log);
    m_profiler->StartAccProfiling(10);
    // Ten frames are accumulated, and the three extra ones let the late timestamps of the last of
    // them be read.
    for (int frame = 0; frame < 13; ++frame)
    {
        m_profiler->BeginFrame();
        m_profiler->Begin(GPUPP_TOTAL);
        Work();
        m_profiler->End(GPUPP_TOTAL);
        m_profiler->EndFrame();
    }
    // The log is a local object, so it is detached before it goes out of scope. No fatal assertion
    // stands between attaching and detaching, which would return early and leave the pointer
    // registered.
    GLogSystem.UnTraceLog(&log);
    EXPECT_FALSE(m_profiler->IsAccumulating());
    const CGPUProfiler::SPassStats& total = m_profiler->GetStats(GPUPP_TOTAL);
    // 10 accumulated frames less the two extremes leave 8.
    EXPECT_EQ(total.m_count, 8u) << "the fastest and the slowest frame are dropped";
    EXPECT_GT(total.m_min, 0.0);
    EXPECT_LE(total.m_min, total.m_mean);
    EXPECT_LE(total.m_mean, total.m_max);
    char line[128];
    // The expected row is built from the same statistics with the report's column widths; the
    // leading newline ties the match to the start of a row.
    std::snprintf(line, sizeof(line), "\ntotal                  %-12f %-12f ", total.m_mean, total.StdDev());
    EXPECT_NE(log.m_text.find(line), std::string::npos) << log.m_text;
}
} // namespace
