/*
 * Exercises an mspace directly: where blocks are placed, how they are aligned, resized and
 * cleared, and when their memory goes back to the system. The fixture gives each test its own
 * mspace and notes the bytes in use while it is empty; many tests end by releasing everything and
 * comparing with that figure. Bytes in use show whether blocks came back, while the footprint
 * shows whether segments or direct blocks were returned. Several tests hold small guard blocks so
 * that a released chunk does not merge with its neighbours or the top.
 */
#include "core/memory/MemorySpace.h"
#include "tests/core/memory/EmptySpace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace nedalloc;

namespace
{

constexpr size_t kMiB = 1048576;

// Head word of a block; a direct system block has both in-use bits clear.
size_t HeadOf(const void* block) { return ((const size_t*)block)[-1]; }
// Reads the word in front of the block, so the block must still be allocated.
bool IsDirectBlock(const void* block) { return (HeadOf(block) & kInUseBits) == 0; }

class MemorySpace : public testing::Test
{
protected:
    void SetUp() override
    {
        m_space = create_mspace(0, 1);
        ASSERT_NE(m_space, nullptr);
        // Has to be read before the first allocation, as ExpectEmpty measures against it.
        m_emptyInUse = mspace_mallinfo(m_space).uordblks;
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, when m_space may be null.
        if (m_space)
            destroy_mspace(m_space);
    }

    // Call it only once every block of the test is released; the bytes in use are printed on
    // failure.
    void ExpectEmpty() { EXPECT_TRUE(HoldsNoBlock(m_space, m_emptyInUse)) << mspace_mallinfo(m_space).uordblks; }

    mspace m_space = nullptr;
    size_t m_emptyInUse = 0;
};

struct SAlignCase
{
    size_t size;
    size_t alignment;
};
// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter of a
// failing case.
void PrintTo(const SAlignCase& c, std::ostream* out) { *out << c.size << " bytes aligned " << c.alignment; }

class MemorySpaceAlignment : public MemorySpace, public testing::WithParamInterface<SAlignCase>
{
};

TEST_P(MemorySpaceAlignment, BlocksAreAlignedAndHoldTheRequest)
{
    const SAlignCase c = GetParam();
    // An alignment is rounded up to a power of two of at least 16: 0 gives 16, 48 gives 64 and 100
    // gives 128.
    size_t expected = 16;
    while (expected < c.alignment)
        expected <<= 1;
    void* block = mspace_malloc2(m_space, c.size, c.alignment, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ((uintptr_t)block % expected, 0u);
    EXPECT_GE(mspace_usable_size(block), c.size);
    std::memset(block, 0x5A, c.size);
    mspace_free(m_space, block);
    ExpectEmpty();
}

// The cases include an empty request, alignments that are no power of two (48 and 100), and 2 MiB
// at 4096, which joins a large alignment with a size past the direct threshold. The name generator
// joins both numbers with an underscore, so each pair must be unique.
INSTANTIATE_TEST_SUITE_P(Sizes, MemorySpaceAlignment,
                         testing::Values(SAlignCase{0, 0}, SAlignCase{1, 0}, SAlignCase{15, 0}, SAlignCase{17, 0},
                                         SAlignCase{255, 0}, SAlignCase{257, 0}, SAlignCase{65536, 0},
                                         SAlignCase{kMiB, 0}, SAlignCase{3 * kMiB, 0}, SAlignCase{100, 32},
                                         SAlignCase{100, 48}, SAlignCase{100, 64}, SAlignCase{1000, 4096},
                                         SAlignCase{0, 100}, SAlignCase{2 * kMiB, 4096}),
                         [](const testing::TestParamInfo<SAlignCase>& info)
                         { return std::to_string(info.param.size) + "_" + std::to_string(info.param.alignment); });

TEST_F(MemorySpace, DirectBlockStartsAtAPaddedRequestOfOneMiB)
{
    // The smallest request padded to exactly 1 MiB gets a direct block; one
    // byte less pads to 1 MiB - 16 and comes from a segment.
    const size_t smallestDirect = kDefaultDirectThreshold - kChunkOverhead - kChunkAlignMask;
    // Padding adds the overhead and the mask, then clears the low four bits. Here the sum is
    // exactly 1048576; one byte less gives 1048575, which drops to 1048560.
    ASSERT_EQ(PadRequest(smallestDirect), kDefaultDirectThreshold);
    ASSERT_LT(PadRequest(smallestDirect - 1), kDefaultDirectThreshold);

    void* direct = mspace_malloc(m_space, smallestDirect);
    void* segment = mspace_malloc(m_space, smallestDirect - 1);
    ASSERT_NE(direct, nullptr);
    ASSERT_NE(segment, nullptr);
    EXPECT_TRUE(IsDirectBlock(direct));
    EXPECT_FALSE(IsDirectBlock(segment));
    EXPECT_EQ((uintptr_t)direct % 16, 0u);
    mspace_free(m_space, direct);
    mspace_free(m_space, segment);
}

TEST_F(MemorySpace, ReleasingADirectBlockGivesItBackAtOnce)
{
    const size_t before = mspace_footprint(m_space);
    void* block = mspace_malloc(m_space, 3 * kMiB);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(IsDirectBlock(block));
    // The growth exceeds the request by bookkeeping and page rounding, so only a lower bound and a
    // whole number of pages are checked.
    const size_t grown = mspace_footprint(m_space) - before;
    EXPECT_GE(grown, 3 * kMiB);
    EXPECT_EQ(grown % 4096, 0u);
    mspace_free(m_space, block);
    // The footprint is back without a call to mspace_trim.
    EXPECT_EQ(mspace_footprint(m_space), before);
}

TEST_F(MemorySpace, ResizeKeepsOrMovesAsAsked)
{
    char* block = (char*)mspace_malloc(m_space, 5000);
    ASSERT_NE(block, nullptr);
    std::memset(block, 7, 5000);
    // Guard after it, so growing cannot run into the top chunk.
    void* guard = mspace_malloc(m_space, 64);

    EXPECT_EQ(mspace_realloc(m_space, block, 100), block);
    // The guard blocks growth in place and the flag forbids a move, so the call fails and leaves
    // the block valid with its contents.
    EXPECT_EQ(mspace_realloc2(m_space, block, 50000, 0, kFlagNeverMove), nullptr);
    EXPECT_EQ(block[99], 7);

    char* moved = (char*)mspace_realloc2(m_space, block, 50000, 0, kFlagZeroFill);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved[0], 7);
    EXPECT_EQ(moved[99], 7);
    // Samples one byte in every 4096 from the end downwards. Stopping below 4096 keeps clear of
    // the copied bytes at the start and keeps the unsigned index from wrapping.
    for (size_t i = mspace_usable_size(moved) - 1; i >= 4096; i -= 4096)
        ASSERT_EQ(moved[i], 0) << i;
    mspace_free(m_space, moved);
    mspace_free(m_space, guard);
    ExpectEmpty();
}

TEST_F(MemorySpace, ZeroFilledAllocationReusingAWrittenChunkIsClear)
{
    void* keep = mspace_malloc(m_space, 16); // keeps the chunk out of the top
    char* first = (char*)mspace_malloc(m_space, 300);
    void* guard = mspace_malloc(m_space, 16);
    // Dirties the whole usable size, because the check below also covers the bytes past the 300
    // requested.
    std::memset(first, 0xAB, mspace_usable_size(first));
    mspace_free(m_space, first);
    char* again = (char*)mspace_malloc2(m_space, 300, 0, kFlagZeroFill);
    // Without the same address the zero check would say nothing about a reused chunk.
    ASSERT_EQ(again, first);
    for (size_t i = 0; i < mspace_usable_size(again); ++i)
        ASSERT_EQ(again[i], 0) << i;
    mspace_free(m_space, again);
    mspace_free(m_space, guard);
    mspace_free(m_space, keep);
}

TEST_F(MemorySpace, EmptySegmentGoesBackAfterTheReleaseChecks)
{
    // A, B and C of 600 KiB each: B sits alone in the second segment, C's
    // segment holds the top chunk.
    void* a = mspace_malloc(m_space, 600 * 1024);
    void* b = mspace_malloc(m_space, 600 * 1024);
    void* c = mspace_malloc(m_space, 600 * 1024);
    ASSERT_TRUE(a && b && c);
    const size_t grown = mspace_footprint(m_space);
    // Two blocks of 600 KiB do not fit in 1 MiB, so each takes a segment of its own.
    ASSERT_EQ(grown, 3 * kMiB);

    // The release of B counts as the first of the 4095 large-chunk releases.
    mspace_free(m_space, b);
    void* guard = nullptr;
    // B and the loop together make kReleaseCheckRate - 1 releases, one short of the check, so the
    // footprint must not have moved yet. The single release after the loop sets it off.
    for (uint32_t i = 1; i < kReleaseCheckRate - 1; ++i)
    {
        void* large = mspace_malloc(m_space, 500);
        // Taken once, while the first 500-byte block is live, to keep that chunk from merging with
        // free space behind it.
        if (!guard)
            guard = mspace_malloc(m_space, 16);
        mspace_free(m_space, large);
    }
    EXPECT_EQ(mspace_footprint(m_space), grown);
    mspace_free(m_space, mspace_malloc(m_space, 500));
    // Only B's segment goes: the other two still hold a and c.
    EXPECT_EQ(mspace_footprint(m_space), grown - kMiB);

    mspace_free(m_space, guard);
    mspace_free(m_space, a);
    mspace_free(m_space, c);
    ExpectEmpty();
}

TEST_F(MemorySpace, TrimGivesBackEverySegmentButTheFirstAndTheTops)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 40; ++i)
        blocks.push_back(mspace_malloc(m_space, 200 * 1024));
    // The 40 blocks ask for 8000 KiB; five of them (1000 KiB) fit in a 1 MiB segment, which makes
    // eight segments. After the trim two may remain.
    EXPECT_GE(mspace_footprint(m_space), 8 * kMiB);
    for (void* block : blocks)
        mspace_free(m_space, block);
    mspace_trim(m_space, 0);
    EXPECT_LE(mspace_footprint(m_space), 2 * kMiB);
    ExpectEmpty();
}

// A new segment moves the old segment's record to the old top's end. With a
// top of 16 bytes no free chunk fits before the record, so those bytes stay
// with the record: once every block is back the space holds only its
// bookkeeping either way.
TEST_F(MemorySpace, SegmentAddedAfterANearlyUsedUpTopLeavesOnlyBookkeeping)
{
    for (size_t left : {16, 32, 48})
    {
        SCOPED_TRACE(left);
        // Each round needs a fresh mspace, since the previous one has already moved its top to
        // another segment.
        TearDown();
        SetUp();
        const size_t top = mspace_mallinfo(m_space).keepcost;
        // Adding the overhead back makes this chunk exactly top - left bytes, so the top keeps
        // just the bytes under test.
        void* fill = mspace_malloc(m_space, top - left - kChunkOverhead);
        ASSERT_NE(fill, nullptr);
        ASSERT_EQ(mspace_mallinfo(m_space).keepcost, left);
        // Cannot fit in a top of at most 48 bytes, which forces the new segment.
        void* next = mspace_malloc(m_space, 1000);
        ASSERT_NE(next, nullptr);
        EXPECT_GT(mspace_footprint(m_space), top);
        mspace_free(m_space, fill);
        mspace_free(m_space, next);
        mspace_trim(m_space, 0);
        ExpectEmpty();
    }
}

TEST(MemorySpaceParameters, GranularityMustBeAPowerOfTwoOfPages)
{
    size_t granularity = 0;
    // No mspace is created in this test, so the parameters are set up explicitly before they are
    // read.
    init_mparams();
    granularity = mparams.m_granularity.load();
    // 3000 is not a power of two; the refused call returns 0 and must leave the granularity
    // unchanged.
    EXPECT_EQ(mspace_mallopt(-2, 3000), 0);
    EXPECT_EQ(mparams.m_granularity.load(), granularity);
    EXPECT_EQ(mspace_mallopt(-7, 1), 0);
}

TEST_F(MemorySpace, IndependentBlocksAreSeparatelyReleasable)
{
    const size_t sizes[] = {10, 300, 5000};
    void** blocks = mspace_independent_comalloc(m_space, 3, sizes, nullptr);
    ASSERT_NE(blocks, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_GE(mspace_usable_size(blocks[i]), sizes[i]);
        std::memset(blocks[i], i + 1, sizes[i]);
    }
    void** cleared = mspace_independent_calloc(m_space, 4, 100, nullptr);
    ASSERT_NE(cleared, nullptr);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 100; ++j)
            ASSERT_EQ(((char*)cleared[i])[j], 0);
    for (int i = 0; i < 3; ++i)
        mspace_free(m_space, blocks[i]);
    for (int i = 0; i < 4; ++i)
        mspace_free(m_space, cleared[i]);
    // The pointer arrays are blocks of the mspace too, because null was passed for them, and must
    // be released for the space to count as empty.
    mspace_free(m_space, blocks);
    mspace_free(m_space, cleared);
    ExpectEmpty();
}

TEST_F(MemorySpace, TooLargeRequestsFail)
{
    // The limit is exclusive: kMaxRequest itself is already refused.
    EXPECT_EQ(mspace_malloc(m_space, kMaxRequest), nullptr);
    EXPECT_EQ(mspace_malloc(m_space, ~size_t(0)), nullptr);
    EXPECT_EQ(mspace_calloc(m_space, ~size_t(0) / 2, 4), nullptr);
    // The size alone is under the limit, but the room needed for 64-byte alignment takes it over.
    EXPECT_EQ(mspace_memalign(m_space, 64, kMaxRequest - 32), nullptr);
    void* block = mspace_malloc(m_space, 10);
    // A failed resize leaves the old block allocated, so it still has to be released.
    EXPECT_EQ(mspace_realloc(m_space, block, kMaxRequest), nullptr);
    mspace_free(m_space, block);
}

// Random allocations, resizes and releases against one mspace, every block
// filled with its own byte: any overlap or lost byte shows on the next check.
TEST_F(MemorySpace, RandomWorkKeepsEveryByteAndGivesAllBack)
{
    struct SBlock
    {
        char* block;
        size_t size;
        char fill;
    };
    // The fixed seed repeats the same sequence on each run, so a failing step can be reproduced.
    std::mt19937 random(12345);
    std::vector<SBlock> live;
    // Every byte equals the first: the block equals itself shifted by one.
    auto check = [](const SBlock& b)
    {
        // A block of size 0 has no byte that may be read. An assertion that fails in here leaves
        // only the lambda, and the test goes on.
        if (b.size)
        {
            ASSERT_EQ(b.block[0], b.fill);
            ASSERT_EQ(std::memcmp(b.block, b.block + 1, b.size - 1), 0);
        }
    };
    auto randomSize = [&]() -> size_t
    {
        // About 60% of sizes are below 256 bytes, 38% below 20000 and 2% below 2 MiB, so some pass
        // the direct threshold.
        const unsigned kind = random() % 100;
        if (kind < 60)
            return random() % 256;
        if (kind < 98)
            return random() % 20000;
        return random() % (2 * kMiB);
    };
    for (int step = 0; step < 12000; ++step)
    {
        // Half of the steps allocate, two in ten resize and three in ten release; with nothing
        // live, any step allocates.
        const unsigned op = random() % 10;
        if (op < 5 || live.empty())
        {
            const size_t size = randomSize();
            // One allocation in eight asks for an alignment, from 32 << 0 = 32 to 32 << 5 = 1024.
            const size_t alignment = random() % 8 == 0 ? size_t(32) << (random() % 6) : 0;
            char* block = (char*)mspace_malloc2(m_space, size, alignment, 0);
            ASSERT_NE(block, nullptr);
            if (alignment)
            {
                ASSERT_EQ((uintptr_t)block % alignment, 0u);
            }
            const char fill = char(step);
            std::memset(block, fill, size);
            live.push_back({block, size, fill});
        }
        else
        {
            const size_t index = random() % live.size();
            SBlock& b = live[index];
            check(b);
            if (op < 7)
            {
                const size_t size = randomSize();
                char* resized = (char*)mspace_realloc(m_space, b.block, size);
                ASSERT_NE(resized, nullptr);
                b.block = resized;
                b.size = size;
                // Refills the new size with the block's own byte, as growth adds bytes that the
                // next check will read.
                std::memset(resized, b.fill, size);
            }
            else
            {
                mspace_free(m_space, b.block);
                // The last entry fills the gap, so removal needs no shifting; b refers to this
                // slot and must not be used for the released block afterwards.
                live[index] = live.back();
                live.pop_back();
            }
        }
    }
    for (const SBlock& b : live)
    {
        check(b);
        mspace_free(m_space, b.block);
    }
    mspace_trim(m_space, 0);
    ExpectEmpty();
    EXPECT_LE(mspace_footprint(m_space), 4 * kMiB);
}

using MemorySpaceDeathTest = MemorySpace;

TEST_F(MemorySpaceDeathTest, OverwrittenStateEndsTheProcess)
{
    // The statement runs in a child process, so the parent's mspace keeps its magic and TearDown
    // can still destroy it.
    EXPECT_DEATH(
        {
            ((malloc_state*)m_space)->m_magic ^= 0x10;
            mspace_malloc(m_space, 10);
        },
        "");
}

TEST_F(MemorySpaceDeathTest, ReleasingAFreeChunkEndsTheProcess)
{
    void* keep = mspace_malloc(m_space, 100);
    void* block = mspace_malloc(m_space, 100);
    // With live blocks on both sides the released chunk stays separate, so the second release
    // meets the chunk's own head. That release happens in the child process only.
    void* guard = mspace_malloc(m_space, 100);
    mspace_free(m_space, block);
    EXPECT_DEATH(mspace_free(m_space, block), "");
    mspace_free(m_space, keep);
    mspace_free(m_space, guard);
}

} // namespace
