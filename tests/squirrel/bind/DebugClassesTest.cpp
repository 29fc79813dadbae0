// The script classes of debugging: QVisualDebug and Debug hold exactly their
// methods in registration order and Debug's renamed rows reach their
// targets; a CSquirrelTreeWindow made with its caption owns one window,
// which the last release deletes once.
#include "core/system/SystemThread.h"
#include "engine/devtools/SquirrelTreeWindow.h"
#include "engine/editor/UIControlTree.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindow.h"
#include "tests/squirrel/bind/ScriptClassesFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using DebugClassesTest = ScriptClassesTest;

// The lists are compared whole, element by element, so a missing, extra or swapped name fails the
// test just as a renamed one does. A method added to one of these classes has to be added here at
// the place where it is registered.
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
    // The constructor counts as a method and comes first, unlike the other two lists, because
    // scripts make instances of this class by calling it.
    const std::vector<std::string> tree = {"constructor", "AddRootItem", "AddSubItem", "SetCaption",
                                           "RemoveItem",  "IsItemOpen",  "IsVisible",  "Toggle"};
    EXPECT_EQ(ScriptClassMembers("QVisualDebug", EScriptMember::Method), visual);
    EXPECT_EQ(ScriptClassMembers("Debug", EScriptMember::Method), debug);
    EXPECT_EQ(ScriptClassMembers("CSquirrelTreeWindow", EScriptMember::Method), tree);
    // The `in` operator finds a slot of whatever kind, so this also rules out a native name left
    // behind as something other than a method, which the method list above would not show.
    for (const char* native : {"DebugGetCurrentThreadId", "CodeDebugBreak", "CodeDebugBreakForced"})
        EXPECT_FALSE(ScriptValue("\"" + std::string(native) + "\" in Debug").GetBool()) << native;
}

TEST_F(DebugClassesTest, RenamedRowsReachTheirTargets)
{
    CTestWorld world; // scripts run only while a world exists
    // The script runs on the test's own thread, so both sides must give the same id. The native id
    // is cast to int to match the script integer.
    EXPECT_EQ(ScriptValue("Debug.GetCurrentThreadId()").GetInt(), static_cast<int>(QZSys::GetCurrentThreadId()));
    // The breaks are empty in this build: they return, and give nothing.
    EXPECT_EQ(ScriptValue("Debug.DebugBreak()").GetSqType(), OT_NULL);
    EXPECT_EQ(ScriptValue("Debug.DebugBreakForced()").GetSqType(), OT_NULL);
    // Vectors come back as CPPVec instances; with no camera, the failure value.
    EXPECT_TRUE(ScriptValue("Debug.ProjectPointToScreen(1, 2, 3) instanceof CPPVec").GetBool());
    // A Z of -1 is how a script can tell the failure value from a projected point, since the call
    // still returns a vector.
    EXPECT_FLOAT_EQ(ScriptValue("Debug.ProjectPointToScreen(1, 2, 3).Z").GetFloat(), -1.0f);
}

TEST_F(DebugClassesTest, ATreeWindowIsMadeWithItsCaptionAndDeletedByTheLastRelease)
{
    // Both root slots refer to one instance, because assigning an instance in Squirrel adds a
    // reference and copies nothing. Root slots also outlive the single Run, which a local would
    // not.
    ASSERT_TRUE(Run("::tree <- CSquirrelTreeWindow(\"Scene\"); ::alias <- ::tree;"));
    const CSquirrelTreeWindow* window = NativeOf<CSquirrelTreeWindow>("::tree");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->m_window);
    // This handle is taken now because m_destroyed is read at the end, when the native object that
    // holds m_window is already gone.
    const Ptr<CUIWindow> shown = window->m_window;
    EXPECT_EQ(std::wstring(shown->m_caption.c_str()), L"Scene");

    // The methods work on the window made for the instance.
    EXPECT_TRUE(ScriptValue("::tree.IsVisible()").GetBool()) << "shown at once";
    // Toggle hides the window first. Without it the next check would pass even if AddRootItem did
    // not show the window.
    ASSERT_TRUE(Run("::tree.Toggle(); ::root <- ::tree.AddRootItem(\"agents\");"
                    "::leaf <- ::tree.AddSubItem(\"npc\", ::root); ::tree.SetCaption(\"npc 3\", ::leaf);"));
    EXPECT_TRUE(ScriptValue("::tree.IsVisible()").GetBool()) << "a root item shows the window";
    CUIControlSimpleTree& items = *window->m_tree->m_tree;
    // The item handle given to scripts is an integer that also indexes m_items, so the native side
    // can look up the very item the script made.
    const int32_t leaf = ScriptValue("::leaf").GetInt();
    EXPECT_EQ(std::string(items.m_items[leaf].m_caption.c_str()), "npc 3");
    EXPECT_FALSE(ScriptValue("::tree.IsItemOpen(::root)").GetBool());
    // The window is visible at this point, so Toggle hides it again. The leaf is not removed by
    // name, only its root is.
    ASSERT_TRUE(Run("::tree.RemoveItem(::root); ::tree.Toggle();"));
    EXPECT_EQ(items.GetItemDepth(leaf), -1) << "a sub-item goes with its parent";
    EXPECT_FALSE(window->IsVisible());

    ASSERT_TRUE(Run("::tree <- null;"));
    EXPECT_FALSE(shown->m_destroyed) << "another reference holds it";
    // Squirrel counts references, so clearing the last slot releases the instance at once, with no
    // collection step to wait for. After this line `window` and `items` must not be used.
    ASSERT_TRUE(Run("::alias <- null;"));
    EXPECT_TRUE(shown->m_destroyed) << "the deleted native object took its window down";
}

TEST_F(DebugClassesTest, ATreeWindowNeedsACaption)
{
    // The count is compared after the refused calls, to show that the arguments are checked before
    // a window is made. The calls cover no argument, one of the wrong type and one too many.
    const uint32_t before = GUIFormsManager.m_windows.Count();
    for (const char* call : {"CSquirrelTreeWindow()", "CSquirrelTreeWindow(3)", "CSquirrelTreeWindow(\"a\", \"b\")"})
        EXPECT_EQ(Error(std::string("local w = ") + call + ";"), "Invalid CSquirrelTreeWindow Constructor arguments")
            << call;
    EXPECT_EQ(GUIFormsManager.m_windows.Count(), before) << "no window made";
}
} // namespace
