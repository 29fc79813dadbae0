// The flyer behaviour and its task algorithms over flyer zones made as
// scripts make them, with the agent events a script receives: tasks chosen
// in and out of zone, stop reasons, interpolation, zone paths and their
// events, movement and rotation control, the dodge, a group without zones,
// flying to a point, idle wandering, circling a target agent and following
// an animated path.
#include "core/math/Random.h"
#include "engine/animation/AnimPath.h"
#include "engine/movement/FlyerAlgorithms.h"
#include "engine/physics/PhysicsCharacter.h"
#include "engine/world/World.h"
#include "tests/engine/animation/AnimPathTestSupport.h"
#include "tests/engine/movement/FlyerZoneTestSupport.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Drives single flyers through hand-made zones and checks what each tick leaves behind: the active
// and desired task, the steering force, the velocity handed to physics and the script events. A
// test lays out zones, starts the level so that flyers can use them, makes a flyer and gives it a
// task. It then either ticks the whole behaviour or calls one algorithm's Steer on a state of its
// own. The fixture's clock, the global random generator and the script's event list are shared, so
// tests reseed the generator before predicting a draw and read the events to empty the list.
constexpr float kPi = 3.1415927f;

// Accepts the zone of one id (none for ~0).
class CZoneIdAcceptor final : public ZoneAstar::CAstar::CAcceptor
{
public:
    // The id is compared as it stands, so ~0u matches no zone made here and makes a search fail
    // without changing the zones.
    explicit CZoneIdAcceptor(unsigned id)
        : m_id(id)
    {
    }
    bool Accept(ZoneAstar::CNode* node) override { return node->Zone()->GetId() == m_id; }

private:
    unsigned m_id;
};

// Joins the zone fixture and the path script fixture on one script host. The flyers and targets
// live in m_agents, which owns them; the tests hold plain references that stay good until
// TearDown, even when a loop makes several flyers.
class FlyerBehavior : public CFlyerZonesTest, public CAnimPathScript
{
protected:
    // The order matters: the host must be open with its root table set before the script runs, and
    // AgentEvent must exist before a flyer reports something. The script keeps the event number
    // and just its first argument, as in "19 FlyerHitEnviroment". Joining an empty string to a
    // lone number turns it into text, so that Events can read each entry as a string.
    void SetUp() override
    {
        CFlyerZonesTest::SetUp();
        m_previousAllocator = OpenScriptHostWithRootTable();
        SetScriptHostRootTable(GSquirrel.m_rootTable);
        Install();
        RunCode(R"SQ(
::q_Events <- [];
function AgentEvent(id, event, ...) { ::q_Events.push(vargc > 0 ? event + " " + vargv[0] : "" + event); }
)SQ");
        m_world = std::make_unique<CTestWorld>();
    }
    // Undoes SetUp from the end backwards. The targets leave the world while both still exist,
    // since m_agents owns them and clearing it first would leave the world holding pointers to
    // dead agents.
    void TearDown() override
    {
        for (CMoveAgent* agent : m_targets)
            (*m_world)->DetachAgent(agent);
        m_targets.clear();
        m_agents.clear(); // the flyers go while the host is open
        Uninstall();
        m_world.reset();
        CloseScriptHostWithRootTable(m_previousAllocator);
        CFlyerZonesTest::TearDown();
    }

    // The events since the last call.
    static std::vector<std::string> Events()
    {
        // The strings are copied out before the script's list is cleared, so the result stays
        // valid and the next call starts from an empty list. A test with two flyers uses this to
        // tell the events of one from those of the other.
        std::vector<std::string> events;
        const CScriptObject list = GSquirrel.m_rootTable.GetSubElement("q_Events");
        for (int i = 0; i < list.GetSize(); ++i)
            events.emplace_back(list.GetString(i));
        RunCode("::q_Events.clear();");
        return events;
    }
    // One pre-physics tick, then the clock moves on by its delta.
    void Tick(CFlyerMovementBehavior& flyer)
    {
        // The tick sees the time before the step, so a timer set during it counts from the old
        // time and the next tick runs one delta later. Physics is not stepped here: a flyer that
        // only gets a velocity keeps its position between ticks.
        flyer.PrePhysicsTick();
        m_clock.m_gameTime += m_clock.m_gameDelta;
    }
    // A flyer of the group "air" at position.
    CFlyerMovementBehavior& AirFlyer(const Vec3& position)
    {
        CFlyerMovementBehavior& flyer = Flyer(position);
        flyer.SetZoneId("air");
        return flyer;
    }
    // An agent of the world (a target) at position.
    CMoveAgent& Target(int id, const Vec3& position)
    {
        // The agent goes into both lists: m_agents keeps it alive, and m_targets remembers that it
        // has to be detached. It must be attached to the world for a task to find it by its id.
        m_agents.push_back(std::make_unique<CMoveAgent>());
        CMoveAgent& agent = *m_agents.back();
        agent.m_id = id;
        agent.m_position = position;
        (*m_world)->AttachAgent(&agent);
        m_targets.push_back(&agent);
        return agent;
    }

    // Filled when the host opens and given back when it closes, so one test's host does not
    // replace the allocator for the next.
    CSquirrelAllocator* m_previousAllocator = nullptr;
    std::unique_ptr<CTestWorld> m_world;
    // Does not own its agents; it lists those that TearDown has to detach from the world.
    std::vector<CMoveAgent*> m_targets;
};

using FB = CFlyerMovementBehavior;
using Strings = std::vector<std::string>;

// --- Tasks ---

TEST_F(FlyerBehavior, ATaskGivenOutOfZoneWaitsForTheFlyerToGetBack)
{
    Zone(0, 0, 10, 10);
    GFlyerZonesManager.StartLevel();
    // The zone ends at x = 10, so x = 20 is well outside and the way back is along -X. That is why
    // the steering force below must be negative in x and no larger than about 1.
    CFlyerMovementBehavior& flyer = AirFlyer(Vec3(20, 5, 5));
    Tick(flyer);
    EXPECT_EQ(flyer.GetActiveBehavior(), FB::FB_BACK_TO_ZONE);
    EXPECT_TRUE(flyer.IsOutOfZone());
    EXPECT_EQ(flyer.GetCurrentZone(), nullptr) << "not registered in the closest zone from outside";
    EXPECT_GT(flyer.GetSteeringForce().x, -1.01f);
    EXPECT_LT(flyer.GetSteeringForce().x, 0.0f) << "back toward the zone's centre";

    // The desired task changes at once while the active one stays on the way back. The two differ
    // until a tick finds the flyer inside, so code that asks what the flyer is doing now must read
    // the active one.
    flyer.AssignTask_Idle(1.0f, -1.0f);
    EXPECT_EQ(flyer.GetDesiredBehavior(), FB::FB_IDLE);
    EXPECT_EQ(flyer.GetActiveBehavior(), FB::FB_BACK_TO_ZONE);
    Tick(flyer);
    EXPECT_EQ(flyer.GetActiveBehavior(), FB::FB_BACK_TO_ZONE) << "still outside";

    // Writing the position moves the agent without telling the behaviour. Zone membership is
    // worked out again in the tick, which registers the zone and switches the task in the same
    // step.
    flyer.GetAgent()->m_position = Vec3(5, 5, 5);
    Tick(flyer);
    EXPECT_EQ(flyer.GetActiveBehavior(), FB::FB_IDLE) << "the first tick inside starts the task";
    EXPECT_FALSE(flyer.IsOutOfZone());
    ASSERT_NE(flyer.GetCurrentZone(), nullptr);
    EXPECT_EQ(flyer.GetCurrentZone()->GetId(), m_zones[0]);
}

TEST_F(FlyerBehavior, IdleGivenTwiceKeepsItsTimersAndDirection)
{
    Zone(-50, -50, 50, 50, "air", true, -50.0f, 100.0f);
    GFlyerZonesManager.StartLevel();
    CFlyerMovementBehavior& flyer = AirFlyer(Vec3(0, 0, 0));
    Tick(flyer); // into the zone
    flyer.AssignTask_Idle(1.0f, -1.0f);
    Tick(flyer);
    // Taken as a copy, since assigning the task again may write to the same state object and a
    // pointer would then compare the new values with themselves.
    const CFlyerIdleAlgorithm before = *flyer.GetTaskState<CFlyerIdleAlgorithm>();
    ASSERT_GT(before.m_nextWanderTime, 0.0f) << "the first tick picked a direction";

    // A repeated idle changes only the speed and height. If it also cleared the timers, a script
    // that gives idle on every update would make the flyer pick a new direction each time and
    // never settle on one.
    flyer.AssignTask_Idle(2.0f, 5.0f);
    const CFlyerIdleAlgorithm* idle = flyer.GetTaskState<CFlyerIdleAlgorithm>();
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->m_nextWanderTime, before.m_nextWanderTime);
    EXPECT_EQ(idle->m_nextCheckTime, before.m_nextCheckTime);
    ExpectVec3Near(idle->m_direction, before.m_direction, "the direction");
    EXPECT_EQ(idle->m_speed, 2.0f);
    EXPECT_EQ(idle->m_height, 5.0f);

    // Steering to a point replaces the idle state, so the following idle starts anew with a wander
    // time of 0, which is already over and makes its first tick pick a direction.
    flyer.AssignTask_SteerTo(1, 1, 1, 1.0f, 0.0f, true);
    flyer.AssignTask_Idle(1.0f, -1.0f);
    EXPECT_EQ(flyer.GetTaskState<CFlyerIdleAlgorithm>()->m_nextWanderTime, 0.0f) << "another task in between";
}

TEST_F(FlyerBehavior, AStoppedFlyerStaysStillUntilResumed)
{
    Zone(0, 0, 10, 10);
    GFlyerZonesManager.StartLevel();
    CFlyerMovementBehavior& flyer = AirFlyer(Vec3(5, 5, 5));
    Tick(flyer);
    // Stop reasons are separate bits. With 1 and 4 set, resuming 1 leaves 4 and the flyer stays
    // stopped; only when the last one goes does it move again. A task given meanwhile is kept as
    // the desired one and starts after that.
    flyer.StopMovement(1);
    flyer.AssignTask_Idle(1.0f, -1.0f);
    EXPECT_EQ(flyer.GetActiveBehavior(), FB::FB_NONE);
    EXPECT_EQ(flyer.GetDesiredBehavior(), FB::FB_IDLE);
    // Gives the stopped flyer some speed, to show that a stopped tick still runs the movement
    // control: it steers toward zero and brakes, rather than leaving the old velocity in place.
    flyer.InternalSetCurrentVelocity(Vec3(1, 0, 0));
    Tick(flyer);
    EXPECT_EQ(flyer.GetActiveBehavior(), FB::FB_NONE);
    ExpectVec3Near(flyer.GetSteeringForce(), Vec3(0, 0, 0), "a zero wish");
    EXPECT_LT(flyer.GetPhysicsVelocity().x, 1.0f) << "slowing down";

    flyer.StopMovement(4);
    flyer.ResumeMovement(1);
    EXPECT_EQ(flyer.GetActiveBehavior(), FB::FB_NONE) << "another reason is left";
    flyer.ResumeMovement(4);
    EXPECT_NE(flyer.GetActiveBehavior(), FB::FB_NONE);
    Tick(flyer);
    EXPECT_EQ(flyer.GetActiveBehavior(), FB::FB_IDLE);
}

TEST_F(FlyerBehavior, InterpolationRunsDespiteStopReasonsAndEndsTheTick)
{
    Zone(-20, -20, 20, 20);
    GFlyerZonesManager.StartLevel();
    // One tick of 0.1 s covers 0.1 / 1.0, a tenth, of the first case: x goes from 0 to 1 and yaw
    // from 0 to 0.1, with pitch and roll kept. A time of 0 or of exactly one tick finishes at
    // once, and finishing is what sets pitch and roll to 0.
    const struct
    {
        float time;
        Vec3 position; // after one tick of 0.1
        float yaw, pitch, roll;
        bool running;
    } cases[] = {
        {1.0f, Vec3(1, 0, 5), 0.1f, 0.3f, 0.2f, true},
        {0.0f, Vec3(10, 0, 5), 1.0f, 0.0f, 0.0f, false},
        {0.1f, Vec3(10, 0, 5), 1.0f, 0.0f, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        CFlyerMovementBehavior& flyer = AirFlyer(Vec3(0, 0, 5));
        // With a stop reason set another task would show FB_NONE as active; the interpolation must
        // become active all the same.
        flyer.StopMovement(1);
        flyer.SetYawPitchRoll(0.0f, 0.3f, 0.2f);
        // The velocity must still be 3 after the tick. The interpolation places the flyer and ends
        // the tick before the movement control, which would otherwise slow it or hand on a new
        // velocity.
        flyer.InternalSetCurrentVelocity(Vec3(3, 0, 0));
        flyer.InterpolatePosition(10, 0, 5, 1.0f, c.time, false);
        EXPECT_EQ(flyer.GetActiveBehavior(), FB::FB_INTERPOLATE_POSITION);
        EXPECT_EQ(flyer.GetTaskFlags(), 9u);
        Tick(flyer);
        ExpectVec3Near(flyer.GetPosition(), c.position, "the position");
        float yaw = 0, pitch = 0, roll = 0;
        flyer.GetYawPitchRoll(yaw, pitch, roll);
        EXPECT_NEAR(yaw, c.yaw, 1e-5f);
        EXPECT_EQ(pitch, c.pitch);
        EXPECT_EQ(roll, c.roll);
        EXPECT_EQ(flyer.IsInterpolatingPosition(), c.running);
        ExpectVec3Near(flyer.GetPhysicsVelocity(), Vec3(3, 0, 0), "no velocity handed on");
        if (!c.running)
        {
            EXPECT_EQ(flyer.GetAgent()->GetOrientation(),
                      Quaternion(std::cos(c.yaw * 0.5f), 0, 0, std::sin(c.yaw * 0.5f)))
                << "the yaw alone with pitch and roll 0";
            // Reaching the target does not remove the task. It goes on placing the flyer there
            // each tick, so a position set from outside lasts only until the next one, until
            // another task is given.
            flyer.GetAgent()->m_position = Vec3(0, 0, 0);
            Tick(flyer);
            ExpectVec3Near(flyer.GetPosition(), c.position, "placed at the target again after the end");
        }
    }
}

TEST_F(FlyerBehavior, PlottingAPathNeedsAZoneAndDropsTheTaskWithoutAPath)
{
    CFlyerZone& a = Zone(0, 0, 10, 10);
    CFlyerZone& b = Zone(8, 0, 20, 10);
    GFlyerZonesManager.StartLevel();
    // The two ways to fail differ. Without a current zone the call returns before it touches the
    // task, so idle stays desired; with a zone but no path the old task is already gone and both
    // behaviours are FB_NONE. The first flyer stands inside a zone, yet has no current one because
    // zones are registered by a tick.
    const struct
    {
        const char* what;
        bool registered; // ticked inside a first
        unsigned accept; // zone id accepted
        bool found;
        FB::eFlyingBehavior desired, active;
    } cases[] = {
        {"no current zone", false, b.GetId(), false, FB::FB_IDLE, FB::FB_BACK_TO_ZONE},
        {"no path", true, ~0u, false, FB::FB_NONE, FB::FB_NONE},
        {"a path", true, b.GetId(), true, FB::FB_FOLLOW_PATH, FB::FB_FOLLOW_PATH},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CFlyerMovementBehavior& flyer = AirFlyer(Vec3(5, 5, 5));
        if (c.registered)
            Tick(flyer);
        flyer.AssignTask_Idle(1.0f, -1.0f);
        CZoneIdAcceptor acceptor(c.accept);
        EXPECT_EQ(flyer.AssignTask_PlotPath(&acceptor), c.found);
        EXPECT_EQ(flyer.GetDesiredBehavior(), c.desired);
        EXPECT_EQ(flyer.GetActiveBehavior(), c.active);
        EXPECT_EQ(flyer.GetTaskFlags(), c.found ? 4u : 0u);
    }
    (void)a;
}

TEST_F(FlyerBehavior, AZonePathReportsItsEndEveryTick)
{
    Zone(0, 0, 10, 10);
    CFlyerZone& b = Zone(8, 0, 20, 10);
    CFlyerZone& c = Zone(18, 0, 30, 10);
    GFlyerZonesManager.StartLevel();

    CFlyerMovementBehavior& arriving = AirFlyer(Vec3(5, 5, 5));
    Tick(arriving);
    ASSERT_TRUE(arriving.AssignTask_PlotPathTo(&b));
    // x = 15 lies in the second zone alone, since the first ends at 10 and the third begins at 18.
    // This puts the flyer at the end of its path without flying it.
    arriving.GetAgent()->m_position = Vec3(15, 5, 5);
    Tick(arriving);
    Tick(arriving);
    EXPECT_EQ(Events(), (Strings{"2", "2"})) << "MOVE_COMPLETED";
    EXPECT_EQ(arriving.GetCurrentZone(), &b);
    EXPECT_EQ(arriving.GetActiveBehavior(), FB::FB_FOLLOW_PATH) << "the task stays";

    CFlyerMovementBehavior& lost = AirFlyer(Vec3(5, 5, 5));
    Tick(lost);
    ASSERT_TRUE(lost.AssignTask_PlotPathTo(&c));
    Tick(lost);
    EXPECT_EQ(Events(), Strings{});
    // Removing the goal zone after the path was plotted makes the rest of it unusable. The tick
    // before gave no event, so the blocked reports come from the removal and not from the
    // plotting.
    GAgentsManager.DestroyTriggerZone(c.GetId());
    Tick(lost);
    Tick(lost);
    EXPECT_EQ(Events(), (Strings{"3", "3"})) << "MOVE_BLOCKED";
}

// --- Motion ---

TEST_F(FlyerBehavior, ReadersAndLimits)
{
    CFlyerMovementBehavior& flyer = Flyer(Vec3(0, 0, 0));
    EXPECT_EQ(flyer.GetCollisionFlags(), 0x135u);
    EXPECT_EQ(flyer.GetAgent()->GetCollisionFlags() & COLLISION_BEHAVIOR_MASK, 0x135u);
    // Turning means a rate beyond 0.05 to either side; exactly 0.05 still counts as flying
    // straight.
    for (const auto& [rate, turning] :
         {std::pair{0.05f, false}, {-0.05f, false}, {0.0501f, true}, {-0.0501f, true}, {0.0f, false}})
    {
        flyer.m_currentTurningRate = rate;
        EXPECT_EQ(flyer.IsTurning(), turning) << rate;
    }

    flyer.SetMovementSpeed(5.0f);
    flyer.SetSpeedMultiplier(2.0f);
    EXPECT_EQ(flyer.GetMaxSpeed(), 10.0f);
    // A limit of -1 stands for the top speed, here 5 × 2 = 10. The velocity (30, 0, 40) has length
    // 50 and is scaled by 10 / 50 to (6, 0, 8), keeping its direction. A length of exactly 10, or
    // one below a limit of 20, is left as it is.
    const struct
    {
        float max;
        Vec3 velocity, limited;
    } limits[] = {
        {-1.0f, Vec3(30, 0, 40), Vec3(6, 0, 8)},
        {20.0f, Vec3(6, 0, 8), Vec3(6, 0, 8)},
        {-1.0f, Vec3(6, 0, 8), Vec3(6, 0, 8)},
    };
    for (const auto& c : limits)
    {
        flyer.InternalSetCurrentVelocity(c.velocity);
        flyer.LimitVelocity(c.max);
        ExpectVec3Near(flyer.GetVelocity(), c.velocity, "the physics velocity is not touched");
        // The limit works on the velocity still to be handed over, so it shows in the physics
        // velocity only after this call. A step of 0 s leaves no time for steering or braking to
        // change it.
        flyer.ControlMovement(0.0f); // hands the velocity on unchanged
        ExpectVec3Near(flyer.GetPhysicsVelocity(), c.limited, "limited");
    }
    EXPECT_EQ(flyer.GetFollowAnimpathProgress(), 1.0f);
    flyer.AssignTask_FollowAnimpath(0, 0, 0, 1, 0, 0, 0, 12345, false, 0.3f);
    EXPECT_FLOAT_EQ(flyer.GetFollowAnimpathProgress(), 0.3f) << "the follower's progress, even of a missing path";
    flyer.AssignTask_Idle(1.0f, -1.0f);
    EXPECT_EQ(flyer.GetFollowAnimpathProgress(), 1.0f);
}

TEST_F(FlyerBehavior, TurningAndBanking)
{
    CFlyerMovementBehavior& flyer = Flyer(Vec3(0, 0, 0));
    // Turn takes the shorter way round from yaw 0. For π + 0.1 that is π + 0.1 - 2π, about -3.04,
    // so it turns to the negative side; exactly π and -π are equally far both ways and keep their
    // own sign.
    const struct
    {
        float target;
        float sign; // of the new yaw and turning rate
    } cases[] = {{kPi, 1.0f}, {-kPi, -1.0f}, {kPi + 0.1f, -1.0f}, {0.5f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        // Turn builds on the rate and acceleration of earlier calls, so all three are cleared or
        // one case would lean on the last.
        flyer.SetYawPitchRoll(0.0f, 0.0f, 0.0f);
        flyer.m_currentTurningRate = 0.0f;
        flyer.m_yawAcceleration = 0.0f;
        flyer.Turn(c.target, 0.1f);
        float yaw = 0, pitch = 0, roll = 0;
        flyer.GetYawPitchRoll(yaw, pitch, roll);
        EXPECT_EQ(std::copysign(1.0f, yaw), c.sign);
        EXPECT_EQ(std::copysign(1.0f, flyer.GetCurrentTurningRate()), c.sign);
    }

    // Heading +X (yaw π/2) wanted from yaw 0: a right bank of the turn.
    flyer.SetYawPitchRoll(0.0f, 0.0f, 0.0f);
    // The turning rate grows from step to step; several steps give it a clear value from which the
    // bank is then computed.
    for (int i = 0; i < 5; ++i)
        flyer.ControlRotation(Vec3(1, 0, 0.5f), 0.1f);
    ASSERT_GT(flyer.GetCurrentTurningRate(), 0.0f);
    EXPECT_FLOAT_EQ(flyer.GetRoll(), flyer.GetCurrentTurningRate() * -0.69813174f);
    float yaw = 0, pitch = 0, roll = 0;
    flyer.GetYawPitchRoll(yaw, pitch, roll);
    EXPECT_GT(yaw, 0.0f);
    EXPECT_LT(pitch, 0.0f) << "negative pitch climbs";
}

TEST_F(FlyerBehavior, TheDodgeDrawsItsDirectionInOrder)
{
    CFlyerMovementBehavior& flyer = Flyer(Vec3(0, 0, 0));
    for (int seed : {1, 2, 3})
    {
        // Draws the two numbers, then sets the same seed again so that the dodge draws the same
        // ones. A change in the number or order of its draws shows up here as a wrong direction.
        GRand.RandomInit(seed);
        const float u1 = GRand.Random();
        const float u2 = GRand.Random();
        GRand.RandomInit(seed);
        flyer.AssignTask_Dodge();
        // The yaw covers the full circle. The elevation runs from -90 degrees at u2 = 0 to just
        // under 70 degrees as u2 nears 1, since 2.7925 - 1.5708 = 1.2217 rad; a dodge can go
        // straight down but not straight up.
        const float a = 2.0f * kPi * u1, e = 2.792526880900065f * u2 - kPi / 2.0f;
        ExpectVec3Near(flyer.GetControls(), Vec3(-std::sin(a) * std::cos(e), std::cos(a) * std::cos(e), std::sin(e)),
                       "u1 the yaw, u2 the elevation");
        EXPECT_EQ(flyer.GetDesiredBehavior(), FB::FB_IDLE);
        EXPECT_EQ(flyer.GetTaskState<CFlyerIdleAlgorithm>()->m_speed, 1.0f);
        EXPECT_EQ(flyer.GetTaskState<CFlyerIdleAlgorithm>()->m_height, -1.0f);
    }
    for (int i = 0; i < 500; ++i)
    {
        flyer.AssignTask_Dodge();
        // The clamp keeps asin defined when rounding makes z slightly larger than 1.
        const float elevation = std::asin(std::clamp(flyer.GetControls().z, -1.0f, 1.0f));
        ASSERT_GE(elevation, -kPi / 2.0f - 1e-4f);
        ASSERT_LE(elevation, 70.0f * kPi / 180.0f + 1e-4f);
    }
}

TEST_F(FlyerBehavior, AFlyerWithoutZonesOfItsGroupReportsEveryTickAndStays)
{
    // The only zone belongs to another group, so although the flyer stands inside it, it finds
    // none of its own. The tick then reports and stops there, leaving position and velocity alone.
    Zone(0, 0, 10, 10, "birds");
    GFlyerZonesManager.StartLevel();
    CFlyerMovementBehavior& flyer = AirFlyer(Vec3(5, 5, 5));
    flyer.AssignTask_Idle(1.0f, -1.0f);
    flyer.InternalSetCurrentVelocity(Vec3(1, 0, 0));
    for (int i = 0; i < 3; ++i)
        Tick(flyer);
    EXPECT_EQ(Events(), (Strings{"19 FlyerHitEnviroment", "19 FlyerHitEnviroment", "19 FlyerHitEnviroment"}));
    ExpectVec3Near(flyer.GetPosition(), Vec3(5, 5, 5), "no move");
    ExpectVec3Near(flyer.GetPhysicsVelocity(), Vec3(1, 0, 0), "no steering, no velocity");
    EXPECT_EQ(flyer.GetCurrentZone(), nullptr);
}

TEST_F(FlyerBehavior, ZeroSpeedsGiveNoDivisionByZero)
{
    Zone(0, 0, 10, 10);
    GFlyerZonesManager.StartLevel();
    // The braking distance and the controls are quotients, so each factor that can make a divisor
    // 0 has its case. The flyer starts half a metre from the zone's edge, and the values must stay
    // finite after several ticks there.
    const struct
    {
        const char* what;
        float speed, acceleration, multiplier;
    } cases[] = {
        {"speed 0", 0.0f, 1.0f, 1.0f},
        {"acceleration 0", 1.0f, 0.0f, 1.0f},
        {"multiplier 0", 1.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CFlyerMovementBehavior& flyer = AirFlyer(Vec3(9.5f, 5, 5));
        flyer.SetMovementSpeed(c.speed, c.acceleration);
        flyer.SetSpeedMultiplier(c.multiplier);
        EXPECT_EQ(flyer.BrakingDistance(), 0.0f);
        flyer.AssignTask_Idle(1.0f, 3.0f);
        for (int i = 0; i < 3; ++i)
            Tick(flyer);
        EXPECT_TRUE(IsFiniteVector(flyer.GetControls()));
        EXPECT_TRUE(IsFiniteVector(flyer.GetPhysicsVelocity()));
        // Placing a flyer by hand turns the jump into controls: its speed divided by the top
        // speed. From about x = 9.5 to 6 in one step is far faster than 1 m/s, so it is cut to -1.
        // With a top speed of 0 there is no such ratio and the old controls stay.
        flyer.m_controls = Vec3(0.5f, 0, 0);
        flyer.InternalOnManualPositionSet(Vec3(6, 5, 5));
        ExpectVec3Near(flyer.GetPosition(), Vec3(6, 5, 5), "placed");
        if (c.speed * c.multiplier == 0.0f)
            ExpectVec3Near(flyer.GetControls(), Vec3(0.5f, 0, 0), "controls unchanged without a top speed");
        else
            ExpectVec3Near(flyer.GetControls(), Vec3(-1, 0, 0), "the move at top speed, at most 1");
    }
}

// --- Algorithms ---

TEST_F(FlyerBehavior, SteeringToAPointCompletesWithinAMetreAndChecksTheLineAhead)
{
    Zone(0, 0, 10, 10);
    GFlyerZonesManager.StartLevel();
    // Arrival is strictly less than 1 m: at 0.99 m the flyer reports 26 and adds no steering, at
    // exactly 1.0 m it still steers. The line check looks from x = 5 toward the target: 2 m ahead
    // is x = 7, inside the zone, while 10 m ahead is x = 15, past its edge at 10. Leaving the zone
    // is only reported, as 27; the steering goes on.
    const struct
    {
        const char* what;
        Vec3 target;
        float checkDistance;
        Strings events; // over two ticks
        float weight;
    } cases[] = {
        {"0.99 m away", Vec3(5.99f, 5, 5), 0.0f, {"26", "26"}, 0.0f},
        {"1.0 m away", Vec3(6.0f, 5, 5), 0.0f, {}, 1.0f},
        {"no line check", Vec3(50, 5, 5), 0.0f, {}, 1.0f},
        {"a short line check", Vec3(50, 5, 5), 2.0f, {}, 1.0f},
        {"a line check out of the zone", Vec3(50, 5, 5), 10.0f, {"27", "27"}, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CFlyerMovementBehavior& flyer = AirFlyer(Vec3(5, 5, 5));
        Tick(flyer); // into the zone
        flyer.AssignTask_SteerTo(c.target.x, c.target.y, c.target.z, 1.0f, c.checkDistance, true);
        Tick(flyer);
        Tick(flyer);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(flyer.GetSteeringState().m_totalWeight, c.weight);
    }
}

TEST_F(FlyerBehavior, IdleKeepsAHeightOnlyBeyondItsTolerance)
{
    CFlyerZone& zone = Zone(-50, -50, 50, 50, "air", true, -50.0f, 100.0f);
    GFlyerZonesManager.StartLevel();
    CFlyerMovementBehavior& flyer = AirFlyer(Vec3(0, 0, 5));
    const float now = m_clock.m_gameTime;
    // Returns the total steering weight for one height with the rest held fixed: both timers lie
    // in the future and the controls follow the direction, so no new one is picked. The difference
    // from the weight for -1, which asks for no height, is then the height's share alone.
    auto weightAt = [&](float height)
    {
        CFlyerIdleAlgorithm idle;
        idle.m_height = height;
        idle.m_nextWanderTime = idle.m_nextCheckTime = now + 10.0f;
        idle.m_direction = Vec3(1, 0, 0);
        flyer.m_controls = Vec3(1, 0, 0);
        CFlyerSteeringState state;
        state.m_zone = &zone;
        idle.Steer(flyer, state);
        return state.m_totalWeight;
    };
    const float none = weightAt(-1.0f);
    // The flyer is at z = 5. Up to 0.15 off nothing is added; beyond that the weight grows with
    // the distance and is capped at 0.4. For 6.0 the distance is 1.0, which gives 0.4 × (1.0 -
    // 0.15) / 3.85, about 0.088. A height of 0 is a real one, 5 below, and gets the full 0.4.
    const struct
    {
        float height, added;
    } cases[] = {{5.15f, 0.0f}, {4.85f, 0.0f}, {6.0f, 0.4f * 0.85f / 3.85f}, {10.0f, 0.4f}, {0.0f, 0.4f}};
    for (const auto& c : cases)
        EXPECT_NEAR(weightAt(c.height) - none, c.added, 1e-5f) << c.height;
}

TEST_F(FlyerBehavior, IdlePicksANewDirectionWhenTheControlsTurnedAgainstIt)
{
    CFlyerZone& zone = Zone(-50, -50, 50, 50, "air", true, -50.0f, 100.0f);
    GFlyerZonesManager.StartLevel();
    CFlyerMovementBehavior& flyer = AirFlyer(Vec3(0, 0, 0));
    const float now = m_clock.m_gameTime;
    // A new direction is picked for two reasons: the wander time is over, whatever the controls
    // are, or a due check finds too little of the controls along the direction. Between checks,
    // controls that point the other way are ignored.
    const struct
    {
        const char* what;
        Vec3 controls;
        float nextWander, nextCheck;
        bool picked;
    } cases[] = {
        {"controls along it", Vec3(1, 0, 0), now + 5.0f, now - 0.01f, false},
        {"controls against it", Vec3(-1, 0, 0), now + 5.0f, now - 0.01f, true},
        {"controls below a tenth of the speed", Vec3(0.05f, 0, 0), now + 5.0f, now - 0.01f, true},
        {"against it but no check due", Vec3(-1, 0, 0), now + 5.0f, now + 0.05f, false},
        {"the wander time is over", Vec3(1, 0, 0), now - 0.01f, now + 0.05f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CFlyerIdleAlgorithm idle;
        idle.m_nextWanderTime = c.nextWander;
        idle.m_nextCheckTime = c.nextCheck;
        idle.m_direction = Vec3(1, 0, 0);
        flyer.m_controls = c.controls;
        GRand.RandomInit(11);
        // Initialisers in one declaration run from left to right, so u1, u2 and u3 are the first,
        // second and third draw, in the order the algorithm uses them: time, yaw, elevation.
        const float u1 = GRand.Random(), u2 = GRand.Random(), u3 = GRand.Random();
        GRand.RandomInit(11);
        CFlyerSteeringState state;
        state.m_zone = &zone;
        idle.Steer(flyer, state);
        if (!c.picked)
        {
            ExpectVec3Near(idle.m_direction, Vec3(1, 0, 0), "kept");
            EXPECT_EQ(idle.m_nextWanderTime, c.nextWander);
            continue;
        }
        // The elevation stays within 45 degrees of level: u3 = 0 gives -45, 0.5 gives 0. The new
        // direction lasts 2.5 s plus up to 1.5 s, and the next check comes 0.1 s later, which
        // gives the controls a moment to follow.
        const float a = 2.0f * kPi * u2, e = kPi / 2.0f * u3 - kPi / 4.0f;
        ExpectVec3Near(idle.m_direction, Vec3(-std::sin(a) * std::cos(e), std::cos(a) * std::cos(e), std::sin(e)),
                       "u2 the yaw, u3 the elevation");
        EXPECT_FLOAT_EQ(idle.m_nextWanderTime, now + 2.5f + 1.5f * u1);
        EXPECT_FLOAT_EQ(idle.m_nextCheckTime, now + 0.1f);
    }
}

TEST_F(FlyerBehavior, CirclingChoosesItsSideFromTheVelocity)
{
    CFlyerZone& zone = Zone(-50, -50, 50, 50, "air", true, -50.0f, 100.0f);
    GFlyerZonesManager.StartLevel();
    Target(7, Vec3(0, 0, 0));
    // Stands exactly on the ring asked for below, 10 from the target and 5 above it, so there is
    // no distance or height to correct and the output shows the circling alone. Here the
    // counter-clockwise tangent is +Y.
    CFlyerMovementBehavior& flyer = AirFlyer(Vec3(10, 0, 5));
    GRand.RandomInit(5);
    // The side is random only when the velocity has no part along the ring, as when flying
    // straight at the target or standing still. The seed is set again before Steer, which
    // therefore draws this same bit; a set bit means clockwise.
    const bool bit = (GRand.BRandom() & 1u) != 0;
    const struct
    {
        const char* what;
        float circlingSpeed;
        Vec3 velocity;
        int side; // +1 counter-clockwise seen from above, -1 clockwise, 0 none, 2 the random bit
    } cases[] = {
        {"speed 0 only holds the ring", 0.0f, Vec3(0, 1, 0), 0},
        {"along +Y", 0.2f, Vec3(0, 1, 0), 1},
        {"along -Y", 0.2f, Vec3(0, -1, 0), -1},
        {"at the target", 0.2f, Vec3(-1, 0, 0), 2},
        {"still", 0.2f, Vec3(0, 0, 0), 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Idle in between throws the circling state away, so a side chosen in one case is not
        // carried into the next.
        flyer.AssignTask_Idle(1.0f, -1.0f);
        flyer.AssignTask_FlyAroundTarget(7, 10.0f, 5.0f, c.circlingSpeed);
        CFlyerFlyAroundLockedTarget& circle = *flyer.GetTaskState<CFlyerFlyAroundLockedTarget>();
        EXPECT_EQ(circle.m_circleFlags, c.circlingSpeed > 0.0f ? 5u : 0u);
        flyer.InternalSetCurrentVelocity(c.velocity);
        GRand.RandomInit(5);
        CFlyerSteeringState state;
        state.m_zone = &zone;
        circle.Steer(flyer, state);
        const int side = c.side == 2 ? (bit ? -1 : 1) : c.side;
        ExpectVec3Near(state.m_output, Vec3(0, 0.2f * float(side), 0), "on the ring: the tangent alone");
        EXPECT_EQ((circle.m_circleFlags & CFlyerFlyAroundLockedTarget::CIRCLE_CLOCKWISE) != 0, side < 0);
    }
    flyer.AssignTask_FlyAroundTarget(8, 10.0f, 5.0f, 0.2f);
    CFlyerSteeringState state;
    flyer.GetTaskState<CFlyerFlyAroundLockedTarget>()->Steer(flyer, state);
    EXPECT_EQ(state.m_totalWeight, 0.0f) << "no such agent: nothing";
}

TEST_F(FlyerBehavior, TheAnimatedPathFollowerTeleportsFirstAndCorrectsDrift)
{
    AddObject(1, "rail");
    // A straight rail along X, far from the flyer at (30, 30, 5), so that being put onto it cannot
    // be mistaken for flying there.
    const int path = Make(1, "{Duration = 10.0, Verts = " + Verts(Vec3(0, 0, 5), Vec3(20, 0, 5)) + "}");
    ASSERT_NE(CAnimPathManager::GetAnimPath(path), nullptr);
    CFlyerMovementBehavior& flyer = AirFlyer(Vec3(30, 30, 5));
    flyer.SetPhysicsCharacter(flyer.SpawnPhysicsCharacter());
    CPhysicsCharacter& character = *flyer.GetPhysicsCharacter();
    character.SetWorldPosition(Vec3(30, 30, 5));
    flyer.AssignTask_FollowAnimpath(0, 0, 0, 1, 0, 0, 0, path, false, 0.0f);
    EXPECT_EQ(flyer.GetTaskFlags(), 11u);

    Tick(flyer);
    ExpectVec3Near(character.GetWorldPosition(), flyer.GetPosition(), "the character is put onto the path");
    EXPECT_NEAR(flyer.GetPosition().y, 0.0f, 1e-4f);
    EXPECT_NEAR(flyer.GetPosition().x, 0.1f, 1e-3f) << "one step of speed 1 × 0.1 s";
    ExpectVec3Near(flyer.GetSteeringForce(), Vec3(0, 0, 0), "no wish on the first tick");
    EXPECT_EQ(flyer.GetSteeringState().m_totalWeight, 1.0f);

    // An arbitrary velocity left over from elsewhere; the follower must still steer along the path
    // and produce a finite velocity.
    flyer.InternalSetCurrentVelocity(Vec3(7, 0, 0));
    Tick(flyer);
    EXPECT_GT(flyer.GetSteeringForce().x, 0.5f) << "along the path";
    EXPECT_TRUE(IsFiniteVector(flyer.GetPhysicsVelocity())) << "a physics world that has not stepped";
    EXPECT_NEAR(flyer.GetFollowAnimpathProgress(), CAnimPathManager::GetAnimPath(path)->GetProgress(), 1e-6f);

    CWarningLog log;
    // Moves only the character, 2 m sideways, so that it no longer agrees with the path. The
    // follower takes the path as the truth: it warns once and moves the character back instead of
    // steering it there.
    character.SetWorldPosition(flyer.GetPosition() + Vec3(0, 2, 0));
    Tick(flyer);
    EXPECT_EQ(log.m_logged,
              (std::vector<CWarningLog::SLine>{{LOG_WARNING, "CAnimpathFollower correcting position\n"}}));
    ExpectVec3Near(character.GetWorldPosition(), flyer.GetPosition(), "put back onto the path");

    flyer.AssignTask_Idle(1.0f, -1.0f);
    EXPECT_EQ(flyer.GetFollowAnimpathProgress(), 1.0f);
}
} // namespace
