/*
 * Checks the GPathfindManager queries that pick a point on a navmesh with the help of a navigation
 * graph: distant, hidden, random and closest points, plus the tests for being on the graph. A test
 * builds a world from a mesh shape, adds nodes and links by hand and calls Finish() before
 * querying, since the queries need the finders and region colours made there. While a world exists
 * its area is lent to the global manager. Random choices come from the global GRand, so tests seed
 * it just before a call they want to repeat. Most failure cases also check that the output point
 * was left as it was.
 */
#include "src/pathlib/PathfindManager.h"

#include "core/math/Random.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/NodeFinder.h"
#include "src/pathlib/PathNode.h"
#include "src/pathlib/PathfindData.h"
#include "tests/src/pathlib/PathlibTestAreas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using PathLib::CAreaDescription;
using PathLib::CNavigationGraph;
using PathLib::CPathfindData;
using PathLib::CPathfindManager;
using PathLib::CPathNode;
using PathLib::LF_CLEAR;
using PathLib::NF_CLEAR;
using PathLib::TEST_DIR;

namespace
{

// A test area lent to GPathfindManager for the test's lifetime; the
// manager's own area and time come back. Graphs are built by hand: nodes,
// links, then Finish() builds the finders and paints the colours.
struct SAccessibleWorld : SPathlibTestArea
{
    // Being a member, it is built after the base that owns the area and destroyed before it, so
    // the manager never holds an area that is already gone.
    SPathlibLentArea m_lent{area};

    // One graph is made per entry in sizes; an empty list leaves the area without graphs, which
    // some tests want.
    explicit SAccessibleWorld(const NavmeshWriter::SShape& shape, std::vector<float> sizes = {0.5f})
        : SPathlibTestArea(shape)
    {
        if (!sizes.empty())
            area.InitializeNavigationGraphs(static_cast<uint32_t>(sizes.size()), sizes.data());
        for (uint32_t g = 0; g < area.GetGraphCount(); ++g)
        {
            // Space is reserved before the first node because Grid and the tests keep node
            // pointers while creating more. The largest world here has 901 nodes.
            area.GetGraph(g)->ReserveNodes(2048);
            area.GetGraph(g)->ReserveLinks(4096);
        }
    }
    CNavigationGraph& Graph(uint32_t g = 0) { return *area.GetGraph(g); }

    CPathNode* Node(const Vec3& p, uint32_t g = 0, uint32_t flags = NF_CLEAR) { return Graph(g).CreateNode(p, flags); }
    void Link(CPathNode* a, CPathNode* b, uint32_t g = 0) { Graph(g).ConnectNodes(a, b, LF_CLEAR); }

    // nx × ny nodes from origin at step spacing, each linked to its left and
    // lower neighbours (one region); answers the first.
    CPathNode* Grid(const Vec3& origin, int nx, int ny, float step, uint32_t g = 0)
    {
        std::vector<CPathNode*> nodes;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
            {
                // Nodes are made row by row, so node (i, j) has index j * nx + i in the vector.
                CPathNode* n = Node(origin + Vec3(i * step, j * step, 0.0f), g);
                // The new node is not in the vector yet, so back() is still its left neighbour.
                if (i > 0)
                    Link(nodes.back(), n, g);
                // For the same reason, counting nx back from the end gives the node directly
                // below: with nx = 20 at i = 3, j = 1 the vector holds 23 nodes, and index 3 is
                // the one at i = 3, j = 0.
                if (j > 0)
                    Link(nodes[nodes.size() - nx], n, g);
                nodes.push_back(n);
            }
        return nodes.front();
    }

    // Has to run after the last node and link. A test that adds nodes to a finished world calls it
    // again, or the finder and the colours would not cover them.
    void Finish()
    {
        for (uint32_t g = 0; g < area.GetGraphCount(); ++g)
            area.GetGraph(g)->ComputeNodeFinder();
        area.PaintGraphs();
    }

    // Compares positions exactly, which works because the queries checked this way hand back a
    // node's position unchanged.
    bool IsNode(const Vec3& p, uint32_t g = 0)
    {
        for (uint32_t i = 0; i < Graph(g).GetNodeCount(); ++i)
            if (Graph(g).GetStaticNode(i).GetPosition() == p)
                return true;
        return false;
    }
};

// A 20 × 20 plane with a node at every cell centre, all one region.
struct SAccessibleOpenWorld : SAccessibleWorld
{
    SAccessibleOpenWorld()
        : SAccessibleWorld(NavmeshWriter::MakePlane(20, 20, 1.0f, 0.0f))
    {
        // The centres run from 0.5 to 19.5 on both axes, so whole-number coordinates such as (10,
        // 10) fall on cell corners and are not nodes.
        Grid(Vec3(0.5f, 0.5f, 0.0f), 20, 20, 1.0f);
        Finish();
    }
};

// Lies outside all meshes used here, so an output still equal to it was not written.
const Vec3 AccessibleUnwritten(-77.0f, -77.0f, -77.0f);

float AccessibleHorizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The first seed from 1 whose first BRandom has the given lowest bit.
int AccessibleSeedWithBit(uint32_t bit)
{
    // Has no upper limit and relies on both bit values turning up. The search leaves GRand one
    // draw past the seed, so callers have to seed it again with the answer.
    for (int seed = 1;; ++seed)
    {
        GRand.RandomInit(seed);
        if ((GRand.BRandom() & 1u) == bit)
            return seed;
    }
}

// Notes each point it is asked about before passing it on, so a test can tell a refusal by the
// filter from a search that found no candidate.
struct SAccessibleAcceptor : CPathfindManager::CNodeAcceptor
{
    std::function<bool(const Vec3&)> m_accept;
    std::vector<Vec3> m_asked;

    explicit SAccessibleAcceptor(std::function<bool(const Vec3&)> accept)
        : m_accept(std::move(accept))
    {
    }
    bool Accept(const Vec3& p) override
    {
        m_asked.push_back(p);
        return m_accept(p);
    }
};

} // namespace

TEST(AccessiblePoints, TestDirectionsAreTheEightUnitCompassDirections)
{
    // 1/√2 as a float. The comparison below is exact and goes by index, so both the rounding and
    // the order, axes first and then diagonals, are part of what is checked.
    const float h = 0.70710677f;
    const Vec2 expected[8] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {h, h}, {-h, h}, {h, -h}, {-h, -h}};
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(TEST_DIR[k].x, expected[k].x) << k;
        EXPECT_EQ(TEST_DIR[k].y, expected[k].y) << k;
    }
}

// distance = spacing turns the direction towards from by 60° to one side;
// the random bit picks which side comes first.
TEST(AccessiblePoints, DistantPointEqualToSpacingTurnsBySixtyDegrees)
{
    SAccessibleOpenWorld world;
    CPathfindData data;
    const Vec3 target(10.0f, 10.0f, 0.0f);
    const Vec3 from(10.0f, 4.0f, 0.0f);
    // Seen from the target, from lies straight south, so the start direction is (0, -1). Turned by
    // 60° and scaled to 3 it becomes (±3·sin 60°, -3·cos 60°) = (±2.598, -1.5), which gives y =
    // 8.5 on both sides.
    const float c = 3.0f * std::sqrt(3.0f) / 2.0f;
    const struct
    {
        uint32_t bit;
        Vec3 expected;
    } cases[] = {{1u, {10.0f + c, 8.5f, 0.0f}}, {0u, {10.0f - c, 8.5f, 0.0f}}};
    for (const auto& tc : cases)
    {
        // Seeds the generator so that its next draw has the wanted bit: 1 puts the point on the
        // east side, 0 on the west.
        GRand.RandomInit(AccessibleSeedWithBit(tc.bit));
        Vec3 out = AccessibleUnwritten;
        ASSERT_TRUE(GPathfindManager.GetDistantAccessiblePointInRangeCloseTo(data, from, 3.0f, target, 3.0f, out, 5.0f))
            << tc.bit;
        EXPECT_NEAR(out.x, tc.expected.x, 1e-4f) << tc.bit;
        EXPECT_NEAR(out.y, tc.expected.y, 1e-4f) << tc.bit;
        EXPECT_NEAR(out.z, 0.0f, 1e-4f) << tc.bit;
        EXPECT_NEAR(AccessibleHorizontal(out, target), 3.0f, 1e-4f);
    }
}

// The cases agree with a turn of 2·asin(distance / (2·spacing)), with the point placed at distance
// from the target. Distance 6 with spacing 3 gives a ratio of 1, so half a turn: from the south to
// (10, 16). At 6.01 the ratio exceeds 1 and no such angle exists. A spacing of zero fails too,
// even with a zero distance.
TEST(AccessiblePoints, DistantPointNeedsAChordWithinTheDiameter)
{
    SAccessibleOpenWorld world;
    CPathfindData data;
    const Vec3 target(10.0f, 10.0f, 0.0f);
    const struct
    {
        float spacing, distance;
        Vec3 from;
        bool ok;
    } cases[] = {
        {3.0f, 6.0f, {10.0f, 4.0f, 0.0f}, true},   // half a turn: straight across
        {3.0f, 6.01f, {10.0f, 4.0f, 0.0f}, false}, // over twice the spacing
        {0.0f, 3.0f, {10.0f, 4.0f, 0.0f}, false},  {0.0f, 0.0f, {10.0f, 4.0f, 0.0f}, false},
        {3.0f, 3.0f, {10.0f, 10.0f, 0.0f}, false}, // from on the target: no direction
    };
    for (const auto& tc : cases)
    {
        // The seed does not matter here: half a turn to the left and to the right end at the same
        // point.
        GRand.RandomInit(3);
        Vec3 out = AccessibleUnwritten;
        EXPECT_EQ(GPathfindManager.GetDistantAccessiblePointInRangeCloseTo(data, tc.from, tc.spacing, target,
                                                                           tc.distance, out, 5.0f),
                  tc.ok)
            << tc.spacing << " " << tc.distance;
        if (tc.ok)
        {
            EXPECT_NEAR(out.x, 10.0f, 1e-4f);
            EXPECT_NEAR(out.y, 16.0f, 1e-4f);
        }
        else
        {
            EXPECT_EQ(out, AccessibleUnwritten);
        }
    }
}

// On a strip three units wide both turned points lie off the mesh: the answer
// is the reachable point from the nearest node that comes closer to its
// candidate, and nothing within the search range fails.
TEST(AccessiblePoints, DistantPointOffTheMeshFallsBackToTheNearerReachablePoint)
{
    // Spacing and distance are both 4, so the turn is 60° and the candidates are at x = 12 and
    // 3.46 above and below the target. With the target at y = 1 they are at 4.46 and -2.46, which
    // is 1.46 and 2.46 off the strip, so the upper side wins; at y = 2 it is the other way round.
    // A search range of 1 fails because the closest nodes, at y = 2.5, are about 2 away from the
    // candidate at 4.46.
    SAccessibleWorld world(NavmeshWriter::MakePlane(20, 3, 1.0f, 0.0f));
    world.Grid(Vec3(0.5f, 0.5f, 0.0f), 20, 3, 1.0f);
    world.Finish();
    CPathfindData data;
    const struct
    {
        float targetY, searchRange;
        bool ok, aboveSide;
    } cases[] = {
        {1.0f, 5.0f, true, true},   // the upper candidate misses by less
        {2.0f, 5.0f, true, false},  // the lower one does
        {2.0f, -1.0f, true, false}, // unbounded search
        {1.0f, 1.0f, false, false}, // no node near either candidate
    };
    for (const auto& tc : cases)
    {
        // Both bits are tried because the bit decides only which side is looked at first; the
        // nearer point has to win in either order.
        for (uint32_t bit : {0u, 1u})
        {
            GRand.RandomInit(AccessibleSeedWithBit(bit));
            const Vec3 target(10.0f, tc.targetY, 0.0f);
            const Vec3 from(16.0f, tc.targetY, 0.0f);
            Vec3 out = AccessibleUnwritten;
            ASSERT_EQ(GPathfindManager.GetDistantAccessiblePointInRangeCloseTo(data, from, 4.0f, target, 4.0f, out,
                                                                               tc.searchRange),
                      tc.ok)
                << tc.targetY << " " << tc.searchRange;
            if (!tc.ok)
            {
                EXPECT_EQ(out, AccessibleUnwritten);
                continue;
            }
            // The node columns closest to x = 12 are at 11.5 and 12.5, hence the tolerance of one
            // unit.
            EXPECT_NEAR(out.x, 12.0f, 1.0f);
            EXPECT_GE(out.y, 0.0f);
            EXPECT_LE(out.y, 3.0f);
            EXPECT_EQ(out.y > tc.targetY, tc.aboveSide) << tc.targetY << " " << out.y;
        }
    }
}

// A wall (the hole [10, 20] × [10, 20] of a 30 × 30 area) hides the nodes
// south of it from hideFrom north of it.
struct SAccessibleHiddenWorld : SAccessibleWorld
{
    // The two points are 3 units apart, with from on the side of the wall. The query looks for
    // points on from's side of hideFrom, so their relative position matters as much as the
    // distance.
    const Vec3 hideFrom{15.0f, 25.0f, 0.0f};
    const Vec3 from{15.0f, 22.0f, 0.0f};

    SAccessibleHiddenWorld()
        : SAccessibleWorld(NavmeshWriter::MakePlaneWithHole(3, 3, 10.0f, 0.0f, 1, 1))
    {
    }
};

TEST(AccessiblePoints, HiddenPointNeverSeesHideFromAndLiesStrictlyWithinTheBounds)
{
    SAccessibleHiddenWorld world;
    CPathfindData data;
    // Gives from a node in its neighbourhood to start at; the nodes linked on behind it form the
    // region that may be searched.
    CPathNode* start = world.Node(world.hideFrom);
    // Hidden nodes south of the wall (two of them at exactly the bounds), a
    // node in the bounds that sees hideFrom past the wall's corner, and nodes
    // nearer than the bounds.
    const std::vector<Vec3> positions = {
        {15.0f, 9.0f, 0.0f}, // at minDistance
        {15.0f, 0.5f, 0.0f}, // at maxDistance
        {15.0f, 5.0f, 0.0f}, {15.0f, 3.0f, 0.0f}, {0.5f, 15.0f, 0.0f}, {25.0f, 25.0f, 0.0f}, {15.0f, 29.0f, 0.0f},
    };
    // The nodes are chained regardless of the wall, because links only decide the region here. A
    // node left out of the chain would be rejected for its region and would test nothing else.
    CPathNode* previous = start;
    for (const Vec3& p : positions)
    {
        CPathNode* n = world.Node(p);
        world.Link(previous, n);
        previous = n;
    }
    world.Finish();

    // Only (15, 5) and (15, 3), at 20 and 22 from hideFrom, qualify. The nodes at y = 9 and y =
    // 0.5 are at exactly 16 and 24.5, and the bounds are exclusive. The node at (0.5, 15) is 17.6
    // away and so within the bounds, but it is visible.
    const float minDistance = 16.0f;
    const float maxDistance = 24.5f;
    // The reflection of from through hideFrom, here (15, 28). Being closer to hideFrom than to
    // this point means lying on from's side of the line halfway between them, y = 26.5.
    const Vec3 mirror = world.hideFrom * 2.0f - world.from;
    std::vector<Vec3> seen;
    for (int seed = 1; seed <= 20; ++seed)
    {
        GRand.RandomInit(seed);
        Vec3 out = AccessibleUnwritten;
        ASSERT_TRUE(GPathfindManager.GetRandomAccessiblePointNotVisibleFrom(data, world.from, world.hideFrom,
                                                                            minDistance, maxDistance, out))
            << seed;
        EXPECT_TRUE(world.IsNode(out));
        // TestLine is true for an unobstructed line, so false means the wall hides the point.
        EXPECT_FALSE(GPathfindManager.TestLine(out, world.hideFrom, 0.0f, 0, 0)) << out.x << " " << out.y;
        const float d2 = (out - world.hideFrom).LengthSq();
        EXPECT_GT(d2, minDistance * minDistance);
        EXPECT_LT(d2, maxDistance * maxDistance);
        EXPECT_LT(d2, (out - mirror).LengthSq());
        seen.push_back(out);
    }
    bool varied = false;
    for (const Vec3& p : seen)
        varied |= !(p == seen.front());
    // Two nodes qualify, so twenty seeds are expected to give both; a single repeated answer would
    // mean the choice is not random.
    EXPECT_TRUE(varied);

    // From the north the same nodes lie beyond hideFrom: nothing qualifies.
    Vec3 out = AccessibleUnwritten;
    // With from at (15, 28) the reflection is (15, 22). The node at (15, 5) is 20 from hideFrom
    // but only 17 from the reflection, so it is now on the wrong side.
    EXPECT_FALSE(GPathfindManager.GetRandomAccessiblePointNotVisibleFrom(data, Vec3(15.0f, 28.0f, 0.0f), world.hideFrom,
                                                                         minDistance, maxDistance, out));
    EXPECT_EQ(out, AccessibleUnwritten);
}

TEST(AccessiblePoints, HiddenPointFailsWithoutCandidatesOrStart)
{
    SAccessibleHiddenWorld world;
    CPathfindData data;
    CPathNode* start = world.Node(world.hideFrom);
    world.Link(start, world.Node({25.0f, 25.0f, 0.0f})); // visible
    // This pair would satisfy both hiding and distance, but it is not linked to the start, so the
    // first case shows that the region is checked too.
    CPathNode* hidden = world.Node({15.0f, 5.0f, 0.0f}); // hidden, another region
    world.Link(hidden, world.Node({16.0f, 5.0f, 0.0f}));
    world.Finish();
    const struct
    {
        Vec3 from, hideFrom;
    } cases[] = {
        {world.from, world.hideFrom},           // nothing of the region is hidden
        {{40.0f, 40.0f, 0.0f}, world.hideFrom}, // from off the mesh
    };
    // The bounds of 1 and 30 are wide enough for the hidden pair, so distance is not what makes
    // these cases fail. In the second case from is outside the 30 × 30 mesh, and the search has no
    // node to start at.
    for (const auto& tc : cases)
    {
        GRand.RandomInit(1);
        Vec3 out = AccessibleUnwritten;
        EXPECT_FALSE(
            GPathfindManager.GetRandomAccessiblePointNotVisibleFrom(data, tc.from, tc.hideFrom, 1.0f, 30.0f, out));
        EXPECT_EQ(out, AccessibleUnwritten);
    }
}

// More hidden nodes than the collector holds: the answer is one of the
// first 512 that qualify in the box visit's order.
TEST(AccessiblePoints, HiddenPointKeepsTheFirstCollectedNodes)
{
    SAccessibleHiddenWorld world;
    CPathfindData data;
    CPathNode* start = world.Node(world.hideFrom);
    CPathNode* previous = start;
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 30; ++i)
        {
            // 900 nodes between (10.5, 0.5) and (19.2, 9.2), directly south of the wall. Each is
            // hidden from hideFrom and between 1 and 30 away from it, so they qualify without
            // exception and only the limit of 512 can drop any.
            CPathNode* n = world.Node({10.5f + i * 0.3f, 0.5f + j * 0.3f, 0.0f});
            world.Link(previous, n);
            previous = n;
        }
    world.Finish();

    std::vector<Vec3> kept;
    // The box has to match the query's, which reaches maxDistance = 30 to each side. Another box
    // could visit the tree in another order and give a different first 512.
    const Vec3 extent(30.0f, 30.0f, 30.0f);
    world.Graph().GetNodeFinder()->GetTree().ForEachElementInArea(Box(world.hideFrom - extent, world.hideFrom + extent),
                                                                  [&](CPathNode* n)
                                                                  {
                                                                      // The start node is skipped because it sits on
                                                                      // hideFrom itself, closer than the minimum distance
                                                                      // of 1.
                                                                      if (n != start && kept.size() < 512)
                                                                          kept.push_back(n->GetPosition());
                                                                  });
    // Makes sure the limit was really reached; with fewer nodes the check below could not tell a
    // capped collector from an unlimited one.
    ASSERT_EQ(kept.size(), 512u);
    for (int seed = 1; seed <= 12; ++seed)
    {
        GRand.RandomInit(seed);
        Vec3 out = AccessibleUnwritten;
        ASSERT_TRUE(GPathfindManager.GetRandomAccessiblePointNotVisibleFrom(data, world.from, world.hideFrom, 1.0f,
                                                                            30.0f, out));
        bool found = false;
        for (const Vec3& p : kept)
            found |= p == out;
        EXPECT_TRUE(found) << seed << ": " << out.x << " " << out.y;
    }
}

TEST(AccessiblePoints, RandomPointInRangeHonoursTheAcceptorAndTheRange)
{
    SAccessibleOpenWorld world;
    // A node of another region right at the centre is never an answer.
    const Vec3 centre(10.0f, 10.0f, 0.0f);
    // The node is not linked, so it becomes a region of its own. It is also the closest one to the
    // centre, so a search that ignored regions would tend to return it.
    world.Node(centre);
    // The base world was already finished, so the finders and colours are made again to include
    // the new node.
    world.Finish();
    CPathfindData data;
    const Vec3 from(2.5f, 2.5f, 0.0f);
    const struct
    {
        const char* name;
        std::function<bool(const Vec3&)> accept;
        bool ok;
    } cases[] = {
        {"all", [](const Vec3&) { return true; }, true},
        {"east", [](const Vec3& p) { return p.x > 10.0f; }, true},
        {"none", [](const Vec3&) { return false; }, false},
    };
    for (const auto& tc : cases)
        for (int seed : {1, 2, 3, 4, 5, 6})
        {
            GRand.RandomInit(seed);
            SAccessibleAcceptor acceptor(tc.accept);
            Vec3 out = AccessibleUnwritten;
            ASSERT_EQ(GPathfindManager.GetRandomAccessiblePointInRange(data, from, centre, 3.0f, out, &acceptor), tc.ok)
                << tc.name << " " << seed;
            if (!tc.ok)
            {
                // The filter was consulted, so the failure comes from its refusals and not from a
                // lack of nodes in range.
                EXPECT_FALSE(acceptor.m_asked.empty());
                EXPECT_EQ(out, AccessibleUnwritten);
                continue;
            }
            EXPECT_TRUE(tc.accept(out));
            EXPECT_FALSE(out == centre);
            EXPECT_TRUE(world.IsNode(out));
            EXPECT_LE(AccessibleHorizontal(out, centre), 3.0f);
        }
    GRand.RandomInit(1);
    Vec3 out = AccessibleUnwritten;
    // A null acceptor is allowed and means that no point is refused.
    EXPECT_TRUE(GPathfindManager.GetRandomAccessiblePointInRange(data, from, centre, 3.0f, out, nullptr));
    EXPECT_LE(AccessibleHorizontal(out, centre), 3.0f);
}

// The query point takes the centre's height, so a centre on the upper of two
// floors finds only upper nodes.
TEST(AccessiblePoints, RandomPointInRangeStaysOnTheCentresFloor)
{
    SAccessibleWorld world(NavmeshWriter::MakeStackedFloors(10, 10, 1.0f, 0.0f, 5.0f));
    world.Grid(Vec3(0.5f, 0.5f, 0.0f), 10, 10, 1.0f);
    // Node 0 is the first one made, the corner of the lower grid. It is linked below to the upper
    // corner directly above it.
    CPathNode* lower = &world.Graph().GetStaticNode(0);
    CPathNode* upper = world.Grid(Vec3(0.5f, 0.5f, 5.0f), 10, 10, 1.0f);
    // One link joins the floors into a single region. Without it the region check alone would keep
    // the lower nodes out, and the height would go untested.
    world.Link(lower, upper);
    world.Finish();
    CPathfindData data;
    const Vec3 centre(5.0f, 5.0f, 5.0f);
    for (int seed : {1, 2, 3, 4, 5, 6, 7, 8})
    {
        GRand.RandomInit(seed);
        Vec3 out = AccessibleUnwritten;
        ASSERT_TRUE(
            GPathfindManager.GetRandomAccessiblePointInRange(data, Vec3(4.5f, 4.5f, 5.0f), centre, 4.0f, out, nullptr))
            << seed;
        // An exact comparison is enough, since the answer is a node's position and the upper nodes
        // were made at z = 5.
        EXPECT_EQ(out.z, 5.0f) << seed;
    }
}

TEST(AccessiblePoints, ClosestAccessiblePositionKeepsToTheStartRegion)
{
    SAccessibleWorld world(NavmeshWriter::MakePlane(20, 20, 1.0f, 0.0f));
    world.Grid(Vec3(0.5f, 0.5f, 0.0f), 5, 5, 1.0f); // region of the start
    world.Node({10.0f, 10.0f, 0.0f});               // another region at the target
    world.Finish();
    CPathfindData data;
    const Vec3 from(1.0f, 1.0f, 0.0f);
    // The node of the start region closest to (10, 10), at 5.5·√2 = 7.78. That is why a bound of
    // 10 finds it, 7 fails and -1, meaning no bound, succeeds. The closer node at (10, 10) belongs
    // to another region and is passed over.
    const Vec3 corner(4.5f, 4.5f, 0.0f);
    const struct
    {
        Vec3 from, target;
        float maxDistance;
        bool nodeOnly, ok;
        Vec3 expected;
    } cases[] = {
        {from, {10.0f, 10.0f, 0.0f}, 10.0f, true, true, corner},
        {from, {10.0f, 10.0f, 0.0f}, -1.0f, true, true, corner},
        {from, {10.0f, 10.0f, 0.0f}, 7.0f, true, false, corner}, // region out of reach
        {from, {6.0f, 6.0f, 0.0f}, 5.0f, false, true, {6.0f, 6.0f, 0.0f}},
        {{15.0f, 15.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, -1.0f, true, true, {10.0f, 10.0f, 0.0f}},
        {{40.0f, 40.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, 5.0f, true, false, corner}, // no start node
    };
    // Two rows need a closer look. A start at (15, 15) is nearest to the lone node at (10, 10), so
    // that node's region is searched and it is the answer even for a target at (1, 1). With
    // nodeOnly off, a target at (6, 6) can be reached itself, although no node is there.
    for (const auto& tc : cases)
    {
        Vec3 out = AccessibleUnwritten;
        ASSERT_EQ(
            GPathfindManager.GetClosestAccessiblePosition(data, tc.from, tc.target, tc.maxDistance, out, tc.nodeOnly),
            tc.ok)
            << tc.target.x << " " << tc.maxDistance;
        if (!tc.ok)
            EXPECT_EQ(out, AccessibleUnwritten);
        else if (tc.nodeOnly)
            EXPECT_EQ(out, tc.expected);
        else
            EXPECT_LE((out - tc.expected).Length(), 0.5f);
    }
}

// With pickDirection the answer steps one unit off the node where a line
// test allows it; boxed in by walls closer than that, it is the node.
TEST(AccessiblePoints, PickDirectionStepsOffTheNodeOnlyWhereOpen)
{
    // A square of side 2 with its node in the middle. A step of one unit along an axis ends on the
    // edge, and a diagonal one ends at 1.707, about 0.29 from two edges, which leaves no room for
    // the agent's radius.
    SAccessibleWorld boxed(NavmeshWriter::MakePlane(1, 1, 2.0f, 0.0f));
    boxed.Node({1.0f, 1.0f, 0.0f});
    boxed.Finish();
    CPathfindData data;
    for (int seed : {1, 2, 3, 4, 5, 6, 7, 8})
    {
        GRand.RandomInit(seed);
        Vec3 out = AccessibleUnwritten;
        // The last three numbers are the search bound, the spread and pickDirection. The spread is
        // zero, so the seed can influence only the direction of the step.
        ASSERT_TRUE(GPathfindManager.GetClosestAccessiblePosition(data, Vec3(1.0f, 1.0f, 0.0f), Vec3(1.2f, 1.0f, 0.0f),
                                                                  5.0f, 0.0f, 1.0f, out));
        EXPECT_EQ(out, Vec3(1.0f, 1.0f, 0.0f)) << seed;
    }
}

TEST(AccessiblePoints, PickDirectionOnOpenFloorStepsOneUnit)
{
    SAccessibleOpenWorld world;
    CPathfindData data;
    // One of the grid's nodes, well away from the edges, so a step in any direction stays on the
    // mesh and the node is what the distance is measured from.
    const Vec3 node(10.5f, 10.5f, 0.0f);
    std::vector<Vec3> seen;
    for (int seed : {1, 2, 3, 4, 5, 6, 7, 8})
    {
        GRand.RandomInit(seed);
        Vec3 out = AccessibleUnwritten;
        ASSERT_TRUE(
            GPathfindManager.GetClosestAccessiblePosition(data, Vec3(2.5f, 2.5f, 0.0f), node, 5.0f, 0.0f, 1.0f, out));
        EXPECT_NEAR(AccessibleHorizontal(out, node), 1.0f, 1e-5f) << seed;
        EXPECT_EQ(out.z, 0.0f);
        // The line is tested with the agent's own radius and flags: the step has to be walkable
        // for this agent, not just open to a thin line.
        EXPECT_TRUE(GPathfindManager.TestLine(node, out, data.m_radius, data.m_testFlags, 0));
        seen.push_back(out);
    }
    bool varied = false;
    for (const Vec3& p : seen)
        varied |= !(p == seen.front());
    EXPECT_TRUE(varied);
}

// The spread form scatters the target within spread × the horizontal
// distance, the same way for the same seed.
TEST(AccessiblePoints, SpreadScattersTheTargetWithAGivenSeed)
{
    SAccessibleOpenWorld world;
    CPathfindData data;
    const Vec3 from(10.0f, 1.0f, 0.0f);
    // The target is 10 units from the start, so a spread of 0.3 scatters it by up to 3 units.
    const Vec3 target(10.0f, 11.0f, 0.0f);
    std::vector<Vec3> seen;
    for (int seed : {1, 2, 3, 4, 5, 6})
    {
        GRand.RandomInit(seed);
        Vec3 out = AccessibleUnwritten;
        ASSERT_TRUE(GPathfindManager.GetClosestAccessiblePosition(data, from, target, 5.0f, 0.3f, 0.0f, out));
        // The 0.75 allows for moving from the scattered point to a node: in a grid of spacing 1
        // the nearest node is at most 0.707 away.
        EXPECT_LE(AccessibleHorizontal(out, target), 3.0f + 0.75f) << seed;
        // GRand has moved on during the first call, so it has to be seeded again for the second to
        // draw the same numbers.
        GRand.RandomInit(seed);
        Vec3 again = AccessibleUnwritten;
        ASSERT_TRUE(GPathfindManager.GetClosestAccessiblePosition(data, from, target, 5.0f, 0.3f, 0.0f, again));
        EXPECT_EQ(out, again);
        seen.push_back(out);
    }
    bool varied = false;
    // More than half a unit apart, so rounding differences cannot pass for scatter.
    for (const Vec3& p : seen)
        varied |= AccessibleHorizontal(p, seen.front()) > 0.5f;
    EXPECT_TRUE(varied);

    // No spread: the target itself is reachable.
    Vec3 out = AccessibleUnwritten;
    ASSERT_TRUE(GPathfindManager.GetClosestAccessiblePosition(data, from, target, 5.0f, 0.0f, 0.0f, out));
    // The target is on a cell corner, 0.707 from the four nodes around it, so the limit holds for
    // both the target itself and one of those nodes.
    EXPECT_LE(AccessibleHorizontal(out, target), 0.75f);
}

// The nearest node of the agent's graph, whatever its flags or region.
TEST(AccessiblePoints, ClosestPathPointIgnoresFiltersButNotTheBound)
{
    SAccessibleWorld world(NavmeshWriter::MakePlane(10, 10, 1.0f, 0.0f));
    world.Node({2.0f, 2.0f, 0.0f});
    // The closest node to two of the positions below. An answer of (5, 5) therefore shows that
    // neither its flags nor its region kept it out.
    world.Node({5.0f, 5.0f, 0.0f}, 0, 0x1); // forbidden flags, own region
    world.Finish();
    CPathfindData data;
    const struct
    {
        Vec3 position;
        float maxDistance;
        bool ok;
        Vec3 expected;
    } cases[] = {
        {{5.5f, 5.0f, 0.0f}, 1.0f, true, {5.0f, 5.0f, 0.0f}},
        {{2.5f, 2.0f, 0.0f}, 1.0f, true, {2.0f, 2.0f, 0.0f}},
        {{8.0f, 8.0f, 0.0f}, 1.0f, false, {}},
        {{20.0f, 20.0f, 3.0f}, 100.0f, true, {5.0f, 5.0f, 0.0f}}, // off the mesh
    };
    // From (8, 8) the nearest node is 4.24 away, beyond the bound of 1. The position (20, 20, 3)
    // is off the mesh and above it but within 100 of a node, so the mesh plays no part in this
    // query.
    for (const auto& tc : cases)
    {
        Vec3 out = AccessibleUnwritten;
        ASSERT_EQ(GPathfindManager.GetClosestPathPoint(data, tc.position, tc.maxDistance, out), tc.ok) << tc.position.x;
        EXPECT_EQ(out, tc.ok ? tc.expected : AccessibleUnwritten);
    }
}

TEST(AccessiblePoints, IsOnNavgraphNeedsTheMeshAndANearbyNode)
{
    // The nodes fill only the corner up to (2.5, 2.5) of a plane 40 units long, so a position can
    // be on the mesh and still be far from the graph. From (15, 5) the nearest node is 12.7 away,
    // from (35, 5) it is 32.6.
    SAccessibleWorld world(NavmeshWriter::MakePlane(40, 10, 1.0f, 0.0f));
    world.Grid(Vec3(0.5f, 0.5f, 0.0f), 3, 3, 1.0f);
    world.Finish();
    CPathfindData data;
    const struct
    {
        Vec3 position;
        bool on;
    } cases[] = {
        {{1.0f, 1.0f, 0.0f}, true},   {{15.0f, 5.0f, 0.0f}, true}, // within 20 of a node
        {{35.0f, 5.0f, 0.0f}, false},                              // over 20 from every node
        {{-5.0f, 1.0f, 0.0f}, false},                              // off the mesh
        {{1.0f, 0.2f, 0.0f}, false},                               // the agent's disc crosses the edge
    };
    for (const auto& tc : cases)
        EXPECT_EQ(GPathfindManager.IsOnNavgraph(data, tc.position), tc.on) << tc.position.x << " " << tc.position.y;
}

TEST(AccessiblePoints, WalkablePointIsANodeOfTheLastGraph)
{
    {
        // The inner blocks end each world before the next one is made, so the manager gets its
        // previous area back in between.
        SAccessibleWorld noGraphs(NavmeshWriter::MakePlane(4, 4, 1.0f, 0.0f), {});
        // With no graph, or a graph without nodes, the answer is the zero vector and not an error.
        EXPECT_EQ(GPathfindManager.Debug_GetWalkablePoint(), Vec3(0.0f, 0.0f, 0.0f));
    }
    {
        SAccessibleWorld emptyGraph(NavmeshWriter::MakePlane(4, 4, 1.0f, 0.0f));
        emptyGraph.Finish();
        EXPECT_EQ(GPathfindManager.Debug_GetWalkablePoint(), Vec3(0.0f, 0.0f, 0.0f));
    }
    SAccessibleWorld world(NavmeshWriter::MakePlane(4, 4, 1.0f, 0.0f), {0.5f, 1.0f});
    // Graph 0 gets a node at a position that graph 1 lacks, so looking the answer up in graph 1
    // shows which graph it came from.
    world.Node({0.5f, 0.5f, 0.0f}, 0);
    world.Grid(Vec3(1.5f, 1.5f, 0.0f), 2, 2, 1.0f, 1);
    world.Finish();
    for (int seed : {1, 2, 3, 4})
    {
        GRand.RandomInit(seed);
        EXPECT_TRUE(world.IsNode(GPathfindManager.Debug_GetWalkablePoint(), 1)) << seed;
    }
}

// Every graph query fails on an area without graphs.
TEST(AccessiblePoints, QueriesFailWithoutGraphs)
{
    // The mesh itself is complete and both points are on it, which leaves the missing graphs as
    // the reason for each failure.
    SAccessibleWorld world(NavmeshWriter::MakePlane(10, 10, 1.0f, 0.0f), {});
    CPathfindData data;
    CPathfindManager& m = GPathfindManager;
    const Vec3 a(2.0f, 2.0f, 0.0f);
    const Vec3 b(6.0f, 6.0f, 0.0f);
    SAccessibleAcceptor acceptor([](const Vec3&) { return true; });
    // One output is shared by all the calls, so a single check at the end covers them together.
    Vec3 out = AccessibleUnwritten;
    GRand.RandomInit(1);
    EXPECT_FALSE(m.GetDistantAccessiblePointInRangeCloseTo(data, a, 2.0f, b, 2.0f, out, -1.0f));
    EXPECT_FALSE(m.GetRandomAccessiblePointNotVisibleFrom(data, a, b, 0.0f, 5.0f, out));
    EXPECT_FALSE(m.GetRandomAccessiblePointInRange(data, a, b, 3.0f, out, &acceptor));
    EXPECT_FALSE(m.GetClosestAccessiblePosition(data, a, b, 5.0f, out, false));
    EXPECT_FALSE(m.GetClosestAccessiblePosition(data, a, b, 5.0f, 0.5f, 1.0f, out));
    EXPECT_FALSE(m.GetClosestPathPoint(data, a, 5.0f, out));
    EXPECT_FALSE(m.IsOnNavgraph(data, a));
    EXPECT_EQ(out, AccessibleUnwritten);
}
