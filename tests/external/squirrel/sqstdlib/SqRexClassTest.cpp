// The script class regexp: compile errors thrown by its constructor, search,
// match and capture with byte offsets into the whole text, and methods that
// refuse a `this` of another class.
#include "external/squirrel/sqstdlib/sqstdrex.h"
#include "tests/external/squirrel/SqApiFixture.h"

namespace
{
class SqRexClassTest : public SqApiTest
{
protected:
    // Registration expects the target table on top of the stack and must leave the stack as it
    // found it. The check for `top + 1` proves that just the root table remains before it is
    // removed.
    void SetUp() override
    {
        SqApiTest::SetUp();
        const SQInteger top = sq_gettop(vm);
        sq_pushroottable(vm);
        ASSERT_EQ(sqstd_register_regexpclass(vm), SQ_OK);
        ASSERT_EQ(sq_gettop(vm), top + 1);
        sq_settop(vm, top);
    }
};

// Shows a search result or a capture array as "begin..end" texts.
const char* const kShowRanges = R"(
function r(m) { return m == null ? "null" : m.begin + ".." + m.end; }
function caps(a) {
    if (a == null) return "null";
    local s = "";
    foreach (i, m in a) s += (i ? " " : "") + r(m);
    return s;
}
)";

TEST_F(SqRexClassTest, MethodsReturnOffsetsIntoTheWholeText)
{
    // A start offset moves where the search begins, not what offsets count from: "b" from 2 in
    // "abab" gives 3..4. "^" holds at the start offset, so "^b" matches at 1. A negative start, or
    // one at or past the end, gives null. The group of a branch not taken reads 0..0. Expected
    // strings carry quotes because `Eval` shows them that way.
    const SScriptCase cases[] = {
        {"r(regexp(\"a*ab\").search(\"aaab\"))", "\"1..4\""},
        {"r(regexp(\"x*\").search(\"yyy\"))", "\"0..0\""},
        {"r(regexp(\"a*\").search(\"\"))", "\"null\""},
        {"r(regexp(\"b\").search(\"abab\", 2))", "\"3..4\""},
        {"r(regexp(\"^b\").search(\"abab\", 1))", "\"1..2\""},
        {"r(regexp(\"b\").search(\"abab\", 5))", "\"null\""},
        {"r(regexp(\"b\").search(\"abab\", -1))", "\"null\""},
        {"r(regexp(\"b\").search(\"abab\", 4))", "\"null\""},
        {"regexp(\"a*\").match(\"\")", "true"},
        {"regexp(\"a{2,3}\").match(\"aaaa\")", "false"},
        {"caps(regexp(\"(a)(b)\").capture(\"ab\"))", "\"0..2 0..1 1..2\""},
        {"caps(regexp(\"(a)(b)\").capture(\"xxab\", 1))", "\"2..4 2..3 3..4\""},
        {"caps(regexp(\"a|(b)\").capture(\"b\"))", "\"0..1 0..1\""},
        {"caps(regexp(\"a|(b)\").capture(\"a\"))", "\"0..1 0..0\""},
        {"caps(regexp(\"c\").capture(\"ab\"))", "\"null\""},
        {"regexp(\"(a)(b)\").subexpcount()", "3"},
        {"typeof regexp(\"a\")", "\"regexp\""},
    };
    for (const SScriptCase& c : cases)
        EXPECT_EQ(Eval(c.expr, kShowRanges), c.expected) << c.expr;
}

TEST_F(SqRexClassTest, ConstructorThrowsTheCompileMessage)
{
    // Errors come back from `Eval` as text with the prefix "error: ". Backslashes pass through two
    // levels of escaping, C++ and script, so the last pattern is an "a" and one lone backslash.
    const SScriptCase cases[] = {
        {"regexp(\"\")", "error: letter expected"},
        {"regexp(\"[z-a]\")", "error: invalid range"},
        {"regexp(\"a\\\\\")", "error: letter expected"},
    };
    for (const SScriptCase& c : cases)
        EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(SqRexClassTest, MethodsRefuseAnInstanceOfAnotherClass)
{
    const char* const prelude = "class Other { constructor() {} }";
    // `rfind` with position 0 can match just at the front, so this tests for the prefix and leaves
    // the wording open.
    EXPECT_EQ(Eval("regexp.match.call(Other(), \"a\")", prelude).rfind("error: ", 0), 0u);
    EXPECT_EQ(Eval("regexp.search.call(Other(), \"a\")", prelude).rfind("error: ", 0), 0u);
}
} // namespace
