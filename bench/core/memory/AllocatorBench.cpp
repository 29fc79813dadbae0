// The engine's allocation functions (the pool) beside the C library's heap,
// jemalloc and mimalloc: churn of small blocks (16 to 512 bytes) on one and
// on eight threads, and the release of blocks that another thread allocated.
// A peer whose library was not found at build time (or does not load) is
// skipped.
#include "core/memory/Memory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <dlfcn.h>

#if IRONVALE_JEMALLOC_PEER
extern "C" void* mallocx(size_t size, int flags);
extern "C" void dallocx(void* block, int flags);
#endif

namespace
{

struct SPool
{
    static bool Ready() { return true; }
    static void* Alloc(size_t size) { return GMalloc(size); }
    static void Free(void* block) { GFree(block); }
};

struct SSystem
{
    static bool Ready() { return true; }
    static void* Alloc(size_t size) { return std::malloc(size); }
    static void Free(void* block) { std::free(block); }
};

#if IRONVALE_JEMALLOC_PEER
struct SJemalloc
{
    static bool Ready() { return true; }
    static void* Alloc(size_t size) { return mallocx(size, 0); }
    static void Free(void* block) { dallocx(block, 0); }
};
#endif

#ifdef IRONVALE_MIMALLOC_PATH
// Loaded without joining the program's symbols, so that malloc stays the C
// library's.
struct SMimalloc
{
    using TAlloc = void* (*)(size_t);
    using TFree = void (*)(void*);
    struct SEntry
    {
        TAlloc m_alloc = nullptr;
        TFree m_free = nullptr;
        SEntry()
        {
            if (void* library = dlopen(IRONVALE_MIMALLOC_PATH, RTLD_NOW | RTLD_LOCAL))
            {
                m_alloc = (TAlloc)dlsym(library, "mi_malloc");
                m_free = (TFree)dlsym(library, "mi_free");
            }
        }
    };
    static const SEntry& Entry()
    {
        static const SEntry entry;
        return entry;
    }
    static bool Ready() { return Entry().m_alloc && Entry().m_free; }
    static void* Alloc(size_t size) { return Entry().m_alloc(size); }
    static void Free(void* block) { Entry().m_free(block); }
};
#endif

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

template <class THeap>
bool SkipMissing(benchmark::State& state)
{
    if (THeap::Ready())
        return false;
    state.SkipWithError("peer library not loaded");
    return true;
}

// Each thread keeps 1024 live blocks and replaces one per iteration with a
// block of another size, touching its first bytes as a caller would.
template <class THeap>
void BM_SmallChurn(benchmark::State& state)
{
    if (SkipMissing<THeap>(state))
        return;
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

// A thread that allocates a batch of blocks on request and hands it over.
template <class THeap>
class CAllocatingThread
{
public:
    CAllocatingThread()
        : m_thread([this] { Run(); })
    {
    }
    ~CAllocatingThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Fills blocks on the other thread and returns when it is done.
    void Fill(std::vector<void*>& blocks)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_blocks = &blocks;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return m_blocks == nullptr; });
    }

private:
    void Run()
    {
        const std::vector<size_t> sizes = SmallSizes(91);
        size_t step = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;)
        {
            m_wake.wait(lock, [this] { return m_quit || m_blocks; });
            if (m_quit)
                return;
            for (void*& block : *m_blocks)
            {
                block = THeap::Alloc(sizes[step++ % kSizeTable]);
                *(volatile char*)block = 1;
            }
            m_blocks = nullptr;
            m_wake.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<void*>* m_blocks = nullptr; // guarded by m_mutex
    bool m_quit = false;                    // guarded by m_mutex
    std::thread m_thread;
};

// Another thread allocates a batch of small blocks; this one releases them,
// and only the releases are timed.
template <class THeap>
void BM_ReleaseOnAnotherThread(benchmark::State& state)
{
    if (SkipMissing<THeap>(state))
        return;
    constexpr size_t kBatch = 4096;
    CAllocatingThread<THeap> producer;
    std::vector<void*> blocks(kBatch);
    for (auto _ : state)
    {
        producer.Fill(blocks);
        const auto start = std::chrono::steady_clock::now();
        for (void* block : blocks)
            THeap::Free(block);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kBatch));
}

} // namespace

#define IRONVALE_ALLOCATOR_BENCHES(THeap)                                \
    BENCHMARK_TEMPLATE(BM_SmallChurn, THeap)->Threads(1)->UseRealTime(); \
    BENCHMARK_TEMPLATE(BM_SmallChurn, THeap)->Threads(8)->UseRealTime(); \
    BENCHMARK_TEMPLATE(BM_ReleaseOnAnotherThread, THeap)->UseManualTime()

IRONVALE_ALLOCATOR_BENCHES(SPool);
IRONVALE_ALLOCATOR_BENCHES(SSystem);
#if IRONVALE_JEMALLOC_PEER
IRONVALE_ALLOCATOR_BENCHES(SJemalloc);
#endif
#ifdef IRONVALE_MIMALLOC_PATH
IRONVALE_ALLOCATOR_BENCHES(SMimalloc);
#endif
