/*
 * Checks how path data plans, follows, marks and releases paths, using small flat test areas made
 * afresh for each test or table case. A world object builds the area and lends it to the global
 * path manager, through which the agents then find their mesh, graph and time. Tests either call
 * FindPath or plant a path by hand, then drive following and compare the state, waypoint, flags
 * and target. The world has to outlive the agents in it, because an agent's end still removes link
 * markings and metalink reservations from the area. State, flag and return numbers are written out
 * as literals, so changing one of those values means changing the expectations here too.
 */
#include "src/pathlib/PathfindData.h"

#include "src/pathlib/Metalinks.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/NodeSet.h"
#include "src/pathlib/PathNode.h"
#include "src/pathlib/PathfindManager.h"
#include "tests/src/pathlib/PathlibTestAreas.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace PathLib;

namespace
{

// The moving agent: only its position is read.
struct SPathfindDataMover
{
    Vec3 m_position{0.0f, 0.0f, 0.0f};
    Vec3 GetPosition() const { return m_position; }
};

// An agent that records the scripts it is told of.
class CPathfindDataAgent : public TPathfindAgent<SPathfindDataMover>
{
public:
    // m_agent points into this same object, so a test moves the agent simply by writing
    // m_mover.m_position.
    CPathfindDataAgent() { m_agent = &m_mover; }
    // Ids are kept in call order, repeats included, so comparing the whole vector also shows that
    // no script was told twice.
    void NoticeExternalScript(unsigned scriptId) override { m_scripts.push_back(scriptId); }

    SPathfindDataMover m_mover;
    std::vector<unsigned> m_scripts;
};

// A custom link that counts its hooks.
class CPathfindDataCustomLink : public CCustomLink
{
public:
    // The comma expression counts the call first and then returns true, so the hook reports
    // success each time.
    bool OnUnmarkFromPath(CPathfindData&) override { return ++m_unmarked, true; }
    bool OnVisited(CPathfindData&) override { return ++m_visited, true; }
    int m_unmarked = 0;
    int m_visited = 0;
};

// A test area lent to GPathfindManager for the test's lifetime; the
// manager's own area and time come back at the end. Graphs are generated for
// agent size 0.5, or, with generate false, left empty for the test to build
// (then Finish()).
struct SPathfindDataWorld : SPathlibTestArea
{
    // The base class, and with it the area, is built before this member and destroyed after it, so
    // the manager gets its own area back while the lent one still exists.
    SPathlibLentArea m_lent{area};

    // The order matters for whoever extends this: occluder map first, then the graphs, then
    // painting, then the metalinks. With generate false the last two steps wait for Finish(),
    // since there are no nodes yet.
    explicit SPathfindDataWorld(const NavmeshWriter::SShape& shape, bool generate = true)
        : SPathlibTestArea(shape)
    {
        area.GetOccludersMap().Initialize();
        if (generate)
        {
            // EXPECT is used because the ASSERT macros return from the function and cannot be used
            // in a constructor. A failed generation is therefore reported, but the test body still
            // runs.
            EXPECT_TRUE(area.GeneratePathfindData(PathlibTestInput({0.5f})));
            area.PaintGraphs();
            area.GetMetalinksManager().RepopulateArea();
        }
        else
        {
            const float size = 0.5f;
            area.InitializeNavigationGraphs(1, &size);
            // The largest graph that a test builds by hand here has three nodes and two links,
            // well within this room.
            Graph().ReserveNodes(64);
            Graph().ReserveLinks(64);
        }
    }
    CNavigationGraph& Graph() { return *area.GetGraph(0); }
    // Call this after the last node and link is in place and before planning. It ends with the
    // same two steps as the generating constructor. The custom link test leaves it out because it
    // plants its paths and never plans.
    void Finish()
    {
        Graph().ComputeNodeFinder();
        area.PaintGraphs();
        area.GetMetalinksManager().RepopulateArea();
    }
    // Returns the index that Reserved(), RunDynamicMetalink() and RemoveMetalink() take. An agent
    // holds the same number as a signed value, with -1 for no reservation, hence the int32_t casts
    // in the tests.
    uint32_t AddMetalink(const Vec3& from, const Vec3& to, uint32_t script)
    {
        return area.GetMetalinksManager().AddMetalink(CMetalinkDefinition(
            from, to, 1, script, CMetalinkDefinition::APPLY_ON_PATHFOLLOW, 1.0f, CMetalinkDefinition::NO_GROUP));
    }
    // Reads the flag from the area's own definition, not from the agent, so both sides of a
    // reservation can be checked separately. The definition is used without a null test, so the
    // index must belong to an existing metalink.
    bool Reserved(uint32_t index) { return area.GetMetalinksManager().GetDefinition(index)->m_reserved; }
};

// A 10 × 10 plane of unit cells at height 0.
NavmeshWriter::SShape PathfindDataPlane() { return NavmeshWriter::MakePlane(10, 10, 1.0f, 0.0f); }
// The same without cell (4, 4): walls round x 4..5, y 4..5.
NavmeshWriter::SShape PathfindDataHoled() { return NavmeshWriter::MakePlaneWithHole(10, 10, 1.0f, 0.0f, 4, 4); }

// Plants a path as if a plan had just succeeded: waypoint 0 and state 3, the state that
// OnPathfindRequestDone leaves. Path flags, destination, follow target and custom link fields keep
// their old values, so a test that reuses one object for a second path has to set those itself.
void PathfindDataSetPath(CPathfindData& data, const std::vector<Vec3>& points)
{
    data.m_path.Clear();
    for (const Vec3& p : points)
        data.m_path.PushBack(p);
    data.m_currentWaypoint = 0;
    data.m_state = 3;
}

} // namespace

TEST(PathfindData, NotificationsMoveTheState)
{
    using TNotice = void (CPathfindData::*)();
    struct SCase
    {
        const char* name;
        TNotice notice;
        uint32_t state;
    };
    // Completion and idling both end in state 0; the difference is that completion also empties
    // the path.
    const SCase cases[] = {
        {"complete", &CPathfindData::OnMovementComplete, 0},   {"blocked", &CPathfindData::OnMovementBlocked, 4},
        {"request", &CPathfindData::OnPathfindRequest, 1},     {"done", &CPathfindData::OnPathfindRequestDone, 3},
        {"failed", &CPathfindData::OnPatfindRequestFailed, 2}, {"idle", &CPathfindData::OnIdle, 0},
        {"external", &CPathfindData::OnExternalControl, 5},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPathfindData data;
        // No notification leads to state 9, so one that forgot to set the state would be caught.
        // In the same way, waypoint 1 makes a reset to 0 visible.
        data.m_state = 9;
        data.m_currentWaypoint = 1;
        data.m_path.PushBack(Vec3(1.0f, 1.0f, 0.0f));
        data.m_path.PushBack(Vec3(2.0f, 1.0f, 0.0f));
        (data.*c.notice)();
        EXPECT_EQ(data.m_state, c.state);
        const bool complete = c.notice == &CPathfindData::OnMovementComplete;
        EXPECT_EQ(data.m_path.Count(), complete ? 0u : 2u);
        // Only a finished request rewinds the waypoint. Completion leaves it at 1 even though the
        // path is now empty, so the waypoint must not be taken as a valid index without looking at
        // the path's count.
        EXPECT_EQ(data.m_currentWaypoint, c.notice == &CPathfindData::OnPathfindRequestDone ? 0u : 1u);
    }
}

// Flags add up over calls: the second call keeps 0x200 from the first and adds 0x400, giving
// 0x600. The graph index, in contrast, holds a single value.
TEST(PathfindData, CollisionGroupsAccumulateTestFlags)
{
    CPathfindData data;
    data.SetCollisionGroup(2);
    data.SetCollisionGroup(3);
    EXPECT_EQ(data.m_graphIndex, 2u);
    EXPECT_EQ(data.m_testFlags, 0x200u | 0x400u);
}

TEST(PathfindData, MetaconnectionsToggleTheForbiddenBit)
{
    CPathfindData data;
    EXPECT_FALSE(data.m_metaconnectionsEnabled);
    EXPECT_EQ(data.m_forbiddenFlags, 0x189u);
    // Disabling when already disabled must change nothing. Bit 0x100 has to be set rather than
    // flipped, as a flip would turn 0x189 into 0x089 here.
    data.DisableMetaconnections();
    EXPECT_EQ(data.m_forbiddenFlags, 0x189u);
    data.EnableMetaconnections();
    EXPECT_TRUE(data.m_metaconnectionsEnabled);
    EXPECT_EQ(data.m_forbiddenFlags, 0x089u);
    data.DisableMetaconnections();
    EXPECT_FALSE(data.m_metaconnectionsEnabled);
    EXPECT_EQ(data.m_forbiddenFlags, 0x189u);
}

TEST(PathfindData, FindPathInClearSightGivesTwoPointsFromTheMeshHeight)
{
    SPathfindDataWorld world(PathfindDataPlane());
    CPathfindDataAgent agent;
    // The agent floats 0.6 above the mesh, so a path that started at its raw position would have z
    // 0.6 instead of the expected 0.
    agent.m_mover.m_position = Vec3(2.0f, 2.0f, 0.6f);
    // A leftover refresh time from an earlier path. FindPath must reset it to 0, otherwise
    // following the new path would keep the old target until time 7.
    agent.m_nextFollowUpdate = 7.0f;

    EXPECT_EQ(agent.FindPath(Vec3(7.0f, 6.0f, 0.0f), 1.0f, false, 0.0f), 1);
    EXPECT_EQ(agent.m_state, 3u);
    EXPECT_EQ(agent.m_currentWaypoint, 0u);
    ASSERT_EQ(agent.m_path.Count(), 2u);
    EXPECT_EQ(agent.m_path[0], Vec3(2.0f, 2.0f, 0.0f));
    EXPECT_EQ(agent.m_path[1], Vec3(7.0f, 6.0f, 0.0f));
    EXPECT_EQ(agent.m_start, Vec3(2.0f, 2.0f, 0.0f));
    EXPECT_EQ(agent.m_followTarget, agent.m_start);
    EXPECT_EQ(agent.m_nextFollowUpdate, 0.0f);
    EXPECT_EQ(agent.m_goalRadius, 1.0f);
    EXPECT_EQ(agent.m_pathFlags, 0u);
}

TEST(PathfindData, RequestsFailWithoutMeshUnderTheAgent)
{
    SPathfindDataWorld world(PathfindDataPlane());
    CPathfindDataAgent agent;
    // The plane covers 0 to 10 on both axes, so there is no mesh at (20, 20).
    agent.m_mover.m_position = Vec3(20.0f, 20.0f, 0.0f);
    EXPECT_EQ(agent.FindPath(Vec3(7.0f, 6.0f, 0.0f), 0.0f, true, 0.0f), 0);
    EXPECT_EQ(agent.m_state, 2u);
    // Put back to 3 so that the 2 expected below can only come from CorrectPath and not from the
    // failed FindPath before it.
    agent.m_state = 3;
    EXPECT_EQ(agent.CorrectPath(Vec3(7.0f, 6.0f, 0.0f)), 0);
    EXPECT_EQ(agent.m_state, 2u);
    // The mesh below the agent's height + 1 counts; above it does not.
    agent.m_mover.m_position = Vec3(2.0f, 2.0f, -1.5f);
    // Here the limit is -1.5 + 1 = -0.5, which is under the mesh at height 0, so the start finds
    // no ground although its x and y are on the plane.
    EXPECT_EQ(agent.FindPath(Vec3(7.0f, 6.0f, 0.0f), 0.0f, false, 0.0f), 0);
}

TEST(PathfindData, FindPathToAGoalInsideAnOccluderNeedsASubstitute)
{
    SPathfindDataWorld world(PathfindDataPlane());
    // The box is given relative to its position, so it covers x 6.5 to 7.5 and y 4.5 to 5.5 with
    // the goal at its centre. The test stops if spawning gives a negative result, since the goal
    // would then be free.
    ASSERT_GE(GPathfindManager.SpawnOccluderFromBBox(true, Box(Vec3(-0.5f, -0.5f, -1.0f), Vec3(0.5f, 0.5f, 2.0f)),
                                                     Vec3(7.0f, 5.0f, 0.0f), 0),
              0);
    const Vec3 goal(7.0f, 5.0f, 0.0f);
    CPathfindDataAgent agent;
    agent.m_mover.m_position = Vec3(2.0f, 5.0f, 0.0f);

    EXPECT_EQ(agent.FindPath(goal, 0.0f, false, 0.0f), 0);
    EXPECT_EQ(agent.m_state, 2u);

    // The same goal with substitutes allowed up to 3.0 away. The result 2 tells a substitute from
    // 1, a path to the goal itself, and 0, a failure.
    EXPECT_EQ(agent.FindPath(goal, 0.0f, true, 3.0f), 2);
    EXPECT_EQ(agent.m_state, 3u);
    EXPECT_EQ(agent.m_pathFlags & 0x07u, 0x07u);
    EXPECT_EQ(agent.m_maxAlternativeDistance, 3.0f);
    // The destination stays the goal that was asked for; the substitute appears only as the last
    // path point, which is why the end is read from the path below.
    EXPECT_EQ(agent.m_destination, goal);
    ASSERT_GE(agent.m_path.Count(), 2u);
    const Vec3 end = agent.m_path[agent.m_path.Count() - 1];
    EXPECT_TRUE(GPathfindManager.TestLocation(end, agent.m_radius, 0, 0));
    EXPECT_LE(std::hypot(end.x - goal.x, end.y - goal.y), 3.0f);
}

TEST(PathfindData, FollowPathArrivesWithinTheGoalRadius)
{
    struct SCase
    {
        const char* name;
        bool holed;
        uint32_t flags;
        bool arrives;
    };
    // The first three cases arrive on distance alone or with a clear view. In the last,
    // PATH_GOAL_IN_SIGHT makes the hole between agent and goal count, so being near is not enough.
    const SCase cases[] = {
        {"open", false, 0, true},
        {"wall ignored", true, 0, true},
        {"in sight", false, CPathfindData::PATH_GOAL_IN_SIGHT, true},
        {"wall between", true, CPathfindData::PATH_GOAL_IN_SIGHT, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPathfindDataWorld world(c.holed ? PathfindDataHoled() : PathfindDataPlane());
        CPathfindDataAgent agent;
        // 1.9 from the goal, across the hole at x 4..5.
        agent.m_mover.m_position = Vec3(3.5f, 4.5f, 0.0f);
        agent.m_destination = Vec3(5.4f, 4.5f, 0.0f);
        // Larger than the distance of 1.9, so all four cases pass the distance test and the flag
        // together with the hole decides the outcome.
        agent.m_goalRadius = 2.0f;
        PathfindDataSetPath(agent, {Vec3(2.0f, 4.5f, 0.0f), Vec3(3.5f, 6.5f, 0.0f), Vec3(5.4f, 4.5f, 0.0f)});
        agent.m_pathFlags = c.flags;
        Vec3 target;
        if (c.arrives)
        {
            // Arrival returns false because there is nothing left to steer to, and leaves the same
            // traces as OnMovementComplete: state 0 and an empty path. A false result alone
            // therefore does not mean trouble.
            EXPECT_FALSE(agent.FollowPath(target));
            EXPECT_EQ(agent.m_state, 0u);
            EXPECT_EQ(agent.m_path.Count(), 0u);
        }
        else
        {
            // The return value is left unchecked: the case claims just that the agent has not
            // arrived and that its path is kept.
            agent.FollowPath(target);
            EXPECT_NE(agent.m_state, 0u);
            EXPECT_EQ(agent.m_path.Count(), 3u);
        }
    }
}

TEST(PathfindData, FollowPathRefreshesOneSecondAfterTheTick)
{
    SPathfindDataWorld world(PathfindDataPlane());
    CPathfindDataAgent agent;
    agent.m_mover.m_position = Vec3(2.0f, 2.0f, 0.0f);
    ASSERT_EQ(agent.FindPath(Vec3(7.0f, 6.0f, 0.0f), 0.0f, false, 0.0f), 1);

    // Tick takes the absolute time, not a step. FindPath left the refresh time at 0, so this first
    // call refreshes at once and sets the next one to 12.5 + 1 = 13.5.
    GPathfindManager.Tick(12.5f);
    Vec3 target;
    ASSERT_TRUE(agent.FollowPath(target));
    EXPECT_EQ(target, Vec3(7.0f, 6.0f, 0.0f));
    EXPECT_EQ(agent.m_nextFollowUpdate, 13.5f);
    EXPECT_EQ(agent.m_currentWaypoint, 1u);
    EXPECT_TRUE(agent.m_pathFlags & CPathfindData::PATH_LAST_POINT);

    // Before the next refresh the target stands, even when the path moves.
    agent.m_path[1] = Vec3(8.0f, 6.0f, 0.0f);
    GPathfindManager.Tick(13.0f);
    ASSERT_TRUE(agent.FollowPath(target));
    EXPECT_EQ(target, Vec3(7.0f, 6.0f, 0.0f));
    EXPECT_EQ(agent.m_nextFollowUpdate, 13.5f);
    // The refresh is due at exactly 13.5, not just after it, so the moved point is picked up now
    // and the next refresh becomes 14.5.
    GPathfindManager.Tick(13.5f);
    ASSERT_TRUE(agent.FollowPath(target));
    EXPECT_EQ(target, Vec3(8.0f, 6.0f, 0.0f));
    EXPECT_EQ(agent.m_nextFollowUpdate, 14.5f);

    // Not following: nothing to steer to.
    agent.m_state = 5;
    EXPECT_FALSE(agent.FollowPath(target));
}

// Each case gives the agent's position and a planted path, then the expected result, target, state
// and waypoint. Points 0.05 away count as reached, which ends the path in state 0. Off the mesh,
// the agent's own position comes back and the state stays 3. With both points hidden behind the
// hole the call fails and sets state 4, as a blocked movement does.
TEST(PathfindData, PathFollowDestination)
{
    struct SCase
    {
        const char* name;
        bool holed;
        Vec3 position;
        std::vector<Vec3> path;
        bool result;
        Vec3 out;
        uint32_t state;
        uint32_t waypoint;
    };
    const Vec3 near(2.0f, 2.0f, 0.0f);
    const SCase cases[] = {
        {"every point reached",
         false,
         near,
         {Vec3(2.05f, 2.0f, 0.0f), Vec3(2.0f, 2.05f, 0.0f), Vec3(1.95f, 2.0f, 0.0f)},
         true,
         Vec3(1.95f, 2.0f, 0.0f),
         0,
         2},
        {"farthest in sight",
         false,
         near,
         {near, Vec3(4.0f, 2.0f, 0.0f), Vec3(6.0f, 3.0f, 0.0f), Vec3(8.0f, 8.0f, 0.0f)},
         true,
         Vec3(8.0f, 8.0f, 0.0f),
         3,
         3},
        {"off the mesh",
         false,
         Vec3(-3.0f, 2.0f, 0.0f),
         {near, Vec3(4.0f, 2.0f, 0.0f)},
         true,
         Vec3(-3.0f, 2.0f, 0.0f),
         3,
         0},
        // Nothing planned: the agent stays where it is.
        {"no path", false, near, {}, true, near, 3, 0},
        {"nothing in sight",
         true,
         Vec3(3.5f, 4.5f, 0.0f),
         {Vec3(5.5f, 4.5f, 0.0f), Vec3(5.5f, 3.5f, 0.0f)},
         false,
         Vec3(0.0f, 0.0f, 0.0f),
         4,
         0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPathfindDataWorld world(c.holed ? PathfindDataHoled() : PathfindDataPlane());
        CPathfindData data;
        PathfindDataSetPath(data, c.path);
        Vec3 out(0.0f, 0.0f, 0.0f);
        EXPECT_EQ(data.GetPathFollowDestination(c.position, out), c.result);
        // On failure the target is not compared, so the zero vector in the last case is just a
        // filler.
        if (c.result)
        {
            EXPECT_EQ(out, c.out);
        }
        EXPECT_EQ(data.m_state, c.state);
        EXPECT_EQ(data.m_currentWaypoint, c.waypoint);
    }
}

TEST(PathfindData, PathFollowDestinationStopsShortOfAWallAndLooksBack)
{
    SPathfindDataWorld world(PathfindDataHoled());
    CPathfindData data;
    // Point 1 is in sight, point 2 behind the hole: the target lies on the
    // way to point 2, short of the hole.
    PathfindDataSetPath(data, {Vec3(1.0f, 4.5f, 0.0f), Vec3(2.0f, 4.5f, 0.0f), Vec3(7.0f, 4.5f, 0.0f)});
    Vec3 out;
    ASSERT_TRUE(data.GetPathFollowDestination(Vec3(1.0f, 4.5f, 0.0f), out));
    EXPECT_EQ(data.m_currentWaypoint, 1u);
    EXPECT_FALSE(data.m_pathFlags & CPathfindData::PATH_LAST_POINT);
    // The exact stopping place is left open: it must be beyond point 1 at x 2 and before the
    // hole's edge at x 4, on the line y 4.5.
    EXPECT_GT(out.x, 2.0f);
    EXPECT_LT(out.x, 4.0f);
    EXPECT_NEAR(out.y, 4.5f, 1e-4f);
    EXPECT_EQ(out.z, 0.0f);

    // Pushed past the hole's corner out of sight of point 1: a point behind
    // is steered to, the waypoint stays.
    PathfindDataSetPath(data, {Vec3(2.0f, 6.5f, 0.0f), Vec3(3.0f, 3.0f, 0.0f), Vec3(7.0f, 3.0f, 0.0f)});
    data.m_currentWaypoint = 1;
    ASSERT_TRUE(data.GetPathFollowDestination(Vec3(5.5f, 5.5f, 0.0f), out));
    EXPECT_EQ(data.m_currentWaypoint, 1u);
    EXPECT_EQ(data.m_state, 3u);
}

// A plan marks each link it uses with path weight times link cost: 2 × 3 = 6 on A-B and 2 × 4 = 8
// on B-C. The hole keeps the agent from walking straight from A to C, so the plan has to use both
// links.
TEST(PathfindData, PathWeightIsLaidByAPlanAndRemovedByClearing)
{
    SPathfindDataWorld world(PathfindDataHoled(), false);
    // A (2, 3) - B (2, 6) - C (6, 6): costs 3 and 4; the line A-C crosses the
    // hole.
    CPathNode* a = world.Graph().CreateNode(Vec3(2.0f, 3.0f, 0.0f), NF_CLEAR);
    CPathNode* b = world.Graph().CreateNode(Vec3(2.0f, 6.0f, 0.0f), NF_CLEAR);
    CPathNode* c = world.Graph().CreateNode(Vec3(6.0f, 6.0f, 0.0f), NF_CLEAR);
    CPathLink* ab = world.Graph().ConnectNodes(a, b, LF_CLEAR);
    CPathLink* bc = world.Graph().ConnectNodes(b, c, LF_CLEAR);
    const uint32_t abId = ab->m_id;
    const uint32_t bcId = bc->m_id;
    world.Finish();
    auto marking = [&](uint32_t id) { return world.Graph().GetLink(id)->m_pathMarking; };

    {
        CPathfindDataAgent agent;
        agent.SetPathWeight(2.0f);
        agent.m_mover.m_position = Vec3(2.0f, 3.0f, 0.0f);
        ASSERT_EQ(agent.FindPath(Vec3(6.0f, 6.0f, 0.0f), 0.0f, false, 0.0f), 1);
        EXPECT_NEAR(marking(abId), 6.0f, 1e-4f);
        EXPECT_NEAR(marking(bcId), 8.0f, 1e-4f);
        // Set by hand so that the checks after ClearPathMarking can show that both survive it.
        agent.m_pathFlags |= CPathfindData::PATH_SUBSTITUTE;
        agent.m_customLinkWaypoint = 2;
        agent.ClearPathMarking();
        EXPECT_NEAR(marking(abId), 0.0f, 1e-4f);
        EXPECT_NEAR(marking(bcId), 0.0f, 1e-4f);
        EXPECT_EQ(agent.m_markedLinks.Count(), 0u);
        // Flags and the custom-link waypoint are not the marking's.
        EXPECT_TRUE(agent.m_pathFlags & CPathfindData::PATH_SUBSTITUTE);
        EXPECT_EQ(agent.m_customLinkWaypoint, 2);

        // A new plan replaces the marking rather than adding to it; arrival
        // removes it.
        ASSERT_EQ(agent.FindPath(Vec3(6.0f, 6.0f, 0.0f), 0.0f, false, 0.0f), 1);
        // Planning twice in a row must leave 6 on A-B; if the first plan's marking were not taken
        // off, it would be 12.
        ASSERT_EQ(agent.FindPath(Vec3(6.0f, 6.0f, 0.0f), 0.0f, false, 0.0f), 1);
        EXPECT_NEAR(marking(abId), 6.0f, 1e-4f);
        agent.OnMovementComplete();
        EXPECT_NEAR(marking(abId), 0.0f, 1e-4f);
        EXPECT_NEAR(marking(bcId), 0.0f, 1e-4f);

        // Marks the links once more, so that the agent's destruction at the end of this block has
        // something to remove.
        ASSERT_EQ(agent.FindPath(Vec3(6.0f, 6.0f, 0.0f), 0.0f, false, 0.0f), 1);
    }
    // The agent's end takes its marking with it.
    EXPECT_NEAR(marking(abId), 0.0f, 1e-4f);
    EXPECT_NEAR(marking(bcId), 0.0f, 1e-4f);
}

TEST(PathfindData, CustomLinkIsUnmarkedAndVisitedAtItsWaypoint)
{
    SPathfindDataWorld world(PathfindDataHoled(), false);
    CNodeSet set;
    set.DynamicAddition(world.Graph());
    CPathNode* a = set.DynamicAddNode(world.Graph(), Vec3(3.0f, 3.0f, 0.0f), NF_METACONNECTION_END);
    CPathNode* b = set.DynamicAddNode(world.Graph(), Vec3(5.0f, 3.0f, 0.0f), NF_METACONNECTION_END);
    auto* link = new CPathfindDataCustomLink;
    // The upper 16 bits of a link id hold the set's id and the lower 16 the link's index in the
    // set, here 0. The lookup below confirms that the graph resolves this id to the same link.
    link->m_id = (uint32_t(set.m_setId) << 16) | 0;
    link->SetNodes(a, b);
    set.DynamicAddLink(world.Graph(), a, b, link);
    ASSERT_EQ(world.Graph().GetLink(link->m_id), link);

    CPathfindData data;
    data.m_customLinkId = link->m_id;
    data.m_customLinkWaypoint = 1;
    data.m_pathFlags = CPathfindData::PATH_CUSTOM_LINK_AHEAD;
    // Waypoint 2 is not the link's waypoint 1, so nothing is visited and the flag stays. The
    // matching call that follows visits the link and clears the flag.
    data.CheckIsWaypointCustom(2);
    EXPECT_EQ(link->m_visited, 0);
    data.CheckIsWaypointCustom(1);
    EXPECT_EQ(link->m_visited, 1);
    EXPECT_EQ(data.m_pathFlags, 0u);

    // Following: a waypoint seen past visits the link; one not yet in sight
    // (behind the hole's corner) waits until the agent reaches it.
    const std::vector<Vec3> path = {Vec3(1.0f, 4.5f, 0.0f), Vec3(3.0f, 4.5f, 0.0f), Vec3(3.0f, 6.0f, 0.0f),
                                    Vec3(7.0f, 6.0f, 0.0f)};
    const Vec3 start(1.0f, 4.5f, 0.0f);
    Vec3 out;
    PathfindDataSetPath(data, path);
    // The counter runs on through the test: this visit makes it 2, and the one at waypoint 3 makes
    // it 3.
    data.m_customLinkWaypoint = 2;
    data.m_pathFlags = CPathfindData::PATH_CUSTOM_LINK_AHEAD;
    ASSERT_TRUE(data.GetPathFollowDestination(start, out));
    EXPECT_EQ(data.m_currentWaypoint, 2u);
    EXPECT_EQ(link->m_visited, 2);
    EXPECT_EQ(data.m_pathFlags & CPathfindData::PATH_CUSTOM_LINK_AHEAD, 0u);

    PathfindDataSetPath(data, path);
    // The straight line from the start to (7, 6) does not touch the hole but passes its corner (4,
    // 5) closely, at y 5.25 for x 4. That still counts as out of sight, so following stops at
    // waypoint 2 and the link waits.
    data.m_customLinkWaypoint = 3;
    data.m_pathFlags = CPathfindData::PATH_CUSTOM_LINK_AHEAD;
    ASSERT_TRUE(data.GetPathFollowDestination(start, out));
    EXPECT_EQ(data.m_currentWaypoint, 2u);
    EXPECT_EQ(link->m_visited, 2);
    EXPECT_TRUE(data.m_pathFlags & CPathfindData::PATH_CUSTOM_LINK_AHEAD);
    ASSERT_TRUE(data.GetPathFollowDestination(Vec3(3.0f, 6.0f, 0.0f), out));
    EXPECT_EQ(data.m_currentWaypoint, 3u);
    EXPECT_EQ(link->m_visited, 3);
    EXPECT_EQ(data.m_pathFlags & CPathfindData::PATH_CUSTOM_LINK_AHEAD, 0u);

    // Clearing unmarks the link once and forgets its id, so the second call finds nothing to
    // unmark. It also means that data no longer refers to the link when the set is removed from
    // the graph below.
    data.ClearPathMarking();
    EXPECT_EQ(link->m_unmarked, 1);
    EXPECT_EQ(data.m_customLinkId, CPathfindData::NO_CUSTOM_LINK);
    data.ClearPathMarking();
    EXPECT_EQ(link->m_unmarked, 1);

    set.DynamicRemoval(world.Graph());
}

TEST(PathfindData, DynamicMetalinkReservationMovesAndEnds)
{
    SPathfindDataWorld world(PathfindDataPlane());
    const uint32_t first = world.AddMetalink(Vec3(2.0f, 2.0f, 0.0f), Vec3(4.0f, 2.0f, 0.0f), 11);
    const uint32_t second =
        world.AddMetalink(Vec3(2.0f, 5.0f, 0.0f), Vec3(4.0f, 5.0f, 0.0f), CMetalinkDefinition::NO_SCRIPT);
    {
        CWarningLog log;
        CPathfindDataAgent agent;
        agent.RunDynamicMetalink(first);
        EXPECT_EQ(log.m_logged.size(), 0u);
        EXPECT_TRUE(world.Reserved(first));
        EXPECT_EQ(agent.m_scripts, std::vector<unsigned>{11});

        // Starting a second metalink while the first is still held logs a warning, frees the first
        // and then reserves the second, so an agent never holds two.
        agent.RunDynamicMetalink(second);
        EXPECT_EQ(log.m_logged,
                  (std::vector<CWarningLog::SLine>{
                      {LOG_WARNING, "Warning: old metalink def still reserved! " + std::to_string(first) + "\n"}}));
        EXPECT_FALSE(world.Reserved(first));
        EXPECT_TRUE(world.Reserved(second));
        EXPECT_EQ(agent.m_reservedMetalink, int32_t(second));
        // No script: nothing to tell.
        EXPECT_EQ(agent.m_scripts, std::vector<unsigned>{11});

        agent.OnExternalScriptCompleted();
        EXPECT_FALSE(world.Reserved(second));
        EXPECT_EQ(agent.m_reservedMetalink, -1);

        // The script's completion gave the second one back, so this start is a normal one and the
        // log stays at one line.
        agent.RunDynamicMetalink(first);
        EXPECT_EQ(log.m_logged.size(), 1u);
    }
    // The agent's end releases its reservation.
    EXPECT_FALSE(world.Reserved(first));
}

TEST(PathfindData, CheckForMetalinksStartsOnlyAMetalinkTowardsTheGoal)
{
    SPathfindDataWorld world(PathfindDataPlane());
    // Puts an agent at (1, 5) heading along y 5 to (8, 5), steering to waypoint 1. Metaconnections
    // are switched on here because they are off by default.
    auto agentOnRoute = [](CPathfindDataAgent& agent)
    {
        agent.EnableMetaconnections();
        agent.m_mover.m_position = Vec3(1.0f, 5.0f, 0.0f);
        agent.m_destination = Vec3(8.0f, 5.0f, 0.0f);
        PathfindDataSetPath(agent, {Vec3(1.0f, 5.0f, 0.0f), Vec3(3.0f, 5.0f, 0.0f), Vec3(8.0f, 5.0f, 0.0f)});
        agent.m_currentWaypoint = 1;
        agent.m_followTarget = Vec3(3.0f, 5.0f, 0.0f);
    };

    {
        // Looked for 1.5 along the route, at (2.5, 5); this one leads back.
        const uint32_t away = world.AddMetalink(Vec3(2.5f, 5.5f, 0.0f), Vec3(0.5f, 5.5f, 0.0f), 3);
        CPathfindDataAgent agent;
        agentOnRoute(agent);
        EXPECT_FALSE(agent.CheckForMetalinks());
        EXPECT_FALSE(world.Reserved(away));
        // Removed so that the next metalink, which starts at the same spot, is the single
        // candidate from here on.
        world.area.GetMetalinksManager().RemoveMetalink(away);
    }

    const uint32_t ahead = world.AddMetalink(Vec3(2.5f, 5.5f, 0.0f), Vec3(6.0f, 5.5f, 0.0f), 7);
    {
        CPathfindDataAgent agent;
        agentOnRoute(agent);
        // The route and the metalink would fit here, so the refusal comes from the disabled
        // metaconnections.
        agent.DisableMetaconnections();
        EXPECT_FALSE(agent.CheckForMetalinks());

        // Under 1.5 of route ahead.
        agent.EnableMetaconnections();
        // This route has just 1.0 left, from x 1 to x 2, so the point 1.5 ahead does not exist.
        PathfindDataSetPath(agent, {Vec3(1.0f, 5.0f, 0.0f), Vec3(2.0f, 5.0f, 0.0f)});
        agent.m_currentWaypoint = 1;
        agent.m_followTarget = Vec3(2.0f, 5.0f, 0.0f);
        EXPECT_FALSE(agent.CheckForMetalinks());
        EXPECT_TRUE(agent.m_scripts.empty());
    }
    {
        CPathfindDataAgent agent;
        agentOnRoute(agent);
        EXPECT_TRUE(agent.CheckForMetalinks());
        EXPECT_EQ(agent.m_scripts, std::vector<unsigned>{7});
        EXPECT_EQ(agent.m_reservedMetalink, int32_t(ahead));
        EXPECT_TRUE(world.Reserved(ahead));
        // Reserved now: not found again.
        EXPECT_FALSE(agent.CheckForMetalinks());
    }
    {
        // The route turns away before the meta-link's end.
        CPathfindDataAgent agent;
        agentOnRoute(agent);
        // The route now turns down to (3, 1) after waypoint 1, while the destination still lies
        // beyond the metalink's end at (6, 5.5). The refusal thus comes from the route. The check
        // relies on the previous block's agent having released the metalink, because a reserved
        // one is not found either.
        agent.m_path[2] = Vec3(3.0f, 1.0f, 0.0f);
        agent.m_destination = Vec3(8.0f, 5.5f, 0.0f);
        EXPECT_FALSE(agent.CheckForMetalinks());
    }
}

// Zero is the good answer here: a target in the open gives 0, and one off the mesh, at x 30, gives
// -1. The result must not be read as a boolean.
TEST(PathfindData, CheckTargetReachable)
{
    SPathfindDataWorld world(PathfindDataPlane());
    CPathfindData data;
    EXPECT_NEAR(data.CheckTargetReachable(Vec3(2.0f, 2.0f, 0.0f), Vec3(7.0f, 6.0f, 0.0f), 20.0f), 0.0f, 1e-4f);
    EXPECT_EQ(data.CheckTargetReachable(Vec3(2.0f, 2.0f, 0.0f), Vec3(30.0f, 6.0f, 0.0f), 20.0f), -1.0f);
}
