// The base library's root functions and constants, as scripts see them.
#include "tests/external/squirrel/SqApiFixture.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

// Each pair is a script expression and the text its result must give: strings appear in quotes,
// and a thrown error appears as its message after "error: ".
TEST_F(SqApiTest, BaseFunctionsMainPathsErrorsAndEdges)
{
    // Some results need working out. 14 means a character size of 1 and an integer size of 4. The
    // text given to compilestring ends at its zero byte, so "junk" is never parsed. Level 0 of
    // getstackinfos is the native function itself, with line -1, and level 1 is its caller, whose
    // q = 4 and p = 3 add up to 7. Sorting one element never calls the comparison function, so its
    // suspend() is not reached; with two elements it is, and fails inside the native sort.
    const std::vector<SScriptCase> cases = {
        {"_version_", "\"Custom version based on Squirrel 2.2.2\""},
        {"_charsize_ * 10 + _intsize_", "14"},
        // assert: falseness of null, 0, false and both float zeros; everything else passes.
        {"assert(0.0)", "error: assertion failed"},
        {"assert(-0.0)", "error: assertion failed"},
        {"assert(null)", "error: assertion failed"},
        {"assert(0)", "error: assertion failed"},
        {"assert(false)", "error: assertion failed"},
        {"(assert(\"\"), assert([]), assert(-1))", "null"},
        {"assert()", "error: wrong number of parameters"},
        // array
        {"array(3)", "[null,null,null]"},
        {"array(2, 0)", "[0,0]"},
        {"array(2.9).len()", "2"},
        {"array(-1)", "error: negative size"},
        {"array(\"3\")", "error: parameter 1 has an invalid type 'string' ; expected: 'integer|float'"},
        // type
        {"type(1)", "\"integer\""},
        {"type(print)", "\"function\""},
        {"type(array(1))", "\"array\""},
        {"type(1.5) + type(true) + type(null)", "\"floatboolnull\""},
        {"type(newthread(print))", "\"thread\""},
        // compilestring
        {"compilestring(\"return 1\")()", "1"},
        {"compilestring(\"return 2\", \"named\")()", "2"},
        {"compilestring(\"return 3\\x00junk\")()", "3"},
        // deep_equal and deep_clone
        {"deep_equal(1, 1.0)", "true"},
        {"deep_equal({a = [1, 2]}, {a = [1, 2]})", "true"},
        {"deep_equal([1, 2], [2, 1])", "false"},
        {"deep_equal(\"a\", \"a\")", "true"},
        {"(function() { local a = {x = [1]}; local b = deep_clone(a); b.x.append(2); return a.x; })()", "[1]"},
        {"deep_clone(5)", "5"},
        // getdelegate
        {"getdelegate(5)", "null"},
        {"getdelegate({})", "null"},
        // root and constant tables
        {"getroottable().len() > 18", "true"},
        {"setroottable(5)", "error: ivalid type"},
        {"setconsttable(5)", "error: ivalid type, expected table"},
        {"type(getconsttable())", "\"table\""},
        {"setroottable(getroottable()) == getroottable()", "true"},
        // getstackinfos
        {"getstackinfos(0).func + \" \" + getstackinfos(0).src + \" \" + getstackinfos(0).line",
         "\"getstackinfos NATIVE -1\""},
        {"getstackinfos(1000)", "null"},
        {"(function(p) { local q = 4; return getstackinfos(1).locals.q + getstackinfos(1).locals.p; })(3)", "7"},
        // suspend through a native call
        {"[1].sort(function(a, b) { suspend(); return 0; })", "null"},
        {"[1, 2].sort(function(a, b) { suspend(); return 0; })",
         "error: cannot suspend through native calls/metamethods"},
        // seterrorhandler ignores other types; setdebughook drops its argument
        {"(seterrorhandler(5), setdebughook(print), 1)", "1"},
    };
    EXPECT_SCRIPT_CASES(cases);
}

TEST_F(SqApiTest, CompileStringReportsTheCompileErrorWithoutTheHandler)
{
    static int calls;
    // The handler is a plain function pointer, so its lambda cannot capture and counts in a
    // static, which has to be reset in case the test is repeated in one process.
    calls = 0;
    sq_setcompilererrorhandler(vm, [](HSQUIRRELVM, const SQChar*, const SQChar*, SQInteger, SQInteger) { calls++; });
    const std::string r = Eval("compilestring(\"x = \", \"mybuf\")");
    EXPECT_EQ(r.rfind("error: ", 0), 0u) << r;
    // "error: " alone is 7 characters, so a longer text proves that a message follows it.
    EXPECT_GT(r.size(), 7u);
    EXPECT_EQ(calls, 0);
}

namespace
{
// Write callback that adds up the sizes and drops the bytes. Returning n reports the whole block
// as written, so saving goes on to the end.
SQInteger CountBytes(SQUserPointer up, SQUserPointer, SQInteger n)
{
    *static_cast<SQInteger*>(up) += n;
    return n;
}
} // namespace

// Debug information adds line marks, so the compiled closure grows.
TEST_F(SqApiTest, EnableDebugInfoTurnsOnForAnythingButNull)
{
    auto compiledSize = [this](const char* setting)
    {
        // The setting is run as setup code first, because it has to be in force when the buffer
        // below is compiled.
        Eval("null", std::string("enabledebuginfo(") + setting + ");");
        const char* src = "local a = 1;\nlocal b = 2;\nreturn a + b;";
        SQInteger bytes = 0;
        sq_compilebuffer(vm, src, static_cast<SQInteger>(std::strlen(src)), "d", SQFalse);
        sq_writeclosure(vm, CountBytes, &bytes);
        sq_poptop(vm);
        return bytes;
    };
    const SQInteger off = compiledSize("null");
    EXPECT_GT(compiledSize("false"), off);
    EXPECT_GT(compiledSize("0"), off);
    // Going back to null must give the first size again, which shows that the setting can be
    // turned off and that the growth came from it alone.
    EXPECT_EQ(compiledSize("null"), off);
}

namespace
{
std::string GPrinted;
// Appends to GPrinted, so the output of several prints can be checked as one text. One call keeps
// at most 255 characters.
void CapturePrint(HSQUIRRELVM, const SQChar* format, ...)
{
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof(buf), format, args);
    va_end(args);
    GPrinted += buf;
}
} // namespace

TEST_F(SqApiTest, PrintGoesThroughThePrintFunctionWithToString)
{
    GPrinted.clear();
    EXPECT_EQ(Eval("print(\"%d\")"), "null") << "without a print function nothing happens";
    sq_setprintfunc(vm, CapturePrint);
    // The "%d " must come out unchanged: the printed text is handed over as an argument and is not
    // itself the format.
    Eval("print(\"%d \")");
    Eval("print(12)");
    Eval("print(class { function _tostring() { return \"obj\"; } }())");
    EXPECT_EQ(GPrinted, "%d 12obj");
}

TEST_F(SqApiTest, DelegateAndErrorHandlerSetFromNativeAreSeen)
{
    sq_pushroottable(vm);
    sq_pushstring(vm, "t", -1);
    sq_newtable(vm);
    sq_newtable(vm);
    sq_pushstring(vm, "tag", -1);
    sq_pushinteger(vm, 8);
    sq_newslot(vm, -3, SQFalse);
    // The delegate is on top and t's table just below it. Setting the delegate pops it, which
    // leaves root, "t" and the table in place for the next sq_newslot.
    ASSERT_EQ(sq_setdelegate(vm, -2), 0);
    sq_newslot(vm, -3, SQFalse);
    sq_poptop(vm);
    EXPECT_EQ(Eval("getdelegate(t).tag"), "8");

    // The handler sees errors of calls made with the raise-error flag.
    ASSERT_TRUE(Run("seterrorhandler(function(e) { ::caught <- e; }); return 0;"));
    sq_poptop(vm);
    const char* src = "throw \"oops\";";
    sq_compilebuffer(vm, src, 12, "h", SQFalse);
    // The root table is the call's only argument, its this.
    sq_pushroottable(vm);
    EXPECT_EQ(sq_call(vm, 1, SQFalse, SQTrue), -1);
    sq_poptop(vm);
    EXPECT_EQ(Eval("caught"), "\"oops\"");
}

TEST_F(SqApiTest, NewThreadRestoresBaseFunctions)
{
    // The setup code overwrites print before it makes the thread, so finding a function afterwards
    // means that newthread put it back.
    EXPECT_EQ(Eval("type(print)", "print = null; newthread(function() {});"), "\"function\"");
}
