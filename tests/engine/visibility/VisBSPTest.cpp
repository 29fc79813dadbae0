// The occluder BSP: what a build keeps and drops, the splitter choice and the
// cuts with their names and planes, switching occluders by name, the
// front-to-back walk, and the insertion into eye-point and directional beam
// trees (the quarter-unit and edge-on skips, inactive cells, the inner edges
// of one surface) with the boxes they hide; the debug drawing of cells and
// of the half-edge mesh, read back from the line renderer and the font.
#include "engine/visibility/VisBSP.h"

#include "engine/console/CVar.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/VisBeamTree.h"
#include "game/GlobalVars.h"
#include "tests/engine/visibility/LineRenderFixture.h"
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

namespace
{
struct SLabel
{
    std::string text;
    Vec3 at;
    uint32_t colour;
};

class VisBSPDraw : public LineRenderFixture
{
protected:
    void SetUp() override
    {
        LineRenderFixture::SetUp();
        GFontRender.m_printed.Clear();
        GFontRender.m_recording = true;
    }
    void TearDown() override
    {
        VVisShowBSP.ForceSet(0);
        VVisShowConvex.ForceSet(-1);
        VVisShowHalfEdge.ForceSet(0);
        GFontRender.m_recording = false;
        GFontRender.m_printed.Clear();
        LineRenderFixture::TearDown();
    }

    void NextFrame()
    {
        NewFrame();
        GFontRender.m_printed.Clear();
    }

    // The labels printed since the last frame; every one in the world, in
    // the font, flags, offset and group of the debug texts.
    static std::vector<SLabel> Labels()
    {
        std::vector<SLabel> out;
        for (uint32_t i = 0; i < GFontRender.m_printed.Count(); ++i)
        {
            const CFontRender::SPrinted& p = GFontRender.m_printed[i];
            EXPECT_TRUE(p.m_world);
            EXPECT_STREQ(p.m_font.c_str(), "generic");
            EXPECT_EQ(p.m_flags, 1);
            EXPECT_EQ(p.m_group, 39);
            EXPECT_EQ(p.m_offset.x, 0.0f);
            EXPECT_EQ(p.m_offset.y, 0.0f);
            out.push_back({p.m_text.c_str(), p.m_worldPosition, p.m_colour});
        }
        return out;
    }

    // A batch without texture, blended 8, every vertex in one colour with uv (0, 0).
    void ExpectBatch(const SFragmentObject& f, uint32_t group, uint32_t prim, uint32_t count, uint32_t colour)
    {
        EXPECT_EQ(f.m_sortGroup, group);
        EXPECT_EQ(f.m_primType, prim);
        ASSERT_EQ(f.m_count, count);
        EXPECT_EQ(f.m_blendState, 8);
        EXPECT_EQ(f.m_textures[0], 0);
        const UtilVertex* v = Vertices(f);
        for (uint32_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(v[i].m_color, colour) << "vertex " << i;
            EXPECT_EQ(v[i].m_uv.x, 0.0f);
            EXPECT_EQ(v[i].m_uv.y, 0.0f);
        }
    }
};

void ExpectAt(const Vec3& got, const Vec3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// A triangle per cell along x, cells hung one per leaf on a chain of nodes
// whose front leaves come first from an eye at z > 0: cell i is the i-th in
// view order.
CVisBSP ChainOfTriangles(unsigned cells)
{
    CVisBSP bsp;
    bsp.Add(WallZ(0, 1, 0, 1, 0), "source");
    bsp.m_nodes.Clear();
    bsp.m_mesh.Clear();
    for (unsigned i = 0; i < cells; ++i)
    {
        const float x = float(i) * 2.0f;
        const uint16_t a = bsp.m_mesh.AddVertex({x, 0, 0});
        const uint16_t b = bsp.m_mesh.AddVertex({x + 1, 0, 0});
        const uint16_t c = bsp.m_mesh.AddVertex({x, 3, 0});
        const uint16_t first = uint16_t(bsp.m_mesh.m_edges.Count());
        bsp.m_mesh.AddEdge(a, b, first);
        bsp.m_mesh.AddEdge(b, c, first);
        bsp.m_mesh.AddEdge(c, a, first);
        bsp.m_mesh.AddConvex(first);
        bsp.m_active.PushBack(1u);
        bsp.m_names.PushBack("source");
        bsp.m_planes.PushBack(Vec4(0.0f, 0.0f, 1.0f, 0.0f));
        if (i + 1 < cells)
        {
            bsp.m_nodes.PushBack(SVisBSPNode{int32_t(2 * i + 1), -1, Vec4(0.0f, 0.0f, 1.0f, 0.0f)});
            bsp.m_nodes.PushBack(SVisBSPNode{-1, int32_t(i), Vec4(0.0f, 0.0f, 0.0f, 0.0f)});
        }
        else
            bsp.m_nodes.PushBack(SVisBSPNode{-1, int32_t(i), Vec4(0.0f, 0.0f, 0.0f, 0.0f)});
    }
    return bsp;
}
} // namespace

// A pentagon with number 7: the fan at every level; the number at the
// centroid from 2, the outline from 3, the corner indices from 4.
TEST_F(VisBSPDraw, ConvexIsAFanWithTextsAndOutlineByLevel)
{
    const CVisConvex pentagon = Occluder({{0, 0, 1}, {4, 0, 1}, {5, 3, 1}, {2, 5, 1}, {-1, 3, 1}});
    const Vec3 centroid(2.0f, 2.2f, 1.0f);
    CVisBSP bsp;
    for (int level = 0; level <= 4; ++level)
    {
        SCOPED_TRACE(level);
        NextFrame();
        VVisShowBSP.ForceSet(level);
        bsp.DrawConvex(pentagon, 7);

        ASSERT_EQ(FragmentCount(), level >= 3 ? 2u : 1u);
        ExpectBatch(Fragment(0), SG_Translucent1, PT_TRIANGLE_LIST, 9, 0x88FF8888);
        const UtilVertex* fan = Vertices(Fragment(0));
        const unsigned corners[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
        for (unsigned i = 0; i < 9; ++i)
            ExpectAt(fan[i].m_pos, pentagon.m_vertices[corners[i]]);
        if (level >= 3)
        {
            ExpectBatch(Fragment(1), SG_Overlay1, PT_LINE_LIST, 10, 0xFFFFFFFF);
            const UtilVertex* outline = Vertices(Fragment(1));
            for (unsigned i = 0; i < 5; ++i)
            {
                ExpectAt(outline[2 * i].m_pos, pentagon.m_vertices[i]);
                ExpectAt(outline[2 * i + 1].m_pos, pentagon.m_vertices[(i + 1) % 5]);
            }
        }

        const std::vector<SLabel> labels = Labels();
        ASSERT_EQ(labels.size(), level >= 4 ? 6u : level >= 2 ? 1u : 0u);
        if (level >= 2)
        {
            EXPECT_EQ(labels[0].text, "7");
            ExpectAt(labels[0].at, centroid);
            EXPECT_EQ(labels[0].colour, 0xFFFFFFFFu);
        }
        for (unsigned i = 1; i < labels.size(); ++i)
        {
            EXPECT_EQ(labels[i].text, std::to_string(i - 1));
            ExpectAt(labels[i].at, pentagon.m_vertices[i - 1]);
            EXPECT_EQ(labels[i].colour, 0xFFFFFF00u);
        }
    }
}

// Walls at z 10, 20 and 30 seen from either end: the active cells come in
// view order and are numbered without gaps; a switched-off cell is skipped.
TEST_F(VisBSPDraw, BSPDrawsActiveCellsNumberedInViewOrder)
{
    CVisBSP bsp;
    bsp.Add(WallZ(-1, 1, -1, 1, 10), "10");
    bsp.Add(WallZ(-1, 1, -1, 1, 30), "30");
    bsp.Add(WallZ(-1, 1, -1, 1, 20), "20");
    ASSERT_TRUE(bsp.Build());
    VVisShowBSP.ForceSet(2);
    struct SCase
    {
        float eyeZ;
        const char* off;
        std::vector<float> drawnZ; // nearest first
    };
    const SCase cases[] = {
        {0.0f, nullptr, {10, 20, 30}},
        {45.0f, nullptr, {30, 20, 10}},
        {0.0f, "20", {10, 30}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "eye z " << c.eyeZ << ", off " << (c.off ? c.off : "none"));
        NextFrame();
        for (const char* name : {"10", "20", "30"})
            bsp.ActiveOccluder(name, !c.off || std::string(name) != c.off);
        CVisBeamTree tree;
        tree.m_eye = Vec3(0.0f, 0.0f, c.eyeZ);
        bsp.DrawBSP(tree);

        ASSERT_EQ(FragmentCount(), c.drawnZ.size());
        const std::vector<SLabel> labels = Labels();
        ASSERT_EQ(labels.size(), c.drawnZ.size());
        for (unsigned i = 0; i < c.drawnZ.size(); ++i)
        {
            ExpectBatch(Fragment(i), SG_Translucent1, PT_TRIANGLE_LIST, 6, 0x88FF8888);
            EXPECT_EQ(Vertices(Fragment(i))[0].m_pos.z, c.drawnZ[i]);
            EXPECT_EQ(labels[i].text, std::to_string(i));
            ExpectAt(labels[i].at, Vec3(0.0f, 0.0f, c.drawnZ[i]));
        }
    }
}

TEST_F(VisBSPDraw, BSPWithoutValidPolygonsDrawsNothing)
{
    VVisShowBSP.ForceSet(4);
    CVisBeamTree tree;
    CVisBSP empty;
    empty.DrawBSP(tree);
    CVisBSP degenerate;
    degenerate.Add(Occluder({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}), "line");
    ASSERT_TRUE(degenerate.Build());
    degenerate.DrawBSP(tree);
    EXPECT_EQ(FragmentCount(), 0u);
    EXPECT_TRUE(Labels().empty());
}

// Over a thousand active cells with one switched off (a flag other than 1)
// early on: numbering skips it, and stops after 999.
TEST_F(VisBSPDraw, BSPNumbersUpTo999AndSkipsInactiveCells)
{
    CVisBSP bsp = ChainOfTriangles(1003);
    bsp.m_active[5] = 2u;
    VVisShowBSP.ForceSet(2);
    CVisBeamTree tree;
    tree.m_eye = Vec3(0.0f, 0.0f, 1.0f);
    bsp.DrawBSP(tree);

    ASSERT_EQ(FragmentCount(), 1000u);
    const std::vector<SLabel> labels = Labels();
    ASSERT_EQ(labels.size(), 1000u);
    // Number n is cell n below the skipped one, cell n + 1 after it.
    for (unsigned n : {0u, 4u, 5u, 999u})
    {
        SCOPED_TRACE(n);
        const unsigned cell = n < 5 ? n : n + 1;
        EXPECT_EQ(labels[n].text, std::to_string(n));
        ExpectAt(labels[n].at, Vec3(float(cell) * 2.0f + 1.0f / 3.0f, 1.0f, 0.0f));
        EXPECT_EQ(Vertices(Fragment(n))[0].m_pos.x, float(cell) * 2.0f);
    }
}

// v_show_convex, taken as unsigned, picks one cell: out of range (the
// default -1 included) nothing is drawn; in range its fan only, whatever
// v_show_bsp says.
TEST_F(VisBSPDraw, OneConvexByNumber)
{
    CVisBSP bsp = ChainOfTriangles(3);
    VVisShowBSP.ForceSet(4);
    struct SCase
    {
        int chosen;
        bool drawn;
    };
    const SCase cases[] = {{-1, false}, {3, false}, {1000, false}, {0, true}, {2, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        NextFrame();
        VVisShowConvex.ForceSet(c.chosen);
        bsp.DrawConvex();
        EXPECT_TRUE(Labels().empty());
        ASSERT_EQ(FragmentCount(), c.drawn ? 1u : 0u);
        if (!c.drawn)
            continue;
        ExpectBatch(Fragment(0), SG_Translucent1, PT_TRIANGLE_LIST, 3, 0x8888FF88);
        const UtilVertex* v = Vertices(Fragment(0));
        ExpectAt(v[0].m_pos, Vec3(float(c.chosen) * 2.0f, 0.0f, 0.0f));
        ExpectAt(v[1].m_pos, Vec3(float(c.chosen) * 2.0f + 1.0f, 0.0f, 0.0f));
        ExpectAt(v[2].m_pos, Vec3(float(c.chosen) * 2.0f, 3.0f, 0.0f));
    }
}

// Two triangles sharing an edge: every half-edge, the null one included, as
// a line and a label at 40 % of its way; the vertices labelled from level 2.
TEST_F(VisBSPDraw, HalfEdgesAreDrawnAndLabelled)
{
    CVisBSP bsp;
    bsp.Add(Occluder({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}), "a");
    bsp.Add(Occluder({{10, 0, 0}, {10, 10, 0}, {0, 10, 0}}), "b");
    ASSERT_TRUE(bsp.Build());
    ASSERT_EQ(bsp.m_mesh.m_edges.Count(), 7u);
    ASSERT_EQ(bsp.m_mesh.m_vertices.Count(), 4u);
    const Vec3 vertex[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    struct SEdge
    {
        const char* label;
        unsigned from, to;
    };
    const SEdge edges[7] = {
        {"e: 0, o: 0, n: 0 v: 0 0", 0, 0}, {"e: 1, o: 0, n: 2 v: 0 1", 0, 1}, {"e: 2, o: 6, n: 3 v: 1 2", 1, 2},
        {"e: 3, o: 0, n: 1 v: 2 0", 2, 0}, {"e: 4, o: 0, n: 5 v: 1 3", 1, 3}, {"e: 5, o: 0, n: 6 v: 3 2", 3, 2},
        {"e: 6, o: 2, n: 4 v: 2 1", 2, 1},
    };
    for (int level : {1, 2})
    {
        SCOPED_TRACE(level);
        NextFrame();
        VVisShowHalfEdge.ForceSet(level);
        bsp.DrawHalfEdge();

        ASSERT_EQ(FragmentCount(), 1u);
        ExpectBatch(Fragment(0), SG_Overlay1, PT_LINE_LIST, 14, 0xFF0000FF);
        const UtilVertex* v = Vertices(Fragment(0));
        const std::vector<SLabel> labels = Labels();
        ASSERT_EQ(labels.size(), level >= 2 ? 11u : 7u);
        for (unsigned e = 0; e < 7; ++e)
        {
            SCOPED_TRACE(e);
            const Vec3& from = vertex[edges[e].from];
            const Vec3& to = vertex[edges[e].to];
            ExpectAt(v[2 * e].m_pos, from);
            ExpectAt(v[2 * e + 1].m_pos, to);
            EXPECT_EQ(labels[e].text, edges[e].label);
            ExpectAt(labels[e].at, from + (to - from) * 0.4f);
            EXPECT_EQ(labels[e].colour, 0xFF0000FFu);
        }
        for (unsigned i = 7; i < labels.size(); ++i)
        {
            EXPECT_EQ(labels[i].text, "v: " + std::to_string(i - 7));
            ExpectAt(labels[i].at, vertex[i - 7]);
            EXPECT_EQ(labels[i].colour, 0xFFFFFFFFu);
        }
    }

    // An empty mesh holds only the null edge and no vertex to draw it at.
    NextFrame();
    CVisBSP empty;
    empty.DrawHalfEdge();
    EXPECT_EQ(FragmentCount(), 0u);
    EXPECT_TRUE(Labels().empty());
}
