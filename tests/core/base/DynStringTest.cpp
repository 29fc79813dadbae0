/*
 * Checks CDynString's capacity steps and its handling of its own text as input, then the number
 * formatting of SprintfNumber and its wide counterpart. Capacities count the terminator, so a
 * string built from "hello" has 6.
 */
#include "core/base/DynString.h"
#include "core/base/SprintfNumber.h"

#include <gtest/gtest.h>

#include <string>

TEST(DynString, AppendingGrowsByTheStatedSteps)
{
    CDynString text;
    EXPECT_EQ(text.Capacity(), 2u);
    EXPECT_EQ(text.Length(), 0u);
    text += "abc";
    EXPECT_EQ(text.Capacity(), 10u); // 2 × 2 + 2 × 3
    EXPECT_TRUE(text == "abc");

    CDynString chars;
    chars += 'x'; // now the block is full
    EXPECT_EQ(chars.Capacity(), 2u);
    chars += 'y'; // the terminator no longer fits: 2 × 2 + 2
    EXPECT_EQ(chars.Capacity(), 6u);
    EXPECT_TRUE(chars == "xy");
}

TEST(DynString, AssignmentReallocatesOnlyWhenTheTextNoLongerFits)
{
    CDynString text("hello");
    EXPECT_EQ(text.Capacity(), 6u);
    text = "hi";
    EXPECT_EQ(text.Capacity(), 6u);
    EXPECT_TRUE(text == "hi");
    // 13 characters and the terminator no longer fit in 6, and the new block is exactly 14.
    text = "a longer text";
    EXPECT_EQ(text.Capacity(), 14u);
    EXPECT_TRUE(text == CDynString("a longer text"));
    EXPECT_TRUE(text != CDynString("a longer tex"));
}

TEST(DynString, AppendingItsOwnTextSurvivesTheReallocation)
{
    CDynString text("abc");
    // The source lies in the block that growth replaces, so it must be copied before that block is
    // freed.
    text += text.c_str();
    EXPECT_TRUE(text == "abcabc");
    // Here the text fits, so source and target overlap within one block.
    text = text.c_str() + 3;
    EXPECT_TRUE(text == "abc");
}

TEST(SprintfNumber, PrintsWithSuffixesPerUnit)
{
    // Values below the base print without suffix or decimals. T is the last suffix, so 3 × 1024^5
    // prints as 3072.00T.
    const struct
    {
        int64_t value;
        float base;
        const char* expected;
    } cases[] = {
        {1023, 1024.0f, "1023"},
        {1024, 1024.0f, "1.00K"},
        {-2048, 1024.0f, "-2.00K"},
        {1536 * 1024, 1024.0f, "1.50M"},
        {5LL * 1024 * 1024 * 1024, 1024.0f, "5.00G"},
        {3LL * 1024 * 1024 * 1024 * 1024 * 1024, 1024.0f, "3072.00T"},
        {999, 1000.0f, "999"},
        {2500, 1000.0f, "2.50K"},
    };
    for (const auto& c : cases)
    {
        char buffer[SprintfNumberBufferSize];
        EXPECT_STREQ(SprintfNumber(c.value, buffer, c.base), c.expected) << c.value;
        wchar_t wide[64];
        const std::string narrow(c.expected);
        EXPECT_EQ(std::wstring(SprintfLocNumber(c.value, wide, 64, c.base)),
                  std::wstring(narrow.begin(), narrow.end()));
    }
}

TEST(SprintfNumber, LongestTextsFitTheStatedBuffer)
{
    char buffer[SprintfNumberBufferSize];
    // Dividing by 1 never shortens the number, so all 19 digits and the sign remain.
    SprintfNumber(INT64_MIN, buffer, 1.0f);
    EXPECT_LT(std::string(buffer).size(), SprintfNumberBufferSize);
    wchar_t small[4];
    // The full text, 123.46K, needs 8 places; it must be cut to leave room for the terminator.
    EXPECT_EQ(std::wstring(SprintfLocNumber(123456, small, 4, 1000.0f)).size() < 4, true);
}
