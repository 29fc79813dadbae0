// CVisHalfEdgeMesh: welding, twin search, edge and cell cuts that keep
// loops closed, twins symmetric and no T-junction, the read-out's inner-edge
// flags, and what the mesh refuses at its index limits.
#include "engine/visibility/VisHalfEdgeMesh.h"

#include "core/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace
{
// Lives for the length of one test: the constructor registers it with the global log system, the
// destructor takes it out again. Tests that count warnings therefore create it before the mesh
// calls they watch.
class CLogCapture : public CLog
{
public:
    CLogCapture()
    {
        SetMask(0xF);
        GLogSystem.TraceLog(this);
    }
    // The log system was given a pointer to this object, so it has to be taken out before the
    // object goes, or later log calls would reach a dead one.
    ~CLogCapture() override { GLogSystem.UnTraceLog(this); }
    void Write(const char*, eLogSystemPriority priority, const char* text, const char*) override
    {
        // Other priorities are dropped, so the tests can demand an exact number of warnings even
        // if a mesh call logs something else.
        if (priority == LOG_WARNING)
            m_warnings.push_back(text);
    }
    // Texts in order of arrival, kept as written, which is why the expected strings end in a
    // newline.
    std::vector<std::string> m_warnings;
};

// Adds a polygon as the occluder build does: welded corners, one half-edge
// per side, then the cell. Returns the cell's index.
unsigned AddPolygon(CVisHalfEdgeMesh& mesh, std::initializer_list<Vec3> corners)
{
    const std::vector<Vec3> c(corners);
    // The index the next half-edge will get, read before the first AddEdge. It is 1 in an empty
    // mesh, because slot 0 is taken and index 0 stands for "none" in m_twin and in the results of
    // refused calls.
    const uint16_t first = static_cast<uint16_t>(mesh.m_edges.Count());
    for (size_t j = 0; j < c.size(); ++j)
    {
        // Each corner goes through AddVertex twice, as the end of one side and the start of the
        // next. Welding returns the same index both times, so a lone square still has four
        // vertices. The separate statement also fixes the numbering: start corner first, then end
        // corner.
        const uint16_t a = mesh.AddVertex(c[j]);
        // The modulo leads the last side back to corner 0: in a square, j = 3 runs from corner 3
        // to corner 0. Passing the same first index for each side is what lets the loop close on
        // it.
        mesh.AddEdge(a, mesh.AddVertex(c[(j + 1) % c.size()]), first);
    }
    mesh.AddConvex(first);
    return mesh.m_cells.Count() - 1;
}

// Corners run counter-clockwise from the lower left, so the sides are first + 0 bottom, + 1 right,
// + 2 top, + 3 left; the tests' literal indices rely on this. Two squares side by side run along
// their shared side in opposite directions.
unsigned AddSquare(CVisHalfEdgeMesh& mesh, float x, float y, float size = 1.0f)
{
    return AddPolygon(mesh, {Vec3(x, y, 0), Vec3(x + size, y, 0), Vec3(x + size, y + size, 0), Vec3(x, y + size, 0)});
}

// The half-edges of a cell's loop, from its first one.
std::vector<uint16_t> Loop(const CVisHalfEdgeMesh& mesh, unsigned cell)
{
    std::vector<uint16_t> loop;
    uint16_t e = mesh.m_cells[cell];
    // The size limit stops the walk after Count() + 1 entries, so a loop that never returns to its
    // first half-edge ends in a failed comparison and not in a hang.
    do
    {
        loop.push_back(e);
        e = mesh.m_edges[e].m_next;
    } while (e != mesh.m_cells[cell] && loop.size() <= mesh.m_edges.Count());
    return loop;
}

// Corner i is the start of the loop's half-edge i, so the list begins wherever the cell's first
// half-edge does. After a cut that is the cut itself, not the corner the polygon was built from.
std::vector<Vec3> Corners(const CVisHalfEdgeMesh& mesh, unsigned cell)
{
    std::vector<Vec3> corners;
    for (uint16_t e : Loop(mesh, cell))
        corners.push_back(mesh.m_vertices[mesh.m_edges[e].m_from]);
    return corners;
}

// Area of a cell in the plane z = 0, positive for counter-clockwise loops.
float Area(const CVisHalfEdgeMesh& mesh, unsigned cell)
{
    const std::vector<Vec3> c = Corners(mesh, cell);
    // Shoelace sum over x and y; z is ignored. For the unit square at the origin the terms are 0,
    // 1, 1 and 0, so twice is 2 and the area 1.
    float twice = 0.0f;
    for (size_t i = 0; i < c.size(); ++i)
        twice += c[i].x * c[(i + 1) % c.size()].y - c[(i + 1) % c.size()].x * c[i].y;
    return 0.5f * twice;
}

// Every loop closed and each half-edge in exactly one loop, each m_to the
// m_from of its m_next, twins symmetric and along the same two corners
// (reversed unless the two cells wind opposite ways), and no corner lying
// strictly inside another cell's edge.
testing::AssertionResult Sound(const CVisHalfEdgeMesh& mesh)
{
    const uint32_t edgeCount = mesh.m_edges.Count();
    // The cell that holds each half-edge, -1 while none does. It serves to find half-edges used
    // twice or not at all, and later to tell a cell's own corners from those of others.
    std::vector<int> owner(edgeCount, -1);
    for (unsigned cell = 0; cell < mesh.m_cells.Count(); ++cell)
    {
        uint16_t e = mesh.m_cells[cell];
        for (uint32_t steps = 0;; ++steps)
        {
            // Index 0 means "none" and may not appear in a loop. The range test comes before owner
            // and m_edges are indexed with e.
            if (e == 0 || e >= edgeCount || steps > edgeCount)
                return testing::AssertionFailure() << "cell " << cell << ": loop broken at half-edge " << e;
            // Also catches a loop that runs back into its own middle: the half-edge is then
            // already owned by the same cell, long before the step limit is reached.
            if (owner[e] != -1)
                return testing::AssertionFailure() << "half-edge " << e << " in cells " << owner[e] << " and " << cell;
            owner[e] = int(cell);
            const SVisHalfEdge& h = mesh.m_edges[e];
            // m_next is checked against the count first, as the second half of the condition
            // indexes with it.
            if (h.m_next >= edgeCount || mesh.m_edges[h.m_next].m_from != h.m_to)
                return testing::AssertionFailure() << "half-edge " << e << " does not end where its next starts";
            e = h.m_next;
            if (e == mesh.m_cells[cell])
                break;
        }
    }
    // Starts at 1, since slot 0 is no half-edge and belongs to no cell.
    for (uint32_t e = 1; e < edgeCount; ++e)
    {
        if (owner[e] == -1)
            return testing::AssertionFailure() << "half-edge " << e << " is in no cell";
        const SVisHalfEdge& h = mesh.m_edges[e];
        if (h.m_twin == 0)
            continue;
        const SVisHalfEdge& t = mesh.m_edges[h.m_twin];
        const bool reversed = t.m_from == h.m_to && t.m_to == h.m_from;
        const bool sameWay = t.m_from == h.m_from && t.m_to == h.m_to;
        if (t.m_twin != e || !(reversed || sameWay))
            return testing::AssertionFailure() << "half-edge " << e << " and its twin " << h.m_twin << " disagree";
    }
    // Compares each half-edge with the corners of all other cells, which is quadratic but fine for
    // meshes of this size. Looking at m_from alone is enough: the loops were shown to be closed
    // above, so each corner is the start of some half-edge.
    for (uint32_t e = 1; e < edgeCount; ++e)
    {
        const SVisHalfEdge& h = mesh.m_edges[e];
        const Vec3 a = mesh.m_vertices[h.m_from];
        const Vec3 ab = mesh.m_vertices[h.m_to] - a;
        const float length = ab.Length();
        // An edge without length has no inside, and the division below would fail on it.
        if (length <= 0.0f)
            continue;
        for (uint32_t f = 1; f < edgeCount; ++f)
        {
            // Corners of the same cell are let through, because a sliver or a nearly straight loop
            // may have them on its own edges.
            if (owner[f] == owner[e])
                continue;
            const Vec3 p = mesh.m_vertices[mesh.m_edges[f].m_from];
            // Distance from a to the foot of p on the edge. With the edge (1,0)-(1,1) and p =
            // (1,0.5), along is 0.5 and the foot is p itself, so this is a T-junction. The margins
            // of 1e-4 at both ends let corners shared with the edge pass.
            const float along = Dot(p - a, ab) / length;
            if (along > 1e-4f && along < length - 1e-4f && (a + ab * (along / length) - p).Length() < 1e-4f)
                return testing::AssertionFailure() << "T-junction: corner " << mesh.m_edges[f].m_from << " of cell "
                                                   << owner[f] << " inside half-edge " << e << " of cell " << owner[e];
        }
    }
    return testing::AssertionSuccess();
}

TEST(VisHalfEdgeMesh, AddVertexWeldsExactlyEqualPositions)
{
    CVisHalfEdgeMesh mesh;
    EXPECT_EQ(mesh.AddVertex(Vec3(0, 0, 0)), 0u);
    EXPECT_EQ(mesh.AddVertex(Vec3(1, 2, 3)), 1u);
    struct SCase
    {
        Vec3 v;
        uint16_t index;
    };
    // The cases run in order on one mesh, so each index depends on those before. The next float
    // above 3 already gets a vertex of its own, as welding has no tolerance, and the second time
    // it is found again. The same three numbers in another order are a new position.
    const SCase cases[] = {
        {Vec3(1, 2, 3), 1},
        {Vec3(-0.0f, 0, -0.0f), 0}, // -0 equals 0
        {Vec3(1, 2, std::nextafter(3.0f, 4.0f)), 2},
        {Vec3(1, 2, std::nextafter(3.0f, 4.0f)), 2},
        {Vec3(3, 2, 1), 3},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(mesh.AddVertex(c.v), c.index) << c.v.x << " " << c.v.y << " " << c.v.z;
    EXPECT_EQ(mesh.m_vertices.Count(), 4u);
}

TEST(VisHalfEdgeMesh, AddEdgeClosesLoopsAndPairsSharedEdges)
{
    CVisHalfEdgeMesh mesh;
    AddSquare(mesh, 0, 0);
    AddSquare(mesh, 1, 0);
    AddSquare(mesh, 0, 1);
    ASSERT_EQ(mesh.m_cells.Count(), 3u);
    // Four corners for the first square and two new ones for each of the others, which share a
    // side with it.
    EXPECT_EQ(mesh.m_vertices.Count(), 8u);
    // Three times four half-edges, plus the taken slot 0.
    ASSERT_EQ(mesh.m_edges.Count(), 13u);
    EXPECT_TRUE(Sound(mesh));
    // Cell 0: 1 bottom, 2 right, 3 top, 4 left; cell 1 starts at 5 with its
    // left side at 8; cell 2 starts at 9 with its bottom at 9.
    const SVisHalfEdge& right = mesh.m_edges[2];
    EXPECT_EQ(right.m_twin, 8u);
    EXPECT_EQ(mesh.m_edges[3].m_twin, 9u);
    EXPECT_EQ(mesh.m_edges[4].m_next, 1u);
    EXPECT_EQ(mesh.m_cells[1], 5u);
    unsigned twins = 0;
    for (const SVisHalfEdge& h : mesh.m_edges)
        twins += h.m_twin != 0;
    EXPECT_EQ(twins, 4u) << "two shared sides, no other";
}

TEST(VisHalfEdgeMesh, EdgeSharedByThreeCellsPairsFirstTwoAndWarns)
{
    CLogCapture log;
    CVisHalfEdgeMesh mesh;
    AddSquare(mesh, 0, 0);
    // Two cells along the right side of the first, one from each side.
    AddPolygon(mesh, {Vec3(1, 1, 0), Vec3(1, 0, 0), Vec3(2, 0.5f, 0)});
    EXPECT_TRUE(log.m_warnings.empty());
    // Runs (1,0)-(1,1) like half-edge 2, which is already twinned with 5. The new half-edge 8
    // stays without a twin, but its cell is built all the same and the mesh remains sound.
    AddPolygon(mesh, {Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(1, 0.5f, 1)});
    EXPECT_EQ(log.m_warnings, std::vector<std::string>{"Occluders in T shape!\n"});
    EXPECT_EQ(mesh.m_edges[2].m_twin, 5u);
    EXPECT_EQ(mesh.m_edges[5].m_twin, 2u);
    EXPECT_EQ(mesh.m_edges[8].m_twin, 0u);
    EXPECT_TRUE(Sound(mesh));
}

TEST(VisHalfEdgeMesh, AddEdgePairsTheLatestEdgeOfAnEarlierCellOnly)
{
    CLogCapture log;
    CVisHalfEdgeMesh mesh;
    const Vec3 a(0, 0, 0), b(1, 0, 0), c(2, 0, 0);
    // A sliver out and back along one line: 1 a-b, 2 b-c, 3 c-b, 4 b-a.
    AddPolygon(mesh, {a, b, c, b});
    // Half-edge 3 runs back along 2, and 4 along 1, but all four belong to the polygon under
    // construction.
    EXPECT_EQ(mesh.m_edges[3].m_twin, 0u) << "no twin within the cell being built";
    EXPECT_EQ(mesh.m_edges[4].m_twin, 0u);
    // 5 a-b: of the unpaired 1 and 4, the later one.
    AddPolygon(mesh, {a, b, Vec3(0.5f, 1, 0)});
    EXPECT_EQ(mesh.m_edges[5].m_twin, 4u);
    EXPECT_EQ(mesh.m_edges[4].m_twin, 5u);
    EXPECT_EQ(mesh.m_edges[1].m_twin, 0u);
    EXPECT_TRUE(log.m_warnings.empty());
    // 8 b-a: the latest, 5, is paired already, so none, though 1 is free.
    AddPolygon(mesh, {b, a, Vec3(0.5f, -1, 0)});
    EXPECT_EQ(mesh.m_edges[8].m_twin, 0u);
    EXPECT_EQ(mesh.m_edges[1].m_twin, 0u);
    EXPECT_EQ(log.m_warnings, std::vector<std::string>{"Occluders in T shape!\n"});
}

// After a cut, half-edge 2 holds only the lower half of the side. The twin search must find the
// halves by their new corners and must no longer find the whole side by the old ones.
TEST(VisHalfEdgeMesh, AddEdgeAfterACutPairsWithTheHalvesNotTheWholeEdge)
{
    for (const bool neighbour : {false, true})
    {
        SCOPED_TRACE(neighbour ? "with neighbour" : "alone");
        CLogCapture log;
        CVisHalfEdgeMesh mesh;
        AddSquare(mesh, 0, 0);
        if (neighbour)
            AddSquare(mesh, 1, 0);
        // The right side of the first square, 2 = (1,0)-(1,1), cut at (1,0.5).
        const uint16_t middle = mesh.AddVertex(Vec3(1, 0.5f, 0));
        uint16_t firstHalf = 0, secondHalf = 0;
        mesh.SplitEdge(2, middle, firstHalf, secondHalf);
        // A second half of 0 would mean that the cut was refused.
        ASSERT_NE(secondHalf, 0u);
        // The first index of the next polygon: 6 with the square alone (slot 0, four sides, one
        // new half), 11 with the neighbour (eight sides, two new halves). Each triangle below
        // takes three, hence next + 3 and next + 6.
        const uint32_t next = mesh.m_edges.Count();

        // Along the whole side: no half-edge has those corners any more.
        AddPolygon(mesh, {Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(3, 0.5f, 1)});
        // Sound is not asked in this test: the triangle's whole side has the vertex of the cut in
        // its inside, which Sound reports as a T-junction.
        EXPECT_EQ(mesh.m_edges[next].m_twin, 0u);
        EXPECT_TRUE(log.m_warnings.empty());
        // With the neighbour, the halves are already twinned with each other's counterparts, so a
        // further cell along them would be the third.
        if (!neighbour)
        {
            // Along each half: the half itself.
            AddPolygon(mesh, {Vec3(1, 0.5f, 0), Vec3(1, 0, 0), Vec3(2, 0, 0)});
            EXPECT_EQ(mesh.m_edges[next + 3].m_twin, 2u);
            AddPolygon(mesh, {Vec3(1, 1, 0), Vec3(1, 0.5f, 0), Vec3(2, 1, 0)});
            EXPECT_EQ(mesh.m_edges[next + 6].m_twin, secondHalf);
            EXPECT_TRUE(log.m_warnings.empty());
        }
    }
}

TEST(VisHalfEdgeMesh, SplitEdgeCutsTheTwinAtTheSameVertex)
{
    // Edge 2 of the first square (1,0)->(1,1) with its neighbour running
    // the other way, the same way, or none.
    struct SCase
    {
        const char* name;
        bool neighbour, sameWay;
    };
    const SCase cases[] = {{"no neighbour", false, false}, {"opposite", true, false}, {"same way", true, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVisHalfEdgeMesh mesh;
        AddSquare(mesh, 0, 0);
        if (c.neighbour && c.sameWay)
            AddPolygon(mesh, {Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(2, 0, 0)});
        else if (c.neighbour)
            AddSquare(mesh, 1, 0);
        const uint16_t twin = mesh.m_edges[2].m_twin;
        ASSERT_EQ(twin != 0, c.neighbour);
        // Without a neighbour, twin is 0 and this reads slot 0, which exists; the value is not
        // used, because that case leaves the loop body before the twin checks.
        const uint16_t twinNext = mesh.m_edges[twin].m_next;
        const uint16_t oldNext = mesh.m_edges[2].m_next;
        const uint32_t before = mesh.m_edges.Count();

        const uint16_t v = mesh.AddVertex(Vec3(1, 0.5f, 0));
        // Both start at 99, an index this mesh does not reach, so a result that was not written
        // shows.
        uint16_t firstHalf = 99, secondHalf = 99;
        mesh.SplitEdge(2, v, firstHalf, secondHalf);
        // The first half keeps the index of the cut edge, so the half-edge before it in the loop,
        // and a cell that starts at it, need no change. The second half is appended, and after it
        // the twin's second half.
        EXPECT_EQ(firstHalf, 2u);
        EXPECT_EQ(secondHalf, before);
        ASSERT_EQ(mesh.m_edges.Count(), before + (c.neighbour ? 2u : 1u));
        const SVisHalfEdge& e = mesh.m_edges[2];
        const SVisHalfEdge& n = mesh.m_edges[secondHalf];
        EXPECT_EQ(e.m_to, v);
        EXPECT_EQ(e.m_next, secondHalf);
        EXPECT_EQ(n.m_from, v);
        EXPECT_EQ(n.m_next, oldNext);
        EXPECT_TRUE(Sound(mesh));
        if (!c.neighbour)
        {
            EXPECT_EQ(n.m_twin, 0u);
            continue;
        }
        // With the square as neighbour, twin 8 becomes (1,1)-(1,0.5) and the new 10 is
        // (1,0.5)-(1,0), so 2 pairs with 10 and 9 with 8. With the triangle running the same way,
        // the twin is 5 and the pairs are 2 with 5 and 8 with 9. Pairing crosswise in both cases
        // would join halves with different corners.
        const uint16_t m = static_cast<uint16_t>(before + 1);
        EXPECT_EQ(mesh.m_edges[twin].m_to, v);
        EXPECT_EQ(mesh.m_edges[twin].m_next, m);
        EXPECT_EQ(mesh.m_edges[m].m_next, twinNext);
        // Each half pairs with the neighbour's half along the same corners.
        const uint16_t pairOfFirst = c.sameWay ? twin : m;
        const uint16_t pairOfSecond = c.sameWay ? m : twin;
        EXPECT_EQ(e.m_twin, pairOfFirst);
        EXPECT_EQ(mesh.m_edges[pairOfFirst].m_twin, 2u);
        EXPECT_EQ(n.m_twin, pairOfSecond);
        EXPECT_EQ(mesh.m_edges[pairOfSecond].m_twin, secondHalf);
    }
}

TEST(VisHalfEdgeMesh, SplitConvexCutsTheNeighboursEdgeToo)
{
    CVisHalfEdgeMesh mesh;
    AddSquare(mesh, 0, 0);
    AddSquare(mesh, 1, 0);
    // y = 0.25 crosses both squares; cut only the first, lower part behind.
    const Vec4 plane(0, 1, 0, -0.25f);
    uint16_t frontCell = 77, backCell = 77;
    ASSERT_EQ(mesh.SplitConvex(0, plane, frontCell, backCell, 0.001f), CVisConvex::SPLIT_BOTH);
    // The front piece keeps the index of the cell that was cut; the back piece is appended, here
    // as cell 2 after the two squares.
    EXPECT_EQ(frontCell, 0u);
    EXPECT_EQ(backCell, 2u);
    ASSERT_EQ(mesh.m_cells.Count(), 3u);
    EXPECT_TRUE(Sound(mesh));

    EXPECT_EQ(mesh.m_edges[mesh.m_cells[0]].m_twin, mesh.m_cells[2]) << "the cells start at the cut, twinned";
    EXPECT_NEAR(Area(mesh, 0), 0.75f, 1e-6f);
    EXPECT_NEAR(Area(mesh, 2), 0.25f, 1e-6f);
    for (const Vec3& v : Corners(mesh, 0))
        EXPECT_GE(plane.PlaneValue(v), -0.001f);
    for (const Vec3& v : Corners(mesh, 2))
        EXPECT_LE(plane.PlaneValue(v), 0.001f);
    // The neighbour gains the crossing point on its left side and stays whole.
    const std::vector<Vec3> neighbour = Corners(mesh, 1);
    // The neighbour's loop still starts at its bottom side, 5. Its left side, 8, is last and was
    // cut, so the new half starting at (1,0.25) follows it as corner 4.
    ASSERT_EQ(neighbour.size(), 5u);
    EXPECT_EQ(neighbour[4], Vec3(1, 0.25f, 0));
    EXPECT_NEAR(Area(mesh, 1), 1.0f, 1e-6f);
}

TEST(VisHalfEdgeMesh, SplitConvexThroughOppositeCornersMakesNoVertex)
{
    CVisHalfEdgeMesh mesh;
    AddSquare(mesh, 0, 0);
    uint16_t frontCell = 0, backCell = 0;
    // Plane values are about 0.7 times y - x: 0 at (0,0) and (1,1), positive at (0,1), negative at
    // (1,0). With a normal of unit length, epsilon is a true distance.
    const Vec4 diagonal(-std::sqrt(0.5f), std::sqrt(0.5f), 0, 0);
    ASSERT_EQ(mesh.SplitConvex(0, diagonal, frontCell, backCell, 0.001f), CVisConvex::SPLIT_BOTH);
    EXPECT_EQ(mesh.m_vertices.Count(), 4u);
    // Five before the cut, plus the two half-edges along the diagonal; no side had to be cut.
    EXPECT_EQ(mesh.m_edges.Count(), 7u);
    EXPECT_EQ(Corners(mesh, frontCell), (std::vector<Vec3>{Vec3(0, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)}));
    EXPECT_EQ(Corners(mesh, backCell), (std::vector<Vec3>{Vec3(1, 1, 0), Vec3(0, 0, 0), Vec3(1, 0, 0)}));
    EXPECT_TRUE(Sound(mesh));
}

TEST(VisHalfEdgeMesh, SplitConvexWithoutCutNamesOneSideAndChangesNothing)
{
    struct SCase
    {
        const char* name;
        Vec4 plane;
        int result;
    };
    // The square's corners lie at x and y of 0 and 1. For "touching a corner" the values are 0, 1,
    // 2 and 1, so those within epsilon do not count and the rest decide. For "in the plane" all
    // four are 0.0005, within epsilon, so nothing decides and the answer is the back, even though
    // the values are positive.
    const SCase cases[] = {
        {"in front", Vec4(1, 0, 0, 1), CVisConvex::SPLIT_FRONT},
        {"touching a corner, else in front", Vec4(1, 1, 0, 0), CVisConvex::SPLIT_FRONT},
        {"behind", Vec4(1, 0, 0, -2), CVisConvex::SPLIT_BACK},
        {"touching a side, else behind", Vec4(1, 0, 0, -1), CVisConvex::SPLIT_BACK},
        {"in the plane", Vec4(0, 0, -1, 0.0005f), CVisConvex::SPLIT_BACK},
        {"straddling", Vec4(1, 0, 0, -0.5f), CVisConvex::SPLIT_BOTH},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVisHalfEdgeMesh mesh;
        AddSquare(mesh, 0, 0);
        // The check gives the same answer as the split and must leave the mesh alone, also when
        // the cell straddles the plane.
        EXPECT_EQ(mesh.SplitConvexCheck(0, c.plane, 0.001f), c.result);
        EXPECT_EQ(mesh.m_edges.Count(), 5u);
        if (c.result == CVisConvex::SPLIT_BOTH)
            continue;
        // Two different start values show that only the index of the named side is written and the
        // other one is left as it was.
        uint16_t frontCell = 55, backCell = 66;
        EXPECT_EQ(mesh.SplitConvex(0, c.plane, frontCell, backCell, 0.001f), c.result);
        const bool front = c.result == CVisConvex::SPLIT_FRONT;
        EXPECT_EQ(frontCell, front ? 0u : 55u);
        EXPECT_EQ(backCell, front ? 66u : 0u);
        EXPECT_EQ(mesh.m_edges.Count(), 5u);
        EXPECT_EQ(mesh.m_cells.Count(), 1u);
    }
}

TEST(VisHalfEdgeMesh, SplitConvexWithCornersWithinEpsilonOfThePlaneKeepsTwinsAlongOneCut)
{
    // A pentagon whose corners 1 and 2 both lie within epsilon of the plane
    // y = 0 while the others are on either side: the side between them goes
    // with one piece, and the cut's two half-edges join the same corners.
    CVisHalfEdgeMesh mesh;
    AddPolygon(mesh, {Vec3(0, -1, 0), Vec3(1, -0.0005f, 0), Vec3(1.0f, 0.0005f, 0), Vec3(0, 1, 0), Vec3(-1, 0, 0)});
    uint16_t frontCell = 0, backCell = 0;
    ASSERT_EQ(mesh.SplitConvex(0, Vec4(0, 1, 0, 0), frontCell, backCell, 0.001f), CVisConvex::SPLIT_BOTH);
    EXPECT_TRUE(Sound(mesh));
    // The shoelace terms of the pentagon are 1, 0.001, 1, 1 and 1, so its area is 2.0005. Were the
    // short side between the two near corners lost or given to both pieces, the loops would no
    // longer fit together.
    EXPECT_NEAR(Area(mesh, frontCell) + Area(mesh, backCell), 2.0f + 0.001f * 0.5f, 1e-5f);
    const SVisHalfEdge& a = mesh.m_edges[mesh.m_cells[frontCell]];
    const SVisHalfEdge& b = mesh.m_edges[mesh.m_cells[backCell]];
    EXPECT_EQ(a.m_from, b.m_to);
    EXPECT_EQ(a.m_to, b.m_from);
}

// Each step cuts one cell, then checks the whole mesh, since a cut also changes neighbours. The
// final part reads all cells out in one pass and compares the inner-edge flags with the twins.
TEST(VisHalfEdgeMesh, RandomCutsOfAGridKeepTheMeshSound)
{
    // A 4 × 4 grid of unit squares in z = 0, cut again and again through a
    // random cell: through its centre, one of its corners or two of them,
    // with planes tilted out of z = 0 at random.
    for (unsigned seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        CVisHalfEdgeMesh mesh;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                AddSquare(mesh, float(x), float(y));
        ASSERT_TRUE(Sound(mesh));

        unsigned cuts = 0;
        for (unsigned step = 0; step < 150; ++step)
        {
            const unsigned cell = random() % mesh.m_cells.Count();
            const std::vector<Vec3> corners = Corners(mesh, cell);
            // The mean of the corners lies inside a convex cell, so a plane through it usually
            // cuts.
            Vec3 through = Vec3::ZERO;
            for (const Vec3& v : corners)
                through += v / float(corners.size());
            // One draw per statement: the order of a call's arguments differs
            // between compilers, and the cuts should not.
            const float tilt = unit(random) - 0.5f;
            const float turn = unit(random) * 6.2831853f;
            Vec3 normal(std::cos(turn), 0, tilt);
            normal.y = std::sin(unit(random) * 6.2831853f);
            const unsigned kind = random() % 3;
            if (kind == 1)
                through = corners[random() % corners.size()];
            else if (kind == 2)
            {
                const Vec3 a = corners[random() % corners.size()];
                const Vec3 b = corners[random() % corners.size()];
                if (!(a == b))
                {
                    through = a;
                    // At right angles to a - b within z = 0, so the plane holds both corners and
                    // the cut may run from corner to corner. If the same corner was drawn twice,
                    // the centre and the random normal stay in use.
                    normal = Vec3(a.y - b.y, b.x - a.x, 0);
                }
            }
            const Vec3 n = normal.Normalized();
            // The last component makes the plane's value 0 at the chosen point.
            const Vec4 plane(n, -Dot(n, through));

            const float area = Area(mesh, cell);
            // Asked before the split, as the front piece takes over the cell's index and the old
            // loop is gone afterwards.
            const int expected = mesh.SplitConvexCheck(cell, plane, 0.001f);
            uint16_t frontCell = 0xFFFF, backCell = 0xFFFF;
            const int result = mesh.SplitConvex(cell, plane, frontCell, backCell, 0.001f);
            ASSERT_TRUE(Sound(mesh)) << "after step " << step;
            // Cells gain half-edges when their neighbours are cut, so some may pass MaxSplitEdges.
            // Such a cell is left uncut and reported as in front even though it straddles the
            // plane.
            if (expected != CVisConvex::SPLIT_BOTH || corners.size() > CVisHalfEdgeMesh::MaxSplitEdges)
            {
                EXPECT_EQ(result, expected == CVisConvex::SPLIT_BACK ? expected : int(CVisConvex::SPLIT_FRONT));
                continue;
            }
            ASSERT_EQ(result, CVisConvex::SPLIT_BOTH) << "after step " << step;
            ++cuts;
            EXPECT_EQ(frontCell, cell);
            EXPECT_EQ(backCell, mesh.m_cells.Count() - 1);
            // Crossing points lie on the cell's sides, in z = 0, however the plane is tilted, so
            // the flat areas of the two pieces must add up to the old one.
            EXPECT_NEAR(Area(mesh, frontCell) + Area(mesh, backCell), area, 1e-4f);
            for (const Vec3& v : Corners(mesh, frontCell))
                EXPECT_GE(plane.PlaneValue(v), -0.001f);
            for (const Vec3& v : Corners(mesh, backCell))
                EXPECT_LE(plane.PlaneValue(v), 0.001f);
        }
        // Without this, a mesh that refused most cuts would pass the test.
        EXPECT_GT(cuts, 100u);
        float total = 0.0f;
        for (unsigned cell = 0; cell < mesh.m_cells.Count(); ++cell)
            total += Area(mesh, cell);
        EXPECT_NEAR(total, 16.0f, 1e-3f);
        EXPECT_EQ(mesh.Check(), mesh.m_cells.Count());

        // One read-out pass: of two twinned half-edges exactly one is inner;
        // an edge without a neighbour is never inner.
        CBitSet visited(mesh.m_edges.Count());
        // Stays at -1 for half-edges that no read-out returned.
        std::vector<int> flag(mesh.m_edges.Count(), -1);
        for (unsigned cell = 0; cell < mesh.m_cells.Count(); ++cell)
        {
            CVisConvex out;
            mesh.GetConvex(cell, out, visited);
            const std::vector<uint16_t> loop = Loop(mesh, cell);
            ASSERT_EQ(out.m_vertexCount, std::min<size_t>(loop.size(), CVisConvex::MaxVertices));
            for (unsigned i = 0; i < out.m_vertexCount; ++i)
            {
                EXPECT_EQ(out.m_vertices[i], mesh.m_vertices[mesh.m_edges[loop[i]].m_from]);
                // Bit i belongs to the side that starts at vertex i.
                flag[loop[i]] = (out.m_edgeFlags >> i) & 1u;
            }
        }
        for (uint32_t e = 1; e < mesh.m_edges.Count(); ++e)
        {
            const uint16_t twin = mesh.m_edges[e].m_twin;
            // Sides past MaxVertices are not read out. If either of two twins is among them, their
            // flags cannot be compared.
            if (flag[e] < 0 || (twin && flag[twin] < 0))
                continue;
            if (twin)
                EXPECT_EQ(flag[e] + flag[twin], 1) << "half-edges " << e << " and " << twin;
            else
                EXPECT_EQ(flag[e], 0) << "half-edge " << e;
        }
    }
}

TEST(VisHalfEdgeMesh, GetConvexFlagsTheSharedEdgeOfTheSecondCellRead)
{
    CVisHalfEdgeMesh mesh;
    AddSquare(mesh, 0, 0);
    AddSquare(mesh, 1, 0);
    // Cell 0's right side is its edge 1, cell 1's left side its edge 3.
    struct SCase
    {
        unsigned firstRead;
        uint16_t flags0, flags1;
    };
    // Bit 3 is the left side of cell 1, bit 1 the right side of cell 0. Whichever cell is read
    // second carries the flag, and the first one has none.
    const SCase cases[] = {{0, 0b0000, 0b1000}, {1, 0b0010, 0b0000}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.firstRead);
        CBitSet visited(mesh.m_edges.Count());
        CVisConvex out[2];
        mesh.GetConvex(c.firstRead, out[c.firstRead], visited);
        // 1 - firstRead is the other of the two cells.
        mesh.GetConvex(1 - c.firstRead, out[1 - c.firstRead], visited);
        ASSERT_EQ(out[0].m_vertexCount, 4u);
        ASSERT_EQ(out[1].m_vertexCount, 4u);
        EXPECT_EQ(out[0].m_vertices[1], Vec3(1, 0, 0));
        EXPECT_EQ(out[0].m_edgeFlags, c.flags0);
        EXPECT_EQ(out[1].m_edgeFlags, c.flags1);
    }

    // A fresh pass for each cell: nothing inner.
    for (unsigned cell = 0; cell < 2; ++cell)
    {
        CBitSet visited(mesh.m_edges.Count());
        CVisConvex out;
        mesh.GetConvex(cell, out, visited);
        EXPECT_EQ(out.m_edgeFlags, 0u);
    }
}

TEST(VisHalfEdgeMesh, GetConvexOfMoreThanSixteenSidesGivesTheFirstSixteen)
{
    CVisHalfEdgeMesh mesh;
    const uint16_t first = 1;
    for (unsigned i = 0; i < 20; ++i)
    {
        const float a0 = float(i) * 6.2831853f / 20.0f;
        // The modulo brings the last side back to angle 0 exactly. At i = 19 an angle of a full
        // turn would give a sine slightly off 0, the corner would not weld and the loop would stay
        // open.
        const float a1 = float((i + 1) % 20) * 6.2831853f / 20.0f;
        const uint16_t from = mesh.AddVertex(Vec3(std::cos(a0), std::sin(a0), 0));
        mesh.AddEdge(from, mesh.AddVertex(Vec3(std::cos(a1), std::sin(a1), 0)), first);
    }
    mesh.AddConvex(first);
    CBitSet visited(mesh.m_edges.Count());
    CVisConvex out;
    mesh.GetConvex(0, out, visited);
    EXPECT_EQ(out.m_vertexCount, 16u);
    // Corners were added in order around the circle, so corner 15 is also vertex 15.
    EXPECT_EQ(out.m_vertices[15], mesh.m_vertices[15]);
}
// A regular polygon of n sides around the origin in z = 0.
unsigned AddRegular(CVisHalfEdgeMesh& mesh, unsigned n)
{
    const uint16_t first = static_cast<uint16_t>(mesh.m_edges.Count());
    for (unsigned i = 0; i < n; ++i)
    {
        const float a0 = float(i) * 6.2831853f / float(n);
        const float a1 = float((i + 1) % n) * 6.2831853f / float(n);
        const uint16_t from = mesh.AddVertex(Vec3(std::cos(a0), std::sin(a0), 0));
        mesh.AddEdge(from, mesh.AddVertex(Vec3(std::cos(a1), std::sin(a1), 0)), first);
    }
    mesh.AddConvex(first);
    return mesh.m_cells.Count() - 1;
}

// The limit matters only for a cell that would really be cut: 31 half-edges are split and 32 are
// refused with a warning, while 40 entirely on one side get a normal answer without one.
TEST(VisHalfEdgeMesh, StraddlingCellOfMoreThanThirtyOneHalfEdgesIsLeftUncut)
{
    struct SCase
    {
        unsigned sides;
        Vec4 plane;
        int result;
        bool warned;
    };
    const SCase cases[] = {
        {31, Vec4(1, 0, 0, -0.1f), CVisConvex::SPLIT_BOTH, false},
        {32, Vec4(1, 0, 0, -0.1f), CVisConvex::SPLIT_FRONT, true},
        {40, Vec4(1, 0, 0, 2), CVisConvex::SPLIT_FRONT, false},
        {40, Vec4(1, 0, 0, -2), CVisConvex::SPLIT_BACK, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.sides);
        CLogCapture log;
        CVisHalfEdgeMesh mesh;
        // Occupies cell 0, so the polygon is cell 1 and an index of 0 returned by mistake would
        // show.
        AddSquare(mesh, 5, 5);
        const unsigned cell = AddRegular(mesh, c.sides);
        const std::vector<uint16_t> loop = Loop(mesh, cell);
        const uint32_t edges = mesh.m_edges.Count();
        uint16_t frontCell = 99, backCell = 99;
        EXPECT_EQ(mesh.SplitConvex(static_cast<uint16_t>(cell), c.plane, frontCell, backCell, 0.001f), c.result);
        EXPECT_EQ(log.m_warnings.size(), c.warned ? 1u : 0u);
        EXPECT_TRUE(Sound(mesh));
        // A cell with too many sides is not the same as a full mesh: the occluders are still
        // complete, only less finely cut.
        EXPECT_FALSE(mesh.HasOverflowed());
        if (c.result == CVisConvex::SPLIT_BOTH)
        {
            EXPECT_EQ(mesh.m_cells.Count(), 3u);
            continue;
        }
        EXPECT_EQ(c.result == CVisConvex::SPLIT_FRONT ? frontCell : backCell, cell);
        EXPECT_EQ(mesh.m_cells.Count(), 2u);
        EXPECT_EQ(mesh.m_edges.Count(), edges);
        EXPECT_EQ(Loop(mesh, cell), loop);
    }
}

// The plane crosses the sides at x = 3, 2, 1 and 0. A straight cut would leave the two tips of the
// arms in front and one piece behind, three loops in all, so the split must refuse before it adds
// a vertex or half-edge.
TEST(VisHalfEdgeMesh, ConcaveCellCrossingThePlaneFourTimesIsLeftUncut)
{
    // A U from a script: y = 1.5 crosses both of its arms, which two loops
    // cannot hold.
    CLogCapture log;
    CVisHalfEdgeMesh mesh;
    AddPolygon(mesh, {Vec3(0, 0, 0), Vec3(3, 0, 0), Vec3(3, 2, 0), Vec3(2, 2, 0), Vec3(2, 1, 0), Vec3(1, 1, 0),
                      Vec3(1, 2, 0), Vec3(0, 2, 0)});
    const std::vector<uint16_t> loop = Loop(mesh, 0);
    uint16_t frontCell = 9, backCell = 9;
    EXPECT_EQ(mesh.SplitConvex(0, Vec4(0, 1, 0, -1.5f), frontCell, backCell, 0.001f), CVisConvex::SPLIT_FRONT);
    EXPECT_EQ(frontCell, 0u);
    EXPECT_EQ(backCell, 9u);
    EXPECT_EQ(log.m_warnings.size(), 1u);
    EXPECT_EQ(mesh.m_edges.Count(), 9u);
    EXPECT_EQ(mesh.m_vertices.Count(), 8u);
    EXPECT_EQ(Loop(mesh, 0), loop);
    EXPECT_TRUE(Sound(mesh));
}

// The fillers go into the arrays directly and skip the mesh's own checks. Only one array is full
// in each case, so the calls below must refuse exactly what that array holds and accept the rest.
TEST(VisHalfEdgeMesh, FullMeshRefusesWhatPassesItsIndicesAndStaysWhole)
{
    // A square, then one of the three arrays filled to its limit directly.
    struct SCase
    {
        const char* name;
        void (*fill)(CVisHalfEdgeMesh&);
        const char* warning;
    };
    const SCase cases[] = {
        {"vertices",
         [](CVisHalfEdgeMesh& m)
         {
             while (m.m_vertices.Count() < CVisHalfEdgeMesh::MaxVertices)
                 m.m_vertices.PushBack(Vec3(float(m.m_vertices.Count()), -1, 0));
         },
         "Occluder mesh full: vertex refused, the occluders are incomplete\n"},
        {"half-edges",
         [](CVisHalfEdgeMesh& m)
         {
             while (m.m_edges.Count() < CVisHalfEdgeMesh::MaxEdges)
                 m.m_edges.PushBack(SVisHalfEdge{0, 0, 0, 0});
         },
         "Occluder mesh full: half-edge refused, the occluders are incomplete\n"},
        {"cells",
         [](CVisHalfEdgeMesh& m)
         {
             while (m.m_cells.Count() < CVisHalfEdgeMesh::MaxCells)
                 m.m_cells.PushBack(m.m_cells[0]);
         },
         "Occluder mesh full: cell refused, the occluders are incomplete\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLogCapture log;
        CVisHalfEdgeMesh mesh;
        AddSquare(mesh, 0, 0);
        const std::vector<uint16_t> loop = Loop(mesh, 0);
        c.fill(mesh);
        const uint32_t vertices = mesh.m_vertices.Count();
        const uint32_t edges = mesh.m_edges.Count();
        const uint32_t cells = mesh.m_cells.Count();

        // Welding still finds a stored corner.
        EXPECT_EQ(mesh.AddVertex(Vec3(1, 1, 0)), 2u);
        EXPECT_TRUE(log.m_warnings.empty());
        const uint16_t v = mesh.AddVertex(Vec3(0.5f, 7, 0));
        // Passing the next free index as the first one makes this half-edge the start of a loop of
        // its own, which is valid unless the array is full.
        const uint16_t e = mesh.AddEdge(0, 1, static_cast<uint16_t>(mesh.m_edges.Count()));
        mesh.AddConvex(1);
        uint16_t firstHalf = 0, secondHalf = 99;
        // Vertex 2 does not lie on edge 1, which does not matter here: only the indices are
        // checked.
        mesh.SplitEdge(1, 2, firstHalf, secondHalf);
        // Each of these compares two conditions: a refusal must occur if the array concerned is
        // full, and must not occur otherwise.
        EXPECT_EQ(v == CVisHalfEdgeMesh::NoVertex, vertices == CVisHalfEdgeMesh::MaxVertices);
        EXPECT_EQ(e == 0, edges == CVisHalfEdgeMesh::MaxEdges);
        EXPECT_EQ(secondHalf == 0, edges == CVisHalfEdgeMesh::MaxEdges);
        EXPECT_EQ(mesh.m_cells.Count() == cells, cells == CVisHalfEdgeMesh::MaxCells);
        EXPECT_TRUE(mesh.HasOverflowed());
        ASSERT_FALSE(log.m_warnings.empty());
        EXPECT_EQ(log.m_warnings[0], c.warning);
        // In the half-edge case both AddEdge and SplitEdge were refused, yet only the first
        // refusal is logged.
        EXPECT_EQ(log.m_warnings.size(), 1u) << "one warning for the whole overflow";
        if (edges == CVisHalfEdgeMesh::MaxEdges)
        {
            EXPECT_EQ(mesh.m_edges[1].m_to, 1u) << "the refused cut leaves the edge whole";
        }

        // A full mesh leaves a straddling cell whole.
        CVisHalfEdgeMesh full;
        AddSquare(full, 0, 0);
        c.fill(full);
        uint16_t frontCell = 9, backCell = 9;
        EXPECT_EQ(full.SplitConvex(0, Vec4(1, 0, 0, -0.5f), frontCell, backCell, 0.001f), CVisConvex::SPLIT_FRONT);
        EXPECT_EQ(frontCell, 0u);
        EXPECT_EQ(backCell, 9u);
        // All three counts must be unchanged, also where only the cells are full: the crossing
        // vertices may not be left behind by a cut that fails later.
        EXPECT_EQ(full.m_vertices.Count(), vertices);
        EXPECT_EQ(full.m_edges.Count(), edges);
        EXPECT_EQ(full.m_cells.Count(), cells);
        EXPECT_EQ(Loop(full, 0), loop);
        EXPECT_TRUE(full.HasOverflowed());

        full.Clear();
        EXPECT_FALSE(full.HasOverflowed());
        // Index 0 shows that the vertices are really gone and the weld search no longer finds old
        // ones.
        EXPECT_EQ(full.AddVertex(Vec3(0.5f, 7, 0)), 0u);
    }
}

TEST(VisHalfEdgeMesh, AddEdgeRefusesCornersOrLoopStartsThatAreNotThere)
{
    struct SCase
    {
        const char* name;
        uint16_t from, to, first;
    };
    // After one square the vertices are 0 to 3 and the next half-edge is 5, so a first index of 5
    // is valid, and the first two cases fail on their corner alone.
    const SCase cases[] = {
        {"from past the vertices", 4, 0, 5},
        {"refused vertex", CVisHalfEdgeMesh::NoVertex, 0, 5},
        {"first 0", 0, 1, 0},
        {"first past the next index", 0, 1, 6},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLogCapture log;
        CVisHalfEdgeMesh mesh;
        AddSquare(mesh, 0, 0);
        EXPECT_EQ(mesh.AddEdge(c.from, c.to, c.first), 0u);
        EXPECT_EQ(mesh.m_edges.Count(), 5u);
        // Counted before AddConvex is tried, so the one warning belongs to AddEdge.
        EXPECT_EQ(log.m_warnings.size(), 1u);
        // The refused half-edge left nothing at 5, and 0 and 6 are no half-edges either, so no
        // case may add a cell.
        mesh.AddConvex(c.first == 5 ? 5 : c.first);
        EXPECT_EQ(mesh.m_cells.Count(), 1u) << "no cell at a half-edge that is not there";
        EXPECT_TRUE(Sound(mesh));
        // Bad arguments are refused without marking the mesh as full.
        EXPECT_FALSE(mesh.HasOverflowed());
    }
}
} // namespace
