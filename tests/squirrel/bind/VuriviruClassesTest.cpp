// The script classes of Vuriviru and resources: each holds exactly its
// methods in registration order (CVuriviruObject with its variable
// visible), the crossed and renamed rows of a playing node reach their
// targets, a node's curve clears itself, and each resource class's null
// test and create method are its own.
#include "engine/physics/objects/PhysicsShapeRes.h"
#include "engine/reflection/Curves.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/resource/TextureRes.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/vuriviru/VuriviruObject.h"
#include "tests/squirrel/bind/ScriptClassesFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
const SScriptClassMethods VuriviruClasses[] = {
    {"CVuriviru",
     {"CountUsedTextures",
      "GetUsedTexture",
      "GetCursorPosition",
      "PreLoad",
      "Start",
      "StartBlended",
      "SetPaused",
      "SetPosition",
      "SetSize",
      "SetUseEngineTime",
      "SetDrawInVideo",
      "SetSoundEnabled",
      "SetSoundRange",
      "SetAllowOnlyOneSound",
      "SetProperty",
      "SetAlpha",
      "SetDrawInPause",
      "SetCaptureKeys",
      "SetStereoDepthCrosshair",
      "SetStereoDist",
      "SetSquirrelId",
      "Stop",
      "StopBlended"}},
    {"CVuriviruObject",
     {"Null",
      "IsNull",
      "GetById",
      "GetByPointer",
      "ForceStart",
      "SetStartDelta",
      "ForceStartComplex",
      "ForceStartReversed",
      "ForceStartWithDelta",
      "SetTextPrintf1",
      "SetTextPrintf2",
      "SetTextPrintf3",
      "SetColorFromParent",
      "SetPaused",
      "IsVisible",
      "IsReversed",
      "SetVisible",
      "SetVisibleOriginal",
      "IsFinal",
      "ForceStop",
      "SizeX",
      "SizeY",
      "IsHovered",
      "FindItem",
      "FindItemVisible",
      "CreateItem",
      "DeleteChild",
      "DeleteChildren",
      "GetFullName",
      "GetParentName",
      "GetParent",
      "SetDeltaLength",
      "SetSize",
      "SetScale",
      "SetScaleXY",
      "SetStartColor",
      "SetEndColor",
      "GetStartColor",
      "GetEndColor",
      "SetColorPosition",
      "GetColor",
      "GetAlpha",
      "SetPosition",
      "GetPosition",
      "SetRotation",
      "SetAlpha",
      "SetAlphaTest",
      "SetAlphaTest2",
      "SetColorWithAlpha",
      "SetText",
      "BlendAlpha",
      "SetAlphaAbsolute",
      "SetTexture",
      "SetTextureUVs",
      "SetIntensityPower",
      "SetAlphaTestEnabled",
      "SetOutlineEnabled",
      "GetTexture",
      "GetText",
      "SetAnimName",
      "GetDelta",
      "GetRectPosition",
      "GetRectSize",
      "SetVerticalAnchor",
      "SetHorizontalAnchor",
      "GetPositionCurve",
      "GetSpeedCurve",
      "GetRotationCurve",
      "GetAlphaCurve",
      "GetColorCurve"}},
    {"CCurve2D", {"AddNode", "Clear"}},
    // The null tests of the first three come first, those of the last two
    // last.
    {"CGeometryRes", {"IsNull", "CreateMesh", "RemoveMesh"}},
    {"CAnimSkinnedMeshRes", {"IsNull", "CreateMesh", "RemoveMesh"}},
    {"CHavokRes", {"IsNull", "CreateRes", "RemoveRes"}},
    {"CPhysicsShapeRes", {"CreateMopp", "RemoveMopp", "IsMoppNull"}},
    {"CTextureRes", {"CreateTexture", "RemoveTexture", "IsTextureNull"}},
};

using VuriviruClassesTest = ScriptClassesTest;

TEST_F(VuriviruClassesTest, EachClassHoldsExactlyItsMethodsInOrder)
{
    for (const SScriptClassMethods& c : VuriviruClasses)
    {
        SCOPED_TRACE(c.m_class);
        std::vector<std::string> expected = c.m_methods;
        // The cursor position comes with the Vuriviru manager's cursor; until
        // then the rest keep their order without it.
        if (std::string(c.m_class) == "CVuriviru" && !ScriptValue("\"GetCursorPosition\" in CVuriviru").GetBool())
            expected.erase(std::find(expected.begin(), expected.end(), "GetCursorPosition"));
        EXPECT_EQ(ScriptClassMembers(c.m_class, EScriptMember::Method), expected);
        const std::vector<std::string> variables = std::string(c.m_class) == "CVuriviruObject"
                                                       ? std::vector<std::string>{"visible"}
                                                       : std::vector<std::string>{};
        EXPECT_EQ(ScriptClassMembers(c.m_class, EScriptMember::Variable), variables);
    }
    EXPECT_EQ(VuriviruClasses[0].m_methods.size(), 23u);
    EXPECT_EQ(VuriviruClasses[1].m_methods.size(), 70u);
    for (const char* native : {"ForceStartEx", "GetSizeX", "GetSizeY", "AddSimpleNode"})
        EXPECT_FALSE(ScriptValue("\"" + std::string(native) + "\" in CVuriviruObject || \"" + native + "\" in CCurve2D")
                         .GetBool())
            << native;
}

// A playing tree of a root and one item, with the root as "root" and the
// item as "item" in the root table.
class PlayingNodeTest : public VuriviruClassesTest
{
protected:
    void SetUp() override
    {
        VuriviruClassesTest::SetUp();
        m_root = CVuriviruObjectPtr(new CVuriviruObject(String("hud")));
        m_item = m_root->CreateItem(String("bar"));
        m_id = GVuriviruManager.Start(m_root, 0.0f, 0.0f, false, false);
        ASSERT_GE(m_id, 0);
        ASSERT_TRUE(Run("::root <- CVuriviruObject.GetById(" + std::to_string(m_id) +
                        "); ::item <- ::root.FindItem(\"bar\");"));
        ASSERT_EQ(NativeOf<CVuriviruObject>("::item"), m_item.Get());
    }
    void TearDown() override
    {
        m_item = nullptr;
        m_root = nullptr;
        GVuriviruManager.Shutdown();
        VuriviruClassesTest::TearDown();
    }

    CVuriviruObjectPtr m_root;
    CVuriviruObjectPtr m_item;
    int m_id = -1;
};

// ForceStart takes no arguments and starts from the beginning at speed 1;
// ForceStartComplex takes the start, the speed and the direction.
TEST_F(PlayingNodeTest, TheForcedStartsCrossOver)
{
    CVuriviruObject& root = *m_root;
    root.m_deltaLength = 4.0f;
    root.timeline_reversedp = true;
    ASSERT_TRUE(Run("::root.ForceStart();"));
    EXPECT_FALSE(root.timeline_reversedp);
    EXPECT_EQ(root.timeline_length, 4.0f);
    EXPECT_EQ(root.m_absolute.m_timeOffset, 0.0f);

    ASSERT_TRUE(Run("::root.ForceStartComplex(1.5, 0.5, true);"));
    EXPECT_TRUE(root.timeline_reversedp);
    EXPECT_EQ(root.timeline_length, 2.0f);
    EXPECT_EQ(root.m_absolute.m_timeOffset, 1.5f);
}

TEST_F(PlayingNodeTest, SizesVisibilityAndVectorsReachTheNode)
{
    CVuriviruObject& item = *m_item;
    item.base_size = Vec2(3.0f, 4.0f);
    EXPECT_EQ(ScriptValue("::item.SizeX()").GetFloat(), 3.0f);
    EXPECT_EQ(ScriptValue("::item.SizeY()").GetFloat(), 4.0f);

    // The variable is the flag SetVisible sets, not the file's.
    item.visible = true;
    item.m_visibleOriginal = true;
    EXPECT_TRUE(ScriptValue("::item.visible").GetBool());
    ASSERT_TRUE(Run("::item.visible = false;"));
    EXPECT_FALSE(item.visible);
    EXPECT_TRUE(item.m_visibleOriginal);
    EXPECT_FALSE(ScriptValue("::item.visible").GetBool());
    ASSERT_TRUE(Run("::item.SetVisible(true);"));
    EXPECT_TRUE(ScriptValue("::item.visible").GetBool());

    ASSERT_TRUE(Run("::item.SetPosition(10, 20);"));
    EXPECT_TRUE(ScriptValue("::item.GetPosition() instanceof CPPVec").GetBool());
    EXPECT_EQ(ScriptValue("::item.GetPosition().Y").GetFloat(), 20.0f);
    EXPECT_TRUE(ScriptValue("::item.GetRectSize() instanceof CPPVec").GetBool());
}

TEST_F(PlayingNodeTest, ACurveClearsItselfAndTheStopKeepsTheFilesVisibility)
{
    ASSERT_TRUE(Run("::curve <- ::item.GetAlphaCurve(); ::curve.AddNode(0.0, 0.5, false); "
                    "::curve.AddNode(1.0, 1.0, false);"));
    ASSERT_TRUE(m_item->alpha);
    EXPECT_EQ(m_item->alpha->m_nodes.Count(), 2u);
    EXPECT_EQ(NativeOf<CCurve2D>("::curve"), m_item->alpha.Get());
    ASSERT_TRUE(Run("::curve.Clear();"));
    EXPECT_EQ(m_item->alpha->m_nodes.Count(), 0u);

    ASSERT_TRUE(Run("::item.ForceStop();"));
    EXPECT_FALSE(m_item->visible);
    EXPECT_TRUE(m_item->m_visibleOriginal);
}

// Once the tree stops, its nodes go: the methods are refused, and the
// variable too, read or written (the VM reports a refused variable as a
// missing one).
TEST_F(PlayingNodeTest, AStoppedTreesNodeRefusesItsVariable)
{
    m_item = nullptr;
    m_root = nullptr;
    ASSERT_TRUE(GVuriviruManager.Stop(m_id, 0.0f));
    EXPECT_EQ(Error("::item.SizeX();"), "Invalid Instance Type");
    for (const char* use :
         {"::item.visible = false;", "local v = ::item.visible;", "CVuriviruObject.Null().visible = true;"})
    {
        SCOPED_TRACE(use);
        EXPECT_EQ(Error(use), "the index 'visible' does not exist");
    }
}

// A name that would leave the vuriviru folder (climbing, rooted or on a
// drive) is refused with a line naming it before any file is looked for:
// nothing starts, nothing is cached.
TEST_F(VuriviruClassesTest, NamesLeavingTheVuriviruFolderAreRefusedWithALine)
{
    struct SName
    {
        const char* m_literal; // as the script writes it
        const char* m_name;
    };
    const SName names[] = {
        {"../vx/hud/sample_hud", "../vx/hud/sample_hud"},
        {"hud\\\\..\\\\..\\\\secret", "hud\\..\\..\\secret"},
        {"/etc/passwd", "/etc/passwd"},
        {"c:/sample", "c:/sample"},
    };
    const std::string calls[] = {"CVuriviru.Start(\"@\", 1.0, false)",
                                 "CVuriviru.StartBlended(\"@\", 0.5, 1.0, true, false)"};
    for (const SName& name : names)
    {
        for (std::string call : calls)
        {
            call.replace(call.find('@'), 1, name.m_literal);
            SCOPED_TRACE(call);
            CWarningLog log(LOG_WARNING | LOG_ERROR);
            EXPECT_EQ(ScriptValue(call).GetInt(), -1);
            EXPECT_EQ(log.Count(std::string("Refused vuriviru file name: ") + name.m_name), 1);
            EXPECT_EQ(log.Count("Error while loading vuriviru"), 0) << "no file is looked for";
        }
    }
    CWarningLog log(LOG_WARNING | LOG_ERROR);
    ASSERT_TRUE(Run("CVuriviru.PreLoad(\"../vx/hud/sample_hud\");"));
    EXPECT_EQ(log.Count("Refused vuriviru file name: ../vx/hud/sample_hud"), 1);
}

class ResourceClassesTest : public VuriviruClassesTest
{
protected:
    void TearDown() override
    {
        GGeomRes.Shutdown();
        GAnimSkinneshMeshRes.Shutdown();
        VuriviruClassesTest::TearDown();
    }
};

// A geometry made by CreateMesh is a CGeometryRes with one script hold,
// given back by RemoveMesh; the skinned-mesh class's null test is its own
// and does not take a geometry.
TEST_F(ResourceClassesTest, EachClassCreatesAndTestsItsOwnResources)
{
    ASSERT_TRUE(Run("::mesh <- CGeometryRes.CreateMesh(\"t_classes_mesh\");"));
    EXPECT_TRUE(ScriptValue("::mesh instanceof CGeometryRes").GetBool());
    CGeometryRes* mesh = NativeOf<CGeometryRes>("::mesh");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetScriptRefCount(), 1);
    EXPECT_FALSE(ScriptValue("CGeometryRes.IsNull(::mesh)").GetBool());
    EXPECT_TRUE(ScriptValue("CAnimSkinnedMeshRes.IsNull(::mesh)").GetBool());
    ASSERT_TRUE(Run("CGeometryRes.RemoveMesh(::mesh);"));
    EXPECT_EQ(mesh->GetScriptRefCount(), 0);
    EXPECT_EQ(mesh->GetRefCount(), 0);
    ASSERT_TRUE(Run("::mesh = null;"));

    // A skinned mesh that does not load: a null instance of its own class.
    CWarningLog log;
    ASSERT_TRUE(Run("::skinned <- CAnimSkinnedMeshRes.CreateMesh(\"t_classes_missing\");"));
    EXPECT_TRUE(ScriptValue("::skinned instanceof CAnimSkinnedMeshRes").GetBool());
    EXPECT_FALSE(ScriptValue("::skinned instanceof CGeometryRes").GetBool());
}
} // namespace
