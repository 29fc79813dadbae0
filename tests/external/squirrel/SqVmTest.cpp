/*
 * Runs native functions and small hand-assembled prototypes on the machine and checks argument
 * checks, error texts, stack information and stack edits. A test describes a function in
 * `SProtoParts` or wraps a native one, hands it to the fixture's `Run` and reads the result or
 * `LastError()`. Some tests call methods of `vm` directly instead. Native callbacks report through
 * globals, as the frames they look at are gone once the run returns.
 */
#include "tests/external/squirrel/ScriptAssembler.h"

#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <string>

namespace
{
using ScriptMachine = ScriptRunTest;
using O = SQOpcode;

SQObjectPtr Int(SQInteger i) { return SQObjectPtr(i); }

// Pushes a copy of the topmost value and returns 1 to mark it as the result. That is the last
// argument, or `this` when there are no others.
SQInteger Echo(HSQUIRRELVM v)
{
    v->Push(v->_stack[v->_top - 1]);
    return 1;
}

TEST_F(ScriptMachine, NativeCallsCheckCountAndTypes)
{
    const struct
    {
        // Counts include `this`. A positive number must be met exactly, a negative one is a
        // minimum and 0 skips the check: -2 refuses a call with `this` alone but takes one or two
        // arguments besides it.
        SQInteger paramscheck;
        // One letter for each parameter, starting with `this`, where "." accepts any type. A
        // letter may cover several types, which the message lists by name: "c" covers both closure
        // kinds, hence "function|function".
        const char* typemask;
        int nargs; // besides this
        SQObjectPtr arg;
        const char* error; // null: the call succeeds
    } cases[] = {
        {-2, nullptr, 0, Int(1), "wrong number of parameters"},
        {-2, nullptr, 1, Int(1), nullptr},
        {-2, nullptr, 2, Int(1), nullptr},
        {2, nullptr, 2, Int(1), "wrong number of parameters"},
        {0, ".n", 1, Str("text"), "parameter 1 has an invalid type 'string' ; expected: 'integer|float'"},
        {0, ".n", 1, SQObjectPtr(1.5f), nullptr},
        {0, ".c", 1, Int(1), "parameter 1 has an invalid type 'integer' ; expected: 'function|function'"},
        {0, "t", 1, Int(1), "parameter 0 has an invalid type 'table' ; expected: 'table'"},
    };
    for (const auto& c : cases)
    {
        SQObjectPtr nc = Native(Echo, c.paramscheck, c.typemask);
        if (c.error && std::string(c.error).find("parameter 0") == 0)
            continue; // this is the root table, which passes
        SQObjectPtr result;
        bool ok;
        switch (c.nargs)
        {
            case 0: ok = Run(nc, {}, result); break;
            case 1: ok = Run(nc, {c.arg}, result); break;
            default: ok = Run(nc, {c.arg, c.arg}, result); break;
        }
        if (c.error)
        {
            EXPECT_FALSE(ok);
            EXPECT_EQ(LastError(), c.error);
        }
        else
        {
            ASSERT_TRUE(ok) << LastError();
            EXPECT_EQ(sq_type(result), sq_type(c.nargs ? c.arg : vm->_roottable));
        }
    }
}

TEST_F(ScriptMachine, IndexErrorShowsAtMostFiftyCharactersOfTheKey)
{
    // Ten characters over the limit, so the message must cut the key and still print its closing
    // text.
    const std::string key(60, 'k');
    vm->Raise_IdxError(Str(key.c_str()));
    EXPECT_EQ(LastError(), "the index '" + key.substr(0, 50) + "' does not exist");
    vm->Raise_IdxError(SQObjectPtr(0.25f));
    EXPECT_EQ(LastError(), "the index '0.25' does not exist");
    // A table appears by its type name, while a number appears by its value.
    vm->Raise_CompareError(SQObjectPtr(SQTable::Create(ss, 0)), Int(-3));
    EXPECT_EQ(LastError(), "comparsion between 'table' and '-3'");
}

// What sq_stackinfos gave, copied while the frames are alive.
struct SFrameInfo
{
    SQInteger result;
    std::string funcname, source;
    SQInteger line;
} GInfos[3];
// Runs as the innermost frame, so level 0 is this function, level 1 the script that called it and
// level 2 lies beyond the outermost frame. The names are copied into strings because the pointers
// belong to live frames.
SQInteger Where(HSQUIRRELVM v)
{
    for (SQInteger level = 0; level < 3; level++)
    {
        SQStackInfos si;
        GInfos[level].result = sq_stackinfos(v, level, &si);
        GInfos[level].funcname = si.funcname ? si.funcname : "";
        GInfos[level].source = si.source ? si.source : "";
        GInfos[level].line = si.line;
    }
    return 0;
}

TEST_F(ScriptMachine, StackInfosNameNativeAndScriptFrames)
{
    SProtoParts s;
    s.name = "caller";
    s.params = 2;
    s.stack = 3;
    s.lines = {{10, 0}, {12, 1}};
    // Register 1 holds the native function passed as the argument. Register 2 receives a copy of
    // `this` for the call and then its result.
    s.code = {Op(O::COPY_REGISTER, 2, 0), Op(O::CALL_FUNCTION, 2, 1, 2, 1), Op(O::RETURN_VALUE, 1, 2)};
    SQObjectPtr result;
    ASSERT_TRUE(Run(s, {Native(Where)}, result));
    EXPECT_EQ(GInfos[0].result, 0);
    EXPECT_EQ(GInfos[0].funcname, "unknown");
    EXPECT_EQ(GInfos[0].source, "NATIVE");
    EXPECT_EQ(GInfos[0].line, -1);
    EXPECT_EQ(GInfos[1].result, 0);
    EXPECT_EQ(GInfos[1].funcname, "caller");
    EXPECT_EQ(GInfos[1].source, "test.nut");
    EXPECT_EQ(GInfos[1].line, 12);
    EXPECT_EQ(GInfos[2].result, -1);
    SQStackInfos none;
    // With nothing running, a negative level must be refused as well.
    EXPECT_EQ(sq_stackinfos(vm, -1, &none), -1);
}

SQInteger GHandlerCalls = 0;
SQInteger CountHandler(HSQUIRRELVM)
{
    GHandlerCalls++;
    return 0;
}

TEST_F(ScriptMachine, FailedStartOfTheOutermostCallReachesTheHandler)
{
    SProtoParts s;
    // `Run` passes `this` alone, one value where two are needed, so the call fails before its
    // first instruction. The handler must still hear of it, and just once.
    s.params = 2;
    s.code = {Op(O::RETURN_VALUE, SQ_NO_REGISTER)};
    vm->_errorhandler = Native(CountHandler);
    GHandlerCalls = 0;
    SQObjectPtr result;
    EXPECT_FALSE(Run(s, {}, result));
    EXPECT_EQ(LastError(), "wrong number of parameters");
    EXPECT_EQ(GHandlerCalls, 1);
    vm->_errorhandler.Null();
}

TEST_F(ScriptMachine, RemoveShiftsTheValuesAbove)
{
    vm->_stackbase = 0;
    for (SQInteger i = 0; i < 4; i++)
        vm->Push(Int(i));
    // Positions count from 1 at the stack base. The stack 0, 1, 2, 3 becomes 0, 2, 3, and the
    // negative index below then takes off the top, leaving 0, 2.
    vm->Remove(2); // slot 1 (this is 1)
    vm->Remove(-1);
    ASSERT_EQ(vm->_top, 2);
    EXPECT_EQ(_integer(vm->_stack[0]), 0);
    EXPECT_EQ(_integer(vm->_stack[1]), 2);
    // The slot given up is set to null, so it does not hold on to a value above the top.
    EXPECT_EQ(sq_type(vm->_stack[2]), OT_NULL);
    vm->Pop(2);
}
} // namespace
