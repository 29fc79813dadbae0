// Sorting a group's fragment ids by the 64-bit keys stored in their
// fragments: the renderer's heap sort (HeapSort with CRender::FragmentComp)
// against std::sort with the same comparison, over the same ids. The ids are
// spread over the eight fragment lists as the gather jobs leave them, and
// each round sorts a fresh copy of the unsorted ids (the copy is timed on
// both sides). Checked first to give the same key order, then run
// interleaved in one process (bench/support/PeerPair.h), in blocks of about
// 16,000 ids.

#include "bench/support/PeerPair.h"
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

// The sort keys of the ids, in their order.
std::vector<uint64_t> KeysInOrder(const SSortSet& set, const std::vector<SFragmentId>& ids)
{
    std::vector<uint64_t> keys;
    for (SFragmentId id : ids)
    {
        const SFragmentObject& f = set.m_list->m_fragmentLists[id.ListIndex()].m_fragments[id.FragmentIndex()];
        keys.push_back(uint64_t(f.m_sortKey2) << 32 | f.m_sortKey);
    }
    return keys;
}

void BM_SortIdsHeapSortVsStdSort(benchmark::State& state)
{
    const unsigned n = static_cast<unsigned>(state.range(0));
    const SSortSet set(n);
    const CRender::FragmentComp less{set.m_list.get()};
    std::vector<SFragmentId> heapIds, stdIds;
    const auto heap = [&]
    {
        heapIds = set.m_ids;
        HeapSort(heapIds.data(), heapIds.data() + heapIds.size(), less);
        benchmark::DoNotOptimize(heapIds.data());
    };
    const auto standard = [&]
    {
        stdIds = set.m_ids;
        std::sort(stdIds.begin(), stdIds.end(), less);
        benchmark::DoNotOptimize(stdIds.data());
    };
    heap();
    standard();
    if (!PeerPair::SameResult(state, KeysInOrder(set, heapIds) == KeysInOrder(set, stdIds),
                              "the two sorts give different key orders"))
        return;
    PeerPair::Run(state, heap, standard, std::max(1, 16384 / int(n)));
}
} // namespace

BENCHMARK(BM_SortIdsHeapSortVsStdSort)->Arg(256)->Arg(4096)->Arg(65536);
