/*
 * Builds tables, arrays and instances directly on the object classes and runs SQDeepClone and
 * SQDeepEqual over them. Both functions return whether they succeeded and pass their answer out
 * through a reference, so a false return means a raised error, not unequal values. The tests cover
 * the independence of a copy, the rules of equality, and the error for a structure that reaches
 * itself. Objects are reference counted, so a test that builds a cycle has to break it before it
 * ends.
 */
#include "tests/external/squirrel/ScriptMachineTest.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqclass.h"
#include "external/squirrel/squirrel/sqtable.h"

namespace
{
using ScriptDeep = ScriptMachineTest;

SQObjectPtr Int(SQInteger i) { return SQObjectPtr(i); }

TEST_F(ScriptDeep, CloneOfATableIsDeeplyEqualAndIndependent)
{
    SQObjectPtr list(SQArray::Create(ss, 0));
    _array(list)->Append(Int(1));
    SQObjectPtr table(SQTable::Create(ss, 0));
    // The slot and the local refer to one array, so the later size check on list reads the
    // original's contents.
    _table(table)->NewSlot(Str("x"), list);
    _table(table)->NewSlot(Str("n"), SQObjectPtr(2.5f));
    SQObjectPtr delegate(SQTable::Create(ss, 0));
    _table(table)->SetDelegate(_table(delegate));

    SQObjectPtr copy;
    ASSERT_TRUE(SQDeepClone(vm, table, copy));
    EXPECT_EQ(_table(copy)->_delegate, _table(delegate)); // shared, not cloned
    bool equal = false;
    ASSERT_TRUE(SQDeepEqual(vm, table, copy, equal));
    EXPECT_TRUE(equal);

    SQObjectPtr copiedList;
    ASSERT_TRUE(_table(copy)->Get(Str("x"), copiedList));
    // The copy's array becomes [1, 2] while the original stays [1]; a shared array would have size
    // 2 on both sides and still compare equal.
    _array(copiedList)->Append(Int(2));
    EXPECT_EQ(_array(list)->Size(), 1);
    ASSERT_TRUE(SQDeepEqual(vm, table, copy, equal));
    EXPECT_FALSE(equal);
}

TEST_F(ScriptDeep, EqualityRules)
{
    auto array = [&](std::initializer_list<SQObjectPtr> values)
    {
        SQObjectPtr a(SQArray::Create(ss, 0));
        for (const SQObjectPtr& v : values)
            _array(a)->Append(v);
        return a;
    };
    // t1 and t2 differ only in the delegate. c1 and c2 hold the same member but are separate
    // classes, so i1 and i2 differ only in their class.
    SQObjectPtr t1(SQTable::Create(ss, 0)), t2(SQTable::Create(ss, 0)), d(SQTable::Create(ss, 0));
    _table(t1)->NewSlot(Str("a"), Int(1));
    _table(t2)->NewSlot(Str("a"), Int(1));
    _table(t2)->SetDelegate(_table(d));
    SQObjectPtr c1(SQClass::Create(ss, nullptr)), c2(SQClass::Create(ss, nullptr));
    _class(c1)->NewSlot(ss, Str("f"), Int(1), false);
    _class(c2)->NewSlot(ss, Str("f"), Int(1), false);
    SQObjectPtr i1(_class(c1)->CreateInstance()), i1b(_class(c1)->CreateInstance()), i2(_class(c2)->CreateInstance());

    const struct
    {
        SQObjectPtr left, right;
        bool equal;
    } cases[] = {
        {Int(1), SQObjectPtr(1.0f), true},
        {array({Int(1), Int(2)}), array({SQObjectPtr(1.0f), Int(2)}), true},
        {array({Int(1), Int(2)}), array({Int(2), Int(1)}), false},
        {array({}), array({}), true},
        {t1, t2, true}, // delegates are not compared
        {i1, i1b, true},
        {i1, i2, false},
        {Str("a"), Str("a"), true},
        {Int(1), SQObjectPtr(true), false},
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected answer, so a call that succeeds without writing
        // the result is noticed.
        bool equal = !c.equal;
        ASSERT_TRUE(SQDeepEqual(vm, c.left, c.right, equal));
        EXPECT_EQ(equal, c.equal) << GetTypeName(c.left) << " " << GetTypeName(c.right);
    }
}

TEST_F(ScriptDeep, StructuresThatContainThemselvesEndWithAnError)
{
    // t.self = t; an array holding a table that holds the array; an instance holding itself.
    SQObjectPtr t(SQTable::Create(ss, 0));
    _table(t)->NewSlot(Str("self"), t);
    SQObjectPtr a(SQArray::Create(ss, 0)), inner(SQTable::Create(ss, 0));
    _array(a)->Append(inner);
    _table(inner)->NewSlot(Int(0), a);
    SQObjectPtr cls(SQClass::Create(ss, nullptr));
    _class(cls)->NewSlot(ss, Str("me"), _null_, false);
    SQObjectPtr inst(_class(cls)->CreateInstance());
    _instance(inst)->Set(Str("me"), inst);

    // Error texts are formatted in the shared scratch buffer, which stays.
    ss->GetScratchPad(64);
    for (const SQObjectPtr* cyclic : {&t, &a, &inst})
    {
        const unsigned before = SlotsInUse();
        SQObjectPtr copy;
        vm->_lasterror.Null();
        EXPECT_FALSE(SQDeepClone(vm, *cyclic, copy));
        EXPECT_EQ(sq_type(copy), OT_NULL);
        EXPECT_EQ(LastError(), SQ_DEEPCLONE_CYCLE_ERROR);
        // The error object has to be released before counting, or it could pass for a leftover of
        // the partial copy.
        vm->_lasterror.Null();
        EXPECT_EQ(SlotsInUse(), before); // partial copies were released

        bool equal = true;
        EXPECT_FALSE(SQDeepEqual(vm, *cyclic, *cyclic, equal));
        EXPECT_EQ(LastError(), SQ_DEEPEQUAL_CYCLE_ERROR);
        vm->_lasterror.Null();
        // The clone and the comparison walk the same object in turn, so a walk that stops on an
        // error must also leave its mark count at zero.
        EXPECT_EQ(_refcounted(*cyclic)->_uiMarks, 0u);
    }

    // A shared, acyclic member is no cycle.
    SQObjectPtr shared(SQTable::Create(ss, 0)), twice(SQArray::Create(ss, 0));
    // The table is reached twice, but along separate paths and not from within itself.
    _array(twice)->Append(shared);
    _array(twice)->Append(shared);
    SQObjectPtr copy;
    EXPECT_TRUE(SQDeepClone(vm, twice, copy));
    bool equal = false;
    EXPECT_TRUE(SQDeepEqual(vm, twice, twice, equal));
    EXPECT_TRUE(equal);

    // Break the cycles so the fixture sees no leak.
    _table(t)->Remove(Str("self"));
    _table(inner)->Remove(Int(0));
    _instance(inst)->Set(Str("me"), _null_);
}
} // namespace
