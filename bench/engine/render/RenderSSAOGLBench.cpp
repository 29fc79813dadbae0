// The SSAO chain of one eye (depth downsample, occlusion, blur in two
// passes and the stencil-masked upsample, at 1280 x 720; also with the
// temporal pass) against one full-screen pass at the same size: a blit of a
// full-size target into the SSAO result. Timed to glFinish. The depth is
// cleared to a plane at half depth with stencil 1, so the upsample writes
// every pixel as the peer does: checked first (each side over a result
// cleared to a mark leaves no pixel at the mark), then both run interleaved
// in one process (bench/support/PeerPair.h).
//
// It opens the renderer's window and OpenGL context (1280 x 720, windowed),
// so it needs a display. Headless, run it through the GL tests' wrapper
// (from the source tree, after building the default tree):
//   tests/engine/render/RunWithDisplay.sh tests/engine/render/GLLeaks.supp
//   build/default/bench/engine/render/bench_engine_render_ssao_gl
// on one line. The programs come from the build's sample shader cache.

#include "bench/engine/render/BenchRenderer.h"
#include "bench/support/PeerPair.h"
#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "tests/engine/render/SampleShaders.h"
#include "tools/texwriter/TextureWriter.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr unsigned Width = 1280;
constexpr unsigned Height = 720;

// The chain's programs in the resource system's slots, as the game's start
// puts them there.
bool InstallSSAOShaders()
{
    struct
    {
        CShaderRes** slot;
        const char* path;
    } slots[] = {
        {&GResourceSystem.m_ssaoDepthDownsampleShader, "ppSSAODepthDownsample"},
        {&GResourceSystem.m_ssaoShader, "ppSSAO"},
        {&GResourceSystem.m_ssaoTemporalShader, "ppSSAOTemporal"},
        {&GResourceSystem.m_ssaoBlurShaders[0], "ppSSAOBlur"},
        {&GResourceSystem.m_ssaoUpsampleShader, "ppSSAOUpsample"},
    };
    for (const auto& s : slots)
        if (!(*s.slot = SampleShaders::Get(s.path)))
            return false;
    return true;
}

void UninstallSSAOShaders()
{
    GResourceSystem.m_ssaoDepthDownsampleShader = nullptr;
    GResourceSystem.m_ssaoShader = nullptr;
    GResourceSystem.m_ssaoTemporalShader = nullptr;
    GResourceSystem.m_ssaoBlurShaders[0] = nullptr;
    GResourceSystem.m_ssaoUpsampleShader = nullptr;
}

bool StartRenderer()
{
    if (!BenchRenderer::Start(Width, Height))
        return false;
    CGLContextGrab grab;
    if (!InstallSSAOShaders())
        return false;
    // A camera looking down -z and a depth plane with stencil 1 everywhere.
    SRenderView& camera = GRender.m_frameState.m_views[ERV_Camera];
    const float n = 0.1f, f = 100.0f;
    Matrix p = {};
    p(0, 0) = 0.5625f;
    p(1, 1) = 1.0f;
    p(2, 2) = f / (n - f);
    p(2, 3) = -1.0f;
    p(3, 2) = n * f / (n - f);
    for (unsigned e = 0; e < ESM_Count; ++e)
    {
        camera.m_proj[e] = camera.m_viewProj[e] = p;
        Math::MatInverseFull(&camera.m_invProj[e], p);
        camera.m_invViewProj[e] = camera.m_invProj[e];
    }
    GRender.SetRenderTargets(RT_None, RT_None, RT_DepthStencil, false);
    GGFXDriver.SetViewport(0, 0, Width, Height);
    GGFXDriver.ClearTargets(6, Vec4(0.0f, 0.0f, 0.0f, 0.0f), 0.99f, 1);
    GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
    return true;
}

void StopRenderer()
{
    {
        CGLContextGrab grab;
        UninstallSSAOShaders();
    }
    GJobSystem.Init();
    BenchRenderer::Stop();
    GJobSystem.Shutdown();
}

void Chain() { GRender.PPSSAO(ESE_Left); }

void FullScreenPass()
{
    const Rect whole = {0, 0, static_cast<int32_t>(Width), static_cast<int32_t>(Height)};
    GRender.Blit(RT_SSAOResult, RT_Normals, whole, false, BS_OPAQUE, "");
}

void ClearTarget(ERenderTargets target, float value)
{
    GGFXDriver.SetTargets(&GRender.m_renderTargets[target], nullptr, nullptr, false);
    GGFXDriver.SetViewport(0, 0, Width, Height);
    GGFXDriver.ClearTargets(1, Vec4(value, value, value, value), 0.0f, 0);
    GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
}

// Whether the pass writes every pixel of the SSAO result: over a result
// cleared to a mark (the blit's source cleared to another value), no pixel
// keeps the mark.
template <class FPass>
bool WritesWholeResult(FPass&& pass)
{
    constexpr float Mark = 0.25f;
    ClearTarget(RT_Normals, 0.75f);
    ClearTarget(RT_SSAOResult, Mark);
    pass();
    std::vector<float> red(size_t(Width) * Height);
    GGFXDriver.SetTargets(&GRender.m_renderTargets[RT_SSAOResult], nullptr, nullptr, false);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width, Height, GL_RED, GL_FLOAT, red.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
    for (float value : red)
        if (std::fabs(value - Mark) < 0.002f)
            return false;
    return true;
}

// range(0): 1 with the temporal pass.
void BM_SSAOChainVsFullScreenPass(benchmark::State& state)
{
    CGLContextGrab grab;
    VSSAOTemporalEnabled.Set(static_cast<int>(state.range(0)));
    GRender.GetReadList().m_frameDelta = 1.0f / 60.0f;
    if (PeerPair::SameResult(state, WritesWholeResult(Chain), "the chain leaves pixels of its result unwritten") &&
        PeerPair::SameResult(state, WritesWholeResult(FullScreenPass),
                             "the full-screen pass leaves pixels of the result unwritten"))
    {
        PeerPair::Run(
            state,
            []
            {
                Chain();
                glFinish();
            },
            []
            {
                FullScreenPass();
                glFinish();
            });
    }
    VSSAOTemporalEnabled.Set(0);
    GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
}
} // namespace

BENCHMARK(BM_SSAOChainVsFullScreenPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!StartRenderer())
    {
        std::fprintf(stderr, "no OpenGL device or no sample shaders\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    StopRenderer();
    benchmark::Shutdown();
    return 0;
}
