// SSAO on the device: the chain's passes recorded call by call (targets,
// the parity swap of the history targets, the textures of the temporal pass
// and every pass's constants), the history factor against the frame time,
// and on the sample level the occlusion image itself: darker in the crease
// where a crate meets the floor than on open floor, written only where the
// stencil is 1, and not touched at all with r_ssao off.
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLObjects.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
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
#include <memory>
#include <utility>
#include <vector>

namespace SSAOGLTest
{
namespace
{
// The chain's programs in the resource system's slots for the scope, as the
// game's start puts them there.
class CSSAOShaders : public SampleShaders::CScopedSlots
{
public:
    CSSAOShaders()
    {
        CResourceSystem& s = GResourceSystem;
        Install(&s.m_ssaoDepthDownsampleShader, "ppSSAODepthDownsample");
        Install(&s.m_ssaoShader, "ppSSAO");
        Install(&s.m_ssaoTemporalShader, "ppSSAOTemporal");
        Install(&s.m_ssaoBlurShaders[0], "ppSSAOBlur");
        Install(&s.m_ssaoUpsampleShader, "ppSSAOUpsample");
    }
};

// One pass of the chain as the driver saw it: the colour and depth targets,
// the textures bound per pixel slot, and the slot-1 constants of its draw.
struct SPass
{
    uint32_t m_colour = RT_None;
    uint32_t m_depth = RT_None;
    int64_t m_flag = 0;
    int64_t m_viewport[4] = {-1, -1, -1, -1};
    bool m_resolvedDepth = false;
    const void* m_textures[17] = {};
    std::vector<Vec4> m_consts;
    unsigned m_draws = 0;
};

std::vector<SPass> PassesOf(const CDriverCallRecord& record)
{
    std::vector<SPass> passes;
    for (const auto& entry : record.m_entries)
    {
        const SDriverCall& call = entry.m_call;
        if (call.m_kind == SDriverCall::SetTargets)
        {
            passes.emplace_back();
            passes.back().m_colour = CDriverCallRecord::TargetIndex(call.m_objects[0]);
            passes.back().m_depth = CDriverCallRecord::TargetIndex(call.m_objects[2]);
            passes.back().m_flag = call.m_values[0];
            continue;
        }
        if (passes.empty())
            continue;
        SPass& pass = passes.back();
        if (call.m_kind == SDriverCall::PSTexture && call.m_values[0] < 17)
            pass.m_textures[call.m_values[0]] = call.m_objects[0];
        else if (call.m_kind == SDriverCall::Viewport)
            std::copy(call.m_values, call.m_values + 4, pass.m_viewport);
        else if (call.m_kind == SDriverCall::ResolveDepth)
            pass.m_resolvedDepth = true;
        else if (call.m_kind == SDriverCall::ConstantBuffer && call.m_values[0] == CB_OBJECT)
        {
            pass.m_consts.resize(entry.m_data.size() / sizeof(Vec4));
            std::memcpy(pass.m_consts.data(), entry.m_data.data(), pass.m_consts.size() * sizeof(Vec4));
        }
        else if (call.m_kind == SDriverCall::Draw)
            ++pass.m_draws;
    }
    return passes;
}

void ExpectVec4(const Vec4& actual, const Vec4& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what << ".x";
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what << ".y";
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what << ".z";
    EXPECT_NEAR(actual.w, expected.w, 1e-5f) << what << ".w";
}

// The 2D texture bound to a pixel slot's unit, 0 for none.
GLint BoundTexture(unsigned slot)
{
    GLint name = 0;
    glActiveTexture(GL_TEXTURE0 + slot);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

Matrix Projection(float fovScale)
{
    const float n = 0.1f, f = 100.0f;
    Matrix p = {};
    p(0, 0) = fovScale * 720.0f / 1280.0f;
    p(1, 1) = fovScale;
    p(2, 2) = f / (n - f);
    p(2, 3) = -1.0f;
    p(3, 2) = n * f / (n - f);
    return p;
}

Matrix Translation(float x, float y, float z)
{
    Matrix m = Matrix::Identity();
    m(3, 0) = x;
    m(3, 1) = y;
    m(3, 2) = z;
    return m;
}

Matrix Inverse(const Matrix& m)
{
    Matrix out;
    Math::MatInverseFull(&out, m);
    return out;
}

class RenderSSAOGL : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        m_grab = std::make_unique<CGLContextGrab>();
        m_shaders = std::make_unique<SSAOGLTest::CSSAOShaders>();
        ASSERT_TRUE(m_shaders->Complete()) << "SSAO programs missing from the sample shaders";
        m_savedFrame = GRender.m_frameState;
        m_savedParams = GRender.GetReadList().m_sceneParams;
        m_savedDelta = GRender.GetReadList().m_frameDelta;
        m_savedParity = GRender.m_ssaoFrameParity;
        m_savedPrev = GRender.m_ssaoPrevViewProj;
        SetCamera(Matrix::Identity());
    }
    void TearDown() override
    {
        if (m_grab)
        {
            GRender.GetReadList().m_sceneParams = m_savedParams;
            GRender.GetReadList().m_frameDelta = m_savedDelta;
            GRender.m_frameState = m_savedFrame;
            GRender.m_ssaoFrameParity = m_savedParity;
            GRender.m_ssaoPrevViewProj = m_savedPrev;
            GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
            m_shaders.reset();
            m_grab.reset();
        }
        CGlobalStateTest::TearDown();
    }

    // The camera view with the projection of the test and the view given.
    static void SetCamera(const Matrix& view)
    {
        SRenderView& camera = GRender.m_frameState.m_views[ERV_Camera];
        for (unsigned e = 0; e < ESM_Count; ++e)
        {
            camera.m_proj[e] = Projection(1.0f + 0.5f * e);
            camera.m_invProj[e] = Inverse(camera.m_proj[e]);
            camera.m_viewProj[e] = view * camera.m_proj[e];
            camera.m_invViewProj[e] = Inverse(camera.m_viewProj[e]);
        }
    }

    std::vector<SPass> Run(EStereoEye eye)
    {
        CDriverCallRecord record;
        GRender.PPSSAO(eye);
        m_markers = record.Markers();
        return PassesOf(record);
    }

    static const void* Texture(uint32_t target) { return GRender.m_renderTargets[target].GetTexture(); }

    std::unique_ptr<CGLContextGrab> m_grab;
    std::unique_ptr<CSSAOShaders> m_shaders;
    CFrameState m_savedFrame;
    SSceneRenderParams m_savedParams;
    float m_savedDelta = 0.0f;
    uint32_t m_savedParity = 0;
    Matrix m_savedPrev;
    std::vector<std::string> m_markers;
};

TEST_F(RenderSSAOGL, PassesWriteTheirTargetsAndTheHistorySwapsOnlyWithTemporalOn)
{
    const struct
    {
        const char* name;
        int temporal;
        uint32_t startParity;
        uint32_t parity;
        std::vector<uint32_t> colours; // colour target of each pass
    } cases[] = {
        {"off", 0, 0, 0, {RT_SSAODepth0, RT_Half18, RT_Half20, RT_Half21, RT_SSAOResult}},
        {"off after a parity of 1", 0, 1, 0, {RT_SSAODepth0, RT_Half18, RT_Half20, RT_Half21, RT_SSAOResult}},
        {"on from 0", 1, 0, 1, {RT_SSAODepth1, RT_Half20, RT_Half19, RT_Half20, RT_Half21, RT_SSAOResult}},
        {"on from 1", 1, 1, 0, {RT_SSAODepth0, RT_Half20, RT_Half18, RT_Half20, RT_Half21, RT_SSAOResult}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VSSAOTemporalEnabled.Set(c.temporal);
        GRender.m_ssaoFrameParity = c.startParity;
        const std::vector<SPass> passes = Run(ESE_Left);
        EXPECT_EQ(GRender.m_ssaoFrameParity, c.parity);
        ASSERT_EQ(passes.size(), c.colours.size());
        for (size_t i = 0; i < passes.size(); ++i)
        {
            EXPECT_EQ(passes[i].m_colour, c.colours[i]) << "pass " << i;
            EXPECT_EQ(passes[i].m_draws, 1u) << "pass " << i;
            // Each pass covers its whole target, half size but for the
            // upsample; only the depth downsample binds with the flag.
            const CRenderTargetOpenGL& target = GRender.m_renderTargets[c.colours[i]];
            const int64_t viewport[4] = {0, 0, target.GetWidth(), target.GetHeight()};
            EXPECT_TRUE(std::equal(viewport, viewport + 4, passes[i].m_viewport)) << "pass " << i;
            EXPECT_EQ(passes[i].m_flag, i == 0 ? 1 : 0) << "pass " << i;
        }
        EXPECT_EQ(GRender.m_renderTargets[passes.back().m_colour].GetWidth(), GRender.m_outputWidth);
        EXPECT_EQ(GRender.m_renderTargets[passes[0].m_colour].GetWidth(), GRender.m_outputWidth / 2);
        // The slots the chain reads its own targets from are emptied, so no
        // later pass draws into a bound texture; the half depth (slot 15)
        // and the normals (slot 12) stay.
        for (unsigned slot = 0; slot < 4; ++slot)
            EXPECT_EQ(BoundTexture(slot), 0) << "slot " << slot;
        EXPECT_NE(BoundTexture(15), 0);
        // Only the upsample binds the full depth-stencil target (for its
        // stencil); the rest draw without depth.
        for (size_t i = 0; i + 1 < passes.size(); ++i)
            EXPECT_EQ(passes[i].m_depth, uint32_t(RT_None)) << "pass " << i;
        EXPECT_EQ(passes.back().m_depth, uint32_t(RT_DepthStencil));

        std::vector<std::string> expectedMarkers = {"SSAO"};
        if (c.temporal)
        {
            expectedMarkers.push_back("SSAO temporal");
            // The history of the previous call, this call's raw occlusion
            // and depth.
            const SPass& temporal = passes[2];
            const uint32_t q = c.startParity;
            EXPECT_EQ(temporal.m_textures[0], Texture(RT_Half18 + q));
            EXPECT_EQ(temporal.m_textures[1], Texture(RT_Half20));
            EXPECT_EQ(temporal.m_textures[2], Texture(RT_SSAODepth0 + q));
            EXPECT_EQ(temporal.m_textures[3], Texture(RT_SSAODepth0 + c.parity));
        }
        EXPECT_EQ(m_markers, expectedMarkers);
        // The blur reads the pass before it; the upsample the blurred image
        // and the half depth of this call.
        const SPass& blurX = passes[passes.size() - 3];
        EXPECT_EQ(blurX.m_textures[0], Texture(c.colours[passes.size() - 4]));
        const SPass& upsample = passes.back();
        EXPECT_EQ(upsample.m_textures[0], Texture(RT_DepthStencil));
        EXPECT_EQ(upsample.m_textures[1], Texture(c.colours[0]));
        EXPECT_EQ(upsample.m_textures[2], Texture(RT_Half21));
    }
    VSSAOTemporalEnabled.Set(0);
}

TEST_F(RenderSSAOGL, EveryPassGetsItsConstants)
{
    VSSAOTemporalEnabled.Set(1);
    VSSAOMaxRadius.Set(0.08f);
    VSSAODistanceScaleBias.Set(0.002f);
    VSSAOConstantBias.Set(0.03f);
    VSSAOUpsampleDiffsSumWeightThreshold.Set(0.07f);
    VSSAOTemporalFadeSpeed.Set(0.01f);
    GRender.GetReadList().m_frameDelta = 0.002f;
    float* params = GRender.GetReadList().m_sceneParams.m_ssaoParams;
    params[0] = 0.6f, params[1] = 0.8f, params[2] = 1.5f, params[3] = 0.2f;

    // The previous call saw the camera 1 m to the left: the reprojection is
    // this frame's inverse view-projection times that one.
    const Matrix before = Translation(1.0f, 0.0f, 0.0f);
    SetCamera(before);
    GRender.m_ssaoPrevViewProj = Matrix::Identity();
    GRender.m_ssaoFrameParity = 0;
    Run(ESE_Left);
    const Matrix previous = GRender.m_frameState.m_views[ERV_Camera].m_viewProj[0];
    EXPECT_EQ(std::memcmp(&GRender.m_ssaoPrevViewProj, &previous, sizeof(Matrix)), 0);
    SetCamera(Matrix::Identity());
    // Eye 1: its own inverse projection except in the temporal pass.
    const std::vector<SPass> passes = Run(ESE_Right);
    ASSERT_EQ(passes.size(), 6u);

    const SRenderView& camera = GRender.m_frameState.m_views[ERV_Camera];
    const Matrix& p = camera.m_invProj[1];
    const Matrix& p0 = camera.m_invProj[0];
    const Matrix m = camera.m_invViewProj[0] * previous;
    const float ws = float(GRender.m_renderTargets[RT_DepthStencil].GetWidth());
    const float hs = float(GRender.m_renderTargets[RT_DepthStencil].GetHeight());
    const float hw = float(GRender.m_outputWidth / 2), hh = float(GRender.m_outputHeight / 2);
    const float vw = float(GRender.m_renderWidth / 2), vh = float(GRender.m_renderHeight / 2);
    const float halfW = float(GRender.m_renderTargets[RT_Half21].GetWidth());
    const float halfH = float(GRender.m_renderTargets[RT_Half21].GetHeight());
    const float k = std::pow(0.99f, 500.0f * 0.002f);

    const struct
    {
        const char* name;
        size_t pass;
        std::vector<Vec4> consts; // after the texture rectangle's transform, if any
        size_t skip;
    } cases[] = {
        {"depth downsample", 0, {{ws, hs, -p(2, 3), -p(3, 3)}}, 1},
        {"occlusion",
         1,
         {{1.0f / hw, 1.0f / hh, -2.0f * p(0, 0) / vw, 2.0f * p(1, 1) / vh},
          {-2.0f * p(0, 0) * hw / vw, 2.0f * p(1, 1) * hh / vh, p(0, 0), -p(1, 1)},
          {0.08f, 0.08f * hw / hh, -0.6f, 0.002f},
          {-0.03f, 0.8f / 16.0f, 1.5f, 0.2f}},
         1},
        {"temporal",
         2,
         {{-1.0f / p0(2, 3), -p0(3, 3) / p0(2, 3), -p0(2, 3), -p0(3, 3)},
          {k, 0.0f, 0.0f, 0.0f},
          {m(0, 0), m(1, 0), m(2, 0), m(3, 0)},
          {m(0, 1), m(1, 1), m(2, 1), m(3, 1)},
          {m(0, 2), m(1, 2), m(2, 2), m(3, 2)},
          {m(0, 3), m(1, 3), m(2, 3), m(3, 3)}},
         0},
        {"blur x", 3, {{1.0f / halfW, 0.0f, 0.0f, 0.0f}}, 1},
        {"blur y", 4, {{0.0f, 1.0f / halfH, 0.0f, 0.0f}}, 1},
        {"upsample",
         5,
         {{0.5f / halfW, 0.5f / halfH, -0.5f / halfW, 0.5f / halfH}, {-p(2, 3), -p(3, 3), 0.07f, 0.0f}},
         1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Vec4>& got = passes[c.pass].m_consts;
        ASSERT_EQ(got.size(), c.skip + c.consts.size());
        for (size_t i = 0; i < c.consts.size(); ++i)
            ExpectVec4(got[c.skip + i], c.consts[i], ("c" + std::to_string(i)).c_str());
    }
    // The temporal pass draws without texture rectangles; the downsample's
    // rectangle is the source moved half a texel towards the origin.
    const Vec4& rect = passes[0].m_consts[0];
    ExpectVec4(rect, {0.5f, 0.5f, 0.5f - 0.5f / ws, 0.5f - 0.5f / hs}, "downsample rectangle");
    VSSAOTemporalEnabled.Set(0);
}

// The temporal pass takes a world point's history from where the previous
// camera saw it: a dark mark at the point's previous pixel shows up at its
// pixel now (the history weight is 1 in a paused frame).
TEST_F(RenderSSAOGL, TheTemporalPassFindsTheHistoryWhereThePreviousCameraSawThePoint)
{
    CRenderTargetOpenGL& prevOcclusion = GRender.m_renderTargets[RT_Half18];
    const unsigned w = prevOcclusion.GetWidth(), h = prevOcclusion.GetHeight();
    // Rows counted from the bottom of the target go down the picture.
    const auto pixelOf = [&](const Matrix& viewProj, const Vec3& world)
    {
        const Vec4 clip = viewProj.Transform(Vec4(world, 1.0f));
        return std::pair<int, int>(int((clip.x / clip.w * 0.5f + 0.5f) * float(w)),
                                   int((0.5f - clip.y / clip.w * 0.5f) * float(h)));
    };
    // In the chain the temporal pass keeps the occlusion pass's blend and
    // rasterizer states; alone, it gets them here (the blend state also
    // lets the clears below write colour).
    GGFXDriver.SetBlendState(BS_OPAQUE);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
    const auto fill = [](ERenderTargets target, float value)
    {
        GRender.SetRenderTargets(target, RT_None, RT_None, false);
        GGFXDriver.SetViewport(0, 0, GRender.m_renderTargets[target].GetWidth(),
                               GRender.m_renderTargets[target].GetHeight());
        GGFXDriver.ClearTargets(1, Vec4(value, value, value, 1.0f), 1.0f, 0);
    };

    // A wall 10 m in front of both cameras; the previous one stood 2 m to
    // the left and 1.5 m higher.
    SetCamera(Matrix::Identity());
    const SRenderView& camera = GRender.m_frameState.m_views[ERV_Camera];
    const Matrix previous = Translation(2.0f, -1.5f, 0.0f) * camera.m_proj[0];
    const Vec3 point(1.0f, 0.5f, -10.0f);
    const auto [px, py] = pixelOf(previous, point);
    const auto [cx, cy] = pixelOf(camera.m_viewProj[0], point);
    ASSERT_GT(std::abs(px - cx) + std::abs(py - cy), 20) << "the mark must move";

    fill(RT_SSAODepth0, -10.0f);
    fill(RT_SSAODepth1, -10.0f);
    fill(RT_Half20, 1.0f);
    fill(RT_Half18, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(px - 4, py - 4, 9, 9);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    GRender.GetReadList().m_frameDelta = 0.0f;
    const Matrix reprojection = camera.m_invViewProj[0] * previous;
    GRender.PPSSAOTemporal(ESE_Left, RT_Half21, RT_Half18, RT_Half20, RT_SSAODepth0, RT_SSAODepth1, reprojection);

    std::vector<float> out(size_t(w) * h * 4);
    GGFXDriver.SetTargets(&GRender.m_renderTargets[RT_Half21], nullptr, nullptr, false);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, out.data());
    const auto at = [&](int x, int y) { return out[(size_t(y) * w + size_t(x)) * 4]; };
    EXPECT_NEAR(at(cx, cy), 0.0f, 0.01f) << "the mark at the point's pixel now";
    EXPECT_NEAR(at(px, py), 1.0f, 0.01f) << "the old place of the mark shows the wall";
}

TEST_F(RenderSSAOGL, TheHistoryFactorFollowsTheFrameTime)
{
    VSSAOTemporalEnabled.Set(1);
    const struct
    {
        float fadeSpeed, frameDelta, k;
    } cases[] = {
        {0.01f, 0.002f, 0.99f}, {0.01f, 0.01f, std::pow(0.99f, 5.0f)},
        {0.01f, 0.0f, 1.0f},                          // paused
        {0.0f, 0.002f, 0.99f},                        // f clamped to 0.99
        {-3.0f, 0.002f, 0.99f}, {0.5f, 0.002f, 0.5f}, // f clamped to 0.5
        {0.9f, 0.004f, 0.25f},  {0.2f, 0.004f, 0.64f},
    };
    for (const auto& c : cases)
    {
        VSSAOTemporalFadeSpeed.Set(c.fadeSpeed);
        GRender.GetReadList().m_frameDelta = c.frameDelta;
        const std::vector<SPass> passes = Run(ESE_Left);
        ASSERT_EQ(passes.size(), 6u);
        ASSERT_GE(passes[2].m_consts.size(), 2u);
        EXPECT_NEAR(passes[2].m_consts[1].x, c.k, 1e-5f) << "fade " << c.fadeSpeed << ", delta " << c.frameDelta;
    }
    VSSAOTemporalFadeSpeed.Set(0.01f);
    VSSAOTemporalEnabled.Set(0);
}
// The depth copy's program in its slot for the scope.
class CDownsampleShader
{
public:
    CDownsampleShader()
        : m_saved(GResourceSystem.m_downsampleShaders[0])
    {
        GResourceSystem.m_downsampleShaders[0] = SampleShaders::Get("downsample");
    }
    ~CDownsampleShader() { GResourceSystem.m_downsampleShaders[0] = m_saved; }
    CDownsampleShader(const CDownsampleShader&) = delete;
    CDownsampleShader& operator=(const CDownsampleShader&) = delete;
    bool Loaded() const { return GResourceSystem.m_downsampleShaders[0] != nullptr; }

private:
    CShaderRes* m_saved;
};

TEST_F(RenderSSAOGL, DownsampleDepthDrawsDepthOnlyIntoTheHalfSizeDepthTarget)
{
    const CDownsampleShader shader;
    ASSERT_TRUE(shader.Loaded());
    GRender.m_frameState.m_outputWidth = 1280;
    GRender.m_frameState.m_outputHeight = 720;
    CDriverCallRecord record;
    GRender.DownsampleDepth();

    EXPECT_EQ(record.Markers(), std::vector<std::string>{"Downsample depth"});
    const std::vector<SPass> passes = PassesOf(record);
    ASSERT_EQ(passes.size(), 1u);
    const SPass& pass = passes[0];
    EXPECT_EQ(pass.m_colour, uint32_t(RT_None));
    EXPECT_EQ(pass.m_depth, uint32_t(RT_DepthStencilHalf));
    EXPECT_EQ(pass.m_flag, 1);
    const int64_t viewport[4] = {0, 0, 640, 360};
    EXPECT_TRUE(std::equal(viewport, viewport + 4, pass.m_viewport));
    EXPECT_EQ(pass.m_draws, 1u);
    EXPECT_TRUE(pass.m_resolvedDepth);
    ASSERT_EQ(pass.m_consts.size(), 2u);
    ExpectVec4(pass.m_consts[1], {0.5f / 1280.0f, 0.5f / 720.0f, -0.5f / 1280.0f, 0.5f / 720.0f}, "c0");
    // Depth only: no colour channel written, depth always written.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0] || mask[1] || mask[2] || mask[3]);
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_TRUE(depthWrite);
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_ALWAYS);
}

// A full-size depth of distinct values whose nearest lies at a different
// corner from block to block: each half-size pixel holds the nearest of its
// 2 x 2 block, rows included (a flipped or shifted copy reads other blocks).
TEST_F(RenderSSAOGL, DownsampleDepthKeepsTheNearestDepthOfEachBlock)
{
    const CDownsampleShader shader;
    ASSERT_TRUE(shader.Loaded());
    constexpr unsigned W = 1280, H = 720;
    GRender.m_frameState.m_outputWidth = W;
    GRender.m_frameState.m_outputHeight = H;
    CRenderTargetOpenGL& full = GRender.m_renderTargets[RT_DepthStencil];
    CRenderTargetOpenGL& half = GRender.m_renderTargets[RT_DepthStencilHalf];
    ASSERT_EQ(full.GetWidth(), W);
    ASSERT_EQ(full.GetHeight(), H);
    ASSERT_EQ(half.GetWidth(), W / 2);
    ASSERT_EQ(half.GetHeight(), H / 2);

    // 24-bit depth over 8-bit stencil, rows from the bottom.
    const auto depthAt = [](unsigned x, unsigned y) { return ((x * 7u + y * 13u) % 23u + 1u) * 0x10000u + x + y; };
    std::vector<uint32_t> source(size_t(W) * H);
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x)
            source[size_t(y) * W + x] = depthAt(x, y) << 8 | 1u;
    GLTexture* fullTexture = full.GetTexture();
    glBindTexture(GL_TEXTURE_2D, fullTexture->m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, source.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    GGFXDriver.SetPSTexture(15, fullTexture);
    GRender.DownsampleDepth();
    GGFXDriver.UnbindPSTexture(15);

    std::vector<uint32_t> result(size_t(W / 2) * (H / 2), 0);
    GGFXDriver.SetTargets(nullptr, nullptr, &half, false);
    glReadPixels(0, 0, W / 2, H / 2, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, result.data());
    GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
    unsigned wrong = 0;
    for (unsigned y = 0; y < H / 2 && wrong < 5; ++y)
        for (unsigned x = 0; x < W / 2 && wrong < 5; ++x)
        {
            const uint32_t nearest = std::min({depthAt(2 * x, 2 * y), depthAt(2 * x + 1, 2 * y),
                                               depthAt(2 * x, 2 * y + 1), depthAt(2 * x + 1, 2 * y + 1)});
            const uint32_t got = result[size_t(y) * (W / 2) + x] >> 8;
            // One step of 24 bits for the float round trip.
            if (got + 1 < nearest || got > nearest + 1)
            {
                ++wrong;
                ADD_FAILURE() << "half pixel " << x << ", " << y << ": " << got << ", nearest " << nearest;
            }
        }
}
} // namespace
} // namespace SSAOGLTest

namespace SampleLevelTest
{
namespace
{
// A crate's front face meets the floor along z = -0.5; the open floor is far
// from every crate.
const Vec3 FloorAtCrease(-2.0f, 0.0f, -0.56f);
const Vec3 OpenFloor(-4.5f, 0.0f, -3.0f);
const Vec3 Sky(-2.0f, 5.0f, -1.5f);

float Occlusion(const std::vector<float>& pixels, const CProbe& probe, const Vec3& point)
{
    return PixelOf(pixels, probe.At(point))[0];
}

void FillSSAOResult(float value)
{
    CGLContextGrab grab;
    GRender.SetRenderTargets(RT_SSAOResult, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, Width, Height);
    GGFXDriver.ClearTargets(1, Vec4(value, value, value, 1.0f), 1.0f, 0);
    GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
}

TEST_F(SampleLevelGL, SSAODarkensTheCreaseAndWritesOnlyStencilledPixels)
{
    const SSAOGLTest::CSSAOShaders shaders;
    ASSERT_TRUE(shaders.Complete());
    VSSAO.Set(1);
    FillSSAOResult(0.25f);
    DrawFrame();
    const CProbe probe(*m_world->GetCamera());
    const std::vector<float> result = ReadTarget(RT_SSAOResult);
    const float crease = Occlusion(result, probe, FloorAtCrease);
    const float open = Occlusion(result, probe, OpenFloor);
    EXPECT_NEAR(open, 1.0f, 0.05f) << "open floor is not occluded";
    EXPECT_LT(crease, open - 0.1f) << "the crease is darker than open floor";
    // Nothing is drawn into the sky, so its stencil is not 1: the pixel
    // keeps what the target held.
    EXPECT_NEAR(Occlusion(result, probe, Sky), 0.25f, 0.01f);
}

// The compose pass takes the occlusion into the picture: with r_ssao off
// ("blank_d" in slot 10) a floor pixel is the floor's colour times the
// light there; with it on the crease is darker than that and open floor
// stays as it was.
TEST_F(SampleLevelGL, OcclusionDarkensTheComposedCreaseAndLeavesOpenFloor)
{
    const CProbe probe(*m_world->GetCamera());
    const Vec3 floorColour(140.0f / 255.0f, 140.0f / 255.0f, 128.0f / 255.0f);
    std::vector<float> compose[2];
    for (int ssao : {0, 1})
    {
        VSSAO.Set(ssao);
        DrawFrame();
        compose[ssao] = ReadTarget(RT_Compose);
        if (ssao == 0)
        {
            const std::vector<float> lighting = ReadTarget(RT_Lighting);
            for (const Vec3& point : {FloorAtCrease, OpenFloor})
            {
                const float* light = PixelOf(lighting, probe.At(point));
                const float* pixel = PixelOf(compose[0], probe.At(point));
                for (int c = 0; c < 3; ++c)
                {
                    ASSERT_GT(light[c], 0.05f) << "the floor at " << point.x << ", " << point.z << " is lit";
                    // RGB10_A2: steps of 1 / 1023.
                    EXPECT_NEAR(pixel[c], std::min(floorColour[c] * light[c], 1.0f), 2.0f / 1023.0f)
                        << "r_ssao off, floor at " << point.x << ", " << point.z << ", channel " << c;
                }
            }
        }
    }
    const float* creaseOff = PixelOf(compose[0], probe.At(FloorAtCrease));
    const float* creaseOn = PixelOf(compose[1], probe.At(FloorAtCrease));
    const float* openOff = PixelOf(compose[0], probe.At(OpenFloor));
    const float* openOn = PixelOf(compose[1], probe.At(OpenFloor));
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_LT(creaseOn[c], creaseOff[c] * 0.9f) << "the crease is darker with r_ssao on, channel " << c;
        EXPECT_NEAR(openOn[c], openOff[c], openOff[c] * 0.05f + 2.0f / 1023.0f)
            << "open floor is the same with r_ssao on, channel " << c;
    }
    VSSAO.Set(1);
}

// Floor a metre or more from every crate looks the same with r_ssao on and
// off, within 2 %, wherever it lies on the screen (an occlusion estimate
// with a reach in screen units alone leaves shifted copies of every crate
// on the floor behind and beside it); along a crate's contact line it is
// darker.
TEST_F(SampleLevelGL, OcclusionDarkensOnlyNearOccluders)
{
    const CEntityCamera& camera = *m_world->GetCamera();
    const CProbe probe(camera);
    Matrix inverseViewProj;
    Math::MatInverseFull(&inverseViewProj, camera.GetView() * camera.GetProjection());
    // The crates' centres on the floor (y up), a metre across, and the
    // half of their diagonal.
    const Vec3 crates[] = {{-2.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 1.5f}, {2.5f, 0.0f, -0.5f}};
    const float crateReach = 0.71f;
    // Where a pixel's ray meets the floor's plane, or false.
    const auto floorPointOf = [&](unsigned x, unsigned y, Vec3& out)
    {
        const float cx = (float(x) + 0.5f) / float(Width) * 2.0f - 1.0f;
        const float cy = 1.0f - (float(y) + 0.5f) / float(Height) * 2.0f;
        const Vec4 nearPoint = inverseViewProj.Transform(Vec4(cx, cy, 0.0f, 1.0f));
        const Vec4 farPoint = inverseViewProj.Transform(Vec4(cx, cy, 1.0f, 1.0f));
        const Vec3 a(nearPoint.x / nearPoint.w, nearPoint.y / nearPoint.w, nearPoint.z / nearPoint.w);
        const Vec3 b(farPoint.x / farPoint.w, farPoint.y / farPoint.w, farPoint.z / farPoint.w);
        if (!(a.y > 0.0f && b.y < 0.0f))
            return false;
        out = a + (b - a) * (a.y / (a.y - b.y));
        return std::abs(out.x) < 7.5f && std::abs(out.z) < 7.5f;
    };

    std::vector<float> compose[2];
    std::vector<float> normals;
    for (int ssao : {0, 1})
    {
        VSSAO.Set(ssao);
        DrawFrame();
        compose[ssao] = ReadTarget(RT_Compose);
        if (ssao == 0)
            normals = ReadTarget(RT_Normals);
    }
    VSSAO.Set(1);

    const Vec3 floorNormal = probe.Encoded(Vec3(0.0f, 1.0f, 0.0f));
    unsigned compared = 0, changed = 0;
    for (unsigned y = 0; y < Height; ++y)
        for (unsigned x = 0; x < Width; ++x)
        {
            Vec3 point;
            if (!floorPointOf(x, y, point))
                continue;
            const float* normal = &normals[(size_t(y) * Width + x) * 4];
            if (std::abs(normal[0] - floorNormal.x) + std::abs(normal[1] - floorNormal.y) +
                    std::abs(normal[2] - floorNormal.z) >
                0.02f)
                continue; // a crate's face hides the floor here
            bool far = true;
            for (const Vec3& crate : crates)
                far = far && Vec3(point.x - crate.x, 0.0f, point.z - crate.z).Length() > crateReach + 1.0f;
            if (!far)
                continue;
            ++compared;
            const float* off = &compose[0][(size_t(y) * Width + x) * 4];
            const float* on = &compose[1][(size_t(y) * Width + x) * 4];
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && std::abs(on[c] - off[c]) <= off[c] * 0.02f + 2.0f / 1023.0f;
            if (!same && ++changed <= 5)
                ADD_FAILURE() << "open floor at " << point.x << ", " << point.z << " (pixel " << x << ", " << y
                              << "): " << on[0] << ", " << on[1] << ", " << on[2] << " with r_ssao on, " << off[0]
                              << ", " << off[1] << ", " << off[2] << " off";
        }
    EXPECT_GT(compared, Width * Height / 8) << "the floor must fill much of the picture";
    EXPECT_EQ(changed, 0u) << "of " << compared << " open floor pixels";

    // The first crate's front face meets the floor along z = -0.5.
    for (const float x : {-2.3f, -2.0f, -1.7f})
    {
        const float* off = PixelOf(compose[0], probe.At(Vec3(x, 0.0f, -0.56f)));
        const float* on = PixelOf(compose[1], probe.At(Vec3(x, 0.0f, -0.56f)));
        for (int c = 0; c < 3; ++c)
            EXPECT_LT(on[c], off[c] * 0.9f) << "the contact line at x = " << x << ", channel " << c;
    }
}

TEST_F(SampleLevelGL, WithSSAOOffTheChainDoesNotRun)
{
    const SSAOGLTest::CSSAOShaders shaders;
    VSSAO.Set(0);
    FillSSAOResult(0.5f);
    std::vector<std::string> markers;
    {
        CDriverCallRecord record;
        DrawFrame();
        markers = record.Markers();
    }
    VSSAO.Set(1);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), std::string("SSAO")), 0);
    const CProbe probe(*m_world->GetCamera());
    const std::vector<float> result = ReadTarget(RT_SSAOResult);
    EXPECT_NEAR(Occlusion(result, probe, FloorAtCrease), 0.5f, 0.01f);
    EXPECT_NEAR(Occlusion(result, probe, OpenFloor), 0.5f, 0.01f);
}
} // namespace
} // namespace SampleLevelTest
