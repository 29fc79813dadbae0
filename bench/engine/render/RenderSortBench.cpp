// Sorting a group's fragment ids by the 64-bit keys stored in their
// fragments: the renderer's heap sort (HeapSort with CRender::FragmentComp)
// against std::sort with the same comparison, over the same ids. The ids are
// spread over the eight fragment lists as the gather jobs leave them, and
// each round sorts a fresh copy of the unsorted ids (the copy is timed on
// both sides).

#include "core/base/Sort.h"
#include "engine/render/Render.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
// A render list holding n fragments with material keys of a level's spread
// (a few hundred shaders, geometries and constant buffers), and their ids in
// fill order.
struct SSortSet
{
    explicit SSortSet(unsigned n)
        : m_list(std::make_unique<CRenderList>())
    {
        std::mt19937 random(4242);
        for (unsigned i = 0; i < n; ++i)
        {
            const unsigned listIndex = i % CRenderList::FragmentListCount;
            CFragmentListMT& fragments = m_list->m_fragmentLists[listIndex];
            SFragmentObject& f = *fragments.CreateFragment();
            const uint32_t shader = random() % 300, geometry = random() % 800, constantBuffer = random() % 200;
            f.m_sortKey2 = constantBuffer;
            f.m_sortKey = shader << 16 | geometry;
            m_ids.push_back(SFragmentId::Make(listIndex, fragments.m_fragments.Count() - 1));
        }
    }
    std::unique_ptr<CRenderList> m_list;
    std::vector<SFragmentId> m_ids;
};

void BM_SortIdsHeapSort(benchmark::State& state)
{
    const SSortSet set(static_cast<unsigned>(state.range(0)));
    std::vector<SFragmentId> ids;
    for (auto _ : state)
    {
        ids = set.m_ids;
        HeapSort(ids.data(), ids.data() + ids.size(), CRender::FragmentComp{set.m_list.get()});
        benchmark::DoNotOptimize(ids.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortIdsStdSort(benchmark::State& state)
{
    const SSortSet set(static_cast<unsigned>(state.range(0)));
    std::vector<SFragmentId> ids;
    for (auto _ : state)
    {
        ids = set.m_ids;
        std::sort(ids.begin(), ids.end(), CRender::FragmentComp{set.m_list.get()});
        benchmark::DoNotOptimize(ids.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_SortIdsHeapSort)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(BM_SortIdsStdSort)->Arg(256)->Arg(4096)->Arg(65536);
