// Native binding helpers: a native class with a native base at a non-zero
// offset, bound with methods, static functions and member variables and used
// from scripts; native closures with parameter checks; bound variables of
// every kind; binding errors; table-driven namespaces and classes.
#include "squirrel/host/SqPlus.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <string>

namespace
{

using namespace SqPlus;

struct CPadding
{
    // Non-zero values, so that a write to a base member that missed its offset and landed here
    // would show.
    double m_padding[2] = {1.0, 2.0};
};

struct CCounterBase
{
    // The default 3 differs from the other values that the tests put in its place, so a read of
    // the base member can be told from a read of another one.
    int m_baseValue = 3;
    int BaseValue() const { return m_baseValue; }
};

// The base part lies behind the padding, so base members need the offset.
struct CGadget : CPadding, CCounterBase
{
    int m_count = 0;
    float m_scale = 1.5f;
    bool m_enabled = false;
    int m_readOnly = 11;

    int Add(int n) { return m_count += n; }
    float Scaled(float f) const { return f * m_scale; }
    // "none" comes back for a false flag as well as for a null text, so the result shows whether
    // the binding accepted the bool.
    const char* Describe(bool flag, const char* text) const { return flag && text ? text : "none"; }
    // Takes an unsigned so that a negative script integer has to survive the conversion in both
    // directions.
    unsigned Bits(unsigned value) const { return value; }
    void Reset() { m_count = 0; }
    CGadget* Self() { return this; }
    // Tests for null alone: the binding does the type check and passes null for a value that it
    // cannot turn into a CGadget.
    bool IsGadget(CGadget* other) const { return other != nullptr; }
    // Reads through the base pointer, so a pointer not moved past the padding would give a wrong
    // number; -1 stands for null.
    int CountOf(CCounterBase* base) const { return base ? base->m_baseValue : -1; }
    CScriptObject Echo(const CScriptObject& value) const { return value; }

    static int Twice(int n) { return 2 * n; }
    static CGadget* Shared()
    {
        // One object for the whole run. Its count carries over from earlier calls, so a test must
        // set it before relying on it.
        static CGadget shared;
        return &shared;
    }
};

// Bound without a constructor: a script that calls its class gets an
// instance without a native object.
struct CWidget
{
    int m_first = 0; // puts m_size at a non-zero offset
    int m_size = 0;
    int Poke() { return 1; }
};

// A type whose script class is never registered.
struct CUnbound
{
};
// Has a result type without a script class, so wrapping the returned pointer must fail although
// the pointer itself is valid.
CUnbound* MakeUnbound()
{
    static CUnbound unbound;
    return &unbound;
}

// Measures the distance in bytes from the start of a real T to the member, which also works when
// the member sits in a base at a non-zero offset. T must be default constructible. T is deduced
// from the member pointer, so an inherited member needs T spelled out, or the offset is counted
// from the base.
template <class T, class M>
size_t MemberOffset(M T::*member)
{
    T probe;
    return static_cast<size_t>(reinterpret_cast<char*>(&(probe.*member)) - reinterpret_cast<char*>(&probe));
}

// Registers the script classes afresh for each test and supplies helpers that turn script results
// and errors into values to compare. The helpers leave the stack as they found it, which lets
// tests end by checking that Top() is 0.
class SqPlusTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The host fixture goes first, because the registrations below need its VM.
        ScriptHostTest::SetUp();
        // Registered before CGadget, which names this class as its script base.
        SQClassDef<CCounterBase>("CCounterBase")
            .Func(&CCounterBase::BaseValue, "BaseValue")
            .Var<int>(MemberOffset(&CCounterBase::m_baseValue), "baseValue");
        // The second template argument and the second name describe the same base, once for native
        // pointers and once for the script class lookup.
        SQClassDef<CGadget, CCounterBase>("CGadget", "CCounterBase")
            .Func(&CGadget::Add, "Add")
            .Func(&CGadget::Scaled, "Scaled")
            .Func(&CGadget::Describe, "Describe")
            .Func(&CGadget::Bits, "Bits")
            .Func(&CGadget::Reset, "Reset")
            .Func(&CGadget::Self, "Self")
            .Func(&CGadget::IsGadget, "IsGadget")
            .Func(&CGadget::CountOf, "CountOf")
            .Func(&CGadget::Echo, "Echo")
            .StaticFunc(&CGadget::Twice, "Twice")
            .StaticFunc(&CGadget::Shared, "Shared")
            .StaticFunc(&MakeUnbound, "MakeUnbound")
            .Var<int>(MemberOffset(&CGadget::m_count), "count")
            .Var<float>(MemberOffset(&CGadget::m_scale), "scale")
            .Var<bool>(MemberOffset(&CGadget::m_enabled), "enabled")
            .Var<int>(MemberOffset(&CGadget::m_readOnly), "readOnly", VAR_ACCESS_READ_ONLY);
        SQClassDefNoConstructor<CWidget>("CWidget")
            .Func(&CWidget::Poke, "Poke")
            .Var<int>(MemberOffset(&CWidget::m_size), "size");
        EXPECT_EQ(Top(), 0);
    }

    // Runs `return <expression>` after the statements and gives the result.
    CScriptObject Evaluate(const std::string& statements, const std::string& expression)
    {
        // The height is remembered because a successful run leaves its result on the stack. The
        // result is copied into an object before sq_settop drops it.
        const SQInteger top = Top();
        CScriptObject result;
        if (Run(statements + "\nreturn " + expression + ";"))
            result = CScriptObject::CopyFromStack(-1);
        else
            result = CScriptObject(("error: " + LastError()).c_str());
        sq_settop(vm, top);
        return result;
    }

    // The error a variable metamethod raises when called directly on the value
    // of selfExpression for the member name (and the value of valueExpression
    // for a write). Through member access the VM reports its own index error
    // instead, so the binding's message is read here.
    std::string MetamethodError(SQNativeFunction metamethod, const std::string& selfExpression, const char* name,
                                const char* valueExpression = nullptr)
    {
        // Both operands are evaluated before the call header is pushed, since Evaluate runs
        // scripts of its own and resets the stack, which must not happen in the middle of a call
        // being built.
        const CScriptObject self = Evaluate("", selfExpression);
        const CScriptObject value = valueExpression ? Evaluate("", valueExpression) : CScriptObject();
        CScriptCall::PushCallHeader(SquirrelVM::CreateFunction(metamethod), self);
        CScriptCall call;
        call.Argument(name);
        // A getter receives the name alone, a setter the name and the value, so the null pointer
        // also selects which kind of metamethod is called.
        if (valueExpression)
            call.Argument(value);
        // A metamethod that raises an error gives a null result; the message is then read from
        // LastError().
        EXPECT_TRUE(call.ReturnValue().IsNull()) << name;
        return LastError();
    }

    // The message a script statement raises, caught by the script.
    std::string ErrorOf(const std::string& statement)
    {
        // `m` keeps "no error" when the statement succeeds, and callers compare against that text.
        // The statement is placed inside a script try block, so it must be valid there without its
        // closing semicolon.
        const CScriptObject r =
            Evaluate("local m = \"no error\"; try { " + statement + "; } catch (e) { m = e; }", "m");
        return r.GetString() ? r.GetString() : "(not a string)";
    }
};

TEST_F(SqPlusTest, BoundClassIsConstructedAndCalledFromScript)
{
    // The array elements are evaluated from left to right, so the first count reads 2 + 5 = 7 and
    // the last one, after Reset(), reads 0. Scaled(2) gives 2 * 1.5 = 3.
    const CScriptObject r =
        Evaluate("local g = CGadget(); g.Add(2); g.Add(5);", "[g.count, g.Scaled(2), g.Describe(true, \"on\"),"
                                                             " g.Describe(1, \"on\"), g.Bits(-1), g.Reset(), g.count]");
    // When the script fails, Evaluate gives a string and not an array, and the assertion prints
    // that string.
    ASSERT_TRUE(r.IsArray()) << r.GetString();
    EXPECT_EQ(r.GetInt(0), 7);
    EXPECT_FLOAT_EQ(r.GetFloat(1), 3.0f);
    EXPECT_STREQ(r.GetString(2), "on");
    EXPECT_STREQ(r.GetString(3), "none") << "a bool argument takes a script bool only";
    // -1 becomes the largest unsigned value on the way in and reads as -1 again on the way out.
    EXPECT_EQ(r.GetInt(4), -1);
    EXPECT_TRUE(r.IsNull(5)) << "void gives null";
    EXPECT_EQ(r.GetInt(6), 0);
}

TEST_F(SqPlusTest, StaticFunctionsIgnoreThis)
{
    // The same function is called with the class, an instance and a plain table as `this`; none of
    // them may shift or replace the number argument.
    EXPECT_EQ(Evaluate("", "CGadget.Twice(21)").GetInt(), 42);
    EXPECT_EQ(Evaluate("", "CGadget().Twice(4)").GetInt(), 8);
    EXPECT_EQ(Evaluate("", "CGadget.Twice.call({}, 5)").GetInt(), 10);
}

TEST_F(SqPlusTest, PointerResultsAndArgumentsWrapNativeObjects)
{
    // Set from native code first, so the 4 read by the script proves that both sides see the same
    // object, whatever its count was before.
    CGadget::Shared()->m_count = 4;
    EXPECT_EQ(Evaluate("local s = CGadget.Shared();", "s.count").GetInt(), 4);
    EXPECT_EQ(Evaluate("local s = CGadget.Shared(); s.Add(1);", "s.count").GetInt(), 5);
    EXPECT_EQ(CGadget::Shared()->m_count, 5) << "no copy: the script reached the shared object";
    // Self() hands back a pointer that the binding wraps for the script, and the wrapped result
    // must still pass as a CGadget.
    EXPECT_TRUE(Evaluate("local g = CGadget();", "g.Self().IsGadget(g)").GetBool());
    EXPECT_FALSE(Evaluate("local g = CGadget();", "g.IsGadget({})").GetBool());
    // The conversion works from derived to base but not the other way: a plain CCounterBase is no
    // CGadget, so the argument arrives as null.
    EXPECT_FALSE(Evaluate("local g = CGadget();", "g.IsGadget(CCounterBase())").GetBool()) << "outside the class tree";
    EXPECT_FALSE(Evaluate("local g = CGadget();", "g.IsGadget()").GetBool()) << "a missing argument reads as null";
    // The parameter is a CCounterBase*, so the CGadget pointer has to be moved to its base part
    // before the 9 can be read.
    EXPECT_EQ(Evaluate("local g = CGadget(); g.baseValue = 9;", "g.CountOf(g)").GetInt(), 9) << "derived to base part";
    EXPECT_EQ(Evaluate("local g = CGadget();", "g.Echo([1, 2]).len()").GetInt(), 2);
}

TEST_F(SqPlusTest, MemberVariablesConvertAsAssigned)
{
    // Each assignment uses a script type other than the member's own: 5.7 is cut to 5, the integer
    // 2 becomes 2.0, and 1 leaves `enabled` false. `a` saves that state before the real bool is
    // written.
    const CScriptObject r =
        Evaluate("local g = CGadget(); g.count = 5.7; g.scale = 2; g.enabled = 1; local a = g.enabled;"
                 " g.enabled = true;",
                 "[g.count, g.scale, a, g.enabled, g.readOnly]");
    ASSERT_TRUE(r.IsArray()) << r.GetString();
    // The script type is checked besides the value, because the number getters could hide a
    // conversion.
    EXPECT_EQ(r.GetSubElement(0).GetSqType(), OT_INTEGER);
    EXPECT_EQ(r.GetInt(0), 5);
    EXPECT_EQ(r.GetSubElement(1).GetSqType(), OT_FLOAT);
    EXPECT_FLOAT_EQ(r.GetFloat(1), 2.0f);
    EXPECT_FALSE(r.GetBool(2)) << "the integer 1 is no bool";
    EXPECT_TRUE(r.GetBool(3));
    EXPECT_EQ(r.GetInt(4), 11);
}

TEST_F(SqPlusTest, BaseMembersAtAnOffsetReachTheBasePart)
{
    // The template arguments are explicit because &CGadget::m_baseValue has the type int
    // CCounterBase::*, which would make T the base and give its own offset. The extra parentheses
    // keep the comma from splitting the macro argument.
    ASSERT_NE((MemberOffset<CGadget, int>(&CGadget::m_baseValue)), MemberOffset(&CCounterBase::m_baseValue));
    // Kept in a root slot so that the script instance, and with it the native object, stays alive
    // while the raw pointer below is used.
    ASSERT_TRUE(RunScript("gadget <- CGadget(); gadget.baseValue = 42;")) << LastError();
    // The instance pointer comes back untyped. The cast is right because the instance was made by
    // CGadget's own constructor, so the pointer is to the whole object and not to its base part.
    CGadget* gadget = static_cast<CGadget*>(Root("gadget").GetInstanceUp(nullptr));
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(gadget->m_baseValue, 42);
    EXPECT_EQ(gadget->m_padding[0], 1.0) << "the padding in front of the base is untouched";
    EXPECT_EQ(gadget->m_padding[1], 2.0);
    EXPECT_EQ(Evaluate("", "gadget.BaseValue()").GetInt(), 42);
    EXPECT_EQ(Evaluate("", "gadget.baseValue").GetInt(), 42);
}

TEST_F(SqPlusTest, MethodsRunOnlyOnInstancesOfTheirClassWithANativeObject)
{
    // Two ways to fail share one message: `this` is no instance of the method's class, or it is an
    // instance that holds no native object. The last case is an instance of an unrelated class
    // that also lacks a native object.
    const char* statements[] = {
        "CGadget.Add.call(CCounterBase(), 1)", // another class's instance
        "CGadget.Add.call({}, 1)",
        "CWidget().Poke()", // no native object
        "CCounterBase.BaseValue.call(CWidget())",
    };
    for (const char* statement : statements)
        EXPECT_EQ(ErrorOf(statement), "Invalid Instance Type") << statement;
    EXPECT_EQ(Top(), 0);
}

TEST_F(SqPlusTest, VariableErrors)
{
    // An unknown name has no variable record, so the lookup fails before any storage is touched.
    EXPECT_EQ(MetamethodError(&getInstanceVarFunc, "CGadget()", "nothing"),
              "getInstanceVarInfo: Could not retrieve UserData");
    EXPECT_EQ(MetamethodError(&setInstanceVarFunc, "CGadget()", "readOnly", "3"),
              "setVar(): Cannot write to constant: readOnly");
    // Member access reports the VM's own index error.
    EXPECT_EQ(ErrorOf("CGadget().nothing"), "the index 'nothing' does not exist");
    // The script swallows the error so that the value can be read afterwards; 11 shows that the
    // refused write changed nothing.
    EXPECT_EQ(Evaluate("local g = CGadget(); try { g.readOnly = 3; } catch (e) {}", "g.readOnly").GetInt(), 11);
    // An instance without a native object has no storage to read or write.
    EXPECT_NE(ErrorOf("CWidget().size"), "no error");
    EXPECT_NE(ErrorOf("CWidget().size = 1"), "no error");
    EXPECT_EQ(Top(), 0);
}

TEST_F(SqPlusTest, UnregisteredResultTypeReportsThePushFailure)
{
    // The printed text accumulates, so it is cleared to keep earlier output from satisfying the
    // searches below.
    s_printed.clear();
    // The failing call sits in a named function so that the call stack lines have a frame to name.
    // The script itself goes on and gets null.
    EXPECT_TRUE(Evaluate("function Caller() { return CGadget.MakeUnbound(); }", "Caller()").IsNull());
    EXPECT_NE(s_printed.find("SQPlus error!\nPush(): could not create INSTANCE (check registration name)\n"),
              std::string::npos)
        << s_printed;
    EXPECT_NE(s_printed.find("*FUNCTION [Caller()] test line ["), std::string::npos) << s_printed;
}

TEST_F(SqPlusTest, DebugMessageNamesTheFileWhenGiven)
{
    s_printed.clear();
    SQPlusDebugMessage("bad binding", "Bind.cpp", 12);
    EXPECT_EQ(s_printed, "SQPlus error!\nbad binding\nSee file: Bind.cpp line: 12 for details\n")
        << "no script frames: no call stack lines";
    // With no print function set, the message must be dropped without touching the stack.
    sq_setprintfunc(vm, nullptr);
    SQPlusDebugMessage("silent");
    EXPECT_EQ(Top(), 0);
}

TEST_F(SqPlusTest, DerivedClassRegisteringABaseMemberNameKeepsTheBaseRecord)
{
    // The fixture has already bound `baseValue` on the base class; here the derived class binds
    // the same name to its own m_count.
    CScriptObject gadget = Root("CGadget");
    RegisterInstanceVariable<int>(gadget, ClassType<CGadget>::Get(), MemberOffset(&CGadget::m_count), "baseValue");
    // After Add(4) the two members hold 4 and 3, so a base record overwritten by the second
    // registration would show in the second element.
    const CScriptObject r = Evaluate("local g = CGadget(); g.Add(4);", "[g.baseValue, CCounterBase().baseValue]");
    ASSERT_TRUE(r.IsArray()) << r.GetString();
    EXPECT_EQ(r.GetInt(0), 4) << "the derived class reads its own member";
    EXPECT_EQ(r.GetInt(1), 3) << "the base class still reads the base member";
}

TEST_F(SqPlusTest, LongMemberNamesUseTheirFirst254Characters)
{
    // The stored key is "_v" plus 254 characters, 256 in all, cut from a name of 300.
    const std::string name(300, 'm');
    const std::string key = "_v" + name.substr(0, 254);
    CScriptObject gadget = Root("CGadget");
    RegisterInstanceVariable<int>(gadget, ClassType<CGadget>::Get(), MemberOffset(&CGadget::m_count), name.c_str());
    EXPECT_TRUE(gadget.RawExist(key.c_str()));
    // The read uses all 300 characters and the write below uses 260. Both are cut to the same
    // first 254, so both reach m_count.
    EXPECT_EQ(Evaluate("local g = CGadget(); g.Add(6);", "g." + name).GetInt(), 6);
    EXPECT_EQ(Evaluate("local g = CGadget(); g." + name.substr(0, 260) + " = 2;", "g.count").GetInt(), 2);
}

// Native functions for the closure tests.
SQInteger ReturnArgumentCount(HSQUIRRELVM v)
{
    // The stack height counts `this` as well, so a call without arguments gives 1 and one with two
    // arguments gives 3.
    sq_pushinteger(v, sq_gettop(v));
    return 1;
}

TEST_F(SqPlusTest, CreateFunctionChecksThisAndTheMask)
{
    CScriptObject table = CScriptObject::CreateTable();
    // The table must be on top while the functions are created, because CreateFunction stores the
    // named closure in it. It stays there until sq_poptop, which is why Top() is 1 in between.
    sq_pushobject(vm, table.GetObject());
    // Three masks are compared: null allows no argument besides `this`, "*" switches the checks
    // off, and "n" asks for one number.
    const CScriptObject plain = SquirrelVM::CreateFunction(&ReturnArgumentCount, "plain", nullptr);
    const CScriptObject any = SquirrelVM::CreateFunction(&ReturnArgumentCount, "any", "*");
    const CScriptObject number = SquirrelVM::CreateFunction(&ReturnArgumentCount, "number", "n");
    // A mask of 60 characters is too long: the result is null, and the table must not gain a slot
    // for it.
    const std::string longMask(60, 'n');
    EXPECT_TRUE(SquirrelVM::CreateFunction(&ReturnArgumentCount, "long", longMask.c_str()).IsNull());
    EXPECT_EQ(Top(), 1);
    sq_poptop(vm);
    EXPECT_EQ(plain.GetSqType(), OT_NATIVECLOSURE);
    EXPECT_FALSE(table.Exist("long"));
    CScriptObject root = GetScriptHostRootTable();
    root.SetValue("natives", table);

    EXPECT_EQ(Evaluate("", "natives.plain()").GetInt(), 1);
    EXPECT_NE(ErrorOf("natives.plain.call(\"text\")"), "no error") << "`this` must be a table, class or instance";
    EXPECT_NE(ErrorOf("natives.plain(1)"), "no error");
    // With "*" even a string is accepted as `this`; it is counted with the two arguments, which
    // gives 3.
    EXPECT_EQ(Evaluate("", "natives.any.call(\"text\", 1, 2)").GetInt(), 3);
    // A float also matches "n". The result 2 is the count of `this` and the argument, not the 2.5
    // cut down.
    EXPECT_EQ(Evaluate("", "natives.number(2.5)").GetInt(), 2);
    EXPECT_NE(ErrorOf("natives.number(\"x\")"), "no error");

    const CScriptObject global = SquirrelVM::CreateFunctionGlobal(&ReturnArgumentCount, "globalCount", "nn");
    EXPECT_EQ(Evaluate("", "globalCount(1, 2)").GetInt(), 3);
    // Without a name the closure goes into no table, so it can be created while the stack is
    // empty.
    const CScriptObject loose = SquirrelVM::CreateFunction(&ReturnArgumentCount);
    EXPECT_EQ(loose.GetSqType(), OT_NATIVECLOSURE);
    EXPECT_EQ(Top(), 0);
}

TEST_F(SqPlusTest, NativeInstancesWrapPointers)
{
    // The script instance points at this local object and does not copy it. `view` is declared
    // later and so is destroyed before it.
    CGadget gadget;
    gadget.m_count = 12;
    // Success leaves the new instance on the stack for the caller to copy and pop; a failed call
    // must leave nothing there.
    ASSERT_TRUE(CreateNativeClassInstance(vm, "CGadget", &gadget, nullptr));
    EXPECT_EQ(Top(), 1);
    const CScriptObject view = CScriptObject::CopyFromStack(-1);
    sq_poptop(vm);
    EXPECT_EQ(view.GetInstanceUp(nullptr), &gadget);
    EXPECT_EQ(view.GetInt("count"), 12);
    EXPECT_FALSE(CreateNativeClassInstance(vm, "Missing", &gadget, nullptr));
    EXPECT_FALSE(CreateNativeClassInstance(vm, "show", &gadget, nullptr));
    EXPECT_EQ(Top(), 0);
    CScriptObject out;
    // An unknown base makes the creation fail as a whole: the output object stays null and no
    // half-built class is left on the stack.
    EXPECT_FALSE(SqPlus::CreateClass(vm, out, nullptr, "Orphan", "NoSuchBase"));
    EXPECT_TRUE(out.IsNull());
    EXPECT_EQ(Top(), 0);
}

// Variables of every kind on a plain class, through hand-made records.
struct SStore
{
    // The capacity of 4 is small on purpose in the test below: "abcdefg" is stored as "abcd".
    ScriptStringVar<4> m_text;
    int m_value = 0;
    CGadget m_gadget;
};

TEST_F(SqPlusTest, VariablesOfEveryKind)
{
    // The class is registered without SQClassDef, so its type name is set by hand and each
    // variable gets its record directly.
    CScriptObject store =
        RegisterClassType(vm, "Store", ClassType<SStore>::Get(), &ConstructReleaseClass<SStore>::construct);
    ClassType<SStore>::Get()->m_name = "Store";
    ASSERT_FALSE(store.IsNull());
    // Builds a zeroed record, so fields that are not set here stay null. Only an instance variable
    // gets a copy function, which assignment needs to copy one native object over another.
    auto record = [](ScriptVarType type, intptr_t offset, int access, const char* typeName)
    {
        VarRef v{};
        v.m_offset = offset;
        v.m_type = type;
        v.m_access = static_cast<uint16_t>(access);
        v.m_typeName = typeName;
        v.m_copyFunc = type == VAR_TYPE_INSTANCE ? &ClassType<CGadget>::Copy : nullptr;
        return v;
    };
    ClassTypeBase* type = ClassType<SStore>::Get();
    RegisterInstanceVariable(store, type, record(VAR_TYPE_STRING, MemberOffset(&SStore::m_text), 0, "text"), "text");
    RegisterInstanceVariable(store, type, record(VAR_TYPE_USER_POINTER, MemberOffset(&SStore::m_value), 0, "ptr"),
                             "ptr");
    RegisterInstanceVariable(store, type, record(VAR_TYPE_INSTANCE, MemberOffset(&SStore::m_gadget), 0, "CGadget"),
                             "gadget");
    // For a constant integer the offset field carries the value itself, so 41 is what the script
    // reads and no member is involved.
    RegisterInstanceVariable(store, type, record(VAR_TYPE_INT, 41, VAR_ACCESS_CONSTANT, "int"), "answer");
    // A constant string keeps its text pointer in m_text; the offset stays 0 and unused.
    VarRef text = record(VAR_TYPE_CONST_STRING, 0, VAR_ACCESS_CONSTANT, "text");
    text.m_text = "constant text";
    RegisterInstanceVariable(store, type, text, "label");
    // Same record with write access. Registration accepts such combinations, and the error appears
    // when the variable is read.
    VarRef bad = text;
    bad.m_access = VAR_ACCESS_READ_WRITE;
    RegisterInstanceVariable(store, type, bad, "badLabel");
    RegisterInstanceVariable(store, type, record(VAR_TYPE_STRING, 0, VAR_ACCESS_CONSTANT, "text"), "badText");
    // The offset is valid but the class name is unknown, so the read fails when the script
    // instance is to be created.
    RegisterInstanceVariable(store, type, record(VAR_TYPE_INSTANCE, MemberOffset(&SStore::m_gadget), 0, "NoSuchClass"),
                             "lost");

    // g.count is changed to 1 after the assignment. Reading 8 from s.gadget shows that the object
    // was copied at that moment and not shared.
    const CScriptObject r = Evaluate("local s = Store(); s.text = \"abcdefg\"; local g = CGadget(); g.count = 8;"
                                     " s.gadget = g; g.count = 1;",
                                     "[s.text, s.answer, s.label, s.gadget.count, typeof s.ptr]");
    ASSERT_TRUE(r.IsArray()) << r.GetString();
    EXPECT_STREQ(r.GetString(0), "abcd") << "cut to the buffer's capacity";
    EXPECT_EQ(r.GetInt(1), 41);
    EXPECT_STREQ(r.GetString(2), "constant text");
    EXPECT_EQ(r.GetInt(3), 8) << "assignment copies the native object";
    EXPECT_STREQ(r.GetString(4), "userdata");

    EXPECT_EQ(MetamethodError(&setInstanceVarFunc, "Store()", "ptr", "1"),
              "setVar(): Cannot write to an SQUserPointer: ptr");
    // The value is an instance, but of the base class, so it cannot be copied into a CGadget
    // member.
    EXPECT_EQ(MetamethodError(&setInstanceVarFunc, "Store()", "gadget", "CCounterBase()"),
              "INSTANCE type assignment mismatch");
    EXPECT_EQ(MetamethodError(&setInstanceVarFunc, "Store()", "answer", "1"),
              "setVar(): Cannot write to constant: answer");
    EXPECT_EQ(MetamethodError(&getInstanceVarFunc, "Store()", "badLabel"),
              "getVar(): Invalid type+access: 'const SQChar *' without VAR_ACCESS_CONSTANT");
    EXPECT_EQ(MetamethodError(&getInstanceVarFunc, "Store()", "badText"),
              "getVar(): Invalid type+access: 'ScriptStringVarBase' with VAR_ACCESS_CONSTANT (use VAR_ACCESS_READ_ONLY "
              "instead)");
    EXPECT_EQ(MetamethodError(&getInstanceVarFunc, "Store()", "lost"),
              "getVar(): Could not create instance: NoSuchClass");
    EXPECT_EQ(Top(), 0);
}

TEST_F(SqPlusTest, StaticVariablesOfATable)
{
    // Static storage, because the record keeps the variable's address and not an offset within an
    // instance.
    static int s_level = 3;
    CScriptObject settings = CScriptObject::CreateTable();
    // The user data is sized for one VarRef and filled in place below. "_v" followed by the script
    // name is the key under which the variable functions look for it.
    settings.SetNewUserData("_vlevel", sizeof(VarRef), nullptr);
    void* data = nullptr;
    void* tag = nullptr;
    ASSERT_TRUE(settings.GetUserData("_vlevel", &data, &tag));
    VarRef* level = static_cast<VarRef*>(data);
    *level = VarRef{};
    // With static access the address is used directly, so no native instance is needed.
    level->m_address = &s_level;
    level->m_type = VAR_TYPE_INT;
    level->m_access = VAR_ACCESS_STATIC;
    // The VM turns to a delegate's _get and _set when a slot is missing. The table holds "_vlevel"
    // but no "level", so each access to `level` reaches the variable functions.
    CScriptObject delegate = CScriptObject::CreateTable();
    sq_pushobject(vm, delegate.GetObject());
    SquirrelVM::CreateFunction(&setVarFunc, "_set", "sn");
    SquirrelVM::CreateFunction(&getVarFunc, "_get", "s");
    sq_poptop(vm);
    ASSERT_TRUE(settings.SetDelegate(delegate));
    CScriptObject root = GetScriptHostRootTable();
    root.SetValue("settings", settings);
    // The statement reads 3 through _get and writes 7 through _set; the native variable must then
    // hold the 7 as well.
    EXPECT_EQ(Evaluate("settings.level = settings.level + 4;", "settings.level").GetInt(), 7);
    EXPECT_EQ(s_level, 7);
    EXPECT_EQ(MetamethodError(&getVarFunc, "settings", "missing"), "getVarInfo: Could not retrieve UserData");
}

SQInteger NamespaceValue(HSQUIRRELVM v)
{
    sq_pushinteger(v, 5);
    return 1;
}

TEST_F(SqPlusTest, TableDrivenNamespacesAndClasses)
{
    // Ends with a null name. The 1 is the parameter count with `this` included, so Value takes no
    // argument; _get below has 2, for `this` and the missing key.
    static const SQRegFunction functions[] = {{"Value", &NamespaceValue, 1, nullptr}, {nullptr, nullptr, 0, nullptr}};
    static const SQRegFunction delegateFunctions[] = {{"_get", &NamespaceValue, 2, nullptr},
                                                      {nullptr, nullptr, 0, nullptr}};
    // Four zeroed entries with three filled in: the last one keeps its null name and ends the
    // list.
    ScriptConstantDecl constants[4] = {};
    constants[0].name = "Count";
    constants[0].type = OT_INTEGER;
    constants[0].intValue = 4;
    constants[1].name = "Ratio";
    constants[1].type = OT_FLOAT;
    constants[1].floatValue = 0.5f;
    constants[2].name = "Label";
    constants[2].type = OT_STRING;
    constants[2].text = "tools";
    const ScriptNamespaceDecl tools = {"Tools", functions, constants, delegateFunctions};
    EXPECT_TRUE(CreateStaticNamespace(vm, &tools));
    // `anything` is in neither list, so it goes to the delegate's _get, which answers 5 for
    // whatever key it is given.
    const CScriptObject r = Evaluate("", "[Tools.Value(), Tools.Count, Tools.Ratio, Tools.Label, Tools.anything]");
    ASSERT_TRUE(r.IsArray()) << r.GetString();
    EXPECT_EQ(r.GetInt(0), 5);
    EXPECT_EQ(r.GetInt(1), 4);
    EXPECT_FLOAT_EQ(r.GetFloat(2), 0.5f);
    EXPECT_STREQ(r.GetString(3), "tools");
    EXPECT_EQ(r.GetInt(4), 5) << "missing slots reach the delegate";

    // Static, because the address of the declaration becomes the type tag of the class and is
    // compared below.
    static const SquirrelClassDecl declared = {"Declared", "CCounterBase", functions};
    ASSERT_TRUE(CreateClass(vm, &declared));
    EXPECT_EQ(Evaluate("", "Declared().Value()").GetInt(), 5);
    void* tag = nullptr;
    EXPECT_TRUE(Root("Declared").GetTypeTag(&tag));
    EXPECT_EQ(tag, &declared);
    // The missing base must be refused, with the stack left balanced.
    static const SquirrelClassDecl orphan = {"Orphan", "NoSuchBase", functions};
    EXPECT_FALSE(CreateClass(vm, &orphan));
    EXPECT_EQ(Top(), 0);
}

} // namespace
