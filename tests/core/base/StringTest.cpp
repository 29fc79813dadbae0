#include "core/base/DynArray.h"
#include "core/base/Set.h"
#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"
#include "tests/core/base/StringTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// --- Interning ---

TEST(String, EqualTextsShareOneContainer)
{
    const String first("interning-shared-text");
    String::CStringContainer* container = first.GetContainer();
    EXPECT_EQ(container->GetRefCount(), 1);
    const String second("interning-shared-text");
    EXPECT_EQ(second.GetContainer(), container);
    EXPECT_EQ(container->GetRefCount(), 2);
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first == String("interning-other-text"));
    EXPECT_EQ(TableEntry<String>("interning-shared-text"), container);
}

TEST(String, EveryFormOfTheEmptyTextIsStringEmpty)
{
    const char* null = nullptr;
    EXPECT_EQ(String(null), StringEmpty);
    EXPECT_EQ(String(""), StringEmpty);
    EXPECT_EQ(String('\0'), StringEmpty);
    EXPECT_EQ(String(), StringEmpty);
    EXPECT_EQ(String(CStringBuffer()), StringEmpty);
    EXPECT_EQ(StringEmpty.Length(), 0);
    EXPECT_STREQ(StringEmpty.c_str(), "");
}

TEST(String, LastReleaseTakesTheTextOutOfTheTable)
{
    {
        const String held("interning-released-text");
        const String copy = held;
        EXPECT_NE(TableEntry<String>("interning-released-text"), nullptr);
    }
    EXPECT_EQ(TableEntry<String>("interning-released-text"), nullptr);
    const String again("interning-released-text");
    EXPECT_EQ(again.GetContainer()->GetRefCount(), 1);
    EXPECT_EQ(TableEntry<String>("interning-released-text"), again.GetContainer());
}

TEST(String, FindInternedFindsOnlyHeldTextsAndInternsNothing)
{
    String found("interning-not-replaced");
    EXPECT_FALSE(String::FindInterned(CStringBuffer("interning-never-made"), found));
    EXPECT_STREQ(found.c_str(), "interning-not-replaced");
    EXPECT_EQ(TableEntry<String>("interning-never-made"), nullptr);
    {
        const String held("interning-held-text");
        ASSERT_TRUE(String::FindInterned(CStringBuffer("interning-held-text"), found));
        EXPECT_EQ(found, held);
        EXPECT_EQ(held.GetContainer()->GetRefCount(), 2);
    }
    found = StringEmpty;
    EXPECT_EQ(TableEntry<String>("interning-held-text"), nullptr);
    EXPECT_FALSE(String::FindInterned(CStringBuffer("interning-held-text"), found));
}

TEST(String, TextsEqualInTheirFirst128BytesShareABucketAndStayDistinct)
{
    const std::string prefix(128, 'p');
    const CStringBuffer a((prefix + "-first").c_str());
    const CStringBuffer b((prefix + "-second").c_str());
    EXPECT_EQ(String::CStringTable::BucketOf(a), String::CStringTable::BucketOf(b));
    const String first(a);
    const String second(b);
    EXPECT_NE(first, second);
    EXPECT_EQ(TextOf(first), prefix + "-first");
    EXPECT_EQ(TextOf(second), prefix + "-second");
    EXPECT_EQ(TableEntry<String>((prefix + "-first").c_str()), first.GetContainer());
    EXPECT_EQ(TableEntry<String>((prefix + "-second").c_str()), second.GetContainer());
}

TEST(String, ContainerDescribesItsText)
{
    const String s("described");
    EXPECT_STREQ(s.GetContainer()->GetClassName(), "CStringContainer");
    EXPECT_STREQ(s.GetContainer()->GetObjectInformation(), "described");
}

TEST(String, PredefinedConstantsHoldTheirTexts)
{
    const struct
    {
        const String& constant;
        const char* text;
    } cases[] = {
        {StringA, "a"},
        {StringZ, "z"},
        {String0, "0"},
        {String9, "9"},
        {String4Point, "...."},
        {StringQuote, "\""},
        {StringNBSP, "\xFE"},
        {StringDOSNewLine, "\r\n"},
        {String8Space, "        "},
        {StringBackSlash, "\\"},
        {StringTrue, "true"},
        {StringDefault, "default"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(c.constant.c_str(), c.text);
        EXPECT_EQ(c.constant, String(c.text));
    }
}

TEST(String, ExitReleasesWhatIsStillHeldWithoutTouchingADestroyedTable)
{
    // The child keeps one String in a function static and one that is never
    // released; at exit both containers must go without a crash (and, under
    // the leak checker, without a leak).
    EXPECT_EXIT(
        {
            static const String kept("teardown-static");
            static const String* neverReleased = new String("teardown-never-released");
            const String scoped = kept + "-copy";
            std::exit(scoped.Length() > 0 && neverReleased->Length() > 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// --- Pieces ---

TEST(String, SubStringClampsItsRange)
{
    const struct
    {
        int pos, n;
        const char* expected;
    } cases[] = {
        {2, -1, "llo"}, {-1, 3, "hel"}, {-3, 2, ""}, {5, 1, ""}, {1, -2, ""}, {0, 10, "hello"}, {4, 1, "o"},
    };
    const String hello("hello");
    for (const auto& c : cases)
        EXPECT_STREQ(hello.SubString(c.pos, c.n).c_str(), c.expected) << c.pos << ", " << c.n;
    EXPECT_EQ(StringEmpty.SubString(0, -1), StringEmpty);
}

TEST(String, SplitIntoPiecesKeepsEmptyPiecesAndAppends)
{
    const struct
    {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b", {"a", "", "b"}}, {"", {""}}, {"a,", {"a", ""}}, {",", {"", ""}}, {"abc", {"abc"}},
    };
    for (const auto& c : cases)
    {
        TDynArray<String> parts;
        parts.PushBack(String("kept"));
        EXPECT_EQ(String(c.text).Split(StringComma, parts), c.pieces.size()) << c.text;
        ASSERT_EQ(parts.Count(), c.pieces.size() + 1) << c.text;
        EXPECT_STREQ(parts[0].c_str(), "kept");
        for (size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_EQ(TextOf(parts[static_cast<uint32_t>(i + 1)]), c.pieces[i]) << c.text;
    }
}

TEST(String, SplitIntoASetInsertsEachPieceOnce)
{
    TSet<String> parts;
    EXPECT_EQ(String("x::y::x").Split(String("::"), parts), 3u);
    EXPECT_EQ(parts.Count(), 2u);
    EXPECT_TRUE(parts.Contains(String("x")));
    EXPECT_TRUE(parts.Contains(String("y")));
}

TEST(String, SplitInTwoAtTheFirstSeparator)
{
    String left("unchanged-left");
    String right("unchanged-right");
    EXPECT_FALSE(String("abc").Split(StringComma, left, right));
    EXPECT_FALSE(StringEmpty.Split(StringEmpty, left, right));
    EXPECT_STREQ(left.c_str(), "unchanged-left");
    EXPECT_STREQ(right.c_str(), "unchanged-right");

    EXPECT_TRUE(String("k=v,w").Split(StringComma, left, right));
    EXPECT_STREQ(left.c_str(), "k=v");
    EXPECT_STREQ(right.c_str(), "w");

    EXPECT_TRUE(String("abc").Split(StringEmpty, left, right));
    EXPECT_EQ(left, StringEmpty);
    EXPECT_STREQ(right.c_str(), "abc");

    String both("key=value");
    EXPECT_TRUE(both.Split(StringEq, both, right)); // the receiver may be an output
    EXPECT_STREQ(both.c_str(), "key");
    EXPECT_STREQ(right.c_str(), "value");
}

TEST(String, JoinPutsTheSeparatorBetweenNeighbours)
{
    const String items[] = {String("a"), String("b"), String("c")};
    const String separator(", ");
    EXPECT_EQ(String::Join(separator, items, 0), StringEmpty);
    EXPECT_EQ(String::Join(separator, items, 1).GetContainer(), items[0].GetContainer());
    EXPECT_STREQ(String::Join(separator, items, 3).c_str(), "a, b, c");
    EXPECT_STREQ(String::Join(StringEmpty, items, 3).c_str(), "abc");
}

TEST(String, ReplaceFReplacesNonOverlappingOccurrencesFromStart)
{
    const struct
    {
        const char* text;
        const char* find;
        const char* replace;
        int start;
        const char* expected;
    } cases[] = {
        {"aaaa", "aa", "b", 0, "bb"}, {"aaaa", "aa", "b", 1, "aba"},       {"xxxxxx", "x", "y", 5, "xxxxxy"},
        {"abc", "b", "", 0, "ac"},    {"a.b.c", ".", "::", -4, "a::b::c"}, {"abc", "", "z", 0, "abc"},
        {"abc", "d", "z", 0, "abc"},  {"abc", "a", "z", 3, "abc"},         {"", "a", "z", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(String(c.text).ReplaceF(String(c.find), String(c.replace), c.start).c_str(), c.expected)
            << c.text << " / " << c.find << " @" << c.start;

    const String unchanged("abc");
    EXPECT_EQ(unchanged.ReplaceF(String("d"), String("z"), 0).GetContainer(), unchanged.GetContainer());
}

TEST(String, ReplaceTellsWhetherTheTextChanged)
{
    String s("a-b-c");
    EXPECT_TRUE(s.Replace(StringMinus, StringPlus, 0));
    EXPECT_STREQ(s.c_str(), "a+b+c");
    EXPECT_FALSE(s.Replace(StringMinus, StringPlus, 0));
    EXPECT_FALSE(s.Replace(StringPlus, StringPlus, 0));
}

TEST(String, ConcatenationOfTheEmptyTextSharesTheLeftContainer)
{
    const String left("left");
    EXPECT_EQ((left + StringEmpty).GetContainer(), left.GetContainer());
    EXPECT_EQ((left + static_cast<const char*>(nullptr)).GetContainer(), left.GetContainer());
    EXPECT_STREQ((left + String("right")).c_str(), "leftright");
    EXPECT_STREQ((left + "-tail").c_str(), "left-tail");
    EXPECT_STREQ((left + '!').c_str(), "left!");
}

TEST(String, TrimRemovesBlanksAndControlsButKeepsHighBytes)
{
    EXPECT_STREQ(String(" \t x y \n").Trim().c_str(), "x y");
    EXPECT_STREQ(String("\xC0 x \xFE").Trim().c_str(), "\xC0 x \xFE");
    EXPECT_EQ(String(" \r\n\t ").Trim(), StringEmpty);
    EXPECT_EQ(StringEmpty.Trim(), StringEmpty);
}

// --- Conversions ---

TEST(String, ToBoolReadsWordsThenTheLeadingNumber)
{
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = {
        {"TRUE", true}, {"t", true},  {"12", true},     {"-3", true}, {"12abc", true}, {"F", false},
        {"no", false},  {"0", false}, {"False", false}, {"", false},  {"yes", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(String(c.text).ToBool(), c.expected) << c.text;
    EXPECT_EQ(String::FromBool(true), StringTrue);
    EXPECT_EQ(String::FromBool(false), StringFalse);
}

TEST(String, NumbersAndColoursReadFromTheStart)
{
    EXPECT_EQ(String("42abc").ToUInt(), 42u);
    EXPECT_EQ(String("abc").ToUInt(), 0u);
    EXPECT_EQ(StringEmpty.ToUInt(), 0u);

    EXPECT_STREQ(String::FromColor(0xFF).c_str(), "      FF");
    EXPECT_STREQ(String::FromColor(0xFF00FF00).c_str(), "FF00FF00");
    EXPECT_EQ(String("#ff00ff").ToColor(), 0xFF00FFu);
    EXPECT_EQ(String("ff00ff").ToColor(), 0xFF00FFu);
    EXPECT_EQ(StringEmpty.ToColor(), 0u);
    EXPECT_EQ(String("#zz").ToColor(), 0u);
    EXPECT_EQ(String::FromColor(0xAB).ToColor(), 0xABu);
}

TEST(String, VectorsAndQuaternionsRoundTrip)
{
    const String text = String::FromVec(Vec3(1.0f, 0.5f, -2.0f));
    EXPECT_STREQ(text.c_str(), "(1,0.5,-2)");
    const Vec3 back = text.ToVec3();
    EXPECT_EQ(back, Vec3(1.0f, 0.5f, -2.0f));

    EXPECT_STREQ(String::FromVec(Vec2(0.25f, 3.0f)).c_str(), "(0.25,3)");
    EXPECT_STREQ(String::FromVec(Vec4(1.0f, 2.0f, 3.0f, 4.0f)).c_str(), "(1,2,3,4)");
    EXPECT_EQ(String("(1,2,3,4)").ToVec4(), Vec4(1.0f, 2.0f, 3.0f, 4.0f));

    // Stored order, w first.
    EXPECT_STREQ(String::FromQuaternion(Quaternion(1.0f, 2.0f, 3.0f, 4.0f)).c_str(), "(1,2,3,4)");
    const Quaternion q = String("(0.5,1,2,3)").ToQuaternion();
    EXPECT_EQ(q.w, 0.5f);
    EXPECT_EQ(q.z, 3.0f);
}

TEST(String, UnreadComponentsAreZeroExceptForToVec4InPlace)
{
    EXPECT_EQ(String("nothing").ToVec2(), Vec2(0.0f, 0.0f));
    Vec3 v(7.0f, 7.0f, 7.0f);
    String("(1,2)").ToVec(v);
    EXPECT_EQ(v, Vec3(1.0f, 2.0f, 0.0f));

    Vec4 inPlace(9.0f, 9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(String("(1,2)").ToVec4(inPlace));
    EXPECT_EQ(inPlace, Vec4(1.0f, 2.0f, 9.0f, 9.0f));
    EXPECT_TRUE(String("(5,6,7,8)").ToVec4(inPlace));
    EXPECT_EQ(inPlace, Vec4(5.0f, 6.0f, 7.0f, 8.0f));
}

TEST(String, PrintfToStringCutsAt8191Characters)
{
    EXPECT_STREQ(String::PrintfToString("%s-%d", "n", 7).c_str(), "n-7");
    const std::string longText(9000, 'x');
    EXPECT_EQ(String::PrintfToString("%s", longText.c_str()).Length(), 8191);
}

TEST(String, PathPartsUseForwardSlashes)
{
    const struct
    {
        const char* path;
        const char* directory;
        const char* filename;
        const char* noExtension;
        const char* filenameNoExtension;
    } cases[] = {
        {"a\\b\\c.txt", "a/b", "c.txt", "a/b/c", "c"},
        {"a/b.d/file", "a/b.d", "file", "a/b", "b"},
        {"plain", "", "plain", "plain", "plain"},
        {"dir/", "dir", "", "dir/", ""},
    };
    for (const auto& c : cases)
    {
        const String path(c.path);
        EXPECT_STREQ(path.GetDirectoryFromPath().c_str(), c.directory) << c.path;
        EXPECT_STREQ(path.GetFilenameFromPath().c_str(), c.filename) << c.path;
        EXPECT_STREQ(path.ToPathNoExt().c_str(), c.noExtension) << c.path;
        EXPECT_STREQ(path.GetFilenameNoExtFromPath().c_str(), c.filenameNoExtension) << c.path;
    }
}
