// QPhysic's navigation queries from script over a lent 10 x 10 m plane with a
// 1 m hole at (5..6, 5..6): safe positions snapped to the mesh, found on the
// rings in order, or the failure position; location and line tests with
// their radius from an agent, the agents and the skipped mesh;
// meta-connections asked for nothing.
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "core/math/Random.h"
#include "squirrel/bind/PhysicsQueries.h"
#include "squirrel/bind/ScriptWorld.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/PathNode.h"
#include "tests/squirrel/bind/ManagersFixture.h"
#include "tests/src/pathlib/PathlibTestAreas.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr unsigned Creatures = 0x10000;
constexpr unsigned NoGeometry = 0x20000;

class PhysicsQueriesTest : public ScriptManagersTest
{
protected:
    static Vec3 Safe(const std::string& arguments)
    {
        return ScriptValue("QPhysic.GetSafePosition(" + arguments + ")").GetVector();
    }

    SPathlibTestArea m_area{NavmeshWriter::MakePlaneWithHole(10, 10, 1.0f, 0.0f, 5, 5)};
    SPathlibLentArea m_lent{m_area.area};
};

void ExpectVec3(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(PhysicsQueriesTest, SafePositionsSnapToTheMeshOrTakeTheFirstFreeRingCandidate)
{
    struct SCase
    {
        const char* m_arguments;
        Vec3 m_expected;
    };
    const SCase cases[] = {
        // A free spot comes back at the mesh's height.
        {"2.5, 2.5, 0.7, 0.3", {2.5f, 2.5f, 0.0f}},
        // In the hole: ring 1 tries +X before -X (both are free).
        {"5.5, 5.5, 0.0, 0.3", {6.5f, 5.5f, 0.0f}},
        // At the mesh's east edge +X leads off the mesh: -X comes next.
        {"9.9, 2.5, 0.0, 0.3", {8.9f, 2.5f, 0.0f}},
        // No spot anywhere near takes a creature of 20 m.
        {"2.5, 2.5, 0.0, 20", {0.0f, 0.0f, 0.0f}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_arguments);
        ExpectVec3(Safe(c.m_arguments), c.m_expected);
    }
    EXPECT_TRUE(ScriptValue("QPhysic.GetSafePositionFailed(QPhysic.GetSafePosition(2.5, 2.5, 0, 20))").GetBool());
    EXPECT_FALSE(ScriptValue("QPhysic.GetSafePositionFailed(CPPVec(0.0, 0.0, 0.001))").GetBool());
    // Only a vector can be the failure position.
    EXPECT_TRUE(ScriptValue("QPhysic.GetSafePositionFailed(CPPVec(0.0, 0.0, 0.0))").GetBool());
    EXPECT_FALSE(ScriptValue("QPhysic.GetSafePositionFailed({ X = 0.0, Y = 0.0, Z = 0.0 })").GetBool());
}

TEST_F(PhysicsQueriesTest, LocationTestsTakeTheAgentsRadiusAndIgnoreTheAgent)
{
    CTestWorld world;
    std::vector<std::unique_ptr<CMoveAgent>> agents;
    const auto spawn = [&](int id, float radius, const Vec3& position)
    {
        agents.push_back(std::make_unique<CMoveAgent>(id, 5u));
        CMoveAgent& agent = *agents.back();
        agent.SetRadius(radius);
        agent.m_position = position;
        if (agent.m_listed)
        {
            GAgentsManager.RemoveAgent(&agent);
            GAgentsManager.InsertAgent(&agent);
        }
        world->AttachAgent(&agent);
    };
    spawn(7, 0.6f, Vec3(3.0f, 3.0f, 0.0f));
    spawn(8, 0.5f, Vec3(2.0f, 2.0f, 0.0f));
    ASSERT_TRUE(agents[0]->m_listed);

    struct SCase
    {
        std::string m_arguments;
        bool m_passes;
    };
    const std::string flags = std::to_string(Creatures | NoGeometry);
    const SCase cases[] = {
        // Radius -1 stays -1 without an agent: agent 8, 1 m away, does not reach.
        {"3.0, 2.0, 0.0, -1, " + flags + ", -1", true},
        // With agent 7 the radius is its 0.6, and agent 8 is within 1.1 m.
        {"3.0, 2.0, 0.0, -1, " + flags + ", 7", false},
        // Agent 7 stands on the spot but is the one asking.
        {"3.0, 3.0, 0.0, 0.1, " + flags + ", 7", true},
        {"3.0, 3.0, 0.0, 0.1, " + flags + ", -1", false},
        // Without the creatures flag no agent counts; the hole does.
        {"3.0, 3.0, 0.0, 0.1, 0, -1", true},
        {"5.5, 5.5, 0.0, 0.1, 0, -1", false},
        {"5.5, 5.5, 0.0, 0.1, " + std::to_string(NoGeometry) + ", -1", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_arguments);
        EXPECT_EQ(ScriptValue("QPhysic.TestLocation(" + c.m_arguments + ")").GetBool(), c.m_passes);
    }
    for (auto& agent : agents)
        world->DetachAgent(agent.get());
}

TEST_F(PhysicsQueriesTest, SafePositionsTryTheFourAxesBeforeTheFirstDiagonal)
{
    CTestWorld world;
    std::vector<std::unique_ptr<CMoveAgent>> agents;
    // Agents on the spot and one metre along each axis from it.
    const Vec3 spots[] = {{4.5f, 2.5f, 0}, {5.5f, 2.5f, 0}, {3.5f, 2.5f, 0}, {4.5f, 3.5f, 0}, {4.5f, 1.5f, 0}};
    int id = 20;
    for (const Vec3& spot : spots)
    {
        agents.push_back(std::make_unique<CMoveAgent>(id++, 5u));
        CMoveAgent& agent = *agents.back();
        agent.SetRadius(0.3f);
        agent.m_position = spot;
        if (agent.m_listed)
        {
            GAgentsManager.RemoveAgent(&agent);
            GAgentsManager.InsertAgent(&agent);
        }
    }
    ExpectVec3(Safe("4.5, 2.5, 0, 0.3"), {4.5f + 1.4142135f, 2.5f + 1.4142135f, 0.0f});
}

TEST_F(PhysicsQueriesTest, LinesSkipTheMeshOnlyWhenAsked)
{
    // Through the hole.
    EXPECT_FALSE(ScriptValue("QPhysic.TestLine(4.5, 5.5, 0, 7.5, 5.5, 0, 0.1, 0, -1)").GetBool());
    EXPECT_TRUE(ScriptValue("QPhysic.TestLine(4.5, 5.5, 0, 7.5, 5.5, 0, 0.1, " + std::to_string(NoGeometry) + ", -1)")
                    .GetBool());
    EXPECT_TRUE(ScriptValue("QPhysic.TestLine(1.5, 1.5, 0, 3.5, 1.5, 0, 0.1, 0, -1)").GetBool());
}

// A world side that finds the world's agents, as the shell's does.
class CAgentsScriptWorld final : public IScriptWorld
{
public:
    CMoveAgent* GetAgent(int id) const override { return GWorld ? GWorld->GetAgent(id) : nullptr; }
};

// A 20 x 20 m plane with one graph of nodes every metre, and an NPC agent
// (id 7) at its middle, attached to a test world.
class RandomPointsTest : public ScriptManagersTest
{
protected:
    void SetUp() override
    {
        ScriptManagersTest::SetUp();
        const float size = 0.5f;
        m_area.area.InitializeNavigationGraphs(1, &size);
        PathLib::CNavigationGraph& graph = *m_area.area.GetGraph(0);
        graph.ReserveNodes(512);
        graph.ReserveLinks(1024);
        std::vector<PathLib::CPathNode*> nodes;
        for (int j = 0; j < 20; ++j)
            for (int i = 0; i < 20; ++i)
            {
                PathLib::CPathNode* node = graph.CreateNode(Vec3(i + 0.5f, j + 0.5f, 0.0f), PathLib::NF_CLEAR);
                if (i > 0)
                    graph.ConnectNodes(nodes.back(), node, PathLib::LF_CLEAR);
                if (j > 0)
                    graph.ConnectNodes(nodes[nodes.size() - 20], node, PathLib::LF_CLEAR);
                nodes.push_back(node);
            }
        graph.ComputeNodeFinder();
        m_area.area.PaintGraphs();
        m_agent = std::make_unique<CMoveAgent>(7, 5u);
        m_agent->m_position = Vec3(10.5f, 10.5f, 0.0f);
        m_world->AttachAgent(m_agent.get());
        m_previousScriptWorld = &ScriptWorld();
        GScriptWorld.Install(m_scriptWorld);
    }
    void TearDown() override
    {
        GScriptWorld.Install(*m_previousScriptWorld);
        m_world->DetachAgent(m_agent.get());
        m_agent.reset();
        ScriptManagersTest::TearDown();
    }

    SPathlibTestArea m_area{NavmeshWriter::MakePlane(20, 20, 1.0f, 0.0f)};
    SPathlibLentArea m_lent{m_area.area};
    CTestWorld m_world;
    std::unique_ptr<CMoveAgent> m_agent;
    CAgentsScriptWorld m_scriptWorld;
    IScriptWorld* m_previousScriptWorld = nullptr;
};

TEST_F(RandomPointsTest, ALimitKeepsRandomPointsHorizontallyNearThePoint)
{
    // Range 6 around (10.5, 10.5); with limit 2 every point lies closer than
    // 2 m, without one some lie farther.
    bool fartherWithoutLimit = false;
    for (int seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE(seed);
        for (const float limit : {2.0f, 0.0f})
        {
            GRand.RandomInit(static_cast<uint32_t>(seed));
            const Vec3 p = ScriptValue("QPhysic.GetRandomAccessiblePointInRange(CAgent.GetById(7), 0, 0, 0, 10.5, "
                                       "10.5, 0, " +
                                       std::to_string(limit) + ", 6)")
                               .GetVector();
            ASSERT_FALSE(p.x == 0.0f && p.y == 0.0f && p.z == 0.0f) << "limit " << limit;
            const float horizontal = std::hypot(p.x - 10.5f, p.y - 10.5f);
            if (limit > 0.0f)
                EXPECT_LT(horizontal, 2.0f);
            else
                fartherWithoutLimit = fartherWithoutLimit || horizontal >= 2.0f;
        }
    }
    EXPECT_TRUE(fartherWithoutLimit);
    // An agent that is no NPC creature finds nothing.
    EXPECT_TRUE(ScriptValue("QPhysic.GetSafePositionFailed(QPhysic.GetRandomAccessiblePointInRange(null, 0, 0, 0, "
                            "10.5, 10.5, 0, 2, 6))")
                    .GetBool());
}

TEST_F(PhysicsQueriesTest, DestroyingNoMetaConnectionAnswersMinusOne)
{
    EXPECT_EQ(ScriptValue("QPhysic.DestroyMetaConnection(-1)").GetInt(), -1);
    // The area has no graphs: no connection can be made.
    EXPECT_EQ(ScriptValue("QPhysic.SpawnMetaConnection(1, 1, 0, 3, 3, 0, 0, 1, 1, 1.0, 0)").GetInt(), -1);
}
} // namespace
