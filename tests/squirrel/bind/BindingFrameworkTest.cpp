// The binding as scripts meet it, through classes bound here: argument and
// result conversion, null instances, the class checks of receivers and of
// pointer and reference arguments, views and copies of vectors, the VM as a
// parameter, and the report of a result that cannot become an instance.
#include "core/math/Vector.h"
#include "squirrel/bind/ScriptMethods.h"
#include "squirrel/bind/VectorTypes.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Runs small scripts against native classes bound in SetUp, then compares the value or error the
// script ends with against what the native side holds. Script results travel back through the root
// slot r, which Value and ErrorOf overwrite on each call. The receiver is one static CProbe,
// reached from script as p and natively through CProbe::Shared(), so a script's writes can be
// checked in C++. SetUp assigns it a fresh CProbe before each test, because the object itself
// lives as long as the process.
struct CProbeBase
{
    int m_id = 7;
    int GetId() const { return m_id; }
};

struct CProbe : CProbeBase
{
    Vec3 m_position{1.0f, 2.0f, 3.0f};
    // Counts entries into Length and Double only. A refused argument must leave it unchanged,
    // which proves that the call stopped before the native body ran.
    int m_calls = 0;

    float Float(float value) const { return value; }
    int Int(int value) const { return value; }
    // All 32 bits set. The script's integer is signed, so the same bits read as -1 there.
    unsigned AllBits() const { return 4294967295u; }
    unsigned long LongBits() const { return 4294967295ul; }
    bool Bool(bool value) const { return value; }
    // Turns a null pointer into visible text, so a missing argument can be told from an empty
    // string.
    const char* Text(const char* text) const { return text ? text : "(null)"; }
    int BaseId(CProbeBase* base) const { return base ? base->m_id : -1; }
    // Hands out the address of the member itself, so a script that writes to the result changes
    // m_position; GetCopy and GetReference are its counterparts that must not allow this.
    Vec3* GetPosition() { return &m_position; }
    Vec3 GetCopy() const { return m_position; }
    const Vec3& GetReference() const { return m_position; }
    float Length(const Vec3& v)
    {
        ++m_calls;
        return v.Length();
    }
    // Writes through the reference: the script's own vector changes, not a temporary made for the
    // call.
    void Double(Vec3& v)
    {
        ++m_calls;
        v = v * 2.0f;
    }

    static CProbe* Shared()
    {
        static CProbe probe;
        return &probe;
    }
    // The values the callee sees: `this` first, then the script's arguments.
    static int CountStack(HSQUIRRELVM vm) { return static_cast<int>(sq_gettop(vm)); }
};

// Has no relation to CProbeBase, so its instances serve as the wrong class for receivers and
// pointer arguments.
struct CForeign
{
    static CForeign* Shared()
    {
        static CForeign foreign;
        return &foreign;
    }
};

// A value type whose script class is never registered.
struct SUnboundValue
{
    int m_value = 0;
};
SUnboundValue MakeUnboundValue() { return SUnboundValue(); }

class BindingFrameworkTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        SquirrelBind::RegisterVectorTypes();
        SqPlus::SQClassDefNoConstructor<CProbeBase>("CProbeBase").Func(&CProbeBase::GetId, "GetId");
        // The base is given by its script name as well as its type, and is registered on the line
        // before.
        SqPlus::SQClassDefNoConstructor<CProbe, CProbeBase>("CProbe", "CProbeBase")
            .Func(&CProbe::Float, "Float")
            .Func(&CProbe::Int, "Int")
            .Func(&CProbe::AllBits, "AllBits")
            .Func(&CProbe::LongBits, "LongBits")
            .Func(&CProbe::Bool, "Bool")
            .Func(&CProbe::Text, "Text")
            .Func(&CProbe::BaseId, "BaseId")
            .Func(&CProbe::GetPosition, "GetPosition")
            .Func(&CProbe::GetCopy, "GetCopy")
            .Func(&CProbe::GetReference, "GetReference")
            .Func(&CProbe::Length, "Length")
            .Func(&CProbe::Double, "Double")
            .StaticFunc(&CProbe::Shared, "Shared")
            .StaticFunc(&CProbe::CountStack, "CountStack")
            .StaticFunc(&MakeUnboundValue, "MakeUnboundValue")
            .StaticFunc(&SquirrelBind::Null<CProbe>, "Null")
            .StaticFunc(&SquirrelBind::IsNull<CProbe>, "IsNull");
        SqPlus::SQClassDefNoConstructor<CForeign>("CForeign").StaticFunc(&CForeign::Shared, "Shared");
        *CProbe::Shared() = CProbe();
        ASSERT_TRUE(RunScript("p <- CProbe.Shared();")) << LastError();
    }

    // The value of the expression, through the root slot r.
    CScriptObject Value(const std::string& expression)
    {
        // A script failure is reported here but does not stop the test, so the object returned may
        // then hold the result of an earlier expression.
        EXPECT_TRUE(RunScript("r <- " + expression + ";")) << expression << ": " << LastError();
        return Root("r");
    }
    // The error the statement raises ("no error" when none).
    std::string ErrorOf(const std::string& statement)
    {
        // The slot is filled with "no error" before the try, so a statement that raises nothing
        // cannot leave an older error in r to be mistaken for its own.
        EXPECT_TRUE(RunScript("r <- \"no error\"; try { " + statement + "; } catch (e) { r <- e; }")) << LastError();
        const CScriptObject error = Root("r");
        return error.GetString() ? error.GetString() : "(not a string)";
    }
};

TEST_F(BindingFrameworkTest, ArgumentsAndResultsConvert)
{
    struct SCase
    {
        const char* m_expression;
        SQObjectType m_type;
        // One float holds the expected value for all three result types; for a bool, anything but
        // 0 means true.
        float m_value;
    };
    const SCase cases[] = {
        {"p.Float(3)", OT_FLOAT, 3.0f},             // an integer reaches a float parameter
        {"p.Int(-2.7)", OT_INTEGER, -2.0f},         // a float is truncated toward zero
        {"p.AllBits()", OT_INTEGER, -1.0f},         // the same 32 bits
        {"p.LongBits()", OT_INTEGER, -1.0f},        // so too for unsigned long
        {"p.Float(1.5, 9, \"x\")", OT_FLOAT, 1.5f}, // extra arguments are ignored
        {"p.Float()", OT_FLOAT, 0.0f},              // a left-out argument is 0
        {"p.Int(\"4\")", OT_INTEGER, 0.0f},         // so is one the conversion does not take
        {"p.Bool(1)", OT_BOOL, 0.0f},               // a bool takes a script bool only
        {"p.Bool(true)", OT_BOOL, 1.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_expression);
        const CScriptObject r = Value(c.m_expression);
        // The type is checked first because the value is then read as a float even for integers:
        // p.Int(-2.7) must be an integer -2, not a float that happens to equal it.
        ASSERT_EQ(r.GetSqType(), c.m_type);
        if (c.m_type == OT_BOOL)
            EXPECT_EQ(r.GetBool(), c.m_value != 0.0f);
        else
            EXPECT_FLOAT_EQ(r.GetFloat(), c.m_value);
    }
    EXPECT_STREQ(Value("p.Text()").GetString(), "(null)") << "a left-out text is a null pointer";
}

TEST_F(BindingFrameworkTest, NullInstancesAreInstancesThatRefuseMemberCalls)
{
    EXPECT_EQ(Value("CProbe.Null()").GetSqType(), OT_INSTANCE);
    EXPECT_TRUE(Value("CProbe.IsNull(CProbe.Null())").GetBool());
    EXPECT_TRUE(Value("CProbe.IsNull(null)").GetBool());
    EXPECT_FALSE(Value("CProbe.IsNull(p)").GetBool());
    EXPECT_TRUE(Value("p.IsNull(CProbe.Null())").GetBool()) << "a static method ignores this";
    // Three receivers that give no usable CProbeBase object. All must end in the same error before
    // GetId reads m_id.
    const char* refused[] = {
        "CProbe.Null().GetId()",                    // a null instance
        "CProbe.GetId()",                           // the class itself
        "CProbeBase.GetId.call(CForeign.Shared())", // an unrelated class's instance
    };
    for (const char* statement : refused)
        EXPECT_EQ(ErrorOf(statement), "Invalid Instance Type") << statement;
}

TEST_F(BindingFrameworkTest, PointerArgumentsTakeTheirClassAndDerivedOnes)
{
    EXPECT_EQ(Value("p.BaseId(p)").GetInt(), 7) << "a derived instance where the base is expected";
    EXPECT_EQ(Value("p.GetId()").GetInt(), 7) << "a base method on a derived instance";
    // A pointer parameter of the wrong class does not raise; the callee runs with null and BaseId
    // answers -1. Reference parameters behave differently and refuse the call.
    EXPECT_EQ(Value("p.BaseId(CForeign.Shared())").GetInt(), -1) << "a foreign instance passes null";
    EXPECT_EQ(Value("p.BaseId({ m_id = 3 })").GetInt(), -1);
    EXPECT_EQ(Value("p.BaseId(CProbe.Null())").GetInt(), -1);
}

TEST_F(BindingFrameworkTest, PointerResultsAreNewInstancesAndViewsWriteNativeValues)
{
    EXPECT_FALSE(Value("CProbe.Shared() == CProbe.Shared()").GetBool()) << "a new instance each call";
    EXPECT_TRUE(Value("CProbe.Shared().GetId() == CProbe.Shared().GetId()").GetBool());

    ASSERT_TRUE(RunScript("local v = p.GetPosition(); v.X = 9; v.Z = -1;")) << LastError();
    EXPECT_EQ(CProbe::Shared()->m_position, Vec3(9.0f, 2.0f, -1.0f)) << "the view writes the native value";

    // c and d are root slots, not locals, so the later expressions can still read them.
    ASSERT_TRUE(RunScript("c <- p.GetCopy(); c.X = 5; d <- p.GetReference(); d.Y = 6;")) << LastError();
    EXPECT_EQ(CProbe::Shared()->m_position, Vec3(9.0f, 2.0f, -1.0f)) << "by-value results are private copies";
    EXPECT_FLOAT_EQ(Value("c.X").GetFloat(), 5.0f);
    // The copy was taken after the view had written Z, so it holds -1 and not the initial 3.
    EXPECT_FLOAT_EQ(Value("c.Z").GetFloat(), -1.0f);
    EXPECT_FLOAT_EQ(Value("d.Y").GetFloat(), 6.0f);
    EXPECT_FLOAT_EQ(Value("d.X").GetFloat(), 9.0f);
}

TEST_F(BindingFrameworkTest, ReferenceParametersNeedAnInstanceOfTheirClass)
{
    EXPECT_FLOAT_EQ(Value("p.Length(CPPVec(3, 4, 0))").GetFloat(), 5.0f);
    // The length call before this was the first counted one and this is the second, hence the 2
    // expected below.
    ASSERT_TRUE(RunScript("v <- CPPVec(1, 2, 3); p.Double(v);")) << LastError();
    EXPECT_FLOAT_EQ(Value("v.Z").GetFloat(), 6.0f) << "the callee wrote the script's own instance";
    EXPECT_EQ(CProbe::Shared()->m_calls, 2);

    const char* refused[] = {"p.Length({ X = 3, Y = 4, Z = 0 })", "p.Length()", "p.Double(null)",
                             "p.Double(CProbe.Null())"};
    for (const char* statement : refused)
        EXPECT_EQ(ErrorOf(statement), "Invalid Instance Type") << statement;
    EXPECT_EQ(CProbe::Shared()->m_calls, 2) << "nothing was called";
}

TEST_F(BindingFrameworkTest, AVmParameterSeesThisAndTheScriptArgumentsOnly)
{
    EXPECT_EQ(Value("CProbe.CountStack()").GetInt(), 1);
    // Two arguments plus `this` make 3; nothing of the binding's own may show up in the count.
    EXPECT_EQ(Value("CProbe.CountStack(1, 2)").GetInt(), 3);
}

TEST_F(BindingFrameworkTest, AValueResultWithoutAClassReportsWithTheCallStackAndGivesNull)
{
    // Drops what was printed earlier, so the searches below can only match this report.
    s_printed.clear();
    // The call sits in a named function so that the printed call stack has a frame to look for.
    ASSERT_TRUE(RunScript("function Caller() { return CProbe.MakeUnboundValue(); }")) << LastError();
    EXPECT_EQ(Value("Caller()").GetSqType(), OT_NULL);
    EXPECT_NE(s_printed.find("SQPlus error!\nPush(): could not create INSTANCE copy (check registration name)\n"),
              std::string::npos)
        << s_printed;
    EXPECT_NE(s_printed.find("*FUNCTION [Caller()]"), std::string::npos) << s_printed;
    EXPECT_EQ(Top(), 0);
}
} // namespace
