// Building waypoint graphs from navigation meshes: the initial graph, node
// relocation, link splitting, the placement test, the rubber band and the
// merging of nearby nodes, over the navigation mesh writer's shapes.

#include "src/pathlib/NavigationGraph.h"

#include "core/log/Log.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/GenerationInput.h"
#include "tests/src/pathlib/PathlibTestAreas.h"
#include "tests/support/WarningLog.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using PathLib::CAreaDescription;
using PathLib::CNavigationGraph;
using PathLib::CPathLink;
using PathLib::CPathNode;

namespace
{

// The argument order is fixed: the format must open with a floating-point conversion and may
// follow it with up to four %d. Arguments the format does not use are ignored, so shorter messages
// can leave c and d at their defaults. snprintf cuts the text at 511 characters instead of
// overrunning the buffer.
std::string GenerationTestFormat(const char* format, double size, int a, int b = 0, int c = 0, int d = 0)
{
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), format, size, a, b, c, d);
    return buffer;
}

// An area over one of the writer's shapes with one graph for agentSize.
struct SGenerationArea : SPathlibTestArea
{
    // The base part, and with it the area, is constructed before this member and destroyed after
    // it, so the address handed to the graph stays valid for the graph's whole life.
    CNavigationGraph graph;

    SGenerationArea(const NavmeshWriter::SShape& shape, float agentSize)
        : SPathlibTestArea(shape)
        , graph(&area, 0, 1, agentSize)
    {
    }

    // A graph built by hand: room for the given nodes and links.
    void Reserve(uint32_t nodes, uint32_t links)
    {
        // Node room is a hard limit that several tests depend on: once it is used up, a further
        // node is refused with a logged warning. Link room is not, since the link array grows when
        // a split or a bend needs more.
        graph.ReserveNodes(nodes);
        graph.ReserveLinks(links);
    }
    CPathNode* Node(const Vec3& position, uint32_t flags = 0) { return graph.CreateNode(position, flags); }
    // Indexes follow the order of creation in these tests: hand-made nodes come first, and the
    // nodes that splitting or bending adds come after them.
    CPathNode* N(uint32_t i) { return &graph.GetStaticNode(i); }

    bool LineClear(const Vec3& a, const Vec3& b)
    {
        // The area is asked directly, with the graph's own agent size and collision flags, so the
        // answer can be held against the clear marks that the graph stores on its links and nodes.
        return area.TestLine(a, b, graph.GetAgentSize(), graph.GetCollisionFlags());
    }
    bool LocationClear(const Vec3& p) { return area.TestLocation(p, graph.GetAgentSize(), graph.GetCollisionFlags()); }
};

// Follows the chain of links from start that leads to goal without turning
// back, each node of the chain having two links; the nodes met, or empty when
// the chain breaks.
std::vector<CPathNode*> GenerationTestChain(CPathNode* start, CPathNode* goal)
{
    std::vector<CPathNode*> chain{start};
    CPathNode* previous = nullptr;
    CPathNode* node = start;
    // The cap ends the walk when the links form a ring that never meets goal. The list returned
    // then has 1000 nodes, far more than the callers expect, so their size checks fail instead of
    // the test hanging.
    while (node != goal && chain.size() < 1000)
    {
        CPathNode* next = nullptr;
        // At the start previous is null, so any neighbour is accepted and the last link wins if
        // there are several. Further on, a node with two links has just one neighbour besides the
        // one left behind, whichever end of the link it is.
        for (CPathLink* link : node->GetLinks())
        {
            CPathNode* other = link->GetOther(node);
            if (other != previous)
                next = other;
        }
        // A dead end or a fork at an inner node breaks the chain. The start is exempt from the
        // count because an end of the chain has a single link, and goal is never checked since the
        // loop stops on reaching it.
        if (!next || (node != start && node->GetLinks().Count() != 2))
            return {};
        previous = node;
        node = next;
        chain.push_back(node);
    }
    return chain;
}

} // namespace

TEST(GraphGeneration, TwoTrianglesGiveCentroidNodesAndOneLinkFromHigherToLower)
{
    CWarningLog log(LOG_INFO | LOG_WARNING);
    // One cell of 4 by 4 cut into two triangles. Each centroid lies 4/3 from the nearest border,
    // well beyond the agent's 0.25, so no node has to be relocated and the positions can be
    // compared exactly.
    SGenerationArea fixture(NavmeshWriter::MakePlane(1, 1, 4.0f, 0.0f), 0.25f);
    const PathLib::CNavmesh& mesh = fixture.area.GetNavmesh();
    ASSERT_EQ(mesh.GetTriangleCount(), 2);

    EXPECT_TRUE(fixture.graph.Generate(PathlibTestInput()));

    ASSERT_EQ(fixture.graph.GetNodeCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const PathLib::CNavmesh::CTriangleVertexes& t = mesh.GetTriangles()[i];
        const Vec3* v = mesh.GetVertices();
        // The factor is a rounded constant and not a division by 3, and the components are
        // compared with EXPECT_EQ. Another way of computing the centroid could differ in the last
        // bit and fail the test.
        const Vec3 centroid = (v[t[0]] + v[t[1]] + v[t[2]]) * 0.33333334f;
        const CPathNode& node = fixture.graph.GetStaticNode(i);
        EXPECT_EQ(node.m_id, i);
        EXPECT_EQ(node.GetPosition().x, centroid.x);
        EXPECT_EQ(node.GetPosition().y, centroid.y);
        EXPECT_EQ(node.GetPosition().z, centroid.z);
        EXPECT_EQ(node.m_flags, uint32_t(PathLib::NF_CLEAR));
    }
    ASSERT_EQ(fixture.graph.GetLinkCount(), 1u);
    const CPathLink& link = fixture.graph.GetStaticLink(0);
    // The shared edge gives one link and not one from each side. It runs from the node with the
    // higher index to the lower one, so m_nodeA is node 1.
    EXPECT_EQ(link.m_nodeA, fixture.N(1));
    EXPECT_EQ(link.m_nodeB, fixture.N(0));
    EXPECT_EQ(link.m_flags, 0u);
    EXPECT_FLOAT_EQ(link.m_cost, (fixture.N(1)->GetPosition() - fixture.N(0)->GetPosition()).Length());
    EXPECT_EQ(fixture.graph.m_changeCounter, 1u);
    EXPECT_NE(fixture.graph.GetNodeFinder(), nullptr);
    // Two of the eight places are taken. The spare ones matter because later steps such as
    // splitting add their nodes to this same graph.
    EXPECT_EQ(fixture.graph.GetNodeCapacity(), 8u);
    EXPECT_GE(fixture.graph.GetLinkCapacity(), 24u);
    EXPECT_TRUE(
        log.HasLine(GenerationTestFormat("Successfully generated initial graph %f of %d waypoints.\n", 0.25, 2)));
}

TEST(GraphGeneration, GeneratedGraphOnPlaneFitsTheAgentAndIsConsistent)
{
    // The corner triangles' centroids lie closer than the agent size to the
    // border, so relocation has to move them.
    SGenerationArea fixture(NavmeshWriter::MakePlane(4, 4, 1.0f, 0.0f), 0.5f);
    fixture.graph.Generate(PathlibTestInput());
    fixture.graph.Improve();

    // 4 x 4 cells of two triangles give 32 nodes, and Improve must not have added any. The loop
    // below needs this, as it pairs node i with triangle i.
    ASSERT_EQ(fixture.graph.GetNodeCount(), 32u);
    const PathLib::CNavmesh& mesh = fixture.area.GetNavmesh();
    uint32_t moved = 0;
    for (uint32_t i = 0; i < fixture.graph.GetNodeCount(); ++i)
    {
        const CPathNode& node = fixture.graph.GetStaticNode(i);
        const PathLib::CNavmesh::CTriangleVertexes& t = mesh.GetTriangles()[i];
        const Vec3* v = mesh.GetVertices();
        const Vec3 centroid = (v[t[0]] + v[t[1]] + v[t[2]]) * 0.33333334f;
        const float shift = (node.GetPosition() - centroid).Length();
        moved += shift > 0.0f;
        // The bound is the same distance of 10 past which CanMoveNode refuses a target.
        EXPECT_LE(shift, 10.0f) << i;
        EXPECT_TRUE(fixture.LocationClear(node.GetPosition())) << i;
        EXPECT_TRUE(node.m_flags & PathLib::NF_CLEAR) << i;
    }
    EXPECT_GT(moved, 0u);
    for (uint32_t i = 0; i < fixture.graph.GetLinkCount(); ++i)
    {
        // Both sides are checked: the mark the graph has set on the link, and the line itself as
        // the area sees it between the final node positions.
        const CPathLink& link = fixture.graph.GetStaticLink(i);
        EXPECT_TRUE(link.m_flags & PathLib::LF_CLEAR) << i;
        EXPECT_TRUE(fixture.LineClear(link.m_nodeA->GetPosition(), link.m_nodeB->GetPosition())) << i;
    }
    EXPECT_TRUE(fixture.graph.Debug_CheckConsistency());
}

TEST(GraphGeneration, GenerationThroughTheAreaGivesConsistentGraphsAroundAHole)
{
    CAreaDescription area;
    NavmeshWriter::ApplyShape(NavmeshWriter::MakePlaneWithHole(10, 10, 1.0f, 0.0f, 4, 4), area.GetNavmesh());
    const float sizes[] = {0.25f, 0.5f};
    // Graph g takes its agent size from sizes[g]. Both graphs are built over the one mesh, so the
    // loop also shows that generating the second works after the first has been generated and
    // improved.
    area.InitializeNavigationGraphs(2, sizes);
    for (uint32_t g = 0; g < 2; ++g)
    {
        CNavigationGraph& graph = *area.GetGraph(g);
        graph.Generate(PathlibTestInput());
        graph.Improve();
        EXPECT_GT(graph.GetNodeCount(), 0u);
        EXPECT_TRUE(graph.Debug_CheckConsistency()) << g;
    }
}

namespace
{
// A link between two hand-made nodes, revised: how many nodes splitting
// added, and the link then joins the last of them and node B.
struct SGenerationSplitCase
{
    // Position of node B. Node A is fixed at (2.25, 2.5) by the test, so this alone sets the
    // length of the link.
    Vec3 m_b;
    uint32_t m_newNodes;
};
} // namespace

class GraphGenerationSplit : public testing::TestWithParam<SGenerationSplitCase>
{
};

// A link longer than 10 is cut into the smallest number of equal pieces that are at most 10 long.
// For 25 that is three pieces of 8.33 with two new nodes, at x = 10.58 and x = 18.92.
TEST_P(GraphGenerationSplit, LongLinksSplitIntoEqualPieces)
{
    const SGenerationSplitCase& split = GetParam();
    SGenerationArea fixture(NavmeshWriter::MakePlane(40, 40, 1.0f, 0.0f), 0.5f);
    // One link of room: splitting grows the link array while it works.
    fixture.Reserve(10, 1);
    const Vec3 a(2.25f, 2.5f, 0.0f);
    CPathNode* nodeA = fixture.Node(a, PathLib::NF_CLEAR);
    CPathNode* nodeB = fixture.Node(split.m_b, PathLib::NF_CLEAR);
    fixture.graph.ConnectNodes(nodeA, nodeB, 0);

    fixture.graph.GlobalFlagsRevision();

    ASSERT_EQ(fixture.graph.GetNodeCount(), 2 + split.m_newNodes);
    // Each node put into the link also adds one link, so both counts grow by the same number.
    ASSERT_EQ(fixture.graph.GetLinkCount(), 1 + split.m_newNodes);
    const std::vector<CPathNode*> chain = GenerationTestChain(nodeA, nodeB);
    ASSERT_EQ(chain.size(), 2 + split.m_newNodes);
    const float pieces = float(split.m_newNodes + 1);
    for (uint32_t h = 1; h <= split.m_newNodes; ++h)
    {
        const Vec3 expected = a + (split.m_b - a) * (float(h) / pieces);
        // New nodes are created in order from A to B. They follow the two hand-made nodes, so the
        // first one has index 2.
        EXPECT_EQ(chain[h], fixture.N(1 + h));
        EXPECT_NEAR(chain[h]->GetPosition().x, expected.x, 1e-4f);
        EXPECT_NEAR(chain[h]->GetPosition().y, expected.y, 1e-4f);
        EXPECT_NEAR(chain[h]->GetPosition().z, 0.0f, 1e-4f);
    }
    const CPathLink& original = fixture.graph.GetStaticLink(0);
    // The original link is not removed but shortened from its A end: it becomes the last piece,
    // and the new links fill the way from node A up to it.
    EXPECT_EQ(original.m_nodeA, chain[chain.size() - 2]);
    EXPECT_EQ(original.m_nodeB, nodeB);
    for (uint32_t i = 0; i < fixture.graph.GetLinkCount(); ++i)
    {
        const CPathLink& link = fixture.graph.GetStaticLink(i);
        EXPECT_LE(link.m_cost, 10.0f);
        EXPECT_FLOAT_EQ(link.m_cost, (link.m_nodeA->GetPosition() - link.m_nodeB->GetPosition()).Length());
    }
    EXPECT_TRUE(fixture.graph.Debug_CheckConsistency());
}

// The cases sit on both sides of the limit of 10. A length of exactly 10 stays whole, both along
// an axis and on a slant, while 10.5 becomes two pieces of 5.25 and 42.4 becomes five of about
// 8.49.
INSTANTIATE_TEST_SUITE_P(Lengths, GraphGenerationSplit,
                         testing::Values(SGenerationSplitCase{Vec3(27.25f, 2.5f, 0.0f), 2},    // 25: three pieces
                                         SGenerationSplitCase{Vec3(12.25f, 2.5f, 0.0f), 0},    // exactly 10
                                         SGenerationSplitCase{Vec3(8.25f, 10.5f, 0.0f), 0},    // 6, 8: exactly 10
                                         SGenerationSplitCase{Vec3(12.75f, 2.5f, 0.0f), 1},    // 10.5
                                         SGenerationSplitCase{Vec3(32.25f, 32.5f, 0.0f), 4})); // 42.4: five

TEST(GraphGeneration, SplittingWithoutNodeRoomWarnsAndKeepsTheRestInOnePiece)
{
    CWarningLog log(LOG_INFO | LOG_WARNING);
    SGenerationArea fixture(NavmeshWriter::MakePlane(40, 40, 1.0f, 0.0f), 0.5f);
    // A length of 25 calls for two new nodes, but after the two ends there is room for only one
    // more.
    fixture.Reserve(3, 4);
    CPathNode* nodeA = fixture.Node(Vec3(2.25f, 2.5f, 0.0f));
    CPathNode* nodeB = fixture.Node(Vec3(27.25f, 2.5f, 0.0f));
    fixture.graph.ConnectNodes(nodeA, nodeB, 0);

    fixture.graph.GlobalFlagsRevision();

    ASSERT_EQ(fixture.graph.GetNodeCount(), 3u);
    // Once from each end: the rest is still longer than 10 when node B meets it.
    EXPECT_EQ(log.Count("PathLib - cannot add node. Increase node buffer, and re-run generation!!!\n"), 2);
    const std::vector<CPathNode*> chain = GenerationTestChain(nodeA, nodeB);
    ASSERT_EQ(chain.size(), 3u);
    // The one node that fits stands at a third of the way, x = 10.58, and not in the middle: the
    // spacing comes from the three pieces wanted, not from the room left. The remaining piece is
    // 16.67 long.
    EXPECT_NEAR(chain[1]->GetPosition().x, 2.25f + 25.0f / 3.0f, 1e-4f);
    EXPECT_EQ(fixture.graph.GetStaticLink(0).m_nodeA, chain[1]);
    EXPECT_TRUE(fixture.graph.Debug_CheckConsistency());
}

namespace
{
// CanMoveNode for a node at (5, 5), with or without a link to (5, 15) that
// passes west of the hole in [10, 11] x [10, 11].
struct SGenerationMoveCase
{
    const char* m_name;
    Vec3 m_target;
    // Adds the link to (5, 15), so that the move must also keep that link's line free and not just
    // the way from the old position to the new one.
    bool m_linked;
    bool m_expected;
};
} // namespace

class GraphGenerationCanMove : public testing::TestWithParam<SGenerationMoveCase>
{
};

TEST_P(GraphGenerationCanMove, RefusesFarTargetsAndBlockedLines)
{
    const SGenerationMoveCase& move = GetParam();
    SGenerationArea fixture(NavmeshWriter::MakePlaneWithHole(20, 20, 1.0f, 0.0f, 10, 10), 0.5f);
    fixture.Reserve(2, 1);
    CPathNode* node = fixture.Node(Vec3(5.0f, 5.0f, 0.0f));
    CPathNode* other = fixture.Node(Vec3(5.0f, 15.0f, 0.0f));
    if (move.m_linked)
        fixture.graph.ConnectNodes(node, other, 0);

    // The node is created without NF_CLEAR, so its lines are tested as for a point and the agent
    // size of the graph plays no part here.
    EXPECT_EQ(fixture.graph.CanMoveNode(node, move.m_target), move.m_expected) << move.m_name;
    // An explicit origin stands for the node's position.
    const Vec3 origin(5.0f, 5.0f, 0.0f);
    EXPECT_EQ(fixture.graph.CanMoveNode(node, move.m_target, &origin), move.m_expected) << move.m_name;
}

INSTANTIATE_TEST_SUITE_P(
    Targets, GraphGenerationCanMove,
    testing::Values(SGenerationMoveCase{"10.01 away", Vec3(15.01f, 5.0f, 0.0f), false, false},
                    SGenerationMoveCase{"10 away", Vec3(15.0f, 5.0f, 0.0f), false, true},
                    SGenerationMoveCase{"straight above", Vec3(5.0f, 5.0f, 0.75f), false, true},
                    SGenerationMoveCase{"across the hole", Vec3(14.0f, 14.0f, 0.0f), false, false},
                    SGenerationMoveCase{"link crosses the hole", Vec3(14.0f, 8.0f, 0.0f), true, false},
                    SGenerationMoveCase{"unlinked, same target", Vec3(14.0f, 8.0f, 0.0f), false, true}));

TEST(GraphGeneration, CanMoveNodeUsesTheAgentSizeForClearElements)
{
    // The line from (5, 5) to (5, 9.8) passes 0.2 from the hole's corner
    // column: clear for a point, not for the agent.
    SGenerationArea fixture(NavmeshWriter::MakePlaneWithHole(20, 20, 1.0f, 0.0f, 5, 10), 0.5f);
    fixture.Reserve(1, 0);
    CPathNode* node = fixture.Node(Vec3(4.8f, 5.0f, 0.0f));
    const Vec3 target(4.8f, 9.8f, 0.0f);
    EXPECT_TRUE(fixture.graph.CanMoveNode(node, target));
    // The flag is the only difference between the two calls. The end of the move is about 0.28
    // from the hole's corner at (5, 10), which is less than the agent's 0.5, so a node already
    // marked clear may not go there.
    node->m_flags |= PathLib::NF_CLEAR;
    EXPECT_FALSE(fixture.graph.CanMoveNode(node, target));
}

// ImproveLink beside the hole in [4, 5] x [4, 5] for an agent of 0.5.
TEST(GraphGeneration, ImproveLinkBendsAroundObstaclesWithinTheLimit)
{
    SGenerationArea fixture(NavmeshWriter::MakePlaneWithHole(10, 10, 1.0f, 0.0f, 4, 4), 0.5f);
    TDynArray<Vec3> points;

    // Nothing within the agent size: accepted as it is.
    EXPECT_TRUE(fixture.graph.ImproveLink(Vec3(1.0f, 2.0f, 0.0f), Vec3(8.0f, 2.0f, 0.0f), points));
    EXPECT_TRUE(points.Empty());

    // Through the hole: the segment touches the wall.
    EXPECT_FALSE(fixture.graph.ImproveLink(Vec3(2.0f, 4.5f, 0.0f), Vec3(8.0f, 4.5f, 0.0f), points));

    // Passing 0.2 below the hole: bent into clear pieces, in order.
    const Vec3 from(2.0f, 3.8f, 0.0f);
    const Vec3 to(8.0f, 3.8f, 0.0f);
    // ImproveLink appends to the list it is given, so the list is emptied before its points are
    // examined.
    points.Clear();
    ASSERT_TRUE(fixture.graph.ImproveLink(from, to, points));
    ASSERT_FALSE(points.Empty());
    Vec3 previous = from;
    for (const Vec3& point : points)
    {
        // The strict comparison also shows that the starting point itself is not in the list and
        // that no point is repeated or placed backwards.
        EXPECT_GT(point.x, previous.x);
        EXPECT_TRUE(fixture.LocationClear(point));
        EXPECT_TRUE(fixture.LineClear(previous, point));
        previous = point;
    }
    // The last piece, from the final point to the end of the link, has to be clear as well. The
    // loop only covers the pieces that end in a point.
    EXPECT_TRUE(fixture.LineClear(previous, to));

    // The limit counts the points already in the list.
    const uint32_t needed = points.Count();
    TDynArray<Vec3> full;
    // Fills the list so that the new points bring it to exactly 128, which is still accepted. If 3
    // points were needed, 125 fillers go in here and 126 in the second loop, where the total of
    // 129 is refused.
    for (uint32_t i = 0; i + needed < 128; ++i)
        full.PushBack(Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(fixture.graph.ImproveLink(from, to, full));
    EXPECT_EQ(full.Count(), 128u);
    full.Clear();
    for (uint32_t i = 0; i + needed < 129; ++i)
        full.PushBack(Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(fixture.graph.ImproveLink(from, to, full));
}

TEST(GraphGeneration, ImproveBendsALinkPastAHoleIntoClearPieces)
{
    CWarningLog log(LOG_INFO | LOG_WARNING);
    SGenerationArea fixture(NavmeshWriter::MakePlaneWithHole(10, 10, 1.0f, 0.0f, 4, 4), 0.5f);
    // One link of room: bending grows the link array while it works.
    fixture.Reserve(20, 1);
    CPathNode* nodeA = fixture.Node(Vec3(2.0f, 3.8f, 0.0f));
    CPathNode* nodeB = fixture.Node(Vec3(8.0f, 3.8f, 0.0f));
    fixture.graph.ConnectNodes(nodeA, nodeB, 0);
    fixture.graph.ComputeNodeFinder();
    const uint32_t counter = fixture.graph.m_changeCounter;

    fixture.graph.Improve();

    // The two hand-made nodes are taken off, leaving the points of the bend. A chain with that
    // many inner nodes has one link more than it has inner nodes.
    const uint32_t added = fixture.graph.GetNodeCount() - 2;
    EXPECT_GT(added, 0u);
    EXPECT_EQ(fixture.graph.GetLinkCount(), added + 1);
    nodeA = fixture.N(0);
    nodeB = fixture.N(1);
    const std::vector<CPathNode*> chain = GenerationTestChain(nodeA, nodeB);
    ASSERT_EQ(chain.size(), added + 2);
    // The two ends were created without flags, so this also checks that a successful bend marks
    // them and not only the nodes it adds.
    for (CPathNode* node : chain)
        EXPECT_TRUE(node->m_flags & PathLib::NF_CLEAR);
    for (uint32_t i = 0; i < fixture.graph.GetLinkCount(); ++i)
    {
        const CPathLink& link = fixture.graph.GetStaticLink(i);
        EXPECT_EQ(link.m_flags, uint32_t(PathLib::LF_CLEAR));
        EXPECT_TRUE(fixture.LineClear(link.m_nodeA->GetPosition(), link.m_nodeB->GetPosition()));
    }
    EXPECT_EQ(fixture.graph.GetStaticLink(0).m_nodeB, nodeB);
    // The counter goes up once for the whole pass, however many nodes and links the bend has
    // added.
    EXPECT_EQ(fixture.graph.m_changeCounter, counter + 1);
    EXPECT_TRUE(fixture.graph.Debug_CheckConsistency());
    EXPECT_TRUE(log.HasLine(GenerationTestFormat(
        "Rubber band improvement algorithm for graph %f improved %d links, and failed with %d. Current graph "
        "count: %d nodes and %d links.\n",
        0.5, 1, 0, int(fixture.graph.GetNodeCount()), int(fixture.graph.GetLinkCount()))));
}

namespace
{
// A strip 5 cells high with square holes in its second and fourth rows, the
// upper ones halfway between the lower ones: a line at y = 2.5 passes 0.5
// from every hole, so an agent of 0.75 has to weave past each of them.
NavmeshWriter::SShape GenerationTestHoleRows(uint32_t pairs)
{
    // Each pair of holes takes six columns and three more close the strip, so 21 pairs make it 129
    // cells wide.
    const uint32_t cellsX = 6 * pairs + 3;
    NavmeshWriter::SShape shape = NavmeshWriter::MakePlane(cellsX, 5, 1.0f, 0.0f);
    std::vector<uint32_t> cells;
    for (uint32_t k = 0; k < pairs; ++k)
    {
        // A cell's index is its row times the width plus its column. With one pair the strip is 9
        // wide and the holes are cells 1 * 9 + 2 = 11 and 3 * 9 + 5 = 32.
        cells.push_back(1 * cellsX + 6 * k + 2);
        cells.push_back(3 * cellsX + 6 * k + 5);
    }
    std::sort(cells.begin(), cells.end());
    // Cells are erased from the highest index down, because an erase shifts everything behind it
    // and would spoil the indexes still to come. Cell c owns triangles 2c and 2c + 1, so cell 32
    // loses 64 and 65 before cell 11 loses 22 and 23.
    for (uint32_t i = uint32_t(cells.size()); i-- > 0;)
    {
        auto first = shape.m_triangles.begin() + 2 * cells[i];
        shape.m_triangles.erase(first, first + 2);
    }
    return shape;
}

struct SGenerationBandCase
{
    uint32_t m_pairs;
    // The number of links expected to be improved, 1 or 0. As there is a single link, it also
    // serves as a yes or no for the branch in the test.
    int m_improved;
};
} // namespace

class GraphGenerationBand : public testing::TestWithParam<SGenerationBandCase>
{
};

TEST_P(GraphGenerationBand, BandsOfMoreThan128PointsFail)
{
    const SGenerationBandCase& band = GetParam();
    CWarningLog log(LOG_INFO | LOG_WARNING);
    SGenerationArea fixture(GenerationTestHoleRows(band.m_pairs), 0.75f);
    // 300 places are plenty for a band of 128 points, so a failure here comes from the limit on
    // points and not from a lack of node room.
    fixture.Reserve(300, 1);
    const float length = float(6 * band.m_pairs + 3);
    // Both ends keep 0.8 from the short borders, just over the agent's 0.75. If the agent could
    // not stand at an end, Improve would skip the link and count neither a success nor a failure.
    CPathNode* nodeA = fixture.Node(Vec3(0.8f, 2.5f, 0.0f));
    CPathNode* nodeB = fixture.Node(Vec3(length - 0.8f, 2.5f, 0.0f));
    fixture.graph.ConnectNodes(nodeA, nodeB, 0);

    fixture.graph.Improve();

    const int failed = 1 - band.m_improved;
    EXPECT_EQ(log.Count("improved " + std::to_string(band.m_improved) + " links, and failed with " +
                        std::to_string(failed) + "."),
              1);
    if (band.m_improved)
    {
        // Just under the limit: 127 points.
        EXPECT_EQ(fixture.graph.GetNodeCount(), 2u + 127u);
        EXPECT_EQ(GenerationTestChain(fixture.N(0), fixture.N(1)).size(), 2u + 127u);
        EXPECT_TRUE(fixture.graph.Debug_CheckConsistency());
    }
    else
    {
        // A band that fails leaves no trace: no points are turned into nodes and the link keeps
        // its old ends and flags.
        EXPECT_EQ(fixture.graph.GetNodeCount(), 2u);
        EXPECT_EQ(fixture.graph.GetLinkCount(), 1u);
        EXPECT_EQ(fixture.graph.GetStaticLink(0).m_flags, 0u);
    }
}

// 21 pairs are 42 holes and take 127 points, about three for each hole. The two further holes of
// the second case carry the band past 128.
INSTANTIATE_TEST_SUITE_P(HoleRows, GraphGenerationBand,
                         testing::Values(SGenerationBandCase{21, 1}, SGenerationBandCase{22, 0}));

TEST(GraphGeneration, ImproveCountsFailuresAndSkipsUnplaceableEnds)
{
    CWarningLog log(LOG_INFO | LOG_WARNING);
    SGenerationArea fixture(NavmeshWriter::MakePlaneWithHole(10, 10, 1.0f, 0.0f, 4, 4), 0.5f);
    fixture.Reserve(10, 10);
    // Through the hole: fails.
    fixture.graph.ConnectNodes(fixture.Node(Vec3(2.0f, 4.5f, 0.0f)), fixture.Node(Vec3(8.0f, 4.5f, 0.0f)), 0);
    // An end too close to the border for the agent: skipped.
    fixture.graph.ConnectNodes(fixture.Node(Vec3(0.2f, 8.0f, 0.0f)), fixture.Node(Vec3(3.0f, 8.0f, 0.0f)), 0);
    // Already clear: skipped.
    fixture.graph.ConnectNodes(fixture.Node(Vec3(6.0f, 7.0f, 0.0f)), fixture.Node(Vec3(8.0f, 7.0f, 0.0f)),
                               PathLib::LF_CLEAR);
    // Taken after the graph is built by hand, so the comparison below covers Improve alone.
    const uint32_t counter = fixture.graph.m_changeCounter;

    fixture.graph.Improve();

    EXPECT_EQ(fixture.graph.GetNodeCount(), 6u);
    EXPECT_EQ(fixture.graph.GetLinkCount(), 3u);
    EXPECT_EQ(fixture.graph.GetStaticLink(0).m_flags, 0u);
    EXPECT_EQ(fixture.graph.GetStaticLink(1).m_flags, 0u);
    // The counter stays put because no link was improved. The message below counts one failure
    // only: the two skipped links appear in neither number.
    EXPECT_EQ(fixture.graph.m_changeCounter, counter);
    EXPECT_TRUE(log.HasLine(GenerationTestFormat(
        "Rubber band improvement algorithm for graph %f improved %d links, and failed with %d. Current graph "
        "count: %d nodes and %d links.\n",
        0.5, 0, 1, 6, 3)));
}

TEST(GraphGeneration, ImproveWithoutNodeRoomFailsAndPlacesNothing)
{
    CWarningLog log(LOG_INFO | LOG_WARNING);
    SGenerationArea fixture(NavmeshWriter::MakePlaneWithHole(10, 10, 1.0f, 0.0f, 4, 4), 0.5f);
    // The geometry is that of the bend that succeeds when there is room. Here both places are
    // taken by the ends, so the lack of node room is the only cause of failure.
    fixture.Reserve(2, 1);
    CPathNode* nodeA = fixture.Node(Vec3(2.0f, 3.8f, 0.0f));
    CPathNode* nodeB = fixture.Node(Vec3(8.0f, 3.8f, 0.0f));
    fixture.graph.ConnectNodes(nodeA, nodeB, 0);

    fixture.graph.Improve();

    EXPECT_EQ(fixture.graph.GetNodeCount(), 2u);
    EXPECT_EQ(fixture.graph.GetLinkCount(), 1u);
    EXPECT_EQ(fixture.graph.GetStaticLink(0).m_flags, 0u);
    // The ends are not marked clear either, as their marks come with a successful bend.
    EXPECT_EQ(nodeA->m_flags, 0u);
    // One warning for a bend that needs at least one node: the first refusal ends the attempt.
    EXPECT_EQ(log.Count("PathLib - cannot add node. Increase node buffer, and re-run generation!!!\n"), 1);
    EXPECT_EQ(log.Count("improved 0 links, and failed with 1."), 1);
}

TEST(GraphGeneration, OptimizeWithNothingToMergeChangesNothing)
{
    CWarningLog log(LOG_INFO | LOG_WARNING);
    SGenerationArea fixture(NavmeshWriter::MakePlane(40, 2, 1.0f, 0.0f), 0.5f);
    fixture.Reserve(3, 2);
    // The nodes stand 11 apart in the middle of a strip 2 wide, which is too far for Optimize to
    // merge any of them.
    fixture.Node(Vec3(1.0f, 1.0f, 0.0f), PathLib::NF_CLEAR);
    fixture.Node(Vec3(12.0f, 1.0f, 0.0f), PathLib::NF_CLEAR);
    fixture.Node(Vec3(23.0f, 1.0f, 0.0f), PathLib::NF_CLEAR);
    fixture.graph.ConnectNodes(fixture.N(1), fixture.N(0), PathLib::LF_CLEAR);
    fixture.graph.ConnectNodes(fixture.N(2), fixture.N(1), PathLib::LF_CLEAR);
    const uint32_t counter = fixture.graph.m_changeCounter;

    fixture.graph.Optimize();

    EXPECT_EQ(fixture.graph.GetNodeCount(), 3u);
    EXPECT_EQ(fixture.graph.GetLinkCount(), 2u);
    EXPECT_EQ(fixture.N(1)->GetPosition().x, 12.0f);
    // Comparing the whole flag word also shows that no deletion or move mark is left behind.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(fixture.N(i)->m_flags, uint32_t(PathLib::NF_CLEAR));
    EXPECT_EQ(fixture.graph.m_changeCounter, counter);
    EXPECT_TRUE(log.HasLine(
        GenerationTestFormat("Optimalization process couldn't influence graph of %f having %d waypoints.\n", 0.5, 3)));
}

TEST(GraphGeneration, OptimizeMergesNodesOnAPlane)
{
    SGenerationArea fixture(NavmeshWriter::MakePlane(6, 6, 1.0f, 0.0f), 0.5f);
    fixture.graph.Generate(PathlibTestInput());
    fixture.graph.Improve();
    // Read after Improve, which may itself add nodes, so that the drop is due to Optimize alone.
    const uint32_t before = fixture.graph.GetNodeCount();
    const uint32_t counter = fixture.graph.m_changeCounter;
    CWarningLog log(LOG_INFO | LOG_WARNING);

    fixture.graph.Optimize();

    const uint32_t after = fixture.graph.GetNodeCount();
    EXPECT_LT(after, before);
    EXPECT_GT(after, 0u);
    EXPECT_EQ(fixture.graph.m_changeCounter, counter + 1);
    for (uint32_t i = 0; i < after; ++i)
    {
        const CPathNode& node = fixture.graph.GetStaticNode(i);
        // Both marks belong to the merging itself and have to be gone from each surviving node
        // when Optimize returns.
        EXPECT_EQ(node.m_flags & (PathLib::NF_MARKED_FOR_DELETION | PathLib::NF_MOVED), 0u);
        // The agent size is not passed here, unlike in LocationClear. A merged node is only asked
        // to stand on the mesh, not to leave room for the agent.
        EXPECT_TRUE(fixture.area.TestLocation(node.GetPosition(), 0u));
    }
    for (uint32_t i = 0; i < fixture.graph.GetLinkCount(); ++i)
    {
        const CPathLink& link = fixture.graph.GetStaticLink(i);
        // Merging moves nodes, so a cost kept from before would no longer match the distance
        // between the ends.
        EXPECT_FLOAT_EQ(link.m_cost, (link.m_nodeA->GetPosition() - link.m_nodeB->GetPosition()).Length());
    }
    EXPECT_TRUE(fixture.graph.Debug_CheckConsistency());
    EXPECT_TRUE(log.HasLine(GenerationTestFormat(
        "Optimalization process decreased waypoints count of %f from %d to %d.\n", 0.5, int(before), int(after))));
}
