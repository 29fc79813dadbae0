// The steering agent over a plane navigation mesh, seeded random numbers and
// steering scripts: path speed, acceleration and deceleration, the speed
// cap, the least wish that moves, walls, agents on one spot, stepping aside
// for an NPC ahead, debris pushing away, the stopped agent, the turning state,
// strict turns, the out-of-navmesh reports and the path callbacks' states
// and events.
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/world/EntityStaticMesh.h"
#include "tests/engine/animation/InstalledBlendTreeCalls.h"
#include "tests/engine/physics/PhysicsObjectScene.h"
#include "tests/engine/movement/NPCMovementFixture.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr float Pi = std::numbers::pi_v<float>;

const char* const SteeringScript = R"SQ(
wish <- { X = 0.0, Y = 1.0, Speed = 3.0, Importance = 100.0 };
function Steering(id) { return ::wish; }
function NoTable(id) { return 5; }
function Fails(id) { throw "no wish"; }
)SQ";

// Controller calls recording the strict and blended turns asked for.
class CTurnCalls final : public CInstalledBlendTreeCalls
{
public:
    bool StrictTurn(CBlendTreeController&, int degrees) override
    {
        m_turns.push_back(degrees);
        return true;
    }
    bool BlendedTurn(CBlendTreeController&, unsigned, float degrees) override
    {
        m_turns.push_back(int(std::lround(degrees)));
        return true;
    }
    std::vector<int> m_turns;
};

class Steering : public NPCMovement
{
protected:
    void SetUp() override
    {
        NPCMovement::SetUp();
        ASSERT_TRUE(GSquirrel.RunCode(SteeringScript));
    }
    // One Steer from the agent's heading; the heading after it.
    static float SteerOnce(CSteeringAgent& steering, Vec3& velocity)
    {
        float heading = steering.m_heading;
        steering.Steer(heading, velocity);
        return heading;
    }
};

TEST_F(Steering, OnAStraightPathTheAgentAcceleratesToThePathSpeedAndSlowsAtTheLastPoint)
{
    struct SCase
    {
        const char* name;
        unsigned flags;
        float distance; // to the last point, straight ahead
        float speed;    // the forward speed it settles at
    };
    const SCase cases[] = {
        {"running", 0, 10.0f, 1.0f},
        {"walking", NO_RUN, 10.0f, 0.5f},
        {"near the last point", 0, 1.5f, 0.625f}, // 0.25 + 0.75 × 1.5 / 3
        {"near it, walking", NO_RUN, 1.5f, 0.375f},
        {"near it without smoothing", NO_SMOOTH, 1.5f, 1.0f},
    };
    int id = 1;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each agent 8 apart from the others, out of their avoidance.
        const float x = 8.0f * float(id) - 5.0f;
        CSteeringAgent& steering = NPC(id++, Vec3(x, 10.0f, 0.0f)).GetSteeringAgent();
        steering.m_moveFlags = c.flags;
        FollowPoints(steering, {Vec3(x, 10.0f, 0.0f), Vec3(x, 10.0f + c.distance, 0.0f)});
        Vec3 velocity;
        m_clock.m_delta = 0.1f;
        for (int tick = 1; tick <= 3; ++tick)
        {
            EXPECT_FLOAT_EQ(SteerOnce(steering, velocity), 0.0f);
            EXPECT_NEAR(velocity.y, std::min(c.speed, 0.1f * float(tick)), 1e-5f) << "ACCELERATION per second";
            EXPECT_EQ(velocity.x, 0.0f);
        }
        m_clock.m_delta = 10.0f;
        SteerOnce(steering, velocity);
        EXPECT_NEAR(velocity.y, c.speed, 1e-5f);
        EXPECT_EQ(steering.m_state, 3u);
    }
}

TEST_F(Steering, TheBlendedSpeedIsCappedAndATinyWishNeitherMovesNorTurns)
{
    struct SCase
    {
        const char* wish;
        float heading; // after the step
        float speed;   // forward
    };
    const SCase cases[] = {
        {"wish <- { X = 0.0, Y = 1.0, Speed = 3.0, Importance = 100.0 }", 0.0f, 1.0f},   // capped to 1
        {"wish <- { X = 0.2, Y = 0.0, Speed = 1.0, Importance = 100.0 }", 0.0f, 0.0f},   // 0.04 < 0.0625
        {"wish <- { X = 0.3, Y = 0.0, Speed = 1.0, Importance = 100.0 }", Pi / 2, 1.0f}, // 0.09
    };
    CSteeringAgent& steering = NPC(1, Vec3(20.0f, 20.0f, 0.0f)).GetSteeringAgent();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.wish);
        ASSERT_TRUE(GSquirrel.RunCode(c.wish));
        steering.m_heading = 0.0f;
        steering.m_desiredHeading = 0.0f;
        steering.ResetMovement();
        steering.SteeringExternalControl(GSquirrel.m_rootTable.GetSubElement("Steering"));
        m_clock.m_delta = 10.0f;
        Vec3 velocity;
        EXPECT_NEAR(SteerOnce(steering, velocity), c.heading, 1e-5f);
        EXPECT_NEAR(velocity.y, c.speed, 1e-5f);
        EXPECT_EQ(velocity.x, 0.0f);
        steering.ResetExternalControl();
    }
}

TEST_F(Steering, AnAnswerThatIsNoTableOrAFailingScriptKeepsTheLastWish)
{
    int id = 1;
    for (const char* function : {"NoTable", "Fails"})
    {
        SCOPED_TRACE(function);
        const float x = 10.0f * float(id); // out of each other's reach
        CSteeringAgent& steering = NPC(id++, Vec3(x, 20.0f, 0.0f)).GetSteeringAgent();
        steering.SteeringExternalControl(GSquirrel.m_rootTable.GetSubElement("Steering"));
        m_clock.m_delta = 10.0f;
        Vec3 velocity;
        SteerOnce(steering, velocity);
        ASSERT_NEAR(velocity.y, 1.0f, 1e-5f);
        steering.m_steeringScript = GSquirrel.m_rootTable.GetSubElement(function);
        m_clock.m_gameTime += 1.0f;
        steering.ResetMovement();
        SteerOnce(steering, velocity);
        EXPECT_NEAR(velocity.y, 1.0f, 1e-5f) << "still the table's wish";
    }
}

TEST_F(Steering, TwoNPCsOnOneSpotArePushedAlongX)
{
    CSteeringAgent& a = NPC(1, Vec3(20.0f, 20.0f, 0.0f)).GetSteeringAgent();
    CSteeringAgent& b = NPC(2, Vec3(20.0f, 20.0f, 0.0f)).GetSteeringAgent();
    ASSERT_TRUE(GSquirrel.RunCode("wish <- { X = 0.0, Y = 0.0, Speed = 1.0, Importance = 0.0 }"));
    for (CSteeringAgent* steering : {&a, &b})
    {
        steering->SteeringExternalControl(GSquirrel.m_rootTable.GetSubElement("Steering"));
        Vec3 velocity;
        SteerOnce(*steering, velocity);
        const Vec2& push = steering->GetLastSteerState().m_direction;
        // (10, r) with r in [-1, 1), normalised.
        EXPECT_GT(push.x, 0.99f);
        EXPECT_LT(std::fabs(push.y), 0.1f);
    }
}

// A steered NPC near the mesh's edge x = 0 (radius 0.3, reach 2) is pushed
// away: by IMPORTANCE_AVOIDWALLS × the nearness within the reach, at once
// (weight 128) within its radius, where it also weighs 1.6 to others; a
// second edge the other way within reach lessens the push, and close to
// the first marks the blend near a wall.
TEST_F(Steering, AWallWithinReachPushesTheNPCAway)
{
    struct SCase
    {
        const char* name;
        uint32_t width; // of the mesh, cells of 1 along x (40 long)
        float x;
        float pushX;
        float weight;
        float steeringWeight;
        bool nearWall;
    };
    const float k1 = 1.0f - 0.7f / 1.7f;             // at 1 from the edge
    const float k05 = 1.0f - 0.2f / 1.7f;            // at 0.5
    const float other = 1.0f - (1.5f - 0.3f) / 1.7f; // the edge 1.5 the other way
    const SCase cases[] = {
        {"beyond the reach", 40, 2.5f, 0.0f, 0.0f, 1.0f, false},
        {"within the reach", 40, 1.0f, 1.0f, 0.5f * k1, 1.0f, false},
        {"within the radius", 40, 0.2f, 1.0f, 128.0f, 1.6f, false},
        {"in a corridor", 2, 0.5f, 1.0f - other, 0.5f * k05, 1.0f, true},
    };
    ASSERT_TRUE(GSquirrel.RunCode("wish <- { X = 0.0, Y = 0.0, Speed = 1.0, Importance = 0.0 }"));
    int id = 1;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        UseMesh(NavmeshWriter::MakePlane(c.width, 40, 1.0f, 0.0f));
        const float y = 9.0f * float(id) - 1.0f; // out of each other's reach
        CSteeringAgent& steering = NPC(id++, Vec3(c.x, y, 0.0f)).GetSteeringAgent();
        steering.SteeringExternalControl(GSquirrel.m_rootTable.GetSubElement("Steering"));
        Vec3 velocity;
        SteerOnce(steering, velocity);
        const CSteeringAgent::SteerState& state = steering.GetLastSteerState();
        EXPECT_NEAR(state.m_direction.x, c.pushX, 1e-4f);
        EXPECT_NEAR(state.m_direction.y, 0.0f, 1e-4f);
        EXPECT_NEAR(state.m_directionWeight, c.weight, 1e-4f);
        EXPECT_FLOAT_EQ(steering.m_steeringWeight, c.steeringWeight);
        EXPECT_EQ((state.m_flags & CSteeringAgent::NEAR_WALL) != 0, c.nearWall);
    }
}

// An NPC following a straight path north looks 5 ahead along it: the
// nearest NPC on that stretch standing still or coming toward it makes it
// step aside, to the right unless the other drifts to its right; others
// leave the path's direction alone. Agent avoidance is silenced, so the
// blend holds the path and the sidestep only.
TEST_F(Steering, AnNPCInTheWayAheadMakesAFollowerStepAside)
{
    struct SCase
    {
        const char* name;
        Vec3 offset;   // of the other NPC from the follower
        Vec3 velocity; // the other's, in the world
        float side;    // +1 right (east), -1 left, 0 none
    };
    const SCase cases[] = {
        {"standing in the way", Vec3(0.0f, 3.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f), 1.0f},
        {"coming on, drifting west", Vec3(0.0f, 3.0f, 0.0f), Vec3(-0.5f, -1.0f, 0.0f), 1.0f},
        {"coming on, drifting east", Vec3(0.0f, 3.0f, 0.0f), Vec3(0.5f, -1.0f, 0.0f), -1.0f},
        {"walking on ahead", Vec3(0.0f, 3.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f), 0.0f},
        {"beside the way", Vec3(0.7f, 3.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f), 0.0f},
        {"past the look-ahead", Vec3(0.0f, 5.2f, 0.0f), Vec3(0.0f, 0.0f, 0.0f), 0.0f},
        {"above its head", Vec3(0.0f, 3.0f, 2.5f), Vec3(0.0f, 0.0f, 0.0f), 0.0f},
    };
    int id = 1;
    float x = 4.0f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vec3 start(x, 10.0f, 0.0f);
        x += 5.0f; // each pair out of the others' reach
        CSteeringAgent& steering = NPC(id++, start).GetSteeringAgent();
        CNPCMoveBehavior& other = NPC(id++, start + c.offset);
        other.GetPhysicsCharacter()->vLastVelocityOutput = c.velocity;
        steering.SetConstant(IMPORTANCE_AVOIDAGENTS, 0.0f);
        FollowPoints(steering, {start, start + Vec3(0.0f, 20.0f, 0.0f)});
        Vec3 velocity;
        SteerOnce(steering, velocity);
        const Vec2& direction = steering.GetLastSteerState().m_direction;
        // The sidestep's weight: 0.9 × (5 − (distance − radius)) / 5.
        const float weight = 0.9f * (5.0f - (c.offset.Length() - 0.3f)) / 5.0f;
        EXPECT_NEAR(direction.x, c.side * weight / (1.5f + weight), 1e-5f);
    }
}

// A static mesh with a physics body, filed in the entities map by a
// physical agent, pushes a steered NPC away from its centre of mass by its
// mass (/ 50) and nearness (1 at its box, 0 at 3 from it); a push longer
// than 1 counts as a whole one.
TEST_F(Steering, DebrisNearbyPushesTheNPCAwayByItsMassAndNearness)
{
    // A physics object over a body of the scene.
    class CBodyObject final : public CPhysicsObject
    {
    public:
        explicit CBodyObject(hkpRigidBody* body)
            : m_body(body)
        {
        }
        void GetWorldTransform(Vec3& position, Quaternion& rotation) const override
        {
            position = GetWorldPosition();
            rotation = GetWorldRotation();
        }
        Vec3 GetWorldPosition() const override
        {
            const hkVector4f& p = m_body->getPosition();
            return Vec3(p(0), p(1), p(2));
        }
        Quaternion GetWorldRotation() const override { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }
        const hkpRigidBody* GetHavokRigidBody() const override { return m_body; }
        hkpRigidBody* GetHavokRigidBody() override { return m_body; }

    private:
        hkpRigidBody* m_body;
    };
    struct SCase
    {
        const char* name;
        Vec3 offset; // of the debris's centre from the NPC
        float mass;
        bool mesh;             // a static mesh (else a plain entity)
        float importance;      // IMPORTANCE_AVOIDDEBRIS
        Vec2 direction;        // the blend's
        float directionWeight; // the blend's
    };
    const SCase cases[] = {
        // 1.5 from its box: nearness 0.5, push 0.5 × 25 / 50.
        {"a light crate", Vec3(2.0f, 0.0f, 0.5f), 25.0f, true, 0.75f, Vec2(-0.25f, 0.0f), 0.75f * 0.25f},
        {"a heavy crate", Vec3(0.0f, -2.0f, 0.5f), 500.0f, true, 0.75f, Vec2(0.0f, 1.0f), 0.75f},
        {"out of reach", Vec3(3.6f, 0.0f, 0.5f), 500.0f, true, 0.75f, Vec2(0.0f, 0.0f), 0.0f},
        {"no static mesh", Vec3(2.0f, 0.0f, 0.5f), 500.0f, false, 0.75f, Vec2(0.0f, 0.0f), 0.0f},
        {"debris avoidance off", Vec3(2.0f, 0.0f, 0.5f), 500.0f, true, 0.0f, Vec2(0.0f, 0.0f), 0.0f},
    };
    GAgentsManager.m_entitiesMap.Initialize();
    ASSERT_TRUE(GSquirrel.RunCode("wish <- { X = 0.0, Y = 0.0, Speed = 1.0, Importance = 0.0 }"));
    CSceneBodies bodies((*m_world)->m_physicsWorld);
    int id = 1;
    float x = 5.0f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vec3 position(x, 20.0f, 0.0f);
        x += 8.0f; // out of the others' reach
        const Vec3 centre = position + c.offset;
        hkpRigidBody* body = bodies.AddBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(centre.x, centre.y, centre.z),
                                           EPL_LevelDynamicLowRes);
        body->setMass(c.mass);
        CEntityStaticMesh mesh;
        mesh.SetPhysicsObject(new CBodyObject(body));
        CEntity dummy(CEntity::TYPE_DUMMY);
        dummy.Attach(m_world->Get());
        dummy.SetLocalTransform(centre, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        GTransformManager->Update();
        CMoveAgent& debris = Spawned(id++, 64);
        debris.Attach(m_world->Get());
        debris.ControlEntity(c.mesh ? static_cast<CEntity*>(&mesh) : &dummy);

        CSteeringAgent& steering = NPC(id++, position).GetSteeringAgent();
        steering.SetConstant(IMPORTANCE_AVOIDDEBRIS, c.importance);
        steering.SteeringExternalControl(GSquirrel.m_rootTable.GetSubElement("Steering"));
        Vec3 velocity;
        SteerOnce(steering, velocity);
        const CSteeringAgent::SteerState& state = steering.GetLastSteerState();
        EXPECT_NEAR(state.m_direction.x, c.direction.x, 1e-5f);
        EXPECT_NEAR(state.m_direction.y, c.direction.y, 1e-5f);
        EXPECT_NEAR(state.m_directionWeight, c.directionWeight, 1e-5f);

        debris.ControlEntity(nullptr);
        debris.Detach(m_world->Get());
        dummy.Detach(m_world->Get());
    }
    GAgentsManager.m_entitiesMap.Shutdown();
}

TEST_F(Steering, AStoppedAgentAimsAtNoVelocityAndWeighsTenfold)
{
    CSteeringAgent& steering = NPC(1, Vec3(20.0f, 10.0f, 0.0f)).GetSteeringAgent();
    FollowPoints(steering, {Vec3(20.0f, 10.0f, 0.0f), Vec3(20.0f, 30.0f, 0.0f)});
    steering.m_velocity = Vec2(0.0f, 1.0f);
    steering.m_controlBits |= CSteeringAgent::STOPPED;
    m_clock.m_delta = 10.0f;
    Vec3 velocity;
    SteerOnce(steering, velocity);
    EXPECT_EQ(velocity, Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(steering.m_steeringWeight, 10.0f);
}

TEST_F(Steering, TheTurningStateIsTheWrappedTurnLeft)
{
    CSteeringAgent steering;
    steering.m_desiredHeading = 3.1f;
    steering.m_heading = -3.1f;
    EXPECT_NEAR(steering.GetTurningState(), 6.2f - 6.2831855f, 1e-4f); // about -0.083
    steering.SetConstant(13, 5.0f);
    steering.SetConstant(0xFFFFFFFFu, 5.0f);
    EXPECT_FLOAT_EQ(steering.GetConstant(TURNING_RATE), Pi) << "indices outside the table are ignored";
    EXPECT_FLOAT_EQ(steering.m_steeringWeight, 1.0f) << "nor written past it";
}

TEST_F(Steering, WithOnlyRightAngleTurnsSmallTurnsAreSteppedAndLargeOnesAnimated)
{
    struct SCase
    {
        float degrees;
        std::vector<int> turns; // asked of the tree
        float heading;          // after one 0.1 s step, degrees
    };
    const SCase cases[] = {
        {80.0f, {}, 18.0f},   // the turn step: pi per second
        {100.0f, {90}, 0.0f}, // left to the animation
        {-100.0f, {-90}, 0.0f},
    };
    CNPCMoveBehavior& npc = NPC(1, Vec3(20.0f, 20.0f, 0.0f));
    CSteeringAgent& steering = npc.GetSteeringAgent();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        CTurnCalls calls;
        npc.SetBlendTree(calls.Controller());
        npc.SetPoseFlags(CSteeringAgent::POSE_STRICT_90);
        steering.m_heading = 0.0f;
        steering.m_desiredHeading = 0.0f;
        const float r = c.degrees * Pi / 180.0f;
        ASSERT_TRUE(GSquirrel.RunCode(("wish <- { X = " + std::to_string(std::sin(r)) +
                                       ", Y = " + std::to_string(std::cos(r)) + ", Speed = 1.0, Importance = 1.0 }")
                                          .c_str()));
        steering.SteeringExternalControl(GSquirrel.m_rootTable.GetSubElement("Steering"));
        m_clock.m_delta = 0.1f;
        // The desired heading moves 0.4 of the way first: aim it fully.
        steering.m_desiredHeading = r;
        Vec3 velocity;
        const float heading = SteerOnce(steering, velocity);
        EXPECT_EQ(calls.m_turns, c.turns);
        EXPECT_NEAR(heading * 180.0f / Pi, c.heading, 1e-3f);
        steering.ResetExternalControl();
        npc.SetBlendTree(nullptr);
    }
}

TEST_F(Steering, NoSafeSpotForOverTwoSecondsReportsOutOfNavmeshThenEveryFailingTick)
{
    CSteeringAgent& steering = NPC(4, Vec3(-10.0f, -10.0f, 0.0f)).GetSteeringAgent();
    m_clock.m_delta = 0.5f;
    std::vector<int> reports;
    const float times[] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 6.0f, 6.5f};
    for (float t : times)
    {
        m_clock.m_gameTime = t;
        GCalls.clear();
        Vec3 velocity;
        SteerOnce(steering, velocity);
        ASSERT_TRUE(steering.GetLastSteerState().m_flags & CSteeringAgent::BACK_ON_WALKMESH);
        reports.push_back(int(GCalls.size()));
        if (!GCalls.empty())
        {
            EXPECT_EQ(GCalls[0], "AgentEvent 4 15 +0");
        }
    }
    // Past 2 s of the streak at 3.5 and each tick after; the gap before 6.0
    // starts a new streak.
    EXPECT_EQ(reports, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 0, 0}));
}

// A level without navigation data: nothing to keep off or stay on, so a
// script's wish is followed and no out-of-navmesh report floods the script.
TEST_F(Steering, WithoutANavigationMeshTheWishIsFollowedUnreported)
{
    UseMesh(NavmeshWriter::SShape());
    CSteeringAgent& steering = NPC(4, Vec3(-10.0f, -10.0f, 0.0f)).GetSteeringAgent();
    steering.SteeringExternalControl(GSquirrel.m_rootTable.GetSubElement("Steering"));
    m_clock.m_delta = 0.5f;
    Vec3 velocity;
    for (int tick = 0; tick < 8; ++tick)
    {
        m_clock.m_gameTime += 0.5f;
        SteerOnce(steering, velocity);
    }
    EXPECT_NEAR(velocity.y, 1.0f, 1e-5f);
    EXPECT_EQ(steering.GetLastSteerState().m_flags & CSteeringAgent::BACK_ON_WALKMESH, 0u);
    EXPECT_TRUE(GCalls.empty()) << GCalls.front();
}

TEST_F(Steering, TheCallbacksSetThePathStatesAndSendTheirEvents)
{
    struct SCase
    {
        void (CSteeringAgent::*callback)();
        unsigned state;
        const char* event; // null: none
    };
    const SCase cases[] = {
        {&CSteeringAgent::OnIdle, 0, "AgentEvent 3 2 +0"},
        {&CSteeringAgent::OnPathfindRequest, 1, nullptr},
        {&CSteeringAgent::OnPatfindRequestFailed, 2, "AgentEvent 3 5 +0"},
        {&CSteeringAgent::OnPathfindRequestDone, 3, nullptr},
        {&CSteeringAgent::OnMovementBlocked, 4, "AgentEvent 3 3 +0"},
        {&CSteeringAgent::OnExternalControl, 5, nullptr},
        {&CSteeringAgent::OnMovementComplete, 0, "AgentEvent 3 2 +0"},
    };
    CSteeringAgent& steering = NPC(3, Vec3(20.0f, 20.0f, 0.0f)).GetSteeringAgent();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.state);
        steering.m_externalFlags = 0;
        steering.m_requestFlags = NO_RUN;
        steering.m_moveFlags = NO_RUN;
        steering.m_controlBits = CSteeringAgent::ORIENTATION_LOCKED;
        steering.m_currentWaypoint = 2;
        GCalls.clear();
        (steering.*c.callback)();
        EXPECT_EQ(steering.m_state, c.state);
        EXPECT_EQ(GCalls, c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});
        if (c.state == 3)
        {
            EXPECT_EQ(steering.m_currentWaypoint, 0u);
        }
        if (c.state == 5)
        {
            EXPECT_EQ(steering.m_controlBits, 0u) << "the lock is cleared";
        }
    }
    GCalls.clear();
    steering.NoticeExternalScript(9);
    steering.OnOutOfNavgraph();
    EXPECT_EQ(GCalls, (std::vector<std::string>{"AgentEvent 3 22 +1", "AgentEvent 3 16 +0"}));
}
} // namespace
