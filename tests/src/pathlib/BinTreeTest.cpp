// The triangle tree over the navigation mesh writer's shapes: when it
// splits, which side a point on a split takes, which of stacked floors a
// height window finds, and which triangles a box collects.
#include "src/pathlib/BinTree.h"
#include "src/pathlib/Navmesh.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
using PathLib::CBinTree;
using PathLib::CBinTreeLeafNode;
using PathLib::CBinTreeNode;
using PathLib::CNavmesh;
using PathLib::INVALID_TRIANGLE;

// A mesh of the shape with its tree (built by the mesh's initialisation).
struct SBinTreeMesh
{
    std::unique_ptr<CNavmesh> m_mesh = std::make_unique<CNavmesh>();

    explicit SBinTreeMesh(const NavmeshWriter::SShape& shape) { NavmeshWriter::ApplyShape(shape, *m_mesh); }
    CBinTree& Tree() const { return *m_mesh->GetBinTree(); }
    uint16_t Find(float x, float y, float minZ, float maxZ) const
    {
        return Tree().FindTriangle(Vec2(x, y), minZ, maxZ, m_mesh.get());
    }
};

// n separate unit triangles side by side along x.
NavmeshWriter::SShape BinTreeSeparateTriangles(uint32_t n)
{
    NavmeshWriter::SShape shape;
    for (uint32_t i = 0; i < n; ++i)
    {
        const float x = 2.0f * float(i);
        const uint16_t first = uint16_t(shape.m_vertices.size());
        shape.m_vertices.push_back({x, 0.0f, 0.0f});
        shape.m_vertices.push_back({x + 1.0f, 0.0f, 0.0f});
        shape.m_vertices.push_back({x, 1.0f, 0.0f});
        shape.m_triangles.push_back({{first, uint16_t(first + 1), uint16_t(first + 2)}});
    }
    return shape;
}

bool BinTreeContainsPoint(const CNavmesh& mesh, uint16_t triangle, const Vec2& p)
{
    const Vec3* v = mesh.GetVertices();
    const CNavmesh::CTriangleVertexes& t = mesh.GetTriangles()[triangle];
    float minX = v[t[0]].x, maxX = minX, minY = v[t[0]].y, maxY = minY;
    for (int corner = 1; corner < 3; ++corner)
    {
        minX = std::min(minX, v[t[corner]].x), maxX = std::max(maxX, v[t[corner]].x);
        minY = std::min(minY, v[t[corner]].y), maxY = std::max(maxY, v[t[corner]].y);
    }
    return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
}
} // namespace

TEST(BinTree, FewerThanSixTrianglesMakeOneLeaf)
{
    SBinTreeMesh five(BinTreeSeparateTriangles(5));
    ASSERT_TRUE(five.Tree().IsLeaf());
    EXPECT_EQ(static_cast<CBinTreeLeafNode&>(five.Tree()).GetCount(), 5u);
    EXPECT_EQ(five.Tree().GetBox(), five.m_mesh->GetBoundingBox());

    SBinTreeMesh six(BinTreeSeparateTriangles(6));
    EXPECT_FALSE(six.Tree().IsLeaf());
}

TEST(BinTree, TrianglesThatStraddleEverySplitStayOneLeaf)
{
    // Three cells in a row: every x split cuts four of six triangles, every y
    // split all of them.
    SBinTreeMesh row(NavmeshWriter::MakePlane(3, 1, 1.0f, 0.0f));
    ASSERT_TRUE(row.Tree().IsLeaf());
    EXPECT_EQ(static_cast<CBinTreeLeafNode&>(row.Tree()).GetCount(), 6u);
}

TEST(BinTree, SplitsAtTheMedianAndPutsStraddlersOnBothSides)
{
    // Six cells in a row: sorted x sums 1, 2, 4, 5, 7, 8, 10, 11, ...; the
    // median pair (10 and 11) splits x at 3.5, through cell 3.
    SBinTreeMesh row(NavmeshWriter::MakePlane(6, 1, 1.0f, 0.0f));
    ASSERT_FALSE(row.Tree().IsLeaf());
    const CBinTreeNode& root = static_cast<CBinTreeNode&>(row.Tree());
    EXPECT_EQ(root.GetAxis(), 0u);
    EXPECT_FLOAT_EQ(root.GetSplit(), 3.5f);
    EXPECT_FLOAT_EQ(root.GetChild(0)->GetBox().max.x, 3.5f);
    EXPECT_FLOAT_EQ(root.GetChild(1)->GetBox().min.x, 3.5f);

    CBinTree* low = const_cast<CBinTree*>(root.GetChild(0));
    CBinTree* high = const_cast<CBinTree*>(root.GetChild(1));
    for (uint16_t triangle = 0; triangle < 12; ++triangle)
    {
        const uint32_t cell = triangle / 2;
        SCOPED_TRACE(triangle);
        EXPECT_EQ(low->ContainsTriangle(triangle), cell <= 3);
        EXPECT_EQ(high->ContainsTriangle(triangle), cell >= 3);
        EXPECT_TRUE(row.Tree().ContainsTriangle(triangle));
    }
    EXPECT_FALSE(row.Tree().ContainsTriangle(12));
}

TEST(BinTree, PointOnASplitIsFoundThroughTheLowChild)
{
    SBinTreeMesh plane(NavmeshWriter::MakePlane(8, 8, 2.0f, 0.0f));
    ASSERT_FALSE(plane.Tree().IsLeaf());
    const CBinTreeNode& root = static_cast<CBinTreeNode&>(plane.Tree());
    Vec2 p(5.3f, 7.1f);
    (root.GetAxis() == 0 ? p.x : p.y) = root.GetSplit();

    const uint16_t found = plane.Find(p.x, p.y, -1.0f, 1.0f);
    ASSERT_NE(found, INVALID_TRIANGLE);
    EXPECT_TRUE(const_cast<CBinTree*>(root.GetChild(0))->ContainsTriangle(found));
    EXPECT_EQ(const_cast<CBinTree*>(root.GetChild(0))->FindTriangle(p, -1.0f, 1.0f, plane.m_mesh.get()), found);
    EXPECT_TRUE(BinTreeContainsPoint(*plane.m_mesh, found, p));
}

TEST(BinTree, EveryTriangleIsFoundAtItsCentre)
{
    const NavmeshWriter::SShape shapes[] = {
        NavmeshWriter::MakePlane(8, 8, 2.0f, 0.0f),
        NavmeshWriter::MakePlaneWithHole(5, 5, 2.0f, 0.0f, 2, 2),
        NavmeshWriter::MakeRamp(8, 2, 1.0f, 4.0f),
    };
    for (const NavmeshWriter::SShape& shape : shapes)
    {
        SBinTreeMesh mesh(shape);
        for (uint16_t t = 0; t < mesh.m_mesh->GetTriangleCount(); ++t)
        {
            const CNavmesh::CTriangleVertexes& corners = mesh.m_mesh->GetTriangles()[t];
            const Vec3* v = mesh.m_mesh->GetVertices();
            const Vec3 centre = (v[corners[0]] + v[corners[1]] + v[corners[2]]) * (1.0f / 3.0f);
            SCOPED_TRACE(t);
            EXPECT_EQ(mesh.Find(centre.x, centre.y, centre.z - 1.0f, centre.z + 1.0f), t);
        }
    }
}

TEST(BinTree, HeightWindowPicksAmongStackedFloors)
{
    // The lower floor (height 0) holds triangles 0 … 31, the upper (height 3)
    // triangles 32 … 63.
    SBinTreeMesh floors(NavmeshWriter::MakeStackedFloors(4, 4, 2.0f, 0.0f, 3.0f));
    struct SCase
    {
        float minZ, maxZ;
        int floor; // 0 lower, 1 upper, -1 none
    };
    const SCase cases[] = {
        {-0.5f, 0.5f, 0},  // around the lower floor
        {-1.0f, 4.0f, 1},  // around both: the upper comes first in the leaf
        {2.5f, 3.5f, 1},   // around the upper floor
        {0.5f, 2.5f, -1},  // between the floors
        {0.0f, 2.0f, -1},  // the lower floor at the window's bottom does not count
        {-2.0f, 0.0f, -1}, // nor at its top
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.minZ << " .. " << c.maxZ);
        const uint16_t found = floors.Find(1.3f, 0.6f, c.minZ, c.maxZ);
        if (c.floor < 0)
        {
            EXPECT_EQ(found, INVALID_TRIANGLE);
            continue;
        }
        ASSERT_NE(found, INVALID_TRIANGLE);
        EXPECT_EQ(found / 32, c.floor);
    }
}

TEST(BinTree, PartlyInsideWindowAnswersByThePlaneHeight)
{
    // Height 0.5 x: at x = 2.2 the triangle of cell 2 (corners at heights 1
    // and 1.5) lies at 1.1.
    SBinTreeMesh ramp(NavmeshWriter::MakeRamp(8, 1, 1.0f, 4.0f));
    struct SCase
    {
        float minZ, maxZ;
        bool found;
    };
    const SCase cases[] = {
        {1.05f, 2.0f, true},  // corners partly inside, the plane inside
        {1.2f, 2.0f, false},  // corners partly inside, the plane below
        {0.0f, 1.08f, false}, // corners partly inside, the plane above
        {0.9f, 1.6f, true},   // all corners inside
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.minZ << " .. " << c.maxZ);
        const uint16_t found = ramp.Find(2.2f, 0.1f, c.minZ, c.maxZ);
        EXPECT_EQ(found != INVALID_TRIANGLE, c.found);
        if (c.found && found != INVALID_TRIANGLE)
        {
            EXPECT_EQ(found / 2, 2);
        }
    }
}

TEST(BinTree, PointOffTheMeshAnswersNoTriangle)
{
    SBinTreeMesh hole(NavmeshWriter::MakePlaneWithHole(5, 5, 2.0f, 0.0f, 2, 2));
    EXPECT_EQ(hole.Find(-3.0f, 4.0f, -1.0f, 1.0f), INVALID_TRIANGLE);
    EXPECT_EQ(hole.Find(20.0f, 20.0f, -1.0f, 1.0f), INVALID_TRIANGLE);
    EXPECT_EQ(hole.Find(5.0f, 5.0f, -1.0f, 1.0f), INVALID_TRIANGLE); // in the hole
    EXPECT_NE(hole.Find(3.0f, 5.0f, -1.0f, 1.0f), INVALID_TRIANGLE);
}

TEST(BinTree, BoxCollectsTrianglesWithAnEdgeThroughItOrInsideIt)
{
    // One big triangle (0, 0), (100, 0), (0, 100) at height 0.
    NavmeshWriter::SShape big;
    big.m_vertices = {{0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 0.0f}};
    big.m_triangles = {{{0, 1, 2}}};
    SBinTreeMesh mesh(big);
    struct SCase
    {
        const char* what;
        Box box;
        bool listed;
    };
    const SCase cases[] = {
        {"inside, touching no edge", {{10.0f, 10.0f, -1.0f}, {12.0f, 12.0f, 1.0f}}, false},
        {"across edge 0", {{10.0f, -1.0f, -1.0f}, {12.0f, 1.0f, 1.0f}}, true},
        {"across the diagonal", {{49.0f, 49.0f, -1.0f}, {52.0f, 52.0f, 1.0f}}, true},
        {"around the whole triangle", {{-1.0f, -1.0f, -1.0f}, {101.0f, 101.0f, 1.0f}}, true},
        {"across edge 0 but above it", {{10.0f, -1.0f, 0.5f}, {12.0f, 1.0f, 1.0f}}, false},
        {"beyond the diagonal", {{60.0f, 60.0f, -1.0f}, {70.0f, 70.0f, 1.0f}}, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        TDynArray<uint16_t> out;
        out.PushBack(7); // appended to, not cleared
        mesh.Tree().GetTrianglesInside(c.box, out, mesh.m_mesh.get());
        ASSERT_EQ(out.Count(), c.listed ? 2u : 1u);
        EXPECT_EQ(out[0], 7);
        if (c.listed)
        {
            EXPECT_EQ(out[1], 0);
        }
    }
}

TEST(BinTree, BoxOverAPlaneCollectsTheCellsItCuts)
{
    // Cells of 2 m: the box lies in cell (1, 1), which the diagonal from
    // (2, 2) to (4, 4) splits into triangles 10 and 11.
    SBinTreeMesh plane(NavmeshWriter::MakePlane(4, 4, 2.0f, 0.0f));
    TDynArray<uint16_t> across;
    plane.Tree().GetTrianglesInside(Box({2.5f, 2.5f, -1.0f}, {3.5f, 3.5f, 1.0f}), across, plane.m_mesh.get());
    ASSERT_FALSE(across.Empty());
    for (uint16_t t : across)
        EXPECT_TRUE(t == 10 || t == 11) << t;
    EXPECT_TRUE(across.Contains(10));
    EXPECT_TRUE(across.Contains(11));

    // Above the diagonal, inside triangle 11 only, touching none of its edges.
    TDynArray<uint16_t> inside;
    plane.Tree().GetTrianglesInside(Box({2.2f, 3.2f, -1.0f}, {2.6f, 3.8f, 1.0f}), inside, plane.m_mesh.get());
    EXPECT_TRUE(inside.Empty());
}

TEST(BinTree, LeavesListTheHighestTrianglesFirst)
{
    // Five triangles over one another at heights 0, 4, 2, 3, 1.
    NavmeshWriter::SShape stack;
    const float heights[] = {0.0f, 4.0f, 2.0f, 3.0f, 1.0f};
    for (float z : heights)
    {
        const uint16_t first = uint16_t(stack.m_vertices.size());
        stack.m_vertices.push_back({0.0f, 0.0f, z});
        stack.m_vertices.push_back({1.0f, 0.0f, z});
        stack.m_vertices.push_back({0.0f, 1.0f, z});
        stack.m_triangles.push_back({{first, uint16_t(first + 1), uint16_t(first + 2)}});
    }
    SBinTreeMesh mesh(stack);
    ASSERT_TRUE(mesh.Tree().IsLeaf());
    const CBinTreeLeafNode& leaf = static_cast<CBinTreeLeafNode&>(mesh.Tree());
    const uint16_t expected[] = {1, 3, 2, 4, 0};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(leaf.GetTriangles()[i], expected[i]) << i;
    EXPECT_EQ(mesh.Find(0.2f, 0.2f, -10.0f, 10.0f), 1);
    EXPECT_EQ(mesh.Find(0.2f, 0.2f, 1.5f, 2.5f), 2);
}

TEST(BinTree, BoxOfNoTrianglesIsTheEmptyBox)
{
    CBinTree::TrianglesInput input;
    EXPECT_EQ(CBinTree::GetBBox(input), Box::Empty());
    SBinTreeMesh nothing(NavmeshWriter::SShape{});
    ASSERT_NE(nothing.m_mesh->GetBinTree(), nullptr);
    EXPECT_EQ(nothing.Find(0.0f, 0.0f, -1.0f, 1.0f), INVALID_TRIANGLE);
}
