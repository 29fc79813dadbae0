// The flyer's steering state, its primitives and testers, and its path
// finder, over flyer zones made as scripts make them: the weighted mean, the
// normalisation bound, cruising, arrival, friends' separation, the ring
// round a target, the push back into the zone, a vertical heading; the path
// finder's arrival, retry gating, early re-evaluation, door bisection and a
// destination destroyed under it.
#include "core/math/Random.h"
#include "engine/movement/FlyerPathfinder.h"
#include "engine/movement/FlyerSteering.h"
#include "tests/engine/movement/FlyerZoneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using FlyerSteering = CFlyerZonesTest;

// Each Add folds a wish into a running mean: weights 1 and 3 give (1·1/4, 1·3/4, 0) = (0.25, 0.75,
// 0) with a total of 4.
TEST_F(FlyerSteering, TheStateIsTheWeightedMeanAndNormalisesOnlyPastTheBound)
{
    CFlyerSteeringState state;
    state.Add(Vec3(1, 0, 0), 1.0f);
    state.Add(Vec3(0, 1, 0), 3.0f);
    ExpectVec3Near(state.m_output, Vec3(0.25f, 0.75f, 0), "the weighted mean");
    EXPECT_FLOAT_EQ(state.m_totalWeight, 4.0f);
    state.Add(Vec3(9, 9, 9), 0.0f);
    ExpectVec3Near(state.m_output, Vec3(0.25f, 0.75f, 0), "weight 0 adds nothing");

    // The bound cuts long outputs but never stretches short ones: (0.6006, 0.8008, 0) has a
    // squared length of 1.002001 and comes back to 1, while 0.3 stays 0.3.
    const struct
    {
        Vec3 output;
        float length; // after NormalizeOutput
    } cases[] = {
        {Vec3(1.0f, 0.000345f, 0.0f), Vec3(1.0f, 0.000345f, 0.0f).Length()}, // squared ≤ 1.0000001: kept
        {Vec3(0.6006f, 0.8008f, 0.0f), 1.0f},                                // length 1.001
        {Vec3(0.3f, 0.0f, 0.0f), 0.3f},
    };
    for (const auto& c : cases)
    {
        state.m_output = c.output;
        state.NormalizeOutput();
        EXPECT_FLOAT_EQ(state.m_output.Length(), c.length) << c.output.x;
    }
    // Guards the first row itself: 1 + 0.000345² is about 1.00000012, so close to the bound that a
    // small change to the number would move the row to the other side.
    ASSERT_LE(cases[0].output.LengthSq(), 1.0000001f);
}

TEST_F(FlyerSteering, PrimitivesAddTheirWishes)
{
    CFlyerZone& zone = Zone(-50, -50, 50, 50, "air", true, -50.0f, 100.0f);
    CFlyerMovementBehavior& flyer = Flyer(Vec3(0, 0, 0));
    // Cruising follows the horizontal part of the controls, so the 0.3 in z is dropped. A point 3
    // away at speed 2 gives a wish of length 2 along +y, and one 0.49 away counts as reached and
    // gives no wish.
    const struct
    {
        const char* what;
        Vec3 controls;
        float cruise; // speed of Steer_Cruise, or < 0
        Vec3 point;   // of Steer_ToPoint(speed 2) when cruise < 0
        Vec3 output;
        bool arrived;
    } cases[] = {
        {"cruise keeps 0.25 ≥ 0.2", Vec3(0.5f, 0, 0.3f), 0.2f, Vec3(), Vec3(0.5f, 0, 0), false},
        {"cruise scales 0.16 < 0.2", Vec3(0.4f, 0, 0), 0.2f, Vec3(), Vec3(0.2f, 0, 0), false},
        {"to a point 0.49 away arrives", Vec3(), -1.0f, Vec3(0.49f, 0, 0), Vec3(0, 0, 0), true},
        {"to a point 3 away", Vec3(), -1.0f, Vec3(0, 3, 0), Vec3(0, 2, 0), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh state for each row, because the output is a mean and the wishes of earlier rows
        // would be blended into it.
        CFlyerSteeringState state;
        state.m_zone = &zone;
        flyer.m_controls = c.controls;
        bool arrived = false;
        if (c.cruise >= 0.0f)
            flyer.Steer_Cruise(state, 1.0f, c.cruise);
        else
            arrived = flyer.Steer_ToPoint(state, 1.0f, c.point, 2.0f);
        ExpectVec3Near(state.m_output, c.output, c.what);
        EXPECT_EQ(arrived, c.arrived);
    }

    // Zero controls have no direction to scale, so cruising draws a random one. The seed makes the
    // run repeatable, and the checks hold for whichever heading comes out: its length is the speed
    // and it stays level.
    GRand.RandomInit(7);
    CFlyerSteeringState state;
    flyer.m_controls = Vec3(0, 0, 0);
    flyer.Steer_Cruise(state, 1.0f, 0.2f);
    EXPECT_NEAR(std::hypot(state.m_output.x, state.m_output.y), 0.2f, 1e-5f) << "a random heading at the speed";
    EXPECT_EQ(state.m_output.z, 0.0f);
}

TEST_F(FlyerSteering, FriendsAreWeightedByDistanceUpToTheMaximum)
{
    CFlyerZone& zone = Zone(-50, -50, 50, 50, "air", true, -50.0f, 100.0f);
    CFlyerMovementBehavior& flyer = Flyer(Vec3(0, 0, 0));
    // The weight falls linearly from the full 2 at 6 m to 0 at 20 m: at 13 m it is 2 · (20 − 13) /
    // (20 − 6) = 1. Closer than 6 m it stays at 2, as the row at 3 m shows.
    const struct
    {
        float distance; // of the only friend, along +x
        float weight;   // of the wish; 0: none added
    } cases[] = {{20.0f, 0.0f}, {6.0f, 2.0f}, {13.0f, 1.0f}, {3.0f, 2.0f}};
    flyer.m_friendsSeparationWeight = 2.0f; // full 6, max 20 by default
    // The flyer stands in the zone's list next to its friend, so the search has to pass over the
    // flyer itself; taken as a friend at distance 0 it would break the row at 20 m, which expects
    // no wish.
    zone.RegisterFlyer(&flyer);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        CFlyerMovementBehavior& friendFlyer = Flyer(Vec3(c.distance, 0, 0));
        zone.RegisterFlyer(&friendFlyer);
        CFlyerSteeringState state;
        state.m_zone = &zone;
        flyer.Steer_KeepDistanceToClosestFriend(state, 1.0f);
        EXPECT_NEAR(state.m_totalWeight, c.weight, 1e-5f);
        // The wish is the same at each distance, since the weight changes its share in the mean
        // and not its length.
        if (c.weight > 0.0f)
            ExpectVec3Near(state.m_output, Vec3(-0.65f, 0, 0), "away from the friend");
        // Without this the friend at 6 m would still be the closest one in the row for 13 m, and
        // the weight would be 2 instead of 1.
        zone.UnregisterFlyer(&friendFlyer);
    }
}

TEST_F(FlyerSteering, TheRingRoundATargetPullsOnlyPastOneAndAHalfMetres)
{
    CFlyerMovementBehavior& flyer = Flyer(Vec3(0, 0, 5));
    // The flyer stays put and the target moves along +x at the same height. An offset of 3.75 puts
    // the target 13.75 away and pulls toward it; −3.75 puts it 6.25 away and pushes back just as
    // strongly.
    const struct
    {
        float off;    // metres outside the ring of radius 10
        float radial; // length of the wish toward the ring
    } cases[] = {{1.4f, 0.0f}, {3.75f, 0.5f}, {8.0f, 1.0f}, {-3.75f, 0.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.off);
        CFlyerSteeringState state;
        unsigned flags = 0;
        flyer.Steer_KeepDistanceToTarget(state, 1.0f, Vec3(10.0f + c.off, 0, 5), 10.0f, 0.0f, flags, 0.2f);
        EXPECT_NEAR(state.m_output.Length(), c.radial, 1e-4f);
        // The distance is left in the state even when no pull is added, as in the first row, where
        // it is 11.4.
        EXPECT_NEAR(state.GetTargetDistance(), 10.0f + c.off, 1e-4f);
        EXPECT_TRUE(state.HasComputedTargetDistance());
        if (c.radial > 0.0f)
        {
            EXPECT_EQ(state.m_output.x > 0.0f, c.off > 0.0f) << "toward the ring";
        }
    }
}

// The flyer stands 0.001 inside the zone's -X wall, 0.8 from its centre:
// the -X probe and the four diagonals behind it leave at once, each pushing
// by centre − position, so the correction is 4 long and the wish 2.
TEST_F(FlyerSteering, KeepingInZonePushesToTheCentreFromAWallItTouches)
{
    // The width of 1.602 puts the centre at x = 0.801, which is 0.8 from the flyer: five probes
    // times 0.8 make the correction of 4. Its y is 0 because the centre and the flyer share the
    // same y.
    CFlyerZone& zone = Zone(0, -5, 1.602f, 5, "air", true, -5.0f, 10.0f);
    CFlyerMovementBehavior& flyer = Flyer(Vec3(0.001f, 0, 0));
    flyer.SetMovementSpeed(1.0f);
    SOrtogonalTester tester;
    tester.m_range = 1.0f;
    EXPECT_FALSE(tester(flyer, &zone, flyer.GetPosition()));
    EXPECT_NEAR(tester.m_correction.x, 4.0f, 1e-3f);
    EXPECT_NEAR(tester.m_correction.y, 0.0f, 1e-4f);

    CFlyerSteeringState state;
    state.m_zone = &zone;
    EXPECT_TRUE(flyer.Steer_KeepInZone(state, 1.0f, 1.0f));
    EXPECT_NEAR(state.m_output.x, 2.0f, 1e-3f) << "4 scaled by its square root";
    EXPECT_FLOAT_EQ(state.m_totalWeight, 1.0f);

    // From x = 0.8 a range of 1 would still reach 1.8, beyond the wall at 1.602. The shorter range
    // set below spans 0.55 to 1.05, so no probe leaves and no wish is added.
    flyer.GetAgent()->m_position = Vec3(0.8f, 0, 0);
    CFlyerSteeringState clear;
    clear.m_zone = &zone;
    flyer.SetMovementSpeed(0.5f); // range 0.25: the whole box is inside
    EXPECT_FALSE(flyer.Steer_KeepInZone(clear, 1.0f, 1.0f));
    EXPECT_EQ(clear.m_totalWeight, 0.0f);
}

TEST_F(FlyerSteering, AVerticalHeadingUnderACeilingSteersFinitely)
{
    CFlyerZone& zone = Zone(-10, -10, 10, 10, "air", true, 0.0f, 5.0f);
    CFlyerMovementBehavior& flyer = Flyer(Vec3(0, 0, 4));
    // A velocity straight up has no horizontal part, and normalising a zero vector would give NaN,
    // which would then spread through the weighted mean. From z = 4 a look 3 ahead ends at 7,
    // above the ceiling at 5, so a correction is needed.
    flyer.InternalSetCurrentVelocity(Vec3(0, 0, 3));
    SLineTweakTester<30> tester;
    EXPECT_FALSE(tester(flyer, &zone, flyer.GetPosition(), Vec3(0, 0, 3), 3.0f));
    EXPECT_TRUE(IsFiniteVector(tester.m_correction));
    CFlyerSteeringState state;
    state.m_zone = &zone;
    EXPECT_FALSE(flyer.Steer_CheckHeading(state, 1.0f));
    EXPECT_TRUE(IsFiniteVector(state.m_output));
    // Shows that a wish was really added; an untouched output of zero would pass the finite check
    // as well.
    EXPECT_GT(state.m_totalWeight, 0.0f);
}

// --- Path finder ---

class FlyerPathfinderTest : public CFlyerZonesTest
{
protected:
    // A — B — C in a row; B is a narrow corridor whose doors are 0.8 apart.
    void SetUp() override
    {
        CFlyerZonesTest::SetUp();
        // The level starts before the zones exist, so their doors have to come from adding them to
        // a running level.
        GFlyerZonesManager.StartLevel();
        m_a = &Zone(0, 0, 10, 10);
        // b overlaps a from x = 9.2 to 10 and c from 10.2 to 10.6, so its doors lie at x = 9.6 and
        // 10.4. a ends at 10 and c begins at 10.2, so they share no door and a path between them
        // has to cross b.
        m_b = &Zone(9.2f, 4.6f, 10.6f, 5.4f);
        m_c = &Zone(10.2f, 0, 20, 10);
        // From here the straight line to the first door stays inside a, but the line to the second
        // leaves a at y = 4.25, below the corridor's edge at 4.6.
        m_flyer = &Flyer(Vec3(8, 0.5f, 5));
        m_flyer->SetMovementSpeed(2.0f);
        m_state.m_zone = m_a;
    }

    CFlyerZone* m_a = nullptr;
    CFlyerZone* m_b = nullptr;
    CFlyerZone* m_c = nullptr;
    CFlyerMovementBehavior* m_flyer = nullptr;
    CFlyerSteeringState m_state;
    CFlyerPathfinder m_finder;
};

TEST_F(FlyerPathfinderTest, ADoorSegmentUnderAMetreIsNotBisected)
{
    ASSERT_TRUE(m_finder.FindPath(*m_flyer, m_a, m_c));
    ASSERT_EQ(m_finder.GetPath().Count(), 3u);
    // The doors are 0.8 apart, under the metre needed for a bisection, so the steer point is the
    // door itself and not a point further along toward c.
    EXPECT_TRUE(m_finder.Steer(*m_flyer, m_state));
    EXPECT_EQ(m_finder.GetCurrentWaypoint(), 1) << "the door into b is in sight, the one into c is not";
    ExpectVec3Near(m_finder.GetSteerPoint(), Vec3(9.6f, 5, 5), "the current node itself");
}

TEST_F(FlyerPathfinderTest, AFlyerNearTheSteerPointIsReEvaluatedAtOnce)
{
    ASSERT_TRUE(m_finder.FindPath(*m_flyer, m_a, m_c));
    ASSERT_TRUE(m_finder.UpdateCurrentWaypoint(*m_flyer, m_state));
    const float next = m_finder.GetNextUpdateTime();
    ASSERT_FLOAT_EQ(next, m_clock.m_gameTime + 0.5f);
    // The distance test is strict: at exactly 0.5 the flyer waits for its schedule, at 0.49 it
    // does not.
    const struct
    {
        float distance;
        bool reEvaluated;
    } cases[] = {{0.5f, false}, {0.49f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        // Two steps of 0.1 stay short of the scheduled 0.5, so nearness alone can trigger the
        // update. The clock still has to move, or a new update time would equal the old one.
        m_clock.m_gameTime += 0.1f;
        m_flyer->GetAgent()->m_position = m_finder.GetSteerPoint() - Vec3(0, c.distance, 0);
        const float before = m_finder.GetNextUpdateTime();
        EXPECT_TRUE(m_finder.UpdateCurrentWaypoint(*m_flyer, m_state));
        EXPECT_EQ(m_finder.GetNextUpdateTime() != before, c.reEvaluated);
    }
}

TEST_F(FlyerPathfinderTest, AFailedSearchBlocksTheNextOnesForASecond)
{
    // The counter belongs to the global manager, so the test compares against its value at the
    // start.
    const uint32_t searches = GFlyerZonesManager.GetSearch().GetSearchCount();
    EXPECT_FALSE(m_finder.FindPath(*m_flyer, m_a, m_a)) << "no cycle back into a";
    EXPECT_EQ(GFlyerZonesManager.GetSearch().GetSearchCount(), searches + 1);
    const float failed = m_clock.m_gameTime;
    m_clock.m_gameTime = failed + 0.5f;
    // This path exists, as the same call shows at the retry time; the refusal comes from the
    // earlier failure. FindPathToClosest is held back by the same timer.
    EXPECT_FALSE(m_finder.FindPath(*m_flyer, m_a, m_c));
    EXPECT_FALSE(m_finder.FindPathToClosest(*m_flyer, m_a));
    EXPECT_EQ(GFlyerZonesManager.GetSearch().GetSearchCount(), searches + 1) << "no search within the second";
    m_clock.m_gameTime = failed + 1.0f;
    EXPECT_TRUE(m_finder.FindPath(*m_flyer, m_a, m_c)) << "at the retry time it searches";
    EXPECT_EQ(GFlyerZonesManager.GetSearch().GetSearchCount(), searches + 2);
}

TEST_F(FlyerPathfinderTest, ItArrivesOnceInsideTheDestination)
{
    // x = 9 is in a but short of b, which begins at 9.2.
    m_flyer->GetAgent()->m_position = Vec3(9, 5, 5);
    ASSERT_TRUE(m_finder.FindPathToAnyInRange(*m_flyer, m_a, Vec3(10, 5, 5), 0.5f));
    ASSERT_EQ(m_finder.GetDestination(), m_b);
    EXPECT_TRUE(m_finder.Steer(*m_flyer, m_state)) << "not yet inside b";
    EXPECT_FALSE(m_finder.HasArrived());
    // x = 9.7 lies in the overlap of a and b, so arrival depends on being inside the destination,
    // not on having left a. The clock moves past the next scheduled update.
    m_flyer->GetAgent()->m_position = Vec3(9.7f, 5, 5);
    m_clock.m_gameTime += 1.0f;
    // Steer returns false both on arrival and when the path is lost; HasArrived tells the two
    // apart.
    EXPECT_FALSE(m_finder.Steer(*m_flyer, m_state));
    EXPECT_TRUE(m_finder.HasArrived());
    EXPECT_EQ(m_state.m_zone, m_b);
    ASSERT_EQ(m_b->GetFlyers().Count(), 1u);
    EXPECT_EQ(m_b->GetFlyers()[0], m_flyer) << "registered in the destination";
    EXPECT_EQ(m_flyer->m_currentZoneId, m_b->GetId());
}

TEST_F(FlyerPathfinderTest, ADestinationDestroyedUnderThePathEndsIt)
{
    ASSERT_TRUE(m_finder.FindPath(*m_flyer, m_a, m_c));
    EXPECT_TRUE(m_finder.Steer(*m_flyer, m_state));
    // The path still leads to c at this point. The next update has to notice that the zone is gone
    // and drop path and destination, rather than follow a pointer to a destroyed zone.
    GAgentsManager.DestroyTriggerZone(m_c->GetId());
    m_clock.m_gameTime += 1.0f;
    EXPECT_FALSE(m_finder.Steer(*m_flyer, m_state));
    EXPECT_FALSE(m_finder.HasArrived());
    EXPECT_EQ(m_finder.GetDestination(), nullptr);
    EXPECT_TRUE(m_finder.GetPath().Empty());
}
} // namespace
