// Error printing: the runtime error handler's error line, call stack and
// locals, the compile error line, and silence without a print function.
#include "external/squirrel/sqstdlib/sqstdaux.h"
#include "tests/external/squirrel/SqApiFixture.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{

// Runs failing scripts in a VM that has the library's error handlers installed and a print
// function that appends to one shared string. CallRaising compiles and calls a script and returns
// its result or error text, while the handlers print their report into GPrinted on the way. The
// tests then compare both: what the caller gets back and what was printed. GPrinted is a global
// that outlives a test, so it has to be emptied before each script whose output is compared.
std::string GPrinted;

// Appends, so a report printed in several calls adds up to one text. One call adds at most 511
// characters: vsnprintf cuts longer text and still ends it with a zero.
void CapturePrint(HSQUIRRELVM, const SQChar* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    GPrinted += buffer;
}

std::string Repeat(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

class SqStdAuxTest : public SqApiTest
{
protected:
    void SetUp() override
    {
        SqApiTest::SetUp();
        // Without this, the output of the test before would stand in front of this test's.
        GPrinted.clear();
        sqstd_seterrorhandlers(vm);
        sq_setprintfunc(vm, CapturePrint);
    }

    // Compiles source as "test.nut" and calls it with errors raised; the
    // result shown, or "error: <message>".
    std::string CallRaising(const std::string& source)
    {
        // Closure, root table and result are left on the stack in different numbers by each path;
        // restoring this top removes them all, so several calls in one test start alike.
        const SQInteger top = sq_gettop(vm);
        std::string result;
        // The last argument asks for compile errors to be raised, which is what makes the compile
        // error handler print.
        if (sq_compilebuffer(vm, source.c_str(), static_cast<SQInteger>(source.size()), "test.nut", SQTrue) < 0)
            result = "error: " + LastError();
        else
        {
            sq_pushroottable(vm);
            // The one argument is the root table, as `this`. The result has to be shown before the
            // stack is restored below.
            result = sq_call(vm, 1, SQTrue, SQTrue) < 0 ? "error: " + LastError() : Show(-1);
        }
        sq_settop(vm, top);
        return result;
    }
};

const char* const kFailingScript = R"(function inner(n) {
    local flag = true;
    local f = 1.5;
    local s = "str";
    local t = {};
    throw "bad thing";
}
function outer() {
    local a = [1];
    inner(3);
}
outer();
)";

TEST_F(SqStdAuxTest, RuntimeErrorPrintsErrorCallStackAndLocals)
{
    EXPECT_EQ(CallRaising(kFailingScript), "error: bad thing");
    // Level 0 is the handler itself: the call stack starts at level 1.
    EXPECT_EQ(GPrinted, "\nAN ERROR HAS OCCURED [bad thing]\n"
                        "\nCALLSTACK\n"
                        "*FUNCTION [inner()] test.nut line [6]\n"
                        "*FUNCTION [outer()] test.nut line [10]\n"
                        "*FUNCTION [main()] test.nut line [12]\n"
                        "\nLOCALS\n"
                        "[t] TABLE\n"
                        "[s] \"str\"\n"
                        "[f] 1.5\n"
                        "[flag] true\n"
                        "[n] 3\n"
                        "[this] TABLE\n"
                        "[a] ARRAY\n"
                        "[this] TABLE\n"
                        "[this] TABLE\n");
}

TEST_F(SqStdAuxTest, DeepCallStacksListTheirEndsAndCountTheFramesBetween)
{
    // f recurses below main; with the handler at level 0, levels 1 to
    // recursions + 1 are f and the next one is main.
    const std::string f = "*FUNCTION [f()] test.nut line [1]\n";
    const std::string main = "*FUNCTION [main()] test.nut line [2]\n";
    // Up to 64 frames are listed whole: 62 recursions make 63 calls of f plus main. Beyond that
    // the first 32 and last 32 remain, main being one of the last. 200 recursions make 201 + 1 =
    // 202 frames, so 202 - 64 = 138 are left out.
    const struct
    {
        int recursions;
        std::string frames;
    } cases[] = {
        {62, Repeat(f, 63) + main},
        {63, Repeat(f, 32) + "... 1 frames left out ...\n" + Repeat(f, 31) + main},
        {200, Repeat(f, 32) + "... 138 frames left out ...\n" + Repeat(f, 31) + main},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.recursions);
        GPrinted.clear();
        EXPECT_EQ(CallRaising("function f(n) { if (n == 0) throw \"deep\"; f(n - 1); }\nf(" +
                              std::to_string(c.recursions) + ");"),
                  "error: deep");
        // 11 is the length of the heading with its two line breaks, so the text compared starts at
        // the first frame and stops before the locals.
        const size_t first = GPrinted.find("\nCALLSTACK\n") + 11;
        EXPECT_EQ(GPrinted.substr(first, GPrinted.find("\nLOCALS\n") - first), c.frames);
    }
}

TEST_F(SqStdAuxTest, NonStringErrorPrintsUnknown)
{
    // The thrown integer still fails the call, but it has no text: the message after "error: " is
    // empty, and the handler prints "unknown" in its place.
    EXPECT_EQ(CallRaising("throw 3;"), "error: ");
    EXPECT_EQ(GPrinted, "\nAN ERROR HAS OCCURED [unknown]\n"
                        "\nCALLSTACK\n*FUNCTION [main()] test.nut line [1]\n"
                        "\nLOCALS\n[this] TABLE\n");
}

TEST_F(SqStdAuxTest, CompileErrorPrintsSourceLineAndColumn)
{
    EXPECT_EQ(CallRaising("local x = ;"), "error: expression expected");
    // Columns count from 1: the semicolon is the 11th character of the source. A compile error
    // prints this one line, with no call stack or locals.
    EXPECT_EQ(GPrinted, "test.nut line = (1) column = (11) : error expression expected\n");
}

TEST_F(SqStdAuxTest, WithoutPrintFunctionNothingIsPrinted)
{
    // Replaces the function SetUp installed. The error must still reach the caller, and a direct
    // request for the call stack must cope with the missing function too.
    sq_setprintfunc(vm, nullptr);
    EXPECT_EQ(CallRaising(kFailingScript), "error: bad thing");
    sqstd_printcallstack(vm);
    EXPECT_EQ(GPrinted, "");
}

} // namespace
