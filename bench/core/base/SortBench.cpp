// HeapSort beside std::sort on the same random data.
#include "core/base/Sort.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
struct SHeapSort
{
    static void Sort(std::vector<int>& values) { HeapSort(values.data(), values.data() + values.size()); }
};
struct SStdSort
{
    static void Sort(std::vector<int>& values) { std::sort(values.begin(), values.end()); }
};

template <class TSorter>
void SortInts(benchmark::State& state)
{
    std::mt19937 random(7);
    std::vector<int> input(static_cast<size_t>(state.range(0)));
    for (int& value : input)
        value = static_cast<int>(random());
    std::vector<int> values;
    for (auto _ : state)
    {
        values = input;
        TSorter::Sort(values);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * input.size());
}
BENCHMARK_TEMPLATE(SortInts, SHeapSort)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(SortInts, SStdSort)->Arg(1000)->Arg(100000);
} // namespace
