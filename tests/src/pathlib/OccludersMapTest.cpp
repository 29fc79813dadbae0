/*
 * Checks the grid of cells through which an occluder map finds the occluders near a point or line.
 * The fixture builds a flat square area with two graphs and lays the grid out over it. Most tests
 * then enter occluders whose answers are fixed and counted, so they see which occluders the map
 * asks, how often, and which graphs are told of a change. Entering, asking, taking out and laying
 * out again all work on the same map, so the order of calls within a test matters. The last tests
 * use a real square occluder through the area's own queries, and shape files held in memory.
 */
#include "src/pathlib/OccludersMap.h"

#include "core/files/FileSystem.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/ConvexShape.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/Occluder.h"
#include "tests/src/pathlib/PathlibTestFiles.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

using PathLib::CAreaDescription;
using PathLib::CConvexShape;
using PathLib::CDynamicOccluder;
using PathLib::CNavigationGraph;
using PathLib::COccluder;
using PathLib::COccludersMap;

namespace
{

// An occluder with a box and fixed answers that counts the questions it gets
// and records its graph hooks.
class COccludersMapTestOccluder : public COccluder
{
public:
    // The default free = false makes the occluder block whatever it is asked, so a test that
    // expects a free answer shows that the map never asked it or skipped it. The distance is
    // returned as it stands, whatever the range asked for.
    COccludersMapTestOccluder(bool persistant, const Box& box, bool free = false, float distance = 1.0f)
        : m_persistant(persistant)
        , m_free(free)
        , m_distance(distance)
    {
        m_bbox = box;
    }

    // The hooks store graph indices in call order, so {0, 1} means one call for graph 0 followed
    // by one for graph 1.
    void OnAddition(CNavigationGraph* graph) override { m_added.push_back(graph->GetGraphIndex()); }
    void OnRemoval(CNavigationGraph* graph) override { m_removed.push_back(graph->GetGraphIndex()); }
    void OnGraphGeneration(CNavigationGraph* graph) override { m_generated.push_back(graph->GetGraphIndex()); }
    bool TestLine(const Vec3&, const Vec3&, float) override { return Ask(); }
    bool TestLine(const Vec3&, const Vec3&) override { return Ask(); }
    bool TestPos(const Vec3&) override { return Ask(); }
    bool TestPos(const Vec3&, float) override { return Ask(); }
    float GetClosestPoint(const Vec3&, float, Vec3& out) override { return Closest(out); }
    float GetClosestPointInDirection(const Vec2&, const Vec3&, float, Vec3& out) override { return Closest(out); }
    float GetClosestPoint(const Vec3&, const Vec3&, float, Vec3& onSegment, Vec3& onOccluder) override
    {
        // Neither output depends on the arguments: the segment point is the box's lowest corner
        // and the occluder's point is its centre.
        onSegment = m_bbox.min;
        return Closest(onOccluder);
    }
    // Answers with the box's highest corner without looking at m_free. A test can tell by that
    // corner which occluder gave the spot.
    bool ComputeSafeSpot(CAreaDescription*, const Vec3&, float, Vec3& out) override
    {
        ++m_calls;
        out = m_bbox.max;
        return true;
    }
    bool GetIsPersistant() const override { return m_persistant; }

    // The four point and line tests all end here, so m_calls counts questions and not box checks
    // the map makes beforehand.
    bool Ask()
    {
        ++m_calls;
        return m_free;
    }
    float Closest(Vec3& out)
    {
        // Distance queries share the counter with the blocking tests. A test that compares counts
        // across several queries has to reset it in between.
        ++m_calls;
        out = m_bbox.Center();
        return m_distance;
    }

    bool m_persistant;
    bool m_free;
    float m_distance;
    int m_calls = 0;
    std::vector<uint32_t> m_added;
    std::vector<uint32_t> m_removed;
    std::vector<uint32_t> m_generated;
};

Box OccludersMapTestBox(float minX, float minY, float maxX, float maxY)
{
    // The height from 0 to 3 matters to the tests: z 1 lies within the box, while z 4 passes above
    // it.
    return Box(Vec3(minX, minY, 0.0f), Vec3(maxX, maxY, 3.0f));
}

// An area over (-100, -100)-(100, 100) with two graphs and its collision map
// laid out: 7 × 7 cells, column c from -100 + 32c.
class OccludersMapTest : public ::testing::Test
{
protected:
    OccludersMapTest()
    {
        // Two squares of 100 a side give a plane from 0 to 200, and the shift below moves it to
        // -100 to 100. With cells of 32, 200 / 32 = 6.25, hence seven cells a side.
        NavmeshWriter::SShape plane = NavmeshWriter::MakePlane(2, 2, 100.0f, 0.0f);
        for (Vec3& v : plane.m_vertices)
            v = v - Vec3(100.0f, 100.0f, 0.0f);
        NavmeshWriter::ApplyShape(plane, m_area.GetNavmesh());
        // Two graphs, so that hook lists can show an occluder reaching one graph and not the
        // other.
        const float sizes[] = {0.5f, 1.0f};
        m_area.InitializeNavigationGraphs(2, sizes);
        // Comes last, since the mesh has to be in place for the grid to cover it.
        Map().Initialize();
    }

    COccludersMap& Map() { return m_area.GetOccludersMap(); }

    COccludersMapTestOccluder* Add(bool persistant, const Box& box, bool free = false, float distance = 1.0f)
    {
        // The map gets the raw pointer and the fixture keeps no copy. Tests that take an occluder
        // out with RemoveOccluder delete it themselves; the others leave it with the map.
        auto* occluder = new COccludersMapTestOccluder(persistant, box, free, distance);
        Map().AddOccluder(occluder);
        return occluder;
    }

    // How many cells list the occluder, in all.
    int CellsListing(const COccluder* occluder)
    {
        // Compares addresses and walks the whole grid, so an occluder over four cells gives 4, one
        // listed but not entered gives 0, and a leftover in an unexpected cell would show.
        int count = 0;
        for (uint32_t c = 0; c < Map().GetCellsX(); ++c)
            for (uint32_t r = 0; r < Map().GetCellsY(); ++r)
                for (const COccluder* listed : Map().GetCell(c, r))
                    count += listed == occluder;
        return count;
    }

    // GoogleTest makes a new fixture for each test, so every test starts with an empty map whose
    // identifiers begin at 1.
    CAreaDescription m_area;
};

TEST_F(OccludersMapTest, CellsOfThirtyTwoUnitsClampPositionsIntoTheEdgeCells)
{
    EXPECT_EQ(Map().GetCellsX(), 7u);
    EXPECT_EQ(Map().GetCellsY(), 7u);
    // A column is (value + 100) / 32 rounded down and then clamped. -68.1 gives 0.997, column 0;
    // -68 gives exactly 1, so a border belongs to the higher cell. 500 would give 18 and is held
    // at 6.
    const struct
    {
        float value;
        uint32_t cell;
    } cases[] = {{-100.0f, 0u}, {-500.0f, 0u}, {-68.1f, 0u}, {-68.0f, 1u}, {27.9f, 3u}, {100.0f, 6u}, {500.0f, 6u}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Map().GetColumn(c.value), c.cell) << c.value;
        EXPECT_EQ(Map().GetRow(c.value), c.cell) << c.value;
    }

    // An occluder far outside the box works from the edge cell.
    COccludersMapTestOccluder* outside = Add(false, OccludersMapTestBox(300.0f, 300.0f, 310.0f, 310.0f));
    ASSERT_EQ(Map().GetCell(6, 6).Count(), 1u);
    // The point is clamped into the same edge cell as the box, so the occluder is found there, and
    // the box test still uses the real coordinates.
    EXPECT_FALSE(Map().TestPosition(Vec3(305.0f, 305.0f, 1.0f), 0u));
    EXPECT_EQ(outside->m_calls, 1);
}

// Columns 2 to 3 and rows 0 to 1: listed in four cells, asked once by every
// test whose range covers all four.
TEST_F(OccludersMapTest, OccluderOverFourCellsIsAskedOncePerTest)
{
    // Column 2 ends at x -4 and row 0 at y -68, and the box crosses both borders.
    COccludersMapTestOccluder* occluder = Add(false, OccludersMapTestBox(-30.0f, -95.0f, 10.0f, -50.0f));
    EXPECT_EQ(CellsListing(occluder), 4);
    EXPECT_EQ(Map().GetCell(2, 0).Count(), 1u);
    EXPECT_EQ(Map().GetCell(3, 1).Count(), 1u);

    // A radius of 30 gives x -40 to 20 and y -100 to -40, that is columns 1 to 3 and rows 0 to 1:
    // all four listing cells and some without the occluder.
    const Vec3 centre(-10.0f, -70.0f, 1.0f);
    // The box around a and b spans the same columns and rows, so the line tests also pass over all
    // four cells.
    const Vec3 a(-40.0f, -99.0f, 1.0f);
    const Vec3 b(20.0f, -40.0f, 1.0f);
    Vec3 out;
    Vec3 onSegment;
    // Each entry returns true when the occluder's fixed answer came through: blocked for the
    // tests, a distance of 1 for the closest point queries. That rules out a count of one with a
    // wrong result.
    const struct
    {
        const char* name;
        std::function<bool()> blocked;
    } tests[] = {
        {"position with radius", [&] { return !Map().TestPosition(centre, 30.0f, 0u); }},
        {"line", [&] { return !Map().TestLine(a, b, 0u); }},
        {"line with radius", [&] { return !Map().TestLine(a, b, 2.0f, 0u); }},
        {"closest point", [&] { return Map().GetOccluderInRange(centre, 30.0f, out, 0u) == 1.0f; }},
        {"closest in direction",
         [&] { return Map().GetOccluderInRangeInDirection(Vec2(1.0f, 0.0f), centre, 30.0f, out, 0u) == 1.0f; }},
        {"closest to segment", [&] { return Map().GetOccluderInRange(a, b, 2.0f, onSegment, out, 0u) == 1.0f; }},
    };
    for (const auto& test : tests)
    {
        // The same occluder serves all entries, so the count starts again for each.
        occluder->m_calls = 0;
        EXPECT_TRUE(test.blocked()) << test.name;
        EXPECT_EQ(occluder->m_calls, 1) << test.name;
    }
}

TEST_F(OccludersMapTest, OccludersAreSelectedByTheirBoxesBeforeBeingAsked)
{
    // The box lies wholly in column 3, row 3, which runs from -4 to 28 both ways. The points at x
    // 20 and the line at x 15 fall in that cell too, so the cell alone cannot rule the occluder
    // out.
    COccludersMapTestOccluder* occluder = Add(false, OccludersMapTestBox(0.0f, 0.0f, 10.0f, 10.0f));
    Vec3 out(7.0f, 7.0f, 7.0f);
    // Same cell, outside the box (beside it, above it).
    EXPECT_TRUE(Map().TestPosition(Vec3(20.0f, 5.0f, 1.0f), 0u));
    EXPECT_TRUE(Map().TestPosition(Vec3(5.0f, 5.0f, 4.0f), 0u));
    EXPECT_TRUE(Map().TestPosition(Vec3(20.0f, 5.0f, 1.0f), 5.0f, 0u));
    EXPECT_TRUE(Map().TestLine(Vec3(15.0f, 0.0f, 1.0f), Vec3(15.0f, 10.0f, 1.0f), 0u));
    // The range x 15 to 25 misses the box, which ends at 10. With nothing found the distance is
    // FLT_MAX and the output keeps its old value.
    EXPECT_EQ(Map().GetOccluderInRange(Vec3(20.0f, 5.0f, 1.0f), 5.0f, out, 0u), FLT_MAX);
    EXPECT_EQ(out, Vec3(7.0f, 7.0f, 7.0f));
    // Covers all the queries above: the box check turned them away before the occluder was asked.
    EXPECT_EQ(occluder->m_calls, 0);
    // A point with radius selects by [z, z + 2]: 1 below the box reaches it.
    EXPECT_FALSE(Map().TestPosition(Vec3(5.0f, 5.0f, -1.0f), 1.0f, 0u));
    // The count of one also shows that the false answer came from the occluder itself.
    EXPECT_EQ(occluder->m_calls, 1);
}

TEST_F(OccludersMapTest, GroupFlagsSkipTestsByMaskAndGraphsByIndex)
{
    COccludersMapTestOccluder* occluder = new COccludersMapTestOccluder(false, OccludersMapTestBox(0, 0, 10, 10));
    // Set before AddOccluder, because the addition hooks already go by the flags: bit 0 leaves out
    // graph 0, so graph 1 alone is told.
    occluder->m_groupFlags = 1;
    const int32_t id = Map().AddOccluder(occluder);
    EXPECT_EQ(occluder->m_added, std::vector<uint32_t>{1});

    const Vec3 p(5.0f, 5.0f, 1.0f);
    // An occluder is skipped when its flags and the mask share a bit. With flags 1, masks 1 and 3
    // skip it, while 2 and 0 leave it blocking.
    const struct
    {
        uint32_t mask;
        bool free;
    } cases[] = {{1u, true}, {3u, true}, {2u, false}, {0u, false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Map().TestPosition(p, c.mask), c.free) << c.mask;
        EXPECT_EQ(Map().TestLine(p - Vec3(20, 0, 0), p, c.mask), c.free) << c.mask;
    }

    // Removal hands the occluder back to the caller, who deletes it. The hooks go by the same
    // flags as on addition, so graph 0 is left out again.
    ASSERT_EQ(Map().RemoveOccluder(id), occluder);
    EXPECT_EQ(occluder->m_removed, std::vector<uint32_t>{1});
    delete occluder;
}

TEST_F(OccludersMapTest, DynamicOccluderAddedWhileLoadingWaitsForTheRepopulation)
{
    // While the area loads, a persistent occluder is entered into cells and graphs at once; a
    // dynamic one gets its identifier and its place in the list but no cell and no hook.
    m_area.m_loading = true;
    COccludersMapTestOccluder* persistent = Add(true, OccludersMapTestBox(-50, -50, -40, -40));
    COccludersMapTestOccluder* dynamic = Add(false, OccludersMapTestBox(0, 0, 10, 10));
    EXPECT_EQ(persistent->m_id, 1);
    EXPECT_EQ(dynamic->m_id, 2);
    EXPECT_EQ(Map().GetOccluder(2), dynamic);
    EXPECT_FALSE(Map().TestPosition(Vec3(-45, -45, 1), 0u));
    EXPECT_TRUE(Map().TestPosition(Vec3(5, 5, 1), 0u));
    EXPECT_EQ(CellsListing(dynamic), 0);
    EXPECT_TRUE(dynamic->m_added.empty());
    EXPECT_EQ(persistent->m_added, (std::vector<uint32_t>{0, 1}));

    m_area.m_loading = false;
    // The loading flag is cleared first, since it is what held the dynamic occluder back.
    Map().RepopulateArea(false);
    EXPECT_FALSE(Map().TestPosition(Vec3(5, 5, 1), 0u));
    EXPECT_EQ(dynamic->m_added, (std::vector<uint32_t>{0, 1}));
    // The persistent occluder was in its cell already, and the repopulation must not list it there
    // twice.
    EXPECT_EQ(CellsListing(persistent), 1);
}

// Listed but never entered: its removal leaves every cell alone, including
// the cell its default range would name, where another occluder is listed.
TEST_F(OccludersMapTest, RemovingAnOccluderNeverEnteredTouchesNoCell)
{
    COccludersMapTestOccluder* inCorner = Add(false, OccludersMapTestBox(-99, -99, -90, -90));
    // Set between the two additions, so the first occluder is entered in cell (0, 0) and the
    // second, with the same box, is not.
    m_area.m_loading = true;
    COccludersMapTestOccluder* waiting = Add(false, OccludersMapTestBox(-99, -99, -90, -90));
    COccluder* removed = Map().RemoveOccluder(waiting->m_id);
    ASSERT_EQ(removed, waiting);
    delete removed;
    // If removal relied on a cell range that was never computed, it could take out this neighbour
    // instead.
    EXPECT_EQ(CellsListing(inCorner), 1);
    EXPECT_EQ(Map().GetCell(0, 0).Count(), 1u);
    m_area.m_loading = false;
    EXPECT_FALSE(Map().TestPosition(Vec3(-95, -95, 1), 0u));
}

TEST_F(OccludersMapTest, RemoveTakesTheOccluderOutOnceAndUnknownIdentifiersGiveNull)
{
    // Both boxes are the same, so the two share four cells and removal has to pick its occluder by
    // identity.
    COccludersMapTestOccluder* first = Add(false, OccludersMapTestBox(-30, -95, 10, -50));
    COccludersMapTestOccluder* second = Add(false, OccludersMapTestBox(-30, -95, 10, -50));
    // The two additions took identifiers 1 and 2, so 3 is unknown; 0 is not handed out either.
    EXPECT_EQ(Map().GetOccluder(3), nullptr);
    EXPECT_EQ(Map().RemoveOccluder(3), nullptr);
    EXPECT_EQ(Map().RemoveOccluder(0), nullptr);

    COccluder* removed = Map().RemoveOccluder(first->m_id);
    ASSERT_EQ(removed, first);
    EXPECT_EQ(first->m_removed, (std::vector<uint32_t>{0, 1}));
    // The object keeps its m_id after removal, but the map no longer knows it, so a second removal
    // gives null and, as the hook count below shows, tells no graph again.
    EXPECT_EQ(Map().RemoveOccluder(first->m_id), nullptr);
    EXPECT_EQ(Map().GetOccluder(first->m_id), nullptr);
    EXPECT_EQ(first->m_removed.size(), 2u);
    EXPECT_EQ(CellsListing(first), 0);
    EXPECT_EQ(CellsListing(second), 4);
    EXPECT_EQ(Map().GetOccluders().Count(), 1u);
    // Comes last because first points to the same object and is read up to here.
    delete removed;
}

TEST_F(OccludersMapTest, DepopulationAndRepopulationByKind)
{
    COccludersMapTestOccluder* persistent = Add(true, OccludersMapTestBox(-50, -50, -40, -40));
    COccludersMapTestOccluder* dynamic = Add(false, OccludersMapTestBox(0, 0, 10, 10));
    // With false, only the dynamic occluder leaves its cells and graphs; the persistent one still
    // blocks.
    Map().DepopulateArea(false);
    EXPECT_EQ(CellsListing(dynamic), 0);
    EXPECT_EQ(dynamic->m_removed, (std::vector<uint32_t>{0, 1}));
    EXPECT_TRUE(persistent->m_removed.empty());
    EXPECT_FALSE(Map().TestPosition(Vec3(-45, -45, 1), 0u));

    // Without an argument the persistent ones leave too.
    Map().DepopulateArea();
    EXPECT_EQ(CellsListing(persistent), 0);
    EXPECT_TRUE(Map().TestPosition(Vec3(-45, -45, 1), 0u));

    Map().RepopulateArea();
    EXPECT_EQ(CellsListing(persistent), 1);
    EXPECT_EQ(CellsListing(dynamic), 1);
    // The first pair comes from the addition, the second from the repopulation. The occluder
    // stayed in the map's list in between, which is how it could be entered again.
    EXPECT_EQ(dynamic->m_added, (std::vector<uint32_t>{0, 1, 0, 1}));
}

TEST_F(OccludersMapTest, GraphGenerationEntersPersistentOccludersOnceAndCountsTheChange)
{
    COccludersMapTestOccluder* persistent = Add(true, OccludersMapTestBox(-30, -95, 10, -50));
    COccludersMapTestOccluder* dynamic = Add(false, OccludersMapTestBox(0, 0, 10, 10));
    // Set after the addition, so it affects the generation hook alone: bit 1 leaves out graph 1
    // and index 0 is all that is recorded.
    persistent->m_groupFlags = 2;
    // Read from graph 0 but compared with both graphs below, which have had the same changes so
    // far.
    const uint32_t before = m_area.GetGraph(0)->m_changeCounter;

    Map().OnGraphGeneration();
    // The occluder was entered by Add, and generation enters it again without doubling its
    // listings.
    EXPECT_EQ(CellsListing(persistent), 4);
    EXPECT_EQ(persistent->m_generated, std::vector<uint32_t>{0});
    EXPECT_TRUE(dynamic->m_generated.empty());
    EXPECT_EQ(m_area.GetGraph(0)->m_changeCounter, before + 1);
    EXPECT_EQ(m_area.GetGraph(1)->m_changeCounter, before + 1);
    persistent->m_calls = 0;
    // The radius covers all four cells, and one call shows that the guard against asking twice
    // still holds after generation.
    EXPECT_FALSE(Map().TestPosition(Vec3(-10, -70, 1), 30.0f, 0u));
    EXPECT_EQ(persistent->m_calls, 1);
}

// Two occluders at the same distance: the first met in cell order wins, not
// the first added.
TEST_F(OccludersMapTest, EqualDistancesKeepTheFirstInCellOrder)
{
    // Added first but in column 1, while left is in column 0. The range x -95 to -45 covers both
    // columns, so the order of adding and the order of cells disagree.
    COccludersMapTestOccluder* right = Add(false, OccludersMapTestBox(-60, -95, -50, -90), false, 2.0f);
    COccludersMapTestOccluder* left = Add(false, OccludersMapTestBox(-90, -95, -80, -90), false, 2.0f);
    Vec3 out;
    EXPECT_EQ(Map().GetOccluderInRange(Vec3(-70, -92, 1), 25.0f, out, 0u), 2.0f);
    EXPECT_EQ(out, left->m_bbox.Center());
    EXPECT_EQ(Map().GetOccluderInRangeInDirection(Vec2(0, 1), Vec3(-70, -92, 1), 25.0f, out, 0u), 2.0f);
    EXPECT_EQ(out, left->m_bbox.Center());

    // A closer one wins wherever it is listed.
    right->m_distance = 1.5f;
    // A smaller distance replaces the one held, while an equal one does not; 1.5 therefore beats
    // the 2.0 met earlier in column 0.
    EXPECT_EQ(Map().GetOccluderInRange(Vec3(-70, -92, 1), 25.0f, out, 0u), 1.5f);
    EXPECT_EQ(out, right->m_bbox.Center());
}

TEST_F(OccludersMapTest, FreeSpotComesFromTheOccluderHoldingThePointOrIsThePoint)
{
    // Has the same box but answers free, so the map has to pass over it and go on to the one that
    // blocks.
    Add(false, OccludersMapTestBox(0, 0, 10, 10), true);
    COccludersMapTestOccluder* holding = Add(false, OccludersMapTestBox(0, 0, 10, 10));
    Vec3 out;
    EXPECT_TRUE(Map().GetFreeSpot(Vec3(5, 5, 1), 0.5f, out, 0u));
    EXPECT_EQ(out, holding->m_bbox.max);

    // Lies in the same cell but outside both boxes, so the point itself is the answer and the call
    // still succeeds.
    const Vec3 free(20, 20, 1);
    out = Vec3(7, 7, 7);
    EXPECT_TRUE(Map().GetFreeSpot(free, 0.5f, out, 0u));
    EXPECT_EQ(out, free);
    // Skipped by the mask, nothing holds the point.
    holding->m_groupFlags = 4;
    // Reset so that the check below shows the output was written, not left from the call before.
    out = Vec3(7, 7, 7);
    EXPECT_TRUE(Map().GetFreeSpot(Vec3(5, 5, 1), 0.5f, out, 4u));
    EXPECT_EQ(out, Vec3(5, 5, 1));
}

TEST_F(OccludersMapTest, ClearingWithTheOccludersStartsTheIdentifiersAgain)
{
    Add(false, OccludersMapTestBox(0, 0, 10, 10));
    Add(true, OccludersMapTestBox(0, 0, 10, 10));
    // With true the occluders go as well, and the map is not ready until the next Initialize.
    Map().ClearCollisionMap(true);
    EXPECT_FALSE(Map().IsCollisionMapReady());
    EXPECT_EQ(Map().GetOccluders().Count(), 0u);

    Map().Initialize();
    COccludersMapTestOccluder* again = Add(false, OccludersMapTestBox(0, 0, 10, 10));
    // Two identifiers had been used before the clearing, so 1 and not 3 shows that the count began
    // again.
    EXPECT_EQ(again->m_id, 1);
    EXPECT_EQ(CellsListing(again), 1);
}

// Cleared without the occluders, the map keeps them listed but in no cell;
// laid out again, repopulation enters them and removal still works.
TEST_F(OccludersMapTest, ClearingWithoutTheOccludersKeepsThemForTheNextLayout)
{
    COccludersMapTestOccluder* kept = Add(false, OccludersMapTestBox(0, 0, 10, 10));
    Map().ClearCollisionMap(false);
    EXPECT_EQ(Map().GetOccluder(1), kept);
    // Still in the list but in no cell, the occluder blocks nothing.
    EXPECT_TRUE(Map().TestPosition(Vec3(5, 5, 1), 0u));

    Map().Initialize();
    // Initialize lays out empty cells; entering the kept occluders takes the separate repopulation
    // below.
    EXPECT_EQ(CellsListing(kept), 0);
    Map().RepopulateArea(false);
    EXPECT_EQ(CellsListing(kept), 1);
    // The kept occluder still holds identifier 1, so the numbering goes on from there.
    EXPECT_EQ(Add(false, OccludersMapTestBox(0, 0, 10, 10))->m_id, 2);
    delete Map().RemoveOccluder(1);
    // Both occluders were listed in this cell, so one remains after the removal.
    EXPECT_EQ(Map().GetCell(3, 3).Count(), 1u);
}

// The area's collision flags reach the map shifted by 8: group g skips the
// occluders whose flag bit g - 1 is set.
TEST_F(OccludersMapTest, AreaTestsSkipTheOccludersOfIgnoredGroups)
{
    // A real occluder, so that the answers depend on geometry and on the radius handed down by the
    // area.
    auto* square = new CDynamicOccluder();
    Vec2 corners[] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    square->ComputeFromVertexes(corners, 4, -1.0f, 3.0f);
    square->m_groupFlags = 1;
    Map().AddOccluder(square);

    const Vec3 inside(0, 0, 0.5f);
    const Vec3 a(-20, 1, 0.5f);
    const Vec3 b(20, 1, 0.5f);
    // 256 >> 8 = 1 matches the occluder's flag and skips it; 512 >> 8 = 2 does not. SKIP_OCCLUDERS
    // skips it without a group.
    const struct
    {
        unsigned flags;
        bool free;
    } cases[] = {{0u, false}, {256u, true}, {512u, false}, {CAreaDescription::SKIP_OCCLUDERS, true}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(m_area.TestLocation(inside, c.flags), c.free) << c.flags;
        // The point is 1 outside the face at x 5, so it is blocked through its radius of 1.5. The
        // last check of the test, at x 8, is 3 away and free.
        EXPECT_EQ(m_area.TestLocation(Vec3(6, 0, 0.5f), 1.5f, c.flags), c.free) << c.flags;
        EXPECT_EQ(m_area.TestLine(a, b, 0.0f, c.flags), c.free) << c.flags;
        // Raised to y 5.5, the line passes 0.5 above the square and is caught by its radius of 1.
        EXPECT_EQ(m_area.TestLine(a + Vec3(0, 4.5f, 0), b + Vec3(0, 4.5f, 0), 1.0f, c.flags), c.free) << c.flags;
    }
    EXPECT_TRUE(m_area.TestLocation(Vec3(8, 0, 0.5f), 1.5f, 0u));
}

struct SOccludersMapTestFileBytes : TPathlibFileBytes<SOccludersMapTestFileBytes>
{
};

// A one-piece unit square as an in-memory ".occluder" file for name.
void OccludersMapTestShapeFile(const char* name)
{
    SOccludersMapTestFileBytes bytes;
    // The explicit types fix the widths written, four bytes and then two, and the reader depends
    // on both the widths and the order.
    bytes.Put(uint32_t(1)).Put(uint16_t(4));
    // The first eight values are the corners (0, 0), (1, 0), (1, 1), (0, 1), going round the
    // square.
    for (float f : {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f})
        bytes.Put(f);
    PathlibTestSetFile(std::string(name) + ".occluder", bytes.m_bytes);
}

void OccludersMapTestRemoveShapeFile(const char* name)
{
    // Must build the same name as the function above, or the file would stay for later tests.
    GFileSystem.RemoveVirtualFile(String((std::string(name) + ".occluder").c_str()));
}

// A failed read caches nothing: once the file exists the next request reads it.
TEST_F(OccludersMapTest, MissingShapeFileIsReadAgainOnEveryRequest)
{
    const char* name = "occludersmaptest\\late";
    // The file system is global, so a file left under this name is removed before the failing
    // reads.
    OccludersMapTestRemoveShapeFile(name);
    EXPECT_EQ(Map().GetShape(name), nullptr);
    EXPECT_EQ(Map().GetShape(name), nullptr);
    OccludersMapTestShapeFile(name);
    CConvexShape* shape = Map().GetShape(name);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_vertices.Count(), 4u);
    OccludersMapTestRemoveShapeFile(name);
    // The file is gone again, so the same pointer can only come from the map's cache.
    EXPECT_EQ(Map().GetShape(name), shape);
}

TEST_F(OccludersMapTest, UnloadingShapesKeepsThoseKeptLoadedUnlessAll)
{
    const char* kept = "occludersmaptest\\kept";
    const char* dropped = "occludersmaptest\\dropped";
    OccludersMapTestShapeFile(kept);
    OccludersMapTestShapeFile(dropped);
    CConvexShape* keptShape = Map().GetShape(kept);
    ASSERT_NE(keptShape, nullptr);
    ASSERT_NE(Map().GetShape(dropped), nullptr);
    keptShape->m_keepLoaded = true;
    // Both files go before unloading. From here a shape still returned was kept in memory, and a
    // null means it was dropped and could not be read again.
    OccludersMapTestRemoveShapeFile(kept);
    OccludersMapTestRemoveShapeFile(dropped);

    Map().UnloadShapes(false);
    EXPECT_EQ(Map().GetShape(kept), keptShape);
    EXPECT_EQ(Map().GetShape(dropped), nullptr);
    // Unloading the area drops even the shape marked m_keepLoaded.
    Map().OnAreaUnload();
    EXPECT_EQ(Map().GetShape(kept), nullptr);
}

} // namespace
