/*
 * Checks the state that script machines share, by reading its internals directly: the names and
 * tables built at start-up, compiled type masks, delegates made from registration rows, the
 * scratch pad and the table of counted references. Most cases go through the fixture's ss, while
 * number parsing needs no machine and is a plain TEST. Because capacities, slot counts and _uiRef
 * are compared exactly, a change of growth policy or ownership fails here even if scripts would
 * not notice it.
 */
#include "tests/external/squirrel/ScriptMachineTest.h"

#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <cmath>
#include <vector>

namespace
{
using ScriptSharedState = ScriptMachineTest;

TEST_F(ScriptSharedState, InitBuildsNamesMapAndTables)
{
    EXPECT_EQ(ss->_metamethods->size(), 18u);
    EXPECT_STREQ(_stringval((*ss->_metamethods)[0]), "_add");
    EXPECT_STREQ(_stringval((*ss->_metamethods)[17]), "_in");
    // Both directions must agree: 18 names in the array, 18 keys in the map. Capacities are powers
    // of two, so 18 entries need 32 nodes.
    EXPECT_EQ(_table(ss->_metamethodsmap)->CountUsed(), 18);
    EXPECT_EQ(_table(ss->_metamethodsmap)->Capacity(), 32);
    for (const SQObjectPtr* table : {&ss->_registry, &ss->_consts})
    {
        EXPECT_EQ(_table(*table)->CountUsed(), 0);
        EXPECT_EQ(_table(*table)->Capacity(), 4);
    }
    ASSERT_EQ(ss->_systemstrings->size(), 15u);
    EXPECT_STREQ(_stringval((*ss->_systemstrings)[0]), "null");
    EXPECT_STREQ(_stringval((*ss->_systemstrings)[14]), "bool");
    EXPECT_STREQ(_stringval(ss->_constructoridx), "constructor");
    EXPECT_TRUE(ss->_types->empty());
    EXPECT_EQ(sq_type(ss->_table_default_delegate), OT_TABLE);
    EXPECT_EQ(sq_type(ss->_weakref_default_delegate), OT_TABLE);
    EXPECT_EQ(ss->GetScratchPadSize(), 0);
}

TEST_F(ScriptSharedState, MetamethodIndexByName)
{
    EXPECT_EQ(ss->GetMetaMethodIdxByName(Str("_add")), 0);
    EXPECT_EQ(ss->GetMetaMethodIdxByName(Str("_tostring")), 14);
    EXPECT_EQ(ss->GetMetaMethodIdxByName(Str("_in")), 17);
    EXPECT_EQ(ss->GetMetaMethodIdxByName(Str("_cloned")), -1);
    // The integer 7 would be a valid index, but the lookup goes by name, so a key that isn't a
    // string misses like an unknown one.
    EXPECT_EQ(ss->GetMetaMethodIdxByName(SQObjectPtr(SQInteger(7))), -1);
}

// A bar joins the next letter to the same word, and a letter with no bar after it ends the word.
// So "n|b" gives 0x6 | 0x8 = 0xE, while " s n  n" gives three words, blanks being skipped. A dot
// stands alone as -1, all bits set.
TEST_F(ScriptSharedState, TypemaskCompilesLettersBarsDotsAndBlanks)
{
    const struct
    {
        const char* mask;
        bool ok;
        std::vector<SQInteger> words;
    } cases[] = {
        {"t", true, {0x20}},
        {"n|b", true, {0xE}},
        {".", true, {-1}},
        {"c x|y|t", true, {0x300, 0xC020}},
        {" s n  n", true, {0x10, 0x6, 0x6}},
        {"oifbsauygpvr", true, {1, 2, 4, 8, 0x10, 0x40, 0x80, 0x4000, 0x400, 0x800, 0x1000, 0x10000}},
        {"x|", false, {}},
        {"tq", false, {0x20}},
        {"", true, {}},
    };
    for (const auto& c : cases)
    {
        SQIntVec res;
        EXPECT_EQ(CompileTypemask(res, c.mask), c.ok) << c.mask;
        // Words are compared after a failure too: "tq" keeps the 0x20 finished before the unknown
        // letter, while "x|" ends with its only word still open and leaves none.
        std::vector<SQInteger> words(res._vals, res._vals + res.size());
        EXPECT_EQ(words, c.words) << c.mask;
    }
}

SQInteger NativeOne(HSQUIRRELVM) { return 1; }

TEST_F(ScriptSharedState, DefaultDelegateFromARegistrationTable)
{
    // The row with a null name ends the list and is not counted as an entry. A null mask is
    // allowed and leaves _typecheck empty.
    const SQRegFunction funcz[] = {
        {"len", NativeOne, 1, "t"}, {"any", NativeOne, -2, nullptr}, {nullptr, nullptr, 0, nullptr}};
    SQObjectPtr delegate = CreateDefaultDelegate(ss, funcz);
    ASSERT_EQ(sq_type(delegate), OT_TABLE);
    EXPECT_EQ(_table(delegate)->CountUsed(), 2);
    SQObjectPtr len;
    ASSERT_TRUE(_table(delegate)->Get(Str("len"), len));
    ASSERT_EQ(sq_type(len), OT_NATIVECLOSURE);
    SQNativeClosure* nc = _nativeclosure(len);
    EXPECT_EQ(nc->_function, &NativeOne);
    EXPECT_EQ(nc->_nparamscheck, 1);
    EXPECT_STREQ(_stringval(nc->_name), "len");
    ASSERT_EQ(nc->_typecheck.size(), 1u);
    EXPECT_EQ(nc->_typecheck[0], 0x20);
    EXPECT_EQ(sq_type(nc->_env), OT_NULL);
    SQObjectPtr any;
    ASSERT_TRUE(_table(delegate)->Get(Str("any"), any));
    EXPECT_TRUE(_nativeclosure(any)->_typecheck.empty());

    // One bad mask rejects the whole list: the result is null, not a table holding just "ok".
    const SQRegFunction bad[] = {{"ok", NativeOne, 0, "s"}, {"bad", NativeOne, 0, "z"}, {nullptr, nullptr, 0, nullptr}};
    EXPECT_EQ(sq_type(CreateDefaultDelegate(ss, bad)), OT_NULL);
}

TEST_F(ScriptSharedState, ScratchPadGrowsByHalfAndShrinksWhenFarTooLarge)
{
    // A request above the current size gets half as much again: 100 + 50 = 150.
    SQChar* pad = ss->GetScratchPad(100);
    EXPECT_EQ(ss->GetScratchPadSize(), 150);
    pad[0] = 'k';
    // Shrinking halves the pad once, 150 to 75, rather than fitting it to 4. The contents survive,
    // but the block may move, so the pointer must be taken again.
    pad = ss->GetScratchPad(4);
    EXPECT_EQ(ss->GetScratchPadSize(), 75);
    EXPECT_EQ(pad[0], 'k');
    EXPECT_EQ(ss->GetScratchPad(-1), pad);
    EXPECT_EQ(ss->GetScratchPad(0), pad);
    EXPECT_EQ(ss->GetScratchPadSize(), 75);
    ss->GetScratchPad(50);
    EXPECT_EQ(ss->GetScratchPadSize(), 75);
}

TEST(ScriptStr2Num, ParsesLikeTheCLibrary)
{
    SQObjectPtr v;
    ASSERT_TRUE(str2num("12abc", v));
    EXPECT_EQ(sq_type(v), OT_INTEGER);
    EXPECT_EQ(_integer(v), 12);
    // Without a decimal point the text is read as an integer, which stops at the 'e'.
    ASSERT_TRUE(str2num("1e5", v));
    EXPECT_EQ(_integer(v), 1);
    ASSERT_TRUE(str2num("2.5", v));
    EXPECT_EQ(sq_type(v), OT_FLOAT);
    EXPECT_EQ(_float(v), 2.5f);
    ASSERT_TRUE(str2num(".5", v));
    EXPECT_EQ(_float(v), 0.5f);
    ASSERT_TRUE(str2num("  -7", v));
    EXPECT_EQ(_integer(v), -7);
    // Integers out of range clamp to the 32-bit limits instead of wrapping.
    ASSERT_TRUE(str2num("99999999999", v));
    EXPECT_EQ(_integer(v), 2147483647);
    ASSERT_TRUE(str2num("-99999999999", v));
    EXPECT_EQ(_integer(v), -2147483647 - 1);
    ASSERT_TRUE(str2num("1.0e300", v));
    EXPECT_TRUE(std::isinf(_float(v)));

    // A failed parse must leave the output as it was.
    SQObjectPtr unchanged(SQInteger(3));
    EXPECT_FALSE(str2num("abc", unchanged));
    EXPECT_FALSE(str2num("", unchanged));
    EXPECT_EQ(_integer(unchanged), 3);
}

TEST_F(ScriptSharedState, ReferenceTableCountsObjects)
{
    RefTable* refs;
    sq_new(refs, RefTable);
    std::vector<SQObjectPtr> objects;
    for (int i = 0; i < 6; i++)
        objects.push_back(SQObjectPtr(SQTable::Create(ss, 0)));
    for (SQObjectPtr& o : objects)
        refs->AddRef(o);
    // Adding an object again raises its count within its slot, so six slots stay in use. The table
    // holds one reference however often it was added: _uiRef is 2, one from the vector and one
    // from the table.
    refs->AddRef(objects[0]);
    EXPECT_EQ(refs->_slotused, 6u);
    EXPECT_EQ(refs->_numofslots, 8u);
    EXPECT_EQ(_table(objects[0])->_uiRef, 2u);
    // Two AddRef calls need two releases; only the one that drops the entry returns true.
    EXPECT_FALSE(refs->Release(objects[0]));
    EXPECT_TRUE(refs->Release(objects[0]));
    EXPECT_EQ(_table(objects[0])->_uiRef, 1u);
    SQObjectPtr stranger(SQTable::Create(ss, 0));
    EXPECT_FALSE(refs->Release(stranger));
    EXPECT_EQ(refs->_slotused, 5u);
    // Finalize gives back the references still held, leaving the vector as the sole owner of
    // objects[1].
    refs->Finalize();
    EXPECT_EQ(_table(objects[1])->_uiRef, 1u);
    sq_delete(refs, RefTable);
}
} // namespace
