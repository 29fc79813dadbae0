// The waypoint graph's A* (CSearchEngine::FindPath: open list in the nodes'
// own search data, a linear scan to find a reopened node) against a textbook
// A* over the same nodes and links (std::priority_queue with lazy deletion,
// g costs, parents and closed flags in vectors by node index), over a fixed
// list of start and goal pairs. Both follow the same links (required and
// forbidden bits), cost a link as its cost plus its path marking and estimate
// by the 3D distance to the goal; set-up checks that they agree on every
// path's cost. The counters give per search the nodes each one reached (gave
// a g) and, for the textbook one, the nodes it expanded.
//
// Then the colours: the recheck after one link's clearance changes (its two
// ends dirty, as a run-time revision leaves them) against painting the whole
// graph afresh after the same change; checked first to split the graph into
// the same regions, with the link cut and restored. The counter gives the
// nodes one recheck recolours.
//
// Each pair runs interleaved in one process (bench/support/PeerPair.h): a
// call is every start and goal pair's search, or one change of the link
// (cut and restore in turn) with its recheck or repaint.
//
// The scene: a 60 × 60 plane mesh with wall bars that force detours, its
// graph generated and improved for one agent size, some links carrying path
// marking as other agents' paths leave them.

#include "bench/support/PeerPair.h"
#include "core/math/Random.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/GenerationInput.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/SearchEngine.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <string>
#include <utility>
#include <vector>

using PathLib::CAreaDescription;
using PathLib::CNavigationGraph;
using PathLib::CPathLink;
using PathLib::CPathNode;
using PathLib::CSearchData;

namespace
{

constexpr uint32_t SEARCH_BENCH_REQUIRED = PathLib::LF_CLEAR;
constexpr uint32_t SEARCH_BENCH_FORBIDDEN =
    PathLib::LF_MARKED_FOR_DELETION | PathLib::LF_BLOCKED | PathLib::LF_RESERVED_METALINK;
constexpr int SEARCH_BENCH_PAIRS = 256;
constexpr uint32_t SEARCH_BENCH_CELLS = 60;
constexpr uint32_t SEARCH_BENCH_BAR_SPACING = 10;
constexpr uint32_t SEARCH_BENCH_GAP = 4;
constexpr float SEARCH_BENCH_AGENT_SIZE = 0.5f;

// The textbook search and its working arrays, sized once for the graph.
class CSearchBenchTextbook
{
public:
    explicit CSearchBenchTextbook(CNavigationGraph& graph)
        : m_graph(graph)
        , m_g(graph.GetNodeCount(), kUnreached)
        , m_parent(graph.GetNodeCount(), 0)
        , m_closed(graph.GetNodeCount(), 0)
    {
    }

    // A* from start to goal; the path (start first) goes to path, its cost to
    // cost. False when the goal cannot be reached.
    bool FindPath(CPathNode* start, CPathNode* goal, std::vector<CPathNode*>& path, float& cost)
    {
        Reset();
        const Vec3 goalPosition = goal->GetPosition();
        const uint32_t startIndex = Index(start);
        const uint32_t goalIndex = Index(goal);
        Reach(startIndex, 0.0f, startIndex);
        m_open.emplace(0.0f, startIndex);
        m_expanded = 0;
        while (!m_open.empty())
        {
            const uint32_t current = m_open.top().second;
            m_open.pop();
            if (m_closed[current])
                continue;
            m_closed[current] = 1;
            if (current == goalIndex)
            {
                ReadPath(startIndex, goalIndex, path);
                cost = m_g[goalIndex];
                m_open.Clear();
                return true;
            }
            ++m_expanded;
            CPathNode& node = m_graph.GetStaticNode(current);
            for (const CPathLink* link : node.GetLinks())
            {
                if ((link->m_flags & SEARCH_BENCH_FORBIDDEN) ||
                    (link->m_flags & SEARCH_BENCH_REQUIRED) != SEARCH_BENCH_REQUIRED)
                    continue;
                CPathNode* other = link->GetOther(&node);
                const uint32_t otherIndex = Index(other);
                if (m_closed[otherIndex])
                    continue;
                const float g = link->m_cost + link->m_pathMarking + m_g[current];
                if (g < m_g[otherIndex])
                {
                    Reach(otherIndex, g, current);
                    m_open.emplace(g + (other->GetPosition() - goalPosition).Length(), otherIndex);
                }
            }
        }
        return false;
    }

    uint32_t GetReachedCount() const { return uint32_t(m_touched.size()); }
    uint32_t GetExpandedCount() const { return m_expanded; }

private:
    static constexpr float kUnreached = std::numeric_limits<float>::infinity();
    using TEntry = std::pair<float, uint32_t>;
    // Emptied in place so that its storage is kept between searches, as the
    // engine keeps its open list's.
    struct SOpenList : std::priority_queue<TEntry, std::vector<TEntry>, std::greater<TEntry>>
    {
        void Clear() { c.clear(); }
    };

    uint32_t Index(const CPathNode* node) const { return uint32_t(node - &m_graph.GetStaticNode(0)); }

    void Reach(uint32_t index, float g, uint32_t parent)
    {
        if (m_g[index] == kUnreached)
            m_touched.push_back(index);
        m_g[index] = g;
        m_parent[index] = parent;
    }

    // Only the entries the last search wrote are put back.
    void Reset()
    {
        for (const uint32_t index : m_touched)
        {
            m_g[index] = kUnreached;
            m_closed[index] = 0;
        }
        m_touched.clear();
    }

    void ReadPath(uint32_t startIndex, uint32_t goalIndex, std::vector<CPathNode*>& path) const
    {
        path.clear();
        for (uint32_t index = goalIndex;; index = m_parent[index])
        {
            path.push_back(&m_graph.GetStaticNode(index));
            if (index == startIndex)
                break;
        }
        std::reverse(path.begin(), path.end());
    }

    CNavigationGraph& m_graph;
    std::vector<float> m_g;
    std::vector<uint32_t> m_parent;
    std::vector<uint8_t> m_closed;
    std::vector<uint32_t> m_touched;
    SOpenList m_open;
    uint32_t m_expanded = 0;
};

// A plane of square cells with wall bars (columns of missing cells), each
// leaving a gap at alternate ends, so that long paths wind around them.
bool SearchBenchIsWall(uint32_t x, uint32_t y)
{
    if (x % SEARCH_BENCH_BAR_SPACING != 0 || x == 0)
        return false;
    const bool gapAtTop = (x / SEARCH_BENCH_BAR_SPACING) % 2 == 0;
    return gapAtTop ? y < SEARCH_BENCH_CELLS - SEARCH_BENCH_GAP : y >= SEARCH_BENCH_GAP;
}

NavmeshWriter::SShape SearchBenchShape()
{
    NavmeshWriter::SShape plane = NavmeshWriter::MakePlane(SEARCH_BENCH_CELLS, SEARCH_BENCH_CELLS, 1.0f, 0.0f);
    NavmeshWriter::SShape shape;
    shape.m_vertices = plane.m_vertices;
    // Cell k holds triangles 2k and 2k + 1.
    for (uint32_t t = 0; t < plane.m_triangles.size(); ++t)
    {
        const uint32_t cell = t / 2;
        if (!SearchBenchIsWall(cell % SEARCH_BENCH_CELLS, cell / SEARCH_BENCH_CELLS))
            shape.m_triangles.push_back(plane.m_triangles[t]);
    }
    return shape;
}

struct SSearchBenchPair
{
    CPathNode* m_start;
    CPathNode* m_goal;
};

struct SSearchBenchScene
{
    CAreaDescription area;
    CNavigationGraph graph{&area, 0, 1, SEARCH_BENCH_AGENT_SIZE};
    std::vector<SSearchBenchPair> pairs;
    // Per search, over all pairs.
    double engineReached = 0.0;
    double textbookReached = 0.0;
    double textbookExpanded = 0.0;
    // Empty when both searches agree on every pair.
    std::string error;

    SSearchBenchScene()
    {
        NavmeshWriter::ApplyShape(SearchBenchShape(), area.GetNavmesh());
        PathLib::CGenerationInput input;
        input.m_graphSizes.PushBack(SEARCH_BENCH_AGENT_SIZE);
        graph.Generate(input);
        graph.Improve();
        MarkSomeLinks();
        PickPairs();
        Check();
    }

    // One link in eight, at random, carries path marking.
    void MarkSomeLinks()
    {
        TRandomMersenne rng(81);
        for (uint32_t i = 0; i < graph.GetLinkCount(); ++i)
            if (rng.IRandom(0, 7) == 0)
                graph.GetStaticLink(i).m_pathMarking = 0.5f + 2.0f * rng.Random();
    }

    // Pairs of different nodes with a path between them.
    void PickPairs()
    {
        TRandomMersenne rng(80);
        const int count = int(graph.GetNodeCount());
        int draws = 0;
        while (int(pairs.size()) < SEARCH_BENCH_PAIRS && ++draws < 100 * SEARCH_BENCH_PAIRS)
        {
            CSearchData data;
            data.m_start = &graph.GetStaticNode(uint32_t(rng.IRandom(0, count - 1)));
            data.m_goal = &graph.GetStaticNode(uint32_t(rng.IRandom(0, count - 1)));
            data.m_requiredFlags = SEARCH_BENCH_REQUIRED;
            data.m_forbiddenFlags = SEARCH_BENCH_FORBIDDEN;
            if (data.m_start != data.m_goal && graph.GetSearchEngine()->FindPath(data))
                pairs.push_back({data.m_start, data.m_goal});
        }
        if (int(pairs.size()) < SEARCH_BENCH_PAIRS)
            error = "too few connected pairs in the generated graph";
    }

    // Runs both searches once per pair: same reachability, same cost, and
    // the counts of reached and expanded nodes.
    void Check()
    {
        if (!error.empty())
            return;
        CSearchBenchTextbook textbook(graph);
        std::vector<CPathNode*> path;
        PathLib::CSearchEngine& engine = *graph.GetSearchEngine();
        uint64_t reached = 0, bookReached = 0, bookExpanded = 0;
        for (const SSearchBenchPair& pair : pairs)
        {
            CSearchData data;
            data.m_start = pair.m_start;
            data.m_goal = pair.m_goal;
            data.m_requiredFlags = SEARCH_BENCH_REQUIRED;
            data.m_forbiddenFlags = SEARCH_BENCH_FORBIDDEN;
            const bool found = engine.FindPath(data);
            for (uint32_t i = 0; i < graph.GetNodeCount(); ++i)
                reached += graph.GetStaticNode(i).m_visitedMark == engine.GetSearchNumber();
            float cost = 0.0f;
            const bool bookFound = textbook.FindPath(pair.m_start, pair.m_goal, path, cost);
            bookReached += textbook.GetReachedCount();
            bookExpanded += textbook.GetExpandedCount();
            if (found != bookFound)
            {
                error = "the searches disagree on whether a goal can be reached";
                return;
            }
            if (!found)
                continue;
            const float engineCost = pair.m_goal->m_g;
            if (std::fabs(engineCost - cost) > 1e-4f * std::max(1.0f, cost) || data.m_path[0] != pair.m_start ||
                data.m_path.Back() != pair.m_goal || path.front() != pair.m_start || path.back() != pair.m_goal)
            {
                error = "the searches disagree on a path: cost " + std::to_string(engineCost) + " against " +
                        std::to_string(cost);
                return;
            }
        }
        engineReached = double(reached) / double(pairs.size());
        textbookReached = double(bookReached) / double(pairs.size());
        textbookExpanded = double(bookExpanded) / double(pairs.size());
    }
};

SSearchBenchScene& SearchBenchScene()
{
    static SSearchBenchScene scene;
    return scene;
}

} // namespace

static void BM_GraphAStarVsTextbook(benchmark::State& state)
{
    SSearchBenchScene& scene = SearchBenchScene();
    if (!PeerPair::SameResult(state, scene.error.empty(), scene.error))
        return;
    PathLib::CSearchEngine& engine = *scene.graph.GetSearchEngine();
    CSearchData data;
    data.m_requiredFlags = SEARCH_BENCH_REQUIRED;
    data.m_forbiddenFlags = SEARCH_BENCH_FORBIDDEN;
    CSearchBenchTextbook textbook(scene.graph);
    std::vector<CPathNode*> path;
    float cost = 0.0f;
    PeerPair::Run(
        state,
        [&]
        {
            for (const SSearchBenchPair& pair : scene.pairs)
            {
                data.m_start = pair.m_start;
                data.m_goal = pair.m_goal;
                benchmark::DoNotOptimize(engine.FindPath(data));
                benchmark::DoNotOptimize(data.m_path.Count());
            }
        },
        [&]
        {
            for (const SSearchBenchPair& pair : scene.pairs)
            {
                benchmark::DoNotOptimize(textbook.FindPath(pair.m_start, pair.m_goal, path, cost));
                benchmark::DoNotOptimize(path.size());
            }
        });
    const double searches = double(scene.pairs.size());
    state.counters["subject_search_us"] = state.counters["subject_us"] / searches;
    state.counters["peer_search_us"] = state.counters["peer_us"] / searches;
    state.counters["subject_reached"] = scene.engineReached;
    state.counters["peer_reached"] = scene.textbookReached;
    state.counters["peer_expanded"] = scene.textbookExpanded;
    state.counters["nodes"] = double(scene.graph.GetNodeCount());
}
BENCHMARK(BM_GraphAStarVsTextbook)->Unit(benchmark::kMillisecond)->MinTime(3.0);

namespace
{

constexpr uint32_t RECHECK_BENCH_USABLE_MASK = 0x8D;

bool RecheckBenchUsable(const CPathNode* node)
{
    return (node->m_flags & RECHECK_BENCH_USABLE_MASK) == PathLib::NF_CLEAR;
}

// Forgets every colour, as on a graph that was never painted.
void RecheckBenchUnpaint(CNavigationGraph& graph)
{
    graph.m_painted = false;
    graph.m_lastColour = 1;
    for (uint32_t i = 0; i < graph.GetNodeCount(); ++i)
        graph.GetStaticNode(i).m_colour = 0;
}

// The colouring's link nearest the middle of the plane with usable ends.
CPathLink* RecheckBenchLink(CNavigationGraph& graph)
{
    const Vec3 middle(SEARCH_BENCH_CELLS * 0.5f + 5.0f, SEARCH_BENCH_CELLS * 0.5f, 0.0f);
    CPathLink* best = nullptr;
    float bestSquared = kFloatMax;
    for (uint32_t i = 0; i < graph.GetLinkCount(); ++i)
    {
        CPathLink& link = graph.GetStaticLink(i);
        if ((link.m_flags & SEARCH_BENCH_FORBIDDEN) || !(link.m_flags & PathLib::LF_CLEAR) ||
            !RecheckBenchUsable(link.m_nodeA) || !RecheckBenchUsable(link.m_nodeB))
            continue;
        const float d2 = (link.m_nodeA->GetPosition() - middle).LengthSq();
        if (d2 < bestSquared)
        {
            best = &link;
            bestSquared = d2;
        }
    }
    return best;
}

// What one run-time revision of the link does: its clear bit flips and both
// ends enter the dirty set.
void RecheckBenchToggle(CNavigationGraph& graph, CPathLink* link)
{
    link->m_flags ^= PathLib::LF_CLEAR;
    graph.AddDirtyNode(link->m_nodeA);
    graph.AddDirtyNode(link->m_nodeB);
}

// The nodes whose colour one cut of the link and its recheck change.
uint32_t RecheckBenchRecoloured(CNavigationGraph& graph, CPathLink* link)
{
    std::vector<int16_t> before(graph.GetNodeCount());
    for (uint32_t i = 0; i < graph.GetNodeCount(); ++i)
        before[i] = graph.GetStaticNode(i).m_colour;
    RecheckBenchToggle(graph, link);
    graph.RecheckConsistency();
    uint32_t changed = 0;
    for (uint32_t i = 0; i < graph.GetNodeCount(); ++i)
        changed += graph.GetStaticNode(i).m_colour != before[i];
    RecheckBenchToggle(graph, link);
    graph.RecheckConsistency();
    return changed;
}

} // namespace

namespace
{
// The graph's regions: for each node the first node of its colour (the
// colours' numbers left out), or -1 for a node without colour.
std::vector<int32_t> RecheckBenchRegions(CNavigationGraph& graph)
{
    std::vector<int32_t> regions(graph.GetNodeCount());
    std::vector<int32_t> firstOf(size_t(1) << 16, -1);
    for (uint32_t i = 0; i < graph.GetNodeCount(); ++i)
    {
        const int16_t colour = graph.GetStaticNode(i).m_colour;
        if (colour == 0)
        {
            regions[i] = -1;
            continue;
        }
        int32_t& first = firstOf[uint16_t(colour)];
        if (first < 0)
            first = int32_t(i);
        regions[i] = first;
    }
    return regions;
}

void RecheckBenchRepaint(CNavigationGraph& graph)
{
    RecheckBenchUnpaint(graph);
    graph.PaintGraph();
}

// The recheck and the repaint split the graph alike after the link's cut
// and after its restoring.
bool RecheckBenchSameRegions(CNavigationGraph& graph, CPathLink* link)
{
    for (int change = 0; change < 2; ++change)
    {
        RecheckBenchToggle(graph, link);
        graph.RecheckConsistency();
        const std::vector<int32_t> rechecked = RecheckBenchRegions(graph);
        RecheckBenchRepaint(graph);
        if (rechecked != RecheckBenchRegions(graph))
            return false;
    }
    return true;
}
} // namespace

// One link's clear bit flips (cut and restored in turn), the colours
// rechecked from its two ends, against the same flip and the whole graph
// painted afresh. Colours are 16-bit and every recheck takes new ones: the
// repaints, one block in two, start them over.
static void BM_RecheckAfterLinkChangeVsRepaint(benchmark::State& state)
{
    SSearchBenchScene& scene = SearchBenchScene();
    CNavigationGraph& graph = scene.graph;
    CPathLink* link = scene.error.empty() ? RecheckBenchLink(graph) : nullptr;
    if (!link)
    {
        state.SkipWithError(scene.error.empty() ? "no link to change" : scene.error.c_str());
        return;
    }
    RecheckBenchRepaint(graph);
    const uint32_t recoloured = RecheckBenchRecoloured(graph, link);
    if (!PeerPair::SameResult(state, RecheckBenchSameRegions(graph, link),
                              "the recheck and the repaint split the graph differently"))
        return;
    PeerPair::Run(
        state,
        [&]
        {
            RecheckBenchToggle(graph, link);
            graph.RecheckConsistency();
        },
        [&]
        {
            link->m_flags ^= PathLib::LF_CLEAR;
            RecheckBenchRepaint(graph);
        },
        64);
    if (!(link->m_flags & PathLib::LF_CLEAR))
    {
        RecheckBenchToggle(graph, link);
        graph.RecheckConsistency();
    }
    state.counters["recoloured"] = double(recoloured);
    state.counters["nodes"] = double(graph.GetNodeCount());
}
BENCHMARK(BM_RecheckAfterLinkChangeVsRepaint)->Unit(benchmark::kMicrosecond);
