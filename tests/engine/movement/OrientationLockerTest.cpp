// The orientation locker over the movement fixture's world: locks on unknown
// and vanished agents, and the follow rate's step toward the target, led by
// the followed agent's velocity.
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/OrientationLocker.h"
#include "tests/engine/movement/MovementFixture.h"
#include "tests/engine/world/WorldStepClock.h"

namespace
{
// Drives COrientationLocker against agents spawned in the fixture world, with agent 1 as the owner
// whose behaviour is handed to Control. A test locks onto a point or an agent id, sets the frame
// time in m_clock.m_delta, calls Control and reads the current point back. The clock has to be
// installed as the world host before Control runs, and teardown undoes the setup in reverse, so
// the owner leaves the world while the clock is still there.
class OrientationLocker : public Movement
{
protected:
    void SetUp() override
    {
        Movement::SetUp();
        GWorldHost.Install(m_clock);
        m_owner = &Spawned(1, 5);
        m_owner->Attach(m_world->Get());
    }
    void TearDown() override
    {
        m_owner->Detach(m_world->Get());
        GWorldHost.Uninstall(m_clock);
        Movement::TearDown();
    }
    // The cast is unchecked: it holds as long as the type number given to Spawned in SetUp makes
    // an agent with a creature behaviour.
    CCreatureMoveBehavior& Owner() { return *static_cast<CCreatureMoveBehavior*>(m_owner->GetBehavior()); }

    CWorldStepClock m_clock;
    CMoveAgent* m_owner = nullptr;
};

TEST_F(OrientationLocker, ALockOnAnUnknownAgentChangesNothing)
{
    COrientationLocker locker;
    locker.LockOrientation(Vec3(1.0f, 2.0f, 3.0f));
    // No agent 77 was spawned, so the failed lookup must leave the earlier point lock whole: still
    // locked, no agent id, same point.
    locker.LockOrientation(77);
    EXPECT_TRUE(locker.IsLocked());
    EXPECT_EQ(locker.GetLockedAgentId(), -1);
    EXPECT_EQ(locker.GetCurrentPoint(), Vec3(1.0f, 2.0f, 3.0f));

    COrientationLocker fresh;
    fresh.LockOrientation(77);
    EXPECT_FALSE(fresh.IsLocked());
}

TEST_F(OrientationLocker, WhenTheFollowedAgentGoesTheLockStaysOnTheLastPoint)
{
    CMoveAgent& followed = Spawned(2, 5, Vec3(4.0f, 0.0f, 0.0f));
    followed.Attach(m_world->Get());
    COrientationLocker locker;
    locker.m_defaultShift = Vec3(0.0f, 0.0f, 1.0f);
    locker.LockOrientation(2);
    ASSERT_EQ(locker.GetCurrentPoint(), Vec3(4.0f, 0.0f, 0.0f)) << "the centre of mass, without the shift";
    // At a rate of 5 a second, one second gives min(1, 5) = 1, so a single Control reaches the
    // shifted target.
    m_clock.m_delta = 1.0f;
    locker.Control(Owner());
    EXPECT_EQ(locker.GetCurrentPoint(), Vec3(4.0f, 0.0f, 1.0f)) << "the shift is copied from the default";
    followed.Detach(m_world->Get());
    // With the agent out of the world, this tick drops the id to -1 but keeps the last point,
    // shift included.
    locker.Control(Owner());
    EXPECT_TRUE(locker.IsLocked());
    EXPECT_EQ(locker.GetLockedAgentId(), -1);
    EXPECT_EQ(locker.GetCurrentPoint(), Vec3(4.0f, 0.0f, 1.0f));
    EXPECT_EQ(locker.GetFinalTarget(), Vec3(4.0f, 0.0f, 1.0f));
}

TEST_F(OrientationLocker, TheFollowRateMovesTheCurrentPointTowardTheTarget)
{
    struct SCase
    {
        const char* name;
        float dt;
        bool lead;
        Vec3 velocity; // of the followed agent
        float expectedX;
        float expectedY;
    };
    const SCase cases[] = {
        {"rate × dt 1.25", 0.25f, false, Vec3(0.0f, 0.0f, 0.0f), 4.0f, 0.0f}, // min(1, 0.25 × 5): there in one tick
        {"rate × dt 0.5", 0.1f, false, Vec3(0.0f, 0.0f, 0.0f), 2.0f, 0.0f},   // half-way
        {"led, standing still", 1.0f, true, Vec3(0.0f, 0.0f, 0.0f), 4.0f, 0.0f},
        // Led 1 s plus 0.5 s per metre of the 4 to it: 3 s ahead, not in z.
        {"led, walking", 1.0f, true, Vec3(1.0f, 2.0f, 3.0f), 7.0f, 6.0f},
        {"moving, not led", 1.0f, false, Vec3(1.0f, 2.0f, 3.0f), 4.0f, 0.0f},
    };
    CMoveAgent& followed = Spawned(2, 5);
    followed.Attach(m_world->Get());
    CPhysicsCharacter* character = static_cast<CCreatureMoveBehavior*>(followed.GetBehavior())->GetPhysicsCharacter();
    ASSERT_NE(character, nullptr);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The lock is taken with the agent at the origin and the agent moved afterwards, so
        // Control has 4 metres to cover. With dt 0.1 the step is 0.1 × 5 = 0.5 of them, ending at
        // x = 2. Locking after the move would start on the target and hide the rate.
        followed.m_position = Vec3(0.0f, 0.0f, 0.0f);
        // No physics step runs here, so the velocity the lead reads is written straight into the
        // character.
        character->vLastVelocityOutput = c.velocity;
        COrientationLocker locker;
        locker.m_lead = c.lead;
        locker.m_leadTime = 1.0f;
        locker.m_leadTimePerMetre = 0.5f;
        locker.LockOrientation(2);
        followed.m_position = Vec3(4.0f, 0.0f, 0.0f);
        m_clock.m_delta = c.dt;
        locker.Control(Owner());
        EXPECT_NEAR(locker.GetCurrentPoint().x, c.expectedX, 1e-5f);
        EXPECT_NEAR(locker.GetCurrentPoint().y, c.expectedY, 1e-5f);
        EXPECT_NEAR(locker.GetCurrentPoint().z, 0.0f, 1e-5f);
    }
    followed.Detach(m_world->Get());
}
} // namespace
