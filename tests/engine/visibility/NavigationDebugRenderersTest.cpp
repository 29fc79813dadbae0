// The navigation debug renderers on the line renderer without a device: the
// batches the occluder, mesh and graph renderers make (group, primitive,
// count, blend state, colours, vertices), the graph's labels through the
// font renderer, and the set the spawner builds for an area.
#include "engine/visibility/visualdebug/NavigationDebugRenderers.h"

#include "core/base/String.h"
#include "engine/visibility/FontRender.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/Occluder.h"
#include "src/pathlib/OccludersMap.h"
#include "src/pathlib/PathNode.h"
#include "tests/engine/visibility/LineRenderFixture.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace
{

// Adds the font renderer's recording to the line fixture, so a test can check a frame's labels
// next to its batches. NewFrame empties the fragments and the stream but not m_printed, so labels
// add up over the frames of one test.
class NavigationDebugRenderers : public LineRenderFixture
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
        // GFontRender is global, so the recording and its entries would otherwise carry over into
        // whatever test runs next.
        GFontRender.m_recording = false;
        GFontRender.m_printed.Clear();
        LineRenderFixture::TearDown();
    }

    // Every batch of the frame must be of the navigation debug kind.
    void ExpectBatch(unsigned index, EPrimType prim, unsigned count) const
    {
        // A failure here leaves only this helper, not the test, so the tests assert FragmentCount
        // themselves before they index further.
        ASSERT_LT(index, FragmentCount());
        const SFragmentObject& f = Fragment(index);
        EXPECT_EQ(f.m_sortGroup, uint32_t(SG_Translucent1));
        EXPECT_EQ(f.m_blendState, uint8_t(BS_ALPHA_RGB));
        EXPECT_EQ(f.m_primType, uint32_t(prim));
        EXPECT_EQ(f.m_count, count);
    }
    // The batch's vertices all in one colour, with texture coordinates 0.
    std::vector<Vec3> Positions(unsigned index, uint32_t color) const
    {
        // The positions come back in stream order, so comparing them also checks the winding and
        // the order of the primitives.
        const SFragmentObject& f = Fragment(index);
        const UtilVertex* v = Vertices(f);
        std::vector<Vec3> positions;
        for (unsigned i = 0; i < f.m_count; ++i)
        {
            EXPECT_EQ(v[i].m_color, color) << "vertex " << i;
            EXPECT_EQ(v[i].m_uv, Vec2(0.0f, 0.0f)) << "vertex " << i;
            positions.push_back(v[i].m_pos);
        }
        return positions;
    }
};

TDynArray<Vec2> NavDebugTestCorners(std::initializer_list<Vec2> corners)
{
    TDynArray<Vec2> out;
    for (const Vec2& c : corners)
        out.PushBack(c);
    return out;
}

TEST_F(NavigationDebugRenderers, OccluderDrawsWallsTopAndCornersInTheColoursOfItsKind)
{
    struct SCase
    {
        const char* name;
        bool persistant;
        uint32_t wall;
        uint32_t corner;
    };
    // Both cases draw the same square at the same heights; only the flag differs, so a change of
    // colour can come from nothing else.
    const SCase cases[] = {
        {"persistant", true, 0x901080D0, 0xFF0070FF},
        {"dynamic", false, 0x9010D010, 0xFF00FF00},
    };
    const TDynArray<Vec2> square = NavDebugTestCorners({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewFrame();
        // The corners go straight to RenderOccluder, so this renderer is given no manager to
        // collect occluders from.
        CMothOccludersRenderer renderer(nullptr);
        renderer.RenderOccluder(square, 2.0f, 5.0f, c.persistant);
        ASSERT_EQ(FragmentCount(), 2u);
        // Four walls of two triangles take 4 * 6 = 24 vertices, and the top of four corners takes
        // 4 - 2 = 2 triangles, 6 more.
        ExpectBatch(0, PT_TRIANGLE_LIST, 30);
        ExpectBatch(1, PT_POINT_LIST, 4);

        const std::vector<Vec3> tris = Positions(0, c.wall);
        ASSERT_EQ(tris.size(), 30u);
        // The first wall (corner 0 to 1), the last (corner 3 back to 0), the top fan.
        const std::vector<Vec3> firstWall(tris.begin(), tris.begin() + 6);
        // A wall from a to b is written as a low, a high, b low, then b low, a high, b high.
        EXPECT_EQ(firstWall, (std::vector<Vec3>{{0, 0, 2}, {0, 0, 5}, {1, 0, 2}, {1, 0, 2}, {0, 0, 5}, {1, 0, 5}}));
        const std::vector<Vec3> lastWall(tris.begin() + 18, tris.begin() + 24);
        // Walls are six vertices each, so the fourth starts at 3 * 6 = 18; it closes the outline
        // by wrapping back to corner 0.
        EXPECT_EQ(lastWall, (std::vector<Vec3>{{0, 1, 2}, {0, 1, 5}, {0, 0, 2}, {0, 0, 2}, {0, 1, 5}, {0, 0, 5}}));
        const std::vector<Vec3> top(tris.begin() + 24, tris.end());
        // The fan turns around corner 0 against the order of the corners: 0, 2, 1 and then 0, 3,
        // 2, all at the upper height.
        EXPECT_EQ(top, (std::vector<Vec3>{{0, 0, 5}, {1, 1, 5}, {1, 0, 5}, {0, 0, 5}, {0, 1, 5}, {1, 1, 5}}));

        // The corner points sit at the lower height, 2, and not on the top.
        EXPECT_EQ(Positions(1, c.corner), (std::vector<Vec3>{{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}}));
    }
}

TEST_F(NavigationDebugRenderers, OccluderOfTwoCornersHasNoTopAndOfFewerNothing)
{
    CMothOccludersRenderer renderer(nullptr);
    renderer.RenderOccluder(NavDebugTestCorners({{0, 0}, {3, 0}}), 0.0f, 1.0f, false);
    ASSERT_EQ(FragmentCount(), 2u);
    // Two corners still make a closed outline, a wall there and a wall back, so 2 * 6 = 12
    // vertices; the fan would have 2 - 2 = 0 triangles.
    ExpectBatch(0, PT_TRIANGLE_LIST, 12);
    ExpectBatch(1, PT_POINT_LIST, 2);

    NewFrame();
    renderer.RenderOccluder(NavDebugTestCorners({{0, 0}}), 0.0f, 1.0f, false);
    renderer.RenderOccluder(TDynArray<Vec2>(), 0.0f, 1.0f, true);
    // One count covers both calls above, since they draw into the same frame: neither a single
    // corner nor an empty outline leaves even a point batch.
    EXPECT_EQ(FragmentCount(), 0u);
}

TEST_F(NavigationDebugRenderers, NavmeshDrawsRaisedTrianglesAndWhiteEdges)
{
    PathLib::CNavmesh mesh;
    NavmeshWriter::ApplyShape(NavmeshWriter::MakePlane(2, 1, 1.0f, 3.0f), mesh);
    const unsigned n = mesh.GetTriangleCount();
    // The plane of 2 by 1 cells has two triangles in each cell.
    ASSERT_EQ(n, 4u);
    CMothNavmeshRenderer renderer(&mesh);
    renderer.Render();
    ASSERT_EQ(FragmentCount(), 2u);
    ExpectBatch(0, PT_TRIANGLE_LIST, 3 * n);
    // Each triangle draws its own three edges of two vertices, so an edge shared by two triangles
    // is in the batch twice; four triangles give 24 vertices.
    ExpectBatch(1, PT_LINE_LIST, 6 * n);

    const std::vector<Vec3> tris = Positions(0, 0xA01040FF);
    const std::vector<Vec3> edges = Positions(1, 0xFFFFFFFF);
    // Both batches are raised by the same amount, so the edges stay on the triangles they outline.
    const Vec3 lift(0.0f, 0.0f, 0.1f);
    for (unsigned t = 0; t < n; ++t)
    {
        SCOPED_TRACE(t);
        // The expected corners are read through the mesh's own index list, so the test depends on
        // the order of the triangles but not on how the plane numbers its vertices.
        const Vec3 c[3] = {mesh.GetVertices()[mesh.GetTriangles()[t][0]] + lift,
                           mesh.GetVertices()[mesh.GetTriangles()[t][1]] + lift,
                           mesh.GetVertices()[mesh.GetTriangles()[t][2]] + lift};
        EXPECT_EQ(std::vector<Vec3>(tris.begin() + 3 * t, tris.begin() + 3 * t + 3),
                  (std::vector<Vec3>{c[0], c[1], c[2]}));
        EXPECT_EQ(std::vector<Vec3>(edges.begin() + 6 * t, edges.begin() + 6 * t + 6),
                  (std::vector<Vec3>{c[0], c[1], c[1], c[2], c[2], c[0]}));
    }

    // An empty mesh draws nothing.
    NewFrame();
    PathLib::CNavmesh empty;
    CMothNavmeshRenderer(&empty).Render();
    EXPECT_EQ(FragmentCount(), 0u);
}

// An area with one graph: nodes 0, 1, 2 on x at height 1; links 0–1 clear,
// 1–2 custom, 0–2 failing its line test and 2–3 removed.
struct SNavDebugTestArea
{
    PathLib::CAreaDescription area;

    SNavDebugTestArea()
    {
        const float size = 0.5f;
        area.InitializeNavigationGraphs(1, &size);
        PathLib::CNavigationGraph& g = *area.GetGraph(0);
        // The reserved room matches the four nodes and four links made below.
        g.ReserveNodes(4);
        g.ReserveLinks(4);
        // Node i stands at x = i, so an x in the expected lines or labels names its node directly.
        for (int i = 0; i < 4; ++i)
            g.CreateNode(Vec3(float(i), 0.0f, 1.0f), 0);
        g.ConnectNodes(&g.GetStaticNode(0), &g.GetStaticNode(1), PathLib::LF_CLEAR);
        g.ConnectNodes(&g.GetStaticNode(1), &g.GetStaticNode(2), PathLib::LF_CUSTOM);
        // Neither clear nor custom is set, which the graph renderer shows as a third state with
        // its own colour.
        g.ConnectNodes(&g.GetStaticNode(0), &g.GetStaticNode(2), 0);
        // The link is marked clear as well, so the test shows that the deletion mark wins: by its
        // clear flag alone it would be drawn with link 0–1.
        g.ConnectNodes(&g.GetStaticNode(2), &g.GetStaticNode(3), PathLib::LF_MARKED_FOR_DELETION | PathLib::LF_CLEAR);
    }
};

TEST_F(NavigationDebugRenderers, GraphDrawsOneBatchPerStateAndLabelsEveryNode)
{
    SNavDebugTestArea fixture;
    CMothGraphRenderer renderer(&fixture.area);
    renderer.SetGraphToRender(0);
    renderer.Render();

    // Four links give three batches, because the one marked for deletion is left out.
    ASSERT_EQ(FragmentCount(), 3u);
    // In the order the batches are drawn: clear, custom, failed.
    const uint32_t colours[3] = {0xFF20EEB0, 0xFF0050EE, 0xFFFF0000};
    // The lines run 0.5 above their nodes, which stand at height 1.
    const std::vector<Vec3> lines[3] = {
        {{0, 0, 1.5f}, {1, 0, 1.5f}}, {{1, 0, 1.5f}, {2, 0, 1.5f}}, {{0, 0, 1.5f}, {2, 0, 1.5f}}};
    for (unsigned i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        ExpectBatch(i, PT_LINE_LIST, 2);
        EXPECT_EQ(Positions(i, colours[i]), lines[i]);
    }

    // Labels go by node and not by link: node 3 gets one although its only link is not drawn.
    ASSERT_EQ(GFontRender.m_printed.Count(), 4u);
    for (unsigned i = 0; i < 4; ++i)
    {
        const CFontRender::SPrinted& p = GFontRender.m_printed[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(p.m_text.c_str()), std::to_string(i));
        EXPECT_TRUE(p.m_world);
        // The label is placed at the node itself, not at the raised height of the lines.
        EXPECT_EQ(p.m_worldPosition, Vec3(float(i), 0.0f, 1.0f));
        EXPECT_EQ(p.m_offset, Vec2(0.0f, 0.0f));
        EXPECT_EQ(p.m_colour, 0xFFFFFFFFu);
        EXPECT_EQ(std::string(p.m_font.c_str()), std::string(StringGeneric.c_str()));
        EXPECT_EQ(p.m_flags, 1);
        EXPECT_EQ(p.m_group, int(SG_HUD3));
    }
}

TEST_F(NavigationDebugRenderers, SpawnedAreaRendererDrawsOnlyWhatIsSwitchedOn)
{
    SNavDebugTestArea fixture;
    // The area gets a mesh besides its graph, so the counts below can tell which of the two was
    // drawn.
    NavmeshWriter::ApplyShape(NavmeshWriter::MakePlane(1, 1, 1.0f, 0.0f), fixture.area.GetNavmesh());
    CSpawnMothRenderer spawner;
    PathLib::CAreaRenderer* renderer = spawner.SpawnRenderer(&fixture.area, &fixture.area.GetNavmesh());
    ASSERT_NE(renderer, nullptr);
    // A spawned renderer starts with everything off, so the first Render below has to leave the
    // frame empty.
    EXPECT_FALSE(renderer->m_drawGraph || renderer->m_drawNavmesh || renderer->m_drawOccluders);
    ASSERT_NE(dynamic_cast<CMothGraphRenderer*>(renderer->m_graphRenderer), nullptr);
    ASSERT_NE(dynamic_cast<CMothNavmeshRenderer*>(renderer->m_navmeshRenderer), nullptr);
    auto* occluders = dynamic_cast<CMothOccludersRenderer*>(renderer->m_occludersRenderer);
    ASSERT_NE(occluders, nullptr);
    // The spawner is passed no manager, so the occluder renderer must have been given the global
    // one.
    EXPECT_EQ(occluders->m_manager, &GPathfindManager);
    EXPECT_EQ(renderer->m_graphRenderer->m_area, &fixture.area);
    EXPECT_EQ(renderer->m_navmeshRenderer->m_navmesh, &fixture.area.GetNavmesh());

    renderer->Render();
    EXPECT_EQ(FragmentCount(), 0u);

    // A graph past the area's count draws nothing.
    renderer->RenderGraph(2);
    renderer->Render();
    EXPECT_EQ(FragmentCount(), 0u);
    EXPECT_EQ(GFontRender.m_printed.Count(), 0u);

    renderer->RenderGraph(1);
    renderer->m_drawNavmesh = true;
    renderer->Render();
    // The mesh's two batches first, then the graph's three.
    ASSERT_EQ(FragmentCount(), 5u);
    // One cell is two triangles: 2 * 3 = 6 vertices here and 2 * 6 = 12 for the edges.
    ExpectBatch(0, PT_TRIANGLE_LIST, 6);
    ExpectBatch(1, PT_LINE_LIST, 12);
    ExpectBatch(2, PT_LINE_LIST, 2);
    // The renders before this one printed nothing, so these four labels all come from the graph
    // just drawn.
    EXPECT_EQ(GFontRender.m_printed.Count(), 4u);
    // The test deletes the renderer itself, while the area its parts point to still exists.
    delete renderer;
}

TEST_F(NavigationDebugRenderers, GroupOccluderIsDrawnAsOnePolygonPerPiece)
{
    PathLib::CPathfindManager manager;
    auto* group = new PathLib::COccludersGroup(true);
    Vec2 left[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vec2 right[3] = {{4, 0}, {5, 0}, {4, 1}};
    // Pieces of different corner counts make their batches distinguishable by size.
    for (auto [corners, count] : {std::pair<Vec2*, uint32_t>{left, 4}, {right, 3}})
    {
        auto* piece = new PathLib::CPersistantOccluder;
        piece->ComputeFromVertexes(corners, count, 0.0f, 2.0f);
        group->AddSubOccluder(piece);
    }
    // The group is added as a single occluder, so Render has to go into it to find the two pieces.
    manager.GetNavmesh()->GetOccludersMap().AddOccluder(group);

    CMothOccludersRenderer renderer(&manager);
    renderer.Render();
    // Each piece makes a triangle batch and a point batch, in the order the pieces were added.
    ASSERT_EQ(FragmentCount(), 4u);
    ExpectBatch(0, PT_TRIANGLE_LIST, 30);
    ExpectBatch(1, PT_POINT_LIST, 4);
    // Three walls of 6 vertices and a top of one triangle: 18 + 3 = 21.
    ExpectBatch(2, PT_TRIANGLE_LIST, 21);
    ExpectBatch(3, PT_POINT_LIST, 3);
    // The points keep the order the corners were given in and lie at the piece's lower height, 0,
    // in the colour of the persistant kind.
    EXPECT_EQ(Positions(3, 0xFF0070FF), (std::vector<Vec3>{{4, 0, 0}, {5, 0, 0}, {4, 1, 0}}));
}

} // namespace
