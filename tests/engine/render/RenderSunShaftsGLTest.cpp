// Sun shafts on the device: the pass recorded call by call (the mask, the
// two blur passes and the accumulation, with their targets, half-size
// viewports, textures and constants) for a table of suns and render sizes;
// the cases that draw nothing and clear the flag (disabled, behind the
// camera, faded out, and a sun whose position or fade is not a number); the
// blur's read-back (light kept and spread evenly, nothing taken from outside
// its rectangle); and on the sample level the shafts themselves: light in
// RT_Lighting around the sun's place over the lit floor and none far from
// it, none at all with the sun over the dark sky.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "tests/support/RenderInternals.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/TextureRes.h"
#include "tests/engine/render/DriverCallRecord.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleLevelFixture.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/support/GlobalStateTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SunShaftsGLTest
{
// The pass's programs in the resource system's slots for the scope.
class CSunShaftShaders : public SampleShaders::CScopedSlots
{
public:
    CSunShaftShaders()
    {
        CResourceSystem& s = GResourceSystem;
        Install(&s.m_sunShaftMaskShaders[0], "sshCreateMask");
        Install(&s.m_sunShaftCreateShader, "sshCreate");
        Install(&s.m_blurShader, "ppBlur");
    }
};

// The sun-shaft fields of a render copy, for the scope, in both lists.
class CSunShaftParams
{
public:
    CSunShaftParams()
    {
        for (unsigned i = 0; i < 2; ++i)
            m_saved[i] = GRender.m_renderLists[i].m_sceneParams;
    }
    ~CSunShaftParams()
    {
        for (unsigned i = 0; i < 2; ++i)
            GRender.m_renderLists[i].m_sceneParams = m_saved[i];
    }
    CSunShaftParams(const CSunShaftParams&) = delete;
    CSunShaftParams& operator=(const CSunShaftParams&) = delete;
    template <class F>
    void Set(F change)
    {
        for (unsigned i = 0; i < 2; ++i)
            change(GRender.m_renderLists[i].m_sceneParams);
    }

private:
    SSceneRenderParams m_saved[2];
};

namespace
{
using SPass = CDriverCallRecord::SPass;

// A projection looking along -z (w = -z), x scaled by sx, y by sy.
Matrix Projection(float sx, float sy)
{
    const float n = 0.1f, f = 100.0f;
    Matrix p = {};
    p(0, 0) = sx;
    p(1, 1) = sy;
    p(2, 2) = f / (n - f);
    p(2, 3) = -1.0f;
    p(3, 2) = n * f / (n - f);
    return p;
}

class RenderSunShaftsGL : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        m_grab = std::make_unique<CGLContextGrab>();
        m_shaders = std::make_unique<CSunShaftShaders>();
        ASSERT_TRUE(m_shaders->Complete()) << "sun-shaft programs missing from the sample shaders";
        m_params = std::make_unique<CSunShaftParams>();
        m_savedFrame = GRender.m_frameState;
        CFrameState& fs = GRender.m_frameState;
        fs.m_outputWidth = GRender.m_renderTargets[RT_Compose].GetWidth();
        fs.m_outputHeight = GRender.m_renderTargets[RT_Compose].GetHeight();
        fs.m_renderWidth = fs.m_outputWidth;
        fs.m_renderHeight = fs.m_outputHeight;
        // The camera at (1, 2, 3) with no rotation; eye 1 sees x narrower.
        SRenderView& camera = fs.m_views[ERV_Camera];
        camera.m_invView = Matrix::Identity();
        camera.m_invView(3, 0) = 1.0f;
        camera.m_invView(3, 1) = 2.0f;
        camera.m_invView(3, 2) = 3.0f;
        Matrix view = Matrix::Identity();
        view(3, 0) = -1.0f;
        view(3, 1) = -2.0f;
        view(3, 2) = -3.0f;
        for (unsigned e = 0; e < ESM_Count; ++e)
            camera.m_viewProj[e] = view * Projection(0.5625f / (1.0f + 0.5f * e), 1.0f);
        m_params->Set(
            [](SSceneRenderParams& p)
            {
                p.m_sunShaftEnabled = 1;
                p.m_sunShaftDirection = Vec3(0.0f, 0.0f, -1.0f);
                p.m_sunShaftDecay = 0.8f;
                p.m_sunShaftColor = Vec4(2.0f, 1.5f, 1.0f, 4.0f);
                p.m_sunShaftSunSize = 3.0f;
                p.m_sunShaftFadeStart = 0.9f;
                p.m_sunShaftFadeEnd = 1.0f;
                p.m_sunShaftSunTextureId = 0;
            });
    }
    void TearDown() override
    {
        if (m_grab)
        {
            GRender.m_frameState = m_savedFrame;
            m_params.reset();
            GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
            m_shaders.reset();
            m_grab.reset();
        }
        CGlobalStateTest::TearDown();
    }

    static SSceneRenderParams& Params() { return GRender.GetReadList().m_sceneParams; }
    static const void* Texture(uint32_t target) { return GRender.m_renderTargets[target].GetTexture(); }

    std::unique_ptr<CGLContextGrab> m_grab;
    std::unique_ptr<CSunShaftShaders> m_shaders;
    std::unique_ptr<CSunShaftParams> m_params;
    CFrameState m_savedFrame;
};

TEST_F(RenderSunShaftsGL, MaskBlurAndAccumulationGetTheirTargetsAndConstants)
{
    const float ow = float(GRender.m_frameState.m_outputWidth);
    const float oh = float(GRender.m_frameState.m_outputHeight);
    const CRenderTargetOpenGL& mask = GRender.m_renderTargets[RT_Temp13];
    const CRenderTargetOpenGL& scratch = GRender.m_renderTargets[RT_Temp23];
    const float mw = float(mask.GetWidth()), mh = float(mask.GetHeight());
    const float sw = float(scratch.GetWidth()), sh = float(scratch.GetHeight());
    const struct
    {
        const char* name;
        Vec3 direction;
        EStereoEye eye;
        unsigned renderWidth, renderHeight;
        float fadeStart, fadeEnd;
        float sunSize;
        unsigned hw, hh;
        Vec2 n;     // the sun's screen position
        float fade; // the colour's factor
    } cases[] = {
        {"centred", {0.0f, 0.0f, -1.0f}, ESE_Left, 1280, 720, 0.9f, 1.0f, 3.0f, 640, 360, {0.0f, 0.0f}, 1.0f},
        // x = 0.5625 * 0.6 / 0.8, y = 0; r = 0.421875: the ramp from 0.3 to
        // 0.5 leaves 1 - 0.609375.
        {"half faded",
         {0.6f, 0.0f, -0.8f},
         ESE_Left,
         1280,
         720,
         0.3f,
         0.5f,
         2.0f,
         640,
         360,
         {0.421875f, 0.0f},
         0.390625f},
        // An odd render size rounds the half size up.
        {"odd render size", {0.0f, 0.6f, -0.8f}, ESE_Left, 1279, 717, 0.9f, 1.0f, 2.0f, 640, 359, {0.0f, 0.75f}, 1.0f},
        // Equal ends: no fading however far the sun is, and the
        // accumulation's position is clamped to the screen.
        {"no fading, off screen",
         {-0.8f, 0.6f, -0.0625f},
         ESE_Left,
         1280,
         720,
         0.7f,
         0.7f,
         2.0f,
         640,
         360,
         {-7.2f, 9.6f},
         1.0f},
        {"ends within 0.001",
         {-0.8f, 0.6f, -0.0625f},
         ESE_Left,
         1280,
         720,
         0.7f,
         0.7009f,
         2.0f,
         640,
         360,
         {-7.2f, 9.6f},
         1.0f},
        // Eye 1's view-projection, narrower in x.
        {"second eye", {0.6f, 0.0f, -0.8f}, ESE_Right, 1280, 720, 0.9f, 1.0f, 2.0f, 640, 360, {0.28125f, 0.0f}, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFrameState& fs = GRender.m_frameState;
        fs.m_renderWidth = c.renderWidth;
        fs.m_renderHeight = c.renderHeight;
        fs.m_sunShaftsDrawn = 0;
        m_params->Set(
            [&](SSceneRenderParams& p)
            {
                p.m_sunShaftDirection = c.direction;
                p.m_sunShaftFadeStart = c.fadeStart;
                p.m_sunShaftFadeEnd = c.fadeEnd;
                p.m_sunShaftSunSize = c.sunSize;
            });
        CDriverCallRecord record;
        GRender.DrawSunShafts(c.eye);
        EXPECT_EQ(fs.m_sunShaftsDrawn, 1);
        EXPECT_EQ(record.Markers(), (std::vector<std::string>{"Sun shafts", "Gauss glow blur"}));
        const std::vector<SPass> passes = record.Passes();
        const uint32_t colours[4] = {RT_Temp13, RT_Temp23, RT_Temp13, RT_Lighting};
        ASSERT_EQ(passes.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(passes[i].m_colour, colours[i]) << "pass " << i;
            EXPECT_EQ(passes[i].m_second, uint32_t(RT_None)) << "pass " << i;
            EXPECT_EQ(passes[i].m_depth, uint32_t(RT_None)) << "pass " << i;
            EXPECT_EQ(passes[i].m_draws, 1u) << "pass " << i;
            const int64_t viewport[4] = {0, 0, c.hw, c.hh};
            EXPECT_TRUE(std::equal(viewport, viewport + 4, passes[i].m_viewport)) << "pass " << i;
            EXPECT_EQ(passes[i].m_cleared, i == 3) << "pass " << i;
        }
        EXPECT_EQ(passes[3].m_clearColour.w, 1.0f);
        EXPECT_EQ(passes[3].m_clearColour.x + passes[3].m_clearColour.y + passes[3].m_clearColour.z, 0.0f);

        // The mask: the scene under the sun texture (texture object 0 shows
        // the black default).
        const float hw = float(c.hw), hh = float(c.hh);
        const float sx = c.n.x * 0.5f + 0.5f, sy = 0.5f - c.n.y * 0.5f;
        EXPECT_EQ(passes[0].m_textures[0], Texture(RT_Compose));
        EXPECT_EQ(passes[0].m_textures[1], GRender.m_textures[0].m_view);
        const float s = c.sunSize, s2 = c.sunSize * oh / ow;
        const float a = (2.0f * hw / ow * sx - 0.5f) * s, b = (2.0f * hh / oh * sy - 0.5f) * s2;
        ASSERT_EQ(passes[0].m_consts.size(), 2u);
        ExpectVec4Near(passes[0].m_consts[0],
                       FullScreenRectConstant({0.0f, 0.0f, float(c.renderWidth) / ow, float(c.renderHeight) / oh}),
                       "scene rect");
        ExpectVec4Near(passes[0].m_consts[1],
                       FullScreenRectConstant(
                           {0.5f - 0.5f * s - a, 0.5f - 0.5f * s2 - b, 0.5f + 0.5f * s - a, 0.5f + 0.5f * s2 - b}),
                       "sun rect");

        // The blur, 3 pixels of a 1080-line picture: down into RT_Temp23,
        // across back into the mask.
        const float k = float(c.renderHeight) * 3.0f / 1080.0f;
        const float o1 = 1.4652f * k, o2 = 0.7916f * k, o3 = 0.3661f * k;
        EXPECT_EQ(passes[1].m_textures[12], Texture(RT_Temp13));
        EXPECT_EQ(passes[2].m_textures[12], Texture(RT_Temp23));
        const std::vector<Vec4> vertical = {FullScreenRectConstant({0.0f, 0.0f, hw / mw, hh / mh}),
                                            {(hw - 0.5f) / mw, (hh - 0.5f) / mh, 0.0f, 0.0f},
                                            {0.0f, o1 / mh, 0.0f, o2 / mh},
                                            {0.0f, o3 / mh, 0.0f, 0.0f}};
        const std::vector<Vec4> horizontal = {FullScreenRectConstant({0.0f, 0.0f, hw / sw, hh / sh}),
                                              {(hw - 0.5f) / sw, (hh - 0.5f) / sh, 0.0f, 0.0f},
                                              {o1 / mw, 0.0f, o2 / mw, 0.0f},
                                              {o3 / mw, 0.0f, 0.0f, 0.0f}};
        ASSERT_EQ(passes[1].m_consts.size(), 4u);
        ASSERT_EQ(passes[2].m_consts.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            ExpectVec4Near(passes[1].m_consts[i], vertical[i], "vertical c" + std::to_string(i));
            ExpectVec4Near(passes[2].m_consts[i], horizontal[i], "horizontal c" + std::to_string(i));
        }

        // The accumulation from the blurred mask towards the sun.
        EXPECT_EQ(passes[3].m_textures[0], Texture(RT_Temp13));
        const Vec2 p(hw / mw * std::clamp(sx, 0.0f, 1.0f), hh / mh * std::clamp(sy, 0.0f, 1.0f));
        const std::vector<Vec4> accumulation = {FullScreenRectConstant({0.0f, 0.0f, hw / mw, hh / mh}),
                                                {p.x, p.y, 0.8f, 0.0f},
                                                Vec4(2.0f, 1.5f, 1.0f, 4.0f) * c.fade,
                                                {hw / mw, hh / mh, 0.0f, 0.0f}};
        ASSERT_EQ(passes[3].m_consts.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            ExpectVec4Near(passes[3].m_consts[i], accumulation[i], "accumulation c" + std::to_string(i));
    }
}

// A sun the shafts cannot be drawn for leaves the frame without any pass
// and with the flag cleared, so tone mapping adds no stale shafts.
TEST_F(RenderSunShaftsGL, NothingIsDrawnAndTheFlagIsClearedWhenThereIsNoSunToDraw)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        uint8_t enabled;
        Vec3 direction;
        float fadeStart, fadeEnd;
        bool cameraPlane; // a view-projection whose w is almost 0 there
    } cases[] = {
        {"disabled", 0, {0.0f, 0.0f, -1.0f}, 0.9f, 1.0f, false},
        {"behind the camera", 1, {0.0f, 0.6f, 0.8f}, 0.9f, 1.0f, false},
        {"in the camera plane", 1, {1.0f, 0.0f, 0.0f}, 0.9f, 1.0f, false},
        // r = 0.5625 * 0.8 / 0.6 = 0.75, past the ramp's end.
        {"faded out", 1, {0.8f, 0.0f, -0.6f}, 0.3f, 0.5f, false},
        {"no direction", 1, {nan, 0.0f, -1.0f}, 0.9f, 1.0f, false},
        {"fade start not finite", 1, {0.0f, 0.0f, -1.0f}, -inf, 1.0f, false},
        {"beyond any float, without fading", 1, {0.7f, 0.0f, -0.7f}, 0.7f, 0.7f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFrameState& fs = GRender.m_frameState;
        const Matrix saved = fs.m_views[ERV_Camera].m_viewProj[0];
        if (c.cameraPlane)
        {
            // w = 1e-33 of the depth: x / w overflows.
            Matrix& m = fs.m_views[ERV_Camera].m_viewProj[0];
            m = Matrix::Identity();
            m(0, 0) = 1e10f;
            m(2, 3) = -1e-33f;
            m(3, 3) = 0.0f;
            m(3, 0) = 0.0f;
        }
        fs.m_sunShaftsDrawn = 1;
        m_params->Set(
            [&](SSceneRenderParams& p)
            {
                p.m_sunShaftEnabled = c.enabled;
                p.m_sunShaftDirection = c.direction;
                p.m_sunShaftFadeStart = c.fadeStart;
                p.m_sunShaftFadeEnd = c.fadeEnd;
            });
        CDriverCallRecord record;
        GRender.DrawSunShafts(ESE_Left);
        fs.m_views[ERV_Camera].m_viewProj[0] = saved;
        EXPECT_EQ(fs.m_sunShaftsDrawn, 0);
        EXPECT_EQ(record.DrawCount(), 0u);
        EXPECT_TRUE(record.Markers().empty());
        EXPECT_TRUE(record.Passes().empty());
        if (!c.enabled)
        {
            EXPECT_TRUE(record.m_entries.empty()) << "a disabled pass touches no state";
        }
    }
}

// The blur spreads a lit texel both ways along both axes, keeps its light
// (the weights sum to 1), and takes nothing from outside its rectangle,
// where the target holds whatever an earlier pass left.
TEST_F(RenderSunShaftsGL, TheBlurSpreadsLightEvenlyAndReadsNothingOutsideItsRectangle)
{
    constexpr unsigned W = 100, H = 100;
    CRenderTargetOpenGL& target = GRender.m_renderTargets[RT_Temp13];
    const unsigned tw = target.GetWidth(), th = target.GetHeight();
    GGFXDriver.SetBlendState(BS_OPAQUE);
    GRender.SetRenderTargets(RT_Temp13, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, tw, th);
    GGFXDriver.ClearTargets(1, Vec4(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    const auto fill = [](unsigned x, unsigned y, unsigned w, unsigned h, float value)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(x), GLint(y), GLsizei(w), GLsizei(h));
        glClearColor(value, value, value, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    };
    fill(0, 0, W, H, 0.0f);
    fill(50, 50, 1, 1, 1.0f);

    // 1.5 pixels of a 1080-line picture at 720 lines: offsets of 1.47, 0.79
    // and 0.37 texels.
    GRender.m_frameState.m_renderHeight = 720;
    GRender.PPBlur(RT_Temp13, RT_Temp23, W, H, 1.5f, "Test");

    std::vector<float> out(size_t(W + 4) * (H + 4) * 4);
    GRender.SetRenderTargets(RT_Temp13, RT_None, RT_None, false);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W + 4, H + 4, GL_RGBA, GL_FLOAT, out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const auto at = [&](unsigned x, unsigned y) { return out[(size_t(y) * (W + 4) + x) * 4]; };

    float sum = 0.0f;
    for (unsigned y = 44; y <= 56; ++y)
        for (unsigned x = 44; x <= 56; ++x)
            sum += at(x, y);
    // RGB10_A2 keeps steps of 1 / 1023 per texel.
    EXPECT_NEAR(sum, 1.0f, 0.08f);
    for (unsigned d = 1; d <= 2; ++d)
    {
        EXPECT_GT(at(50 + d, 50), 0.005f) << "across, " << d;
        EXPECT_GT(at(50, 50 + d), 0.005f) << "down, " << d;
        EXPECT_NEAR(at(50 + d, 50), at(50 - d, 50), 2.0f / 1023.0f) << "across, " << d;
        EXPECT_NEAR(at(50, 50 + d), at(50, 50 - d), 2.0f / 1023.0f) << "down, " << d;
    }
    // The last row and column of the rectangle lie next to white texels.
    for (unsigned i = 0; i < W; i += 9)
    {
        EXPECT_NEAR(at(W - 1, i), 0.0f, 1e-3f) << "last column, row " << i;
        EXPECT_NEAR(at(i, H - 1), 0.0f, 1e-3f) << "last row, column " << i;
    }
    EXPECT_NEAR(at(W + 2, 10), 1.0f, 1e-3f) << "outside the rectangle nothing is drawn";
}
} // namespace
} // namespace SunShaftsGLTest

namespace SampleLevelTest
{
namespace
{
class SunShaftsOnSampleLevel : public SampleLevelGL
{
protected:
    void SetUp() override
    {
        SampleLevelGL::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_shaders = std::make_unique<SunShaftsGLTest::CSunShaftShaders>();
        ASSERT_TRUE(m_shaders->Complete()) << "sun-shaft programs missing from the sample shaders";
        m_params = std::make_unique<SunShaftsGLTest::CSunShaftParams>();
        // The white "blank_d" as the sun texture: the disc alone shapes the mask.
        const CTextureRes* white = GResourceSystem.m_systemTextures[9];
        ASSERT_TRUE(white && white->IsGPULoaded());
        const uint16_t sunTexture = white->GetRenderObjectIndex();
        m_params->Set(
            [&](SSceneRenderParams& p)
            {
                p.m_sunShaftEnabled = 1;
                p.m_sunShaftDecay = 0.9f;
                // What the scripts' colour setter writes for white at intensity 1.
                p.m_sunShaftColor = Vec4(4.0f, 4.0f, 4.0f, 4.0f);
                p.m_sunShaftSunSize = SunSize;
                p.m_sunShaftFadeStart = 0.9f;
                p.m_sunShaftFadeEnd = 1.0f;
                p.m_sunShaftSunTextureId = sunTexture;
            });
    }
    void TearDown() override
    {
        m_params.reset();
        m_shaders.reset();
        SampleLevelGL::TearDown();
    }

    // The shafts of a frame with the sun seen through the world point
    // (whatever lies beyond it: the pass works on the screen alone).
    std::vector<float> DrawShafts(const Vec3& through)
    {
        const Vec3 camera = m_scene.m_text.m_camera.m_position;
        const Vec3 d = through + camera * -1.0f;
        const Vec3 direction = d * (1.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
        m_params->Set([&](SSceneRenderParams& p) { p.m_sunShaftDirection = direction; });
        DrawFrame();
        return ReadTarget(RT_Lighting);
    }

    // A full-size pixel's place in the half-size result.
    static SPixelAt Half(SPixelAt at) { return {at.x / 2, at.y / 2}; }

    static constexpr float SunSize = 12.0f;
    std::unique_ptr<SunShaftsGLTest::CSunShaftShaders> m_shaders;
    std::unique_ptr<SunShaftsGLTest::CSunShaftParams> m_params;
};

TEST_F(SunShaftsOnSampleLevel, ShaftsBrightenAroundTheSunOverTheLitFloorOnly)
{
    const CProbe probe(*m_world->GetCamera());
    const Vec3 openFloor(-4.5f, 0.0f, -3.0f);
    const std::vector<float> shafts = DrawShafts(openFloor);
    EXPECT_EQ(GRender.m_frameState.m_sunShaftsDrawn, 1);

    // The disc is 1 / 12 of the width across; the farthest sample from a
    // pixel lies an eighth of the way from the sun, so light reaches about
    // eight radii out.
    const SPixelAt sun = Half(probe.At(openFloor));
    const unsigned radius = Width / 2 / unsigned(SunSize) / 2;
    const float* atSun = PixelOf(shafts, sun);
    const float* besideDisc = PixelOf(shafts, {sun.x + 2 * radius, sun.y});
    const float* belowDisc = PixelOf(shafts, {sun.x, sun.y - 2 * radius});
    const SPixelAt far = Half(probe.At(Vec3(4.5f, 0.0f, -3.0f)));
    ASSERT_GT(far.x - sun.x, 10 * radius) << "the far point must lie out of reach";
    const float* farAway = PixelOf(shafts, far);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_GT(atSun[c], 0.05f) << "at the sun, channel " << c;
        EXPECT_GT(besideDisc[c], 0.01f) << "beside the disc, channel " << c;
        EXPECT_GT(belowDisc[c], 0.01f) << "below the disc, channel " << c;
        EXPECT_LT(besideDisc[c], atSun[c]) << "the shafts fade away from the sun, channel " << c;
        EXPECT_NEAR(farAway[c], 0.0f, 1e-3f) << "far from the sun, channel " << c;
    }

    // Above the horizon nothing is drawn behind the sun: the mask is dark
    // and so are the shafts, though the pass ran.
    const Vec3 camera = m_scene.m_text.m_camera.m_position;
    const Vec3 sky = camera + Vec3(0.0f, 0.0f, 10.0f);
    const std::vector<float> dark = DrawShafts(sky);
    EXPECT_EQ(GRender.m_frameState.m_sunShaftsDrawn, 1);
    const float* atDarkSun = PixelOf(dark, Half(probe.At(sky)));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(atDarkSun[c], 0.0f, 1e-3f) << "a sun over the dark sky, channel " << c;
}
} // namespace
} // namespace SampleLevelTest
