// An NPC walking the sample map through whole world ticks and the real
// script host: the level's navigation mesh and waypoint graph written as the
// data build writes them and loaded into the path-finding manager, an NPC
// agent with the sample humanoid as its body and the sample NPC tree on it,
// sent by a move request across the characters' blocker. The steering plans
// round it and walks at the tree's root-motion speed, the physics character
// carries it, and the script hears MOVE_COMPLETED at the goal.
#include "tests/engine/movement/SampleHumanoidScene.h"

#include "core/math/Random.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/physics/PhysicsLayers.h"
#include "src/pathlib/PathfindManager.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
constexpr int NPCId = 7;

// The agent's events in order, as "id event;"; a world that answers the
// creature notices.
const char* const WalkScript = R"SQ(
q_WalkLog <- "";
function AgentEvent(id, event, ...) { ::q_WalkLog += id + " " + event + ";"; }
q_WalkWorld <- {
    function GetById(id) { return { Id = id }; }
    qm_User = {
        function NoticeNewCreature(id) {}
        function NoticeCreatureDeleted(id) {}
    }
};
)SQ";

class NPCWalkSampleMap : public CSampleHumanoidScene
{
protected:
    void SetUp() override
    {
        CSampleHumanoidScene::SetUp();
        if (HasFatalFailure())
            return;
        GRand.RandomInit(7);
        ASSERT_TRUE(GSquirrel.RunCode(WalkScript));
        GSquirrel.m_world = GSquirrel.m_rootTable.GetSubElement("q_WalkWorld");

        // The level's navigation files, as navmeshwrite writes them, loaded
        // from the name the level script gives.
        NavmeshWriter::SShape shape;
        ASSERT_TRUE(NavmeshWriter::MakeNamedShape("sample", shape));
        ASSERT_TRUE(NavmeshWriter::WriteShape(shape, "data/levels/sample/sample.navmesh"));
        ASSERT_TRUE(NavmeshWriter::WriteWaypoints(shape, "data/levels/sample/sample.waypoints"));
        const std::string navigation =
            GSquirrel.m_rootTable.GetSubElement("q_SampleLevel").GetSubElement("Navigation").GetString();
        GPathfindManager.BeginMapLoad();
        ASSERT_TRUE(GPathfindManager.LoadArea(navigation.c_str()));
        m_navigationLoaded = true;
        GAgentsManager.m_entitiesMap.Initialize();
        GPathfindManager.FinalizeMapLoad();
        ASSERT_GT(GPathfindManager.GetNavmesh()->GetNavmesh().GetTriangleCount(), 0u);
        ASSERT_NE(GPathfindManager.GetNavmesh()->GetGraph(0), nullptr) << "the stored graph";
    }

    void TearDown() override
    {
        CSampleHumanoidScene::TearDown();
        if (m_navigationLoaded)
        {
            GAgentsManager.m_entitiesMap.Shutdown();
            GPathfindManager.BeginMapShutdown();
            GPathfindManager.FinalizeMapShutdown();
        }
    }

    // An NPC of the humanoid's size standing at position, facing +Y, with
    // the humanoid as its body and the sample NPC tree.
    CNPCMoveBehavior& AddNPC(const Vec3& position)
    {
        m_agent = std::make_unique<CMoveAgent>(NPCId, CMovementBehavior::CREATURE);
        m_agent->SetRadius(0.3f);
        m_agent->SetHeight(1.8f);
        m_agent->CreateCapsule(EPL_Character, 0.3f, 1.8f, 0.0f, 0);
        m_agent->m_position = position;
        m_agent->Attach(&World());
        auto& npc = *static_cast<CNPCMoveBehavior*>(m_agent->GetBehavior());
        GiveHumanoid(npc, "npc.nut", "q_NPCBlendTree");
        return npc;
    }

    // One frame as the system's: the path-finding manager's time, then the
    // world's tick.
    void NPCFrame()
    {
        GPathfindManager.Tick(m_clock.m_gameTime);
        Frame();
    }

    std::string TakeLog()
    {
        const std::string log = GSquirrel.m_rootTable.GetSubElement("q_WalkLog").GetString();
        EXPECT_TRUE(GSquirrel.RunCode("q_WalkLog = \"\";"));
        return log;
    }

    bool m_navigationLoaded = false;
};

// From south of the characters' blocker (its footprint x -8.5..-5.5, y
// 4.75..5.25) to north of it: planned round its east end, walked there.
TEST_F(NPCWalkSampleMap, AMoveRequestAcrossTheCharactersBlockerWalksRoundItToTheGoal)
{
    CNPCMoveBehavior& npc = AddNPC(Vec3(-7.0f, 3.5f, 0.0f));
    if (HasFatalFailure())
        return;
    for (int frame = 0; frame < 10; ++frame) // settled on the floor
        NPCFrame();
    TakeLog();

    const Vec3 goal(-7.0f, 6.5f, 0.0f);
    const float goalRadius = 0.5f;
    ASSERT_EQ(npc.MoveRequest(goal, 0, goalRadius, 0.0f, 0), 1);
    ASSERT_EQ(npc.GetSteeringAgent().m_state, 3u) << "following its path";
    bool completed = false;
    float time = 0.0f;
    float eastmost = -100.0f;
    for (; time < 10.0f && !completed; time += FrameLength)
    {
        NPCFrame();
        const Vec3& p = m_agent->GetPosition();
        ASSERT_FALSE(p.x > -8.5f && p.x < -5.5f && p.y > 4.75f && p.y < 5.25f)
            << "inside the blocker at " << p.x << " " << p.y << " time " << time;
        eastmost = std::max(eastmost, p.x);
        completed = TakeLog().find("7 2;") != std::string::npos;
    }
    const Vec3& end = m_agent->GetPosition();
    EXPECT_TRUE(completed) << "within 10 s; at " << end.x << " " << end.y << " " << end.z;
    EXPECT_LE((end - goal).Length(), goalRadius + 0.05f) << end.x << " " << end.y << " " << end.z;
    EXPECT_GT(eastmost, -5.5f) << "round the blocker's east end";
    EXPECT_NEAR(end.z, 0.0f, 0.05f) << "on the floor";
}
} // namespace
