// Sorting the light fragments by their 64-bit keys, descending: the C
// library's qsort with CLightFragment::Cmp, as preparation sorts them,
// against std::sort with the same order over the same fragments. Keys have
// a level's spread (a few casters, a dozen shaders, three meshes, the
// inside flags); each round sorts a fresh copy (the copy is timed on both
// sides).

#include "engine/render/LightFragment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
std::vector<CLightFragment> MakeFragments(unsigned n)
{
    std::mt19937 random(4242);
    std::vector<CLightFragment> fragments(n);
    for (CLightFragment& f : fragments)
    {
        const uint32_t shader = 1 + random() % 12, mesh = random() % 3, inside = random() % 8 == 0 ? 1 : 0;
        const uint32_t caster = random() % 16 == 0 ? 1 : 0;
        f.m_renderState.m_low = (shader & 0xFF) << 24 | mesh << 16 | inside << 8 | inside;
        f.m_renderState.m_high = (shader >> 8) | caster << 24;
    }
    return fragments;
}

void BM_LightSortQsort(benchmark::State& state)
{
    const std::vector<CLightFragment> source = MakeFragments(static_cast<unsigned>(state.range(0)));
    std::vector<CLightFragment> fragments;
    for (auto _ : state)
    {
        fragments = source;
        std::qsort(fragments.data(), fragments.size(), sizeof(CLightFragment), CLightFragment::Cmp);
        benchmark::DoNotOptimize(fragments.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LightSortStdSort(benchmark::State& state)
{
    const std::vector<CLightFragment> source = MakeFragments(static_cast<unsigned>(state.range(0)));
    std::vector<CLightFragment> fragments;
    for (auto _ : state)
    {
        fragments = source;
        std::sort(fragments.begin(), fragments.end(),
                  [](const CLightFragment& a, const CLightFragment& b)
                  { return a.m_renderState.Key() > b.m_renderState.Key(); });
        benchmark::DoNotOptimize(fragments.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_LightSortQsort)->Arg(16)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(BM_LightSortStdSort)->Arg(16)->Arg(64)->Arg(256)->Arg(1024);
