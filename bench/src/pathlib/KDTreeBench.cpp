// Accepted nearest-node search through the node finder's KD tree against a
// brute-force scan of every node, over 20,000 waypoint-graph nodes of a
// large area. The acceptor takes one node in eight and counts its calls: in
// the path planner each call is a line test, so the calls per search matter
// as much as the time. Both sides answer the same 1,024 queries, checked
// first to find the same nodes, then run interleaved in one process
// (bench/support/PeerPair.h).

#include "bench/support/PeerPair.h"
#include "core/math/Random.h"
#include "src/pathlib/NodeFinder.h"

#include <benchmark/benchmark.h>

#include <vector>

using PathLib::CNodeFinder;
using PathLib::CPathNode;

namespace
{

constexpr int KD_BENCH_NODES = 20000;
constexpr int KD_BENCH_QUERIES = 1024;

struct SKDBenchScene
{
    std::vector<CPathNode> nodes;
    std::vector<Vec3> queries;
    CNodeFinder finder;

    SKDBenchScene()
    {
        TRandomMersenne rng(21);
        nodes.reserve(KD_BENCH_NODES);
        for (int i = 0; i < KD_BENCH_NODES; ++i)
            nodes.emplace_back(uint32_t(i),
                               Vec3(rng.Random() * 1000 - 500, rng.Random() * 1000 - 500, rng.Random() * 20), 0u);
        for (int i = 0; i < KD_BENCH_QUERIES; ++i)
            queries.emplace_back(rng.Random() * 1000 - 500, rng.Random() * 1000 - 500, rng.Random() * 20);
        TDynArray<CPathNode*> list;
        for (CPathNode& n : nodes)
            list.PushBack(&n);
        finder.Build(list);
    }

    // One node in eight, by address.
    bool Accepts(const CPathNode* node) const { return (node - nodes.data()) % 8 == 0; }
};

const SKDBenchScene& KDBenchScene()
{
    static const SKDBenchScene scene;
    return scene;
}

struct SKDCountingAcceptor
{
    const SKDBenchScene& scene;
    long& calls;

    bool operator()(CPathNode* node) const
    {
        ++calls;
        return scene.Accepts(node);
    }
};

// The scan the tree replaces: every node's distance, the acceptor after the
// distance test as in the tree.
CPathNode* KDBenchScanNearest(const SKDBenchScene& scene, const Vec3& p, float maxSquared,
                              const SKDCountingAcceptor& accept)
{
    CPathNode* best = nullptr;
    float bestSquared = maxSquared;
    for (const CPathNode& n : scene.nodes)
    {
        CPathNode* node = const_cast<CPathNode*>(&n);
        const float d2 = (n.GetPosition() - p).LengthSq();
        if (d2 < bestSquared && accept(node))
        {
            best = node;
            bestSquared = d2;
        }
    }
    return best;
}

// Every query through one side, the nodes found into found; answers the
// acceptor calls.
template <class FNearest>
long KDBenchAllQueries(const SKDBenchScene& scene, FNearest&& nearest, std::vector<CPathNode*>& found)
{
    long calls = 0;
    const SKDCountingAcceptor accept{scene, calls};
    for (size_t q = 0; q < scene.queries.size(); ++q)
        found[q] = nearest(scene.queries[q], accept);
    return calls;
}

} // namespace

// range(0): the search radius; 0 for an unbounded search.
static void BM_KDTreeNearestAcceptedVsScan(benchmark::State& state)
{
    const SKDBenchScene& scene = KDBenchScene();
    const float radius = float(state.range(0));
    const float maxSquared = radius > 0 ? radius * radius : kFloatMax;
    const auto tree = [&](const Vec3& p, const SKDCountingAcceptor& accept)
    { return scene.finder.GetTree().NearestNeighbor(p, maxSquared, accept); };
    const auto scan = [&](const Vec3& p, const SKDCountingAcceptor& accept)
    { return KDBenchScanNearest(scene, p, maxSquared, accept); };
    std::vector<CPathNode*> treeFound(scene.queries.size());
    std::vector<CPathNode*> scanFound(scene.queries.size());
    const long treeCalls = KDBenchAllQueries(scene, tree, treeFound);
    const long scanCalls = KDBenchAllQueries(scene, scan, scanFound);
    if (!PeerPair::SameResult(state, treeFound == scanFound, "the tree and the scan find different nodes"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(KDBenchAllQueries(scene, tree, treeFound)); },
        [&] { benchmark::DoNotOptimize(KDBenchAllQueries(scene, scan, scanFound)); });
    const double queries = double(scene.queries.size());
    size_t found = 0;
    for (CPathNode* node : treeFound)
        found += node != nullptr;
    // Per query: the PeerPair times are for all 1,024 queries.
    state.counters["tree_query_us"] = state.counters["subject_us"] / queries;
    state.counters["scan_query_us"] = state.counters["peer_us"] / queries;
    state.counters["tree_acceptor_calls"] = double(treeCalls) / queries;
    state.counters["scan_acceptor_calls"] = double(scanCalls) / queries;
    state.counters["found"] = double(found) / queries;
}
BENCHMARK(BM_KDTreeNearestAcceptedVsScan)->Arg(20)->Arg(0)->Unit(benchmark::kMillisecond);
