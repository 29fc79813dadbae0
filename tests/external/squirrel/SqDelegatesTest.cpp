// The default delegates' methods of every built-in type, as scripts see them.
#include "tests/external/squirrel/SqApiFixture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The raw methods look at the table's own slots and skip the delegate: rawin("len") is false and
// rawget("len") fails, although len() itself can be called. A negative slice index counts from the
// end, so slice(1, -1) of four elements covers indexes 1 and 2. An array slice may begin before
// the array: -6 + 4 gives -2, and the two places before index 0 come out as null.
TEST_F(SqApiTest, TableAndArrayDelegates)
{
    // Each case pairs an expression with its printed result, or with "error: " and the message.
    // insert accepts an index equal to the length, which appends, and cuts 1.7 down to 1. For
    // sort, a thrown string comes through as the error, while a thrown number or a result that is
    // not a number becomes "compare func failed". A failed sort of ["b", 1] leaves the elements
    // where they were, and a compare function that grows the array being sorted ends the sort with
    // an error.
    const std::vector<SScriptCase> cases = {
        {"{a = 1, b = 2}.len()", "2"},
        {"{a = 1}.rawget(\"a\")", "1"},
        {"{a = 1}.rawget(\"len\")", "error: the index doesn't exist"},
        {"(function() { local t = {}; t.rawset(\"k\", 3); return t.k; })()", "3"},
        {"(function() { local t = {k = 1}; t.rawset(\"k\", 3); return t.k; })()", "3"},
        {"(function() { local t = {}; for (local i = 0; i < 4; i++) t.rawset(i, i); return t.len(); })()", "4"},
        {"{}.rawset(null, 1)", "error: null key"},
        {"{a = 1}.rawdelete(\"a\")", "1"},
        {"{a = 1}.rawdelete(\"zz\")", "null"},
        {"{a = 1}.rawin(\"a\")", "true"},
        {"{a = 1}.rawin(\"len\")", "false"},
        {"(function() { local t = {a = 1}; t.clear(); return t.len(); })()", "0"},
        {"type({}.weakref())", "\"weakref\""},
        // arrays
        {"(function() { local a = [1]; a.append(2); a.push(3); return a; })()", "[1,2,3]"},
        {"(function() { local a = [1]; a.extend([2, 3]); return a; })()", "[1,2,3]"},
        {"[1, 2].pop()", "2"},
        {"[].pop()", "error: empty array"},
        {"(function() { local a = [1, 2]; local t = a.top(); return [t, a.len()]; })()", "[2,2]"},
        {"[].top()", "error: top() on a empty array"},
        {"(function() { local a = [1, 2, 3]; a.insert(3, 4); return a; })()", "[1,2,3,4]"},
        {"(function() { local a = [1, 2, 3]; a.insert(1.7, 9); return a; })()", "[1,9,2,3]"},
        {"[1, 2, 3].insert(5, 0)", "error: index out of range"},
        {"[1, 2, 3].insert(-1, 0)", "error: index out of range"},
        {"[1, 2, 3].remove(1)", "2"},
        {"[1, 2, 3].remove(3)", "error: idx out of range"},
        {"(function() { local a = [1]; a.resize(3, 7); return a; })()", "[1,7,7]"},
        {"(function() { local a = [1, 2, 3]; a.resize(1); return a; })()", "[1]"},
        {"[1].resize(-1)", "error: negative size"},
        {"(function() { local a = [1, 2, 3]; a.reverse(); return a; })()", "[3,2,1]"},
        {"(function() { local a = [1, 2]; a.clear(); return a; })()", "[]"},
        // sort
        {"(function() { local a = [3, 1, 2]; a.sort(); return a; })()", "[1,2,3]"},
        {"(function() { local a = [3, 1, 2]; a.sort(function(a, b) { return b - a; }); return a; })()", "[3,2,1]"},
        {"(function() { local a = [\"b\", 1]; try { a.sort(); } catch (e) { return [e, a]; } })()",
         "[\"comparsion between '1' and 'b'\",[\"b\",1]]"},
        {"[3, 1, 2].sort(function(a, b) { return 1; })", "error: Invalid qsort, probably compare function defect"},
        {"(function() { local a = [1, 2]; a.sort(function(a, b) { return -1; }); return a; })()", "[2,1]"},
        {"[2, 1].sort(function(a, b) { throw \"cmp\"; })", "error: cmp"},
        {"[2, 1].sort(function(a, b) { throw 5; })", "error: compare func failed"},
        {"[2, 1].sort(function(a, b) { return \"x\"; })", "error: compare func failed"},
        {"(function() { local a = [3, 2, 1]; a.sort(function(x, y) : (a) { a.push(0); return x - y; }); })()",
         "error: array resized by the compare function"},
        {"(function() { local a = []; a.sort(); local b = [5]; b.sort(); return [a, b]; })()", "[[],[5]]"},
        // slice
        {"[1, 2, 3, 4].slice(1, -1)", "[2,3]"},
        {"[1, 2, 3, 4].slice(-2)", "[3,4]"},
        {"[1, 2, 3, 4].slice()", "[1,2,3,4]"},
        {"[1, 2, 3, 4].slice(3, 1)", "error: wrong indexes"},
        {"[1, 2, 3, 4].slice(0, 5)", "error: slice out of range"},
        {"[1, 2, 3, 4].slice(-6, 2)", "[null,null,1,2]"},
        // findfirst / findlast
        {"[1, 2.0, \"2\", 2].findfirst(2)", "1"},
        {"[1, 2.0, \"2\", 2].findlast(2)", "3"},
        {"[1, 2.0, \"2\", 2].findfirst(\"2\")", "2"},
        {"[].findfirst(0)", "-1"},
        {"[1, 2].findlast(7)", "-1"},
        // weak references in arrays: remove reads, pop takes as stored
        {"(function() { local t = {}; local a = [t.weakref()]; return type(a.remove(0)); })()", "\"table\""},
        {"(function() { local t = {}; local a = [t.weakref()]; return type(a.pop()); })()", "\"weakref\""},
    };
    EXPECT_SCRIPT_CASES(cases);
}

namespace
{

// A compare function that notes how deep in the native stack each comparison
// runs: the sort's own recursion is the only part that changes between calls.
uintptr_t GLowestCompare = 0;
// Has to grow from zero under std::max, so the pair describes a range only after the first
// comparison has run.
uintptr_t GHighestCompare = 0;

// Slot 1 of a native call holds the environment, so the two elements are read from slots 2 and 3.
// Returning 1 tells the machine that one pushed value is the result; its sign gives ascending
// order.
SQInteger CompareNotingDepth(HSQUIRRELVM v)
{
    // The address of a local shows where this call's frame lies on the native stack.
    const char here = 0;
    const uintptr_t at = reinterpret_cast<uintptr_t>(&here);
    // Zero means that nothing has been recorded yet. Without this test std::min would keep the
    // zero, and the measured span would be a whole address instead of a distance.
    GLowestCompare = GLowestCompare ? std::min(GLowestCompare, at) : at;
    GHighestCompare = std::max(GHighestCompare, at);
    SQInteger a = 0, b = 0;
    sq_getinteger(v, 2, &a);
    sq_getinteger(v, 3, &b);
    sq_pushinteger(v, a - b);
    return 1;
}

} // namespace

// Sorted input partitions into an empty side and the rest on every step; a
// recursion into the rest would go a frame deeper per element (600 frames,
// tens of kilobytes), looping on it keeps every comparison at one depth.
TEST_F(SqApiTest, SortedInputOfManyElementsDoesNotRecurseDeeply)
{
    // The root table stays below the key and the closure while they are pushed, which is why
    // sq_newslot finds it at -3. sq_newslot takes the key and the value off the stack, and the
    // final pop removes the table, leaving the stack as it was.
    sq_pushroottable(vm);
    sq_pushstring(vm, "cmp", -1);
    sq_newclosure(vm, CompareNotingDepth, 0);
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
    // The loop fills the array with its own indexes, so the input is already in order; the first
    // and last elements show that sorting kept it so.
    EXPECT_EQ(Eval("(function() { local a = array(600); foreach (i, v in a) a[i] = i; a.sort(cmp); "
                   "return [a[0], a[599]]; })()"),
              "[0,599]");
    // Spread over 600 nested levels, 4096 bytes would leave less than 7 bytes for a frame, so a
    // recursion per element cannot stay below this limit.
    EXPECT_LT(GHighestCompare - GLowestCompare, 4096u);
}

// String slices are stricter than array slices: "hello".slice(-7, 2) starts at 5 - 7 = -2 and
// fails instead of filling up with nulls. find gives null, not -1, when there is no match, and
// also for a negative start.
TEST_F(SqApiTest, StringAndNumberDelegates)
{
    // Conversion from text reads a leading number and ignores what follows it, so " 42abc" gives
    // 42, and "1e3" gives 1 because the exponent is not read. Text without a number is an error.
    // tochar keeps the low byte: 321 is 256 + 65 and gives "A", the same as 65. weakref on a
    // number gives back the number itself.
    const std::vector<SScriptCase> cases = {
        {"\"hello\".len()", "5"},
        {"\"hello\".slice(1, 3)", "\"el\""},
        {"\"hello\".slice(-3)", "\"llo\""},
        {"\"hello\".slice(-7, 2)", "error: slice out of range"},
        {"\"hello\".slice(3, 1)", "error: wrong indexes"},
        {"\"hello\".slice(0, 6)", "error: slice out of range"},
        {"\"hello\".find(\"l\")", "2"},
        {"\"hello\".find(\"l\", 3)", "3"},
        {"\"hello\".find(\"x\")", "null"},
        {"\"hello\".find(\"\", 5)", "null"},
        {"\"hello\".find(\"h\", -1)", "null"},
        {"\"\".find(\"\")", "null"},
        {"\"aBc1\".toupper() + \"aBc1\".tolower()", "\"ABC1abc1\""},
        {"\" 42abc\".tointeger()", "42"},
        {"\"3.9\".tointeger()", "3"},
        {"\"1e3\".tofloat()", "1"},
        {"\"2.5\".tofloat()", "2.5"},
        {"\"abc\".tointeger()", "error: cannot convert the string"},
        {"\"s\".tostring()", "\"s\""},
        // numbers and bools
        {"(65).tochar()", "\"A\""},
        {"(321).tochar()", "\"A\""},
        {"true.tochar().len()", "1"},
        {"true.tochar()[0]", "1"},
        {"(65.9).tochar()", "\"A\""},
        {"(-2.7).tointeger()", "-2"},
        {"(3).tofloat() / 2", "1.5"},
        {"true.tointeger() + false.tofloat()", "1"},
        {"(12).tostring()", "\"12\""},
        {"(5).weakref()", "5"},
    };
    EXPECT_SCRIPT_CASES(cases);
}

// call and pcall take the environment as their first argument, and acall and pacall take it as the
// first array element, so [{k = 1}, 2, 3] gives 1 + 2 + 3 = 6. getinfos counts the environment
// too: "this" heads the parameter names, and the paramscheck of print is 2 for its single
// argument.
TEST_F(SqApiTest, ClosureGeneratorClassInstanceAndWeakrefDelegates)
{
    // instance() creates an object without running the constructor, which would throw here.
    // Passing null to setattributes or getattributes addresses the class itself instead of a
    // member, and setting returns the former value. The generator needs two resumes to die: the
    // first stops at the yield and the second runs off the end. A weak reference to a table that
    // nothing else holds gives null from ref().
    const std::vector<SScriptCase> cases = {
        {"(function(a) { return this.k + a; }).call({k = 1}, 2)", "3"},
        {"(function(a) { throw \"x\" + a; }).pcall(null, 2)", "error: x2"},
        {"(function(a, b) { return this.k + a + b; }).acall([{k = 1}, 2, 3])", "6"},
        {"(function() { throw \"p\"; }).pacall([null])", "error: p"},
        {"(function() { local env = {v = 4}; return (function() { return this.v; }).bindenv(env)(); })()", "4"},
        // a bound function called through a local, as a plain call and as a tail call (its
        // environment kept by an outer local: the tail call drops the caller's own)
        {"(function() { local env = {v = 4}; local f = (function(a) { return this.v + a; }).bindenv(env);"
         " local r = f(1); return r; })()",
         "5"},
        {"(function() { local env = {v = 4};"
         " local g = function(e) { local f = (function(a) { return this.v + a; }).bindenv(e); return f(2); };"
         " local r = g(env); return r; })()",
         "6"},
        {"(function() {}).bindenv([])", "error: parameter 1 has an invalid type 'array' ; expected: "
                                        "'table|class|instance'"},
        {"(function(a, b = 5) {}).getinfos().parameters", "[\"this\",\"a\",\"b\"]"},
        {"(function(a, b = 5) {}).getinfos().defaults.b", "5"},
        {"(function(a, b = 5) {}).getinfos().varargs", "false"},
        {"(function(a, ...) {}).getinfos().parameters", "[\"this\",\"a\",\"...\"]"},
        {"(function(a, ...) {}).getinfos().varargs", "true"},
        {"(function() {}).getinfos().native", "false"},
        {"print.getinfos().native", "true"},
        {"print.getinfos().name", "\"print\""},
        {"print.getinfos().paramscheck", "2"},
        {"print.getinfos().typecheck", "null"},
        {"array.getinfos().typecheck.len()", "2"},
        // generators
        {"(function() { local g = (function() { yield 1; })(); local s = g.getstatus(); resume g; resume g; "
         "return s + g.getstatus(); })()",
         "\"suspendeddead\""},
        // classes and instances
        {"(function() { class A { x = 1 } return A.rawin(\"x\"); })()", "true"},
        {"(function() { class A { x = 1 } return A.rawin(\"y\"); })()", "false"},
        {"(function() { class A { x = 1 } return A.getbase(); })()", "null"},
        {"(function() { class A {} class B extends A {} return B.getbase() == A; })()", "true"},
        {"(function() { class A { constructor() { throw \"no\"; } } return type(A.instance()); })()", "\"instance\""},
        {"(function() { class A { x = 1 } local i = A(); return [i.getclass() == A, i.rawin(\"x\")]; })()",
         "[true,true]"},
        {"(function() { class A { </ n = 2 /> x = 1 } return A.getattributes(\"x\").n; })()", "2"},
        {"(function() { class A { x = 1 } return A.getattributes(\"zz\"); })()", "error: wrong index"},
        {"(function() { class A { x = 1 } local old = A.setattributes(null, 7); return [old, "
         "A.getattributes(null)]; })()",
         "[null,7]"},
        // weak references
        {"(function() { local t = {a = 3}; return t.weakref().ref().a; })()", "3"},
        {"(function() { local w = {}.weakref(); return w.ref(); })()", "null"},
    };
    EXPECT_SCRIPT_CASES(cases);
}

TEST_F(SqApiTest, ThreadsCallSuspendWakeUpAndReportStatus)
{
    // A value crosses in both directions. call(4) runs the body up to suspend, which hands 40 to
    // the caller; wakeup(7) makes suspend return 7 inside the thread. The body logs that 7 before
    // it returns 8, so 7 stands ahead of 8 in the log. After returning, the thread is idle again
    // and not dead.
    const char* prelude = R"(
        local log = [];
        local t = newthread(function(a) : (log) {
            local w = suspend(a * 10);
            log.append(w);
            return w + 1;
        });
        log.append(t.getstatus());
        log.append(t.call(4));
        log.append(t.getstatus());
        log.append(t.wakeup(7));
        log.append(t.getstatus());
    )";
    EXPECT_EQ(Eval("log", prelude), "[\"idle\",40,\"suspended\",7,8,\"idle\"]");
    // A thread that has not been called has no suspend to return from, so wakeup is refused.
    EXPECT_EQ(Eval("newthread(print).wakeup()"), "error: cannot wakeup a idle thread");
    // An error that the thread does not catch continues in the script that called it.
    EXPECT_EQ(Eval("newthread(function() { throw \"inner\"; }).call()"), "error: inner");
    EXPECT_EQ(Eval("newthread(function() { return getroottable() == ::getroottable(); }).call()"), "true");
    // A native function gets a thread of its own.
    EXPECT_EQ(Eval("newthread(type).call(3)"), "\"integer\"");
}
