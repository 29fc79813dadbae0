// Line and position tests through the occluders map's collision map against
// testing every occluder of the area with the same box windows and polygon
// tests, over a 4,096-unit area holding 4,000 small square occluders. A call
// answers all 1,024 queries; both sides are checked first to block the same
// queries, then run interleaved in one process (bench/support/PeerPair.h).
// The "blocked" counter is the share of queries an occluder blocks.

#include "bench/support/PeerPair.h"
#include "core/math/Random.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/Occluder.h"
#include "src/pathlib/OccludersMap.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using PathLib::CAreaDescription;
using PathLib::CDynamicOccluder;
using PathLib::COccluder;
using PathLib::COccludersMap;

namespace
{

// Spread over 4,096 by 4,096 units, this is about one occluder for every 4,194 square units, so a
// query has few near it while the scan still visits them all until one blocks.
constexpr int OCCLUDERS_BENCH_COUNT = 4000;
constexpr int OCCLUDERS_BENCH_QUERIES = 1024;
constexpr float OCCLUDERS_BENCH_SIDE = 4096.0f;

struct SOccludersBenchLine
{
    Vec3 a;
    Vec3 b;
};

// The queries live with the area so that both sides, and each radius, work on the same data.
struct SOccludersBenchScene
{
    CAreaDescription area;
    std::vector<SOccludersBenchLine> lines;
    std::vector<Vec3> positions;

    SOccludersBenchScene()
    {
        // 64 cells a side of 4,096 / 64 = 64 units each cover the square from which the random
        // points are drawn.
        NavmeshWriter::ApplyShape(NavmeshWriter::MakePlane(64, 64, OCCLUDERS_BENCH_SIDE / 64.0f, 0.0f),
                                  area.GetNavmesh());
        COccludersMap& map = area.GetOccludersMap();
        map.Initialize();
        // The fixed seed repeats the scene from run to run. Occluders and queries draw from this
        // one sequence, so changing the number of occluders also changes every query.
        TRandomMersenne rng(81);
        for (int i = 0; i < OCCLUDERS_BENCH_COUNT; ++i)
        {
            const float x = rng.Random() * OCCLUDERS_BENCH_SIDE;
            const float y = rng.Random() * OCCLUDERS_BENCH_SIDE;
            // Half sides run from 1 to 4, giving squares 2 to 8 units wide; a draw of 0.5 gives
            // 2.5, a square of 5.
            const float half = 1.0f + rng.Random() * 3.0f;
            Vec2 corners[] = {{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}};
            auto* occluder = new CDynamicOccluder();
            occluder->ComputeFromVertexes(corners, 4, -1.0f, 3.0f);
            map.AddOccluder(occluder);
        }
        for (int i = 0; i < OCCLUDERS_BENCH_QUERIES; ++i)
        {
            // Every query stays at height 0.5, between the -1 and 3 given to the occluders, so
            // height does not decide the answers.
            const Vec3 a(rng.Random() * OCCLUDERS_BENCH_SIDE, rng.Random() * OCCLUDERS_BENCH_SIDE, 0.5f);
            // Each axis moves by -30 to 30 units, so a line is at most about 42 long; a draw of
            // 0.75 moves it by 15.
            const Vec3 step((rng.Random() - 0.5f) * 60.0f, (rng.Random() - 0.5f) * 60.0f, 0.0f);
            lines.push_back({a, a + step});
            positions.emplace_back(rng.Random() * OCCLUDERS_BENCH_SIDE, rng.Random() * OCCLUDERS_BENCH_SIDE, 0.5f);
        }
    }
};

// Built on the first call and then shared by both benchmarks, which fetch it before any timing
// starts.
SOccludersBenchScene& OccludersBenchScene()
{
    static SOccludersBenchScene scene;
    return scene;
}

// The scans the collision map replaces.
bool OccludersBenchScanLine(const COccludersMap& map, const Vec3& a, const Vec3& b, float radius)
{
    for (const COccludersMap::SOccluderEntry& entry : map.GetOccluders())
    {
        COccluder* occluder = entry.m_occluder;
        // The box window comes first and spares most occluders the polygon test. TestLine answers
        // true for a free line, so only a selected occluder that answers false blocks, and the
        // first one settles the query.
        if (PathLib::OccluderSelectedByLine(occluder->m_bbox, a, b, radius) && !occluder->TestLine(a, b, radius))
            return false;
    }
    return true;
}

// True means free, as in the line scan, and so does a map with no occluders.
bool OccludersBenchScanPosition(const COccludersMap& map, const Vec3& p, float radius)
{
    for (const COccludersMap::SOccluderEntry& entry : map.GetOccluders())
    {
        COccluder* occluder = entry.m_occluder;
        if (PathLib::OccluderSelectedByPoint(occluder->m_bbox, p, radius) && !occluder->TestPos(p, radius))
            return false;
    }
    return true;
}

// Every query through one side: whether each one is free.
template <class TTest>
void OccludersBenchQueries(size_t count, TTest&& test, std::vector<bool>& free)
{
    // Writes by index, so free must already hold count elements.
    for (size_t q = 0; q < count; ++q)
        free[q] = test(q);
    benchmark::DoNotOptimize(free);
}

// Checks both sides block the same queries, times them interleaved and
// reports the share blocked.
template <class TSubject, class TPeer>
void OccludersBenchRun(benchmark::State& state, size_t count, TSubject&& subject, TPeer&& peer)
{
    std::vector<bool> subjectFree(count), peerFree(count);
    OccludersBenchQueries(count, subject, subjectFree);
    OccludersBenchQueries(count, peer, peerFree);
    // A mismatch returns before the timing, so no times are reported for sides that disagree.
    if (!PeerPair::SameResult(state, subjectFree == peerFree, "the map and the scan block different queries"))
        return;
    PeerPair::Run(
        state, [&] { OccludersBenchQueries(count, subject, subjectFree); },
        [&] { OccludersBenchQueries(count, peer, peerFree); });
    const double queries = double(count);
    // The time covers all the queries, in microseconds: 512 over 1,024 queries gives 500 ns each.
    // Read it only after the run.
    state.counters["subject_query_ns"] = 1000.0 * state.counters["subject_us"] / queries;
    state.counters["peer_query_ns"] = 1000.0 * state.counters["peer_us"] / queries;
    // False marks a blocked query, so 256 of them in 1,024 gives 0.25.
    state.counters["blocked"] = double(std::count(peerFree.begin(), peerFree.end(), false)) / queries;
}

} // namespace

// range(0): the agent radius.
static void BM_OccludersMapTestLineVsScan(benchmark::State& state)
{
    SOccludersBenchScene& scene = OccludersBenchScene();
    COccludersMap& map = scene.area.GetOccludersMap();
    const float radius = float(state.range(0));
    OccludersBenchRun(
        state, scene.lines.size(),
        [&](size_t q) { return map.TestLine(scene.lines[q].a, scene.lines[q].b, radius, 0u); },
        [&](size_t q) { return OccludersBenchScanLine(map, scene.lines[q].a, scene.lines[q].b, radius); });
}
BENCHMARK(BM_OccludersMapTestLineVsScan)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

static void BM_OccludersMapTestPositionVsScan(benchmark::State& state)
{
    SOccludersBenchScene& scene = OccludersBenchScene();
    COccludersMap& map = scene.area.GetOccludersMap();
    const float radius = float(state.range(0));
    OccludersBenchRun(
        state, scene.positions.size(), [&](size_t q) { return map.TestPosition(scene.positions[q], radius, 0u); },
        [&](size_t q) { return OccludersBenchScanPosition(map, scene.positions[q], radius); });
}
// The squares cover under one percent of the area, so positions with no radius would rarely be
// blocked.
BENCHMARK(BM_OccludersMapTestPositionVsScan)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
