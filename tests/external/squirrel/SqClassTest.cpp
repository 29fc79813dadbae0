/*
 * Exercises classes, instances and user data straight through their C++ interface, without
 * compiling any script. A class maps member names to index words, which lead either to field
 * defaults or to methods and statics; a derived class starts from its base's members, and an
 * instance gets its own field values but shares the rest. Making an instance locks the class and
 * its bases, so tests add their members first. The release hook tests share one global log, which
 * they reset at the start.
 */
#include "tests/external/squirrel/ScriptMachineTest.h"

#include "external/squirrel/squirrel/sqclass.h"
#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/squserdata.h"

#include <map>
#include <string>

namespace
{
class ScriptClass : public ScriptMachineTest
{
protected:
    // A null base makes a class without a parent. held keeps one counted reference, which tests
    // that look at _uiRef must reckon with.
    SQClass* Make(SQClass* base)
    {
        SQClass* c = SQClass::Create(ss, base);
        held.push_back(c);
        return c;
    }
    // Gives a new closure over an empty prototype. It is only stored and compared, and has no
    // instructions to run.
    SQObjectPtr Closure()
    {
        SQObjectPtr proto(SQFunctionProto::Create(0, 0, 0, 0, 0, 0, 0, 0));
        return SQObjectPtr(SQClosure::Create(ss, _funcproto(proto)));
    }
    static SQObjectPtr Int(SQInteger i) { return SQObjectPtr(i); }
};

TEST_F(ScriptClass, MembersGetMethodAndFieldIndexWords)
{
    SQClass* c = Make(nullptr);
    ASSERT_TRUE(c->NewSlot(ss, Str("field"), Int(5), false));
    ASSERT_TRUE(c->NewSlot(ss, Str("method"), Closure(), false));
    ASSERT_TRUE(c->NewSlot(ss, Str("constant"), Int(9), true));
    SQObjectPtr word;
    ASSERT_TRUE(c->_members->Get(Str("field"), word));
    // A word is a kind flag plus an index within that kind: 0x2000000 marks fields and 0x1000000
    // methods. The static integer is kept among the methods, so it gets 0x1000001, the second
    // place there, and not a field position.
    EXPECT_EQ(_integer(word), 0x2000000);
    ASSERT_TRUE(c->_members->Get(Str("method"), word));
    EXPECT_EQ(_integer(word), 0x1000000);
    ASSERT_TRUE(c->_members->Get(Str("constant"), word));
    EXPECT_EQ(_integer(word), 0x1000001);

    SQObjectPtr v;
    ASSERT_TRUE(c->Get(Str("field"), v));
    EXPECT_EQ(_integer(v), 5);
    ASSERT_TRUE(c->Get(Str("constant"), v));
    EXPECT_EQ(_integer(v), 9);
    EXPECT_FALSE(c->Get(Str("missing"), v));

    // Replacing a field's default keeps its position.
    ASSERT_TRUE(c->NewSlot(ss, Str("field"), Int(6), true));
    // The name is already a field, so the static flag passed this time does not move it or add a
    // second entry.
    EXPECT_EQ(c->_defaultvalues.size(), 1u);
    ASSERT_TRUE(c->Get(Str("field"), v));
    EXPECT_EQ(_integer(v), 6);
}

TEST_F(ScriptClass, ClosureNamedAfterAMetamethodBecomesIt)
{
    SQClass* c = Make(nullptr);
    SQObjectPtr add = Closure();
    ASSERT_TRUE(c->NewSlot(ss, Str("_add"), add, false));
    EXPECT_EQ(_closure(c->_metamethods[MT_ADD]), _closure(add));
    SQObjectPtr v;
    // The closure went to the metamethod list instead of the members, so a lookup by name does not
    // find it. The integer stored under the same name below is an ordinary member, since only a
    // closure can become a metamethod here.
    EXPECT_FALSE(c->Get(Str("_add"), v));

    SQClass* d = Make(nullptr);
    ASSERT_TRUE(d->NewSlot(ss, Str("_add"), Int(3), false));
    EXPECT_EQ(sq_type(d->_metamethods[MT_ADD]), OT_NULL);
    ASSERT_TRUE(d->Get(Str("_add"), v));
    EXPECT_EQ(_integer(v), 3);
    EXPECT_EQ(d->_metamethods.size(), 18u);
}

TEST_F(ScriptClass, SetThroughTheClassOnlyReplacesStatics)
{
    SQClass* c = Make(nullptr);
    c->NewSlot(ss, Str("field"), Int(1), false);
    c->NewSlot(ss, Str("method"), Closure(), false);
    c->NewSlot(ss, Str("constant"), Int(2), true);
    EXPECT_TRUE(c->Set(Str("constant"), Int(20)));
    // Methods and statics share one index range, yet a closure stays protected where the static
    // integer could be replaced.
    EXPECT_FALSE(c->Set(Str("method"), Int(0)));
    EXPECT_FALSE(c->Set(Str("field"), Int(0)));
    EXPECT_FALSE(c->Set(Str("missing"), Int(0)));
    SQObjectPtr v;
    c->Get(Str("constant"), v);
    EXPECT_EQ(_integer(v), 20);
    c->Get(Str("field"), v);
    EXPECT_EQ(_integer(v), 1);
}

TEST_F(ScriptClass, DerivedClassInheritsAndInstancesLockTheChain)
{
    SQClass* base = Make(nullptr);
    base->NewSlot(ss, Str("a"), Int(1), false);
    base->NewSlot(ss, Str("m"), Closure(), false);
    SQClass* derived = Make(base);
    derived->NewSlot(ss, Str("b"), Int(2), false);
    SQObjectPtr word;
    ASSERT_TRUE(derived->_members->Get(Str("a"), word));
    EXPECT_EQ(_integer(word), 0x2000000);
    ASSERT_TRUE(derived->_members->Get(Str("b"), word));
    // b takes field index 1, after the inherited a at index 0, so inherited positions stay valid
    // in derived classes. The base has its own member table and does not see b.
    EXPECT_EQ(_integer(word), 0x2000001);
    EXPECT_FALSE(base->_members->Get(Str("b"), word));

    SQObjectPtr inst(derived->CreateInstance());
    EXPECT_TRUE(derived->_locked);
    EXPECT_TRUE(base->_locked);
    // An instance's storage is sized from the fields its class has when it is made, so members
    // must not change afterwards. The lock also refuses names that exist already, such as a.
    EXPECT_FALSE(base->NewSlot(ss, Str("late"), Int(0), false));
    EXPECT_FALSE(derived->NewSlot(ss, Str("a"), Int(0), false));

    SQClass* other = Make(nullptr);
    EXPECT_TRUE(_instance(inst)->InstanceOf(derived));
    EXPECT_TRUE(_instance(inst)->InstanceOf(base));
    EXPECT_FALSE(_instance(inst)->InstanceOf(other));
    // The uncounted pointer stays valid because the instance holds a reference to its class, which
    // in turn owns the member table.
    EXPECT_EQ(_instance(inst)->_delegate, derived->_members);
    EXPECT_EQ(derived->_members->_uiRef, 1u); // the instance does not count its delegate
}

TEST_F(ScriptClass, InstanceWritesFieldsOnly)
{
    SQClass* c = Make(nullptr);
    c->NewSlot(ss, Str("field"), Int(1), false);
    c->NewSlot(ss, Str("method"), Closure(), false);
    SQObjectPtr inst(c->CreateInstance());
    EXPECT_FALSE(_instance(inst)->Set(Str("method"), Int(0)));
    EXPECT_FALSE(_instance(inst)->Set(Str("missing"), Int(0)));
    EXPECT_TRUE(_instance(inst)->Set(Str("field"), Int(10)));
    SQObjectPtr v;
    ASSERT_TRUE(_instance(inst)->Get(Str("field"), v));
    EXPECT_EQ(_integer(v), 10);
    // The write changed the instance's own copy; the class default, from which later instances
    // start, is still 1.
    ASSERT_TRUE(c->Get(Str("field"), v));
    EXPECT_EQ(_integer(v), 1);
    ASSERT_TRUE(_instance(inst)->Get(Str("method"), v));
    EXPECT_EQ(sq_type(v), OT_CLOSURE);
}

TEST_F(ScriptClass, ClassWithoutFieldsMakesInstances)
{
    SQClass* c = Make(nullptr);
    SQObjectPtr inst(c->CreateInstance());
    EXPECT_EQ(_instance(inst)->_memsize, sizeof(SQInstance));
    EXPECT_EQ(_class(SQObjectPtr(_instance(inst)->_class)), c);
    // One reference is from held and one from the instance. The temporary in the line above has
    // already released its own.
    EXPECT_EQ(c->_uiRef, 2u);
}

TEST_F(ScriptClass, AttributesOfMembers)
{
    SQClass* c = Make(nullptr);
    c->NewSlot(ss, Str("f"), Int(1), false);
    c->NewSlot(ss, Str("m"), Closure(), false);
    EXPECT_TRUE(c->SetAttributes(Str("f"), Str("fa")));
    EXPECT_TRUE(c->SetAttributes(Str("m"), Str("ma")));
    EXPECT_FALSE(c->SetAttributes(Str("x"), Str("xa")));
    SQObjectPtr v;
    ASSERT_TRUE(c->GetAttributes(Str("f"), v));
    EXPECT_STREQ(_stringval(v), "fa");
    ASSERT_TRUE(c->GetAttributes(Str("m"), v));
    EXPECT_STREQ(_stringval(v), "ma");
    EXPECT_FALSE(c->GetAttributes(Str("x"), v));

    // Attributes come along into a derived class.
    SQClass* d = Make(c);
    // d was made after the attributes were set on c, so they are there from the start.
    ASSERT_TRUE(d->GetAttributes(Str("f"), v));
    EXPECT_STREQ(_stringval(v), "fa");
}

TEST_F(ScriptClass, IterationVisitsEveryMember)
{
    SQClass* c = Make(nullptr);
    c->NewSlot(ss, Str("f"), Int(1), false);
    c->NewSlot(ss, Str("s"), Int(2), true);
    std::map<std::string, SQInteger> seen;
    SQObjectPtr pos, key, val;
    SQInteger next;
    while ((next = c->Next(pos, key, val)) != -1)
    {
        seen[_stringval(key)] = _integer(val);
        // Next gives back the position to continue from, beginning with null. The order of the
        // visits is left open, which is why the results are gathered in a map.
        pos = next;
    }
    EXPECT_EQ(seen, (std::map<std::string, SQInteger>{{"f", 1}, {"s", 2}}));
}

// The release hooks record their calls here; while storesLeft is above 0 the
// hook stores the instance it is called for in stash, taking a new reference.
struct SHookLog
{
    int calls = 0;
    SQUserPointer lastPointer = nullptr;
    // Starts at -1 because 0 is a size that the hook really receives.
    SQInteger lastSize = -1;
    int storesLeft = 0;
    SQInstance* instance = nullptr;
    SQObjectPtr* stash = nullptr;
};
SHookLog GHookLog;

// A hook gets only a pointer and a size, so whatever else it needs comes from GHookLog. The
// instance and stash must be set before storesLeft is raised, as both are used without a check.
SQInteger RecordingHook(SQUserPointer p, SQInteger size)
{
    GHookLog.calls++;
    GHookLog.lastPointer = p;
    GHookLog.lastSize = size;
    if (GHookLog.storesLeft > 0)
    {
        // Counted down before the store, so a hook call set off by the assignment would not store
        // again.
        GHookLog.storesLeft--;
        *GHookLog.stash = SQObjectPtr(GHookLog.instance);
    }
    return 0;
}

TEST_F(ScriptClass, InstanceReleaseHookCanKeepTheInstanceAlive)
{
    // The log outlives the tests and may still point to a stash that was local to an earlier one.
    GHookLog = SHookLog();
    SQClass* c = Make(nullptr);
    c->NewSlot(ss, Str("f"), Str("value"), false);
    const unsigned before = SlotsInUse();

    SQObjectPtr stash;
    SQInstance* inst = c->CreateInstance();
    inst->_hook = RecordingHook;
    inst->_userpointer = &GHookLog;
    GHookLog.instance = inst;
    GHookLog.stash = &stash;
    GHookLog.storesLeft = 1;

    SQObjectPtr holder(inst);
    // holder has the only reference, so this starts the release; the hook then stores a new
    // reference, and the release has to be abandoned with the field values intact.
    holder.Null();
    EXPECT_EQ(GHookLog.calls, 1);
    EXPECT_EQ(GHookLog.lastPointer, &GHookLog);
    EXPECT_EQ(GHookLog.lastSize, 0);
    ASSERT_EQ(_instance(stash), inst); // survived with its values
    SQObjectPtr field;
    ASSERT_TRUE(inst->Get(Str("f"), field));
    EXPECT_STREQ(_stringval(field), "value");

    stash.Null(); // the hook runs again and this time lets it go
    EXPECT_EQ(GHookLog.calls, 2);
    field.Null();
    EXPECT_EQ(SlotsInUse(), before);
}

TEST_F(ScriptClass, ClassAndUserDataHooksGetTheirTagAndBytes)
{
    GHookLog = SHookLog();
    int tag = 0;
    {
        SQObjectPtr cls(SQClass::Create(ss, nullptr));
        _class(cls)->_typetag = &tag;
        _class(cls)->_hook = RecordingHook;
    }
    EXPECT_EQ(GHookLog.calls, 1);
    EXPECT_EQ(GHookLog.lastPointer, &tag);
    EXPECT_EQ(GHookLog.lastSize, 0);

    SQUserData* ud = SQUserData::Create(ss, 40);
    ud->_hook = RecordingHook;
    // The address is noted now because the user data is gone when the hook's argument is compared
    // with it.
    SQUserPointer bytes = ud->_val;
    {
        SQObjectPtr holder(ud);
        SQObjectPtr delegate(SQTable::Create(ss, 0));
        ud->SetDelegate(_table(delegate));
    }
    EXPECT_EQ(GHookLog.calls, 2);
    EXPECT_EQ(GHookLog.lastPointer, bytes);
    EXPECT_EQ(GHookLog.lastSize, 40);
}
} // namespace
