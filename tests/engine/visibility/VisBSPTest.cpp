// The occluder BSP: what a build keeps and drops, the splitter choice and the
// cuts with their names and planes, switching occluders by name, the
// front-to-back walk, and the insertion into eye-point and directional beam
// trees (the quarter-unit and edge-on skips, inactive cells, the inner edges
// of one surface) with the boxes they hide.
#include "engine/visibility/VisBSP.h"

#include "engine/visibility/VisBeamTree.h"
#include "tests/engine/visibility/VisTestCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
using VisTest::SCamera;

CVisConvex Occluder(std::initializer_list<Vec3> corners)
{
    CVisConvex polygon;
    for (const Vec3& c : corners)
        polygon.Add(c, 0);
    return polygon;
}

// A rectangle in the plane z = z.
CVisConvex WallZ(float x0, float x1, float y0, float y1, float z)
{
    return Occluder({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
}

// A rectangle in the plane x = x.
CVisConvex WallX(float x, float y0, float y1, float z0, float z1)
{
    return Occluder({{x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1}});
}

std::vector<std::string> CellNames(const CVisBSP& bsp)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < bsp.m_names.Count(); ++i)
        out.emplace_back(bsp.m_names[i].c_str());
    return out;
}

std::vector<uint32_t> CellFlags(const CVisBSP& bsp)
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < bsp.m_active.Count(); ++i)
        out.push_back(bsp.m_active[i]);
    return out;
}

// The cells of the leaves in walk order from eye.
std::vector<int32_t> WalkCells(const CVisBSP& bsp, const Vec3& eye)
{
    CVisBeamTree tree;
    tree.m_eye = eye;
    unsigned leaves[CVisBSP::MaxWalkLeaves];
    unsigned count = 0;
    bsp.WalkFrontToBackRecursive(0, tree, leaves, count);
    std::vector<int32_t> out;
    for (unsigned i = 0; i < count; ++i)
        out.push_back(bsp.m_nodes[leaves[i]].m_firstCell);
    return out;
}

// Every leaf holds exactly one cell, inner nodes none, and each per-cell
// array has an entry for every mesh cell.
void ExpectBuiltShape(const CVisBSP& bsp)
{
    const uint32_t cells = bsp.m_mesh.m_cells.Count();
    EXPECT_EQ(bsp.m_names.Count(), cells);
    EXPECT_EQ(bsp.m_planes.Count(), cells);
    EXPECT_EQ(bsp.m_active.Count(), cells);
    std::vector<int> seen(cells, 0);
    for (uint32_t n = 0; n < bsp.m_nodes.Count(); ++n)
    {
        const SVisBSPNode& node = bsp.m_nodes[n];
        if (node.m_firstChild >= 0)
        {
            EXPECT_EQ(node.m_firstCell, -1) << "inner node " << n;
            EXPECT_LT(uint32_t(node.m_firstChild) + 1, bsp.m_nodes.Count());
            continue;
        }
        if (cells == 0)
            continue;
        ASSERT_GE(node.m_firstCell, 0) << "leaf " << n;
        ASSERT_LT(uint32_t(node.m_firstCell), cells);
        ++seen[node.m_firstCell];
    }
    for (uint32_t c = 0; c < cells; ++c)
        EXPECT_EQ(seen[c], 1) << "cell " << c;
}
} // namespace

TEST(VisBSP, BuildWithoutValidPolygonsLeavesAnEmptyLeafThatInsertsNothing)
{
    const SCamera cam(Vec3(0, 0, 10), Vec3(0, 0, 0), Vec3(0, 1, 0), 1.0f, 1.5f);
    struct SCase
    {
        const char* name;
        std::vector<CVisConvex> polygons;
    };
    const SCase cases[] = {
        {"nothing added", {}},
        {"two corners", {Occluder({{0, 0, 0}, {1, 0, 0}})}},
        {"corners on one line", {Occluder({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}})}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVisBSP bsp;
        for (const CVisConvex& p : c.polygons)
            bsp.Add(p, "wall");
        EXPECT_TRUE(bsp.Build());
        ASSERT_EQ(bsp.m_nodes.Count(), 1u);
        EXPECT_EQ(bsp.m_nodes[0].m_firstChild, -1);
        EXPECT_EQ(bsp.m_nodes[0].m_firstCell, -1);
        EXPECT_EQ(bsp.m_convexes.Count(), 0u);
        ExpectBuiltShape(bsp);

        CVisBeamTree tree;
        tree.InsertFrustum(cam.m_invViewProj, cam.m_eye);
        const uint32_t frustumNodes = tree.m_nodes.Count();
        bsp.InsertIntoBeamTree<false>(tree);
        EXPECT_EQ(tree.m_nodes.Count(), frustumNodes);
    }
}

TEST(VisBSP, DegeneratePolygonIsDroppedAndTheOthersKeepTheirOrderAndNames)
{
    CVisBSP bsp;
    bsp.Add(WallZ(0, 1, 0, 1, 0), "a");
    bsp.Add(Occluder({{0, 0, 5}, {1, 0, 5}}), "b");
    bsp.Add(WallZ(0, 1, 0, 1, 3), "c");
    ASSERT_TRUE(bsp.Build());
    ASSERT_EQ(bsp.m_convexes.Count(), 2u);
    EXPECT_EQ(bsp.m_convexes[1].m_vertices[0].z, 3.0f);
    EXPECT_EQ(CellNames(bsp), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(CellFlags(bsp), (std::vector<uint32_t>{1, 1}));
    ExpectBuiltShape(bsp);
}

TEST(VisBSP, SinglePolygonIsOneLeafWithItsPlane)
{
    CVisBSP bsp;
    bsp.Add(WallZ(-1, 1, -1, 1, 4), "door");
    ASSERT_TRUE(bsp.Build());
    ASSERT_EQ(bsp.m_nodes.Count(), 1u);
    EXPECT_EQ(bsp.m_nodes[0].m_firstChild, -1);
    EXPECT_EQ(bsp.m_nodes[0].m_firstCell, 0);
    Vec4 plane;
    ASSERT_TRUE(bsp.m_convexes[0].GetPlane(plane));
    EXPECT_EQ(bsp.m_planes[0].z, plane.z);
    EXPECT_EQ(bsp.m_planes[0].w, plane.w);
    EXPECT_EQ(CellNames(bsp), (std::vector<std::string>{"door"}));
}

// The root's list runs from the last polygon added to the first; all three
// count no straddler, so the first in the list, the last added, splits; the
// coplanar others go behind it, so it sits alone in the front child.
TEST(VisBSP, CoplanarPolygonsSplitInListOrderWithTheSplitterInFront)
{
    CVisBSP bsp;
    bsp.Add(WallZ(0, 1, 0, 1, 0), "0");
    bsp.Add(WallZ(2, 3, 0, 1, 0), "1");
    bsp.Add(WallZ(4, 5, 0, 1, 0), "2");
    ASSERT_TRUE(bsp.Build());
    ASSERT_EQ(bsp.m_nodes.Count(), 5u);
    EXPECT_EQ(bsp.m_nodes[0].m_firstChild, 1);
    EXPECT_EQ(bsp.m_nodes[0].m_plane.z, bsp.m_planes[2].z);
    EXPECT_EQ(bsp.m_nodes[1].m_firstCell, 2);
    // The back child's list was refilled front first: cell 0, then 1.
    EXPECT_EQ(bsp.m_nodes[2].m_firstChild, 3);
    EXPECT_EQ(bsp.m_nodes[3].m_firstCell, 0);
    EXPECT_EQ(bsp.m_nodes[4].m_firstCell, 1);
    EXPECT_EQ(bsp.m_mesh.m_cells.Count(), 3u);
    ExpectBuiltShape(bsp);
}

// "b" (plane z = 0) and "a" (plane x = 0) cut each other; "c" far away cuts
// nothing, so it splits the root though it comes last in the list. Below it
// "b" and "a" tie and "a", earlier in that list, splits: "b" is cut in two
// cells that share its name and plane.
TEST(VisBSP, FewestStraddlersSplitAndCutPiecesKeepNameAndPlane)
{
    CVisBSP bsp;
    bsp.Add(WallX(10, 0, 1, 1, 2), "c");
    bsp.Add(WallX(0, 0, 1, -5, 5), "a");
    bsp.Add(WallZ(-5, 5, 0, 1, 0), "b");
    ASSERT_TRUE(bsp.Build());
    EXPECT_EQ(bsp.SplitNodeCheck(0, 0), 0u); // the root is inner now: its list is empty
    EXPECT_EQ(bsp.m_nodes[0].m_plane.x, bsp.m_planes[0].x);
    EXPECT_EQ(bsp.m_nodes[0].m_plane.w, bsp.m_planes[0].w);
    ASSERT_EQ(bsp.m_mesh.m_cells.Count(), 4u);
    EXPECT_EQ(CellNames(bsp), (std::vector<std::string>{"c", "a", "b", "b"}));
    EXPECT_EQ(bsp.m_planes[3].z, bsp.m_planes[2].z);
    EXPECT_EQ(bsp.m_planes[3].w, bsp.m_planes[2].w);
    EXPECT_EQ(bsp.m_convexes.Count(), 3u);
    ExpectBuiltShape(bsp);

    // Switching by name reaches both pieces; an unknown name changes nothing.
    EXPECT_TRUE(bsp.ActiveOccluder("b", false));
    EXPECT_EQ(CellFlags(bsp), (std::vector<uint32_t>{1, 1, 0, 0}));
    EXPECT_FALSE(bsp.ActiveOccluder("nobody", false));
    EXPECT_EQ(CellFlags(bsp), (std::vector<uint32_t>{1, 1, 0, 0}));
    EXPECT_TRUE(bsp.ActiveOccluder("b", true));
    EXPECT_EQ(CellFlags(bsp), (std::vector<uint32_t>{1, 1, 1, 1}));

    // A rebuild makes switched-off cells active again.
    EXPECT_TRUE(bsp.ActiveOccluder("c", false));
    const TDynArray<CVisConvex> sources = bsp.m_convexes;
    const TDynArray<String> names = bsp.m_names;
    bsp.Clear();
    for (uint32_t i = 0; i < sources.Count(); ++i)
        bsp.Add(sources[i], names[i]);
    ASSERT_TRUE(bsp.Build());
    EXPECT_EQ(CellFlags(bsp), (std::vector<uint32_t>{1, 1, 1, 1}));
}

TEST(VisBSP, WalkVisitsLeavesNearestFirst)
{
    CVisBSP bsp;
    bsp.Add(WallZ(-1, 1, -1, 1, 10), "10");
    bsp.Add(WallZ(-1, 1, -1, 1, 30), "30");
    bsp.Add(WallZ(-1, 1, -1, 1, 20), "20");
    bsp.Add(WallX(50, -1, 1, 0, 40), "x");
    ASSERT_TRUE(bsp.Build());
    ASSERT_EQ(bsp.m_mesh.m_cells.Count(), 4u);
    struct SCase
    {
        Vec3 eye;
        std::vector<int32_t> nearestFirst; // cells of the walls across z
    };
    // Cells: 0 = z 10, 1 = z 30, 2 = z 20.
    const SCase cases[] = {
        {{0, 0, 0}, {0, 2, 1}},  {{0, 0, 45}, {1, 2, 0}},  {{0, 0, 15}, {0, 2, 1}},
        {{0, 0, 25}, {2, 1, 0}}, {{80, 3, 45}, {1, 2, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "eye " << c.eye.x << ", " << c.eye.y << ", " << c.eye.z);
        std::vector<int32_t> order;
        for (int32_t cell : WalkCells(bsp, c.eye))
            if (cell != 3)
                order.push_back(cell);
        if (c.eye.z == 15.0f || c.eye.z == 25.0f)
        {
            // Walls on either side of the eye may come in either order; only
            // those behind one another are bound: the nearer of them first.
            const auto pos = [&](int32_t cell) { return std::find(order.begin(), order.end(), cell) - order.begin(); };
            EXPECT_LT(pos(c.nearestFirst[1]), pos(c.nearestFirst[2]));
            EXPECT_EQ(order.size(), 3u);
        }
        else
            EXPECT_EQ(order, c.nearestFirst);
    }
}

// One wall across the x axis at z = 0; the camera looks along x at height
// eyeZ above (or below) its plane and the box lies behind it.
TEST(VisBSP, EyePointInsertionSkipsInactiveCellsAndAnEyeWithinAQuarterUnit)
{
    struct SCase
    {
        const char* name;
        float eyeZ;
        bool active;
        bool boxHidden;
    };
    const SCase cases[] = {
        {"above", 0.3f, true, true},
        {"below: flipped", -0.3f, true, true},
        {"well above", 5.0f, true, true},
        {"within a quarter unit above", 0.2f, true, false},
        {"within a quarter unit below", -0.2f, true, false},
        {"switched off", 5.0f, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVisBSP bsp;
        bsp.Add(WallZ(0.5f, 200, -100, 100, 0), "floor");
        ASSERT_TRUE(bsp.Build());
        if (!c.active)
        {
            ASSERT_TRUE(bsp.ActiveOccluder("floor", false));
        }

        const SCamera cam(Vec3(0, 0, c.eyeZ), Vec3(20, 0, c.eyeZ), Vec3(0, 0, 1), 1.0f, 1.5f);
        CVisBeamTree tree;
        tree.InsertFrustum(cam.m_invViewProj, cam.m_eye);
        const float behind = c.eyeZ > 0 ? -3.0f : 3.0f;
        const Box box(Vec3(19, -1, behind - 1), Vec3(21, 1, behind + 1));
        ASSERT_TRUE(tree.IsVisible(box));
        bsp.InsertIntoBeamTree<false>(tree);
        EXPECT_EQ(tree.IsVisible(box), !c.boxHidden);
        // A box on the eye's side of the wall stays visible.
        const Box near(Vec3(19, -1, c.eyeZ * 0.5f - 0.05f), Vec3(21, 1, c.eyeZ * 0.5f + 0.05f));
        if (c.eyeZ > 0.25f)
        {
            EXPECT_TRUE(tree.IsVisible(near));
        }
    }
}

// Two halves of one wall share an edge: the half reached first raises a
// plane along it, the other reads it as inner, so no gap opens between the
// two shadows along the seam.
TEST(VisBSP, HalvesOfOneWallHideTheSeamBehindThem)
{
    const SCamera cam(Vec3(0, 0, 30), Vec3(0, 0, 0), Vec3(0, 1, 0), 1.0f, 1.5f);
    for (bool leftFirst : {true, false})
    {
        SCOPED_TRACE(leftFirst ? "left added first" : "right added first");
        const CVisConvex left = WallZ(-5, 0, -5, 5, 10);
        const CVisConvex right = WallZ(0, 5, -5, 5, 10);
        CVisBSP bsp;
        bsp.Add(leftFirst ? left : right, "wall");
        bsp.Add(leftFirst ? right : left, "wall");
        ASSERT_TRUE(bsp.Build());
        CVisBeamTree tree;
        tree.InsertFrustum(cam.m_invViewProj, cam.m_eye);
        bsp.InsertIntoBeamTree<false>(tree);
        EXPECT_FALSE(tree.IsVisible(Box(Vec3(-1, -1, -11), Vec3(1, 1, -9)))) << "the seam";
        EXPECT_FALSE(tree.IsVisible(Box(Vec3(-6, -1, -11), Vec3(-4, 1, -9))));
        EXPECT_TRUE(tree.IsVisible(Box(Vec3(12, -1, -11), Vec3(14, 1, -9))));
    }
}

// The cascade tree: a wall across the light shadows what lies below it; one
// turned edge-on (within 0.001 of it) is skipped and hides nothing.
TEST(VisBSP, DirectionalInsertionSkipsEdgeOnCells)
{
    const SCamera cam(Vec3(10.0f, 2.0f, 5.0f), Vec3(40.0f, -3.0f, -20.0f), Vec3(0.0f, 1.0f, 0.0f), 1.0f, 1.5f);
    const Vec3 light = Vec3(0.3f, 1.0f, 0.2f).Normalized();
    const Vec3 centre = cam.Point(0, 0, 30);
    const Vec3 u = Cross(light, Vec3::EX).Normalized();
    const Vec3 v = Cross(light, u);
    struct SCase
    {
        const char* name;
        float tilt; // the wall's normal is v + light x tilt
        bool inserted;
    };
    const SCase cases[] = {
        {"across the light", 1000.0f, true},
        {"tilted", 0.5f, true},
        {"almost edge-on", 0.0005f, false},
        {"edge-on", 0.0f, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vec3 normal = (v + light * c.tilt).Normalized();
        const Vec3 a = u * 6.0f;
        const Vec3 b = Cross(normal, u) * 6.0f;
        CVisBSP bsp;
        bsp.Add(Occluder({centre - a - b, centre + a - b, centre + a + b, centre - a + b}), "roof");
        ASSERT_TRUE(bsp.Build());

        CVisBeamTree tree;
        tree.InsertFrustum(cam.m_invViewProj, cam.m_viewProj, Matrix::Identity(), light, 1.0f, 60.0f);
        const uint32_t frustumNodes = tree.m_nodes.Count();
        bsp.InsertIntoBeamTree<true>(tree);
        EXPECT_EQ(tree.m_nodes.Count() > frustumNodes, c.inserted);
        if (c.tilt > 100.0f)
        {
            EXPECT_FALSE(tree.IsVisible(Box(centre - light * 10.0f - Vec3::ONE, centre - light * 10.0f + Vec3::ONE)));
            EXPECT_TRUE(tree.IsVisible(Box(centre + light * 10.0f - Vec3::ONE, centre + light * 10.0f + Vec3::ONE)));
        }
    }
}

// More cells than the mesh can index: the BSP stays empty rather than out of
// step with its mesh, so nothing is hidden.
TEST(VisBSP, FullMeshLeavesTheBSPEmpty)
{
    CVisBSP bsp;
    // Disjoint triangles: three new vertices each, so the vertex limit is
    // passed after 21,845 of them.
    for (unsigned i = 0; i < 22000; ++i)
    {
        const float x = float(i % 200) * 2.0f;
        const float y = float(i / 200) * 2.0f;
        bsp.Add(Occluder({{x, y, 0}, {x + 1, y, 0}, {x, y + 1, 0}}), "many");
    }
    EXPECT_FALSE(bsp.Build());
    ASSERT_EQ(bsp.m_nodes.Count(), 1u);
    EXPECT_EQ(bsp.m_nodes[0].m_firstCell, -1);
    EXPECT_EQ(bsp.m_convexes.Count(), 0u);
    EXPECT_FALSE(bsp.ActiveOccluder("many", false));
}

// A walk over more leaves than the limit keeps the first ones in view order
// and writes nothing past the caller's array.
TEST(VisBSP, WalkKeepsTheFirstLeavesUpToTheLimit)
{
    const unsigned leafCount = CVisBSP::MaxWalkLeaves + 1;
    CVisBSP bsp;
    // A chain: inner node 2i has leaf 2i + 1 in front and node 2i + 2
    // behind; the last node is a leaf.
    bsp.m_nodes.Clear();
    for (unsigned i = 0; i + 1 < leafCount; ++i)
    {
        bsp.m_nodes.PushBack(SVisBSPNode{int32_t(2 * i + 1), -1, Vec4(0.0f, 0.0f, 1.0f, 0.0f)});
        bsp.m_nodes.PushBack(SVisBSPNode{-1, -1, Vec4(0.0f, 0.0f, 0.0f, 0.0f)});
    }
    bsp.m_nodes.PushBack(SVisBSPNode{-1, -1, Vec4(0.0f, 0.0f, 0.0f, 0.0f)});

    CVisBeamTree tree;
    tree.m_eye = Vec3(0.0f, 0.0f, 1.0f);
    std::vector<unsigned> leaves(CVisBSP::MaxWalkLeaves);
    unsigned count = 0;
    bsp.WalkFrontToBackRecursive(0, tree, leaves.data(), count);
    ASSERT_EQ(count, CVisBSP::MaxWalkLeaves);
    EXPECT_EQ(leaves.front(), 1u);
    EXPECT_EQ(leaves.back(), 2 * CVisBSP::MaxWalkLeaves - 1);

    // From behind every plane the back children come first: the chain's
    // last leaf leads.
    tree.m_eye = Vec3(0.0f, 0.0f, -1.0f);
    count = 0;
    bsp.WalkFrontToBackRecursive(0, tree, leaves.data(), count);
    ASSERT_EQ(count, CVisBSP::MaxWalkLeaves);
    EXPECT_EQ(leaves.front(), 2 * (leafCount - 1));
}
