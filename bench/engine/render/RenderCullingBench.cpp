// The renderer's culling and streaming walk over a frame of 100,000
// fragments (eight lists, 47 groups, three textures each out of 4,000
// texture objects, half of them streaming) against a plain loop over the
// same fragment records that files their ids per group into std::vectors and
// takes the nearest distance per texture. The renderer's pass also makes the
// streaming decision over the texture table and hands its requests to the
// loader (no loader thread runs here, so they only queue).

#include "tests/support/RenderInternals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr uint32_t FragmentCount = 100000;
constexpr uint32_t TextureCount = 4000;

struct SCullingScene
{
    SCullingScene()
    {
        const String path("data\\textures\\bench.dds");
        for (uint32_t i = 1; i < TextureCount; ++i)
        {
            CTextureObject& object = m_render->m_textures.EmplaceBack();
            object.m_path = path;
            object.m_streaming = (i & 1) != 0 ? 1 : 0;
            object.m_textureInfo.mipCount = 8;
            object.m_flags.MarkLive();
        }
        SRenderView& camera = m_render->m_frameState.m_views[ERV_Camera];
        camera.m_viewProj[2] = Matrix::Identity();
        camera.m_invView = Matrix::Identity();

        std::mt19937 random(7);
        std::uniform_real_distribution<float> position(-300.0f, 300.0f);
        std::uniform_int_distribution<uint32_t> texture(1, TextureCount - 1);
        CRenderList& list = m_render->GetReadList();
        for (uint32_t i = 0; i < FragmentCount; ++i)
        {
            SFragmentObject& fragment = *list.m_fragmentLists[i % CRenderList::FragmentListCount].CreateFragment();
            const Vec3 centre(position(random), position(random), position(random));
            fragment.m_bounds = {centre - Vec3(2, 2, 2), centre + Vec3(2, 2, 2)};
            fragment.m_sortGroup = i % CRender::SortGroupCount;
            fragment.m_flags = (i % 10) != 0 ? 1 : 0;
            for (unsigned t = 0; t < 3; ++t)
                fragment.m_textures[t] = static_cast<uint16_t>(texture(random));
        }
    }

    std::unique_ptr<CRender> m_render = std::make_unique<CRender>();
};

SCullingScene& Scene()
{
    static SCullingScene scene;
    return scene;
}

float PlainBoxDistance(const Box& box, const Vec3& p)
{
    const float dx = std::max(std::max(box.min.x - p.x, p.x - box.max.x), 0.0f);
    const float dy = std::max(std::max(box.min.y - p.y, p.y - box.max.y), 0.0f);
    const float dz = std::max(std::max(box.min.z - p.z, p.z - box.max.z), 0.0f);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

static void BM_CullingPassRenderer(benchmark::State& state)
{
    CRender& render = *Scene().m_render;
    for (auto _ : state)
    {
        render.TickCullingAndSteaming();
        benchmark::DoNotOptimize(render.m_sortLists[0].Data());
        benchmark::DoNotOptimize(render.m_textureDistances.Data());
    }
    state.SetItemsProcessed(state.iterations() * FragmentCount);
}
BENCHMARK(BM_CullingPassRenderer)->Unit(benchmark::kMicrosecond);

static void BM_CullingPassPlainLoop(benchmark::State& state)
{
    const CRenderList& list = Scene().m_render->GetReadList();
    const Vec3 camera(0, 0, 0);
    std::vector<std::vector<uint32_t>> groups(CRender::SortGroupCount);
    std::vector<float> distances(TextureCount);
    for (auto _ : state)
    {
        std::fill(distances.begin(), distances.end(), kFloatMax);
        for (std::vector<uint32_t>& group : groups)
            group.clear();
        for (uint32_t l = 0; l < CRenderList::FragmentListCount; ++l)
        {
            const CFragmentListMT::FragmentArray& fragments = list.m_fragmentLists[l].m_fragments;
            for (uint32_t k = 0; k < fragments.Count(); ++k)
            {
                const SFragmentObject& fragment = fragments[k];
                groups[fragment.m_sortGroup].push_back((k << 16) | l);
                const float d = (fragment.m_flags & 1) != 0 ? PlainBoxDistance(fragment.m_bounds, camera) : 0.0f;
                distances[fragment.m_vertexTexture] = 0.0f;
                for (uint16_t texture : fragment.m_textures)
                    distances[texture] = std::min(distances[texture], d);
            }
        }
        benchmark::DoNotOptimize(groups.data());
        benchmark::DoNotOptimize(distances.data());
    }
    state.SetItemsProcessed(state.iterations() * FragmentCount);
}
BENCHMARK(BM_CullingPassPlainLoop)->Unit(benchmark::kMicrosecond);
