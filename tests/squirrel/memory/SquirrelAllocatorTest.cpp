/*
 * Checks the pool allocator mainly through its counters of segments and free slots, and by
 * comparing the addresses it returns. A request is mapped by size to one of the pools, and sizes
 * above 640 bytes bypass them. Free and Realloc are told the block's size by the caller and choose
 * the pool from it, so a test must pass a size from the same pool as the allocation. Compact later
 * gives back segments in which nothing is in use.
 */
#include "squirrel/memory/SquirrelAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Each test gets its own allocator, so counts start from one full segment per pool and do not
// depend on test order.
class SquirrelAllocator : public ::testing::Test
{
protected:
    void SetUp() override { m_allocator.Initialize(); }

    // True when the block lies inside one of the pool's segments.

    unsigned TotalFree() const
    {
        // The sum over the pools shows whether a request touched any pool at all, without naming
        // one.
        unsigned total = 0;
        for (unsigned pool = 0; pool < CSquirrelAllocator::POOL_COUNT; ++pool)
            total += m_allocator.GetFreeSlotCount(pool);
        return total;
    }

    CSquirrelAllocator m_allocator;
};

TEST_F(SquirrelAllocator, PoolTablesMatchTheSlotSizes)
{
    // A segment's bytes are its slots times the slot size plus 16: 4095 * 16 + 16 = 65536 for pool
    // 0 and 102 * 640 + 16 = 65296 for the last. One more slot would take either past 65536.
    const unsigned slots[] = {4095, 2047, 1365, 1023, 819, 682, 511, 409, 255, 204, 102};
    const unsigned bytes[] = {65536, 65520, 65536, 65488, 65536, 65488, 65424, 65456, 65296, 65296, 65296};
    unsigned total = 0;
    for (unsigned pool = 0; pool < CSquirrelAllocator::POOL_COUNT; ++pool)
    {
        EXPECT_EQ(CSquirrelAllocator::SEGMENT_SLOTS[pool], slots[pool]) << pool;
        EXPECT_EQ(CSquirrelAllocator::GetSegmentBytes(pool), bytes[pool]) << pool;
        EXPECT_EQ(m_allocator.GetSegmentCount(pool), 1u);
        EXPECT_EQ(m_allocator.GetFreeSlotCount(pool), slots[pool]);
        total += bytes[pool];
    }
    // This is what the pools hold together right after Initialize, with one segment each.
    EXPECT_EQ(total, 719872u);
    // The entry after the last pool is the largest unsigned value, so no size can exceed it.
    EXPECT_EQ(CSquirrelAllocator::SLOT_SIZES[CSquirrelAllocator::POOL_COUNT], 0xFFFFFFFFu);

    // The sizes sit on both sides of pool limits: 16 still fits pool 0, while 17 needs pool 1.
    // Size 0 maps to pool 0 as well.
    const struct
    {
        unsigned size, pool;
    } cases[] = {{0, 0}, {16, 0}, {17, 1}, {32, 1}, {33, 2}, {160, 7}, {161, 8}, {320, 9}, {321, 10}, {640, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(CSquirrelAllocator::SIZE_TO_POOL[c.size], c.pool) << c.size;
}

TEST_F(SquirrelAllocator, SmallSizesTakeSlotsAndLargeSizesGoToTheEngine)
{
    // A request for zero bytes still takes a real slot, 4095 down to 4094, and has to be freed
    // with size 0 to give it back.
    void* zero = m_allocator.Alloc(0);
    EXPECT_EQ(m_allocator.GetFreeSlotCount(0), 4094u);
    void* biggest = m_allocator.Alloc(640);
    EXPECT_EQ(m_allocator.GetFreeSlotCount(10), 101u);
    const unsigned before = TotalFree();
    // One byte more than the largest slot leaves the pool counts alone. Writing the whole block
    // shows that its full size is usable.
    void* large = m_allocator.Alloc(641);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(TotalFree(), before);
    std::memset(large, 0xAB, 641);
    m_allocator.Free(large, 641);
    m_allocator.Free(biggest, 640);
    m_allocator.Free(zero, 0);
    EXPECT_EQ(m_allocator.GetFreeSlotCount(0), 4095u);
    EXPECT_EQ(m_allocator.GetFreeSlotCount(10), 102u);
}

TEST_F(SquirrelAllocator, FreedSlotIsReusedFirst)
{
    void* a = m_allocator.Alloc(48);
    void* b = m_allocator.Alloc(48);
    m_allocator.Free(a, 48);
    // Sizes 40 and 48 share pool 2, so the slot freed last is handed out again for the smaller
    // request, and either size frees it correctly.
    EXPECT_EQ(m_allocator.Alloc(40), a);
    m_allocator.Free(a, 40);
    m_allocator.Free(b, 48);
}

TEST_F(SquirrelAllocator, TakingTheLastFreeSlotAddsASegmentAtOnce)
{
    std::vector<void*> blocks;
    for (unsigned i = 0; i < 4094; ++i)
        blocks.push_back(m_allocator.Alloc(16));
    EXPECT_EQ(m_allocator.GetSegmentCount(0), 1u);
    EXPECT_EQ(m_allocator.GetFreeSlotCount(0), 1u);
    // This 4095th block takes the last free slot. The new segment is added during the same call,
    // so the pool is left with 4095 free slots, not zero.
    blocks.push_back(m_allocator.Alloc(16));
    EXPECT_EQ(m_allocator.GetSegmentCount(0), 2u);
    EXPECT_EQ(m_allocator.GetFreeSlotCount(0), 4095u);
    // The first segment's slots came in address order.
    for (unsigned i = 1; i < 4095; ++i)
        ASSERT_EQ(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]), 16);
    for (void* block : blocks)
        m_allocator.Free(block, 16);
}

TEST_F(SquirrelAllocator, ReallocStaysInPoolMovesBetweenPoolsAndKeepsContents)
{
    char* block = static_cast<char*>(m_allocator.Alloc(20));
    // The text has 19 letters, so the 20 bytes include its terminating zero. Sizes 20 and 30 both
    // belong to pool 1, which is why the address stays the same.
    std::memcpy(block, "abcdefghijklmnopqrs", 20);
    EXPECT_EQ(m_allocator.Realloc(block, 20, 30), block);

    // Fills the grown part, so that the move below is checked over all 30 old bytes.
    for (int i = 20; i < 30; ++i)
        block[i] = static_cast<char>('0' + i - 20);
    const std::string first30(block, 30);
    const unsigned pool1Free = m_allocator.GetFreeSlotCount(1);
    // Size 40 belongs to pool 2, so the contents are copied to a new slot and the old one returns
    // to pool 1.
    char* moved = static_cast<char*>(m_allocator.Realloc(block, 30, 40));
    EXPECT_NE(moved, block);
    EXPECT_EQ(std::string(moved, 30), first30);
    EXPECT_EQ(m_allocator.GetFreeSlotCount(1), pool1Free + 1);
    EXPECT_EQ(m_allocator.Alloc(32), block); // the old slot went back to pool 1
    m_allocator.Free(block, 32);

    char* big = static_cast<char*>(m_allocator.Alloc(600));
    for (int i = 0; i < 600; ++i)
        big[i] = static_cast<char>(i * 7);
    const std::string first600(big, 600);
    // Counted while the 600-byte block holds its slot, so moving out of the pools must raise it by
    // one. Growing from 700 to 800 bytes happens outside the pools and leaves it there.
    const unsigned pool10Free = m_allocator.GetFreeSlotCount(10);
    char* engine = static_cast<char*>(m_allocator.Realloc(big, 600, 700));
    EXPECT_EQ(std::string(engine, 600), first600);
    EXPECT_EQ(m_allocator.GetFreeSlotCount(10), pool10Free + 1);
    char* larger = static_cast<char*>(m_allocator.Realloc(engine, 700, 800));
    EXPECT_EQ(std::string(larger, 600), first600);
    EXPECT_EQ(m_allocator.GetFreeSlotCount(10), pool10Free + 1);

    // When shrinking, only the new size may be copied: 100 bytes here, as 800 would run past the
    // new slot. Realloc to size 0 then frees the block and returns null, so it is not freed again.
    char* back = static_cast<char*>(m_allocator.Realloc(larger, 800, 100));
    EXPECT_EQ(std::string(back, 100), first600.substr(0, 100));
    EXPECT_EQ(m_allocator.Realloc(back, 100, 0), nullptr);

    // With an old size of 0 the call acts as a plain Alloc. The made-up address would crash the
    // test if it were read or freed.
    void* fresh = m_allocator.Realloc(reinterpret_cast<void*>(0x1234), 0, 24);
    EXPECT_NE(fresh, reinterpret_cast<void*>(0x1234));
    m_allocator.Free(fresh, 24);
    m_allocator.Free(moved, 40);
}

TEST_F(SquirrelAllocator, CompactFreesWhollyFreeSegmentsAndKeepsOneFreeSlot)
{
    std::vector<void*> blocks;
    // 5000 blocks exceed the 4095 slots of one segment, so there are two segments, and both are
    // wholly free once the blocks are returned.
    for (unsigned i = 0; i < 5000; ++i)
        blocks.push_back(m_allocator.Alloc(16));
    EXPECT_EQ(m_allocator.GetSegmentCount(0), 2u);
    for (void* block : blocks)
        m_allocator.Free(block, 16);

    testing::internal::CaptureStdout();
    m_allocator.Compact();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Squirrel pools compacted in "), std::string::npos) << log;
    EXPECT_NE(log.find(" ms\n"), std::string::npos) << log;

    EXPECT_EQ(m_allocator.GetSegmentCount(0), 1u);
    EXPECT_EQ(m_allocator.GetFreeSlotCount(0), 4095u);
    // Every other pool's only segment was wholly free too and was replaced.
    for (unsigned pool = 1; pool < CSquirrelAllocator::POOL_COUNT; ++pool)
    {
        EXPECT_EQ(m_allocator.GetSegmentCount(pool), 1u);
        EXPECT_EQ(m_allocator.GetFreeSlotCount(pool), CSquirrelAllocator::SEGMENT_SLOTS[pool]);
    }
}

TEST_F(SquirrelAllocator, CompactKeepsSegmentsInUseAndRebuildsTheFreeListInAddressOrder)
{
    // Fill three segments of pool 1 and keep one block in the middle one alive.
    std::vector<void*> blocks;
    const unsigned perSegment = CSquirrelAllocator::SEGMENT_SLOTS[1];
    for (unsigned i = 0; i < 2 * perSegment + 10; ++i)
        blocks.push_back(m_allocator.Alloc(32));
    ASSERT_EQ(m_allocator.GetSegmentCount(1), 3u);
    // With 2047 slots per segment the middle one serves blocks 2047 to 4093, so index 2052 lies
    // well inside it. The 10 extra blocks open the third segment.
    void* kept = blocks[perSegment + 5];
    for (void* block : blocks)
        if (block != kept)
            m_allocator.Free(block, 32);

    testing::internal::CaptureStdout();
    m_allocator.Compact();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(m_allocator.GetSegmentCount(1), 1u);
    // The two empty segments are gone with their slots, leaving 2047 - 1 = 2046 free.
    EXPECT_EQ(m_allocator.GetFreeSlotCount(1), perSegment - 1);
    // Slots now come in ascending address order, all from the kept segment.
    void* previous = m_allocator.Alloc(32);
    // The blocks were freed in ascending order, so a last-freed-first list would return them
    // descending. Ascending addresses show that Compact rebuilt the list.
    for (unsigned i = 1; i < 20; ++i)
    {
        void* next = m_allocator.Alloc(32);
        EXPECT_GT(next, previous);
        previous = next;
    }
    m_allocator.Free(kept, 32);
}

TEST_F(SquirrelAllocator, CompactKeepsTheSlotsNotYetHandedOutOfASegmentInUse)
{
    // The only segment of pool 2 has handed out three slots; the first is free again.
    const unsigned perSegment = CSquirrelAllocator::SEGMENT_SLOTS[2];
    char* blocks[3];
    for (char*& block : blocks)
        block = static_cast<char*>(m_allocator.Alloc(48));
    m_allocator.Free(blocks[0], 48);

    testing::internal::CaptureStdout();
    m_allocator.Compact();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(m_allocator.GetSegmentCount(2), 1u);
    // Three slots were handed out and one came back, so 1365 - 2 = 1363 are free. Untouched slots
    // must count as free although they were never passed to Free.
    EXPECT_EQ(m_allocator.GetFreeSlotCount(2), perSegment - 2);
    // The freed slot first, then every untouched one in address order.
    EXPECT_EQ(m_allocator.Alloc(48), blocks[0]);
    char* previous = blocks[2];
    for (unsigned i = 3; i < perSegment; ++i)
    {
        char* next = static_cast<char*>(m_allocator.Alloc(48));
        ASSERT_EQ(next, previous + 48) << i;
        previous = next;
    }
    // The freed slot and the 1362 untouched ones are used up now, and taking the last one added a
    // segment.
    EXPECT_EQ(m_allocator.GetSegmentCount(2), 2u);
}

TEST_F(SquirrelAllocator, PrintStatsLogsOnlyTheDisabledLine)
{
    testing::internal::CaptureStdout();
    m_allocator.PrintStats();
    SquirrelAllocatorPrintStats();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CSquirrelAllocator Stats disabled\nCSquirrelAllocator Stats disabled\n");
}

TEST_F(SquirrelAllocator, HooksForwardToTheGlobalAllocator)
{
    // The hooks reach the allocator through this global pointer, which must be cleared before the
    // fixture's allocator is destroyed.
    GSquirrelAllocator = &m_allocator;
    void* block = GSquirrelAlloc(100);
    EXPECT_EQ(m_allocator.GetFreeSlotCount(6), 510u);
    // Sizes 100 and 120 share pool 6, so the count stays at 510.
    block = GSquirrelRealloc(block, 100, 120);
    EXPECT_EQ(m_allocator.GetFreeSlotCount(6), 510u);
    GSquirrelFree(block, 120);
    // A null pointer is ignored: pool 0, where size 16 belongs, still has 4095 free slots below.
    GSquirrelFree(nullptr, 16);
    EXPECT_EQ(m_allocator.GetFreeSlotCount(6), 511u);
    EXPECT_EQ(m_allocator.GetFreeSlotCount(0), 4095u);
    GSquirrelAllocator = nullptr;
}
} // namespace

// GCC names an AddressSanitizer build with a macro, Clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define IRONVALE_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature check has its own nested condition because a preprocessor without __has_feature
// could not parse the call, even behind a defined() test on the same line.
#define IRONVALE_TEST_ADDRESS_SANITIZER 1
#endif
#endif

#if IRONVALE_TEST_ADDRESS_SANITIZER
namespace
{
// The write before Free must succeed and the same write after it must stop the process. The
// pointer is volatile so that the compiler keeps both writes, and EXPECT_DEATH runs the second in
// a child process.
TEST(SquirrelAllocatorDeathTest, FreedSlotIsPoisonedUnderAddressSanitizer)
{
    CSquirrelAllocator allocator;
    allocator.Initialize();
    volatile char* block = static_cast<char*>(allocator.Alloc(48));
    block[40] = 1;
    allocator.Free(const_cast<char*>(block), 48);
    EXPECT_DEATH(block[40] = 2, "use-after-poison");
}
} // namespace
#endif
