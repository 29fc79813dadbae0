// The agent manager and the area loader as scripts see them: QAreaLoader and CAgent
// forward their arguments to the installed world side and hand its
// answers back; without a world side, or with a null agent, they do nothing
// and answer their failure value.
#include "engine/console/CVar.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/movement/PlayerMoveBehavior.h"
#include "engine/physics/objects/PlayerPhysicsCharacter.h"
#include "engine/world/Entity.h"
#include "engine/movement/CustomMoveBehavior.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "squirrel/bind/AgentManager.h"
#include "squirrel/bind/ScriptWorld.h"
#include "engine/physics/ForceInfo.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs short Squirrel snippets in a live VM, then checks the text they leave in the root slot "r"
// and the native objects they touched. The base fixture puts a recording world behind the script
// classes, so forwarded calls can be compared as strings in order. The derived fixture adds a
// world holding real agents, which the tests look up by id to read the state behind a script call.
// Root slots other than "r" survive from one snippet to the next, and several tests rely on that.
// Teardown undoes setup in reverse: script-made agents, then the script host, then the installed
// world.
extern CVar VMoveSpeed;

namespace
{
// Compile and call errors are recorded as non-fatal failures, so the function still returns
// whatever "r" holds. A snippet that does not compile never runs its own reset of "r", and an
// older value can then come back.
CScriptObject RunInRoot(const std::string& code)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    // The saved top is restored on each path. sq_call pops its arguments but leaves the closure,
    // which would otherwise pile up with each snippet.
    const SQInteger top = sq_gettop(vm);
    EXPECT_GE(sq_compilebuffer(vm, code.c_str(), static_cast<SQInteger>(code.size()), "test", SQTrue), 0) << code;
    // A closure is on the stack only if compilation succeeded; without this check a failed compile
    // would go on to call whatever lies below.
    if (sq_gettop(vm) > top)
    {
        sq_pushroottable(vm);
        EXPECT_GE(sq_call(vm, 1, SQFalse, SQTrue), 0) << code;
    }
    sq_settop(vm, top);
    // The call consumed the first root table, so it is pushed again. It has to be read at index -1
    // before settop drops it.
    sq_pushroottable(vm);
    const CScriptObject root = CScriptObject::CopyFromStack(-1);
    sq_settop(vm, top);
    return root.GetSubElement("r");
}

// Records what reaches the world side; answers from its fields.
class CRecordingWorld final : public IScriptWorld
{
public:
    // The fixed answers 7 here and 3 for the map state request differ, so a result handed back
    // from the wrong call would show.
    int LoadMap(const char* name) override
    {
        m_calls.push_back(std::string("LoadMap ") + name);
        return 7;
    }
    // Only the sizes of the two containers are kept. The bars between the strings make an empty
    // one visible, as in "full||fol", where the sectors are empty.
    void LoadMapDelayed(const CScriptObject& sections, const CScriptObject& states, const char* initial,
                        const char* sectors, const char* foliage) override
    {
        m_calls.push_back("LoadMapDelayed " + std::to_string(sections.GetSize()) + " " +
                          std::to_string(states.GetSize()) + " " + initial + "|" + sectors + "|" + foliage);
    }
    void UnloadMap() override { m_calls.push_back("UnloadMap"); }
    int ChangeMapStateRequest(const char* state, bool cache, int mode) override
    {
        m_calls.push_back(std::string("ChangeMapStateRequest ") + state + " " + (cache ? "1" : "0") + " " +
                          std::to_string(mode));
        return 3;
    }
    String GetCurrentMapStateName() const override { return String("open"); }
    // A null agent is a legal argument and is recorded as "Control none"; scripts cause it by
    // switching player control off.
    void ControlCharacter(CMoveAgent* agent) override
    {
        m_calls.push_back(agent ? "Control " + std::to_string(agent->GetId()) : "Control none");
    }
    // Unlike the other overrides this one also acts: it applies both ranges to the behaviour,
    // which leaves them readable there afterwards. The record cuts the values to whole numbers, so
    // 20 and 3 give "Range 20 3".
    void SetCreatureVisibilityRange(CCreatureMoveBehavior& behavior, float visibility, float hearing) override
    {
        behavior.SetVisibilityRange(visibility, hearing);
        m_calls.push_back("Range " + std::to_string(static_cast<int>(visibility)) + " " +
                          std::to_string(static_cast<int>(hearing)));
    }

    // Holds the calls in order of arrival. It grows for the whole test, so clear it before the
    // steps whose calls are compared.
    std::vector<std::string> m_calls;
};

class AgentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before Install, so that TearDown can put back the world side that stood here
        // before the test.
        m_previousWorld = &ScriptWorld();
        GScriptWorld.Install(m_world);
        m_previousAllocator = OpenScriptHost();
    }
    void TearDown() override
    {
        // The host closes while m_world is still installed. The earlier side must be back before
        // the fixture dies, because m_world is a member and goes with it.
        CloseScriptHost(m_previousAllocator);
        GScriptWorld.Install(*m_previousWorld);
    }
    // Runs the code with the root table as this; its slot "r" afterwards as text.
    static std::string Run(const std::string& code) { return RunInRoot("r <- null;" + code).GetStringEx().c_str(); }

    CRecordingWorld m_world;
    IScriptWorld* m_previousWorld = nullptr;
    // Comes from OpenScriptHost and has to be handed back to CloseScriptHost.
    CSquirrelAllocator* m_previousAllocator = nullptr;
};
} // namespace

TEST_F(AgentManagerTest, AreaLoaderForwardsTheGeometryAndMapStateCalls)
{
    struct SCase
    {
        const char* code;
        std::string result; // empty: no result
        std::vector<std::string> calls;
    };
    // The delayed load passes an array of two sections and a table with one state, hence "2 1" in
    // its record. The last case records no call at all, since the recorder's state name getter
    // only answers.
    const SCase cases[] = {
        {"r = QAreaLoader.LoadAreaGeometry(\"levels/x\");", "7", {"LoadMap levels/x"}},
        {"QAreaLoader.LoadAreaGeometryDelayed([\"a\", \"b\"], { full = [0, 1] }, \"full\", \"\", \"fol\");",
         "",
         {"LoadMapDelayed 2 1 full||fol"}},
        {"QAreaLoader.UnloadAreaGeometry();", "", {"UnloadMap"}},
        {"r = QAreaLoader.ChangeMapStateRequest(\"open\", true, 2);", "3", {"ChangeMapStateRequest open 1 2"}},
        {"r = QAreaLoader.GetCurrentMapStateName();", "open", {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.code);
        // Without this, a case would also see the calls of the cases before it.
        m_world.m_calls.clear();
        const std::string result = Run(c.code);
        // Calls without a result leave "r" at the null that Run put there, so there is no text to
        // compare.
        if (!c.result.empty())
        {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(m_world.m_calls, c.calls);
    }
}

// Agents made by scripts in a world of their own; they go before it.
class ScriptAgentsTest : public AgentManagerTest
{
protected:
    void TearDown() override
    {
        // Has to come before the base teardown, which closes the script host and takes the
        // recording world away.
        SquirrelBind::CAgentManager::DeleteScriptAgents();
        AgentManagerTest::TearDown();
    }
    static CMoveAgent* Agent(int id) { return GWorld->GetAgent(id); }
    // The text of the error that the statements raise ("" for none).
    static std::string Error(const std::string& code)
    {
        // The statements run inside a function called at once, so a runtime error becomes its
        // return value instead of failing the call. A syntax error is not caught here: it still
        // fails in RunInRoot.
        return Run("r = (function() { try { " + code + " } catch (e) { return e; } return \"\"; })();");
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it outlasts the agents
    // deleted there.
    CTestWorld m_testWorld;
};

TEST_F(ScriptAgentsTest, CreatedAgentsArePlacedFoundAndDeleted)
{
    // Agent 8 was never created, and its behaviour type reads 0, while agent 7 gives back the type
    // 5 it was created with.
    EXPECT_EQ(
        Run("local a = CAgent.Create(7, 5);"
            "CAgent.Add2World(a, 1, 2, 3);"
            "r = CAgent.GetById(7).GetId() + \" \" + CAgent.GetBehaviorType(7) + \" \" + CAgent.GetBehaviorType(8);"),
        "7 5 0");
    ASSERT_NE(Agent(7), nullptr);
    EXPECT_EQ(Agent(7)->GetPosition(), Vec3(1.0f, 2.0f, 3.0f));

    // For the missing agent 8 the setter answers false and the getter leaves its table untouched.
    // That is why q starts at 9: a write of zeros would show, while p must change from 0 to the 5
    // just set.
    EXPECT_EQ(Run("local placed = CAgent.SetPositionAndOrientationFast(7, { X = 5, Y = 0, Z = 0 }, "
                  "{ W = 1, X = 0, Y = 0, Z = 0 });"
                  "local missed = CAgent.SetPositionAndOrientationFast(8, { X = 9, Y = 0, Z = 0 }, "
                  "{ W = 1, X = 0, Y = 0, Z = 0 });"
                  "local p = { X = 0.0, Y = 0.0, Z = 0.0 }\n CAgent.GetPositionFast(7, p);"
                  "local q = { X = 9.0, Y = 9.0, Z = 9.0 }\n CAgent.GetPositionFast(8, q);"
                  "r = placed + \" \" + missed + \" \" + p.X + \" \" + q.X;"),
              "true false 5 9");

    m_world.m_calls.clear();
    // Switching control off does not name the agent again; it hands a null agent to the world
    // side.
    Run("local a = CAgent.GetById(7); CAgent.MakePlayerControlable(a, true); CAgent.MakePlayerControlable(a, false);");
    EXPECT_EQ(m_world.m_calls, (std::vector<std::string>{"Control 7", "Control none"}));

    // An instance kept past Delete reads as null; its methods raise the
    // instance error instead of reaching freed memory.
    EXPECT_EQ(Run("::kept <- CAgent.GetById(7);"
                  "local b = kept.GetCreatureBehavior();"
                  "::keptBehavior <- b;"
                  "CAgent.Delete(kept);"
                  "r = CAgent.IsNull(kept) + \" \" + CBehavior.IsNull(keptBehavior) + \" \" + "
                  "CAgent.IsNull(CAgent.GetById(7));"),
              "true true true");
    EXPECT_EQ(Error("kept.GetId();"), "Invalid Instance Type");
    EXPECT_EQ(Error("keptBehavior.Pin(true);"), "Invalid Instance Type");
    // Deleting a second time and placing a deleted agent must both pass without a script error and
    // must not bring agent 7 back.
    Run("CAgent.Delete(kept); CAgent.Add2World(kept, 1, 1, 1);");
    EXPECT_EQ(Agent(7), nullptr);
}

TEST_F(ScriptAgentsTest, CreateOfATypeOutsideTheSpawnTableIsNullAndLogged)
{
    // Must exist before the snippet runs in order to catch the message.
    CWarningLog log(LOG_ERROR);
    EXPECT_EQ(Run("r = CAgent.IsNull(CAgent.Create(3, 1));"), "true");
    EXPECT_TRUE(log.Has("Unknown agent behaviour type 1 for agent 3"));
}

TEST_F(ScriptAgentsTest, BehaviourGettersAnswerByKind)
{
    struct SCase
    {
        unsigned type;
        const char* expected; // creature, custom, flyer behaviour null?
    };
    // A flyer counts as a creature too, so two of its three getters answer. The custom agent is
    // the only kind here without a creature behaviour.
    const SCase cases[] = {
        {3, "false true true"},    // the player
        {5, "false true true"},    // an NPC
        {257, "false true false"}, // a flyer
        {8, "true false true"},    // a custom agent
    };
    // Counted up before use, so the cases get ids 21 to 24 in table order. The check after the
    // loop depends on this: 22 is the NPC.
    int id = 20;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.type);
        ++id;
        EXPECT_EQ(Run("local a = CAgent.Create(" + std::to_string(id) + ", " + std::to_string(c.type) +
                      "); CAgent.Add2World(a, 0, 0, 0);"
                      "r = CBehavior.IsNull(a.GetCreatureBehavior()) + \" \" + CBehavior.IsNull(a.GetCustomBehavior())"
                      " + \" \" + CBehavior.IsNull(a.GetFlyerBehavior());"),
                  c.expected);
    }
    EXPECT_EQ(Run("r = typeof CAgent.GetById(22).GetCreatureBehavior().GetYawOrientation();"), "float");
}

TEST_F(ScriptAgentsTest, PinStopsAnNPCAndSensesReachTheCreature)
{
    Run("local a = CAgent.Create(4, 5); CAgent.Add2World(a, 0, 0, 0);"
        "local b = a.GetCreatureBehavior();"
        "b.SetVisibilityRange(20, 3); b.SetVisibilityMask(6); b.SetVisibilityObserveMask(9);"
        "b.Pin(true);");
    // The cast gives null for any other kind of behaviour, and the assertion then ends the test
    // before the pointer is used.
    auto* npc = dynamic_cast<CNPCMoveBehavior*>(Agent(4)->GetBehavior());
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->GetVisibilityAgent().m_visibilityMask, 6u);
    EXPECT_EQ(npc->GetVisibilityAgent().m_observeMask, 9u);
    EXPECT_EQ(npc->GetVisibilityRange(), 20.0f);
    // Tested as a single bit, so other stop reasons may be set as well without failing the check.
    EXPECT_NE(npc->GetStopReasons() & CNPCMoveBehavior::STOP_PINNED, 0u);
    EXPECT_NE(npc->GetPinned() & 1u, 0u);
}

TEST_F(ScriptAgentsTest, TasksAnswerByBehaviour)
{
    // One agent of each kind: 1 is an NPC, 2 a flyer, 3 the player and 4 a static agent.
    Run("CAgent.Add2World(CAgent.Create(1, 5), 0, 0, 0);"
        "CAgent.Add2World(CAgent.Create(2, 257), 0, 0, 5);"
        "CAgent.Add2World(CAgent.Create(3, 3), 3, 0, 0);"
        "CAgent.Add2World(CAgent.Create(4, 2048), 6, 0, 0);");
    // Of the three kinds tried, only the NPC accepts a steering function. Its last argument, 3,
    // ends up in the steering agent's external flags.
    EXPECT_EQ(
        Run("function steer(id) { ::polled <- true; return null; }"
            "r = CAgent.TaskSteer(CAgent.GetById(2), steer, 0) + \" \" + CAgent.TaskSteer(CAgent.GetById(3), steer, 0)"
            " + \" \" + CAgent.TaskSteer(CAgent.GetById(1), steer, 3);"),
        "false false true");
    auto* npc = dynamic_cast<CNPCMoveBehavior*>(Agent(1)->GetBehavior());
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->GetSteeringAgent().m_externalFlags, 3u);
    float heading = 0.0f;
    Vec3 velocity;
    // Polls the steering by hand, so the script function runs without a world tick. The function
    // answers null, and the slot "polled" is the proof that it was called.
    npc->GetSteeringAgent().Steer(heading, velocity);
    EXPECT_EQ(Run("r = \"polled\" in getroottable();"), "true");

    EXPECT_EQ(Run("r = CAgent.TaskMove(CAgent.GetById(4), 1, 1, 0, 0.5, 0, 0, -1);"), "-1")
        << "a static agent takes no move";
    EXPECT_EQ(Run("r = CAgent.TaskMove(null, 1, 1, 0, 0.5, 0, 0, -1);"), "-1");
    // The -1 that stands for a failed creation may be passed to RemoveOccluder without raising an
    // error.
    EXPECT_EQ(Run("r = CAgent.CreateOccluderFromBBox(12345, true, 0); CAgent.RemoveOccluder(-1);"), "-1");
}

TEST_F(ScriptAgentsTest, RecordsTakeTheirConstructorForms)
{
    // The short form takes a kind and a vector. The force value is the vector's length: 3, 0, 4
    // gives the root of 9 + 16, which is 5. Range and bone stay at -1, meaning not given.
    EXPECT_EQ(Run("local f = CForceInfo(1, 3.0, 0.0, 4.0);"
                  "r = f.GetRange() + \" \" + f.GetBoneHit() + \" \" + f.GetForceValue();"),
              "-1 -1 5");
    // The long form adds the hit position 7, 8, 9, a null entity, bone 2 and, as its last
    // argument, the range 3.5. The entity may come back as a script null or as an instance that
    // reads as null; both are accepted.
    EXPECT_EQ(Run("local f = CForceInfo(0, 1.0, 0.0, 0.0, 7, 8, 9, null, 2, 5, 3.5);"
                  "local p = f.GetHitPos();"
                  "r = f.GetRange() + \" \" + f.GetBoneHit() + \" \" + p.Y + \" \" + (f.GetEntity() == null || "
                  "CEntity.IsNull(f.GetEntity()));"),
              "3.5 2 8 true");
    // Two arguments match no constructor form, and the error has to come from the constructor
    // itself.
    EXPECT_EQ(Error("CForceInfo(1, 2);"), "Invalid CForceInfo Constructor arguments");
    EXPECT_EQ(Error("CSoundInstanceProperties(1, 2);"), "Invalid CSoundInstanceProperties Constructor arguments");
    EXPECT_EQ(Run("local s = CSoundInstanceProperties(10, 20, 30, 0.5);"
                  "r = s.nMode + \" \" + s.fRolloffRange + \" \" + s.fInsideCone + \" \" + s.fConeVolume;"),
              "-1 10 20 0.5");
}

TEST_F(ScriptAgentsTest, ABreakResultOfSuccessAloneChangedNothing)
{
    using TBreak = CPhysicsSystemController::CBreakInfo;
    struct SCase
    {
        uint32_t flags;
        const char* expected; // success, changed, parent destroyed
    };
    // New entities count as a change on top of success. A destroyed parent counts as a change even
    // though the success bit is missing.
    const SCase cases[] = {
        {TBreak::SUCCESS, "true false false"},
        {TBreak::SUCCESS | TBreak::NEW_ENTITIES, "true true false"},
        {TBreak::PARENT_ENTITY_DESTROYED, "false true true"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // RunInRoot is called directly because the object itself is needed, not its text. The slot
        // "brk" keeps the instance for the next snippet, where Run resets "r".
        const CScriptObject info = RunInRoot("::brk <- CBreakInfo(); r <- ::brk;");
        auto* record = static_cast<TBreak*>(info.GetInstanceUP(SqPlus::ClassType<TBreak>::Get()));
        ASSERT_NE(record, nullptr);
        // Written straight into the native record behind the script instance, so the script
        // methods below read these flags.
        record->m_flags = c.flags;
        EXPECT_EQ(Run("r = brk.IsSuccess() + \" \" + brk.ChangedSomething() + \" \" + brk.IsParentEntityDestroyed();"),
                  c.expected);
    }
}

TEST_F(ScriptAgentsTest, PositionVectorsFollowTheAgentAndReadZeroOnceItIsGone)
{
    Run("CAgent.Add2World(CAgent.Create(7, 5), 1, 2, 3); ::pos <- CAgent.GetById(7).GetPosition();"
        "::rot <- CAgent.GetById(7).GetOrientation();");
    CMoveAgent* agent = Agent(7);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(Run("r = pos.X + \" \" + pos.Y + \" \" + pos.Z + \" \" + rot.W;"), "1 2 3 1");
    agent->SetPosition(Vec3(4.0f, 2.0f, 3.0f));
    EXPECT_EQ(Run("r = pos.X;"), "4") << "the vector follows the agent";
    // Writing X moves the stored position alone: the listed key stays.
    Run("pos.X = 9.5;");
    EXPECT_EQ(agent->GetPosition().x, 9.5f);
    // An identity rotation would read W as 1, so the 0 shows that the orientation no longer comes
    // from an agent.
    EXPECT_EQ(Run("CAgent.Delete(CAgent.GetById(7)); r = pos.X + \" \" + rot.W;"), "0 0");
    // An unknown key raises an error even though the agent is gone; only the vector's real keys
    // fall back to zero.
    EXPECT_EQ(Error("pos.W;"), "the index 'W' does not exist");
}

// The factor the agent's post-physics tick traces its sounds' occlusion by.
TEST_F(ScriptAgentsTest, SoundOcclusionSetsTheAgentsFactor)
{
    Run("CAgent.Add2World(CAgent.Create(7, 5), 1, 2, 3); CAgent.GetById(7).SetSoundOcclusion(0.75);");
    CMoveAgent* agent = Agent(7);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->GetSoundOcclusionFactor(), 0.75f);
    Run("CAgent.Delete(CAgent.GetById(7));");
}

TEST_F(ScriptAgentsTest, PlayerTuningAndSteeringSettingsReachTheirKindOnly)
{
    Run("CAgent.Add2World(CAgent.Create(1, 3), 0, 0, 0); CAgent.Add2World(CAgent.Create(2, 5), 3, 0, 0);");
    auto* player = dynamic_cast<CPlayerMoveBehavior*>(Agent(1)->GetBehavior());
    auto* npc = dynamic_cast<CNPCMoveBehavior*>(Agent(2)->GetBehavior());
    ASSERT_NE(player, nullptr);
    ASSERT_NE(npc, nullptr);
    ASSERT_NE(player->GetCharacter(), nullptr);
    // Read at run time, so the expected limit of half the speed holds whatever the variable is set
    // to.
    const float speed = VMoveSpeed.GetFloat();
    // The player's jump limit is set first and the NPC's second. If the call for the NPC reached
    // the player, the factor would be 9 instead of 0.5. The remaining calls only have to pass
    // without an error on an agent of the other kind.
    EXPECT_EQ(Run("local p = CAgent.GetById(1), n = CAgent.GetById(2);"
                  "CAgent.SetPlayerMaxMovementSpeedWhenJump(p, 0.5); CAgent.SetPlayerMaxMovementSpeedWhenJump(n, 9);"
                  "CAgent.SetPlayerForceCrouch(n, true); CAgent.SetRotationSpeedMultiplier(n, 2);"
                  "CAgent.SetStationaryGunAngleLimits(n, 1, 1, 1, 1, 0.5);"
                  "CAgent.InitializeCreatureLookAtSolver(n, 0, \"head\", 0, 0, 1.7, 60);"
                  "r = CAgent.IsPlayerCrouching(n) + \" \" + CAgent.IsPlayerCrouching(null) + \" \" + "
                  "CAgent.IsLocationSafe(null, 0, 0, 0);"),
              "false false false");
    EXPECT_FLOAT_EQ(player->GetCharacter()->m_maxSpeedWhenJumping, 0.5f * speed);

    // The write to index 40 follows the one to index 2 and must leave that constant at 7.5.
    Run("local s = CAgent.GetById(2).GetCreatureBehavior().GetSteeringAgent();"
        "s.DontUseAnimturnOnMove(); s.SetConstant(2, 7.5); s.SetConstant(40, 1); s.SetPathWeight(3);");
    CSteeringAgent& steering = npc->GetSteeringAgent();
    EXPECT_NE(steering.m_controlBits & CSteeringAgent::NO_ANIMTURN_ON_MOVE, 0u);
    EXPECT_EQ(steering.GetConstant(2), 7.5f);
    EXPECT_EQ(steering.GetPathData().m_pathWeight, 3.0f);

    // Operations of one kind of creature reach that kind alone.
    EXPECT_EQ(Run("local pb = CAgent.GetById(1).GetCreatureBehavior(), nb = CAgent.GetById(2).GetCreatureBehavior();"
                  "pb.SetMaxMovementMultiplier(1.5); nb.SetMaxMovementMultiplier(9);"
                  "r = nb.GetCollisionTestDefaultFlags() + \" \" + pb.GetCollisionTestDefaultFlags() + \" \" + "
                  "pb.IsTurning();"),
              std::to_string(steering.m_testFlags) + " 0 false");
    EXPECT_EQ(player->GetMaxMovementSpeed(), 1.5f);

    // A dummy mesh: the agent controls it.
    Run("CAgent.SetDummyMesh(CAgent.GetById(2));");
    ASSERT_NE(Agent(2)->GetEntity(), nullptr);
    EXPECT_TRUE(Agent(2)->GetEntity()->IsAttached());
    // Only the player can dash; the NPC refuses with false and raises no error.
    EXPECT_EQ(Run("r = CAgent.GetById(1).GetCreatureBehavior().PerformDash(0, 1, 0) + \" \" + "
                  "CAgent.GetById(2).GetCreatureBehavior().PerformDash(0, 1, 0);"),
              "true false");
}
