#include "tests/external/squirrel/ScriptAssembler.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqclass.h"
#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqtable.h"
#include "external/squirrel/squirrel/squserdata.h"

#include <cstdio>
#include <string>

namespace
{
using ScriptObjectOps = ScriptRunTest;

SQObjectPtr Int(SQInteger i) { return SQObjectPtr(i); }

std::string Text(const SQObjectPtr& o) { return sq_type(o) == OT_STRING ? _stringval(o) : GetTypeName(o); }

TEST_F(ScriptObjectOps, StringAndArrayIndexing)
{
    const SQObjectPtr abc = Str("abc"), high = Str("\xE9");
    const struct
    {
        SQObjectPtr self, key;
        bool found;
        SQInteger value;
    } cases[] = {
        {abc, Int(-1), true, 99},           {abc, Int(3), false, 0},   {abc, Int(-3), false, 0},
        {abc, SQObjectPtr(1.9f), true, 98}, {high, Int(0), true, -23},
    };
    for (const auto& c : cases)
    {
        SQObjectPtr dest;
        EXPECT_EQ(vm->Get(c.self, c.key, dest, false, false), c.found) << Text(c.key);
        if (c.found)
        {
            EXPECT_EQ(_integer(dest), c.value);
        }
        EXPECT_EQ(vm->Exist(c.self, c.key), c.found);
    }

    SQObjectPtr target(SQTable::Create(ss, 0));
    SQObjectPtr arr(SQArray::Create(ss, 2));
    _array(arr)->_values[0] = SQObjectPtr(_table(target)->GetWeakRef(OT_TABLE));
    SQObjectPtr dest;
    ASSERT_TRUE(vm->Get(arr, Int(0), dest, false, false));
    EXPECT_EQ(sq_type(dest), OT_TABLE) << "a weakref element reads as its referent";
    EXPECT_FALSE(vm->Get(arr, Int(2), dest, false, false));
    EXPECT_FALSE(vm->Set(arr, Int(2), Int(1), false));
    EXPECT_TRUE(vm->Set(arr, SQObjectPtr(1.5f), Int(1), false));
    EXPECT_EQ(_integer(_array(arr)->_values[1]), 1);
    EXPECT_FALSE(vm->Set(arr, Str("x"), Int(1), false));
    EXPECT_EQ(LastError(), "indexing array with string");
    EXPECT_FALSE(vm->Set(Int(1), Str("x"), Int(1), false));
    EXPECT_EQ(LastError(), "trying to set 'integer'");
}

TEST_F(ScriptObjectOps, TablesReachThroughTheirDelegate)
{
    SQObjectPtr del(SQTable::Create(ss, 0)), t(SQTable::Create(ss, 0));
    _table(del)->NewSlot(Str("k"), Int(1));
    _table(t)->SetDelegate(_table(del));

    SQObjectPtr dest;
    ASSERT_TRUE(vm->Get(t, Str("k"), dest, true, false));
    EXPECT_EQ(_integer(dest), 1);
    EXPECT_TRUE(vm->Exist(t, Str("k")));
    ASSERT_TRUE(vm->Set(t, Str("k"), Int(2), false));
    EXPECT_FALSE(_table(t)->Get(Str("k"), dest)) << "assignment replaces the value in the delegate";
    ASSERT_TRUE(_table(del)->Get(Str("k"), dest));
    EXPECT_EQ(_integer(dest), 2);
    ASSERT_TRUE(vm->NewSlot(t, Str("k"), Int(3), false));
    ASSERT_TRUE(_table(t)->Get(Str("k"), dest));
    EXPECT_EQ(_integer(dest), 3);

    EXPECT_FALSE(vm->NewSlot(t, _null_, Int(1), false));
    EXPECT_EQ(LastError(), "null cannot be used as index");
    EXPECT_FALSE(vm->NewSlot(Int(1), Str("k"), Int(1), false));
    EXPECT_EQ(LastError(), "indexing integer with string");

    SQObjectPtr removed;
    ASSERT_TRUE(vm->DeleteSlot(t, Str("k"), removed));
    EXPECT_EQ(_integer(removed), 3);
    EXPECT_FALSE(vm->DeleteSlot(t, Str("gone"), removed));
    EXPECT_EQ(LastError(), "the index 'gone' does not exist");
    EXPECT_FALSE(vm->DeleteSlot(Int(1), Str("k"), removed));
    EXPECT_EQ(LastError(), "attempt to delete a slot from a integer");
    _table(t)->SetDelegate(nullptr);
}

SQInteger GNewSlotCalls = 0;
SQInteger CountNewSlot(HSQUIRRELVM)
{
    GNewSlotCalls++;
    return 0;
}
SQInteger AnswerFalse(HSQUIRRELVM v)
{
    v->Push(_false_);
    return 1;
}
SQInteger AnswerSeven(HSQUIRRELVM v)
{
    v->Push(SQObjectPtr(SQInteger(7)));
    return 1;
}

TEST_F(ScriptObjectOps, MetamethodsAnswerWhereTheDirectAccessMisses)
{
    SQObjectPtr del(SQTable::Create(ss, 0)), t(SQTable::Create(ss, 0));
    _table(del)->NewSlot(Str("_newslot"), Native(CountNewSlot));
    _table(t)->SetDelegate(_table(del));
    _table(t)->NewSlot(Str("present"), Int(1));
    GNewSlotCalls = 0;
    EXPECT_TRUE(vm->NewSlot(t, Str("present"), Int(2), false));
    EXPECT_TRUE(vm->NewSlot(t, Str("fresh"), Int(2), false));
    EXPECT_EQ(GNewSlotCalls, 1) << "_newslot only for keys the table does not hold";
    SQObjectPtr dest;
    EXPECT_FALSE(_table(t)->Get(Str("fresh"), dest));

    SQObjectPtr cls(SQClass::Create(ss, nullptr));
    _class(cls)->NewSlot(ss, Str("_in"), Native(AnswerFalse), false);
    _class(cls)->NewSlot(ss, Str("_typeof"), Native(AnswerSeven), false);
    _class(cls)->NewSlot(ss, Str("field"), Int(0), false);
    SQObjectPtr inst(_class(cls)->CreateInstance());
    EXPECT_FALSE(vm->Exist(inst, Str("other")));
    EXPECT_TRUE(vm->Exist(inst, Str("field")));
    vm->TypeOf(inst, dest);
    EXPECT_EQ(sq_type(dest), OT_INTEGER);
    EXPECT_EQ(_integer(dest), 7);
    EXPECT_FALSE(vm->NewSlot(inst, Str("x"), Int(1), false));
    EXPECT_EQ(LastError(), "class instances do not support the new slot operator");
    EXPECT_FALSE(vm->NewSlot(cls, Str("late"), Int(1), false));
    EXPECT_EQ(LastError(), "trying to modify a class that has already been instantiated");
    _table(t)->SetDelegate(nullptr);
}

TEST_F(ScriptObjectOps, OrderingAndTextOfObjects)
{
    SQObjectPtr a(SQTable::Create(ss, 0)), b(SQTable::Create(ss, 0));
    SQInteger ab, ba, aa;
    ASSERT_TRUE(vm->ObjCmp(a, b, ab));
    ASSERT_TRUE(vm->ObjCmp(b, a, ba));
    ASSERT_TRUE(vm->ObjCmp(a, a, aa));
    EXPECT_NE(ab, 0);
    EXPECT_EQ(ab, -ba);
    EXPECT_EQ(aa, 0);
    SQInteger r;
    ASSERT_TRUE(vm->ObjCmp(_false_, _true_, r));
    EXPECT_LT(r, 0);

    SQObjectPtr text;
    vm->ToString(a, text);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "(table : 0x%p)", static_cast<void*>(_table(a)));
    EXPECT_EQ(Text(text), expected);
    vm->ToString(SQObjectPtr(0.5f), text);
    EXPECT_EQ(Text(text), "0.5");
    vm->StringCat(Str("a"), SQObjectPtr(SQInteger(-4)), text);
    EXPECT_EQ(Text(text), "a-4");
    vm->TypeOf(a, text);
    EXPECT_EQ(Text(text), "table");
}

TEST_F(ScriptObjectOps, CloningAndDeepEquality)
{
    SQObjectPtr proto(SQFunctionProto::Create(0, 0, 0, 0, 0, 0, 0, 0));
    SQObjectPtr closure(SQClosure::Create(ss, _funcproto(proto)));
    SQObjectPtr t(SQTable::Create(ss, 0)), s = Str("s");
    _table(t)->NewSlot(Str("f"), closure);
    _table(t)->NewSlot(Str("s"), s);
    SQObjectPtr copy, dest;
    ASSERT_TRUE(vm->DeepClone(t, copy));
    EXPECT_NE(_table(copy), _table(t));
    ASSERT_TRUE(_table(copy)->Get(Str("f"), dest));
    EXPECT_EQ(_closure(dest), _closure(closure));
    EXPECT_TRUE(vm->IsDeeplyEqual(t, copy));

    SQObjectPtr del(SQTable::Create(ss, 0));
    _table(copy)->SetDelegate(_table(del));
    EXPECT_TRUE(vm->IsDeeplyEqual(t, copy)) << "delegates are not compared";
    _table(copy)->SetDelegate(nullptr);

    SQObjectPtr a1(SQArray::Create(ss, 0)), a2(SQArray::Create(ss, 0));
    _array(a1)->Append(Int(1));
    _array(a1)->Append(Int(2));
    _array(a2)->Append(SQObjectPtr(1.0f));
    _array(a2)->Append(Int(2));
    EXPECT_TRUE(vm->IsDeeplyEqual(a1, a2));

    SQObjectPtr c1(SQClass::Create(ss, nullptr)), c2(SQClass::Create(ss, nullptr));
    _class(c1)->NewSlot(ss, Str("x"), Int(1), false);
    _class(c2)->NewSlot(ss, Str("x"), Int(1), false);
    SQObjectPtr i1(_class(c1)->CreateInstance()), i2(_class(c2)->CreateInstance());
    EXPECT_FALSE(vm->IsDeeplyEqual(i1, i2));

    EXPECT_FALSE(vm->Clone(Int(1), dest));
    ASSERT_TRUE(vm->Clone(i1, dest));
    EXPECT_EQ(_instance(dest)->_class, _class(c1));
}

TEST_F(ScriptObjectOps, ForeachStepOverUserDataNeedsNexti)
{
    SQObjectPtr ud(SQUserData::Create(ss, 4));
    vm->Push(ud);
    vm->Push(_null_);
    vm->Push(_null_);
    vm->Push(_null_);
    SQInteger jump = -1;
    EXPECT_FALSE(vm->FOREACH_OP(vm->_stack[0], vm->_stack[1], vm->_stack[2], vm->_stack[3], 1, 5, jump));
    EXPECT_EQ(LastError(), "_nexti failed");
    vm->Pop(4);
}
} // namespace
