// The waypoint graph's A* (CSearchEngine::FindPath: open list in the nodes'
// own search data, a linear scan to find a reopened node) against a textbook
// A* over the same nodes and links (std::priority_queue with lazy deletion,
// g costs, parents and closed flags in vectors by node index), on one large
// graph with walls that force detours, over a fixed list of start and goal
// pairs. Both follow the same links (required and forbidden bits), cost a
// link as its cost plus its path marking and estimate by the 3D distance to
// the goal; set-up checks that they agree on every path's cost. The counters
// give per search the nodes each one reached (given a g) and, for the
// textbook one, the nodes it expanded.

#include "core/math/Random.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/SearchEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <string>
#include <utility>
#include <vector>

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
constexpr int SEARCH_BENCH_GRID = 90;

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
                if ((link->m_flags & SEARCH_BENCH_FORBIDDEN) || (link->m_flags & SEARCH_BENCH_REQUIRED) != SEARCH_BENCH_REQUIRED)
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

// A square grid of nodes one unit apart, each linked to its eight
// neighbours, with wall bars (columns without nodes) that leave a gap at
// alternate ends, so long paths wind around them.
bool SearchBenchIsWall(int x, int y)
{
    const int bar = SEARCH_BENCH_GRID / 6;
    if (x % bar != bar / 2 || x < bar / 2 || x > SEARCH_BENCH_GRID - bar)
        return false;
    const bool gapAtTop = (x / bar) % 2 == 0;
    return gapAtTop ? y < SEARCH_BENCH_GRID - 4 : y >= 4;
}

void SearchBenchBuildGrid(CNavigationGraph& graph)
{
    const int n = SEARCH_BENCH_GRID;
    graph.ReserveNodes(uint32_t(n * n));
    graph.ReserveLinks(uint32_t(n * n * 4));
    std::vector<CPathNode*> cells(size_t(n * n), nullptr);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (!SearchBenchIsWall(x, y))
                cells[size_t(y * n + x)] = graph.CreateNode(Vec3(float(x), float(y), 0.0f), PathLib::NF_CLEAR);
    const int offsets[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            CPathNode* a = cells[size_t(y * n + x)];
            if (!a)
                continue;
            for (const auto& offset : offsets)
            {
                const int ox = x + offset[0], oy = y + offset[1];
                if (ox < 0 || ox >= n || oy >= n)
                    continue;
                if (CPathNode* b = cells[size_t(oy * n + ox)])
                    graph.ConnectNodes(a, b, PathLib::LF_CLEAR);
            }
        }
}

struct SSearchBenchPair
{
    CPathNode* m_start;
    CPathNode* m_goal;
};

struct SSearchBenchScene
{
    CNavigationGraph graph{nullptr, 0, 1, 0.5f};
    std::vector<SSearchBenchPair> pairs;
    // Per search, over all pairs.
    double engineReached = 0.0;
    double textbookReached = 0.0;
    double textbookExpanded = 0.0;
    // Empty when both searches agree on every pair.
    std::string error;

    SSearchBenchScene()
    {
        SearchBenchBuildGrid(graph);
        TRandomMersenne rng(80);
        const int count = int(graph.GetNodeCount());
        while (int(pairs.size()) < SEARCH_BENCH_PAIRS)
        {
            CPathNode* start = &graph.GetStaticNode(uint32_t(rng.IRandom(0, count - 1)));
            CPathNode* goal = &graph.GetStaticNode(uint32_t(rng.IRandom(0, count - 1)));
            if (start != goal)
                pairs.push_back({start, goal});
        }
        Check();
    }

    // Runs both searches once per pair: same reachability, same cost, and
    // the counts of reached and expanded nodes.
    void Check()
    {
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

static void BM_GraphAStar(benchmark::State& state)
{
    SSearchBenchScene& scene = SearchBenchScene();
    if (!scene.error.empty())
    {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    PathLib::CSearchEngine& engine = *scene.graph.GetSearchEngine();
    CSearchData data;
    data.m_requiredFlags = SEARCH_BENCH_REQUIRED;
    data.m_forbiddenFlags = SEARCH_BENCH_FORBIDDEN;
    size_t p = 0;
    for (auto _ : state)
    {
        data.m_start = scene.pairs[p].m_start;
        data.m_goal = scene.pairs[p].m_goal;
        benchmark::DoNotOptimize(engine.FindPath(data));
        benchmark::DoNotOptimize(data.m_path.Count());
        p = (p + 1) % scene.pairs.size();
    }
    state.counters["reached"] = scene.engineReached;
    state.counters["nodes"] = double(scene.graph.GetNodeCount());
}
BENCHMARK(BM_GraphAStar)->Unit(benchmark::kMicrosecond);

static void BM_TextbookAStar(benchmark::State& state)
{
    SSearchBenchScene& scene = SearchBenchScene();
    if (!scene.error.empty())
    {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    CSearchBenchTextbook textbook(scene.graph);
    std::vector<CPathNode*> path;
    float cost = 0.0f;
    size_t p = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(textbook.FindPath(scene.pairs[p].m_start, scene.pairs[p].m_goal, path, cost));
        benchmark::DoNotOptimize(path.size());
        p = (p + 1) % scene.pairs.size();
    }
    state.counters["reached"] = scene.textbookReached;
    state.counters["expanded"] = scene.textbookExpanded;
    state.counters["nodes"] = double(scene.graph.GetNodeCount());
}
BENCHMARK(BM_TextbookAStar)->Unit(benchmark::kMicrosecond);
