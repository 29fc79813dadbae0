#include "core/base/StaticArray.h"

#include <gtest/gtest.h>

#include <string>

TEST(StaticArray, AppendsInPlaceAndDestroysWhatItHolds)
{
    TStaticArray<std::string, 4> array;
    array.PushBack(std::string(30, 'a'));
    array.PushBack(std::string(30, 'b'));
    array.PushBack(std::string(30, 'c'));
    EXPECT_EQ(array.Count(), 3u);
    array.RemoveAt(0);
    ASSERT_EQ(array.Count(), 2u);
    EXPECT_EQ(array[0], std::string(30, 'b'));
    EXPECT_EQ(array[1], std::string(30, 'c'));
    TStaticArray<std::string, 4> copy(array);
    array.Clear();
    EXPECT_EQ(copy.Count(), 2u);
    EXPECT_EQ(copy[1], std::string(30, 'c'));
}
