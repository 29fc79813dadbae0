/*
 * Builds arrays directly in C++ and checks self-extension, iteration, searching and deep cloning
 * against exact results. The tests fill arrays through Make, which also records them in the
 * fixture's list so that they outlive the calls, and then call the array methods on raw pointers.
 * Iteration and searching both answer -1 when they have nothing to give. A failed comparison
 * answers -1 too and differs only by the error text left in the machine.
 */
#include "tests/external/squirrel/ScriptMachineTest.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <vector>

namespace
{
class ScriptArray : public ScriptMachineTest
{
protected:
    SQArray* Make(std::initializer_list<SQObjectPtr> values)
    {
        // The array goes into held before it is filled, and the returned raw pointer is good only
        // while that reference lasts.
        SQArray* a = SQArray::Create(ss, 0);
        held.push_back(a);
        for (const SQObjectPtr& v : values)
            a->Append(v);
        return a;
    }
    static SQObjectPtr Int(SQInteger i) { return SQObjectPtr(i); }
};

TEST_F(ScriptArray, ExtendWithItselfDoublesOnce)
{
    SQArray* a = Make({Int(1), Int(2), Int(3)});
    // The source grows while it is read, so the copy must stop at the three elements present at
    // the start.
    a->Extend(a);
    ASSERT_EQ(a->Size(), 6);
    for (SQInteger i = 0; i < 6; i++)
        EXPECT_EQ(_integer(a->_values[i]), i % 3 + 1);
}

TEST_F(ScriptArray, IterationGivesPositionsAndReferents)
{
    SQObjectPtr target(SQTable::Create(ss, 0));
    SQArray* a = Make({Int(7), SQObjectPtr(_table(target)->GetWeakRef(OT_TABLE))});
    SQObjectPtr pos, key, val;
    ASSERT_EQ(a->Next(pos, key, val), 1);
    EXPECT_EQ(_integer(key), 0);
    EXPECT_EQ(_integer(val), 7);
    ASSERT_EQ(a->Next(Int(1), key, val), 2);
    EXPECT_EQ(sq_type(val), OT_TABLE);
    EXPECT_EQ(a->Next(Int(2), key, val), -1);
    EXPECT_EQ(a->Next(Int(-1), key, val), -1);

    SQObjectPtr clone(a->Clone());
    EXPECT_EQ(sq_type(_array(clone)->_values[1]), OT_WEAKREF);
    // val still holds the table from the step at position 1, so both it and target must let go
    // before the weak reference turns null.
    val.Null();
    target.Null();
    ASSERT_EQ(a->Next(Int(1), key, val), 2);
    EXPECT_EQ(sq_type(val), OT_NULL);
}

TEST_F(ScriptArray, FindFirstAndLastMatchNumbersAcrossKinds)
{
    SQArray* a = Make({Int(1), SQObjectPtr(2.0f), Int(2)});
    SQArray* empty = Make({});
    const SQInteger n = a->Size();
    EXPECT_EQ(a->FindInternal(vm, Int(2), 0, n, 1), 1);
    EXPECT_EQ(a->FindInternal(vm, Int(2), n - 1, -1, -1), 2);
    EXPECT_EQ(a->FindInternal(vm, Str("2"), 0, n, 1), -1);
    EXPECT_EQ(a->FindInternal(vm, Int(5), 0, n, 1), -1);
    EXPECT_EQ(empty->FindInternal(vm, Int(2), 0, 0, 1), -1);
    // A backward search starts at size - 1, which for an empty array is -1 and equals the end, so
    // no element is read.
    EXPECT_EQ(empty->FindInternal(vm, Int(2), -1, -1, -1), -1);
}

// A _cmp metamethod that answers with a string, which fails the comparison.
SQInteger CmpAnswersText(HSQUIRRELVM v)
{
    v->Push(SQObjectPtr(SQString::Create(v->_sharedstate, "not a number")));
    return 1;
}

TEST_F(ScriptArray, FindStopsWhenTheComparisonFails)
{
    SQObjectPtr del(SQTable::Create(ss, 0));
    _table(del)->NewSlot(Str("_cmp"), SQObjectPtr(SQNativeClosure::Create(ss, CmpAnswersText)));
    SQObjectPtr t1(SQTable::Create(ss, 0)), t2(SQTable::Create(ss, 0));
    _table(t1)->SetDelegate(_table(del));
    SQArray* a = Make({t1, t2});
    // t2 sits at index 1, but the failed comparison with t1 at index 0 ends the search before it
    // is reached.
    EXPECT_EQ(a->FindInternal(vm, t2, 0, 2, 1), -1);
    EXPECT_NE(LastError().find("comparsion between"), std::string::npos);
}

TEST_F(ScriptArray, DeepCloneCopiesContainersAndSharesTheRest)
{
    SQObjectPtr proto(SQFunctionProto::Create(0, 0, 0, 0, 0, 0, 0, 0));
    SQObjectPtr closure(SQClosure::Create(ss, _funcproto(proto)));
    SQObjectPtr inner(SQTable::Create(ss, 0));
    _table(inner)->NewSlot(Str("k"), Int(1));
    SQArray* a = Make({inner, closure, Str("s")});

    SQObjectPtr copy;
    ASSERT_TRUE(SQDeepClone(vm, SQObjectPtr(a), copy));
    SQArray* b = _array(copy);
    ASSERT_EQ(b->Size(), 3);
    EXPECT_NE(_table(b->_values[0]), _table(inner));
    EXPECT_EQ(_table(b->_values[0])->CountUsed(), 1);
    EXPECT_EQ(_closure(b->_values[1]), _closure(closure));
    EXPECT_EQ(_string(b->_values[2]), _string(a->_values[2]));
}
} // namespace
