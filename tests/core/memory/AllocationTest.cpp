// The engine's allocation functions and the global new and delete. In builds
// with IRONVALE_SYSTEM_ALLOCATOR they run on the C library's heap and keep the
// same contract, except the resize keep rule.
#include "core/memory/Memory.h"

#include "core/memory/MemorySpace.h"
#include "core/memory/PoolAllocator.h"
#include "tests/support/ProcessState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include <algorithm>

namespace
{

// Without a display the error box goes to standard error; the display
// variables are put back after each test.
class Allocation : public CProcessStateTest
{
protected:
    void SetUp() override
    {
        CProcessStateTest::SetUp();
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
};

bool IsAligned(const void* block, size_t alignment) { return (uintptr_t)block % alignment == 0; }

// Requests the pool refuses, kept out of the compiler's sight.
volatile size_t GHugeRequest = nedalloc::kMaxRequest;

TEST_F(Allocation, ZeroByteBlocksAreDistinctAndAligned)
{
    void* a = GMalloc(0);
    void* b = GMalloc(0);
    void* c = ::operator new(0);
    void* d = ::operator new[](0);
    for (void* block : {a, b, c, d})
    {
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(IsAligned(block, 16));
    }
    EXPECT_NE(a, b);
    EXPECT_NE(c, d);
    GFree(a);
    GFree(b);
    ::operator delete(c);
    ::operator delete[](d);
}

TEST_F(Allocation, TagsChangeNothing)
{
    for (unsigned tag : {0u, 14u, 39u, 40u, 41u, 255u})
    {
        char* block = (char*)GMallocTagged(100, uint8_t(tag));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(IsAligned(block, 16));
        std::memset(block, 1, 100);
        GMemoryRetag(block, uint8_t(tag));
        GMemoryRetag(nullptr, uint8_t(tag));
        EXPECT_EQ(block[99], 1);
        block = (char*)GReallocTagged(block, 300, uint8_t(tag));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block[99], 1);
        GFree(block);
    }
}

struct SAlignRequest
{
    size_t alignment;
    size_t size;
    size_t expected;
};
void PrintTo(const SAlignRequest& c, std::ostream* out) { *out << c.size << " bytes aligned " << c.alignment; }

class AllocationAlignment : public Allocation, public testing::WithParamInterface<SAlignRequest>
{
};

TEST_P(AllocationAlignment, RequestedAlignmentIsHonoured)
{
    const SAlignRequest c = GetParam();
    void* plain = GMallocAllign(c.alignment, c.size);
    void* tagged = GMallocAllignTagged(c.alignment, c.size, 5);
    void* created = ::operator new(c.size, std::align_val_t(c.expected));
    for (void* block : {plain, tagged, created})
    {
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(IsAligned(block, c.expected)) << block;
        std::memset(block, 0x33, c.size);
    }
    GFree(plain);
    GFree(tagged);
    ::operator delete(created, std::align_val_t(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Alignments, AllocationAlignment,
                         testing::Values(SAlignRequest{0, 100, 16}, SAlignRequest{8, 100, 16},
                                         SAlignRequest{64, 100, 64}, SAlignRequest{48, 100, 64},
                                         SAlignRequest{100, 1, 128}, SAlignRequest{4096, 10, 4096},
                                         SAlignRequest{64, 3000000, 64}),
                         [](const testing::TestParamInfo<SAlignRequest>& info)
                         { return std::to_string(info.param.alignment) + "_" + std::to_string(info.param.size); });

TEST_F(Allocation, ResizeKeepsTheContents)
{
    char* block = (char*)GRealloc(nullptr, 50);
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 50; ++i)
        block[i] = char(i);
    block = (char*)GRealloc(block, 100000);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsAligned(block, 16));
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(block[i], char(i));
    block = (char*)GRealloc(block, 20);
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(block[i], char(i));
    GFree(block);
}

// On the pool a resize within the block's slack keeps the block, its bytes
// with it. On the C library's heap (the sanitizer trees) every resize moves
// the block, so that a pointer still held to the old one shows when used.
TEST_F(Allocation, ResizeWithinTheSlackKeepsTheBlockOnThePoolAndMovesItOnTheHeap)
{
#if IRONVALE_SYSTEM_ALLOCATOR
    constexpr bool KeptInPlace = false;
#else
    constexpr bool KeptInPlace = true;
#endif
    char* block = (char*)GMalloc(4000);
    char* resized = (char*)GRealloc(block, 3500);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized == block, KeptInPlace);
    void* small = GMalloc(200);
    void* emptied = GRealloc(small, 0);
    ASSERT_NE(emptied, nullptr);
    EXPECT_EQ(emptied == small, KeptInPlace);
    std::memset(resized, 8, 3500); // all it owns after the resize
    char* tiny = (char*)GRealloc(resized, 0);
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny == resized, KeptInPlace);
    // A block kept in place keeps its bytes; a moved one owns none of them.
    for (int i = 0; KeptInPlace && i < 20; ++i)
        ASSERT_EQ(tiny[i], 8);
    GFree(tiny);
    GFree(emptied);
}

// Each block goes back by a release function of another family. A release
// that misses a block leaks it: over many rounds the pool's bytes in use grow
// by no more than what the thread cache may keep. The sanitizer build, on the
// C library's heap, reports a missed or misread block itself.
TEST_F(Allocation, BlocksMayBeReleasedByAnyReleaseFunction)
{
    auto round = []
    {
        void* resized = GReallocTagged(nullptr, 64, 3);
        void* array = ::operator new[](64);
        void* aligned = GMallocAllign(256, 64);
        void* withSize = GMalloc(48);
        for (void* block : {resized, array, aligned, withSize})
            std::memset(block, 0x5A, 48);
        ::operator delete(resized);
        GFree(array);
        ::operator delete[](aligned);
        ::operator delete(withSize, size_t(48));
        GFree(nullptr);
        ::operator delete(nullptr);
    };
    auto inUse = [] { return size_t(nedalloc::nedmallinfo().uordblks); };
    round();
    const size_t before = inUse();
    constexpr size_t Rounds = 100000; // one block lost per round would be over 6 MB
    for (size_t i = 0; i < Rounds; ++i)
        round();
    EXPECT_LE(inUse(), before + nedalloc::kThreadCacheMaxFree + 65536);
}

// The observer's sizes on this thread; other threads' allocations pass.
thread_local std::vector<size_t>* GObserved = nullptr;
void Observe(size_t size)
{
    if (GObserved)
        GObserved->push_back(size);
}

TEST_F(Allocation, TheObserverSeesEveryAllocationAndResizeUntilItIsRemoved)
{
    std::vector<size_t> observed;
    observed.reserve(16);
    ASSERT_EQ(GSetAllocationObserver(Observe), nullptr);
    GObserved = &observed;
    void* a = GMalloc(24);
    void* b = GMallocTagged(40, MEMTAG_FORMS);
    void* c = GMallocAllign(64, 8);
    void* d = GMallocAllignTagged(32, 16, MEMTAG_FORMS);
    a = GRealloc(a, 4096);
    b = GReallocTagged(b, 8192, MEMTAG_FORMS);
    // Direct calls: a new-expression whose block is not used may be left out.
    void* e = ::operator new(sizeof(int));
    void* f = ::operator new[](100);
    GFree(a);
    GFree(b);
    GFree(c);
    GFree(d);
    ::operator delete(e);
    ::operator delete[](f);
    GObserved = nullptr;
    EXPECT_EQ(GSetAllocationObserver(nullptr), &Observe);
    // Frees are not seen; under ThreadSanitizer the runtime owns new.
    const std::vector<size_t> expected = {24, 40, 8, 16, 4096, 8192, sizeof(int), 100};
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    observed.resize(std::min<size_t>(observed.size(), 6));
    EXPECT_EQ(observed, std::vector<size_t>(expected.begin(), expected.begin() + 6));
    return;
#endif
#endif
    EXPECT_EQ(observed, expected);
    void* g = GMalloc(8);
    GFree(g);
    EXPECT_EQ(observed.size(), expected.size()) << "no observer after its removal";
}

TEST_F(Allocation, FailureShowsTheBoxAndReturnsNull)
{
    char* block = (char*)GMalloc(32);
    std::memset(block, 4, 32);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GMalloc(GHugeRequest), nullptr);
    EXPECT_EQ(GMallocAllign(64, GHugeRequest), nullptr);
    EXPECT_EQ(GRealloc(block, GHugeRequest), nullptr);
    EXPECT_EQ(::operator new(GHugeRequest, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](GHugeRequest, std::align_val_t(64), std::nothrow), nullptr);
    const std::string text = testing::internal::GetCapturedStderr();
    size_t boxes = 0;
    for (size_t at = text.find("Out of memory"); at != std::string::npos; at = text.find("Out of memory", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 5u) << text;
    EXPECT_EQ(block[31], 4);
    GFree(block);
}

using AllocationDeathTest = Allocation;

TEST_F(AllocationDeathTest, PlainNewEndsTheProcessAfterTheBox)
{
    EXPECT_DEATH((void)::operator new(GHugeRequest), "Out of memory");
    EXPECT_DEATH((void)::operator new[](GHugeRequest), "Out of memory");
    EXPECT_DEATH((void)::operator new(GHugeRequest, std::align_val_t(32)), "Out of memory");
}

} // namespace
