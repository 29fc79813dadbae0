// The sample level's navigation data: its mesh's holes and island, the
// graph's two colours, the named points of the tests' sample level with the
// pillar standing in its place, and the files navmeshwrite gives the level.
#include "tests/src/pathlib/PathlibTestSampleLevel.h"

#include "src/pathlib/Occluder.h"
#include "src/pathlib/PathNode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
namespace SampleLevelNavPoints = PathlibSampleLevel;

// The regions' colours the graph's nodes carry (not -1, unusable).
std::set<int> SampleLevelNavColours(PathLib::CNavigationGraph& graph)
{
    // A set keeps one entry per colour, so its size is the number of painted regions however many
    // nodes each has. The test for more than 0 leaves out a colour of 0 as well as -1.
    std::set<int> colours;
    for (uint32_t i = 0; i < graph.GetNodeCount(); ++i)
        if (graph.GetStaticNode(i).m_colour > 0)
            colours.insert(graph.GetStaticNode(i).m_colour);
    return colours;
}

// The colour of the node nearest to position on its own level (within 0.5
// of its height), -1 when none.
int SampleLevelNavColourNear(PathLib::CNavigationGraph& graph, const Vec3& position)
{
    // A result of -1 has two meanings: no node lies within the height band, or the nearest one
    // there is itself unusable. Callers that need a region must rule out -1.
    int colour = -1;
    float best = 1e30f;
    for (uint32_t i = 0; i < graph.GetNodeCount(); ++i)
    {
        const PathLib::CPathNode& node = graph.GetStaticNode(i);
        const Vec3 d = node.GetPosition() - position;
        // The floor and the roof overlap in plan, so the height decides which surface a node
        // belongs to. Asked at (-6, -6, 0), a roof node gives d.z 2.2 and is passed over even if
        // it is nearest in x and y.
        if (d.z > 0.5f || d.z < -0.5f)
            continue;
        // The squared distance is enough, as it is only compared. On a tie the strict test below
        // keeps the node with the lower index.
        const float distance = d.x * d.x + d.y * d.y;
        if (distance < best)
        {
            best = distance;
            colour = node.m_colour;
        }
    }
    return colour;
}
} // namespace

TEST(SampleLevelNavShape, HolesStandWhereTheBlockersAndPillarsAreAndTheRoofIsWalkable)
{
    SPathlibSampleLevel level;
    ASSERT_TRUE(level.made);
    struct SCase
    {
        const char* what;
        Vec3 position;
        bool walkable;
    };
    // The player's blocker's hole covers x 5..7, y -2..2, so (5.2, -1.8) is 0.2 inside its corner
    // and (4.8, 0) is 0.2 outside its west side. The point (-6, -6) comes twice, at heights 0 and
    // 2.2, since each surface must answer for itself.
    const SCase cases[] = {
        {"open floor", {0.5f, 0.5f, 0.0f}, true},
        {"player's blocker", {6.0f, 0.0f, 0.0f}, false},
        {"player's blocker's rounded-out cell", {5.2f, -1.8f, 0.0f}, false},
        {"beside the player's blocker", {4.8f, 0.0f, 0.0f}, true},
        {"characters' blocker", {-7.0f, 5.0f, 0.0f}, false},
        {"beside the characters' blocker", {-7.0f, 6.2f, 0.0f}, true},
        {"south-west pillar", {-7.85f, -7.85f, 0.0f}, false},
        {"north-east pillar", {-4.15f, -4.15f, 0.0f}, false},
        {"under the roof between the pillars", {-6.0f, -6.0f, 0.0f}, true},
        {"on the roof", {-6.0f, -6.0f, SampleLevelNavPoints::RoofZ}, true},
        {"inside the north-east corner", {9.9f, 9.9f, 0.0f}, true},
        {"in the east wall", {10.2f, 0.0f, 0.0f}, false},
    };
    // With occluders skipped, the mesh alone decides each answer.
    for (const SCase& c : cases)
        EXPECT_EQ(level.area.TestLocation(c.position, PathLib::CAreaDescription::SKIP_OCCLUDERS), c.walkable) << c.what;
}

TEST(SampleLevelNavShape, PaintingGivesTheFloorAndTheRoofAColourEach)
{
    SPathlibSampleLevel level;
    ASSERT_TRUE(level.made);
    // Graph() dereferences graph 0, so a wrong count has to end the test here.
    ASSERT_EQ(level.area.GetGraphCount(), 1u);
    EXPECT_EQ(level.Graph().GetAgentSize(), SampleLevelNavPoints::AgentSize);
    EXPECT_EQ(SampleLevelNavColours(level.Graph()).size(), 2u);
    const int floor = SampleLevelNavColourNear(level.Graph(), SampleLevelNavPoints::Open);
    const int roof = SampleLevelNavColourNear(level.Graph(), SampleLevelNavPoints::Island);
    // If just one of the points had no usable node near, its -1 would still differ from the
    // other's colour and satisfy the last comparison; these two checks rule that out.
    EXPECT_NE(floor, -1);
    EXPECT_NE(roof, -1);
    EXPECT_NE(floor, roof);
    // The floor is one region: round the blockers and under the roof.
    for (const Vec3& point :
         {SampleLevelNavPoints::ClearFrom, SampleLevelNavPoints::ClearTo, SampleLevelNavPoints::DetourFrom,
          SampleLevelNavPoints::DetourTo, SampleLevelNavPoints::PillarPlace, Vec3(-6.0f, -6.0f, 0.0f)})
        EXPECT_EQ(SampleLevelNavColourNear(level.Graph(), point), floor);
}

TEST_F(CPathlibSampleLevelTest, NamedPointsLieWhereTheFixtureSays)
{
    const unsigned flags = Graph().GetCollisionFlags();
    // The agent size is a diameter: 0.75 gives a radius of 0.375.
    const float radius = SampleLevelNavPoints::AgentSize * 0.5f;
    for (const Vec3& point :
         {SampleLevelNavPoints::Open, SampleLevelNavPoints::ClearFrom, SampleLevelNavPoints::ClearTo,
          SampleLevelNavPoints::DetourFrom, SampleLevelNavPoints::DetourTo, SampleLevelNavPoints::Island,
          SampleLevelNavPoints::PillarPlace})
        EXPECT_TRUE(Area().TestLocation(point, radius, flags)) << point.x << ", " << point.y << ", " << point.z;
    // Only these two points promise such wide room. DetourFrom, for one, is 1.5 from the hole that
    // begins at x 5.
    EXPECT_TRUE(Area().TestLocation(SampleLevelNavPoints::Open, 2.0f, flags));
    EXPECT_TRUE(Area().TestLocation(SampleLevelNavPoints::PillarPlace, 2.0f, flags));

    EXPECT_TRUE(Area().TestLine(SampleLevelNavPoints::ClearFrom, SampleLevelNavPoints::ClearTo, radius, flags));
    EXPECT_TRUE(Area().TestLine(SampleLevelNavPoints::ClearFrom, SampleLevelNavPoints::ClearTo, 0.0f, flags));
    // Radius 0 shows that the line itself crosses the hole, not merely that an agent's width would
    // touch it.
    EXPECT_FALSE(Area().TestLine(SampleLevelNavPoints::DetourFrom, SampleLevelNavPoints::DetourTo, 0.0f, flags));
    // Round the blocker's north end the way is clear.
    const Vec3 corner(6.0f, 4.5f, 0.0f);
    // This leg passes the hole's corner (5, 2) at a distance of about 0.48, so a radius of 0.375
    // fits with about 0.1 to spare. The second leg mirrors it about x = 6; moving the corner point
    // south soon uses up that margin.
    EXPECT_TRUE(Area().TestLine(SampleLevelNavPoints::DetourFrom, corner, radius, flags));
    EXPECT_TRUE(Area().TestLine(corner, SampleLevelNavPoints::DetourTo, radius, flags));
    EXPECT_FALSE(Area().TestLine(SampleLevelNavPoints::Open, SampleLevelNavPoints::Island, 0.0f, flags));
}

TEST_F(CPathlibSampleLevelTest, ThePillarStandsInItsPlaceAndTheFixtureLeavesTheManagerEmpty)
{
    // The file has to exist before GetShape is called, because the map finds the shape by this
    // name.
    ASSERT_TRUE(PathlibSampleLevelPillarFile());
    PathLib::CConvexShape* shape = Area().GetOccludersMap().GetShape(SampleLevelNavPoints::Pillar);
    ASSERT_NE(shape, nullptr);
    const unsigned flags = Graph().GetCollisionFlags();
    Area().GetOccludersMap().AddOccluder(
        PathLib::COccluder::CreateFromShape(false, shape, SampleLevelNavPoints::PillarPlace, 0.0f, 0));
    EXPECT_FALSE(Area().TestLocation(SampleLevelNavPoints::PillarPlace, flags));
    // The offsets pin down the pillar's outline: (0.45, 0.45) is about 0.64 from the centre and
    // blocked, while 0.55 along x is clear. A circle could not give both answers, a square of half
    // width 0.5 does.
    EXPECT_FALSE(Area().TestLocation(SampleLevelNavPoints::PillarPlace + Vec3(0.45f, 0.45f, 0.0f), flags));
    EXPECT_TRUE(Area().TestLocation(SampleLevelNavPoints::PillarPlace + Vec3(0.55f, 0.0f, 0.0f), flags));
    // The same point is clear once occluders are skipped, so the refusals above come from the
    // pillar and not from a hole in the mesh.
    EXPECT_TRUE(
        Area().TestLocation(SampleLevelNavPoints::PillarPlace, flags | PathLib::CAreaDescription::SKIP_OCCLUDERS));

    // What a test leaves behind goes with the fixture's unload.
    TearDown();
    EXPECT_EQ(Area().GetGraphCount(), 0u);
    EXPECT_EQ(Area().GetOccludersMap().GetOccluder(0), nullptr);
    // The framework calls TearDown again after the body, so the level is made anew for it to
    // unload. The checks above are expectations, not assertions, so a failure there still reaches
    // this call.
    SetUp();
}

TEST(SampleLevelNavFiles, TheLevelsFilesLoadBackAsTheSampleLevel)
{
    NavmeshWriter::SShape shape;
    ASSERT_TRUE(NavmeshWriter::MakeNamedShape("sample", shape));
    PathlibTestFreshFile("sample_level_nav.navmesh");
    PathlibTestFreshFile("sample_level_nav.waypoints");
    ASSERT_TRUE(NavmeshWriter::WriteShape(shape, "sample_level_nav.navmesh"));
    ASSERT_TRUE(NavmeshWriter::WriteWaypoints(shape, "sample_level_nav.waypoints"));

    PathLib::CAreaDescription loaded;
    ASSERT_TRUE(loaded.LoadArea("sample_level_nav"));
    ASSERT_TRUE(loaded.LoadPathfindData("sample_level_nav"));
    // The colour count below reads painted nodes, so the loaded graph is painted just as
    // PathlibMakeSampleLevel paints the generated one.
    loaded.PaintGraphs();
    SPathlibSampleLevel made;
    ASSERT_TRUE(made.made);
    ASSERT_EQ(loaded.GetGraphCount(), 1u);
    EXPECT_EQ(loaded.GetGraph(0)->GetAgentSize(), SampleLevelNavPoints::AgentSize);
    // Compares the graph read from the file with one generated in memory from the same shape; a
    // change to only one of the two ways shows up as a different node count.
    EXPECT_EQ(loaded.GetGraph(0)->GetNodeCount(), made.Graph().GetNodeCount());
    EXPECT_EQ(SampleLevelNavColours(*loaded.GetGraph(0)).size(), 2u);
    EXPECT_FALSE(loaded.TestLocation(Vec3(6.0f, 0.0f, 0.0f), PathLib::CAreaDescription::SKIP_OCCLUDERS));
    EXPECT_TRUE(loaded.TestLocation(SampleLevelNavPoints::Island, PathLib::CAreaDescription::SKIP_OCCLUDERS));
}
