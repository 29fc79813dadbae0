// The agent and behaviour script classes as scripts see them: each holds
// exactly its rows in order, a derived behaviour class's own rows replacing
// the inherited ones; the agent's position is a live view, its centre of
// mass a copy, its rotation W first; behaviour getters answer by kind and
// the virtual rows reach the behaviour's own override.
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "squirrel/bind/AgentManager.h"
#include "tests/squirrel/bind/ScriptClassesFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The behaviour types of the spawn table that the tests use.
constexpr unsigned PlayerType = 3;
constexpr unsigned NPCType = 5;
constexpr unsigned FlyerType = 257;

class AgentClassesTest : public ScriptClassesTest
{
protected:
    void TearDown() override
    {
        SquirrelBind::CAgentManager::DeleteScriptAgents();
        ScriptClassesTest::TearDown();
    }
    // An agent of the type in the world at (1, 2, 3), as the root-table slot
    // name.
    static CMoveAgent* Agent(const std::string& name, int id, unsigned type)
    {
        EXPECT_TRUE(Run("::" + name + " <- CAgent.Create(" + std::to_string(id) + ", " + std::to_string(type) +
                        "); CAgent.Add2World(::" + name + ", 1, 2, 3);"));
        return GWorld->GetAgent(id);
    }

    CTestWorld m_world;
};

const SScriptClassMethods AgentClasses[] = {
    {"CAgent",
     {"Null",
      "IsNull",
      "SetHeight",
      "GetHeight",
      "SetCollisionVerticalOffset",
      "SetMaxForce",
      "GetId",
      "OnSpawn",
      "GetEntity",
      "SetPosition",
      "SetOrientation",
      "GetPosition",
      "GetOrientation",
      "GetYawOrientation",
      "GetPitchOrientation",
      "GetCenterOfMass",
      "GetBehavior",
      "ChangeBehavior",
      "GetBehaviorType",
      "SetDead",
      "StopVO",
      "PlayVO",
      "PlayVOAtPos",
      "GetVOSoundName",
      "SetSoundSet",
      "SetSoundOcclusion",
      "GetCreatureBehavior",
      "GetCustomBehavior",
      "GetFlyerBehavior",
      "ControlEntity",
      "ChangeId",
      "SetUseable",
      "SetPickable",
      "SetNonPickable",
      "SetContinuosMovement",
      "SetParented",
      "GetCollisionFlags",
      "GetRadius",
      "SetRadius",
      "GetYaw",
      "CreateCapsule",
      "CreateCylinder",
      "CreateCandy",
      "ClearCollisionShape",
      "UnlinkEntity",
      "GetPositionFast",
      "GetOrientationFast",
      "SetPositionAndOrientationFast",
      "AttachPhysic",
      "DetachPhysic",
      "SetDummyMesh",
      "Add2World",
      "SetMass",
      "MakePlayerControlable",
      "Create",
      "Delete",
      "GetById",
      "TaskCorrectPath",
      "TaskMove",
      "TaskSteer",
      "TaskNoSteer",
      "TaskStop",
      "TaskResume",
      "TaskIdle",
      "SetPlayerInertiaDamping",
      "IsPlayerCrouching",
      "SetPlayerForceCrouch",
      "SetPlayerForceCrouchDisabled",
      "SetPlayerMaxMovementSpeedWhenJump",
      "SetRotationSpeedMultiplier",
      "InitializeCreatureLookAtSolver",
      "SetCreatureLookAtTarget",
      "SetLookAtSolverEnabled",
      "SetCreatureLookAtLimits",
      "SetStationaryGunAngleLimits",
      "IsLocationSafe",
      "CreateOccluder",
      "CreateOccluderFromBBox",
      "RemoveOccluder"}},
    {"CBehavior",
     {"IsNull",
      "GetLockedTarget",
      "GetLockedObject",
      "IsOrientationLocked",
      "LockOrientationToObject",
      "LockOrientationToPosition",
      "UnlockOrientation",
      "SetLockOrientationShift",
      "Pin",
      "GetPin",
      "ZeroVelocity",
      "SpawnBlendTreeController",
      "AcquireSkeletonConstraints",
      "InterpolatePosition",
      "SetBlendTreeActive",
      "SetMasterWeight",
      "PlayAnimation",
      "PlayBlendedAnimation",
      "PlayComplexAnimation",
      "SetAnimationSet",
      "SetCurrentAnimationSpeed",
      "GetCurrentAnimationSet",
      "StopAnimation",
      "IsAnimationPlaying",
      "SetAnimationSpeed",
      "SetPose",
      "DoCustomAnimationEvent",
      "GetAnimationTransposition",
      "PlayCustomAnimationFile",
      "SetRootPositionAndOrientation",
      "GetBlendTreePrivateValueId",
      "SetBlendTreePrivateValue",
      "RegisterAttachment",
      "GetAnimationLength",
      "GetAnimationLength_R",
      "GetAnimationProgress",
      "GetVelocity",
      "BlendedTurn"}},
    {"CBehaviorCreature",
     {"IsNull",
      "ApplyForce",
      "GetLockedTarget",
      "GetLockedObject",
      "IsOrientationLocked",
      "LockOrientationToObject",
      "LockOrientationToPosition",
      "UnlockOrientation",
      "SetLockOrientationShift",
      "SetDefaultLockOrientationShift",
      "GetSteeringAgent",
      "SetBlendTreeActive",
      "PlayAnimation",
      "PlayComplexAnimation",
      "SetAnimationSet",
      "GetCurrentAnimationSet",
      "StopAnimation",
      "IsAnimationPlaying",
      "SetAnimationSpeed",
      "SetPose",
      "DoCustomAnimationEvent",
      "GetAnimationTransposition",
      "GetAnimationLength",
      "GetAnimationLength_R",
      "GetAnimationProgress",
      "PlayCustomAnimationFile",
      "SetRootPositionAndOrientation",
      "GetBlendTreePrivateValueId",
      "GetSteeringForce",
      "SetMovementSpeed",
      "SetMaxMovementMultiplier",
      "SetJumpStrength",
      "SetGravityMultiplier",
      "ApproximateMovement",
      "SetUnlimitedVisibility",
      "SetVisibilityRange",
      "GetVisibilityRange",
      "IsKeyframed",
      "UpdateVisibility",
      "GetHearingRange",
      "ResetVisibility",
      "SetVisibilityObserveMask",
      "SetVisibilityMask",
      "GetControlState",
      "GetVelocity",
      "BlendedTurn",
      "GetAimPitch",
      "SetAimPitch",
      "OnGround",
      "InWater",
      "IsTurning",
      "PerformDash",
      "Pin",
      "GetPin",
      "ZeroVelocity",
      "OverrideAnimationSpeed",
      "OverrideAnimationWeight",
      "SpawnBlendTreeController",
      "AcquireSkeletonConstraints",
      "SetTurningRate",
      "SetTargetingRate",
      "SetMoveApproximationStaticConst",
      "SetMoveApproximationDistanceConst",
      "InterpolatePosition",
      "IsInterpolatingPosition",
      "GetYawOrientation",
      "CanPerformCreatureEvasion",
      "SetGhostMode",
      "Serialize",
      "Deserialize",
      "SetCollisionGroup",
      "GetCollisionTestDefaultFlags"}},
    {"CBehaviorFlyer",
     {"IsNull",
      "ApplyForce",
      "GetSteeringForce",
      "SetMovementSpeed",
      "IsOrientationLocked",
      "LockOrientationToObject",
      "LockOrientationToPosition",
      "UnlockOrientation",
      "SetUnlimitedVisibility",
      "SetVisibilityRange",
      "GetVisibilityRange",
      "UpdateVisibility",
      "GetHearingRange",
      "ResetVisibility",
      "SetVisibilityObserveMask",
      "SetVisibilityMask",
      "GetControlState",
      "GetVelocity",
      "GetVelocityScalar",
      "OnGround",
      "GetCurrentZone",
      "IsTurning",
      "SetZoneId",
      "GetZoneId",
      "LimitVelocity",
      "GetCurrentTurningRate",
      "SetSpeedMultiplier",
      "SetManeuverability",
      "OverrideMaxPitch",
      "SetPreferedFriendsSeparation",
      "GetFollowAnimpathProgress",
      "AssignTask_Idle",
      "AssignTask_Dodge",
      "AssignTask_SteerTo",
      "AssignTask_FollowAnimpath",
      "AssignTask_FlyAroundTarget",
      "AssignTask_PlotPathProcedural",
      "AssignTask_ScriptControl",
      "CorrectTask_SteerTo"}},
};

// The behaviour classes derive in a chain: CBehavior, CBehaviorCreature,
// CBehaviorFlyer.
TEST_F(AgentClassesTest, EachClassHoldsExactlyItsMethodsInOrder)
{
    for (const SScriptClassMethods& c : AgentClasses)
        EXPECT_TRUE(ScriptClassMembers(c.m_class, EScriptMember::Variable).empty()) << c.m_class;
    EXPECT_EQ(ScriptClassMembers("CAgent", EScriptMember::Method), AgentClasses[0].m_methods);
    std::vector<std::string> base = AgentClasses[1].m_methods;
    EXPECT_EQ(ScriptClassMembers("CBehavior", EScriptMember::Method), base);
    const char* baseName = "CBehavior";
    for (const SScriptClassMethods& c : {AgentClasses[2], AgentClasses[3]})
    {
        SCOPED_TRACE(c.m_class);
        const std::vector<std::string> expected = DerivedClassMethods(base, c.m_methods);
        EXPECT_EQ(ScriptClassMembers(c.m_class, EScriptMember::Method), expected);
        EXPECT_EQ(ReplacedMethods(c.m_class, baseName, base, true), RegisteredAgain(base, c.m_methods));
        base = expected;
        baseName = c.m_class;
    }
}

// GetPosition and GetOrientation read and write the agent's own values;
// GetCenterOfMass and GetYawOrientation are copies; four floats take W first.
TEST_F(AgentClassesTest, PositionIsALiveViewAndCenterOfMassACopy)
{
    CMoveAgent* agent = Agent("npc", 7, NPCType);
    ASSERT_NE(agent, nullptr);
    ASSERT_TRUE(Run("::p <- ::npc.GetPosition(); ::npc.SetPosition(4, 5, 6);"));
    EXPECT_FLOAT_EQ(ScriptValue("::p.X").GetFloat(), 4.0f);
    ASSERT_TRUE(Run("::p.X = 9.0;"));
    EXPECT_FLOAT_EQ(agent->GetPosition().x, 9.0f);

    ASSERT_TRUE(Run("::npc.SetOrientation(0, 0, 0, 1); ::q <- ::npc.GetOrientation();"));
    EXPECT_FLOAT_EQ(agent->GetOrientation().w, 0.0f);
    EXPECT_FLOAT_EQ(agent->GetOrientation().z, 1.0f);
    ASSERT_TRUE(Run("::npc.SetOrientation(1, 0, 0, 0);"));
    EXPECT_EQ(agent->GetOrientation(), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(ScriptValue("::q.W").GetFloat(), 1.0f);

    for (const char* copy : {"GetCenterOfMass()", "GetYawOrientation()"})
    {
        SCOPED_TRACE(copy);
        const std::string call = std::string("::npc.") + copy;
        const char* type = std::string(copy) == "GetCenterOfMass()" ? "CPPVec" : "CPPQuat";
        EXPECT_TRUE(ScriptValue(call + " instanceof " + type).GetBool());
        ASSERT_TRUE(Run("::c <- " + call + "; ::c.X = 100.0;"));
        EXPECT_NE(ScriptValue(call + ".X").GetFloat(), 100.0f);
    }
    EXPECT_FLOAT_EQ(agent->GetPosition().x, 9.0f);
}

// The behaviour getters answer by the behaviour's kind; the same name gives
// a rotation on the agent and an angle on its creature behaviour.
TEST_F(AgentClassesTest, BehaviourGettersAnswerByKind)
{
    Agent("walker", 7, NPCType);
    Agent("flyer", 8, FlyerType);
    EXPECT_TRUE(ScriptValue("CBehaviorFlyer.IsNull(::walker.GetFlyerBehavior())").GetBool());
    EXPECT_EQ(Error("::walker.GetFlyerBehavior().GetZoneId();"), "Invalid Instance Type");
    EXPECT_FALSE(ScriptValue("CBehaviorFlyer.IsNull(::flyer.GetFlyerBehavior())").GetBool());
    EXPECT_TRUE(ScriptValue("::walker.GetBehavior() instanceof CBehavior").GetBool());
    EXPECT_FALSE(ScriptValue("::walker.GetBehavior() instanceof CBehaviorCreature").GetBool());
    EXPECT_EQ(ScriptValue("::walker.GetCreatureBehavior().GetYawOrientation()").GetSqType(), OT_FLOAT);
    EXPECT_TRUE(ScriptValue("::walker.GetYawOrientation() instanceof CPPQuat").GetBool());
    // A flyer's zone has no script class: the script gets null.
    EXPECT_EQ(ScriptValue("::flyer.GetFlyerBehavior().GetCurrentZone()").GetSqType(), OT_NULL);
    EXPECT_EQ(ScriptValue("::flyer.GetFlyerBehavior().GetZoneId()").GetSqType(), OT_STRING);
}

// InterpolatePosition reaches the override of the behaviour's own kind: the
// NPC's interpolates, the player's is the empty one.
TEST_F(AgentClassesTest, InterpolatePositionReachesTheBehavioursOverride)
{
    struct SCase
    {
        unsigned m_type;
        bool m_interpolates;
    };
    const SCase cases[] = {{PlayerType, false}, {NPCType, true}};
    int id = 10;
    for (const SCase& c : cases)
        for (const char* getter : {"GetCreatureBehavior()", "GetBehavior()"})
        {
            SCOPED_TRACE(std::to_string(c.m_type) + " " + getter);
            Agent("a", ++id, c.m_type);
            ASSERT_TRUE(Run(std::string("::a.") + getter + ".InterpolatePosition(5.0, 2.0, 3.0, 0.0, 1.0, false);"));
            EXPECT_EQ(ScriptValue("::a.GetCreatureBehavior().IsInterpolatingPosition()").GetBool(), c.m_interpolates);
        }
}

// A script that the behaviour itself runs (a steering or custom function,
// inside the world's agent pass) may change it: the old behaviour stays
// whole until the pass ends, and its instances read as null at once.
TEST_F(AgentClassesTest, ChangeBehaviorInsideAnAgentPassKeepsTheOldBehaviourToItsEnd)
{
    constexpr unsigned CustomType = 8;
    CMoveAgent* agent = Agent("npc", 7, NPCType);
    ASSERT_NE(agent, nullptr);
    const CMovementBehavior* old = agent->GetBehavior();
    {
        CAgentsDeferredDestroys::CDeliveryScope pass(GAgentsManager.m_deferredDestroys);
        ASSERT_TRUE(Run("::old <- ::npc.GetBehavior(); ::npc.ChangeBehavior(" + std::to_string(CustomType) + ");"));
        EXPECT_EQ(old->GetType(), NPCType);
        EXPECT_TRUE(ScriptValue("CBehavior.IsNull(::old)").GetBool());
        EXPECT_FALSE(ScriptValue("CBehavior.IsNull(::npc.GetCustomBehavior())").GetBool());
    }
    EXPECT_EQ(agent->GetBehaviorType(), CustomType);
    EXPECT_EQ(Error("::old.GetPin();"), "Invalid Instance Type");
}

// The voice-over rows over the agent's sound layers: the sound set renames
// the event's group, "VO/" names are kept, and without a sound engine
// nothing plays.
TEST_F(AgentClassesTest, VoiceOverRowsUseTheAgentsSoundSet)
{
    Agent("npc", 7, NPCType);
    EXPECT_STREQ(ScriptValue("::npc.GetVOSoundName(\"global/npc/hello\")").GetString(), "global/npc/hello");
    ASSERT_TRUE(Run("::npc.SetSoundSet(\"guard\");"));
    EXPECT_STREQ(ScriptValue("::npc.GetVOSoundName(\"global/npc/hello\")").GetString(), "global/guard/hello");
    EXPECT_STREQ(ScriptValue("::npc.GetVOSoundName(\"VO/npc/hello\")").GetString(), "VO/npc/hello");
    EXPECT_EQ(ScriptValue("::npc.PlayVO(\"global/npc/hello\", true, false, 1)").GetInt(), 0);
    EXPECT_EQ(ScriptValue("::npc.PlayVOAtPos(\"global/npc/hello\", false, false, 2, 0.5)").GetInt(), 0);
    EXPECT_EQ(Error("::npc.SetSoundSet(null); ::npc.StopVO(); ::npc.SetDead();"), "");
}
} // namespace
