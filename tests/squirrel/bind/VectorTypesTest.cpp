// CPPVec and CPPQuat as scripts use them: the constructors by argument
// count, the members, and the orientation functions on the axes, on zero
// and on a general direction.
#include "squirrel/bind/VectorTypes.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/SqPlus.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Registers CPPVec and CPPQuat on a fresh script host and checks them as text. Most tests are
// tables of a script expression and its expected members: Members runs the expression, leaves the
// result in the root slot r and prints it, so values and script errors are compared in the same
// way. GetterError reads the same slot, so it needs an instance put there first.
class VectorTypesTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        SquirrelBind::RegisterVectorTypes();
    }

    // The members of the value of the expression: X, Y, Z (or W, X, Y, Z),
    // each to six digits, or the error it raises.
    std::string Members(const std::string& expression, bool quaternion = false)
    {
        // The script catches its own error and stores the message in r, so an expected refusal
        // still counts as a successful run. RunScript fails here only for something the try cannot
        // catch, such as an expression that does not compile.
        EXPECT_TRUE(RunScript("try { r <- " + expression + "; } catch (e) { r <- e; }"))
            << expression << ": " << LastError();
        const CScriptObject r = Root("r");
        // A string is taken to be the caught error, so an expression that itself yields a string
        // would come back the same way.
        if (r.GetSqType() == OT_STRING)
            return r.GetString();
        std::string text;
        for (const char* member : {"W", "X", "Y", "Z"})
        {
            // A vector has no W, so its text starts at X.
            if (!quaternion && member[0] == 'W')
                continue;
            char number[32];
            std::snprintf(number, sizeof(number), "%.6g", r.GetFloat(member) + 0.0f); // -0 as 0
            text += (text.empty() ? "" : " ") + std::string(number);
        }
        return text;
    }
    // The error of the _get of the instance in the root slot r for name.
    std::string GetterError(const char* name)
    {
        // Calls the native getter directly with the instance as its `this`, because an ordinary
        // member look-up loses the getter's message.
        CScriptCall::PushCallHeader(SquirrelVM::CreateFunction(&SqPlus::getInstanceVarFunc), Root("r"));
        CScriptCall call;
        call.Argument(name);
        EXPECT_TRUE(call.ReturnValue().IsNull());
        return LastError();
    }
};

struct SCase
{
    const char* m_expression;
    const char* m_expected;
};

TEST_F(VectorTypesTest, VectorConstructorsByArgumentCount)
{
    // A value that is not a number, or a member the table lacks, reads as 0. The constructor takes
    // none, one or three arguments; two or four raise an error.
    const SCase cases[] = {
        {"CPPVec()", "0 0 0"},
        {"CPPVec(1, 2, 3)", "1 2 3"},
        {"CPPVec(\"a\", 2, 3)", "0 2 3"},
        {"CPPVec({ X = 4, Y = 5, Z = 6 })", "4 5 6"},
        {"CPPVec(CPPVec(7, 8, 9))", "7 8 9"},
        {"CPPVec({ X = 4 })", "4 0 0"},
        {"CPPVec(1, 2)", "Invalid Vector Constructor arguments"},
        {"CPPVec(1, 2, 3, 4)", "Invalid Vector Constructor arguments"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Members(c.m_expression), c.m_expected) << c.m_expression;
    // Members are read by name, so an instance of an unrelated script class serves as well as a
    // table, and its integers are converted.
    EXPECT_TRUE(RunScript("class SPoint { X = 1.5; Y = -2; Z = 3; } r <- CPPVec(SPoint());")) << LastError();
    EXPECT_EQ(Members("r"), "1.5 -2 3") << "a script object with such members";
}

TEST_F(VectorTypesTest, QuaternionConstructorsTakeWFirst)
{
    // With no arguments the result is the identity, W = 1. In the table row the missing X and Y
    // become 0.
    const SCase cases[] = {
        {"CPPQuat()", "1 0 0 0"},
        {"CPPQuat(1, 0, 0, 0)", "1 0 0 0"},
        {"CPPQuat(0.5, 1, 2, 3)", "0.5 1 2 3"},
        {"CPPQuat({ W = 2, Z = 4 })", "2 0 0 4"},
        {"CPPQuat(CPPQuat(4, 3, 2, 1))", "4 3 2 1"},
        {"CPPQuat(1, 2, 3)", "Invalid Quaternion Constructor arguments"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Members(c.m_expression, true), c.m_expected) << c.m_expression;
}

TEST_F(VectorTypesTest, MembersAreWrittenAndUnknownOnesRefused)
{
    // The function keeps one instance in a local, so that the writes and the final read meet the
    // same object. Members not written keep their defaults.
    EXPECT_EQ(Members("(function() { local v = CPPVec(); v.Y = 2; v.Z = 3.5; return v; })()"), "0 2 3.5");
    EXPECT_EQ(Members("(function() { local v = CPPQuat(); v.W = 0; v.X = 1; return v; })()", true), "0 1 0 0");
    // The member look-up asks the class's _get, which refuses the name; the
    // VM takes a failed _get as no answer (its message goes) and goes on to
    // the instance's default delegate, so the script sees the VM's own
    // missing-member error, and the delegate's names still answer.
    for (const char* constructor : {"CPPVec()", "CPPQuat()"})
    {
        ASSERT_TRUE(RunScript(std::string("r <- ") + constructor + ";")) << LastError();
        // Must come before the loop below, whose Members calls overwrite r.
        EXPECT_EQ(GetterError("x"), "getInstanceVarInfo: Could not retrieve UserData") << constructor;
        // Names are matched by case and in full: neither a small x nor W with a digit after it
        // finds a member.
        for (const char* read : {"x", "W2"})
            EXPECT_EQ(Members(std::string(constructor) + "." + read),
                      std::string("the index '") + read + "' does not exist");
        // Dropping the last two characters turns "CPPVec()" into the class name "CPPVec", to
        // compare with getclass.
        ASSERT_TRUE(RunScript(std::string("local v = ") + constructor + "; r <- v.getclass() == " +
                              std::string(constructor, std::string(constructor).size() - 2) +
                              " && v.tostring().find(\"instance\") != null && v.weakref().ref() == v;"))
            << LastError();
        EXPECT_TRUE(Root("r").GetBool()) << constructor;
    }
}

TEST_F(VectorTypesTest, OrientationFunctions)
{
    // X is the heading in degrees from +Y towards +X, from 0 up to 360, and Y is the pitch,
    // negative when looking up. For (0.3, -0.7, 0.2) the heading is atan2(0.3, -0.7) = 156.801 and
    // the pitch -atan(0.2 / 0.7616) = -14.7144. Without a horizontal part the heading is 90.
    const SCase rotations[] = {
        {"CPPVec.GetRotationTo(1, 0, 0)", "90 0 0"},
        {"CPPVec.GetRotationTo(0, 1, 0)", "0 0 0"},
        {"CPPVec.GetRotationTo(0, -1, 0)", "180 0 0"},
        {"CPPVec.GetRotationTo(-1, 0, 0)", "270 0 0"},
        {"CPPVec.GetRotationTo(1, 1, 0)", "45 0 0"},
        {"CPPVec.GetRotationTo(0, 0, 1)", "90 -90 0"},
        {"CPPVec.GetRotationTo(0, 0, -1)", "90 90 0"},
        {"CPPVec.GetRotationTo(0, 0, 0)", "90 0 0"},
        {"CPPVec.GetRotationTo(0.3, -0.7, 0.2)", "156.801 -14.7144 0"},
        {"CPPVec(5, 5, 5).GetRotationTo(1, 0, 0)", "90 0 0"}, // `this` is not used
    };
    for (const SCase& c : rotations)
        EXPECT_EQ(Members(c.m_expression), c.m_expected) << c.m_expression;

    // VectorToZOrientation turns about Z alone and ignores the height: heading 156.801 halves to
    // 78.4, whose cosine 0.201 is W and sine 0.98 is Z. A quaternion and its negative are the same
    // rotation, but the text compares signs, so a rewrite that flips them fails here.
    const SCase quaternions[] = {
        {"CPPQuat.VectorToZOrientation(1, 0, 0)", "0.707107 0 0 0.707107"},
        {"CPPQuat.VectorToZOrientation(0, 1, 0)", "1 0 0 0"},
        {"CPPQuat.VectorToZOrientation(0, 0, 5)", "1 0 0 0"},
        {"CPPQuat.VectorToZOrientation(0, 0, 0)", "1 0 0 0"},
        {"CPPQuat.VectorToZOrientation(0.3, -0.7, 0.2)", "0.201066 0 0 0.979578"},
        {"CPPQuat.VectorToOrientation(0, 0, 1)", "0.707107 -0.707107 0 0"},
        {"CPPQuat.VectorToOrientation(1, 0, 0)", "0 0.707107 0.707107 0"},
        {"CPPQuat.VectorToOrientation(0.3, -0.7, 0.2)", "-0.104377 0.919337 0.188701 0.0214241"},
        {"CPPQuat.QuaternionFromNormal(0, 0, 1)", "-0.707107 0 0 -0.707107"},
        {"CPPQuat.QuaternionFromNormal(1, 0, 0)", "-0.707107 0 0.707107 0"},
        {"CPPQuat.QuaternionFromNormal(0, 1, 0)", "0.5 0.5 -0.5 -0.5"},
        {"CPPQuat.QuaternionFromNormal(0.3, -0.7, 0.2)", "-0.661055 0.336205 0.509868 -0.435897"},
    };
    // Opened for the quaternion rows only; none of them may warn, not even VectorToZOrientation on
    // a zero vector.
    CWarningLog warnings;
    for (const SCase& c : quaternions)
        EXPECT_EQ(Members(c.m_expression, true), c.m_expected) << c.m_expression;
    // The message is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(warnings.m_lines.empty()) << warnings.m_lines.front();
}

TEST_F(VectorTypesTest, ZeroDirectionsWarnAndUseAFixedOne)
{
    CWarningLog warnings;
    // Nearly zero counts as zero: the tiny Y is not normalised to +Y, and the result is that of
    // (0, 0, 1) in the table above.
    EXPECT_EQ(Members("CPPQuat.VectorToOrientation(0, 1e-8, 0)", true), "0.707107 -0.707107 0 0");
    EXPECT_EQ(warnings.m_lines, std::vector<std::string>{"VectorToOrientation: Vector close to zero!\n"});

    // Both logs are emptied, so that the checks below see only what the next call writes.
    warnings.m_lines.clear();
    s_printed.clear();
    // Wrapped in a named function, to give the printed call stack a name to look for.
    ASSERT_TRUE(RunScript("function Turn() { return CPPQuat.QuaternionFromNormal(0, 0, 0); }")) << LastError();
    // The fallback direction is again (0, 0, 1), with the same signs as its row above.
    EXPECT_EQ(Members("Turn()", true), "-0.707107 0 0 -0.707107");
    // Comparing the whole list also proves that the warning came exactly once.
    EXPECT_EQ(warnings.m_lines, std::vector<std::string>{"QuaternionFromNormal: Vector close to zero! 0.000000 "
                                                         "0.000000 0.000000\n"});
    EXPECT_NE(s_printed.find("Turn"), std::string::npos) << "the call stack is printed: " << s_printed;
}
} // namespace
