#include "tests/external/squirrel/ScriptMachineTest.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
class ScriptTable : public ScriptMachineTest
{
protected:
    SQTable* Make(SQInteger size)
    {
        SQTable* table = SQTable::Create(ss, size);
        held.push_back(table);
        return table;
    }
    static SQObjectPtr Int(SQInteger i) { return SQObjectPtr(i); }
    // Integer keys in iteration order.
    static std::vector<SQInteger> Keys(SQTable* table)
    {
        std::vector<SQInteger> keys;
        SQObjectPtr pos, key, val;
        SQInteger next;
        while ((next = table->Next(false, pos, key, val)) != -1)
        {
            keys.push_back(_integer(key));
            pos = next;
        }
        return keys;
    }
};

TEST_F(ScriptTable, CapacityIsTheNextPowerOfTwoFromFour)
{
    const struct
    {
        SQInteger requested, nodes;
    } cases[] = {{0, 4}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {17, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(Make(c.requested)->Capacity(), c.nodes) << c.requested;
}

TEST_F(ScriptTable, InsertionThatFindsNoFreeNodeDoubles)
{
    SQTable* t = Make(0);
    for (SQInteger k = 0; k < 3; k++)
        t->NewSlot(Int(k), Int(k * 10));
    EXPECT_EQ(t->Capacity(), 4);
    t->NewSlot(Int(3), Int(30));
    EXPECT_EQ(t->Capacity(), 8);
    EXPECT_EQ(Keys(t), (std::vector<SQInteger>{0, 1, 2, 3}));
    SQObjectPtr v;
    ASSERT_TRUE(t->Get(Int(3), v));
    EXPECT_EQ(_integer(v), 30);
    EXPECT_EQ(t->CountUsed(), 4);
}

TEST_F(ScriptTable, NewSlotOfAValueHeldInTheTableItselfSurvivesTheRebuild)
{
    // The node holding the value is freed by the rebuild the insertion causes.
    SQTable* t = Make(0);
    t->NewSlot(Int(0), SQObjectPtr(SQString::Create(ss, "only here")));
    t->NewSlot(Int(1), Int(1));
    t->NewSlot(Int(2), Int(2));
    ASSERT_EQ(sq_type(t->_nodes[0].val), OT_STRING);
    t->NewSlot(Int(3), t->_nodes[0].val);
    EXPECT_EQ(t->Capacity(), 8);
    for (SQInteger k : {0, 3})
    {
        SQObjectPtr v;
        ASSERT_TRUE(t->Get(Int(k), v)) << k;
        ASSERT_EQ(sq_type(v), OT_STRING) << k;
        EXPECT_STREQ(_stringval(v), "only here");
    }
}

TEST_F(ScriptTable, NodeOrderFollowsCollisionsGrowthAndRemoval)
{
    // Keys 0, 4 and 8 share main position 0 of a 4-node table.
    SQTable* t = Make(0);
    t->NewSlot(Int(0), Int(0));
    t->NewSlot(Int(4), Int(4));
    EXPECT_EQ(Keys(t), (std::vector<SQInteger>{0, 4}));
    t->NewSlot(Int(8), Int(8));
    EXPECT_EQ(Keys(t), (std::vector<SQInteger>{0, 8, 4}));
    t->NewSlot(Int(1), Int(1)); // takes the last free node, then the rebuild to 8 nodes
    EXPECT_EQ(t->Capacity(), 8);
    EXPECT_EQ(Keys(t), (std::vector<SQInteger>{0, 1, 4, 8}));
    t->Remove(Int(0));
    EXPECT_EQ(Keys(t), (std::vector<SQInteger>{1, 4, 8}));
    t->NewSlot(Int(16), Int(16)); // reuses node 0, whose chain still leads to 8
    EXPECT_EQ(Keys(t), (std::vector<SQInteger>{16, 1, 4, 8}));
    SQObjectPtr v;
    ASSERT_TRUE(t->Get(Int(8), v));
    EXPECT_EQ(_integer(v), 8);
}

TEST_F(ScriptTable, GuestInAnotherChainMovesOutOfItsNode)
{
    SQTable* t = Make(0);
    t->NewSlot(Int(0), Int(100));
    t->NewSlot(Int(4), Int(104)); // a guest in node 3
    t->NewSlot(Int(3), Int(103)); // node 3 is its main position: the guest moves to node 2
    EXPECT_EQ(Keys(t), (std::vector<SQInteger>{0, 4, 3}));
    for (SQInteger k : {0, 3, 4})
    {
        SQObjectPtr v;
        ASSERT_TRUE(t->Get(Int(k), v)) << k;
        EXPECT_EQ(_integer(v), 100 + k);
    }
}

TEST_F(ScriptTable, KeysAreTypeWordAndPayload)
{
    SQTable* t = Make(0);
    const SQFloat nan = std::numeric_limits<SQFloat>::quiet_NaN();
    const SQObjectPtr keys[] = {
        Int(1),           SQObjectPtr(1.0f), SQObjectPtr(true), SQObjectPtr(0.0f), SQObjectPtr(-0.0f),
        SQObjectPtr(nan), Str("1")};
    for (SQInteger i = 0; i < 7; i++)
        t->NewSlot(keys[i], Int(i));
    EXPECT_EQ(t->CountUsed(), 7);
    for (SQInteger i = 0; i < 7; i++)
    {
        SQObjectPtr v;
        ASSERT_TRUE(t->Get(keys[i], v)) << i;
        EXPECT_EQ(_integer(v), i);
    }
    SQObjectPtr v;
    EXPECT_TRUE(t->Get(SQObjectPtr(std::nanf("")), v)); // same bits as the stored NaN
    EXPECT_FALSE(t->Get(_null_, v));
    EXPECT_FALSE(t->Set(Int(99), Int(0)));
    EXPECT_EQ(t->CountUsed(), 7);
    EXPECT_TRUE(t->Set(Int(1), Int(42)));
    ASSERT_TRUE(t->Get(Int(1), v));
    EXPECT_EQ(_integer(v), 42);
}

TEST_F(ScriptTable, RemovalShrinksToAQuarterAndNeverBelowFour)
{
    SQTable* t = Make(16);
    for (SQInteger k = 0; k < 8; k++)
        t->NewSlot(Int(k), Int(k));
    ASSERT_EQ(t->Capacity(), 16);
    std::vector<SQInteger> capacity;
    for (SQInteger k = 7; k >= 0; k--)
    {
        t->Remove(Int(k));
        capacity.push_back(t->Capacity());
    }
    // After each removal: 7, 6, 5, 4 (rebuilt to 8), 3, 2 (rebuilt to 4), 1, 0 keys.
    EXPECT_EQ(capacity, (std::vector<SQInteger>{16, 16, 16, 8, 8, 4, 4, 4}));
    t->Remove(Int(0)); // absent: nothing changes
    EXPECT_EQ(t->CountUsed(), 0);
}

TEST_F(ScriptTable, RemovalFromAThreeQuartersFullTableGrowsIt)
{
    SQTable* t = Make(8);
    for (SQInteger k = 0; k < 7; k++)
        t->NewSlot(Int(k), Int(k));
    ASSERT_EQ(t->Capacity(), 8);
    t->Remove(Int(6));
    EXPECT_EQ(t->CountUsed(), 6);
    EXPECT_EQ(t->Capacity(), 16);
}

TEST_F(ScriptTable, ClearHalvesOnceAndEmpties)
{
    SQTable* t = Make(32);
    for (SQInteger k = 0; k < 10; k++)
        t->NewSlot(Int(k), Int(k));
    t->Clear();
    EXPECT_EQ(t->Capacity(), 16);
    EXPECT_EQ(t->CountUsed(), 0);
    EXPECT_TRUE(Keys(t).empty());
    SQTable* small = Make(0);
    small->NewSlot(Int(1), Int(1));
    small->Clear();
    EXPECT_EQ(small->Capacity(), 4);
}

TEST_F(ScriptTable, WeakrefValuesReadAsReferentAndCloneRaw)
{
    SQTable* t = Make(0);
    SQObjectPtr target(SQArray::Create(ss, 0));
    t->NewSlot(Str("w"), SQObjectPtr(_array(target)->GetWeakRef(OT_ARRAY)));
    SQObjectPtr pos, key, val;
    ASSERT_NE(t->Next(false, pos, key, val), -1);
    EXPECT_EQ(sq_type(val), OT_ARRAY);
    ASSERT_NE(t->Next(true, pos, key, val), -1);
    EXPECT_EQ(sq_type(val), OT_WEAKREF);

    SQObjectPtr clone(t->Clone());
    ASSERT_NE(_table(clone)->Next(true, pos, key, val), -1);
    EXPECT_EQ(sq_type(val), OT_WEAKREF);

    target.Null();
    ASSERT_TRUE(_table(clone)->Get(Str("w"), val));
    EXPECT_EQ(sq_type(val), OT_NULL);
    ASSERT_NE(t->Next(false, pos, key, val), -1);
    EXPECT_EQ(sq_type(val), OT_NULL);
}

TEST_F(ScriptTable, CloneSharesTheDelegateAndCopiesEntries)
{
    SQTable* t = Make(0);
    SQTable* delegate = Make(0);
    t->SetDelegate(delegate);
    for (SQInteger k = 0; k < 5; k++)
        t->NewSlot(Int(k * 4), Int(k));
    SQObjectPtr clone(t->Clone());
    EXPECT_EQ(_table(clone)->_delegate, delegate);
    EXPECT_EQ(_table(clone)->Capacity(), t->Capacity());
    EXPECT_EQ(_table(clone)->CountUsed(), 5);
    for (SQInteger k = 0; k < 5; k++)
    {
        SQObjectPtr v;
        ASSERT_TRUE(_table(clone)->Get(Int(k * 4), v));
        EXPECT_EQ(_integer(v), k);
    }
}

TEST_F(ScriptTable, FinalizeEmptiesAndDropsTheDelegate)
{
    SQTable* t = Make(0);
    SQTable* delegate = Make(0);
    t->SetDelegate(delegate);
    t->NewSlot(Str("a"), Int(1));
    t->Finalize();
    EXPECT_EQ(t->CountUsed(), 0);
    EXPECT_EQ(t->_delegate, nullptr);
    EXPECT_EQ(delegate->_uiRef, 1u);
    t->NewSlot(Str("b"), Int(2)); // still usable
    EXPECT_EQ(Keys(t).size(), 1u);
}
} // namespace
