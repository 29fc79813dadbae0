// The NPC behaviour over plane navigation meshes, seeded random numbers and
// root motion the test gives: interpolation, sliding along walls, the push
// out of an obstacle, stop reasons, animation control and the blocked
// reports of a character the test marks blocked.
#include "engine/physics/objects/NPCPhysicsCharacter.h"
#include "engine/physics/PhysicsLayers.h"
#include "tests/engine/animation/InstalledBlendTreeCalls.h"
#include "tests/engine/movement/NPCMovementFixture.h"
#include "tests/src/pathlib/PathlibTestSampleLevel.h"

#include <cmath>
#include <numbers>

namespace
{
// Controller calls giving the root motion the test sets, per second.
class CRootMotionCalls final : public CInstalledBlendTreeCalls
{
public:
    void GetAnimationControlDelta(const CBlendTreeController&, float dt, Vec3& translation,
                                  Quaternion& rotation) override
    {
        translation = m_perSecond * dt;
        rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    }
    Vec3 m_perSecond{0.0f, 0.0f, 0.0f};
};

using NPCBehavior = NPCMovement;

TEST_F(NPCBehavior, AnInterpolationOfTimeZeroEndsAtTheNextPostPhysicsTick)
{
    CNPCMoveBehavior& npc = NPC(1, Vec3(5.0f, 5.0f, 0.0f));
    CMoveAgent& agent = *m_attached.back();
    (*m_world)->m_physicsWorld.m_simulatedTime = 0.1f;
    npc.InterpolatePosition(6.0f, 7.0f, 0.0f, 1.0f, 0.0f, false);
    EXPECT_EQ(npc.GetControlState(), CCreatureMoveBehavior::CS_INTERPOLATION);
    EXPECT_EQ(npc.GetStopReasons(), CNPCMoveBehavior::STOP_INTERPOLATION);
    npc.PrePhysicsTick();
    EXPECT_EQ(agent.GetPosition(), Vec3(6.0f, 7.0f, 0.0f)) << "the world stepped: ratio 1";
    EXPECT_FLOAT_EQ(npc.GetYaw(), 1.0f);
    npc.PostPhysicsTick();
    EXPECT_EQ(npc.GetControlState(), CCreatureMoveBehavior::CS_STEERING);
    EXPECT_EQ(npc.GetStopReasons(), 0u);
    EXPECT_FLOAT_EQ(npc.GetSteeringAgent().m_heading, 1.0f);
    (*m_world)->m_physicsWorld.m_simulatedTime = 0.0f;
}

TEST_F(NPCBehavior, SlideTakesAClearLineByTheRandomBitOrFails)
{
    CNPCMoveBehavior& npc = NPC(1, Vec3(20.0f, 20.0f, 0.0f));
    // Open plane: both 10-degree lines are clear; the random bit picks.
    for (int seed : {1, 2, 3, 4})
    {
        GRand.RandomInit(seed);
        TRandomMersenne copy(seed);
        const bool left = (copy.BRandom() & 1) != 0;
        Vec2 d(0.0f, 2.0f);
        ASSERT_TRUE(npc.Slide(Vec3(20.0f, 20.0f, 0.0f), d));
        const float k = (1.0f - 10.0f / 65.0f) * 0.8f + 0.2f;
        const float a = 0.17453294f;
        EXPECT_NEAR(d.x, (left ? -2.0f : 2.0f) * std::sin(a) * k, 1e-4f) << seed;
        EXPECT_NEAR(d.y, 2.0f * std::cos(a) * k, 1e-4f);
    }

    // A 2 × 2 pocket: no line of any angle up to 65 degrees stays inside.
    UseMesh(NavmeshWriter::MakePlane(2, 2, 1.0f, 0.0f));
    Vec2 d(0.0f, 5.0f);
    EXPECT_FALSE(npc.Slide(Vec3(1.0f, 1.0f, 0.0f), d));
    EXPECT_EQ(d, Vec2(0.0f, 5.0f));
}

TEST_F(NPCBehavior, RootMotionIsTestedAgainstTheMesh)
{
    struct SCase
    {
        const char* name;
        Vec3 position;
        float speed; // of the root motion, straight ahead (+Y)
        bool slides; // turned aside and shortened (else exactly velocity)
        Vec3 velocity;
    };
    const SCase cases[] = {
        {"clear", Vec3(20.0f, 20.0f, 0.0f), 1.0f, false, Vec3(0.0f, 1.0f, 0.0f)},
        // Full radius 0.3 fails, half passes: pushed from the edge x = 0 at
        // the root motion's speed, horizontally.
        {"half in the wall", Vec3(0.2f, 20.0f, 0.0f), 1.0f, false, Vec3(1.0f, 0.0f, 0.0f)},
        {"in the wall", Vec3(0.1f, 20.0f, 0.0f), 1.0f, false, Vec3(0.0f, 0.0f, 0.0f)},
        // Facing the far edge: the straight line fails, a slide is clear.
        {"sliding", Vec3(10.0f, 39.65f, 0.0f), 3.0f, true, Vec3(0.0f, 0.0f, 0.0f)},
        // In the corner, a long step: no slide up to 65 degrees is clear.
        {"cornered", Vec3(0.35f, 39.65f, 0.0f), 30.0f, false, Vec3(0.0f, 0.0f, 0.0f)},
    };
    CRootMotionCalls calls;
    int id = 1;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CNPCMoveBehavior& npc = NPC(id++, c.position);
        npc.SetPhysicsCharacter(nullptr); // the velocity it chose stays the behaviour's
        calls.m_perSecond = Vec3(0.0f, c.speed, 0.0f);
        npc.SetBlendTree(calls.Controller());
        npc.AnimationControl(true, 0);
        GCalls.clear();
        npc.PrePhysicsTick();
        const Vec3 v = npc.GetVelocity();
        if (c.slides)
        {
            EXPECT_GT(std::fabs(v.x), 0.0f) << "turned aside";
            EXPECT_LT(v.Length(), c.speed) << "and shortened";
        }
        else
        {
            EXPECT_NEAR(v.x, c.velocity.x, 1e-5f);
            EXPECT_NEAR(v.y, c.velocity.y, 1e-5f);
            EXPECT_EQ(v.z, 0.0f);
        }
        EXPECT_TRUE(GCalls.empty()) << "no report without ACF_REPORT_BLOCKED";
        npc.SetBlendTree(nullptr);
    }
}

TEST_F(NPCBehavior, StopReasonsKeepTheSteeringStoppedUntilTheLastGoes)
{
    CNPCMoveBehavior& npc = NPC(1, Vec3(20.0f, 20.0f, 0.0f));
    const unsigned stopped = CSteeringAgent::STOPPED;
    npc.StopMovement(4);
    npc.StopMovement(2);
    npc.ResumeMovement(2);
    EXPECT_EQ(npc.GetSteeringAgent().m_controlBits & stopped, stopped);
    npc.ResumeMovement(4);
    EXPECT_EQ(npc.GetSteeringAgent().m_controlBits & stopped, 0u);

    npc.AnimationControl(true, 0);
    EXPECT_EQ(npc.GetAnimationControlFlags(), 0x40u);
    EXPECT_EQ(npc.GetControlState(), CCreatureMoveBehavior::CS_ANIMATION);
    EXPECT_EQ(npc.GetStopReasons(), CNPCMoveBehavior::STOP_ANIMATION_CONTROL);
    npc.AnimationControl(false, 0);
    EXPECT_EQ(npc.GetAnimationControlFlags(), 0u);
    EXPECT_EQ(npc.GetControlState(), CCreatureMoveBehavior::CS_STEERING);
    EXPECT_EQ(npc.GetStopReasons(), 0u);
}

TEST_F(NPCBehavior, BlockedMovementIsReportedAfterAQuarterSecondThenEveryHalf)
{
    CNPCMoveBehavior& npc = NPC(1, Vec3(20.0f, 10.0f, 0.0f));
    CMoveAgent& agent = *m_attached.back();
    auto* character = new CNPCPhysicsCharacter(&npc, 0.3f, 1.8f, 70.0f);
    TDynArray<CCharacterCollisionShapes> shapes;
    shapes.PushBack(CCharacterCollisionShapes{0, EPL_Character, 0.3f, 1.8f, 0.0f, 0});
    character->CreateCharacterController(shapes, 1000.0f, 0.0f);
    npc.SetPhysicsCharacter(character);
    FollowPoints(npc.GetSteeringAgent(), {Vec3(20.0f, 10.0f, 0.0f), Vec3(20.0f, 30.0f, 0.0f)});

    // Events with their first argument, as "id event value".
    ASSERT_TRUE(GSquirrel.RunCode("function AgentEvent(id, event, ...) {"
                                  " ::RecordCall(format(\"%d %d %.2f\", id, event, vargc ? vargv[0] : -1.0)); }"));
    auto tick = [&](float time, bool blocked)
    {
        m_clock.m_gameTime = time;
        character->vLastVelocityInput = Vec3(0.0f, 1.0f, 0.0f);
        character->vLastVelocityOutput = blocked ? Vec3(0.0f, 0.0f, 0.0f) : Vec3(0.0f, 1.0f, 0.0f);
        GCalls.clear();
        npc.PostPhysicsTick();
        return GCalls;
    };
    using TCalls = std::vector<std::string>;
    EXPECT_EQ(tick(1.0f, true), TCalls{});
    EXPECT_TRUE(npc.IsBlocked());
    EXPECT_EQ(tick(1.2f, true), TCalls{});
    EXPECT_EQ(tick(1.25f, true), TCalls{"1 14 0.25"}) << "the seconds blocked";
    EXPECT_EQ(tick(1.5f, true), TCalls{});
    EXPECT_EQ(tick(1.75f, true), TCalls{"1 14 0.75"});
    EXPECT_FLOAT_EQ(npc.m_nextBlockedCheck, 2.25f);
    // Free, but not yet 0.5 away: nothing; then away: the end, with 0.0.
    EXPECT_EQ(tick(1.8f, false), TCalls{});
    agent.m_position = Vec3(20.0f, 10.6f, 0.0f);
    EXPECT_EQ(tick(1.85f, false), TCalls{"1 14 0.00"}) << "the end of blocking";
    EXPECT_FALSE(npc.IsBlocked());
    npc.SetPhysicsCharacter(nullptr);
}

TEST_F(NPCBehavior, OnlyAnUnseenNPCWalksAroundAlongItsPath)
{
    struct SCase
    {
        const char* name;
        bool entity;
        uint8_t alwaysVisible;
        uint16_t renderSceneId;
        bool walks;
    };
    const SCase cases[] = {
        {"no entity", false, 0, 0, false},
        {"always visible", true, 1, 0, false},
        {"not in the render scene", true, 0, 0xFFFF, false},
        {"seen last frame", true, 0, 3, false},
        {"unseen last frame", true, 0, 0, true},
    };
    // The last visibility pass saw the entity-grid object 3 only.
    CBitSet& seen = (*m_world)->GetRenderScene()->m_visibleLastFrame;
    seen.Reserve(8);
    seen.ClearAll();
    seen.SetIndex(3);
    int id = 1;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float x = 8.0f * float(id);
        CNPCMoveBehavior& npc = NPC(id++, Vec3(x, 10.0f, 0.0f));
        CMoveAgent& agent = *m_attached.back();
        CEntity entity(CEntity::TYPE_DUMMY);
        entity.m_alwaysVisibleLevel = c.alwaysVisible;
        entity.m_renderSceneId = c.renderSceneId;
        agent.m_entity = c.entity ? &entity : nullptr;
        FollowPoints(npc.GetSteeringAgent(), {Vec3(x, 10.0f, 0.0f), Vec3(x, 30.0f, 0.0f)});
        ASSERT_NE(npc.GetPhysicsCharacter(), nullptr);
        EXPECT_EQ(npc.TryWalkaround(), c.walks);
        // Moved 2.1 radii along the path when it walked round.
        EXPECT_NEAR(agent.GetPosition().y, c.walks ? 10.0f + 0.63f : 10.0f, 1e-4f);
        agent.m_entity = nullptr;
    }
}
} // namespace

namespace
{
// Root motion of a steady walk: 1 m/s straight ahead.
class CWalkCalls final : public CInstalledBlendTreeCalls
{
public:
    void GetAnimationControlDelta(const CBlendTreeController&, float dt, Vec3& translation,
                                  Quaternion& rotation) override
    {
        translation = Vec3(0.0f, dt, 0.0f);
        rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    }
};

// A move request across the sample level's characters' blocker (its hole
// x -8.5..-5.5, y 4.75..5.25) on the level's mesh and graph: planned round
// it, walked by steering at the root motion's speed (the test moves the
// agent by the chosen velocity, as the physics step would) until
// MOVE_COMPLETED, never inside the blocker, ending within the goal radius.
TEST_F(NPCBehavior, AMoveRequestWalksRoundTheCharactersBlockerToItsGoal)
{
    m_area = std::make_unique<PathLib::CAreaDescription>();
    ASSERT_TRUE(PathlibMakeSampleLevel(*m_area));
    GPathfindManager.m_area = m_area.get();
    CWalkCalls calls;
    CNPCMoveBehavior& npc = NPC(1, Vec3(-7.0f, 3.5f, 0.0f));
    CMoveAgent& agent = *m_attached.back();
    npc.SetPhysicsCharacter(nullptr);
    npc.SetBlendTree(calls.Controller());
    const Vec3 goal(-7.0f, 6.5f, 0.0f);
    const float goalRadius = 0.5f;
    ASSERT_EQ(npc.MoveRequest(goal, 0, goalRadius, 0.0f, 0), 1);
    ASSERT_EQ(npc.GetSteeringAgent().m_state, 3u);
    GCalls.clear();
    m_clock.m_delta = 1.0f / 30.0f;
    bool completed = false;
    float time = 0.0f;
    for (; time < 10.0f && !completed; time += m_clock.m_delta)
    {
        m_clock.m_gameTime += m_clock.m_delta;
        GPathfindManager.Tick(m_clock.m_gameTime);
        npc.PrePhysicsTick();
        agent.SetPosition(agent.GetPosition() + npc.GetVelocity() * m_clock.m_delta);
        npc.PostPhysicsTick();
        const Vec3& p = agent.GetPosition();
        ASSERT_FALSE(p.x > -8.5f && p.x < -5.5f && p.y > 4.75f && p.y < 5.25f)
            << "inside the blocker at " << p.x << " " << p.y << " time " << time;
        for (const std::string& call : GCalls)
            completed = completed || call == "AgentEvent 1 2 +0";
        GCalls.clear();
    }
    EXPECT_TRUE(completed) << "within 10 s; at " << agent.GetPosition().x << " " << agent.GetPosition().y;
    EXPECT_LE((agent.GetPosition() - goal).Length(), goalRadius + 0.05f);
    npc.SetBlendTree(nullptr);
}
} // namespace
