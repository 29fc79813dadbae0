#pragma once
// CSearchEngine: the traversals of one waypoint graph. FindPath is the A*
// search for a path between two nodes; PaintColor floods a connected
// component with the start node's colour; ConsistencyCheck finds which of a
// list of target nodes can still be reached from a start node. Every graph
// owns one engine.
//
// The working data of a traversal lives in the graph's nodes (the embedded
// CSearchNode and the visited and target marks), validated by the engine's
// search number, so nothing is cleared between searches. The open list is a
// binary min-heap on f that is reused and empty between traversals.
//
// A traversal follows a link only when its flags carry every required bit and
// no forbidden bit, and only from a node whose own list holds it (a one-sided
// link is followed from its first node only).
//
// Failure: FindPath and ConsistencyCheck return false when the goal or a
// target cannot be reached (and for a null start or goal), and as soon as
// they meet a loop of negative cost (a link cost or path marking below 0),
// which would otherwise keep lowering the costs around it for ever; steps
// of 0 or more never end a traversal early. Threads: main thread only, one
// traversal at a time per graph.

#include "core/base/DynArray.h"
#include "core/base/Heap.h"
#include "core/math/Vector.h"
#include "src/pathlib/PathNode.h"

#include <cstdint>

namespace PathLib
{

class CNavigationGraph;

using TPathNodeList = TDynArray<CPathNode*>;

// The request and result of FindPath.
struct CSearchData
{
    CPathNode* m_start = nullptr;
    uint32_t m_requiredFlags = 0;
    uint32_t m_forbiddenFlags = 0;
    CPathNode* m_goal = nullptr;
    // Filled by the caller; the search does not read it.
    Vec3 m_goalPosition{0.0f, 0.0f, 0.0f};
    // The found path, start first, goal last.
    TPathNodeList m_path;
};

// The request and result of ConsistencyCheck. Built from a list of nodes;
// Init makes the last of them the start.
struct CConsistencyCheckData
{
    CConsistencyCheckData() = default;
    explicit CConsistencyCheckData(const TPathNodeList& nodes)
        : m_targets(nodes)
    {
    }

    // The last target becomes the start and the first reached node.
    void Init();

    CPathNode* m_start = nullptr;
    uint32_t m_requiredFlags = LF_CLEAR;
    uint32_t m_forbiddenFlags = LF_MARKED_FOR_DELETION | LF_BLOCKED | LF_RESERVED_METALINK;
    // The start, then the targets in the order they were reached.
    TPathNodeList m_reached;
    // The targets not reached yet.
    TPathNodeList m_targets;
    // Reference point of the planar distance estimate; it only changes the
    // order of expansion, not which targets are reached.
    Vec2 m_referencePoint{0.0f, 0.0f};
};

// The request of PaintColor.
struct CBrowseData
{
    CPathNode* m_start = nullptr;
    uint32_t m_requiredFlags = 0;
    uint32_t m_forbiddenFlags = 0;
};

class CSearchEngine
{
public:
    // Open-list order: smallest f first.
    struct CSearchNodeCompare
    {
        bool operator()(const CSearchNode* a, const CSearchNode* b) const { return a->m_f < b->m_f; }
    };
    using TOpenList = THeap<CSearchNode*, CSearchNodeCompare, DefaultAllocator>;

    explicit CSearchEngine(CNavigationGraph* graph)
        : m_graph(graph)
    {
    }
    CSearchEngine(const CSearchEngine&) = delete;
    CSearchEngine& operator=(const CSearchEngine&) = delete;

    // A* from data's start to its goal over the links data's flags let
    // through; cost is link cost plus path marking, the estimate the 3D
    // distance to the goal. On success data's path holds the nodes from start
    // to goal (one node when they are the same).
    bool FindPath(CSearchData& data);
    // Gives every node reachable from the start the start's colour.
    void PaintColor(CBrowseData& data);
    // Runs data.Init(), then searches from the start until every target is
    // reached (true) or the component is exhausted (false); the reached
    // targets move from data's targets to its reached list.
    bool ConsistencyCheck(CConsistencyCheckData& data);
    // PaintColor from each node in turn over clear, unblocked links.
    void RegainConsistancyCheck(const TPathNodeList& nodes);

    CNavigationGraph* GetGraph() const { return m_graph; }
    uint32_t GetSearchNumber() const { return m_searchNumber; }
    const TOpenList& GetOpenList() const { return m_openList; }

private:
    // Relaxes every link of current that passes the filter; the estimate is
    // the distance to the goal (FindPath) or to the reference point in X and
    // Y (ConsistencyCheck). False, with the relaxation left undone, when a
    // cheaper route would lead back to an ancestor of current: a loop of
    // negative cost, which ends the traversal as one that found nothing.
    template <class TEstimate>
    bool Expand(CPathNode* current, uint32_t required, uint32_t forbidden, const TEstimate& estimate);
    // Starts a traversal at start: no parent, g and f 0, visited now.
    void OpenStart(CPathNode* start);

    CNavigationGraph* m_graph = nullptr;
    TOpenList m_openList;
    uint32_t m_searchNumber = 0;
    // Whether the running traversal has met a step below 0 (only then can a
    // loop of negative cost form).
    bool m_negativeStepSeen = false;
};

} // namespace PathLib
