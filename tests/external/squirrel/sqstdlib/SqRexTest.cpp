// The regular-expression engine: compile errors, match, search and captures
// with the dialect's own rules (repetition stops as soon as the rest can go
// on, no backtracking, word boundaries defined by white space).
#include "external/squirrel/sqstdlib/sqstdrex.h"
#include "tests/external/squirrel/ScriptMachineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Patterns live in the script allocator, so the fixture's leak check covers them.
class SqRexTest : public ScriptMachineFixture
{
protected:
    // The caller owns the result and must free it, or the leak check fails. A pattern that does
    // not compile fails the test and gives null, which callers check before going on.
    SQRex* Compile(const char* pattern)
    {
        const SQChar* error = nullptr;
        SQRex* rex = sqstd_rex_compile(pattern, &error);
        EXPECT_NE(rex, nullptr) << pattern << ": " << (error ? error : "");
        return rex;
    }

    // "none" or "begin..end" of the first match.
    std::string Search(const char* pattern, const char* text)
    {
        SQRex* rex = Compile(pattern);
        if (!rex)
            return "compile failed";
        // Offsets are taken from the start of the text, with the end exclusive: "b+" in "abbbc"
        // gives "1..4".
        const SQChar* begin = nullptr;
        const SQChar* end = nullptr;
        std::string result = "none";
        if (sqstd_rex_search(rex, text, &begin, &end))
            result = std::to_string(begin - text) + ".." + std::to_string(end - text);
        sqstd_rex_free(rex);
        return result;
    }

    // Every capture slot of the first match as "begin..end", unset ones as "-".
    std::string Captures(SQRex* rex, const char* text)
    {
        // Both output pointers may be null, since the captures are read from the pattern object
        // afterwards.
        if (!sqstd_rex_search(rex, text, nullptr, nullptr))
            return "none";
        std::string result;
        // Slot 0 is the whole match, and the groups follow it.
        for (SQInteger n = 0; n < sqstd_rex_getsubexpcount(rex); n++)
        {
            SQRexMatch m;
            EXPECT_TRUE(sqstd_rex_getsubexp(rex, n, &m));
            if (!result.empty())
                result += " ";
            if (m.begin == nullptr)
                result += "-";
            else
                result += std::to_string(m.begin - text) + ".." + std::to_string(m.begin - text + m.len);
        }
        return result;
    }
};

struct SCompileErrorCase
{
    const char* pattern;
    const char* message;
};

TEST_F(SqRexTest, CompileErrorsReportTheirMessage)
{
    // The message depends on where the parser stands. A second "*" is an unexpected character at
    // top level, but inside a group the parser wants ")" there, so "(a**)" reports a missing
    // paren. An unclosed "[" or a bad upper bound in braces gives the same message.
    const SCompileErrorCase cases[] = {
        {"", "letter expected"},
        {"a\x01", "letter expected"},
        {"\x80", "letter expected"},
        {"a|", "letter expected"},
        {"a\\", "letter expected"}, // lone backslash at the end
        {"[a\\", "letter expected"},
        {"[a-\\", "letter expected"},
        {"(ab", "expected paren"},
        {"(?ab)", "expected paren"},
        {"()", "expected paren"},
        {"[ab", "expected paren"},
        {"a{2,x}", "expected paren"},
        {"(a**)", "expected paren"},
        {"[]", "empty class"},
        {"[^]", "empty class"},
        {"[a-]", "unfinished range"},
        {"[z-a]", "invalid range"},
        {"[\\d-z]", "cannot use character classes in ranges"},
        {"a{x}", "number expected"},
        {"a{}", "number expected"},
        {"a{1234567890}", "overflow in numeric constant"},
        {"a{12x", ", or } expected"},
        {"a**", "unexpected character"},
        {"a+*", "unexpected character"},
        {"a)", "unexpected character"},
    };
    for (const SCompileErrorCase& c : cases)
    {
        // Starts as null, so a message found afterwards was set by this compile.
        const SQChar* error = nullptr;
        SQRex* rex = sqstd_rex_compile(c.pattern, &error);
        EXPECT_EQ(rex, nullptr) << c.pattern;
        ASSERT_NE(error, nullptr) << c.pattern;
        EXPECT_STREQ(error, c.message) << c.pattern;
        // Null whenever the checks above held. The call matters when a pattern compiled against
        // expectation, which would otherwise leak as well.
        sqstd_rex_free(rex);
    }
}

// The message slot is optional: passing null loses the text but not the failure.
TEST_F(SqRexTest, CompileErrorWithoutMessageSlotStillFails) { EXPECT_EQ(sqstd_rex_compile("[z-a]", nullptr), nullptr); }

struct SMatchCase
{
    const char* pattern;
    const char* text;
    bool matches;
};

TEST_F(SqRexTest, MatchNeedsTheWholeText)
{
    // A match must use up the text, so "abc" refuses "abcd". Bounds in the wrong order, as in
    // "a{3,1}", compile but fail here, since no count is both at least 3 and at most 1. A "*" with
    // nothing before it, and "]", "}" or "^" later in a pattern, stand for themselves.
    const SMatchCase cases[] = {
        {"a*", "", true},
        {"abc", "abc", true},
        {"abc", "abcd", false},
        {"a{2,3}", "a", false},
        {"a{2,3}", "aa", true},
        {"a{2,3}", "aaa", true},
        {"a{2,3}", "aaaa", false},
        {"a{3,1}", "a", false},
        {"a{3,1}", "aaa", false},
        {"a{2}", "aa", true},
        {"a{2,}", "aaaaa", true},
        {"a?b", "b", true},
        {"a+", "", false},
        {"ab|cd|ef", "ef", true},
        {"ab|cd|ef", "cd", true},
        {"(?:ab)+", "ababab", true},
        {"[a-c]+", "abcabc", true},
        {"[^a-c]+", "xyz", true},
        {"[^a-c]+", "xbz", false},
        {"[a\\-z]+", "a-z", true},
        {"[-a]+", "-a-", true},
        {"[\\n\\t]+", "\n\t", true},
        {"\\d+\\s\\w+", "42 ab_c", true},
        {"\\D\\S\\W", "a.!", true},
        {"\\x\\X", "fg", true},
        {"\\l\\u", "aB", true},
        {"\\p\\P", ".a", true},
        {"\\a\\A", "a1", true},
        {"a\\.b", "a.b", true},
        {"a\\.b", "axb", false},
        {"\\\\", "\\", true},
        {"*a", "*a", true},
        {"a]}^", "a]}^", true},
        {"a.c", "abc", true},
        {"^abc$", "abc", true},
        {"a\\b", "a", true},
        // No backtracking: the repetition does not give back the "b" it took.
        {"a.*b", "axbyb", false},
    };
    for (const SMatchCase& c : cases)
    {
        SQRex* rex = Compile(c.pattern);
        // Goes on to the next case, so one pattern that does not compile leaves the others tested.
        if (!rex)
            continue;
        EXPECT_EQ(sqstd_rex_match(rex, c.text) != 0, c.matches) << c.pattern << " / " << c.text;
        sqstd_rex_free(rex);
    }
}

struct SSearchCase
{
    const char* pattern;
    const char* text;
    const char* found;
};

TEST_F(SqRexTest, SearchFindsTheFirstStartThatMatches)
{
    // For "a*ab" in "aaab", the start at 0 fails: "a*" takes one "a" and stops because the next
    // "a" fits, and then "b" meets the third "a". From 1 the same steps reach the "b", giving
    // 1..4. Starts lie before the end of the text, so "$" alone is not found in "abc" and "a*"
    // finds nothing in an empty text. "\\b" does not hold directly before the "c" of "ab cd", so
    // "\\bcd" fails.
    const SSearchCase cases[] = {
        {"a*", "", "none"},
        {"a*ab", "aaab", "1..4"},
        {"x*", "yyy", "0..0"},
        {"$", "abc", "none"},
        {"\\bcd", "ab cd", "none"},
        {"b\\b", "ab cd", "1..2"},
        {"\\b", "ab cd", "0..0"},
        {"\\Ba", "ab cd", "none"},
        {"\\Bb", "ab cd", "none"},
        {"\\Bd", "ab cd", "4..5"},
        {"c\\B", "ab cd", "3..4"},
        {"^b", "abc", "none"},
        {"c$", "abcabc", "5..6"},
        {"b+", "abbbc", "1..4"},
        {"[0-9]+", "ab 123 x", "3..6"},
        {"o|x", "foxy", "1..2"},
        {".", "\xff", "0..1"},
        {"a{0}b", "ab", "1..2"},
        // Repetition stops as soon as its continuation can go on.
        {"a+a", "aaa", "0..2"},
        {"(x*)*y", "xxy", "0..3"},
    };
    for (const SSearchCase& c : cases)
        EXPECT_EQ(Search(c.pattern, c.text), c.found) << c.pattern << " / " << c.text;
}

TEST_F(SqRexTest, SearchRangeStaysInsideItsBytes)
{
    SQRex* rex = Compile("b$");
    ASSERT_NE(rex, nullptr);
    const char text[] = "abc";
    const SQChar* begin = nullptr;
    const SQChar* end = nullptr;
    // The range covers "ab" of "abc". "$" must hold at the end of the range although another
    // character follows in memory.
    EXPECT_TRUE(sqstd_rex_searchrange(rex, text, text + 2, &begin, &end));
    EXPECT_EQ(begin, text + 1);
    EXPECT_EQ(end, text + 2);
    // An empty range, and one whose end lies before its start, give no match instead of a read.
    EXPECT_FALSE(sqstd_rex_searchrange(rex, text + 2, text + 2, &begin, &end));
    EXPECT_FALSE(sqstd_rex_searchrange(rex, text + 2, text + 1, &begin, &end));
    sqstd_rex_free(rex);
}

TEST_F(SqRexTest, CapturesRecordEachGroupOfTheMatch)
{
    SQRex* rex = Compile("(a)(b)");
    ASSERT_NE(rex, nullptr);
    // The count includes the whole match, so two groups make 3.
    EXPECT_EQ(sqstd_rex_getsubexpcount(rex), 3);
    EXPECT_EQ(Captures(rex, "ab"), "0..2 0..1 1..2");
    EXPECT_EQ(Captures(rex, "xxab"), "2..4 2..3 3..4");
    EXPECT_EQ(Captures(rex, "ba"), "none");
    SQRexMatch m;
    // Valid slots are 0 to 2. The count itself and a negative number are refused.
    EXPECT_FALSE(sqstd_rex_getsubexp(rex, 3, &m));
    EXPECT_FALSE(sqstd_rex_getsubexp(rex, -1, &m));
    sqstd_rex_free(rex);
}

TEST_F(SqRexTest, CaptureOfAnUntakenBranchIsCleared)
{
    SQRex* rex = Compile("a|(b)");
    ASSERT_NE(rex, nullptr);
    // The order matters: this search sets group 1, and the next one on the same object takes the
    // other branch. A value left over from here would show up there as "0..1" instead of "-".
    EXPECT_EQ(Captures(rex, "b"), "0..1 0..1");
    EXPECT_EQ(Captures(rex, "a"), "0..1 -");
    sqstd_rex_free(rex);
}

TEST_F(SqRexTest, GroupsAreNumberedByTheirOpeningParen)
{
    SQRex* rex = Compile("((a)(?:x)(b))");
    ASSERT_NE(rex, nullptr);
    EXPECT_EQ(sqstd_rex_getsubexpcount(rex), 4);
    // Group 1 is the outer paren, 2 the "a" and 3 the "b". "(?:x)" takes part in the match but
    // gets no number, which makes four slots with the whole match.
    EXPECT_EQ(Captures(rex, "zaxb"), "1..4 1..4 1..2 3..4");
    sqstd_rex_free(rex);
}

TEST_F(SqRexTest, EmptyRepetitionEndsInsteadOfLoopingForEver)
{
    // The inner parts can match without using any text, so a further round changes nothing and the
    // repetition has to end there. Running the nested counts in full would take 60000 times 60000
    // rounds, 3.6 billion.
    const SSearchCase cases[] = {
        {"(x*)*", "y", "0..0"},
        {"(\\b)+a", "a", "0..1"},
        {"((x*){60000}){60000}z", "z", "0..1"},
    };
    for (const SSearchCase& c : cases)
        EXPECT_EQ(Search(c.pattern, c.text), c.found) << c.pattern;
}

TEST_F(SqRexTest, FreeOfNullReleasesNothing)
{
    SQRex* rex = Compile("a+b");
    ASSERT_NE(rex, nullptr);
    // Counted while the pattern is alive, so a null free that released anything would lower the
    // number. The match below shows that the pattern still works.
    const unsigned before = SlotsInUse();
    sqstd_rex_free(nullptr);
    EXPECT_EQ(SlotsInUse(), before);
    EXPECT_TRUE(sqstd_rex_match(rex, "aab"));
    sqstd_rex_free(rex);
}
} // namespace
