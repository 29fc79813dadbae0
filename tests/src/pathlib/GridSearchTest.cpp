/*
 * Checks the grid search that finds a short local path by A* over square cells laid along the line
 * from start to goal. A search is driven in a fixed order: the request fields are set,
 * InitializeSearch lays the grid and opens the start cell, PerformAstar fills in the result cell,
 * and ApplyResults writes the path to the CPathfindData. ClearAfterSearch has to come before the
 * same object is used again. GetNode counts rows and columns from the edges of the grid, GetNodeAt
 * from the start cell. Tests that need ground heights or walls lend an area first.
 */
#include "src/pathlib/GridSearch.h"

#include "src/pathlib/PathfindData.h"
#include "tests/src/pathlib/PathlibTestAreas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace PathLib;

namespace
{

// An area lent to GPathfindManager for the test's lifetime.
struct SGridSearchWorld : SPathlibTestArea
{
    // Declared in the derived part, so it is destroyed before the base: the loan ends while the
    // area still exists.
    SPathlibLentArea m_lent{area};
    explicit SGridSearchWorld(const NavmeshWriter::SShape& shape)
        : SPathlibTestArea(shape)
    {
    }
};

// A ramp of 50 × 40 unit cells, z = 0.1 x, wide enough around the grid of a
// search from (15, 20) to (25, 20) that no cell of it lies near an edge.
NavmeshWriter::SShape GridSearchRamp() { return NavmeshWriter::MakeRamp(50, 40, 1.0f, 5.0f); }
// The ramp rises 5 over 50 units, which gives 1.5 at x = 15 and 2.5 at x = 25, the heights used in
// the requests.
float GridSearchRampHeight(float x) { return 0.1f * x; }

void GridSearchRequest(CGridSearch& search, const Vec3& start, const Vec3& goal, float tolerance = 0.0f)
{
    search.m_start = start;
    search.m_goal = goal;
    search.m_goalTolerance = tolerance;
    search.m_radius = 0.3f;
}

std::vector<CGridSearchNode*> GridSearchSuccessors(CGridSearch& search, CGridSearchNode* cell)
{
    // Four places are enough, as a cell has neighbours only along its row and its column, none on
    // the diagonals.
    TStaticArray<CGridSearchNode*, 4> out;
    search.GetSuccessors(cell, out);
    return std::vector<CGridSearchNode*>(out.begin(), out.end());
}

} // namespace

TEST(GridSearch, GridIsLaidAlongTheStartToGoalDirection)
{
    struct SCase
    {
        Vec3 start;
        Vec3 goal;
        float tolerance;
        float cellSize;
        int goalColumn;
        int goalSteps;
    };
    // In these cases the cell size is the flat distance divided by its whole number of units, with
    // at most 15 cells. A distance of 30 gives 15 cells of 2, and 1.2 gives one cell of 1.2. Goal
    // steps are the whole cells that fit in the tolerance, so 5 / 2 gives 2. The height of 3 in
    // the second goal does not count.
    const SCase cases[] = {
        {{10.0f, 10.0f, 0.0f}, {16.0f, 18.0f, 0.0f}, 2.5f, 1.0f, 10, 2},       // 10 apart
        {{0.0f, 0.0f, 0.0f}, {18.0f, -24.0f, 3.0f}, 5.0f, 2.0f, 15, 2},        // 30 apart
        {{0.0f, 0.0f, 0.0f}, {0.0f, 20.0f, 0.0f}, 4.0f, 20.0f / 15.0f, 15, 3}, // past 15 cells
        {{0.0f, 0.0f, 0.0f}, {0.0f, 1.2f, 0.0f}, 0.0f, 1.2f, 1, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.goal.x + c.goal.y);
        CGridSearch search(100, 0.0f);
        GridSearchRequest(search, c.start, c.goal, c.tolerance);
        search.InitializeSearch();
        EXPECT_NEAR(search.GetCellSize(), c.cellSize, 1e-5f);
        EXPECT_EQ(search.GetGoalColumn(), c.goalColumn);
        EXPECT_EQ(search.GetGoalSteps(), c.goalSteps);

        // The goal cell lies on the goal; rows run to the right of the way.
        const Vec3 goalCell = search.CalculateNodePosition(search.GetNodeAt(0, c.goalColumn));
        EXPECT_NEAR(goalCell.x, c.goal.x, 1e-4f);
        EXPECT_NEAR(goalCell.y, c.goal.y, 1e-4f);
        const float length = std::hypot(c.goal.x - c.start.x, c.goal.y - c.start.y);
        // Scales the way from start to goal down to one cell. Turned right, (6, 8) becomes (8,
        // -6), and with k = 0.1 the cell beside the start lies at (0.8, -0.6) from it.
        const float k = c.cellSize / length;
        const Vec3 right = search.CalculateNodePosition(search.GetNodeAt(1, 0));
        EXPECT_NEAR(right.x - c.start.x, (c.goal.y - c.start.y) * k, 1e-4f);
        EXPECT_NEAR(right.y - c.start.y, -(c.goal.x - c.start.x) * k, 1e-4f);

        // Only the start cell is open, at the start's own position.
        ASSERT_EQ(search.GetOpenList().Count(), 1u);
        const CGridSearchNode* start = search.GetOpenList().Top().m_node;
        EXPECT_EQ(start, search.GetNodeAt(0, 0));
        EXPECT_EQ(start->m_heuristic, float(c.goalColumn));
        EXPECT_EQ(search.CalculateNodePosition(start).z, c.start.z);
    }
}

TEST(GridSearch, PushOnHeapOpensTheCellAndKeepsTheSmallestKeyOnTop)
{
    CGridSearch search(100, 0.0f);
    CGridSearchNode* a = search.GetNode(0, 0);
    CGridSearchNode* b = search.GetNode(1, 0);
    CGridSearchNode* c = search.GetNode(2, 0);
    // The key is the cost plus the heuristic: 5 for a, then 3 for b, which therefore takes the
    // top.
    search.PushOnHeap(a, 2.0f, 3.0f, nullptr);
    search.PushOnHeap(b, 1.0f, 2.0f, a);
    EXPECT_EQ(search.GetOpenList().Top().m_node, b);
    // An equal key rises above the entry already there.
    search.PushOnHeap(c, 0.0f, 3.0f, b);
    EXPECT_EQ(search.GetOpenList().Top().m_node, c);
    EXPECT_EQ(search.GetOpenList().Top().m_key, 3.0f);

    EXPECT_NE(c->m_visited, 0u);
    EXPECT_EQ(c->m_cost, 0.0f);
    EXPECT_EQ(c->m_heuristic, 3.0f);
    EXPECT_EQ(c->m_parent, b);
    const TDynArray<CGridSearchNode*>& touched = search.GetTouchedNodes();
    // The list keeps the order of pushing, not the order of the heap.
    ASSERT_EQ(touched.Count(), 3u);
    EXPECT_EQ(touched[0], a);
    EXPECT_EQ(touched[1], b);
    EXPECT_EQ(touched[2], c);
}

TEST(GridSearch, BorderCellsOfferNoNeighbourPastTheBorder)
{
    SGridSearchWorld world(GridSearchRamp());
    CGridSearch search(100, 0.0f);
    GridSearchRequest(search, {15.0f, 20.0f, 1.5f}, {25.0f, 20.0f, 2.5f});
    search.InitializeSearch();

    struct SCase
    {
        int row;
        int column;
        uint8_t border;
        std::vector<std::pair<int, int>> neighbours; // grid row, column, in order
    };
    // Each edge has its own bit and a corner has two: 0x2 for the first column and 0x8 for the
    // last row give 0xA where they meet. Neighbours come as next column, previous column, previous
    // row, next row, and those past an edge are left out.
    const SCase cases[] = {
        {15, 10, 0, {{15, 11}, {15, 9}, {14, 10}, {16, 10}}},
        {15, 0, 0x2, {{15, 1}, {14, 0}, {16, 0}}},    // first column
        {30, 10, 0x8, {{30, 11}, {30, 9}, {29, 10}}}, // last row
        {0, 39, 0x5, {{0, 38}, {1, 39}}},             // first row, last column
        {30, 0, 0xA, {{30, 1}, {29, 0}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.row * 100 + c.column);
        CGridSearchNode* cell = search.GetNode(c.row, c.column);
        EXPECT_EQ(cell->m_border, c.border);
        // No search has reached this cell, so its ground height is set by hand before its
        // neighbours are asked for. GetSuccessors then fills in theirs, which is checked below.
        cell->m_height = GridSearchRampHeight(search.CalculateNodePosition(cell).x);
        std::vector<CGridSearchNode*> expected;
        for (auto [row, column] : c.neighbours)
            expected.push_back(search.GetNode(row, column));
        const std::vector<CGridSearchNode*> found = GridSearchSuccessors(search, cell);
        EXPECT_EQ(found, expected);
        for (const CGridSearchNode* next : found)
            EXPECT_NEAR(next->m_height, GridSearchRampHeight(search.CalculateNodePosition(next).x), 1e-4f);
    }

    // A pushed cell is no longer offered.
    CGridSearchNode* centre = search.GetNode(15, 10);
    search.PushOnHeap(search.GetNode(15, 11), 1.0f, 9.0f, centre);
    EXPECT_EQ(GridSearchSuccessors(search, centre).size(), 3u);
}

TEST(GridSearch, BudgetStopsTheSearch)
{
    SGridSearchWorld world(GridSearchRamp());
    CGridSearch search(3, 0.0f);
    GridSearchRequest(search, {15.0f, 20.0f, 1.5f}, {25.0f, 20.0f, 2.5f});
    search.InitializeSearch();
    CPathfindData data;
    EXPECT_FALSE(search.PerformAstar(data));
    // The count passes the budget of 3 because the start's four neighbours are taken together. The
    // search stops after a whole cell, not in the middle of one.
    EXPECT_EQ(search.GetSuccessorCount(), 4u);
    search.ApplyResults();
    EXPECT_TRUE(data.m_path.Empty());
}

TEST(GridSearch, ReachesTheGoalCellOnOpenGround)
{
    struct SCase
    {
        float tolerance;
        int resultColumn;
    };
    // With cells of 1, a tolerance of 3.5 gives three goal steps, so the search may stop at column
    // 10 - 3 = 7.
    const SCase cases[] = {{0.0f, 10}, {3.5f, 7}};
    SGridSearchWorld world(GridSearchRamp());
    CGridSearch search(1000, 0.0f);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.tolerance);
        GridSearchRequest(search, {15.0f, 20.0f, 1.5f}, {25.0f, 20.0f, 2.5f}, c.tolerance);
        search.InitializeSearch();
        CPathfindData data;
        ASSERT_TRUE(search.PerformAstar(data));
        EXPECT_EQ(search.GetResultRow(), 0);
        EXPECT_EQ(search.GetResultColumn(), c.resultColumn);
        // Each step costs one cell.
        EXPECT_EQ(search.GetNodeAt(0, c.resultColumn)->m_cost, float(c.resultColumn));

        // Straight along the way, one point per cell, on the ground.
        search.ApplyResults();
        // The path includes the start cell, so it has one point more than there are steps: 11 for
        // the full way and 8 with the tolerance.
        ASSERT_EQ(data.m_path.Count(), uint32_t(c.resultColumn + 1));
        for (uint32_t i = 0; i < data.m_path.Count(); ++i)
        {
            EXPECT_NEAR(data.m_path[i].x, 15.0f + float(i), 1e-4f);
            EXPECT_NEAR(data.m_path[i].y, 20.0f, 1e-4f);
            EXPECT_NEAR(data.m_path[i].z, GridSearchRampHeight(data.m_path[i].x), 1e-4f);
        }
        EXPECT_EQ(data.m_currentWaypoint, 0u);

        // Clearing leaves nothing for the next search.
        search.ClearAfterSearch();
        EXPECT_TRUE(search.GetTouchedNodes().Empty());
        EXPECT_TRUE(search.GetOpenList().Empty());
        EXPECT_EQ(search.GetSuccessorCount(), 0u);
        // Every cell is looked at, not just the touched ones. A cell left visited would not be
        // offered as a neighbour in the next round, which uses the same search object.
        for (int row = 0; row < CGridSearch::ROWS; ++row)
            for (int column = 0; column < CGridSearch::COLUMNS; ++column)
                ASSERT_EQ(search.GetNode(row, column)->m_visited, 0u);
    }
}

TEST(GridSearch, GoalAtTheStartIsFoundAtOnce)
{
    SGridSearchWorld world(GridSearchRamp());
    // With a budget of 0 no neighbour may be explored, so the result has to be the start cell
    // itself. The path is then that one cell, at x = 15 and not at the goal's 15.1.
    CGridSearch search(0, 0.0f);
    GridSearchRequest(search, {15.0f, 20.0f, 1.5f}, {15.1f, 20.0f, 1.5f});
    search.InitializeSearch();
    CPathfindData data;
    ASSERT_TRUE(search.PerformAstar(data));
    search.ApplyResults();
    ASSERT_EQ(data.m_path.Count(), 1u);
    EXPECT_NEAR(data.m_path[0].x, 15.0f, 1e-5f);
}

TEST(GridSearch, BlockedLineIsWalkedAroundWhenThereIsRoom)
{
    // A hole of 2 × 2 at x 20..22 across the straight way at y = 19: in a
    // wide plane there is room beside it, in a corridor of width 2 there is
    // none.
    struct SCase
    {
        const char* name;
        NavmeshWriter::SShape shape;
        float y;
        bool found;
    };
    const SCase cases[] = {
        {"wide", NavmeshWriter::MakePlaneWithHole(25, 20, 2.0f, 0.0f, 10, 9), 19.0f, true},
        {"corridor", NavmeshWriter::MakePlaneWithHole(25, 1, 2.0f, 0.0f, 10, 0), 1.0f, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SGridSearchWorld world(c.shape);
        // The grid has 31 x 40 = 1240 cells with at most four neighbours each, 4960 in all. The
        // budget cannot run out, so the corridor fails only because the way is closed.
        CGridSearch search(5000, 0.0f);
        GridSearchRequest(search, {15.0f, c.y, 0.0f}, {25.0f, c.y, 0.0f});
        search.InitializeSearch();
        CPathfindData data;
        ASSERT_EQ(search.PerformAstar(data), c.found);
        search.ApplyResults();
        if (!c.found)
        {
            EXPECT_TRUE(data.m_path.Empty());
            continue;
        }
        EXPECT_EQ(search.GetResultRow(), 0);
        EXPECT_EQ(search.GetResultColumn(), 10);
        // Ten cells forward, two out and two back. The hole spans y = 18 to 20, so one row to the
        // side still runs along its edge and only the second row leaves room for the radius of
        // 0.3.
        EXPECT_EQ(search.GetNodeAt(0, 10)->m_cost, 14.0f);
        // Comes before the access to the last point, because Count() - 1 would wrap around on an
        // empty path.
        ASSERT_GE(data.m_path.Count(), 2u);
        EXPECT_NEAR(data.m_path[data.m_path.Count() - 1].x, 25.0f, 1e-4f);
        bool leftTheLine = false;
        for (uint32_t i = 1; i < data.m_path.Count(); ++i)
        {
            leftTheLine |= std::fabs(data.m_path[i].y - c.y) > 0.5f;
            EXPECT_TRUE(search.TestLine(data.m_path[i - 1], data.m_path[i])) << i;
        }
        EXPECT_TRUE(leftTheLine);
        // The detour is as short as the grid allows: two rows out and back.
        EXPECT_EQ(data.m_path.Count(), 10u + 4u + 1u);
    }
}
