#include "core/base/Sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
struct SGreater
{
    bool operator()(int a, int b) const { return a > b; }
};

// Records sorted by key only, to show that the order follows the comparator.
struct SRecord
{
    int key;
    int tag;
};
} // namespace

TEST(HeapSort, OrdersByTheComparator)
{
    const std::vector<std::vector<int>> cases = {
        {}, {4}, {2, 1}, {1, 2}, {3, 3, 3}, {5, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
    };
    for (const std::vector<int>& input : cases)
    {
        std::vector<int> ascending = input;
        HeapSort(ascending.data(), ascending.data() + ascending.size());
        std::vector<int> expected = input;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ascending, expected);

        std::vector<int> descending = input;
        HeapSort(descending.data(), descending.data() + descending.size(), SGreater());
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(descending, expected);
    }
}

TEST(HeapSort, SortsLargeRandomRangesAndKeepsTheElements)
{
    std::mt19937 random(12345);
    for (int size : {2, 3, 31, 32, 33, 1000})
    {
        std::vector<SRecord> records;
        for (int i = 0; i < size; ++i)
            records.push_back({static_cast<int>(random() % 50), i});
        HeapSort(records.data(), records.data() + records.size(),
                 [](const SRecord& a, const SRecord& b) { return a.key < b.key; });
        std::vector<int> tags;
        for (size_t i = 0; i < records.size(); ++i)
        {
            if (i)
            {
                EXPECT_LE(records[i - 1].key, records[i].key);
            }
            tags.push_back(records[i].tag);
        }
        std::sort(tags.begin(), tags.end());
        for (int i = 0; i < size; ++i)
            EXPECT_EQ(tags[i], i); // a permutation: nothing lost or doubled
    }
}
