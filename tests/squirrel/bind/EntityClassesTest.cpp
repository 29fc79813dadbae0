// The entity script classes as scripts see them: CEntity holds exactly its
// rows in order and the derived entity classes inherit all of them, each own
// row replacing the inherited one in place; GetById answers by kind flags,
// the transform rows take W first and give copies, and entity arguments of
// any entity class are accepted.
#include "engine/resource/MaterialParamUpdater.h"
#include "engine/world/EntityLight.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "tests/squirrel/bind/ScriptClassesFixture.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Joins the script helpers of the base class with a world for the entities. The tests work mostly
// through script text and look at the native objects where the script cannot show the result.
class EntityClassesTest : public ScriptClassesTest
{
protected:
    // A light made by its class, as the root-table slot name; its id.
    static std::string Light(const char* name)
    {
        // The light goes into a slot of the root table, so later scripts of the same test can
        // reach it as ::name. Creating it under a name already in use replaces the slot.
        EXPECT_TRUE(Run(std::string("::") + name + " <- CEntityLight.Create(0, 10.0);"));
        // The id comes back as text because its callers paste it into further script code; the one
        // that needs a number converts it back.
        return std::to_string(ScriptValue(std::string("::") + name + ".GetId()").GetInt());
    }

    // A new world comes with each test's fixture object, so no entity of another test can answer
    // to an id used here.
    CTestWorld m_world;
};

// The expected rows in order of registration. CEntity has to stay the first entry, because the
// test below takes entry 0 as the base list. A row that is added, dropped or moved in the binding
// has to change in the same place here. The derived classes list their own rows, including names
// that CEntity has too, such as GetId, which stand for replacements of the inherited row.
const SScriptClassMethods EntityClasses[] = {
    {"CEntity",
     {"Null",
      "IsNull",
      "GetId",
      "GetCenterOfMass",
      "GetLocalCenterOfMass",
      "GetIsPinned",
      "SetVelocity",
      "GetVelocity",
      "SetAgent",
      "GetAgent",
      "SetPosition",
      "SetOrientation",
      "SetPositionAndOrientation",
      "UpdateTransformation",
      "ForceUpdateWithAllDescendants",
      "GetParentEntityId",
      "SetParent",
      "SetParentAttachment",
      "SetParentAttachmentForBone",
      "GetPosition",
      "GetOrientation",
      "GetWorldPosition",
      "GetWorldOrientation",
      "SetVisible",
      "StartDissolving",
      "GetAttachmentTransformId",
      "AsSkinnedMesh",
      "OnParentSet",
      "SetMeshVisible",
      "GetAttachmentLocalPosition",
      "GetAttachmentLocalOrientation",
      "GetAttachmentGlobalPosition",
      "GetAttachmentGlobalOrientation",
      "ParentSkyboxToCamera",
      "UnparentSkyboxFromCamera",
      "GetById",
      "DrawBoundingBox",
      "BoundingBoxSelected",
      "NearestBoundingBoxBorder",
      "IsBoundingBoxCornerVisible",
      "LastHit",
      "GetPositionFromScreen",
      "ClosestPointOnSegment3D",
      "ScreenToSpace",
      "DrawSkeleton",
      "GetMainBonePosition",
      "GetBonePositionWithMinDeviation",
      "SetScale",
      "SetScaleXYZ",
      "GetBoundingBox2D",
      "GetCenterOfBoundingBox",
      "GetBoundingBox",
      "CreateMesh",
      "CreateMeshWithHKX",
      "CreateEditorMesh",
      "CreateStaticAttachments",
      "CreateBlocker",
      "UpdateBlocker",
      "CreateDummy",
      "Delete",
      "DeleteById",
      "PinBone",
      "CreateConstrain",
      "GetCenterOfMass4Bone",
      "GetPosition4Bone",
      "GetRotation4Bone",
      "GetAnimPosition4RagdollBone",
      "GetAnimOrientation4RagdollBone",
      "SetPosition4Bone",
      "SetOrientation4Bone",
      "GetChunkBoundingBox",
      "GetPhysicName",
      "GetDefaultMaterialParam",
      "SetMaterialParamChunk",
      "SetMaterialParamChunkByIndex",
      "SetMaterialParamAll",
      "EnableSurfaceVelocity",
      "GetMassTotal",
      "GetMass",
      "SetEmissiveMultiplier",
      "SetEmissiveMultiplier4f",
      "SetChunkEmissiveMultiplierByName",
      "SetChunkEmissiveMultiplier",
      "SetChunkEmissiveMultiplier4f",
      "SetUVscroll",
      "Serialize",
      "Deserialize",
      "SetEmissiveMultiplierMultiplier",
      "SetEmissiveMultiplierMultiplier4f",
      "SetAlphaMultiplier",
      "SetDirectionalStrength",
      "SetRainMapState",
      "SetShadows",
      "GetPolyCount",
      "GetPolyCountShadows",
      "SetChunkAlphaMultiplier",
      "SetColoring",
      "SetDistanceFadeOut",
      "SetChunkColoring",
      "ManualDissolve",
      "SetAlphaTest",
      "SetChunkAlphaTest",
      "SetVisibilityEvents",
      "GetCamera",
      "SetAlwaysVisible",
      "SetOutlineGroup",
      "SetChunkOutlined",
      "SetAllChunksOutlined",
      "SetOutlineAllChunksRendered",
      "SetBlinking",
      "SetChunkBlinking",
      "SetMaterialSetByName"}},
    {"CEntityLight",
     {"IsNull",
      "SetRange",
      "SetColor",
      "SetAgent",
      "SetIntensity",
      "SetSpecularIntensity",
      "SetLightType",
      "SetLightSubtype",
      "SetNegativeLightMode",
      "SetCastShadows",
      "SetIgnoreShadowCaster",
      "SetShadowsUseSpotEnable",
      "SetShadowSoftness",
      "SetShadowQuality",
      "SetShadowIntensity",
      "SetShadowFadeoutStart",
      "SetShadowFadeoutEnd",
      "SetShadowLODDistance",
      "SetHotspotFalloff",
      "SetTubeLen",
      "SetProjectorTex",
      "SetAnimType",
      "SetAnimSpeed",
      "SetAnimAmplitude",
      "SetClipBoxSize",
      "SetClipBoxOffset",
      "SetClipBoxEnabled",
      "SetClipBoxFalloff",
      "SetClipBoxAngle",
      "SetAffectsParticles",
      "GetId",
      "SetParent",
      "SetVisible",
      "Load",
      "Unload",
      "SetParentAttachment",
      "SetPosition",
      "SetOrientation",
      "AsSkinnedMesh",
      "GetPosition",
      "GetOrientation",
      "GetWorldPosition",
      "GetWorldOrientation",
      "GetAttachmentTransformId",
      "Delete",
      "GetById",
      "Create"}},
    {"CEntitySkinnedMesh",
     {"IsNull",
      "GetId",
      "Delete",
      "SetParent",
      "SetAgent",
      "SetParentAttachment",
      "ManualDissolve",
      "ManualDissolveChunk",
      "SetPosition",
      "SetOrientation",
      "MergeRagdolls",
      "CreateRagdollChain",
      "CreateSkeletonMapping",
      "EnableRagdoll",
      "DisableRagdoll",
      "EnableRagdollMotor",
      "DisableRagdollMotor",
      "IsRagdollPenetrating",
      "EnableRagdollPenetrationControl",
      "DisableRagdollPenetrationControl",
      "PinRagdoll",
      "PinRagdollBone",
      "DetachDisjoinedPart",
      "SetSlowMotion",
      "RagdollImpulse",
      "RagdollImpulseToBone",
      "ApplyImpulseToRagdollBone",
      "DisableJointForBone",
      "SplitRagdollAtMiddle",
      "SplitRagdollAtBone",
      "GetRootBoneVelocity",
      "GetNumBones",
      "GetCenterOfMass",
      "GetLocalCenterOfMass",
      "GetPosition",
      "GetOrientation",
      "GetWorldPosition",
      "GetWorldOrientation",
      "SetVisible",
      "GetSkeleton",
      "GetChunkByName",
      "SetChunkVisible",
      "SetChunkVisibleByIndex",
      "StartDissolvingChunkByIndex",
      "GetDisjoinedPart",
      "GetPart",
      "GetPartForBone",
      "SetAutoDelete",
      "ShowAllChunks",
      "HideAllChunks",
      "GetAttachmentTransformId",
      "OverrideRagdollCollisionGroup",
      "OverrideRagdollCollisionGroupAtAllStates",
      "OverrideRagdollCollisionGroupAtState",
      "OverrideRagdollCollisionGroupOfBone",
      "OverrideRagdollCollisionGroupOfBoneAtAllStates",
      "OverrideRagdollCollisionGroupOfBoneAtState",
      "AsSkinnedMesh",
      "GetResourceName",
      "GetRagdollResourceName",
      "ProceduralTransformCreateLocalSpace",
      "ProceduralTransformSetVec4",
      "IKEnable",
      "IsIKEnable",
      "IKSetFilterParams",
      "IKCreateFootPlacementSolver",
      "IKCreateThreeJointsSolver",
      "SetXRayWeight",
      "SetCloakWeight",
      "SetSkeletonUpdateForced",
      "SetRagdollMassMultiplier",
      "GetBoneNameById",
      "GetBoneByName",
      "GetAnimBoneByName",
      "GetById",
      "CreateMesh",
      "PauseAnim",
      "IsBoneDisabled",
      "GetSkeletonNumBones",
      "GetRagdollNumBones",
      "GetRootBone",
      "GetRagdollBoneForAnimBone",
      "GetAttachmentLocalPosition",
      "GetAttachmentLocalOrientation",
      "GetAttachmentGlobalPosition",
      "GetAttachmentGlobalOrientation",
      "GetAttachmentBoneIndex",
      "SerializeRagdollState",
      "UnserializeRagdollState",
      "GetRagdollBonesMask",
      "GetPhantomBonesMask",
      "GetAttachmentBonesMask",
      "GetRagdollId",
      "GetRagdollIdByBoneId",
      "EnableRollEvents",
      "DisableRollEvents",
      "MaterialParamUpdaterCreateSimple",
      "MaterialParamUpdaterCreateSinus",
      "MaterialParamUpdaterDrop",
      "MaterialParamUpdaterAddChunk",
      "MaterialParamUpdaterSetParamFloat"}},
};

// The entity classes registered after CEntity that derive from it.
const char* const LaterEntityClasses[] = {
    "CEntityLightning", "CEntityParticleEmitter", "CEntityCable",  "CEntityFogVolume", "CEntityRainBox",
    "CEntityOccluder",  "CEntityMirror",          "CEntityEnvMap", "CEntityVuriviru",  "CEntityFlare"};

TEST_F(EntityClassesTest, EachClassHoldsExactlyItsMethodsInOrder)
{
    const std::vector<std::string>& base = EntityClasses[0].m_methods;
    EXPECT_EQ(ScriptClassMembers("CEntity", EScriptMember::Method), base);
    for (const SScriptClassMethods& c : EntityClasses)
    {
        SCOPED_TRACE(c.m_class);
        // Holds for CEntity too, so it stands before the check that skips the base class.
        EXPECT_TRUE(ScriptClassMembers(c.m_class, EScriptMember::Variable).empty());
        // The base list was compared above, and it derives from nothing in this table, so the
        // inheritance checks do not apply to it.
        if (c.m_methods == base)
            continue;
        // The expected list is worked out from the two tables. A name that CEntity has as well,
        // such as SetPosition of CEntityLight, keeps its inherited place, while a new one such as
        // SetRange adds to the list.
        EXPECT_EQ(ScriptClassMembers(c.m_class, EScriptMember::Method), DerivedClassMethods(base, c.m_methods));
        // The member list alone cannot show whether a shared name was registered again or just
        // inherited, as it reads the same either way. This compares the rows that were really
        // replaced with those the table says are registered again.
        EXPECT_EQ(ReplacedMethods(c.m_class, "CEntity", base, true), RegisteredAgain(base, c.m_methods));
    }
    // Every later entity class inherits all of CEntity's rows.
    for (const char* later : LaterEntityClasses)
    {
        SCOPED_TRACE(later);
        const std::vector<std::string> members = ScriptClassMembers(later, EScriptMember::Method);
        // Stops the test for a list that is too short, since the range below would otherwise run
        // past its end.
        ASSERT_GE(members.size(), base.size());
        // Only the leading part, as long as CEntity's list, is compared. Rows that a later class
        // adds after it are left open here.
        EXPECT_EQ(std::vector<std::string>(members.begin(), members.begin() + base.size()), base);
    }
}

// Each class's GetById answers only entities whose kind flags it wants; a
// skinned mesh's id seen as a plain entity converts back.
TEST_F(EntityClassesTest, GetByIdAnswersByKindFlagsAndAsSkinnedMeshConverts)
{
    auto* skinned = new CEntitySkinnedMesh();
    const std::string skinnedId = std::to_string(skinned->GetId());
    const std::string lightId = Light("light");
    const std::string dummyId = std::to_string(ScriptValue("CEntity.CreateDummy().GetId()").GetInt());
    struct SCase
    {
        // A reference to one of the id strings above, which live until the end of the test and so
        // outlast the table.
        const std::string& m_id;
        bool m_entity, m_light, m_skinned;
    };
    // Each of the three entities is a CEntity; the light and the skinned mesh are found by their
    // own class as well, and the dummy by neither.
    const SCase cases[] = {
        {skinnedId, true, false, true},
        {lightId, true, true, false},
        {dummyId, true, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_id);
        // Pairs a class name with whether its lookup should find this entity, so three rows give
        // nine lookups.
        for (const auto& [cls, found] : {std::pair<std::string, bool>{"CEntity", c.m_entity},
                                         {"CEntityLight", c.m_light},
                                         {"CEntitySkinnedMesh", c.m_skinned}})
        {
            const std::string byId = cls + ".GetById(" + c.m_id + ")";
            // IsNull is what tells a hit from a miss, because the lookup hands back an instance
            // either way, as the next check shows.
            EXPECT_EQ(ScriptValue(cls + ".IsNull(" + byId + ")").GetBool(), !found) << cls;
            EXPECT_TRUE(ScriptValue(byId + " instanceof " + cls).GetBool()) << cls << ": null instances too";
        }
        // For the light and the dummy the conversion raises no error but gives an instance that
        // holds null. CEntity's IsNull is asked, so it also has to accept an instance of the
        // derived class.
        EXPECT_EQ(ScriptValue("CEntity.IsNull(CEntity.GetById(" + c.m_id + ").AsSkinnedMesh())").GetBool(),
                  !c.m_skinned);
    }
    EXPECT_TRUE(
        ScriptValue("CEntity.GetById(" + skinnedId + ").AsSkinnedMesh() instanceof CEntitySkinnedMesh").GetBool());
    // The converted instance must hold the very object made above, not another one of the same
    // kind.
    EXPECT_EQ(NativeOf<CEntitySkinnedMesh>("CEntity.GetById(" + skinnedId + ").AsSkinnedMesh()"), skinned);
    // An id that names nothing: null instances of every class.
    for (const char* cls : {"CEntity", "CEntityLight", "CEntitySkinnedMesh"})
        EXPECT_TRUE(ScriptValue(std::string(cls) + ".IsNull(" + cls + ".GetById(1000))").GetBool()) << cls;
}

// The local transform on CEntity and on a derived class: four floats W
// first, results copies, and the by-id setter ignores unknown ids.
TEST_F(EntityClassesTest, TransformRowsTakeWFirstAndGiveCopies)
{
    const std::string lightId = Light("light");
    ASSERT_TRUE(Run("::dummy <- CEntity.CreateDummy();"));
    // The dummy goes through CEntity's own rows, the light through the rows its class registers
    // again under the same names, and both must behave alike.
    for (const char* entity : {"::dummy", "::light"})
    {
        SCOPED_TRACE(entity);
        const std::string e = entity;
        // W comes first, so 0, 0, 0, 1 sets Z to 1, a half turn about z. Read with W last, the
        // same numbers would mean no rotation, and the two checks of W and Z below would both
        // fail.
        ASSERT_TRUE(Run(e + ".SetPosition(1.0, 2.0, 3.0); " + e + ".SetOrientation(0.0, 0.0, 0.0, 1.0);"));
        EXPECT_TRUE(ScriptValue(e + ".GetPosition() instanceof CPPVec").GetBool());
        EXPECT_FLOAT_EQ(ScriptValue(e + ".GetOrientation().W").GetFloat(), 0.0f);
        EXPECT_FLOAT_EQ(ScriptValue(e + ".GetOrientation().Z").GetFloat(), 1.0f);
        // Writing a result changes the copy alone.
        ASSERT_TRUE(
            Run("::p <- " + e + ".GetPosition(); ::p.X = 9.0; ::q <- " + e + ".GetOrientation(); ::q.W = 5.0;"));
        // Still 1 and not 9: the script wrote to its own vector. To move an entity, a script has
        // to call SetPosition with the changed values.
        EXPECT_FLOAT_EQ(ScriptValue(e + ".GetPosition().X").GetFloat(), 1.0f);
        EXPECT_FLOAT_EQ(ScriptValue(e + ".GetOrientation().W").GetFloat(), 0.0f);
        // Integers in place of floats, which the row has to convert. They also undo the half turn,
        // so the light starts the by-id checks below without rotation.
        ASSERT_TRUE(Run(e + ".SetOrientation(1, 0, 0, 0);"));
        const std::string rotation = e + ".GetOrientation()";
        EXPECT_FLOAT_EQ(ScriptValue(rotation + ".W").GetFloat(), 1.0f);
        // W of 1 leaves nothing for the other three parts, so their sum has to be 0.
        EXPECT_FLOAT_EQ(ScriptValue(rotation + ".X + " + rotation + ".Y + " + rotation + ".Z").GetFloat(), 0.0f);
    }
    // Unknown ids change nothing; the light's id moves the light, W first.
    ASSERT_TRUE(Run("CEntity.SetPositionAndOrientation(1000, 7, 7, 7, 0, 1, 0, 0);"
                    "CEntity.SetPositionAndOrientation(0, 7, 7, 7, 0, 1, 0, 0);"));
    // Still at x 1 and not 7, so neither 1000, past the table, nor 0 fell back to some existing
    // entity.
    EXPECT_FLOAT_EQ(ScriptValue("::light.GetPosition().X").GetFloat(), 1.0f);
    EXPECT_FLOAT_EQ(ScriptValue("::dummy.GetPosition().X").GetFloat(), 1.0f);
    // The rotation 0, 1, 0, 0 has W 0 and X 1, which the check of X below confirms for the order
    // of the four numbers.
    ASSERT_TRUE(Run("CEntity.SetPositionAndOrientation(" + lightId + ", 4, 5, 6, 0, 1, 0, 0);"));
    EXPECT_FLOAT_EQ(ScriptValue("::light.GetPosition().Z").GetFloat(), 6.0f);
    EXPECT_FLOAT_EQ(ScriptValue("::light.GetOrientation().X").GetFloat(), 1.0f);
    // The dummy has to stay where it was, which shows that the id picked out one entity.
    EXPECT_FLOAT_EQ(ScriptValue("::dummy.GetPosition().X").GetFloat(), 1.0f);
}

// Instances of the derived classes stand for entities wherever one is asked
// for; the virtual rows reach the entity's own override.
TEST_F(EntityClassesTest, DerivedInstancesAreEntitiesAndVirtualRowsReachTheOverride)
{
    const std::string lightId = Light("light");
    auto* skinned = new CEntitySkinnedMesh();
    // SetParent is declared for an entity and gets a CEntityLight instance here, so this also
    // checks that a derived instance passes as an argument.
    ASSERT_TRUE(Run("::child <- CEntity.CreateDummy(); ::child.SetParent(::light);"));
    EXPECT_EQ(ScriptValue("CEntity.GetParentEntityId(::child)").GetInt(), std::stoi(lightId));
    ASSERT_TRUE(Run("::child.SetParent(CEntity.Null());"));
    // A null instance as parent takes the child off the light, and 0 is the id for having no
    // parent.
    EXPECT_EQ(ScriptValue("CEntity.GetParentEntityId(::child)").GetInt(), 0);
    // The type is checked and not the number, so the result has to be a float even where the value
    // happens to be whole.
    EXPECT_EQ(ScriptValue("CEntity.GetMassTotal(" + lightId + ")").GetSqType(), OT_FLOAT);

    // The light's own agent, reached through a plain CEntity instance.
    ASSERT_TRUE(Run("CEntity.GetById(" + lightId + ").SetAgent(7);"));
    auto* light = NativeOf<CEntityLight>("::light");
    ASSERT_NE(light, nullptr);
    // The call went through CEntity's row on a CEntity instance, yet the value arrives where the
    // light reads its agent from, so the row must call the virtual method and not the base
    // version.
    EXPECT_EQ(light->GetAgent(), 7);
    // CEntityLight registers SetAgent but not GetAgent, so this read goes through the row it
    // inherits from CEntity.
    EXPECT_EQ(ScriptValue("::light.GetAgent()").GetInt(), 7);
    const std::string mesh = "CEntity.GetById(" + std::to_string(skinned->GetId()) + ")";
    ASSERT_TRUE(Run(mesh + ".SetAgent(3);"));
    // The same path for a second class that overrides the agent, reached from an entity made in
    // C++.
    EXPECT_EQ(skinned->GetAgent(), 3);
}

// Kept instances of a deleted entity: every row refuses the receiver, and
// IsNull of every class is true.
TEST_F(EntityClassesTest, RowsRefuseAnEntityThatIsGone)
{
    const std::string lightId = Light("light");
    // Two instances of different classes now refer to one entity, and it is deleted through one of
    // them. The other has to notice as well.
    ASSERT_TRUE(Run("::plain <- CEntity.GetById(" + lightId + "); CEntityLight.Delete(::light);"));
    m_world->DeletePendingEntities();
    // The calls mix rows with and without arguments, and own rows with shared ones. The receiver
    // is refused before the row does anything, so the same text is expected from each.
    for (const char* call : {"::light.GetPosition();", "::light.SetOrientation(1, 0, 0, 0);", "::plain.GetId();",
                             "::light.SetRange(1.0, 2.0);", "::plain.AsSkinnedMesh();"})
        EXPECT_EQ(Error(call), "Invalid Instance Type") << call;
    // IsNull takes the dead instance as an argument and not as the receiver, so it answers where
    // the rows above raise an error. A script can therefore test a kept instance before using it.
    EXPECT_TRUE(ScriptValue("CEntityLight.IsNull(::light) && CEntity.IsNull(::plain)").GetBool());
}

// Positions, directions and rotations come as CPPVec and CPPQuat copies.
TEST_F(EntityClassesTest, VectorResultsAreVectorAndQuaternionInstances)
{
    CWarningLog log;
    ASSERT_TRUE(Run("::d <- CEntity.CreateDummy(); ::d.SetPosition(1, 2, 3);"));
    // The dummy has no attachment "t_none", no skeleton and no ragdoll, so many of these calls
    // take their fallback path. The fallback has to come back as the same script class as a real
    // result, or scripts reading X or W from it would fail.
    const struct
    {
        const char* m_call;
        const char* m_class;
    } cases[] = {
        {"CEntity.GetVelocity(::d)", "CPPVec"},
        {"CEntity.GetAttachmentLocalPosition(::d, \"t_none\")", "CPPVec"},
        {"CEntity.GetAttachmentLocalOrientation(::d, \"t_none\")", "CPPQuat"},
        {"CEntity.GetAttachmentGlobalPosition(::d, \"t_none\")", "CPPVec"},
        {"CEntitySkinnedMesh.GetAttachmentGlobalOrientation(::d, \"t_none\")", "CPPQuat"},
        {"CEntity.LastHit()", "CPPVec"},
        {"CEntity.GetPositionFromScreen(10, 10)", "CPPVec"},
        {"CEntity.ClosestPointOnSegment3D(0, 5, 0, -1, 0, 0, 1, 0, 0)", "CPPVec"},
        {"CEntity.ScreenToSpace(10, 10, 2)", "CPPVec"},
        {"CEntity.GetMainBonePosition(::d)", "CPPVec"},
        {"CEntity.GetBonePositionWithMinDeviation(::d, 0, 0, 0, 1, 0, 0)", "CPPVec"},
        {"CEntity.GetCenterOfBoundingBox(::d)", "CPPVec"},
        {"CEntity.GetCenterOfMass4Bone(::d, 0)", "CPPVec"},
        {"CEntity.GetPosition4Bone(::d, 0)", "CPPVec"},
        {"CEntity.GetRotation4Bone(::d, 0)", "CPPQuat"},
        {"CEntity.GetAnimPosition4RagdollBone(::d, 0)", "CPPVec"},
        {"CEntity.GetAnimOrientation4RagdollBone(::d, 0)", "CPPQuat"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ScriptValue(std::string(c.m_call) + " instanceof " + c.m_class).GetBool()) << c.m_call;
    // The fallbacks are the entity's own world transform, as before.
    ASSERT_TRUE(Run("CEntity.UpdateTransformation(::d);"));
    // A dummy has no bone 0, so the answer is its own world position, with the z of 3 set above.
    // The update just before is needed to bring the world transform in line with that local
    // position.
    EXPECT_FLOAT_EQ(ScriptValue("CEntity.GetPosition4Bone(::d, 0).Z").GetFloat(), 3.0f);
    // No rotation was set on the dummy, so W is 1.
    EXPECT_FLOAT_EQ(ScriptValue("CEntity.GetRotation4Bone(::d, 0).W").GetFloat(), 1.0f);
}

// A material updater is made only for a live skinned mesh.
TEST_F(EntityClassesTest, MaterialUpdatersNeedALiveSkinnedMesh)
{
    // The list of updaters is static and shared by the whole process, so the test compares with
    // the count at the start and does not expect 0.
    const uint32_t before = CMaterialParamUpdater::s_updaters.Count();
    const std::string lightId = Light("light");
    // Two ways of not being a skinned mesh: an instance that holds null, and a live entity of
    // another kind.
    for (const std::string& entity : {std::string("CEntity.Null()"), "CEntity.GetById(" + lightId + ")"})
    {
        // -1 reports that no updater was made. The script call does not fail, so a script has to
        // look at the returned number.
        EXPECT_EQ(
            ScriptValue("CEntitySkinnedMesh.MaterialParamUpdaterCreateSimple(" + entity + ", 0, false, true)").GetInt(),
            -1)
            << entity;
        // The second way of making an updater takes one more argument, a vector, and has to refuse
        // the same entities with the same answer.
        EXPECT_EQ(ScriptValue("CEntitySkinnedMesh.MaterialParamUpdaterCreateSinus(" + entity +
                              ", 0, false, true, CPPVec(1, 2, 3))")
                      .GetInt(),
                  -1)
            << entity;
    }
    // The count is unchanged after four refused calls, so none of them left an entry in the list
    // before giving up.
    EXPECT_EQ(CMaterialParamUpdater::s_updaters.Count(), before);
}
} // namespace
