// The script classes of debugging: QVisualDebug and Debug hold exactly their
// methods in registration order and Debug's renamed rows reach their
// targets; a CSquirrelTreeWindow made with its caption owns one window,
// which the last release deletes once.
#include "core/system/SystemThread.h"
#include "engine/devtools/SquirrelTreeWindowStandIn.h"
#include "tests/squirrel/bind/ScriptClassesFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using DebugClassesTest = ScriptClassesTest;

TEST_F(DebugClassesTest, EachClassHoldsExactlyItsMethodsInOrder)
{
    const std::vector<std::string> visual = {"Clear",     "AddLine",    "AddSphere",  "AddBox",
                                             "AddCone",   "AddText",    "RemoveLine", "RemoveSphere",
                                             "RemoveBox", "RemoveCone", "RemoveText"};
    const std::vector<std::string> debug = {"ProjectPointToScreen",
                                            "MatchTypeInfoPath",
                                            "GetLocString",
                                            "DrawRect2D",
                                            "DrawLine",
                                            "DrawLine2D",
                                            "DrawSphere",
                                            "DrawCircle",
                                            "DrawCircle2D",
                                            "DrawControlZone",
                                            "DrawSpotlight",
                                            "DrawBox",
                                            "DrawFilledBox",
                                            "PrintText3D",
                                            "PrintText2D",
                                            "TweakInt",
                                            "TweakFloat",
                                            "TweakVec",
                                            "TweakFloatBoundings",
                                            "GetTweakInt",
                                            "GetTweakFloat",
                                            "StopTweaking",
                                            "GetCurrentThreadId",
                                            "DebugBreak",
                                            "DebugBreakForced",
                                            "SlowTime",
                                            "MsgBox",
                                            "CheckWorldIsEmpty",
                                            "StartProfiler",
                                            "StopProfiler",
                                            "CountProfiler",
                                            "HandleError",
                                            "IsDebuggerConnected",
                                            "TimerStart",
                                            "TimerEnd"};
    const std::vector<std::string> tree = {"constructor", "AddRootItem", "AddSubItem", "SetCaption",
                                           "RemoveItem",  "IsItemOpen",  "IsVisible",  "Toggle"};
    EXPECT_EQ(ScriptClassMembers("QVisualDebug", EScriptMember::Method), visual);
    EXPECT_EQ(ScriptClassMembers("Debug", EScriptMember::Method), debug);
    EXPECT_EQ(ScriptClassMembers("CSquirrelTreeWindow", EScriptMember::Method), tree);
    for (const char* native : {"DebugGetCurrentThreadId", "CodeDebugBreak", "CodeDebugBreakForced"})
        EXPECT_FALSE(ScriptValue("\"" + std::string(native) + "\" in Debug").GetBool()) << native;
}

TEST_F(DebugClassesTest, RenamedRowsReachTheirTargets)
{
    EXPECT_EQ(ScriptValue("Debug.GetCurrentThreadId()").GetInt(), static_cast<int>(QZSys::GetCurrentThreadId()));
    // The breaks are empty in this build: they return, and give nothing.
    EXPECT_EQ(ScriptValue("Debug.DebugBreak()").GetSqType(), OT_NULL);
    EXPECT_EQ(ScriptValue("Debug.DebugBreakForced()").GetSqType(), OT_NULL);
    // Vectors come back as CPPVec instances; with no camera, the failure value.
    EXPECT_TRUE(ScriptValue("Debug.ProjectPointToScreen(1, 2, 3) instanceof CPPVec").GetBool());
    EXPECT_FLOAT_EQ(ScriptValue("Debug.ProjectPointToScreen(1, 2, 3).Z").GetFloat(), -1.0f);
}

TEST_F(DebugClassesTest, ATreeWindowIsMadeWithItsCaptionAndDeletedByTheLastRelease)
{
    const int before = CSquirrelTreeWindow::s_windowCount;
    ASSERT_TRUE(Run("::tree <- CSquirrelTreeWindow(\"Scene\"); ::alias <- ::tree;"));
    EXPECT_EQ(CSquirrelTreeWindow::s_windowCount, before + 1);
    const CSquirrelTreeWindow* window = NativeOf<CSquirrelTreeWindow>("::tree");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetCaption(), "Scene");

    // The methods work on the window made for the instance.
    EXPECT_FALSE(ScriptValue("::tree.IsVisible()").GetBool());
    ASSERT_TRUE(Run("::root <- ::tree.AddRootItem(\"agents\"); ::leaf <- ::tree.AddSubItem(\"npc\", ::root);"
                    "::tree.SetCaption(\"npc 3\", ::leaf);"));
    EXPECT_TRUE(ScriptValue("::tree.IsVisible()").GetBool()) << "a root item shows the window";
    EXPECT_EQ(window->GetItemCaption(ScriptValue("::leaf").GetInt()), "npc 3");
    EXPECT_FALSE(ScriptValue("::tree.IsItemOpen(::root)").GetBool());
    ASSERT_TRUE(Run("::tree.RemoveItem(::root); ::tree.Toggle();"));
    EXPECT_FALSE(window->IsItem(ScriptValue("::leaf").GetInt())) << "a sub-item goes with its parent";
    EXPECT_FALSE(window->IsVisible());

    ASSERT_TRUE(Run("::tree <- null;"));
    EXPECT_EQ(CSquirrelTreeWindow::s_windowCount, before + 1) << "another reference holds it";
    ASSERT_TRUE(Run("::alias <- null;"));
    EXPECT_EQ(CSquirrelTreeWindow::s_windowCount, before);
}

TEST_F(DebugClassesTest, ATreeWindowNeedsACaption)
{
    const int before = CSquirrelTreeWindow::s_windowCount;
    for (const char* call : {"CSquirrelTreeWindow()", "CSquirrelTreeWindow(3)", "CSquirrelTreeWindow(\"a\", \"b\")"})
        EXPECT_EQ(Error(std::string("local w = ") + call + ";"), "Invalid CSquirrelTreeWindow Constructor arguments")
            << call;
    EXPECT_EQ(CSquirrelTreeWindow::s_windowCount, before);
}
} // namespace
