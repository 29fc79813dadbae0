// The map of granules held by mspace segments, which lets the pool settle
// ownership from a block's head: only whole granules inside a segment are
// marked, and only while the segment is held.
#include "core/memory/PoolAllocator.h"
#include "core/memory/SegmentMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace nedalloc;

namespace
{

constexpr size_t kGranule = size_t(1) << kGranuleShift;

TEST(SegmentMap, MarksWholeGranulesOnlyAndUnmarksThem)
{
    // Four granules of memory, used from an offset that leaves a partial
    // granule at each end.
    void* block = nullptr;
    ASSERT_EQ(posix_memalign(&block, kGranule, 4 * kGranule), 0);
    const char* base = (const char*)block + 16;
    const size_t size = 4 * kGranule - 32;
    MarkSegment(base, size);
    const struct
    {
        size_t offset;
        bool marked;
    } cases[] = {
        {16, false},                // first granule, shared with what lies before
        {kGranule, true},           // wholly inside
        {3 * kGranule - 1, true},   // last byte of the last whole granule
        {3 * kGranule, false},      // last granule, shared with what follows
        {4 * kGranule - 17, false}, // the segment's last byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(InMarkedSegment((const char*)block + c.offset), c.marked) << c.offset;
    UnmarkSegment(base, size);
    for (const auto& c : cases)
        EXPECT_FALSE(InMarkedSegment((const char*)block + c.offset)) << c.offset;
    std::free(block);
}

// A pool's blocks lie in marked granules while the pool lives, and the
// granules are unmarked once its memory goes back to the system, so memory
// the C library reuses there is never taken for the pool's.
TEST(SegmentMap, PoolSegmentsAreMarkedUntilThePoolIsDestroyed)
{
    nedpool_t* pool = nedcreatepool(0, 0);
    ASSERT_NE(pool, nullptr);
    std::vector<void*> blocks;
    size_t marked = 0;
    for (int i = 0; i < 4000; ++i)
    {
        blocks.push_back(nedpmalloc2(pool, 16 + i % 500, 0, 0));
        marked += InMarkedSegment(blocks.back());
        EXPECT_GT(nedmemsize(blocks.back()), 0u);
    }
    EXPECT_GT(marked, blocks.size() / 2);
    for (void* block : blocks)
        nedpfree2(pool, block, 0);
    neddestroypool(pool);
    for (void* block : blocks)
        EXPECT_FALSE(InMarkedSegment(block)) << block;
}

} // namespace
