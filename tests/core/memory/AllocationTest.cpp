#include "core/memory/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(Allocation, ZeroByteBlocksAreDistinctAndAligned)
{
    void* a = GMalloc(0);
    void* b = GMalloc(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    GFree(a);
    GFree(b);
}
