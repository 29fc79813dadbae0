#include "tests/external/squirrel/ScriptMachineTest.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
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
    EXPECT_TRUE(t->NewSlot(Int(3), Int(30))); // added, though through a rebuild
    EXPECT_EQ(t->Capacity(), 8);
    EXPECT_FALSE(t->NewSlot(Int(3), Int(30))); // replaced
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

// Keys are integers, or floats when isFloat is set (hashed by truncation).
struct SModelKey
{
    bool isFloat = false;
    SQInteger value = 0;
    bool operator==(const SModelKey&) const = default;
};

// The placement rules written as plainly as possible: main position, the free
// node taken from the top down, the guest moved out of a main position, and
// rebuilds that grow, shrink or keep the size.
class CModelTable
{
public:
    explicit CModelTable(SQInteger size)
    {
        SQInteger n = 4;
        while (size > n)
            n <<= 1;
        Alloc(n);
    }
    SQInteger Capacity() const { return static_cast<SQInteger>(nodes.size()); }
    SQInteger Used() const { return used; }

    void NewSlot(SModelKey key, SQInteger value)
    {
        for (;;)
        {
            const int found = Find(key);
            if (found >= 0)
            {
                nodes[found].value = value;
                return;
            }
            int mp = MainPosition(key);
            if (nodes[mp].hasKey)
            {
                const int n = firstFree;
                const int other = MainPosition(nodes[mp].key);
                if (mp > n && other != mp)
                {
                    int prev = other;
                    while (nodes[prev].next != mp)
                        prev = nodes[prev].next;
                    nodes[prev].next = n;
                    nodes[n] = nodes[mp];
                    nodes[mp] = SNode();
                }
                else
                {
                    nodes[n].next = nodes[mp].next;
                    nodes[mp].next = n;
                    mp = n;
                }
            }
            nodes[mp].hasKey = true;
            nodes[mp].key = key;
            while (!IsFree(firstFree) && firstFree > 0)
                firstFree--;
            if (IsFree(firstFree))
            {
                nodes[mp].value = value;
                used++;
                return;
            }
            Rehash(true);
        }
    }
    void Remove(SModelKey key)
    {
        const int found = Find(key);
        if (found < 0)
            return;
        nodes[found].hasKey = false;
        nodes[found].value = 0;
        used--;
        Rehash(false);
    }
    void Clear()
    {
        for (SNode& n : nodes)
        {
            n.hasKey = false;
            n.value = 0;
        }
        used = 0;
        Rehash(true);
    }
    std::vector<std::pair<SModelKey, SQInteger>> Entries() const
    {
        std::vector<std::pair<SModelKey, SQInteger>> out;
        for (const SNode& n : nodes)
            if (n.hasKey)
                out.emplace_back(n.key, n.value);
        return out;
    }

private:
    struct SNode
    {
        bool hasKey = false;
        SModelKey key;
        SQInteger value = 0;
        int next = -1;
    };
    void Alloc(SQInteger n)
    {
        nodes.assign(static_cast<size_t>(n), SNode());
        firstFree = static_cast<int>(n) - 1;
    }
    int MainPosition(SModelKey key) const
    {
        return static_cast<int>(static_cast<SQHash>(key.value) & static_cast<SQHash>(Capacity() - 1));
    }
    bool IsFree(int i) const { return !nodes[i].hasKey && nodes[i].next < 0; }
    int Find(SModelKey key) const
    {
        for (int i = MainPosition(key); i >= 0; i = nodes[i].next)
            if (nodes[i].hasKey && nodes[i].key == key)
                return i;
        return -1;
    }
    void Rehash(bool force)
    {
        const SQInteger c = Capacity();
        SQInteger size;
        if (used >= c - c / 4)
            size = c * 2;
        else if (used <= c / 4 && c > 4)
            size = c / 2;
        else if (force)
            size = c;
        else
            return;
        const std::vector<SNode> old = nodes;
        Alloc(size);
        used = 0;
        for (const SNode& n : old)
            if (n.hasKey)
                NewSlot(n.key, n.value);
    }

    std::vector<SNode> nodes;
    int firstFree = 0;
    SQInteger used = 0;
};

// The table's node layout against the model: whatever the table does to be
// quick, scripts must see the same capacity, count and iteration order after
// every insertion, removal and clear.
class TableLayout : public ScriptTable
{
protected:
    // A script key and its model: a float key is the integer plus a quarter,
    // modelled by its truncation (its hash).
    static std::pair<SQObjectPtr, SModelKey> MakeKey(SQInteger raw, bool isFloat)
    {
        if (!isFloat)
            return {SQObjectPtr(raw), SModelKey{false, raw}};
        const SQFloat f = static_cast<SQFloat>(raw) + 0.25f;
        return {SQObjectPtr(f), SModelKey{true, sq_float_to_int(f)}};
    }
    // The table's entries in iteration order, read back as model keys.
    static std::vector<std::pair<SModelKey, SQInteger>> Entries(SQTable* t)
    {
        std::vector<std::pair<SModelKey, SQInteger>> out;
        SQObjectPtr pos, key, val;
        SQInteger next;
        while ((next = t->Next(false, pos, key, val)) != -1)
        {
            const bool isFloat = sq_type(key) == OT_FLOAT;
            out.emplace_back(SModelKey{isFloat, isFloat ? sq_float_to_int(_float(key)) : _integer(key)}, _integer(val));
            pos = next;
        }
        return out;
    }
    static void ExpectSame(SQTable* t, const CModelTable& model, const std::string& step, bool withEntries = true)
    {
        ASSERT_EQ(t->Capacity(), model.Capacity()) << step;
        ASSERT_EQ(t->CountUsed(), model.Used()) << step;
        if (withEntries)
        {
            ASSERT_EQ(Entries(t), model.Entries()) << step;
        }
    }
};

// Random runs over small key ranges (many collisions, guests and removed
// nodes still in chains) and over wide ones (long growth runs), with and
// without float keys that share their main positions with integers.
TEST_F(TableLayout, FollowsThePlacementRulesThroughRandomRuns)
{
    const struct
    {
        unsigned seed;
        SQInteger keyRange, removePercent, clearPermille, initialSize;
        bool floats;
    } cases[] = {
        {1, 16, 30, 5, 0, false},    {2, 64, 40, 2, 0, true}, {3, 1000, 20, 0, 0, false},  {4, 40, 50, 10, 17, true},
        {5, 100000, 5, 1, 0, false}, {6, 8, 45, 0, 0, true},  {7, 300, 35, 0, 100, false}, {8, -1, 25, 2, 0, true},
    };
    for (const auto& c : cases)
    {
        std::mt19937 rng(c.seed);
        SQTable* t = Make(c.initialSize);
        CModelTable model(c.initialSize);
        for (int step = 0; step < 3000; step++)
        {
            // A negative range takes keys that differ only in their high bits.
            const SQInteger raw = c.keyRange > 0 ? static_cast<SQInteger>(rng() % c.keyRange)
                                                 : static_cast<SQInteger>((rng() % 32) << 20 | (rng() % 4));
            const auto [key, modelKey] = MakeKey(raw, c.floats && rng() % 3 == 0);
            const unsigned roll = rng() % 1000;
            std::string what;
            if (roll < static_cast<unsigned>(c.clearPermille))
            {
                t->Clear();
                model.Clear();
                what = "clear";
            }
            else if (roll % 100 < static_cast<unsigned>(c.removePercent))
            {
                t->Remove(key);
                model.Remove(modelKey);
                what = "remove " + std::to_string(raw);
            }
            else
            {
                t->NewSlot(key, SQObjectPtr(static_cast<SQInteger>(step)));
                model.NewSlot(modelKey, step);
                what = "insert " + std::to_string(raw);
            }
            // A misplaced node stays misplaced, so comparing the order now and
            // then is enough to catch it.
            ExpectSame(t, model, "seed " + std::to_string(c.seed) + " step " + std::to_string(step) + " " + what,
                       step % 8 == 0 || step == 2999);
            if (HasFatalFailure())
                return;
        }
    }
}

// Runs of keys fill a table to the last node before it doubles, some moving
// up by the old size as it does; a run that wraps round then collides with
// its own start. Reading each key back and a clone must agree with the model.
TEST_F(TableLayout, KeyRunsGrowLikeTheModel)
{
    const struct
    {
        SQInteger first, step;
    } runs[] = {{0, 1}, {4999, -1}, {1 << 20, 1}, {7, 3}, {-2500, 1}};
    for (const auto& run : runs)
    {
        const std::string name = std::to_string(run.first) + " by " + std::to_string(run.step);
        SQTable* t = Make(0);
        CModelTable model(0);
        for (SQInteger k = 0; k < 5000; k++)
        {
            const SQInteger key = run.first + k * run.step;
            t->NewSlot(SQObjectPtr(key), SQObjectPtr(k));
            model.NewSlot(SModelKey{false, key}, k);
            ExpectSame(t, model, name + " key " + std::to_string(key), (k & (k - 1)) == 0);
            if (HasFatalFailure())
                return;
        }
        ExpectSame(t, model, name + " filled");
        for (SQInteger k = 0; k < 5000; k++)
        {
            SQObjectPtr v;
            ASSERT_TRUE(t->Get(SQObjectPtr(run.first + k * run.step), v)) << name << " " << k;
            EXPECT_EQ(_integer(v), k);
        }
        SQObjectPtr clone(t->Clone());
        EXPECT_EQ(Entries(_table(clone)), Entries(t)) << name;
    }
}

// A key due to move up at the next doubling, placed straight into an empty
// chain or by a rebuild (after removals shrank the table, or after a
// collision): that doubling, with no chain in the table, must still move it.
// Each op inserts a key, or removes it when negative (0 is never removed).
TEST_F(TableLayout, DoublingMovesEveryKeyWhoseMainPositionChanges)
{
    const struct
    {
        const char* name;
        std::vector<SQInteger> ops;
        SQInteger movedKey;
    } cases[] = {
        {"shrink keeps 8 at node 0",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -4, -5, -6, -7, -9, -10, -11, -12, 4, 5, 6, 7},
         8},
        {"collision rebuild puts 12 at node 4", {12, 0, 1, 2, 3, 5, 6, 7}, 12},
        {"empty chain takes 4 at node 0", {4, 1, 2, 3}, 4},
        {"node under the free-node cursor takes 7", {7, 0, 1, 2}, 7},
    };
    for (const auto& c : cases)
    {
        SQTable* t = Make(0);
        CModelTable model(0);
        for (const SQInteger op : c.ops)
        {
            const SQInteger key = op < 0 ? -op : op;
            if (op < 0)
            {
                t->Remove(Int(key));
                model.Remove(SModelKey{false, key});
            }
            else
            {
                t->NewSlot(Int(key), Int(key));
                model.NewSlot(SModelKey{false, key}, key);
            }
            ExpectSame(t, model, std::string(c.name) + " after " + std::to_string(op));
            if (HasFatalFailure())
                return;
        }
        SQObjectPtr v;
        ASSERT_TRUE(t->Get(Int(c.movedKey), v)) << c.name;
        EXPECT_EQ(_integer(v), c.movedKey);
    }
}

// Reference-counted keys and values survive growth, removal and clearing:
// strings stay alive while the table holds them and die once it lets go.
TEST_F(TableLayout, CountedKeysAndValuesLiveExactlyAsLongAsTheirEntries)
{
    SQTable* t = Make(0);
    const SQUnsignedInteger before = ss->_stringtable->_slotused;
    for (SQInteger k = 0; k < 200; k++)
    {
        const std::string text = "key" + std::to_string(k);
        t->NewSlot(SQObjectPtr(SQString::Create(ss, text.c_str())),
                   SQObjectPtr(SQString::Create(ss, ("v" + text).c_str())));
    }
    EXPECT_EQ(ss->_stringtable->_slotused, before + 400);
    for (SQInteger k = 0; k < 200; k += 2)
        t->Remove(Str(("key" + std::to_string(k)).c_str()));
    EXPECT_EQ(ss->_stringtable->_slotused, before + 200);
    SQObjectPtr v;
    ASSERT_TRUE(t->Get(Str("key7"), v));
    EXPECT_STREQ(_stringval(v), "vkey7");
    v.Null();
    t->Clear();
    EXPECT_EQ(ss->_stringtable->_slotused, before);
}

// A table that held only numbers until a string came in through Set, or
// through the slot a compound assignment writes, releases it when it dies.
TEST_F(TableLayout, CountedValueWrittenIntoANumbersTableIsReleasedWithIt)
{
    const SQUnsignedInteger before = ss->_stringtable->_slotused;
    const std::function<void(SQTable*)> writes[] = {
        [this](SQTable* t) { t->Set(SQObjectPtr(SQInteger(3)), Str("by set")); },
        [this](SQTable* t) { *t->Slot(SQObjectPtr(SQInteger(3))) = Str("by slot"); },
    };
    for (const auto& write : writes)
    {
        SQObjectPtr table(SQTable::Create(ss, 0));
        for (SQInteger k = 0; k < 20; k++)
            _table(table)->NewSlot(SQObjectPtr(k), SQObjectPtr(k));
        write(_table(table));
        EXPECT_EQ(ss->_stringtable->_slotused, before + 1);
        table.Null();
        EXPECT_EQ(ss->_stringtable->_slotused, before);
    }
}
} // namespace
