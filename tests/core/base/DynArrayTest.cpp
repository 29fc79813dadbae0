/*
 * Checks TDynArray's capacity steps, element lifetimes and element order. SCounted keeps a static
 * count of living instances; the tests that assert on it zero it first and hold the array in an
 * inner scope, so that the count can be read again after the array's destruction. Values turns an
 * array into a plain vector, so contents compare in one step.
 */
#include "core/base/DynArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Counts live instances so leaks and double destruction show.
struct SCounted
{
    static inline int s_live = 0;
    int value = 0;
    SCounted() { ++s_live; }
    SCounted(int v)
        : value(v)
    {
        ++s_live;
    }
    // Declaring this suppresses the implicit move constructor, so element moves also come here and
    // are counted.
    SCounted(const SCounted& other)
        : value(other.value)
    {
        ++s_live;
    }
    // Both sides are already alive, so assignment leaves the count alone.
    SCounted& operator=(const SCounted&) = default;
    ~SCounted() { --s_live; }
    bool operator==(const SCounted& other) const { return value == other.value; }
};

template <class T>
std::vector<int> Values(const TDynArray<T>& array)
{
    std::vector<int> out;
    for (const T& item : array)
    {
        // Must be resolved at compile time: int has no value member, so the other branch would not
        // compile for it.
        if constexpr (std::is_same_v<T, int>)
            out.push_back(item);
        else
            out.push_back(item.value);
    }
    return out;
}
} // namespace

TEST(DynArray, GrowsToTwiceCountPlusTwo)
{
    TDynArray<int> array;
    EXPECT_EQ(array.Capacity(), 0u);
    EXPECT_EQ(array.Data(), nullptr);
    // A full array of n grows to 2n + 2: 0 to 2, 2 to 6, 6 to 14.
    const uint32_t expected[] = {2, 2, 6, 6, 6, 6, 14, 14};
    for (int i = 0; i < 8; ++i)
    {
        array.PushBack(i);
        EXPECT_EQ(array.Capacity(), expected[i]) << "after append " << i + 1;
    }
    EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(DynArray, AppendingOwnElementDuringGrowthIsSafe)
{
    TDynArray<std::string> array;
    array.PushBack(std::string(40, 'a')); // long enough to live on the heap
    array.PushBack(std::string(40, 'b'));
    // The array must be full here, so that the next append reallocates while its argument still
    // refers to the old block.
    ASSERT_EQ(array.Count(), array.Capacity());
    array.PushBack(array[0]);
    // No growth this time, but making room shifts array[2] to slot 3 and the 'b' text into slot 2;
    // reading the argument late would insert the wrong text.
    array.InsertAt(0, array[2]);
    EXPECT_EQ(array.Count(), 4u);
    EXPECT_EQ(array[0], std::string(40, 'a'));
    EXPECT_EQ(array[3], std::string(40, 'a'));
}

TEST(DynArray, ResizeSetsExactCapacityAndKeepsItWhenShrinking)
{
    SCounted::s_live = 0;
    {
        TDynArray<SCounted> array;
        array.Resize(4);
        EXPECT_EQ(array.Capacity(), 4u);
        // Resize takes exactly the size asked for, where an append would follow the 2n + 2 rule.
        array.Resize(10);
        EXPECT_EQ(array.Capacity(), 10u);
        EXPECT_EQ(SCounted::s_live, 10);
        array.Resize(2);
        EXPECT_EQ(array.Capacity(), 10u);
        EXPECT_EQ(array.Count(), 2u);
        EXPECT_EQ(SCounted::s_live, 2);
        array.Clear();
        EXPECT_EQ(SCounted::s_live, 0);
        EXPECT_EQ(array.Capacity(), 10u);
    }
    EXPECT_EQ(SCounted::s_live, 0);
}

TEST(DynArray, RemovePrefersLastThenFirstMatch)
{
    struct SCase
    {
        std::vector<int> before;
        int value;
        std::vector<int> after;
    };
    // The last element is tested first, so {1, 2, 1} loses its final 1. In {4, 1, 5, 1, 6} the
    // last does not match, so the search from the front removes the first 1.
    const SCase cases[] = {
        {{1, 2, 1}, 1, {1, 2}},
        {{1, 2, 3}, 1, {2, 3}},
        {{2, 3}, 1, {2, 3}},
        {{}, 1, {}},
        {{4, 1, 5, 1, 6}, 1, {4, 5, 1, 6}},
    };
    for (const SCase& c : cases)
    {
        SCounted::s_live = 0;
        {
            TDynArray<SCounted> array;
            for (int v : c.before)
                array.PushBack(SCounted(v));
            array.Remove(SCounted(c.value));
            EXPECT_EQ(Values(array), c.after);
            EXPECT_EQ(SCounted::s_live, static_cast<int>(c.after.size()));
        }
        EXPECT_EQ(SCounted::s_live, 0);
    }
}

TEST(DynArray, CopyHasExactCapacityAndAssignmentCopiesElements)
{
    TDynArray<SCounted> source;
    for (int v : {1, 2, 3})
        source.PushBack(SCounted(v));
    // Spare capacity in the source shows that the copy allocates for its 3 elements only.
    source.Reserve(14);
    const TDynArray<SCounted> copy(source);
    EXPECT_EQ(copy.Count(), 3u);
    EXPECT_EQ(copy.Capacity(), 3u);
    EXPECT_EQ(Values(copy), (std::vector<int>{1, 2, 3}));

    TDynArray<SCounted> target;
    for (int v : {9, 9, 9, 9, 9})
        target.PushBack(SCounted(v));
    target = copy;
    EXPECT_EQ(Values(target), (std::vector<int>{1, 2, 3}));
    // Five appends had grown the target to 6, and assigning 3 elements reuses that block.
    EXPECT_EQ(target.Capacity(), 6u);

    TDynArray<SCounted> moved;
    moved = std::move(target);
    EXPECT_EQ(Values(moved), (std::vector<int>{1, 2, 3}));
    // The moved-from array must be empty and without storage, not merely valid.
    EXPECT_EQ(target.Count(), 0u);
    EXPECT_EQ(target.Capacity(), 0u);
    EXPECT_EQ(target.Data(), nullptr);
}

TEST(DynArray, InsertAndRemoveAtKeepOrder)
{
    TDynArray<SCounted> array;
    for (int v : {1, 2, 4})
        array.PushBack(SCounted(v));
    array.Reserve(8);
    array.InsertAt(2, SCounted(3));
    array.InsertAt(0, array[3]);
    EXPECT_EQ(Values(array), (std::vector<int>{4, 1, 2, 3, 4}));
    array.RemoveAt(1);
    EXPECT_EQ(Values(array), (std::vector<int>{4, 2, 3, 4}));
    // The last element fills the gap instead of a shift: the final 4 lands in slot 0, leaving 4,
    // 2, 3.
    array.RemoveAtSwap(0);
    EXPECT_EQ(Values(array), (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(array.FindIndex(SCounted(3)), 2);
    EXPECT_EQ(array.FindIndex(SCounted(7)), -1);
}
