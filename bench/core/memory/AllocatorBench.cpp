#include "core/memory/Memory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

static void BM_GMallocSmall(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* block = GMalloc(64);
        benchmark::DoNotOptimize(block);
        GFree(block);
    }
}
BENCHMARK(BM_GMallocSmall);

static void BM_SystemMallocSmall(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* block = std::malloc(64);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}
BENCHMARK(BM_SystemMallocSmall);
