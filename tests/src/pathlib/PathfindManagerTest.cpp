// The path-finding manager over the navigation mesh writer's shapes in
// in-memory files: loading an area with and without its files, collision
// groups, occluders from boxes, points and shapes, meta-connections, the
// load and shutdown phases, saving and loading graphs, the transformable
// graph and the renderer. Most tests use a manager of their own; those that
// need the global one leave it unloaded.
#include "src/pathlib/PathfindManager.h"

#include "core/files/FileSystem.h"
#include "src/pathlib/ConvexShape.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/NavigationRenderers.h"
#include "src/pathlib/Occluder.h"
#include "src/pathlib/PathfindData.h"
#include "src/pathlib/TransformableGraph.h"
#include "tests/src/pathlib/PathlibTestAreas.h"
#include "tests/src/pathlib/PathlibTestFiles.h"
#include "tests/support/WarningLog.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using PathLib::CAreaDescription;
using PathLib::CConvexOccluder;
using PathLib::CGenerationInput;
using PathLib::CMetalinkDefinition;
using PathLib::CMetalinksManager;
using PathLib::COccluder;
using PathLib::CPathfindManager;

namespace
{
// Collision group g's flag word.
constexpr unsigned ManagerTestGroup(unsigned g) { return 0x100u << (g - 1); }

// A 10 × 10 plane of unit cells at height 0.
NavmeshWriter::SShape ManagerTestPlane() { return NavmeshWriter::MakePlane(10, 10, 1.0f, 0.0f); }

// A manager with the plane loaded from its files (mesh and one graph).
struct SManagerTestLoaded
{
    CPathfindManager manager;
    // The waypoints path of the area's own file is also built from this name, so it must match
    // what the constructor loads.
    const char* name = "mgrtest\\plane";

    // The plane is passed as both mesh and waypoints source, so the area comes up from files with
    // a single graph. The load is checked with EXPECT because a fatal assertion returns from its
    // function, which a constructor does not allow; after a failed load the test body still runs.
    SManagerTestLoaded()
    {
        const NavmeshWriter::SShape plane = ManagerTestPlane();
        PathlibTestAreaFiles(name, &plane, &plane);
        EXPECT_TRUE(manager.LoadArea(name));
    }
    // Asked of the manager at each call, so that the same helper serves before and after another
    // area is loaded or the map is shut down.
    CAreaDescription& Area() { return *manager.GetNavmesh(); }
    // The id is looked up afresh at each call, so a test can recognise a destroyed occluder by the
    // null it gets back. Don't keep the pointer across a destroy.
    COccluder* Occluder(int id) { return Area().GetOccludersMap().GetOccluder(id); }
    // The sizes come in graph order, which is also the order of the collision groups: the size at
    // index i belongs to group i + 1.
    std::vector<float> Sizes()
    {
        std::vector<float> sizes;
        for (uint32_t i = 0; i < Area().GetGraphCount(); ++i)
            sizes.push_back(Area().GetGraph(i)->GetAgentSize());
        return sizes;
    }
    // Whether an agent of collision group g may stand at p.
    bool Free(const Vec3& p, unsigned g) { return manager.TestLocation(p, 0.25f, ManagerTestGroup(g), 0); }
};

// The corners of an occluder made of one convex piece.
std::vector<Vec2> ManagerTestCorners(COccluder* occluder)
{
    std::vector<Vec2> corners;
    // A null occluder, or one that is not a convex piece, leaves the list empty. Callers therefore
    // see a failed comparison of corners and not a crash.
    if (CConvexOccluder* convex = occluder ? occluder->AsConvexOccluder() : nullptr)
    {
        for (const Vec2& corner : convex->m_vertices)
            corners.push_back(corner);
    }
    return corners;
}

// Half the sum of the cross products of neighbouring corners: positive for counter-clockwise
// corners, negative for clockwise ones. The square (4,4), (6,4), (6,6), (4,6) gives -8 + 12 + 12 -
// 8 = 8, so an area of 4; the same corners reversed give -4.
float ManagerTestSignedArea(const std::vector<Vec2>& corners)
{
    float area = 0.0f;
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const Vec2& a = corners[i];
        // The remainder closes the outline by pairing the last corner with the first. An empty
        // list does not enter the loop, so there is no division by zero.
        const Vec2& b = corners[(i + 1) % corners.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

// Path data that records the script ids it is handed, in order and with repeats, so a test can
// compare the whole list. It also serves as plain path data for a search.
class CManagerTestPathData : public PathLib::CPathfindData
{
public:
    void NoticeExternalScript(unsigned scriptId) override { m_scripts.push_back(scriptId); }
    std::vector<unsigned> m_scripts;
};

// The smallest concrete creature collision handler, answering true to both questions whatever it
// is asked. It has no registration code of its own: the global manager learns of it through the
// base class, for as long as the object lives.
class CManagerTestCreatures : public CPathfindManager::CCreatureCollisions
{
public:
    bool TestAgentsOnLine(const Vec3&, const Vec3&, float, unsigned) override { return true; }
    bool TestAgentsOnLocation(const Vec3&, float, unsigned) override { return true; }
    void Hack_RemoveCreaturePathMarkings() override {}
};

// Leaves the global manager as the tests found it.
class PathfindManagerGlobal : public ::testing::Test
{
protected:
    // The test framework runs this after a fatal assertion too, so an area made in the global
    // manager does not reach the next test.
    void TearDown() override { GPathfindManager.UnloadArea(); }
};
} // namespace

// Runs one load for each combination of files: neither, mesh alone, and both. The node count of
// graph 0 tells a generated graph from one read from the file, because the two shapes are known to
// give different counts.
TEST(PathfindManager, LoadAreaFallsBackToAnEmptyMeshAndGeneratedGraphs)
{
    const NavmeshWriter::SShape plane = ManagerTestPlane();
    // A small graph file over the large mesh shows which graph was loaded.
    const NavmeshWriter::SShape small = NavmeshWriter::MakePlane(2, 2, 1.0f, 0.0f);
    uint32_t smallNodes = 0;
    uint32_t planeNodes = 0;
    {
        // Both counts are measured on areas of their own, outside any manager, and the areas are
        // gone before the cases run. The default test input has to give the same graph as the
        // manager's fallback, since planeNodes is what the mesh-only case expects.
        SPathlibTestArea smallArea(small);
        SPathlibTestArea planeArea(plane);
        ASSERT_TRUE(smallArea.area.GeneratePathfindData(PathlibTestInput()));
        ASSERT_TRUE(planeArea.area.GeneratePathfindData(PathlibTestInput()));
        smallNodes = smallArea.area.GetGraph(0)->GetNodeCount();
        planeNodes = planeArea.area.GetGraph(0)->GetNodeCount();
        // With equal counts the last two cases could not be told apart, so the test stops here.
        ASSERT_NE(smallNodes, planeNodes);
    }
    struct SCase
    {
        const char* m_name;
        const NavmeshWriter::SShape* m_mesh;
        const NavmeshWriter::SShape* m_waypoints;
        // Compared only when the case has a mesh; the 0 in the first row is a filler.
        uint16_t m_triangles;
        // 0 means that no exact count is expected, and the graph then only has to have some nodes.
        uint32_t m_nodes;
    };
    const SCase cases[] = {
        {"mgrtest\\nothing", nullptr, nullptr, 0, 0},
        {"mgrtest\\meshonly", &plane, nullptr, uint16_t(plane.m_triangles.size()), planeNodes},
        {"mgrtest\\both", &plane, &small, uint16_t(plane.m_triangles.size()), smallNodes},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        PathlibTestAreaFiles(c.m_name, c.m_mesh, c.m_waypoints);
        CPathfindManager manager;
        // Made before the load so that the warnings of the load are collected.
        CWarningLog log;
        ASSERT_TRUE(manager.LoadArea(c.m_name));
        EXPECT_TRUE(manager.IsAreaLoaded());
        EXPECT_EQ(manager.GetAreaName(), String(c.m_name));
        const std::string warning =
            std::string("Couldn't load navigation mesh for area ") + c.m_name + ". Expect no pathfinding.\n";
        // The count on the short text catches a repeated warning, while the whole-line check below
        // fixes the area name and the wording.
        EXPECT_EQ(log.Count("Couldn't load navigation mesh"), c.m_mesh ? 0 : 1);
        EXPECT_EQ(log.HasLine(warning), !c.m_mesh);

        CAreaDescription& area = *manager.GetNavmesh();
        // Holds for the case without files too: a missing mesh leaves an empty one that counts as
        // loaded, and one graph is still generated over it.
        EXPECT_TRUE(area.GetNavmesh().IsNavmeshLoaded());
        if (c.m_mesh)
        {
            EXPECT_EQ(area.GetNavmesh().GetTriangleCount(), c.m_triangles);
        }
        ASSERT_EQ(area.GetGraphCount(), 1u);
        // Exact comparison is fine here, as 0.75 has an exact binary form; the same goes for the
        // other sizes compared this way, 0.5, 1.0 and 1.5.
        EXPECT_EQ(area.GetGraph(0)->GetAgentSize(), 0.75f);
        if (c.m_nodes)
        {
            EXPECT_EQ(area.GetGraph(0)->GetNodeCount(), c.m_nodes);
        }
        else
        {
            EXPECT_GT(area.GetGraph(0)->GetNodeCount(), 0u);
        }
    }
}

// A negative cost makes each trip over the link cheaper than the last, and a NaN compares false
// with everything, so neither lets a search settle. The load has to refuse such a file with a
// warning and generate the graph from the mesh, after which a path can be plotted.
TEST(PathfindManager, WaypointsWithACostNoSearchCanOrderFallBackToGeneratedGraphs)
{
    // Three nodes below a hole, the first link of the damaged cost: a search
    // over the file's graph from the west of the hole to the east would
    // circle that link for ever.
    const NavmeshWriter::SShape mesh = NavmeshWriter::MakePlaneWithHole(10, 10, 1.0f, 0.0f, 4, 4);
    const float infinity = std::numeric_limits<float>::infinity();
    for (const float cost : {-1.0f, -infinity, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(cost);
        const char* const name = "mgrtest\\damaged";
        // Only the mesh is given here; the damaged waypoints are set by hand below, after this
        // call.
        PathlibTestAreaFiles(name, &mesh, nullptr);
        SPathlibWaypointsBytes waypoints;
        // The counts must agree with what follows: three nodes, then two links. Link 0 joins nodes
        // 0 and 1 and carries the bad cost, link 1 joins nodes 1 and 2 at a normal cost, and each
        // node lists the links it belongs to.
        waypoints.Header(1).Counts(3, 2);
        waypoints.Node(4, 2.5f, 3.5f, {0}).Node(4, 4.5f, 2.5f, {0, 1}).Node(4, 6.5f, 3.5f, {1});
        waypoints.Link(4, cost, 0, 1).Link(4, 2.0f, 1, 2).Put(uint32_t(0));
        PathlibTestSetFile(std::string(name) + ".waypoints", waypoints.m_bytes);

        CWarningLog log;
        CPathfindManager manager;
        ASSERT_TRUE(manager.LoadArea(name));
        EXPECT_TRUE(log.Has("Waypoint graph 0: link 0 costs"));
        CAreaDescription& area = *manager.GetNavmesh();
        ASSERT_EQ(area.GetGraphCount(), 1u);
        EXPECT_EQ(area.GetGraph(0)->GetAgentSize(), 0.75f);
        EXPECT_GT(area.GetGraph(0)->GetNodeCount(), 3u) << "the generated graph, not the file's";

        CManagerTestPathData data;
        // Start and destination both lie at y 4.5, on either side of the hole, so the straight
        // line between them is blocked. A valid path needs at least one corner in between, hence
        // more than two points.
        data.m_start = Vec3(2.5f, 4.5f, 0.0f);
        data.m_destination = Vec3(6.5f, 4.5f, 0.0f);
        ASSERT_TRUE(manager.PlotPath(data));
        ASSERT_GT(data.m_path.Count(), 2u) << "around the hole";
        EXPECT_EQ(data.m_path[0], data.m_start);
        EXPECT_EQ(data.m_path.Back(), data.m_destination);
        PathlibTestAreaFiles(name, nullptr, nullptr);
    }
}

// Loading over a loaded area must clear what belonged to the first one. An occluder and a
// transformable graph are put in place and checked beforehand, so that their absence later means
// something.
TEST(PathfindManager, LoadingAnotherAreaDropsTheFirstOnesOccludersAndTransformableGraph)
{
    SManagerTestLoaded loaded;
    CPathfindManager& manager = loaded.manager;
    const int id = manager.SpawnOccluderFromBBox(false, Box(Vec3(-0.5f, -0.5f, 0.0f), Vec3(0.5f, 0.5f, 2.0f)),
                                                 Vec3(5.0f, 5.0f, 0.0f), 0);
    ASSERT_NE(loaded.Occluder(id), nullptr);
    manager.LoadTransformableGraph("mgrtest\\platform");
    ASSERT_NE(manager.GetTransformableGraph(), nullptr);

    const NavmeshWriter::SShape other = NavmeshWriter::MakePlane(3, 3, 1.0f, 0.0f);
    PathlibTestAreaFiles("mgrtest\\other", &other, nullptr);
    ASSERT_TRUE(manager.LoadArea("mgrtest\\other"));
    EXPECT_EQ(manager.GetAreaName(), String("mgrtest\\other"));
    EXPECT_TRUE(loaded.Area().GetOccludersMap().GetOccluders().Empty());
    EXPECT_EQ(manager.GetTransformableGraph(), nullptr);
    EXPECT_EQ(loaded.Area().GetNavmesh().GetTriangleCount(), uint16_t(other.m_triangles.size()));
    // The middle of the new 3 × 3 plane. A free spot there shows that the new mesh and graph
    // answer the query.
    EXPECT_TRUE(loaded.Free(Vec3(1.5f, 1.5f, 0.0f), 1));
}

// The group is the 1-based index of the first graph whose agent size is at least the one asked
// for. With sizes 0.5, 0.75 and 1.5, an agent of 0.75 gets group 2 and one of 0.8 moves up to
// group 3; 5.0 exceeds them all and gets the last, also 3.
TEST(PathfindManager, CollisionGroupIsTheFirstGraphLargeEnoughOrTheLast)
{
    // Without graphs the answer is still 1 and not 0, for a small agent and a large one alike.
    // Groups count from 1, and the flag word is built by shifting by g - 1.
    CPathfindManager empty;
    EXPECT_EQ(empty.GetCollisionGroup(0.3f), 1u);
    EXPECT_EQ(empty.GetCollisionGroup(5.0f), 1u);

    SManagerTestLoaded loaded;
    // Given out of order: generation sorts the sizes.
    CGenerationInput input;
    for (float size : {1.5f, 0.5f, 0.75f})
        input.m_graphSizes.PushBack(size);
    ASSERT_TRUE(loaded.manager.GeneratePathfindData(input));
    EXPECT_EQ(loaded.Sizes(), (std::vector<float>{0.5f, 0.75f, 1.5f}));

    const struct
    {
        float m_size;
        unsigned m_group;
    } cases[] = {{0.3f, 1}, {0.5f, 1}, {0.75f, 2}, {0.8f, 3}, {1.5f, 3}, {5.0f, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(loaded.manager.GetCollisionGroup(c.m_size), c.m_group) << c.m_size;

    // The current input describes the graphs the area holds, so the sizes come back in sorted
    // order and not in the order they were pushed.
    const CGenerationInput current = loaded.manager.GetCurrentInput();
    EXPECT_TRUE(current.m_optimize);
    EXPECT_EQ(current.GetGraphsCount(), 3u);
    EXPECT_EQ(current.GetGraphPS(2), 1.5f);
    EXPECT_EQ(current.m_extraNodes + current.m_extraLinks, 0u);
}

// The shape is put straight into the navmesh, with no area load before it. Generation alone then
// has to mark the area as loaded and prepare it for occluders.
TEST(PathfindManager, GeneratingWithoutALoadedAreaMakesItLoadedWithItsOccluders)
{
    CPathfindManager manager;
    NavmeshWriter::ApplyShape(ManagerTestPlane(), manager.GetNavmesh()->GetNavmesh());
    // No sizes are pushed: an input without sizes yields one graph for agents of 0.75.
    CGenerationInput input;
    input.m_optimize = false;
    ASSERT_TRUE(manager.GeneratePathfindData(input));
    EXPECT_TRUE(manager.IsAreaLoaded());
    ASSERT_EQ(manager.GetNavmesh()->GetGraphCount(), 1u);
    EXPECT_EQ(manager.GetNavmesh()->GetGraph(0)->GetAgentSize(), 0.75f);
    // The occluders map was laid out: an occluder blocks.
    const Vec3 at(5.0f, 5.0f, 0.0f);
    manager.SpawnOccluderFromBBox(false, Box(Vec3(-0.5f, -0.5f, 0.0f), Vec3(0.5f, 0.5f, 2.0f)), at, 0);
    EXPECT_FALSE(manager.TestLocation(at, 0.25f, ManagerTestGroup(1), 0));
    EXPECT_TRUE(manager.TestLocation(Vec3(2.0f, 2.0f, 0.0f), 0.25f, ManagerTestGroup(1), 0));
}

// The group flags of an occluder name the groups it lets through, one bit per group from bit 0, so
// 0x2 is group 2. The flag word of a query is laid out differently: there group 2 is 0x200.
TEST(PathfindManager, BoxOccluderBlocksOnlyAgentsOfGroupsItDoesNotLetThrough)
{
    SManagerTestLoaded loaded;
    CPathfindManager& manager = loaded.manager;
    // Lets group 2 through.
    const int id = manager.SpawnOccluderFromBBox(false, Box(Vec3(-1.0f, -0.5f, -0.5f), Vec3(1.0f, 0.5f, 1.5f)),
                                                 Vec3(5.0f, 5.0f, 0.5f), 0x2);
    ASSERT_GT(id, 0);
    // The box is relative to the position. In x it runs from 5 - 1 = 4 to 5 + 1 = 6, in y from 4.5
    // to 5.5, and in z from 0.5 - 0.5 = 0 to 0.5 + 1.5 = 2. The corners start at the minimum and
    // run counter-clockwise.
    EXPECT_EQ(ManagerTestCorners(loaded.Occluder(id)),
              (std::vector<Vec2>{Vec2(4.0f, 4.5f), Vec2(6.0f, 4.5f), Vec2(6.0f, 5.5f), Vec2(4.0f, 5.5f)}));
    EXPECT_EQ(loaded.Occluder(id)->m_bbox.min.z, 0.0f);
    EXPECT_EQ(loaded.Occluder(id)->m_bbox.max.z, 2.0f);
    EXPECT_EQ(loaded.Occluder(id)->m_groupFlags, 0x2u);
    EXPECT_FALSE(loaded.Occluder(id)->GetIsPersistant());

    const Vec3 centre(5.0f, 5.0f, 0.0f);
    EXPECT_FALSE(loaded.Free(centre, 1));
    EXPECT_TRUE(loaded.Free(centre, 2));
    // The spot just refused to group 1 is granted once 0x1000 joins its flag word.
    EXPECT_TRUE(manager.TestLocation(centre, 0.25f, ManagerTestGroup(1) | 0x1000, 0));
    EXPECT_TRUE(loaded.Free(Vec3(2.0f, 2.0f, 0.0f), 1));
    // Both points are clear of the box, but the line between them at x 5 crosses its span in y
    // from 4.5 to 5.5.
    const Vec3 below(5.0f, 2.0f, 0.0f), above(5.0f, 8.0f, 0.0f);
    EXPECT_FALSE(manager.TestLine(below, above, 0.0f, ManagerTestGroup(1), 0));
    EXPECT_TRUE(manager.TestLine(below, above, 0.0f, ManagerTestGroup(2), 0));
    Vec3 obstacle(0.0f, 0.0f, 0.0f);
    // The nearest side of the box is at y 4.5, so from y 3.5 the distance is 1.0, well within the
    // search radius of 2.0.
    EXPECT_NEAR(manager.GetClosestObstacle(Vec3(5.0f, 3.5f, 0.0f), 2.0f, obstacle, ManagerTestGroup(1)), 1.0f, 1e-4f);
    Vec3 spot(0.0f, 0.0f, 0.0f);
    // The search starts inside the occluder. The exact spot is left open; it only has to pass the
    // location test for the same agent and group.
    ASSERT_TRUE(manager.GetClosestSafeSpot(centre, 0.25f, 3.0f, spot, ManagerTestGroup(1)));
    EXPECT_TRUE(loaded.Free(spot, 1));

    manager.DestroyOccluder(id);
    EXPECT_EQ(loaded.Occluder(id), nullptr);
    EXPECT_TRUE(loaded.Free(centre, 1));
    // Destroying an id twice must do nothing, and so must -1, the value a failed spawn returns.
    // Callers can pass back whatever id they hold.
    manager.DestroyOccluder(id);
    manager.DestroyOccluder(-1);
}

// The same square is given in both directions, and the stored corners must run counter-clockwise
// either way.
TEST(PathfindManager, OccluderFromPointsRunsCounterClockwise)
{
    SManagerTestLoaded loaded;
    const std::vector<Vec2> counter = {Vec2(4.0f, 4.0f), Vec2(6.0f, 4.0f), Vec2(6.0f, 6.0f), Vec2(4.0f, 6.0f)};
    const std::vector<Vec2> clockwise(counter.rbegin(), counter.rend());
    for (const std::vector<Vec2>* points : {&counter, &clockwise})
    {
        const int id =
            loaded.manager.SpawnOccluderFromPoints(true, points->data(), unsigned(points->size()), 0.0f, 2.0f, 0);
        const std::vector<Vec2> corners = ManagerTestCorners(loaded.Occluder(id));
        ASSERT_EQ(corners.size(), 4u);
        EXPECT_GT(ManagerTestSignedArea(corners), 0.0f);
        // Corners already in the right order must be kept as they are, first corner included. For
        // the reversed list only the direction is checked, not where the outline starts.
        if (points == &counter)
        {
            EXPECT_EQ(corners, counter);
        }
        EXPECT_TRUE(loaded.Occluder(id)->GetIsPersistant());
        EXPECT_FALSE(loaded.Free(Vec3(5.0f, 5.0f, 0.0f), 1));
        // The occluder has to go before the next pass; left in place, it would still block the
        // centre when that pass checks that it is free again.
        loaded.manager.DestroyOccluder(id);
        EXPECT_TRUE(loaded.Free(Vec3(5.0f, 5.0f, 0.0f), 1));
    }
}

// Checks the two ways an occluder shape is placed. A pure turn about z turns the shape's own
// corners and keeps their order, while any tilt goes through the outline of the whole tilted
// prism.
TEST(PathfindManager, ShapeOccluderTakesTheHeadingFormOnlyForTurnsAboutTheVertical)
{
    SManagerTestLoaded loaded;
    CPathfindManager& manager = loaded.manager;
    const char* shapeName = "mgrtest\\square";
    PathlibTestFreshFile(std::string(shapeName) + ".occluder");
    ASSERT_TRUE(NavmeshWriter::WriteOccluder("square", shapeName));
    {
        CWarningLog log;
        // A shape that cannot be found gives -1 and leaves no half-made occluder in the map.
        EXPECT_EQ(manager.SpawnOccluder("mgrtest\\missing", false, Vec3(5.0f, 5.0f, 0.0f),
                                        Quaternion(1.0f, 0.0f, 0.0f, 0.0f), 0),
                  -1);
        EXPECT_TRUE(loaded.Area().GetOccludersMap().GetOccluders().Empty());
    }
    // The expected corners are worked out from the loaded shape, so the test does not depend on
    // the exact outline of the square.
    PathLib::CConvexShape* shape = loaded.Area().GetOccludersMap().GetShape(shapeName);
    ASSERT_NE(shape, nullptr);

    // The shape's own corners turned by −30° about z and moved: the same
    // sense as the full form turns.
    const Vec3 position(5.0f, 5.0f, 0.0f);
    // A quaternion holds the cosine and sine of half its angle, so 15° here stands for a turn of
    // 30°.
    const float half = 15.0f * 3.14159265f / 180.0f;
    std::vector<Vec2> turned;
    for (const Vec2& v : shape->m_vertices)
    {
        // A plain 2D rotation followed by the move. A corner at (1, 0) would go to (0.866, -0.5)
        // and then to (5.866, 4.5).
        const float c = std::cos(-2.0f * half), s = std::sin(-2.0f * half);
        turned.push_back(Vec2(c * v.x - s * v.y + position.x, s * v.x + c * v.y + position.y));
    }
    const struct
    {
        const char* m_what;
        Quaternion m_rotation;
    } headings[] = {
        {"unit", Quaternion(std::cos(half), 0.0f, 0.0f, std::sin(half))},
        {"scaled by 2", Quaternion(2.0f * std::cos(half), 0.0f, 0.0f, 2.0f * std::sin(half))},
    };
    // The scaled quaternion has length 2 but the same direction, and must give the same corners:
    // its length must not stretch the shape or change the angle.
    for (const auto& c : headings)
    {
        SCOPED_TRACE(c.m_what);
        // The flag 0x4 is bit 2, so group 3 passes through while group 1 is blocked.
        const int id = manager.SpawnOccluder(shapeName, false, position, c.m_rotation, 0x4);
        const std::vector<Vec2> corners = ManagerTestCorners(loaded.Occluder(id));
        ASSERT_EQ(corners.size(), turned.size());
        for (size_t i = 0; i < corners.size(); ++i)
        {
            EXPECT_NEAR(corners[i].x, turned[i].x, 1e-5f) << i;
            EXPECT_NEAR(corners[i].y, turned[i].y, 1e-5f) << i;
        }
        EXPECT_EQ(loaded.Occluder(id)->m_groupFlags, 0x4u);
        EXPECT_FALSE(loaded.Free(Vec3(5.0f, 5.0f, 0.0f), 1));
        EXPECT_TRUE(loaded.Free(Vec3(5.0f, 5.0f, 0.0f), 3));
        manager.DestroyOccluder(id);
    }

    // A slight tilt about x: the full form's outline of the tilted prism,
    // whose top (2 above its base) is shifted by 2 sin 0.002 in y.
    const int tilted = manager.SpawnOccluder(shapeName, true, position, Quaternion(1.0f, 0.001f, 0.0f, 0.0f), 0);
    ASSERT_NE(loaded.Occluder(tilted), nullptr);
    const Box& box = loaded.Occluder(tilted)->m_bbox;
    EXPECT_NEAR(box.max.y - box.min.y, 1.004f, 1e-4f);
    EXPECT_NEAR(box.max.x - box.min.x, 1.0f, 1e-5f);
    EXPECT_TRUE(loaded.Occluder(tilted)->GetIsPersistant());
    EXPECT_FALSE(loaded.Free(Vec3(5.0f, 5.0f, 0.0f), 1));
}

// The graph mask asked for is reduced to the graphs that exist and whose agents fit at both ends.
// If no bit is left, the connection is refused with -1 and no definition is added.
TEST(PathfindManager, MetaConnectionKeepsTheGraphsWhoseAgentsFitAtBothEnds)
{
    CPathfindManager empty;
    // A manager without graphs refuses any mask.
    EXPECT_EQ(empty.SpawnMetaConnection(Vec3(1.0f, 1.0f, 0.0f), Vec3(2.0f, 2.0f, 0.0f), 7, 2, 0xF, 1.0f, 0), -1);

    SManagerTestLoaded loaded;
    CPathfindManager& manager = loaded.manager;
    CGenerationInput input = PathlibTestInput({0.5f, 1.5f});
    ASSERT_TRUE(manager.GeneratePathfindData(input));

    const Vec3 inside(5.0f, 5.0f, 0.0f);
    const Vec3 nearEdge(0.9f, 5.0f, 0.0f); // room for 0.5, not for 1.5
    const Vec3 offMesh(-3.0f, 5.0f, 0.0f);
    const struct
    {
        Vec3 m_b;
        unsigned m_mask;
        unsigned m_graphs; // 0: refused
    } cases[] = {
        {inside, 0x3, 0x3}, {nearEdge, 0x3, 0x1}, {nearEdge, 0x2, 0},
        {offMesh, 0x3, 0},  {inside, 0xC, 0}, // graphs the area does not have
        {inside, 0xE, 0x2},
    };
    CMetalinksManager& metalinks = loaded.Area().GetMetalinksManager();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_mask);
        // The id of a new definition is its index, so it equals the count before the call. The
        // accepted cases get 0, 1 and 2; the refused ones in between use up no id.
        const uint32_t before = metalinks.GetDefinitionCount();
        const int id = manager.SpawnMetaConnection(inside, c.m_b, 7, 2, c.m_mask, 1.0f, 0xFFFFFFFF);
        if (!c.m_graphs)
        {
            EXPECT_EQ(id, -1);
            EXPECT_EQ(metalinks.GetDefinitionCount(), before);
            continue;
        }
        ASSERT_EQ(id, int(before));
        const CMetalinkDefinition* definition = metalinks.GetDefinition(uint32_t(id));
        EXPECT_EQ(definition->m_graphs, c.m_graphs);
        EXPECT_EQ(definition->m_script, 7u);
        EXPECT_EQ(definition->m_flags, 2u);
        EXPECT_EQ(definition->m_cost, 1.0f);
    }

    // Found near its start for a graph it holds, with both ends; of equal
    // starts the first.
    Vec3 a(0.0f, 0.0f, 0.0f), b(0.0f, 0.0f, 0.0f);
    // Definitions 0 and 1 both start at the same point, 0.5 from the place asked about, and both
    // hold graph 0. The tie goes to the lower id.
    EXPECT_EQ(manager.FindMetalinkAt(Vec3(5.5f, 5.0f, 0.0f), 1.25f, 0x1, a, b), 0);
    // Destroying clears the graph mask but keeps the slot, so the other ids stay valid and
    // definition 1 is still found as 1. The second call passes what -1 becomes as an unsigned id
    // and must do nothing.
    manager.DestroyMetaConnection(0);
    manager.DestroyMetaConnection(0xFFFFFFFF);
    EXPECT_EQ(metalinks.GetDefinition(0)->m_graphs, 0u);
    EXPECT_EQ(manager.FindMetalinkAt(Vec3(5.5f, 5.0f, 0.0f), 1.25f, 0x1, a, b), 1);
    EXPECT_EQ(a, inside);
    EXPECT_EQ(b, nearEdge);
    EXPECT_EQ(manager.FindMetalinkAt(Vec3(5.5f, 5.0f, 0.0f), 1.25f, 0x4, a, b), -1);
}

// Works on the meta-link manager directly, without mesh or graphs. Starts are set at distances of
// 0.5, 1.0 and 1.2 from the origin, so that each reason for skipping one changes the answer.
TEST(PathfindManager, MetalinkFinderSkipsReservedClearedAndFarStarts)
{
    CAreaDescription area;
    CMetalinksManager& metalinks = area.GetMetalinksManager();
    // Populated: meta-links added from now on enter the finder at once.
    metalinks.RepopulateArea();
    const uint32_t none = CMetalinksManager::NO_METALINK;
    const uint32_t follow = CMetalinkDefinition::APPLY_ON_PATHFOLLOW;
    const uint32_t near = metalinks.AddMetalink(
        CMetalinkDefinition(Vec3(1.0f, 0.0f, 0.0f), Vec3(5.0f, 0.0f, 0.0f), 0x1, 9, follow, -1.0f, 3));
    const uint32_t grouped = metalinks.AddMetalink(
        CMetalinkDefinition(Vec3(0.0f, 1.2f, 0.0f), Vec3(5.0f, 5.0f, 0.0f), 0x1, 0xFFFFFFFF, follow, -1.0f, 3));
    // The nearest start of the three, yet no search below returns it, because it lacks the
    // path-follow flag.
    const uint32_t findOnly = metalinks.AddMetalink(
        CMetalinkDefinition(Vec3(0.5f, 0.0f, 0.0f), Vec3(5.0f, 0.0f, 0.0f), 0x1, 0xFFFFFFFF,
                            CMetalinkDefinition::APPLY_ON_PATHFIND, -1.0f, CMetalinkDefinition::NO_GROUP));
    EXPECT_EQ((std::vector<uint32_t>{near, grouped, findOnly}), (std::vector<uint32_t>{0, 1, 2}));

    const Vec3 origin(0.0f, 0.0f, 0.0f);
    // A radius of 1.25 takes in the starts at 1.0 and 1.2, and the closer one is returned.
    EXPECT_EQ(metalinks.FindMetalinkAt(origin, 1.25f, 0x1), near);
    EXPECT_EQ(metalinks.FindMetalinkAt(origin, 1.25f, 0x2), none);
    // Strictly inside the radius.
    EXPECT_EQ(metalinks.FindMetalinkAt(origin, 1.0f, 0x1), none);
    // Reserving one reserves its group.
    metalinks.ReserveMetalink(near);
    EXPECT_TRUE(metalinks.GetDefinition(grouped)->m_reserved);
    EXPECT_EQ(metalinks.FindMetalinkAt(origin, 1.25f, 0x1), none);
    // Released through the other member of the group: this frees the first link as well, so either
    // member can end the reservation.
    metalinks.UnReserveMetalink(grouped);
    EXPECT_EQ(metalinks.FindMetalinkAt(origin, 1.25f, 0x1), near);
    metalinks.RemoveMetalink(near);
    EXPECT_EQ(metalinks.FindMetalinkAt(origin, 1.25f, 0x1), grouped);
    // An id past the end is ignored on removal and gives null on lookup.
    metalinks.RemoveMetalink(17);
    EXPECT_EQ(metalinks.GetDefinition(17), nullptr);

    // Running hands over the script value, when there is one.
    CManagerTestPathData data;
    CMetalinkDefinition(origin, origin, 1, 9, follow, -1.0f, 0).Run(data);
    // This definition carries 0xFFFFFFFF as its script, which means none, so the list holds just
    // the 9 from the line above.
    metalinks.GetDefinition(grouped)->Run(data);
    EXPECT_EQ(data.m_scripts, (std::vector<unsigned>{9}));
}

// An empty area counts as loaded but has no graph, unlike a load with missing files, which still
// generates one. Called on a loaded area, it must leave the mesh and graph untouched.
TEST(PathfindManager, EmptyAreaIsMadeOnlyWhenNoneIsLoaded)
{
    CPathfindManager manager;
    manager.CreateEmptyArea();
    EXPECT_TRUE(manager.IsAreaLoaded());
    EXPECT_TRUE(manager.GetNavmesh()->GetNavmesh().IsNavmeshLoaded());
    EXPECT_EQ(manager.GetNavmesh()->GetGraphCount(), 0u);

    SManagerTestLoaded loaded;
    const uint16_t triangles = loaded.Area().GetNavmesh().GetTriangleCount();
    const uint32_t nodes = loaded.Area().GetGraph(0)->GetNodeCount();
    loaded.manager.CreateEmptyArea();
    EXPECT_EQ(loaded.Area().GetNavmesh().GetTriangleCount(), triangles);
    ASSERT_EQ(loaded.Area().GetGraphCount(), 1u);
    EXPECT_EQ(loaded.Area().GetGraph(0)->GetNodeCount(), nodes);
}

// Follows one map through begin and end of loading, then begin and end of shutdown. During the
// load a persistent occluder blocks at once, while a dynamic one gets its id but blocks only after
// the load is finalized.
TEST(PathfindManager, MapLoadPhasesHoldDynamicOccludersBackUntilTheLoadEnds)
{
    SManagerTestLoaded loaded;
    CPathfindManager& manager = loaded.manager;
    const Box unit(Vec3(-0.5f, -0.5f, 0.0f), Vec3(0.5f, 0.5f, 2.0f));
    const Vec3 dynamicAt(3.0f, 3.0f, 0.0f), persistentAt(7.0f, 7.0f, 0.0f);

    manager.BeginMapLoad();
    EXPECT_TRUE(loaded.Area().IsLoading());
    const int dynamicId = manager.SpawnOccluderFromBBox(false, unit, dynamicAt, 0);
    const int persistentId = manager.SpawnOccluderFromBBox(true, unit, persistentAt, 0);
    ASSERT_NE(dynamicId, persistentId);
    EXPECT_TRUE(loaded.Free(dynamicAt, 1));
    EXPECT_FALSE(loaded.Free(persistentAt, 1));
    // A second begin within the same load changes nothing.
    manager.BeginMapLoad();
    // One finalize ends the load although begin was called twice, so the calls are not counted as
    // nested.
    manager.FinalizeMapLoad();
    EXPECT_FALSE(loaded.Area().IsLoading());
    EXPECT_FALSE(loaded.Free(dynamicAt, 1));
    EXPECT_FALSE(loaded.Free(persistentAt, 1));

    // Beginning the shutdown keeps the area loaded; it is the finalize call that drops the mesh,
    // graphs and occluders.
    manager.BeginMapShutdown();
    EXPECT_TRUE(manager.IsAreaLoaded());
    // Loaded between the two shutdown phases, so that the finalize call has a transformable graph
    // to remove.
    manager.LoadTransformableGraph("mgrtest\\platform");
    manager.FinalizeMapShutdown();
    EXPECT_FALSE(manager.IsAreaLoaded());
    EXPECT_EQ(manager.GetTransformableGraph(), nullptr);
    EXPECT_FALSE(loaded.Area().GetNavmesh().IsNavmeshLoaded());
    EXPECT_EQ(loaded.Area().GetGraphCount(), 0u);
    EXPECT_TRUE(loaded.Area().GetOccludersMap().GetOccluders().Empty());
}

TEST(PathfindManager, SavedGraphsLoadBackWithoutTheDynamicOccludersCuts)
{
    SManagerTestLoaded loaded;
    CPathfindManager& manager = loaded.manager;
    CGenerationInput input = PathlibTestInput({0.5f, 1.0f});
    ASSERT_TRUE(manager.GeneratePathfindData(input));
    // Counted before the occluder is spawned; these are the uncut graphs the saved file must bring
    // back.
    const uint32_t nodes0 = loaded.Area().GetGraph(0)->GetNodeCount();
    const uint32_t nodes1 = loaded.Area().GetGraph(1)->GetNodeCount();

    // A dynamic occluder changes the graphs while it stands, not the file.
    const Vec3 centre(5.0f, 5.0f, 0.0f);
    manager.SpawnOccluderFromBBox(false, Box(Vec3(-1.0f, -1.0f, 0.0f), Vec3(1.0f, 1.0f, 2.0f)), centre, 0);
    const std::string path = "mgrtest\\saved.waypoints";
    PathlibTestFreshFile(path);
    ASSERT_TRUE(manager.SavePathfindData(path.c_str()));
    // Saving leaves out the cuts of the dynamic occluder in the file only: in the live graphs it
    // must still block afterwards.
    EXPECT_FALSE(loaded.Free(centre, 1));

    // A default save goes to the area's own file.
    const std::string ownPath = std::string(loaded.name) + ".waypoints";
    // The fixture already wrote this file with a single graph, so it is made fresh before the
    // default save.
    PathlibTestFreshFile(ownPath);
    ASSERT_TRUE(manager.SavePathfindData(nullptr));
    EXPECT_EQ(PathlibTestReadFile(ownPath).size(), PathlibTestReadFile(path).size());

    // Replaces the two graphs with one default graph, so the sizes seen after the load must come
    // from the file.
    CGenerationInput one;
    ASSERT_TRUE(manager.GeneratePathfindData(one));
    ASSERT_EQ(loaded.Sizes(), (std::vector<float>{0.75f}));
    // Loading takes the name without its extension, while saving was given the full file name.
    ASSERT_TRUE(manager.LoadPathfindData("mgrtest\\saved"));
    EXPECT_EQ(loaded.Sizes(), (std::vector<float>{0.5f, 1.0f}));
    // The occluder outlives the exchange of graphs and is cut into the loaded ones, though the
    // file knows nothing of it.
    EXPECT_FALSE(loaded.Free(centre, 1));

    // Without the occluder the loaded graphs are those generated.
    manager.DestroyOccluder(loaded.Area().GetOccludersMap().GetOccluders()[0].m_id);
    EXPECT_EQ(loaded.Area().GetGraph(0)->GetNodeCount(), nodes0);
    EXPECT_EQ(loaded.Area().GetGraph(1)->GetNodeCount(), nodes1);

    // A missing file gives the default graph; no area, no save.
    ASSERT_TRUE(manager.LoadPathfindData("mgrtest\\nosuchgraphs"));
    EXPECT_EQ(loaded.Sizes(), (std::vector<float>{0.75f}));
    manager.UnloadPathfindData();
    EXPECT_FALSE(manager.IsAreaLoaded());
    EXPECT_EQ(loaded.Area().GetGraphCount(), 0u);
    CWarningLog log;
    EXPECT_FALSE(manager.SavePathfindData(path.c_str()));
    // A null name means the area's own file, and the area's name survives the unload. The default
    // save above put sizes 0.5 and 1.0 there, and loading them marks the area as loaded again.
    ASSERT_TRUE(manager.LoadPathfindData(nullptr));
    EXPECT_TRUE(manager.IsAreaLoaded());
    EXPECT_EQ(loaded.Sizes(), (std::vector<float>{0.5f, 1.0f}));
}

// Disabling an enabled transformable graph loads the area again from its files, but keeps its
// occluders, dynamic and persistent. This differs from loading another area, which drops them.
TEST(PathfindManager, DisablingTheTransformableGraphReloadsTheAreaWithItsOccluders)
{
    SManagerTestLoaded loaded;
    CPathfindManager& manager = loaded.manager;
    // Nothing to set or enable before one is loaded.
    manager.SetTransformableGraphTransform(Vec3(1.0f, 2.0f, 3.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    manager.EnableTransformableGraph();
    manager.DisableTransformableGraph();
    EXPECT_EQ(manager.GetTransformableGraph(), nullptr);

    manager.LoadTransformableGraph("mgrtest\\platform");
    PathLib::CTransformableGraphData* platform = manager.GetTransformableGraph();
    ASSERT_NE(platform, nullptr);
    // A second load while one is present keeps the first object, so the pointer held here stays
    // good for the rest of the test.
    manager.LoadTransformableGraph("mgrtest\\platform2");
    EXPECT_EQ(manager.GetTransformableGraph(), platform);
    EXPECT_TRUE(platform->m_loaded);
    // With w 0 and z 1 this is a half turn about the vertical, easily told from no rotation by its
    // z.
    const Quaternion turn(0.0f, 0.0f, 0.0f, 1.0f);
    manager.SetTransformableGraphTransform(Vec3(1.0f, 2.0f, 3.0f), turn);
    EXPECT_EQ(platform->m_position, Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(platform->m_rotation.z, 1.0f);

    // Two generated graphs differ from the single one in the area's file, so the sizes show
    // whether a reload took place.
    CGenerationInput input = PathlibTestInput({0.5f, 1.0f});
    ASSERT_TRUE(manager.GeneratePathfindData(input));
    // Not enabled: nothing is reloaded.
    manager.DisableTransformableGraph();
    EXPECT_EQ(loaded.Sizes(), (std::vector<float>{0.5f, 1.0f}));

    const Box unit(Vec3(-0.5f, -0.5f, 0.0f), Vec3(0.5f, 0.5f, 2.0f));
    const Vec3 dynamicAt(3.0f, 3.0f, 0.0f), persistentAt(7.0f, 7.0f, 0.0f);
    manager.SpawnOccluderFromBBox(false, unit, dynamicAt, 0);
    manager.SpawnOccluderFromBBox(true, unit, persistentAt, 0);
    manager.EnableTransformableGraph();
    EXPECT_TRUE(platform->IsEnabled());
    manager.DisableTransformableGraph();
    EXPECT_FALSE(platform->IsEnabled());
    // The generated sizes are gone and the file's one graph is back, which shows that the area was
    // read again.
    EXPECT_EQ(loaded.Sizes(), (std::vector<float>{0.75f}));
    EXPECT_EQ(loaded.Area().GetNavmesh().GetTriangleCount(), uint16_t(ManagerTestPlane().m_triangles.size()));
    EXPECT_FALSE(loaded.Free(dynamicAt, 1));
    EXPECT_FALSE(loaded.Free(persistentAt, 1));
    EXPECT_TRUE(loaded.Free(Vec3(5.0f, 5.0f, 0.0f), 1));
}

// Covers who owns the renderer: the spawner makes it, the manager deletes it when another is
// installed and when the manager itself is destroyed.
TEST(PathfindManager, RendererIsReplacedAndDrawsTheArea)
{
    struct SRenderer : PathLib::CAreaRenderer
    {
        // The counters are references into the spawner, because they are read after the renderer
        // itself has been deleted.
        SRenderer(int& renders, int& deleted)
            : CAreaRenderer(nullptr, nullptr, nullptr)
            , m_renders(renders)
            , m_deleted(deleted)
        {
        }
        ~SRenderer() override { ++m_deleted; }
        void Render() override { ++m_renders; }
        int& m_renders;
        int& m_deleted;
    };
    struct SSpawner : CPathfindManager::CSpawnRenderer
    {
        PathLib::CAreaRenderer* SpawnRenderer(CAreaDescription* area, PathLib::CNavmesh* navmesh) override
        {
            m_area = area;
            m_navmesh = navmesh;
            // Ownership passes to the manager with the returned pointer, so neither the spawner
            // nor the test deletes it.
            return new SRenderer(m_renders, m_deleted);
        }
        CAreaDescription* m_area = nullptr;
        PathLib::CNavmesh* m_navmesh = nullptr;
        int m_renders = 0;
        int m_deleted = 0;
    };
    // Declared outside the block so that it outlives the manager, whose destructor deletes the
    // last renderer and so writes to the spawner's counter.
    SSpawner spawner;
    {
        CPathfindManager manager;
        // Drawing with no renderer installed must simply do nothing.
        manager.Render();
        manager.InitializeRenderer(spawner);
        EXPECT_EQ(spawner.m_area, manager.GetNavmesh());
        EXPECT_EQ(spawner.m_navmesh, &manager.GetNavmesh()->GetNavmesh());
        // The second renderer replaces the first, which is deleted at once. The single draw
        // afterwards reaches the new one, so one render is counted in total.
        manager.InitializeRenderer(spawner);
        EXPECT_EQ(spawner.m_deleted, 1);
        manager.Render();
        EXPECT_EQ(spawner.m_renders, 1);
    }
    EXPECT_EQ(spawner.m_deleted, 2);
}

// The inner block bounds the life of the handler: the global manager's pointer is null before it,
// set to the handler inside it, and null again after it.
TEST_F(PathfindManagerGlobal, CreatureCollisionsRegisterWhileTheyLive)
{
    EXPECT_EQ(GPathfindManager.m_creatureCollisions, nullptr);
    {
        CManagerTestCreatures creatures;
        EXPECT_EQ(GPathfindManager.m_creatureCollisions, &creatures);
        // The creature flag leaves the answers the area's.
        GPathfindManager.CreateEmptyArea();
        const Vec3 p(0.0f, 0.0f, 0.0f);
        // The two calls differ only in the flag 0x2, and their answers are compared with each
        // other, so the test does not say whether the spot itself is free.
        EXPECT_EQ(GPathfindManager.TestLocation(p, 0.5f, 0x2, 0), GPathfindManager.TestLocation(p, 0.5f, 0, 0));
    }
    EXPECT_EQ(GPathfindManager.m_creatureCollisions, nullptr);
}
