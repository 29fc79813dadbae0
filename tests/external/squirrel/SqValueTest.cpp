#include "tests/external/squirrel/ScriptMachineTest.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqclass.h"
#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqtable.h"
#include "external/squirrel/squirrel/squserdata.h"

namespace
{
using ScriptValue = ScriptMachineTest;

TEST(ScriptValueTypes, TypeWordsAndPrintedNames)
{
    const struct
    {
        SQObjectType type;
        unsigned word;
        const char* name;
    } cases[] = {
        {OT_NULL, 0x10000, "null"},           {OT_INTEGER, 0x50001, "integer"},
        {OT_FLOAT, 0x50002, "float"},         {OT_BOOL, 0x10003, "bool"},
        {OT_STRING, 0x80004, "string"},       {OT_TABLE, 0x1A0005, "table"},
        {OT_ARRAY, 0x180006, "array"},        {OT_USERDATA, 0xA0007, "userdata"},
        {OT_CLOSURE, 0x80008, "function"},    {OT_NATIVECLOSURE, 0x80009, "function"},
        {OT_GENERATOR, 0x8000A, "generator"}, {OT_USERPOINTER, 0xB, "userdata"},
        {OT_THREAD, 0x8000C, "thread"},       {OT_FUNCPROTO, 0x8000D, "function"},
        {OT_CLASS, 0x8000E, "class"},         {OT_INSTANCE, 0x1A000F, "instance"},
        {OT_WEAKREF, 0x80010, "weakref"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(static_cast<unsigned>(c.type), c.word) << c.name;
        EXPECT_STREQ(IdType2Name(c.type), c.name) << std::hex << c.word;
    }
    EXPECT_EQ(IdType2Name(static_cast<SQObjectType>(17)), nullptr);
    EXPECT_EQ(IdType2Name(static_cast<SQObjectType>(0x80011)), nullptr);
}

TEST(ScriptValueTypes, ScalarPayloadsAndIterationPositions)
{
    const SQObjectPtr yes(static_cast<bool>(7));
    EXPECT_EQ(sq_type(yes), OT_BOOL);
    EXPECT_EQ(_rawval(yes), 1u);
    EXPECT_EQ(_rawval(SQObjectPtr(SQInteger(-1))), 0xFFFFFFFFu); // the high half stays zero
    EXPECT_EQ(_rawval(_null_), 0u);
    EXPECT_EQ(TranslateIndex(SQObjectPtr(SQInteger(5))), 5);
    EXPECT_EQ(TranslateIndex(_null_), 0);
    EXPECT_EQ(TranslateIndex(SQObjectPtr(5.0f)), 0);
    EXPECT_EQ(sq_float_to_int(-2.9f), -2);
    EXPECT_EQ(sq_float_to_int(1e20f), static_cast<SQInteger>(0x80000000u));
}

TEST_F(ScriptValue, VectorDoublesFromFourAndResizesExactly)
{
    SQIntVec v;
    for (SQInteger i = 0; i < 4; i++)
        v.push_back(i);
    EXPECT_EQ(v.capacity(), 4u);
    v.push_back(4);
    EXPECT_EQ(v.capacity(), 8u);
    v.resize(11, 9);
    EXPECT_EQ(v.capacity(), 11u);
    EXPECT_EQ(v[10], 9);
    v.resize(2);
    EXPECT_EQ(v.size(), 2u);
    EXPECT_EQ(v.capacity(), 11u);

    // Appending an element of the vector itself while it grows.
    SQObjectPtrVec objects;
    objects.push_back(Str("first"));
    for (int i = 0; i < 4; i++)
        objects.push_back(objects[0]);
    EXPECT_EQ(_string(objects[4]), _string(objects[0]));
}

TEST_F(ScriptValue, SelfAssignmentKeepsTheOnlyReference)
{
    SQObjectPtr holder(SQTable::Create(ss, 0));
    SQTable* table = _table(holder);
    SQObjectPtr& same = holder;
    holder = same;
    EXPECT_EQ(_table(holder), table);
    EXPECT_EQ(table->_uiRef, 1u);
    holder = *static_cast<SQObject*>(&holder);
    EXPECT_EQ(table->_uiRef, 1u);
}

TEST_F(ScriptValue, ReleasingTheLastHolderCascades)
{
    const unsigned before = SlotsInUse();
    {
        SQObjectPtr table(SQTable::Create(ss, 0));
        SQObjectPtr array(SQArray::Create(ss, 3));
        _table(table)->NewSlot(Str("a"), array);
        array.Null();
        EXPECT_GT(SlotsInUse(), before);
    }
    EXPECT_EQ(SlotsInUse(), before);
}

TEST_F(ScriptValue, WeakReferenceIsSharedAndGoesNullWithItsReferent)
{
    SQObjectPtr target(SQArray::Create(ss, 0));
    SQWeakRef* weak = _array(target)->GetWeakRef(OT_ARRAY);
    EXPECT_EQ(_array(target)->GetWeakRef(OT_ARRAY), weak);
    SQObjectPtr weakValue(weak);
    EXPECT_EQ(sq_type(weak->_obj), OT_ARRAY);

    SQObjectPtr table(SQTable::Create(ss, 0));
    _table(table)->NewSlot(Str("w"), weakValue);
    SQObjectPtr read;
    ASSERT_TRUE(_table(table)->Get(Str("w"), read));
    EXPECT_EQ(_array(read), _array(target));
    read.Null();

    target.Null();
    EXPECT_EQ(sq_type(weak->_obj), OT_NULL);
    EXPECT_EQ(_rawval(weak->_obj), 0u);
    ASSERT_TRUE(_table(table)->Get(Str("w"), read));
    EXPECT_EQ(sq_type(read), OT_NULL);
}

TEST_F(ScriptValue, DroppedWeakReferenceIsMadeAnew)
{
    SQObjectPtr target(SQTable::Create(ss, 0));
    {
        SQObjectPtr weak(_table(target)->GetWeakRef(OT_TABLE));
    }
    EXPECT_EQ(_table(target)->_weakref, nullptr);
    SQObjectPtr again(_table(target)->GetWeakRef(OT_TABLE));
    EXPECT_EQ(_table(target)->_weakref, _weakref(again));
}

TEST_F(ScriptValue, DelegateCyclesAreRefused)
{
    SQObjectPtr a(SQTable::Create(ss, 0)), b(SQTable::Create(ss, 0)), c(SQTable::Create(ss, 0));
    EXPECT_FALSE(_table(a)->SetDelegate(_table(a)));
    EXPECT_TRUE(_table(a)->SetDelegate(_table(b)));
    EXPECT_TRUE(_table(b)->SetDelegate(_table(c)));
    EXPECT_FALSE(_table(c)->SetDelegate(_table(a)));
    EXPECT_EQ(_table(c)->_delegate, nullptr);
    EXPECT_EQ(_table(a)->_delegate, _table(b));
    EXPECT_EQ(_table(b)->_uiRef, 2u);
    EXPECT_TRUE(_table(a)->SetDelegate(nullptr));
    EXPECT_EQ(_table(b)->_uiRef, 1u);

    SQObjectPtr ud(SQUserData::Create(ss, 8));
    EXPECT_TRUE(_userdata(ud)->SetDelegate(_table(a)));
    EXPECT_EQ(_table(a)->_uiRef, 2u);
}

TEST_F(ScriptValue, EveryKindIsCreatedSharedAndReleased)
{
    // The fixture's teardown fails when any of these outlives its holders.
    SQObjectPtr table(SQTable::Create(ss, 0));
    SQObjectPtr array(SQArray::Create(ss, 2));
    SQObjectPtr string(Str("text"));
    SQObjectPtr ud(SQUserData::Create(ss, 24));
    SQObjectPtr proto(SQFunctionProto::Create(2, 1, 1, 0, 0, 1, 1, 0));
    SQObjectPtr closure(SQClosure::Create(ss, _funcproto(proto)));
    SQObjectPtr native(SQNativeClosure::Create(ss, nullptr));
    SQObjectPtr generator(SQGenerator::Create(ss, _closure(closure)));
    SQObjectPtr base(SQClass::Create(ss, nullptr));
    SQObjectPtr derived(SQClass::Create(ss, _class(base)));
    _class(derived)->NewSlot(ss, Str("x"), array, false);
    SQObjectPtr instance(_class(derived)->CreateInstance());
    SQObjectPtr weak(_table(table)->GetWeakRef(OT_TABLE));
    _funcproto(proto)->_literals[0] = string;
    _funcproto(proto)->_parameters[0] = Str("this");
    _funcproto(proto)->_localvarinfos[0]._name = Str("local");
    _closure(closure)->_outervalues.push_back(instance);
    _nativeclosure(native)->_name = Str("native");
    _nativeclosure(native)->_outervalues.push_back(generator);

    SQObjectPtr everything[] = {table,  array,     string, ud,      proto,    closure,
                                native, generator, base,   derived, instance, weak};
    SQArray* all = SQArray::Create(ss, 0);
    SQObjectPtr allHolder(all);
    for (const SQObjectPtr& value : everything)
    {
        all->Append(value);
        _table(table)->NewSlot(value, value);
    }
    _table(table)->Remove(table); // a table holding itself would never die
    EXPECT_EQ(_table(table)->CountUsed(), 11);
}
} // namespace
