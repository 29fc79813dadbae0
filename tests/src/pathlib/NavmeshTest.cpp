// The navigation mesh over the navigation mesh writer's shapes (unit-cell
// planes, a plane with a hole, two stacked floors, a ramp, a clockwise
// triangle) and a few meshes listed here for welding and shared edges.

#include "src/pathlib/Navmesh.h"

#include "core/base/String.h"
#include "core/files/FileSystem.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace
{
using PathLib::CNavmesh;
using PathLib::INVALID_TRIANGLE;
using PathLib::NO_ENDPOINT;
using PathLib::u16;
using NavmeshTestTriangle = CNavmesh::CTriangleVertexes;

// A 10 × 10 plane of unit cells at height 0.
void NavmeshTestPlane(CNavmesh& mesh) { NavmeshWriter::ApplyShape(NavmeshWriter::MakePlane(10, 10, 1.0f, 0.0f), mesh); }

// The 10 × 10 plane without the cell [4, 5] × [4, 5].
void NavmeshTestPlaneWithHole(CNavmesh& mesh)
{
    NavmeshWriter::ApplyShape(NavmeshWriter::MakePlaneWithHole(10, 10, 1.0f, 0.0f, 4, 4), mesh);
}

// 4 × 4 floors of unit cells at heights 0 and 3.
void NavmeshTestStackedFloors(CNavmesh& mesh)
{
    NavmeshWriter::ApplyShape(NavmeshWriter::MakeStackedFloors(4, 4, 1.0f, 0.0f, 3.0f), mesh);
}

// cellsX × cellsY unit cells at height 0.5 · x.
void NavmeshTestRamp(CNavmesh& mesh, uint32_t cellsX, uint32_t cellsY)
{
    NavmeshWriter::ApplyShape(NavmeshWriter::MakeRamp(cellsX, cellsY, 1.0f, 0.5f * float(cellsX)), mesh);
}

// Which floor of NavmeshTestStackedFloors a triangle belongs to (-1: none).
int NavmeshTestFloorOf(CNavmesh& mesh, u16 triangle)
{
    if (triangle == INVALID_TRIANGLE)
        return -1;
    return mesh.GetVertices()[mesh.GetTriangles()[triangle][0]].z > 1.5f ? 1 : 0;
}

const Vec3 kNavmeshTestUntouched(-77.0f, -77.0f, -77.0f);
} // namespace

TEST(Navmesh, NewMeshIsEmptyAndQueriesFindNothing)
{
    CNavmesh mesh;
    EXPECT_FALSE(mesh.IsNavmeshLoaded());
    EXPECT_EQ(mesh.GetSearchStamp(), 1);
    EXPECT_EQ(mesh.GetBoundingBox(), Box::Empty());
    EXPECT_EQ(mesh.GetTriangle({0, 0, 0}), INVALID_TRIANGLE);
    EXPECT_FALSE(mesh.PositionWalkable({0, 0, 0}, 1.0f));
    Vec3 floor = kNavmeshTestUntouched;
    EXPECT_EQ(mesh.GetClosestFloorInRange({0, 0, 0}, 1.0f, floor), FLT_MAX);
}

TEST(Navmesh, CreateEmptyGivesTwoUpFacingTrianglesSharingTheDiagonal)
{
    CNavmesh mesh;
    mesh.CreateEmpty();
    ASSERT_TRUE(mesh.IsNavmeshLoaded());
    ASSERT_EQ(mesh.GetVertexCount(), 4);
    ASSERT_EQ(mesh.GetTriangleCount(), 2);
    const auto* n = mesh.GetNeighbours();
    // Triangle 0 is (0, 2, 1): edge 0 is 0-2. Triangle 1 is (0, 3, 2): edge 2 is 2-0.
    EXPECT_EQ(n[0][0], 1);
    EXPECT_EQ(n[0][1], INVALID_TRIANGLE);
    EXPECT_EQ(n[0][2], INVALID_TRIANGLE);
    EXPECT_EQ(n[1][0], INVALID_TRIANGLE);
    EXPECT_EQ(n[1][1], INVALID_TRIANGLE);
    EXPECT_EQ(n[1][2], 0);
    for (int t = 0; t < 2; ++t)
        EXPECT_EQ(mesh.GetNormals()[t], Vec3(0, 0, 1));
    EXPECT_EQ(mesh.GetBoundingBox(), Box({-10, -10, 0}, {10, 10, 0}));
    float height = 5.0f;
    EXPECT_TRUE(mesh.ComputeHeight(Vec3(3, -4, 0.5f), height));
    EXPECT_FLOAT_EQ(height, 0.0f);

    mesh.ClearNavmesh();
    EXPECT_FALSE(mesh.IsNavmeshLoaded());
    EXPECT_EQ(mesh.GetTriangleCount(), 0);
    EXPECT_EQ(mesh.GetBoundingBox(), Box({-10, -10, 0}, {10, 10, 0})) << "clearing keeps the bounds";
    EXPECT_EQ(mesh.GetTriangle({0, 0, 0}), INVALID_TRIANGLE);
}

TEST(Navmesh, TriangleLookupsHonourTheirHeightWindows)
{
    CNavmesh mesh;
    NavmeshTestStackedFloors(mesh);
    struct SCase
    {
        Vec3 p;
        int triangleFloor;
        int belowFloor;
    };
    const SCase cases[] = {
        {{1.5f, 1.2f, 0.5f}, 0, 0},   {{1.5f, 1.2f, -0.9f}, 0, 0},  {{1.5f, 1.2f, -1.5f}, -1, -1},
        {{1.5f, 1.2f, 1.5f}, -1, 0},  {{1.5f, 1.2f, 2.5f}, 1, 1},   {{1.5f, 1.2f, 3.9f}, 1, 1},
        {{1.5f, 1.2f, 10.0f}, -1, 1}, {{5.5f, 1.2f, 0.0f}, -1, -1}, {{-0.5f, 1.2f, 3.0f}, -1, -1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "at " << c.p.x << ", " << c.p.y << ", " << c.p.z);
        EXPECT_EQ(NavmeshTestFloorOf(mesh, mesh.GetTriangle(c.p)), c.triangleFloor);
        EXPECT_EQ(NavmeshTestFloorOf(mesh, mesh.GetTriangleBelow(c.p)), c.belowFloor);
    }
}

TEST(Navmesh, PointsOnSharedEdgesAreFound)
{
    CNavmesh mesh;
    NavmeshTestPlane(mesh);
    // A cell's diagonal, an edge between two cells, a corner shared by six.
    for (const Vec3& p : {Vec3(2.5f, 2.5f, 0), Vec3(3.0f, 2.5f, 0), Vec3(3.0f, 3.0f, 0), Vec3(10.0f, 10.0f, 0)})
        EXPECT_NE(mesh.GetTriangle(p), INVALID_TRIANGLE) << p.x << ", " << p.y;
    EXPECT_EQ(mesh.GetTriangle({10.01f, 5.0f, 0}), INVALID_TRIANGLE);
}

TEST(Navmesh, HeightsOnARamp)
{
    CNavmesh mesh;
    NavmeshTestRamp(mesh, 4, 2);

    float height = -1.0f;
    ASSERT_TRUE(mesh.ComputeHeight(Vec3(2.2f, 1.3f, 1.0f), height));
    EXPECT_NEAR(height, 1.1f, 1e-5f);
    const u16 t = mesh.GetTriangle({3.4f, 0.6f, 1.7f});
    ASSERT_NE(t, INVALID_TRIANGLE);
    EXPECT_NEAR(mesh.ComputeHeight(t, Vec2(3.4f, 0.6f)), 1.7f, 1e-5f);

    // Outside the caller's window: false, height untouched.
    height = -1.0f;
    EXPECT_FALSE(mesh.ComputeHeight(Vec2(2.2f, 1.3f), 1.2f, 5.0f, height));
    EXPECT_FALSE(mesh.ComputeHeight(Vec3(2.2f, 1.3f, 2.2f), height));
    EXPECT_EQ(height, -1.0f);
    EXPECT_TRUE(mesh.ComputeHeight(Vec2(2.2f, 1.3f), 1.0f, 1.2f, height));
    EXPECT_NEAR(height, 1.1f, 1e-5f);

    // The normal of the tilted plane is normalised.
    const Vec3 n = mesh.GetNormals()[0];
    EXPECT_NEAR(n.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(n.x, -0.5f / std::sqrt(1.25f), 1e-6f);
    EXPECT_NEAR(n.z, 1.0f / std::sqrt(1.25f), 1e-6f);
}

TEST(Navmesh, PositionWalkableFailsWhenTheDiscReachesAWall)
{
    CNavmesh mesh;
    NavmeshTestPlaneWithHole(mesh);
    struct SCase
    {
        Vec3 p;
        float radius;
        bool walkable;
    };
    const SCase cases[] = {
        {{2.0f, 2.0f, 0.0f}, 1.5f, true},                                      // crosses only interior edges
        {{0.5f, 7.0f, 0.0f}, 0.6f, false},                                     // past the outer wall
        {{0.5f, 7.0f, 0.0f}, 0.4f, true},   {{2.0f, 7.0f, 0.0f}, 2.0f, false}, // touching counts
        {{3.5f, 4.5f, 0.0f}, 0.4f, true},                                      // beside the hole
        {{3.5f, 4.5f, 0.0f}, 0.6f, false},                                     // reaching into it
        {{4.5f, 4.5f, 0.0f}, 0.1f, false},                                     // inside it
        {{20.0f, 5.0f, 0.0f}, 0.1f, false},                                    // off the mesh
        {{2.0f, 2.0f, 5.0f}, 0.1f, false},                                     // far above it
    };
    for (const SCase& c : cases)
        EXPECT_EQ(mesh.PositionWalkable(c.p, c.radius), c.walkable)
            << c.p.x << ", " << c.p.y << ", " << c.p.z << " r " << c.radius;
}

TEST(Navmesh, ThinLineWalkable)
{
    CNavmesh mesh;
    NavmeshTestPlaneWithHole(mesh);
    struct SCase
    {
        Vec3 a, b;
        bool plain, noEndpoint;
    };
    const SCase cases[] = {
        {{1.6f, 1.2f, 0}, {1.7f, 1.3f, 0}, true, true},      // within one triangle
        {{1.6f, 1.2f, 0}, {1.6f, 1.2f, 2}, false, true},     // 2 above the same spot
        {{0.5f, 0.5f, 0}, {9.5f, 1.5f, 0}, true, true},      // across many triangles
        {{0.5f, 0.5f, 0}, {9.7f, 9.2f, 0.5f}, false, false}, // through the hole
        {{3.5f, 2.5f, 0}, {3.5f, 8.5f, 0}, true, true},      // past the hole
        {{5.0f, 5.5f, 0}, {12.0f, 5.5f, 0}, false, false},   // out of the mesh
        {{5.0f, 5.5f, 0}, {10.0f, 5.5f, 0}, false, false},   // ending on the wall
        {{3.5f, 4.5f, 0}, {4.0f, 4.5f, 0}, false, false},    // ending on the hole's edge
        {{12.0f, 5.5f, 0}, {5.0f, 5.5f, 0}, false, false},   // starting off the mesh
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a.x << ", " << c.a.y << " -> " << c.b.x << ", " << c.b.y << ", " << c.b.z);
        EXPECT_EQ(mesh.LineWalkable(c.a, c.b, 0u), c.plain);
        EXPECT_EQ(mesh.LineWalkable(c.a, c.b, unsigned(NO_ENDPOINT)), c.noEndpoint);
    }
}

TEST(Navmesh, LinesThroughVerticesAndAlongEdgesAreWalkable)
{
    // A line along an edge floods the triangles on one side of it only, yet
    // its end on that edge or on a corner of it lies on the walked ground.
    CNavmesh wide;
    NavmeshWriter::ApplyShape(NavmeshWriter::MakePlane(40, 40, 1.0f, 0.0f), wide);
    // Cells of 10 from -100 to 100: the origin is an inner corner.
    NavmeshWriter::SShape centredShape = NavmeshWriter::MakePlane(20, 20, 10.0f, 0.0f);
    for (Vec3& v : centredShape.m_vertices)
        v -= Vec3(100.0f, 100.0f, 0.0f);
    CNavmesh centred;
    NavmeshWriter::ApplyShape(centredShape, centred);
    CNavmesh hole;
    NavmeshTestPlaneWithHole(hole);

    struct SCase
    {
        CNavmesh* mesh;
        Vec3 a, b;
        bool plain, noEndpoint;
    };
    const SCase cases[] = {
        {&wide, {2, 2, 0}, {7.25f, 2, 0}, true, true}, // along edges, ending on one
        {&wide, {2, 2, 0}, {7.5f, 2, 0}, true, true},
        {&wide, {2, 2, 0}, {12.5f, 2, 0}, true, true},
        {&wide, {7.25f, 2, 0}, {2, 2, 0}, true, true},       // ending on a corner
        {&wide, {2, 2, 0}, {2, 9.5f, 0}, true, true},        // along vertical edges
        {&wide, {2, 2, 0}, {9, 9, 0}, true, true},           // along diagonals
        {&wide, {1, 1, 0}, {9, 5, 0}, true, true},           // through corners across cells
        {&wide, {7.25f, 2.3f, 0}, {2, 2.3f, 0}, true, true}, // beside the edges
        {&wide, {2, 2, 0}, {7.25f, 2, 2}, false, true},      // ending on an edge, 2 above it
        {&wide, {2, 2, 0}, {40, 2, 0}, false, false},        // ending on the outer wall
        {&wide, {2, 2, 0}, {41, 2, 0}, false, false},        // leaving the mesh
        {&centred, {-20, 0, 0}, {20, 0, 0}, true, true},
        {&centred, {-20, -20, 0}, {20, 20, 0}, true, true},
        {&centred, {-20, 0.001f, 0}, {20, 0.001f, 0}, true, true},
        {&centred, {0, 0, 0}, {100, 0, 0}, false, false}, // ending on a wall's corner
        {&hole, {2, 3, 0}, {4, 3, 0}, true, true},        // along the edges below the hole
        {&hole, {6, 8, 0}, {6, 1.5f, 0}, true, true},     // past the hole, ending on an edge
        {&hole, {2, 2, 0}, {4, 4, 0}, false, false},      // ending on the hole's corner
        {&hole, {4, 2, 0}, {4, 9, 0}, false, false},      // along the hole's side
        {&hole, {2, 6, 0}, {7, 3, 0}, false, false},      // across the hole
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a.x << ", " << c.a.y << " -> " << c.b.x << ", " << c.b.y << ", " << c.b.z);
        EXPECT_EQ(c.mesh->LineWalkable(c.a, c.b, 0u), c.plain);
        EXPECT_EQ(c.mesh->LineWalkable(c.a, c.b, unsigned(NO_ENDPOINT)), c.noEndpoint);
        EXPECT_EQ(c.mesh->LineWalkable(c.a, c.b, 0.1f, 0u), c.plain) << "radius 0.1";
        EXPECT_EQ(c.mesh->LineWalkable(c.a, c.b, 0.1f, unsigned(NO_ENDPOINT)), c.noEndpoint) << "radius 0.1";
    }
}

TEST(Navmesh, LineWalksEndOnTheWalkedFloorOnly)
{
    CNavmesh mesh;
    NavmeshTestStackedFloors(mesh);
    const Vec3 a(0.5f, 0.6f, 0.0f);
    const Vec3 upper(2.5f, 2.6f, 3.0f);
    const Vec3 lower(2.5f, 2.6f, 0.0f);
    EXPECT_TRUE(mesh.LineWalkable(a, lower, 0u));
    EXPECT_FALSE(mesh.LineWalkable(a, upper, 0u));
    EXPECT_TRUE(mesh.LineWalkable(a, upper, unsigned(NO_ENDPOINT)));
    EXPECT_TRUE(mesh.LineWalkable(a, lower, 0.2f, 0u));
    EXPECT_FALSE(mesh.LineWalkable(a, upper, 0.2f, 0u));
    EXPECT_TRUE(mesh.LineWalkable(a, upper, 0.2f, unsigned(NO_ENDPOINT)));
}

TEST(Navmesh, ThickLineWalkableKeepsItsWidthFromWalls)
{
    CNavmesh mesh;
    NavmeshTestPlaneWithHole(mesh);
    struct SCase
    {
        Vec3 a, b;
        float radius;
        bool plain, noEndpoint;
    };
    const SCase cases[] = {
        {{2.0f, 2.0f, 0}, {8.0f, 2.0f, 0}, 1.5f, true, true},
        {{2.0f, 2.0f, 0}, {8.0f, 2.0f, 0}, 2.0f, false, false}, // touches y = 0
        {{2.0f, 3.7f, 0}, {8.0f, 3.7f, 0}, 0.2f, true, true},   // 0.3 below the hole
        {{2.0f, 3.7f, 0}, {8.0f, 3.7f, 0}, 0.4f, false, false},
        {{2.0f, 2.0f, 0}, {2.0f, 2.0f, 3}, 0.2f, false, true},   // end above the mesh
        {{5.0f, 5.5f, 0}, {12.0f, 5.5f, 0}, 0.1f, false, false}, // out of the mesh
        {{20.0f, 5.0f, 0}, {5.0f, 5.0f, 0}, 0.1f, false, false}, // starting off it
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a.x << ", " << c.a.y << " -> " << c.b.x << ", " << c.b.y << " r "
                                        << c.radius);
        EXPECT_EQ(mesh.LineWalkable(c.a, c.b, c.radius, 0u), c.plain);
        EXPECT_EQ(mesh.LineWalkable(c.a, c.b, c.radius, unsigned(NO_ENDPOINT)), c.noEndpoint);
    }
}

TEST(Navmesh, GetWallInRangeFindsTheClosestWallPoint)
{
    CNavmesh mesh;
    NavmeshTestPlaneWithHole(mesh);
    Vec3 wall = kNavmeshTestUntouched;
    EXPECT_FLOAT_EQ(mesh.GetWallInRange({1.5f, 7.2f, 0.3f}, 3.0f, wall), 1.5f);
    EXPECT_EQ(wall, Vec3(0.0f, 7.2f, 0.3f));

    // The hole's corner is closer than the outer wall.
    EXPECT_NEAR(mesh.GetWallInRange({3.0f, 3.0f, 0.0f}, 3.5f, wall), std::sqrt(2.0f), 1e-5f);
    EXPECT_EQ(wall, Vec3(4.0f, 4.0f, 0.0f));

    wall = kNavmeshTestUntouched;
    EXPECT_EQ(mesh.GetWallInRange({2.0f, 7.0f, 0.0f}, 1.0f, wall), FLT_MAX);
    EXPECT_EQ(wall, kNavmeshTestUntouched) << "nothing in range leaves the output";

    EXPECT_EQ(mesh.GetWallInRange({20.0f, 7.0f, 0.5f}, 1.0f, wall), 0.0f);
    EXPECT_EQ(wall, Vec3(20.0f, 7.0f, 0.5f)) << "off the mesh: the point itself";
}

TEST(Navmesh, GetWallInRangeInDirectionSeesOnlyWallsInFront)
{
    CNavmesh mesh;
    NavmeshTestPlane(mesh);
    const Vec3 p(4.0f, 2.0f, 0.25f);
    Vec3 wall = kNavmeshTestUntouched;
    EXPECT_FLOAT_EQ(mesh.GetWallInRange(p, 5.0f, wall), 2.0f);
    EXPECT_EQ(wall, Vec3(4.0f, 0.0f, 0.25f));

    // Facing +y the wall at y = 0 is behind; x = 0 is the closest in front.
    EXPECT_FLOAT_EQ(mesh.GetWallInRangeInDirection({0.0f, 1.0f}, p, 5.0f, wall), 4.0f);
    EXPECT_EQ(wall, Vec3(0.0f, 2.0f, 0.25f));
    // Facing −y the wall at y = 0 is in front.
    EXPECT_FLOAT_EQ(mesh.GetWallInRangeInDirection({0.0f, -1.0f}, p, 5.0f, wall), 2.0f);
    EXPECT_EQ(wall, Vec3(4.0f, 0.0f, 0.25f));
    // Facing +x the cut line is x = 4: the wall at y = 0 meets it at (4, 0),
    // which counts as in front; x = 10 is out of range.
    EXPECT_FLOAT_EQ(mesh.GetWallInRangeInDirection({1.0f, 0.0f}, p, 5.0f, wall), 2.0f);
    EXPECT_EQ(wall, Vec3(4.0f, 0.0f, 0.25f));

    wall = kNavmeshTestUntouched;
    EXPECT_EQ(mesh.GetWallInRangeInDirection({0.0f, 1.0f}, {5.0f, 1.0f, 0.0f}, 3.0f, wall), FLT_MAX);
    EXPECT_EQ(wall, kNavmeshTestUntouched);
    EXPECT_EQ(mesh.GetWallInRangeInDirection({0.0f, 1.0f}, {-5.0f, 1.0f, 0.0f}, 3.0f, wall), 0.0f);
    EXPECT_EQ(wall, Vec3(-5.0f, 1.0f, 0.0f));
}

TEST(Navmesh, SegmentWallInRangeGivesBothClosestPoints)
{
    CNavmesh mesh;
    NavmeshTestPlane(mesh);
    Vec3 onSegment = kNavmeshTestUntouched;
    Vec3 onWall = kNavmeshTestUntouched;
    EXPECT_FLOAT_EQ(mesh.GetWallInRange({3.0f, 5.5f, 0.5f}, {8.5f, 5.5f, 0.2f}, 2.0f, onSegment, onWall), 1.5f);
    EXPECT_EQ(onSegment, Vec3(8.5f, 5.5f, 0.5f));
    EXPECT_EQ(onWall, Vec3(10.0f, 5.5f, 0.5f));

    onSegment = onWall = kNavmeshTestUntouched;
    EXPECT_EQ(mesh.GetWallInRange({3.0f, 5.5f, 0.5f}, {8.5f, 5.5f, 0.2f}, 1.0f, onSegment, onWall), FLT_MAX);
    EXPECT_EQ(onSegment, kNavmeshTestUntouched);
    EXPECT_EQ(onWall, kNavmeshTestUntouched);

    const Vec3 off(30.0f, 5.5f, 0.5f);
    EXPECT_EQ(mesh.GetWallInRange(off, {8.5f, 5.5f, 0.2f}, 1.0f, onSegment, onWall), 0.0f);
    EXPECT_EQ(onSegment, off);
    EXPECT_EQ(onWall, off);
}

TEST(Navmesh, GetClosestFloorInRange)
{
    CNavmesh mesh;
    NavmeshTestRamp(mesh, 4, 4);

    Vec3 floor = kNavmeshTestUntouched;
    EXPECT_NEAR(mesh.GetClosestFloorInRange({5.0f, 1.5f, 2.0f}, 1.5f, floor), 1.0f, 1e-5f);
    EXPECT_NEAR(floor.x, 4.0f, 1e-5f);
    EXPECT_NEAR(floor.y, 1.5f, 1e-5f);
    EXPECT_NEAR(floor.z, 2.0f, 1e-5f) << "the ramp's height at the point";

    floor = kNavmeshTestUntouched;
    EXPECT_EQ(mesh.GetClosestFloorInRange({6.0f, 1.5f, 2.0f}, 1.5f, floor), FLT_MAX);
    EXPECT_EQ(floor, kNavmeshTestUntouched);
    EXPECT_EQ(mesh.GetClosestFloorInRange({5.0f, 1.5f, 8.0f}, 1.5f, floor), FLT_MAX) << "far above the ramp";
}

TEST(Navmesh, GetTriangleVisibleFromWalksOnTheStartFloor)
{
    CNavmesh mesh;
    NavmeshTestStackedFloors(mesh);
    EXPECT_EQ(NavmeshTestFloorOf(mesh, mesh.GetTriangleVisibleFrom({3.5f, 2.5f}, {0.5f, 0.6f, 0.0f})), 0);
    EXPECT_EQ(NavmeshTestFloorOf(mesh, mesh.GetTriangleVisibleFrom({3.5f, 2.5f}, {0.5f, 0.6f, 3.0f})), 1);
    EXPECT_EQ(mesh.GetTriangleVisibleFrom({5.5f, 2.5f}, {0.5f, 0.6f, 0.0f}), INVALID_TRIANGLE);
    EXPECT_EQ(mesh.GetTriangleVisibleFrom({3.5f, 2.5f}, {0.5f, 0.6f, 1.5f}), INVALID_TRIANGLE);

    // A target on an edge line counts as inside.
    const u16 onEdge = mesh.GetTriangleVisibleFrom({4.0f, 2.5f}, {0.5f, 0.6f, 0.0f});
    EXPECT_EQ(NavmeshTestFloorOf(mesh, onEdge), 0);
    EXPECT_EQ(NavmeshTestFloorOf(mesh, mesh.GetTriangleVisibleFrom({2.0f, 2.0f}, {0.5f, 0.6f, 0.0f})), 0);

    CNavmesh hole;
    NavmeshTestPlaneWithHole(hole);
    EXPECT_EQ(hole.GetTriangleVisibleFrom({6.5f, 4.5f}, {2.5f, 4.5f, 0.0f}), INVALID_TRIANGLE) << "across the hole";
    EXPECT_NE(hole.GetTriangleVisibleFrom({6.5f, 3.5f}, {2.5f, 3.5f, 0.0f}), INVALID_TRIANGLE);
}

TEST(Navmesh, ComputeHeightFromOnARamp)
{
    CNavmesh mesh;
    NavmeshTestRamp(mesh, 4, 2);
    float height = -1.0f;
    ASSERT_TRUE(mesh.ComputeHeightFrom({3.6f, 1.5f}, {0.5f, 0.5f, 0.25f}, height));
    EXPECT_NEAR(height, 1.8f, 1e-5f);
    height = -1.0f;
    EXPECT_FALSE(mesh.ComputeHeightFrom({4.6f, 1.5f}, {0.5f, 0.5f, 0.25f}, height));
    EXPECT_EQ(height, -1.0f);
}

TEST(Navmesh, WeldingJoinsOnlyBitEqualPositions)
{
    // Two triangles over the square (0,0)-(1,1) whose diagonal vertices are
    // listed twice: once exactly equal, once as −0.0 against 0.0.
    struct SCase
    {
        float duplicateX;
        bool welded;
    };
    for (const SCase& c : {SCase{0.0f, true}, SCase{-0.0f, false}})
    {
        SCOPED_TRACE(c.welded ? "equal" : "-0.0");
        std::vector<Vec3> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {c.duplicateX, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        std::vector<NavmeshTestTriangle> triangles = {{{0, 1, 2}}, {{3, 4, 5}}};
        CNavmesh mesh;
        mesh.SetGeometry(vertices.data(), 6, triangles.data(), 2);
        EXPECT_EQ(mesh.GetVertexCount(), 6) << "welding keeps the duplicates in the array";
        const auto* t = mesh.GetTriangles();
        EXPECT_EQ(t[1][0], c.welded ? 0 : 3);
        EXPECT_EQ(t[1][1], 2) << "the second (1, 1, 0) becomes the first";
        EXPECT_EQ(t[0][2], 2);
        // Neighbours follow the welded indices.
        EXPECT_EQ(mesh.GetNeighbours()[0][2], c.welded ? 1 : INVALID_TRIANGLE);
        EXPECT_EQ(mesh.GetNeighbours()[1][0], c.welded ? 0 : INVALID_TRIANGLE);
        EXPECT_EQ(mesh.LineWalkable({0.8f, 0.2f, 0}, {0.2f, 0.8f, 0}, 0u), c.welded);
    }
}

TEST(Navmesh, EdgeSharedByThreeTrianglesLinksToTheFirst)
{
    std::vector<Vec3> vertices = {{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, -1, 0}, {0.5f, 2, 1}};
    std::vector<NavmeshTestTriangle> triangles = {{{0, 1, 2}}, {{1, 0, 3}}, {{0, 1, 4}}};
    CNavmesh mesh;
    mesh.SetGeometry(vertices.data(), 5, triangles.data(), 3);
    const auto* n = mesh.GetNeighbours();
    EXPECT_EQ(n[1][0], 0);
    EXPECT_EQ(n[2][0], 0);
    EXPECT_EQ(n[0][0], 2) << "the first points to the latest";
    EXPECT_EQ(n[0][1], INVALID_TRIANGLE);
    EXPECT_EQ(n[1][1], INVALID_TRIANGLE);
}

TEST(Navmesh, ClockwiseTriangleIsReportedDownAndStillAnswers)
{
    const String log(CNavmesh::GetErrorLogPath());
    GFileSystem.SetVirtualFile(log, nullptr, 1024);
    CNavmesh mesh;
    NavmeshWriter::ApplyShape(NavmeshWriter::MakeClockwiseTriangle(), mesh);
    EXPECT_STREQ(GFileSystem.ReadFileToString(log).c_str(),
                 "DOWN 0; 0.000000, 0.000000, 0.000000; 0.000000, 1.000000, 0.000000; 1.000000, 0.000000, 0.000000\n");
    EXPECT_LT(mesh.GetNormals()[0].z, 0.0f);
    const u16 t = mesh.GetTriangle({0.2f, 0.2f, 0.3f});
    ASSERT_EQ(t, 0);
    EXPECT_FLOAT_EQ(mesh.ComputeHeight(t, Vec2(0.2f, 0.2f)), 0.0f);
    EXPECT_TRUE(mesh.PositionWalkable({0.2f, 0.2f, 0.0f}, 0.1f));
    EXPECT_FALSE(mesh.PositionWalkable({0.2f, 0.2f, 0.0f}, 0.3f));
    GFileSystem.RemoveVirtualFile(log);
}

TEST(Navmesh, AnswersStayRightAfterTheStampWraps)
{
    // A query near a wall floods the cells beside it; the other queries stay
    // in the middle. The wall query's neighbours keep their old stamps, which
    // a stamp that came round to the same value would take for visited ones,
    // hiding the wall. The west pair is one full 16-bit round apart, the east
    // pair one round less (a stamp that skips zero).
    CNavmesh mesh;
    NavmeshTestPlane(mesh);
    const Vec3 west(1.5f, 5.5f, 0.0f);
    const Vec3 east(8.5f, 5.5f, 0.0f);
    const Vec3 middle(5.5f, 5.5f, 0.0f);
    int wrong = 0;
    for (int i = 0; i < 70000; ++i)
    {
        bool walkable;
        if (i == 0 || i == 65536)
            walkable = mesh.PositionWalkable(west, 1.6f);
        else if (i == 10 || i == 10 + 65535)
            walkable = mesh.PositionWalkable(east, 1.6f);
        else
            walkable = !mesh.PositionWalkable(middle, 1.0f);
        if (walkable)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);

    // The search behind GetTriangleVisibleFrom takes a second stamp; it too
    // answers right through the wrap.
    for (int i = 0; i < 70000; ++i)
        if (mesh.GetTriangleVisibleFrom({8.5f, 8.2f}, {1.5f, 1.2f, 0.0f}) == INVALID_TRIANGLE)
            ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST(Navmesh, TransformableCopySharesTheTreeAndMovesTheVertices)
{
    CNavmesh source;
    source.CreateEmpty();
    CNavmesh copy;
    copy.CopyTransformableGeometry(&source, Matrix::Translation({5.0f, 0.0f, 1.0f}));
    ASSERT_EQ(copy.GetVertexCount(), 4);
    ASSERT_EQ(copy.GetTriangleCount(), 2);
    EXPECT_EQ(copy.GetVertices()[0], Vec3(-5.0f, -10.0f, 1.0f));
    EXPECT_EQ(copy.GetBinTree(), source.GetBinTree()) << "shared, not copied";
    EXPECT_EQ(copy.GetBoundingBox(), source.GetBoundingBox()) << "bounds are copied unchanged";
    EXPECT_EQ(copy.GetNeighbours()[0][0], 1);
    EXPECT_EQ(copy.GetNormals()[1], Vec3(0, 0, 1));
    EXPECT_EQ(copy.GetSearchStamp(), 1);

    // A quarter turn about z, (x, y) -> (−y, x), then a move by (1, 2, 3).
    Matrix turn = Matrix::Translation({1.0f, 2.0f, 3.0f});
    turn(0, 0) = 0.0f;
    turn(0, 1) = 1.0f;
    turn(1, 0) = -1.0f;
    turn(1, 1) = 0.0f;
    copy.TransformGeometry(&source, turn);
    EXPECT_EQ(copy.GetVertices()[0], Vec3(11.0f, -8.0f, 3.0f));
    EXPECT_EQ(copy.GetVertices()[2], Vec3(-9.0f, 12.0f, 3.0f));
    EXPECT_EQ(copy.GetBoundingBox(), Box({-9.0f, -8.0f, 3.0f}, {11.0f, 12.0f, 3.0f}));
    copy.ForgetBinTree();
}
