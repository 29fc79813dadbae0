// The sample level's frame with every post-processing effect on (glow with
// its blur, the soft blur, film grain, vignette and noise, depth of field,
// sharpening, chromatic aberration, radial blur, the screen blur, sun shafts,
// FXAA and the lens-flare pass) against the same frame with pp_enable 0.
// Each frame is the game's (the scene parameters' tick, the world's gather,
// the scene parameters' copy into the list, the render job), timed to
// glFinish. Both are checked first to draw the same meshes and lights, then
// run interleaved in one process (bench/support/PeerPair.h); each side
// reports its GL binds, state sets and buffer writes per frame
// ("subject_gl_calls", "peer_gl_calls", counted at GLEW's entry points) and
// the buffer writes among them ("..._gl_buffer_writes").
//
// The effects' scene values are written into the list the frame fills,
// after the scene parameters have copied theirs, so they reach the drawn
// list as a level's look would. A pass whose program the build's sample
// shaders lack draws nothing.
//
// It opens the renderer's window and OpenGL context (1280 x 720, windowed),
// so it needs a display. Headless, run it through the GL tests' wrapper
// (from the source tree, after building the default tree):
//   tests/engine/render/RunWithDisplay.sh tests/engine/render/GLLeaks.supp
//   build/default/bench/engine/render/bench_engine_post_process_gl
// on one line.

#include "bench/engine/render/BenchRenderer.h"
#include "bench/support/PeerPair.h"
#include "engine/console/CVar.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "engine/render/SceneParams.h"
#include "engine/resource/ResourceSystem.h"
#include "tests/engine/render/GLCallCounter.h"
#include "tests/engine/render/SampleLevelScene.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>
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

// The post-processing programs in the resource system's slots, as the
// game's start puts them there; put back as they were at the end.
class CPostProcessShaders : public SampleShaders::CScopedSlots
{
public:
    CPostProcessShaders()
    {
        CResourceSystem& s = GResourceSystem;
        const std::pair<CShaderRes**, const char*> slots[] = {
            {&s.m_glowSourceShader, "ppGlowSource"},
            {&s.m_dofShaders[0], "ppDOF//DOF_SAMPLE_COUNT=1"},
            {&s.m_dofShaders[1], "ppDOF//DOF_SAMPLE_COUNT=2"},
            {&s.m_dofShaders[2], "ppDOF//DOF_SAMPLE_COUNT=4"},
            {&s.m_dofShaders[3], "ppDOF//DOF_SAMPLE_COUNT=8"},
            {&s.m_blurShader, "ppBlur"},
            {&s.m_radialBlurShader, "ppRadialBlur"},
            {&s.m_chromaticAberrationShader, "ppChromaticAberration"},
            {&s.m_downsampleShaders[0], "downsample"},
            {&s.m_downsampleColorShader, "downsampleColor"},
            {&s.m_particleComposeShader, "particleCompose"},
            {&s.m_sunShaftCreateShader, "sshCreate"},
            {&s.m_sunShaftMaskShaders[0], "sshCreateMask"},
            {&s.m_fxaaShader, "fxaa"},
            {&s.m_lensFlareShaders[0], "lensFlare"},
            {&s.m_lensFlareShaders[1], "lensFlare//GLOW"},
            {&s.m_lensFlareShaders[2], "lensFlare//SATURATION"},
            {&s.m_lensFlareShaders[3], "lensFlare//GLOW//SATURATION"},
            {&s.m_flareOcclusionShader, "flare//OCCLUSION"},
        };
        for (const auto& [slot, path] : slots)
            Install(slot, path);
        // Tone mapping: index 0 with post-processing off, every odd index
        // with the defines of its bits.
        static const char* const Defines[] = {"VIGNETTE", "NOISE", "DOF",           "SUN_SHAFTS",
                                              "SHARPEN",  "GLOW",  "COLOR_GRADING", "BLUR"};
        for (uint32_t index = 0; index < CResourceSystem::ToneMappingVariants; ++index)
        {
            if (index != 0 && !(index & 1))
                continue;
            std::string path = index == 0 ? "ppToneMapping//POST_PROCESS_OFF" : "ppToneMapping";
            for (unsigned bit = 0; bit < 8; ++bit)
                if (index & (2u << bit))
                    path += std::string("//") + Defines[bit];
            Install(&s.m_toneMappingShaders[index], path.c_str());
        }
    }
};

// The cvars of the effects, set for the scope and put back at its end.
class CEffectVars
{
public:
    explicit CEffectVars(bool postProcessing)
    {
        Set(VPPEnable, postProcessing ? 1 : 0);
        for (CVar* var : {&VPPGlowEnable, &VPPGlowBlurEnable, &VPPBlurEnable, &VPPFilmGrainEnable, &VFXAA,
                          &VDrawLensFlares, &VPPSharpenEnable, &VPPScreenBlurEnable, &VPPCAEnable, &VPPSunShaftsEnable,
                          &VPPRadialBlurEnable, &VPPDofEnable})
            Set(*var, 1);
    }
    ~CEffectVars()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            it->first->ForceSet(it->second);
    }
    CEffectVars(const CEffectVars&) = delete;
    CEffectVars& operator=(const CEffectVars&) = delete;

private:
    void Set(CVar& var, int value)
    {
        m_saved.emplace_back(&var, var.GetInt());
        var.ForceSet(value);
    }
    std::vector<std::pair<CVar*, int>> m_saved;
};

// Every effect's scene values in the list being filled; the sun shafts
// look along the camera, so the sun stands in the middle of the picture.
void SetEffects(SSceneRenderParams& p)
{
    const Matrix& view = GBenchWorld->GetCamera()->GetView();
    p.m_dof.m_enabled = true;
    p.m_dof.m_nearBlurStart = 1.0f;
    p.m_dof.m_nearBlurEnd = 0.0f;
    p.m_dof.m_farBlurStart = 6.0f;
    p.m_dof.m_farBlurEnd = 12.0f;
    p.m_radialBlur.m_enabled = true;
    p.m_radialBlur.m_strength = 0.01f;
    p.m_radialBlur.m_alpha = 1.0f;
    p.m_block.m_chromaticAberration = 0.01f;
    p.m_block.m_screenBlur = 0.5f;
    p.m_block.m_sharpness = 1.5f;
    p.m_vignetteEnabled = 1;
    p.m_noiseEnabled = 1;
    p.m_blurEnabled = 1;
    p.m_sunShaftEnabled = 1;
    p.m_sunShaftDirection = Vec3(-view(0, 2), -view(1, 2), -view(2, 2));
}

// A frame as the shell makes it, with the effects' values in the list.
void DrawFrame(bool effects)
{
    GSceneParams.Tick();
    GBenchWorld->PausedTick();
    GBenchWorld->RunGatherRenderListJobs(0, true);
    GBenchWorld->WaitForGatherRenderListJobs(0, true);
    GSceneParams.GatherRenderList(false);
    if (effects)
        SetEffects(GRender.GetCurrentRenderList().m_sceneParams);
    GRender.DrawScene(false);
    GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
}

void BM_PostProcessFrameVsNone(benchmark::State& state)
{
    CEffectVars vars(true);
    std::unique_ptr<CPostProcessShaders> shaders;
    {
        CGLContextGrab grab;
        shaders = std::make_unique<CPostProcessShaders>();
    }
    const auto drawFinished = []
    {
        DrawFrame(true);
        CGLContextGrab grab;
        glFinish();
    };
    for (int frame = 0; frame < 50 && !GScene->Loaded(); ++frame)
        DrawFrame(true);
    // A frame's lists reach the read side one frame later: two frames each.
    VPPEnable.ForceSet(0);
    DrawFrame(true);
    DrawFrame(true);
    const BenchRenderer::SFrameContents plain = BenchRenderer::SFrameContents::OfLastFrame();
    VPPEnable.ForceSet(1);
    DrawFrame(true);
    DrawFrame(true);
    const BenchRenderer::SFrameContents processed = BenchRenderer::SFrameContents::OfLastFrame();
    if (PeerPair::SameResult(
            state, processed.fragments == plain.fragments && processed.lights == plain.lights && plain.fragments > 0,
            "the frames with and without post-processing draw different scenes"))
    {
        GLCallCounter::Install();
        BenchRenderer::SCountedSide processedSide, plainSide;
        PeerPair::Run(
            state,
            [&]
            {
                VPPEnable.ForceSet(1);
                processedSide.Draw(drawFinished);
            },
            [&]
            {
                VPPEnable.ForceSet(0);
                plainSide.Draw(drawFinished);
            });
        GLCallCounter::Uninstall();
        processedSide.Report(state, "subject");
        plainSide.Report(state, "peer");
    }
    // No frame may still use the programs when their slots are put back.
    GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
    CGLContextGrab grab;
    shaders.reset();
}
} // namespace

BENCHMARK(BM_PostProcessFrameVsNone)->Unit(benchmark::kMillisecond);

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
    {
        CGLContextGrab grab;
        GScene->m_level.Create(GScene->m_text);
        GScene->m_level.PlaceInto(*GBenchWorld, static_cast<float>(Width) / Height);
    }
    SetSun(GScene->m_text);
    benchmark::RunSpecifiedBenchmarks();
    {
        CGLContextGrab grab;
        GScene->Destroy();
    }
    DrawFrame(false);
    BenchRenderer::Stop();
    GJobSystem.Shutdown();
    benchmark::Shutdown();
    return 0;
}
