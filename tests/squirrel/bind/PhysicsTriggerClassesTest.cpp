// The script classes of forces, breaks, physics systems, triggers, water,
// phantoms, steering and custom behaviours: each holds exactly its methods
// in registration order, a derived class's own rows replace the inherited
// ones, and the constructors, views and static rows behave as scripts rely
// on.
#include "engine/movement/MoveAgent.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/physics/ForceInfo.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/world/AreaTrigger.h"
#include "squirrel/bind/AgentManager.h"
#include "tests/squirrel/bind/ScriptClassesFixture.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using PhysicsTriggerClassesTest = ScriptClassesTest;

// The expected methods of each class. They are compared as whole lists, so adding, renaming or
// moving a registration means the same change here. "constructor" appears just for the classes
// that register one themselves.
const SScriptClassMethods Classes[] = {
    {"CSteeringAgent",
     {"IsNull", "SetPathWeight", "CheckTargetReachable", "SetConstant", "GetTurningState", "ResetMovement",
      "OnExternalScriptCompleted", "EnableMetaconnections", "DontUseAnimturnOnMove", "DisableMetaconnections",
      "GetPathDistanceToTarget"}},
    {"CForceInfo",
     {"constructor", "Serialize", "Deserialize", "MultiplyForce", "GetEntity", "ForceHitEntity", "GetBoneHit",
      "GetHitPos", "GetRange", "GetForceValue", "GetForce", "SetForce"}},
    {"CBreakInfo", {"constructor", "IsSuccess", "ChangedSomething", "IsParentEntityDestroyed", "NewEntitiesIndex"}},
    {"CPhysicsSystemController",
     {"constructor",
      "Null",
      "IsNull",
      "ApplyForce",
      "Break",
      "BreakPassive",
      "IsDead",
      "GetEntity",
      "GetEntityIndexByName",
      "GetEntityNameById",
      "GetEntityNameByIndex",
      "IsBoundingBoxCornerVisible",
      "NearestBoundingBoxBorder",
      "BoundingBoxSelected",
      "GetCenterOfBoundingBox",
      "GetRootEntity",
      "GetEntitiesCount",
      "InitializePhysicSystem",
      "CreateSkeleton",
      "GetSkeleton",
      "PlayAnimation",
      "PlayCustomAnimationFile",
      "IsAnimationPlaying",
      "SetAnimationSpeed",
      "GetAnimationLength",
      "GetAnimationProgress",
      "EnableAnimation",
      "IsCustomAnimationRunning",
      "Serialize",
      "Deserialize",
      "UpdateCollisionGroup",
      "SetVelocity",
      "GetVelocity",
      "SetMaxVelocity",
      "GetMaxVelocity",
      "SetAngularVelocity",
      "GetAngularVelocity",
      "HasSurfaceVelocity",
      "GetSurfaceVelocity",
      "SetOwner",
      "HistoryBreaksCount",
      "HistoryBreakParentIdx",
      "HistoryBreakChildIdx",
      "HistoryPush",
      "DestroySubMesh",
      "ManualDissolve",
      "GetSystemInfo",
      "AttachToWorld",
      "DetachFromWorld",
      "TrackConstraints",
      "TrackRotation",
      "Pin",
      "PinEntity",
      "EnableDynamicAnimation",
      "DynamicAnimationPrepare",
      "DynamicAnimationCleanup",
      "DynamicAnimationBreak",
      "DisableAnimationOnEntity",
      "SerializeAnimationState",
      "DeserializeAnimationState",
      "GetAttachmentPosition",
      "GetAttachmentOrientation",
      "SetCollisionInfo",
      "SetGravity",
      "SetPhysProperties",
      "DissolveSubMeshes",
      "ScheduleForDeletion",
      "CreatePhysicMeshFromAttachment",
      "IsEntityDeletionDelayed"}},
    {"CTriggerZone",
     {"CreateNew",
      "Destroy",
      "GetById",
      "GetAreaTriggerByScriptId",
      "IsNull",
      "EffectPhysicsObjects",
      "PostConstruction",
      "IsInside",
      "CalculateNearestPoint",
      "CalculateRandomPoint",
      "ComputePoint",
      "SetHeight",
      "Move",
      "GetId",
      "GetAgentId",
      "PointDistance",
      "PointDistance2D",
      "SetFlags",
      "SetGroupId",
      "AsMoveable",
      "GetObjectsInsideCount",
      "GetObjectInside",
      "UpdateObjectsInside",
      "SpawnOccluder"}},
    {"CPhysicsWater",
     {"CreatePhantom", "DestroyPhantom", "GetPhantom", "SetTransform", "SetEnabled", "GetId", "SetDensity", "SetFlow"}},
    {"CCollisionPhantom",
     {"Phantom_CreateFromAttachment", "Phantom_Create_FromBone", "Phantom_CreateDisc", "Phantom_CreateBox",
      "Phantom_UpdateAndCheckCollision", "Phantom_UpdateAndCheckCollisionsAt",
      "Phantom_UpdateAndCheckCollision_FromBone", "Phantom_Remove"}},
};

// Derived classes: the base and the rows each registers itself.
const struct
{
    const char* m_class;
    const char* m_base;
    // Lists new rows and replacements of inherited rows alike; the test tells them apart by
    // looking each name up in the base.
    std::vector<std::string> m_own;
} Derived[] = {
    {"CMoveableTriggerZone",
     "CTriggerZone",
     {"IsNull", "AsMoveable", "ComputePoint", "SetPosition", "SetOrientation", "SetTransformation"}},
    {"CBehaviorCustom",
     "CBehavior",
     {"IsNull", "SetCustomFunction", "ApplyForce", "MoveInLocalSpace", "MoveTo", "RotateTo", "Rotate",
      "SetUpdateable"}},
};

TEST_F(PhysicsTriggerClassesTest, EachClassHoldsExactlyItsMembersInOrder)
{
    for (const SScriptClassMethods& c : Classes)
    {
        SCOPED_TRACE(c.m_class);
        EXPECT_EQ(ScriptClassMembers(c.m_class, EScriptMember::Method), c.m_methods);
        // CForceInfo is the one class in the table with a script variable. The others have to show
        // an empty list, so a variable added to one of them fails here too.
        const bool record = std::string(c.m_class) == "CForceInfo";
        EXPECT_EQ(ScriptClassMembers(c.m_class, EScriptMember::Variable),
                  record ? std::vector<std::string>{"m_type"} : std::vector<std::string>{});
    }
    for (const auto& c : Derived)
    {
        SCOPED_TRACE(c.m_class);
        // The inherited part is read from the live base class, not from the table above, because
        // CBehavior has no entry there. An empty answer stops the test, since every lookup below
        // would then miss.
        std::vector<std::string> expected = ScriptClassMembers(c.m_base, EScriptMember::Method);
        ASSERT_FALSE(expected.empty());
        // A separate copy, so that the lookups see inherited names only while the expected list
        // grows.
        const std::vector<std::string> base = expected;
        // A replaced row keeps the place it has in the base, and a new one goes to the end. For
        // CMoveableTriggerZone, IsNull, AsMoveable and ComputePoint stay where CTriggerZone has
        // them and the three setters follow, which makes 24 + 3 = 27 methods.
        for (const std::string& own : c.m_own)
            if (std::find(base.begin(), base.end(), own) == base.end())
                expected.push_back(own);
        EXPECT_EQ(ScriptClassMembers(c.m_class, EScriptMember::Method), expected);
        // The list of names cannot show whether a row was replaced or merely inherited. Comparing
        // the two functions in script can: an inherited row would be the very same function as the
        // base's.
        for (const std::string& name : c.m_own)
            if (std::find(base.begin(), base.end(), name) != base.end())
            {
                EXPECT_FALSE(
                    ScriptValue(std::string(c.m_class) + "." + name + " == " + c.m_base + "." + name).GetBool())
                    << name << " is the class's own row";
            }
    }
}

TEST_F(PhysicsTriggerClassesTest, TheForceConstructorTakesItsCountsOfArgumentsOnly)
{
    struct SCase
    {
        const char* m_arguments;
        bool m_made;
    };
    // Accepted are 0, 4 and 7 to 11 arguments. The refused cases sit in the gaps, such as 3 and 5,
    // and just past the end at 12.
    const SCase cases[] = {
        {"", true},
        {"1, 0, 0, 10", true},
        {"1, 0, 0, 10, 1, 2, 3", true},
        {"1, 0, 0, 10, 1, 2, 3, null", true},
        {"1, 0, 0, 10, 1, 2, 3, null, 4", true},
        {"1, 0, 0, 10, 1, 2, 3, null, 4, 5", true},
        {"1, 0, 0, 10, 1, 2, 3, null, 4, 5, 6.5", true},
        {"1", false},
        {"1, 0, 0", false},
        {"1, 0, 0, 10, 1", false},
        {"1, 0, 0, 10, 1, 2", false},
        {"1, 0, 0, 10, 1, 2, 3, null, 4, 5, 6.5, 7", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_arguments);
        // Error gives an empty string when the script runs without one, so a single comparison
        // covers both outcomes.
        EXPECT_EQ(Error("::f <- CForceInfo(" + std::string(c.m_arguments) + ");"),
                  c.m_made ? "" : "Invalid CForceInfo Constructor arguments");
    }
    // The defaults, and the members the counts set.
    ASSERT_TRUE(Run("::f <- CForceInfo();"));
    // Unset members have marked values, not zeros: -1 for range and bone, and a null entity. Type
    // 2 is what the constructor without arguments picks.
    EXPECT_EQ(ScriptValue("::f.m_type").GetInt(), 2);
    EXPECT_FLOAT_EQ(ScriptValue("::f.GetRange()").GetFloat(), -1.0f);
    EXPECT_EQ(ScriptValue("::f.GetBoneHit()").GetInt(), -1);
    EXPECT_TRUE(ScriptValue("CEntity.IsNull(::f.GetEntity())").GetBool());
    // The first argument is the type and the next three are the force vector, so this is (0, 0,
    // 10), whose value is its length, 10.
    ASSERT_TRUE(Run("::f <- CForceInfo(1, 0, 0, 10);"));
    EXPECT_EQ(ScriptValue("::f.m_type").GetInt(), 1);
    EXPECT_FLOAT_EQ(ScriptValue("::f.GetForceValue()").GetFloat(), 10.0f);
    // The longest form, with a different number in each slot that is checked, so that swapped
    // arguments show up: type 0, force (1, 0, 0), position (7, 8, 9), no entity, bone 2, child 5,
    // range 3.5.
    ASSERT_TRUE(Run("::f <- CForceInfo(0, 1, 0, 0, 7, 8, 9, null, 2, 5, 3.5);"));
    const CForceInfo* force = NativeOf<CForceInfo>("::f");
    ASSERT_NE(force, nullptr);
    EXPECT_EQ(force->m_boneHit, 2);
    EXPECT_EQ(force->m_childIndex, 5);
    EXPECT_FLOAT_EQ(force->m_fRange, 3.5f);
    EXPECT_FLOAT_EQ(force->m_pos.z, 9.0f);
}

// GetForce and GetHitPos give CPPVec views of the record's own vectors, which
// keep the record alive after its instance is gone.
TEST_F(PhysicsTriggerClassesTest, ForceVectorsAreViewsOfTheRecord)
{
    // The force starts as (1, 2, 2). Writing X = 4 through the view and then halving the record
    // gives (2, 1, 1), so the native side sees the script's write and the view sees the native
    // change.
    ASSERT_TRUE(Run("::f <- CForceInfo(1, 1, 2, 2); ::v <- ::f.GetForce(); ::v.X = 4; ::f.MultiplyForce(0.5);"
                    "::p <- ::f.GetHitPos(); ::p.Z = 3;"));
    EXPECT_TRUE(ScriptValue("::v instanceof CPPVec").GetBool());
    const CForceInfo* force = NativeOf<CForceInfo>("::f");
    ASSERT_NE(force, nullptr);
    EXPECT_FLOAT_EQ(force->m_dir.x, 2.0f);
    EXPECT_FLOAT_EQ(force->m_dir.y, 1.0f);
    EXPECT_FLOAT_EQ(ScriptValue("::v.X").GetFloat(), 2.0f);
    EXPECT_FLOAT_EQ(force->m_pos.z, 3.0f);
    // The record outlives its instance while a view holds it.
    ASSERT_TRUE(Run("::f = null; ::v.Y = 7;"));
    // Y was written after the instance had gone and Z before it, so 7 + 3 = 10 shows that both
    // views still reach live memory. The native pointer above is not used from here on.
    EXPECT_FLOAT_EQ(ScriptValue("::v.Y + ::p.Z").GetFloat(), 10.0f);
    ASSERT_TRUE(Run("::v = null; ::p = null;"));
}

TEST_F(PhysicsTriggerClassesTest, BreaksGiveRecordsOfTheirOwn)
{
    ASSERT_TRUE(Run("::b <- CBreakInfo();"));
    // Joined into one string, so that one comparison covers the three defaults of a fresh record,
    // -1 being its entity index.
    EXPECT_EQ(
        ScriptValue("::b.IsSuccess() + \" \" + ::b.ChangedSomething() + \" \" + ::b.NewEntitiesIndex()").GetStringEx(),
        "false false -1");
    // Both results stay in the root table until the comparison is done. If the first were released
    // before the second was made, the allocator could reuse its address and the pointers would
    // prove nothing.
    ASSERT_TRUE(Run("::c <- CPhysicsSystemController(7); local f = CForceInfo(1, 0, 0, 1);"
                    "::a <- ::c.Break(f, false, false); ::b <- ::c.Break(f, true, true);"));
    const auto* a = NativeOf<CPhysicsSystemController::CBreakInfo>("::a");
    const auto* b = NativeOf<CPhysicsSystemController::CBreakInfo>("::b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_FALSE(ScriptValue("::a.IsSuccess()").GetBool());
    // Lets go of the controller and its records here, so that they do not stay in the root table
    // after the test.
    ASSERT_TRUE(Run("::a = null; ::b = null; ::c = null;"));
}

TEST_F(PhysicsTriggerClassesTest, StaticRowsWorkOnTheClassObject)
{
    CWarningLog log;
    // Called on the class itself with no instance made first. The null entity and plain null are
    // both accepted as arguments.
    EXPECT_FALSE(ScriptValue("CPhysicsSystemController.HasSurfaceVelocity(CEntity.Null())").GetBool());
    EXPECT_TRUE(ScriptValue("CPhysicsSystemController.GetSurfaceVelocity(null) instanceof CPPVec").GetBool());
    EXPECT_TRUE(ScriptValue("CPhysicsSystemController.IsNull(CPhysicsSystemController.Null())").GetBool());
    EXPECT_FALSE(ScriptValue("CPhysicsSystemController.IsNull(CPhysicsSystemController(8))").GetBool());
    // Null() does give an instance, one that IsNull recognises but that member rows refuse with a
    // script error.
    EXPECT_EQ(Error("CPhysicsSystemController.Null().IsDead();"), "Invalid Instance Type");
    // In contrast to the member row above, these static rows accept null and return without an
    // error.
    EXPECT_EQ(Error("CPhysicsSystemController.AttachToWorld(null); CPhysicsSystemController.DissolveSubMeshes(null);"
                    "CPhysicsSystemController.ScheduleForDeletion(null, true);"),
              "");
}

TEST_F(PhysicsTriggerClassesTest, ZonesAnswerByTheirOwnKind)
{
    ASSERT_TRUE(Run("::z <- CTriggerZone.CreateNew(ETriggerType.DEFAULT, 91);"
                    "::m <- CTriggerZone.CreateNew(ETriggerType.MOVEABLE, 92).AsMoveable();"));
    ASSERT_NE(NativeOf<CAreaTrigger>("::z"), nullptr);
    // On a plain zone AsMoveable still gives an instance, just an empty one: the second IsNull is
    // called on it as a member, which plain script null would not allow.
    EXPECT_TRUE(ScriptValue("CTriggerZone.IsNull(::z.AsMoveable()) && ::z.AsMoveable().IsNull()").GetBool());
    EXPECT_TRUE(ScriptValue("::m instanceof CMoveableTriggerZone && !::m.IsNull()").GetBool());
    // The conversion hands out the same native zone, so changes made through either instance act
    // on one object.
    EXPECT_EQ(NativeOf<CAreaTrigger>("::m.AsMoveable()"), NativeOf<CAreaTrigger>("::m"));
    // ComputePoint: one vector on a moveable zone, position, rotation and
    // corner on a plain one.
    ASSERT_TRUE(Run("::z.ComputePoint(CPPVec(0, 0, 0), CPPQuat(1, 0, 0, 0), CPPVec(4, 0, 0));"
                    "::m.ComputePoint(CPPVec(1, 0, 0));"));
    // The moveable class's own row replaces the inherited one and does not overload it, so the
    // plain zone's three arguments are an error here. The wording of the error is left open.
    EXPECT_EQ(Error("::m.ComputePoint(CPPVec(0, 0, 0), CPPQuat(1, 0, 0, 0), CPPVec(4, 0, 0));").empty(), false);
    EXPECT_TRUE(ScriptValue("::z.CalculateNearestPoint(5, 1) instanceof CPPVec").GetBool());
    // EffectPhysicsObjects takes the script value first and the zone second.
    EXPECT_EQ(Error("CTriggerZone.EffectPhysicsObjects(function(...) {}, ::z);"), "");
    // Instances kept past Destroy hold nothing: every row refuses them and
    // nothing reaches the freed zone.
    ASSERT_TRUE(Run("CTriggerZone.Destroy(::z.GetId()); CTriggerZone.Destroy(::m.GetId());"));
    // Asking whether an instance is empty has to keep working after Destroy, both as a static call
    // and as a member, since scripts have no other way shown here to find out before calling a
    // row.
    EXPECT_TRUE(ScriptValue("CTriggerZone.IsNull(::z) && ::z.IsNull() && ::m.IsNull()").GetBool());
    // Covers rows of the base class and of the derived one, with arguments that would be valid on
    // a living zone, so the refusal can come only from the emptied instance.
    for (const char* call : {"::z.GetId();", "::z.SetHeight(1.0);",
                             "::z.ComputePoint(CPPVec(0, 0, 0), CPPQuat(1, 0, "
                             "0, 0), CPPVec(1, 0, 0));",
                             "::m.SetPosition(1, 2, 3);", "::m.ComputePoint(CPPVec(1, 0, 0));"})
        EXPECT_EQ(Error(call), "Invalid Instance Type") << call;
    // The static row differs from the member rows: given an emptied zone it returns quietly
    // instead of raising an error.
    EXPECT_EQ(Error("CTriggerZone.EffectPhysicsObjects(function(...) {}, ::z);"), "");
    ASSERT_TRUE(Run("::z = null; ::m = null;"));
}
// Agents made by script in a world of their own; they go before it.
class ScriptAgentClassesTest : public ScriptClassesTest
{
protected:
    void TearDown() override
    {
        // The agents have to go first. The world is a member of the fixture and is destroyed with
        // it, after TearDown, so it is still there when they are deleted.
        SquirrelBind::CAgentManager::DeleteScriptAgents();
        ScriptClassesTest::TearDown();
    }

    CTestWorld m_world;
};

// The path data's rows act on the steering agent's own path data.
TEST_F(ScriptAgentClassesTest, SteeringRowsReachTheAgentsPathData)
{
    ASSERT_TRUE(Run("CAgent.Add2World(CAgent.Create(31, 5), 0, 0, 0);"
                    "::s <- CAgent.GetById(31).GetCreatureBehavior().GetSteeringAgent();"));
    // The cast gives null if the agent had some other behaviour. Type 5, passed to Create, is what
    // yields an NPC behaviour here, while the test below uses 8 for a custom one.
    auto* npc = dynamic_cast<CNPCMoveBehavior*>(GWorld->GetAgent(31)->GetBehavior());
    ASSERT_NE(npc, nullptr);
    // A reference into the agent's own data, so it sees each script change at once, but it must
    // not be read after the agent is deleted below.
    const PathLib::CPathfindData& path = npc->GetSteeringAgent().GetPathData();
    ASSERT_TRUE(Run("::s.SetPathWeight(3.5); ::s.EnableMetaconnections();"));
    EXPECT_EQ(path.m_pathWeight, 3.5f);
    EXPECT_TRUE(path.m_metaconnectionsEnabled);
    // For OnExternalScriptCompleted the check is just that the script runs through; the flag
    // belongs to DisableMetaconnections.
    ASSERT_TRUE(Run("::s.DisableMetaconnections(); ::s.OnExternalScriptCompleted();"));
    EXPECT_FALSE(path.m_metaconnectionsEnabled);
    EXPECT_FLOAT_EQ(ScriptValue("::s.GetPathDistanceToTarget()").GetFloat(), 0.0f) << "no path";
    // Compared with the native getter and not with a fixed number, so the check holds whatever
    // state the agent starts in.
    EXPECT_FLOAT_EQ(ScriptValue("::s.GetTurningState()").GetFloat(), npc->GetSteeringAgent().GetTurningState());
    // The steering agent goes with its agent.
    ASSERT_TRUE(Run("CAgent.Delete(CAgent.GetById(31));"));
    // ::s is still set in script but has lost its object, so IsNull answers true and member rows
    // raise an error instead of touching the deleted agent.
    EXPECT_TRUE(ScriptValue("CSteeringAgent.IsNull(::s)").GetBool());
    EXPECT_EQ(Error("::s.SetPathWeight(1.0);"), "Invalid Instance Type");
}

// The custom behaviour keeps the base's empty ApplyForce.
TEST_F(ScriptAgentClassesTest, ApplyForceOnACustomBehaviourChangesNothing)
{
    ASSERT_TRUE(Run("CAgent.Add2World(CAgent.Create(32, 8), 1, 2, 0);"
                    "::c <- CAgent.GetById(32).GetCustomBehavior();"));
    ASSERT_TRUE(ScriptValue("::c instanceof CBehaviorCustom && !CBehaviorCustom.IsNull(::c)").GetBool());
    // Taken as a copy. A reference could follow the agent and would make the comparison below true
    // in any case.
    const Vec3 before = GWorld->GetAgent(32)->GetPosition();
    // The force is (500, 0, 0), large enough for a response to stand out, and the position has to
    // stay exactly equal, with no tolerance.
    EXPECT_EQ(Error("::c.ApplyForce(CForceInfo(0, 500, 0, 0), true, 1);"), "");
    EXPECT_EQ(GWorld->GetAgent(32)->GetPosition(), before);
}
} // namespace
