// The script classes of the effect and special entities as scripts see them:
// each holds CEntity's methods with its own rows in their place and then its
// new rows in order; lookups answer only for their own kind; the rows named
// alike on several classes reach each class's own target; the effects' own
// operations reach the effects (seen through their record of calls).
#include "engine/effects/particles/EntityRainBox.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/vuriviru/entity/EntityVuriviru.h"
#include "engine/world/EntityCable.h"
#include "engine/world/EntityFogVolume.h"
#include "engine/world/EntityMirror.h"
#include "engine/world/EntityOccluder.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/effects/flares/EntityFlare.h"
#include "engine/effects/flares/LensFlares.h"
#include "engine/effects/lightning/EntityLightning.h"
#include "tests/squirrel/bind/ScriptClassesFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// The fixture gives each test its own world, since googletest builds a new fixture object per
// test, and empties the global managers that the tests fill.
class EffectEntityClassesTest : public ScriptClassesTest
{
protected:
    // googletest calls TearDown before it destroys the fixture, so m_world still exists while the
    // managers are shut down and the script side is torn down.
    void TearDown() override
    {
        // The manager is global, so a flare added by one test, such as "sun", would otherwise
        // still be found by the tests that follow.
        GLensFlareManager.Shutdown();
        // The Vuriviru entities' meshes, looked up by name, stay cached.
        GGeomRes.Shutdown();
        // The base class comes last, after this fixture's own clean-up.
        ScriptClassesTest::TearDown();
    }

    // The native entity of the instance that the expression gives.
    template <class T>
    static T* Entity(const std::string& expression)
    {
        // The pointer is borrowed and says nothing about lifetime: once the entity is deleted it
        // dangles, even if the script still holds the instance.
        return NativeOf<T>(expression);
    }

    CTestWorld m_world;
};

// One expected class: its name, the number of rows it registers and the names of those rows.
struct SEffectClass
{
    const char* m_class;
    // The count is written out apart from the list, so that a name dropped from or doubled in the
    // list shows up as a plain size mismatch before the longer comparison.
    size_t m_count;
    // Names in registration order, both those that replace a CEntity method and those that are
    // new. The test sorts out which is which by looking them up in CEntity's own list.
    std::vector<std::string> m_methods;
};

// The order inside each list matters for the names CEntity lacks, as these follow the inherited
// ones in just this order. A name CEntity already has keeps CEntity's place wherever it stands
// here. When a class gains or loses a row, its count and its list change together.
const SEffectClass EffectClasses[] = {
    {"CEntityLightning",
     80,
     {"Null",
      "IsNull",
      "GetId",
      "Delete",
      "Create",
      "CurveChanged",
      "BaseCurveChanged",
      "SetAgent",
      "GetSegmentFxCount",
      "SetSquirellId",
      "SetExtraId",
      "SetTexture",
      "ClearStartFx",
      "ClearEndFx",
      "ClearSegmentFx",
      "SetStartFx",
      "SetEndFx",
      "AddSegmentFx",
      "SetStartPosition",
      "SetStartNormal",
      "SetEndPosition",
      "SetEndPositionEntity",
      "SetEndNormal",
      "GetRandFromCone",
      "SetTemplate",
      "SetSegmentWidthScaleAtStart",
      "SetSegmentWidthScaleLength",
      "SetFxGlobalPosition",
      "SetRenderBlended",
      "IsHidden",
      "AsSkinnedMesh",
      "SetActive",
      "SetBlendOutTime",
      "SetSoftness",
      "SetLightningsNumber",
      "SetStartPosTrace",
      "SetEndPosTrace",
      "SetStartMoveSpeed",
      "SetEndMoveSpeed",
      "SetStartJumpChance",
      "SetEndJumpChance",
      "SetVisibleTime",
      "SetHiddenTime",
      "SetArmTimeBetween",
      "SetArmPosition",
      "SetSegmentWidth",
      "SetSegmentLength",
      "SetSegmentLengthScale",
      "SetSegmentMaxMoveDist",
      "SetSegmentMoveTime",
      "SetSegmentNotMoveTime",
      "SetSegmentShowTime",
      "SetSegmentBlendTime",
      "SetSegmentFxGap",
      "SetArmSize",
      "SetArmLifeTime",
      "SetArmBlendOutTime",
      "SetArmScale",
      "SetArmAngle",
      "SetMovingTexWidth",
      "SetMovingTexturePerMeter",
      "SetMovingTextureSpeed",
      "SetStartRadius",
      "SetEndRadius",
      "SetStartMaxCone",
      "SetEndMaxCone",
      "SetCurve",
      "SetPosition",
      "SetOrientation",
      "SetParent",
      "SetParentAttachment",
      "GetPosition",
      "GetOrientation",
      "GetWorldPosition",
      "GetWorldOrientation",
      "SetVisibilityEvents",
      "GetAttachmentTransformId",
      "GetById",
      "CreateLightning",
      "GetCamera"}},
    {"CEntityParticleEmitter",
     130,
     {"Null",
      "IsNull",
      "GetId",
      "Delete",
      "SetAgent",
      "Create",
      "Reset",
      "SetPaused",
      "SetVisible",
      "SetMasterEmitterEntityId",
      "SpawnParticlesOnLine",
      "SetEmitterLooped",
      "SetEmitterAlwaysSimulate",
      "SetEmitterWarmUp",
      "SetEmitterTime",
      "SetEmitterType",
      "SetEmitterRotationSpeed",
      "SetEmitterTintCurve",
      "SetEmitterTintPowerCurve",
      "SetParticlesMax",
      "SetTrailsNum",
      "SetTrailSegmentLength",
      "SetTrailSegmentPerTexture",
      "SetTrailSegmentFadeOut",
      "SetTrailFadeOutDistance",
      "SetLocalBoxFixed",
      "SetLocalBoxMin",
      "SetLocalBoxMax",
      "SetSpawnType",
      "SetSpawnBurstCountMinMax",
      "SetSpawnPathId",
      "SetSpawnStartTime",
      "SetSpawnStartTimeRandomness",
      "SetSpawnCurve",
      "SetSpawnMultiplier",
      "SetSpawnMultiplierInternal",
      "SetUseGlobalSpawnMultiplier",
      "ForceDeleteAllParticles",
      "DestroyParticleEvents",
      "RequestFadeout",
      "SetSpawnBoxSize",
      "SetSpawnBoxSizeMin",
      "SetSpawnTraceLength",
      "SetAlignVelocity",
      "SetVelocityLocalMin",
      "SetVelocityLocalMax",
      "SetSpeedCurve",
      "SetSpeedMultiplier",
      "SetSpeedRandomness",
      "SetVelocityConeMin",
      "SetVelocityConeMax",
      "SetVelocityDirection",
      "SetVelocityDamping",
      "SetWindForceMultiplier",
      "SetRotationX",
      "SetRotationY",
      "SetRotationZ",
      "SetRotationSpeedX",
      "SetRotationSpeedY",
      "SetRotationSpeedZ",
      "SetColorBase",
      "SetColorCurve",
      "SetColorRGBARandomness",
      "SetLuminanceRandomness",
      "SetAlphaMultiplier",
      "SetReferencePoint",
      "SetSizeCurve",
      "SetSizeMultiplier",
      "SetSizeRandomness",
      "SetAspect",
      "SetLifeTime",
      "SetAcceleration",
      "SetLocalAcceleration",
      "SetMotionDeformScale",
      "SetMotionDeformVelocity",
      "SetWorldSpace",
      "SetSorted",
      "SetZSortOffset",
      "SetSoftnessStartDistance",
      "SetRefractionNoDiffuse",
      "SetRefractionScale",
      "SetFadeOutStartEnd",
      "SetOffscreenEnable",
      "SetOnWeapon",
      "SetGroupPlayer",
      "SetRainMapZOffset",
      "SetRainIsSplash",
      "SetMaxDistance",
      "SetMaxDistanceOffset",
      "SetAlignParticle",
      "SetBlendMode",
      "SetScreenSizeClamp",
      "SetTextureFlip",
      "SetGeometry",
      "SetTextureDiffuse",
      "SetTextureNormal",
      "SetLight",
      "SetLighting",
      "SetSpecular",
      "SetLightingParams",
      "SetAnimationFPS",
      "SetAnimationFrames",
      "SetAnimationSets",
      "SetAnimationInitialRandomness",
      "SetPhysics",
      "SetPhysicsUseTraceCache",
      "SetPhysicsKillOnHit",
      "SetPhysicsKillOnSpeed",
      "SetPhysicsEventOnHit",
      "SetPhysicsBounciness",
      "SetPhysicsBouncinessBaseSize",
      "SetLights",
      "SetLightsParams",
      "SetLightsIntensityFlicker",
      "SetWaterEnterFireEvent",
      "SetSingleParticleDeadFireEvent",
      "SetUseFog",
      "SetPosition",
      "SetOrientation",
      "SetParent",
      "SetParentAttachment",
      "GetPosition",
      "GetOrientation",
      "GetWorldPosition",
      "GetWorldOrientation",
      "GetAttachmentTransformId",
      "AsSkinnedMesh",
      "GetById",
      "CreateEmptyEmitter",
      "GetCamera"}},
    {"CEntityCable",
     19,
     {"Null", "IsNull", "GetId", "Delete", "Create", "SetTemplate", "SetActive", "SetCurve", "SetPosition",
      "SetOrientation", "SetParent", "SetParentAttachment", "GetPosition", "GetOrientation", "GetWorldPosition",
      "GetWorldOrientation", "GetAttachmentTransformId", "GetById", "CreateCable"}},
    {"CEntityFogVolume",
     20,
     {"Null",
      "IsNull",
      "GetId",
      "SetAgent",
      "SetVisible",
      "SetPosition",
      "SetOrientation",
      "GetPosition",
      "GetOrientation",
      "GetWorldPosition",
      "GetWorldOrientation",
      "SetScale",
      "SetColor",
      "SetDensity",
      "SetMaxVal",
      "SetHeightFogStart",
      "SetHeightFogEnable",
      "GetById",
      "CreateFogVolume",
      "Delete"}},
    {"CEntityRainBox",
     27,
     {"Null",
      "IsNull",
      "GetId",
      "SetAgent",
      "SetVisible",
      "SetPosition",
      "SetOrientation",
      "GetPosition",
      "GetOrientation",
      "GetWorldPosition",
      "GetWorldOrientation",
      "SetSplashTexture",
      "SetFallTexture",
      "SetSplashIntensity",
      "SetFallIntensity",
      "SetFallSpeed",
      "SetFallTextureTileX",
      "SetFallTextureTileY",
      "SetSplashTextureTileX",
      "SetSplashTextureTileY",
      "SetSizeX",
      "SetSizeY",
      "SetSizeZ",
      "SetFalloffSize",
      "GetById",
      "CreateRainBox",
      "Delete"}},
    {"CEntityOccluder",
     20,
     {"Null",
      "IsNull",
      "GetId",
      "Delete",
      "AddConvex",
      "AddVertex",
      "ClearConvex",
      "Rebuild",
      "Clear",
      "SetActive",
      "SetPosition",
      "SetOrientation",
      "SetParent",
      "SetParentAttachment",
      "GetPosition",
      "GetOrientation",
      "GetWorldPosition",
      "GetWorldOrientation",
      "GetById",
      "CreateOccluder"}},
    {"CEntityMirror",
     17,
     {"Null", "IsNull", "GetById", "Delete", "CreateMirror", "GetId", "SetPosition", "SetOrientation", "SetParent",
      "SetParentAttachment", "GetPosition", "GetOrientation", "GetWorldPosition", "GetWorldOrientation",
      "SetColorMultiplier", "SetLocal", "SetGlobal"}},
    {"CEntityEnvMap",
     23,
     {"Null",
      "IsNull",
      "GetById",
      "Delete",
      "CreateEnvMap",
      "GetId",
      "SetPosition",
      "SetOrientation",
      "SetParent",
      "SetParentAttachment",
      "GetPosition",
      "GetOrientation",
      "GetWorldPosition",
      "GetWorldOrientation",
      "SetEnvMapName",
      "SetEnvMapSize",
      "SetClipBoxSize",
      "SetClipBoxOffset",
      "SetClipBoxAngle",
      "SetClipBoxEnabled",
      "SetEnabled",
      "SetAreaModifierName",
      "SetMapState"}},
    {"CEntityVuriviru",
     30,
     {"Null",
      "IsNull",
      "GetId",
      "Delete",
      "GetById",
      "Create",
      "SetPosition",
      "SetOrientation",
      "SetParent",
      "SetScale",
      "SetAlpha",
      "SetFaceCamera",
      "SetAlphaNotFaced",
      "SetCursorMaxDistance",
      "SetCullTest",
      "SetSortGroupDefault",
      "SetSortGroupDecal",
      "SetSortGroupOnTop",
      "SetSortGroupWeapon",
      "SetRenderOnMesh",
      "SetParentAttachment",
      "GetPosition",
      "GetOrientation",
      "GetWorldPosition",
      "GetWorldOrientation",
      "Start",
      "Stop",
      "StartBlended",
      "StopBlended",
      "SetAlwaysTick"}},
    {"CEntityFlare",
     33,
     {"Null",
      "IsNull",
      "SetPosition",
      "SetOrientation",
      "GetId",
      "SetTexture",
      "SetVolumetricTexture",
      "SetVolumetricNoiseTexture",
      "SetParams",
      "SetOcclusionFadeSpeed",
      "SetBlockRotation",
      "SetGroupPlayer",
      "SetSortOffset",
      "SetVolumetricSize",
      "SetVolumetricParams",
      "SetDistanceParams",
      "SetAngleParams",
      "SetScreenCenterOffParams",
      "SetVolumetricDistanceParams",
      "SetVolumetricNoiseParams",
      "SetColor",
      "SetVolumetricColor",
      "SetVolumetricSortOffset",
      "SetVolumetricBlendMode",
      "SetVolumetricBlockRotation",
      "SetLensFlareParams",
      "SetAnimParams",
      "SetVisible",
      "SetAgent",
      "GetById",
      "CreateFlare",
      "Delete",
      "GetLensFlareTextureArray"}},
};

// Each class's creator, as a script expression.
const struct
{
    // Must equal the class's script name exactly, as it is used both to build lookups and to
    // decide which kind an id belongs to.
    const char* m_class;
    // An expression that gives the new instance, so that it can stand on the right of an
    // assignment. Arguments are there where the creator takes them.
    const char* m_create;
} EffectCreators[] = {
    {"CEntityLightning", "CEntityLightning.CreateLightning()"},
    {"CEntityParticleEmitter", "CEntityParticleEmitter.CreateEmptyEmitter(0)"},
    {"CEntityCable", "CEntityCable.CreateCable()"},
    {"CEntityFogVolume", "CEntityFogVolume.CreateFogVolume()"},
    {"CEntityRainBox", "CEntityRainBox.CreateRainBox()"},
    {"CEntityOccluder", "CEntityOccluder.CreateOccluder()"},
    {"CEntityMirror", "CEntityMirror.CreateMirror()"},
    {"CEntityEnvMap", "CEntityEnvMap.CreateEnvMap()"},
    {"CEntityVuriviru", "CEntityVuriviru.Create(\"hud\", \"mesh\", \"surface\", false, 0)"},
    {"CEntityFlare", "CEntityFlare.CreateFlare(0, 10.0)"},
};

// A class holds CEntity's methods, each of its own rows in the place of the
// inherited one of that name, then its new rows in their order.
TEST_F(EffectEntityClassesTest, EachClassHoldsExactlyItsMethodsInOrder)
{
    // CEntity's list is read from the running script classes and not written out, so a change to
    // CEntity's methods does not break the expectations for the derived classes.
    const std::vector<std::string> base = ScriptClassMembers("CEntity", EScriptMember::Method);
    // With an empty base list the comparisons below would no longer test the replacing of
    // inherited rows.
    ASSERT_FALSE(base.empty());
    for (const SEffectClass& c : EffectClasses)
    {
        SCOPED_TRACE(c.m_class);
        EXPECT_EQ(c.m_methods.size(), c.m_count);
        EXPECT_TRUE(ScriptValue(std::string(c.m_class) + ".getbase() == CEntity").GetBool());
        // The classes add methods only; a variable among their members would be a registration
        // under the wrong kind.
        EXPECT_TRUE(ScriptClassMembers(c.m_class, EScriptMember::Variable).empty());
        // For example, with base rows A, B, C and own rows B, D, the expected result is A, B, C,
        // D: B is replaced in its place and D is put at the end.
        EXPECT_EQ(ScriptClassMembers(c.m_class, EScriptMember::Method), DerivedClassMethods(base, c.m_methods));
        // Each own row is a closure of the class's own; the rest are CEntity's.
        EXPECT_EQ(ReplacedMethods(c.m_class, "CEntity", base, true), RegisteredAgain(base, c.m_methods));
    }
}

// A lookup of each class answers its own kind's entity and the null instance
// for every other kind's, a mesh's included; a member method on the null
// instance fails and calls nothing.
TEST_F(EffectEntityClassesTest, LookupsAnswerOnlyTheirOwnKind)
{
    // Pairs of kind and entity id. Ids are kept in place of instances, because the script slot is
    // overwritten on each pass of the loop below.
    std::vector<std::pair<std::string, int>> made;
    for (const auto& creator : EffectCreators)
    {
        // The slot `made` is reused, so the earlier instances lose their reference while their
        // entities must remain findable by id. The emitter is made without calling Create, so its
        // lookup has to work before it is attached to the world.
        ASSERT_TRUE(Run(std::string("made <- ") + creator.m_create + ";")) << creator.m_class;
        made.emplace_back(creator.m_class, ScriptValue("made.GetId()").GetInt());
    }
    // A static mesh is an entity whose kind has no row in EffectCreators, so no lookup in the loop
    // may accept it.
    auto* mesh = new CEntityStaticMesh();
    mesh->Attach(m_world.Get());
    // The label "mesh" equals none of the class names, so for this id the check below expects the
    // null instance from each class.
    made.emplace_back("mesh", mesh->GetId());
    // Every class is tried with every id: ten classes times eleven ids. All entities are made
    // beforehand, so a lookup that ignores the kind has wrong entities to find.
    for (const auto& creator : EffectCreators)
    {
        const std::string name = creator.m_class;
        for (const auto& [kind, id] : made)
        {
            SCOPED_TRACE(name + " for " + kind);
            const std::string lookup = name + ".GetById(" + std::to_string(id) + ")";
            // IsNull is called on the class with the instance as its argument. That works for the
            // null instance too, where a member method would raise the error tested further down.
            EXPECT_EQ(ScriptValue(name + ".IsNull(" + lookup + ")").GetBool(), kind != name);
            if (kind == name)
            {
                // A lookup that is not null must also give back the entity asked for, which the id
                // proves.
                EXPECT_EQ(ScriptValue(lookup + ".GetId()").GetInt(), id);
            }
        }
        // The null instance has the right script class but no entity behind it, so the call has to
        // end in a script error and not in a native call.
        EXPECT_EQ(Error(name + ".Null().GetId();"), "Invalid Instance Type") << name;
    }
}

TEST_F(EffectEntityClassesTest, CommonRowsReachTheEntity)
{
    // The instances go into root slots because the later Run calls and expressions refer to them
    // by name.
    ASSERT_TRUE(Run("bolt <- CEntityLightning.CreateLightning(); emitter <- "
                    "CEntityParticleEmitter.CreateEmptyEmitter(0); fog <- CEntityFogVolume.CreateFogVolume();"));
    // These native pointers are used to check the script calls from the other side. The one for
    // the fog volume is valid only until the fog is deleted near the end of this test.
    auto* bolt = Entity<CEntityLightning>("bolt");
    auto* fog = Entity<CEntityFogVolume>("fog");
    ASSERT_NE(bolt, nullptr);
    ASSERT_NE(fog, nullptr);

    // The orientation is given W first.
    ASSERT_TRUE(Run("bolt.SetPosition(1, 2, 3); bolt.SetOrientation(0.6, 0.8, 0, 0);"));
    // The rotation (0.6, 0.8, 0, 0) has unit length, as 0.36 + 0.64 = 1, so normalising it would
    // not alter the numbers. Read W first it gives w = 0.6 and x = 0.8; read X first it would give
    // x = 0.6 and y = 0.8, and the checks would fail.
    EXPECT_FLOAT_EQ(bolt->GetLocalPosition().z, 3.0f);
    EXPECT_FLOAT_EQ(bolt->GetLocalRotation().w, 0.6f);
    EXPECT_FLOAT_EQ(bolt->GetLocalRotation().x, 0.8f);
    // Reading the values back through the script shows that the getters use the same order as the
    // setters.
    EXPECT_FLOAT_EQ(ScriptValue("bolt.GetOrientation().W").GetFloat(), 0.6f);
    EXPECT_FLOAT_EQ(ScriptValue("bolt.GetPosition().Y").GetFloat(), 2.0f);

    // SetSquirellId is SetAgent under another name.
    ASSERT_TRUE(Run("bolt.SetSquirellId(7);"));
    // Two different numbers are used, 7 here and 9 below, so the second check cannot pass on the
    // value left by the first call.
    EXPECT_EQ(bolt->GetAgent(), 7);
    ASSERT_TRUE(Run("bolt.SetAgent(9);"));
    EXPECT_EQ(bolt->GetAgent(), 9);

    // Neither effect is a skinned mesh.
    EXPECT_TRUE(ScriptValue("CEntitySkinnedMesh.IsNull(bolt.AsSkinnedMesh())").GetBool());
    EXPECT_TRUE(ScriptValue("CEntitySkinnedMesh.IsNull(emitter.AsSkinnedMesh())").GetBool());

    // A parent is taken only while the world holds it.
    ASSERT_TRUE(Run("cable <- CEntityCable.CreateCable(); cable.SetParent(bolt);"));
    // The native parent pointer is compared with the bolt itself, so a cable attached to some
    // other entity would not pass.
    auto* cable = Entity<CEntityCable>("cable");
    EXPECT_EQ(cable->GetParent(), bolt);
    ASSERT_TRUE(Run("cable.SetParent(CEntity.Null());"));
    // Passing the null instance is how a script detaches an entity: it clears the parent and
    // raises no error.
    EXPECT_EQ(cable->GetParent(), nullptr);

    // Delete and SetTemplate with the null instance or a value of another
    // class touch nothing; with the entity they act.
    const uint32_t entities = m_world->GetEntityTableSize();
    // Run has to succeed as well, so these calls are silently ignored and must not raise a script
    // error. They cover the null instance, an entity of another class, a vector and a plain null.
    ASSERT_TRUE(Run("CEntityLightning.SetTemplate(CEntityLightning.Null(), {}); CEntityLightning.SetTemplate(fog, {});"
                    "CEntityLightning.Delete(CEntityLightning.Null()); CEntityFogVolume.Delete(CPPVec(1, 2, 3));"
                    "CEntityCable.SetTemplate(bolt, {}); CEntityCable.Delete(null);"));
    EXPECT_EQ(bolt->m_lightningsNumber, 1) << "no template reached it";
    EXPECT_EQ(m_world->GetEntityTableSize(), entities);
    // The bolt was handed to the cable class's Delete, so it is looked up again to show that a
    // Delete of the wrong class left it in the world.
    EXPECT_NE(m_world->GetEntity(bolt->GetId()), nullptr);
    // The same call with the right entity has to act, otherwise the checks above would also pass
    // for a SetTemplate that does nothing. The key of the table names the setting it changes.
    ASSERT_TRUE(Run("CEntityLightning.SetTemplate(bolt, { lightningsNumber = 2 });"));
    EXPECT_EQ(bolt->m_lightningsNumber, 2);
    // The id is copied before the delete, since `fog` must not be read afterwards.
    const int fogId = fog->GetId();
    ASSERT_TRUE(Run("CEntityFogVolume.Delete(fog);"));
    EXPECT_EQ(m_world->GetEntity(fogId), nullptr);
    // The script still holds its instance after the entity is gone. Using it has to give the same
    // error as the null instance, not reach the deleted entity.
    EXPECT_EQ(Error("fog.SetDensity(1);"), "Invalid Instance Type");
}

// The same name on several classes reaches each class's own target.
TEST_F(EffectEntityClassesTest, NamesSharedByClassesReachEachClassesOwnTarget)
{
    // The flag is set through the lightning's own method first, so that the call through CEntity
    // below has a value it could wrongly overwrite.
    ASSERT_TRUE(Run("bolt <- CEntityLightning.CreateLightning(); bolt.SetVisibilityEvents(true);"));
    EXPECT_TRUE(Entity<CEntityLightning>("bolt")->m_visibilityEvents);
    // The plain entity's SetVisibilityEvents is the entities manager's.
    ASSERT_TRUE(Run("CEntity.SetVisibilityEvents(bolt, false);"));
    // Still true although false was passed, which shows that CEntity's row of this name does not
    // write the lightning's flag.
    EXPECT_TRUE(Entity<CEntityLightning>("bolt")->m_visibilityEvents);

    // Create rebuilds a cable along its curve; on the Vuriviru class it makes
    // a new entity, also when called through an instance.
    ASSERT_TRUE(Run("curve <- CCurvesManager.CreateCurve3D(32); CCurvesManager.AddNode3D(curve, 0, 0, 0, -1);"
                    "CCurvesManager.AddNode3D(curve, 2, 0, 0, -1); cable <- CEntityCable.CreateCable();"
                    "cable.SetCurve(curve);"));
    auto* cable = Entity<CEntityCable>("cable");
    ASSERT_NE(cable, nullptr);
    // Setting the curve alone builds nothing; the points appear with Create.
    EXPECT_TRUE(cable->m_points.Empty());
    // The script gets the number of segments built. It must be above zero, or the check of the
    // points would say little.
    const int segments = ScriptValue("cable.Create()").GetInt();
    EXPECT_GT(segments, 0);
    // A chain of n segments has n + 1 points, as neighbouring segments share one; a single segment
    // would need two.
    EXPECT_EQ(cable->m_points.Count(), static_cast<uint32_t>(segments) + 1);
    // `v` is only the instance the call goes through. The result `w` has to be another entity,
    // made from the arguments of the second call.
    ASSERT_TRUE(Run("v <- CEntityVuriviru.Create(\"hud\", \"mesh\", \"surface\", true, 2); w <- v.Create(\"a\", \"b\","
                    " \"c\", false, 0);"));
    const int first = ScriptValue("v.GetId()").GetInt();
    const int second = ScriptValue("w.GetId()").GetInt();
    EXPECT_NE(first, second);
    // The mesh name is the second argument, so "b" shows both that the new arguments were used and
    // that the names were not mixed up.
    EXPECT_EQ(std::string(Entity<CEntityVuriviru>("w")->m_meshName.c_str()), "b");

    // SetScale takes three scales on a fog volume and one on a Vuriviru
    // entity; on CEntity it is the entities manager's, which leaves both.
    ASSERT_TRUE(Run("fog <- CEntityFogVolume.CreateFogVolume(); fog.SetScale(1, 2, 3); v.SetScale(4);"
                    "CEntity.SetScale(fog, 9); CEntity.SetScale(v, 9);"));
    // The three scales differ from one another and from the 9 sent through CEntity, so a swapped
    // axis or a write by CEntity's method would show.
    const Vec3 fogScale = Entity<CEntityFogVolume>("fog")->m_scale;
    EXPECT_EQ(std::vector<float>({fogScale.x, fogScale.y, fogScale.z}), std::vector<float>({1.0f, 2.0f, 3.0f}));
    // It stays at the 4 set by the class's own method; the later 9 through CEntity does not reach
    // it.
    EXPECT_FLOAT_EQ(Entity<CEntityVuriviru>("v")->m_scale, 4.0f);

    // An emitter enters the world only on Create.
    ASSERT_TRUE(Run("emitter <- CEntityParticleEmitter.CreateEmptyEmitter(1);"));
    auto* emitter = Entity<CEntityParticleEmitter>("emitter");
    ASSERT_NE(emitter, nullptr);
    EXPECT_FALSE(emitter->IsAttached());
    // The argument of CreateEmptyEmitter is stored as this level, already before the emitter is
    // attached.
    EXPECT_EQ(emitter->m_alwaysVisibleLevel, 1);
    ASSERT_TRUE(Run("emitter.Create();"));
    EXPECT_TRUE(emitter->IsAttached());
    EXPECT_NE(emitter->m_particleData, nullptr) << "its records exist";
}

// The effects' own operations reach the effect with every argument.
TEST_F(EffectEntityClassesTest, EffectOperationsReachTheEffect)
{
    ASSERT_TRUE(Run("bolt <- CEntityLightning.CreateLightning(); emitter <- "
                    "CEntityParticleEmitter.CreateEmptyEmitter(0); flare <- CEntityFlare.CreateFlare(0, 1.0);"
                    "rain <- CEntityRainBox.CreateRainBox(); v <- CEntityVuriviru.Create(\"hud\", \"m\", \"s\","
                    " false, 0);"));
    // The rain box's: a texture of no file here leaves none, as an empty name
    // does (the references are the rain box tests' own).
    auto* rain = Entity<CEntityRainBox>("rain");
    // Setting a texture that cannot be found is no script error. Both calls end with a null
    // texture, so neither leaves a half-made one behind.
    ASSERT_TRUE(Run("rain.SetFallTexture(\"fx/rain.dds\"); rain.SetSplashTexture(\"\");"));
    EXPECT_EQ(rain->m_fallTexture, nullptr);
    EXPECT_EQ(rain->m_splashTexture, nullptr);
    // The lightning's: built from its settings, its path moved, its curve
    // taken only when it is a 3D curve.
    auto* bolt = Entity<CEntityLightning>("bolt");
    // The number of lightnings, the segment length and the first end are set before Create, which
    // builds from them. The end is moved afterwards without another Create, to test that nodes
    // already built follow. SetCurve is given an id that is no 3D curve, so both curve
    // notifications run with m_curve unset and must still return without an error.
    ASSERT_TRUE(Run("bolt.SetLightningsNumber(2); bolt.SetSegmentLength(1); bolt.SetEndPosition(4, 0, 0);"
                    "bolt.Create(); bolt.SetEndPosition(1, 2, 3); bolt.SetCurve(3); bolt.CurveChanged();"
                    "bolt.BaseCurveChanged();"));
    EXPECT_FLOAT_EQ(bolt->m_endPosition.y, 2.0f);
    // This is an ASSERT because the next lines index the second lightning, which would be out of
    // range if fewer were built.
    ASSERT_EQ(bolt->m_lightnings.Count(), 2u);
    EXPECT_EQ(bolt->m_lightnings[1]->m_nodes.Count(), 7u) << "6 units of path, a node a unit";
    // Index 6 is the last of the seven nodes. Its rest point takes the y of the new end (1, 2, 3),
    // where the end used for Create had y = 0.
    EXPECT_FLOAT_EQ(bolt->m_lightnings[1]->m_nodes[6].m_restPoint.y, 2.0f) << "the end moved";
    EXPECT_FALSE(bolt->m_curve) << "no 3D curve under id 3";

    // The flare's setters reach the flare whole.
    ASSERT_TRUE(Run("flare.SetParams(1, 1, 90, 0, true, 2, 8);"
                    "flare.SetVolumetricNoiseParams(1, 1, 1, 1, 10, 20, true, true);"
                    "flare.SetLensFlareParams(\"sun\", 0.5);"));
    const auto* flare = Entity<CEntityFlare>("flare");
    // Scripts give the angle in degrees and the flare keeps radians: 90 * pi / 180 = 1.5707964.
    EXPECT_FLOAT_EQ(flare->m_rotation, 1.5707964f);
    // The last argument of SetParams arrives here unchanged, so a shifted argument list would be
    // noticed.
    EXPECT_EQ(flare->m_occlusionSize, 8u);
    EXPECT_FLOAT_EQ(flare->m_softness, 0.25f);
    // The settings land in entry 1 of m_noise, and the two closing true arguments become its
    // flags.
    EXPECT_TRUE(flare->m_noise[1].m_additive);
    EXPECT_TRUE(flare->m_noise[1].m_randomStart);
    EXPECT_STREQ(flare->m_lensFlareName.c_str(), "sun");
    // The name is kept even though no flare is registered under it, but the intensity of 0.5 is
    // not taken. A script that names an unknown flare therefore gets no error and no lens flare
    // brightness.
    EXPECT_EQ(flare->m_lensFlareIntensity, 0.0f) << "no definition of that name";

    // The emitter's operations reach it with every argument: the visible
    // flag, the specular and physics settings, the line of particles (from
    // (0, 0, 0) to (10, 0, 0) a unit apart, the newest a tenth of the way
    // from the end) and a light's front colour times its intensity.
    ASSERT_TRUE(Run("emitter.Create(); emitter.SetVisible(false); emitter.SetSpecular(2, 30, 1, 0.5, 0, true);"
                    "emitter.SetPhysics(0.5); emitter.SetParticlesMax(3); emitter.SetTrailSegmentLength(1);"
                    "emitter.SetSpeedMultiplier(0); emitter.SetAcceleration(0, 0, 0);"
                    "emitter.SpawnParticlesOnLine(1, 0, 0, 0, 10, 0, 0, 0, 0, 0, 1);"
                    "emitter.SetLight(1, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 2, 45, 90);"));
    const auto* emitter = Entity<CEntityParticleEmitter>("emitter");
    EXPECT_FALSE(emitter->IsVisible());
    // The first argument scales the colour that follows the exponent: 2 * (1, 0.5, 0) = (2, 1, 0).
    EXPECT_EQ(emitter->m_specularColor, Vec3(2.0f, 1.0f, 0.0f));
    EXPECT_EQ(emitter->m_specularExponent, 30.0f);
    EXPECT_TRUE(emitter->m_specularFollowLight);
    EXPECT_EQ(emitter->m_physicsFraction, 0.5f);
    // The line has room for more particles at one unit apart, but SetParticlesMax(3) caps how many
    // are alive. An exact count is needed before the particle at index 2 is read.
    ASSERT_EQ(emitter->m_particlesAlive, 3);
    // Index 2 is the newest of the three, at x = 9 on the line that ends at x = 10. Speed and
    // acceleration were set to zero beforehand so that no movement shifts this position.
    EXPECT_NEAR(emitter->At(2).m_position.x, 9.0f, 1e-4f);
    // The colours are stored already multiplied by the intensity of 2: the front red becomes 0.1 *
    // 2 = 0.2, and the back blue below 0.6 * 2 = 1.2. Checking the first and the last component
    // covers both ends of the six colour arguments.
    EXPECT_NEAR(emitter->m_lightFront[1].x, 0.2f, 1e-6f);
    EXPECT_NEAR(emitter->m_lightBack[1].z, 1.2f, 1e-6f);

    // The Vuriviru entity without its object plays nothing, without its
    // mesh draws on none; its sort groups.
    EXPECT_EQ(ScriptValue("v.Start()").GetInt(), -1);
    // Failure is told by the result, -1 for the starting calls and false for Stop, so a script can
    // go on without catching an error.
    EXPECT_EQ(ScriptValue("v.StartBlended(0.5, true)").GetInt(), -1);
    EXPECT_FALSE(ScriptValue("v.Stop()").GetBool());
    const auto* vuriviru = Entity<CEntityVuriviru>("v");
    ASSERT_TRUE(Run("v.SetRenderOnMesh(true);"));
    EXPECT_FALSE(vuriviru->m_renderOnMesh) << "without its mesh the screen stays a flat quad";
    // The rows run in this order on one entity. Default comes last, when the group is 28, so its
    // 27 must come from the call and not from the entity's first state. For the weapon calls the
    // expected group is 27 plus the argument: 27 + 2 = 29 and 27 + 1 = 28.
    const struct
    {
        const char* m_call;
        uint32_t m_group;
    } groups[] = {{"v.SetSortGroupDecal()", 20},
                  {"v.SetSortGroupOnTop()", 32},
                  {"v.SetSortGroupWeapon(2)", 29},
                  {"v.SetSortGroupWeapon(1)", 28},
                  {"v.SetSortGroupDefault()", 27}};
    for (const auto& row : groups)
    {
        ASSERT_TRUE(Run(std::string(row.m_call) + ";"));
        // The group is cast to a plain number so that it can be compared with the table and
        // printed when the check fails.
        EXPECT_EQ(static_cast<uint32_t>(vuriviru->m_sortGroup), row.m_group) << row.m_call;
    }

    // The mirror's and the occluder's own methods.
    ASSERT_TRUE(Run("mirror <- CEntityMirror.CreateMirror(); mirror.SetColorMultiplier(0.5);"
                    "occluder <- CEntityOccluder.CreateOccluder(); local c = occluder.AddConvex();"
                    "occluder.AddVertex(c, 0, 0, 0); occluder.Rebuild(\"door\");"));
    EXPECT_FLOAT_EQ(Entity<CEntityMirror>("mirror")->GetColorMultiplier(), 0.5f);
    // The convex index from AddConvex is a script local, so adding the vertex and rebuilding had
    // to happen in that same Run. The convex must still be there after Rebuild.
    EXPECT_EQ(Entity<CEntityOccluder>("occluder")->m_convexes.Count(), 1u);
}

// A random direction of the cone, from the class itself: a unit vector
// tilted from the axis by an angle of the range.
TEST_F(EffectEntityClassesTest, RandomDirectionOfTheConeFromTheClass)
{
    // The direction is random, so one draw could lie in the range by chance; twenty make a wrong
    // range likely to show.
    for (int draw = 0; draw < 20; ++draw)
    {
        // The axis has length 2 on purpose: a result scaled by it would fail the unit length
        // check. The vector is stored in a slot first, because calling the method once per
        // component would mix three different draws.
        ASSERT_TRUE(Run("d <- CEntityLightning.GetRandFromCone(0, 0, 2, 0.5, 0.6);"));
        const Vec3 d(ScriptValue("d.X").GetFloat(), ScriptValue("d.Y").GetFloat(), ScriptValue("d.Z").GetFloat());
        EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);
        // The axis points along +z, so for a unit vector z is the cosine of the tilt. Here z
        // should lie between cos 0.6 = 0.825 and cos 0.5 = 0.878. The clamp is needed because
        // rounding can push z slightly past 1, for which acos gives NaN.
        const float angle = std::acos(std::clamp(d.z, -1.0f, 1.0f));
        // The small slack on both limits absorbs float rounding in the direction and in acos.
        EXPECT_GE(angle, 0.5f - 1e-4f);
        EXPECT_LE(angle, 0.6f + 1e-4f);
    }
}

// The lens flare's texture names without folder and extension, the graph's
// first, those without a texture skipped; an unknown name appends nothing.
TEST_F(EffectEntityClassesTest, LensFlareTextureNamesAreAppended)
{
    // The elements are handed to the graph and the graph to the manager, and the test deletes none
    // of them itself. The manager is shut down in TearDown.
    auto* ring = new CLensFlareElement();
    ring->m_customTexture = "data/textures/fx/flare_ring.dds";
    auto* streak = new CLensFlareElementStatic();
    // This path uses a backslash and another extension, so the stripping of the folder has to
    // handle both separators and cannot rely on ".dds".
    streak->m_customTexture = "fx\\streak.png";
    auto* sun = new CLensFlareGraph();
    sun->m_texture = "data/textures/fx/sun_core.dds";
    sun->m_blocks.PushBack(ring);
    // An element without a texture is put between the two others, to show that it leaves no empty
    // name and does not end the walk over the blocks.
    sun->m_blocks.PushBack(new CLensFlareElement());
    sun->m_blocks.PushBack(streak);
    GLensFlareManager.AddFlare("sun", sun);

    // The arrays are filled in place and start with one entry, so a method that cleared or
    // replaced the array would lose "kept".
    ASSERT_TRUE(Run("names <- [\"kept\"]; CEntityFlare.GetLensFlareTextureArray(\"sun\", names);"
                    "other <- [\"kept\"]; CEntityFlare.GetLensFlareTextureArray(\"moon\", other);"));
    // One entry from before, one from the graph and two from its three blocks make four.
    EXPECT_EQ(ScriptValue("names.len()").GetInt(), 4);
    // The names are joined so that one comparison checks their order as well: the old entry, the
    // graph's own texture, then the blocks in the order they were pushed.
    EXPECT_EQ(
        std::string(
            ScriptValue("names[0] + \",\" + names[1] + \",\" + names[2] + \",\" + names[3]").GetStringEx().c_str()),
        "kept,sun_core,flare_ring,streak");
    // For the unknown name the array keeps its single entry, and the Run above succeeded, so this
    // case is no script error.
    EXPECT_EQ(ScriptValue("other.len()").GetInt(), 1);
}
} // namespace
