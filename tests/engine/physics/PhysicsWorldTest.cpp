// The physics world: its start and stop, the fixed-step timing for a table of
// frames, half stepping, the queue of additions and removals, motion
// switches, slow motion and the broadphase border.
#include "engine/physics/PhysicsWorld.h"

#include "tests/support/CallRecord.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsEngine.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitShapes.h"

#include "tests/core/log/LogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Records what the world asks of the world above it.
class CRecordingHost final : public IPhysicsWorldHost
{
public:
    // The overrides that take a report append it to a list, in call order and with duplicates
    // kept, so a test can compare a whole list and catch an extra or missing report as well as a
    // wrong one.
    void SkinnedMeshMoved(CEntity* owner) override { m_skinnedMoved.push_back(owner); }
    void StaticMeshMoved(CEntity* owner, bool active) override
    {
        m_staticMoved.push_back(owner);
        m_staticActive.push_back(active);
    }
    // Ids follow from pointer identity alone. The owner set in m_agentOwner has agent 17 and
    // entity 42; for every other pointer, null included, the answer is -1, meaning no agent, and
    // entity 43.
    int GetAgentId(const CEntity* entity) const override { return entity == m_agentOwner ? 17 : -1; }
    int GetEntityId(const CEntity* entity) const override { return entity == m_agentOwner ? 42 : 43; }
    // The reverse of GetEntityId: 42 and 43 lead back to the two owners a test has set, and any
    // other id gives null. The members point to const, so the cast is needed to return the type
    // the interface asks for.
    CEntity* GetEntity(unsigned id) const override
    {
        return const_cast<CEntity*>(id == 42 ? m_agentOwner : id == 43 ? m_otherOwner : nullptr);
    }
    void LogEntityLeaving(const CEntity* entity) override { m_logged.push_back(entity); }
    void ObjectLeavesPlayspace(unsigned agent, unsigned entity) override { m_leaving.push_back({agent, entity}); }
    float GetGameTime() const override { return 0.0f; }
    float GetTimeMultiplier() const override { return m_multiplier; }
    CDebugPhysicsCollisions* GetDebugPhysicsCollisions() const override { return nullptr; }
    // Written to two places: the shared call record shows when the event came relative to other
    // recorded calls, and m_events shows what it carried. The event arguments are not kept.
    void AgentScriptEvent(int agent, unsigned event, const CAgentEventArgs&) override
    {
        GCallRecord.Record("AgentScriptEvent");
        m_events.push_back({agent, event});
    }

    // Tests change this between frames. The world scales its step length by it, so 0.5 at 60 steps
    // a second gives steps of 1/120 s.
    float m_multiplier = 1.0f;
    const CEntity* m_agentOwner = nullptr;
    const CEntity* m_otherOwner = nullptr;
    std::vector<std::pair<int, unsigned>> m_events;
    std::vector<CEntity*> m_skinnedMoved;
    std::vector<CEntity*> m_staticMoved;
    std::vector<bool> m_staticActive;
    std::vector<const CEntity*> m_logged;
    std::vector<std::pair<unsigned, unsigned>> m_leaving;
};

// Owners are only compared, never reached, by the physics world.
CEntity* FakeOwner(int& slot) { return reinterpret_cast<CEntity*>(&slot); }

// Gives each test a started world of its own, installed as the global one, with a recording host
// behind it. Tests change global settings freely because TearDown puts them back. m_host is
// declared before m_world, so it is destroyed after it.
class PhysicsWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host is installed before Init and taken away only after Shutdown, so the world has
        // one to call for its whole life.
        GPhysicsWorldHost.Install(m_host);
        m_previous = GPhysicsWorld;
        m_world.Init();
        GPhysicsWorld = &m_world;
    }
    void TearDown() override
    {
        // These settings are global and outlive the test. Without the resets, a test that asks for
        // 30 steps a second or for half stepping would change the timing of the tests run after
        // it.
        VPhysicsFPS.ForceSet(60);
        VPhysicsMaxSteps.ForceSet(4);
        VPhysicsHalfStep.ForceSet(0);
        VPhysicsSloMoMultiplayer.ForceSet(1.0f);
        GPhysicsEngine.m_multithreaded = false;
        for (hkpRigidBody* body : m_bodies)
        {
            // Bodies leave the world while it still exists, then the reference NewBox kept is
            // given back. The call is made for every body, including those a test never added or
            // has already removed.
            m_world.RemoveEntity(body);
            body->removeReference();
        }
        m_world.Shutdown();
        GPhysicsWorld = m_previous;
        GPhysicsWorldHost.Reset();
        GPhysicsTransform = &HavokTransformAtSim;
    }

    // The caller gets a pointer without owning it: m_bodies holds the creation reference until
    // TearDown. The body is not added to the world, so its reference count starts at 1, which the
    // counting tests build on.
    hkpRigidBody* NewBox(float x, float y, float z, hkpMotion::MotionType type = hkpMotion::MOTION_DYNAMIC)
    {
        hkpBoxShape* shape = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
        hkpRigidBodyCinfo info;
        info.m_shape = shape;
        info.m_position = hkVector4f(x, y, z);
        info.m_motionType = type;
        info.m_collisionFilterInfo = 1;
        hkpRigidBody* body = new hkpRigidBody(info);
        // The body took its own reference to the shape when it was constructed, so dropping the
        // creation reference here leaves the body as the sole holder.
        shape->removeReference();
        m_bodies.push_back(body);
        return body;
    }

    CRecordingHost m_host;
    CPhysicsWorld m_world;
    CPhysicsWorld* m_previous = nullptr;
    std::vector<hkpRigidBody*> m_bodies;
};

// Follows one world through Init, Reset, Shutdown and a second Init, checking what each one
// resets. Gravity is the value that survives: it is set to 5 and still reads -5 after the restart.
TEST_F(PhysicsWorldTest, InitBuildsTheKitWorldAndShutdownReleasesEverything)
{
    ASSERT_NE(m_world.m_world, nullptr);
    EXPECT_EQ(m_world.m_world->getGravity().m_quad[2], -9.81f);
    EXPECT_EQ(m_world.m_world->getGravity().m_quad[0], 0.0f);
    EXPECT_EQ(m_world.m_world->getCollisionFilter(), m_world.m_collisionFilter);
    EXPECT_EQ(m_world.m_world->getBroadPhaseBorder(), m_world.m_broadPhase);
    EXPECT_EQ(m_world.m_broadPhase->m_type, hkpWorldCinfo::BROADPHASE_BORDER_FIX_ENTITY);
    EXPECT_FLOAT_EQ(m_world.m_world->getBroadPhaseAabb().m_max.m_quad[0], 700.0f);
    m_world.FixLeavingEntity(false);
    EXPECT_EQ(m_world.m_broadPhase->m_type, hkpWorldCinfo::BROADPHASE_BORDER_DO_NOTHING);

    // SetGravity takes a strength, not a direction: 5 becomes -5 on the z axis.
    m_world.SetGravity(5.0f);
    EXPECT_EQ(m_world.m_world->getGravity().m_quad[2], -5.0f);

    // Reset: the table and the group counter start again.
    m_world.m_collisionFilter->disableCollisionsBetween(3, 1);
    m_world.m_collisionFilter->m_nextSystemGroup = 12;
    m_world.Reset();
    EXPECT_EQ(m_world.m_collisionFilter->m_nextSystemGroup, 0);
    // Bit 1 of layer 3's mask was cleared by disableCollisionsBetween(3, 1), so finding it set
    // shows that Reset rebuilt the layer table.
    EXPECT_TRUE((m_world.m_collisionFilter->getCollisionLayerBits(3) >> 1) & 1u);

    // Whatever is queued is released by Shutdown, and Init starts again.
    hkpRigidBody* body = NewBox(0.0f, 0.0f, 0.0f);
    m_world.AddEntity(body);
    // A value no step has produced, so that the zero read after the second Init must come from the
    // restart.
    m_world.m_totalSteps = 9;
    // One reference is the fixture's and one belongs to the queue, since PostTransformTick has not
    // run. Shutdown has to give the second back or the body would leak.
    EXPECT_EQ(body->getReferenceCount(), 2);
    const unsigned water = m_world.m_water.CreateWater(CPhysicsWaterPhantomInfo{})->GetId();
    GCallRecord.Start();
    m_world.Shutdown();
    EXPECT_EQ(body->getReferenceCount(), 1);
    EXPECT_EQ(m_world.m_world, nullptr);
    EXPECT_EQ(m_world.m_collisionFilter, nullptr);
    EXPECT_EQ(m_world.m_broadPhase, nullptr);
    EXPECT_EQ(m_world.m_water.GetWater(water), nullptr) << "the water is reset";
    GCallRecord.Stop();
    m_world.Init();
    EXPECT_EQ(m_world.m_totalSteps, 0u);
    EXPECT_EQ(m_world.m_world->getGravity().m_quad[2], -5.0f);
}

// A table of frames run through PreTick alone. The step count is the accumulated time divided by
// the step length, rounded to nearest, so the accumulator can end below zero when a step is run
// slightly early. Rows depend on those before them and cannot be reordered or removed on their
// own.
TEST_F(PhysicsWorldTest, FrameTimeBecomesWholeSteps)
{
    struct SFrame
    {
        const char* m_name;
        int m_fps;
        float m_multiplier;
        float m_frameTime;
        uint32_t m_steps;
        float m_stepLength;
        // What the simulated time must be multiplied by to cover the time of dropped steps. It
        // stays 1 while nothing is dropped: in the capped row 4 steps run and 7 are dropped, so (4
        // + 7) / 4 = 11/4.
        float m_slowdown;
        // Time left for later frames, in seconds. After 0.6 of a step is rounded up to 1, it is
        // 0.6 - 1 = -0.4 of a step.
        float m_accumulator;
    };
    const float s60 = 1.0f / 60.0f;
    // One world runs the frames in order; the accumulator carries over.
    const SFrame frames[] = {
        {"steady", 60, 1.0f, s60, 1, s60, 1.0f, 0.0f},
        {"steady again", 60, 1.0f, s60, 1, s60, 1.0f, 0.0f},
        {"pause", 60, 1.0f, 0.0f, 0, s60, 1.0f, 0.0f},
        // 15 steps wanted, 4 run, 4 wait, 7 dropped: the ratio makes up the 7.
        {"long frame capped", 60, 1.0f, 0.25f, 4, s60, 11.0f / 4.0f, 4.0f * s60},
        {"carried steps", 60, 1.0f, 0.0f, 4, s60, 1.0f, 0.0f},
        {"a bit less than a step", 60, 1.0f, 0.6f * s60, 1, s60, 1.0f, -0.4f * s60},
        {"p_fps 30", 30, 1.0f, 1.0f / 30.0f, 1, 1.0f / 30.0f, 1.0f, -0.4f * s60},
        {"half speed", 60, 0.5f, 0.5f * s60, 0, 0.5f * s60, 1.0f, 0.1f * s60},
        {"half speed on", 60, 0.5f, 0.5f * s60, 1, 0.5f * s60, 1.0f, 0.1f * s60},
        {"less than half a step behind", 60, 1.0f, 0.3f * s60, 0, s60, 1.0f, 0.4f * s60},
    };
    // The "p_fps 30" row starts 0.4 of a 1/60 s step ahead and adds two such steps, giving 1.6.
    // The step is now 2 of them long, and 1.6 / 2 = 0.8 rounds to 1, leaving 1.6 - 2 = -0.4. The
    // remainder is therefore kept as time, not as a fraction of a step, when the step length
    // changes.
    for (const SFrame& f : frames)
    {
        VPhysicsFPS.ForceSet(f.m_fps);
        m_host.m_multiplier = f.m_multiplier;
        m_world.PreTick(f.m_frameTime);
        EXPECT_EQ(m_world.m_frameTime, f.m_frameTime) << f.m_name;
        EXPECT_EQ(m_world.m_steps, f.m_steps) << f.m_name;
        EXPECT_FLOAT_EQ(m_world.m_stepLength, f.m_stepLength) << f.m_name;
        EXPECT_FLOAT_EQ(m_world.m_simulatedTime, float(f.m_steps) * f.m_stepLength) << f.m_name;
        // With no step the inverse is 0 rather than a division by zero, so code that multiplies by
        // it gets zero on a paused frame.
        EXPECT_FLOAT_EQ(m_world.m_invSimulatedTime, f.m_steps ? 1.0f / (float(f.m_steps) * f.m_stepLength) : 0.0f)
            << f.m_name;
        EXPECT_FLOAT_EQ(m_world.m_slowdownRatio, f.m_slowdown) << f.m_name;
        // An absolute tolerance is used because the remainder comes from sums and differences of
        // rounded floats and is often meant to be zero, where a relative comparison would fail.
        EXPECT_NEAR(m_world.m_timeAccumulator, f.m_accumulator, 1e-6f) << f.m_name;
    }
}

// Characters move by the simulated time times the slowdown ratio. Over any
// run of frames that time and the steps still waiting add up to the frames'
// time: long frames neither speed characters up nor slow them down.
TEST_F(PhysicsWorldTest, CharactersCoverTheFrameTimeWhateverTheFrameRate)
{
    struct SRun
    {
        const char* m_name;
        int m_fps;
        int m_maxSteps;
        std::vector<float> m_frames;
    };
    // At 60 steps a second this is 4.002 steps. With 4 allowed, each frame leaves 0.002 of a step
    // over, so 3000 frames build up about 6 steps, more than the 4 that may wait. The run is that
    // long so that the dropping is reached.
    const float clamped = 0.0667f; // the game's longest frame, a bit over four steps at 60
    const auto repeat = [](std::vector<float> head, float frame, int count)
    {
        head.insert(head.end(), size_t(count), frame);
        return head;
    };
    // The fourth run asks for about 8 steps a frame with 4 allowed, so the ratio has to make up
    // time nearly all the way through. The fifth allows 8, and only the surplus of 0.004 of a step
    // per frame builds up.
    const SRun runs[] = {
        {"long frames on a slow machine", 60, 4, repeat({}, clamped, 3000)},
        {"almost half a step behind, then long frames", 60, 4, repeat({0.498f / 60.0f}, clamped, 30)},
        {"a hitch, then steady frames", 60, 4, repeat({0.25f}, 1.0f / 60.0f, 10)},
        {"steps too short for the allowed count", 120, 4, repeat({}, clamped, 100)},
        {"long frames at 120 Hz", 120, 8, repeat({}, clamped, 3000)},
    };
    for (const SRun& run : runs)
    {
        // The runs share one world, so time left over from the previous run would otherwise be
        // counted as movement in this one.
        m_world.m_timeAccumulator = 0.0f;
        VPhysicsFPS.ForceSet(run.m_fps);
        VPhysicsMaxSteps.ForceSet(run.m_maxSteps);
        // The sums are doubles because adding thousands of small floats would drift by an amount
        // comparable to the tolerance checked below.
        double frames = 0.0, moved = 0.0;
        float highest = 1.0f;
        for (float frame : run.m_frames)
        {
            m_world.PreTick(frame);
            frames += frame;
            moved += double(m_world.m_simulatedTime) * m_world.m_slowdownRatio;
            highest = std::max(highest, m_world.m_slowdownRatio);
        }
        // The accumulator is part of the balance because it is signed: waiting steps have still to
        // be moved, while a step run early has already been moved and counts negative. The highest
        // ratio serves only the failure message.
        EXPECT_NEAR(moved + m_world.m_timeAccumulator, frames, 1e-3) << run.m_name << ", most " << highest;
        // The waiting time may not exceed one frame's allowance of steps. Without that bound, a
        // machine that is always too slow would fall further behind with every frame.
        EXPECT_LE(m_world.m_timeAccumulator, m_world.m_stepLength * float(run.m_maxSteps) + 1e-6f) << run.m_name;
    }
}

TEST_F(PhysicsWorldTest, ANegativeStepCountRunsNoStep)
{
    // 0.4 of a step behind, then the step becomes a tenth as long: the
    // nearest count is -4, taken as none; the accumulator stays bounded.
    m_world.PreTick(0.6f / 60.0f);
    ASSERT_EQ(m_world.m_steps, 1u);
    m_host.m_multiplier = 0.1f;
    m_world.PreTick(0.0f);
    EXPECT_EQ(m_world.m_steps, 0u);
    EXPECT_EQ(m_world.m_slowdownRatio, 1.0f);
    EXPECT_EQ(m_world.m_simulatedTime, 0.0f);
    // The debt of four short steps is cut to one, so the world resumes stepping after about one
    // step's time instead of standing still until all four are paid back.
    EXPECT_FLOAT_EQ(m_world.m_timeAccumulator, -m_world.m_stepLength);
}

#if IRONVALE_CHECKED
// The frame belongs to the thread that ran the first one: the checked trees
// stop when another thread runs one.
using PhysicsWorldDeathTest = PhysicsWorldTest;
TEST_F(PhysicsWorldDeathTest, FrameFromASecondThreadStopsTheCheckedTrees)
{
    // The first call ties the frame to this thread. EXPECT_DEATH runs its statement in a child
    // process, so the stop ends the child and the test itself goes on.
    m_world.UpdatePhysicsDelta(0.0f);
    m_world.UpdatePhysicsDelta(0.0f); // the same thread again
    EXPECT_DEATH(std::thread([this] { m_world.UpdatePhysicsDelta(0.0f); }).join(),
                 "ASSERT! .*PhysicsWorld\\.cpp.*IsOwner");
}
#endif

// Compares a frame without time with one of three steps. Per-step work must happen three times and
// per-frame work once, and neither may happen when no step ran.
TEST_F(PhysicsWorldTest, TickRunsTheStepsAndFiresOnlyWhenItStepped)
{
    hkpRigidBody* body = NewBox(0.0f, 0.0f, 10.0f);
    m_world.AddEntity(body);
    // Without this the body would still be in the queue and would not fall.
    m_world.PostTransformTick();

    const uint16_t stamp = m_world.m_water.GetStamp();
    m_world.PreTick(0.0f);
    m_world.Tick();
    EXPECT_FALSE(m_world.m_steppedThisFrame);
    EXPECT_EQ(m_world.m_water.GetStamp(), stamp) << "no water update without a step";

    m_world.PreTick(3.0f / 60.0f);
    m_world.Tick();
    EXPECT_TRUE(m_world.m_steppedThisFrame);
    EXPECT_EQ(m_world.m_totalSteps, 3u);
    EXPECT_FLOAT_EQ(m_world.m_world->getCurrentTime(), 3.0f / 60.0f);
    // The stamp is 16 bits wide and the addition is done in int, so the cast makes the expected
    // value wrap from 65535 to 0 as the stamp does.
    EXPECT_EQ(m_world.m_water.GetStamp(), uint16_t(stamp + 1)) << "one water update for the frame";
    EXPECT_LT(body->getPosition().m_quad[2], 10.0f);
    EXPECT_EQ(GPhysicsTransform, &HavokTransformAtSim);
}

// Half stepping would double the step to 1/30 s. With multithreading on, the length stays 1/60 s,
// two steps run for 2/60 s, and the half-step phase is left as it was.
TEST_F(PhysicsWorldTest, MultithreadedSteppingIgnoresHalfStepsAndCanBeSplit)
{
    VPhysicsHalfStep.ForceSet(1);
    GPhysicsEngine.m_multithreaded = true; // no pool here: the kit steps on this thread
    m_world.PreTick(2.0f / 60.0f);
    EXPECT_FLOAT_EQ(m_world.m_stepLength, 1.0f / 60.0f);
    EXPECT_EQ(m_world.m_steps, 2u);
    // Set to the other function first, so that finding HavokTransformAtSim afterwards proves that
    // Tick chose it and not that it was left over.
    GPhysicsTransform = &HavokTransformASync;
    m_world.Tick();
    EXPECT_FLOAT_EQ(m_world.m_world->getCurrentTime(), 2.0f / 60.0f);
    EXPECT_EQ(GPhysicsTransform, &HavokTransformAtSim);
    EXPECT_TRUE(m_world.m_halfStepPhase);

    // Split: the two halves around the caller's work make one step.
    m_world.StepBegin();
    // The kit world's clock moves only when the step is finished. StepBegin therefore needs its
    // StepEnd before the new time can be read.
    EXPECT_FLOAT_EQ(m_world.m_world->getCurrentTime(), 2.0f / 60.0f);
    m_world.StepEnd();
    EXPECT_FLOAT_EQ(m_world.m_world->getCurrentTime(), 3.0f / 60.0f);
    GPhysicsTransform = &HavokTransformASync;
    m_world.SplitStep();
    // The clock goes from 3/60 to 5/60: SplitStep runs the two steps PreTick counted at the start
    // of the test, as neither Tick nor the manual step used up that count.
    EXPECT_FLOAT_EQ(m_world.m_world->getCurrentTime(), 5.0f / 60.0f);
    EXPECT_EQ(GPhysicsTransform, &HavokTransformAtSim);
}

// Drops a box onto a fixed one and checks who is told and when. The falling box alone has a report
// mask, and its category matches the ground's, so the event goes to its agent.
TEST_F(PhysicsWorldTest, ImpactsReachTheScriptsAfterTheStepThatMadeThem)
{
    int slots[2] = {};
    CPhysicsEntityInfo falling;
    falling.m_owner = FakeOwner(slots[0]);
    falling.m_collisionCategories = 1;
    falling.m_collisionReportMask = 1;
    CPhysicsEntityInfo ground;
    ground.m_owner = FakeOwner(slots[1]);
    ground.m_collisionCategories = 1;
    m_host.m_agentOwner = falling.m_owner;
    m_host.m_otherOwner = ground.m_owner;
    hkpRigidBody* box = NewBox(0.0f, 0.0f, 1.2f);
    hkpRigidBody* floor = NewBox(0.0f, 0.0f, 0.0f, hkpMotion::MOTION_FIXED);
    box->setUserData(reinterpret_cast<hkUlong>(&falling));
    floor->setUserData(reinterpret_cast<hkUlong>(&ground));
    m_world.AddEntity(box);
    m_world.AddEntity(floor);
    m_world.PostTransformTick();

    GCallRecord.Start();
    bool reported = false;
    // The centres are 1.2 apart and each half extent is 0.5, so at most 0.2 has to be fallen. That
    // takes about 0.2 s, or 12 frames; the limit of 60 keeps a missing event from looping forever.
    for (int frame = 0; frame < 60 && !reported; ++frame)
    {
        m_world.PreTick(1.0f / 60.0f);
        m_world.Tick();
        reported = !m_host.m_events.empty();
    }
    ASSERT_TRUE(reported);
    const std::vector<std::string> calls = GCallRecord.Calls();
    GCallRecord.Stop();
    const auto first = std::find(calls.begin(), calls.end(), "AgentScriptEvent");
    // Any other recorded call after the first event fails this, so events delivered from inside a
    // step, with more recorded stepping behind them, would be caught.
    EXPECT_TRUE(std::all_of(first, calls.end(), [](const std::string& call) { return call == "AgentScriptEvent"; }));
    EXPECT_EQ(m_host.m_events[0], std::make_pair(17, 12u)); // PHYSICS_COLLISION to the box's agent

    // A frame without a step delivers nothing.
    m_host.m_events.clear();
    m_world.PreTick(0.0f);
    m_world.Tick();
    EXPECT_TRUE(m_host.m_events.empty());
    // The infos are locals and die before TearDown removes the bodies, so the bodies must not keep
    // pointing at them.
    box->setUserData(0);
    floor->setUserData(0);
}

// In this mode a step lasts 1/30 s and a 1/60 s frame runs one half of it. m_halfStepPhase is true
// when no half is pending, and false between the integration half and the collision half. The kit
// clock moves when the collision half is done, while the interpolation time moves with each half.
TEST_F(PhysicsWorldTest, HalfSteppingAlternatesIntegrationAndCollisionHalves)
{
    VPhysicsHalfStep.ForceSet(1);
    hkpRigidBody* body = NewBox(0.0f, 0.0f, 10.0f);
    m_world.AddEntity(body);
    m_world.PostTransformTick();

    const float s30 = 1.0f / 30.0f;
    struct SFrame
    {
        bool m_phaseAfter;
        float m_worldTime;         // the kit world's current time after the frame
        float m_interpolationTime; // where bodies are drawn
    };
    const SFrame frames[] = {
        {false, 0.0f, 0.5f * s30}, // integration half
        {true, s30, s30},          // collision half completes the step
        {false, s30, 1.5f * s30},
        {true, 2.0f * s30, 2.0f * s30},
    };
    for (const SFrame& f : frames)
    {
        m_world.PreTick(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(m_world.m_stepLength, s30);
        EXPECT_EQ(m_world.m_steps, 1u) << "the accumulator at " << m_world.m_timeAccumulator;
        // One step is counted in each of these frames, but only half its length is simulated, so
        // the time matches the frame and the accumulator does not drift.
        EXPECT_FLOAT_EQ(m_world.m_simulatedTime, 1.0f / 60.0f);
        m_world.Tick();
        EXPECT_EQ(m_world.m_halfStepPhase, f.m_phaseAfter);
        EXPECT_FLOAT_EQ(m_world.m_world->getCurrentTime(), f.m_worldTime);
        EXPECT_FLOAT_EQ(GPhysicsEngine.m_interpolationTime, f.m_interpolationTime);
        EXPECT_EQ(GPhysicsTransform, &HavokTransformASync); // frames shorter than a step
    }

    // A frame longer than the step reads the simulated pose.
    m_world.PreTick(0.1f);
    EXPECT_EQ(m_world.m_steps, 3u);
    // 0.1 s is three steps, begun with nothing pending: two run in full and the third stops after
    // its integration half, giving 2.5. The clock goes from 2 to 4 steps and the interpolation
    // time to 4.5.
    EXPECT_FLOAT_EQ(m_world.m_simulatedTime, 2.5f * s30);
    m_world.Tick();
    EXPECT_EQ(GPhysicsTransform, &HavokTransformAtSim);
    EXPECT_FALSE(m_world.m_halfStepPhase);
    EXPECT_FLOAT_EQ(m_world.m_world->getCurrentTime(), 4.0f * s30);
    EXPECT_FLOAT_EQ(GPhysicsEngine.m_interpolationTime, 4.5f * s30);

    // No step due: the pending collision half still runs.
    m_world.m_timeAccumulator = 0.0f;
    m_world.PreTick(0.0f);
    EXPECT_EQ(m_world.m_steps, 0u);
    // The step count is zero but the simulated time is not: it is the half left pending by the
    // frame before. Code that tests m_steps alone would miss this movement.
    EXPECT_FLOAT_EQ(m_world.m_simulatedTime, 0.5f * s30);
    m_world.Tick();
    EXPECT_TRUE(m_world.m_halfStepPhase);
    EXPECT_FLOAT_EQ(m_world.m_world->getCurrentTime(), 5.0f * s30);
}

// Follows three bodies and a joint through the queue by their reference counts. Being queued
// already counts as added for IsAddedToWorld, although the kit world does not know the object
// until PostTransformTick.
TEST_F(PhysicsWorldTest, AdditionsWaitForPostTransformTickRemovalsActAtOnce)
{
    hkpRigidBody* a = NewBox(0.0f, 0.0f, 0.0f);
    hkpRigidBody* b = NewBox(2.0f, 0.0f, 0.0f);
    hkpRigidBody* c = NewBox(4.0f, 0.0f, 0.0f);
    hkpBallAndSocketConstraintData* data = new hkpBallAndSocketConstraintData();
    data->setInBodySpace(hkVector4f(1.0f, 0.0f, 0.0f), hkVector4f(-1.0f, 0.0f, 0.0f));
    hkpConstraintInstance* joint = new hkpConstraintInstance(a, b, data);
    data->removeReference();

    hkpEntity* const batch[] = {a, b, c};
    m_world.AddEntityBatch(batch, 3);
    m_world.AddConstraint(joint);
    m_world.SetConstraintEnabled(joint, true);
    m_world.SetConstraintEnabled(joint, false); // the last request wins, one reference
    // One reference is the test's, one is held by the queued addition and one by the queued enable
    // change. The second enable request replaces the first instead of adding another.
    EXPECT_EQ(joint->getReferenceCount(), 3);
    EXPECT_TRUE(m_world.IsAddedToWorld(a));
    EXPECT_TRUE(m_world.IsAddedToWorld(joint));
    EXPECT_EQ(a->getWorld(), nullptr);

    // c leaves before it arrives: never in the kit world, reference back.
    m_world.RemoveEntity(c);
    EXPECT_FALSE(m_world.IsAddedToWorld(c));
    EXPECT_EQ(c->getReferenceCount(), 1);

    m_world.PostTransformTick();
    EXPECT_EQ(a->getWorld(), m_world.m_world);
    EXPECT_EQ(b->getWorld(), m_world.m_world);
    EXPECT_EQ(c->getWorld(), nullptr);
    EXPECT_EQ(joint->getOwner(), m_world.m_world); // after its bodies
    EXPECT_FALSE(joint->isEnabled());
    EXPECT_TRUE(m_world.m_pendingEntities.isEmpty());
    EXPECT_TRUE(m_world.m_pendingConstraints.isEmpty());
    EXPECT_TRUE(m_world.m_pendingEnableChanges.Empty());
    EXPECT_EQ(joint->getReferenceCount(), 2); // ours and the kit world's

    EXPECT_TRUE(m_world.RemoveConstraintChecked(joint));
    EXPECT_EQ(joint->getOwner(), nullptr);
    // The result tells whether anything was removed, so a second removal is harmless and reports
    // false.
    EXPECT_FALSE(m_world.RemoveConstraintChecked(joint));
    hkpEntity* const both[] = {a, b};
    m_world.RemoveEntityBatch(both, 2);
    EXPECT_EQ(a->getWorld(), nullptr);
    EXPECT_EQ(b->getWorld(), nullptr);
    joint->removeReference();
}

// Batch after batch, frame after frame: the queue's block, which outlives
// the frame, grows only when a batch does not fit.
TEST_F(PhysicsWorldTest, BatchesQueuedFrameAfterFrameKeepTheQueueAsLargeAsNeeded)
{
    hkpRigidBody* a = NewBox(0.0f, 0.0f, 0.0f);
    hkpRigidBody* b = NewBox(2.0f, 0.0f, 0.0f);
    hkpRigidBody* c = NewBox(4.0f, 0.0f, 0.0f);
    hkpEntity* const batch[] = {a, b, c};
    for (int frame = 0; frame < 20; ++frame)
    {
        m_world.AddEntityBatch(batch, 3);
        m_world.RemoveEntityBatch(batch, 3);
        m_world.PostTransformTick();
    }
    // The first batch makes room for exactly 3, and removal empties the queue without freeing its
    // block, so the next 19 frames fit in it.
    EXPECT_EQ(m_world.m_pendingEntities.getCapacity(), 3);
    EXPECT_EQ(c->getReferenceCount(), 1) << "every queued reference given back";
    m_world.AddEntity(a);
    m_world.AddEntityBatch(batch, 3);
    // One body is queued and three more come, so 4 places are needed where 3 exist, and the
    // capacity goes from 3 to 6, not to 4.
    EXPECT_EQ(m_world.m_pendingEntities.getCapacity(), 6) << "a batch that does not fit doubles the room";
    m_world.RemoveEntityBatch(batch, 3);
    m_world.RemoveEntity(a);
}

// A joint may not reach the kit world when one of its bodies will not. Removing the body therefore
// takes the joint's queued addition with it, while the other body still arrives.
TEST_F(PhysicsWorldTest, RemovingAQueuedBodyDropsItsQueuedConstraints)
{
    hkpRigidBody* a = NewBox(0.0f, 0.0f, 0.0f);
    hkpRigidBody* b = NewBox(2.0f, 0.0f, 0.0f);
    hkpBallAndSocketConstraintData* data = new hkpBallAndSocketConstraintData();
    hkpConstraintInstance* joint = new hkpConstraintInstance(a, b, data);
    data->removeReference();
    m_world.AddEntity(a);
    m_world.AddEntity(b);
    m_world.AddConstraint(joint);
    m_world.SetConstraintEnabled(joint, false);
    EXPECT_EQ(joint->getReferenceCount(), 3);

    m_world.RemoveEntity(a);
    // Both queued references, the addition's and the enable change's, are gone at once. A leftover
    // enable change would act on a joint that was never added.
    EXPECT_EQ(joint->getReferenceCount(), 1);
    EXPECT_FALSE(m_world.IsAddedToWorld(joint));
    m_world.PostTransformTick();
    EXPECT_EQ(b->getWorld(), m_world.m_world);
    EXPECT_EQ(joint->getOwner(), nullptr);
    joint->removeReference();
}

// Each switch returns true when it changed the body and false when the body already had that
// motion. The body starts as MOTION_SPHERE_INERTIA, which no row asks for, so the first row is a
// real change too.
TEST_F(PhysicsWorldTest, MotionSwitchesSetTypeAndQuality)
{
    struct SCase
    {
        const char* m_name;
        bool (*m_switch)(hkpRigidBody*);
        hkpMotion::MotionType m_type;
        hkpCollidableQualityType m_quality;
    };
    const SCase cases[] = {
        {"ragdoll", &CPhysicsWorld::SetRagdollMotion, hkpMotion::MOTION_BOX_INERTIA, HK_COLLIDABLE_QUALITY_MOVING},
        {"character", &CPhysicsWorld::SetCharacterMotion, hkpMotion::MOTION_CHARACTER, HK_COLLIDABLE_QUALITY_CHARACTER},
        {"keyframed", &CPhysicsWorld::SetKeyframedMotion, hkpMotion::MOTION_KEYFRAMED, HK_COLLIDABLE_QUALITY_KEYFRAMED},
        {"dynamic", &CPhysicsWorld::SetDynamicMotion, hkpMotion::MOTION_DYNAMIC, HK_COLLIDABLE_QUALITY_MOVING},
    };
    hkpRigidBody* body = NewBox(0.0f, 0.0f, 5.0f, hkpMotion::MOTION_SPHERE_INERTIA);
    m_world.AddEntity(body);
    m_world.PostTransformTick();
    for (const SCase& c : cases)
    {
        // Set again for every row because the switches to keyframed and character motion clear
        // velocities, which would hide what the next switch does.
        body->setLinearVelocity(hkVector4f(1.0f, 2.0f, 3.0f));
        body->setAngularVelocity(hkVector4f(0.5f, 0.0f, 0.0f));
        EXPECT_TRUE(c.m_switch(body)) << c.m_name;
        EXPECT_EQ(body->getMotionType(), c.m_type) << c.m_name;
        EXPECT_EQ(body->getQualityType(), c.m_quality) << c.m_name;
        EXPECT_FALSE(c.m_switch(body)) << c.m_name << " again";
        const bool still = c.m_type == hkpMotion::MOTION_KEYFRAMED;
        // Two bools are compared, so both directions are checked: a keyframed body must be still,
        // and the others must have kept their speed. Character motion keeps the linear velocity
        // and loses the angular one.
        EXPECT_EQ(body->getLinearVelocity().length3() == 0.0f, still) << c.m_name;
        EXPECT_EQ(body->getAngularVelocity().length3() == 0.0f, still || c.m_type == hkpMotion::MOTION_CHARACTER)
            << c.m_name;
    }
}

TEST_F(PhysicsWorldTest, SlowMotionScalesTheBodyAndClearRestoresIt)
{
    int slot = 0;
    CPhysicsEntityInfo info;
    info.m_owner = FakeOwner(slot);
    hkpRigidBody* body = NewBox(0.0f, 0.0f, 5.0f);
    body->setUserData(reinterpret_cast<hkUlong>(&info));

    // The body's unslowed values. The slowed ones are computed from these and not from the body,
    // so repeated calls do not compound: mass 3 at factor 2 is 6, and clearing writes 3 again.
    CSlowMotionInfo normal;
    normal.m_mass = 3.0f;
    normal.m_linearDamping = 0.3f;
    normal.m_angularDamping = 0.7f;
    normal.m_gravityFactor = 1.0f;
    normal.m_maxLinearVelocity = 50.0f;
    normal.m_maxAngularVelocity = 10.0f;
    normal.m_inertia.setIdentity();
    normal.m_inertia(1, 1) = 2.0f;
    body->setLinearVelocity(hkVector4f(4.0f, 0.0f, 0.0f));
    body->setAngularVelocity(hkVector4f(0.0f, 0.0f, 2.0f));

    struct SStep
    {
        const char* m_name;
        float m_a;
        float m_b;
        float m_factor; // the body's factor afterwards
        float m_linearSpeed;
        float m_angularSpeed;
    };
    // The second row must leave the velocities at 2 and 1. They live on the body alone, so scaling
    // them again by mistake would show here.
    const SStep steps[] = {
        {"factor 2 halves", 1.0f, 1.0f, 2.0f, 2.0f, 1.0f},
        {"a small change while slowed is ignored", 1.0f, 0.5f, 2.0f, 2.0f, 1.0f},
        {"clear restores", 0.0f, 0.0f, 1.0f, 4.0f, 2.0f},
    };
    for (const SStep& s : steps)
    {
        CPhysicsWorld::SetSlowMotion(body, s.m_a, s.m_b, normal);
        const float f = s.m_factor;
        EXPECT_EQ(info.m_slowMotionFactor, f) << s.m_name;
        EXPECT_FLOAT_EQ(body->getMass(), normal.m_mass * f) << s.m_name;
        // The kit stores damping and gravity factors as 16-bit halves and speed limits as 8-bit
        // floats. The expected value takes the same rounding, which allows an exact comparison.
        EXPECT_EQ(body->getLinearDamping(), float(hkHalf(normal.m_linearDamping / f))) << s.m_name;
        EXPECT_EQ(body->getAngularDamping(), float(hkHalf(normal.m_angularDamping / f))) << s.m_name;
        EXPECT_EQ(body->getGravityFactor(), float(hkHalf(normal.m_gravityFactor / f))) << s.m_name;
        EXPECT_EQ(body->getMaxLinearVelocity(), float(hkUFloat8(normal.m_maxLinearVelocity / f))) << s.m_name;
        EXPECT_EQ(body->getMaxAngularVelocity(), float(hkUFloat8(normal.m_maxAngularVelocity / f))) << s.m_name;
        hkMatrix3f inertia;
        body->getInertiaLocal(inertia);
        EXPECT_FLOAT_EQ(inertia(0, 0), f) << s.m_name;
        EXPECT_FLOAT_EQ(inertia(1, 1), 2.0f * f) << s.m_name;
        EXPECT_NEAR(body->getLinearVelocity().length3(), s.m_linearSpeed, 1e-5f) << s.m_name;
        EXPECT_NEAR(body->getAngularVelocity().length3(), s.m_angularSpeed, 1e-5f) << s.m_name;
    }

    // p_slow_mo scales the factor; keyframed bodies are left alone.
    VPhysicsSloMoMultiplayer.ForceSet(2.0f);
    CPhysicsWorld::SetSlowMotion(body, 1.0f, 1.0f, normal);
    // The same arguments gave 2 with a multiplier of 1. The multiplier acts on the part above 1,
    // so 1 + 2 * 1 = 3. Clearing first brings the factor back to 1, so a change on the keyframed
    // body below would be seen.
    EXPECT_EQ(info.m_slowMotionFactor, 3.0f);
    CPhysicsWorld::ClearSlowMotion(body, normal);
    body->setMotionType(hkpMotion::MOTION_KEYFRAMED);
    CPhysicsWorld::SetSlowMotion(body, 1.0f, 1.0f, normal);
    EXPECT_EQ(info.m_slowMotionFactor, 1.0f);
    EXPECT_FLOAT_EQ(body->getMass(), 3.0f);
    body->setUserData(0);
}

// Four moving bodies, of which two have owners that want to hear of it. The emitter's body and the
// one without user data must be passed over, and exact list comparison shows that they are.
TEST_F(PhysicsWorldTest, ActiveIslandsTellTheirOwnersTheyMoved)
{
    int slots[3] = {};
    CPhysicsEntityInfo skinned;
    skinned.m_owner = FakeOwner(slots[0]);
    skinned.m_ownerKind = CPhysicsEntityInfo::OWNER_SKINNED_MESH;
    CPhysicsEntityInfo statics;
    statics.m_owner = FakeOwner(slots[1]);
    statics.m_ownerKind = CPhysicsEntityInfo::OWNER_STATIC_MESH;
    CPhysicsEntityInfo emitter;
    emitter.m_owner = FakeOwner(slots[2]);
    emitter.m_ownerKind = CPhysicsEntityInfo::OWNER_PARTICLE_EMITTER;
    CPhysicsEntityInfo* infos[] = {&skinned, &statics, &emitter};
    for (int i = 0; i < 3; ++i)
    {
        hkpRigidBody* body = NewBox(float(i) * 10.0f, 0.0f, 5.0f);
        body->setUserData(reinterpret_cast<hkUlong>(infos[i]));
        m_world.AddEntity(body);
    }
    m_world.AddEntity(NewBox(40.0f, 0.0f, 5.0f)); // without user data
    m_world.PostTransformTick();
    m_world.PreTick(1.0f / 60.0f);
    m_world.Tick();
    m_world.PostTick();
    EXPECT_EQ(m_host.m_skinnedMoved, std::vector<CEntity*>{skinned.m_owner});
    EXPECT_EQ(m_host.m_staticMoved, std::vector<CEntity*>{statics.m_owner});
    EXPECT_EQ(m_host.m_staticActive, std::vector<bool>{true});
    for (hkpRigidBody* body : m_bodies)
        body->setUserData(0);
}

TEST_F(PhysicsWorldTest, BodiesLeavingTheCubeAreFrozenAndReported)
{
    CScopedRecordingLog log(LOG_WARNING);
    int slots[2] = {};
    CPhysicsEntityInfo withAgent;
    withAgent.m_owner = FakeOwner(slots[0]);
    m_host.m_agentOwner = withAgent.m_owner;
    CPhysicsEntityInfo withoutAgent;
    withoutAgent.m_owner = FakeOwner(slots[1]);
    struct SOtherUserData : CPhysicsUserData
    {
        SOtherUserData()
            : CPhysicsUserData(9)
        {
        }
    } other;

    const hkUlong userData[] = {reinterpret_cast<hkUlong>(&withAgent), reinterpret_cast<hkUlong>(&withoutAgent), 0,
                                reinterpret_cast<hkUlong>(&other)};
    for (int i = 0; i < 4; ++i)
    {
        // At 200 a second, one step of 1/60 s moves the centre from 699 to about 702.3, past the
        // border at 700. The bodies stand 10 apart in y so that they do not touch.
        hkpRigidBody* body = NewBox(699.0f, float(i) * 10.0f, 0.0f);
        body->setUserData(userData[i]);
        body->setLinearVelocity(hkVector4f(200.0f, 0.0f, 0.0f));
        m_world.AddEntity(body);
    }
    hkpRigidBody* keyframed = NewBox(699.0f, 50.0f, 0.0f, hkpMotion::MOTION_KEYFRAMED);
    keyframed->setLinearVelocity(hkVector4f(200.0f, 0.0f, 0.0f));
    m_world.AddEntity(keyframed);
    m_world.PostTransformTick();
    m_world.PreTick(1.0f / 60.0f);
    m_world.Tick();

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_bodies[i]->getMotionType(), hkpMotion::MOTION_FIXED) << i;
    // A keyframed body is reported like the others but keeps its motion type.
    EXPECT_EQ(keyframed->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
    // Only the first body's owner has an agent, so one pair is sent. The second owner gets -1 from
    // GetAgentId and is just logged as an entity.
    EXPECT_EQ(m_host.m_leaving, (std::vector<std::pair<unsigned, unsigned>>{{17u, 42u}}));
    EXPECT_EQ(m_host.m_logged, (std::vector<const CEntity*>{withAgent.m_owner, withoutAgent.m_owner}));
    // The three texts follow the order of the bodies: user data 0, user data of another kind, and
    // the keyframed body, which was given none. The two bodies with entity info are logged through
    // the host instead.
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"ENITY LEFT PLAYSPACE, no user ?\n", "ENITY LEFT PLAYSPACE, no entity info ?\n",
                                        "ENITY LEFT PLAYSPACE, no user ?\n"}));
    for (hkpRigidBody* body : m_bodies)
        body->setUserData(0);
}
} // namespace
