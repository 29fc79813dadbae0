// Sorting the light fragments by their 64-bit keys, descending: the C
// library's qsort with CLightFragment::Cmp, as preparation sorts them,
// against std::sort with the same order over the same fragments. Keys have
// a level's spread (a few casters, a dozen shaders, three meshes, the
// inside flags); each round sorts a fresh copy (the copy is timed on both
// sides). Checked first to give the same key order, then run interleaved in
// one process (bench/support/PeerPair.h), in blocks of about 16,000
// fragments.

#include "bench/support/PeerPair.h"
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

std::vector<uint64_t> Keys(const std::vector<CLightFragment>& fragments)
{
    std::vector<uint64_t> keys;
    for (const CLightFragment& f : fragments)
        keys.push_back(f.m_renderState.Key());
    return keys;
}

void BM_LightSortQsortVsStdSort(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<CLightFragment> source = MakeFragments(static_cast<unsigned>(n));
    std::vector<CLightFragment> sortedC, sortedStd;
    const auto c = [&]
    {
        sortedC = source;
        std::qsort(sortedC.data(), sortedC.size(), sizeof(CLightFragment), CLightFragment::Cmp);
        benchmark::DoNotOptimize(sortedC.data());
    };
    const auto standard = [&]
    {
        sortedStd = source;
        std::sort(sortedStd.begin(), sortedStd.end(),
                  [](const CLightFragment& a, const CLightFragment& b)
                  { return a.m_renderState.Key() > b.m_renderState.Key(); });
        benchmark::DoNotOptimize(sortedStd.data());
    };
    c();
    standard();
    if (!PeerPair::SameResult(state, Keys(sortedC) == Keys(sortedStd), "the two sorts give different key orders"))
        return;
    PeerPair::Run(state, c, standard, std::max(1, 16384 / n));
}
} // namespace

BENCHMARK(BM_LightSortQsortVsStdSort)->Arg(16)->Arg(64)->Arg(256)->Arg(1024);
