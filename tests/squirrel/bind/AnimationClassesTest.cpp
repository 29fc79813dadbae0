// The script classes of animation, curves and console variables: each holds
// exactly its methods in registration order, a derived node class's own rows
// replace the inherited ones, the renamed and virtual rows reach their
// targets, and the manager-like classes work on the class object.
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/console/CVar.h"
#include "engine/reflection/CurvesManager.h"
#include "tests/squirrel/bind/ScriptClassesFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Compares the methods registered for each script class with a table of expected names, then
// drives nodes, skeletons, console variables, curves and paths from scripts and checks the native
// objects behind them. The table's CAnimNode row is used twice: as that class's own list and as
// the base from which the lists of the derived node classes are worked out. Native objects that a
// test puts into scripts live on that test's stack. Results pass from one snippet to the next
// through root slots, so the order of the snippets within a test matters.
class AnimationClassesTest : public ScriptClassesTest
{
protected:
    void TearDown() override
    {
        // The curves live in a global manager and would carry over into the next test. They are
        // dropped before the base fixture tears down the script side.
        GCurvesManager.Shutdown();
        ScriptClassesTest::TearDown();
    }
};

// The order of the names is part of the check. A derived node class lists only what it registers
// itself, including names its base already has. CAnimNodeSelect, for example, repeats three of the
// 18 base names and adds AddChild and Switch, so it holds 20 methods in all.
const SScriptClassMethods AnimationClasses[] = {
    {"CAnimAnimatedSkeleton",
     {"Null", "IsNull", "SetBlendTreeActive", "SetBlendTreeRoot", "GetBlendTreeRoot", "GetMovementDelta",
      "GetBlendTreeMasterWeight", "SetBlendTreeMasterWeightsCount", "SetBlendTreeMasterWeight",
      "GetAttachmentGlobalPosition", "GetAttachmentGlobalOrientation", "SetUseFovCorrection", "GetFloatTrackIndex",
      "GetFloatTrack"}},
    {"CVar", {"GetVar", "ListenToCVar", "GetInt", "GetFloat", "GetPChar", "SetInt", "SetFloat", "SetString"}},
    {"CCurvesManager",
     {"CreateCurve2D", "CreateCurveColor", "DeleteCurve", "GetValue2D", "CreateCurve3D", "ClearAllCurves",
      "DrawCurve3D", "AddNode3D", "SetNode3D", "MakeCurve3DSmooth", "GetValue3D", "GetTangentOrientation",
      "CreateCurveQuaternion", "AddNodeQuaternion", "AddNodeQuaternionWithLengthPosition", "GetValueQuaternion"}},
    {"CAnimNode",
     {"IsNull", "SetWeight", "GetWeight", "SetMasterWeight", "SetMasterWeightRemapped", "GetMasterWeightIndex",
      "GetChildrenCount", "GetChildren", "GetDescription", "AsAnimationNode", "GetComputedWeight",
      "RecursiveOverrideSpeed", "CreateAnimNodeBlend", "CreateAnimNodeAnimation", "CreateAnimNodeOverride",
      "GetPosition", "CreateAnimNodeSelect", "GetAnimationLengthStatic"}},
    {"CAnimNodeAnimation",
     {"IsNull", "GetChildren", "SetLocalTime", "GetLocalTime", "SetSpeed", "GetSpeed", "AsAnimationNode",
      "GetAnimationLength", "GetAnimationName", "DynamicActivate", "GetAnimation", "GetAnimationTransposition",
      "GetAnimationRotation", "SetupEvents"}},
    {"CAnimNodeBlend",
     {"IsNull", "GetChildren", "AsAnimationNode", "SetLocalTime", "GetLocalTime", "SetSpeed", "GetSpeed", "AddChild"}},
    {"CAnimNodeOverride",
     {"IsNull", "SetInput", "SetBalance", "GetBalance", "GetChildren", "AsAnimationNode", "OverrideBone"}},
    {"CAnimNodeSelect", {"IsNull", "GetChildren", "AsAnimationNode", "AddChild", "Switch"}},
    {"CAnimPathManager",
     {"CreateFromTemplate",
      "Delete",
      "Activate",
      "Deactivate",
      "CreatePath",
      "CreateSpeed",
      "ClearControlledObjects",
      "AddControlledObject",
      "RemoveControlledObject",
      "SetProgress",
      "GetCurrentPositionAndOrientation",
      "GetDeltaFromNearestPoint3D",
      "GetDuration",
      "SetDuration",
      "GetTime",
      "SetTime",
      "GetTarget",
      "SetTarget",
      "UseSelectedMesh",
      "SetEventsReceiverId",
      "GetLastVertPosition"}},
    {"CBlendTreeFactory", {"BeginCacheing", "EndCacheing", "CreateBlendTreeDefinition", "ClearCache"}},
    {"CAnimConstraintCache", {"BeginCacheing", "EndCacheing", "CreateSkeletonConstraints", "ClearCache"}},
    {"CCustomAnimationCache", {"BeginCacheing", "EndCacheing", "LoadAnimation", "UnloadAnimation", "ClearCache"}},
};

// The node classes derived from CAnimNode and the rows each registers itself.
const char* const NodeBase = "CAnimNode";
// Goes by the name prefix alone. CAnimPathManager starts with "CAnim" but not with "CAnimNode", so
// it counts as a plain class, while a new table row with the full prefix is treated as derived
// from CAnimNode.
bool IsDerivedNode(const char* name)
{
    return std::string(name).starts_with("CAnimNode") && std::string(name) != NodeBase;
}

// A derived class holds its base's methods, each own row replacing the
// inherited one of its name in place, and then its new rows in order.
TEST_F(AnimationClassesTest, EachClassHoldsExactlyItsMethodsInOrder)
{
    // Collected in a pass of its own, so the check does not depend on where the base row stands in
    // the table.
    std::vector<std::string> base;
    for (const SScriptClassMethods& c : AnimationClasses)
        if (std::string(c.m_class) == NodeBase)
            base = c.m_methods;
    // With an empty base the expected lists of all derived classes would be wrong, so the test
    // ends here instead of reporting each of them.
    ASSERT_FALSE(base.empty());
    for (const SScriptClassMethods& c : AnimationClasses)
    {
        SCOPED_TRACE(c.m_class);
        EXPECT_TRUE(ScriptClassMembers(c.m_class, EScriptMember::Variable).empty());
        if (!IsDerivedNode(c.m_class))
        {
            // A class without a base in the table must match its row exactly; a missing, extra or
            // moved method fails.
            EXPECT_EQ(ScriptClassMembers(c.m_class, EScriptMember::Method), c.m_methods);
            continue;
        }
        EXPECT_EQ(ScriptClassMembers(c.m_class, EScriptMember::Method), DerivedClassMethods(base, c.m_methods));
        // Equal names do not show whose method is called. This checks that the replaced methods
        // are just the base names which the class registers again, such as IsNull, GetChildren and
        // AsAnimationNode for the override node.
        EXPECT_EQ(ReplacedMethods(c.m_class, NodeBase, base, true), RegisteredAgain(base, c.m_methods));
    }
    // The console variables' listener is the class's, not the root table's.
    EXPECT_FALSE(ScriptValue("\"ListenToCVar\" in getroottable()").GetBool());
    // Native names that must stay hidden from scripts. The name is added to the message because
    // all three share one assertion.
    for (const char* native : {"SetProgress", "GetProgress", "GetMovementDeltaVector"})
        EXPECT_FALSE(ScriptValue("\"" + std::string(native) + "\" in CAnimNodeAnimation || \"" + native +
                                 "\" in CAnimAnimatedSkeleton")
                         .GetBool())
            << native;
}

TEST_F(AnimationClassesTest, ListenToCVarWorksOnTheClassAndOnAnInstance)
{
    // Scripts find the variable by its name, so it has to be alive for the whole test. It starts
    // at 1, which makes the later 2 a real change.
    CVar speed(String("t_anim_classes_speed"), String("1"), 0, CVar::CVarInformation("", CVar::eTypeFloat));
    ASSERT_TRUE(Run("::heard <- [];"
                    "CVar.ListenToCVar(\"t_anim_classes_speed\", function() { ::heard.append(\"class\"); });"));
    // Subscribing alone must not call the listener; the first call comes with the first change.
    EXPECT_EQ(ScriptValue("::heard.len()").GetInt(), 0);
    speed.ForceSet(2.0f);
    EXPECT_EQ(ScriptValue("::heard.len()").GetInt(), 1);
    // The method can also be reached through an instance, and there too it takes the variable's
    // name as an argument.
    EXPECT_EQ(Error("CVar.GetVar(\"t_anim_classes_speed\").ListenToCVar(\"t_anim_classes_speed\", function() {});"),
              "");
    // No root function of that name exists, so the bare call has to raise an error.
    EXPECT_EQ(Error("ListenToCVar(\"t_anim_classes_speed\", function() {});").empty(), false);
}

// The setters force the value: a read-only variable takes each of them.
TEST_F(AnimationClassesTest, TheCVarSettersSetReadOnlyVariables)
{
    struct SCase
    {
        CVar::EType m_type;
        const char* m_set;
        const char* m_text;
    };
    // Each setter is paired with the type it writes, and the last column is the text the variable
    // must then show.
    const SCase cases[] = {
        {CVar::eTypeInt, "SetInt(7)", "7"},
        {CVar::eTypeFloat, "SetFloat(2.5)", "2.5"},
        {CVar::eTypeText, "SetString(\"fog\")", "fog"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_set);
        // Made anew for each case under the same name and destroyed at the end of the pass, so
        // each setter starts from "0".
        CVar variable(String("t_anim_classes_locked"), String("0"), CVar::eFlagReadOnly,
                      CVar::CVarInformation("", c.m_type));
        // Shows that the flag works: the plain Set is refused, so a changed value below can only
        // come from the script setter forcing it.
        ASSERT_FALSE(variable.Set(String(c.m_text))) << "Set refuses a read-only variable";
        ASSERT_TRUE(Run("CVar.GetVar(\"t_anim_classes_locked\")." + std::string(c.m_set) + ";"));
        EXPECT_STREQ(ScriptValue("CVar.GetVar(\"t_anim_classes_locked\").GetPChar()").GetString(), c.m_text);
    }
}

// Nodes on a skeleton that owns them; the animation leaf has no resource.
TEST_F(AnimationClassesTest, NodeRowsReachTheirOwnOrTheInheritedOperation)
{
    CWarningLog log;
    // Declared before any node exists and alive until the test returns, since the nodes are
    // created on it.
    CAnimAnimatedSkeleton skeleton;
    PutNative("skeleton", &skeleton);
    // The leaf is shared: it is the blend's child and also the override's first input, with the
    // blend as the second. The root slots keep all four nodes for the snippets below.
    ASSERT_TRUE(Run("leaf <- CAnimNode.CreateAnimNodeAnimation(skeleton, \"t_missing\", true);"
                    "blend <- CAnimNode.CreateAnimNodeBlend(skeleton); blend.AddChild(leaf);"
                    "over <- CAnimNode.CreateAnimNodeOverride(skeleton, leaf, blend);"
                    "select <- CAnimNode.CreateAnimNodeSelect(skeleton);"));
    // Kept as a native pointer, because two script instances can stand for one node; the checks
    // below compare the nodes, not the instances.
    CAnimNode* leaf = NativeOf<CAnimNode>("leaf");
    ASSERT_NE(leaf, nullptr);

    // The leaf's AsAnimationNode is the leaf; the override keeps the base's.
    EXPECT_TRUE(ScriptValue("leaf.AsAnimationNode() instanceof CAnimNodeAnimation").GetBool());
    EXPECT_EQ(NativeOf<CAnimNode>("leaf.AsAnimationNode()"), leaf);
    // The base's answer is an instance that reads as null, not a script null. Calling a method on
    // it raises the instance error.
    EXPECT_TRUE(ScriptValue("CAnimNode.IsNull(over.AsAnimationNode())").GetBool());
    EXPECT_EQ(Error("over.AsAnimationNode().GetSpeed();"), "Invalid Instance Type");

    // A leaf has no children; a blend's child comes as a plain CAnimNode.
    EXPECT_TRUE(ScriptValue("CAnimNode.IsNull(leaf.GetChildren(0))").GetBool());
    EXPECT_EQ(NativeOf<CAnimNode>("blend.GetChildren(0)"), leaf);
    // The same native leaf arrives with the base class, so its own methods, such as GetSpeed, are
    // out of reach until AsAnimationNode is called.
    EXPECT_FALSE(ScriptValue("blend.GetChildren(0) instanceof CAnimNodeAnimation").GetBool());
    EXPECT_EQ(ScriptValue("blend.GetChildrenCount()").GetInt(), 1);
    // Inputs given at creation count as children, in argument order: index 0 is the leaf and index
    // 1 the blend.
    EXPECT_EQ(ScriptValue("over.GetChildrenCount()").GetInt(), 2);
    EXPECT_EQ(NativeOf<CAnimNode>("over.GetChildren(1)"), NativeOf<CAnimNode>("blend"));
    // AddChild answers the index of the new child. The first one gets 0, which is the index passed
    // to Switch further down.
    EXPECT_EQ(ScriptValue("select.AddChild(leaf)").GetInt(), 0);

    // CAnimNode's rows work on each derived class.
    for (const char* node : {"leaf", "blend", "over", "select"})
    {
        SCOPED_TRACE(node);
        const std::string n = node;
        ASSERT_TRUE(Run(n + ".SetMasterWeight(3);"));
        EXPECT_EQ(ScriptValue(n + ".GetMasterWeightIndex()").GetInt(), 3);
        ASSERT_TRUE(Run(n + ".SetWeight(0.25);"));
        EXPECT_FLOAT_EQ(ScriptValue(n + ".GetWeight()").GetFloat(), 0.25f);
        EXPECT_EQ(ScriptValue(n + ".GetDescription()").GetSqType(), OT_STRING);
    }
    // The blend's and the select's own operation: their first or current
    // child's leaf.
    EXPECT_EQ(NativeOf<CAnimNode>("blend.AsAnimationNode()"), leaf);
    // Makes child 0 the current one before the select is asked for its animation node.
    ASSERT_TRUE(Run("select.Switch(0, 0.0);"));
    EXPECT_EQ(NativeOf<CAnimNode>("select.AsAnimationNode()"), leaf);
    // A leaf without an animation has no motion.
    EXPECT_TRUE(ScriptValue("leaf.GetAnimationRotation(0.5) instanceof CPPQuat").GetBool());
    // No motion means the identity rotation, whose W is 1; a zeroed quaternion would fail here.
    EXPECT_FLOAT_EQ(ScriptValue("leaf.GetAnimationRotation(0.5).W").GetFloat(), 1.0f);
    EXPECT_TRUE(ScriptValue("leaf.GetAnimationTransposition(0.5) instanceof CPPVec").GetBool());
    // A null skeleton must be accepted without a script error.
    EXPECT_EQ(Error("leaf.DynamicActivate(CAnimAnimatedSkeleton.Null());"), "");
}

TEST_F(AnimationClassesTest, SkeletonResultsAreVectorsAndTheRootIsNoScriptClass)
{
    CWarningLog log;
    CAnimAnimatedSkeleton skeleton;
    PutNative("skeleton", &skeleton);
    // An unknown attachment still gives a usable vector and, in the next check, an identity
    // orientation, so a script need not test the result before reading its fields.
    EXPECT_TRUE(ScriptValue("skeleton.GetAttachmentGlobalPosition(\"t_none\") instanceof CPPVec").GetBool());
    EXPECT_FLOAT_EQ(ScriptValue("skeleton.GetAttachmentGlobalOrientation(\"t_none\").W").GetFloat(), 1.0f);
    // Here the script gets a real null and not an instance to be tested with IsNull.
    EXPECT_EQ(ScriptValue("skeleton.GetBlendTreeRoot()").GetSqType(), OT_NULL);
    // An unknown track name gives -1, which cannot be mistaken for the first track's index 0.
    EXPECT_EQ(ScriptValue("skeleton.GetFloatTrackIndex(\"t_none\")").GetInt(), -1);
}

// The managers are used through the class object, with no instance.
TEST_F(AnimationClassesTest, ManagerClassesWorkOnTheClassObject)
{
    // The two nodes lie at X = 0 and X = 4, so the curve read at 0.5 must give X = 2. For the
    // quaternion curve a single node is enough, since only the class of its result is checked.
    ASSERT_TRUE(Run("::p <- CCurvesManager.CreateCurve3D(-1); CCurvesManager.AddNode3D(::p, 0, 0, 0, -1);"
                    "CCurvesManager.AddNode3D(::p, 4, 0, 0, -1);"
                    "::q <- CCurvesManager.CreateCurveQuaternion(-1);"
                    "CCurvesManager.AddNodeQuaternion(::q, 1, 0, 0, 0);"));
    EXPECT_TRUE(ScriptValue("CCurvesManager.GetValue3D(::p, 0.5) instanceof CPPVec").GetBool());
    EXPECT_NEAR(ScriptValue("CCurvesManager.GetValue3D(::p, 0.5).X").GetFloat(), 2.0f, 1e-4f);
    EXPECT_TRUE(ScriptValue("CCurvesManager.GetValueQuaternion(::q, 0.5) instanceof CPPQuat").GetBool());
    EXPECT_TRUE(ScriptValue("CCurvesManager.GetTangentOrientation(::p, 0.5, 0, 0, 1) instanceof CPPQuat").GetBool());

    // A path made on the class writes its place into the script's own vector
    // and quaternion.
    ASSERT_TRUE(
        Run("class PathOwner { function GetObjectFullName() { return \"owner\"; } function FireEvent(e) {} }"
            "::pid <- CAnimPathManager.CreateFromTemplate(PathOwner(), 1, { Duration = 1.0, Verts = ["
            "{ Position = { X = 0.0, Y = 0.0, Z = 0.0 }, Orientation = { W = 1.0, X = 0.0, Y = 0.0, Z = 0.0 } },"
            "{ Position = { X = 10.0, Y = 0.0, Z = 0.0 }, Orientation = { W = 1.0, X = 0.0, Y = 0.0, Z = 0.0 } }"
            "] }); CAnimPathManager.SetTime(::pid, 0.5);"));
    // The result is written into the caller's objects, which may be native-backed instances or
    // plain tables. Both pairs start at zero, W included, so a W of 1 afterwards proves that the
    // call wrote it.
    for (const char* values :
         {"::where <- CPPVec(0, 0, 0);\n::turn <- CPPQuat(0, 0, 0, 0);",
          "::where <- {X = 0.0, Y = 0.0, Z = 0.0};\n::turn <- {W = 0.0, X = 0.0, Y = 0.0, Z = 0.0};"})
    {
        SCOPED_TRACE(values);
        ASSERT_TRUE(Run(values));
        ASSERT_TRUE(Run("CAnimPathManager.GetCurrentPositionAndOrientation(::pid, ::where, ::turn);"));
        EXPECT_NEAR(ScriptValue("::where.X").GetFloat(), 5.0f, 1e-3f);
        EXPECT_NEAR(ScriptValue("::turn.W").GetFloat(), 1.0f, 1e-3f);
    }
    // The path is removed while the script host and its owner object are still there.
    ASSERT_TRUE(Run("CAnimPathManager.Delete(::pid);"));

    // Set up only now, so that messages from the steps above are not counted.
    CWarningLog log(LOG_WARNING | LOG_ERROR);
    // An unknown path id answers -1 as its duration, and the position query next to it still
    // returns a vector.
    EXPECT_FLOAT_EQ(ScriptValue("CAnimPathManager.GetDuration(999)").GetFloat(), -1.0f);
    EXPECT_TRUE(ScriptValue("CAnimPathManager.GetLastVertPosition(999) instanceof CPPVec").GetBool());
    // One message is expected for each of the two failed lookups; further ones do not fail the
    // test.
    EXPECT_GE(log.Count("CAnimPathManager animpath not found\n"), 2);
    // A null skeleton and an empty table must pass through the whole begin, create, end and clear
    // sequence without a script error.
    ASSERT_TRUE(Run("CAnimConstraintCache.BeginCacheing(); CAnimConstraintCache.CreateSkeletonConstraints(null, {});"
                    "CAnimConstraintCache.EndCacheing(); CAnimConstraintCache.ClearCache();"));
}
} // namespace
