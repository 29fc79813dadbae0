// The sample level's frame with 1, 16 and 64 point lights against one
// full-screen pass at the same size; and the sample level's frame (its sun
// and lights plus four spots over the crates) with the sun's cascades, and
// with the four spots casting shadows from the crates, against the same
// frame without shadows: the frame as the game makes it (the
// world's gather, the hand-off, the render job with the normal pass, the
// deferred lights, the compose pass and the post-process copy), timed to
// glFinish, with the GL binds and state sets per frame ("gl_calls", counted
// at GLEW's entry points) beside the time. The peer is one full-screen blit
// of the compose target into the back buffer.
//
// It opens the renderer's window and OpenGL context (1280 x 720, windowed),
// so it needs a display. Headless, run it through the GL tests' wrapper
// (from the source tree, after building the default tree):
//   tests/engine/render/RunWithDisplay.sh tests/engine/render/GLLeaks.supp
//   build/default/bench/engine/render/bench_engine_sample_level_gl
// on one line.

#include "bench/engine/render/BenchRenderer.h"
#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "engine/render/SceneParams.h"
#include "tests/engine/render/GLCallCounter.h"
#include "tests/engine/render/SampleLevelScene.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/engine/render/ShadowedLevel.h"
#include "tests/support/TestWorld.h"
#include "tools/texwriter/TextureWriter.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace
{
constexpr unsigned Width = 1280;
constexpr unsigned Height = 720;

// Made in main: GBenchWorld is GWorld while the benches run (the render
// scene's jobs read it), and the scene's entities register with it.
CWorld* GBenchWorld = nullptr;
CSampleLevelScene* GScene = nullptr;

// The level's lights replaced by n point lights of range 2 on a grid over
// the middle of the floor.
void PlaceLevel(unsigned lights)
{
    {
        CGLContextGrab grab;
        GScene->m_level.Destroy();
    }
    SLevel level = GScene->m_text;
    level.m_lights.Clear();
    const unsigned side = lights <= 1 ? 1 : lights <= 16 ? 4 : 8;
    for (unsigned i = 0; i < lights; ++i)
    {
        SLevelLight light;
        const float step = side > 1 ? 8.0f / static_cast<float>(side - 1) : 0.0f;
        light.m_position =
            Vec3(-4.0f + step * static_cast<float>(i % side), 1.5f, -4.0f + step * static_cast<float>(i / side));
        light.m_range = 2.0f;
        light.m_innerRange = 0.5f;
        level.m_lights.PushBack(light);
    }
    CGLContextGrab grab;
    GScene->m_level.Create(level);
    GScene->m_level.PlaceInto(*GBenchWorld, static_cast<float>(Width) / Height);
}

void DrawFrame()
{
    GBenchWorld->PausedTick();
    GBenchWorld->RunGatherRenderListJobs(0, true);
    GBenchWorld->WaitForGatherRenderListJobs(0, true);
    GRender.DrawScene(false);
    GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
}

void BM_SampleLevelFrame(benchmark::State& state)
{
    PlaceLevel(static_cast<unsigned>(state.range(0)));
    for (int frame = 0; frame < 50 && !GScene->Loaded(); ++frame)
        DrawFrame();
    DrawFrame();
    GLCallCounter::Install();
    int64_t calls = 0;
    for (auto _ : state)
    {
        GLCallCounter::Reset();
        DrawFrame();
        {
            CGLContextGrab grab;
            glFinish();
        }
        calls += BenchRenderer::CountedCalls();
    }
    GLCallCounter::Uninstall();
    state.counters["gl_calls"] = benchmark::Counter(static_cast<double>(calls) / state.iterations());
}

// The frame without shadows (0), with the sun's cascades (1) and with four
// shadow-casting spots (2).
// A frame with the sun as the shell makes it: the scene parameters' tick and
// the cascade fit, then the gather with the scene parameters' copy.
void DrawSunFrame()
{
    GSceneParams.Tick();
    GBenchWorld->PausedTick();
    GBenchWorld->RunGatherRenderListJobs(0, true);
    GBenchWorld->WaitForGatherRenderListJobs(0, true);
    GSceneParams.GatherRenderList(false);
    GRender.DrawScene(false);
    GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
}

void BM_SampleLevelShadows(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    {
        CGLContextGrab grab;
        GScene->m_level.Destroy();
        GScene->m_level.Create(GScene->m_text);
        GScene->m_level.PlaceInto(*GBenchWorld, static_cast<float>(Width) / Height);
    }
    SetSun(GScene->m_text);
    std::vector<std::pair<CShaderRes**, CShaderRes*>> slots;
    const char* const spotShaders[2] = {"deferredLight//SPOTLIGHT//DYNAMIC_SHADOWS",
                                        "deferredLight//SPOTLIGHT//DYNAMIC_SHADOWS//DYNAMIC_SHADOW_FILTERING"};
    for (unsigned filtered = 0; filtered < 2; ++filtered)
    {
        CShaderRes*& slot = GResourceSystem.m_deferredLightShaders[1][0][filtered ? 17 : 1];
        slots.emplace_back(&slot, slot);
        slot = SampleShaders::Get(spotShaders[filtered]);
    }
    const int directional = VShadowsDirectional.GetInt();
    VShadowsDirectional.Set(mode == 1 ? 1 : 0);

    ShadowedLevel::CShadowedLevel level;
    unsigned short box = 0;
    {
        CGLContextGrab grab;
        box = ShadowedLevel::CreateBoxStream();
    }
    const unsigned mapSize = GRender.m_renderTargets[RT_ShadowMap].GetWidth();
    level.m_geometry = box;
    level.m_shader =
        SampleShaders::Get("shadow") ? SampleShaders::Get("shadow")->GetRenderObjectIndex() : 0;
    level.m_lightsOn = true;
    for (const SLevelMesh& mesh : GScene->m_text.m_meshes)
        if (mesh.m_position.y > 0.0f) // the crates, not the floor
            level.m_boxes.push_back({mesh.m_position, 0.5f});
    for (const Vec3& at :
         {Vec3(-2.0f, 4.0f, -1.0f), Vec3(0.5f, 4.0f, 0.5f), Vec3(2.5f, 4.0f, -1.5f), Vec3(0.0f, 4.0f, -3.0f)})
    {
        CLightObject spot = ShadowedLevel::ShadowedSpot(at, Vec3(0.0f, -1.0f, 0.0f), mapSize / 2, mapSize,
                                                        GBenchWorld->GetCamera()->GetView());
        if (mode != 2)
            spot.m_castsShadow = 0;
        level.m_lights.push_back(spot);
    }
    GBenchWorld->m_level = &level;

    for (int frame = 0; frame < 50 && !GScene->Loaded(); ++frame)
        DrawSunFrame();
    DrawSunFrame();
    GLCallCounter::Install();
    int64_t calls = 0;
    for (auto _ : state)
    {
        GLCallCounter::Reset();
        DrawSunFrame();
        {
            CGLContextGrab grab;
            glFinish();
        }
        calls += BenchRenderer::CountedCalls();
    }
    GLCallCounter::Uninstall();
    state.counters["gl_calls"] = benchmark::Counter(static_cast<double>(calls) / state.iterations());

    GBenchWorld->m_level = nullptr;
    DrawFrame();
    {
        CGLContextGrab grab;
        ShadowedLevel::DestroyStream(box);
    }
    VShadowsDirectional.Set(directional);
    for (auto& [slot, old] : slots)
        *slot = old;
}

void BM_FullScreenPass(benchmark::State& state) { BenchRenderer::FullScreenPass(state, Width, Height); }
} // namespace

BENCHMARK(BM_SampleLevelFrame)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScreenPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleLevelShadows)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    GJobSystem.Init();
    CTestWorld world;
    GBenchWorld = world.Get();
    CSampleLevelScene scene;
    GScene = &scene;
    std::string error;
    if (!BenchRenderer::Start(Width, Height) || !GScene->Prepare(error))
    {
        std::fprintf(stderr, "no OpenGL device or no sample level: %s\n", error.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    {
        CGLContextGrab grab;
        GScene->Destroy();
    }
    DrawFrame();
    BenchRenderer::Stop();
    GJobSystem.Shutdown();
    benchmark::Shutdown();
    return 0;
}
