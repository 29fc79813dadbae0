// Meta-links ahead of many agents: the manager's start-point finder against a
// scan of every start point, over a large area with thousands of
// path-following meta-links, some reserved. Each query is one agent's look
// ahead with the meta-link range; range(0) is the number of meta-links. A
// call answers every agent's query; both are checked first to give the same
// answers, then run interleaved in one process (bench/support/PeerPair.h).

#include "bench/support/PeerPair.h"
#include "core/math/Random.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/Metalinks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using PathLib::CAreaDescription;
using PathLib::CMetalinkDefinition;
using PathLib::CMetalinksManager;

namespace
{

constexpr int METALINKS_BENCH_AGENTS = 4096;
constexpr float METALINKS_BENCH_RANGE = 1.5f;
constexpr float METALINKS_BENCH_EXTENT = 500.0f;

struct SMetalinksBenchScene
{
    CAreaDescription area;
    std::vector<Vec3> agents;
    std::vector<uint32_t> graphs;

    explicit SMetalinksBenchScene(int count)
    {
        TRandomMersenne rng(83);
        CMetalinksManager& metalinks = area.GetMetalinksManager();
        metalinks.RepopulateArea();
        const auto point = [&]
        {
            return Vec3(rng.Random() * 2 * METALINKS_BENCH_EXTENT - METALINKS_BENCH_EXTENT,
                        rng.Random() * 2 * METALINKS_BENCH_EXTENT - METALINKS_BENCH_EXTENT, rng.Random() * 5);
        };
        for (int i = 0; i < count; ++i)
        {
            const Vec3 from = point();
            const uint32_t graphMask = 1u << (i % 2);
            metalinks.AddMetalink(CMetalinkDefinition(from, from + Vec3(3.0f, 0.0f, 0.0f), graphMask, uint32_t(i),
                                                      CMetalinkDefinition::APPLY_ON_PATHFOLLOW, -1.0f,
                                                      CMetalinkDefinition::NO_GROUP));
            if (i % 8 == 0)
                metalinks.ReserveMetalink(uint32_t(i));
        }
        // Half the agents stand near a start, as agents walking into one do.
        for (int i = 0; i < METALINKS_BENCH_AGENTS; ++i)
        {
            if (i % 2 == 0)
            {
                const uint32_t index = uint32_t(rng.Random() * float(count)) % uint32_t(count);
                agents.push_back(metalinks.GetDefinition(index)->m_from + Vec3(rng.Random() - 0.5f, 0.5f, 0.0f));
            }
            else
            {
                agents.push_back(point());
            }
            graphs.push_back(1u << (i % 2));
        }
    }
};

const SMetalinksBenchScene& MetalinksBenchScene(int count)
{
    static std::vector<std::unique_ptr<SMetalinksBenchScene>> scenes;
    static std::vector<int> counts;
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i] == count)
            return *scenes[i];
    counts.push_back(count);
    scenes.push_back(std::make_unique<SMetalinksBenchScene>(count));
    return *scenes.back();
}

// The scan the finder replaces: every definition, the same acceptance and
// strict radius.
uint32_t MetalinksBenchScan(CMetalinksManager& metalinks, const Vec3& p, float radius, uint32_t graphs)
{
    uint32_t best = CMetalinksManager::NO_METALINK;
    float bestSquared = radius * radius;
    for (uint32_t i = 0; i < metalinks.GetDefinitionCount(); ++i)
    {
        const CMetalinkDefinition& d = *metalinks.GetDefinition(i);
        if (!(d.m_flags & CMetalinkDefinition::APPLY_ON_PATHFOLLOW) || !(d.m_graphs & graphs) || d.m_reserved)
            continue;
        const float squared = (d.m_from - p).LengthSq();
        if (squared < bestSquared)
        {
            bestSquared = squared;
            best = i;
        }
    }
    return best;
}

// Every agent's query through one side into found.
template <class TFind>
void MetalinksBenchQueries(const SMetalinksBenchScene& scene, TFind&& find, std::vector<uint32_t>& found)
{
    for (size_t q = 0; q < scene.agents.size(); ++q)
        found[q] = find(scene.agents[q], scene.graphs[q]);
    benchmark::DoNotOptimize(found.data());
}

} // namespace

static void BM_MetalinksFinderVsScan(benchmark::State& state)
{
    const SMetalinksBenchScene& scene = MetalinksBenchScene(int(state.range(0)));
    CMetalinksManager& metalinks = const_cast<CAreaDescription&>(scene.area).GetMetalinksManager();
    const auto finder = [&](const Vec3& p, uint32_t graphs)
    { return metalinks.FindMetalinkAt(p, METALINKS_BENCH_RANGE, graphs); };
    const auto scan = [&](const Vec3& p, uint32_t graphs)
    { return MetalinksBenchScan(metalinks, p, METALINKS_BENCH_RANGE, graphs); };
    std::vector<uint32_t> finderFound(scene.agents.size()), scanFound(scene.agents.size());
    MetalinksBenchQueries(scene, finder, finderFound);
    MetalinksBenchQueries(scene, scan, scanFound);
    if (!PeerPair::SameResult(state, finderFound == scanFound, "the finder and the scan find different meta-links"))
        return;
    PeerPair::Run(
        state, [&] { MetalinksBenchQueries(scene, finder, finderFound); },
        [&] { MetalinksBenchQueries(scene, scan, scanFound); });
    const double queries = double(scene.agents.size());
    state.counters["subject_query_ns"] = 1000.0 * state.counters["subject_us"] / queries;
    state.counters["peer_query_ns"] = 1000.0 * state.counters["peer_us"] / queries;
    state.counters["found"] = double(scanFound.size() - size_t(std::count(scanFound.begin(), scanFound.end(),
                                                                          CMetalinksManager::NO_METALINK))) /
                              queries;
}
BENCHMARK(BM_MetalinksFinderVsScan)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);
