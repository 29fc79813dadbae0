// Bad sources and the compile errors they give: the message as the error
// handler and the machine's last error see it, with the line and column where
// the lexer stood.
#include "tests/external/squirrel/ScriptCompile.h"
#include "tests/external/squirrel/ScriptMachineTest.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
struct SReported
{
    int calls = 0;
    std::string message;
    std::string source;
    SQInteger line = 0;
    SQInteger column = 0;
};

// The handler is a plain function with no pointer to test data among its arguments, so its record
// has to be global. It outlives a single compile, and each test that checks it starts from a
// cleared one.
SReported GReported;

void RecordCompileError(HSQUIRRELVM, const SQChar* error, const SQChar* source, SQInteger line, SQInteger column)
{
    // Counting calls, not just noting that one came, lets a test tell a single report from an
    // error reported twice. The texts are copied into std::string, so later checks don't depend on
    // how long the two pointers stay valid.
    GReported.calls++;
    GReported.message = error;
    GReported.source = source;
    GReported.line = line;
    GReported.column = column;
}

class ScriptCompileError : public ScriptMachineTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that the handler is stored in ss afterwards and cannot be
        // replaced by it.
        ScriptMachineTest::SetUp();
        ss->_compilererrorhandler = RecordCompileError;
        GReported = SReported();
    }
};

// The position is how far the lexer had read, which is often past the start of the faulty text. In
// "a + 1 = 5" the left side turns out to be wrong only once "=" has been read, so the column is 7.
struct SErrorCase
{
    const char* source;
    const char* message;
    SQInteger line;
    SQInteger column;
};

TEST_F(ScriptCompileError, EachBadSourceReportsItsMessageWhereTheLexerStood)
{
    const SErrorCase cases[] = {
        // Lexer.
        {"x = 1 /* open\n", "missing \"*/\" in comment", 2, 14},
        {"@x", "string expected", 1, 1},
        {"x = \"", "error parsing the string", 1, 5},
        {"a..b", "invalid token '..'", 1, 3},
        {"x = \x01", "unexpected character(control)", 1, 4},
        {"x = \"abc", "unfinished string", 1, 8},
        {"x = \"a\nb\"", "newline in a constant", 1, 6},
        {"x = \"\\xZ\"", "hexadecimal number expected", 1, 7},
        {"x = \"\\q\"", "unrecognised escaper char", 1, 6},
        {"x = ''", "empty constant", 1, 6},
        {"x = 'ab'", "constant too long", 1, 8},
        {"x = 079", "invalid octal number", 1, 6},
        {"x = 0x123456789", "too many digits for an Hex number", 1, 15},
        {"x = 1e5e5", "invalid numeric format", 1, 7},
        {"x = 1e ", "exponent expected", 1, 6},
        // Statements.
        {"const A = 1; local b = A", "end of statement expected (; or lf)", 1, 18},
        {"if (a) f(); g();", "end of statement expected (; or lf)", 1, 13},
        // A table literal ends its statement at "}", so the ";" after it is an empty statement.
        {"local t = {}; local u = 1", "end of statement expected (; or lf)", 1, 19},
        {"break", "'break' has to be in a loop block", 1, 5},
        {"while (x) { switch (x) { case 1: break } }\nswitch (x) { case 1: continue }",
         "'continue' has to be in a loop block", 2, 30},
        {"if x", "expected '('", 1, 4},
        {"switch (x) { default: case 1: }", "expected '}'", 1, 26},
        {"do x++; while (x < 3)", "expected 'while'", 1, 7},
        {"local 5", "expected 'IDENTIFIER'", 1, 7},
        {"local t = { static x = 1 }", "expected 'IDENTIFIER'", 1, 18},
        {"const X = -\"a\"", "scalar expected : integer,float", 1, 14},
        {"const X = y", "scalar expected : integer,float or string", 1, 11},
        {"class (1) {}", "invalid class name", 1, 11},
        {"local A; class A {}", "cannot create a class in a local with the syntax(class <local>)", 1, 18},
        // Expressions.
        {"a + 1 = 5", "can't assign expression", 1, 7},
        {"local a; (a) = 5", "can't assign expression", 1, 14},
        {"const X = 1\nX = 2", "free variables cannot be modified", 2, 6},
        {"local a; a <- 1", "can't 'create' a local slot", 1, 15},
        {"a.parent = 1", "parent cannot be set", 1, 10},
        {"delete a.parent", "parent cannot be set", 1, 15},
        // The result of a unary operator or a postfix step is a value: no member
        // or local is left to assign or step.
        {"-a.b = 1", "can't assign expression", 1, 6},
        {"class -a-- -- {}", "invalid class name", 1, 13},
        {"a.b++ = 1", "can't assign expression", 1, 7},
        {"delete a.b--", "can't delete an expression", 1, 12},
        {"local a = b\n[1]", "cannot brake deref/or comma needed after [exp]=exp slot declaration", 2, 2},
        {"f(a,)", "expression expected, found ')'", 1, 5},
        {"enum E { A }\nlocal x = E.D", "invalid constant [E.D]", 2, 14},
        {"local x = )", "expression expected", 1, 11},
        {"delete 5", "can't delete an expression", 1, 8},
        {"local a; delete a", "cannot delete a local", 1, 17},
        {"function f(a = 1, ...) {}", "function with default parameters cannot have variable number of parameters", 1,
         21},
        {"function f(... a) {}", "expected ')'", 1, 16},
        {"function f(a = 1, b) {}", "expected '='", 1, 20},
        {"function f(a b) {}", "expected ')' or ','", 1, 14},
        {"function f() : (a b) {}", "expected ')' or ','", 1, 19},
    };
    for (const SErrorCase& c : cases)
    {
        // Without this reset the count would carry over, and the second case would fail the check
        // for exactly one call.
        GReported = SReported();
        SQObjectPtr proto;
        // The second flag turns the handler on. The source name given here has to come back
        // through the handler.
        EXPECT_FALSE(CompileText(vm, c.source, proto, false, true, "bad.nut")) << c.source;
        // A failed compile leaves the output object null, so a caller can't pick up a half-built
        // prototype.
        EXPECT_EQ(sq_type(proto), OT_NULL) << c.source;
        // One bad source gives one report: compiling stops at the first error instead of going on
        // to further ones.
        EXPECT_EQ(GReported.calls, 1) << c.source;
        EXPECT_EQ(GReported.message, c.message) << c.source;
        EXPECT_EQ(GReported.source, "bad.nut") << c.source;
        EXPECT_EQ(GReported.line, c.line) << c.source;
        EXPECT_EQ(GReported.column, c.column) << c.source;
        EXPECT_EQ(LastError(), c.message) << c.source;
    }
}

TEST_F(ScriptCompileError, CharacterSourceAboveAByteFailsEvenAsTheFirstCharacter)
{
    struct SWide
    {
        static SQInteger Read(SQUserPointer up)
        {
            // The counter lives with the caller and moves on at each read. From 0 the reads give
            // 'a', 'a', 'a', then 0x263A; from 3 the first read already gives 0x263A. It does not
            // return 0, so the source has no end and the compile can stop only by failing.
            int& n = *static_cast<int*>(up);
            return n++ < 3 ? 'a' : 0x263A;
        }
    };
    // Three letters, then a wide character; or the wide character first.
    const struct
    {
        int start;
        // The column stays behind the number of characters fetched: the bad one is the fourth read
        // in the first case, yet the column is 2. Read first of all, it is reported at column 0.
        SQInteger column;
    } cases[] = {{0, 2}, {3, 0}};
    for (const auto& c : cases)
    {
        GReported = SReported();
        int n = c.start;
        SQObjectPtr proto;
        // Compile takes its flags in the other order from CompileText: the one that turns the
        // handler on comes first. The checks on GReported below need it to be true.
        EXPECT_FALSE(Compile(vm, SWide::Read, &n, "wide", proto, true, false));
        EXPECT_EQ(GReported.message, "Invalid character");
        EXPECT_EQ(LastError(), "Invalid character");
        EXPECT_EQ(GReported.column, c.column);
    }
}

TEST_F(ScriptCompileError, TwoHundredFiftySevenSlotsAreTooMany)
{
    // v0 and v1 to v255 make 256 locals, and "this" takes one slot more, which gives 257.
    std::string source = "function f() { local v0";
    for (int i = 1; i < 256; i++)
        source += ", v" + std::to_string(i);
    source += " }";
    SQObjectPtr proto;
    EXPECT_FALSE(CompileText(vm, source, proto));
    EXPECT_EQ(LastError(), "internal compiler error: too many locals");
}

TEST_F(ScriptCompileError, WithoutRaiseErrorOnlyTheLastErrorIsSet)
{
    SQObjectPtr proto;
    // The handler is still installed, so a count of 0 shows that the flag alone holds it back,
    // while the message still reaches the last error.
    EXPECT_FALSE(CompileText(vm, "local = 1", proto, false, false));
    EXPECT_EQ(GReported.calls, 0);
    EXPECT_EQ(LastError(), "expected 'IDENTIFIER'");
}

// A source that nests one construct n levels deep, on line 2.
struct SNesting
{
    // Used only to name the construct in failure messages, as the generated source is far too long
    // to print.
    const char* what;
    const char* head;
    const char* open;
    const char* inner;
    // Empty for constructs that nest to the right and need no closing text, such as unary minus or
    // "if".
    const char* close;
};

std::string Nested(const SNesting& n, int levels)
{
    std::string source = std::string("local a = 1\n") + n.head;
    for (int i = 0; i < levels; i++)
        source += n.open;
    source += n.inner;
    for (int i = 0; i < levels; i++)
        source += n.close;
    return source;
}

// Every way the compiler recurses.
const SNesting NESTINGS[] = {
    {"parentheses", "a = ", "(", "1", ")"},
    {"arrays", "a = ", "[", "1", "]"},
    {"tables", "a = ", "{b = ", "1", "}"},
    {"call arguments", "a = ", "print(", "1", ")"},
    {"member index", "a = ", "a[", "0", "]"},
    {"unary minus", "a = ", "-", "1", ""},
    {"typeof", "a = ", "typeof ", "1", ""},
    {"prefix increment", "", "++", "a", ""},
    {"assignments", "", "a = ", "1", ""},
    {"conditional", "a = ", "1 ? ", "1", " : 2"},
    {"and", "a = ", "a && ", "a", ""},
    {"or", "a = ", "a || ", "a", ""},
    {"nested functions", "a = ", "function() { return ", "1", " }"},
    {"classes", "a = ", "class { b = ", "1", " }"},
    {"blocks", "", "{ ", "a = 1", " }"},
    {"if", "", "if (a) ", "a = 1", ""},
    {"while", "", "while (a) ", "a = 1", ""},
    {"try", "", "try { ", "a = 1", " } catch (e) {}"},
};

TEST_F(ScriptCompileError, DeepNestingIsACompileErrorNotACrash)
{
    for (const SNesting& n : NESTINGS)
    {
        GReported = SReported();
        SQObjectPtr proto;
        // At 50000 levels the compiler has to give up by itself; recursing all the way could
        // exhaust the native stack and end the test program.
        EXPECT_FALSE(CompileText(vm, Nested(n, 50000), proto, false, true, "deep.nut")) << n.what;
        // Constructs that take a register per level may run out of them first.
        if (GReported.message != "internal compiler error: too many locals")
        {
            EXPECT_EQ(GReported.message, "nesting too deep") << n.what;
        }
        // Both accepted messages must carry a position. The column is only checked to be above 0,
        // because the depth at which a construct is refused differs.
        EXPECT_EQ(GReported.line, 2) << n.what;
        EXPECT_GT(GReported.column, 0) << n.what;
    }
}

TEST_F(ScriptCompileError, NestingAsDeepAsScriptsGoCompiles)
{
    for (const SNesting& n : NESTINGS)
    {
        SQObjectPtr proto;
        // The same table at 40 levels shows that each construct is valid in itself, so its failure
        // at 50000 comes from the depth and not from a mistake in the row.
        EXPECT_TRUE(CompileText(vm, Nested(n, 40), proto)) << n.what << ": " << LastError();
    }
    // A long flat list is no nesting.
    std::string commas = "local a = 1\na";
    // The limit must count depth, not length: 50000 further operands of the comma operator have to
    // compile.
    for (int i = 0; i < 50000; i++)
        commas += ", a";
    SQObjectPtr proto;
    EXPECT_TRUE(CompileText(vm, commas, proto)) << LastError();
}

TEST(ScriptCompilerTool, DeepNestingExitsWithTheCompilersMessage)
{
    // The process ID keeps test programs that run at the same time in one directory out of each
    // other's files.
    const std::filesystem::path folder = "sqcompile_nesting_" + std::to_string(getpid());
    std::filesystem::create_directories(folder / "src");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child process reads it.
    std::ofstream(folder / "src" / "deep.nut")
        << "local x = " << std::string(50000, '(') << "1" << std::string(50000, ')');
    const std::string errors = (folder / "errors.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is redirected in the child alone; the test's own error output stays where it
    // was.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn wants writable, null-terminated strings, so the words are held in std::string
    // objects that outlive the argv pointers into them.
    std::string words[] = {SQCOMPILE_PATH, "-i", (folder / "src").string()};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), nullptr};
    pid_t child = 0;
    // The test stops here if nothing was started: child would still be 0, and waitpid would then
    // wait for any child of the process group.
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
    // WIFEXITED is tested first because the exit code has a meaning only after a normal exit. A
    // child killed by a signal, as on a stack overflow, fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::ifstream in(errors);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("deep.nut:1:"), std::string::npos) << text;
    EXPECT_NE(text.find(": nesting too deep\n"), std::string::npos) << text;
    std::filesystem::remove_all(folder);
}

TEST_F(ScriptCompileError, LongMessagesAreCutToTheBuffer)
{
    const std::string name(400, 'n');
    SQObjectPtr proto;
    EXPECT_FALSE(CompileText(vm, "enum E { A }\nlocal x = E." + name, proto));
    // The full text would be 18 + 2 + 400 + 1 = 421 characters. Cut to 255, it keeps 235 letters
    // of the name and loses the closing bracket.
    const std::string expected = ("invalid constant [E." + name + "]").substr(0, 255);
    EXPECT_EQ(LastError(), expected);
}
} // namespace
