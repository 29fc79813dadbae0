// The line renderer on a renderer without a device, with the game's stream
// size and the sample shader variants (their constant layouts):
// - N small batches of six vertices through Lock / Unlock against one bulk
//   append (memcpy) of the same vertices into a reserved buffer;
// - a frame of 10,000 UI rectangles through DrawQuad2D against a plain loop
//   that writes the same six vertices and one fragment record per rectangle
//   into reserved std::vectors.
// Every round starts a new frame: fragment list 0 and the stream are emptied,
// as the frame's swap does, so after the first round nothing is allocated.

#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/ShaderCache.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
// The game's stream: 0x19000 vertices per frame.
constexpr unsigned StreamVertices = 0x19000;
constexpr unsigned QuadVertices = 6;
constexpr unsigned FrameRectangles = 10000;

struct SLineBench
{
    SLineBench()
    {
        const std::filesystem::path file(IRONVALE_SAMPLE_SHADER_CACHE);
        if (std::filesystem::exists(file))
        {
            GDirectoryLocalCache = String(file.parent_path().c_str());
            GShaderCache.Load(nullptr, nullptr);
        }
        GLineRender.Init(StreamVertices);
    }

    static void NewFrame()
    {
        GRender.GetCurrentRenderList().m_fragmentLists[0].Reset();
        GLineRender.GetGeometry()->Restart();
    }
};

void StartLineRender()
{
    static SLineBench bench;
    SLineBench::NewFrame();
}

// Six vertices of a 10 x 10 rectangle per batch, in screen pixels.
std::vector<UtilVertex> MakeQuads(unsigned count)
{
    std::vector<UtilVertex> vertices(count * QuadVertices);
    for (unsigned i = 0; i < count; ++i)
    {
        const float x = static_cast<float>(i % 192) * 10.0f;
        const float y = static_cast<float>(i / 192) * 10.0f;
        const Vec3 corners[QuadVertices] = {{x, y, 0}, {x + 10, y, 0},      {x + 10, y + 10, 0},
                                            {x, y, 0}, {x + 10, y + 10, 0}, {x, y + 10, 0}};
        for (unsigned k = 0; k < QuadVertices; ++k)
            vertices[i * QuadVertices + k] = UtilVertex{corners[k], 0xFF808080u, Vec2(0.0f, 0.0f)};
    }
    return vertices;
}
} // namespace

static void BM_LineBatchesLockUnlock(benchmark::State& state)
{
    StartLineRender();
    const unsigned batches = static_cast<unsigned>(state.range(0));
    const std::vector<UtilVertex> source = MakeQuads(batches);
    for (auto _ : state)
    {
        SLineBench::NewFrame();
        for (unsigned i = 0; i < batches; ++i)
        {
            UtilVertex* out = GLineRender.Lock(QuadVertices, SG_HUD3, PT_TRIANGLE_LIST, nullptr, nullptr, BS_ALPHA_RGB,
                                               0.0f, nullptr);
            std::memcpy(out, source.data() + i * QuadVertices, QuadVertices * sizeof(UtilVertex));
            GLineRender.Unlock();
        }
        benchmark::DoNotOptimize(GLineRender.GetGeometry()->m_backData->Data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * batches);
}
BENCHMARK(BM_LineBatchesLockUnlock)->Arg(16)->Arg(256)->Arg(4096);

static void BM_LineBatchesBulkMemcpy(benchmark::State& state)
{
    const unsigned batches = static_cast<unsigned>(state.range(0));
    const std::vector<UtilVertex> source = MakeQuads(batches);
    std::vector<UtilVertex> stream(StreamVertices);
    for (auto _ : state)
    {
        std::memcpy(stream.data(), source.data(), source.size() * sizeof(UtilVertex));
        benchmark::DoNotOptimize(stream.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * batches);
}
BENCHMARK(BM_LineBatchesBulkMemcpy)->Arg(16)->Arg(256)->Arg(4096);

static void BM_UIFrameDrawQuad2D(benchmark::State& state)
{
    StartLineRender();
    for (auto _ : state)
    {
        SLineBench::NewFrame();
        for (unsigned i = 0; i < FrameRectangles; ++i)
        {
            const float x = static_cast<float>(i % 192) * 10.0f;
            const float y = static_cast<float>(i / 192) * 10.0f;
            GLineRender.DrawQuad2D(0xFF808080u, Vec2(x, y), Vec2(x + 10.0f, y + 10.0f), SG_HUD3);
        }
        benchmark::DoNotOptimize(GLineRender.GetGeometry()->m_backData->Data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * FrameRectangles);
}
BENCHMARK(BM_UIFrameDrawQuad2D);

static void BM_UIFramePlainVectors(benchmark::State& state)
{
    std::vector<UtilVertex> vertices;
    std::vector<SFragmentObject> fragments;
    vertices.reserve(FrameRectangles * QuadVertices);
    fragments.reserve(FrameRectangles);
    for (auto _ : state)
    {
        vertices.clear();
        fragments.clear();
        for (unsigned i = 0; i < FrameRectangles; ++i)
        {
            const float x = static_cast<float>(i % 192) * 10.0f;
            const float y = static_cast<float>(i / 192) * 10.0f;
            SFragmentObject& fragment = fragments.emplace_back();
            fragment.m_sortGroup = SG_HUD3;
            fragment.m_primType = PT_TRIANGLE_LIST;
            fragment.m_baseVertex = static_cast<uint32_t>(vertices.size());
            fragment.m_count = QuadVertices;
            const Vec3 corners[QuadVertices] = {{x, y, 0}, {x + 10, y, 0},      {x + 10, y + 10, 0},
                                                {x, y, 0}, {x + 10, y + 10, 0}, {x, y + 10, 0}};
            for (const Vec3& corner : corners)
                vertices.push_back(UtilVertex{corner, 0xFF808080u, Vec2(0.0f, 0.0f)});
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(fragments.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * FrameRectangles);
}
BENCHMARK(BM_UIFramePlainVectors);
