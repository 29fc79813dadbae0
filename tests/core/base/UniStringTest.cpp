#include "core/base/CharArray.h"
#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"
#include "tests/core/base/StringTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(UniString, EqualTextsShareOneContainerUntilTheLastRelease)
{
    {
        const UniString first(L"wide-shared");
        const UniString second(L"wide-shared");
        EXPECT_EQ(first.GetContainer(), second.GetContainer());
        EXPECT_EQ(first.GetContainer()->GetRefCount(), 2);
        EXPECT_EQ(TableEntry<UniString>(L"wide-shared"), first.GetContainer());
    }
    EXPECT_EQ(TableEntry<UniString>(L"wide-shared"), nullptr);
}

TEST(UniString, TheWideTableIsSeparateFromTheNarrowOne)
{
    const String narrow("shared-in-both");
    const UniString wide(L"shared-in-both");
    EXPECT_EQ(TableEntry<UniString>(L"shared-in-both"), wide.GetContainer());
    EXPECT_STREQ(wide.GetContainer()->GetClassName(), "CUnicodeStringContainer");
    EXPECT_STREQ(wide.GetContainer()->GetObjectInformation(), "<unicode>");
}

TEST(UniString, EveryFormOfTheEmptyTextIsUniStringEmpty)
{
    const wchar_t* null = nullptr;
    EXPECT_EQ(UniString(null), UniStringEmpty);
    EXPECT_EQ(UniString(L""), UniStringEmpty);
    EXPECT_EQ(UniString(L'\0'), UniStringEmpty);
    EXPECT_EQ(UniString(), UniStringEmpty);
    EXPECT_EQ(UniString::FromString(StringEmpty), UniStringEmpty);
    EXPECT_EQ(UniString::FromString(static_cast<const char*>(nullptr)), UniStringEmpty);
    EXPECT_EQ(UniStringEmpty.Length(), 0);
}

TEST(UniString, NamedConstantsHoldTheirUnits)
{
    EXPECT_EQ(UniStringNBSP.Length(), 1);
    EXPECT_EQ(UniStringNBSP.c_str()[0], 0xAC);
    EXPECT_EQ(UniStringNewLine.c_str()[0], 10);
    EXPECT_STREQ(UniString4Space.c_str(), L"    ");
    EXPECT_STREQ(UniStringDefault.c_str(), L"default");
}

TEST(UniString, PiecesFollowTheNarrowRules)
{
    const UniString text(L"abcdef");
    EXPECT_STREQ(text.SubString(-2, 3).c_str(), L"abc");
    EXPECT_STREQ(text.SubString(2, -1).c_str(), L"cdef");
    EXPECT_EQ(text.SubString(6, 1), UniStringEmpty);

    UniString left, right;
    EXPECT_TRUE(UniString(L"a=b=c").Split(UniString(L"="), left, right));
    EXPECT_STREQ(left.c_str(), L"a");
    EXPECT_STREQ(right.c_str(), L"b=c");
    EXPECT_FALSE(UniString(L"ab").Split(UniString(L"abc"), left, right));

    const struct
    {
        const wchar_t* text;
        std::vector<std::wstring> pieces;
    } cases[] = {{L"a=b=c", {L"a", L"b", L"c"}}, {L"a==b", {L"a", L"", L"b"}}};
    for (const auto& c : cases)
    {
        TDynArray<UniString> parts;
        EXPECT_EQ(UniString(c.text).Split(UniString(L"="), parts), c.pieces.size());
        ASSERT_EQ(parts.Count(), c.pieces.size());
        for (size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_EQ(TextOf(parts[static_cast<uint32_t>(i)]), c.pieces[i]);
    }

    EXPECT_STREQ(UniString(L"\t  x y \n").Trim().c_str(), L"x y");
    EXPECT_EQ(UniString(L"   ").Trim(), UniStringEmpty);
    EXPECT_STREQ(UniString(L"aaaa").ReplaceF(UniString(L"aa"), UniString(L"b"), 0).c_str(), L"bb");
    EXPECT_STREQ(UniString(L"xxxxxx").ReplaceF(UniString(L"x"), UniString(L"y"), 5).c_str(), L"xxxxxy");
}

TEST(UniString, JoinOfOnePartIsThatPart)
{
    TDynArray<UniString> parts;
    EXPECT_EQ(UniString::Join(UniStringSpace, parts), UniStringEmpty);
    parts.PushBack(UniString(L"a"));
    EXPECT_EQ(UniString::Join(UniStringSpace, parts).GetContainer(), parts[0].GetContainer());
    parts.PushBack(UniString(L"b"));
    EXPECT_STREQ(UniString::Join(UniString(L", "), parts).c_str(), L"a, b");
}

TEST(UniString, TruthNumbersColoursAndVectors)
{
    const struct
    {
        const wchar_t* text;
        bool expected;
    } truths[] = {{L"TRUE", true},   {L"T", true},    {L"2", true}, {L"-3", true}, {L"12abc", true},
                  {L"False", false}, {L"yes", false}, {L"", false}, {L"0", false}, {L"abc", false}};
    for (const auto& c : truths)
        EXPECT_EQ(UniString(c.text).ToBool(), c.expected);

    EXPECT_STREQ(CUniStringBuffer::FromFloat(2.5f, 3, true).Data(), L"2.5");
    EXPECT_STREQ(CUniStringBuffer::FromFloat(3.0f, 2, true).Data(), L"3");
    EXPECT_STREQ(CUniStringBuffer::FromFloat(3.0f, 2, false).Data(), L"3.00");
    EXPECT_STREQ(CUniStringBuffer::FromFloat(0.1f, -1, false).Data(), L"0.1");
    EXPECT_STREQ(CUniStringBuffer::FromInt(-7).Data(), L"-7");
    EXPECT_EQ(UniString(L"17 apples").ToUInt(), 17u);

    EXPECT_STREQ(UniString::FromColor(0xFF00FF00).c_str(), L"FF00FF00");
    EXPECT_STREQ(UniString::FromColor(0xFF).c_str(), L"      FF");
    EXPECT_EQ(UniString(L"#ff00ff00").ToColor(), 0xFF00FF00u);
    EXPECT_EQ(UniStringEmpty.ToColor(), 0u);
    EXPECT_EQ(UniString::FromColor(0xFF).ToColor(), 0xFFu);

    const UniString vector = UniString::FromVec(Vec3(1.0f, 0.5f, -2.0f));
    EXPECT_STREQ(vector.c_str(), L"(1,0.5,-2)");
    EXPECT_EQ(vector.ToVec3(), Vec3(1.0f, 0.5f, -2.0f));
    Vec2 partial(5.0f, 5.0f);
    UniString(L"(3)").ToVec(partial);
    EXPECT_EQ(partial, Vec2(3.0f, 0.0f));
}

TEST(UniString, NarrowAndWideConvertSevenBitTextUnitForByte)
{
    EXPECT_STREQ(UniString::FromString(String("plain text")).c_str(), L"plain text");
    EXPECT_STREQ(UniString(L"plain text").ToString().c_str(), "plain text");
    EXPECT_STREQ(String::FromLocString(L"loc").c_str(), "loc");
    EXPECT_EQ(String::FromLocString(static_cast<const wchar_t*>(nullptr)), StringEmpty);
    EXPECT_EQ(String::FromLocString(UniStringEmpty), StringEmpty);
}

TEST(UniString, UnconvertibleUnitsAreHandledWithoutGarbage)
{
    // A byte the C locale rejects stands for itself.
    const UniString widened = UniString::FromString("a\xE9z");
    ASSERT_EQ(widened.Length(), 3);
    EXPECT_EQ(widened.c_str()[1], 0xE9);
    // Narrowing ends at the first unit that does not convert.
    EXPECT_STREQ(UniString(L"ab\u00E9cd").ToString().c_str(), "ab");
    EXPECT_STREQ(String::FromLocString(L"x\u4E2Dy").c_str(), "x");
}

TEST(UniString, PrintfToStringFormatsWideText)
{
    EXPECT_STREQ(UniString::PrintfToString(L"%ls=%d", L"n", 4).c_str(), L"n=4");
    const std::wstring longText(20000, L'w');
    EXPECT_EQ(UniString::PrintfToString(L"%ls", longText.c_str()).Length(), 16383);
}

TEST(UniString, CompareStringsFoldsOnlySingleByteUnits)
{
    EXPECT_EQ(CompareStrings(L"abc", L"ABD", false), -1);
    EXPECT_EQ(CompareStrings(L"ab", L"abc", true), -1);
    EXPECT_EQ(CompareStrings(L"\u0100", L"\u0101", false), -1); // above 255: compared by value
    EXPECT_EQ(CompareStrings(L"\u0101", L"\u0100", true), 1);
    EXPECT_EQ(CompareStrings(L"abX", L"ABY", 2, false), 0);
}

TEST(UniStringBuffer, SearchTestAndCase)
{
    const CUniStringBuffer text(L"hELLO wORLD");
    EXPECT_STREQ(text.ToUpperFirst().Data(), L"Hello world");
    EXPECT_EQ(text.Find(L'O', 0), 4);
    EXPECT_EQ(text.ReverseFind(L"OR", 2, -1), 7);
    EXPECT_EQ(text.Count(), 12);
    EXPECT_TRUE(CUniStringBuffer(L"-").IsInt());
    EXPECT_FALSE(CUniStringBuffer(L"1.2.3").IsFloat());
    EXPECT_FALSE(CUniStringBuffer(L"").IsUInt());
}
