// The transformable graph: the moved copy in the level area, lookups mapped
// back through the tree wrapper, enabling, disabling and reloading.

#include "src/pathlib/TransformableGraph.h"

#include "core/base/String.h"
#include "core/files/FileSystem.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/Navmesh.h"
#include "src/pathlib/PathfindManager.h"
#include "tests/src/pathlib/PathlibTestAreas.h"
#include "tests/src/pathlib/PathlibTestFiles.h"
#include "tests/support/WarningLog.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

using PathLib::CAreaDescription;
using PathLib::CNavigationGraph;
using PathLib::CNavmesh;
using PathLib::CPathfindManager;
using PathLib::CTransformableBinTree;
using PathLib::CTransformableGraphData;
using PathLib::INVALID_TRIANGLE;

namespace
{
// The level and the base have separate area names, so the level's files and the base's files stay
// apart and either area can be reloaded by name without touching the other.
const char* const TransformableTestLevel = "tgtest\\level";
const char* const TransformableTestBase = "tgtest\\base";

// A 12 × 12 level plane; the base is a small ramp (heights vary, so the
// height window has to follow the placement).
NavmeshWriter::SShape TransformableTestLevelShape() { return NavmeshWriter::MakePlane(12, 12, 1.0f, 0.0f); }
NavmeshWriter::SShape TransformableTestBaseShape() { return NavmeshWriter::MakeRamp(4, 3, 1.0f, 1.0f); }

// Stands in for the manager's creature queries. Both tests report no agents, so creatures never
// affect a result, and the counter shows how often the manager asked for path markings to be
// removed.
struct STransformableTestCollisions : CPathfindManager::CCreatureCollisions
{
    bool TestAgentsOnLine(const Vec3&, const Vec3&, float, unsigned) override { return false; }
    bool TestAgentsOnLocation(const Vec3&, float, unsigned) override { return false; }
    void Hack_RemoveCreaturePathMarkings() override { ++m_removals; }
    int m_removals = 0;
};

// A manager with the level loaded and the base (mesh and graph) loaded as
// its transformable graph.
struct STransformableTestSetup
{
    CPathfindManager manager;

    // The files must be written before either load reads them. The level has to be loaded first,
    // because LoadArea drops the transformable graph the manager holds, as the last test shows.
    // EXPECT is used because a constructor cannot contain gtest's ASSERT macros, which return from
    // the function.
    STransformableTestSetup()
    {
        const NavmeshWriter::SShape level = TransformableTestLevelShape();
        const NavmeshWriter::SShape base = TransformableTestBaseShape();
        PathlibTestAreaFiles(TransformableTestLevel, &level, &level);
        PathlibTestAreaFiles(TransformableTestBase, &base, &base);
        EXPECT_TRUE(manager.LoadArea(TransformableTestLevel));
        manager.LoadTransformableGraph(TransformableTestBase);
    }
    CAreaDescription& Level() { return *manager.GetNavmesh(); }
    // Dereferences the manager's current pointer on each call, so it follows reloads. The pointer
    // is null once LoadArea has run again, so neither this nor Base() may be called after that.
    CTransformableGraphData& Data() { return *manager.GetTransformableGraph(); }
    CAreaDescription& Base() { return *Data().m_area; }
    // On a disabled graph the first call only stores the placement and the second makes the copy.
    // On an enabled graph the first call already moves the copy and the second changes nothing.
    void Place(const Vec3& position, const Quaternion& rotation)
    {
        manager.SetTransformableGraphTransform(position, rotation);
        manager.EnableTransformableGraph();
    }
};

// Applies the matrix to a row vector, with the translation in m[12] to m[14]. It is written out
// here so that the expected positions do not come from the code under test. For a quarter turn
// with m[1] = -1 and m[4] = 1, the point (2, 3) goes to (3, -2) before the translation.
Vec3 TransformableTestMove(const Matrix& m, const Vec3& p)
{
    return Vec3(p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
                p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
                p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]);
}

// The centroid lies strictly inside its triangle, so a lookup there has one right answer, unlike a
// point on an edge shared by two triangles. A rigid move takes it to the centroid of the moved
// triangle.
Vec3 TransformableTestCentroid(const CNavmesh& mesh, uint16_t triangle)
{
    const Vec3* v = mesh.GetVertices();
    const auto& t = mesh.GetTriangles()[triangle];
    return (v[t[0]] + v[t[1]] + v[t[2]]) * (1.0f / 3.0f);
}

// Compares per axis with a tolerance, since a rotation built from sqrt(0.5) leaves small rounding
// errors.
void TransformableTestExpectNear(const Vec3& a, const Vec3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// The level holds the base moved by the data's matrix: vertices, triangle
// lookups, and the graphs' nodes, links, colours and sizes.
void TransformableTestExpectMovedCopy(STransformableTestSetup& setup)
{
    CNavmesh& base = setup.Base().GetNavmesh();
    CNavmesh& copy = setup.Level().GetNavmesh();
    const Matrix& m = setup.Data().m_transformation;
    // The loops below index both meshes by the same number, so unequal counts must stop here. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(copy.GetTriangleCount(), base.GetTriangleCount());
    ASSERT_EQ(copy.GetVertexCount(), base.GetVertexCount());
    for (uint16_t i = 0; i < base.GetVertexCount(); ++i)
        TransformableTestExpectNear(copy.GetVertices()[i], TransformableTestMove(m, base.GetVertices()[i]));
    for (uint16_t t = 0; t < base.GetTriangleCount(); ++t)
    {
        const Vec3 moved = TransformableTestMove(m, TransformableTestCentroid(base, t));
        // The copy must keep the base's triangle order: the lookup at the moved centroid has to
        // return the same index, not just some triangle.
        EXPECT_EQ(copy.GetTriangle(moved), t) << "triangle " << t;
        float height = 0.0f;
        ASSERT_TRUE(copy.ComputeHeight(moved, height));
        EXPECT_NEAR(height, moved.z, 1e-3f);
    }

    ASSERT_EQ(setup.Level().GetGraphCount(), setup.Base().GetGraphCount());
    for (uint32_t g = 0; g < setup.Base().GetGraphCount(); ++g)
    {
        CNavigationGraph& from = *setup.Base().GetGraph(g);
        CNavigationGraph& to = *setup.Level().GetGraph(g);
        EXPECT_EQ(to.GetAgentSize(), from.GetAgentSize());
        ASSERT_EQ(to.GetNodeCount(), from.GetNodeCount());
        ASSERT_EQ(to.GetLinkCount(), from.GetLinkCount());
        // The colours are compared with the base's below, yet the copied graph itself is expected
        // not to be marked as painted.
        EXPECT_FALSE(to.m_painted);
        for (uint32_t i = 0; i < from.GetNodeCount(); ++i)
        {
            const PathLib::CPathNode& a = from.GetStaticNode(i);
            const PathLib::CPathNode& b = to.GetStaticNode(i);
            TransformableTestExpectNear(b.m_position, TransformableTestMove(m, a.m_position));
            EXPECT_EQ(b.m_id, a.m_id);
            EXPECT_EQ(b.m_flags, a.m_flags);
            EXPECT_EQ(b.m_colour, a.m_colour);
            ASSERT_EQ(b.m_links.Count(), a.m_links.Count());
            // The links must be the copy's own objects with the same ids. A pointer still leading
            // into the base's graph would carry the right id but fail this address comparison.
            for (uint32_t l = 0; l < a.m_links.Count(); ++l)
                EXPECT_EQ(b.m_links[l], &to.GetStaticLink(a.m_links[l]->m_id));
        }
        for (uint32_t i = 0; i < from.GetLinkCount(); ++i)
        {
            const PathLib::CPathLink& a = from.GetStaticLink(i);
            const PathLib::CPathLink& b = to.GetStaticLink(i);
            // Costs are compared exactly: turning and moving a graph keeps its lengths, so the
            // copy should hold the base's values unchanged, not recomputed ones with rounding.
            EXPECT_EQ(b.m_cost, a.m_cost);
            EXPECT_EQ(b.m_nodeA, &to.GetStaticNode(a.m_nodeA->m_id));
            EXPECT_EQ(b.m_nodeB, &to.GetStaticNode(a.m_nodeB->m_id));
        }
        // The node finder was rebuilt over the moved nodes.
        ASSERT_NE(to.GetNodeFinder(), nullptr);
    }
}
} // namespace

TEST(TransformableGraph, IdentityPlacementCopiesTheBaseWithEqualLookups)
{
    STransformableTestSetup setup;
    setup.Place(Vec3(0.0f, 0.0f, 0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(setup.Data().IsEnabled());
    TransformableTestExpectMovedCopy(setup);

    CNavmesh& base = setup.Base().GetNavmesh();
    CNavmesh& copy = setup.Level().GetNavmesh();
    // Both meshes point at one tree object, so it has two users but may be freed only once; the
    // cycle test at the end exercises this.
    EXPECT_EQ(copy.GetBinTree(), base.GetBinTree());
    auto* wrapper = dynamic_cast<CTransformableBinTree*>(base.GetBinTree());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->GetBox(), wrapper->GetWrappedTree()->GetBox());
    // Across the base and past its borders, on and off its surface.
    for (float x = -0.5f; x <= 4.5f; x += 0.25f)
    {
        // Steps of 0.25 are exact in binary, so both end values are reached: 21 positions in x and
        // 17 in y, with half a unit outside the 4 × 3 base on each side.
        for (float y = -0.5f; y <= 3.5f; y += 0.25f)
        {
            // The three height windows are a moderate one, an unlimited one and a slice only 0.1
            // high, so that the height limits take part in the comparison as well as the position.
            for (const auto& window : {std::pair(-1.0f, 2.0f), std::pair(-FLT_MAX, FLT_MAX), std::pair(0.6f, 0.7f)})
            {
                const Vec2 p(x, y);
                // Under an identity placement the wrapper must agree with the tree it wraps,
                // misses included. Each tree gets the mesh it is asked about: the copy through the
                // wrapper, the base directly.
                EXPECT_EQ(copy.GetBinTree()->FindTriangle(p, window.first, window.second, &copy),
                          wrapper->GetWrappedTree()->FindTriangle(p, window.first, window.second, &base))
                    << x << ", " << y;
            }
        }
    }
}

TEST(TransformableGraph, PlacementsMapLookupsOfTheCopyBackOntoTheBase)
{
    // A turn by an angle is stored through its half angle, with the cosine first. For 90 degrees
    // both cos 45° and sin 45° are sqrt(0.5); for the half turn below they are 0 and 1.
    const float h = std::sqrt(0.5f);
    struct SCase
    {
        const char* m_name;
        Vec3 m_position;
        Quaternion m_rotation;
    };
    const SCase cases[] = {
        {"translated", Vec3(3.0f, -2.0f, 5.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f)},
        {"quarter turn about z", Vec3(0.0f, 0.0f, 0.0f), Quaternion(h, 0.0f, 0.0f, h)},
        {"quarter turn and moved", Vec3(6.0f, 7.0f, 2.0f), Quaternion(h, 0.0f, 0.0f, h)},
        {"half turn and moved", Vec3(6.0f, 7.0f, -1.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // A fresh setup for each case means the placement is applied by a first enable, not by
        // moving an existing copy.
        STransformableTestSetup setup;
        setup.Place(c.m_position, c.m_rotation);
        TransformableTestExpectMovedCopy(setup);

        CNavmesh& base = setup.Base().GetNavmesh();
        CNavmesh& copy = setup.Level().GetNavmesh();
        auto* wrapper = dynamic_cast<CTransformableBinTree*>(base.GetBinTree());
        ASSERT_NE(wrapper, nullptr);
        // ToLocal has to undo the placement: a copy's vertex taken through it must land on the
        // base vertex of the same index.
        for (uint16_t i = 0; i < base.GetVertexCount(); ++i)
            TransformableTestExpectNear(wrapper->ToLocal(copy.GetVertices()[i]), base.GetVertices()[i]);
        // A box around each moved triangle reaches that triangle.
        for (uint16_t t = 0; t < base.GetTriangleCount(); ++t)
        {
            // Starts inverted, so the first corner sets both limits through min and max. The
            // margin of 0.01 added below keeps the box from being flat and absorbs rounding in the
            // moved corners.
            Box around = Box::Empty();
            for (int corner = 0; corner < 3; ++corner)
            {
                const Vec3& v = copy.GetVertices()[copy.GetTriangles()[t][corner]];
                for (int axis = 0; axis < 3; ++axis)
                {
                    around.min[axis] = std::min(around.min[axis], v[axis] - 0.01f);
                    around.max[axis] = std::max(around.max[axis], v[axis] + 0.01f);
                }
            }
            TDynArray<uint16_t> inside;
            copy.GetBinTree()->GetTrianglesInside(around, inside, &copy);
            // The box may also touch neighbouring triangles, so the test asks only that this one
            // is among those found.
            EXPECT_TRUE(inside.Contains(t)) << "triangle " << t;
        }
        // The level's bounds are those of the moved base.
        const Box& bounds = setup.Level().GetBoundingBox();
        // Checks in x and y that the bounds contain the copy; it does not check that they fit
        // tightly.
        for (uint16_t i = 0; i < copy.GetVertexCount(); ++i)
        {
            const Vec3& v = copy.GetVertices()[i];
            EXPECT_TRUE(v.x >= bounds.min.x - 1e-4f && v.x <= bounds.max.x + 1e-4f && v.y >= bounds.min.y - 1e-4f &&
                        v.y <= bounds.max.y + 1e-4f);
        }
    }

    // The quarter turn of this matrix form takes (x, y) to (y, −x).
    STransformableTestSetup setup;
    // A check against fixed arithmetic rather than the data's matrix, which would catch a turn in
    // the wrong direction. A vertex at (1, 2) would have to land at (2 + 10, -1 + 20) = (12, 19),
    // with its height unchanged.
    setup.Place(Vec3(10.0f, 20.0f, 0.0f), Quaternion(h, 0.0f, 0.0f, h));
    const Vec3 corner = setup.Base().GetNavmesh().GetVertices()[0];
    TransformableTestExpectNear(setup.Level().GetNavmesh().GetVertices()[0],
                                Vec3(corner.y + 10.0f, -corner.x + 20.0f, corner.z));
}

TEST(TransformableGraph, MovingWhileEnabledRetransformsTheCopyInPlaceAndASecondEnableCopiesNothing)
{
    STransformableTestSetup setup;
    STransformableTestCollisions collisions;
    setup.manager.m_creatureCollisions = &collisions;
    const float h = std::sqrt(0.5f);

    // Placing before enabling only stores the placement.
    setup.manager.SetTransformableGraphTransform(Vec3(2.0f, 1.0f, 0.0f), Quaternion(h, 0.0f, 0.0f, h));
    // The level still has its own triangle count, so storing a placement has not replaced its
    // mesh.
    EXPECT_EQ(setup.Level().GetNavmesh().GetTriangleCount(),
              uint16_t(TransformableTestLevelShape().m_triangles.size()));
    EXPECT_EQ(collisions.m_removals, 0);
    setup.manager.EnableTransformableGraph();
    EXPECT_EQ(collisions.m_removals, 1);
    TransformableTestExpectMovedCopy(setup);

    // The addresses and counters are noted to tell apart three outcomes: nothing done, the same
    // objects updated, or new objects made.
    const Vec3* vertices = setup.Level().GetNavmesh().GetVertices();
    CNavigationGraph* graph = setup.Level().GetGraph(0);
    const uint32_t serial = graph->GetSerial();
    const uint32_t changes = graph->m_changeCounter;
    setup.manager.EnableTransformableGraph();
    EXPECT_EQ(collisions.m_removals, 1);
    EXPECT_EQ(setup.Level().GetNavmesh().GetVertices(), vertices);
    EXPECT_EQ(setup.Level().GetGraph(0), graph);
    EXPECT_EQ(graph->GetSerial(), serial);
    EXPECT_EQ(graph->m_changeCounter, changes);

    // The graph is still enabled, so setting the transform rewrites the positions in the existing
    // arrays. The change counter rises by exactly one for the pair of calls, and the markings are
    // not removed a second time.
    setup.Place(Vec3(-3.0f, 4.0f, 1.5f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(collisions.m_removals, 1);
    EXPECT_EQ(setup.Level().GetNavmesh().GetVertices(), vertices);
    EXPECT_EQ(setup.Level().GetGraph(0), graph);
    EXPECT_EQ(graph->m_changeCounter, changes + 1);
    TransformableTestExpectMovedCopy(setup);
    // The collisions object is declared after the setup and so is destroyed before it. Clearing
    // the pointer keeps the manager's destructor from reaching an object that is already gone.
    setup.manager.m_creatureCollisions = nullptr;
}

TEST(TransformableGraph, MissingBaseFilesAreLoggedAndReplaced)
{
    struct SCase
    {
        const char* m_name;
        bool m_mesh;
        // The replacement for a missing mesh is expected to have two triangles; when the mesh file
        // exists, the count is taken from the ramp instead.
        uint16_t m_triangles; // 0: the shape's own
        std::vector<std::string> m_warnings;
    };
    const SCase cases[] = {
        {"tgtest\\nograph",
         true,
         0,
         {"Transformable graph error! Couldn't load waypoints graph for area tgtest\\nograph!\n"}},
        {"tgtest\\nothing",
         false,
         2,
         {"Transformable graph error! Couldn't load navigation mesh for area tgtest\\nothing!\n",
          "Transformable graph error! Couldn't load waypoints graph for area tgtest\\nothing!\n"}},
    };
    const NavmeshWriter::SShape shape = TransformableTestBaseShape();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        PathlibTestAreaFiles(c.m_name, c.m_mesh ? &shape : nullptr, nullptr);
        CPathfindManager manager;
        // Created just before the load, so that the lines counted below come from that load. The
        // texts and the exact count together rule out further warnings.
        CWarningLog log;
        manager.LoadTransformableGraph(c.m_name);
        for (const std::string& warning : c.m_warnings)
            EXPECT_TRUE(log.HasLine(warning)) << warning;
        EXPECT_EQ(log.m_lines.size(), c.m_warnings.size());
        CAreaDescription& base = *manager.GetTransformableGraph()->m_area;
        EXPECT_EQ(base.GetNavmesh().GetTriangleCount(),
                  c.m_triangles ? c.m_triangles : uint16_t(shape.m_triangles.size()));
        ASSERT_EQ(base.GetGraphCount(), 1u);
        // A missing graph file still leaves one usable graph: agent size 0.75, at least one node,
        // and already painted. The mesh's tree is wrapped too, so a replaced base can be placed
        // like a loaded one.
        EXPECT_EQ(base.GetGraph(0)->GetAgentSize(), 0.75f);
        EXPECT_GT(base.GetGraph(0)->GetNodeCount(), 0u);
        EXPECT_TRUE(base.GetGraph(0)->m_painted);
        EXPECT_NE(dynamic_cast<CTransformableBinTree*>(base.GetNavmesh().GetBinTree()), nullptr);
    }
}

TEST(TransformableGraph, DisablingBringsBackTheLevelsMeshGraphsAndOccluders)
{
    STransformableTestSetup setup;
    CPathfindManager& manager = setup.manager;
    const Box unit(Vec3(-0.5f, -0.5f, 0.0f), Vec3(0.5f, 0.5f, 2.0f));
    const Vec3 dynamicAt(3.5f, 8.5f, 0.0f), persistentAt(8.5f, 3.5f, 0.0f), open(6.5f, 6.5f, 0.0f);
    manager.SpawnOccluderFromBBox(false, unit, dynamicAt, 0);
    manager.SpawnOccluderFromBBox(true, unit, persistentAt, 0);
    // Counted after both occluders are spawned, so the count compared after disabling belongs to
    // the level as it stood when the base was placed.
    const uint32_t levelNodes = setup.Level().GetGraph(0)->GetNodeCount();
    const uint16_t levelTriangles = setup.Level().GetNavmesh().GetTriangleCount();

    // Moves the base well outside the 12 × 12 level. The open point at (6.5, 6.5) then has no
    // triangle, which shows that the copy replaces the level's mesh instead of being added to it.
    setup.Place(Vec3(20.0f, 20.0f, 0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    TransformableTestExpectMovedCopy(setup);
    EXPECT_EQ(setup.Level().GetNavmesh().GetTriangle(open), INVALID_TRIANGLE);

    manager.DisableTransformableGraph();
    EXPECT_FALSE(setup.Data().IsEnabled());
    EXPECT_EQ(setup.Level().GetNavmesh().GetTriangleCount(), levelTriangles);
    // The level must have a tree of its own again; sharing the base's would send its lookups
    // through the placement.
    EXPECT_NE(setup.Level().GetNavmesh().GetBinTree(), setup.Base().GetNavmesh().GetBinTree());
    EXPECT_NE(setup.Level().GetNavmesh().GetTriangle(open), INVALID_TRIANGLE);
    ASSERT_EQ(setup.Level().GetGraphCount(), 1u);
    EXPECT_EQ(setup.Level().GetGraph(0)->GetNodeCount(), levelNodes);
    // Both kinds of occluder must block again, while the open point between them stays free, so
    // the result is not just a level where everything is blocked.
    for (const Vec3& blocked : {dynamicAt, persistentAt})
        EXPECT_FALSE(manager.TestLocation(blocked, 0.25f, 0x100u, 0)) << blocked.x;
    EXPECT_TRUE(manager.TestLocation(open, 0.25f, 0x100u, 0));
    // The base is untouched and can be placed again.
    EXPECT_NE(dynamic_cast<CTransformableBinTree*>(setup.Base().GetNavmesh().GetBinTree()), nullptr);
    setup.Place(Vec3(1.0f, 1.0f, 0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    TransformableTestExpectMovedCopy(setup);
}

TEST(TransformableGraph, EnableDisableAndReloadCyclesFreeTheSharedTreeOnce)
{
    const float h = std::sqrt(0.5f);
    const NavmeshWriter::SShape other = NavmeshWriter::MakePlane(2, 5, 1.0f, 0.5f);
    PathlibTestAreaFiles("tgtest\\other", &other, &other);
    {
        STransformableTestSetup setup;
        // Each round places the base at a different x (0, 1, 2) and disables it again, so a tree
        // freed or left shared by one round would be used by the next.
        for (int round = 0; round < 3; ++round)
        {
            setup.Place(Vec3(float(round), 2.0f, 0.0f), Quaternion(h, 0.0f, 0.0f, h));
            TransformableTestExpectMovedCopy(setup);
            setup.manager.DisableTransformableGraph();
            EXPECT_EQ(setup.Level().GetNavmesh().GetTriangleCount(),
                      uint16_t(TransformableTestLevelShape().m_triangles.size()));
        }
        // Reloading while disabled, then while enabled: the copy follows the
        // new base.
        setup.manager.LoadTransformableGraph("tgtest\\other");
        setup.Place(Vec3(1.0f, 2.0f, 0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ(setup.Level().GetNavmesh().GetTriangleCount(), uint16_t(other.m_triangles.size()));
        // No call to Place follows: the reload alone must keep the graph enabled and replace the
        // copy, using the placement stored before.
        setup.manager.LoadTransformableGraph(TransformableTestBase);
        EXPECT_TRUE(setup.Data().IsEnabled());
        TransformableTestExpectMovedCopy(setup);
        setup.manager.DisableTransformableGraph();
        // The second call finds the graph already disabled and must do nothing, in particular not
        // free or restore the level's data twice.
        setup.manager.DisableTransformableGraph();
        // Enabled when the level is unloaded and another loaded.
        setup.Place(Vec3(0.0f, 0.0f, 0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_TRUE(setup.manager.LoadArea(TransformableTestLevel));
        EXPECT_EQ(setup.manager.GetTransformableGraph(), nullptr);
        // The base placed at the origin does not reach (6.5, 6.5), so finding a triangle there
        // shows that the level's own mesh is in use.
        EXPECT_NE(setup.Level().GetNavmesh().GetTriangle(Vec3(6.5f, 6.5f, 0.0f)), INVALID_TRIANGLE);
    }
    {
        // The manager is destroyed with the graph enabled.
        STransformableTestSetup setup;
        // The check is the end of this scope: the destructor runs while both meshes still share
        // the tree, where a double free would show as a crash or a memory checker's report.
        setup.Place(Vec3(0.0f, 0.0f, 0.0f), Quaternion(h, 0.0f, 0.0f, h));
    }
    {
        // And with it loaded and disabled.
        STransformableTestSetup setup;
        setup.Place(Vec3(0.0f, 0.0f, 0.0f), Quaternion(h, 0.0f, 0.0f, h));
        // After disabling, only the base still refers to the wrapped tree, so destruction takes a
        // different path from the block above.
        setup.manager.DisableTransformableGraph();
    }
}
