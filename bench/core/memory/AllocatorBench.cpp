// The engine's allocation functions (the pool, subject) against each of the
// C library's heap, jemalloc and mimalloc (peers), one interleaved pair per
// peer: churn of small blocks (16 to 512 bytes) on one and on eight threads
// (a block is every thread's churn from a common start to the last one's
// end, on threads kept for the whole benchmark and shared by both sides),
// and the release of blocks that another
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
#include <functional>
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

// Threads kept for a whole benchmark, parked between blocks, that run one
// piece of work together from a common start: a block then times the work
// alone, not the threads' start, their teardown or their wake-up.
class CThreadCrew
{
public:
    explicit CThreadCrew(int threads)
        : m_threads(threads)
    {
        for (int index = 1; index < threads; ++index)
            m_others.emplace_back([this, index] { Serve(index); });
    }
    ~CThreadCrew()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        for (std::thread& other : m_others)
            other.join();
    }
    CThreadCrew(const CThreadCrew&) = delete;
    CThreadCrew& operator=(const CThreadCrew&) = delete;

    int Threads() const { return m_threads; }

    // Calls work(index) on every thread of the crew, index 0 on the caller,
    // once all are awake; returns the seconds from that common start until
    // the last of them finished.
    double Run(const std::function<void(int)>& work)
    {
        m_arrived = 0;
        m_finished = 0;
        m_lastEnd = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_work = &work;
            ++m_round;
        }
        m_wake.notify_all();
        while (m_arrived.load(std::memory_order_acquire) < m_threads - 1)
            std::this_thread::yield();
        const int64_t start = NowNanoseconds();
        m_start.store(m_round, std::memory_order_release);
        work(0);
        Finish();
        while (m_finished.load(std::memory_order_acquire) < m_threads)
            std::this_thread::yield();
        return double(m_lastEnd.load() - start) * 1e-9;
    }

private:
    static int64_t NowNanoseconds()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void Finish()
    {
        const int64_t end = NowNanoseconds();
        int64_t last = m_lastEnd.load();
        while (last < end && !m_lastEnd.compare_exchange_weak(last, end))
        {
        }
        m_finished.fetch_add(1, std::memory_order_release);
    }

    void Serve(int index)
    {
        uint64_t served = 0;
        for (;;)
        {
            const std::function<void(int)>* work;
            uint64_t round;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_quit || m_round != served; });
                if (m_quit)
                    return;
                work = m_work;
                round = m_round;
            }
            served = round;
            m_arrived.fetch_add(1, std::memory_order_release);
            while (m_start.load(std::memory_order_acquire) != round)
                std::this_thread::yield();
            (*work)(index);
            Finish();
        }
    }

    const int m_threads;
    std::vector<std::thread> m_others;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    const std::function<void(int)>* m_work = nullptr; // guarded by m_mutex
    uint64_t m_round = 0;                             // guarded by m_mutex
    bool m_quit = false;                              // guarded by m_mutex
    // Shared by the crew's threads within a round.
    std::atomic<int> m_arrived{0};
    std::atomic<uint64_t> m_start{0};
    std::atomic<int> m_finished{0};
    std::atomic<int64_t> m_lastEnd{0};
};

// The bytes a churn requested on every thread and the seconds of its common
// run.
struct SChurn
{
    uint64_t m_requested = 0;
    double m_seconds = 0.0;
};

// What each thread of a churn works on, made before any block, so that a
// block times the heap calls alone: its sizes, and its table of live blocks.
struct SChurnInputs
{
    explicit SChurnInputs(int threads)
    {
        for (int index = 0; index < threads; ++index)
        {
            m_sizes.push_back(SmallSizes(77 + unsigned(index)));
            m_live.emplace_back(kLiveBlocks);
        }
    }
    std::vector<std::vector<size_t>> m_sizes;
    std::vector<std::vector<void*>> m_live; // each written by its thread only
};

// Each thread of the crew keeps 1024 live blocks and replaces one per step
// with a block of another size, touching its first bytes as a caller would.
// When cpuNanoseconds is given, the processor time every thread spent from
// its first allocation to its last release is added to it: the heap's work
// without the threads' waits for a core.
template <class THeap>
SChurn ChurnOnThreads(CThreadCrew& crew, SChurnInputs& inputs, std::atomic<int64_t>* cpuNanoseconds = nullptr)
{
    std::atomic<uint64_t> requested{0};
    const std::function<void(int)> work = [&requested, &inputs, cpuNanoseconds](int index)
    {
        const std::vector<size_t>& sizes = inputs.m_sizes[size_t(index)];
        std::vector<void*>& live = inputs.m_live[size_t(index)];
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
    const double seconds = crew.Run(work);
    return {requested.load(), seconds};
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
    CThreadCrew crew(threads);
    SChurnInputs inputs(threads);
    if (!PeerPair::SameResult(
            state, ChurnOnThreads<SPool>(crew, inputs).m_requested == ChurnOnThreads<TPeer>(crew, inputs).m_requested,
            "the bytes requested"))
        return;
    // Each block's processor time of all threads, by side; the blocks
    // alternate, so the i-th of each side form a pair.
    std::vector<double> subjectCpu;
    std::vector<double> peerCpu;
    const auto timed = [&crew, &inputs](auto churn, std::vector<double>& cpu)
    {
        std::atomic<int64_t> nanoseconds{0};
        const SChurn run = churn(crew, inputs, &nanoseconds);
        benchmark::DoNotOptimize(run.m_requested);
        cpu.push_back(double(nanoseconds.load()));
        return run.m_seconds;
    };
    PeerPair::RunSelfTimed(
        state, [&] { return timed(ChurnOnThreads<SPool>, subjectCpu); },
        [&] { return timed(ChurnOnThreads<TPeer>, peerCpu); });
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
