#include "core/base/ArrayMap.h"
#include "core/base/SortedArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
template <class TArray>
std::vector<int> Values(const TArray& array)
{
    return std::vector<int>(array.begin(), array.end());
}

template <class TArray>
void Fill(TArray& array, std::initializer_list<int> values)
{
    for (int v : values)
        array.Insert(v);
}

using SPair = TPair<int, char>;
} // namespace

TEST(SortedArray, UniqueArrayRefusesEqualValue)
{
    TSortedArray<int, Less<int>, true> unique;
    Fill(unique, {3, 1});
    EXPECT_EQ(unique.Insert(3), unique.end());
    EXPECT_EQ(Values(unique), (std::vector<int>{1, 3}));

    TSortedArray<int, Less<int>, false> multi;
    Fill(multi, {3, 1});
    EXPECT_EQ(*multi.Insert(3), 3);
    EXPECT_EQ(Values(multi), (std::vector<int>{1, 3, 3}));
}

TEST(SortedArray, EqualValueGoesBehindTheFirstOfItsRun)
{
    TSortedArray<SPair> pairs;
    pairs.Insert({1, 'a'});
    pairs.Insert({1, 'b'});
    pairs.Insert({1, 'c'});
    pairs.Insert({0, 'z'});
    std::string order;
    for (const SPair& pair : pairs)
        order += pair.second;
    EXPECT_EQ(order, "zacb");
}

TEST(SortedArray, InsertKeepsOrderAcrossGrowth)
{
    TSortedArray<int> array;
    const int values[] = {5, 9, 1, 7, 3, 3, 8, 0, 2, 6, 4, 9};
    for (int v : values)
        array.Insert(v);
    EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 9}));
    EXPECT_EQ(array.Capacity(), 14u);
    EXPECT_EQ(array.LowerBound(10), array.Count());
    EXPECT_EQ(array.LowerBound(-1), 0u);
    EXPECT_EQ(array.LowerBound(3), 3u);
}

TEST(SortedArray, EraseEnsureUniqueAndCorrect)
{
    TSortedArray<int> array;
    Fill(array, {1, 1, 2, 2, 2, 3});
    array.EnsureUnique();
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 3}));

    EXPECT_TRUE(array.Erase(2));
    EXPECT_FALSE(array.Erase(2));
    EXPECT_EQ(Values(array), (std::vector<int>{1, 3}));

    Fill(array, {5, 7, 9});
    struct SCase
    {
        uint32_t index;
        int newValue;
        std::vector<int> after;
    };
    const SCase cases[] = {
        {4, 0, {0, 1, 3, 5, 7}},
        {0, 6, {1, 3, 5, 6, 7}},
        {2, 5, {1, 3, 5, 6, 7}},
        {1, 99, {1, 5, 6, 7, 99}},
    };
    for (const SCase& c : cases)
    {
        int* element = array.begin() + c.index;
        *element = c.newValue;
        array.Correct(element);
        EXPECT_EQ(Values(array), c.after);
    }
}

TEST(ArrayMap, FindIndexAndEraseByKey)
{
    TArrayMap<int, std::string> map;
    map[5] = "five";
    map[1] = "one";
    map[3];
    ASSERT_EQ(map.Count(), 3u);
    std::vector<int> keys;
    for (const auto& pair : map)
        keys.push_back(pair.first);
    EXPECT_EQ(keys, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(map.Find(3)->second, "");
    EXPECT_EQ(map.Find(5)->second, "five");
    EXPECT_EQ(map.Find(4), map.end());
    EXPECT_EQ(map.Insert(5, "again"), map.end()); // unique keys
    EXPECT_TRUE(map.Erase(1));
    EXPECT_FALSE(map.Erase(1));
    EXPECT_EQ(map[5], "five");
    EXPECT_EQ(map.Count(), 2u);

    TArrayMap<int, int> numbers;
    EXPECT_EQ(numbers[7], 0);
}
