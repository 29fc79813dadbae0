// Whole scripts compiled and run on the interpreter: each returns a value
// that sums up what it did.
#include "tests/external/squirrel/ScriptAssembler.h"
#include "tests/external/squirrel/ScriptCompile.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqclass.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <string>

namespace
{
class ScriptRun : public ScriptRunTest
{
protected:
    // Compiles and runs source; the main function's return value in result.
    bool RunSource(const std::string& source, SQObjectPtr& result)
    {
        SQObjectPtr proto;
        if (!CompileText(vm, source, proto, true))
        {
            ADD_FAILURE() << "compile error: " << LastError() << "\n" << source;
            return false;
        }
        return Run(SQObjectPtr(SQClosure::Create(ss, _funcproto(proto))), {}, result);
    }
    // The text of a string result, or a description of what came back.
    std::string RunText(const std::string& source)
    {
        SQObjectPtr result;
        if (!RunSource(source, result))
            return "error: " + LastError();
        if (sq_type(result) == OT_STRING)
            return _stringval(result);
        if (sq_type(result) == OT_INTEGER)
            return std::to_string(_integer(result));
        return std::string("value of type ") + GetTypeName(result);
    }
};

struct SScriptCase
{
    const char* what;
    const char* source;
    const char* result;
};

TEST_F(ScriptRun, WholeScriptsGiveTheirResults)
{
    const SScriptCase cases[] = {
        {"recursion",
         "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) }\n"
         "return fib(15)",
         "610"},
        {"recursion ten thousand calls deep",
         "function depth(n) { return n == 0 ? 0 : 1 + depth(n - 1) }\n"
         "return depth(10000)",
         "10000"},
        {"tail recursion runs in one frame",
         "function count(n, acc) {\n"
         "  if (n == 0) return acc\n"
         "  return count(n - 1, acc + 1)\n"
         "}\n"
         "return count(20000, 0)",
         "20000"},
        {"closures capture outer values when made",
         "function makeCounter(step) {\n"
         "  local state = { n = 0 }\n"
         "  return function() : (state, step) { state.n = state.n + step; return state.n }\n"
         "}\n"
         "local a = makeCounter(1), b = makeCounter(10)\n"
         "a(); a(); b()\n"
         "local x = 5\n"
         "local snap = function() : (x) { return x }\n"
         "x = 6\n"
         "return a() + \",\" + b() + \",\" + snap() + \",\" + x",
         "3,20,5,6"},
        {"default parameters and varargs",
         "function f(a, b = 10, c = \"z\") { return a + b + c }\n"
         "function v(first, ...) { local s = first; for (local i = 0; i < vargc; i++) s += vargv[i]; return s }\n"
         "return f(1) + \"|\" + f(1, 2) + \"|\" + f(1, 2, \"y\") + \"|\" + v(1, 2, 3, 4)",
         "11z|3z|3y|10"},
        {"classes with inheritance, constructors, statics and base calls",
         "class Animal {\n"
         "  name = null\n"
         "  static kind = \"animal\"\n"
         "  constructor(n) { name = n }\n"
         "  function speak() { return name + \" makes a sound\" }\n"
         "}\n"
         "class Dog extends Animal {\n"
         "  function speak() { return Animal.speak() + \", \" + name + \" barks\" }\n"
         "}\n"
         "local d = Dog(\"Rex\")\n"
         "return d.speak() + \"; \" + (d instanceof Animal) + \" \" + Dog.kind",
         "Rex makes a sound, Rex barks; true animal"},
        {"a class declared as a member path with attributes",
         "local ns = {}\n"
         "class ns.Point </ serial = true /> {\n"
         "  x = 0; y = 0\n"
         "  </ editable = 1 /> label = \"p\"\n"
         "  constructor(ax, ay) { x = ax; y = ay }\n"
         "  function len2() { return x * x + y * y }\n"
         "}\n"
         "return ns.Point(3, 4).len2() + \" \" + ns.Point(1, 1).label",
         "25 p"},
        {"generators yield, resume and end",
         "function squares(n) { for (local i = 0; i < n; i++) yield i * i }\n"
         "local s = \"\"\n"
         "foreach (k, v in squares(4)) s += k + \"=\" + v + \" \"\n"
         "local g = squares(2)\n"
         "local a = resume g\n"
         "local b = resume g\n"
         "return s + a + \",\" + b",
         "0=0 1=1 2=4 3=9 0,1"},
        {"exceptions of any value are caught by the nearest handler",
         "function risky(x) { if (x > 2) throw \"too big: \" + x; return x }\n"
         "local log = \"\"\n"
         "for (local i = 1; i <= 4; i++) {\n"
         "  try { log += risky(i) + \";\" } catch (e) { log += \"caught \" + e + \";\" }\n"
         "}\n"
         "try { throw { code = 7 } } catch (e) { log += \"code \" + e.code + \";\" }\n"
         "function deep() { try { try { return \"ret\" } catch (e) {} } catch (e) {} }\n"
         "log += deep() + \";\"\n"
         "while (true) { try { break } catch (e) {} }\n"
         "try { local t = {}; t.missing } catch (e) { log += \"index\" }\n"
         "return log",
         "1;2;caught too big: 3;caught too big: 4;code 7;ret;index"},
        {"foreach over every container",
         "local s = \"\"\n"
         "foreach (i, v in [10, 20]) s += i + \":\" + v + \" \"\n"
         "local sum = 0\n"
         "foreach (k, v in { a = 1, b = 2, c = 3 }) sum += v\n"
         "s += sum + \" \"\n"
         "foreach (c in \"hi\") s += c + \" \"\n"
         "class C { p = 1; q = 2 }\n"
         "local n = 0\n"
         "foreach (k, v in C) n += v\n"
         "s += n + \" \"\n"
         "class Range {\n"
         "  max = 0\n"
         "  constructor(m) { max = m }\n"
         "  function _nexti(prev) { local i = prev == null ? 0 : prev + 1; return i < max ? i : null }\n"
         "  function _get(i) { return i * 100 }\n"
         "}\n"
         "foreach (v in Range(3)) s += v + \" \"\n"
         "function gen() { yield \"x\"; yield \"y\" }\n"
         "foreach (v in gen()) s += v\n"
         "return s",
         "0:10 1:20 6 104 105 3 0 100 200 xy"},
        {"loops with break, continue and switch",
         "local s = \"\"\n"
         "for (local i = 0; i < 10; i++) {\n"
         "  if (i % 2) continue\n"
         "  if (i > 6) break\n"
         "  switch (i) {\n"
         "    case 0: s += \"zero \"; break\n"
         "    case 2:\n"
         "    case 4: s += \"even \"; break\n"
         "    default: s += \"other \"\n"
         "  }\n"
         "}\n"
         "local n = 0\n"
         "do { n++ } while (n < 5)\n"
         "while (n > 0) { n -= 2; if (n == 1) break }\n"
         "return s + n",
         "zero even even other 1"},
        {"an array changed during foreach: appended elements are visited, removed ones are not",
         "local a = [1, 2, 3]\n"
         "local s = \"\"\n"
         "foreach (i, v in a) { s += i + \":\" + v + \" \"; if (v == 1) a.append(4); if (v == 2) a.remove(2) }\n"
         "local t = {}\n"
         "foreach (w in [t.weakref()]) s += typeof w\n"
         "return s",
         "0:1 1:2 2:4 table"},
        {"enums, constants, delegates and the root table",
         "const LIMIT = 3\n"
         "enum Color { Red, Green = 5, Blue }\n"
         "local base = { greet = function() { return \"hi \" + who } }\n"
         "local t = delegate base : { who = \"you\" }\n"
         "::globalValue <- LIMIT + Color.Blue\n"
         "return t.greet() + \" \" + ::globalValue + \" \" + typeof t + \" \" + (\"who\" in t)",
         "hi you 4 table true"},
    };
    for (const SScriptCase& c : cases)
        EXPECT_EQ(RunText(c.source), c.result) << c.what;
}

// The compiler gives these instructions a target that reuses the key's or
// the object's slot, so the member is written through the operands read
// before the target is.
TEST_F(ScriptRun, CompoundAndIncrementOnMembersWriteTheMember)
{
    EXPECT_EQ(RunText("local t = { a = 1, arr = [1, 2, 3] }\n"
                      "t.a += 4; t.a *= 2; t.arr[1] -= 5\n"
                      "local x = t.a++\n"
                      "local y = ++t.a\n"
                      "g <- 1\n"
                      "g += 1\n"
                      "return x + \" \" + y + \" \" + t.a + \" \" + t.arr[1] + \" \" + g"),
              "10 12 12 -3 2");
}

// Numbers held by a table's own slot or an instance's field are updated in
// place; everything else (strings, mixed types, members found in a delegate or
// the class) takes the full member read and write.
TEST_F(ScriptRun, MemberUpdatesInPlaceAndThroughTheFullPath)
{
    const SScriptCase cases[] = {
        {"instance fields: integers, floats, wrap-around and increments",
         "class C { i = 1; f = 0.5; s = \"a\"; big = 2147483647 }\n"
         "local c = C()\n"
         "c.i += 4; c.i *= 3; c.f *= 4.0; c.big += 1\n"
         "local post = c.i++\n"
         "local pre = ++c.i\n"
         "return c.i + \" \" + post + \" \" + pre + \" \" + c.f + \" \" + c.big",
         "17 15 17 2 -2147483648"},
        {"mixed types and strings go through the full path",
         "class C { i = 1; f = 0.5; s = \"a\" }\n"
         "local c = C()\n"
         "c.i += 0.25; c.f++; c.s += 1; c.s += \"b\"\n"
         "local t = { n = 2 }\n"
         "t.n -= 0.5\n"
         "return c.i + \" \" + c.f + \" \" + c.s + \" \" + t.n",
         "1.25 1.5 a1b 1.5"},
        {"a key found only in the delegate is read there and written there",
         "local base = { n = 10 }\n"
         "local t = delegate base : {}\n"
         "t.n += 5; t.n++\n"
         "return base.n + \" \" + (\"n\" in t) + \" \" + t.rawin(\"n\")",
         "16 true false"},
        {"array elements, by integer and by float index",
         "local a = [1, 2.5, \"s\", 4]\n"
         "a[0] += 10; a[1] *= 2.0; a[2] += 1; a[3]++; a[1.9] -= 1.0\n"
         "local post = a[0]++\n"
         "return a[0] + \" \" + a[1] + \" \" + a[2] + \" \" + a[3] + \" \" + post",
         "12 4 s1 5 11"},
        {"an array index past the end is an error, not an append",
         "local a = [1]\n"
         "try { a[1] += 1 } catch (e) { return e + \" \" + a.len() }",
         "the index '1' does not exist 1"},
        {"a result register shared with the object",
         "local t = { v = 3 }\n"
         "local x = t\n"
         "x = x.v += 2\n"
         "return x + \" \" + t.v",
         "5 5"},
    };
    for (const SScriptCase& c : cases)
        EXPECT_EQ(RunText(c.source), c.result) << c.what;
}

// Loop steps whose value depends on a jump inside them, next to the same
// kinds of expression in the other loops. trace gives up after 20 rounds, so
// a step that does not take effect fails the case instead of hanging it.
TEST_F(ScriptRun, LoopStepsWithJumpsTakeEffect)
{
    const SScriptCase cases[] = {
        {"?: counting down to null", "for (local x = 3; x != null; x = x > 0 ? x - 1 : null) trace(x)", "3 2 1 0 "},
        {"?: whose else branch computes", "for (local x = 0; x != null; x = x >= 2 ? null : x + 1) trace(x)", "0 1 2 "},
        {"nested ?:", "for (local x = 12; x != null; x = x == 0 ? null : x > 5 ? x - 5 : x - 1) trace(x)",
         "12 7 2 1 0 "},
        {"&&", "for (local i = 0, go = true; go; i++, go = i < 3 && go) trace(i)", "0 1 2 "},
        {"||", "for (local i = 0, stop = false; !stop; i++, stop = i >= 3 || stop) trace(i)", "0 1 2 "},
        {"a call with a ?: argument",
         "local id = function(v) { return v }\n"
         "for (local x = 2; x != null; x = id(x > 0 ? x - 1 : null)) trace(x)",
         "2 1 0 "},
        {"?: into a member", "local t = { n = 2 }\nfor (; t.n; t.n = t.n > 1 ? t.n - 1 : false) trace(t.n)", "2 1 "},
        {"a chained assignment", "local y = 0\nfor (local x = 0; y < 3; y = x = x + 1) trace(x)", "0 1 2 "},
        {"continue lands on a ?: step",
         "for (local x = 4; x != null; x = x > 0 ? x - 1 : null) { if (x % 2) continue; trace(x) }", "4 2 0 "},
        {"while with ?: in its test", "local x = 3\nwhile ((x = x > 0 ? x - 1 : null) != null) trace(x)", "2 1 0 "},
        {"do with ?: in its test", "local x = 3\ndo trace(x)\nwhile ((x = x > 0 ? x - 1 : null) != null)", "3 2 1 0 "},
        {"foreach over a ?: container", "local x = 1\nforeach (v in x > 0 ? [5, 6] : []) trace(v)", "5 6 "},
    };
    for (const SScriptCase& c : cases)
    {
        EXPECT_EQ(RunText("::out <- \"\"; ::rounds <- 0\n"
                          "function trace(v) { ::out += v + \" \"; if (++::rounds > 20) throw \"runaway\" }\n" +
                          std::string(c.source) + "\nreturn ::out"),
                  c.result)
            << c.what;
    }
}

TEST_F(ScriptRun, OperatorsOnLocals)
{
    EXPECT_EQ(RunText("local z = 7\n"
                      "z %= 4\n"
                      "local w = z++\n"
                      "local bits = (1 << 4) | 3 ^ 1 & 7\n"
                      "local t = { arr = 1 }\n"
                      "delete t.arr\n"
                      "return w + \" \" + z + \" \" + bits + \" \" + (\"arr\" in t) + \" \" + (-7 / 2) + \" \" +\n"
                      "  (1 > 2 || 3 <= 3)"),
              "3 4 18 false -3 true");
}

TEST_F(ScriptRun, EndlessRecursionIsACatchableStackOverflow)
{
    const struct
    {
        const char* what;
        const char* definition;
        const char* call;
    } cases[] = {
        {"plain call", "function f(n) { return f(n + 1) + 1 }", "f(0)"},
        {"method call", "class C { function m(n) { return this.m(n + 1) + 1 } }", "C().m(0)"},
        {"varargs", "function f(...) { return f(1, 2, 3) + vargc }", "f()"},
        {"default parameters", "function f(a, b = 2) { return f(a) + b }", "f(0)"},
        {"a try block in every frame", "function f(n) { try { return f(n + 1) + 1 } catch (e) { throw e } }", "f(0)"},
    };
    for (const auto& c : cases)
    {
        // The machine goes on after the error.
        EXPECT_EQ(RunText(std::string(c.definition) + "\nlocal caught = null\ntry { " + c.call +
                          " } catch (e) { caught = e }\n"
                          "return caught + \", then \" + (function(x) { return x * 2 })(21)"),
                  "stack overflow, then 42")
            << c.what;
        ExpectIdle();
    }
}

std::string GHandled;
SQInteger RecordError(HSQUIRRELVM v)
{
    const SQChar* text = "";
    sq_getstring(v, 2, &text);
    GHandled = text;
    return 0;
}

TEST_F(ScriptRun, UncaughtStackOverflowReachesTheErrorHandler)
{
    SQObjectPtr proto, result;
    ASSERT_TRUE(CompileText(vm, "function f() { return f() + 1 }\nreturn f()", proto));
    vm->_errorhandler = Native(RecordError);
    GHandled.clear();
    EXPECT_FALSE(Run(SQObjectPtr(SQClosure::Create(ss, _funcproto(proto))), {}, result, true));
    vm->_errorhandler.Null();
    EXPECT_EQ(LastError(), "stack overflow");
    EXPECT_EQ(GHandled, "stack overflow");
}

TEST_F(ScriptRun, ClassesThatConstructEachOtherStopAtTheNativeDepth)
{
    const char* classes = "class A {}\nclass B {}\nA.constructor <- B\nB.constructor <- A\n";
    EXPECT_EQ(RunText(std::string(classes) + "try { A() } catch (e) { return e }"), "Native stack overflow");

    // Called from native code.
    SQObjectPtr a, instance;
    ASSERT_TRUE(_table(vm->_roottable)->Get(Str("A"), a));
    vm->Push(vm->_roottable);
    EXPECT_FALSE(vm->Call(a, 1, vm->_top - 1, instance, SQFalse));
    vm->Pop(1);
    EXPECT_EQ(LastError(), "Native stack overflow");
    // The two classes hold each other.
    _class(a)->Finalize();
    _table(vm->_roottable)->Remove(Str("A"));
    _table(vm->_roottable)->Remove(Str("B"));
}

TEST_F(ScriptRun, UncaughtThrowFailsTheRunWithTheThrownValue)
{
    SQObjectPtr result;
    EXPECT_FALSE(RunSource("function f() { throw \"boom\" }\ntry { f() } catch (e) {}\nf()", result));
    EXPECT_EQ(LastError(), "boom");
}
} // namespace
