// The GL calls a sort list costs per frame: the same 2,048 fragments (four
// small quads, three sample programs, four textures, four constant buffers,
// interleaved at random) drawn through DrawSortList in the order
// SortByMaterial gives against their fill order, checked first to hold the
// same fragments, then drawn interleaved in one process
// (bench/support/PeerPair.h). Each side reports the GL calls the driver made
// per drawn list ("subject_gl_calls", "peer_gl_calls", counted at GLEW's
// entry points: buffer, vertex-array, program, framebuffer, sampler and
// texture-unit calls and buffer writes) and the buffer writes among them
// ("..._gl_buffer_writes", the fragments' constant blocks) beside the time.
//
// It opens the renderer's window and OpenGL context (CRender::Init, 1280 x
// 720, windowed), so it needs a display. Headless, run it through the GL
// tests' wrapper, which starts a virtual X server with Mesa's software
// renderer (from the source tree, after building the default tree):
//   tests/engine/render/RunWithDisplay.sh tests/engine/render/GLLeaks.supp
//   build/default/bench/engine/render/bench_engine_render_sort_gl
// on one line.
// The programs come from the build's sample shader cache.

#include "bench/engine/render/BenchRenderer.h"
#include "bench/support/PeerPair.h"
#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ShaderRes.h"
#include "tests/engine/render/GLCallCounter.h"
#include "tests/engine/render/SampleShaders.h"
#include "tools/texwriter/TextureWriter.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
constexpr ESortGroup Group = SG_GBufferMaterial1;
constexpr unsigned FragmentCount = 2048;

struct SVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
const unsigned short QuadIndices[6] = {0, 1, 2, 2, 1, 3};

// The scene's objects and its fragments in the read list, filed into the
// group in fill order. Both orders are kept as id lists.
struct SScene
{
    bool Build()
    {
        CGLContextGrab grab;
        const char* shaders[] = {"colour", "sortPatch", "blit"};
        for (const char* name : shaders)
        {
            CShaderRes* shader = SampleShaders::Get(name);
            if (!shader)
                return false;
            m_shaders.push_back(shader->GetRenderObjectIndex());
        }
        for (int i = 0; i < 4; ++i)
        {
            // A few pixels each, so the time is the driver's rather than
            // the rasteriser's.
            const float x0 = -1.0f + 0.02f * i, x1 = x0 + 0.01f;
            const SVertex vertices[4] = {
                {x0, -1, 0, 0, 0, 0}, {x1, -1, 0, 0, 1, 0}, {x0, -0.98f, 0, 0, 0, 1}, {x1, -0.98f, 0, 0, 1, 1}};
            const unsigned short id = GRender.CreateStream(VF_UTIL, 4, 6, QuadIndices, false, false, "bench quad");
            GRender.UploadStream(GRender.m_geometries[id], vertices, QuadIndices);
            GRender.m_geometries[id].m_ready = true;
            m_geometries.push_back(id);

            CTextureObject texture;
            texture.m_view = GRender.m_renderTargets[RT_Temp13 + i].GetTexture();
            m_textures.push_back(static_cast<uint16_t>(GRender.m_textures.Count()));
            GRender.m_textures.EmplaceBack(std::move(texture));

            const unsigned short buffer = GRender.GetNewConstantBufferObject();
            GRender.m_constantBuffers[buffer].m_buffer.Create(64);
            m_constantBuffers.push_back(buffer);
        }

        std::mt19937 random(4242);
        CFragmentListMT& list = GRender.GetReadList().m_fragmentLists[0];
        for (unsigned i = 0; i < FragmentCount; ++i)
        {
            const uint16_t shader = m_shaders[random() % m_shaders.size()];
            const float colour[4] = {0.5f, 0.25f, 1.0f, 1.0f};
            const uint32_t block = list.BeginConstBlock(shader);
            list.SetConst(SP_fColoring, colour, sizeof(colour));
            list.EndConstBlock();
            SFragmentObject& f = *list.CreateFragment();
            f.m_bounds = Box({0, 0, 0}, {1, 1, 1});
            f.m_sortGroup = Group;
            f.m_shader = shader;
            f.m_geometry = m_geometries[random() % m_geometries.size()];
            f.m_textures[0] = m_textures[random() % m_textures.size()];
            f.m_constantBuffer = m_constantBuffers[random() % m_constantBuffers.size()];
            f.m_baseVertex = 0;
            f.m_startIndex = 0;
            f.m_count = 6;
            f.m_rasterizerState = 2;
            f.m_constBlock = block;
            GRender.m_sortLists[Group].PushBack(SFragmentId::Make(0, i));
        }
        for (SFragmentId id : GRender.m_sortLists[Group])
            m_fillOrder.push_back(id);
        GRender.SortByMaterial(Group);
        for (SFragmentId id : GRender.m_sortLists[Group])
            m_materialOrder.push_back(id);
        return true;
    }

    void Destroy()
    {
        CGLContextGrab grab;
        for (unsigned short id : m_geometries)
        {
            GRender.m_geometries[id].m_vertexBuffer.Destroy();
            GRender.m_geometries[id].m_indexBuffer.Destroy();
            GRender.m_geometries[id].m_ready = false;
            GRender.m_geometries[id].Discard();
        }
        for (uint16_t id : m_textures)
        {
            GRender.m_textures[id].m_view = nullptr;
            GRender.m_textures[id].Discard();
        }
        for (unsigned short id : m_constantBuffers)
        {
            GRender.m_constantBuffers[id].m_buffer.Destroy();
            GRender.m_constantBuffers[id].m_flags.Discard();
        }
        GRender.GetReadList().m_fragmentLists[0].Reset();
        GRender.m_sortLists[Group].Clear();
    }

    std::vector<uint16_t> m_shaders, m_geometries, m_textures, m_constantBuffers;
    std::vector<SFragmentId> m_fillOrder, m_materialOrder;
};

SScene GScene;

// Draws the fragments of the group in the given order into the back buffer,
// to glFinish.
void DrawInOrder(const std::vector<SFragmentId>& order)
{
    TDynArray<SFragmentId>& ids = GRender.m_sortLists[Group];
    ids.Clear();
    for (SFragmentId id : order)
        ids.PushBack(id);
    GRender.DrawSortList(Group, 0, ids.Count(), ESE_Left, AllCullBits);
    glFinish();
}

bool SameFragments(std::vector<SFragmentId> a, std::vector<SFragmentId> b)
{
    const auto less = [](SFragmentId x, SFragmentId y) { return x.m_value < y.m_value; };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](SFragmentId x, SFragmentId y) { return x.m_value == y.m_value; });
}

void BM_SortListMaterialOrderVsFillOrder(benchmark::State& state)
{
    if (!PeerPair::SameResult(state, SameFragments(GScene.m_materialOrder, GScene.m_fillOrder),
                              "the two orders hold different fragments"))
        return;
    CGLContextGrab grab;
    GGFXDriver.SetTargets(&GRender.m_renderTargets[RT_BackBuffer], nullptr, nullptr, false);
    GGFXDriver.SetViewport(0, 0, 1280, 720);
    GLCallCounter::Install();
    BenchRenderer::SCountedSide material, fill;
    PeerPair::Run(
        state, [&] { material.Draw([] { DrawInOrder(GScene.m_materialOrder); }); },
        [&] { fill.Draw([] { DrawInOrder(GScene.m_fillOrder); }); });
    GLCallCounter::Uninstall();
    material.Report(state, "subject");
    fill.Report(state, "peer");
}
} // namespace

BENCHMARK(BM_SortListMaterialOrderVsFillOrder)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!BenchRenderer::Start(1280, 720) || !GScene.Build())
    {
        std::fprintf(stderr, "no OpenGL device or no sample shaders\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    GScene.Destroy();
    GJobSystem.Init();
    BenchRenderer::Stop();
    GJobSystem.Shutdown();
    benchmark::Shutdown();
    return 0;
}
