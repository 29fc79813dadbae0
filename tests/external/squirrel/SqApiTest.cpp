// The embedding interface's machine, stack, errors, calls, suspension,
// compiling and closure streams, driven through sq_ functions only.
#include "tests/external/squirrel/SqApiFixture.h"
#include "tests/external/squirrel/SqApiStackText.h"

#include <cstring>
#include <vector>

namespace
{

void PushFunction(HSQUIRRELVM vm, const char* source)
{
    sq_compilebuffer(vm, source, static_cast<SQInteger>(std::strlen(source)), "f", SQFalse);
    sq_pushroottable(vm);
    sq_call(vm, 1, SQTrue, SQFalse);
    sq_remove(vm, -2);
}

struct SBytes
{
    std::vector<unsigned char> data;
    size_t pos = 0;
    static SQInteger Write(SQUserPointer up, SQUserPointer p, SQInteger n)
    {
        auto* b = static_cast<SBytes*>(up);
        b->data.insert(b->data.end(), static_cast<unsigned char*>(p), static_cast<unsigned char*>(p) + n);
        return n;
    }
    static SQInteger Read(SQUserPointer up, SQUserPointer p, SQInteger n)
    {
        auto* b = static_cast<SBytes*>(up);
        const SQInteger left = static_cast<SQInteger>(b->data.size() - b->pos);
        const SQInteger got = n < left ? n : left;
        std::memcpy(p, b->data.data() + b->pos, static_cast<size_t>(got));
        b->pos += static_cast<size_t>(got);
        return got;
    }
};

SQInteger ReturnSeven(HSQUIRRELVM vm)
{
    sq_pushinteger(vm, 7);
    return 1;
}

SQInteger Fail(HSQUIRRELVM vm) { return sq_throwerror(vm, "boom"); }

} // namespace

TEST_F(SqApiTest, StackEffectsOnSuccessAndFailure)
{
    const std::vector<SStackCase> cases = {
        {"settop pushes nulls", [](HSQUIRRELVM v) { sq_pushinteger(v, 1); },
         [](HSQUIRRELVM v)
         {
             sq_settop(v, 3);
             return SQInteger(0);
         },
         0, "1 null null", nullptr},
        {"settop pops",
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 1);
             sq_pushinteger(v, 2);
         },
         [](HSQUIRRELVM v)
         {
             sq_settop(v, 1);
             return SQInteger(0);
         },
         0, "1", nullptr},
        {"remove shifts down",
         [](HSQUIRRELVM v)
         {
             for (int i = 1; i <= 3; i++)
                 sq_pushinteger(v, i);
         },
         [](HSQUIRRELVM v)
         {
             sq_remove(v, 1);
             return SQInteger(0);
         },
         0, "2 3", nullptr},
        {"push copies",
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 1);
             sq_pushstring(v, "ab", -1);
         },
         [](HSQUIRRELVM v)
         {
             sq_push(v, 1);
             return SQInteger(0);
         },
         0, "1 'ab' 1", nullptr},
        {"pushstring with length", [](HSQUIRRELVM) {},
         [](HSQUIRRELVM v)
         {
             sq_pushstring(v, "abcdef", 3);
             return SQInteger(0);
         },
         0, "'abc'", nullptr},
        {"pushbool normalises", [](HSQUIRRELVM) {},
         [](HSQUIRRELVM v)
         {
             sq_pushbool(v, 5);
             SQBool b = 9;
             sq_getbool(v, -1, &b);
             return SQInteger(b);
         },
         1, "true", nullptr},
        {"seterrorhandler keeps a table", [](HSQUIRRELVM v) { sq_newtable(v); },
         [](HSQUIRRELVM v)
         {
             sq_seterrorhandler(v);
             return SQInteger(0);
         },
         0, "table", nullptr},
        {"seterrorhandler takes null", [](HSQUIRRELVM v) { sq_pushnull(v); },
         [](HSQUIRRELVM v)
         {
             sq_seterrorhandler(v);
             return SQInteger(0);
         },
         0, "", nullptr},
        {"setdebughook drops a closure", [](HSQUIRRELVM v) { PushFunction(v, "return function() {}"); },
         [](HSQUIRRELVM v)
         {
             sq_setdebughook(v);
             return SQInteger(0);
         },
         0, "", nullptr},
        {"setdebughook keeps an integer", [](HSQUIRRELVM v) { sq_pushinteger(v, 4); },
         [](HSQUIRRELVM v)
         {
             sq_setdebughook(v);
             return SQInteger(0);
         },
         0, "4", nullptr},
        {"setroottable refuses an integer", [](HSQUIRRELVM v) { sq_pushinteger(v, 5); }, sq_setroottable, -1, "5",
         "ivalid type"},
        {"setconsttable refuses null", [](HSQUIRRELVM v) { sq_pushnull(v); }, sq_setconsttable, -1, "null",
         "ivalid type, expected table"},
        {"setconsttable takes a table", [](HSQUIRRELVM v) { sq_newtable(v); }, sq_setconsttable, 0, "", nullptr},
        {"call keeps callee and result",
         [](HSQUIRRELVM v)
         {
             PushFunction(v, "return function(a) { return a + 6; }");
             sq_pushroottable(v);
             sq_pushinteger(v, 1);
         },
         [](HSQUIRRELVM v) { return sq_call(v, 2, SQTrue, SQFalse); }, 0, "closure 7", nullptr},
        {"call without result keeps the callee",
         [](HSQUIRRELVM v)
         {
             sq_newclosure(v, ReturnSeven, 0);
             sq_pushroottable(v);
         },
         [](HSQUIRRELVM v) { return sq_call(v, 1, SQFalse, SQFalse); }, 0, "native", nullptr},
        {"failed call pops the arguments",
         [](HSQUIRRELVM v)
         {
             PushFunction(v, "return function(a) { throw \"bad\"; }");
             sq_pushroottable(v);
             sq_pushinteger(v, 1);
         },
         [](HSQUIRRELVM v) { return sq_call(v, 2, SQTrue, SQFalse); }, -1, "closure", "bad"},
        {"failed native call",
         [](HSQUIRRELVM v)
         {
             sq_newclosure(v, Fail, 0);
             sq_pushroottable(v);
         },
         [](HSQUIRRELVM v) { return sq_call(v, 1, SQTrue, SQFalse); }, -1, "native", "boom"},
        {"resume needs a generator", [](HSQUIRRELVM v) { sq_pushinteger(v, 1); },
         [](HSQUIRRELVM v) { return sq_resume(v, SQTrue, SQFalse); }, -1, "1", "only generators can be resumed"},
        {"wakeup of an idle machine", [](HSQUIRRELVM) {},
         [](HSQUIRRELVM v) { return sq_wakeupvm(v, SQFalse, SQTrue, SQFalse); }, -1, "",
         "cannot resume a vm that is not running any code"},
        {"suspend outside a call", [](HSQUIRRELVM) {}, sq_suspendvm, -1, "",
         "cannot suspend through native calls/metamethods"},
        {"writeclosure needs a closure", [](HSQUIRRELVM v) { sq_pushinteger(v, 5); },
         [](HSQUIRRELVM v)
         {
             SBytes b;
             return sq_writeclosure(v, SBytes::Write, &b);
         },
         -1, "5", "wrong argument type, expected 'function' got '5'"},
        {"readclosure of a short stream", [](HSQUIRRELVM) {},
         [](HSQUIRRELVM v)
         {
             SBytes b;
             b.data = {0xFA};
             return sq_readclosure(v, SBytes::Read, &b);
         },
         -1, "", "io error"},
        {"readclosure of a wrong tag", [](HSQUIRRELVM) {},
         [](HSQUIRRELVM v)
         {
             SBytes b;
             b.data = {0xFA, 0xFB, 0, 0};
             return sq_readclosure(v, SBytes::Read, &b);
         },
         -1, "", "invalid stream"},
        {"compile error pushes nothing", [](HSQUIRRELVM) {},
         [](HSQUIRRELVM v) { return sq_compilebuffer(v, "x = ", 4, "t", SQFalse); }, -1, "", nullptr},
        {"resurrect needs a collector", [](HSQUIRRELVM) {}, sq_resurrectunreachable, -1, "",
         "sq_resurrectunreachable requires a garbage collector build"},
        {"collectgarbage leaves the error", [](HSQUIRRELVM v) { sq_throwerror(v, "kept"); }, sq_collectgarbage, -1, "",
         "kept"},
        {"getlasterror pushes it", [](HSQUIRRELVM v) { sq_throwerror(v, "e"); },
         [](HSQUIRRELVM v)
         {
             sq_getlasterror(v);
             return SQInteger(0);
         },
         0, "'e'", "e"},
    };
    CheckStackCases(cases);
}

TEST_F(SqApiTest, SetRootTableToNullLeavesTheMachineWithout)
{
    sq_pushnull(vm);
    EXPECT_EQ(sq_setroottable(vm), 0);
    sq_pushroottable(vm);
    EXPECT_EQ(sq_gettype(vm, -1), OT_NULL);
    sq_poptop(vm);
}

TEST_F(SqApiTest, ObjectConversionsAndReferences)
{
    SQObject o;
    sq_pushfloat(vm, -2.7f);
    sq_getstackobj(vm, -1, &o);
    EXPECT_EQ(sq_objtointeger(&o), -2);
    EXPECT_EQ(sq_objtostring(&o), nullptr);
    sq_pushstring(vm, "txt", -1);
    sq_getstackobj(vm, -1, &o);
    EXPECT_EQ(sq_objtofloat(&o), 0.0f);
    EXPECT_STREQ(sq_objtostring(&o), "txt");
    EXPECT_EQ(sq_objtobool(&o), 0u);

    // A held reference outlives the stack slot.
    sq_newarray(vm, 2);
    sq_getstackobj(vm, -1, &o);
    sq_addref(vm, &o);
    sq_settop(vm, 0);
    sq_pushobject(vm, o);
    EXPECT_EQ(sq_getsize(vm, -1), 2);
    sq_release(vm, &o);
    sq_poptop(vm);
    sq_resetobject(&o);
    EXPECT_EQ(o._type, OT_NULL);
}

TEST_F(SqApiTest, CallingScriptFromNativeFollowsTheCallingOrder)
{
    ASSERT_TRUE(Run("function add(a, b) { return a + b; }"));
    sq_poptop(vm);
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, "add", -1);
    ASSERT_EQ(sq_get(vm, -2), 0);
    sq_pushroottable(vm);
    sq_pushinteger(vm, 40);
    sq_pushinteger(vm, 2);
    ASSERT_EQ(sq_call(vm, 3, SQTrue, SQTrue), 0);
    SQInteger r = 0;
    EXPECT_EQ(sq_getinteger(vm, -1, &r), 0);
    EXPECT_EQ(r, 42);
    sq_settop(vm, top);
    EXPECT_EQ(sq_getvmstate(vm), 0);
}

TEST_F(SqApiTest, SuspendedMachineWakesUpWithAValue)
{
    const char* src = "local x = suspend(10); return x * 2;";
    ASSERT_EQ(sq_compilebuffer(vm, src, static_cast<SQInteger>(std::strlen(src)), "s", SQFalse), 0);
    sq_pushroottable(vm);
    ASSERT_EQ(sq_call(vm, 1, SQTrue, SQFalse), 0);
    EXPECT_EQ(sq_getvmstate(vm), 2);
    SQInteger r = 0;
    sq_getinteger(vm, -1, &r);
    EXPECT_EQ(r, 10);
    sq_poptop(vm);
    // Suspending again while suspended is refused.
    EXPECT_EQ(sq_suspendvm(vm), -1);
    EXPECT_EQ(LastError(), "cannot suspend an already suspended vm");
    sq_pushinteger(vm, 21);
    ASSERT_EQ(sq_wakeupvm(vm, SQTrue, SQTrue, SQFalse), 0);
    sq_getinteger(vm, -1, &r);
    EXPECT_EQ(r, 42);
    EXPECT_EQ(sq_getvmstate(vm), 0);
    sq_settop(vm, 0);
}

namespace
{
// Calls its argument, then suspends the machine with 5.
SQInteger CallThenSuspend(HSQUIRRELVM v)
{
    sq_push(v, 2);
    sq_pushroottable(v);
    if (sq_call(v, 1, SQFalse, SQFalse) != SQ_OK)
        return SQ_ERROR;
    sq_poptop(v);
    sq_pushinteger(v, 5);
    return sq_suspendvm(v);
}
} // namespace

TEST_F(SqApiTest, WakeupValueGoesToTheTargetOfTheSuspendingCall)
{
    sq_pushroottable(vm);
    sq_pushstring(vm, "callThenSuspend", -1);
    sq_newclosure(vm, CallThenSuspend, 0);
    ASSERT_EQ(sq_newslot(vm, -3, SQFalse), 0);
    sq_poptop(vm);
    struct SCase
    {
        const char* source;
        const char* suspended;
        const char* result;
    };
    // The native calls inside the argument have targets of their own; a
    // suspending constructor has none, so its instance stays.
    const SCase cases[] = {
        {"local x = callThenSuspend(function() { return [1, 2].len(); }); return x * 2;", "5", "42"},
        {"class C {} C.constructor <- suspend; local c = C(10); return typeof c;", "10", "\"instance\""},
    };
    for (const SCase& c : cases)
    {
        ASSERT_EQ(sq_compilebuffer(vm, c.source, static_cast<SQInteger>(std::strlen(c.source)), "s", SQFalse), 0);
        sq_pushroottable(vm);
        ASSERT_EQ(sq_call(vm, 1, SQTrue, SQFalse), 0) << c.source << ": " << LastError();
        ASSERT_EQ(sq_getvmstate(vm), 2) << c.source;
        EXPECT_EQ(Show(-1), c.suspended) << c.source;
        sq_poptop(vm);
        sq_pushinteger(vm, 21);
        ASSERT_EQ(sq_wakeupvm(vm, SQTrue, SQTrue, SQFalse), 0) << c.source << ": " << LastError();
        EXPECT_EQ(Show(-1), c.result) << c.source;
        sq_settop(vm, 0);
    }
}

// A called closure stays alive for its call when the caller's register is
// all that holds it, and dies once the call is over and nothing else does.
TEST_F(SqApiTest, CalledClosureLivesForItsCallOnly)
{
    const SScriptCase cases[] = {
        {"(function(n) { return n + 1; })(41)", "42"},
        // The running function drops the only global reference to itself.
        {"(function() { ::f <- function() { delete ::f; local a = [1, 2, 3]; return a.len(); }\nreturn f(); })()", "3"},
        // ... then leaves its frame to a tail call.
        {"(function() { ::g <- function(x) { return x * 2; }\n::f <- function() { delete ::f; return g(21); }\n"
         "return f(); })()",
         "42"},
        // ... or to an error caught by its caller.
        {"(function() { ::f <- function() { delete ::f; throw \"x\"; }\ntry { f(); } catch (e) { return e; } })()",
         "\"x\""},
    };
    EXPECT_SCRIPT_CASES(cases);
    EXPECT_EQ(Eval("[r, w.ref()]", "local f = function(x) { return x * 2; }\nlocal w = f.weakref(); local r = f(21);"
                                   " f = null;"),
              "[42,null]");
}

// A thread dropped while suspended inside a script call gives up that call's
// closure exactly once.
TEST_F(SqApiTest, ThreadDroppedWhileSuspendedReleasesItsCalls)
{
    ASSERT_TRUE(Run("::held <- function() { return suspend(1); }\n::w <- held.weakref(); return 0;"));
    sq_settop(vm, 0);
    HSQUIRRELVM t = sq_newthread(vm, 16);
    const char* src = "local f = ::held; delete ::held; return f() + (function() { return 1; })();";
    ASSERT_EQ(sq_compilebuffer(t, src, static_cast<SQInteger>(std::strlen(src)), "t", SQFalse), 0);
    sq_pushroottable(t);
    ASSERT_EQ(sq_call(t, 1, SQTrue, SQFalse), 0);
    EXPECT_EQ(sq_getvmstate(t), 2);
    // A table slot reads a weak reference as what it refers to.
    EXPECT_EQ(Eval("type(w)"), "\"function\"");
    sq_settop(vm, 0);
    EXPECT_EQ(Eval("w"), "null");
    ASSERT_TRUE(Run("delete ::w; return 0;"));
    sq_settop(vm, 0);
}

// What only a returning frame holds dies at the return; what it returns
// lives on in the caller. Weak references watch a table the frame keeps in a
// register above every register of its caller (the eight locals before it).
TEST_F(SqApiTest, ValuesHeldOnlyByAReturningFrameDieAtTheReturn)
{
#define SQ_DEEP_LOCALS "local p0 = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0, p6 = 0, p7 = 0;"
    const SScriptCase cases[] = {
        {"(function() { local f = function() { " SQ_DEEP_LOCALS " local t = {}; ::w <- t.weakref(); return 0; }\n"
         "local r = f(); return [r, ::w]; })()",
         "[0,null]"},
        // A frame that returns no value, and one whose call fills a default parameter.
        {"(function() { local f = function() { " SQ_DEEP_LOCALS " local t = {}; ::w <- t.weakref(); }\n"
         "local r = f(); return [r, ::w]; })()",
         "[null,null]"},
        {"(function() { local f = function(a, b = 2) { " SQ_DEEP_LOCALS " local t = [a]; ::w <- t.weakref();"
         " return a + b; }\nlocal r = f(1); return [r, ::w]; })()",
         "[3,null]"},
        // The returned value itself stays alive in the caller.
        {"(function() { local f = function() { " SQ_DEEP_LOCALS " local t = {v = 7}; ::w <- t.weakref(); return t; }\n"
         "local r = f(); return [r.v, ::w == r]; })()",
         "[7,true]"},
        // A method's frame, which holds its instance as this.
        {"(function() { class K { function m() { " SQ_DEEP_LOCALS
         " local t = {}; ::w <- t.weakref(); return this; } }\n"
         "local k = K(); local r = k.m(); return [r == k, ::w]; })()",
         "[true,null]"},
    };
#undef SQ_DEEP_LOCALS
    EXPECT_SCRIPT_CASES(cases);
    ASSERT_TRUE(Run("delete ::w; return 0;"));
    sq_settop(vm, 0);
}

// Member look-ups through instances answer for the class they belong to: many
// members with colliding names, statics replaced after instances exist, a
// class derived after its base has instances, and members a locked class refuses.
TEST_F(SqApiTest, InstanceMembersFollowTheirClass)
{
    const SScriptCase cases[] = {
        {"(function() { class M { a = 1; b = 2; c = 3; d = 4; e = 5; f = 6; g = 7; h = 8; i = 9; j = 10;\n"
         "function n() { return 100; } function add() { return 1000; } }\n"
         "local m = M(); local s = 0;\n"
         "for (local k = 0; k < 3; k++) s += m.a + m.b + m.c + m.d + m.e + m.f + m.g + m.h + m.i + m.j + m.n() + "
         "m.add();\n"
         "return s; })()",
         "3465"},
        {"(function() { class S { static k = 1; function get() { return k; } }\n"
         "local o = S(); local before = o.get(); S.k = 2; return [before, o.get(), o.k]; })()",
         "[1,2,2]"},
        {"(function() { class B { function f() { return 1; } function g() { return 10; } }\n"
         "local b = B(); local s = b.f() + b.g();\n"
         "class D extends B { function f() { return 2; } h = 5; }\n"
         "local d = D(); return [s, b.f(), d.f(), d.g(), d.h, \"h\" in b]; })()",
         "[11,1,2,10,5,false]"},
        {"(function() { class C { x = 1; } local c = C(); local before = c.x; local refused = false;\n"
         "try { C.y <- 2; } catch (e) { refused = true; }\n"
         "return [before, c.x, refused, \"y\" in c]; })()",
         "[1,1,true,false]"},
    };
    EXPECT_SCRIPT_CASES(cases);
}

TEST_F(SqApiTest, GeneratorResumesFromNative)
{
    ASSERT_TRUE(Run("function g() { yield 1; yield 2; } return g();")) << LastError();
    ASSERT_EQ(sq_gettype(vm, -1), OT_GENERATOR);
    SQInteger r = 0;
    ASSERT_EQ(sq_resume(vm, SQTrue, SQFalse), 0);
    sq_getinteger(vm, -1, &r);
    EXPECT_EQ(r, 1);
    sq_poptop(vm);
    ASSERT_EQ(sq_resume(vm, SQFalse, SQFalse), 0);
    EXPECT_EQ(StackText(vm), "generator");
    sq_settop(vm, 0);
}

TEST_F(SqApiTest, CompileBufferStopsAtNulAndClosuresRoundTrip)
{
    // The loop runs fused (its test, the remainder by a constant, the back
    // jump); a stream holds only the compiled instructions, so it reads back.
    const char nul[] = "return 5;\0 this is not script";
    const char loop[] = "local s = 0; for (local i = 0; i < 10; i++) s += i % 3 - 1; return s;";
    const struct
    {
        const char* src;
        SQInteger size;
        const char* result;
    } cases[] = {{nul, sizeof(nul) - 1, "closure 5"}, {loop, sizeof(loop) - 1, "closure -1"}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(sq_compilebuffer(vm, c.src, c.size, "t", SQFalse), 0) << c.src;
        SBytes bytes;
        ASSERT_EQ(sq_writeclosure(vm, SBytes::Write, &bytes), 0);
        ASSERT_GE(bytes.data.size(), 2u);
        EXPECT_EQ(bytes.data[0], 0xFA);
        EXPECT_EQ(bytes.data[1], 0xFA);
        sq_settop(vm, 0);
        ASSERT_EQ(sq_readclosure(vm, SBytes::Read, &bytes), 0) << c.src << ": " << LastError();
        sq_pushroottable(vm);
        ASSERT_EQ(sq_call(vm, 1, SQTrue, SQFalse), 0);
        EXPECT_EQ(StackText(vm), c.result);
        sq_settop(vm, 0);
    }
}

namespace
{
int GCompileErrors = 0;
void CountCompileError(HSQUIRRELVM, const SQChar*, const SQChar*, SQInteger, SQInteger) { GCompileErrors++; }
} // namespace

TEST_F(SqApiTest, CompileErrorHandlerOnlyWithRaiseError)
{
    GCompileErrors = 0;
    sq_setcompilererrorhandler(vm, CountCompileError);
    EXPECT_EQ(sq_compilebuffer(vm, "x = ", 4, "t", SQFalse), -1);
    EXPECT_EQ(GCompileErrors, 0);
    EXPECT_FALSE(LastError().empty());
    EXPECT_EQ(sq_compilebuffer(vm, "x = ", 4, "t", SQTrue), -1);
    EXPECT_EQ(GCompileErrors, 1);
}

TEST_F(SqApiTest, ThreadsShareTheRootTableAndReRegisterTheBaseLibrary)
{
    ASSERT_TRUE(Run("print = null; return 0;"));
    sq_settop(vm, 0);
    HSQUIRRELVM t = sq_newthread(vm, 16);
    EXPECT_EQ(StackText(vm), "thread");
    EXPECT_EQ(sq_gettop(t), 0);
    EXPECT_EQ(Eval("type(print)"), "\"function\"");
    sq_settop(vm, 0);
}

TEST_F(SqApiTest, SettingsAndScratchPad)
{
    int marker = 0;
    sq_setforeignptr(vm, &marker);
    EXPECT_EQ(sq_getforeignptr(vm), &marker);
    EXPECT_EQ(sq_getprintfunc(vm), nullptr);
    SQChar* pad = sq_getscratchpad(vm, 64);
    ASSERT_NE(pad, nullptr);
    std::memset(pad, 'x', 64);
    EXPECT_EQ(sq_getscratchpad(vm, 0), pad);
    void* p = sq_malloc(24);
    p = sq_realloc(p, 24, 48);
    sq_free(p, 48);
}

// The native debug hook sees a line mark in every pass of each kind of loop
// and in every call of code compiled with debug information, so a budget
// counted there stops any script that runs on; code compiled without it has
// no marks, and the hook's error is a script error that a catch sees.
TEST_F(SqApiTest, NativeDebugHookSeesEveryLoopPassAndCall)
{
    struct SBudget
    {
        int left;
        int seen;
    };
    const auto hook = [](HSQUIRRELVM machine, SQInteger, SQUserPointer user) -> SQRESULT
    {
        SBudget& budget = *static_cast<SBudget*>(user);
        ++budget.seen;
        return budget.left-- > 0 ? SQ_OK : sq_throwerror(machine, "budget spent");
    };
    const char* const endless[] = {
        "while (true) {}",
        "do {} while (true)",
        "for (;;) {}",
        "for (local i = 0; i < 10; i = i) {}",
        "local a = [1]; foreach (x in a) a.append(x);",
        "function f() { return f() + f(); } f();",
        "while (true) { try { while (true) {} } catch (e) {} }",
    };
    for (const char* source : endless)
    {
        SBudget budget{1000, 0};
        sq_enabledebuginfo(vm, SQTrue);
        sq_setnativedebughook(vm, hook, &budget);
        EXPECT_FALSE(Run(source)) << source;
        EXPECT_EQ(LastError(), "budget spent") << source;
        sq_setnativedebughook(vm, nullptr, nullptr);
        sq_settop(vm, 0);
    }
    SBudget budget{1000, 0};
    sq_enabledebuginfo(vm, SQFalse);
    sq_setnativedebughook(vm, hook, &budget);
    EXPECT_TRUE(Run("local n = 0; for (local i = 0; i < 5000; ++i) n += i; return n;"));
    EXPECT_EQ(budget.seen, 0);
    sq_setnativedebughook(vm, nullptr, nullptr);
    EXPECT_FALSE(sq_isdebuginfoenabled(vm));
}
