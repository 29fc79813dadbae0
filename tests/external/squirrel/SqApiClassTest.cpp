// Classes, instances, user data, native closures, environments, free
// variables, frame locals and weak references through the sq_ interface.
#include "tests/external/squirrel/SqApiFixture.h"
#include "tests/external/squirrel/SqApiStackText.h"

#include <cstring>

namespace
{

// Only the addresses of these serve, as type tags that differ from one another; their values are
// not read.
int GTagA, GTagB, GTagC;
// OnRelease stores what the machine passed to it here, so a test can compare it after the object
// is gone.
SQInteger GReleasedSize = -1;
SQUserPointer GReleasedPointer = nullptr;

SQInteger OnRelease(SQUserPointer p, SQInteger size)
{
    GReleasedPointer = p;
    GReleasedSize = size;
    return 0;
}

// Returns the sum of its integer free variables' count and first value: checks order.
SQInteger FirstFreeVariable(HSQUIRRELVM v)
{
    // Slot 1 is this, then the free variables.
    sq_push(v, 2);
    // Returning 1 makes the value on top of the stack the call's result. Slot 2 holds the free
    // variable with index 0.
    return 1;
}

// Hands back slot 1, so a call shows what the machine really passed as this.
SQInteger ReturnThis(HSQUIRRELVM v)
{
    sq_push(v, 1);
    return 1;
}

} // namespace

TEST_F(SqApiTest, NativeClassesCarryTagsPointersAndAttributes)
{
    // base class with tag A, derived with tag B.
    ASSERT_EQ(sq_newclass(vm, SQFalse), 0);
    ASSERT_EQ(sq_settypetag(vm, -1, &GTagA), 0);
    sq_pushstring(vm, "x", -1);
    sq_pushinteger(vm, 5);
    // With key and value on top the class sits at -3. Both are popped, which leaves the class on
    // top again.
    ASSERT_EQ(sq_newslot(vm, -3, SQFalse), 0);
    // sq_newclass with a base takes the base from the top of the stack, so a copy is pushed to
    // keep the original in slot 1.
    sq_push(vm, 1);
    ASSERT_EQ(sq_newclass(vm, SQTrue), 0);
    ASSERT_EQ(sq_settypetag(vm, -1, &GTagB), 0);
    EXPECT_EQ(StackText(vm), "class class");

    // getbase of the base pushes null; of the derived the base.
    ASSERT_EQ(sq_getbase(vm, 1), 0);
    EXPECT_EQ(sq_gettype(vm, -1), OT_NULL);
    sq_poptop(vm);
    ASSERT_EQ(sq_getbase(vm, 2), 0);
    EXPECT_EQ(sq_gettype(vm, -1), OT_CLASS);
    sq_poptop(vm);

    ASSERT_EQ(sq_createinstance(vm, 2), 0);
    int native = 0;
    ASSERT_EQ(sq_setinstanceup(vm, -1, &native), 0);
    SQUserPointer up = nullptr;
    EXPECT_EQ(sq_getinstanceup(vm, -1, &up, &GTagA), 0) << "a base class's tag matches";
    EXPECT_EQ(up, &native);
    up = nullptr;
    // Tag C belongs to neither the derived class nor its base, so the search up the base classes
    // finds no match.
    EXPECT_EQ(sq_getinstanceup(vm, -1, &up, &GTagC), -1);
    EXPECT_EQ(LastError(), "invalid type tag");
    EXPECT_EQ(up, &native) << "the pointer is stored before the tag check";
    SQUserPointer tag = nullptr;
    // For an instance the tag reported is that of its own class, B, and not that of the base.
    EXPECT_EQ(sq_gettypetag(vm, -1, &tag), 0);
    EXPECT_EQ(tag, &GTagB);

    // The member is inherited and readable raw.
    sq_pushstring(vm, "x", -1);
    // The key is popped and the value takes its place, so the default 5 set on the base class ends
    // up on top.
    ASSERT_EQ(sq_rawget(vm, -2), 0);
    EXPECT_EQ(StackText(vm), "class class instance 5");
    sq_poptop(vm);

    // instanceof: instance at -1, class at -2; swapped operands fail.
    sq_push(vm, 1);
    // Slot 1 is the base class and slot 3 the instance. The instance was made from the derived
    // class, so the test holds through inheritance.
    sq_push(vm, 3);
    EXPECT_EQ(sq_instanceof(vm), 1u);
    sq_pop(vm, 2);
    sq_push(vm, 3);
    sq_push(vm, 1);
    // The return value is not compared here; the failure is read from the last error alone.
    sq_instanceof(vm);
    EXPECT_EQ(LastError(), "invalid param type");
    sq_pop(vm, 2);

    // getclass pushes the instance's class.
    ASSERT_EQ(sq_getclass(vm, 3), 0);
    SQObject a, b;
    sq_getstackobj(vm, -1, &a);
    sq_getstackobj(vm, 2, &b);
    EXPECT_EQ(sq_isequal(vm, &a, &b), 1u);
    sq_poptop(vm);

    // Attributes: null before any, setattributes pushes the previous ones.
    sq_pushnull(vm);
    ASSERT_EQ(sq_getattributes(vm, 1), 0);
    EXPECT_EQ(sq_gettype(vm, -1), OT_NULL);
    sq_poptop(vm);
    sq_pushnull(vm);
    sq_pushinteger(vm, 77);
    ASSERT_EQ(sq_setattributes(vm, 1), 0);
    EXPECT_EQ(StackText(vm), "class class instance null");
    sq_poptop(vm);
    sq_pushstring(vm, "nope", -1);
    // On failure the key is not popped, so 'nope' is still on the stack below.
    EXPECT_EQ(sq_getattributes(vm, 1), -1);
    EXPECT_EQ(LastError(), "wrong index");
    EXPECT_EQ(StackText(vm), "class class instance 'nope'");
    sq_settop(vm, 0);
}

TEST_F(SqApiTest, ClassFailuresLeaveTheStack)
{
    sq_pushinteger(vm, 1);
    // The integer stands where a class or instance is expected. None of the failing calls removes
    // it, so the same value serves them all.
    EXPECT_EQ(sq_newclass(vm, SQTrue), -1);
    EXPECT_EQ(LastError(), "invalid base type");
    EXPECT_EQ(sq_settypetag(vm, -1, &GTagA), -1);
    EXPECT_EQ(LastError(), "invalid object type");
    EXPECT_EQ(sq_setinstanceup(vm, -1, nullptr), -1);
    EXPECT_EQ(LastError(), "the object is not a class instance");
    EXPECT_EQ(sq_createinstance(vm, -1), -1);
    // The text after "got" is the value turned into a string, not the name of its type.
    EXPECT_EQ(LastError(), "wrong argument type, expected 'class' got '1'");
    SQObject o;
    sq_getstackobj(vm, -1, &o);
    SQUserPointer tag;
    EXPECT_EQ(sq_getobjtypetag(&o, &tag), -1);
    EXPECT_EQ(StackText(vm), "1");
    sq_settop(vm, 0);

    // A class with instances refuses new members: a failure, not a success.
    sq_newclass(vm, SQFalse);
    // Creating an instance locks the class against new members, and the lock stays after the
    // instance is popped.
    sq_createinstance(vm, -1);
    sq_poptop(vm);
    sq_pushstring(vm, "late", -1);
    sq_pushinteger(vm, 1);
    // Key and value are popped even though the slot is refused, so only the class remains.
    EXPECT_EQ(sq_newslot(vm, -3, SQFalse), -1);
    EXPECT_FALSE(LastError().empty());
    EXPECT_EQ(StackText(vm), "class");
    sq_settop(vm, 0);
}

TEST_F(SqApiTest, ReleaseHooksSeeUserDataPayloadAndInstancePointer)
{
    // The globals outlive a test, so the size is reset before the hook is expected to write it.
    GReleasedSize = -1;
    SQUserPointer payload = sq_newuserdata(vm, 24);
    std::memset(payload, 0, 24);
    sq_setreleasehook(vm, -1, OnRelease);
    ASSERT_EQ(sq_settypetag(vm, -1, &GTagC), 0);
    SQUserPointer p = nullptr, tag = nullptr;
    ASSERT_EQ(sq_getuserdata(vm, -1, &p, &tag), 0);
    EXPECT_EQ(p, payload);
    EXPECT_EQ(tag, &GTagC);
    EXPECT_EQ(sq_getsize(vm, -1), 24);
    // This pop drops the only reference, so the hook runs at once and gets the payload's address
    // and its size, 24.
    sq_poptop(vm);
    EXPECT_EQ(GReleasedPointer, payload);
    EXPECT_EQ(GReleasedSize, 24);

    int native = 0;
    sq_newclass(vm, SQFalse);
    sq_createinstance(vm, -1);
    sq_setinstanceup(vm, -1, &native);
    sq_setreleasehook(vm, -1, OnRelease);
    // The class stays on the stack and only the instance goes. Its hook gets the pointer set by
    // sq_setinstanceup, with size 0.
    sq_poptop(vm);
    EXPECT_EQ(GReleasedPointer, &native);
    EXPECT_EQ(GReleasedSize, 0);
    sq_settop(vm, 0);
}

TEST_F(SqApiTest, NativeClosuresTakeFreeVariablesInPoppingOrder)
{
    sq_pushstring(vm, "a", -1);
    sq_pushstring(vm, "b", -1);
    // The variables are popped from the top down, so "b" gets index 0 and "a" index 1.
    sq_newclosure(vm, FirstFreeVariable, 2);
    EXPECT_EQ(StackText(vm), "native");
    // The root table becomes this and is the one argument counted in sq_call; free variables are
    // not part of that count. The call removes its arguments but leaves the closure below the
    // result.
    sq_pushroottable(vm);
    ASSERT_EQ(sq_call(vm, 1, SQTrue, SQFalse), 0);
    EXPECT_EQ(StackText(vm), "native 'b'");
    sq_poptop(vm);

    // Free variable 1 is replaced; index 2 does not exist.
    sq_pushstring(vm, "c", -1);
    // Indexes count from zero: index 0 is the variable the function sees in slot 2, so the next
    // call returns 'c' instead of 'b'.
    EXPECT_EQ(sq_setfreevariable(vm, 1, 0), 0);
    sq_pushroottable(vm);
    sq_call(vm, 1, SQTrue, SQFalse);
    EXPECT_EQ(StackText(vm), "native 'c'");
    sq_poptop(vm);
    sq_pushnull(vm);
    // Two free variables were taken, so 1 is the highest valid index and 2 is refused.
    EXPECT_EQ(sq_setfreevariable(vm, 1, 2), -1);
    EXPECT_EQ(LastError(), "invalid free var index");
    sq_settop(vm, 0);
}

TEST_F(SqApiTest, ParamsCheckCountsMasksAndRejectsBadMasks)
{
    sq_newclosure(vm, ReturnThis, 0);
    // The required count follows from the mask here: ".ss" has three marks, one for this and two
    // for strings, so a call with two arguments fails.
    ASSERT_EQ(sq_setparamscheck(vm, -99999, ".ss"), 0);
    ASSERT_EQ(sq_setnativeclosurename(vm, -1, "f"), 0);
    sq_pushroottable(vm);
    sq_pushstring(vm, "x", -1);
    EXPECT_EQ(sq_call(vm, 2, SQTrue, SQFalse), -1);
    EXPECT_EQ(LastError(), "wrong number of parameters");
    // A failing call removes its arguments too, so the closure is on top again and can be called
    // without pushing it anew.
    sq_pushroottable(vm);
    sq_pushstring(vm, "x", -1);
    sq_pushinteger(vm, 1);
    EXPECT_EQ(sq_call(vm, 3, SQTrue, SQFalse), -1);
    // The number in the message leaves out this: the integer is the third value pushed but
    // parameter 2.
    EXPECT_EQ(LastError(), "parameter 2 has an invalid type 'integer' ; expected: 'string'");

    // The count is stored before the mask is refused, so the failing call still changes the
    // closure.
    EXPECT_EQ(sq_setparamscheck(vm, 2, "q"), -1);
    EXPECT_EQ(LastError(), "invalid typemask");
    sq_pushroottable(vm);
    sq_pushstring(vm, "x", -1);
    sq_pushinteger(vm, 1);
    EXPECT_EQ(sq_call(vm, 3, SQTrue, SQFalse), -1) << "the count check is now 2";
    EXPECT_EQ(LastError(), "wrong number of parameters");

    sq_pushinteger(vm, 1);
    EXPECT_EQ(sq_setparamscheck(vm, 1, nullptr), -1);
    EXPECT_EQ(LastError(), "native closure expected");
    EXPECT_EQ(sq_setnativeclosurename(vm, -1, "n"), -1);
    EXPECT_EQ(LastError(), "the object is not a nativeclosure");
    SQUnsignedInteger np, nf;
    EXPECT_EQ(sq_getclosureinfo(vm, -1, &np, &nf), -1);
    EXPECT_EQ(LastError(), "the object is not a closure");
    sq_settop(vm, 0);
}

TEST_F(SqApiTest, BindEnvCopiesTheClosureAndBindsThis)
{
    sq_newclosure(vm, ReturnThis, 0);
    sq_newarray(vm, 0);
    // The environment is taken from the top of the stack and the closure from the given index. An
    // array is refused and stays where it was.
    EXPECT_EQ(sq_bindenv(vm, 1), -1);
    EXPECT_EQ(LastError(), "invalid environment");
    EXPECT_EQ(StackText(vm), "native array");
    sq_poptop(vm);
    // The binding is weak: the table on the stack keeps the environment alive.
    sq_newtable(vm);
    // Binding pops the environment and pushes the bound copy, so the table is pushed twice to keep
    // one in slot 2.
    sq_push(vm, -1);
    ASSERT_EQ(sq_bindenv(vm, 1), 0);
    EXPECT_EQ(StackText(vm), "native table native");
    // 3 is passed as this and must not come back as the result.
    sq_pushinteger(vm, 3);
    ASSERT_EQ(sq_call(vm, 1, SQTrue, SQFalse), 0);
    EXPECT_EQ(StackText(vm), "native table native table") << "the environment stands in for this";
    sq_poptop(vm);
    // Drops the last strong reference to the table. The bound copy moves down to slot 2 and stays
    // on top for the next call.
    sq_remove(vm, 2);
    sq_pushinteger(vm, 3);
    ASSERT_EQ(sq_call(vm, 1, SQTrue, SQFalse), 0);
    EXPECT_EQ(StackText(vm), "native native null") << "a released environment reads as null";
    sq_settop(vm, 0);
    sq_pushinteger(vm, 1);
    sq_newtable(vm);
    EXPECT_EQ(sq_bindenv(vm, 1), -1);
    EXPECT_EQ(LastError(), "the target is not a closure");
    sq_settop(vm, 0);
}

TEST_F(SqApiTest, ClosureInfoAndFreeVariablesOfScriptClosures)
{
    ASSERT_TRUE(Run("local k = 9; return function(a, b) : (k) { return a + b + k; };"));
    SQUnsignedInteger np = 0, nf = 0;
    // The parameter count includes this, so function(a, b) reports 3.
    ASSERT_EQ(sq_getclosureinfo(vm, -1, &np, &nf), 0);
    EXPECT_EQ(np, 3u);
    EXPECT_EQ(nf, 1u);
    // On success the name is returned and the value pushed. An index past the last variable
    // returns null and pushes nothing, as the second call shows.
    EXPECT_STREQ(sq_getfreevariable(vm, -1, 0), "k");
    EXPECT_EQ(StackText(vm), "closure 9");
    sq_poptop(vm);
    EXPECT_EQ(sq_getfreevariable(vm, -1, 1), nullptr);
    EXPECT_EQ(StackText(vm), "closure");
    sq_settop(vm, 0);
}

TEST_F(SqApiTest, WeakReferencesAreSharedAndGoNull)
{
    sq_pushinteger(vm, 4);
    // An integer is not a counted object, so no reference is made and the value itself is pushed
    // again.
    sq_weakref(vm, -1);
    EXPECT_EQ(StackText(vm), "4 4");
    sq_settop(vm, 0);

    sq_newtable(vm);
    sq_weakref(vm, 1);
    sq_weakref(vm, 1);
    SQObject a, b;
    sq_getstackobj(vm, 2, &a);
    sq_getstackobj(vm, 3, &b);
    // Both requests for the same table give one and the same reference object.
    EXPECT_EQ(sq_isequal(vm, &a, &b), 1u);
    ASSERT_EQ(sq_getweakrefval(vm, 2), 0);
    EXPECT_EQ(sq_gettype(vm, -1), OT_TABLE);
    sq_poptop(vm);
    // Removes the table's only strong reference; the two weak references slide down to slots 1 and
    // 2.
    sq_remove(vm, 1);
    ASSERT_EQ(sq_getweakrefval(vm, 1), 0);
    EXPECT_EQ(StackText(vm), "weakref weakref null");
    EXPECT_EQ(sq_getweakrefval(vm, -1), -1);
    EXPECT_EQ(LastError(), "the object must be a weakref");
    sq_settop(vm, 0);
}

namespace
{
std::string GLocals;
// Writes each variable of the calling script function as name=value; into GLocals. Level 1 is the
// caller's frame, and the loop ends when sq_getlocal returns null.
SQInteger CollectCallerLocals(HSQUIRRELVM v)
{
    GLocals.clear();
    const SQChar* name;
    for (SQUnsignedInteger i = 0; (name = sq_getlocal(v, 1, i)) != nullptr; i++)
    {
        GLocals += name;
        GLocals += '=';
        // A value that is not an integer leaves n at -1, which is how the table in this shows as
        // this=-1.
        SQInteger n = -1;
        sq_getinteger(v, -1, &n);
        GLocals += std::to_string(n) + ";";
        // Each name found also pushes its value, so it must be popped before the next one is asked
        // for.
        sq_poptop(v);
    }
    // Level 0 is this native function, which has no script locals, and 99 lies past the call
    // stack. A name from either adds text that makes the test's comparison fail.
    if (sq_getlocal(v, 0, 0) != nullptr || sq_getlocal(v, 99, 0) != nullptr)
        GLocals += "unexpected";
    return 0;
}
} // namespace

TEST_F(SqApiTest, GetLocalReadsTheCallersFreeVariablesThenLocals)
{
    // The probe goes into the root table so that the script below can call it by name.
    sq_pushroottable(vm);
    sq_pushstring(vm, "probe", -1);
    sq_newclosure(vm, CollectCallerLocals, 0);
    sq_newslot(vm, -3, SQFalse);
    sq_poptop(vm);
    // The probe is called from the inner function, so that frame is level 1, and the outer o is
    // seen there only as a free variable.
    ASSERT_TRUE(Run("local o = 5; return (function(a) : (o) { local b = 2; probe(); return o; })(1);")) << LastError();
    // Free variables first, then the locals in the order the prototype records them.
    EXPECT_EQ(GLocals, "o=5;b=2;a=1;this=-1;");
    sq_settop(vm, 0);
}
