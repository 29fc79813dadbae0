// The pool allocator through its own entry points, so that it is tested in
// every build, including those whose allocation functions use the C heap.
#include "core/memory/PoolAllocator.h"
#include "tests/core/memory/EmptySpace.h"

#include <gtest/gtest.h>

#include <barrier>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace nedalloc;

namespace
{

// The calling thread's cache in a pool, null when it has none.
threadcache_t* OwnCache(nedpool_t* pool)
{
    for (threadcache_t* cache : pool->m_caches)
    {
        if (cache && cache->m_ownerThread == pthread_self())
            return cache;
    }
    return nullptr;
}

// A private pool, so that counts and caches are not disturbed by anything else.
class PoolAllocator : public testing::Test
{
protected:
    void SetUp() override
    {
        m_pool = nedcreatepool(0, 0);
        ASSERT_NE(m_pool, nullptr);
    }
    void TearDown() override { neddestroypool(m_pool); }

    void* Alloc(size_t size, size_t alignment = 0) { return nedpmalloc2(m_pool, size, alignment, 0); }
    void Free(void* block) { nedpfree2(m_pool, block, 0); }

    nedpool_t* m_pool = nullptr;
};

TEST_F(PoolAllocator, ReleaseThenAllocationOfTheSameBinReusesTheBlock)
{
    void* block = Alloc(200);
    Free(block);
    EXPECT_EQ(Alloc(200), block);
    Free(block);
}

struct SRoundingCase
{
    size_t request;
    size_t minUsable;
    bool cached;
};
void PrintTo(const SRoundingCase& c, std::ostream* out) { *out << c.request << " bytes"; }

class PoolAllocatorRounding : public PoolAllocator, public testing::WithParamInterface<SRoundingCase>
{
};

// Cached requests are rounded up to a power of two from 32 to 8192 bytes;
// larger ones go to the mspace as they are.
TEST_P(PoolAllocatorRounding, RequestsRoundToTheirBin)
{
    const SRoundingCase c = GetParam();
    void* warm = Alloc(16); // gives the thread its cache
    Free(warm);
    threadcache_t* cache = OwnCache(m_pool);
    ASSERT_NE(cache, nullptr);
    const uint32_t before = cache->m_allocations;
    void* block = Alloc(c.request);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(nedmemsize(block), c.minUsable);
    EXPECT_EQ(cache->m_allocations - before, c.cached ? 1u : 0u);
    Free(block);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PoolAllocatorRounding,
                         testing::Values(SRoundingCase{0, 32, true}, SRoundingCase{1, 32, true},
                                         SRoundingCase{100, 128, true}, SRoundingCase{8192, 8192, true},
                                         SRoundingCase{8193, 8193, false}),
                         [](const testing::TestParamInfo<SRoundingCase>& info)
                         { return std::to_string(info.param.request); });

TEST_F(PoolAllocator, HundredBytesComeFromBinThreeOrFour)
{
    // A block recorded in bin 4 (usable 256 to 511) serves a 100-byte request
    // while bin 3 is empty.
    void* bin4 = Alloc(256);
    ASSERT_GE(nedmemsize(bin4), 256u);
    ASSERT_LT(nedmemsize(bin4), 512u);
    Free(bin4);
    EXPECT_EQ(Alloc(100), bin4);
    // Once bin 3 holds a block, it is taken first.
    void* bin3 = Alloc(128);
    Free(bin3);
    Free(bin4);
    EXPECT_EQ(Alloc(100), bin3);
    Free(bin3);
}

TEST_F(PoolAllocator, AlignedBlocksAreCachedLikeAnyOther)
{
    void* block = Alloc(100, 64);
    ASSERT_EQ((uintptr_t)block % 64, 0u);
    const size_t usable = nedmemsize(block);
    Free(block);
    // The same bin serves the next request of its recorded size.
    size_t binSize = 16;
    while (binSize * 2 <= usable)
        binSize *= 2;
    EXPECT_EQ(Alloc(binSize), block);
    Free(block);
}

TEST_F(PoolAllocator, CacheStaysBelowOneMiBAndReturnsItsOldestBlocks)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i)
        blocks.push_back(Alloc(8000));
    for (void* block : blocks)
        Free(block);
    threadcache_t* cache = OwnCache(m_pool);
    ASSERT_NE(cache, nullptr);
    EXPECT_LT(cache->m_cachedBytes, kThreadCacheMaxFree);
    // The newest block is still cached, the oldest went back to its mspace
    // and merged into free space once the mspace was next used (here by its
    // statistics).
    EXPECT_EQ(Alloc(8000), blocks.back());
    nedpmallinfo(m_pool);
    EXPECT_EQ(nedmemsize(blocks.front()), 0u);
}

// Cleaning goes by the cache's one clock across its bins: the blocks released
// at least 128 releases before the one that filled the cache leave it, even
// where newer blocks of their bin lie in front of them, and a bin whose
// blocks are all newer keeps them.
TEST_F(PoolAllocator, CleaningRemovesTheBlocksOlderThanItsAgeFromEveryBin)
{
    constexpr size_t kBig = 8000;   // recorded as 8192
    constexpr size_t kSmall = 4000; // recorded as 4096
    std::vector<void*> big;
    std::vector<void*> small;
    for (int i = 0; i < 108; ++i)
        big.push_back(Alloc(kBig));
    for (int i = 0; i < 40; ++i)
        small.push_back(Alloc(kSmall));
    threadcache_t* cache = OwnCache(m_pool);
    ASSERT_NE(cache, nullptr);
    const uint32_t firstRelease = cache->m_frees + 1;
    // 100 big, then 40 small, then 8 big: the last one brings the cache to
    // 1 MiB exactly, and the 20 first releases are then 128 or more old.
    for (int i = 0; i < 100; ++i)
        Free(big[i]);
    for (void* block : small)
        Free(block);
    for (int i = 100; i < 108; ++i)
        Free(big[i]);
    ASSERT_EQ(cache->m_frees - firstRelease + 1, 148u);
    EXPECT_EQ(cache->m_cachedBytes, 88u * 8192 + 40u * 4096);

    // What is left comes back newest first: every small block, then the big
    // ones down to the 21st released.
    for (int i = 39; i >= 0; --i)
        EXPECT_EQ(Alloc(kSmall), small[i]);
    for (int i = 107; i >= 20; --i)
        EXPECT_EQ(Alloc(kBig), big[i]);
    EXPECT_EQ(cache->m_cachedBytes, 0u);
    for (void* block : small)
        Free(block);
    for (int i = 20; i < 108; ++i)
        Free(big[i]);
}

// Cleaning hands the oldest blocks to their mspace without taking its lock;
// the next operation that takes the lock frees them.
TEST_F(PoolAllocator, CleanedBlocksAreFreedByTheNextUseOfTheirMSpace)
{
    malloc_state* space = m_pool->m_spaces[0].load();
    Free(Alloc(64)); // makes the cache
    nedflushlogs(m_pool, nullptr);
    const size_t inUse = mspace_mallinfo(space).uordblks;

    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i)
        blocks.push_back(Alloc(8000));
    for (void* block : blocks)
        Free(block);
    EXPECT_NE(space->m_deferred.load(), nullptr);
    EXPECT_NE(nedmemsize(blocks.front()), 0u);

    void* large = Alloc(20000); // past the cache: takes the mspace's lock
    EXPECT_EQ(space->m_deferred.load(), nullptr);
    Free(large);
    nedflushlogs(m_pool, nullptr);
    nedpmalloc_trim(m_pool, 0);
    EXPECT_TRUE(HoldsNoBlock(space, inUse));
}

// A thread that releases blocks another thread allocated and then ends leaves
// them in its cache for the next thread; a flush hands them back with the
// cache's; none is lost or freed twice.
TEST_F(PoolAllocator, BlocksReleasedByAThreadThatEndsStayWithItsCacheUntilFlushed)
{
    malloc_state* space = m_pool->m_spaces[0].load();
    Free(Alloc(64));
    ParkCaches(m_pool, 1);
    const size_t inUse = mspace_mallinfo(space).uordblks;

    std::vector<void*> blocks;
    for (size_t i = 0; i < 200; ++i)
        blocks.push_back(Alloc(16 + i * 40 % 3000));
    std::thread releaser(
        [&]
        {
            for (void* block : blocks)
                Free(block);
        });
    releaser.join();
    int parked = 0;
    for (threadcache_t* cache : m_pool->m_caches)
    {
        if (cache && cache->m_ownerThread == 0)
        {
            ++parked;
            EXPECT_GT(cache->m_cachedBytes, 0u);
        }
    }
    EXPECT_EQ(parked, 1);
    EXPECT_EQ(nedflushlogs(m_pool, nullptr) > 0, true);
    nedpmalloc_trim(m_pool, 0);
    EXPECT_TRUE(HoldsNoBlock(space, inUse));
}

// A thread that starts after another ended takes over its cache: the block
// the first released is the second's first block of that bin, and no cache
// record is added.
TEST_F(PoolAllocator, ANewThreadTakesOverTheCacheOfOneThatEnded)
{
    void* released = nullptr;
    std::thread first(
        [&]
        {
            released = Alloc(100);
            Free(released);
        });
    first.join();
    const auto records = [this]
    {
        int n = 0;
        for (threadcache_t* cache : m_pool->m_caches)
            n += cache != nullptr;
        return n;
    };
    const int before = records();
    void* taken = nullptr;
    threadcache_t* own = nullptr;
    std::thread second(
        [&]
        {
            taken = Alloc(100);
            own = OwnCache(m_pool);
            Free(taken);
        });
    second.join();
    EXPECT_EQ(taken, released);
    EXPECT_NE(own, nullptr);
    EXPECT_EQ(records(), before);
}

// At most eight caches of ended threads keep their blocks: the ninth thread
// that ends while they wait empties its cache into the mspaces.
TEST_F(PoolAllocator, AtMostEightCachesOfEndedThreadsKeepTheirBlocks)
{
    constexpr int kThreads = 9;
    std::barrier<> allCached(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                Free(Alloc(300));
                allCached.arrive_and_wait(); // every thread has a cache of its own
            });
    for (std::thread& thread : threads)
        thread.join();
    int parked = 0;
    int holding = 0;
    for (threadcache_t* cache : m_pool->m_caches)
    {
        if (cache && cache->m_ownerThread == 0)
        {
            ++parked;
            holding += cache->m_cachedBytes != 0;
        }
    }
    EXPECT_EQ(parked, kThreads);
    EXPECT_EQ(holding, 8);
}

TEST_F(PoolAllocator, ResizeWithinTheSlackKeepsTheAddress)
{
    void* block = Alloc(3000);
    const size_t usable = nedmemsize(block);
    EXPECT_EQ(nedprealloc2(m_pool, block, usable - 1000, 0, 0), block);
    EXPECT_EQ(nedprealloc2(m_pool, block, usable, 0, 0x8800), block);
    Free(block);

    // A size of 0 is a small request, never a release.
    void* small = Alloc(500);
    EXPECT_EQ(nedprealloc2(m_pool, small, 0, 0, 0x8800), small);
    Free(small);
    char* large = (char*)Alloc(5000);
    std::memset(large, 6, 5000);
    char* tiny = (char*)nedprealloc2(m_pool, large, 0, 0, 0x8800);
    ASSERT_NE(tiny, nullptr);
    EXPECT_GE(nedmemsize(tiny), kPoolMinRequest);
    for (size_t i = 0; i < kPoolMinRequest; ++i)
        ASSERT_EQ(tiny[i], 6);
    Free(tiny);
}

TEST_F(PoolAllocator, ResizeMovesAndKeepsTheContents)
{
    char* block = (char*)Alloc(100);
    std::memset(block, 3, 100);
    char* grown = (char*)nedprealloc2(m_pool, block, 5000, 0, 0);
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(grown[i], 3);
    std::memset(grown, 4, 5000);
    char* shrunk = (char*)nedprealloc2(m_pool, grown, 40, 0, 0x8800);
    ASSERT_NE(shrunk, nullptr);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(shrunk[i], 4);
    Free(shrunk);
}

TEST_F(PoolAllocator, ForeignBlockReleaseIsReportedAndIgnored)
{
    void* foreign = std::malloc(64);
    std::memset(foreign, 9, 64);
    testing::internal::CaptureStderr();
    nedpfree2(m_pool, foreign, 0);
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "nedmalloc: nedpfree() called with a block not created by nedmalloc!\n");
    EXPECT_EQ(((char*)foreign)[63], 9);
    EXPECT_EQ(nedmemsize(foreign), 0u);
    std::free(foreign);
}

TEST_F(PoolAllocator, BlocksKnowTheirPool)
{
    int userValue = 0;
    nedpsetvalue(m_pool, &userValue);
    void* block = Alloc(50);
    nedpool_t* owner = nullptr;
    EXPECT_EQ(nedgetvalue(&owner, block), &userValue);
    EXPECT_EQ(owner, m_pool);
    int isForeign = -1;
    EXPECT_GE(nedblksize(&isForeign, block, 0), 50u);
    EXPECT_EQ(isForeign, 0);
    Free(block);
}

TEST_F(PoolAllocator, CallocClearsAndRefusesOverflow)
{
    char* block = (char*)Alloc(500);
    std::memset(block, 0xEE, 500);
    Free(block);
    char* cleared = (char*)nedpcalloc(m_pool, 25, 20);
    ASSERT_NE(cleared, nullptr);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(cleared[i], 0);
    Free(cleared);
    EXPECT_EQ(nedpcalloc(m_pool, ~size_t(0) / 2, 3), nullptr);
}

TEST_F(PoolAllocator, DisabledCacheIsGivenBackAndBlocksGoStraightToTheMSpace)
{
    Free(Alloc(64));
    ASSERT_NE(OwnCache(m_pool), nullptr);
    neddisablethreadcache(m_pool);
    EXPECT_EQ(OwnCache(m_pool), nullptr);
    void* block = Alloc(64);
    Free(block);
    EXPECT_EQ(nedflushlogs(m_pool, nullptr), 0u);
    EXPECT_EQ(OwnCache(m_pool), nullptr);
}

TEST_F(PoolAllocator, FlushEmptiesTheCaches)
{
    Free(Alloc(1000));
    Free(Alloc(3000));
    EXPECT_EQ(nedflushlogs(m_pool, nullptr), 1024u + 4096u); // 3000 rounds to 4096
    EXPECT_EQ(nedflushlogs(m_pool, nullptr), 0u);
}

// Emptying a bin whose newest blocks were handed out again stops at the
// block now at its head.
TEST_F(PoolAllocator, FlushAfterAllocationsTakesOnlyTheCachedBlocks)
{
    void* blocks[3] = {Alloc(200), Alloc(200), Alloc(200)};
    for (void* block : blocks)
        Free(block);
    char* again = (char*)Alloc(200);
    ASSERT_EQ(again, blocks[2]);
    std::memset(again, 5, 200);
    EXPECT_EQ(nedflushlogs(m_pool, nullptr), 2u * 256u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(again[i], 5);
    Free(again);
    EXPECT_EQ(nedflushlogs(m_pool, nullptr), 256u);
}

TEST(PoolList, CreatedPoolsAreListedUntilDestroyed)
{
    nedpool_t* a = nedcreatepool(0, 2);
    nedpool_t* b = nedcreatepool(1 << 20, 40);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->m_maxSpaces.load(), 2);
    EXPECT_EQ(b->m_maxSpaces.load(), kPoolMaxSpaces);
    nedpool_t** list = nedpoollist();
    ASSERT_NE(list, nullptr);
    int found = 0;
    for (nedpool_t** p = list; *p; ++p)
        found += (*p == a) + (*p == b);
    EXPECT_EQ(found, 2);
    nedpfree2(nullptr, list, 0);
    neddestroypool(a);
    list = nedpoollist();
    for (nedpool_t** p = list; p && *p; ++p)
        EXPECT_NE(*p, a);
    nedpfree2(nullptr, list, 0);
    neddestroypool(b);
}

using PoolAllocatorDeathTest = PoolAllocator;

TEST_F(PoolAllocatorDeathTest, ReleasingTheSameBlockTwiceEndsTheProcess)
{
    EXPECT_DEATH(
        {
            void* block = Alloc(64);
            Free(block);
            Free(block);
        },
        "nedmalloc: Attempt to free already freed memory block 0x[0-9a-f]+ - aborting!");
}

TEST_F(PoolAllocatorDeathTest, ResizingAForeignBlockEndsTheProcess)
{
    void* foreign = std::malloc(64);
    EXPECT_DEATH(nedprealloc2(m_pool, foreign, 128, 0, 0),
                 "nedmalloc: nedprealloc\\(\\) called with a block not created by nedmalloc!");
    std::free(foreign);
}

} // namespace
