// HeapSort (subject) against std::sort (peer) on the same random data,
// interleaved; both first give the same sorted order.
#include "core/base/Sort.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
void SortInts(benchmark::State& state)
{
    std::mt19937 random(7);
    std::vector<int> input(static_cast<size_t>(state.range(0)));
    for (int& value : input)
        value = static_cast<int>(random());
    std::vector<int> values;
    const auto subject = [&]
    {
        // The run before this one left values sorted, so the random data is copied back before
        // each sort; without that, later runs would time already sorted input. The copy is timed
        // too, on both sides alike.
        values = input;
        HeapSort(values.data(), values.data() + values.size());
        benchmark::DoNotOptimize(values.data());
    };
    const auto peer = [&]
    {
        values = input;
        std::sort(values.begin(), values.end());
        benchmark::DoNotOptimize(values.data());
    };
    subject();
    // The subject's result is copied before peer() overwrites the shared vector; otherwise the
    // check would compare the peer's output with itself.
    const std::vector<int> sorted = values;
    peer();
    if (!PeerPair::SameResult(state, sorted == values, "the sorted order"))
        return;
    PeerPair::Run(state, subject, peer);
    state.SetItemsProcessed(state.iterations() * input.size());
}
BENCHMARK(SortInts)->Arg(1000)->Arg(100000);
} // namespace
