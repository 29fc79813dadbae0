// The frame cycle on the device: the render job on job thread 0 draws the
// list handed over while the main thread fills the other; a pre-draw message
// runs in the frame of the list it was written into; a last frame runs the
// pipes but neither draws nor presents; video restarts act at the hand-off,
// before the list's render job; RenderThreadSync(false) returns once the
// frame is presented.
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "tests/support/RenderInternals.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

namespace
{
// A projection that names the frame it was written in.
Matrix Marker(float value)
{
    Matrix marker = Matrix::Identity();
    marker(0, 0) = value;
    return marker;
}

float DrawnMarker() { return GRender.m_frameState.m_views[ERV_Camera].m_proj[0](0, 0); }

CVar& Var(const char* name)
{
    CVar* variable = GVars.FindVar(String(name));
    EXPECT_NE(variable, nullptr) << name;
    return *variable;
}

// The job system runs for the suite (the environment starts its own for the
// renderer's last frame). Every test starts and ends with no render job in
// flight and both lists clean.
class RenderFrameGL : public CGlobalStateTest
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
        ASSERT_TRUE(RendererGLEnvironment::Started()) << "no OpenGL device";
        GRender.RenderThreadSync(false);
        m_gammaInverse = GRender.m_videoOutGammaInverse;
    }
    void TearDown() override
    {
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
        for (CRenderList& list : GRender.m_renderLists)
        {
            list.m_lastFrame = 0;
            list.m_videoRestart = 0;
            for (Matrix& proj : list.m_cameraProj)
                proj = Matrix::Identity();
        }
        GRender.m_videoOutGammaInverse = m_gammaInverse;
        CGlobalStateTest::TearDown();
    }

    static void WaitForRenderJob() { GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER); }

    float m_gammaInverse = 1.0f;
};
} // namespace

// While the job draws the list handed over, the main thread writes the
// other one; each job draws exactly what its own list held.
TEST_F(RenderFrameGL, RenderJobDrawsOneListWhileTheMainThreadFillsTheOther)
{
    const uint64_t presented = GGFXDriver.GetPresentedFrameCount();
    const int64_t drawn = GRender.GetFrameNumber();
    constexpr int Frames = 4;
    for (int frame = 0; frame < Frames; ++frame)
    {
        SCOPED_TRACE(frame);
        CRenderList& handed = GRender.GetCurrentRenderList();
        handed.m_cameraProj[0] = Marker(2.0f + static_cast<float>(frame));
        GRender.DrawScene(false);
        CRenderList& filled = GRender.GetCurrentRenderList();
        ASSERT_NE(&filled, &handed);
        ASSERT_EQ(&GRender.GetReadList(), &handed);
        // Written while the job may be drawing: never seen by it.
        filled.m_cameraProj[0] = Marker(-1.0f);
        WaitForRenderJob();
        EXPECT_FLOAT_EQ(DrawnMarker(), 2.0f + static_cast<float>(frame));
    }
    EXPECT_EQ(GGFXDriver.GetPresentedFrameCount(), presented + Frames);
    EXPECT_EQ(GRender.GetFrameNumber(), drawn + Frames);
}

// A message posted during frame N is run by the job that draws frame N, not
// by the one still drawing frame N - 1.
TEST_F(RenderFrameGL, PreDrawMessageRunsInTheFrameOfItsList)
{
    GRender.m_videoOutGammaInverse = 1.0f;
    GRender.DrawScene(false); // frame N - 1 in flight
    GRender.CmdSetVideoOutGamma(0.5f);
    WaitForRenderJob();
    EXPECT_FLOAT_EQ(GRender.m_videoOutGammaInverse, 1.0f);
    GRender.DrawScene(false); // frame N
    WaitForRenderJob();
    EXPECT_FLOAT_EQ(GRender.m_videoOutGammaInverse, 2.0f);
}

// The last frame runs its command pipes, but draws nothing and presents
// nothing; the read list then says the renderer is shutting down.
TEST_F(RenderFrameGL, LastFrameRunsThePipesButDrawsAndPresentsNothing)
{
    const uint64_t presented = GGFXDriver.GetPresentedFrameCount();
    const uint64_t draws = GGFXDriver.GetDrawCount();
    const int64_t drawn = GRender.GetFrameNumber();
    GRender.m_videoOutGammaInverse = 1.0f;
    GRender.CmdSetVideoOutGamma(4.0f); // clamped to 2
    GRender.GetCurrentRenderList().m_lastFrame = 1;
    GRender.DrawScene(false);
    WaitForRenderJob();
    EXPECT_TRUE(GRender.IsShuttingDown());
    EXPECT_FLOAT_EQ(GRender.m_videoOutGammaInverse, 0.5f);
    EXPECT_EQ(GGFXDriver.GetPresentedFrameCount(), presented);
    EXPECT_EQ(GGFXDriver.GetDrawCount(), draws);
    EXPECT_EQ(GRender.GetFrameNumber(), drawn);
    EXPECT_EQ(GRender.m_inFrame, 0);
}

// RenderThreadSync(false) returns with its frame drawn and presented.
TEST_F(RenderFrameGL, RenderThreadSyncReturnsAfterThePresent)
{
    const uint64_t presented = GGFXDriver.GetPresentedFrameCount();
    const int64_t drawn = GRender.GetFrameNumber();
    GRender.GetCurrentRenderList().m_cameraProj[0] = Marker(7.0f);
    GRender.RenderThreadSync(false);
    EXPECT_EQ(GGFXDriver.GetPresentedFrameCount(), presented + 1);
    EXPECT_EQ(GRender.GetFrameNumber(), drawn + 1);
    EXPECT_FLOAT_EQ(DrawnMarker(), 7.0f);
    EXPECT_FALSE(GRender.IsShuttingDown());
}

// "vid_restart" (1) and "vid_restart_full" (2) given during a frame restart
// the mode in the DrawScene that hands the frame over, before its render
// job: that job already draws at the new size. The request is not seen again
// by the next hand-off.
TEST_F(RenderFrameGL, VideoRestartActsAtTheHandOffBeforeTheSwap)
{
    const String fullscreen = Var("r_fullscreen").GetValue();
    const String fixedSize = Var("r_win_fixed_size").GetValue();
    const String width = Var("r_win_width").GetValue();
    const String height = Var("r_win_height").GetValue();
    const uint32_t outputWidth = GRender.m_outputWidth;
    Var("r_fullscreen").ForceSet(0);
    Var("r_win_fixed_size").ForceSet(0);
    struct SCase
    {
        uint32_t request;
        int width, height;
    };
    const SCase cases[] = {{1, 800, 600}, {2, 1024, 640}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.request);
        Var("r_win_width").ForceSet(c.width);
        Var("r_win_height").ForceSet(c.height);
        GRender.GetCurrentRenderList().m_videoRestart = c.request;
        GRender.DrawScene(false);
        EXPECT_EQ(GRender.m_outputWidth, static_cast<uint32_t>(c.width));
        EXPECT_EQ(GRender.m_outputHeight, static_cast<uint32_t>(c.height));
        WaitForRenderJob();
        EXPECT_EQ(GRender.m_frameState.m_outputWidth, static_cast<uint32_t>(c.width));
        EXPECT_EQ(GRender.m_frameState.m_outputHeight, static_cast<uint32_t>(c.height));
    }

    // No request: a changed variable alone changes nothing.
    Var("r_win_width").ForceSet(640);
    GRender.DrawScene(false);
    WaitForRenderJob();
    EXPECT_EQ(GRender.m_outputWidth, 1024u);

    // The mode the other tests expect.
    Var("r_fullscreen").ForceSet(fullscreen);
    Var("r_win_fixed_size").ForceSet(fixedSize);
    Var("r_win_width").ForceSet(width);
    Var("r_win_height").ForceSet(height);
    GRender.GetCurrentRenderList().m_videoRestart = 1;
    GRender.DrawScene(false);
    WaitForRenderJob();
    EXPECT_EQ(GRender.m_outputWidth, outputWidth);
}
