// The line renderer on a renderer without a device, with the game's stream
// size and the sample shader variants (their constant layouts):
// - N small batches of six vertices through Lock / Unlock against a plain
//   loop that appends each batch's vertices (memcpy) and one fragment record
//   per batch into reserved std::vectors;
// - a frame of 10,000 UI rectangles through DrawQuad2D against a plain loop
//   that writes the same six vertices (corners ordered and alpha scaled as
//   the line renderer does) into reserved std::vectors and, as the line
//   renderer merges a run of one state, grows the last fragment record when
//   its state (group, primitive, texture, scissor) is the rectangle's and
//   its vertices end where the rectangle's begin, else adds one.
// Every round starts a new frame: fragment list 0 and the stream are emptied,
// as the frame's swap does, so after the first round nothing is allocated.
// Each pair is checked first to write the same vertex bytes and as many
// fragments, then run interleaved in one process (bench/support/PeerPair.h),
// in blocks of about 16,000 batches.

#include "bench/support/PeerPair.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/ShaderCache.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

namespace
{
// The plain side's frame: vertices and fragment records in reserved vectors.
struct SPlainFrame
{
    SPlainFrame()
    {
        vertices.reserve(StreamVertices);
        fragments.reserve(StreamVertices / QuadVertices);
    }

    void Clear()
    {
        vertices.clear();
        fragments.clear();
    }

    // One batch's fragment record, as Lock fills it for a 2D batch.
    void AddFragment()
    {
        SFragmentObject& fragment = fragments.emplace_back();
        fragment.m_sortGroup = SG_HUD3;
        fragment.m_primType = PT_TRIANGLE_LIST;
        fragment.m_baseVertex = static_cast<uint32_t>(vertices.size());
        fragment.m_count = QuadVertices;
    }

    // A rectangle's fragment record: the last one grown when it continues it
    // in every state, else a new one.
    void AddOrGrowFragment(const SFragmentObject& state)
    {
        if (!fragments.empty())
        {
            SFragmentObject& last = fragments.back();
            if (last.m_sortGroup == state.m_sortGroup && last.m_primType == state.m_primType &&
                last.m_textures[0] == state.m_textures[0] && last.m_rasterizerState == state.m_rasterizerState &&
                std::equal(last.m_scissor, last.m_scissor + 4, state.m_scissor) &&
                last.m_baseVertex + last.m_count == vertices.size())
            {
                last.m_count += QuadVertices;
                return;
            }
        }
        SFragmentObject& fragment = fragments.emplace_back(state);
        fragment.m_baseVertex = static_cast<uint32_t>(vertices.size());
        fragment.m_count = QuadVertices;
    }

    void Publish()
    {
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(fragments.data());
        benchmark::ClobberMemory();
    }

    std::vector<UtilVertex> vertices;
    std::vector<SFragmentObject> fragments;
};

// The frame's vertices and fragments through the line renderer are those of
// the plain frame.
bool SameFrame(const SPlainFrame& plain)
{
    const CGeometryObject::ByteArray& stream = *GLineRender.GetGeometry()->m_backData;
    const size_t bytes = plain.vertices.size() * sizeof(UtilVertex);
    return stream.Count() >= bytes && std::memcmp(stream.Data(), plain.vertices.data(), bytes) == 0 &&
           GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments.Count() == plain.fragments.size();
}

void LockUnlockBatches(const std::vector<UtilVertex>& source, unsigned batches)
{
    SLineBench::NewFrame();
    for (unsigned i = 0; i < batches; ++i)
    {
        UtilVertex* out =
            GLineRender.Lock(QuadVertices, SG_HUD3, PT_TRIANGLE_LIST, nullptr, nullptr, BS_ALPHA_RGB, 0.0f, nullptr);
        std::memcpy(out, source.data() + i * QuadVertices, QuadVertices * sizeof(UtilVertex));
        GLineRender.Unlock();
    }
    benchmark::DoNotOptimize(GLineRender.GetGeometry()->m_backData->Data());
    benchmark::ClobberMemory();
}

void PlainBatches(SPlainFrame& plain, const std::vector<UtilVertex>& source, unsigned batches)
{
    plain.Clear();
    for (unsigned i = 0; i < batches; ++i)
    {
        plain.AddFragment();
        const size_t at = plain.vertices.size();
        plain.vertices.resize(at + QuadVertices);
        std::memcpy(plain.vertices.data() + at, source.data() + i * QuadVertices, QuadVertices * sizeof(UtilVertex));
    }
    plain.Publish();
}

void DrawQuadsFrame()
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

// The rectangle's corners from its two points, two triangles (lo, lo),
// (hi, lo), (lo, hi), (lo, hi), (hi, lo), (hi, hi), the colour's alpha
// scaled by the line renderer's alpha scale.
void PlainQuadsFrame(SPlainFrame& plain, float alphaScale)
{
    plain.Clear();
    SFragmentObject state{};
    state.m_sortGroup = SG_HUD3;
    state.m_primType = PT_TRIANGLE_LIST;
    for (unsigned i = 0; i < FrameRectangles; ++i)
    {
        const float x = static_cast<float>(i % 192) * 10.0f;
        const float y = static_cast<float>(i / 192) * 10.0f;
        const Vec2 a(x, y), b(x + 10.0f, y + 10.0f);
        const Vec2 lo(std::min(a.x, b.x), std::min(a.y, b.y)), hi(std::max(a.x, b.x), std::max(a.y, b.y));
        const uint32_t colour = 0xFF808080u;
        const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(colour >> 24) * alphaScale + 0.5f);
        const uint32_t c = (colour & 0x00FFFFFFu) | alpha << 24;
        plain.AddOrGrowFragment(state);
        const UtilVertex corners[QuadVertices] = {
            {Vec3(lo.x, lo.y, 0), c, Vec2(0, 0)}, {Vec3(hi.x, lo.y, 0), c, Vec2(0, 0)},
            {Vec3(lo.x, hi.y, 0), c, Vec2(0, 0)}, {Vec3(lo.x, hi.y, 0), c, Vec2(0, 0)},
            {Vec3(hi.x, lo.y, 0), c, Vec2(0, 0)}, {Vec3(hi.x, hi.y, 0), c, Vec2(0, 0)}};
        plain.vertices.insert(plain.vertices.end(), corners, corners + QuadVertices);
    }
    plain.Publish();
}
} // namespace

static void BM_LineBatchesLockUnlockVsPlainVectors(benchmark::State& state)
{
    StartLineRender();
    const unsigned batches = static_cast<unsigned>(state.range(0));
    const std::vector<UtilVertex> source = MakeQuads(batches);
    SPlainFrame plain;
    LockUnlockBatches(source, batches);
    PlainBatches(plain, source, batches);
    if (!PeerPair::SameResult(state, SameFrame(plain), "the plain loop writes other vertices or fragments"))
        return;
    PeerPair::Run(
        state, [&] { LockUnlockBatches(source, batches); }, [&] { PlainBatches(plain, source, batches); },
        std::max(1, 16384 / int(batches)));
}
BENCHMARK(BM_LineBatchesLockUnlockVsPlainVectors)->Arg(16)->Arg(256)->Arg(4096);

static void BM_UIFrameDrawQuad2DVsPlainVectors(benchmark::State& state)
{
    StartLineRender();
    SPlainFrame plain;
    DrawQuadsFrame();
    PlainQuadsFrame(plain, 1.0f);
    if (!PeerPair::SameResult(state, SameFrame(plain), "the plain loop writes other vertices or fragments"))
        return;
    PeerPair::Run(state, DrawQuadsFrame, [&] { PlainQuadsFrame(plain, 1.0f); });
}
BENCHMARK(BM_UIFrameDrawQuad2DVsPlainVectors)->Unit(benchmark::kMicrosecond);
