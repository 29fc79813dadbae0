// The engine's allocation functions (the pool, subject) against each of the
// C library's heap, jemalloc and mimalloc (peers), one interleaved pair per
// peer: churn of small blocks (16 to 512 bytes) on one and on eight threads
// (a block is a whole run of every thread's churn, threads started and
// joined alike on both sides), and the release of blocks that another
// thread allocated (a block is one hand-over: the other thread allocates a
// batch, this one releases it). The churn also reports each side's processor
// time per heap call. Both sides first request the same blocks.
// A peer whose library was not found at build time (or does not load) is
// skipped.
#include "core/memory/Memory.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <time.h>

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

constexpr size_t kStepsPerThread = 20000;

// Allocations and releases each thread of the churn makes.
constexpr uint64_t kChurnCallsPerThread = 2 * (kLiveBlocks + kStepsPerThread);

// The calling thread's processor time in nanoseconds.
int64_t ThreadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Each thread keeps 1024 live blocks and replaces one per step with a block
// of another size, touching its first bytes as a caller would; returns the
// bytes requested on every thread. When cpuNanoseconds is given, the
// processor time every thread spent from its first allocation to its last
// release is added to it: the heap's work without the threads' start and
// their waits for a core.
template <class THeap>
uint64_t ChurnOnThreads(int threads, std::atomic<int64_t>* cpuNanoseconds = nullptr)
{
    std::atomic<uint64_t> requested{0};
    const auto work = [&requested, cpuNanoseconds](int index)
    {
        const std::vector<size_t> sizes = SmallSizes(77 + unsigned(index));
        std::vector<void*> live(kLiveBlocks);
        const int64_t cpuStart = cpuNanoseconds ? ThreadCpuNanoseconds() : 0;
        uint64_t bytes = 0;
        for (size_t i = 0; i < kLiveBlocks; ++i)
        {
            live[i] = THeap::Alloc(sizes[i]);
            bytes += sizes[i];
        }
        for (size_t step = 0; step < kStepsPerThread; ++step)
        {
            const size_t slot = step % kLiveBlocks;
            THeap::Free(live[slot]);
            void* block = THeap::Alloc(sizes[step % kSizeTable]);
            *(volatile char*)block = 1;
            bytes += sizes[step % kSizeTable];
            live[slot] = block;
        }
        for (void* block : live)
            THeap::Free(block);
        if (cpuNanoseconds)
            *cpuNanoseconds += ThreadCpuNanoseconds() - cpuStart;
        requested += bytes;
    };
    std::vector<std::thread> others;
    for (int i = 1; i < threads; ++i)
        others.emplace_back(work, i);
    work(0);
    for (std::thread& other : others)
        other.join();
    return requested;
}

// Processor time per heap call of each side (all threads' time over all
// their calls) and the ratio of each pair of blocks: on cores that other
// work shares, a block's wall time is mostly the threads' start and their
// waits for a core, which this leaves out.
void ReportCpuPerCall(benchmark::State& state, const std::vector<double>& subject, const std::vector<double>& peer,
                      double callsPerBlock)
{
    const size_t pairs = std::min(subject.size(), peer.size());
    if (pairs == 0)
        return;
    std::vector<double> ratios;
    double subjectTotal = 0.0;
    double peerTotal = 0.0;
    for (size_t i = 0; i < pairs; ++i)
    {
        subjectTotal += subject[i];
        peerTotal += peer[i];
        ratios.push_back(peer[i] > 0.0 ? subject[i] / peer[i] : 0.0);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["subject_cpu_ns"] = subjectTotal / (double(pairs) * callsPerBlock);
    state.counters["peer_cpu_ns"] = peerTotal / (double(pairs) * callsPerBlock);
    state.counters["cpu_ratio"] = PeerPair::Percentile(ratios, 0.5);
    state.counters["cpu_ratio_p10"] = PeerPair::Percentile(ratios, 0.1);
    state.counters["cpu_ratio_p90"] = PeerPair::Percentile(ratios, 0.9);
}

template <class TPeer>
void BM_SmallChurn(benchmark::State& state)
{
    if (SkipMissing<TPeer>(state))
        return;
    const int threads = int(state.range(0));
    if (!PeerPair::SameResult(state, ChurnOnThreads<SPool>(threads) == ChurnOnThreads<TPeer>(threads),
                              "the bytes requested"))
        return;
    // Each block's processor time of all threads, by side; the blocks
    // alternate, so the i-th of each side form a pair.
    std::vector<double> subjectCpu;
    std::vector<double> peerCpu;
    const auto timed = [threads](auto churn, std::vector<double>& cpu)
    {
        std::atomic<int64_t> nanoseconds{0};
        benchmark::DoNotOptimize(churn(threads, &nanoseconds));
        cpu.push_back(double(nanoseconds.load()));
    };
    PeerPair::Run(
        state, [&] { timed(ChurnOnThreads<SPool>, subjectCpu); }, [&] { timed(ChurnOnThreads<TPeer>, peerCpu); });
    state.SetItemsProcessed(int64_t(state.iterations()) * threads * int64_t(kStepsPerThread));
    ReportCpuPerCall(state, subjectCpu, peerCpu, double(threads) * double(kChurnCallsPerThread));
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

// Another thread allocates a batch of small blocks; this one releases them.
template <class TPeer>
void BM_ReleaseOnAnotherThread(benchmark::State& state)
{
    if (SkipMissing<TPeer>(state))
        return;
    constexpr size_t kBatch = 4096;
    CAllocatingThread<SPool> subjectProducer;
    CAllocatingThread<TPeer> peerProducer;
    std::vector<void*> blocks(kBatch);
    const auto handOver = [&blocks](auto& producer, auto release)
    {
        producer.Fill(blocks);
        for (void* block : blocks)
            release(block);
    };
    // Whether every block of one hand-over was allocated.
    const auto allAllocated = [&blocks](auto& producer, auto release)
    {
        producer.Fill(blocks);
        bool all = true;
        for (void* block : blocks)
        {
            all = all && block;
            release(block);
        }
        return all;
    };
    const bool same = allAllocated(subjectProducer, SPool::Free) && allAllocated(peerProducer, TPeer::Free);
    if (!PeerPair::SameResult(state, same, "a block was not allocated"))
        return;
    PeerPair::Run(
        state, [&] { handOver(subjectProducer, SPool::Free); }, [&] { handOver(peerProducer, TPeer::Free); });
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kBatch));
}

} // namespace

#define IRONVALE_ALLOCATOR_BENCHES(TPeer)                                                        \
    BENCHMARK_TEMPLATE(BM_SmallChurn, TPeer)->ArgName("threads")->Arg(1)->Arg(8)->UseRealTime(); \
    BENCHMARK_TEMPLATE(BM_ReleaseOnAnotherThread, TPeer)->UseRealTime()

IRONVALE_ALLOCATOR_BENCHES(SSystem);
#if IRONVALE_JEMALLOC_PEER
IRONVALE_ALLOCATOR_BENCHES(SJemalloc);
#endif
#ifdef IRONVALE_MIMALLOC_PATH
IRONVALE_ALLOCATOR_BENCHES(SMimalloc);
#endif
