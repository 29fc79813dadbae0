// The grid search: cells are pushed once (the visited marker) and leave the
// heap when expanded; the successor count of one search is checked against
// the budget after every expansion. Only the cells on the touched list carry
// search state, so clearing after a search visits no other cell.

#include "src/pathlib/GridSearch.h"

#include "src/pathlib/Navmesh.h"
#include "src/pathlib/PathfindData.h"
#include "src/pathlib/PathfindManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace PathLib
{

// Searches a grid laid from the start towards the goal with A*, testing each step against the
// navigation mesh. The nodes are allocated once here and reused by later searches.
// InitializeSearch fits the grid to one start and goal and pushes the start cell, PerformAstar
// expands cells until one is near enough to the goal, and ApplyResults writes the path.
// ClearAfterSearch must come last, since it forgets the result, and must run before the next
// InitializeSearch, which empties neither the heap nor the visited markers.
CGridSearch::CGridSearch(unsigned budget, float value)
    : m_budget(budget)
    , m_value(value)
    , m_nodes(new CGridSearchNode[uint32_t(ROWS) * COLUMNS])
{
    for (int row = 0; row < ROWS; ++row)
    {
        for (int column = 0; column < COLUMNS; ++column)
        {
            CGridSearchNode& cell = m_nodes[row * COLUMNS + column];
            // Stored coordinates are relative to the start cell, so they can be negative; the
            // array index is not.
            cell.m_row = int16_t(row - ROW_OFFSET);
            cell.m_column = int16_t(column - COLUMN_OFFSET);
            uint8_t border = 0;
            if (column == COLUMNS - 1)
                border |= CGridSearchNode::BORDER_LAST_COLUMN;
            if (column == 0)
                border |= CGridSearchNode::BORDER_FIRST_COLUMN;
            if (row == 0)
                border |= CGridSearchNode::BORDER_FIRST_ROW;
            if (row == ROWS - 1)
                border |= CGridSearchNode::BORDER_LAST_ROW;
            cell.m_border = border;
        }
    }
}

CGridSearch::~CGridSearch() { delete[] m_nodes; }

CGridSearchNode* CGridSearch::GetNode(int row, int column)
{
    if (row < 0 || row >= ROWS || column < 0 || column >= COLUMNS)
        return nullptr;
    return &m_nodes[row * COLUMNS + column];
}

// Each step moves one row or column and costs 1, and the goal lies on row 0, so this count never
// exceeds the steps left to the goal cell.
int CGridSearch::GoalDistance(const CGridSearchNode* cell) const
{
    return std::abs(int(cell->m_row)) + std::abs(m_goalColumn - int(cell->m_column));
}

void CGridSearch::InitializeSearch()
{
    m_currentPosition = m_start;
    m_resultData = nullptr;

    const float dx = m_goal.x - m_start.x;
    const float dy = m_goal.y - m_start.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Rounds to whole cells so that the goal falls on a cell centre: a length of 10.4 gives 10
    // cells of 1.04. Beyond MAX_GOAL_COLUMN the cells grow instead of the column count.
    const int n = std::min(int(length + 0.5f), MAX_GOAL_COLUMN);
    if (n > 0)
    {
        m_cellSize = length / float(n);
        const float k = m_cellSize / length;
        // Both axes are one cell long, so positions need no further scaling by the cell size.
        m_columnAxis = Vec2(dx * k, dy * k);
        m_rowAxis = Vec2(dy * k, -dx * k);
    }
    else
    {
        // The goal lies within the start cell: any unit layout will do.
        m_cellSize = 1.0f;
        m_columnAxis = Vec2(1.0f, 0.0f);
        m_rowAxis = Vec2(0.0f, -1.0f);
    }
    m_goalColumn = n;
    // Whole steps, rounded down: a tolerance of 2.5 with cells of 1.04 gives 2. The clamp keeps
    // the value within int16_t.
    m_goalSteps = int16_t(std::clamp(m_goalTolerance / m_cellSize, 0.0f, 32767.0f));

    CGridSearchNode* start = GetNodeAt(0, 0);
    start->m_height = m_start.z;
    PushOnHeap(start, 0.0f, float(GoalDistance(start)), nullptr);
}

Vec3 CGridSearch::CalculateNodePosition(const CGridSearchNode* cell) const
{
    const float row = float(cell->m_row);
    const float column = float(cell->m_column);
    return Vec3(m_start.x + row * m_rowAxis.x + column * m_columnAxis.x,
                m_start.y + row * m_rowAxis.y + column * m_columnAxis.y, cell->m_height);
}

bool CGridSearch::TestLine(const Vec3& from, const Vec3& to)
{
    return GPathfindManager.TestLine(from, to, m_radius, TEST_FLAGS, m_agentId);
}

void CGridSearch::PushOnHeap(CGridSearchNode* cell, float cost, float heuristic, CGridSearchNode* parent)
{
    // Marked on pushing, not on expansion, so a cell keeps its first cost and parent and is never
    // in the heap twice.
    cell->m_visited = 1;
    cell->m_cost = cost;
    cell->m_heuristic = heuristic;
    cell->m_parent = parent;
    m_heap.PushHeap(CHeapElement{cost + heuristic, cell});
    m_touched.PushBack(cell);
}

void CGridSearch::GetSuccessors(CGridSearchNode* cell, TStaticArray<CGridSearchNode*, 4>& out)
{
    out.Clear();
    const int row = cell->m_row + ROW_OFFSET;
    const int column = cell->m_column + COLUMN_OFFSET;
    CGridSearchNode* candidates[4] = {
        (cell->m_border & CGridSearchNode::BORDER_LAST_COLUMN) ? nullptr : GetNode(row, column + 1),
        (cell->m_border & CGridSearchNode::BORDER_FIRST_COLUMN) ? nullptr : GetNode(row, column - 1),
        (cell->m_border & CGridSearchNode::BORDER_FIRST_ROW) ? nullptr : GetNode(row - 1, column),
        (cell->m_border & CGridSearchNode::BORDER_LAST_ROW) ? nullptr : GetNode(row + 1, column),
    };

    CNavmesh& navmesh = GPathfindManager.GetNavmesh()->GetNavmesh();
    const Vec3 from = CalculateNodePosition(cell);
    for (CGridSearchNode* neighbour : candidates)
    {
        if (neighbour == nullptr || neighbour->m_visited != 0)
            continue;
        // Only x and y are used here; the neighbour's height may be left from an earlier test.
        const Vec3 flat = CalculateNodePosition(neighbour);
        float height = 0.0f;
        if (!navmesh.ComputeHeightFrom(Vec2(flat.x, flat.y), from, height))
            continue;
        neighbour->m_height = height;
        // A neighbour that fails stays unvisited and can still be reached from another side.
        if (TestLine(from, Vec3(flat.x, flat.y, height)))
            out.PushBack(neighbour);
    }
}

bool CGridSearch::PerformAstar(CPathfindData& data)
{
    TStaticArray<CGridSearchNode*, 4> successors;
    while (!m_heap.Empty())
    {
        CGridSearchNode* cell = m_heap.PopHeap().m_node;
        // Tested before expanding, so a start already within tolerance gives a path of one point.
        if (GoalDistance(cell) <= m_goalSteps)
        {
            m_resultRow = cell->m_row;
            m_resultColumn = cell->m_column;
            m_resultData = &data;
            return true;
        }
        m_currentPosition = CalculateNodePosition(cell);
        GetSuccessors(cell, successors);
        m_successorCount += successors.Count();
        // Reaching the budget exactly is allowed; exceeding it ends the search with these
        // successors unpushed and no result set.
        if (m_successorCount > m_budget)
            return false;
        for (CGridSearchNode* next : successors)
            PushOnHeap(next, cell->m_cost + 1.0f, float(GoalDistance(next)), cell);
    }
    return false;
}

void CGridSearch::ApplyResults()
{
    // After a failed search the caller's path stays as it was.
    if (m_resultData == nullptr)
        return;
    TDynArray<Vec3>& path = m_resultData->m_path;
    path.Clear();
    for (const CGridSearchNode* cell = GetNodeAt(m_resultRow, m_resultColumn); cell != nullptr; cell = cell->m_parent)
        path.PushBack(CalculateNodePosition(cell));
    // Parents lead from the reached cell back to the start, so the points are collected in
    // reverse. The last point is that cell's centre, not necessarily the goal.
    std::reverse(path.begin(), path.end());
    m_resultData->m_currentWaypoint = 0;
}

void CGridSearch::ClearAfterSearch()
{
    // Resetting the marker is enough, because PushOnHeap rewrites cost, heuristic and parent.
    for (CGridSearchNode* cell : m_touched)
        cell->m_visited = 0;
    m_touched.Clear();
    m_heap.Clear();
    m_successorCount = 0;
    m_resultData = nullptr;
}

} // namespace PathLib
