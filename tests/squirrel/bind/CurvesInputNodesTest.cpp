// The scripts' curves by id, input, console, animation nodes and the
// accessors of skeletons, nodes, sound instances and console variables, as
// scripts call them on the real script host.
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/console/CVar.h"
#include "engine/input/Client.h"
#include "engine/input/GamepadInput.h"
#include "engine/reflection/Curves.h"
#include "engine/reflection/CurvesManager.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/vuriviru/VuriviruObject.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/vuriviru/VuriviruVars.h"
#include "engine/effects/particles/EntityRainBox.h"
#include "engine/effects/particles/Flamethrower.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/world/EntityEnvMap.h"
#include "engine/world/EntityOccluder.h"
#include "engine/vuriviru/entity/EntityVuriviru.h"
#include "engine/effects/flares/EntityFlare.h"
#include "engine/effects/lightning/EntityLightning.h"
#include "tests/support/TestWorld.h"
#include "core/files/FileSystem.h"
#include "engine/shell/System.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "tests/engine/animation/AnimationFileTestSupport.h"
#include "tests/engine/vuriviru/VuriviruCursorEntity.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace
{
// Drives the script bindings by running script text, then checks the outcome on the native object,
// or sets native state and reads it back through a script expression. ScriptManagersV opens a
// script host on top of the animation file fixture; ScriptVuriviru adds files for the manager, and
// ScriptEffects adds a world for entities to attach to. Put places a native object in a root slot,
// and Native fetches the object behind one. Root slots carry values from one script run to the
// next within a test. The tests also touch process-wide managers, so TearDown or the test itself
// has to return those to rest.
class ScriptManagersV : public CAnimationFileTest
{
protected:
    // Runs once for each suite, not for each test, so key states and bindings in GClient outlast a
    // test. Tests that change them put them back before they end.
    static void SetUpTestSuite() { GClient.Init(); }
    void SetUp() override
    {
        CAnimationFileTest::SetUp();
        // The returned allocator has to be kept, since TearDown hands it back when the host
        // closes.
        m_previousAllocator = OpenScriptHostWithRootTable();
    }
    void TearDown() override
    {
        // The skip flags are global and a test may leave some set, so all bits are cleared here.
        // The managers that scripts filled are then shut down while the host is still open, and
        // the base fixture goes last.
        CAnimationEventsHandler::RemoveGlobalSkipFlags(~0u);
        GAnimationEventsCache.Shutdown();
        GCurvesManager.Shutdown();
        CloseScriptHostWithRootTable(m_previousAllocator);
        GHavokRes.Shutdown();
        CAnimationFileTest::TearDown();
    }
    static bool Run(const std::string& code) { return GSquirrel.RunCode(code.c_str()); }
    // Wraps the code in a function that is called on the spot, so a statement can yield a value:
    // the caught error, or an empty text when nothing was raised. Locals in the code stay inside
    // that function.
    static std::string Error(const std::string& code)
    {
        return ScriptValue("(function() { try { " + code + " } catch (e) { return e; } return \"\"; })()")
            .GetText()
            .c_str();
    }
    // Sets the root-table slot name to an instance of T's class wrapping object.
    template <class T>
    static void Put(const char* name, T* object)
    {
        // Pushes table, key and value in that order, which puts the table at -3 for sq_newslot.
        // That call pops key and value, and sq_poptop then removes the table, leaving the stack as
        // it was found. Tests pass addresses of locals, so the object must live as long as scripts
        // use the slot. A null object is allowed and gives a null instance.
        sq_pushobject(SquirrelVM::_VM, GetScriptHostRootTable().GetObject());
        sq_pushstring(SquirrelVM::_VM, name, -1);
        ASSERT_TRUE(
            CreateNativeClassInstance(SquirrelVM::_VM, SqPlus::ClassType<T>::Get()->GetTypeName(), object, nullptr));
        sq_newslot(SquirrelVM::_VM, -3, SQFalse);
        sq_poptop(SquirrelVM::_VM);
    }

    // The native object of the root-table instance name.
    template <class T>
    static T* Native(const char* name)
    {
        // The pointer arrives untyped and is cast straight to T, so T has to be the class the
        // instance is looked up as. To reach a derived type, ask for the bound class and cast down
        // from there.
        return static_cast<T*>(ScriptValue(name).GetInstanceUP(SqPlus::ClassType<T>::Get()));
    }

    CSquirrelAllocator* m_previousAllocator = nullptr;
};
} // namespace

// --- Curves ---

TEST_F(ScriptManagersV, CurveIdsOnlyGrowAndDeletedIdsSampleZero)
{
    // Two curves are made before the clear and one after it. If clearing restarted the numbering,
    // c would repeat a or b, and a script still holding an old id would reach a stranger's curve.
    ASSERT_TRUE(Run("a <- CCurvesManager.CreateCurve3D(-1); b <- CCurvesManager.CreateCurve3D(-1);"
                    "CCurvesManager.ClearAllCurves(); c <- CCurvesManager.CreateCurve3D(-1);"));
    const int a = ScriptValue("a").GetInt(), b = ScriptValue("b").GetInt(), c = ScriptValue("c").GetInt();
    EXPECT_NE(a, b);
    EXPECT_GT(c, a);
    EXPECT_GT(c, b);

    // The curve rises from 0 to 2 between 0 and 1, so its sample at 1.0 is not zero. The zero read
    // after DeleteCurve therefore comes from the missing id and not from the curve's shape.
    ASSERT_TRUE(Run("t <- CCurvesManager.CreateCurve2D(\"<curve><node position='(0,0)'/>"
                    "<node position='(1,2)'/></curve>\");"));
    EXPECT_NE(ScriptValue("CCurvesManager.GetValue2D(t, 1.0)").GetFloat(), 0.0f);
    ASSERT_TRUE(Run("CCurvesManager.DeleteCurve(t);"));
    EXPECT_EQ(ScriptValue("CCurvesManager.GetValue2D(t, 1.0)").GetFloat(), 0.0f);
    // Text that does not parse gives -1 in place of an id, so scripts can test for failure without
    // an error being raised.
    EXPECT_EQ(ScriptValue("CCurvesManager.CreateCurve2D(\"<curve\")").GetInt(), -1);
    EXPECT_EQ(ScriptValue("CCurvesManager.CreateCurveColor(\"\")").GetInt(), -1);
}

TEST_F(ScriptManagersV, OneTextTwiceGivesTwoIdsSharingOneCurve)
{
    // The quotes are part of the string, so it can be pasted into the script as a literal twice.
    const std::string text = "\"<curve><node position='(0,0)'/><node position='(1,4)'/></curve>\"";
    ASSERT_TRUE(
        Run("x <- CCurvesManager.CreateCurve2D(" + text + "); y <- CCurvesManager.CreateCurve2D(" + text + ");"));
    const int x = ScriptValue("x").GetInt(), y = ScriptValue("y").GetInt();
    EXPECT_NE(x, y);
    // The pointers are compared, not the contents: equal text leads to one curve object under both
    // ids.
    EXPECT_EQ(GCurvesManager.FindCurve(x).Get(), GCurvesManager.FindCurve(y).Get());
}

TEST_F(ScriptManagersV, PathsSampleTheirNodesAndTwoNodesStayUnsmoothed)
{
    // Two nodes lie at x = 0 and x = 10, so the sample at 0.25 is 2.5. Both samples are taken in
    // one script run, one on each side of the smoothing call, and must agree.
    ASSERT_TRUE(Run("p <- CCurvesManager.CreateCurve3D(-1); CCurvesManager.AddNode3D(p, 0, 0, 0, -1);"
                    "CCurvesManager.AddNode3D(p, 10, 0, 0, -1); before <- CCurvesManager.GetValue3D(p, 0.25);"
                    "CCurvesManager.MakeCurve3DSmooth(p, 1.0, false); after <- CCurvesManager.GetValue3D(p, 0.25);"));
    EXPECT_NEAR(ScriptValue("before.X").GetFloat(), 2.5f, 1e-3f);
    EXPECT_EQ(ScriptValue("after.X").GetFloat(), ScriptValue("before.X").GetFloat());
    EXPECT_EQ(ScriptValue("after.Y").GetFloat(), ScriptValue("before.Y").GetFloat());
    // Looks at the node itself as well, because a straight line could give the same samples even
    // if the smoothing had marked its nodes.
    EXPECT_FALSE(GCurvesManager.GetCurve3D(ScriptValue("p").GetInt())->m_nodes[1].m_isBezier);
    // No curve under the id: zero point, identity rotation.
    EXPECT_EQ(ScriptValue("CCurvesManager.GetValue3D(-5, 0.5).X").GetFloat(), 0.0f);
    EXPECT_EQ(ScriptValue("CCurvesManager.GetValueQuaternion(-5, 0.5).W").GetFloat(), 1.0f);
}

TEST_F(ScriptManagersV, Curve2DNodesKeepTheirBreakFlags)
{
    CCurve2D curve;
    // The instance refers to the local curve, so what the script adds can be read from m_nodes
    // directly.
    Put("curve", &curve);
    ASSERT_TRUE(Run("curve.AddNode(0, 1, false); curve.AddNode(1, 0, true);"));
    ASSERT_EQ(curve.m_nodes.Count(), 2u);
    EXPECT_FALSE(curve.m_nodes[0].m_isBreak);
    EXPECT_TRUE(curve.m_nodes[1].m_isBreak);
    EXPECT_EQ(curve.m_nodes[1].m_value.x, 1.0f);
    ASSERT_TRUE(Run("curve.Clear();"));
    EXPECT_EQ(curve.m_nodes.Count(), 0u);
    // T is written out because it cannot be deduced from nullptr. The slot then holds a null
    // instance, and a member call on it has to raise instead of reaching Clear.
    Put<CCurve2D>("none", nullptr);
    EXPECT_EQ(Error("none.Clear();"), "Invalid Instance Type");
}

// --- Input and console ---

TEST_F(ScriptManagersV, MouseButtonsBeyondTheRightAreNeverDown)
{
    // Both slots are held at once, so the test shows that buttons 0 and 1 answer from these two,
    // not which button belongs to which slot. Indices 2 and -1 must answer false even now.
    GClient.m_keyStates[164].m_down = true;
    GClient.m_keyStates[166].m_down = true;
    EXPECT_TRUE(ScriptValue("QInput.IsMouseDown(0)").GetBool());
    EXPECT_TRUE(ScriptValue("QInput.IsMouseDown(1)").GetBool());
    EXPECT_FALSE(ScriptValue("QInput.IsMouseDown(2)").GetBool());
    EXPECT_FALSE(ScriptValue("QInput.IsMouseDown(-1)").GetBool());
    // GClient is shared with the tests that follow, so the keys are released again.
    GClient.m_keyStates[164].m_down = false;
    GClient.m_keyStates[166].m_down = false;
}

TEST_F(ScriptManagersV, AttackFollowsTheKeysBoundToAttackElseThePad)
{
    // As the shipped bindings write it: the command in the key's plain slot.
    ASSERT_TRUE(GClient.Bind(String("k"), String("+attack"), true));
    // The code is looked up by key name and not written as a number. It must not be negative,
    // since it is used as an index into m_keyStates.
    const int key = GClient.FindKeyCode(String("k"));
    ASSERT_GE(key, 0);
    // Binding a key is not enough: with the key up and no pad value, the attack is not down.
    EXPECT_FALSE(ScriptValue("QInput.IsAttackSystemDown()").GetBool());
    GClient.m_keyStates[key].m_down = true;
    EXPECT_TRUE(ScriptValue("QInput.IsAttackSystemDown()").GetBool());
    // The key is released before the pad is tried, so that the true answer below can only come
    // from m_fireValue.
    GClient.m_keyStates[key].m_down = false;

    GGamepadInput.m_fireValue = 1.0f;
    EXPECT_TRUE(ScriptValue("QInput.IsAttackSystemDown()").GetBool()) << "no key held: the pad's attack";
    GGamepadInput.m_fireValue = 0.0f;
    // Removes the binding made above, which would otherwise stay in GClient for later tests.
    GClient.UnbindAll();
}

TEST_F(ScriptManagersV, ButtonStatesAndBlockedPlayerReachTheClient)
{
    CTestWorld world; // scripts run only while a world exists
    // The script passes the plain number 16, which must land on the same state that native code
    // reads as eButtonSprint.
    ASSERT_TRUE(Run("QInput.SetButtonState(16, true);"));
    EXPECT_TRUE(GClient.ButtonState(eButtonSprint));
    EXPECT_TRUE(ScriptValue("QInput.GetButtonState(16)").GetBool());
    EXPECT_FALSE(ScriptValue("QInput.GetButtonState(99)").GetBool()) << "no such button";
    // Writing to a button that does not exist must pass without an error, and Reset must then
    // release the one set earlier.
    ASSERT_TRUE(Run("QInput.SetButtonState(99, true); QInput.Reset();"));
    EXPECT_FALSE(GClient.ButtonState(eButtonSprint));
    // Forward is negative z in m_move. The value is set back to 0 afterwards because GClient is
    // shared.
    GClient.m_move.z = -1.0f;
    EXPECT_TRUE(ScriptValue("QInput.MovingForward()").GetBool());
    GClient.m_move.z = 0.0f;
}

TEST_F(ScriptManagersV, ConsoleExecuteRunsTheLineOnTheConsole)
{
    // The variable is a local, found by its name from the console and from script while it lives.
    // The line run by Console.Execute changes it from 1 to 3, and this is read both natively and
    // through CVar.GetVar.
    CVar speed(String("t_script_speed"), String("1"), 0, CVar::CVarInformation("", CVar::eTypeFloat));
    EXPECT_TRUE(ScriptValue("Console.Execute(\"t_script_speed 3\")").GetBool());
    EXPECT_FLOAT_EQ(speed.GetFloat(), 3.0f);
    EXPECT_FLOAT_EQ(ScriptValue("CVar.GetVar(\"t_script_speed\").GetFloat()").GetFloat(), 3.0f);
    // A command nobody knows is reported by the result alone; it raises no script error.
    EXPECT_FALSE(ScriptValue("Console.Execute(\"t_no_such_command 1\")").GetBool());
}

// --- Light effects and skip flags ---

TEST_F(ScriptManagersV, LightEffectsDriveNothing)
{
    // The calls exist so that scripts using them keep running, but the queries answer false or 0.
    // For the setters on the last line it is enough that they raise nothing.
    EXPECT_FALSE(ScriptValue("QAlienFx.IsEnabled()").GetBool());
    EXPECT_EQ(ScriptValue("QAlienFx.RestartToDefault()").GetInt(), 0);
    EXPECT_EQ(ScriptValue("QAlienFx.DisableAllLights()").GetInt(), 0);
    EXPECT_TRUE(Run("QAlienFx.SetLight(1, 2, 3, 4, 5, 6); QGamePad.SetLight(1, 2, 3); QGamePad.RestartToDefault();"));
}

TEST_F(ScriptManagersV, SkipFlagsAreBitsNotCounters)
{
    // Flag 1 is added twice and removed once, flag 4 added once. As bits this gives (1 | 1 | 4)
    // without 1, which is 4; with a count for each flag, the second add of 1 would survive and the
    // result would be 5.
    ASSERT_TRUE(Run("QAreaLoader.AddAnimationEventsSkipFlag(1); QAreaLoader.AddAnimationEventsSkipFlag(1);"
                    "QAreaLoader.AddAnimationEventsSkipFlag(4); QAreaLoader.RemoveAnimationEventsSkipFlag(1);"));
    EXPECT_EQ(CAnimationEventsHandler::GetGlobalSkipFlags(), 4u);
}

// --- Animation nodes ---

TEST_F(ScriptManagersV, NodesReportTheirWeightMode)
{
    AddSkeletonFile("data\\rig");
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    Put("skeleton", &skeleton);
    // A node takes its weight either from a master index or from a fixed number, and -1 means no
    // master. A new node reads -1, SetMasterWeight(2) makes it 2, and SetWeight(0.5) returns it to
    // -1 with 0.5 stored in the node.
    ASSERT_TRUE(Run("node <- CAnimNode.CreateAnimNodeBlend(skeleton); fresh <- node.GetMasterWeightIndex();"
                    "node.SetMasterWeight(2); master <- node.GetMasterWeightIndex();"
                    "node.SetWeight(0.5); fixed <- node.GetMasterWeightIndex();"));
    EXPECT_EQ(ScriptValue("fresh").GetInt(), -1);
    EXPECT_EQ(ScriptValue("master").GetInt(), 2);
    EXPECT_EQ(ScriptValue("fixed").GetInt(), -1);
    EXPECT_FLOAT_EQ(Native<CAnimNode>("node")->GetWeight(), 0.5f);

    // A master weight past the count writes nothing and reads 0.
    ASSERT_TRUE(Run("skeleton.SetBlendTreeMasterWeightsCount(2); skeleton.SetBlendTreeMasterWeight(1, 0.75);"
                    "skeleton.SetBlendTreeMasterWeight(5, 0.5);"));
    // With a count of 2 the valid indices are 0 and 1. Index 1 keeps its value, so the ignored
    // write at 5 has not disturbed it.
    EXPECT_FLOAT_EQ(ScriptValue("skeleton.GetBlendTreeMasterWeight(1)").GetFloat(), 0.75f);
    EXPECT_EQ(ScriptValue("skeleton.GetBlendTreeMasterWeight(5)").GetFloat(), 0.0f);
    // Without a skeleton nothing is made.
    EXPECT_TRUE(ScriptValue("CAnimNode.IsNull(CAnimNode.CreateAnimNodeBlend(CAnimAnimatedSkeleton.Null()))").GetBool());
    // Creation from null hands back a null instance and not the script's null, so the call that
    // follows fails with the binding's own error.
    EXPECT_EQ(Error("CAnimNode.CreateAnimNodeSelect(null).SetWeight(1);"), "Invalid Instance Type");
}

// The time and speed rows reach the node's own operation: the leaf's
// control, and the blend's passing on to its children.
TEST_F(ScriptManagersV, NodeTimeAndSpeedRowsReachTheNodesOwnOperations)
{
    AddSkeletonFile("data\\rig");
    // One clip of length 2. Both times used below, 0.5 and 1.25, lie inside it.
    AddAnimationFile("data\\walk", Clips({2.0f}));
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    Put("skeleton", &skeleton);
    // Backslashes are escaped twice, once for C++ and once for the script, so the name arrives as
    // data\walk. The leaf's own time is saved in leafTime at 0.5 before the blend moves it on to
    // 1.25, because afterwards the first value is gone.
    ASSERT_TRUE(Run("leaf <- CAnimNode.CreateAnimNodeAnimation(skeleton, \"data\\\\walk\", true);"
                    "blend <- CAnimNode.CreateAnimNodeBlend(skeleton); blend.AddChild(leaf);"
                    "leaf.SetLocalTime(0.5); ::leafTime <- leaf.GetLocalTime();"
                    "blend.SetLocalTime(1.25); blend.SetSpeed(2.0);"));
    EXPECT_NEAR(ScriptValue("::leafTime").GetFloat(), 0.5f, 1e-4f);
    EXPECT_NEAR(ScriptValue("leaf.GetLocalTime()").GetFloat(), 1.25f, 1e-4f);
    EXPECT_NEAR(ScriptValue("blend.GetLocalTime()").GetFloat(), 1.25f, 1e-4f);
    // The speed was set on the blend alone, so reading 2 from the leaf shows that the blend passed
    // it to its child.
    EXPECT_FLOAT_EQ(ScriptValue("leaf.GetSpeed()").GetFloat(), 2.0f);
    EXPECT_FLOAT_EQ(ScriptValue("blend.GetSpeed()").GetFloat(), 2.0f);
}

TEST_F(ScriptManagersV, SetupEventsKeepsTheFirstHandlerAndTakesTheSecondContainer)
{
    AddSkeletonFile("data\\rig");
    AddAnimationFile("data\\walk", Clips({2.0f}));
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    Put("skeleton", &skeleton);
    // The first call creates the handler with receiver 5 and entity 9. Those two numbers are what
    // the second call must fail to replace.
    ASSERT_TRUE(
        Run("leaf <- CAnimNode.CreateAnimNodeAnimation(skeleton, \"data\\\\walk\", true);"
            "CAnimNodeAnimation.SetupEvents(leaf, 5, 9, \"data\\\\walk\", { Events = [ { time = 0.5 } ] }, null);"));
    EXPECT_NEAR(ScriptValue("leaf.GetAnimationLength()").GetFloat(), 2.0f, 1e-4f);
    EXPECT_NEAR(ScriptValue("CAnimNode.GetAnimationLengthStatic(\"data\\\\walk\")").GetFloat(), 2.0f, 1e-4f);
    EXPECT_EQ(ScriptValue("CAnimNode.GetPosition(leaf)").GetFloat(), 0.0f);
    EXPECT_NE(ScriptValue("leaf.GetAnimation()").GetInt(), 0);
    // The node is fetched as CAnimNode, the class the binding is asked for, and only then cast
    // down to the animation leaf it was created as.
    auto* leaf = static_cast<CAnimNodeAnimation*>(Native<CAnimNode>("leaf"));
    ASSERT_NE(leaf, nullptr);
    CAnimationEventsHandler* first = leaf->GetEventsHandler();
    ASSERT_NE(first, nullptr);
    // Passes different ids and another animation. The handler must stay the same object and keep 5
    // and 9, not take 7 and 3, while its container becomes the one cached under data\run.
    ASSERT_TRUE(
        Run("CAnimNodeAnimation.SetupEvents(leaf, 7, 3, \"data\\\\run\", { Events = [ { time = 0.25 } ] }, 1);"));
    EXPECT_EQ(leaf->GetEventsHandler(), first);
    EXPECT_EQ(first->GetReceiverId(), 5);
    EXPECT_EQ(first->GetEntityId(), 9u);
    EXPECT_EQ(first->GetContainer(), GAnimationEventsCache.FindContainer(String("data\\run")));
}

// --- Console variables ---

TEST_F(ScriptManagersV, FloatSettersForceSetAndRoundToTheStep)
{
    struct SCase
    {
        float step;
        float expected;
    };
    // A step of 0 stores 1.7 unchanged. With a step of 0.5, 1.7 is 3.4 steps, which rounds to 3
    // steps and so to 1.5.
    for (const SCase& c : {SCase{0.0f, 1.7f}, SCase{0.5f, 1.5f}})
    {
        // The variable is read-only, so a plain set could be turned down; the script's setter must
        // write it all the same. It is built anew on each turn, so the name is free again before
        // the next step value uses it.
        CVar variable(String("t_script_float"), String("0"), CVar::eFlagReadOnly,
                      CVar::CVarInformation("", CVar::eTypeFloat, -1, -1, c.step));
        ASSERT_TRUE(Run("CVar.GetVar(\"t_script_float\").SetFloat(1.7);"));
        EXPECT_NEAR(ScriptValue("CVar.GetVar(\"t_script_float\").GetFloat()").GetFloat(), c.expected, 1e-5f)
            << "step " << c.step;
    }
    // An unknown name gives a null instance, so the error comes from calling GetInt and not from
    // the lookup.
    EXPECT_EQ(Error("CVar.GetVar(\"t_script_unknown\").GetInt();"), "Invalid Instance Type");
    // A kept variable that has left the registry is refused too.
    {
        // The inner block ends the variable's life while the script still holds an instance of it
        // in kept. The instance itself cannot show that, so a call through it has to be checked
        // against the registry before the variable is touched.
        CVar gone(String("t_script_gone"), String("4"), 0, CVar::CVarInformation("", CVar::eTypeInt));
        ASSERT_TRUE(Run("kept <- CVar.GetVar(\"t_script_gone\");"));
        EXPECT_EQ(ScriptValue("kept.GetInt()").GetInt(), 4);
    }
    EXPECT_EQ(Error("kept.GetInt();"), "Invalid Instance Type");
}

// --- Vuriviru ---

namespace
{
class ScriptVuriviru : public ScriptManagersV
{
protected:
    void TearDown() override
    {
        // Playing instances are released before the base fixture closes the script host.
        GVuriviruManager.Shutdown();
        ScriptManagersV::TearDown();
    }
    void AddVuriviruFile(const char* name, const char* xml)
    {
        // Writes into the vuriviru folder under the data folder. Scripts then name the file
        // relative to that folder.
        AddFile(std::string(GFileSystem.GetDataFolder().c_str()) + "\\vuriviru\\" + name, xml);
    }
};
} // namespace

TEST_F(ScriptVuriviru, NamesWithAndWithoutTheExtensionLoadOneFile)
{
    AddVuriviruFile("hud.aix", "<object id=\"hud\"><object id=\"bar\" /></object>");
    // Three uses of one file under two spellings must share a single template, while each start
    // still gets its own id.
    ASSERT_TRUE(Run("CVuriviru.PreLoad(\"hud\"); a <- CVuriviru.Start(\"hud\", 1, false);"
                    "b <- CVuriviru.Start(\"hud.aix\", 1, false);"));
    EXPECT_EQ(GVuriviruManager.m_templates.Count(), 1u);
    const int a = ScriptValue("a").GetInt(), b = ScriptValue("b").GetInt();
    ASSERT_GE(a, 0);
    EXPECT_NE(a, b);
    // The instance exists but the item does not, and the setter answers false instead of raising.
    EXPECT_FALSE(ScriptValue("CVuriviru.SetProperty(b, \"nothing\", \"visible\", \"0\")").GetBool());

    // The script keeps this instance across the stop. It was valid when it was fetched, and must
    // read as null once its tree has stopped, even though the slot itself has not changed.
    ASSERT_TRUE(Run("root <- CVuriviruObject.GetById(a);"));
    EXPECT_FALSE(ScriptValue("CVuriviruObject.IsNull(root)").GetBool());
    EXPECT_TRUE(ScriptValue("CVuriviru.Stop(a)").GetBool());
    EXPECT_FALSE(ScriptValue("CVuriviru.Stop(a)").GetBool()) << "stopped already";
    // Both starts came from the same template, so this shows that stopping one id leaves the
    // other's tree alone.
    EXPECT_TRUE(GVuriviruManager.GetById(b)) << "the other start plays on";
    EXPECT_TRUE(ScriptValue("CVuriviruObject.IsNull(root)").GetBool()) << "its tree has stopped";
    EXPECT_TRUE(ScriptValue("CVuriviruObject.IsNull(CVuriviruObject.GetById(a))").GetBool());
}

// Each setting of a playing instance from script reaches its record; a
// stopped id changes nothing and the bool setters answer false for it.
TEST_F(ScriptVuriviru, SettingsReachTheInstancesRecord)
{
    AddVuriviruFile("hud.aix", "<object id=\"hud\" timeline_length=\"100\" />");
    // Starts with a blend time of 0.5, so the fade is still at 0 when the record is read right
    // afterwards. Sound is on at the start, which gives SetSoundEnabled(false) something to
    // change.
    const int id = ScriptValue("CVuriviru.StartBlended(\"hud\", 0.5, 1, true, false)").GetInt();
    ASSERT_GE(id, 0);
    // A reference into the manager's own record, read by the lambdas below after each call. It
    // must not be read once the id has been stopped, and nothing after the Stop call does so.
    const CVuriviruManager::CPlaying& record = *GVuriviruManager.FindPlaying(id);
    EXPECT_FLOAT_EQ(record.m_fade, 0.0f) << "fading in";
    EXPECT_TRUE(record.m_soundEnabled);
    const std::string i = std::to_string(id);
    struct SCase
    {
        std::string call;
        // Reads the record at the moment it is called, not when the table is built, so the one
        // reference sees each change as it is made. The rows run in order on the same instance.
        std::function<bool()> applied;
    } cases[] = {
        {"SetPaused(" + i + ", true)", [&] { return record.m_isPaused; }},
        {"SetPosition(" + i + ", 0.25, 0.5)", [&] { return record.m_relativePosition == Vec2(0.25f, 0.5f); }},
        {"SetSize(" + i + ", 30, 40)", [&] { return record.m_placement.m_size == Vec2(30.0f, 40.0f); }},
        {"SetAlpha(" + i + ", 0.5)", [&] { return record.m_alpha == 0.5f; }},
        {"SetUseEngineTime(" + i + ", true)", [&] { return record.m_useEngineTime; }},
        {"SetDrawInPause(" + i + ", false)", [&] { return !record.m_drawInPause; }},
        {"SetDrawInVideo(" + i + ", true)", [&] { return record.m_drawInVideo; }},
        {"SetCaptureKeys(" + i + ", true)", [&] { return record.m_captureKeys; }},
        {"SetSoundRange(" + i + ", 12)", [&] { return record.m_soundRange == 12.0f; }},
        {"SetAllowOnlyOneSound(" + i + ", false)", [&] { return !record.m_allowOnlyOneSound; }},
        {"SetSoundEnabled(" + i + ", false)", [&] { return !record.m_soundEnabled; }},
        {"SetStereoDist(" + i + ", 3)", [&] { return record.m_object->m_stereoDepth == 3.0f; }},
        {"SetSquirrelId(" + i + ", 9)", [&] { return record.m_squirrelId == 9; }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.call);
        ASSERT_TRUE(Run("CVuriviru." + c.call + ";"));
        EXPECT_TRUE(c.applied());
    }
    // Only has to run without an error; no stored value is checked for it.
    ASSERT_TRUE(Run("CVuriviru.SetStereoDepthCrosshair(" + i + ");"));
    ASSERT_TRUE(Run("CVuriviru.Stop(" + i + ");"));
    // Each text is a format with a place for the id. The id has just been stopped, so these
    // setters must find no record and answer false.
    for (const char* call :
         {"SetAlpha(%d, 1)", "SetDrawInPause(%d, true)", "SetCaptureKeys(%d, false)", "SetSquirrelId(%d, 1)"})
    {
        SCOPED_TRACE(call);
        EXPECT_FALSE(ScriptValue("CVuriviru." + std::string(String::PrintfToString(call, id).c_str())).GetBool());
    }
    // These two give no answer to check, so the test can only ask that they raise nothing for the
    // stopped id.
    ASSERT_TRUE(Run("CVuriviru.SetPaused(" + i + ", false); CVuriviru.SetSize(" + i + ", 1, 1);"))
        << "a stopped id is ignored";
}

TEST_F(ScriptVuriviru, TheCursorPositionIsTheEntitysOverItsSize)
{
    AddVuriviruFile("hud.aix", "<object id=\"hud\" timeline_length=\"100\" />");
    const int screen = ScriptValue("CVuriviru.Start(\"hud\", 1, false)").GetInt();
    TDynArray<Vec2> square;
    // The four corners of the unit square, in order around it, form the shape the object is
    // created with.
    for (const Vec2& corner : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)})
        square.PushBack(corner);
    const CVuriviruObjectPtr object = GVuriviruManager.Create(String("hud"), square);
    ASSERT_TRUE(object);
    CCursorEntity entity;
    // The size given is 2 by 4, and the expected position is the cursor divided by it.
    const int id = GVuriviruManager.StartEntityVuriviru(object, 0.0f, Vec3(2, 4, 0), &entity, false);
    const std::string call = "CVuriviru.GetCursorPosition(" + std::to_string(id) + ")";
    // The cursor has not been placed yet, so all three components are 0. The third is what tells
    // this case from a cursor in the corner.
    EXPECT_EQ(ScriptValue(call).GetVector(), Vec3(0, 0, 0)) << "off the entity";
    entity.m_cursor = Vec2(0.5f, 3.0f);
    // 0.5 / 2 = 0.25 and 3 / 4 = 0.75. The third component is 1 when the cursor is on the entity.
    EXPECT_EQ(ScriptValue(call).GetVector(), Vec3(0.25f, 0.75f, 1.0f));
    EXPECT_EQ(ScriptValue("CVuriviru.GetCursorPosition(" + std::to_string(screen) + ")").GetVector(), Vec3(0, 0, 0))
        << "a screen instance";
    // The object was created here and not by a script start, so the test destroys it, while the
    // entity it was started on still exists.
    GVuriviruManager.Destroy(object);
}

TEST_F(ScriptVuriviru, NamesLeavingTheFolderStartNothing)
{
    // A real file is placed one level above the vuriviru folder. Without it, "../x" would fail
    // simply because nothing was there, and the test would not show that the name itself is
    // refused.
    AddFile(std::string(GFileSystem.GetDataFolder().c_str()) + "\\x.aix", "<object id=\"x\" />");
    // Covers steps upward with either slash, a step hidden behind a subfolder, and names that
    // start at a root. The doubled backslashes become single ones once the script has read its
    // literal.
    for (const char* name : {"../x", "..\\\\x", "sub/../../x", "/tmp/x", "\\\\x", ""})
    {
        SCOPED_TRACE(name);
        // A refused name gives -1, the same answer as any start that fails, and the texture count
        // for it is 0.
        EXPECT_EQ(ScriptValue(std::string("CVuriviru.Start(\"") + name + "\", 0, false)").GetInt(), -1);
        EXPECT_EQ(ScriptValue(std::string("CVuriviru.CountUsedTextures(\"") + name + "\")").GetInt(), 0);
    }
    EXPECT_EQ(GVuriviruManager.m_playing.Count(), 0u);
    // An index with no texture behind it gives an empty text and not null.
    EXPECT_STREQ(ScriptValue("CVuriviru.GetUsedTexture(3)").GetString(), "");
}

TEST_F(ScriptVuriviru, GetByPointerAnswersOnlyForQueuedEventNodesOfPlayingTrees)
{
    AddVuriviruFile("menu.aix", "<object id=\"menu\"><object id=\"ok\" /></object>");
    const int id = ScriptValue("CVuriviru.Start(\"menu\", 0, false)").GetInt();
    ASSERT_GE(id, 0);
    const CVuriviruObjectPtr root = GVuriviruManager.GetById(id);
    const CVuriviruObjectPtr ok = root->FindItem(String("ok"), false);
    ASSERT_TRUE(ok);
    // A live object that belongs to no playing tree. Its address is a good pointer, so only a
    // check of where it belongs can turn it away.
    CVuriviruObject stranger;
    // Scripts cannot write a raw pointer, so the two addresses are put into root slots from C++.
    // The root table stays on the stack through the loop, and each turn adds one key and one value
    // that sq_newslot takes off again.
    sq_pushroottable(SquirrelVM::_VM);
    for (const auto& [name, pointer] : {std::pair{"okPointer", static_cast<void*>(ok.Get())},
                                        std::pair{"strangerPointer", static_cast<void*>(&stranger)}})
    {
        sq_pushstring(SquirrelVM::_VM, name, -1);
        sq_pushuserpointer(SquirrelVM::_VM, pointer);
        sq_newslot(SquirrelVM::_VM, -3, SQFalse);
    }
    sq_poptop(SquirrelVM::_VM);
    // The object is in a playing tree at this point, yet that alone is not enough: an event for it
    // must be queued too.
    EXPECT_TRUE(ScriptValue("CVuriviruObject.IsNull(CVuriviruObject.GetByPointer(okPointer))").GetBool())
        << "no event queued for it";
    GVuriviruManager.SetSquirrelId(id, 1);
    // Queues an event whose node is ok. From here on its pointer is answered, while the stranger's
    // still is not.
    GVuriviruManager.SendEvent(root, ok, String("click"));
    EXPECT_FALSE(ScriptValue("CVuriviruObject.IsNull(CVuriviruObject.GetByPointer(okPointer))").GetBool());
    EXPECT_TRUE(ScriptValue("CVuriviruObject.IsNull(CVuriviruObject.GetByPointer(strangerPointer))").GetBool());
    // The queue is cleared only further down, so what changes between the last true answer and
    // this null one is that the tree no longer plays.
    GVuriviruManager.Stop(id, 0.0f);
    EXPECT_TRUE(ScriptValue("CVuriviruObject.IsNull(CVuriviruObject.GetByPointer(okPointer))").GetBool());
    GVuriviruManager.m_events.Clear();
    stranger.Destroy();
}

// --- Effects ---

namespace
{
class ScriptEffects : public ScriptManagersV
{
protected:
    // A member, so the world is built before SetUp runs and goes away after TearDown. The entities
    // of these tests attach to it through GWorld.
    CTestWorld m_world;
};
} // namespace

TEST_F(ScriptEffects, ParticleStorageFollowsTheLimit)
{
    ASSERT_TRUE(Run("e <- CEntityParticleEmitter.CreateEmptyEmitter(0); e.Create();"));
    auto* emitter = Native<CEntityParticleEmitter>("e");
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(emitter->IsAttached());
    struct SCase
    {
        int count;
        int limit;
        int capacity;
    };
    // The limit is at least 1, and the capacity is the limit rounded up to a multiple of 4. So 5
    // gives 8, 0 and -3 both become 1 and give 4, and 8 fits exactly and stays 8.
    for (const SCase& c : {SCase{5, 5, 8}, SCase{0, 1, 4}, SCase{-3, 1, 4}, SCase{8, 8, 8}})
    {
        // Pretends that three particles are alive, so the 0 expected below shows a reset and not a
        // count that was never raised.
        emitter->m_particlesAlive = 3;
        ASSERT_TRUE(Run("e.SetParticlesMax(" + std::to_string(c.count) + ");"));
        EXPECT_EQ(emitter->m_particlesLimit, c.limit) << c.count;
        EXPECT_EQ(emitter->m_particlesCapacity, c.capacity) << c.count;
        EXPECT_EQ(emitter->m_particlesAlive, 0) << c.count;
    }
}

TEST_F(ScriptEffects, EmitterParametersAreConvertedAsTheyAreStored)
{
    // Mixes setters that convert with setters that do not, so that a change to one of the units
    // shows up here.
    ASSERT_TRUE(Run("e <- CEntityParticleEmitter.CreateEmptyEmitter(0); e.Create();"
                    "e.SetColorBase(0x80FF8000); e.SetVelocityConeMax(90); e.SetRotationSpeedX(90, 180);"
                    "e.SetLighting(0.7, 0.2); e.SetSoftnessStartDistance(0.00005);"));
    auto* emitter = Native<CEntityParticleEmitter>("e");
    ASSERT_NE(emitter, nullptr);
    // 0x80FF8000 is read as alpha, red, green, blue and stored as red, green, blue, alpha. So FF
    // gives 1, 80 gives 128 / 255 = 0.50196, 00 gives 0, and the leading 80 ends up in w.
    EXPECT_FLOAT_EQ(emitter->m_colorBase.x, 1.0f);
    EXPECT_NEAR(emitter->m_colorBase.y, 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(emitter->m_colorBase.z, 0.0f);
    EXPECT_NEAR(emitter->m_colorBase.w, 0.50196f, 1e-5f);
    // The cone is given in degrees and kept in radians: 90 becomes 1.5708.
    EXPECT_NEAR(emitter->m_velocityConeMax, 1.5708f, 1e-4f);
    // The rotation speed, unlike the cone, keeps the numbers it was given.
    EXPECT_EQ(emitter->m_rotationSpeedMin.x, 90.0f);
    EXPECT_EQ(emitter->m_rotationSpeedMax.x, 180.0f);
    EXPECT_FLOAT_EQ(emitter->m_lightingAmount, 0.7f);
    EXPECT_FLOAT_EQ(emitter->m_lightingFactor, 0.2f);
    // The stored number is not the distance itself. A tiny distance such as 0.00005 is stored as
    // 0, and a distance of 2 as 0.25.
    EXPECT_EQ(emitter->m_softnessStartDistance, 0.0f);
    ASSERT_TRUE(Run("e.SetSoftnessStartDistance(2);"));
    EXPECT_FLOAT_EQ(emitter->m_softnessStartDistance, 0.25f);

    // A master id that names no particle emitter changes nothing.
    ASSERT_TRUE(Run("e.SetMasterEmitterEntityId(987654);"));
    EXPECT_EQ(emitter->m_masterEmitterId, 0u);
    EXPECT_EQ(Error("CEntityParticleEmitter.Null().SetParticlesMax(5);"), "Invalid Instance Type");
}

TEST_F(ScriptEffects, SegmentEffectsFitAlongTheLightningAndIndicesOutOfRangeDoNothing)
{
    auto* lightning = new CEntityLightning();
    lightning->Attach(GWorld);
    Put("l", lightning);
    // 13 nodes: a path of 12 units (1.5 times the 8 between the ends) at a
    // unit a node.
    ASSERT_TRUE(Run("l.SetLightningsNumber(2); l.SetSegmentFxGap(1); l.SetSegmentLength(1);"
                    "l.SetEndPosition(8, 0, 0); l.Create();"));
    ASSERT_EQ(lightning->m_lightnings[0]->m_nodes.Count(), 13u);
    EXPECT_EQ(ScriptValue("l.GetSegmentFxCount(0)").GetInt(), 5);
    // Effect 7 is removed by the clear, so only 8 and 9 remain and the count is 2. There are two
    // lightnings, indices 0 and 1, so 2, 5 and -1 name none and those calls must be ignored.
    ASSERT_TRUE(Run("l.AddSegmentFx(0, 7); l.ClearSegmentFx(0); l.AddSegmentFx(0, 8); l.AddSegmentFx(0, 9);"
                    "l.AddSegmentFx(2, 1); l.SetStartFx(5, 3); l.ClearEndFx(-1);"));
    EXPECT_EQ(lightning->m_lightnings[0]->m_segmentFx.Count(), 2u);
    // Queries with a bad index answer 0 or false in the same quiet way as the setters.
    EXPECT_EQ(ScriptValue("l.GetSegmentFxCount(2)").GetInt(), 0);
    EXPECT_FALSE(ScriptValue("l.IsHidden(9)").GetBool());
}

namespace
{
using TRead = std::vector<float>;
// The overloads turn a scalar, a vector or an array into one list of floats, so a single loop can
// compare any parameter. Bools convert by themselves to 0 or 1; the rows cast integer fields to
// float on their own.
TRead Of(float v) { return {v}; }
TRead Of(const Vec2& v) { return {v.x, v.y}; }
TRead Of(const Vec3& v) { return {v.x, v.y, v.z}; }
// Takes the array by reference so that its length is known and becomes the length of the list. The
// elements may be of any type that converts to float.
template <size_t N, class T>
TRead Of(const T (&values)[N])
{
    return TRead(values, values + N);
}
} // namespace

TEST_F(ScriptEffects, EmitterSettersStoreTheirArgumentsIntoTheirParameters)
{
    using E = CEntityParticleEmitter;
    ASSERT_TRUE(Run("e <- CEntityParticleEmitter.CreateEmptyEmitter(0); e.Create();"));
    auto* emitter = Native<E>("e");
    ASSERT_NE(emitter, nullptr);
    // Pi divided by 180, for the rows whose setter stores radians.
    const float toRadians = 0.017453292f;
    const struct
    {
        const char* call;
        // A plain function pointer is enough because the lambdas capture nothing; the emitter is
        // handed to them on each call.
        TRead (*read)(const E&);
        // The values as stored, which are not always the values passed: SetScreenSizeClamp(0.25)
        // is expected to read 0.5.
        TRead expected;
    } cases[] = {
        {"SetEmitterLooped(true)", [](const E& e) { return Of(e.m_emitterLooped); }, {1}},
        {"SetEmitterAlwaysSimulate(true)", [](const E& e) { return Of(e.m_emitterAlwaysSimulate); }, {1}},
        {"SetEmitterWarmUp(2.5)", [](const E& e) { return Of(e.m_emitterWarmUp); }, {2.5f}},
        {"SetEmitterTime(4)", [](const E& e) { return Of(e.m_emitterTime); }, {4}},
        {"SetEmitterType(3)", [](const E& e) { return Of(float(e.m_emitterType)); }, {3}},
        {"SetEmitterRotationSpeed(0.5)", [](const E& e) { return Of(e.m_emitterRotationSpeed); }, {0.5f}},
        {"SetTrailsNum(6)", [](const E& e) { return Of(float(e.m_trailsNum)); }, {6}},
        {"SetTrailSegmentLength(0.25)", [](const E& e) { return Of(e.m_trailSegmentLength); }, {0.25f}},
        {"SetTrailSegmentPerTexture(3)", [](const E& e) { return Of(float(e.m_trailSegmentPerTexture)); }, {3}},
        {"SetTrailSegmentFadeOut(true)", [](const E& e) { return Of(e.m_trailSegmentFadeOut); }, {1}},
        {"SetTrailFadeOutDistance(7)", [](const E& e) { return Of(e.m_trailFadeOutDistance); }, {7}},
        {"SetLocalBoxFixed(true)", [](const E& e) { return Of(e.m_localBoxFixed); }, {1}},
        {"SetLocalBoxMin(-1, -2, -3)", [](const E& e) { return Of(e.m_localBoxMin); }, {-1, -2, -3}},
        {"SetLocalBoxMax(1, 2, 3)", [](const E& e) { return Of(e.m_localBoxMax); }, {1, 2, 3}},
        {"SetSpawnType(2)", [](const E& e) { return Of(float(e.m_spawnType)); }, {2}},
        {"SetSpawnStartTime(1.5)", [](const E& e) { return Of(e.m_spawnStartTime); }, {1.5f}},
        {"SetSpawnStartTimeRandomness(0.5)", [](const E& e) { return Of(e.m_spawnStartTimeRandomness); }, {0.5f}},
        {"SetSpawnMultiplier(3)", [](const E& e) { return Of(e.m_spawnMultiplier); }, {3}},
        {"SetUseGlobalSpawnMultiplier(true)", [](const E& e) { return Of(e.m_useGlobalSpawnMultiplier); }, {1}},
        {"SetSpawnBoxSize(1, 2, 3, 4, 5, 6)", [](const E& e) { return Of(e.m_spawnBoxSize); }, {1, 2, 3, 4, 5, 6}},
        {"SetSpawnBoxSizeMin(6, 5, 4, 3, 2, 1)",
         [](const E& e) { return Of(e.m_spawnBoxSizeMin); },
         {6, 5, 4, 3, 2, 1}},
        {"SetSpawnTraceLength(9)", [](const E& e) { return Of(e.m_spawnTraceLength); }, {9}},
        {"SetAlignVelocity(1)", [](const E& e) { return Of(float(e.m_alignVelocity)); }, {1}},
        {"SetVelocityLocalMin(1, 0, -1)", [](const E& e) { return Of(e.m_velocityLocalMin); }, {1, 0, -1}},
        {"SetVelocityLocalMax(2, 3, 4)", [](const E& e) { return Of(e.m_velocityLocalMax); }, {2, 3, 4}},
        {"SetSpeedMultiplier(1.25)", [](const E& e) { return Of(e.m_speedMultiplier); }, {1.25f}},
        {"SetSpeedRandomness(0.75)", [](const E& e) { return Of(e.m_speedRandomness); }, {0.75f}},
        {"SetVelocityDirection(0.5)", [](const E& e) { return Of(e.m_velocityDirection); }, {0.5f}},
        {"SetVelocityDamping(0.125)", [](const E& e) { return Of(e.m_velocityDamping); }, {0.125f}},
        {"SetWindForceMultiplier(2)", [](const E& e) { return Of(e.m_windForceMultiplier); }, {2}},
        {"SetRotationX(90, 180)",
         [](const E& e) {
             // Only the x components are read, since the three rotation setters share the two
             // vectors. 90 and 180 degrees are stored as about 1.5708 and 3.1416.
             return TRead{e.m_rotationMin.x, e.m_rotationMax.x};
         },
         {90 * toRadians, 180 * toRadians}},
        {"SetRotationY(45, -45)",
         [](const E& e) {
             // The second angle is smaller than the first and must stay so: the pair is stored in
             // the order given, not sorted.
             return TRead{e.m_rotationMin.y, e.m_rotationMax.y};
         },
         {45 * toRadians, -45 * toRadians}},
        {"SetRotationZ(10, 20)",
         [](const E& e) {
             return TRead{e.m_rotationMin.z, e.m_rotationMax.z};
         },
         {10 * toRadians, 20 * toRadians}},
        {"SetRotationSpeedY(30, 60)",
         [](const E& e) {
             // The speeds stay in degrees, in contrast to the rotation rows above.
             return TRead{e.m_rotationSpeedMin.y, e.m_rotationSpeedMax.y};
         },
         {30, 60}},
        {"SetLuminanceRandomness(0.3)", [](const E& e) { return Of(e.m_luminanceRandomness); }, {0.3f}},
        {"SetAlphaMultiplier(0.5)", [](const E& e) { return Of(e.m_alphaMultiplier); }, {0.5f}},
        {"SetReferencePoint(0.25, 0.75)", [](const E& e) { return Of(e.m_referencePoint); }, {0.25f, 0.75f}},
        {"SetSizeMultiplier(2)", [](const E& e) { return Of(e.m_sizeMultiplier); }, {2}},
        {"SetSizeRandomness(0.5)", [](const E& e) { return Of(e.m_sizeRandomness); }, {0.5f}},
        {"SetAspect(1.5)", [](const E& e) { return Of(e.m_aspect); }, {1.5f}},
        {"SetLifeTime(1, 3)", [](const E& e) { return Of(e.m_lifeTime); }, {1, 3}},
        {"SetAcceleration(0, 0, -9.8)", [](const E& e) { return Of(e.m_acceleration); }, {0, 0, -9.8f}},
        {"SetLocalAcceleration(1, 2, 3)", [](const E& e) { return Of(e.m_localAcceleration); }, {1, 2, 3}},
        {"SetMotionDeformScale(2, 4)", [](const E& e) { return Of(e.m_motionDeformScale); }, {2, 4}},
        {"SetMotionDeformVelocity(5, 6)", [](const E& e) { return Of(e.m_motionDeformVelocity); }, {5, 6}},
        {"SetWorldSpace(1)", [](const E& e) { return Of(float(e.m_worldSpace)); }, {1}},
        {"SetSorted(2)", [](const E& e) { return Of(float(e.m_sorted)); }, {2}},
        {"SetZSortOffset(-0.5)", [](const E& e) { return Of(e.m_zSortOffset); }, {-0.5f}},
        {"SetRefractionNoDiffuse(true)", [](const E& e) { return Of(e.m_refractionNoDiffuse); }, {1}},
        {"SetRefractionScale(0.2)", [](const E& e) { return Of(e.m_refractionScale); }, {0.2f}},
        {"SetOffscreenEnable(true)", [](const E& e) { return Of(e.m_offscreenEnable); }, {1}},
        {"SetOnWeapon(false, true)", [](const E& e) { return Of(e.m_onWeapon); }, {0, 1}},
        {"SetGroupPlayer(true)", [](const E& e) { return Of(e.m_groupPlayer); }, {1}},
        {"SetRainMapZOffset(3)", [](const E& e) { return Of(e.m_rainMapZOffset); }, {3}},
        {"SetRainIsSplash(true)", [](const E& e) { return Of(e.m_rainIsSplash); }, {1}},
        {"SetMaxDistanceOffset(12)", [](const E& e) { return Of(e.m_maxDistanceOffset); }, {12}},
        {"SetAlignParticle(2)", [](const E& e) { return Of(float(e.m_alignParticle)); }, {2}},
        {"SetScreenSizeClamp(0.25)", [](const E& e) { return Of(e.m_screenSizeClamp); }, {0.5f}},
        {"SetTextureFlip(1, 0)", [](const E& e) { return Of(e.m_textureFlip); }, {1, 0}},
        {"SetLightingParams(true, false, true)", [](const E& e) { return Of(e.m_lightingParams); }, {1, 0, 1}},
        {"SetAnimationFPS(24)", [](const E& e) { return Of(e.m_animationFPS); }, {24}},
        {"SetAnimationSets(5)", [](const E& e) { return Of(float(e.m_animationSets)); }, {5}},
        {"SetAnimationInitialRandomness(true)", [](const E& e) { return Of(e.m_animationInitialRandomness); }, {1}},
        {"SetPhysicsKillOnHit(true)", [](const E& e) { return Of(e.m_physicsKillOnHit); }, {1}},
        {"SetPhysicsKillOnSpeed(0.1)", [](const E& e) { return Of(e.m_physicsKillOnSpeed); }, {0.1f}},
        {"SetPhysicsEventOnHit(0.6)", [](const E& e) { return Of(e.m_physicsEventOnHit); }, {0.6f}},
        {"SetPhysicsBounciness(0.4, 0.8)", [](const E& e) { return Of(e.m_physicsBounciness); }, {0.4f, 0.8f}},
        {"SetPhysicsBouncinessBaseSize(0.05)", [](const E& e) { return Of(e.m_physicsBouncinessBaseSize); }, {0.05f}},
        {"SetLights(0.5)", [](const E& e) { return Of(e.m_lights); }, {0.5f}},
        {"SetLightsParams(1, 2, 3)", [](const E& e) { return Of(e.m_lightsParams); }, {1, 2, 3}},
        {"SetLightsIntensityFlicker(0.7, 0.9)",
         [](const E& e) { return Of(e.m_lightsIntensityFlicker); },
         {0.7f, 0.9f}},
        {"SetUseFog(true)", [](const E& e) { return Of(e.m_useFog); }, {1}},
        {"SetPaused(true)", [](const E& e) { return Of(e.m_paused); }, {1}},
        {"RequestFadeout(true)", [](const E& e) { return Of(e.m_fadeoutRequested); }, {1}},
        {"SetWaterEnterFireEvent(true)", [](const E& e) { return Of(float(e.m_eventFlags)); }, {1}},
        {"SetSingleParticleDeadFireEvent(true)", [](const E& e) { return Of(float(e.m_eventFlags)); }, {3}},
        {"SetWaterEnterFireEvent(false)", [](const E& e) { return Of(float(e.m_eventFlags)); }, {2}},
    };
    // The rows share one emitter and run in order, which matters for the last three. The water
    // event sets bit 1, the dead-particle event adds bit 2 to make 3, and switching the water
    // event off leaves 2.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        ASSERT_TRUE(Run(std::string("e.") + c.call + ";"));
        const TRead stored = c.read(*emitter);
        // The lengths must match before the loop, which uses one index for both lists.
        ASSERT_EQ(stored.size(), c.expected.size());
        for (size_t i = 0; i < stored.size(); ++i)
            EXPECT_NEAR(stored[i], c.expected[i], 1e-6f) << "value " << i;
    }
}

TEST_F(ScriptEffects, EmitterSettersRefreshWhatDerivesFromThem)
{
    // A rain emitter: the setters of what rain must not have are undone by
    // the rain refresh; trails and the align mode refresh the history, the
    // spawn sizes and type the sub-boxes, the start time its current value.
    ASSERT_TRUE(Run("e <- CEntityParticleEmitter.CreateEmptyEmitter(0); e.Create(); e.SetSpawnType(3);"));
    auto* emitter = Native<CEntityParticleEmitter>("e");
    ASSERT_NE(emitter, nullptr);
    using E = CEntityParticleEmitter;
    // The order of the rows is part of the test. The first ones need the rain spawn type set
    // above, and the row with SetSpawnType(0) leaves it, so that the box rows can see their
    // sub-boxes.
    const struct
    {
        const char* call;
        // Each check states the value after the refresh. In the rain rows it differs from the
        // argument: the velocity (1, 1, 1) comes back as (0, 0, 1). In the box rows an outer size
        // alone gives 1 sub-box, and an added inner size of 1 splits it into 6. With a start time
        // of 0.5 and a randomness of 0.25, the current time lies between 0.25 and 0.75.
        std::function<bool(const E&)> refreshed;
    } cases[] = {
        {"SetVelocityLocalMin(1, 1, 1)", [](const E& e) { return e.m_velocityLocalMin == Vec3(0.0f, 0.0f, 1.0f); }},
        {"SetVelocityLocalMax(1, 1, 2)", [](const E& e) { return e.m_velocityLocalMax == Vec3(0.0f, 0.0f, 2.0f); }},
        {"SetVelocityDirection(1)", [](const E& e) { return e.m_velocityDirection == 0.0f; }},
        {"SetVelocityDamping(0.5)", [](const E& e) { return e.m_velocityDamping == 0.0f; }},
        {"SetAcceleration(0, 0, -1)", [](const E& e) { return e.m_acceleration == Vec3(0.0f, 0.0f, 0.0f); }},
        {"SetRotationSpeedX(1, 2)", [](const E& e) { return e.m_rotationSpeedMax.x == 0.0f; }},
        {"SetRotationSpeedZ(1, 2)", [](const E& e) { return e.m_rotationSpeedMax.z == 0.0f; }},
        {"SetVelocityConeMin(10)", [](const E& e) { return e.m_velocityConeMin == 0.0f; }},
        {"SetVelocityConeMax(20)", [](const E& e) { return e.m_velocityConeMax == 0.0f; }},
        {"SetEmitterType(1)", [](const E& e) { return e.m_emitterType == 1 && e.m_velocityConeMax == 0.0f; }},
        {"SetTrailsNum(2)", [](const E& e) { return e.m_historyCount == 2; }},
        {"SetTrailsNum(0); e.SetAlignParticle(6)", [](const E& e) { return e.m_historyCount == 1; }},
        {"SetSpawnType(0); e.SetSpawnBoxSize(2, 2, 2, 0, 0, 0)",
         [](const E& e) { return e.m_subBoxCount == 1 && e.m_outerSize == Vec3(2.0f, 2.0f, 2.0f); }},
        {"SetSpawnBoxSizeMin(1, 1, 1, 0, 0, 0)", [](const E& e) { return e.m_subBoxCount == 6; }},
        {"SetSpawnType(1)", [](const E& e) { return e.m_subBoxCount == 0; }},
        {"SetSpawnStartTime(0.5)", [](const E& e) { return e.m_spawnTimeCurrent == 0.5f; }},
        {"SetSpawnStartTimeRandomness(0.25)",
         [](const E& e) { return e.m_spawnTimeCurrent >= 0.25f && e.m_spawnTimeCurrent <= 0.75f; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        ASSERT_TRUE(Run(std::string("e.") + c.call + ";"));
        EXPECT_TRUE(c.refreshed(*emitter));
    }
    // Settings that derive nothing are stored as given.
    ASSERT_TRUE(Run("e.SetSpawnType(3); e.SetRotationX(90, 180); e.SetLocalAcceleration(0, 0, 1);"));
    EXPECT_NEAR(emitter->m_rotationMax.x, 3.1415927f, 1e-5f);
    EXPECT_EQ(emitter->m_localAcceleration, Vec3(0.0f, 0.0f, 1.0f));
}

TEST_F(ScriptEffects, TheTraceCacheNeedsTheLargeAddressSpace)
{
    ASSERT_TRUE(Run("e <- CEntityParticleEmitter.CreateEmptyEmitter(0); e.Create();"));
    auto* emitter = Native<CEntityParticleEmitter>("e");
    ASSERT_NE(emitter, nullptr);
    // The flag is global, so its value is saved here and written back after the loop.
    const bool saved = GSystem.m_largeAddressSpace;
    const struct
    {
        bool large;
        const char* argument;
        // True only when the flag and the argument are both true; the four rows cover each
        // combination.
        bool stored;
    } cases[] = {{true, "true", true}, {false, "true", false}, {true, "false", false}, {false, "false", false}};
    for (const auto& c : cases)
    {
        GSystem.m_largeAddressSpace = c.large;
        // Starts the field at the opposite of the expected value, so a setter that wrote nothing
        // would fail in all four rows.
        emitter->m_physicsUseTraceCache = !c.stored;
        ASSERT_TRUE(Run(std::string("e.SetPhysicsUseTraceCache(") + c.argument + ");"));
        EXPECT_EQ(emitter->m_physicsUseTraceCache, c.stored) << c.large << " " << c.argument;
    }
    GSystem.m_largeAddressSpace = saved;
}

TEST_F(ScriptEffects, LightningSettersOverrideTheTemplateValues)
{
    using L = CEntityLightning;
    auto* lightning = new L();
    lightning->Attach(GWorld);
    Put("l", lightning);
    // The expected numbers equal the arguments in every row: angles stay in degrees and the
    // softness is kept as given, unlike the emitter's setters for such values.
    const struct
    {
        const char* call;
        TRead (*read)(const L&);
        TRead expected;
    } cases[] = {
        {"SetRenderBlended(true)", [](const L& l) { return Of(l.m_renderBlended); }, {1}},
        {"SetStartPosTrace(true)", [](const L& l) { return Of(l.m_startFxTraceGeometry); }, {1}},
        {"SetEndPosTrace(false, true)",
         [](const L& l) {
             // One call sets two flags, so both are read in one row. The different values show
             // that they are not swapped.
             return TRead{float(l.m_endFxTraceGeometry), float(l.m_endFxTraceGeometryFromStart)};
         },
         {0, 1}},
        {"SetStartRadius(0.5)", [](const L& l) { return Of(l.m_startRadius); }, {0.5f}},
        {"SetEndRadius(1.5)", [](const L& l) { return Of(l.m_endRadius); }, {1.5f}},
        {"SetStartMaxCone(30)", [](const L& l) { return Of(l.m_startMaxCone); }, {30}},
        {"SetEndMaxCone(40)", [](const L& l) { return Of(l.m_endMaxCone); }, {40}},
        {"SetStartJumpChance(0.1)", [](const L& l) { return Of(l.m_startJumpChance); }, {0.1f}},
        {"SetEndJumpChance(0.2)", [](const L& l) { return Of(l.m_endJumpChance); }, {0.2f}},
        {"SetStartMoveSpeed(1, 2)", [](const L& l) { return Of(l.m_startMoveSpeed); }, {1, 2}},
        {"SetEndMoveSpeed(3, 4)", [](const L& l) { return Of(l.m_endMoveSpeed); }, {3, 4}},
        {"SetVisibleTime(0.1, 0.3)", [](const L& l) { return Of(l.m_visibleTime); }, {0.1f, 0.3f}},
        {"SetHiddenTime(0.5, 0.7)", [](const L& l) { return Of(l.m_hiddenTime); }, {0.5f, 0.7f}},
        {"SetBlendOutTime(0.25)", [](const L& l) { return Of(l.m_blendOutTime); }, {0.25f}},
        {"SetArmPosition(0.2, 0.8)", [](const L& l) { return Of(l.m_armPosition); }, {0.2f, 0.8f}},
        {"SetArmTimeBetween(1, 2)", [](const L& l) { return Of(l.m_armTimeBetween); }, {1, 2}},
        {"SetArmSize(0.4)", [](const L& l) { return Of(l.m_armSize); }, {0.4f}},
        {"SetArmLifeTime(2, 3)", [](const L& l) { return Of(l.m_armLifeTime); }, {2, 3}},
        {"SetArmBlendOutTime(4, 5)", [](const L& l) { return Of(l.m_armBlendOutTime); }, {4, 5}},
        {"SetArmScale(6, 7)", [](const L& l) { return Of(l.m_armScale); }, {6, 7}},
        {"SetArmAngle(8, 9)", [](const L& l) { return Of(l.m_armAngle); }, {8, 9}},
        {"SetSegmentWidth(0.05)", [](const L& l) { return Of(l.m_segmentWidth); }, {0.05f}},
        {"SetSegmentWidthScaleAtStart(2)", [](const L& l) { return Of(l.m_segmentWidthScaleAtStart); }, {2}},
        {"SetSegmentWidthScaleLength(3)", [](const L& l) { return Of(l.m_segmentWidthScaleLength); }, {3}},
        {"SetSegmentLength(0.3)", [](const L& l) { return Of(l.m_segmentLength); }, {0.3f}},
        {"SetSegmentLengthScale(1.1)", [](const L& l) { return Of(l.m_segmentLengthScale); }, {1.1f}},
        {"SetSegmentMaxMoveDist(0.6)", [](const L& l) { return Of(l.m_segmentMaxMoveDist); }, {0.6f}},
        {"SetSegmentMoveTime(1, 2)", [](const L& l) { return Of(l.m_segmentMoveTime); }, {1, 2}},
        {"SetSegmentNotMoveTime(3, 4)", [](const L& l) { return Of(l.m_segmentNotMoveTime); }, {3, 4}},
        {"SetSegmentShowTime(5, 6)", [](const L& l) { return Of(l.m_segmentShowTime); }, {5, 6}},
        {"SetSegmentBlendTime(7, 8)", [](const L& l) { return Of(l.m_segmentBlendTime); }, {7, 8}},
        {"SetMovingTexWidth(0.7)", [](const L& l) { return Of(l.m_movingTexWidth); }, {0.7f}},
        {"SetMovingTexturePerMeter(2.5)", [](const L& l) { return Of(l.m_movingTexturePerMeter); }, {2.5f}},
        {"SetMovingTextureSpeed(-1)", [](const L& l) { return Of(l.m_movingTextureSpeed); }, {-1}},
        {"SetSoftness(0.9)", [](const L& l) { return Of(l.m_softnessStartDistance); }, {0.9f}},
        {"SetFxGlobalPosition(true)", [](const L& l) { return Of(l.m_fxGlobalPosition); }, {1}},
        {"SetActive(false)", [](const L& l) { return Of(l.m_active); }, {0}},
        {"SetExtraId(12)", [](const L& l) { return Of(float(l.m_extraId)); }, {12}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        ASSERT_TRUE(Run(std::string("l.") + c.call + ";"));
        const TRead stored = c.read(*lightning);
        ASSERT_EQ(stored.size(), c.expected.size());
        for (size_t i = 0; i < stored.size(); ++i)
            EXPECT_NEAR(stored[i], c.expected[i], 1e-6f) << "value " << i;
    }
}

TEST_F(ScriptEffects, TheLightningsEndFollowsAnEntityAndTheBoneOnlyOfASkinnedMesh)
{
    auto* lightning = new CEntityLightning();
    lightning->Attach(GWorld);
    Put("l", lightning);
    auto* skinned = new CEntity(CEntity::TYPE_SKINNEDMESH);
    auto* plain = new CEntity(CEntity::TYPE_DUMMY);
    // A bone is kept only for an entity with a skeleton. The second row follows one that stored
    // bone 3, so reading -1 there shows that the old bone was cleared and not just left unset. An
    // id of -1, or one that names no entity, clears both fields.
    const struct
    {
        int id;
        int bone;
        int storedId;
        int storedBone;
    } cases[] = {
        {skinned->m_id, 3, skinned->m_id, 3},
        {plain->m_id, 3, plain->m_id, -1},
        {skinned->m_id, -1, skinned->m_id, -1},
        {-1, 3, -1, -1},
        {987654, 2, -1, -1}, // names no entity
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Run("l.SetEndPositionEntity(" + std::to_string(c.id) + ", " + std::to_string(c.bone) + ");"));
        EXPECT_EQ(lightning->m_endPositionEntityId, c.storedId) << c.id << " " << c.bone;
        EXPECT_EQ(lightning->m_endPositionBone, c.storedBone) << c.id << " " << c.bone;
    }
    // The setter looks the ids up among living entities, so both have to exist until the loop is
    // done.
    delete skinned;
    delete plain;
}

// A Vuriviru entity owns its registered tree: the binding never copies it.
TEST_F(ScriptEffects, TheBindingCopiesEnvMapEntitiesKeepingTheirIdsButNoVuriviruEntity)
{
    CEntityVuriviru screen;
    screen.Create(String("hud.aix"), String(""), String("glass"), true);
    // The three settings are moved away from the values a new entity has, so that a copy which
    // took them would be noticed.
    screen.m_alphaNotFaced = 0.25f;
    screen.m_cursorMaxDistance = 3.0f;
    screen.m_alwaysTick = true;
    CEntityVuriviru copy;
    // Calls the binding's copy function directly, with the destination first and the source
    // second.
    SqPlus::ClassType<CEntityVuriviru>::Get()->vgetCopyFunc()(&copy, &screen);
    EXPECT_NE(copy.m_id, screen.m_id);
    EXPECT_EQ(copy.m_surfaceName, String(""));
    // 1, 2 and false are the values the copy was made with, not the 0.25, 3 and true of the
    // source.
    EXPECT_EQ(copy.m_alphaNotFaced, 1.0f);
    EXPECT_EQ(copy.m_cursorMaxDistance, 2.0f);
    EXPECT_FALSE(copy.m_alwaysTick);
    // The entity must still be found under its own id, so the call has not disturbed its
    // registration in the world.
    EXPECT_EQ(GWorld->GetEntity(copy.m_id), &copy);

    CEntityEnvMap map;
    map.SetEnvMapSize(64);
    map.SetClipBoxAngle(180.0f, 0.0f, 0.0f);
    map.SetAreaModifierName("cave");
    CEntityEnvMap mapCopy;
    // Here the settings are copied, and only the id stays the destination's own. Overwriting it
    // would leave two entities under one id.
    SqPlus::ClassType<CEntityEnvMap>::Get()->vgetCopyFunc()(&mapCopy, &map);
    EXPECT_NE(mapCopy.m_id, map.m_id);
    EXPECT_EQ(mapCopy.m_mapSize, 64);
    // The clip box angle was given as 180 degrees and is held in radians, in the source and so in
    // the copy.
    EXPECT_NEAR(mapCopy.m_clipBoxAngles.x, 3.1416f, 1e-4f);
    EXPECT_EQ(mapCopy.GetAreaModifierName(), String("cave"));
}

TEST_F(ScriptVuriviru, MissingItemsAreLoggedOnlyAboveDebugLevelThree)
{
    AddVuriviruFile("panel.aix", "<object id=\"panel\"><object id=\"icon\" /></object>");
    ASSERT_TRUE(Run("id <- CVuriviru.Start(\"panel\", 0, false); root <- CVuriviruObject.GetById(id);"));
    // The first lookup succeeds and must not be logged at any level. The other two fail, one in
    // each kind of search, and give one line each.
    const std::string lookups = "root.FindItem(\"icon\"); root.FindItem(\"gone\"); root.FindItemVisible(\"lost\");";
    for (int level : {3, 4})
    {
        SCOPED_TRACE(level);
        VDebugVuriviru.ForceSet(level);
        // A new log for each turn, so the lines of one level are not counted for the next.
        CWarningLog log(LOG_ERROR);
        ASSERT_TRUE(Run(lookups));
        // The threshold lies between 3 and 4: level 3 expects no lines, level 4 both, in the order
        // of the lookups.
        const std::vector<std::string> expected =
            level > 3 ? std::vector<std::string>{"CVuriviruObject::FindItem4Squirrel: Cannot find item gone\n",
                                                 "CVuriviruObject::FindItemVisible4Squirrel: Cannot find item lost\n"}
                      : std::vector<std::string>{};
        EXPECT_EQ(log.m_lines, expected);
    }
}

TEST_F(ScriptVuriviru, ObjectsNameTheirParentsAndTakeConstantValues)
{
    AddVuriviruFile("panel.aix", "<object id=\"panel\"><object id=\"icon\" /></object>");
    ASSERT_TRUE(Run("id <- CVuriviru.Start(\"panel\", 0, false); root <- CVuriviruObject.GetById(id);"
                    "icon <- root.FindItem(\"icon\");"));
    // Index 0 is the direct parent and higher indices go further up. Going past the root gives an
    // empty name, so the root itself has none at 0 and icon has none at 1.
    EXPECT_STREQ(ScriptValue("root.GetParentName(0)").GetString(), "");
    EXPECT_STREQ(ScriptValue("icon.GetParentName(0)").GetString(), "panel");
    EXPECT_STREQ(ScriptValue("icon.GetParentName(1)").GetString(), "");
    // A failed lookup and a missing parent both come back as null instances, which scripts test
    // with IsNull.
    EXPECT_TRUE(ScriptValue("CVuriviruObject.IsNull(root.FindItem(\"nothing\"))").GetBool());
    EXPECT_TRUE(ScriptValue("CVuriviruObject.IsNull(root.GetParent(0))").GetBool());

    // p is taken right after SetPosition, before other setters run, so that it holds just the
    // constant position.
    ASSERT_TRUE(Run("icon.SetPosition(10, 20); p <- icon.GetPosition(); icon.SetColorWithAlpha(0x80FF0000);"
                    "icon.SetRotation(3.1415927);"));
    EXPECT_EQ(ScriptValue("p.X").GetFloat(), 10.0f);
    EXPECT_EQ(ScriptValue("p.Y").GetFloat(), 20.0f);
    EXPECT_EQ(ScriptValue("p.Z").GetFloat(), 0.0f);
    const CVuriviruObjectPtr icon =
        GVuriviruManager.GetById(ScriptValue("id").GetInt())->FindItem(String("icon"), false);
    ASSERT_TRUE(icon);
    // 0x80FF0000 is split in two: the lower 24 bits go to the colour, and the top byte becomes the
    // alpha, 128 / 255.
    EXPECT_EQ(icon->colors[0], 0xFF0000u);
    // Setting a constant leaves the curve with a single node, and that node carries the value.
    ASSERT_EQ(icon->alpha->m_nodes.Count(), 1u);
    EXPECT_FLOAT_EQ(icon->alpha->m_nodes[0].m_value.y, 128.0f / 255.0f);
    // The script gives radians and the curve holds turns: pi becomes 0.5.
    EXPECT_NEAR(icon->rotation->m_nodes[0].m_value.y, 0.5f, 1e-6f);

    // A position curve of two nodes has no single position.
    icon->position->AddNode(Vec2(1.0f, 1.0f), false, -1.0f);
    // The script is given 0 here, not the value of the first or the last node.
    EXPECT_EQ(ScriptValue("icon.GetPosition().X").GetFloat(), 0.0f);
    // Curves come as CCurve2D instances the scripts can fill.
    ASSERT_TRUE(Run("icon.GetAlphaCurve().AddNode(1, 0, false);"));
    // The instance refers to the object's own curve and not to a copy, so the node added by the
    // script joins the constant one set before.
    EXPECT_EQ(icon->alpha->m_nodes.Count(), 2u);

    // A deleted item's instance arrives as null.
    ASSERT_TRUE(Run("deleted <- root.DeleteChild(icon);"));
    EXPECT_TRUE(ScriptValue("deleted").GetBool());
    EXPECT_EQ(Error("icon.GetPosition();"), "Invalid Instance Type");
}

// Texture, text, anchors, the outline flag and the state a tree last
// accumulated, read and set from script; DeleteChildren empties the node.
TEST_F(ScriptVuriviru, ObjectsShowTheirTextureTextAnchorsAndAccumulatedState)
{
    AddVuriviruFile("card.aix", "<object id=\"card\" text=\"Hello\" sprite=\"hud_card\">"
                                "<object id=\"a\" /><object id=\"b\" /></object>");
    ASSERT_TRUE(Run("id <- CVuriviru.Start(\"card\", 0, false); card <- CVuriviruObject.GetById(id);"));
    // A plain pointer, good only while the instance plays. This test does not stop it, so the
    // pointer stays usable to the end.
    CVuriviruObject* card = GVuriviruManager.GetById(ScriptValue("id").GetInt()).Get();
    ASSERT_NE(card, nullptr);
    EXPECT_STREQ(ScriptValue("card.GetText()").GetString(), "Hello");
    EXPECT_STREQ(ScriptValue("card.GetTexture()").GetString(), "hud_card");
    // The setters take the anchors as text and store the text itself, which is then read from the
    // native object.
    ASSERT_TRUE(Run("card.SetTexture(\"hud_other\"); card.SetVerticalAnchor(\"bottom\");"
                    "card.SetHorizontalAnchor(\"right\"); card.SetOutlineEnabled(true);"));
    EXPECT_EQ(card->sprite, String("hud_other"));
    EXPECT_STREQ(ScriptValue("card.GetTexture()").GetString(), "hud_other");
    EXPECT_EQ(card->anchor_vertical, String("bottom"));
    EXPECT_EQ(card->anchor_horizontal, String("right"));
    EXPECT_TRUE(card->sprite_outline_enabled);

    // The colour and alpha are those the tree accumulated last.
    card->m_absolute.m_color = 0x80FF8000u;
    card->m_absolute.m_alpha = 0.25f;
    // A script integer is signed, and this colour has its top bit set, so it arrives as a negative
    // number. The cast brings back the same 32 bits for the comparison.
    EXPECT_EQ(static_cast<unsigned>(ScriptValue("card.GetColor()").GetInt()), 0x80FF8000u);
    EXPECT_FLOAT_EQ(ScriptValue("card.GetAlpha()").GetFloat(), 0.25f);
    // The expected values come from the native methods, so the test does not depend on how the
    // rectangle is laid out.
    const Vec2 place = card->GetRectPosition(), size = card->GetRectSize();
    EXPECT_FLOAT_EQ(ScriptValue("card.GetRectPosition().X").GetFloat(), place.x);
    EXPECT_FLOAT_EQ(ScriptValue("card.GetRectSize().Y").GetFloat(), size.y);
    // Scripts receive these two-component values in a vector of three, with Z at 0.
    EXPECT_EQ(ScriptValue("card.GetRectSize().Z").GetFloat(), 0.0f);

    // The instance of the child is taken before the deletion, so the last check is about an
    // instance that was once good and not about a failed lookup.
    ASSERT_TRUE(Run("a <- card.FindItem(\"a\"); card.DeleteChildren();"));
    EXPECT_TRUE(ScriptValue("CVuriviruObject.IsNull(card.FindItem(\"b\"))").GetBool());
    EXPECT_EQ(Error("a.GetText();"), "Invalid Instance Type") << "a deleted child arrives as null";
}

TEST_F(ScriptVuriviru, TimelineVisibilityAndTheEnd)
{
    AddVuriviruFile("line.aix", "<object id=\"line\" />");
    const int id = ScriptValue("CVuriviru.Start(\"line\", 0, false)").GetInt();
    ASSERT_GE(id, 0);
    ASSERT_TRUE(Run("line <- CVuriviruObject.GetById(" + std::to_string(id) + ");"));
    CVuriviruObject* line = GVuriviruManager.GetById(id).Get();
    // The object runs from 1 to 3. At 0.5 it has not begun, at 2 it is shown, and at 3.5 it is
    // over. Being over hides it unless the final state is to be kept visible, but it counts as
    // final in both cases.
    line->timeline_start = 1.0f;
    line->timeline_length = 2.0f;
    struct SCase
    {
        float time;
        bool keepFinal;
        bool visible;
        bool final;
    };
    for (const SCase& c : {SCase{0.5f, false, false, false}, SCase{2.0f, false, true, false},
                           SCase{3.5f, false, false, true}, SCase{3.5f, true, true, true}})
    {
        // Sets the object's time by hand, so no ticking is needed to reach the moment under test.
        line->m_delta = c.time;
        line->timeline_keep_final_visible = c.keepFinal ? 1u : 0u;
        EXPECT_EQ(ScriptValue("line.IsVisible()").GetBool(), c.visible) << c.time << " " << c.keepFinal;
        EXPECT_EQ(ScriptValue("line.IsFinal()").GetBool(), c.final) << c.time << " " << c.keepFinal;
    }
    // An endless loop never ends.
    line->timeline_loop = true;
    EXPECT_FALSE(ScriptValue("line.IsFinal()").GetBool());
}

TEST_F(ScriptEffects, OccluderPolygonsHoldSixteenCornersAndUnknownPolygonsAnswerFailure)
{
    auto* occluder = new CEntityOccluder();
    occluder->Attach(GWorld);
    Put("o", occluder);
    EXPECT_EQ(ScriptValue("o.AddConvex()").GetInt(), 0);
    EXPECT_EQ(ScriptValue("o.AddConvex()").GetInt(), 1);
    // AddVertex answers with the corner's index. The first 16 calls give 0 to 15; the 17th finds
    // the polygon full and gives 15 again, and the stored count stays at 16.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(ScriptValue("o.AddVertex(1, " + std::to_string(i) + ", 0, 0)").GetInt(), std::min(i, 15)) << i;
    EXPECT_EQ(occluder->m_convexes[1].m_vertexCount, 16u);
    // Two polygons exist, so 2 is the first index past the end. Adding a corner there answers -1,
    // while clearing answers false.
    EXPECT_EQ(ScriptValue("o.AddVertex(2, 0, 0, 0)").GetInt(), -1);
    EXPECT_EQ(ScriptValue("o.AddVertex(-1, 0, 0, 0)").GetInt(), -1);
    EXPECT_FALSE(ScriptValue("o.ClearConvex(2)").GetBool());
    EXPECT_TRUE(ScriptValue("o.ClearConvex(1)").GetBool());
    // Clearing takes the corners away but keeps the polygon, so index 1 can still be read.
    EXPECT_EQ(occluder->m_convexes[1].m_vertexCount, 0u);
}

TEST_F(ScriptEffects, FlareFadeSpeedAndAnimationRestart)
{
    auto* flare = new CEntityFlare();
    flare->Attach(GWorld);
    Put("f", flare);
    struct SCase
    {
        float given;
        float stored;
    };
    // 0.99 is stored as given, but 0.995 becomes 100. The last row goes back to 0.5, to show that
    // the large value does not stick.
    for (const SCase& c : {SCase{0.99f, 0.99f}, SCase{0.995f, 100.0f}, SCase{0.5f, 0.5f}})
    {
        ASSERT_TRUE(Run("f.SetOcclusionFadeSpeed(" + std::to_string(c.given) + ");"));
        EXPECT_FLOAT_EQ(flare->m_occlusionFadeSpeed, c.stored) << c.given;
    }
    // A value that only a restart would clear. The first argument decides: 1 keeps the 3, and 0
    // sets it back to 0. The other two arguments are the speed and the amplitude.
    flare->m_animValue = 3.0f;
    ASSERT_TRUE(Run("f.SetAnimParams(1, 1, 2);"));
    EXPECT_EQ(flare->m_animValue, 3.0f) << "a running animation keeps its value";
    ASSERT_TRUE(Run("f.SetAnimParams(0, 1, 2);"));
    EXPECT_EQ(flare->m_animValue, 0.0f);
    EXPECT_EQ(flare->m_animSpeed, 1.0f);
    EXPECT_EQ(flare->m_animAmplitude, 2.0f);
}

TEST_F(ScriptEffects, FlamethrowerNodesAndShutdown)
{
    // There is one shared instance, so nodes added here would be seen by later tests if the
    // Shutdown call below did not empty it.
    CFlamethrower& flamethrower = *CFlamethrower::GetInstance();
    const Vec3 zero(0.0f, 0.0f, 0.0f);
    // Only the fourth of the five vectors is given a value, because that is the one the script
    // reads back: 2 is its Y in the first node, and 6 its Z in the second.
    flamethrower.m_nodes.PushBack({zero, zero, zero, Vec3(1.0f, 2.0f, 3.0f), zero});
    flamethrower.m_nodes.PushBack({zero, zero, zero, Vec3(4.0f, 5.0f, 6.0f), zero});
    EXPECT_EQ(ScriptValue("CFlamethrower.GetSize()").GetInt(), 2);
    EXPECT_EQ(ScriptValue("CFlamethrower.StartPos().Y").GetFloat(), 2.0f);
    EXPECT_EQ(ScriptValue("CFlamethrower.GetPositionGlobal(1).Z").GetFloat(), 6.0f);
    // Two nodes exist, so index 2 is just past the end and gives a zero vector, not an error.
    EXPECT_EQ(ScriptValue("CFlamethrower.GetPositionGlobal(2).X").GetFloat(), 0.0f) << "no such node";
    ASSERT_TRUE(Run("CFlamethrower.Shutdown();"));
    EXPECT_EQ(ScriptValue("CFlamethrower.GetSize()").GetInt(), 0);
    // With no nodes left there is no start position, and the script reads zeros again.
    EXPECT_EQ(ScriptValue("CFlamethrower.StartPos().X").GetFloat(), 0.0f);
}

TEST_F(ScriptEffects, RainBoxesAndVuriviruEntitiesStoreWhatTheyAreGiven)
{
    auto* rain = new CEntityRainBox();
    rain->Attach(GWorld);
    Put("r", rain);
    auto* screen = new CEntityVuriviru();
    screen->Attach(GWorld);
    Put("v", screen);
    // The setters address single components, so the test also looks at a neighbour: SetSizeY makes
    // y 4 while x keeps the 5 it was made with.
    ASSERT_TRUE(Run("r.SetSizeY(4); r.SetFallTextureTileX(2); r.SetFallSpeed(9); r.SetFalloffSize(0.5);"
                    "v.SetAlwaysTick(true); v.SetCursorMaxDistance(12);"));
    EXPECT_EQ(rain->m_size.y, 4.0f);
    EXPECT_EQ(rain->m_size.x, 5.0f) << "as made";
    EXPECT_EQ(rain->m_fallTextureTile.x, 2.0f);
    EXPECT_EQ(rain->m_fallSpeed, 9.0f);
    EXPECT_EQ(rain->m_falloffSize, 0.5f);
    EXPECT_TRUE(screen->m_alwaysTick);
    EXPECT_EQ(screen->m_cursorMaxDistance, 12.0f);
}
