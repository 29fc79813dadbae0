/*
 * Checks script values from below the interpreter: their type words and payloads, the vector that
 * stores them, reference counts, weak references, delegates and the release of containers. The
 * fixture supplies the shared state `ss` and a count of allocator slots in use, and the tests wrap
 * raw `Create` results in an `SQObjectPtr`, whose destructor gives the reference back. Lifetime
 * tests take the slot count before building objects and compare it after dropping them, so a
 * leaked reference shows as a number that fails to return. The chain test also routes instance
 * release hooks through one global record, which is reset for each case.
 */
#include "tests/external/squirrel/ScriptMachineTest.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqclass.h"
#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqtable.h"
#include "external/squirrel/squirrel/squserdata.h"

#include <functional>
#include <vector>

namespace
{
using ScriptValue = ScriptMachineTest;

TEST(ScriptValueTypes, TypeWordsAndPrintedNames)
{
    // The low 16 bits of a word number the kind from 0 (null) to 0x10 (weakref), and the bits
    // above are flags. Integer and float, for example, are the two words here with 0x40000 set.
    // Names are not unique: closures, native closures and prototypes all print as "function".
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
    // Both words carry kind 17, one past weakref, so the lookup must give null rather than read
    // beyond its names. The second also has the 0x80000 flag, which must not change the answer.
    EXPECT_EQ(IdType2Name(static_cast<SQObjectType>(17)), nullptr);
    EXPECT_EQ(IdType2Name(static_cast<SQObjectType>(0x80011)), nullptr);
}

TEST(ScriptValueTypes, ScalarPayloadsAndIterationPositions)
{
    // The cast turns 7 into true before the value is built, so the payload is 1 and two true
    // values compare equal by raw payload.
    const SQObjectPtr yes(static_cast<bool>(7));
    EXPECT_EQ(sq_type(yes), OT_BOOL);
    EXPECT_EQ(_rawval(yes), 1u);
    EXPECT_EQ(_rawval(SQObjectPtr(SQInteger(-1))), 0xFFFFFFFFu); // the high half stays zero
    EXPECT_EQ(_rawval(_null_), 0u);
    // An iteration position is an integer, and null stands for the start, so null becomes 0. A
    // float is not taken as a position and becomes 0 too, not 5.
    EXPECT_EQ(TranslateIndex(SQObjectPtr(SQInteger(5))), 5);
    EXPECT_EQ(TranslateIndex(_null_), 0);
    EXPECT_EQ(TranslateIndex(SQObjectPtr(5.0f)), 0);
    // Conversion cuts toward zero, so -2.9 gives -2 and not -3. For a float outside the integer
    // range a plain C++ cast is undefined, which is why a fixed result is pinned for 1e20.
    EXPECT_EQ(sq_float_to_int(-2.9f), -2);
    EXPECT_EQ(sq_float_to_int(1e20f), static_cast<SQInteger>(0x80000000u));
}

TEST_F(ScriptValue, VectorDoublesFromFourAndResizesExactly)
{
    SQIntVec v;
    for (SQInteger i = 0; i < 4; i++)
        v.push_back(i);
    // Four elements fill the first allocation, and the fifth doubles it to 8.
    EXPECT_EQ(v.capacity(), 4u);
    v.push_back(4);
    EXPECT_EQ(v.capacity(), 8u);
    // An explicit resize allocates just what is asked, 11 and not 16, and fills the new elements
    // with the given value. Shrinking to 2 below keeps the capacity of 11.
    v.resize(11, 9);
    EXPECT_EQ(v.capacity(), 11u);
    EXPECT_EQ(v[10], 9);
    v.resize(2);
    EXPECT_EQ(v.size(), 2u);
    EXPECT_EQ(v.capacity(), 11u);

    // Appending an element of the vector itself while it grows.
    SQObjectPtrVec objects;
    objects.push_back(Str("first"));
    // The vector is full at four elements after i = 2, so the push at i = 3 has to grow it while
    // its argument still refers into the old buffer. The element must be copied before that buffer
    // goes away.
    for (int i = 0; i < 4; i++)
        objects.push_back(objects[0]);
    EXPECT_EQ(_string(objects[4]), _string(objects[0]));
}

TEST_F(ScriptValue, SelfAssignmentKeepsTheOnlyReference)
{
    SQObjectPtr holder(SQTable::Create(ss, 0));
    // A bare pointer adds no reference, so the count stays 1. An assignment that released the old
    // value before taking the new one would destroy the table here.
    SQTable* table = _table(holder);
    SQObjectPtr& same = holder;
    holder = same;
    EXPECT_EQ(_table(holder), table);
    EXPECT_EQ(table->_uiRef, 1u);
    // The cast selects assignment from a plain `SQObject`, a separate path that needs the same
    // order of taking and releasing.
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
        // From here the table's slot is the array's last holder, so the array can go away only
        // through the table's own release.
        array.Null();
        EXPECT_GT(SlotsInUse(), before);
    }
    EXPECT_EQ(SlotsInUse(), before);
}

// Release hooks of a chain's instances, whose user pointers give their
// places in the chain (0 innermost): each must run after the one of the
// instance that held it.
struct SChainHooks
{
    // `calls` also marks the first call, for which `last` holds no earlier place yet.
    SQInteger calls = 0;
    intptr_t last = 0;
    bool outerFirst = true;
} GChainHooks;

// Places must come in falling order without gaps: a chain of three instances gives 2, 1, 0. The
// first call may have any place, and one wrong step keeps `outerFirst` false for the rest of the
// case.
SQInteger ChainHook(SQUserPointer place, SQInteger)
{
    const intptr_t at = reinterpret_cast<intptr_t>(place);
    GChainHooks.outerFirst = GChainHooks.outerFirst && (GChainHooks.calls == 0 || at == GChainHooks.last - 1);
    GChainHooks.last = at;
    GChainHooks.calls++;
    return 0;
}

TEST_F(ScriptValue, AMillionDeepChainOfContainersDiesWithinItsLastRelease)
{
    // Released one level at a time on the native stack, the chain would need
    // far more of it than any thread has.
    constexpr SQInteger DEPTH = 1000000;
    const SQObjectPtr next = Str("next");
    const SQObjectPtr node(SQClass::Create(ss, nullptr));
    // Instances can store a value under `next` because the class declares that member before the
    // first instance is created.
    _class(node)->NewSlot(ss, next, SQObjectPtr(), false);
    const SQObjectPtr proto(SQFunctionProto::Create(0, 0, 0, 0, 0, 0, 0, 0));
    // Each wraps the chain so far in one more container; instances are
    // numbered from the inside out.
    using TWrap = std::function<SQObjectPtr(const SQObjectPtr&)>;
    // Restarted for each case, so that the innermost instance gets place 0 again.
    SQInteger instances = 0;
    const TWrap array = [&](const SQObjectPtr& inner)
    {
        SQObjectPtr a(SQArray::Create(ss, 0));
        _array(a)->Append(inner);
        return a;
    };
    const TWrap table = [&](const SQObjectPtr& inner)
    {
        SQObjectPtr t(SQTable::Create(ss, 0));
        _table(t)->NewSlot(next, inner);
        return t;
    };
    const TWrap instance = [&](const SQObjectPtr& inner)
    {
        SQObjectPtr i(_class(node)->CreateInstance());
        _instance(i)->Set(next, inner);
        _instance(i)->_hook = ChainHook;
        // The post-increment hands out the place before counting it, so numbers grow outward and
        // release from the outside must see them fall.
        _instance(i)->_userpointer = reinterpret_cast<SQUserPointer>(static_cast<intptr_t>(instances++));
        return i;
    };
    const TWrap closure = [&](const SQObjectPtr& inner)
    {
        SQObjectPtr c(SQClosure::Create(ss, _funcproto(proto)));
        _closure(c)->_outervalues.push_back(inner);
        return c;
    };
    const struct
    {
        const char* name;
        std::vector<TWrap> layers; // from the inside out, repeated
        // The number of hook calls expected. In the mixed case the instance layer comes at i = 2,
        // 6, 10 and so on, which is one wrap in four, or 250000.
        SQInteger instances;
    } cases[] = {
        {"arrays", {array}, 0},
        {"tables", {table}, 0},
        {"instances", {instance}, DEPTH},
        {"closures", {closure}, 0},
        {"arrays in tables in instances in closures", {array, table, instance, closure}, DEPTH / 4},
    };
    // Taken after the key, class and prototype exist, since they outlive every case and belong to
    // the baseline.
    const unsigned before = SlotsInUse();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GChainHooks = SChainHooks();
        instances = 0;
        SQObjectPtr chain, innermost;
        for (SQInteger i = 0; i < DEPTH; i++)
        {
            // The new container takes its reference to the old chain first. The assignment then
            // drops the local one, leaving each container held by just the next one out.
            chain = c.layers[i % c.layers.size()](chain);
            // A weak reference lets the test watch the innermost container without keeping it
            // alive.
            if (i == 0)
                innermost = _refcounted(chain)->GetWeakRef(sq_type(chain));
        }
        chain.Null();
        // Read directly after `Null()`, so a release that put off part of the chain until later
        // would fail here.
        EXPECT_EQ(sq_type(_weakref(innermost)->_obj), OT_NULL);
        // The weak reference object takes up a slot itself and has to go before the count is
        // compared.
        innermost.Null();
        EXPECT_EQ(SlotsInUse(), before);
        EXPECT_EQ(GChainHooks.calls, c.instances);
        EXPECT_TRUE(GChainHooks.outerFirst);
    }
}

TEST_F(ScriptValue, WeakReferenceIsSharedAndGoesNullWithItsReferent)
{
    SQObjectPtr target(SQArray::Create(ss, 0));
    SQWeakRef* weak = _array(target)->GetWeakRef(OT_ARRAY);
    // A referent has one weak reference object, which later requests share.
    EXPECT_EQ(_array(target)->GetWeakRef(OT_ARRAY), weak);
    SQObjectPtr weakValue(weak);
    EXPECT_EQ(sq_type(weak->_obj), OT_ARRAY);

    SQObjectPtr table(SQTable::Create(ss, 0));
    _table(table)->NewSlot(Str("w"), weakValue);
    SQObjectPtr read;
    // Reading a slot that holds a weak reference yields the referent itself, here the array.
    ASSERT_TRUE(_table(table)->Get(Str("w"), read));
    EXPECT_EQ(_array(read), _array(target));
    // `read` is a strong reference to the array. Left in place, it would keep the array alive past
    // `target.Null()`.
    read.Null();

    target.Null();
    EXPECT_EQ(sq_type(weak->_obj), OT_NULL);
    EXPECT_EQ(_rawval(weak->_obj), 0u);
    // The slot outlives the referent: the lookup still succeeds, but the value read is null.
    ASSERT_TRUE(_table(table)->Get(Str("w"), read));
    EXPECT_EQ(sq_type(read), OT_NULL);
}

TEST_F(ScriptValue, DroppedWeakReferenceIsMadeAnew)
{
    SQObjectPtr target(SQTable::Create(ss, 0));
    {
        SQObjectPtr weak(_table(target)->GetWeakRef(OT_TABLE));
    }
    // When its last holder goes, the weak reference must clear the referent's pointer to it, or
    // the next `GetWeakRef` would return freed memory.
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
    // This link would close the ring a, b, c, a. Lookups along delegates would then not end, and
    // the reference counts could not fall to zero. The refusal leaves c without a delegate.
    EXPECT_FALSE(_table(c)->SetDelegate(_table(a)));
    EXPECT_EQ(_table(c)->_delegate, nullptr);
    EXPECT_EQ(_table(a)->_delegate, _table(b));
    // One reference is the local holder's and the other is a's delegate link, which the null
    // delegate below gives back.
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
    // The counts size the prototype's arrays when it is created, so the elements at index 0
    // written below must be covered by them.
    SQObjectPtr proto(SQFunctionProto::Create(2, 1, 1, 0, 0, 1, 1, 0));
    SQObjectPtr closure(SQClosure::Create(ss, _funcproto(proto)));
    SQObjectPtr native(SQNativeClosure::Create(ss, nullptr));
    SQObjectPtr generator(SQGenerator::Create(ss, _closure(closure)));
    SQObjectPtr base(SQClass::Create(ss, nullptr));
    SQObjectPtr derived(SQClass::Create(ss, _class(base)));
    _class(derived)->NewSlot(ss, Str("x"), array, false);
    SQObjectPtr instance(_class(derived)->CreateInstance());
    SQObjectPtr weak(_table(table)->GetWeakRef(OT_TABLE));
    // These links make the values hold one another: the native closure holds the generator, and
    // the closure holds the instance. Release thus has to work through nested owners.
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
        // Each value serves as key and as value, so every kind is hashed as well as counted.
        _table(table)->NewSlot(value, value);
    }
    _table(table)->Remove(table); // a table holding itself would never die
    // Twelve distinct values went in and the table itself came out, which leaves 11.
    EXPECT_EQ(_table(table)->CountUsed(), 11);
}
} // namespace
