// Accepted nearest-node search through the node finder's KD tree against a
// brute-force scan of every node, over 20,000 nodes of a large area. The
// acceptor takes one node in eight and counts its calls: in the path planner
// each call is a line test, so the calls per search matter as much as the time.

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
            nodes.emplace_back(uint32_t(i), Vec3(rng.Random() * 1000 - 500, rng.Random() * 1000 - 500, rng.Random() * 20), 0u);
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

void KDBenchReport(benchmark::State& state, long calls, long found)
{
    state.counters["acceptor_calls"] = benchmark::Counter(double(calls), benchmark::Counter::kAvgIterations);
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}

} // namespace

// range(0): the search radius; 0 for an unbounded search.
static void BM_KDTreeNearestAccepted(benchmark::State& state)
{
    const SKDBenchScene& scene = KDBenchScene();
    const float radius = float(state.range(0));
    const float maxSquared = radius > 0 ? radius * radius : kFloatMax;
    long calls = 0, found = 0;
    const SKDCountingAcceptor accept{scene, calls};
    size_t q = 0;
    for (auto _ : state)
    {
        CPathNode* node = scene.finder.GetTree().NearestNeighbor(scene.queries[q], maxSquared, accept);
        benchmark::DoNotOptimize(node);
        found += node != nullptr;
        q = (q + 1) % scene.queries.size();
    }
    KDBenchReport(state, calls, found);
}
BENCHMARK(BM_KDTreeNearestAccepted)->Arg(20)->Arg(0);

static void BM_ScanNearestAccepted(benchmark::State& state)
{
    const SKDBenchScene& scene = KDBenchScene();
    const float radius = float(state.range(0));
    const float maxSquared = radius > 0 ? radius * radius : kFloatMax;
    long calls = 0, found = 0;
    const SKDCountingAcceptor accept{scene, calls};
    size_t q = 0;
    for (auto _ : state)
    {
        CPathNode* node = KDBenchScanNearest(scene, scene.queries[q], maxSquared, accept);
        benchmark::DoNotOptimize(node);
        found += node != nullptr;
        q = (q + 1) % scene.queries.size();
    }
    KDBenchReport(state, calls, found);
}
BENCHMARK(BM_ScanNearestAccepted)->Arg(20)->Arg(0);
