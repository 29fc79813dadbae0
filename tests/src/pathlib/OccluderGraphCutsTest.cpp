#include "src/pathlib/Occluder.h"

#include "core/math/Geometry2D.h"
#include "core/math/polygons/Polygon2D.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/NodeFinder.h"
#include "src/pathlib/NodeSet.h"
#include "tests/src/pathlib/PathlibTestAreas.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using PathLib::CDynamicOccluder;
using PathLib::CNavigationGraph;
using PathLib::CNodeSet;
using PathLib::COccludersMap;
using PathLib::CPathLink;
using PathLib::CPathNode;
using PathLib::CPersistantOccluder;

namespace
{

constexpr float CutsTestRadius = 0.5f;
constexpr float CutsTestTolerance = 1e-4f;

// A 20 × 20 plane of unit cells (or the given mesh) with one graph of agent
// radius 0.5, and the occluders map laid out over it.
struct SCutsArea : SPathlibTestArea
{
    CNavigationGraph* graph = nullptr;

    explicit SCutsArea(const NavmeshWriter::SShape& shape = NavmeshWriter::MakePlane(20, 20, 1.0f, 0.0f))
        : SPathlibTestArea(shape)
    {
        const float size = CutsTestRadius;
        area.InitializeNavigationGraphs(1, &size);
        graph = area.GetGraph(0);
        graph->ReserveNodes(400);
        graph->ReserveLinks(800);
        area.GetOccludersMap().Initialize();
    }

    COccludersMap& Map() { return area.GetOccludersMap(); }

    CPathNode* Node(float x, float y) { return graph->CreateNode(Vec3(x, y, 0.0f), PathLib::NF_CLEAR); }

    // Nodes at every whole point 1 … 19, each linked to its right and upper
    // neighbour, plus one long link across the middle and one long link
    // passing above it; all links clear.
    void Grid()
    {
        for (int y = 1; y <= 19; ++y)
            for (int x = 1; x <= 19; ++x)
                Node(float(x), float(y));
        for (int y = 1; y <= 19; ++y)
            for (int x = 1; x <= 19; ++x)
            {
                if (x < 19)
                    Link(At(x, y), At(x + 1, y));
                if (y < 19)
                    Link(At(x, y), At(x, y + 1));
            }
        Link(At(8, 10), At(13, 10));
        Link(At(8, 12), At(13, 12));
    }
    CPathNode* At(int x, int y) { return &graph->GetStaticNode(uint32_t((y - 1) * 19 + (x - 1))); }
    void Link(CPathNode* a, CPathNode* b) { graph->ConnectNodes(a, b, PathLib::LF_CLEAR); }

    // The static node at (x, y), or null.
    CPathNode* StaticAt(float x, float y)
    {
        for (uint32_t i = 0; i < graph->GetNodeCount(); ++i)
        {
            CPathNode& node = graph->GetStaticNode(i);
            if (std::fabs(node.GetPosition().x - x) < CutsTestTolerance &&
                std::fabs(node.GetPosition().y - y) < CutsTestTolerance)
                return &node;
        }
        return nullptr;
    }
    // Every link listed by the static nodes, once.
    std::vector<CPathLink*> StaticLinks()
    {
        std::vector<CPathLink*> links;
        for (uint32_t i = 0; i < graph->GetNodeCount(); ++i)
            for (CPathLink* link : graph->GetStaticNode(i).GetLinks())
                if (link->m_nodeA == &graph->GetStaticNode(i))
                    links.push_back(link);
        return links;
    }
};

TDynArray<Vec2> CutsPolygon(std::initializer_list<Vec2> corners)
{
    TDynArray<Vec2> polygon;
    for (const Vec2& corner : corners)
        polygon.PushBack(corner);
    return polygon;
}

// The unit square [9.7, 10.7]², counter-clockwise from (9.7, 9.7). Within
// 0.5 of it lie the grid nodes (10, 10), (11, 10), (10, 11) and (11, 11).
TDynArray<Vec2> CutsSquare()
{
    return CutsPolygon({Vec2(9.7f, 9.7f), Vec2(10.7f, 9.7f), Vec2(10.7f, 10.7f), Vec2(9.7f, 10.7f)});
}

template <class TOccluder>
TOccluder* CutsMakeOccluder(TDynArray<Vec2> polygon, float minZ = 0.0f, float maxZ = 2.0f)
{
    TOccluder* occluder = new TOccluder();
    occluder->ComputeFromVertexes(polygon.Data(), polygon.Count(), minZ, maxZ);
    return occluder;
}

// Whether the segment a–b keeps farther than radius from the polygon, found
// straight from the geometry.
bool CutsSegmentClear(const Vec3& a, const Vec3& b, const TDynArray<Vec2>& polygon, float radius)
{
    const Vec2 p(a.x, a.y);
    const Vec2 q(b.x, b.y);
    if (Math::IsPointInPolygon2D(p, polygon) || Math::IsPointInPolygon2D(q, polygon))
        return false;
    for (uint32_t i = 0; i < polygon.Count(); ++i)
        if (Math::DistanceLineSegments2D(p, q, polygon[i], polygon[(i + 1) % polygon.Count()]) <= radius)
            return false;
    return true;
}

bool CutsNear(const Vec3& position, const Vec2& expected)
{
    return std::fabs(position.x - expected.x) < CutsTestTolerance &&
           std::fabs(position.y - expected.y) < CutsTestTolerance;
}

// What the square's corners get: the node on each corner's outer diagonal,
// 0.55·√2 from the corner, and the three nearest grid nodes it can see.
struct SCutsCorner
{
    Vec2 node;
    std::vector<Vec2> neighbours;
};
const std::vector<SCutsCorner>& CutsSquareCorners()
{
    static const std::vector<SCutsCorner> corners = {
        {Vec2(9.15f, 9.15f), {Vec2(9.0f, 9.0f), Vec2(10.0f, 9.0f), Vec2(9.0f, 10.0f)}},
        {Vec2(11.25f, 9.15f), {Vec2(11.0f, 9.0f), Vec2(12.0f, 9.0f), Vec2(12.0f, 10.0f)}},
        {Vec2(11.25f, 11.25f), {Vec2(12.0f, 11.0f), Vec2(11.0f, 12.0f), Vec2(12.0f, 12.0f)}},
        {Vec2(9.15f, 11.25f), {Vec2(9.0f, 11.0f), Vec2(9.0f, 12.0f), Vec2(10.0f, 12.0f)}},
    };
    return corners;
}

// The corner nodes link in a ring, in corner order, and each makes three more
// links to the grid nodes of its corner; every link it made is clear.
void CutsExpectCornerLinks(const std::vector<CPathNode*>& nodes, uint32_t extraFlags)
{
    ASSERT_EQ(nodes.size(), CutsSquareCorners().size());
    for (size_t k = 0; k < nodes.size(); ++k)
    {
        SCOPED_TRACE(k);
        const SCutsCorner& corner = CutsSquareCorners()[k];
        EXPECT_TRUE(CutsNear(nodes[k]->GetPosition(), corner.node));
        EXPECT_NEAR(
            (nodes[k]->GetPosition() - Vec3(k == 0 || k == 3 ? 9.7f : 10.7f, k < 2 ? 9.7f : 10.7f, 0.0f)).Length(),
            0.55f * std::sqrt(2.0f), CutsTestTolerance);
        EXPECT_TRUE(nodes[k]->m_flags & PathLib::NF_CLEAR);
        std::vector<CPathLink*> made;
        for (CPathLink* link : nodes[k]->GetLinks())
            if (link->m_nodeA == nodes[k])
                made.push_back(link);
        ASSERT_EQ(made.size(), 4u);
        EXPECT_EQ(made[0]->m_nodeB, nodes[(k + 1) % nodes.size()]);
        EXPECT_EQ(nodes[(k + 1) % nodes.size()]->GetLinkTo(nodes[k]), made[0]);
        for (const Vec2& neighbour : corner.neighbours)
        {
            bool found = false;
            for (size_t i = 1; i < made.size(); ++i)
                found = found || CutsNear(made[i]->m_nodeB->GetPosition(), neighbour);
            EXPECT_TRUE(found) << neighbour.x << ", " << neighbour.y;
        }
        for (CPathLink* link : made)
            EXPECT_EQ(link->m_flags, PathLib::LF_CLEAR | extraFlags);
    }
}

} // namespace

TEST(OccluderGraphCuts, DynamicSquareBlocksLinksAndGoesRoundUntilRemoved)
{
    SCutsArea fixture;
    fixture.Grid();
    fixture.graph->ComputeNodeFinder();
    fixture.graph->PaintGraph();
    const uint32_t staticNodes = fixture.graph->GetNodeCount();
    const TDynArray<Vec2> square = CutsSquare();
    CDynamicOccluder* occluder = CutsMakeOccluder<CDynamicOccluder>(square);
    const int32_t id = fixture.Map().AddOccluder(occluder);

    // Links within 0.5 of the square, those of the covered nodes and the long
    // crossing one, are kept but no longer clear; the others stay clear.
    const std::vector<CPathLink*> links = fixture.StaticLinks();
    for (CPathLink* link : links)
    {
        SCOPED_TRACE(testing::Message() << link->m_nodeA->GetPosition().x << "," << link->m_nodeA->GetPosition().y
                                        << " - " << link->m_nodeB->GetPosition().x << ","
                                        << link->m_nodeB->GetPosition().y);
        EXPECT_EQ((link->m_flags & PathLib::LF_CLEAR) != 0,
                  CutsSegmentClear(link->m_nodeA->GetPosition(), link->m_nodeB->GetPosition(), square, CutsTestRadius));
    }
    EXPECT_FALSE(fixture.At(8, 10)->GetLinkTo(fixture.At(13, 10))->m_flags & PathLib::LF_CLEAR);
    EXPECT_TRUE(fixture.At(8, 12)->GetLinkTo(fixture.At(13, 12))->m_flags & PathLib::LF_CLEAR);
    EXPECT_EQ(fixture.At(10, 10)->GetLinks().Count(), 4u);
    EXPECT_EQ(fixture.graph->GetNodeCount(), staticNodes);

    CNodeSet* set = occluder->m_nodeSets[0];
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->m_nodes.Count(), 4u);
    std::vector<CPathNode*> corners(set->m_nodes.begin(), set->m_nodes.end());
    CutsExpectCornerLinks(corners, PathLib::LF_NODESET);
    for (uint32_t i = 0; i < set->m_nodes.Count(); ++i)
    {
        EXPECT_EQ(set->m_nodes[i]->m_flags & PathLib::NF_NODESET, PathLib::NF_NODESET);
        EXPECT_EQ(fixture.graph->GetNode(set->m_nodes[i]->m_id), set->m_nodes[i]);
    }
    for (uint32_t i = 0; i < set->m_links.Count(); ++i)
    {
        EXPECT_EQ(set->m_links[i]->m_id, (uint32_t(set->m_setId) << 16) | i);
        EXPECT_EQ(fixture.graph->GetLink(set->m_links[i]->m_id), set->m_links[i]);
    }
    // The detour joins the grid's component.
    EXPECT_GT(corners[0]->m_colour, 0);
    EXPECT_EQ(corners[0]->m_colour, fixture.At(1, 1)->m_colour);
    EXPECT_EQ(corners[2]->m_colour, fixture.At(19, 19)->m_colour);

    // Taking it off deletes the corner nodes and their links and clears
    // every link again.
    EXPECT_EQ(fixture.Map().RemoveOccluder(id), occluder);
    EXPECT_EQ(occluder->m_nodeSets[0], nullptr);
    EXPECT_TRUE(fixture.graph->m_nodeSets.Empty());
    EXPECT_EQ(fixture.graph->GetNodeCount(), staticNodes);
    for (CPathLink* link : fixture.StaticLinks())
        EXPECT_EQ(link->m_flags, PathLib::LF_CLEAR);
    for (uint32_t i = 0; i < fixture.graph->GetNodeCount(); ++i)
        for (CPathLink* link : fixture.graph->GetStaticNode(i).GetLinks())
            EXPECT_FALSE(link->m_flags & PathLib::LF_NODESET);
    TDynArray<CPathNode*> found;
    fixture.graph->GetNodeFinder()->FindNodesInRange(Vec3(10.2f, 10.2f, 0.0f), 2.0f, found);
    for (CPathNode* node : found)
        EXPECT_FALSE(node->m_flags & PathLib::NF_NODESET);
    EXPECT_EQ(fixture.StaticLinks().size(), links.size());
    delete occluder;
}

TEST(OccluderGraphCuts, PersistentSquareDeletesCoveredNodesAndCrossingLinksForGood)
{
    SCutsArea fixture;
    fixture.Grid();
    fixture.graph->ComputeNodeFinder();
    const uint32_t staticNodes = fixture.graph->GetNodeCount();
    const TDynArray<Vec2> square = CutsSquare();
    CPersistantOccluder* occluder = CutsMakeOccluder<CPersistantOccluder>(square);
    const int32_t id = fixture.Map().AddOccluder(occluder);
    // At run time it only takes part in the tests.
    EXPECT_EQ(fixture.graph->GetNodeCount(), staticNodes);
    for (CPathLink* link : fixture.StaticLinks())
        EXPECT_EQ(link->m_flags, PathLib::LF_CLEAR);

    fixture.Map().OnGraphGeneration();

    // The four covered nodes went and four corner nodes came.
    EXPECT_EQ(fixture.graph->GetNodeCount(), staticNodes);
    for (const Vec2 covered : {Vec2(10.0f, 10.0f), Vec2(11.0f, 10.0f), Vec2(10.0f, 11.0f), Vec2(11.0f, 11.0f)})
        EXPECT_EQ(fixture.StaticAt(covered.x, covered.y), nullptr);
    std::vector<CPathNode*> corners;
    for (const SCutsCorner& corner : CutsSquareCorners())
    {
        corners.push_back(fixture.StaticAt(corner.node.x, corner.node.y));
        ASSERT_NE(corners.back(), nullptr);
    }
    CutsExpectCornerLinks(corners, 0);
    // Whatever link is left is clear of the square; the crossing one went.
    const std::vector<CPathLink*> links = fixture.StaticLinks();
    for (CPathLink* link : links)
    {
        EXPECT_EQ(link->m_flags, PathLib::LF_CLEAR);
        EXPECT_TRUE(
            CutsSegmentClear(link->m_nodeA->GetPosition(), link->m_nodeB->GetPosition(), square, CutsTestRadius));
    }
    EXPECT_EQ(fixture.StaticAt(8.0f, 10.0f)->GetLinkTo(fixture.StaticAt(13.0f, 10.0f)), nullptr);
    EXPECT_NE(fixture.StaticAt(8.0f, 12.0f)->GetLinkTo(fixture.StaticAt(13.0f, 12.0f)), nullptr);
    // Every link left has both ends and is listed by both.
    for (uint32_t i = 0; i < fixture.graph->GetLinkCount(); ++i)
    {
        CPathLink& link = fixture.graph->GetStaticLink(i);
        ASSERT_NE(link.m_nodeA, nullptr);
        ASSERT_NE(link.m_nodeB, nullptr);
        EXPECT_GE(link.m_nodeA->GetLinks().FindIndex(&link), 0);
        EXPECT_GE(link.m_nodeB->GetLinks().FindIndex(&link), 0);
    }
    EXPECT_EQ(fixture.graph->GetLinkCount(), links.size());

    // Taking it off brings nothing back.
    EXPECT_EQ(fixture.Map().RemoveOccluder(id), occluder);
    EXPECT_EQ(fixture.graph->GetNodeCount(), staticNodes);
    EXPECT_EQ(fixture.StaticAt(10.0f, 10.0f), nullptr);
    EXPECT_EQ(fixture.StaticLinks().size(), links.size());
    EXPECT_EQ(fixture.StaticAt(8.0f, 10.0f)->GetLinkTo(fixture.StaticAt(13.0f, 10.0f)), nullptr);
    delete occluder;
}

TEST(OccluderGraphCuts, CornersGetNodesByTheirTurnAndLinkInARingWithoutNeighbours)
{
    // Sharp corners get two bevel nodes, right angles one on the diagonal,
    // a corner on a straight line none. The graph has no other nodes, so
    // the corner nodes only link among themselves.
    struct SCase
    {
        const char* name;
        TDynArray<Vec2> polygon;
        std::vector<uint32_t> perCorner;
        float cornerDistance;
    };
    const float h = std::sqrt(3.0f);
    const SCase cases[] = {
        {"equilateral triangle",
         CutsPolygon({Vec2(9.0f, 9.0f), Vec2(11.0f, 9.0f), Vec2(10.0f, 9.0f + h)}),
         {2, 2, 2},
         // 0.55 outside an edge and 0.55·tan 30° past the corner.
         std::sqrt(0.55f * 0.55f + 0.3175426f * 0.3175426f)},
        {"square with a straight corner",
         CutsPolygon({Vec2(9.7f, 9.7f), Vec2(10.2f, 9.7f), Vec2(10.7f, 9.7f), Vec2(10.7f, 10.7f), Vec2(9.7f, 10.7f)}),
         {1, 0, 1, 1, 1},
         0.55f * std::sqrt(2.0f)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SCutsArea fixture;
        fixture.graph->ComputeNodeFinder();
        CDynamicOccluder* occluder = CutsMakeOccluder<CDynamicOccluder>(c.polygon);
        const int32_t id = fixture.Map().AddOccluder(occluder);
        CNodeSet* set = occluder->m_nodeSets[0];
        ASSERT_NE(set, nullptr);

        const uint32_t n = c.polygon.Count();
        std::vector<uint32_t> perCorner(n, 0);
        uint32_t total = 0;
        for (CPathNode* node : set->m_nodes)
        {
            const Vec2 p(node->GetPosition().x, node->GetPosition().y);
            uint32_t nearest = 0;
            for (uint32_t i = 1; i < n; ++i)
                if ((c.polygon[i] - p).Length() < (c.polygon[nearest] - p).Length())
                    nearest = i;
            ++perCorner[nearest];
            EXPECT_NEAR((c.polygon[nearest] - p).Length(), c.cornerDistance, CutsTestTolerance);
            // Clear of the polygon by the radius and the margin.
            for (uint32_t i = 0; i < n; ++i)
                EXPECT_GE(Math::DistancePointSegment2D(p, c.polygon[i], c.polygon[(i + 1) % n]),
                          0.55f - CutsTestTolerance);
            EXPECT_FALSE(Math::IsPointInPolygon2D(p, c.polygon));
            ++total;
        }
        EXPECT_EQ(perCorner, c.perCorner);

        // A closed ring, one link per node, each to the next node made.
        ASSERT_EQ(set->m_links.Count(), total);
        for (uint32_t k = 0; k < total; ++k)
        {
            CPathNode* node = set->m_nodes[k];
            EXPECT_EQ(node->GetLinks().Count(), 2u);
            EXPECT_NE(node->GetLinkTo(set->m_nodes[(k + 1) % total]), nullptr);
            EXPECT_TRUE(node->m_flags & PathLib::NF_CLEAR);
        }
        delete fixture.Map().RemoveOccluder(id);
    }
}

TEST(OccluderGraphCuts, OccluderWithoutMeshUnderItsBoxChangesNothing)
{
    // A 20 × 20 plane without the cell [10, 11]². The links are set clear by
    // hand and cross the occluder: any cut would clear them. Corner nodes
    // off the hole's corners would fit on the mesh.
    struct SCase
    {
        const char* name;
        TDynArray<Vec2> polygon;
        Vec2 from;
        Vec2 to;
    };
    const SCase cases[] = {
        {"over a hole", CutsPolygon({Vec2(10.1f, 10.1f), Vec2(10.9f, 10.1f), Vec2(10.9f, 10.9f), Vec2(10.1f, 10.9f)}),
         Vec2(8.0f, 10.5f), Vec2(13.0f, 10.5f)},
        {"beyond the plane",
         CutsPolygon({Vec2(25.0f, 10.0f), Vec2(26.0f, 10.0f), Vec2(26.0f, 11.0f), Vec2(25.0f, 11.0f)}),
         Vec2(24.0f, 10.5f), Vec2(27.0f, 10.5f)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SCutsArea fixture(NavmeshWriter::MakePlaneWithHole(20, 20, 1.0f, 0.0f, 10, 10));
        CPathNode* a = fixture.Node(c.from.x, c.from.y);
        CPathNode* b = fixture.Node(c.to.x, c.to.y);
        CPathLink* link = fixture.graph->ConnectNodes(a, b, PathLib::LF_CLEAR);
        fixture.graph->ComputeNodeFinder();
        CDynamicOccluder* occluder = CutsMakeOccluder<CDynamicOccluder>(c.polygon);
        const int32_t id = fixture.Map().AddOccluder(occluder);

        EXPECT_EQ(link->m_flags, PathLib::LF_CLEAR);
        EXPECT_EQ(a->GetLinks().Count(), 1u);
        EXPECT_EQ(b->GetLinks().Count(), 1u);
        EXPECT_EQ(fixture.graph->GetNodeCount(), 2u);
        ASSERT_NE(occluder->m_nodeSets[0], nullptr);
        EXPECT_TRUE(occluder->m_nodeSets[0]->m_nodes.Empty());
        EXPECT_TRUE(occluder->m_nodeSets[0]->m_links.Empty());
        delete fixture.Map().RemoveOccluder(id);
    }
}

TEST(OccluderGraphCuts, PersistentCutWithFullNodeBufferAddsNoCornerNodes)
{
    SCutsArea fixture;
    fixture.Grid();
    // Fill the node buffer with nodes far from the square.
    while (fixture.graph->GetNodeCount() < fixture.graph->GetNodeCapacity())
        fixture.Node(18.5f, 18.5f);
    const uint32_t full = fixture.graph->GetNodeCount();
    fixture.graph->ComputeNodeFinder();
    fixture.Map().AddOccluder(CutsMakeOccluder<CPersistantOccluder>(CutsSquare()));

    fixture.Map().OnGraphGeneration();

    // The cut is made all the same; only the covered nodes went.
    EXPECT_EQ(fixture.graph->GetNodeCount(), full - 4);
    EXPECT_EQ(fixture.StaticAt(10.0f, 10.0f), nullptr);
    for (const SCutsCorner& corner : CutsSquareCorners())
        EXPECT_EQ(fixture.StaticAt(corner.node.x, corner.node.y), nullptr);
    EXPECT_EQ(fixture.StaticAt(8.0f, 10.0f)->GetLinkTo(fixture.StaticAt(13.0f, 10.0f)), nullptr);
    for (CPathLink* link : fixture.StaticLinks())
        EXPECT_TRUE(
            CutsSegmentClear(link->m_nodeA->GetPosition(), link->m_nodeB->GetPosition(), CutsSquare(), CutsTestRadius));
}

TEST(OccluderGraphCuts, AppliedDynamicOccluderGoesWithTheAreaInEitherOrder)
{
    // The area's graphs go before its occluders when the area is destroyed,
    // after them when the occluders are unloaded first; either way the
    // occluder's detour nodes and links are freed once (the address
    // sanitizer build checks both the freeing and the absence of leaks).
    for (const bool occludersFirst : {false, true})
    {
        SCOPED_TRACE(occludersFirst);
        SCutsArea fixture;
        fixture.Grid();
        fixture.graph->ComputeNodeFinder();
        fixture.graph->PaintGraph();
        CDynamicOccluder* occluder = CutsMakeOccluder<CDynamicOccluder>(CutsSquare());
        fixture.Map().AddOccluder(occluder);
        ASSERT_NE(occluder->m_nodeSets[0], nullptr);
        ASSERT_EQ(occluder->m_nodeSets[0]->m_nodes.Count(), 4u);
        if (occludersFirst)
        {
            fixture.Map().OnAreaUnload();
            EXPECT_TRUE(fixture.Map().GetOccluders().Empty());
            fixture.area.ClearNavigationGraphs();
        }
    }
}
