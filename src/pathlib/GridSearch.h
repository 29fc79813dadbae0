#pragma once
// CGridSearch: a small budgeted A* over a fixed grid of 31 rows × 40 columns
// laid out along the direction from a start to a goal, for finding a way
// through free space where the waypoint graph is too coarse. The start is
// cell (0, 0); the goal lies n cells ahead on row 0, n = the rounded
// horizontal distance, at most 15, so the cell size is about 1 for short
// distances and a fifteenth of the distance for long ones. A cell takes its
// height from the navigation mesh as seen from the cell it is reached from;
// neighbouring cells are linked when the area's line test of the clearance
// radius passes. Each step costs one cell; the estimate is the number of
// cells to the goal cell across rows and columns.
//
// Use: set the start, goal, tolerance, radius and agent id, InitializeSearch,
// PerformAstar, ApplyResults on success, then ClearAfterSearch before the
// next search. The grid is allocated once; between searches only the cells a
// search touched are reset.
//
// Failure: PerformAstar returns false when the open cells run out or the
// successors found pass the budget; ApplyResults then does nothing. The
// mesh and line tests go through GPathfindManager's area. Threads: main
// thread only.

#include "core/base/DynArray.h"
#include "core/base/Heap.h"
#include "core/base/StaticArray.h"
#include "core/math/Vector.h"

#include <cstdint>

namespace PathLib
{

class CPathfindData;

// One cell of the grid.
struct CGridSearchNode
{
    enum EBorder : uint8_t
    {
        BORDER_LAST_COLUMN = 0x1,
        BORDER_FIRST_COLUMN = 0x2,
        BORDER_FIRST_ROW = 0x4,
        BORDER_LAST_ROW = 0x8,
    };

    uint32_t m_visited = 0; // non-zero once the cell was pushed
    int16_t m_row = 0;      // row − 15, across the start-to-goal direction
    int16_t m_column = 0;   // column − 10, along the start-to-goal direction
    float m_height = 0.0f;
    float m_cost = 0.0f;
    float m_heuristic = 0.0f;
    CGridSearchNode* m_parent = nullptr;
    uint8_t m_border = 0;
};

class CGridSearch
{
public:
    static constexpr uint16_t ROWS = 31;
    static constexpr uint16_t COLUMNS = 40;
    static constexpr uint16_t ROW_OFFSET = 15;
    static constexpr uint16_t COLUMN_OFFSET = 10;
    // The farthest the goal cell lies ahead of the start.
    static constexpr int MAX_GOAL_COLUMN = 15;
    // Line test flags: the creature test too.
    static constexpr unsigned TEST_FLAGS = 0x2;

    struct CHeapElement
    {
        float m_key;
        CGridSearchNode* m_node;
    };
    // Smaller key first.
    struct CompareNodes
    {
        bool operator()(const CHeapElement& a, const CHeapElement& b) const { return a.m_key < b.m_key; }
    };

    CGridSearch(unsigned budget, float value);
    ~CGridSearch();
    CGridSearch(const CGridSearch&) = delete;
    CGridSearch& operator=(const CGridSearch&) = delete;

    // Lays the grid along start → goal and pushes the start cell.
    void InitializeSearch();
    // Runs the search; true when a cell within the goal steps of the goal
    // cell was taken from the heap (its coordinates become the result).
    bool PerformAstar(CPathfindData& data);
    // After a successful search: replaces the path of the data given to
    // PerformAstar with the cell positions from the start to the result cell.
    void ApplyResults();
    // Resets the touched cells, the heap and the successor count.
    void ClearAfterSearch();

    // The open, reachable neighbours of cell (heights stored), in the order
    // next column, previous column, previous row, next row.
    void GetSuccessors(CGridSearchNode* cell, TStaticArray<CGridSearchNode*, 4>& out);
    void PushOnHeap(CGridSearchNode* cell, float cost, float heuristic, CGridSearchNode* parent);

    // The cell's world position: placed from the start along the two axes,
    // at the cell's height.
    Vec3 CalculateNodePosition(const CGridSearchNode* cell) const;
    // The area's line test with the clearance radius, the creature test
    // ignoring the search's own agent.
    bool TestLine(const Vec3& from, const Vec3& to);

    // The cell at grid row and column (0-based), or null outside the grid.
    CGridSearchNode* GetNode(int row, int column);
    CGridSearchNode* GetNodeAt(int rowCoordinate, int columnCoordinate)
    {
        return GetNode(rowCoordinate + ROW_OFFSET, columnCoordinate + COLUMN_OFFSET);
    }
    // Cells to go from cell to the goal cell across rows and columns.
    int GoalDistance(const CGridSearchNode* cell) const;

    float GetCellSize() const { return m_cellSize; }
    int GetGoalColumn() const { return m_goalColumn; }
    int16_t GetGoalSteps() const { return m_goalSteps; }
    int16_t GetResultRow() const { return m_resultRow; }
    int16_t GetResultColumn() const { return m_resultColumn; }
    uint32_t GetSuccessorCount() const { return m_successorCount; }
    const TDynArray<CGridSearchNode*>& GetTouchedNodes() const { return m_touched; }
    const THeap<CHeapElement, CompareNodes>& GetOpenList() const { return m_heap; }

    // --- The request, set by the caller before InitializeSearch ---
    Vec3 m_goal{0.0f, 0.0f, 0.0f};
    Vec3 m_start{0.0f, 0.0f, 0.0f};
    float m_goalTolerance = 0.0f;
    float m_radius = 0.0f;
    uint32_t m_agentId = 0xFFFFFFFF;

private:
    uint32_t m_budget;
    [[maybe_unused]] float m_value; // kept as given
    Vec3 m_currentPosition{0.0f, 0.0f, 0.0f};
    Vec2 m_rowAxis{0.0f, 0.0f};
    Vec2 m_columnAxis{0.0f, 0.0f};
    int16_t m_goalSteps = 0;
    THeap<CHeapElement, CompareNodes> m_heap;
    int16_t m_resultRow = 0;
    int16_t m_resultColumn = 0;
    TDynArray<CGridSearchNode*> m_touched;
    uint32_t m_successorCount = 0;
    CGridSearchNode* m_nodes;
    [[maybe_unused]] uint16_t m_rows = ROWS;
    [[maybe_unused]] uint16_t m_columns = COLUMNS;
    [[maybe_unused]] uint16_t m_rowOffset = ROW_OFFSET;
    [[maybe_unused]] uint16_t m_columnOffset = COLUMN_OFFSET;
    [[maybe_unused]] uint32_t m_limit = 20; // kept as set

    float m_cellSize = 0.0f;
    int m_goalColumn = 0;
    // The path data of the last successful search, for ApplyResults.
    CPathfindData* m_resultData = nullptr;
};

} // namespace PathLib
