#include "core/base/CharArray.h"
#include "core/base/DynArray.h"
#include "core/base/StringBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(StringBuffer, BuffersAreSizedExactlyAndAssignmentKeepsALargeEnoughBlock)
{
    const CStringBuffer empty;
    EXPECT_EQ(empty.Size(), 1u);
    EXPECT_EQ(empty.Capacity(), 1u);
    EXPECT_STREQ(empty.Data(), "");

    CStringBuffer text("hello");
    EXPECT_EQ(text.Size(), 6u);
    EXPECT_EQ(text.Capacity(), 6u);

    text = CStringBuffer("hi");
    EXPECT_STREQ(text.Data(), "hi");
    EXPECT_EQ(text.Size(), 3u);
    EXPECT_EQ(text.Capacity(), 6u); // the block is kept

    const CStringBuffer copy(text);
    EXPECT_EQ(copy.Capacity(), 3u); // a copy holds exactly the size

    text = CStringBuffer("longer text");
    EXPECT_EQ(text.Capacity(), 12u);
    EXPECT_STREQ(text.Data(), "longer text");
}

TEST(StringBuffer, KeyOrderIsSizeThenSignedBytes)
{
    EXPECT_TRUE(CStringBuffer("zz") < CStringBuffer("aaa"));
    EXPECT_TRUE(CStringBuffer("\xC0") < CStringBuffer("a")); // 0xC0 is negative as a signed byte
    EXPECT_FALSE(CStringBuffer("ab") < CStringBuffer("ab"));
    EXPECT_TRUE(CStringBuffer("ab") == CStringBuffer("ab"));
}

TEST(StringBuffer, FindAndReverseFindFollowTheirStartRules)
{
    const CStringBuffer text("abcabc");
    const struct
    {
        int (*search)(const CStringBuffer&, int);
        int start;
        int expected;
    } cases[] = {
        {[](const CStringBuffer& t, int s) { return t.Find('b', s); }, 0, 1},
        {[](const CStringBuffer& t, int s) { return t.Find('b', s); }, -5, 1},
        {[](const CStringBuffer& t, int s) { return t.Find('b', s); }, 2, 4},
        {[](const CStringBuffer& t, int s) { return t.Find('b', s); }, 6, -1},
        {[](const CStringBuffer& t, int s) { return t.Find("bc", 2, s); }, 2, 4},
        {[](const CStringBuffer& t, int s) { return t.Find("bc", 2, s); }, 5, -1},
        {[](const CStringBuffer& t, int s) { return t.Find("", 0, s); }, 3, 3},
        {[](const CStringBuffer& t, int s) { return t.Find("", 0, s); }, 6, -1},
        {[](const CStringBuffer& t, int s) { return t.ReverseFind('a', s); }, -1, 3},
        {[](const CStringBuffer& t, int s) { return t.ReverseFind('a', s); }, 99, 3},
        {[](const CStringBuffer& t, int s) { return t.ReverseFind('a', s); }, 2, 0},
        {[](const CStringBuffer& t, int s) { return t.ReverseFind('a', s); }, -2, -1},
        {[](const CStringBuffer& t, int s) { return t.ReverseFind("ab", 2, s); }, -1, 3},
        {[](const CStringBuffer& t, int s) { return t.ReverseFind("ab", 2, s); }, 99, 3},
        {[](const CStringBuffer& t, int s) { return t.ReverseFind("ab", 2, s); }, 2, 0},
        {[](const CStringBuffer& t, int s) { return t.ReverseFind("ab", 2, s); }, -3, -1},
        {[](const CStringBuffer& t, int s) { return t.ReverseFind("abcabcx", 7, s); }, -1, -1},
        {[](const CStringBuffer& t, int s) { return t.ReverseFind("", 0, s); }, -1, 6},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].search(text, cases[i].start), cases[i].expected) << "case " << i;
    EXPECT_EQ(CStringBuffer().ReverseFind('a', -1), -1);
}

TEST(StringBuffer, NumberTestsAcceptSignsDigitsAndOnePoint)
{
    const struct
    {
        const char* text;
        bool isInt, isUInt, isFloat;
    } cases[] = {
        {"", false, false, false},    {"-", true, false, true},    {"-12", true, false, true},
        {"12", true, true, true},     {"1.5", false, false, true}, {".", false, false, true},
        {"-.", false, false, true},   {"1.", false, false, true},  {"1.2.3", false, false, false},
        {"1-2", false, false, false}, {" 1", false, false, false},
    };
    for (const auto& c : cases)
    {
        const CStringBuffer text(c.text);
        EXPECT_EQ(text.IsInt(), c.isInt) << c.text;
        EXPECT_EQ(text.IsUInt(), c.isUInt) << c.text;
        EXPECT_EQ(text.IsFloat(), c.isFloat) << c.text;
    }
}

TEST(StringBuffer, CaseChangesOnlyAsciiLetters)
{
    EXPECT_STREQ(CStringBuffer("hELLO wORLD").ToUpperFirst().Data(), "Hello world");
    EXPECT_STREQ(CStringBuffer("aZ9\xE9").ToUpper().Data(), "AZ9\xE9");
    EXPECT_STREQ(CStringBuffer("aZ9\xC9").ToLower().Data(), "az9\xC9");
    EXPECT_STREQ(CStringBuffer().ToUpperFirst().Data(), "");
}

TEST(StringBuffer, NumbersFormatWithTheirFormats)
{
    const struct
    {
        CStringBuffer made;
        const char* expected;
    } cases[] = {
        {CStringBuffer::FromFloat(1.5f, 3, true), "1.5"},
        {CStringBuffer::FromFloat(2.0f, 2, true), "2"},
        {CStringBuffer::FromFloat(2.0f, 2, false), "2.00"},
        {CStringBuffer::FromFloat(100.0f, -1, false), "100"},
        {CStringBuffer::FromFloat(1.5e10f, -1, true), "1.5e+10"},
        {CStringBuffer::FromFloat(100.0f, 0, true), "100"},
        {CStringBuffer::FromDouble(0.126, 2, false), "0.13"},
        {CStringBuffer::FromDouble(-3.10, 4, true), "-3.1"},
        {CStringBuffer::FromInt(-42), "-42"},
        {CStringBuffer::FromInt64(-9000000000LL), "-9000000000"},
        {CStringBuffer::FromUInt(4000000000u), "4000000000"},
        {CStringBuffer::FromChar('x'), "x"},
        {CStringBuffer::FromChar('\0'), ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.made.Data(), c.expected);
    EXPECT_EQ(CStringBuffer::FromChar('\0').Size(), 1u);
}

TEST(StringBuffer, FormattedNumbersAreCutAt255Characters)
{
    EXPECT_EQ(CStringBuffer::FromDouble(1e300, 2, false).Length(), 255);
}

TEST(StringBuffer, BuildingAppendsAndCuts)
{
    const CStringBuffer text("abc");
    EXPECT_STREQ(text.Add('d').Data(), "abcd");
    EXPECT_STREQ(text.Add("defg", 2).Data(), "abcde");
    EXPECT_STREQ((text + CStringBuffer("xy")).Data(), "abcxy");
    EXPECT_STREQ((text + static_cast<const char*>(nullptr)).Data(), "abc");
    EXPECT_STREQ(text.SubString(1, 1).Data(), "b");
    EXPECT_STREQ(CStringBuffer(" \tpad\n").Trim().Data(), "pad");
    EXPECT_STREQ(CStringBuffer("aaaa").ReplaceF(CStringBuffer("aa"), CStringBuffer("b"), 1).Data(), "aba");
    EXPECT_STREQ(text.ReplaceF(CStringBuffer(), CStringBuffer("z"), 0).Data(), "abc");
}

TEST(StringBuffer, SplitOfAnEmptyBufferIsNoSpecialCase)
{
    CStringBuffer left("l");
    CStringBuffer right("r");
    EXPECT_FALSE(CStringBuffer().Split(CStringBuffer(","), left, right));
    EXPECT_TRUE(CStringBuffer("a,b,c").Split(CStringBuffer(","), left, right));
    EXPECT_STREQ(left.Data(), "a");
    EXPECT_STREQ(right.Data(), "b,c");

    TDynArray<CStringBuffer> parts;
    EXPECT_EQ(CStringBuffer("a,,b").Split(CStringBuffer(","), parts), 3u);
    ASSERT_EQ(parts.Count(), 3u);
    EXPECT_STREQ(parts[1].Data(), "");
    EXPECT_STREQ(parts[2].Data(), "b");
}

// --- Character arrays ---

TEST(CharArray, CompareStringsOrdersBySignedBytesOrFoldedCase)
{
    const struct
    {
        const char* a;
        const char* b;
        bool caseSensitive;
        int expected;
    } cases[] = {
        {"abc", "ABD", false, -1}, {"abc", "ABD", true, 1}, {"abc", "ABC", false, 0}, {"ab", "abc", true, -1},
        {"abc", "ab", true, 1},    {"", "", true, 0},       {"a\xC0", "a", true, -1}, {"[", "a", false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareStrings(c.a, c.b, c.caseSensitive), c.expected) << c.a << " / " << c.b;
}

TEST(CharArray, BoundedCompareLooksAtExactlyNBytes)
{
    EXPECT_EQ(CompareStrings("abcX", "abcY", 3, true), 0);
    EXPECT_EQ(CompareStrings("abcX", "ABCY", 4, false), -1);
    EXPECT_EQ(CompareStrings("a\0x", "a\0y", 3, true), -1); // does not stop at the terminator
    EXPECT_EQ(CompareStrings("a", "b", 0, true), 0);
    EXPECT_EQ(CompareStrings("a", "b", -1, true), 0);
}

TEST(CharArray, BoundedCopyAndAppendAlwaysTerminate)
{
    char small[4];
    strncpy_qz(small, sizeof(small), "abcdef");
    EXPECT_STREQ(small, "abc");
    strncpy_qz(small, sizeof(small), "x");
    EXPECT_STREQ(small, "x");

    char dest[4] = "ab";
    strncat_qz(dest, sizeof(dest), "cd");
    EXPECT_STREQ(dest, "abc");

    char full[3] = {'x', 'y', 'z'}; // no terminator: the append starts at 0
    strncat_qz(full, sizeof(full), "q");
    EXPECT_STREQ(full, "q");

    char untouched[2] = {'u', 'v'};
    strncpy_qz(untouched, 0, "zz");
    strncat_qz(untouched, 0, "zz");
    EXPECT_EQ(untouched[0], 'u');
    EXPECT_EQ(untouched[1], 'v');
}
