// The particle emitter: storage and settings, the cycle and warm-up, the
// death events, spawning (burst, rate, master and slave, on a line, the
// velocity sign, hollow boxes, colours) and the tick-list answers with the
// unseen emitter's rules. Randomness is seeded; the world's clocks are the
// test's own.
#include "core/log/Log.h"
#include "engine/console/Commands.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/effects/particles/ParticleRender.h"
#include "engine/effects/ParticleVars.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/RenderList.h"
#include "engine/render/SceneParams.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ShaderReflection.h"
#include "engine/world/EntityFogVolume.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "tests/engine/world/EntityLightTestSupport.h"
#include "tests/engine/world/WorldStepClock.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Each test gets a test world, a clock it steps by hand and a generator seeded afresh, so runs
// repeat exactly. Emitter() makes and keeps the emitters and Tick() runs one of them for one step.
// The emitters outlive the test body and TearDown: they go when the fixture itself is destroyed.
class ParticleEmitter : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        // A quarter second is exact in binary, so sums of steps reach values like 0.5 and 1.0
        // without rounding. Tests that name the tick in which something happens depend on it.
        m_clocks.m_delta = 0.25f;
        GWorldHost.Install(m_clocks);
        // Seeded before each test, so the random draws don't depend on which tests ran earlier.
        ParticleRandom::Seed(7);
    }
    void TearDown() override
    {
        // The dead events are held in statics of the class, not in an emitter. What one test
        // leaves pending would be counted by the next, so it is drained here.
        CEntityParticleEmitter::FireParticleEvents();
        CEntityParticleEmitter::m_particleDeadEvents.Clear();
        GWorldHost.Reset();
        CGlobalStateTest::TearDown();
    }
    // An attached emitter that simulates unseen, particles living exactly
    // `life` seconds, no motion and no randomness unless a test sets it.
    CEntityParticleEmitter& Emitter(int max = 16, float life = 1.0f)
    {
        auto* e = new CEntityParticleEmitter();
        // The fixture owns the emitter from here on. The vector holds pointers, so the reference
        // handed out stays good when later calls make it grow.
        m_emitters.emplace_back(e);
        e->Attach(m_world.Get());
        e->m_emitterAlwaysSimulate = true;
        // Equal bounds leave the lifetime no spread. Ages are counted in lifetimes, not seconds:
        // with a life of 100, a particle 0.0625 s old has m_age 0.000625, and at 1 it is dead.
        e->m_lifeTime = Vec2(life, life);
        e->m_speedMultiplier = 0.0f;
        e->m_speedRandomness = 0.0f;
        e->m_sizeRandomness = 0.0f;
        e->m_colorRandomness = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
        e->m_acceleration = Vec3(0.0f, 0.0f, 0.0f);
        e->m_velocityDamping = 0.0f;
        e->m_velocityConeMax = 0.0f;
        e->SetParticlesMax(max);
        e->Create();
        return *e;
    }
    void Tick(CEntityParticleEmitter& e)
    {
        e.PostTransformTickMT();
        // The clock moves after the emitter has ticked, so the tick sees the time from before its
        // own step. A test that compares against game time has to read it before calling Tick.
        m_clocks.m_gameTime += m_clocks.m_delta;
    }

    // Member order matters: the emitters are declared after the world and so are destroyed before
    // it, while SDetach can still detach them from it.
    CTestWorld m_world;
    CWorldStepClock m_clocks;
    struct SDetach
    {
        void operator()(CEntityParticleEmitter* e) const
        {
            // A test may have detached its emitter itself, as the single dead events test does;
            // then it is just deleted.
            if (e->IsAttached())
                e->Detach(GWorld);
            delete e;
        }
    };
    std::vector<std::unique_ptr<CEntityParticleEmitter, SDetach>> m_emitters;
};

TEST_F(ParticleEmitter, StorageAndSettings)
{
    CEntityParticleEmitter& e = Emitter();
    const struct
    {
        int max;
        int limit;
        int records;
    } sizes[] = {{0, 1, 4}, {6, 6, 8}, {8, 8, 8}, {-2, 1, 4}};
    // The limit is at least 1 even for zero or negative input, and the records are rounded up to
    // whole fours: 6 gives a limit of 6 in 8 records, -2 a limit of 1 in 4.
    for (const auto& c : sizes)
    {
        e.SetParticlesMax(c.max);
        EXPECT_EQ(e.m_particlesLimit, c.limit) << c.max;
        EXPECT_EQ(e.m_particlesCapacity, c.records) << c.max;
        EXPECT_EQ(e.m_particlesAlive, 0) << c.max;
    }

    const struct
    {
        unsigned frames;
        uint8_t across;
        uint8_t down;
    } atlases[] = {{9, 16, 1}, {4, 4, 4}, {1, 1, 1}};
    // The frame count picks a layout and need not equal the number of cells: 4 gives a grid of 4
    // by 4, while 9 gives one row of 16.
    for (const auto& c : atlases)
    {
        e.SetAnimationFrames(c.frames);
        EXPECT_EQ(e.m_framesX, c.across) << c.frames;
        EXPECT_EQ(e.m_framesY, c.down) << c.frames;
    }

    // Light 2 does not exist; light 1 from straight above lights the top face.
    e.SetLight(2, 1, 1, 1, 1, 1, 1, 5, 0, 0);
    for (const Vec4& face : e.m_diffuseLightCube)
        EXPECT_EQ(face, Vec4(0.0f, 0.0f, 0.0f, 0.0f));
    // Front colour (1, 0.5, 0) and back colour (0, 0, 1), each times the intensity 2, at 90
    // degrees. The top face 4 gets (2, 1, 0), the bottom face 5 gets 2 in blue, and face 0, edge
    // on to the light, gets nothing.
    e.SetLight(1, 1, 0.5f, 0, 0, 0, 1, 2, 90, 0);
    EXPECT_NEAR(e.m_diffuseLightCube[4].x, 2.0f, 1e-5f);
    EXPECT_NEAR(e.m_diffuseLightCube[4].y, 1.0f, 1e-5f);
    EXPECT_NEAR(e.m_diffuseLightCube[5].z, 2.0f, 1e-5f) << "the back colour lights the bottom";
    EXPECT_NEAR(e.m_diffuseLightCube[0].x, 0.0f, 1e-5f);
}

TEST_F(ParticleEmitter, TrailsThatKeepTheHistoryCountKeepTheParticles)
{
    CEntityParticleEmitter& e = Emitter();
    e.m_trailsNum = 2;
    e.UpdateHistory();
    EXPECT_EQ(e.m_historyCount, 2u);
    // The history points lie inside each particle's record, behind the Particle itself, so their
    // count sets the stride. Records laid out for two points can't be read with a stride for
    // three, which is why a changed count empties the emitter and an equal one doesn't.
    EXPECT_EQ(e.m_stride, sizeof(Particle) + 2 * sizeof(Vec3));
    EXPECT_EQ(e.m_historyBoxes.Count(), 2u);
    ASSERT_TRUE(e.SpawnParticle(Matrix::Identity()));
    e.UpdateHistory();
    EXPECT_EQ(e.m_particlesAlive, 1) << "the same count does not reset";
    e.m_trailsNum = 3;
    e.UpdateHistory();
    EXPECT_EQ(e.m_particlesAlive, 0);
    EXPECT_EQ(e.m_historyCount, 3u);
}

TEST_F(ParticleEmitter, CycleSpawningAndWarmUp)
{
    // No emitter time, no particles, whatever the rate.
    CEntityParticleEmitter& idle = Emitter();
    idle.SetSpawnMultiplierInternal(100.0f);
    for (int i = 0; i < 4; ++i)
        Tick(idle);
    EXPECT_EQ(idle.m_particlesAlive, 0);

    // Warm-up runs trunc(seconds × time multiplier × fps) steps of 1 / fps.
    VPhysicsParticlesWarmUpFPS.Set(30);
    m_clocks.m_timeMultiplier = 2.0f;
    // With no time passing, the tick adds nothing to the cycle itself, so whatever moves the cycle
    // position below is the warm-up.
    m_clocks.m_delta = 0.0f;
    CEntityParticleEmitter& warm = Emitter();
    warm.m_emitterTime = 100.0f;
    warm.m_emitterWarmUp = 0.51f; // 30.6 steps
    warm.SetSpawnMultiplierInternal(1.0f);
    Tick(warm);
    EXPECT_TRUE(warm.m_warmedUp);
    // The position is a fraction of the cycle. 0.51 s × 2 × 30 = 30.6 is cut to 30 steps of 1/30
    // s, one second of a 100 s cycle, so 0.01. Rounding up to 31 steps would give 0.01033 and miss
    // the tolerance.
    EXPECT_NEAR(warm.m_cyclePosition, 30.0f / 30.0f / 100.0f, 1e-6f);
    // The delta is still 0, so a changed position here could come only from a second warm-up.
    Tick(warm);
    EXPECT_NEAR(warm.m_cyclePosition, 0.01f, 1e-6f) << "once only";
}

TEST_F(ParticleEmitter, FadeOutReportsDeadOncePerTickAfterTheLastParticle)
{
    CEntityParticleEmitter& e = Emitter(4, 0.5f);
    e.SetAgent(42);
    e.m_fadeoutRequested = true;
    ASSERT_TRUE(e.SpawnParticle(Matrix::Identity()));
    // 0.25 s ticks: alive after the first, gone in the second.
    const uint32_t expected[] = {0, 1, 1, 1};
    // Each tick is half of the 0.5 s life, so the age goes to 0.5 and then to 1. The particle's
    // removal and the first report fall in the same tick, and the report repeats for as long as
    // the emitter goes on ticking.
    for (uint32_t tick = 0; tick < 4; ++tick)
    {
        // Cleared before each tick so that the count is what this tick reported, not a running
        // total.
        CEntityParticleEmitter::m_particleDeadEvents.Clear();
        Tick(e);
        EXPECT_EQ(CEntityParticleEmitter::m_particleDeadEvents.Count(), expected[tick]) << tick;
        if (CEntityParticleEmitter::m_particleDeadEvents.Count() == 1)
        {
            EXPECT_EQ(CEntityParticleEmitter::m_particleDeadEvents[0], 42);
        }
    }
    EXPECT_TRUE(e.IsDead());
}

TEST_F(ParticleEmitter, SingleDeadEventsAreCappedAWarningAFrameAndInWorldSpace)
{
    CEntityParticleEmitter& e = Emitter(32, 0.25f);
    e.SetAgent(7);
    e.m_eventFlags |= CEntityParticleEmitter::EVENT_SINGLE_DEAD;
    // Particles are now kept in the emitter's own space, so an event has to be carried into the
    // world by the emitter's transform. The offset of 10 and the quarter turn about z make a
    // missing step show.
    e.m_worldSpace = 0;
    e.SetLocalPosition(Vec3(10.0f, 0.0f, 0.0f));
    e.SetLocalRotation(Quaternion::FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), 1.5707964f));
    // The world transform is derived from the local one. Without this update the emitter would
    // still answer with its old place and rotation.
    GTransformManager->UpdateResursive(e.m_transformId);
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(e.SpawnParticle(Matrix::Identity()));
    // Particle 0 gets a position and a velocity of its own so that its event, the first in the
    // list, can be recognised.
    e.At(0).m_position = Vec3(1.0f, 0.0f, 0.0f);
    e.At(0).m_velocity = Vec3(2.0f, 0.0f, 0.0f);
    // This particle opts out of the event, so 24 of the 25 ask for one. That its neighbour still
    // comes through shows the flag works per particle, not per emitter.
    e.At(1).m_flags |= Particle::FLAG_NO_DEAD_EVENT;

    // The warning is limited by the log's frame number, so it is pinned here to hold both
    // deletions within one frame.
    GLogSystem.SetFrameNumber(100);
    {
        CWarningLog log;
        e.SimulateParticles(0, 25, 0.0f);
        // An age of 1 is a whole life, so the next DeleteParticles removes all 25 at once, without
        // running the simulation for their lifetime.
        for (int i = 0; i < 25; ++i)
            e.At(uint32_t(i)).m_age = 1.0f;
        e.DeleteParticles();
        ASSERT_TRUE(e.SpawnParticle(Matrix::Identity()));
        e.At(0).m_age = 1.0f;
        e.DeleteParticles(); // the same frame: no second warning
        EXPECT_EQ(log.m_lines, std::vector<std::string>({"s_singleParticleDeadList size large, skipping event\n"}));
    }
    const TDynArray<CEntityParticleEmitter::SDeadEvent> events = CEntityParticleEmitter::PendingSingleDeadEvents();
    ASSERT_EQ(events.Count(), CEntityParticleEmitter::MaxSingleDeadEvents);
    EXPECT_EQ(events[0].m_agentId, 7);
    const Quaternion turn = e.GetWorldRotation();
    const Vec3 position = turn.Rotate(Vec3(1.0f, 0.0f, 0.0f)) + Vec3(10.0f, 0.0f, 0.0f);
    // A velocity is a direction: it is turned like the position but must not take the emitter's
    // offset of 10.
    const Vec3 velocity = turn.Rotate(Vec3(2.0f, 0.0f, 0.0f));
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(events[0].m_position[axis], position[axis], 1e-5f) << "in world space";
        EXPECT_NEAR(events[0].m_velocity[axis], velocity[axis], 1e-5f) << "turned, not moved";
    }
    // The expected values above use the emitter's own rotation and would also agree if it were
    // still unturned. A y of 1 in size proves the quarter turn took effect; the absolute value
    // leaves its sense open.
    EXPECT_NEAR(std::fabs(events[0].m_position.y), 1.0f, 1e-5f);

    // A new frame warns again; detaching drops the emitter's events.
    GLogSystem.SetFrameNumber(101);
    {
        CWarningLog log;
        // The list is still full from the frame before, so a single further death is enough to be
        // skipped and to warn.
        ASSERT_TRUE(e.SpawnParticle(Matrix::Identity()));
        e.At(0).m_age = 1.0f;
        e.DeleteParticles();
        EXPECT_EQ(log.m_lines.size(), 1u);
    }
    e.Detach(m_world.Get());
    EXPECT_EQ(CEntityParticleEmitter::PendingSingleDeadEvents().Count(), 0u);
}

// Survivors normally close up in order, since blending over the background depends on the drawing
// order. An additive sum doesn't, so there a hole can be filled from the end. Filling from the end
// turns 0 1 2 3 4 5 into 0 5 2 3 4, then 0 4 2 3, as 5 is dead too, then 0 4 3.
TEST_F(ParticleEmitter, DeletionKeepsOrderUnlessAdditive)
{
    // Particles 0..5 marked by their size; 1, 2 and 5 dead.
    const struct
    {
        int blendMode;
        std::vector<float> kept;
    } cases[] = {{0, {0, 3, 4}}, {1, {0, 4, 3}}};
    for (const auto& c : cases)
    {
        CEntityParticleEmitter& e = Emitter(8);
        e.SetBlendMode(c.blendMode);
        for (int i = 0; i < 6; ++i)
        {
            ASSERT_TRUE(e.SpawnParticle(Matrix::Identity()));
            e.At(uint32_t(i)).m_size = float(i);
            e.At(uint32_t(i)).m_age = i == 1 || i == 2 || i == 5 ? 1.0f : 0.5f;
        }
        e.DeleteParticles();
        std::vector<float> kept;
        for (int i = 0; i < e.m_particlesAlive; ++i)
            kept.push_back(e.At(uint32_t(i)).m_size);
        EXPECT_EQ(kept, c.kept) << c.blendMode;
    }
}

TEST_F(ParticleEmitter, BurstAndRateSpawning)
{
    // A burst of 3 at rate 1 once a cycle, after the start time.
    CEntityParticleEmitter& burst = Emitter(16, 100.0f);
    // A cycle of one second makes each tick a quarter of it. The life of 100 s outlasts the six
    // ticks, so no death lowers the counts.
    burst.m_emitterTime = 1.0f;
    burst.m_spawnStartTime = 0.5f;
    burst.UpdateSpawnTimeCurrent();
    burst.SetSpawnBurstCountMinMax(3.0f, 3.0f);
    burst.SetSpawnMultiplierInternal(1.0f);
    // Cycle positions 0.25, 0.5, 0.75, 0 (wrapped), 0.25, 0.5.
    const int alive[] = {0, 3, 3, 3, 3, 6};
    // The burst comes when the position reaches 0.5, in the second tick, and not again at 0.75.
    // After the wrap it is armed once more and the sixth tick brings the count from 3 to 6.
    for (int tick = 0; tick < 6; ++tick)
    {
        Tick(burst);
        EXPECT_EQ(burst.m_particlesAlive, alive[tick]) << tick;
    }

    // Rate 10 over 0.25 s: 2 particles, 0.05 s kept.
    CEntityParticleEmitter& rate = Emitter(16, 100.0f);
    rate.m_emitterTime = 10.0f;
    rate.SetSpawnMultiplierInternal(10.0f);
    rate.SpawnParticles(0.25f);
    EXPECT_EQ(rate.m_particlesAlive, 2);
    // Rate 10 over 0.25 s is 2.5 particles. Two are spawned, which uses 0.2 s; the accumulator
    // holds the rest in seconds, not in particles.
    EXPECT_NEAR(rate.m_spawnAccumulator, 0.05f, 1e-6f);
    // Pre-simulated by (i + 0.5) · dt / k.
    EXPECT_NEAR(rate.At(0).m_age, 0.0625f / 100.0f, 1e-7f);
    // With two particles in 0.25 s the slots are 0.125 s wide and each particle starts from the
    // middle of its slot: 0.0625 s and 0.1875 s, divided by the life of 100 s. This spreads a
    // step's particles in time instead of stacking them at one age.
    EXPECT_NEAR(rate.At(1).m_age, 0.1875f / 100.0f, 1e-7f);

    // A full emitter keeps its accumulator.
    CEntityParticleEmitter& full = Emitter(1, 100.0f);
    full.m_emitterTime = 10.0f;
    full.SetSpawnMultiplierInternal(10.0f);
    full.SpawnParticles(0.25f);
    const float kept = full.m_spawnAccumulator;
    // No room is left, so this quarter second must not be saved up. If it were, a long-full
    // emitter would let out a crowd as soon as one particle died. The comparison below is exact
    // because the value has to be untouched.
    full.SpawnParticles(0.25f);
    EXPECT_EQ(full.m_particlesAlive, 1);
    EXPECT_EQ(full.m_spawnAccumulator, kept);
}

TEST_F(ParticleEmitter, SlavesSpawnAtEachMasterParticleWithinTheirCap)
{
    CEntityParticleEmitter& master = Emitter(8, 100.0f);
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(master.SpawnParticle(Matrix::Identity()));
        master.At(uint32_t(i)).m_position = Vec3(float(i), 0.0f, 0.0f);
    }
    const struct
    {
        int cap;
        int alive;
    } cases[] = {{16, 8}, {6, 4}, {3, 0}};
    // Four master particles and a burst of 2 ask for 8. The slave's cap is shared out evenly in
    // whole particles: 16 leaves 2 for each, 6 / 4 leaves 1, and 3 / 4 leaves 0, so nothing is
    // spawned rather than favouring the first masters.
    for (const auto& c : cases)
    {
        CEntityParticleEmitter& slave = Emitter(c.cap, 100.0f);
        // The slave knows its master by id alone, so the master has to exist before the slave
        // spawns.
        slave.m_masterEmitterId = unsigned(master.GetId());
        slave.m_emitterTime = 10.0f;
        slave.SetSpawnBurstCountMinMax(2.0f, 2.0f);
        slave.SetSpawnMultiplierInternal(1.0f);
        slave.SpawnParticles(0.25f);
        ASSERT_EQ(slave.m_particlesAlive, c.alive) << c.cap;
        // Particles of one master lie next to each other. With 8 alive the share is 2, so i = 0..7
        // gives masters 0, 0, 1, 1, 2, 2, 3, 3, and master i stands at x = i. With none alive the
        // loop doesn't run, so the share of 0 is never divided by.
        for (int i = 0; i < c.alive; ++i)
            EXPECT_EQ(slave.At(uint32_t(i)).m_position.x, float(i / (c.alive / 4))) << c.cap << " " << i;
    }
    master.m_isMaster = true;
    EXPECT_EQ(master.UsePostTransformTick(), 1);
    // The master was attached, and put on its tick lists, before it was marked as a master. The
    // update moves it to the serial list, where it finishes ahead of slaves that read its
    // particles from the jobs.
    master.PostTransformTickListUpdate();
    EXPECT_NE(master.m_postTransformPrepareSlot, -1) << "serial, before the jobs";
    EXPECT_EQ(master.m_postTransformParallelSlot, -1);
    // An attached emitter ticks in the jobs and after physics.
    CEntityParticleEmitter& other = Emitter();
    EXPECT_EQ(other.UsePostTransformTick(), 2);
    EXPECT_NE(other.m_postTransformParallelSlot, -1);
    EXPECT_NE(other.m_postTickSlot, -1);
    CEntityParticleEmitter detached;
    EXPECT_EQ(detached.UsePostTransformTick(), 0);
}

TEST_F(ParticleEmitter, SpawnOnLinePlacesTheNewestNearTheEnd)
{
    CEntityParticleEmitter& e = Emitter(3, 1.0f);
    e.SpawnParticlesOnLine(1.0f, 0, 0, 0, 10, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(e.m_particlesAlive, 0) << "no segment length";
    e.m_trailSegmentLength = 1.0f;
    e.SpawnParticlesOnLine(1.0f, 0, 0, 0, 10, 0, 0, 0, 0, 0, 1);
    // Ten units at one particle a unit would ask for more than the three that fit, and the oldest
    // are the ones given up. The line takes 1 s, so a particle at x = 7 was left behind 0.3 s
    // before the end: age 0.3 with a life of 1 s.
    ASSERT_EQ(e.m_particlesAlive, 3);
    const float at[] = {7.0f, 8.0f, 9.0f};
    const float age[] = {0.3f, 0.2f, 0.1f};
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(e.At(i).m_position.x, at[i], 1e-4f) << i;
        EXPECT_NEAR(e.At(i).m_age, age[i], 1e-4f) << i;
    }
}

TEST_F(ParticleEmitter, VelocitySignShapesAndColour)
{
    const struct
    {
        float direction;
        float x;
    } signs[] = {{0.0f, -1.0f}, {1.0f, 1.0f}};
    for (const auto& c : signs)
    {
        CEntityParticleEmitter& e = Emitter();
        e.m_speedMultiplier = 1.0f;
        // 0 doesn't mean standing still: it sends the particle against its direction, and 1 sends
        // it along. With a speed of 1 the velocity is the signed unit direction.
        e.m_velocityDirection = c.direction;
        e.UpdateSpawnSubBoxes(true); // a point: the direction is +x
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_TRUE(e.SpawnParticle(Matrix::Identity()));
            {
                const Vec3 v = e.At(uint32_t(i)).m_velocity;
                EXPECT_NEAR(v.x, c.x, 1e-6f) << c.direction;
                EXPECT_NEAR(v.y * v.y + v.z * v.z, 0.0f, 1e-12f) << c.direction;
            }
        }
    }

    // A hollow box: six slabs weighted by their volumes.
    CEntityParticleEmitter& box = Emitter();
    const float outer[6] = {2, 2, 2, 0, 0, 0};
    const float inner[6] = {1, 1, 1, 0, 0, 0};
    std::copy(outer, outer + 6, box.m_spawnBoxSize);
    std::copy(inner, inner + 6, box.m_spawnBoxSizeMin);
    // The slabs and their weights are worked out from both sizes here, so both have to be set
    // first. The sizes are half extents: 2 means from -2 to 2.
    box.UpdateSpawnSubBoxes(true);
    ASSERT_EQ(box.m_subBoxCount, 6u);
    // The x slabs are 1 × 4 × 4 = 16 each, the y slabs 2 × 1 × 4 = 8 and the z slabs 2 × 2 × 1 =
    // 4. Together that is 56, the outer 64 less the inner 8, so the weights are 16/56, 8/56 and
    // 4/56.
    const float weights[6] = {2.0f / 7, 2.0f / 7, 1.0f / 7, 1.0f / 7, 0.5f / 7, 0.5f / 7};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_NEAR(box.m_subBoxWeights[i], weights[i], 1e-6f) << i;
    // The y slabs reach only as far as the inner box in x, and the z slabs in x and y. The slabs
    // so don't overlap, and no corner is hit more often than its volume warrants.
    EXPECT_EQ(box.m_subBoxes[2], Box(Vec3(-1, 1, -2), Vec3(1, 2, 2)));
    EXPECT_EQ(box.m_subBoxes[4], Box(Vec3(-1, -1, 1), Vec3(1, 1, 2)));
    for (int i = 0; i < 16; ++i)
    {
        ASSERT_TRUE(box.SpawnParticle(Matrix::Identity()));
        const Vec3 p = box.At(uint32_t(i)).m_position;
        // The largest coordinate by size tells the shells apart: below 1 means inside the inner
        // box on all three axes, above 2 means outside the outer one.
        const float a = std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
        EXPECT_GE(a, 1.0f) << "outside the inner box";
        EXPECT_LE(a, 2.0f);
    }

    // A colour of (2, 1, 0.5): RGB over its largest channel, the intensity 2.
    CEntityParticleEmitter& colour = Emitter();
    colour.m_colorBase = Vec4(2.0f, 1.0f, 0.5f, 1.0f);
    ASSERT_TRUE(colour.SpawnParticle(Matrix::Identity()));
    // A step of zero time works out the colour without ageing or moving the particle.
    colour.UpdateProperties(0, 1, 0.0f);
    // (2, 1, 0.5) over its largest channel 2 is (1, 0.5, 0.25), stored as FF, 80 and 40 with red
    // in the high byte. The divided-out 2 is kept as the intensity, which lets a colour brighter
    // than 1 fit into bytes. Alpha is masked off.
    EXPECT_EQ(colour.At(0).m_color & 0xFFFFFFu, 0xFF8040u);
    EXPECT_NEAR(colour.At(0).m_intensity, 2.0f, 0.01f);
}

TEST_F(ParticleEmitter, PhysicsFractionCastsAFreshRayForEveryFourthParticle)
{
    // Twelve particles falling through z = 0, the floor cached under each
    // one's trace: those that read the cache bounce, those that cast a
    // fresh ray find nothing in the empty physics world and fall on.
    CEntityParticleEmitter& e = Emitter(12, 10.0f);
    e.SetPhysics(0.25f);
    // Physics needs one earlier point per particle as the start of its trace, so turning it on
    // makes room for a history without any trails being asked for.
    ASSERT_EQ(e.m_historyCount, 1u);
    for (int i = 0; i < 12; ++i)
    {
        ASSERT_TRUE(e.SpawnParticle(Matrix::Identity()));
        Particle& p = e.At(uint32_t(i));
        // Falling at 3 units a second for 0.1 s covers 0.3, so each particle starts above the
        // floor at 0.05 and would end below it. Half a unit between them gives each its own spot
        // in the cache.
        p.m_position = Vec3(0.5f * float(i), 0.0f, 0.05f);
        p.History()[0] = p.m_position;
        p.m_velocity = Vec3(0.0f, 0.0f, -3.0f);
        bool existed = false;
        // The entry must sit under the very key the simulation will look up, so it is made by the
        // same TraceHash from the particle's position and its unit direction, not its velocity.
        // The value is the plane z = 0 facing up.
        e.m_physics.m_traceCache.Insert(e.m_physics.TraceHash(p.m_position, Vec3(0.0f, 0.0f, -1.0f)),
                                        Vec4(0.0f, 0.0f, 1.0f, 0.0f), existed);
    }
    e.UpdateProperties(0, 12, 0.1f);
    for (uint32_t i = 0; i < 12; ++i)
    {
        // A fraction of 0.25 makes one particle in four cast: 0, 4 and 8 of the twelve. Falling on
        // is what shows that they did, since the cached floor would have turned them back.
        const bool fresh = i % 4 == 0;
        EXPECT_EQ(e.At(i).m_velocity.z < 0.0f, fresh) << i;
        EXPECT_EQ(e.At(i).m_position.z < 0.0f, fresh) << i;
    }
    // In the emitter's space no particle meets the physics world, cached
    // floor or not.
    e.m_worldSpace = 0;
    // Particle 1 bounced off its cached floor above. Put back to the same start, it differs from
    // that run only by the emitter's space.
    Particle& p = e.At(1);
    p.m_position = p.History()[0] = Vec3(0.5f, 0.0f, 0.05f);
    p.m_velocity = Vec3(0.0f, 0.0f, -3.0f);
    e.UpdateProperties(1, 2, 0.1f);
    EXPECT_LT(p.m_velocity.z, 0.0f);
}

TEST_F(ParticleEmitter, UnseenEmittersRestAndDropTheirTraceCache)
{
    CEntityParticleEmitter& e = Emitter(4, 10.0f);
    e.m_emitterAlwaysSimulate = false;
    ASSERT_TRUE(e.SpawnParticle(Matrix::Identity()));
    bool existed = false;
    e.m_physics.m_traceCache.Insert(1u, Vec4(0.0f, 0.0f, 1.0f, 0.0f), existed);
    // Inserting straight into the cache bypasses the count shared by all emitters, so it is raised
    // by hand. Otherwise dropping the cache would take away an entry that was never counted.
    ++CPhysicsParticles::m_traceCacheSize;
    const uint32_t size = CPhysicsParticles::m_traceCacheSize;
    // Never seen: no simulation; the cache goes once 5 s have passed.
    for (int tick = 0; tick < 24; ++tick)
    {
        // Read before Tick, which moves the clock on. The comparison is strict: at exactly 5 s, in
        // tick 20, the entry is still there, and it goes in tick 21, at 5.25 s.
        const float now = m_clocks.m_gameTime;
        Tick(e);
        EXPECT_EQ(e.At(0).m_age, 0.0f) << tick;
        EXPECT_EQ(e.m_physics.GetTraceCacheCount(), now > 5.0f ? 0u : 1u) << tick;
    }
    EXPECT_EQ(CPhysicsParticles::m_traceCacheSize, size - 1);
    EXPECT_EQ(e.m_physics.m_traceCache.Capacity(), 0u) << "no room made while unseen";
    // The exceptions: always-visible, or a ribbon. A ticking emitter makes
    // room for 1,024 traces, unless it uses no trace cache.
    e.m_alwaysVisibleLevel = 1;
    Tick(e);
    EXPECT_GT(e.At(0).m_age, 0.0f);
    EXPECT_EQ(e.m_physics.m_traceCache.Capacity(), 1024u);
    CEntityParticleEmitter& uncached = Emitter(4, 10.0f);
    uncached.m_physicsUseTraceCache = false;
    Tick(uncached);
    EXPECT_EQ(uncached.m_physics.m_traceCache.Capacity(), 0u);
}

TEST_F(ParticleEmitter, TheFxCommandRegistersForExecuteAndHelp)
{
    // Any earlier registration is taken out first, so that the command found below is the one made
    // by the CCommandsFx object here.
    GCommands.UnRegisterFunction(String("fx_dump_stats"));
    CCommandsFx commands;
    CCommands::CCommandCallReturn result;
    TDynArray<String> args;
    // The arguments start with the command's own name, as on a typed line.
    args.PushBack(String("fx_dump_stats"));
    EXPECT_TRUE(GCommands.Execute(CCommands::eCommandCallHelp, args, result));
    EXPECT_EQ(result.m_text, String("fx_dump_stats"));
    EXPECT_TRUE(GCommands.Execute(CCommands::eCommandCallExecute, args, result));
    GCommands.UnRegisterFunction(String("fx_dump_stats"));
}
} // namespace

namespace
{
// The renderer over a CPU particle stream and a fragment list of its own.
class ParticleRender : public ParticleEmitter
{
protected:
    void SetUp() override
    {
        ParticleEmitter::SetUp();
        m_stream.m_stride = sizeof(ParticleVertex);
        // Room for three blocks of 4,096 vertices, each 1,024 quads. The test of the one-block
        // limit draws three full blocks into it without clearing.
        m_stream.m_capacityBytes = 3 * 4096 * sizeof(ParticleVertex);
        m_stream.CreateDynamicData();
        m_render.m_stream = &m_stream;
        // Called for its second result, the table of where each strip length starts in the index
        // buffer. The indices themselves aren't needed to record fragments.
        m_render.BuildIndices(4, m_render.m_firstIndex);
        // Only the position is set, so the camera keeps its default axes: quads lie in x and y
        // with the normal along z, whatever direction the emitter is seen from.
        m_render.m_camera.m_position = Vec3(0.0f, -10.0f, 0.0f);
    }
    void TearDown() override
    {
        // The stream's CPU memory was made by hand in SetUp and is given back by hand. Streams a
        // test makes for itself have to do the same.
        m_stream.DiscardCPUData();
        ParticleEmitter::TearDown();
    }
    // An emitter with n live particles at the origin, opaque, size 0.5.
    CEntityParticleEmitter& Live(int n)
    {
        CEntityParticleEmitter& e = Emitter(n);
        // The count is set directly, without spawning, so no random or timed setting touches the
        // particles and the loop below supplies what the drawing reads.
        e.m_particlesAlive = n;
        for (int i = 0; i < n; ++i)
        {
            e.At(uint32_t(i)).m_color = 0xFF808080u;
            e.At(uint32_t(i)).m_size = 0.5f;
            // One unit apart along x, so the position of a vertex tells which particle it came
            // from.
            e.At(uint32_t(i)).m_position = Vec3(float(i), 0.0f, 0.0f);
        }
        return e;
    }
    // Counts all that was locked since the stream was last cleared, over several draws. A test
    // that draws more than once takes the difference or adds the draws up.
    unsigned LockedVertices() const { return unsigned(m_stream.m_backData->Count() / sizeof(ParticleVertex)); }

    CGeometryObject m_stream;
    CParticleRender m_render;
    CFragmentListMT m_list;
};

TEST_F(ParticleRender, QuadIndicesAndTheFragmentOfThreeQuads)
{
    unsigned first[CParticleRender::MaxTrailSegments + 1];
    const std::vector<uint16_t> indices = CParticleRender::BuildIndices(1024, first);
    // In units of 1,024 indices: quads take 6, trail strips of 1 to 16 segments take 6 × (1 + ...
    // + 16) = 816 with the quads as the one-segment case, and the long ribbon strip takes 6 more.
    // 822 × 1024 = 841,728.
    EXPECT_EQ(indices.size(), 841728u);
    EXPECT_EQ((std::vector<uint16_t>(indices.begin(), indices.begin() + 12)),
              (std::vector<uint16_t>{0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6}));
    // Trail strips of 2 segments own 6 vertices each.
    EXPECT_EQ(first[1], 6u * 1024u);
    // Skipping 6 indices starts at the first strip's second segment, which shares vertices 2 and 3
    // with the first. The next strip begins at vertex 6, because two segments need three pairs of
    // vertices.
    EXPECT_EQ((std::vector<uint16_t>(indices.begin() + first[1] + 6, indices.begin() + first[1] + 15)),
              (std::vector<uint16_t>{2, 3, 5, 2, 5, 4, 6, 7, 9}));
    EXPECT_EQ(first[16], 816u * 1024u);

    m_render.m_firstIndex[0] = 0;
    m_render.DrawMT(m_list, Live(3));
    EXPECT_EQ(LockedVertices(), 12u);
    ASSERT_EQ(m_list.m_fragments.Count(), 1u);
    const SFragmentObject& f = m_list.m_fragments[0];
    EXPECT_EQ(f.m_count, 18u);
    EXPECT_EQ(f.m_startIndex, 0u);
    EXPECT_EQ(f.m_sortGroup, 27u);
    EXPECT_EQ(f.m_flags, 1u);
    EXPECT_EQ(f.m_cullMask, 1u) << "the camera's views";
    EXPECT_EQ(f.m_depthStencilState, 34u);
}

TEST_F(ParticleRender, FadedParticlesBelowAlphaSevenAreSkipped)
{
    CEntityParticleEmitter& e = Live(3);
    // A camera fade that halves every alpha.
    e.m_fadeOutEnabled = true;
    e.m_fadeOutFactor = 0.0f;
    e.m_fadeOutOffset = 0.5f;
    e.At(1).m_color = 0x0C808080u; // 12 · 0.5 = 6: skipped
    e.At(2).m_color = 0x0E808080u; // 14 · 0.5 = 7: drawn
    m_render.DrawMT(m_list, e);
    ASSERT_EQ(m_list.m_fragments.Count(), 1u);
    EXPECT_EQ(m_list.m_fragments[0].m_count, 12u);
    // The vertices are packed: a skipped particle takes no room and leaves no gap, so the second
    // quad, from v[4], belongs to particle 2.
    EXPECT_EQ(LockedVertices(), 8u);
    const auto* v = reinterpret_cast<const ParticleVertex*>(m_stream.m_backData->Data());
    EXPECT_EQ(v[0].m_color, 0x80808080u);
    EXPECT_EQ(v[4].m_color, 0x07808080u);
}

TEST_F(ParticleRender, VariantsAndRefraction)
{
    struct SCase
    {
        unsigned m_variant;
        const char* m_name;
    };
    // The number is a set of bits: 1 additive, 8 specular, 16 soft, 32 off screen, 64 fog, 128 fog
    // volume. Bits 2 and 4 together make one choice: 2 lighting, 4 refraction, 6 refraction
    // without diffuse. The 256 for the diffuse cube gives a name only together with lighting, so
    // on its own it falls back to the plain shader.
    const SCase cases[] = {
        {0, "particle_sprites"},
        {81, "particle_sprites//BLEND_MODE_ADD//SOFT//FOG"},
        {4 | 128, "particle_sprites//FOGVOLUME//REFRACTION"},
        {6 | 8, "particle_sprites//PARTICLE_SPECULAR//REFRACTION_NO_DIFFUSE"},
        {2 | 256 | 32, "particle_sprites//OFFSCREEN//PARTICLE_LIGHTING//PARTICLE_DIFFUSE"},
        {256, "particle_sprites"},
    };
    for (const SCase& c : cases)
        EXPECT_STREQ(CParticleRender::VariantName(c.m_variant).c_str(), c.m_name) << c.m_variant;

    CEntityParticleEmitter& e = Live(2);
    e.m_blendMode = 1;
    e.m_softnessStartDistance = 4.0f;
    // 1 + 16 + 64: additive and soft as set above, while the fog bit comes unasked, since an
    // emitter uses fog unless told not to.
    EXPECT_EQ(CParticleRender::VariantOf(e), 81u);
    e.m_refractionScale = 0.5f;
    e.m_lightingAmount = 1.0f;
    // 1 + 4 + 16 + 64. Lighting and refraction share one field, so both can't be chosen and the
    // lighting bit 2 stays clear.
    EXPECT_EQ(CParticleRender::VariantOf(e), 85u); // refraction wins over lighting
    m_render.DrawMT(m_list, e);
    ASSERT_EQ(m_list.m_fragments.Count(), 1u);
    EXPECT_EQ(m_list.m_fragments[0].m_flags, 3u) << "refreshes the refraction texture";
    EXPECT_EQ(m_list.m_fragments[0].m_blendState, 2u);
}

TEST_F(ParticleRender, AnEmitterDrawsAtMostOneBlockAndNothingWithoutRoom)
{
    CWarningLog warnings;
    CEntityParticleEmitter& e = Live(1028);
    // Two frames, so that the single warning counted below shows that it isn't repeated for each
    // draw.
    for (int frame = 0; frame < 2; ++frame)
        m_render.DrawMT(m_list, e);
    EXPECT_EQ(LockedVertices(), 2u * 4u * 1024u);
    ASSERT_EQ(m_list.m_fragments.Count(), 2u);
    EXPECT_EQ(m_list.m_fragments[0].m_count, 6u * 1024u);
    EXPECT_EQ(warnings.Count("draws only 1024"), 1);
    // A stream without room drops the emitter's drawing for the frame.
    CGeometryObject small;
    small.m_stride = sizeof(ParticleVertex);
    small.m_capacityBytes = 8 * sizeof(ParticleVertex);
    small.CreateDynamicData();
    CParticleRender render;
    render.m_stream = &small;
    render.m_vertexCapacity = 8;
    render.DrawMT(m_list, Live(3));
    small.DiscardCPUData();
    EXPECT_EQ(m_list.m_fragments.Count(), 2u);
    EXPECT_TRUE(warnings.Has("Particle vertex buffer too small! (wanted to lock 12 verts, max is 8)"));
    // Sorted emitters draw the newest first, never reading below particle 0.
    e.m_sorted = 1;
    m_render.DrawMT(m_list, e);
    const auto* v = reinterpret_cast<const ParticleVertex*>(m_stream.m_backData->Data()) + 2 * 4 * 1024;
    // Of 1,028 particles the block holds 0 to 1023, and sorting reverses only those: the first
    // quad is particle 1023, not 1027, and the last is particle 0. Each first corner lies half a
    // unit to the left of its particle.
    EXPECT_FLOAT_EQ(v[0].m_position.x, 1023.0f - 0.5f);
    EXPECT_FLOAT_EQ(v[4 * 1023].m_position.x, -0.5f);
}

TEST_F(ParticleRender, AlignModesTurnAndStretchTheQuads)
{
    // One particle at the origin seen from (0, -10, 0), rising at 1 unit a
    // second (a slow one at 0.05); the first corner, with the camera's axes
    // x and y, lies at (-0.5, 0.5, 0) unturned.
    const Vec3 saved = Vec3(GSceneParams.m_windDirection.x, GSceneParams.m_windDirection.y, 0.0f);
    // The wind is a global of the scene, so it is saved above and put back at the end. A fixed
    // direction makes the planes of the wind modes predictable.
    GSceneParams.m_windDirection = Vec2(0.0f, 1.0f);
    struct SCase
    {
        int m_align;
        float m_speed;
        Vec3 m_corner;
        Vec3 m_normal;
    };
    const SCase cases[] = {
        {0, 1.0f, {-0.5f, 0.5f, 0.0f}, {0, 0, 1}},
        {1, 1.0f, {0.5f, -0.5f, 0.0f}, {0, 0, 1}},   // turned half a circle by its motion on screen
        {2, 1.0f, {0.5f, -1.0f, 0.0f}, {0, 0, 1}},   // and stretched twice along it when fast
        {2, 0.05f, {0.5f, -0.5f, 0.0f}, {0, 0, 1}},  // slow: its own size
        {6, 1.0f, {0.5f, -0.5f, 0.0f}, {0, 0, 1}},   // moved up from its history point
        {3, 1.0f, {0.0f, 0.5f, -0.5f}, {-1, 0, 0}},  // a plane fixed to the emitter
        {7, 1.0f, {-0.5f, 0.0f, -0.5f}, {0, -1, 0}}, // planes of the wind's frame
        {9, 1.0f, {-0.5f, -0.5f, 0.0f}, {0, 0, 1}},
        {10, 1.0f, {0.0f, 0.0f, 0.0f}, {0, 0, 0}}, // no such mode: nothing but the position
    };
    for (const SCase& c : cases)
    {
        CEntityParticleEmitter& e = Emitter(4);
        e.m_alignParticle = c.m_align;
        // The align mode decides whether a particle needs a history point, and the storage follows
        // only when the history is updated. This has to come before the spawn, since a changed
        // count empties the emitter.
        e.UpdateHistory();
        ASSERT_TRUE(e.SpawnParticle(Matrix::Identity()));
        Particle& p = e.At(0);
        p.m_color = 0xFF808080u;
        p.m_size = 0.5f;
        p.m_position = Vec3(0.0f, 0.0f, 0.0f);
        p.m_velocity = Vec3(0.0f, 0.0f, c.m_speed);
        // Modes without a history have no room behind the particle, so writing a point there would
        // run into the next record.
        if (e.m_historyCount > 0)
        {
            p.m_historyIndex = 0;
            p.History()[0] = Vec3(0.0f, 0.0f, -1.0f);
        }
        ParticleVertex v[4];
        Vec3 normal;
        ASSERT_EQ(CParticleRender::DrawQuadsMT(e, m_render.m_camera, v, 1, normal, 10.0f, false, 1.0f), 0u);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(v[0].m_position[axis], c.m_corner[axis], 1e-4f) << c.m_align << " " << c.m_speed;
            EXPECT_NEAR(normal[axis], c.m_normal[axis], 1e-4f) << c.m_align;
        }
    }
    GSceneParams.m_windDirection = Vec2(saved.x, saved.y);
}

TEST_F(ParticleRender, TrailsRunBackThroughTheirHistory)
{
    // Two particles with four history points: one rising to the origin from
    // (0, 0, -4), one resting at (5, 0, 0) (no direction: a sideways x).
    CEntityParticleEmitter& e = Live(2);
    e.m_trailsNum = 4;
    e.UpdateHistory();
    // The new history count rebuilt the records and emptied the emitter, so the particles are
    // declared alive again and all their fields filled in anew.
    e.m_particlesAlive = 2;
    for (uint32_t i = 0; i < 2; ++i)
    {
        Particle& p = e.At(i);
        p.m_color = 0xFF808080u;
        p.m_size = 0.5f;
        p.m_position = Vec3(5.0f * float(i), 0.0f, 0.0f);
        // The history is a ring. The newest point lies just before the index and older ones follow
        // backwards: slots 0, 3, 2, 1 hold the depths 1, 2, 3, 4, so the trail runs straight down
        // from the particle.
        p.m_historyIndex = 1; // slot 0 holds the newest, then 3, 2, 1
        const float depth[4] = {1.0f, 4.0f, 3.0f, 2.0f};
        for (uint32_t slot = 0; slot < 4; ++slot)
            p.History()[slot] = i == 0 ? Vec3(0.0f, 0.0f, -depth[slot]) : p.m_position;
    }
    m_render.DrawMT(m_list, e);
    // Each trail has five points, the particle and its four history points, with two vertices a
    // point: 2 × 5 × 2 = 20.
    EXPECT_EQ(LockedVertices(), 20u);
    ASSERT_EQ(m_list.m_fragments.Count(), 1u);
    EXPECT_EQ(m_list.m_fragments[0].m_count, 3u * 16u);
    // Entry s - 1 of the table is where strips of s segments start, so four segments use entry 3.
    // Two strips of 4 segments make 16 triangles.
    EXPECT_EQ(m_list.m_fragments[0].m_startIndex, m_render.m_firstIndex[3]);
    const auto* v = reinterpret_cast<const ParticleVertex*>(m_stream.m_backData->Data());
    struct SCase
    {
        unsigned m_vertex;
        Vec3 m_position;
        float m_u;
        float m_v;
    };
    const SCase cases[] = {
        {0, {-0.5f, 0.0f, 0.0f}, 0.0f, 0.0f},   {1, {0.5f, 0.0f, 0.0f}, 1.0f, 0.0f},
        {2, {-0.5f, 0.0f, -1.0f}, 0.0f, 0.25f}, {8, {-0.5f, 0.0f, -4.0f}, 0.0f, 1.0f}, // the last reuses its side
        {10, {5.5f, 0.0f, 0.0f}, 0.0f, 0.0f},
    };
    for (const SCase& c : cases)
    {
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(v[c.m_vertex].m_position[axis], c.m_position[axis], 1e-5f) << c.m_vertex;
        EXPECT_FLOAT_EQ(v[c.m_vertex].m_u, c.m_u) << c.m_vertex;
        EXPECT_FLOAT_EQ(v[c.m_vertex].m_v, c.m_v) << c.m_vertex;
        EXPECT_EQ(v[c.m_vertex].m_tangent, 0u) << c.m_vertex;
    }

    // Longer trails than the longest strip draw its sixteen segments, warned once.
    CWarningLog warnings;
    CEntityParticleEmitter& tall = Live(1);
    tall.m_trailsNum = 20;
    tall.UpdateHistory();
    tall.m_particlesAlive = 1;
    for (int frame = 0; frame < 2; ++frame)
        m_render.DrawMT(m_list, tall);
    // The first 20 are from the draw above. Each frame of the tall trail adds 17 points of two
    // vertices for its sixteen segments.
    EXPECT_EQ(LockedVertices(), 20u + 2u * 34u);
    ASSERT_EQ(m_list.m_fragments.Count(), 3u);
    EXPECT_EQ(m_list.m_fragments[2].m_startIndex, m_render.m_firstIndex[15]);
    EXPECT_EQ(warnings.Count("draws only 16 of its 20 trail segments"), 1);
}

TEST_F(ParticleRender, RibbonsFadeTheirTailAndFollowTheView)
{
    // Five particles along x, seen from (0, -10, 0); a fade-out distance
    // twice the view's spread halves the middle points.
    struct SCase
    {
        int m_blendMode;
        bool m_headFades;
        uint32_t m_tail;
        uint32_t m_middle;
        uint32_t m_head;
    };
    const SCase cases[] = {
        {0, false, 0x00808080u, 0x80808080u, 0x80808080u},
        {1, true, 0x00000000u, 0x80404040u, 0x00000000u},
    };
    // Alpha blending fades by alpha alone: FF is halved to 80 and the tail goes to 0 with its
    // colour kept. The additive case also scales the colour, 80 to 40 in the middle and to 0 at
    // the tail, because there the colour itself is what gets added.
    for (const SCase& c : cases)
    {
        CEntityParticleEmitter& e = Live(5);
        e.m_emitterType = 1;
        e.m_blendMode = uint8_t(c.m_blendMode);
        e.m_trailSegmentFadeOut = c.m_headFades;
        e.m_trailFadeOutDistance = 20.0f;
        // The stream isn't cleared between the cases, so this case's vertices are found by how far
        // it had been filled before.
        const unsigned before = LockedVertices();
        m_list.m_fragments.Clear();
        m_render.DrawMT(m_list, e);
        EXPECT_EQ(LockedVertices() - before, 10u);
        ASSERT_EQ(m_list.m_fragments.Count(), 1u);
        EXPECT_EQ(m_list.m_fragments[0].m_count, 3u * 8u);
        // Ribbons use the long strip, which lies behind the sixteen trail lengths. Five points are
        // 4 segments, so 8 triangles.
        EXPECT_EQ(m_list.m_fragments[0].m_startIndex, m_render.m_firstIndex[16]);
        const auto* v = reinterpret_cast<const ParticleVertex*>(m_stream.m_backData->Data()) + before;
        EXPECT_EQ(v[0].m_color, c.m_tail) << c.m_blendMode;
        EXPECT_EQ(v[1].m_color, c.m_tail) << c.m_blendMode;
        EXPECT_EQ(v[4].m_color, c.m_middle) << c.m_blendMode;
        EXPECT_EQ(v[9].m_color, c.m_head) << c.m_blendMode;
        // Sideways to both the emitter's x and the view: along -z.
        EXPECT_NEAR(v[0].m_position.z, -0.5f, 1e-5f);
        EXPECT_NEAR(v[1].m_position.z, 0.5f, 1e-5f);
        // On a ribbon u runs along the strip and v across it. On the trails it is the other way
        // round: there u is 0 or 1 by side and v grows towards the tail.
        EXPECT_FLOAT_EQ(v[2].m_u, 0.5f); // a texture across four points
        EXPECT_FLOAT_EQ(v[3].m_v, 1.0f);
    }

    // The long strip holds 1,025 points; the rest is not drawn.
    CWarningLog warnings;
    CEntityParticleEmitter& e = Live(1030);
    e.m_emitterType = 1;
    const unsigned before = LockedVertices();
    m_render.DrawMT(m_list, e);
    EXPECT_EQ(LockedVertices() - before, 2u * 1025u);
    // 1,025 points bound 1,024 segments of 6 indices, which is the whole strip.
    EXPECT_EQ(m_list.m_fragments[m_list.m_fragments.Count() - 1].m_count, 6u * 1024u);
    EXPECT_EQ(warnings.Count("draws only 1025 of its 1030 particles"), 1);
}

// A mesh made in memory: chunk boxes and the render records of their passes.
class CMemoryGeometry : public CGeometryRes
{
public:
    CMemoryGeometry()
        : CGeometryRes(CPath())
    {
    }
    // Adds a chunk's bounds and its render record together, because the two lists are matched by
    // index. The returned record lies inside the list, so fill it in before adding another chunk.
    SGeometryChunkRenderData& AddChunk(const Box& bounds)
    {
        CChunk chunk;
        chunk.m_bounds = bounds;
        m_chunks.PushBack(chunk);
        m_renderData.m_chunks.PushBack(SGeometryChunkRenderData());
        return m_renderData.m_chunks[m_renderData.m_chunks.Count() - 1];
    }
    void SetRenderObject(uint16_t index) { m_renderData.m_renderObjectIndex = index; }
};

TEST_F(ParticleRender, MeshRadiusCountsTheDrawnChunks)
{
    CMemoryGeometry mesh;
    EXPECT_EQ(CEntityParticleEmitter::MeshRadiusOf(mesh), 0.0f);
    mesh.AddChunk(Box(Vec3(-1, -2, -2), Vec3(1, 1, 1))).m_passes[1].m_sortGroup = 5;
    // The radius reaches from the mesh's origin to the box's farthest corner: (-1, -2, -2) gives
    // sqrt(1 + 4 + 4) = 3, against sqrt 3 for (1, 1, 1).
    EXPECT_FLOAT_EQ(CEntityParticleEmitter::MeshRadiusOf(mesh), 3.0f); // the farther corner
    mesh.AddChunk(Box(Vec3(0, 0, 0), Vec3(10, 0, 0)));                 // drawn in no pass
    mesh.AddChunk(Box(Vec3(0, 0, 0), Vec3(0, 4, 0))).m_passes[5].m_sortGroup = 2;
    // The chunk without a sort group in any pass would have given 10. The one drawn in pass 5
    // alone still counts, and its 4 beats the 3 from before.
    EXPECT_FLOAT_EQ(CEntityParticleEmitter::MeshRadiusOf(mesh), 4.0f);
}

TEST_F(ParticleRender, MeshParticlesSortCullAndFillTheirPasses)
{
    // Seen along z from the fixture's camera (its third axis): depth is z.
    CMemoryGeometry mesh;
    mesh.SetRenderObject(3);
    SGeometryChunkRenderData& record = mesh.AddChunk(Box(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
    record.m_startIndex = 6;
    record.m_indexCount = 36;
    record.m_passes[0] = {SG_Translucent1, 0, 4, 5, 0, 6};
    // The first index, 2, selects the instanced shaders and the second is the pass. Passes 0 and 2
    // get one, so of the three passes two give a fragment.
    record.m_shaders[2][0][0] = 11;     // the instanced shader
    record.m_passes[1].m_sortGroup = 5; // no shader: no fragment
    record.m_passes[2] = {8, SGeometryChunkRenderData::FlagRefraction, 1, 1, 0, 1};
    record.m_shaders[2][2][0] = 12;
    CGeometryObject instances;
    instances.m_stride = sizeof(ParticleInstancingVertex);
    // This is what gives the room: three instances are drawn below although m_meshInstanceCapacity
    // says 2. The smaller stream further down holds two and is refused.
    instances.m_capacityBytes = 8 * sizeof(ParticleInstancingVertex);
    instances.CreateDynamicData();
    m_render.m_meshStream = &instances;
    m_render.m_meshStreamId = 9;
    m_render.m_meshInstanceCapacity = 2;

    // Size 0.5 and a radius of sqrt 3: behind the camera by more than 0.87 is culled.
    CEntityParticleEmitter& e = Live(4);
    // The emitter lives until the fixture is destroyed but the mesh is a local. This guard is
    // declared after the mesh and so runs before it dies, also when an ASSERT leaves the test
    // early.
    struct SRelease
    {
        CEntityParticleEmitter& e;
        ~SRelease() { e.m_geometry = nullptr; }
    } release{e};
    e.m_geometry = &mesh;
    // The camera looks towards falling z. Particle 2 at z = 2 is wholly behind it and culled;
    // particle 3 at 0.5 is behind as well, but within the 0.87 its mesh reaches, so three remain.
    const float depths[4] = {0.0f, -3.0f, 2.0f, 0.5f};
    for (uint32_t i = 0; i < 4; ++i)
        e.At(i).m_position.z = depths[i];
    e.At(0).m_intensity = 2.0f;
    m_render.DrawMT(m_list, e);
    EXPECT_EQ(LockedVertices(), 0u) << "no quads";
    ASSERT_EQ(m_list.m_fragments.Count(), 2u);
    const SFragmentObject& scene = m_list.m_fragments[0];
    EXPECT_EQ(scene.m_sortGroup, uint32_t(SG_Translucent1));
    EXPECT_EQ(scene.m_shader, 11u);
    EXPECT_EQ(scene.m_instanceCount, 3u);
    EXPECT_EQ(scene.m_instanceGeometry, 9u);
    EXPECT_EQ(scene.m_geometry, 3u);
    EXPECT_EQ(scene.m_count, 36u);
    EXPECT_EQ(scene.m_startIndex, 6u);
    EXPECT_EQ(scene.m_flags, 1u);
    EXPECT_EQ(scene.m_blendState, 4u);
    EXPECT_EQ(scene.m_depthStencilState, 5u);
    EXPECT_EQ(scene.m_rasterizerState, 6u);
    // The box covers the drawn particles 0, 1 and 3, each grown by the mesh's half size 1 × 0.5. z
    // runs from -3 - 0.5 to 0.5 + 0.5; the culled particle would have pushed it to 2.5.
    EXPECT_EQ(scene.m_bounds, Box(Vec3(-0.5f, -0.5f, -3.5f), Vec3(3.5f, 0.5f, 1.0f)));
    EXPECT_EQ(m_list.m_fragments[1].m_flags, 3u) << "a refracting pass";
    EXPECT_EQ(m_list.m_fragments[1].m_shader, 12u);

    // Nearest first: particles 3, 0 and 1, each its axes times its size.
    const auto* v = reinterpret_cast<const ParticleInstancingVertex*>(instances.m_backData->Data());
    const float order[3] = {3.0f, 0.0f, 1.0f};
    for (int k = 0; k < 3; ++k)
    {
        // The fourth column is the position, and since particle i stands at x = i it names the
        // particle. The diagonal holds the scaled axes.
        EXPECT_FLOAT_EQ(v[k].m_rows[0][3], order[k]) << k;
        EXPECT_FLOAT_EQ(v[k].m_rows[0][0], 0.5f) << k;
        EXPECT_FLOAT_EQ(v[k].m_rows[1][1], 0.5f) << k;
    }
    // Particle 0 comes second in the sorted order. Its intensity of 2 multiplies all four
    // channels, alpha too, so an alpha of FF becomes 2.
    EXPECT_FLOAT_EQ(v[1].m_color[0], 128.0f / 255.0f * 2.0f);
    EXPECT_FLOAT_EQ(v[1].m_color[3], 2.0f);

    // Aligned to its motion: along the velocity, level sideways.
    e.m_alignParticle = 1;
    e.At(0).m_velocity = Vec3(0.0f, 3.0f, 0.0f);
    const ParticleInstancingVertex along = CParticleRender::MeshInstance(e, e.At(0), Matrix::Identity());
    // The columns are the mesh's axes in the world, each 0.5 long: x along the motion (+y), y
    // level to its side (+x) and z at right angles to both (-z). The speed of 3 turns the mesh but
    // doesn't stretch it.
    const float rows[3][3] = {{0.0f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.5f}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(along.m_rows[r][c], rows[r][c], 1e-6f) << r << c;

    // A full instance stream, or the switch off, draws nothing.
    CWarningLog warnings;
    // Emptied once for both refusals below, so the final count of 0 covers the full stream as well
    // as the switch.
    m_list.m_fragments.Clear();
    e.m_alignParticle = 0;
    CGeometryObject small;
    small.m_stride = sizeof(ParticleInstancingVertex);
    small.m_capacityBytes = 2 * sizeof(ParticleInstancingVertex);
    small.CreateDynamicData();
    m_render.m_meshStream = &small;
    m_render.DrawMT(m_list, e);
    EXPECT_TRUE(warnings.Has("Mesh particle instance vertex buffer too small! (wanted to lock 3 verts, max is 2)"));
    m_render.m_meshStream = &instances;
    VDrawMeshParticles.Set(0);
    m_render.DrawMT(m_list, e);
    VDrawMeshParticles.Set(1);
    EXPECT_EQ(m_list.m_fragments.Count(), 0u);
    small.DiscardCPUData();
    instances.DiscardCPUData();
}

TEST_F(ParticleRender, QuadsFourAtATimeMatchTheTurnOfEachParticle)
{
    // Nine turned particles: two full steps of four and one of a single
    // particle, whose spare lanes write nothing past the 36 vertices.
    const float angles[9] = {0.0f, 0.5f, 1.5707964f, 2.0f, 3.1415927f, -2.5f, 7.0f, -20.0f, 100.0f};
    // The angles include some beyond a full turn, such as 100 and -20, so the sine and cosine used
    // for four at a time have to hold there too. Both orders are run because sorting reads the
    // particles backwards.
    for (int sorted = 0; sorted < 2; ++sorted)
    {
        CEntityParticleEmitter& e = Live(9);
        e.m_sorted = sorted;
        e.SetSpecular(1.0f, 10.0f, 1, 1, 1, false);
        for (uint32_t i = 0; i < 9; ++i)
        {
            e.At(i).m_rotation.x = angles[i];
            e.At(i).m_size = 0.25f * float(i + 1);
        }
        ParticleVertex v[40];
        // The four vertices behind the 36 are a guard: the ninth particle leaves three lanes of
        // the last step spare, and a write from one of them would break the pattern.
        std::memset(v, 0xAB, sizeof(v));
        Vec3 normal;
        ASSERT_EQ(CParticleRender::DrawQuadsMT(e, m_render.m_camera, v, 9, normal, 10.0f, true, 1.0f), 0u);
        for (int extra = 36; extra < 40; ++extra)
            EXPECT_EQ(v[extra].m_color, 0xABABABABu) << "past the quads";
        for (uint32_t k = 0; k < 9; ++k)
        {
            // Sorted, the newest particle comes first, so quad 0 belongs to particle 8.
            const uint32_t i = sorted ? 8 - k : k;
            const float c = std::cos(angles[i]), sn = std::sin(angles[i]), size = e.At(i).m_size;
            // The first corner (-1, 1) about the particle, in the camera's x and y.
            const float x = float(i) - size * c - size * sn, y = -size * sn + size * c;
            EXPECT_NEAR(v[4 * k].m_position.x, x, 1e-5f) << sorted << " " << i;
            EXPECT_NEAR(v[4 * k].m_position.y, y, 1e-5f) << sorted << " " << i;
            // The tangent runs along (c, s).
            const uint32_t t = v[4 * k].m_tangent;
            // A component from -1 to 1 is packed into a byte as 0 to 254, with 127 for zero. One
            // step is about 0.008, which the tolerance of 0.01 just allows for.
            EXPECT_NEAR(float(t & 0xFF) / 127.0f - 1.0f, c, 0.01f) << i;
            EXPECT_NEAR(float((t >> 8) & 0xFF) / 127.0f - 1.0f, sn, 0.01f) << i;
        }
    }
}

// Every particle shader lays the six constants out back to back from 0.
const CShaderReflection* ParticleShader(unsigned short id)
{
    // Static because callers get a pointer to it that must stay good after the call. It is built
    // once, on first use.
    static const CShaderReflection layout = []
    {
        CShaderReflection r;
        // The light cube takes six colours of 16 bytes from 64, up to the fog volume's constant at
        // 160, which ends at 176.
        r.m_constantBufferSize = 176;
        const std::pair<EShaderParam, uint16_t> offsets[] = {
            {SP_ParticleNormalWS, 0},       {SP_ParticleSoftRefraction, 16},   {SP_ParticleSpecularColorExp, 32},
            {SP_ParticleLightingColor, 48}, {SP_ParticleDiffuseLightCube, 64}, {SP_ParticleFogVolumeParams, 160}};
        for (const auto& [param, offset] : offsets)
            r.m_constants.PushBack({param, offset});
        return r;
    }();
    // Id 0 stands for no shader and has no layout, so tests that read constants give the shader an
    // id other than 0.
    return id != 0 ? &layout : nullptr;
}

TEST_F(ParticleRender, ConstantsOfSoftLitSpecularEmitters)
{
    CFragmentListMT::SetShaderLookup(&ParticleShader);
    for (uint16_t& id : m_render.m_shaderIds)
        id = 1;
    CEntityParticleEmitter& e = Live(1);
    e.m_softnessStartDistance = 0.25f;
    e.m_lightingAmount = 0.5f;
    e.m_lightingParams[2] = true;
    e.m_diffuseLightCube[3] = Vec4(2.0f, 4.0f, 6.0f, 8.0f);
    e.SetSpecular(2.0f, 30.0f, 0.5f, 1.0f, 1.5f, false);
    m_render.DrawMT(m_list, e);
    // The lookup is a global, so it is taken out right after the draw, ahead of the ASSERT that
    // could leave the test early.
    CFragmentListMT::SetShaderLookup(nullptr);
    ASSERT_EQ(m_list.m_fragments.Count(), 1u);
    const SFragmentObject& f = m_list.m_fragments[0];
    auto read = [&](uint32_t offset)
    {
        Vec4 v;
        // The fragment holds a byte offset into the list's constant memory. Copying the bytes
        // avoids any demand on their alignment or type.
        std::memcpy(&v, m_list.m_constMemory + f.m_constBlock + offset, sizeof(v));
        return v;
    };
    struct SCase
    {
        uint32_t m_offset;
        Vec4 m_value;
    };
    // With an amount of 0.5 the cube colour (2, 4, 6, 8) becomes (1, 2, 3, 4), at 64 plus three
    // colours of 16 bytes. The specular colour (0.5, 1, 1.5) is doubled by its intensity, while
    // the exponent 30 stays as it is.
    const SCase cases[] = {
        {0, Vec4(0.0f, 0.0f, 1.0f, 0.0f)},       // the camera's third axis
        {16, Vec4(0.25f, 0.0f, 0.0f, 0.0f)},     // softness, no refraction
        {32, Vec4(1.0f, 2.0f, 3.0f, 30.0f)},     // specular colour x intensity, exponent
        {48, Vec4(0.5f, 0.5f, 0.5f, 0.5f)},      // no gathered light: 1 - amount
        {64 + 48, Vec4(1.0f, 2.0f, 3.0f, 4.0f)}, // the fourth cube colour x amount
    };
    for (const SCase& c : cases)
    {
        const Vec4 v = read(c.m_offset);
        EXPECT_FLOAT_EQ(v.x, c.m_value.x) << c.m_offset;
        EXPECT_FLOAT_EQ(v.y, c.m_value.y) << c.m_offset;
        EXPECT_FLOAT_EQ(v.z, c.m_value.z) << c.m_offset;
        EXPECT_FLOAT_EQ(v.w, c.m_value.w) << c.m_offset;
    }
}
TEST_F(ParticleRender, LightingGatherAndTheLastCrossedFogVolume)
{
    CFragmentListMT::SetShaderLookup(&ParticleShader);
    // Each variant gets its own number as its shader id, so the fragment's shader tells directly
    // which variant was chosen.
    for (unsigned v = 0; v < CParticleRender::VariantCount; ++v)
        m_render.m_shaderIds[v] = uint16_t(v);
    auto read = [&](const SFragmentObject& f, uint32_t offset)
    {
        Vec4 v;
        std::memcpy(&v, m_list.m_constMemory + f.m_constBlock + offset, sizeof(v));
        return v;
    };

    // Half lit: the scene's particle ambient, scaled, unless drawn at level 2.
    const Vec4 ambient = GSceneParams.m_particleAmbientColor;
    GSceneParams.m_particleAmbientColor = Vec4(0.5f, 1.0f, 1.5f, 0.0f);
    const struct
    {
        bool m_ambient;
        uint8_t m_level;
        Vec4 m_colour;
    } lighting[] = {
        {true, 0, {1.0f, 1.5f, 2.0f, 0.5f}},
        {true, 2, {0.5f, 0.5f, 0.5f, 0.5f}},
        {false, 0, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    // The ambient (0.5, 1, 1.5) times the factor 2 and the amount 0.5 is unchanged. The unlit
    // share 1 - 0.5 is added to it, giving (1, 1.5, 2). Without ambient, or at level 2, that share
    // is all that is left.
    for (const auto& c : lighting)
    {
        CEntityParticleEmitter& e = Live(1);
        e.m_useFog = false;
        e.m_lightingAmount = 0.5f;
        e.m_lightingFactor = 2.0f;
        e.m_lightingParams[0] = c.m_ambient;
        e.m_lightingParams[1] = true; // the empty world gathers no light
        e.m_alwaysVisibleLevel = c.m_level;
        m_list.m_fragments.Clear();
        m_render.DrawMT(m_list, e);
        ASSERT_EQ(m_list.m_fragments.Count(), 1u);
        EXPECT_EQ(m_list.m_fragments[0].m_shader, 2u);
        EXPECT_EQ(read(m_list.m_fragments[0], 48), c.m_colour) << c.m_ambient << int(c.m_level);
    }
    GSceneParams.m_particleAmbientColor = ambient;

    // A light 2 units away reaches the box of half size 1 around the emitter.
    CEntityLight light;
    light.SetRange(8.0f, 0.0f);
    light.SetIntensity(2.0f);
    PlaceLight(light, Vec3(2.0f, 0.0f, 0.0f));
    Vec4 add, multiply;
    // Gathers the light directly, over the box the emitter is expected to use, to get the value
    // the drawn constant is checked against.
    m_world->GatherParticleLighting(0, Box(Vec3(-1, -1, -1), Vec3(1, 1, 1)), EAVL_None, add, multiply);
    // Without this a light that reached nothing would pass the comparison below as 0.5 = 0.5.
    ASSERT_GT(add.x, 0.0f);
    CEntityParticleEmitter& lit = Live(1);
    lit.m_useFog = false;
    lit.m_lightingAmount = 0.5f;
    lit.m_lightingParams[1] = true;
    m_list.m_fragments.Clear();
    m_render.DrawMT(m_list, lit);
    // The light is a local and the world outlives it, so it is detached before an ASSERT can end
    // the test.
    light.Detach(m_world.Get());
    ASSERT_EQ(m_list.m_fragments.Count(), 1u);
    EXPECT_FLOAT_EQ(read(m_list.m_fragments[0], 48).x, add.x * 0.5f + 0.5f);

    // Two fog volumes on the way from the camera, a third beside it: the
    // later crossed one gives its colour and what passes its 2 units.
    struct SFog
    {
        Vec3 m_position;
        Vec3 m_colour;
    };
    // Going from the camera at y = -10 to the emitter at 0, the red volume at -5 is met first and
    // the green one at -3 last, so green is expected. The blue one lies off that line.
    const SFog fogs[] = {{{0, -5, 0}, {1, 0, 0}}, {{0, -3, 0}, {0, 1, 0}}, {{10, 0, 0}, {0, 0, 1}}};
    std::vector<std::unique_ptr<CEntityFogVolume>> volumes;
    for (const SFog& fog : fogs)
    {
        volumes.push_back(std::make_unique<CEntityFogVolume>());
        CEntityFogVolume& v = *volumes.back();
        v.Attach(m_world.Get());
        v.SetLocalTransform(fog.m_position, Quaternion::Identity());
        GTransformManager->UpdateResursive(v.m_transformId);
        v.SetColor(fog.m_colour.x, fog.m_colour.y, fog.m_colour.z);
        v.SetDensity(1.0f);
    }
    const struct
    {
        bool m_switch;
        bool m_useFog;
        unsigned m_variant;
    } switches[] = {{true, true, 64 + 128}, {false, true, 64}, {true, false, 0}};
    // The switch takes away only the volume bit 128 and leaves plain fog, 64. An emitter that uses
    // no fog loses both, even with the switch on.
    for (const auto& c : switches)
    {
        VDrawFogVolumes.ForceSet(c.m_switch ? 1 : 0);
        CEntityParticleEmitter& e = Live(1);
        e.m_useFog = c.m_useFog;
        m_list.m_fragments.Clear();
        m_render.DrawMT(m_list, e);
        ASSERT_EQ(m_list.m_fragments.Count(), 1u);
        const SFragmentObject& f = m_list.m_fragments[0];
        EXPECT_EQ(f.m_shader, c.m_variant) << c.m_switch << c.m_useFog;
        if (c.m_variant & 128)
        {
            const Vec4 fog = read(f, 160);
            EXPECT_EQ(Vec3(fog.x, fog.y, fog.z), Vec3(0, 1, 0));
            // A quarter of the light passes 2 units at density 1, which is a half for each unit.
            EXPECT_NEAR(fog.w, 0.25f, 1e-4f);
        }
    }
    VDrawFogVolumes.ForceSet(0);
    // The volumes are locals that die before the fixture's world, so they have to leave it first.
    for (auto& v : volumes)
        v->Detach(m_world.Get());
    CFragmentListMT::SetShaderLookup(nullptr);
}

TEST_F(ParticleRender, NearOrForcedEmittersDrawIntoTheHalfSizeTarget)
{
    CFragmentListMT::SetShaderLookup(&ParticleShader);
    for (unsigned v = 0; v < CParticleRender::VariantCount; ++v)
        m_render.m_shaderIds[v] = uint16_t(v);
    // The camera stands 10 units from the emitter's box; the minimum
    // distance is set on either side of that.
    struct SCase
    {
        const char* m_name;
        bool m_enable;
        bool m_forced;
        bool m_emitterAsks;
        float m_minDistance;
        float m_refraction;
        bool m_offscreen;
    };
    const SCase cases[] = {
        {"near, asked", true, false, true, 30.0f, 0.0f, true},
        {"far, asked", true, false, true, 5.0f, 0.0f, false},
        {"near, not asked", true, false, false, 30.0f, 0.0f, false},
        {"forced, not asked, far", true, true, false, 5.0f, 0.0f, true},
        {"disabled, near, asked", false, false, true, 30.0f, 0.0f, false},
        {"disabled, forced", false, true, false, 30.0f, 0.0f, false},
        {"forced but refracting", true, true, true, 30.0f, 0.5f, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        VOffscreenEnable.ForceSet(c.m_enable ? 1 : 0);
        VOffscreenForceOn.ForceSet(c.m_forced ? 1 : 0);
        VOffscreenMinDistance.ForceSet(c.m_minDistance);
        CEntityParticleEmitter& e = Live(1);
        e.m_useFog = false;
        e.m_blendMode = 1;
        // A value of its own as a marker: it comes through unchanged in a normal draw, while
        // refraction and the half-size target each put their own blend state in its place.
        e.m_blendState = 9;
        e.m_offscreenEnable = c.m_emitterAsks;
        e.m_refractionScale = c.m_refraction;
        // These two hold the premise of the table: the distance lies between the two minimum
        // distances 5 and 30, so that setting alone decides between near and far.
        ASSERT_LT(e.GetBoundingBox().Distance(m_render.m_camera.m_position), 30.0f);
        ASSERT_GT(e.GetBoundingBox().Distance(m_render.m_camera.m_position), 5.0f);
        m_list.m_fragments.Clear();
        m_render.DrawMT(m_list, e);
        ASSERT_EQ(m_list.m_fragments.Count(), 1u);
        const SFragmentObject& f = m_list.m_fragments[0];
        EXPECT_EQ((f.m_shader & 32u) != 0, c.m_offscreen) << "the OFFSCREEN variant";
        EXPECT_EQ((f.m_flags & 4u) != 0, c.m_offscreen) << "the half-size pass bit";
        EXPECT_EQ(f.m_flags & 1u, 1u);
        if (c.m_offscreen)
        {
            // Soft and off screen. Softness is used although the emitter set none, and the
            // additive bit 1 is absent although the blend mode is 1, so the variant isn't simply
            // the normal one with 32 added.
            EXPECT_EQ(f.m_shader, 16u | 32u);
            EXPECT_EQ(f.m_blendState, 21u);
            EXPECT_EQ(f.m_depthStencilState, 6u);
        }
        else
        {
            EXPECT_EQ(f.m_blendState, c.m_refraction > 0.0f ? 2u : 9u);
            EXPECT_EQ(f.m_depthStencilState, 34u);
        }
    }
    // The switches are shared by the whole program, so they are set back for whatever runs next.
    VOffscreenEnable.ForceSet(1);
    VOffscreenForceOn.ForceSet(0);
    VOffscreenMinDistance.ForceSet(30.0f);

    // The player's group draws in the player's views only.
    CEntityParticleEmitter& player = Live(1);
    player.m_groupPlayer = true;
    m_list.m_fragments.Clear();
    m_render.DrawMT(m_list, player);
    ASSERT_EQ(m_list.m_fragments.Count(), 1u);
    // Emitters outside the player's group carry mask 1, the camera's views, so the two groups are
    // drawn in separate sets of views.
    EXPECT_EQ(m_list.m_fragments[0].m_cullMask, 2u);
    CFragmentListMT::SetShaderLookup(nullptr);
}
} // namespace
