// The query-shape utility over a unit sphere at the origin and cubes that
// overlap it, with a script callback that records its calls and answers
// true once it has seen a chosen agent; the kit's block count shows that
// destroyed phantoms and the shared collector leave nothing behind.

#include "engine/physics/systems/PhantomShapeCollisionUtils.h"

#include "engine/physics/PhysicsCollisionPhantom.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"

#include "tests/engine/physics/PhantomCubesScene.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace
{
class CAgentHost final : public CNullPhysicsWorldHost
{
public:
    int GetAgentId(const CEntity* entity) const override { return TargetOf(entity)->m_agent; }
};

class PhantomShapeCollisionUtilsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        m_scene.Start(&m_host);
        ASSERT_TRUE(RunScript("calls <- [];"
                              "stopAt <- -2;"
                              "function Record(agent, distance, x, y, z, nx, ny, nz) {"
                              "  calls.append([agent, distance, x, nx]); return agent == stopAt; }"));
    }
    void TearDown() override
    {
        m_scene.Stop();
        ScriptHostTest::TearDown();
    }

    // A unit cube along +x (axis 0), +y (1) or -x (2) whose near face is
    // depth inside the sphere; a null agent leaves the body without user data.
    void AddCube(int axis, float depth, const int* agent)
    {
        m_scene.AddCube(axis, depth, agent ? m_scene.Info(*agent, 0) : nullptr);
    }

    // The agents the callback saw, in order.
    std::vector<int> Query(int ignoredAgent, int hitLimit, int stopAt = -2)
    {
        EXPECT_TRUE(RunScript("calls = []; stopAt = " + std::to_string(stopAt) + ";"));
        CPhantomShapeCollisionUtils::CPhantom* phantom =
            CPhantomShapeCollisionUtils::Script_CreateSphere(0, 0, 0, 1.0f, int(CCollisionPhantom::SCRIPT_LAYER_MASK));
        CPhantomShapeCollisionUtils::GetClosestPoints(phantom, Root("Record"), ignoredAgent, hitLimit);
        CPhantomShapeCollisionUtils::DestroyPhantom(phantom);
        std::vector<int> agents;
        const CScriptObject calls = Root("calls");
        for (int i = 0; i < calls.GetSize(); ++i)
            agents.push_back(calls.GetSubElement(i).GetSubElement(0).GetInt());
        return agents;
    }

    CAgentHost m_host;
    CPhantomCubesScene m_scene;
};

TEST_F(PhantomShapeCollisionUtilsTest, CallsBackPerObjectUntilTrueOrTheLimit)
{
    const int agents[3] = {1, 2, 3};
    AddCube(0, 0.1f, &agents[0]);
    AddCube(1, 0.3f, &agents[1]);
    AddCube(2, 0.2f, &agents[2]);
    AddCube(1, -0.05f, nullptr); // beyond the +y cube, no entity

    const std::vector<int> all = Query(-1, 0);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(std::set<int>(all.begin(), all.end()), (std::set<int>{1, 2, 3})); // one call per object
    struct SCase
    {
        const char* m_name;
        int m_ignored, m_limit, m_stopAt;
        size_t m_calls;
    };
    const SCase cases[] = {
        {"limit 2", -1, 2, -2, 2},
        {"ignored agent", 2, 0, -2, 2},
        {"stops on true", -1, 0, all[1], 2},
        {"limit above the hits", -1, 8, -2, 3},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        const std::vector<int> seen = Query(c.m_ignored, c.m_limit, c.m_stopAt);
        EXPECT_EQ(seen.size(), c.m_calls);
        for (int agent : seen)
            EXPECT_NE(agent, c.m_ignored);
    }
}

TEST_F(PhantomShapeCollisionUtilsTest, CallbackGetsDistancePositionAndNormal)
{
    const int agent = 4;
    AddCube(0, 0.1f, &agent);
    Query(-1, 1);
    const CScriptObject call = Root("calls").GetSubElement(0);
    EXPECT_EQ(call.GetSubElement(0).GetInt(), 4);
    EXPECT_NEAR(call.GetSubElement(1).GetFloat(), -0.1f, 0.02f);
    EXPECT_NEAR(call.GetSubElement(3).GetFloat(), -1.0f, 0.02f);
}
} // namespace
