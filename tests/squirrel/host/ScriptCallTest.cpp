// Calls into script against real scripts: methods with typed arguments and
// results, calls of functions with the root table as `this`, saved calls, and
// failures that log once and leave the stack as it was.
#include "squirrel/host/SavedScriptCall.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptStrings.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <string>

namespace
{

// Every test gets a new VM with these script objects in their first state, so the counts start at
// 0. The global calls is raised by Add alone, which lets a test tell how often a call really ran,
// apart from what it returned.
class ScriptCallTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The base class must come first: it makes the VM and the root table that the script below
        // writes to.
        ScriptHostTest::SetUp();
        ASSERT_TRUE(RunScript(R"(
            calls <- 0;
            class Counter {
                count = 0;
                function Add(n) { count += n; ::calls++; return count; }
                function Describe(v) { return typeof v + ":" + v; }
                function Pair(a, b) { return a + "," + b; }
                function Fail() { throw "broken"; }
            }
            counter <- Counter();
            holder <- { inner = { function Sum(a, b) { return a + b + base; }, base = 100 } };
            function WhoIsThis() { return this == getroottable(); }
            function Seven() { return 7; }
        )")) << LastError();
    }
};

// Passes one argument of each kind and reads back how the script saw it.
TEST_F(ScriptCallTest, TypedArgumentsReachTheScript)
{
    // CallMethod leaves the handle on the counter, so one handle serves all the calls below.
    // Describe returns the type and the value as text, which shows both as the script saw them.
    CScriptCallObject counter(Root("counter"));
    const CScriptString constant("constant");
    int local = 0;
    EXPECT_STREQ(counter.CallMethod("Describe").Argument(1.5f).ReturnValue().GetString(), "float:1.5");
    EXPECT_STREQ(counter.CallMethod("Describe").Argument(-3).ReturnValue().GetString(), "integer:-3");
    // Script integers are 32-bit and signed here, so the largest unsigned value arrives as
    // 4294967295 - 4294967296 = -1.
    EXPECT_STREQ(counter.CallMethod("Describe").Argument(4294967295u).ReturnValue().GetString(), "integer:-1");
    EXPECT_STREQ(counter.CallMethod("Describe").Argument(true).ReturnValue().GetString(), "bool:true");
    EXPECT_STREQ(counter.CallMethod("Describe").Argument("text").ReturnValue().GetString(), "string:text");
    EXPECT_STREQ(counter.CallMethod("Describe").Argument(constant).ReturnValue().GetString(), "string:constant");
    EXPECT_STREQ(counter.CallMethod("Describe").Argument(CScriptObject(8)).ReturnValue().GetString(), "integer:8");
    const CScriptObject pointer = counter.CallMethod("Describe").Argument(static_cast<void*>(&local)).ReturnValue();
    // The address differs from run to run, so only the start of the text is compared. The result
    // is kept in a variable because the failure message uses it too.
    EXPECT_EQ(std::string(pointer.GetString()).rfind("userdata:", 0), 0u) << pointer.GetString();
    EXPECT_STREQ(counter.CallMethod("Pair").Argument(1).Argument("b").ReturnValue().GetString(), "1,b");
    EXPECT_EQ(CallFailures(), 0);
    EXPECT_EQ(Top(), 0);
}

TEST_F(ScriptCallTest, CallWithoutResultRunsAtTheEndOfTheExpression)
{
    CScriptCallObject counter(Root("counter"));
    // The temporary call object is destroyed at the semicolon, and its destructor performs the
    // call. The count is then 5, and 5 + 2 = 7 after the next line.
    counter.CallMethod("Add").Argument(5);
    counter.CallMethod(CScriptString("Add")).Argument(2);
    EXPECT_EQ(counter.GetInt("count"), 7);
    EXPECT_EQ(Root("calls").GetInt(), 2);
    EXPECT_EQ(Top(), 0);
}

TEST_F(ScriptCallTest, ReturnValuePerformsTheCallOnce)
{
    CScriptCallObject counter(Root("counter"));
    {
        // A named call object stays pending until its result is asked for or its scope ends. Here
        // ReturnValue comes first, so the destructor must see that the call is done, or calls
        // would be 2.
        CScriptCall call = counter.CallMethod("Add").Argument(3);
        EXPECT_EQ(call.ReturnValue().GetInt(), 3);
    } // the destructor performs nothing more
    EXPECT_EQ(Root("calls").GetInt(), 1);
    EXPECT_EQ(CScriptCallObject(Root("Seven")).Call().ReturnValue().GetInt(), 7);
}

TEST_F(ScriptCallTest, FunctionCallsGetTheRootTableAsThis)
{
    EXPECT_TRUE(CScriptCallObject(Root("WhoIsThis")).Call().ReturnValue().GetBool());
}

// A call object handed out of a function performs its call once, when the
// receiver is done with it.
CScriptCall StartAdd(CScriptCallObject& counter) { return counter.CallMethod("Add").Argument(1); }

TEST_F(ScriptCallTest, HandedOnCallRunsOnce)
{
    CScriptCallObject counter(Root("counter"));
    {
        // The call must survive being returned: nothing may run when StartAdd's own temporaries
        // are destroyed. It runs when this variable leaves the block.
        CScriptCall call = StartAdd(counter);
        EXPECT_EQ(Root("calls").GetInt(), 0) << "still pending";
    }
    EXPECT_EQ(Root("calls").GetInt(), 1);
    // The returned object is dropped at once, so this call runs within the statement and brings
    // the count to 2.
    StartAdd(counter);
    EXPECT_EQ(Root("calls").GetInt(), 2);
    EXPECT_EQ(CallFailures(), 0);
    EXPECT_EQ(Top(), 0);
}

// One way for a call to fail. The start function must let its call object end before it returns,
// so that the failure is logged by the time the test looks.
struct SFailureCase
{
    const char* name;
    void (*start)(CScriptCallObject& counter);
    // True when the script itself threw, so that the error report holds "broken". The other cases
    // fail without that text.
    bool reportsScriptError;
};

TEST_F(ScriptCallTest, FailedCallsLogOnceAndRestoreTheStack)
{
    const SFailureCase cases[] = {
        {"missing method", [](CScriptCallObject& c) { c.CallMethod("Missing"); }, false},
        {"missing method with result", [](CScriptCallObject& c) { c.CallMethod("Missing").Argument(1).ReturnValue(); },
         false},
        {"script error", [](CScriptCallObject& c) { c.CallMethod("Fail"); }, true},
        {"script error with result", [](CScriptCallObject& c) { c.CallMethod("Fail").ReturnValue(); }, true},
        {"too few arguments", [](CScriptCallObject& c) { c.CallMethod("Pair").Argument(1); }, false},
        {"missing path", [](CScriptCallObject& c) { c.SubElement("a").SubElement("b").CallMethod("c"); }, false},
        {"null object", [](CScriptCallObject&) { CScriptCallObject().CallMethod(GSQStr_Update); }, false},
    };
    for (const SFailureCase& c : cases)
    {
        const int before = CallFailures();
        // The printed text piles up over the cases, so it is cleared to keep an earlier "broken"
        // from counting for this one.
        s_printed.clear();
        sq_pushinteger(vm, 99); // something below, to see that it survives
        // SubElement moves the handle it is used on, so each case starts from a new one.
        CScriptCallObject counter(Root("counter"));
        c.start(counter);
        EXPECT_EQ(CallFailures(), before + 1) << c.name;
        // Only the integer pushed above may remain. A count of 0 would mean the failure popped too
        // much, and 2 or more that it left arguments or the function behind.
        EXPECT_EQ(Top(), 1) << c.name;
        EXPECT_EQ(sq_gettype(vm, -1), OT_INTEGER) << c.name;
        sq_poptop(vm);
        EXPECT_EQ(s_printed.find("broken") != std::string::npos, c.reportsScriptError) << c.name << s_printed;
    }
    // No case may have run Add on its way to failing.
    EXPECT_EQ(Root("calls").GetInt(), 0);
}

TEST_F(ScriptCallTest, SubElementChainsReachNestedMethods)
{
    CScriptCallObject holder(Root("holder"));
    // Sum adds the base of the table it is called on: 1 + 2 + 100 = 103. This shows that the inner
    // table, and not holder, is passed as `this`.
    EXPECT_EQ(holder.SubElement("inner").CallMethod("Sum").Argument(1).Argument(2).ReturnValue().GetInt(), 103);
    EXPECT_EQ(holder.Get().GetInt("base"), 100) << "the handle now holds the inner table";
}

TEST_F(ScriptCallTest, SavedCallsReplayLater)
{
    // The saved object is the function itself, so no element is named and the call goes straight
    // to it.
    CSavedScriptCall toFunction(Root("Seven"));
    EXPECT_EQ(toFunction.Call().DoSavedCall().GetInt(), 7);

    CSavedScriptCall toMethod(Root("holder"));
    // The last element names the function, and those before it lead to the table it is called on.
    // The result is 20 + 3 + 100 = 123.
    toMethod.SubElement("inner").SubElement(CScriptString("Sum")).Argument(20).Argument(3u);
    EXPECT_EQ(toMethod.DoSavedCall().GetInt(), 123);
    // Replaying must not use up the saved arguments or move the saved object, so the second call
    // gives the same result.
    EXPECT_EQ(toMethod.DoSavedCall().GetInt(), 123);

    CSavedScriptCall described(Root("counter"));
    described.SubElement("Describe").Argument(GSQStr_Update);
    EXPECT_STREQ(described.DoSavedCall().GetString(), "string:Update");
    CSavedScriptCall typed(Root("counter"));
    typed.SubElement("Pair").Argument(true).Argument(0.5f);
    EXPECT_STREQ(typed.DoSavedCall().GetString(), "true,0.5");

    CSavedScriptCall broken(Root("holder"));
    // The path breaks at its first step. The replay then gives a null object and logs once, and
    // that single line also shows that none of the saved calls above failed.
    broken.SubElement("missing").SubElement("Sum").Argument(1).Argument(2);
    EXPECT_TRUE(broken.DoSavedCall().IsNull());
    EXPECT_EQ(CallFailures(), 1);
    EXPECT_EQ(Top(), 0);
}

} // namespace
