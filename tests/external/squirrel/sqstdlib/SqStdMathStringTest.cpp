// The math and string libraries: results in single precision, format's
// conversions and errors, strips and split.
#include "external/squirrel/sqstdlib/sqstdmath.h"
#include "external/squirrel/sqstdlib/sqstdstring.h"
#include "tests/external/squirrel/SqApiFixture.h"

namespace
{

// Evaluates script expressions against the math and string libraries and compares the shown
// results or error messages with expected text. SetUp registers both libraries into the root
// table; after that each test is one table of cases, independent of the others.
class SqStdMathStringTest : public SqApiTest
{
protected:
    void SetUp() override
    {
        SqApiTest::SetUp();
        const SQInteger top = sq_gettop(vm);
        sq_pushroottable(vm);
        // Both registrations work on the root table pushed once above, so the first has to leave
        // it on top for the second.
        ASSERT_EQ(sqstd_register_mathlib(vm), SQ_OK);
        ASSERT_EQ(sqstd_register_stringlib(vm), SQ_OK);
        sq_settop(vm, top);
    }
};

TEST_F(SqStdMathStringTest, MathFunctions)
{
    // abs turns its argument into an integer, fabs into a float. The lowest 32-bit integer has no
    // positive counterpart, so abs returns it unchanged; it is written as a subtraction to stay
    // within range. ceil(-0.5) keeps the sign of its zero. Not-a-number is looked for by the text
    // "nan", which also matches a form with a sign. Reseeding with 7 has to repeat the same first
    // number.
    const SScriptCase cases[] = {
        {"abs(-3.7)", "3"},
        {"typeof abs(-3)", "\"integer\""},
        {"abs(-2147483647 - 1)", "-2147483648"},
        {"fabs(-3)", "3"},
        {"typeof fabs(-3)", "\"float\""},
        {"floor(-0.5)", "-1"},
        {"ceil(-0.5)", "-0"},
        {"sqrt(16)", "4"},
        {"pow(2, 10)", "1024"},
        {"atan2(1, 1) == PI / 4", "true"},
        {"exp(0)", "1"},
        {"log(0) < -1e30", "true"},
        {"sqrt(-1).tostring().find(\"nan\") != null", "true"},
        {"RAND_MAX", "2147483647"},
        {"(function() { srand(7); local a = rand(); srand(7); return a == rand() && a >= 0; })()", "true"},
        {"srand(\"x\")", "error: parameter 1 has an invalid type 'string' ; expected: 'integer|float'"},
    };
    for (const SScriptCase& c : cases)
        EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(SqStdMathStringTest, FormatConversions)
{
    // Width and precision take two digits at most, so 99 passes and 100 is refused. With %99.99f
    // the number 1 becomes "1." and 99 decimals, 101 characters, more than the width asks for.
    // Numbers convert between integer and float, 2.7 printing as 2 with %d, but a string is not
    // turned into a number, nor a number into a string.
    const SScriptCase cases[] = {
        {"format(\"%d%%\", 5)", "\"5%\""},
        {"format(\"%5.2f\", 3.14159)", "\" 3.14\""},
        {"format(\"%d\", 2.7)", "\"2\""},
        {"format(\"%f\", 1)", "\"1.000000\""},
        {"format(\"%-4s|%04x|%c\", \"ab\", 255, 65)", "\"ab  |00ff|A\""},
        {"format(\"plain\")", "\"plain\""},
        {"format(\"%99.99f\", 1).len()", "101"},
        {"format(\"%s%s\", \"a\")", "error: not enough paramters for the given format string"},
        {"format(\"%100d\", 1)", "error: width format too long"},
        {"format(\"%1.100f\", 1)", "error: precision format too long"},
        {"format(\"%------------------------d\", 1)", "error: format too long"},
        {"format(\"%q\", 1)", "error: invalid format"},
        {"format(\"%\", 1)", "error: invalid format"},
        {"format(\"%s\", 5)", "error: string expected for the specified format"},
        {"format(\"%d\", \"x\")", "error: integer expected for the specified format"},
        {"format(\"%f\", \"x\")", "error: float expected for the specified format"},
    };
    EXPECT_SCRIPT_CASES(cases);
}

TEST_F(SqStdMathStringTest, StripsAndSplit)
{
    // Each character of split's second argument is a separator by itself, so " ;" cuts at a space
    // and at a semicolon. Empty pieces are dropped: "a,,b," gives two, and a text of separators
    // alone gives an empty array. A text without a separator comes back whole.
    const SScriptCase cases[] = {
        {"strip(\"  a b  \")", "\"a b\""},
        {"lstrip(\"  a b  \")", "\"a b  \""},
        {"rstrip(\"  a b  \")", "\"  a b\""},
        {"rstrip(\"   \")", "\"\""},
        {"strip(\"\\t\\n\\v\\f\\r\")", "\"\""},
        {"split(\"a,,b,\", \",\")", "[\"a\",\"b\"]"},
        {"split(\"a b;c\", \" ;\")", "[\"a\",\"b\",\"c\"]"},
        {"split(\",,\", \",\")", "[]"},
        {"split(\"abc\", \",\")", "[\"abc\"]"},
        {"split(\"abc\", \"\")", "error: empty separators string"},
        {"typeof regexp(\"a\")", "\"regexp\""},
    };
    EXPECT_SCRIPT_CASES(cases);
}

} // namespace
