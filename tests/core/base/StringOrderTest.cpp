#include "core/base/CompareStringsLess.h"
#include "core/base/Set.h"
#include "core/base/Sort.h"
#include "core/base/SortedArray.h"
#include "core/base/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Texts(const String* first, const String* last)
{
    std::vector<std::string> texts;
    for (; first != last; ++first)
        texts.emplace_back(first->c_str());
    return texts;
}
} // namespace

TEST(StringOrder, HeapSortWithCompareStringsLessSortsByText)
{
    String items[] = {String("b"), String("a"), String("C")};
    HeapSort(items, items + 3, CCompareStringsLess(false));
    EXPECT_EQ(Texts(items, items + 3), (std::vector<std::string>{"a", "b", "C"}));
    HeapSort(items, items + 3, CCompareStringsLess(true));
    EXPECT_EQ(Texts(items, items + 3), (std::vector<std::string>{"C", "a", "b"}));
}

TEST(StringOrder, LessOrdersByContainerAddress)
{
    String items[] = {String("one"), String("two"), String("three"), String("four")};
    HeapSort(items, items + 4);
    for (int i = 0; i + 1 < 4; ++i)
        EXPECT_LT(reinterpret_cast<uintptr_t>(items[i].GetContainer()),
                  reinterpret_cast<uintptr_t>(items[i + 1].GetContainer()));
}

TEST(StringOrder, SortedArrayKeepsCaseInsensitiveTextOrder)
{
    TSortedArray<String, CCompareStringsLess, true> sorted;
    for (const char* text : {"delta", "Alpha", "charlie", "bravo", "ALPHA"})
        sorted.Insert(String(text));
    ASSERT_EQ(sorted.Count(), 4u); // "ALPHA" equals "Alpha" here
    EXPECT_EQ(Texts(sorted.begin(), sorted.end()), (std::vector<std::string>{"Alpha", "bravo", "charlie", "delta"}));
}

TEST(StringOrder, TextKeyedTreeResumesAtASuccessorInsertedDuringTheWalk)
{
    // Text-keyed trees (the string tables) step once without skipping new
    // elements when they resynchronise.
    TSet<CStringBuffer> texts;
    for (const char* text : {"a", "b", "d"})
        texts.Insert(CStringBuffer(text));
    std::vector<std::string> seen;
    for (TSet<CStringBuffer>::iterator it(texts); !it.IsEnd(); ++it)
    {
        seen.emplace_back(it->Data());
        if (seen.back() == "b")
        {
            texts.Erase(CStringBuffer("b"));
            texts.Insert(CStringBuffer("c"));
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d"}));
}
