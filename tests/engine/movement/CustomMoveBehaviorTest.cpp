// The custom behaviour over the movement fixture's world and a static wall
// across x = 2.5: the traced segment of a move, the layers it sees, the
// COLLIDE and COLLIDEWATER reports with their arguments, the script's tick
// call and the turns.
#include "engine/movement/CustomMoveBehavior.h"
#include "engine/physics/PhysicsWater.h"
#include "tests/engine/physics/PhysicsObjectScene.h"
#include "tests/engine/movement/MovementFixture.h"
#include "tests/engine/world/WorldStepClock.h"

#include <numbers>

namespace
{
// AgentEvent with every argument, as "id event a b c ...".
const char* const CustomScript = R"SQ(
function AgentEvent(id, event, ...) {
    local line = format("%d %d", id, event);
    for (local i = 0; i < vargc; i += 1)
        line += " " + (typeof vargv[i] == "float" ? format("%.2f", vargv[i]) : vargv[i].tostring());
    ::RecordCall(line);
}
function Tick(id, dt) { ::RecordCall(format("Tick %d %.2f", id, dt)); }
)SQ";

class CustomMovement : public Movement
{
protected:
    void SetUp() override
    {
        Movement::SetUp();
        ASSERT_TRUE(GSquirrel.RunCode(CustomScript));
        GWorldHost.Install(m_clock);
        m_clock.m_delta = 0.1f;
        m_walls.AddBox(hkVector4f(0.1f, 2.0f, 2.0f), hkVector4f(2.5f, 0.0f, 1.0f), EPL_LevelStatic,
                       hkpMotion::MOTION_FIXED);
        m_walls.Frames(1);
    }
    void TearDown() override
    {
        m_walls.Clear();
        GWorldHost.Uninstall(m_clock);
        Movement::TearDown();
    }
    CCustomMoveBehavior& Custom(const Vec3& position)
    {
        CMoveAgent& agent = Spawned(7, 8, position);
        return *static_cast<CCustomMoveBehavior*>(agent.GetBehavior());
    }

    CWorldStepClock m_clock;
    CSceneBodies m_walls{(*m_world)->m_physicsWorld};
};

TEST_F(CustomMovement, AMoveTracesFromThePositionBeforeThePreviousMove)
{
    // A new agent beyond the wall: the first move starts where it stands,
    // not at the origin (from which the ray would cross the wall).
    CCustomMoveBehavior& custom = Custom(Vec3(5.0f, 0.0f, 1.0f));
    CMoveAgent& agent = *m_agents.back();
    custom.MoveTo(Vec3(6.0f, 0.0f, 1.0f));
    EXPECT_TRUE(GCalls.empty());
    EXPECT_EQ(agent.GetPosition(), Vec3(6.0f, 0.0f, 1.0f));
    EXPECT_EQ(custom.GetPreviousPosition(), Vec3(5.0f, 0.0f, 1.0f));

    // Put back before the wall, then moved beyond it in small steps: the
    // second step's ray starts at the first step's start.
    agent.m_position = Vec3(0.0f, 0.0f, 1.0f);
    custom.MoveTo(Vec3(1.0f, 0.0f, 1.0f));
    GCalls.clear();
    agent.m_position = Vec3(5.0f, 0.0f, 1.0f);
    custom.MoveTo(Vec3(6.0f, 0.0f, 1.0f));
    ASSERT_EQ(GCalls.size(), 1u);
    EXPECT_EQ(GCalls[0], "7 1 -1 2.40 0.00 1.00 0 0 0 -1.00 0.00 0.00")
        << "agent id -1 and entity 0 without an entity, the hit on the wall's west face";
    EXPECT_EQ(agent.GetPosition(), Vec3(6.0f, 0.0f, 1.0f)) << "the move still arrives";
}

// The move's trace sees the level's geometry and creatures' bodies, not
// what only blocks characters or the player: a wall on each layer across
// x = -2.5, the agent moved through it.
TEST_F(CustomMovement, AMoveCollidesWithTheLevelAndCreaturesOnly)
{
    struct SCase
    {
        const char* name;
        EPhysicsLayer layer;
        bool collides;
    };
    const SCase cases[] = {
        {"dynamic level", EPL_LevelDynamic, true},
        {"a creature's ragdoll", EPL_CharacterRagdoll, true},
        {"a character blocker", EPL_LevelBlockerCharacter, false},
        {"a player blocker", EPL_LevelBlockerPlayer, false},
    };
    CCustomMoveBehavior& custom = Custom(Vec3(-1.0f, 0.0f, 1.0f));
    CMoveAgent& agent = *m_agents.back();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSceneBodies wall((*m_world)->m_physicsWorld);
        wall.AddBox(hkVector4f(0.1f, 2.0f, 2.0f), hkVector4f(-2.5f, 0.0f, 1.0f), c.layer, hkpMotion::MOTION_FIXED);
        wall.Frames(1);
        agent.m_position = Vec3(-1.0f, 0.0f, 1.0f);
        custom.MoveTo(Vec3(-1.5f, 0.0f, 1.0f));
        GCalls.clear();
        custom.MoveTo(Vec3(-4.0f, 0.0f, 1.0f));
        EXPECT_EQ(GCalls.size(), c.collides ? 1u : 0u);
        if (c.collides && !GCalls.empty())
        {
            EXPECT_EQ(GCalls[0].rfind("7 1 -1 -2.40 ", 0), 0u) << GCalls[0];
        }
    }
}

TEST_F(CustomMovement, WaterIsReportedOncePerRequest)
{
    CPhysicsWaterPhantomInfo pool;
    pool.m_halfExtents = Vec3(1.0f, 1.0f, 1.0f);
    pool.m_position = Vec3(-5.0f, 0.0f, 1.0f);
    pool.m_density = 1000.0f;
    (*m_world)->m_physicsWorld.m_water.CreateWater(pool);
    m_walls.Frames(1);
    CCustomMoveBehavior& custom = Custom(Vec3(-1.0f, 0.0f, 1.0f));
    CMoveAgent& agent = *m_agents.back();
    custom.MoveTo(Vec3(-8.0f, 0.0f, 1.0f));
    EXPECT_TRUE(GCalls.empty()) << "no water check asked for";

    custom.SetWaterCheck(true);
    for (int pass = 0; pass < 2; ++pass)
    {
        agent.m_position = Vec3(-1.0f, 0.0f, 1.0f);
        custom.MoveTo(Vec3(-1.5f, 0.0f, 1.0f));
        custom.MoveTo(Vec3(-8.0f, 0.0f, 1.0f));
    }
    ASSERT_EQ(GCalls.size(), 1u);
    EXPECT_EQ(GCalls[0].rfind("7 29 ", 0), 0u) << GCalls[0];
    EXPECT_FALSE(custom.GetWaterCheck());
}

TEST_F(CustomMovement, TheTickCallsTheScriptFunctionWithTheAgentAndDelta)
{
    CCustomMoveBehavior& custom = Custom(Vec3(0.0f, 0.0f, 0.0f));
    custom.SetCustomFunction(GSquirrel.m_rootTable.GetSubElement("Tick"));
    custom.PrePhysicsTick();
    EXPECT_EQ(GCalls, std::vector<std::string>{"Tick 7 0.10"});
    EXPECT_TRUE(custom.GetIsUpdateable());
}

TEST_F(CustomMovement, TurnsFaceTheirTargetsWithinTheRate)
{
    CCustomMoveBehavior& custom = Custom(Vec3(1.0f, 1.0f, 0.0f));
    CMoveAgent& agent = *m_agents.back();

    // Toward its own position: along +X, at once with a rate of pi per step.
    EXPECT_TRUE(custom.RotateTo(agent.GetPosition(), 1800.0f));
    const Vec3 forward = agent.GetOrientation().Rotate(Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);

    // A slow turn toward a point behind-left goes the rate's step only.
    agent.m_orientation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(custom.RotateTo(Vec3(-5.0f, 1.0f, 0.0f), 100.0f)); // 10 degrees of 90
    const Vec3 turned = agent.GetOrientation().Rotate(Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(std::atan2(turned.x, turned.y), -10.0f * std::numbers::pi_v<float> / 180.0f, 1e-4f);

    // Rotate to (nearly) the current orientation snaps and answers true.
    const Quaternion target(0.9999f, 0.0f, 0.0f, 0.0141f);
    agent.m_orientation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(custom.Rotate(target, 1.0f));
    EXPECT_EQ(agent.GetOrientation(), target);

    // Rotate halfway along a 180-degree turn about Z: the step (45 degrees
    // in 0.1 s) is measured in the quaternions' own angle, half the turn's.
    agent.m_orientation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(custom.Rotate(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), 450.0f));
    EXPECT_NEAR(agent.GetOrientation().w, std::cos(std::numbers::pi_v<float> / 4), 1e-4f);
    EXPECT_NEAR(agent.GetOrientation().z, std::sin(std::numbers::pi_v<float> / 4), 1e-4f);
}
} // namespace
