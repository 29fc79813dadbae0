// Typed reads, slots, containers, arrays and delegates through the sq_ interface.
#include "tests/external/squirrel/SqApiFixture.h"
#include "tests/external/squirrel/SqApiStackText.h"

#include <cmath>
#include <vector>

namespace
{

// [table {a = 1}]
void PushTableA(HSQUIRRELVM v)
{
    sq_newtable(v);
    sq_pushstring(v, "a", -1);
    sq_pushinteger(v, 1);
    sq_newslot(v, -3, SQFalse);
}

// [array [10, 20, 30]]
void PushArray3(HSQUIRRELVM v)
{
    sq_newarray(v, 0);
    for (int i = 1; i <= 3; i++)
    {
        sq_pushinteger(v, i * 10);
        sq_arrayappend(v, -2);
    }
}

SQInteger ArrayGet(HSQUIRRELVM v, SQInteger idx, SQInteger i)
{
    sq_pushinteger(v, i);
    sq_rawget(v, idx < 0 ? idx - 1 : idx);
    SQInteger r = -999;
    sq_getinteger(v, -1, &r);
    sq_poptop(v);
    return r;
}

} // namespace

TEST_F(SqApiTest, SlotAndContainerStackEffects)
{
    const std::vector<SStackCase> cases = {
        {"newslot needs three values",
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushstring(v, "k", -1);
         },
         [](HSQUIRRELVM v) { return sq_newslot(v, -2, SQFalse); }, -1, "table 'k'", "not enough params in the stack"},
        {"newslot null key",
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushnull(v);
             sq_pushinteger(v, 1);
         },
         [](HSQUIRRELVM v) { return sq_newslot(v, -3, SQFalse); }, -1, "table null 1", "null is not a valid key"},
        {"newslot on an array does nothing",
         [](HSQUIRRELVM v)
         {
             sq_newarray(v, 0);
             sq_pushstring(v, "k", -1);
             sq_pushinteger(v, 1);
         },
         [](HSQUIRRELVM v) { return sq_newslot(v, -3, SQFalse); }, 0, "array 'k' 1", nullptr},
        {"get replaces the key",
         [](HSQUIRRELVM v)
         {
             PushTableA(v);
             sq_pushstring(v, "a", -1);
         },
         [](HSQUIRRELVM v) { return sq_get(v, -2); }, 0, "table 1", nullptr},
        {"get of a missing key pops it",
         [](HSQUIRRELVM v)
         {
             PushTableA(v);
             sq_pushstring(v, "b", -1);
         },
         [](HSQUIRRELVM v) { return sq_get(v, -2); }, -1, "table", "the index doesn't exist"},
        {"get finds the default delegate",
         [](HSQUIRRELVM v)
         {
             PushArray3(v);
             sq_pushstring(v, "len", -1);
         },
         [](HSQUIRRELVM v) { return sq_get(v, -2); }, 0, "array native", nullptr},
        {"rawget skips the default delegate",
         [](HSQUIRRELVM v)
         {
             PushTableA(v);
             sq_pushstring(v, "len", -1);
         },
         [](HSQUIRRELVM v) { return sq_rawget(v, -2); }, -1, "table", "the index doesn't exist"},
        {"rawget on an integer",
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 3);
             sq_pushstring(v, "x", -1);
         },
         [](HSQUIRRELVM v) { return sq_rawget(v, -2); }, -1, "3",
         "rawget works only on array/table/instance and class"},
        {"set of a missing key pops both",
         [](HSQUIRRELVM v)
         {
             PushTableA(v);
             sq_pushstring(v, "zz", -1);
             sq_pushinteger(v, 2);
         },
         [](HSQUIRRELVM v) { return sq_set(v, -3); }, -1, "table", "the index 'zz' does not exist"},
        {"set of an existing key",
         [](HSQUIRRELVM v)
         {
             PushTableA(v);
             sq_pushstring(v, "a", -1);
             sq_pushinteger(v, 2);
         },
         [](HSQUIRRELVM v) { return sq_set(v, -3); }, 0, "table", nullptr},
        {"rawset null key keeps both",
         [](HSQUIRRELVM v)
         {
             PushTableA(v);
             sq_pushnull(v);
             sq_pushinteger(v, 2);
         },
         [](HSQUIRRELVM v) { return sq_rawset(v, -3); }, -1, "table null 2", "null key"},
        {"rawset array out of range",
         [](HSQUIRRELVM v)
         {
             PushArray3(v);
             sq_pushinteger(v, 9);
             sq_pushinteger(v, 2);
         },
         [](HSQUIRRELVM v) { return sq_rawset(v, -3); }, -1, "array", "the index '9' does not exist"},
        {"rawset on a string",
         [](HSQUIRRELVM v)
         {
             sq_pushstring(v, "s", -1);
             sq_pushinteger(v, 0);
             sq_pushinteger(v, 2);
         },
         [](HSQUIRRELVM v) { return sq_rawset(v, -3); }, -1, "'s'",
         "rawset works only on array/table/class and instance"},
        {"deleteslot with value",
         [](HSQUIRRELVM v)
         {
             PushTableA(v);
             sq_pushstring(v, "a", -1);
         },
         [](HSQUIRRELVM v) { return sq_deleteslot(v, -2, SQTrue); }, 0, "table 1", nullptr},
        {"deleteslot on an array",
         [](HSQUIRRELVM v)
         {
             sq_newarray(v, 0);
             sq_pushstring(v, "a", -1);
         },
         [](HSQUIRRELVM v) { return sq_deleteslot(v, -2, SQTrue); }, -1, "array 'a'",
         "wrong argument type, expected 'table' got 'array'"},
        {"rawdeleteslot keeps the key without the flag",
         [](HSQUIRRELVM v)
         {
             PushTableA(v);
             sq_pushstring(v, "a", -1);
         },
         [](HSQUIRRELVM v)
         {
             sq_rawdeleteslot(v, -2, SQFalse);
             return sq_getsize(v, -2);
         },
         0, "table 'a'", nullptr},
        {"rawdeleteslot of an absent key",
         [](HSQUIRRELVM v)
         {
             PushTableA(v);
             sq_pushstring(v, "q", -1);
         },
         [](HSQUIRRELVM v) { return sq_rawdeleteslot(v, -2, SQTrue); }, 0, "table null", nullptr},
        {"exist leaves the key",
         [](HSQUIRRELVM v)
         {
             PushTableA(v);
             sq_pushstring(v, "a", -1);
         },
         [](HSQUIRRELVM v) { return SQInteger(sq_exist(v, -2)); }, 1, "table 'a'", nullptr},
        {"clear on an integer", [](HSQUIRRELVM v) { sq_pushinteger(v, 1); },
         [](HSQUIRRELVM v) { return sq_clear(v, -1); }, -1, "1", "clear only works on table and array"},
        {"arrayinsert at the size appends",
         [](HSQUIRRELVM v)
         {
             PushArray3(v);
             sq_pushinteger(v, 40);
         },
         [](HSQUIRRELVM v)
         {
             sq_arrayinsert(v, -2, 3);
             return ArrayGet(v, -1, 3);
         },
         40, "array", nullptr},
        {"arrayinsert past the size pops the value",
         [](HSQUIRRELVM v)
         {
             PushArray3(v);
             sq_pushinteger(v, 40);
         },
         [](HSQUIRRELVM v) { return sq_arrayinsert(v, -2, 4); }, -1, "array", "index out of range"},
        {"arrayappend needs two values", [](HSQUIRRELVM v) { sq_newarray(v, 0); },
         [](HSQUIRRELVM v) { return sq_arrayappend(v, -1); }, -1, "array", "not enough params in the stack"},
        {"arraypop pushes the value", PushArray3, [](HSQUIRRELVM v) { return sq_arraypop(v, -1, SQTrue); }, 0,
         "array 30", nullptr},
        {"arraypop of an empty array", [](HSQUIRRELVM v) { sq_newarray(v, 0); },
         [](HSQUIRRELVM v) { return sq_arraypop(v, -1, SQTrue); }, -1, "array", "empty array"},
        {"arrayresize negative", PushArray3, [](HSQUIRRELVM v) { return sq_arrayresize(v, -1, -1); }, -1, "array",
         "negative size"},
        {"arrayremove out of range", PushArray3, [](HSQUIRRELVM v) { return sq_arrayremove(v, -1, 3); }, -1, "array",
         "index out of range"},
        {"arrayremove shifts down", PushArray3,
         [](HSQUIRRELVM v)
         {
             sq_arrayremove(v, -1, 0);
             return ArrayGet(v, -1, 0);
         },
         20, "array", nullptr},
        {"arrayreverse", PushArray3,
         [](HSQUIRRELVM v)
         {
             sq_arrayreverse(v, -1);
             return ArrayGet(v, -1, 0);
         },
         30, "array", nullptr},
        {"setdelegate with an integer names the table",
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushinteger(v, 1);
         },
         [](HSQUIRRELVM v) { return sq_setdelegate(v, -2); }, -1, "table 1", "unexpected type table"},
        {"setdelegate cycle",
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_push(v, -1);
         },
         [](HSQUIRRELVM v) { return sq_setdelegate(v, -2); }, -1, "table table", "delagate cycle"},
        {"setdelegate pops the delegate",
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_newtable(v);
         },
         [](HSQUIRRELVM v) { return sq_setdelegate(v, -2); }, 0, "table", nullptr},
        {"getdelegate of none", [](HSQUIRRELVM v) { sq_newtable(v); },
         [](HSQUIRRELVM v) { return sq_getdelegate(v, -1); }, 0, "table null", nullptr},
        {"getdelegate of an array", [](HSQUIRRELVM v) { sq_newarray(v, 0); },
         [](HSQUIRRELVM v) { return sq_getdelegate(v, -1); }, -1, "array", "wrong type"},
        {"default delegate of bool", [](HSQUIRRELVM) {},
         [](HSQUIRRELVM v) { return sq_getdefaultdelegate(v, OT_BOOL); }, -1, "",
         "the type doesn't have a default delegate"},
        {"getsize of an integer", [](HSQUIRRELVM v) { sq_pushinteger(v, 1); },
         [](HSQUIRRELVM v) { return sq_getsize(v, -1); }, -1, "1", "unexpected type integer"},
        {"clone of a string", [](HSQUIRRELVM v) { sq_pushstring(v, "s", -1); },
         [](HSQUIRRELVM v) { return sq_clone(v, -1); }, -1, "'s'", "unexpected type string"},
        {"getstring of an integer", [](HSQUIRRELVM v) { sq_pushinteger(v, 1); },
         [](HSQUIRRELVM v)
         {
             const SQChar* s;
             return sq_getstring(v, -1, &s);
         },
         -1, "1", "wrong argument type, expected 'string' got '1'"},
    };
    CheckStackCases(cases);
}

TEST_F(SqApiTest, TypedReadsConvertNumbersAndLeaveTheErrorAlone)
{
    SQInteger i = 0;
    SQFloat f = 0;
    sq_pushfloat(vm, 3.99f);
    sq_pushfloat(vm, -3.99f);
    sq_pushstring(vm, "x", -1);
    sq_pushinteger(vm, 2);
    EXPECT_EQ(sq_getinteger(vm, 1, &i), 0);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(sq_getinteger(vm, 2, &i), 0);
    EXPECT_EQ(i, -3);
    sq_throwerror(vm, "before");
    EXPECT_EQ(sq_getinteger(vm, 3, &i), -1);
    EXPECT_EQ(sq_getfloat(vm, 3, &f), -1);
    SQBool b;
    EXPECT_EQ(sq_getbool(vm, 4, &b), -1);
    EXPECT_EQ(LastError(), "before");
    EXPECT_EQ(sq_getfloat(vm, 4, &f), 0);
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(sq_gettype(vm, 4), OT_INTEGER);
    sq_settop(vm, 0);
}

TEST_F(SqApiTest, ToBoolAndIsEqualFollowFalsenessAndPayloads)
{
    struct SBoolCase
    {
        std::function<void(HSQUIRRELVM)> push;
        SQBool expected;
    };
    const std::vector<SBoolCase> cases = {
        {sq_pushnull, 0},
        {[](HSQUIRRELVM v) { sq_pushinteger(v, 0); }, 0},
        {[](HSQUIRRELVM v) { sq_pushbool(v, 0); }, 0},
        {[](HSQUIRRELVM v) { sq_pushfloat(v, 0.0f); }, 0},
        {[](HSQUIRRELVM v) { sq_pushfloat(v, -0.0f); }, 0},
        {[](HSQUIRRELVM v) { sq_pushfloat(v, NAN); }, 1},
        {[](HSQUIRRELVM v) { sq_pushstring(v, "", -1); }, 1},
        {sq_newtable, 1},
        {[](HSQUIRRELVM v) { sq_pushinteger(v, -1); }, 1},
    };
    for (size_t n = 0; n < cases.size(); n++)
    {
        cases[n].push(vm);
        SQBool b = 7;
        sq_tobool(vm, -1, &b);
        EXPECT_EQ(b, cases[n].expected) << "case " << n;
        sq_poptop(vm);
    }

    SQObject a, c;
    sq_pushinteger(vm, 1);
    sq_pushfloat(vm, 1.0f);
    sq_getstackobj(vm, 1, &a);
    sq_getstackobj(vm, 2, &c);
    EXPECT_EQ(sq_isequal(vm, &a, &c), 1u);
    sq_pushfloat(vm, 0.0f);
    sq_pushfloat(vm, -0.0f);
    sq_getstackobj(vm, 3, &a);
    sq_getstackobj(vm, 4, &c);
    EXPECT_EQ(sq_isequal(vm, &a, &c), 0u);
    sq_newtable(vm);
    sq_newtable(vm);
    sq_getstackobj(vm, 5, &a);
    sq_getstackobj(vm, 6, &c);
    EXPECT_EQ(sq_isequal(vm, &a, &c), 0u);
    EXPECT_EQ(sq_isequal(vm, &a, &a), 1u);
    sq_settop(vm, 0);
    sq_pushinteger(vm, 1);
    sq_pushinteger(vm, 2);
    EXPECT_GT(sq_cmp(vm), 0);
    sq_settop(vm, 0);
}

TEST_F(SqApiTest, NextWalksEveryEntryThenEnds)
{
    sq_newtable(vm);
    sq_pushnull(vm);
    sq_reseterror(vm);
    EXPECT_EQ(sq_next(vm, -2), -1);
    EXPECT_EQ(sq_gettype(vm, -1), OT_NULL) << "an end sets no message";
    sq_getlasterror(vm);
    EXPECT_EQ(sq_gettype(vm, -1), OT_NULL);
    sq_settop(vm, 0);

    PushArray3(vm);
    sq_pushnull(vm);
    SQInteger sum = 0, keys = 0;
    while (sq_next(vm, -2) == 0)
    {
        SQInteger k, val;
        sq_getinteger(vm, -2, &k);
        sq_getinteger(vm, -1, &val);
        keys += k;
        sum += val;
        sq_pop(vm, 2);
    }
    EXPECT_EQ(sum, 60);
    EXPECT_EQ(keys, 3);
    EXPECT_EQ(sq_gettop(vm), 2) << "only the array and the iterator stay";
    sq_settop(vm, 0);

    ASSERT_TRUE(Run("return (function() { yield 1; })();"));
    sq_pushnull(vm);
    EXPECT_EQ(sq_next(vm, -2), -1);
    EXPECT_EQ(LastError(), "cannot iterate a generator");
    sq_settop(vm, 0);
}

// Storage is not visible through the interface; popping, removing and
// resizing after a shrink must still keep every element.
TEST_F(SqApiTest, ShrinkingArraysKeepTheirElements)
{
    EXPECT_EQ(Eval("(function() { local a = array(64, 1); a.resize(17); a.pop(); a.append(2); a.remove(0); "
                   "return [a.len(), a[0], a[15]]; })()"),
              "[16,1,2]");
    EXPECT_EQ(Eval("(function() { local a = array(20, 3); a.resize(5); a.pop(); return a; })()"), "[3,3,3,3]");
}

TEST_F(SqApiTest, DefaultDelegatesAreSharedPerTypeFamily)
{
    SQObject a, b;
    sq_getdefaultdelegate(vm, OT_INTEGER);
    sq_getdefaultdelegate(vm, OT_FLOAT);
    sq_getstackobj(vm, 1, &a);
    sq_getstackobj(vm, 2, &b);
    EXPECT_EQ(sq_isequal(vm, &a, &b), 1u);
    sq_getdefaultdelegate(vm, OT_CLOSURE);
    sq_getdefaultdelegate(vm, OT_NATIVECLOSURE);
    sq_getstackobj(vm, 3, &a);
    sq_getstackobj(vm, 4, &b);
    EXPECT_EQ(sq_isequal(vm, &a, &b), 1u);
    sq_settop(vm, 0);
}
