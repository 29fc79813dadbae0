// The agent manager and the area loader as scripts see them: QAreaLoader and CAgent
// forward their arguments to the installed world side and hand its
// answers back; without a world side, or with a null agent, they do nothing
// and answer their failure value.
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/movement/CustomMoveBehavior.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "squirrel/bind/ScriptWorld.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
CScriptObject RunInRoot(const std::string& code)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    const SQInteger top = sq_gettop(vm);
    EXPECT_GE(sq_compilebuffer(vm, code.c_str(), static_cast<SQInteger>(code.size()), "test", SQTrue), 0) << code;
    if (sq_gettop(vm) > top)
    {
        sq_pushroottable(vm);
        EXPECT_GE(sq_call(vm, 1, SQFalse, SQTrue), 0) << code;
    }
    sq_settop(vm, top);
    sq_pushroottable(vm);
    const CScriptObject root = CScriptObject::CopyFromStack(-1);
    sq_settop(vm, top);
    return root.GetSubElement("r");
}

// Records what reaches the world side; answers from its fields.
class CRecordingWorld final : public IScriptWorld
{
public:
    int LoadMap(const char* name) override
    {
        m_calls.push_back(std::string("LoadMap ") + name);
        return 7;
    }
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
    CMoveAgent* CreateAgent(int id, unsigned type) override
    {
        m_calls.push_back("CreateAgent " + std::to_string(id) + " " + std::to_string(type));
        m_agent.m_id = id;
        return &m_agent;
    }
    void DeleteAgent(CMoveAgent* agent) override { m_calls.push_back(agent == &m_agent ? "DeleteAgent" : "?"); }
    void AttachAgent(CMoveAgent* agent, const Vec3& p) override
    {
        m_calls.push_back((agent == &m_agent ? "AttachAgent " : "? ") + std::to_string(int(p.x)) + " " +
                          std::to_string(int(p.y)) + " " + std::to_string(int(p.z)));
    }
    CMoveAgent* GetAgent(int id) const override
    {
        return id == m_agent.m_id ? const_cast<CMoveAgent*>(&m_agent) : nullptr;
    }
    bool SetAgentPositionAndOrientation(int id, const Vec3& p, const Quaternion& q) override
    {
        m_calls.push_back("Place " + std::to_string(id) + " " + std::to_string(int(p.x)) + " " +
                          std::to_string(int(q.z * 10.0f)));
        return GetAgent(id) != nullptr;
    }
    void ControlCharacter(CMoveAgent* agent) override
    {
        m_calls.push_back(agent == &m_agent ? "Control agent" : agent ? "Control ?" : "Control none");
    }
    void SetCreatureVisibilityRange(CCreatureMoveBehavior& behavior, float visibility, float hearing) override
    {
        m_calls.push_back(std::string(&behavior == m_agent.m_behavior ? "Range " : "Range ? ") +
                          std::to_string(static_cast<int>(visibility)) + " " +
                          std::to_string(static_cast<int>(hearing)));
    }

    std::vector<std::string> m_calls;
    CMoveAgent m_agent;
};

class AgentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousWorld = &ScriptWorld();
        GScriptWorld.Install(m_world);
        m_previousAllocator = OpenScriptHost();
    }
    void TearDown() override
    {
        CloseScriptHost(m_previousAllocator);
        GScriptWorld.Install(*m_previousWorld);
    }
    // Runs the code with the root table as this; its slot "r" afterwards as text.
    static std::string Run(const std::string& code) { return RunInRoot("r <- null;" + code).GetStringEx().c_str(); }

    CRecordingWorld m_world;
    IScriptWorld* m_previousWorld = nullptr;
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
        m_world.m_calls.clear();
        const std::string result = Run(c.code);
        if (!c.result.empty())
        {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(m_world.m_calls, c.calls);
    }
}

TEST_F(AgentManagerTest, AgentLifeControlAndFastPosition)
{
    m_world.m_agent.m_position = Vec3(1.5f, -2.0f, 0.25f);
    EXPECT_EQ(
        Run("local a = CAgent.Create(4, 3);"
            "CAgent.Add2World(a, 1, 2, 3);"
            "CAgent.SetPositionAndOrientationFast(4, { X = 5, Y = 0, Z = 0 }, { W = 0.8, X = 0, Y = 0, Z = 0.6 })\n"
            "CAgent.MakePlayerControlable(a, true);"
            "CAgent.MakePlayerControlable(a, false);"
            "local p = { X = 0.0, Y = 0.0, Z = 0.0 }\n"
            "CAgent.GetPositionFast(4, p);"
            "r = p.X + \" \" + p.Y + \" \" + p.Z;"),
        "1.5 -2 0.25");
    EXPECT_EQ(m_world.m_calls, (std::vector<std::string>{"CreateAgent 4 3", "AttachAgent 1 2 3", "Place 4 5 6",
                                                         "Control agent", "Control none"}));
    EXPECT_EQ(Run("r = CAgent.GetBehaviorType(4).tostring() + \" \" + CAgent.GetBehaviorType(5);"), "0 0")
        << "the recording agent has no behaviour type; an unknown id answers 0";

    // An unknown id leaves the value as it was and places nothing; a null
    // agent (GetById of an unknown id) is not attached, controlled or deleted.
    m_world.m_calls.clear();
    EXPECT_EQ(Run("local p = { X = 9.0, Y = 9.0, Z = 9.0 }\n"
                  "CAgent.GetPositionFast(5, p);"
                  "local placed = CAgent.SetPositionAndOrientationFast(5, { X = 1, Y = 0, Z = 0 }, { W = 1, X = 0, Y = "
                  "0, Z = 0 })\n"
                  "local none = CAgent.GetById(5);"
                  "CAgent.Add2World(none, 1, 2, 3);"
                  "CAgent.MakePlayerControlable(none, true);"
                  "CAgent.Delete(none);"
                  "r = p.X + \" \" + placed;"),
              "9 false");
    EXPECT_EQ(m_world.m_calls, (std::vector<std::string>{"Place 5 1 0"}));
    Run("CAgent.Delete(CAgent.GetById(4));");
    EXPECT_EQ(m_world.m_calls.back(), "DeleteAgent");
}

TEST_F(AgentManagerTest, ACreaturesBehaviourTakesItsRangesAndMasks)
{
    CNPCMoveBehavior npc(&m_world.m_agent);
    m_world.m_agent.m_behavior = &npc;
    EXPECT_EQ(Run("local a = CAgent.Create(4, 5);"
                  "local b = CAgent.GetCreatureBehavior(a);"
                  "CBehaviorCreature.SetVisibilityRange(b, 20, 3);"
                  "CBehaviorCreature.SetVisibilityMask(b, 6);"
                  "CBehaviorCreature.SetVisibilityObserveMask(b, 9);"
                  "r = b != null;"),
              "true");
    EXPECT_EQ(m_world.m_calls, (std::vector<std::string>{"CreateAgent 4 5", "Range 20 3"}));
    EXPECT_EQ(npc.GetVisibilityAgent().m_visibilityMask, 6u);
    EXPECT_EQ(npc.GetVisibilityAgent().m_observeMask, 9u);

    CCustomMoveBehavior custom(&m_world.m_agent);
    m_world.m_agent.m_behavior = &custom;
    m_world.m_calls.clear();
    Run("local b = CAgent.GetCreatureBehavior(CAgent.GetById(4));"
        "CBehaviorCreature.SetVisibilityRange(b, 20, 3);"
        "CBehaviorCreature.SetVisibilityMask(b, 6);");
    EXPECT_EQ(m_world.m_calls, std::vector<std::string>{}) << "no creature's behaviour: nothing happens";
    m_world.m_agent.m_behavior = nullptr;
}

TEST_F(AgentManagerTest, ACustomBehaviourTakesItsFunctionMovesAndTurns)
{
    m_world.m_agent.m_position = Vec3(1.0f, 2.0f, 3.0f);
    CCustomMoveBehavior custom(&m_world.m_agent);
    m_world.m_agent.m_behavior = &custom;
    EXPECT_EQ(Run("function tick(id, dt) {}"
                  "local b = CAgent.GetCustomBehavior(CAgent.Create(4, 8));"
                  "CBehaviorCustom.SetCustomFunction(b, tick, true);"
                  "CBehaviorCustom.MoveTo(b, 4.0, 5.0, 6.0);"
                  "r = CBehaviorCustom.RotateTo(b, 4.0, 9.0, 6.0, 90.0);"),
              "true")
        << "already facing +Y toward the point";
    EXPECT_FALSE(custom.GetCustomFunction().IsNull());
    EXPECT_TRUE(custom.GetWaterCheck());
    EXPECT_EQ(m_world.m_agent.GetPosition(), Vec3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(custom.GetPreviousPosition(), Vec3(1.0f, 2.0f, 3.0f));
    m_world.m_agent.m_behavior = nullptr;
}

TEST(AgentManagerWithoutWorld, CallsAnswerTheirFailureValues)
{
    IScriptWorld* previousWorld = &ScriptWorld();
    GScriptWorld.Reset();
    CSquirrelAllocator* previous = OpenScriptHost();
    {
        const CScriptObject r =
            RunInRoot("local p = { X = 9.0, Y = 9.0, Z = 9.0 }\n"
                      "CAgent.GetPositionFast(1, p);"
                      "r <- [QAreaLoader.LoadAreaGeometry(\"x\"), QAreaLoader.GetCurrentMapStateName(),"
                      " p.X, CAgent.GetBehaviorType(1),"
                      " QAreaLoader.ChangeMapStateRequest(\"full\", false, 0)];");
        EXPECT_EQ(r.GetSubElement(0).GetInt(), 0);
        EXPECT_STREQ(r.GetSubElement(1).GetString(), "");
        EXPECT_EQ(r.GetSubElement(2).GetFloat(), 9.0f);
        EXPECT_EQ(r.GetSubElement(3).GetInt(), 0);
        EXPECT_EQ(r.GetSubElement(4).GetInt(), 0);
    }
    CloseScriptHost(previous);
    GScriptWorld.Install(*previousWorld);
}

// A flyer's task calls by their script names: the behaviour of a flyer's
// agent (a null one for another behaviour), its zone group, idling and steering to a point;
// a zone path the script's function accepts needs a current zone.
TEST_F(AgentManagerTest, AFlyersBehaviourTakesItsTasks)
{
    CFlyerMovementBehavior flyer(&m_world.m_agent);
    m_world.m_agent.m_behavior = &flyer;
    EXPECT_EQ(Run("local b = CAgent.GetFlyerBehavior(CAgent.Create(4, 257));"
                  "CBehaviorFlyer.SetZoneId(b, \"birds\");"
                  "CBehaviorFlyer.AssignTask_Idle(b, 2.0, 6.0);"
                  "r = CBehaviorFlyer.AssignTask_PlotPathProcedural(b, function(zone) { return true; });"),
              "false");
    EXPECT_EQ(flyer.Scripts_GetZoneId(), String("birds"));
    EXPECT_EQ(flyer.GetDesiredBehavior(), CFlyerMovementBehavior::FB_IDLE) << "no zone: the task stays";
    EXPECT_EQ(flyer.GetTaskState<CFlyerIdleAlgorithm>()->m_speed, 2.0f);
    EXPECT_EQ(flyer.GetTaskState<CFlyerIdleAlgorithm>()->m_height, 6.0f);
    Run("CBehaviorFlyer.AssignTask_SteerTo(CAgent.GetFlyerBehavior(CAgent.GetById(4)), 1.0, 2.0, 3.0, 0.5, 4.0, "
        "false);");
    EXPECT_EQ(flyer.GetDesiredBehavior(), CFlyerMovementBehavior::FB_STEER_TO_FREE);
    EXPECT_EQ(flyer.GetTaskState<CFlyerFlyToPoint>()->m_target, Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(flyer.GetTaskState<CFlyerFlyToPoint>()->m_checkDistance, 4.0f);

    CCustomMoveBehavior custom(&m_world.m_agent);
    m_world.m_agent.m_behavior = &custom;
    EXPECT_EQ(Run("local b = CAgent.GetFlyerBehavior(CAgent.GetById(4));"
                  "CBehaviorFlyer.AssignTask_Idle(b, 1.0, 1.0);"
                  "r = CBehaviorFlyer.AssignTask_PlotPathProcedural(b, function(zone) { return true; });"),
              "false")
        << "another behaviour: a null behaviour that does nothing";
    m_world.m_agent.m_behavior = nullptr;
}
