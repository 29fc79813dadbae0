// The engine's allocation functions (the pool) against the C library's heap,
// side by side: churn of small blocks (16 to 512 bytes) on one and on eight
// threads, and blocks released by another thread than the one that
// allocated them.
#include "core/memory/Memory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{

struct SPool
{
    static void* Alloc(size_t size) { return GMalloc(size); }
    static void Free(void* block) { GFree(block); }
};

struct SSystem
{
    static void* Alloc(size_t size) { return std::malloc(size); }
    static void Free(void* block) { std::free(block); }
};

constexpr size_t kLiveBlocks = 1024;
constexpr size_t kSizeTable = 4096;

std::vector<size_t> SmallSizes(unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<size_t> sizes(kSizeTable);
    for (size_t& size : sizes)
        size = 16 + random() % (512 - 16 + 1);
    return sizes;
}

// Each thread keeps 1024 live blocks and replaces one per iteration with a
// block of another size, touching its first bytes as a caller would.
template <class THeap>
void BM_SmallChurn(benchmark::State& state)
{
    const std::vector<size_t> sizes = SmallSizes(77 + unsigned(state.thread_index()));
    std::vector<void*> live(kLiveBlocks);
    for (size_t i = 0; i < kLiveBlocks; ++i)
        live[i] = THeap::Alloc(sizes[i]);
    size_t step = 0;
    for (auto _ : state)
    {
        const size_t slot = step % kLiveBlocks;
        THeap::Free(live[slot]);
        void* block = THeap::Alloc(sizes[step % kSizeTable]);
        *(volatile char*)block = 1;
        live[slot] = block;
        ++step;
    }
    for (void* block : live)
        THeap::Free(block);
    state.SetItemsProcessed(state.iterations());
}

// Single-producer single-consumer ring between two threads of a pair.
struct SHandOver
{
    static constexpr size_t kSize = 4096;
    alignas(64) std::atomic<size_t> m_head{0};
    alignas(64) std::atomic<size_t> m_tail{0};
    alignas(64) void* m_blocks[kSize];

    void Push(void* block)
    {
        const size_t head = m_head.load(std::memory_order_relaxed);
        while (head - m_tail.load(std::memory_order_acquire) == kSize)
        {
        }
        m_blocks[head % kSize] = block;
        m_head.store(head + 1, std::memory_order_release);
    }
    void* Pop()
    {
        const size_t tail = m_tail.load(std::memory_order_relaxed);
        while (m_head.load(std::memory_order_acquire) == tail)
        {
        }
        void* block = m_blocks[tail % kSize];
        m_tail.store(tail + 1, std::memory_order_release);
        return block;
    }
};

SHandOver GHandOvers[4];

// Threads in pairs: the even one allocates, the odd one releases what its
// partner allocated.
template <class THeap>
void BM_ReleaseOnAnotherThread(benchmark::State& state)
{
    SHandOver& ring = GHandOvers[state.thread_index() / 2];
    const bool producer = state.thread_index() % 2 == 0;
    const std::vector<size_t> sizes = SmallSizes(91 + unsigned(state.thread_index()));
    size_t step = 0;
    for (auto _ : state)
    {
        if (producer)
        {
            void* block = THeap::Alloc(sizes[step++ % kSizeTable]);
            *(volatile char*)block = 1;
            ring.Push(block);
        }
        else
            THeap::Free(ring.Pop());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK_TEMPLATE(BM_SmallChurn, SPool)->Threads(1)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SmallChurn, SSystem)->Threads(1)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SmallChurn, SPool)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SmallChurn, SSystem)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_ReleaseOnAnotherThread, SPool)->Threads(2)->UseRealTime();
BENCHMARK_TEMPLATE(BM_ReleaseOnAnotherThread, SSystem)->Threads(2)->UseRealTime();
BENCHMARK_TEMPLATE(BM_ReleaseOnAnotherThread, SPool)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_ReleaseOnAnotherThread, SSystem)->Threads(8)->UseRealTime();
