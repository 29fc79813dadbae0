// The sample level's frame with 1, 16 and 64 point lights against an empty
// frame (the same frame cycle with the level's meshes and lights taken out
// of the world); and the sample level's frame (its sun and lights plus four
// spots over the crates) with the sun's cascades, and with the four spots
// casting shadows from the crates, against the same frame without shadows.
// A frame is made as the game makes it (the world's gather, the hand-off,
// the render job with the normal pass, the deferred lights, the compose pass
// and the post-process copy), timed to glFinish. Each pair is checked first
// (the level's frame draws its meshes and lights, the empty frame none; the
// shadowed frame draws the same as the plain one), then run interleaved in
// one process (bench/support/PeerPair.h), in blocks of four frames so that
// putting the level in or out of the world once a block weighs little.
// Each side reports its GL binds, state sets and buffer writes per frame
// ("subject_gl_calls", "peer_gl_calls", counted at GLEW's entry points) and
// the buffer writes among them ("..._gl_buffer_writes").
//
// It opens the renderer's window and OpenGL context (1280 x 720, windowed),
// so it needs a display. Headless, run it through the GL tests' wrapper
// (from the source tree, after building the default tree):
//   tests/engine/render/RunWithDisplay.sh tests/engine/render/GLLeaks.supp
//   build/default/bench/engine/render/bench_engine_sample_level_gl
// on one line.

#include "bench/engine/render/BenchRenderer.h"
#include "bench/support/PeerPair.h"
#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/world/EntityLight.h"
#include "engine/world/EntityStaticMesh.h"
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

constexpr int FramesPerBlock = 4;

void DrawFinishedFrame()
{
    DrawFrame();
    CGLContextGrab grab;
    glFinish();
}

// The level in the world (placed again when it was taken out) or out of it
// (its meshes and lights detached; its camera stays).
void PutLevelIn()
{
    if (GScene->m_level.GetMeshes().Count() > 0 && !GScene->m_level.GetMeshes()[0]->IsAttached())
        GScene->m_level.PlaceInto(*GBenchWorld, static_cast<float>(Width) / Height);
}

void TakeLevelOut()
{
    for (CEntityStaticMesh* mesh : GScene->m_level.GetMeshes())
        if (mesh->IsAttached())
            mesh->Detach(GBenchWorld);
    for (CEntityLight* light : GScene->m_level.GetLights())
        if (light->IsAttached())
            light->Detach(GBenchWorld);
}

void BM_SampleLevelFrameVsEmptyFrame(benchmark::State& state)
{
    const unsigned lights = static_cast<unsigned>(state.range(0));
    PlaceLevel(lights);
    for (int frame = 0; frame < 50 && !GScene->Loaded(); ++frame)
        DrawFrame();
    DrawFrame();
    // A frame's lists reach the read side one frame later: two frames each.
    DrawFrame();
    const BenchRenderer::SFrameContents level = BenchRenderer::SFrameContents::OfLastFrame();
    TakeLevelOut();
    DrawFrame();
    DrawFrame();
    const BenchRenderer::SFrameContents empty = BenchRenderer::SFrameContents::OfLastFrame();
    PutLevelIn();
    if (!PeerPair::SameResult(state, level.fragments > 0 && level.lights >= lights,
                              "the level's frame draws no meshes or misses lights") ||
        !PeerPair::SameResult(state, empty.fragments == 0 && empty.lights == 0, "the empty frame draws something"))
        return;
    GLCallCounter::Install();
    BenchRenderer::SCountedSide levelSide, emptySide;
    PeerPair::Run(
        state,
        [&]
        {
            PutLevelIn();
            levelSide.Draw(DrawFinishedFrame);
        },
        [&]
        {
            TakeLevelOut();
            emptySide.Draw(DrawFinishedFrame);
        },
        FramesPerBlock);
    GLCallCounter::Uninstall();
    PutLevelIn();
    levelSide.Report(state, "subject");
    emptySide.Report(state, "peer");
    state.counters["fragments"] = level.fragments;
    state.counters["lights"] = level.lights;
}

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

// The frame with the sun's cascades (1) or with four shadow-casting spots
// as well (2) against the same frame without shadows.
void BM_SampleLevelShadowsVsNone(benchmark::State& state)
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

    ShadowedLevel::CShadowedLevel level;
    unsigned short box = 0;
    {
        CGLContextGrab grab;
        box = ShadowedLevel::CreateBoxStream();
    }
    const unsigned mapSize = GRender.m_renderTargets[RT_ShadowMap].GetWidth();
    level.m_geometry = box;
    level.m_shader = SampleShaders::Get("shadow") ? SampleShaders::Get("shadow")->GetRenderObjectIndex() : 0;
    level.m_lightsOn = true;
    for (const SLevelMesh& mesh : GScene->m_text.m_meshes)
        if (mesh.m_position.y > 0.0f) // the crates, not the floor
            level.m_boxes.push_back({mesh.m_position, 0.5f});
    for (const Vec3& at :
         {Vec3(-2.0f, 4.0f, -1.0f), Vec3(0.5f, 4.0f, 0.5f), Vec3(2.5f, 4.0f, -1.5f), Vec3(0.0f, 4.0f, -3.0f)})
    {
        CLightObject spot = ShadowedLevel::ShadowedSpot(at, Vec3(0.0f, -1.0f, 0.0f), mapSize / 2, mapSize,
                                                        GBenchWorld->GetCamera()->GetView());
        level.m_lights.push_back(spot);
    }
    // The shadows of one side: the sun's cascades from mode 1 on, the spots'
    // in mode 2.
    const auto setShadows = [&level](int shadows)
    {
        VShadowsDirectional.Set(shadows >= 1 ? 1 : 0);
        for (CLightObject& spot : level.m_lights)
            spot.m_castsShadow = shadows == 2 ? 1 : 0;
    };
    level.Place(*GBenchWorld);

    const auto drawFinished = []
    {
        DrawSunFrame();
        CGLContextGrab grab;
        glFinish();
    };
    setShadows(0);
    for (int frame = 0; frame < 50 && !GScene->Loaded(); ++frame)
        DrawSunFrame();
    DrawSunFrame();
    DrawSunFrame();
    const BenchRenderer::SFrameContents plain = BenchRenderer::SFrameContents::OfLastFrame();
    setShadows(mode);
    DrawSunFrame();
    DrawSunFrame();
    const BenchRenderer::SFrameContents shadowed = BenchRenderer::SFrameContents::OfLastFrame();
    if (PeerPair::SameResult(state, plain.lights == shadowed.lights && shadowed.fragments >= plain.fragments,
                             "the shadowed frame does not draw the plain frame's lights and meshes"))
    {
        GLCallCounter::Install();
        BenchRenderer::SCountedSide shadowedSide, plainSide;
        PeerPair::Run(
            state,
            [&]
            {
                setShadows(mode);
                shadowedSide.Draw(drawFinished);
            },
            [&]
            {
                setShadows(0);
                plainSide.Draw(drawFinished);
            },
            FramesPerBlock);
        GLCallCounter::Uninstall();
        shadowedSide.Report(state, "subject");
        plainSide.Report(state, "peer");
    }

    level.Remove(*GBenchWorld);
    DrawFrame();
    {
        CGLContextGrab grab;
        ShadowedLevel::DestroyStream(box);
    }
    VShadowsDirectional.Set(directional);
    for (auto& [slot, old] : slots)
        *slot = old;
}

} // namespace

BENCHMARK(BM_SampleLevelFrameVsEmptyFrame)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleLevelShadowsVsNone)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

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
