/*
 * Pins down the contract of the atomic wrappers and the processor count rule with exact values.
 * The atomic calls run on one thread, so each expected result follows from the line before it;
 * changing one step shifts those after it.
 */
#include "core/system/Atomic.h"
#include "core/system/Machine.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Atomic, OperationsReturnTheValueHeldBefore)
{
    int32_t value = 5;
    EXPECT_EQ(QZSys::AtomicIncrement32(&value), 5);
    EXPECT_EQ(value, 6);
    EXPECT_EQ(QZSys::AtomicDecrement32(&value), 6);
    EXPECT_EQ(QZSys::AtomicAdd32(&value, -7), 5);
    EXPECT_EQ(value, -2);
    EXPECT_EQ(QZSys::AtomicExchange32(&value, 0x0F), -2);
    EXPECT_EQ(QZSys::AtomicOr32(&value, 0x30), 0x0F);
    EXPECT_EQ(QZSys::AtomicAnd32(&value, 0x11), 0x3F);
    EXPECT_EQ(value, 0x11);

    // The start value does not fit in 32 bits, so a 64-bit operation that cut its operand or
    // result short would fail here.
    int64_t wide = INT64_C(1) << 40;
    EXPECT_EQ(QZSys::AtomicIncrement64(&wide), INT64_C(1) << 40);
    EXPECT_EQ(QZSys::AtomicAdd64(&wide, -1), (INT64_C(1) << 40) + 1);
    EXPECT_EQ(QZSys::AtomicOr64(&wide, 1), INT64_C(1) << 40);
    EXPECT_EQ(QZSys::AtomicAnd64(&wide, 1), (INT64_C(1) << 40) | 1);
    EXPECT_EQ(QZSys::AtomicDecrement64(&wide), 1);
    EXPECT_EQ(QZSys::AtomicExchange64(&wide, -1), 0);
    EXPECT_EQ(wide, -1);
}

TEST(Atomic, CompareExchangeTakesComparandBeforeExchange)
{
    struct SCase
    {
        int64_t comparand;
        int64_t expectedAfter;
    };
    // Comparand 7 matches the held 7, so 9 is stored; comparand 8 does not, so 7 stays. With the
    // two arguments swapped, the first case would leave 7 and fail.
    const SCase cases[] = {{7, 9}, {8, 7}};
    for (const SCase& c : cases)
    {
        int32_t narrow = 7;
        EXPECT_EQ(QZSys::AtomicCompareExchange32(&narrow, static_cast<int32_t>(c.comparand), 9), 7);
        EXPECT_EQ(narrow, c.expectedAfter);
        int64_t wide = 7;
        EXPECT_EQ(QZSys::AtomicCompareExchange64(&wide, c.comparand, 9), 7);
        EXPECT_EQ(wide, c.expectedAfter);
    }
}

TEST(Machine, CoreNumLeavesRoomForTheMainThread)
{
    // Pairs of processors and expected cores: 9 and 16 both give 7, and 0 still gives 1.
    const int cases[][2] = {{1, 1}, {2, 1}, {4, 3}, {5, 3}, {8, 6}, {9, 7}, {16, 7}, {0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(QZSys::CPUCoreNumForProcessors(c[0]), c[1]) << c[0] << " processors";
    EXPECT_GE(QZSys::GetCPUCoreNum(), 1);
    EXPECT_GT(QZSys::GetTotalVirtualMemorySize(), INT64_C(1) << 20);
}
