/*
 * Checks path planning through the global path manager: plotting a path, shortening it, correcting
 * it for a moved goal, and asking whether a path exists. The fixture lends its own small area to
 * the manager, with walls made of occluders and a graph of nodes and links that the test lists by
 * hand, so expected paths can be worked out from coordinates. A request goes in through a
 * CPathfindData (start, destination, flags), and the path and changed flags come back in the same
 * object. Walls have to be added before the graph is built. The last tests repeat the main cases
 * on a sample level with a ready graph.
 */
#include "src/pathlib/PathfindData.h"
#include "src/pathlib/PathfindManager.h"

#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/Occluder.h"
#include "src/pathlib/SearchEngine.h"
#include "tests/src/pathlib/PathlibTestAreas.h"
#include "tests/src/pathlib/PathlibTestSampleLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using PathLib::CCustomLink;
using PathLib::CNavigationGraph;
using PathLib::CPathfindData;
using PathLib::CPathLink;
using PathLib::CPathNode;

namespace
{

constexpr uint32_t PlanTestNodeFlags = PathLib::NF_CLEAR;
// Given to the nodes in the custom link test; paths over such nodes have their links marked even
// without a path weight.
constexpr uint32_t PlanTestCustomNodeFlags = PathLib::NF_CLEAR | PathLib::NF_METACONNECTION_END;

// An agent's state that records the out-of-graph notification.
struct SPlanTestData : CPathfindData
{
    // Counts calls, so a test can tell a request that failed for lack of a usable node from one
    // refused earlier.
    void OnOutOfNavgraph() override { ++m_outOfNavgraph; }
    int m_outOfNavgraph = 0;
};

// A custom link that records its hooks; marking sets the flags a meta-link
// sets.
struct SPlanTestCustomLink : CCustomLink
{
    bool OnMarkOnPath(CPathfindData& data) override
    {
        ++m_marked;
        // Nothing in this link clears the flags again, so when the link-ahead flag is gone after
        // planning, the manager cleared it.
        data.m_pathFlags |= CPathfindData::PATH_HOLDS_METALINK | CPathfindData::PATH_CUSTOM_LINK_AHEAD;
        return true;
    }
    bool OnVisited(CPathfindData&) override
    {
        ++m_visited;
        return true;
    }
    int m_marked = 0;
    int m_visited = 0;
};

struct SPlanTestLink
{
    // Indices into the list of positions given to BuildGraph.
    int a;
    int b;
    bool custom = false;
};

// The main floor, 24 × 14 at z 0, and an island of 4 × 4 beyond a gap of
// 0.5 at x 24.5 (no line crosses the gap).
NavmeshWriter::SShape PlanTestShape()
{
    NavmeshWriter::SShape shape = NavmeshWriter::MakePlane(24, 14, 1.0f, 0.0f);
    const NavmeshWriter::SShape island = NavmeshWriter::MakePlane(4, 4, 1.0f, 0.0f);
    // The island's triangles count their vertices from 0, so they need the number of floor
    // vertices added. It is taken before the island's vertices are appended.
    const uint16_t base = uint16_t(shape.m_vertices.size());
    for (const Vec3& v : island.m_vertices)
        shape.m_vertices.push_back(v + Vec3(24.5f, 0.0f, 0.0f));
    for (auto t : island.m_triangles)
    {
        for (int i = 0; i < 3; ++i)
            t[i] = uint16_t(t[i] + base);
        shape.m_triangles.push_back(t);
    }
    return shape;
}

// The planning world: the test area put in place of GPathfindManager's
// (restored afterwards), walls made of occluders, and one graph of nodes and
// links given by the test, painted.
class PathPlanningTest : public ::testing::Test
{
protected:
    // The map needs its cells before the first AddWall.
    void SetUp() override { m_world.area.GetOccludersMap().Initialize(); }

    // An occluder over [min, max] in x and y, z −1 to 3. Walls come before
    // the graph so that they do not cut it.
    void AddWall(float minX, float minY, float maxX, float maxY)
    {
        // Goes to the occluder map as a raw pointer; the test does not delete it.
        auto* wall = new PathLib::CDynamicOccluder;
        Vec2 corners[4] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
        wall->ComputeFromVertexes(corners, 4, -1.0f, 3.0f);
        m_world.area.GetOccludersMap().AddOccluder(wall);
    }

    void BuildGraph(const std::vector<Vec3>& positions, const std::vector<SPlanTestLink>& links,
                    const std::vector<uint32_t>& nodeFlags = {})
    {
        // One graph for an agent radius of 0.5, the same radius that Line uses by default.
        const float size = 0.5f;
        m_world.area.InitializeNavigationGraphs(1, &size);
        CNavigationGraph& graph = Graph();
        graph.ReserveNodes(uint32_t(positions.size()));
        graph.ReserveLinks(uint32_t(links.size()));
        // Nodes are created in the order given, which is what lets Node(i) and the links name them
        // by position. A shorter flag list is allowed: the remaining nodes get the plain clear
        // flags.
        for (size_t i = 0; i < positions.size(); ++i)
            graph.CreateNode(positions[i], i < nodeFlags.size() ? nodeFlags[i] : PlanTestNodeFlags);
        for (const SPlanTestLink& l : links)
        {
            if (!l.custom)
            {
                m_links.push_back(graph.ConnectNodes(Node(l.a), Node(l.b), PathLib::LF_CLEAR));
                continue;
            }
            // ConnectNodes is not used for a custom link, so its identifier, flags, end nodes and
            // entry in both nodes' link lists are set by hand here.
            auto custom = std::make_unique<SPlanTestCustomLink>();
            // Numbered by the links held so far: the first gets 0x7000, the next 0x7001.
            custom->m_id = 0x7000u + uint32_t(m_custom.size());
            custom->m_flags |= PathLib::LF_CLEAR;
            custom->SetNodes(Node(l.a), Node(l.b));
            Node(l.a)->GetLinks().PushBack(custom.get());
            Node(l.b)->GetLinks().PushBack(custom.get());
            // The raw pointer is taken before the move below, which leaves custom empty.
            m_links.push_back(custom.get());
            m_custom.push_back(std::move(custom));
        }
        // Both steps come after all nodes and links: the finder covers the nodes present, and
        // painting gives linked nodes a common colour, which the tests use as their region.
        graph.ComputeNodeFinder();
        graph.PaintGraph();
    }

    // The wall x 5..6, y 0..9 and the detour around its top: nodes 0..3 at
    // (3, 3), (3, 10.5), (8, 10.5), (8, 3); node 4 at (23, 2) by the gap
    // (linked to node 3); island nodes 5 and 6 at (25, 2) and (27, 2). The
    // wall comes once, before the first graph.
    void BuildStandardWorld(const std::vector<SPlanTestLink>& detour = {{0, 1}, {1, 2}, {2, 3}},
                            const std::vector<uint32_t>& nodeFlags = {})
    {
        // A test may build the world several times. The occluder map keeps its walls between
        // graphs, so a second wall would only double the first.
        if (!m_standardWall)
            AddWall(5.0f, 0.0f, 6.0f, 9.0f);
        m_standardWall = true;
        // Nodes 3 to 4 and 5 to 6 are joined whatever detour is given. No link crosses the gap, so
        // the island becomes a region of its own.
        std::vector<SPlanTestLink> links = detour;
        links.push_back({3, 4});
        links.push_back({5, 6});
        BuildGraph({{3, 3, 0}, {3, 10.5f, 0}, {8, 10.5f, 0}, {8, 3, 0}, {23, 2, 0}, {25, 2, 0}, {27, 2, 0}}, links,
                   nodeFlags);
    }

    CNavigationGraph& Graph() { return *m_world.area.GetGraph(0); }
    // Looks the node up in the current graph; the address must not be kept across another
    // BuildGraph.
    CPathNode* Node(int i) { return &Graph().GetStaticNode(uint32_t(i)); }
    bool Line(const Vec3& a, const Vec3& b, float radius = 0.5f) { return m_world.area.TestLine(a, b, radius, 0); }
    // Copies the path into a vector, so that paths compare and print as a whole.
    static std::vector<Vec3> Points(const CPathfindData& data) { return {data.m_path.begin(), data.m_path.end()}; }
    static void SetPath(CPathfindData& data, const std::vector<Vec3>& points)
    {
        data.m_path.Clear();
        for (const Vec3& p : points)
            data.m_path.PushBack(p);
    }

    SPathlibTestArea m_world{PlanTestShape()};
    // All links in the order the test listed them, custom ones too. BuildGraph adds to the list
    // without emptying it, so a test that builds again and uses it clears it first.
    std::vector<CPathLink*> m_links;
    // Owns the custom links; nodes and m_links hold plain pointers to them.
    std::vector<std::unique_ptr<SPlanTestCustomLink>> m_custom;
    bool m_standardWall = false;
    // Last, so that the manager has its own area back before the links go.
    SPathlibLentArea m_lent{m_world.area};
};

const Vec3 PlanTestStart(2, 2, 0);
// A point off the floor, put into a path or output beforehand. Finding it unchanged shows that a
// refused request wrote nothing.
const Vec3 PlanTestSentinel(-7, -7, -7);

TEST_F(PathPlanningTest, ClearLineGivesTwoPointsWithoutSearch)
{
    BuildStandardWorld();
    SPlanTestData data;
    data.m_start = PlanTestStart;
    // Stays west of the wall, with 1 unit between the goal and the face at x 5, so the radius of
    // 0.5 fits.
    data.m_destination = Vec3(4, 8, 0);
    const uint32_t searches = Graph().GetSearchEngine()->GetSearchNumber();

    ASSERT_TRUE(GPathfindManager.PlotPath(data));
    EXPECT_EQ(Points(data), (std::vector<Vec3>{data.m_start, data.m_destination}));
    // An unchanged search number shows that the graph search did not run at all.
    EXPECT_EQ(Graph().GetSearchEngine()->GetSearchNumber(), searches);
    EXPECT_EQ(data.m_pathFlags, 0u);
}

TEST_F(PathPlanningTest, DetourFollowsTheGraphAndShortensToWhatTheWallAllows)
{
    BuildStandardWorld();
    SPlanTestData data;
    data.m_start = PlanTestStart;
    data.m_destination = Vec3(9, 2, 0);
    // Put in beforehand as a trace: if planning cleared or rewrote the marking, the count below
    // would change.
    data.m_markedLinks.PushBack(99);

    ASSERT_TRUE(GPathfindManager.PlotPath(data));
    // The path before shortening holds the start, one point for each node passed, and the exact
    // destination, six points here.
    EXPECT_EQ(Points(data), (std::vector<Vec3>{data.m_start, Node(0)->m_position, Node(1)->m_position,
                                               Node(2)->m_position, Node(3)->m_position, data.m_destination}));
    // Without weight or custom nodes the marking stays as it was.
    EXPECT_EQ(data.m_markedLinks.Count(), 1u);
    EXPECT_EQ(data.m_pathFlags, 0u);

    GPathfindManager.OptimizePath(data);
    const std::vector<Vec3> shortened = Points(data);
    // Two points would cross the wall, so at least one corner remains; fewer than six shows that
    // something was dropped.
    ASSERT_GE(shortened.size(), 3u);
    ASSERT_LT(shortened.size(), 6u);
    EXPECT_EQ(shortened.front(), data.m_start);
    EXPECT_EQ(shortened.back(), data.m_destination);
    for (size_t i = 0; i + 1 < shortened.size(); ++i)
        EXPECT_TRUE(Line(shortened[i], shortened[i + 1])) << i;
}

TEST_F(PathPlanningTest, StartAwayFromAnyAcceptableNodeIsOutOfTheGraph)
{
    // The destination (8, 2) lies behind this wall from both starts, so a direct line cannot
    // answer the request and a node is needed.
    AddWall(5.0f, 0.0f, 6.0f, 9.0f);
    struct SCase
    {
        const char* name;
        Vec3 start;
        Vec3 node;
        uint32_t nodeFlags;
        int expectedCalls;
    };
    // In the first case the node is sqrt(21² + 11²), about 23.7, away and so beyond 20. The next
    // three are within reach, and each fails for one reason alone.
    const SCase cases[] = {
        {"over 20 units", {1, 1, 0}, {22, 12, 0}, PlanTestNodeFlags, 1},
        {"near but forbidden", {1, 1, 0}, {3, 3, 0}, PlanTestNodeFlags | PathLib::LF_BLOCKED, 1},
        {"near but not clear", {1, 1, 0}, {3, 3, 0}, 0, 1},
        {"near but behind the wall", {1, 1, 0}, {7, 1, 0}, PlanTestNodeFlags, 1},
        // The start itself fails its location test: no notification.
        {"start off the mesh", {-3, 1, 0}, {3, 3, 0}, PlanTestNodeFlags, 0},
    };
    for (const SCase& c : cases)
    {
        // Each case replaces the graph with one that has a single node, so no other node can step
        // in.
        BuildGraph({c.node}, {}, {c.nodeFlags});
        SPlanTestData data;
        data.m_start = c.start;
        data.m_destination = Vec3(8, 2, 0);
        SetPath(data, {PlanTestSentinel});
        EXPECT_FALSE(GPathfindManager.PlotPath(data)) << c.name;
        EXPECT_EQ(data.m_outOfNavgraph, c.expectedCalls) << c.name;
        // A failed request leaves the path the agent had.
        EXPECT_EQ(Points(data), std::vector<Vec3>{PlanTestSentinel}) << c.name;
    }
}

TEST_F(PathPlanningTest, DestinationInsideAnOccluderEndsAtTheSafeSpotOnlyWhenAllowed)
{
    // A small block around the destination only, so that the rest of the route stays as in the
    // standard world.
    AddWall(12.0f, 2.0f, 13.0f, 3.0f);
    BuildStandardWorld();
    const Vec3 destination(12.5f, 2.5f, 0.0f);
    Vec3 spot;
    // Worked out with the agent's radius of 0.5, this is the exact end the planned path must have.
    ASSERT_TRUE(m_world.area.GetClosestSafeSpot(destination, 0.5f, -1.0f, spot, 0));

    SPlanTestData allowed;
    allowed.m_start = PlanTestStart;
    allowed.m_destination = destination;
    allowed.m_pathFlags = CPathfindData::PATH_ALLOW_SUBSTITUTE;
    ASSERT_TRUE(GPathfindManager.PlotPath(allowed));
    EXPECT_EQ(allowed.m_path.Back(), spot);
    // The last leg must be walkable too, not just the spot itself.
    EXPECT_TRUE(Line(allowed.m_path[allowed.m_path.Count() - 2], spot));
    EXPECT_EQ(allowed.m_pathFlags, CPathfindData::PATH_ALLOW_SUBSTITUTE | CPathfindData::PATH_SUBSTITUTE);
    // The request keeps the real goal even though the path ends elsewhere, so a later correction
    // can aim at it again.
    EXPECT_EQ(allowed.m_destination, destination);

    // The same request without the permission flag fails and leaves path and flags as they were.
    SPlanTestData refused;
    refused.m_start = PlanTestStart;
    refused.m_destination = destination;
    SetPath(refused, {PlanTestSentinel});
    EXPECT_FALSE(GPathfindManager.PlotPath(refused));
    EXPECT_EQ(Points(refused), std::vector<Vec3>{PlanTestSentinel});
    EXPECT_EQ(refused.m_pathFlags, 0u);
}

TEST_F(PathPlanningTest, DestinationInAnotherRegionEndsWhereTheNearestSameRegionNodeSees)
{
    BuildStandardWorld();
    // A colour above 0 shows that the graph was painted; without that the comparison below would
    // mean little.
    ASSERT_GT(Node(0)->m_colour, 0);
    ASSERT_NE(Node(5)->m_colour, Node(0)->m_colour);
    const Vec3 destination(25.5f, 2, 0);
    const uint32_t both = CPathfindData::PATH_ALLOW_SUBSTITUTE | CPathfindData::PATH_BOUND_SUBSTITUTE;
    struct SCase
    {
        // Permission and bound are separate flags. A bound of 2 refuses node 4 at 2.5, but the
        // same 2 has no effect without the bound flag, and the bound flag without the permission
        // gives no substitute.
        uint32_t flags;
        float bound;
        bool found;
    };
    // Node 4 lies 2.5 from the destination; the island's nodes are nearer
    // but of the other region.
    const SCase cases[] = {
        {both, 3.0f, true},
        {both, 2.0f, false},
        {CPathfindData::PATH_ALLOW_SUBSTITUTE, 2.0f, true},
        {CPathfindData::PATH_BOUND_SUBSTITUTE, 3.0f, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " bound " << c.bound);
        SPlanTestData data;
        data.m_start = PlanTestStart;
        data.m_destination = destination;
        data.m_pathFlags = c.flags;
        data.m_maxAlternativeDistance = c.bound;
        SetPath(data, {PlanTestSentinel});
        ASSERT_EQ(GPathfindManager.PlotPath(data), c.found);
        if (!c.found)
        {
            EXPECT_EQ(Points(data), std::vector<Vec3>{PlanTestSentinel});
            continue;
        }
        EXPECT_TRUE(data.m_pathFlags & CPathfindData::PATH_SUBSTITUTE);
        // Start, nodes 0 to 4 and the end point make seven, so node 4 stands at index 5.
        ASSERT_EQ(data.m_path.Count(), 7u);
        EXPECT_EQ(data.m_path[5], Node(4)->m_position);
        // The farthest point node 4 sees towards the destination, short of
        // the floor's edge at x 24 by the radius, to within 0.5.
        const Vec3 end = data.m_path.Back();
        EXPECT_EQ(end.y, 2.0f);
        EXPECT_GE(end.x, 23.0f);
        // The edge at 24 less the radius of 0.5 gives 23.5, and the tolerance of 0.5 allows
        // anything down to 23.
        EXPECT_LE(end.x, 23.5f);
        EXPECT_TRUE(Line(Node(4)->m_position, end));
    }
}

TEST_F(PathPlanningTest, FarthestReachablePointIsFoundToWithinTheTolerance)
{
    AddWall(5.0f, 0.0f, 6.0f, 9.0f);
    // Targets lie on the line y 2, so x alone tells how far the result got. For a target behind
    // the wall the range is 5 less the tolerance up to 5, but not below the origin's x 2:
    // tolerance 4 gives 2 to 5 and not 1 to 5.
    const Vec3 origin(2, 2, 0);
    struct SCase
    {
        Vec3 target;
        float tolerance;
        float minX;
        float maxX;
    };
    // With radius 0 the wall's face at x 5 is the limit.
    const SCase cases[] = {
        {{8, 2, 0}, 0.5f, 4.5f, 5.0f},
        {{8, 2, 0}, 0.1f, 4.9f, 5.0f},
        {{8, 2, 0}, 4.0f, 2.0f, 5.0f},
        // A tolerance too small to be met still ends at a passing point.
        {{8, 2, 0}, 0.0f, 4.999f, 5.0f},
        // In clear sight the answer comes within the tolerance of the target.
        {{4, 2, 0}, 0.5f, 3.5f, 4.0f},
        // A target within the tolerance of the reachable point gives that point.
        {{2.4f, 2, 0}, 0.5f, 2.0f, 2.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "target x " << c.target.x << " tolerance " << c.tolerance);
        const Vec3 found = GPathfindManager.GetFarthestReachablePoint(origin, origin, c.target, 0.0f, 0, c.tolerance);
        EXPECT_EQ(found.y, 2.0f);
        EXPECT_GE(found.x, c.minX);
        EXPECT_LE(found.x, c.maxX);
        // The result has to be a point that passes, never one just beyond the limit.
        EXPECT_TRUE(Line(origin, found, 0.0f));
    }
}

TEST_F(PathPlanningTest, NodeSearchesTakeTheNearestAcceptedNode)
{
    AddWall(5.0f, 0.0f, 6.0f, 9.0f);
    // From (4, 2): node 0 hidden behind the wall, node 1 forbidden, node 2
    // not clear, node 3 and node 4 acceptable (3 nearer), node 5 of another
    // region, node 6 beyond 20 units.
    BuildGraph({{6.5f, 2, 0}, {3, 2, 0}, {4, 3, 0}, {4, 5, 0}, {4, 7, 0}, {3.5f, 1, 0}, {23, 13, 0}}, {{3, 4}},
               {PlanTestNodeFlags, PlanTestNodeFlags | PathLib::LF_BLOCKED, 0, PlanTestNodeFlags, PlanTestNodeFlags,
                PlanTestNodeFlags, PlanTestNodeFlags});
    const Vec3 from(4, 2, 0);
    SPlanTestData data;
    // Nodes 3 and 4 are the only linked pair, so they share this colour, and each other node has a
    // region to itself.
    const unsigned short region = uint16_t(Node(3)->m_colour);
    ASSERT_NE(Node(5)->m_colour, Node(3)->m_colour);
    // Region 0 stands for no restriction: node 5, about 1.1 away, beats node 3 at 3. Nodes 0 to 2
    // are within 2.5 as well but not acceptable.
    EXPECT_EQ(GPathfindManager.FindAccessibleNode(from, data, 0), Node(5));
    EXPECT_EQ(GPathfindManager.FindAccessibleNode(from, data, region), Node(3));
    // Node 6 is about 1.4 from here and accepted, so it was distance alone that kept it out
    // before.
    EXPECT_EQ(GPathfindManager.FindAccessibleNode(Vec3(22, 12, 0), data, 0), Node(6));
    // Node 6 is 22 away from (1, 13), beyond the limit of 20, and nothing else has its colour.
    EXPECT_EQ(GPathfindManager.FindAccessibleNode(Vec3(1, 13, 0), data, uint16_t(Node(6)->m_colour)), nullptr);

    // By colour only: walls and flags do not count; a negative bound is none.
    EXPECT_EQ(GPathfindManager.FindClosestNodeByColor(from, data, uint16_t(Node(0)->m_colour), 5.0f), Node(0));
    // Node 3 is 3 away: a bound of 2.5 excludes it, and 3.5 lets it in.
    EXPECT_EQ(GPathfindManager.FindClosestNodeByColor(from, data, region, 2.5f), nullptr);
    EXPECT_EQ(GPathfindManager.FindClosestNodeByColor(from, data, region, 3.5f), Node(3));
    // About 22 away, so the limit of 20 does not apply to this search either.
    EXPECT_EQ(GPathfindManager.FindClosestNodeByColor(from, data, uint16_t(Node(6)->m_colour), -1.0f), Node(6));
}

TEST_F(PathPlanningTest, PathWeightMarksTheLinksOfThePathUntilTheMarkingIsCleared)
{
    BuildStandardWorld();
    // With a weight of 2, costs 3 and 4 give markings of 6 and 8.
    m_links[0]->m_cost = 3.0f;
    m_links[1]->m_cost = 4.0f;
    SPlanTestData data;
    data.m_start = PlanTestStart;
    // Nearest to node 2 and hidden from the start.
    data.m_destination = Vec3(8, 11.5f, 0);
    data.SetPathWeight(2.0f);

    ASSERT_TRUE(GPathfindManager.PlotPath(data));
    // Start, nodes 0 to 2 and the destination. The path leaves the graph at node 2, so the link
    // from 2 to 3 is not used and stays unmarked.
    ASSERT_EQ(data.m_path.Count(), 5u);
    ASSERT_EQ(data.m_markedLinks.Count(), 2u);
    EXPECT_EQ(data.m_markedLinks[0], m_links[0]->m_id);
    EXPECT_EQ(data.m_markedLinks[1], m_links[1]->m_id);
    EXPECT_EQ(m_links[0]->m_pathMarking, 6.0f);
    EXPECT_EQ(m_links[1]->m_pathMarking, 8.0f);
    EXPECT_EQ(m_links[2]->m_pathMarking, 0.0f);

    // The markings sit on the links, which belong to the graph and not to the request, so they
    // have to be taken back through the identifiers the request recorded.
    data.ClearPathMarking();
    EXPECT_EQ(data.m_markedLinks.Count(), 0u);
    for (CPathLink* link : m_links)
        EXPECT_EQ(link->m_pathMarking, 0.0f);
}

TEST_F(PathPlanningTest, FirstCustomLinkOfThePathIsMarkedAndVisitedAtOnceWhenItStartsThePath)
{
    struct SCase
    {
        const char* name;
        std::vector<SPlanTestLink> detour;
        // Index into m_custom, which holds the custom links alone, in detour order. 0 is therefore
        // the first custom link even when it is the second link of the detour.
        size_t markedCustom;
        bool visited;
        // -1 where the link was visited at once and no waypoint is left to wait for.
        int32_t waypoint;
    };
    const SCase cases[] = {
        {"at the first node", {{0, 1, true}, {1, 2}, {2, 3}}, 0, true, -1},
        {"further on", {{0, 1}, {1, 2, true}, {2, 3}}, 0, false, 1},
        {"two of them", {{0, 1}, {1, 2, true}, {2, 3, true}}, 0, false, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // BuildGraph appends, so pointers from the previous case are dropped first.
        m_links.clear();
        // The four flags cover nodes 0 to 3; node 4 and the island keep the plain ones.
        BuildStandardWorld(c.detour, std::vector<uint32_t>(4, PlanTestCustomNodeFlags));
        SPlanTestData data;
        data.m_start = PlanTestStart;
        data.m_destination = Vec3(9, 2, 0);
        ASSERT_TRUE(GPathfindManager.PlotPath(data));
        // The three links of the detour are marked, plain ones included, although no weight was
        // set.
        ASSERT_EQ(data.m_markedLinks.Count(), 3u);
        SPlanTestCustomLink& link = *m_custom[c.markedCustom];
        EXPECT_EQ(link.m_marked, 1);
        EXPECT_EQ(link.m_visited, c.visited ? 1 : 0);
        // Later custom links get neither hook; the request handles one custom link at a time.
        for (size_t i = c.markedCustom + 1; i < m_custom.size(); ++i)
            EXPECT_EQ(m_custom[i]->m_marked + m_custom[i]->m_visited, 0);
        EXPECT_EQ(data.m_customLinkId, link.m_id);
        EXPECT_EQ(data.m_customLinkWaypoint, c.waypoint);
        // A link visited during planning is no longer ahead, so the flag remains only for one
        // still to come.
        EXPECT_EQ((data.m_pathFlags & CPathfindData::PATH_CUSTOM_LINK_AHEAD) != 0, !c.visited);
        // Emptied so that in the next case index 0 is again its first custom link and identifiers
        // start from 0x7000.
        m_custom.clear();
    }
}

TEST_F(PathPlanningTest, ShorteningDropsPointsLineOfSightMakesNeedless)
{
    AddWall(5.0f, 0.0f, 6.0f, 9.0f);
    struct SCase
    {
        const char* name;
        std::vector<Vec3> path;
        // Two points always stay, even across the wall: shortening drops points between the ends
        // and does not judge whether the path is good.
        std::vector<Vec3> expected;
    };
    const SCase cases[] = {
        {"needless middle", {{1, 1, 0}, {2, 2, 0}, {3, 1, 0}}, {{1, 1, 0}, {3, 1, 0}}},
        {"needed middle", {{3, 3, 0}, {3, 10.5f, 0}, {8, 10.5f, 0}}, {{3, 3, 0}, {3, 10.5f, 0}, {8, 10.5f, 0}}},
        {"two points across the wall", {{3, 3, 0}, {8, 3, 0}}, {{3, 3, 0}, {8, 3, 0}}},
    };
    for (const SCase& c : cases)
    {
        SPlanTestData data;
        SetPath(data, c.path);
        GPathfindManager.OptimizePath(data);
        EXPECT_EQ(Points(data), c.expected) << c.name;
    }

    // Over 512 points nothing is shortened.
    SPlanTestData longPath;
    std::vector<Vec3> straight;
    // 600 points over about 3 units of open floor. In plain sight of one another they would shrink
    // to two, so an unchanged path shows the limit at work.
    for (int i = 0; i < 600; ++i)
        straight.push_back(Vec3(1.0f + float(i) * 0.005f, 1.0f, 0.0f));
    SetPath(longPath, straight);
    GPathfindManager.OptimizePath(longPath);
    EXPECT_EQ(Points(longPath), straight);
}

TEST_F(PathPlanningTest, ShorteningKeepsTheFirstAndLastPointsAndConnectsTheRestInSight)
{
    AddWall(5.0f, 0.0f, 6.0f, 9.0f);
    // A winding path around the wall's top with many points, all in sight of
    // their neighbours.
    std::vector<Vec3> winding;
    for (int i = 0; i <= 40; ++i)
    {
        // Half an ellipse from (2.5, 6) over (5.5, 10.5) to (8.5, 6), 41 points in all. Its top
        // passes 1.5 above the wall, which leaves room for the radius.
        const float t = float(i) / 40.0f;
        const float angle = 3.14159265f * (1.0f - t);
        winding.push_back(Vec3(5.5f + 3.0f * std::cos(angle), 6.0f + 4.5f * std::sin(angle), 0.0f));
    }
    // Checks the input first; otherwise a blocked leg in the result could stem from the test's own
    // path.
    for (size_t i = 0; i + 1 < winding.size(); ++i)
        ASSERT_TRUE(Line(winding[i], winding[i + 1])) << i;

    SPlanTestData data;
    // Sized for the case that nothing is dropped, since the output can be as long as the input.
    // The real length comes back in outCount.
    std::vector<Vec3> out(winding.size());
    unsigned outCount = 0;
    GPathfindManager.OptimizePath(data, winding.data(), unsigned(winding.size()), out.data(), outCount);
    ASSERT_GE(outCount, 3u);
    ASSERT_LT(outCount, winding.size());
    EXPECT_EQ(out[0], winding.front());
    EXPECT_EQ(out[outCount - 1], winding.back());
    // Moves forward only, so a result point that was altered or came out of order is not found and
    // next runs to the end. Exact comparison works because the points are copied unchanged.
    size_t next = 0;
    for (unsigned i = 0; i < outCount; ++i)
    {
        // A subsequence of the input, in order.
        while (next < winding.size() && !(winding[next] == out[i]))
            ++next;
        ASSERT_LT(next, winding.size()) << i;
        if (i + 1 < outCount)
        {
            EXPECT_TRUE(Line(out[i], out[i + 1])) << i;
        }
    }
}

TEST_F(PathPlanningTest, ShorteningStopsAtAPendingCustomLink)
{
    BuildGraph({{1, 1, 0}}, {});
    // Six points from (1.5, 1.5) to (6.5, 1.5) with no wall near, so free shortening would keep
    // just the two ends.
    std::vector<Vec3> straight;
    for (int i = 0; i < 6; ++i)
        straight.push_back(Vec3(1.5f + float(i), 1.5f, 0.0f));
    struct SCase
    {
        uint32_t flags;
        int32_t waypoint;
        // Indices into straight. With the waypoint at 3, points 0 to 3 shrink to 0 and 3, points 4
        // and 5 follow as they were, and the waypoint moves from 3 to 1 to name the same point.
        std::vector<int> kept;
        int32_t expectedWaypoint;
    };
    const SCase cases[] = {
        // The prefix up to the waypoint is shortened, the rest moves down.
        {CPathfindData::PATH_CUSTOM_LINK_AHEAD, 3, {0, 3, 4, 5}, 1},
        // A prefix of two points stays.
        {CPathfindData::PATH_CUSTOM_LINK_AHEAD, 1, {0, 1, 2, 3, 4, 5}, 1},
        // No custom link pending: the whole path.
        {0, 3, {0, 5}, 3},
        {CPathfindData::PATH_CUSTOM_LINK_AHEAD, -1, {0, 5}, -1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " waypoint " << c.waypoint);
        SPlanTestData data;
        SetPath(data, straight);
        data.m_pathFlags = c.flags;
        data.m_customLinkWaypoint = c.waypoint;
        GPathfindManager.OptimizePath(data);
        std::vector<Vec3> expected;
        for (int k : c.kept)
            expected.push_back(straight[size_t(k)]);
        EXPECT_EQ(Points(data), expected);
        // When no custom link is pending the waypoint is left alone, even if it then lies beyond
        // the shortened path.
        EXPECT_EQ(data.m_customLinkWaypoint, c.expectedWaypoint);
    }
}

TEST_F(PathPlanningTest, CorrectionReplacesOrAppendsTheEndOrAsksForANewPlan)
{
    // The wall x 5..6, y 0..9 and a second one x 9..10 from y 4 up.
    AddWall(9.0f, 4.0f, 10.0f, 14.0f);
    BuildStandardWorld();
    // The corners of the detour at the places of nodes 0 to 3, given directly so that the
    // correction does not depend on a search.
    const Vec3 s(3, 3, 0), a(3, 10.5f, 0), b(8, 10.5f, 0), e(8, 3, 0);
    const std::vector<Vec3> planned = {s, a, b, e};
    struct SCase
    {
        const char* name;
        Vec3 destination;
        uint32_t flags;
        // The agent's current waypoint, which sets how much of the path may still be tried as a
        // place to turn off.
        uint32_t waypoint;
        bool kept;
        std::vector<Vec3> expected;
    };
    // Straight below b and between the walls. From s and a the first wall hides it, so b is the
    // earliest point that sees it and e is replaced.
    const Vec3 seenFromB(8, 6.5f, 0);
    // Passes below the second wall, which starts at y 4. From b that wall is in the way, so the
    // goal is appended after e.
    const Vec3 seenFromEOnly(11, 2, 0);
    const SCase cases[] = {
        {"in sight of the start", {4, 8, 0}, 0, 2, true, {s, {4, 8, 0}}},
        {"in sight from the second to last point", seenFromB, 0, 0, true, {s, a, b, seenFromB}},
        {"in sight from the last point only", seenFromEOnly, 0, 0, true, {s, a, b, e, seenFromEOnly}},
        {"nothing left to test", seenFromB, 0, 3, true, {s, a, b, e, seenFromB}},
        {"out of sight of the last point", {11, 8, 0}, 0, 0, false, planned},
        {"a meta-link is held", {11, 8, 0}, CPathfindData::PATH_HOLDS_METALINK, 0, true, planned},
        {"substitute, real goal reachable again", {11, 8, 0}, CPathfindData::PATH_SUBSTITUTE, 0, false, planned},
    };
    // At waypoint 3 just the last point remains, so the goal is appended after e although b sees
    // it too. A held meta-link keeps the path without looking for the goal; a substitute path is
    // given up once the real goal can be stood on.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPlanTestData data;
        data.m_start = s;
        data.m_destination = c.destination;
        data.m_pathFlags = c.flags;
        data.m_currentWaypoint = c.waypoint;
        SetPath(data, planned);
        EXPECT_EQ(GPathfindManager.CorrectPath(data), c.kept);
        // Where the answer is false the path stays as planned, so the agent still has it while a
        // new one is made.
        EXPECT_EQ(Points(data), c.expected);
        EXPECT_EQ(data.m_pathFlags, c.flags);
        // A path cut down to start and goal is begun anew at 0; otherwise the points already
        // passed keep their places and the index still fits.
        EXPECT_EQ(data.m_currentWaypoint, c.expected.size() == 2 ? 0u : c.waypoint);
    }

    // Nothing planned to correct.
    SPlanTestData empty;
    empty.m_start = s;
    empty.m_destination = seenFromB;
    // An empty path has no end to correct, so the caller has to plan.
    EXPECT_FALSE(GPathfindManager.CorrectPath(empty));
}

TEST_F(PathPlanningTest, CorrectionOfASubstituteEndsAtTheFarthestPointSeenFromTheEnd)
{
    AddWall(9.0f, 4.0f, 10.0f, 14.0f);
    // The goal stands inside an occluder, east of the path's end.
    AddWall(11.0f, 1.0f, 12.0f, 2.0f);
    BuildStandardWorld();
    const Vec3 s(3, 3, 0), a(3, 10.5f, 0), b(8, 10.5f, 0), e(8, 3, 0);
    SPlanTestData data;
    data.m_start = s;
    // The centre of the small block, so the goal cannot be stood on and the path still needs a
    // substitute.
    data.m_destination = Vec3(11.5f, 1.5f, 0);
    data.m_pathFlags = CPathfindData::PATH_ALLOW_SUBSTITUTE | CPathfindData::PATH_SUBSTITUTE;
    SetPath(data, {s, a, b, e});

    ASSERT_TRUE(GPathfindManager.CorrectPath(data));
    // The four planned points stay and the new end is added after e.
    ASSERT_EQ(data.m_path.Count(), 5u);
    const Vec3 end = data.m_path.Back();
    EXPECT_TRUE(Line(e, end));
    // Short of the occluder by the radius, and within 0.4 of that limit.
    EXPECT_LE((end - data.m_destination).Length(), (e - data.m_destination).Length());
    // From e at x 8 towards the goal, the block's face at 11 less the radius gives a limit near
    // 10.5; the bound below leaves a small margin.
    EXPECT_GE(end.x, 8.0f);
    EXPECT_LE(end.x, 10.6f);
}

TEST_F(PathPlanningTest, PathExistsWithinTheStartsRegion)
{
    BuildStandardWorld();
    struct SCase
    {
        const char* name;
        Vec3 to;
        float maxDistance;
        bool exists;
    };
    // The floor can be walked up to x 23.5, which is 2 short of the goal at 25.5. A distance of 3
    // therefore accepts it and a distance of 1 does not. A negative distance means that none was
    // given.
    const SCase cases[] = {
        {"in sight", {4, 8, 0}, -1.0f, true},
        {"around the wall", {9, 2, 0}, -1.0f, true},
        {"on the island", {25.5f, 2, 0}, -1.0f, false},
        {"near enough to the island", {25.5f, 2, 0}, 3.0f, true},
        {"too far from the island", {25.5f, 2, 0}, 1.0f, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPlanTestData data;
        Vec3 reachable = PlanTestSentinel;
        ASSERT_EQ(GPathfindManager.PathExist(data, PlanTestStart, c.to, c.maxDistance, &reachable), c.exists);
        // The output point is optional, and leaving it out must not change the answer.
        EXPECT_EQ(GPathfindManager.PathExist(data, PlanTestStart, c.to, c.maxDistance, nullptr), c.exists);
        if (!c.exists)
        {
            EXPECT_EQ(reachable, PlanTestSentinel);
            continue;
        }
        // Without a given distance the reachable point may still differ from the goal by up to
        // 0.5.
        const float maxDistance = c.maxDistance < 0.0f ? 0.5f : c.maxDistance;
        EXPECT_LE((reachable - c.to).Length(), maxDistance);
    }
}

// --- On the sample level ---

class PathPlanningSampleLevel : public CPathlibSampleLevelTest
{
protected:
    static void Request(CPathfindData& data, const Vec3& from, const Vec3& to, uint32_t flags = 0)
    {
        data.m_start = from;
        data.m_destination = to;
        // Assigns the flags outright, so anything left from an earlier request with the same
        // object is gone.
        data.m_pathFlags = flags;
    }
    // The same radius of 0.5 as in the planning world, so both sets of tests ask for the same
    // clearance.
    static bool Line(const Vec3& a, const Vec3& b) { return Area().TestLine(a, b, 0.5f, 0); }
};

TEST_F(PathPlanningSampleLevel, OpenGroundNeedsNoSearchAndTheBlockerADetour)
{
    const uint32_t searches = Graph().GetSearchEngine()->GetSearchNumber();
    SPlanTestData clear;
    Request(clear, PathlibSampleLevel::ClearFrom, PathlibSampleLevel::ClearTo);
    ASSERT_TRUE(GPathfindManager.PlotPath(clear));
    EXPECT_EQ(clear.m_path.Count(), 2u);
    // Compared before the detour is planned, since that request does need a search.
    EXPECT_EQ(Graph().GetSearchEngine()->GetSearchNumber(), searches);

    SPlanTestData detour;
    Request(detour, PathlibSampleLevel::DetourFrom, PathlibSampleLevel::DetourTo);
    ASSERT_TRUE(GPathfindManager.PlotPath(detour));
    GPathfindManager.OptimizePath(detour);
    ASSERT_GE(detour.m_path.Count(), 3u);
    EXPECT_EQ(detour.m_path[0], PathlibSampleLevel::DetourFrom);
    EXPECT_EQ(detour.m_path.Back(), PathlibSampleLevel::DetourTo);
    for (uint32_t i = 0; i + 1 < detour.m_path.Count(); ++i)
        EXPECT_TRUE(Line(detour.m_path[i], detour.m_path[i + 1])) << i;
    // Needing a detour is not the same as being off the graph, so the notification must not come.
    EXPECT_EQ(detour.m_outOfNavgraph, 0);
}

TEST_F(PathPlanningSampleLevel, TheIslandIsReachedOnlyBySubstitute)
{
    SPlanTestData strict;
    Request(strict, PathlibSampleLevel::Open, PathlibSampleLevel::Island);
    EXPECT_FALSE(GPathfindManager.PlotPath(strict));
    // Both ways of asking have to agree: no strict path, and none reported to exist.
    EXPECT_FALSE(
        GPathfindManager.PathExist(strict, PathlibSampleLevel::Open, PathlibSampleLevel::Island, -1.0f, nullptr));

    SPlanTestData substitute;
    Request(substitute, PathlibSampleLevel::Open, PathlibSampleLevel::Island, CPathfindData::PATH_ALLOW_SUBSTITUTE);
    ASSERT_TRUE(GPathfindManager.PlotPath(substitute));
    EXPECT_TRUE(substitute.m_pathFlags & CPathfindData::PATH_SUBSTITUTE);
    // The path stays on the floor.
    EXPECT_LT(substitute.m_path.Back().z, 1.0f);
    // As in the small world, the request keeps the real goal and marks the path as a substitute.
    EXPECT_EQ(substitute.m_destination, PathlibSampleLevel::Island);
}

TEST_F(PathPlanningSampleLevel, AGoalInsideThePillarEndsBesideIt)
{
    // The pillar's shape file has to be in place before the spawn, which looks it up by name.
    ASSERT_TRUE(PathlibSampleLevelPillarFile());
    const int pillar = GPathfindManager.SpawnOccluder(PathlibSampleLevel::Pillar, false,
                                                      PathlibSampleLevel::PillarPlace, Quaternion::Identity(), 0);
    // A negative number means that nothing was spawned, and the rest would then test an empty
    // place.
    ASSERT_GE(pillar, 0);

    SPlanTestData refused;
    Request(refused, PathlibSampleLevel::Open, PathlibSampleLevel::PillarPlace);
    EXPECT_FALSE(GPathfindManager.PlotPath(refused));

    SPlanTestData allowed;
    Request(allowed, PathlibSampleLevel::Open, PathlibSampleLevel::PillarPlace, CPathfindData::PATH_ALLOW_SUBSTITUTE);
    ASSERT_TRUE(GPathfindManager.PlotPath(allowed));
    EXPECT_TRUE(allowed.m_pathFlags & CPathfindData::PATH_SUBSTITUTE);
    const Vec3 end = allowed.m_path.Back();
    // The end must have room for the agent's radius and, by the next check, lie within 2 of the
    // goal, so an end far off in the open does not pass.
    EXPECT_TRUE(Area().TestLocation(end, 0.5f, 0));
    EXPECT_LT((end - PathlibSampleLevel::PillarPlace).Length(), 2.0f);
    // Spawned through the global manager, the pillar is taken out again so that it does not stay
    // in the level.
    GPathfindManager.DestroyOccluder(pillar);
}

} // namespace
