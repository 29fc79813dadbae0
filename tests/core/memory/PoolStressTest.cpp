// Eight threads allocate, resize and release blocks of 0 bytes to 2 MiB and
// pass blocks to each other, so that blocks are released and resized by
// threads other than the one that allocated them. Every block holds one byte
// value throughout: any overlap or lost byte shows. Afterwards every cache
// and every block must be back.
#include "core/memory/Memory.h"
#include "core/memory/PoolAllocator.h"
#include "tests/core/memory/EmptySpace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace nedalloc;

namespace
{

constexpr int kThreads = 8;
constexpr int kSteps = 4000;
constexpr size_t kKeptPerThread = 48;
constexpr size_t kLargest = 2 * 1048576;

// The allocator under test.
struct SHeap
{
    void* (*m_alloc)(void* context, size_t size, size_t alignment);
    void* (*m_resize)(void* context, void* block, size_t size);
    void (*m_free)(void* context, void* block);
    void* m_context;
};

SHeap PoolHeap(nedpool_t* pool)
{
    return {[](void* c, size_t size, size_t alignment) { return nedpmalloc2((nedpool_t*)c, size, alignment, 0); },
            [](void* c, void* block, size_t size) { return nedprealloc2((nedpool_t*)c, block, size, 0, 0); },
            [](void* c, void* block) { nedpfree2((nedpool_t*)c, block, 0); }, pool};
}

SHeap EngineHeap()
{
    return {[](void*, size_t size, size_t alignment)
            { return alignment ? GMallocAllign(alignment, size) : GMalloc(size); },
            [](void*, void* block, size_t size) { return GRealloc(block, size); },
            [](void*, void* block) { GFree(block); }, nullptr};
}

struct SBlock
{
    unsigned char* m_bytes;
    size_t m_size;
    unsigned char m_fill;
};

bool Holds(const SBlock& b, size_t size)
{
    return size == 0 || (b.m_bytes[0] == b.m_fill && std::memcmp(b.m_bytes, b.m_bytes + 1, size - 1) == 0);
}

// Blocks passed to a thread by the others.
struct SMailbox
{
    std::mutex m_lock;
    std::vector<SBlock> m_blocks;
};

class CStress
{
public:
    explicit CStress(SHeap heap)
        : m_heap(heap)
        , m_barrier(kThreads)
    {
    }

    void Run()
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([this, t] { Work(t); });
        for (std::thread& thread : threads)
            thread.join();
    }

    bool Intact() const { return !m_broken.load(); }

private:
    size_t RandomSize(std::mt19937& random)
    {
        const unsigned kind = random() % 1000;
        if (kind < 800)
            return random() % 513;
        if (kind < 985)
            return random() % 65536;
        return random() % (kLargest + 1);
    }

    void Check(const SBlock& b, size_t size)
    {
        if (!Holds(b, size))
            m_broken = true;
    }

    SBlock Make(std::mt19937& random)
    {
        const size_t size = RandomSize(random);
        const size_t alignment = random() % 16 == 0 ? 64 : 0;
        SBlock b{(unsigned char*)m_heap.m_alloc(m_heap.m_context, size, alignment), size,
                 (unsigned char)(random() | 1)};
        if (!b.m_bytes || (alignment && (uintptr_t)b.m_bytes % alignment))
            m_broken = true;
        else
            std::memset(b.m_bytes, b.m_fill, size);
        return b;
    }

    // Grows or shrinks a block; the kept part must survive.
    void Resize(SBlock& b, std::mt19937& random)
    {
        const size_t size = random() % 2 ? b.m_size / 2 : b.m_size * 2 + random() % 100;
        const size_t newSize = size > kLargest ? kLargest : size;
        void* resized = m_heap.m_resize(m_heap.m_context, b.m_bytes, newSize);
        if (!resized)
        {
            m_broken = true;
            return;
        }
        b.m_bytes = (unsigned char*)resized;
        Check(b, newSize < b.m_size ? newSize : b.m_size);
        b.m_size = newSize;
        std::memset(b.m_bytes, b.m_fill, newSize);
    }

    void Release(const SBlock& b)
    {
        Check(b, b.m_size);
        m_heap.m_free(m_heap.m_context, b.m_bytes);
    }

    void Work(int self)
    {
        std::mt19937 random(1000 + self);
        std::vector<SBlock> kept;
        std::vector<SBlock> incoming;
        for (int step = 0; step < kSteps && !m_broken; ++step)
        {
            {
                std::lock_guard<std::mutex> lock(m_mailboxes[self].m_lock);
                incoming.swap(m_mailboxes[self].m_blocks);
            }
            for (SBlock& b : incoming)
            {
                Check(b, b.m_size);
                if (random() % 2 && kept.size() < kKeptPerThread)
                {
                    Resize(b, random);
                    kept.push_back(b);
                }
                else
                    Release(b);
            }
            incoming.clear();

            if (kept.size() < kKeptPerThread && (kept.empty() || random() % 3))
            {
                kept.push_back(Make(random));
                continue;
            }
            const size_t index = random() % kept.size();
            SBlock b = kept[index];
            kept[index] = kept.back();
            kept.pop_back();
            switch (random() % 4)
            {
                case 0:
                    Resize(b, random);
                    kept.push_back(b);
                    break;
                case 1:
                {
                    Check(b, b.m_size);
                    SMailbox& to = m_mailboxes[(self + 1 + random() % (kThreads - 1)) % kThreads];
                    std::lock_guard<std::mutex> lock(to.m_lock);
                    to.m_blocks.push_back(b);
                    break;
                }
                default: Release(b);
            }
        }
        // Nothing is passed on after this point: release what is left.
        m_barrier.arrive_and_wait();
        for (const SBlock& b : m_mailboxes[self].m_blocks)
            Release(b);
        for (const SBlock& b : kept)
            Release(b);
    }

    SHeap m_heap;
    SMailbox m_mailboxes[kThreads];
    std::barrier<> m_barrier;
    std::atomic<bool> m_broken{false};
};

TEST(PoolStress, EightThreadsKeepEveryByteAndGiveAllMemoryBack)
{
    nedpool_t* pool = nedcreatepool(0, 0);
    ASSERT_NE(pool, nullptr);
    const size_t emptyInUse = nedpmallinfo(pool).uordblks;
    ParkCaches(pool, kThreads);
    // The first mspace holds the cache records too.
    const size_t firstInUse = mspace_mallinfo(pool->m_spaces[0].load()).uordblks;

    CStress stress(PoolHeap(pool));
    stress.Run();
    EXPECT_TRUE(stress.Intact());

    // Every thread left its cache for the next when it ended.
    for (threadcache_t* cache : pool->m_caches)
        EXPECT_TRUE(!cache || cache->m_ownerThread == 0);
    EXPECT_GT(nedpmalloc_footprint(pool), 4u * 1048576);

    // After a flush of those caches and a trim each mspace holds nothing but
    // its bookkeeping (and the cache records), in its first segment and the
    // one holding its top chunk.
    nedflushlogs(pool, nullptr);
    nedpmalloc_trim(pool, 0);
    int spaces = 0;
    for (int n = 0; malloc_state* m = pool->m_spaces[n].load(); ++n, ++spaces)
    {
        const struct mallinfo info = mspace_mallinfo(m);
        EXPECT_TRUE(HoldsNoBlock(m, n == 0 ? firstInUse : emptyInUse)) << "mspace " << n << " keeps " << info.uordblks;
        EXPECT_LT(info.hblkhd, 4096u) << "a direct block was not given back";
    }
    EXPECT_GE(spaces, 1);
    EXPECT_LE(spaces, kSysPoolSpaces);
    neddestroypool(pool);
}

TEST(PoolStress, EngineAllocationFunctionsKeepEveryByte)
{
    CStress stress(EngineHeap());
    stress.Run();
    EXPECT_TRUE(stress.Intact());
}

// Threads release blocks that another thread allocated, enough to clean their
// caches several times over, while that thread keeps taking the same mspace's
// lock: hand-overs race with the frees of handed-over blocks. Every block must
// keep its bytes until released and be freed exactly once.
TEST(PoolStress, BlocksHandedToABusyMSpaceAreFreedOnce)
{
    // One mspace, shared by every thread, with room for every block in its
    // first segment.
    nedpool_t* pool = nedcreatepool(32 * 1048576, 1);
    ASSERT_NE(pool, nullptr);
    malloc_state* space = pool->m_spaces[0].load();
    nedpfree2(pool, nedpmalloc2(pool, 64, 0, 0), 0); // this thread's cache
    constexpr int kReleasers = 4;
    ParkCaches(pool, kReleasers);
    const size_t inUse = mspace_mallinfo(space).uordblks;

    constexpr size_t kPerReleaser = 8000;
    std::mt19937 random(7);
    std::vector<std::vector<SBlock>> batches(kReleasers);
    for (std::vector<SBlock>& batch : batches)
    {
        for (size_t i = 0; i < kPerReleaser; ++i)
        {
            const size_t size = 16 + random() % 497;
            SBlock b{(unsigned char*)nedpmalloc2(pool, size, 0, 0), size, (unsigned char)(random() | 1)};
            ASSERT_NE(b.m_bytes, nullptr);
            std::memset(b.m_bytes, b.m_fill, size);
            batch.push_back(b);
        }
    }

    std::atomic<int> running{kReleasers};
    std::atomic<bool> broken{false};
    std::vector<std::thread> releasers;
    for (const std::vector<SBlock>& batch : batches)
    {
        releasers.emplace_back(
            [&]
            {
                for (const SBlock& b : batch)
                {
                    if (!Holds(b, b.m_size))
                        broken = true;
                    nedpfree2(pool, b.m_bytes, 0);
                }
                --running;
            });
    }
    // Blocks past the cache: each takes the mspace's lock.
    while (running.load() > 0)
    {
        const size_t size = 9000 + random() % 20000;
        SBlock b{(unsigned char*)nedpmalloc2(pool, size, 0, 0), size, (unsigned char)(random() | 1)};
        ASSERT_NE(b.m_bytes, nullptr);
        std::memset(b.m_bytes, b.m_fill, size);
        std::this_thread::yield();
        EXPECT_TRUE(Holds(b, size));
        nedpfree2(pool, b.m_bytes, 0);
    }
    for (std::thread& releaser : releasers)
        releaser.join();
    EXPECT_FALSE(broken.load());

    nedflushlogs(pool, nullptr);
    nedpmalloc_trim(pool, 0);
    EXPECT_TRUE(HoldsNoBlock(space, inUse)) << "in use: " << mspace_mallinfo(space).uordblks << " of " << inUse;
    neddestroypool(pool);
}

TEST(PoolStress, ThreadCacheOfTheSystemPoolIsLeftWhenTheThreadEnds)
{
    int slot = -1;
    pthread_t owner = 0;
    std::thread thread(
        [&]
        {
            nedpfree2(nullptr, nedpmalloc2(nullptr, 100, 0, 0), 0);
            owner = pthread_self();
            for (int i = 0; i < kThreadCacheSlots; ++i)
            {
                if (syspool.m_caches[i] && syspool.m_caches[i]->m_ownerThread == owner)
                    slot = i;
            }
        });
    thread.join();
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(syspool.m_caches[slot] == nullptr || syspool.m_caches[slot]->m_ownerThread != owner);
}

} // namespace
